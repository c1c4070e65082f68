// The string functions that need nothing of the platform: part of the decoders' library, so
// that the programs that link the decoders or the scan-list code without the rest of the class
// library have them too (the fuzz targets and the skin generator, tools/skingen).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "vcl_core.h"

// ASCII letters compared as upper case, without copying (names are compared often).
int CompareText(const String& a, const String& b) {
  auto up = [](char c) { return (unsigned char)(c >= 'a' && c <= 'z' ? char(c - 32) : c); };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = up(a[i]), y = up(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

String IntToStr(int v) { return std::to_string(v); }
String IntToStr(long v) { return std::to_string(v); }
String IntToStr(long long v) { return std::to_string(v); }
String IntToStr(unsigned v) { return std::to_string(v); }
String IntToStr(unsigned long v) { return std::to_string(v); }
String IntToStr(unsigned long long v) { return std::to_string(v); }

String FormatV(const char* fmt, va_list args) {
  if (!fmt) return String();
  va_list copy;
  va_copy(copy, args);
  char buf[512];
  int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
  va_end(copy);
  if (n < 0) return String();
  if ((size_t)n < sizeof buf) return String(buf, n);
  String out((size_t)n, '\0');
  std::vsnprintf(out.data(), (size_t)n + 1, fmt, args);
  return out;
}
String Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  String r = FormatV(fmt, ap);
  va_end(ap);
  return r;
}

