// The console: whole lines of Windows-1252 bytes, gathered in a buffer and written out in one go
// when a command ends, so a long pass costs no system call per line.
#pragma once

#include <algorithm>  // std::min
#include <bit>        // std::endian
#include <cassert>
#include <charconv>  // std::to_chars
#include <cstddef>   // std::size_t
#include <cstdint>   // std::int32_t
#include <cstring>   // std::memcpy, std::memset
#include <limits>
#include <memory>  // std::unique_ptr
#include <string_view>

#include "search/internal/copies.h"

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
// small enough to be inlined where they are called, a fixed text or a run of empty lines goes in
// as one copy, and the lines of one record go in as one batch.
class Console {
 public:
  // Past this a command's output goes out before the command ends, keeping memory bounded.
  static constexpr std::size_t kFlushThreshold = std::size_t{192} << 10;

  // Lines written with one look at the room left and one at the threshold. `most` bounds the
  // bytes they take, the padding of fixed lines included (a debug build checks it at every
  // write); Done ends the batch, and no other write may come before it.
  class Batch {
   public:
    Batch(Console& console, std::size_t most)
        : console_(console), at_(console.Room(most)), bound_(at_ + most) {}

    Batch& Line(std::string_view text) {
      Reach(text.size() + 1);
      CopyBytes(at_, text.data(), text.size());
      at_[text.size()] = '\n';
      at_ += text.size() + 1;
      return *this;
    }
    // Whole lines, each ending in its own line end.
    Batch& Lines(std::string_view lines) {
      Reach(lines.size());
      std::memcpy(at_, lines.data(), lines.size());
      at_ += lines.size();
      return *this;
    }
    template <std::size_t Capacity>
    Batch& Lines(const FixedLines<Capacity>& lines) {
      Reach(Capacity);
      std::memcpy(at_, lines.padded(), Capacity);
      at_ += lines.text().size();
      return *this;
    }
    Batch& EmptyLines(std::size_t count) {
      Reach(count);
      std::memset(at_, '\n', count);
      at_ += count;
      return *this;
    }
    // The prefix then the number in decimal, as one line.
    Batch& NumberLine(std::string_view prefix, std::int32_t number) {
      Reach(NumberLineMost(prefix));
      std::memcpy(at_, prefix.data(), prefix.size());
      at_ += prefix.size();
      if constexpr (std::endian::native == std::endian::little) {
        // A record's number has at most four digits: they go in as one word, the line end
        // with them.
        if (static_cast<std::uint32_t>(number) < 10000) [[likely]] {
          at_ = SmallNumberLine(at_, static_cast<std::uint32_t>(number));
          return *this;
        }
      }
      at_ = std::to_chars(at_, at_ + kMostDigits, number).ptr;
      *at_++ = '\n';
      return *this;
    }
    static constexpr std::size_t NumberLineMost(std::string_view prefix) {
      return prefix.size() + kMostDigits + 1;
    }

    void Done() { console_.LineDone(at_); }

   private:
    static constexpr std::size_t kMostDigits = std::numeric_limits<std::int32_t>::digits10 + 2;

    // A write of `bytes` from here stays within what the batch was given.
    void Reach([[maybe_unused]] std::size_t bytes) const {
      assert(bytes <= static_cast<std::size_t>(bound_ - at_) && "a batch wrote past its bound");
    }

    // Writes 8 bytes from `at`, of which the number's digits and the line end count; gives the
    // end of the line.
    static char* SmallNumberLine(char* at, std::uint32_t number) {
      const std::uint32_t high = number / 100;
      const std::uint32_t low = number % 100;
      const std::uint64_t digits = kDigitPairs[high] | std::uint64_t{kDigitPairs[low]} << 16;
      const unsigned length = 1 + (number >= 10) + (number >= 100) + (number >= 1000);
      const std::uint64_t line = digits >> (8 * (4 - length)) | std::uint64_t{'\n'} << (8 * length);
      std::memcpy(at, &line, sizeof line);
      return at + length + 1;
    }

    Console& console_;
    char* at_;
    const char* const bound_;
  };

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  void WriteLine(std::string_view text) { Batch(*this, text.size() + 1).Line(text).Done(); }

  // A line, then fixed lines after it, in one step.
  void WriteLineThen(std::string_view text, std::string_view lines) {
    Batch(*this, text.size() + 1 + lines.size()).Line(text).Lines(lines).Done();
  }
  template <std::size_t Capacity>
  void WriteLineThen(std::string_view text, const FixedLines<Capacity>& lines) {
    Batch(*this, text.size() + 1 + Capacity).Line(text).Lines(lines).Done();
  }

  // Fixed lines in one step; each of them ends in its own line end.
  void WriteLines(std::string_view lines) { Batch(*this, lines.size()).Lines(lines).Done(); }
  template <std::size_t Capacity>
  void WriteLines(const FixedLines<Capacity>& lines) {
    Batch(*this, Capacity).Lines(lines).Done();
  }

  void WriteEmptyLines(int count) {
    if (count <= 0) return;
    const auto lines = static_cast<std::size_t>(count);
    Batch(*this, lines).EmptyLines(lines).Done();
  }

  // The prefix then the number in decimal, as one line.
  void WriteNumberLine(std::string_view prefix, std::int32_t number) {
    Batch(*this, Batch::NumberLineMost(prefix)).NumberLine(prefix, number).Done();
  }

  // Hands everything gathered so far to the output; with nothing new, lets an output that
  // holds bytes back after a failure try them again.
  void Flush();

  // The console's storage, handed over whole to an output that writes it later.
  struct Storage {
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0;
  };

 protected:
  // Whether a flush hands the bytes over and forgets them, or the console keeps them where they
  // were written, in storage that then only grows.
  enum class Keeping : bool { Nothing, Everything };

  explicit Console(Keeping keeping = Keeping::Nothing) : keeping_(keeping) {}

  virtual void Emit(std::string_view bytes) = 0;
  // A flush with nothing new.
  virtual void Resume() {}

  // All that has been flushed, for a console that keeps it.
  std::string_view kept() const {
    return {storage_.get(), static_cast<std::size_t>(begin_ - storage_.get())};
  }
  // Forgets it, keeping the room and what has not been flushed yet.
  void ForgetKept();

  // During Emit, for a console that keeps nothing: the storage that holds the bytes being
  // emitted, for an output that writes them later. The next line goes into a storage given
  // back, or a new one.
  Storage TakeStorage();
  // A storage taken earlier whose bytes are out, written into again rather than a new one.
  void GiveBack(Storage storage);

 private:
  // The buffer is made once, at the first line, with room for everything written before a flush,
  // so it never moves while a command runs: the slack takes the batch that crosses the threshold.
  static constexpr std::size_t kRoom = kFlushThreshold + (std::size_t{64} << 10);
  // A console that keeps its text starts with room for a counting pass over a full base, which
  // writes about 3 MB; pages it does not use are never touched.
  static constexpr std::size_t kKeepingRoom = std::size_t{4} << 20;

  // Where the next `bytes` bytes go; before the first line there is no storage at all.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - end_) <= bytes) [[unlikely]]
      Grow(bytes);
    return end_;
  }
  void Grow(std::size_t bytes);
  void LineDone(char* end) {
    end_ = end;
    if (end_ >= flushAt_) [[unlikely]]
      Flush();
  }
  // The threshold counts from the first byte not flushed.
  void SetFlushAt() {
    flushAt_ = begin_ + std::min(kFlushThreshold, static_cast<std::size_t>(limit_ - begin_));
  }

  const Keeping keeping_;
  std::unique_ptr<char[]> storage_;
  Storage spare_;
  char* begin_ = nullptr;    // the first byte not flushed
  char* end_ = nullptr;      // the end of the bytes gathered
  char* limit_ = nullptr;    // the end of the storage
  char* flushAt_ = nullptr;  // where the threshold lies in the storage
};

// Takes every line and keeps none of it: for a tool or a benchmark that runs a pass for what it
// leaves in the state, not for its trace.
class DiscardingConsole final : public Console {
 protected:
  void Emit(std::string_view) override {}
};

// Keeps everything written, for tests and tools. The lines are written straight into its text:
// a flush only moves the end of what text() shows.
class StringConsole final : public Console {
 public:
  StringConsole() : Console(Keeping::Everything) {}

  // All that has been flushed.
  std::string_view text() const { return kept(); }
  // Forgets it, keeping the room already made: a fuzz target runs thousands of passes a second
  // through one console.
  void Clear() { ForgetKept(); }

 protected:
  void Emit(std::string_view) override {}
};

}  // namespace maladies
