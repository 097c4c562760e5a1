#include "app/tform1.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QValidator>
#include <QWindow>
#include <algorithm>  // std::max
#include <exception>
#include <optional>

#include "app/program_state.h"
#include "app/text.h"
#include "search/error_box.h"
#include "base/windows1252.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

namespace maladies {

const std::string_view kAuthorCredit =
    "Auteur : l'équipe maladies, Atelier logiciel des maladies, 2026, Lyon"_cp1252;
const std::string_view kReferenceText = "Références médicales diverses"_cp1252;

namespace {

// The outer bounds of the window, frame included, on the screen.
constexpr QRect kFormBounds(205, 121, 544, 371);
constexpr QPoint kPopupPoint(500, 320);
constexpr int kFontPixels = 11;

QFont FormFont() {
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

// Return on a focused button clicks it, as Space does, as on the desktop this window comes from.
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

}  // namespace

TForm1::TForm1(ProgramState& state, Console& console, QWidget* parent)
    : QWidget(parent), state_(state), console_(console) {
  setObjectName("Form1");
  setWindowTitle("Expert");
  setFont(FormFont());
  createControls();
  createMenus();
  fitOuterBounds();
}

// The whole layout, in tab order: Qt chains the focus in the order the controls are made.
void TForm1::createControls() {
  Panel1 = addCaptionPanel(this, "Panel1", {24, 8, 513, 41}, "SYSTEME D'ANALYSE DES MALADIES");
  Button7 = addButton(Panel1, "Button7", {16, 8, 65, 25}, "Auteur", &TForm1::Button7Click);
  Button6 = addButton(Panel1, "Button6", {400, 8, 97, 25}, "Reference", &TForm1::Button6Click);
  Panel2 = addPanel(this, "Panel2", {16, 56, 513, 97});
  Button1 = addButton(Panel2, "Button1", {152, 8, 193, 17},
                      "Initialisation du programme (une fois)", &TForm1::Button1Click);
  Button2 =
      addButton(Panel2, "Button2", {8, 32, 153, 25}, "Recherche systémique"_cp1252, &TForm1::rsys);
  Button3 = addButton(Panel2, "Button3", {336, 32, 177, 25}, "Recherche par orthographe",
                      &TForm1::Button3Click);
  Button4 =
      addButton(Panel2, "Button4", {168, 32, 153, 15}, "Recherche par nom", &TForm1::Button4Click);
  Button8 = addButton(Panel2, "Button8", {168, 56, 153, 17}, "Nombre d'actions maladies",
                      &TForm1::Button8Click);
  Button9 =
      addButton(Panel2, "Button9", {168, 80, 153, 17}, "Nombre maladies", &TForm1::Button9Click);
  Panel3 = addPanel(this, "Panel3", {96, 160, 337, 177});
  Memo1 = addMemo(Panel3, "Memo1", {8, 56, 321, 81}, "Choix possibles");
  Donnee = addEdit(Panel3, "Donnee", {8, 128, 321, 21}, "Donnee");
  Button5 = addButton(this, "Button5", {8, 264, 81, 65}, "Valeur choisie", &TForm1::Button5Click);
  suivante = addButton(this, "suivante", {448, 264, 81, 65}, "suivante", &TForm1::suivanteClick);
}

void TForm1::createMenus() {
  PopupMenu1 = addMenu("PopupMenu1");
  Partieducorps1 =
      addItem(PopupMenu1, "Partieducorps1", "Partie du corps", &TForm1::Partieducorps1Click);
  Typedeliaisons1 =
      addItem(PopupMenu1, "Typedeliaisons1", "Type de liaisons", &TForm1::Typedeliaisons1Click);
  Systmeconsidr1 = addItem(PopupMenu1, "Systmeconsidr1", "Système considéré"_cp1252,
                           &TForm1::Systmeconsidr1Click);
  Recherche1 = addItem(PopupMenu1, "Recherche1", "Recherche", &TForm1::Recherche1Click);
  PopupMenu2 = addMenu("PopupMenu2");
  Dfinitiondunom1 = addItem(PopupMenu2, "Dfinitiondunom1", "Définition du nom"_cp1252,
                            &TForm1::Dfinitiondunom1Click);
  Recherche2 = addItem(PopupMenu2, "Recherche2", "Recherche", &TForm1::Recherche2Click);
  PopupMenu3 = addMenu("PopupMenu3");
  Dfinitiondescaractres1 =
      addItem(PopupMenu3, "Dfinitiondescaractres1", "Définition des caractères"_cp1252,
              &TForm1::Dfinitiondescaractres1Click);
  Recherche3 = addItem(PopupMenu3, "Recherche3", "Recherche", &TForm1::Recherche3Click);
}

template <typename Control>
Control* TForm1::place(Control* control, const char* name, const QRect& bounds) {
  control->setObjectName(name);
  control->setGeometry(bounds);
  return control;
}

QLabel* TForm1::addCaptionPanel(QWidget* parent, const char* name, const QRect& bounds,
                                std::string_view caption) {
  auto* panel = place(new QLabel(FromWindows1252(caption), parent), name, bounds);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

QFrame* TForm1::addPanel(QWidget* parent, const char* name, const QRect& bounds) {
  auto* panel = place(new QFrame(parent), name, bounds);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

QPushButton* TForm1::addButton(QWidget* parent, const char* name, const QRect& bounds,
                               std::string_view caption, void (TForm1::*command)()) {
  QPushButton* button = place(new CommandButton(FromWindows1252(caption), parent), name, bounds);
  // Outside a dialog no button is the default one; Return is handled by CommandButton.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, command);
  return button;
}

QPlainTextEdit* TForm1::addMemo(QWidget* parent, const char* name, const QRect& bounds,
                                std::string_view line) {
  auto* memo = place(new QPlainTextEdit(parent), name, bounds);
  // It lists choices and totals; typing there would do nothing.
  memo->setReadOnly(true);
  memo->setTabChangesFocus(true);
  memo->appendPlainText(FromWindows1252(line));
  return memo;
}

QLineEdit* TForm1::addEdit(QWidget* parent, const char* name, const QRect& bounds,
                           std::string_view text) {
  auto* edit = place(new QLineEdit(FromWindows1252(text), parent), name, bounds);
  edit->setValidator(new OneLineValidator(edit));
  return edit;
}

QMenu* TForm1::addMenu(const char* name) {
  auto* menu = new QMenu(this);
  menu->setObjectName(name);
  return menu;
}

QAction* TForm1::addItem(QMenu* menu, const char* name, std::string_view caption,
                         void (TForm1::*command)()) {
  QAction* item = menu->addAction(FromWindows1252(caption));
  item->setObjectName(name);
  connect(item, &QAction::triggered, this, command);
  return item;
}

// The bounds name the outer edge of the window; a window manager adds its frame around the
// client area, so the client shrinks by the frame once the frame is known.
void TForm1::fitOuterBounds() {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (frame == fittedFrame_) return;
  fittedFrame_ = frame;
  resize(kFormBounds.width() - frame.left() - frame.right(),
         kFormBounds.height() - frame.top() - frame.bottom());
  move(kFormBounds.topLeft());
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  fitOuterBounds();
}

void TForm1::runCommand(const std::function<void()>& command,
                        const std::function<void()>& showResult) {
  std::optional<std::string> failure;
  try {
    command();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (showResult) showResult();
  console_.Flush();
  if (!failure) return;
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                  FromWindows1252(WithFullStop(*failure)), QMessageBox::Ok, this);
  box.exec();
}

void TForm1::showLines(std::span<const std::string_view> lines) {
  Memo1->clear();
  for (const std::string_view line : lines) Memo1->appendPlainText(FromWindows1252(line));
}

// A count that failed before its first total leaves Memo1 as it was.
void TForm1::showLines(const std::optional<std::string>& line) {
  if (!line) return;
  const std::string_view lines[] = {*line};
  showLines(lines);
}

void TForm1::showInformation(std::string_view text) {
  console_.Flush();
  // An empty title would be replaced by the program's name on X11; a blank keeps the bar empty.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral(" "), FromWindows1252(text), QMessageBox::Ok);
  box.exec();
}

void TForm1::Button7Click() { showInformation(kAuthorCredit); }
void TForm1::Button6Click() { showInformation(kReferenceText); }

void TForm1::Button1Click() {
  runCommand([this] { Initialise(state_.store, state_.criteria, console_, state_.dataFile); });
}

void TForm1::rsys() { PopupMenu1->popup(kPopupPoint); }
void TForm1::Button4Click() { PopupMenu2->popup(kPopupPoint); }
void TForm1::Button3Click() { PopupMenu3->popup(kPopupPoint); }

void TForm1::choose(Choice choice) { showLines(ChooseCriterion(state_.criteria, choice)); }

void TForm1::Partieducorps1Click() { choose(Choice::BodyPart); }
void TForm1::Typedeliaisons1Click() { choose(Choice::LinkType); }
void TForm1::Systmeconsidr1Click() { choose(Choice::System); }
void TForm1::Dfinitiondunom1Click() { choose(Choice::NameStart); }
void TForm1::Dfinitiondescaractres1Click() { choose(Choice::NameCharacters); }

void TForm1::Button5Click() {
  runCommand(
      [this] { ApplyEnteredValue(state_.criteria, console_, ToWindows1252(Donnee->text())); });
}

void TForm1::search() {
  runCommand([this] { StartSearch(state_.store, state_.criteria, state_.scan, console_); });
}

void TForm1::Recherche1Click() { search(); }
void TForm1::Recherche2Click() { search(); }
void TForm1::Recherche3Click() { search(); }

void TForm1::suivanteClick() {
  runCommand([this] { ContinueSearch(state_.store, state_.criteria, state_.scan, console_); });
}

void TForm1::count(CountKind kind) {
  runCommand(
      [this, kind] {
        CountMatches(kind, state_.store, state_.criteria, state_.scan, state_.count, console_);
      },
      [this, kind] { showLines(ShownTotal(kind, state_.count)); });
}

void TForm1::Button8Click() { count(CountKind::ActionLines); }
void TForm1::Button9Click() { count(CountKind::Diseases); }

}  // namespace maladies
