// The checker as its users run it: the built maladies-check on one small file per trap, its
// lines, its summary and its exit status.
#include <fcntl.h>  // open
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>  // openpty
#include <signal.h>
#include <sys/wait.h>  // waitpid
#include <unistd.h>

#include <chrono>
#include <cstring>  // std::strlen
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/loader.h"
#include "base/store.h"
#include "base/version.h"
#include "base/windows1252.h"
#include "fixtures.h"

namespace maladies {
namespace {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // the exit status; -1 when killed
};

// Runs the checker in the folder with these arguments, its standard output on the descriptor
// given (a pipe of ours when -1). Killed past 20 s, so a checker that hangs fails the test.
Outcome RunChecker(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                   int output = -1, const char* locale = "C") {
  int out_pipe[2];
  int err_pipe[2];
  EXPECT_EQ(::pipe(out_pipe), 0);
  EXPECT_EQ(::pipe(err_pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(output >= 0 ? output : out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    ::setenv("LC_ALL", locale, 1);
    std::vector<char*> argv{const_cast<char*>(MALADIES_CHECK)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(MALADIES_CHECK, argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Outcome run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "maladies-check still running after 20 s";
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(count));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Summary(int records, int diseases, int cells) {
  return "Enregistrements : " + std::to_string(records) +
         "\nMaladies (\xAB Nombre maladies \xBB) : " + std::to_string(diseases) +
         "\nCellules : " + std::to_string(cells) +
         " sur 650000\nInitialisation du programme (une fois) : La base se charge\n";
}

// What the window's box shows when it refuses the file, asked of the loader itself.
std::string Refusal(const std::filesystem::path& file) {
  const auto store = std::make_unique<DiseaseStore>();
  try {
    LoadDiseaseFile(*store, file);
  } catch (const DataError& error) {
    return "Initialisation du programme (une fois) : " + WithFullStop(error.what()) + "\n";
  }
  return "(loaded)";
}

std::string Records(int count, std::string_view record) {
  std::string file;
  for (int i = 0; i < count; ++i) file += std::string(record) + "\r\n";
  return file;
}

constexpr std::string_view kRefusedFile =
    " : la fen\xEAtre refuse tout le fichier (la suite n'est pas v\xE9rifi\xE9"
    "e)\n";

struct Trap {
  const char* what;
  std::string file;
  std::string findings;  // each line after "enr_mal_0.txt:"
  std::string summary;   // empty: the window's refusal, asked of the loader
};

const Trap kTraps[] = {
    {"a clean base", "1010GRIPPE;\r\n3030GRIPPE;\r\n2121ANGINE;\r\n", "", Summary(3, 2, 33)},
    {"line feeds alone", "1010GRIPPE;\n2121ANGINE;\n4252ARTHROSE;\n",
     "1: le fichier n'a que des sauts de ligne (LF), que la fen\xEAtre ne prend pas pour des fins "
     "de ligne : elle n'en charge que 1 enregistrement ; enregistrez-le avec des fins de ligne CR "
     "LF\n",
     Summary(1, 1, 11)},
    {"a line feed alone after the ;", "1010GRIPPE;\n2121ANGINE;\r\n4252ARTHROSE;\r\n",
     "1: saut de ligne (LF) seul apr\xE8s le \xAB ; \xBB : la fen\xEAtre n'y voit pas de fin de "
     "ligne, et ce qui suit n'est jamais lu ; mettez CR LF\n"
     "1: du texte suit le \xAB ; \xBB (ici et sur 1 ligne en tout) : il n'est jamais lu\n",
     Summary(2, 2, 24)},
    {"a code that is not a digit", "1010GRIPPE;\r\n2X21ANGINE;\r\n4252ARTHROSE;\r\n",
     "2: le code du caract\xE8re 2 n'est pas un chiffre : toute recherche qui atteint cette ligne "
     "s'arr\xEAte sur \xAB 'X' n'est pas une valeur enti\xE8re correcte. \xBB\n",
     "Enregistrements : 3\nMaladies (\xAB Nombre maladies \xBB) : \xAB Nombre maladies \xBB "
     "s'arr\xEAte sur \xAB 'X' n'est pas une valeur enti\xE8re correcte. \xBB\nCellules : 35 sur "
     "650000\nInitialisation du programme (une fois) : La base se charge\n"},
    {"a record too short for its codes", "1010GRIPPE;\r\n12;\r\n",
     "2: le code du caract\xE8re 3 n'est pas un chiffre : toute recherche qui atteint cette ligne "
     "s'arr\xEAte sur \xAB ';' n'est pas une valeur enti\xE8re correcte. \xBB\n",
     "Enregistrements : 2\nMaladies (\xAB Nombre maladies \xBB) : \xAB Nombre maladies \xBB "
     "s'arr\xEAte sur \xAB ';' n'est pas une valeur enti\xE8re correcte. \xBB\nCellules : 14 sur "
     "650000\nInitialisation du programme (une fois) : La base se charge\n"},
    {"digits without a sentence", "1010GRIPPE;\r\n7303ANGINE;\r\n",
     "2: le chiffre 7 (partie du corps, caract\xE8re 1) n'a pas de phrase dans le rapport\n"
     "2: le chiffre 3 (type de lien, caract\xE8re 2) n'a pas de phrase dans le rapport\n"
     "2: le chiffre 0 (syst\xE8me, caract\xE8re 3) n'a pas de phrase dans le rapport\n"
     "2: le chiffre 3 (diagnostic, caract\xE8re 4) n'a pas de phrase dans le rapport\n",
     Summary(2, 2, 22)},
    {"a body-part code 0", "1010GRIPPE;\r\n0121ANGINE;\r\n4252ARTHROSE;\r\n",
     "2: partie du corps 0 : \xAB Nombre d'actions maladies \xBB et \xAB Nombre maladies \xBB "
     "s'arr\xEAtent \xE0 cette ligne comme \xE0 la fin des donn\xE9"
     "es\n",
     Summary(3, 1, 35)},
    {"a record that starts with 0xA7",
     "1010GRIPPE;\r\n\xA7"
     "121ANGINE;\r\n4252ARTHROSE;\r\n3111ASTHME;\r\n",
     "2: l'enregistrement commence par l'octet 0xA7 (\xA7) : la recherche y voit la fin des "
     "donn\xE9"
     "es et n'atteint jamais 2 enregistrements qui suivent\n",
     Summary(4, 1, 46)},
    {"0x1A before the end",
     "1010GRIPPE;\r\n\x1A"
     "2121ANGINE;\r\n",
     "2: l'octet 0x1A (Ctrl-Z) termine le fichier : les 13 octets qui suivent ne sont jamais "
     "lus\n",
     Summary(1, 1, 11)},
    {"0x1A as the last byte", "1010GRIPPE;\r\n\x1A", "", Summary(1, 1, 11)},
    {"a line feed inside a name", "1010GRI\nPPE;\r\n",
     "1: saut de ligne (LF) seul dans le nom, au caract\xE8re 8 : le nom s'imprime sur deux "
     "lignes de la console\n",
     Summary(1, 1, 12)},
    {"a disease whose lines are apart", "1010GRIPPE;\r\n2121ANGINE;\r\n3030GRIPPE;\r\n",
     "3: \xAB GRIPPE \xBB revient apr\xE8s une autre maladie (d\xE9j\xE0 \xE0 la ligne 1) : \xAB "
     "Nombre maladies \xBB le compte deux fois\n",
     Summary(3, 3, 33)},
    {"a line of blanks", "1010GRIPPE;\r\n   \r\n2121ANGINE;\r\n",
     "2: ligne de blancs" + std::string(kRefusedFile), ""},
    {"a name past the 200th character", "1010GRIPPE;\r\n1010" + std::string(300, 'N') + ";\r\n",
     "2: aucun \xAB ; \xBB dans les 200 premiers caract\xE8res : le nom est trop long" +
         std::string(kRefusedFile),
     ""},
    {"a long line that is no record", "1010GRIPPE;\r\n" + std::string(300, '\0'),
     "2: aucun \xAB ; \xBB dans les 200 premiers caract\xE8res" + std::string(kRefusedFile), ""},
    {"a line without ;", "1010GRIPPE;\r\n2121ANGINE\r\n",
     "2: aucun \xAB ; \xBB sur la ligne" + std::string(kRefusedFile), ""},
    {"a byte Windows-1252 leaves undefined", "1010GRI\x81PE;\r\n",
     "1: octet 0x81 au caract\xE8re 8 : Windows-1252 ne lui donne aucun caract\xE8re\n",
     Summary(1, 1, 11)},
    {"text after the ;", "1010GRIPPE; note\r\n2121ANGINE;\r\n4252ARTHROSE;x\r\n",
     "1: du texte suit le \xAB ; \xBB (ici et sur 2 lignes en tout) : il n'est jamais lu\n",
     Summary(3, 3, 35)},
    {"records past the 6301st", Records(6303, "1010A;"),
     "6302: enregistrement 6302 : une recherche n'examine que les 6301 premiers ; celui-ci et le "
     "suivant ne sont jamais atteints\n",
     Summary(6303, 1, 6303 * 6)},
    {"a base over the 650,000 cells", Records(6500, "1010" + std::string(95, 'A') + ";") + "1;\r\n",
     "6302: enregistrement 6302 : une recherche n'examine que les 6301 premiers ; celui-ci et les "
     "198 suivants ne sont jamais atteints\n"
     "6501: la base d\xE9passe ici les 650000 caract\xE8res qu'elle peut tenir : la fen\xEAtre "
     "refuse tout le fichier\n",
     ""},
};

class CheckTest : public testing_support::DataFileTest {};

TEST_F(CheckTest, ReportsEachTrapOnItsLineThenTheSummary) {
  for (const Trap& trap : kTraps) {
    Write(trap.file);
    const Outcome run = RunChecker(directory_, {});
    std::string expected;
    for (std::size_t start = 0; start < trap.findings.size();) {
      const std::size_t end = trap.findings.find('\n', start) + 1;
      expected += "enr_mal_0.txt:" + trap.findings.substr(start, end - start);
      start = end;
    }
    expected += trap.summary.empty() ? Refusal(file_) : trap.summary;
    EXPECT_EQ(run.out, expected) << trap.what;
    EXPECT_EQ(run.err, "") << trap.what;
    EXPECT_EQ(run.status, trap.findings.empty() ? 0 : 1) << trap.what;
  }
}

TEST_F(CheckTest, TheShippedBaseChecksClean) {
  const Outcome run = RunChecker(directory_, {SHIPPED_BASE});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find(std::string(SHIPPED_BASE) + ":"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Initialisation du programme (une fois) : La base se charge\n"),
            std::string::npos);
}

// The README shows a run on the shipped base: it must be the run the tool gives today.
TEST_F(CheckTest, TheReadmeShowsTheRunOnTheShippedBase) {
  std::ifstream readme(README, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(readme), {}};
  const std::string command = "    $ build/tools/maladies-check data/enr_mal_0.txt\n";
  const std::size_t start = text.find(command);
  ASSERT_NE(start, std::string::npos);
  std::string shown;
  for (std::size_t line = start + command.size(); text.compare(line, 4, "    ") == 0;) {
    const std::size_t end = text.find('\n', line) + 1;
    shown += text.substr(line + 4, end - line - 4);
    line = end;
  }
  std::string output;
  AppendUtf8(output, RunChecker(directory_, {SHIPPED_BASE}).out);
  EXPECT_EQ(shown, output);
}

TEST_F(CheckTest, AFileThatCannotBeReadGivesTheWindowsMessage) {
  Outcome run = RunChecker(directory_, {});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "enr_mal_0.txt: Fichier introuvable.\n");
  EXPECT_EQ(run.status, 2);
  std::filesystem::create_directory(file_);
  run = RunChecker(directory_, {"enr_mal_0.txt"});
  EXPECT_EQ(run.err, "enr_mal_0.txt: Acc\xE8s au fichier refus\xE9.\n");
  EXPECT_EQ(run.status, 2);
}

TEST_F(CheckTest, UsageErrorsHelpAndVersion) {
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"-x"}, std::vector<std::string>{"a", "b"}}) {
    const Outcome run = RunChecker(directory_, wrong);
    EXPECT_EQ(run.status, 2) << wrong[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage : maladies-check [FICHIER]"), std::string::npos);
  }
  Outcome run = RunChecker(directory_, {"--version"});
  EXPECT_EQ(run.out, "maladies-check " MALADIES_VERSION "\n");
  EXPECT_EQ(run.status, 0);
  run = RunChecker(directory_, {"--help"});
  EXPECT_TRUE(run.out.starts_with("Usage : maladies-check [FICHIER]\n")) << run.out;
  EXPECT_EQ(run.status, 0);
  // A file whose name starts with "-" is reached after "--".
  Write("1010GRIPPE;\r\n");
  std::filesystem::rename(file_, directory_ / "-base");
  run = RunChecker(directory_, {"--", "-base"});
  EXPECT_EQ(run.out, Summary(1, 1, 11));
  EXPECT_EQ(run.status, 0);
}

// On a terminal whose locale speaks UTF-8, the Windows-1252 texts and names are converted; in
// any other case they go out as they are. The file name is the terminal's own, never converted.
TEST_F(CheckTest, WritesUtf8ToAUtf8TerminalOnly) {
  Write("1010GRI\xC9PE;\r\n2121ANGINE;\r\n1010GRI\xC9PE;\r\n");
  const std::string name = "base-\xC3\xA9t\xC3\xA9.txt";  // UTF-8, as typed
  std::filesystem::rename(file_, directory_ / name);
  const std::string finding =
      ":3: \xAB GRI\xC9PE \xBB revient apr\xE8s une autre maladie (d\xE9j\xE0 \xE0 la ligne 1) : "
      "\xAB Nombre maladies \xBB le compte deux fois\n";
  std::string utf8;
  AppendUtf8(utf8, finding);
  ASSERT_NE(utf8, finding);

  EXPECT_TRUE(RunChecker(directory_, {name}, -1, "C.UTF-8").out.starts_with(name + finding));
  for (const char* locale : {"C.UTF-8", "C"}) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const Outcome run = RunChecker(directory_, {name}, slave, locale);
    ::close(slave);
    std::string shown;
    char buffer[4096];
    for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) > 0;) {
      shown.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(master);
    // The terminal turns each line feed into CR LF.
    std::string lines;
    for (const char byte : shown) {
      if (byte != '\r') lines.push_back(byte);
    }
    EXPECT_TRUE(lines.starts_with(name + (std::string(locale) == "C" ? finding : utf8)))
        << locale << ": " << lines;
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
}  // namespace maladies
