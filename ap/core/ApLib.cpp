// VOAPLIB: loading and binding the access-point driver library; the application settings.
#include "ApLib.h"

#include <cstring>

#include "VoCommon.h"

// The single instance; its nDebugMode is bound as the trace level during static initialisation
// below.
VOAPLIB VOAPAPI;

namespace {

// DebugPrint compares with the trace level of the one instance; the shared functions tag
// their lines as Brimmar's.
[[maybe_unused]] const bool g_levelBound =
    (VoDebug_BindLevel(&VOAPAPI.nDebugMode), VoDebug_SetProgramTag("[ApCfg]"), true);

const char* const kExt = ".ini";

template <class E>
void Bind(E& member, HMODULE module) {
  // A null module leaves every export unbound, which the VoExport member turns into failing calls.
  FARPROC p = module ? GetProcAddress(module, member.name) : nullptr;
  member = reinterpret_cast<typename E::Pointer>(reinterpret_cast<void*>(p));
}

// Any text but exactly "0" is 1.
int32_t Flag(const char* section, const char* key, const char* def) {
  // The default applies when the key is absent: "false" or "0 " both give 1.
  return ReadIniString(section, key, def, kExt) == "0" ? 0 : 1;
}
// Only exactly "0" is 1.
int32_t InvertedFlag(const char* section, const char* key, const char* def) {
  return ReadIniString(section, key, def, kExt) == "0" ? 1 : 0;
}

std::string HandOverText(const char* key, const char* def, bool plain) {
  std::string value = ReadIniString("RaZiza", key, def, kExt);
  // The executable name is checked as a bare word and the two shortcut texts as quoted text; a
  // refused value becomes empty.
  if (plain ? VoApIsPlainCommandWord(value) : VoApIsQuotableCommandText(value)) return value;
  DebugPrint(1, "[ApCfg] [RaZiza] %s = %s cannot stand in the mode switcher's command line; refused\n", key,
             value.c_str());
  return std::string();
}

}  // namespace

bool VoApIsPlainCommandWord(const std::string& text) {
  for (unsigned char c : text) {
    // Rejects blanks, controls, quotes and every path or shell separator: "my tool" fails on its
    // space.
    if (c <= ' ' || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '/' || c == ':' || c == '*' ||
        c == '?' || c == '<' || c == '>' || c == '|' || c == '^' || c == '&' || c == ';' || c == '%')
      return false;
  }
  // An empty text, "." and ".." are refused even though they contain no forbidden character.
  return !text.empty() && text != "." && text != "..";
}

bool VoApIsQuotableCommandText(const std::string& text) {
  for (unsigned char c : text) {
    // An empty text passes; "C:\Dir\" fails only because of its trailing backslash.
    if (c < ' ' || c == 0x7F || c == '"') return false;
  }
  // A trailing backslash would escape the closing quote.
  return text.empty() || text.back() != '\\';
}

void VOAPLIB::BindExports() {
// Each export listed in VOAP_EXPORTS is looked up in hDll by its own name.
#define VO_AP_BIND(ret, name, params) Bind(name, hDll);
  VOAP_EXPORTS(VO_AP_BIND)
#undef VO_AP_BIND
}

void VOAPLIB::ReadIniSettings() {
  bEnableCountryRegion = Flag("CountryRegion", "EnableCountryRegion", "1");
  bShowPasswordCheckBox = Flag("AuthEncry", "ShowPasswordCheckBox", "0");
  bDisplayPassword = Flag("AuthEncry", "DisplayPassword", "0");
  b11nSetting = Flag("Page", "11n Setting", "0");
  // When Select11nDialog is on, TxRate and HTSetting are forced to 1 and their own keys are not
  // read.
  const bool select11n = ReadIniString("Advance", "Select11nDialog", "0", kExt) != "0";
  bSelect11nDialog = select11n ? 1 : 0;
  if (select11n) {
    bTxRate = 1;
    bHTSetting = 1;
  } else {
    bTxRate = Flag("Advance", "TxRate", "0");
    bHTSetting = Flag("Advance", "HT Setting", "0");
  }
  bBgProtection = Flag("Advance", "BgProtection", "0");
  // 5 when the key is absent.
  nWaitforDriverInitialized = ReadIniInteger("Advance", "WaitforDriverInitialized", 5, kExt);
  nTGnWiFiTest = ReadIniInteger("Advance", "TGnWiFiTest", 0, kExt);
  bRTSSuccessCount = Flag("Statistics", "RTSSuccessCount", "0");
  bRTSFailureCount = Flag("Statistics", "RTSFailureCount", "0");
  nDebugMode = ReadIniInteger("Settings", "DebugMode", 0, kExt);
  // An absent ProhibitTKIPonHT or one of "0" allows TKIP, giving 1.
  bAllowTKIPonHT = InvertedFlag("Settings", "ProhibitTKIPonHT", "0");
  bAllowWEPonHT = InvertedFlag("Settings", "ProhibitWEPonHT", "0");
  strUtilityFileName = HandOverText("UTILITY_FILE_NAME", "TStelvon", true);
  strShortcutFolderName = HandOverText("SHORTCUT_FOLDER_NAME", "Dravex", false);
  strShortcutUIName = HandOverText("SHORTCUT_UI_NAME", "Dravex Wireless Client Utility", false);
}

bool VOAPLIB::LoadDll(const char* path) {
  // The flag and the settings are reset even when the load below fails.
  bDeviceRemoved = 0;
  ReadIniSettings();
  if (!path) return false;
  HMODULE h = LoadLibraryA(path);
  if (!h) return false;
  hDll = h;
  BindExports();
  // The four text fields are cleared only after a successful load; on failure AdapterInfo is left
  // untouched.
  memset(AdapterInfo.chDescription, 0, sizeof(AdapterInfo.chDescription));
  memset(AdapterInfo.chHardwareID, 0, sizeof(AdapterInfo.chHardwareID));
  memset(AdapterInfo.chText4, 0, sizeof(AdapterInfo.chText4));
  memset(AdapterInfo.chText3, 0, sizeof(AdapterInfo.chText3));
  return true;
}
