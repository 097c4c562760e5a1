// Saves two pictures of the window as it stands on the screen, for checking the layout by eye:
//   screenshot WINDOW.png POPUP.png
// the window with Memo1 listing the body parts, then with the menu of "Recherche systémique"
// open over it. Run it under a display (make screenshot uses Xvfb); the README's picture is the
// first.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/program_state.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "search/console.h"

namespace {

bool Save(const QWidget& form, const QRect& bounds, const char* file) {
  const QPixmap shot =
      form.screen()->grabWindow(0, bounds.x(), bounds.y(), bounds.width(), bounds.height());
  return shot.save(QString::fromLocal8Bit(file));
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: screenshot WINDOW.png POPUP.png\n");
    return 2;
  }
  maladies::PrepareApplication();
  const auto state = std::make_unique<maladies::ProgramState>();
  maladies::StringConsole console;
  maladies::TForm1 form(*state, console);
  form.show();
  form.findChild<QAction*>("Partieducorps1")->trigger();
  auto* menu = form.findChild<QMenu*>("PopupMenu1");
  int status = 1;
  QTimer::singleShot(500, &form, [&] {
    if (!Save(form, form.frameGeometry(), argv[1])) return QApplication::quit();
    form.findChild<QPushButton*>("Button2")->click();
    QTimer::singleShot(500, &form, [&] {
      const QRect bounds = form.frameGeometry().united(menu->frameGeometry());
      status = menu->isVisible() && Save(form, bounds, argv[2]) ? 0 : 1;
      QApplication::quit();
    });
  });
  application.exec();
  return status;
}
