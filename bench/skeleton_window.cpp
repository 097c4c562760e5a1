// The baseline of the start-up figures: the window "Expert" made by the window's own code, with
// every control and menu, in an application prepared as the program prepares its own (its name,
// style and Qt's French texts); and nothing else: no icon, no command, no state, no console.
#include <QApplication>

#include "app/form1_window.h"
#include "app/startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  maladies::PrepareApplication(maladies::WindowIcon::None);
  maladies::Form1Window window;
  window.show();
  return application.exec();
}
