// The failures a command can end with. Each message is the French text the user reads in the
// error box, in Windows-1252 like every text of the core.
#pragma once

#include <stdexcept>

namespace maladies {

// Opening, reading or closing the data file went wrong.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data file was read but cannot become the base.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A code cell of a record is not a decimal digit.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace maladies
