/*
 * Turns a menu choice and the text typed after it into the fields of a SearchCriteria.
 * ChooseCriterion records in the select flags where the next text goes, and ApplyEnteredValue
 * reads them back, so the choice has to come first. All state is in the caller's SearchCriteria;
 * the flags stay on after a value is applied, so further texts go to the same criterion until
 * another choice or a reset.
 */
#include "search/criteria.h"

#include <array>
#include <optional>

#include "base/windows1252.h"
#include "search/console.h"

namespace maladies {
namespace {

constexpr std::array<std::string_view, 3> kBodyPartChoices = {"1: tête //2: bras"_cp1252,
                                                              "3: corps //4: jambes", "0 : tout"};
constexpr std::array<std::string_view, 2> kLinkTypeChoices = {"0: interface //1: environnement",
                                                              "2: fonction //3: tout"};
constexpr std::array<std::string_view, 4> kSystemChoices = {
    "1: nerfs //2: sang //3: respiration",
    "4: nerfs actions faciales //5: os et articulations //6: muscles",
    "7: peau //8: sexe //9: digestion et urine", "0 : tout"};
constexpr std::array<std::string_view, 1> kNameStartChoices = {
    "Définissez le nom de la maladie"_cp1252};
constexpr std::array<std::string_view, 1> kNameCharactersChoices = {
    "Définition des caractères à retrouver"_cp1252};

// Which code the next value sets; at most one at a time.
enum class Selected : std::uint8_t { None, BodyPart, LinkType, System };

// Assigns all three flags, so turning one on turns the others off; None clears them all, which
// lets the next text reach nameText.
void Select(SearchCriteria& criteria, Selected selected) {
  criteria.selectBodyPart = selected == Selected::BodyPart;
  criteria.selectLinkType = selected == Selected::LinkType;
  criteria.selectSystem = selected == Selected::System;
}

// The value of a text that is exactly one digit from first to last.
std::optional<std::int32_t> SingleDigit(std::string_view text, char first, char last) {
  // The size test comes first: an empty text has no text[0] to read. "3" gives 3, while "12" or "3
  // " gives nothing.
  if (text.size() != 1 || text[0] < first || text[0] > last) return std::nullopt;
  return text[0] - '0';
}

}  // namespace

void ResetCriteria(SearchCriteria& criteria) {
  criteria = SearchCriteria{};
  criteria.bodyPart = kAllBodyParts;
  criteria.linkType = kAllLinkTypes;
  criteria.system = kAllSystems;
  criteria.nameStartMode = true;
}

std::span<const std::string_view> ChooseCriterion(SearchCriteria& criteria, Choice choice) {
  switch (choice) {
    case Choice::BodyPart:
      // The name modes are left alone here, so a name entered earlier stays in place while a code
      // is being chosen.
      Select(criteria, Selected::BodyPart);
      return kBodyPartChoices;
    case Choice::LinkType:
      Select(criteria, Selected::LinkType);
      return kLinkTypeChoices;
    case Choice::System:
      Select(criteria, Selected::System);
      return kSystemChoices;
    case Choice::NameStart:
      Select(criteria, Selected::None);
      criteria.nameStartMode = true;
      criteria.nameCharactersMode = false;
      return kNameStartChoices;
    case Choice::NameCharacters:
      Select(criteria, Selected::None);
      criteria.nameStartMode = false;
      criteria.nameCharactersMode = true;
      return kNameCharactersChoices;
  }
  return {};
}

void ApplyEnteredValue(SearchCriteria& criteria, Console& console, std::string_view text) {
  console.WriteLine(text);
  if (criteria.selectBodyPart) {
    if (const auto value = SingleDigit(text, '1', '4')) criteria.bodyPart = *value;
  }
  if (criteria.selectLinkType) {
    if (const auto value = SingleDigit(text, '0', '2')) criteria.linkType = *value;
  }
  if (criteria.selectSystem) {
    if (const auto value = SingleDigit(text, '1', '9')) criteria.system = *value;
  }
  // A name mode can still be on while a code is selected; without this test, a "2" typed for the
  // body part would also replace nameText.
  const bool selecting =
      criteria.selectBodyPart || criteria.selectLinkType || criteria.selectSystem;
  if ((criteria.nameStartMode || criteria.nameCharactersMode) && !selecting) {
    // Counted in bytes: of 250, the first 200 are kept. An empty text clears the name.
    criteria.nameText = text.substr(0, kNameTextReach);
  }
}

}  // namespace maladies
