// The simulated client driver library: the soft-access-point configuration and the system's
// hosted network it runs (sim/world/hostednet.cpp).
#include <algorithm>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "hostednet.h"
#include "world.h"
#include "export_entry.h"

using vosim::Fmt;
using vosim::World;

namespace {

std::string ExtApArgs(const EXTAP_CONFIG& c) {
  const size_t ssid = std::min<size_t>(c.SSID.SsidLength, 32);
  const size_t key = std::min<size_t>(c.KeyLength, 64);
  return Fmt("ssid=%s, key=%s, max=%u", std::string((const char*)c.SSID.Ssid, ssid).c_str(),
             vosim::Hidden(key).c_str(), (unsigned)c.dwMaxClients);
}

}  // namespace


extern "C" {

// 1 when a soft-AP configuration is stored; the address is the soft-AP interface's while
// the hosted network runs, else 0.
int VOWL_ReadExtAPConfig(EXTAP_CONFIG* config) {
  VOSIM_ENTER_NO_PUMP("");
  if (!config) return 0;
  *config = w.stored.extAp;
  memset(config->IPAddress, 0, sizeof config->IPAddress);
  if (vosim::HostedRunning(w)) memcpy(config->IPAddress, vosim::kHostedAddress, 4);
  return w.stored.extAp.SSID.SsidLength != 0 ? 1 : 0;
}

// Stores a configuration the hosted network can run with; anything else is refused.
int VOWL_WriteExtAPConfig(EXTAP_CONFIG config) {
  VOSIM_ENTER_NO_PUMP(ExtApArgs(config));
  if (!vosim::HostedConfigUsable(config)) {
    w.SetError("soft-AP configuration refused: name 1-32 bytes, key 8-63 bytes or 64 hex digits, 1-32 stations");
    return 0;
  }
  memset(config.IPAddress, 0, sizeof config.IPAddress);
  w.stored.extAp = config;
  // A write that failed is held and stored later, as every change is: answered as done.
  if (!w.StoreChange()) return w.Refused(0);
  return 1;
}

int VOWL_HostedNetworkSetup(EXTAP_CONFIG config) {
  VOSIM_ENTER_NO_PUMP(ExtApArgs(config));
  return vosim::HostedStart(w, config) ? 1 : 0;
}

// The hosted network is stopped and set up again with the configuration: it comes back only
// when the system can host one and the configuration is usable.
int VOWL_HostedNetworkStopUsingAndSetup(EXTAP_CONFIG config) {
  VOSIM_ENTER_NO_PUMP(ExtApArgs(config));
  return vosim::HostedStart(w, config) ? 1 : 0;
}

int VOWL_HostedNetworkStopUsing(void) {
  VOSIM_ENTER_NO_PUMP("");
  return vosim::HostedStop(w) ? VOWL_ERROR_SUCCESS : 0;
}

int VOWL_HostedNetworkQueryStatus(HOSTED_NETWORK_STATUS* status) {
  VOSIM_ENTER_NO_PUMP("");
  if (!status) return 0;
  vosim::HostedStatus(w, *status);
  return 1;
}

}  // extern "C"
