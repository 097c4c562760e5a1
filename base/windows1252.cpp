/*
 * Turns each Windows-1252 byte into one to three bytes of UTF-8, enough because no code point of
 * the page exceeds 0xFFFF.
 */
#include "base/windows1252.h"

namespace maladies {

void AppendUtf8(std::string& text, std::string_view bytes) {
  for (const char byte : bytes) {
    const char32_t code = CodePointOf(byte);
    if (code < 0x80) {
      text.push_back(byte);
    } else if (code < 0x800) {
      // 0xE9 becomes 0xC3 0xA9.
      text.push_back(static_cast<char>(0xC0 | (code >> 6)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      // 0x80 is U+20AC: 0xE2 0x82 0xAC.
      text.push_back(static_cast<char>(0xE0 | (code >> 12)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
}

}  // namespace maladies
