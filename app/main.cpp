// maladies: the console is this process's standard output; the window carries the commands.
#include <unistd.h>  // STDOUT_FILENO

#include <QApplication>
#include <csignal>  // std::signal
#include <memory>   // std::make_unique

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
  // The store alone is 650 KB: the state lives on the heap, not on main's stack.
  const auto state = std::make_unique<maladies::ProgramState>();
  if (const auto status = maladies::ReadCommandLine(argc, argv, *state)) return *status;
  const auto application = maladies::OpenApplication(argc, argv);
  if (application == nullptr) return maladies::kNoDisplayStatus;
  // QApplication has set the locale from the environment, which tells what a terminal shows.
  maladies::FdConsole console(STDOUT_FILENO, maladies::FdConsole::EncodingFor(STDOUT_FILENO));
  maladies::TForm1 Form1(*state, console);
  const maladies::SignalEnding ending;  // SIGTERM, SIGINT, SIGHUP: as a close of the window
  Form1.show();
  return QApplication::exec();
}
