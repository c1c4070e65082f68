// Level-4 record dumps.
#include "Dump.h"

#include <algorithm>
#include <cstring>

#include "RecordMaps.h"
#include "VoDebug.h"

namespace {

// Every line here is written at this trace level. Enabled compares VoDebug_Level against it so
// that each public dump returns before formatting anything.
constexpr int kLevel = 4;

bool Enabled() { return VoDebug_Level() >= kLevel; }

// A text field copied with its terminator: at most `size` bytes, ending at the first NUL.
// Large enough for the widest text field of the records (256 bytes).
class FieldText {
 public:
  // Copies up to size bytes and stops at the first NUL. size is first clamped to 256 so the
  // terminator always fits. Example: a field holding "abc" followed by NULs gives "abc" with
  // length 3, and a claimed size of 300 is cut to 256.
  FieldText(const void* field, size_t size) {
    const char* p = static_cast<const char*>(field);
    size = std::min(size, sizeof(buf_) - 1);
    size_t n = 0;
    while (n < size && p[n] != '\0') ++n;
    memcpy(buf_, p, n);
    buf_[n] = '\0';
    len_ = n;
  }
  const char* c_str() const { return buf_; }
  size_t size() const { return len_; }

 private:
  // Holds 256 text bytes plus the terminator.
  char buf_[257];
  size_t len_ = 0;
};

// The SSID text ends at SsidLength, clamped to the Ssid array, so an oversized length reads only
// the array. A NUL inside that length still ends the text earlier.
FieldText SsidText(const NDIS_802_11_SSID& ssid) {
  return FieldText(ssid.Ssid, std::min<size_t>(ssid.SsidLength, sizeof(ssid.Ssid)));
}

// Counts the significant bytes of a secret field for its hidden line: the bytes before the first
// NUL, or the whole field when it has no NUL.
size_t TextLength(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return n;
}

// Prints one "name = value" line at the given indent. The value is converted to int for the %d
// format.
void Int(const char* indent, const char* name, long long value) {
  DebugPrint(kLevel, "[Stelvon] %s%s = %d\n", indent, name, static_cast<int>(value));
}

// Text fields always print one tab deep, and the FieldText copy keeps the printed text inside the
// field.
void Text(const char* name, const char* field, size_t size) {
  FieldText t(field, size);
  DebugPrint(kLevel, "[Stelvon] \t%s = %s\n", name, t.c_str());
}

// Stands in for a secret's contents, so only its byte count reaches the log.
void Hidden(const char* indent, const char* name, size_t bytes) {
  DebugPrint(kLevel, "[Stelvon] %s%s = <hidden, %u bytes>\n", indent, name, static_cast<unsigned>(bytes));
}

// Always prints six bytes starting at m, so the caller must pass an address field of at least that
// size.
void Mac(const char* name, const UCHAR* m) {
  DebugPrint(kLevel, "[Stelvon] \t%s = %02X:%02X:%02X:%02X:%02X:%02X\n", name, m[0], m[1], m[2], m[3], m[4], m[5]);
}

// Prints the declared BlobLength unchanged, then one line per data byte, up to the smaller of that
// length and the BlobData array.
void Blob(const char* name, const KX_BLOB_KEY& blob) {
  DebugPrint(kLevel, "[Stelvon] \tKX_BLOB_KEY %s:\n", name);
  Int("\t\t", "BlobLength", blob.BlobLength);
  const size_t n = std::min<size_t>(blob.BlobLength, sizeof(blob.BlobData));
  for (size_t i = 0; i < n; ++i)
    DebugPrint(kLevel, "[Stelvon] \t\tBlobData[%d] = 0x%X\n", static_cast<int>(i), blob.BlobData[i]);
}

// Used by DumpCCX2Ctrl and by both records that embed a CCX2_CONTROL. As a result, the nested
// block carries the same enter and leave markers as a direct DumpCCX2Ctrl call.
void CCX2Lines(const CCX2_CONTROL& c) {
  DebugPrint(kLevel, "[Stelvon] --> DumpCCX2Ctrl\n");
  DebugPrint(kLevel, "[Stelvon] struct CCX2_CONTROL:\n");
  Int("\t", "Enable", c.Enable);
  Int("\t", "CCKMEnable", c.CCKMEnable);
  Int("\t", "RMEnable", c.RMEnable);
  Int("\t", "DCRMEnable", c.DCRMEnable);
  Int("\t", "CACEnable", c.CACEnable);
  Int("\t", "FastRoamEnable", c.FastRoamEnable);
  Int("\t", "NetworkEAP", c.NetworkEAP);
  Int("\t", "RotateProfile", c.RotateProfile);
  Int("\t", "dBmToRoam", c.dBmToRoam);
  Int("\t", "TuLimit", c.TuLimit);
  Int("\t", "MFP", c.MFP);
  Int("\t", "RFRoamEnable", c.RFRoamEnable);
  Int("\t", "VoiceRate", c.VoiceRate);
  DebugPrint(kLevel, "[Stelvon] <-- DumpCCX2Ctrl\n");
}

// Used by the single-credential dump and for each entry of a WPS_PROFILE. It does not check the
// trace level itself, so its callers check it.
void CredentialLines(const WPS_CREDENTIAL& c) {
  DebugPrint(kLevel, "[Stelvon] --> DumpOneWPSProfile\n");
  DebugPrint(kLevel, "[Stelvon] struct WPS_CREDENTIAL:\n");
  DebugPrint(kLevel, "[Stelvon] \tSSID = %s\n", SsidText(c.SSID).c_str());
  Int("\t", "AuthType", c.AuthType);
  Int("\t", "EncrType", c.EncrType);
  Int("\t", "KeyIndex", c.KeyIndex);
  Int("\t", "KeyLength", c.KeyLength);
  // The key bytes stay out of the log; a credential without key has no key line.
  const size_t keyBytes = std::min<size_t>(c.KeyLength, sizeof(c.Key));
  if (keyBytes > 0) Hidden("\t", "Key", keyBytes);
  Mac("MacAddr", c.MacAddr);
  DebugPrint(kLevel, "[Stelvon] <-- DumpOneWPSProfile\n");
}

}  // namespace

// Returns quietly when the pointer is null or level 4 is not admitted; the same gate opens every
// public dump below.
void DumpCCX2Ctrl(const CCX2_CONTROL* ccx) {
  if (!ccx || !Enabled()) return;
  CCX2Lines(*ccx);
}

// Walks the profile in field order. The four WEP keys, the password, the PSK and the PIN go
// through Hidden, text fields are bounded by FieldText, and every declared array length is clamped
// before its loop.
void DumpWlanProfile(const WLANPROFILE* profile) {
  if (!profile || !Enabled()) return;
  const WLANPROFILE& p = *profile;
  DebugPrint(kLevel, "[Stelvon] --> DumpWlanProfile\n");
  DebugPrint(kLevel, "[Stelvon] struct WLANPROFILE:\n");
  Int("\t", "bBssid", p.bBssid);
  DebugPrint(kLevel, "[Stelvon] \tSSID = %s\n", SsidText(p.SSID).c_str());
  Mac("BSSID", p.BSSID);
  Int("\t", "enumNetworkType", p.enumNetworkType);
  Int("\t", "enumPreamType", p.enumPreamType);
  Int("\t", "lRtsThre", p.lRtsThre);
  Int("\t", "lFragThre", p.lFragThre);
  Int("\t", "enumAuthenMode", p.enumAuthenMode);
  Int("\t", "enumEncryStatus", p.enumEncryStatus);
  Int("\t", "lTxPower", p.lTxPower);
  // Each WEP key's count runs to the first NUL of its field, so a key is measured as text.
  Hidden("\t", "WEPKey1", TextLength(p.WEPKey1, sizeof(p.WEPKey1)));
  Int("\t", "WEPKey1Type", p.WEPKey1Type);
  Hidden("\t", "WEPKey2", TextLength(p.WEPKey2, sizeof(p.WEPKey2)));
  Int("\t", "WEPKey2Type", p.WEPKey2Type);
  Hidden("\t", "WEPKey3", TextLength(p.WEPKey3, sizeof(p.WEPKey3)));
  Int("\t", "WEPKey3Type", p.WEPKey3Type);
  Hidden("\t", "WEPKey4", TextLength(p.WEPKey4, sizeof(p.WEPKey4)));
  Int("\t", "WEPKey4Type", p.WEPKey4Type);
  Int("\t", "wepDefaultKey", p.wepDefaultKey);
  Int("\t", "enumPSMode", p.enumPSMode);
  Int("\t", "bACCam", p.bACCam);
  Int("\t", "lFreq", p.lFreq);
  Int("\t", "bDisassociate", p.bDisassociate);
  Int("\t", "bUseDiagnostic", p.bUseDiagnostic);
  Int("\t", "bSetAdvance", p.bSetAdvance);
  Int("\t", "bSetOidFromProfilePageSetting", p.bSetOidFromProfilePageSetting);
  // The rates line always prints exactly eight bytes of aryRates, whatever part of them is in use.
  const UCHAR* r = p.aryRates;
  DebugPrint(kLevel, "[Stelvon] \taryRates = %02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X\n", r[0], r[1], r[2], r[3], r[4],
             r[5], r[6], r[7]);

  DebugPrint(kLevel, "[Stelvon] \tKX_802_11_TX_RATES arySupDesRates:\n");
  Int("\t\t", "SupRateLen", p.arySupDesRates.SupRateLen);
  // When SupRateLen is larger than the SupRate array, only the array's entries print, while the
  // line above still shows the declared length. A SupRateLen of 0 prints no entries.
  const size_t rates = std::min<size_t>(p.arySupDesRates.SupRateLen, sizeof(p.arySupDesRates.SupRate));
  for (size_t i = 0; i < rates; ++i)
    DebugPrint(kLevel, "[Stelvon] \t\tSupRate[%d] = %d\n", static_cast<int>(i), p.arySupDesRates.SupRate[i]);

  const KX_802_11_STA_CONFIG& s = p.configSta;
  DebugPrint(kLevel, "[Stelvon] \tKX_802_11_STA_CONFIG configSta:\n");
  Int("\t\t", "EnableTxBurst", s.EnableTxBurst);
  Int("\t\t", "EnableTurboRate", s.EnableTurboRate);
  Int("\t\t", "UseBGProtection", s.UseBGProtection);
  Int("\t\t", "UseShortSlotTime", s.UseShortSlotTime);
  Int("\t\t", "AdhocMode", s.AdhocMode);
  Int("\t\t", "HwRadioStatus", s.HwRadioStatus);
  Int("\t\t", "SystemErrorBitmap", s.SystemErrorBitmap);

  // The embedded CCX block prints through the same lines as DumpCCX2Ctrl, markers included.
  CCX2Lines(p.CCX2Control);

  Int("\t", "nCountryRegion", p.nCountryRegion);
  Int("\t", "b8021X", p.b8021X);
  Int("\t", "enumAuthenProtocol", p.enumAuthenProtocol);
  Int("\t", "enumTunnel", p.enumTunnel);
  Int("\t", "enumProvisioningTunnel", p.enumProvisioningTunnel);
  Int("\t", "nSessionResumption", p.nSessionResumption);
  Int("\t", "bClientCert", p.bClientCert);
  Int("\t", "bClientCertInSmartCard", p.bClientCertInSmartCard);
  Int("\t", "bServerCert", p.bServerCert);
  Int("\t", "bPAC", p.bPAC);
  Int("\t", "bProvision", p.bProvision);
  Text("chPACfilepath", p.chPACfilepath, sizeof(p.chPACfilepath));
  Int("\t", "bIntermediateCert", p.bIntermediateCert);
  Int("\t", "nServerNameRule", p.nServerNameRule);
  Text("chID", p.chID, sizeof(p.chID));
  Hidden("\t", "chPassword", TextLength(p.chPassword, sizeof(p.chPassword)));
  Text("chServerName", p.chServerName, sizeof(p.chServerName));
  Text("chDomainName", p.chDomainName, sizeof(p.chDomainName));
  // The PSK's hidden count comes from nPskKeyLen, clamped to chPskKey, and not from a terminator.
  // Example: nPskKeyLen 0 shows "<hidden, 0 bytes>".
  Hidden("\t", "chPskKey", std::min<size_t>(p.nPskKeyLen, sizeof(p.chPskKey)));
  Int("\t", "nIDModeIndex", p.nIDModeIndex);
  Int("\t", "nPskKeyLen", p.nPskKeyLen);
  Int("\t", "nPskKeyType", p.nPskKeyType);
  Int("\t", "nPasswordMode", p.nPasswordMode);

  Blob("CA_cert", p.CA_cert);
  Blob("user_cert", p.user_cert);
  // The EAP-FAST blob bytes print before their length line. Their count is dwLenEapFastConfigBlob
  // clamped to the array.
  const size_t eapBytes = std::min<size_t>(p.dwLenEapFastConfigBlob, sizeof(p.pEapFastConfigBlob));
  for (size_t i = 0; i < eapBytes; ++i)
    DebugPrint(kLevel, "[Stelvon] \t\tpEapFastConfigBlob[%d] = 0x%X\n", static_cast<int>(i), p.pEapFastConfigBlob[i]);
  Int("\t", "dwLenEapFastConfigBlob", p.dwLenEapFastConfigBlob);

  DebugPrint(kLevel, "[Stelvon] \tPROF_SSO ssoInfo:\n");
  Int("\t\t", "bUseSSO", p.ssoInfo.bUseSSO);
  Int("\t\t", "bAllowMachine", p.ssoInfo.bAllowMachine);
  Int("\t\t", "nLogon", p.ssoInfo.nLogon);

  Text("chUserCertPath", p.chUserCertPath, sizeof(p.chUserCertPath));
  // This line and the profile-name line below are formatted directly rather than through Text, so
  // they read "name= value" without the space before the equals sign.
  DebugPrint(kLevel, "[Stelvon] \tchASCertPath= %s\n", FieldText(p.chASCertPath, sizeof(p.chASCertPath)).c_str());
  Hidden("\t", "chPin", TextLength(p.chPin, sizeof(p.chPin)));
  Int("\t", "bIsWPS", p.bIsWPS);
  Int("\t", "bUseFragThre", p.bUseFragThre);
  Int("\t", "bUseRTSThre", p.bUseRTSThre);
  DebugPrint(kLevel, "[Stelvon] \tstrProfileName= %s\n", FieldText(p.strProfileName, sizeof(p.strProfileName)).c_str());
  Int("\t", "nProfileID", p.nProfileID);
  Int("\t", "bCacheUserInfo", p.bCacheUserInfo);
  DebugPrint(kLevel, "[Stelvon] <-- DumpWlanProfile\n");
}

// Prints the advanced configuration, with its embedded CCX block and its TRANSMIT_SETTING
// sub-record indented one level deeper.
void DumpAdvanceCfg(const ADVANCE_CONFIG_DATA* cfg) {
  if (!cfg || !Enabled()) return;
  const ADVANCE_CONFIG_DATA& c = *cfg;
  DebugPrint(kLevel, "[Stelvon] --> DumpAdvanceCfg\n");
  DebugPrint(kLevel, "[Stelvon] struct ADVANCE_CONFIG_DATA:\n");
  Int("\t", "BGProtection", c.BGProtection);
  CCX2Lines(c.CCX2Control);
  Int("\t", "CountryRegion", c.CountryRegion);
  Int("\t", "CountryRegionABand", c.CountryRegionABand);
  Int("\t", "ShowAuthStatus", c.ShowAuthStatus);
  const TRANSMIT_SETTING& t = c.TransmitSetting;
  DebugPrint(kLevel, "[Stelvon] \tTRANSMIT_SETTING TransmitSetting:\n");
  Int("\t\t", "PhyMode", t.PhyMode);
  Int("\t\t", "MCS", t.MCS);
  Int("\t\t", "BW", t.BW);
  Int("\t\t", "ShortGI", t.ShortGI);
  Int("\t\t", "STBC", t.STBC);
  Int("\t\t", "TRANSNO", t.TRANSNO);
  Int("\t\t", "HTMODE", t.HTMODE);
  Int("\t\t", "EXTCHA", t.EXTCHA);
  Int("\t\t", "LEGACYMODE", t.LEGACYMODE);
  Int("\t", "TransRate", c.TransRate);
  Int("\t", "TXBurst", c.TXBurst);
  Int("\t", "WirelessMode", c.WirelessMode);
  Int("\t", "EnableTcpWindowSize", c.EnableTcpWindowSize);
  DebugPrint(kLevel, "[Stelvon] <-- DumpAdvanceCfg\n");
}

// Prints the HT phy-mode sub-record two tabs deep, then the remaining fields one tab deep.
void DumpAdvanceOID(const ADVANCE_OID* oid) {
  if (!oid || !Enabled()) return;
  const ADVANCE_OID& o = *oid;
  DebugPrint(kLevel, "[Stelvon] --> DumpAdvanceOID\n");
  DebugPrint(kLevel, "[Stelvon] struct ADVANCE_OID:\n");
  DebugPrint(kLevel, "[Stelvon] \tOID_SET_HT_PHYMODE phyMode:\n");
  Int("\t\t", "PhyMode", o.phyMode.PhyMode);
  Int("\t\t", "TransmitNo", o.phyMode.TransmitNo);
  Int("\t\t", "HtMode", o.phyMode.HtMode);
  Int("\t\t", "ExtOffset", o.phyMode.ExtOffset);
  Int("\t\t", "MCS", o.phyMode.MCS);
  Int("\t\t", "BW", o.phyMode.BW);
  Int("\t\t", "STBC", o.phyMode.STBC);
  Int("\t\t", "SHORTGI", o.phyMode.SHORTGI);
  Int("\t", "nBGProtection", o.nBGProtection);
  Int("\t", "bTXBurst", o.bTXBurst);
  Int("\t", "CountryRegIndex11BG", o.CountryRegIndex11BG);
  Int("\t", "CountryRegIndex11A", o.CountryRegIndex11A);
  Int("\t", "KXphyMode", o.KXphyMode);
  Int("\t", "nTXRate", o.nTXRate);
  DebugPrint(kLevel, "[Stelvon] <-- DumpAdvanceOID\n");
}

void DumpWPSMode(const WPS_MODE* mode) {
  if (!mode || !Enabled()) return;
  const WPS_MODE& m = *mode;
  DebugPrint(kLevel, "[Stelvon] --> DumpWPSMode\n");
  DebugPrint(kLevel, "[Stelvon] struct WPS_MODE:\n");
  Int("\t", "WpsMode", static_cast<int>(m.WpsMode));
  // The PIN's byte count comes from WpsModePinLength, and only that count is logged.
  Hidden("\t", "PIN", WpsModePinLength(m));
  DebugPrint(kLevel, "[Stelvon] \tWpsSSID = %s\n", SsidText(m.WpsSSID).c_str());
  Mac("Bssid", m.Bssid);
  Int("\t", "Channel", m.Channel);
  Int("\t", "ConfigMode", m.ConfigMode);
  DebugPrint(kLevel, "[Stelvon] <-- DumpWPSMode\n");
}

void DumpOneWPSProfile(const WPS_CREDENTIAL* credential) {
  if (!credential || !Enabled()) return;
  CredentialLines(*credential);
}

void DumpWPSProfile(const WPS_PROFILE* profile) {
  if (!profile || !Enabled()) return;
  DebugPrint(kLevel, "[Stelvon] --> DumpWPSProfile\n");
  DebugPrint(kLevel, "[Stelvon] struct WPS_PROFILE:\n");
  Int("\t", "ProfileCnt", profile->ProfileCnt);
  DebugPrint(kLevel, "[Stelvon] \tstruct WPS_CREDENTIAL:\n");
  // ProfileCnt prints as given, but the loop stops at WPS_MAX_CREDENTIALS, so a larger count never
  // reads past Profile. A count of 0 prints only the header lines.
  const size_t n = std::min<size_t>(profile->ProfileCnt, WPS_MAX_CREDENTIALS);
  for (size_t i = 0; i < n; ++i) {
    DebugPrint(kLevel, "[Stelvon] \t\tProfile[%d]:\n", static_cast<int>(i));
    CredentialLines(profile->Profile[i]);
  }
  DebugPrint(kLevel, "[Stelvon] <-- DumpWPSProfile\n");
}
