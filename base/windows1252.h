// Windows-1252, the code page of every text of the core, as Unicode: for the window, for a UTF-8
// terminal and for the checker's report.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// Appends the bytes, turned into UTF-8, to the text.
void AppendUtf8(std::string& text, std::string_view bytes);

}  // namespace maladies
