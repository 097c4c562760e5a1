// Saves a picture of the window as it stands on the screen, for checking the layout by eye:
//   screenshot OUT.png
// Run it under a display (xvfb-run works); the README's picture is made with it.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/program_state.h"
#include "app/tform1.h"
#include "search/console.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot OUT.png\n");
    return 2;
  }
  maladies::PrepareApplication();
  static maladies::ProgramState state;
  maladies::StringConsole console;
  maladies::TForm1 form(state, console);
  form.show();
  const QString out = QString::fromLocal8Bit(argv[1]);
  int status = 1;
  QTimer::singleShot(500, &form, [&] {
    const QRect bounds = form.frameGeometry();
    const QPixmap shot =
        form.screen()->grabWindow(0, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    status = shot.save(out) ? 0 : 1;
    QApplication::quit();
  });
  application.exec();
  return status;
}
