// The simulated client driver library: the system's native WLAN service as the library
// reaches it: the conversions between the driver's and the service's numbering of
// authentication, encryption and network type, and connecting a stored profile by name.
#include <algorithm>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "world.h"

using vosim::Fmt;

namespace {

// The service's numbering.
constexpr ULONG kDot11AuthOpen = 1, kDot11AuthShared = 2, kDot11AuthWPA = 3, kDot11AuthWPAPSK = 4,
                kDot11AuthWPANone = 5, kDot11AuthRSNA = 6, kDot11AuthRSNAPSK = 7;
constexpr ULONG kDot11IhvStart = 0x80000000u;
constexpr ULONG kDot11CipherNone = 0, kDot11CipherTKIP = 2, kDot11CipherCCMP = 4, kDot11CipherWEP = 0x101;
constexpr ULONG kDot11BssInfrastructure = 1, kDot11BssIndependent = 2, kDot11BssAny = 3;
// The connection modes this service knows: a stored profile, or its temporary one.
constexpr ULONG kConnectProfile = 0, kConnectTemporaryProfile = 1;

struct Pair {
  ULONG ndis, dot11;
};
const Pair kAuth[] = {
    {Ndis802_11AuthModeOpen, kDot11AuthOpen},     {Ndis802_11AuthModeShared, kDot11AuthShared},
    {Ndis802_11AuthModeWPA, kDot11AuthWPA},       {Ndis802_11AuthModeWPAPSK, kDot11AuthWPAPSK},
    {Ndis802_11AuthModeWPANone, kDot11AuthWPANone}, {Ndis802_11AuthModeWPA2, kDot11AuthRSNA},
    {Ndis802_11AuthModeWPA2PSK, kDot11AuthRSNAPSK}, {VOWL_AUTH_WAPIPSK, kDot11IhvStart + VOWL_AUTH_WAPIPSK},
    {VOWL_AUTH_WAPICERT, kDot11IhvStart + VOWL_AUTH_WAPICERT}, {VOWL_AUTH_CCKM, kDot11IhvStart + VOWL_AUTH_CCKM},
};
// The variants "key absent" and "with management-frame protection" map to their cipher; the
// way back gives the plain value.
const Pair kCipher[] = {
    {Ndis802_11WEPEnabled, kDot11CipherWEP},      {Ndis802_11EncryptionDisabled, kDot11CipherNone},
    {Ndis802_11Encryption2Enabled, kDot11CipherTKIP}, {Ndis802_11Encryption3Enabled, kDot11CipherCCMP},
    {VOWL_ENCRY_SMS4, kDot11IhvStart + VOWL_ENCRY_SMS4}, {5, kDot11CipherTKIP},
    {7, kDot11CipherCCMP}, {VOWL_ENCRY_TKIP_MFP, kDot11CipherTKIP}, {VOWL_ENCRY_AES_MFP, kDot11CipherCCMP},
};
const Pair kNetwork[] = {
    {Ndis802_11IBSS, kDot11BssIndependent},
    {Ndis802_11Infrastructure, kDot11BssInfrastructure},
    {Ndis802_11AutoUnknown, kDot11BssAny},
};

// One value in the service's numbering (toDot11) or back in the driver's; 0 for a value the
// table does not hold.  The first pair of a service value is its plain driver value.
template <size_t N>
int Convert(const Pair (&table)[N], bool toDot11, ULONG value, ULONG* out) {
  if (!out) return 0;
  for (const Pair& p : table)
    if ((toDot11 ? p.ndis : p.dot11) == value) {
      *out = toDot11 ? p.dot11 : p.ndis;
      return 1;
    }
  return 0;
}

}  // namespace

extern "C" {

int VOWL_WlanConvertNdis2Dot11AuthType(ULONG value, ULONG* pResult) {
  VOSIM_ENTER(Fmt("%u", (unsigned)value));
  return Convert(kAuth, true, value, pResult);
}
int VOWL_WlanConvertNdis2Dot11EncryptType(ULONG value, ULONG* pResult) {
  VOSIM_ENTER(Fmt("%u", (unsigned)value));
  return Convert(kCipher, true, value, pResult);
}
int VOWL_WlanConvertNdis2Dot11NetworkType(ULONG value, ULONG* pResult) {
  VOSIM_ENTER(Fmt("%u", (unsigned)value));
  return Convert(kNetwork, true, value, pResult);
}
int VOWL_WlanConvertDot112NdisAuthType(ULONG value, ULONG* pResult) {
  VOSIM_ENTER(Fmt("%u", (unsigned)value));
  return Convert(kAuth, false, value, pResult);
}
int VOWL_WlanConvertDot112NdisEncryptType(ULONG value, ULONG* pResult) {
  VOSIM_ENTER(Fmt("%u", (unsigned)value));
  return Convert(kCipher, false, value, pResult);
}
int VOWL_WlanConvertDot112NdisNetworkType(ULONG value, ULONG* pResult) {
  VOSIM_ENTER(Fmt("%u", (unsigned)value));
  return Convert(kNetwork, false, value, pResult);
}

// The service connects the profile of that name to the network of that SSID, with the
// profile's keys; the security named must be the profile's.  In connection mode 0 the
// profile is a stored one; in mode 1 it is the temporary profile the service keeps from
// the last link made without a stored profile.
int VOWL_WlanConnect(const char* profileName, ULONG networkType, NDIS_802_11_SSID ssid, ULONG connectMode,
                     ULONG authType, ULONG encryptType) {
  const std::string name = profileName ? std::string(profileName, strnlen(profileName, 128)) : std::string();
  const size_t ssidLen = std::min<size_t>(ssid.SsidLength, 32);
  VOSIM_ENTER(Fmt("%s, %u, %s, %u, %u, %u", name.c_str(), (unsigned)networkType,
            std::string((const char*)ssid.Ssid, ssidLen).c_str(), (unsigned)connectMode, (unsigned)authType,
            (unsigned)encryptType));
  if (!w.Selected() || name.empty() || (connectMode != kConnectProfile && connectMode != kConnectTemporaryProfile))
    return 0;
  ULONG network = 0;
  if (!Convert(kNetwork, false, networkType, &network)) return 0;
  const bool temporary = connectMode == kConnectTemporaryProfile;
  const WLANPROFILE* found = nullptr;
  if (temporary) {
    if (name == w.temporaryProfileName) found = &w.temporaryProfile;
  } else {
    for (const auto& p : w.stored.profiles)
      if (std::string(p.strProfileName, strnlen(p.strProfileName, sizeof p.strProfileName)) == name) found = &p;
  }
  if (!found) return VOWL_ERROR_NO_PROFILE;
  WLANPROFILE settings = *found;
  ULONG profileAuth = 0, profileCipher = 0;
  if (!Convert(kAuth, true, settings.enumAuthenMode, &profileAuth) || profileAuth != authType ||
      !Convert(kCipher, true, settings.enumEncryStatus, &profileCipher) || profileCipher != encryptType)
    return 0;
  settings.SSID.SsidLength = (ULONG)ssidLen;
  memset(settings.SSID.Ssid, 0, sizeof settings.SSID.Ssid);
  memcpy(settings.SSID.Ssid, ssid.Ssid, ssidLen);
  w.StartConnect(settings, false, temporary ? nullptr : name.c_str());
  return VOWL_ERROR_SUCCESS;
}

}  // extern "C"
