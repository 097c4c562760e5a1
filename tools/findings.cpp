#include "tools/findings.h"

#include <algorithm>  // std::stable_sort, std::find_if, std::upper_bound, std::min
#include <array>
#include <bit>         // std::bit_ceil
#include <cstring>     // std::memchr, std::memcpy, memrchr
#include <functional>  // std::hash
#include <system_error>

#include "base/failure.h"
#include "base/windows1252.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/error_box.h"
#include "search/report.h"
#include "search/scan.h"
#include "tools/output.h"
#include "tools/plain_file.h"

namespace maladies::check {
namespace {

constexpr std::array<std::string_view, kCodeCells> kCodeNames = {"partie du corps", "type de lien",
                                                                 "système", "diagnostic"};
constexpr auto kReach = static_cast<std::size_t>(kScanReach);

std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Hex(unsigned char byte) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  return {'0', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

// Whether a byte is 0x80 or above, looked at eight at a time: most bases are plain ASCII.
bool HasHighByte(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t at = 0;
  for (; at + sizeof bits <= text.size(); at += sizeof bits) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    bits |= word;
  }
  for (; at < text.size(); ++at) bits |= static_cast<unsigned char>(text[at]);
  return (bits & 0x8080808080808080) != 0;
}

}  // namespace

// The four codes of a record, as the scan decodes them.
struct Checker::Codes {
  std::int32_t values[kCodeCells];
  std::int32_t bodyPart() const { return values[0]; }
};

// The runs of one name, record after record: a name that comes back after another one is a
// disease that « Nombre maladies » counts twice. A table made once, with room for every record
// the search reaches, holds where each name first stood in the store.
class Checker::NameRuns {
 public:
  NameRuns(const char* cells, std::size_t records)
      : cells_(cells), slots_(std::bit_ceil(std::max<std::size_t>(2 * records, 16))) {}

  // The first record of this name, when an earlier run had it.
  std::optional<std::size_t> Next(std::string_view name, std::size_t record) {
    if (name == last_) return std::nullopt;
    last_ = name;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(name)&mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.size == 0) {
        slot = {static_cast<std::uint32_t>(name.data() - cells_),
                static_cast<std::uint16_t>(record), static_cast<std::uint8_t>(name.size())};
        return std::nullopt;
      }
      if (name == std::string_view(cells_ + slot.cell, slot.size)) return slot.record;
    }
  }

 private:
  // A name is at most 200 cells and the search reaches 6301 records; size 0 is a free slot, as a
  // name holds at least its ";".
  struct Slot {
    std::uint32_t cell;
    std::uint16_t record;
    std::uint8_t size;
  };
  static_assert(kReach <= 0xFFFF && kLineReach <= 0xFF && kStoreCells <= 0xFFFFFFFF);

  const char* const cells_;
  std::vector<Slot> slots_;
  std::string_view last_;
};

Checker::Checker(const std::filesystem::path& file) : store_(std::make_unique<DiseaseStore>()) {
  if (!ReadAsItsRecords(file)) ReadLineByLine(file);
  RecordsHiddenByEndMarks();
  RecordsPastTheReach();
  TextAfterOnLines();
  BytesAfterEndOfFile(file);
  // A refused file leaves no base to search.
  if (store_) ScanRecords();
  NoRecord();
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

// The fast reading, kept when the file is nothing but its records with CR LF: then each line is
// a record, and only the records' own bytes can hold a finding.
bool Checker::ReadAsItsRecords(const std::filesystem::path& file) {
  const std::optional<PlainFile> plain = LoadPlainFile(*store_, file);
  if (!plain) return false;
  const std::uint64_t bytes = plain->bytes;
  // Each line is its record and a CR LF, and the end marks fill the store after the last ";".
  const char* const cells = store_->cells().data();
  const auto* const last = static_cast<const char*>(::memrchr(cells, ';', kStoreCells));
  cells_ = last == nullptr ? 0 : static_cast<std::size_t>(last - cells) + 1;
  if (bytes < cells_ || (bytes - cells_) % 2 != 0) return false;
  records_ = static_cast<std::size_t>((bytes - cells_) / 2);
  if (!plain->recordBytes) return true;
  const std::string_view records(cells, cells_);
  std::size_t record = 0;
  for (std::size_t first = 0; first < records.size(); ++record) {
    const std::size_t last = records.find(';', first);
    const std::string_view text = records.substr(first, last + 1 - first);
    EndMarkFirst(record, text);
    UndefinedByte(record + 1, text);
    ControlInName(record + 1, text);
    LineFeedInName(record + 1, text);
    first = last + 1;
  }
  return true;
}

void Checker::ReadLineByLine(const std::filesystem::path& file) {
  try {
    LoadDiseaseFile(*store_, file, this);
  } catch (const DataError& error) {
    refusal_ = WithFullStop(error.what());
    store_.reset();
  }
}

void Checker::Line(const FileLine& line) {
  lines_ = line.number;
  if (line.end == LineEnd::CarriageReturn) carriageReturns_ = true;
  if (line.end == LineEnd::Refused) {
    RefusedLine(line);
    return;
  }
  if (line.recordCell == std::string_view::npos) {
    // A line with a ";" but no cell is the record the store has no room for; the other lines
    // without a record are the empty ones.
    if (line.semicolon != std::string_view::npos) RecordPastTheStore(line);
    return;
  }
  CountRecord(line.number, line.recordCell + line.semicolon + 1);
  const std::string_view text = line.head.substr(0, line.semicolon + 1);
  EndMarkFirst(records_ - 1, text);
  UndefinedByte(line.number, text);
  ControlInName(line.number, text);
  if (LineFeedsOnly(line)) return;
  LineFeedInName(line.number, text);
  const std::size_t feed = line.head.find('\n', line.semicolon);
  LineFeedAfter(line, feed);
  TextAfter(line, feed);
}

void Checker::EndOfFileByte(std::uint64_t offset, std::size_t lineNumber) {
  endOfFileByte_ = offset;
  endOfFileLine_ = lineNumber;
}

void Checker::CountRecord(std::size_t line, std::size_t cells) {
  const std::size_t record = records_++;
  cells_ = cells;
  if (line != record + offset_) {
    offset_ = line - record;
    shifts_.push_back({record, offset_});
  }
}

std::size_t Checker::LineOf(std::size_t record) const {
  const auto after =
      std::upper_bound(shifts_.begin(), shifts_.end(), record,
                       [](std::size_t index, const Shift& shift) { return index < shift.record; });
  return record + (after == shifts_.begin() ? 1 : std::prev(after)->offset);
}

void Checker::Add(std::size_t line, std::string message) {
  findings_.push_back({line, std::move(message)});
}

void Checker::EndMarkFirst(std::size_t record, std::string_view text) {
  if (text.front() == EndMark) endMarks_.push_back(record);
}

void Checker::UndefinedByte(std::size_t line, std::string_view text) {
  if (!HasHighByte(text)) return;
  const auto undefined = std::find_if(text.begin(), text.end(), IsUnassigned);
  if (undefined == text.end()) return;
  Add(line, "octet " + Hex(static_cast<unsigned char>(*undefined)) + " au caractère " +
                std::to_string(undefined - text.begin() + 1) +
                " : Windows-1252 ne lui donne aucun caractère");
}

void Checker::LineFeedInName(std::size_t line, std::string_view text) {
  const std::size_t feed = text.find('\n');
  if (feed == std::string_view::npos) return;
  Add(line, "saut de ligne (LF) seul dans le nom, au caractère " + std::to_string(feed + 1) +
                " : le nom s'imprime sur deux lignes de la console");
}

// The console writes a name byte for byte: a control character in it reaches the terminal, which
// may take it for a command (ESC starts one). The line feed has a finding of its own.
void Checker::ControlInName(std::size_t line, std::string_view text) {
  if (text.size() <= kCodeCells) return;
  const auto control = std::find_if(text.begin() + kCodeCells, text.end(), [](char byte) {
    return byte != '\n' && (static_cast<unsigned char>(byte) < 0x20 || byte == '\x7F');
  });
  if (control == text.end()) return;
  std::string shown;
  AppendByItsCode(shown, *control);
  Add(line, "caractère de contrôle " + shown + " dans le nom, au caractère " +
                std::to_string(control - text.begin() + 1) +
                " : la console l'écrit tel quel, et le terminal peut y voir une commande");
}

void Checker::RefusedLine(const FileLine& line) {
  std::string what;
  if (line.head.find_first_not_of(" \t") == std::string_view::npos) {
    what = "ligne de blancs";
  } else if (line.length >= kLineReach) {
    what = "aucun « ; » dans les " + std::to_string(kLineReach) + " premiers caractères";
    // A line that starts like a record has a name that runs past them.
    if (CodesAreDigits(line.head)) what += " : le nom est trop long";
  } else {
    what = "aucun « ; » sur la ligne";
  }
  Add(line.number, what + " : la fenêtre refuse tout le fichier (la suite n'est pas vérifiée)");
}

void Checker::RecordPastTheStore(const FileLine& line) {
  Add(line.number, "la base dépasse ici les " + std::to_string(kStoreCells) +
                       " caractères qu'elle peut tenir : la fenêtre refuse tout le fichier");
}

// A file saved with line feeds alone is one line for the window, which ends no line at them: one
// finding says so, and none for the line feeds it holds.
bool Checker::LineFeedsOnly(const FileLine& line) {
  if (line.end == LineEnd::CarriageReturn || carriageReturns_ ||
      line.head.find('\n') == std::string_view::npos) {
    return false;
  }
  // No line has ended before it: it is the first, and its record is the only one.
  Add(line.number,
      "le fichier n'a que des sauts de ligne (LF), que la fenêtre ne prend pas pour des fins de "
      "ligne : elle n'en charge que le premier enregistrement ; « maladies-check --corriger "
      "FICHIER » le corrige");
  return true;
}

void Checker::LineFeedAfter(const FileLine& line, std::size_t feed) {
  if (lineFeedAfter_ || feed == std::string_view::npos) return;
  lineFeedAfter_ = true;
  Add(line.number,
      "saut de ligne (LF) seul après le « ; » : la fenêtre n'y voit pas de fin de ligne, et ce qui "
      "suit n'est jamais lu ; mettez CR LF");
}

// Text after the ";" up to a line feed: what follows a line feed is the line feed's finding.
void Checker::TextAfter(const FileLine& line, std::size_t feed) {
  const std::size_t after = line.semicolon + 1;
  if (feed == std::string_view::npos ? line.length == after : feed == after) return;
  if (textAfter_++ == 0) firstTextAfter_ = line.number;
}

void Checker::RecordsHiddenByEndMarks() {
  for (const std::size_t record : endMarks_) {
    // Those past the reach are hidden by it already.
    const std::size_t reached = std::min(records_, kReach);
    const std::size_t hidden = record < reached ? reached - record - 1 : 0;
    Add(LineOf(record),
        "l'enregistrement commence par l'octet 0xA7 (§) : la recherche y voit la fin des données "
        "et n'atteint jamais " +
            Count(hidden, "enregistrement qui suit", "enregistrements qui suivent"));
  }
}

void Checker::RecordsPastTheReach() {
  if (records_ <= kReach) return;
  const std::size_t unseen = records_ - kReach;
  Add(LineOf(kReach),
      "enregistrement " + std::to_string(kReach + 1) + " : une recherche n'examine que les " +
          std::to_string(kReach) + " premiers ; " +
          (unseen == 1   ? std::string("celui-ci n'est jamais atteint")
           : unseen == 2 ? std::string("celui-ci et le suivant ne sont jamais atteints")
                         : "celui-ci et les " + std::to_string(unseen - 1) +
                               " suivants ne sont jamais atteints"));
}

void Checker::TextAfterOnLines() {
  if (textAfter_ == 0) return;
  Add(firstTextAfter_, "du texte suit le « ; » (ici et sur " +
                           Count(textAfter_, "ligne", "lignes") + " en tout) : il n'est jamais lu");
}

void Checker::BytesAfterEndOfFile(const std::filesystem::path& file) {
  if (!endOfFileByte_) return;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size <= *endOfFileByte_ + 1) return;
  const std::uintmax_t after = size - *endOfFileByte_ - 1;
  Add(endOfFileLine_, "l'octet 0x1A (Ctrl-Z) termine le fichier : les " +
                          Count(after, "octet qui suit n'est", "octets qui suivent ne sont") +
                          " jamais lu" + (after == 1 ? "" : "s"));
}

// Said only when nothing else explains it: a file refused, or cut at its first byte, has its own
// finding already.
void Checker::NoRecord() {
  if (records_ != 0 || !findings_.empty()) return;
  const bool empty = lines_ == 0 && !endOfFileByte_;
  Add(0, std::string(empty ? "le fichier est vide" : "aucun enregistrement dans le fichier") +
             " : la fenêtre en fait une base vide, où aucune recherche ne trouve rien");
}

// Walks the records as the window's search does with every criterion "for all", one at a time.
// A record whose codes are digits is read as the scan reads it; one whose codes fail is handed
// to the scan itself, so that the message and the cell are the window's.
void Checker::ScanRecords() {
  const char* const cells = store_->cells().data();
  NameRuns runs(cells, std::min(records_, kReach));
  std::size_t first = 0;
  for (std::size_t record = 0; record < kReach && first < kStoreCells && cells[first] != EndMark;
       ++record) {
    // Every record the loader lays in the store ends with its ";".
    const auto* const end =
        static_cast<const char*>(std::memchr(cells + first, ';', kStoreCells - first));
    if (end == nullptr) break;
    const std::string_view text(cells + first, static_cast<std::size_t>(end - cells) + 1 - first);
    if (CodesAreDigits({cells + first, kStoreCells - first})) {
      Codes codes{};
      for (std::size_t code = 0; code < kCodeCells; ++code) codes.values[code] = text[code] - '0';
      BodyPartZero(record, codes);
      DigitsWithoutSentence(record, codes);
      CountDisease(codes, text.substr(kCodeCells));
    } else {
      NotADigit(record, first);
    }
    // A record whose code fails is still one of its disease's lines; one too short to hold a
    // name is none, and breaks no run.
    if (text.size() > kCodeCells) NameComesBack(record, text.substr(kCodeCells), runs);
    first += text.size();
  }
}

void Checker::NotADigit(std::size_t record, std::size_t firstCell) {
  SearchCriteria criteria;
  ResetCriteria(criteria);
  ScanState scan;
  scan.ScanCursor = PositionOfCell(firstCell);
  scan.recordNumber = static_cast<std::int32_t>(record) + 1;
  DiscardingConsole console;
  try {
    ScanToNextMatch(*store_, criteria, scan, console);
  } catch (const ConversionError& error) {
    // The cursor stays on the cell that failed, within the record it started.
    const std::size_t cell = CellIndex(scan.ScanCursor) - firstCell + 1;
    Add(LineOf(record), "le code du caractère " + std::to_string(cell) +
                            " n'est pas un chiffre : toute recherche qui atteint cette ligne "
                            "s'arrête sur " +
                            Quoted(WithFullStop(error.what())));
    // The count stops there too, unless it has ended before.
    if (counting_) diseasesFailure_ = WithFullStop(error.what());
    counting_ = false;
  }
}

void Checker::BodyPartZero(std::size_t record, const Codes& codes) {
  if (codes.bodyPart() != 0) return;
  Add(LineOf(record),
      "partie du corps 0 : « Nombre d'actions maladies » et « Nombre maladies » s'arrêtent à "
      "cette ligne comme à la fin des données");
}

void Checker::DigitsWithoutSentence(std::size_t record, const Codes& codes) {
  // A body part 0 has its own finding.
  for (std::size_t code = codes.bodyPart() == 0 ? 1 : 0; code < kCodeCells; ++code) {
    if (PrintsSentence(code, codes.values[code])) continue;
    Add(LineOf(record), "le chiffre " + std::to_string(codes.values[code]) + " (" +
                            std::string(kCodeNames[code]) + ", caractère " +
                            std::to_string(code + 1) + ") n'a pas de phrase dans le rapport");
  }
}

// « Nombre maladies » with every criterion "for all" stops on each record, and counts it by the
// count's own rule, until a body part 0 ends the pass.
void Checker::CountDisease(const Codes& codes, std::string_view name) {
  if (!counting_) return;
  maladies::CountRecord(CountKind::Diseases, codes.bodyPart(), name, count_);
  counting_ = codes.bodyPart() != 0;
}

void Checker::NameComesBack(std::size_t record, std::string_view name, NameRuns& runs) {
  const std::optional<std::size_t> first = runs.Next(name, record);
  if (!first) return;
  Add(LineOf(record), Quoted(name.substr(0, name.size() - 1)) +
                          " revient après une autre maladie (déjà à la ligne " +
                          std::to_string(LineOf(*first)) +
                          ") : « Nombre maladies » le compte deux fois");
}

}  // namespace maladies::check
