// Reads the data file into the disease store: one record per line, a line ending at a carriage
// return (with an optional line feed of its own), only its first 200 characters read, the copy
// stopping before the first ";".
#pragma once

#include <cstddef>     // std::size_t
#include <cstdint>     // std::uint8_t, std::uint64_t
#include <filesystem>  // std::filesystem::path
#include <span>
#include <string_view>

#include "base/store.h"

namespace maladies {

inline constexpr std::string_view kDataFileName = "enr_mal_0.txt";
inline constexpr std::size_t kLineReach = 200;  // characters of a line that are read

// Where the loader takes its bytes from, one block at a time, so that a file of any size is
// read in bounded memory. ReadSome fills part of the buffer and returns how much; 0 means the
// end. It throws when the read fails (the file source: IoError), and the loader lets it through.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t ReadSome(std::span<char> buffer) = 0;
};

// How a line of the file ended.
enum class LineEnd : std::uint8_t {
  CarriageReturn,  // with or without the line feed of its own
  EndOfFileByte,   // 0x1A: nothing after it is read
  EndOfSource,     // the last line, without a line end
  Refused,         // 200 characters went by without ";": the load stops here
};

// One line as the loader read it.
struct FileLine {
  std::size_t number = 0;  // from 1, empty lines included, as the loader's messages count
  std::string_view head;   // the characters that are read: the first 200 at most
  std::size_t length = 0;  // all of its characters before its line end (the first 200 if refused)
  std::size_t semicolon = std::string_view::npos;   // where the first ";" stands in head
  std::size_t recordCell = std::string_view::npos;  // the cell index its record starts at
  LineEnd end = LineEnd::CarriageReturn;
};

// Told of every line the loader reads, in order, once the line has been laid into the image:
// so a tool sees where each record starts, on which line, and what the loader made of it. A
// line that refuses the file is told too, just before the load throws.
class LineObserver {
 public:
  virtual ~LineObserver() = default;
  virtual void Line(const FileLine& line) = 0;
  // The byte 0x1A ended the reading at this offset of the file, on this line.
  virtual void EndOfFileByte(std::uint64_t offset, std::size_t lineNumber) = 0;
};

// The loops that take the common lines of a block (a ";" within reach, then the line end): one
// for every amd64 processor, and one of 32-byte vectors for those with AVX2 (x86-64-v3) that
// takes the lines ending in ";" and a carriage return and line feed, leaving the others to the
// first. Both make the same image; a load takes the fastest this processor runs, and a test or a
// benchmark can ask for either (AVX2 only where it runs: elsewhere it loads by the portable one).
enum class LinePath : std::uint8_t { Portable, Avx2 };
bool ProcessorRuns(LinePath path);
LinePath FastestLinePath();

// Reads every record of the source into a new image of the store, which replaces the store only
// once the whole source has been read: on any failure the store keeps all of its earlier content.
// A line that holds no ";" in its first 200 characters throws DataError as soon as they have
// gone by, so a huge file without line ends is not read to its end.
void LoadDiseaseStream(DiseaseStore& store, ByteSource& source, LineObserver* observer = nullptr,
                       LinePath path = FastestLinePath());

// Opens, reads and closes the file. Only a regular file is read; anything else (a directory, a
// FIFO, a device) is refused without being opened, so the window never blocks on it.
void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path,
                     LineObserver* observer = nullptr, LinePath linePath = FastestLinePath());

}  // namespace maladies
