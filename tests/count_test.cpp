/*
 * Runs counting passes over small stores and checks the total, the place where the scan stops and
 * the console text. Each test fills the store, may change the criteria, then calls the fixture's
 * Count, which runs CountMatches and flushes a new console. The scan and count states stay in the
 * fixture from one call to the next, so a test can go on with ContinueSearch or count again and
 * see what a pass left behind.
 */
#include "search/count.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fixtures.h"
#include "search/console.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace maladies {
namespace {

using testing_support::EndOfData;
using testing_support::StoreOf;
using testing_support::Trace;

class CountTest : public testing::Test {
 protected:
  // The criteria are reset for every test, so in the tests without data it is only the store that
  // is not filled.
  CountTest() { ResetCriteria(criteria_); }

  // Runs the command; returns the total it leaves for Memo1, if any.
  std::optional<std::int32_t> Count(CountKind kind) {
    console_ = std::make_unique<StringConsole>();
    try {
      CountMatches(kind, *store_, criteria_, scan_, count_, *console_);
    } catch (const ConversionError& error) {
      failure_ = error.what();
    }
    // Flushed after the catch, so that lines written before a failure can be checked too.
    console_->Flush();
    // An empty result means that no total is shown, which is not the same as a total of 0.
    if (!count_.totalShown) return std::nullopt;
    return count_.matchCount;
  }

  std::unique_ptr<DiseaseStore> store_ = std::make_unique<DiseaseStore>();
  SearchCriteria criteria_;
  ScanState scan_;
  CountState count_;
  std::unique_ptr<StringConsole> console_;
  std::string failure_;
};

// Four lines are counted for A, A, B, A, but three diseases: a name is compared only with the one
// before it, so A counts again after B.
TEST_F(CountTest, AReturningNameCountsAsAnotherDisease) {
  store_ = StoreOf("1213A;\r\n3211A;\r\n2021B;\r\n4150A;\r\n");
  EXPECT_EQ(Count(CountKind::ActionLines), 4);
  EXPECT_EQ(Count(CountKind::Diseases), 3);
  EXPECT_EQ(count_.matchCount, 3);
  EXPECT_EQ(count_.lastName, "A;");
  // The pass ended on the end of the data: suivante repeats it.
  EXPECT_EQ(scan_.recordNumber, 6);
  StringConsole console;
  ContinueSearch(*store_, criteria_, scan_, console);
  console.Flush();
  EXPECT_EQ(console.text(), EndOfData(6));
}

TEST_F(CountTest, TheConsoleHoldsWhatSuivanteWouldHaveWritten) {
  store_ = StoreOf("1213GRIPPE;\r\n2313ANGINE;\r\n");
  Count(CountKind::ActionLines);
  const std::string counted(console_->text());

  ScanState scan;
  StringConsole pressed;
  // One start and two continuations cover GRIPPE, ANGINE and the end of the data, the same steps
  // as one pass over two records.
  StartSearch(*store_, criteria_, scan, pressed);
  ContinueSearch(*store_, criteria_, scan, pressed);
  ContinueSearch(*store_, criteria_, scan, pressed);
  pressed.Flush();
  EXPECT_EQ(counted, pressed.text());
}

TEST_F(CountTest, NoMatchShowsZero) {
  store_ = StoreOf("1213GRIPPE;\r\n2313ANGINE;\r\n");
  criteria_.nameText = "ZONA";
  EXPECT_EQ(Count(CountKind::Diseases), 0);
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the next letter is an e.
  EXPECT_EQ(ShownTotal(CountKind::Diseases, count_),
            "0 maladies s\xE9lectionn\xE9"
            "es");
  EXPECT_EQ(console_->text(),
            "Un instant, je cherche\n" + Trace(1, "GRIPPE;") + Trace(2, "ANGINE;") + EndOfData(3));
  EXPECT_EQ(TotalLine(CountKind::ActionLines, 0),
            "0 ligne(s) d'actions des maladies s\xE9lectionn\xE9"
            "es");
  EXPECT_EQ(TotalLine(CountKind::Diseases, 0),
            "0 maladies s\xE9lectionn\xE9"
            "es");
  EXPECT_EQ(TotalLine(CountKind::ActionLines, 3),
            "3 ligne(s) d'actions des maladies s\xE9lectionn\xE9"
            "es");
}

// The first digit of a record is its body part. The 0 of the second record stops the pass at a
// total of 1, before B is reached.
TEST_F(CountTest, ABodyPartZeroEndsThePassUncounted) {
  store_ = StoreOf("1213A;\r\n0213ZERO;\r\n1213B;\r\n");
  EXPECT_EQ(Count(CountKind::ActionLines), 1);
  EXPECT_EQ(scan_.CurrentRecord.name, "ZERO;");
  // The scan stands after the zero record: suivante goes on with the records that follow.
  StringConsole console;
  ContinueSearch(*store_, criteria_, scan_, console);
  console.Flush();
  EXPECT_EQ(console.text().substr(0, Trace(3, "B;").size()), Trace(3, "B;"));
}

TEST_F(CountTest, AFullPassStopsAtRecord6301) {
  std::string file;
  // The names go round N0, N1, N2, so neighbours always differ and both kinds of count give the
  // same total.
  for (int i = 0; i < 6400; ++i) file += "1213N" + std::to_string(i % 3) + ";\r\n";
  store_ = StoreOf(file);
  EXPECT_EQ(Count(CountKind::ActionLines), 6301);
  EXPECT_EQ(Count(CountKind::Diseases), 6301);
  EXPECT_EQ(scan_.recordNumber, 6303);
}

TEST_F(CountTest, BeforeAnyInitialisationNothingIsShown) {
  EXPECT_EQ(Count(CountKind::ActionLines), std::nullopt);
  EXPECT_EQ(failure_, "'#0' n'est pas une valeur enti\xE8re correcte");
  EXPECT_EQ(ShownTotal(CountKind::ActionLines, count_), std::nullopt);
  // A pass that failed at once hides the total of an earlier pass that went through.
  store_ = StoreOf("1213A;\r\n");
  EXPECT_EQ(Count(CountKind::Diseases), 1);
  store_ = std::make_unique<DiseaseStore>();
  EXPECT_EQ(Count(CountKind::Diseases), std::nullopt);
}

// The third record has ';' where its third digit should be. The two records before it stay
// counted, and the fourth is never reached.
TEST_F(CountTest, AFailureMidPassKeepsTheTotalsShownSoFar) {
  store_ = StoreOf("1213A;\r\n1213B;\r\n12;\r\n1213C;\r\n");
  EXPECT_EQ(Count(CountKind::ActionLines), 2);
  EXPECT_EQ(failure_, "';' n'est pas une valeur enti\xE8re correcte");
  EXPECT_TRUE(
      console_->text().ends_with(std::string(11, '\n') + "maladie numero : 3\ncorps fait\n"));
}

}  // namespace
}  // namespace maladies
