// The base that ships with the program must load, every search over it must run through, and
// the searches a user makes first must find the diseases a physician expects.
#include <gtest/gtest.h>

#include <algorithm>  // std::ranges::find, all_of, any_of
#include <cstdint>    // std::int32_t
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/loader.h"
#include "base/windows1252.h"
#include "fixtures.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace maladies {
namespace {

// Each call reads the base from the disk again, so the tests share no text and none can alter what
// another sees. The callers search for "\r\n" and compute byte positions from it, so the bytes
// must come back as they stand in the file. With the line ends turned into a bare "\n", the first
// test would stop at its check of the last two bytes, and ShippedLines would return no line at
// all.
std::string ShippedText() { return testing_support::ReadFile(SHIPPED_BASE); }

// The raw text is walked here directly instead of through ShippedLines, because that helper
// assumes what is proved here: four code characters, a name, one ';' at the end and "\r\n" behind
// it. When this test fails, look at it before the others: a line cut in the wrong place gives
// wrong codes and names to the tests that use the helper, and their messages then point at
// diseases that may be right.
TEST(ShippedBaseTest, EveryLineIsAMeaningfulRecordWithCarriageReturnLineFeed) {
  const std::string text = ShippedText();
  // An empty text would fail the next check as well. Stopping here tells a base that gave no text
  // at all from one whose last line lacks its ending.
  ASSERT_FALSE(text.empty());
  // The last line needs its ending too. With it the loop below finds an end for each line, and
  // start comes to rest exactly on text.size(): in a text of 12 bytes whose last "\r\n" begins at
  // 10, start becomes 12 and 12 < 12 ends the loop.
  ASSERT_TRUE(text.ends_with("\r\n"));
  // The four digits are body part 1 to 4, link type 0 to 2, system 1 to 9 and a last digit 0 to 2.
  // The values that mean "all" in a search, 0 for body part and system and 3 for link type, lie
  // outside these ranges, so no line can carry one. The name has at least one character, begins
  // with a capital or a figure, and holds no lower case, accent or inner ';'. A line such as
  // "1040GRIPPE;" fits the pattern.
  const std::regex record("[1-4][0-2][1-9][0-2][A-Z0-9][A-Z0-9 '-]*;");
  // The names met so far, each with its ';'. Together with previous it separates a further line of
  // the same disease, which is allowed, from a disease that comes back after another one, which is
  // not.
  std::set<std::string> names;
  // It starts empty, which no name cut from a valid record can be, since the pattern asks for a
  // character and the ';'. The first line is therefore taken as a new disease without a special
  // case.
  std::string previous;
  // It counts the lines already finished, so the messages add 1 to name the line being read, the
  // way an editor numbers it from 1.
  int lines = 0;
  // The header has no step: start moves at the bottom of the body, past the line and the two bytes
  // of its "\r\n". Any new path through the body must move start as well, or the loop stays on the
  // same line for ever.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    // This has to stop the test and not merely report. std::string::npos is the largest value of
    // its type, so end + 2 would wrap round to 1, and the loop would start over from the second
    // byte of the text without end.
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    // regex_match compares the whole line, so extra characters after the ';' fail too. The check
    // stops at the first bad line because the steps below trust its shape: substr(4) throws
    // std::out_of_range on a line of fewer than four characters.
    ASSERT_TRUE(std::regex_match(line, record)) << "line " << lines + 1 << ": " << line;
    // The size counts the four codes, the name and the ';', so a line of exactly kLineReach
    // characters still passes. Only the length is wrong in a line that fails here, and it can
    // still be cut up, so the test goes on and reports each line that is too long in the same run.
    EXPECT_LE(line.size(), kLineReach) << "line " << lines + 1 << ": the ';' would not be read";
    // The ';' stays on the name here. It does no harm because names are only compared with one
    // another, but ShippedLines cuts it off, so names from the two places are not equal.
    const std::string name = line.substr(4);
    // The disease count relies on the lines of a disease standing together.
    if (name != previous) {
      // insert gives false in second when the name was already in the set. In the order A, A, B, A
      // the second A equals previous and is skipped, B is new, and the third A differs from
      // previous but is already known, so it is reported as split.
      EXPECT_TRUE(names.insert(name).second) << name << " is split";
    }
    // This is set for each line, not only when the name changes, so the comparison is with the
    // line just above.
    previous = name;
    ++lines;
    start = end + 2;
  }
  // A floor and not an exact number: lines can be added to the base without touching the test,
  // while a file cut short or swapped for a small sample fails.
  EXPECT_GE(lines, 900);
  // Many lines belong to fewer names, since a disease has one line for each set of its codes. This
  // second floor notices a loss of whole diseases that added lines of the remaining ones would
  // hide from the count of lines. The u keeps the comparison with size() unsigned on both sides.
  EXPECT_GE(names.size(), 560u);
}

// This runs the chain a user depends on, from the file through the store and the criteria to the
// scan, first as a count and then as a search. It checks that the chain works on the real data;
// which diseases a search finds is left to the table of searches further down. An exception from
// any step fails the test by itself.
TEST(ShippedBaseTest, LoadsAndCountsWithoutFailure) {
  // The store is large, so it is placed on the heap and not in the stack frame of the test. The
  // same is done wherever this file makes one.
  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, SHIPPED_BASE);
  SearchCriteria criteria;
  // The criteria are reset before their first use, here as in Found. The count then starts from
  // the state a reset leaves, and the test does not depend on what a newly made SearchCriteria
  // holds.
  ResetCriteria(criteria);
  ScanState scan;
  CountState count;
  StringConsole console;
  // CountMatches does a whole pass of its own and leaves its trace in two places: the total in
  // count, and the place where the pass stopped in scan. The two checks that follow read one each.
  CountMatches(CountKind::Diseases, *store, criteria, scan, count, console);
  // The bound is loose on purpose of the check, which is that a real count came out: the first
  // test already asks for at least 560 names. It need not be raised when diseases are added.
  EXPECT_GE(count.matchCount, 300);
  // A high enough total could also come from a pass that stopped part of the way. The closing
  // record's name in scan shows that the count went on to the end of the data.
  EXPECT_EQ(scan.CurrentRecord.name, kEndOfDataName);

  // The text is put into the criteria directly, without ChooseCriterion and ApplyEnteredValue as
  // in Found. The search therefore runs in the name mode that ResetCriteria left, and a change of
  // that default can change what this search finds.
  criteria.nameText = "GRI";
  // The scan used here has just finished a pass and stands at the end of the data. StartSearch has
  // to bring it back to the beginning by itself, or the next check would still see the closing
  // record.
  StartSearch(*store, criteria, scan, console);
  // The record keeps its ';', unlike the names of ShippedLines. GRIPPE comes before GRIPPE AVIAIRE
  // because the base is ordered by the names without their ';', where the shorter of two names
  // that begin alike comes first.
  EXPECT_EQ(scan.CurrentRecord.name, "GRIPPE;");
}

// Diseases that keep two link types because two mechanisms are real; data/README.md gives the
// reason of each.
constexpr std::string_view kTwoLinkTypes[] = {"EPIDIDYMITE"};

// One line of the base cut in two: "1040GRIPPE;" would give the codes "1040" and the name
// "GRIPPE". A disease with several sets of codes appears as several of these, next to one another
// and with the same name.
struct ShippedLine {
  // Four characters, read by position and compared as characters, not numbers: [0] is the body
  // part, [1] the link type, [2] the system and [3] how the disease is recognised. The rules below
  // take the last as '0' for the bedside, '1' for the laboratory and '2' for what imaging or
  // another look inside shows. For the link type they take '0' for a cause from outside, '1' for
  // transmission, autoimmunity or inflammation, and '2' for the organ itself.
  std::string codes;
  // The whole name with its aliases, which are joined by " - ", and without the ';'. The tables of
  // this file spell names in this form, so they can be compared directly.
  std::string name;
};

// The lines come back in the order of the file, repeated names included, since the tests for
// order, repetition and the whole pass depend on both. The shape of the lines is not checked here;
// the first test of the file does that. Each caller gets a new vector, and those that want each
// disease once pass it on to DiseaseNames.
std::vector<ShippedLine> ShippedLines() {
  const std::string text = ShippedText();
  std::vector<ShippedLine> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    // A fatal assertion of GoogleTest returns without a value and so cannot stand in a function
    // that returns a vector. A last piece without "\r\n" is left out here, and the first test is
    // the one that reports it. Without the break, npos + 2 would wrap round to 1 and the loop
    // would not end.
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    // The second argument of substr is a length, hence the - 4: in "1040GRIPPE;" the ';' stands at
    // 10 and 10 - 4 gives the six letters of GRIPPE. In a line without a ';' the length is still
    // huge after the subtraction, and substr stops at the end of the line. A line of fewer than
    // four characters makes the second substr throw.
    lines.push_back({line.substr(0, 4), line.substr(4, line.find(';') - 4)});
    start = end + 2;
  }
  return lines;
}

// The names of the diseases, each once, in the order of the file.
std::vector<std::string> DiseaseNames(const std::vector<ShippedLine>& lines) {
  // The names are copied, so the result does not depend on the vector of lines. Callers can pass
  // ShippedLines() directly as a temporary.
  std::vector<std::string> names;
  for (const ShippedLine& line : lines) {
    // Only the last name kept is compared, so neighbouring lines of a disease fold into one entry,
    // while a disease that came back later would be listed twice. This is wanted: a set would hide
    // the second appearance from the test of the order.
    if (names.empty() || names.back() != line.name) names.push_back(line.name);
  }
  return names;
}

// New diseases go into the base by plain byte order, which is not the order of a dictionary:
// space, apostrophe, hyphen, figures, then letters. A name with a hyphen after PRE thus stands
// before one that goes on with a letter, so PRE-X comes before PREA.
TEST(ShippedBaseTest, DiseasesStandInByteOrderOfTheirNames) {
  const std::vector<std::string> names = DiseaseNames(ShippedLines());
  // The test stops here when few or no names were read, since the loop below would pass on an
  // empty list without comparing anything.
  ASSERT_GE(names.size(), 560u);
  // The loop starts at 1 because each name is compared with the one before it. If all neighbours
  // are in order, the whole list is.
  for (std::size_t i = 1; i < names.size(); ++i) {
    // Strictly less also rules out equal names, so one comparison covers both order and
    // repetition. The names must be compared without their ';': a space is byte 0x20 and ';' is
    // 0x3B, so with it "GRIPPE AVIAIRE;" would come before "GRIPPE;", the reverse of the order in
    // the file.
    EXPECT_LT(names[i - 1], names[i]) << "a name out of order or back after another disease";
  }
}

// Lines of one disease may differ in a single digit, and that is how a disease gets several body
// parts or systems. Only a line equal to another in all its codes and its name is an error,
// wherever the two stand in the file.
TEST(ShippedBaseTest, NoLineIsRepeated) {
  std::set<std::string> seen;
  for (const ShippedLine& line : ShippedLines()) {
    // The codes take four characters in each line, so joining them to the name cannot make two
    // different lines look alike. The message prints the joined line as it stands in the base,
    // without its ';', ready to be searched for.
    EXPECT_TRUE(seen.insert(line.codes + line.name).second) << line.codes << line.name;
  }
}

// The link type says how a disease comes about, so it belongs to the disease and not to one of its
// lines. The test works in two directions: a disease outside the list may have only one type, and
// a disease on the list must really have two and be explained in the notes.
TEST(ShippedBaseTest, EachDiseaseKeepsOneLinkTypeUnlessListed) {
  std::map<std::string, std::set<char>> links;
  // For each name, the set keeps the different second characters of its codes. Three lines with
  // the codes 3081, 3091 and 3180 would leave '0' and '1', a size of 2. The map is used again
  // after the loop, for the listed diseases.
  for (const ShippedLine& line : ShippedLines()) links[line.name].insert(line.codes[1]);
  for (const auto& [name, types] : links) {
    // The list is matched on the whole name with its aliases. A disease on the list that is given
    // a new alias in the base must get the same text in the list.
    const bool listed = std::ranges::find(kTwoLinkTypes, name) != std::end(kTwoLinkTypes);
    // Being listed lifts the limit here altogether; the exact number of two for listed diseases is
    // checked further down. A set is never empty at this point, since a name enters the map
    // together with its first link type.
    EXPECT_TRUE(types.size() == 1 || listed) << name << " has " << types.size() << " link types";
  }
  // A listed disease that lost its second mechanism, or that the notes do not explain, is a
  // list out of date.
  const std::string notes =
      testing_support::ReadFile(std::filesystem::path(SHIPPED_BASE).replace_filename("README.md"));
  // The notes are README.md in the same folder as the base: replace_filename changes only the last
  // part of the path. If nothing was read, each search for a name below would fail as if its
  // explanation were missing, so the test stops here with the real cause.
  ASSERT_FALSE(notes.empty());
  for (const std::string_view name : kTwoLinkTypes) {
    // The map's [] adds an empty set for a name it does not hold. A listed disease that was
    // removed or renamed in the base therefore shows up as 0 instead of 2 and fails here too. The
    // name is turned into a std::string because that is the key type of the map.
    EXPECT_EQ(links[std::string(name)].size(), 2u) << name;
    // The name is looked for between its two backquotes, as the notes write it. Without them a
    // longer word that contains the name, or a passing mention in a sentence, would count as the
    // explanation.
    EXPECT_NE(notes.find("`" + std::string(name) + "`"), std::string::npos) << name;
  }
}

// Words that name a family of diseases: each stands in the base only through its members, each
// with its own codes, never as a disease of its own nor as an alias, where it would be found beside
// its members with codes that fit none of them.
constexpr std::string_view kFamilyNames[] = {"INFECTION URINAIRE",
                                             "CARDIOPATHIE ISCHEMIQUE",
                                             "VAGINITE",
                                             "CONJONCTIVITE",
                                             "NEUROPATHIE PERIPHERIQUE",
                                             "INTERTRIGO",
                                             "SURDITE",
                                             "CARDIOMYOPATHIE",
                                             "GLOMERULONEPHRITE",
                                             "SINUSITE",
                                             "KERATITE",
                                             "UVEITE",
                                             "ENCEPHALITE",
                                             "OESOPHAGITE",
                                             "INCONTINENCE URINAIRE",
                                             "TOXIDERMIE",
                                             "ERUPTION MEDICAMENTEUSE",
                                             "PEDICULOSE",
                                             "PERICARDITE",
                                             "PERIARTHRITE SCAPULO-HUMERALE",
                                             "KYSTE DE L'OVAIRE",
                                             "METATARSALGIE",
                                             "VERRUE"};

// The family's words a GP types to find its members: each stands as an alias, never first, and
// only as the group word of its members (the table of group words below checks which).
constexpr std::string_view kFamilyGroupWords[] = {"INFECTION URINAIRE",
                                                  "PERIARTHRITE SCAPULO-HUMERALE"};

// Each name is split at " - " into its first name and its aliases, and each piece is compared as a
// whole with the family names. CONJONCTIVITE ALLERGIQUE is therefore accepted although it begins
// with a family's word, while a piece that is just CONJONCTIVITE is not.
TEST(ShippedBaseTest, NoFamilyNameStandsAsADisease) {
  for (const std::string& name : DiseaseNames(ShippedLines())) {
    // With "CYSTITE - INFECTION URINAIRE", 28 characters long, the first piece runs from 0 to 7
    // and the second from 10 to 28. Then start becomes 31, which is past the size, and the loop
    // ends.
    for (std::size_t start = 0; start <= name.size();) {
      // After the last " - " find returns npos, and the smaller of the two values turns it into
      // the end of the name, so the last piece needs no code of its own. A hyphen without spaces,
      // as in SCAPULO-HUMERALE, does not split a name.
      const std::size_t dash = std::min(name.find(" - ", start), name.size());
      // The piece is a view into name and is used only within this turn of the loop. Copying the
      // pieces out of the loop would need real strings.
      const std::string_view term = std::string_view(name).substr(start, dash - start);
      // start > 0 means that the piece is an alias. The exception does not cover the first place:
      // INFECTION URINAIRE is accepted behind CYSTITE but reported when it opens a name. Whether
      // the alias stands on the right diseases is not checked here but by the table of group
      // words.
      const bool groupWord =
          start > 0 && std::ranges::find(kFamilyGroupWords, term) != std::end(kFamilyGroupWords);
      // A new entry in kFamilyGroupWords also belongs in kFamilyNames. The first list only lifts
      // the ban of the second, so a word that stands in the first alone would be free to open a
      // name.
      EXPECT_TRUE(groupWord || std::ranges::find(kFamilyNames, term) == std::end(kFamilyNames))
          << name << " names the family " << term;
      // 3 is the length of " - ". After the last piece this puts start past the end of the name,
      // which is what ends the loop.
      start = dash + 3;
    }
  }
}

// The codes of one disease's lines, in the order of the file.
using Codes = std::vector<std::string>;

// A coding rule of data/README.md that words of the name decide: every disease whose name
// has `words` (and not `unless`) must be one for which `holds` is true.
struct NameRule {
  // The label becomes the last part of the test's name and the text printed for the row.
  // GoogleTest accepts only letters, figures and underscores there, and two rows of the table
  // cannot share one.
  const char* label;
  // A regular expression in the default ECMAScript grammar of std::regex, looked for anywhere in
  // the name, aliases included. An alias added to a disease can thus bring it under a rule that
  // did not concern it before.
  const char* words;
  // Also a regular expression, or nullptr when the rule has no exception. One match anywhere in
  // the name takes the disease out of the rule altogether, whichever word brought it in.
  const char* unless;
  // A plain function pointer, so a check cannot capture values: the digits it looks for are
  // template arguments instead, as in AllOnLink<'2'>. The name is passed as well because a few
  // rules judge the name and not the codes. codes holds all the lines of the disease and at least
  // one.
  bool (*holds)(const std::string& name, const Codes& codes);
};

// GoogleTest finds this function through the type of its argument and uses it to print the
// parameter of a test. Without it the output would show the bytes of the structure, addresses
// included, which say nothing about the row. The other two tables have one for the same reason.
void PrintTo(const NameRule& rule, std::ostream* out) { *out << rule.label; }

// Each line has to have the link type, so a single line that differs fails the disease. all_of is
// also true for an empty list, but a disease is collected from its lines and has at least one. The
// address of each instance, such as AllOnLink<'0'>, has the type NameRule needs.
template <char Link>
bool AllOnLink(const std::string&, const Codes& codes) {
  return std::ranges::all_of(codes, [](const std::string& code) { return code[1] == Link; });
}

// This looks at the last digit on all systems and body parts. It suits a disease that is
// recognised in one way wherever it acts; DigitOnSystem is the one for a disease that may be
// recognised differently on another system.
template <char Digit>
bool AllWithDigit(const std::string&, const Codes& codes) {
  return std::ranges::all_of(codes, [](const std::string& code) { return code[3] == Digit; });
}

template <char System, char Digit>
bool DigitOnSystem(const std::string&, const Codes& codes) {
  // The condition reads as "if the line is on System, its last digit is Digit", written without an
  // if: the second half counts only when the first is false.
  return std::ranges::all_of(
      codes, [](const std::string& code) { return code[2] != System || code[3] == Digit; });
}

// '*' stands for any body part.
template <char BodyPart, char System>
bool HasLineOn(const std::string&, const Codes& codes) {
  return std::ranges::any_of(codes, [](const std::string& code) {
    return (BodyPart == '*' || code[0] == BodyPart) && code[2] == System;
  });
}

// The stroke a clot or a vegetation from the heart makes, seen on its imaging.
bool HasStrokeLine(const std::string&, const Codes& codes) {
  // The three conditions have to hold on one line: head, nerves and a last digit of 2. The link
  // type is left open because the diseases of the rule differ in it, so 1012 and 1212 both count.
  return std::ranges::any_of(codes, [](const std::string& code) {
    return code[0] == '1' && code[2] == '1' && code[3] == '2';
  });
}

// The four body parts are taken in turn, and each needs at least one line, whatever its other
// codes. A disease under this rule has therefore at least four lines, and taking away its only
// line on one body part fails it.
bool OnEveryBodyPart(const std::string&, const Codes& codes) {
  return std::ranges::all_of(std::string_view("1234"), [&](char part) {
    // The inner function takes a copy of part because it needs the body part chosen by the outer
    // one. The two can stay lambdas here since neither is stored in the table; only the enclosing
    // function is.
    return std::ranges::any_of(codes, [part](const std::string& code) { return code[0] == part; });
  });
}

// One line with a last digit of 1 is enough. A disease with an abnormal blood value can also show
// itself at the bedside or in imaging, so asking this of all its lines with AllWithDigit<'1'>
// would be too strict.
bool HasLaboratoryLine(const std::string&, const Codes& codes) {
  return std::ranges::any_of(codes, [](const std::string& code) { return code[3] == '1'; });
}

// Two conditions, one of them a ban: some line on system 9, and none on system 2 for any body
// part. The '*' matters most in the ban, since a blood line placed on an arm or a leg would be
// just as wrong as one on the trunk.
bool OnTheLiverNotTheBlood(const std::string& name, const Codes& codes) {
  return HasLineOn<'*', '9'>(name, codes) && !HasLineOn<'*', '2'>(name, codes);
}

// The codes are not looked at. The rule protects a search by characters: a user who types CANCER
// must reach the leukaemias and lymphomas too, so their names need the word in an alias such as
// CANCER DU SANG.
bool NamesItACancer(const std::string& name, const Codes&) {
  return name.find("CANCER") != std::string::npos;
}

// HEPATITE C carries - VHC: a GP writes the virus of its serology in the file.
bool CarriesItsVirus(const std::string& name, const Codes&) {
  // "HEPATITE " has nine characters, so in HEPATITE C - VHC the letter is read at position 9. This
  // is valid only because the rule that uses the function selects names with ^HEPATITE [A-E]\b.
  // Under a rule with other words, a shorter name would be read past its end.
  const char letter = name[std::string_view("HEPATITE ").size()];
  // The alias has to carry the disease's own letter: for HEPATITE C the text looked for is "-
  // VHC", and a name that had been given "- VHB" by mistake fails. The dash in front makes sure
  // that it stands as an alias.
  return name.find(std::string("- VH") + letter) != std::string::npos;
}

// Two rules share this pattern with opposite effects: one demands link type 1 for these words, the
// other uses them to release a tumour from link type 2. CANCER DU COL DE L'UTERUS - HPV has words
// of both and must be 1. The rule on outside causes repeats the same words in its own exception,
// with one more, so a word added here has to be added there too, or a name could be asked to be 0
// and 1 at once.
const char* const kTransmittedOrAutoimmune = R"(\b(IST|HPV|VIH|AUTO-IMMUNE|IMMUNOLOGIQUE)\b)";

// Each row is a test of its own, and a disease must satisfy all the rows whose words it has, so
// new words must not set two rows against each other. The pieces of a pattern are joined without
// anything between them, which is why the later ones begin with '|'. \bIST\b finds "- IST -" but
// not LISTERIOSE. The row on blood values has no \b in front, so that GLYCEMIE is found at the end
// of HYPERGLYCEMIE.
const NameRule kNameRules[] = {
    {"AStatedOutsideCauseIsLinkZero",
     R"(\b(ALLERGIE|ALLERGIQUE|ANAPHYLAXIE|ANAPHYLACTIQUE|ALCOOL\w*|ETHYLIQUE|TABAC|TABAGISME)"
     R"(|USAGE|ABUS|SURDOSAGE|SEVRAGE|MEDICAMENTEUSE|INTOXICATION|BACTERIENNE|VIRALE)"
     R"(|INFECTIEUSE|SEPTIQUE|ABCES|PLAIE|MORSURE|PIQURE|CONTUSION|ENTORSE|FRACTURE|DECHIRURE)"
     R"(|RUPTURE|BRULURE|TRAUMATISME|TRAUMATIQUE|CORPS ETRANGER|COUP|ACTINIQUE|ESCARRE)"
     R"(|POSITIONNELLE|IRRITATION)\b)",
     // The vertebra that gives way under the body's own weight is the bone's failure.
     R"(\b(IST|HPV|VIH|AUTO-IMMUNE|IMMUNOLOGIQUE|TASSEMENT)\b)", AllOnLink<'0'>},
    {"TransmissionOrAutoimmunityIsLinkOne", kTransmittedOrAutoimmune, nullptr, AllOnLink<'1'>},
    {"ATumourIsLinkTwoUnlessAGermCausesIt",
     R"(\b(CANCER|CARCINOME|MELANOME|LEUCEMIE|LYMPHOME|MYELOME|MESOTHELIOME|TUMEUR|ADENOME)"
     R"(|ADENOFIBROME|FIBROME|LIPOME|POLYPE|NAEVUS|HEMANGIOME|VAQUEZ|MYELODYSPLASIQUE)"
     R"(|THROMBOCYTEMIE|MENINGIOME)\b)",
     kTransmittedOrAutoimmune, AllOnLink<'2'>},
    {"AnInflammationOnlyPresumedViralIsLinkOne",
     R"(\b(PARALYSIE FACIALE|NEVRITE VESTIBULAIRE|PITYRIASIS ROSE|SYNOVITE TRANSITOIRE)"
     R"(|PERICARDITE|MYOCARDITE)\b)",
     nullptr, AllOnLink<'1'>},
    {"DeficiencyDegenerationOrWearIsLinkTwo",
     R"(\b(CARENCE|DEGENERESCENCE|DEGENERATIVE|\w*ARTHROSE|TENDINOPATHIE|BURSITE|DIABETIQUE)"
     R"(|TASSEMENT|EPIPHYSIOLYSE|OSTEOCHONDRITE)\b)",
     nullptr, AllOnLink<'2'>},
    {"TheOtoscopeSeesTheEar", R"(\b(OTITE|TYMPAN|CERUMEN|CHOLESTEATOME)\b)", nullptr,
     DigitOnSystem<'4', '0'>},
    // Whatever imaging then shows of its cause, the spine included. A colic is a pain only as
    // the first word: after it, the word is the colon's. A transient ischaemic attack is gone
    // when the patient is seen: only the history tells it.
    {"WhatThePatientTellsIsRecognisedAtTheBedside",
     R"(\b(\w*ALGIES?|CEPHALEE|MIGRAINE|DOULEURS?|^COLIQUES?|SCIATIQUE|LUMBAGO|TORTICOLIS)"
     R"(|CRAMPES|ACOUPHENES|EPISTAXIS|INSOMNIE|AMENORRHEE|DYSMENORRHEE|CONSTIPATION)"
     R"(|INCONTINENCE|ENURESIE|MYODESOPSIES|ACCIDENT ISCHEMIQUE TRANSITOIRE)\b)",
     nullptr, AllWithDigit<'0'>},
    {"AFractureIsSeenOnItsXRay", R"(\bFRACTURE\b)", nullptr, DigitOnSystem<'5', '2'>},
    {"ASkinTumourIsDiagnosedByItsBiopsy", R"(\b(CARCINOME|MELANOME)\b)", nullptr,
     DigitOnSystem<'7', '1'>},
    {"ABloodValueIsMeasuredInTheLaboratory",
     R"((ANEMIE|LEUCEMIE|GLYCEMIE|KALIEMIE|NATREMIE|CALCEMIE|LIPIDEMIE|CHOLESTEROLEMIE)"
     R"(|TRIGLYCERIDEMIE)\b)",
     nullptr, HasLaboratoryLine},
    {"TheThyroidIsAGlandOfTheNeck", R"(THYROID)", nullptr, HasLineOn<'1', '2'>},
    {"AHepatitisActsOnTheLiverNotOnTheBloodItCameBy", R"(^HEPATITE\b)", nullptr,
     OnTheLiverNotTheBlood},
    {"AViralHepatitisCarriesItsVirus", R"(^HEPATITE [A-E]\b)", nullptr, CarriesItsVirus},
    {"ADiseaseOfTheNervesHasANerveLine",
     R"(\b(SCLEROSE EN PLAQUES|SCLEROSE LATERALE|TETANOS|POLIOMYELITE|MENINGITE|ENCEPHALITE)"
     R"(|EPILEPSIE|PARKINSON|ALZHEIMER|NEUROPATHIE|GUILLAIN-BARRE|SCIATIQUE|NEVRALGIE)"
     R"(|NEVROME|CRURALGIE|MERALGIE|MEDULLAIRE|EXTRADURAL|SOUS-DURAL|BEBE SECOUE|MYASTHENIE)"
     R"(|THROMBOSE VEINEUSE CEREBRALE|MENINGIOME)\b)",
     // The nerves of the face are found where the face is examined, on its system alone.
     R"(\bTRIJUMEAU\b)", HasLineOn<'*', '1'>},
    {"EveryCancerIsFoundByTheWordCancer",
     R"(\b(CARCINOME|MELANOME|LEUCEMIE|LYMPHOME|MYELOME|MESOTHELIOME|TUMEUR CEREBRALE MALIGNE)"
     R"(|TUMEUR OSSEUSE MALIGNE|VAQUEZ|MYELODYSPLASIQUE|THROMBOCYTEMIE)\b)",
     nullptr, NamesItACancer},
    {"AHeartWhoseClotsReachTheBrainHasTheStrokeLine",
     R"(\b(FIBRILLATION ATRIALE|FLUTTER ATRIAL|ENDOCARDITE)\b)", nullptr, HasStrokeLine},
    // What it does to the child or to the term of the pregnancy, beside its other organs.
    {"ADiseaseOfPregnancyHasAPregnancyLine",
     R"(\b(GRAVIDIQUES?|GESTATIONNEL|GROSSESSE|PREECLAMPSIE|ACCOUCHEMENT|FAUSSE COUCHE)"
     R"(|RETROPLACENTAIRE)\b)",
     nullptr, HasLineOn<'3', '8'>},
    // The autoimmunity or the medicine behind a gland's or a salt's imbalance is no line of it:
    // the autoimmune disease has its own, the medicine is not named.
    {"AGlandOrASaltOutOfBalanceIsLinkTwo",
     R"(^HYP(ER|O)(THYROIDIE|PARATHYROIDIE|ALDOSTERONISME|KALIEMIE|NATREMIE|CALCEMIE|GLYCEMIE)\b)",
     nullptr, AllOnLink<'2'>},
    // What reaches the skin from outside, and the skin diseases that choose their places there.
    // A tendon that pulls on a sound growth cartilage injures it, as a fatigue fracture is one.
    {"TractionOnASoundGrowthCartilageIsAnInjury", R"(^APOPHYSITE\b)", nullptr, AllOnLink<'0'>},
    // An accident of the cell division at conception, or of the growth before birth, that the
    // parents do not pass on.
    {"AMalformationNotInheritedIsLinkTwo",
     R"(\b(TRISOMIE|CRYPTORCHIDIE|DYSPLASIE DEVELOPPEMENTALE)\b)", nullptr, AllOnLink<'2'>},
    // The ulcer and the stone are seen; the germ, the acid or the salts behind them are causes
    // sought afterwards, diseases of their own.
    {"AnUlcerOrAStoneIsSeenItsCauseSoughtAfter",
     R"(^(ULCERE (DUODENAL|GASTRIQUE)|LITHIASE (RENALE|BILIAIRE))\b)", nullptr, AllWithDigit<'2'>},
    {"TheseShowOnEveryPartOfTheBody",
     R"(^(BRULURE|COUP DE SOLEIL|PSORIASIS|URTICAIRE AIGUE|URTICAIRE CHRONIQUE SPONTANEE)$)"
     R"(|^ECZEMA ATOPIQUE\b)",
     nullptr, OnEveryBodyPart},
};

// The class is empty because the rules need no common state. It gives TEST_P a type of its own, so
// that the rows of this table are not mixed with those of the other two.
class ShippedBaseRuleTest : public testing::TestWithParam<NameRule> {};

// For one rule, the lines are gathered by disease, the names are filtered by the two patterns, and
// the rule's check is run on each disease that remains. The rules do not depend on each other, so
// one can be run alone by its label.
TEST_P(ShippedBaseRuleTest, EveryNameWithItsWordsFollowsIt) {
  const NameRule& rule = GetParam();
  // A pattern with a mistake in its syntax makes the constructor throw std::regex_error, which
  // fails the test of that row and leaves the other rows running.
  const std::regex words(rule.words);
  // The optional stays empty for a rule without an exception. A std::regex must not be built from
  // a null pointer, so the pointer is tested first, and the loop below tests the optional before
  // using it.
  const std::optional<std::regex> unless =
      rule.unless ? std::optional<std::regex>(rule.unless) : std::nullopt;
  // The rules speak of diseases and not of lines: "on each body part" or "at least one laboratory
  // line" can only be judged with all the codes of a disease together. The map also makes the
  // result independent of how the lines of a disease are spread over the file.
  std::map<std::string, Codes> diseases;
  for (const ShippedLine& line : ShippedLines()) diseases[line.name].push_back(line.codes);
  // It counts the diseases that the rule really judged. The check at the end asks for at least
  // two, so a pattern that a renaming has left without names is noticed, and a rule that covers a
  // single disease is refused as well: that expectation belongs in the table of searches.
  int ruled = 0;
  for (const auto& [name, codes] : diseases) {
    // regex_search accepts a match anywhere in the name, where regex_match would need the pattern
    // to cover all of it. The exception is tried only on names that have the words, and a disease
    // it releases does not count as ruled.
    if (!std::regex_search(name, words) || (unless && std::regex_search(name, *unless))) continue;
    ++ruled;
    // The test goes on after a failure, so one run lists all the diseases that break the rule.
    // Only the name is printed; the codes have to be looked up in the base.
    EXPECT_TRUE(rule.holds(name, codes)) << name;
  }
  // Words that no name has any more would leave the rule checking nothing.
  EXPECT_GT(ruled, 1) << rule.words;
}

// Each row of the table becomes one test under the prefix CodingRules. A new rule needs only a new
// row, and nothing has to be registered elsewhere.
INSTANTIATE_TEST_SUITE_P(CodingRules, ShippedBaseRuleTest, testing::ValuesIn(kNameRules),
                         [](const testing::TestParamInfo<NameRule>& info) {
                           // Without this function GoogleTest would number the rows, and the
                           // numbers would shift whenever a row is inserted. With the label, a
                           // failure names the rule, and a filter on the label runs that rule
                           // alone.
                           return std::string(info.param.label);
                         });

// The word a user types to find a group of diseases: every member carries it, and no other
// disease does, so that it finds the whole group and only the group.
struct GroupWord {
  // The same constraints hold as for the label of a rule: letters, figures and underscores, and no
  // repetition inside this table. Another table may use the same label, since its tests have
  // another prefix.
  const char* label;
  const char* members;  // the words of the names of the group's members
  // This is a regular expression as well, not plain text. Most rows begin it with "- ", so that
  // the word stands as an alias, and close it with \b, so that it is not the beginning of a longer
  // word: - SCA\b is not satisfied by an alias that begins with SCAPULO.
  const char* word;
};

void PrintTo(const GroupWord& group, std::ostream* out) { *out << group.label; }

// The members are described by words other than the group word wherever possible; a pattern that
// repeated the word would compare it with itself. CARCINOME (?!HEPATOCELLULAIRE) takes each
// carcinoma but the one followed by that word. \bDEMENCE \w asks for a further word, so a bare
// DEMENCE does not count. The urinary row has no dash before its word because one member,
// INFECTION URINAIRE MASCULINE, opens with it.
const GroupWord kGroupWords[] = {
    {"SexuallyTransmitted",
     R"(\b(SYPHILIS|CHLAMYDIA|GONOCOQUE|HERPES GENITAL|TRICHOMONASE|URETRITE|VIH|CONDYLOMES)"
     R"(|HEPATITE B|MPOX|PHTIRIASE)\b)",
     R"(- IST - MST\b)"},
    {"Papillomavirus", R"(\b(CONDYLOMES|COL DE L'UTERUS)\b)", R"(- HPV\b)"},
    // The carcinoma of the liver is not the skin's.
    {"SkinCancer", R"(\bCARCINOME (?!HEPATOCELLULAIRE)|\bMELANOME\b)", R"(- CANCER DE LA PEAU\b)"},
    {"BloodCancer", R"(\b(LEUCEMIE|VAQUEZ|MYELODYSPLASIQUE|THROMBOCYTEMIE)\b)",
     R"(- CANCER DU SANG\b)"},
    {"Lymphoma", R"(\bLYMPHOME\b)", R"(- CANCER DES GANGLIONS\b)"},
    {"Allergy",
     R"(^ALLERGIE\b|ALLERGIQUE|ANAPHYLA|\b(ECZEMA DE CONTACT|EXANTHEME MEDICAMENTEUX|NECROLYSE)\b)"
     R"(|\bHYPERSENSIBILITE MEDICAMENTEUSE\b)",
     R"(\bALLERGIE\b)"},
    {"AcuteCoronarySyndrome", R"(\b(INFARCTUS DU MYOCARDE|ANGOR INSTABLE)\b)", R"(- SCA\b)"},
    {"VenousThromboembolism", R"(\b(THROMBOSE VEINEUSE PROFONDE|EMBOLIE PULMONAIRE)\b)",
     R"(- MTEV\b)"},
    {"InflammatoryBowelDisease", R"(\b(CROHN|RECTOCOLITE HEMORRAGIQUE)\b)", R"(- MICI\b)"},
    {"Dyslipidaemia", R"(^(HYPERCHOLESTEROLEMIE|HYPERTRIGLYCERIDEMIE)\b)", R"(- DYSLIPIDEMIE\b)"},
    {"BackPain", R"(^(LOMBALGIE|DORSALGIE)\b)", R"(- MAL DE DOS\b)"},
    {"PepticUlcer", R"(^ULCERE (GASTRIQUE|DUODENAL)\b)", R"(- UGD\b)"},
    {"AutoimmuneThyroid", R"(\b(BASEDOW|HASHIMOTO)\b)",
     R"(- MALADIE AUTO-IMMUNE DE LA THYROIDE\b)"},
    {"EatingDisorder", R"(^(ANOREXIE MENTALE|BOULIMIE|HYPERPHAGIE BOULIMIQUE)\b)", R"(- TCA\b)"},
    // A virus's abbreviation names its hepatitis, not a cirrhosis or a cancer it may lead to.
    {"HepatitisVirus", R"(^HEPATITE [A-E]\b)", R"(- VH[A-E]\b)"},
    // Inside the dementia's own name, never bare: the word alone would name every dementia.
    // The mild neurocognitive disorder is not yet a dementia.
    {"Dementia", R"(\b(ALZHEIMER|LEWY|NEUROCOGNITIF VASCULAIRE|FRONTO-TEMPORALE)\b)",
     R"(\bDEMENCE \w)"},
    // A family's word that a GP types, as a group word on its members only: the colonisation of
    // the urine is no infection, the frozen shoulder and the calcific tendinopathy are shoulder
    // periarthritis beside the cuff's.
    {"UrinaryInfection", R"(^(CYSTITE|PYELONEPHRITE AIGUE|INFECTION URINAIRE MASCULINE)\b)",
     R"(\bINFECTION URINAIRE\b)"},
    {"ShoulderPeriarthritis",
     R"(^(TENDINOPATHIE DE LA COIFFE|CAPSULITE RETRACTILE|TENDINOPATHIE CALCIFIANTE DE L'EPAULE)\b)",
     R"(- PERIARTHRITE SCAPULO-HUMERALE - PSH\b)"},
    // The everyday word for a sign stands on the disease it names, not on one that gives it.
    {"Floaters", R"(^MYODESOPSIES\b)", R"(\bMOUCHES VOLANTES\b)"},
};

// As with the rules, an empty class whose only purpose is to tie this table to its own test.
class ShippedBaseGroupTest : public testing::TestWithParam<GroupWord> {};

// Each disease is asked two questions, whether it is a member and whether it carries the word, and
// the answers must agree. A new member without the alias fails, and so does the alias on a disease
// outside the group. Adding a disease to a group therefore takes two changes: the alias in the
// base, and a word in members if no present one matches its name.
TEST_P(ShippedBaseGroupTest, EveryMemberAndNoOtherDiseaseCarriesTheWord) {
  const GroupWord& group = GetParam();
  const std::regex members(group.members);
  const std::regex word(group.word);
  // When neither pattern matches any name, both answers are false for each disease and all the
  // comparisons pass. The count exists to catch that case. One carrier is enough, unlike for the
  // rules, because a row such as Floaters describes a single disease.
  int carried = 0;
  // DiseaseNames gives each disease once. Going through the lines instead would repeat the same
  // failure for each line of a disease and raise the count with it.
  for (const std::string& name : DiseaseNames(ShippedLines())) {
    const bool member = std::regex_search(name, members);
    const bool carries = std::regex_search(name, word);
    // The message follows from the first answer: a member in a failed comparison must lack the
    // word, and a disease that is no member must carry it wrongly. Both kinds are reported in one
    // run.
    EXPECT_EQ(member, carries) << name << (member ? " lacks " : " carries ") << group.word;
    // A bool adds 0 or 1. Carriers are counted whether or not they are members, since the count
    // only has to show that the word still occurs in the base.
    carried += carries;
  }
  // A word that no name carries any more would leave the check checking nothing.
  EXPECT_GE(carried, 1) << group.word;
}

// The prefix GroupWords keeps these tests apart from those of the rules in a list or a filter,
// even where a label occurs in both tables.
INSTANTIATE_TEST_SUITE_P(GroupWords, ShippedBaseGroupTest, testing::ValuesIn(kGroupWords),
                         [](const testing::TestParamInfo<GroupWord>& info) {
                           // The label takes the place of the row's number, so a failure says
                           // which group is incomplete.
                           return std::string(info.param.label);
                         });

// What a user sets before "Recherche"; 0 (or 3 for the link type) leaves a criterion for all.
struct UserSearch {
  // It names the test and is printed by the check of the table's names, so it has to be unique
  // among the searches and made of letters, figures and underscores.
  const char* label;
  // 1 to 4 are compared with the first digit of a line, and 0 leaves it open. 0 can serve for this
  // because no line of the base has it as its body part.
  std::int32_t bodyPart;
  // Here 0 is a real value, the cause from outside, and so it cannot mean "all"; that is why 3
  // does. A row that leaves the link type open has to say kAllLinkTypes, since a 0 would quietly
  // restrict the search.
  std::int32_t linkType;
  // 1 to 9 are compared with the third digit of a line, and 0 leaves it open. The last digit has
  // no field: how a disease is recognised is not something these searches can ask for.
  std::int32_t system;
  // Without a value, Found does not touch the name criterion at all, and the search goes by the
  // codes alone. With one, it says whether the text has to open the name or may stand anywhere in
  // it.
  std::optional<Choice> nameMode;
  // Used only together with nameMode. The text is compared with the name as the base writes it, in
  // capitals and without accents, and the ';' that closes the name can be part of it: "- SEP;"
  // finds the disease whose last alias is SEP.
  std::string_view nameText;
  // Full names with all their aliases and without the ';'. Each of them must be found, but the
  // search may find others too, so a row does not have to change when the base gains a disease
  // that also fits.
  std::vector<std::string_view> finds;
  std::vector<std::string_view> missed;  // diseases this search must not find
};

void PrintTo(const UserSearch& search, std::ostream* out) { *out << search.label; }

// Every name a whole pass reports, set up through the same moves as in the window.
std::vector<std::string> Found(const DiseaseStore& store, const UserSearch& search) {
  // Criteria, console and scan are all made new for each call. Only the store is shared between
  // searches, and it is taken as const, so the result does not depend on which searches ran
  // before.
  SearchCriteria criteria;
  // The reset has to come before the values are entered: it sets each criterion to its neutral
  // state, and the lines below enter only what the row restricts. Done afterwards, it would wipe
  // the search out again.
  ResetCriteria(criteria);
  StringConsole console;
  // Entering a value takes two calls in a fixed order. ApplyEnteredValue is not told which
  // criterion it is for; it relies on the choice that ChooseCriterion has just left in criteria.
  // Keeping the pair in one function makes sure that a value cannot land on the criterion chosen
  // before it.
  const auto enter = [&](Choice choice, std::string_view text) {
    ChooseCriterion(criteria, choice);
    ApplyEnteredValue(criteria, console, text);
  };
  // A value that means "all" is not entered, just as a user leaves that criterion alone, so these
  // searches also test the state after a reset. The number is passed as text because it goes
  // through the same entry as something typed.
  if (search.bodyPart != kAllBodyParts) enter(Choice::BodyPart, std::to_string(search.bodyPart));
  if (search.linkType != kAllLinkTypes) enter(Choice::LinkType, std::to_string(search.linkType));
  if (search.system != kAllSystems) enter(Choice::System, std::to_string(search.system));
  // The name is entered through the same function as the codes, with the mode itself as the
  // criterion to choose. The text passes as it stands, dashes, spaces and ';' included, since the
  // rows depend on them.
  if (search.nameMode) enter(*search.nameMode, search.nameText);

  ScanState scan;
  // StartSearch already stops on the first match, as the GRIPPE check near the top of the file
  // shows. The loop below therefore reads the current record before it moves on; moving first
  // would lose the first disease of each search.
  StartSearch(store, criteria, scan, console);
  std::vector<std::string> names;
  // The end is recognised by the body part of the closing record, a value that no real line has. A
  // search without any match comes to this record at once and gives an empty list, which is what a
  // row such as LowerCaseFindsNothing relies on.
  while (scan.CurrentRecord.bodyPart != kEndOfDataBodyPart) {
    // The reference is to the record the scan now stands on. It is copied into names before
    // ScanToNextMatch replaces the record and must not be used after that call.
    const std::string& name = scan.CurrentRecord.name;
    // The records of the store keep the ';' while the tables and ShippedLines do not. Without this
    // cut no name would ever equal an expected one: the finds of each row would fail, and its
    // missed names would pass for the wrong reason.
    names.push_back(name.substr(0, name.size() - 1));  // without its ";"
    // The scan moves to the next matching line, not to the next disease. A disease with several
    // lines that fit is therefore listed several times. The searches do not mind, and the last
    // test of the file needs it.
    ScanToNextMatch(store, criteria, scan, console);
  }
  // The loop stops on the body part alone. The name is checked as well to make sure that the scan
  // stands on the real closing record and not on a damaged one that merely has the same body part.
  // It is only reported, so the names collected so far are still returned.
  EXPECT_EQ(scan.CurrentRecord.name, kEndOfDataName) << "the pass stopped before the end";
  // The names are returned in the order of the base, one for each matching line, as copies that
  // stay valid after the scan is gone.
  return names;
}

// The class holds the loaded store for all the rows of the table. A test must not change it: Found
// takes it as const, and a search that wrote to it would alter the result of those that follow.
class ShippedBaseSearchTest : public testing::TestWithParam<UserSearch> {
 protected:
  // One load for the whole table: the store is large and the searches only read it.
  static void SetUpTestSuite() {
    // GoogleTest calls this function once, before the first test of the class, and not before each
    // test as it does with SetUp. The base is then read once for several hundred searches. A row
    // that is run alone with a filter still gets its store this way.
    store_ = std::make_unique<DiseaseStore>();
    LoadDiseaseFile(*store_, SHIPPED_BASE);
  }
  // The store is freed after the last search and not when the program ends, so the tests that make
  // their own store do not have this one beside it in memory.
  static void TearDownTestSuite() { store_.reset(); }
  // inline lets the static member be defined inside the class, without a second definition outside
  // it. The pointer is empty until SetUpTestSuite has run, so it can be used in the tests of this
  // class but not while the tables are being built.
  inline static std::unique_ptr<DiseaseStore> store_;
};

// Found does one whole pass, and the row's two lists are then looked up in its result. The lists
// are not a full description of the result: a disease in neither of them is accepted whether it is
// found or not.
TEST_P(ShippedBaseSearchTest, FindsWhatAPhysicianExpects) {
  const UserSearch& search = GetParam();
  // The whole list is collected before anything is checked, so one pass serves all the names of
  // the row, and a failure in one does not keep the others from being checked.
  const std::vector<std::string> found = Found(*store_, search);
  const auto has = [&](std::string_view name) {
    // Whole names are compared, not parts of them. RageDeDents shows why: it finds PULPITE - RAGE
    // DE DENTS, and the disease RAGE, which it must not find, is not mistaken for it.
    return std::ranges::find(found, name) != found.end();
  };
  // An empty list passes without a check, which suits the rows whose point is that a search finds
  // nothing of a certain disease. Those rows depend entirely on the next line.
  for (const std::string_view name : search.finds) EXPECT_TRUE(has(name)) << "misses " << name;
  // A name that is misspelt or out of date can never be found, so here it would pass for ever.
  // EverySearchNamesDiseasesOfTheBase closes this gap by asking that each listed name exists in
  // the base.
  for (const std::string_view name : search.missed) EXPECT_FALSE(has(name)) << "finds " << name;
}

using Names = std::vector<std::string_view>;

// A search by the name alone, all codes left for all.
UserSearch ByName(const char* label, Choice mode, std::string_view text, Names finds,
                  Names missed = {}) {
  // The values are given in the order of the fields of UserSearch, so a field added or moved there
  // has to be followed here and in ByCodes. The "all" constants make Found skip the three codes,
  // and the text alone decides.
  return {label, kAllBodyParts, kAllLinkTypes, kAllSystems, mode, text, finds, missed};
}

// A search by codes alone.
UserSearch ByCodes(const char* label, std::int32_t bodyPart, std::int32_t linkType,
                   std::int32_t system, Names finds, Names missed = {}) {
  // Body part, link type and system come in the order of the first three digits of a line: 4, 0, 5
  // asks for the lines that begin with 405. All three have the same type, so the compiler does not
  // notice two of them swapped. The empty braces leave the name mode without a value, and Found
  // then enters no text.
  return {label, bodyPart, linkType, system, {}, "", finds, missed};
}

// The text must open the name, so an alias is out of reach: MALADIE DE LYME does not find
// BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT this way. The rows ending in
// NotByStartOfName hold on to this.
constexpr auto kStart = Choice::NameStart;
// The text may stand anywhere in the name, inside a word too: TOC also finds RECTOCOLITE. Rows for
// short abbreviations therefore add the dash in front, and the ';' behind when the abbreviation
// closes the name.
constexpr auto kCharacters = Choice::NameCharacters;

// An expected name is written in full, aliases included, so a changed alias has to be changed in
// each row that lists the disease; the check after the table reports the rows left behind. A long
// name is split over several literals that the compiler joins, so the space at the seam belongs to
// one of them. The missed names are near neighbours, which hold the same letters or close codes:
// EPISTAXIS for "- IST", or TSA for "- TS;". They show that the search is narrow enough.
const UserSearch kUserSearches[] = {
    ByName("HepatitisByStartOfName", kStart, "HEPATITE",
           {"HEPATITE A - VHA", "HEPATITE B - VHB - IST - MST", "HEPATITE C - VHC",
            "HEPATITE D - VHD", "HEPATITE E - VHE"}),
    ByName("Bpco", kCharacters, "BPCO", {"BRONCHOPNEUMOPATHIE CHRONIQUE OBSTRUCTIVE - BPCO"}),
    ByName("BpcoByStartOfName", kStart, "BRONCHOPNEUMOPATHIE",
           {"BRONCHOPNEUMOPATHIE CHRONIQUE OBSTRUCTIVE - BPCO"}),
    ByName("Avc", kCharacters, "AVC",
           {"ACCIDENT VASCULAIRE CEREBRAL - AVC - INFARCTUS CEREBRAL - AVC ISCHEMIQUE - AVC "
            "HEMORRAGIQUE"}),
    ByName("Sida", kCharacters, "SIDA", {"INFECTION PAR LE VIH - SIDA - IST - MST"}),
    ByName("Rhume", kCharacters, "RHUME", {"RHINOPHARYNGITE - RHUME"}),
    ByName("Phlebite", kCharacters, "PHLEBITE",
           {"THROMBOSE VEINEUSE PROFONDE - TVP - PHLEBITE - MTEV"}),
    ByName("Dmla", kCharacters, "DMLA", {"DEGENERESCENCE MACULAIRE LIEE A L'AGE - DMLA"}),
    ByName("Gri", kStart, "GRI", {"GRIPPE", "GRIPPE AVIAIRE"}),
    // An abbreviation also stands inside longer words; its dash leaves them out, and only its
    // ";" sets it apart from an alias that begins with it.
    ByName("AbbreviationInsideAWord", kCharacters, "TOC",
           {"TROUBLE OBSESSIONNEL COMPULSIF - TOC", "RECTOCOLITE HEMORRAGIQUE - RCH - MICI"}),
    ByName("AbbreviationWithItsDash", kCharacters, "- TOC",
           {"TROUBLE OBSESSIONNEL COMPULSIF - TOC"}, {"RECTOCOLITE HEMORRAGIQUE - RCH - MICI"}),
    ByName("AbbreviationWithItsDashBeginsAnAlias", kCharacters, "- SEP",
           {"SCLEROSE EN PLAQUES - SEP", "SEPSIS - SEPTICEMIE - CHOC SEPTIQUE"}),
    ByName("AbbreviationWithItsDashAndSemicolon", kCharacters, "- SEP;",
           {"SCLEROSE EN PLAQUES - SEP"}, {"SEPSIS - SEPTICEMIE - CHOC SEPTIQUE"}),
    ByName("LowerCaseFindsNothing", kCharacters, "angine", {},
           {"ANGINE - AMYGDALITE - PHARYNGITE"}),
    ByName("AccentsFindNothing", kStart, "diabète"_cp1252, {},
           {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByName("FibrillationAuriculaire", kCharacters, "FIBRILLATION AURICULAIRE",
           {"FIBRILLATION ATRIALE - FA - FIBRILLATION AURICULAIRE - ACFA"}, {"FLUTTER ATRIAL"}),
    ByName("Acfa", kCharacters, "ACFA",
           {"FIBRILLATION ATRIALE - FA - FIBRILLATION AURICULAIRE - ACFA"}),
    ByName("CancerDeLaPeau", kCharacters, "CANCER DE LA PEAU",
           {"CARCINOME BASOCELLULAIRE - CANCER DE LA PEAU",
            "CARCINOME EPIDERMOIDE CUTANE - CARCINOME SPINOCELLULAIRE - CANCER DE LA PEAU",
            "MELANOME - CANCER DE LA PEAU"},
           {"KERATOSE ACTINIQUE", "NAEVUS - GRAIN DE BEAUTE"}),
    ByName(
        "Cancer", kCharacters, "CANCER",
        {"MELANOME - CANCER DE LA PEAU", "CARCINOME BASOCELLULAIRE - CANCER DE LA PEAU",
         "LEUCEMIE AIGUE - CANCER DU SANG", "LEUCEMIE LYMPHOIDE CHRONIQUE - LLC - CANCER DU SANG",
         "LYMPHOME DE HODGKIN - MALADIE DE HODGKIN - CANCER DES GANGLIONS",
         "MYELOME MULTIPLE - MALADIE DE KAHLER - CANCER DE LA MOELLE OSSEUSE",
         "MESOTHELIOME - CANCER DE LA PLEVRE", "TUMEUR CEREBRALE MALIGNE - CANCER DU CERVEAU",
         "CANCER DU POUMON", "CARCINOME HEPATOCELLULAIRE - CHC - CANCER DU FOIE",
         "TUMEUR OSSEUSE MALIGNE PRIMITIVE - CANCER DES OS"},
        {"KERATOSE ACTINIQUE",
         "GAMMAPATHIE MONOCLONALE DE SIGNIFICATION INDETERMINEE - GMSI - MGUS",
         "ADENOME A PROLACTINE - PROLACTINOME", "MENINGIOME"}),
    ByName("Thyroide", kCharacters, "THYROIDE",
           {"CANCER DE LA THYROIDE", "GOITRE - AUGMENTATION DE VOLUME DE LA THYROIDE",
            "NODULE THYROIDIEN - NODULE DE LA THYROIDE",
            "HYPERTHYROIDIE - HYPERFONCTIONNEMENT DE LA THYROIDE",
            "HYPOTHYROIDIE - HYPOFONCTIONNEMENT DE LA THYROIDE",
            "MALADIE DE BASEDOW - MALADIE AUTO-IMMUNE DE LA THYROIDE",
            "THYROIDITE DE HASHIMOTO - MALADIE AUTO-IMMUNE DE LA THYROIDE",
            "THYROIDITE SUBAIGUE DE DE QUERVAIN - INFLAMMATION DOULOUREUSE DE LA THYROIDE"},
           {"HYPERPARATHYROIDIE PRIMAIRE"}),
    ByName("Dyslipidemie", kCharacters, "DYSLIPIDEMIE",
           {"HYPERCHOLESTEROLEMIE - DYSLIPIDEMIE", "HYPERTRIGLYCERIDEMIE - DYSLIPIDEMIE"},
           {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByName("MalDeDos", kCharacters, "MAL DE DOS",
           {"LOMBALGIE - LUMBAGO - TOUR DE REINS - MAL DE DOS", "DORSALGIE - MAL DE DOS"},
           {"CINETOSE - MAL DES TRANSPORTS", "CERVICALGIE"}),
    ByName("Ist", kCharacters, "- IST",
           {"SYPHILIS - IST - MST", "INFECTION A CHLAMYDIA TRACHOMATIS - CHLAMYDIOSE - IST - MST",
            "INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST",
            "HERPES GENITAL - IST - MST", "TRICHOMONASE - IST - MST", "URETRITE - IST - MST",
            "INFECTION PAR LE VIH - SIDA - IST - MST",
            "CONDYLOMES - VERRUES GENITALES - IST - MST - HPV", "HEPATITE B - VHB - IST - MST",
            "PHTIRIASE PUBIENNE - MORPIONS - IST - MST"},
           {"EPISTAXIS - SAIGNEMENT DE NEZ", "LISTERIOSE", "DIARRHEE DU VOYAGEUR - TURISTA",
            "SPONDYLOLISTHESIS", "CYSTITE - INFECTION URINAIRE"}),
    ByName("Hpv", kCharacters, "HPV",
           {"CONDYLOMES - VERRUES GENITALES - IST - MST - HPV", "CANCER DU COL DE L'UTERUS - HPV"},
           {"VERRUE CUTANEE - VERRUE VULGAIRE - VERRUE PLANTAIRE"}),
    ByName("Demence", kCharacters, "DEMENCE",
           {"MALADIE D'ALZHEIMER - DEMENCE DE TYPE ALZHEIMER",
            "MALADIE A CORPS DE LEWY - DEMENCE A CORPS DE LEWY",
            "TROUBLE NEUROCOGNITIF VASCULAIRE - TNC VASCULAIRE - DEMENCE VASCULAIRE",
            "DEGENERESCENCE LOBAIRE FRONTO-TEMPORALE - DLFT - DEMENCE FRONTO-TEMPORALE - DFT"},
           {"SYNDROME CONFUSIONNEL - DELIRIUM",
            "TROUBLE NEUROCOGNITIF LEGER - TNC LEGER - TROUBLE COGNITIF LEGER"}),
    ByName("Gonococcie", kCharacters, "GONOCOCCIE",
           {"INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST"}),
    ByName("MyopathieDeDuchenne", kCharacters, "MYOPATHIE DE DUCHENNE",
           {"DYSTROPHIE MUSCULAIRE DE DUCHENNE - MYOPATHIE DE DUCHENNE"}),
    ByName("DepressionByStartOfName", kStart, "DEPRESSION",
           {"DEPRESSION - EPISODE DEPRESSIF CARACTERISE - EDC", "DEPRESSION DU POST-PARTUM"}),
    ByName("EczemaByStartOfName", kStart, "ECZEMA",
           {"ECZEMA ATOPIQUE - DERMATITE ATOPIQUE", "ECZEMA DE CONTACT - ALLERGIE",
            "ECZEMA DYSHIDROSIQUE - DYSHIDROSE"}),
    ByName(
        "CarenceByStartOfName", kStart, "CARENCE",
        {"CARENCE EN FER - CARENCE MARTIALE", "CARENCE EN VITAMINE B12", "CARENCE EN VITAMINE D"},
        {"ANEMIE FERRIPRIVE"}),
    ByName("Dyslexie", kCharacters, "DYSLEXIE",
           {"TROUBLE SPECIFIQUE DES APPRENTISSAGES - DYSLEXIE"}),
    ByName("AbcesByStartOfName", kStart, "ABCES",
           {"ABCES ANAL - ABCES DE LA MARGE ANALE", "ABCES CUTANE", "ABCES DENTAIRE"}),
    // Renamed diseases: their former names still find them, by characters.
    ByName("Erysipele", kCharacters, "ERYSIPELE",
           {"DERMOHYPODERMITE BACTERIENNE NON NECROSANTE - DHBNN - ERYSIPELE - CELLULITE"},
           {"DERMOHYPODERMITE BACTERIENNE NECROSANTE - DHBN - FASCIITE NECROSANTE - CELLULITE "
            "NECROSANTE"}),
    ByName("Tendinite", kCharacters, "TENDINITE",
           {"TENDINOPATHIE D'ACHILLE - TENDINITE D'ACHILLE",
            "TENDINOPATHIE DE LA COIFFE DES ROTATEURS - TENDINITE DE L'EPAULE - PERIARTHRITE "
            "SCAPULO-HUMERALE - PSH"}),
    ByName("UlcereVariqueux", kCharacters, "ULCERE VARIQUEUX",
           {"ULCERE VEINEUX - ULCERE VARIQUEUX"}),
    ByName("InsuffisanceRenaleChronique", kCharacters, "INSUFFISANCE RENALE CHRONIQUE",
           {"MALADIE RENALE CHRONIQUE - MRC - INSUFFISANCE RENALE CHRONIQUE - IRC"},
           {"INSUFFISANCE RENALE AIGUE - IRA"}),
    ByName("Saos", kCharacters, "SAOS",
           {"SYNDROME D'APNEES HYPOPNEES OBSTRUCTIVES DU SOMMEIL - SAHOS - SAOS - SAS - APNEE DU "
            "SOMMEIL"}),
    ByName("Salpingite", kCharacters, "SALPINGITE",
           {"INFECTION GENITALE HAUTE - IGH - SALPINGITE"}),
    ByName("Giardiase", kCharacters, "GIARDIASE", {"GIARDIOSE - GIARDIASE"}),
    ByName(
        "OtiteByStartOfName", kStart, "OTITE",
        {"OTITE EXTERNE", "OTITE MOYENNE AIGUE - OMA", "OTITE SEROMUQUEUSE - OSM - OTITE SEREUSE"}),
    ByName("Addison", kCharacters, "ADDISON",
           {"INSUFFISANCE SURRENALE PRIMAIRE - MALADIE D'ADDISON"}),
    ByName("Pti", kCharacters, "- PTI;", {"PURPURA THROMBOPENIQUE IMMUNOLOGIQUE - PTI"}),
    ByName("ClostridioidesDifficile", kCharacters, "DIFFICILE",
           {"INFECTION A CLOSTRIDIOIDES DIFFICILE"}),
    // The abbreviations and the everyday words physicians and patients type.
    ByName("Idm", kCharacters, "IDM",
           {"INFARCTUS DU MYOCARDE - IDM - CRISE CARDIAQUE - SYNDROME CORONARIEN AIGU - SCA"}),
    ByName("Sca", kCharacters, "SCA",
           {"INFARCTUS DU MYOCARDE - IDM - CRISE CARDIAQUE - SYNDROME CORONARIEN AIGU - SCA",
            "ANGOR INSTABLE - SYNDROME CORONARIEN AIGU - SCA"}),
    ByName("ScaWithItsDash", kCharacters, "- SCA",
           {"INFARCTUS DU MYOCARDE - IDM - CRISE CARDIAQUE - SYNDROME CORONARIEN AIGU - SCA",
            "ANGOR INSTABLE - SYNDROME CORONARIEN AIGU - SCA"},
           {"SCARLATINE", "ANGOR - ANGINE DE POITRINE - SYNDROME CORONARIEN CHRONIQUE - SCC"}),
    ByName("Tvp", kCharacters, "TVP", {"THROMBOSE VEINEUSE PROFONDE - TVP - PHLEBITE - MTEV"},
           {"THROMBOSE VEINEUSE SUPERFICIELLE - TVS - PARAPHLEBITE"}),
    ByName(
        "Mtev", kCharacters, "MTEV",
        {"THROMBOSE VEINEUSE PROFONDE - TVP - PHLEBITE - MTEV", "EMBOLIE PULMONAIRE - EP - MTEV"}),
    ByName("Hbp", kCharacters, "HBP",
           {"HYPERTROPHIE BENIGNE DE LA PROSTATE - HBP - ADENOME DE LA PROSTATE"},
           {"CANCER DE LA PROSTATE"}),
    ByName("Sii", kCharacters, "SII",
           {"SYNDROME DE L'INTESTIN IRRITABLE - SII - COLOPATHIE FONCTIONNELLE"}),
    ByName("Mici", kCharacters, "MICI",
           {"MALADIE DE CROHN - MICI", "RECTOCOLITE HEMORRAGIQUE - RCH - MICI"},
           {"SYNDROME DE L'INTESTIN IRRITABLE - SII - COLOPATHIE FONCTIONNELLE"}),
    ByName("Spa", kCharacters, "SPA",
           {"SPONDYLOARTHRITE AXIALE - PELVISPONDYLITE RHUMATISMALE - SPONDYLARTHRITE ANKYLOSANTE "
            "- SPA"}),
    ByName("SpaWithItsDashAndSemicolon", kCharacters, "- SPA;",
           {"SPONDYLOARTHRITE AXIALE - PELVISPONDYLITE RHUMATISMALE - SPONDYLARTHRITE ANKYLOSANTE "
            "- SPA"},
           {"SYNDROME D'HYPERVENTILATION - SPASMOPHILIE"}),
    ByName("Pac", kCharacters, "PAC",
           {"PNEUMONIE AIGUE COMMUNAUTAIRE - PNEUMOPATHIE AIGUE COMMUNAUTAIRE - PAC"}),
    ByName("Pneumopathie", kCharacters, "PNEUMOPATHIE",
           {"PNEUMONIE AIGUE COMMUNAUTAIRE - PNEUMOPATHIE AIGUE COMMUNAUTAIRE - PAC",
            "PNEUMOPATHIE D'INHALATION"}),
    ByName("PneumonieByStartOfName", kStart, "PNEUMONIE",
           {"PNEUMONIE AIGUE COMMUNAUTAIRE - PNEUMOPATHIE AIGUE COMMUNAUTAIRE - PAC"}),
    ByName("Mrc", kCharacters, "MRC",
           {"MALADIE RENALE CHRONIQUE - MRC - INSUFFISANCE RENALE CHRONIQUE - IRC"}),
    ByName("Mst", kCharacters, "MST",
           {"SYPHILIS - IST - MST", "INFECTION A CHLAMYDIA TRACHOMATIS - CHLAMYDIOSE - IST - MST",
            "INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST",
            "HERPES GENITAL - IST - MST", "TRICHOMONASE - IST - MST", "URETRITE - IST - MST",
            "INFECTION PAR LE VIH - SIDA - IST - MST",
            "CONDYLOMES - VERRUES GENITALES - IST - MST - HPV", "HEPATITE B - VHB - IST - MST",
            "MPOX - VARIOLE DU SINGE - IST - MST", "PHTIRIASE PUBIENNE - MORPIONS - IST - MST"},
           {"CYSTITE - INFECTION URINAIRE", "PYELONEPHRITE AIGUE - PNA - INFECTION URINAIRE"}),
    ByName("Chlamydia", kCharacters, "CHLAMYDIA",
           {"INFECTION A CHLAMYDIA TRACHOMATIS - CHLAMYDIOSE - IST - MST"}),
    ByName("Gonocoque", kCharacters, "GONOCOQUE",
           {"INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST"}),
    ByName("Gonorrhee", kCharacters, "GONORRHEE",
           {"INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST"}),
    ByName("Anaphylaxie", kCharacters, "ANAPHYLAXIE",
           {"ANAPHYLAXIE - CHOC ANAPHYLACTIQUE - ALLERGIE"}),
    ByName("ChocAnaphylactique", kCharacters, "CHOC ANAPHYLACTIQUE",
           {"ANAPHYLAXIE - CHOC ANAPHYLACTIQUE - ALLERGIE"}),
    ByName("Gonarthrose", kCharacters, "GONARTHROSE", {"ARTHROSE DU GENOU - GONARTHROSE"}),
    ByName("Coxarthrose", kCharacters, "COXARTHROSE", {"ARTHROSE DE LA HANCHE - COXARTHROSE"}),
    ByName("ArthroseByStartOfName", kStart, "ARTHROSE",
           {"ARTHROSE DU GENOU - GONARTHROSE", "ARTHROSE DE LA HANCHE - COXARTHROSE",
            "ARTHROSE DU POUCE - RHIZARTHROSE", "ARTHROSE DES DOIGTS - ARTHROSE DIGITALE",
            "ARTHROSE DU RACHIS - ARTHROSE VERTEBRALE - CERVICARTHROSE - LOMBARTHROSE"},
           {"ARTHRITE SEPTIQUE"}),
    ByName("Rhizarthrose", kCharacters, "RHIZARTHROSE", {"ARTHROSE DU POUCE - RHIZARTHROSE"}),
    ByName("ApneeDuSommeil", kCharacters, "APNEE DU SOMMEIL",
           {"SYNDROME D'APNEES HYPOPNEES OBSTRUCTIVES DU SOMMEIL - SAHOS - SAOS - SAS - APNEE DU "
            "SOMMEIL"}),
    ByName("ColiqueHepatique", kCharacters, "COLIQUE HEPATIQUE", {"COLIQUE HEPATIQUE"},
           {"LITHIASE BILIAIRE - CALCUL BILIAIRE"}),
    ByName("ColiqueByStartOfName", kStart, "COLIQUE",
           {"COLIQUE HEPATIQUE", "COLIQUE NEPHRETIQUE", "COLIQUES DU NOURRISSON"}),
    ByName("Anxiete", kCharacters, "ANXIETE",
           {"TROUBLE ANXIEUX GENERALISE - TAG - ANXIETE GENERALISEE",
            "TROUBLE ANXIEUX SOCIAL - PHOBIE SOCIALE - ANXIETE SOCIALE"}),
    ByName("PreeclampsieInOneWord", kCharacters, "PREECLAMPSIE", {"PREECLAMPSIE - PRE-ECLAMPSIE"}),
    ByName("PreEclampsie", kCharacters, "PRE-ECLAMPSIE", {"PREECLAMPSIE - PRE-ECLAMPSIE"}),
    ByName("Cellulite", kCharacters, "CELLULITE",
           {"DERMOHYPODERMITE BACTERIENNE NON NECROSANTE - DHBNN - ERYSIPELE - CELLULITE",
            "DERMOHYPODERMITE BACTERIENNE NECROSANTE - DHBN - FASCIITE NECROSANTE - CELLULITE "
            "NECROSANTE"}),
    ByName("Fracture", kCharacters, "FRACTURE",
           {"FRACTURE VERTEBRALE PAR TASSEMENT - TASSEMENT VERTEBRAL",
            "FRACTURE DE L'EXTREMITE SUPERIEURE DU FEMUR - FESF - FRACTURE DU COL DU FEMUR - "
            "FRACTURE DE LA HANCHE",
            "FRACTURE DU SCAPHOIDE", "FRACTURE DES METATARSIENS", "FRACTURE DES DOIGTS",
            "FRACTURE DES OS PROPRES DU NEZ"}),
    ByName("FractureByStartOfName", kStart, "FRACTURE",
           {"FRACTURE VERTEBRALE PAR TASSEMENT - TASSEMENT VERTEBRAL",
            "FRACTURE SUPRACONDYLIENNE DE L'HUMERUS", "FRACTURE DU BASSIN"}),
    ByName("Tassement", kCharacters, "TASSEMENT",
           {"FRACTURE VERTEBRALE PAR TASSEMENT - TASSEMENT VERTEBRAL"}),
    // The allergies, and not what is most often not one.
    ByName("Allergie", kCharacters, "ALLERGIE",
           {"ALLERGIE ALIMENTAIRE", "ALLERGIE AUX PROTEINES DE LAIT DE VACHE - APLV",
            "ANAPHYLAXIE - CHOC ANAPHYLACTIQUE - ALLERGIE", "CONJONCTIVITE ALLERGIQUE - ALLERGIE",
            "RHINITE ALLERGIQUE - RHUME DES FOINS - POLLINOSE - ALLERGIE",
            "ECZEMA DE CONTACT - ALLERGIE",
            "EXANTHEME MEDICAMENTEUX - TOXIDERMIE ERYTHEMATEUSE - ALLERGIE",
            "NECROLYSE EPIDERMIQUE TOXIQUE - NET - SYNDROME DE STEVENS-JOHNSON - SYNDROME DE LYELL "
            "- ALLERGIE",
            "SYNDROME D'HYPERSENSIBILITE MEDICAMENTEUSE - DRESS - ALLERGIE"},
           {"URTICAIRE AIGUE", "URTICAIRE CHRONIQUE SPONTANEE",
            "ANGIOEDEME HISTAMINIQUE - OEDEME DE QUINCKE",
            "ANGIOEDEME BRADYKINIQUE MEDICAMENTEUX - ANGIOEDEME AUX IEC", "ASTHME",
            "ECZEMA ATOPIQUE - DERMATITE ATOPIQUE", "DERMITE D'IRRITATION"}),
    ByName("CancerDuSang", kCharacters, "CANCER DU SANG",
           {"LEUCEMIE AIGUE - CANCER DU SANG", "LEUCEMIE MYELOIDE CHRONIQUE - LMC - CANCER DU SANG",
            "MALADIE DE VAQUEZ - POLYGLOBULIE PRIMITIVE - CANCER DU SANG",
            "THROMBOCYTEMIE ESSENTIELLE - CANCER DU SANG",
            "SYNDROME MYELODYSPLASIQUE - SMD - CANCER DU SANG"},
           {"GAMMAPATHIE MONOCLONALE DE SIGNIFICATION INDETERMINEE - GMSI - MGUS",
            "LYMPHOME DE HODGKIN - MALADIE DE HODGKIN - CANCER DES GANGLIONS"}),
    // The current term by the start of the name; the older one by characters, not by the start.
    ByName("AngorByStartOfName", kStart, "ANGOR",
           {"ANGOR - ANGINE DE POITRINE - SYNDROME CORONARIEN CHRONIQUE - SCC",
            "ANGOR INSTABLE - SYNDROME CORONARIEN AIGU - SCA"}),
    ByName("AngineByStartOfNameIsTheThroat", kStart, "ANGINE", {"ANGINE - AMYGDALITE - PHARYNGITE"},
           {"ANGOR - ANGINE DE POITRINE - SYNDROME CORONARIEN CHRONIQUE - SCC"}),
    ByName("AngineDePoitrine", kCharacters, "ANGINE DE POITRINE",
           {"ANGOR - ANGINE DE POITRINE - SYNDROME CORONARIEN CHRONIQUE - SCC"}),
    ByName("AngioedemeByStartOfName", kStart, "ANGIOEDEME",
           {"ANGIOEDEME HISTAMINIQUE - OEDEME DE QUINCKE",
            "ANGIOEDEME BRADYKINIQUE MEDICAMENTEUX - ANGIOEDEME AUX IEC"}),
    ByName("QuinckeNotByStartOfName", kStart, "OEDEME DE QUINCKE", {},
           {"ANGIOEDEME HISTAMINIQUE - OEDEME DE QUINCKE"}),
    ByName("Quincke", kCharacters, "QUINCKE", {"ANGIOEDEME HISTAMINIQUE - OEDEME DE QUINCKE"}),
    ByName("HidradeniteByStartOfName", kStart, "HIDRADENITE",
           {"HIDRADENITE SUPPUREE - MALADIE DE VERNEUIL"}),
    ByName("Verneuil", kCharacters, "VERNEUIL", {"HIDRADENITE SUPPUREE - MALADIE DE VERNEUIL"}),
    ByName("BorrelioseByStartOfName", kStart, "BORRELIOSE",
           {"BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT"}),
    ByName("Lyme", kCharacters, "LYME",
           {"BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT"}),
    ByName("MaladieDeLymeNotByStartOfName", kStart, "MALADIE DE LYME", {},
           {"BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT"}),
    ByName("SinusPilonidalByStartOfName", kStart, "SINUS PILONIDAL",
           {"SINUS PILONIDAL - KYSTE PILONIDAL"}),
    ByName("KystePilonidal", kCharacters, "KYSTE PILONIDAL", {"SINUS PILONIDAL - KYSTE PILONIDAL"}),
    ByName("BlocAtrioventriculaireByStartOfName", kStart, "BLOC ATRIOVENTRICULAIRE",
           {"BLOC ATRIOVENTRICULAIRE - BLOC AURICULO-VENTRICULAIRE - BAV"}),
    ByName("Bav", kCharacters, "- BAV;",
           {"BLOC ATRIOVENTRICULAIRE - BLOC AURICULO-VENTRICULAIRE - BAV"}),
    ByName("EpanchementPleuralByStartOfName", kStart, "EPANCHEMENT PLEURAL",
           {"EPANCHEMENT PLEURAL - PLEURESIE"}),
    ByName("Horton", kCharacters, "HORTON", {"ARTERITE A CELLULES GEANTES - MALADIE DE HORTON"}),
    ByName("Roseole", kCharacters, "ROSEOLE",
           {"EXANTHEME SUBIT - ROSEOLE INFANTILE - SIXIEME MALADIE"}),
    ByName("PiedDAthlete", kCharacters, "PIED D'ATHLETE",
           {"INTERTRIGO INTER-ORTEILS - PIED D'ATHLETE"}),
    // An alias names the disease and no wider: the family's word and the sign with other causes
    // are not aliases any more.
    ByName("DementiaIsNeverABareAlias", kCharacters, "- DEMENCE;", {},
           {"MALADIE D'ALZHEIMER - DEMENCE DE TYPE ALZHEIMER"}),
    ByName("Gluten", kCharacters, "GLUTEN", {"MALADIE COELIAQUE - ENTEROPATHIE AU GLUTEN"}),
    ByName("IntoleranceAuGlutenIsNotCoeliac", kCharacters, "INTOLERANCE AU GLUTEN", {},
           {"MALADIE COELIAQUE - ENTEROPATHIE AU GLUTEN"}),
    ByName("MouchesVolantes", kCharacters, "MOUCHES VOLANTES", {"MYODESOPSIES - MOUCHES VOLANTES"},
           {"DECOLLEMENT POSTERIEUR DU VITRE"}),
    ByName("Tietze", kCharacters, "TIETZE", {}, {"DOULEUR THORACIQUE PARIETALE"}),
    ByName("SclerodermieByStartOfName", kStart, "SCLERODERMIE",
           {"SCLERODERMIE SYSTEMIQUE", "SCLERODERMIE LOCALISEE - MORPHEE"}),
    // The diagnoses a GP must not miss.
    ByName(
        "IntoxicationByStartOfName", kStart, "INTOXICATION",
        {"INTOXICATION ETHYLIQUE AIGUE - IVRESSE", "INTOXICATION MEDICAMENTEUSE VOLONTAIRE - IMV",
         "INTOXICATION AU MONOXYDE DE CARBONE - INTOXICATION AU CO"}),
    ByName("GlaucomeByStartOfName", kStart, "GLAUCOME",
           {"GLAUCOME AIGU PAR FERMETURE DE L'ANGLE",
            "GLAUCOME PRIMITIF A ANGLE OUVERT - GPAO - GLAUCOME CHRONIQUE A ANGLE OUVERT"}),
    ByName("TorsionByStartOfName", kStart, "TORSION", {"TORSION D'ANNEXE", "TORSION DU TESTICULE"}),
    ByName("PurpuraRhumatoide", kCharacters, "PURPURA RHUMATOIDE",
           {"VASCULARITE A IGA - PURPURA RHUMATOIDE"}),
    ByName("Kawasaki", kCharacters, "KAWASAKI", {"MALADIE DE KAWASAKI"}),
    ByName("LeggCalvePerthes", kCharacters, "PERTHES",
           {"OSTEOCHONDRITE PRIMITIVE DE HANCHE - MALADIE DE LEGG-CALVE-PERTHES"}),
    ByName("Achille", kCharacters, "ACHILLE",
           {"RUPTURE DU TENDON D'ACHILLE", "TENDINOPATHIE D'ACHILLE - TENDINITE D'ACHILLE"}),
    ByName("Hypercalcemie", kCharacters, "HYPERCALCEMIE", {"HYPERCALCEMIE"}),
    // The abbreviations a GP writes in the file, and the words patients use in the surgery.
    ByName("Dt1", kCharacters, "DT1", {"DIABETE DE TYPE 1 - DT1 - DIABETE INSULINODEPENDANT - DID"},
           {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByName("Dt2", kCharacters, "DT2",
           {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"},
           {"DIABETE DE TYPE 1 - DT1 - DIABETE INSULINODEPENDANT - DID"}),
    ByName("TagWithItsDash", kCharacters, "- TAG",
           {"TROUBLE ANXIEUX GENERALISE - TAG - ANXIETE GENERALISEE"}, {"MOLLUSCUM CONTAGIOSUM"}),
    ByName("OmaWithItsDashBeginsAnAlias", kCharacters, "- OMA",
           {"OTITE MOYENNE AIGUE - OMA", "ARTHROSE DE L'EPAULE - OMARTHROSE"},
           {"GINGIVOSTOMATITE HERPETIQUE"}),
    ByName("OmaWithItsDashAndSemicolon", kCharacters, "- OMA;", {"OTITE MOYENNE AIGUE - OMA"},
           {"ARTHROSE DE L'EPAULE - OMARTHROSE"}),
    ByName("Osm", kCharacters, "OSM", {"OTITE SEROMUQUEUSE - OSM - OTITE SEREUSE"}),
    ByName("Pna", kCharacters, "PNA", {"PYELONEPHRITE AIGUE - PNA - INFECTION URINAIRE"},
           {"CYSTITE - INFECTION URINAIRE"}),
    ByName("PyelonephriteByStartOfName", kStart, "PYELONEPHRITE",
           {"PYELONEPHRITE AIGUE - PNA - INFECTION URINAIRE"}),
    ByName("IrcWithItsDash", kCharacters, "- IRC",
           {"MALADIE RENALE CHRONIQUE - MRC - INSUFFISANCE RENALE CHRONIQUE - IRC"},
           {"DERMATOPHYTIE DE LA PEAU GLABRE - HERPES CIRCINE"}),
    ByName("IraWithItsDash", kCharacters, "- IRA", {"INSUFFISANCE RENALE AIGUE - IRA"},
           {"INSUFFISANCE RESPIRATOIRE CHRONIQUE", "MENINGITE VIRALE"}),
    ByName("RauWithItsDash", kCharacters, "- RAU",
           {"RETENTION AIGUE D'URINE - RAU - GLOBE VESICAL"},
           {"TRAUMATISME CRANIEN - TC - COMMOTION CEREBRALE"}),
    ByName("Aaa", kCharacters, "AAA", {"ANEVRISME DE L'AORTE ABDOMINALE - AAA"}),
    ByName("Hta", kCharacters, "HTA",
           {"HYPERTENSION ARTERIELLE - HTA", "HYPERTENSION GRAVIDIQUE - HTA GRAVIDIQUE",
            "HYPERTENSION PULMONAIRE - HTAP"}),
    ByName("Htap", kCharacters, "HTAP", {"HYPERTENSION PULMONAIRE - HTAP"},
           {"HYPERTENSION ARTERIELLE - HTA"}),
    ByName("HtaGravidique", kCharacters, "HTA GRAVIDIQUE",
           {"HYPERTENSION GRAVIDIQUE - HTA GRAVIDIQUE"}, {"PREECLAMPSIE - PRE-ECLAMPSIE"}),
    ByName("Ddb", kCharacters, "DDB", {"DILATATION DES BRONCHES - DDB - BRONCHECTASIES"}),
    ByName("Sdrc", kCharacters, "SDRC",
           {"SYNDROME DOULOUREUX REGIONAL COMPLEXE - SDRC - ALGODYSTROPHIE"}),
    ByName("Avf", kCharacters, "AVF", {"CEPHALEE EN GRAPPE - ALGIE VASCULAIRE DE LA FACE - AVF"}),
    ByName("Lnh", kCharacters, "LNH", {"LYMPHOME NON HODGKINIEN - LNH - CANCER DES GANGLIONS"},
           {"LYMPHOME DE HODGKIN - MALADIE DE HODGKIN - CANCER DES GANGLIONS"}),
    ByName("MniWithItsDash", kCharacters, "- MNI",
           {"MONONUCLEOSE INFECTIEUSE - MNI - MALADIE DU BAISER"}, {"INSOMNIE"}),
    ByName("Smd", kCharacters, "SMD", {"SYNDROME MYELODYSPLASIQUE - SMD - CANCER DU SANG"}),
    ByName("Tvs", kCharacters, "TVS", {"THROMBOSE VEINEUSE SUPERFICIELLE - TVS - PARAPHLEBITE"},
           {"THROMBOSE VEINEUSE PROFONDE - TVP - PHLEBITE - MTEV"}),
    ByName("Espt", kCharacters, "ESPT",
           {"TROUBLE DE STRESS POST-TRAUMATIQUE - TSPT - ETAT DE STRESS POST-TRAUMATIQUE - ESPT"}),
    ByName("Hsa", kCharacters, "HSA",
           {"HEMORRAGIE MENINGEE - HEMORRAGIE SOUS-ARACHNOIDIENNE - HSA"}),
    ByName("PrWithItsDashAndSemicolon", kCharacters, "- PR;", {"POLYARTHRITE RHUMATOIDE - PR"},
           {"PREECLAMPSIE - PRE-ECLAMPSIE", "PSEUDOPOLYARTHRITE RHIZOMELIQUE - PPR"}),
    ByName("Tca", kCharacters, "- TCA",
           {"ANOREXIE MENTALE - TCA", "BOULIMIE - TCA", "HYPERPHAGIE BOULIMIQUE - TCA"}),
    ByName("Amygdalite", kCharacters, "AMYGDALITE", {"ANGINE - AMYGDALITE - PHARYNGITE"}),
    ByName("CancerDuColon", kCharacters, "CANCER DU COLON",
           {"CANCER COLORECTAL - CANCER DU COLON - CANCER DU RECTUM"}),
    ByName("Insolation", kCharacters, "INSOLATION", {"COUP DE CHALEUR - INSOLATION"},
           {"COUP DE SOLEIL"}),
    ByName("CroutesDeLait", kCharacters, "CROUTES DE LAIT",
           {"DERMATITE SEBORRHEIQUE - CROUTES DE LAIT - PELLICULES"}),
    ByName("AponevrositePlantaire", kCharacters, "APONEVROSITE",
           {"FASCIITE PLANTAIRE - APONEVROSITE PLANTAIRE"}),
    ByName("VerrueSeborrheique", kCharacters, "VERRUE SEBORRHEIQUE",
           {"KERATOSE SEBORRHEIQUE - VERRUE SEBORRHEIQUE"},
           {"VERRUE CUTANEE - VERRUE VULGAIRE - VERRUE PLANTAIRE"}),
    ByName("VerruePlantaire", kCharacters, "VERRUE PLANTAIRE",
           {"VERRUE CUTANEE - VERRUE VULGAIRE - VERRUE PLANTAIRE"}),
    ByName("TourDeReins", kCharacters, "TOUR DE REINS",
           {"LOMBALGIE - LUMBAGO - TOUR DE REINS - MAL DE DOS"}),
    ByName("CompereLoriot", kCharacters, "COMPERE-LORIOT", {"ORGELET - COMPERE-LORIOT"},
           {"CHALAZION"}),
    ByName("ParalysieFacialeByStartOfName", kStart, "PARALYSIE FACIALE",
           {"PARALYSIE FACIALE PERIPHERIQUE IDIOPATHIQUE - PFP - PARALYSIE FACIALE A FRIGORE"}),
    ByName("AFrigore", kCharacters, "A FRIGORE",
           {"PARALYSIE FACIALE PERIPHERIQUE IDIOPATHIQUE - PFP - PARALYSIE FACIALE A FRIGORE"}),
    ByName("CarenceByCharacters", kCharacters, "CARENCE",
           {"CARENCE EN FER - CARENCE MARTIALE", "CARENCE EN VITAMINE B12", "CARENCE EN VITAMINE D",
            "SCORBUT - CARENCE EN VITAMINE C"}),
    ByName("ManiacoDepressive", kCharacters, "MANIACO",
           {"TROUBLE BIPOLAIRE - PSYCHOSE MANIACO-DEPRESSIVE - PMD"}),
    ByName("Oxyures", kCharacters, "OXYURES", {"OXYUROSE - OXYURES"}),
    ByName("Croup", kCharacters, "CROUP", {"LARYNGITE - FAUX CROUP"}),
    ByName("Coupure", kCharacters, "COUPURE", {"PLAIE CUTANEE - COUPURE"}),
    ByName("RageDeDents", kCharacters, "RAGE DE DENTS", {"PULPITE - RAGE DE DENTS"}, {"RAGE"}),
    ByName("Ulnaire", kCharacters, "ULNAIRE",
           {"SYNDROME DU CANAL CUBITAL - NEUROPATHIE ULNAIRE AU COUDE"},
           {"SYNDROME DU CANAL CARPIEN"}),
    ByName("LesWithItsDash", kCharacters, "- LES",
           {"LUPUS ERYTHEMATEUX SYSTEMIQUE - LES - LUPUS ERYTHEMATEUX DISSEMINE - LED"},
           {"ARTERITE A CELLULES GEANTES - MALADIE DE HORTON"}),
    ByName("Sjsr", kCharacters, "SJSR", {"SYNDROME DES JAMBES SANS REPOS - SJSR"}),
    ByName("Ncb", kCharacters, "NCB", {"NEVRALGIE CERVICO-BRACHIALE - NCB"}),
    ByName("Hpn", kCharacters, "HPN", {"HYDROCEPHALIE A PRESSION NORMALE - HPN"}),
    ByName("Spm", kCharacters, "SPM", {"SYNDROME PREMENSTRUEL - SPM"}),
    ByName("Edc", kCharacters, "EDC", {"DEPRESSION - EPISODE DEPRESSIF CARACTERISE - EDC"},
           {"DEPRESSION DU POST-PARTUM"}),
    ByName("GeaWithItsDash", kCharacters, "- GEA",
           {"GASTRO-ENTERITE AIGUE - GEA - GASTROENTERITE AIGUE"},
           {"ARTERITE A CELLULES GEANTES - MALADIE DE HORTON"}),
    ByName("Ivc", kCharacters, "IVC", {"INSUFFISANCE VEINEUSE CHRONIQUE - IVC - JAMBES LOURDES"},
           {"VARICES DES MEMBRES INFERIEURS", "ULCERE VEINEUX - ULCERE VARIQUEUX"}),
    ByName("Vhb", kCharacters, "VHB", {"HEPATITE B - VHB - IST - MST"}, {"HEPATITE C - VHC"}),
    ByName("Vhc", kCharacters, "VHC", {"HEPATITE C - VHC"},
           {"HEPATITE B - VHB - IST - MST", "CIRRHOSE"}),
    ByName("DidWithItsDash", kCharacters, "- DID",
           {"DIABETE DE TYPE 1 - DT1 - DIABETE INSULINODEPENDANT - DID"},
           {"EPIDIDYMITE", "DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByName("Dnid", kCharacters, "DNID",
           {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"},
           {"DIABETE DE TYPE 1 - DT1 - DIABETE INSULINODEPENDANT - DID"}),
    ByName("DiabeteInsulinodependant", kCharacters, "DIABETE INSULINODEPENDANT",
           {"DIABETE DE TYPE 1 - DT1 - DIABETE INSULINODEPENDANT - DID"},
           {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByName("ReglesDouloureuses", kCharacters, "REGLES DOULOUREUSES",
           {"DYSMENORRHEE - REGLES DOULOUREUSES"}),
    ByName("SixiemeMaladie", kCharacters, "SIXIEME MALADIE",
           {"EXANTHEME SUBIT - ROSEOLE INFANTILE - SIXIEME MALADIE"},
           {"MEGALERYTHEME EPIDEMIQUE - CINQUIEME MALADIE"}),
    ByName("Lombosciatique", kCharacters, "LOMBOSCIATIQUE", {"SCIATIQUE - LOMBOSCIATIQUE"},
           {"LOMBALGIE - LUMBAGO - TOUR DE REINS - MAL DE DOS"}),
    ByName("NevralgieOccipitaleByStartOfName", kStart, "NEVRALGIE OCCIPITALE",
           {"NEVRALGIE OCCIPITALE - NEVRALGIE D'ARNOLD"}),
    ByName("ArnoldNotByStartOfName", kStart, "NEVRALGIE D'ARNOLD", {},
           {"NEVRALGIE OCCIPITALE - NEVRALGIE D'ARNOLD"}),
    ByName("Arnold", kCharacters, "ARNOLD", {"NEVRALGIE OCCIPITALE - NEVRALGIE D'ARNOLD"}),
    ByName("EpiglottiteByStartOfName", kStart, "EPIGLOTTITE", {"EPIGLOTTITE"}),
    // The abbreviations GPs write, the eponyms still in daily use and the everyday words.
    ByName("FaWithItsDashes", kCharacters, "- FA -",
           {"FIBRILLATION ATRIALE - FA - FIBRILLATION AURICULAIRE - ACFA"},
           {"FLUTTER ATRIAL", "LARYNGITE - FAUX CROUP"}),
    ByName("EpWithItsDashes", kCharacters, "- EP -", {"EMBOLIE PULMONAIRE - EP - MTEV"},
           {"CAPSULITE RETRACTILE - EPAULE GELEE - PERIARTHRITE SCAPULO-HUMERALE - PSH",
            "DEPRESSION - EPISODE DEPRESSIF CARACTERISE - EDC"}),
    ByName("IcWithItsDashAndSemicolon", kCharacters, "- IC;", {"INSUFFISANCE CARDIAQUE - IC"}),
    ByName("Kahler", kCharacters, "KAHLER",
           {"MYELOME MULTIPLE - MALADIE DE KAHLER - CANCER DE LA MOELLE OSSEUSE"}),
    ByName("MaladieDeHodgkin", kCharacters, "MALADIE DE HODGKIN",
           {"LYMPHOME DE HODGKIN - MALADIE DE HODGKIN - CANCER DES GANGLIONS"},
           {"LYMPHOME NON HODGKINIEN - LNH - CANCER DES GANGLIONS"}),
    ByName("PouteauColles", kCharacters, "POUTEAU-COLLES",
           {"FRACTURE DU POIGNET - FRACTURE DE POUTEAU-COLLES"}),
    ByName("Hsd", kCharacters, "HSD", {"HEMATOME SOUS-DURAL - HSD"}, {"HEMATOME EXTRADURAL - HED"}),
    ByName("Hed", kCharacters, "HED", {"HEMATOME EXTRADURAL - HED"}, {"HEMATOME SOUS-DURAL - HSD"}),
    ByName("Chc", kCharacters, "CHC", {"CARCINOME HEPATOCELLULAIRE - CHC - CANCER DU FOIE"}),
    ByName("CancerDuFoie", kCharacters, "CANCER DU FOIE",
           {"CARCINOME HEPATOCELLULAIRE - CHC - CANCER DU FOIE"}, {"CIRRHOSE"}),
    ByName("ColDuFemur", kCharacters, "COL DU FEMUR",
           {"FRACTURE DE L'EXTREMITE SUPERIEURE DU FEMUR - FESF - FRACTURE DU COL DU FEMUR - "
            "FRACTURE DE LA HANCHE"}),
    ByName("FractureDeLaHanche", kCharacters, "FRACTURE DE LA HANCHE",
           {"FRACTURE DE L'EXTREMITE SUPERIEURE DU FEMUR - FESF - FRACTURE DU COL DU FEMUR - "
            "FRACTURE DE LA HANCHE"},
           {"ARTHROSE DE LA HANCHE - COXARTHROSE"}),
    ByName("Igh", kCharacters, "IGH", {"INFECTION GENITALE HAUTE - IGH - SALPINGITE"}),
    ByName("Tvc", kCharacters, "TVC",
           {"THROMBOSE VEINEUSE CEREBRALE - TVC - THROMBOPHLEBITE CEREBRALE"},
           {"THROMBOSE VEINEUSE PROFONDE - TVP - PHLEBITE - MTEV"}),
    ByName("Acr", kCharacters, "ACR", {"ARRET CARDIO-RESPIRATOIRE - ACR - ARRET CARDIAQUE"}),
    ByName("Bda", kCharacters, "BDA", {"TROUBLE PSYCHOTIQUE BREF - BOUFFEE DELIRANTE AIGUE - BDA"}),
    ByName("Cmv", kCharacters, "CMV", {"INFECTION A CYTOMEGALOVIRUS - CMV"}),
    ByName("Masld", kCharacters, "MASLD",
           {"STEATOSE HEPATIQUE METABOLIQUE - MASLD - NAFLD - NASH - MASH - FOIE GRAS - "
            "STEATOPATHIE METABOLIQUE"},
           {"HEPATITE ALCOOLIQUE"}),
    ByName("Nash", kCharacters, "NASH",
           {"STEATOSE HEPATIQUE METABOLIQUE - MASLD - NAFLD - NASH - MASH - FOIE GRAS - "
            "STEATOPATHIE METABOLIQUE"}),
    ByName("ChocSeptique", kCharacters, "CHOC SEPTIQUE", {"SEPSIS - SEPTICEMIE - CHOC SEPTIQUE"}),
    ByName("DeliriumTremens", kCharacters, "DELIRIUM TREMENS",
           {"SYNDROME DE SEVRAGE ALCOOLIQUE - DELIRIUM TREMENS"},
           {"SYNDROME CONFUSIONNEL - DELIRIUM"}),
    ByName(
        "Delirium", kCharacters, "DELIRIUM",
        {"SYNDROME CONFUSIONNEL - DELIRIUM", "SYNDROME DE SEVRAGE ALCOOLIQUE - DELIRIUM TREMENS"}),
    ByName("CephaleeEnGrappe", kCharacters, "CEPHALEE EN GRAPPE",
           {"CEPHALEE EN GRAPPE - ALGIE VASCULAIRE DE LA FACE - AVF"}, {"MIGRAINE"}),
    ByName("AnemiePernicieuse", kCharacters, "ANEMIE PERNICIEUSE",
           {"ANEMIE DE BIERMER - ANEMIE PERNICIEUSE"}, {"ANEMIE FERRIPRIVE"}),
    ByName("GlobeVesical", kCharacters, "GLOBE VESICAL",
           {"RETENTION AIGUE D'URINE - RAU - GLOBE VESICAL"}),
    ByName("JambesLourdes", kCharacters, "JAMBES LOURDES",
           {"INSUFFISANCE VEINEUSE CHRONIQUE - IVC - JAMBES LOURDES"},
           {"SYNDROME DES JAMBES SANS REPOS - SJSR"}),
    ByName("GastroenteriteInOneWord", kCharacters, "GASTROENTERITE",
           {"GASTRO-ENTERITE AIGUE - GEA - GASTROENTERITE AIGUE"}),
    ByName("IdeesSuicidaires", kCharacters, "SUICIDAIRES",
           {"CRISE SUICIDAIRE - IDEES SUICIDAIRES - TENTATIVE DE SUICIDE - TS"}),
    ByName("PseudoGoutte", kCharacters, "PSEUDO-GOUTTE",
           {"CHONDROCALCINOSE - PSEUDO-GOUTTE - RHUMATISME A PYROPHOSPHATE DE CALCIUM"},
           {"GOUTTE"}),
    ByName("MainsPiedsBouche", kCharacters, "MAINS-PIEDS-BOUCHE",
           {"SYNDROME PIEDS-MAINS-BOUCHE - SYNDROME MAINS-PIEDS-BOUCHE"}),
    ByName("ErythemeMigrant", kCharacters, "ERYTHEME MIGRANT",
           {"BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT"},
           {"PIQURE DE TIQUE - MORSURE DE TIQUE"}),
    ByName("Cervicarthrose", kCharacters, "CERVICARTHROSE",
           {"ARTHROSE DU RACHIS - ARTHROSE VERTEBRALE - CERVICARTHROSE - LOMBARTHROSE"},
           {"CERVICALGIE"}),
    ByName("Lombarthrose", kCharacters, "LOMBARTHROSE",
           {"ARTHROSE DU RACHIS - ARTHROSE VERTEBRALE - CERVICARTHROSE - LOMBARTHROSE"}),
    ByName("Periarthrite", kCharacters, "PERIARTHRITE",
           {"TENDINOPATHIE DE LA COIFFE DES ROTATEURS - TENDINITE DE L'EPAULE - PERIARTHRITE "
            "SCAPULO-HUMERALE - PSH",
            "CAPSULITE RETRACTILE - EPAULE GELEE - PERIARTHRITE SCAPULO-HUMERALE - PSH",
            "TENDINOPATHIE CALCIFIANTE DE L'EPAULE - PERIARTHRITE SCAPULO-HUMERALE - PSH"}),
    ByName("MyomeByStartOfName", kStart, "MYOME", {"MYOME UTERIN - FIBROME UTERIN"}),
    ByName("Fibrome", kCharacters, "FIBROME",
           {"MYOME UTERIN - FIBROME UTERIN", "ADENOFIBROME DU SEIN"}),
    ByName("Pelvispondylite", kCharacters, "PELVISPONDYLITE",
           {"SPONDYLOARTHRITE AXIALE - PELVISPONDYLITE RHUMATISMALE - SPONDYLARTHRITE ANKYLOSANTE "
            "- SPA"}),
    ByName("ChaudePisse", kCharacters, "CHAUDE-PISSE",
           {"INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST"}),
    ByName("Sadam", kCharacters, "SADAM",
           {"DYSFONCTIONNEMENT DE L'ARTICULATION TEMPORO-MANDIBULAIRE - SADAM - TTM"}),
    ByName("Burnout", kCharacters, "BURNOUT", {"EPUISEMENT PROFESSIONNEL - BURN-OUT - BURNOUT"}),
    ByName(
        "TennisElbow", kCharacters, "TENNIS ELBOW",
        {"TENDINOPATHIE DES EPICONDYLIENS LATERAUX - EPICONDYLITE - TENNIS-ELBOW - TENNIS ELBOW"}),
    ByName("Pharyngite", kCharacters, "PHARYNGITE",
           {"ANGINE - AMYGDALITE - PHARYNGITE", "RHINOPHARYNGITE - RHUME"}),
    ByName("Poux", kCharacters, "POUX", {"PEDICULOSE DU CUIR CHEVELU - POUX"},
           {"PHTIRIASE PUBIENNE - MORPIONS - IST - MST"}),
    ByName("Morpions", kCharacters, "MORPIONS", {"PHTIRIASE PUBIENNE - MORPIONS - IST - MST"},
           {"PEDICULOSE DU CUIR CHEVELU - POUX"}),
    // The emergencies a GP must not miss, and the diagnoses of a GP's month.
    ByName("Lyell", kCharacters, "LYELL",
           {"NECROLYSE EPIDERMIQUE TOXIQUE - NET - SYNDROME DE STEVENS-JOHNSON - SYNDROME DE LYELL "
            "- ALLERGIE"}),
    ByName("StevensJohnson", kCharacters, "STEVENS-JOHNSON",
           {"NECROLYSE EPIDERMIQUE TOXIQUE - NET - SYNDROME DE STEVENS-JOHNSON - SYNDROME DE LYELL "
            "- ALLERGIE"},
           {"ERYTHEME POLYMORPHE"}),
    ByName("ThrombophlebiteCerebrale", kCharacters, "THROMBOPHLEBITE CEREBRALE",
           {"THROMBOSE VEINEUSE CEREBRALE - TVC - THROMBOPHLEBITE CEREBRALE"}),
    ByName("Hyperosmolaire", kCharacters, "HYPEROSMOLA",
           {"SYNDROME D'HYPEROSMOLARITE HYPERGLYCEMIQUE - SHH - COMA HYPEROSMOLAIRE"},
           {"ACIDOCETOSE DIABETIQUE"}),
    ByName("CorpsEtranger", kCharacters, "CORPS ETRANGER",
           {"INGESTION DE CORPS ETRANGER", "INHALATION DE CORPS ETRANGER",
            "CORPS ETRANGER OCULAIRE", "CORPS ETRANGER NASAL", "CORPS ETRANGER AURICULAIRE"}),
    ByName("Maltraitance", kCharacters, "MALTRAITANCE", {"MALTRAITANCE DE L'ENFANT"}),
    ByName("HemorragieDigestive", kCharacters, "HEMORRAGIE DIGESTIVE",
           {"HEMORRAGIE DIGESTIVE HAUTE - HDH", "HEMORRAGIE DIGESTIVE BASSE - HDB"}),
    ByName("Vipere", kCharacters, "VIPERE", {"ENVENIMATION VIPERINE - MORSURE DE VIPERE"},
           {"MORSURE D'ANIMAL - MORSURE DE CHIEN"}),
    ByName("ArretCardiaque", kCharacters, "ARRET CARDIAQUE",
           {"ARRET CARDIO-RESPIRATOIRE - ACR - ARRET CARDIAQUE"}),
    ByName("LuxationByStartOfName", kStart, "LUXATION",
           {"LUXATION DE L'EPAULE", "LUXATION DE LA PATELLA - LUXATION DE LA ROTULE"},
           {"DYSPLASIE DEVELOPPEMENTALE DE LA HANCHE - LUXATION CONGENITALE DE HANCHE"}),
    ByName("Chutes", kCharacters, "CHUTES", {"CHUTES A REPETITION DE LA PERSONNE AGEE"}),
    ByName("TroubleCognitifLeger", kCharacters, "COGNITIF LEGER",
           {"TROUBLE NEUROCOGNITIF LEGER - TNC LEGER - TROUBLE COGNITIF LEGER"}),
    ByName("Hypocalcemie", kCharacters, "HYPOCALCEMIE", {"HYPOCALCEMIE"}, {"HYPERCALCEMIE"}),
    ByName("HyperphagieBoulimique", kCharacters, "HYPERPHAGIE", {"HYPERPHAGIE BOULIMIQUE - TCA"},
           {"BOULIMIE - TCA"}),
    ByName("CovidLong", kCharacters, "COVID LONG", {"AFFECTION POST-COVID-19 - COVID LONG"},
           {"COVID-19"}),
    ByName("Punaises", kCharacters, "PUNAISES", {"PIQURES DE PUNAISES DE LIT"}),
    ByName("BouffeeDelirante", kCharacters, "BOUFFEE DELIRANTE",
           {"TROUBLE PSYCHOTIQUE BREF - BOUFFEE DELIRANTE AIGUE - BDA"}),
    // A family's word by the start of the name finds its members, each coded as itself.
    ByName("ConjonctiviteByStartOfName", kStart, "CONJONCTIVITE",
           {"CONJONCTIVITE INFECTIEUSE", "CONJONCTIVITE ALLERGIQUE - ALLERGIE"}),
    ByName("IntertrigoByStartOfName", kStart, "INTERTRIGO",
           {"INTERTRIGO DES GRANDS PLIS", "INTERTRIGO INTER-ORTEILS - PIED D'ATHLETE"}),
    ByName("SurditeByStartOfName", kStart, "SURDITE", {"SURDITE BRUSQUE"}),
    ByName("VaginaInfections", kCharacters, "VAGIN",
           {"CANDIDOSE VULVO-VAGINALE - MYCOSE VAGINALE", "VAGINOSE BACTERIENNE"}),
    ByCodes(
        "TheLimpingChild", 4, kAllLinkTypes, 5,
        {"SYNOVITE TRANSITOIRE DE HANCHE - RHUME DE HANCHE", "EPIPHYSIOLYSE FEMORALE SUPERIEURE",
         "OSTEOCHONDRITE PRIMITIVE DE HANCHE - MALADIE DE LEGG-CALVE-PERTHES", "ARTHRITE SEPTIQUE",
         "OSTEOMYELITE", "FRACTURE DU TIBIA"}),
    ByCodes("InjuriesOfTheHand", 2, 0, 5,
            {"FRACTURE DU SCAPHOIDE", "FRACTURE DES DOIGTS", "FRACTURE DES METACARPIENS",
             "ENTORSE DU POUCE"},
            {"ARTHROSE DES DOIGTS - ARTHROSE DIGITALE"}),
    // The clots of the heart that reach the brain, and the lines the skin's rules imply.
    ByCodes("HeartClotsReachTheBrain", 1, kAllLinkTypes, 1,
            {"FIBRILLATION ATRIALE - FA - FIBRILLATION AURICULAIRE - ACFA", "FLUTTER ATRIAL",
             "ENDOCARDITE INFECTIEUSE"}),
    ByCodes("BurnsOnTheLegs", 4, 0, 7, {"BRULURE", "COUP DE SOLEIL"}),
    ByCodes("PsoriasisOnTheTrunk", 3, 1, 7, {"PSORIASIS", "ECZEMA ATOPIQUE - DERMATITE ATOPIQUE"}),
    ByCodes("FaceSkinFromOutside", 1, 0, 7,
            {"FURONCLE", "ECZEMA DE CONTACT - ALLERGIE", "IMPETIGO",
             "HERPES LABIAL - BOUTON DE FIEVRE"}),
    ByCodes("HeadSkinOrganFunction", 1, 2, 7,
            {"CHELOIDE", "KERATOSE SEBORRHEIQUE - VERRUE SEBORRHEIQUE"}),
    ByCodes("LegSkinOrganFunction", 4, 2, 7, {"HYPERHIDROSE FOCALE PRIMAIRE", "XEROSE CUTANEE"}),
    ByCodes("ArmSkinBiological", 2, 1, 7, {"DERMATOMYOSITE", "LICHEN PLAN", "PSORIASIS"}),
    ByCodes("LegSkinBiological", 4, 1, 7, {"LICHEN PLAN", "ERYTHEME NOUEUX"}),
    ByCodes("Breathing", 0, 3, 3,
            {"ASTHME", "BRONCHOPNEUMOPATHIE CHRONIQUE OBSTRUCTIVE - BPCO",
             "PNEUMONIE AIGUE COMMUNAUTAIRE - PNEUMOPATHIE AIGUE COMMUNAUTAIRE - PAC",
             "TUBERCULOSE PULMONAIRE - BK", "LARYNGITE - FAUX CROUP"},
            {"ANGINE - AMYGDALITE - PHARYNGITE"}),
    ByCodes("HeadAndNerves", 1, 3, 1,
            {"MIGRAINE", "CEPHALEE EN GRAPPE - ALGIE VASCULAIRE DE LA FACE - AVF",
             "ACCIDENT VASCULAIRE CEREBRAL - AVC - INFARCTUS CEREBRAL - AVC ISCHEMIQUE - AVC "
             "HEMORRAGIQUE",
             "EPILEPSIE"},
            {"ANGINE - AMYGDALITE - PHARYNGITE", "LARYNGITE - FAUX CROUP",
             "OTITE MOYENNE AIGUE - OMA", "ABCES DENTAIRE"}),
    ByCodes("HeadNervesCaughtFromOutside", 1, 0, 1,
            {"MENINGITE BACTERIENNE", "ENCEPHALITE INFECTIEUSE"},
            {"HEMORRAGIE MENINGEE - HEMORRAGIE SOUS-ARACHNOIDIENNE - HSA",
             "TUMEUR CEREBRALE MALIGNE - CANCER DU CERVEAU"}),
    ByCodes("HeadNervesOrganFunction", 1, 2, 1,
            {"HEMORRAGIE MENINGEE - HEMORRAGIE SOUS-ARACHNOIDIENNE - HSA",
             "TUMEUR CEREBRALE MALIGNE - CANCER DU CERVEAU", "MIGRAINE", "MENINGIOME",
             "THROMBOSE VEINEUSE CEREBRALE - TVC - THROMBOPHLEBITE CEREBRALE", "CIRRHOSE",
             "TRISOMIE 21",
             "DEGENERESCENCE LOBAIRE FRONTO-TEMPORALE - DLFT - DEMENCE FRONTO-TEMPORALE - DFT"},
            // An aneurysm that has not bled is a disease of the vessel alone.
            {"ANEVRISME CEREBRAL"}),
    ByCodes("LegNervesOrganFunction", 4, 2, 1,
            {"SCLEROSE LATERALE AMYOTROPHIQUE - SLA - MALADIE DE CHARCOT", "NEVROME DE MORTON",
             "SCIATIQUE - LOMBOSCIATIQUE",
             "SYNDROME DOULOUREUX REGIONAL COMPLEXE - SDRC - ALGODYSTROPHIE"}),
    ByCodes(
        "TrunkNervesCaughtFromOutside", 3, 0, 1,
        {"TETANOS", "ZONA - HERPES ZOSTER", "DOULEUR POST-ZOSTERIENNE - NEVRALGIE POST-ZOSTERIENNE",
         "BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT"}),
    ByCodes(
        "ArmNerveEntrapments", 2, 2, 1,
        {"SYNDROME DU CANAL CARPIEN", "SYNDROME DU CANAL CUBITAL - NEUROPATHIE ULNAIRE AU COUDE"}),
    ByCodes("ArmJointInjuries", 2, 0, 5, {"PRONATION DOULOUREUSE", "LUXATION DE L'EPAULE"},
            {"ARTHROSE DU POUCE - RHIZARTHROSE"}),
    ByCodes("FaceSwelling", 1, 0, 4,
            {"ABCES DENTAIRE", "ANGINE - AMYGDALITE - PHARYNGITE", "OTITE MOYENNE AIGUE - OMA"}),
    ByCodes("TrunkDigestion", 3, 3, 9, {"CANCER DE L'OESOPHAGE", "APPENDICITE AIGUE"},
            {"ANGINE - AMYGDALITE - PHARYNGITE"}),
    ByCodes("MouthAndTeeth", 1, 3, 8,
            {"ABCES DENTAIRE", "CARIE DENTAIRE", "PULPITE - RAGE DE DENTS"},
            {"CANCER DE L'OESOPHAGE"}),
    ByCodes("AutoimmuneDigestion", 0, 1, 9,
            {"ANEMIE DE BIERMER - ANEMIE PERNICIEUSE", "MALADIE DE CROHN - MICI"},
            {"REFLUX GASTRO-OESOPHAGIEN - RGO - BRULURES D'ESTOMAC"}),
    ByCodes("AllergicSkin", 3, 0, 7,
            {"ANAPHYLAXIE - CHOC ANAPHYLACTIQUE - ALLERGIE", "URTICAIRE AIGUE"}),
    ByCodes("HeadBloodVessels", 1, 3, 2, {"ACCIDENT ISCHEMIQUE TRANSITOIRE - AIT"}),
    // The child's throat that may close: the larynx is breathing, a germ from outside.
    ByCodes("AirwayOfTheNeckCaughtFromOutside", 1, 0, 3, {"LARYNGITE - FAUX CROUP", "EPIGLOTTITE"},
            {"CANCER DU LARYNX", "ANGINE - AMYGDALITE - PHARYNGITE"}),
    ByCodes("Pregnancy", 3, 3, 8,
            {"PREECLAMPSIE - PRE-ECLAMPSIE", "TOXOPLASMOSE", "CANCER DE L'ENDOMETRE",
             "FAUSSE COUCHE", "HYPERTENSION GRAVIDIQUE - HTA GRAVIDIQUE", "CHOLESTASE GRAVIDIQUE",
             "DIABETE GESTATIONNEL"},
            // After the birth, the depression does nothing to the pregnancy.
            {"DEPRESSION DU POST-PARTUM"}),
    ByCodes("SexuallyTransmitted", 3, 1, 8,
            {"SYPHILIS - IST - MST", "INFECTION A CHLAMYDIA TRACHOMATIS - CHLAMYDIOSE - IST - MST",
             "INFECTION A GONOCOQUE - GONOCOCCIE - GONORRHEE - CHAUDE-PISSE - IST - MST",
             "HERPES GENITAL - IST - MST"},
            {"CYSTITE - INFECTION URINAIRE"}),
    // The lines the rules imply: the erythema migrans where the tick bit, the stroke of the
    // sickle-cell child, the arm of the cervical disc hernia, the antibodies of myasthenia.
    ByCodes("TickBiteSkin", 1, 0, 7,
            {"BORRELIOSE DE LYME - MALADIE DE LYME - ERYTHEME MIGRANT",
             "PIQURE DE TIQUE - MORSURE DE TIQUE"}),
    ByCodes("HeadNervesBiological", 1, 1, 1,
            {"DREPANOCYTOSE", "SCLEROSE EN PLAQUES - SEP", "NARCOLEPSIE"}),
    ByCodes("ArmNervesOrganFunction", 2, 2, 1,
            {"HERNIE DISCALE", "SYNDROME DOULOUREUX REGIONAL COMPLEXE - SDRC - ALGODYSTROPHIE",
             "NEVRALGIE CERVICO-BRACHIALE - NCB"}),
    ByCodes("TrunkNervesBiological", 3, 1, 1, {"MYASTHENIE"}),
    ByCodes("ChildsLimbsSkinFromOutside", 2, 0, 7, {"MOLLUSCUM CONTAGIOSUM", "GALE", "IMPETIGO"}),
    // The traction of a tendon on a sound growth cartilage is an injury.
    ByCodes("LegBonesInjured", 4, 0, 5,
            {"APOPHYSITE CALCANEENNE - MALADIE DE SEVER",
             "APOPHYSITE TIBIALE ANTERIEURE - MALADIE D'OSGOOD-SCHLATTER",
             "ENTORSE DE LA CHEVILLE - FOULURE DE LA CHEVILLE"},
            {"EPIPHYSIOLYSE FEMORALE SUPERIEURE"}),
    // The haemorrhoids are the anal canal's: no line on the vessels of the trunk.
    ByCodes("TrunkVesselsOrganFunction", 3, 2, 2,
            {"HYPERTENSION ARTERIELLE - HTA", "INSUFFISANCE CARDIAQUE - IC"},
            {"MALADIE HEMORROIDAIRE - HEMORROIDES"}),
    ByCodes("Urine", 3, 2, 9,
            {"CANCER DE LA VESSIE", "COLIQUE NEPHRETIQUE",
             "RETENTION AIGUE D'URINE - RAU - GLOBE VESICAL"}),
    // The emergencies a GP must not miss, found by the words he types.
    ByName("SyndromeDesLoges", kCharacters, "COMPARTIMENTAL",
           {"SYNDROME DES LOGES - SYNDROME COMPARTIMENTAL"}),
    ByName("GayetWernicke", kCharacters, "WERNICKE", {"ENCEPHALOPATHIE DE GAYET-WERNICKE"}),
    ByName("Dissection", kCharacters, "DISSECTION",
           {"DISSECTION AORTIQUE",
            "DISSECTION DES ARTERES CERVICALES - DISSECTION CAROTIDIENNE - DISSECTION VERTEBRALE"}),
    ByName("Dress", kCharacters, "DRESS",
           {"SYNDROME D'HYPERSENSIBILITE MEDICAMENTEUSE - DRESS - ALLERGIE"}),
    ByName("Hdb", kCharacters, "HDB", {"HEMORRAGIE DIGESTIVE BASSE - HDB"}),
    ByName("Hdh", kCharacters, "HDH", {"HEMORRAGIE DIGESTIVE HAUTE - HDH"}),
    ByName("FractureVertebrale", kCharacters, "FRACTURE VERTEBRALE",
           {"FRACTURE TRAUMATIQUE DU RACHIS - FRACTURE VERTEBRALE TRAUMATIQUE",
            "FRACTURE VERTEBRALE PAR TASSEMENT - TASSEMENT VERTEBRAL"}),
    ByName("Hrp", kCharacters, "HRP", {"HEMATOME RETROPLACENTAIRE - HRP"}),
    ByName("Aji", kCharacters, "AJI", {"ARTHRITE JUVENILE IDIOPATHIQUE - AJI"}),
    ByName("AcromioClaviculaire", kCharacters, "ACROMIO-CLAVICULAIRE",
           {"DISJONCTION ACROMIO-CLAVICULAIRE - LUXATION ACROMIO-CLAVICULAIRE"}),
    ByName("Meningocoque", kCharacters, "MENINGOCOQUE",
           {"INFECTION INVASIVE A MENINGOCOQUE - IIM"}),
    ByName("EtatDeMal", kCharacters, "ETAT DE MAL", {"ETAT DE MAL EPILEPTIQUE"}),
    ByName("Electrisation", kCharacters, "ELECTRISATION", {"ELECTRISATION - ELECTROCUTION"}),
    ByName("Agranulocytose", kCharacters, "AGRANULOCYTOSE", {"AGRANULOCYTOSE MEDICAMENTEUSE"}),
    // The abbreviations and everyday words the second review found finding nothing.
    ByName("Tiac", kCharacters, "TIAC",
           {"TOXI-INFECTION ALIMENTAIRE - TIAC - INTOXICATION ALIMENTAIRE"}),
    ByName("Rac", kCharacters, "- RAC", {"RETRECISSEMENT AORTIQUE - RAC - STENOSE AORTIQUE"}),
    ByName("StenoseAortique", kCharacters, "STENOSE AORTIQUE",
           {"RETRECISSEMENT AORTIQUE - RAC - STENOSE AORTIQUE"}),
    ByName("CancerDuRectum", kCharacters, "CANCER DU RECTUM",
           {"CANCER COLORECTAL - CANCER DU COLON - CANCER DU RECTUM"}),
    // The family's word on its members, not on the urine colonised without an infection.
    ByName(
        "InfectionUrinaire", kCharacters, "INFECTION URINAIRE",
        {"CYSTITE - INFECTION URINAIRE", "PYELONEPHRITE AIGUE - PNA - INFECTION URINAIRE",
         "INFECTION URINAIRE MASCULINE - IUM - PROSTATITE"},
        {"COLONISATION URINAIRE - BACTERIURIE ASYMPTOMATIQUE", "INCONTINENCE URINAIRE D'EFFORT"}),
    ByName("Prostatite", kCharacters, "PROSTATITE",
           {"INFECTION URINAIRE MASCULINE - IUM - PROSTATITE"}),
    ByName("Fpi", kCharacters, "FPI", {"FIBROSE PULMONAIRE IDIOPATHIQUE - FPI"}),
    ByName("Gmsi", kCharacters, "GMSI",
           {"GAMMAPATHIE MONOCLONALE DE SIGNIFICATION INDETERMINEE - GMSI - MGUS"}),
    ByName("Pfp", kCharacters, "PFP",
           {"PARALYSIE FACIALE PERIPHERIQUE IDIOPATHIQUE - PFP - PARALYSIE FACIALE A FRIGORE"}),
    ByName("Sgb", kCharacters, "SGB", {"SYNDROME DE GUILLAIN-BARRE - SGB"}),
    ByName("Dft", kCharacters, "- DFT",
           {"DEGENERESCENCE LOBAIRE FRONTO-TEMPORALE - DLFT - DEMENCE FRONTO-TEMPORALE - DFT"}),
    ByName("CmdAndCmh", kCharacters, "- CM",
           {"CARDIOMYOPATHIE DILATEE - CMD", "CARDIOMYOPATHIE HYPERTROPHIQUE - CMH"}),
    ByName("SasWithItsDash", kCharacters, "- SAS",
           {"SYNDROME D'APNEES HYPOPNEES OBSTRUCTIVES DU SOMMEIL - SAHOS - SAOS - SAS - APNEE DU "
            "SOMMEIL"}),
    ByName("NafldAndMash", kCharacters, "- NAFLD - NASH - MASH",
           {"STEATOSE HEPATIQUE METABOLIQUE - MASLD - NAFLD - NASH - MASH - FOIE GRAS - "
            "STEATOPATHIE METABOLIQUE"}),
    ByName("Bk", kCharacters, "- BK", {"TUBERCULOSE PULMONAIRE - BK"}),
    ByName("Pmd", kCharacters, "PMD", {"TROUBLE BIPOLAIRE - PSYCHOSE MANIACO-DEPRESSIVE - PMD"}),
    // TS stands inside TSA and TSPT: with its dash and its ";", only the suicidal crisis.
    ByName("TsWithItsDashAndSemicolon", kCharacters, "- TS;",
           {"CRISE SUICIDAIRE - IDEES SUICIDAIRES - TENTATIVE DE SUICIDE - TS"},
           {"TROUBLE DU SPECTRE DE L'AUTISME - TSA",
            "TROUBLE DE STRESS POST-TRAUMATIQUE - TSPT - ETAT DE STRESS POST-TRAUMATIQUE - ESPT"}),
    ByName("TentativeDeSuicide", kCharacters, "TENTATIVE DE SUICIDE",
           {"CRISE SUICIDAIRE - IDEES SUICIDAIRES - TENTATIVE DE SUICIDE - TS"}),
    ByName("Metrorragies", kCharacters, "METRORRAGIE",
           {"SAIGNEMENTS UTERINS ANORMAUX - MENORRAGIES - METRORRAGIES"}),
    ByName("Foulure", kCharacters, "FOULURE", {"ENTORSE DE LA CHEVILLE - FOULURE DE LA CHEVILLE"}),
    ByName("Frelon", kCharacters, "FRELON",
           {"PIQURE D'HYMENOPTERE - PIQURE DE GUEPE OU D'ABEILLE - PIQURE DE FRELON"}),
    ByName("Echarde", kCharacters, "ECHARDE", {"CORPS ETRANGER SOUS-CUTANE - ECHARDE"}),
    ByName("Pellicules", kCharacters, "PELLICULES",
           {"DERMATITE SEBORRHEIQUE - CROUTES DE LAIT - PELLICULES"}),
    ByName("CriseDAngoisse", kCharacters, "CRISE D'ANGOISSE",
           {"TROUBLE PANIQUE - ATTAQUE DE PANIQUE - CRISE D'ANGOISSE AIGUE"}),
    ByName("Panique", kCharacters, "PANIQUE",
           {"TROUBLE PANIQUE - ATTAQUE DE PANIQUE - CRISE D'ANGOISSE AIGUE"}),
    ByName("BruluresDEstomac", kCharacters, "BRULURES D'ESTOMAC",
           {"REFLUX GASTRO-OESOPHAGIEN - RGO - BRULURES D'ESTOMAC"}),
    ByName("Iim", kCharacters, "- IIM", {"INFECTION INVASIVE A MENINGOCOQUE - IIM"}),
    ByName("Dhbnn", kCharacters, "DHBN",
           {"DERMOHYPODERMITE BACTERIENNE NON NECROSANTE - DHBNN - ERYSIPELE - CELLULITE",
            "DERMOHYPODERMITE BACTERIENNE NECROSANTE - DHBN - FASCIITE NECROSANTE - CELLULITE "
            "NECROSANTE"}),
    ByName("Pno", kCharacters, "PNO", {"PNEUMOTHORAX SPONTANE - PNO"}),
    ByName("TcWithItsDashes", kCharacters, "- TC -",
           {"TRAUMATISME CRANIEN - TC - COMMOTION CEREBRALE"}),
    ByName("IaWithItsDashAndSemicolon", kCharacters, "- IA;", {"INSUFFISANCE AORTIQUE - IA"}),
    ByName("ImWithItsDashAndSemicolon", kCharacters, "- IM;", {"INSUFFISANCE MITRALE - IM"}),
    ByName("IntoxicationAuCo", kCharacters, "INTOXICATION AU CO",
           {"INTOXICATION AU MONOXYDE DE CARBONE - INTOXICATION AU CO"}),
    ByName("Sapl", kCharacters, "SAPL", {"SYNDROME DES ANTIPHOSPHOLIPIDES - SAPL"}),
    ByName("Dyspraxie", kCharacters, "DYSPRAXIE",
           {"TROUBLE DEVELOPPEMENTAL DE LA COORDINATION - TDC - DYSPRAXIE"}),
    ByName("Fesh", kCharacters, "FESH", {"FRACTURE DE L'EXTREMITE SUPERIEURE DE L'HUMERUS - FESH"}),
    ByName("Epitrochleite", kCharacters, "EPITROCHLEITE",
           {"TENDINOPATHIE DES EPICONDYLIENS MEDIAUX - EPITROCHLEITE - EPICONDYLITE MEDIALE"}),
    ByName("Iec", kCharacters, "IEC",
           {"ANGIOEDEME BRADYKINIQUE MEDICAMENTEUX - ANGIOEDEME AUX IEC"}),
    ByName("PiqureDeTiqueByStartOfName", kStart, "PIQURE DE TIQUE",
           {"PIQURE DE TIQUE - MORSURE DE TIQUE"}),
    ByName("Oropharynx", kCharacters, "OROPHARYNX", {"CANCER DE L'OROPHARYNX"}),
    // The names no wider than their codes: each by the start of its word, with its form.
    ByName("UrticaireByStartOfName", kStart, "URTICAIRE",
           {"URTICAIRE AIGUE", "URTICAIRE CHRONIQUE SPONTANEE"}),
    ByName("HypothyroidieByStartOfName", kStart, "HYPOTHYROIDIE",
           {"HYPOTHYROIDIE - HYPOFONCTIONNEMENT DE LA THYROIDE",
            "HYPOTHYROIDIE FRUSTE - HYPOTHYROIDIE INFRACLINIQUE - HYPOFONCTIONNEMENT FRUSTE DE LA "
            "THYROIDE"}),
    ByName("VaricesByStartOfName", kStart, "VARICES", {"VARICES DES MEMBRES INFERIEURS"}),
    ByName("FibrosePulmonaire", kCharacters, "FIBROSE PULMONAIRE",
           {"FIBROSE PULMONAIRE IDIOPATHIQUE - FPI"}),
    ByName("Hyperparathyroidie", kStart, "HYPERPARATHYROIDIE", {"HYPERPARATHYROIDIE PRIMAIRE"}),
    ByName("Hyperhidrose", kStart, "HYPERHIDROSE", {"HYPERHIDROSE FOCALE PRIMAIRE"}),
    // The lines the rules imply: the itch of the cholestasis on the palms and the soles, the
    // hands, feet and lips of Kawasaki disease, the hand-foot syndrome of the sickle-cell child.
    ByCodes("PalmsFromOrganFunction", 2, 2, 7,
            {"CHOLESTASE GRAVIDIQUE", "HYPERHIDROSE FOCALE PRIMAIRE"}),
    ByCodes("SolesFromOrganFunction", 4, 2, 7,
            {"CHOLESTASE GRAVIDIQUE", "HYPERHIDROSE FOCALE PRIMAIRE"}),
    ByCodes("KawasakiHandsAndFeet", 4, 1, 7, {"MALADIE DE KAWASAKI", "PSORIASIS"}),
    ByCodes("KawasakiMouth", 1, 1, 8, {"MALADIE DE KAWASAKI", "LICHEN PLAN"}),
    ByCodes("ChildsFeetJoints", 4, 1, 5, {"DREPANOCYTOSE", "ARTHRITE JUVENILE IDIOPATHIQUE - AJI"}),
    ByCodes("ShinglesOfTheFaceLeavesItsPain", 1, 0, 1,
            {"DOULEUR POST-ZOSTERIENNE - NEVRALGIE POST-ZOSTERIENNE"}),
    // The child's growth that the ultrasound follows, and the placenta that comes off.
    ByCodes("PregnancyOnItsUltrasound", 3, 2, 8,
            {"DIABETE GESTATIONNEL", "HYPERTENSION GRAVIDIQUE - HTA GRAVIDIQUE",
             "HEMATOME RETROPLACENTAIRE - HRP"}),
    ByCodes("ArmMusclesAtTheBedside", 2, 1, 6, {"MYASTHENIE"}),
    // The third review: the meningococcus by its lumbar puncture on the nerves, not on digestion;
    // the hidradenitis in the armpits and on the thighs.
    ByCodes("MeningococcusOnTheNerves", 1, 0, 1,
            {"INFECTION INVASIVE A MENINGOCOQUE - IIM", "MENINGITE BACTERIENNE"}),
    ByCodes("MeningococcusNotOnDigestion", 3, 0, 9, {"PERITONITE"},
            {"INFECTION INVASIVE A MENINGOCOQUE - IIM"}),
    ByCodes("HidradenitisInTheArmpits", 2, 1, 7,
            {"HIDRADENITE SUPPUREE - MALADIE DE VERNEUIL", "PSORIASIS"}),
    ByCodes("HidradenitisOnTheThighs", 4, 1, 7,
            {"HIDRADENITE SUPPUREE - MALADIE DE VERNEUIL", "PSORIASIS"}),
    // The third review's abbreviations and current terms that found nothing.
    ByName("Ugd", kCharacters, "UGD", {"ULCERE DUODENAL - UGD", "ULCERE GASTRIQUE - UGD"}),
    ByName("Tnc", kCharacters, "TNC",
           {"TROUBLE NEUROCOGNITIF LEGER - TNC LEGER - TROUBLE COGNITIF LEGER",
            "TROUBLE NEUROCOGNITIF VASCULAIRE - TNC VASCULAIRE - DEMENCE VASCULAIRE"}),
    ByName("Led", kCharacters, "- LED",
           {"LUPUS ERYTHEMATEUX SYSTEMIQUE - LES - LUPUS ERYTHEMATEUX DISSEMINE - LED"}),
    ByName("LupusDissemine", kCharacters, "LUPUS ERYTHEMATEUX DISSEMINE",
           {"LUPUS ERYTHEMATEUX SYSTEMIQUE - LES - LUPUS ERYTHEMATEUX DISSEMINE - LED"}),
    ByName("Shh", kCharacters, "SHH",
           {"SYNDROME D'HYPEROSMOLARITE HYPERGLYCEMIQUE - SHH - COMA HYPEROSMOLAIRE"}),
    ByName("Iia", kCharacters, "IIA", {"INVAGINATION INTESTINALE AIGUE - IIA"}),
    ByName("Ttm", kCharacters, "TTM",
           {"DYSFONCTIONNEMENT DE L'ARTICULATION TEMPORO-MANDIBULAIRE - SADAM - TTM"}),
    ByName("InfarctusCerebral", kCharacters, "INFARCTUS CEREBRAL",
           {"ACCIDENT VASCULAIRE CEREBRAL - AVC - INFARCTUS CEREBRAL - AVC ISCHEMIQUE - AVC "
            "HEMORRAGIQUE"}),
    ByName("AvcIschemique", kCharacters, "AVC ISCHEMIQUE",
           {"ACCIDENT VASCULAIRE CEREBRAL - AVC - INFARCTUS CEREBRAL - AVC ISCHEMIQUE - AVC "
            "HEMORRAGIQUE"}),
    ByName("AvcHemorragique", kCharacters, "AVC HEMORRAGIQUE",
           {"ACCIDENT VASCULAIRE CEREBRAL - AVC - INFARCTUS CEREBRAL - AVC ISCHEMIQUE - AVC "
            "HEMORRAGIQUE"}),
    ByName("AmnesieGlobaleTransitoire", kStart, "AMNESIE GLOBALE TRANSITOIRE",
           {"AMNESIE GLOBALE TRANSITOIRE - ICTUS AMNESIQUE"}),
    ByName("IctusAmnesique", kCharacters, "ICTUS AMNESIQUE",
           {"AMNESIE GLOBALE TRANSITOIRE - ICTUS AMNESIQUE"}),
    ByName("SyndromeFibromyalgique", kStart, "SYNDROME FIBROMYALGIQUE",
           {"SYNDROME FIBROMYALGIQUE - FIBROMYALGIE"}),
    ByName("Fibromyalgie", kCharacters, "FIBROMYALGIE", {"SYNDROME FIBROMYALGIQUE - FIBROMYALGIE"}),
    ByName("MaladieHemorroidaire", kStart, "MALADIE HEMORROIDAIRE",
           {"MALADIE HEMORROIDAIRE - HEMORROIDES"}),
    ByName("MaladieRenaleDiabetique", kStart, "MALADIE RENALE DIABETIQUE",
           {"MALADIE RENALE DIABETIQUE - NEPHROPATHIE DIABETIQUE"}),
    ByName("CriseFebrile", kStart, "CRISE FEBRILE", {"CRISE FEBRILE - CONVULSION FEBRILE"}),
    ByName("ConvulsionFebrile", kCharacters, "CONVULSION FEBRILE",
           {"CRISE FEBRILE - CONVULSION FEBRILE"}),
    ByName("StenoseLombaire", kCharacters, "STENOSE LOMBAIRE",
           {"CANAL LOMBAIRE ETROIT - STENOSE LOMBAIRE"}),
    ByName("AppendiciteAigue", kStart, "APPENDICITE AIGUE", {"APPENDICITE AIGUE"}),
    ByName("Hyperemesis", kCharacters, "HYPEREMESIS",
           {"NAUSEES ET VOMISSEMENTS GRAVIDIQUES - HYPEREMESIS GRAVIDARUM"}),
    ByName("CephaleeEnGrappeByStartOfName", kStart, "CEPHALEE EN GRAPPE",
           {"CEPHALEE EN GRAPPE - ALGIE VASCULAIRE DE LA FACE - AVF"}),
    ByName("VerrueVulgaire", kCharacters, "VERRUE VULGAIRE",
           {"VERRUE CUTANEE - VERRUE VULGAIRE - VERRUE PLANTAIRE"}),
    // The panic attack is the panic disorder's, and a B1 deficiency is wider than the
    // Gayet-Wernicke encephalopathy.
    ByName("AttaqueDePanique", kCharacters, "ATTAQUE DE PANIQUE",
           {"TROUBLE PANIQUE - ATTAQUE DE PANIQUE - CRISE D'ANGOISSE AIGUE"}),
    ByName("NoWiderB1Deficiency", kCharacters, "VITAMINE B1;", {},
           {"ENCEPHALOPATHIE DE GAYET-WERNICKE"}),
    // The third review's codes: the breathing stopped by the overdose and not by the use disorder,
    // no GGT for the alcohol use disorder, the ALS's EMG once on the nerves, the purpura on the
    // meningococcus and not on the other bacterial meningitis.
    ByCodes("OverdoseStopsTheBreathing", 3, 0, 3, {"SURDOSE D'OPIOIDES - OVERDOSE D'OPIOIDES"},
            {"TROUBLE DE L'USAGE DES OPIOIDES"}),
    ByCodes("NoGgtForTheAlcoholUseDisorder", 3, 0, 9, {"HEPATITE A - VHA"},
            {"TROUBLE DE L'USAGE DE L'ALCOOL - ALCOOLISME"}),
    ByCodes("AlsEmgOnTheNerves", 4, 2, 6, {},
            {"SCLEROSE LATERALE AMYOTROPHIQUE - SLA - MALADIE DE CHARCOT"}),
    ByCodes("PurpuraOfTheMeningococcus", 3, 0, 7, {"INFECTION INVASIVE A MENINGOCOQUE - IIM"},
            {"MENINGITE BACTERIENNE"}),
    // The frozen shoulder is an inflammation, not a wear; the rhabdomyolysis comes mostly from an
    // injury, an effort or a poison; the sudden deafness is an inflammation presumed viral; the
    // acute ischaemia reaches the arm too.
    ByCodes("FrozenShoulderInflamed", 2, 1, 5,
            {"CAPSULITE RETRACTILE - EPAULE GELEE - PERIARTHRITE SCAPULO-HUMERALE - PSH"}),
    ByCodes("FrozenShoulderNotWorn", 2, 2, 5, {"ARTHROSE DE L'EPAULE - OMARTHROSE"},
            {"CAPSULITE RETRACTILE - EPAULE GELEE - PERIARTHRITE SCAPULO-HUMERALE - PSH"}),
    ByCodes("RhabdomyolysisFromOutside", 4, 0, 6, {"RHABDOMYOLYSE"}),
    ByCodes("SuddenDeafnessPresumedViral", 1, 1, 4, {"SURDITE BRUSQUE"}),
    ByCodes("AcuteIschaemiaOfTheArm", 2, 2, 2, {"ISCHEMIE AIGUE DE MEMBRE"}),
    ByName("Hai", kCharacters, "HAI", {"HEPATITE AUTO-IMMUNE - HAI"}),
    ByName("Ium", kCharacters, "IUM", {"INFECTION URINAIRE MASCULINE - IUM - PROSTATITE"}),
    ByName("Sdgt", kCharacters, "SDGT", {"SYNDROME DOULOUREUX DU GRAND TROCHANTER - SDGT"}),
    ByName(
        "Net", kCharacters, "- NET",
        {"NECROLYSE EPIDERMIQUE TOXIQUE - NET - SYNDROME DE STEVENS-JOHNSON - SYNDROME DE LYELL - "
         "ALLERGIE"}),
    // The leg's arteriopathy that patients call an arteritis, beside the giant cell arteritis.
    ByName("Arterite", kCharacters, "ARTERITE",
           {"ARTERIOPATHIE OBLITERANTE DES MEMBRES INFERIEURS - AOMI - ARTERITE DES MEMBRES "
            "INFERIEURS",
            "ARTERITE A CELLULES GEANTES - MALADIE DE HORTON"}),
    ByName("MorsureDeChien", kCharacters, "MORSURE DE CHIEN",
           {"MORSURE D'ANIMAL - MORSURE DE CHIEN"}),
    ByName("Elongation", kCharacters, "ELONGATION",
           {"DECHIRURE MUSCULAIRE - CLAQUAGE - ELONGATION"}),
    // The family's word by its common member, the menopause by its symptoms.
    ByName("KysteDeLOvaire", kStart, "KYSTE FONCTIONNEL", {"KYSTE FONCTIONNEL DE L'OVAIRE"}),
    ByName("Metatarsalgie", kStart, "METATARSALGIE", {"METATARSALGIE STATIQUE"}),
    ByName("Menopause", kCharacters, "MENOPAUSE",
           {"SYNDROME CLIMATERIQUE - MENOPAUSE",
            "SYNDROME GENITO-URINAIRE DE LA MENOPAUSE - ATROPHIE VULVO-VAGINALE"}),
    // The third review's missing diseases, the emergencies first.
    ByName("SurdoseByStartOfName", kStart, "SURDOSE", {"SURDOSE D'OPIOIDES - OVERDOSE D'OPIOIDES"}),
    ByName("Overdose", kCharacters, "OVERDOSE", {"SURDOSE D'OPIOIDES - OVERDOSE D'OPIOIDES"}),
    ByName("ViolencesConjugales", kCharacters, "VIOLENCES CONJUGALES",
           {"VIOLENCES AU SEIN DU COUPLE - VIOLENCES CONJUGALES"}),
    ByName("Hii", kCharacters, "- HII", {"HYPERTENSION INTRACRANIENNE IDIOPATHIQUE - HII"}),
    ByCodes("IntracranialHypertensionOnItsImaging", 1, 2, 1,
            {"HYPERTENSION INTRACRANIENNE IDIOPATHIQUE - HII", "EPILEPSIE"}),
    ByCodes("IntracranialHypertensionOnTheFundus", 1, 2, 4,
            {"HYPERTENSION INTRACRANIENNE IDIOPATHIQUE - HII"}),
    ByName("InsuffisanceSurrenaleByStartOfName", kStart, "INSUFFISANCE SURRENALE",
           {"INSUFFISANCE SURRENALE INDUITE PAR LES CORTICOIDES",
            "INSUFFISANCE SURRENALE PRIMAIRE - MALADIE D'ADDISON"}),
    ByName("NeutropenieFebrile", kCharacters, "NEUTROPENIE",
           {"NEUTROPENIE FEBRILE POST-CHIMIOTHERAPIE"}),
    ByName("CelluliteOrbitaire", kCharacters, "CELLULITE ORBITAIRE", {"CELLULITE ORBITAIRE"}),
    ByCodes("OrbitFromOutside", 1, 0, 4, {"CELLULITE ORBITAIRE"}),
    ByName(
        "HypercholesterolemieByStartOfName", kStart, "HYPERCHOLESTEROLEMIE",
        {"HYPERCHOLESTEROLEMIE FAMILIALE - DYSLIPIDEMIE", "HYPERCHOLESTEROLEMIE - DYSLIPIDEMIE"}),
    ByName("Surpoids", kStart, "SURPOIDS", {"SURPOIDS"}),
    ByName("Dysphasie", kCharacters, "DYSPHASIE",
           {"TROUBLE DEVELOPPEMENTAL DU LANGAGE - TDL - DYSPHASIE"}),
    ByName("Tdl", kCharacters, "- TDL", {"TROUBLE DEVELOPPEMENTAL DU LANGAGE - TDL - DYSPHASIE"}),
    ByName("RhinosinusiteChronique", kCharacters, "RHINOSINUSITE", {"RHINOSINUSITE CHRONIQUE"}),
    ByName("ArthriteReactionnelle", kStart, "ARTHRITE REACTIONNELLE", {"ARTHRITE REACTIONNELLE"}),
    ByName("PeriostiteTibiale", kCharacters, "PERIOSTITE TIBIALE",
           {"SYNDROME DE STRESS TIBIAL MEDIAL - PERIOSTITE TIBIALE"}),
    ByName("Saturnisme", kCharacters, "PLOMB", {"SATURNISME - INTOXICATION AU PLOMB"}),
    ByCodes("LegsFromOutside", 4, 0, 6,
            {"SYNDROME DES LOGES - SYNDROME COMPARTIMENTAL",
             "DECHIRURE MUSCULAIRE - CLAQUAGE - ELONGATION"}),
    // The fourth review: the words that found nothing, the use disorders and the diabetes without
    // the lines of the diseases of their own, the lower bleeding's commonest cause.
    ByName("SyndromeCoronarien", kCharacters, "SYNDROME CORONARIEN",
           {"ANGOR - ANGINE DE POITRINE - SYNDROME CORONARIEN CHRONIQUE - SCC",
            "ANGOR INSTABLE - SYNDROME CORONARIEN AIGU - SCA",
            "INFARCTUS DU MYOCARDE - IDM - CRISE CARDIAQUE - SYNDROME CORONARIEN AIGU - SCA"}),
    ByName("Scc", kCharacters, "- SCC",
           {"ANGOR - ANGINE DE POITRINE - SYNDROME CORONARIEN CHRONIQUE - SCC"}),
    ByName("HerpesZoster", kCharacters, "HERPES ZOSTER", {"ZONA - HERPES ZOSTER"}),
    ByName("TroubleDeLUsageDuTabac", kCharacters, "TROUBLE DE L'USAGE DU TABAC",
           {"TABAGISME - DEPENDANCE AU TABAC - TROUBLE DE L'USAGE DU TABAC"}),
    ByName("Pyrophosphate", kCharacters, "PYROPHOSPHATE",
           {"CHONDROCALCINOSE - PSEUDO-GOUTTE - RHUMATISME A PYROPHOSPHATE DE CALCIUM"}),
    ByName("Pollinose", kCharacters, "POLLINOSE",
           {"RHINITE ALLERGIQUE - RHUME DES FOINS - POLLINOSE - ALLERGIE"}),
    ByName("PreDiabete", kCharacters, "PRE-DIABETE",
           {"PREDIABETE - PRE-DIABETE - HYPERGLYCEMIE MODEREE A JEUN"}),
    ByName("Sterilite", kCharacters, "STERILITE", {"INFERTILITE - STERILITE"}),
    ByName("Cholangite", kCharacters, "CHOLANGITE", {"ANGIOCHOLITE - CHOLANGITE AIGUE"}),
    ByName("SteatopathieMetabolique", kCharacters, "STEATOPATHIE",
           {"STEATOSE HEPATIQUE METABOLIQUE - MASLD - NAFLD - NASH - MASH - FOIE GRAS - "
            "STEATOPATHIE METABOLIQUE"}),
    ByName("CommotionCerebrale", kCharacters, "COMMOTION CEREBRALE",
           {"TRAUMATISME CRANIEN - TC - COMMOTION CEREBRALE"}),
    ByName("PolyneuropathieAlcoolique", kCharacters, "POLYNEUROPATHIE",
           {"POLYNEUROPATHIE ALCOOLIQUE"}),
    ByCodes("LegNervesFromOutside", 4, 0, 1, {"POLYNEUROPATHIE ALCOOLIQUE"},
            {"TROUBLE DE L'USAGE DE L'ALCOOL - ALCOOLISME"}),
    ByCodes("NoCoughForTheSmoker", 3, 0, 3, {"INHALATION DE CORPS ETRANGER"},
            {"TABAGISME - DEPENDANCE AU TABAC - TROUBLE DE L'USAGE DU TABAC"}),
    ByCodes("DiabeticFootOnTheSkinAlone", 4, 2, 1, {"NEUROPATHIE DIABETIQUE"},
            {"PIED DIABETIQUE", "DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByCodes("DiabeticFootSkin", 4, 2, 7, {"PIED DIABETIQUE"},
            {"DIABETE DE TYPE 2 - DT2 - DIABETE NON INSULINODEPENDANT - DNID"}),
    ByCodes("KneeNotOnTheObesity", 4, 2, 5, {"ARTHROSE DU GENOU - GONARTHROSE"}, {"OBESITE"}),
    ByCodes("NoPneumocystosisOnTheHiv", 3, 1, 3, {}, {"INFECTION PAR LE VIH - SIDA - IST - MST"}),
    ByCodes("NoSeizureOnTheRoseola", 1, 0, 1, {},
            {"EXANTHEME SUBIT - ROSEOLE INFANTILE - SIXIEME MALADIE"}),
    ByCodes("UpperBleedingFromTheUlcer", 3, 0, 9,
            {"HEMORRAGIE DIGESTIVE HAUTE - HDH", "ULCERE GASTRIQUE - UGD"},
            {"HEMORRAGIE DIGESTIVE BASSE - HDB"}),
    ByCodes("ScabiesOnTheThighs", 4, 0, 7, {"GALE"}),
    ByCodes("MolluscumOnTheFace", 1, 0, 7, {"MOLLUSCUM CONTAGIOSUM"}),
    ByName("PneumothoraxSpontane", kCharacters, "PNEUMOTHORAX SPONTANE",
           {"PNEUMOTHORAX SPONTANE - PNO"}),
    ByName("TuberculosePulmonaire", kCharacters, "TUBERCULOSE PULMONAIRE",
           {"TUBERCULOSE PULMONAIRE - BK"}),
};

// Each search is a test of its own on the shared store, and a new one needs only a row in the
// table. The prefix UserSearches allows a label that the table of group words also has, such as
// SexuallyTransmitted for a search by codes.
INSTANTIATE_TEST_SUITE_P(UserSearches, ShippedBaseSearchTest, testing::ValuesIn(kUserSearches),
                         [](const testing::TestParamInfo<UserSearch>& info) {
                           // The label names the test. As in the other tables, a repeated label or
                           // one with a space or a hyphen is refused by GoogleTest when the tests
                           // are set up, before any search runs.
                           return std::string(info.param.label);
                         });

// A row that names a disease the base does not hold checks nothing: a renamed disease takes its
// new name in every row.
TEST(ShippedBaseTest, EverySearchNamesDiseasesOfTheBase) {
  // The vector has to stay alive and unchanged for the rest of the test: the set on the next line
  // holds only views of its strings. Built from a temporary, the set would point to freed memory.
  const std::vector<std::string> names = DiseaseNames(ShippedLines());
  // A set of views can be asked for the views of the table directly, without making a std::string
  // for each name. The lookup is on the whole name, so an expected name that lacks one alias is
  // reported as unknown.
  const std::set<std::string_view> diseases(names.begin(), names.end());
  for (const UserSearch& search : kUserSearches) {
    // The loop goes over the addresses of the two lists so that they are not copied, and one body
    // handles both. The missed list needs this check more: an unknown name in finds already fails
    // its own search, while one in missed would pass there.
    for (const Names* listed : {&search.finds, &search.missed}) {
      for (const std::string_view name : *listed) {
        // The test goes on after a failure, so after a renaming one run gives the label of each
        // row that still has the old name.
        EXPECT_TRUE(diseases.contains(name)) << search.label << " names " << name;
      }
    }
  }
}

// Every line is reached, with its name intact: nothing in the file ends the data early.
TEST(ShippedBaseTest, AWholePassReportsEveryLineInTurn) {
  // Here one name is kept for each line, repetitions included, unlike in DiseaseNames. A disease
  // with five lines has to come up five times in the pass.
  std::vector<std::string> names;
  for (const ShippedLine& line : ShippedLines()) names.push_back(line.name);
  // This test does not belong to the class that shares a loaded store, so it loads its own. It can
  // then be run alone and in any order with the searches.
  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, SHIPPED_BASE);
  // The base is read in two independent ways, by the plain split of ShippedLines and by the
  // program's own loader and scan, and the results must agree in number, order and spelling. A
  // line lost in loading, a name cut short or a pass that ends early makes them differ. With all
  // the codes left open and no name mode, Found enters nothing, so this is also the search a user
  // gets straight after a reset.
  EXPECT_EQ(Found(*store, ByCodes("Everything", kAllBodyParts, kAllLinkTypes, kAllSystems, {})),
            names);
}

}  // namespace
}  // namespace maladies
