// A plain model of the data file for the loader's tests and the fuzz targets, written from the
// format's rules without the loader: lines end at a carriage return (with one line feed of their
// own), 0x1A ends the file, only the first 200 characters of a line count, a record runs to its
// first ";". An empty line holds no record; any other line without ";" in its reach refuses the
// file, and so do records beyond the 650,000 cells of the store.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <optional>
#include <string>
#include <string_view>

#include "base/windows1252.h"

namespace maladies::model {

// The store: 6500 rows of 100 cells, the end mark in every cell after the last record.
constexpr std::int32_t kRows = 6500;
constexpr std::int32_t kColumns = 100;
constexpr std::size_t kCells = 650000;
constexpr char kEndMark = '\xA7';

// A small base for the store to hold before a load, so that a refused load is seen to keep it.
inline constexpr std::string_view kEarlierBase = "4203EARLIER;\r\n3112RECORDS;\r\n";

struct Load {
  std::string stream;                  // the records end to end, each with its ";"
  std::optional<std::string> refusal;  // the message, when the file is refused
  // Only for a file cut short (a read that failed): the last line had begun, and what it holds
  // already decides its refusal whatever comes after, so a loader may refuse it before its end.
  std::optional<std::string> decidedRefusal;
};

inline std::string NoSemicolon(std::size_t line) {
  return "Ligne " + std::to_string(line) +
         std::string(" sans ';' dans ses 200 premiers caractères"_cp1252);
}

inline std::string TooLarge() {
  return std::string("Base trop grande : plus de 650000 caractères"_cp1252);
}

// The file as far as it goes; complete says whether that is its end (or the bytes stop at a
// failed read, in which case the last line may still go on).
inline Load ReadFile(std::string_view bytes, bool complete) {
  Load load;
  if (const auto eof = bytes.find('\x1A'); eof != std::string_view::npos) {
    bytes = bytes.substr(0, eof);
    complete = true;
  }
  std::size_t number = 0;
  std::size_t i = 0;
  // The outcome of one line; false when it refuses the file.
  auto take = [&load](std::string_view line, std::size_t n, std::optional<std::string>& into) {
    if (line.empty()) return true;
    const std::string_view reach = line.substr(0, 200);
    const std::size_t semicolon = reach.find(';');
    if (semicolon == std::string_view::npos) {
      into = NoSemicolon(n);
      return false;
    }
    if (load.stream.size() + semicolon + 1 > kCells) {
      into = TooLarge();
      return false;
    }
    load.stream.append(reach.substr(0, semicolon + 1));
    return true;
  };
  while (i < bytes.size()) {
    const std::size_t end = bytes.find('\r', i);
    ++number;
    if (end == std::string_view::npos) {
      const std::string_view rest = bytes.substr(i);
      if (complete) {
        take(rest, number, load.refusal);
      } else {
        // Cut short: the line is refused already if 200 characters have gone by without ";",
        // or if its record is whole and does not fit.
        const std::string_view reach = rest.substr(0, 200);
        if (reach.size() == 200 || reach.find(';') != std::string_view::npos) {
          const std::size_t cells = load.stream.size();
          take(rest, number, load.decidedRefusal);
          load.stream.resize(cells);
        }
      }
      return load;
    }
    if (!take(bytes.substr(i, end - i), number, load.refusal)) return load;
    i = end + 1;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return load;
}

}  // namespace maladies::model
