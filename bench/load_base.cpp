// The baseline of the checker's figures: a process that loads a base with the window's loader, as
// the checker does first, and does nothing else.
#include <exception>
#include <memory>

#include "base/loader.h"
#include "base/store.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const auto store = std::make_unique<maladies::DiseaseStore>();
  try {
    maladies::LoadDiseaseFile(*store, argv[1]);
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
