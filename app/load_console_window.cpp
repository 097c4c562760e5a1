// The program's side of the console window's module: found, loaded and asked for the window.
#include <dlfcn.h>  // dlopen, dlsym, dlerror

#include <QString>
#include <cstdio>        // std::fputs
#include <filesystem>    // std::filesystem::read_symlink, std::filesystem::exists
#include <string>        // std::string
#include <system_error>  // std::error_code

#include "app/console_window_module.h"

namespace maladies {

namespace {

constexpr char kModuleName[] = MALADIES_CONSOLE_WINDOW_MODULE;
// Where the module is, from the program's own folder.
constexpr char kModuleFolderFromProgram[] = MALADIES_MODULE_FOLDER_FROM_PROGRAM;

void say(const std::string& why) {
  const QString line = QString::fromUtf8("maladies: la fenêtre de la console ne s'ouvre pas (") +
                       QString::fromLocal8Bit(why) +
                       QString::fromUtf8(") ; la console reste la sortie standard.\n");
  std::fputs(line.toLocal8Bit().constData(), stderr);
}

}  // namespace

std::unique_ptr<ConsoleWindowModule> LoadConsoleWindowModule() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    say(error.message());
    return nullptr;
  }
  // The one place, from the program's folder, in its build as in an install.
  const std::filesystem::path module =
      program.parent_path() / kModuleFolderFromProgram / kModuleName;
  if (!std::filesystem::exists(module, error)) {
    say(std::string(kModuleName) + " introuvable");
    return nullptr;
  }
  // Never unloaded: the window's code runs until the program ends.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    say(::dlerror());
    return nullptr;
  }
  using Make = ConsoleWindowModule* (*)();
  const auto make = reinterpret_cast<Make>(::dlsym(handle, "maladies_console_window_module"));
  if (make == nullptr) {
    say(::dlerror());
    return nullptr;
  }
  return std::unique_ptr<ConsoleWindowModule>(make());
}

}  // namespace maladies
