// Fuzzes the scan: an arbitrary store image, criteria, cursor and record number, then a sequence
// of commands ("Recherche", suivante, the two counts, the menu items, "Valeur choisie", the
// initialisation's reset). After each command the console, the cursor, the record number, the
// current record and the totals must equal the model's; since the model builds every report as
// 31 empty lines, its code lines, 2 lines of name and 11 empty lines, so must the scan.
//
// The cells outside the image alternate a filler (the end mark, 0, a digit or ";") with ";", the
// filler standing right after the image: a name that runs on stops within two cells, so a run
// stays short, and only an image against the end of the store makes a name run to its last cell.
//
// Input: byte 0 places the image at the start of the store or against its end (bit 0) and
// chooses the filler (bits 1-2); bytes 1-2 give the cursor's row, 3 its column, 4-5 the record
// number, 6 the criteria's flags, 7-9 their codes, 10 the length of nameText, 11-12 that of the
// image; then nameText, the image and the commands, a byte each taken modulo 8: 0 "Recherche",
// 1-2 suivante, 3-4 the counts, 5 a menu item (the next byte), 6 "Valeur choisie" (a length byte
// and the text), 7 the reset.
#include <algorithm>  // std::equal, std::min
#include <cstddef>    // std::size_t
#include <cstdint>    // std::uint8_t
#include <cstdio>     // std::fprintf
#include <cstdlib>    // std::abort
#include <cstring>    // std::memcpy
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/store.h"
#include "scan_model.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace {

using namespace maladies;

constexpr std::size_t kMaxImage = 1024;
constexpr int kMaxCommands = 24;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "scan fuzz: %s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned Word() { return Byte() | (unsigned{Byte()} << 8); }
  std::string Bytes(std::size_t count) {
    count = std::min(count, size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr char kFillers[] = {EndMark, '\0', '5', ';'};

// The stores of each filler without an image, made once: filling 650,000 cells at every run
// would cost more than the scan.
const DiseaseStore& FilledStore(int choice) {
  static const auto stores = [] {
    auto made = std::make_unique<DiseaseStore[]>(4);
    for (int k = 0; k < 4; ++k) {
      for (std::size_t i = 0; i < kStoreCells; ++i)
        made[k].cells()[i] = i % 2 == 0 ? kFillers[k] : ';';
    }
    return made;
  }();
  return stores[choice];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  Input in(data, size);
  const std::uint8_t layout = in.Byte();
  const int fillerChoice = (layout >> 1) & 3;
  const char filler = kFillers[fillerChoice];

  ScanState scan;
  scan.ScanCursor.row = static_cast<std::int32_t>(in.Word() % (kStoreRows + 3)) - 1;
  scan.ScanCursor.column = static_cast<std::int32_t>(in.Byte() % (kStoreColumns + 2));
  scan.recordNumber = static_cast<std::int32_t>(in.Word() % 20010) - 4;

  SearchCriteria criteria;
  const std::uint8_t flags = in.Byte();
  criteria.selectBodyPart = flags & 1;
  criteria.selectLinkType = flags & 2;
  criteria.selectSystem = flags & 4;
  criteria.nameStartMode = flags & 8;
  criteria.nameCharactersMode = flags & 16;
  criteria.bodyPart = in.Byte() % 12 - 1;
  criteria.linkType = in.Byte() % 6 - 1;
  criteria.system = in.Byte() % 12 - 1;
  criteria.nameText = in.Bytes(in.Byte());
  const std::string image = in.Bytes(in.Word() % kMaxImage);
  const std::size_t offset = (layout & 1) != 0 ? kStoreCells - image.size() : 0;

  static auto store = std::make_unique<DiseaseStore>();
  store->cells() = FilledStore(fillerChoice).cells();
  std::memcpy(store->cells().data() + offset, image.data(), image.size());
  const std::size_t afterImage = offset + image.size();
  if (afterImage < kStoreCells) store->cells()[afterImage] = filler;

  std::string expected;
  model::ScanModel scanModel(
      [&](std::int32_t row, std::int32_t column) {
        const std::size_t cell = std::size_t(row - 1) * model::kColumns + std::size_t(column - 1);
        if (cell >= offset && cell < afterImage) return image[cell - offset];
        return cell == afterImage || cell % 2 == 0 ? filler : ';';
      },
      expected);
  model::Criteria criteriaModel = criteria;
  model::Scan scanState = scan;

  // One for every run: a console makes its storage, 4 MiB for this one, at its first line.
  static StringConsole console;
  console.Clear();
  CountState count;
  for (int n = 0; n < kMaxCommands && !in.empty(); ++n) {
    const std::uint8_t command = in.Byte();
    std::optional<std::string> failure;
    std::optional<std::string> expectedFailure;
    std::optional<CountKind> counted;
    std::int32_t expectedTotal = 0;
    std::optional<std::string> expectedShown;
    try {
      switch (command % 8) {
        case 0:
          StartSearch(*store, criteria, scan, console);
          break;
        case 1:
        case 2:
          ContinueSearch(*store, criteria, scan, console);
          break;
        case 3:
        case 4:
          counted = command % 8 == 3 ? CountKind::ActionLines : CountKind::Diseases;
          CountMatches(*counted, *store, criteria, scan, count, console);
          break;
        case 5: {
          const int item = in.Byte() % model::kItems;
          const auto lines = ChooseCriterion(criteria, static_cast<Choice>(item));
          const auto expectedLines = model::Choose(criteriaModel, item);
          if (!std::equal(lines.begin(), lines.end(), expectedLines.begin(), expectedLines.end())) {
            Fail("not the model's list of choices");
          }
          break;
        }
        case 6: {
          const std::string text = in.Bytes(in.Byte());
          ApplyEnteredValue(criteria, console, text);
          expected += model::Apply(criteriaModel, text);
          break;
        }
        default:
          ResetCriteria(criteria);
          model::Reset(criteriaModel);
          break;
      }
    } catch (const ConversionError& e) {
      failure = e.what();
    }
    try {
      switch (command % 8) {
        case 0:
          scanModel.Start(criteriaModel, scanState);
          break;
        case 1:
        case 2:
          scanModel.Next(criteriaModel, scanState);
          break;
        case 3:
        case 4:
          scanModel.Count(command % 8 == 4, criteriaModel, scanState, expectedTotal, expectedShown);
          break;
        default:
          break;
      }
    } catch (const model::NotADigit& e) {
      expectedFailure = e.message;
    }
    console.Flush();
    if (failure != expectedFailure) Fail("not the model's failure");
    if (console.text() != expected) Fail("not the model's console");
    if (scan != scanState) Fail("not the model's cursor, record number or record");
    if (criteria != criteriaModel) Fail("not the model's criteria");
    if (counted &&
        (count.matchCount != expectedTotal || ShownTotal(*counted, count) != expectedShown)) {
      Fail("not the model's total");
    }
  }
  return 0;
}
