// The console: whole lines of Windows-1252 bytes, gathered in a buffer and written out in one go
// when a command ends, so a long pass costs no system call per line.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <string>
#include <string_view>

namespace maladies {

class Console {
 public:
  virtual ~Console() = default;

  void WriteLine(std::string_view text);
  void WriteEmptyLines(int count);
  // The prefix then the number in decimal, as one line.
  void WriteNumberLine(std::string_view prefix, std::int32_t number);

  // Hands everything gathered so far to the output.
  void Flush();

 protected:
  virtual void Emit(std::string_view bytes) = 0;

 private:
  // Past this a command's output goes out before the command ends, keeping memory bounded.
  static constexpr std::size_t kFlushThreshold = std::size_t{1} << 20;

  void LineDone();

  std::string buffer_;
};

// Keeps everything written, for tests and tools.
class StringConsole final : public Console {
 public:
  // All that has been flushed.
  const std::string& text() const { return text_; }

 protected:
  void Emit(std::string_view bytes) override { text_.append(bytes); }

 private:
  std::string text_;
};

}  // namespace maladies
