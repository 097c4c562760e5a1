// Windows-1252, the code page of every text of the core, as Unicode: for the window, for a UTF-8
// terminal and for the checker's report.
#pragma once

#include <array>
#include <cstddef>  // std::size_t
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace maladies {

// The code points of 0x80 to 0x9F, where Windows-1252 departs from Latin-1. Its five unassigned
// bytes map to the control characters of the same value, as Windows itself maps them, so that
// every byte goes there and back unchanged.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t CodePointOf(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 && value < 0xA0 ? kWindows1252High[value - 0x80] : value;
}

// One of the five bytes that Windows-1252 leaves without a character.
constexpr bool IsUnassigned(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 && value < 0xA0 && CodePointOf(byte) == value;
}

// A byte that would be invisible in a box (a control character, DEL, or one that Windows-1252
// leaves without a character): it is shown by its code, as '#129'.
constexpr bool IsShownByItsCode(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F || IsUnassigned(byte);
}

// Appends the byte as a box shows one that IsShownByItsCode: '#' then its code ("#27").
inline void AppendByItsCode(std::string& text, char byte) {
  text += '#';
  text += std::to_string(static_cast<unsigned char>(byte));
}

// The byte that holds the character, if Windows-1252 has one for it.
constexpr std::optional<char> ByteOf(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    if (kWindows1252High[i] == code) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

// A UTF-8 literal of the source, turned into Windows-1252 bytes by the compiler: the source says
// "Références" as the user reads it, and a character that the code page lacks, or a literal that
// is not UTF-8, does not compile.
template <std::size_t N>
struct Utf8Literal {
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) utf8[i] = text[i];
  }
  char utf8[N]{};
};

template <std::size_t N>
struct Windows1252Bytes {
  consteval explicit Windows1252Bytes(const Utf8Literal<N>& literal) {
    const std::string_view text(literal.utf8, N - 1);
    for (std::size_t at = 0; at < text.size();) {
      const std::optional<CodePoint> point = DecodeUtf8(text, at);
      if (!point) throw "a literal that is not UTF-8";
      const std::optional<char> byte = ByteOf(point->code);
      if (!byte) throw "a character outside Windows-1252";
      bytes[size++] = *byte;
      at += point->size;
    }
  }
  char bytes[N]{};
  std::size_t size = 0;
};

template <Utf8Literal Text>
inline constexpr Windows1252Bytes kWindows1252Of{Text};

inline namespace literals {

// "Références médicales diverses"_cp1252 is the std::string_view of its Windows-1252 bytes.
template <Utf8Literal Text>
consteval std::string_view operator""_cp1252() {
  return {kWindows1252Of<Text>.bytes, kWindows1252Of<Text>.size};
}

}  // namespace literals

// Appends the bytes, turned into UTF-8, to the text.
void AppendUtf8(std::string& text, std::string_view bytes);

}  // namespace maladies
