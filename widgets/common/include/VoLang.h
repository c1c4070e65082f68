// Language-file readers shared by both programs' text tables.
#pragma once

#include <string>

#include "windows.h"

// One read from a language file: the value of section/key (or the default), at most 511
// wide characters, converted to the ANSI code page and cut to at most 511 bytes at a
// character boundary.  With the 8-bit path the file is named by the bytes of the file
// system, whatever they are (a folder name that is not valid UTF-8 survives); an empty path
// names no file and gives the default.
std::string ReadLangStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPCSTR path);
std::string ReadLangStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPCWSTR path);
// The same read with the section, key and default given in their 8-bit (UTF-8) form, as the
// text tables keep them: no round trip through wide characters.
std::string ReadLangStringU8(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR path);
// The same with 8-bit arguments (at most 511 bytes).
std::string ReadLangStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR path);
// Section "Font", key "CharSet": the character-set code of its name, 1 (DEFAULT_CHARSET)
// for a missing or unknown name.
int ReadLangCharSet(LPCSTR path);
// Section "Font", key "FaceName", default "Arial".
std::string ReadLangFaceName(LPCSTR path);

// ANSI (UTF-8) text to its wide form; "" when it cannot be converted.
std::u16string VoAnsiToWide(const char* text);
