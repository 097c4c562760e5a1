// The console window's figures. In this process: « Nombre d'actions maladies » clicked in the
// window with the console window open, up to the console window having taken the pass's 340,000
// lines and painted, against the same click with standard output on a file alone. From outside,
// on the X server: the real program with --fenetre-console given six full counts by real clicks,
// both windows pinged without pause while each count runs; the longest answer, the time from a
// count's end to its last line shown, and the peak memory then, against the same program and
// clicks without the console window, per byte the console window holds.
#include <fcntl.h>  // O_WRONLY
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>  // std::max
#include <chrono>
#include <cstring>  // std::strlen
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/console_text.h"
#include "app/console_view.h"
#include "app/console_window.h"
#include "app/program_state.h"
#include "app/tform1.h"
#include "base/loader.h"
#include "bench/bench_support.h"
#include "bench/core_bench.h"
#include "bench/offscreen_application.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/fd_console.h"
#include "search/initialise.h"
#include "search/scan.h"

extern char** environ;

namespace maladies::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr auto kPatience = std::chrono::seconds(20);
constexpr int kCounts = 6;

// The window and its console window in this process, the console on a file of tmpfs feeding the
// console window as the program's does.
struct ConsoleWindows {
  ConsoleWindows()
      : file("console_window.txt"), console(file.fd(), FdConsole::Encoding::Bytes, Echoing(text)) {
    OffscreenApplication();
    state->dataFile = BaseFile(BaseKind::Count);
    form = std::make_unique<TForm1>(*state, console);
    window = std::make_unique<ConsoleWindow>(text, *state, *form);
    window->show();
    form->show();
    if (!QTest::qWaitForWindowExposed(window.get())) throw std::runtime_error("no window");
    QTest::mouseClick(Button("Button1"), Qt::LeftButton);
    // The console window holds as much as it ever does, and drops as much as it takes.
    for (int count = 0; count < kCounts; ++count) Count();
  }

  static FdConsole::Options Echoing(ConsoleText& text) {
    FdConsole::Options options;
    options.echo = [&text](std::string_view bytes) { text.Append(bytes); };
    return options;
  }

  QPushButton* Button(const char* name) const {
    auto* button = form->findChild<QPushButton*>(name);
    if (!button) throw std::runtime_error(std::string("no button ") + name);
    return button;
  }

  // The click as the button delivers it, then what the event loop does for the console window
  // before the user can see the pass's last line: the view takes the new text, and its rows are
  // painted.
  void Count() {
    Button("Button8")->click();
    QCoreApplication::sendPostedEvents();
    ConsoleView* view = window->view();
    view->viewport()->repaint();
    if (view->firstShownRow() + static_cast<std::uint64_t>(view->shownRows()) < text.Rows()) {
      throw std::runtime_error("the last line does not show");
    }
  }

  ConsoleText text;
  const std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  ShmFile file;
  FdConsole console;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<ConsoleWindow> window;
};

// Never destroyed: it would go at exit, after Qt's own state.
ConsoleWindows& TheConsoleWindows() {
  static auto* windows = new ConsoleWindows;
  return *windows;
}

void BM_WindowCountWithConsole(benchmark::State& state) {
  ConsoleWindows& windows = TheConsoleWindows();
  ManualTimer timer;
  for (auto _ : state) {
    windows.file.Empty();
    timer.Start();
    windows.Count();
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(TheCountingPass().bytes.size()));
}

// A client of the X server that clicks where a user would and pings the windows of a process.
class Display {
 public:
  Display() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X server (DISPLAY)");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Qt sends its answer to a ping to the root window, for those who listen to its structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    pid_ = Atom("_NET_WM_PID");
    xcb_flush(connection_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ~Display() { xcb_disconnect(connection_); }

  // The first `count` top-level windows of the process to be mapped, in that order.
  std::vector<xcb_window_t> WaitForWindowsOf(pid_t process, std::size_t count) {
    std::vector<xcb_window_t> windows;
    while (windows.size() < count) {
      auto event = Next(Clock::now() + kPatience);
      if (!event || (event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      if (!map->override_redirect && ProcessOf(map->window) == process) {
        windows.push_back(map->window);
      }
    }
    return windows;
  }

  // How long the window's event loop took to answer a ping sent now.
  Milliseconds Ping(xcb_window_t window) {
    const auto sent = Clock::now();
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
      auto event = Next(sent + kPatience);
      if (!event) throw std::runtime_error("no answer from the window");
      if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
      const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (reply->window == root_ && reply->data.data32[0] == ping_ &&
          reply->data.data32[1] == pings_ && reply->data.data32[2] == window) {
        return Clock::now() - sent;
      }
    }
  }

  // Qt answers a ping as it reads it, before it paints for what it read with it: the second
  // answer comes once that painting is done.
  void Settle(xcb_window_t window) {
    Ping(window);
    Ping(window);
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

  Event Next(Clock::time_point deadline) {
    for (;;) {
      if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return Event(event);
      if (xcb_connection_has_error(connection_)) throw std::runtime_error("X connection lost");
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return nullptr;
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

Display& TheDisplay() {
  static Display display;
  return display;
}

// The counting base as enr_mal_0.txt, in a folder of its own.
const std::filesystem::path& CountFolder() {
  static const std::filesystem::path folder = [] {
    auto path = ScratchFolder() / "console_window";
    std::filesystem::create_directories(path);
    std::filesystem::copy_file(BaseFile(BaseKind::Count), path / kDataFileName,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }();
  return folder;
}

std::filesystem::path OutputFile() { return CountFolder() / "console.txt"; }

// The program, with or without its console window, its standard output on a file; ended and
// waited for when this goes.
class Program {
 public:
  explicit Program(bool consoleWindow) {
    EnvironmentWith environment("QT_QPA_PLATFORM=xcb");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, CountFolder().c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, OutputFile().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char option[] = "--fenetre-console";
    char* arguments[] = {const_cast<char*>(MALADIES_PROGRAM), consoleWindow ? option : nullptr,
                         nullptr};
    int error;
    {
      const AllCores free;
      error =
          posix_spawn(&process_, MALADIES_PROGRAM, &actions, nullptr, arguments, environment.get());
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " MALADIES_PROGRAM);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
  }

  pid_t process() const { return process_; }

 private:
  pid_t process_ = -1;
};

// What the program writes for the initialisation and for one count, as the core writes it, and
// what the console window holds after the initialisation and six counts.
struct Expected {
  std::size_t initialisation = 0;
  std::size_t count = 0;
  std::uint64_t held = 0;
};

const Expected& TheExpected() {
  static const Expected expected = [] {
    auto store = std::make_unique<DiseaseStore>();
    SearchCriteria criteria;
    ScanState scan;
    CountState count;
    StringConsole console;
    ConsoleText text;
    Initialise(*store, criteria, console, CountFolder() / kDataFileName);
    console.Flush();
    Expected bytes;
    bytes.initialisation = console.text().size();
    for (int pass = 0; pass < kCounts; ++pass) {
      CountMatches(CountKind::ActionLines, *store, criteria, scan, count, console);
      console.Flush();
      if (pass == 0) bytes.count = console.text().size() - bytes.initialisation;
    }
    text.Append(console.text());
    bytes.held = text.Size();
    return bytes;
  }();
  return expected;
}

std::uintmax_t Written() {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(OutputFile(), error);
  return error ? 0 : size;
}

// Where the window's buttons are, from its top-left corner: Panel2 at (16, 56), the button's
// centre inside it.
constexpr int kButton1X = 16 + 152 + 193 / 2;
constexpr int kButton1Y = 56 + 8 + 17 / 2;
constexpr int kButton8X = 16 + 168 + 153 / 2;
constexpr int kButton8Y = 56 + 56 + 17 / 2;

struct Counted {
  Milliseconds longestPing{0};
  Milliseconds longestToLastLine{0};
  double peakMiB = 0;
};

// The program initialised and given six counts by real clicks. While each count runs its windows
// are pinged in turn, one ping after the other; once the count's bytes are all on the file, the
// console window is waited for until it has painted.
Counted SixCounts(bool consoleWindow) {
  Display& display = TheDisplay();
  const Expected& expected = TheExpected();
  Program program(consoleWindow);
  const std::vector<xcb_window_t> windows =
      display.WaitForWindowsOf(program.process(), consoleWindow ? 2 : 1);
  for (const xcb_window_t window : windows) display.Settle(window);
  // The console window is shown first, "Expert" last.
  const xcb_window_t expert = windows.back();
  Counted counted;
  const auto waitFor = [&](std::uintmax_t bytes) {
    const auto deadline = Clock::now() + kPatience;
    for (std::size_t turn = 0; Written() < bytes; ++turn) {
      if (Clock::now() > deadline) throw std::runtime_error("the command did not end");
      counted.longestPing =
          std::max(counted.longestPing, display.Ping(windows[turn % windows.size()]));
    }
    const auto end = Clock::now();
    display.Settle(windows.front());
    counted.longestToLastLine =
        std::max<Milliseconds>(counted.longestToLastLine, Clock::now() - end);
  };
  display.Click(expert, kButton1X, kButton1Y);
  waitFor(expected.initialisation);
  for (int count = 1; count <= kCounts; ++count) {
    display.Click(expert, kButton8X, kButton8Y);
    waitFor(expected.initialisation + count * expected.count);
  }
  for (const xcb_window_t window : windows) display.Settle(window);
  counted.peakMiB = PeakMiBOf(program.process());
  return counted;
}

void BM_ConsoleWindowCounts(benchmark::State& state) {
  const double heldMiB = static_cast<double>(TheExpected().held) / (1 << 20);
  for (auto _ : state) {
    const auto start = Clock::now();
    const Counted with = SixCounts(true);
    const Counted without = SixCounts(false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["longest_ping_ms"] = with.longestPing.count();
    state.counters["to_last_line_ms"] = with.longestToLastLine.count();
    state.counters["with_MiB"] = with.peakMiB;
    state.counters["without_MiB"] = without.peakMiB;
    state.counters["held_MiB"] = heldMiB;
    state.counters["memory_per_byte_held"] = (with.peakMiB - without.peakMiB) / heldMiB;
  }
}

}  // namespace

BENCHMARK(BM_WindowCountWithConsole)->Apply(TimedInMilliseconds);
BENCHMARK(BM_ConsoleWindowCounts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace maladies::bench
