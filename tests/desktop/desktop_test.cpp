// The program on the desktop: the command line, read with no display, what it says where there is
// no display or no base, Qt's own texts in French, and the icon of the launcher and the window.
#include <sys/stat.h>  // mkfifo

#include <csignal>  // SIGTERM

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "base/version.h"
#include "search/console.h"

namespace {

const QByteArray kNoDisplayLine =
    "maladies: aucun affichage graphique (ni DISPLAY ni WAYLAND_DISPLAY) ; lancez maladies depuis "
    "une session de bureau (maladies --help pour l'aide).\n";

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(maladies::PrepareApplication());
    QVERIFY(work_.isValid());
    const std::string work = QFile::encodeName(work_.path()).toStdString();
    // A name that is not UTF-8: the byte 0xE9, "é" in Latin-1 and Windows-1252.
    for (const char* name : {"/base.txt", "/lat\xE9.txt"}) {
      QVERIFY(std::ofstream(work + name) << "1111GRIPPE;\r\n");
    }
    QCOMPARE(mkfifo((work + "/fifo").c_str(), 0600), 0);
  }

  // QTemporaryDir reads names as UTF-8, and could not remove this one.
  void cleanupTestCase() {
    std::filesystem::remove(QFile::encodeName(work_.path()).toStdString() + "/lat\xE9.txt");
  }

  // The window's icon is drawn from pixels built in: preparing the application and drawing the
  // icon loads no plugin that reads an image or draws an icon (the first test to run, before any
  // other reads the SVG).
  void theWindowIconNeedsNoImagePlugin() {
    QVERIFY(!QApplication::windowIcon().pixmap(48, 48).isNull());
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Gui"));
    for (const char* plugins : {"/imageformats/", "/iconengines/", "libQt6Svg"}) {
      QVERIFY2(!mapped.contains(plugins), plugins);
    }
  }

  void theCommandLineIsRead_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("status");  // -1: the window opens
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("dataFile");
    QTest::addColumn<bool>("baseNamed");
    const QString usage = "Utilisation : maladies [options]\n";
    QTest::newRow("nothing") << QByteArrayList{} << -1 << ""
                             << "" << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("--base") << QByteArrayList{"--base", "autre/base.txt"} << -1 << ""
                            << "" << QByteArray("autre/base.txt") << true;
    QTest::newRow("--base=") << QByteArrayList{"--base=/tmp/b.txt"} << -1 << ""
                             << "" << QByteArray("/tmp/b.txt") << true;
    QTest::newRow("the last --base") << QByteArrayList{"--base", "a", "--base", "b"} << -1 << ""
                                     << "" << QByteArray("b") << true;
    QTest::newRow("--base naming the default")
        << QByteArrayList{"--base", "enr_mal_0.txt"} << -1 << ""
        << "" << QByteArray("enr_mal_0.txt") << true;
    // The locale's decoding would turn these bytes into U+FFFD; the name must keep them.
    QTest::newRow("--base with the byte 0xE9")
        << QByteArrayList{"--base", "lat\xE9.txt"} << -1 << ""
        << "" << QByteArray("lat\xE9.txt") << true;
    QTest::newRow("--base= with the byte 0xE9") << QByteArrayList{"--base=/b/lat\xE9"} << -1 << ""
                                                << "" << QByteArray("/b/lat\xE9") << true;
    QTest::newRow("--base in UTF-8") << QByteArrayList{"--base", "lat\xC3\xA9.txt"} << -1 << ""
                                     << "" << QByteArray("lat\xC3\xA9.txt") << true;
    QTest::newRow("--version") << QByteArrayList{"--version"} << 0
                               << "maladies " MALADIES_VERSION "\n"
                               << "" << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("-v") << QByteArrayList{"-v"} << 0 << "maladies " MALADIES_VERSION "\n"
                        << "" << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("--help") << QByteArrayList{"--help"} << 0 << usage << ""
                            << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("-h before a wrong one") << QByteArrayList{"-h", "--base", "b"} << 0 << usage
                                           << "" << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("unknown option") << QByteArrayList{"--couleur"} << 2 << ""
                                    << "maladies: Option inconnue \"couleur\".\n" + usage
                                    << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("a file alone") << QByteArrayList{"enr_mal_0.txt"} << 2 << ""
                                  << "maladies: Argument inattendu : \"enr_mal_0.txt\".\n" + usage
                                  << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("a file alone in UTF-8")
        << QByteArrayList{"t\xC3\xAAte"} << 2 << ""
        << QString::fromUtf8("maladies: Argument inattendu : \"tête\".\n") + usage
        << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("--base without its file")
        << QByteArrayList{"--base"} << 2 << ""
        << QString::fromUtf8("maladies: Valeur manquante après \"--base\".\n") + usage
        << QByteArray("enr_mal_0.txt") << false;
    QTest::newRow("--base empty") << QByteArrayList{"--base", ""} << 2 << ""
                                  << "maladies: --base demande un nom de fichier.\n" + usage
                                  << QByteArray("enr_mal_0.txt") << false;
  }

  void theCommandLineIsRead() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QByteArray, dataFile);
    QFETCH(bool, baseNamed);
    std::vector<std::string> given{"maladies"};
    for (const QByteArray& argument : arguments) given.push_back(argument.toStdString());
    const maladies::CommandLine line = maladies::ParseCommandLine(given);
    QCOMPARE(line.exitStatus.value_or(-1), status);
    // The help goes on after its usage line; everything else is whole.
    if (QByteArray(QTest::currentDataTag()).contains("-h")) {
      QVERIFY2(line.output.startsWith(output), qPrintable(line.output));
      QVERIFY(line.output.contains("--base <FICHIER>"));
    } else {
      QCOMPARE(line.output, output);
    }
    QCOMPARE(line.error, error);
    QCOMPARE(QByteArray::fromStdString(line.dataFile.native()), dataFile);
    QCOMPARE(line.baseNamed, baseNamed);
  }

  // The built program where there is no display at all. --help and --version open none; with
  // nothing else to do, the program says in one line what is missing and ends with 1, where Qt's
  // xcb platform alone would abort. A base that --base names is tried first: one line says why it
  // cannot be opened. The arguments are a shell's words, so that a name can hold any byte; $WORK
  // is a folder with base.txt, the FIFO fifo and a copy of the base named "lat\xE9.txt".
  void withoutADisplay_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("display");   // none when empty
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM, not set when empty
    QTest::addColumn<QString>("wayland");   // WAYLAND_DISPLAY, none when empty
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");  // its start
    QTest::addColumn<QByteArray>("error");   // whole; %1 stands for $WORK
    const auto run = [](const QByteArray& name, const char* words, int status,
                        const QByteArray& output, const QByteArray& error,
                        const char* locale = "C.UTF-8", const char* display = "",
                        const char* platform = "xcb", const char* wayland = "") {
      QTest::newRow(name.constData())
          << QString(words) << QString(locale) << QString(display) << QString(platform)
          << QString(wayland) << status << output << error;
    };
    // The program's own words in the locale's encoding: in C, ASCII without accents; the name
    // keeps its bytes.
    const auto refused = [&](const QByteArray& name, const char* words, const QByteArray& base,
                             const QByteArray& why, const char* locale = "C.UTF-8") {
      const QByteArray said =
          QByteArray(locale) == "C"
              ? "maladies: la base \" " + base + " \" ne peut pas etre ouverte : " + why + ".\n"
              : "maladies: la base « " + base + " » ne peut pas être ouverte : " + why + ".\n";
      run(name, words, 1, {}, said + kNoDisplayLine, locale);
    };
    run("--version", "--version", 0, "maladies " MALADIES_VERSION "\n", {});
    run("--help", "--help", 0, "Utilisation : ", {});
    run("refused", "-x", 2, {},
        "maladies: Option inconnue \"x\".\nUtilisation : maladies [options]\n");
    run("--help, C", "--help", 0,
        "Utilisation : maladies [options]\nSysteme d'analyse des maladies : la fenetre \" Expert "
        "\" porte les commandes, la console (la sortie standard) montre les recherches ; avec "
        "--fenetre-console, la fenetre \" Console - maladies \" la montre aussi.\n",
        {}, "C");
    run("nothing else", "", 1, {}, kNoDisplayLine);
    run("nothing else, C", "", 1, {}, kNoDisplayLine, "C");
    // Qt's xcb platform is the default, and the platforms that need a display name one.
    for (const char* platform : {"", "xcb:option", "wayland", "xcb;wayland"}) {
      run(QByteArray("no display for the platform \"") + platform + "\"", "", 1, {}, kNoDisplayLine,
          "C.UTF-8", "", platform);
    }
    run("a display that does not open", "", 1, {},
        "maladies: l'affichage graphique ne s'ouvre pas (DISPLAY=:65123) ; lancez maladies depuis "
        "une session de bureau (maladies --help pour l'aide).\n",
        "C.UTF-8", ":65123");
    // A Wayland display is a display too, whichever platform then fails to open it.
    for (const char* platform : {"", "wayland"}) {
      run(QByteArray("a Wayland display that does not open, platform \"") + platform + "\"", "", 1,
          {},
          "maladies: l'affichage graphique ne s'ouvre pas (WAYLAND_DISPLAY=wayland-65123) ; "
          "lancez maladies depuis une session de bureau (maladies --help pour l'aide).\n",
          "C.UTF-8", "", platform, "wayland-65123");
    }
    run("a base that opens", "--base \"$WORK/base.txt\"", 1, {}, kNoDisplayLine);
    refused("a missing base", "--base /nonexistent/x.txt", "/nonexistent/x.txt",
            "fichier introuvable");
    refused("a folder", "--base \"$WORK\"", "%1", "c'est un dossier");
    // Opened as the loader opens it, without waiting for a writer.
    refused("a FIFO", "--base \"$WORK/fifo\"", "%1/fifo", "ce n'est pas un fichier ordinaire");
    refused("below a file", "--base \"$WORK/base.txt/x\"", "%1/base.txt/x",
            "une partie du chemin n'est pas un dossier");
    // A name that could drive the terminal is shown without its control characters.
    refused("a name with an escape", "--base \"$(printf '/no\\033[2Jne')\"", "/no?[2Jne",
            "fichier introuvable");
    refused("a name with DEL and a line end", "--base \"$(printf '/no\\177\\nne')\"", "/no??ne",
            "fichier introuvable");
    refused("a missing base, C", "--base /nonexistent/x.txt", "/nonexistent/x.txt",
            "fichier introuvable", "C");
    for (const char* locale : {"C", "C.UTF-8"}) {
      run(QByteArray("a name with the byte 0xE9 that opens, ") + locale,
          "--base \"$(printf '%s/lat\\351.txt' \"$WORK\")\"", 1, {}, kNoDisplayLine, locale);
      refused(QByteArray("a missing name with the byte 0xE9, ") + locale,
              "--base \"$(printf '/no/lat\\351.txt')\"", "/no/lat\xE9.txt", "fichier introuvable",
              locale);
    }
  }

  void withoutADisplay() {
    QFETCH(QString, words);
    QFETCH(QString, locale);
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QString, wayland);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    // Where a display is named but does not open, Qt's own lines come before the program's.
    const bool qtFirst = !display.isEmpty() || !wayland.isEmpty();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    if (!display.isEmpty()) environment.insert("DISPLAY", display);
    environment.remove("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) environment.insert("WAYLAND_DISPLAY", wayland);
    environment.remove("WAYLAND_SOCKET");
    environment.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("LC_ALL", locale);
    environment.insert("WORK", work_.path());
    environment.insert("MALADIES", MALADIES_PROGRAM);
    program.setProcessEnvironment(environment);
    program.start("/bin/sh", {"-c", "exec \"$MALADIES\" " + words});
    QVERIFY(program.waitForFinished(10000));
    // An abort would be a crash, and leave a core where the system keeps them.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QByteArray out = program.readAllStandardOutput();
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), out.constData());
    error.replace("%1", QFile::encodeName(work_.path()));
    const QByteArray said = program.readAllStandardError();
    if (qtFirst) {
      // Qt says why it could not open the display, then the program says what to do.
      QVERIFY2(said.endsWith(error) && said.size() > error.size(), said.constData());
    } else {
      QCOMPARE(said, error);
    }
  }

  // Qt's platforms that open no display (offscreen, vnc...) need none named: the program starts
  // its window there, and is in its event loop once it catches SIGTERM, which then ends it.
  void aPlatformWithoutADisplayNeedsNone_data() {
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("xcb, then offscreen") << "xcb;offscreen";
  }
  void aPlatformWithoutADisplayNeedsNone() {
    QFETCH(QString, platform);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) {
      environment.remove(variable);
    }
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("LC_ALL", "C.UTF-8");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work_.path());
    program.start(MALADIES_PROGRAM, {});
    QVERIFY(program.waitForStarted(10000));
    const QString status = QString("/proc/%1/status").arg(program.processId());
    const auto catchesTerm = [&] {
      QFile file(status);
      if (!file.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
          return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
        }
      }
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm() || program.state() == QProcess::NotRunning, 10000);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
    QVERIFY(!program.readAllStandardError().contains("maladies:"));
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

  // The desktop matches a window to its launcher by the desktop file's name, and shows the
  // window's own icon: the installed SVG as Qt's SVG icon engine draws it, at each size the
  // window carries.
  void theWindowNamesItsLauncherAndCarriesTheIcon() {
    QCOMPARE(QGuiApplication::desktopFileName(), QString("fr.ateliermaladies.maladies"));
    const QIcon shown = QApplication::windowIcon();
    const QIcon installed(ICON_FILE);
    QCOMPARE(shown.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
    for (const QSize& size : shown.availableSizes()) {
      const QImage pixels = shown.pixmap(size).toImage();
      QCOMPARE(pixels.size(), size);
      QCOMPARE(pixels, installed.pixmap(size).toImage().convertToFormat(pixels.format()));
    }
    QCOMPARE(shown.pixmap(48, 48).toImage().pixelColor(20, 20), QColor(Qt::white));
  }

  // The pixels are the program's own: an icon theme that draws the icon anew changes the
  // desktop's icon, not the window's.
  void theWindowIconIsTheProgramsOwn() {
    const QString apps = work_.filePath("data/icons/hicolor/scalable/apps");
    QVERIFY(QDir().mkpath(apps));
    QFile icon(apps + "/fr.ateliermaladies.maladies.svg");
    QVERIFY(icon.open(QIODevice::WriteOnly));
    icon.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
        "<rect width='48' height='48' fill='#ff0000'/></svg>");
    icon.close();
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(work_.filePath("data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work_.filePath("nothing")));
    maladies::PrepareApplication();
    const QColor shown = QApplication::windowIcon().pixmap(48, 48).toImage().pixelColor(20, 20);
    qputenv("XDG_DATA_DIRS", dataDirs);
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(shown, QColor(Qt::white));
  }

 private:
  QTemporaryDir work_;
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
