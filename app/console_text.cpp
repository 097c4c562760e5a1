#include "app/console_text.h"

#include <algorithm>  // std::min, std::max, std::upper_bound
#include <bit>        // std::countr_zero, std::popcount, std::bit_width
#include <cstring>    // std::memcpy, std::memchr

#include "base/windows1252.h"

#ifdef __SSE2__
#include <emmintrin.h>  // in every amd64 processor
#endif

namespace maladies {

ConsoleText::ConsoleText(std::uint64_t mostLines)
    : mostLines_(std::max<std::uint64_t>(mostLines, 1)) {}

ConsoleText::~ConsoleText() = default;

void ConsoleText::Append(std::string_view windows1252) {
  if (windows1252.empty()) return;
  const Position from = end_;
  IndexLineEnds(windows1252.data(), windows1252.size(), from);
  while (!windows1252.empty()) {
    const Position offset = end_ - blocksBegin_;
    const std::size_t inBlock = offset % kBlockBytes;
    if (offset / kBlockBytes == blocks_.size()) {
      blocks_.push_back(spare_ ? std::move(spare_)
                               : std::make_unique_for_overwrite<char[]>(kBlockBytes));
    }
    const std::size_t size = std::min(kBlockBytes - inBlock, windows1252.size());
    std::memcpy(blocks_.back().get() + inBlock, windows1252.data(), size);
    windows1252.remove_prefix(size);
    end_ += size;
  }
  DropOldLines();
  if (watcher_) watcher_(from);
}

void ConsoleText::Clear() {
  if (!blocks_.empty() && !spare_) spare_ = std::move(blocks_.front());
  blocks_.clear();
  blocksBegin_ = kept_ = end_ = lastLineStart_ = kOrigin;
  firstLine_ = lineEnds_ = longest_ = 0;
  marks_.assign(1, kOrigin);
  marksFirst_ = 0;
  notice_.clear();
}

// Only the first and the last line end of 16 bytes are looked at one by one, and the marks: a
// line that ends between them is shorter than 16 bytes, which is all the longest row needs.
void ConsoleText::IndexLineEnds(const char* bytes, std::size_t size, Position from) {
  std::size_t at = 0;
#ifdef __SSE2__
  const __m128i lineEnd = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(word, lineEnd)));
    if (ends == 0) continue;
    const Position wordAt = from + at;
    longest_ = std::max(longest_, wordAt + std::countr_zero(ends) - lastLineStart_);
    const auto count = static_cast<unsigned>(std::popcount(ends));
    if (count > 1) longest_ = std::max<std::uint64_t>(longest_, 15);
    const std::uint64_t toMark = kLinesPerMark - lineEnds_ % kLinesPerMark;
    if (count >= toMark) {
      unsigned marked = ends;
      for (std::uint64_t skipped = 1; skipped < toMark; ++skipped) marked &= marked - 1;
      marks_.push_back(wordAt + std::countr_zero(marked) + 1);
    }
    lineEnds_ += count;
    lastLineStart_ = wordAt + std::bit_width(ends);
  }
#endif
  for (; at < size; ++at) {
    if (bytes[at] != '\n') continue;
    const Position position = from + at;
    longest_ = std::max(longest_, position - lastLineStart_);
    lastLineStart_ = position + 1;
    if (++lineEnds_ % kLinesPerMark == 0) marks_.push_back(lastLineStart_);
  }
}

std::uint64_t ConsoleText::lineCount() const { return lineEnds_ + (lastLineStart_ < end_ ? 1 : 0); }

void ConsoleText::DropOldLines() {
  const std::uint64_t lines = lineCount();
  if (lines - firstLine_ <= mostLines_) return;
  const std::uint64_t first = lines - mostLines_;
  kept_ = LineStart(first);
  firstLine_ = first;
  while (!marks_.empty() && marksFirst_ * kLinesPerMark < first) {
    marks_.pop_front();
    ++marksFirst_;
  }
  while (blocks_.size() > 1 && blocksBegin_ + kBlockBytes <= kept_) {
    spare_ = std::move(blocks_.front());
    blocks_.pop_front();
    blocksBegin_ += kBlockBytes;
  }
  SayDropped();
}

void ConsoleText::SayDropped() {
  notice_.assign("… "_cp1252);
  notice_.append(std::to_string(firstLine_));
  notice_.append(" lignes plus anciennes ne sont plus montrées : la fenêtre garde les "_cp1252);
  notice_.append(std::to_string(mostLines_));
  notice_.append(" dernières lignes de la console.\n"_cp1252);
}

ConsoleText::Position ConsoleText::LineStart(std::uint64_t line) const {
  if (line >= lineEnds_) return lastLineStart_;
  const std::uint64_t mark = line / kLinesPerMark;
  if (mark >= marksFirst_ && mark - marksFirst_ < marks_.size()) {
    return AfterLineEnds(marks_[mark - marksFirst_], line - mark * kLinesPerMark);
  }
  return AfterLineEnds(kept_, line - firstLine_);
}

std::uint64_t ConsoleText::LineOf(Position position) const {
  position = std::clamp(position, kept_, end_);
  if (position >= lastLineStart_) return lineEnds_;
  Position from = kept_;
  std::uint64_t line = firstLine_;
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), position);
  if (after != marks_.begin()) {
    from = *(after - 1);
    line = (marksFirst_ + static_cast<std::uint64_t>(after - 1 - marks_.begin())) * kLinesPerMark;
  }
  Read(from, position, [&line](std::string_view piece) {
    for (const char *at = piece.data(), *end = at + piece.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))));
         ++at) {
      ++line;
    }
    return true;
  });
  return line;
}

ConsoleText::Position ConsoleText::AfterLineEnds(Position from, std::uint64_t count) const {
  Position position = from;
  while (count > 0 && position < end_) {
    Position start;
    const std::string_view piece = PieceAt(position, start);
    const char* at = piece.data() + (position - start);
    const char* end = piece.data() + piece.size();
    while (count > 0) {
      const auto* found =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (found == nullptr) break;
      at = found + 1;
      --count;
    }
    position = start + static_cast<Position>(at - piece.data());
    if (count > 0) position = start + piece.size();
  }
  return position;
}

ConsoleText::Position ConsoleText::LineEndFrom(Position from) const {
  for (Position position = from; position < end_;) {
    Position start;
    const std::string_view piece = PieceAt(position, start);
    const char* at = piece.data() + (position - start);
    const auto* found = static_cast<const char*>(
        std::memchr(at, '\n', static_cast<std::size_t>(piece.data() + piece.size() - at)));
    if (found != nullptr) return start + static_cast<Position>(found - piece.data());
    position = start + piece.size();
  }
  return end_;
}

std::uint64_t ConsoleText::rows() const {
  return (notice_.empty() ? 0 : 1) + lineCount() - firstLine_;
}

ConsoleText::Position ConsoleText::RowStart(std::uint64_t row) const {
  if (!notice_.empty()) {
    if (row == 0) return begin();
    --row;
  }
  return LineStart(firstLine_ + row);
}

ConsoleText::Position ConsoleText::RowEnd(std::uint64_t row) const {
  if (!notice_.empty() && row == 0) return kept_ - 1;
  return LineEndFrom(RowStart(row));
}

std::uint64_t ConsoleText::RowOf(Position position) const {
  if (position < kept_) return 0;
  return (notice_.empty() ? 0 : 1) + LineOf(position) - firstLine_;
}

std::string_view ConsoleText::Row(std::uint64_t row, std::string& scratch, Position* start) const {
  const Position from = RowStart(row);
  const Position to = row == 0 && !notice_.empty() ? kept_ - 1 : LineEndFrom(from);
  if (start != nullptr) *start = from;
  if (from >= to) return {};
  Position pieceStart;
  const std::string_view piece = PieceAt(from, pieceStart);
  if (to <= pieceStart + piece.size()) return piece.substr(from - pieceStart, to - from);
  scratch.clear();
  Read(from, to, [&scratch](std::string_view bytes) {
    scratch.append(bytes);
    return true;
  });
  return scratch;
}

std::uint64_t ConsoleText::longestRow() const {
  return std::max({longest_, end_ - lastLineStart_, std::uint64_t{notice_.size()}});
}

std::string_view ConsoleText::PieceAt(Position position, Position& start) const {
  if (position < kept_) {
    start = begin();
    return notice_;
  }
  const Position offset = position - blocksBegin_;
  const Position blockStart = blocksBegin_ + offset / kBlockBytes * kBlockBytes;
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
  from = std::max(from, begin());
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
  for (std::size_t i = 1; i < folded.size(); ++i) {
    if (folding[ByteAt(position + i)] != static_cast<unsigned char>(folded[i])) return false;
  }
  return true;
}

std::optional<ConsoleText::Position> ConsoleText::Find(std::string_view folded,
                                                       const Folding& folding, Position from,
                                                       bool backwards) const {
  if (folded.empty() || size() < folded.size()) return std::nullopt;
  const auto first = static_cast<unsigned char>(folded[0]);
  const Position lastStart = end_ - folded.size();
  if (!backwards) {
    for (Position position = std::max(from, begin()); position <= lastStart;) {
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
  if (from <= begin()) return std::nullopt;
  for (Position position = std::min(from - 1, lastStart) + 1; position > begin();) {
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

std::size_t ConsoleText::memoryBytes() const {
  return (blocks_.size() + (spare_ ? 1 : 0)) * kBlockBytes + marks_.size() * sizeof(Position) +
         notice_.capacity();
}

}  // namespace maladies
