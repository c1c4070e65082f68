// The client's table of user-interface texts, filled once from the language file of the
// system's country ("Languages\Lang_<country>.ini" beside the executable, with
// "Lang_USA.ini" as fallback), and the language-file readers that the access-point
// utility uses too.
#pragma once

#include <functional>
#include <string>

#include "VoLang.h"
#include "windows.h"

class CUISTR {
 public:
  // One text per key, in table order (FormResource->UI_Str.STR_OK).
#define VO_UISTR(key, def) std::string key;
#include "UistrKeys.inc"
#undef VO_UISTR

  // Slot numbers in table order, for code that walks the table.
  enum Slot : int {
#define VO_UISTR(key, def) SLOT_##key,
#include "UistrKeys.inc"
#undef VO_UISTR
    SLOT_COUNT
  };
  static constexpr int Count = SLOT_COUNT;

  CUISTR() = default;  // every text empty

  // Fills every text from the language file; whatever goes wrong leaves the defaults.
  void LoadLanguageStrings();

  // The job that fills a table as LoadLanguageStrings does, run ahead on another thread so
  // that the texts are ready by the time the program's first window needs them (the program
  // hands it to the thread that reads the fonts as it starts).  At most one read runs ahead:
  // empty while one is under way and not taken.
  static std::function<void()> ReadAheadJob();
  // Takes the texts read ahead, waiting for the read to end; false, with the table
  // unchanged, when no read was started ahead or it could not finish.
  bool TakeReadAhead();

  // The 8-bit path of the language file that LoadLanguageStrings reads: the file of the
  // system locale's country when it exists, else "Lang_USA.ini" in the same folder; empty
  // when the program's path cannot be read (every text then takes its default).
  static std::string LanguageFilePath();

  std::string& Text(int slot);
  const std::string& Text(int slot) const;
  static const char* KeyName(int slot);
  static const char* DefaultText(int slot);
  // Slot of a key name (compared exactly), -1 when the table has no such key.
  static int SlotOf(const char* key);
};

// The language-file readers (ReadLangStringW, ReadLangCharSet, ...) are shared: VoLang.h.
