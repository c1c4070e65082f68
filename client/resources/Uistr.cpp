#include "Uistr.h"

#include <cstring>
#include <vector>

#include "VoCommon.h"
#include "VoLang.h"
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
  std::u16string wide = VoAnsiToWide(path.c_str());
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
    const std::u16string key = VoAnsiToWide(kKeyNames[i]);
    const std::u16string def = VoAnsiToWide(kDefaults[i]);
    Text(i) = ReadLangStringW(u"Strings", key.c_str(), def.c_str(), path.c_str());
  }
}
