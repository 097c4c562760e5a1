// For the console's batches and the scan only: the short copies of a pass, written inline. A
// counting pass copies some 20,000 names of 5 to 40 bytes and as many record numbers; the
// library's copy costs a call and a dispatch apiece, more than the work.
#pragma once

#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint16_t
#include <cstring>  // std::memcpy
#include <string>

namespace maladies {

// Copies the bytes in a few moves of fixed sizes that overlap, never reading or writing outside
// the two ranges.
inline void CopyBytes(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    for (std::size_t done = 0; done + 16 < size; done += 16) {
      std::memcpy(to + done, from + done, 16);
    }
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

inline void AssignBytes(std::string& to, const char* from, std::size_t size) {
  to.resize(size);
  CopyBytes(to.data(), from, size);
}

// "00" to "99", each as the two bytes of a little-endian word.
inline constexpr std::array<std::uint16_t, 100> kDigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (unsigned i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

}  // namespace maladies
