// A file as the program writes it, nothing but records each followed by CR LF: the loader's fast
// reading is all the checker needs of it, and the file's own bytes tell that it is one, as the
// loader reads them.
#pragma once

#include <cstdint>  // std::uint64_t
#include <filesystem>
#include <optional>

#include "base/store.h"

namespace maladies::check {

struct PlainFile {
  std::uint64_t bytes;  // of the file
  // Whether a record holds a byte that a record's finding looks for: 0x80 or above, a control
  // character, or a line feed of its own.
  bool recordBytes;
};

// Loads the file into the store with the loader, and tells whether it is such a file. Nothing when
// it is not, or when anything went wrong: the window's own reading, tried next, says what.
std::optional<PlainFile> LoadPlainFile(DiseaseStore& store, const std::filesystem::path& file);

}  // namespace maladies::check
