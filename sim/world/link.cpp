// The link state machine: the adapters, connecting and disconnecting, the keys a network
// takes, the status, the scan list and the channels of a mode.
#include <algorithm>
#include <cstring>

#include "p2p.h"
#include "syscerts.h"
#include "world.h"

namespace vosim {

namespace {
// How long a server that asked for a new password waits for it.
constexpr uint32_t kPasswordChangeWaitMs = 60000;
}  // namespace

void World::Pump() {
  ClientEventsPump(*this);
  if (link == LinkState::Connecting && (!hwRadio || !stored.radioSw)) {
    // With the radio off no server is reached: the attempt fails at once, and a server that
    // waited for a new password waits no more (nothing sent meanwhile reaches it).
    Debug("the radio is off: the attempt ends");
    ConnectFailed();
  }
  if (link == LinkState::Connecting && Now() >= connectDueAt) {
    bool ok = hwRadio && stored.radioSw && targetNetwork >= 0 && targetNetwork < (int)scenario.networks.size() &&
              InRange(scenario.networks[targetNetwork]) && KeysMatch(target, scenario.networks[targetNetwork]) &&
              !scenario.networks[targetNetwork].eapSilent && !passwordChangeAsked;
    if (ok && scenario.networks[targetNetwork].passwordExpired) {
      // The server took the password but finds it expired: the supplicant asks the utility
      // for a new one and the authentication waits for it.
      passwordChangeAsked = true;
      passwordChangeCurrent.reset();
      passwordChangeNew.reset();
      const uint32_t request = ++passwordChangeRequest;
      connectDueAt = Now() + kPasswordChangeWaitMs;
      Debug("the server asks for a new password");
      Callback(RS_CBS_CHANGE_PASSWORD_REQUEST, nullptr,
               [this, request](const std::string& current) { TakeCurrentPassword(request, current); });
      Schedule(kPasswordChangeWaitMs, [this] {
        std::lock_guard<std::recursive_mutex> g(mu);
        Pump();
      });
      return;
    }
    if (ok) {
      link = LinkState::Connected;
      connectedAt = Now();
      failState = 0;
      StartTraffic();
      Debug("connected to " + scenario.networks[targetNetwork].ssid);
      Callback(RS_CBS_AU_STATUS_LINK_UP, nullptr);
      Callback(RS_CBS_AU_STATUS_MEDIA_CONNECT, nullptr);
    } else {
      Debug("connection failed");
      ConnectFailed();
    }
  }
  if (link == LinkState::Connected &&
      (!hwRadio || !stored.radioSw || targetNetwork < 0 || targetNetwork >= (int)scenario.networks.size() ||
       !InRange(scenario.networks[targetNetwork]))) {
    Disconnect(true);
  }
}

void World::TakeCurrentPassword(uint32_t request, const std::string& password) {
  if (!passwordChangeAsked || request != passwordChangeRequest) return;  // an answer to an older request
  passwordChangeCurrent = password;
  FinishPasswordChange();
}

void World::TakeNewPassword(const std::string& password) {
  if (!passwordChangeAsked) return;
  passwordChangeNew = password.substr(0, sizeof target.chPassword - 1);
  FinishPasswordChange();
}

void World::FinishPasswordChange() {
  if (link != LinkState::Connecting || !passwordChangeAsked || targetNetwork < 0 ||
      targetNetwork >= (int)scenario.networks.size() || !passwordChangeCurrent || !passwordChangeNew)
    return;
  Network& n = scenario.networks[targetNetwork];
  const bool proven = *passwordChangeCurrent == n.password;
  const std::string fresh = *passwordChangeNew;
  passwordChangeAsked = false;
  passwordChangeCurrent.reset();
  passwordChangeNew.reset();
  if (!proven) {
    // The change is made only for one who knows the password it replaces.
    Debug("the server refused the new password: the current one given with the request is not the account's", 2);
    link = LinkState::Idle;
    failState = 4;
    targetNetwork = -1;
    Callback(RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED, nullptr);
    Callback(RS_CBS_AU_STATUS_LINK_DOWN, nullptr);
    return;
  }
  // The server keeps the new password for the rest of the run; the attempt goes on with it.
  n.password = fresh;
  n.passwordExpired = false;
  memset(target.chPassword, 0, sizeof target.chPassword);
  memcpy(target.chPassword, n.password.data(), n.password.size());
  connectDueAt = Now();
  Debug("the server took the new password");
  Callback(RS_CBS_CHANGE_PASSWORD_SUCCESS, nullptr);
  Pump();
}

const Adapter* World::Selected() const {
  if (selectedAdapter < 0 || selectedAdapter >= (int)scenario.adapters.size()) return nullptr;
  const Adapter& a = scenario.adapters[selectedAdapter];
  return a.present ? &a : nullptr;
}

int World::FindAdapter(const ADAPTER_INFO& info) const {
  std::string hw(info.chHardwareID, strnlen(info.chHardwareID, sizeof info.chHardwareID));
  std::string desc(info.chDescription, strnlen(info.chDescription, sizeof info.chDescription));
  for (size_t i = 0; i < scenario.adapters.size(); ++i) {
    auto& a = scenario.adapters[i];
    if (a.present && a.hardwareId == hw && a.description == desc) return (int)i;
  }
  return -1;
}

void World::FillAdapterInfo(const Adapter& a, ADAPTER_INFO& out) const {
  memset(&out, 0, sizeof out);
  snprintf(out.chDescription, sizeof out.chDescription, "%s", a.description.c_str());
  snprintf(out.chHardwareID, sizeof out.chHardwareID, "%s", a.hardwareId.c_str());
  snprintf(out.chText3, sizeof out.chText3, "{%s}", FormatMac(a.mac.data()).c_str());
  snprintf(out.chLocation, sizeof out.chLocation, "%s", a.location.c_str());
  snprintf(out.chManufacturer, sizeof out.chManufacturer, "%s", a.manufacturer.c_str());
  out.nAdapterType = a.type;
}

int World::CurrentRssi(const Network& n) {
  // A slow, repeatable drift of up to 3 dB around the base value.
  uint64_t h = Now() / 1000;
  for (auto b : n.bssid) h = h * 131 + b;
  h ^= h >> 17;
  return n.rssi + (int)(h % 7) - 3;
}

bool World::InRange(const Network& n) const {
  const Adapter* a = Selected();
  if (n.rssi <= -95) return false;
  if (n.channel > 14 && a && !a->supports5G) return false;
  return ChannelAllowed(*this, n.channel);
}

static bool WepKeyBytes(const std::string& text, bool hex, std::vector<uint8_t>& out) {
  if (hex) return HexDecode(text, out);
  out.assign(text.begin(), text.end());
  return true;
}

bool World::KeysMatch(const WLANPROFILE& p, const Network& n) const {
  uint32_t auth = p.enumAuthenMode, enc = p.enumEncryStatus;
  auto pskOk = [&]() {
    size_t len = std::min<size_t>(p.nPskKeyLen, sizeof p.chPskKey);
    return std::string((const char*)p.chPskKey, len) == n.key;
  };
  auto cipherOk = [&]() {
    switch (n.cipher) {
      case Cipher::TKIP: return enc == Ndis802_11Encryption2Enabled || enc == VOWL_ENCRY_TKIP_MFP;
      case Cipher::AES: return enc == Ndis802_11Encryption3Enabled || enc == VOWL_ENCRY_AES_MFP;
      case Cipher::TKIPAES:
        return enc == Ndis802_11Encryption2Enabled || enc == Ndis802_11Encryption3Enabled ||
               enc == VOWL_ENCRY_TKIP_MFP || enc == VOWL_ENCRY_AES_MFP;
      default: return false;
    }
  };
  auto credsOk = [&]() {
    std::string why;
    return JudgeEap(p, n, scenario.certs, time(nullptr), why) == 0;
  };
  switch (n.security) {
    case Security::Open: return (auth == Ndis802_11AuthModeOpen && enc == Ndis802_11EncryptionDisabled && !p.b8021X);
    case Security::WEP:
    case Security::Shared: {
      if (enc != Ndis802_11WEPEnabled || p.b8021X) return false;
      if (n.security == Security::Shared ? auth != Ndis802_11AuthModeShared
                                         : (auth != Ndis802_11AuthModeOpen && auth != Ndis802_11AuthModeShared))
        return false;
      uint32_t k = p.wepDefaultKey >= 1 && p.wepDefaultKey <= 4 ? p.wepDefaultKey - 1 : 0;
      const char* keys[4] = {p.WEPKey1, p.WEPKey2, p.WEPKey3, p.WEPKey4};
      const ULONG types[4] = {p.WEPKey1Type, p.WEPKey2Type, p.WEPKey3Type, p.WEPKey4Type};
      std::string given(keys[k], strnlen(keys[k], 64));
      std::vector<uint8_t> a, b;
      bool netHex = n.key.size() == 10 || n.key.size() == 26;
      return WepKeyBytes(given, types[k] == 0, a) && WepKeyBytes(n.key, netHex, b) && !a.empty() && a == b;
    }
    case Security::WPAPSK: return auth == Ndis802_11AuthModeWPAPSK && cipherOk() && pskOk();
    case Security::WPA2PSK: return auth == Ndis802_11AuthModeWPA2PSK && cipherOk() && pskOk();
    case Security::WPA: return auth == Ndis802_11AuthModeWPA && cipherOk() && credsOk();
    case Security::WPA2: return auth == Ndis802_11AuthModeWPA2 && cipherOk() && credsOk();
    case Security::CCKM: return auth == VOWL_AUTH_CCKM && cipherOk() && credsOk();
    case Security::Dot1X: return auth == Ndis802_11AuthModeOpen && p.b8021X && enc == Ndis802_11WEPEnabled && credsOk();
    case Security::WAPIPSK: return auth == VOWL_AUTH_WAPIPSK && enc == VOWL_ENCRY_SMS4 && pskOk();
    case Security::WAPICert: return auth == VOWL_AUTH_WAPICERT && enc == VOWL_ENCRY_SMS4;
  }
  return false;
}

void World::StationBack(const char* why) {
  // On systems with their own wireless service (OS code 10 and above) the service, not the
  // utility, reconnects to the active profile once the adapter can be a station again.
  // The modes that keep a station link beside what they run (the access-point client mode,
  // and the concurrent mode where it keeps the link) get it back as the station mode does.
  const bool keepsStation = stored.opMode == OP_MODE_STATION || stored.opMode == OP_MODE_APCLIENT ||
                            (stored.opMode == OP_MODE_STA_WIFI_DIRECT && scenario.concurrentKeepsLink);
  if (scenario.osCode < 10 || !hwRadio || !stored.radioSw || !keepsStation || !Selected()) return;
  if (link != LinkState::Idle || stored.activeProfile.empty()) return;
  for (const WLANPROFILE& p : stored.profiles)
    if (std::string(p.strProfileName, strnlen(p.strProfileName, sizeof p.strProfileName)) == stored.activeProfile) {
      Debug(std::string(why) + ": reconnecting to " + stored.activeProfile);
      currentAuth = p.enumAuthenMode;
      currentKeys = p;
      StartConnect(p, false, stored.activeProfile.c_str());
      return;
    }
}

void World::StartConnect(const WLANPROFILE& settings, bool byBssid, const char* storedProfile) {
  if (link == LinkState::Connected) Disconnect(true);
  target = settings;
  targetByBssid = byBssid;
  targetNetwork = -1;
  std::string ssid((const char*)settings.SSID.Ssid, std::min<size_t>(settings.SSID.SsidLength, 32));
  for (size_t i = 0; i < scenario.networks.size(); ++i) {
    auto& n = scenario.networks[i];
    // A hidden network answers only to its name, also when it is asked for by address.
    bool match = byBssid ? memcmp(n.bssid.data(), settings.BSSID, 6) == 0 && (!n.hidden || n.ssid == ssid)
                         : (n.ssid == ssid && (!settings.bBssid || memcmp(n.bssid.data(), settings.BSSID, 6) == 0));
    if (match && InRange(n)) { targetNetwork = (int)i; break; }
  }
  if (storedProfile && *storedProfile) {
    linkProfile = storedProfile;
    linkConnectMode = 0;
  } else {
    // The service's temporary profile: these settings, named after the network (the one
    // found when asked for by address alone).
    temporaryProfile = settings;
    temporaryProfileName = targetNetwork >= 0 ? scenario.networks[targetNetwork].ssid : ssid;
    linkProfile = temporaryProfileName;
    linkConnectMode = 1;
  }
  link = LinkState::Connecting;
  failState = 0;
  passwordChangeAsked = false;
  connectDueAt = Now() + scenario.connectDelayMs;
  Callback(RS_CBS_AU_STATUS_START, nullptr);
  // The connection completes when its time comes, whether or not an export is called then.
  if (scenario.connectDelayMs)
    Schedule(scenario.connectDelayMs, [this] {
      std::lock_guard<std::recursive_mutex> g(mu);
      Pump();
    });
  Pump();
}

void World::Disconnect(bool notify) {
  bool was = link == LinkState::Connected;
  if (was) AccountTraffic();
  link = LinkState::Idle;
  // An attempt ended under a server's password change: an answer sent later changes nothing.
  passwordChangeAsked = false;
  targetNetwork = -1;
  if (was && notify) {
    Callback(RS_CBS_AU_STATUS_MEDIA_DISCONNECT, nullptr);
    Callback(RS_CBS_AU_STATUS_LINK_DOWN, nullptr);
  }
}

void World::FillStatus(WLAN_STATUS& st, const WLAN_STATUS_QUERY& q) {
  Pump();
  const Adapter* a = Selected();
  if (!a || Now() < initReadyAt) { st.status = VoStatus_NotReady; return; }
  bool up = link == LinkState::Connected;
  st.status = up ? VoStatus_Connected : VoStatus_Disconnected;
  // The last link event, as the client's state texts number them: 0 link up, 1 link down,
  // 2 hardware radio off, 3 software radio off, 4 to 6 the failure of the last attempt.
  st.stateCode = !hwRadio ? 2 : !stored.radioSw ? 3 : up ? 0 : failState ? failState : 1;
  if (!up && P2pFillLinkStatus(*this, st, q)) return;  // the adapter's link is a Wi-Fi Direct group
  if (!up) return;
  const Network& n = scenario.networks[targetNetwork];
  if (q.sel[1]) {
    st.ssidLength = (ULONG)n.ssid.size();
    memcpy(st.ssid, n.ssid.data(), n.ssid.size());
    memcpy(st.bssid, n.bssid.data(), 6);
    st.networkType = n.adhoc ? Ndis802_11IBSS : Ndis802_11Infrastructure;
    st.frequency = (ULONG)ChannelToKHz(n.channel);
    st.authMode = target.enumAuthenMode;
    st.encryption = target.enumEncryStatus;
    st.ConnectMode = linkConnectMode;
    snprintf(st.profileName, sizeof st.profileName, "%s", linkProfile.c_str());
    st.ipAddress[0] = 192, st.ipAddress[1] = 168, st.ipAddress[2] = 1, st.ipAddress[3] = StationHost(*this);
    st.ipMask[0] = st.ipMask[1] = st.ipMask[2] = 255;
    st.txPower = 100;
    st.LinkStatus[4] = (ULONG)n.channel;
    const bool ht = n.n11 && a->supports11n && PhyModeIsHt(ActivePhyMode(*this));
    if (ht) st.HTSetting = (USHORT)(2u << 14);
    st.txLinkSpeed = st.rxLinkSpeed = ht ? 150.0 : 54.0;
  }
  FillLinkSignal(st, n, q);
  if (q.sel[4]) FillLinkCounters(st);
}

uint32_t World::BuildScanList(uint8_t* buf, uint32_t size) {
  std::vector<uint8_t> out(4, 0);
  uint32_t count = 0;
  std::vector<size_t> ends;  // where each entry ends
  // A flushed list fills again with the driver's next scan.
  if (Selected() && hwRadio && stored.radioSw && Now() >= scanFlushedUntil) {
    for (auto& n : scenario.networks) {
      if (!InRange(n)) continue;
      std::vector<uint8_t> ies = BuildIEs(n);
      uint32_t len = (uint32_t)(NDIS_WLAN_BSSID_EX_HEADER + ies.size());
      len = (len + 3) & ~3u;
      std::vector<uint8_t> e(len, 0);
      auto* b = reinterpret_cast<NDIS_WLAN_BSSID_EX*>(e.data());
      b->Length = len;
      memcpy(b->MacAddress, n.bssid.data(), 6);
      // A hidden network's beacons name no network.
      const size_t ssidLen = n.hidden ? 0 : n.ssid.size();
      b->Ssid.SsidLength = (ULONG)ssidLen;
      memcpy(b->Ssid.Ssid, n.ssid.data(), ssidLen);
      b->Privacy = n.security != Security::Open;
      b->Rssi = CurrentRssi(n);
      b->NetworkTypeInUse = n.channel > 14 ? 2 : 3;
      b->Configuration.Length = sizeof(NDIS_802_11_CONFIGURATION);
      b->Configuration.BeaconPeriod = 100;
      b->Configuration.DSConfig = (ULONG)ChannelToKHz(n.channel);
      b->InfrastructureMode = n.adhoc ? Ndis802_11IBSS : Ndis802_11Infrastructure;
      memcpy(b->SupportedRates, ies.data() + 12 + 2 + ssidLen + 2, 8);
      b->IELength = (ULONG)ies.size();
      memcpy(e.data() + NDIS_WLAN_BSSID_EX_HEADER, ies.data(), ies.size());
      out.insert(out.end(), e.begin(), e.end());
      ends.push_back(out.size());
      ++count;
    }
  }
  memcpy(out.data(), &count, 4);
  if (buf && size >= out.size()) {
    memcpy(buf, out.data(), out.size());
  } else if (buf && size >= 4) {
    // A buffer too short for the whole list gets the whole entries that fit, counted as such.
    uint32_t fit = 0;
    while (fit < count && ends[fit] <= size) ++fit;
    const size_t bytes = fit ? ends[fit - 1] : 4;
    memcpy(out.data(), &fit, 4);
    memcpy(buf, out.data(), bytes);
  }
  return (uint32_t)out.size();
}

std::vector<uint8_t> World::Channels(uint32_t phyMode, bool adhoc) {
  std::vector<uint8_t> ch;
  const Adapter* a = Selected();
  bool bg = phyMode != PHY_11A && phyMode != PHY_11AN_MIXED;
  bool aBand = (phyMode == PHY_11A || phyMode == PHY_11ABG_MIXED || phyMode == PHY_11ABGN_MIXED ||
                phyMode == PHY_11AN_MIXED) && (!a || a->supports5G);
  if (bg)
    for (int c : RegionChannels24(a ? a->model : 5, ActiveRegion24(*this))) ch.push_back((uint8_t)c);
  if (aBand && !adhoc)
    for (int c : RegionChannels5(a ? a->model : 5, ActiveRegion5(*this))) ch.push_back((uint8_t)c);
  return ch;
}

}  // namespace vosim
