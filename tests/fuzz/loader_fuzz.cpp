// Fuzzes the loader: arbitrary file bytes handed out in arbitrary blocks, perhaps with a read
// that fails, into a store that already holds a base. A refused file must leave that base byte
// for byte; a loaded one must give the model's stream, and (for a base of up to 4096 cells) both
// counts must find what a plain loop over the model's records finds, or fail at the same record.
//
// Input: byte 0 chooses the earlier base (bit 0), whether a read fails (bit 1), the loader's
// portable path for its common lines rather than the fastest this processor runs (bit 2: so every
// path it runs is fuzzed) and whether the file is repeated to about the store's size (bits 3-7 all
// set); bytes 1 to 4 are the block sizes handed out in turn (0 for all that the loader asks, as a
// file gives: 128 KiB where the image's last cells take the read, which the loader takes 64 KiB at
// a time), byte 5 the read that fails and the number of copies around the store's size; the rest
// is the file.
#include <algorithm>  // std::min
#include <cstddef>    // std::size_t
#include <cstdint>    // std::uint8_t
#include <cstdio>     // std::fprintf
#include <cstdlib>    // std::abort
#include <cstring>    // std::memcmp, std::memcpy
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/loader.h"
#include "base/store.h"
#include "loader_model.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"
#include "tests/generator/base_generator.h"

namespace {

using namespace maladies;

constexpr std::size_t kHeader = 6;
constexpr std::size_t kMaxFile = 1024;          // enough for lines past 200 characters, and quick
constexpr std::size_t kCountedReach = 4096;     // cells of records over which both counts run
constexpr std::size_t kRepeatedReach = 700000;  // past the store, but a run stays short

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "loader fuzz: %s\n", what);
  std::abort();
}

class BlockSource final : public ByteSource {
 public:
  BlockSource(std::string_view text, const std::uint8_t* sizes, std::optional<std::size_t> failing)
      : text_(text), sizes_(sizes), failing_(failing) {}

  std::size_t ReadSome(std::span<char> buffer) override {
    if (failing_ && reads_ == *failing_) {
      failed_ = true;
      throw IoError("Erreur E/S 5");
    }
    const std::size_t size = sizes_[reads_ % 4] == 0 ? buffer.size() : sizes_[reads_ % 4];
    ++reads_;
    const std::size_t count = std::min({size, buffer.size(), text_.size() - delivered_});
    std::memcpy(buffer.data(), text_.data() + delivered_, count);
    delivered_ += count;
    return count;
  }

  bool failed() const { return failed_; }
  std::size_t delivered() const { return delivered_; }

 private:
  std::string_view text_;
  const std::uint8_t* sizes_;
  std::optional<std::size_t> failing_;
  std::size_t reads_ = 0;
  std::size_t delivered_ = 0;
  bool failed_ = false;
};

// The bases a load may find in the store: a small one, and one that fills every cell.
const DiseaseStore& EarlierBase(int which) {
  static const auto bases = [] {
    auto made = std::make_unique<DiseaseStore[]>(2);
    const std::string full = generator::MakeDiseaseBase(generator::EvenRecords(kStoreRows, 100));
    const std::uint8_t sizes[4] = {0, 0, 0, 0};
    BlockSource smallSource(model::kEarlierBase, sizes, {});
    LoadDiseaseStream(made[0], smallSource);
    BlockSource fullSource(full, sizes, {});
    LoadDiseaseStream(made[1], fullSource);
    return made;
  }();
  return bases[which];
}

struct Counted {
  std::int32_t total = 0;
  std::optional<std::int32_t> failedAt;  // the record whose code is not a digit
};

Counted CountStore(CountKind kind, const DiseaseStore& store) {
  SearchCriteria criteria;
  ResetCriteria(criteria);
  ScanState scan;
  CountState count;
  // One for every run, so that its buffer is not grown again each time.
  static DiscardingConsole console;
  Counted counted;
  try {
    CountMatches(kind, store, criteria, scan, count, console);
  } catch (const ConversionError&) {
    counted.failedAt = scan.recordNumber;
  }
  console.Flush();
  counted.total = count.matchCount;
  return counted;
}

// The counts over the records as they stand in the store, one after the other: every record's
// first four cells are its codes, the next record's if it is shorter.
Counted CountRecords(CountKind kind, const model::Load& load) {
  const std::string& stream = load.stream;
  Counted counted;
  std::string lastName;
  std::size_t at = 0;
  for (std::int32_t number = 1; number <= 6301 && at < stream.size(); ++number) {
    if (stream[at] == model::kEndMark) break;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = at + k < stream.size() ? stream[at + k] : model::kEndMark;
      if (c < '0' || c > '9') {
        counted.failedAt = number;
        return counted;
      }
    }
    const std::size_t end = stream.find(';', at + 4);
    const std::string name = stream.substr(at + 4, end - (at + 4) + 1);
    if (stream[at] == '0') break;
    if (kind == CountKind::ActionLines || name != lastName) ++counted.total;
    lastName = name;
    at = end + 1;
  }
  return counted;
}

bool SameCounts(const Counted& a, const Counted& b) {
  return a.total == b.total && a.failedAt == b.failedAt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return -1;
  size = std::min(size, kHeader + kMaxFile);
  const int which = data[0] & 1;
  const bool failing = (data[0] & 2) != 0;
  const LinePath path = (data[0] & 4) != 0 ? LinePath::Portable : FastestLinePath();
  const int repeat = data[0] >> 3;
  std::string file(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  if (repeat == 31 && !file.empty()) {
    // Around as many copies as fill the store, so that the last record may take its last cell or
    // be one too many.
    const std::size_t cells = model::ReadFile(file, true).stream.size();
    const std::size_t around = cells == 0 ? 0 : kStoreCells / cells + data[5] % 5;
    const std::size_t times =
        std::min(kRepeatedReach / file.size() + 1, around > 2 ? around - 2 : 1);
    std::string repeated;
    repeated.reserve(times * file.size());
    for (std::size_t i = 0; i < times; ++i) repeated += file;
    file = std::move(repeated);
  }

  static auto store = std::make_unique<DiseaseStore>();
  static int inStore = -1;  // the earlier base the store still holds, after a refusal
  const DiseaseStore& earlier = EarlierBase(which);
  if (inStore != which) store->cells() = earlier.cells();
  inStore = -1;
  BlockSource source(file, data + 1, failing ? std::optional<std::size_t>(data[5]) : std::nullopt);
  std::optional<std::string> refusal;
  bool ioError = false;
  try {
    LoadDiseaseStream(*store, source, nullptr, path);
  } catch (const IoError& e) {
    ioError = true;
    refusal = e.what();
  } catch (const DataError& e) {
    refusal = e.what();
  }

  // A read that failed cuts the file where it failed; otherwise the whole file counts, however
  // far the loader chose to read it.
  const bool cut = source.failed();
  const model::Load expected =
      cut ? model::ReadFile(std::string_view(file).substr(0, source.delivered()), false)
          : model::ReadFile(file, true);
  if (refusal) {
    if (std::memcmp(store->cells().data(), earlier.cells().data(), kStoreCells) != 0) {
      Fail("a refused file changed the store");
    }
    if (expected.refusal) {
      if (ioError || *refusal != *expected.refusal) Fail("not the model's refusal");
    } else if (cut) {
      if (ioError ? *refusal != "Erreur E/S 5"
                  : (!expected.decidedRefusal || *refusal != *expected.decidedRefusal)) {
        Fail("not the failed read, nor a refusal decided before it");
      }
    } else {
      Fail("a file the model loads was refused");
    }
    inStore = which;
    return 0;
  }
  if (cut) Fail("a failed read went unnoticed");
  if (expected.refusal) Fail("a file the model refuses was loaded");

  // Kept from run to run: a fresh 650,000 bytes each time would cost more than the load.
  static std::string stream;
  stream.assign(expected.stream);
  stream.resize(model::kCells, model::kEndMark);
  if (std::memcmp(store->cells().data(), stream.data(), kStoreCells) != 0) {
    Fail("the store is not the model's stream");
  }
  // The counts only over a small base: over a full one they cost a hundred loads, and the scan
  // has a target of its own.
  if (expected.stream.size() > kCountedReach) return 0;
  for (const CountKind kind : {CountKind::ActionLines, CountKind::Diseases}) {
    if (!SameCounts(CountStore(kind, *store), CountRecords(kind, expected))) {
      Fail("a count differs from the plain loop over the records");
    }
  }
  return 0;
}
