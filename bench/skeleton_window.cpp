// The baseline of the start-up figures: the window "Expert" made by the window's own code, with
// every control and menu, its font, the Fusion style and Qt's French texts, as the program
// prepares its application; and nothing else: no command, no core, no console.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "app/form1_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("maladies");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QTranslator french;
  if (french.load(QLocale(QLocale::French), "qtbase", "_",
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&french);
  }
  maladies::Form1Window window;
  window.show();
  return application.exec();
}
