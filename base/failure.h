// The failures a command can end with. Each message is the French text the user reads in the
// error box, in Windows-1252 like every text of the core.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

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

// The error box ends a message with a full stop unless its last byte is "." or below, so that
// "Fichier introuvable" reads as a sentence while a message ending in "." gets no second one.
inline std::string WithFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

}  // namespace maladies
