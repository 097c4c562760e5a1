#include "base/loader.h"

#include <fcntl.h>  // open
#include <gtest/gtest.h>
#include <sys/resource.h>  // setrlimit
#include <sys/socket.h>
#include <sys/un.h>    // sockaddr_un
#include <sys/wait.h>  // waitpid
#include <unistd.h>

#include <algorithm>  // std::min, std::fill_n
#include <cstring>    // std::strlen
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "expect_throw.h"
#include "fixtures.h"
#include "fuzz/loader_model.h"
#include "tests/generator/base_generator.h"

namespace maladies {
namespace {

namespace fs = std::filesystem;

using testing_support::PrintTo;

using testing_support::kAccessRefused;
using testing_support::LinePathsHere;
using testing_support::OnEachLinePath;
using testing_support::ParamName;
using testing_support::Repeated;
using testing_support::StoreOf;
using testing_support::StringSource;

// The records at the start of the store: everything before the end marks that fill the rest.
std::string Stream(const DiseaseStore& store) {
  const auto& cells = store.cells();
  const auto fill =
      std::find_if(cells.rbegin(), cells.rend(), [](char cell) { return cell != EndMark; }).base();
  return {cells.begin(), fill};
}

// A store with content of its own, to see that a failed load leaves it alone.
std::unique_ptr<DiseaseStore> Earlier() { return StoreOf(model::kEarlierBase); }

// The load must throw this failure, with this message, and leave the earlier base in the store.
template <typename Failure, typename Load>
void ExpectLoadRefused(const Load& load, std::string_view message) {
  auto store = Earlier();
  const auto before = std::make_unique<DiseaseStore>(*store);
  EXPECT_THROW_MSG(load(*store), Failure, message);
  EXPECT_EQ(store->cells(), before->cells());
}

template <typename Failure>
void ExpectRefused(ByteSource& source, LinePath path, std::string_view message) {
  ExpectLoadRefused<Failure>(
      [&](DiseaseStore& store) { LoadDiseaseStream(store, source, nullptr, path); }, message);
}

// The file as the plain model reads it: the stream, or the message of the refusal.
std::string PlainReading(std::string_view file) {
  const model::Load load = model::ReadFile(file, true);
  return load.refusal.value_or(load.stream);
}

// Told of every line, and keeping nothing: a load it listens to takes the general path alone.
class Silent final : public LineObserver {
  void Line(const FileLine&) override {}
  void EndOfFileByte(std::uint64_t, std::size_t) override {}
};

// The file loaded by the path, as the stream or the message of the refusal, which must be the
// model's; and where it loads, every cell the same as the general path alone makes.
void ExpectLoadsAsTheModelAndTheGeneralPath(const std::string& file, std::size_t block,
                                            LinePath path) {
  std::string got;
  std::unique_ptr<DiseaseStore> store;
  try {
    store = StoreOf(file, block, path);
    got = Stream(*store);
  } catch (const DataError& error) {
    got = error.what();
  }
  ASSERT_EQ(got, PlainReading(file));
  if (store == nullptr) return;
  const auto general = std::make_unique<DiseaseStore>();
  StringSource source(file, block);
  Silent silent;
  LoadDiseaseStream(*general, source, &silent, path);
  ASSERT_EQ(general->cells(), store->cells());
}

// 6500 records of 100 cells with their ";" fill the store to its last cell.
std::string FullBase() {
  return generator::MakeDiseaseBase(generator::EvenRecords(kStoreRows, 100));
}

const std::string kLong250(250, 'x');

struct StreamCase {
  const char* what;
  std::string file;
  std::string stream;
};

const StreamCase kStreamCases[] = {
    {"two records, text after the ; dropped", "1213GRIPPE;\r\n2313ANGINE;rest",
     "1213GRIPPE;2313ANGINE;"},
    {"a carriage return alone ends a line", "1213A;\r2313B;\r", "1213A;2313B;"},
    {"a line feed alone does not", "1213A;\n2313B;\n", "1213A;"},
    {"only one line feed belongs to the line end", "1213A;\r\n\n2313B;\r\n", "1213A;\n2313B;"},
    {"a last line without a line end", "1213A;\r\n2313B;", "1213A;2313B;"},
    {"0x1A between lines ends the file",
     "1213A;\r\n\x1A"
     "2313B;\r\n",
     "1213A;"},
    {"0x1A inside a line ends it and the file", "1213A;xy\x1A\r\n2313B;", "1213A;"},
    {"0x1A in the unread part of a long line", "1213A;" + kLong250 + "\x1A\r\n2313B;", "1213A;"},
    {"a 250-character line with its ; 30th", std::string(29, 'N') + ";" + kLong250.substr(30),
     std::string(29, 'N') + ";"},
    {"the ; as 200th character", std::string(199, 'N') + ";\r\n", std::string(199, 'N') + ";"},
    {"a ; past the 200th after one within", "1213A;" + kLong250 + ";\r\n", "1213A;"},
    {"empty lines are skipped", "\r\n\r\r\n1213A;\r\n\r\n", "1213A;"},
    {"a short record loads unchanged", "12;\r\n1213A;\r\n", "12;1213A;"},
    {"an empty name", "1213;\r\n", "1213;"},
    {"a first byte 0xA7 loads",
     "\xA7"
     "213A;\r\n1213B;\r\n",
     "\xA7"
     "213A;1213B;"},
    {"a second ; right before the line end", "1213A;;\r\n2313B;x;\r\n", "1213A;2313B;"},
    {"a ; then a line feed before the carriage return", "1213A;\n\r\n2313B;\r\n", "1213A;2313B;"},
    {"an empty file", "", ""},
    {"a file that is only 0x1A", "\x1A", ""},
    // A line that runs over several 64-byte words, then ends in a way the fast paths leave to
    // the general one, which takes the line again from its start.
    {"a long record, then text after its ;", "1213" + std::string(150, 'A') + ";rest\r\n2313B;\r\n",
     "1213" + std::string(150, 'A') + ";2313B;"},
    {"a long record ended by a carriage return alone",
     "1213" + std::string(150, 'A') + ";\r2313B;\r\n", "1213" + std::string(150, 'A') + ";2313B;"},
    {"a long record ended by 0x1A", "1213" + std::string(150, 'A') + ";\x1A\r\n2313B;\r\n",
     "1213" + std::string(150, 'A') + ";"},
    {"a long name holding a line feed",
     "1213" + std::string(100, 'A') + "\n" + std::string(50, 'B') + ";\r\n2313B;\r\n",
     "1213" + std::string(100, 'A') + "\n" + std::string(50, 'B') + ";2313B;"},
};

class LoaderStreamTest : public OnEachLinePath<std::tuple<StreamCase, std::size_t, LinePath>> {};

TEST_P(LoaderStreamTest, GivesTheStreamThenEndMarks) {
  const auto& [streamCase, block, path] = GetParam();
  EXPECT_EQ(Stream(*StoreOf(streamCase.file, block, path)), streamCase.stream);
}

// Line ends and the 200-character reach must not depend on where a block ends.
INSTANTIATE_TEST_SUITE_P(Blocks, LoaderStreamTest,
                         testing::Combine(testing::ValuesIn(kStreamCases),
                                          testing::Values(1, 2, 3, 7, 1 << 16),
                                          testing::ValuesIn(LinePathsHere())),
                         ParamName());

struct RefusalCase {
  const char* what;
  std::string file;
  int line;  // the line the message names
};

const RefusalCase kRefusals[] = {
    {"no ; at all", "1213A;\r\nNOSEMICOLON\r\n", 2},
    {"the ; as 201st character", std::string(200, 'N') + ";\r\n", 1},
    {"a line of exactly 200 characters without ;", "1213A;\r\n" + std::string(200, 'N') + "\r\n",
     2},
    {"a line of blanks", "1213A;\r\n    \r\n1213B;\r\n", 2},
    {"empty lines count in the numbering", "\r\n1213A;\r\n\r\n   \r\n", 4},
    {"a last line without ; nor line end", "1213A;\r\n1213B", 2},
    // Long enough that the fast paths see the line, where the block holds more after it.
    {"the ; as 201st character, lines after it",
     std::string(200, 'N') + ";\r\n" + Repeated("1213A;\r\n", 20), 1},
    {"the ; as 201st character after a carriage return alone",
     "1213A;\r" + std::string(200, 'N') + ";\r\n" + Repeated("1213A;\r\n", 20), 2},
    {"line feeds only, no ; in the first 200",
     std::string(150, 'a') + "\n" + std::string(150, 'b') + ";\n", 1},
};

class LoaderRefusalTest : public OnEachLinePath<std::tuple<RefusalCase, std::size_t, LinePath>> {};

TEST_P(LoaderRefusalTest, RefusesTheFileAndKeepsTheStore) {
  const auto& [refusal, block, path] = GetParam();
  StringSource source(refusal.file, block);
  ExpectRefused<DataError>(source, path, model::NoSemicolon(refusal.line));
}

INSTANTIATE_TEST_SUITE_P(LinesWithoutSemicolon, LoaderRefusalTest,
                         testing::Combine(testing::ValuesIn(kRefusals), testing::Values(5, 1 << 16),
                                          testing::ValuesIn(LinePathsHere())),
                         ParamName());

// The tests of the loader run on every path this processor runs, as the kernel's list of its
// features tells; a path it lacks is said here, once, with why.
TEST(LoaderTest, RunsEveryPathThisProcessorHas) {
  EXPECT_TRUE(ProcessorRuns(LinePath::Portable));
#if !defined(__x86_64__)
  EXPECT_FALSE(ProcessorRuns(LinePath::Avx2));
  GTEST_SKIP() << "no AVX2 path on this architecture: only the loader's portable path is tested";
#endif
  std::ifstream info("/proc/cpuinfo");
  std::string flags;
  for (std::string line; std::getline(info, line);) {
    if (line.starts_with("flags")) {
      flags = line + " ";
      break;
    }
  }
  ASSERT_FALSE(flags.empty()) << "no flags in /proc/cpuinfo";
  const auto has = [&flags](const char* flag) {
    return flags.find(" " + std::string(flag) + " ") != std::string::npos;
  };
  const bool avx2 = has("avx2") && has("bmi1") && has("popcnt");
  EXPECT_EQ(ProcessorRuns(LinePath::Avx2), avx2);
  EXPECT_EQ(FastestLinePath(), avx2 ? LinePath::Avx2 : LinePath::Portable);
  if (!avx2) {
    GTEST_SKIP() << "this processor has no AVX2 (x86-64-v3): the loader's AVX2 path is not "
                    "tested here, only its portable path";
  }
}

class LoaderPathTest : public OnEachLinePath<LinePath> {};

INSTANTIATE_TEST_SUITE_P(Paths, LoaderPathTest, testing::ValuesIn(LinePathsHere()), ParamName());

TEST_P(LoaderPathTest, ABaseFillingEveryCellLoadsWithoutEndMark) {
  const std::string full = FullBase();
  const auto store = StoreOf(full, 1 << 16, path());
  const std::string stream = PlainReading(full);
  ASSERT_EQ(stream.size(), kStoreCells);
  EXPECT_EQ(std::string_view(store->cells().data(), kStoreCells), stream);
  EXPECT_EQ(store->Read({kStoreRows, 100}), ';');
  EXPECT_EQ(store->Read({kStoreRows + 1, 1}), EndMark);
}

TEST_P(LoaderPathTest, RefusesABaseLargerThanTheStoreAndKeepsTheStore) {
  StringSource source(FullBase() + "1;\r\n", 1 << 16);
  ExpectRefused<DataError>(source, path(), model::TooLarge());
}

TEST(LoaderTest, AReadErrorAtAnyBlockKeepsTheStore) {
  std::string file;
  for (int i = 0; i < 40; ++i) file += "3121RECORD " + std::to_string(i) + ";\r\n";
  constexpr std::size_t kBlock = 64;
  StringSource counting(file, kBlock);
  const auto whole = std::make_unique<DiseaseStore>();
  LoadDiseaseStream(*whole, counting);
  ASSERT_GT(counting.blocks(), 5u);
  for (std::size_t failing = 0; failing < counting.blocks(); ++failing) {
    SCOPED_TRACE("block " + std::to_string(failing));
    StringSource source(file, kBlock, failing);
    ExpectRefused<IoError>(source, FastestLinePath(), "Erreur E/S 5");
  }
}

TEST_P(LoaderPathTest, AReloadReplacesAllOfALongerEarlierLoad) {
  const std::string shorter = "2313ANGINE;\r\n";
  auto store = StoreOf("1213GRIPPE AVIAIRE;\r\n4252ARTHROSE;\r\n", 1 << 16, path());
  StringSource again(shorter, 1 << 16);
  LoadDiseaseStream(*store, again, nullptr, path());
  EXPECT_EQ(store->cells(), StoreOf(shorter, 1 << 16, path())->cells());
  StringSource twice(shorter, 1 << 16);
  LoadDiseaseStream(*store, twice, nullptr, path());
  EXPECT_EQ(Stream(*store), "2313ANGINE;");
}

// Far more than any block: a single line of 1 GiB loads its record and is skipped, never held.
class EndlessLine final : public ByteSource {
 public:
  std::size_t ReadSome(std::span<char> buffer) override {
    if (left_ == 0) return 0;
    std::size_t count = std::min(buffer.size(), left_);
    std::size_t offset = 0;
    if (!started_) {
      constexpr std::string_view kRecord = "1213GRIPPE;";
      kRecord.copy(buffer.data(), kRecord.size());
      offset = kRecord.size();
      started_ = true;
    }
    std::fill_n(buffer.data() + offset, count - offset, 'x');
    left_ -= count;
    return count;
  }

 private:
  std::size_t left_ = std::size_t{1} << 30;
  bool started_ = false;
};

TEST_P(LoaderPathTest, AGigabyteLineLoadsItsRecord) {
  const auto store = std::make_unique<DiseaseStore>();
  EndlessLine source;
  LoadDiseaseStream(*store, source, nullptr, path());
  EXPECT_EQ(Stream(*store), "1213GRIPPE;");
}

// Hands out the blocks it is given, one a read, then fails the test if it is read again: a
// loader that must have refused the file by then reads no further.
class Blocks final : public ByteSource {
 public:
  explicit Blocks(std::vector<std::string> blocks) : blocks_(std::move(blocks)) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    if (next_ == blocks_.size()) throw IoError("read on");
    const std::string& block = blocks_[next_++];
    return block.copy(buffer.data(), std::min(block.size(), buffer.size()));
  }

 private:
  std::vector<std::string> blocks_;
  std::size_t next_ = 0;
};

// The line's first 200 characters without ";" refuse the file as soon as they have gone by,
// however they came in: a huge file without line ends is not read to its end.
struct ReachCase {
  const char* what;
  std::vector<std::string> blocks;
  int line;
};

// The text in pieces of that size, then the blocks that follow.
std::vector<std::string> InPieces(std::string_view text, std::size_t piece,
                                  std::vector<std::string> then) {
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += piece)
    blocks.emplace_back(text.substr(at, piece));
  blocks.insert(blocks.end(), then.begin(), then.end());
  return blocks;
}

const std::string kBlanks(std::size_t{1} << 16, ' ');

const ReachCase kReachCases[] = {
    {"200 in one block", {std::string(200, 'x')}, 1},
    {"199 then 1", {std::string(199, 'x'), "x"}, 1},
    {"1 then 199", {"x", std::string(199, 'x')}, 1},
    {"100 then 100", {std::string(100, 'x'), std::string(100, 'x')}, 1},
    {"after a record, 150 then 50",
     {"1213A;\r\n\r\n" + std::string(150, ' '), std::string(50, ' ')},
     3},
    {"with line feeds, 120 then 80", {std::string(120, '\n'), std::string(80, 'y')}, 1},
    {"a block of blanks", {kBlanks}, 1},
    {"a record, an empty line, then blanks", InPieces("1213A;\r\n\r\n", 3, {kBlanks}), 3},
    {"199 in pieces of 3, then blanks", InPieces(std::string(199, 'x'), 3, {kBlanks}), 1},
};

class LoaderReachTest : public OnEachLinePath<std::tuple<ReachCase, LinePath>> {};

TEST_P(LoaderReachTest, RefusesTheLineOnceItsFirst200CharactersHaveGoneBy) {
  const ReachCase& reach = std::get<ReachCase>(GetParam());
  Blocks source(reach.blocks);
  ExpectRefused<DataError>(source, path(), model::NoSemicolon(reach.line));
}

INSTANTIATE_TEST_SUITE_P(Splits, LoaderReachTest,
                         testing::Combine(testing::ValuesIn(kReachCases),
                                          testing::ValuesIn(LinePathsHere())),
                         ParamName());

// Where a line, its line end or 0x1A meets the end of a 64 KiB block: the file is padded with
// records so that the bytes of each tail start that many bytes before the block boundary.
struct BoundaryCase {
  const char* what;
  std::string tail;    // starts `before` bytes before the boundary
  std::string stream;  // what the tail adds to the stream
};

const BoundaryCase kBoundaryCases[] = {
    {"CR then LF", "1213A;\r\n2313B;\r\n", "1213A;2313B;"},
    {"CR alone then a record", "1213A;\r2313B;\r\n", "1213A;2313B;"},
    {"CR then LF LF", "1213A;\r\n\n2313B;\r\n", "1213A;\n2313B;"},
    {"0x1A",
     "1213A;\x1A"
     "2313B;\r\n",
     "1213A;"},
    {"0x1A after CR", "1213A;\r\x1A\n2313B;\r\n", "1213A;"},
    {"a long line", "1213A;" + std::string(300, 'x') + "\r\n2313B;\r\n", "1213A;2313B;"},
    {"a ; as 200th character", std::string(199, 'N') + ";\r\n2313B;",
     std::string(199, 'N') + ";2313B;"},
};

class LoaderBoundaryTest : public OnEachLinePath<std::tuple<BoundaryCase, LinePath>> {};

TEST_P(LoaderBoundaryTest, ChangesNothingWhereverTheBlockEnds) {
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  const BoundaryCase& boundary = std::get<BoundaryCase>(GetParam());
  for (std::size_t before = 0; before <= boundary.tail.size() + 1; ++before) {
    // Records of the padding are 13 bytes with their line end; the last one takes the slack.
    std::string file;
    std::string stream;
    const std::size_t padding = kBlock - before;
    while (file.size() + 26 <= padding) {
      file += "4252ARTHROSE;\r\n";
      stream += "4252ARTHROSE;";
    }
    const std::string last = "1111" + std::string(padding - file.size() - 7, 'P') + ";\r\n";
    file += last;
    stream += last.substr(0, last.size() - 2);
    ASSERT_EQ(file.size(), padding);
    EXPECT_EQ(Stream(*StoreOf(file + boundary.tail, kBlock, path())), stream + boundary.stream)
        << before << " bytes before the boundary";
  }
}

INSTANTIATE_TEST_SUITE_P(Tails, LoaderBoundaryTest,
                         testing::Combine(testing::ValuesIn(kBoundaryCases),
                                          testing::ValuesIn(LinePathsHere())),
                         ParamName());

TEST_P(LoaderPathTest, ReadsRandomFilesAsThePlainModelDoes) {
  std::mt19937 random(12);  // fixed, so that a failure comes back
  for (int round = 0; round < 1200; ++round) {
    // Lines that mostly hold a ";", some of them past the 200th character, with every kind of
    // line end, and now and then a line feed, a 0x1A or a line that refuses the file.
    std::string file;
    for (int lines = static_cast<int>(random() % 30); lines > 0; --lines) {
      std::string line(random() % (random() % 4 == 0 ? 300 : 40), 'A');
      for (char& byte : line) {
        if (random() % 100 == 0) byte = "; \n\x1A"[random() % 4];
      }
      // The ";" often right around the 200th character, where the reach ends.
      const std::size_t at = random() % 3 == 0 ? 197 + random() % 6 : random() % 200;
      if (random() % 50 != 0) line.insert(std::min<std::size_t>(at, line.size()), ";");
      static constexpr const char* kEnds[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "", "\r\n\n"};
      file += line + kEnds[random() % std::size(kEnds)];
    }
    const std::size_t block = round % 2 == 0 ? std::size_t{1} << 16 : 1 + random() % 80;
    const std::string expected = PlainReading(file);
    std::string got;
    try {
      got = Stream(*StoreOf(file, block, path()));
    } catch (const DataError& error) {
      got = error.what();
    }
    ASSERT_EQ(got, expected) << "round " << round << ", blocks of " << block;
  }
}

// The common line is found from bit masks of 64 bytes: its ";", its carriage return and its
// line feed must be found wherever they fall in a word, either side of a word's end; and so
// must the second ";" of a line, and the text after the first, which the fast paths leave.
TEST_P(LoaderPathTest, LinesEndingAnywhereInAWordLoadLikeTheOthers) {
  for (std::size_t first = 1; first <= 140; ++first) {
    for (const char* end : {"\r\n", "\r"}) {
      for (const char* after : {"", ";", "x;", "x"}) {
        std::string file = "1213" + std::string(first, 'A') + ";" + after + end;
        for (int line = 0; line < 6; ++line) {
          file += "2313" + std::string(1 + (first * 7 + line * 13) % 60, 'B') + ";" + end;
        }
        file += "3112C;xy;z\r\n4203D;\r\n5111E;";  // text after the ";", then no line end
        ASSERT_EQ(Stream(*StoreOf(file, 1 << 16, path())), PlainReading(file))
            << first << " characters in the first name, then '" << after << "', lines ending in "
            << std::strlen(end);
      }
    }
  }
}

// The lines the AVX2 path takes end in ";", a carriage return and a line feed; any other line,
// and any line that only looks like one of those, set at every place of two 64-byte words among
// such lines, must be handed over to the other loops, and the lines after it taken up again, as
// the model and the general path read them.
struct OddLineCase {
  const char* what;
  std::string line;
};

const OddLineCase kOddLines[] = {
    {"a carriage return alone", "1213A;\r"},
    {"a carriage return alone, then one with its line feed", "1213A;\r\r\n"},
    {"a line feed after the ;", "1213A;\n\r\n"},
    {"text after the ;", "1213A;rest\r\n"},
    // The other loops take the odd line, and the next one starts where a loop is given it.
    {"text after the ;, then an empty line", "1213A;rest\r\n\r\n"},
    {"text after the ;, then a line of one character and no ;", "1213A;rest\r\nx\r\n"},
    {"text after the ;, then a line of a ; and text", "1213A;rest\r\n;x\r\n"},
    // The AVX2 path is taken up at the line after the odd one, whose first two bytes no byte
    // before them in the path's words is checked against.
    {"text after the ;, then a line with 0x1A second", "1213A;rest\r\nx\x1A;\r\n"},
    {"text after the ;, then a line with 0x1A first", "1213A;rest\r\n\x1A;\r\n"},
    {"a second ;", "1213A;;\r\n"},
    {"an empty line", "\r\n"},
    {"a second line feed, which opens the next line", "1213A;\r\n\n"},
    {"a line feed in the name", "12\n13A;\r\n"},
    {"a tab and a byte past 0x7F in the name", "12\t13\xE9;\r\n"},
    {"0x1A in the name", "1213A\x1A;\r\n"},
    {"0x1A after the carriage return", "1213A;\r\x1A\n"},
    {"a line of 127 characters before its ;", "1213" + std::string(123, 'L') + ";\r\n"},
    {"a line of 128 characters before its ;", "1213" + std::string(124, 'L') + ";\r\n"},
    {"a line of 192 characters before its ;", "1213" + std::string(188, 'L') + ";\r\n"},
    {"the ; as 200th character", "1213" + std::string(195, 'L') + ";\r\n"},
    {"the ; as 201st character", "1213" + std::string(196, 'L') + ";\r\n"},
};

class LoaderOddLineTest : public OnEachLinePath<std::tuple<OddLineCase, LinePath>> {};

TEST_P(LoaderOddLineTest, IsReadWhereverItStandsAmongCommonLines) {
  const OddLineCase& odd = std::get<OddLineCase>(GetParam());
  // A first line of 7 to 134 bytes puts the odd one at every place of a word, twice.
  for (std::size_t first = 7; first < 7 + 2 * 64; ++first) {
    std::string file = "4252" + std::string(first - 7, 'P') + ";\r\n";
    for (int line = 0; line < 3; ++line) file += "3112" + std::string(20 + 9 * line, 'C') + ";\r\n";
    file += odd.line;
    for (int line = 0; line < 20; ++line)
      file += "2313" + std::string(1 + line * 7 % 45, 'B') + ";\r\n";
    SCOPED_TRACE("a first line of " + std::to_string(first) + " bytes");
    ExpectLoadsAsTheModelAndTheGeneralPath(file, 1 << 16, path());
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LoaderOddLineTest,
                         testing::Combine(testing::ValuesIn(kOddLines),
                                          testing::ValuesIn(LinePathsHere())),
                         ParamName());

// Where the lines read so far average 80 bytes or more, the AVX2 path stores the first line a word
// begins without a branch and branches for the others, which such lines seldom need: files of long
// lines with runs of short ones, in blocks of 4 KiB so that every block but the first is read so.
TEST_P(LoaderPathTest, LongLinesWithRunsOfShortOnesLoadLikeTheOthers) {
  std::mt19937 random(33);  // fixed, so that a failure comes back
  for (int round = 0; round < 20; ++round) {
    std::string file;
    while (file.size() < 40000) {
      if (random() % 8 == 0) {
        for (unsigned run = 2 + random() % 6; run > 0; --run) {
          file += "1213" + std::string(random() % 16, 'S') + ";\r\n";
        }
      } else {
        file += "2313" + std::string(76 + random() % 110, 'L') + ";\r\n";
      }
    }
    // Now and then a line that refuses the file, which must name its line.
    if (round % 3 == 0) file += std::string(150, 'N') + "\r\n";
    for (const std::size_t block : {std::size_t{4096}, std::size_t{1} << 16}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", blocks of " + std::to_string(block));
      ExpectLoadsAsTheModelAndTheGeneralPath(file, block, path());
    }
  }
}

// A source that puts more after the bytes it gives than it says: a line feed, a ";", a carriage
// return, in turn, up to the end of the buffer. A loader that looks past what a read gave would
// take them for the file's.
class Scribbling final : public ByteSource {
 public:
  Scribbling(std::string text, std::size_t block) : text_(std::move(text)), block_(block) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    const std::size_t count = std::min({block_, buffer.size(), text_.size() - offset_});
    std::memcpy(buffer.data(), text_.data() + offset_, count);
    for (std::size_t i = count; i < buffer.size(); ++i) buffer[i] = "\n;\r"[(i - count) % 3];
    offset_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t block_;
  std::size_t offset_ = 0;
};

TEST_P(LoaderPathTest, NeverReadsPastTheBytesARead) {
  std::string file;
  for (int line = 0; line < 300; ++line)
    file += "3112" + std::string(line * 11 % 70, 'C') + ";\r\n";
  for (std::size_t block = 60; block < 260; block += 7) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    const auto store = std::make_unique<DiseaseStore>();
    Scribbling source(file, block);
    LoadDiseaseStream(*store, source, nullptr, path());
    ASSERT_EQ(Stream(*store), PlainReading(file));
  }
}

// Lines that all end where blocks end, whatever the size of the blocks: the fast paths take the
// last line of a block up to the block's last byte, and the next block starts with a line.
TEST_P(LoaderPathTest, LinesEndingWithTheirBlocksLoadLikeTheOthers) {
  for (const std::size_t line : {33, 65, 66, 130}) {
    const std::string file =
        Repeated("1213" + std::string(line - 7, 'A') + ";\r\n", static_cast<int>(6000 / line));
    for (std::size_t lines = 1; lines * line < 400; ++lines) {
      SCOPED_TRACE(std::to_string(lines) + " lines of " + std::to_string(line) + " bytes a block");
      ExpectLoadsAsTheModelAndTheGeneralPath(file, lines * line, path());
    }
  }
  // In blocks of 64 KiB, the fast paths taken up after a line of text after its ";", which puts
  // the start of their words at every place against the end of the block.
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  for (std::size_t odd = 9; odd < 9 + 64; ++odd) {
    SCOPED_TRACE("an odd first line of " + std::to_string(odd) + " bytes");
    std::string file = "1213" + std::string(odd - 9, 'O') + ";rest\r\n";
    while (file.size() + 60 + 70 <= kBlock) file += "2313" + std::string(53, 'B') + ";\r\n";
    file += "3112" + std::string(kBlock - file.size() - 7, 'C') + ";\r\n";
    file += Repeated("4203D;\r\n", 20);
    ExpectLoadsAsTheModelAndTheGeneralPath(file, kBlock, path());
  }
}

// Every irregular line among many common ones, in files of several blocks: the fast paths take
// the runs of common lines, the general path the rest, and where one hands over to the other
// nothing may change. The image must be the model's, and the one the general path alone makes
// when an observer is told of every line.
TEST_P(LoaderPathTest, ReadsLargeFilesAsThePlainModelAndTheGeneralPathDo) {
  std::mt19937 random(21);  // fixed, so that a failure comes back
  const auto name = [&random](std::size_t length) {
    std::string text(length, 'N');
    for (char& byte : text) byte = static_cast<char>('A' + random() % 26);
    return text;
  };
  for (int round = 0; round < 40; ++round) {
    std::string file;
    while (file.size() < 150000) {
      const unsigned kind = random() % 1000;
      const std::size_t length = random() % 4 == 0 ? random() % 240 : random() % 60;
      const std::string line = "1213" + name(length);
      if (kind < 30) {
        static constexpr const char* kOdd[] = {"\r", "\n", "rest\r\n", ";\r\n", "\r\n\n", "\r\r\n"};
        file += line + ";" + kOdd[kind % std::size(kOdd)];
      } else if (kind < 40) {
        file += "\r\n";  // an empty line
      } else if (kind < 50) {
        // The ";" around the 200th character, where the reach ends.
        file += "1213" + name(193 + random() % 6) + ";\r\n";
      } else {
        file += line + ";\r\n";
      }
    }
    // Now and then a line that ends the file at 0x1A, or one that refuses it, somewhere.
    const std::size_t somewhere = file.find("\r\n", random() % file.size());
    if (round % 5 == 1 && somewhere != std::string::npos) file.insert(somewhere, "\x1A");
    if (round % 5 == 2 && somewhere != std::string::npos) file.insert(somewhere + 2, "NO\r\n");
    const std::string expected = PlainReading(file);
    // Reads of 128 KiB are taken 64 KiB at a time, a line running over from one to the next.
    for (const std::size_t block :
         {std::size_t{1} << 16, std::size_t{1} << 17, 100 + random() % 5000}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", blocks of " + std::to_string(block));
      std::string got;
      try {
        got = Stream(*StoreOf(file, block, path()));
      } catch (const DataError& error) {
        got = error.what();
      }
      ASSERT_EQ(got, expected);
      if (expected.starts_with("Ligne")) continue;
      const auto general = std::make_unique<DiseaseStore>();
      StringSource source(file, block);
      Silent silent;
      LoadDiseaseStream(*general, source, &silent, path());
      ASSERT_EQ(general->cells(), StoreOf(file, block, path())->cells());
    }
  }
}

// The fast paths stop short of the store's end, where the room for their moves runs out: the
// last records, whether they fill the last cell or go one past it, are the general path's.
struct StoreEndCase {
  const char* what;
  std::ptrdiff_t past;  // cells of records past the last one of the store
  std::size_t cells;    // of each record but the first and the last
};

const StoreEndCase kStoreEnds[] = {
    {"the last cell filled", 0, 27},
    {"one cell left", -1, 27},
    {"63 cells left", -63, 27},
    {"64 cells left", -64, 27},
    {"65 cells left", -65, 27},
    {"300 cells left", -300, 27},
    {"one cell too many", 1, 27},
    {"64 cells too many", 64, 27},
    {"thousands of cells too many", 5000, 27},
    // A long record copied near the end takes the most room past itself.
    {"the last cell filled by long records", 0, 196},
    {"250 cells left after long records", -250, 196},
    {"long records, thousands of cells too many", 5000, 196},
};

class LoaderStoreEndTest : public OnEachLinePath<std::tuple<StoreEndCase, LinePath>> {};

TEST_P(LoaderStoreEndTest, LoadsTheRecordsThatFitOrRefusesTheBase) {
  const StoreEndCase& end = std::get<StoreEndCase>(GetParam());
  const std::size_t total = kStoreCells + end.past;
  // A first record of every size in steps of 40 cells puts the others at every place, within
  // 40 cells, against the end of the store; then records of the same size, and a last one of 5
  // cells or more that ends where the case says.
  for (std::size_t first = 5; first < end.cells; first += 40) {
    SCOPED_TRACE("a first record of " + std::to_string(first) + " cells");
    const std::size_t records = (total - first - 5) / end.cells;
    const std::string file =
        "3112" + std::string(first - 5, 'F') + ";\r\n" +
        generator::MakeDiseaseBase(generator::EvenRecords(records, end.cells)) + "4252" +
        std::string(total - first - end.cells * records - 5, 'L') + ";\r\n";
    StringSource source(file);
    if (total > kStoreCells) {
      ExpectRefused<DataError>(source, path(), model::TooLarge());
      continue;
    }
    const auto store = std::make_unique<DiseaseStore>();
    LoadDiseaseStream(*store, source, nullptr, path());
    std::string expected = PlainReading(file);
    ASSERT_EQ(expected.size(), total);
    expected.resize(kStoreCells, EndMark);
    EXPECT_EQ(std::string_view(store->cells().data(), kStoreCells), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, LoaderStoreEndTest,
                         testing::Combine(testing::ValuesIn(kStoreEnds),
                                          testing::ValuesIn(LinePathsHere())),
                         ParamName());

// The loader reads 128 KiB at a time into the image's last cells (the last 131,136, and up to 63
// more so that the read starts a line of 64 bytes) while the records stand 456 cells short of them
// or more, then 64 KiB at a time into a block of its own, and takes each read 64 KiB at a time.
// Records of 200 cells, each ended by a carriage return alone, bring the records to these many
// cells short of those last cells where the sixth read starts; records follow in that read, into
// those cells, and the store must be the model's whichever buffer the read went to.
constexpr std::size_t kTailRead = std::size_t{1} << 17;
constexpr std::size_t kLastCells = kTailRead + 64;

class LoaderTailTest : public OnEachLinePath<std::tuple<std::size_t, LinePath>> {};

TEST_P(LoaderTailTest, LoadsTheReadThatBringsTheRecordsToTheImagesLastCells) {
  const std::size_t cells = kStoreCells - kLastCells - std::get<0>(GetParam());
  std::string file;
  for (std::size_t i = 0; i < cells / 200; ++i) file += "1213" + std::string(195, 'A') + ";\r";
  if (cells % 200 != 0) file += "4252" + std::string(cells % 200 - 5, 'B') + ";\r";
  ASSERT_LE(file.size(), 5 * kTailRead);
  file.append(5 * kTailRead - file.size(), '\r');  // empty lines up to the sixth read
  file += Repeated("3112CCCCCCCCCCCCCCCCCCCCCC;\r\n", 300);
  std::string expected = PlainReading(file);
  ASSERT_EQ(expected.size(), cells + 300 * 27);
  expected.resize(kStoreCells, EndMark);
  const auto store = StoreOf(file, kTailRead, path());
  EXPECT_EQ(std::string_view(store->cells().data(), kStoreCells), expected);
}

INSTANTIATE_TEST_SUITE_P(Shortfalls, LoaderTailTest,
                         testing::Combine(testing::Values(0, 1, 64, 200, 256, 300, 455, 456, 519,
                                                          520, 1000, 8000, 9000),
                                          testing::ValuesIn(LinePathsHere())),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "CellsShort" +
                                  testing_support::NameOf(std::get<1>(info.param));
                         });

// Where a read starts with the end of a line begun in the last one, that line's first 200
// characters go into the image before anything of the read is taken, and the fast paths write
// past the records they lay: a read into the image's last cells must stand far enough from the
// records that neither reaches bytes of it not yet taken. Bases whose records stand these many
// cells short of those last cells where a read starts (fewer than none: past them), the read
// opening with the ";" of a line of 199 characters begun before it, then records of 2 cells, a
// line that spans a word of the AVX2 path and ends with text after its ";", where that path stops
// and reads again the two words before, then more records of 2 cells.
class LoaderCarriedTailTest : public OnEachLinePath<std::tuple<std::ptrdiff_t, LinePath>> {};

TEST_P(LoaderCarriedTailTest, LoadsTheRecordsOfTheReadWhateverBufferItWentTo) {
  const std::size_t cells = kStoreCells - kLastCells - std::get<0>(GetParam());
  // Records of 200 cells, the last ones shorter to make up the count.
  const auto record = [](std::size_t size) { return "1213" + std::string(size - 5, 'A') + ";\r"; };
  std::string file = Repeated(record(200), static_cast<int>(cells / 200 - 1));
  const std::size_t rest = 200 + cells % 200;
  file += rest > 200 ? record(rest / 2) + record(rest - rest / 2) : record(rest);
  const std::string carried = "2313" + std::string(195, 'H');  // its ";" opens the read
  const std::size_t boundary =
      (file.size() + carried.size() + kTailRead - 1) / kTailRead * kTailRead;
  file.append(boundary - carried.size() - file.size(), '\r');  // empty lines
  file += carried + ";\r\n" + Repeated("1;\r\n", 3) + "3112" + std::string(130, 'L') + ";rest\r\n" +
          Repeated("1;\r\n", 300);
  std::string expected = PlainReading(file);
  ASSERT_EQ(expected.size(), cells + 200 + 3 * 2 + 135 + 300 * 2);
  expected.resize(kStoreCells, EndMark);
  const auto store = StoreOf(file, kTailRead, path());
  EXPECT_EQ(std::string_view(store->cells().data(), kStoreCells), expected);
}

INSTANTIATE_TEST_SUITE_P(Shortfalls, LoaderCarriedTailTest,
                         testing::Combine(testing::Values(-3000, -1, 0, 1, 100, 196, 199, 230, 256,
                                                          257, 300, 455, 456, 500, 519, 520),
                                          testing::ValuesIn(LinePathsHere())),
                         [](const auto& info) {
                           const std::ptrdiff_t shortfall = std::get<0>(info.param);
                           return (shortfall < 0 ? "Past" + std::to_string(-shortfall)
                                                 : std::to_string(shortfall)) +
                                  "CellsShort" + testing_support::NameOf(std::get<1>(info.param));
                         });

// Every line as the observer hears of it.
class Lines final : public LineObserver {
 public:
  void Line(const FileLine& line) override {
    lines.push_back({line.number, std::string(line.head), line.length, line.semicolon,
                     line.recordCell, line.end});
  }
  void EndOfFileByte(std::uint64_t offset, std::size_t lineNumber) override {
    endOfFile = {offset, lineNumber};
  }

  struct Seen {
    std::size_t number;
    std::string head;
    std::size_t length;
    std::size_t semicolon;
    std::size_t recordCell;
    LineEnd end;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  std::vector<Seen> lines;
  std::optional<std::pair<std::uint64_t, std::size_t>> endOfFile;
};

void PrintTo(const Lines::Seen& seen, std::ostream* out) {
  *out << "line " << seen.number << " '" << seen.head << "' length " << seen.length << " ; "
       << static_cast<long long>(seen.semicolon) << " cell "
       << static_cast<long long>(seen.recordCell) << " end " << static_cast<int>(seen.end);
}

constexpr std::size_t kNone = std::string_view::npos;

TEST(LoaderTest, TellsTheObserverOfEveryLineAndWhereItsRecordStarts) {
  const std::string longLine = "2313B;" + std::string(250, 'x');
  const std::string file = "1213A;rest\r\n\r\n" + longLine +
                           "\r3\n12;\r\n4252C;\x1A"
                           "after";
  for (const std::size_t block : {1, 5, 1 << 16}) {
    const auto store = std::make_unique<DiseaseStore>();
    Lines lines;
    StringSource source(file, block);
    LoadDiseaseStream(*store, source, &lines);
    const std::vector<Lines::Seen> expected = {
        {1, "1213A;rest", 10, 5, 0, LineEnd::CarriageReturn},
        {2, "", 0, kNone, kNone, LineEnd::CarriageReturn},
        {3, longLine.substr(0, 200), 256, 5, 6, LineEnd::CarriageReturn},
        {4, "3\n12;", 5, 4, 12, LineEnd::CarriageReturn},
        {5, "4252C;", 6, 5, 17, LineEnd::EndOfFileByte},
    };
    EXPECT_EQ(lines.lines, expected) << "blocks of " << block;
    EXPECT_EQ(lines.endOfFile, (std::pair<std::uint64_t, std::size_t>{file.find('\x1A'), 5}));
    EXPECT_EQ(Stream(*store), "1213A;2313B;3\n12;4252C;");
  }
}

TEST(LoaderTest, TellsTheObserverOfTheLineThatRefusesTheFile) {
  struct Case {
    std::string file;
    Lines::Seen last;
  };
  const Case cases[] = {
      {"1213A;\r\n   \r\n1213B;\r\n", {2, "   ", 3, kNone, kNone, LineEnd::Refused}},
      {"1213A;\r\n" + std::string(500, 'x'),
       {2, std::string(200, 'x'), 0, kNone, kNone, LineEnd::Refused}},
      {"1213A;\r\n1213B", {2, "1213B", 5, kNone, kNone, LineEnd::Refused}},
  };
  for (const Case& refusal : cases) {
    const auto store = std::make_unique<DiseaseStore>();
    Lines lines;
    StringSource source(refusal.file, 7);
    EXPECT_THROW(LoadDiseaseStream(*store, source, &lines), DataError);
    ASSERT_EQ(lines.lines.size(), 2u);
    Lines::Seen last = lines.lines.back();
    if (refusal.last.length == 0) {
      EXPECT_GE(last.length, 200u);  // however much of the line had come in
      last.length = 0;
    }
    EXPECT_EQ(last, refusal.last);
  }
}

TEST(LoaderTest, TellsTheObserverOfTheRecordThatOverflowsTheStore) {
  const auto store = std::make_unique<DiseaseStore>();
  Lines lines;
  StringSource source(FullBase() + "1;\r\n", 1 << 16);
  EXPECT_THROW(LoadDiseaseStream(*store, source, &lines), DataError);
  ASSERT_EQ(lines.lines.size(), static_cast<std::size_t>(kStoreRows) + 1);
  EXPECT_EQ(lines.lines[kStoreRows - 1].recordCell, kStoreCells - 100);
  EXPECT_EQ(lines.lines.back(),
            (Lines::Seen{kStoreRows + 1, "1;", 2, 1, kNone, LineEnd::CarriageReturn}));
}

// The files that the table of hostile files does not hold: those need more than a path.
class LoaderFileTest : public testing_support::DataFileTest {
 protected:
  void ExpectRefused(std::string_view message) {
    ExpectLoadRefused<IoError>([&](DiseaseStore& store) { LoadDiseaseFile(store, file_); },
                               message);
  }
};

TEST_F(LoaderFileTest, LoadsARegularFile) {
  Write("1213GRIPPE;\r\n2313ANGINE;\r\n");
  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, file_);
  EXPECT_EQ(Stream(*store), "1213GRIPPE;2313ANGINE;");
}

TEST_F(LoaderFileTest, ALinkToNowhereIsNotFound) {
  fs::create_symlink(directory_ / "nowhere", file_);
  ExpectRefused("Fichier introuvable");
}

TEST_F(LoaderFileTest, ASocketIsRefused) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = file_.string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ExpectRefused(kAccessRefused);
  ::close(socket);
}

TEST_F(LoaderFileTest, AnUnreadableFileIsRefused) {
  Write("1213GRIPPE;\r\n");
  fs::permissions(file_, fs::perms::none);
  if (::geteuid() != 0) {
    ExpectRefused(kAccessRefused);
    return;
  }
  // Root reads every file: the load is tried by a child that has become nobody.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ExpectRefused(kAccessRefused);
    ::_exit(HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LoaderFileTest, TooManyOpenFiles) {
  Write("1213GRIPPE;\r\n");
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit lowered = limit;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
  ExpectRefused("Trop de fichiers ouverts");
  for (const int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

}  // namespace
}  // namespace maladies
