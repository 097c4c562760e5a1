// The built maladies-check, run as its users run it: in a folder, with arguments, in a locale, its
// standard output on a pipe of the test's own or on a descriptor given.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>  // waitpid
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace maladies::testing_support {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // the exit status; -1 when a signal ended it
  int signal = 0;   // the signal that ended it
};

struct CheckerRun {
  std::vector<std::string> arguments;
  const char* locale = "C.UTF-8";
  int output = -1;              // standard output: a pipe of the test's when -1
  bool firstLineOnly = false;   // the pipe's reader goes once it has a line, as head -1 does
  void (*inChild)() = nullptr;  // done in the child before it starts the checker
};

// Killed past 20 s, so that a checker that hangs fails the test.
inline Outcome RunChecker(const std::filesystem::path& folder, const CheckerRun& run) {
  int outPipe[2];
  int errPipe[2];
  EXPECT_EQ(::pipe(outPipe), 0);
  EXPECT_EQ(::pipe(errPipe), 0);
  std::vector<char*> argv{const_cast<char*>(MALADIES_CHECK)};
  for (const std::string& argument : run.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(run.output >= 0 ? run.output : outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    ::setenv("LC_ALL", run.locale, 1);
    if (run.inChild != nullptr) run.inChild();
    ::execv(MALADIES_CHECK, argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* texts[] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "maladies-check still running after 20 s";
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) texts[i]->append(buffer, static_cast<std::size_t>(count));
      const bool readerGoes =
          i == 0 && run.firstLineOnly && texts[0]->find('\n') != std::string::npos;
      if (count <= 0 || readerGoes) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

inline Outcome RunChecker(const std::filesystem::path& folder,
                          std::vector<std::string> arguments = {}) {
  return RunChecker(folder, CheckerRun{std::move(arguments)});
}

}  // namespace maladies::testing_support
