// Language-file readers shared by both programs' text tables.
#include "VoLang.h"

#include <cstring>
#include <string>

#include "VoCommon.h"

namespace {

constexpr int kTextBuffer = 512;  // wide characters of one read, and bytes of its ANSI form

std::string WideToAnsi(const WCHAR* text) {
  if (!text) return {};
  // A wide character takes at most 3 bytes (a surrogate pair 4): one conversion fits.
  size_t len = 0;
  while (text[len]) ++len;
  std::string out(3 * len + 1, '\0');
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  if (n <= 0) return {};
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

bool IsAscii(const char* s, size_t n) {
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(s[i]);
  return any < 0x80;
}

}  // namespace

std::u16string VoAnsiToWide(const char* text) {
  if (!text) return {};
  // A byte gives at most one wide character: one conversion fits.
  std::u16string out(strlen(text) + 1, u'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), static_cast<int>(out.size()));
  if (n <= 0) return {};
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string ReadLangStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPCSTR path) {
  return ReadLangStringU8(WideToAnsi(section).c_str(), WideToAnsi(key).c_str(), WideToAnsi(def).c_str(), path);
}

std::string ReadLangStringU8(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR path) {
  // The value as the profile reader gives it through the 8-bit file name, then at most 511
  // wide characters, never half a surrogate pair.
  // 511 wide characters take at most 3 bytes each in UTF-8.
  char raw[kTextBuffer * 3 + 1];
  raw[0] = '\0';
  GetPrivateProfileStringA(section ? section : "", key ? key : "", def ? def : "", raw, sizeof raw, path ? path : "");
  raw[sizeof raw - 1] = '\0';
  // Plain ASCII that fits the text buffer comes back from the round trip below unchanged.
  const size_t rawLen = strlen(raw);
  if (rawLen <= kTextBuffer - 1 && IsAscii(raw, rawLen)) return std::string(raw, rawLen);
  // Every byte gives at most one wide character: one conversion into a buffer that fits.
  WCHAR wide[sizeof raw];
  int got = MultiByteToWideChar(CP_ACP, 0, raw, -1, wide, static_cast<int>(sizeof raw));
  size_t wlen = got > 0 ? static_cast<size_t>(got - 1) : 0;
  if (wlen > kTextBuffer - 1) {
    wlen = kTextBuffer - 1;
    if (wide[wlen - 1] >= 0xD800 && wide[wlen - 1] <= 0xDBFF) --wlen;
  }
  if (wlen == 0) return {};
  // At most 3 bytes a wide character: the whole ANSI form fits; a value whose ANSI form is
  // too long for the text buffer is cut at a character boundary instead of being lost or
  // left without its terminator.
  char ansi[3 * (kTextBuffer - 1)];
  int need = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(wlen), ansi, static_cast<int>(sizeof ansi), nullptr,
                                 nullptr);
  if (need <= 0) return {};
  if (need <= kTextBuffer - 1) return std::string(ansi, static_cast<size_t>(need));
  return CutAtCharBoundary(std::string(ansi, static_cast<size_t>(need)), kTextBuffer - 1);
}

std::string ReadLangStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPCWSTR path) {
  // The profile reader names files by their 8-bit form: the same read through it.
  return ReadLangStringW(section, key, def, WideToAnsi(path).c_str());
}

std::string ReadLangStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR path) {
  char value[kTextBuffer] = {};
  GetPrivateProfileStringA(section, key, def, value, kTextBuffer, path);
  value[kTextBuffer - 1] = '\0';
  return value;
}

int ReadLangCharSet(LPCSTR path) {
  static const struct {
    const char* name;
    int code;
  } kCharSets[] = {
      {"ANSI_CHARSET", 0},         {"BALTIC_CHARSET", 186},   {"CHINESEBIG5_CHARSET", 136},
      {"DEFAULT_CHARSET", 1},      {"EASTEUROPE_CHARSET", 238}, {"GB2312_CHARSET", 134},
      {"GREEK_CHARSET", 161},      {"HANGUL_CHARSET", 129},   {"HANGEUL_CHARSET", 129},
      {"MAC_CHARSET", 77},         {"OEM_CHARSET", 255},      {"RUSSIAN_CHARSET", 204},
      {"SHIFTJIS_CHARSET", 128},   {"SYMBOL_CHARSET", 2},     {"TURKISH_CHARSET", 162},
      {"VIETNAMESE_CHARSET", 163}, {"JOHAB_CHARSET", 130},    {"ARABIC_CHARSET", 178},
      {"HEBREW_CHARSET", 177},     {"THAI_CHARSET", 222},
  };
  const std::string name = ReadLangStringA("Font", "CharSet", "DEFAULT_CHARSET", path);
  for (const auto& cs : kCharSets)
    if (name == cs.name) return cs.code;
  return 1;
}

std::string ReadLangFaceName(LPCSTR path) {
  return ReadLangStringA("Font", "FaceName", "Arial", path);
}
