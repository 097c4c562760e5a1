#include "base/loader.h"

#include <fcntl.h>  // open
#include <gtest/gtest.h>
#include <sys/resource.h>  // setrlimit
#include <sys/socket.h>
#include <sys/stat.h>  // mkfifo
#include <sys/un.h>    // sockaddr_un
#include <sys/wait.h>  // waitpid
#include <unistd.h>

#include <algorithm>  // std::min, std::fill_n
#include <cstring>    // std::memcpy
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fixtures.h"

namespace maladies {
namespace {

namespace fs = std::filesystem;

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
std::unique_ptr<DiseaseStore> Earlier() { return StoreOf("4203EARLIER;\r\n3112RECORDS;\r\n"); }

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
};

void PrintTo(const StreamCase& stream_case, std::ostream* out) { *out << stream_case.what; }

class LoaderStreamTest : public testing::TestWithParam<std::tuple<StreamCase, std::size_t>> {};

TEST_P(LoaderStreamTest, GivesTheStreamThenEndMarks) {
  const auto& [stream_case, block] = GetParam();
  EXPECT_EQ(Stream(*StoreOf(stream_case.file, block)), stream_case.stream) << stream_case.what;
}

// Line ends and the 200-character reach must not depend on where a block ends.
INSTANTIATE_TEST_SUITE_P(Blocks, LoaderStreamTest,
                         testing::Combine(testing::ValuesIn(kStreamCases),
                                          testing::Values(1, 2, 3, 7, 1 << 16)));

struct RefusalCase {
  const char* what;
  std::string file;
  const char* message;
};

const RefusalCase kRefusals[] = {
    {"no ; at all", "1213A;\r\nNOSEMICOLON\r\n",
     "Ligne 2 sans ';' dans ses 200 premiers caract\xE8res"},
    {"the ; as 201st character", std::string(200, 'N') + ";\r\n",
     "Ligne 1 sans ';' dans ses 200 premiers caract\xE8res"},
    {"a line of exactly 200 characters without ;", "1213A;\r\n" + std::string(200, 'N') + "\r\n",
     "Ligne 2 sans ';' dans ses 200 premiers caract\xE8res"},
    {"a line of blanks", "1213A;\r\n    \r\n1213B;\r\n",
     "Ligne 2 sans ';' dans ses 200 premiers caract\xE8res"},
    {"empty lines count in the numbering", "\r\n1213A;\r\n\r\n   \r\n",
     "Ligne 4 sans ';' dans ses 200 premiers caract\xE8res"},
    {"a last line without ; nor line end", "1213A;\r\n1213B",
     "Ligne 2 sans ';' dans ses 200 premiers caract\xE8res"},
    {"line feeds only, no ; in the first 200",
     std::string(150, 'a') + "\n" + std::string(150, 'b') + ";\n",
     "Ligne 1 sans ';' dans ses 200 premiers caract\xE8res"},
};

TEST(LoaderTest, RefusesAFileWithALineWithoutSemicolonAndKeepsTheStore) {
  for (const RefusalCase& refusal : kRefusals) {
    auto store = Earlier();
    const auto before = std::make_unique<DiseaseStore>(*store);
    StringSource source(refusal.file, 5);
    try {
      LoadDiseaseStream(*store, source);
      ADD_FAILURE() << refusal.what << ": loaded";
    } catch (const DataError& error) {
      EXPECT_STREQ(error.what(), refusal.message) << refusal.what;
    }
    EXPECT_EQ(store->cells(), before->cells()) << refusal.what;
  }
}

// 6500 records of 99 characters and their ";" fill the store to its last cell.
std::string FullBase() {
  std::string file;
  for (int i = 0; i < kStoreRows; ++i) file += "1213" + std::string(95, 'A') + ";\r\n";
  return file;
}

TEST(LoaderTest, ABaseFillingEveryCellLoadsWithoutEndMark) {
  const auto store = StoreOf(FullBase());
  EXPECT_EQ(store->Read({kStoreRows, 100}), ';');
  EXPECT_EQ(store->Read({kStoreRows, 99}), 'A');
  EXPECT_EQ(store->Read({kStoreRows + 1, 1}), EndMark);
}

TEST(LoaderTest, RefusesABaseLargerThanTheStoreAndKeepsTheStore) {
  auto store = Earlier();
  const auto before = std::make_unique<DiseaseStore>(*store);
  StringSource source(FullBase() + "1;\r\n", 1 << 16);
  try {
    LoadDiseaseStream(*store, source);
    FAIL() << "loaded";
  } catch (const DataError& error) {
    EXPECT_STREQ(error.what(), "Base trop grande : plus de 650000 caract\xE8res");
  }
  EXPECT_EQ(store->cells(), before->cells());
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
    auto store = Earlier();
    const auto before = std::make_unique<DiseaseStore>(*store);
    StringSource source(file, kBlock, failing);
    EXPECT_THROW(LoadDiseaseStream(*store, source), IoError) << "block " << failing;
    EXPECT_EQ(store->cells(), before->cells()) << "block " << failing;
  }
}

TEST(LoaderTest, AReloadReplacesAllOfALongerEarlierLoad) {
  const std::string shorter = "2313ANGINE;\r\n";
  auto store = StoreOf("1213GRIPPE AVIAIRE;\r\n4252ARTHROSE;\r\n");
  StringSource again(shorter, 1 << 16);
  LoadDiseaseStream(*store, again);
  EXPECT_EQ(store->cells(), StoreOf(shorter)->cells());
  StringSource twice(shorter, 1 << 16);
  LoadDiseaseStream(*store, twice);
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

TEST(LoaderTest, AGigabyteLineLoadsItsRecord) {
  const auto store = std::make_unique<DiseaseStore>();
  EndlessLine source;
  LoadDiseaseStream(*store, source);
  EXPECT_EQ(Stream(*store), "1213GRIPPE;");
}

// A line that never ends and holds no ";": the load must give up after its first 200
// characters, not read the source to its end.
class EndlessBlanks final : public ByteSource {
 public:
  std::size_t ReadSome(std::span<char> buffer) override {
    // A loader that reads on fails here at once rather than for ever.
    if (++blocks_ > 16) throw IoError("read on");
    std::fill(buffer.begin(), buffer.end(), ' ');
    return buffer.size();
  }
  std::size_t blocks() const { return blocks_; }

 private:
  std::size_t blocks_ = 0;
};

TEST(LoaderTest, ALineWithoutSemicolonIsRefusedAfterItsFirst200Characters) {
  for (const std::string& prefix :
       {std::string(), std::string("1213A;\r\n\r\n"), std::string(199, 'x')}) {
    auto store = Earlier();
    const auto before = std::make_unique<DiseaseStore>(*store);
    StringSource head(prefix, 3);
    EndlessBlanks blanks;
    // The prefix, then blanks for ever.
    class Chain final : public ByteSource {
     public:
      Chain(ByteSource& first, ByteSource& second) : first_(first), second_(second) {}
      std::size_t ReadSome(std::span<char> buffer) override {
        if (const std::size_t count = first_.ReadSome(buffer); count != 0) return count;
        return second_.ReadSome(buffer);
      }

     private:
      ByteSource& first_;
      ByteSource& second_;
    } source(head, blanks);
    const std::string line = prefix.starts_with("1213") ? "3" : "1";
    try {
      LoadDiseaseStream(*store, source);
      ADD_FAILURE() << "loaded";
    } catch (const DataError& error) {
      EXPECT_EQ(error.what(), "Ligne " + line + " sans ';' dans ses 200 premiers caract\xE8res");
    }
    EXPECT_LE(blanks.blocks(), 1u);
    EXPECT_EQ(store->cells(), before->cells());
  }
}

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

TEST(LoaderTest, BlockBoundariesChangeNothing) {
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  for (const BoundaryCase& boundary : kBoundaryCases) {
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
      EXPECT_EQ(Stream(*StoreOf(file + boundary.tail, kBlock)), stream + boundary.stream)
          << boundary.what << ", " << before << " bytes before the boundary";
    }
  }
}

// The format read the plainest way, a byte at a time: the stream, or the message of the refusal.
std::string PlainReading(const std::string& file) {
  std::string stream;
  std::size_t pos = 0;
  for (std::size_t number = 1; pos < file.size(); ++number) {
    std::string head;
    std::size_t length = 0;
    for (; pos < file.size() && file[pos] != '\r' && file[pos] != '\x1A'; ++pos, ++length) {
      if (length < 200) head.push_back(file[pos]);
    }
    const bool end_of_file = pos < file.size() && file[pos] == '\x1A';
    if (pos < file.size() && file[pos] == '\r' && ++pos < file.size() && file[pos] == '\n') ++pos;
    if (length != 0) {
      const std::size_t semicolon = head.find(';');
      if (semicolon == std::string::npos) {
        return "Ligne " + std::to_string(number) + " sans ';' dans ses 200 premiers caract\xE8res";
      }
      stream += head.substr(0, semicolon + 1);
    }
    if (end_of_file) break;
  }
  return stream;
}

TEST(LoaderTest, ReadsRandomFilesAsThePlainestReaderDoes) {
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
      got = Stream(*StoreOf(file, block));
    } catch (const DataError& error) {
      got = error.what();
    }
    ASSERT_EQ(got, expected) << "round " << round << ", blocks of " << block;
  }
}

// The common line is found from bit masks of 64 bytes: its ";", its carriage return and its
// line feed must be found wherever they fall in a word, either side of a word's end.
TEST(LoaderTest, LinesEndingAnywhereInAWordLoadLikeTheOthers) {
  for (std::size_t first = 1; first <= 140; ++first) {
    for (const char* end : {"\r\n", "\r"}) {
      std::string file = "1213" + std::string(first, 'A') + ";" + end;
      for (int line = 0; line < 6; ++line) {
        file += "2313" + std::string(1 + (first * 7 + line * 13) % 60, 'B') + ";" + end;
      }
      file += "3112C;xy;z\r\n4203D;\r\n5111E;";  // text after the ";", then no line end
      ASSERT_EQ(Stream(*StoreOf(file)), PlainReading(file))
          << first << " characters in the first name, lines ending in " << std::strlen(end);
    }
  }
}

// Every line as the observer hears of it.
class Lines final : public LineObserver {
 public:
  void Line(const FileLine& line) override {
    lines.push_back({line.number, std::string(line.head), line.length, line.semicolon,
                     line.recordCell, line.end});
  }
  void EndOfFileByte(std::uint64_t offset, std::size_t line_number) override {
    end_of_file = {offset, line_number};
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
  std::optional<std::pair<std::uint64_t, std::size_t>> end_of_file;
};

void PrintTo(const Lines::Seen& seen, std::ostream* out) {
  *out << "line " << seen.number << " '" << seen.head << "' length " << seen.length << " ; "
       << static_cast<long long>(seen.semicolon) << " cell "
       << static_cast<long long>(seen.recordCell) << " end " << static_cast<int>(seen.end);
}

constexpr std::size_t kNone = std::string_view::npos;

TEST(LoaderTest, TellsTheObserverOfEveryLineAndWhereItsRecordStarts) {
  const std::string long_line = "2313B;" + std::string(250, 'x');
  const std::string file = "1213A;rest\r\n\r\n" + long_line +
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
        {3, long_line.substr(0, 200), 256, 5, 6, LineEnd::CarriageReturn},
        {4, "3\n12;", 5, 4, 12, LineEnd::CarriageReturn},
        {5, "4252C;", 6, 5, 17, LineEnd::EndOfFileByte},
    };
    EXPECT_EQ(lines.lines, expected) << "blocks of " << block;
    EXPECT_EQ(lines.end_of_file, (std::pair<std::uint64_t, std::size_t>{file.find('\x1A'), 5}));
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

class LoaderFileTest : public testing_support::DataFileTest {
 protected:
  // The message of the IoError that loading the file throws; the store must stay as it was.
  std::string Failure() {
    auto store = Earlier();
    const auto before = std::make_unique<DiseaseStore>(*store);
    std::string message = "(loaded)";
    try {
      LoadDiseaseFile(*store, file_);
    } catch (const IoError& error) {
      message = error.what();
    }
    EXPECT_EQ(store->cells(), before->cells());
    return message;
  }
};

TEST_F(LoaderFileTest, LoadsARegularFile) {
  Write("1213GRIPPE;\r\n2313ANGINE;\r\n");
  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, file_);
  EXPECT_EQ(Stream(*store), "1213GRIPPE;2313ANGINE;");
}

TEST_F(LoaderFileTest, AMissingFileIsNotFound) {
  EXPECT_EQ(Failure(), "Fichier introuvable");
  fs::create_symlink(directory_ / "nowhere", file_);
  EXPECT_EQ(Failure(), "Fichier introuvable");
}

TEST_F(LoaderFileTest, ANameThatIsNotARegularFileIsRefusedWithoutBlocking) {
  const std::string refused = "Acc\xE8s au fichier refus\xE9";
  fs::create_directory(file_);
  EXPECT_EQ(Failure(), refused);
  fs::remove(file_);

  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);  // no writer: opening it would block
  EXPECT_EQ(Failure(), refused);
  fs::remove(file_);

  fs::create_symlink("/dev/zero", file_);  // endless if it were read
  EXPECT_EQ(Failure(), refused);
  fs::remove(file_);

  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = file_.string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Failure(), refused);
  ::close(socket);
}

TEST_F(LoaderFileTest, AnUnreadableFileIsRefused) {
  Write("1213GRIPPE;\r\n");
  fs::permissions(file_, fs::perms::none);
  if (::geteuid() != 0) {
    EXPECT_EQ(Failure(), "Acc\xE8s au fichier refus\xE9");
    return;
  }
  // Root reads every file: the load is tried by a child that has become nobody.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(Failure() == "Acc\xE8s au fichier refus\xE9" ? 0 : 1);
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
  const std::string message = Failure();
  for (const int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(message, "Trop de fichiers ouverts");
}

// A terabyte of zeros, as a sparse file: no line end and no ";", so the load must stop at the
// 200th byte. A child runs it under an alarm so that a load reading on fails the test in seconds
// instead of hanging the suite.
TEST_F(LoaderFileTest, ATerabyteWithoutSemicolonIsRefusedAtOnce) {
  {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const int truncated = ::ftruncate(fd, off_t{1} << 40);
    ::close(fd);
    if (truncated != 0) GTEST_SKIP() << "no sparse file of 1 TiB here";
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(5);
    const auto store = std::make_unique<DiseaseStore>();
    try {
      LoadDiseaseFile(*store, file_);
    } catch (const DataError& error) {
      ::_exit(std::string(error.what()) == "Ligne 1 sans ';' dans ses 200 premiers caract\xE8res"
                  ? 0
                  : 1);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status))
      << "still reading after 5 s (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LoaderFileTest, OtherErrorsGiveTheirNumber) {
  fs::create_symlink(file_, file_);  // a loop of links
  EXPECT_EQ(Failure(), "Erreur E/S " + std::to_string(ELOOP));
}

}  // namespace
}  // namespace maladies
