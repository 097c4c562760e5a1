// The console the typical road should leave, computed by the core itself so that the real-window
// test follows the shipped base as it changes:
//   road_transcript BASE OUT_DIR
// writes OUT_DIR/1 ... OUT_DIR/7, the whole console after each step of the road.
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "search/console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/initialise.h"
#include "search/scan.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: road_transcript BASE OUT_DIR\n");
    return 2;
  }
  const auto state = std::make_unique<maladies::ProgramState>();
  maladies::ProgramState& s = *state;
  maladies::StringConsole console;
  const std::function<void()> steps[] = {
      [&] { Initialise(s.store, s.criteria, console, argv[1]); },
      [&] { ChooseCriterion(s.criteria, maladies::Choice::NameStart); },
      [&] { ApplyEnteredValue(s.criteria, console, "GRI"); },
      [&] { StartSearch(s.store, s.criteria, s.scan, console); },
      [&] { ContinueSearch(s.store, s.criteria, s.scan, console); },
      [&] { ContinueSearch(s.store, s.criteria, s.scan, console); },
      [&] {
        CountMatches(maladies::CountKind::Diseases, s.store, s.criteria, s.scan, s.count, console);
      },
  };
  int step = 0;
  for (const auto& run : steps) {
    run();
    console.Flush();
    std::ofstream out(std::string(argv[2]) + "/" + std::to_string(++step), std::ios::binary);
    out << console.text();
    if (!out) return 1;
  }
  return 0;
}
