/*
 * Checks on a table of messages that WithFullStop adds a full stop or leaves the text alone
 * according to its last byte.
 */
#include "search/error_box.h"

#include <gtest/gtest.h>

namespace maladies {
namespace {

TEST(ErrorBoxTest, AFullStopFollowsALastByteAboveTheFullStop) {
  // "/" (47) and "-" (45) sit on either side of "." (46). \xE0 must count as 224: as a signed char
  // it would be -32 and get no stop.
  const std::pair<const char*, const char*> cases[] = {
      {"Fichier introuvable", "Fichier introuvable."},
      {"Erreur E/S 5", "Erreur E/S 5."},  // digits stand above "."
      {"D\xE9j\xE0", "D\xE9j\xE0."},      // so do accented bytes
      {"fin/", "fin/."},
      {"fin.", "fin."},
      {"fin-", "fin-"},
      {"fin ", "fin "},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), shown) << message;
}

}  // namespace
}  // namespace maladies
