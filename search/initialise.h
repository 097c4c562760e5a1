// The initialisation command: shows the criteria in force, puts them back to their working
// defaults and loads the data file into the store.
#pragma once

#include <filesystem>

#include "base/loader.h"

namespace maladies {

class Console;
class DiseaseStore;
struct SearchCriteria;

// The criteria are written and reset before the file is opened, so they are reset even when the
// load fails; the store changes only when the whole file has been read.
void Initialise(DiseaseStore& store, SearchCriteria& criteria, Console& console,
                const std::filesystem::path& file = kDataFileName);

}  // namespace maladies
