/*
 * Ties the window's buttons, menu items and Return key to the core's commands and shows what they
 * give back. Initialising, applying a value, searching and counting run through runCommand, which
 * turns an exception into the error box; choosing a criterion calls the core directly and only
 * fills Memo1. The slots keep nothing themselves: criteria, scan and totals live in state_, where
 * one command leaves them for the next. Text crosses between Windows-1252 and Qt's Unicode here,
 * on its way to or from a widget.
 */
#include "app/tform1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <exception>
#include <optional>
#include <utility>  // std::pair

#include "app/accessible_controls.h"
#include "app/program_state.h"
#include "app/text.h"
#include "base/windows1252.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/error_box.h"
#include "search/initialise.h"
#include "search/scan.h"

namespace maladies {

const std::string_view kAuthorCredit =
    "Auteur : l'équipe maladies, Atelier logiciel des maladies, 2026, Lyon"_cp1252;
const std::string_view kReferenceText = "Références médicales diverses"_cp1252;

namespace {

// In screen coordinates, as QMenu::popup takes them: the menus open at this point wherever the
// window has been moved.
constexpr QPoint kPopupPoint(500, 320);

}  // namespace

// Both references are kept, so state and console must outlive the window. Form1Window is built
// first, which gives connectCommands its controls.
TForm1::TForm1(ProgramState& state, Console& console, QWidget* parent)
    : Form1Window(parent), state_(state), console_(console) {
  connectCommands();
}

void TForm1::connectCommands() {
  using Command = void (TForm1::*)();
  // One pointer type serves the whole table, so a slot listed here must take no argument and
  // return nothing; Qt drops the bool that clicked and triggered carry.
  const std::pair<QPushButton*, Command> buttons[] = {
      {Button7, &TForm1::Button7Click}, {Button6, &TForm1::Button6Click},
      {Button1, &TForm1::Button1Click}, {Button2, &TForm1::rsys},
      {Button3, &TForm1::Button3Click}, {Button4, &TForm1::Button4Click},
      {Button8, &TForm1::Button8Click}, {Button9, &TForm1::Button9Click},
      {Button5, &TForm1::Button5Click}, {suivante, &TForm1::suivanteClick}};
  for (const auto& [button, command] : buttons) {
    connect(button, &QPushButton::clicked, this, command);
  }
  const std::pair<QAction*, Command> items[] = {
      {Partieducorps1, &TForm1::Partieducorps1Click},
      {Typedeliaisons1, &TForm1::Typedeliaisons1Click},
      {Systmeconsidr1, &TForm1::Systmeconsidr1Click},
      {Recherche1, &TForm1::Recherche1Click},
      {Dfinitiondunom1, &TForm1::Dfinitiondunom1Click},
      {Recherche2, &TForm1::Recherche2Click},
      {Dfinitiondescaractres1, &TForm1::Dfinitiondescaractres1Click},
      {Recherche3, &TForm1::Recherche3Click}};
  for (const auto& [item, command] : items) connect(item, &QAction::triggered, this, command);
  // Return in Donnee, once the value is typed, applies it as « Valeur choisie » does, with no
  // Tab to the button first.
  connect(Donnee, &QLineEdit::returnPressed, Button5, &QPushButton::click);
}

void TForm1::runCommand(const std::function<void()>& command,
                        const std::function<void()>& showResult) {
  // A copy of the message, since the exception is gone once its handler ends and the box opens
  // only later.
  std::optional<std::string> failure;
  try {
    command();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // Outside the try: only what command throws becomes an error box. Memo1 and the console are
  // brought up to date first because box.exec() does not return until the user closes the box.
  if (showResult) showResult();
  console_.Flush();
  if (!failure) return;
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                  FromWindows1252(WithFullStop(*failure)), QMessageBox::Ok, this);
  // The eye sees the error in the icon; a screen reader hears it in the name of the box and of
  // its icon, which Qt leaves unnamed. The title stays the program's name.
  box.setAccessibleName(QStringLiteral("Erreur : ") + box.windowTitle());
  // Found by the name Qt gives the label internally; should Qt change it, the icon merely stays
  // unnamed.
  if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
    icon->setAccessibleName(QStringLiteral("Erreur"));
  }
  box.exec();
}

void TForm1::showLines(std::span<const std::string_view> lines) {
  QStringList shown;
  for (const std::string_view line : lines) shown << FromWindows1252(line);
  Memo1->showLines(shown);
}

// A count that failed before its first total leaves Memo1 as it was.
void TForm1::showLines(const std::optional<std::string>& line) {
  if (!line) return;
  // The array selects the span overload. Passing *line itself would convert back to an optional
  // and call this function again without end.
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

// popup returns at once; the item chosen comes later, through the triggered connections.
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
  // Donnee is read inside the command, so a failure in the conversion is reported too. A typed
  // "foie Ω" is applied as "foie ?".
  runCommand(
      [this] { ApplyEnteredValue(state_.criteria, console_, ToWindows1252(Donnee->text())); });
}

// The three « Recherche » items all run this same search; what sets one apart from another is what
// state_.criteria holds by then.
void TForm1::search() {
  runCommand([this] { StartSearch(state_.store, state_.criteria, state_.scan, console_); });
}

void TForm1::Recherche1Click() { search(); }
void TForm1::Recherche2Click() { search(); }
void TForm1::Recherche3Click() { search(); }

void TForm1::suivanteClick() {
  // Takes the same state_.scan that search() hands to StartSearch, which is how the two clicks are
  // linked.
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
