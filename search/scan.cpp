#include "search/scan.h"

#include <algorithm>  // std::min
#include <string>

#include "base/failure.h"
#include "base/windows1252.h"
#include "search/console.h"
#include "search/criteria.h"
#include "search/internal/bytes.h"
#include "search/report.h"

namespace maladies {
namespace {

// The message for a code that is not a digit; the 0 of a store never loaded is shown by its
// code like any other invisible byte.
[[noreturn]] void ThrowNotADigit(char cell) {
  std::string message = "'";
  if (IsShownByItsCode(cell)) {
    AppendByItsCode(message, cell);
  } else {
    message += cell;
  }
  message += "' n'est pas une valeur entière correcte"_cp1252;
  throw ConversionError(message);
}

constexpr FixedLines<32> kCodesDone = FixedLines<32>().Line("corps fait").Line("systeme fait");
constexpr FixedLines<48> kNameDone =
    FixedLines<48>().Line("orthographe maladie faite").Line("impression");

std::int32_t DigitValue(char cell) {
  if (!IsCodeDigit(cell)) ThrowNotADigit(cell);
  return cell - '0';
}

bool NameMatches(const SearchCriteria& criteria, std::string_view name) {
  const std::string_view wanted = criteria.nameText;
  if (criteria.nameStartMode && !wanted.empty() && !name.starts_with(wanted)) return false;
  if (criteria.nameCharactersMode &&
      (wanted.empty() || name.find(wanted) == std::string_view::npos)) {
    return false;
  }
  return true;
}

bool CodesMatch(const SearchCriteria& criteria, const DiseaseRecord& record) {
  return (criteria.bodyPart == kAllBodyParts || criteria.bodyPart == record.bodyPart) &&
         (criteria.linkType == kAllLinkTypes || criteria.linkType == record.linkType) &&
         (criteria.system == kAllSystems || criteria.system == record.system);
}

// Reads the name that follows the diagnostic cell at `diagnostic`: every cell up to the first
// ";" (kept in the name) or, without one, to the last cell of the store and then the end mark
// that lies beyond it. Only the first 200 characters are kept. Returns the index of the last
// cell read, which is one past the store when no ";" was found.
std::size_t ReadName(const DiseaseStore& store, std::size_t diagnostic, std::string& name) {
  const char* const cells = store.cells().data();
  const std::size_t first = diagnostic + 1;
  const char* found =
      first < kStoreCells ? FindByte(cells + first, cells + kStoreCells, ';') : nullptr;
  if (found) {
    const auto last = static_cast<std::size_t>(found - cells);
    AssignBytes(name, cells + first, std::min(last + 1 - first, kNameReach));
    return last;
  }
  AssignBytes(name, cells + first, std::min(kStoreCells - first, kNameReach));
  if (name.size() < kNameReach) name.push_back(EndMark);
  return kStoreCells;
}

constexpr std::string_view kNumberPrefix = "maladie numero : ";

// The four codes of the record at the cursor, when they are all digits in the store. The cursor
// is on a cell of the store: a position outside reads as the end mark, which ends the data
// before a record is read.
const char* DigitCodes(const DiseaseStore& store, StorePosition cursor) {
  const std::size_t start = CellIndex(cursor);
  const char* const codes = store.cells().data() + start;
  return CodesAreDigits({codes, kStoreCells - start}) ? codes : nullptr;
}

// Decodes a record whose codes are digits and tells whether it matches, writing its trace in
// one batch.
bool ReadRecord(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                const char* codes, Console& console) {
  DiseaseRecord& record = scan.CurrentRecord;
  record.bodyPart = codes[0] - '0';
  record.linkType = codes[1] - '0';
  record.system = codes[2] - '0';
  record.diagnostic = codes[3] - '0';
  const std::size_t diagnostic = CellIndex(scan.ScanCursor) + 3;
  const std::size_t last = ReadName(store, diagnostic, record.name);
  Console::Batch(console, Console::Batch::NumberLineMost(kNumberPrefix) + kCodesDone.kCapacity +
                              record.name.size() + 1 + kNameDone.kCapacity)
      .NumberLine(kNumberPrefix, scan.recordNumber)
      .Lines(kCodesDone)
      .Line(record.name)
      .Lines(kNameDone)
      .Done();
  scan.ScanCursor = PositionOfCell(last + 1);
  return CodesMatch(criteria, record) && NameMatches(criteria, record.name);
}

// A record with a code that is not a digit: the trace and the fields go as far as the codes
// before it, and the cursor stays on the cell that fails.
[[noreturn]] void FailOnCodes(const DiseaseStore& store, ScanState& scan, Console& console) {
  DiseaseRecord& record = scan.CurrentRecord;
  StorePosition& cursor = scan.ScanCursor;
  console.WriteNumberLine(kNumberPrefix, scan.recordNumber);
  record.bodyPart = DigitValue(store.Read(cursor));
  cursor = Advance(cursor);
  console.WriteLine("corps fait");
  record.linkType = DigitValue(store.Read(cursor));
  cursor = Advance(cursor);
  record.system = DigitValue(store.Read(cursor));
  cursor = Advance(cursor);
  console.WriteLine("systeme fait");
  // The three before it were digits, so this one is not: a digit here, in the store, would have
  // made all four digits.
  ThrowNotADigit(store.Read(cursor));
}

void SetEndOfData(DiseaseRecord& record) {
  record.bodyPart = kEndOfDataBodyPart;
  record.linkType = kEndOfDataLinkType;
  record.system = kEndOfDataSystem;
  record.diagnostic = kEndOfDataDiagnostic;
  record.name.assign(kEndOfDataName);
}

}  // namespace

void ScanToNextMatch(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                     Console& console) {
  for (;;) {
    bool matches = true;
    if (store.Read(scan.ScanCursor) == EndMark || scan.recordNumber > kScanReach) {
      console.WriteNumberLine(kNumberPrefix, scan.recordNumber);
      SetEndOfData(scan.CurrentRecord);
      console.WriteLines("impression\n");
    } else if (const char* codes = DigitCodes(store, scan.ScanCursor)) {
      matches = ReadRecord(store, criteria, scan, codes, console);
    } else {
      FailOnCodes(store, scan, console);
    }
    if (matches) PrintMatchReport(console, scan.CurrentRecord);
    ++scan.recordNumber;
    if (matches) return;
  }
}

void StartSearch(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                 Console& console) {
  console.WriteLine("Un instant, je cherche");
  scan.ScanCursor = {1, 1};
  scan.recordNumber = 1;
  ScanToNextMatch(store, criteria, scan, console);
}

void ContinueSearch(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                    Console& console) {
  if (scan.recordNumber < kContinueLimit) ScanToNextMatch(store, criteria, scan, console);
}

}  // namespace maladies
