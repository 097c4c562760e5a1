// The console window in a real X server beside the real window "Expert", fed by the program's
// own console on a file: what it shows against what standard output got, its place, its menus,
// the dialogs it opens, its search, and what a screen reader is told.
#include <fcntl.h>   // open
#include <unistd.h>  // close

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>  // std::none_of
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/console_text.h"
#include "app/console_view.h"
#include "app/console_window.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/tform1.h"
#include "base/windows1252.h"
#include "console/fd_console.h"

using maladies::ConsoleText;
using maladies::ConsoleView;
using maladies::ConsoleWindow;
using maladies::FromWindows1252;
using Position = maladies::ConsoleText::Position;

namespace {

constexpr QRect kExpertBounds(205, 121, 544, 371);

// Standard output read as Windows-1252 by Qt's own decoder (ICU on Debian), apart from the
// program's table.
QString Decoded(const std::string& bytes) {
  QStringDecoder decoder("windows-1252");
  return decoder.decode(QByteArray::fromStdString(bytes));
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// What the view told a screen reader: the caret's moves, the text that came, and, for each view,
// the text that a screen reader would hold if it kept a copy from what it is told.
struct Heard {
  std::vector<int> carets;
  QStringList inserted;
  std::map<const QObject*, QString> copies;
};
Heard heard;

void Listen(QAccessibleEvent* event) {
  if (!qobject_cast<ConsoleView*>(event->object())) return;
  QString& copy = heard.copies[event->object()];
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
      heard.carets.push_back(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
      break;
    case QAccessible::TextInserted: {
      const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      heard.inserted << inserted->textInserted();
      copy.insert(inserted->changePosition(), inserted->textInserted());
      break;
    }
    case QAccessible::TextRemoved: {
      const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
      copy.remove(removed->changePosition(), removed->textRemoved().size());
      break;
    }
    default:
      break;
  }
}

// Answers the next dialog that opens, as a user would: a file dialog with the file, a box (the
// question whether to replace a file, a failure) with its first button. The timer belongs to
// scope, so a dialog that never opens stops no later test.
void AnswerDialogs(QObject* scope, const QString& file, QStringList* boxes = nullptr) {
  auto* timer = new QTimer(scope);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [file, boxes] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // Typed into its field, as a user types a name: selectFile leaves the field alone while
      // it has the focus.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (name == nullptr) return;
      name->setText(file);
      // As the dialog's own button does (accept() is its slot), once this timer's turn is over:
      // a timer is not run again while it runs, and the dialog may ask a question.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (boxes) *boxes << box->text();
      box->button(box->standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok)
          ->click();
    }
  });
  timer->start();
}

}  // namespace

class ConsoleWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    maladies::PrepareApplication();
    // Qt's own dialogs, which the test can answer, whatever the desktop offers.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(data_.isValid());
    QDir::setCurrent(data_.path());
    // The accessibility bus of the session the test runs in says when a screen reader would be
    // told; the handler then hears what the bus would be told.
    QAccessible::installUpdateHandler(Listen);
    // The bus starts when a client first asks for it, as a screen reader does.
    QCOMPARE(QProcess::execute("dbus-send", {"--session", "--dest=org.a11y.Bus", "--print-reply",
                                             "/org/a11y/bus", "org.a11y.Bus.GetAddress"}),
             0);
    QTRY_VERIFY(QAccessible::isActive());
  }

  void init() { Open(true); }

  void cleanup() { Close(); }

  void bothWindowsStandApartOnTheScreen() {
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Console — maladies"));
    QCOMPARE(form_->frameGeometry(), kExpertBounds);
    const QRect console = window_->frameGeometry();
    QVERIFY2(!console.intersects(kExpertBounds), qPrintable(Shown(console)));
    QVERIFY(window_->screen()->availableGeometry().contains(console));
  }

  void itIsPlacedClearOfExpert_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<bool>("clear");
    QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << true;
    QTest::newRow("1280x1024 under a panel") << QRect(0, 32, 1280, 992) << true;
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << true;
    QTest::newRow("2560x1440") << QRect(0, 0, 2560, 1440) << true;
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << true;
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << false;
    QTest::newRow("640x480") << QRect(0, 0, 640, 480) << false;
  }

  void itIsPlacedClearOfExpert() {
    QFETCH(QRect, screen);
    QFETCH(bool, clear);
    const QRect bounds = maladies::ConsoleWindowBounds(kExpertBounds, screen);
    QVERIFY2(screen.contains(bounds), qPrintable(Shown(bounds)));
    QCOMPARE(!bounds.intersects(kExpertBounds), clear);
    // Room for a report's lines wherever the screen has it.
    QVERIFY(bounds.width() >= std::min(480, screen.width()));
    QVERIFY(bounds.height() >= std::min(240, screen.height()));
  }

  void theSessionShowsWhatStandardOutputGot() {
    Base();
    Click("Button1");
    Trigger("Dfinitiondunom1");
    Type("GRI");
    Trigger("Recherche2");
    for (int i = 0; i < 100 && text_->Text().find(kSeenAll) == std::string::npos; ++i) {
      Click("suivante");
    }
    QVERIFY(text_->Text().find(kSeenAll) != std::string::npos);
    Click("Button8");
    Click("Button9");
    Trigger("Partieducorps1");
    Type("1");
    Trigger("Recherche1");
    for (const char* button : {"Button7", "Button6"}) {
      QStringList boxes;
      AnswerDialogs(scope_.get(), {}, &boxes);
      Click(button);
      QTRY_COMPARE(boxes.size(), 1);
      scope_ = std::make_unique<QObject>();
    }
    std::filesystem::remove("enr_mal_0.txt");
    QStringList boxes;
    AnswerDialogs(scope_.get(), {}, &boxes);
    Click("Button1");
    QCOMPARE(boxes, QStringList{"Fichier introuvable."});
    console_->Finish();

    const QString output = Decoded(ReadAll(output_));
    QVERIFY(output.count('\n') > 10'000);
    // Whole, as a screen reader reads it.
    QAccessibleTextInterface* read = Accessible()->textInterface();
    QCOMPARE(read->characterCount(), static_cast<int>(output.size()));
    QVERIFY(read->text(0, read->characterCount()) == output);
    // Line for line, as the view shows it and a screen reader reads it.
    QStringList lines = output.split('\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(text_->Rows(), static_cast<std::uint64_t>(lines.size()));
    int start = 0;
    for (qsizetype row = 0; row < lines.size(); ++row) {
      QCOMPARE(FromWindows1252(text_->Row(static_cast<std::uint64_t>(row), scratch_)), lines[row]);
      int from = -1;
      int to = -1;
      const QString line = read->textAtOffset(start, QAccessible::LineBoundary, &from, &to);
      if (line != lines[row] + '\n' || from != start) {
        QFAIL(qPrintable(QString("line %1 reads \"%2\" at %3").arg(row).arg(line).arg(from)));
      }
      start = to;
    }
  }

  void expertLooksTheSameWithAndWithoutTheConsoleWindow() {
    MovePointerAway();
    const QImage with = ExpertOnScreen();
    Close();
    Open(false);
    MovePointerAway();
    const QImage without = ExpertOnScreen();
    QCOMPARE(with.size(), kExpertBounds.size());
    QVERIFY(with == without);
  }

  void theCaretGoesToTheFirstLineOfEachCommand() {
    Write("1213GRIPPE;\r\n2121ANGINE;\r\n");
    heard = {};
    std::vector<std::uint64_t> starts;
    for (const char* button : {"Button1", "Button9", "Button5", "Button8"}) {
      starts.push_back(text_->Size());
      const std::string before = text_->Text();
      Click(button);
      QTRY_COMPARE(heard.carets.size(), starts.size());
      QCOMPARE(View()->offsetOf(View()->caret()), starts.back());
      QCOMPARE(static_cast<std::uint64_t>(heard.carets.back()), starts.back());
      QCOMPARE(heard.inserted.back(), FromWindows1252(text_->Text().substr(before.size())));
      QCOMPARE(Accessible()->textInterface()->cursorPosition(), static_cast<int>(starts.back()));
    }
  }

  void theViewFollowsTheEndUntilScrolledUp() {
    Base();
    Click("Button1");
    Click("Button8");
    QTRY_VERIFY(LastRowShows());
    QVERIFY(View()->following());
    auto* follow = View()->findChild<QToolButton*>("followButton");
    QVERIFY(!follow->isVisible());

    View()->verticalScrollBar()->setValue(10);
    QVERIFY(!View()->following());
    QVERIFY(follow->isVisible());
    ClickAndWaitForTheView("Button5");
    QCOMPARE(View()->firstShownRow(), std::uint64_t{10});
    QVERIFY(!LastRowShows());
    QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(View()->following());
    QVERIFY(LastRowShows());
    QCOMPARE(View()->caret(), text_->End());

    View()->verticalScrollBar()->setValue(0);
    QVERIFY(follow->isVisible());
    QTest::mouseClick(follow, Qt::LeftButton);
    QVERIFY(View()->following());
    QVERIFY(LastRowShows());
    Click("Button9");
    QTRY_VERIFY(LastRowShows());
  }

  // As in a text field, whatever the length of the text: a count writes 340,000 lines, and
  // Home must not take a reader to the first of them.
  void theKeysMoveTheCaretAsInATextField_data() {
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("fromColumn");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");
    // Whether the view then follows the end: Ctrl+End says so, and so does a caret moved to the
    // last rows, which scrolls the view to the end.
    QTest::addColumn<bool>("following");
    const auto row = [](const char* name, int fromRow, int fromColumn, Qt::Key key,
                        Qt::KeyboardModifiers modifiers, int toRow, int toColumn,
                        bool following = false) {
      QTest::newRow(name) << fromRow << fromColumn << int{key}
                          << static_cast<int>(modifiers.toInt()) << toRow << toColumn << following;
    };
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    row("Home: the line's start", 1500, 5, Qt::Key_Home, kNone, 1500, 0);
    row("End: the line's end", 1500, 5, Qt::Key_End, kNone, 1500, 21);
    row("End of the last line", 2002, 3, Qt::Key_End, kNone, 2002, 21, true);
    row("Ctrl+Home: the text's start", 1500, 5, Qt::Key_Home, kCtrl, 0, 0);
    row("Ctrl+End: the text's end", 1500, 5, Qt::Key_End, kCtrl, 2003, 0, true);
    row("Ctrl+Right: the next word", 1, 0, Qt::Key_Right, kCtrl, 1, 13);
    row("Ctrl+Right: past the punctuation", 1, 19, Qt::Key_Right, kCtrl, 1, 29);
    row("Ctrl+Right after the last word: the line's end", 1, 29, Qt::Key_Right, kCtrl, 1, 36);
    row("Ctrl+Right at a line's end: the next line", 1, 36, Qt::Key_Right, kCtrl, 2, 0);
    row("Ctrl+Left inside a word: its start", 1, 14, Qt::Key_Left, kCtrl, 1, 13);
    row("Ctrl+Left at a word's start: the word before", 1, 13, Qt::Key_Left, kCtrl, 1, 0);
    row("Ctrl+Left past the punctuation", 1, 29, Qt::Key_Left, kCtrl, 1, 19);
    row("Ctrl+Left at a line's start: the line before's end", 1, 0, Qt::Key_Left, kCtrl, 0, 22);
    row("Ctrl+Left at the text's start", 0, 0, Qt::Key_Left, kCtrl, 0, 0);
    row("Ctrl+Right at the text's end", 2003, 0, Qt::Key_Right, kCtrl, 2003, 0, true);
    row("Down: the same column", 1, 5, Qt::Key_Down, kNone, 2, 5);
    row("Up to a shorter line: its end", 1, 30, Qt::Key_Up, kNone, 0, 22);
  }

  void theKeysMoveTheCaretAsInATextField() {
    QFETCH(int, fromRow);
    QFETCH(int, fromColumn);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    QFETCH(bool, following);
    std::string lines = "Un instant, je cherche\nDenomination de la maladie : GRIPPE;\n";
    for (int i = 2; i <= 2002; ++i) lines += "maladie numero : " + std::to_string(i) + "\n";
    text_->Append(lines);
    QTRY_COMPARE(heard.carets.size(), std::size_t{1});
    const auto at = [this](int row, int column) {
      return text_->RowStart(static_cast<std::uint64_t>(row)) + static_cast<Position>(column);
    };
    View()->verticalScrollBar()->setValue(10);
    View()->select(at(fromRow, fromColumn), at(fromRow, fromColumn));
    QTest::keyClick(View(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers::fromInt(modifiers));
    const Position caret = View()->caret();
    QCOMPARE(QPoint(static_cast<int>(caret - text_->RowStart(text_->RowOf(caret))),
                    static_cast<int>(text_->RowOf(caret))),
             QPoint(toColumn, toRow));
    QVERIFY(!View()->hasSelection());
    QCOMPARE(View()->following(), following);
    // With Shift, the same move selects from where the caret stood.
    View()->select(at(fromRow, fromColumn), at(fromRow, fromColumn));
    QTest::keyClick(View(), static_cast<Qt::Key>(key),
                    Qt::KeyboardModifiers::fromInt(modifiers) | Qt::ShiftModifier);
    QCOMPARE(View()->caret(), caret);
    QCOMPARE(View()->anchor(), at(fromRow, fromColumn));
  }

  // On a character, left of its middle: before it; right of it: after it.
  void aClickPutsTheCaretByTheCharacter() {
    text_->Append("Denomination de la maladie : GRIPPE;\n");
    QTRY_COMPARE(heard.carets.size(), std::size_t{1});
    const Position g = text_->Begin() + 29;
    const QRect character = View()->characterRect(g);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(character.left() + 1, character.center().y()));
    QCOMPARE(View()->caret(), g);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(character.right(), character.center().y()));
    QCOMPARE(View()->caret(), g + 1);
  }

  void saveAsWritesTheTextInUtf8() {
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    Type("tête € Ω");  // Ω has no byte: "?"
    const QString saved = data_.filePath("console saved.txt");
    QVERIFY(std::ofstream(QFile::encodeName(saved).toStdString()) << "an older text, longer");
    QStringList boxes;
    AnswerDialogs(scope_.get(), saved, &boxes);
    window_->findChild<QAction*>("saveAsAction")->trigger();
    std::string utf8;
    maladies::AppendUtf8(utf8, text_->Text());
    QCOMPARE(QString::fromStdString(ReadAll(QFile::encodeName(saved).toStdString())),
             QString::fromStdString(utf8));
    QVERIFY(QString::fromStdString(utf8).endsWith(QString::fromUtf8("tête € ?\n")));
    // Qt's question whether to replace the file, and nothing else.
    QCOMPARE(boxes.size(), 1);
    // No new file left beside it.
    QCOMPARE(QDir(data_.path()).entryList(QDir::Files),
             (QStringList{"console saved.txt", "enr_mal_0.txt", "stdout"}));
  }

  void chooseBaseChangesWhatTheNextInitialisationReads() {
    QVERIFY(QDir(data_.path()).mkdir("autre"));
    const QString base = data_.filePath("autre/ma base.txt");
    QVERIFY(std::ofstream(QFile::encodeName(base).toStdString(), std::ios::binary)
            << "1213GRIPPE;\r\n");
    AnswerDialogs(scope_.get(), base);
    window_->findChild<QAction*>("chooseBaseAction")->trigger();
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Console — maladies — ma base.txt"));
    QCOMPARE(state_->dataFile, std::filesystem::path(QFile::encodeName(base).toStdString()));
    // The folder holds no enr_mal_0.txt: only the chosen base can load.
    Click("Button1");
    QVERIFY(text_->Text().ends_with("Les maladies sont enregistrees\n"));
  }

  void theFindBarFindsIgnoringCaseAndAccents_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("row");  // where the match is
    QTest::newRow("grippe") << "grippe" << false << "GRIPPE"
                            << "GRIPPE;";
    QTest::newRow("an accent the text lacks")
        << QString::fromUtf8("DÉNOMINATION") << false << "Denomination"
        << "Denomination de la maladie : ";
    QTest::newRow("an accent the search lacks")
        << "TETE" << false << QString::fromUtf8("Tête") << QString::fromUtf8("Tête de liste");
    QTest::newRow("backwards from the end") << "numero" << true << "numero"
                                            << "maladie numero : 1";
    QTest::newRow("nowhere") << "rougeole" << false << ""
                             << "";
    QTest::newRow("a character the console cannot hold") << QString::fromUtf8("Ω") << false << ""
                                                         << "";
  }

  void theFindBarFindsIgnoringCaseAndAccents() {
    QFETCH(QString, typed);
    QFETCH(bool, backwards);
    QFETCH(QString, selected);
    QFETCH(QString, row);
    Write("1213GRIPPE;\r\n2121ANGINE;\r\n");
    Click("Button1");
    Type(QString::fromUtf8("Tête de liste"));  // no criterion chosen: only echoed
    Trigger("Dfinitiondunom1");
    Type("GRI");
    const std::size_t carets = heard.carets.size();
    Trigger("Recherche2");
    // The view has taken the search's lines once it has told where its caret went.
    QTRY_COMPARE(heard.carets.size(), carets + 1);
    window_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    if (backwards) QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
    QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
    auto* field = window_->findChild<QLineEdit*>("findField");
    QTRY_VERIFY(field->hasFocus());
    // Typed, or pasted for what a keyboard cannot type.
    field->insert(typed);
    QTest::keyClick(field, Qt::Key_Return, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(View()->selectedText(), selected);
    const auto* status = window_->findChild<QLabel*>("findStatus");
    QCOMPARE(status->text(), selected.isEmpty() ? QString("Introuvable") : QString());
    if (!selected.isEmpty()) {
      QCOMPARE(FromWindows1252(text_->Row(text_->RowOf(View()->caret()), scratch_)), row);
    }
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!window_->findChild<QWidget*>("findBar")->isVisible());
    QVERIFY(View()->hasFocus());
  }

  void closingEitherWindowEndsTheProgram_data() {
    QTest::addColumn<bool>("console");
    QTest::newRow("Expert") << false;
    QTest::newRow("Console — maladies") << true;
  }

  void closingEitherWindowEndsTheProgram() {
    QFETCH(bool, console);
    QWidget* closed = console ? static_cast<QWidget*>(window_.get()) : form_.get();
    QTimer::singleShot(0, closed, [closed] { closed->close(); });
    QTimer::singleShot(5000, qApp, [] { QApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form_->isVisible());
  }

  // Whichever goes first: the console window takes its key off "Expert" when it goes, and
  // "Expert", which owns that key, may go before it.
  void theWindowsGoInEitherOrder_data() {
    QTest::addColumn<bool>("expertFirst");
    QTest::newRow("the console window first") << false;
    QTest::newRow("Expert first") << true;
  }

  void theWindowsGoInEitherOrder() {
    QFETCH(bool, expertFirst);
    auto form = std::make_unique<maladies::TForm1>(*state_, *console_);
    auto window = std::make_unique<ConsoleWindow>(*text_, *state_, *form);
    QVERIFY(form->findChild<QShortcut*>("toConsoleShortcut"));
    if (expertFirst) {
      form.reset();
      window.reset();
    } else {
      window.reset();
      QVERIFY(!form->findChild<QShortcut*>("toConsoleShortcut"));
    }
  }

  void oneKeyGoesFromOneWindowToTheOther() {
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    // Nothing else happened on the way.
    QCOMPARE(text_->Size(), std::uint64_t{0});
  }

  void menusAreInFrenchWithTheStandardKeys_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("key");
    const auto row = [](const char* action, const char* menu, const char* caption,
                        const QKeySequence& key) {
      QTest::newRow(action) << QString::fromUtf8(menu) << QString::fromUtf8(caption) << key;
    };
    row("chooseBaseAction", "Fichier", "Choisir la base…", QKeySequence::Open);
    row("saveAsAction", "Fichier", "Enregistrer la console sous…", QKeySequence::SaveAs);
    row("quitAction", "Fichier", "Quitter", QKeySequence::Quit);
    row("copyAction", "Édition", "Copier", QKeySequence::Copy);
    row("selectAllAction", "Édition", "Tout sélectionner", QKeySequence::SelectAll);
    row("findAction", "Édition", "Rechercher…", QKeySequence(Qt::CTRL | Qt::Key_F));
    row("findNextAction", "Édition", "Rechercher le suivant", QKeySequence::FindNext);
    row("findPreviousAction", "Édition", "Rechercher le précédent", QKeySequence::FindPrevious);
    row("clearAction", "Édition", "Effacer la console", QKeySequence());
    row("zoomInAction", "Affichage", "Agrandir le texte", QKeySequence(Qt::CTRL | Qt::Key_Plus));
    row("zoomOutAction", "Affichage", "Réduire le texte", QKeySequence(Qt::CTRL | Qt::Key_Minus));
    row("toExpertAction", "Affichage", "Aller à la fenêtre « Expert »", QKeySequence(Qt::Key_F6));
  }

  void menusAreInFrenchWithTheStandardKeys() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, key);
    auto* action = window_->findChild<QAction*>(QTest::currentDataTag());
    QVERIFY(action);
    QCOMPARE(action->text().remove('&'), caption);
    QCOMPARE(action->shortcuts().value(0), key);
    QStringList menus;
    for (QObject* owner : action->associatedObjects()) {
      if (auto* shown = qobject_cast<QMenu*>(owner)) menus << shown->title().remove('&');
    }
    QVERIFY2(menus.contains(menu), qPrintable(menus.join(", ")));
  }

  void theKeysOfTheMenusWork() {
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    window_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    View()->setFocus();
    QTest::keySequence(View(), QKeySequence::SelectAll);
    QCOMPARE(View()->selectedText(), FromWindows1252(text_->Text()));
    QTest::keySequence(View(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), FromWindows1252(text_->Text()));
    const qreal points = View()->font().pointSizeF();
    QTest::keySequence(View(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QCOMPARE(View()->font().pointSizeF(), points + 1);
    QTest::keySequence(View(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    QCOMPARE(View()->font().pointSizeF(), points + 2);
    QTest::keySequence(View(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QCOMPARE(View()->font().pointSizeF(), points + 1);
    QTest::keySequence(View(), QKeySequence(Qt::CTRL | Qt::Key_0));
    QCOMPARE(View()->font().pointSizeF(), points);
  }

  void clearingForgetsWhatWasShown() {
    Write("1213GRIPPE;\r\n");
    Click("Button1");
    window_->findChild<QAction*>("clearAction")->trigger();
    QCOMPARE(text_->Size(), std::uint64_t{0});
    QCOMPARE(View()->caret(), text_->Begin());
    Click("Button5");
    QCOMPARE(text_->Text(), std::string("Donnee\n"));
  }

  void aScreenReaderReadsAReadOnlyTextNamedConsole() {
    QAccessibleInterface* console = Accessible();
    QCOMPARE(console->role(), QAccessible::EditableText);
    QCOMPARE(console->text(QAccessible::Name), QString("Console"));
    QVERIFY(console->state().readOnly);
    QVERIFY(!console->state().editable);
    QVERIFY(console->state().multiLine);
    QVERIFY(console->state().focusable);
    QCOMPARE(console->textInterface()->characterCount(), 0);
    Click("Button5");
    QAccessibleTextInterface* read = console->textInterface();
    QCOMPARE(read->text(0, read->characterCount()), QString("Donnee\n"));
    int from = -1;
    int to = -1;
    QCOMPARE(read->textAtOffset(2, QAccessible::WordBoundary, &from, &to), QString("Donnee"));
    QCOMPARE(from, 0);
    QCOMPARE(to, 6);
    QCOMPARE(read->textAtOffset(3, QAccessible::CharBoundary, &from, &to), QString("n"));
    // One run of attributes holds the whole line: a screen reader reads a line as far as it goes.
    QCOMPARE(read->attributes(3, &from, &to), QString());
    QCOMPARE(from, 0);
    QCOMPARE(to, read->characterCount());
    // A screen reader moves the caret and selects as the keyboard does.
    read->setSelection(0, 1, 3);
    QCOMPARE(View()->selectedText(), QString("on"));
    QCOMPARE(read->selectionCount(), 1);
  }

  // What a screen reader asks for around an offset: the character, the word or the line there,
  // before or after it, and where each starts and ends.
  void aScreenReaderReadsAroundAnOffset_data() {
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("step");  // -1 before, 0 at, 1 after
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const auto row = [](const char* name, QAccessible::TextBoundaryType boundary, int step,
                        int offset, const char* piece, int from, int to) {
      QTest::newRow(name) << int{boundary} << step << offset << QString(piece) << from << to;
    };
    // "Un instant, je cherche\n" is 0 to 23, "maladie numero : 1\n" 23 to 42.
    row("the character", QAccessible::CharBoundary, 0, 3, "i", 3, 4);
    row("the character before", QAccessible::CharBoundary, -1, 3, " ", 2, 3);
    row("the character after", QAccessible::CharBoundary, 1, 3, "n", 4, 5);
    row("no character past the end", QAccessible::CharBoundary, 1, 41, "", 42, 42);
    row("the word", QAccessible::WordBoundary, 0, 5, "instant", 3, 10);
    row("the word after", QAccessible::WordBoundary, 1, 5, ",", 10, 11);
    row("the word before", QAccessible::WordBoundary, -1, 5, " ", 2, 3);
    row("the line", QAccessible::LineBoundary, 0, 25, "maladie numero : 1\n", 23, 42);
    row("the line before", QAccessible::LineBoundary, -1, 25, "Un instant, je cherche\n", 0, 23);
    row("no line after the last", QAccessible::LineBoundary, 1, 25, "", 42, 42);
    row("no line before the first", QAccessible::LineBoundary, -1, 3, "", -1, -1);
    row("the whole text", QAccessible::NoBoundary, 0, 3,
        "Un instant, je cherche\nmaladie numero : 1\n", 0, 42);
  }

  void aScreenReaderReadsAroundAnOffset() {
    QFETCH(int, boundary);
    QFETCH(int, step);
    QFETCH(int, offset);
    QFETCH(QString, piece);
    QFETCH(int, from);
    QFETCH(int, to);
    text_->Append("Un instant, je cherche\nmaladie numero : 1\n");
    QTRY_COMPARE(heard.carets.size(), std::size_t{1});
    QAccessibleTextInterface* read = Accessible()->textInterface();
    const auto kind = static_cast<QAccessible::TextBoundaryType>(boundary);
    int start = -2;
    int end = -2;
    const QString got = step < 0   ? read->textBeforeOffset(offset, kind, &start, &end)
                        : step > 0 ? read->textAfterOffset(offset, kind, &start, &end)
                                   : read->textAtOffset(offset, kind, &start, &end);
    QCOMPARE(got, piece);
    QCOMPARE(start, from);
    QCOMPARE(end, to);
  }

  void theFirstRowSaysHowManyLinesWentPastTheBound() {
    ConsoleText small(3);
    ConsoleView shown(small);
    for (int i = 0; i < 5; ++i) small.Append("ligne " + std::to_string(i) + "\n");
    QTRY_COMPARE(shown.rowText(1), QString("ligne 2"));
    QCOMPARE(shown.rowText(0),
             QString::fromUtf8("… 2 lignes plus anciennes ne sont plus montrées : la fenêtre "
                               "garde les 3 dernières lignes de la console."));
  }

  // Past the bound the oldest lines go, and every offset moves with them: a screen reader that
  // keeps what it is told holds the text as it is, its line on dropped lines included, whether
  // a command drops lines it knew, or those and some of its own too.
  void aScreenReaderIsToldOfTheLinesThatGo() {
    ConsoleText small(3);
    ConsoleView shown(small);
    std::vector<std::string> appended{"ligne 0\n", "ligne 1\nligne 2\n", "ligne 3\n",
                                      "ligne 4\nligne 5\nligne 6\nligne 7\n"};
    // Up to ten lines dropped and more, where the line on dropped lines grows by a digit.
    for (int line = 8; line < 16; ++line)
      appended.push_back("ligne " + std::to_string(line) + "\n");
    for (const std::string& lines : appended) {
      small.Append(lines);
      QTRY_COMPARE(heard.copies[&shown], FromWindows1252(small.Text()));
    }
    QVERIFY(small.DroppedLines() > 10);
    shown.clear();
    QCOMPARE(heard.copies[&shown], QString());
  }

  void aControlCharacterShowsAsItsPicture() {
    ConsoleText small;
    ConsoleView shown(small);
    small.Append("A\x1B[2JB\x7F\n");
    QCOMPARE(shown.rowText(0), QString::fromUtf8("A␛[2JB␡"));
  }

  void theCommandLineAsksForTheWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("window");
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("--fenetre-console") << QStringList{"--fenetre-console"} << true;
    QTest::newRow("with --base") << QStringList{"--base", "b.txt", "--fenetre-console"} << true;
    QTest::newRow("--base alone") << QStringList{"--base", "b.txt"} << false;
  }

  void theCommandLineAsksForTheWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, window);
    std::vector<std::string> given{"maladies"};
    for (const QString& argument : arguments) given.push_back(argument.toStdString());
    const maladies::CommandLine line = maladies::ParseCommandLine(given);
    QVERIFY(!line.exitStatus);
    QCOMPARE(line.consoleWindow, window);
    const maladies::CommandLine help = maladies::ParseCommandLine({"maladies", "--help"});
    QVERIFY(help.output.contains("--fenetre-console"));
  }

 private:
  // The report that ends a pass.
  static constexpr std::string_view kSeenAll =
      "\nVous avez visualise toutes les maladies considerees\n";

  // The program as main makes it, with or without its console window; standard output is a
  // file of the test's folder.
  void Open(bool withConsoleWindow) {
    scope_ = std::make_unique<QObject>();
    state_ = std::make_unique<maladies::ProgramState>();
    text_ = std::make_unique<ConsoleText>();
    output_ = std::filesystem::path(QFile::encodeName(data_.path()).toStdString()) / "stdout";
    const int fd = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    maladies::FdConsole::Options options;
    if (withConsoleWindow) {
      options.echo = [text = text_.get()](std::string_view bytes) { text->Append(bytes); };
    }
    console_ =
        std::make_unique<maladies::FdConsole>(fd, maladies::FdConsole::Encoding::Bytes, options);
    ::close(fd);
    form_ = std::make_unique<maladies::TForm1>(*state_, *console_);
    if (withConsoleWindow) {
      window_ = std::make_unique<ConsoleWindow>(*text_, *state_, *form_);
      window_->show();
      QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Here no window manager gives "Expert" the keys, as the desktop does for the program
    // (console_accessibility_test checks that it gets them first there).
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    heard = {};
  }

  void Close() {
    scope_.reset();
    window_.reset();
    form_.reset();
    console_.reset();
    text_.reset();
    std::filesystem::remove("enr_mal_0.txt");
  }

  static QString Shown(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }

  // The pointer away from both windows, so that no button shows it over it, and "Expert"
  // painted as it is then.
  void MovePointerAway() {
    QCursor::setPos(1, 1);
    QTRY_COMPARE(QCursor::pos(), QPoint(1, 1));
    const QList<QPushButton*> buttons = form_->findChildren<QPushButton*>();
    QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(),
                             [](const QPushButton* button) { return button->underMouse(); }));
    form_->repaint();
  }

  // Grabbed from the screen, so that the console window would show if it covered any of it.
  QImage ExpertOnScreen() const {
    return form_->screen()
        ->grabWindow(0, kExpertBounds.x(), kExpertBounds.y(), kExpertBounds.width(),
                     kExpertBounds.height())
        .toImage();
  }

  ConsoleView* View() const { return window_->view(); }
  QAccessibleInterface* Accessible() const { return QAccessible::queryAccessibleInterface(View()); }

  bool LastRowShows() const {
    return View()->firstShownRow() + static_cast<std::uint64_t>(View()->shownRows()) >=
           text_->Rows();
  }

  void Click(const char* name) {
    auto* button = form_->findChild<QPushButton*>(name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The command's lines are all in the view once it has told a screen reader where its caret
  // went: it takes every block written before it runs, in one go.
  void ClickAndWaitForTheView(const char* name) {
    const std::size_t carets = heard.carets.size();
    Click(name);
    QTRY_COMPARE(heard.carets.size(), carets + 1);
  }

  void Trigger(const char* item) {
    auto* action = form_->findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
  }

  // Types the value into Donnee and presses "Valeur choisie".
  void Type(const QString& value) {
    auto* field = form_->findChild<QLineEdit*>("Donnee");
    field->setText(value);
    Click("Button5");
  }

  static void Base() {
    std::filesystem::copy_file(SHIPPED_DATA_DIR "/enr_mal_0.txt", "enr_mal_0.txt");
  }
  static void Write(const std::string& base) {
    std::ofstream("enr_mal_0.txt", std::ios::binary) << base;
  }

  QTemporaryDir data_;
  std::unique_ptr<QObject> scope_;
  std::unique_ptr<maladies::ProgramState> state_;
  std::unique_ptr<ConsoleText> text_;
  std::filesystem::path output_;
  std::unique_ptr<maladies::FdConsole> console_;
  std::unique_ptr<maladies::TForm1> form_;
  std::unique_ptr<ConsoleWindow> window_;
  std::string scratch_;
};

QTEST_MAIN(ConsoleWindowTest)
#include "console_window_test.moc"
