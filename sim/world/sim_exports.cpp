// SIM_* control exports (tests only), compiled into every simulated library.
#include <algorithm>
#include <cstring>
#include <string>

#include "vosim.h"
#include "world.h"

using vosim::World;

namespace {
// Copies at most size - 1 bytes and always ends the buffer with a NUL. A null buffer or a size of
// 0 writes nothing. For example, "abcdef" into a size of 4 gives "abc".
void CopyOut(const std::string& s, char* buf, ULONG size) {
  if (!buf || !size) return;
  size_t n = std::min<size_t>(s.size(), size - 1);
  memcpy(buf, s.data(), n);
  buf[n] = 0;
}
// A key that parses as a MAC is matched only against the BSSID. So an SSID spelled like a MAC
// address can never be matched by its name.
bool Matches(const vosim::Network& n, const std::string& key) {
  vosim::Mac m;
  if (vosim::ParseMac(key, m)) return m == n.bssid;
  return n.ssid == key;
}
}  // namespace

extern "C" {

// The state is saved right after the reset, so the stored file matches the reset world rather than
// keeping the old settings.
void SIM_Reset(void) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.callLogOn = true;
  w.ResetAll();
  w.SaveState();
}

// Returns 1 only when path is non-null and the scenario loaded. A null path returns 0 without
// touching the world.
int SIM_LoadScenario(const char* path) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.callLogOn = true;
  return path && w.LoadScenarioFile(path) ? 1 : 0;
}

int SIM_LoadScenarioText(const char* text) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.callLogOn = true;
  return text && w.LoadScenarioText(text) ? 1 : 0;
}

// Passes on LoadState's result unchanged.
int SIM_ReloadState(void) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  return w.LoadState();
}

void SIM_LastError(char* buffer, ULONG size) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  CopyOut(w.lastError, buffer, size);
}

void SIM_SetOSCode(int code) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.scenario.osCode = code;
}

void SIM_SetUserRights(BOOL admin, BOOL profile, BOOL advance) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.scenario.admin = admin != 0;
  w.scenario.stdProfile = profile != 0;
  w.scenario.stdAdvance = advance != 0;
}

void SIM_SetDeviceModel(ULONG model) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  for (auto& a : w.scenario.adapters) a.model = model;
}

void SIM_SetZeroConfig(int value) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.scenario.zeroConfig = value;
}

void SIM_SetHardwareRadio(BOOL on) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  vosim::SetHardwareRadio(w, on != 0);
}

// Pump runs first, so pending transitions are applied before the link is read. The name comes back
// empty when targetNetwork is out of range. Return codes: 2 connected, 1 connecting, 3 connecting
// while a password change is asked, 0 otherwise.
int SIM_GetLinkState(char* network, ULONG size) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.Pump();
  const bool known = w.targetNetwork >= 0 && w.targetNetwork < (int)w.scenario.networks.size();
  if (network && size) {
    const std::string name = known ? w.scenario.networks[w.targetNetwork].ssid : "";
    const size_t n = std::min<size_t>(name.size(), size - 1);
    memcpy(network, name.data(), n);
    network[n] = 0;
  }
  switch (w.link) {
    case vosim::LinkState::Connected: return 2;
    case vosim::LinkState::Connecting: return w.passwordChangeAsked ? 3 : 1;
    default: return 0;
  }
}

void SIM_SetAdapterPresent(int index, BOOL present) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  // An index out of range is ignored silently.
  if (index < 0 || index >= (int)w.scenario.adapters.size()) return;
  auto& a = w.scenario.adapters[index];
  bool was = a.present;
  a.present = present != 0;
  // Removing the selected adapter drops its connection.
  if (!a.present && index == w.selectedAdapter) w.Disconnect(true);
  // Arrival is posted only when the adapter goes from absent to present, not when it was already
  // present.
  if (!was && a.present) w.Post(MSG_INTERFACE_ARRIVAL);
}

int SIM_AddNetwork(const char* spec) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  vosim::Network n;
  std::string e;
  // A null spec is rejected with the same message prefix, and e stays empty.
  if (!spec || !vosim::ParseNetworkSpec(spec, n, e)) {
    w.SetError("network rejected: " + e);
    return 0;
  }
  w.scenario.networks.push_back(n);
  return 1;
}

int SIM_RemoveNetwork(const char* key) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  if (!key) return 0;
  int removed = 0;
  // The loop runs from the end, so erasing index i never shifts an index still to be visited.
  for (int i = (int)w.scenario.networks.size() - 1; i >= 0; --i) {
    if (!Matches(w.scenario.networks[i], key)) continue;
    if (i == w.targetNetwork) w.Disconnect(true);
    else if (w.targetNetwork > i) --w.targetNetwork;
    w.scenario.networks.erase(w.scenario.networks.begin() + i);
    ++removed;
  }
  return removed;
}

// Returns how many networks matched. A null key matches none, yet Pump still runs.
int SIM_SetNetworkSignal(const char* key, int rssi) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  int n = 0;
  for (auto& net : w.scenario.networks)
    if (key && Matches(net, key)) net.rssi = rssi, ++n;
  w.Pump();
  return n;
}

void SIM_SetConnectDelay(ULONG ms) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.scenario.connectDelayMs = ms;
}

int SIM_SetNetworkSilent(const char* key, BOOL silent) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  int n = 0;
  for (auto& net : w.scenario.networks)
    if (key && Matches(net, key)) net.eapSilent = silent != 0, ++n;
  return n;
}

void SIM_FailExport(const char* name, int result) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  // Keyed by export name: a later call for the same name replaces its result.
  if (name) w.failures[name] = result;
}

void SIM_ClearFailures(void) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  w.failures.clear();
}

// Returns the full log length even when the copy was truncated. A caller can compare it with size
// to detect truncation and call again with a larger buffer.
ULONG SIM_GetCallLog(char* buffer, ULONG size) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  CopyOut(w.callLog, buffer, size);
  return (ULONG)w.callLog.size();
}

void SIM_ClearCallLog(void) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  // Clearing also turns logging on, so the calls that follow are recorded.
  w.callLogOn = true;
  w.callLog.clear();
}

void SIM_AdvanceTime(ULONG ms) { World::Get().Advance(ms); }

BOOL SIM_WaitIdle(ULONG timeoutMs) { return World::Get().WaitIdle(timeoutMs) ? TRUE : FALSE; }

}  // extern "C"
