#include "ApUistr.h"

#include "VoCommon.h"
#include "VoLang.h"
#include "winapi_ext.h"

namespace {

using Member = std::string CUISTR::*;

const Member kMembers[CUISTR::Count] = {
#define VO_APSTR(key) &CUISTR::key,
#include "ApStrKeys.inc"
#undef VO_APSTR
};

const char* const kKeyNames[CUISTR::Count] = {
#define VO_APSTR(key) #key,
#include "ApStrKeys.inc"
#undef VO_APSTR
};

}  // namespace

std::string& CUISTR::Text(int slot) { return this->*kMembers[slot]; }
const std::string& CUISTR::Text(int slot) const { return this->*kMembers[slot]; }
const char* CUISTR::KeyName(int slot) { return kKeyNames[slot]; }

std::string CUISTR::CountryFilePath() {
  char country[8] = {};
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVCTRYNAME, country, sizeof(country));
  country[sizeof(country) - 1] = '\0';
  // The program directory at its full length: a cut path could name another directory.
  const std::string dir = VoExeDir();
  if (dir.empty()) return std::string();
  return dir + "Languages\\APStr_" + country + ".ini";
}

std::u16string CUISTR::LanguageFilePath(const std::string& countryPath) {
  std::u16string wide = VoAnsiToWide(countryPath.c_str());
  // No file of the current directory is ever read: without a directory there is no file.
  if (wide.empty()) return wide;
  if (!FileExist(wide.c_str())) {
    size_t cut = wide.find_last_of(u"\\/");
    wide.resize(cut == std::u16string::npos ? 0 : cut + 1);
    if (wide.empty()) return wide;
    wide += u"APStr_USA.ini";
  }
  return wide;
}

int CUISTR::LoadLanguageStrings() {
  const VoProfileBatch batch;  // one look at each language file for all its texts
  const std::string countryPath = CountryFilePath();
  DebugPrint(3, "[ApCfg] &&&&wchLangFilePath = %s\n", countryPath.c_str());
  const std::u16string path = LanguageFilePath(countryPath);
  if (countryPath.empty()) {
    // Without the program's directory nothing is read (an empty path would name the
    // current directory's files): the defaults stand.
    CharSet = 1;
    FaceName = "Arial";
    for (int i = 0; i < Count; ++i) Text(i).clear();
    return 1;
  }
  // The font values come from the country file even after a fall-back to the USA file.
  CharSet = ReadLangCharSet(countryPath.c_str());
  FaceName = ReadLangFaceName(countryPath.c_str());
  for (int i = 0; i < Count; ++i) {
    const std::u16string key = VoAnsiToWide(kKeyNames[i]);
    Text(i) = path.empty() ? std::string() : ReadLangStringW(u"Strings", key.c_str(), u"", path.c_str());
  }
  return 1;
}
