// The window's figure: "Nombre d'actions maladies" clicked in the real window against the same
// pass run by the core, both into the same console on the same file.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/program_state.h"
#include "app/tform1.h"
#include "bench/bench_support.h"
#include "bench/core_bench.h"
#include "bench/offscreen_application.h"
#include "console/fd_console.h"
#include "search/count.h"

namespace maladies::bench {
namespace {

struct Window {
  Window() : file("window.txt"), console(file.fd()) {
    OffscreenApplication();
    state->dataFile = BaseFile(BaseKind::Count);
    form = std::make_unique<TForm1>(*state, console);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) throw std::runtime_error("no window");
    QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  }

  QPushButton* Button(const char* name) const {
    auto* button = form->findChild<QPushButton*>(name);
    if (!button) throw std::runtime_error(std::string("no button ") + name);
    return button;
  }

  const std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  ShmFile file;
  FdConsole console;
  std::unique_ptr<TForm1> form;
};

Window& TheWindow() {
  static Window window;
  return window;
}

void BM_WindowCount(benchmark::State& state) {
  Window& window = TheWindow();
  QPushButton* button = window.Button("Button8");
  ManualTimer timer;
  for (auto _ : state) {
    window.file.Empty();
    // The click as the button delivers it, through its clicked signal to the command, up to the
    // command's return; the repaint that follows in the event loop is not the command's.
    timer.Start();
    button->click();
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(TheCountingPass().bytes.size()));
}

void BM_CoreCount(benchmark::State& state) {
  Window& window = TheWindow();
  ProgramState& program = *window.state;
  ManualTimer timer;
  for (auto _ : state) {
    window.file.Empty();
    timer.Start();
    CountMatches(CountKind::ActionLines, program.store, program.criteria, program.scan,
                 program.count, window.console);
    window.console.Flush();
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(TheCountingPass().bytes.size()));
}

}  // namespace

BENCHMARK(BM_WindowCount)->Apply(TimedInMilliseconds);
BENCHMARK(BM_CoreCount)->Apply(TimedInMilliseconds);

}  // namespace maladies::bench
