// The module's side: the console window's text and window behind ConsoleWindowModule.
#include "app/console_window_module.h"

#include <QWidget>

#include "app/console_text.h"
#include "app/console_window.h"

namespace maladies {
namespace {

class Module final : public ConsoleWindowModule {
 public:
  void Echo(std::string_view windows1252) override { text_.Append(windows1252); }

  std::unique_ptr<QWidget> Show(ProgramState& state, QWidget& expert) override {
    auto window = std::make_unique<ConsoleWindow>(text_, state, expert);
    window->show();
    return window;
  }

 private:
  ConsoleText text_;
};

}  // namespace
}  // namespace maladies

extern "C" maladies::ConsoleWindowModule* maladies_console_window_module() {
  return new maladies::Module;
}
