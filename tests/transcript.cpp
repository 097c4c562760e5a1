// The console that the tests driving the built program expect, written by the core itself after
// each command of a road, so that those tests follow the shipped base as it changes:
//   transcript road|counts BASE OUT_DIR
// road: the typical road (Initialisation, « Définition du nom », GRI, « Recherche », suivante
// twice, « Nombre maladies »); counts: Initialisation, then « Nombre d'actions maladies » twice.
// Writes OUT_DIR/1, OUT_DIR/2, ..., the whole console after each command.
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

int main(int argc, char* argv[]) {
  const std::string_view road = argc == 4 ? argv[1] : "";
  if (road != "road" && road != "counts") {
    std::fprintf(stderr, "usage: transcript road|counts BASE OUT_DIR\n");
    return 2;
  }
  const auto state = std::make_unique<maladies::ProgramState>();
  maladies::ProgramState& s = *state;
  maladies::StringConsole console;
  const char* const base = argv[2];
  const auto initialise = [&] { Initialise(s.store, s.criteria, console, base); };
  const auto count = [&](maladies::CountKind kind) {
    return [&, kind] { CountMatches(kind, s.store, s.criteria, s.scan, s.count, console); };
  };
  std::vector<std::function<void()>> steps;
  if (road == "road") {
    steps = {
        initialise,
        [&] { ChooseCriterion(s.criteria, maladies::Choice::NameStart); },
        [&] { ApplyEnteredValue(s.criteria, console, "GRI"); },
        [&] { StartSearch(s.store, s.criteria, s.scan, console); },
        [&] { ContinueSearch(s.store, s.criteria, s.scan, console); },
        [&] { ContinueSearch(s.store, s.criteria, s.scan, console); },
        count(maladies::CountKind::Diseases),
    };
  } else {
    steps = {initialise, count(maladies::CountKind::ActionLines),
             count(maladies::CountKind::ActionLines)};
  }
  int step = 0;
  for (const auto& run : steps) {
    run();
    console.Flush();
    std::ofstream out(std::string(argv[3]) + "/" + std::to_string(++step), std::ios::binary);
    out << console.text();
    if (!out) return 1;
  }
  return 0;
}
