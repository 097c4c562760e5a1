#include "tools/files.h"

#include <fcntl.h>     // O_CLOEXEC
#include <sys/stat.h>  // stat, fchmod, umask
#include <unistd.h>    // read, close, fsync, unlink

#include <array>
#include <cerrno>
#include <cstdio>   // std::rename
#include <cstdlib>  // mkostemp
#include <system_error>

#include "base/regular_file.h"
#include "console/standard_streams.h"  // WriteAll

namespace maladies::check {
namespace {

std::string_view NotAFile(bool folder) {
  return folder ? "c'est un dossier, pas un fichier" : "ce n'est pas un fichier ordinaire";
}

// Closes the descriptor and removes the file when the copy does not get to its place.
class NewFile {
 public:
  explicit NewFile(std::string path) : path_(std::move(path)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) throw FileError("impossible de créer le fichier", errno);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
  }

  void Write(std::string_view bytes, mode_t mode) {
    if (!WriteAll(fd_, bytes) || ::fsync(fd_) != 0) Fail("erreur d'écriture");
    if (::fchmod(fd_, mode) != 0) Fail("impossible de donner ses droits au fichier");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("erreur d'écriture", errno);
  }

  void RenameTo(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      Fail("impossible de remplacer le fichier");
    }
    placed_ = true;
  }

 private:
  [[noreturn]] static void Fail(const std::string& what) { throw FileError(what, errno); }

  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

}  // namespace

std::optional<std::string_view> NotAFile(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  return NotAFile(S_ISDIR(status.st_mode));
}

RegularFile::RegularFile(const std::filesystem::path& path) {
  const OpenedFile opened = OpenRegularFile(path);
  if (opened.error != 0) throw FileError("", opened.error);
  if (opened.fd < 0) throw FileError(std::string(NotAFile(opened.folder)), 0);
  fd_ = opened.fd;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFile::Read(std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) throw FileError("erreur de lecture", errno);
  }
}

void RegularFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw FileError("erreur de lecture", errno);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  RegularFile file(path);
  std::string bytes;
  std::array<char, 64 * 1024> block;
  while (const std::size_t count = file.Read(block)) bytes.append(block.data(), count);
  file.Close();
  return bytes;
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code unresolved;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, unresolved);
  if (unresolved) target = path;
  mode_t mode = 0;
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      throw FileError(std::string(NotAFile(S_ISDIR(status.st_mode))), 0);
    }
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // Built by appends: GCC 12 takes "." + a string for an overlapping copy (-Wrestrict).
  std::string name(1, '.');
  name += target.filename().string();
  name += ".XXXXXX";
  NewFile file((target.parent_path() / name).string());
  file.Write(bytes, mode);
  file.RenameTo(target);
}

}  // namespace maladies::check
