// CUISTR: Brimmar's table of user-interface texts, filled once at start from the language
// file of the system's country ("Languages\APStr_<country>.ini" beside the executable, with
// "APStr_USA.ini" as fallback).  Every default is empty.
#pragma once

#include <cstdint>
#include <string>

#include "windows.h"

class CUISTR {
 public:
  int32_t CharSet = 0;
  std::string FaceName;
  // One text per key, in slot order (FormResource->m_UIStr.STR_BRIMMAR_MESSAGE).
#define VO_APSTR(key) std::string key;
#include "ApStrKeys.inc"
#undef VO_APSTR

  enum Slot : int {
#define VO_APSTR(key) SLOT_##key,
#include "ApStrKeys.inc"
#undef VO_APSTR
    SLOT_COUNT
  };
  static constexpr int Count = SLOT_COUNT;

  CUISTR() = default;

  // Fills the font values and every text from the language file; always 1.
  int LoadLanguageStrings();

  // The country file's path ("<program directory>Languages\APStr_<country>.ini"), at full
  // length; "" when the program's path cannot be read.
  static std::string CountryFilePath();
  // The file the texts are read from: the country file when it exists, else "APStr_USA.ini"
  // in the same folder.
  static std::u16string LanguageFilePath(const std::string& countryPath);

  std::string& Text(int slot);
  const std::string& Text(int slot) const;
  static const char* KeyName(int slot);
};
