// The system's hosted network on the client adapter (the client's soft access point): the
// stored configuration's rules, starting and stopping, the soft-AP address and BSSID and the
// scenario's stations that join and leave while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "VoWLAPI.h"
#include "world.h"

namespace vosim {

// The address of the soft-AP interface while the hosted network runs.
constexpr uint8_t kHostedAddress[4] = {192, 168, 137, 1};
// A station's key handshake takes this long after it joined; it is not authenticated until then.
constexpr uint32_t kHostedHandshakeMs = 1000;

// A WPA2 pre-shared key: a pass phrase of 8 to 63 bytes or exactly 64 hexadecimal digits.
bool HostedKeyValid(const uint8_t* key, size_t length);
// A configuration the hosted network runs with: a name of 1 to 32 bytes, a valid key and a
// station limit of 1 to 32.
bool HostedConfigUsable(const EXTAP_CONFIG& c);
// Starts (or restarts) the hosted network with the configuration: false, and stopped,
// when no adapter is selected, the system hosts no networks or the configuration is unusable.
bool HostedStart(World& w, const EXTAP_CONFIG& c);
bool HostedStop(World& w);  // false: the stop could not be stored
// Running: started and the radio on.
bool HostedRunning(World& w);
// The running state with the stations associated now (at most the configuration's limit).
void HostedStatus(World& w, HOSTED_NETWORK_STATUS& out);

// The system keeps the hosted network running when the utility ends: the state file holds
// the running configuration ("HostedNetwork=", only while it runs), and a library that
// reads the state finds it running with that configuration.  Its stations associate again
// from then on (the scenario's times count from the load).
std::string HostedStateLines(const Stored& s);
bool ParseHostedStateKey(Stored& s, const std::string& key, const std::string& value, bool& good);
void HostedAfterLoad(World& w);

}  // namespace vosim
