// The client's table of user-interface texts, filled once from the language file of the
// system's country ("Languages\Lang_<country>.ini" beside the executable, with
// "Lang_USA.ini" as fallback), and the language-file readers that the access-point
// utility uses too.
#pragma once

#include <string>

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

  // The wide path of the language file that LoadLanguageStrings reads: the file of the
  // system locale's country when it exists, else "Lang_USA.ini" in the same folder.
  static std::u16string LanguageFilePath();

  std::string& Text(int slot);
  const std::string& Text(int slot) const;
  static const char* KeyName(int slot);
  static const char* DefaultText(int slot);
  // Slot of a key name (compared exactly), -1 when the table has no such key.
  static int SlotOf(const char* key);
};

// One read from a language file: the value of section/key (or the default), at most 511
// wide characters, converted to the ANSI code page and cut to at most 511 bytes at a
// character boundary.
std::string ReadLangStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPCWSTR path);
// The same with 8-bit arguments (at most 511 bytes).
std::string ReadLangStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR path);
// Section "Font", key "CharSet": the character-set code of its name, 1 (DEFAULT_CHARSET)
// for a missing or unknown name.
int ReadLangCharSet(LPCSTR path);
// Section "Font", key "FaceName", default "Arial".
std::string ReadLangFaceName(LPCSTR path);
