#include "app/text.h"

#include <QChar>
#include <QList>
#include <algorithm>  // std::find
#include <array>

namespace maladies {
namespace {

// 0x80 to 0x9F are where Windows-1252 departs from Latin-1. Its five unassigned bytes map to the
// control characters of the same value, as Windows itself maps them, so that every byte goes
// there and back unchanged.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteOf(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  const auto found = std::find(kHighControls.begin(), kHighControls.end(), code);
  if (found == kHighControls.end()) return '?';
  return static_cast<char>(0x80 + (found - kHighControls.begin()));
}

}  // namespace

QString FromWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text.append(QChar(value >= 0x80 && value < 0xA0 ? kHighControls[value - 0x80] : value));
  }
  return text;
}

std::string ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (const char32_t code : text.toUcs4()) bytes.push_back(ByteOf(code));
  return bytes;
}

}  // namespace maladies
