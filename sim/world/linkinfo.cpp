// The link as the adapter measures it: traffic and frame counters that grow while the link
// carries data and restart from zero on request, the signal of each antenna chain, the
// failure a connection attempt leaves, the progress of a WAPI connection, and the crowded
// place of generated networks.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "syscerts.h"
#include "world.h"

namespace vosim {

namespace {

// Bytes per second the link carries at a signal percentage: a busy download that slows
// down with the signal, with a repeatable wobble from second to second.
uint64_t TxRate(int percent, uint64_t second) { return 4000 + 600ull * percent + (second * 2654435761u) % 3000; }
uint64_t RxRate(int percent, uint64_t second) { return 3 * TxRate(percent, second + 7); }

}  // namespace

void World::AccountTraffic() {
  const uint64_t now = Now();
  if (link != LinkState::Connected || targetNetwork < 0 || targetNetwork >= (int)scenario.networks.size()) {
    traffic.at = now;
    return;
  }
  const Network& n = scenario.networks[targetNetwork];
  // Second by second, so that the counts do not depend on how often they are read.
  while (traffic.at < now) {
    const uint64_t second = traffic.at / 1000;
    const uint64_t end = std::min(now, (second + 1) * 1000);
    const uint64_t ms = end - traffic.at;
    const int percent = RssiToPercent(n.rssi);
    const uint64_t tx = TxRate(percent, second) * ms / 1000, rx = RxRate(percent, second) * ms / 1000;
    traffic.linkTx += tx;
    traffic.linkRx += rx;
    traffic.statTx += tx;
    traffic.statRx += rx;
    // A weak signal garbles more frames.
    traffic.statFcs += rx / 1500 * (100 - percent) / 400;
    traffic.at = end;
  }
}

void World::StartTraffic() {
  AccountTraffic();
  traffic.at = Now();
  traffic.linkTx = traffic.linkRx = 0;
}

void World::ResetCounters() {
  AccountTraffic();
  traffic.statTx = traffic.statRx = traffic.statFcs = 0;
}

void World::FillLinkSignal(WLAN_STATUS& st, const Network& n, const WLAN_STATUS_QUERY& q) {
  const int rssi = CurrentRssi(n);
  const Adapter* a = Selected();
  const int readings = a ? std::clamp(a->signalReadings, 1, 3) : 1;
  if (q.sel[2]) {
    for (int i = 0; i < 3; ++i) {
      if (i < readings) {
        // Each chain hears the network a little differently.
        const int r = rssi - 3 * i;
        st.signal[i].rssi = r;
        st.signal[i].quality = (ULONG)RssiToPercent(r);
        st.signal[i].nextPresent = i + 1 < readings ? 1 : 0;
      } else {
        st.signal[i].rssi = -200;
      }
    }
  } else {
    st.signal[0].rssi = rssi;  // the main window reads the RSSI with the status
  }
  st.LinkStatus[1] = (ULONG)RssiToPercent(rssi);
}

void World::FillLinkCounters(WLAN_STATUS& st) {
  AccountTraffic();
  // The link's byte counters run in 32 bits and wrap as the driver's do.
  st.LinkStatus[2] = (ULONG)traffic.linkTx;
  st.LinkStatus[3] = (ULONG)traffic.linkRx;
  const uint64_t txFrames = traffic.statTx / 1500, rxFrames = traffic.statRx / 1500;
  NDIS_802_11_STATISTICS& s = st.statistics;
  s.Length = sizeof s;
  s.TransmittedFragmentCount = (LONGLONG)txFrames;
  s.RetryCount = (LONGLONG)(txFrames / 20);
  s.FailedCount = (LONGLONG)(txFrames / 400);
  s.ReceivedFragmentCount = (LONGLONG)rxFrames;
  s.FCSErrorCount = (LONGLONG)traffic.statFcs;
  s.FrameDuplicateCount = (LONGLONG)(rxFrames / 500);
  st.rcvOk64 = rxFrames;
  st.rcvOk = (ULONG)rxFrames;
  st.rcvNoBuffer = (ULONG)(rxFrames / 2000);
}

void World::ConnectFailed() {
  const bool found = targetNetwork >= 0 && targetNetwork < (int)scenario.networks.size() && hwRadio &&
                     stored.radioSw && InRange(scenario.networks[targetNetwork]);
  // A server that asked for a new password and got none gives up as a silent one does.
  const bool noNewPassword = passwordChangeAsked;
  passwordChangeAsked = false;
  link = LinkState::Idle;
  if (!found) {
    failState = 6;  // nobody answered the association
  } else {
    const Network& n = scenario.networks[targetNetwork];
    const bool eap = n.security == Security::WPA || n.security == Security::WPA2 || n.security == Security::CCKM ||
                     n.security == Security::Dot1X;
    if (!eap) {
      failState = 5;  // the keys did not fit
    } else {
      failState = 4;
      if (n.eapSilent || noNewPassword) {
        Callback(RS_CBS_AU_STATUS_AUTH_TIMEOUT, nullptr);
      } else {
        std::string why;
        const int code = JudgeEap(target, n, scenario.certs, time(nullptr), why);
        if (code != 0) {
          Debug("802.1X authentication failed: " + why, 2);
          Callback((DWORD)code, nullptr);
        }
      }
    }
  }
  targetNetwork = -1;
  Callback(RS_CBS_AU_STATUS_LINK_DOWN, nullptr);
}

bool World::WapiConnecting() {
  if (link != LinkState::Connecting || targetNetwork < 0 || targetNetwork >= (int)scenario.networks.size()) return false;
  const Security s = scenario.networks[targetNetwork].security;
  return s == Security::WAPIPSK || s == Security::WAPICert;
}

int World::WapiProgress() {
  if (!WapiConnecting()) return 0;
  const uint64_t total = std::max<uint64_t>(scenario.connectDelayMs, 1);
  const uint64_t left = connectDueAt > Now() ? connectDueAt - Now() : 0;
  return (int)std::min<uint64_t>(99, (total - std::min(left, total)) * 100 / total);
}

void AddCrowd(std::vector<Network>& networks, int count) {
  for (int i = 1; i <= count; ++i) {
    Network n;
    char name[16];
    snprintf(name, sizeof name, "Crowd%04d", i);
    n.ssid = name;
    n.bssid = {0x06, 0x1C, 0xF0, (uint8_t)(i >> 16), (uint8_t)(i >> 8), (uint8_t)i};
    n.channel = 1 + (i * 5) % 11;
    n.rssi = -55 - (i * 7) % 35;
    n.security = i % 3 ? Security::WPA2PSK : Security::Open;
    n.cipher = i % 3 ? Cipher::AES : Cipher::None;
    n.key = "crowd-pass";
    n.n11 = i % 2;
    networks.push_back(n);
  }
}

}  // namespace vosim
