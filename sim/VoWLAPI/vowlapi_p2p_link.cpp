// The simulated client driver library: connecting a Wi-Fi Direct group (the credential of
// a WPS run), the group's addresses and the system's connection sharing.
#include <cstring>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "p2p.h"
#include "vosim.h"

using vosim::Fmt;

// Wi-Fi Direct link exports: each opens through P2P_ENTER and hands its arguments, with the world,
// to the matching vosim P2p function, returning that function's result. The two SIM_ hooks let the
// simulation queue a status record or switch connection sharing; the sharing set by
// SIM_SetConnectionSharing goes through P2pSetSharing, and VOWL_IsEnableICS reads it back through
// P2pSharing.
void VosimSignalWifiDirect(vosim::World& w);

// Setting the signal after the entry means a status record queued by the following P2p call is
// signalled through VosimSignalWifiDirect.
#define P2P_ENTER(args) \
  VOSIM_ENTER(args);    \
  w.p2pSignal = &VosimSignalWifiDirect

extern "C" {

int VOWL_ConnectWPSProfileWithWifiDirectWpse(ULONG connectParam, const void* block) {
  P2P_ENTER(Fmt("%u, %s", (unsigned)connectParam, block ? "block" : "null"));
  return vosim::P2pConnectCredential(w, connectParam, block);
}

int VOWL_GetWifiDirectIP(WIFIDIRECT_IP_INFO* info) {
  P2P_ENTER("");
  if (!info) return 0;
  return vosim::P2pGetIp(w, *info);
}

int VOWL_SetWifiDirectIP(const BYTE* ip4) {
  P2P_ENTER(ip4 ? Fmt("%u.%u.%u.%u", ip4[0], ip4[1], ip4[2], ip4[3]) : std::string("null"));
  return vosim::P2pSetIp(w, ip4);
}

int VOWL_DeleteWifiDirectWpsePerstEntry(const void* entry) {
  P2P_ENTER(entry ? "entry" : "null");
  return vosim::P2pDeletePersistent(w, entry);
}

int VOWL_RenewIPAddr(void) {
  P2P_ENTER("");
  if (!w.Selected()) return 0;
  return vosim::P2pRenewAddress(w);
}

int VOWL_EnableDhcpServer(BOOL bICS) {
  P2P_ENTER(Fmt("%d", bICS));
  if (!w.Selected()) return 0;
  return vosim::P2pDhcpServer(w, true, bICS != 0);
}

int VOWL_DisableDhcpServer(void) {
  P2P_ENTER("");
  // With no adapter selected, disabling reports success, while enabling above fails.
  if (!w.Selected()) return VOWL_ERROR_SUCCESS;
  return vosim::P2pDhcpServer(w, false, false);
}

// The system's sharing of the station link (set by the mode switcher).
int VOWL_IsEnableICS(void) {
  P2P_ENTER("");
  return vosim::P2pSharing(w) ? 1 : 0;
}

void SIM_QueueWifiDirectStatus(const WIFIDIRECT_STATUS* status) {
  // A null record queues nothing.
  if (!status) return;
  vosim::World& w = vosim::World::Get();
  // The SIM_ hooks skip the export entry, so they take the world's lock themselves for the whole
  // step.
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.p2pSignal = &VosimSignalWifiDirect;
  vosim::P2pQueue(w, *status);
}

BOOL SIM_SetConnectionSharing(BOOL on) {
  vosim::World& w = vosim::World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.Log(Fmt("(connection sharing %s)", on ? "on" : "off"));
  return vosim::P2pSetSharing(on != 0) ? TRUE : FALSE;
}

}  // extern "C"
