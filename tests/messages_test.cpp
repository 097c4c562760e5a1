// The words said of a failed system call, by errno, in each place the program says them, and a
// file's name as a terminal is shown it: one table of base/, which the error box, the start-up
// line and the console's notices all read.
#include "base/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "base/windows1252.h"
#include "fixtures.h"

namespace maladies {
namespace {

using testing_support::ParamName;
using testing_support::PrintTo;

// Checks two kinds of text shown to the user: the words for an errno, and a file name made fit for
// a terminal. Each kind has a table of cases and a parameterised test that takes one row at a time
// and compares what base/ returns with the row's expected text. The rows share no state, so they
// can run in any order.
struct Words {
  // Ends up in the test's name, so it must be unique in its table and hold only letters, digits or
  // underscores, as GoogleTest requires.
  const char* what;
  int error;
  // An errno without words of its own gives its number: ENOTDIR is "Erreur E/S 20". These numbers
  // are Linux's.
  std::string_view box;
  // Empty where OpeningReason must return no reason at all, which is not the same as an empty
  // text.
  std::optional<std::string_view> opening;
  std::string_view writing;
};

// Named in the test's output by its case, not by its bytes.
const Words kWords[] = {
    {"NoSuchFile", ENOENT, "Fichier introuvable", "fichier introuvable"_cp1252,
     "erreur d'écriture n° 2"_cp1252},
    {"AccessRefused", EACCES, "Accès au fichier refusé"_cp1252, "accès refusé"_cp1252,
     "erreur d'écriture n° 13"_cp1252},
    {"NotPermitted", EPERM, "Accès au fichier refusé"_cp1252, "accès refusé"_cp1252,
     "erreur d'écriture n° 1"_cp1252},
    {"TooManyOpenFiles", EMFILE, "Trop de fichiers ouverts", std::nullopt,
     "erreur d'écriture n° 24"_cp1252},
    {"TooManyOpenFilesInTheSystem", ENFILE, "Trop de fichiers ouverts", std::nullopt,
     "erreur d'écriture n° 23"_cp1252},
    {"NotAFolder", ENOTDIR, "Erreur E/S 20", "une partie du chemin n'est pas un dossier",
     "erreur d'écriture n° 20"_cp1252},
    {"LoopOfLinks", ELOOP, "Erreur E/S 40", "trop de liens symboliques",
     "erreur d'écriture n° 40"_cp1252},
    {"NameTooLong", ENAMETOOLONG, "Erreur E/S 36", "nom trop long",
     "erreur d'écriture n° 36"_cp1252},
    {"DiskFull", ENOSPC, "Erreur E/S 28", std::nullopt, "plus de place sur le disque"},
    {"QuotaExceeded", EDQUOT, "Erreur E/S 122", std::nullopt, "quota de disque dépassé"_cp1252},
    {"FileTooLarge", EFBIG, "Erreur E/S 27", std::nullopt, "fichier trop grand"},
    {"InputOutputError", EIO, "Erreur E/S 5", std::nullopt, "erreur d'entrée-sortie"_cp1252},
    {"BrokenPipe", EPIPE, "Erreur E/S 32", std::nullopt, "erreur d'écriture n° 32"_cp1252},
};

class MessagesTest : public testing::TestWithParam<Words> {};

TEST_P(MessagesTest, SayEachErrnoAsEachPlaceSaysIt) {
  const Words& words = GetParam();
  EXPECT_EQ(BoxMessage(words.error), words.box);
  EXPECT_EQ(OpeningReason(words.error), words.opening);
  EXPECT_EQ(WriteFailureText(words.error), words.writing);
}

INSTANTIATE_TEST_SUITE_P(Errors, MessagesTest, testing::ValuesIn(kWords), ParamName());

struct Name {
  const char* what;
  // A std::string, since a name may hold a NUL: EveryC0 passes its length, 6, or the text would
  // stop at its first byte.
  std::string name;
  std::string shown;
};

// A C1 character in UTF-8 is two bytes but gives one mark: C2 9B becomes "?", while C2 A0, just
// past the range, stays. A lone E9 or a final C2 is kept as it is.
const Name kNames[] = {
    {"Plain", "enr_mal_0.txt", "enr_mal_0.txt"},
    {"Utf8Letters", "base-\xC3\xA9t\xC3\xA9.txt", "base-\xC3\xA9t\xC3\xA9.txt"},
    {"Latin1Letters", "base-\xE9t\xE9.txt", "base-\xE9t\xE9.txt"},
    {"Escape", "a\x1B[2Jb", "a?[2Jb"},
    {"EveryC0", std::string("\0\x01\t\n\r\x1F", 6), "??????"},
    {"Delete", "a\x7F", "a?"},
    {"C1AsUtf8", "a\xC2\x80\xC2\x9B\xC2\x9F", "a???"},
    {"TheCharactersAfterC1", "\xC2\xA0\xC2\xBB", "\xC2\xA0\xC2\xBB"},
    {"ALeadByteLast", "a\xC2", "a\xC2"},
};

class ShownNameTest : public testing::TestWithParam<Name> {};

TEST_P(ShownNameTest, ShowsEachControlCharacterAsAQuestionMark) {
  EXPECT_EQ(ShownName(GetParam().name), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNameTest, testing::ValuesIn(kNames), ParamName());

}  // namespace
}  // namespace maladies
