#include "search/fd_console.h"

#include <fcntl.h>        // open, fcntl
#include <iconv.h>        // iconv: the notices in the locale's encoding
#include <langinfo.h>     // nl_langinfo
#include <poll.h>         // poll
#include <sys/eventfd.h>  // eventfd
#include <sys/ioctl.h>    // ioctl, TIOCGPTN
#include <sys/socket.h>   // send
#include <sys/stat.h>     // fstat
#include <unistd.h>       // write, isatty

#include <algorithm>  // std::find
#include <cerrno>
#include <condition_variable>
#include <cstring>  // std::strcmp
#include <deque>
#include <initializer_list>
#include <mutex>
#include <utility>  // std::move, std::exchange
#include <vector>

#include "base/windows1252.h"

namespace maladies {
namespace {

using Clock = std::chrono::steady_clock;

// How the console's own descriptor is written.
enum class Way : std::uint8_t {
  AtOnce,  // without blocking, by the window's thread; what it refuses, by the writer thread
  Writer,  // by the writer thread alone, blocking
};

struct Target {
  int fd;  // the console's own: closed when the console and its writer are done with it
  Way way;
  bool socket;
};

// Whether opening the descriptor anew gives the same file without side effects: a pipe, or the
// terminal side of a pseudo-terminal or a real one. A pseudo-terminal's master would open a new
// pair, and other devices may act on being opened (a serial line resets what is on it).
bool OpensAnew(int fd, const struct stat& status) {
  if (S_ISFIFO(status.st_mode)) return true;
  unsigned number = 0;
  return S_ISCHR(status.st_mode) && ::isatty(fd) == 1 && ::ioctl(fd, TIOCGPTN, &number) != 0;
}

// A descriptor of the console's own, so that the caller may close its own at any time. Setting
// O_NONBLOCK on the caller's would set it on the open file that the shell and every program
// beside this one share (a terminal, a pipe): a terminal or a pipe is opened anew instead, a
// socket is sent to without waiting, and anything else goes to the writer.
Target Open(int fd, bool throughWriter) {
  struct stat status {};
  const bool known = !throughWriter && ::fstat(fd, &status) == 0;
  if (known && S_ISSOCK(status.st_mode)) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (own >= 0) return {own, Way::AtOnce, true};
  }
  if (known && OpensAnew(fd, status)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (own >= 0 && ::fstat(own, &opened) == 0 && opened.st_dev == status.st_dev &&
        opened.st_ino == status.st_ino && opened.st_rdev == status.st_rdev) {
      return {own, Way::AtOnce, false};
    }
    if (own >= 0) ::close(own);
  }
  return {::fcntl(fd, F_DUPFD_CLOEXEC, 3), Way::Writer, false};
}

// Waits for the descriptor to take bytes, or for the wake descriptor to be written; false once
// the time is up.
bool WaitForRoom(int fd, int wakeFd, int milliseconds) {
  pollfd ready[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
  const int result = ::poll(ready, wakeFd >= 0 ? 2 : 1, milliseconds);
  return result > 0 || (result < 0 && errno == EINTR);
}

std::string InLocaleEncoding(std::string_view windows1252) {
  std::string text;
  if (LocaleSpeaksUtf8()) {
    AppendUtf8(text, windows1252);
    return text;
  }
  const iconv_t convert =
      ::iconv_open((std::string(::nl_langinfo(CODESET)) + "//TRANSLIT").c_str(), "CP1252");
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::string(windows1252);
  std::string in(windows1252);
  char* from = in.data();
  std::size_t left = in.size();
  char out[1024];
  while (left > 0) {
    char* to = out;
    std::size_t room = sizeof out;
    const std::size_t result = ::iconv(convert, &from, &left, &to, &room);
    text.append(out, static_cast<std::size_t>(to - out));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      text += '?';
      ++from;
      --left;
    }
  }
  ::iconv_close(convert);
  return text;
}

std::string FailureText(int error) {
  switch (error) {
    case ENOSPC:
      return std::string("plus de place sur le disque"_cp1252);
    case EDQUOT:
      return std::string("quota de disque dépassé"_cp1252);
    case EFBIG:
      return std::string("fichier trop grand"_cp1252);
    case EIO:
      return std::string("erreur d'entrée-sortie"_cp1252);
    default:
      return std::string("erreur d'écriture n° "_cp1252) + std::to_string(error);
  }
}

void Tell(int fd, std::string notices) {
  if (!notices.empty()) WriteAll(fd, InLocaleEncoding(notices));
}

}  // namespace

struct FdConsole::Shared {
  // A block handed to the writer: the console's own storage, or the text it was converted into,
  // moved and never copied.
  struct Block {
    explicit Block(std::string_view bytes) : rest(bytes) {}
    Storage storage;
    std::string text;
    std::string_view rest;  // what is left to write
  };

  Shared(Target target, const Options& options) : target(target), options(options) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    if (target.fd >= 0) ::close(target.fd);
    if (wakeFd >= 0) ::close(wakeFd);
  }

  ssize_t Put(std::string_view bytes) const {
    if (options.write) return options.write(target.fd, bytes.data(), bytes.size());
    if (target.socket) return ::send(target.fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    return ::write(target.fd, bytes.data(), bytes.size());
  }

  // The rest of this is called with the mutex held.

  void Say(std::initializer_list<std::string_view> windows1252) {
    notices += "maladies: console : ";
    for (const std::string_view part : windows1252) notices += part;
    notices += '\n';
  }
  // Written once the mutex is let go: standard error may block.
  std::string TakeNotices() { return std::exchange(notices, {}); }

  void Wrote(std::size_t count) {
    Block& block = waiting.front();
    block.rest.remove_prefix(count);
    waitingBytes -= count;
    progress += count;
    if (failure != 0) {
      failure = 0;
      if (sayRecovery) Say({"l'écriture a repris"_cp1252});
      sayRecovery = false;
    }
    if (!block.rest.empty()) return;
    if (block.storage.bytes && !written.bytes) written = std::move(block.storage);
    waiting.pop_front();
    if (waiting.empty()) {
      patient = true;
      dropping = false;
    }
  }

  // Only a closed pipe means the reader has gone; anything else holds the bytes back until
  // the next try.
  void Failed(int error) {
    if (error == EPIPE) {
      if (!readerGone) Say({"le lecteur est parti ; la suite est perdue"_cp1252});
      readerGone = true;
      lost += waitingBytes;
      waiting.clear();
      waitingBytes = 0;
      return;
    }
    if (failure == 0 && std::find(said.begin(), said.end(), error) == said.end()) {
      said.push_back(error);
      Say({FailureText(error), " ; la suite attend la prochaine commande"_cp1252});
      sayRecovery = true;
    }
    failure = error;
  }

  const Target target;
  const Options options;
  int wakeFd = -1;  // written when the writer must stop waiting for room

  std::mutex mutex;
  std::condition_variable work;     // for the writer
  std::condition_variable changed;  // for the window's thread
  std::deque<Block> waiting;
  std::size_t waitingBytes = 0;
  Storage written;                              // of a block written out, to be used again
  std::uint64_t progress = 0;                   // bytes the writer has written
  std::uint64_t stalledAt = ~std::uint64_t{0};  // the progress of a reader given up on
  std::uint64_t tries = 0;                      // asked of the writer
  std::uint64_t answered = 0;                   // the last try the writer has made
  int failure = 0;        // what holds the bytes back, 0 while writes go through
  std::vector<int> said;  // failures said already
  bool sayRecovery = false;
  bool patient = true;  // the writer has caught up since a command last waited for it in vain
  bool readerGone = false;
  bool closing = false;  // the console is finishing: its last bytes wait whatever their size
  bool ending = false;   // and they are all handed to the writer
  bool abandoned = false;
  bool inWrite = false;
  bool saidFull = false;
  bool dropping = false;  // past the limit: what comes is dropped until the writer catches up
  std::size_t lost = 0;   // bytes that will never be written
  std::string notices;
};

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

FdConsole::FdConsole(int fd, Encoding encoding) : FdConsole(fd, encoding, Options{}) {}

FdConsole::FdConsole(int fd, Encoding encoding, const Options& options)
    : encoding_(encoding),
      shared_(std::make_shared<Shared>(Open(fd, options.throughWriter), options)) {
  // A console on a file needs its writer from the first command; one on a pipe or a terminal,
  // only once a reader falls behind.
  if (shared_->target.way == Way::Writer) StartWriter();
}

void FdConsole::StartWriter() {
  shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  writer_ = std::thread(&FdConsole::WriteWaiting, shared_);
}

FdConsole::~FdConsole() { Finish(); }

FdConsole::Encoding FdConsole::EncodingFor(int fd) {
  if (::isatty(fd) != 1) return Encoding::Bytes;
  return LocaleSpeaksUtf8() ? Encoding::Utf8 : Encoding::Bytes;
}

bool LocaleSpeaksUtf8() { return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0; }

void FdConsole::Emit(std::string_view bytes) {
  if (shared_->options.echo) shared_->options.echo(bytes);
  if (encoding_ == Encoding::Utf8) {
    converted_.clear();
    AppendUtf8(converted_, bytes);
    bytes = converted_;
  }
  Shared& shared = *shared_;
  bool atOnce;
  bool patient;
  {
    const std::lock_guard lock(shared.mutex);
    if (finished_ || shared.readerGone) {
      shared.lost += bytes.size();
      return;
    }
    ++shared.tries;  // bytes held back by a failure are tried again with every command
    atOnce = shared.target.way == Way::AtOnce && shared.waiting.empty();
    patient = shared.patient;
  }
  if (atOnce) bytes = WriteAtOnce(bytes, patient);
  if (!bytes.empty()) Hand(bytes);
  TakeBackStorage();
}

void FdConsole::Resume() {
  Shared& shared = *shared_;
  const std::lock_guard lock(shared.mutex);
  if (shared.waiting.empty() || shared.failure == 0 || finished_) return;
  ++shared.tries;
  shared.work.notify_one();
}

std::string_view FdConsole::WriteAtOnce(std::string_view bytes, bool patient) {
  Shared& shared = *shared_;
  const auto deadline = Clock::now() + kCommandPatience;
  while (!bytes.empty()) {
    const ssize_t count = shared.Put(bytes);
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    const int error = count < 0 ? errno : EAGAIN;
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) {
      std::string notices;
      {
        const std::lock_guard lock(shared.mutex);
        shared.Failed(error);
        if (shared.readerGone) {
          shared.lost += bytes.size();
          bytes = {};
        }
        notices = shared.TakeNotices();
      }
      Tell(shared.options.noticeFd, std::move(notices));
      return bytes;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (!patient || left.count() <= 0 ||
        !WaitForRoom(shared.target.fd, -1, static_cast<int>(left.count()))) {
      const std::lock_guard lock(shared.mutex);
      shared.patient = false;
      return bytes;
    }
  }
  return bytes;
}

void FdConsole::Hand(std::string_view bytes) {
  Shared::Block block(bytes);
  if (encoding_ == Encoding::Utf8) {
    const auto offset = static_cast<std::size_t>(bytes.data() - converted_.data());
    block.text = std::move(converted_);
    block.rest = std::string_view(block.text).substr(offset, bytes.size());
  } else {
    block.storage = TakeStorage();
  }
  Shared& shared = *shared_;
  std::string notices;
  bool queued = false;
  {
    std::unique_lock lock(shared.mutex);
    const std::size_t size = bytes.size();
    const std::size_t limit = shared.options.pendingLimit;
    // Past the limit a command waits for the reader, as a direct write would, while the reader
    // takes bytes; bytes held back by a failure, a reader that takes nothing for the end's
    // patience, and the end itself are not waited for: what does not fit is lost.
    const auto withinLimit = [&] {
      return shared.closing || shared.waitingBytes == 0 || shared.waitingBytes + size <= limit;
    };
    const auto fits = [&] {
      return shared.readerGone || shared.failure != 0 || shared.dropping || withinLimit();
    };
    // Once the reader has been given up on, it is waited for again only when it takes bytes.
    std::uint64_t seen = shared.stalledAt;
    while (!fits() && shared.progress != seen) {
      seen = shared.progress;
      if (!shared.changed.wait_for(lock, shared.options.endPatience,
                                   [&] { return fits() || shared.progress != seen; })) {
        shared.stalledAt = seen;
      }
    }
    if (shared.readerGone) {
      shared.lost += size;
    } else if (shared.dropping || !withinLimit()) {
      // Until the writer has caught up, so that what the reader misses is one stretch of whole
      // lines.
      shared.lost += size;
      if (!shared.saidFull) {
        shared.Say({"ce qui attend d'être écrit a atteint sa limite ; la suite est perdue"_cp1252});
      }
      shared.saidFull = true;
      shared.dropping = true;
    } else {
      shared.waiting.push_back(std::move(block));
      shared.waitingBytes += size;
      queued = true;
      if (!writer_.joinable()) StartWriter();
      // Woken with the mutex let go: on a busy core the writer would otherwise run only to find
      // it held.
      lock.unlock();
      shared.work.notify_one();
      lock.lock();
      // A writer that keeps up gives the buffer back before the next one is full: the console
      // then holds one. Two, one filled as the other is written, would save the pass little
      // beside the write itself, and hold twice the memory.
      if (shared.patient && !shared.changed.wait_for(lock, kCommandPatience, [&] {
            return shared.waiting.empty() || shared.readerGone ||
                   (shared.failure != 0 && shared.answered == shared.tries);
          })) {
        shared.patient = false;
      }
    }
    notices = shared.TakeNotices();
  }
  // Dropped: the next lines go where these were.
  if (!queued) GiveBack(std::move(block.storage));
  Tell(shared.options.noticeFd, std::move(notices));
}

void FdConsole::TakeBackStorage() {
  Shared& shared = *shared_;
  Storage storage;
  {
    const std::lock_guard lock(shared.mutex);
    storage = std::exchange(shared.written, {});
  }
  GiveBack(std::move(storage));
}

void FdConsole::WriteWaiting(std::shared_ptr<Shared> owner) {
  Shared& shared = *owner;
  std::unique_lock lock(shared.mutex);
  bool full = false;  // the descriptor took nothing: wait for room before the next write
  for (;;) {
    shared.work.wait(lock, [&] {
      return shared.abandoned || (shared.ending && shared.waiting.empty()) ||
             (!shared.waiting.empty() && (shared.failure == 0 || shared.tries != shared.answered));
    });
    if (shared.abandoned || shared.waiting.empty()) return;
    const std::uint64_t attempt = shared.tries;
    // Only this thread takes blocks off the queue, and a block does not move while others are
    // added behind it.
    const std::string_view rest = shared.waiting.front().rest;
    shared.inWrite = true;
    lock.unlock();
    if (full) WaitForRoom(shared.target.fd, shared.wakeFd, -1);
    const ssize_t count = shared.Put(rest);
    const int error = count < 0 ? errno : 0;
    lock.lock();
    shared.inWrite = false;
    shared.answered = attempt;
    full = false;
    if (shared.abandoned) return;
    if (count > 0) {
      shared.Wrote(static_cast<std::size_t>(count));
    } else if (count == 0 || error == EAGAIN || error == EWOULDBLOCK) {
      full = true;
    } else if (error != EINTR) {
      shared.Failed(error);
    }
    std::string notices = shared.TakeNotices();
    lock.unlock();
    shared.changed.notify_all();
    Tell(shared.options.noticeFd, std::move(notices));
    lock.lock();
  }
}

std::size_t FdConsole::Finish() {
  Shared& shared = *shared_;
  if (finished_) {
    const std::lock_guard lock(shared.mutex);
    return shared.lost;
  }
  {
    const std::lock_guard lock(shared.mutex);
    shared.closing = true;
  }
  Flush();
  std::unique_lock lock(shared.mutex);
  finished_ = true;
  shared.ending = true;
  ++shared.tries;
  shared.work.notify_one();
  const auto patience = shared.options.endPatience;
  std::uint64_t seen = shared.progress;
  auto lastProgress = Clock::now();
  bool gaveUp = false;
  while (!shared.waiting.empty()) {
    // A full disk is tried once more, not waited for.
    if (shared.failure != 0 && shared.answered == shared.tries) break;
    if (shared.progress != seen) {
      seen = shared.progress;
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress >= patience) {
      gaveUp = true;
      break;
    }
    shared.changed.wait_until(lock, lastProgress + patience);
  }
  shared.lost += shared.waitingBytes;
  const std::size_t lost = shared.lost;
  if (lost > 0) {
    const std::string seconds =
        std::to_string(std::chrono::ceil<std::chrono::seconds>(patience).count());
    const std::string bytes = std::to_string(lost);
    if (gaveUp) {
      shared.Say({"le lecteur n'a rien pris depuis ", seconds, " s ; ", bytes,
                  " octets n'ont pas été écrits"_cp1252});
    } else {
      shared.Say({bytes, " octets n'ont pas été écrits"_cp1252});
    }
  }
  shared.abandoned = true;
  // A write to a file whose file system has stopped cannot be interrupted: its thread is left to
  // end with the process.
  const bool stuck = shared.inWrite && shared.target.way == Way::Writer;
  std::string notices = shared.TakeNotices();
  lock.unlock();
  shared.work.notify_one();
  if (shared.wakeFd >= 0) {
    const std::uint64_t one = 1;
    (void)!::write(shared.wakeFd, &one, sizeof one);
  }
  if (writer_.joinable()) {
    if (stuck) {
      writer_.detach();
    } else {
      writer_.join();
    }
  }
  Tell(shared.options.noticeFd, std::move(notices));
  return lost;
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
