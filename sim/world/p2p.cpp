// The Wi-Fi Direct world: the own device (name, switch, default pass phrase), the peers of
// the scenario that a scan discovers, groups started autonomously or negotiated with a
// peer, and the status records that tell the client what happened.  Work that takes time
// runs on the library's clock; a record is handed out one at a time (the client
// acknowledges each before the next is signalled, see the status channel).
#include "p2p.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>

namespace vosim {
namespace {

bool ParseLong(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(s.c_str(), &end, 0);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool ParseFlag(const std::string& s, bool& out) {
  long v;
  if (!ParseLong(s, v) || (v != 0 && v != 1)) return false;
  out = v == 1;
  return true;
}

const Peer* PeerAt(const World& w, int i) {
  return i >= 0 && i < (int)w.scenario.peers.size() ? &w.scenario.peers[i] : nullptr;
}

bool Gone(const World& w, int i) { return i >= 0 && i < (int)w.p2p.gone.size() && w.p2p.gone[i]; }

// The discovered peer with this address, -1 when the last scan did not find it (or it has
// gone out of reach since).
int FoundByMac(const World& w, const uint8_t* mac) {
  for (int i : w.p2p.found)
    if (const Peer* p = PeerAt(w, i); p && !Gone(w, i) && memcmp(p->mac.data(), mac, 6) == 0) return i;
  return -1;
}

WIFIDIRECT_STATUS Event(uint8_t code) {
  WIFIDIRECT_STATUS st;
  memset(&st, 0, sizeof st);
  st.WifiDirectStatus = code;
  return st;
}

// The primary device type travels in network byte order (category 1 reads 0x0100).
uint16_t Net16(uint16_t v) { return (uint16_t)((v >> 8) | (v << 8)); }
uint32_t Net32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

void PutName(char* dst, ULONG& len, const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), 32);
  memcpy(dst, name.data(), n);
  len = (ULONG)n;
}

std::string GoSsid(const World& w) {
  std::string s = "DIRECT-" + P2pRandomText(2) + w.scenario.p2pVendorSsid;
  return s.substr(0, 32);
}

// Schedules work that is dropped when the Wi-Fi Direct state changed in between.
void Later(World& w, uint32_t ms, std::function<void(World&)> fn) {
  const uint64_t gen = w.p2p.generation;
  w.Schedule(ms, [gen, fn]() {
    World& w2 = World::Get();
    std::lock_guard<std::recursive_mutex> g(w2.mu);
    if (w2.p2p.generation != gen || !w2.stored.p2pEnabled) return;
    fn(w2);
  });
}

// The own group as a group-list record: the own device first, then the peer in it.
void QueueGroup(World& w) {
  WIFIDIRECT_STATUS st = Event(6);
  auto& e0 = st.u.Group.Entry[0];
  e0.nRule = (UCHAR)w.p2p.role;
  e0.EntryStatus = w.p2p.role == 1 ? 2 : 0;
  const Mac own = P2pOwnMac(w);
  memcpy(e0.chMacAddr, own.data(), 6);
  // Without a group the own device is listed alone, with no role and no address.
  uint8_t ownIp[4] = {}, other[4] = {};
  if (w.p2p.role != 0) P2pGroupAddresses(w, ownIp, other);
  memcpy(e0.IpAddrs, ownIp, 4);
  e0.CategoryID = Net16(1);
  e0.OUI = Net32(0x0050F204);
  e0.SubCategoryID = Net16(1);
  PutName(e0.chDeviceName, e0.ulStringLen, w.stored.p2pName);
  int n = 1;
  auto list = [&](const Peer& p, UCHAR rule, const uint8_t* ip) {
    auto& e = st.u.Group.Entry[n++];
    e.nRule = rule;
    memcpy(e.chMacAddr, p.mac.data(), 6);
    memcpy(e.IpAddrs, ip, 4);
    e.CategoryID = Net16(p.category);
    e.OUI = Net32(p.oui);
    e.SubCategoryID = Net16(p.subCategory);
    PutName(e.chDeviceName, e.ulStringLen, p.name);
  };
  if (const Peer* p = PeerAt(w, w.p2p.groupPeer)) list(*p, w.p2p.role == 1 ? 2 : 1, other);
  // The peers invited into the group follow its owner (or the owner's first client); the
  // group's DHCP service gave each an address of its own.
  // A member keeps the address it was given while it is in the group; one that joins takes
  // the first address free.
  auto& host = w.p2p.memberHost;
  host.resize(w.scenario.peers.size(), 0);
  for (int k = 0; k < (int)host.size(); ++k)
    if (w.p2p.role == 0 || std::find(w.p2p.members.begin(), w.p2p.members.end(), k) == w.p2p.members.end()) host[k] = 0;
  std::vector<uint8_t> used = {ownIp[3]};
  if (PeerAt(w, w.p2p.groupPeer)) used.push_back(other[3]);
  for (int m : w.p2p.members)
    if (PeerAt(w, m) && host[m] != 0 && std::find(used.begin(), used.end(), host[m]) == used.end()) used.push_back(host[m]);
  for (int m : w.p2p.members) {
    const Peer* p = PeerAt(w, m);
    if (!p || n >= 30) continue;
    if (host[m] == 0 || host[m] == ownIp[3] || (PeerAt(w, w.p2p.groupPeer) && host[m] == other[3])) {
      uint8_t h = 2;
      while (h < 254 && std::find(used.begin(), used.end(), h) != used.end()) ++h;
      host[m] = h;
      used.push_back(h);
    }
    uint8_t ip[4];
    memcpy(ip, ownIp, 3);
    ip[3] = host[m];
    list(*p, 2, ip);
  }
  st.u.Group.chNumOfMyGroup = (UCHAR)n;
  P2pQueue(w, st);
}

// The devices around as a discovery record (event 2), each where it is now: a group's owner
// is listed with the number of its group and followed by its members; a lone device has a
// group number of 0.  The group this device is in is not listed (its group list, event 6,
// shows it), yet its devices count as found.
void QueueDiscovery(World& w) {
  P2pPlacePeers(w);
  w.p2p.found.clear();
  WIFIDIRECT_STATUS st = Event(2);
  const auto& peers = w.scenario.peers;
  const auto& memberOf = w.p2p.memberOf;
  int n = 0;
  for (int i = 0; i < (int)peers.size(); ++i) {
    if (memberOf[i] != -1 || Gone(w, i)) continue;  // found with its owner, or out of reach
    std::vector<int> group = {i};
    if (w.p2p.runsGroup[i])
      for (int k = 0; k < (int)peers.size(); ++k)
        if (memberOf[k] == i) group.push_back(k);
    const bool own = P2pInOwnGroup(w, i);
    w.p2p.found.insert(w.p2p.found.end(), group.begin(), group.end());
    // A group is listed whole or not at all (the list holds 32 entries).
    if (own || n + (int)group.size() > 32) continue;
    for (int k : group) {
      const Peer& p = peers[k];
      auto& e = st.u.Discovery.Entry[n++];
      e.chNoOfThisGroup = (UCHAR)(k == i && w.p2p.runsGroup[i] ? group.size() : 0);
      e.nRule = w.p2p.runsGroup[k] ? 1 : 2;
      e.ConfigMethod = p.configMethods;
      memcpy(e.chMacAddr, p.mac.data(), 6);
      e.CategoryID = Net16(p.category);
      e.OUI = Net32(p.oui);
      e.SubCategoryID = Net16(p.subCategory);
      PutName(e.chDeviceName, e.ulStringLen, p.name);
    }
  }
  // The members of the group this device owns answer as its clients.
  for (int k = 0; k < (int)peers.size(); ++k)
    if (memberOf[k] == kP2pOwnGroup) w.p2p.found.push_back(k);
  st.u.Discovery.chTotalNumber = (UCHAR)n;
  P2pQueue(w, st);
}

void Scan(World& w) {
  P2pQueue(w, Event(1));
  Later(w, w.scenario.scanDelayMs, [](World& w2) {
    QueueDiscovery(w2);
    P2pQueue(w2, Event(22));
  });
}

// The own group ends (the user left it or stopped it): the client is told the group is over
// and sees the own device alone again, then the devices around where they are now (the own
// group's clients free again; a peer's group going on without this device).
// False when the lease's reset could not be stored.
bool EndGroup(World& w) {
  const bool owner = w.p2p.role == 1;
  w.Log("(Wi-Fi Direct: the group ends)");
  const bool stored = P2pNoGroup(w);
  P2pQueue(w, Event(10));
  if (owner) P2pQueue(w, Event(9));
  QueueGroup(w);
  if (!w.p2p.found.empty()) QueueDiscovery(w);
  return stored;
}

// The operating channel a group owner of this device opens its group on: the one asked for
// when the radio can use it, else channel 6 (a social channel).
uint32_t GroupChannel(ULONG asked) { return ChannelToKHz((int)asked) != 0 && asked <= 14 ? asked : 6; }

int StartAutonomousGroup(World& w, const WIFIDIRECT_WPSE_PROFILE& cmd) {
  if (w.p2p.role != 0) return 0;  // leave the current group first
  std::string ssid((const char*)cmd.SSID.Ssid, std::min<ULONG>(cmd.SSID.SsidLength, 32));
  std::string key(cmd.Key, std::min<ULONG>(cmd.KeyLength, 64));
  if (!key.empty() && !P2pPassphraseValid(key)) return 0;
  const uint32_t channel = GroupChannel(cmd.ulOperatingChannel);
  ++w.p2p.generation;
  Later(w, 1000, [ssid, key, channel](World& w2) {
    w2.p2p.role = 1;
    w2.p2p.channel = channel;
    w2.p2p.autonomous = true;
    w2.p2p.groupPeer = -1;
    w2.p2p.groupSsid = ssid.empty() ? GoSsid(w2) : ssid;
    w2.p2p.groupKey = key.empty() ? P2pDefaultPassphrase(w2) : key;
    P2pGroupUp(w2);
  });
  return VOWL_ERROR_SUCCESS;
}

// A PIN of 4 or 8 digits (the rest of the 8 bytes zero).
bool PinGiven(const char* pin) {
  size_t n = 0;
  while (n < 8 && pin[n] != 0) ++n;
  if (n != 4 && n != 8) return false;
  for (size_t i = 0; i < 8; ++i)
    if (i < n ? !isdigit((unsigned char)pin[i]) : pin[i] != 0) return false;
  return true;
}

// Connecting to a discovered peer.  Without a group: group-owner negotiation, where the
// higher intent becomes group owner (a peer that runs a group stays its owner) and the result
// names the WPS step that follows.  As the owner of a group that is up, no negotiation: a free
// peer is invited into the group and runs WPS with this device's registrar by the method
// chosen.  A device in another device's group is not asked (its group's owner answers for it).
int Negotiate(World& w, const WIFIDIRECT_WPSE_PROFILE& cmd) {
  const int peer = FoundByMac(w, cmd.MacAddrList[0]);
  if (peer < 0) return 0;
  const bool owner = w.p2p.role == 1;
  P2pPlacePeers(w);
  const uint32_t method = cmd.WpsMethod;
  if (method != WIFI_DIRECT_WPSE_PIN_MODE_DEFAULT && method != WIFI_DIRECT_WPSE_PBC_MODE &&
      method != WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC && method != WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC)
    return 0;
  char pin[8];
  memcpy(pin, cmd.PIN, 8);
  // A group being formed with another peer: the connection waits for it (P2pGroupUp).  With
  // the same peer the new connection takes the place of the one under way.
  const int forming = P2pNegotiating(w) ? w.p2p.negotiationPeer : owner && !w.p2p.linked ? w.p2p.groupPeer : -1;
  if (forming >= 0 && forming != peer && P2pPeerFree(w, peer)) {
    w.Log(Fmt("(Wi-Fi Direct: the connection with %s waits for the group being formed)", w.scenario.peers[peer].name.c_str()));
    w.p2p.answers.push_back({peer, method, std::string(pin, 8)});
    return VOWL_ERROR_SUCCESS;
  }
  if (owner ? !w.p2p.linked || !P2pPeerFree(w, peer) : w.p2p.memberOf[peer] != -1) return 0;
  if (method == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC && !PinGiven(pin)) {
    // The user chose to enter the PIN the peer shows but has not typed it yet: the peer
    // asks for a connection with its display method, which opens the client's connect
    // page where the PIN is typed; that page applies again with it.  An owner's group stays
    // as it is meanwhile.
    if (!owner) {
      ++w.p2p.generation;
      P2pLinkReset(w);
    }
    Later(w, 500, [peer](World& w2) { P2pAskForPin(w2, peer); });
    return VOWL_ERROR_SUCCESS;
  }
  if (owner) {
    P2pInvite(w, peer, method, pin);
    return VOWL_ERROR_SUCCESS;
  }
  if (w.p2p.role == 2) {
    // A client of another device's group leaves it for the new negotiation (one radio, one
    // group), and says so: the group list without it, then the devices around.
    w.Log("(Wi-Fi Direct: this device leaves its group for a new negotiation)");
    P2pNoGroup(w);
    QueueGroup(w);
    if (!w.p2p.found.empty()) QueueDiscovery(w);
  }
  const std::string ssid((const char*)cmd.SSID.Ssid, std::min<ULONG>(cmd.SSID.SsidLength, 32));
  P2pNegotiate(w, peer, method, pin, ssid, (int)cmd.GoIntentIdx, (uint32_t)cmd.ulOperatingChannel);
  return VOWL_ERROR_SUCCESS;
}

}  // namespace

bool P2pNegotiating(const World& w) {
  // The result is dropped (Later) when the generation moved on or Wi-Fi Direct went off.
  return w.p2p.negotiation != 0 && w.p2p.negotiation == w.p2p.generation && w.stored.p2pEnabled;
}

bool P2pNoGroup(World& w) {
  P2pPlacePeers(w);
  auto& memberOf = w.p2p.memberOf;
  if (w.p2p.role == 1) {
    // The own group's clients are free again.
    for (int& at : memberOf)
      if (at == kP2pOwnGroup) at = -1;
  } else if (const Peer* g = PeerAt(w, w.p2p.groupPeer); g && w.p2p.role == 2) {
    // A peer's group goes on without this device while it has members or runs anyway.
    const int owner = w.p2p.groupPeer;
    if (!g->owner && std::find(memberOf.begin(), memberOf.end(), owner) == memberOf.end())
      w.p2p.runsGroup[owner] = 0;
  }
  ++w.p2p.generation;
  w.p2p.role = 0;
  w.p2p.negotiation = 0;
  P2pAnswersWithoutGroup(w);
  w.p2p.autonomous = false;
  w.p2p.groupPeer = -1;
  w.p2p.members.clear();
  w.p2p.memberHost.clear();
  w.p2p.groupSsid.clear();
  w.p2p.channel = 0;
  P2pLinkReset(w);
  if (w.stored.p2pLease == 0) return true;
  w.stored.p2pLease = 0;  // the next group starts with a lease of its own
  return w.StoreChange();
}

void P2pNegotiate(World& w, int peer, uint32_t method, const char* pin8, const std::string& ssid, int intent,
                  uint32_t askedChannel) {
  const uint32_t channel = GroupChannel(askedChannel);
  std::array<char, 8> pin;
  memcpy(pin.data(), pin8, 8);
  ++w.p2p.generation;
  P2pLinkReset(w);
  w.p2p.negotiation = w.p2p.generation;
  w.p2p.negotiationPeer = peer;
  Later(w, 2000, [peer, method, pin, ssid, intent, channel](World& w2) {
    const Peer& p = w2.scenario.peers[peer];
    if (p.stopsAnswering) {
      // Its answer never comes: the negotiation is given up a while later (the device cannot
      // be found any more).
      w2.Log(Fmt("(Wi-Fi Direct: %s does not answer the negotiation)", p.name.c_str()));
      Later(w2, 6000, [](World& w3) {
        w3.Log("(Wi-Fi Direct: the negotiation was given up)");
        P2pFormationFailed(w3, 4);
      });
      return;
    }
    w2.p2p.negotiation = 0;
    P2pPlacePeers(w2);
    // Both sides insisting on owning the group, or a peer that refuses: no group.
    if (p.rejects || (intent == 15 && p.intent == 15 && !w2.p2p.runsGroup[peer])) {
      P2pFormationFailed(w2, p.rejects ? 7 : 1);
      return;
    }
    // A persistent group the peer has forgotten: the reinvocation fails, the client is told
    // (it deletes the entry) and the devices negotiate a new group.
    if (p.forgotGroup && P2pPersistentIndex(w2, p.mac.data()) >= 0) P2pQueuePersistentFailure(w2, p);
    w2.p2p.wpsMethod = method;
    w2.p2p.wpsPin.assign(pin.data(), 8);
    const bool weOwn = !w2.p2p.runsGroup[peer] && intent > p.intent;
    w2.p2p.role = weOwn ? 1 : 2;
    w2.p2p.autonomous = false;
    w2.p2p.groupPeer = peer;
    // The peer becomes the own group's client, or this device joins the peer's group beside
    // the members it has.
    w2.p2p.members.clear();
    w2.p2p.memberHost.clear();
    if (weOwn) {
      w2.p2p.memberOf[peer] = kP2pOwnGroup;
    } else {
      w2.p2p.runsGroup[peer] = 1;
      for (int k = 0; k < (int)w2.p2p.memberOf.size(); ++k)
        if (w2.p2p.memberOf[k] == peer) w2.p2p.members.push_back(k);
    }
    // A peer's own group runs on the social channel 6.
    w2.p2p.channel = weOwn ? channel : 6;
    w2.p2p.groupSsid = weOwn ? (ssid.empty() ? GoSsid(w2) : ssid) : "DIRECT-" + p.name.substr(0, 2) + "-Group";
    w2.p2p.groupSsid.resize(std::min<size_t>(w2.p2p.groupSsid.size(), 32));
    WIFIDIRECT_STATUS st = Event(3);
    uint8_t* b = reinterpret_cast<uint8_t*>(&st);
    b[WFD_GONEGO_RULE] = weOwn ? 1 : 2;
    memcpy(b + WFD_GONEGO_WPSMETHOD, &method, 4);
    memcpy(b + WFD_GONEGO_PIN, pin.data(), 8);
    const uint32_t len = (uint32_t)w2.p2p.groupSsid.size();
    memcpy(b + WFD_GONEGO_SSID, &len, 4);
    memcpy(b + WFD_GONEGO_SSID + 4, w2.p2p.groupSsid.data(), len);
    memcpy(b + WFD_GONEGO_PEERMAC, p.mac.data(), 6);
    P2pQueue(w2, st);
    P2pAwaitGroup(w2);
  });
}

void P2pPlacePeers(World& w) {
  const auto& peers = w.scenario.peers;
  auto& memberOf = w.p2p.memberOf;
  auto& runsGroup = w.p2p.runsGroup;
  if (memberOf.size() == peers.size() && runsGroup.size() == peers.size()) return;
  memberOf.assign(peers.size(), -1);
  runsGroup.assign(peers.size(), 0);
  for (size_t i = 0; i < peers.size(); ++i) {
    runsGroup[i] = peers[i].owner;
    if (peers[i].joins.empty()) continue;
    for (size_t k = 0; k < peers.size(); ++k)
      if (peers[k].owner && peers[k].name == peers[i].joins) {
        memberOf[i] = (int)k;
        break;
      }
  }
}

bool P2pPeerFree(World& w, int peer) {
  P2pPlacePeers(w);
  return PeerAt(w, peer) && w.p2p.memberOf[peer] == -1 && !w.p2p.runsGroup[peer];
}

bool P2pInOwnGroup(World& w, int peer) {
  P2pPlacePeers(w);
  if (!PeerAt(w, peer) || w.p2p.role == 0) return false;
  const int at = w.p2p.memberOf[peer];
  if (w.p2p.role == 1) return at == kP2pOwnGroup;
  return peer == w.p2p.groupPeer || (at >= 0 && at == w.p2p.groupPeer);
}

void P2pJoinGroup(World& w, int peer, int owner) {
  P2pPlacePeers(w);
  if (!PeerAt(w, peer)) return;
  w.p2p.memberOf[peer] = owner;
  if (P2pInOwnGroup(w, peer)) w.p2p.members.push_back(peer);
}

bool P2pGone(const World& w, int peer) { return Gone(w, peer); }

namespace {

// The peer is no longer in the group this device is in, or forming: a negotiation or a group
// not up yet with it fails; the owner of the group this device is a client of ends the group
// for it; a client of the own group leaves it (a negotiated group ends with its last client),
// another member just leaves.  0: it was in none; 1: the group list told; 2: the group ended
// (the devices around told as well).
int LeaveOwnGroup(World& w, int peer) {
  P2pPlacePeers(w);
  if ((P2pNegotiating(w) && w.p2p.negotiationPeer == peer) ||
      (w.p2p.role != 0 && !w.p2p.linked && peer == w.p2p.groupPeer)) {
    w.Log(Fmt("(Wi-Fi Direct: %s was lost while the group formed)", w.scenario.peers[peer].name.c_str()));
    P2pFormationFailed(w, 4);
    return 1;
  }
  if (w.p2p.role == 0 || !w.p2p.linked || !P2pInOwnGroup(w, peer)) return 0;
  const bool owner = w.p2p.role == 1;
  if (!owner && peer == w.p2p.groupPeer) {
    EndGroup(w);  // its owner has gone: the group is over for this device
    return 2;
  }
  auto& members = w.p2p.members;
  members.erase(std::remove(members.begin(), members.end(), peer), members.end());
  w.p2p.memberOf[peer] = -1;
  if (owner && peer == w.p2p.groupPeer) {
    w.p2p.groupPeer = -1;
    if (!members.empty()) {
      w.p2p.groupPeer = members.front();
      members.erase(members.begin());
    }
  }
  if (owner && !w.p2p.autonomous && w.p2p.groupPeer < 0) {
    EndGroup(w);
    return 2;
  }
  QueueGroup(w);
  return 1;
}

}  // namespace

void P2pPeerGoes(World& w, int peer) {
  P2pPlacePeers(w);
  if (!PeerAt(w, peer) || Gone(w, peer)) return;
  if (w.p2p.gone.size() < w.scenario.peers.size()) w.p2p.gone.resize(w.scenario.peers.size(), 0);
  w.p2p.gone[peer] = 1;
  w.Log(Fmt("(Wi-Fi Direct: %s went out of reach)", w.scenario.peers[peer].name.c_str()));
  P2pWithdrawPin(w, peer);
  auto& answers = w.p2p.answers;
  answers.erase(std::remove_if(answers.begin(), answers.end(), [peer](const World::P2pRun::Answer& a) { return a.peer == peer; }),
                answers.end());
  const bool known = std::find(w.p2p.found.begin(), w.p2p.found.end(), peer) != w.p2p.found.end();
  // The members of a group it ran are free (a group this device is a client of ends below).
  for (int& at : w.p2p.memberOf)
    if (at == peer) at = -1;
  const int told = LeaveOwnGroup(w, peer);
  w.p2p.memberOf[peer] = -1;
  w.p2p.runsGroup[peer] = 0;
  // The devices around, without it (the end of a group told them already).
  if (known && told != 2) QueueDiscovery(w);
}

void P2pPeerLeavesGroup(World& w, int peer) {
  w.Log(Fmt("(Wi-Fi Direct: %s leaves the group)", w.scenario.peers[peer].name.c_str()));
  LeaveOwnGroup(w, peer);
}

WIFIDIRECT_STATUS P2pEvent(uint8_t code) { return Event(code); }
void P2pLater(World& w, uint32_t ms, std::function<void(World&)> fn) { Later(w, ms, std::move(fn)); }
void P2pQueueGroup(World& w) { QueueGroup(w); }
int P2pFoundByMac(const World& w, const uint8_t* mac) { return FoundByMac(w, mac); }

bool SetPeerKey(Peer& p, const std::string& key, const std::string& value, std::string& error) {
  long v;
  if (key == "name") p.name = value;
  else if (key == "mac") { if (!ParseMac(value, p.mac)) { error = "bad peer MAC"; return false; } }
  else if (key == "category") { if (!ParseLong(value, v) || v < 0 || v > 0xFFFF) { error = "bad category"; return false; } p.category = (uint16_t)v; }
  else if (key == "subcategory") { if (!ParseLong(value, v) || v < 0 || v > 0xFFFF) { error = "bad subcategory"; return false; } p.subCategory = (uint16_t)v; }
  else if (key == "intent") { if (!ParseLong(value, v) || v < 0 || v > 15) { error = "bad intent"; return false; } p.intent = (int)v; }
  else if (key == "configmethods") { if (!ParseLong(value, v) || v < 0 || v > 0xFFFF) { error = "bad config methods"; return false; } p.configMethods = (uint16_t)v; }
  else if (key == "owner") { if (!ParseFlag(value, p.owner)) { error = "bad Owner flag"; return false; } }
  else if (key == "joins") p.joins = value;
  else if (key == "requestms") { if (!ParseLong(value, v) || v < 0 || v > 86400000) { error = "bad RequestMs"; return false; } p.requestMs = (uint32_t)v; }
  else if (key == "requestpin") { if (!ParseFlag(value, p.requestPin)) { error = "bad RequestPin flag"; return false; } }
  else if (key == "typespinms") { if (!ParseLong(value, v) || v < 0 || v > 86400000) { error = "bad TypesPinMs"; return false; } p.typesPinMs = (uint32_t)v; }
  else if (key == "rejects") { if (!ParseFlag(value, p.rejects)) { error = "bad Rejects flag"; return false; } }
  else if (key == "adhocms") { if (!ParseLong(value, v) || v < 0 || v > 86400000) { error = "bad AdhocMs"; return false; } p.adhocMs = (uint32_t)v; }
  else if (key == "adhocchannel") { if (!ParseLong(value, v) || v < 1 || v > 14) { error = "bad AdhocChannel"; return false; } p.adhocChannel = (int)v; }
  else if (key == "persistentgroup") { if (!ParseFlag(value, p.persistentGroup)) { error = "bad PersistentGroup flag"; return false; } }
  else if (key == "forgotgroup") { if (!ParseFlag(value, p.forgotGroup)) { error = "bad ForgotGroup flag"; return false; } }
  else if (key == "leavems") { if (!ParseLong(value, v) || v < 0 || v > 86400000) { error = "bad LeaveMs"; return false; } p.leaveMs = (uint32_t)v; }
  else if (key == "leavegroupms") { if (!ParseLong(value, v) || v < 0 || v > 86400000) { error = "bad LeaveGroupMs"; return false; } p.leaveGroupMs = (uint32_t)v; }
  else if (key == "stopsanswering") { if (!ParseFlag(value, p.stopsAnswering)) { error = "bad StopsAnswering flag"; return false; } }
  else if (key == "pin") { if (value.size() != 8 || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return isdigit(c) != 0; })) { error = "bad peer PIN"; return false; } p.pin = value; }
  else { error = "unknown peer key '" + key + "'"; return false; }
  return true;
}

bool SetP2pWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good) {
  uint32_t* at = key == "wifidirectconcurrentms" ? &s.p2pConcurrentMs
                 : key == "wifidirectstationms"  ? &s.p2pStationMs
                 : key == "wifidirectcerttestms" ? &s.p2pCertTestMs
                                                 : nullptr;
  if (!at) return false;
  long v;
  good = ParseLong(value, v) && v >= 0 && v <= 86400000;
  if (good) *at = (uint32_t)v;
  return true;
}

bool CheckPeer(const Peer& p, std::string& error) {
  if (p.name.empty() || p.name.size() > 32) { error = "a peer needs a name of 1 to 32 bytes"; return false; }
  if (p.owner && !p.joins.empty()) { error = "a group owner joins no other group"; return false; }
  return true;
}

std::vector<std::string> P2pStateLines(const Stored& s) {
  std::vector<std::string> out;
  out.push_back(std::string("WiFiDirectEnabled=") + (s.p2pEnabled ? "1" : "0"));
  out.push_back("WiFiDirectName=" + HexEncode(s.p2pName.data(), s.p2pName.size()));
  out.push_back("WiFiDirectPSK=" + HexEncode(s.p2pPassphrase.data(), s.p2pPassphrase.size()));
  out.push_back("WiFiDirectActive=" + HexEncode(s.p2pActiveProfile.data(), s.p2pActiveProfile.size()));
  for (auto& p : s.p2pProfiles) out.push_back("WiFiDirectProfile=" + HexEncode(&p, sizeof p));
  out.push_back("WiFiDirectDhcp=" + std::to_string(s.p2pDhcp));
  out.push_back("WiFiDirectLease=" + std::to_string(s.p2pLease));
  out.push_back("StationLease=" + std::to_string(s.stationLease));
  for (const Mac& m : s.p2pPersistent) out.push_back("WiFiDirectPersistent=" + HexEncode(m.data(), 6));
  return out;
}

bool ParseP2pStateValue(const std::string& key, const std::string& value, Stored& s, bool& known) {
  known = true;
  std::vector<uint8_t> b;
  if (key == "wifidirectname") {
    if (!HexDecode(value, b) || b.size() > 32) return false;
    s.p2pName.assign(b.begin(), b.end());
    return true;
  }
  if (key == "wifidirectpsk") {
    if (!HexDecode(value, b) || b.size() > 64) return false;
    s.p2pPassphrase.assign(b.begin(), b.end());
    return true;
  }
  if (key == "wifidirectpersistent") {
    if (!HexDecode(value, b) || b.size() != 6) return false;
    Mac m;
    std::copy(b.begin(), b.end(), m.begin());
    s.p2pPersistent.push_back(m);
    return true;
  }
  if (key == "wifidirectactive") {
    if (!HexDecode(value, b) || b.size() > 127) return false;
    s.p2pActiveProfile.assign(b.begin(), b.end());
    return true;
  }
  if (key == "wifidirectprofile") {
    WIFIDIRECT_WPSE_PROFILE p;
    if (!HexDecode(value, b) || b.size() != sizeof p) return false;
    memcpy(&p, b.data(), sizeof p);
    p.ProfileName[sizeof p.ProfileName - 1] = 0;
    s.p2pProfiles.push_back(p);
    return true;
  }
  known = false;
  return false;
}

void P2pQueue(World& w, const WIFIDIRECT_STATUS& st) {
  const auto* b = reinterpret_cast<const uint8_t*>(&st);
  w.p2p.events.emplace_back(b, b + sizeof st);
  w.Log(Fmt("(Wi-Fi Direct event %u)", (unsigned)st.WifiDirectStatus));
  if (w.p2pSignal) w.p2pSignal(w);
}

bool P2pPending(const World& w) { return !w.p2p.events.empty(); }

bool P2pPop(World& w, WIFIDIRECT_STATUS& out) {
  if (w.p2p.events.empty()) return false;
  memcpy(&out, w.p2p.events.front().data(), sizeof out);
  w.p2p.events.erase(w.p2p.events.begin());
  return true;
}

Mac P2pOwnMac(const World& w) {
  Mac m{};
  if (const Adapter* a = w.Selected()) m = a->mac;
  // The adapter's own address; in the concurrent mode the Wi-Fi Direct interface is a
  // second one that differs in the lowest bit.
  if (w.stored.opMode == OP_MODE_STA_WIFI_DIRECT) m[5] ^= 1;
  return m;
}

std::string P2pRandomText(size_t n) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::string s;
  for (size_t i = 0; i < n; ++i) s += kAlphabet[rd() % 62];
  return s;
}

bool P2pPassphraseValid(const std::string& key) {
  if (key.size() == 64) return std::all_of(key.begin(), key.end(), [](unsigned char c) { return isxdigit(c) != 0; });
  return key.size() >= 8 && key.size() <= 63;
}

std::string P2pDefaultPassphrase(World& w, bool* kept) {
  if (kept) *kept = true;
  if (w.stored.p2pPassphrase.empty()) {
    const std::string fresh = P2pRandomText(8);
    w.stored.p2pPassphrase = fresh;
    if (!w.StoreChange()) {
      if (kept) *kept = false;
      return fresh;
    }
  }
  return w.stored.p2pPassphrase;
}

uint32_t P2pCapabilityMap(uint32_t configMethod, bool own) {
  bool pbc, display, keypad;
  if (own) {
    pbc = configMethod & 1;
    display = configMethod & 2;
    keypad = configMethod & 4;
  } else {
    pbc = configMethod & 0x0080;
    display = configMethod & (0x0008 | 0x0004);  // display or label: the peer shows a PIN
    keypad = configMethod & 0x0100;
  }
  uint32_t map = 0;
  if (pbc) map |= WIFI_DIRECT_WPSE_PBC_MODE;
  // The peer shows its PIN: this side enters it; the peer has a keypad: this side shows one.
  if (own ? keypad : display) map |= WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC;
  if (own ? display : keypad) map |= WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC | WIFI_DIRECT_WPSE_PIN_MODE_DEFAULT;
  return map;
}

void P2pFillControl(World& w, WIFIDIRECT_SETTING& out) {
  memset(&out, 0, sizeof out);
  uint32_t word = w.stored.p2pEnabled ? 1 : 0;
  word |= 7u << 4;   // default intent index
  word |= 7u << 12;  // push button, display and keypad
  out.WiFiDirectControl = word;
  const std::string& v = w.scenario.p2pVendorSsid;
  out.VenderSSID.SsidLength = (ULONG)std::min<size_t>(v.size(), 32);
  memcpy(out.VenderSSID.Ssid, v.data(), out.VenderSSID.SsidLength);
}

int P2pDisable(World& w) {
  const bool hadGroup = w.p2p.role != 0;
  ++w.p2p.session;
  P2pNoGroup(w);
  w.p2p.found.clear();
  w.p2p.pinAskers.clear();
  w.p2p.pinFor.clear();
  if (hadGroup) P2pQueue(w, Event(10));
  w.stored.p2pEnabled = false;
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

bool P2pRestore(World& w) {
  if (!w.Selected() || w.stored.p2pEnabled || !w.stored.wifiDirectFlag || w.stored.p2pName.empty()) return true;
  w.stored.p2pEnabled = true;
  if (!w.StoreChange()) return false;
  P2pScheduleRequests(w);
  return true;
}

int P2pCommand(World& w, const WIFIDIRECT_WPSE_PROFILE& cmd) {
  if (!w.Selected()) return 0;
  if (cmd.ConfigMode == CONFIG_MODE_ENABLE) {
    const size_t n = std::min<ULONG>(cmd.MyDeviceName.ulStringLen, 32);
    if (n > 0) w.stored.p2pName.assign(cmd.MyDeviceName.chString, n);
    if (w.stored.p2pName.empty()) return 0;
    w.stored.p2pEnabled = true;
    if (!w.StoreChange()) return 0;
    P2pScheduleRequests(w);
    return VOWL_ERROR_SUCCESS;
  }
  if (!w.stored.p2pEnabled) return 0;
  switch (cmd.ConfigMode) {
    case CONFIG_MODE_SCAN:
      Scan(w);
      return VOWL_ERROR_SUCCESS;
    case CONFIG_MODE_APPLY_PROFILE:
      if (cmd.GoIntentIdx == 16) return StartAutonomousGroup(w, cmd);
      if (cmd.nNumOfDeviceName == 0 && cmd.nNumOfMacAddr == 0) {
        // An invitation into the group this device is in: a discovered device that runs
        // no group and is in none (so not in this group yet).
        const int peer = FoundByMac(w, cmd.MacAddrList[0]);
        if (w.p2p.role == 0 || !w.p2p.linked || peer < 0 || !P2pPeerFree(w, peer)) return 0;
        P2pInvite(w, peer);
        return VOWL_ERROR_SUCCESS;
      }
      if (cmd.GoIntentIdx > 15) return 0;
      return Negotiate(w, cmd);
    case CONFIG_MODE_DISCONNECT:
      // The group ends whether or not the lease's reset can be stored: a driver says so
      // with a status of its own, not as a refusal.
      if (w.p2p.role != 0 && !EndGroup(w)) return VOWL_ERROR_NOT_STORED;
      return VOWL_ERROR_SUCCESS;
    case CONFIG_MODE_PROVISION:
      if (cmd.nNumOfMacAddr != 1 || FoundByMac(w, cmd.MacAddrList[0]) < 0) return 0;
      Later(w, 500, [](World& w2) { P2pQueue(w2, Event(22)); });
      return VOWL_ERROR_SUCCESS;
    case CONFIG_MODE_SET_GO_WPS: {
      const uint32_t m = cmd.WpsMethod;
      if (m == WIFI_DIRECT_WPSE_PBC_MODE) return w.p2p.role == 1 ? VOWL_ERROR_SUCCESS : 0;
      if (m != WIFI_DIRECT_WPSE_PIN_MODE_DEFAULT && m != WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC &&
          m != WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC)
        return 0;
      // The display PIN may name the device it is shown to (the first address): it is for
      // that device alone.
      const bool named = cmd.nNumOfMacAddr > 0;
      const uint8_t* mac = named ? cmd.MacAddrList[0] : nullptr;
      if (m == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC &&
          std::all_of(std::begin(cmd.PIN), std::end(cmd.PIN), [](char c) { return c == 0; })) {
        // No PIN: the one shown (to the device named, else to every device) is withdrawn.
        int peer = -1;
        if (named) {
          for (int i = 0; i < (int)w.scenario.peers.size(); ++i)
            if (memcmp(w.scenario.peers[i].mac.data(), mac, 6) == 0) peer = i;
          if (peer < 0) return VOWL_ERROR_SUCCESS;  // nothing shown to it
        }
        P2pWithdrawPin(w, peer);
        return VOWL_ERROR_SUCCESS;
      }
      for (char c : cmd.PIN)
        if (!isdigit((unsigned char)c)) return 0;
      if (w.p2p.role == 1) return VOWL_ERROR_SUCCESS;
      // Without a group: the PIN shown to a peer that asked for one (event 13), the one named
      // (the latest to ask when none is).
      if (w.p2p.role != 0 || m != WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC) return 0;
      const int peer = P2pPinAsker(w, mac);
      if (peer < 0) return 0;
      P2pPinShown(w, peer, cmd.PIN);
      return VOWL_ERROR_SUCCESS;
    }
    case CONFIG_MODE_ICS_ON:
    case CONFIG_MODE_ICS_OFF:
      return VOWL_ERROR_SUCCESS;
    case CONFIG_MODE_SET_PASSPHRASE: {
      const std::string key(cmd.Key, std::min<ULONG>(cmd.KeyLength, 64));
      if (!P2pPassphraseValid(key)) return 0;
      w.stored.p2pPassphrase = key;
      if (w.p2p.role == 1) w.p2p.groupKey = key;
      if (!w.StoreChange()) return 0;
      return VOWL_ERROR_SUCCESS;
    }
    default:
      return 0;
  }
}

}  // namespace vosim
