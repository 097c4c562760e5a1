// The search state of the running program, one instance of each piece, owned by main and handed
// to the window; tests make their own.
#pragma once

#include <filesystem>

#include "base/loader.h"
#include "base/store.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace maladies {

struct ProgramState {
  DiseaseStore store;
  SearchCriteria criteria;
  ScanState scan;
  CountState count;
  // The base that the initialisation reads: enr_mal_0.txt in the current directory unless the
  // command line names another.
  std::filesystem::path dataFile{kDataFileName};
  // Whether the console also shows in a window of its own (--fenetre-console).
  bool consoleWindow = false;
};

}  // namespace maladies
