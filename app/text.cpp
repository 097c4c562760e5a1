/*
 * Converts text between the core's one-byte encoding and Qt's strings, character by character.
 */
#include "app/text.h"

#include <QChar>
#include <QList>

#include "base/windows1252.h"

namespace maladies {

QString FromWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char byte : bytes) text.append(QChar(static_cast<char16_t>(CodePointOf(byte))));
  return text;
}

std::string ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  // toUcs4 joins a surrogate pair into one code, so an emoji gives one "?", not two.
  for (const char32_t code : text.toUcs4()) bytes.push_back(ByteOf(code).value_or('?'));
  return bytes;
}

}  // namespace maladies
