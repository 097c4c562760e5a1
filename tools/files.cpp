#include "tools/files.h"

#include <fcntl.h>     // open
#include <sys/stat.h>  // stat, fstat, fchmod, umask
#include <unistd.h>    // read, close, fsync, unlink

#include <array>
#include <cerrno>
#include <cstdio>   // std::rename
#include <cstdlib>  // mkostemp
#include <system_error>

#include "search/fd_console.h"  // WriteAll

namespace maladies::check {
namespace {

std::optional<std::string_view> NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "c'est un dossier, pas un fichier";
  if (!S_ISREG(mode)) return "ce n'est pas un fichier ordinaire";
  return std::nullopt;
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
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return NotAFile(status.st_mode);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  // Looked at before it is opened: opening a FIFO with no writer would block.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw FileError("", errno);
  if (const auto why = NotAFile(status.st_mode)) throw FileError(std::string(*why), 0);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FileError("", errno);
  // The name may have been replaced between the two looks.
  const int looked = ::fstat(fd, &status) == 0 ? 0 : errno;
  const std::optional<std::string_view> why = looked == 0 ? NotAFile(status.st_mode) : std::nullopt;
  if (looked != 0 || why) {
    ::close(fd);
    throw FileError(std::string(why.value_or("")), looked);
  }
  std::string bytes;
  std::array<char, 64 * 1024> block;
  int error = 0;
  while (error == 0) {
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count == 0) break;
    if (count > 0) {
      bytes.append(block.data(), static_cast<std::size_t>(count));
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  ::close(fd);
  if (error != 0) throw FileError("erreur de lecture", error);
  return bytes;
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code unresolved;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, unresolved);
  if (unresolved) target = path;
  mode_t mode = 0;
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0) {
    if (const auto why = NotAFile(status.st_mode)) throw FileError(std::string(*why), 0);
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  NewFile file((target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string());
  file.Write(bytes, mode);
  file.RenameTo(target);
}

}  // namespace maladies::check
