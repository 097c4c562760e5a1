#include "tools/plain_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>  // the look at the file's bytes, sixteen at a time
#endif

#include <cstddef>  // std::size_t
#include <span>

#include "base/failure.h"
#include "base/loader.h"
#include "base/regular_file.h"

namespace maladies::check {
namespace {

// What the bytes of a file show, block after block, of whether it is nothing but records each
// followed by CR LF: a ";" right before each CR and only there, an LF right after each CR, no
// 0x1A. Then each line holds one ";", at its end, and the loader has read every line as the
// record it is; a last line without a line end would hold no ";", and the loader refuses it.
class PlainShape {
 public:
  void Take(const char* bytes, std::size_t size) {
    if (size == 0) return;
    TakePair(last_, bytes[0]);
    std::size_t at = 0;  // the pairs from here on are to be looked at, and the bytes
#if defined(__SSE2__)
    // Each byte and the next, sixteen pairs at a time.
    __m128i bad = _mm_setzero_si128();
    __m128i notes = _mm_setzero_si128();
    const auto is = [](__m128i bytes, char byte) {
      return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
    };
    for (; at + 17 <= size; at += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
      const __m128i returnHere = is(here, '\r');
      const __m128i feedNext = is(next, '\n');
      bad = _mm_or_si128(bad, _mm_xor_si128(is(here, ';'), is(next, '\r')));
      bad = _mm_or_si128(bad, _mm_andnot_si128(feedNext, returnHere));
      bad = _mm_or_si128(bad, is(here, '\x1A'));
      // Below 0x20 as signed bytes, which takes in those from 0x80 on too.
      const __m128i control = _mm_andnot_si128(_mm_or_si128(returnHere, is(here, '\n')),
                                               _mm_cmplt_epi8(here, _mm_set1_epi8(0x20)));
      notes = _mm_or_si128(notes, _mm_or_si128(here, _mm_andnot_si128(returnHere, feedNext)));
      notes = _mm_or_si128(notes, _mm_or_si128(control, is(here, '\x7F')));
    }
    plain_ = plain_ && _mm_movemask_epi8(bad) == 0;
    notes_ = notes_ || _mm_movemask_epi8(notes) != 0;
#endif
    for (; at + 1 < size; ++at) {
      TakeByte(bytes[at]);
      TakePair(bytes[at], bytes[at + 1]);
    }
    TakeByte(bytes[size - 1]);
    beforeLast_ = size > 1 ? bytes[size - 2] : last_;
    last_ = bytes[size - 1];
    empty_ = false;
  }

  // Once broken, the shape cannot be mended by what follows.
  bool broken() const { return !plain_; }
  // At the end of the file.
  bool plain() const { return plain_ && (empty_ || (beforeLast_ == '\r' && last_ == '\n')); }
  // Whether a record holds a byte that a record's finding looks for: 0x80 or above, a control
  // character, or a line feed of its own.
  bool recordBytes() const { return notes_; }

 private:
  void TakeByte(char byte) {
    plain_ = plain_ && byte != '\x1A';
    const auto value = static_cast<unsigned char>(byte);
    notes_ =
        notes_ || value >= 0x80 || value == 0x7F || (value < 0x20 && byte != '\r' && byte != '\n');
  }
  void TakePair(char byte, char next) {
    plain_ = plain_ && (byte == ';') == (next == '\r') && (byte != '\r' || next == '\n');
    notes_ = notes_ || (next == '\n' && byte != '\r');
  }

  bool plain_ = true;
  bool notes_ = false;
  char beforeLast_ = 0;
  char last_ = 0;  // before the file, a byte that is none of those looked for
  bool empty_ = true;
};

// The file as the loader reads it, its bytes looked at on their way. A failure is a FileFailure,
// which the loader lets through: the window's own reading, which is tried next, tells what went
// wrong as the window tells it.
class WatchedFile final : public ByteSource {
 public:
  explicit WatchedFile(const std::filesystem::path& path) : file_(path) {}

  std::size_t ReadSome(std::span<char> buffer) override {
    const std::size_t count = file_.Read(buffer);
    shape_.Take(buffer.data(), count);
    bytes_ += count;
    return count;
  }

  void Close() { file_.Close(); }

  const PlainShape& shape() const { return shape_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  RegularFile file_;
  PlainShape shape_;
  std::uint64_t bytes_ = 0;
};

}  // namespace

std::optional<PlainFile> LoadPlainFile(DiseaseStore& store, const std::filesystem::path& file) {
  try {
    WatchedFile source(file);
    LoadDiseaseStream(store, source);
    source.Close();
    if (!source.shape().plain()) return std::nullopt;
    return PlainFile{source.bytes(), source.shape().recordBytes()};
  } catch (const FileFailure&) {
    return std::nullopt;
  } catch (const DataError&) {
    return std::nullopt;
  }
}

}  // namespace maladies::check
