// maladies-check: tells, line by line, what the window will make of a disease base before it is
// opened there, and with --corriger writes a base the window reads from what a Linux editor saves.
#include <unistd.h>  // STDOUT_FILENO

#include <optional>
#include <string>
#include <string_view>

#include "base/loader.h"  // kDataFileName
#include "base/version.h"
#include "console/standard_streams.h"  // OpenMissingStandardDescriptors
#include "tools/correct.h"
#include "tools/output.h"
#include "tools/summary.h"

namespace maladies::check {
namespace {

constexpr std::string_view kUsageLine =
    "Utilisation : maladies-check [--corriger SORTIE] [FICHIER]\n";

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
    "  --corriger SORTIE  écrit dans SORTIE les mêmes lignes avec des fins de ligne\n"
    "                     CR LF, en Windows-1252 (converties depuis l'UTF-8 si\n"
    "                     FICHIER est en UTF-8), puis vérifie SORTIE ; SORTIE peut\n"
    "                     être FICHIER lui-même, qui n'est remplacé qu'une fois la\n"
    "                     copie écrite en entier\n"
    "  --help             affiche cette aide\n"
    "  --version          affiche la version\n"
    "\n"
    "Une base enregistrée par un éditeur de Linux se corrige sur place :\n"
    "  maladies-check --corriger enr_mal_0.txt enr_mal_0.txt\n"
    "\n"
    "Code de sortie : 0 sans constat, 1 avec au moins un constat, 2 pour une erreur\n"
    "d'usage, un fichier illisible ou une écriture qui échoue.\n";

int Usage(Encoding encoding, std::string_view problem, std::string_view argument = {}) {
  ErrorLine(encoding)
      .Text(problem)
      .Verbatim(argument)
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
  std::optional<std::string> file;
  std::optional<std::string> corrected;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--help") {
      return Print(encoding, std::string(kUsageLine) + std::string(kHelp));
    } else if (options && argument == "--version") {
      return Print(encoding, "maladies-check " MALADIES_VERSION "\n");
    } else if (options && argument.starts_with(kCorrect) &&
               (argument.size() == kCorrect.size() || argument[kCorrect.size()] == '=')) {
      if (corrected) return Usage(encoding, "--corriger ne se donne qu'une fois");
      if (argument.size() > kCorrect.size()) {
        corrected = std::string(argument.substr(kCorrect.size() + 1));
      } else if (i + 1 < argc) {
        corrected = argv[++i];
      }
      if (!corrected || corrected->empty()) {
        return Usage(encoding, "--corriger demande le nom du fichier à écrire");
      }
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      return Usage(encoding, "option inconnue : ", argument);
    } else if (file) {
      return Usage(encoding, "un seul fichier à la fois");
    } else {
      file = std::string(argument);
    }
  }
  const std::string input = file.value_or(std::string(maladies::kDataFileName));
  if (corrected) return CorrectFile(*corrected, input, encoding);
  Output out(STDOUT_FILENO, encoding);
  return Finish(out, CheckFile(out, input));
}
