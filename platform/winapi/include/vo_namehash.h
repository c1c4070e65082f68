// A hash of names compared without regard to the case of ASCII letters (ini sections and
// keys, component names), for hash tables whose equality is such a comparison: names that
// differ only in the case of ASCII letters hash alike.  Header only, so that the class
// library keys its names with the platform's hash rather than one of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vo {

// The eight bytes of x with ASCII capitals made small and every other byte as it is.  Each
// byte is looked at alone: no sum carries into the next byte.
inline uint64_t LowerWord(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t low7 = x & ~kHigh;
  const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;      // high bit: low7 >= 'A'
  const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;     // high bit: low7 > 'Z'
  const uint64_t capital = atLeastA & ~pastZ & ~x & kHigh;   // and the byte below 0x80
  return x | (capital >> 2);
}

// The hash of s, eight bytes at a time; the last bytes are read as one word that may
// overlap the word before.  h seeds it (a table of several kinds of names mixes the kind in).
inline uint64_t IHash(std::string_view s, uint64_t h = 14695981039346656037ull) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const char* p = s.data();
  const size_t n = s.size();
  h ^= n;
  uint64_t last = 0;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ LowerWord(w)) * kMul;
      h ^= h >> 29;
    }
    std::memcpy(&last, p + n - 8, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    last = a | static_cast<uint64_t>(b) << 32;
  } else if (n > 0) {
    last = static_cast<unsigned char>(p[0]) | static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
           static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
  }
  h = (h ^ LowerWord(last)) * kMul;
  return h ^ (h >> 32);
}

}  // namespace vo
