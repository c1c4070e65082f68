#include "hostednet.h"

#include <cctype>
#include <cstring>

namespace vosim {

bool HostedKeyValid(const uint8_t* key, size_t length) {
  if (length >= 8 && length <= 63) return true;
  if (length != 64) return false;
  for (size_t i = 0; i < length; ++i)
    if (!isxdigit(key[i])) return false;
  return true;
}

bool HostedConfigUsable(const EXTAP_CONFIG& c) {
  return c.SSID.SsidLength >= 1 && c.SSID.SsidLength <= 32 && c.KeyLength <= 64 &&
         HostedKeyValid(c.Key, c.KeyLength) && c.dwMaxClients >= 1 && c.dwMaxClients <= 32;
}

bool HostedStart(World& w, const EXTAP_CONFIG& c) {
  HostedStop(w);
  if (!w.Selected() || w.scenario.osCode < 12 || !HostedConfigUsable(c)) return false;
  w.hosted.active = true;
  w.hosted.upAt = w.Now();
  w.hosted.config = c;
  return true;
}

void HostedStop(World& w) { w.hosted = World::HostedRun(); }

bool HostedRunning(World& w) {
  return w.hosted.active && w.Selected() && w.stored.radioSw && w.hwRadio;
}

void HostedStatus(World& w, HOSTED_NETWORK_STATUS& out) {
  memset(&out, 0, sizeof out);
  if (!HostedRunning(w)) return;
  out.bIsActive = 1;
  // The soft access point's address: the adapter's, locally administered.
  memcpy(out.Bssid, w.Selected()->mac.data(), 6);
  out.Bssid[0] |= 0x02;
  const uint64_t up = w.Now() - w.hosted.upAt;
  for (const ApStation& s : w.scenario.stations) {
    if (out.dwNumberOfPeers >= w.hosted.config.dwMaxClients || out.dwNumberOfPeers >= HOSTED_NETWORK_MAX_PEERS) break;
    if (up < s.joinMs || (s.leaveMs != 0 && up >= s.leaveMs)) continue;
    HOSTED_NETWORK_PEER& p = out.Peers[out.dwNumberOfPeers++];
    memcpy(p.MacAddress, s.mac.data(), 6);
    p.dwAuthState = up >= uint64_t(s.joinMs) + kHostedHandshakeMs ? 1 : 0;
  }
}

}  // namespace vosim
