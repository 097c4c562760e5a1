// The console on a real descriptor: pipes, sockets and files read by the test, as a terminal, a
// pager or a file would read standard output. Where no real descriptor fails at will (a full
// disk, a file system that has stopped), a stand-in for write(2) does.
#include "console/fd_console.h"
#include "console/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>  // openpty
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>  // setitimer
#include <sys/wait.h>  // waitpid
#include <termios.h>   // cfmakeraw
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdlib>  // std::mkstemp, mkdtemp
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"

namespace maladies {
namespace {

using namespace std::chrono_literals;
using testing_support::ParamName;
using testing_support::PrintTo;

// Generous for a loaded machine, short enough that a console that blocks fails at once.
constexpr auto kBound = 10s;
// The end's patience in the tests that give up on a reader.
constexpr auto kPatience = 300ms;

struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    CloseReader();
    CloseWriter();
  }
  void CloseReader() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWriter() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  int read = -1;
  int write = -1;
};

// A file of the test's own, removed at the end.
struct TemporaryFile {
  TemporaryFile() {
    fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
  }
  ~TemporaryFile() {
    ::close(fd);
    ::unlink(name);
  }
  std::string Text() const {
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    return text;
  }
  char name[32] = "/tmp/maladies_console_XXXXXX";
  int fd = -1;
};

// The locale while it lives: the notices follow it.
class Locale {
 public:
  explicit Locale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    EXPECT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
  }
  ~Locale() { std::setlocale(LC_ALL, before_.c_str()); }

 private:
  std::string before_;
};

// Where a console's notices go, read as a French user's UTF-8 terminal shows them; `options`
// send them there.
struct Notices {
  Notices() { options.noticeFd = pipe.write; }
  std::string Said() const;

  Locale french{"C.UTF-8"};
  Pipe pipe;
  FdConsole::Options options;
};

// Reads until count bytes have come, the writers have gone, or the bound has passed.
std::string ReadBytes(int fd, std::size_t count, std::chrono::milliseconds bound = kBound) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  char block[65536];
  while (text.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t got = ::read(fd, block, std::min(sizeof block, count - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

// What the descriptor holds now, without waiting for more.
std::string ReadWaiting(int fd) { return ReadBytes(fd, std::size_t{1} << 30, 50ms); }

std::string Notices::Said() const { return ReadWaiting(pipe.read); }

// Reads 4 KiB at a time, with a pause before each, until the writers have gone.
std::string ReadSlowly(int fd, std::chrono::milliseconds pause) {
  std::string read;
  for (;;) {
    std::this_thread::sleep_for(pause);
    const std::string part = ReadBytes(fd, 4096);
    if (part.empty()) return read;
    read += part;
  }
}

// The text of NumberedLines.
std::string NumberedText(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Lines that tell their order: "line 1", "line 2", ...
std::string NumberedLines(Console& console, int count) {
  std::string expected;
  for (int i = 1; i <= count; ++i) {
    console.WriteNumberLine("line ", i);
    expected += "line " + std::to_string(i) + "\n";
  }
  return expected;
}

// Whether the action ends within the bound. When it does not, the pipe's reader is closed so
// that a blocked write fails and the test ends at once rather than at its timeout.
template <typename Action>
bool FinishesInTime(Pipe& pipe, Action action) {
  auto done = std::async(std::launch::async, action);
  if (done.wait_for(kBound) == std::future_status::ready) return true;
  pipe.CloseReader();
  return false;
}

template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string Notice(std::string_view text) {
  return "maladies: console : " + std::string(text) + "\n";
}

// Stand-ins for write(2). Each write the console makes, with the thread that made it.
struct Write {
  std::thread::id thread;
  const void* bytes;
  std::size_t size;
  ssize_t result;
};
std::mutex writesMutex;
std::vector<Write> writes;

ssize_t RecordingWrite(int fd, const void* bytes, std::size_t size) {
  const ssize_t result = ::write(fd, bytes, size);
  const std::lock_guard lock(writesMutex);
  writes.push_back({std::this_thread::get_id(), bytes, size, result});
  return result;
}

// A descriptor whose writes fail with this error while it is not 0: a full disk, a quota, ...
std::atomic<int> failWith{0};

ssize_t FailingWrite(int fd, const void* bytes, std::size_t size) {
  if (const int error = failWith.load()) {
    errno = error;
    return -1;
  }
  return ::write(fd, bytes, size);
}

// A write interrupted before it wrote anything, every other time.
std::atomic<bool> interruptNext{false};

ssize_t InterruptedWrite(int fd, const void* bytes, std::size_t size) {
  if (!interruptNext.exchange(!interruptNext.load())) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, bytes, size);
}

// A descriptor whose writes wait while the gate is shut: a disk slower than the commands.
std::mutex gateMutex;
std::condition_variable gateMoved;
bool gateOpen = true;

void SetGate(bool open) {
  {
    const std::lock_guard lock(gateMutex);
    gateOpen = open;
  }
  gateMoved.notify_all();
}

ssize_t GatedWrite(int fd, const void* bytes, std::size_t size) {
  std::unique_lock lock(gateMutex);
  gateMoved.wait(lock, [] { return gateOpen; });
  return ::write(fd, bytes, size);
}

TEST(FdConsoleTest, OneCommandIsOneWriteOfItsExactBytes) {
  // A datagram socket keeps each write apart, so the reader sees how many there were.
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  {
    FdConsole console(ends[0]);
    console.WriteLine("Un instant, je cherche");
    console.WriteEmptyLines(2);
    console.WriteNumberLine("maladie numero : ", 12);
    console.WriteLine("GRIPPE \xE9;");
    console.Flush();
    console.Flush();  // nothing new: no write
  }
  char message[4096];
  const ssize_t got = ::recv(ends[1], message, sizeof message, MSG_DONTWAIT);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(message, static_cast<std::size_t>(got)),
            "Un instant, je cherche\n\n\nmaladie numero : 12\nGRIPPE \xE9;\n");
  EXPECT_LT(::recv(ends[1], message, sizeof message, MSG_DONTWAIT), 0);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(FdConsoleTest, ABlockTheDescriptorTakesIsNeverQueued) {
  // A pipe that holds the whole output takes every block at once.
  Pipe pipe;
  ASSERT_GE(::fcntl(pipe.write, F_SETPIPE_SZ, 1 << 20), 1 << 20);
  writes.clear();
  FdConsole::Options options;
  options.write = RecordingWrite;
  std::string expected;
  {
    FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
    for (int command = 0; command < 3; ++command) {
      expected += NumberedLines(console, 25000);  // about 280 KB: a flush before the end too
      console.Flush();
    }
  }
  EXPECT_TRUE(ReadBytes(pipe.read, expected.size()) == expected);
  ASSERT_FALSE(writes.empty());
  for (const Write& write : writes) {
    EXPECT_EQ(write.thread, std::this_thread::get_id()) << "a block went through the writer";
    EXPECT_EQ(write.result, static_cast<ssize_t>(write.size));
  }
  // The descriptor is shared with the shell: the console writes without blocking through a
  // descriptor of its own, and leaves the shell's as it was.
  EXPECT_EQ(::fcntl(pipe.write, F_GETFL) & O_NONBLOCK, 0);
}

TEST(FdConsoleTest, ARefusedBlockIsHandedOverWhereItLies) {
  Pipe pipe;  // 64 KiB, not read until the command has returned
  writes.clear();
  FdConsole::Options options;
  options.write = RecordingWrite;
  FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
  const std::string expected = NumberedLines(console, 10000);  // 99 KB, one block
  std::thread::id command;
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    command = std::this_thread::get_id();
    console.Flush();
  }));
  EXPECT_TRUE(ReadBytes(pipe.read, expected.size()) == expected);
  // The writer records its write once the write has returned, which may be after the reader has
  // read what it wrote.
  EXPECT_TRUE(Eventually([] {
    const std::lock_guard lock(writesMutex);
    return writes.size() >= 3;
  }));
  const std::lock_guard lock(writesMutex);
  ASSERT_GE(writes.size(), 3u);
  const Write& refused = writes[1];
  EXPECT_EQ(refused.thread, command);
  EXPECT_EQ(refused.result, -1);
  // The writer writes the rest from where the command left it: the block was moved, not copied.
  const Write& handed = writes[2];
  EXPECT_NE(handed.thread, command);
  EXPECT_EQ(handed.bytes, refused.bytes);
  EXPECT_EQ(handed.size, refused.size);
}

TEST(FdConsoleTest, ARegularFileIsWrittenByTheWriterAlone) {
  // A file's writes block when its file system does: none is made by the command.
  TemporaryFile file;
  writes.clear();
  FdConsole::Options options;
  options.write = RecordingWrite;
  std::string expected;
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    for (int command = 0; command < 3; ++command) {
      expected += NumberedLines(console, 25000);
      console.Flush();
    }
  }
  EXPECT_TRUE(file.Text() == expected);
  const std::lock_guard lock(writesMutex);
  ASSERT_FALSE(writes.empty());
  for (const Write& write : writes) {
    EXPECT_NE(write.thread, std::this_thread::get_id()) << "the command wrote to the file";
  }
}

TEST(FdConsoleTest, AWriterThatKeepsUpHoldsUpNoCommand) {
  // A file on a disk that keeps up: a command waits for the writer while it writes its buffer,
  // which is soon done, and never for the whole of its patience.
  TemporaryFile file;
  FdConsole console(file.fd);
  std::string expected;
  for (int command = 0; command < 20; ++command) {
    const auto start = std::chrono::steady_clock::now();
    expected += NumberedLines(console, 100);
    console.Flush();
    EXPECT_LT(std::chrono::steady_clock::now() - start, FdConsole::kCommandPatience) << command;
  }
  EXPECT_EQ(console.Finish(), 0u);
  EXPECT_TRUE(file.Text() == expected);
}

TEST(FdConsoleTest, AnInterruptedWriteIsTriedAgainAndIsNoFailure) {
  // Written by the command (a pipe read as it fills) and by the writer (a file).
  for (const bool file : {false, true}) {
    Pipe pipe;
    TemporaryFile written;
    auto reader = std::async(std::launch::async, [&] { return ReadSlowly(pipe.read, 1ms); });
    Notices notices;
    notices.options.write = InterruptedWrite;
    std::string expected;
    std::size_t lost = 1;
    {
      FdConsole console(file ? written.fd : pipe.write, FdConsole::Encoding::Bytes,
                        notices.options);
      for (int command = 0; command < 3; ++command) {
        expected += NumberedLines(console, 20000);
        console.Flush();
      }
      lost = console.Finish();
    }
    pipe.CloseWriter();
    const std::string read = reader.get();
    EXPECT_EQ(lost, 0u) << file;
    EXPECT_TRUE((file ? written.Text() : read) == expected) << file;
    EXPECT_EQ(notices.Said(), "") << file;
  }
}

TEST(FdConsoleTest, AWriterThatHasCaughtUpIsWaitedForAgain) {
  // A disk slower than the commands for a while: a command waits for the writer a little, then
  // goes on, and the next do not wait; once the writer has caught up, a command waits again,
  // so that one buffer is all the console holds.
  TemporaryFile file;
  FdConsole::Options options;
  options.write = GatedWrite;
  FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
  std::string expected;
  const auto commandTakes = [&] {
    const auto start = std::chrono::steady_clock::now();
    expected += NumberedLines(console, 100);
    console.Flush();
    return std::chrono::steady_clock::now() - start;
  };
  SetGate(false);
  EXPECT_GE(commandTakes(), FdConsole::kCommandPatience);  // waited for the writer in vain
  EXPECT_LT(commandTakes(), FdConsole::kCommandPatience);  // not waited for
  SetGate(true);
  EXPECT_TRUE(Eventually([&] { return file.Text().size() == expected.size(); }));
  SetGate(false);
  EXPECT_GE(commandTakes(), FdConsole::kCommandPatience);  // waited for again
  SetGate(true);
  console.Finish();
  EXPECT_TRUE(file.Text() == expected);
}

TEST(FdConsoleTest, LinesAfterTheEndAreDroppedAndCounted) {
  Pipe pipe;
  Notices notices;
  FdConsole console(pipe.write, FdConsole::Encoding::Bytes, notices.options);
  console.WriteLine("before");
  EXPECT_EQ(console.Finish(), 0u);
  console.WriteLine("after");
  console.Flush();
  EXPECT_EQ(console.Finish(), 6u);
  EXPECT_EQ(ReadWaiting(pipe.read), "before\n");
}

TEST(FdConsoleTest, ALongCommandWritesBeforeItEnds) {
  Pipe pipe;
  FdConsole console(pipe.write);
  const std::string expected = NumberedLines(console, 150000);  // about 1.7 MB
  // No Flush yet: the first megabyte is on its way all the same.
  EXPECT_EQ(ReadBytes(pipe.read, std::size_t{1} << 20), expected.substr(0, std::size_t{1} << 20));
  console.Flush();
  EXPECT_EQ(ReadBytes(pipe.read, expected.size() - (std::size_t{1} << 20)),
            expected.substr(std::size_t{1} << 20));
}

// The two ends of what a reader reads the console through: the console writes into the first.
struct Ends {
  int console = -1;
  int reader = -1;
};

struct ReaderKind {
  const char* what;
  Ends (*make)();
};

const ReaderKind kReaderKinds[] = {
    {"Pipe",
     [] {
       int ends[2];
       EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
       return Ends{ends[1], ends[0]};
     }},
    {"Socket",
     [] {
       int ends[2];
       EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
       return Ends{ends[0], ends[1]};
     }},
    // A terminal that nobody reads: one paused with Ctrl-S. Raw, so that its bytes are ours.
    {"Terminal",
     [] {
       Ends ends;
       termios raw{};
       ::cfmakeraw(&raw);
       EXPECT_EQ(::openpty(&ends.reader, &ends.console, nullptr, &raw, nullptr), 0);
       return ends;
     }},
};

class FdConsoleReaderTest : public testing::TestWithParam<ReaderKind> {};

TEST_P(FdConsoleReaderTest, AReaderThatDoesNotReadNeverBlocksTheCommand) {
  const Ends ends = GetParam().make();
  Pipe bound;  // closed should the command block, so that the test ends
  std::string expected;
  {
    FdConsole console(ends.console);
    // Far more than a pipe, a socket or a terminal holds: a direct write would block here.
    ASSERT_TRUE(FinishesInTime(bound, [&] {
      expected = NumberedLines(console, 400000);
      console.Flush();
    }));
    // What waited is delivered, in order, once the reader reads.
    EXPECT_TRUE(ReadBytes(ends.reader, expected.size()) == expected);
  }
  ::close(ends.console);
  ::close(ends.reader);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FdConsoleReaderTest, testing::ValuesIn(kReaderKinds), ParamName());

TEST(FdConsoleTest, AWriterThatBlocksOnAFileLeavesTheCommandsAnswering) {
  std::signal(SIGPIPE, SIG_IGN);
  // Written through the writer as a regular file is, and never read while the commands run: a
  // file system that has stopped.
  Pipe pipe;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.throughWriter = true;
  options.endPatience = kPatience;
  std::optional<FdConsole> console(std::in_place, pipe.write, FdConsole::Encoding::Bytes, options);
  std::string expected;
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    for (int command = 0; command < 10; ++command) {
      expected += NumberedLines(*console, 30000);
      console->Flush();
    }
  }));
  std::size_t lost = 0;
  ASSERT_TRUE(FinishesInTime(pipe, [&] { lost = console->Finish(); }));
  EXPECT_GT(lost, expected.size() / 2);
  EXPECT_EQ(notices.Said(), Notice("le lecteur n'a rien pris depuis 1 s ; " + std::to_string(lost) +
                                   " octets n'ont pas été écrits"));
  console.reset();
  // The write that blocked goes on once the reader reads, and the writer then ends: the pipe has
  // no writer left.
  pipe.CloseWriter();
  const std::string read = ReadBytes(pipe.read, expected.size() + 1);
  EXPECT_GE(read.size() + lost, expected.size());
  EXPECT_TRUE(expected.starts_with(read));
}

TEST(FdConsoleTest, WhatWaitsIsWrittenInOrderBeforeTheConsoleEnds) {
  Pipe pipe;
  std::string expected;
  std::string all;
  for (int command = 0; command < 20; ++command) all += NumberedText(15000);
  auto reader = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(300ms);  // the console ends before anything is read
    return ReadBytes(pipe.read, all.size());
  });
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    FdConsole console(pipe.write);
    for (int command = 0; command < 20; ++command) {
      expected += NumberedLines(console, 15000);
      console.Flush();
    }
  }));
  EXPECT_TRUE(expected == all);
  EXPECT_TRUE(reader.get() == expected);
}

TEST(FdConsoleTest, TheEndWaitsForAReaderThatTakesBytes) {
  // A reader far slower than the end's patience for the whole, but never idle that long.
  Pipe pipe;
  ASSERT_GT(::fcntl(pipe.write, F_SETPIPE_SZ, 4096), 0);
  FdConsole::Options options;
  options.endPatience = kPatience;
  std::string expected;
  auto reader = std::async(std::launch::async, [&] { return ReadSlowly(pipe.read, 10ms); });
  const auto start = std::chrono::steady_clock::now();
  std::size_t lost = 1;
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
    expected = NumberedLines(console, 20000);
    lost = console.Finish();
  }));
  EXPECT_GT(std::chrono::steady_clock::now() - start, kPatience);
  EXPECT_EQ(lost, 0u);
  pipe.CloseWriter();
  EXPECT_TRUE(reader.get() == expected);
}

TEST(FdConsoleTest, TheEndGivesUpOnAReaderThatTakesNothing) {
  Pipe pipe;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.endPatience = kPatience;
  std::string expected;
  std::size_t lost = 0;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
    expected = NumberedLines(console, 100000);
    lost = console.Finish();
  }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kPatience);
  // What the pipe holds, and what was not written, are the whole.
  const std::string held = ReadWaiting(pipe.read);
  EXPECT_EQ(held.size() + lost, expected.size());
  EXPECT_TRUE(expected.starts_with(held));
  EXPECT_EQ(notices.Said(), Notice("le lecteur n'a rien pris depuis 1 s ; " + std::to_string(lost) +
                                   " octets n'ont pas été écrits"));
}

TEST(FdConsoleTest, PastThePendingLimitACommandWaitsForTheReader) {
  Pipe pipe;
  FdConsole::Options options;
  options.pendingLimit = std::size_t{1} << 20;
  FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
  std::string expected;
  auto command = std::async(std::launch::async, [&] {
    expected = NumberedLines(console, 400000);
    console.Flush();
  });
  EXPECT_EQ(command.wait_for(300ms), std::future_status::timeout);
  const std::string read = ReadBytes(pipe.read, NumberedText(400000).size());
  ASSERT_EQ(command.wait_for(kBound), std::future_status::ready);
  EXPECT_TRUE(read == expected);
}

TEST(FdConsoleTest, PastThePendingLimitAReaderThatTakesNothingIsGivenUpOn) {
  Pipe pipe;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.pendingLimit = std::size_t{1} << 20;
  options.endPatience = kPatience;
  std::optional<FdConsole> console(std::in_place, pipe.write, FdConsole::Encoding::Bytes, options);
  std::string expected;
  // The first block past the limit waits for the reader as long as the end would; the next
  // ones do not wait again.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    for (int command = 0; command < 4; ++command) {
      expected += NumberedLines(*console, 50000);
      console->Flush();
    }
  }));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, kPatience);
  EXPECT_LT(took, 4 * kPatience);
  EXPECT_EQ(notices.Said(),
            Notice("ce qui attend d'être écrit a atteint sa limite ; la suite est perdue"));
  // Once the reader reads again, what was kept reaches it.
  auto reader =
      std::async(std::launch::async, [&] { return ReadBytes(pipe.read, expected.size()); });
  const std::size_t lost = console->Finish();
  pipe.CloseWriter();
  console.reset();
  const std::string read = reader.get();
  EXPECT_GT(lost, 0u);
  EXPECT_EQ(read.size() + lost, expected.size());
  EXPECT_TRUE(expected.starts_with(read));
}

TEST(FdConsoleTest, PastThePendingLimitAReaderGivenUpOnIsNotWaitedForAgain) {
  // The reader takes nothing: the first command past the limit waits the end's patience for it,
  // and no later command waits again, each answering at once.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.pendingLimit = std::size_t{512} << 10;
  options.endPatience = 1s;
  FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    NumberedLines(console, 50000);  // 540 KB: what the pipe does not hold waits
    console.Flush();
    const auto start = std::chrono::steady_clock::now();
    NumberedLines(console, 50000);  // past the limit
    console.Flush();
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.endPatience);
    for (int command = 0; command < 3; ++command) {
      const auto begun = std::chrono::steady_clock::now();
      NumberedLines(console, 50000);
      console.Flush();
      EXPECT_LT(std::chrono::steady_clock::now() - begun, options.endPatience / 2) << command;
    }
  }));
  pipe.CloseReader();  // the end then sees a reader that has gone, and does not wait
}

// Bytes that a full disk holds back wait in the queue, byte for byte: a block of known size meets
// the pending limit exactly where the case puts it.
struct LimitCase {
  const char* what;
  std::size_t waiting;  // held back before the block, 0 for nothing
  std::size_t block;
  bool kept;
};

class FdConsoleLimitTest : public testing::TestWithParam<LimitCase> {
 protected:
  void TearDown() override { failWith = 0; }
};

constexpr std::size_t kSmallLimit = 1000;

// Lines of exactly `bytes` bytes in all.
std::string LinesOfSize(Console& console, std::size_t bytes) {
  const std::string line(bytes - 1, 'x');
  console.WriteLine(line);
  console.Flush();
  return line + "\n";
}

TEST_P(FdConsoleLimitTest, ABlockWithinTheLimitIsKeptAndOnePastItDropped) {
  const LimitCase& c = GetParam();
  TemporaryFile file;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.write = FailingWrite;
  options.pendingLimit = kSmallLimit;
  std::string expected;
  std::size_t lost = 0;
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    failWith = ENOSPC;
    if (c.waiting > 0) expected += LinesOfSize(console, c.waiting);
    const std::string block = LinesOfSize(console, c.block);
    if (c.kept) expected += block;
    failWith = 0;
    console.Flush();  // tried again
    EXPECT_TRUE(Eventually([&] { return file.Text().size() == expected.size(); }));
    lost = console.Finish();
  }
  EXPECT_TRUE(file.Text() == expected);
  EXPECT_EQ(lost, c.kept ? 0 : c.block);
  std::string said = Notice("plus de place sur le disque ; la suite attend la prochaine commande");
  if (!c.kept)
    said += Notice("ce qui attend d'être écrit a atteint sa limite ; la suite est perdue");
  said += Notice("l'écriture a repris");
  if (!c.kept) said += Notice(std::to_string(c.block) + " octets n'ont pas été écrits");
  EXPECT_EQ(notices.Said(), said);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FdConsoleLimitTest,
    testing::Values(LimitCase{"LargerThanTheLimitWithNothingWaiting", 0, 3 * kSmallLimit, true},
                    LimitCase{"ExactlyTheLimit", 400, kSmallLimit - 400, true},
                    LimitCase{"OneBytePastTheLimit", 400, kSmallLimit - 399, false}),
    ParamName());

TEST(FdConsoleTest, PastThePendingLimitTheDroppingEndsOnceTheWriterHasCaughtUp) {
  TemporaryFile file;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.write = FailingWrite;
  options.pendingLimit = kSmallLimit;
  std::string expected;
  std::size_t lost = 0;
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    failWith = ENOSPC;
    expected += LinesOfSize(console, 600);
    LinesOfSize(console, 600);  // past the limit: dropped
    LinesOfSize(console, 100);  // within it, but dropped too: the reader misses one stretch
    failWith = 0;
    console.Flush();
    EXPECT_TRUE(Eventually([&] { return file.Text().size() == expected.size(); }));
    expected += LinesOfSize(console, 600);  // caught up: kept
    lost = console.Finish();
  }
  failWith = 0;
  EXPECT_TRUE(file.Text() == expected);
  EXPECT_EQ(lost, 700u);
}

TEST(FdConsoleTest, AReaderThatGoesWhileBytesWaitHasThemAllCounted) {
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  ASSERT_GT(::fcntl(pipe.write, F_SETPIPE_SZ, 4096), 0);
  const int held = ::fcntl(pipe.write, F_GETPIPE_SZ);
  Notices notices;
  std::optional<FdConsole> console(std::in_place, pipe.write, FdConsole::Encoding::Bytes,
                                   notices.options);
  const std::string expected = NumberedLines(*console, 100000);  // 1.1 MB, nearly all waiting
  ASSERT_TRUE(FinishesInTime(pipe, [&] { console->Flush(); }));
  const std::string read = ReadBytes(pipe.read, 10000);
  pipe.CloseReader();  // what the pipe holds then is lost with the rest
  std::size_t lost = 0;
  ASSERT_TRUE(FinishesInTime(pipe, [&] { lost = console->Finish(); }));
  EXPECT_TRUE(expected.starts_with(read));
  EXPECT_LE(read.size() + lost, expected.size());
  EXPECT_GE(read.size() + lost + static_cast<std::size_t>(held), expected.size());
  EXPECT_EQ(notices.Said(), Notice("le lecteur est parti ; la suite est perdue") +
                                Notice(std::to_string(lost) + " octets n'ont pas été écrits"));
}

TEST(FdConsoleTest, InterruptedAndPartialWritesLoseNothing) {
  // A small pipe, a reader that takes little at a time, and a signal every millisecond that
  // interrupts the console's waits and writes, on the command's thread and on the writer's.
  Pipe pipe;
  ASSERT_GT(::fcntl(pipe.write, F_SETPIPE_SZ, 4096), 0);
  struct sigaction interrupt {};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;  // no SA_RESTART: a blocked call returns early
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &before), 0);

  std::string expected;
  auto reader = std::async(std::launch::async, [&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the signals are for the console
    // Pauses longer than the signals' interval, so the console is interrupted both before it
    // has written anything (EINTR) and midway (a partial write).
    return ReadSlowly(pipe.read, 2ms);
  });
  itimerval every{{0, 1000}, {0, 1000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
  {
    FdConsole console(pipe.write);
    expected = NumberedLines(console, 60000);
    console.Flush();
  }
  itimerval stop{};
  ::setitimer(ITIMER_REAL, &stop, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  pipe.CloseWriter();
  const std::string read = reader.get();
  EXPECT_EQ(read.size(), expected.size());
  EXPECT_TRUE(read == expected);
}

// A failed write holds the bytes back and says so once, with what failed.
struct Failure {
  const char* what;
  int error;
  const char* said;  // before " ; la suite attend la prochaine commande"
};

class FdConsoleFailureTest : public testing::TestWithParam<Failure> {
 protected:
  void TearDown() override { failWith = 0; }
};

TEST_P(FdConsoleFailureTest, KeepsTheBytesSaysSoOnceAndLosesNothingOnceWritesGoThrough) {
  TemporaryFile file;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.write = FailingWrite;
  std::string expected;
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    failWith = GetParam().error;
    expected += NumberedLines(console, 30000);  // a block goes out before the command ends
    console.Flush();
    expected += NumberedLines(console, 10);
    console.Flush();  // tried again, and failing again: not said again
    EXPECT_EQ(file.Text(), "");
    failWith = 0;
    console.Flush();  // a command that writes nothing tries again
    EXPECT_TRUE(Eventually([&] { return file.Text().size() == expected.size(); }));
    expected += NumberedLines(console, 10);
    EXPECT_EQ(console.Finish(), 0u);
  }
  EXPECT_TRUE(file.Text() == expected);
  EXPECT_EQ(notices.Said(),
            Notice(std::string(GetParam().said) + " ; la suite attend la prochaine commande") +
                Notice("l'écriture a repris"));
}

TEST_P(FdConsoleFailureTest, AKindSaidOnceIsNotSaidAgainNorIsItsEnd) {
  TemporaryFile file;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.write = FailingWrite;
  std::string expected;
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    for (int time = 0; time < 2; ++time) {
      failWith = GetParam().error;
      expected += NumberedLines(console, 10);
      console.Flush();
      failWith = 0;
      console.Flush();
      EXPECT_TRUE(Eventually([&] { return file.Text().size() == expected.size(); })) << time;
    }
    EXPECT_EQ(console.Finish(), 0u);
  }
  EXPECT_TRUE(file.Text() == expected);
  EXPECT_EQ(notices.Said(),
            Notice(std::string(GetParam().said) + " ; la suite attend la prochaine commande") +
                Notice("l'écriture a repris"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FdConsoleFailureTest,
                         testing::Values(Failure{"DiskFull", ENOSPC, "plus de place sur le disque"},
                                         Failure{"Quota", EDQUOT, "quota de disque dépassé"},
                                         Failure{"FileTooLarge", EFBIG, "fichier trop grand"},
                                         Failure{"InputOutput", EIO, "erreur d'entrée-sortie"},
                                         Failure{"Other", EBADF, "erreur d'écriture n° 9"}),
                         ParamName());

TEST(FdConsoleTest, ADiskThatStaysFullIsTriedOnceAtTheEndAndWhatItRefusedIsCounted) {
  TemporaryFile file;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.write = FailingWrite;
  options.pendingLimit = std::size_t{1} << 20;
  std::size_t written = 0;
  std::size_t lost = 0;
  std::string expected;
  const auto start = std::chrono::steady_clock::now();
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    written = NumberedLines(console, 1000).size();
    console.Flush();
    EXPECT_TRUE(Eventually([&] { return file.Text().size() == written; }));
    failWith = ENOSPC;
    // Past the limit, bytes held back by a failure are dropped, not waited for.
    for (int command = 0; command < 4; ++command) {
      expected += NumberedLines(console, 50000);
      console.Flush();
    }
    lost = console.Finish();  // not the end's ten seconds: a full disk is not waited for
  }
  failWith = 0;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(file.Text().size(), written);
  EXPECT_EQ(lost, expected.size());
  EXPECT_EQ(notices.Said(),
            Notice("plus de place sur le disque ; la suite attend la prochaine commande") +
                Notice("ce qui attend d'être écrit a atteint sa limite ; la suite est perdue") +
                Notice(std::to_string(lost) + " octets n'ont pas été écrits"));
}

TEST(FdConsoleTest, AFileSystemThatFillsLosesNothingOnceSpaceReturns) {
  char folder[] = "/tmp/maladies_full_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  if (::mount("tmpfs", folder, "tmpfs", 0, "size=64k") != 0) {
    ::rmdir(folder);
    GTEST_SKIP() << "no tmpfs can be mounted here (not root): the stand-in above covers it";
  }
  const std::string filler = std::string(folder) + "/filler";
  const std::string output = std::string(folder) + "/console.txt";
  {
    std::string bytes(40 << 10, 'f');
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  const int fd = ::open(output.c_str(), O_RDWR | O_CREAT, 0600);
  Notices notices;
  FdConsole::Options& options = notices.options;
  std::string expected;
  {
    FdConsole console(fd, FdConsole::Encoding::Bytes, options);
    expected = NumberedLines(console, 4000);  // 45 KB, where 24 KiB are free
    console.Flush();
    EXPECT_TRUE(Eventually([&] { return !notices.Said().empty(); }));
    ::unlink(filler.c_str());
    console.Flush();
    EXPECT_TRUE(Eventually([&] { return ::lseek(fd, 0, SEEK_END) == off_t(expected.size()); }));
  }
  std::string text(expected.size(), '\0');
  EXPECT_EQ(::pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  EXPECT_TRUE(text == expected);
  ::close(fd);
  ::umount(folder);
  ::rmdir(folder);
}

TEST(FdConsoleTest, AStandardErrorNobodyReadsHoldsUpNothing) {
  // Standard error a pipe that is full and never read, as 2>&1 into a reader that has stopped:
  // a notice from a command, and the one at the end, are given up on, not waited for.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe errors;
  ::fcntl(errors.write, F_SETFL, O_NONBLOCK);
  const std::string filler(4096, 'e');
  while (::write(errors.write, filler.data(), filler.size()) > 0) {
  }
  ::fcntl(errors.write, F_SETFL, 0);
  Pipe pipe;
  pipe.CloseReader();
  FdConsole::Options options;
  options.noticeFd = errors.write;
  options.endPatience = kPatience;
  std::size_t lost = 0;
  // Should the console block, the reader of its standard error goes, and it fails at once.
  ASSERT_TRUE(FinishesInTime(errors, [&] {
    FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
    console.WriteLine("une ligne");
    console.Flush();  // « le lecteur est parti »
    lost = console.Finish();
  }));
  EXPECT_EQ(lost, 10u);
}

TEST(FdConsoleTest, NoticesAreInTheLocalesEncoding) {
  struct Case {
    const char* locale;
    std::string said;
  };
  const Case cases[] = {
      {"C.UTF-8",
       "erreur d'entr\xC3\xA9"
       "e-sortie"},
      {"C", "erreur d'entree-sortie"},
  };
  for (const Case& c : cases) {
    Notices notices;
    const Locale locale(c.locale);  // after the notices' own
    TemporaryFile file;
    FdConsole::Options& options = notices.options;
    options.write = FailingWrite;
    failWith = EIO;
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    console.WriteLine("x");
    console.Flush();
    std::string said;
    EXPECT_TRUE(Eventually([&] {
      said += notices.Said();
      return !said.empty();
    }));
    EXPECT_EQ(said, Notice(c.said + " ; la suite attend la prochaine commande")) << c.locale;
    failWith = 0;
  }
}

TEST(FdConsoleTest, AClosedReaderLetsTheCommandFinishAndWhatItMissedIsCounted) {
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  Notices notices;
  pipe.CloseReader();
  std::size_t written = 0;
  std::size_t lost = 0;
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    FdConsole console(pipe.write, FdConsole::Encoding::Bytes, notices.options);
    written = NumberedLines(console, 300000).size();
    console.Flush();
    console.WriteLine("after");
    lost = console.Finish();
  }));
  EXPECT_EQ(lost, written + 6);
  EXPECT_EQ(notices.Said(), Notice("le lecteur est parti ; la suite est perdue") +
                                Notice(std::to_string(lost) + " octets n'ont pas été écrits"));
}

TEST(FdConsoleTest, ARegularFileGetsTheBytesAsTheyAre) {
  TemporaryFile file;
  {
    FdConsole console(file.fd, FdConsole::EncodingFor(file.fd));
    console.WriteLine("t\xEAte \x80");
    console.Flush();
  }
  EXPECT_EQ(file.Text(), "t\xEAte \x80\n");
}

TEST(FdConsoleTest, AUtf8TerminalGetsUtf8AndAnythingElseTheBytes) {
  Pipe pipe;
  int terminal = -1;
  int other = -1;
  ASSERT_EQ(::openpty(&other, &terminal, nullptr, nullptr, nullptr), 0);
  {
    const Locale utf8("C.UTF-8");
    EXPECT_EQ(FdConsole::EncodingFor(terminal), FdConsole::Encoding::Utf8);
    EXPECT_EQ(FdConsole::EncodingFor(pipe.write), FdConsole::Encoding::Bytes);
  }
  {
    const Locale c("C");
    EXPECT_EQ(FdConsole::EncodingFor(terminal), FdConsole::Encoding::Bytes);
  }
  ::close(terminal);
  ::close(other);

  {
    FdConsole console(pipe.write, FdConsole::Encoding::Utf8);
    console.WriteLine("t\xEAte \x80 \x9C \x81");
    console.Flush();
    // Each flush converts only its own bytes.
    console.WriteLine("fin");
  }
  const std::string utf8 = "t\xC3\xAAte \xE2\x82\xAC \xC5\x93 \xC2\x81\nfin\n";
  EXPECT_EQ(ReadBytes(pipe.read, utf8.size() + 1, 500ms), utf8);
}

TEST(FdConsoleTest, AHurriedEndGivesUpSooner) {
  // A reader that takes nothing, and a second ending signal before or while the end waits.
  for (const bool during : {false, true}) {
    Pipe pipe;
    Notices notices;
    FdConsole::Options& options = notices.options;
    options.endPatience = 60s;
    options.hurriedPatience = kPatience;
    FdConsole console(pipe.write, FdConsole::Encoding::Bytes, options);
    const std::string expected = NumberedLines(console, 100000);
    if (!during) console.Hurry();
    auto end = std::async(std::launch::async, [&] { return console.Finish(); });
    if (during) {
      // Not given up on before it is hurried: the end waits its own patience.
      EXPECT_EQ(end.wait_for(kPatience), std::future_status::timeout);
      console.Hurry();
    }
    ASSERT_EQ(end.wait_for(kBound), std::future_status::ready) << during;
    const std::size_t lost = end.get();
    EXPECT_EQ(ReadWaiting(pipe.read).size() + lost, expected.size()) << during;
    EXPECT_EQ(notices.Said(), Notice("le lecteur n'a rien pris depuis 1 s ; " +
                                     std::to_string(lost) + " octets n'ont pas été écrits"))
        << during;
  }
}

// Another view of the console gets each block as the core wrote it, before the reader does, and
// whatever becomes of it.
TEST(FdConsoleTest, EveryBlockIsEchoedAsTheCoreWroteItBeforeItIsWritten) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    bool readerGone;
    FdConsole::Encoding encoding;
  };
  for (const Case& c : {Case{"a reader that takes them", false, FdConsole::Encoding::Bytes},
                        Case{"a terminal in UTF-8", false, FdConsole::Encoding::Utf8},
                        Case{"a reader that has gone", true, FdConsole::Encoding::Bytes}}) {
    Pipe pipe;
    Notices notices;
    if (c.readerGone) pipe.CloseReader();
    std::vector<std::string> echoed;
    std::string read;
    std::vector<std::string> readThen;  // by the reader, when each block is echoed
    FdConsole::Options& options = notices.options;
    options.echo = [&](std::string_view block) {
      echoed.emplace_back(block);
      if (!c.readerGone) read += ReadWaiting(pipe.read);
      readThen.push_back(read);
    };
    {
      FdConsole console(pipe.write, c.encoding, options);
      console.WriteLine("t\xEAte \x80");
      console.Flush();
      console.Flush();  // nothing new: nothing echoed
      console.WriteLine("fin");
    }
    EXPECT_EQ(echoed, (std::vector<std::string>{"t\xEAte \x80\n", "fin\n"})) << c.what;
    const std::string first =
        c.encoding == FdConsole::Encoding::Utf8 ? "t\xC3\xAAte \xE2\x82\xAC\n" : "t\xEAte \x80\n";
    EXPECT_EQ(readThen, (std::vector<std::string>{"", c.readerGone ? "" : first})) << c.what;
  }
}

TEST(FdConsoleTest, PastThePendingLimitDroppedBlocksAreEchoedToo) {
  TemporaryFile file;
  Notices notices;
  FdConsole::Options& options = notices.options;
  options.write = FailingWrite;
  options.pendingLimit = kSmallLimit;
  std::string echoed;
  options.echo = [&](std::string_view block) { echoed += block; };
  std::string expected;
  {
    FdConsole console(file.fd, FdConsole::Encoding::Bytes, options);
    failWith = ENOSPC;
    for (int command = 0; command < 3; ++command) expected += LinesOfSize(console, 600);
  }
  failWith = 0;
  EXPECT_TRUE(echoed == expected);
}

// Each standard descriptor closed at the start is opened for what it is for: reading from 0,
// writing to 1 and 2.
TEST(StandardStreamsTest, AClosedStandardDescriptorIsOpenedForItsUse) {
  for (const std::vector<int>& closed :
       {std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{0, 1, 2}}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (const int fd : closed) ::close(fd);
      OpenMissingStandardDescriptors();
      char byte = 0;
      if (::read(0, &byte, 1) < 0) ::_exit(10);
      if (!WriteAll(1, "x") || !WriteAll(2, "x")) ::_exit(11);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << closed.size() << status;
  }
}

TEST(StandardStreamsTest, WriteAllWritesEveryByteThroughInterruptionsAndAFullPipe) {
  // A small pipe, read slowly; a signal every millisecond interrupts the writes, and a
  // descriptor made non-blocking by someone else refuses them until there is room.
  struct sigaction interrupt {};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;  // no SA_RESTART: a blocked write returns early
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &before), 0);
  const std::string bytes = NumberedText(20000);
  for (const bool nonBlocking : {false, true}) {
    Pipe pipe;
    ASSERT_GT(::fcntl(pipe.write, F_SETPIPE_SZ, 4096), 0);
    if (nonBlocking) ::fcntl(pipe.write, F_SETFL, O_NONBLOCK);
    auto reader = std::async(std::launch::async, [&] {
      sigset_t alarm;
      sigemptyset(&alarm);
      sigaddset(&alarm, SIGALRM);
      ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the signals are for the writer
      return ReadSlowly(pipe.read, 2ms);
    });
    itimerval every{{0, 1000}, {0, 1000}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
    const bool written = WriteAll(pipe.write, bytes);
    itimerval stop{};
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    pipe.CloseWriter();
    EXPECT_TRUE(written) << nonBlocking;
    EXPECT_TRUE(reader.get() == bytes) << nonBlocking;
  }
  ::sigaction(SIGALRM, &before, nullptr);
}

TEST(StandardStreamsTest, WriteAllTellsAReaderThatHasGone) {
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  pipe.CloseReader();
  EXPECT_FALSE(WriteAll(pipe.write, "x"));
  EXPECT_EQ(errno, EPIPE);
}

TEST(StandardStreamsTest, TheProgramsTextsAreInTheLocalesEncoding) {
  const std::string french = "« Références » à l'œil — 5 €";
  {
    const Locale utf8("C.UTF-8");
    EXPECT_EQ(InLocaleEncoding(french), french);
  }
  const Locale c("C");
  EXPECT_EQ(InLocaleEncoding(french), "\" References \" a l'oeil - 5 EUR");
  EXPECT_EQ(InLocaleEncoding("\xE2\x86\x92 \xFF"), "? ?");  // outside Windows-1252, not UTF-8
}

TEST(FdConsoleTest, ClosedStandardDescriptorsOpenOnDevNull) {
  // In a child, so that the test's own descriptors stay as they are.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(0);
    ::close(1);
    ::close(2);
    OpenMissingStandardDescriptors();
    struct stat null {};
    ::stat("/dev/null", &null);
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat status {};
      if (::fstat(fd, &status) != 0 || status.st_rdev != null.st_rdev) ::_exit(10 + fd);
    }
    // The next file opened gets a number of its own, not the console's.
    if (::open("/dev/null", O_RDONLY) <= 2) ::_exit(20);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace maladies
