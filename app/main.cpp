// maladies: the console is this process's standard output; the window carries the commands. With
// --fenetre-console a second window shows what the console writes.
#include <unistd.h>  // STDOUT_FILENO

#include <QApplication>
#include <csignal>  // std::signal
#include <memory>   // std::make_unique
#include <optional>

#include "app/console_text.h"
#include "app/console_window.h"
#include "app/program_state.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "search/fd_console.h"

int main(int argc, char* argv[]) {
  maladies::OpenMissingStandardDescriptors();
  // A console piped into a program that has quit must not end this one.
  std::signal(SIGPIPE, SIG_IGN);
  // The store alone is 650 KB: the state lives on the heap, not on main's stack.
  const auto state = std::make_unique<maladies::ProgramState>();
  if (const auto status = maladies::ReadCommandLine(argc, argv, *state)) return *status;
  const auto application = maladies::OpenApplication(argc, argv);
  if (application == nullptr) return maladies::kNoDisplayStatus;
  // The console window's text is told of every block before it goes out, so it outlives the
  // console; the window itself goes with "Expert", before the console writes out what waits.
  std::optional<maladies::ConsoleText> consoleText;
  maladies::FdConsole::Options options;
  if (state->consoleWindow) {
    options.echo = [&text = consoleText.emplace()](std::string_view bytes) { text.Append(bytes); };
  }
  // QApplication has set the locale from the environment, which tells what a terminal shows.
  maladies::FdConsole console(STDOUT_FILENO, maladies::FdConsole::EncodingFor(STDOUT_FILENO),
                              options);
  maladies::TForm1 Form1(*state, console);
  std::optional<maladies::ConsoleWindow> consoleWindow;
  if (consoleText) consoleWindow.emplace(*consoleText, *state, Form1).show();
  const maladies::SignalEnding ending;  // SIGTERM, SIGINT, SIGHUP: as a close of the window
  Form1.show();
  return QApplication::exec();
}
