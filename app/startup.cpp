#include "app/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>  // std::fputs

#include "app/program_state.h"
#include "base/version.h"

namespace maladies {

namespace {

constexpr int kUsageStatus = 2;

// Qt's help starts with the path the program was started by; the usage names the program alone.
constexpr char kUsageLine[] = "Utilisation : maladies [options]\n";

QString HelpText(const QCommandLineParser& parser) {
  return kUsageLine + parser.helpText().section('\n', 1);
}

void Print(const QString& text, std::FILE* stream) {
  if (!text.isEmpty()) std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Système d'analyse des maladies : la fenêtre « Expert » porte les commandes, la console "
      "(la sortie standard) montre les recherches.\nLa base est lue dans enr_mal_0.txt du "
      "dossier courant, ou dans le fichier que nomme --base.");
  // Qt's catalogue has no French for its own help option, so both are the program's.
  const QCommandLineOption help({"h", "help"}, "Affiche cette aide.");
  const QCommandLineOption version({"v", "version"}, "Affiche la version du programme.");
  const QCommandLineOption base("base", "Lit la base dans FICHIER.", "FICHIER");
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(base);

  CommandLine line;
  const auto refuse = [&](const QString& why) {
    line.error = why + '\n' + kUsageLine;
    line.exitStatus = kUsageStatus;
    return line;
  };
  if (!parser.parse(arguments)) return refuse(parser.errorText());
  if (parser.isSet(help)) {
    line.output = HelpText(parser);
    line.exitStatus = 0;
    return line;
  }
  if (parser.isSet(version)) {
    line.output = QStringLiteral("maladies " MALADIES_VERSION "\n");
    line.exitStatus = 0;
    return line;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return refuse(
        QString("Argument inattendu : \"%1\".").arg(parser.positionalArguments().first()));
  }
  if (parser.isSet(base)) {
    const QString file = parser.value(base);
    if (file.isEmpty()) {
      return refuse("--base demande un nom de fichier.");
    }
    line.dataFile = QFile::encodeName(file).toStdString();
  }
  return line;
}

std::optional<int> ReadCommandLine(int argc, char* argv[], ProgramState& state) {
  // Nothing to read: the window starts without making an application first.
  if (argc <= 1) return std::nullopt;
  // A core application knows the arguments and the translator, and opens no display; the
  // window's application is made only once it is gone.
  const QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName("maladies");
  InstallQtFrench();
  const CommandLine line = ParseCommandLine(QCoreApplication::arguments());
  Print(line.output, stdout);
  Print(line.error, stderr);
  state.dataFile = line.dataFile;
  return line.exitStatus;
}

bool InstallQtFrench() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::French), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace maladies
