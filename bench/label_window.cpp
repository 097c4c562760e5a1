// The fair baseline of the start-up figures: one window of the main window's size holding one
// QLabel with text, in the same font and style, so that it pays for Qt's font system as any
// window with text does.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  QLabel label("SYSTEME D'ANALYSE DES MALADIES");
  label.setFont(font);
  label.setAlignment(Qt::AlignCenter);
  label.resize(544, 371);
  label.show();
  return application.exec();
}
