// The simulated client driver library: the exports of the main window's timers, rights, tray
// menu and operation-mode switches (soft access point, Wi-Fi Direct group owner, the
// adapter's configuration instance).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "accesspoint.h"
#include "world.h"
#include "export_entry.h"

using vosim::Fmt;
using vosim::World;

namespace {

}  // namespace


extern "C" {

// No 802.11h (DFS) condition is simulated: retries are never suppressed.
int VOWL_CheckIEEE80211H(void) {
  VOSIM_ENTER_NO_PUMP("");
  return 0;
}

// The system's profiles the vendor's programs made: in the simulated world the one profile
// the access-point library keeps in the state.
int VOWL_WlanDeleteAllCorvaneWindowsProfiles(void) {
  VOSIM_ENTER_NO_PUMP("");
  return vosim::ApClearSystemProfiles(w) ? VOWL_ERROR_SUCCESS : 0;
}

// The selected adapter's network-configuration instance, derived from its address.
int VOWL_ReadNetCfgInstanceID(char* buffer256) {
  VOSIM_ENTER_NO_PUMP("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !buffer256) return 0;
  memset(buffer256, 0, 256);
  snprintf(buffer256, 256, "{5A1C0000-0000-4000-8000-%02X%02X%02X%02X%02X%02X}", a->mac[0], a->mac[1], a->mac[2],
           a->mac[3], a->mac[4], a->mac[5]);
  return 1;
}

int VOWL_ReadWPSProfile(WPS_MODE* mode, WPS_PROFILE* profile) {
  VOSIM_ENTER_NO_PUMP("");
  if (mode) *mode = w.stored.wpsMode;
  if (profile) *profile = w.stored.wpsProfile;
  return VOWL_ERROR_SUCCESS;
}

// Every simulated adapter can serve as an access point once selected.
int VOWL_IsSupportAPMode(void) {
  VOSIM_ENTER_NO_PUMP("");
  return w.Selected() ? 1 : 0;
}

// The system can host a network from generation 12 on.
int VOWL_IsSupportVistaSoftAP(void) {
  VOSIM_ENTER_NO_PUMP("");
  return w.Selected() && w.scenario.osCode >= 12 ? 1 : 0;
}

int VOWL_StartWifiDirectGO(void) {
  VOSIM_ENTER_NO_PUMP("");
  return w.Selected() ? 1 : 0;
}

}  // extern "C"
