// A plain model of the search criteria for the fuzz targets, written from the rules of the menu
// items and of "Valeur choisie" without the code under test: a difference means one of the two
// is wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/windows1252.h"
#include "search/criteria.h"

namespace maladies::model {

// The model keeps its state in the code's own plain struct, so that comparing the two compares
// every field, one added later included; what it does with them is its own.
using Criteria = SearchCriteria;

// The menu items, in the order of the Choice enum.
enum Item { kBodyPartItem, kLinkTypeItem, kSystemItem, kNameItem, kCharactersItem, kItems };

inline void Reset(Criteria& c) {
  c = Criteria{};
  c.linkType = 3;
  c.nameStartMode = true;
}

// The lines the item lists in Memo1; sets its flags.
inline std::vector<std::string> Choose(Criteria& c, int item) {
  switch (item) {
    case kBodyPartItem:
      c.selectBodyPart = true;
      c.selectLinkType = false;
      c.selectSystem = false;
      return {std::string("1: tête //2: bras"_cp1252), "3: corps //4: jambes", "0 : tout"};
    case kLinkTypeItem:
      c.selectBodyPart = false;
      c.selectLinkType = true;
      c.selectSystem = false;
      return {"0: interface //1: environnement", "2: fonction //3: tout"};
    case kSystemItem:
      c.selectBodyPart = false;
      c.selectLinkType = false;
      c.selectSystem = true;
      return {"1: nerfs //2: sang //3: respiration",
              "4: nerfs actions faciales //5: os et articulations //6: muscles",
              "7: peau //8: sexe //9: digestion et urine", "0 : tout"};
    case kNameItem:
      c.selectBodyPart = c.selectLinkType = c.selectSystem = false;
      c.nameStartMode = true;
      c.nameCharactersMode = false;
      return {std::string("Définissez le nom de la maladie"_cp1252)};
    default:
      c.selectBodyPart = c.selectLinkType = c.selectSystem = false;
      c.nameStartMode = false;
      c.nameCharactersMode = true;
      return {std::string("Définition des caractères à retrouver"_cp1252)};
  }
}

// "Valeur choisie": the echo it writes, the criteria it sets.
inline std::string Apply(Criteria& c, std::string_view text) {
  const std::string echo = std::string(text) + "\n";
  if (c.selectBodyPart && (text == "1" || text == "2" || text == "3" || text == "4")) {
    c.bodyPart = text[0] - '0';
  }
  if (c.selectLinkType && (text == "0" || text == "1" || text == "2")) c.linkType = text[0] - '0';
  if (c.selectSystem && text.size() == 1 && text[0] >= '1' && text[0] <= '9') {
    c.system = text[0] - '0';
  }
  if ((c.nameStartMode || c.nameCharactersMode) && !c.selectBodyPart && !c.selectLinkType &&
      !c.selectSystem) {
    c.nameText = std::string(text.substr(0, 200));
  }
  return echo;
}

}  // namespace maladies::model
