#include "search/fd_console.h"

#include <fcntl.h>     // open, fcntl
#include <langinfo.h>  // nl_langinfo
#include <poll.h>      // poll
#include <sys/stat.h>  // fstat
#include <unistd.h>    // write, isatty

#include <cerrno>
#include <cstring>  // std::strcmp

#include "base/windows1252.h"

namespace maladies {
namespace {

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Someone may have made the descriptor non-blocking (it is shared with the shell that started
// the program): then it waits for room.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

FdConsole::FdConsole(int fd, Encoding encoding, std::size_t pendingLimit)
    : fd_(fd), encoding_(encoding), pendingLimit_(pendingLimit) {
  if (!IsRegularFile(fd)) writer_ = std::thread(&FdConsole::WriteWaiting, this);
}

FdConsole::~FdConsole() {
  Flush();
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

FdConsole::Encoding FdConsole::EncodingFor(int fd) {
  if (::isatty(fd) != 1) return Encoding::Bytes;
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0 ? Encoding::Utf8 : Encoding::Bytes;
}

void FdConsole::Emit(std::string_view bytes) {
  if (encoding_ == Encoding::Utf8) {
    converted_.clear();
    AppendUtf8(converted_, bytes);
    bytes = converted_;
  }
  if (writer_.joinable()) {
    Hand(bytes);
  } else if (!readerGone_) {
    readerGone_ = !WriteAll(fd_, bytes);
  }
}

void FdConsole::Hand(std::string_view bytes) {
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] {
      return readerGone_ || waitingBytes_ == 0 || waitingBytes_ + bytes.size() <= pendingLimit_;
    });
    if (readerGone_) return;
    waiting_.emplace_back(bytes);
    waitingBytes_ += bytes.size();
  }
  wake_.notify_one();
}

void FdConsole::WriteWaiting() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !waiting_.empty() || ending_; });
    if (waiting_.empty()) return;
    const std::string bytes = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    const bool written = WriteAll(fd_, bytes);
    lock.lock();
    waitingBytes_ -= bytes.size();
    if (!written) {
      readerGone_ = true;
      waiting_.clear();
      waitingBytes_ = 0;
    }
    room_.notify_all();
  }
}

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free number, which is this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace maladies
