// maladies: the console is this process's standard output; the window carries the commands.
#include <unistd.h>  // STDOUT_FILENO

#include <QApplication>
#include <csignal>  // std::signal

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
  // QApplication has set the locale from the environment, which tells what a terminal shows.
  maladies::FdConsole console(STDOUT_FILENO, maladies::FdConsole::EncodingFor(STDOUT_FILENO));
  maladies::SignalEnding signals;  // SIGTERM, SIGINT, SIGHUP: as a close of the window
  const maladies::DisplayLossEnding displayLoss(console);
  int status = 0;
  {
    maladies::TForm1 Form1(state, console);
    Form1.show();
    const maladies::DestroyedWindowEnding destroyed(Form1);
    status = QApplication::exec();
  }  // the window goes before the console writes out what waits
  signals.HurryOnSignal(console);
  return maladies::EndStatus(status, console.Finish());
}
