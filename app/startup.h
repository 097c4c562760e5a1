// What the program does before its window: the command line, read before any display is opened
// so that --help works without one; the display, opened so that its absence is said and not an
// abort; and what every instance sets on its application.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/loader.h"

class QApplication;

namespace maladies {

struct ProgramState;

// What the command line asks of the program.
struct CommandLine {
  // Set when the program is to end at once with this status, after printing output and error.
  std::optional<int> exitStatus;
  QString output;  // for standard output
  QString error;   // for standard error
  std::filesystem::path dataFile{kDataFileName};
  bool baseNamed = false;      // by --base
  bool consoleWindow = false;  // --fenetre-console
};

// The arguments as the shell passed them, the program's name first. The base's name keeps its
// bytes, whatever the locale; the texts show the arguments decoded as the locale says.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Reads argv in a core application of its own, prints what the command line asks for and gives
// the status to end with; otherwise sets the base the initialisation reads and says on standard
// error, in one line, when the base that --base names cannot be opened (the window still starts).
std::optional<int> ReadCommandLine(int argc, char* argv[], ProgramState& state);

// The status of a program that found no display to open.
inline constexpr int kNoDisplayStatus = 1;

// The window's application, prepared; null when the environment names no display, after one
// line on standard error says so. When the display it names does not open, the process ends
// with kNoDisplayStatus after Qt's own lines and that line. Qt alone would abort.
std::unique_ptr<QApplication> OpenApplication(int& argc, char* argv[]);

// Whether the windows carry the program's icon: the benchmarks' baseline window goes without,
// so that its figures charge the icon to the program.
enum class WindowIcon : bool { None, Drawn };

// What every instance of the program sets before it shows a window: its name, which is the
// caption of the error box, the style the window's sizes were drawn for, the icon and desktop
// entry the desktop matches its window with, and Qt's own texts (the context menu of a field, the
// buttons of a box) in French whatever the locale. False when Qt's French catalogue is missing:
// the program still runs.
bool PrepareApplication(WindowIcon icon = WindowIcon::Drawn);

}  // namespace maladies
