// The record scan: walks the store record by record from a cursor, decodes each record, tests it
// against the criteria, traces its progress on the console and stops at the first match, which
// it reports. The end of the data is reported like a match, as a fixed record.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <string>
#include <string_view>

#include "base/store.h"

namespace maladies {

class Console;
struct SearchCriteria;

inline constexpr std::int32_t kScanReach = 6301;       // records examined in one pass at most
inline constexpr std::int32_t kContinueLimit = 20000;  // recordNumber from which suivante rests
inline constexpr std::size_t kNameReach = 200;

inline constexpr std::size_t kCodeCells = 4;  // body part, link type, system, diagnostic

// A code cell that the scan reads as a digit.
constexpr bool IsCodeDigit(char cell) { return cell >= '0' && cell <= '9'; }

// Whether the cells hold a record's four codes, each a digit, as the scan reads them at once.
constexpr bool CodesAreDigits(std::string_view cells) {
  return cells.size() >= kCodeCells && IsCodeDigit(cells[0]) && IsCodeDigit(cells[1]) &&
         IsCodeDigit(cells[2]) && IsCodeDigit(cells[3]);
}

// A decoded record; the name keeps its closing ";".
struct DiseaseRecord {
  std::int32_t bodyPart = 0;
  std::int32_t linkType = 0;
  std::int32_t system = 0;
  std::int32_t diagnostic = 0;
  std::string name;

  friend bool operator==(const DiseaseRecord&, const DiseaseRecord&) = default;
};

inline constexpr std::int32_t kEndOfDataBodyPart = 0;
inline constexpr std::int32_t kEndOfDataLinkType = 3;
inline constexpr std::int32_t kEndOfDataSystem = 0;
inline constexpr std::int32_t kEndOfDataDiagnostic = 3;
inline constexpr std::string_view kEndOfDataName =
    "Vous avez visualise toutes les maladies considerees";

// Where a pass stands. The cursor starts on the first cell so that suivante before any
// "Recherche" runs the scan from the first record.
struct ScanState {
  StorePosition ScanCursor{1, 1};
  std::int32_t recordNumber = 1;
  DiseaseRecord CurrentRecord;

  friend bool operator==(const ScanState&, const ScanState&) = default;
};

// Examines records until one matches or the data ends, leaving the cursor on the record after
// it. A code cell that is not a digit throws ConversionError with the cursor left on that cell.
void ScanToNextMatch(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                     Console& console);

// "Un instant, je cherche", then a new pass from the first record.
void StartSearch(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                 Console& console);

// The next match of the pass; nothing at all once recordNumber has reached 20000.
void ContinueSearch(const DiseaseStore& store, const SearchCriteria& criteria, ScanState& scan,
                    Console& console);

}  // namespace maladies
