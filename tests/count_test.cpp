#include "search/count.h"

#include <gtest/gtest.h>

#include <memory>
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
  CountTest() { ResetCriteria(criteria_); }

  // Runs the command; returns every total it showed, in order.
  std::vector<std::int32_t> Count(CountKind kind) {
    std::vector<std::int32_t> shown;
    console_ = std::make_unique<StringConsole>();
    try {
      CountMatches(kind, *store_, criteria_, scan_, count_, *console_,
                   [&shown](std::int32_t total) { shown.push_back(total); });
    } catch (const ConversionError& error) {
      failure_ = error.what();
    }
    console_->Flush();
    return shown;
  }

  std::unique_ptr<DiseaseStore> store_ = std::make_unique<DiseaseStore>();
  SearchCriteria criteria_;
  ScanState scan_;
  CountState count_;
  std::unique_ptr<StringConsole> console_;
  std::string failure_;
};

TEST_F(CountTest, AReturningNameCountsAsAnotherDisease) {
  store_ = StoreOf("1213A;\r\n3211A;\r\n2021B;\r\n4150A;\r\n");
  using Totals = std::vector<std::int32_t>;
  EXPECT_EQ(Count(CountKind::ActionLines), (Totals{1, 2, 3, 4, 4}));
  EXPECT_EQ(Count(CountKind::Diseases), (Totals{1, 1, 2, 3, 3}));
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
  const std::string counted = console_->text();

  ScanState scan;
  StringConsole pressed;
  StartSearch(*store_, criteria_, scan, pressed);
  ContinueSearch(*store_, criteria_, scan, pressed);
  ContinueSearch(*store_, criteria_, scan, pressed);
  pressed.Flush();
  EXPECT_EQ(counted, pressed.text());
}

TEST_F(CountTest, NoMatchShowsZero) {
  store_ = StoreOf("1213GRIPPE;\r\n2313ANGINE;\r\n");
  criteria_.nameText = "ZONA";
  EXPECT_EQ(Count(CountKind::Diseases), std::vector<std::int32_t>{0});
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

TEST_F(CountTest, ABodyPartZeroEndsThePassUncounted) {
  store_ = StoreOf("1213A;\r\n0213ZERO;\r\n1213B;\r\n");
  EXPECT_EQ(Count(CountKind::ActionLines), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(scan_.CurrentRecord.name, "ZERO;");
  // The scan stands after the zero record: suivante goes on with the records that follow.
  StringConsole console;
  ContinueSearch(*store_, criteria_, scan_, console);
  console.Flush();
  EXPECT_EQ(console.text().substr(0, Trace(3, "B;").size()), Trace(3, "B;"));
}

TEST_F(CountTest, AFullPassStopsAtRecord6301) {
  std::string file;
  for (int i = 0; i < 6400; ++i) file += "1213N" + std::to_string(i % 3) + ";\r\n";
  store_ = StoreOf(file);
  EXPECT_EQ(Count(CountKind::ActionLines).back(), 6301);
  EXPECT_EQ(Count(CountKind::Diseases).back(), 6301);
  EXPECT_EQ(scan_.recordNumber, 6303);
}

TEST_F(CountTest, BeforeAnyInitialisationNothingIsShown) {
  EXPECT_TRUE(Count(CountKind::ActionLines).empty());
  EXPECT_EQ(failure_, "'#0' n'est pas une valeur enti\xE8re correcte");
  EXPECT_TRUE(Count(CountKind::Diseases).empty());
}

TEST_F(CountTest, AFailureMidPassKeepsTheTotalsShownSoFar) {
  store_ = StoreOf("1213A;\r\n1213B;\r\n12;\r\n1213C;\r\n");
  EXPECT_EQ(Count(CountKind::ActionLines), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(failure_, "';' n'est pas une valeur enti\xE8re correcte");
  EXPECT_TRUE(
      console_->text().ends_with(std::string(11, '\n') + "maladie numero : 3\ncorps fait\n"));
}

}  // namespace
}  // namespace maladies
