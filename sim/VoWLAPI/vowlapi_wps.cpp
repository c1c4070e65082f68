// The simulated client library: WPS.  The run itself steps on the library's thread
// (sim/world/wps.cpp); these exports start, stop and read it.
#include <algorithm>
#include <cstring>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "p2p.h"
#include "vosim.h"

using vosim::Fmt;

namespace {

// The scenario's hardware button press falls due.
void ButtonDue(vosim::World& w) {
  auto& r = w.wps;
  if (w.scenario.wpsButtonMs && !r.buttonDone && w.Now() >= r.buttonBase + w.scenario.wpsButtonMs) {
    r.buttonDone = true;
    vosim::WpsPressButton(w);
  }
}

// A hardware press starts the push-button exchange in the driver itself.
void StartHardwareRun(vosim::World& w) {
  WPS_MODE m{};
  m.WpsMode = WPS_METHOD_PBC;
  m.ConfigMode = 1;
  vosim::WpsStart(w, m);
}

}  // namespace

extern "C" {

int VOWL_SetWPSMode(WPS_MODE mode) {
  VOSIM_ENTER(Fmt("mode=0x%08X, config=%u", (unsigned)mode.WpsMode, (unsigned)mode.ConfigMode));
  if (!w.Selected()) return 0;
  if (vosim::P2pWpsStart(w, mode)) return 1;  // WPS with the Wi-Fi Direct peer just negotiated
  if (!(mode.WpsMode & (WPS_METHOD_PIN | WPS_METHOD_PBC))) return 0;
  if (mode.ConfigMode == 3) {  // the external registrar starts with VOWL_StartExtregWPS
    w.wps.mode = mode;
    return 1;
  }
  vosim::WpsStart(w, mode);
  return 1;
}

int VOWL_SetWPSProfile(WPS_PROFILE profile) {
  VOSIM_ENTER(Fmt("count=%u", (unsigned)profile.ProfileCnt));
  if (!w.Selected()) return 0;
  profile.ProfileCnt = std::min<ULONG>(profile.ProfileCnt, WPS_MAX_CREDENTIALS);
  w.wps.given = profile;
  return 1;
}

int VOWL_SetWPSAssociateIE(BOOL enable) {
  VOSIM_ENTER(Fmt("%d", enable));
  return w.Selected() ? 1 : 0;
}

int VOWL_SetWPSProbeReqIE(BOOL enable) {
  VOSIM_ENTER(Fmt("%d", enable));
  return w.Selected() ? 1 : 0;
}

int VOWL_SetWPSAutoSelect(BOOL enable) {
  VOSIM_ENTER(Fmt("%d", enable));
  if (!w.Selected()) return 0;
  w.wps.autoSelect = enable != 0;
  return 1;
}

// The band preference: every band is searched, whatever is asked.
int VOWL_SetPreferWPSAPPhyType(ULONG type) {
  VOSIM_ENTER(Fmt("%u", (unsigned)type));
  return w.Selected() ? 1 : 0;
}

int VOWL_QueryWPSStatus(ULONG* pStatus) {
  VOSIM_ENTER("");
  if (!pStatus || !w.Selected()) return 0;
  *pStatus = vosim::WpsStatusWord(w);
  return 1;
}

int VOWL_QueryWPSProfile(WPS_PROFILE* profile) {
  VOSIM_ENTER("");
  if (!profile || !w.Selected()) return 0;
  *profile = w.wps.received;
  return 1;
}

int VOWL_QueryWPSAPChannel(ULONG* pChannel) {
  VOSIM_ENTER("");
  if (!pChannel || !w.Selected()) return 0;
  // After a Wi-Fi Direct exchange the channel is the group's, not the last station run's.
  *pChannel = w.p2p.role != 0 && w.p2p.channel != 0 ? w.p2p.channel : w.wps.channel;
  return 1;
}

// 1 in *pPressed once per press of the adapter's button.
int VOWL_QueryWPSHwPbc(ULONG* pPressed) {
  VOSIM_ENTER("");
  if (!pPressed || !w.Selected()) return 0;
  ButtonDue(w);
  *pPressed = w.wps.hwPressed ? 1 : 0;
  if (w.wps.hwPressed) {
    w.wps.hwPressed = false;
    StartHardwareRun(w);
  }
  return 1;
}

int VOWL_QueryWPSVersion(ULONG* pVersion) {
  VOSIM_ENTER("");
  if (!pVersion || !w.Selected()) return 0;
  *pVersion = w.scenario.wpsVersion;
  return 1;
}

int VOWL_WPSDisconnect(void) {
  VOSIM_ENTER("");
  if (!w.Selected()) return 0;
  vosim::WpsStop(w);
  w.Disconnect(true);
  // With the link no longer WPS's (its flag cleared), the system's wireless service takes
  // the adapter back and connects the active profile again; while the flag stays set the
  // link is still WPS's to make.
  if (!w.stored.wpsFlag) w.StationBack("WPS ended");
  return 1;
}

int VOWL_WriteWPSProfile(WPS_MODE mode, WPS_PROFILE profile) {
  VOSIM_ENTER(Fmt("mode=0x%08X, count=%u", (unsigned)mode.WpsMode, (unsigned)profile.ProfileCnt));
  profile.ProfileCnt = std::min<ULONG>(profile.ProfileCnt, WPS_MAX_CREDENTIALS);
  w.stored.wpsMode = mode;
  w.stored.wpsProfile = profile;
  if (!w.StoreChange()) return 0;
  return 1;
}

int VOWL_InitExtregWPS(void) {
  VOSIM_ENTER("");
  return w.Selected() ? 1 : 0;
}

// The external registrar configures a station through the access point whose UUID is
// given: it must be a WPS access point within reach.
int VOWL_StartExtregWPS(const char* uuid) {
  VOSIM_ENTER(uuid ? uuid : "(null)");
  if (!uuid || !*uuid || !w.Selected()) return 0;
  for (size_t i = 0; i < w.scenario.networks.size(); ++i) {
    const vosim::Network& n = w.scenario.networks[i];
    if (!n.wps || !w.InRange(n)) continue;
    std::vector<uint8_t> ies = vosim::BuildIEs(n);
    IE_INFO ie{};
    vosim::ParseIEs(ies.data(), ies.size(), ie);
    if (strcmp(ie.chUUID, uuid) == 0) {
      w.wps.extregUuid = uuid;
      WPS_MODE m = w.wps.mode;
      m.ConfigMode = 3;
      vosim::WpsStart(w, m);
      w.wps.ap = (int)i;  // the exchange runs through this access point
      return 1;
    }
  }
  return 0;
}

int VOWL_StopExtregWPS(void) {
  VOSIM_ENTER("");
  w.wps.extregUuid.clear();
  vosim::WpsStop(w);
  return 1;
}

void SIM_PressWpsButton(void) {
  vosim::World& w = vosim::World::Get();
  std::lock_guard<std::recursive_mutex> lock(w.mu);
  vosim::WpsPressButton(w);
}

}  // extern "C"
