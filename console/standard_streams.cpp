#include "console/standard_streams.h"

#include <fcntl.h>     // open, fcntl
#include <langinfo.h>  // nl_langinfo
#include <poll.h>      // poll
#include <unistd.h>    // write, close

#include <array>
#include <cerrno>
#include <cstring>  // std::strcmp
#include <optional>

#include "base/utf8.h"
#include "base/windows1252.h"

namespace maladies {
namespace {

// Each character of Windows-1252 from 0x80 on, in ASCII: what a reader of French expects in
// place of the letter or the sign, "?" where there is nothing close. The French texts of both
// programs hold nothing outside Windows-1252.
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

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free number, which is this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

// Someone may have made the descriptor non-blocking (it is shared with the shell that started
// the program): then it waits for room.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool LocaleSpeaksUtf8() { return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0; }

std::string InLocaleEncoding(std::string_view utf8) {
  if (LocaleSpeaksUtf8()) return std::string(utf8);
  std::string ascii;
  AppendAscii(ascii, utf8);
  return ascii;
}

void AppendAscii(std::string& ascii, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    // The texts are the programs' own or made through the table: a byte out of place is one "?".
    const CodePoint point = DecodeUtf8(utf8, at).value_or(CodePoint{0xFFFD, 1});
    at += point.size;
    if (point.code < 0x80) {
      ascii += static_cast<char>(point.code);
    } else if (const std::optional<char> byte = ByteOf(point.code)) {
      ascii += kAsciiOfHighBytes[static_cast<unsigned char>(*byte) - 0x80];
    } else {
      ascii += '?';
    }
  }
}

}  // namespace maladies
