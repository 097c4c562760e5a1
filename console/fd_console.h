// The console on a file descriptor: standard output for the program; a pipe, a socket or a file
// in tests.
#pragma once

#include <sys/types.h>  // ssize_t

#include <atomic>
#include <chrono>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <functional>
#include <memory>  // std::shared_ptr
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "search/console.h"

namespace maladies {

struct Block;

// A reader that takes its time (a pager that shows one screen, a terminal paused with Ctrl-S, a
// file system that stalls) must not freeze the window, so the window's thread never makes a
// write that can block. A pipe, a socket or a terminal is written without blocking, straight
// from the console's buffer; what it does not take at once waits, in order, for a writer thread
// of the console's own. A regular file, whose writes block when its file system does, is
// written by that thread alone. A command waits a little for the writer, so that with a reader
// that keeps up one buffer is all the console holds; past that it goes on and the bytes wait, up
// to the pending limit. Past it a command waits for the reader while the reader takes bytes, and
// drops what does not fit once it has taken nothing for the end's patience.
//
// A failed write is not a reader that has gone: on a full disk (or any failure but a closed
// pipe) what waits is kept and tried again with the next command and at the end; only EPIPE
// drops the rest. Each kind of failure, and a recovery after one, is said once on standard
// error; what was finally not written is counted and said at the end.
class FdConsole final : public Console {
 public:
  static constexpr std::size_t kPendingLimit = std::size_t{256} << 20;
  // Long enough for a reader that keeps up to take a buffer, too short to be seen.
  static constexpr std::chrono::milliseconds kCommandPatience{50};
  // At the end, how long the reader may take nothing before the console gives up on it.
  static constexpr std::chrono::milliseconds kEndPatience{10'000};
  // The same once the end has been hurried (a second signal asks the process to end).
  static constexpr std::chrono::milliseconds kHurriedPatience{1'000};

  // Bytes: as the core writes them, Windows-1252. Utf8: converted, for a terminal that shows
  // UTF-8.
  enum class Encoding : std::uint8_t { Bytes, Utf8 };

  // What the tests change, and what another view of the console is given.
  struct Options {
    std::size_t pendingLimit = kPendingLimit;
    std::chrono::milliseconds endPatience = kEndPatience;
    std::chrono::milliseconds hurriedPatience = kHurriedPatience;
    int noticeFd = 2;  // standard error: where failures are said
    // Stands for write(2) on the descriptor, for a failure no real descriptor gives at will.
    ssize_t (*write)(int fd, const void* bytes, std::size_t size) = nullptr;
    // Every write through the writer thread, as for a regular file.
    bool throughWriter = false;
    // Given every block the core flushes, on the core's thread, as the core wrote it
    // (Windows-1252), before anything of it is written, whether the reader takes it or not.
    std::function<void(std::string_view windows1252)> echo;
  };

  // Does not take the descriptor: the console writes through one of its own, and the caller may
  // close it when it likes.
  explicit FdConsole(int fd, Encoding encoding = Encoding::Bytes);
  FdConsole(int fd, Encoding encoding, Options options);
  FdConsole(const FdConsole&) = delete;
  FdConsole& operator=(const FdConsole&) = delete;
  ~FdConsole() override;  // Finish()

  // Writes out what waits while the reader takes it, and gives up once the reader has taken
  // nothing for the end's patience; then says on standard error what was not written. Later
  // lines are dropped. Gives the number of bytes not written.
  std::size_t Finish();

  // From here on the end gives up on a reader that takes nothing for the hurried patience. Only
  // sets a flag: a signal handler may call it, from any thread, before or during Finish.
  void Hurry() noexcept { hurried_.store(true, std::memory_order_relaxed); }

  // Utf8 for a terminal whose locale (as set by setlocale) speaks UTF-8; Bytes for a file, a
  // pipe or a socket, whose reader gets the bytes exactly as they are.
  static Encoding EncodingFor(int fd);

 protected:
  void Emit(std::string_view bytes) override;
  void Resume() override;

 private:
  struct Shared;  // with the writer thread, which may outlive the console

  std::string_view Converted(std::string_view bytes);
  // What the descriptor did not take at once.
  std::string_view WriteAtOnce(std::string_view bytes, bool patient);
  void Hand(std::string_view bytes);
  Block BlockOf(std::string_view bytes);
  void TakeBackStorage();
  void StartWriter();
  void KeepTheWriterBeside();
  std::chrono::milliseconds Patience() const;
  // Waits while the reader takes bytes; gives the patience it gave up after, if it did.
  std::optional<std::chrono::milliseconds> WaitForTheEnd(std::unique_lock<std::mutex>& lock);
  void StopWriter(bool stuck);
  static void WriteWaiting(std::shared_ptr<Shared> owner);

  const Encoding encoding_;
  const std::function<void(std::string_view)> echo_;
  std::string converted_;
  std::shared_ptr<Shared> shared_;
  std::thread writer_;   // made when the first bytes wait
  int writerCore_ = -1;  // where it was put last
  std::atomic<bool> hurried_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "Hurry must be safe in a signal handler");
};

}  // namespace maladies
