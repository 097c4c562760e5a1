// Disease bases made to measure, so that the benchmarks, the tests and the fuzz targets read the
// same kind of data: upper-case French names, each disease on one to four lines, in the data
// file's own format.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t
#include <string>

namespace maladies::generator {

struct BaseShape {
  std::size_t records = 6301;
  std::size_t shortestName = 5;  // characters before the ";"
  std::size_t longestName = 40;
  // Records until the store is full to within 100 cells, in place of a count of records.
  bool fillStore = false;
  std::uint32_t seed = 1;
};

// The names of the long-name base, 80 to 110 characters.
inline void UseLongNames(BaseShape& shape) {
  shape.shortestName = 80;
  shape.longestName = 110;
}

// Every record `cells` cells long, its ";" included: a base whose size is known to the cell.
inline BaseShape EvenRecords(std::size_t records, std::size_t cells) {
  return {.records = records, .shortestName = cells - 5, .longestName = cells - 5};
}

// The text of a data file: "CCCCNAME;" and a carriage return and line feed per line. Every
// body-part code is 1 to 4, so with the working defaults every record matches and a count runs
// over all of them.
std::string MakeDiseaseBase(const BaseShape& shape);

}  // namespace maladies::generator
