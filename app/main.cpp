// maladies: the console is this process's standard output; the window carries the commands. With
// --fenetre-console a second window shows what the console writes.
#include <unistd.h>  // STDOUT_FILENO

#include <QApplication>
#include <QWidget>  // the console window, let go
#include <csignal>  // std::signal
#include <memory>   // std::unique_ptr
#include <optional>

#include "app/console_window_module.h"
#include "app/program_state.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "console/fd_console.h"
#include "console/standard_streams.h"

int main(int argc, char* argv[]) {
  maladies::OpenMissingStandardDescriptors();
  // A console piped into a program that has quit must not end this one.
  std::signal(SIGPIPE, SIG_IGN);
  maladies::ProgramState state;
  if (const auto status = maladies::ReadCommandLine(argc, argv, state)) return *status;
  const auto application = maladies::OpenApplication(argc, argv);
  if (application == nullptr) return maladies::kNoDisplayStatus;
  // The console window, loaded only for --fenetre-console, is told of every block before it goes
  // out: it outlives the console. Its window goes with "Expert", before the console writes out
  // what waits.
  std::unique_ptr<maladies::ConsoleWindowModule> consoleWindow;
  maladies::FdConsole::Options options;
  if (state.consoleWindow) consoleWindow = maladies::LoadConsoleWindowModule();
  if (consoleWindow) {
    options.echo = [module = consoleWindow.get()](std::string_view bytes) { module->Echo(bytes); };
  }
  // QApplication has set the locale from the environment, which tells what a terminal shows.
  maladies::FdConsole console(STDOUT_FILENO, maladies::FdConsole::EncodingFor(STDOUT_FILENO),
                              options);
  maladies::SignalEnding signals;  // SIGTERM, SIGINT, SIGHUP: as a close of the window
  const maladies::DisplayLossEnding displayLoss(console);
  int status = 0;
  {
    maladies::TForm1 Form1(state, console);
    const auto shown = consoleWindow ? consoleWindow->Show(state, Form1) : nullptr;
    Form1.show();
    const maladies::DestroyedWindowEnding destroyed(Form1);
    // The console window's too: closing either window closes the program.
    std::optional<maladies::DestroyedWindowEnding> consoleDestroyed;
    if (shown) consoleDestroyed.emplace(*shown);
    status = QApplication::exec();
  }  // the windows go before the console writes out what waits
  signals.HurryOnSignal(console);
  return maladies::EndStatus(status, console.Finish());
}
