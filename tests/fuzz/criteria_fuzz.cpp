// Fuzzes the criteria: any sequence of menu items, typed values and resets, from the state at
// program start. After each move the criteria must equal the model's, at most one select flag
// and one name mode may be on, nameText holds at most 200 bytes, the lines listed in Memo1 are
// the model's and "Valeur choisie" echoes its text exactly, alone on its line.
//
// Input: a sequence of moves, each a byte: 0-4 a menu item, 5 a reset, n from 6 on a typed value
// of n - 6 bytes (up to 249, past the 200 that nameText keeps), taken from what follows.
#include <algorithm>  // std::min
#include <cstddef>    // std::size_t
#include <cstdint>    // std::uint8_t
#include <cstdio>     // std::fprintf
#include <cstdlib>    // std::abort
#include <string>
#include <string_view>

#include "criteria_model.h"
#include "search/console.h"
#include "search/criteria.h"

namespace {

using namespace maladies;

constexpr int kMaxMoves = 64;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "criteria fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  SearchCriteria criteria;
  model::Criteria expected;
  // One for every run: a console makes its storage, 4 MiB for this one, at its first line.
  static StringConsole console;
  console.Clear();
  std::size_t at = 0;
  for (int n = 0; n < kMaxMoves && at < size; ++n) {
    const std::uint8_t move = data[at++];
    if (move < model::kItems) {
      const auto lines = ChooseCriterion(criteria, static_cast<Choice>(move));
      const auto expectedLines = model::Choose(expected, move);
      if (lines.size() != expectedLines.size()) Fail("not the model's number of choices");
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != expectedLines[i]) Fail("not the model's choices");
      }
    } else if (move == model::kItems) {
      ResetCriteria(criteria);
      model::Reset(expected);
    } else {
      const std::size_t length = std::min<std::size_t>(move - 6, size - at);
      const std::string_view text(reinterpret_cast<const char*>(data + at), length);
      at += length;
      const std::size_t before = console.text().size();
      ApplyEnteredValue(criteria, console, text);
      console.Flush();
      if (console.text().substr(before) != model::Apply(expected, text)) Fail("not the echo");
    }
    if (criteria.selectBodyPart + criteria.selectLinkType + criteria.selectSystem > 1) {
      Fail("two select flags on");
    }
    if (criteria.nameStartMode && criteria.nameCharactersMode) Fail("both name modes on");
    if (criteria.nameText.size() > kNameTextReach) Fail("nameText past 200 bytes");
    if (criteria != expected) Fail("not the model's criteria");
  }
  return 0;
}
