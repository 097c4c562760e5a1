// The console report of a match: its codes in French sentences, then its name, framed by
// empty lines.
#pragma once

#include "search/scan.h"

namespace maladies {

class Console;

// 31 empty lines, one line for each code that has a text, "Denomination de la maladie : ", the
// name verbatim, 11 empty lines.
void PrintMatchReport(Console& console, const DiseaseRecord& record);

}  // namespace maladies
