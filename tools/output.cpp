#include "tools/output.h"

#include <unistd.h>  // STDERR_FILENO

#include <array>
#include <cerrno>
#include <clocale>  // std::setlocale
#include <optional>

#include "base/messages.h"  // SystemMessage, ShownName
#include "base/utf8.h"
#include "base/windows1252.h"
#include "console/standard_streams.h"  // WriteAll, LocaleSpeaksUtf8

namespace maladies::check {
namespace {

// Each character of Windows-1252 from 0x80 on, in ASCII: what a reader of French expects in
// place of the letter or the sign, "?" where there is nothing close.
constexpr std::array<std::string_view, 128> kAsciiOfHighBytes = {
    // 0x80: € ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž, and three bytes without a character
    "EUR", "?", "'", "f", "\"", "...", "?", "?", "^", "?", "S", "<", "OE", "?", "Z", "?",
    // 0x90: ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ, and two without
    "?", "'", "'", "\"", "\"", "*", "-", "-", "~", "?", "s", ">", "oe", "?", "z", "Y",
    // 0xA0: the non-breaking space, ¡, «, the soft hyphen; the signs have no ASCII form
    " ", "!", "?", "?", "?", "?", "|", "?", "?", "?", "?", "\"", "?", "-", "?", "?",
    // 0xB0: ´, »
    "?", "?", "?", "?", "'", "?", "?", "?", "?", "?", "?", "\"", "?", "?", "?", "?",
    // 0xC0: À to Ï
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    // 0xD0: Ð to ß
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "?", "ss",
    // 0xE0: à to ï
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // 0xF0: ð to ÿ
    "d", "n", "o", "o", "o", "o", "o", "?", "o", "u", "u", "u", "u", "y", "?", "y"};

}  // namespace

Encoding LocaleEncoding() {
  std::setlocale(LC_CTYPE, "");
  return LocaleSpeaksUtf8() ? Encoding::Utf8 : Encoding::Ascii;
}

void AppendShownInUtf8(std::string& utf8, std::string_view windows1252) {
  for (const char byte : windows1252) {
    if (IsShownByItsCode(byte)) {
      AppendByItsCode(utf8, byte);
    } else {
      AppendUtf8(utf8, {&byte, 1});
    }
  }
}

std::string Quoted(std::string_view windows1252) { return "« " + ShownInUtf8(windows1252) + " »"; }

std::string ShownInUtf8(std::string_view windows1252) {
  std::string utf8;
  AppendShownInUtf8(utf8, windows1252);
  return utf8;
}

void AppendEncoded(std::string& out, std::string_view utf8, Encoding encoding) {
  if (encoding == Encoding::Utf8) {
    out.append(utf8);
    return;
  }
  for (std::size_t at = 0; at < utf8.size();) {
    // The texts are the tool's own or made through the table: a byte out of place is one "?".
    const CodePoint point = DecodeUtf8(utf8, at).value_or(CodePoint{0xFFFD, 1});
    const char32_t code = point.code;
    at += point.size;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (const std::optional<char> byte = ByteOf(code)) {
      out += kAsciiOfHighBytes[static_cast<unsigned char>(*byte) - 0x80];
    } else {
      out += '?';
    }
  }
}

Output& Output::Name(std::string_view bytes) {
  if (encoding_ == Encoding::Utf8) {
    bytes_.append(ShownName(bytes));
    return *this;
  }
  // In any other locale a byte from 0x80 on is no character the terminal is sure to show, and
  // may be one it obeys (0x9B is CSI on a terminal of 8-bit characters).
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    bytes_ += value < 0x20 || value >= 0x7F ? '?' : byte;
  }
  return *this;
}

bool Output::Write() {
  // WriteAll's last call is the write that failed, so errno still tells why.
  const bool written = WriteAll(fd_, bytes_);
  bytes_.clear();
  return written;
}

Output ErrorLine(Encoding encoding) {
  Output line(STDERR_FILENO, encoding);
  line.Text(kProgram).Text(": ");
  return line;
}

int Finish(Output& output, int status) {
  if (output.Write()) return status;
  const int error = errno;
  if (error != EPIPE) {
    ErrorLine(output.encoding())
        .Text("erreur d'écriture : ")
        .Verbatim(SystemMessage(error))
        .Text("\n")
        .Write();
  }
  return kFailureStatus;
}

}  // namespace maladies::check
