// The console window's figures. In this process: « Nombre d'actions maladies » clicked in the
// window with the console window open, up to the console window having taken the pass's 340,000
// lines and painted, against the same click with standard output on a file alone. From outside,
// on the X server: the real program with --fenetre-console given six full counts by real clicks,
// both windows pinged without pause while each count runs; the longest answer, the time from a
// count's end to its last line shown, and the peak memory then, against the same program and
// clicks without the console window, per byte the console window holds.
#include <fcntl.h>  // O_WRONLY
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>  // std::max
#include <chrono>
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
#include "bench/x_client.h"
#include "console/fd_console.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

extern char** environ;

namespace maladies::bench {
namespace {

using Clock = XClient::Clock;
using Milliseconds = XClient::Milliseconds;
constexpr auto kPatience = XClient::kPatience;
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

struct Counted {
  Milliseconds longestPing{0};
  Milliseconds longestToLastLine{0};
  double peakMiB = 0;
};

// The program initialised and given six counts by real clicks. While each count runs its windows
// are pinged in turn, one ping after the other; once the count's bytes are all on the file, the
// console window is waited for until it has painted.
Counted SixCounts(bool consoleWindow) {
  XClient& client = TheXClient();
  const Expected& expected = TheExpected();
  Program program(consoleWindow);
  const std::vector<xcb_window_t> windows =
      client.WaitForWindowsOf(program.process(), consoleWindow ? 2 : 1);
  for (const xcb_window_t window : windows) client.Settle(window);
  // The console window is shown first, "Expert" last.
  const xcb_window_t expert = windows.back();
  Counted counted;
  const auto waitFor = [&](std::uintmax_t bytes) {
    const auto deadline = Clock::now() + kPatience;
    for (std::size_t turn = 0; Written() < bytes; ++turn) {
      if (Clock::now() > deadline) throw std::runtime_error("the command did not end");
      counted.longestPing =
          std::max(counted.longestPing, client.Ping(windows[turn % windows.size()]));
    }
    const auto end = Clock::now();
    client.Settle(windows.front());
    counted.longestToLastLine =
        std::max<Milliseconds>(counted.longestToLastLine, Clock::now() - end);
  };
  client.Click(expert, kButton1X, kButton1Y);
  waitFor(expected.initialisation);
  for (int count = 1; count <= kCounts; ++count) {
    client.Click(expert, kButton8X, kButton8Y);
    waitFor(expected.initialisation + count * expected.count);
  }
  for (const xcb_window_t window : windows) client.Settle(window);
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
