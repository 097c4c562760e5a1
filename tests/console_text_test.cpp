// The console window's text without a window: its rows against the plain split of the same bytes
// at every size of piece, the bound on its lines, its search and its memory.
#include "app/console_text.h"

#include <gtest/gtest.h>

#include <algorithm>  // std::min, std::max
#include <cctype>     // std::tolower
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"
#include "tests/generator/base_generator.h"

namespace maladies {
namespace {

using Position = ConsoleText::Position;

// The rows of a text as a plain split gives them: every line without its line end, and the last
// one if no line end finishes it.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    rows.emplace_back(text.substr(start, end - start));
  }
  if (start < text.size()) rows.emplace_back(text.substr(start));
  return rows;
}

// Lines of 0 to 300 bytes, a few of 1.5 MiB that run over a block, every byte but the line end.
std::string MixedLines(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    const std::size_t length = random() % 97 == 0 ? (std::size_t{3} << 19) : random() % 301;
    for (std::size_t i = 0; i < length; ++i) {
      char byte = static_cast<char>(random() % 256);
      text.push_back(byte == '\n' ? 'x' : byte);
    }
    text.push_back('\n');
  }
  return text;
}

void Append(ConsoleText& text, std::string_view bytes, std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) text.Append(bytes.substr(at, piece));
}

void ExpectRows(const ConsoleText& text, const std::vector<std::string>& rows) {
  ASSERT_EQ(text.Rows(), rows.size());
  std::string scratch;
  // In order, as a window reads the rows it shows, from the first and from the middle.
  for (const std::uint64_t first : {std::uint64_t{0}, std::uint64_t{rows.size() / 2}}) {
    std::uint64_t next = first;
    text.ReadRows(first, scratch, [&](std::uint64_t row, Position start, std::string_view bytes) {
      EXPECT_EQ(row, next);
      EXPECT_EQ(start, text.RowStart(row));
      EXPECT_EQ(bytes, rows[row]) << "row " << row;
      ++next;
      return true;
    });
    EXPECT_EQ(next, rows.size());
  }
  for (std::uint64_t row = 0; row < rows.size(); ++row) {
    Position start = 0;
    ASSERT_EQ(text.Row(row, scratch, &start), rows[row]) << "row " << row;
    ASSERT_EQ(start, text.RowStart(row)) << "row " << row;
    ASSERT_EQ(text.RowEnd(row), start + rows[row].size()) << "row " << row;
    for (const Position at : {start, start + rows[row].size() / 2, start + rows[row].size()}) {
      ASSERT_EQ(text.RowOf(at), row) << "row " << row << ", byte " << at - start;
    }
  }
}

class ConsoleTextPieceTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ConsoleTextPieceTest, RowsAreTheLinesWhateverThePiecesAndTheBlocks) {
  const std::string bytes = MixedLines(std::size_t{5} << 20, 7) + "an unfinished line";
  ConsoleText text;
  Append(text, bytes, GetParam());
  EXPECT_EQ(text.Text(), bytes);
  EXPECT_EQ(text.Size(), bytes.size());
  EXPECT_EQ(text.DroppedLines(), 0U);
  ExpectRows(text, Split(bytes));
}

INSTANTIATE_TEST_SUITE_P(Pieces, ConsoleTextPieceTest,
                         testing::Values(std::size_t{1} << 30, std::size_t{196608}, 4093, 1),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "InPiecesOf" + std::to_string(info.param);
                         });

TEST(ConsoleTextTest, AnUnfinishedLineIsARowUntilItsEndComes) {
  ConsoleText text;
  EXPECT_EQ(text.Rows(), 0U);
  text.Append("Un instant");
  ExpectRows(text, {"Un instant"});
  text.Append(", je cherche\nmaladie");
  ExpectRows(text, {"Un instant, je cherche", "maladie"});
  text.Append(" numero : 1\n");
  ExpectRows(text, {"Un instant, je cherche", "maladie numero : 1"});
  // The end of a text that ends with a line end is in no row that shows.
  EXPECT_EQ(text.RowOf(text.End()), 2U);
}

TEST(ConsoleTextTest, ItTellsItsWatcherWhereEachAppendStarted) {
  ConsoleText text;
  std::vector<Position> told;
  text.Watch([&told](Position from) { told.push_back(from); });
  const Position start = text.End();
  text.Append("a\n");
  text.Append("");
  text.Append("bc\n");
  EXPECT_EQ(told, (std::vector<Position>{start, start + 2}));
}

// A notice of dropped lines whose count has more digits than the bytes dropped, and one that has
// fewer: the notice stands before the kept bytes either way.
struct BoundCase {
  const char* what;
  std::uint64_t mostLines;
  std::string lineText;
  int lines;
};

class ConsoleTextBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(ConsoleTextBoundTest, PastTheBoundTheOldestLinesGoAndTheFirstRowSaysHowMany) {
  const BoundCase& c = GetParam();
  std::string bytes;
  for (int i = 0; i < c.lines; ++i) bytes += c.lineText + std::to_string(i) + "\n";
  ConsoleText text(c.mostLines);
  for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1) {
    text.Append(std::string_view(bytes).substr(at, piece));
  }
  const std::vector<std::string> all = Split(bytes);
  // Appended, not made from the literal: clang 14 crashes on a std::string made from one.
  std::string notice;
  notice += "… "_cp1252;
  notice += std::to_string(all.size() - c.mostLines);
  notice += " lignes plus anciennes ne sont plus montrées : la fenêtre garde les "_cp1252;
  notice += std::to_string(c.mostLines);
  notice += " dernières lignes de la console."_cp1252;
  std::vector<std::string> rows = {notice};
  rows.insert(rows.end(), all.end() - static_cast<std::ptrdiff_t>(c.mostLines), all.end());
  ExpectRows(text, rows);
  EXPECT_EQ(text.DroppedLines(), all.size() - c.mostLines);
  std::string shown;
  for (const std::string& row : rows) shown += row + "\n";
  EXPECT_EQ(text.Text(), shown);
}

const BoundCase kBoundCases[] = {
    {"short lines many dropped", 10, "", 5000},
    {"long lines", 100, std::string(3000, 'L'), 900},
    {"one line kept", 1, "x", 70},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleTextBoundTest, testing::ValuesIn(kBoundCases),
                         testing_support::ParamName());

TEST(ConsoleTextTest, TheBoundHoldsAfterEveryLine) {
  ConsoleText text(5);
  for (int i = 0; i < 20; ++i) {
    text.Append("ligne " + std::to_string(i) + "\n");
    const std::uint64_t kept = std::min(i + 1, 5);
    EXPECT_EQ(text.Rows(), kept + (text.DroppedLines() > 0 ? 1 : 0)) << "after line " << i;
    EXPECT_EQ(text.DroppedLines(), static_cast<std::uint64_t>(i + 1) - kept) << "after line " << i;
  }
}

TEST(ConsoleTextTest, APositionStaysOnItsLineWhenOlderLinesGo) {
  ConsoleText text(100);
  for (int i = 0; i < 50; ++i) text.Append("line " + std::to_string(i) + "\n");
  const Position line40 = text.RowStart(40) + 3;
  for (int i = 50; i < 130; ++i) text.Append("line " + std::to_string(i) + "\n");
  std::string scratch;
  // 30 lines went and the notice came first: line 40 is row 11.
  EXPECT_EQ(text.RowOf(line40), 11U);
  EXPECT_EQ(text.Row(11, scratch), "line 40");
  EXPECT_EQ(text.RowStart(11) + 3, line40);
}

TEST(ConsoleTextTest, DroppedBlocksAreLetGo) {
  ConsoleText text(1000);
  const std::string line(999, 'y');
  for (int i = 0; i < 20'000; ++i) text.Append(line + "\n");
  std::string scratch;
  EXPECT_EQ(text.Size() - text.Row(0, scratch).size() - 1, 1000U * 1000);
  // What it holds, a block partly dropped, the block being filled and one kept for the next.
  EXPECT_LE(text.MemoryBytes(), 1'000'000 + (std::size_t{3} << 20));
}

// The output of six counting passes over a full base, some 2,040,000 lines: past the bound, the
// text holds what it keeps and hardly more.
TEST(ConsoleTextTest, ItsMemoryStaysWithinHalfAgainTheBytesItHolds) {
  const auto store = testing_support::StoreOf(generator::MakeDiseaseBase({}));
  SearchCriteria criteria;
  ResetCriteria(criteria);
  ScanState scan;
  CountState count;
  ConsoleText text;
  for (int pass = 0; pass < 6; ++pass) {
    StringConsole console;
    CountMatches(CountKind::ActionLines, *store, criteria, scan, count, console);
    console.Flush();
    Append(text, console.text(), Console::kFlushThreshold);
  }
  EXPECT_GT(text.DroppedLines(), 0U);
  EXPECT_EQ(text.Rows(), ConsoleText::kMostLines + 1);
  EXPECT_LE(static_cast<double>(text.MemoryBytes()), 1.5 * static_cast<double>(text.Size()));
}

TEST(ConsoleTextTest, ClearStartsAgain) {
  ConsoleText text(2);
  text.Append("a\nb\nc\n");
  text.Clear();
  EXPECT_EQ(text.Rows(), 0U);
  EXPECT_EQ(text.Size(), 0U);
  EXPECT_EQ(text.DroppedLines(), 0U);
  text.Append("d\n");
  ExpectRows(text, {"d"});
}

// Folding as the window folds: case only, for these tests.
ConsoleText::Folding LowerCase() {
  ConsoleText::Folding folding{};
  for (int byte = 0; byte < 256; ++byte) {
    folding[static_cast<std::size_t>(byte)] =
        static_cast<unsigned char>(byte < 128 ? std::tolower(byte) : byte);
  }
  return folding;
}

struct FindCase {
  const char* what;
  std::string folded;
  std::size_t from;  // bytes from the start
  bool backwards;
  std::optional<std::size_t> found;  // bytes from the start
};

// "GRIPPE;" at 0 and 20, "grippe" at 40, and one across the end of the first block.
const std::size_t kAcrossBlocks = (std::size_t{1} << 20) - 3;
const FindCase kFindCases[] = {
    {"from the start", "grippe", 0, false, 0},
    {"from within the first", "grippe", 1, false, 20},
    {"lower case too", "grippe", 21, false, 40},
    {"across two blocks", "grippe", 41, false, kAcrossBlocks},
    {"none after the last", "grippe", kAcrossBlocks + 1, false, std::nullopt},
    {"backwards from the end", "grippe", std::size_t{3} << 20, true, kAcrossBlocks},
    {"backwards before one", "grippe", 40, true, 20},
    {"backwards before the first", "grippe", 0, true, std::nullopt},
    {"a text never written", "rougeole", 0, false, std::nullopt},
};

class ConsoleTextFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(ConsoleTextFindTest, FindsTheFoldedTextOneWayOrTheOther) {
  const FindCase& c = GetParam();
  std::string bytes =
      "GRIPPE;\n" + std::string(12, '.') + "GRIPPE;\n" + std::string(12, ':') + "grippe\n";
  bytes += std::string(kAcrossBlocks - bytes.size(), '-') + "GrIpPe\n" + std::string(100, '=');
  ConsoleText text;
  text.Append(bytes);
  const auto found = text.Find(c.folded, LowerCase(), text.Begin() + c.from, c.backwards);
  ASSERT_EQ(found.has_value(), c.found.has_value());
  if (found) {
    EXPECT_EQ(*found - text.Begin(), *c.found);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleTextFindTest, testing::ValuesIn(kFindCases),
                         testing_support::ParamName());

}  // namespace
}  // namespace maladies
