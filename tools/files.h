// The files the tool reads whole and writes in place of another, and the paths it cannot take as
// a file at all.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace maladies::check {

// A file operation that failed: what was being done (UTF-8, may be empty) and the errno (0 when
// the text says it all).
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Why the path is no file to read or replace: a folder, or anything else but a regular file.
// Nothing when it is a regular file or names nothing.
std::optional<std::string_view> NotAFile(const std::filesystem::path& path);

// A regular file open for reading. Anything else is refused before it is opened: opening a FIFO
// with no writer would block, and a device may act on being opened.
class RegularFile {
 public:
  explicit RegularFile(const std::filesystem::path& path);
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // Fills part of the buffer and returns how much; 0 at the end.
  std::size_t Read(std::span<char> buffer);
  void Close();

 private:
  int fd_ = -1;
};

// All the bytes of a regular file.
std::string ReadWholeFile(const std::filesystem::path& path);

// Puts the bytes in the file, through a new file of the same folder renamed over it once it is
// whole and on the disk: a failure at any step leaves the file as it was. A symbolic link is
// followed, so that the file it names is the one replaced; the new file keeps the old one's
// permissions.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace maladies::check
