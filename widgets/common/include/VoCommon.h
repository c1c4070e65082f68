// The common functions shared by both programs: the application ini file, files and the
// file-system redirection switch, services, hexadecimal and MAC address text, cutting UTF-8
// text, random values and the WPS PIN, popup menus, combo boxes, skin layout texts and popup placement.  They keep no state.
//
// Functions that log put the program's tag (VoDebug_SetProgramTag) in front of their lines.
#pragma once

#include <cstdint>
#include <string>

#include "VoDebug.h"
#include "windows.h"

// ---------------------------------------------------------------------------------------
// The executable and its ini files
// ---------------------------------------------------------------------------------------
// Full path of the running executable (GetModuleFileNameA(NULL)).
std::string VoExePath();
// The executable's directory with its trailing separator ("" when the path has none).
std::string VoExeDir();

// The value of [section] key in the file named like the executable with its extension
// replaced by ext (callers pass ".ini"); def when the key is missing.
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& ext);
// The same rules for the ini file at path file: the value read whole (up to 1 MiB); def when
// file is empty.
std::string ReadIniStringIn(const std::string& section, const std::string& key, const std::string& def,
                            const std::string& file);
// The same file; the value as an integer (decimal, or hexadecimal after 0x/0X, with an
// optional sign); def when it is missing or does not read as a whole number.
int32_t ReadIniInteger(const std::string& section, const std::string& key, int32_t def, const std::string& ext);
// ReadIniInteger compared with 0; def when missing or unreadable.
bool ReadIniBool(const std::string& section, const std::string& key, bool def, const std::string& ext);
// Rule integer on a text already read: true and the value when the whole text is a number.
bool VoParseIniInteger(const std::string& text, int32_t* value);

// Writes [section] key = value.  With fileName not empty the file is fileName beside the
// executable; otherwise the executable's path up to and including its last "." followed by
// ext (given without a dot).  Returns the result of WritePrivateProfileStringA.
BOOL WriteINIStr(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& ext, const std::string& fileName);

// ---------------------------------------------------------------------------------------
// Files, redirection, services
// ---------------------------------------------------------------------------------------
// The single-instance rule of both programs: when the named mutex could not be made at all
// (CreateMutexA gave no handle: the runtime folder is not safe), reports it in a debug line
// with tag and in a message box naming program, and returns true: the program must not start.
bool VoRefuseWithoutInstanceLock(HANDLE mutex, const char* tag, const char* program);
// A start that found the single-instance lock of its desktop session taken hands over and
// ends: says so on standard error, naming the running copy it woke (woken, the window the
// wake-up was posted to, or null when none was found or the post failed), or the other of the
// two programs when it is the one that holds the lock (holder, null when not).  Returns the
// start's exit status: 0 when a running copy was woken, 1 when nothing was (the other program
// holds the adapter, or no window of the running copy was found).
int VoReportHandOver(const char* program, HWND woken, const char* holder);
// The title of Brimmar's main window, fixed whatever the language: how either program finds it.
extern const char* const VO_AP_MAIN_TITLE;

int FileExist(const std::string& path);
int FileExist(const WCHAR* path);
int FileExist(const std::u16string& path);
// Wow64EnableWow64FsRedirection(TRUE / FALSE) when the system has it (looked up once when
// the program is loaded), else 0.
// "%d.%d.%d.%d" of the file version in the file's version information (most significant
// part first), "" when the file does not exist or has no readable version information.
std::string GetFileVersionText(const std::string& path);
// The file's last-write date "yyyy-mm-dd" (local time), "" when it cannot be opened.
std::string GetFileDateText(const std::string& path);
int EnableFsRedirection();
int DisableFsRedirection();
// State of a service (1 stopped .. 7 paused, 4 running), or -35 the service manager could
// not be opened, -36 the service could not be opened, -37 its state could not be queried.
int32_t GetServiceStatus(const std::string& serviceName);

// ---------------------------------------------------------------------------------------
// Hexadecimal text
// ---------------------------------------------------------------------------------------
// 1 when every character is 0-9, a-f or A-F (an empty text gives 1).
int IsHexString(const std::string& text);
// 0-15 for a hexadecimal digit, 255 for any other character.
BYTE HexDigitValue(char c);
// Writes n bytes from 2n hexadecimal characters, high nibble first.  Reading stops at the
// text's terminator: missing characters count as 0.  n of 0 or less writes nothing.
void HexStringToBytes(const char* source, BYTE* dest, int n);
// A MAC address (its 6 bytes) as upper-case hexadecimal pairs joined by dashes:
// "00-1C-F0-AB-0D-07".
std::string FormatMacDashes(const BYTE* mac);

// ---------------------------------------------------------------------------------------
// UTF-8 text
// ---------------------------------------------------------------------------------------
// The longest start of text of at most maxBytes bytes that does not split a UTF-8
// character: a character that would be cut is left out whole.
std::string CutAtCharBoundary(const std::string& text, size_t maxBytes);

// ---------------------------------------------------------------------------------------
// Random values and the WPS PIN (drawn from the system's random source)
// ---------------------------------------------------------------------------------------
// Fills n bytes; 1.
int RandomBytes(BYTE* dest, int n);
// Formats the alphabet (wvsprintfA rules, at most 511 characters) and writes n characters
// drawn from it, without a terminator; 1.  An empty alphabet writes n zero bytes (an empty
// text) and returns 0.
int RandomText(char* dest, int n, const char* alphabetFormat, ...);
// Checksum digit of a 7-digit WPS PIN.
UINT WpsPinChecksum(UINT value);
// An 8-digit WPS PIN (seven random digits and their checksum digit); 1.
int GenerateDefaultPin(UINT* pin);

// ---------------------------------------------------------------------------------------
// Popup placement
// ---------------------------------------------------------------------------------------
// Places a popup (in: left 0, top 0, right width, bottom height) beside the anchor inside
// the desktop; writes the popup's left and top.
void PlacePopupWindow(const RECT& anchor, RECT& popup);
void PlacePopupWindowIn(const RECT& desktop, const RECT& anchor, RECT& popup);

// Posts WM_CLOSE to the top-level windows with exactly this title, at most 15 of them, a
// quarter of a second apart (the help viewer's windows at the exit).
void CloseWindowsTitled(const std::string& title);
