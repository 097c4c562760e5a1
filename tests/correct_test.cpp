// maladies-check --corriger as its users run it on what a Linux editor saves: the copy it
// writes, what it says of it, the check of the copy, and the original kept when anything fails.
#include <gtest/gtest.h>
#include <linux/capability.h>  // CAP_DAC_OVERRIDE
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>  // setrlimit

#include <algorithm>  // std::sort
#include <cerrno>
#include <cstring>  // std::strerror
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/loader.h"
#include "base/store.h"
#include "fixtures.h"
#include "run_checker.h"

namespace maladies {
namespace {

using testing_support::CheckerRun;
using testing_support::Outcome;
using testing_support::ParamName;
using testing_support::PrintTo;
using testing_support::ReadFile;
using testing_support::RunChecker;

// Adds a listing of the test's folder to the data file fixture, so that a test can show that no
// extra file was left there.
class CorrectTest : public testing_support::DataFileTest {
 protected:
  std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct Correction {
  const char* what;
  std::string input;
  std::string output;   // the bytes written
  std::string said;     // the lines before the check of the copy
  std::string records;  // the store once the copy is loaded, up to the end marks
};

// Named in the test's output by its case, not by its bytes.
const Correction kCorrections[] = {
    {"LineFeedsAlone", "1010GRIPPE;\n2121Angine;\n", "1010GRIPPE;\r\n2121Angine;\r\n",
     "Lu : enr_mal_0.txt, en ASCII : rien à convertir\nFins de ligne : 2 mises en CR LF\n",
     "1010GRIPPE;2121Angine;"},
    {"CrLfAlready", "1010GRIPPE;\r\n2121ANGINE;\r\n", "1010GRIPPE;\r\n2121ANGINE;\r\n",
     "Lu : enr_mal_0.txt, en ASCII : rien à convertir\nFins de ligne : aucune à changer\n",
     "1010GRIPPE;2121ANGINE;"},
    {"CarriageReturnsAlone", "1010GRIPPE;\r2121ANGINE;\r", "1010GRIPPE;\r\n2121ANGINE;\r\n",
     "Lu : enr_mal_0.txt, en ASCII : rien à convertir\nFins de ligne : 2 mises en CR LF\n",
     "1010GRIPPE;2121ANGINE;"},
    {"Utf8WithAccents", "1010HÉPATITE A;\n2121ŒDÈME;\n",
     "1010H\xC9PATITE A;\r\n2121\x8C"
     "D\xC8ME;\r\n",
     "Lu : enr_mal_0.txt, en UTF-8 : converti en Windows-1252\nFins de ligne : 2 mises en CR LF\n",
     "1010H\xC9PATITE A;2121\x8C"
     "D\xC8ME;"},
    {"Utf8WithAByteOrderMark",
     "\xEF\xBB\xBF"
     "1010HÉPATITE A;\r\n",
     "1010H\xC9PATITE A;\r\n",
     "Lu : enr_mal_0.txt, en UTF-8 : converti en Windows-1252, sans sa marque d'ordre des octets "
     "(BOM)\nFins de ligne : aucune à changer\n",
     "1010H\xC9PATITE A;"},
    // A byte that starts no UTF-8 sequence: the file is Windows-1252, and its UTF-8-looking pair
    // is two characters of it.
    {"MixedKeptAsWindows1252", "1010H\xC9PATITE;\n2121\xC3\xA9;\r\n",
     "1010H\xC9PATITE;\r\n2121\xC3\xA9;\r\n",
     "Lu : enr_mal_0.txt, en Windows-1252 (ce n'est pas de l'UTF-8 valide) : laissé tel quel\n"
     "Fins de ligne : 1 mise en CR LF\n",
     "1010H\xC9PATITE;2121\xC3\xA9;"},
    {"EmptyLinesAndALastLineWithoutEndKept", "1010GRIPPE;\n\n2121ANGINE;",
     "1010GRIPPE;\r\n\r\n2121ANGINE;",
     "Lu : enr_mal_0.txt, en ASCII : rien à convertir\nFins de ligne : 2 mises en CR LF\n",
     "1010GRIPPE;2121ANGINE;"},
};

// Joins the folder fixture with one row of kCorrections per test.
class CorrectionTest : public CorrectTest, public testing::WithParamInterface<Correction> {};

// Runs the correction, then a plain check of the copy it wrote. The first run must print its own
// lines followed by exactly what the second prints, and end with the same status. The table
// therefore doesn't spell out the findings of the check, and a row whose copy has findings needs
// no special case.
TEST_P(CorrectionTest, WritesWhatTheWindowReadsThenChecksIt) {
  const Correction& correction = GetParam();
  Write(correction.input);
  const Outcome run = RunChecker(directory_, {"--corriger", "sortie.txt"});
  const Outcome check = RunChecker(directory_, {"sortie.txt"});
  EXPECT_EQ(run.out, correction.said + "Écrit : sortie.txt\n" + check.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, check.status);
  EXPECT_EQ(ReadFile(directory_ / "sortie.txt"), correction.output);
  // The output has another name here, so the input must keep its bytes.
  EXPECT_EQ(ReadFile(file_), correction.input);

  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, directory_ / "sortie.txt");
  // A view into the store's own cells, valid only while store lives.
  const std::string_view cells(store->cells().data(), store->cells().size());
  EXPECT_EQ(cells.substr(0, correction.records.size()), correction.records);
  // The mark right after the expected records shows that nothing more was loaded. For
  // LineFeedsAlone the records take 22 cells, so cell 22 must hold it.
  EXPECT_EQ(cells[correction.records.size()], EndMark);
}

INSTANTIATE_TEST_SUITE_P(Files, CorrectionTest, testing::ValuesIn(kCorrections), ParamName());

// Positions count characters, not bytes: in "1010GRIPPE ✓;" the four digits, six letters and a
// space put the sign at 12. U+200B has no visible form and is named by its code alone. Both lines
// are reported, so the first finding doesn't end the reading. Findings go to standard output with
// status 1, where failures give 2.
TEST_F(CorrectTest, ACharacterOutsideWindows1252IsAFindingAndNothingIsWritten) {
  Write("1010GRIPPE ✓;\n2121\u200BANGINE;\n");
  const Outcome run = RunChecker(directory_, {"--corriger", "sortie.txt"});
  EXPECT_EQ(run.out,
            "enr_mal_0.txt:1: caractère 12, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"
            "enr_mal_0.txt:2: caractère 5, U+200B : Windows-1252 n'a pas ce caractère\n"
            "Rien n'est écrit dans sortie.txt : enr_mal_0.txt a des caractères que la fenêtre ne "
            "peut pas lire\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "sortie.txt"));
}

// Here input and output are the same file. Its mode is set to 0640 beforehand so that a
// replacement created with default permissions would show, and the folder listing shows that no
// working file stays behind.
TEST_F(CorrectTest, InPlaceReplacesTheFileAndKeepsItsPermissions) {
  Write("1010HÉPATITE A;\n");
  std::filesystem::permissions(file_, std::filesystem::perms(0640));
  const Outcome run = RunChecker(directory_, {"--corriger", "enr_mal_0.txt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(file_), "1010H\xC9PATITE A;\r\n");
  EXPECT_EQ(std::filesystem::status(file_).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"});
}

// Whatever fails, the original is left as it was, and no half-written copy is left beside it.
struct FailedWrite {
  const char* what;
  std::string output;
  // Run in the child process to set up the failure there, which leaves the test's own limits and
  // rights unchanged. Null where the output name alone is enough to fail.
  void (*inChild)();
  std::string err;  // after "maladies-check: "
  bool readOnlyFolder = false;
};

// Named in the test's output by its case, not by its bytes.
const FailedWrite kFailedWrites[] = {
    {"FileSizeLimit", "enr_mal_0.txt",
     [] {
       // The corrected copy would take 26 bytes, two lines of 13, so a limit of 10 stops it
       // partway. SIGXFSZ would by default end the process; ignored, it lets the write fail with
       // EFBIG, which the program can report.
       const rlimit limit{10, 10};
       ::setrlimit(RLIMIT_FSIZE, &limit);
       ::signal(SIGXFSZ, SIG_IGN);
     },
     "enr_mal_0.txt: erreur d'écriture : " + std::string(std::strerror(EFBIG)) + "\n"},
    // Root writes in any folder: the child gives up that right first.
    {"ReadOnlyFolder", "enr_mal_0.txt", [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); },
     "enr_mal_0.txt: impossible de créer le fichier : " + std::string(std::strerror(EACCES)) + "\n",
     true},
    {"ADevice", "/dev/full", nullptr, "/dev/full: ce n'est pas un fichier ordinaire\n"},
    {"AFolder", ".", nullptr, ".: c'est un dossier, pas un fichier\n"},
};

// Joins the folder fixture with one row of kFailedWrites per test.
class FailedWriteTest : public CorrectTest, public testing::WithParamInterface<FailedWrite> {};

TEST_P(FailedWriteTest, LeavesTheOriginalAsItWas) {
  const std::string original = "1010GRIPPE;\n2121ANGINE;\n";
  Write(original);
  // Without write permission on the folder no file can be created in it, although the original
  // itself stays readable.
  if (GetParam().readOnlyFolder) {
    std::filesystem::permissions(directory_, std::filesystem::perms(0555));
  }
  CheckerRun run{{"--corriger", GetParam().output}};
  run.inChild = GetParam().inChild;
  const Outcome outcome = RunChecker(directory_, run);
  // Restored before the first expectation, whatever the outcome, so that the folder can be emptied
  // afterwards.
  std::filesystem::permissions(directory_, std::filesystem::perms(0755));
  EXPECT_EQ(outcome.err, "maladies-check: " + GetParam().err);
  EXPECT_EQ(outcome.out, "");
  // Failures end with 2 and leave standard output empty, which tells them from a file with
  // findings.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(ReadFile(file_), original);
  // The original is alone in the folder, so a partly written copy was either removed or never
  // created.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"});
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedWriteTest, testing::ValuesIn(kFailedWrites), ParamName());

// Write is never called here, so the data file doesn't exist. The output must not be created
// before the input has been read.
TEST_F(CorrectTest, AnInputThatCannotBeReadIsNamedWithTheSystemsWord) {
  const Outcome run = RunChecker(directory_, {"--corriger", "sortie.txt"});
  EXPECT_EQ(run.err, "maladies-check: enr_mal_0.txt: " + std::string(std::strerror(ENOENT)) + "\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "sortie.txt"));
}

}  // namespace
}  // namespace maladies
