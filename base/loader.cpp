#include "base/loader.h"

#include <fcntl.h>     // open
#include <sys/stat.h>  // stat, fstat
#include <unistd.h>    // read, close

#if defined(__SSE2__)
#include <emmintrin.h>  // the byte compares that mark a block
#endif

#include <algorithm>  // std::min, std::fill_n
#include <array>
#include <bit>  // std::countr_zero
#include <cerrno>
#include <cstdint>  // std::uint64_t
#include <cstring>  // std::memchr, std::memcpy
#include <string>

#include "base/failure.h"
#include "base/windows1252.h"

namespace maladies {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kBlockSize = 64 * 1024;
// A record is copied this many bytes at a time, reading past its ";": so the bytes a block
// holds are followed by that much room.
constexpr std::size_t kCopyWidth = 64;

// The message the error box shows for a failed file operation with this errno.
std::string IoMessage(int error) {
  switch (error) {
    case ENOENT:
      return "Fichier introuvable";
    case EACCES:
    case EPERM:
      return std::string("Accès au fichier refusé"_cp1252);
    case EMFILE:
    case ENFILE:
      return "Trop de fichiers ouverts";
    default:
      return "Erreur E/S " + std::to_string(error);
  }
}

[[noreturn]] void RefuseLine(std::size_t number) {
  throw DataError("Ligne " + std::to_string(number) + " sans ';' dans ses " +
                  std::to_string(kLineReach) + std::string(" premiers caractères"_cp1252));
}

// Splits the byte stream into lines and lays each record into the image as its line ends. A
// line that starts and ends within one block is read where it stands, and its record copied
// from the block straight into the image; only a line that runs across blocks gathers its
// first 200 characters aside.
class RecordReader {
 public:
  RecordReader(DiseaseStore::Cells& image, LineObserver* observer)
      : image_(image),
        observer_(observer),
        fastLimit_(observer == nullptr && image.size() >= kLineReach + kCopyWidth
                       ? image.size() - kLineReach - kCopyWidth
                       : 0) {}

  // Takes the next block, which must be followed by kCopyWidth bytes that may be read; false
  // once the end-of-file byte has been met.
  bool Take(std::string_view block) {
    const char* const data = block.data();
    std::size_t at = SkipCarriedLineFeed(block);
    // Searched once per block: nothing past it is part of the file.
    const auto* const endOfFile =
        static_cast<const char*>(std::memchr(data + at, kEndOfFile, block.size() - at));
    const std::size_t size = endOfFile != nullptr ? endOfFile - data : block.size();
    Mark(data, size);
    while (at < size) {
      if (length_ == 0) {
        const Resumed resumed = TakeCommonLines(data, at, size, counts_);
        at = resumed.at;
        counts_ = resumed.counts;
        if (at >= size) break;
      }
      at = TakeOtherLine(block, at, size);
    }
    offset_ += block.size();
    if (endOfFile == nullptr) return true;
    EndAtEndOfFileByte(offset_ - block.size() + size);
    return false;
  }

  // The end of the data: a last line without a line end counts like the others.
  void Finish() {
    if (length_ != 0) EndGatheredLine(LineEnd::EndOfSource);
  }

  std::size_t written() const { return counts_.written; }

 private:
  using Word = std::uint64_t;  // one bit for each byte of a word of the block
  static constexpr std::size_t kWordBytes = 64;
  static_assert(kWordBytes == 8 * sizeof(Word));

  // How far the reading has come. The fast path takes it by value and gives it back, so that it
  // stays in registers while records are copied (a store of a byte may alias any member).
  struct Counts {
    std::size_t written = 0;  // cells of the image
    std::size_t lines = 0;    // lines of the file, empty ones included
  };
  struct Resumed {
    std::size_t at;  // where the first line the fast path leaves begins
    Counts counts;
  };

  // A line feed that opens the block may be the second byte of the line end that closed the
  // last one.
  std::size_t SkipCarriedLineFeed(std::string_view block) {
    if (!skipLineFeed_ || block.empty()) return 0;
    skipLineFeed_ = false;
    return block[0] == kLineFeed ? 1 : 0;
  }

  // A line of any shape from `at`, its end and its first ";" searched for afresh. Returns where
  // the next line begins, or `size` when this one goes on in the next block or ends at 0x1A.
  std::size_t TakeOtherLine(std::string_view block, std::size_t at, std::size_t size) {
    const char* const data = block.data();
    const auto* const found =
        static_cast<const char*>(std::memchr(data + at, kCarriageReturn, size - at));
    if (found == nullptr) {
      Gather({data + at, size - at});
      return size;
    }
    const auto stop = static_cast<std::size_t>(found - data);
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
    } else if (next == block.size()) {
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

  // Sets a bit for every carriage return and every ";" of the block, a word at a time, in one
  // mask, so that the common line and its record are found by one bit scan: a call of memchr per
  // line and per record costs more than the line itself.
  void Mark(const char* data, std::size_t size) {
    const std::size_t whole = size / kWordBytes;
    for (std::size_t word = 0; word < whole; ++word) MarkWord(data + kWordBytes * word, word);
    if (const std::size_t rest = size % kWordBytes; rest != 0) {
      std::array<char, kWordBytes> last{};
      std::memcpy(last.data(), data + kWordBytes * whole, rest);
      MarkWord(last.data(), whole);
    }
  }

  void MarkWord(const char* bytes, std::size_t word) {
    Word events = 0;
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8(kCarriageReturn);
    const __m128i semicolon = _mm_set1_epi8(';');
    const auto* const chunks = reinterpret_cast<const __m128i*>(bytes);
#pragma GCC unroll 4
    for (int part = 0; part < 4; ++part) {
      const __m128i chunk = _mm_loadu_si128(chunks + part);
      const __m128i found =
          _mm_or_si128(_mm_cmpeq_epi8(chunk, carriageReturn), _mm_cmpeq_epi8(chunk, semicolon));
      events |= Word{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * part);
    }
#else
    for (std::size_t i = 0; i < kWordBytes; ++i) {
      events |= Word{bytes[i] == kCarriageReturn || bytes[i] == ';'} << i;
    }
#endif
    events_[word] = events;
  }

  // The lines from `at`, the start of a line, as long as each is of the shape the program
  // writes: its first carriage return or ";" a ";" within reach, a carriage return right after
  // it. The events of the block are taken in order, a word at a time, two to a line.
  Resumed TakeCommonLines(const char* data, std::size_t at, std::size_t size, Counts counts) const {
    char* const image = image_.data();
    const std::size_t limit = fastLimit_;
    const std::size_t words = (size + kWordBytes - 1) / kWordBytes;
    std::size_t word = at / kWordBytes;
    Word bits = events_[word] & (~Word{0} << (at % kWordBytes));
    for (;;) {
      while (bits == 0) {
        if (++word >= words) return {at, counts};
        // The carriage return of the last line may open this word.
        const std::size_t start = word * kWordBytes;
        bits = events_[word] & (~Word{0} << (std::max(at, start) - start));
      }
      const std::size_t event = word * kWordBytes + std::countr_zero(bits);
      if (event + 2 >= size || data[event] != ';' || data[event + 1] != kCarriageReturn ||
          event - at >= kLineReach || counts.written >= limit) {
        return {at, counts};
      }
      // Copied in fixed-width moves, the bytes past its ";" being overwritten by the next
      // record or the end marks.
      const std::size_t record = event + 1 - at;
      std::size_t done = 0;
      do {
        CopyFixedWidth(image + counts.written + done, data + at + done);
        done += kCopyWidth;
      } while (done < record);
      counts.written += record;
      ++counts.lines;
      at = event + 2;
      if (data[at] == kLineFeed) ++at;
      bits &= bits - 1;  // the ";"
      bits &= bits - 1;  // its carriage return, unless it opens the next word
    }
  }

  static void CopyFixedWidth(char* to, const char* from) {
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

  void Tell(std::string_view head, std::size_t length, std::size_t semicolon, LineEnd end,
            std::size_t recordCell = std::string_view::npos) {
    if (observer_ == nullptr) return;
    observer_->Line({counts_.lines, head, length, semicolon, recordCell, end});
  }

  DiseaseStore::Cells& image_;
  LineObserver* const observer_;
  // Past it, the fast path leaves a record to the checks of EndLine; 0 when an observer must be
  // told of every line.
  const std::size_t fastLimit_;
  Counts counts_;
  std::array<char, kLineReach> carry_{};
  std::size_t carried_ = 0;  // of the current line's first characters, kept in carry_
  bool carryHasSemicolon_ = false;
  std::size_t length_ = 0;  // characters of the current line seen in earlier parts
  bool skipLineFeed_ = false;
  std::uint64_t offset_ = 0;                          // of the next block in the source
  std::array<Word, kBlockSize / kWordBytes> events_;  // the carriage returns and ";" of the block
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path) {
    // Refused before opening: opening a FIFO with no writer would block, and a device may act
    // on being opened.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw IoError(IoMessage(errno));
    if (!S_ISREG(status.st_mode)) throw IoError(IoMessage(EACCES));
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw IoError(IoMessage(errno));
    // The name may have been replaced between the two looks.
    int error = 0;
    if (::fstat(fd_, &status) != 0) {
      error = errno;
    } else if (!S_ISREG(status.st_mode)) {
      error = EACCES;
    }
    if (error != 0) {
      ::close(fd_);
      throw IoError(IoMessage(error));
    }
  }

  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t ReadSome(std::span<char> buffer) override {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) throw IoError(IoMessage(errno));
    }
  }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw IoError(IoMessage(errno));
  }

 private:
  int fd_ = -1;
};

// Reads the whole source into the image, which the caller has set aside so that a failure leaves
// the real store alone. Every cell of the image is written.
void ReadImage(ByteSource& source, LineObserver* observer, DiseaseStore& image) {
  RecordReader reader(image.cells(), observer);
  std::array<char, kBlockSize + kCopyWidth> block;
  std::fill_n(block.begin() + kBlockSize, kCopyWidth, '\0');
  for (;;) {
    const std::size_t count = source.ReadSome(std::span(block).first(kBlockSize));
    if (count == 0) {
      reader.Finish();
      break;
    }
    if (!reader.Take({block.data(), count})) break;
  }
  image.FillFrom(PositionOfCell(reader.written()));
}

}  // namespace

void LoadDiseaseStream(DiseaseStore& store, ByteSource& source, LineObserver* observer) {
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(source, observer, image);
  swap(store, image);
}

void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path,
                     LineObserver* observer) {
  FileSource file(path);
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(file, observer, image);
  file.Close();
  swap(store, image);
}

}  // namespace maladies
