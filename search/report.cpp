#include "search/report.h"

#include <array>
#include <cstddef>  // std::size_t
#include <string_view>

#include "search/console.h"

namespace maladies {
namespace {

constexpr int kLinesBefore = 31;
constexpr int kLinesAfter = 11;

// Indexed by code; an empty text is a code without an entry.
constexpr std::array<std::string_view, 5> kBodyPartLines = {
    "",
    "La partie du corps malade comprend la tete",
    "La partie du corps malade comprend les bras",
    "La partie du corps malade comprend le buste",
    "La partie du corps malade comprend les jambes",
};
constexpr std::array<std::string_view, 3> kLinkTypeLines = {
    "Le mode principal de la maladie provient d'un interface",
    "Le mode principal de la maladie provient des connexions biologiques",
    "Le mode principal de la maladie provient des fonctionnalites des organes",
};
constexpr std::array<std::string_view, 10> kSystemLines = {
    "",
    "Le systeme nerveux est attaque par cette maladie",
    "Le systeme circulatoire est attaque par cette maladie",
    "Le systeme respiratoire est attaque par cette maladie",
    "Le(s) systeme(s) cranien(s) et nerveux rapide est/sont attaque(s) par cette maladie",
    "Le systeme osseux et articulaire est attaque par cette maladie",
    "Le systeme musculaire est attaque par cette maladie",
    "Le systeme externe et pileux est attaque par cette maladie",
    "Les systemes sexuels et d'alimentation externe est/sont attaque(s) par cette maladie",
    "Les systemes alimentaires, digestifs et urinaires sont attaque(s) par cette maladie",
};
constexpr std::array<std::string_view, 3> kDiagnosticLines = {
    "Le diagnostic le plus courant provenient de l'observation d'une interface",
    "Le diagnostic le plus courant provenient de l'observation des connexions biologiques",
    "Le diagnostic le plus courant provenient de l'observation des fonctionnalites des organes",
};

template <std::size_t N>
void WriteCodeLine(Console& console, const std::array<std::string_view, N>& lines, int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= N || lines[code].empty()) return;
  console.WriteLine(lines[code]);
}

}  // namespace

void PrintMatchReport(Console& console, const DiseaseRecord& record) {
  console.WriteEmptyLines(kLinesBefore);
  WriteCodeLine(console, kBodyPartLines, record.bodyPart);
  WriteCodeLine(console, kLinkTypeLines, record.linkType);
  WriteCodeLine(console, kSystemLines, record.system);
  WriteCodeLine(console, kDiagnosticLines, record.diagnostic);
  console.WriteLine("Denomination de la maladie : ");
  console.WriteLine(record.name);
  console.WriteEmptyLines(kLinesAfter);
}

}  // namespace maladies
