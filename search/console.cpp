#include "search/console.h"

#include <unistd.h>  // write

#include <cerrno>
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

void StandardOutput::Emit(std::string_view bytes) {
  // A console that has gone away (a closed pipe) must not stop the command: what cannot be
  // written is dropped.
  while (!bytes.empty()) {
    const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace maladies
