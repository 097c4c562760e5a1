// The counting commands: a whole pass of the scan, counting the matching records or the
// diseases they belong to (a disease being a run of consecutive matches with one name).
#pragma once

#include <cstdint>  // std::int32_t
#include <optional>
#include <string>
#include <string_view>

namespace maladies {

class Console;
class DiseaseStore;
struct ScanState;
struct SearchCriteria;

enum class CountKind : std::uint8_t { ActionLines, Diseases };

// Lives as long as the program, shared by both commands.
struct CountState {
  std::int32_t matchCount = 0;
  std::string lastName;  // the name of the last disease counted
  // False while a pass has reached no total yet: when its very first search fails, there is no
  // total to show, and what showed one before keeps it.
  bool totalShown = false;

  friend bool operator==(const CountState&, const CountState&) = default;
};

// The line that shows a total, such as "3 maladies sélectionnées".
std::string TotalLine(CountKind kind, std::int32_t total);

// The total to show once a pass has ended or failed: the last one it reached, if any.
std::optional<std::string> ShownTotal(CountKind kind, const CountState& count);

// A pass's rule for each record it stops on: counted when it is a real match, not the end of the
// data; for diseases, only when its name differs from that of the last one counted. The pass
// ends at a record whose body-part code is 0.
void CountRecord(CountKind kind, std::int32_t bodyPart, std::string_view name, CountState& count);

// Runs a pass from the first record to the end of the data, or to a match whose body-part code
// is 0, keeping the running total in count after the first search and after every match.
void CountMatches(CountKind kind, const DiseaseStore& store, const SearchCriteria& criteria,
                  ScanState& scan, CountState& count, Console& console);

}  // namespace maladies
