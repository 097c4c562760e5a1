// For the console and the scan only: the short copies, searches and numbers of a pass, written
// inline. A counting pass makes some 20,000 of each; the library's functions cost a call and a
// dispatch apiece, more than the work for a name of 5 to 40 bytes.
#pragma once

#include <array>
#include <bit>      // std::countr_zero
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint16_t
#include <cstring>  // std::memcpy, std::memchr
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>  // in every amd64 processor
#endif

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

// The first `byte` in [from, end), or null. The first 256 bytes are looked at 16 at a time
// inline, where a name ends; the rest by the library.
inline const char* FindByte(const char* from, const char* end, char byte) {
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(byte);
  for (int word = 0; word < 16 && end - from >= 16; ++word, from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (found != 0) return from + std::countr_zero(found);
  }
#endif
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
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
