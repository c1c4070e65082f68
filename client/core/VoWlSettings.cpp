// The application settings of the client: the readers that copy the ini files into
// VOWLLIB once at start.
#include <cstring>

#include "VoCommon.h"
#include "VoWlLib.h"
#include "vcl_core.h"
#include "winapi_ext.h"

// The fallback for the [Custom] CompanyWebSite key in ReadIniSettings, also reachable through the
// declaration in VoWlLib.h.
const char* const VO_DEFAULT_COMPANY_WEBSITE = "https://corvane.example/";

namespace {

// Passed as the last argument of every ReadIniString and ReadIniInteger call in this file.
const char* const kExt = ".ini";

// Value exactly "1".
int32_t IsOne(const std::string& v) { return v == "1" ? 1 : 0; }
// Value not exactly "0".
int32_t NotZero(const std::string& v) { return v == "0" ? 0 : 1; }

// On only when the text is exactly "1". "yes", "true" and "01" all give 0. With def "1", a missing
// key gives 1.
int32_t FlagIsOne(const char* section, const char* key, const char* def) {
  return IsOne(ReadIniString(section, key, def, kExt));
}
// Off only when the text is exactly "0". An empty value or any other text gives 1, and so does a
// missing key whatever its default.
int32_t FlagNotZero(const char* section, const char* key, const char* def) {
  return NotZero(ReadIniString(section, key, def, kExt));
}

// Copies a [Custom] text into its 128-byte member: at most 127 bytes, cut at a character
// boundary (lstrcpynA), and the rest of the member zero.
void CopyCustom(char (&dest)[VO_CUSTOM_TEXT_SIZE], const std::string& value) {
  // Zeroing first leaves every byte after the terminator zero. lstrcpynA with a count of 128 then
  // writes at most 127 characters and the terminator.
  memset(dest, 0, sizeof(dest));
  lstrcpynA(dest, value.c_str(), VO_CUSTOM_TEXT_SIZE);
}

}  // namespace

void VOWLLIB::ReadIniSettings() {
  const VoProfileBatch batch;  // one look at the ini file for all its keys
  // Each flag gets its default before the reads. All but nDebugMode are overwritten again below,
  // so a second call gives the same result as the first.
  bShowCountryRegion = bShowPassword = bEAPFastEnhancement = bTxRate = bBgProtection = bHTSetting = 0;
  bActiveProfileIcon = bProhibitWEPonHT = bProhibitTKIPonHT = bSupportCCX = bSupportWMM = bSelect11nDialog = 0;
  bAssociateIE = bProbeIE = bExternalRegistrar = bWPS2SecurityAll = bTxBurst = bTCPWindowSize = 0;
  bFastRoaming = bProfAdvPage = bWPA2PSKForAdhocXP = bShowTestDialog = bACKPolicyCoexMode11nPage = 0;
  nDebugMode = 0;
  bSupportWAPI = 1;
  bCompanyWebSiteLink = 1;
  nRetryConnectTimer = 60;
  memset(szSoftAPUtilityName, 0, sizeof(szSoftAPUtilityName));
  memset(szShortCutFolderName, 0, sizeof(szShortCutFolderName));
  memset(szShortCutIconName, 0, sizeof(szShortCutIconName));
  memset(szCompanyWebSite, 0, sizeof(szCompanyWebSite));

  bSupportWAPI = FlagNotZero("AuthEncry", "SupportWAPI", "1");
  bShowPassword = FlagIsOne("AuthEncry", "ShowPassword", "0");
  bWPA2PSKForAdhocXP = FlagIsOne("AuthEncry", "WPA2PSKForAdhocXP", "0");
  bShowCountryRegion = FlagIsOne("Advance", "ShowCountryRegion", "0");
  bEAPFastEnhancement = FlagIsOne("Advance", "EAPFastEnhancement", "0");
  bTxRate = FlagIsOne("Advance", "TxRate", "0");
  bBgProtection = FlagIsOne("Advance", "BgProtection", "0");
  bHTSetting = FlagIsOne("Advance", "HT Setting", "0");
  bActiveProfileIcon = FlagIsOne("Advance", "ActiveProfileIcon", "1");
  nRetryConnectTimer = ReadIniInteger("Advance", "RetryConnectTimer", 60, kExt);
  bSelect11nDialog = FlagIsOne("Advance", "Select11nDialog", "0");
  // Select11nDialog forces TxRate and HT Setting on, whatever their own keys say. This has to come
  // after those two reads, or they would turn the flags off again.
  if (bSelect11nDialog) {
    bTxRate = 1;
    bHTSetting = 1;
  }
  bSupportCCX = FlagIsOne("Advance", "SupportCCX", "0");
  bSupportWMM = FlagIsOne("Advance", "SupportWMM", "0");
  bTxBurst = FlagIsOne("Advance", "TxBurst", "0");
  bTCPWindowSize = FlagIsOne("Advance", "TCPWindowSize", "0");
  bFastRoaming = FlagIsOne("Advance", "FastRoaming", "0");
  bShowTestDialog = FlagIsOne("Advance", "ShowTestDialog", "0");
  bACKPolicyCoexMode11nPage = FlagIsOne("Advance", "ACKPolicy_CoexMode_11nPage", "0");
  bAssociateIE = FlagIsOne("WPS", "AssociateIE", "0");
  bProbeIE = FlagIsOne("WPS", "ProbeIE", "0");
  bExternalRegistrar = FlagIsOne("WPS", "ExternalRegistrar", "0");
  bWPS2SecurityAll = FlagIsOne("WPS", "WPS2_SecurityAll", "0");
  nDebugMode = ReadIniInteger("Settings", "DebugMode", 0, kExt);
  bProhibitWEPonHT = FlagIsOne("Settings", "ProhibitWEPonHT", "0");
  bProhibitTKIPonHT = FlagIsOne("Settings", "ProhibitTKIPonHT", "0");
  bProfAdvPage = FlagIsOne("Profile", "ProfAdvPage", "0");
  bCompanyWebSiteLink = FlagNotZero("About", "CompanyWebSiteLink", "1");

  // The Wi-Fi Direct flags are read only from here: LoadDll reaches them through ReadIniSettings.
  ReadWiFiDirectSettings();
  // A RetryConnectTimer of zero or below falls back to 60. For example, "-5" becomes 60, while
  // "30" stays 30.
  if (nRetryConnectTimer <= 0) nRetryConnectTimer = 60;

  // Values longer than 127 bytes are cut by CopyCustom.
  CopyCustom(szSoftAPUtilityName, ReadIniString("Custom", "SoftAP_UIName", "Brimmar", kExt));
  CopyCustom(szShortCutFolderName, ReadIniString("Custom", "ShortCut_FolderName", "Dravex", kExt));
  CopyCustom(szShortCutIconName, ReadIniString("Custom", "ShortCut_IconName", "Dravex Wireless Client Utility", kExt));
  CopyCustom(szCompanyWebSite, ReadIniString("Custom", "CompanyWebSite", VO_DEFAULT_COMPANY_WEBSITE, kExt));
}

void VOWLLIB::ReadWiFiDirectSettings() {
  bSupportWiFiDirect = FlagIsOne("WiFiDirect", "SupportWiFiDirect", "1");
  bSupportAdvanceSettings = FlagIsOne("WiFiDirect", "SupportAdvanceSettings", "0");
  nUseDefaultRegPIN = ReadIniInteger("WiFiDirect", "UseDefaultRegPIN", 0, kExt);
  bWiFiDirectSigmaTest = FlagIsOne("WiFiDirect", "WiFiDirectSigmaTest", "0");
  // The sigma-test setting starts as a copy of the sigma-test flag read just above.
  bWiFiDirectSigmaTestSetting = bWiFiDirectSigmaTest;
}

// Every key here goes through FlagNotZero, so any text but "0" turns a flag on. A missing key
// takes its default: "1" for PersistentConnect, EAP-FAST, LEAP, Open-WEP, Shared-WEP, WPA-PSK and
// WPA2-PSK.
void VOWLLIB::ReadPersistentConnectSettings() {
  const VoProfileBatch batch;  // one look at the ini file for all its keys
  const char* s = "PersistentConnect";
  bPersistentConnect = FlagNotZero(s, "PersistentConnect", "1");
  bSupportPersistentForXPX64 = FlagNotZero(s, "SupportPersistentForXPX64", "0");
  bSupportPersistentForWin7Starter = FlagNotZero(s, "SupportPersistentForWin7Starter", "0");
  bPersistPEAP = FlagNotZero(s, "PEAP", "0");
  bPersistTLSSmartCard = FlagNotZero(s, "TLS_SmartCard", "0");
  bPersistTTLS = FlagNotZero(s, "TTLS", "0");
  bPersistEAPFAST = FlagNotZero(s, "EAP-FAST", "1");
  bPersistLEAP = FlagNotZero(s, "LEAP", "1");
  bPersistMD5 = FlagNotZero(s, "MD5", "0");
  bPersistOpenNone = FlagNotZero(s, "Open-None", "0");
  bPersistOpenWEP = FlagNotZero(s, "Open-WEP", "1");
  bPersistSharedWEP = FlagNotZero(s, "Shared-WEP", "1");
  bPersistWPAPSK = FlagNotZero(s, "WPA-PSK", "1");
  bPersistWPA2PSK = FlagNotZero(s, "WPA2-PSK", "1");
}

void VOWLLIB::ReadMediaServerSettings() {
  // A program path that cannot be read leaves the defaults.
  const std::string dir = VoExeDir();
  // The defaults are set before the directory check. When VoExeDir gives an empty string, the
  // service name is "VoMediaServer" and the friendly name is empty.
  strMediaServiceName = "VoMediaServer";
  strMediaFriendlyName.clear();
  if (dir.empty()) return;
  const VoProfileBatch batch;
  // Both values come from VoMediaServer.ini in the executable's directory. The service name is
  // read through TIniFile, and a missing key gives "VoMediaServer".
  TIniFile ini(dir + "VoMediaServer.ini");
  strMediaServiceName = ini.ReadString("Service", "ServiceName", "VoMediaServer");
  // Read whole: a name past the reader's usual 2047 bytes is refused for its true size at
  // Start, never cut here.
  strMediaFriendlyName = ReadIniStringIn("Device", "FriendlyName", "", dir + "VoMediaServer.ini");
}
