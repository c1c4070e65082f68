// Language-file readers shared by both programs' text tables.
#include "VoLang.h"

#include <string>
#include <vector>

#include "VoCommon.h"

namespace {

constexpr int kTextBuffer = 512;  // wide characters of one read, and bytes of its ANSI form

std::string WideToAnsi(const WCHAR* text) {
  if (!text) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

std::u16string VoAnsiToWide(const char* text) {
  if (!text) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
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
  std::vector<char> raw(kTextBuffer * 3 + 1, '\0');
  GetPrivateProfileStringA(section ? section : "", key ? key : "", def ? def : "", raw.data(),
                           static_cast<DWORD>(raw.size()), path ? path : "");
  raw.back() = '\0';
  std::u16string value = VoAnsiToWide(raw.data());
  if (value.size() > kTextBuffer - 1) {
    size_t keep = kTextBuffer - 1;
    if (value[keep - 1] >= 0xD800 && value[keep - 1] <= 0xDBFF) --keep;
    value.resize(keep);
  }
  const int wlen = static_cast<int>(value.size());
  if (wlen == 0) return {};
  // Measure first: a value whose ANSI form does not fit is cut at a character boundary
  // instead of being lost or left without its terminator.
  int need = WideCharToMultiByte(CP_ACP, 0, value.data(), wlen, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string out(static_cast<size_t>(need), '\0');
  WideCharToMultiByte(CP_ACP, 0, value.data(), wlen, out.data(), need, nullptr, nullptr);
  return CutAtCharBoundary(out, kTextBuffer - 1);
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
