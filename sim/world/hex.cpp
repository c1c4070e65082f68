#include "hex.h"

#include <cstring>

namespace vosim {

namespace {

// The value of a hexadecimal digit of either case as the high (shift 4) or the low half of a
// byte; any other character has kNoDigit set, which no byte of digits has.
constexpr uint16_t kNoDigit = 0x100;
struct DigitTable {
  uint16_t v[256];
  constexpr DigitTable(int shift) : v() {
    for (int c = 0; c < 256; ++c)
      v[c] = static_cast<uint16_t>(c >= '0' && c <= '9'   ? (c - '0') << shift
                                   : c >= 'a' && c <= 'f' ? (c - 'a' + 10) << shift
                                   : c >= 'A' && c <= 'F' ? (c - 'A' + 10) << shift
                                                          : kNoDigit);
  }
};
constexpr DigitTable kHigh(4), kLow(0);

// The two digits of every byte value.
struct PairTable {
  char v[256][2];
  constexpr PairTable() : v() {
    constexpr char d[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      v[b][0] = d[b >> 4];
      v[b][1] = d[b & 15];
    }
  }
};
constexpr PairTable kPairs;

// The digits of s (an even number of characters) into s.size() / 2 bytes at o, in one pass;
// false when any character is no digit (the bytes at o are then of no use).
bool Decode(std::string_view s, uint8_t* o) {
  auto c = reinterpret_cast<const unsigned char*>(s.data());
  uint16_t all = 0;
  for (size_t i = 0, n = s.size() / 2; i < n; ++i) {
    const uint16_t byte = kHigh.v[c[2 * i]] | kLow.v[c[2 * i + 1]];
    all |= byte;
    o[i] = static_cast<uint8_t>(byte);
  }
  return !(all & kNoDigit);
}

}  // namespace

void HexAppend(std::string& out, const void* p, size_t n) {
  const size_t at = out.size();
  out.resize(at + n * 2);
  char* o = out.data() + at;
  auto b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) memcpy(o + 2 * i, kPairs.v[b[i]], 2);
}

std::string HexEncode(const void* p, size_t n) {
  std::string s;
  HexAppend(s, p, n);
  return s;
}

bool HexDecode(std::string_view s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  out.resize(s.size() / 2);
  if (Decode(s, out.data())) return true;
  out.clear();
  return false;
}

bool HexDecodeTo(std::string_view s, void* out, size_t n) {
  return s.size() == 2 * n && Decode(s, static_cast<uint8_t*>(out));
}

}  // namespace vosim
