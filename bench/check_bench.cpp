// The checker's figures, measured from outside as a user runs it: maladies-check on a full store
// of short names against a process that only loads the same base, from the spawn to the exit, and
// the most memory each held.
#include <fcntl.h>  // open
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace maladies::bench {
namespace {

// The environment of every run: the caller's, in a UTF-8 locale as on a desktop.
EnvironmentWith& RunEnvironment() {
  static EnvironmentWith environment("LC_ALL=C.UTF-8");
  return environment;
}

// The program on the full base of short names, its output dropped; the checker finds names that
// come back in the generated base, so 1 is its status for that.
class Command {
 public:
  explicit Command(const char* program)
      : program_(program), base_(BaseFile(BaseKind::FullShortNames).string()) {}
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  char* const* arguments() { return arguments_; }
  static bool Succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 1; }

 private:
  const char* program_;
  std::string base_;
  char* arguments_[3] = {const_cast<char*>(program_), base_.data(), nullptr};
};

// From the spawn to the exit, as a shell runs it.
double SecondsOf(const char* program) {
  Command command(program);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t process = -1;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  int error;
  {
    const AllCores free;
    error = posix_spawn(&process, program, &actions, nullptr, command.arguments(),
                        RunEnvironment().get());
    if (error == 0) ::waitpid(process, &status, 0);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0 || !Command::Succeeded(status)) {
    throw std::runtime_error(std::string(program) + " did not run to its end");
  }
  return elapsed.count();
}

// The process's peak RSS (VmHWM), read as it exits: the process is traced, and stops once its
// work is done with its memory still there. The kernel's own count of a child's peak is of no
// use here: a process spawned from this one starts with this one's peak.
double PeakMiBAtExit(const char* program) {
  Command command(program);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t process = ::fork();
  if (process == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execve(program, command.arguments(), RunEnvironment().get());
    ::_exit(127);
  }
  ::close(null);
  if (process < 0) throw std::runtime_error("cannot fork");
  double peak = -1;
  int status = 0;
  ::waitpid(process, &status, 0);  // stopped at its exec
  ::ptrace(PTRACE_SETOPTIONS, process, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  for (;;) {
    ::ptrace(PTRACE_CONT, process, nullptr, nullptr);
    if (::waitpid(process, &status, 0) < 0 || !WIFSTOPPED(status)) break;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = PeakMiBOf(process);
    }
  }
  if (peak < 0 || !Command::Succeeded(status)) {
    throw std::runtime_error(std::string(program) + " did not run to its end under ptrace");
  }
  return peak;
}

void BM_Checker(benchmark::State& state, const char* program) {
  for (auto _ : state) {
    state.SetIterationTime(SecondsOf(program));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(BaseText(BaseKind::FullShortNames).size()));
}

// Both programs in one round, so that the difference is taken pair by pair.
void BM_CheckerMemory(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double checker = PeakMiBAtExit(MALADIES_CHECK_PROGRAM);
    const double loadOnly = PeakMiBAtExit(LOAD_BASE_PROGRAM);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["checker_MiB"] = checker;
    state.counters["load_only_MiB"] = loadOnly;
    state.counters["difference_MiB"] = checker - loadOnly;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Checker, maladies_check, MALADIES_CHECK_PROGRAM)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Checker, load_only, LOAD_BASE_PROGRAM)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckerMemory)->UseManualTime()->Iterations(1);

}  // namespace maladies::bench
