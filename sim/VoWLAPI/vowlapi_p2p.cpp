// The simulated client driver library: the Wi-Fi Direct exports (commands, status records,
// the own device, the group owner's pass phrase and SSID, the stored Wi-Fi Direct profiles).
#include <algorithm>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "p2p.h"

using vosim::Fmt;
using vosim::World;

void VosimSignalWifiDirect(World& w);

namespace {

// Every export here may queue a status record: it signals through the status channel.
#define P2P_ENTER(args) \
  VOSIM_ENTER(args);    \
  w.p2pSignal = &VosimSignalWifiDirect

std::string Name128(const char* s) { return s ? std::string(s, strnlen(s, 127)) : std::string(); }

WIFIDIRECT_WPSE_PROFILE* FindProfile(World& w, const std::string& name) {
  for (auto& p : w.stored.p2pProfiles)
    if (Name128(p.ProfileName) == name) return &p;
  return nullptr;
}

}  // namespace

extern "C" {

int VOWL_SetWifiDirectWpseConfig(const WIFIDIRECT_WPSE_PROFILE* command) {
  P2P_ENTER(command ? Fmt("ConfigMode=%u", (unsigned)command->ConfigMode) : std::string("null"));
  if (!command) return 0;
  return vosim::P2pCommand(w, *command);
}

int VOWL_QueryWifiDirectStatus(WIFIDIRECT_STATUS* status) {
  P2P_ENTER("");
  if (!status) return 0;
  WIFIDIRECT_STATUS st;
  if (!vosim::P2pPop(w, st)) return 0;
  *status = st;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ReadWifiDirectControl(WIFIDIRECT_SETTING* setting) {
  P2P_ENTER("");
  if (!setting || !w.Selected()) return 0;
  vosim::P2pFillControl(w, *setting);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_DisableWifiDirect(void) {
  P2P_ENTER("");
  if (!w.Selected()) return 0;
  return vosim::P2pDisable(w);
}

int VOWL_ReadWiFiDirectDeviceName(char* name64) {
  P2P_ENTER("");
  if (!name64) return 0;
  memset(name64, 0, 64);
  memcpy(name64, w.stored.p2pName.data(), std::min<size_t>(w.stored.p2pName.size(), 32));
  return w.stored.p2pName.empty() ? 0 : VOWL_ERROR_SUCCESS;
}

// A device name is 1 to 32 bytes; anything else is refused and the stored one kept.
int VOWL_WriteWiFiDirectDeviceName(const char* name64) {
  const size_t n = name64 ? strnlen(name64, 64) : 0;
  P2P_ENTER(name64 ? std::string(name64, n) : std::string("null"));
  if (n == 0 || n > 32) return 0;
  w.stored.p2pName.assign(name64, n);
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

// The pass phrase of the group this device owns while it runs with one, else the stored
// default a new group starts with.
int VOWL_ReadWiFiDirectDefaultWPAPSK(BYTE* block68) {
  P2P_ENTER("");
  if (!block68) return 0;
  memset(block68, 0, 68);
  bool kept = true;
  const bool running = w.p2p.role == 1 && !w.p2p.groupKey.empty();
  const std::string key = running ? w.p2p.groupKey : vosim::P2pDefaultPassphrase(w, &kept);
  if (!kept) return 0;  // a default that would change with every call
  const uint32_t len = (uint32_t)std::min<size_t>(key.size(), 64);
  memcpy(block68, key.data(), len);
  memcpy(block68 + 64, &len, 4);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(ULONG configMethod, BOOL bOwn) {
  P2P_ENTER(Fmt("0x%04X, %d", (unsigned)configMethod, bOwn));
  return (int)vosim::P2pCapabilityMap(configMethod, bOwn != 0);
}

// The SSID of the group this device owns; empty when it owns none.
int VOWL_ReadWiFiDirectGOssid(NDIS_802_11_SSID* ssid) {
  P2P_ENTER("");
  if (!ssid) return 0;
  memset(ssid, 0, sizeof *ssid);
  if (w.p2p.role == 1) {
    ssid->SsidLength = (ULONG)std::min<size_t>(w.p2p.groupSsid.size(), 32);
    memcpy(ssid->Ssid, w.p2p.groupSsid.data(), ssid->SsidLength);
  }
  return VOWL_ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// Stored Wi-Fi Direct profiles
// ---------------------------------------------------------------------------------------
int VOWL_ReadWifiDirectWpseProfile(WIFIDIRECT_WPSE_PROFILE* profile, const char* name128) {
  P2P_ENTER(Name128(name128));
  if (!profile || !name128) return 0;
  const auto* p = FindProfile(w, Name128(name128));
  if (!p) return 0;
  *profile = *p;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteWifiDirectWpseProfile(const WIFIDIRECT_WPSE_PROFILE* profile, const char* name128) {
  P2P_ENTER(Name128(name128));
  const std::string name = Name128(name128);
  if (!profile || name.empty()) return 0;
  WIFIDIRECT_WPSE_PROFILE copy = *profile;
  memset(copy.ProfileName, 0, sizeof copy.ProfileName);
  memcpy(copy.ProfileName, name.data(), name.size());
  if (auto* p = FindProfile(w, name)) *p = copy;
  else w.stored.p2pProfiles.push_back(copy);
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

// Two calls: with no array the count is reported; with one, at most *pCount records.
int VOWL_ReadWifiDirectWpseProfileList(WIFIDIRECT_WPSE_PROFILE* array, int* pCount) {
  P2P_ENTER(pCount ? Fmt("%d", *pCount) : std::string("null"));
  if (!pCount) return 0;
  const int have = (int)w.stored.p2pProfiles.size();
  if (!array) {
    *pCount = have;
    return VOWL_ERROR_SUCCESS;
  }
  const int n = std::max(0, std::min(*pCount, have));
  for (int i = 0; i < n; ++i) array[i] = w.stored.p2pProfiles[i];
  *pCount = n;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_DeleteWifiDirectWpseProfile(const char* name128) {
  P2P_ENTER(Name128(name128));
  const std::string name = Name128(name128);
  auto& v = w.stored.p2pProfiles;
  auto it = std::find_if(v.begin(), v.end(), [&](const WIFIDIRECT_WPSE_PROFILE& p) { return Name128(p.ProfileName) == name; });
  if (it == v.end()) return 0;
  v.erase(it);
  if (w.stored.p2pActiveProfile == name) w.stored.p2pActiveProfile.clear();
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_CheckDuplicatedWifiDirectWpseProfileName(const char* name128) {
  P2P_ENTER(Name128(name128));
  return FindProfile(w, Name128(name128)) ? 1 : 0;
}

int VOWL_CheckDuplicatedWifiDirectWpseSsid(const NDIS_802_11_SSID* ssid) {
  P2P_ENTER("");
  if (!ssid) return 0;
  const ULONG n = std::min<ULONG>(ssid->SsidLength, 32);
  for (auto& p : w.stored.p2pProfiles)
    if (p.SSID.SsidLength == n && memcmp(p.SSID.Ssid, ssid->Ssid, n) == 0) return 1;
  return 0;
}

int VOWL_ReadActiveWifiDirectWpseProfileName(char* name128) {
  P2P_ENTER("");
  if (!name128) return 0;
  memset(name128, 0, 128);
  memcpy(name128, w.stored.p2pActiveProfile.data(), std::min<size_t>(w.stored.p2pActiveProfile.size(), 127));
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteActiveWifiDirectWpseProfileName(const char* name128) {
  P2P_ENTER(Name128(name128));
  if (!name128) return 0;
  w.stored.p2pActiveProfile = Name128(name128);
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

}  // extern "C"
