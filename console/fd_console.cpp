#include "console/fd_console.h"

#include <fcntl.h>        // open, fcntl
#include <poll.h>         // poll
#include <pthread.h>      // pthread_setaffinity_np
#include <sched.h>        // sched_getcpu
#include <sys/eventfd.h>  // eventfd
#include <sys/ioctl.h>    // ioctl, TIOCGPTN
#include <sys/socket.h>   // send
#include <sys/stat.h>     // fstat
#include <unistd.h>       // write, isatty

#include <algorithm>  // std::find, std::min, std::max
#include <cerrno>
#include <climits>  // PIPE_BUF
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <utility>  // std::move, std::exchange
#include <vector>

#include "base/messages.h"
#include "base/windows1252.h"
#include "console/block_queue.h"
#include "console/standard_streams.h"

namespace maladies {
namespace {

using Clock = std::chrono::steady_clock;

// How often the end looks whether it has been hurried.
constexpr std::chrono::milliseconds kHurryLook{20};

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

// In the words the checker gives the same failures, as UTF-8 for the notices.
std::string FailureText(int error) {
  std::string utf8;
  AppendUtf8(utf8, WriteFailureText(error));
  return utf8;
}

// Writes the bytes as the descriptor takes them, for at most the patience: standard error may be
// the console's own pipe (2>&1) with a reader that has stopped, and a notice must hold up neither
// a command nor the end for ever. Each write follows a poll that found room and is at most what a
// pipe takes in one piece, so that the write itself does not wait.
void WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (!bytes.empty()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd room{fd, POLLOUT, 0};
    const int ready = ::poll(&room, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (room.revents & POLLOUT) == 0) return;
    const ssize_t count = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

// What the console says on standard error, one line a notice, French in UTF-8 until it is
// written in the locale's encoding; gathered under the mutex and written once it is let go,
// since standard error may block.
class Notices {
 public:
  // The kinds said once besides the failures, whose kind is their errno.
  static constexpr int kLimit = -1;

  void Say(std::initializer_list<std::string_view> parts) {
    text_ += "maladies: console : ";
    for (const std::string_view part : parts) text_ += part;
    text_ += '\n';
  }
  // True the first time it is asked for the kind.
  bool First(int kind) {
    if (std::find(said_.begin(), said_.end(), kind) != said_.end()) return false;
    said_.push_back(kind);
    return true;
  }
  std::string Take() { return std::exchange(text_, {}); }

 private:
  std::vector<int> said_;
  std::string text_;
};

}  // namespace

struct FdConsole::Shared {
  // Where the console is in its life.
  enum class Stage : std::uint8_t {
    Running,
    Closing,    // Finish's last flush: its bytes wait whatever their size
    Ending,     // everything is handed; later lines are dropped, and the writer stops once done
    Abandoned,  // the writer stops at once
  };
  // What the descriptor does with the bytes.
  enum class Output : std::uint8_t {
    Flowing,
    Held,       // a failure holds them back until the next try; its kind was said before
    HeldSaid,   // the same, said as it began: its end is said too
    ReaderGone  // a closed pipe: what is left is lost
  };
  // What a command does with a block that would take the queue past the pending limit.
  enum class Intake : std::uint8_t {
    Keeping,
    Dropping,  // past the limit: every block is dropped until the writer catches up
  };
  // Whether a command waits for the writer to take its block.
  enum class Pace : std::uint8_t {
    KeepsUp,
    Behind,  // a command waited for it in vain: none waits until it has caught up
  };
  // What the writer thread does.
  enum class Writer : std::uint8_t {
    Waiting,
    Writing,  // in a write, which on a file system that has stopped never returns
  };

  Shared(Target target, const Options& options) : target(target), options(options) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    if (target.fd >= 0) ::close(target.fd);
    if (wakeFd >= 0) ::close(wakeFd);
  }

  // Writes what has been said, in the order it was said, with the mutex let go; within the
  // patience, since standard error may be a pipe nobody reads.
  void Tell(std::chrono::milliseconds patience = kCommandPatience) {
    const std::lock_guard order(telling);
    std::string text;
    {
      const std::lock_guard lock(mutex);
      text = notices.Take();
    }
    if (!text.empty()) WriteWithin(options.noticeFd, InLocaleEncoding(text), patience);
  }

  ssize_t Put(std::string_view bytes) const {
    if (options.write) return options.write(target.fd, bytes.data(), bytes.size());
    if (target.socket) return ::send(target.fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    return ::write(target.fd, bytes.data(), bytes.size());
  }

  // The rest of this is called with the mutex held.

  bool Failing() const { return output == Output::Held || output == Output::HeldSaid; }
  bool Ended() const { return stage >= Stage::Ending; }

  void Wrote(std::size_t count) {
    progress += count;
    if (output == Output::HeldSaid) notices.Say({"l'écriture a repris"});
    output = Output::Flowing;
    Storage storage = queue.Wrote(count);
    if (storage.bytes && !written.bytes) written = std::move(storage);
    if (queue.empty()) {
      pace = Pace::KeepsUp;
      intake = Intake::Keeping;
    }
  }

  // Only a closed pipe means the reader has gone; anything else holds the bytes back until
  // the next try.
  void Failed(int error) {
    if (error == EPIPE) {
      if (output != Output::ReaderGone) notices.Say({"le lecteur est parti ; la suite est perdue"});
      output = Output::ReaderGone;
      lost += queue.Drop();
      return;
    }
    if (output == Output::Flowing) {
      const bool said = notices.First(error);
      if (said) notices.Say({FailureText(error), " ; la suite attend la prochaine commande"});
      output = said ? Output::HeldSaid : Output::Held;
    }
  }

  // Whether a block of this size may join the queue without taking it past the limit.
  bool WithinLimit(std::size_t size) const {
    return stage == Stage::Closing || queue.empty() || queue.bytes() + size <= options.pendingLimit;
  }
  // Whether a command takes or drops the block now, without waiting for the reader: bytes held
  // back by a failure, and a reader that has gone, are not waited for.
  bool Decided(std::size_t size) const {
    return output != Output::Flowing || intake == Intake::Dropping || WithinLimit(size);
  }
  // Whether the writer has answered every try asked of it, or has nothing left.
  bool Answered() const {
    return queue.empty() || output == Output::ReaderGone || (Failing() && answered == tries);
  }

  void Drop(std::size_t size) {
    lost += size;
    if (output == Output::ReaderGone) return;
    // Until the writer has caught up, so that what the reader misses is one stretch of whole
    // lines.
    if (notices.First(Notices::kLimit)) {
      notices.Say({"ce qui attend d'être écrit a atteint sa limite ; la suite est perdue"});
    }
    intake = Intake::Dropping;
  }

  const Target target;
  const Options options;
  int wakeFd = -1;  // written when the writer must stop waiting for room

  std::mutex telling;  // taken before the mutex, to write notices in order
  std::mutex mutex;
  std::condition_variable work;     // for the writer
  std::condition_variable changed;  // for the window's thread
  BlockQueue queue;
  Storage written;             // of a block written out, to be used again
  std::uint64_t progress = 0;  // bytes the writer has written
  std::uint64_t tries = 0;     // asked of the writer
  std::uint64_t answered = 0;  // the last try the writer has made
  Stage stage = Stage::Running;
  Output output = Output::Flowing;
  Intake intake = Intake::Keeping;
  Pace pace = Pace::KeepsUp;
  Writer writer = Writer::Waiting;
  std::size_t lost = 0;  // bytes that will never be written
  Notices notices;
};

namespace {

// The options the writer thread shares: the echo is the console's alone.
FdConsole::Options Shareable(FdConsole::Options options) {
  options.echo = nullptr;
  return options;
}

}  // namespace

FdConsole::FdConsole(int fd, Encoding encoding) : FdConsole(fd, encoding, Options{}) {}

FdConsole::FdConsole(int fd, Encoding encoding, Options options)
    : encoding_(encoding),
      echo_(std::move(options.echo)),
      shared_(std::make_shared<Shared>(Open(fd, options.throughWriter), Shareable(options))) {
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

std::string_view FdConsole::Converted(std::string_view bytes) {
  if (encoding_ != Encoding::Utf8) return bytes;
  converted_.clear();
  AppendUtf8(converted_, bytes);
  return converted_;
}

void FdConsole::Emit(std::string_view bytes) {
  if (echo_) echo_(bytes);
  bytes = Converted(bytes);
  Shared& shared = *shared_;
  bool atOnce;
  bool patient;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.Ended() || shared.output == Shared::Output::ReaderGone) {
      shared.lost += bytes.size();
      return;
    }
    ++shared.tries;  // bytes held back by a failure are tried again with every command
    atOnce = shared.target.way == Way::AtOnce && shared.queue.empty();
    patient = shared.pace == Shared::Pace::KeepsUp;
  }
  if (atOnce) bytes = WriteAtOnce(bytes, patient);
  if (!bytes.empty()) Hand(bytes);
  TakeBackStorage();
}

void FdConsole::Resume() {
  Shared& shared = *shared_;
  const std::lock_guard lock(shared.mutex);
  if (shared.queue.empty() || !shared.Failing() || shared.Ended()) return;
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
      {
        const std::lock_guard lock(shared.mutex);
        shared.Failed(error);
        if (shared.output == Shared::Output::ReaderGone) {
          shared.lost += bytes.size();
          bytes = {};
        }
      }
      shared.Tell();
      return bytes;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (!patient || left.count() <= 0 ||
        !WaitForRoom(shared.target.fd, -1, static_cast<int>(left.count()))) {
      const std::lock_guard lock(shared.mutex);
      shared.pace = Shared::Pace::Behind;
      return bytes;
    }
  }
  return bytes;
}

Block FdConsole::BlockOf(std::string_view bytes) {
  Block block;
  if (encoding_ == Encoding::Utf8) {
    const auto offset = static_cast<std::size_t>(bytes.data() - converted_.data());
    block.text = std::move(converted_);
    block.rest = std::string_view(block.text).substr(offset, bytes.size());
  } else {
    block.storage = TakeStorage();
    block.rest = bytes;
  }
  return block;
}

void FdConsole::Hand(std::string_view bytes) {
  Block block = BlockOf(bytes);
  Shared& shared = *shared_;
  const std::size_t size = bytes.size();
  std::unique_lock lock(shared.mutex);
  // Past the limit a command waits for the reader, as a direct write would, while the reader
  // takes bytes; what does not fit once it has taken nothing for the end's patience is lost.
  for (std::uint64_t seen = ~std::uint64_t{0}; !shared.Decided(size) && shared.progress != seen;) {
    seen = shared.progress;
    shared.changed.wait_for(lock, shared.options.endPatience,
                            [&] { return shared.Decided(size) || shared.progress != seen; });
  }
  if (shared.output == Shared::Output::ReaderGone || shared.intake == Shared::Intake::Dropping ||
      !shared.WithinLimit(size)) {
    shared.Drop(size);
    lock.unlock();
    GiveBack(std::move(block.storage));  // the next lines go where these were
    shared.Tell();
    return;
  }
  shared.queue.Push(std::move(block));
  if (!writer_.joinable()) StartWriter();
  KeepTheWriterBeside();
  // Woken with the mutex let go: on a busy core the writer would otherwise run only to find it
  // held.
  lock.unlock();
  shared.work.notify_one();
  lock.lock();
  // A writer that keeps up gives the buffer back before the next one is full: the console then
  // holds one. Two, one filled as the other is written, would save the pass little beside the
  // write itself, and hold twice the memory.
  if (shared.pace == Shared::Pace::KeepsUp &&
      !shared.changed.wait_for(lock, kCommandPatience, [&] { return shared.Answered(); })) {
    shared.pace = Shared::Pace::Behind;
  }
  lock.unlock();
  shared.Tell();
}

// The bytes a command hands over are in its core's cache. Written from another core, they cross
// between caches twice: the write reads them there, and the command then writes its next lines
// where the writer's copy left them; with the writer woken on an idle core each time as well,
// a count to a file took twice as long as on one core. The writer waits whenever the command
// runs, and the command waits while the writer writes its buffer, so nothing is lost by keeping
// them on one core: the writer is put on the command's own core whenever the command has moved.
void FdConsole::KeepTheWriterBeside() {
  const int core = ::sched_getcpu();
  if (core < 0 || core == writerCore_) return;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  CPU_SET(core, &cores);
  if (::pthread_setaffinity_np(writer_.native_handle(), sizeof cores, &cores) == 0) {
    writerCore_ = core;
  }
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
      return shared.stage == Shared::Stage::Abandoned ||
             (shared.stage == Shared::Stage::Ending && shared.queue.empty()) ||
             (!shared.queue.empty() && (!shared.Failing() || shared.tries != shared.answered));
    });
    if (shared.stage == Shared::Stage::Abandoned || shared.queue.empty()) return;
    const std::uint64_t attempt = shared.tries;
    const std::string_view rest = shared.queue.front();
    shared.writer = Shared::Writer::Writing;
    lock.unlock();
    if (full) WaitForRoom(shared.target.fd, shared.wakeFd, -1);
    const ssize_t count = shared.Put(rest);
    const int error = count < 0 ? errno : 0;
    lock.lock();
    shared.writer = Shared::Writer::Waiting;
    shared.answered = attempt;
    full = false;
    if (shared.stage == Shared::Stage::Abandoned) return;
    if (count > 0) {
      shared.Wrote(static_cast<std::size_t>(count));
    } else if (count == 0 || error == EAGAIN || error == EWOULDBLOCK) {
      full = true;
    } else if (error != EINTR) {
      shared.Failed(error);
    }
    lock.unlock();
    shared.changed.notify_all();
    shared.Tell();
    lock.lock();
  }
}

std::chrono::milliseconds FdConsole::Patience() const {
  return hurried_.load(std::memory_order_relaxed) ? shared_->options.hurriedPatience
                                                  : shared_->options.endPatience;
}

std::size_t FdConsole::Finish() {
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.Ended()) return shared.lost;
    shared.stage = Shared::Stage::Closing;
  }
  Flush();
  std::unique_lock lock(shared.mutex);
  shared.stage = Shared::Stage::Ending;
  ++shared.tries;
  shared.work.notify_one();
  const std::optional<std::chrono::milliseconds> gaveUpAfter = WaitForTheEnd(lock);
  shared.lost += shared.queue.bytes();
  const std::size_t lost = shared.lost;
  if (lost > 0) {
    const std::string bytes = std::to_string(lost);
    if (gaveUpAfter) {
      const auto seconds = std::chrono::ceil<std::chrono::seconds>(*gaveUpAfter).count();
      shared.notices.Say({"le lecteur n'a rien pris depuis ", std::to_string(seconds), " s ; ",
                          bytes, " octets n'ont pas été écrits"});
    } else {
      shared.notices.Say({bytes, " octets n'ont pas été écrits"});
    }
  }
  shared.stage = Shared::Stage::Abandoned;
  // A write to a file whose file system has stopped cannot be interrupted: its thread is left to
  // end with the process.
  const bool stuck = shared.writer == Shared::Writer::Writing && shared.target.way == Way::Writer;
  lock.unlock();
  StopWriter(stuck);
  shared.Tell(Patience());
  return lost;
}

std::optional<std::chrono::milliseconds> FdConsole::WaitForTheEnd(
    std::unique_lock<std::mutex>& lock) {
  Shared& shared = *shared_;
  std::uint64_t seen = shared.progress;
  auto lastProgress = Clock::now();
  while (!shared.queue.empty()) {
    // A full disk is tried once more, not waited for.
    if (shared.Failing() && shared.answered == shared.tries) return std::nullopt;
    if (shared.progress != seen) {
      seen = shared.progress;
      lastProgress = Clock::now();
    }
    const std::chrono::milliseconds patience = Patience();
    if (Clock::now() - lastProgress >= patience) return patience;
    // Hurry comes from a signal handler, which cannot wake this wait: it is looked at often.
    shared.changed.wait_until(lock, std::min(lastProgress + patience, Clock::now() + kHurryLook));
  }
  return std::nullopt;
}

void FdConsole::StopWriter(bool stuck) {
  Shared& shared = *shared_;
  shared.work.notify_one();
  if (shared.wakeFd >= 0) {
    const std::uint64_t one = 1;
    (void)!::write(shared.wakeFd, &one, sizeof one);
  }
  if (!writer_.joinable()) return;
  if (stuck) {
    writer_.detach();
  } else {
    writer_.join();
  }
}

}  // namespace maladies
