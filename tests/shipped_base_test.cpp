// The base that ships with the program must load, and every search over it must run through.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "base/loader.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace maladies {
namespace {

std::string ShippedText() {
  std::ifstream file(SHIPPED_BASE, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ShippedBaseTest, EveryLineIsAMeaningfulRecordWithCarriageReturnLineFeed) {
  const std::string text = ShippedText();
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(text.ends_with("\r\n"));
  const std::regex record("[1-4][0-2][1-9][0-2][A-Z0-9][A-Z0-9 '-]*;");
  std::set<std::string> names;
  std::string previous;
  int lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    ASSERT_TRUE(std::regex_match(line, record)) << "line " << lines + 1 << ": " << line;
    const std::string name = line.substr(4);
    // The disease count relies on the lines of a disease standing together.
    if (name != previous) {
      EXPECT_TRUE(names.insert(name).second) << name << " is split";
    }
    previous = name;
    ++lines;
    start = end + 2;
  }
  EXPECT_GE(lines, 500);
  EXPECT_GE(names.size(), 300u);
}

TEST(ShippedBaseTest, LoadsAndCountsWithoutFailure) {
  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, SHIPPED_BASE);
  SearchCriteria criteria;
  ResetCriteria(criteria);
  ScanState scan;
  CountState count;
  StringConsole console;
  CountMatches(CountKind::Diseases, *store, criteria, scan, count, console);
  EXPECT_GE(count.matchCount, 300);
  EXPECT_EQ(scan.CurrentRecord.name, kEndOfDataName);

  criteria.nameText = "GRI";
  StartSearch(*store, criteria, scan, console);
  EXPECT_EQ(scan.CurrentRecord.name, "GRIPPE;");
}

}  // namespace
}  // namespace maladies
