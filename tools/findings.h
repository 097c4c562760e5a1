// What the window will make of a disease base, line by line. The checker reads the file with the
// window's own loader, then walks the store as the window's own scan does, handing it every record
// it fails on, so that the two can never disagree. One function for each kind of finding.
//
// Most files are what the program writes: every line a record followed by CR LF. For them the
// loader's fast reading is enough, and a look at the file shows that it is nothing but its records.
// Any other file is read again with the loader telling of every line as it reads it.
#pragma once

#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, std::uint16_t, std::uint64_t
#include <filesystem>
#include <memory>  // std::unique_ptr
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/loader.h"
#include "base/store.h"
#include "search/count.h"

namespace maladies::check {

struct Finding {
  std::size_t line;     // as the window counts them, from 1; 0 for the file as a whole
  std::string message;  // UTF-8
};

class Checker final : private LineObserver {
 public:
  // Reads and checks the file. Throws IoError, with the message of the window's box, when the
  // file cannot be read.
  explicit Checker(const std::filesystem::path& file);

  // In the order of their lines.
  const std::vector<Finding>& findings() const { return findings_; }

  std::size_t records() const { return records_; }
  std::size_t cells() const { return cells_; }
  // The message of the window's box when it refuses the file (Windows-1252).
  const std::optional<std::string>& refusal() const { return refusal_; }
  // What « Nombre maladies » gives with every criterion "for all": its total, unless it stops on
  // the message of a code that is not a digit (Windows-1252).
  std::int32_t diseases() const { return count_.matchCount; }
  const std::optional<std::string>& diseasesFailure() const { return diseasesFailure_; }

 private:
  bool ReadAsItsRecords(const std::filesystem::path& file);
  void ReadLineByLine(const std::filesystem::path& file);

  // Told by the loader, line by line.
  void Line(const FileLine& line) override;
  void EndOfFileByte(std::uint64_t offset, std::size_t lineNumber) override;

  void CountRecord(std::size_t line, std::size_t cells);
  std::size_t LineOf(std::size_t record) const;
  void Add(std::size_t line, std::string message);

  // Each record, on its line.
  void EndMarkFirst(std::size_t record, std::string_view text);
  void UndefinedByte(std::size_t line, std::string_view text);
  void LineFeedInName(std::size_t line, std::string_view text);
  void ControlInName(std::size_t line, std::string_view text);

  // Each line, as the loader tells of it. `feed`: where the first line feed after the ";" stands.
  void RefusedLine(const FileLine& line);
  void RecordPastTheStore(const FileLine& line);
  bool LineFeedsOnly(const FileLine& line);
  void LineFeedAfter(const FileLine& line, std::size_t feed);
  void TextAfter(const FileLine& line, std::size_t feed);

  // The file as a whole, once read.
  void RecordsHiddenByEndMarks();
  void RecordsPastTheReach();
  void TextAfterOnLines();
  void BytesAfterEndOfFile(const std::filesystem::path& file);
  void NoRecord();

  // Each record as the search sees it.
  void ScanRecords();
  struct Codes;
  void NotADigit(std::size_t record, std::size_t firstCell);
  void BodyPartZero(std::size_t record, const Codes& codes);
  void DigitsWithoutSentence(std::size_t record, const Codes& codes);
  void CountDisease(const Codes& codes, std::string_view name);
  class NameRuns;
  void NameComesBack(std::size_t record, std::string_view name, NameRuns& runs);

  std::vector<Finding> findings_;
  std::unique_ptr<DiseaseStore> store_;  // none once the file is refused
  std::optional<std::string> refusal_;

  std::size_t lines_ = 0;  // read, empty lines included
  std::size_t records_ = 0;
  std::size_t cells_ = 0;
  // The line of a record is its index plus an offset that only empty lines change: kept for the
  // records where it changes, not for each record.
  struct Shift {
    std::size_t record;
    std::size_t offset;
  };
  std::vector<Shift> shifts_;
  std::size_t offset_ = 1;

  bool carriageReturns_ = false;  // a line so far ended with one
  bool lineFeedAfter_ = false;    // its finding is made
  std::size_t textAfter_ = 0;     // lines with text after their ";"
  std::size_t firstTextAfter_ = 0;
  std::vector<std::size_t> endMarks_;           // the records that start with 0xA7
  std::optional<std::uint64_t> endOfFileByte_;  // where 0x1A stopped the reading
  std::size_t endOfFileLine_ = 0;

  // « Nombre maladies »: its state, and whether it goes on.
  CountState count_;
  bool counting_ = true;
  std::optional<std::string> diseasesFailure_;  // as the error box shows it
};

}  // namespace maladies::check
