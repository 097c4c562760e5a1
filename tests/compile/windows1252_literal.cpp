// Compiled by the tests, not built: a text with a character that Windows-1252 lacks must not
// compile, and the same text with one it has must.
#include "base/windows1252.h"

using maladies::operator""_cp1252;

#ifdef MALADIES_OUTSIDE_THE_CODE_PAGE
constexpr std::string_view kText = "Ω"_cp1252;
#else
constexpr std::string_view kText = "é"_cp1252;
#endif

static_assert(kText == "\xE9");
