// VOAPLIB: Brimmar's one gateway to the access-point driver library VoAPAPI, with the
// settings of the application ini file.  Its one instance is VOAPAPI; every window calls
// the driver through its members (VOAPAPI.VOAP_Is80211NSupport()) and reads the settings
// from it.
#pragma once

#include <cstdint>
#include <string>

#include "VoAPAPI.h"
#include "VoExport.h"
#include "windows.h"

class VOAPLIB {
 public:
  VOAPLIB() = default;
  ~VOAPLIB() = default;
  VOAPLIB(const VOAPLIB&) = delete;
  VOAPLIB& operator=(const VOAPLIB&) = delete;

  // Clears bDeviceRemoved, reads the settings, loads the library from its full path and
  // binds every export by name.  False when path is null or the library cannot be loaded;
  // the settings have been read all the same.  The library stays loaded until the end.
  bool LoadDll(const char* path);
  // Reads the application ini file into the settings members.
  void ReadIniSettings();

  HMODULE hDll = nullptr;
  ADAPTER_INFO AdapterInfo{};
  uint32_t bDeviceRemoved = 0;

  // Settings (application ini file).  A flag is 0 for the exact text "0", else 1; the two
  // ...onHT flags are inverted (1 only for the exact text "0").
  int32_t bEnableCountryRegion = 0;
  int32_t bShowPasswordCheckBox = 0;
  int32_t bDisplayPassword = 0;
  int32_t bTxRate = 0;
  int32_t bBgProtection = 0;
  int32_t bHTSetting = 0;
  int32_t b11nSetting = 0;
  int32_t nWaitforDriverInitialized = 0;
  int32_t nTGnWiFiTest = 0;
  int32_t bRTSSuccessCount = 0;
  int32_t bRTSFailureCount = 0;
  volatile int32_t nDebugMode = 0;
  int32_t bAllowTKIPonHT = 0;
  int32_t bAllowWEPonHT = 0;
  int32_t bSelect11nDialog = 0;

  // The hand-over to the client: the client's executable name without ".exe" (it stands
  // unquoted in the mode switcher's command line), the shortcut folder and the shortcut
  // name (quoted there).  A value that could change that command line is refused when it
  // is read and the text is left empty, which withdraws the switch to station mode.
  std::string strUtilityFileName;
  std::string strShortcutFolderName;
  std::string strShortcutUIName;

  // One member per export, named exactly as the export, in the library's export order.
  // A missing export is a failing call (0) with a level-1 line, never a jump to null.
#define VO_AP_WRAPPER_MEMBER(ret, name, params) VoExport<PFN_##name> name{#name};
  VOAP_EXPORTS(VO_AP_WRAPPER_MEMBER)
#undef VO_AP_WRAPPER_MEMBER

 private:
  void BindExports();
};

extern VOAPLIB VOAPAPI;

// The hand-over text checks: true when the text may stand unquoted in a command line (no
// blank, quote or separator of any kind), and when it may stand inside double quotes (no
// quote, no control character).
bool VoApIsPlainCommandWord(const std::string& text);
bool VoApIsQuotableCommandText(const std::string& text);
