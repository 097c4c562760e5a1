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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>  // std::strlen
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
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

extern char** environ;

namespace maladies::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

// Where the window's buttons are, from its top-left corner: Panel2 at (16, 56), the button's
// centre inside it. The layout is fixed, drawn once for the window's captions.
constexpr int kButton1X = 16 + 152 + 193 / 2;
constexpr int kButton1Y = 56 + 8 + 17 / 2;
constexpr int kButton9X = 16 + 168 + 153 / 2;
constexpr int kButton9Y = 56 + 80 + 17 / 2;

class XServer {
 public:
  XServer() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X server (DISPLAY)");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Qt sends its answer to a ping to the root window for those who listen to its structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    pid_ = Atom("_NET_WM_PID");
    xcb_flush(connection_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { xcb_disconnect(connection_); }

  // The first top-level window of that process to be mapped.
  xcb_window_t WaitForWindowOf(pid_t process) {
    for (;;) {
      auto event = Next();
      if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      if (map->override_redirect || ProcessOf(map->window) != process) continue;
      return map->window;
    }
  }

  // Returns once the window has painted what it was shown with and its event loop is idle. Qt
  // answers a ping as it reads it, before it paints for the events read with it: the second
  // ping is read only once that painting is done.
  void Settle(xcb_window_t window) {
    Ping(window);
    Ping(window);
  }

  // Returns once the window's event loop has answered a ping sent now.
  void Ping(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = ping_;
    message.data.data32[1] = ++pings_;
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    for (;;) {
      auto event = Next();
      if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
      const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (reply->window == root_ && reply->data.data32[0] == ping_ &&
          reply->data.data32[1] == pings_ && reply->data.data32[2] == window) {
        return;
      }
    }
  }

  void Click(xcb_window_t window, int x, int y) {
    auto* place = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    if (!place) throw std::runtime_error("the window has gone");
    const auto rootX = static_cast<std::int16_t>(place->dst_x + x);
    const auto rootY = static_cast<std::int16_t>(place->dst_y + y);
    std::free(place);
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, rootX, rootY,
                        0);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(connection_);
  }

 private:
  struct Free {
    void operator()(void* memory) const { std::free(memory); }
  };
  using Event = std::unique_ptr<xcb_generic_event_t, Free>;

  Event Next() {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
      if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return Event(event);
      if (xcb_connection_has_error(connection_)) throw std::runtime_error("X connection lost");
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) throw std::runtime_error("no answer from the window");
      pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
      ::poll(&readable, 1, static_cast<int>(left.count()));
    }
  }

  xcb_atom_t Atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply) throw std::runtime_error("no atom");
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }

  pid_t ProcessOf(xcb_window_t window) {
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pid_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    pid_t process = -1;
    if (reply && xcb_get_property_value_length(reply) == 4) {
      process = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
    }
    std::free(reply);
    return process;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t protocols_;
  xcb_atom_t ping_;
  xcb_atom_t pid_;
  std::uint32_t pings_ = 0;
};

XServer& TheXServer() {
  static XServer server;
  return server;
}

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
  XServer& server = TheXServer();
  for (auto _ : state) {
    const auto start = Clock::now();
    Child child(program, StartFolder());
    server.Settle(server.WaitForWindowOf(child.process()));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
  }
}

// The program started, initialised and made to count by real clicks: its peak RSS then, or
// nothing when its console is not that of a load and a full count.
std::optional<double> ProgramPeak(benchmark::State& state, Output output) {
  XServer& server = TheXServer();
  const ConsoleBytes& expected = ConsoleBytesOfLoadAndCount();
  double peak = 0;
  {
    Child child(MALADIES_PROGRAM, StartFolder(), output);
    const xcb_window_t window = server.WaitForWindowOf(child.process());
    server.Settle(window);
    state.counters["program_shown_MiB"] = child.PeakMiB();
    server.Click(window, kButton1X, kButton1Y);
    WaitForConsole(expected.initialisation);
    server.Settle(window);
    state.counters["program_loaded_MiB"] = child.PeakMiB();
    server.Click(window, kButton9X, kButton9Y);
    WaitForConsole(expected.initialisation + expected.count);
    server.Settle(window);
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
  XServer& server = TheXServer();
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::optional<double> program = ProgramPeak(state, Output::File);
    if (!program) break;
    const Clock::duration busy = Clock::now() - start;
    const auto baselineStart = Clock::now();
    Child child(baselineProgram, StartFolder());
    const xcb_window_t window = server.WaitForWindowOf(child.process());
    server.Settle(window);
    state.counters["baseline_shown_MiB"] = child.PeakMiB();
    for (const auto& [x, y] : {std::pair(kButton1X, kButton1Y), std::pair(kButton9X, kButton9Y)}) {
      server.Click(window, x, y);
      server.Settle(window);
    }
    std::this_thread::sleep_until(baselineStart + busy);
    server.Settle(window);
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
