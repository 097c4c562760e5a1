// maladies-check --corriger as its users run it on what a Linux editor saves: the copy it
// writes, what it says of it, the check of the copy, the file it replaces kept as it was in all
// but its bytes, and the original kept when anything fails.
#include <dirent.h>  // opendir, readdir
#include <fcntl.h>   // open
#include <grp.h>     // setgroups
#include <gtest/gtest.h>
#include <linux/capability.h>       // CAP_DAC_OVERRIDE, vfs_cap_data
#include <linux/posix_acl.h>        // ACL_USER_OBJ...
#include <linux/posix_acl_xattr.h>  // posix_acl_xattr_header, posix_acl_xattr_entry
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>  // setrlimit
#include <sys/stat.h>      // stat, chmod, umask
#include <sys/wait.h>      // waitpid
#include <sys/xattr.h>     // setxattr, llistxattr, lgetxattr
#include <unistd.h>        // chown, setuid, fork

#include <algorithm>  // std::sort
#include <cerrno>
#include <chrono>
#include <cstring>  // std::strerror
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/loader.h"
#include "base/store.h"
#include "fixtures.h"
#include "run_checker.h"
#include "tools/files.h"

namespace maladies {
namespace {

using testing_support::CheckerRun;
using testing_support::Outcome;
using testing_support::ParamName;
using testing_support::PrintTo;
using testing_support::ReadFile;
using testing_support::Repeated;
using testing_support::RunChecker;

// The user that owns nothing, whom a test as root becomes.
constexpr uid_t kNobody = 65534;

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
    // Three bytes that would be a UTF-8 byte order mark are three characters of a Windows-1252
    // file, and are kept.
    {"Windows1252StartingLikeAByteOrderMark",
     "\xEF\xBB\xBF"
     "1010H\xC9PATITE;\n",
     "\xEF\xBB\xBF"
     "1010H\xC9PATITE;\r\n",
     "Lu : enr_mal_0.txt, en Windows-1252 (ce n'est pas de l'UTF-8 valide) : laissé tel quel\n"
     "Fins de ligne : 1 mise en CR LF\n",
     "\xEF\xBB\xBF"
     "1010H\xC9PATITE;"},
    {"EmptyLinesAndALastLineWithoutEndKept", "1010GRIPPE;\n\n2121ANGINE;",
     "1010GRIPPE;\r\n\r\n2121ANGINE;",
     "Lu : enr_mal_0.txt, en ASCII : rien à convertir\nFins de ligne : 2 mises en CR LF\n",
     "1010GRIPPE;2121ANGINE;"},
};

// Joins the folder fixture with one row of kCorrections per test.
class CorrectionTest : public CorrectTest, public testing::WithParamInterface<Correction> {};

TEST_P(CorrectionTest, WritesWhatTheWindowReadsThenChecksIt) {
  const Correction& correction = GetParam();
  Write(correction.input);
  const Outcome run = RunChecker(directory_, {"--corriger", "enr_mal_0.txt", "sortie.txt"});
  const Outcome check = RunChecker(directory_, {"sortie.txt"});
  EXPECT_EQ(run.out, correction.said + "Écrit : sortie.txt\n" + check.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, check.status);
  EXPECT_EQ(ReadFile(directory_ / "sortie.txt"), correction.output);
  EXPECT_EQ(ReadFile(file_), correction.input);

  const auto store = std::make_unique<DiseaseStore>();
  LoadDiseaseFile(*store, directory_ / "sortie.txt");
  const std::string_view cells(store->cells().data(), store->cells().size());
  EXPECT_EQ(cells.substr(0, correction.records.size()), correction.records);
  EXPECT_EQ(cells[correction.records.size()], EndMark);
}

INSTANTIATE_TEST_SUITE_P(Files, CorrectionTest, testing::ValuesIn(kCorrections), ParamName());

// A character that Windows-1252 lacks is a finding, on its line and at its column, and nothing
// is written, however few there are. One the terminal would not show, or would use to move or
// reorder what it shows, is named only by its code.
struct Refused {
  const char* what;
  std::string input;
  std::string findings;  // each line after "enr_mal_0.txt:"
};

// Named in the test's output by its case, not by its bytes.
const Refused kRefusedCharacters[] = {
    {"TwoCharacters", "1010GRIPPE ✓;\n2121\u200BANGINE;\n",
     "1: caractère 12, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"
     "2: caractère 5, U+200B : Windows-1252 n'a pas ce caractère\n"},
    {"OneCharacter", "1010GRIPPE;\n2121ANGINE ✓;\n",
     "2: caractère 12, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"},
    {"OneCharacterLast", "1010GRIPPE;\n2121ANGINE;✓",
     "2: caractère 12, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"},
    // Lines as an editor counts them: CR LF, CR alone and LF alone each end one.
    {"OnTheThirdLineOfACrLfFile", "1010A;\r\n2020B;\r\n3030C✓;\r\n",
     "3: caractère 6, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"},
    {"OnTheThirdLineOfACarriageReturnFile", "1010A;\r2020B;\r3030C✓;\r",
     "3: caractère 6, « ✓ » (U+2713) : Windows-1252 n'a pas ce caractère\n"},
    {"C1Controls", "1010A\u0080\u0085\u009B\u009F;\n",
     "1: caractère 6, U+0080 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, U+0085 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, U+009B : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, U+009F : Windows-1252 n'a pas ce caractère\n"},
    // The five that share their code with a byte Windows-1252 leaves without a character: that
    // byte in the copy would be one more finding of its check.
    {"C1ControlsOfTheUnassignedBytes", "1010A\u0081\u008D\u008F\u0090\u009D;\n",
     "1: caractère 6, U+0081 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, U+008D : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, U+008F : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, U+0090 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 10, U+009D : Windows-1252 n'a pas ce caractère\n"},
    {"DirectionMarksAndOverrides", "1010A\u061C\u200E\u200F\u202A\u202E\u2066\u2069;\n",
     "1: caractère 6, U+061C : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, U+200E : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, U+200F : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, U+202A : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 10, U+202E : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 11, U+2066 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 12, U+2069 : Windows-1252 n'a pas ce caractère\n"},
    {"SeparatorsAndInvisibleSpaces", "1010A\u2028\u2029\u200B\u2060\u206F\uFEFF\u3164;\n",
     "1: caractère 6, U+2028 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, U+2029 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, U+200B : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, U+2060 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 10, U+206F : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 11, U+FEFF : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 12, U+3164 : Windows-1252 n'a pas ce caractère\n"},
    {"SelectorsTagsAndAnnotations", "1010A\uFE0F\U000E0041\U000E0FFF\uFFF9\uFFFB;\n",
     "1: caractère 6, U+FE0F : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, U+E0041 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, U+E0FFF : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, U+FFF9 : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 10, U+FFFB : Windows-1252 n'a pas ce caractère\n"},
    // Their neighbours are seen, and shown.
    {"VisibleNeighbours", "1010A\u2010\u2027\u2070\uFFFC\U0001F600;\n",
     "1: caractère 6, « ‐ » (U+2010) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, « ‧ » (U+2027) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, « ⁰ » (U+2070) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, « ￼ » (U+FFFC) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 10, « 😀 » (U+1F600) : Windows-1252 n'a pas ce caractère\n"},
    {"PrivateUseAndTheLastCodePoints", "1010A\uE000\U0010FFFF\uD7FF\u0800\U00010000;\n",
     "1: caractère 6, « \uE000 » (U+E000) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 7, « \U0010FFFF » (U+10FFFF) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 8, « \uD7FF » (U+D7FF) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 9, « \u0800 » (U+0800) : Windows-1252 n'a pas ce caractère\n"
     "1: caractère 10, « \U00010000 » (U+10000) : Windows-1252 n'a pas ce caractère\n"},
};

class RefusedTest : public CorrectTest, public testing::WithParamInterface<Refused> {};

TEST_P(RefusedTest, IsAFindingAndNothingIsWritten) {
  Write(GetParam().input);
  for (const bool inPlace : {false, true}) {
    std::vector<std::string> arguments{"--corriger", "enr_mal_0.txt"};
    if (!inPlace) arguments.emplace_back("sortie.txt");
    const Outcome run = RunChecker(directory_, arguments);
    std::string findings;
    for (std::size_t start = 0; start < GetParam().findings.size();) {
      const std::size_t end = GetParam().findings.find('\n', start) + 1;
      findings += "enr_mal_0.txt:" + GetParam().findings.substr(start, end - start);
      start = end;
    }
    const std::string output = inPlace ? "enr_mal_0.txt" : "sortie.txt";
    EXPECT_EQ(run.out, findings + "Rien n'est écrit dans " + output +
                           " : enr_mal_0.txt a des caractères que la fenêtre ne peut pas lire\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFile(file_), GetParam().input);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"});
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, RefusedTest, testing::ValuesIn(kRefusedCharacters),
                         ParamName());

// A file is read as UTF-8 only when every byte of it is part of a well-formed sequence; else it
// is Windows-1252, kept byte for byte. The sequences at the edges of what UTF-8 allows, in a
// name. A well-formed one may still be a character that Windows-1252 lacks: then it is a finding,
// and nothing is written.
struct Sequence {
  const char* what;
  std::string bytes;
  enum class Read { Utf8, Utf8Lacking, Windows1252 } read;
};

// Named in the test's output by its case, not by its bytes.
const Sequence kSequences[] = {
    {"TwoBytes", "\xC3\xA9", Sequence::Read::Utf8},
    {"TheSmallestTwoBytes", "\xC2\xA0", Sequence::Read::Utf8},
    {"ThreeBytes", "\xE2\x82\xAC", Sequence::Read::Utf8},
    {"AC1ControlThatHasAByte", "\xC2\x81", Sequence::Read::Utf8Lacking},
    {"OverlongTwoBytes", "\xC1\xBF", Sequence::Read::Windows1252},
    {"OverlongNul", "\xC0\x80", Sequence::Read::Windows1252},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", Sequence::Read::Windows1252},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", Sequence::Read::Windows1252},
    {"TheFirstSurrogate", "\xED\xA0\x80", Sequence::Read::Windows1252},
    {"TheLastSurrogate", "\xED\xBF\xBF", Sequence::Read::Windows1252},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", Sequence::Read::Windows1252},
    {"ALeadByteOfNoSequence", "\xF5\x80\x80\x80", Sequence::Read::Windows1252},
    {"AContinuationAlone", "\x80", Sequence::Read::Windows1252},
    {"ALeadWhereAContinuationShouldBe", "\xC3\xC3\xA9", Sequence::Read::Windows1252},
    {"TwoLeadBytes", "\xC3\xC3", Sequence::Read::Windows1252},
    {"ALeadAsTheLastOfThreeBytes", "\xE2\x82\xC3", Sequence::Read::Windows1252},
    {"ALeadInTheMiddleOfThreeBytes", "\xE2\x82\xE2\x82\xAC", Sequence::Read::Windows1252},
    {"AnAsciiByteWhereAContinuationShouldBe",
     "\xC3"
     "A",
     Sequence::Read::Windows1252},
    {"CutShort", "\xE2\x82", Sequence::Read::Windows1252},
};

class SequenceTest : public CorrectTest, public testing::WithParamInterface<Sequence> {};

TEST_P(SequenceTest, DecidesHowTheFileIsRead) {
  // In a name, then at the very end of the file, where a sequence cut short has nothing after it.
  for (const std::string& input :
       {"1010A" + GetParam().bytes + "B;\n", "1010A;\n" + GetParam().bytes}) {
    Write(input);
    std::filesystem::remove(directory_ / "sortie.txt");
    const Outcome run = RunChecker(directory_, {"--corriger", "enr_mal_0.txt", "sortie.txt"});
    switch (GetParam().read) {
      case Sequence::Read::Utf8:
        EXPECT_TRUE(
            run.out.starts_with("Lu : enr_mal_0.txt, en UTF-8 : converti en Windows-1252\n"))
            << run.out;
        break;
      case Sequence::Read::Utf8Lacking:
        EXPECT_TRUE(run.out.starts_with("enr_mal_0.txt:")) << run.out;
        EXPECT_TRUE(
            run.out.ends_with(" : Windows-1252 n'a pas ce caractère\nRien n'est écrit dans "
                              "sortie.txt : enr_mal_0.txt a des caractères que la fenêtre "
                              "ne peut pas lire\n"))
            << run.out;
        EXPECT_FALSE(std::filesystem::exists(directory_ / "sortie.txt"));
        break;
      case Sequence::Read::Windows1252: {
        EXPECT_TRUE(
            run.out.starts_with("Lu : enr_mal_0.txt, en Windows-1252 (ce n'est pas de "
                                "l'UTF-8 valide) : laissé tel quel\n"))
            << run.out;
        std::string expected = input;
        expected.insert(expected.find('\n'), 1, '\r');
        EXPECT_EQ(ReadFile(directory_ / "sortie.txt"), expected);
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Utf8, SequenceTest, testing::ValuesIn(kSequences), ParamName());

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

// One name is the file to correct, in place, wherever it is: never the folder's enr_mal_0.txt,
// which stays as it is.
TEST_F(CorrectTest, OneNameIsTheFileCorrectedInPlace) {
  const std::string base = "1010GRIPPE;\r\n2121ANGINE;\r\n";
  Write(base);
  std::ofstream(directory_ / "plain.txt", std::ios::binary) << "4252ARTHROSE;\n";
  const Outcome run = RunChecker(directory_, {"--corriger", "plain.txt"});
  EXPECT_EQ(run.out,
            "Lu : plain.txt, en ASCII : rien à convertir\nFins de ligne : 1 mise en CR LF\n"
            "Écrit : plain.txt\n" +
                RunChecker(directory_, {"plain.txt"}).out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(directory_ / "plain.txt"), "4252ARTHROSE;\r\n");
  EXPECT_EQ(ReadFile(file_), base);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"enr_mal_0.txt", "plain.txt"}));
}

// An ACL as the system keeps it in an extended attribute (system.posix_acl_access, or a folder's
// system.posix_acl_default): a version, then each entry's tag, permissions and user or group.
std::string Acl(std::initializer_list<posix_acl_xattr_entry> entries) {
  const posix_acl_xattr_header header{POSIX_ACL_XATTR_VERSION};
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (const posix_acl_xattr_entry& entry : entries) {
    bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  return bytes;
}

constexpr __u32 kNoId = static_cast<__u32>(ACL_UNDEFINED_ID);
// setfacl -m u:nobody:rw on a file of mode 0640: the mode's group bits become the mask's, rw.
const std::string kAclForNobody = Acl({{ACL_USER_OBJ, ACL_READ | ACL_WRITE, kNoId},
                                       {ACL_USER, ACL_READ | ACL_WRITE, kNobody},
                                       {ACL_GROUP_OBJ, ACL_READ, kNoId},
                                       {ACL_MASK, ACL_READ | ACL_WRITE, kNoId},
                                       {ACL_OTHER, 0, kNoId}});

// The right to bind a port below 1024, as setcap cap_net_bind_service+p gives it.
std::string BindServiceCapability() {
  vfs_cap_data capability{};
  capability.magic_etc = VFS_CAP_REVISION_2;
  capability.data[0].permitted = 1U << CAP_NET_BIND_SERVICE;
  return {reinterpret_cast<const char*>(&capability), XATTR_CAPS_SZ_2};
}

// Every extended attribute of the file that this process may read, by name.
std::map<std::string, std::string> AttributesOf(const std::filesystem::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(64 * 1024, '\0');
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(size, 0) << std::strerror(errno);
  names.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(64 * 1024, '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    EXPECT_GE(got, 0) << name << ": " << std::strerror(errno);
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    attributes[name] = value;
  }
  return attributes;
}

// An extended attribute given before the run, to the file or to its folder (".").
struct Attribute {
  std::string on;
  std::string name;
  std::string value;
};

// The file replaced, in place or as the output, keeps its owner, its group, every bit of its
// mode and every extended attribute (an ACL, which the mode's group bits only hint at, a
// capability, the user's own notes), and no more; a symbolic link stays a link to the file it
// names, which is the one replaced.
struct Kept {
  const char* what;
  std::string name;  // corrected in place, and given as the output
  mode_t mode;
  // Given to the file first; else the test's own, which a test run by any user may keep.
  std::optional<uid_t> owner = {};
  std::optional<gid_t> group = {};
  // The symbolic links made first, each as its name and its text.
  std::vector<std::pair<std::string, std::string>> links = {};
  std::vector<Attribute> attributes = {};
};

// Named in the test's output by its case, not by its bytes.
const Kept kKept[] = {
    {"ReadOnly", "enr_mal_0.txt", 0444},
    {"SetGroupId", "enr_mal_0.txt", 02750},
    {"Sticky", "enr_mal_0.txt", 01644},
    {"SetUserId", "enr_mal_0.txt", 04755},
    {"EveryBit", "enr_mal_0.txt", 07777},
    {"AnotherOwnerAndGroup", "enr_mal_0.txt", 0640, 1234, 5678},
    {"AnotherOwnerWithSetIdBits", "enr_mal_0.txt", 06755, 1234, 5678},
    {.what = "ThroughALink",
     .name = "lien.txt",
     .mode = 0640,
     .links = {{"lien.txt", "enr_mal_0.txt"}}},
    {"ThroughALinkThatLeavesTheFolder",
     "ailleurs/lien.txt",
     0600,
     1234,
     5678,
     {{"ailleurs/lien.txt", "../enr_mal_0.txt"}}},
    {.what = "ThroughTwoLinks",
     .name = "premier.txt",
     .mode = 0644,
     .links = {{"lien.txt", "enr_mal_0.txt"}, {"premier.txt", "lien.txt"}}},
    {.what = "AnAcl",
     .name = "enr_mal_0.txt",
     .mode = 0660,
     .attributes = {{"enr_mal_0.txt", "system.posix_acl_access", kAclForNobody}}},
    {.what = "TheUsersOwnAttributes",
     .name = "enr_mal_0.txt",
     .mode = 0644,
     .attributes = {{"enr_mal_0.txt", "user.note", "relue le 3 mars"},
                    {"enr_mal_0.txt", "user.vide", ""}}},
    // A change of owner drops a file's capabilities: the copy gets them after its owner.
    {.what = "ACapabilityOfAnotherOwner",
     .name = "enr_mal_0.txt",
     .mode = 0755,
     .owner = 1234,
     .group = 5678,
     .attributes = {{"enr_mal_0.txt", "security.capability", BindServiceCapability()}}},
    // A new file in the folder gets an ACL from the folder's default one: the file had none.
    {.what = "NoAclInAFolderThatGivesOne",
     .name = "enr_mal_0.txt",
     .mode = 0640,
     .attributes = {{".", "system.posix_acl_default", kAclForNobody}}},
    {.what = "AnAclThroughALink",
     .name = "lien.txt",
     .mode = 0660,
     .links = {{"lien.txt", "enr_mal_0.txt"}},
     .attributes = {{"enr_mal_0.txt", "system.posix_acl_access", kAclForNobody}}},
};

class KeptTest : public CorrectTest, public testing::WithParamInterface<Kept> {};

TEST_P(KeptTest, ByTheFileReplaced) {
  const Kept& kept = GetParam();
  if ((kept.owner || kept.group) && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another owner";
  }
  Write("1010HÉPATITE A;\n");
  std::filesystem::create_directory(directory_ / "ailleurs");
  const uid_t owner = kept.owner.value_or(::geteuid());
  const gid_t group = kept.group.value_or(::getegid());
  if (kept.owner || kept.group) {
    ASSERT_EQ(::chown(file_.c_str(), owner, group), 0);
  }
  // A change of mode sets an ACL's mask to the group bits: the ACL is given its own.
  ASSERT_EQ(::chmod(file_.c_str(), kept.mode), 0);
  for (const Attribute& attribute : kept.attributes) {
    if (::setxattr((directory_ / attribute.on).c_str(), attribute.name.c_str(),
                   attribute.value.data(), attribute.value.size(), 0) != 0) {
      const int error = errno;
      if (error == ENOTSUP) GTEST_SKIP() << "the file system keeps no " << attribute.name;
      if (error == EPERM && attribute.name.starts_with("security."))
        GTEST_SKIP() << "only root may give a file " << attribute.name;
      FAIL() << attribute.name << ": " << std::strerror(error);
    }
  }
  for (const auto& [name, text] : kept.links) {
    std::filesystem::create_symlink(text, directory_ / name);
  }
  const std::vector<std::string> names = FolderNames();
  const std::map<std::string, std::string> attributes = AttributesOf(file_);
  for (const Attribute& attribute : kept.attributes) {
    if (attribute.on == kDataFileName) {
      EXPECT_EQ(attributes.count(attribute.name), 1U) << "the file has no " << attribute.name;
    }
  }
  for (const bool inPlace : {true, false}) {
    std::vector<std::string> arguments{"--corriger", kept.name};
    if (!inPlace) arguments = {"--corriger", "enr_mal_0.txt", kept.name};
    const Outcome run = RunChecker(directory_, arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(file_), "1010H\xC9PATITE A;\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, kept.mode);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(AttributesOf(file_), attributes);
    for (const auto& [name, text] : kept.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(directory_ / name)) << name;
      EXPECT_EQ(std::filesystem::read_symlink(directory_ / name), text) << name;
    }
    EXPECT_EQ(FolderNames(), names);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KeptTest, testing::ValuesIn(kKept), ParamName());

// A file made as the output has the mode the umask leaves, as any new file.
TEST_F(CorrectTest, ANewOutputHasTheModeTheUmaskLeaves) {
  Write("1010GRIPPE;\n");
  const Outcome run = RunChecker(directory_, {"--corriger", "enr_mal_0.txt", "sortie.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(directory_ / "sortie.txt").permissions(),
            std::filesystem::perms(0666 & ~mask));
}

// Whatever fails, the original is left as it was, and no half-written copy is left beside it.
struct FailedWrite {
  const char* what;
  std::vector<std::string> arguments;  // after --corriger
  void (*inChild)();
  std::string err;  // after "maladies-check: "
  void (*prepare)(const std::filesystem::path& folder) = nullptr;
  std::vector<std::string> names = {"enr_mal_0.txt"};  // in the folder, after
  bool asRootOnly = false;
};

void GiveUpRoot() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
    ::_exit(126);
  }
}

// Whether the checker can still be run once root is given up: not from a build folder that only
// its owner may enter, as sbuild makes one.
bool NobodyCanRunTheChecker() {
  const pid_t child = ::fork();
  if (child == 0) {
    GiveUpRoot();
    ::_exit(::access(MALADIES_CHECK, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Named in the test's output by its case, not by its bytes.
const FailedWrite kFailedWrites[] = {
    {"FileSizeLimit",
     {"enr_mal_0.txt"},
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
    {"ReadOnlyFolder",
     {"enr_mal_0.txt"},
     [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); },
     "enr_mal_0.txt: impossible de créer le fichier : " + std::string(std::strerror(EACCES)) + "\n",
     [](const std::filesystem::path& folder) {
       std::filesystem::permissions(folder, std::filesystem::perms(0555));
     }},
    {"ADevice",
     {"enr_mal_0.txt", "/dev/full"},
     nullptr,
     "/dev/full: ce n'est pas un fichier ordinaire\n"},
    {"AFolder", {"enr_mal_0.txt", "."}, nullptr, ".: c'est un dossier, pas un fichier\n"},
    {"AFolderByItsSlash",
     {"enr_mal_0.txt", "absent/"},
     nullptr,
     "absent/: c'est un dossier, pas un fichier\n"},
    {"SeveralHardLinks",
     {"enr_mal_0.txt"},
     nullptr,
     "enr_mal_0.txt: le fichier a 2 noms (liens physiques) : sa copie n'en prendrait qu'un, et "
     "les autres garderaient l'ancien contenu ; il reste tel quel\n",
     [](const std::filesystem::path& folder) {
       std::filesystem::create_hard_link(folder / "enr_mal_0.txt", folder / "autre.txt");
     },
     {"autre.txt", "enr_mal_0.txt"}},
    {"AnOutputWithSeveralHardLinks",
     {"enr_mal_0.txt", "autre.txt"},
     nullptr,
     "autre.txt: le fichier a 3 noms (liens physiques) : sa copie n'en prendrait qu'un, et les "
     "autres garderaient l'ancien contenu ; il reste tel quel\n",
     [](const std::filesystem::path& folder) {
       std::ofstream(folder / "autre.txt") << "x";
       std::filesystem::create_hard_link(folder / "autre.txt", folder / "autre2.txt");
       std::filesystem::create_hard_link(folder / "autre.txt", folder / "autre3.txt");
     },
     {"autre.txt", "autre2.txt", "autre3.txt", "enr_mal_0.txt"}},
    {"ADanglingLink",
     {"lien.txt"},
     nullptr,
     "lien.txt: lien symbolique vers un fichier qui n'existe pas\n",
     [](const std::filesystem::path& folder) {
       std::filesystem::create_symlink("absent.txt", folder / "lien.txt");
     },
     {"enr_mal_0.txt", "lien.txt"}},
    {"AnOutputThatIsADanglingLink",
     {"enr_mal_0.txt", "lien.txt"},
     nullptr,
     "lien.txt: lien symbolique vers un fichier qui n'existe pas\n",
     [](const std::filesystem::path& folder) {
       std::filesystem::create_symlink("absent.txt", folder / "lien.txt");
     },
     {"enr_mal_0.txt", "lien.txt"}},
    {"ALoopOfLinks",
     {"boucle.txt"},
     nullptr,
     "boucle.txt: boucle de liens symboliques\n",
     [](const std::filesystem::path& folder) {
       std::filesystem::create_symlink("boucle2.txt", folder / "boucle.txt");
       std::filesystem::create_symlink("boucle.txt", folder / "boucle2.txt");
     },
     {"boucle.txt", "boucle2.txt", "enr_mal_0.txt"}},
    {"AnOutputThatIsALoopOfLinks",
     {"enr_mal_0.txt", "boucle.txt"},
     nullptr,
     "boucle.txt: boucle de liens symboliques\n",
     [](const std::filesystem::path& folder) {
       std::filesystem::create_symlink("boucle.txt", folder / "boucle.txt");
     },
     {"boucle.txt", "enr_mal_0.txt"}},
    // A user who may replace the file, but not give a file to its owner: root's base, in a
    // folder of the user's, or a base shared by a group.
    {"AnOwnerThatCannotBeKept",
     {"enr_mal_0.txt"},
     GiveUpRoot,
     "enr_mal_0.txt: impossible de garder son propriétaire et son groupe au fichier, qui reste "
     "tel quel : " +
         std::string(std::strerror(EPERM)) + "\n",
     [](const std::filesystem::path& folder) {
       ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
       ASSERT_EQ(::chmod((folder / "enr_mal_0.txt").c_str(), 0666), 0);
     },
     {"enr_mal_0.txt"},
     true},
    // A capability that root gave a user's file, which only root may give the copy.
    {"AnAttributeThatCannotBeKept",
     {"enr_mal_0.txt"},
     GiveUpRoot,
     "enr_mal_0.txt: impossible de garder son attribut étendu « security.capability » au "
     "fichier, qui reste tel quel : " +
         std::string(std::strerror(EPERM)) + "\n",
     [](const std::filesystem::path& folder) {
       const std::filesystem::path file = folder / "enr_mal_0.txt";
       ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
       ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
       const std::string capability = BindServiceCapability();
       ASSERT_EQ(
           ::setxattr(file.c_str(), "security.capability", capability.data(), capability.size(), 0),
           0);
     },
     {"enr_mal_0.txt"},
     true},
    // In a set-group-ID folder the copy takes the folder's group, which the user is not in: the
    // system then drops the file's set-group-ID bit without a word.
    {"ASetGroupIdBitThatCannotBeKept",
     {"enr_mal_0.txt"},
     GiveUpRoot,
     "enr_mal_0.txt: impossible de garder ses droits au fichier, qui reste tel quel\n",
     [](const std::filesystem::path& folder) {
       ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
       ASSERT_EQ(::chown((folder / "enr_mal_0.txt").c_str(), kNobody, 0), 0);
       ASSERT_EQ(::chmod((folder / "enr_mal_0.txt").c_str(), 02666), 0);
     },
     {"enr_mal_0.txt"},
     true},
};

// Joins the folder fixture with one row of kFailedWrites per test.
class FailedWriteTest : public CorrectTest, public testing::WithParamInterface<FailedWrite> {};

TEST_P(FailedWriteTest, LeavesTheOriginalAsItWas) {
  if (GetParam().asRootOnly && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can make a file of another owner";
  }
  if (GetParam().inChild == GiveUpRoot && !NobodyCanRunTheChecker()) {
    GTEST_SKIP() << "nobody cannot run " << MALADIES_CHECK << ", in a folder closed to others";
  }
  const std::string original = "1010GRIPPE;\n2121ANGINE;\n";
  Write(original);
  if (GetParam().prepare != nullptr) GetParam().prepare(directory_);
  CheckerRun run{{"--corriger"}};
  run.arguments.insert(run.arguments.end(), GetParam().arguments.begin(),
                       GetParam().arguments.end());
  run.inChild = GetParam().inChild;
  const Outcome outcome = RunChecker(directory_, run);
  std::filesystem::permissions(directory_, std::filesystem::perms(0755));
  EXPECT_EQ(outcome.err, "maladies-check: " + GetParam().err);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(ReadFile(file_), original);
  EXPECT_EQ(FolderNames(), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedWriteTest, testing::ValuesIn(kFailedWrites), ParamName());

TEST_F(CorrectTest, AnInputThatCannotBeReadIsNamedWithTheSystemsWord) {
  const Outcome run = RunChecker(directory_, {"--corriger", "enr_mal_0.txt", "sortie.txt"});
  EXPECT_EQ(run.err, "maladies-check: enr_mal_0.txt: " + std::string(std::strerror(ENOENT)) + "\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "sortie.txt"));
}

// The size of the copy that the checker PID writes in the folder, found among its open files as
// the one in the folder that is not the base it read: nothing until it opens one.
std::optional<off_t> CopyBeingWritten(pid_t pid, const std::filesystem::path& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(fds.c_str()), &::closedir);
  if (!listing) return std::nullopt;
  const std::string inFolder = folder.string() + "/";
  const std::string base = (folder / kDataFileName).string();
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string fd = fds + "/" + entry->d_name;
    char link[4096];
    const ssize_t size = ::readlink(fd.c_str(), link, sizeof link);
    if (size <= 0) continue;
    const std::string target(link, static_cast<std::size_t>(size));
    if (!target.starts_with(inFolder) || target == base) continue;
    struct stat status {};
    if (::stat(fd.c_str(), &status) == 0) return status.st_size;
  }
  return std::nullopt;
}

// A process killed while it writes the copy leaves the file as it was and nothing beside it: the
// copy has no name until it is whole. The limit on a file's size kills the process at its first
// write past it, as kill -9 would; kill -9 itself is sent once the copy, seen among the process's
// open files, has passed each quarter of its size, on a base large enough that its write takes a
// while. (Once whole, the copy gets a hidden name, then the file's by a rename: a kill between
// the two leaves the hidden copy, and none is aimed there.)
TEST_F(CorrectTest, AProcessKilledWhileItWritesLeavesNothingBehind) {
  constexpr int kLines = 1600000;  // 29 MB
  const std::string original = Repeated("1010H\xC3\x89PATITE A;\n", kLines);
  Write(original);
  CheckerRun run{{"--corriger", "enr_mal_0.txt"}};
  run.inChild = [] {
    const rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  };
  const Outcome outcome = RunChecker(directory_, run);
  EXPECT_EQ(outcome.signal, SIGXFSZ);
  EXPECT_EQ(ReadFile(file_), original);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"});

  const std::filesystem::path folder = std::filesystem::canonical(directory_);
  const std::string corrected = Repeated("1010H\xC9PATITE A;\r\n", kLines);
  const auto whole = static_cast<off_t>(corrected.size());
  for (const int quarter : {0, 1, 2, 3}) {
    // A try whose kill came once the copy was whole, or gone, proves nothing: it is tried again.
    bool duringTheWrite = false;
    for (int attempt = 0; attempt < 5 && !duringTheWrite; ++attempt) {
      const pid_t child = ::fork();
      if (child == 0) {
        if (::chdir(directory_.c_str()) != 0) ::_exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(MALADIES_CHECK, MALADIES_CHECK, "--corriger", "enr_mal_0.txt", nullptr);
        ::_exit(127);
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      std::optional<off_t> size;
      for (;;) {
        size = CopyBeingWritten(child, folder);
        if (size && *size >= whole * quarter / 4) break;
        siginfo_t ended{};
        // Looked at, not reaped: the kill below still finds the process.
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child) {
          break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the copy was not seen within 20 s";
          break;
        }
      }
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      duringTheWrite = size && *size >= whole * quarter / 4 && *size < whole;
      const std::string where = "killed at " + (size ? std::to_string(*size) : "no copy") +
                                " bytes of " + std::to_string(whole);
      const std::string now = ReadFile(file_);
      EXPECT_TRUE(now == original || now == corrected) << where;
      EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"}) << where;
      if (now != original) Write(original);
    }
    EXPECT_TRUE(duringTheWrite) << "no kill came while the copy was written, past " << quarter
                                << "/4 of it";
  }
}

// The calls whose effect no one outside can see, or whose failure no file system gives at will,
// through stand-ins.
class ReplaceFileTest : public CorrectTest {
 protected:
  static inline const std::string kOld = "1010GRIPPE;\n";
  static inline const std::string kNew = "1010GRIPPE;\r\n2121ANGINE;\r\n";
  static inline std::filesystem::path replaced;
  static inline int syncs = 0;
  static inline bool syncedWhole = false;

  // Synced before the copy takes the file's name, with all of its bytes.
  static int Sync(int fd) {
    struct stat status {};
    syncedWhole = ::fstat(fd, &status) == 0 &&
                  static_cast<std::size_t>(status.st_size) == kNew.size() &&
                  ReadFile(replaced) == kOld;
    ++syncs;
    return ::fsync(fd);
  }
  static int FailingSync(int) {
    errno = EIO;
    return -1;
  }
  static int NoUnnamedFiles(int) {
    errno = EOPNOTSUPP;
    return -1;
  }

  void SetUp() override {
    CorrectTest::SetUp();
    Write(kOld);
    replaced = file_;
    syncs = 0;
    syncedWhole = false;
  }
};

TEST_F(ReplaceFileTest, TheCopyIsOnTheDiskBeforeItTakesTheName) {
  for (const bool unnamed : {true, false}) {
    check::FileCalls calls;
    calls.sync = Sync;
    if (!unnamed) calls.openUnnamed = NoUnnamedFiles;
    Write(kOld);
    syncs = 0;
    check::ReplaceFile(file_, kNew, calls);
    EXPECT_EQ(syncs, 1) << unnamed;
    EXPECT_TRUE(syncedWhole) << unnamed;
    EXPECT_EQ(ReadFile(file_), kNew) << unnamed;
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"}) << unnamed;
  }
}

TEST_F(ReplaceFileTest, ASyncThatFailsLeavesTheFileAsItWas) {
  for (const bool unnamed : {true, false}) {
    check::FileCalls calls;
    calls.sync = FailingSync;
    if (!unnamed) calls.openUnnamed = NoUnnamedFiles;
    try {
      check::ReplaceFile(file_, kNew, calls);
      ADD_FAILURE() << "a failed sync went unsaid";
    } catch (const check::FileError& error) {
      EXPECT_STREQ(error.what(), "erreur d'écriture");
      EXPECT_EQ(error.error(), EIO);
    }
    EXPECT_EQ(ReadFile(file_), kOld) << unnamed;
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"enr_mal_0.txt"}) << unnamed;
  }
}

// Where the file system has no file without a name, a new output is made all the same, and only
// under its own name.
TEST_F(ReplaceFileTest, WithoutUnnamedFilesANewOutputIsMadeAllTheSame) {
  check::FileCalls calls;
  calls.openUnnamed = NoUnnamedFiles;
  check::ReplaceFile(directory_ / "sortie.txt", kNew, calls);
  EXPECT_EQ(ReadFile(directory_ / "sortie.txt"), kNew);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"enr_mal_0.txt", "sortie.txt"}));
}

}  // namespace
}  // namespace maladies
