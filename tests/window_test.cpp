// The window in a real X server: its layout, its menus and boxes, and the commands reached
// through clicks, with a string console in place of standard output.
#include <fcntl.h>       // O_CLOEXEC
#include <sys/socket.h>  // shutdown
#include <unistd.h>      // pipe2

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/program_state.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/tform1.h"
#include "base/windows1252.h"
#include "console/fd_console.h"
#include "search/console.h"
#include "search/count.h"
#include "search/initialise.h"

using maladies::FromWindows1252;
using maladies::operator""_cp1252;

namespace {

// What a message box showed before the test closed it.
struct BoxSeen {
  QString title;
  QString text;
  QString accessibleName;  // what a screen reader names the box
  QStringList imageNames;  // and its icon
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  // Only ever compared by address with nullptr or the test's own window, which outlives the box.
  QWidget* parent = nullptr;
  // Tells a box that never opened from one whose fields were really empty. It is set after the
  // other fields, just before the click that closes the box.
  bool shown = false;
  // Stays empty unless CloseNextBox was given a console to read.
  std::string console;  // what the console held while the box was up
};

// Closes the next message box that opens, with its OK button, and reports what it showed. The
// polling timer belongs to scope, so a box that never opens stops no later test.
std::shared_ptr<BoxSeen> CloseNextBox(QObject* scope,
                                      const maladies::StringConsole* console = nullptr) {
  // The report is shared by the test and the timer's lambda, so it stays valid whichever of the
  // two lets go of it first.
  auto seen = std::make_shared<BoxSeen>();
  auto* timer = new QTimer(scope);
  // A box shown with exec() does not return to its caller until it closes, so the test cannot act
  // on it after the click that opens it. The timer fires inside the box's own event loop instead,
  // and so must be started before that click.
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [seen, timer, console] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // No modal widget yet, or one that is not a message box: the timer keeps running and looks
    // again 10 ms later.
    if (!box) return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->accessibleName = box->accessibleName();
    // The box holds a label for its text and perhaps one for its icon. Only a label that has a
    // picture is taken, so imageNames stays empty for a box without an icon.
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) seen->imageNames << label->accessibleName();
    }
    seen->icon = box->icon();
    seen->parent = box->parentWidget();
    // Read with no flush first, so a test sees the console just as the command had left it when
    // the box opened.
    if (console) seen->console = console->text();
    for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
    seen->shown = true;
    // Everything has been copied by now, since this click ends the box's loop and its owner may
    // then destroy it. The box must have an OK button, as there is no other way out here.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // The lambda runs from this timer's own signal, so the timer cannot be deleted on the spot.
    // Deleting it later also keeps it from closing a second box: a test that expects two must call
    // CloseNextBox twice.
    timer->deleteLater();
  });
  timer->start();
  return seen;
}

// Everything a command may change of the search state, to see that a command changed none of it.
struct SearchState {
  maladies::SearchCriteria criteria;
  maladies::ScanState scan;
  maladies::CountState count;

  // Compares every member, so a field added to this struct takes part without a change here.
  friend bool operator==(const SearchState&, const SearchState&) = default;
};

// Returns copies, so a snapshot taken before a command keeps the old values while the command
// changes the live state. The records in the store are not part of it.
SearchState StateOf(const maladies::ProgramState& state) {
  return {state.criteria, state.scan, state.count};
}

}  // namespace

// Drives a real TForm1 from outside: controls, menus and items are found by object name, then
// clicked, typed into or triggered. What a command did is read from Memo1, the string console and
// the search state. Each test gets a new window, state and console from init(), while the
// temporary directory and the application are shared by them all, so a test that needs records
// must write its own data file and click Button1 before it relies on them.
class WindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    maladies::PrepareApplication();
    // A failure in initTestCase makes Qt Test skip all the tests, so none of them writes its data
    // file into some other directory.
    QVERIFY(data_.isValid());
    // The window is never told a path: both DataFile() and the program's own reading start from
    // the current directory, so this is what joins the two.
    QDir::setCurrent(data_.path());
  }

  void init() {
    scope_ = std::make_unique<QObject>();
    state_ = std::make_unique<maladies::ProgramState>();
    console_ = std::make_unique<maladies::StringConsole>();
    // The form works on the state and the console by reference, so both are made before it, and a
    // test can look into them while the window is up.
    form_ = std::make_unique<maladies::TForm1>(*state_, *console_);
    form_->show();
    // Clicks and keys need a window that is on screen and active: QApplication::focusWidget(), on
    // which many tests rely, is null while no window of the program is active. Hence the two
    // waits, one after show() and one after activateWindow().
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Each test starts without a data file, whatever an interrupted run left. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(DataFile());
  }

  void cleanup() {
    // The scope goes first, and with it any timer still polling for a box. The form goes next,
    // while the state and the console it refers to are still there; init() replaces those two only
    // afterwards.
    scope_.reset();
    form_.reset();
    std::filesystem::remove(DataFile());
  }

  void windowHasItsCaptionAndOuterBounds() {
    QCOMPARE(form_->windowTitle(), QString("Expert"));
    // frameGeometry() counts the frame the window manager draws, so both the place and the size
    // are those of the whole window, not of its client area.
    QCOMPARE(form_->frameGeometry(), QRect(205, 121, 544, 371));
    QCOMPARE(form_->font().family(), QString("MS Sans Serif"));
    QCOMPARE(form_->font().pixelSize(), 11);
    // font() gives the family that was asked for, QFontInfo the one the system really found. The
    // check above holds even where the font is missing, so this one accepts either the font itself
    // or its one known substitute.
    const QString shown = QFontInfo(form_->font()).family();
    QVERIFY2(shown == "MS Sans Serif" || shown == "Liberation Sans", qPrintable(shown));
  }

  void controlsStandWhereTheyShould_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    // Bounds are x, y, width, height within the parent, not within the window. The caption is
    // taken as Windows-1252 bytes; plain ASCII literals are the same in both encodings.
    const auto row = [](const char* name, const char* parent, QRect bounds, std::string_view text) {
      QTest::newRow(name) << QString(parent) << bounds << FromWindows1252(text);
    };
    row("Panel1", "Form1", {24, 8, 513, 41}, "SYSTEME D'ANALYSE DES MALADIES");
    row("Button7", "Panel1", {16, 8, 65, 25}, "Auteur");
    row("Button6", "Panel1", {400, 8, 97, 25}, "Reference");
    row("Panel2", "Form1", {16, 56, 513, 97}, "");
    row("Button1", "Panel2", {152, 8, 193, 17}, "Initialisation du programme (une fois)");
    // An accent needs the _cp1252 literal because row() decodes Windows-1252: the two UTF-8 bytes
    // of é, C3 A9, would otherwise come out as the two characters Ã©.
    row("Button2", "Panel2", {8, 32, 153, 25}, "Recherche systémique"_cp1252);
    row("Button3", "Panel2", {336, 32, 177, 25}, "Recherche par orthographe");
    row("Button4", "Panel2", {168, 32, 153, 15}, "Recherche par nom");
    row("Button8", "Panel2", {168, 56, 153, 17}, "Nombre d'actions maladies");
    row("Button9", "Panel2", {168, 80, 153, 17}, "Nombre maladies");
    row("Panel3", "Form1", {96, 160, 337, 177}, "");
    row("Memo1", "Panel3", {8, 56, 321, 81}, "Choix possibles");
    // Memo1 runs from y = 56 to 137 and Donnee starts at 128, so the two overlap by 9 pixels. This
    // is the expected layout, and isVisible() stays true for a control that another one covers.
    row("Donnee", "Panel3", {8, 128, 321, 21}, "Donnee");
    row("Button5", "Form1", {8, 264, 81, 65}, "Valeur choisie");
    row("suivante", "Form1", {448, 264, 81, 65}, "suivante");
  }

  void controlsStandWhereTheyShould() {
    QFETCH(QString, parent);
    QFETCH(QRect, bounds);
    QFETCH(QString, caption);
    // The row's tag is the control's object name. findChild searches at any depth, so the parent
    // is checked separately below.
    auto* control = form_->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), bounds);
    QVERIFY(control->isVisible());
    QCOMPARE(CaptionOf(control), caption);
    // The caption shows whole inside its control.
    const int width = QFontMetrics(control->font()).horizontalAdvance(caption);
    // Six pixels are kept for the control's edges: Button7, 65 wide, may hold a caption of at most
    // 59. The width is measured in the font the control really uses, so a wider substitute font
    // can fail here.
    QVERIFY2(width <= bounds.width() - 6, qPrintable(QString::number(width)));
  }

  void tabGoesThroughTheControlsInOrder() {
    const QStringList order = {"Button7", "Button6", "Button1", "Button2", "Button3", "Button4",
                               "Button8", "Button9", "Memo1",   "Donnee",  "Button5", "suivante"};
    QWidget* widget = form_->findChild<QWidget*>(order.first());
    widget->setFocus();
    QStringList seen;
    // The name is noted before each Tab, so twelve turns note twelve controls and the twelfth Tab
    // must lead back to the first, which the last check confirms. Memo1 is among them: Tab has to
    // leave it, not put a tab character into its text.
    for (int i = 0; i < order.size(); ++i) {
      seen << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(seen, order);
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
  }

  void menusHoldTheirItemsInOrder_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    // Names and captions are compared as whole lists, so an item that is added, missing or moved
    // fails the row, and so does a separator, which is an action too.
    QTest::newRow("PopupMenu1") << QStringList{"Partieducorps1", "Typedeliaisons1",
                                               "Systmeconsidr1", "Recherche1"}
                                << QStringList{"Partie du corps", "Type de liaisons",
                                               QString::fromUtf8("Système considéré"), "Recherche"};
    QTest::newRow("PopupMenu2") << QStringList{"Dfinitiondunom1", "Recherche2"}
                                << QStringList{QString::fromUtf8("Définition du nom"), "Recherche"};
    QTest::newRow("PopupMenu3") << QStringList{"Dfinitiondescaractres1", "Recherche3"}
                                << QStringList{QString::fromUtf8("Définition des caractères"),
                                               "Recherche"};
  }

  void menusHoldTheirItemsInOrder() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    auto* menu = form_->findChild<QMenu*>(QTest::currentDataTag());
    QVERIFY(menu);
    QStringList seenNames, seenCaptions;
    for (QAction* action : menu->actions()) {
      seenNames << action->objectName();
      seenCaptions << action->text();
    }
    QCOMPARE(seenNames, names);
    QCOMPARE(seenCaptions, captions);
  }

  void buttonsOpenTheirMenuAtTheSamePoint_data() {
    QTest::addColumn<QString>("menu");
    QTest::newRow("Button2") << "PopupMenu1";
    QTest::newRow("Button4") << "PopupMenu2";
    QTest::newRow("Button3") << "PopupMenu3";
  }

  void buttonsOpenTheirMenuAtTheSamePoint() {
    QFETCH(QString, menu);
    auto* popup = form_->findChild<QMenu*>(menu);
    // The menu opens at a fixed point of the screen, not of the window: with the window at
    // (205,121) and then at (40,300), the popup must stand at (500,320) both times. One position
    // alone could not tell the two rules apart.
    for (const QPoint windowAt : {QPoint(205, 121), QPoint(40, 300)}) {
      form_->move(windowAt);
      QTest::mouseClick(Button(QTest::currentDataTag()), Qt::LeftButton);
      QTRY_VERIFY(popup->isVisible());
      QCOMPARE(popup->pos(), QPoint(500, 320));
      popup->close();
      // The menu must be gone before the next turn, or the wait for it to be visible would be met
      // by the menu of the turn before.
      QTRY_VERIFY(!popup->isVisible());
    }
  }

  void choosingAnItemOfTheOpenMenuRunsItsHandler() {
    Click("Button4");
    auto* menu = form_->findChild<QMenu*>("PopupMenu2");
    QTRY_VERIFY(menu->isVisible());
    auto* item = form_->findChild<QAction*>("Dfinitiondunom1");
    // Clicks the item itself rather than calling trigger(), so the way from the mouse to the
    // handler is covered too. actionGeometry() is in the menu's own coordinates and needs the menu
    // laid out, hence the wait above.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(Memo()->toPlainText(), QString::fromUtf8("Définissez le nom de la maladie"));
    QVERIFY(state_->criteria.nameStartMode);
  }

  void menuItemsListTheirChoices_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Partie du corps")
        << "Partieducorps1"
        << QStringList{QString::fromUtf8("1: tête //2: bras"), "3: corps //4: jambes", "0 : tout"};
    QTest::newRow("Type de liaisons")
        << "Typedeliaisons1"
        << QStringList{"0: interface //1: environnement", "2: fonction //3: tout"};
    QTest::newRow("Système considéré")
        << "Systmeconsidr1"
        << QStringList{"1: nerfs //2: sang //3: respiration",
                       "4: nerfs actions faciales //5: os et articulations //6: muscles",
                       "7: peau //8: sexe //9: digestion et urine", "0 : tout"};
    QTest::newRow("Définition du nom")
        << "Dfinitiondunom1" << QStringList{QString::fromUtf8("Définissez le nom de la maladie")};
    QTest::newRow("Définition des caractères")
        << "Dfinitiondescaractres1"
        << QStringList{QString::fromUtf8("Définition des caractères à retrouver")};
  }

  void menuItemsListTheirChoices() {
    QFETCH(QString, item);
    QFETCH(QStringList, lines);
    Trigger(item);
    QCOMPARE(Memo()->toPlainText(), lines.join('\n'));
    // A screen reader reads the list from its caret: at its first line.
    QCOMPARE(Memo()->textCursor().position(), 0);
    // Flushed first, so that a line the console was still holding would show up: listing choices
    // must write nothing.
    Flush();
    QCOMPARE(console_->text(), std::string());
  }

  // The list is read line by line with the keys of reading, and nothing of it changes: not by
  // typing, deleting, cutting or pasting.
  // The keys, as a QKeySequence reads them, with where the caret is afterwards in the list of
  // body parts: its line and its place in the line.
  void memo1IsReadWithTheCaretKeys_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("column");
    QTest::newRow("Down") << 1 << 0;
    // The list has three lines, blocks 0 to 2, and the last one, "0 : tout", has 8 characters; End
    // on it therefore gives column 8.
    QTest::newRow("Down, Down, End") << 2 << 8;
    QTest::newRow("End, Home") << 0 << 0;
    QTest::newRow("Ctrl+End") << 2 << 8;
    QTest::newRow("Ctrl+End, Up, Home") << 1 << 0;
    QTest::newRow("Ctrl+End, Ctrl+Home") << 0 << 0;
    QTest::newRow("Right, Right") << 0 << 2;
    // The whole list fits within one page, so a page down stops at its last line and keeps column
    // 0.
    QTest::newRow("PgDown") << 2 << 0;
  }

  void memo1IsReadWithTheCaretKeys() {
    // The tag is both the row's name and its input. A QKeySequence holds at most four key presses,
    // which limits how long a row can be.
    const QKeySequence keys = QKeySequence::fromString(QTest::currentDataTag());
    QFETCH(int, block);
    QFETCH(int, column);
    Trigger("Partieducorps1");
    const QString lines = Memo()->toPlainText();
    Memo()->setFocus();
    for (int i = 0; i < keys.count(); ++i) {
      QTest::keyClick(Memo(), keys[i].key(), keys[i].keyboardModifiers());
    }
    QCOMPARE(Memo()->textCursor().blockNumber(), block);
    QCOMPARE(Memo()->textCursor().positionInBlock(), column);
    // The clipboard gets a text first, since a Paste with nothing to paste would leave the list
    // unchanged whether or not it can be edited.
    QApplication::clipboard()->setText("collé");
    QTest::keyClicks(Memo(), "9x");
    for (const auto key : {QKeySequence::Delete, QKeySequence::Cut, QKeySequence::Paste}) {
      QTest::keySequence(Memo(), key);
    }
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    QTest::keyClick(Memo(), Qt::Key_Return);
    QCOMPARE(Memo()->toPlainText(), lines);
    QCOMPARE(QApplication::focusWidget(), Memo());
    Flush();
    QCOMPARE(console_->text(), std::string());
  }

  // Each item with what it must do, so that an item wired to another item's handler shows.
  void everyMenuItemRunsItsOwnCommand_data() {
    QTest::addColumn<QString>("memo");      // Memo1 afterwards
    QTest::addColumn<QString>("console");   // what the item wrote
    QTest::addColumn<QString>("selected");  // the select flags and name modes afterwards
    // Memo1's text in a new window: a search item must leave it alone.
    const QString untouched = "Choix possibles";
    // Only the start of what a search writes; the record it finds follows.
    const QString search = QString("Un instant, je cherche\nmaladie numero : 1\n");
    // The digits are selectBodyPart, selectLinkType and selectSystem, then nameStartMode and
    // nameCharactersMode. "100 10" means that body part is selected and the name mode is the one
    // already set after Initialisation, which only Dfinitiondescaractres1 changes, to "01".
    QTest::newRow("Partieducorps1")
        << QString::fromUtf8("1: tête //2: bras\n3: corps //4: jambes\n0 : tout") << QString()
        << "100 10";
    QTest::newRow("Typedeliaisons1")
        << "0: interface //1: environnement\n2: fonction //3: tout" << QString() << "010 10";
    QTest::newRow("Systmeconsidr1")
        << "1: nerfs //2: sang //3: respiration\n"
           "4: nerfs actions faciales //5: os et articulations //6: "
           "muscles\n7: peau //8: sexe //9: digestion et urine\n0 : tout"
        << QString() << "001 10";
    QTest::newRow("Recherche1") << untouched << search << "000 10";
    QTest::newRow("Dfinitiondunom1")
        << QString::fromUtf8("Définissez le nom de la maladie") << QString() << "000 10";
    QTest::newRow("Recherche2") << untouched << search << "000 10";
    QTest::newRow("Dfinitiondescaractres1")
        << QString::fromUtf8("Définition des caractères à retrouver") << QString() << "000 01";
    QTest::newRow("Recherche3") << untouched << search << "000 10";
  }

  void everyMenuItemRunsItsOwnCommand() {
    QFETCH(QString, memo);
    QFETCH(QString, console);
    QFETCH(QString, selected);
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    Flush();
    // Initialisation writes to the console as well; what the item wrote starts at this offset.
    const std::size_t before = console_->text().size();
    Trigger(QTest::currentDataTag());
    Flush();
    QCOMPARE(Memo()->toPlainText(), memo);
    // Every text starts with an empty one, so the prefix alone would pass an item that should be
    // silent but wrote something. The second condition closes that gap: nothing expected must mean
    // that the console did not grow.
    QVERIFY2(console_->text().substr(before).starts_with(console.toStdString()) &&
                 (console.isEmpty() == (console_->text().size() == before)),
             std::string(console_->text().substr(before, 80)).c_str());
    const auto& c = state_->criteria;
    const QString flags = QString("%1%2%3 %4%5")
                              .arg(c.selectBodyPart)
                              .arg(c.selectLinkType)
                              .arg(c.selectSystem)
                              .arg(c.nameStartMode)
                              .arg(c.nameCharactersMode);
    QCOMPARE(flags, selected);
  }

  // Return on a focused button clicks it, as Space does; Enter of the keypad too.
  void aKeyOnAFocusedButtonClicksIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int{Qt::Key_Return};
    QTest::newRow("Enter") << int{Qt::Key_Enter};
    QTest::newRow("Space") << int{Qt::Key_Space};
  }

  void aKeyOnAFocusedButtonClicksIt() {
    QFETCH(int, key);
    Button("Button5")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    Flush();
    // "Donnee" is the text the field holds from the start; the click on « Valeur choisie » echoes
    // it.
    QCOMPARE(console_->text(), std::string("Donnee\n"));
    // The other keys still move the focus and do not click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("suivante"));
    Flush();
    QCOMPARE(console_->text(), std::string("Donnee\n"));
  }

  // Return in Donnee applies the value as « Valeur choisie » does, with the same echo, and the
  // focus stays in the field for the next value.
  void returnInDonneeAppliesTheValue_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int{Qt::Key_Return};
    QTest::newRow("Enter") << int{Qt::Key_Enter};
  }

  void returnInDonneeAppliesTheValue() {
    QFETCH(int, key);
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    Trigger("Dfinitiondunom1");
    auto* field = form_->findChild<QLineEdit*>("Donnee");
    field->setFocus();
    // With the old text selected the first typed key replaces it; otherwise GRI would be added to
    // "Donnee".
    field->selectAll();
    QTest::keyClicks(field, "GRI");
    Flush();
    // Taken after a flush, so that Initialisation's own lines are not counted as the key's echo.
    const std::size_t before = console_->text().size();
    QTest::keyClick(field, static_cast<Qt::Key>(key));
    Flush();
    QCOMPARE(console_->text().substr(before), std::string("GRI\n"));
    QCOMPARE(state_->criteria.nameText, std::string("GRI"));
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->text(), QString("GRI"));
    // The same as the click, byte for byte.
    Click("Button5");
    Flush();
    QCOMPARE(console_->text().substr(before), std::string("GRI\nGRI\n"));
  }

  // Escape in the window is no command: menus and boxes close with it, the window does not, and
  // a stray Escape changes nothing.
  void escapeChangesNothingInTheWindow() {
    const QString memo = Memo()->toPlainText();
    const SearchState before = StateOf(*state_);
    Button("Button7")->setFocus();
    // Twelve turns, one for each control that Tab reaches: each gets Escape while it has the
    // focus, must keep the focus, and is then left with Tab.
    for (int i = 0; i < 12; ++i) {
      QWidget* control = QApplication::focusWidget();
      QTest::keyClick(control, Qt::Key_Escape);
      QCOMPARE(QApplication::focusWidget(), control);
      QTest::keyClick(control, Qt::Key_Tab);
    }
    QVERIFY(form_->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(Memo()->toPlainText(), memo);
    QCOMPARE(form_->findChild<QLineEdit*>("Donnee")->text(), QString("Donnee"));
    QVERIFY(StateOf(*state_) == before);
    Flush();
    QCOMPARE(console_->text(), std::string());
  }

  // A key held down repeats its press; the command runs once, as for a held Space, on the
  // button as in Donnee, whose Return applies the value.
  void aHeldReturnRunsOnce_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("Valeur choisie") << "Button5";
    QTest::newRow("Donnee") << "Donnee";
  }

  void aHeldReturnRunsOnce() {
    QFETCH(QString, control);
    auto* target = form_->findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus();
    // keyClick() cannot mark an event as a repeat, so the events are built by hand. sendEvent()
    // delivers each of them before it returns.
    const auto send = [target](QEvent::Type type, bool repeated) {
      QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QString(), repeated);
      QApplication::sendEvent(target, &event);
    };
    send(QEvent::KeyPress, false);
    // A held key arrives as one true press, then pairs of release and press marked as repeats,
    // then one true release. These eight events must give a single echo.
    for (int i = 0; i < 3; ++i) {
      send(QEvent::KeyRelease, true);
      send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    Flush();
    QCOMPARE(console_->text(), std::string("Donnee\n"));
  }

  void aPasteIntoDonneeKeepsItsFirstLine_data() {
    QTest::addColumn<QString>("before");  // the field, with | for the cursor
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("over the whole text") << "|"
                                         << "GRIPPE\r\n"
                                         << "GRIPPE";
    QTest::newRow("line feed alone") << "|"
                                     << "GRIPPE\nANGINE\n"
                                     << "GRIPPE";
    QTest::newRow("in the middle") << "AB|CD"
                                   << "x\r\ny"
                                   << "ABxCD";
    QTest::newRow("a break first") << "AB|"
                                   << "\nGRIPPE"
                                   << "AB";
    QTest::newRow("one line") << "A|"
                              << "GRIPPE"
                              << "AGRIPPE";
  }

  void aPasteIntoDonneeKeepsItsFirstLine() {
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    auto* field = form_->findChild<QLineEdit*>("Donnee");
    field->setText(QString(before).remove('|'));
    // The place of the bar becomes the cursor's: "AB|CD" gives the text ABCD with the cursor at 2.
    // Pasting "x", a line break and "y" there must give ABxCD, with nothing of the second line.
    field->setCursorPosition(static_cast<int>(before.indexOf('|')));
    QApplication::clipboard()->setText(pasted);
    field->setFocus();
    QTest::keySequence(field, QKeySequence::Paste);
    QCOMPARE(field->text(), after);
    Click("Button5");
    Flush();
    // The echo shows that the command too sees only the first line, not just the field.
    QCOMPARE(console_->text(), after.toStdString() + "\n");
  }

  void valuesSetTheCriteria() {
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    Trigger("Partieducorps1");
    Type("0");
    // A value goes to the criterion chosen last, so 0 and then 3 both land in bodyPart, the second
    // in place of the first. 0 is a real choice here, "tout", and not a missing value.
    QCOMPARE(state_->criteria.bodyPart, 0);
    Type("3");
    QCOMPARE(state_->criteria.bodyPart, 3);
    Trigger("Typedeliaisons1");
    Type("3");
    QCOMPARE(state_->criteria.linkType, 3);
    Type("2");
    QCOMPARE(state_->criteria.linkType, 2);
    Trigger("Systmeconsidr1");
    Type("9");
    QCOMPARE(state_->criteria.system, 9);
    Type("GRIPPE");
    // The system is still the chosen criterion, so a word typed now must not become the name.
    QCOMPARE(state_->criteria.nameText, std::string());
    Trigger("Dfinitiondescaractres1");
    Type(QString(300, 'N'));
    // A name is cut at 200 characters: of the 300 typed, the first 200 are kept.
    QCOMPARE(state_->criteria.nameText, std::string(200, 'N'));
    QVERIFY(state_->criteria.nameCharactersMode);
  }

  void aValueIsEchoedAsWindows1252Bytes() {
    // Typed keys only reach Latin-1; a paste brings the rest.
    form_->findChild<QLineEdit*>("Donnee")->setText(QString::fromUtf8("tête € Ω"));
    Click("Button5");
    Flush();
    // ê becomes the byte EA and € the byte 80. Ω has no place in Windows-1252 and becomes a
    // question mark.
    QCOMPARE(console_->text(), std::string("t\xEAte \x80 ?\n"));
  }

  void theFieldsFirstTextBecomesTheNameAfterInitialisation() {
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    Click("Button5");
    // No menu item was chosen here: after Initialisation the name is the criterion that takes the
    // value.
    QCOMPARE(state_->criteria.nameText, std::string("Donnee"));
  }

  void informationBoxesHaveNoOwnerNorCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Button7") << FromWindows1252(maladies::kAuthorCredit);
    QTest::newRow("Button6") << QString::fromUtf8("Références médicales diverses");
  }

  void informationBoxesHaveNoOwnerNorCaption() {
    QFETCH(QString, text);
    // A state that a search and a count have left, with a criterion of each kind set.
    Write("1213A;\r\n3211A;\r\n2021B;\r\n");
    Click("Button1");
    Trigger("Systmeconsidr1");
    Type("1");
    Trigger("Dfinitiondescaractres1");
    Type("A");
    Click("Button9");
    Trigger("Recherche3");
    // Taken after the last command of the setup, so that any difference found later comes from the
    // box.
    const SearchState before = StateOf(*state_);
    const QString memo = Memo()->toPlainText();
    const auto seen = CloseNextBox(scope_.get());
    Click(QTest::currentDataTag());
    QTRY_VERIFY(seen->shown);
    QCOMPARE(seen->text, text);
    // A title made only of blanks counts as no caption.
    QVERIFY(seen->title.trimmed().isEmpty());
    QCOMPARE(seen->icon, QMessageBox::NoIcon);
    QCOMPARE(seen->buttons, QStringList{"OK"});
    QCOMPARE(seen->parent, nullptr);
    QCOMPARE(seen->accessibleName, QString());
    QVERIFY(StateOf(*state_) == before);
    QCOMPARE(Memo()->toPlainText(), memo);
    QVERIFY(!text.contains('\n'));
  }

  void aFailureShowsTheErrorBoxAfterTheConsole() {
    const auto seen = CloseNextBox(scope_.get(), console_.get());
    Click("Button1");  // no data file here
    // No wait is needed: Click() comes back only once the box has been closed, so the report is
    // already filled. Had no box opened, the empty text would fail here.
    QCOMPARE(seen->text, QString("Fichier introuvable."));
    QCOMPARE(seen->title, QString("maladies"));
    // Owned by the window, so that it stands over it and the window waits for it.
    QCOMPARE(seen->parent, form_.get());
    QCOMPARE(seen->icon, QMessageBox::Critical);
    QCOMPARE(seen->buttons, QStringList{"OK"});
    QCOMPARE(seen->console, std::string("0\n0\n0\n\nLe programme est initialise\n"));
    // A screen reader hears that it is an error, from the box and from its icon.
    QCOMPARE(seen->accessibleName, QString("Erreur : maladies"));
    QCOMPARE(seen->imageNames, QStringList{"Erreur"});

    // The program goes on: the next command works.
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    // Read without a Flush() from the test: the command must itself have put its last line out.
    QVERIFY(console_->text().ends_with("Les maladies sont enregistrees\n"));
  }

  void aSearchBeforeInitialisationFailsOnTheFirstCell() {
    const auto seen = CloseNextBox(scope_.get(), console_.get());
    Click("suivante");
    QCOMPARE(seen->text, QString::fromUtf8("'#0' n'est pas une valeur entière correcte."));
    // The search announces the record's number before it reads the record, so this line is out
    // although the reading fails.
    QCOMPARE(seen->console, std::string("maladie numero : 1\n"));
  }

  void theTypicalRoadOnTheShippedBase() {
    // copy_file() throws if its target exists; init() has removed any earlier file.
    std::filesystem::copy_file(SHIPPED_DATA_DIR "/enr_mal_0.txt", DataFile());
    Click("Button1");
    QVERIFY(console_->text().ends_with("Les maladies sont enregistrees\n"));
    Click("Button4");
    Trigger("Dfinitiondunom1");
    QCOMPARE(Memo()->toPlainText(), QString::fromUtf8("Définissez le nom de la maladie"));
    Type("GRI");
    Click("Button4");
    const std::size_t before = console_->text().size();
    Trigger("Recherche2");
    const std::string found(console_->text().substr(before));
    QVERIFY(found.starts_with("Un instant, je cherche\nmaladie numero : 1\n"));
    QVERIFY(found.ends_with("Denomination de la maladie : \nGRIPPE;\n" + std::string(11, '\n')));
    // GRI is only the start of the name, and the record found keeps its whole name with the
    // closing semicolon.
    QCOMPARE(state_->scan.CurrentRecord.name, std::string("GRIPPE;"));

    Click("Button9");
    const QString total = Memo()->toPlainText();
    QVERIFY2(total.endsWith(QString::fromUtf8(" maladies sélectionnées")), qPrintable(total));
    // The total is the text before the first space: "3 maladies sélectionnées" gives 3. It is
    // compared with the state's own count, not with a fixed number, so that the shipped base may
    // change.
    QCOMPARE(total.section(' ', 0, 0).toInt(), state_->count.matchCount);
    QVERIFY(state_->count.matchCount >= 1);
  }

  void countsShowTheirTotalInMemo1() {
    Write("1213A;\r\n3211A;\r\n2021B;\r\n4150A;\r\n");
    Click("Button1");
    Click("Button8");
    QCOMPARE(Memo()->toPlainText(),
             QString::fromUtf8("4 ligne(s) d'actions des maladies sélectionnées"));
    Click("Button9");
    // The four lines are named A, A, B, A, and the total is 3: neighbouring lines with one name
    // count as one disease, but the A after B counts again. Counting distinct names would give 2.
    QCOMPARE(Memo()->toPlainText(), QString::fromUtf8("3 maladies sélectionnées"));
    QCOMPARE(Memo()->textCursor().position(), 0);
  }

  void aCountThatFailsKeepsItsLastTotal() {
    Write("1213A;\r\n1213B;\r\n12;\r\n");
    Click("Button1");
    Trigger("Partieducorps1");
    const auto seen = CloseNextBox(scope_.get());
    Click("Button9");
    QCOMPARE(seen->text, QString::fromUtf8("';' n'est pas une valeur entière correcte."));
    // The third record, "12;", has a semicolon where a digit is read, so the count stops there.
    // The two records before it were counted, and that total must replace the list of body parts
    // that stood in Memo1.
    QCOMPARE(Memo()->toPlainText(), QString::fromUtf8("2 maladies sélectionnées"));
  }

  void aCountBeforeInitialisationLeavesMemo1() {
    Trigger("Partieducorps1");
    const auto again = CloseNextBox(scope_.get());
    Click("Button8");
    QVERIFY(!again->text.isEmpty());
    // The list of body parts has three lines, so two line breaks: no total took its place.
    QCOMPARE(Memo()->toPlainText().count('\n'), 2);
  }

  // A reader that does not read (a pager showing its first screen, a paused terminal) must not
  // freeze the window: the count returns, a box opens on the next click, and every byte comes
  // in order once the reader reads.
  void aCountOnAnUnreadPipeLeavesTheWindowAnswering() {
    std::string base;
    for (int i = 0; i < 3000; ++i) base += "1213MALADIE " + std::to_string(i) + ";\r\n";
    Write(base);
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    // Should the window block after all, closing the reader unblocks it and the test fails.
    std::atomic<bool> answered = false;
    std::thread watchdog([&] {
      // Gives the window about ten seconds, in steps of 10 ms so that the watchdog ends soon after
      // the answer comes.
      for (int i = 0; i < 1000 && !answered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!answered) ::shutdown(ends[0], SHUT_RDWR), ::close(std::exchange(ends[0], -1));
    });
    maladies::ProgramState state;
    std::string read;
    // Declared outside the block below, as it must still be reading while the console's end, at
    // the close of that block, writes out what waits.
    std::thread reader;
    {
      maladies::FdConsole console(ends[1]);
      // Made after the console and so destroyed before it: the form never outlives the console it
      // writes to.
      maladies::TForm1 form(state, console);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
      QTest::mouseClick(form.findChild<QPushButton*>("Button8"), Qt::LeftButton);
      const auto seen = CloseNextBox(scope_.get());
      QTest::mouseClick(form.findChild<QPushButton*>("Button7"), Qt::LeftButton);
      QVERIFY(seen->shown);
      QTest::qWait(2000);  // nobody reads for two seconds; the window goes on
      // One more command while the pipe is still unread; its echo has to come last in what the
      // reader gets.
      QTest::mouseClick(form.findChild<QPushButton*>("Button5"), Qt::LeftButton);
      answered = true;
      watchdog.join();
      // The watchdog sets this end to -1 when it closes it. It is looked at only after the join,
      // when no other thread can still change it.
      QVERIFY(ends[0] >= 0);
      // The descriptor is copied into the thread, which fills read alone; the test looks at that
      // text only after the join.
      reader = std::thread([&read, fd = ends[0]] {
        char block[65536];
        for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
          read.append(block, static_cast<std::size_t>(got));
        }
      });
    }
    // The console's end has written what still waited; the reader now meets the pipe's end.
    ::close(ends[1]);
    // The reader stops when read() returns 0, which a pipe gives only once its writing end is
    // closed. Joining before that close would wait forever.
    reader.join();
    ::close(ends[0]);
    // What the same commands write through the core alone.
    maladies::ProgramState core;
    maladies::StringConsole expected;
    maladies::Initialise(core.store, core.criteria, expected, DataFile());
    maladies::CountMatches(maladies::CountKind::ActionLines, core.store, core.criteria, core.scan,
                           core.count, expected);
    // The echo of Button5, the last command clicked. The box of Button7 has no counterpart here,
    // as it writes nothing to the console.
    expected.WriteLine("Donnee");
    expected.Flush();
    // The sizes come first because they make a short message; the texts themselves would be too
    // long to print when they differ.
    QCOMPARE(read.size(), expected.text().size());
    QVERIFY(read == expected.text());
  }

  void closingTheWindowEndsTheEventLoop() {
    // Runs once the loop has started, since closing the window before exec() would leave nothing
    // to end the loop.
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    // If the close does not end the loop, this does after five seconds, with a status that fails
    // the comparison.
    QTimer::singleShot(5000, qApp, [] { QApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
  }

 private:
  static std::filesystem::path DataFile() {
    // Depends on the current directory at each call, so no test may change it after
    // initTestCase().
    return std::filesystem::current_path() / "enr_mal_0.txt";
  }

  static QString CaptionOf(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    // A control of any other kind has no caption as far as the tests are concerned, and gives an
    // empty text.
    return {};
  }

  QPushButton* Button(const QString& name) { return form_->findChild<QPushButton*>(name); }
  QPlainTextEdit* Memo() { return form_->findChild<QPlainTextEdit*>("Memo1"); }
  // The click is handled before this returns, so a test can check its effect on the next line. If
  // the command opens a box with exec(), this returns only once the box is closed: CloseNextBox()
  // must be called first.
  void Click(const QString& name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

  void Trigger(const QString& item) {
    auto* action = form_->findChild<QAction*>(item);
    // A failed check returns from this helper alone: the test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(action);
    // Runs the item's command directly, without opening its menu.
    action->trigger();
  }

  // Types the value into Donnee and presses "Valeur choisie".
  void Type(const QString& text) {
    auto* field = form_->findChild<QLineEdit*>("Donnee");
    field->clear();
    // Typed key by key, so the text passes through what the field does with keys, as setText()
    // would not.
    QTest::keyClicks(field, text);
    Click("Button5");
  }

  // Binary mode writes the bytes just as the test gives them. Any earlier file is replaced, and
  // the stream closes at the end of the statement, so the data is complete before the next click
  // reads it.
  void Write(const std::string& text) { std::ofstream(DataFile(), std::ios::binary) << text; }

  void Flush() { console_->Flush(); }

  QTemporaryDir data_;
  std::unique_ptr<QObject> scope_;  // what a test leaves running ends with it
  std::unique_ptr<maladies::ProgramState> state_;
  std::unique_ptr<maladies::StringConsole> console_;
  // Last of the members, so destroyed first, before the console and the state that it refers to.
  std::unique_ptr<maladies::TForm1> form_;
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
