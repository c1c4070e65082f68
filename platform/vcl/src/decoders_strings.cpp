// The few string functions the picture decoders use, for programs that link the decoders
// without the class library: the fuzz targets and the skin generator (tools/skingen).
#include <cstdio>
#include <string>

#include "vcl_core.h"

String IntToStr(int v) { return std::to_string(v); }
String IntToStr(long v) { return std::to_string(v); }
String IntToStr(long long v) { return std::to_string(v); }
String IntToStr(unsigned v) { return std::to_string(v); }
String IntToStr(unsigned long v) { return std::to_string(v); }
String IntToStr(unsigned long long v) { return std::to_string(v); }
String FormatV(const char* fmt, va_list ap) {
  char buf[1024];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  return n < 0 ? String() : String(buf, (size_t)std::min(n, (int)sizeof buf - 1));
}
String Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  String s = FormatV(fmt, ap);
  va_end(ap);
  return s;
}
