#include "tools/correct.h"

#include <unistd.h>  // STDOUT_FILENO

#include <algorithm>  // std::any_of
#include <cstddef>    // std::size_t
#include <cstdint>    // std::uint8_t
#include <cstdio>     // std::snprintf
#include <iterator>   // std::begin, std::end
#include <optional>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"  // SystemMessage
#include "base/utf8.h"
#include "base/windows1252.h"
#include "tools/files.h"
#include "tools/findings.h"
#include "tools/summary.h"

namespace maladies::check {
namespace {

enum class Source : std::uint8_t { Ascii, Utf8, Windows1252 };

struct Correction {
  std::string bytes;  // what the window will read
  Source source = Source::Ascii;
  bool byteOrderMark = false;  // a UTF-8 file's first character, dropped
  std::size_t lineEnds = 0;    // made CR LF
  // A character that Windows-1252 lacks, on its line as an editor counts them (CR LF, a CR alone
  // and a line feed alone each end one): then nothing is written.
  std::vector<Finding> findings;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<CodePoint> point = DecodeUtf8(bytes, at);
    if (!point) return false;
    at += point->size;
  }
  return true;
}

// The characters outside Windows-1252 that a terminal would not show, or would use to move or
// reorder what it shows: the C1 controls, the line and paragraph separators, the direction marks
// and overrides, the interlinear annotations, and every character Unicode tells a terminal to
// ignore.
struct Range {
  char32_t first;
  char32_t last;
};
constexpr Range kInvisible[] = {
    {0x0080, 0x009F},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Named only by its code.
bool IsInvisible(char32_t code) {
  return std::any_of(std::begin(kInvisible), std::end(kInvisible),
                     [code](Range range) { return code >= range.first && code <= range.last; });
}

std::string Lacking(std::size_t column, std::string_view character, char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  const std::string shown =
      IsInvisible(code) ? std::string(name) : "« " + std::string(character) + " » (" + name + ")";
  return "caractère " + std::to_string(column) + ", " + shown +
         " : Windows-1252 n'a pas ce caractère";
}

std::string_view SourceText(const Correction& correction) {
  switch (correction.source) {
    case Source::Ascii:
      return ", en ASCII : rien à convertir";
    case Source::Utf8:
      return correction.byteOrderMark
                 ? ", en UTF-8 : converti en Windows-1252, sans sa marque d'ordre des octets (BOM)"
                 : ", en UTF-8 : converti en Windows-1252";
    case Source::Windows1252:
      break;
  }
  return ", en Windows-1252 (ce n'est pas de l'UTF-8 valide) : laissé tel quel";
}

std::string LineEndsLine(std::size_t changed) {
  if (changed == 0) return "Fins de ligne : aucune à changer\n";
  return "Fins de ligne : " + std::to_string(changed) +
         (changed == 1 ? " mise en CR LF\n" : " mises en CR LF\n");
}

// FICHIER: what was being done : the system's message.
int Fail(Encoding encoding, const std::string& name, std::string_view what, int error) {
  Output line = ErrorLine(encoding);
  line.Name(name).Text(": ").Text(what);
  if (error != 0) {
    if (!what.empty()) line.Text(" : ");
    line.Verbatim(SystemMessage(error));
  }
  line.Text("\n").Write();
  return kFailureStatus;
}

// A file that cannot be read is named by what it is, or by the system's word for why.
int Fail(Encoding encoding, const std::string& name, const FileFailure& failure) {
  if (failure.error() == 0) return Fail(encoding, name, NotAFile(failure.folder()), 0);
  if (const auto broken = BrokenLink(name)) return Fail(encoding, name, *broken, 0);
  const bool opening = failure.step() == FileFailure::Step::Open;
  return Fail(encoding, name, opening ? "" : "erreur de lecture", failure.error());
}

Correction Correct(std::string_view file) {
  Correction correction;
  const bool high = std::any_of(file.begin(), file.end(), [](char byte) { return byte & 0x80; });
  correction.source = !high ? Source::Ascii : IsUtf8(file) ? Source::Utf8 : Source::Windows1252;
  const bool fromUtf8 = correction.source == Source::Utf8;
  if (fromUtf8 && file.starts_with(kByteOrderMark)) {
    file.remove_prefix(kByteOrderMark.size());
    correction.byteOrderMark = true;
  }
  std::string& out = correction.bytes;
  out.reserve(file.size() + file.size() / 16);
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t at = 0; at < file.size(); ++column) {
    const char byte = file[at];
    if (byte == '\r' || byte == '\n') {
      const bool crlf = byte == '\r' && at + 1 < file.size() && file[at + 1] == '\n';
      if (!crlf) ++correction.lineEnds;
      out += "\r\n";
      at += crlf ? 2 : 1;
      ++line;
      column = 0;
    } else if (fromUtf8 && (byte & 0x80)) {
      const CodePoint point = *DecodeUtf8(file, at);
      // No C1 control has a byte: the five that share their code with a byte Windows-1252 leaves
      // without a character would become that byte, which the window shows by its code.
      const bool c1 = point.code <= 0x9F;
      if (const std::optional<char> converted = c1 ? std::nullopt : ByteOf(point.code)) {
        out += *converted;
      } else {
        correction.findings.push_back(
            {line, Lacking(column, file.substr(at, point.size), point.code)});
      }
      at += point.size;
    } else {
      out += byte;
      ++at;
    }
  }
  return correction;
}

}  // namespace

int CorrectFile(const std::string& inputName, const std::optional<std::string>& output,
                Encoding encoding) {
  const std::string& outputName = output.value_or(inputName);
  Output out(STDOUT_FILENO, encoding);
  Correction correction;
  try {
    correction = Correct(ReadWholeFile(inputName));
  } catch (const FileFailure& failure) {
    return Fail(encoding, inputName, failure);
  }
  if (!correction.findings.empty()) {
    WriteFindings(out, inputName, correction.findings);
    out.Text("Rien n'est écrit dans ").Name(outputName).Text(" : ").Name(inputName);
    out.Text(" a des caractères que la fenêtre ne peut pas lire\n");
    return Finish(out, kFindingsStatus);
  }
  try {
    ReplaceFile(outputName, correction.bytes);
  } catch (const FileError& error) {
    return Fail(encoding, outputName, error.what(), error.error());
  }
  out.Text("Lu : ").Name(inputName).Text(SourceText(correction)).Text("\n");
  out.Text(LineEndsLine(correction.lineEnds));
  out.Text("Écrit : ").Name(outputName).Text("\n");
  return Finish(out, CheckFile(out, outputName));
}

}  // namespace maladies::check
