// Scan-list buffers for the site-survey tests: entries in the layout the driver library
// writes, built field by field, and lists of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VoWLAPI.h"

// The survey windows' scenario networks: open, WPA2-PSK on 5 GHz, WEP and an ad hoc peer.
inline constexpr char kNetworks[] =
    "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
    "[Network1]\nSSID=corvane lab\nBSSID=00:1C:F0:10:00:02\nChannel=36\nSignal=-70\nSecurity=WPA2PSK\n"
    "Cipher=AES\nKey=lab-secret\nN=1\n"
    "[Network2]\nSSID=Backyard\nBSSID=00:1C:F0:10:00:03\nChannel=11\nSignal=-60\nSecurity=WEP\nKey=1A2B3C4D5E\n"
    "[Network3]\nSSID=AdHocPeer\nBSSID=02:1C:F0:10:00:04\nChannel=6\nSignal=-80\nSecurity=Open\nAdHoc=1\n";

struct SurveyNet {
  std::string ssid;
  BYTE id = 1;  // last byte of the BSSID
  ULONG kHz = 2437000;
  LONG rssi = -50;
  ULONG netType = 3;  // OFDM 2.4 GHz
  ULONG infra = 1;
  ULONG privacy = 0;
  std::vector<BYTE> rates{0x82, 0x84, 0x8B, 0x96};
  uint32_t ieBytes = 12;
};

inline std::vector<BYTE> SurveyEntry(const SurveyNet& n) {
  std::vector<BYTE> e(NDIS_WLAN_BSSID_EX_HEADER + n.ieBytes, 0);
  auto* b = reinterpret_cast<NDIS_WLAN_BSSID_EX*>(e.data());
  b->Length = static_cast<ULONG>(e.size());
  const BYTE mac[6] = {0x00, 0x1C, 0xF0, 0x33, 0x44, n.id};
  memcpy(b->MacAddress, mac, 6);
  b->Ssid.SsidLength = static_cast<ULONG>(std::min<size_t>(n.ssid.size(), 32));
  memcpy(b->Ssid.Ssid, n.ssid.data(), b->Ssid.SsidLength);
  b->Privacy = n.privacy;
  b->Rssi = n.rssi;
  b->NetworkTypeInUse = n.netType;
  b->Configuration.DSConfig = n.kHz;
  b->InfrastructureMode = n.infra;
  memcpy(b->SupportedRates, n.rates.data(), std::min<size_t>(n.rates.size(), 16));
  b->IELength = n.ieBytes;
  return e;
}

// A list buffer of `size` bytes holding the entries; the count is the number of entries
// unless `count` says otherwise.
inline std::vector<BYTE> SurveyList(const std::vector<std::vector<BYTE>>& entries, size_t size = 65536,
                                    int64_t count = -1) {
  std::vector<BYTE> list(size, 0);
  const uint32_t n = count < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(count);
  memcpy(list.data(), &n, 4);
  size_t at = 4;
  for (const auto& e : entries) {
    if (at + e.size() > size) break;
    memcpy(list.data() + at, e.data(), e.size());
    at += e.size();
  }
  return list;
}

// 2.4 GHz channels 1..14 and 5 GHz channels; anything else has none (-1).
inline int SurveyChannelOf(ULONG kHz) {
  const ULONG mhz = kHz / 1000;
  if (kHz % 1000) return -1;
  if (mhz == 2484) return 14;
  if (mhz >= 2412 && mhz <= 2472 && (mhz - 2407) % 5 == 0) return static_cast<int>((mhz - 2407) / 5);
  if (mhz >= 5170 && mhz <= 5825 && mhz % 5 == 0) return static_cast<int>((mhz - 5000) / 5);
  return -1;
}

// A scenario text with its networks replaced by the given ones (sections [NetworkN]).
inline std::string WithNetworks(const std::string& scenario, const std::string& networks) {
  return scenario.substr(0, scenario.find("[Network0]")) + networks;
}
