#include "app/form1_window.h"

#include <QAction>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QValidator>
#include <algorithm>  // std::max

#include "app/accessible_controls.h"
#include "app/described_menu_items.h"

namespace maladies {

namespace {

// The outer bounds of the window, frame included, on the screen.
constexpr QRect kFormBounds(205, 121, 544, 371);
constexpr int kFontPixels = 11;

// A one-line field: a pasted text keeps its first line only. A copied name often brings its line
// end, which would then match no record and split the console echo over two lines. The cursor
// after an edit stands at the end of what was inserted, so only that part is cut.
class OneLineValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override {
    static const QRegularExpression lineBreak("[\\r\\n\\x{2028}\\x{2029}]");
    const qsizetype cut = input.indexOf(lineBreak);
    if (cut < 0) return Acceptable;
    input.remove(cut, std::max<qsizetype>(position - cut, 0));
    // Whatever else is set, such as a text put in by the program, holds one line too.
    input.remove(lineBreak);
    position = static_cast<int>(cut);
    return Acceptable;
  }
};

QFont formFont() {
  // Where "MS Sans Serif" is missing, Liberation Sans is close to its widths; Debian's default
  // DejaVu Sans is too wide for the captions to fit their buttons.
  static const bool substituted = [] {
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    return true;
  }();
  (void)substituted;
  QFont font("MS Sans Serif");
  font.setPixelSize(kFontPixels);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Return on a focused button clicks it, as Space does: a keyboard user presses Return on the
// control the screen reader has just named, and this window is no dialog, with no default
// button that Return would click instead.
class CommandButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

// Each control is made once, typed, with its objectName and its bounds inside its parent; the
// helpers below give it its caption and what a screen reader says of it beyond what it shows.
template <typename Control>
Control* place(Control* control, const char* name, const QRect& bounds) {
  control->setObjectName(name);
  control->setGeometry(bounds);
  return control;
}

QLabel* addCaptionPanel(QWidget* parent, const char* name, const QRect& bounds,
                        const char* caption) {
  auto* panel = place(new QLabel(caption, parent), name, bounds);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

GroupPanel* addPanel(QWidget* parent, const char* name, const QRect& bounds) {
  auto* panel = place(new GroupPanel(parent), name, bounds);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

// A button is read by its caption, then by what it does.
QPushButton* addButton(QWidget* parent, const char* name, const QRect& bounds, const char* caption,
                       const char* description) {
  QPushButton* button = place(new CommandButton(caption, parent), name, bounds);
  // Outside a dialog no button is the default one; Return is handled by CommandButton.
  button->setAutoDefault(false);
  button->setAccessibleDescription(description);
  return button;
}

// The list shows its title as its first line only until it lists something: the title is its
// name for good.
ChoiceList* addMemo(QWidget* parent, const char* name, const QRect& bounds, const char* title,
                    const char* description) {
  auto* memo = place(new ChoiceList(parent), name, bounds);
  memo->showLines({title});
  memo->setAccessibleName(title);
  memo->setAccessibleDescription(description);
  return memo;
}

// The field's first text is its name without the accent; a screen reader says the name as a
// word, with its accent.
ValueField* addEdit(QWidget* parent, const char* name, const QRect& bounds, const char* text,
                    const char* accessibleName, const char* description) {
  auto* edit = place(new ValueField(text, parent), name, bounds);
  edit->setValidator(new OneLineValidator(edit));
  edit->setAccessibleName(accessibleName);
  edit->setAccessibleDescription(description);
  return edit;
}

// A popup menu has no title to show; it is named after the button that opens it.
QMenu* addMenu(QWidget* form, const char* name, const char* openedBy) {
  auto* menu = new AnnouncedMenu(form);
  menu->setObjectName(name);
  menu->setAccessibleName(openedBy);
  return menu;
}

// The form has no status bar, so the status tip shows nowhere: it is the item's description on
// the accessibility bus.
QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* description) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  item->setStatusTip(description);
  return item;
}

}  // namespace

Form1Window::Form1Window(QWidget* parent) : QWidget(parent), outerBounds_(kFormBounds) {
  DescribeMenuItems();
  DescribeControls();
  setObjectName("Form1");
  setWindowTitle("Expert");
  setFont(formFont());
  createControls();
  createMenus();
  outerBounds_.fit(*this);
}

void Form1Window::createControls() {
  Panel1 = addCaptionPanel(this, "Panel1", {24, 8, 513, 41}, "SYSTEME D'ANALYSE DES MALADIES");
  Button7 = addButton(Panel1, "Button7", {16, 8, 65, 25}, "Auteur", "Montre l'auteur du programme");
  Button6 = addButton(Panel1, "Button6", {400, 8, 97, 25}, "Reference",
                      "Montre les références médicales de la base");
  Panel2 = addPanel(this, "Panel2", {16, 56, 513, 97});
  Button1 =
      addButton(Panel2, "Button1", {152, 8, 193, 17}, "Initialisation du programme (une fois)",
                "Charge la base et remet tous les critères à tout");
  Button2 = addButton(Panel2, "Button2", {8, 32, 153, 25}, "Recherche systémique",
                      "Ouvre le menu de la partie du corps, du type de liaison et du système");
  Button3 = addButton(Panel2, "Button3", {336, 32, 177, 25}, "Recherche par orthographe",
                      "Ouvre le menu des caractères à retrouver dans le nom");
  Button4 = addButton(Panel2, "Button4", {168, 32, 153, 15}, "Recherche par nom",
                      "Ouvre le menu du début du nom");
  Button8 = addButton(Panel2, "Button8", {168, 56, 153, 17}, "Nombre d'actions maladies",
                      "Compte les lignes d'actions des maladies retenues");
  Button9 = addButton(Panel2, "Button9", {168, 80, 153, 17}, "Nombre maladies",
                      "Compte les maladies retenues et en montre le total dans la liste");
  Panel3 = addPanel(this, "Panel3", {96, 160, 337, 177});
  Memo1 = addMemo(Panel3, "Memo1", {8, 56, 321, 81}, "Choix possibles",
                  "Les valeurs possibles du critère choisi, ou le dernier total");
  Donnee = addEdit(Panel3, "Donnee", {8, 128, 321, 21}, "Donnee", "Donnée",
                   "La valeur du critère choisi : un chiffre, ou tout ou partie du nom");
  Button5 = addButton(this, "Button5", {8, 264, 81, 65}, "Valeur choisie",
                      "Applique au critère choisi la valeur du champ Donnée");
  suivante = addButton(this, "suivante", {448, 264, 81, 65}, "suivante",
                       "Montre la maladie retenue suivante");
}

void Form1Window::createMenus() {
  constexpr char kSearch[] = "Cherche la première maladie retenue";
  PopupMenu1 = addMenu(this, "PopupMenu1", "Recherche systémique");
  Partieducorps1 = addItem(PopupMenu1, "Partieducorps1", "Partie du corps",
                           "Liste les parties du corps ; la valeur tapée choisit la partie");
  Typedeliaisons1 = addItem(PopupMenu1, "Typedeliaisons1", "Type de liaisons",
                            "Liste les types de liaison ; la valeur tapée choisit le type");
  Systmeconsidr1 = addItem(PopupMenu1, "Systmeconsidr1", "Système considéré",
                           "Liste les systèmes ; la valeur tapée choisit le système");
  Recherche1 = addItem(PopupMenu1, "Recherche1", "Recherche", kSearch);
  PopupMenu2 = addMenu(this, "PopupMenu2", "Recherche par nom");
  Dfinitiondunom1 = addItem(PopupMenu2, "Dfinitiondunom1", "Définition du nom",
                            "La valeur tapée sera le début du nom");
  Recherche2 = addItem(PopupMenu2, "Recherche2", "Recherche", kSearch);
  PopupMenu3 = addMenu(this, "PopupMenu3", "Recherche par orthographe");
  Dfinitiondescaractres1 =
      addItem(PopupMenu3, "Dfinitiondescaractres1", "Définition des caractères",
              "La valeur tapée sera une partie du nom");
  Recherche3 = addItem(PopupMenu3, "Recherche3", "Recherche", kSearch);
}

void Form1Window::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  outerBounds_.fit(*this);
}

}  // namespace maladies
