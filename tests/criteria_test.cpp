/*
 * Checks how menu choices and entered values change the search criteria. ChooseCriterion sets the
 * flags and returns the lines that list the choices; ApplyEnteredValue then uses those flags to
 * decide where a text goes, and echoes it to the console. The order is therefore reset, choose,
 * enter. A select flag lasts until the next choice, while the name mode stays on through the
 * selects and decides again once none is on.
 */
#include "search/criteria.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/console.h"

namespace maladies {
namespace {

// Turns the returned lines into a vector that can be compared with a list. It holds views, so the
// characters must outlive the local lines.
std::vector<std::string_view> Choose(SearchCriteria& criteria, Choice choice) {
  const auto lines = ChooseCriterion(criteria, choice);
  return {lines.begin(), lines.end()};
}

// A fresh object and a reset one differ: the link type starts at 0, which is "interface" in the
// menu, and becomes 3, "tout", only by the reset. The name start mode is likewise off until then.
TEST(CriteriaTest, ProgramStartAndReset) {
  SearchCriteria criteria;
  EXPECT_EQ(criteria.bodyPart, 0);
  EXPECT_EQ(criteria.linkType, 0);  // not the value for all link types
  EXPECT_EQ(criteria.system, 0);
  EXPECT_FALSE(criteria.nameStartMode || criteria.nameCharactersMode || criteria.selectBodyPart ||
               criteria.selectLinkType || criteria.selectSystem);

  // None of 2, 1 and 5 is a value that the reset gives, so a number it left alone would show.
  criteria = {2, 1, 5, "GRI", false, false, true, false, true};
  ResetCriteria(criteria);
  EXPECT_EQ(criteria.bodyPart, 0);
  EXPECT_EQ(criteria.linkType, 3);
  EXPECT_EQ(criteria.system, 0);
  EXPECT_EQ(criteria.nameText, "");
  EXPECT_TRUE(criteria.nameStartMode);
  EXPECT_FALSE(criteria.nameCharactersMode || criteria.selectBodyPart || criteria.selectLinkType ||
               criteria.selectSystem);
}

// One object goes through all the choices in turn, so each step also shows that the select flag of
// the step before is switched off.
TEST(CriteriaTest, EachMenuItemListsItsChoicesAndSetsItsFlags) {
  using Lines = std::vector<std::string_view>;
  SearchCriteria criteria;
  ResetCriteria(criteria);

  EXPECT_EQ(Choose(criteria, Choice::BodyPart),
            (Lines{"1: t\xEAte //2: bras", "3: corps //4: jambes", "0 : tout"}));
  EXPECT_TRUE(criteria.selectBodyPart && criteria.nameStartMode);
  EXPECT_FALSE(criteria.selectLinkType || criteria.selectSystem);

  EXPECT_EQ(Choose(criteria, Choice::LinkType),
            (Lines{"0: interface //1: environnement", "2: fonction //3: tout"}));
  EXPECT_TRUE(criteria.selectLinkType && criteria.nameStartMode);
  EXPECT_FALSE(criteria.selectBodyPart || criteria.selectSystem);

  EXPECT_EQ(Choose(criteria, Choice::System),
            (Lines{"1: nerfs //2: sang //3: respiration",
                   "4: nerfs actions faciales //5: os et articulations //6: muscles",
                   "7: peau //8: sexe //9: digestion et urine", "0 : tout"}));
  EXPECT_TRUE(criteria.selectSystem && criteria.nameStartMode);
  EXPECT_FALSE(criteria.selectBodyPart || criteria.selectLinkType);

  // A name choice switches off every select flag and replaces the other name mode, whereas a
  // select leaves the name mode as it is.
  EXPECT_EQ(Choose(criteria, Choice::NameCharacters),
            (Lines{"D\xE9"
                   "finition des caract\xE8res \xE0 retrouver"}));
  EXPECT_TRUE(criteria.nameCharactersMode);
  EXPECT_FALSE(criteria.nameStartMode || criteria.selectBodyPart || criteria.selectLinkType ||
               criteria.selectSystem);

  EXPECT_EQ(Choose(criteria, Choice::LinkType).size(), 2u);
  EXPECT_TRUE(criteria.nameCharactersMode);  // the name mode outlives a select

  EXPECT_EQ(Choose(criteria, Choice::NameStart), (Lines{"D\xE9"
                                                        "finissez le nom de la maladie"}));
  EXPECT_TRUE(criteria.nameStartMode);
  EXPECT_FALSE(criteria.nameCharactersMode || criteria.selectBodyPart || criteria.selectLinkType ||
               criteria.selectSystem);
  EXPECT_EQ(criteria.linkType, 3);  // choosing never changes a value
}

// No row enters the text "7", so an expected 7 means that the value was refused and the field
// kept.
struct ValueCase {
  Choice choice;
  const char* text;
  int expected;  // the criterion's value afterwards; it starts at 7
};

// The text is matched as a whole, not read as a number: "01", " 1" and "1 " are refused although
// each could be read as 1. The "tout" entries of the menus, 0 for body part and system and 3 for
// link type, leave the value as it was.
TEST(CriteriaTest, AValueIsTakenOnlyWhenItIsExactlyAnAcceptedText) {
  const ValueCase cases[] = {
      {Choice::BodyPart, "1", 1},      {Choice::BodyPart, "4", 4},  {Choice::BodyPart, "3", 3},
      {Choice::BodyPart, "0", 7},      {Choice::BodyPart, "5", 7},  {Choice::BodyPart, " 1", 7},
      {Choice::BodyPart, "01", 7},     {Choice::BodyPart, "1 ", 7}, {Choice::BodyPart, "", 7},
      {Choice::LinkType, "0", 0},      {Choice::LinkType, "2", 2},  {Choice::LinkType, "3", 7},
      {Choice::LinkType, "GRIPPE", 7}, {Choice::System, "1", 1},    {Choice::System, "9", 9},
      {Choice::System, "0", 7},        {Choice::System, "10", 7},
  };
  for (const ValueCase& value : cases) {
    SearchCriteria criteria;
    ResetCriteria(criteria);
    // All three fields get 7, and the name a text of its own, so that a value written to the wrong
    // field shows.
    criteria.bodyPart = criteria.linkType = criteria.system = 7;
    criteria.nameText = "EARLIER";
    ChooseCriterion(criteria, value.choice);
    // Only the selected criterion may change; the name stays, since a select flag is on.
    SearchCriteria expected = criteria;
    // Refers to the one field of expected that this choice selects; the assignment through it
    // leaves the criteria under test alone.
    std::int32_t& selected = value.choice == Choice::BodyPart   ? expected.bodyPart
                             : value.choice == Choice::LinkType ? expected.linkType
                                                                : expected.system;
    selected = value.expected;
    StringConsole console;
    ApplyEnteredValue(criteria, console, value.text);
    EXPECT_TRUE(criteria == expected)
        << "text '" << value.text << "': body part " << criteria.bodyPart << ", link type "
        << criteria.linkType << ", system " << criteria.system << ", name " << criteria.nameText;
  }
}

TEST(CriteriaTest, TheNameIsSetWhenANameModeIsOnAndNoSelectFlag) {
  SearchCriteria criteria;
  ResetCriteria(criteria);
  StringConsole console;
  ApplyEnteredValue(criteria, console, "Donnee");  // straight after the initialisation
  EXPECT_EQ(criteria.nameText, "Donnee");

  ChooseCriterion(criteria, Choice::NameStart);
  ChooseCriterion(criteria, Choice::BodyPart);
  // The body part is selected, so the text is tried there and refused. It doesn't fall back to the
  // name, although the name start mode is still on.
  ApplyEnteredValue(criteria, console, "GRIPPE");
  EXPECT_EQ(criteria.nameText, "Donnee");
  EXPECT_EQ(criteria.bodyPart, 0);
  EXPECT_TRUE(criteria.nameStartMode);

  // This choice ends the body part selection, so texts reach the name again. Of 300 characters the
  // first 200 are kept.
  ChooseCriterion(criteria, Choice::NameCharacters);
  ApplyEnteredValue(criteria, console, std::string(300, 'N'));
  EXPECT_EQ(criteria.nameText, std::string(200, 'N'));
  // An empty text is a valid name and clears the earlier one, while the numeric criteria refuse
  // it.
  ApplyEnteredValue(criteria, console, "");
  EXPECT_EQ(criteria.nameText, "");
}

// With neither a select flag nor a name mode on, the value has nowhere to go.
TEST(CriteriaTest, BeforeAnyInitialisationAValueIsOnlyEchoed) {
  SearchCriteria criteria;
  StringConsole console;
  ApplyEnteredValue(criteria, console, "2");
  ApplyEnteredValue(criteria, console, "GRI");
  console.Flush();
  EXPECT_EQ(console.text(), "2\nGRI\n");
  EXPECT_EQ(criteria.bodyPart, 0);
  EXPECT_EQ(criteria.nameText, "");
}

// The echo doesn't depend on whether the value is accepted: "3" is refused as a link type and
// still appears. An empty text gives an empty line, and bytes above 0x7F go out unconverted.
TEST(CriteriaTest, EveryValueIsEchoedByteForByte) {
  SearchCriteria criteria;
  ResetCriteria(criteria);
  ChooseCriterion(criteria, Choice::LinkType);
  StringConsole console;
  ApplyEnteredValue(criteria, console, "3");
  ApplyEnteredValue(criteria, console, "2");
  ApplyEnteredValue(criteria, console, "");
  ApplyEnteredValue(criteria, console, "t\xEAte \x80?");
  console.Flush();
  EXPECT_EQ(console.text(), "3\n2\n\nt\xEAte \x80?\n");
}

}  // namespace
}  // namespace maladies
