// The console's text as the console window keeps it: the bytes as the core wrote them
// (Windows-1252, one byte a character) in blocks that never move, and a light index of where
// the lines start. A counting pass writes some 340,000 lines in one command, so nothing here
// costs a call or an allocation per line, and nothing is decoded before it is shown.
#pragma once

#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <deque>
#include <functional>
#include <memory>  // std::unique_ptr
#include <optional>
#include <string>
#include <string_view>

namespace maladies {

// Positions count bytes from a fixed origin (Clear starts there again) and never move when old
// lines are dropped, so a caret or a selection held as positions stays where it was. Past the
// bound the oldest lines go; the text then starts with one line, of the text's own, that says how
// many went: it stands just before the first line kept, in the shown text. Rows are the lines as
// shown: that line first, when there is one, then every line kept, the last one unfinished if the
// text does not end with a line end.
class ConsoleText {
 public:
  using Position = std::uint64_t;
  // About six counting passes over a full base.
  static constexpr std::uint64_t kMostLines = 2'000'000;
  // Byte by byte, what two bytes must both become to be the same letter to a search.
  using Folding = std::array<unsigned char, 256>;

  explicit ConsoleText(std::uint64_t mostLines = kMostLines);
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;
  ~ConsoleText();

  void Append(std::string_view windows1252);
  void Clear();

  // Told after each Append, with the position of its first byte; one at a time.
  void Watch(std::function<void(Position from)> watcher) { watcher_ = std::move(watcher); }

  // The shown text: the line on dropped lines, then what is kept.
  Position begin() const { return kept_ - notice_.size(); }
  Position end() const { return end_; }
  std::uint64_t droppedLines() const { return firstLine_; }
  // Bytes held, the line on dropped lines included.
  std::uint64_t size() const { return end_ - begin(); }

  std::uint64_t rows() const;
  Position RowStart(std::uint64_t row) const;
  // Where the row's line end is, or the end of the text for an unfinished last row.
  Position RowEnd(std::uint64_t row) const;
  // The row that holds the position; the end of the text is in the last row (or in the row after
  // it when the text ends with a line end, which shows nothing).
  std::uint64_t RowOf(Position position) const;
  // The row's bytes without their line end: a view into the text, or into `scratch` for a row
  // that crosses from one block to the next; `start` takes where the row starts.
  std::string_view Row(std::uint64_t row, std::string& scratch, Position* start = nullptr) const;
  // A bound on the longest row, in bytes.
  std::uint64_t longestRow() const;

  // The bytes in [from, to), piece by piece in order, each piece a view into the text; `take`
  // returns false to stop. Both ends are clamped to the shown text.
  void Read(Position from, Position to,
            const std::function<bool(std::string_view piece)>& take) const;
  std::string Text(Position from, Position to) const;
  std::string Text() const { return Text(begin(), end()); }

  // The first match of `folded` (already folded) starting at or after `from`, or, backwards, the
  // last one starting before `from`; each byte of the text is folded through `folding` first.
  std::optional<Position> Find(std::string_view folded, const Folding& folding, Position from,
                               bool backwards) const;

  // What the text holds in memory, the index included, for the tests of the bound.
  std::size_t memoryBytes() const;

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  // Where the first byte is: the line on dropped lines stands before the first byte kept, even
  // when fewer bytes than it holds were dropped.
  static constexpr Position kOrigin = Position{1} << 20;
  // One position in the index for every this many lines: reaching a line reads at most this many
  // line ends from there.
  static constexpr std::uint64_t kLinesPerMark = 64;

  // Each new line end after `from`, and where the lines of every kLinesPerMark start.
  void IndexLineEnds(const char* bytes, std::size_t size, Position from);
  void DropOldLines();
  // The start of the kept line `line` (counted from the start of the text).
  Position LineStart(std::uint64_t line) const;
  std::uint64_t LineOf(Position position) const;
  // The position past the `count`th line end at or after `from`, or the end of the text.
  Position AfterLineEnds(Position from, std::uint64_t count) const;
  // The line end at or after `from`, or the end of the text.
  Position LineEndFrom(Position from) const;
  std::uint64_t lineCount() const;  // kept and dropped, an unfinished last line included
  // The bytes that are contiguous around the position, and where they start.
  std::string_view PieceAt(Position position, Position& start) const;
  unsigned char ByteAt(Position position) const;
  bool MatchesAt(Position position, std::string_view folded, const Folding& folding) const;
  void SayDropped();

  const std::uint64_t mostLines_;
  std::deque<std::unique_ptr<char[]>> blocks_;
  std::unique_ptr<char[]> spare_;   // a block let go, used again before a new one is made
  Position blocksBegin_ = kOrigin;  // the position of the first block's first byte
  Position kept_ = kOrigin;         // the first byte kept
  Position end_ = kOrigin;
  std::uint64_t firstLine_ = 0;       // the first line kept; as many were dropped
  std::uint64_t lineEnds_ = 0;        // in the whole text, dropped lines included
  Position lastLineStart_ = kOrigin;  // after the last line end
  std::uint64_t longest_ = 0;         // a bound on the longest finished line
  // marks_[i] is the start of line (marksFirst_ + i) * kLinesPerMark.
  std::deque<Position> marks_{kOrigin};
  std::uint64_t marksFirst_ = 0;
  std::string notice_;  // the line on dropped lines, with its line end
  std::function<void(Position)> watcher_;
};

}  // namespace maladies
