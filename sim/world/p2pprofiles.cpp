// Stored Wi-Fi Direct profiles of a scenario: [WiFiDirectProfileN] sections become the
// profiles a library holds before it has stored anything.
//
//   Name=Living room        profile name, 1..127 bytes (required)
//   SSID=DIRECT-xy-Group     the group's SSID, up to 32 bytes
//   Key=secret12             pass phrase: 8..63 bytes or 64 hexadecimal digits (optional)
//   Intent=7                 group-owner intent 0..15; 16: this device is autonomous owner
//   OperatingChannel=6, ListenChannel=6
//   PeerName=Phone, PeerMAC=02:11:22:33:44:01   the device the profile connects to
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "p2p.h"
#include "world.h"

namespace vosim {
namespace {

bool Number(const std::string& s, long lo, long hi, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = strtol(s.c_str(), &end, 0);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

bool SetP2pProfileKey(P2pProfileSpec& p, const std::string& key, const std::string& value, std::string& error) {
  long v = 0;
  if (key == "name") p.name = value;
  else if (key == "ssid") p.ssid = value;
  else if (key == "key") p.key = value;
  else if (key == "peername") p.peerName = value;
  else if (key == "peermac") {
    if (!ParseMac(value, p.peerMac)) { error = "bad PeerMAC"; return false; }
    p.hasPeerMac = true;
  } else if (key == "intent") {
    if (!Number(value, 0, 16, v)) { error = "bad Intent (0..16)"; return false; }
    p.intent = (int)v;
  } else if (key == "operatingchannel" || key == "listenchannel") {
    if (!Number(value, 1, 196, v)) { error = "bad channel"; return false; }
    (key == "listenchannel" ? p.listenChannel : p.operatingChannel) = (uint32_t)v;
  } else {
    error = "unknown Wi-Fi Direct profile key '" + key + "'";
    return false;
  }
  return true;
}

bool BuildP2pProfile(const P2pProfileSpec& p, WIFIDIRECT_WPSE_PROFILE& out, std::string& error) {
  if (p.name.empty() || p.name.size() > 127) { error = "a Wi-Fi Direct profile needs a Name of 1 to 127 bytes"; return false; }
  if (p.ssid.size() > 32) { error = "SSID longer than 32 bytes"; return false; }
  if (!p.key.empty() && !P2pPassphraseValid(p.key)) { error = "Key is no valid pass phrase"; return false; }
  if (p.peerName.size() > 32) { error = "PeerName longer than 32 bytes"; return false; }
  memset(&out, 0, sizeof out);
  memcpy(out.ProfileName, p.name.data(), p.name.size());
  out.ConfigMode = CONFIG_MODE_APPLY_PROFILE;
  out.WpsMethod = WIFI_DIRECT_WPSE_PBC_MODE;
  out.GoIntentIdx = (ULONG)p.intent;
  out.ulListenChannel = p.listenChannel;
  out.ulOperatingChannel = p.operatingChannel;
  out.SSID.SsidLength = (ULONG)p.ssid.size();
  memcpy(out.SSID.Ssid, p.ssid.data(), p.ssid.size());
  out.KeyLength = (ULONG)p.key.size();
  memcpy(out.Key, p.key.data(), p.key.size());
  if (!p.peerName.empty()) {
    out.nNumOfDeviceName = 1;
    memcpy(out.DeviceNameList[0], p.peerName.data(), p.peerName.size());
  }
  if (p.hasPeerMac) {
    out.nNumOfMacAddr = 1;
    memcpy(out.MacAddrList[0], p.peerMac.data(), 6);
  }
  return true;
}

}  // namespace vosim
