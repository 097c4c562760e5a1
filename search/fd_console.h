// The console on a file descriptor: standard output for the program; a pipe, a socket or a file
// in tests.
#pragma once

#include <sys/types.h>  // ssize_t

#include <chrono>
#include <cstddef>     // std::size_t
#include <cstdint>     // std::uint8_t
#include <functional>  // std::function
#include <memory>      // std::shared_ptr
#include <string>
#include <string_view>
#include <thread>

#include "search/console.h"

namespace maladies {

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

  // Bytes: as the core writes them, Windows-1252. Utf8: converted, for a terminal that shows
  // UTF-8.
  enum class Encoding : std::uint8_t { Bytes, Utf8 };

  // What the tests change.
  struct Options {
    std::size_t pendingLimit = kPendingLimit;
    std::chrono::milliseconds endPatience = kEndPatience;
    int noticeFd = 2;  // standard error: where failures are said
    // Stands for write(2) on the descriptor, for a failure no real descriptor gives at will.
    ssize_t (*write)(int fd, const void* bytes, std::size_t size) = nullptr;
    // Every write through the writer thread, as for a regular file.
    bool throughWriter = false;
    // Called on the caller's thread with every block the console hands out, as the core wrote it
    // (Windows-1252), before any of it is written and whatever becomes of it: the console window
    // shows what a reader that has gone, or a full disk, never gets.
    std::function<void(std::string_view windows1252)> echo;
  };

  // Does not take the descriptor: the console writes through one of its own, and the caller may
  // close it when it likes.
  explicit FdConsole(int fd, Encoding encoding = Encoding::Bytes);
  FdConsole(int fd, Encoding encoding, const Options& options);
  FdConsole(const FdConsole&) = delete;
  FdConsole& operator=(const FdConsole&) = delete;
  ~FdConsole() override;  // Finish()

  // Writes out what waits while the reader takes it, and gives up once the reader has taken
  // nothing for the end's patience; then says on standard error what was not written. Later
  // lines are dropped. Gives the number of bytes not written.
  std::size_t Finish();

  // Utf8 for a terminal whose locale (as set by setlocale) speaks UTF-8; Bytes for a file, a
  // pipe or a socket, whose reader gets the bytes exactly as they are.
  static Encoding EncodingFor(int fd);

 protected:
  void Emit(std::string_view bytes) override;
  void Resume() override;

 private:
  struct Shared;  // with the writer thread, which may outlive the console

  // What the descriptor did not take at once.
  std::string_view WriteAtOnce(std::string_view bytes, bool patient);
  void Hand(std::string_view bytes);
  void TakeBackStorage();
  void StartWriter();
  static void WriteWaiting(std::shared_ptr<Shared> owner);

  const Encoding encoding_;
  std::string converted_;
  std::shared_ptr<Shared> shared_;
  std::thread writer_;  // made when the first bytes wait
  bool finished_ = false;
};

// Writes all the bytes, through short and interrupted writes, waiting for room; false once the
// reader has gone, or on any other failure of the descriptor. For a tool that may block.
bool WriteAll(int fd, std::string_view bytes);

// A program started with descriptor 0, 1 or 2 closed would give that number to the next file it
// opens (the X connection, say), and the console would then write into it. Opens /dev/null on
// each of them that is closed; call it before anything else opens a file.
void OpenMissingStandardDescriptors();

// Whether the locale, as setlocale has set it, speaks UTF-8.
bool LocaleSpeaksUtf8();

}  // namespace maladies
