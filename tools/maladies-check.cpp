// maladies-check: tells, line by line, what the window will make of a disease base before it is
// opened there, and with --corriger makes a base the window reads of what a Linux editor saves.
#include <unistd.h>  // STDOUT_FILENO

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/loader.h"  // kDataFileName
#include "base/version.h"
#include "console/standard_streams.h"  // OpenMissingStandardDescriptors
#include "tools/correct.h"
#include "tools/output.h"
#include "tools/summary.h"

namespace maladies::check {
namespace {

constexpr std::string_view kUsageLine =
    "Utilisation : maladies-check [FICHIER]\n"
    "         ou : maladies-check --corriger FICHIER [SORTIE]\n";

constexpr std::string_view kHelp =
    "Vérifie une base de maladies (par défaut enr_mal_0.txt dans le dossier courant)\n"
    "avant de l'ouvrir dans la fenêtre de maladies, avec le même lecteur et la même\n"
    "recherche qu'elle.\n"
    "\n"
    "Chaque constat tient sur une ligne, FICHIER:LIGNE: message, la ligne comptée comme\n"
    "la fenêtre la compte ; suit un résumé : enregistrements, maladies (comme les compte\n"
    "« Nombre maladies »), cellules occupées, et ce que ferait « Initialisation du\n"
    "programme (une fois) ». Tout s'écrit dans l'encodage de la locale : en UTF-8, ou\n"
    "en ASCII sans accents dans une autre ; les erreurs vont sur la sortie d'erreur.\n"
    "\n"
    "  --corriger FICHIER [SORTIE]\n"
    "              corrige FICHIER sur place, ou écrit sa correction dans SORTIE :\n"
    "              les mêmes lignes avec des fins de ligne CR LF, en Windows-1252\n"
    "              (converties depuis l'UTF-8 si FICHIER est en UTF-8), puis vérifie\n"
    "              le résultat. Le fichier remplacé ne l'est qu'une fois la copie\n"
    "              écrite en entier, et garde son propriétaire, son groupe et ses droits\n"
    "  --help      affiche cette aide\n"
    "  --version   affiche la version\n"
    "\n"
    "Une base enregistrée par un éditeur de Linux se corrige sur place :\n"
    "  maladies-check --corriger enr_mal_0.txt\n"
    "\n"
    "Code de sortie : 0 sans constat, 1 avec au moins un constat, 2 pour une erreur\n"
    "d'usage, un fichier illisible ou une écriture qui échoue.\n";

int Usage(Encoding encoding, std::string_view problem, std::string_view argument = {}) {
  ErrorLine(encoding)
      .Text(problem)
      .Name(argument)
      .Text("\n")
      .Text(kUsageLine)
      .Text("Essayez « maladies-check --help » pour en savoir plus.\n")
      .Write();
  return kUsageStatus;
}

int Print(Encoding encoding, std::string_view text) {
  Output out(STDOUT_FILENO, encoding);
  out.Text(text);
  return Finish(out, kCleanStatus);
}

}  // namespace
}  // namespace maladies::check

int main(int argc, char* argv[]) {
  using namespace maladies::check;
  // Before any file is opened, so that none takes the number of a closed standard stream.
  maladies::OpenMissingStandardDescriptors();
  // The locale's character set, and its messages when the system has one to tell, are all the
  // tool takes of the user's locale: loading the ten other categories, which it never uses,
  // would cost a tenth of a run.
  const Encoding encoding = LocaleEncoding();
  constexpr std::string_view kCorrect = "--corriger";
  bool correct = false;
  std::vector<std::string> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--help") {
      return Print(encoding, std::string(kUsageLine) + std::string(kHelp));
    } else if (options && argument == "--version") {
      return Print(encoding, "maladies-check " MALADIES_VERSION "\n");
    } else if (options && argument == kCorrect) {
      if (correct) return Usage(encoding, "--corriger ne se donne qu'une fois");
      correct = true;
    } else if (options && argument.starts_with(kCorrect) && argument[kCorrect.size()] == '=') {
      return Usage(encoding, "--corriger ne prend pas de valeur : --corriger FICHIER [SORTIE]");
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      return Usage(encoding, "option inconnue : ", argument);
    } else {
      files.emplace_back(argument);
    }
  }
  if (correct) {
    if (files.empty()) return Usage(encoding, "--corriger demande le nom du fichier à corriger");
    if (files.size() > 2)
      return Usage(encoding, "--corriger prend un fichier, ou un fichier et sa sortie");
    const std::optional<std::string> output =
        files.size() == 2 ? std::optional(files[1]) : std::nullopt;
    return CorrectFile(files[0], output, encoding);
  }
  if (files.size() > 1) return Usage(encoding, "un seul fichier à la fois");
  const std::string input = files.empty() ? std::string(maladies::kDataFileName) : files[0];
  Output out(STDOUT_FILENO, encoding);
  return Finish(out, CheckFile(out, input));
}
