// The site survey's scan list: rows, sort, texts.
#include "SiteSurveyList.h"

#include <cstdio>

#include "ScanReposit.h"
#include "vcl_core.h"

namespace {

constexpr size_t kSsidOffset = offsetof(NDIS_WLAN_BSSID_EX, Ssid);
constexpr size_t kRatesOffset = offsetof(NDIS_WLAN_BSSID_EX, SupportedRates);

// Entries sit at arbitrary byte offsets in the scan buffer, so the value is copied out with memcpy
// instead of being read through a possibly misaligned uint32_t pointer.
uint32_t ReadU32(const BYTE* p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t SequenceLength(unsigned char c) {
  // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a valid sequence, so each counts as a
  // one-byte character; for example, 0xC3 gives 2 and 0xE9 gives 3.
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::vector<const BYTE*> SurveyEntries(const BYTE* list, size_t size) {
  std::vector<const BYTE*> out;
  VoBssidListWalk walk(list, size);
  while (walk.Next()) out.push_back(walk.Entry());
  return out;
}

std::string SurveyEntrySsid(const BYTE* entry) {
  // The entry's SSID field is a 32-bit length followed by the name bytes; a length of 40 still
  // reads only 32 bytes.
  const uint32_t len = std::min<uint32_t>(ReadU32(entry + kSsidOffset), 32);
  return std::string(reinterpret_cast<const char*>(entry + kSsidOffset + 4), len);
}

// C++ division truncates toward zero, so the sign is kept: -105 gives -4, and 250 gives 48.
int32_t SurveySignal(int32_t rssi) { return rssi % 101; }

bool SurveyGOnly(const BYTE* entry) {
  if (ReadU32(entry + offsetof(NDIS_WLAN_BSSID_EX, NetworkTypeInUse)) != 3) return false;
  // Only the first 16 rate bytes are examined.
  for (int i = 0; i < 16; ++i) {
    const BYTE r = entry[kRatesOffset + i];
    if (r == 0x8C || r == 0x92 || r >= 0x98) return true;
  }
  return false;
}

// The class library's comparison without regard to case (ASCII letters folded to upper case):
// "[", "\\", "]", "^", "_" and "`" sort after the letters.
int SurveyCompareSsid(const std::string& a, const std::string& b) { return CompareText(a, b); }

void SurveySortByKeys(BYTE* list, size_t size, const std::vector<const BYTE*>& entries, std::vector<size_t>& order) {
  std::vector<BYTE> sorted(4, 0);
  uint32_t copied = 0;
  for (size_t i : order) {
    const BYTE* e = entries[i];
    // An entry's first 32-bit field is its total length, so the entry is copied whole.
    const uint32_t len = ReadU32(e);
    if (sorted.size() + len > size) break;  // cannot happen: the walk checked every length
    sorted.insert(sorted.end(), e, e + len);
    ++copied;
  }
  memcpy(sorted.data(), &copied, sizeof copied);
  VoScanBufferStore(list, size, sorted.data(), sorted.size());
}

void SurveyRowImages(const _SITE_SURVEY_INFO_EX& item, int images[SurveyColumnCount]) {
  // Columns 1, 3 and 9 never receive a picture here and stay SurveyIconNone.
  for (int i = 0; i < SurveyColumnCount; ++i) images[i] = SurveyIconNone;
  images[0] = item.bConnected == 1 ? SurveyIconConnected : SurveyIconBlank;
  images[2] = item.nInfrastructureMode == 1 ? SurveyIconInfrastructure : SurveyIconAdhoc;
  if (item.nNetworkTypeInUse == 2) images[4] = SurveyIcon11A;
  if (item.bGOnly == 0 && (item.nNetworkTypeInUse == 0 || item.nNetworkTypeInUse == 1 || item.nNetworkTypeInUse == 3))
    images[5] = SurveyIcon11B;
  if (item.nNetworkTypeInUse == 3) images[6] = SurveyIcon11G;
  if (item.b80211n == 1) images[7] = SurveyIcon11N;
  // For a secured network, WAPI takes precedence over WPS, and WPS over the plain lock. An open
  // network that advertises WPS still shows the WPS picture.
  if (item.bSecurity)
    images[8] = item.nWapiType > 0 ? SurveyIconWapi : item.bWpsIE == 1 ? SurveyIconWps : SurveyIconSecured;
  else if (item.bWpsIE == 1)
    images[8] = SurveyIconWps;
}

std::string SurveySignalText(int percent) {
  char b[32];
  // Right-aligned in five places, so 87 becomes "   87%".
  snprintf(b, sizeof b, "%5d%%", percent);
  return b;
}

uint32_t SurveySecurityType(uint32_t a) {
  // Exact values are tested before combinations, so a plain IE_AUTH_WPA gives 1. IE_AUTH_WPA
  // together with IE_AUTH_WPA2 falls through to the combined test and gives 4.
  if (a == IE_AUTH_WPANONE) return 3;
  if (a == IE_AUTH_WPA) return 1;
  if (a == IE_AUTH_WPAPSK) return 2;
  if (a == IE_AUTH_WPA2) return 4;
  if ((a & IE_AUTH_WPA) && (a & IE_AUTH_WPA2)) return 4;
  if (a == IE_AUTH_WPA2PSK || a == IE_AUTH_WPA2NONE) return 5;
  if ((a & IE_AUTH_WPAPSK) && (a & IE_AUTH_WPA2PSK)) return 5;
  if (a == IE_AUTH_WAPIPSK) return 6;
  if (a == IE_AUTH_WAPICERT) return 7;
  return 0;
}

std::string SurveyAuthText(uint32_t dwAuthBits, uint32_t bCCKM, uint32_t dwCipherBits) {
  std::string t;
  // Only exact values match, so any other combination leaves the base text empty; for example, 3
  // with CCKM gives "+CCKM".
  switch (dwAuthBits) {
    case 0: t = "Open"; break;
    case 1: t = "WPA"; break;
    case 2: t = "WPA-PSK"; break;
    case 4: t = "WPA-NONE"; break;
    case 8: t = "WPA2"; break;
    case 9: t = "WPA+WPA2"; break;
    case 16: t = "WPA2-PSK"; break;
    case 18: t = "WPA-PSK+WPA2-PSK"; break;
    case 32: t = "WPA2-NONE"; break;
    case 64: t = "WAPI-PSK"; break;
    case 128: t = "WAPI-CERT"; break;
    default: break;
  }
  if (bCCKM == 1) t += "+CCKM";
  if (dwCipherBits & IE_CIPHER_WEP) t += "/Shared";
  return t;
}

std::string SurveyEncryptionText(uint32_t c, uint32_t privacy) {
  // With no cipher bits, the privacy flag alone decides between "WEP" and "NONE".
  if (c == 0) return privacy ? "WEP" : "NONE";
  std::string t;
  if (c & IE_CIPHER_WEP) t += "WEP+";
  if (c & IE_CIPHER_TKIP) t += "TKIP+";
  if (c & IE_CIPHER_AES) t += "AES+";
  if (c & IE_CIPHER_SMS4) t += "SMS+";
  // Drops the trailing '+', so TKIP together with AES gives "TKIP+AES".
  if (!t.empty()) t.pop_back();
  return t;
}

std::string SurveyCutText(const std::string& text, size_t longerThan, size_t keep) {
  // Count characters, remembering where the keep-th one ends.
  size_t chars = 0, cut = text.size();
  for (size_t i = 0; i < text.size();) {
    // The min stops a sequence cut short at the end of the text from stepping past it.
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    i += n;
    ++chars;
    if (chars == keep) cut = i;
  }
  // A 17-character SSID with longerThan 16 and keep 15 becomes its first 15 characters followed by
  // "..".
  if (chars <= longerThan) return text;
  return text.substr(0, cut) + "..";
}
