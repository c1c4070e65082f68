// VOWLLIB: the client's one gateway to the driver library VoWLAPI and the certificate
// library VoCertMgr, with the application settings read from the ini files.  Its one
// instance is VOWLAPI; every part of the client calls the driver through its members
// (VOWLAPI.VOWL_GetWinOS()) and reads the settings from it.
#pragma once

#include <cstdint>
#include <string>

#include "VoCertMgr.h"
#include "VoExport.h"
#include "VoWLAPI.h"
#include "windows.h"

// Most entries of the kept scan list: one time stamp slot each (ScanReposit.h).
constexpr int VO_REPOSIT_MAX_ENTRIES = 1024;
// Sizes of the kept scan-list buffer by operating-system generation.
constexpr uint32_t VO_REPOSIT_SIZE_OLD_OS = 32768;
constexpr uint32_t VO_REPOSIT_SIZE = 65536;
// Bytes of each [Custom] text (at most 127 characters and the terminator).
constexpr int VO_CUSTOM_TEXT_SIZE = 128;

class VOWLLIB {
 public:
  VOWLLIB();
  ~VOWLLIB();
  VOWLLIB(const VOWLLIB&) = delete;
  VOWLLIB& operator=(const VOWLLIB&) = delete;

  // Reads the settings, loads the driver library from its full path and binds every
  // export; the certificate library "VoCertMgr.dll" is loaded from the executable's
  // directory and may be absent.  False when the driver library cannot be loaded.
  bool LoadDll(const char* path);
  // Unloads both libraries and frees the scan buffer.
  void Release();

  // Merges a fresh scan list (a buffer of nRepositBssidListSize bytes) into the kept scan
  // list; defined with the scan repository (ScanReposit.cpp).
  void UpdateRepositBssidList(BYTE* freshList);

  // The settings readers (application ini file and "VoMediaServer.ini").
  void ReadIniSettings();
  void ReadWiFiDirectSettings();
  void ReadPersistentConnectSettings();
  void ReadMediaServerSettings();

  HMODULE hWlApi = nullptr;
  HMODULE hCertMgr = nullptr;
  ADAPTER_INFO AdapterInfo{};
  WLANPROFILE DefaultProfile{};
  BYTE* pRepositBssidList = nullptr;
  FILETIME RepositTime[VO_REPOSIT_MAX_ENTRIES]{};
  uint32_t nRepositBssidListSize = 0;

  // Application settings.
  int32_t bShowCountryRegion = 0;
  int32_t bSupportWAPI = 0;
  int32_t bShowPassword = 0;
  int32_t bEAPFastEnhancement = 0;
  int32_t bTxRate = 0;
  int32_t bBgProtection = 0;
  int32_t bHTSetting = 0;
  int32_t bActiveProfileIcon = 0;
  int32_t bProhibitWEPonHT = 0;
  int32_t bProhibitTKIPonHT = 0;
  int32_t bSupportCCX = 0;
  int32_t bSupportWMM = 0;
  int32_t bSelect11nDialog = 0;
  int32_t bAssociateIE = 0;
  int32_t bProbeIE = 0;
  int32_t bExternalRegistrar = 0;
  int32_t bWPS2SecurityAll = 0;
  int32_t bTxBurst = 0;
  int32_t bTCPWindowSize = 0;
  int32_t bFastRoaming = 0;
  int32_t bProfAdvPage = 0;
  int32_t bWPA2PSKForAdhocXP = 0;
  int32_t bShowTestDialog = 0;
  int32_t bACKPolicyCoexMode11nPage = 0;
  int32_t bCompanyWebSiteLink = 0;
  int32_t nRetryConnectTimer = 0;
  volatile int32_t nDebugMode = 0;

  char szSoftAPUtilityName[VO_CUSTOM_TEXT_SIZE]{};
  char szShortCutFolderName[VO_CUSTOM_TEXT_SIZE]{};
  char szShortCutIconName[VO_CUSTOM_TEXT_SIZE]{};
  char szCompanyWebSite[VO_CUSTOM_TEXT_SIZE]{};

  int32_t bPersistentConnect = 0;
  int32_t bPersistPEAP = 0;
  int32_t bPersistTLSSmartCard = 0;
  int32_t bPersistTTLS = 0;
  int32_t bPersistEAPFAST = 0;
  int32_t bPersistLEAP = 0;
  int32_t bPersistMD5 = 0;
  int32_t bPersistOpenNone = 0;
  int32_t bPersistOpenWEP = 0;
  int32_t bPersistSharedWEP = 0;
  int32_t bPersistWPAPSK = 0;
  int32_t bPersistWPA2PSK = 0;
  int32_t bSupportPersistentForXPX64 = 0;
  int32_t bSupportPersistentForWin7Starter = 0;

  int32_t bAllowBW40InBGBand = 0;
  int32_t bAllowBW40InABand = 0;

  std::string strMediaServiceName;
  std::string strMediaFriendlyName;

  // One member per export, named exactly as the export.
  // The contracts list the exports in this order: the main driver block, the certificate
  // block, then the Wi-Fi Direct and media-server block.
#define VO_WRAPPER_MEMBER(ret, name, params) VoExport<PFN_##name> name{#name};
  VOWL_EXPORTS_MAIN(VO_WRAPPER_MEMBER)
  VOCERT_EXPORTS(VO_WRAPPER_MEMBER)
  VOWL_EXPORTS_WIFIDIRECT(VO_WRAPPER_MEMBER)
#undef VO_WRAPPER_MEMBER

  // Wi-Fi Direct settings.
  int32_t bSupportWiFiDirect = 0;
  int32_t bSupportAdvanceSettings = 0;
  int32_t nUseDefaultRegPIN = 0;
  int32_t bWiFiDirectSigmaTest = 0;
  int32_t bWiFiDirectSigmaTestSetting = 0;

 private:
  void BindExports();
  void ClearAdapterTexts();
};

extern VOWLLIB VOWLAPI;

// The default of [Custom] CompanyWebSite.
extern const char* const VO_DEFAULT_COMPANY_WEBSITE;
