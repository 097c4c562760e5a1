#include "base/messages.h"

#include <cerrno>
#include <clocale>  // std::setlocale
#include <cstring>  // std::strerror

#include "base/windows1252.h"

namespace maladies {
namespace {

// Each place says only what it has words for: an errno that cannot happen there has none.
struct ErrorWords {
  int error;
  std::string_view box;      // the error box's; « Erreur E/S N » where empty
  std::string_view opening;  // why a file cannot be opened; the system's message where empty
  std::string_view writing;  // why a write failed; « erreur d'écriture n° N » where empty
};

constexpr ErrorWords kWords[] = {
    {ENOENT, "Fichier introuvable", "fichier introuvable", {}},
    {EACCES, "Accès au fichier refusé"_cp1252, "accès refusé"_cp1252, {}},
    {EPERM, "Accès au fichier refusé"_cp1252, "accès refusé"_cp1252, {}},
    {EMFILE, "Trop de fichiers ouverts", {}, {}},
    {ENFILE, "Trop de fichiers ouverts", {}, {}},
    {ENOTDIR, {}, "une partie du chemin n'est pas un dossier", {}},
    {ELOOP, {}, "trop de liens symboliques", {}},
    {ENAMETOOLONG, {}, "nom trop long", {}},
    {ENOSPC, {}, {}, "plus de place sur le disque"},
    {EDQUOT, {}, {}, "quota de disque dépassé"_cp1252},
    {EFBIG, {}, {}, "fichier trop grand"},
    {EIO, {}, {}, "erreur d'entrée-sortie"_cp1252},
};

const ErrorWords* WordsOf(int error) {
  for (const ErrorWords& words : kWords) {
    if (words.error == error) return &words;
  }
  return nullptr;
}

}  // namespace

std::string BoxMessage(int error) {
  const ErrorWords* words = WordsOf(error);
  if (words != nullptr && !words->box.empty()) return std::string(words->box);
  return "Erreur E/S " + std::to_string(error);
}

std::optional<std::string_view> OpeningReason(int error) {
  const ErrorWords* words = WordsOf(error);
  if (words == nullptr || words->opening.empty()) return std::nullopt;
  return words->opening;
}

std::string WriteFailureText(int error) {
  const ErrorWords* words = WordsOf(error);
  if (words != nullptr && !words->writing.empty()) return std::string(words->writing);
  return std::string("erreur d'écriture n° "_cp1252) + std::to_string(error);
}

std::string_view SystemMessage(int error) {
  static const bool messages = std::setlocale(LC_MESSAGES, "") != nullptr;
  static_cast<void>(messages);
  return std::strerror(error);
}

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    const bool c1 = byte == 0xC2 && at + 1 < name.size() &&
                    static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[at + 1]) < 0xA0;
    if (c1) ++at;
    shown += byte < 0x20 || byte == 0x7F || c1 ? '?' : name[at];
  }
  return shown;
}

}  // namespace maladies
