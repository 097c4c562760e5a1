/*
 * Counts by moving one shared scan state from match to match and judging the record it stops on
 * after each move. The running total stays in the caller's CountState, so ShownTotal can still
 * word the last one reached if a later search throws.
 */
#include "search/count.h"

#include <string_view>

#include "base/windows1252.h"
#include "search/scan.h"

namespace maladies {
namespace {

constexpr std::string_view kActionLinesSuffix =
    " ligne(s) d'actions des maladies sélectionnées"_cp1252;
constexpr std::string_view kDiseasesSuffix = " maladies sélectionnées"_cp1252;

}  // namespace

// A name is never empty: it holds at least its ";".
void CountRecord(CountKind kind, std::int32_t bodyPart, std::string_view name, CountState& count) {
  if (bodyPart == 0) return;
  if (kind == CountKind::Diseases) {
    // Only neighbours are compared: names A, A, B, A count as 3.
    if (name == count.lastName) return;
    count.lastName = name;
  }
  ++count.matchCount;
}

std::string TotalLine(CountKind kind, std::int32_t total) {
  std::string line = std::to_string(total);
  line.append(kind == CountKind::ActionLines ? kActionLinesSuffix : kDiseasesSuffix);
  return line;
}

std::optional<std::string> ShownTotal(CountKind kind, const CountState& count) {
  if (!count.totalShown) return std::nullopt;
  return TotalLine(kind, count.matchCount);
}

void CountMatches(CountKind kind, const DiseaseStore& store, const SearchCriteria& criteria,
                  ScanState& scan, CountState& count, Console& console) {
  count.matchCount = 0;
  // An empty name equals no record's name, so the first match always counts as a new disease.
  count.lastName.clear();
  count.totalShown = false;
  StartSearch(store, criteria, scan, console);
  CountRecord(kind, scan.CurrentRecord.bodyPart, scan.CurrentRecord.name, count);
  // Set only once the first search has returned; if it throws, ShownTotal gives nothing rather
  // than a 0.
  count.totalShown = true;
  while (scan.CurrentRecord.bodyPart != 0) {
    ScanToNextMatch(store, criteria, scan, console);
    CountRecord(kind, scan.CurrentRecord.bodyPart, scan.CurrentRecord.name, count);
  }
}

}  // namespace maladies
