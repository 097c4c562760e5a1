// The console of "Initialisation du programme (une fois)" then "Nombre d'actions maladies" twice,
// as the core writes it, for the tests that drive the built program through a long command:
//   count_transcript BASE OUT_DIR
// writes OUT_DIR/1, OUT_DIR/2 and OUT_DIR/3, the whole console after each command.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "search/console.h"
#include "search/count.h"
#include "search/initialise.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: count_transcript BASE OUT_DIR\n");
    return 2;
  }
  const auto state = std::make_unique<maladies::ProgramState>();
  maladies::ProgramState& s = *state;
  maladies::StringConsole console;
  for (int command = 1; command <= 3; ++command) {
    if (command == 1) {
      Initialise(s.store, s.criteria, console, argv[1]);
    } else {
      CountMatches(maladies::CountKind::ActionLines, s.store, s.criteria, s.scan, s.count, console);
    }
    console.Flush();
    std::ofstream out(std::string(argv[2]) + "/" + std::to_string(command), std::ios::binary);
    out << console.text();
    if (!out) return 1;
  }
  return 0;
}
