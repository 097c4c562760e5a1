// Hostile data files through the real loader, each into a store that already holds a base: what
// the box says, and what the store holds afterwards. docs/reliability.md shows this table. Then
// the same files put in place of the base between the two looks of its opening.
#include <fcntl.h>  // open
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // ftruncate, alarm

#include <cstdint>  // std::uint64_t
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/loader.h"
#include "base/regular_file.h"
#include "base/store.h"
#include "fixtures.h"
#include "fuzz/loader_model.h"
#include "tests/generator/base_generator.h"

namespace maladies {
namespace {

namespace fs = std::filesystem;

using testing_support::kAccessRefused;
using testing_support::PrintTo;

// The unnamed stream is destroyed at the end of the statement, so the bytes are written and the
// file closed before the caller goes on. They come as a std::string because several cases hold
// NUL, where a C string would stop.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes, then a hole up to that size: the file system stores nothing for it, the loader still
// reads every byte.
void WriteSparse(const fs::path& path, const std::string& bytes, std::uint64_t size) {
  WriteFile(path, bytes);
  // Opened without O_TRUNC, which would drop the bytes just written. ftruncate then only moves the
  // end of the file, and the bytes it adds read as NUL: after 1213 the line has neither a ";" nor
  // a carriage return.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  // The ASSERT macros return from this function alone, which must therefore stay void.
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// One row of the table. make puts the file at the path it is given; message chooses what the test
// checks afterwards, so stream counts only when message is empty.
struct HostileCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  std::string message;  // empty when the file loads
  std::string stream;   // the records loaded, before the end mark fills the rest
};

std::vector<HostileCase> Cases() {
  const std::string tooMany =
      generator::MakeDiseaseBase(generator::EvenRecords(kStoreRows + 1, 100));
  return {
      {"no file", [](const fs::path&) {}, "Fichier introuvable", ""},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); },
       std::string(kAccessRefused), ""},
      {"a FIFO with no writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       std::string(kAccessRefused), ""},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       std::string(kAccessRefused), ""},
      {"a loop of links", [](const fs::path& p) { fs::create_symlink(p, p); },
       "Erreur E/S " + std::to_string(ELOOP), ""},
      {"an empty file", [](const fs::path& p) { WriteFile(p, ""); }, "", ""},
      {"only line ends", [](const fs::path& p) { WriteFile(p, std::string(100000, '\r')); }, "",
       ""},
      {"0x1A first",
       [](const fs::path& p) {
         WriteFile(p,
                   "\x1A"
                   "1213A;\r\n");
       },
       "", ""},
      {"a line without ;",
       [](const fs::path& p) { WriteFile(p, "1213A;\r\n\r\nNO SEMICOLON\r\n1213B;\r\n"); },
       model::NoSemicolon(3), ""},
      {"the ; as 201st character",
       [](const fs::path& p) { WriteFile(p, std::string(200, 'A') + ";\r\n"); },
       model::NoSemicolon(1), ""},
      {"4 KiB of NUL bytes", [](const fs::path& p) { WriteFile(p, std::string(4096, '\0')); },
       model::NoSemicolon(1), ""},
      {"UTF-16 with its byte order mark",
       [](const fs::path& p) {
         WriteFile(p, std::string("\xFF\xFE"
                                  "1\0"
                                  "2\0"
                                  "1\0"
                                  "3\0"
                                  "A\0"
                                  ";\0"
                                  "\r\0"
                                  "\n\0",
                                  18));
       },
       model::NoSemicolon(2), ""},
      {"a sparse 16 MiB without ;",
       [](const fs::path& p) { WriteSparse(p, "1213", std::uint64_t{16} << 20); },
       model::NoSemicolon(1), ""},
      {"a sparse 1 TiB without ;",
       [](const fs::path& p) { WriteSparse(p, "1213", std::uint64_t{1} << 40); },
       model::NoSemicolon(1), ""},
      {"one record more than the store holds",
       [tooMany](const fs::path& p) { WriteFile(p, tooMany); }, model::TooLarge(), ""},
      // The rest load.
      {"line feeds alone: one line", [](const fs::path& p) { WriteFile(p, "1213A;\n2313B;\n"); },
       "", "1213A;"},
      {"a UTF-8 byte order mark",
       [](const fs::path& p) {
         WriteFile(p,
                   "\xEF\xBB\xBF"
                   "1213A;\r\n");
       },
       "",
       "\xEF\xBB\xBF"
       "1213A;"},
      {"a record that starts with the end mark",
       [](const fs::path& p) {
         WriteFile(p,
                   "1213A;\r\n\xA7"
                   "213B;\r\n");
       },
       "",
       "1213A;\xA7"
       "213B;"},
      {"records too short for their codes", [](const fs::path& p) { WriteFile(p, "12;\r\n;\r\n"); },
       "", "12;;"},
      {"NUL bytes inside a record",
       [](const fs::path& p) { WriteFile(p, std::string("1213A\0B;\r\n", 10)); }, "",
       std::string("1213A\0B;", 8)},
      {"a sparse 16 MiB line after its ;",
       [](const fs::path& p) { WriteSparse(p, "1213A;", std::uint64_t{16} << 20); }, "", "1213A;"},
  };
}

class HostileFileTest : public testing_support::DataFileTest,
                        public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, IsRefusedWithItsMessageAndKeepsTheStoreOrLoadsWhatTheRulesSay) {
  const HostileCase& hostile = GetParam();
  const auto earlier = testing_support::StoreOf(model::kEarlierBase);
  hostile.make(file_);
  // The load works on a copy, so that earlier stays as the reference for a refused file.
  auto store = std::make_unique<DiseaseStore>(*earlier);
  std::string message;
  // A load that blocks, or reads a huge file to its end, ends the test in seconds.
  ::alarm(10);
  try {
    LoadDiseaseFile(*store, file_);
  } catch (const std::runtime_error& error) {
    message = error.what();
  }
  ::alarm(0);
  // Not an ASSERT, so the store is still compared when the message is wrong.
  EXPECT_EQ(message, hostile.message);
  if (!hostile.message.empty()) {
    EXPECT_TRUE(store->cells() == earlier->cells()) << "a refused file changed the store";
  } else {
    std::string expected = hostile.stream;
    // The end marks must cover the earlier base too. It took 24 cells, so after a load of the 6
    // cells of 1213A; anything left in cells 7 to 24 shows here.
    expected.resize(kStoreCells, EndMark);
    // EXPECT_EQ would print both texts of 650,000 characters on a mismatch.
    EXPECT_TRUE(std::string_view(store->cells().data(), kStoreCells) == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(Cases()),
                         testing_support::ParamName());

// The name replaced between the look before the open and the open itself, as another process
// may do at any moment: what was opened is looked at again, and refused as the look would have
// refused it, without a read.
struct Swapped {
  const char* what;
  void (*make)(const fs::path&);
  bool folder;
};

const Swapped kSwapped[] = {
    {"a FIFO with no writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     false},
    {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
    {"a directory", [](const fs::path& p) { fs::create_directory(p); }, true},
};

class SwappedFileTest : public testing_support::DataFileTest,
                        public testing::WithParamInterface<Swapped> {
 protected:
  static inline fs::path swapped;
  static inline void (*swapIn)(const fs::path&) = nullptr;

  // The look sees the regular file; the name is something else once it returns.
  static int LookThenSwap(const char* path, struct stat* status) {
    const int looked = ::stat(path, status);
    fs::remove(swapped);
    swapIn(swapped);
    return looked;
  }
};

TEST_P(SwappedFileTest, IsRefusedOnceOpen) {
  WriteFile(file_, "1213A;\r\n");
  swapped = file_;
  swapIn = GetParam().make;
  ::alarm(10);
  try {
    RegularFile opened(file_, LookThenSwap);
    ADD_FAILURE() << "what replaced the file was opened";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), kAccessRefused);
    EXPECT_EQ(failure.error(), 0);
    EXPECT_EQ(failure.folder(), GetParam().folder);
  }
  ::alarm(0);
}

INSTANTIATE_TEST_SUITE_P(Files, SwappedFileTest, testing::ValuesIn(kSwapped),
                         testing_support::ParamName());

}  // namespace
}  // namespace maladies
