#include "app/tform1.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QWindow>
#include <exception>
#include <optional>

#include "app/program_state.h"
#include "app/text.h"
#include "base/failure.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

namespace maladies {

const std::string_view kAuthorCredit =
    "Auteur : l'\xE9quipe maladies, Atelier logiciel des maladies, 2026, Lyon";
const std::string_view kReferenceText =
    "R\xE9"
    "f\xE9rences m\xE9"
    "dicales diverses";

namespace {

// The outer bounds of the window, frame included, on the screen.
constexpr QRect kFormBounds(205, 121, 544, 371);
constexpr QPoint kPopupPoint(500, 320);
constexpr int kFontPixels = 11;

enum class Kind : std::uint8_t { CaptionPanel, Panel, Button, Memo, Edit };

struct ControlEntry {
  Kind kind;
  const char* name;
  const char* parent;  // nullptr for the window itself
  QRect bounds;        // inside the parent
  std::string_view text;
};

// The whole layout, in tab order: each control follows its parent.
constexpr ControlEntry kControls[] = {
    {Kind::CaptionPanel, "Panel1", nullptr, {24, 8, 513, 41}, "SYSTEME D'ANALYSE DES MALADIES"},
    {Kind::Button, "Button7", "Panel1", {16, 8, 65, 25}, "Auteur"},
    {Kind::Button, "Button6", "Panel1", {400, 8, 97, 25}, "Reference"},
    {Kind::Panel, "Panel2", nullptr, {16, 56, 513, 97}, ""},
    {Kind::Button,
     "Button1",
     "Panel2",
     {152, 8, 193, 17},
     "Initialisation du programme (une fois)"},
    {Kind::Button, "Button2", "Panel2", {8, 32, 153, 25}, "Recherche syst\xE9mique"},
    {Kind::Button, "Button3", "Panel2", {336, 32, 177, 25}, "Recherche par orthographe"},
    {Kind::Button, "Button4", "Panel2", {168, 32, 153, 15}, "Recherche par nom"},
    {Kind::Button, "Button8", "Panel2", {168, 56, 153, 17}, "Nombre d'actions maladies"},
    {Kind::Button, "Button9", "Panel2", {168, 80, 153, 17}, "Nombre maladies"},
    {Kind::Panel, "Panel3", nullptr, {96, 160, 337, 177}, ""},
    {Kind::Memo, "Memo1", "Panel3", {8, 56, 321, 81}, "Choix possibles"},
    {Kind::Edit, "Donnee", "Panel3", {8, 128, 321, 21}, "Donnee"},
    {Kind::Button, "Button5", nullptr, {8, 264, 81, 65}, "Valeur choisie"},
    {Kind::Button, "suivante", nullptr, {448, 264, 81, 65}, "suivante"},
};

struct MenuItemEntry {
  const char* name;
  std::string_view caption;
  void (TForm1::*handler)();
};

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

QWidget* MakeControl(const ControlEntry& entry, QWidget* parent) {
  const QString text = FromWindows1252(entry.text);
  QWidget* control = nullptr;
  switch (entry.kind) {
    case Kind::CaptionPanel: {
      auto* panel = new QLabel(text, parent);
      panel->setAlignment(Qt::AlignCenter);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      control = panel;
      break;
    }
    case Kind::Panel: {
      auto* panel = new QFrame(parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      control = panel;
      break;
    }
    case Kind::Button: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      control = button;
      break;
    }
    case Kind::Memo: {
      auto* memo = new QPlainTextEdit(parent);
      memo->setReadOnly(true);
      memo->setTabChangesFocus(true);
      memo->appendPlainText(text);
      control = memo;
      break;
    }
    case Kind::Edit:
      control = new QLineEdit(text, parent);
      break;
  }
  control->setObjectName(entry.name);
  control->setGeometry(entry.bounds);
  return control;
}

}  // namespace

TForm1::TForm1(ProgramState& state, Console& console, QWidget* parent)
    : QWidget(parent), state_(state), console_(console) {
  setObjectName("Form1");
  setWindowTitle("Expert");
  setFont(FormFont());
  createControls();
  createMenus();
  connectCommands();
  fitOuterBounds();
}

void TForm1::createControls() {
  QWidget* previous = nullptr;
  for (const ControlEntry& entry : kControls) {
    QWidget* parent = entry.parent ? findChild<QWidget*>(entry.parent) : this;
    QWidget* control = MakeControl(entry, parent);
    if (control->focusPolicy() & Qt::TabFocus) {
      if (previous) setTabOrder(previous, control);
      previous = control;
    }
  }
  Panel1 = findChild<QLabel*>("Panel1");
  Panel2 = findChild<QFrame*>("Panel2");
  Panel3 = findChild<QFrame*>("Panel3");
  Button1 = findChild<QPushButton*>("Button1");
  Button2 = findChild<QPushButton*>("Button2");
  Button3 = findChild<QPushButton*>("Button3");
  Button4 = findChild<QPushButton*>("Button4");
  Memo1 = findChild<QPlainTextEdit*>("Memo1");
  Donnee = findChild<QLineEdit*>("Donnee");
  Button5 = findChild<QPushButton*>("Button5");
  suivante = findChild<QPushButton*>("suivante");
  Button7 = findChild<QPushButton*>("Button7");
  Button6 = findChild<QPushButton*>("Button6");
  Button8 = findChild<QPushButton*>("Button8");
  Button9 = findChild<QPushButton*>("Button9");
}

void TForm1::createMenus() {
  const auto makeMenu = [this](const char* name, std::span<const MenuItemEntry> items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    for (const MenuItemEntry& item : items) {
      QAction* action = menu->addAction(FromWindows1252(item.caption));
      action->setObjectName(item.name);
      connect(action, &QAction::triggered, this, item.handler);
    }
    return menu;
  };
  const MenuItemEntry systemic[] = {
      {"Partieducorps1", "Partie du corps", &TForm1::Partieducorps1Click},
      {"Typedeliaisons1", "Type de liaisons", &TForm1::Typedeliaisons1Click},
      {"Systmeconsidr1", "Syst\xE8me consid\xE9r\xE9", &TForm1::Systmeconsidr1Click},
      {"Recherche1", "Recherche", &TForm1::Recherche1Click},
  };
  const MenuItemEntry byName[] = {
      {"Dfinitiondunom1",
       "D\xE9"
       "finition du nom",
       &TForm1::Dfinitiondunom1Click},
      {"Recherche2", "Recherche", &TForm1::Recherche2Click},
  };
  const MenuItemEntry bySpelling[] = {
      {"Dfinitiondescaractres1",
       "D\xE9"
       "finition des caract\xE8res",
       &TForm1::Dfinitiondescaractres1Click},
      {"Recherche3", "Recherche", &TForm1::Recherche3Click},
  };
  PopupMenu1 = makeMenu("PopupMenu1", systemic);
  PopupMenu2 = makeMenu("PopupMenu2", byName);
  PopupMenu3 = makeMenu("PopupMenu3", bySpelling);
  Partieducorps1 = PopupMenu1->findChild<QAction*>("Partieducorps1");
  Typedeliaisons1 = PopupMenu1->findChild<QAction*>("Typedeliaisons1");
  Systmeconsidr1 = PopupMenu1->findChild<QAction*>("Systmeconsidr1");
  Recherche1 = PopupMenu1->findChild<QAction*>("Recherche1");
  Dfinitiondunom1 = PopupMenu2->findChild<QAction*>("Dfinitiondunom1");
  Recherche2 = PopupMenu2->findChild<QAction*>("Recherche2");
  Dfinitiondescaractres1 = PopupMenu3->findChild<QAction*>("Dfinitiondescaractres1");
  Recherche3 = PopupMenu3->findChild<QAction*>("Recherche3");
}

void TForm1::connectCommands() {
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::rsys);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(suivante, &QPushButton::clicked, this, &TForm1::suivanteClick);
  connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
  connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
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

void TForm1::runCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    console_.Flush();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    FromWindows1252(WithFullStop(failure.what())), QMessageBox::Ok, this);
    box.exec();
  }
  console_.Flush();
}

void TForm1::showLines(std::span<const std::string_view> lines) {
  Memo1->clear();
  for (const std::string_view line : lines) Memo1->appendPlainText(FromWindows1252(line));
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
  runCommand([this, kind] {
    // The window does not repaint during a pass, so only the last total written is shown; it is
    // shown on a failure too, before the error box.
    std::optional<std::int32_t> total;
    const auto show = qScopeGuard([&] {
      if (total) {
        const std::string line = TotalLine(kind, *total);
        const std::string_view lines[] = {line};
        showLines(lines);
      }
    });
    CountMatches(kind, state_.store, state_.criteria, state_.scan, state_.count, console_,
                 [&total](std::int32_t value) { total = value; });
  });
}

void TForm1::Button8Click() { count(CountKind::ActionLines); }
void TForm1::Button9Click() { count(CountKind::Diseases); }

void PrepareApplication() {
  QApplication::setApplicationName("maladies");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
}

}  // namespace maladies
