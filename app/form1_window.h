// The window "Expert" as the user sees and hears it, with no command: every control and menu with
// its kind, name, bounds and caption, the font, and the names and descriptions a screen reader
// reads. TForm1 adds the commands; the benchmarks show this class bare as the baseline of the
// start-up figures, so that the baseline and the window cannot differ.
#pragma once

#include <QWidget>

#include "app/outer_bounds.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace maladies {

class AnnouncedMenu;
class ChoiceList;
class GroupPanel;
class ValueField;

class Form1Window : public QWidget {
 public:
  explicit Form1Window(QWidget* parent = nullptr);

 protected:
  void moveEvent(QMoveEvent* event) override;

  // Made in tab order: Qt chains the focus in the order the controls are made.
  QLabel* Panel1;
  QPushButton* Button7;
  QPushButton* Button6;
  GroupPanel* Panel2;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button8;
  QPushButton* Button9;
  GroupPanel* Panel3;
  ChoiceList* Memo1;
  ValueField* Donnee;
  QPushButton* Button5;
  QPushButton* suivante;

  QMenu* PopupMenu1;
  QAction* Partieducorps1;
  QAction* Typedeliaisons1;
  QAction* Systmeconsidr1;
  QAction* Recherche1;
  QMenu* PopupMenu2;
  QAction* Dfinitiondunom1;
  QAction* Recherche2;
  QMenu* PopupMenu3;
  QAction* Dfinitiondescaractres1;
  QAction* Recherche3;

 private:
  void createControls();
  void createMenus();

  OuterBounds outerBounds_;
};

}  // namespace maladies
