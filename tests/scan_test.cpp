/*
 * Checks a search pass over the disease store against exact console text, decoded records, cursor
 * positions and record numbers. A test loads records, sets criteria, then calls Search() to start
 * a pass or Next() to resume it from the shared scan state; both go through Run(), which returns
 * the text of that one command and keeps the message of a failed conversion. A record is four code
 * digits (body part, link type, system, diagnostic) and a name closed by ";", packed into the
 * cells without line ends. Some tests write cells, cursor or record number directly to reach the
 * limits of the store and of a pass.
 */
#include "search/scan.h"

#include <gtest/gtest.h>

#include <algorithm>  // std::copy_n, std::fill_n
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fixtures.h"
#include "search/console.h"
#include "search/criteria.h"

namespace maladies {
namespace {

using testing_support::EndOfData;
using testing_support::Lines;
using testing_support::Report;
using testing_support::StoreOf;
using testing_support::Trace;

// The report of the record 1213GRIPPE;, written out in full rather than through Report(), so it
// also checks that helper.
const std::string kGrippeReport = Lines(31) +
                                  "La partie du corps malade comprend la tete\n"
                                  "Le mode principal de la maladie provient des fonctionnalites "
                                  "des organes\n"
                                  "Le systeme nerveux est attaque par cette maladie\n"
                                  "Denomination de la maladie : \n"
                                  "GRIPPE;\n" +
                                  Lines(11);

// criteria_ and scan_ outlive each command, as they must between a search and its continuation.
// gtest builds a new fixture for each test, but inside a test nothing goes back to its initial
// state unless the test does it.
class ScanTest : public testing::Test {
 protected:
  ScanTest() { ResetCriteria(criteria_); }

  // Replaces the whole store but leaves scan_ alone: after a second Load the cursor still stands
  // where the last pass left it, so Search() has to come before Next().
  void Load(std::string_view file) { store_ = StoreOf(file); }

  // What the command wrote to the console.
  std::string Search() { return Run(&StartSearch); }
  std::string Next() { return Run(&ContinueSearch); }

  // A new console for each call makes the result the text of this command alone. Text written
  // before a failure is returned too, which is how tests see how far the decoding got. failure_
  // changes only when a ConversionError arrives and is not cleared here, so a test that expects a
  // second failure clears it first.
  std::string Run(void (*command)(const DiseaseStore&, const SearchCriteria&, ScanState&,
                                  Console&)) {
    StringConsole console;
    try {
      command(*store_, criteria_, scan_, console);
    } catch (const ConversionError& error) {
      failure_ = error.what();
    }
    // Stands after the try block so that it also runs when the command has thrown.
    console.Flush();
    return std::string(console.text());
  }

  // The names of every match of a pass, up to the end of the data.
  std::vector<std::string> MatchNames() {
    std::vector<std::string> names;
    // Search() goes back to the first record, so this method can be called again and again on one
    // store with other criteria.
    Search();
    // The end of the data puts body part 0 into CurrentRecord. Use this only on records whose
    // codes are readable: a failed conversion is caught in Run() and can leave an earlier,
    // non-zero body part standing, and then the loop would not end.
    while (scan_.CurrentRecord.bodyPart != 0) {
      names.push_back(scan_.CurrentRecord.name);
      Next();
    }
    return names;
  }

  std::unique_ptr<DiseaseStore> store_ = std::make_unique<DiseaseStore>();
  SearchCriteria criteria_;
  ScanState scan_;
  std::string failure_;
};

TEST_F(ScanTest, TheTypicalRoadReportsEachMatchThenTheEndOfTheData) {
  // Each record takes 11 cells, 4 codes and 7 characters of name, because the line ends are not
  // stored. The second record therefore begins in column 12 and the data ends before column 23.
  Load("1213GRIPPE;\r\n2313ANGINE;\r\n");
  criteria_.nameText = "";
  EXPECT_EQ(Search(),
            "Un instant, je cherche\n"
            "maladie numero : 1\n"
            "corps fait\n"
            "systeme fait\n"
            "GRIPPE;\n"
            "orthographe maladie faite\n"
            "impression\n" +
                kGrippeReport);
  // After a match the state already points at the record to read next, not at the one reported.
  EXPECT_EQ(scan_.recordNumber, 2);
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{1, 12}));

  EXPECT_EQ(Next(),
            Trace(2, "ANGINE;") + Report("La partie du corps malade comprend les bras\n"
                                         "Le systeme nerveux est attaque par cette maladie\n",
                                         "ANGINE;"));
  // Pressing on past the end still raises the record number, while the cursor stays on the end
  // mark in column 23.
  EXPECT_EQ(Next(), EndOfData(3));
  EXPECT_EQ(Next(), EndOfData(4));
  EXPECT_EQ(Next(), EndOfData(5));
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{1, 23}));
  EXPECT_EQ(scan_.CurrentRecord.name, "Vous avez visualise toutes les maladies considerees");
}

TEST_F(ScanTest, TheStartOfANameFindsEachDiseaseThatBeginsWithIt) {
  Load("2313ANGINE;\r\n1213GRIPPE;\r\n3021GRIPPE AVIAIRE;\r\n4150ARTHROSE;\r\n");
  criteria_.nameText = "GRI";
  EXPECT_EQ(Search(),
            "Un instant, je cherche\n" + Trace(1, "ANGINE;") + Trace(2, "GRIPPE;") + kGrippeReport);
  // The codes 3021 give one report line each: 3 the trunk, 0 the interface, 2 the circulatory
  // system, 1 the biological findings. A 3 as link type or diagnostic, as in 2313, adds no line.
  EXPECT_EQ(Next(), Trace(3, "GRIPPE AVIAIRE;") +
                        Report("La partie du corps malade comprend le buste\n"
                               "Le mode principal de la maladie provient d'un interface\n"
                               "Le systeme circulatoire est attaque par cette maladie\n"
                               "Le diagnostic le plus courant provenient de l'observation des "
                               "connexions biologiques\n",
                               "GRIPPE AVIAIRE;"));
  // One press covers both steps: ARTHROSE is traced and rejected, and the pass goes straight on to
  // the end of the data.
  EXPECT_EQ(Next(), Trace(4, "ARTHROSE;") + EndOfData(5));
  EXPECT_EQ(Next(), EndOfData(6));
}

TEST_F(ScanTest, ARecordThatDoesNotMatchIsTracedWithoutReport) {
  Load("1213GRIPPE;\r\n2313ANGINE;\r\n");
  criteria_.bodyPart = 2;
  EXPECT_EQ(Search(), "Un instant, je cherche\n" + Trace(1, "GRIPPE;") + Trace(2, "ANGINE;") +
                          Report("La partie du corps malade comprend les bras\n"
                                 "Le systeme nerveux est attaque par cette maladie\n",
                                 "ANGINE;"));
}

TEST_F(ScanTest, CodeCriteriaSelectRecords) {
  Load("1013A;\r\n1113B;\r\n2223C;\r\n3051D;\r\n");
  // The criteria are combined with "and". For example {1, 1, 1} leaves only B, whose codes are
  // 1113, since A has link type 0.
  struct Case {
    int bodyPart, linkType, system;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, 3, 0, {"A;", "B;", "C;", "D;"}},  // the values for all
      {0, 0, 0, {"A;", "D;"}},              // linkType 0 is a value, not "all"
      {0, 2, 0, {"C;"}},
      {1, 3, 0, {"A;", "B;"}},
      {0, 3, 5, {"D;"}},
      {1, 1, 1, {"B;"}},
      {4, 3, 0, {}},
  };
  for (const Case& c : cases) {
    criteria_.bodyPart = c.bodyPart;
    criteria_.linkType = c.linkType;
    criteria_.system = c.system;
    EXPECT_EQ(MatchNames(), c.names) << c.bodyPart << c.linkType << c.system;
  }
}

TEST_F(ScanTest, NameModesCompareBytesWithTheClosingSemicolon) {
  Load("1213GRIPPE;\r\n1213GRIPPE AVIAIRE;\r\n1213ANGINE;\r\n1213GRI;\r\n");
  struct Case {
    bool start;
    const char* text;
    std::vector<std::string> names;
  };
  // The ";" belongs to the compared name. "GRIPPE;" as a start therefore excludes GRIPPE AVIAIRE,
  // and "E;" among the characters finds the names that end in E. An empty text matches each name
  // as a start but none as characters.
  const Case cases[] = {
      {true, "", {"GRIPPE;", "GRIPPE AVIAIRE;", "ANGINE;", "GRI;"}},
      {true, "GRI", {"GRIPPE;", "GRIPPE AVIAIRE;", "GRI;"}},
      {true, "GRIPPE", {"GRIPPE;", "GRIPPE AVIAIRE;"}},
      {true, "GRIPPE;", {"GRIPPE;"}},
      {true, "GRIPPE AVIAIRE; ET PLUS", {}},
      {true, "gri", {}},
      {true, "RIPPE", {}},
      {false, "", {}},
      {false, "IPP", {"GRIPPE;", "GRIPPE AVIAIRE;"}},
      {false, "E;", {"GRIPPE;", "GRIPPE AVIAIRE;", "ANGINE;"}},
      {false, "GRI;", {"GRI;"}},
      {false, "ANGINE; ", {}},
      {false, "ipp", {}},
  };
  for (const Case& c : cases) {
    criteria_.nameStartMode = c.start;
    criteria_.nameCharactersMode = !c.start;
    criteria_.nameText = c.text;
    EXPECT_EQ(MatchNames(), c.names) << (c.start ? "start " : "characters ") << c.text;
  }
}

TEST_F(ScanTest, AnEmptyNameInCharactersModeTracesEveryRecordThenEnds) {
  Load("1213GRIPPE;\r\n2313ANGINE;\r\n");
  // Switches away from the start mode that ResetCriteria leaves, in which the same empty text
  // would match both records.
  ChooseCriterion(criteria_, Choice::NameCharacters);
  EXPECT_EQ(Search(),
            "Un instant, je cherche\n" + Trace(1, "GRIPPE;") + Trace(2, "ANGINE;") + EndOfData(3));
}

TEST_F(ScanTest, APassReachesNoFurtherThanRecord6301) {
  std::string file;
  // Each record takes 6 cells, so the data runs well past record 6301 and the pass can only be
  // stopped by its own limit on the record number.
  for (int i = 0; i < 6400; ++i) file += "1213N;\r\n";
  Load(file);
  criteria_.nameText = "NOT THERE";
  const std::string transcript = Search();
  const std::string tail = Trace(6301, "N;") + EndOfData(6302);
  ASSERT_GT(transcript.size(), tail.size());
  EXPECT_EQ(transcript.substr(transcript.size() - tail.size()), tail);
  // Cells count from 0, so 6301 records of 6 cells fill cells 0 to 37805 and the cursor rests on
  // cell 37806, which holds data and not an end mark.
  EXPECT_EQ(scan_.ScanCursor, PositionOfCell(6301 * 6));  // on what would be record 6302
  EXPECT_EQ(Next(), EndOfData(6303));
}

TEST_F(ScanTest, SuivanteRestsOnceTheRecordNumberReaches20000) {
  Load("1213GRIPPE;\r\n");
  Search();
  // Set by hand: reaching this number by pressing would take thousands of calls.
  scan_.recordNumber = 19999;
  EXPECT_EQ(Next(), EndOfData(19999));
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(scan_.recordNumber, 20000);
  // The first 42 characters are the two opening lines, 23 and 19 long with their line feeds. They
  // show that a new search leaves the resting state and counts from 1 again.
  EXPECT_EQ(Search().substr(0, 42), "Un instant, je cherche\nmaladie numero : 1\n");
}

TEST_F(ScanTest, SuivanteBeforeAnySearchStartsAtTheFirstRecord) {
  Load("1213GRIPPE;\r\n");
  EXPECT_EQ(Next(), Trace(1, "GRIPPE;") + kGrippeReport);
}

TEST_F(ScanTest, BeforeAnyInitialisationTheFirstCellFails) {
  // Nothing was loaded, so the first cell holds the character 0, which is neither a digit nor the
  // end mark. The number is announced before the code is read, and neither cursor nor record
  // number moves.
  EXPECT_EQ(Search(), "Un instant, je cherche\nmaladie numero : 1\n");
  EXPECT_EQ(failure_, "'#0' n'est pas une valeur enti\xE8re correcte");
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{1, 1}));
  EXPECT_EQ(scan_.recordNumber, 1);
  failure_.clear();
  EXPECT_EQ(Next(), "maladie numero : 1\n");
  EXPECT_EQ(failure_, "'#0' n'est pas une valeur enti\xE8re correcte");
}

TEST_F(ScanTest, AShortRecordFailsOnItsSemicolonAndKeepsFailing) {
  // The first record fills columns 1 to 13, so "12;" lies in columns 14 to 16 and its ";" stands
  // where the system code should be.
  Load("4021ARTHROSE;\r\n12;\r\n1213GRIPPE;\r\n");
  Search();
  EXPECT_EQ(Next(), "maladie numero : 2\ncorps fait\n");
  EXPECT_EQ(failure_, "';' n'est pas une valeur enti\xE8re correcte");
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{1, 16}));
  EXPECT_EQ(scan_.recordNumber, 2);
  // Decoded before the failure: the body part and link; the rest is the earlier record's.
  EXPECT_EQ(scan_.CurrentRecord.bodyPart, 1);
  EXPECT_EQ(scan_.CurrentRecord.linkType, 2);
  EXPECT_EQ(scan_.CurrentRecord.system, 2);
  EXPECT_EQ(scan_.CurrentRecord.diagnostic, 1);
  EXPECT_EQ(scan_.CurrentRecord.name, "ARTHROSE;");
  // The cursor stayed on the ";": the next press fails on it at once.
  failure_.clear();
  // The record number did not advance either, so record 2 is announced again, now with the ";"
  // read as its body part. "corps fait" is missing because that first code already fails.
  EXPECT_EQ(Next(), "maladie numero : 2\n");
  EXPECT_EQ(failure_, "';' n'est pas une valeur enti\xE8re correcte");
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{1, 16}));
}

TEST_F(ScanTest, TheFailingCharacterStandsInTheMessage) {
  // A hex escape in a string literal takes in as many hex digits as follow it. The literals are
  // split after the escape so that digits or an "A" behind it stay characters of their own.
  const std::pair<const char*, const char*> cases[] = {
      {"X213A;\r\n", "'X' n'est pas une valeur enti\xE8re correcte"},
      {"1\xE9"
       "13A;\r\n",
       "'\xE9' n'est pas une valeur enti\xE8re correcte"},
      {"12\t3A;\r\n", "'#9' n'est pas une valeur enti\xE8re correcte"},
      {"121 A;\r\n", "' ' n'est pas une valeur enti\xE8re correcte"},
      // Invisible in the box as characters: shown by their codes, up to the last control
      // character.
      {"1\x1F"
       "13A;\r\n",
       "'#31' n'est pas une valeur enti\xE8re correcte"},
      {"1\x7F"
       "13A;\r\n",
       "'#127' n'est pas une valeur enti\xE8re correcte"},
      {"\x81"
       "213A;\r\n",
       "'#129' n'est pas une valeur enti\xE8re correcte"},
      {"12\x8D"
       "3A;\r\n",
       "'#141' n'est pas une valeur enti\xE8re correcte"},
      {"121\x8F"
       "A;\r\n",
       "'#143' n'est pas une valeur enti\xE8re correcte"},
      {"\x90"
       "213A;\r\n",
       "'#144' n'est pas une valeur enti\xE8re correcte"},
      {"\x9D"
       "213A;\r\n",
       "'#157' n'est pas une valeur enti\xE8re correcte"},
      // Their neighbours are characters of Windows-1252 and shown as such.
      {"\x80"
       "213A;\r\n",
       "'\x80' n'est pas une valeur enti\xE8re correcte"},
      {"\x9F"
       "213A;\r\n",
       "'\x9F' n'est pas une valeur enti\xE8re correcte"},
      {"\xA0"
       "213A;\r\n",
       "'\xA0' n'est pas une valeur enti\xE8re correcte"},
  };
  for (const auto& [file, message] : cases) {
    Load(file);
    // Without this, a file that failed to raise an error would pass on the message of the case
    // before it.
    failure_.clear();
    Search();
    EXPECT_EQ(failure_, message) << file;
  }
}

TEST_F(ScanTest, AnEndMarkStartingARecordEndsTheData) {
  Load(
      "1213GRIPPE;\r\n\xA7"
      "213HIDDEN;\r\n1213ANGINE;\r\n");
  criteria_.nameText = "ANGINE";
  EXPECT_EQ(Search(), "Un instant, je cherche\n" + Trace(1, "GRIPPE;") + EndOfData(2));
}

TEST_F(ScanTest, ANameWithoutSemicolonStopsAtTheLastCell) {
  // With no ";" and no end mark in the cells, only the edge of the store can stop the name.
  store_->cells().fill('N');
  const std::string codes = "1213";
  std::copy(codes.begin(), codes.end(), store_->cells().begin());
  criteria_.nameText = "";
  Search();
  EXPECT_EQ(scan_.CurrentRecord.name, std::string(200, 'N'));
  // The name reading takes in the position just past the last cell, column 1 of the row beyond,
  // and then steps once more, to column 2.
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{kStoreRows + 1, 2}));
  EXPECT_EQ(Next(), EndOfData(2));
}

TEST_F(ScanTest, NamesLongerThan200AreCut) {
  // A name fills the store's rows past 200 characters only by hand: the loader never makes one.
  const std::string name = std::string(250, 'L') + ";";
  const std::string stream = "1213" + name;
  std::copy(stream.begin(), stream.end(), store_->cells().begin());
  store_->FillFrom(PositionOfCell(stream.size()));
  criteria_.nameText = "";
  Search();
  EXPECT_EQ(scan_.CurrentRecord.name, std::string(200, 'L'));
  // The cut shortens only the kept name. The cursor still passes the 4 codes, the 250 letters and
  // the ";", 255 cells in all, or the next record would begin inside this name.
  EXPECT_EQ(scan_.ScanCursor, PositionOfCell(stream.size()));
}

// The name as the scan reads it, one cell at a time: the reference that the reading in one step
// must agree with, wherever the record lies.
struct NameRead {
  std::string name;
  StorePosition next;  // where the next record begins
};

// Takes the position of the fourth code, not of the name, because the loop advances before it
// reads. The name always gets at least one character, even when the diagnostic stands in the last
// cell.
NameRead ReadCellByCell(const DiseaseStore& store, StorePosition diagnostic) {
  NameRead read;
  StorePosition cursor = diagnostic;
  char cell;
  do {
    cursor = Advance(cursor);
    cell = store.Read(cursor);
    // Characters beyond the reach are dropped, but the loop goes on so that the cursor still finds
    // the ";".
    if (read.name.size() < kNameReach) read.name.push_back(cell);
  } while (cell != ';' && IsInStore(cursor));
  read.next = Advance(cursor);
  return read;
}

TEST_F(ScanTest, ANameReadsAsCellByCellWhereverItLies) {
  struct Case {
    const char* what;
    std::size_t start;       // the cell of the record's first code
    std::size_t nameLength;  // characters before the ";", if there is one
    bool semicolon;
  };
  // Starts near kStoreCells are worked out backwards: 4 codes, 6 letters and a ";" from
  // kStoreCells - 11 end exactly in the last cell. Without a ";" the end mark beyond the store
  // joins the name, so 199 letters make 200 characters, while after 200 letters the mark is cut.
  const Case cases[] = {
      {"a short name", 0, 6, true},
      {"199 characters and the \";\"", 0, 199, true},
      {"200 characters and the \";\"", 0, 200, true},
      {"201 characters and the \";\"", 0, 201, true},
      {"the \";\" in the last cell", kStoreCells - 4 - 7, 6, true},
      {"the \";\" in the last cell after 200 characters", kStoreCells - 4 - 251, 250, true},
      {"the \";\" alone in the last cell", kStoreCells - 5, 0, true},
      {"no \";\" before the end, a short name", kStoreCells - 4 - 10, 10, false},
      {"no \";\" before the end, 199 characters", kStoreCells - 4 - 199, 199, false},
      {"no \";\" before the end, 200 characters", kStoreCells - 4 - 200, 200, false},
      {"the diagnostic in the last cell", kStoreCells - 4, 0, false},
  };
  for (const Case& c : cases) {
    store_ = std::make_unique<DiseaseStore>();
    store_->cells().fill('Q');  // a full store with no end mark
    auto* cells = store_->cells().data() + c.start;
    std::copy_n("1213", 4, cells);
    std::fill_n(cells + 4, c.nameLength, 'N');
    if (c.semicolon) cells[4 + c.nameLength] = ';';
    // Skipped when the record reaches the last cell, since no position inside the store is left to
    // fill from.
    if (c.start + 4 + c.nameLength + 1 < kStoreCells) {
      store_->FillFrom(PositionOfCell(c.start + 4 + c.nameLength + 1));
    }
    const NameRead expected = ReadCellByCell(*store_, PositionOfCell(c.start + 3));
    // The state is placed by hand and Next() is used, because Search() would go back to the first
    // cell. The record number carries over from the case before, so it is set again too.
    scan_.ScanCursor = PositionOfCell(c.start);
    scan_.recordNumber = 1;
    criteria_.nameText = "";
    const std::string trace = Next();
    EXPECT_EQ(scan_.CurrentRecord.name, expected.name) << c.what;
    EXPECT_EQ(scan_.ScanCursor, expected.next) << c.what;
    // Compares only the part before "orthographe", which holds the progress lines and the name;
    // the report that follows is the concern of other tests.
    EXPECT_EQ(trace.substr(0, trace.find("orthographe")),
              "maladie numero : 1\ncorps fait\nsysteme fait\n" + expected.name + "\n")
        << c.what;
  }
}

TEST_F(ScanTest, TheLastNameOfAFullStoreEndsWithTheEndMarkBeyondIt) {
  store_->cells().fill('N');
  // Leaves room for 4 codes and 30 letters up to the last cell, so the 31st character of the name
  // comes from beyond the store.
  const std::size_t start = kStoreCells - 4 - 30;
  std::copy_n("1213", 4, store_->cells().data() + start);
  scan_.ScanCursor = PositionOfCell(start);
  criteria_.nameText = "";
  Next();
  EXPECT_EQ(scan_.CurrentRecord.name, std::string(30, 'N') + "\xA7");
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{kStoreRows + 1, 2}));
  EXPECT_EQ(Next(), EndOfData(2));
}

TEST_F(ScanTest, CodesCutByTheEndOfTheStoreFailOnTheEndMark) {
  store_->cells().fill('N');
  // Only three codes fit. The fourth is read one position past the last cell, where the end mark
  // stands; it ends the data only as the first code of a record, and anywhere later among the
  // codes it is a failed conversion.
  std::copy_n("121", 3, store_->cells().data() + kStoreCells - 3);
  scan_.ScanCursor = PositionOfCell(kStoreCells - 3);
  EXPECT_EQ(Next(), "maladie numero : 1\ncorps fait\nsysteme fait\n");
  EXPECT_EQ(failure_, "'\xA7' n'est pas une valeur enti\xE8re correcte");
  EXPECT_EQ(scan_.ScanCursor, (StorePosition{kStoreRows + 1, 1}));
  EXPECT_EQ(scan_.CurrentRecord.system, 1);
}

}  // namespace
}  // namespace maladies
