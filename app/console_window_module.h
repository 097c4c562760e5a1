// The console window as the program loads it, only for --fenetre-console: a module of its own
// (maladies-console-window.so), so that without the option the program maps none of its code,
// a third of the program's own, and starts and holds what it did before.
#pragma once

#include <memory>       // std::unique_ptr
#include <string_view>  // std::string_view

class QWidget;

namespace maladies {

struct ProgramState;

class ConsoleWindowModule {
 public:
  virtual ~ConsoleWindowModule() = default;

  // FdConsole::Options::echo: every block the console writes, before it goes out. The module
  // keeps the text, so it outlives the console.
  virtual void Echo(std::string_view windows1252) = 0;

  // The window « Console — maladies » beside "Expert", shown; it goes when the caller lets it
  // go, before the console writes out what waits.
  virtual std::unique_ptr<QWidget> Show(ProgramState& state, QWidget& expert) = 0;
};

// The module from the one place the build and an install both put it, from the program's own
// folder; null, after one line on standard error, when it cannot be loaded.
std::unique_ptr<ConsoleWindowModule> LoadConsoleWindowModule();

}  // namespace maladies

// What the module exports, found by its name.
extern "C" maladies::ConsoleWindowModule* maladies_console_window_module();
