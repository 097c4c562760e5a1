#include "app/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>   // std::fputs
#include <cstdlib>  // std::_Exit
#include <mutex>

#include "app/program_state.h"
#include "app/text.h"  // FromWindows1252
#include "app/window_icon.h"
#include "base/failure.h"
#include "base/messages.h"
#include "base/regular_file.h"
#include "base/version.h"
#include "console/standard_streams.h"

namespace maladies {

namespace {

constexpr int kUsageStatus = 2;

// Qt's help starts with the path the program was started by; the usage names the program alone.
constexpr char kUsageLine[] = "Utilisation : maladies [options]\n";

// The desktop finds the program's launcher and icon under this name.
constexpr char kApplicationId[] = MALADIES_APP_ID;

// Qt's own 8-bit form of a text is UTF-8 whatever the locale: the program's texts follow the rule
// the checker's do, ASCII where the locale does not speak UTF-8.
void Print(const QString& text, std::FILE* stream) {
  if (!text.isEmpty()) std::fputs(InLocaleEncoding(text.toStdString()).c_str(), stream);
}

// The two readings of the command line see the same options.
void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Système d'analyse des maladies : la fenêtre « Expert » porte les commandes, la console "
      "(la sortie standard) montre les recherches ; avec --fenetre-console, la fenêtre « Console "
      "— maladies » la montre aussi.\nLa base est lue dans enr_mal_0.txt du dossier courant, ou "
      "dans le fichier que nomme --base.");
  // Qt's catalogue has no French for its own help option, so both are the program's.
  parser.addOption({{"h", "help"}, "Affiche cette aide."});
  parser.addOption({{"v", "version"}, "Affiche la version du programme."});
  parser.addOption({"base", "Lit la base dans FICHIER.", "FICHIER"});
  parser.addOption({"fenetre-console",
                    "Montre aussi la console dans une fenêtre à elle, pour un lancement sans "
                    "terminal et pour un lecteur d'écran ; F6 passe d'une fenêtre à l'autre."});
}

QString HelpText(const QCommandLineParser& parser) {
  return kUsageLine + parser.helpText().section('\n', 1);
}

// Qt's own texts follow the program's language, whatever the locale.
bool InstallQtFrench() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::French), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

// Why the initialisation would fail to open the file, tried as its loader tries it: a regular
// file only, opened without waiting for a writer. Empty when it opens.
QString WhyUnreadable(const std::filesystem::path& file) {
  try {
    const RegularFile opened(file);
    return {};
  } catch (const FileFailure& failure) {
    if (failure.error() == 0) {
      return failure.folder() ? "c'est un dossier" : "ce n'est pas un fichier ordinaire";
    }
    if (const auto reason = OpeningReason(failure.error())) return FromWindows1252(*reason);
    return QString::fromLocal8Bit(SystemMessage(failure.error()));
  }
}

// The initialisation shows only « Fichier introuvable. », without the name, and only once it is
// pressed: the name and the reason are said at start.
void WarnIfUnreadable(const std::filesystem::path& file) {
  const QString why = WhyUnreadable(file);
  if (why.isEmpty()) return;
  Print("maladies: la base « ", stderr);
  std::fputs(ShownName(file.native()).c_str(), stderr);  // the name's own bytes
  Print(" » ne peut pas être ouverte : " + why + ".\n", stderr);
}

bool Named(const char* variable) { return !qEnvironmentVariableIsEmpty(variable); }

// Whether the platform Qt is to use needs a display that the environment does not name. Qt's
// other platforms (offscreen, vnc, eglfs...) open none; a list tries each in turn.
bool DisplayMissing() {
  if (Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("WAYLAND_SOCKET")) return false;
  const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platforms.isEmpty()) return true;
  for (const QString& platform : platforms.split(';')) {
    const QString name = platform.section(':', 0, 0);
    if (name != "xcb" && !name.startsWith("wayland")) return false;
  }
  return true;
}

void SayNoDisplay(const QString& what) {
  Print("maladies: " + what +
            " ; lancez maladies depuis une session de bureau (maladies --help pour l'aide).\n",
        stderr);
}

// Qt ends the process with abort() when its platform cannot open the display it was told of (a
// server that has gone). While the application opens it, Qt's messages are held: a fatal one
// becomes the program's own line and status, after the messages that say why; the others are
// passed on once the display is open.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
struct Opening {
  QtMessageHandler previous = nullptr;
  std::mutex mutex;
  std::vector<HeldMessage> held;

  void PassOn() {
    for (const HeldMessage& message : held) {
      previous(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
               message.text);
    }
    held.clear();
  }
};
Opening* opening = nullptr;  // only while the application opens its display

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard lock(opening->mutex);
  if (type != QtFatalMsg) {
    opening->held.push_back({type, context.category, text});
    return;
  }
  // Qt's own last words advise reinstalling the program: the held messages give the cause.
  opening->PassOn();
  QStringList named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (Named(variable)) named << QString("%1=%2").arg(variable, qEnvironmentVariable(variable));
  }
  SayNoDisplay("l'affichage graphique ne s'ouvre pas (" + named.join(", ") + ")");
  std::_Exit(kNoDisplayStatus);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  QStringList shown;
  for (const std::string& argument : arguments) shown << QString::fromLocal8Bit(argument);
  QCommandLineParser parser;
  AddOptions(parser);

  CommandLine line;
  const auto refuse = [&](const QString& why) {
    line.error = "maladies: " + why + '\n' + kUsageLine;
    line.exitStatus = kUsageStatus;
    return line;
  };
  if (!parser.parse(shown)) return refuse(parser.errorText());
  if (parser.isSet("help")) {
    line.output = HelpText(parser);
    line.exitStatus = 0;
    return line;
  }
  if (parser.isSet("version")) {
    line.output = QStringLiteral("maladies " MALADIES_VERSION "\n");
    line.exitStatus = 0;
    return line;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return refuse(
        QString("Argument inattendu : \"%1\".").arg(parser.positionalArguments().first()));
  }
  if (parser.isSet("base")) {
    if (parser.value("base").isEmpty()) return refuse("--base demande un nom de fichier.");
    // The locale's decoding turns a byte it cannot read into U+FFFD, and the name would no
    // longer be the file's: the name is read again with each byte as one character of Latin-1,
    // which gives the same bytes back. Options are ASCII, so both readings agree on them.
    QStringList bytes;
    for (const std::string& argument : arguments) bytes << QString::fromLatin1(argument);
    QCommandLineParser byteParser;
    AddOptions(byteParser);
    byteParser.parse(bytes);
    line.dataFile = byteParser.value("base").toLatin1().toStdString();
    line.baseNamed = true;
  }
  line.consoleWindow = parser.isSet("fenetre-console");
  return line;
}

std::optional<int> ReadCommandLine(int argc, char* argv[], ProgramState& state) {
  // Nothing to read: the window starts without making an application first.
  if (argc <= 1) return std::nullopt;
  // A core application knows the translator and opens no display; the window's application is
  // made only once it is gone.
  const QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName("maladies");
  InstallQtFrench();
  const CommandLine line = ParseCommandLine({argv, argv + argc});
  Print(line.output, stdout);
  Print(line.error, stderr);
  if (line.exitStatus) return line.exitStatus;
  state.dataFile = line.dataFile;
  state.consoleWindow = line.consoleWindow;
  if (line.baseNamed) WarnIfUnreadable(state.dataFile);
  return std::nullopt;
}

std::unique_ptr<QApplication> OpenApplication(int& argc, char* argv[]) {
  if (DisplayMissing()) {
    SayNoDisplay("aucun affichage graphique (ni DISPLAY ni WAYLAND_DISPLAY)");
    return nullptr;
  }
  Opening held;
  opening = &held;
  held.previous = qInstallMessageHandler(Hold);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(held.previous);
  opening = nullptr;
  held.PassOn();
  PrepareApplication();
  return application;
}

bool PrepareApplication(WindowIcon icon) {
  QApplication::setApplicationName("maladies");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QGuiApplication::setDesktopFileName(kApplicationId);
  if (icon == WindowIcon::Drawn) {
    // Drawn from the SVG when the program was built: reading the SVG here would load Qt's SVG
    // support, and a PNG every image plugin Qt has. The desktop shows the one its theme holds.
    QIcon drawn;
    for (const icon_pixels::Size& size : icon_pixels::kSizes) {
      drawn.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(size.pixels),
                                                size.side, size.side, 4 * size.side,
                                                QImage::Format_ARGB32_Premultiplied)));
    }
    QApplication::setWindowIcon(drawn);
  }
  return InstallQtFrench();
}

}  // namespace maladies
