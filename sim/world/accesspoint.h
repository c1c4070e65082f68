// The simulated access point behind VoAPAPI: its stored configuration, access policy and
// list, the running access point (down and up again on every apply), its stations, signal,
// addresses, DHCP server and the system wireless profile.  The state lives in the world's
// one state file (Stored::ap); the running side in World::apRun.
#pragma once

#include <string>
#include <vector>

#include "VoAPAPI.h"
#include "world.h"

namespace vosim {

// The configuration a fresh library holds for the adapter.
void ApDefaultConfig(const World& w, AP_CONFIG_DATA& out);
// The stored configuration (the defaults until one is written).
void ApStoredConfig(const World& w, AP_CONFIG_DATA& out);
void ApStoreConfig(World& w, const AP_CONFIG_DATA& config);
// Applies a configuration to the access point: false unless an adapter is selected and in
// access-point mode.  The access point goes down, comes up after the scenario's delay and
// then posts MSG_AP_CONNECT_COMPLETE.
bool ApApply(World& w, const AP_CONFIG_DATA& config);
// The access point stops (station mode, adapter gone).
void ApStop(World& w);
bool ApRadioOn(const World& w);
// The stations associated now (access-point mode, radio on, access point up, within their
// join and leave times and let in by the applied access list), at most 32.
std::vector<const ApStation*> ApAssociated(World& w);
// The signal the driver reports (dBm): drifts slowly over the whole range so that every
// strength occurs.
int ApSignal(World& w);
// Country regions (apregions.cpp).  A channel list of a scenario ("1,6,11"), each within
// [lo, hi]: kept ascending without repeats, at most 32; false for a bad list.
bool ParseApChannelList(const std::string& text, int lo, int hi, std::vector<int>& out);
// The channels the access point offers in a 2.4 GHz or 5 GHz region of the selected adapter
// (region 30: the scenario's custom region), ascending, at most 32.
std::vector<int> ApRegionChannels24(const World& w, uint32_t region);
std::vector<int> ApRegionChannels5(const World& w, uint32_t region);
// Clears the system's own wireless profile store (the profile and its key) and saves the
// state: false when the state could not be saved.
bool ApClearSystemProfiles(World& w);
// The configuration's secrets, hidden, for log lines.
std::string ApConfigLogText(const AP_CONFIG_DATA& c);

}  // namespace vosim
