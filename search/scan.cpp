#include "search/scan.h"

#include <string>

#include "base/failure.h"
#include "search/console.h"
#include "search/criteria.h"
#include "search/report.h"

namespace maladies {
namespace {

// The message for a code that is not a digit. A control character, such as the 0 of a
// store never loaded, would be invisible in the box, so it is shown by its code.
[[noreturn]] void ThrowNotADigit(char cell) {
  const auto byte = static_cast<unsigned char>(cell);
  const std::string shown = byte < 0x20 ? "#" + std::to_string(byte) : std::string(1, cell);
  throw ConversionError("'" + shown + "' n'est pas une valeur enti\xE8re correcte");
}

std::int32_t DigitValue(char cell) {
  if (cell < '0' || cell > '9') ThrowNotADigit(cell);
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

// Decodes the record at the cursor and tells whether it matches, tracing each step. The fields
// are stored as they are decoded, so a failure keeps those already read.
bool ReadRecord(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                Console& console) {
  DiseaseRecord& record = scan.CurrentRecord;
  StorePosition& cursor = scan.ScanCursor;
  bool matches = true;

  record.bodyPart = DigitValue(store.Read(cursor));
  if (criteria.bodyPart != kAllBodyParts && criteria.bodyPart != record.bodyPart) matches = false;
  cursor = Advance(cursor);
  console.WriteLine("corps fait");

  record.linkType = DigitValue(store.Read(cursor));
  if (criteria.linkType != kAllLinkTypes && criteria.linkType != record.linkType) matches = false;
  cursor = Advance(cursor);

  record.system = DigitValue(store.Read(cursor));
  if (criteria.system != kAllSystems && criteria.system != record.system) matches = false;
  cursor = Advance(cursor);
  console.WriteLine("systeme fait");

  record.diagnostic = DigitValue(store.Read(cursor));
  record.name.clear();
  char cell;
  do {
    cursor = Advance(cursor);
    cell = store.Read(cursor);
    if (record.name.size() < kNameReach) record.name.push_back(cell);
  } while (cell != ';' && IsInStore(cursor));
  console.WriteLine(record.name);

  if (!NameMatches(criteria, record.name)) matches = false;
  console.WriteLine("orthographe maladie faite");
  cursor = Advance(cursor);
  return matches;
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
    console.WriteNumberLine("maladie numero : ", scan.recordNumber);
    bool matches = true;
    if (store.Read(scan.ScanCursor) == EndMark || scan.recordNumber > kScanReach) {
      SetEndOfData(scan.CurrentRecord);
    } else {
      matches = ReadRecord(store, criteria, scan, console);
    }
    console.WriteLine("impression");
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
