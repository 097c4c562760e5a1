/*
 * Checks the whole text that PrintMatchReport writes for a record, by exact comparison, so a
 * changed space, accent or blank line fails. Each test passes a record through ReportOf, which
 * prints to a fresh in-memory console, so no output carries over between cases. Two tests spell
 * out a full report; the table then varies the codes around a fixed name.
 */
#include "search/report.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "search/console.h"

namespace maladies {
namespace {

using testing_support::Lines;

std::string ReportOf(const DiseaseRecord& record) {
  StringConsole console;
  PrintMatchReport(console, record);
  console.Flush();
  // The explicit std::string gives the caller text of its own, since console is destroyed on
  // return.
  return std::string(console.text());
}

TEST(ReportTest, CodesBecomeSentencesBetweenTheEmptyLines) {
  EXPECT_EQ(ReportOf({2, 1, 5, 0, "ARTHROSE;"}),
            Lines(31) +
                "La partie du corps malade comprend les bras\n"
                "Le mode principal de la maladie provient des connexions biologiques\n"
                "Le systeme osseux et articulaire est attaque par cette maladie\n"
                "Le diagnostic le plus courant provenient de l'observation d'une interface\n"
                "Denomination de la maladie : \n"
                "ARTHROSE;\n" +
                Lines(11));
}

TEST(ReportTest, TheEndOfDataHasNoCodeLine) {
  // Code 0 for the body part and system, and 3 for the link type and diagnostic, print nothing, so
  // the name heading directly follows the opening lines.
  EXPECT_EQ(ReportOf({0, 3, 0, 3, "Vous avez visualise toutes les maladies considerees"}),
            Lines(31) +
                "Denomination de la maladie : \n"
                "Vous avez visualise toutes les maladies considerees\n" +
                Lines(11));
}

// Each table, entry by entry, and the codes that have none.
TEST(ReportTest, EveryCodeGivesItsLineOrNone) {
  struct Case {
    DiseaseRecord record;
    const char* line;  // nullptr: no code line
  };
  // Most rows leave one code with a sentence and silence the others: {0, 9, 4, 9} prints only the
  // line for system 4. System 9 has a sentence, unlike 9 elsewhere, so the last row uses 10 to go
  // past that table.
  const Case cases[] = {
      {{1, 9, 0, 9, "N;"}, "La partie du corps malade comprend la tete"},
      {{3, 9, 0, 9, "N;"}, "La partie du corps malade comprend le buste"},
      {{4, 9, 0, 9, "N;"}, "La partie du corps malade comprend les jambes"},
      {{0, 0, 0, 9, "N;"}, "Le mode principal de la maladie provient d'un interface"},
      {{0, 2, 0, 9, "N;"},
       "Le mode principal de la maladie provient des fonctionnalites des organes"},
      {{0, 9, 1, 9, "N;"}, "Le systeme nerveux est attaque par cette maladie"},
      {{0, 9, 2, 9, "N;"}, "Le systeme circulatoire est attaque par cette maladie"},
      {{0, 9, 3, 9, "N;"}, "Le systeme respiratoire est attaque par cette maladie"},
      {{0, 9, 4, 9, "N;"},
       "Le(s) systeme(s) cranien(s) et nerveux rapide est/sont attaque(s) par cette maladie"},
      {{0, 9, 6, 9, "N;"}, "Le systeme musculaire est attaque par cette maladie"},
      {{0, 9, 7, 9, "N;"}, "Le systeme externe et pileux est attaque par cette maladie"},
      {{0, 9, 8, 9, "N;"},
       "Les systemes sexuels et d'alimentation externe est/sont attaque(s) par cette maladie"},
      {{0, 9, 9, 9, "N;"},
       "Les systemes alimentaires, digestifs et urinaires sont attaque(s) par cette maladie"},
      {{0, 9, 0, 1, "N;"},
       "Le diagnostic le plus courant provenient de l'observation des connexions biologiques"},
      {{0, 9, 0, 2, "N;"},
       "Le diagnostic le plus courant provenient de l'observation des fonctionnalites des organes"},
      {{5, 3, 0, 3, "N;"}, nullptr},
      {{-1, -1, -1, -1, "N;"}, nullptr},
      {{9, 9, 10, 9, "N;"}, nullptr},
  };
  for (const Case& c : cases) {
    // The null test must come first, because building a std::string from a null pointer is
    // undefined.
    const std::string codeLine = c.line ? std::string(c.line) + "\n" : "";
    // On failure the four codes are printed unseparated, so {0, 9, 4, 9} shows as 0949.
    EXPECT_EQ(ReportOf(c.record), testing_support::Report(codeLine, "N;"))
        << c.record.bodyPart << c.record.linkType << c.record.system << c.record.diagnostic;
  }
}

}  // namespace
}  // namespace maladies
