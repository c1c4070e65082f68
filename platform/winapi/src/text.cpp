// Text: UTF-8 as the "ANSI" code page, UTF-16 WCHAR, and the few string functions.
#include "internal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>


namespace vo {
namespace {

// Decode one UTF-8 sequence; returns bytes used (>=1) and the code point, or -1 in cp
// for an invalid sequence (one byte consumed).
size_t DecodeUtf8(const unsigned char* s, size_t n, long* cp) {
  unsigned char c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t len;
  long v;
  long min;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    v = c & 0x1F;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    v = c & 0x0F;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    v = c & 0x07;
    min = 0x10000;
  } else {
    *cp = -1;
    return 1;
  }
  if (len > n) {
    *cp = -1;
    return 1;
  }
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      *cp = -1;
      return 1;
    }
    v = (v << 6) | (s[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    *cp = -1;
    return 1;
  }
  *cp = v;
  return len;
}

// Writes cp as UTF-8 at out; returns the end.
char* PutUtf8(char* out, long cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// UTF-8 to UTF-16; invalid bytes become U+FFFD (bad set when one was met).  Every byte gives
// at most one unit (a four-byte sequence gives two), so the result fits n units.
std::u16string ToUtf16(const char* s, size_t n, bool* bad) {
  std::u16string out(n, u'\0');
  char16_t* o = out.data();
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  while (i < n) {
    if (u[i] < 0x80) {
      *o++ = u[i++];
      continue;
    }
    long cp;
    i += DecodeUtf8(u + i, n - i, &cp);
    if (cp < 0) {
      if (bad) *bad = true;
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD (bad set when one was met).  A unit gives
// at most three bytes (a pair gives four), so the result fits 3n bytes.
std::string ToUtf8(const WCHAR* s, size_t n, bool* bad) {
  std::string out(3 * n, '\0');
  char* o = out.data();
  for (size_t i = 0; i < n; ++i) {
    long cp = s[i];
    if (cp < 0x80) {
      *o++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
      if (bad) *bad = true;
    }
    o = PutUtf8(o, cp);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& s) { return ToUtf16(s.data(), s.size(), nullptr); }

std::string Utf16ToUtf8(const std::u16string& s) {
  return ToUtf8(s.data(), s.size(), nullptr);
}

size_t Utf16Len(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

std::string Utf16ToUtf8(const WCHAR* s) { return s ? ToUtf8(s, Utf16Len(s), nullptr) : std::string(); }

size_t Utf8CutLen(const char* s, size_t len, size_t max) {
  if (len <= max) return len;
  size_t n = max;
  // step back over continuation bytes to the start of the cut character
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace vo

using namespace vo;

VO_EXTERN_C int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR src, int cb, LPWSTR dst, int cch) {
  if (!src || cb == 0 || cch < 0 || (cch > 0 && !dst) || (CodePage != CP_ACP && CodePage != CP_OEMCP &&
                                                             CodePage != CP_UTF8 && CodePage != 3 /* CP_THREAD_ACP */)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cb < 0 ? strlen(src) + 1 : static_cast<size_t>(cb);
  bool bad = false;
  std::u16string w = ToUtf16(src, n, &bad);
  if (bad && (dwFlags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (cch == 0) return static_cast<int>(w.size());
  if (w.size() > static_cast<size_t>(cch)) {
    // fill what fits, never half of a surrogate pair
    size_t k = static_cast<size_t>(cch);
    if (w[k - 1] >= 0xD800 && w[k - 1] <= 0xDBFF) --k;
    memcpy(dst, w.data(), k * sizeof(WCHAR));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(dst, w.data(), w.size() * sizeof(WCHAR));
  return static_cast<int>(w.size());
}

VO_EXTERN_C int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR src, int cch, LPSTR dst, int cb, LPCSTR,
                                    LPBOOL usedDefault) {
  if (!src || cch == 0 || cb < 0 || (cb > 0 && !dst) ||
      (CodePage != CP_ACP && CodePage != CP_OEMCP && CodePage != CP_UTF8 && CodePage != 3)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cch < 0 ? Utf16Len(src) + 1 : static_cast<size_t>(cch);
  bool bad = false;
  const std::string text = ToUtf8(src, n, &bad);
  if (usedDefault) *usedDefault = bad ? TRUE : FALSE;
  if (cb == 0) return static_cast<int>(text.size());
  if (text.size() > static_cast<size_t>(cb)) {
    // whole characters only: the buffer keeps what fits
    memcpy(dst, text.data(), Utf8CutLen(text.data(), text.size(), static_cast<size_t>(cb)));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(dst, text.data(), text.size());
  return static_cast<int>(text.size());
}

// Copies at most iMaxLength-1 bytes and a terminator, never cutting a character.
VO_EXTERN_C LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int iMaxLength) {
  if (!dst || !src) return nullptr;
  if (iMaxLength <= 0) return dst;
  size_t len = strnlen(src, static_cast<size_t>(iMaxLength));
  size_t n = Utf8CutLen(src, len, static_cast<size_t>(iMaxLength) - 1);
  memmove(dst, src, n);
  dst[n] = '\0';
  return dst;
}

VO_EXTERN_C LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength) {
  if (!dst || !src) return nullptr;
  if (iMaxLength <= 0) return dst;
  size_t n = 0;
  while (n + 1 < static_cast<size_t>(iMaxLength) && src[n]) ++n;
  if (n > 0 && src[n] && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF) --n;
  memmove(dst, src, n * sizeof(WCHAR));
  dst[n] = 0;
  return dst;
}

VO_EXTERN_C LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return static_cast<LPSTR>(memmove(dst, src, strlen(src) + 1));
}

VO_EXTERN_C LPSTR lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  memmove(dst + strlen(dst), src, strlen(src) + 1);
  return dst;
}

VO_EXTERN_C int lstrlenA(LPCSTR s) { return s ? static_cast<int>(strlen(s)) : 0; }
VO_EXTERN_C int lstrlenW(LPCWSTR s) { return static_cast<int>(Utf16Len(s)); }

VO_EXTERN_C int lstrcmpA(LPCSTR a, LPCSTR b) {
  int r = strcmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

VO_EXTERN_C int lstrcmpiA(LPCSTR a, LPCSTR b) {
  std::string x = ToLowerAscii(a ? a : ""), y = ToLowerAscii(b ? b : "");
  int r = strcmp(x.c_str(), y.c_str());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
