// The files the tool reads whole and writes in place of another, and the paths it cannot take as
// a file at all.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace maladies::check {

// A write that failed: what was being done (UTF-8) and the errno (0 when the text says it all).
// A failed read is base's FileFailure.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// What a path is when it is no file to read or replace: a folder, or anything else but a regular
// file (UTF-8).
std::string_view NotAFile(bool folder);

// What a symbolic link is when it leads to no file: one that names nothing, or a loop of links
// (UTF-8). Nothing for any other path.
std::optional<std::string_view> BrokenLink(const std::filesystem::path& path);

// All the bytes of a regular file; a failure is a FileFailure.
std::string ReadWholeFile(const std::filesystem::path& path);

// Stand for the system calls whose effect or failure a test cannot see or cause from outside, as
// the console's stand-in for write(2) does.
struct FileCalls {
  int (*sync)(int fd) = nullptr;  // fsync(2)
  // Opens a new file without a name in the folder, for writing: open(2) with O_TMPFILE.
  int (*openUnnamed)(int folder) = nullptr;
};

// Puts the bytes in the file, through a copy in the same folder that takes the file's name only
// once it is whole and on the disk: a failure at any step, or the process killed, leaves the file
// as it was. The copy is made without a name (O_TMPFILE) where the file system can, else under a
// hidden name (".NAME.XXXXXX") that a failure removes. A process killed leaves no copy beside the
// file while the copy has no name; a copy that replaces a file is given the hidden name once it
// is whole, then renamed over the file, so a kill between the two, or at any moment on a file
// system without O_TMPFILE, leaves the hidden copy behind.
//
// A symbolic link is followed to the regular file it names, which is the one replaced; a link
// that names nothing, or a loop of links, is refused. The copy keeps the replaced file's owner,
// group, mode and extended attributes (its ACL among them), or nothing is replaced; an attribute
// that the process may not see (trusted.*, but for root) is not kept. A file with more than one
// name (hard links) is refused, as the copy would part it from its other names. A file that does
// not exist is made with the mode the umask leaves.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const FileCalls& calls = {});

}  // namespace maladies::check
