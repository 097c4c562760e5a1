// maladies-check: tells, line by line, what the window will make of a disease base before it is
// opened there. It reads the file with the window's own loader and walks it with the window's
// own scan and count, so the two can never disagree.
#include <unistd.h>  // STDOUT_FILENO, STDERR_FILENO

#include <algorithm>  // std::stable_sort
#include <array>
#include <clocale>  // std::setlocale
#include <cstdint>  // std::int32_t, std::uint64_t
#include <cstdio>   // std::snprintf
#include <filesystem>
#include <memory>  // std::make_unique
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>  // std::pair
#include <vector>

#include "base/failure.h"
#include "base/loader.h"
#include "base/store.h"
#include "base/version.h"
#include "base/windows1252.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/fd_console.h"
#include "search/report.h"
#include "search/scan.h"

namespace maladies {
namespace {

constexpr std::string_view kProgram = "maladies-check";

struct Finding {
  std::size_t line;
  std::string message;  // Windows-1252
};

// What the loader told of the file: its lines in order, the records among them.
class Survey final : public LineObserver {
 public:
  struct Record {
    std::size_t cell;
    std::size_t line;
    std::string text;  // up to and with its ";"
  };

  void Line(const FileLine& line) override {
    if (line.end == LineEnd::Refused) {
      refused = Refused{line.number, line.length, std::string(line.head)};
      return;
    }
    if (line.recordCell == std::string_view::npos) {
      if (line.semicolon != std::string_view::npos) overflow = line.number;
      return;
    }
    records.push_back(
        {line.recordCell, line.number, std::string(line.head.substr(0, line.semicolon + 1))});
    const std::string_view after = line.head.substr(line.semicolon + 1);
    if (line.length > line.semicolon + 1) {
      if (textAfter == 0) firstTextAfter = line.number;
      ++textAfter;
    }
    if (after.find('\n') != std::string_view::npos && !lineFeedAfter) lineFeedAfter = line.number;
    if (line.end == LineEnd::CarriageReturn) ++carriageReturns;
  }

  void EndOfFileByte(std::uint64_t offset, std::size_t lineNumber) override {
    endOfFileByte = {offset, lineNumber};
  }

  // The line that refuses the file.
  struct Refused {
    std::size_t number;
    std::size_t length;
    std::string head;
  };

  std::vector<Record> records;
  std::optional<Refused> refused;
  std::optional<std::size_t> overflow;
  std::size_t textAfter = 0;
  std::size_t firstTextAfter = 0;
  std::optional<std::size_t> lineFeedAfter;
  std::size_t carriageReturns = 0;
  std::optional<std::pair<std::uint64_t, std::size_t>> endOfFileByte;
};

std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Quoted(std::string_view text) { return "\xAB " + std::string(text) + " \xBB"; }

// The name as the user reads it, without its ";".
std::string_view NameOf(std::string_view record) { return record.substr(4, record.size() - 5); }

constexpr int kFields = 4;  // body part, link type, system, diagnostic

// For each code and digit, whether the report prints a sentence for it: asked of the report
// itself, by a record whose other codes print none, as those of the end of the data.
using Sentences = std::array<std::array<bool, 10>, kFields>;

Sentences SentencesOfTheReport() {
  StringConsole console;  // one for the 41 reports, cleared between them
  auto report = [&console](const DiseaseRecord& record) {
    console.Clear();
    PrintMatchReport(console, record);
    console.Flush();
    return console.text().size();
  };
  const DiseaseRecord none{kEndOfDataBodyPart, kEndOfDataLinkType, kEndOfDataSystem,
                           kEndOfDataDiagnostic, ";"};
  const std::size_t plain = report(none);
  Sentences sentences{};
  for (int field = 0; field < kFields; ++field) {
    for (std::int32_t digit = 0; digit < 10; ++digit) {
      DiseaseRecord with = none;
      std::int32_t* const codes[] = {&with.bodyPart, &with.linkType, &with.system,
                                     &with.diagnostic};
      *codes[field] = digit;
      sentences[field][digit] = report(with) != plain;
    }
  }
  return sentences;
}

constexpr std::string_view kFieldNames[] = {"partie du corps", "type de lien", "syst\xE8me",
                                            "diagnostic"};

class Checker {
 public:
  explicit Checker(std::vector<Finding>& findings) : findings_(findings) {}

  void Lines(const Survey& survey) {
    for (const Survey::Record& record : survey.records) {
      const std::string_view text = record.text;
      if (!text.empty() && text.front() == EndMark) {
        const std::size_t hidden = survey.records.size() - (&record - survey.records.data()) - 1;
        Add(record.line,
            "l'enregistrement commence par l'octet 0xA7 (\xA7) : la recherche y voit "
            "la fin des donn\xE9"
            "es et n'atteint jamais " +
                Count(hidden, "enregistrement qui suit", "enregistrements qui suivent"));
      }
      if (const std::size_t feed = text.find('\n'); feed != std::string_view::npos) {
        Add(record.line, "saut de ligne (LF) seul dans le nom, au caract\xE8re " +
                             std::to_string(feed + 1) +
                             " : le nom s'imprime sur deux lignes de la console");
      }
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsUnassigned(text[i])) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[i]));
          Add(record.line, std::string("octet ") + hex + " au caract\xE8re " +
                               std::to_string(i + 1) +
                               " : Windows-1252 ne lui donne aucun caract\xE8re");
          break;
        }
      }
    }
    if (survey.records.size() > static_cast<std::size_t>(kScanReach)) {
      const std::size_t unseen = survey.records.size() - kScanReach;
      Add(survey.records[kScanReach].line,
          "enregistrement " + std::to_string(kScanReach + 1) +
              " : une recherche n'examine que les " + std::to_string(kScanReach) + " premiers ; " +
              (unseen == 1   ? std::string("celui-ci n'est jamais atteint")
               : unseen == 2 ? std::string("celui-ci et le suivant ne sont jamais atteints")
                             : "celui-ci et les " + std::to_string(unseen - 1) +
                                   " suivants ne sont jamais atteints"));
    }
    const bool lineFeedsOnly = survey.carriageReturns == 0 && survey.lineFeedAfter.has_value();
    if (lineFeedsOnly) {
      Add(1,
          "le fichier n'a que des sauts de ligne (LF), que la fen\xEAtre ne prend pas pour des "
          "fins de ligne : elle n'en charge que " +
              Count(survey.records.size(), "enregistrement", "enregistrements") +
              " ; enregistrez-le avec des fins de ligne CR LF");
    } else if (survey.lineFeedAfter) {
      Add(*survey.lineFeedAfter,
          "saut de ligne (LF) seul apr\xE8s le \xAB ; \xBB : la fen\xEAtre n'y voit pas de fin "
          "de ligne, et ce qui suit n'est jamais lu ; mettez CR LF");
    }
    if (survey.textAfter != 0 && !lineFeedsOnly) {
      Add(survey.firstTextAfter, "du texte suit le \xAB ; \xBB (ici et sur " +
                                     Count(survey.textAfter, "ligne", "lignes") +
                                     " en tout) : il n'est jamais lu");
    }
    if (survey.endOfFileByte) {
      const auto [offset, line] = *survey.endOfFileByte;
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(file_, error);
      if (!error && size > offset + 1) {
        Add(line,
            "l'octet 0x1A (Ctrl-Z) termine le fichier : les " +
                Count(size - offset - 1, "octet qui suit n'est", "octets qui suivent ne sont") +
                " jamais lu" + (size - offset - 1 == 1 ? "" : "s"));
      }
    }
    if (survey.refused) {
      const std::string_view head = survey.refused->head;
      std::string what;
      if (head.find_first_not_of(" \t") == std::string_view::npos) {
        what = "ligne de blancs";
      } else if (survey.refused->length >= kLineReach) {
        what = "aucun \xAB ; \xBB dans les 200 premiers caract\xE8res";
        // A line that starts like a record has a name that runs past them.
        if (head.size() >= 4 && std::all_of(head.begin(), head.begin() + 4,
                                            [](char byte) { return byte >= '0' && byte <= '9'; })) {
          what += " : le nom est trop long";
        }
      } else {
        what = "aucun \xAB ; \xBB sur la ligne";
      }
      Add(survey.refused->number,
          what +
              " : la fen\xEAtre refuse tout le fichier (la suite n'est pas v\xE9rifi\xE9"
              "e)");
    }
    if (survey.overflow) {
      Add(*survey.overflow, "la base d\xE9passe ici les " + std::to_string(kStoreCells) +
                                " caract\xE8res qu'elle peut tenir : la fen\xEAtre refuse tout le "
                                "fichier");
    }
  }

  // Walks the records as a search with every criterion "for all" does, one at a time.
  void Scan(const DiseaseStore& store, const Survey& survey) {
    SearchCriteria criteria;
    ResetCriteria(criteria);
    ScanState scan;
    DiscardingConsole console;
    std::string lastName;
    std::unordered_map<std::string, std::size_t> seen;  // each name and its first line
    while (store.Read(scan.ScanCursor) != EndMark && scan.recordNumber <= kScanReach) {
      const std::size_t index = static_cast<std::size_t>(scan.recordNumber) - 1;
      if (index >= survey.records.size()) break;
      const Survey::Record& record = survey.records[index];
      try {
        ScanToNextMatch(store, criteria, scan, console);
      } catch (const ConversionError& error) {
        // The cursor stays on the cell that failed, within the record it started.
        const std::size_t cell = CellIndex(scan.ScanCursor);
        Add(record.line, "le code du caract\xE8re " + std::to_string(cell - record.cell + 1) +
                             " n'est pas un chiffre : toute recherche qui atteint cette ligne "
                             "s'arr\xEAte sur " +
                             Quoted(WithFullStop(error.what())));
        scan.ScanCursor = index + 1 < survey.records.size()
                              ? PositionOfCell(survey.records[index + 1].cell)
                              : StorePosition{kStoreRows + 1, 1};
        ++scan.recordNumber;
        lastName.clear();
        continue;
      }
      const DiseaseRecord& decoded = scan.CurrentRecord;
      if (decoded.bodyPart == 0) {
        Add(record.line,
            "partie du corps 0 : \xAB Nombre d'actions maladies \xBB et \xAB Nombre maladies \xBB "
            "s'arr\xEAtent \xE0 cette ligne comme \xE0 la fin des donn\xE9"
            "es");
      }
      const std::int32_t codes[] = {decoded.bodyPart, decoded.linkType, decoded.system,
                                    decoded.diagnostic};
      for (int field = 0; field < kFields; ++field) {
        if (field == 0 && codes[0] == 0) continue;
        if (!sentences_[field][codes[field]]) {
          Add(record.line, "le chiffre " + std::to_string(codes[field]) + " (" +
                               std::string(kFieldNames[field]) + ", caract\xE8re " +
                               std::to_string(field + 1) + ") n'a pas de phrase dans le rapport");
        }
      }
      if (decoded.name != lastName) {
        const auto [first, isNew] = seen.emplace(decoded.name, record.line);
        if (!isNew) {
          Add(record.line, Quoted(NameOf(record.text)) +
                               " revient apr\xE8s une autre maladie (d\xE9j\xE0 \xE0 la ligne " +
                               std::to_string(first->second) +
                               ") : \xAB Nombre maladies \xBB le compte deux fois");
        }
        lastName = decoded.name;
      }
    }
  }

  void SetFile(const std::filesystem::path& file) { file_ = file; }

 private:
  void Add(std::size_t line, std::string message) {
    findings_.push_back({line, std::move(message)});
  }

  std::vector<Finding>& findings_;
  std::filesystem::path file_;
  const Sentences sentences_ = SentencesOfTheReport();
};

// Texts of the program and of the base are Windows-1252: as they are, or in UTF-8 for a terminal
// that shows it. A file name comes from the command line in the terminal's own encoding already.
class Output {
 public:
  explicit Output(int fd)
      : fd_(fd), utf8_(FdConsole::EncodingFor(fd) == FdConsole::Encoding::Utf8) {}

  Output& Text(std::string_view windows1252) {
    if (utf8_) {
      AppendUtf8(bytes_, windows1252);
    } else {
      bytes_.append(windows1252);
    }
    return *this;
  }

  Output& Name(std::string_view name) {
    bytes_.append(name);
    return *this;
  }

  // Writes everything in one go; a reader that has gone gets nothing more.
  ~Output() { WriteAll(fd_, bytes_); }

 private:
  const int fd_;
  const bool utf8_;
  std::string bytes_;
};

constexpr std::string_view kHelp =
    "Usage : maladies-check [FICHIER]\n"
    "V\xE9rifie une base de maladies (par d\xE9"
    "faut enr_mal_0.txt dans le dossier courant)\n"
    "avant de l'ouvrir dans la fen\xEAtre de maladies, avec le m\xEAme lecteur et la m\xEAme\n"
    "recherche qu'elle.\n"
    "\n"
    "Chaque constat tient sur une ligne, FICHIER:LIGNE: message, la ligne compt\xE9"
    "e comme\n"
    "la fen\xEAtre la compte ; suit un r\xE9sum\xE9 : enregistrements, maladies (comme les compte\n"
    "\xAB Nombre maladies \xBB), cellules occup\xE9"
    "es, et ce que ferait \xAB Initialisation du\n"
    "programme (une fois) \xBB.\n"
    "\n"
    "  --help     affiche cette aide\n"
    "  --version  affiche la version\n"
    "\n"
    "Code de sortie : 0 sans constat, 1 avec au moins un constat, 2 pour une erreur\n"
    "d'usage ou un fichier illisible.\n";

int Usage(std::string_view problem) {
  Output(STDERR_FILENO)
      .Text(kProgram)
      .Text(" : ")
      .Text(problem)
      .Text(
          "\nUsage : maladies-check [FICHIER]\nEssayez \xAB maladies-check --help \xBB pour en "
          "savoir plus.\n");
  return 2;
}

int Check(const std::string& name) {
  const std::filesystem::path file = name;
  Survey survey;
  const auto store = std::make_unique<DiseaseStore>();
  std::optional<std::string> refusal;
  try {
    LoadDiseaseFile(*store, file, &survey);
  } catch (const IoError& error) {
    Output(STDERR_FILENO).Name(name).Text(": " + WithFullStop(error.what()) + "\n");
    return 2;
  } catch (const DataError& error) {
    refusal = WithFullStop(error.what());
  }

  std::vector<Finding> findings;
  Checker checker(findings);
  checker.SetFile(file);
  checker.Lines(survey);
  if (!refusal) checker.Scan(*store, survey);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });

  Output out(STDOUT_FILENO);
  for (const Finding& finding : findings) {
    // Built by appends: GCC 12 takes ":" + a string for an overlapping copy (-Wrestrict).
    std::string line(1, ':');
    line += std::to_string(finding.line);
    line += ": ";
    line += finding.message;
    line += '\n';
    out.Name(name).Text(line);
  }
  if (!refusal) {
    std::size_t cells = 0;
    if (!survey.records.empty()) {
      cells = survey.records.back().cell + survey.records.back().text.size();
    }
    std::string diseases;
    try {
      SearchCriteria criteria;
      ResetCriteria(criteria);
      ScanState scan;
      CountState count;
      DiscardingConsole console;
      CountMatches(CountKind::Diseases, *store, criteria, scan, count, console);
      diseases = std::to_string(count.matchCount);
    } catch (const ConversionError& error) {
      diseases = "\xAB Nombre maladies \xBB s'arr\xEAte sur " + Quoted(WithFullStop(error.what()));
    }
    out.Text("Enregistrements : " + std::to_string(survey.records.size()) + "\n");
    out.Text("Maladies (\xAB Nombre maladies \xBB) : " + diseases + "\n");
    out.Text("Cellules : " + std::to_string(cells) + " sur " + std::to_string(kStoreCells) + "\n");
  }
  out.Text("Initialisation du programme (une fois) : " +
           (refusal ? *refusal : std::string("La base se charge")) + "\n");
  return findings.empty() ? 0 : 1;
}

}  // namespace
}  // namespace maladies

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  using maladies::Usage;
  std::optional<std::string> file;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--help") {
      maladies::Output(STDOUT_FILENO).Text(maladies::kHelp);
      return 0;
    } else if (options && argument == "--version") {
      maladies::Output(STDOUT_FILENO).Text("maladies-check " MALADIES_VERSION "\n");
      return 0;
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      return Usage("option inconnue " + std::string(argument));
    } else if (file) {
      return Usage("un seul fichier \xE0 la fois");
    } else {
      file = std::string(argument);
    }
  }
  return maladies::Check(file.value_or(std::string(maladies::kDataFileName)));
}
