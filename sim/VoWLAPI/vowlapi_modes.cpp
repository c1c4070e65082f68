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

using vosim::Fmt;
using vosim::World;

namespace {

}  // namespace

#define ENTER(args)                                   \
  World& w = World::Get();                            \
  std::lock_guard<std::recursive_mutex> lock_(w.mu);  \
  w.Log(std::string(__func__) + "(" + (args) + ")");  \
  {                                                   \
    int forced_;                                      \
    if (w.Failing(__func__, forced_)) return forced_; \
  }

extern "C" {

// No 802.11h (DFS) condition is simulated: retries are never suppressed.
int VOWL_CheckIEEE80211H(void) {
  ENTER("");
  return 0;
}

// The system's profiles the vendor's programs made: in the simulated world the one profile
// the access-point library keeps in the state.
int VOWL_WlanDeleteAllCorvaneWindowsProfiles(void) {
  ENTER("");
  return vosim::ApClearSystemProfiles(w) ? VOWL_ERROR_SUCCESS : 0;
}

// The selected adapter's network-configuration instance, derived from its address.
int VOWL_ReadNetCfgInstanceID(char* buffer256) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !buffer256) return 0;
  memset(buffer256, 0, 256);
  snprintf(buffer256, 256, "{5A1C0000-0000-4000-8000-%02X%02X%02X%02X%02X%02X}", a->mac[0], a->mac[1], a->mac[2],
           a->mac[3], a->mac[4], a->mac[5]);
  return 1;
}

int VOWL_ReadWPSProfile(WPS_MODE* mode, WPS_PROFILE* profile) {
  ENTER("");
  if (mode) *mode = w.stored.wpsMode;
  if (profile) *profile = w.stored.wpsProfile;
  return VOWL_ERROR_SUCCESS;
}

// Every simulated adapter can serve as an access point once selected.
int VOWL_IsSupportAPMode(void) {
  ENTER("");
  return w.Selected() ? 1 : 0;
}

// The system can host a network from generation 12 on.
int VOWL_IsSupportVistaSoftAP(void) {
  ENTER("");
  return w.Selected() && w.scenario.osCode >= 12 ? 1 : 0;
}

int VOWL_StartWifiDirectGO(void) {
  ENTER("");
  return w.Selected() ? 1 : 0;
}

}  // extern "C"
