// The simulated client library: what the link-information window reads besides the status
// record (the access point's address, the CCX word, the progress of a WAPI connection) and
// the reset of the frame counters.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "VoWLAPI.h"
#include "export_entry.h"

using vosim::Fmt;

extern "C" {

int VOWL_ResetCounter(void) {
  VOSIM_ENTER("");
  if (!w.Selected()) return 0;
  w.ResetCounters();
  return VOWL_ERROR_SUCCESS;
}

// The access point of an infrastructure link: its address (most significant byte first)
// and its name (16 bytes, zero-terminated).
int VOWL_QueryAPIPAddress(BYTE* buffer20) {
  VOSIM_ENTER(Fmt("%p", (void*)buffer20));
  if (!buffer20) return 0;
  memset(buffer20, 0, 20);
  if (w.link != vosim::LinkState::Connected || w.targetNetwork < 0 ||
      w.targetNetwork >= (int)w.scenario.networks.size())
    return 0;
  const vosim::Network& n = w.scenario.networks[w.targetNetwork];
  unsigned a[4];
  if (n.adhoc || sscanf(n.apAddress.c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]) != 4) return 0;
  for (int i = 0; i < 4; ++i) buffer20[i] = (BYTE)a[i];
  memcpy(buffer20 + 4, n.apName.data(), std::min<size_t>(n.apName.size(), 15));
  return 1;
}

// The CCX word as the driver runs it: the stored settings, with CCKM on while a CCKM link
// is up.
int VOWL_QueryCCXInfo(CCX2_CONTROL* control) {
  VOSIM_ENTER("");
  if (!control || !w.Selected()) return 0;
  control->word = w.stored.ccx2;
  if (w.link == vosim::LinkState::Connected && w.target.enumAuthenMode == VOWL_AUTH_CCKM) control->word |= 1u << 1;
  return 1;
}

int VOWL_IsWAPIConnecting(void) {
  VOSIM_ENTER("");
  return w.WapiConnecting() ? 1 : 0;
}

int VOWL_GetWAPIProgress(void) {
  VOSIM_ENTER("");
  return w.WapiProgress();
}

}  // extern "C"
