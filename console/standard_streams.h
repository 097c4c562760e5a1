// What each program of the project needs of its standard streams, without any thread: the ones
// that are closed opened on /dev/null, a write that takes all its bytes, and its own texts in the
// locale's encoding.
#pragma once

#include <string>
#include <string_view>

namespace maladies {

// A program started with descriptor 0, 1 or 2 closed would give that number to the next file it
// opens (the X connection, say), and would then write its output into it. Opens /dev/null on
// each of them that is closed; call it before anything else opens a file.
void OpenMissingStandardDescriptors();

// Writes all the bytes, through short and interrupted writes, waiting for room; false once the
// reader has gone, or on any other failure of the descriptor, errno telling why. For a program
// that may block.
bool WriteAll(int fd, std::string_view bytes);

// Whether the locale, as setlocale has set it, speaks UTF-8.
bool LocaleSpeaksUtf8();

// A text of the program's own, UTF-8, as the locale can show it: unchanged where the locale
// speaks UTF-8; in any other, ASCII, which every locale shows: letters without their accents,
// French quotes and dashes in their ASCII forms, "?" for anything else. The rule of every text
// the program and the checker write for the user, but the console's, whose bytes are the core's.
std::string InLocaleEncoding(std::string_view utf8);

// The ASCII form of a UTF-8 text that InLocaleEncoding gives where the locale does not speak
// UTF-8, appended.
void AppendAscii(std::string& ascii, std::string_view utf8);

}  // namespace maladies
