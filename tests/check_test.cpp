// The checker as its users run it: the built maladies-check on one small file per trap, its
// lines, its summary and its exit status, in the locale's encoding, with its errors.
#include <fcntl.h>  // open
#include <gtest/gtest.h>
#include <pty.h>  // openpty
#include <signal.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>

#include <cerrno>
#include <cstdio>   // std::snprintf
#include <cstring>  // std::strerror
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/loader.h"
#include "base/store.h"
#include "base/version.h"
#include "base/windows1252.h"
#include "expect_throw.h"
#include "fixtures.h"
#include "run_checker.h"
#include "search/error_box.h"

namespace maladies {
namespace {

using testing_support::CheckerRun;
using testing_support::Outcome;
using testing_support::ParamName;
using testing_support::PrintTo;
using testing_support::ReadFile;
using testing_support::Repeated;
using testing_support::RunChecker;

constexpr std::string_view kLoads = "Initialisation du programme (une fois) : La base se charge\n";

std::string Summary(int records, const std::string& diseases, int cells) {
  return "Enregistrements : " + std::to_string(records) +
         "\nMaladies (« Nombre maladies ») : " + diseases +
         "\nCellules : " + std::to_string(cells) + " sur 650000\n" + std::string(kLoads);
}

std::string Summary(int records, int diseases, int cells) {
  return Summary(records, std::to_string(diseases), cells);
}

std::string Hex(char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(byte));
  return text;
}

std::string Utf8(std::string_view windows1252) {
  std::string text;
  AppendUtf8(text, windows1252);
  return text;
}

constexpr std::string_view kRefused =
    " : la fenêtre refuse tout le fichier (la suite n'est pas vérifiée)\n";
constexpr std::string_view kNotADigit =
    " n'est pas un chiffre : toute recherche qui atteint cette ligne s'arrête sur « 'X' n'est pas "
    "une valeur entière correcte. »\n";
const std::string kStopsOnX =
    "« Nombre maladies » s'arrête sur « 'X' n'est pas une valeur entière correcte. »";
constexpr std::string_view kLineRefused =
    "Ligne 2 sans ';' dans ses 200 premiers caractères"_cp1252;

struct Trap {
  const char* what;
  std::string file;
  std::string findings;  // each line after "enr_mal_0.txt:"
  std::string summary;   // when the window loads the file
  // When it refuses it: its box's message, which the loader must give (Windows-1252).
  std::string_view refusal = {};
};

// Named in the test's output by its case, not by its bytes.
const std::string kAit = "ACCIDENT ISCHEMIQUE TRANSITOIRE - AIT;\r\n";
const std::string kLineFeedsOnly =
    "1: le fichier n'a que des sauts de ligne (LF), que la fenêtre ne prend pas pour des fins de "
    "ligne : elle n'en charge que le premier enregistrement ; « maladies-check --corriger "
    "FICHIER » le corrige\n";
const std::string kLineFeedAfter =
    "1: saut de ligne (LF) seul après le « ; » : la fenêtre n'y voit pas de fin de ligne, et ce "
    "qui suit n'est jamais lu ; mettez CR LF\n";
constexpr std::string_view kControl = ": caractère de contrôle ";
constexpr std::string_view kMayDrive =
    " : la console l'écrit tel quel, et le terminal peut y voir une commande\n";
constexpr std::string_view kEmptyBase =
    " : la fenêtre en fait une base vide, où aucune recherche ne trouve rien\n";

const Trap kTraps[] = {
    {"CleanBase", "1010GRIPPE;\r\n3030GRIPPE;\r\n2121ANGINE;\r\n", "", Summary(3, 2, 33)},
    {"LineFeedsAlone", "1010GRIPPE;\n2121ANGINE;\n4252ARTHROSE;\n", kLineFeedsOnly,
     Summary(1, 1, 11)},
    // The line feed of a file saved with line feeds alone is not also one inside a name.
    {"LineFeedsAloneFirstLineWithoutSemicolon", "1010GRIPPE\n2121ANGINE;\n4252ARTHROSE;\n",
     kLineFeedsOnly, Summary(1, 1, 22)},
    // What follows the line feed is the line feed's finding, not text after the ";".
    {"LineFeedAfterTheSemicolon", "1010GRIPPE;\n2121ANGINE;\r\n4252ARTHROSE;\r\n", kLineFeedAfter,
     Summary(2, 2, 24)},
    {"TextThenLineFeedAfterTheSemicolon", "1010GRIPPE; note\n2121ANGINE;\r\n",
     kLineFeedAfter +
         "1: du texte suit le « ; » (ici et sur 1 ligne en tout) : il n'est jamais lu\n",
     Summary(1, 1, 11)},
    {"CodeNotADigit", "1010GRIPPE;\r\n2X21ANGINE;\r\n4252ARTHROSE;\r\n",
     "2: le code du caractère 2" + std::string(kNotADigit), Summary(3, kStopsOnX, 35)},
    {"RecordTooShortForItsCodes", "1010GRIPPE;\r\n12;\r\n",
     "2: le code du caractère 3 n'est pas un chiffre : toute recherche qui atteint cette ligne "
     "s'arrête sur « ';' n'est pas une valeur entière correcte. »\n",
     Summary(2, "« Nombre maladies » s'arrête sur « ';' n'est pas une valeur entière correcte. »",
             14)},
    // A line with a bad code is still a line of its disease (lines 3 to 6 all carry it).
    {"BadCodeInsideItsDisease",
     "1010GRIPPE;\r\n2121ANGINE;\r\n1210" + kAit + "1220" + kAit + "12X0" + kAit + "3210" + kAit,
     "5: le code du caractère 3" + std::string(kNotADigit), Summary(6, kStopsOnX, 190)},
    {"DigitsWithoutSentence", "1010GRIPPE;\r\n7303ANGINE;\r\n",
     "2: le chiffre 7 (partie du corps, caractère 1) n'a pas de phrase dans le rapport\n"
     "2: le chiffre 3 (type de lien, caractère 2) n'a pas de phrase dans le rapport\n"
     "2: le chiffre 0 (système, caractère 3) n'a pas de phrase dans le rapport\n"
     "2: le chiffre 3 (diagnostic, caractère 4) n'a pas de phrase dans le rapport\n",
     Summary(2, 2, 22)},
    {"BodyPartZero", "1010GRIPPE;\r\n0121ANGINE;\r\n4252ARTHROSE;\r\n",
     "2: partie du corps 0 : « Nombre d'actions maladies » et « Nombre maladies » s'arrêtent à "
     "cette ligne comme à la fin des données\n",
     Summary(3, 1, 35)},
    {"RecordStartingWithA7",
     "1010GRIPPE;\r\n\xA7"
     "121ANGINE;\r\n4252ARTHROSE;\r\n3111ASTHME;\r\n",
     "2: l'enregistrement commence par l'octet 0xA7 (§) : la recherche y voit la fin des données "
     "et n'atteint jamais 2 enregistrements qui suivent\n",
     Summary(4, 1, 46)},
    // The records past the 6301st are hidden by the search's reach, not by the 0xA7.
    {"RecordStartingWithA7NearTheReach",
     Repeated("1010A;\r\n", 6299) +
         "\xA7"
         "010B;\r\n" +
         Repeated("1010C;\r\n", 4),
     "6300: l'enregistrement commence par l'octet 0xA7 (§) : la recherche y voit la fin des "
     "données et n'atteint jamais 1 enregistrement qui suit\n"
     "6302: enregistrement 6302 : une recherche n'examine que les 6301 premiers ; celui-ci et les "
     "2 suivants ne sont jamais atteints\n",
     Summary(6304, 1, 6304 * 6)},
    {"EndOfFileByteBeforeTheEnd",
     "1010GRIPPE;\r\n\x1A"
     "2121ANGINE;\r\n",
     "2: l'octet 0x1A (Ctrl-Z) termine le fichier : les 13 octets qui suivent ne sont jamais "
     "lus\n",
     Summary(1, 1, 11)},
    {"EndOfFileByteLast", "1010GRIPPE;\r\n\x1A", "", Summary(1, 1, 11)},
    // A file cut at its first byte has no record, and the cut says why.
    {"EndOfFileByteFirst",
     "\x1A"
     "1010GRIPPE;\r\n",
     "1: l'octet 0x1A (Ctrl-Z) termine le fichier : les 13 octets qui suivent ne sont jamais "
     "lus\n",
     Summary(0, 0, 0)},
    {"LineFeedInsideAName", "1010GRI\nPPE;\r\n",
     "1: saut de ligne (LF) seul dans le nom, au caractère 8 : le nom s'imprime sur deux lignes "
     "de la console\n",
     Summary(1, 1, 12)},
    {"DiseaseWhoseLinesAreApart", "1010GRIPPE;\r\n2121ANGINE;\r\n3030GRIPPE;\r\n",
     "3: « GRIPPE » revient après une autre maladie (déjà à la ligne 1) : « Nombre maladies » le "
     "compte deux fois\n",
     Summary(3, 3, 33)},
    {"LineOfBlanks", "1010GRIPPE;\r\n   \r\n2121ANGINE;\r\n",
     "2: ligne de blancs" + std::string(kRefused), "", kLineRefused},
    {"LineOfTabs", "1010GRIPPE;\r\n\t\t\r\n2121ANGINE;\r\n",
     "2: ligne de blancs" + std::string(kRefused), "", kLineRefused},
    {"NamePastThe200thCharacter", "1010GRIPPE;\r\n1010" + std::string(300, 'N') + ";\r\n",
     "2: aucun « ; » dans les 200 premiers caractères : le nom est trop long" +
         std::string(kRefused),
     "", kLineRefused},
    {"LongLineThatIsNoRecord", "1010GRIPPE;\r\n" + std::string(300, '\0'),
     "2: aucun « ; » dans les 200 premiers caractères" + std::string(kRefused), "", kLineRefused},
    {"LineWithoutSemicolon", "1010GRIPPE;\r\n2121ANGINE\r\n",
     "2: aucun « ; » sur la ligne" + std::string(kRefused), "", kLineRefused},
    {"UndefinedByte", "1010GRI\x81PE;\r\n",
     "1: octet 0x81 au caractère 8 : Windows-1252 ne lui donne aucun caractère\n",
     Summary(1, 1, 11)},
    {"TextAfterTheSemicolon", "1010GRIPPE; note\r\n2121ANGINE;\r\n4252ARTHROSE;x\r\n",
     "1: du texte suit le « ; » (ici et sur 2 lignes en tout) : il n'est jamais lu\n",
     Summary(3, 3, 35)},
    {"ExactlyTheSearchsReach", Repeated("1010A;\r\n", 6301), "", Summary(6301, 1, 6301 * 6)},
    {"RecordsPastTheSearchsReach", Repeated("1010A;\r\n", 6303),
     "6302: enregistrement 6302 : une recherche n'examine que les 6301 premiers ; celui-ci et le "
     "suivant ne sont jamais atteints\n",
     Summary(6303, 1, 6303 * 6)},
    // Empty lines count as lines, and are no record the store has no room for.
    {"EmptyLinesBeforeAFault", "1010GRIPPE;\r\n\r\n\r\n2X21ANGINE;\r\n",
     "4: le code du caractère 2" + std::string(kNotADigit), Summary(2, kStopsOnX, 22)},
    {"BaseOverTheStore", Repeated("1010" + std::string(95, 'A') + ";\r\n", 6500) + "1;\r\n",
     "6302: enregistrement 6302 : une recherche n'examine que les 6301 premiers ; celui-ci et les "
     "198 suivants ne sont jamais atteints\n"
     "6501: la base dépasse ici les 650000 caractères qu'elle peut tenir : la fenêtre refuse tout "
     "le fichier\n",
     "", "Base trop grande : plus de 650000 caractères"_cp1252},
    {"EmptyFile", "", " le fichier est vide" + std::string(kEmptyBase), Summary(0, 0, 0)},
    // Cut at its only byte: not empty, and nothing after the cut.
    {"EndOfFileByteAlone", "\x1A",
     " aucun enregistrement dans le fichier" + std::string(kEmptyBase), Summary(0, 0, 0)},
    // The console would send it to the terminal, which takes ESC [ 2 J for « clear the screen ».
    {"EscapeInAName", "1010GRIPPE\x1B[2J;\r\n",
     "1" + std::string(kControl) + "#27" + " dans le nom, au caractère 11" + std::string(kMayDrive),
     Summary(1, 1, 15)},
    {"ControlCharactersOfEveryKind",
     std::string("1010A\0B;\r\n1010C\tD;\r\n2020\x01"
                 "E;\r\n3030F\x1F;\r\n4040G\x7F\x1B;\r\n",
                 48),
     "1" + std::string(kControl) + "#0 dans le nom, au caractère 6" + std::string(kMayDrive) + "2" +
         std::string(kControl) + "#9 dans le nom, au caractère 6" + std::string(kMayDrive) + "3" +
         std::string(kControl) + "#1 dans le nom, au caractère 5" + std::string(kMayDrive) + "4" +
         std::string(kControl) + "#31 dans le nom, au caractère 6" + std::string(kMayDrive) + "5" +
         std::string(kControl) + "#127 dans le nom, au caractère 6" + std::string(kMayDrive),
     Summary(5, 5, 38)},
    {"ControlCharacterAfterALineFeedInAName", "1010GRI\nP\x1B;\r\n",
     "1" + std::string(kControl) + "#27 dans le nom, au caractère 10" + std::string(kMayDrive) +
         "1: saut de ligne (LF) seul dans le nom, au caractère 8 : le nom s'imprime sur deux "
         "lignes "
         "de la console\n",
     Summary(1, 1, 11)},
    // The codes have the scan's own finding, which shows the byte as the box does.
    {"ControlCharacterInTheCodes",
     "1\x1B"
     "10GRIPPE;\r\n",
     "1: le code du caractère 2 n'est pas un chiffre : toute recherche qui atteint cette ligne "
     "s'arrête sur « '#27' n'est pas une valeur entière correcte. »\n",
     Summary(1, "« Nombre maladies » s'arrête sur « '#27' n'est pas une valeur entière correcte. »",
             11)},
    // At the loader's limit: 200 characters without ";" run past what it reads, 199 do not.
    {"ExactlyTheReachWithoutSemicolon", "1010GRIPPE;\r\n1010" + std::string(196, 'N') + "\r\n",
     "2: aucun « ; » dans les 200 premiers caractères : le nom est trop long" +
         std::string(kRefused),
     "", kLineRefused},
    {"ExactlyTheReachOfTextWithoutSemicolon", "1010GRIPPE;\r\n" + std::string(200, 'x') + "\r\n",
     "2: aucun « ; » dans les 200 premiers caractères" + std::string(kRefused), "", kLineRefused},
    {"ExactlyTheReachWithoutSemicolonOrLineEnd", "1010GRIPPE;\r\n" + std::string(200, 'x'),
     "2: aucun « ; » dans les 200 premiers caractères" + std::string(kRefused), "", kLineRefused},
    {"OneShortOfTheReachWithoutSemicolon", "1010GRIPPE;\r\n1010" + std::string(195, 'N') + "\r\n",
     "2: aucun « ; » sur la ligne" + std::string(kRefused), "", kLineRefused},
    {"OneShortOfTheReachWithoutSemicolonOrLineEnd", "1010GRIPPE;\r\n1010" + std::string(195, 'N'),
     "2: aucun « ; » sur la ligne" + std::string(kRefused), "", kLineRefused},
    {"SemicolonAsThe200thCharacter", "1010GRIPPE;\r\n1010" + std::string(195, 'N') + ";\r\n", "",
     Summary(2, 2, 211)},
    // The window would not load the file: nothing of its records is searched.
    {"RefusedAfterRecordsTheSearchWouldStopOn", "7303A;\r\n1X10B;\r\n0121C;\r\nGRIPPE\r\n",
     "4: aucun « ; » sur la ligne" + std::string(kRefused), "",
     "Ligne 4 sans ';' dans ses 200 premiers caractères"_cp1252},
    {"NoRecord", "\r\n\r\n", " aucun enregistrement dans le fichier" + std::string(kEmptyBase),
     Summary(0, 0, 0)},
};

class CheckTest : public testing_support::DataFileTest {};

class TrapTest : public CheckTest, public testing::WithParamInterface<Trap> {
 protected:
  // What the checker writes for the trap: its findings on their lines, then its summary, or the
  // window's refusal, which the loader itself must give.
  std::string Expected() {
    const Trap& trap = GetParam();
    std::string expected;
    for (std::size_t start = 0; start < trap.findings.size();) {
      const std::size_t end = trap.findings.find('\n', start) + 1;
      expected += "enr_mal_0.txt:" + trap.findings.substr(start, end - start);
      start = end;
    }
    if (trap.refusal.empty()) return expected + trap.summary;
    const auto store = std::make_unique<DiseaseStore>();
    EXPECT_THROW_MSG(LoadDiseaseFile(*store, file_), DataError, std::string(trap.refusal));
    return expected +
           "Initialisation du programme (une fois) : " + Utf8(WithFullStop(trap.refusal)) + "\n";
  }

  void ExpectTheTrap() {
    const Outcome run = RunChecker(directory_);
    EXPECT_EQ(run.out, Expected());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, GetParam().findings.empty() ? 0 : 1);
  }
};

TEST_P(TrapTest, GivesExactlyItsFindingsThenTheSummary) {
  Write(GetParam().file);
  ExpectTheTrap();
}

INSTANTIATE_TEST_SUITE_P(Traps, TrapTest, testing::ValuesIn(kTraps), ParamName());

// A byte that Windows-1252 leaves without a character, at every place of a name long enough to
// span several words of eight bytes, then each of the five such bytes; a byte that has one is no
// finding.
std::vector<Trap> UndefinedBytes() {
  std::vector<Trap> traps;
  static std::deque<std::string> names;
  const std::string record = "1010" + std::string(21, 'A') + ";\r\n";
  const auto add = [&](std::size_t at, char byte) {
    std::string file = record;
    file[at - 1] = byte;
    names.push_back("Byte" + std::to_string(static_cast<unsigned char>(byte)) + "AtCharacter" +
                    std::to_string(at));
    traps.push_back({names.back().c_str(), file,
                     IsUnassigned(byte)
                         ? "1: octet " + Hex(byte) + " au caractère " + std::to_string(at) +
                               " : Windows-1252 ne lui donne aucun caractère\n"
                         : "",
                     Summary(1, 1, 26)});
  };
  for (std::size_t at = 5; at <= 25; ++at) add(at, '\x81');
  for (const char byte : {'\x8D', '\x8F', '\x90', '\x9D', '\x80', '\xA0', '\xFF'}) add(9, byte);
  return traps;
}

INSTANTIATE_TEST_SUITE_P(UndefinedBytes, TrapTest, testing::ValuesIn(UndefinedBytes()),
                         ParamName());

// Each control character alone in a short name, which the quick look at a file reads byte by
// byte, then in a long one, which it reads sixteen bytes at a time; the characters next to them
// are none.
std::vector<Trap> ControlBytes() {
  std::vector<Trap> traps;
  static std::deque<std::string> names;
  const auto add = [&](std::string_view length, std::string record, std::size_t at, char byte) {
    record[at - 1] = byte;
    const auto value = static_cast<unsigned char>(byte);
    names.push_back("Byte" + std::to_string(value) + "In" + std::string(length) + "Name");
    const bool control = value < 0x20 || value == 0x7F;
    traps.push_back({names.back().c_str(), record + "\r\n",
                     control ? "1" + std::string(kControl) + "#" + std::to_string(value) +
                                   " dans le nom, au caractère " + std::to_string(at) +
                                   std::string(kMayDrive)
                             : "",
                     Summary(1, 1, static_cast<int>(record.size()))});
  };
  for (const char byte : {'\0', '\x01', '\t', '\x0B', '\x0C', '\x1B', '\x1F', '\x7F', ' ', '~'}) {
    add("A", "1010A_B;", 6, byte);
    add("ALong", "1010" + std::string(30, 'A') + ";", 21, byte);
  }
  return traps;
}

INSTANTIATE_TEST_SUITE_P(ControlBytes, TrapTest, testing::ValuesIn(ControlBytes()), ParamName());

// A file that is nothing but records with CR LF is read in one pass, any other line by line: an
// empty line at the end sends a trap through the other reading, which must find the same.
class TrapWithAnEmptyLastLineTest : public TrapTest {};

TEST_P(TrapWithAnEmptyLastLineTest, GivesTheSameFindings) {
  Write(GetParam().file + "\r\n");
  ExpectTheTrap();
}

std::vector<Trap> TrapsEndingWithCrLf() {
  std::vector<Trap> traps;
  for (const Trap& trap : kTraps) {
    // Past a 0x1A, the empty line would be bytes that are never read.
    if (trap.file.ends_with("\r\n") && trap.file.find('\x1A') == std::string::npos) {
      traps.push_back(trap);
    }
  }
  return traps;
}

INSTANTIATE_TEST_SUITE_P(Traps, TrapWithAnEmptyLastLineTest,
                         testing::ValuesIn(TrapsEndingWithCrLf()), ParamName());
INSTANTIATE_TEST_SUITE_P(UndefinedBytes, TrapWithAnEmptyLastLineTest,
                         testing::ValuesIn(UndefinedBytes()), ParamName());
INSTANTIATE_TEST_SUITE_P(ControlBytes, TrapWithAnEmptyLastLineTest,
                         testing::ValuesIn(ControlBytes()), ParamName());

TEST_F(CheckTest, TheShippedBaseChecksClean) {
  const Outcome run = RunChecker(directory_, {SHIPPED_BASE});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find(std::string(SHIPPED_BASE) + ":"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with(kLoads)) << run.out;
}

// The README shows a run on the shipped base: it must be the run the tool gives today.
TEST_F(CheckTest, TheReadmeShowsTheRunOnTheShippedBase) {
  const std::string text = ReadFile(README);
  const std::string command = "    $ build/tools/maladies-check data/enr_mal_0.txt\n";
  const std::size_t start = text.find(command);
  ASSERT_NE(start, std::string::npos);
  std::string shown;
  for (std::size_t line = start + command.size(); text.compare(line, 4, "    ") == 0;) {
    const std::size_t end = text.find('\n', line) + 1;
    shown += text.substr(line + 4, end - line - 4);
    line = end;
  }
  EXPECT_EQ(shown, RunChecker(directory_, {SHIPPED_BASE}).out);
}

struct Unreadable {
  const char* what;
  void (*make)(const std::filesystem::path& file);
  std::string err;  // after "maladies-check: enr_mal_0.txt: "
  std::string box;  // what the window's box says
};

// Named in the test's output by its case, not by its bytes.
const Unreadable kUnreadable[] = {
    {"Missing", [](const std::filesystem::path&) {}, "Fichier introuvable.\n",
     "Fichier introuvable."},
    {"Folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
     "c'est un dossier, pas un fichier\n", "Accès au fichier refusé."},
    {"Fifo", [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); },
     "ce n'est pas un fichier ordinaire\n", "Accès au fichier refusé."},
};

class UnreadableTest : public CheckTest, public testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableTest, SaysWhatItIsAndWhatTheWindowsBoxSays) {
  GetParam().make(file_);
  const Outcome run = RunChecker(directory_);
  EXPECT_EQ(run.err, "maladies-check: enr_mal_0.txt: " + GetParam().err);
  EXPECT_EQ(run.out, "Initialisation du programme (une fois) : " + GetParam().box + "\n");
  EXPECT_EQ(run.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableTest, testing::ValuesIn(kUnreadable), ParamName());

constexpr std::string_view kUsage =
    "Utilisation : maladies-check [FICHIER]\n"
    "         ou : maladies-check --corriger FICHIER [SORTIE]\n"
    "Essayez « maladies-check --help » pour en savoir plus.\n";

struct UsageError {
  const char* what;
  std::vector<std::string> arguments;
  std::string problem;  // the first line, after "maladies-check: "
};

// Named in the test's output by its case, not by its bytes.
const UsageError kUsageErrors[] = {
    {"UnknownOption", {"-x"}, "option inconnue : -x"},
    // What it names could drive the terminal.
    {"UnknownOptionWithAnEscape", {"-\x1B[2J\x7F"}, "option inconnue : -?[2J?"},
    {"TwoFiles", {"a", "b"}, "un seul fichier à la fois"},
    {"CorrectWithoutAFile", {"--corriger"}, "--corriger demande le nom du fichier à corriger"},
    // The form of the release before, where the value was the output, is gone.
    {"CorrectWithAValue",
     {"--corriger=b", "a"},
     "--corriger ne prend pas de valeur : --corriger FICHIER [SORTIE]"},
    {"CorrectWithAnEmptyValue",
     {"--corriger="},
     "--corriger ne prend pas de valeur : --corriger FICHIER [SORTIE]"},
    {"CorrectTwice", {"--corriger", "a", "--corriger"}, "--corriger ne se donne qu'une fois"},
    {"CorrectThreeFiles",
     {"--corriger", "a", "b", "c"},
     "--corriger prend un fichier, ou un fichier et sa sortie"},
};

class UsageErrorTest : public CheckTest, public testing::WithParamInterface<UsageError> {};

TEST_P(UsageErrorTest, NamesTheProblemThenTheUsage) {
  const Outcome run = RunChecker(directory_, GetParam().arguments);
  EXPECT_EQ(run.err, "maladies-check: " + GetParam().problem + "\n" + std::string(kUsage));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 2);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageErrorTest, testing::ValuesIn(kUsageErrors),
                         ParamName());

TEST_F(CheckTest, HelpAndVersion) {
  Outcome run = RunChecker(directory_, {"--version"});
  EXPECT_EQ(run.out, "maladies-check " MALADIES_VERSION "\n");
  EXPECT_EQ(run.status, 0);
  run = RunChecker(directory_, {"--help"});
  EXPECT_TRUE(
      run.out.starts_with("Utilisation : maladies-check [FICHIER]\n"
                          "         ou : maladies-check --corriger FICHIER [SORTIE]\n"))
      << run.out;
  EXPECT_NE(run.out.find("\n  --corriger FICHIER [SORTIE]\n"
                         "              corrige FICHIER sur place, ou écrit sa correction dans "
                         "SORTIE"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n  maladies-check --corriger enr_mal_0.txt\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST_F(CheckTest, AFileWhoseNameStartsWithADashComesAfterTwoDashes) {
  Write("1010GRIPPE;\r\n");
  std::filesystem::rename(file_, directory_ / "-base");
  const Outcome run = RunChecker(directory_, {"--", "-base"});
  EXPECT_EQ(run.out, Summary(1, 1, 11));
  EXPECT_EQ(run.status, 0);
}

// Whatever the output is, a terminal, a pipe or a file, it is in the locale's encoding: UTF-8,
// or ASCII in any other locale. The base's bytes are turned into text through the table, and a
// byte the conversion box shows by its code is shown so, never sent to the terminal as it is.
struct Encoded {
  const char* what;
  const char* locale;
  enum class To { Pipe, File, Terminal } to;
  std::string out;
};

// Named in the test's output by its case, not by its bytes.
const std::string kUtf8Out =
    "enr_mal_0.txt:1: caractère de contrôle #27 dans le nom, au caractère 11 : la console l'écrit "
    "tel quel, et le terminal peut y voir une commande\n"
    "enr_mal_0.txt:3: caractère de contrôle #27 dans le nom, au caractère 11 : la console l'écrit "
    "tel quel, et le terminal peut y voir une commande\n"
    "enr_mal_0.txt:3: « GRIÉPE#27 » revient après une autre maladie (déjà à la ligne 1) : « Nombre "
    "maladies » le compte deux fois\n" +
    Summary(3, 3, 35);
const std::string kAsciiOut =
    "enr_mal_0.txt:1: caractere de controle #27 dans le nom, au caractere 11 : la console l'ecrit "
    "tel quel, et le terminal peut y voir une commande\n"
    "enr_mal_0.txt:3: caractere de controle #27 dans le nom, au caractere 11 : la console l'ecrit "
    "tel quel, et le terminal peut y voir une commande\n"
    "enr_mal_0.txt:3: \" GRIEPE#27 \" revient apres une autre maladie (deja a la ligne 1) : \" "
    "Nombre maladies \" le compte deux fois\n"
    "Enregistrements : 3\nMaladies (\" Nombre maladies \") : 3\nCellules : 35 sur 650000\n" +
    std::string(kLoads);

const Encoded kEncodings[] = {
    {"Utf8Pipe", "C.UTF-8", Encoded::To::Pipe, kUtf8Out},
    {"Utf8File", "C.UTF-8", Encoded::To::File, kUtf8Out},
    {"Utf8Terminal", "C.UTF-8", Encoded::To::Terminal, kUtf8Out},
    {"CPipe", "C", Encoded::To::Pipe, kAsciiOut},
    {"CFile", "C", Encoded::To::File, kAsciiOut},
    {"CTerminal", "C", Encoded::To::Terminal, kAsciiOut},
};

class EncodingTest : public CheckTest, public testing::WithParamInterface<Encoded> {
 protected:
  // What the run wrote on its standard output, wherever that was.
  std::string Written(const CheckerRun& given) {
    CheckerRun run = given;
    run.locale = GetParam().locale;
    switch (GetParam().to) {
      case Encoded::To::Pipe:
        return RunChecker(directory_, run).out;
      case Encoded::To::File: {
        const std::filesystem::path output = directory_ / "sortie";
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        run.output = fd;
        RunChecker(directory_, run);
        ::close(fd);
        return ReadFile(output);
      }
      case Encoded::To::Terminal: {
        int master = -1;
        int slave = -1;
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        run.output = slave;
        RunChecker(directory_, run);
        ::close(slave);
        std::string shown;
        char buffer[4096];
        for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) > 0;) {
          shown.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(master);
        // The terminal turns each line feed into CR LF.
        std::erase(shown, '\r');
        return shown;
      }
    }
    return {};
  }
};

TEST_P(EncodingTest, WritesTheLocalesEncoding) {
  Write("1010GRI\xC9PE\x1B;\r\n2121ANGINE;\r\n1010GRI\xC9PE\x1B;\r\n");
  const std::string out = Written(CheckerRun{});
  EXPECT_EQ(out, GetParam().out);
  if (std::string_view(GetParam().locale) == "C") {
    for (const char byte : out) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, EncodingTest, testing::ValuesIn(kEncodings), ParamName());

// A file name is the user's own bytes, in the locale's encoding already: written as typed where
// the locale speaks UTF-8; in an ASCII locale, where they are no characters, each byte from 0x80
// on is a "?", as ls shows it.
TEST_F(CheckTest, AFileNameIsWrittenAsTheUserTypedIt) {
  Write("1010GRIPPE;\n");
  const std::string name = "base-\xC3\xA9t\xC3\xA9.txt";
  std::filesystem::rename(file_, directory_ / name);
  for (const auto& [locale, shown] : {std::pair<const char*, std::string>{"C.UTF-8", name},
                                      std::pair<const char*, std::string>{"C", "base-??t??.txt"}}) {
    CheckerRun run{{name}};
    run.locale = locale;
    const std::string out = RunChecker(directory_, run).out;
    EXPECT_TRUE(out.starts_with(shown + ":1: le fichier")) << locale << ": " << out;
  }
}

TEST_F(CheckTest, ErrorsAreInTheLocalesEncodingToo) {
  CheckerRun run{{"a", "b"}};
  EXPECT_TRUE(RunChecker(directory_, run)
                  .err.starts_with("maladies-check: un seul fichier à la fois\nUtilisation : "));
  run.locale = "C";
  EXPECT_TRUE(RunChecker(directory_, run)
                  .err.starts_with("maladies-check: un seul fichier a la fois\nUtilisation : "));
}

// A write that fails is the tool's failure, said once, as GNU tools say it.
class FullOutputTest : public CheckTest,
                       public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(FullOutputTest, EndsWithStatus2AndOneLine) {
  Write("1010GRIPPE;\n");  // a finding, and something to correct
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  CheckerRun run{GetParam()};
  run.output = full;
  const Outcome outcome = RunChecker(directory_, run);
  ::close(full);
  EXPECT_EQ(outcome.err,
            "maladies-check: erreur d'écriture : " + std::string(std::strerror(ENOSPC)) + "\n");
  EXPECT_EQ(outcome.status, 2);
}

std::string CommandName(const testing::TestParamInfo<std::vector<std::string>>& info) {
  return info.param.empty() ? "Check" : info.param[0].substr(2);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FullOutputTest,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--help"},
                    std::vector<std::string>{"--version"},
                    std::vector<std::string>{"--corriger", "enr_mal_0.txt", "sortie.txt"}),
    CommandName);

// A reader that has all it wants (head -1) closes the pipe: the tool ends as any tool does, by
// SIGPIPE, or on the failed write when SIGPIPE is ignored, and says nothing.
class ClosedPipeTest : public CheckTest, public testing::WithParamInterface<bool> {};

TEST_P(ClosedPipeTest, EndsTheToolWithoutAWord) {
  // Four findings a record: far more than a pipe holds before its reader takes any.
  Write(Repeated("7303A;\r\n", 6301));
  CheckerRun run;
  run.firstLineOnly = true;
  if (GetParam()) run.inChild = [] { ::signal(SIGPIPE, SIG_IGN); };
  const Outcome outcome = RunChecker(directory_, run);
  EXPECT_EQ(outcome.err, "");
  if (GetParam()) {
    EXPECT_EQ(outcome.status, 2);
  } else {
    EXPECT_EQ(outcome.signal, SIGPIPE);
  }
  EXPECT_TRUE(outcome.out.starts_with("enr_mal_0.txt:1: le chiffre 7")) << outcome.out;
}

INSTANTIATE_TEST_SUITE_P(Signals, ClosedPipeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SigpipeIgnored" : "SigpipeDefault");
                         });

// A file name is the user's, and may hold what drives a terminal (ESC, DEL, or a C1 control as
// UTF-8 writes it): wherever the tool names the file, each shows as "?", as the window's start-up
// line shows them. In an ASCII locale the terminal may take any byte from 0x80 on for a control
// (0x9B is CSI where a byte is a character): each shows as "?" too, as ls shows them there.
const std::string kHostileName = "base\x1B[2J\x7F\xC2\x9B.txt";
const std::string kShownName = "base?[2J??.txt";
const std::string kEightBitName =
    "base-\xC3\xA9t\xC3\xA9\x9B"
    "2J.txt";
const std::string kShownInAscii = "base-??t???2J.txt";

struct NamedRun {
  const char* what;
  std::vector<std::string> arguments;  // the name is `name`
  bool fileExists;
  std::string out;  // "NAME" stands for the name as shown
  std::string err;
  const char* locale = "C.UTF-8";
  std::string name = kHostileName;
  std::string shown = kShownName;
};

// Named in the test's output by its case, not by its bytes.
const NamedRun kNamedRuns[] = {
    {"Check", {kHostileName}, true, "NAME:1:" + kLineFeedsOnly.substr(2) + Summary(1, 1, 11), ""},
    {"CheckOfAMissingFile",
     {kHostileName},
     false,
     "Initialisation du programme (une fois) : Fichier introuvable.\n",
     "maladies-check: NAME: Fichier introuvable.\n"},
    {"Correction",
     {"--corriger", kHostileName},
     true,
     "Lu : NAME, en ASCII : rien à convertir\nFins de ligne : 2 mises en CR LF\nÉcrit : NAME\n" +
         Summary(2, 2, 22),
     ""},
    {"CorrectionOfAMissingFile",
     {"--corriger", kHostileName, "sortie.txt"},
     false,
     "",
     "maladies-check: NAME: " + std::string(std::strerror(ENOENT)) + "\n"},
    {"CorrectionThatFindsCharacters",
     {"--corriger", "enr_mal_0.txt", kHostileName},
     true,
     "enr_mal_0.txt:1: caractère 1, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"
     "Rien n'est écrit dans NAME : enr_mal_0.txt a des caractères que la fenêtre ne peut pas "
     "lire\n",
     ""},
    {"CheckOfAMissingFileInAnAsciiLocale",
     {kEightBitName},
     false,
     "Initialisation du programme (une fois) : Fichier introuvable.\n",
     "maladies-check: NAME: Fichier introuvable.\n",
     "C",
     kEightBitName,
     kShownInAscii},
    {"CorrectionInAnAsciiLocale",
     {"--corriger", kEightBitName},
     true,
     "Lu : NAME, en ASCII : rien a convertir\nFins de ligne : 2 mises en CR LF\nEcrit : NAME\n"
     "Enregistrements : 2\nMaladies (\" Nombre maladies \") : 2\nCellules : 22 sur 650000\n" +
         std::string(kLoads),
     "",
     "C",
     kEightBitName,
     kShownInAscii},
};

class NamedRunTest : public CheckTest, public testing::WithParamInterface<NamedRun> {};

TEST_P(NamedRunTest, ShowsTheNamesControlCharactersAsQuestionMarks) {
  const NamedRun& named = GetParam();
  if (named.fileExists) {
    std::ofstream(directory_ / named.name, std::ios::binary) << "1010GRIPPE;\n2121ANGINE;\n";
    Write("✓;\n");
  }
  CheckerRun checker{named.arguments};
  checker.locale = named.locale;
  const Outcome run = RunChecker(directory_, checker);
  const auto shown = [&named](std::string text) {
    for (std::size_t at; (at = text.find("NAME")) != std::string::npos;) {
      text.replace(at, 4, named.shown);
    }
    return text;
  };
  EXPECT_EQ(run.out, shown(named.out));
  EXPECT_EQ(run.err, shown(named.err));
}

INSTANTIATE_TEST_SUITE_P(Names, NamedRunTest, testing::ValuesIn(kNamedRuns), ParamName());

// A system's message is in the user's language, as every other line the tool writes.
TEST_F(CheckTest, TheSystemsMessagesAreInTheUsersLanguage) {
  if (!std::filesystem::exists("/usr/share/locale/fr/LC_MESSAGES/libc.mo")) {
    GTEST_SKIP() << "the C library has no French messages here (Debian's libc-l10n)";
  }
  CheckerRun run{{"--corriger", "absent.txt"}};
  run.inChild = [] { ::setenv("LANGUAGE", "fr", 1); };
  EXPECT_EQ(RunChecker(directory_, run).err,
            "maladies-check: absent.txt: Aucun fichier ou dossier de ce type\n");
}

}  // namespace
}  // namespace maladies
