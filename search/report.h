// The console report of a match: its codes in French sentences, then its name, framed by
// empty lines.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t

#include "search/scan.h"

namespace maladies {

class Console;

// 31 empty lines, one line for each code that has a text, "Denomination de la maladie : ", the
// name verbatim, 11 empty lines.
void PrintMatchReport(Console& console, const DiseaseRecord& record);

// Whether the report prints a sentence for this value of a record's code, the codes numbered in
// the record's order: 0 the body part, 1 the link type, 2 the system, 3 the diagnostic.
bool PrintsSentence(std::size_t code, std::int32_t value);

}  // namespace maladies
