// Debug output shared by both programs.
#include "VoDebug.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "winapi_ext.h"

namespace {

// Tag that callers put in front of their lines. It is held atomically, so a tag set on one thread
// is read whole on another. Only the pointer is stored, so the text it points to must outlive
// every read.
std::atomic<const char*> g_tag{"[Stelvon]"};

// Output sink with a hard capacity; remembers whether anything was cut.
struct Out {
  char* buf;
  // VoFormatV sets this to the buffer size minus one, which keeps a byte free for the terminator.
  size_t cap;  // bytes usable for text (capacity - 1)
  size_t len = 0;
  // Set once a byte has been refused. VoFormatV then stops formatting and trims the text back to a
  // character boundary.
  bool full = false;

  void put(char c) {
    // Bytes past cap are dropped instead of written, so buf never overflows. Callers learn of the
    // loss only through full.
    if (len < cap) buf[len++] = c;
    else full = true;
  }
  void put(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) put(s[i]);
  }
  void pad(char c, long n) {
    for (long i = 0; i < n; ++i) put(c);
  }
};


// Field of text with width, precision (maximum bytes) and alignment.
void PutText(Out& o, const char* s, size_t n, long width, long precision, bool left) {
  // Precision caps the bytes taken and width counts bytes. For example, "%5.3s" of "abcdef" keeps
  // 3 bytes and adds 2 spaces.
  if (precision >= 0 && static_cast<size_t>(precision) < n) n = static_cast<size_t>(precision);
  long padding = width > static_cast<long>(n) ? width - static_cast<long>(n) : 0;
  if (!left) o.pad(' ', padding);
  o.put(s, n);
  if (left) o.pad(' ', padding);
}

// Digits are gathered least significant first and written back in reverse. 32 slots are enough,
// since a 64-bit value needs at most 20 decimal or 16 hex digits.
void PutNumber(Out& o, unsigned long long value, bool negative, unsigned base, bool upper, long width,
               long precision, bool left, bool zero, bool alt) {
  char digits[32];
  size_t n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[value % base];
    value /= base;
  } while (value != 0 && n < sizeof(digits));
  // Zero with precision 0 prints no digits, as printf's "%.0d" does.
  if (precision == 0 && n == 1 && digits[0] == '0') n = 0;
  // Precision is a minimum digit count, so 7 with precision 3 gives "007".
  long minDigits = precision > static_cast<long>(n) ? precision : static_cast<long>(n);
  char prefix[3];
  size_t plen = 0;
  if (negative) prefix[plen++] = '-';
  // Only a nonzero hex value gets 0x, so "%#x" of 0 prints "0".
  if (alt && base == 16 && !(n == 0 || (n == 1 && digits[0] == '0'))) {
    prefix[plen++] = '0';
    prefix[plen++] = upper ? 'X' : 'x';
  }
  long total = minDigits + static_cast<long>(plen);
  long padding = width > total ? width - total : 0;
  // Zero padding applies only when right-aligned and no precision is given, and it goes after the
  // sign. For example, "%06d" of -42 has total 3 and padding 3, which gives "-00042".
  if (!left && !(zero && precision < 0)) o.pad(' ', padding);
  o.put(prefix, plen);
  if (!left && zero && precision < 0) o.pad('0', padding);
  o.pad('0', minDigits - static_cast<long>(n));
  while (n > 0) o.put(digits[--n]);
  if (left) o.pad(' ', padding);
}

}  // namespace

// The level lives in the winapi layer, so that the view and the simulated libraries follow
// the same DebugMode as the program's own lines.
void VoDebug_BindLevel(const volatile int32_t* level) { VoTrace_BindLevel(level); }

int32_t VoDebug_Level() {
  const volatile int32_t* p = VoTrace_BoundLevel();
  // With no level bound, the level reads as 0 and only level-0 lines of DebugPrint pass.
  return p ? *p : 0;
}

// A null tag is stored as an empty text, so VoDebug_ProgramTag never returns null.
void VoDebug_SetProgramTag(const char* tag) { g_tag.store(tag ? tag : "", std::memory_order_release); }
const char* VoDebug_ProgramTag() { return g_tag.load(std::memory_order_acquire); }

std::string VoWideToAnsi(const WCHAR* text) {
  // The substitute's conversion: the "ANSI" code page is UTF-8, a lone surrogate becomes
  // U+FFFD.
  std::string out;
  if (!text) return out;
  // The first call only measures, terminator included, because a length of -1 means a terminated
  // input. A result of 1 or less means an empty text or a failure.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return out;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// Formats a printf-like subset into buffer and returns the bytes written. The result is terminated
// whenever capacity is above zero, and formatting stops at the first cut.
size_t VoFormatV(char* buffer, size_t capacity, const char* format, va_list args) {
  if (!buffer || capacity == 0) return 0;
  Out o{buffer, capacity - 1};
  const char* p = format ? format : "";
  while (*p) {
    if (*p != '%') {
      o.put(*p++);
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      o.put(*p++);
      continue;
    }
    bool left = false, zero = false, alt = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else if (*p == '#') alt = true;
      else break;
    }
    long width = 0;
    while (*p >= '0' && *p <= '9') {
      // Width and precision stop growing at 100000 so a long digit run cannot overflow, though the
      // rest of the digits are still consumed.
      if (width < 100000) width = width * 10 + (*p - '0');
      ++p;
    }
    long precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9') {
        if (precision < 100000) precision = precision * 10 + (*p - '0');
        ++p;
      }
    }
    // For integers only the 64-bit forms (ll, I64, z) read a long long, and l reads an int. For c
    // and s, l or h choose between wide and narrow text.
    int size = 0;  // -1 h, 0 default, 1 l, 2 64-bit
    if (*p == 'h') {
      size = -1;
      ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
      size = 2;
      p += 2;
    } else if (*p == 'l') {
      size = 1;
      ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      size = 2;
      p += 3;
    } else if (*p == 'z') {
      size = 2;
      ++p;
    }
    char conv = *p;
    // A format that ends inside a specification prints that partial specification as it stands.
    if (conv == 0) {
      o.put(start, static_cast<size_t>(p - start));
      break;
    }
    ++p;
    switch (conv) {
      case 'd':
      case 'i': {
        long long v = size == 2 ? va_arg(args, long long) : static_cast<long long>(va_arg(args, int));
        if (size == -1) v = static_cast<short>(v);
        bool neg = v < 0;
        // The magnitude comes from unsigned negation, so the most negative long long yields
        // 9223372036854775808 without overflow.
        unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        PutNumber(o, mag, neg, 10, false, width, precision, left, zero, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long v =
            size == 2 ? va_arg(args, unsigned long long) : static_cast<unsigned long long>(va_arg(args, unsigned));
        if (size == -1) v = static_cast<unsigned short>(v);
        PutNumber(o, v, false, conv == 'u' ? 10 : 16, conv == 'X', width, precision, left, zero,
                  alt && conv != 'u');
        break;
      }
      case 'p': {
        auto v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        // Without a width, %p is zero-padded to two digits per pointer byte, which is 16 for
        // 8-byte pointers.
        PutNumber(o, v, false, 16, true, width > 0 ? width : 2 * static_cast<long>(sizeof(void*)), -1, left,
                  width > 0 ? zero : true, false);
        break;
      }
      case 'c':
      case 'C': {
        // %C is wide unless h is given, while %c is wide only with l.
        bool wide = (conv == 'C') ? size != -1 : size == 1;
        int v = va_arg(args, int);
        if (wide) {
          WCHAR w[2] = {static_cast<WCHAR>(v), 0};
          std::string s = VoWideToAnsi(w);
          PutText(o, s.data(), s.size(), width, -1, left);
        } else {
          char c = static_cast<char>(v);
          PutText(o, &c, 1, width, -1, left);
        }
        break;
      }
      case 's':
      case 'S': {
        bool wide = (conv == 'S') ? size != -1 : size == 1;
        if (wide) {
          const WCHAR* w = va_arg(args, const WCHAR*);
          std::string s = w ? VoWideToAnsi(w) : std::string("(null)");
          PutText(o, s.data(), s.size(), width, precision, left);
        } else {
          const char* s = va_arg(args, const char*);
          if (!s) s = "(null)";
          // With a precision, strnlen reads no more than that many bytes of s.
          size_t n = precision >= 0 ? strnlen(s, static_cast<size_t>(precision)) : strlen(s);
          PutText(o, s, n, width, precision, left);
        }
        break;
      }
      default:
        // Not a conversion of these rules: the character itself is printed.
        o.put(conv);
        break;
    }
    if (o.full) break;
  }
  size_t len = o.len;
  if (o.full) {
    // Do not end in the middle of a UTF-8 character.
    size_t back = len;
    while (back > 0 && (static_cast<unsigned char>(buffer[back - 1]) & 0xC0) == 0x80) --back;
    // back points just past the last lead or ASCII byte. If its sequence needs more bytes than
    // remain, the lead is dropped too. For example, with len 10 ending in E2 82, back is 9, need
    // is 3 and only 2 bytes remain, so len becomes 8.
    if (back > 0) {
      unsigned char lead = static_cast<unsigned char>(buffer[back - 1]);
      size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (len - (back - 1) < need) len = back - 1;
    }
  }
  buffer[len] = 0;
  return len;
}

size_t VoFormat(char* buffer, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = VoFormatV(buffer, capacity, format, args);
  va_end(args);
  return n;
}

void DebugPrint(int level, const char* format, ...) {
  // Lines above the bound level are dropped before any formatting. Lines that pass are cut to 511
  // bytes at a UTF-8 boundary.
  if (level > VoDebug_Level()) return;
  char line[512];
  va_list args;
  va_start(args, format);
  VoFormatV(line, sizeof(line), format, args);
  va_end(args);
  OutputDebugStringA(line);
}

// Has no level check and no length cap. It formats with the C library's vsnprintf rather than
// VoFormatV.
void DebugPrintAlways(const char* format, ...) {
  if (!format) {  // no text: an empty line
    OutputDebugStringA("");
    return;
  }
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring pass consumes its va_list, so it works on a copy and args stays usable for the
  // fill.
  va_copy(measure, args);
  int n = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  // A negative result (a formatting error) or zero length sends an empty line.
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), format, args);
    text.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
  OutputDebugStringA(text.c_str());
}
