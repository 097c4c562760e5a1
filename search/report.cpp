#include "search/report.h"

#include <array>
#include <cstddef>  // std::size_t
#include <string_view>

#include "search/console.h"

namespace maladies {
namespace {

constexpr int kLinesBefore = 31;
constexpr int kLinesAfter = 11;
constexpr std::string_view kNameAnnounced = "Denomination de la maladie : ";

// The report goes out in as few steps as its codes allow: the empty lines before it with the
// body-part line, the diagnostic line with the line that announces the name, the name with the
// empty lines after it. Indexed by code; a code without an entry writes only what frames it.
// Each table's capacity is the smallest multiple of 16 that holds its longest entry.
using BodyPartLines = FixedLines<80>;
using LinkTypeLines = FixedLines<80>;
using SystemLines = FixedLines<96>;
using DiagnosticLines = FixedLines<128>;

constexpr BodyPartLines Before(std::string_view line = {}) {
  BodyPartLines lines;
  lines.EmptyLines(kLinesBefore);
  if (!line.empty()) lines.Line(line);
  return lines;
}
template <typename Lines>
constexpr Lines One(std::string_view line) {
  return Lines().Line(line);
}
constexpr DiagnosticLines Announcing(std::string_view line = {}) {
  DiagnosticLines lines;
  if (!line.empty()) lines.Line(line);
  lines.Line(kNameAnnounced);
  return lines;
}

constexpr std::array<BodyPartLines, 5> kBodyPartLines = {
    Before(),
    Before("La partie du corps malade comprend la tete"),
    Before("La partie du corps malade comprend les bras"),
    Before("La partie du corps malade comprend le buste"),
    Before("La partie du corps malade comprend les jambes"),
};
constexpr std::array<LinkTypeLines, 4> kLinkTypeLines = {
    One<LinkTypeLines>("Le mode principal de la maladie provient d'un interface"),
    One<LinkTypeLines>("Le mode principal de la maladie provient des connexions biologiques"),
    One<LinkTypeLines>("Le mode principal de la maladie provient des fonctionnalites des organes"),
    LinkTypeLines(),  // no entry
};
constexpr std::array<SystemLines, 10> kSystemLines = {
    SystemLines(),
    One<SystemLines>("Le systeme nerveux est attaque par cette maladie"),
    One<SystemLines>("Le systeme circulatoire est attaque par cette maladie"),
    One<SystemLines>("Le systeme respiratoire est attaque par cette maladie"),
    One<SystemLines>(
        "Le(s) systeme(s) cranien(s) et nerveux rapide est/sont attaque(s) par cette maladie"),
    One<SystemLines>("Le systeme osseux et articulaire est attaque par cette maladie"),
    One<SystemLines>("Le systeme musculaire est attaque par cette maladie"),
    One<SystemLines>("Le systeme externe et pileux est attaque par cette maladie"),
    One<SystemLines>(
        "Les systemes sexuels et d'alimentation externe est/sont attaque(s) par cette maladie"),
    One<SystemLines>(
        "Les systemes alimentaires, digestifs et urinaires sont attaque(s) par cette maladie"),
};
constexpr std::array<DiagnosticLines, 4> kDiagnosticLines = {
    Announcing("Le diagnostic le plus courant provenient de l'observation d'une interface"),
    Announcing("Le diagnostic le plus courant provenient de l'observation des connexions "
               "biologiques"),
    Announcing("Le diagnostic le plus courant provenient de l'observation des fonctionnalites "
               "des organes"),
    Announcing(),  // no entry
};
constexpr FixedLines<16> kAfterName = FixedLines<16>().EmptyLines(kLinesAfter);
// The body-part and system codes have no text for 0, so their tables keep the lines of a code
// without an entry there; the other two tables keep them after their last code.
constexpr std::size_t kNoEntryAtZero = 0;

// The entry of the code, or the table's last entry for a code that has none.
template <typename Lines, std::size_t N>
const Lines& Entry(const std::array<Lines, N>& lines, std::int32_t code, std::size_t none = N - 1) {
  return lines[code >= 0 && static_cast<std::size_t>(code) < N ? static_cast<std::size_t>(code)
                                                               : none];
}

template <typename Lines, std::size_t N>
bool HasEntry(const std::array<Lines, N>& lines, std::int32_t code, std::size_t none = N - 1) {
  return &Entry(lines, code, none) != &lines[none];
}

}  // namespace

void PrintMatchReport(Console& console, const DiseaseRecord& record) {
  Console::Batch(console, BodyPartLines::kCapacity + LinkTypeLines::kCapacity +
                              SystemLines::kCapacity + DiagnosticLines::kCapacity +
                              record.name.size() + 1 + kAfterName.kCapacity)
      .Lines(Entry(kBodyPartLines, record.bodyPart, kNoEntryAtZero))
      .Lines(Entry(kLinkTypeLines, record.linkType))
      .Lines(Entry(kSystemLines, record.system, kNoEntryAtZero))
      .Lines(Entry(kDiagnosticLines, record.diagnostic))
      .Line(record.name)
      .Lines(kAfterName)
      .Done();
}

bool PrintsSentence(std::size_t code, std::int32_t value) {
  switch (code) {
    case 0:
      return HasEntry(kBodyPartLines, value, kNoEntryAtZero);
    case 1:
      return HasEntry(kLinkTypeLines, value);
    case 2:
      return HasEntry(kSystemLines, value, kNoEntryAtZero);
    default:
      return HasEntry(kDiagnosticLines, value);
  }
}

}  // namespace maladies
