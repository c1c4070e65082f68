// The Wi-Fi Direct world's connecting side: the WPS run after a negotiation that hands the
// group's credential to the client, the group coming up once the client connects with it,
// its addresses, the peers' own requests (a connect page or a PIN to show), cross-
// connection and the errors that end an attempt.  Every record waits for the client's
// acknowledgement of the one before (the status channel).

#include <algorithm>
#include <cstring>

#include "p2p.h"
#include "winapi_ext.h"
#include "worldini.h"

namespace vosim {
namespace {

constexpr uint32_t kWpsMs = 1500;      // a WPS exchange with the peer
constexpr uint32_t kConnectMs = 1000;  // joining or opening the group after WPS
constexpr uint32_t kAddressMs = 2000;  // the group's address after the link is up
constexpr uint32_t kGroupWaitMs = 15000;  // from the negotiation until the group must be up
constexpr uint32_t kInviteMs = 1000;      // a peer's answer to an invitation
constexpr uint32_t kAskAgainMs = 5000;    // a peer's request turned away by a busy device, asked again
constexpr uint32_t kNoAnswerMs = 8000;    // a peer that answers no more: until the attempt is given up
constexpr int kDefaultIntent = 7;         // this device's own intent (the control word's)

const char kSharingFile[] = "ConnectionSharing";

const Peer* GroupPeer(const World& w) {
  const int i = w.p2p.groupPeer;
  return i >= 0 && i < (int)w.scenario.peers.size() ? &w.scenario.peers[i] : nullptr;
}

// The group's addresses: own and handed out (the address its DHCP service gave the client).
void GroupAddress(const World& w, uint8_t* own, uint8_t* handed) {
  uint8_t other[4];
  P2pGroupAddresses(w, own, other);
  memcpy(handed, w.p2p.role == 1 ? other : own, 4);
}

// A lease's host number: the first address of a range and the ones renewals moved it to.
uint8_t LeaseHost(uint32_t first, uint32_t lease) { return (uint8_t)(first + lease % (254 - first + 1)); }

// The peer asks for a connection (event 11) offering these WPS configuration methods, or
// (event 13) for a PIN shown to it; both name the asking device the same way.
void QueueConnectRequest(World& w, int index, uint16_t methods, uint8_t code = 11) {
  const Peer& p = w.scenario.peers[index];
  if (std::find(w.p2p.found.begin(), w.p2p.found.end(), index) == w.p2p.found.end()) w.p2p.found.push_back(index);
  WIFIDIRECT_STATUS st = P2pEvent(code);
  uint8_t* b = reinterpret_cast<uint8_t*>(&st);
  const uint32_t len = (uint32_t)std::min<size_t>(p.name.size(), 32);
  memcpy(b + WFD_CONNREQ_NAME, p.name.data(), len);
  memcpy(b + WFD_CONNREQ_NAMELEN, &len, 4);
  memcpy(b + WFD_CONNREQ_MAC, p.mac.data(), 6);
  memcpy(b + WFD_CONNREQ_CONFIGMETHOD, &methods, 2);
  P2pQueue(w, st);
}

void QueueRequest(World& w, int index) {
  const Peer& p = w.scenario.peers[index];
  if (p.requestPin) {
    // The peer has a keypad: this device shows a PIN, which the peer's user types.
    auto& askers = w.p2p.pinAskers;
    if (std::find(askers.begin(), askers.end(), index) == askers.end()) askers.push_back(index);
    w.Log(Fmt("(Wi-Fi Direct: %s asks for a PIN to type)", p.name.c_str()));
    QueueConnectRequest(w, index, 0x0100, 13);
    return;
  }
  QueueConnectRequest(w, index, p.configMethods);
}

}  // namespace

void P2pAskForPin(World& w, int peer) {
  if (peer < 0 || peer >= (int)w.scenario.peers.size()) return;
  w.Log(Fmt("(Wi-Fi Direct: %s shows its PIN and waits for it)", w.scenario.peers[peer].name.c_str()));
  QueueConnectRequest(w, peer, 0x0008);  // display: this side enters the PIN the peer shows
}

void P2pLinkReset(World& w) {
  w.p2p.wpsMethod = 0;
  w.p2p.wpsPin.clear();
  w.p2p.wpsRunning = false;
  w.p2p.wpsDone = false;
  w.p2p.linked = false;
  w.p2p.addressAt = 0;
  w.p2p.addressTaken = false;
  // Each group has its own key: an earlier group's never reaches the next.
  w.p2p.groupKey.clear();
}

void P2pQueueError(World& w, uint32_t code, uint32_t param, uint16_t configMethod) {
  WIFIDIRECT_STATUS st = P2pEvent(21);
  uint8_t* b = reinterpret_cast<uint8_t*>(&st);
  memcpy(b + WFD_ERROR_CODE, &code, 4);
  memcpy(b + WFD_ERROR_PARAM, &param, 4);
  memcpy(b + WFD_ERROR_CONFIGMETHOD, &configMethod, 2);
  w.Log(Fmt("(Wi-Fi Direct error %u)", (unsigned)code));
  P2pQueue(w, st);
}

void P2pFormationFailed(World& w, uint32_t code) {
  const bool wpsRan = w.p2p.wpsRunning, told = w.p2p.wpsDone;
  P2pNoGroup(w);
  if (wpsRan) P2pQueue(w, P2pEvent(4));
  if (told) P2pQueueGroup(w);
  P2pQueueError(w, code, 0, 0);
}

void P2pAwaitGroup(World& w) {
  P2pLater(w, kGroupWaitMs, [](World& w2) {
    if (w2.p2p.role == 0 || w2.p2p.linked) return;
    w2.Log("(Wi-Fi Direct: the group did not come up in time)");
    P2pFormationFailed(w2, 4);
  });
}

void P2pInvite(World& w, int peer, uint32_t method, const char* pin8) {
  w.Log(Fmt("(Wi-Fi Direct: %s is invited)", w.scenario.peers[peer].name.c_str()));
  const std::string pin = pin8 ? std::string(pin8, 8) : std::string();
  P2pLater(w, kInviteMs, [peer, method, pin](World& w2) {
    const Peer& p = w2.scenario.peers[peer];
    if (p.stopsAnswering || P2pGone(w2, peer)) {
      // No answer comes: the invitation is given up (the device cannot be found); the group
      // stays as it is.
      w2.Log(Fmt("(Wi-Fi Direct: %s does not answer the invitation)", p.name.c_str()));
      P2pLater(w2, kNoAnswerMs - kInviteMs, [](World& w3) { P2pQueueError(w3, 4, 0, 0); });
      return;
    }
    if (p.rejects) {
      P2pQueueError(w2, 7, 0, 0);  // its user said no; the group stays as it is
      return;
    }
    // It joins with a WPS exchange with the group's owner: another device's, or this one's
    // registrar, for which the peer's user first types the PIN shown here.
    const uint32_t typing = method == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC ? p.typesPinMs : 0;
    const bool pinOk = method != WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC || pin == p.pin;
    P2pLater(w2, typing + kWpsMs, [peer, pinOk](World& w3) {
      if (!w3.p2p.linked) return;
      if (!pinOk) {  // the peer refuses the exchange (a NACK); the group stays as it is
        w3.Log(Fmt("(Wi-Fi Direct: %s refused the PIN)", w3.scenario.peers[peer].name.c_str()));
        P2pQueue(w3, P2pEvent(4));
        P2pQueueError(w3, 3, 0, 0);
        return;
      }
      P2pLater(w3, kConnectMs, [peer](World& w4) {
        // Taken in meanwhile by an earlier invitation: nothing new to tell.
        if (!w4.p2p.linked || !P2pPeerFree(w4, peer) || P2pGone(w4, peer)) return;
        P2pJoinGroup(w4, peer, w4.p2p.role == 1 ? kP2pOwnGroup : w4.p2p.groupPeer);
        P2pJoined(w4, peer);
        P2pQueueGroup(w4);
        P2pQueue(w4, P2pEvent(22));
      });
    });
  });
}

// Work at a time after Wi-Fi Direct was switched on, dropped when it is switched off (or on
// again) in between; unlike P2pLater, a group formed or left meanwhile does not drop it.
static void InSession(World& w, uint32_t ms, std::function<void(World&)> fn) {
  const uint64_t session = w.p2p.session;
  w.Schedule(ms, [session, fn]() {
    World& w2 = World::Get();
    std::lock_guard<std::recursive_mutex> g(w2.mu);
    if (w2.p2p.session != session || !w2.stored.p2pEnabled) return;
    fn(w2);
  });
}

// A peer's request for a connection.  While this device is in a group (or negotiating one)
// the peer's request is turned away and the peer asks again a little later, until the device
// is free; a peer that is in the device's group by then asks no more.
static void AskWhenFree(World& w, int i) {
  if (P2pGone(w, i)) return;  // out of reach: it asks no more
  if (w.p2p.role != 0 || P2pNegotiating(w)) {
    if (P2pInOwnGroup(w, i)) return;
    InSession(w, kAskAgainMs, [i](World& w2) { AskWhenFree(w2, i); });
    return;
  }
  QueueRequest(w, i);
}

static void SizePinState(World& w) {
  const size_t n = w.scenario.peers.size();
  if (w.p2p.pinTurn.size() < n) w.p2p.pinTurn.resize(n, 0);
  if (w.p2p.pinFor.size() < n) w.p2p.pinFor.resize(n);
}

int P2pPinAsker(World& w, const uint8_t* mac) {
  const auto& askers = w.p2p.pinAskers;
  if (!mac) return askers.empty() ? -1 : askers.back();
  for (int i : askers)
    if (memcmp(w.scenario.peers[i].mac.data(), mac, 6) == 0) return i;
  return -1;
}

void P2pPinShown(World& w, int peer, const char* pin8) {
  SizePinState(w);
  const uint64_t turn = ++w.p2p.pinTurn[peer];
  std::string pin(pin8, 8);
  w.p2p.pinFor[peer] = pin;
  // Its user reads the PIN and types it on the peer.
  InSession(w, w.scenario.peers[peer].typesPinMs, [peer, turn, pin](World& w2) {
    SizePinState(w2);
    // A newer PIN shown to it meanwhile: this one is not typed.
    if (w2.p2p.pinTurn[peer] != turn) return;
    auto& askers = w2.p2p.pinAskers;
    askers.erase(std::remove(askers.begin(), askers.end(), peer), askers.end());
    if (P2pGone(w2, peer)) return;  // it went out of reach before its user typed it
    const std::string name = w2.scenario.peers[peer].name;
    w2.Log(Fmt("(Wi-Fi Direct: %s typed the PIN shown)", name.c_str()));
    if (w2.p2p.role != 0 || P2pNegotiating(w2)) {
      // The device is busy with another group: the attempt is turned away, and the peer
      // asks again once the device is free.
      w2.Log(Fmt("(Wi-Fi Direct: %s was turned away)", name.c_str()));
      AskWhenFree(w2, peer);
      return;
    }
    if (w2.p2p.pinFor[peer] != pin) {
      // This device shows it no PIN any more (its request ended here): nothing joins with it.
      w2.Log(Fmt("(Wi-Fi Direct: %s typed a PIN this device no longer shows: refused)", name.c_str()));
      return;
    }
    w2.p2p.pinFor[peer].clear();
    P2pNegotiate(w2, peer, WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC, pin.data(), std::string(), kDefaultIntent, 0);
  });
}

void P2pWithdrawPin(World& w, int peer) {
  SizePinState(w);
  for (int i = 0; i < (int)w.scenario.peers.size(); ++i) {
    if (peer >= 0 && i != peer) continue;
    if (!w.p2p.pinFor[i].empty()) w.Log(Fmt("(Wi-Fi Direct: the PIN shown to %s is withdrawn)", w.scenario.peers[i].name.c_str()));
    w.p2p.pinFor[i].clear();
    auto& askers = w.p2p.pinAskers;
    askers.erase(std::remove(askers.begin(), askers.end(), i), askers.end());
  }
}

void P2pJoined(World& w, int peer) {
  const uint32_t ms = w.scenario.peers[peer].leaveGroupMs;
  if (ms == 0) return;
  InSession(w, ms, [peer](World& w2) {
    if (!w2.p2p.linked || !P2pInOwnGroup(w2, peer) || P2pGone(w2, peer)) return;
    P2pPeerLeavesGroup(w2, peer);
  });
}

void P2pGroupUp(World& w) {
  w.p2p.linked = true;
  if (w.p2p.groupPeer >= 0) P2pJoined(w, w.p2p.groupPeer);
  w.p2p.addressAt = w.Now() + kAddressMs;
  w.p2p.addressTaken = false;
  P2pQueueGroup(w);
  // A client's connection is complete once the group's DHCP service gave it an address: the
  // driver tells the utility's window (which then renews the address).
  if (w.p2p.role == 2)
    P2pLater(w, kAddressMs, [](World& w2) {
      if (w2.p2p.role == 2 && w2.p2p.linked) w2.Post(MSG_CONNECT_COMPLETE);
    });
  if (w.p2p.role == 1) {
    P2pQueue(w, P2pEvent(8));
    // The owner's clients may reach what the station link reaches.
    P2pQueue(w, P2pEvent(w.link == LinkState::Connected ? 17 : 16));
  }
  P2pQueue(w, P2pEvent(22));
  // The connections asked for while the group formed: an owner takes them in (the enter-PIN
  // method without a PIN first asks the peer for its PIN, as at once); a client cannot.
  auto answers = std::move(w.p2p.answers);
  w.p2p.answers.clear();
  for (const auto& a : answers) {
    if (w.p2p.role != 1) {
      AskWhenFree(w, a.peer);
    } else if (P2pPeerFree(w, a.peer)) {
      if (a.method == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC && a.pin.find_first_not_of('\0') == std::string::npos)
        P2pAskForPin(w, a.peer);
      else
        P2pInvite(w, a.peer, a.method, a.pin.data());
    }
  }
}

void P2pAnswersWithoutGroup(World& w) {
  auto answers = std::move(w.p2p.answers);
  w.p2p.answers.clear();
  for (const auto& a : answers) {
    const int peer = a.peer;
    InSession(w, kAskAgainMs, [peer](World& w2) { AskWhenFree(w2, peer); });
  }
}

void P2pScheduleRequests(World& w) {
  ++w.p2p.session;
  w.p2p.answers.clear();
  // Every peer of the scenario is in reach again, and none waits for a PIN.
  w.p2p.gone.assign(w.scenario.peers.size(), 0);
  w.p2p.pinAskers.clear();
  w.p2p.pinFor.assign(w.scenario.peers.size(), std::string());
  for (int i = 0; i < (int)w.scenario.peers.size(); ++i) {
    const Peer& p = w.scenario.peers[i];
    if (p.leaveMs != 0) InSession(w, p.leaveMs, [i](World& w2) { P2pPeerGoes(w2, i); });
    // A group formed or left before then does not drop the request.
    if (p.requestMs != 0) InSession(w, p.requestMs, [i](World& w2) { AskWhenFree(w2, i); });
    if (p.adhocMs != 0)
      InSession(w, p.adhocMs, [i](World& w2) {
        // A legacy device's ad hoc link (event 7): its name as the SSID, its channel.
        const Peer& q = w2.scenario.peers[i];
        WIFIDIRECT_STATUS st = P2pEvent(7);
        uint8_t* b = reinterpret_cast<uint8_t*>(&st);
        b[WFD_ADHOC_CHANNEL] = (uint8_t)q.adhocChannel;
        const uint32_t len = (uint32_t)std::min<size_t>(q.name.size(), 32);
        memcpy(b + WFD_ADHOC_SSID, &len, 4);
        memcpy(b + WFD_ADHOC_SSID + 4, q.name.data(), len);
        w2.Log(Fmt("(Wi-Fi Direct: %s asks for an ad hoc link on channel %d)", q.name.c_str(), q.adhocChannel));
        P2pQueue(w2, st);
      });
  }
  // The driver's own requests: a switch of the operation mode, the certification test.
  const std::pair<uint32_t, uint8_t> timed[] = {
      {w.scenario.p2pConcurrentMs, 14}, {w.scenario.p2pStationMs, 15}, {w.scenario.p2pCertTestMs, 20}};
  for (const auto& [at, code] : timed)
    if (at != 0) InSession(w, at, [code = code](World& w2) { P2pQueue(w2, P2pEvent(code)); });
}

int P2pPersistentIndex(const World& w, const uint8_t* mac) {
  for (size_t i = 0; i < w.stored.p2pPersistent.size(); ++i)
    if (memcmp(w.stored.p2pPersistent[i].data(), mac, 6) == 0) return (int)i;
  return -1;
}

void P2pQueuePersistentFailure(World& w, const Peer& p) {
  WIFIDIRECT_STATUS st = P2pEvent(12);
  P2pPersistentEntry e;
  memset(&e, 0, sizeof e);
  memcpy(e.mac, p.mac.data(), 6);
  const std::string ssid = ("DIRECT-" + p.name.substr(0, 2) + "-Group").substr(0, 32);
  e.ssidLength = (uint32_t)ssid.size();
  memcpy(e.ssid, ssid.data(), ssid.size());
  memcpy(reinterpret_cast<uint8_t*>(&st) + 4, &e, sizeof e);
  w.Log(Fmt("(Wi-Fi Direct: %s has forgotten the persistent group)", p.name.c_str()));
  P2pQueue(w, st);
}

int P2pDeletePersistent(World& w, const void* entry) {
  if (!entry) return 0;
  uint8_t mac[6];  // the entry names its group by the peer's address, its first bytes
  memcpy(mac, entry, 6);
  const int i = P2pPersistentIndex(w, mac);
  if (i < 0) return 0;
  w.stored.p2pPersistent.erase(w.stored.p2pPersistent.begin() + i);
  if (!w.StoreChange()) return 0;
  Debug("Wi-Fi Direct: persistent group with " + FormatMac(mac) + " deleted");
  return VOWL_ERROR_SUCCESS;
}

bool P2pWpsStart(World& w, const WPS_MODE& mode) {
  const Peer* p = GroupPeer(w);
  if (!p || w.p2p.linked || w.p2p.wpsMethod == 0 || memcmp(mode.Bssid, p->mac.data(), 6) != 0) return false;
  // The enter-PIN method must carry the PIN the peer shows, the display method the one this
  // device showed (and the peer's user typed); push button carries none.
  const std::string carried(reinterpret_cast<const char*>(mode.PIN), 8);
  const bool pinOk = w.p2p.wpsMethod == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC        ? carried == p->pin
                     : w.p2p.wpsMethod == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC ? carried == w.p2p.wpsPin
                                                                                  : true;
  w.p2p.wpsRunning = true;
  P2pLater(w, kWpsMs, [pinOk](World& w2) {
    if (!pinOk) {  // the peer refuses the exchange (a NACK)
      P2pFormationFailed(w2, 3);
      return;
    }
    w2.p2p.wpsRunning = false;
    w2.p2p.wpsDone = true;
    if (w2.p2p.groupKey.empty())
      w2.p2p.groupKey = w2.p2p.role == 1 ? P2pDefaultPassphrase(w2) : P2pRandomText(16);
    WIFIDIRECT_STATUS st = P2pEvent(5);
    uint8_t* b = reinterpret_cast<uint8_t*>(&st);
    b[WFD_WPSDONE_CONNECTPARAM] = 1;
    b[WFD_WPSDONE_MYRULE] = (uint8_t)w2.p2p.role;
    WPS_CREDENTIAL c;
    memset(&c, 0, sizeof c);
    c.SSID.SsidLength = (ULONG)std::min<size_t>(w2.p2p.groupSsid.size(), 32);
    memcpy(c.SSID.Ssid, w2.p2p.groupSsid.data(), c.SSID.SsidLength);
    c.AuthType = 32;  // WPA2-PSK
    c.EncrType = 8;   // AES
    c.KeyIndex = 1;
    c.KeyLength = (ULONG)std::min<size_t>(w2.p2p.groupKey.size(), 64);
    memcpy(c.Key, w2.p2p.groupKey.data(), c.KeyLength);
    if (const Peer* q = GroupPeer(w2)) memcpy(c.MacAddr, q->mac.data(), 6);
    memcpy(b + WFD_WPSDONE_CREDENTIAL, &c, sizeof c);
    P2pQueue(w2, st);
  });
  return true;
}

int P2pConnectCredential(World& w, ULONG connectParam, const void* block) {
  if (!block || connectParam != 1 || w.p2p.role == 0 || w.p2p.linked || w.p2p.groupSsid.empty()) return 0;
  // The block starts at byte 8 of the event: the credential at its byte 8.
  WPS_CREDENTIAL c;
  memcpy(&c, static_cast<const uint8_t*>(block) + (WFD_WPSDONE_CREDENTIAL - WFD_WPSDONE_BLOCK), sizeof c);
  const std::string ssid(reinterpret_cast<const char*>(c.SSID.Ssid), std::min<ULONG>(c.SSID.SsidLength, 32));
  const std::string key(reinterpret_cast<const char*>(c.Key), std::min<ULONG>(c.KeyLength, 64));
  if (ssid != w.p2p.groupSsid || key != w.p2p.groupKey) return 0;
  P2pLater(w, kConnectMs, [](World& w2) { P2pGroupUp(w2); });
  return VOWL_ERROR_SUCCESS;
}

int P2pGetIp(World& w, WIFIDIRECT_IP_INFO& out) {
  memset(&out, 0, sizeof out);
  if (w.p2p.role == 0 || !w.p2p.linked) return 0;
  if (w.Now() < w.p2p.addressAt) return -31;
  uint8_t handed[4];
  GroupAddress(w, out.IpAddress, handed);
  memcpy(reinterpret_cast<uint8_t*>(&out) + 16, handed, 4);
  return VOWL_ERROR_SUCCESS;
}

int P2pSetIp(World& w, const BYTE* ip4) {
  WIFIDIRECT_IP_INFO info;
  if (!ip4 || P2pGetIp(w, info) != VOWL_ERROR_SUCCESS || memcmp(ip4, info.IpAddress, 4) != 0) return 0;
  w.p2p.addressTaken = true;
  return VOWL_ERROR_SUCCESS;
}

bool P2pFillLinkStatus(World& w, WLAN_STATUS& st, const WLAN_STATUS_QUERY& q) {
  if (!w.p2p.linked || w.p2p.role == 0 || w.stored.opMode == OP_MODE_STA_WIFI_DIRECT || !w.hwRadio ||
      !w.stored.radioSw)
    return false;
  st.status = VoStatus_Connected;
  st.stateCode = 0;
  if (q.sel[1]) {
    st.ssidLength = (ULONG)std::min<size_t>(w.p2p.groupSsid.size(), 32);
    memcpy(st.ssid, w.p2p.groupSsid.data(), st.ssidLength);
    if (const Peer* p = GroupPeer(w)) memcpy(st.bssid, p->mac.data(), 6);
    st.networkType = Ndis802_11Infrastructure;
    st.authMode = Ndis802_11AuthModeWPA2PSK;
    st.encryption = Ndis802_11Encryption3Enabled;
    uint8_t handed[4];
    if (w.Now() >= w.p2p.addressAt) GroupAddress(w, st.ipAddress, handed);
    st.ipMask[0] = st.ipMask[1] = st.ipMask[2] = 255;
  }
  return true;
}

namespace {

// The sharing file holds one line, "1" (on) or "0" (off); it is read and written within this.
constexpr size_t kMaxSharingFile = 4096;

// Every line but the first "0" or "1".
DamagedLines SharingDamage(const std::string& text) {
  DamagedLines damaged;
  bool seen = false;
  ForEachLine(text, [&](const std::string& raw, int n, size_t, size_t) {
    const std::string l = Trim(raw);
    if (l.empty()) return;
    if (!seen && (l == "0" || l == "1")) seen = true;
    else damaged.push_back({n, raw, "the connection sharing setting (line " + std::to_string(n) + ")"});
  });
  return damaged;
}

// The setting as the file at path holds it (off unless a good line says on), by the one rule
// for stored files: the read's result (VOSTORE_*), and the damaged lines the file still holds
// (none of the names beside it took them), which every write of the setting keeps.
int ReadSharing(World& w, const std::string& path, bool& on, std::vector<std::string>& unkept) {
  std::string text;
  on = false;
  unkept.clear();
  // Anything but the user's own file at the name is off, and kept whole for the user.
  const int r = w.ReadStored(path, kMaxSharingFile, text, "connection sharing setting", "it is off");
  if (r != VOSTORE_READ) return r;
  // A damaged line costs itself alone: the setting is off unless a good line says on.
  if (!SharingDamage(text).empty())
    w.SetAsideDamaged(path, "settings", SharingDamage, text, kMaxSharingFile, &unkept);
  bool seen = false;
  ForEachLine(text, [&](const std::string& raw, int, size_t, size_t) {
    const std::string l = Trim(raw);
    if (!seen && (l == "0" || l == "1")) {
      seen = true;
      on = l == "1";
    }
  });
  return r;
}

}  // namespace

bool P2pSharing(World& w) {
  std::string dir, why;
  // Nothing is taken from a folder that is not the user's own.
  if (!UsableStateDir(dir, why)) return false;
  bool on = false;
  std::vector<std::string> unkept;
  ReadSharing(w, dir + "/" + kSharingFile, on, unkept);
  return on;
}

bool P2pSetSharing(bool on) {
  std::string dir, e;
  if (!UsableStateDir(dir, e)) return false;
  // Read first, under the lock: what is at the name and is not the user's own file is set
  // aside and told, never replaced unseen; the user's own file that could not be read now is
  // not written over.
  StateDirLock lock(dir);
  const std::string path = dir + "/" + kSharingFile;
  bool was = false;
  std::vector<std::string> unkept;
  if (ReadSharing(World::Get(), path, was, unkept) == VOSTORE_FAILED) return false;
  std::string text = on ? "1\n" : "0\n";
  for (const std::string& l : unkept) text += l + "\n";
  return WriteFileAtomic(path, text, e);
}

namespace {
// A member of the group this device is in holds this host number.
bool MemberHolds(const World& w, uint8_t host) {
  for (int m : w.p2p.members)
    if (m >= 0 && m < (int)w.p2p.memberHost.size() && w.p2p.memberHost[m] == host) return true;
  return false;
}
}  // namespace

void P2pGroupAddresses(const World& w, uint8_t* own, uint8_t* other) {
  // A group of this device hands out the range of connection sharing while its DHCP server
  // follows sharing, else its own; a peer's group its own.
  const bool shared = w.p2p.role == 1 && w.stored.p2pDhcp == 2;
  const uint8_t base[3] = {192, 168, (uint8_t)(shared ? 137 : 173)};
  memcpy(own, base, 3);
  memcpy(other, base, 3);
  if (w.p2p.role == 1) {
    own[3] = 1;
    other[3] = 2;
  } else {
    // The own lease's address, past the ones the group's members hold.
    uint32_t lease = w.stored.p2pLease;
    own[3] = LeaseHost(2, lease);
    for (int n = 0; n < 253 && MemberHolds(w, own[3]); ++n) own[3] = LeaseHost(2, ++lease);
    other[3] = 1;
  }
}

uint8_t StationHost(const World& w) { return LeaseHost((uint32_t)(100 + std::max(w.selectedAdapter, 0)), w.stored.stationLease); }

int P2pRenewAddress(World& w) {
  if (w.p2p.role == 2 && w.p2p.linked) {
    // A renewal moves only the own address, to one no member holds.
    ++w.stored.p2pLease;
    for (int n = 0; n < 253 && MemberHolds(w, LeaseHost(2, w.stored.p2pLease)); ++n) ++w.stored.p2pLease;
    if (!w.StoreChange()) return 0;  // no new lease
    w.p2p.addressAt = std::min(w.p2p.addressAt, w.Now());  // the lease is taken now
    uint8_t own[4], other[4];
    P2pGroupAddresses(w, own, other);
    Debug(Fmt("Wi-Fi Direct: lease renewed on %s, address %u.%u.%u.%u", w.p2p.groupSsid.c_str(), own[0], own[1],
              own[2], own[3]));
    P2pQueueGroup(w);  // the group list carries the new address
    return VOWL_ERROR_SUCCESS;
  }
  if (w.link == LinkState::Connected && w.targetNetwork >= 0 && w.targetNetwork < (int)w.scenario.networks.size()) {
    ++w.stored.stationLease;
    if (!w.StoreChange()) return 0;  // no new lease
    Debug(Fmt("lease renewed on %s, address 192.168.1.%u", w.scenario.networks[w.targetNetwork].ssid.c_str(),
              (unsigned)StationHost(w)));
    return VOWL_ERROR_SUCCESS;
  }
  Debug("lease renewal failed: no link");
  return 0;
}

int P2pDhcpServer(World& w, bool on, bool sharing) {
  const uint32_t mode = on ? (sharing ? 2 : 1) : 0;
  const bool changed = w.stored.p2pDhcp != mode;
  w.stored.p2pDhcp = mode;
  if (!w.StoreChange()) return 0;
  Debug(on ? Fmt("DHCP server on, %s: the own group hands out 192.168.%u.x", sharing ? "sharing on" : "sharing off",
                 sharing ? 137u : 173u)
           : std::string("DHCP server off"));
  // The clients of the own group take a lease from the new range.
  if (changed && w.p2p.role == 1 && w.p2p.linked) P2pQueueGroup(w);
  return VOWL_ERROR_SUCCESS;
}

}  // namespace vosim
