/*
 * Checks that an initialisation prints the criteria as they stood, then resets them, then loads
 * the data file, and that a failed load undoes none of the earlier steps. Store and criteria last
 * through a test while each run gets a new console, so a second run prints what the first one
 * left.
 */
#include "search/initialise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/failure.h"
#include "base/store.h"
#include "fixtures.h"
#include "search/console.h"
#include "search/criteria.h"

namespace maladies {
namespace {

namespace fs = std::filesystem;

class InitialiseTest : public testing_support::DataFileTest {
 protected:
  // The console of one initialisation, and the failure's message if it failed.
  std::string Run() {
    StringConsole console;
    try {
      Initialise(*store_, criteria_, console, file_);
    } catch (const std::exception& error) {
      // Kept until another run fails: a later success does not clear it.
      failure_ = error.what();
    }
    // Reached after a failure too, so the lines printed before it are returned.
    console.Flush();
    return std::string(console.text());
  }

  std::unique_ptr<DiseaseStore> store_ = std::make_unique<DiseaseStore>();
  SearchCriteria criteria_;
  std::string failure_;
};

TEST_F(InitialiseTest, ShowsTheCriteriaResetsThemAndLoads) {
  Write("1213GRIPPE;\r\n");
  EXPECT_EQ(Run(), "0\n0\n0\n\nLe programme est initialise\nLes maladies sont enregistrees\n");
  // The record has 11 characters, so its ";" is in column 11 and the end marks start at 12.
  EXPECT_EQ(store_->Read({1, 11}), ';');
  EXPECT_EQ(store_->Read({1, 12}), EndMark);

  ChooseCriterion(criteria_, Choice::BodyPart);
  StringConsole echo;
  ApplyEnteredValue(criteria_, echo, "2");
  ChooseCriterion(criteria_, Choice::NameStart);
  ApplyEnteredValue(criteria_, echo, "GRI");
  // The 3 comes from the reset of the first run, which had itself printed 0 there.
  EXPECT_EQ(Run(), "2\n3\n0\nGRI\nLe programme est initialise\nLes maladies sont enregistrees\n");
  EXPECT_EQ(criteria_.bodyPart, 0);
  EXPECT_EQ(criteria_.nameText, "");
  // The reset empties the text but leaves the mode chosen.
  EXPECT_TRUE(criteria_.nameStartMode);
}

TEST_F(InitialiseTest, AFailedLoadStillResetsTheCriteriaAndKeepsTheStore) {
  Write("1213GRIPPE;\r\n");
  Run();
  const auto before = std::make_unique<DiseaseStore>(*store_);
  criteria_.nameText = "GRI";
  fs::remove(file_);
  EXPECT_EQ(Run(), "0\n3\n0\nGRI\nLe programme est initialise\n");
  EXPECT_EQ(failure_, "Fichier introuvable");
  EXPECT_EQ(criteria_.nameText, "");
  EXPECT_EQ(store_->cells(), before->cells());

  Write("1213GRIPPE;\r\nPAS DE POINT-VIRGULE\r\n");
  EXPECT_EQ(Run(), "0\n3\n0\n\nLe programme est initialise\n");
  EXPECT_EQ(failure_, "Ligne 2 sans ';' dans ses 200 premiers caract\xE8res");
  EXPECT_EQ(store_->cells(), before->cells());
}

}  // namespace
}  // namespace maladies
