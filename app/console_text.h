// The console's text as the console window keeps it: the bytes as the core wrote them
// (Windows-1252, one byte a character) in blocks that never move, and a light index: how many
// lines end before each 4 KiB. A counting pass writes some 340,000 lines in one command, so nothing
// here costs a call or an allocation per line, and nothing is decoded before it is shown.
#pragma once

#include <array>        // std::array
#include <cstddef>      // std::size_t
#include <cstdint>      // std::uint64_t
#include <deque>        // std::deque
#include <functional>   // std::function
#include <memory>       // std::unique_ptr
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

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
  Position Begin() const { return kept_ - notice_.size(); }
  Position End() const { return end_; }
  // The first byte kept, where the line on dropped lines ends.
  Position Kept() const { return kept_; }
  std::uint64_t DroppedLines() const { return firstLine_; }
  // Bytes held, the line on dropped lines included.
  std::uint64_t Size() const { return end_ - Begin(); }

  std::uint64_t Rows() const;
  Position RowStart(std::uint64_t row) const;
  // Where the row's line end is, or the end of the text for an unfinished last row.
  Position RowEnd(std::uint64_t row) const;
  // The row that holds the position; the end of the text is in the last row (or in the row after
  // it when the text ends with a line end, which shows nothing).
  std::uint64_t RowOf(Position position) const;
  // The row's bytes without their line end: a view into the text, or into `scratch` for a row
  // that crosses from one block to the next; `start` takes where the row starts.
  std::string_view Row(std::uint64_t row, std::string& scratch, Position* start = nullptr) const;
  // The rows from `first` on, in order, as Row gives them, while `take` returns true: what a
  // window shows, found once for the first row.
  void ReadRows(std::uint64_t first, std::string& scratch,
                const std::function<bool(std::uint64_t row, Position start,
                                         std::string_view bytes)>& take) const;

  // The bytes in [from, to), piece by piece in order, each piece a view into the text; `take`
  // returns false to stop. Both ends are clamped to the shown text.
  void Read(Position from, Position to,
            const std::function<bool(std::string_view piece)>& take) const;
  std::string Text(Position from, Position to) const;
  std::string Text() const { return Text(Begin(), End()); }

  // The first match of `folded` (already folded) starting at or after `from`, or, backwards, the
  // last one starting before `from`; each byte of the text is folded through `folding` first.
  std::optional<Position> Find(std::string_view folded, const Folding& folding, Position from,
                               bool backwards) const;

  // What the text holds in memory, the index included, for the tests of the bound.
  std::size_t MemoryBytes() const;

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMostSpares = 4;
  // The index counts the line ends before each page: reaching a line reads at most a page.
  static constexpr std::size_t kPageBytes = std::size_t{4} << 10;
  // Where the first byte is, at the start of a block and of a page: the line on dropped lines
  // stands before the first byte kept, even when fewer bytes than it holds were dropped.
  static constexpr Position kOrigin = Position{1} << 20;

  void DropOldLines();
  // The start of line `line`, counted from the start of the text; a kept one.
  Position LineStart(std::uint64_t line) const;
  std::uint64_t LineOf(Position position) const;
  // The position past the `count`th line end from `from`, or the end of the text.
  Position AfterLineEnds(Position from, std::uint64_t count) const;
  // The line end at or after `from`, or the end of the text.
  Position LineEndFrom(Position from) const;
  std::uint64_t LineCount() const;  // kept and dropped, an unfinished last line included
  // The bytes of the block that holds the position, from it to the end of the block or the text.
  std::string_view Stored(Position position) const;
  // [from, to) as one view: into the text, or into `scratch` when it crosses a block.
  std::string_view Span(Position from, Position to, std::string& scratch) const;
  // The bytes that are contiguous around a position of the shown text, and where they start.
  std::string_view PieceAt(Position position, Position& start) const;
  unsigned char ByteAt(Position position) const;
  bool MatchesAt(Position position, std::string_view folded, const Folding& folding) const;
  void LetGo();  // the first block
  void SayDropped();

  const std::uint64_t mostLines_;
  std::deque<std::unique_ptr<char[]>> blocks_;
  // Blocks let go, used again before a new one is made: past the bound a count drops as many
  // blocks as it fills, and a new block costs the kernel a fault for each of its pages.
  std::vector<std::unique_ptr<char[]>> spares_;
  Position blocksBegin_ = kOrigin;  // the position of the first block's first byte
  Position kept_ = kOrigin;         // the first byte kept
  Position end_ = kOrigin;
  std::uint64_t firstLine_ = 0;       // the first line kept; as many were dropped
  std::uint64_t lineEnds_ = 0;        // in the whole text, dropped lines included
  Position lastLineStart_ = kOrigin;  // after the last line end
  // endsBefore_[i]: the line ends before page pagesFirst_ + i, which starts at
  // kOrigin + (pagesFirst_ + i) * kPageBytes; there is one for every page started.
  std::deque<std::uint64_t> endsBefore_{0};
  std::uint64_t pagesFirst_ = 0;
  std::string notice_;  // the line on dropped lines, with its line end
  std::function<void(Position)> watcher_;
};

}  // namespace maladies
