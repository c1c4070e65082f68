// The skin file's position values, on their own (no windows), so that they can be fuzzed.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

namespace {

// One "%d": blanks, an optional sign and at least one digit.  False on no digits or on a
// value outside the 32-bit range.
bool ReadInt(const char*& p, int* out) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + (*p++ - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool VoParseSkinPos(const std::string& text, int* left, int* top) {
  char buffer[32] = {};
  std::strncpy(buffer, text.c_str(), sizeof(buffer) - 1);
  const char* p = buffer;
  int l = 0, t = 0;
  bool ok = ReadInt(p, &l) && *p++ == ',' && ReadInt(p, &t);
  if (!ok) l = t = 0;
  *left = l;
  *top = t;
  return ok;
}

