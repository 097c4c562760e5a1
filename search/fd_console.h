// The console on a file descriptor: standard output for the program, a pipe or a socket in tests.
#pragma once

#include <condition_variable>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "search/console.h"

namespace maladies {

// A reader that takes its time (a pager that shows one screen, a terminal paused with Ctrl-S)
// must not freeze the window. Bytes for anything but a regular file therefore go to a writer
// thread of the console's own, and wait there in order until the reader takes them; the command
// that wrote them has long returned. Past the pending limit a command waits for the reader, as a
// direct write would, so memory stays bounded. A reader that has gone (a closed pipe) takes
// nothing more: what is left is dropped, and the command goes on.
class FdConsole final : public Console {
 public:
  static constexpr std::size_t kPendingLimit = std::size_t{256} << 20;

  // Bytes: as the core writes them, Windows-1252. Utf8: converted, for a terminal that shows
  // UTF-8.
  enum class Encoding : std::uint8_t { Bytes, Utf8 };

  // Does not take the descriptor: the caller keeps it open and closes it after the console.
  explicit FdConsole(int fd, Encoding encoding = Encoding::Bytes,
                     std::size_t pendingLimit = kPendingLimit);
  FdConsole(const FdConsole&) = delete;
  FdConsole& operator=(const FdConsole&) = delete;

  // Writes what still waits before it returns, unless the reader has gone.
  ~FdConsole() override;

  // Utf8 for a terminal whose locale (as set by setlocale) speaks UTF-8; Bytes for a file, a
  // pipe or a socket, whose reader gets the bytes exactly as they are.
  static Encoding EncodingFor(int fd);

 protected:
  void Emit(std::string_view bytes) override;

 private:
  void Hand(std::string_view bytes);
  void WriteWaiting();

  const int fd_;
  const Encoding encoding_;
  const std::size_t pendingLimit_;
  std::string converted_;

  // Shared with the writer thread; all of it under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;  // something to write, or the end
  std::condition_variable room_;  // fewer bytes wait
  std::deque<std::string> waiting_;
  std::size_t waitingBytes_ = 0;
  bool readerGone_ = false;
  bool ending_ = false;

  std::thread writer_;  // none for a regular file, which is written directly
};

// Writes all the bytes, through short and interrupted writes; false once the reader has gone, or
// on any other failure of the descriptor, which cannot be told from it here.
bool WriteAll(int fd, std::string_view bytes);

// A program started with descriptor 0, 1 or 2 closed would give that number to the next file it
// opens (the X connection, say), and the console would then write into it. Opens /dev/null on
// each of them that is closed; call it before anything else opens a file.
void OpenMissingStandardDescriptors();

}  // namespace maladies
