// Reads the data file into the disease store: one record per line, a line ending at a carriage
// return (with an optional line feed of its own), only its first 200 characters read, the copy
// stopping before the first ";".
#pragma once

#include <cstddef>     // std::size_t
#include <filesystem>  // std::filesystem::path
#include <span>
#include <string_view>

#include "base/store.h"

namespace maladies {

inline constexpr std::string_view kDataFileName = "enr_mal_0.txt";
inline constexpr std::size_t kLineReach = 200;  // characters of a line that are read

// Where the loader takes its bytes from, one block at a time, so that a file of any size is
// read in bounded memory. ReadSome fills part of the buffer and returns how much; 0 means the
// end. It throws IoError when the read fails.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t ReadSome(std::span<char> buffer) = 0;
};

// Reads every record of the source into a new image of the store, which replaces the store only
// once the whole source has been read: on any failure the store keeps all of its earlier content.
void LoadDiseaseStream(DiseaseStore& store, ByteSource& source);

// Opens, reads and closes the file. Only a regular file is read; anything else (a directory, a
// FIFO, a device) is refused without being opened, so the window never blocks on it.
void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path);

}  // namespace maladies
