// For the console and the scan only: a size hidden from the optimiser.
#pragma once

#include <cstddef>  // std::size_t

namespace maladies {

// A size that the compiler cannot bound. Where it can (a name is at most 200 bytes) it copies
// inline with a string instruction whose start-up costs several times the library's copy of a
// short name; with the size hidden it calls the library.
inline std::size_t OpaqueSize(std::size_t size) {
  asm("" : "+r"(size));
  return size;
}

}  // namespace maladies
