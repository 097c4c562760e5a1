/*
 * Builds one QApplication on first use and never deletes it.
 */
#include "bench/offscreen_application.h"

#include <QApplication>

#include "app/startup.h"

namespace maladies::bench {

QApplication& OffscreenApplication() {
  // Static because QApplication keeps referring to argc and argv.
  static int argc = 1;
  static char name[] = "maladies_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    // Must precede the constructor, which picks the platform from it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(argc, argv);
    PrepareApplication();
    return made;
  }();
  return *application;
}

}  // namespace maladies::bench
