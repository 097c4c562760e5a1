// How every part of the program opens a base: a regular file only, so that nothing blocks on a
// FIFO with no writer and no device acts on being opened.
#pragma once

#include <filesystem>

namespace maladies {

struct OpenedFile {
  int fd = -1;    // open for reading, when the path names a regular file
  int error = 0;  // else the errno of the look or the open that failed; 0 for a path that names
                  // something that is no regular file
  bool folder = false;  // that something is a folder
};

// Anything but a regular file is refused before it is opened, and looked at again once open:
// the name may have been replaced between the two looks. The caller closes the descriptor.
OpenedFile OpenRegularFile(const std::filesystem::path& path);

}  // namespace maladies
