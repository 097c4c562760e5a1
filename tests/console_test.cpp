#include "search/console.h"

#include <gtest/gtest.h>

#include <cstdint>  // INT32_MIN, INT32_MAX
#include <memory>   // std::make_unique
#include <string>
#include <vector>

#include "search/internal/bytes.h"

namespace maladies {
namespace {

// Keeps each piece the console hands out apart, to see when it flushes.
class RecordingConsole final : public Console {
 public:
  std::vector<std::string> pieces;

 protected:
  // Builds a new string from the view, since the console may write into the same bytes again after
  // the call. One element is added per call, so the size of pieces is the number of flushes.
  void Emit(std::string_view bytes) override { pieces.emplace_back(bytes); }
};

// Writes 11 + 13 = 24 bytes, line ends included, within the 32 of its type.
constexpr FixedLines<32> kTwoLines = FixedLines<32>().Line("corps fait").Line("systeme fait");
constexpr FixedLines<16> kThreeEmpty = FixedLines<16>().EmptyLines(3);
constexpr FixedLines<16> kNoLine = FixedLines<16>();

TEST(ConsoleTest, EachWayOfWritingGivesItsLines) {
  // The expected bytes are a std::string built with an explicit length where they hold a NUL: from
  // the bare literal "A\0B\n" it would stop after the A.
  struct Case {
    const char* what;
    void (*write)(Console&);
    std::string bytes;
  };
  const Case cases[] = {
      {"a line", [](Console& c) { c.WriteLine("GRIPPE;"); }, "GRIPPE;\n"},
      {"an empty line", [](Console& c) { c.WriteLine(""); }, "\n"},
      {"a line with a NUL", [](Console& c) { c.WriteLine(std::string_view("A\0B", 3)); },
       std::string("A\0B\n", 4)},
      {"fixed lines", [](Console& c) { c.WriteLines(kTwoLines); }, "corps fait\nsysteme fait\n"},
      {"fixed empty lines", [](Console& c) { c.WriteLines(kThreeEmpty); }, "\n\n\n"},
      {"no fixed line", [](Console& c) { c.WriteLines(kNoLine); }, ""},
      {"lines as text", [](Console& c) { c.WriteLines("a\nb\n"); }, "a\nb\n"},
      {"a line then fixed lines", [](Console& c) { c.WriteLineThen("N;", kTwoLines); },
       "N;\ncorps fait\nsysteme fait\n"},
      {"a line then nothing", [](Console& c) { c.WriteLineThen("N;", kNoLine); }, "N;\n"},
      {"a line then text", [](Console& c) { c.WriteLineThen("N;", "x\n"); }, "N;\nx\n"},
      {"31 empty lines", [](Console& c) { c.WriteEmptyLines(31); }, std::string(31, '\n')},
      {"no empty line", [](Console& c) { c.WriteEmptyLines(0); }, ""},
      {"a negative count", [](Console& c) { c.WriteEmptyLines(-4); }, ""},
      {"a number", [](Console& c) { c.WriteNumberLine("maladie numero : ", 12); },
       "maladie numero : 12\n"},
      {"zero", [](Console& c) { c.WriteNumberLine("", 0); }, "0\n"},
      {"the largest number", [](Console& c) { c.WriteNumberLine("n ", INT32_MAX); },
       "n 2147483647\n"},
      {"the smallest number", [](Console& c) { c.WriteNumberLine("n ", INT32_MIN); },
       "n -2147483648\n"},
      {"a batch",
       [](Console& c) {
         // The room is stated before the first line is added. 32 and 16 are the sizes in the types
         // of kTwoLines and kNoLine, more than the 24 and 0 bytes those two write.
         Console::Batch(c, Console::Batch::NumberLineMost("n ") + 32 + 2 + 3 + 16)
             .NumberLine("n ", INT32_MIN)
             .Lines(kTwoLines)
             .Line("N;")
             .EmptyLines(3)
             .Lines(kNoLine)
             .Done();
       },
       "n -2147483648\ncorps fait\nsysteme fait\nN;\n\n\n\n"},
  };
  // The lines before and after show that a write leaves its neighbours alone. They also give the
  // cases that write nothing something to compare: a count of -4 must give exactly
  // "before\nafter\n".
  for (const Case& c : cases) {
    StringConsole console;
    console.WriteLine("before");
    c.write(console);
    console.WriteLine("after");
    console.Flush();
    EXPECT_EQ(console.text(), "before\n" + c.bytes + "after\n") << c.what;
  }
}

// Stated here, not taken from the console: a threshold that moved would move a test split at it.
constexpr std::size_t kThreshold = 192 * 1024;

// The 10,008 lines come to 219,084 bytes, more than the threshold of 196,608, so the text also has
// to join up across an early flush.
TEST(ConsoleTest, EveryNumberIsWrittenInDecimal) {
  // Around the four digits a record's number has, written as one word, and past them.
  std::vector<std::int32_t> numbers = {INT32_MIN, -10000, -1, 99999, 100000, INT32_MAX};
  for (std::int32_t number = 0; number <= 10001; ++number) numbers.push_back(number);
  StringConsole console;
  std::string expected;
  for (const std::int32_t number : numbers) {
    console.WriteNumberLine("maladie numero : ", number);
    expected += "maladie numero : " + std::to_string(number) + "\n";
  }
  console.Flush();
  // Compared as a bool, so that a mismatch doesn't print two texts of over 200,000 bytes.
  EXPECT_TRUE(console.text() == expected);
}

TEST(ConsoleTest, NothingGoesOutBeforeAFlushUntilTheThresholdIsReached) {
  RecordingConsole console;
  const std::string line(99, 'x');  // 100 bytes with its line end
  // The most lines that stay under the threshold: 196,607 / 100 = 1966 lines, or 196,600 bytes.
  // The next line brings the total to 196,700. Taking 1 off first keeps this right for a threshold
  // that is a multiple of 100.
  const std::size_t below = (kThreshold - 1) / 100;
  for (std::size_t i = 0; i < below; ++i) console.WriteLine(line);
  EXPECT_TRUE(console.pieces.empty());
  console.WriteLine(line);  // the line that reaches the threshold
  ASSERT_EQ(console.pieces.size(), 1u);
  EXPECT_EQ(console.pieces[0].size(), (below + 1) * 100);
  EXPECT_GE(console.pieces[0].size(), kThreshold);
  EXPECT_EQ(console.pieces[0].back(), '\n');

  // The early flush left the buffer empty, so a short line waits again until Flush is called.
  console.WriteLine("rest");
  ASSERT_EQ(console.pieces.size(), 1u);
  console.Flush();
  console.Flush();  // nothing new: nothing handed out
  ASSERT_EQ(console.pieces.size(), 2u);
  EXPECT_EQ(console.pieces[1], "rest\n");
}

// Each write starts one byte below the threshold: 196,606 characters and a line end make 196,607.
// Even the single byte of WriteEmptyLines(1) then reaches it, and no test step calls Flush.
TEST(ConsoleTest, EveryWayOfWritingFlushesAtTheThreshold) {
  const std::string almost(kThreshold - 2, 'x');  // and its line end
  const std::vector<void (*)(Console&)> writes = {
      [](Console& c) { c.WriteLine("y"); },
      [](Console& c) { c.WriteLines(kTwoLines); },
      [](Console& c) { c.WriteLines("y\n"); },
      [](Console& c) { c.WriteLineThen("y", kThreeEmpty); },
      [](Console& c) { c.WriteEmptyLines(1); },
      [](Console& c) { c.WriteNumberLine("", 7); },
      [](Console& c) {
        Console::Batch(c, 64).NumberLine("n ", 1).Lines(kTwoLines).Line("x").EmptyLines(2).Done();
      },
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    RecordingConsole console;
    console.WriteLine(almost);
    EXPECT_TRUE(console.pieces.empty()) << i;
    writes[i](console);
    ASSERT_EQ(console.pieces.size(), 1u) << i;
    // Only the start is compared, because what follows the long line differs from one write to the
    // next.
    EXPECT_EQ(console.pieces[0].substr(0, almost.size() + 1), almost + "\n") << i;
  }
}

// The line is three times the threshold, yet it comes out in one piece of 6 + 589,824 + 1 bytes,
// behind the short line that was already waiting. Splitting it or sending it ahead of "first"
// would fail here.
TEST(ConsoleTest, ALineLargerThanTheBufferGoesOutWhole) {
  RecordingConsole console;
  console.WriteLine("first");
  const std::string huge(3 * kThreshold, 'h');
  console.WriteLine(huge);
  ASSERT_EQ(console.pieces.size(), 1u);
  EXPECT_EQ(console.pieces[0], "first\n" + huge + "\n");
  console.WriteLine("next");
  console.Flush();
  ASSERT_EQ(console.pieces.size(), 2u);
  EXPECT_EQ(console.pieces[1], "next\n");
}

// Takes the storage of every flush, as an output that writes it later does, and gives the last
// one back at the next.
class TakingConsole final : public Console {
 public:
  // Addresses are only compared with each other, never read through.
  std::vector<const char*> flushedAt;

 protected:
  void Emit(std::string_view bytes) override {
    flushedAt.push_back(bytes.data());
    // The older storage goes back before last_ is overwritten with the new one. At the first flush
    // last_ is still empty and there is nothing to give back.
    if (last_.bytes) GiveBack(std::move(last_));
    last_ = TakeStorage();
  }

 private:
  Storage last_;
};

TEST(ConsoleTest, AStorageGivenBackIsWrittenIntoAgain) {
  TakingConsole console;
  const std::string line(99, 'x');
  // A line of 100 bytes is far below the threshold, so each round makes exactly one Emit call,
  // from its own Flush.
  for (int flush = 0; flush < 4; ++flush) {
    console.WriteLine(line);
    console.Flush();
  }
  // Taken, then a new one, then each given back in turn: two storages for any number of flushes.
  ASSERT_EQ(console.flushedAt.size(), 4u);
  // The first storage is still held in last_ while the second line is written, so the two can't
  // share an address.
  EXPECT_NE(console.flushedAt[1], console.flushedAt[0]);
  EXPECT_EQ(console.flushedAt[2], console.flushedAt[0]);
  EXPECT_EQ(console.flushedAt[3], console.flushedAt[1]);
}

TEST(ConsoleTest, AStringConsoleKeepsOnlyWhatWasFlushedAndAllOfIt) {
  StringConsole console;
  console.WriteLine("one");
  EXPECT_EQ(console.text(), "");
  console.Flush();
  EXPECT_EQ(console.text(), "one\n");
  // Past the room it starts with, through several early flushes.
  std::string expected = "one\n";
  // These lines add 7,688,890 bytes, about 39 times the threshold.
  for (int i = 0; i < 600000; ++i) {
    console.WriteNumberLine("ligne ", i);
    expected += "ligne " + std::to_string(i) + "\n";
  }
  console.Flush();
  EXPECT_EQ(console.text().size(), expected.size());
  EXPECT_TRUE(console.text() == expected);
}

// Clear empties the flushed text but not the buffer: "waiting" had not gone out yet, so it still
// comes first at the next flush.
TEST(ConsoleTest, ClearingAStringConsoleForgetsOnlyWhatWasFlushed) {
  StringConsole console;
  console.WriteLine("flushed");
  console.Flush();
  console.WriteLine("waiting");
  console.Clear();
  EXPECT_EQ(console.text(), "");
  console.WriteLine("after");
  console.Flush();
  EXPECT_EQ(console.text(), "waiting\nafter\n");
}

// A batch given too small a bound would write past the room it was given: a debug build stops
// there, before the write.
TEST(ConsoleTest, ABatchThatWouldWritePastItsBoundStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP()
      << "assertions are compiled out of this build (NDEBUG); the sanitized build has them";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        StringConsole console;
        Console::Batch(console, 4).Line("plus de quatre");
      },
      "past its bound");
#endif
}

// Each size and place on both sides of the 4, 8 and 16-byte moves, from and into buffers of
// exactly that size, where AddressSanitizer sees a byte read or written outside them.
TEST(ConsoleBytesTest, CopiesAndSearchesStayInsideTheirBytes) {
  // Size 0 is included: copying nothing must be accepted, and a search of an empty range must give
  // nullptr.
  for (std::size_t size = 0; size <= 300; ++size) {
    const auto from = std::make_unique<char[]>(size);
    for (std::size_t i = 0; i < size; ++i) from[i] = static_cast<char>('a' + i % 26);
    const auto to = std::make_unique<char[]>(size);
    CopyBytes(to.get(), from.get(), size);
    EXPECT_EQ(std::string_view(to.get(), size), std::string_view(from.get(), size)) << size;

    // The buffer holds at most one ';' at a time, since each is overwritten with 'x' before the
    // next is placed. When at equals size none is placed, and the search must give nullptr instead
    // of running past the end.
    for (std::size_t at = 0; at <= size; ++at) {
      if (at < size) from[at] = ';';
      const char* const found = FindByte(from.get(), from.get() + size, ';');
      EXPECT_EQ(found, at < size ? from.get() + at : nullptr) << size << " " << at;
      if (at < size) from[at] = 'x';
    }
  }
}

}  // namespace
}  // namespace maladies
