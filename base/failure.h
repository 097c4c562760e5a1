// The failures a command can end with. Each message is the French text the user reads in the
// error box, in Windows-1252 like every text of the core.
#pragma once

#include <cstdint>  // std::uint8_t
#include <stdexcept>

namespace maladies {

// Opening, reading or closing the data file went wrong.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be opened, read or closed: the box's message, and what the caller may
// say of it in its own words.
class FileFailure : public IoError {
 public:
  enum class Step : std::uint8_t { Open, Read, Close };
  // The errno; 0 for a path that names something that is no regular file, which the box calls
  // refused access.
  FileFailure(Step step, int error, bool folder = false);

  Step step() const { return step_; }
  int error() const { return error_; }
  bool folder() const { return folder_; }  // what the path names is a folder

 private:
  Step step_;
  int error_;
  bool folder_;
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
