/*
 * Keeps the latest lines of a growing text of bytes in fixed-size blocks and finds lines, rows and
 * matches in it without scanning it whole. Append copies bytes in, records the number of line ends
 * before each page, drops the oldest lines past the limit, then calls the watcher. Positions and
 * line numbers go on counting across drops, until Clear starts them again. Rows are what shows:
 * the kept lines, after a notice row once lines were dropped. Lookups start from the page counts,
 * while reads and searches go piece by piece through the notice and the blocks.
 */
#include "app/console_text.h"

#include <algorithm>  // std::min, std::max, std::clamp, std::count, std::lower_bound
#include <bit>        // std::countr_zero
#include <cstring>    // std::memchr

#include "base/windows1252.h"

#ifdef __SSE2__
#include <emmintrin.h>  // in every amd64 processor
#endif

namespace maladies {

// A limit of 0 counts as 1, so at least one line stays and DropOldLines never asks for a line past
// the last.
ConsoleText::ConsoleText(std::uint64_t mostLines)
    : mostLines_(std::max<std::uint64_t>(mostLines, 1)) {}

ConsoleText::~ConsoleText() = default;

namespace {

// Copies the bytes and counts their line ends on the way, 16 bytes a step: a compare and a
// subtraction, each byte of the sums counting those of its column, up to 255, before they are
// added up. The copy bypasses the caches: it is read again only for the rows that show, and a
// count's 3 MB would push out what the pass and the console's writer work on. No fence follows
// it: only the window's thread, which copies, reads the text, and a thread sees its own stores.
std::uint64_t CopyCountingLineEnds(char* to, const char* from, std::size_t size) {
  std::uint64_t count = 0;
  std::size_t at = 0;
#ifdef __SSE2__
  // The streaming store below needs a destination aligned on 16 bytes, so single bytes go first
  // until it is. The source may stay unaligned.
  for (; at < size && reinterpret_cast<std::uintptr_t>(to + at) % 16 != 0; ++at) {
    to[at] = from[at];
    count += from[at] == '\n' ? 1 : 0;
  }
  const __m128i lineEnd = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (size - at >= 16) {
    __m128i sums = zero;
    // A byte of the sums grows by at most 1 a step, so 255 steps fill it and one more would wrap
    // it to 0.
    const std::size_t words = std::min<std::size_t>((size - at) / 16, 255);
    for (std::size_t word = 0; word < words; ++word, at += 16) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + at), sixteen);
      // A matching byte compares to 0xFF, which is -1: subtracting it adds one.
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(sixteen, lineEnd));
    }
    // Adds the bytes of each half into its own sum, at most 8 × 255 = 2040, found in 16-bit lanes
    // 0 and 4.
    const __m128i total = _mm_sad_epu8(sums, zero);
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(total)) +
             static_cast<std::uint64_t>(_mm_extract_epi16(total, 4));
  }
#endif
  for (; at < size; ++at) {
    to[at] = from[at];
    count += from[at] == '\n' ? 1 : 0;
  }
  return count;
}

// The bits set, inline: amd64's baseline has no instruction for it, and the library's call would
// cost more than the rest.
std::uint64_t Ones(unsigned bits) {
  // Sums side by side, in pairs of bits, then fours, then bytes. For 0xFFFF: 0xAAAA, 0x4444,
  // 0x0808, then 0x10, which is 16. It holds for 16 bits, the width of the mask it is given.
  bits -= (bits >> 1) & 0x5555;
  bits = (bits & 0x3333) + ((bits >> 2) & 0x3333);
  bits = (bits + (bits >> 4)) & 0x0F0F;
  return (bits + (bits >> 8)) & 0x1F;
}

// Where the bytes past the `count`th line end start, counting it down; the bytes' end when they
// hold fewer.
const char* PastLineEnds(const char* at, const char* end, std::uint64_t& count) {
#ifdef __SSE2__
  const __m128i lineEnd = _mm_set1_epi8('\n');
  for (; count > 0 && end - at >= 16; at += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, lineEnd)));
    const std::uint64_t found = Ones(ends);
    // With found equal to count, the line end sought is in these 16 bytes, so they must not be
    // skipped.
    if (found < count) {
      count -= found;
      continue;
    }
    // Each turn clears the lowest bit set, a line end to pass over. With count 2 and ends 10010 in
    // binary, bit 1 goes, bit 4 stays, and the result is at + 5.
    for (; count > 1; --count) ends &= ends - 1;
    count = 0;
    return at + std::countr_zero(ends) + 1;
  }
#endif
  for (; count > 0 && at < end; ++at) {
    if (*at == '\n') --count;
  }
  return at;
}

}  // namespace

// One pass over the bytes, page by page: each page's count of line ends goes in as the text
// reaches the page's end.
void ConsoleText::Append(std::string_view windows1252) {
  if (windows1252.empty()) return;
  const Position from = end_;
  for (std::size_t at = 0; at < windows1252.size();) {
    // Counted from the first block held, not from the origin, as blocks leave from the front. The
    // quotient equals the number of blocks when there is none or the last one is full.
    const Position offset = end_ - blocksBegin_;
    if (offset / kBlockBytes == blocks_.size()) {
      if (spares_.empty()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
      } else {
        blocks_.push_back(std::move(spares_.back()));
        spares_.pop_back();
      }
    }
    // A page is never across two blocks.
    const Position pageEnd = end_ - (end_ - kOrigin) % kPageBytes + kPageBytes;
    const std::size_t size = std::min<std::size_t>(pageEnd - end_, windows1252.size() - at);
    lineEnds_ += CopyCountingLineEnds(blocks_.back().get() + offset % kBlockBytes,
                                      windows1252.data() + at, size);
    at += size;
    end_ += size;
    if (end_ == pageEnd) endsBefore_.push_back(lineEnds_);
  }
  // Without a line end in the new bytes, the last line merely grows and its start stays.
  if (const std::size_t lastEnd = windows1252.rfind('\n'); lastEnd != std::string_view::npos) {
    lastLineStart_ = from + lastEnd + 1;
  }
  // Before the watcher, so that it finds the text already trimmed; the position it gets may by
  // then be before the first one kept.
  DropOldLines();
  if (watcher_) watcher_(from);
}

void ConsoleText::Clear() {
  // The memory goes back, but for a block to start again with.
  if (!blocks_.empty()) LetGo();
  blocks_.clear();
  spares_.resize(std::min<std::size_t>(spares_.size(), 1));
  blocksBegin_ = kept_ = end_ = lastLineStart_ = kOrigin;
  firstLine_ = lineEnds_ = 0;
  // The first page has no line end before it. LineStart and LineOf need this entry even while the
  // text is empty.
  endsBefore_.assign(1, 0);
  pagesFirst_ = 0;
  notice_.clear();
}

// Counts from the origin, dropped lines included, and an unfinished last line too: "a\n" is one
// line, "a\nb" two.
std::uint64_t ConsoleText::LineCount() const { return lineEnds_ + (lastLineStart_ < end_ ? 1 : 0); }

void ConsoleText::DropOldLines() {
  const std::uint64_t lines = LineCount();
  if (lines - firstLine_ <= mostLines_) return;
  const std::uint64_t first = lines - mostLines_;
  // Must come before firstLine_ changes: LineStart answers kept_ for any line up to firstLine_,
  // and would give back the old start.
  kept_ = LineStart(first);
  firstLine_ = first;
  // A page goes once it lies wholly before kept_. The one that holds kept_ stays entire, since
  // lines are counted from a page's start.
  while (endsBefore_.size() > 1 && kOrigin + (pagesFirst_ + 1) * kPageBytes <= kept_) {
    endsBefore_.pop_front();
    ++pagesFirst_;
  }
  while (blocks_.size() > 1 && blocksBegin_ + kBlockBytes <= kept_) {
    LetGo();
    blocksBegin_ += kBlockBytes;
  }
  SayDropped();
}

void ConsoleText::LetGo() {
  if (spares_.size() < kMostSpares) spares_.push_back(std::move(blocks_.front()));
  blocks_.pop_front();
}

// Written anew at each drop, so its length may change with the digits of the count. Its closing
// line end stands at kept_ - 1, where RowEnd and Row expect it.
void ConsoleText::SayDropped() {
  notice_.assign("… "_cp1252);
  notice_.append(std::to_string(firstLine_));
  notice_.append(" lignes plus anciennes ne sont plus montrées : la fenêtre garde les "_cp1252);
  notice_.append(std::to_string(mostLines_));
  notice_.append(" dernières lignes de la console.\n"_cp1252);
}

// From the page where the line's start is: the last one before which fewer lines end.
ConsoleText::Position ConsoleText::LineStart(std::uint64_t line) const {
  if (line >= lineEnds_) return lastLineStart_;
  if (line <= firstLine_) return kept_;
  const auto after = std::lower_bound(endsBefore_.begin(), endsBefore_.end(), line);
  const auto page = static_cast<std::uint64_t>(after - endsBefore_.begin()) - 1;
  return AfterLineEnds(kOrigin + (pagesFirst_ + page) * kPageBytes, line - *(after - 1));
}

// A line end belongs to the line it closes. Positions outside the kept text are brought to its
// nearest end.
std::uint64_t ConsoleText::LineOf(Position position) const {
  position = std::clamp(position, kept_, end_);
  if (position >= lastLineStart_) return lineEnds_;
  const std::uint64_t page = (position - kOrigin) / kPageBytes - pagesFirst_;
  const Position pageStart = kOrigin + (pagesFirst_ + page) * kPageBytes;
  const std::string_view before = Stored(pageStart).substr(0, position - pageStart);
  return endsBefore_[page] +
         static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
}

// PastLineEnds lowers count itself, so the search carries on into the next block with what is
// left. Too few line ends give end_.
ConsoleText::Position ConsoleText::AfterLineEnds(Position from, std::uint64_t count) const {
  Position position = from;
  while (count > 0 && position < end_) {
    const std::string_view bytes = Stored(position);
    const char* past = PastLineEnds(bytes.data(), bytes.data() + bytes.size(), count);
    position += static_cast<Position>(past - bytes.data());
  }
  return position;
}

ConsoleText::Position ConsoleText::LineEndFrom(Position from) const {
  for (Position position = from; position < end_;) {
    const std::string_view bytes = Stored(position);
    const auto* found = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (found != nullptr) return position + static_cast<Position>(found - bytes.data());
    position += bytes.size();
  }
  return end_;
}

// The bytes from position to the end of its block, or of the text. The position must be in a block
// still held and before end_.
std::string_view ConsoleText::Stored(Position position) const {
  const Position offset = position - blocksBegin_;
  const Position blockStart = position - offset % kBlockBytes;
  const Position stop = std::min(blockStart + kBlockBytes, end_);
  return {blocks_[offset / kBlockBytes].get() + offset % kBlockBytes,
          static_cast<std::size_t>(stop - position)};
}

std::uint64_t ConsoleText::Rows() const {
  return (notice_.empty() ? 0 : 1) + LineCount() - firstLine_;
}

ConsoleText::Position ConsoleText::RowStart(std::uint64_t row) const {
  if (!notice_.empty()) {
    if (row == 0) return Begin();
    --row;
  }
  return LineStart(firstLine_ + row);
}

ConsoleText::Position ConsoleText::RowEnd(std::uint64_t row) const {
  if (!notice_.empty() && row == 0) return kept_ - 1;
  return LineEndFrom(RowStart(row));
}

// Just after a final line end this equals Rows(), one past the last row, so callers must check it
// before reading the row.
std::uint64_t ConsoleText::RowOf(Position position) const {
  if (position < kept_) return 0;
  return (notice_.empty() ? 0 : 1) + LineOf(position) - firstLine_;
}

// The bytes may lie in a block, in the notice or in scratch, so they hold until the text changes
// or scratch is used again.
std::string_view ConsoleText::Row(std::uint64_t row, std::string& scratch, Position* start) const {
  const Position from = RowStart(row);
  if (start != nullptr) *start = from;
  return Span(from, row == 0 && !notice_.empty() ? kept_ - 1 : LineEndFrom(from), scratch);
}

// Page counts serve to find the first row; after that each row starts one past the end of the
// previous one. The bytes given to take may be in scratch, which the next row can overwrite.
void ConsoleText::ReadRows(std::uint64_t first, std::string& scratch,
                           const std::function<bool(std::uint64_t row, Position start,
                                                    std::string_view bytes)>& take) const {
  const std::uint64_t count = Rows();
  Position start = first < count ? RowStart(first) : end_;
  for (std::uint64_t row = first; row < count; ++row) {
    const bool notice = row == 0 && !notice_.empty();
    const Position end = notice ? kept_ - 1 : LineEndFrom(start);
    if (!take(row, start, Span(start, end, scratch))) return;
    start = end + 1;
  }
}

std::string_view ConsoleText::Span(Position from, Position to, std::string& scratch) const {
  if (from >= to) return {};
  Position pieceStart;
  const std::string_view piece = PieceAt(from, pieceStart);
  // Copying is left for a span that crosses from one piece to the next.
  if (to <= pieceStart + piece.size()) return piece.substr(from - pieceStart, to - from);
  scratch.clear();
  Read(from, to, [&scratch](std::string_view bytes) {
    scratch.append(bytes);
    return true;
  });
  return scratch;
}

std::string_view ConsoleText::PieceAt(Position position, Position& start) const {
  if (position < kept_) {
    start = Begin();
    return notice_;
  }
  const Position offset = position - blocksBegin_;
  const Position blockStart = blocksBegin_ + offset / kBlockBytes * kBlockBytes;
  // The first block may still hold dropped bytes before kept_, which must stay out of the piece.
  start = std::max(blockStart, kept_);
  const Position stop = std::min(blockStart + kBlockBytes, end_);
  const char* block = blocks_[offset / kBlockBytes].get();
  return {block + (start - blockStart), static_cast<std::size_t>(stop - start)};
}

unsigned char ConsoleText::ByteAt(Position position) const {
  Position start;
  return static_cast<unsigned char>(PieceAt(position, start)[position - start]);
}

void ConsoleText::Read(Position from, Position to,
                       const std::function<bool(std::string_view piece)>& take) const {
  from = std::max(from, Begin());
  to = std::min(to, end_);
  while (from < to) {
    Position start;
    const std::string_view piece = PieceAt(from, start);
    const std::size_t size = std::min<Position>(start + piece.size(), to) - from;
    if (!take(piece.substr(from - start, size))) return;
    from += size;
  }
}

std::string ConsoleText::Text(Position from, Position to) const {
  std::string text;
  Read(from, to, [&text](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

bool ConsoleText::MatchesAt(Position position, std::string_view folded,
                            const Folding& folding) const {
  // Starts at 1 because Find has compared the first byte. The caller also sees that the whole
  // match fits before end_.
  for (std::size_t i = 1; i < folded.size(); ++i) {
    if (folding[ByteAt(position + i)] != static_cast<unsigned char>(folded[i])) return false;
  }
  return true;
}

std::optional<ConsoleText::Position> ConsoleText::Find(std::string_view folded,
                                                       const Folding& folding, Position from,
                                                       bool backwards) const {
  // Also keeps the unsigned subtraction for lastStart from wrapping. The text's bytes are folded
  // as they are compared, so folded must come already folded.
  if (folded.empty() || Size() < folded.size()) return std::nullopt;
  const auto first = static_cast<unsigned char>(folded[0]);
  const Position lastStart = end_ - folded.size();
  if (!backwards) {
    for (Position position = std::max(from, Begin()); position <= lastStart;) {
      Position start;
      const std::string_view piece = PieceAt(position, start);
      const Position stop = std::min(start + piece.size(), lastStart + 1);
      for (; position < stop; ++position) {
        if (folding[static_cast<unsigned char>(piece[position - start])] == first &&
            MatchesAt(position, folded, folding)) {
          return position;
        }
      }
    }
    return std::nullopt;
  }
  if (from <= Begin()) return std::nullopt;
  // A match must start before from. Here position is one past the byte tried, so the loop can stop
  // at Begin() without going below it: with from 50 and lastStart 47, it starts at 48 and tries 47
  // first.
  for (Position position = std::min(from - 1, lastStart) + 1; position > Begin();) {
    Position start;
    const std::string_view piece = PieceAt(position - 1, start);
    for (; position > start; --position) {
      if (folding[static_cast<unsigned char>(piece[position - 1 - start])] == first &&
          MatchesAt(position - 1, folded, folding)) {
        return position - 1;
      }
    }
  }
  return std::nullopt;
}

// Blocks count whole, however little they hold, and spares count too.
std::size_t ConsoleText::MemoryBytes() const {
  return (blocks_.size() + spares_.size()) * kBlockBytes +
         endsBefore_.size() * sizeof(std::uint64_t) + notice_.capacity();
}

}  // namespace maladies
