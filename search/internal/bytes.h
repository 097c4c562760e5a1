// For the scan only: the search for a name's end, written inline with SSE2 where a name ends, and
// the short copies it shares with the console. A counting pass makes some 20,000 searches; the
// library's search costs a call and a dispatch apiece, more than the work for a name of 5 to 40
// bytes.
#pragma once

#include <bit>      // std::countr_zero
#include <cstddef>  // std::size_t
#include <cstring>  // std::memchr

#include "search/internal/copies.h"

#ifdef __SSE2__
#include <emmintrin.h>  // in every amd64 processor
#endif

namespace maladies {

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

}  // namespace maladies
