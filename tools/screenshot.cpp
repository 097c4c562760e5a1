// Saves pictures of the windows as they stand on the screen, for checking the layout by eye:
//   screenshot WINDOW.png POPUP.png [WINDOWS.png BASE]
// the window with Memo1 listing the body parts, then with the menu of "Recherche systémique"
// open over it; then, given a base, the window beside its console window after a search by the
// start of the name, GRI. Run it under a display (make screenshot uses Xvfb); the README shows
// the first and the last.
#include <fcntl.h>   // open
#include <unistd.h>  // close

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/console_text.h"
#include "app/console_window.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "console/fd_console.h"
#include "search/console.h"

namespace {

bool Save(const QWidget& form, const QRect& bounds, const char* file) {
  const QPixmap shot =
      form.screen()->grabWindow(0, bounds.x(), bounds.y(), bounds.width(), bounds.height());
  return shot.save(QString::fromLocal8Bit(file));
}

// The program as --fenetre-console makes it, its console writing to nowhere.
struct WithConsoleWindow {
  explicit WithConsoleWindow(const char* base)
      : null(::open("/dev/null", O_WRONLY | O_CLOEXEC)),
        console(null, maladies::FdConsole::Encoding::Bytes, Echoing(text)),
        form(*state, console),
        window(text, *state, form) {
    ::close(null);
    state->dataFile = base;
    window.show();
    form.show();
  }

  static maladies::FdConsole::Options Echoing(maladies::ConsoleText& text) {
    maladies::FdConsole::Options options;
    options.echo = [&text](std::string_view bytes) { text.Append(bytes); };
    return options;
  }

  // Initialisation, « Définition du nom », GRI, « Recherche »: the first report.
  void Search() {
    form.findChild<QPushButton*>("Button1")->click();
    form.findChild<QAction*>("Dfinitiondunom1")->trigger();
    form.findChild<QLineEdit*>("Donnee")->setText("GRI");
    form.findChild<QPushButton*>("Button5")->click();
    form.findChild<QAction*>("Recherche2")->trigger();
  }

  const std::unique_ptr<maladies::ProgramState> state = std::make_unique<maladies::ProgramState>();
  maladies::ConsoleText text;
  int null;
  maladies::FdConsole console;
  maladies::TForm1 form;
  maladies::ConsoleWindow window;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: screenshot WINDOW.png POPUP.png [WINDOWS.png BASE]\n");
    return 2;
  }
  maladies::PrepareApplication();
  const auto state = std::make_unique<maladies::ProgramState>();
  maladies::StringConsole console;
  maladies::TForm1 form(*state, console);
  form.show();
  form.findChild<QAction*>("Partieducorps1")->trigger();
  auto* menu = form.findChild<QMenu*>("PopupMenu1");
  std::optional<WithConsoleWindow> both;
  int status = 1;
  QTimer::singleShot(500, &form, [&] {
    if (!Save(form, form.frameGeometry(), argv[1])) return QApplication::quit();
    form.findChild<QPushButton*>("Button2")->click();
    QTimer::singleShot(500, &form, [&] {
      const QRect bounds = form.frameGeometry().united(menu->frameGeometry());
      status = menu->isVisible() && Save(form, bounds, argv[2]) ? 0 : 1;
      menu->close();
      if (argc == 3 || status != 0) return QApplication::quit();
      form.hide();
      both.emplace(argv[4]).Search();
      QTimer::singleShot(500, &form, [&] {
        const QRect bounds = both->form.frameGeometry().united(both->window.frameGeometry());
        status = Save(both->form, bounds, argv[3]) ? 0 : 1;
        QApplication::quit();
      });
    });
  });
  application.exec();
  return status;
}
