// The start-up figures, measured from outside on an X server: from the moment the process is
// spawned to its window mapped with the event loop idle, for the real program and for its
// baselines (the skeleton window, the same controls and menus with no command and no core; a
// window with one label, for context); and the peak memory of each, the program after a load and
// a full count, the baseline after as long idle.
//
// "Event loop idle" is told by the window itself: once it is mapped, the benchmark sends it
// _NET_WM_PING twice, which Qt answers from its event loop, the second time after it has painted.
// Clicks are real input events (XTest), as a user's would be, and a command's end is told by its
// console output: the program has no hook of any kind.
#include <fcntl.h>  // open
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>  // std::pair
#include <vector>

#include "base/loader.h"
#include "bench/bench_support.h"
#include "bench/x_client.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

extern char** environ;

namespace maladies::bench {
namespace {

using Clock = XClient::Clock;
constexpr auto kPatience = XClient::kPatience;

// Where a program's standard output goes: a file, or a pipe that cat copies into the file.
enum class Output : std::uint8_t { File, PipeToCat };

// A program running in a folder of its own with its standard output on a file there; ended and
// waited for when this goes.
class Child {
 public:
  Child(const char* program, const std::filesystem::path& folder, Output output = Output::File) {
    EnvironmentWith environment("QT_QPA_PLATFORM=xcb");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    int pipe[2] = {-1, -1};
    if (output == Output::PipeToCat && ::pipe2(pipe, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_t cat;
      posix_spawn_file_actions_init(&cat);
      posix_spawn_file_actions_adddup2(&cat, pipe[0], STDIN_FILENO);
      posix_spawn_file_actions_addopen(&cat, STDOUT_FILENO, (folder / "console.txt").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      char* catArguments[] = {const_cast<char*>("cat"), nullptr};
      posix_spawnp(&reader_, "cat", &cat, nullptr, catArguments, environ);
      posix_spawn_file_actions_destroy(&cat);
      posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "console.txt").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    char* arguments[] = {const_cast<char*>(program), nullptr};
    int error;
    {
      const AllCores free;
      error = posix_spawn(&process_, program, &actions, nullptr, arguments, environment.get());
    }
    posix_spawn_file_actions_destroy(&actions);
    for (const int end : pipe) {
      if (end >= 0) ::close(end);
    }
    if (error != 0) throw std::runtime_error(std::string("cannot start ") + program);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
    if (reader_ > 0) ::waitpid(reader_, nullptr, 0);  // cat ends with the pipe
  }

  pid_t process() const { return process_; }

  // The most memory the process has held, from the kernel's own count.
  double PeakMiB() const { return PeakMiBOf(process_); }

 private:
  pid_t process_ = -1;
  pid_t reader_ = -1;
};

// The folder the program starts in: the counting base under the data file's name.
const std::filesystem::path& StartFolder() {
  static const std::filesystem::path folder = [] {
    auto path = ScratchFolder() / "start";
    std::filesystem::create_directories(path);
    std::filesystem::copy_file(BaseFile(BaseKind::Count), path / kDataFileName,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }();
  return folder;
}

// What the program writes for the initialisation, then for « Nombre maladies », as the core
// writes it.
struct ConsoleBytes {
  std::size_t initialisation;
  std::size_t count;
};

const ConsoleBytes& ConsoleBytesOfLoadAndCount() {
  static const ConsoleBytes bytes = [] {
    auto store = std::make_unique<DiseaseStore>();
    SearchCriteria criteria;
    ScanState scan;
    CountState count;
    StringConsole initialisation;
    Initialise(*store, criteria, initialisation, StartFolder() / kDataFileName);
    initialisation.Flush();
    StringConsole counting;
    CountMatches(CountKind::Diseases, *store, criteria, scan, count, counting);
    counting.Flush();
    return ConsoleBytes{initialisation.text().size(), counting.text().size()};
  }();
  return bytes;
}

// The server hands fake input to its client in its own time, so a ping sent after a click may
// be answered before the click is seen: the end of a command is told by its console output,
// which is written when the command returns.
void WaitForConsole(std::size_t bytes) {
  const auto deadline = Clock::now() + kPatience;
  while (std::filesystem::file_size(StartFolder() / "console.txt") < bytes) {
    if (Clock::now() > deadline) throw std::runtime_error("the command did not end");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void BM_StartUp(benchmark::State& state, const char* program) {
  XClient& client = TheXClient();
  for (auto _ : state) {
    const auto start = Clock::now();
    Child child(program, StartFolder());
    client.Settle(client.WaitForWindowsOf(child.process()).front());
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
  }
}

// The program started, initialised and made to count by real clicks: its peak RSS then, or
// nothing when its console is not that of a load and a full count.
std::optional<double> ProgramPeak(benchmark::State& state, Output output) {
  XClient& client = TheXClient();
  const ConsoleBytes& expected = ConsoleBytesOfLoadAndCount();
  double peak = 0;
  {
    Child child(MALADIES_PROGRAM, StartFolder(), output);
    const xcb_window_t window = client.WaitForWindowsOf(child.process()).front();
    client.Settle(window);
    state.counters["program_shown_MiB"] = child.PeakMiB();
    client.Click(window, kButton1X, kButton1Y);
    WaitForConsole(expected.initialisation);
    client.Settle(window);
    state.counters["program_loaded_MiB"] = child.PeakMiB();
    client.Click(window, kButton9X, kButton9Y);
    WaitForConsole(expected.initialisation + expected.count);
    client.Settle(window);
    peak = child.PeakMiB();
  }
  const std::size_t written = std::filesystem::file_size(StartFolder() / "console.txt");
  if (written != expected.initialisation + expected.count) {
    state.SkipWithError(
        ("the program did not write a load and a full count: " + std::to_string(written) +
         " bytes, not " + std::to_string(expected.initialisation + expected.count))
            .c_str());
    return std::nullopt;
  }
  return peak;
}

// Both programs in one round, so that the difference is taken pair by pair: the program is
// started, initialised and made to count; the baseline is started, given the same two clicks
// (which run nothing there, but paint a pressed button as they do in the program), and left as
// long.
void BM_PeakMemory(benchmark::State& state, const char* baselineProgram) {
  XClient& client = TheXClient();
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::optional<double> program = ProgramPeak(state, Output::File);
    if (!program) break;
    const Clock::duration busy = Clock::now() - start;
    const auto baselineStart = Clock::now();
    Child child(baselineProgram, StartFolder());
    const xcb_window_t window = client.WaitForWindowsOf(child.process()).front();
    client.Settle(window);
    state.counters["baseline_shown_MiB"] = child.PeakMiB();
    for (const auto& [x, y] : {std::pair(kButton1X, kButton1Y), std::pair(kButton9X, kButton9Y)}) {
      client.Click(window, x, y);
      client.Settle(window);
    }
    std::this_thread::sleep_until(baselineStart + busy);
    client.Settle(window);
    const double baseline = child.PeakMiB();
    state.SetIterationTime(std::chrono::duration<double>(busy).count());
    state.counters["program_MiB"] = *program;
    state.counters["baseline_MiB"] = baseline;
    state.counters["difference_MiB"] = *program - baseline;
  }
}

// The same program and clicks, its standard output on a pipe that cat reads promptly, against
// its standard output on a file: what the console holds for a reader that keeps up.
void BM_PeakMemoryOnPipe(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::optional<double> file = ProgramPeak(state, Output::File);
    const std::optional<double> pipe = file ? ProgramPeak(state, Output::PipeToCat) : std::nullopt;
    if (!pipe) break;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["file_MiB"] = *file;
    state.counters["pipe_MiB"] = *pipe;
    state.counters["difference_MiB"] = *pipe - *file;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_StartUp, maladies, MALADIES_PROGRAM)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, skeleton_window, SKELETON_WINDOW_PROGRAM)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, label_window, LABEL_WINDOW_PROGRAM)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, skeleton_window, SKELETON_WINDOW_PROGRAM)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, label_window, LABEL_WINDOW_PROGRAM)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_PeakMemoryOnPipe)->UseManualTime()->Iterations(1);

}  // namespace maladies::bench
