// WPS PINs.
#include "WpsPin.h"

#include <cstdio>

#include "VoCommon.h"

namespace {

// A uniform number below bound from the system's random source (the biased top of the
// range is drawn again).
uint32_t Below(uint32_t bound) {
  // limit is the largest multiple of bound that fits in 32 bits, and values at or above it are
  // drawn again so that every remainder is equally likely. For bound 10000, UINT32_MAX % 10000 is
  // 7295 and limit is 4294960000.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  uint32_t v;
  do RandomBytes(reinterpret_cast<BYTE*>(&v), sizeof v);
  while (v >= limit);
  return v % bound;
}

}  // namespace

uint32_t GenerateFourDigitPin() { return Below(10000); }

std::string WpsPinText(uint32_t pin) {
  char text[16];
  // The first call only counts the decimal digits. A PIN of 5 to 8 digits is padded to eight, and
  // any other is padded to four: 1234567 gives "01234567" and 42 gives "0042".
  const int n = snprintf(text, sizeof text, "%u", pin);
  snprintf(text, sizeof text, n >= 5 && n <= 8 ? "%08u" : "%04u", pin);
  return text;
}

WpsPinCheck CheckWpsPinText(const std::string& text, uint32_t wpsVersion, uint32_t& value) {
  const size_t n = text.size();
  // Four digits pass only when wpsVersion is 0x20 or more.
  const bool lengthOk = n == 8 || (wpsVersion >= 0x20 && n == 4);
  if (!lengthOk) return WpsPinCheck::Invalid;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return WpsPinCheck::Invalid;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  // The last digit must match the checksum of the first seven. value is written only on Ok.
  if (n == 8 && v % 10 != WpsPinChecksum(v / 10)) return WpsPinCheck::WrongChecksum;
  value = v;
  return WpsPinCheck::Ok;
}

std::string GenerateRegistrarKey() {
  BYTE bytes[32];
  RandomBytes(bytes, sizeof bytes);
  std::string key;
  char hex[3];
  for (BYTE b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    key += hex;
  }
  return key;
}
