#include "base/loader.h"

#if defined(__SSE2__)
#include <emmintrin.h>  // the byte compares of the portable path
#endif
#if defined(__x86_64__)
#include <immintrin.h>  // the AVX2 path's 32-byte compares
#endif

#include <algorithm>  // std::min, std::max, std::fill_n
#include <array>
#include <bit>      // std::countr_zero, std::countl_zero, std::popcount
#include <cstdint>  // std::uint16_t, std::uint64_t, std::uintptr_t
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

void MarkEvents(const char* data, std::size_t size, std::size_t from, BlockEvents& events) {
  const std::size_t whole = size / kWordBytes;
  for (std::size_t word = from; word < whole; ++word) {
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
    // As unsigned, which widens at no cost: GCC sign-extended the int where the function
    // around the loop changed, and the walk took 3 % longer.
    const std::size_t semicolon = word * kWordBytes + static_cast<unsigned>(std::countr_zero(bits));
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
// The features the AVX2 path is compiled for, all of them in every x86-64-v3 processor.
#define MALADIES_AVX2_FEATURES "avx2,bmi,popcnt"

[[gnu::target(MALADIES_AVX2_FEATURES), gnu::always_inline]] inline __m256i Load(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target(MALADIES_AVX2_FEATURES), gnu::always_inline]] inline void Store(char* at,
                                                                              __m256i bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
}

// A bit for each byte of the 64 whose byte of the compares is set.
[[gnu::target(MALADIES_AVX2_FEATURES), gnu::always_inline]] inline Word MaskOf(__m256i low,
                                                                               __m256i high) {
  return Word{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         (Word{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32);
}

// Whether a word holds a line other than the AVX2 path takes (below): against the ";" of the word,
// each byte of the compares, a carriage return right after it and nowhere else, then a line feed
// right after that and 0x1A anywhere else, which one compare finds.
[[gnu::target(MALADIES_AVX2_FEATURES), gnu::always_inline]] inline bool OutOfShape(
    const char* word, __m256i lowSemicolons, __m256i highSemicolons) {
  const __m256i carriageReturn = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lineFeed = _mm256_set1_epi8(kLineFeed);
  const __m256i endOfFile = _mm256_set1_epi8(kEndOfFile);
  const __m256i wrong = _mm256_or_si256(
      _mm256_or_si256(
          _mm256_xor_si256(_mm256_cmpeq_epi8(Load(word + 1), carriageReturn), lowSemicolons),
          _mm256_xor_si256(_mm256_cmpeq_epi8(Load(word + 33), carriageReturn), highSemicolons)),
      _mm256_or_si256(
          _mm256_xor_si256(_mm256_cmpeq_epi8(Load(word + 2), _mm256_blendv_epi8(endOfFile, lineFeed,
                                                                                lowSemicolons)),
                           lowSemicolons),
          _mm256_xor_si256(
              _mm256_cmpeq_epi8(Load(word + 34),
                                _mm256_blendv_epi8(endOfFile, lineFeed, highSemicolons)),
              highSemicolons)));
  return _mm256_movemask_epi8(wrong) != 0;
}

// Writes a word of those lines, whose ";" are `found`, with its line ends squeezed out, where its
// first byte goes if it is no line end's; `previous` are the ";" of the word before. Each store
// puts the bytes from a point of the word where they belong if no line end follows, and the next
// store in this order puts right what the one before put wrong past the next line end: the second
// half first, from its first byte even where it is a line end's, then the first half from its
// first byte that is no line end's, then the lines.
template <int Unrolled>
[[gnu::target(MALADIES_AVX2_FEATURES), gnu::always_inline]] inline void StoreWord(char* image,
                                                                                  const char* word,
                                                                                  Word found,
                                                                                  Word previous) {
  Store(image + 32 - 2 * static_cast<std::size_t>(std::popcount(static_cast<std::uint32_t>(found))),
        Load(word + 32));
  const std::size_t carried = previous >> 62;  // bytes of a line end begun in the last word
  Store(image + carried, Load(word + carried));
  Word lines = found;
#pragma GCC unroll 4
  for (int k = 0; k < Unrolled; ++k) {
    // Once the word's lines run out, a line past its end (tzcnt gives 64), 65 cells on: the next
    // word's stores redo those. Computed without a branch, which would often be missed.
    std::size_t at = _tzcnt_u64(lines);
    at += (at / kWordBytes) * 2 * k;
    lines = _blsr_u64(lines);
    Store(image + at + 1 - 2 * k, Load(word + at + 3));
  }
  for (std::size_t k = Unrolled; lines != 0; ++k) {
    const std::size_t at = std::countr_zero(lines);
    lines &= lines - 1;
    Store(image + at + 1 - 2 * k, Load(word + at + 3));
  }
}

// Where the AVX2 path resumes once it has stopped at `word` with the image written up to `image`:
// the line it stopped in starts after the line end of the last ";" of the words taken, which
// stands in the last word or the one before; that line's bytes from its start to the word went
// into the image too.
[[gnu::target(MALADIES_AVX2_FEATURES)]] Resumed StoppedAt(const FastPathInput& in, Counts counts,
                                                          const char* word, const char* image,
                                                          Word previous) {
  const char* const data = in.data;
  const std::size_t start = in.at;
  const char* const imageStart = in.image + counts.written;
  const std::size_t stop = static_cast<std::size_t>(word - data);
  const std::size_t taken = (stop - start) / kWordBytes;
  std::size_t lineStart = start;
  if (previous != 0 && taken > 0) {
    lineStart = stop + 2 - static_cast<std::size_t>(std::countl_zero(previous));
  } else if (taken > 1) {
    const __m256i semicolon = _mm256_set1_epi8(';');
    const char* const before = word - 2 * kWordBytes;
    const Word found = MaskOf(_mm256_cmpeq_epi8(Load(before), semicolon),
                              _mm256_cmpeq_epi8(Load(before + 32), semicolon));
    lineStart = stop - kWordBytes + 2 - static_cast<std::size_t>(std::countl_zero(found));
  }
  const std::size_t written =
      static_cast<std::size_t>(image - in.image) + (taken > 0 ? previous >> 62 : 0);
  const std::size_t lines = (kWordBytes * taken - static_cast<std::size_t>(image - imageStart)) / 2;
  const std::size_t lineCell = lineStart < stop ? written - (stop - lineStart) : written;
  return {lineStart, {lineCell, counts.lines + lines}};
}

// For processors with AVX2: 64 bytes at a time, checked in vector registers to hold only lines
// that end in ";", a carriage return and a line feed, then written with those line ends squeezed
// out by overlapping 32-byte stores: one for each half of the word, then one from the start of
// each line the word begins. The first `Unrolled` lines a word begins are stored without a
// branch, which a word of more lines takes. It stops before the first word that is not of those
// lines, before the last 66 bytes of the block and near the end of the image, at the start of the
// line it is in.
//
// The checks of a word look at its ";" and at the one and the two bytes after each byte of it:
// the carriage returns at its bytes 1 to 64, the line feeds and 0x1A at its bytes 2 to 65. So
// the line end of a ";" of the word is checked with the word, even where it runs into the next
// one, and the ";" found for the stores are those the checks compared with, with no compare of
// their own. A ";" means a line end: a carriage return must follow it and only it, and a line
// feed must follow that carriage return; 0x1A may stand nowhere. So the first ";" of every line
// is its only one, right before its line end. A line whose ";" is past reach spans two words
// without any ";": the path stops there, and leaves any line that long to the others.
template <int Unrolled>
[[gnu::target(MALADIES_AVX2_FEATURES)]] Resumed TakeCommonLinesAvx2(const FastPathInput& in,
                                                                    Counts counts) {
  constexpr std::size_t kChecked = kWordBytes + 2;  // bytes of the block a word's checks need
  // How far the stores of a word reach past where its first byte would go: those of a line past
  // the word's end, 65 cells on.
  constexpr std::size_t kReach = kWordBytes + 1 + 32;
  static_assert(kReach <= kLargestCopy);
  // And how far its loads reach past the bytes it checks.
  static_assert(kWordBytes + 2 * (Unrolled - 1) + 3 + 32 - kChecked <= kCopyWidth);
  const char* const data = in.data;
  const std::size_t start = in.at;
  if (start + kChecked > in.size || counts.written + kReach + kWordBytes > kStoreCells) {
    return {start, counts};
  }
  // The checks leave out the first byte, and the second byte's 0x1A.
  if (data[start] == kCarriageReturn || data[start] == kEndOfFile ||
      data[start + 1] == kEndOfFile) {
    return {start, counts};
  }
  const __m256i semicolon = _mm256_set1_epi8(';');
  // The last word it may take: the block must hold its checked bytes, and the image the stores
  // of every word up to it, each word writing at most 64 cells further than the one before.
  const std::size_t wordsInRoom = (kStoreCells - kReach - counts.written) / kWordBytes;
  const char* const last = data + std::min(in.size - kChecked, start + kWordBytes * wordsInRoom);
  char* image = in.image + counts.written;  // where the word's first byte goes, if no line end's
  Word previous = 1;  // the ";" of the last word taken; none taken yet is not "none"
  const char* word = data + start;
  for (; word <= last; word += kWordBytes) {
    const __m256i lowSemicolons = _mm256_cmpeq_epi8(Load(word), semicolon);
    const __m256i highSemicolons = _mm256_cmpeq_epi8(Load(word + 32), semicolon);
    const Word found = MaskOf(lowSemicolons, highSemicolons);
    if (OutOfShape(word, lowSemicolons, highSemicolons) || (found | previous) == 0) break;
    StoreWord<Unrolled>(image, word, found, previous);
    image += kWordBytes - 2 * static_cast<std::size_t>(std::popcount(found));
    previous = found;
  }
  return StoppedAt(in, counts, word, image, previous);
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
        fast_(observer != nullptr                                       ? Fast::None
              : path == LinePath::Avx2 && ProcessorRuns(LinePath::Avx2) ? Fast::Avx2
                                                                        : Fast::Portable) {}

  // Takes the next block, which must be followed by kCopyWidth bytes that may be read; false
  // once the end-of-file byte has been met.
  bool Take(std::string_view block) {
    std::size_t at = SkipCarriedLineFeed(block);
    eventsMarked_ = false;
    shortRuns_ = 0;
    // A word of lines of 80 bytes or more begins one at most, and seldom two.
    longLines_ = counts_.lines != 0 && offset_ >= kLongLine * counts_.lines;
    while (at < block.size()) {
      if (length_ == 0 && fast_ != Fast::None) {
        at = TakeCommonLines(block, at);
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
  // The loops that take a block's common lines.
  enum class Fast : std::uint8_t { None, Portable, Avx2 };
  static constexpr std::uint64_t kLongLine = 80;
  static constexpr std::size_t kShortRun = 4 * kWordBytes;
  static constexpr std::uint8_t kShortRunsAllowed = 2;  // in a block, once at its end

  // The common lines from `at`, the start of a line; returns where the first other line starts.
  // The portable loop takes what the AVX2 one leaves: the lines that end in a carriage return
  // alone, and the last of the block.
  std::size_t TakeCommonLines(std::string_view block, std::size_t at) {
    FastPathInput in{block.data(), at, block.size(), image_.data(), events_.data()};
#if defined(__x86_64__)
    // Where other lines come every few lines, what the AVX2 path takes before it stops costs more
    // than the portable loop's taking it: after a few such short runs, the block is the portable
    // loop's.
    if (fast_ == Fast::Avx2 && shortRuns_ < kShortRunsAllowed) {
      const Resumed resumed =
          longLines_ ? TakeCommonLinesAvx2<1>(in, counts_) : TakeCommonLinesAvx2<2>(in, counts_);
      if (resumed.at - in.at < kShortRun) ++shortRuns_;
      in.at = resumed.at;
      counts_ = resumed.counts;
      if (in.at >= block.size()) return in.at;  // its last line ended with the block
    }
#endif
    // Marked from the first line the portable loop is asked to take: `at` only grows.
    if (!eventsMarked_) {
      MarkEvents(block.data(), block.size(), in.at / kWordBytes, events_);
      eventsMarked_ = true;
    }
    const Resumed resumed = TakeCommonLinesPortable(in, counts_);
    counts_ = resumed.counts;
    return resumed.at;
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
  const Fast fast_;
  bool eventsMarked_ = false;   // for the current block, from some word on
  bool longLines_ = false;      // the lines so far average kLongLine bytes or more
  std::uint8_t shortRuns_ = 0;  // of the AVX2 path in the current block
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
// A read goes into the image's own last cells as long as the records stand far enough before
// them that none reaches a byte of the read not yet taken: the records lay fewer cells than the
// bytes they come from, so they only ever catch up with the read by the start of a line carried
// into it from the last read and the largest move of a fast path. They may run into those cells
// over the read, which the next one leaves to a block of its own, and the end marks fill what is
// left of them at the end: a base of up to some 518,000 cells costs no memory but its image.
void ReadImage(ByteSource& source, LineObserver* observer, LinePath path, DiseaseStore& image) {
  // Two blocks a read where no memory is added for them: a read of 64 KiB more costs less than
  // a second call (17.4 against 18.9 us for the full base of short names from the page cache).
  constexpr std::size_t kTailRead = 2 * kBlockSize;
  // How far before the read the records must stand: the start of a line carried into it, then
  // the largest move of a fast path, which covers the AVX2 path's reach and the two words it
  // reads again where it stops.
  constexpr std::size_t kAhead = kLineReach + kLargestCopy;
  // The kernel copies a read faster to the start of a line of 64 bytes: a tenth of the time of
  // a read from the page cache, against the image's cells as they fell.
  constexpr std::size_t kAlignment = 64;
  DiseaseStore::Cells& cells = image.cells();
  RecordReader reader(cells, observer, path);
  const std::size_t last = cells.size() - kTailRead - kCopyWidth;
  char* const tail =
      cells.data() + last - (reinterpret_cast<std::uintptr_t>(cells.data()) + last) % kAlignment;
  std::fill_n(tail + kTailRead, kCopyWidth, '\0');
  // Never touched by a smaller base.
  alignas(kAlignment) std::array<char, kBlockSize + kCopyWidth> own;
  bool ownPadded = false;
  for (;;) {
    const bool inTail = reader.written() + kAhead <= static_cast<std::size_t>(tail - cells.data());
    if (!inTail && !ownPadded) {
      std::fill_n(own.begin() + kBlockSize, kCopyWidth, '\0');
      ownPadded = true;
    }
    char* const block = inTail ? tail : own.data();
    const std::size_t count = source.ReadSome({block, inTail ? kTailRead : kBlockSize});
    if (count == 0) {
      reader.Finish();
      break;
    }
    // The reader takes a block at a time, each followed by the next one's bytes or the padding.
    bool more = true;
    for (std::size_t at = 0; more && at < count; at += kBlockSize) {
      more = reader.Take({block + at, std::min(kBlockSize, count - at)});
    }
    if (!more) break;
  }
  image.FillFrom(PositionOfCell(reader.written()));
}

}  // namespace

bool ProcessorRuns(LinePath path) {
  if (path == LinePath::Portable) return true;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("popcnt");
  return avx2;
#else
  return false;
#endif
}

LinePath FastestLinePath() {
  return ProcessorRuns(LinePath::Avx2) ? LinePath::Avx2 : LinePath::Portable;
}

void LoadDiseaseStream(DiseaseStore& store, ByteSource& source, LineObserver* observer,
                       LinePath path) {
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(source, observer, path, image);
  swap(store, image);
}

void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path, LineObserver* observer,
                     LinePath linePath) {
  FileSource file(path);
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(file, observer, linePath, image);
  file.Close();
  swap(store, image);
}

}  // namespace maladies
