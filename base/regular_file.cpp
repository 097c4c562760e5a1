/*
 * Checks a path, opens it, checks the descriptor again, then reads it in blocks, with failures
 * thrown as a FileFailure carrying the step and errno.
 */
#include "base/regular_file.h"

#include <fcntl.h>   // open
#include <unistd.h>  // read, close

#include <cerrno>

#include "base/failure.h"
#include "base/messages.h"

namespace maladies {
namespace {

using Step = FileFailure::Step;

// Error 0 marks a refusal no system call reported; the box message then uses EACCES.
[[noreturn]] void Refuse(const struct stat& status) {
  throw FileFailure(Step::Open, 0, S_ISDIR(status.st_mode));
}

}  // namespace

// Anything but a regular file is refused as access refused.
FileFailure::FileFailure(Step step, int error, bool folder)
    : IoError(BoxMessage(error != 0 ? error : EACCES)),
      step_(step),
      error_(error),
      folder_(folder) {}

RegularFile::RegularFile(const std::filesystem::path& path, Look look) {
  struct stat status {};
  if ((look != nullptr ? look : ::stat)(path.c_str(), &status) != 0) {
    throw FileFailure(Step::Open, errno);
  }
  if (!S_ISREG(status.st_mode)) Refuse(status);
  // O_NONBLOCK keeps open from waiting should a FIFO have taken the name since the stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FileFailure(Step::Open, errno);
  if (::fstat(fd, &status) != 0) {
    // Saved first, as close may overwrite errno.
    const int error = errno;
    ::close(fd);
    throw FileFailure(Step::Open, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    Refuse(status);
  }
  // A throwing constructor runs no destructor, so the failures above close fd themselves.
  fd_ = fd;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFile::Read(std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) throw FileFailure(Step::Read, errno);
  }
}

void RegularFile::Close() {
  const int fd = fd_;
  // Cleared first, so the destructor never closes this number again, even after a throw.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw FileFailure(Step::Close, errno);
}

}  // namespace maladies
