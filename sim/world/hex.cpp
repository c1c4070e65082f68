#include "hex.h"

namespace vosim {

std::string HexEncode(const void* p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 2);
  auto b = (const uint8_t*)p;
  for (size_t i = 0; i < n; ++i) { s += d[b[i] >> 4]; s += d[b[i] & 15]; }
  return s;
}

bool HexDecode(const std::string& s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = s[i + k];
      int x = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (x < 0) return false;
      v = v * 16 + x;
    }
    out.push_back((uint8_t)v);
  }
  return true;
}

}  // namespace vosim
