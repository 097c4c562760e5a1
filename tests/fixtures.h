// Small stores, data files, tables of cases and console texts shared by the tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <algorithm>  // std::min, std::replace
#include <cctype>     // std::isalnum, std::toupper
#include <cstring>    // std::memcpy
#include <filesystem>
#include <fstream>
#include <iterator>  // std::istreambuf_iterator
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/failure.h"
#include "base/loader.h"
#include "base/store.h"
#include "base/windows1252.h"

namespace maladies::testing_support {

// Hands out its text in blocks of a fixed size, failing at one block if asked to, so that a
// test sees the loader across every block boundary and on a read that fails midway.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string text, std::size_t block = std::size_t{1} << 16,
                        std::optional<std::size_t> failing = {})
      : text_(std::move(text)), block_(block), failing_(failing) {}

  std::size_t ReadSome(std::span<char> buffer) override {
    if (failing_ && blocks_ == *failing_) throw IoError("Erreur E/S 5");
    ++blocks_;
    const std::size_t count = std::min({block_, buffer.size(), text_.size() - offset_});
    std::memcpy(buffer.data(), text_.data() + offset_, count);
    offset_ += count;
    return count;
  }

  std::size_t blocks() const { return blocks_; }

 private:
  std::string text_;
  std::size_t block_;
  std::optional<std::size_t> failing_;
  std::size_t offset_ = 0;
  std::size_t blocks_ = 0;
};

// All the bytes of a file.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A store loaded from the text of a data file.
inline std::unique_ptr<DiseaseStore> StoreOf(std::string_view file,
                                             std::size_t block = std::size_t{1} << 16,
                                             LinePath path = FastestLinePath()) {
  auto store = std::make_unique<DiseaseStore>();
  StringSource source(std::string(file), block);
  LoadDiseaseStream(*store, source, nullptr, path);
  return store;
}

// The name of a case of a table, for a parameterised test, from the words that describe it:
// "a line feed alone does not" gives ALineFeedAloneDoesNot.
inline std::string CaseName(std::string_view what) {
  std::string name;
  bool wordStart = true;
  for (const char c : what) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStart = true;
      continue;
    }
    name.push_back(wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    wordStart = false;
  }
  return name;
}

// A case of a table shows in a failure as what it is, not as its bytes (found by a
// using-declaration in the tests' namespace).
template <typename Case>
requires requires(const Case& c) { std::string_view(c.what); }
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// The loops that take the loader's common lines which this processor runs; a test of the loader
// runs on each. LoaderTest.RunsEveryPathThisProcessorHas says which it lacks, and why.
inline std::vector<LinePath> LinePathsHere() {
  std::vector<LinePath> paths;
  for (const LinePath path : {LinePath::Portable, LinePath::Avx2}) {
    if (ProcessorRuns(path)) paths.push_back(path);
  }
  return paths;
}

inline std::string NameOf(LinePath path) {
  return path == LinePath::Portable ? "Portable" : "Avx2";
}

inline LinePath PathOf(LinePath path) { return path; }
template <typename... Rest>
LinePath PathOf(const std::tuple<Rest...>& param) {
  return std::get<LinePath>(param);
}

// Names the cases of a parameterised test from their parts: a case of a table by what it is,
// a size of block, a line path.
struct ParamName {
  template <typename Case>
  requires requires(const Case& c) { std::string_view(c.what); }
  static std::string Part(const Case& c) { return CaseName(c.what); }
  static std::string Part(std::size_t block) { return "_InBlocksOf" + std::to_string(block); }
  static std::string Part(LinePath path) { return NameOf(path); }

  template <typename Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    if constexpr (requires { std::tuple_size<Param>::value; }) {
      return std::apply([](const auto&... part) { return (Part(part) + ...); }, info.param);
    } else {
      return Part(info.param);
    }
  }
};

template <typename Param>
class OnEachLinePath : public testing::TestWithParam<Param> {
 protected:
  LinePath path() const { return PathOf(this->GetParam()); }
};

// A folder of the test's own, holding the data file under its real name.
class DataFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a "/": the folder must still be one level deep, so that
    // removing it leaves nothing behind.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    directory_ = std::filesystem::temp_directory_path() /
                 ("maladies_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    file_ = directory_ / kDataFileName;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

  std::filesystem::path directory_;
  std::filesystem::path file_;
};

// The text, `times` times over: a file of one line repeated.
inline std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

inline std::string Lines(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

// The six trace lines of a record, without its report.
inline std::string Trace(int number, std::string_view name) {
  return "maladie numero : " + std::to_string(number) + "\ncorps fait\nsysteme fait\n" +
         std::string(name) + "\northographe maladie faite\nimpression\n";
}

// A report: its code lines (each ending in a line end), then the name.
inline std::string Report(std::string_view codeLines, std::string_view name) {
  return Lines(31) + std::string(codeLines) + "Denomination de la maladie : \n" +
         std::string(name) + "\n" + Lines(11);
}

// What the error box says of a file the loader refuses to open.
inline constexpr std::string_view kAccessRefused = "Accès au fichier refusé"_cp1252;

inline std::string EndOfData(int number) {
  return "maladie numero : " + std::to_string(number) + "\nimpression\n" +
         Report("", "Vous avez visualise toutes les maladies considerees");
}

}  // namespace maladies::testing_support

namespace maladies {

// A line path shows in a failure by its name (found by argument-dependent lookup).
inline void PrintTo(LinePath path, std::ostream* out) { *out << testing_support::NameOf(path); }

}  // namespace maladies
