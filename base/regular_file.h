// How every part of the program opens a file to read: a regular file only, so that nothing blocks
// on a FIFO with no writer and no device acts on being opened.
#pragma once

#include <sys/stat.h>  // struct stat

#include <cstddef>  // std::size_t
#include <filesystem>
#include <span>

namespace maladies {

// A regular file open for reading. Anything else is refused before it is opened, and looked at
// again once open: the name may have been replaced between the two looks. Every failure is a
// FileFailure.
class RegularFile {
 public:
  // Stands for stat(2), the look before the open: a test replaces the name right after it.
  using Look = int (*)(const char* path, struct stat* status);

  explicit RegularFile(const std::filesystem::path& path, Look look = nullptr);
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // Fills part of the buffer and returns how much; 0 at the end.
  std::size_t Read(std::span<char> buffer);
  // A failure to close is a failure to read, as a file system may report a read error only then.
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace maladies
