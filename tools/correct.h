// maladies-check --corriger FICHIER [SORTIE]: from what a Linux editor saves, a base the window
// reads, in place of FICHIER or in SORTIE. The records stay as they are, line for line; only the
// line ends become CR LF, and a file in UTF-8 becomes Windows-1252 without its byte order mark.
// Then the copy is checked as maladies-check checks a file.
#pragma once

#include <optional>
#include <string>

#include "tools/output.h"

namespace maladies::check {

// Reads the file, writes its correction in its place or to the output, checks it; the exit
// status.
int CorrectFile(const std::string& inputName, const std::optional<std::string>& output,
                Encoding encoding);

}  // namespace maladies::check
