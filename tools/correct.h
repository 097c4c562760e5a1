// maladies-check --corriger SORTIE [FICHIER]: from what a Linux editor saves, a base the window
// reads. The records stay as they are, line for line; only the line ends become CR LF and a file
// in UTF-8 becomes Windows-1252. Then the copy is checked as maladies-check SORTIE checks it.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <string>
#include <string_view>
#include <vector>

#include "tools/findings.h"
#include "tools/output.h"

namespace maladies::check {

enum class Source : std::uint8_t { Ascii, Utf8, Windows1252 };

struct Correction {
  std::string bytes;  // what the window will read
  Source source = Source::Ascii;
  bool byteOrderMark = false;  // a UTF-8 file's first character, dropped
  std::size_t lineEnds = 0;    // made CR LF
  // A character that Windows-1252 lacks, on its line as an editor counts them (a line feed ends
  // one): then nothing is written.
  std::vector<Finding> findings;
};

Correction Correct(std::string_view file);

// Reads the file, writes its correction to the output, checks it; the exit status.
int CorrectFile(const std::string& outputName, const std::string& inputName, Encoding encoding);

}  // namespace maladies::check
