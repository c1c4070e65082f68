#include "Uistr.h"

#include <cstring>
#include <future>
#include <memory>
#include <mutex>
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

std::string CUISTR::LanguageFilePath() {
  char country[8] = {};
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVCTRYNAME, country, sizeof(country));
  country[sizeof(country) - 1] = '\0';

  // The executable's directory with its trailing separator, read at full length.  A path
  // that cannot be read names no file: never one relative to the current folder.
  const std::string dir = VoExeDir();
  if (dir.empty()) return std::string();

  // The file is named by its 8-bit path throughout: a folder name that is not valid UTF-8
  // would not survive a trip through UTF-16.
  std::string path = dir + "Languages\\Lang_" + country + ".ini";
  if (!FileExist(path)) {
    path.resize(VoPath_AfterLastSeparator(path.c_str()));
    path += "Lang_USA.ini";
  }
  return path;
}

namespace {
std::mutex gAheadMutex;
std::future<std::unique_ptr<CUISTR>> gAhead;  // the read started ahead, until taken
}  // namespace

std::function<void()> CUISTR::ReadAheadJob() {
  std::lock_guard<std::mutex> lk(gAheadMutex);
  if (gAhead.valid()) return {};
  auto read = std::make_shared<std::packaged_task<std::unique_ptr<CUISTR>()>>([] {
    auto texts = std::make_unique<CUISTR>();
    texts->LoadLanguageStrings();
    return texts;
  });
  gAhead = read->get_future();
  // A job dropped without running leaves its promise broken: the taker reads in place.
  return [read] { (*read)(); };
}

bool CUISTR::TakeReadAhead() {
  std::future<std::unique_ptr<CUISTR>> ahead;
  {
    std::lock_guard<std::mutex> lk(gAheadMutex);
    ahead = std::move(gAhead);
  }
  if (!ahead.valid()) return false;
  try {
    std::unique_ptr<CUISTR> texts = ahead.get();
    *this = std::move(*texts);
    return true;
  } catch (const std::exception&) {
    return false;  // read again, on this thread
  }
}

void CUISTR::LoadLanguageStrings() {
  const VoProfileBatch batch;  // one look at the language file for all its texts
  const std::string path = LanguageFilePath();
  for (int i = 0; i < Count; ++i) Text(i) = ReadLangStringU8("Strings", kKeyNames[i], kDefaults[i], path.c_str());
}
