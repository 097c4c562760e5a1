#include "app/text.h"

#include <QChar>
#include <QList>
#include <algorithm>  // std::find

#include "base/windows1252.h"

namespace maladies {
namespace {

char ByteOf(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  const auto found = std::find(kWindows1252High.begin(), kWindows1252High.end(), code);
  if (found == kWindows1252High.end()) return '?';
  return static_cast<char>(0x80 + (found - kWindows1252High.begin()));
}

}  // namespace

QString FromWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char byte : bytes) text.append(QChar(static_cast<char16_t>(CodePointOf(byte))));
  return text;
}

std::string ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (const char32_t code : text.toUcs4()) bytes.push_back(ByteOf(code));
  return bytes;
}

}  // namespace maladies
