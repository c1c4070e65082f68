#include "Uistr.h"

#include <cstring>
#include <vector>

#include "VoCommon.h"
#include "winapi_ext.h"

namespace {

using Member = std::string CUISTR::*;

const Member kMembers[CUISTR::Count] = {
#define VO_UISTR(key, def) &CUISTR::key,
#include "UistrKeys.inc"
#undef VO_UISTR
};

const char* const kKeyNames[CUISTR::Count] = {
#define VO_UISTR(key, def) #key,
#include "UistrKeys.inc"
#undef VO_UISTR
};

const char* const kDefaults[CUISTR::Count] = {
#define VO_UISTR(key, def) def,
#include "UistrKeys.inc"
#undef VO_UISTR
};

constexpr int kTextBuffer = 512;  // wide characters of one read, and bytes of its ANSI form

std::u16string Widen(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
void CutAtCharBoundary(std::string& s, size_t max) {
  if (s.size() <= max) return;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
}

}  // namespace

std::string& CUISTR::Text(int slot) { return this->*kMembers[slot]; }
const std::string& CUISTR::Text(int slot) const { return this->*kMembers[slot]; }
const char* CUISTR::KeyName(int slot) { return kKeyNames[slot]; }
const char* CUISTR::DefaultText(int slot) { return kDefaults[slot]; }

int CUISTR::SlotOf(const char* key) {
  if (!key) return -1;
  for (int i = 0; i < Count; ++i)
    if (std::strcmp(kKeyNames[i], key) == 0) return i;
  return -1;
}

std::u16string CUISTR::LanguageFilePath() {
  char country[8] = {};
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVCTRYNAME, country, sizeof(country));
  country[sizeof(country) - 1] = '\0';

  // The executable's directory with its trailing separator.  The buffer is larger than the
  // classic 256 characters: a longer program path must not be cut into a wrong one.
  std::vector<char> exe(4096, '\0');
  DWORD len = GetModuleFileNameA(nullptr, exe.data(), static_cast<DWORD>(exe.size() - 1));
  if (len >= exe.size() - 1) len = 0;  // cut: no directory is better than a wrong one
  std::string dir(exe.data(), len);
  dir.resize(VoPath_AfterLastSeparator(dir.c_str()));

  std::string path = dir + "Languages\\Lang_" + country + ".ini";
  std::u16string wide = Widen(path.c_str());
  if (!FileExist(wide.c_str())) {
    size_t cut = wide.find_last_of(u"\\/");
    wide.resize(cut == std::u16string::npos ? 0 : cut + 1);
    wide += u"Lang_USA.ini";
  }
  return wide;
}

void CUISTR::LoadLanguageStrings() {
  const std::u16string path = LanguageFilePath();
  for (int i = 0; i < Count; ++i) {
    const std::u16string key = Widen(kKeyNames[i]);
    const std::u16string def = Widen(kDefaults[i]);
    Text(i) = ReadLangStringW(u"Strings", key.c_str(), def.c_str(), path.c_str());
  }
}

std::string ReadLangStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPCWSTR path) {
  WCHAR value[kTextBuffer] = {};
  GetPrivateProfileStringW(section, key, def, value, kTextBuffer, path);
  value[kTextBuffer - 1] = u'\0';
  int wlen = 0;
  while (value[wlen]) ++wlen;
  if (wlen == 0) return {};
  // Measure first: a value whose ANSI form does not fit is cut at a character boundary
  // instead of being lost or left without its terminator.
  int need = WideCharToMultiByte(CP_ACP, 0, value, wlen, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string out(static_cast<size_t>(need), '\0');
  WideCharToMultiByte(CP_ACP, 0, value, wlen, out.data(), need, nullptr, nullptr);
  CutAtCharBoundary(out, kTextBuffer - 1);
  return out;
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
