// Value maps between the choices the client's pages offer and the values stored in the
// driver records (WLANPROFILE, ADVANCE_CONFIG_DATA, WPS_MODE), and the rule that turns the
// stored advanced configuration into the driver setting ADVANCE_OID.
//
// Every function here is pure: it reads its arguments and touches nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VoWLAPI.h"

// ---------------------------------------------------------------------------------------
// Authentication: the security page's list ids and the stored enumAuthenMode
// ---------------------------------------------------------------------------------------
enum VoAuthPageId : int {
  AUTH_PAGE_OPEN = 0,
  AUTH_PAGE_SHARED = 1,
  AUTH_PAGE_WPA = 3,
  AUTH_PAGE_WPAPSK = 4,
  AUTH_PAGE_WPA2 = 5,
  AUTH_PAGE_WPA2PSK = 6,
  AUTH_PAGE_WPANONE = 7,
  AUTH_PAGE_WAPIPSK = 8,
  AUTH_PAGE_WAPICERT = 9,
  AUTH_PAGE_CCKM = 10,
  AUTH_PAGE_14 = 11,    // stored 14; no list entry offers it
  AUTH_PAGE_8021X = 12, // 802.1X with dynamic WEP: stored 0 with b8021X = 1
};

// Stored enumAuthenMode for a page id; an id with no entry in the map stores 0 (open).
ULONG AuthPageIdToStored(int pageId);
// Page id shown for a stored profile: stored 0 with b8021X set and WEP encryption is
// AUTH_PAGE_8021X; a stored value outside the map shows as AUTH_PAGE_OPEN.
int AuthStoredToPageId(ULONG stored, BOOL b8021X, ULONG encryStored);
// The profile's b8021X for a page choice: 1 for AUTH_PAGE_8021X with WEP, and for WPA,
// WPA2 and CCKM in infrastructure mode; 0 otherwise.
BOOL AuthPageNeeds8021X(int authPageId, ULONG encryStored, ULONG networkType);
// The language key of a page id ("STR_WPA2PSK"); null for AUTH_PAGE_14 and unknown ids.
const char* AuthPageTextKey(int pageId);

// ---------------------------------------------------------------------------------------
// Encryption: page ids and the stored enumEncryStatus
// ---------------------------------------------------------------------------------------
enum VoEncryPageId : int {
  ENCRY_PAGE_NONE = 0,
  ENCRY_PAGE_WEP = 1,
  ENCRY_PAGE_TKIP = 2,
  ENCRY_PAGE_AES = 3,
  ENCRY_PAGE_SMS4 = 4,
  ENCRY_PAGE_TKIP_MFP = 5,
  ENCRY_PAGE_AES_MFP = 6,
};

// Stored value for a page id; any other id stores 1 (none).
ULONG EncryPageIdToStored(int pageId);
// Page id for a stored value; any other value shows as ENCRY_PAGE_NONE.
int EncryStoredToPageId(ULONG stored);
const char* EncryPageTextKey(int pageId);

// ---------------------------------------------------------------------------------------
// The other value sets of a profile
// ---------------------------------------------------------------------------------------
// Preamble (enumPreamType): the client writes only these two.
constexpr ULONG VO_PREAMBLE_LONG = 0;
constexpr ULONG VO_PREAMBLE_AUTO = 2;
// Power save (enumPSMode).
constexpr ULONG VO_PSMODE_CAM = 0;
constexpr ULONG VO_PSMODE_PSM = 1;
// WEP key format (WEPKeyNType) and the editor's length limits.
constexpr ULONG VO_WEPKEY_HEX = 0;
constexpr ULONG VO_WEPKEY_ASCII = 1;
constexpr size_t VO_WEPKEY_MAX_HEX = 26;
constexpr size_t VO_WEPKEY_MAX_ASCII = 13;
// Pre-shared key format (nPskKeyType).
constexpr ULONG VO_PSK_HEX = 0;
constexpr ULONG VO_PSK_ASCII = 1;
// Identity mode (nIDModeIndex).
constexpr ULONG VO_IDMODE_AUTH_ID = 0;
constexpr ULONG VO_IDMODE_MACHINE_ID = 1;
// Server-name rule (nServerNameRule).
constexpr ULONG VO_SERVERNAME_EXACT = 0;
constexpr ULONG VO_SERVERNAME_DOMAIN_SUFFIX = 1;
// Password mode of the generic token card (nPasswordMode); 2 and 3 on newer systems only.
constexpr ULONG VO_PWMODE_SOFT_TOKEN = 0;
constexpr ULONG VO_PWMODE_STATIC = 1;
constexpr ULONG VO_PWMODE_WINDOWS = 2;
constexpr ULONG VO_PWMODE_PROMPT = 3;
// Inner methods (enumTunnel, enumProvisioningTunnel).  PEAP and EAP-FAST use EAP type
// numbers; TTLS adds the library's own codes 71..73.
constexpr ULONG VO_INNER_EAP_MSCHAPV2 = 26;
constexpr ULONG VO_INNER_EAP_TLS = 13;
constexpr ULONG VO_INNER_EAP_GTC = 6;
constexpr ULONG VO_INNER_TTLS_CHAP = 72;
constexpr ULONG VO_INNER_TTLS_MSCHAP = 71;
constexpr ULONG VO_INNER_TTLS_MSCHAPV2 = 26;
constexpr ULONG VO_INNER_TTLS_PAP = 73;
constexpr ULONG VO_INNER_TTLS_EAP_MD5 = 4;
constexpr ULONG VO_PROVISIONING_DEFAULT = 26;

// One stored value with its language key.
struct VoValueText {
  ULONG value;
  const char* key;
};
// A value set in the order the pages list it.
struct VoValueSet {
  const VoValueText* items;
  size_t count;
};

VoValueSet PreambleValues();          // long, automatic
VoValueSet PowerSaveValues();         // CAM, PSM
VoValueSet TxPowerValues();           // 0 automatic .. 6 lowest
VoValueSet EapMethodValues();         // 0 PEAP .. 5 LEAP
VoValueSet PeapInnerValues();         // 26, 13, 6 (also EAP-FAST and its provisioning)
VoValueSet TtlsInnerValues();         // 72, 71, 26, 73, 4
VoValueSet PasswordModeValues();      // 0..3
VoValueSet IdModeValues();            // 0, 1
VoValueSet PskTypeValues();           // 0 hexadecimal, 1 ASCII

// The key of a value in a set; null when the value is not in the set.
const char* ValueTextKey(VoValueSet set, ULONG value);
// The position of a value in a set; -1 when it is not in the set.
int ValueIndex(VoValueSet set, ULONG value);

// ---------------------------------------------------------------------------------------
// Wireless mode from the advanced page's band choice
// ---------------------------------------------------------------------------------------
enum VoBandChoice : int {
  BAND_24GHZ = 0,     // STR_24GHZ
  BAND_5GHZ = 1,      // STR_5GHZ
  BAND_24GHZ5GHZ = 2, // STR_24GHZ5GHZ
};
// 0/9, 2/8, 3/5 for the three bands without/with 802.11n.  An unknown band gives the
// 2.4 GHz and 5 GHz mode.
ULONG WirelessModeFromBand(int band, bool with11n);
// The band and 802.11n flag of one of the six modes above; false (outputs untouched) for
// any other mode.
bool BandFromWirelessMode(ULONG mode, int* band, bool* with11n);
// Modes from PHY_11ABGN_MIXED upward are the 802.11n modes.
inline bool IsHtWirelessMode(ULONG mode) { return mode >= PHY_11ABGN_MIXED; }

// ---------------------------------------------------------------------------------------
// TRANSMIT_SETTING and the advanced driver setting
// ---------------------------------------------------------------------------------------
// Packs the advanced page's HT mode (0..3): 2 and 3 go to LEGACYMODE with HTMODE 0, 0 and
// 1 go to HTMODE with LEGACYMODE 0.  Values above 3 are taken modulo 4.
void PackHtMode(TRANSMIT_SETTING* ts, int htMode);
// The HT mode the word stands for: LEGACYMODE when it is 2 or 3, else HTMODE.
int UnpackHtMode(TRANSMIT_SETTING ts);

// The driver setting derived from a stored advanced configuration.
ADVANCE_OID BuildAdvanceOid(const ADVANCE_CONFIG_DATA& cfg);
// A profile's nCountryRegion: the 5 GHz region times 256 plus the 2.4 GHz region.
ULONG ProfileCountryRegion(const ADVANCE_CONFIG_DATA& cfg);

// ---------------------------------------------------------------------------------------
// WPS PIN bytes of WPS_MODE
// ---------------------------------------------------------------------------------------
// Stores a PIN of 4 or 8 ASCII digits: 8 digits fill the 8 bytes; 4 digits follow four
// 0xFF bytes.  Anything else (other length, non-digit) is refused: false, bytes untouched.
bool SetWpsModePin(WPS_MODE* mode, const char* pin);
// The number of PIN digits the bytes hold: 8, 4 (after four 0xFF bytes), or the length
// of the leading run of non-zero bytes for any other content (0 for push button).
size_t WpsModePinLength(const WPS_MODE& mode);
