// The console: whole lines of Windows-1252 bytes, gathered in a buffer and written out in one go
// when a command ends, so a long pass costs no system call per line.
#pragma once

#include <charconv>  // std::to_chars
#include <cstddef>   // std::size_t
#include <cstdint>   // std::int32_t
#include <cstring>   // std::memcpy
#include <limits>
#include <memory>  // std::unique_ptr
#include <string>
#include <string_view>

namespace maladies {

// Fixed lines of at most Capacity bytes in all, kept padded so that the console copies them as a
// block of a size known where it is compiled, which takes no call. Built in constant expressions.
template <std::size_t Capacity>
class FixedLines {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr FixedLines& EmptyLines(int count) {
    for (; count > 0; --count) Put('\n');
    return *this;
  }
  constexpr FixedLines& Line(std::string_view text) {
    for (const char byte : text) Put(byte);
    Put('\n');
    return *this;
  }

  constexpr std::string_view text() const { return {bytes_, size_}; }
  constexpr const char* padded() const { return bytes_; }

 private:
  constexpr void Put(char byte) {
    // Past the capacity the table that holds these lines does not compile.
    if (size_ == kCapacity) throw "fixed lines longer than their capacity";
    bytes_[size_++] = byte;
  }

  char bytes_[kCapacity]{};
  std::size_t size_ = 0;
};

// A counting pass writes some 340,000 lines, most of them fixed texts: the writing functions are
// small enough to be inlined where they are called, and a fixed text or a run of empty lines goes
// in as one copy.
class Console {
 public:
  // Past this a command's output goes out before the command ends, keeping memory bounded.
  static constexpr std::size_t kFlushThreshold = std::size_t{1} << 20;

  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  void WriteLine(std::string_view text) {
    char* at = Room(text.size() + 1);
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\n';
    LineDone(at + text.size() + 1);
  }

  // A line, then fixed lines after it, in one step.
  void WriteLineThen(std::string_view text, std::string_view lines) {
    char* at = Room(text.size() + 1 + lines.size());
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\n';
    std::memcpy(at + text.size() + 1, lines.data(), lines.size());
    LineDone(at + text.size() + 1 + lines.size());
  }

  // A line, then fixed lines after it, in one step.
  template <std::size_t Capacity>
  void WriteLineThen(std::string_view text, const FixedLines<Capacity>& lines) {
    char* at = Room(text.size() + 1 + Capacity);
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\n';
    std::memcpy(at + text.size() + 1, lines.padded(), Capacity);
    LineDone(at + text.size() + 1 + lines.text().size());
  }

  // Fixed lines in one step; each of them ends in its own line end.
  void WriteLines(std::string_view lines) {
    char* at = Room(lines.size());
    std::memcpy(at, lines.data(), lines.size());
    LineDone(at + lines.size());
  }
  template <std::size_t Capacity>
  void WriteLines(const FixedLines<Capacity>& lines) {
    char* at = Room(Capacity);
    std::memcpy(at, lines.padded(), Capacity);
    LineDone(at + lines.text().size());
  }

  void WriteEmptyLines(int count);

  // The prefix then the number in decimal, as one line.
  void WriteNumberLine(std::string_view prefix, std::int32_t number) {
    constexpr std::size_t kDigits = std::numeric_limits<std::int32_t>::digits10 + 2;  // and a sign
    char* at = Room(prefix.size() + kDigits + 1);
    std::memcpy(at, prefix.data(), prefix.size());
    char* end = std::to_chars(at + prefix.size(), at + prefix.size() + kDigits, number).ptr;
    *end = '\n';
    LineDone(end + 1);
  }

  // Hands everything gathered so far to the output.
  void Flush();

 protected:
  virtual void Emit(std::string_view bytes) = 0;

 private:
  // The buffer is made once, at the first line, with room for everything written before a flush,
  // so it never moves while a command runs: the slack takes the line that crosses the threshold.
  static constexpr std::size_t kRoom = kFlushThreshold + (std::size_t{64} << 10);

  // Where the next `bytes` bytes go.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - end_) < bytes) [[unlikely]]
      Grow(bytes);
    return end_;
  }
  void Grow(std::size_t bytes);
  void LineDone(char* end) {
    end_ = end;
    if (static_cast<std::size_t>(end_ - storage_.get()) >= kFlushThreshold) [[unlikely]]
      Flush();
  }

  std::unique_ptr<char[]> storage_;
  char* end_ = nullptr;    // the end of the bytes gathered
  char* limit_ = nullptr;  // the end of the storage
};

// Keeps everything written, for tests and tools.
class StringConsole final : public Console {
 public:
  // All that has been flushed.
  const std::string& text() const { return text_; }

 protected:
  void Emit(std::string_view bytes) override;

 private:
  std::string text_;
};

}  // namespace maladies
