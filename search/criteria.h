// What the user looks for, and the three moves that set it: a menu item chooses what the next
// value sets (and lists the possible values), the user types the value, "Valeur choisie"
// applies it.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <span>
#include <string>
#include <string_view>

namespace maladies {

class Console;

inline constexpr std::int32_t kAllBodyParts = 0;
inline constexpr std::int32_t kAllLinkTypes = 3;
inline constexpr std::int32_t kAllSystems = 0;
inline constexpr std::size_t kNameTextReach = 200;

// All zero and off at program start; note that linkType 0 there is not the value for all
// link types, which only ResetCriteria brings. At most one select flag is on, and at most one of
// the two name modes.
struct SearchCriteria {
  std::int32_t bodyPart = 0;
  std::int32_t linkType = 0;
  std::int32_t system = 0;
  std::string nameText;
  bool selectBodyPart = false;
  bool selectLinkType = false;
  bool selectSystem = false;
  bool nameStartMode = false;       // nameText must begin the disease name
  bool nameCharactersMode = false;  // nameText must occur somewhere in the name

  friend bool operator==(const SearchCriteria&, const SearchCriteria&) = default;
};

// The menu items that choose what the next value sets.
enum class Choice : std::uint8_t { BodyPart, LinkType, System, NameStart, NameCharacters };

// The working defaults: every value "for all", the start-of-name mode on with no name.
void ResetCriteria(SearchCriteria& criteria);

// Sets the flags of the chosen item and returns the lines that list its possible values.
std::span<const std::string_view> ChooseCriterion(SearchCriteria& criteria, Choice choice);

// Echoes the typed text on the console, then sets the selected criterion when the text is one of
// its accepted values, byte for byte; anything else leaves it unchanged without a word.
void ApplyEnteredValue(SearchCriteria& criteria, Console& console, std::string_view text);

}  // namespace maladies
