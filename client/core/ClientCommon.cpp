// The client's common functions that work on the driver wrapper.
#include "ClientCommon.h"

#include <cstring>
#include <memory>

int SupportsExtendedFeatures() {
  ULONG type = VOWLAPI.AdapterInfo.nAdapterType;
  return type <= 3 ? 0 : 1;
}

int32_t SetTimerForScanByChnList(int32_t wirelessMode) {
  unsigned char channels[64];
  memset(channels, 0, sizeof(channels));
  ULONG count = 0;
  ULONG adHocMode = 0;
  VOWLAPI.VOWL_ConvertPhyModeToAdHocMode(wirelessMode, &adHocMode);
  VOWLAPI.VOWL_GetAvailableChannels(1, wirelessMode, adHocMode, channels, &count, 0);
  // The buffer holds 64 channels; a larger count from the library is not believed.
  if (count > sizeof(channels)) count = sizeof(channels);
  return static_cast<int32_t>(count) * 150;
}

WLAN_STATUS QueryLinkStatus(std::initializer_list<int> selectors) {
  WLAN_STATUS st;
  memset(&st, 0, sizeof st);
  WLAN_STATUS_QUERY q;
  memset(&q, 0, sizeof q);
  for (int s : selectors)
    if (s >= 0 && s < 5) q.sel[s] = 1;
  // The result is not examined: a record the library left untouched stays zero, which
  // reads as a driver that is not ready.
  VOWLAPI.VOWL_QueryWLANStatus(&st, q);
  return st;
}

void ReadActiveProfileName(char (&name)[128]) {
  memset(name, 0, sizeof name);
  VOWLAPI.VOWL_ReadActiveProfileName(name);
  name[sizeof name - 1] = 0;
}

void SetCCXInfoForActiveProfile(const CCX2_CONTROL& ccx) {
  char name[128];
  ReadActiveProfileName(name);
  BOOL flag = 1;
  if (name[0]) {
    auto profile = std::make_unique<WLANPROFILE>();
    memset(profile.get(), 0, sizeof *profile);
    VOWLAPI.VOWL_ReadProfileData(profile.get(), name);
    flag = profile->bBssid == 1 ? 0 : 1;
  }
  VOWLAPI.VOWL_SetCCXInfo(flag, ccx);
}

void RenewIPAddrThread(void*) {
  DebugPrint(3, "[Stelvon] --> RenewIPAddrThread\n");
  int result = 0;
  if (VOWLAPI.VOWL_RenewIPAddr) result = VOWLAPI.VOWL_RenewIPAddr();
  DebugPrint(3, "[Stelvon] call VOWL_RenewIPAddr() return %d\n", result);
  DebugPrint(3, "[Stelvon] <-- RenewIPAddrThread\n");
}

void EnableDHCPThread(void*) {
  DebugPrint(3, "[Stelvon] --> EnableDHCPThread\n");
  BOOL ics = FALSE;
  if (VOWLAPI.VOWL_IsEnableICS) {
    ics = VOWLAPI.VOWL_IsEnableICS() ? TRUE : FALSE;
    DebugPrint(3, "[Stelvon] ICS is %s, call VOWL_EnableDhcpServer()\n", ics ? "enabled" : "disabled");
  }
  if (VOWLAPI.VOWL_EnableDhcpServer) {
    int result = VOWLAPI.VOWL_EnableDhcpServer(ics);
    DebugPrint(3, "[Stelvon] call VOWL_EnableDhcpServer(%d) return %d\n", ics, result);
  }
  DebugPrint(3, "[Stelvon] <-- EnableDHCPThread\n");
}
