#include "base/loader.h"

#if defined(__SSE2__)
#include <emmintrin.h>  // the byte compares of the portable path
#endif
#if defined(__x86_64__)
#include <immintrin.h>  // the wide path's 64-byte compares and compress
#endif

#include <algorithm>  // std::min, std::max, std::fill_n
#include <array>
#include <bit>      // std::countr_zero, std::countl_zero, std::popcount
#include <cstdint>  // std::uint16_t, std::uint64_t
#include <cstring>  // std::memchr, std::memcpy
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/regular_file.h"
#include "base/windows1252.h"

namespace maladies {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kBlockSize = 64 * 1024;
// The portable path copies a record this many bytes at a time, reading past its ";": so the
// bytes a block holds are followed by that much room.
constexpr std::size_t kCopyWidth = 64;

// The most the portable path writes from where a record starts: a record in reach, 200 cells,
// in moves of kCopyWidth. No fast path writes further past the records.
constexpr std::size_t kLargestCopy = (kLineReach + kCopyWidth - 1) / kCopyWidth * kCopyWidth;
static_assert(kStoreCells >= kLargestCopy);

// The bytes a fast path looks at in one step, a bit for each in a mask.
using Word = std::uint64_t;
constexpr std::size_t kWordBytes = 64;
static_assert(kWordBytes == 8 * sizeof(Word));

[[noreturn]] void RefuseLine(std::size_t number) {
  throw DataError("Ligne " + std::to_string(number) + " sans ';' dans ses " +
                  std::to_string(kLineReach) + std::string(" premiers caractères"_cp1252));
}

// How far the reading has come. A fast path takes it by value and gives it back, so that it
// stays in registers while records are copied (a store of a byte may alias any member).
struct Counts {
  std::size_t written = 0;  // cells of the image
  std::size_t lines = 0;    // lines of the file, empty ones included
};

// Where a fast path stopped: the first line it left, and the counts of the lines before it.
struct Resumed {
  std::size_t at;
  Counts counts;
};

// What a fast path reads and where it writes. It takes the common lines from `at`, the start of
// a line: a ";" within reach, a carriage return right after it, perhaps a line feed. It stops
// at any other line, at the end of the room it may write in, and before the last bytes of the
// block, leaving those to the general path.
struct FastPathInput {
  const char* data;
  std::size_t at;
  std::size_t size;    // of the block, which is followed by kCopyWidth bytes that may be read
  char* image;         // of kStoreCells cells
  const Word* events;  // the portable path's marks of the block
};

// ";" then a carriage return, as the two bytes stand in memory.
constexpr std::uint16_t kRecordEnd = ';' | (kCarriageReturn << 8);

// A bit for every ";", carriage return and 0x1A of the 64 bytes.
Word EventsOf(const char* bytes) {
  Word events = 0;
#if defined(__SSE2__)
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i carriageReturn = _mm_set1_epi8(kCarriageReturn);
  const __m128i endOfFile = _mm_set1_epi8(kEndOfFile);
#pragma GCC unroll 4
  for (std::size_t part = 0; part < kWordBytes / 16; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + part);
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, semicolon), _mm_cmpeq_epi8(chunk, carriageReturn)),
        _mm_cmpeq_epi8(chunk, endOfFile));
    events |= Word{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * part);
  }
#else
  for (std::size_t i = 0; i < kWordBytes; ++i) {
    const char byte = bytes[i];
    events |= Word{byte == ';' || byte == kCarriageReturn || byte == kEndOfFile} << i;
  }
#endif
  return events;
}

// The events of a block, a word for every 64 bytes, for the portable path. Marked in a pass of
// their own: interleaved with the walk, each word's marking waited on the walk's branches and
// the load took a third longer.
using BlockEvents = std::array<Word, kBlockSize / kWordBytes>;

void MarkEvents(const char* data, std::size_t size, BlockEvents& events) {
  const std::size_t whole = size / kWordBytes;
  for (std::size_t word = 0; word < whole; ++word) {
    events[word] = EventsOf(data + kWordBytes * word);
  }
  if (const std::size_t rest = size % kWordBytes; rest != 0) {
    std::array<char, kWordBytes> last{};
    std::memcpy(last.data(), data + kWordBytes * whole, rest);
    events[whole] = EventsOf(last.data());
  }
}

void CopyFixedWidth(char* to, const char* from) {
#if defined(__SSE2__)
  // Four named values, not an array, which the compiler would keep on the stack.
  const auto* const source = reinterpret_cast<const __m128i*>(from);
  auto* const target = reinterpret_cast<__m128i*>(to);
  const __m128i first = _mm_loadu_si128(source);
  const __m128i second = _mm_loadu_si128(source + 1);
  const __m128i third = _mm_loadu_si128(source + 2);
  const __m128i fourth = _mm_loadu_si128(source + 3);
  _mm_storeu_si128(target, first);
  _mm_storeu_si128(target + 1, second);
  _mm_storeu_si128(target + 2, third);
  _mm_storeu_si128(target + 3, fourth);
#else
  std::memcpy(to, from, kCopyWidth);
#endif
}

// For every processor: the block's events walked in order, two to a line (its ";" and its
// carriage return), each line checked by one load of the two bytes, and its record copied in
// fixed-width moves, the bytes past its ";" being overwritten by the next record or the end
// marks.
Resumed TakeCommonLinesPortable(const FastPathInput& in, Counts counts) {
  std::size_t at = in.at;
  constexpr std::size_t last = kStoreCells - kLargestCopy;
  const char* const data = in.data;
  char* const image = in.image;
  const Word* const events = in.events;
  // The line end of the last line taken must lie in the block.
  const std::size_t end = in.size >= 2 ? in.size - 2 : 0;
  const std::size_t words = (in.size + kWordBytes - 1) / kWordBytes;
  std::size_t word = at / kWordBytes;
  Word bits = events[word] & (~Word{0} << (at % kWordBytes));
  for (;;) {
    while (bits == 0) {
      if (++word >= words) return {at, counts};
      // The carriage return of the last line may open this word.
      const std::size_t start = word * kWordBytes;
      bits = events[word] & (~Word{0} << (std::max(at, start) - start));
    }
    const std::size_t semicolon = word * kWordBytes + std::countr_zero(bits);
    std::uint16_t pair = 0;
    std::memcpy(&pair, data + semicolon, sizeof pair);
    if (semicolon >= end || pair != kRecordEnd || semicolon - at >= kLineReach ||
        counts.written > last) {
      return {at, counts};
    }
    const std::size_t record = semicolon + 1 - at;
    std::size_t done = 0;
    do {
      CopyFixedWidth(image + counts.written + done, data + at + done);
      done += kCopyWidth;
    } while (done < record);
    counts.written += record;
    ++counts.lines;
    at = semicolon + 2;
    if (data[at] == kLineFeed) ++at;
    bits &= bits - 1;  // the ";"
    bits &= bits - 1;  // its carriage return, unless it opens the next word
  }
}

#if defined(__x86_64__)
// For processors with AVX-512 and its byte compress: 64 bytes at a time, checked to hold only
// common lines by their masks alone, then written with their line ends squeezed out in one
// store, with no step and no branch for each line. A word it cannot take ends it before anything
// of the word is written; a line begun in earlier words is then taken again from its start.
[[gnu::target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,lzcnt,popcnt")]] Resumed TakeCommonLinesWide(
    const FastPathInput& in, Counts counts) {
  const char* const data = in.data;
  char* const image = in.image;
  const std::size_t size = in.size;
  constexpr std::size_t room = kStoreCells;
  const __m512i semicolon = _mm512_set1_epi8(';');
  const __m512i carriageReturn = _mm512_set1_epi8(kCarriageReturn);
  const __m512i lineFeed = _mm512_set1_epi8(kLineFeed);
  const __m512i endOfFile = _mm512_set1_epi8(kEndOfFile);
  // Where the current line starts, but for the line feed that may open it: that one is looked
  // at only once the path stops, so that no step waits on a load made by the step before.
  std::size_t lineEnd = in.at;
  std::size_t written = counts.written;  // cells of the records before `word`
  std::size_t lines = counts.lines;
  Word semicolonCarry = 0;       // the last word ended in a ";"
  Word carriageReturnCarry = 0;  // the last word ended in a carriage return
  std::size_t word = in.at;
  // A byte must follow the word: the line feed of its last carriage return, if any.
  for (; word + kWordBytes < size && written + kWordBytes <= room; word += kWordBytes) {
    const __m512i bytes = _mm512_loadu_si512(data + word);
    const Word semicolons = _mm512_cmpeq_epi8_mask(bytes, semicolon);
    const Word carriageReturns = _mm512_cmpeq_epi8_mask(bytes, carriageReturn);
    // A common word: no 0x1A, a carriage return right after each ";" and nowhere else (so each
    // line's first ";" is its only one), and the first ";" in reach of its line's start (of the
    // line feed before it, if any, which leaves a line one character short of reach to the
    // general path).
    if (_mm512_cmpeq_epi8_mask(bytes, endOfFile) != 0 ||
        carriageReturns != ((semicolons << 1) | semicolonCarry) ||
        word + std::countr_zero(semicolons) - lineEnd >= kLineReach) {
      break;
    }
    // Each line end goes: its carriage return, and the line feed right after it.
    const Word lineFeeds = _mm512_cmpeq_epi8_mask(bytes, lineFeed);
    const Word kept =
        ~(carriageReturns | (((carriageReturns << 1) | carriageReturnCarry) & lineFeeds));
    _mm512_storeu_si512(image + written, _mm512_maskz_compress_epi8(kept, bytes));
    // Past the word's last carriage return. Only this is carried from word to word: where the
    // current line's record starts follows from it once the path stops.
    const std::size_t end = word + kWordBytes - std::countl_zero(carriageReturns);
    lineEnd = carriageReturns != 0 ? end : lineEnd;
    lines += std::popcount(carriageReturns);
    written += std::popcount(kept);
    semicolonCarry = semicolons >> 63;
    carriageReturnCarry = carriageReturns >> 63;
  }
  // Every byte from the last line end to `word` went into the image, but the line feed that
  // may follow that line end, unless it stands at `word`, not yet taken.
  std::size_t at = lineEnd;
  std::size_t lineCell = written - (word - lineEnd);
  if (lineEnd != in.at && data[lineEnd] == kLineFeed) {
    ++at;
    if (lineEnd < word) ++lineCell;
  }
  return {at, {lineCell, lines}};
}
#endif

// Splits the byte stream into lines and lays each record into the image as its line ends. The
// common lines of a block are taken by a fast path, straight from the block into the image;
// any other line is searched for its end and its ";" afresh, and only a line that runs across
// blocks gathers its first 200 characters aside.
class RecordReader {
 public:
  RecordReader(DiseaseStore::Cells& image, LineObserver* observer, LinePath path)
      : image_(image),
        observer_(observer),
        // The observer is told of every line, which only the general path does.
        takeCommonLines_(observer == nullptr ? FastPath(path) : nullptr) {}

  // Takes the next block, which must be followed by kCopyWidth bytes that may be read; false
  // once the end-of-file byte has been met.
  bool Take(std::string_view block) {
    std::size_t at = SkipCarriedLineFeed(block);
    if (takeCommonLines_ == TakeCommonLinesPortable) {
      MarkEvents(block.data(), block.size(), events_);
    }
    while (at < block.size()) {
      if (length_ == 0 && takeCommonLines_ != nullptr) {
        const FastPathInput in{block.data(), at, block.size(), image_.data(), events_.data()};
        const Resumed resumed = takeCommonLines_(in, counts_);
        at = resumed.at;
        counts_ = resumed.counts;
        if (at >= block.size()) break;
      }
      const std::optional<std::size_t> next = TakeOtherLine(block, at);
      if (!next) return false;
      at = *next;
    }
    offset_ += block.size();
    return true;
  }

  // The end of the data: a last line without a line end counts like the others.
  void Finish() {
    if (length_ != 0) EndGatheredLine(LineEnd::EndOfSource);
  }

  std::size_t written() const { return counts_.written; }

 private:
  using FastPathFunction = Resumed (*)(const FastPathInput&, Counts);

  static FastPathFunction FastPath(LinePath path) {
#if defined(__x86_64__)
    if (path == LinePath::Wide && FastestLinePath() == LinePath::Wide) return TakeCommonLinesWide;
#endif
    static_cast<void>(path);
    return TakeCommonLinesPortable;
  }

  // A line feed that opens the block may be the second byte of the line end that closed the
  // last one.
  std::size_t SkipCarriedLineFeed(std::string_view block) {
    if (!skipLineFeed_ || block.empty()) return 0;
    skipLineFeed_ = false;
    return block[0] == kLineFeed ? 1 : 0;
  }

  // A line of any shape from `at`, its end and its first ";" searched for afresh. Returns where
  // the next line begins (the end of the block when this one goes on in the next), or nothing
  // when 0x1A ended the line and the file.
  std::optional<std::size_t> TakeOtherLine(std::string_view block, std::size_t at) {
    const char* const data = block.data();
    const std::size_t size = block.size();
    const auto* const found =
        static_cast<const char*>(std::memchr(data + at, kCarriageReturn, size - at));
    const std::size_t stop = found != nullptr ? static_cast<std::size_t>(found - data) : size;
    if (const auto* const endOfFile =
            static_cast<const char*>(std::memchr(data + at, kEndOfFile, stop - at))) {
      const auto offset = static_cast<std::size_t>(endOfFile - data);
      Gather({data + at, offset - at});
      EndAtEndOfFileByte(offset_ + offset);
      return std::nullopt;
    }
    if (found == nullptr) {
      Gather({data + at, size - at});
      return size;
    }
    if (length_ == 0) {
      const std::size_t reach = std::min(stop, at + kLineReach);
      const auto* const semicolon =
          static_cast<const char*>(std::memchr(data + at, ';', reach - at));
      EndLine({data + at, reach - at}, stop - at, LineEnd::CarriageReturn,
              semicolon != nullptr ? static_cast<std::size_t>(semicolon - (data + at))
                                   : std::string_view::npos);
    } else {
      Gather({data + at, stop - at});
      EndGatheredLine(LineEnd::CarriageReturn);
    }
    std::size_t next = stop + 1;
    if (next < size && data[next] == kLineFeed) {
      ++next;
    } else if (next == size) {
      skipLineFeed_ = true;  // the line feed, if any, opens the next block
    }
    return next;
  }

  // The byte 0x1A at this offset of the source ends the file, and the line it stands in.
  void EndAtEndOfFileByte(std::uint64_t offset) {
    const std::size_t lineNumber = counts_.lines + 1;
    if (length_ != 0) EndGatheredLine(LineEnd::EndOfFileByte);
    if (observer_ != nullptr) observer_->EndOfFileByte(offset, lineNumber);
  }

  // Part of a line that goes on in the next block, or ends where this part stops.
  void Gather(std::string_view part) {
    const std::size_t kept = std::min(part.size(), kLineReach - carried_);
    if (!carryHasSemicolon_ && std::memchr(part.data(), ';', kept) != nullptr) {
      carryHasSemicolon_ = true;
    }
    std::memcpy(carry_.data() + carried_, part.data(), kept);
    carried_ += kept;
    length_ += part.size();
    // Refused at once: the rest of the line, however long, would change nothing.
    if (length_ >= kLineReach && !carryHasSemicolon_) {
      ++counts_.lines;
      Tell({carry_.data(), carried_}, length_, std::string_view::npos, LineEnd::Refused);
      RefuseLine(counts_.lines);
    }
  }

  void EndGatheredLine(LineEnd end) {
    const std::size_t length = length_;
    length_ = 0;
    carried_ = 0;
    carryHasSemicolon_ = false;
    const std::string_view head(carry_.data(), std::min(length, kLineReach));
    EndLine(head, length, end, head.find(';'));
  }

  // The line's first 200 characters at most, and where its first ";" stands among them.
  void EndLine(std::string_view head, std::size_t length, LineEnd end, std::size_t semicolon) {
    ++counts_.lines;
    if (length == 0) {  // an empty line holds no record
      Tell(head, length, std::string_view::npos, end);
      return;
    }
    if (semicolon == std::string_view::npos) {
      Tell(head, length, std::string_view::npos, LineEnd::Refused);
      RefuseLine(counts_.lines);
    }
    if (semicolon + 1 > image_.size() - counts_.written) {
      Tell(head, length, semicolon, end);
      throw DataError("Base trop grande : plus de " + std::to_string(kStoreCells) +
                      std::string(" caractères"_cp1252));
    }
    const std::size_t cell = counts_.written;
    std::memcpy(image_.data() + cell, head.data(), semicolon + 1);
    counts_.written += semicolon + 1;
    Tell(head, length, semicolon, end, cell);
  }

  void Tell(std::string_view head, std::size_t length, std::size_t semicolon, LineEnd end,
            std::size_t recordCell = std::string_view::npos) {
    if (observer_ == nullptr) return;
    observer_->Line({counts_.lines, head, length, semicolon, recordCell, end});
  }

  DiseaseStore::Cells& image_;
  LineObserver* const observer_;
  const FastPathFunction takeCommonLines_;  // none with an observer
  Counts counts_;
  std::array<char, kLineReach> carry_{};
  std::size_t carried_ = 0;  // of the current line's first characters, kept in carry_
  bool carryHasSemicolon_ = false;
  std::size_t length_ = 0;  // characters of the current line seen in earlier parts
  bool skipLineFeed_ = false;
  std::uint64_t offset_ = 0;  // of the block in the source
  BlockEvents events_;
};

// The data file as the loader reads it.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path) : file_(path) {}

  std::size_t ReadSome(std::span<char> buffer) override { return file_.Read(buffer); }
  void Close() { file_.Close(); }

 private:
  RegularFile file_;
};

// Reads the whole source into the image, which the caller has set aside so that a failure leaves
// the real store alone. Every cell of the image is written.
//
// A block is read into the image's own last cells as long as no record can reach them before
// the next block, and the end marks fill them at the end: a base of up to some 518,000 cells
// costs no memory but its image. Only nearer the end does a block of its own take their place.
void ReadImage(ByteSource& source, LineObserver* observer, LinePath path, DiseaseStore& image) {
  constexpr std::size_t kBuffer = kBlockSize + kCopyWidth;
  // How far past the records a block's lines may write: its bytes, the start of a line carried
  // into it from the last block, and the largest move of a fast path.
  constexpr std::size_t kFurthest = kBlockSize + kLineReach + kLargestCopy;
  DiseaseStore::Cells& cells = image.cells();
  RecordReader reader(cells, observer, path);
  char* const tail = cells.data() + cells.size() - kBuffer;
  std::fill_n(tail + kBlockSize, kCopyWidth, '\0');
  std::array<char, kBuffer> own;  // never touched by a smaller base
  bool ownPadded = false;
  for (;;) {
    const bool inTail = reader.written() + kFurthest <= cells.size() - kBuffer;
    if (!inTail && !ownPadded) {
      std::fill_n(own.begin() + kBlockSize, kCopyWidth, '\0');
      ownPadded = true;
    }
    char* const block = inTail ? tail : own.data();
    const std::size_t count = source.ReadSome({block, kBlockSize});
    if (count == 0) {
      reader.Finish();
      break;
    }
    if (!reader.Take({block, count})) break;
  }
  image.FillFrom(PositionOfCell(reader.written()));
}

}  // namespace

LinePath FastestLinePath() {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vbmi2");
  if (wide) return LinePath::Wide;
#endif
  return LinePath::Portable;
}

void LoadDiseaseStream(DiseaseStore& store, ByteSource& source, LineObserver* observer,
                       LinePath path) {
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(source, observer, path, image);
  swap(store, image);
}

void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path,
                     LineObserver* observer) {
  FileSource file(path);
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(file, observer, FastestLinePath(), image);
  file.Close();
  swap(store, image);
}

}  // namespace maladies
