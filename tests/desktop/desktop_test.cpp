// The program on the desktop: the command line, read with no display, Qt's own texts in French,
// and the icon of the launcher.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <memory>

#include "app/program_state.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "base/version.h"
#include "search/console.h"

class DesktopTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    maladies::PrepareApplication();
    QVERIFY(maladies::InstallQtFrench());
  }

  void theCommandLineIsRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");  // -1: the window opens
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("dataFile");
    const QString usage = "Utilisation : maladies [options]\n";
    QTest::newRow("nothing") << QStringList{} << -1 << ""
                             << ""
                             << "enr_mal_0.txt";
    QTest::newRow("--base") << QStringList{"--base", "autre/base.txt"} << -1 << ""
                            << ""
                            << "autre/base.txt";
    QTest::newRow("--base=") << QStringList{"--base=/tmp/b.txt"} << -1 << ""
                             << ""
                             << "/tmp/b.txt";
    QTest::newRow("the last --base") << QStringList{"--base", "a", "--base", "b"} << -1 << ""
                                     << ""
                                     << "b";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "maladies " MALADIES_VERSION "\n"
                               << ""
                               << "enr_mal_0.txt";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << "maladies " MALADIES_VERSION "\n"
                        << ""
                        << "enr_mal_0.txt";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << ""
                            << "enr_mal_0.txt";
    QTest::newRow("-h before a wrong one") << QStringList{"-h", "--base", "b"} << 0 << usage << ""
                                           << "enr_mal_0.txt";
    QTest::newRow("unknown option") << QStringList{"--couleur"} << 2 << ""
                                    << "Option inconnue \"couleur\".\n" + usage << "enr_mal_0.txt";
    QTest::newRow("a file alone") << QStringList{"enr_mal_0.txt"} << 2 << ""
                                  << "Argument inattendu : \"enr_mal_0.txt\".\n" + usage
                                  << "enr_mal_0.txt";
    QTest::newRow("--base without its file")
        << QStringList{"--base"} << 2 << ""
        << QString::fromUtf8("Valeur manquante après \"--base\".\n") + usage << "enr_mal_0.txt";
    QTest::newRow("--base empty") << QStringList{"--base", ""} << 2 << ""
                                  << "--base demande un nom de fichier.\n" + usage
                                  << "enr_mal_0.txt";
  }

  void theCommandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, dataFile);
    arguments.prepend("maladies");
    const maladies::CommandLine line = maladies::ParseCommandLine(arguments);
    QCOMPARE(line.exitStatus.value_or(-1), status);
    // The help goes on after its usage line; everything else is whole.
    if (QByteArray(QTest::currentDataTag()).contains("-h")) {
      QVERIFY2(line.output.startsWith(output), qPrintable(line.output));
      QVERIFY(line.output.contains("--base <FICHIER>"));
    } else {
      QCOMPARE(line.output, output);
    }
    QCOMPARE(line.error, error);
    QCOMPARE(QString::fromStdString(line.dataFile.string()), dataFile);
  }

  // --help and --version must work where there is no display at all: the xcb platform asked for
  // with no X server would abort the program if it tried to open its window.
  void helpAndVersionNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "maladies " MALADIES_VERSION "\n"
                               << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Utilisation : "
                            << "";
    QTest::newRow("refused") << QStringList{"-x"} << 2 << ""
                             << "Option inconnue \"x\".\nUtilisation : ";
  }

  void helpAndVersionNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LC_ALL", "C.UTF-8");
    program.setProcessEnvironment(environment);
    program.start(MALADIES_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
    QVERIFY2(error.isEmpty() ? err.isEmpty() : err.startsWith(error), qPrintable(err));
  }

  void theContextMenuOfDonneeSpeaksFrench() {
    maladies::ProgramState state;
    maladies::StringConsole console;
    maladies::TForm1 form(state, console);
    const std::unique_ptr<QMenu> menu(
        form.findChild<QLineEdit*>("Donnee")->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text().remove('&').section('\t', 0, 0);
    }
    QVERIFY2(texts.contains("Annuler"), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains("Coller"), qPrintable(texts.join(", ")));
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}) {
      QVERIFY2(!texts.contains(english), qPrintable(texts.join(", ")));
    }
  }

  // A menu shows no icon for an SVG it cannot draw: the icon must draw at a menu's size, as a
  // light cross on a dark square inside a transparent margin.
  void theIconDraws() {
    QImageReader reader(ICON_FILE);
    reader.setScaledSize({48, 48});
    const QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!icon.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(icon.pixelColor(20, 20), QColor(Qt::white));
    QCOMPARE(icon.pixelColor(6, 40), QColor("#1f6f8b"));
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
