// The simulated access-point library: configuration, access control, status, stations,
// signal, addresses, radio, DHCP server and the system wireless profile (the world's
// accesspoint.cpp does the work).
#include <cstdio>
#include <cstring>
#include <string>

#include "VoAPAPI.h"
#include "accesspoint.h"
#include "voapapi_enter.h"
#include "world.h"

using vosim::World;

namespace {

// Each export starts with VOAP_ENTER, which takes the world and runs its due access-point work,
// then reads or changes either the stored state (w.stored) or the running access point (w.apRun).
// A call that changes a stored setting first reloads the state with ReadStateNow, so a value the
// other library stored meanwhile is kept, then changes one field and saves it with StoreChange; a
// failed reload or save returns 0. The access list, DHCP flag and profile key flag live only in
// apRun and are never stored. Most calls return 0 for a null pointer or no selected adapter, and 1
// otherwise.
constexpr ULONG kNotConnected = 1;  // NdisMediaStateDisconnected

// Status, signal, address and DHCP calls depend on this: an adapter must be selected and the
// stored mode must be the access point.
bool ApMode(World& w) { return w.Selected() && w.stored.opMode == OP_MODE_AP; }

}  // namespace

extern "C" {

int VOAP_InitAPSettings(void) {
  VOAP_ENTER();
  return w.Selected() ? 1 : 0;
}

int VOAP_IsZeroConfig(void) {
  VOAP_ENTER();
  return w.scenario.zeroConfig;
}

int VOAP_StopXpZeroConfig(void) {
  VOAP_ENTER();
  // The change is made to the scenario only, so later VOAP_IsZeroConfig calls in the same world
  // return 0.
  w.scenario.zeroConfig = 0;
  return 1;
}

int VOAP_DetectMoreThanOneProcess(void) {
  VOAP_ENTER();
  return w.scenario.apSecondProcess ? 1 : 0;
}

int VOAP_GetCurrentDeviceModel(ULONG* pModel) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!a || !pModel) return 0;
  *pModel = a->model;
  return 1;
}

int VOAP_GetAPDefault(AP_CONFIG_DATA* config) {
  VOAP_ENTER();
  if (!config) return 0;
  vosim::ApDefaultConfig(w, *config);
  return 1;
}

int VOAP_ReadConfigData(AP_CONFIG_DATA* config) {
  VOAP_ENTER();
  if (!config) return 0;
  if (!w.ReadStateNow()) return 0;
  vosim::ApStoredConfig(w, *config);
  return 1;
}

int VOAP_SetConfigData(AP_CONFIG_DATA* config, AP_CONFIG_EXTRA* extra) {
  VOAP_ENTER();
  if (!config || !extra) return 0;
  w.Log("  " + vosim::ApConfigLogText(*config));
  // Only the running access point is given the configuration; nothing is read or stored, unlike
  // VOAP_WriteandSetConfigData.
  return vosim::ApApply(w, *config) ? 1 : 0;
}

int VOAP_WriteandSetConfigData(AP_CONFIG_DATA config, AP_CONFIG_EXTRA extra) {
  VOAP_ENTER();
  (void)extra;
  w.Log("  " + vosim::ApConfigLogText(config));
  // Lengths larger than their arrays are refused before anything is read or stored, so
  // ApStoreConfig never copies past Ssid or PSKKey.
  if (config.SsidLength > sizeof config.Ssid || config.PSKKeyLength > sizeof config.PSKKey) return 0;
  if (!w.ReadStateNow()) return 0;
  vosim::ApStoreConfig(w, config);
  if (!w.StoreChange()) return 0;
  // Apply's result is ignored: once the configuration is stored, the call returns 1 whether or not
  // the running access point took it.
  vosim::ApApply(w, config);
  return 1;
}

int VOAP_QueryApWLANStatus(AP_WLAN_STATUS* status) {
  VOAP_ENTER();
  if (!status) return 0;
  // 0 means connected, and only when the access point is up and the stored mode is AP.
  status->ConnectStatus = w.apRun.up && ApMode(w) ? 0 : kNotConnected;
  return 1;
}

int VOAP_ReadAccessPolicy(char* text1024) {
  VOAP_ENTER();
  if (!text1024) return 0;
  if (!w.ReadStateNow()) return 0;
  snprintf(text1024, AP_ACCESS_TEXT_BYTES, "%u", (unsigned)w.stored.ap.policy);
  return 1;
}

int VOAP_ReadAccessList(char* text1024) {
  VOAP_ENTER();
  if (!text1024) return 0;
  if (!w.ReadStateNow()) return 0;
  // The buffer is zeroed and at most AP_ACCESS_TEXT_BYTES - 1 bytes are copied, so the text always
  // ends in a NUL.
  memset(text1024, 0, AP_ACCESS_TEXT_BYTES);
  const size_t n = std::min<size_t>(w.stored.ap.list.size(), AP_ACCESS_TEXT_BYTES - 1);
  memcpy(text1024, w.stored.ap.list.data(), n);
  return 1;
}

int VOAP_WriteAccessPolicy(ULONG policy) {
  VOAP_ENTER();
  if (policy > 2) return 0;
  if (!w.ReadStateNow()) return 0;
  w.stored.ap.policy = policy;
  return w.StoreChange() ? 1 : 0;
}

int VOAP_WriteAccessList(const char* text, ULONG length) {
  VOAP_ENTER();
  // An empty list is refused, and so is one longer than the buffer VOAP_ReadAccessList fills.
  if (!text || length == 0 || length > AP_ACCESS_TEXT_BYTES) return 0;
  if (!w.ReadStateNow()) return 0;
  w.stored.ap.list.assign(text, length);
  return w.StoreChange() ? 1 : 0;
}

int VOAP_Set80211ACL(const AP_ACCESS_CONTROL_LIST* list) {
  VOAP_ENTER();
  if (!list || list->Policy > 2 || list->Num > AP_ACL_MAX_ENTRIES) return 0;
  w.apRun.aclPolicy = list->Policy;
  w.apRun.acl.clear();
  // With policy 0 the list stays empty whatever Num says: Policy 0 and Num 3 log entries=0.
  for (ULONG i = 0; list->Policy != 0 && i < list->Num; ++i) {
    vosim::Mac m;
    memcpy(m.data(), list->Entry[i].Addr, 6);
    w.apRun.acl.push_back(m);
  }
  w.Log(vosim::Fmt("  policy=%u entries=%u", (unsigned)list->Policy, (unsigned)w.apRun.acl.size()));
  return 1;
}

int VOAP_QueryMacTable(MAC_TABLE_HT* table) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!table || !a || !a->supports11n) return 0;
  memset(table, 0, sizeof *table);
  for (const vosim::ApStation* st : vosim::ApAssociated(w)) {
    MAC_TABLE_ENTRY_HT& e = table->Entry[table->Num++];
    memcpy(e.Addr, st->mac.data(), 6);
    e.Aid = st->aid;
    e.Psm = st->psm ? 1 : 0;
    // Bits 0-6 hold the MCS, bit 7 40 MHz, bit 8 the short guard interval, bits 14-15 the mode;
    // MCS 7 with 40 MHz, short GI and mode 2 gives 0x07|0x80|0x100|0x8000 = 0x8187.
    e.HTSetting = (USHORT)((st->mcs & 0x7F) | (st->bw40 ? 0x80 : 0) | (st->shortGI ? 0x100 : 0) | (st->mode << 14));
  }
  return 1;
}

int VOAP_QueryMacTableNOT_11N(MAC_TABLE* table) {
  VOAP_ENTER();
  if (!table || !w.Selected()) return 0;
  memset(table, 0, sizeof *table);
  for (const vosim::ApStation* st : vosim::ApAssociated(w)) {
    MAC_TABLE_ENTRY& e = table->Entry[table->Num++];
    memcpy(e.Addr, st->mac.data(), 6);
    e.Aid = st->aid;
    e.Psm = st->psm ? 1 : 0;
  }
  return 1;
}

int VOAP_QuerySignalStrength(ULONG* pStrength) {
  VOAP_ENTER();
  if (!pStrength || !ApMode(w)) return 0;
  *pStrength = (ULONG)vosim::ApSignal(w);
  return 1;
}

int VOAP_ConvertRssiToSignalQuality(ULONG strength) {
  VOAP_ENTER();
  return vosim::RssiToPercent((int)(LONG)strength);
}

int VOAP_QueryAuthMode(ULONG* pMode) {
  VOAP_ENTER();
  if (!pMode) return 0;
  AP_CONFIG_DATA c;
  // The running configuration is used only when apRun.running holds exactly one AP_CONFIG_DATA;
  // otherwise the stored one answers, as in VOAP_ReadAuthMode.
  if (w.apRun.running.size() == sizeof c)
    memcpy(&c, w.apRun.running.data(), sizeof c);
  else
    vosim::ApStoredConfig(w, c);
  *pMode = c.enumAuthenMode;
  return 1;
}

int VOAP_ReadAuthMode(ULONG* pMode) {
  VOAP_ENTER();
  if (!pMode) return 0;
  AP_CONFIG_DATA c;
  vosim::ApStoredConfig(w, c);
  *pMode = c.enumAuthenMode;
  return 1;
}

int VOAP_GetNetConfig(const ADAPTER_INFO* pAdapter, AP_NET_CONFIG* config) {
  VOAP_ENTER();
  if (!config || !pAdapter || w.FindAdapter(*pAdapter) < 0) return 0;
  // Returning 1 here leaves config as the caller passed it.
  if (!w.apRun.up || !ApMode(w)) return 1;  // no address before the access point is up
  const BYTE ip[4] = {192, 168, 123, 1}, mask[4] = {255, 255, 255, 0};
  memcpy(config->IpAddress, ip, 4);
  memcpy(config->SubnetMask, mask, 4);
  return 1;
}

int VOAP_QuerySWRadioState(BOOL* pRadioOn, ULONG* pOther) {
  VOAP_ENTER();
  if (!pRadioOn) return 0;
  *pRadioOn = w.stored.radioSw ? 1 : 0;
  if (pOther) *pOther = w.hwRadio ? 1 : 0;
  return 1;
}

int VOAP_RestoreStationSetting(void) {
  VOAP_ENTER();
  vosim::ApStop(w);
  return 1;
}

int VOAP_EnableDhcpServer(void) {
  VOAP_ENTER();
  // Enabling needs AP mode; disabling below always succeeds.
  if (!ApMode(w)) return 0;
  w.apRun.dhcp = true;
  return 1;
}

int VOAP_DisableDhcpServer(void) {
  VOAP_ENTER();
  w.apRun.dhcp = false;
  return 1;
}

int VOAP_SetVistaWindowsProfile(const char* ssid, ULONG ssidLength) {
  VOAP_ENTER();
  if (!ssid || ssidLength == 0 || ssidLength > 32) return 0;
  if (!w.ReadStateNow()) return 0;
  w.stored.ap.profileSsid.assign(ssid, ssidLength);
  // A new profile SSID drops the key flag, so VOAP_SetAuthSecuKey must be called again for it.
  w.apRun.profileKeySet = false;
  return w.StoreChange() ? 1 : 0;
}

int VOAP_SetAuthSecuKey(const void* security, const char* ssid, ULONG ssidLength) {
  VOAP_ENTER();
  if (!security || !ssid || ssidLength > 32) return 0;
  if (!w.ReadStateNow()) return 0;
  // The key is taken only for the SSID of the stored profile, and only the running flag is set.
  if (w.stored.ap.profileSsid != std::string(ssid, ssidLength)) return 0;  // no profile for that SSID
  w.apRun.profileKeySet = true;
  return 1;
}

int VOAP_DeleteVistaWindowsProfile(void) {
  VOAP_ENTER();
  return vosim::ApClearSystemProfiles(w) ? 1 : 0;
}

int VOAP_WlanDeleteAllCorvaneWindowsProfiles(void) {
  VOAP_ENTER();
  return vosim::ApClearSystemProfiles(w) ? 1 : 0;
}

}  // extern "C"
