// The site survey's scan list: the rows built from a scan-list buffer, the sort of that
// buffer, and the texts and pictures of a row and of the selected network's details.
//
// Every walk over a buffer goes through VoBssidListWalk: it stops at the count, at the end
// of the buffer, at an entry shorter than its fixed part and at an entry whose length
// overruns; nothing after such an entry is read.  Rows are built from the entries the walk
// yields, so row n is the n-th well-formed entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VoCommon.h"
#include "VoWlLib.h"

// One network row of the site survey.
struct _SITE_SURVEY_INFO_EX {
  uint32_t nInfrastructureMode = 0;
  uint32_t nNetworkTypeInUse = 0;
  // Rssi modulo 101 with the sign of Rssi (-105 gives -4); the signal sort uses the raw value.
  int32_t nSignal = 0;
  std::string strSSID;
  std::string strChannel;
  uint32_t bConnected = 0;
  uint32_t bSecurity = 0;
  uint32_t bWpsIE = 0;
  uint32_t b80211n = 0;
  uint32_t bGOnly = 0;
  // 0 none, 1 WAPI-PSK, 2 WAPI-CERT.
  uint32_t nWapiType = 0;
};

// Sort orders of the network list.
enum { SurveySortSSID = 0, SurveySortChannel = 1, SurveySortSignal = 2 };

// Pictures of the site survey's image list.
enum {
  SurveyIconConnected = 0,
  SurveyIconCross = 1,
  SurveyIconAdhoc = 2,
  SurveyIconInfrastructure = 3,
  SurveyIcon11A = 4,
  SurveyIcon11B = 5,
  SurveyIcon11G = 6,
  SurveyIcon11N = 7,
  SurveyIconSecured = 8,
  SurveyIconWapi = 9,
  SurveyIconWps = 10,
  SurveyIconBlank = 11,  // no picture: draws nothing
  SurveyIconNone = -1,
};

// Number of columns of the list and the cell of the signal text.
constexpr int SurveyColumnCount = 10;

// The entries of a buffer as the walk yields them (pointers into the buffer).
std::vector<const BYTE*> SurveyEntries(const BYTE* list, size_t size);

// The SSID of an entry: its first SsidLength bytes, at most 32.
std::string SurveyEntrySsid(const BYTE* entry);
// Rssi modulo 101 with its sign, as truncating division gives it.
int32_t SurveySignal(int32_t rssi);
// Whether a 2.4 GHz OFDM entry has an OFDM rate in its basic rate set (0x8C, 0x92 or from
// 0x98 on).
bool SurveyGOnly(const BYTE* entry);

// Sorts the entries of the buffer in place by SSID (without regard to ASCII case,
// ascending), channel (ascending, a frequency without a channel first) or raw Rssi
// (strongest first).  Equal keys keep their order.  The rewritten buffer holds only the
// well-formed entries, its count is the number of entries written, and the rest of the
// buffer is zero (cleared as VoScanBufferClear does: the buffer is a scan buffer or heap
// memory).  Nothing happens to an empty buffer.  channelOf maps a frequency in kHz to its
// channel (-1 when none).
template <class ChannelOf>
void SurveySortList(BYTE* list, size_t size, int mode, ChannelOf channelOf);

// The item of one entry.  channelOf as above; parse fills the IE_INFO of the entry.
template <class ChannelOf, class Parse>
_SITE_SURVEY_INFO_EX SurveyBuildItem(const BYTE* entry, ChannelOf channelOf, Parse parse);

// Cell pictures of a row, column by column (column 0 is the connected mark).
void SurveyRowImages(const _SITE_SURVEY_INFO_EX& item, int images[SurveyColumnCount]);
// "%5d%%" of a percentage.
std::string SurveySignalText(int percent);

// The scan security type of the authentication bits (0 none ... 7 WAPI-CERT).
uint32_t SurveySecurityType(uint32_t dwAuthBits);
// Details of the selected network.
std::string SurveyAuthText(uint32_t dwAuthBits, uint32_t bCCKM, uint32_t dwCipherBits);
// Cipher bits outside the known ones add nothing; when nothing is left the text is empty.
std::string SurveyEncryptionText(uint32_t dwCipherBits, uint32_t privacy);
// A text longer than `longerThan` characters becomes its first `keep` characters and "..";
// characters are whole UTF-8 sequences.
std::string SurveyCutText(const std::string& text, size_t longerThan, size_t keep);

// ---------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------
void SurveySortByKeys(BYTE* list, size_t size, const std::vector<const BYTE*>& entries, std::vector<size_t>& order);
int SurveyCompareSsid(const std::string& a, const std::string& b);

template <class ChannelOf>
void SurveySortList(BYTE* list, size_t size, int mode, ChannelOf channelOf) {
  const std::vector<const BYTE*> entries = SurveyEntries(list, size);
  if (entries.empty()) return;
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (mode == SurveySortSSID) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const BYTE* e : entries) keys.push_back(SurveyEntrySsid(e));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return SurveyCompareSsid(keys[a], keys[b]) < 0; });
  } else {
    std::vector<int64_t> keys;
    keys.reserve(entries.size());
    for (const BYTE* e : entries) {
      const auto* b = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(e);
      if (mode == SurveySortChannel) {
        ULONG kHz;
        memcpy(&kHz, &b->Configuration.DSConfig, sizeof kHz);
        keys.push_back(channelOf(kHz));
      } else {
        LONG rssi;
        memcpy(&rssi, &b->Rssi, sizeof rssi);
        keys.push_back(-static_cast<int64_t>(rssi));  // strongest first
      }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  }
  SurveySortByKeys(list, size, entries, order);
}

template <class ChannelOf, class Parse>
_SITE_SURVEY_INFO_EX SurveyBuildItem(const BYTE* entry, ChannelOf channelOf, Parse parse) {
  NDIS_WLAN_BSSID_EX fixed;
  memcpy(&fixed, entry, NDIS_WLAN_BSSID_EX_HEADER);
  _SITE_SURVEY_INFO_EX item;
  item.nInfrastructureMode = fixed.InfrastructureMode;
  item.nNetworkTypeInUse = fixed.NetworkTypeInUse;
  item.nSignal = SurveySignal(fixed.Rssi);
  item.strSSID = SurveyEntrySsid(entry);
  const int channel = channelOf(fixed.Configuration.DSConfig);
  if (channel != -1) item.strChannel = std::to_string(static_cast<unsigned>(channel));
  item.bGOnly = SurveyGOnly(entry) ? 1 : 0;
  IE_INFO ie;
  memset(&ie, 0, sizeof ie);
  parse(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(entry), &ie);
  item.bSecurity = (fixed.Privacy || ie.dwAuthBits || ie.dwCipherBits) ? 1 : 0;
  if (item.bSecurity && (ie.dwAuthBits & IE_AUTH_WAPIPSK)) item.nWapiType = 1;
  else if (item.bSecurity && (ie.dwAuthBits & IE_AUTH_WAPICERT)) item.nWapiType = 2;
  item.bWpsIE = ie.bWpsIE;
  item.b80211n = ie.ie80211N.b80211n;
  return item;
}
