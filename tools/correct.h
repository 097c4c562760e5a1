// maladies-check --corriger SORTIE [FICHIER]: from what a Linux editor saves, a base the window
// reads. The records stay as they are, line for line; only the line ends become CR LF and a file
// in UTF-8 becomes Windows-1252. Then the copy is checked as maladies-check SORTIE checks it.
#pragma once

#include <string>

#include "tools/output.h"

namespace maladies::check {

// Reads the file, writes its correction to the output, checks it; the exit status.
int CorrectFile(const std::string& outputName, const std::string& inputName, Encoding encoding);

}  // namespace maladies::check
