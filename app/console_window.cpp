/*
 * Builds a second top-level window around a ConsoleView, sets it beside "Expert" and joins menus,
 * a find bar and shortcuts to the view. The constructor makes the view first, then the actions,
 * then the menus that list them, because each step uses pointers set by an earlier one. After
 * that, control comes from signals: an action or a button calls a slot here or on the view, and F6
 * goes from either window to the other through activate. The choice of a base writes its path into
 * the shared ProgramState, from which the title is then made again. Closing this window closes
 * "Expert" too.
 */
#include "app/console_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>   // std::min, std::max, std::clamp
#include <filesystem>  // std::filesystem::path

#include "app/console_view.h"
#include "app/program_state.h"
#include "app/text.h"
#include "base/loader.h"

namespace maladies {

namespace {

constexpr char kTitle[] = "Console — maladies";
// Between the two windows, so that their frames do not touch.
constexpr int kGap = 8;
// The least room for a report's lines, and the most the window takes.
constexpr QSize kLeastSize(480, 240);
constexpr QSize kMostSize(820, 700);
// The key that goes from one window to the other, on both.
constexpr Qt::Key kOtherWindowKey = Qt::Key_F6;

// The owner is both the parent, which deletes the action, and a widget the action is added to: a
// shortcut works only for an action that some widget carries. Without keys the action has no
// shortcut and is reached through its menu.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption,
                    const QList<QKeySequence>& keys = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setShortcuts(keys);
  owner->addAction(action);
  return action;
}

// The inverse of QFile::encodeName, which chooseBase uses to store the path, so a chosen name
// comes back as the dialog gave it.
QString shownName(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// show comes first because a hidden window can be neither raised nor given the keyboard.
void activate(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

QRect ConsoleWindowBounds(const QRect& expert, const QRect& available) {
  enum class Side { Below, Right, Left, Above };
  // The free strip on each side of "Expert", over the full width or height of the screen. QRect's
  // right() and bottom() are the last pixel inside, hence the 1 beside kGap. With "Expert" at x =
  // 100 and 640 wide, right() is 739 and the strip on its right starts at 748, which leaves pixels
  // 740 to 747 free. A strip can come out with a negative size: with "Expert" at the screen's left
  // edge, x = 0, the left strip ends at -9 and is -8 wide.
  const struct {
    Side side;
    QRect room;
  } sides[] = {
      {Side::Below,
       QRect(QPoint(available.left(), expert.bottom() + 1 + kGap), available.bottomRight())},
      {Side::Right,
       QRect(QPoint(expert.right() + 1 + kGap, available.top()), available.bottomRight())},
      {Side::Left,
       QRect(available.topLeft(), QPoint(expert.left() - 1 - kGap, available.bottom()))},
      {Side::Above, QRect(available.topLeft(), QPoint(available.right(), expert.top() - 1 - kGap))},
  };
  // Widened before the multiplication, so that the product is not computed in int.
  const auto area = [](const QRect& room) {
    return static_cast<long long>(room.width()) * room.height();
  };
  // The end of the array stands for "no side fits" until a strip passes the size test.
  const auto* best = std::end(sides);
  for (const auto* side = std::begin(sides); side != std::end(sides); ++side) {
    const QRect& room = side->room;
    // This also drops the strips of negative size, whose area could be positive if both factors
    // were negative.
    if (room.width() < kLeastSize.width() || room.height() < kLeastSize.height()) continue;
    // Strictly greater, so on equal areas the side listed earlier wins: below, right, left, above.
    if (best == std::end(sides) || area(room) > area(best->room)) best = side;
  }
  if (best == std::end(sides)) {
    // Too small a screen to keep clear of "Expert": the foot of the screen, over as little of it
    // as the least room allows.
    const QSize size = kLeastSize.boundedTo(available.size()).expandedTo(QSize(1, 1));
    // Only the height stays at the least; the width may grow to kMostSize. On a free area of 800
    // by 600 at the origin this gives x = 0, y = 360, 800 wide and 240 high.
    const int width = std::min(kMostSize.width(), available.width());
    return {available.left(), available.bottom() + 1 - size.height(), width, size.height()};
  }
  // For example, a free area of 1920 by 1080 with "Expert" at (100, 100), 640 by 400, leaves 1920
  // by 572 below and 1172 by 1080 on the right. The right has the larger area, so the window goes
  // to (748, 100) at its full 820 by 700. As the size is cut to the strip first, the lower limit
  // of each clamp below cannot pass the upper one, which std::clamp requires.
  const QRect& room = best->room;
  const QSize size = kMostSize.boundedTo(room.size());
  // Lined up with "Expert" where the room allows, and beside it.
  const int alignedX = std::clamp(expert.left(), room.left(), room.right() + 1 - size.width());
  const int alignedY = std::clamp(expert.top(), room.top(), room.bottom() + 1 - size.height());
  // One coordinate is the aligned one, the other holds the window against the edge of the strip
  // nearest "Expert", so that the gap is exactly kGap even when the strip is larger than the
  // window.
  switch (best->side) {
    case Side::Below:
      return {alignedX, room.top(), size.width(), size.height()};
    case Side::Above:
      return {alignedX, room.bottom() + 1 - size.height(), size.width(), size.height()};
    case Side::Right:
      return {room.left(), alignedY, size.width(), size.height()};
    case Side::Left:
      return {room.right() + 1 - size.width(), alignedY, size.width(), size.height()};
  }
  // Not reached, as each of the four sides returns above.
  return {};
}

// The text, the state and "Expert" are kept by reference, here or in the view, and must outlive
// this window. The view is created without a parent; the layout below gives it one.
ConsoleWindow::ConsoleWindow(ConsoleText& text, ProgramState& state, QWidget& expert)
    : state_(state), expert_(expert), view_(new ConsoleView(text)) {
  setObjectName("ConsoleWindow");
  // Closing it ends the program as closing "Expert" does, through "Expert" itself.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Shown before "Expert", it would take the keys first, and a screen reader would start on the
  // console and only then come to the commands; F6 asks for it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  createActions();
  createMenus();
  createFindBar();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);
  layout->addWidget(findBar_);
  setCentralWidget(central);
  showBaseInTitle();
  placeBesideExpert();
}

// Its key on "Expert" goes with it, unless "Expert" has gone first and taken it.
ConsoleWindow::~ConsoleWindow() { delete toConsole_; }

void ConsoleWindow::createActions() {
  chooseBaseAction_ = makeAction(this, "chooseBaseAction", "&Choisir la base…",
                                 QKeySequence::keyBindings(QKeySequence::Open));
  saveAsAction_ = makeAction(this, "saveAsAction", "&Enregistrer la console sous…",
                             QKeySequence::keyBindings(QKeySequence::SaveAs));
  quitAction_ =
      makeAction(this, "quitAction", "&Quitter", QKeySequence::keyBindings(QKeySequence::Quit));
  copyAction_ =
      makeAction(this, "copyAction", "&Copier", QKeySequence::keyBindings(QKeySequence::Copy));
  // Stays off until the view reports a selection through selectionChanged, connected below.
  copyAction_->setEnabled(false);
  selectAllAction_ = makeAction(this, "selectAllAction", "&Tout sélectionner",
                                QKeySequence::keyBindings(QKeySequence::SelectAll));
  findAction_ =
      makeAction(this, "findAction", "&Rechercher…", QKeySequence::keyBindings(QKeySequence::Find));
  findNextAction_ = makeAction(this, "findNextAction", "Rechercher le &suivant",
                               QKeySequence::keyBindings(QKeySequence::FindNext));
  findPreviousAction_ = makeAction(this, "findPreviousAction", "Rechercher le &précédent",
                                   QKeySequence::keyBindings(QKeySequence::FindPrevious));
  clearAction_ = makeAction(this, "clearAction", "&Effacer la console");
  // Ctrl+= as well: on most keyboards "+" is typed with Shift, and Ctrl++ would need it too.
  zoomInAction_ = makeAction(this, "zoomInAction", "&Agrandir le texte",
                             QKeySequence::keyBindings(QKeySequence::ZoomIn) +
                                 QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoomOutAction_ = makeAction(this, "zoomOutAction", "&Réduire le texte",
                              QKeySequence::keyBindings(QKeySequence::ZoomOut));
  zoomResetAction_ =
      makeAction(this, "zoomResetAction", "Taille &normale", {QKeySequence(Qt::CTRL | Qt::Key_0)});
  toExpertAction_ = makeAction(this, "toExpertAction", "Aller à la fenêtre « &Expert »",
                               {QKeySequence(kOtherWindowKey)});

  connect(chooseBaseAction_, &QAction::triggered, this, &ConsoleWindow::chooseBase);
  connect(saveAsAction_, &QAction::triggered, this, &ConsoleWindow::saveAs);
  // Goes through closeEvent, so that quitting from the menu and closing by the frame end the same
  // way.
  connect(quitAction_, &QAction::triggered, this, &ConsoleWindow::close);
  connect(copyAction_, &QAction::triggered, view_, &ConsoleView::copy);
  connect(selectAllAction_, &QAction::triggered, view_, &ConsoleView::selectAll);
  connect(findAction_, &QAction::triggered, this, &ConsoleWindow::find);
  connect(findNextAction_, &QAction::triggered, this, &ConsoleWindow::findNext);
  connect(findPreviousAction_, &QAction::triggered, this, &ConsoleWindow::findPrevious);
  connect(clearAction_, &QAction::triggered, view_, &ConsoleView::clear);
  connect(zoomInAction_, &QAction::triggered, view_, &ConsoleView::zoomIn);
  connect(zoomOutAction_, &QAction::triggered, view_, &ConsoleView::zoomOut);
  connect(zoomResetAction_, &QAction::triggered, view_, &ConsoleView::zoomReset);
  connect(toExpertAction_, &QAction::triggered, this, &ConsoleWindow::showExpert);
  connect(view_, &ConsoleView::selectionChanged, copyAction_, &QAction::setEnabled);

  // The same key on "Expert", which knows nothing of this window: the shortcut is made here.
  toConsole_ = new QShortcut(QKeySequence(kOtherWindowKey), &expert_);
  toConsole_->setObjectName("toConsoleShortcut");
  connect(toConsole_, &QShortcut::activated, this, &ConsoleWindow::showConsole);

  // With this policy Qt builds the context menu from the view's own actions, so just the three
  // added here appear in it.
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  view_->addActions({copyAction_, selectAllAction_, findAction_});
}

// Must run after createActions: the action pointers have no value before it.
void ConsoleWindow::createMenus() {
  QMenu* file = menuBar()->addMenu("&Fichier");
  file->setObjectName("fileMenu");
  file->addActions({chooseBaseAction_, saveAsAction_});
  file->addSeparator();
  file->addAction(quitAction_);
  QMenu* edit = menuBar()->addMenu("É&dition");
  edit->setObjectName("editMenu");
  edit->addActions({copyAction_, selectAllAction_});
  edit->addSeparator();
  edit->addActions({findAction_, findNextAction_, findPreviousAction_});
  edit->addSeparator();
  edit->addAction(clearAction_);
  QMenu* display = menuBar()->addMenu("&Affichage");
  display->setObjectName("displayMenu");
  display->addActions({zoomInAction_, zoomOutAction_, zoomResetAction_});
  display->addSeparator();
  display->addAction(toExpertAction_);
}

// The bar has no parent until the constructor puts it in the window's layout, which must therefore
// follow this call.
void ConsoleWindow::createFindBar() {
  findBar_ = new QWidget;
  findBar_->setObjectName("findBar");
  auto* layout = new QHBoxLayout(findBar_);
  auto* label = new QLabel("&Rechercher :");
  findField_ = new QLineEdit;
  findField_->setObjectName("findField");
  findField_->setAccessibleName("Rechercher");
  findField_->setAccessibleDescription(
      "Le texte cherché dans la console, sans tenir compte des majuscules ni des accents ; "
      "Entrée cherche le suivant, Maj+Entrée le précédent");
  // Makes the label's mnemonic move the focus to the field.
  label->setBuddy(findField_);
  auto* previous = new QPushButton("&Précédent");
  previous->setObjectName("findPreviousButton");
  auto* next = new QPushButton("&Suivant");
  next->setObjectName("findNextButton");
  findStatus_ = new QLabel;
  findStatus_->setObjectName("findStatus");
  auto* close = new QToolButton;
  close->setObjectName("findCloseButton");
  close->setText("Fermer");
  close->setAccessibleDescription("Ferme la barre de recherche (Échap)");
  layout->addWidget(label);
  layout->addWidget(findField_, 1);
  layout->addWidget(previous);
  layout->addWidget(next);
  layout->addWidget(findStatus_, 1);
  layout->addWidget(close);
  // Hidden explicitly, so that showing the window does not show the bar with it.
  findBar_->hide();

  // returnPressed carries no modifiers, so Shift is read from the application's keyboard state:
  // held, it searches backwards.
  connect(findField_, &QLineEdit::returnPressed, this,
          [this] { search(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
  connect(next, &QPushButton::clicked, this, &ConsoleWindow::findNext);
  connect(previous, &QPushButton::clicked, this, &ConsoleWindow::findPrevious);
  connect(close, &QToolButton::clicked, this, &ConsoleWindow::closeFindBar);
  auto* escape = new QShortcut(QKeySequence::Cancel, findBar_);
  // Escape counts only while the focus is inside the bar; the default context would take it in the
  // whole window.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &ConsoleWindow::closeFindBar);
}

// Called once, from the constructor: "Expert" moving later does not move this window. The frame's
// geometry is used, so the gap is measured from the outer edge of "Expert".
void ConsoleWindow::placeBesideExpert() {
  QScreen* screen = expert_.screen() ? expert_.screen() : QGuiApplication::primaryScreen();
  bounds_ = OuterBounds(ConsoleWindowBounds(expert_.frameGeometry(), screen->availableGeometry()));
  bounds_.fit(*this);
}

// The bounds are the window's outer edge, as those of "Expert" are.
void ConsoleWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  bounds_.fit(*this);
}

// The whole path is compared but just its last part is shown, so a file with the same name as
// kDataFileName in another folder still adds its name to the title.
void ConsoleWindow::showBaseInTitle() {
  QString title = kTitle;
  if (state_.dataFile != std::filesystem::path(kDataFileName)) {
    title += " — " + shownName(state_.dataFile.filename());
  }
  setWindowTitle(title);
}

void ConsoleWindow::chooseBase() {
  // The dialog opens in the folder of the present base; a relative path is resolved against the
  // working directory.
  const QFileInfo current(shownName(state_.dataFile));
  const QString chosen =
      QFileDialog::getOpenFileName(this, "Choisir la base", current.absolutePath(),
                                   "Bases de maladies (*.txt *.TXT);;Tous les fichiers (*)");
  // An empty name means the dialog was cancelled: the state and the title stay as they were.
  if (chosen.isEmpty()) return;
  // The name as the file system has it, whatever the locale makes of its bytes.
  state_.dataFile = QFile::encodeName(chosen).toStdString();
  showBaseInTitle();
}

void ConsoleWindow::saveAs() {
  const QString path = QFileDialog::getSaveFileName(
      this, "Enregistrer la console sous", "console.txt", "Texte (*.txt);;Tous les fichiers (*)");
  // The result is not needed here, since save itself tells the user of a failure.
  if (!path.isEmpty()) save(path);
}

// In UTF-8, through a new file renamed over the old one once it is whole: a failure leaves the
// old file as it was.
bool ConsoleWindow::save(const QString& path) {
  QSaveFile file(path);
  // Carries the outcome through opening, writing and committing; the message below depends on it
  // alone.
  bool written = file.open(QIODevice::WriteOnly);
  if (written) {
    const ConsoleText& text = view_->text();
    text.Read(text.Begin(), text.End(), [&](std::string_view piece) {
      // Windows-1252 has one byte per character, so each piece can be decoded alone, wherever the
      // text was cut.
      const QByteArray utf8 = FromWindows1252(piece).toUtf8();
      // A partial write counts as a failure, as does the -1 that write returns on an error.
      written = file.write(utf8) == utf8.size();
      return written;
    });
    if (written) {
      // The rename happens here and can fail too, so its result replaces the earlier one.
      written = file.commit();
    } else {
      // Discards the new file, so that no later commit can put a partial text in place of the old
      // one.
      file.cancelWriting();
    }
  }
  if (!written) {
    // The two-argument form of arg fills both places in one pass: a file name that itself contains
    // "%2" is shown as it is.
    QMessageBox::warning(this, QApplication::applicationName(),
                         QString("La console n'a pas été enregistrée dans « %1 » : %2.")
                             .arg(QFileInfo(path).fileName(), file.errorString()));
  }
  return written;
}

// Also serves when the bar is already open: the old text is selected, so typing replaces it.
void ConsoleWindow::find() {
  findBar_->show();
  findField_->setFocus();
  findField_->selectAll();
}

void ConsoleWindow::findNext() { search(false); }
void ConsoleWindow::findPrevious() { search(true); }

void ConsoleWindow::search(bool backwards) {
  // With nothing to look for, as when the next match is asked for before any search, the bar opens
  // and takes the focus instead.
  if (findField_->text().isEmpty()) return find();
  // Closing the bar keeps the field's text, so a search by shortcut can run while the bar is
  // hidden; it is shown again for its status, without taking the focus.
  findBar_->show();
  findStatus_->setText(view_->find(findField_->text(), backwards) ? QString() : "Introuvable");
}

// The status is cleared so that an old "Introuvable" does not greet the next opening, and the
// focus goes to the text, since the hidden field can no longer take keys.
void ConsoleWindow::closeFindBar() {
  findBar_->hide();
  findStatus_->clear();
  view_->setFocus();
}

void ConsoleWindow::showExpert() { activate(expert_); }
void ConsoleWindow::showConsole() { activate(*this); }

// This window does not count for Qt's quit on last close (WA_QuitOnClose is off), so the end of
// the program has to come from closing "Expert".
void ConsoleWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  expert_.close();
}

}  // namespace maladies
