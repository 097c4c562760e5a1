// What the checker writes, in the encoding of the user's locale. Its own texts are UTF-8 in the
// source; the base's bytes and the core's messages are Windows-1252, turned into text through the
// one table; a file name or a system message is in the locale's encoding already. Everything is
// gathered and written in one go, and a write that fails is an error, as in any GNU tool.
#pragma once

#include <cstdint>  // std::uint8_t
#include <string>
#include <string_view>

namespace maladies::check {

inline constexpr std::string_view kProgram = "maladies-check";

// What was asked of the tool, and how it went; 2 as for maladies itself.
inline constexpr int kCleanStatus = 0;     // no finding
inline constexpr int kFindingsStatus = 1;  // at least one finding
inline constexpr int kUsageStatus = 2;     // a command line it cannot take
inline constexpr int kFailureStatus = 2;   // a file it cannot read or write, an output that fails

// UTF-8 in a locale that speaks it; in any other, ASCII, which every locale shows.
enum class Encoding : std::uint8_t { Utf8, Ascii };

// Takes the character set of the user's locale, and tells its encoding.
Encoding LocaleEncoding();

// Windows-1252 bytes of a base or the core as UTF-8 text that is safe to show: each character
// through the table, each byte the conversion box would show by its code as that code ("#129"),
// so that no control character of a base reaches the terminal.
void AppendShownInUtf8(std::string& utf8, std::string_view windows1252);
std::string ShownInUtf8(std::string_view windows1252);
// A name or a message of the core, as the user reads it, between French quotes.
std::string Quoted(std::string_view windows1252);

// Appends UTF-8 text in the encoding: unchanged for UTF-8; for ASCII, letters lose their accents,
// quotes and dashes become their ASCII forms, anything else becomes "?".
void AppendEncoded(std::string& out, std::string_view utf8, Encoding encoding);

class Output {
 public:
  Output(int fd, Encoding encoding) : fd_(fd), encoding_(encoding) {}

  // A text of the tool's own, UTF-8.
  Output& Text(std::string_view utf8) {
    AppendEncoded(bytes_, utf8, encoding_);
    return *this;
  }
  // A system message: the locale's bytes, as they are.
  Output& Verbatim(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  // A file name: the locale's bytes, but for its control characters, each shown as "?"; in an
  // ASCII locale, every byte from 0x80 on too, as ls shows them.
  Output& Name(std::string_view bytes);

  // Writes everything gathered; false when the write failed, errno telling why.
  bool Write();

  Encoding encoding() const { return encoding_; }

 private:
  const int fd_;
  const Encoding encoding_;
  std::string bytes_;
};

// A line for standard error, begun with the program's name; Write sends it.
Output ErrorLine(Encoding encoding);

// Writes the output and returns the status; a write that failed turns it into kFailureStatus,
// with one line on standard error unless the reader has gone (a closed pipe: nobody to tell).
int Finish(Output& output, int status);

}  // namespace maladies::check
