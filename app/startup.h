// What the program does before its window: the command line, read before any display is opened
// so that --help works without one, and Qt's own texts in French.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

#include "base/loader.h"

namespace maladies {

struct ProgramState;

// What the command line asks of the program.
struct CommandLine {
  // Set when the program is to end at once with this status, after printing output and error.
  std::optional<int> exitStatus;
  QString output;  // for standard output
  QString error;   // for standard error
  std::filesystem::path dataFile{kDataFileName};
};

// The arguments as QCoreApplication::arguments() gives them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// Reads argv in a core application of its own, prints what the command line asks for and gives
// the status to end with; otherwise sets the base the initialisation reads.
std::optional<int> ReadCommandLine(int argc, char* argv[], ProgramState& state);

// Qt's own texts (the context menu of a field, the buttons of a box) follow the program's
// language, whatever the locale. False when the catalogue is missing: the program still runs.
bool InstallQtFrench();

}  // namespace maladies
