// UTF-8 read strictly: the source's texts on their way to Windows-1252, the checker's own texts
// on their way to an ASCII locale, and a base that an editor saved in UTF-8.
#pragma once

#include <cstddef>  // std::size_t
#include <optional>
#include <string_view>

namespace maladies {

struct CodePoint {
  char32_t code;
  std::size_t size;  // its bytes
};

// The character that starts at `at`; nothing for a byte that starts no well-formed sequence (a
// stray continuation, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
constexpr std::optional<CodePoint> DecodeUtf8(std::string_view text, std::size_t at) {
  const auto unit = [&](std::size_t i) -> char32_t { return static_cast<unsigned char>(text[i]); };
  const char32_t lead = unit(at);
  if (lead < 0x80) return CodePoint{lead, 1};
  const std::size_t size = lead >= 0xC2 && lead < 0xE0   ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
  if (size == 0 || at + size > text.size()) return std::nullopt;
  char32_t code = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((unit(at + i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (unit(at + i) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[size] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
    return std::nullopt;
  }
  return CodePoint{code, size};
}

}  // namespace maladies
