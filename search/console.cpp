#include "search/console.h"

#include <charconv>  // std::to_chars

namespace maladies {

void Console::WriteLine(std::string_view text) {
  buffer_.append(text);
  buffer_.push_back('\n');
  LineDone();
}

void Console::WriteEmptyLines(int count) {
  if (count <= 0) return;
  buffer_.append(static_cast<std::size_t>(count), '\n');
  LineDone();
}

void Console::WriteNumberLine(std::string_view prefix, std::int32_t number) {
  buffer_.append(prefix);
  char digits[16];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  buffer_.append(digits, end);
  buffer_.push_back('\n');
  LineDone();
}

void Console::LineDone() {
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void Console::Flush() {
  if (buffer_.empty()) return;
  Emit(buffer_);
  buffer_.clear();
}

}  // namespace maladies
