// Value maps between page choices and stored record values.
#include "RecordMaps.h"

#include <cstring>
#include <iterator>

namespace {

// One row of the authentication map: the security page's list id, the value the profile stores,
// and the language key of its caption, which may be null.
struct AuthEntry {
  int pageId;
  ULONG stored;
  const char* key;
};

// Page id 12 (802.1X with dynamic WEP) is stored as open with b8021X set.
constexpr AuthEntry kAuth[] = {
    {AUTH_PAGE_OPEN, Ndis802_11AuthModeOpen, "STR_OPENSYSTEM"},
    {AUTH_PAGE_8021X, Ndis802_11AuthModeOpen, "STR_8021X"},
    {AUTH_PAGE_SHARED, Ndis802_11AuthModeShared, "STR_SHARED"},
    {AUTH_PAGE_WPA, Ndis802_11AuthModeWPA, "STR_WPA"},
    {AUTH_PAGE_WPAPSK, Ndis802_11AuthModeWPAPSK, "STR_WPAPSK"},
    {AUTH_PAGE_WPANONE, Ndis802_11AuthModeWPANone, "STR_WPANONE"},
    {AUTH_PAGE_WPA2, Ndis802_11AuthModeWPA2, "STR_WPA2"},
    {AUTH_PAGE_WPA2PSK, Ndis802_11AuthModeWPA2PSK, "STR_WPA2PSK"},
    {AUTH_PAGE_WAPIPSK, VOWL_AUTH_WAPIPSK, "STR_WAPIPSK"},
    {AUTH_PAGE_WAPICERT, VOWL_AUTH_WAPICERT, "STR_WAPICA"},
    {AUTH_PAGE_CCKM, VOWL_AUTH_CCKM, "STR_CCKM"},
    {AUTH_PAGE_14, VOWL_AUTH_14, nullptr},
};

// One row of the encryption map, laid out like AuthEntry.
struct EncryEntry {
  int pageId;
  ULONG stored;
  const char* key;
};

constexpr EncryEntry kEncry[] = {
    {ENCRY_PAGE_NONE, Ndis802_11EncryptionDisabled, "STR_NONE"},
    {ENCRY_PAGE_WEP, Ndis802_11WEPEnabled, "STR_WEP"},
    {ENCRY_PAGE_TKIP, Ndis802_11Encryption2Enabled, "STR_TKIP"},
    {ENCRY_PAGE_AES, Ndis802_11Encryption3Enabled, "STR_AES"},
    {ENCRY_PAGE_SMS4, VOWL_ENCRY_SMS4, "STR_SMS4"},
    {ENCRY_PAGE_TKIP_MFP, VOWL_ENCRY_TKIP_MFP, "STR_TKIP_MFP"},
    {ENCRY_PAGE_AES_MFP, VOWL_ENCRY_AES_MFP, "STR_AES_MFP"},
};

constexpr VoValueText kPreamble[] = {{VO_PREAMBLE_LONG, "STR_LONGPREAMBLE"}, {VO_PREAMBLE_AUTO, "STR_AUTO"}};
constexpr VoValueText kPowerSave[] = {{VO_PSMODE_CAM, "STR_CAM"}, {VO_PSMODE_PSM, "STR_PSM"}};
// The position of each entry equals its value, so for transmit power the list index and the stored
// value are the same number.
constexpr VoValueText kTxPower[] = {{0, "STR_AUTO"},         {1, "STR_100PERCENT"}, {2, "STR_75PERCENT"},
                                    {3, "STR_50PERCENT"},    {4, "STR_25PERCENT"},  {5, "STR_10PERCENT"},
                                    {6, "STR_LOWEST"}};
constexpr VoValueText kEapMethod[] = {{VOWL_EAP_PEAP, "STR_8021X_EAP_PEAP"},
                                      {VOWL_EAP_TLS, "STR_8021X_EAP_TLS_SMART_CARD"},
                                      {VOWL_EAP_TTLS, "STR_8021X_EAP_TTLS"},
                                      {VOWL_EAP_FAST, "STR_8021X_EAP_EAP_FAST"},
                                      {VOWL_EAP_MD5, "STR_8021X_EAP_MD5"},
                                      {VOWL_EAP_LEAP, "STR_8021X_EAP_LEAP"}};
constexpr VoValueText kPeapInner[] = {{VO_INNER_EAP_MSCHAPV2, "STR_EAP_MSCHAP_V2"},
                                      {VO_INNER_EAP_TLS, "STR_EAP_TLS_SMART_CARD"},
                                      {VO_INNER_EAP_GTC, "STR_GENERIC_TOKEN_CARD"}};
// The values are not in ascending order, and 26 also appears in the PEAP set under another key, so
// callers go through ValueIndex rather than using a value as a position.
constexpr VoValueText kTtlsInner[] = {{VO_INNER_TTLS_CHAP, "STR_CHAP"},
                                      {VO_INNER_TTLS_MSCHAP, "STR_MS_CHAP"},
                                      {VO_INNER_TTLS_MSCHAPV2, "STR_MS_CHAP_V2"},
                                      {VO_INNER_TTLS_PAP, "STR_PAP"},
                                      {VO_INNER_TTLS_EAP_MD5, "STR_EAP_MD5"}};
constexpr VoValueText kPasswordMode[] = {{VO_PWMODE_SOFT_TOKEN, "STR_SOFT_TOKEN"},
                                         {VO_PWMODE_STATIC, "STR_STAIC_PASSWORD"},
                                         {VO_PWMODE_WINDOWS, "STR_RADIO_WINDOWS_PASSWORD"},
                                         {VO_PWMODE_PROMPT, "STR_RADIO_PROMPT_PASSWORD"}};
constexpr VoValueText kIdMode[] = {{VO_IDMODE_AUTH_ID, "STR_AUTH_ID"}, {VO_IDMODE_MACHINE_ID, "STR_MACHINE_ID"}};
constexpr VoValueText kPskType[] = {{VO_PSK_HEX, "STR_PSK_HEXA"}, {VO_PSK_ASCII, "STR_PSK_ASCII"}};

// Taking the array by reference lets N be deduced as its element count; the set points into static
// storage, so it stays valid after the call.
template <size_t N>
constexpr VoValueSet SetOf(const VoValueText (&items)[N]) {
  return VoValueSet{items, N};
}

struct BandMode {
  int band;
  bool with11n;
  ULONG mode;
};
// Each band and 802.11n pair appears once, so the lookups below match at most one row in each
// direction.
constexpr BandMode kBandModes[] = {
    {BAND_24GHZ, false, PHY_11BG_MIXED},     {BAND_24GHZ, true, PHY_11BGN_MIXED},
    {BAND_5GHZ, false, PHY_11A},             {BAND_5GHZ, true, PHY_11AN_MIXED},
    {BAND_24GHZ5GHZ, false, PHY_11ABG_MIXED}, {BAND_24GHZ5GHZ, true, PHY_11ABGN_MIXED},
};

}  // namespace

// The first matching row wins, so page id 12 stores open just like id 0; an id absent from the
// table, such as 2, also stores open.
ULONG AuthPageIdToStored(int pageId) {
  for (const AuthEntry& e : kAuth)
    if (e.pageId == pageId) return e.stored;
  return Ndis802_11AuthModeOpen;
}

// Two rows store open, so the loop skips the 802.1X row and a plain open profile maps to
// AUTH_PAGE_OPEN; for example, open with b8021X 1 and WEP gives 12, but open with b8021X 1 and
// TKIP gives 0.
int AuthStoredToPageId(ULONG stored, BOOL b8021X, ULONG encryStored) {
  if (stored == Ndis802_11AuthModeOpen && b8021X && encryStored == Ndis802_11WEPEnabled) return AUTH_PAGE_8021X;
  for (const AuthEntry& e : kAuth)
    if (e.stored == stored && e.pageId != AUTH_PAGE_8021X) return e.pageId;
  return AUTH_PAGE_OPEN;
}

// For example, WPA in ad hoc mode gives 0, while WPA in infrastructure mode gives 1.
BOOL AuthPageNeeds8021X(int authPageId, ULONG encryStored, ULONG networkType) {
  if (authPageId == AUTH_PAGE_8021X) return encryStored == Ndis802_11WEPEnabled ? 1 : 0;
  if (authPageId == AUTH_PAGE_WPA || authPageId == AUTH_PAGE_WPA2 || authPageId == AUTH_PAGE_CCKM)
    return networkType == Ndis802_11Infrastructure ? 1 : 0;
  return 0;
}

// Returns null both for ids absent from the table and for AUTH_PAGE_14, whose row carries a null
// key.
const char* AuthPageTextKey(int pageId) {
  for (const AuthEntry& e : kAuth)
    if (e.pageId == pageId) return e.key;
  return nullptr;
}

ULONG EncryPageIdToStored(int pageId) {
  for (const EncryEntry& e : kEncry)
    if (e.pageId == pageId) return e.stored;
  return Ndis802_11EncryptionDisabled;
}

// This is a linear scan taking the first row with that stored value, falling back to
// ENCRY_PAGE_NONE.
int EncryStoredToPageId(ULONG stored) {
  for (const EncryEntry& e : kEncry)
    if (e.stored == stored) return e.pageId;
  return ENCRY_PAGE_NONE;
}

const char* EncryPageTextKey(int pageId) {
  for (const EncryEntry& e : kEncry)
    if (e.pageId == pageId) return e.key;
  return nullptr;
}

VoValueSet PreambleValues() { return SetOf(kPreamble); }
VoValueSet PowerSaveValues() { return SetOf(kPowerSave); }
VoValueSet TxPowerValues() { return SetOf(kTxPower); }
VoValueSet EapMethodValues() { return SetOf(kEapMethod); }
VoValueSet PeapInnerValues() { return SetOf(kPeapInner); }
VoValueSet TtlsInnerValues() { return SetOf(kTtlsInner); }
VoValueSet PasswordModeValues() { return SetOf(kPasswordMode); }
VoValueSet IdModeValues() { return SetOf(kIdMode); }
VoValueSet PskTypeValues() { return SetOf(kPskType); }

// Uses ValueIndex, so a value missing from the set yields null instead of indexing past the array.
const char* ValueTextKey(VoValueSet set, ULONG value) {
  int i = ValueIndex(set, value);
  return i < 0 ? nullptr : set.items[i].key;
}

int ValueIndex(VoValueSet set, ULONG value) {
  for (size_t i = 0; i < set.count; ++i)
    if (set.items[i].value == value) return static_cast<int>(i);
  return -1;
}

// For example, band 1 with 802.11n gives PHY_11AN_MIXED; an unknown band, such as 7, falls through
// to the dual-band mode with or without 802.11n.
ULONG WirelessModeFromBand(int band, bool with11n) {
  for (const BandMode& b : kBandModes)
    if (b.band == band && b.with11n == with11n) return b.mode;
  return with11n ? PHY_11ABGN_MIXED : PHY_11ABG_MIXED;
}

// Either output pointer may be null, and that output is then skipped.
bool BandFromWirelessMode(ULONG mode, int* band, bool* with11n) {
  for (const BandMode& b : kBandModes) {
    if (b.mode != mode) continue;
    if (band) *band = b.band;
    if (with11n) *with11n = b.with11n;
    return true;
  }
  return false;
}

// Masking with 3 keeps only the low two bits: 6 becomes 2 (LEGACYMODE 2, HTMODE 0), 5 becomes 1
// (HTMODE 1), and -1 becomes 3 through the unsigned cast.
void PackHtMode(TRANSMIT_SETTING* ts, int htMode) {
  if (!ts) return;
  const unsigned v = static_cast<unsigned>(htMode) & 3u;
  if (v >= 2) {
    ts->LEGACYMODE = v;
    ts->HTMODE = 0;
  } else {
    ts->HTMODE = v;
    ts->LEGACYMODE = 0;
  }
}

// A LEGACYMODE of 1 is ignored here, and HTMODE is returned.
int UnpackHtMode(TRANSMIT_SETTING ts) {
  if (ts.LEGACYMODE == 2 || ts.LEGACYMODE == 3) return static_cast<int>(ts.LEGACYMODE);
  return static_cast<int>(ts.HTMODE);
}

// Zeroing first leaves every field not assigned below, padding included, at zero; the UCHAR casts
// keep only the low byte of each value.
ADVANCE_OID BuildAdvanceOid(const ADVANCE_CONFIG_DATA& cfg) {
  ADVANCE_OID oid;
  memset(&oid, 0, sizeof(oid));
  const TRANSMIT_SETTING ts = cfg.TransmitSetting;
  oid.phyMode.PhyMode = ts.PhyMode;
  oid.phyMode.TransmitNo = static_cast<UCHAR>(ts.TRANSNO);
  oid.phyMode.HtMode = static_cast<UCHAR>(UnpackHtMode(ts));
  oid.phyMode.ExtOffset = static_cast<UCHAR>(ts.EXTCHA);
  oid.phyMode.MCS = static_cast<UCHAR>(ts.MCS);
  // Bandwidth is forced to 0 whenever the packed HT mode is the legacy value 2.
  oid.phyMode.BW = ts.LEGACYMODE == 2 ? 0 : static_cast<UCHAR>(ts.BW);
  oid.phyMode.STBC = static_cast<UCHAR>(ts.STBC);
  oid.phyMode.SHORTGI = static_cast<UCHAR>(ts.ShortGI);
  oid.nBGProtection = cfg.BGProtection;
  oid.bTXBurst = cfg.TXBurst;
  oid.CountryRegIndex11BG = cfg.CountryRegion;
  oid.CountryRegIndex11A = cfg.CountryRegionABand;
  oid.KXphyMode = cfg.WirelessMode;
  oid.nTXRate = cfg.TransRate;
  return oid;
}

// For example, a 5 GHz region of 7 and a 2.4 GHz region of 5 give 7 * 256 + 5 = 1797.
ULONG ProfileCountryRegion(const ADVANCE_CONFIG_DATA& cfg) {
  return cfg.CountryRegionABand * 256u + cfg.CountryRegion;
}

// All checks run before any byte is written, so a refused PIN leaves the record as it was; strnlen
// stops at 9, so any longer string counts as 9 and is refused.
bool SetWpsModePin(WPS_MODE* mode, const char* pin) {
  if (!mode || !pin) return false;
  const size_t n = strnlen(pin, 9);
  if (n != 4 && n != 8) return false;
  for (size_t i = 0; i < n; ++i)
    if (pin[i] < '0' || pin[i] > '9') return false;
  // For example, "1234" becomes FF FF FF FF '1' '2' '3' '4'; neither form is zero-terminated.
  if (n == 4) {
    memset(mode->PIN, 0xFF, 4);
    memcpy(mode->PIN + 4, pin, 4);
  } else {
    memcpy(mode->PIN, pin, 8);
  }
  return true;
}

// Four leading 0xFF bytes mean 4 whatever follows; otherwise the count stops at the first zero
// byte or at the array's end, so eight digits give 8 and an all-zero PIN gives 0.
size_t WpsModePinLength(const WPS_MODE& mode) {
  if (mode.PIN[0] == 0xFF && mode.PIN[1] == 0xFF && mode.PIN[2] == 0xFF && mode.PIN[3] == 0xFF) return 4;
  size_t n = 0;
  while (n < sizeof(mode.PIN) && mode.PIN[n] != 0) ++n;
  return n;
}
