#include "hex.h"

namespace vosim {

namespace {

// The value of a hexadecimal digit of either case; -1 for any other character.
struct DigitTable {
  int8_t v[256];
  constexpr DigitTable() : v() {
    for (int c = 0; c < 256; ++c)
      v[c] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                 : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1);
  }
};
constexpr DigitTable kDigits;

}  // namespace

void HexAppend(std::string& out, const void* p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  const size_t at = out.size();
  out.resize(at + n * 2);
  char* o = out.data() + at;
  auto b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    o[2 * i] = d[b[i] >> 4];
    o[2 * i + 1] = d[b[i] & 15];
  }
}

std::string HexEncode(const void* p, size_t n) {
  std::string s;
  HexAppend(s, p, n);
  return s;
}

bool HexDecode(const std::string& s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  const size_t n = s.size() / 2;
  out.resize(n);
  auto c = reinterpret_cast<const unsigned char*>(s.data());
  uint8_t* o = out.data();
  int bad = 0;
  for (size_t i = 0; i < n; ++i) {
    int hi = kDigits.v[c[2 * i]], lo = kDigits.v[c[2 * i + 1]];
    bad |= hi | lo;  // negative once any digit is not one
    o[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  if (bad < 0) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace vosim
