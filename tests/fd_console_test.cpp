// The console on a real descriptor: pipes and sockets read by the test, as a terminal, a pager or
// a file would read standard output.
#include "search/fd_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>  // openpty
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>  // setitimer
#include <sys/wait.h>  // waitpid
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>  // std::mkstemp
#include <future>
#include <string>
#include <thread>

namespace maladies {
namespace {

using namespace std::chrono_literals;

// Generous for a loaded machine, short enough that a console that blocks fails at once.
constexpr auto kBound = 10s;

struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    CloseReader();
    if (write >= 0) ::close(write);
  }
  void CloseReader() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  int read = -1;
  int write = -1;
};

// Reads until count bytes have come or the bound has passed.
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

TEST(FdConsoleTest, AReaderThatDoesNotReadNeverBlocksTheCommand) {
  Pipe pipe;
  FdConsole console(pipe.write);
  std::string expected;
  // Far more than a pipe holds (64 KiB): a direct write would block here.
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    expected = NumberedLines(console, 400000);
    console.Flush();
  }));
  // What waited is delivered, in order, once the reader reads.
  EXPECT_TRUE(ReadBytes(pipe.read, expected.size()) == expected);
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

TEST(FdConsoleTest, InterruptedAndPartialWritesLoseNothing) {
  // A small pipe, a reader that takes little at a time, and a signal every millisecond that
  // interrupts the blocked writer.
  Pipe pipe;
  ASSERT_GT(::fcntl(pipe.write, F_SETPIPE_SZ, 4096), 0);
  struct sigaction interrupt {};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;  // no SA_RESTART: a blocked write returns early
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &before), 0);

  std::string expected;
  std::string read;
  {
    FdConsole console(pipe.write);  // its writer takes the signals this thread blocks
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &alarm, nullptr), 0);
    itimerval every{{0, 1000}, {0, 1000}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);

    expected = NumberedLines(console, 60000);
    console.Flush();
    // The reader pauses longer than the signals' interval, so the writer is interrupted both
    // before it has written anything (EINTR) and midway (a partial write).
    while (read.size() < expected.size()) {
      std::this_thread::sleep_for(2ms);
      const std::string part =
          ReadBytes(pipe.read, std::min<std::size_t>(4096, expected.size() - read.size()));
      if (part.empty()) break;
      read += part;
    }
    itimerval stop{};
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  }
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(read.size(), expected.size());
  EXPECT_TRUE(read == expected);
}

TEST(FdConsoleTest, AClosedReaderLetsTheCommandFinish) {
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  pipe.CloseReader();
  ASSERT_TRUE(FinishesInTime(pipe, [&] {
    FdConsole console(pipe.write);
    NumberedLines(console, 300000);
    console.Flush();
    console.WriteLine("after");
  }));
}

TEST(FdConsoleTest, ARegularFileGetsTheBytesAsTheyAre) {
  char name[] = "/tmp/maladies_console_XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  {
    FdConsole console(fd, FdConsole::EncodingFor(fd));
    console.WriteLine("t\xEAte \x80");
    console.Flush();
  }
  ::lseek(fd, 0, SEEK_SET);
  EXPECT_EQ(ReadBytes(fd, 7), "t\xEAte \x80\n");
  ::close(fd);
  ::unlink(name);
}

TEST(FdConsoleTest, AUtf8TerminalGetsUtf8AndAnythingElseTheBytes) {
  Pipe pipe;
  int terminal = -1;
  int other = -1;
  ASSERT_EQ(::openpty(&other, &terminal, nullptr, nullptr, nullptr), 0);
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(FdConsole::EncodingFor(terminal), FdConsole::Encoding::Utf8);
  EXPECT_EQ(FdConsole::EncodingFor(pipe.write), FdConsole::Encoding::Bytes);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(FdConsole::EncodingFor(terminal), FdConsole::Encoding::Bytes);
  std::setlocale(LC_ALL, locale.c_str());
  ::close(terminal);
  ::close(other);

  {
    FdConsole console(pipe.write, FdConsole::Encoding::Utf8);
    console.WriteLine("t\xEAte \x80 \x9C \x81");
  }
  const std::string utf8 = "t\xC3\xAAte \xE2\x82\xAC \xC5\x93 \xC2\x81\n";
  EXPECT_EQ(ReadBytes(pipe.read, utf8.size()), utf8);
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
