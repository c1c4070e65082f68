/*
 * Runs the hosted network from two copies of its state: the run record (active flag, start time,
 * configuration) and the stored copy that StoreChange persists and the state lines carry. Start
 * and stop keep both in step. After a load, HostedAfterLoad rebuilds the run record from the
 * stored copy. Status derives the peer list from the time since the run record's start.
 */
#include "hostednet.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace vosim {

// Lengths 8 to 63 pass with any bytes, and 64 passes only when every byte is a hexadecimal digit,
// so 64 'a's pass but 64 'g's fail.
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
  // Stopping first means any refusal below leaves the network stopped rather than running on its
  // old configuration.
  if (!HostedStop(w)) return false;
  if (!w.Selected() || w.scenario.osCode < 12 || !HostedConfigUsable(c)) return false;
  w.hosted.active = true;
  w.hosted.upAt = w.Now();
  w.hosted.config = c;
  w.stored.hostedActive = true;
  w.stored.hostedConfig = c;
  if (!w.StoreChange()) return false;
  return true;
}

bool HostedStop(World& w) {
  w.hosted = World::HostedRun();
  // Nothing is stored when it was already stopped, so a repeated stop writes nothing.
  if (!w.stored.hostedActive) return true;
  w.stored.hostedActive = false;
  memset(&w.stored.hostedConfig, 0, sizeof w.stored.hostedConfig);
  return w.StoreChange();
}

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
  // A station is listed while joinMs <= up < leaveMs, where a leaveMs of 0 means it never leaves.
  // Stations are taken in scenario order until the configuration's limit or the array's is
  // reached.
  for (const ApStation& s : w.scenario.stations) {
    if (out.dwNumberOfPeers >= w.hosted.config.dwMaxClients || out.dwNumberOfPeers >= HOSTED_NETWORK_MAX_PEERS) break;
    if (up < s.joinMs || (s.leaveMs != 0 && up >= s.leaveMs)) continue;
    HOSTED_NETWORK_PEER& p = out.Peers[out.dwNumberOfPeers++];
    memcpy(p.MacAddress, s.mac.data(), 6);
    // With joinMs 500, an up of 1200 lists the station unauthenticated, and from 1500 on it is
    // authenticated; the sum is widened so it cannot wrap.
    p.dwAuthState = up >= uint64_t(s.joinMs) + kHostedHandshakeMs ? 1 : 0;
  }
}

std::string HostedStateLines(const Stored& s) {
  if (!s.hostedActive) return "";
  return "HostedNetwork=" + HexEncode(&s.hostedConfig, sizeof s.hostedConfig) + "\n";
}

bool ParseHostedStateKey(Stored& s, const std::string& key, const std::string& value, bool& good) {
  // Other keys return false so the caller can try them elsewhere; true with good false means the
  // value's hex or its size was wrong.
  if (key != "hostednetwork") return false;
  std::vector<uint8_t> b;
  EXTAP_CONFIG c;
  good = HexDecode(value, b) && b.size() == sizeof c;
  if (!good) return true;
  memcpy(&c, b.data(), sizeof c);
  // A configuration the hosted network cannot run with leaves it stopped.
  if (HostedConfigUsable(c)) s.hostedActive = true, s.hostedConfig = c;
  return true;
}

void HostedAfterLoad(World& w) {
  if (!w.stored.hostedActive) {
    w.hosted = World::HostedRun();
    return;
  }
  // A reload that finds the same configuration already running keeps upAt, so station times are
  // not restarted; any other configuration starts the clock now.
  if (w.hosted.active && memcmp(&w.hosted.config, &w.stored.hostedConfig, sizeof w.hosted.config) == 0) return;
  w.hosted.active = true;
  w.hosted.upAt = w.Now();
  w.hosted.config = w.stored.hostedConfig;
}

}  // namespace vosim
