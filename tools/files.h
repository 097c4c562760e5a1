// The files the tool reads whole and writes in place of another, and the paths it cannot take as
// a file at all.
#pragma once

#include <filesystem>
#include <optional>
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

// All the bytes of a regular file.
std::string ReadWholeFile(const std::filesystem::path& path);

// Puts the bytes in the file, through a new file of the same folder renamed over it once it is
// whole and on the disk: a failure at any step leaves the file as it was. A symbolic link is
// followed, so that the file it names is the one replaced; the new file keeps the old one's
// permissions.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace maladies::check
