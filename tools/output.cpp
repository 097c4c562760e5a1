#include "tools/output.h"

#include <unistd.h>  // STDERR_FILENO

#include <cerrno>
#include <clocale>  // std::setlocale

#include "base/messages.h"  // SystemMessage, ShownName
#include "base/windows1252.h"
#include "console/standard_streams.h"  // WriteAll, LocaleSpeaksUtf8, AppendAscii

namespace maladies::check {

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
  } else {
    AppendAscii(out, utf8);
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
