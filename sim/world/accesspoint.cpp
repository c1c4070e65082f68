// The simulated access point (see accesspoint.h).
#include "accesspoint.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vosim {

namespace {

constexpr uint32_t kApStatesBytes = 1024;

// A whole number within [lo, hi].
bool Number(const std::string& text, long lo, long hi, long& out) {
  // strtol with base 0 also takes hex and octal, so "0x10" gives 16 and "010" gives 8. An empty
  // text would parse as 0 with nothing left over, so it is refused first.
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text.c_str(), &end, 0);
  // This rejects overflow, trailing characters (for example "12ms" or a trailing space) and values
  // outside [lo, hi]; out changes only on success.
  if (errno || !end || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool Flag(const std::string& text, bool& out) {
  long v = 0;
  if (!Number(text, 0, 1, v)) return false;
  out = v != 0;
  return true;
}

bool Listed(const std::vector<Mac>& list, const Mac& m) {
  for (const Mac& x : list)
    if (x == m) return true;
  return false;
}

}  // namespace

// Each assignment sits after && and runs only when the value parsed, so a bad value leaves the
// field as it was and reports "bad value for <key>". An unknown key has its own error.
bool SetStationKey(ApStation& st, const std::string& key, const std::string& value, std::string& error) {
  long v = 0;
  bool ok = true;
  if (key == "mac") ok = ParseMac(value, st.mac);
  else if (key == "aid") ok = Number(value, 1, 255, v) && (st.aid = (uint8_t)v, true);
  else if (key == "psm") ok = Flag(value, st.psm);
  else if (key == "mode") ok = Number(value, 0, 3, v) && (st.mode = (uint8_t)v, true);
  else if (key == "mcs") ok = Number(value, 0, 127, v) && (st.mcs = (uint8_t)v, true);
  else if (key == "bw40") ok = Flag(value, st.bw40);
  else if (key == "shortgi") ok = Flag(value, st.shortGI);
  else if (key == "joinms") ok = Number(value, 0, 0x7FFFFFFF, v) && (st.joinMs = (uint32_t)v, true);
  else if (key == "leavems") ok = Number(value, 0, 0x7FFFFFFF, v) && (st.leaveMs = (uint32_t)v, true);
  else {
    error = "unknown station key '" + key + "'";
    return false;
  }
  if (!ok) error = "bad value for " + key;
  return ok;
}

// Returns false only for a key that is not one of the access point's world keys. For its own keys
// it returns true and puts parse success in good, so a caller can tell an unknown key from a bad
// value. A bad value leaves the scenario field unchanged.
bool SetApWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good) {
  long v = 0;
  if (key == "apupdelayms") good = Number(value, 0, 0x7FFFFFFF, v) && (s.apUpDelayMs = (uint32_t)v, true);
  else if (key == "apsecondprocess") good = Flag(value, s.apSecondProcess);
  else if (key == "apremoveadapterms") good = Number(value, 0, 0x7FFFFFFF, v) && (s.apRemoveAdapterMs = (uint32_t)v, true);
  else if (key == "apreturnadapterms") good = Number(value, 0, 0x7FFFFFFF, v) && (s.apReturnAdapterMs = (uint32_t)v, true);
  else if (key == "apcustomregion24") good = ParseApChannelList(value, 1, 14, s.apCustom24);
  else if (key == "apcustomregion5") good = ParseApChannelList(value, 34, 196, s.apCustom5);
  else if (key == "apieee80211h") good = Flag(value, s.apIeee80211h);
  else if (key == "apsideband") good = Number(value, 0, 0xFFFFFFFFL, v) && (s.apSideBand = (uint32_t)v, true);
  else if (key == "apbw40bands") good = Number(value, 0, 3, v) && (s.apBw40Bands = (uint32_t)v, true);
  else return false;
  return true;
}

// Same contract for the stored access point state: APConfig must decode to exactly
// sizeof(AP_CONFIG_DATA) bytes, APList to at most kApStatesBytes, APProfile to at most 32.
bool ParseApStateKey(Stored& s, const std::string& key, const std::string& value, bool& good) {
  std::vector<uint8_t> b;
  if (key == "apconfig") {
    good = HexDecode(value, b) && b.size() == sizeof(AP_CONFIG_DATA);
    if (good) s.ap.config = b;
  } else if (key == "aplist") {
    good = HexDecode(value, b) && b.size() <= kApStatesBytes;
    if (good) s.ap.list.assign(b.begin(), b.end());
  } else if (key == "approfile") {
    good = HexDecode(value, b) && b.size() <= 32;
    if (good) s.ap.profileSsid.assign(b.begin(), b.end());
  } else {
    return false;
  }
  return true;
}

std::string ApStateLines(const Stored& s) {
  std::string o;
  // With no stored configuration there is no line, so on reading the config stays empty and
  // ApStoredConfig falls back to the defaults.
  if (!s.ap.config.empty()) o += "APConfig=" + HexEncode(s.ap.config.data(), s.ap.config.size()) + "\n";
  o += "APPolicy=" + std::to_string(s.ap.policy) + "\n";
  o += "APList=" + HexEncode(s.ap.list.data(), s.ap.list.size()) + "\n";
  o += "APProfile=" + HexEncode(s.ap.profileSsid.data(), s.ap.profileSsid.size()) + "\n";
  return o;
}

void ApReset(World& w) { w.apRun = World::AccessPointRun(); }

// Fails if the state cannot be read first, and then clears both the stored profile SSID and the
// running key flag before saving.
bool ApClearSystemProfiles(World& w) {
  if (!w.ReadStateNow()) return false;
  w.stored.ap.profileSsid.clear();
  w.apRun.profileKeySet = false;
  return w.SaveState();  // a store that cannot be saved is a failure here
}

// The structure is zeroed first, so fields not set below start at zero. With no adapter the 11n
// settings are used and the SSID has no suffix. With one adapter the last two MAC bytes are
// appended, so a MAC ending in 1A:2B gives "CorvaneAP-1A2B".
void ApDefaultConfig(const World& w, AP_CONFIG_DATA& c) {
  memset(&c, 0, sizeof c);
  const Adapter* a = w.Selected();
  const bool n11 = !a || a->supports11n;
  std::string ssid = "CorvaneAP";
  if (a) ssid += "-" + Fmt("%02X%02X", a->mac[4], a->mac[5]);
  c.SsidLength = (ULONG)ssid.size();
  memcpy(c.Ssid, ssid.data(), ssid.size());
  c.WirelessMode = n11 ? 9 : 0;
  c.lFreq = (ULONG)ChannelToKHz(6);
  c.bBW40 = 0;
  if (n11) c.TransmitSetting.PhyMode = 9;
  c.lTxPower = 0;
  c.CountryRegion = 1;
  c.CountryRegionABand = 7;
  c.BeaconPeriod = 100;
  c.enumAuthenMode = 0;   // open system
  c.enumEncryStatus = 1;  // none
  c.RekeyInterval = 3600;
  c.RekeyMethod = 0;
  c.IdleTime = 300;
}

// A stored blob of any other size, including none, gives the defaults.
void ApStoredConfig(const World& w, AP_CONFIG_DATA& out) {
  if (w.stored.ap.config.size() == sizeof out)
    memcpy(&out, w.stored.ap.config.data(), sizeof out);
  else
    ApDefaultConfig(w, out);
}

void ApStoreConfig(World& w, const AP_CONFIG_DATA& c) {
  const auto* p = reinterpret_cast<const uint8_t*>(&c);
  w.stored.ap.config.assign(p, p + sizeof c);
}

bool ApRadioOn(const World& w) { return w.hwRadio && w.stored.radioSw; }

bool ApApply(World& w, const AP_CONFIG_DATA& config) {
  if (!w.Selected() || w.stored.opMode != OP_MODE_AP) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(&config);
  w.apRun.running.assign(p, p + sizeof config);
  // Down now, up again after the scenario's delay; only the newest apply comes up.
  w.apRun.up = false;
  w.apRun.starting = true;
  // Each apply or stop bumps the generation, so the delayed callback of an earlier apply sees a
  // different number and does nothing.
  const uint32_t generation = ++w.apRun.generation;
  Debug("access point " + std::string(config.Ssid, std::min<size_t>(config.SsidLength, 32)) + " restarting");
  // The callback runs after this call has returned, so it captures a plain World pointer and takes
  // the world mutex itself.
  World* world = &w;
  w.Schedule(w.scenario.apUpDelayMs, [world, generation] {
    std::lock_guard<std::recursive_mutex> g(world->mu);
    if (world->apRun.generation != generation || !world->apRun.starting) return;
    world->apRun.starting = false;
    // The adapter or the mode can change during the delay, so both are checked again before the
    // access point comes up.
    if (!world->Selected() || world->stored.opMode != OP_MODE_AP) return;
    world->apRun.up = true;
    world->apRun.upAt = world->Now();
    Debug("access point up");
    world->Post(WM_USER + 1);  // MSG_AP_CONNECT_COMPLETE
  });
  return true;
}

// Bumping the generation cancels any come-up still pending from ApApply.
void ApStop(World& w) {
  w.apRun.up = false;
  w.apRun.starting = false;
  ++w.apRun.generation;
  w.apRun.dhcp = false;
}

std::vector<const ApStation*> ApAssociated(World& w) {
  std::vector<const ApStation*> out;
  if (!w.apRun.up || !ApRadioOn(w) || !w.Selected() || w.stored.opMode != OP_MODE_AP) return out;
  // Join and leave times count from when the access point came up, so a new apply restarts them.
  // Example: joinMs 5000 with leaveMs 20000 lists the station from 5 s until just before 20 s.
  // leaveMs 0 means it never leaves.
  const uint64_t since = w.Now() - w.apRun.upAt;
  for (const ApStation& st : w.scenario.stations) {
    if (since < st.joinMs) continue;
    if (st.leaveMs && since >= st.leaveMs) continue;
    const bool listed = Listed(w.apRun.acl, st.mac);
    // Policy 1 admits only listed stations, and policy 2 admits everyone except those listed. Any
    // other value admits everyone.
    if (w.apRun.aclPolicy == 1 && !listed) continue;
    if (w.apRun.aclPolicy == 2 && listed) continue;
    out.push_back(&st);
    if (out.size() == MAC_TABLE_MAX_ENTRIES) break;
  }
  return out;
}

int ApSignal(World& w) {
  // A triangle over 96 seconds from -90 dBm (20 %) to -42 dBm (100 %) and back.
  const uint64_t t = (w.Now() / 1000) % 96;
  // Example: at 60 s, t is 60, so step is 96 - 60 = 36 and the signal is -54 dBm. At t = 48 it
  // peaks at -42.
  const int step = (int)(t < 48 ? t : 96 - t);
  return -90 + step;
}

std::string ApConfigLogText(const AP_CONFIG_DATA& c) {
  // SSID and PSK lengths are clamped to their buffers and the WEP index is masked to 0..3. Only
  // the key lengths, never the key bytes, are passed to Hidden.
  const std::string ssid(c.Ssid, std::min<size_t>(c.SsidLength, sizeof c.Ssid));
  return Fmt("ssid=%s mode=%u freq=%u auth=%u encry=%u psk=%s wep=%s", ssid.c_str(), (unsigned)c.WirelessMode,
             (unsigned)c.lFreq, (unsigned)c.enumAuthenMode, (unsigned)c.enumEncryStatus,
             Hidden(std::min<size_t>(c.PSKKeyLength, sizeof c.PSKKey)).c_str(),
             Hidden(strnlen(c.WEPKey[c.wepDefaultKey & 3], sizeof c.WEPKey[0])).c_str());
}

void ApPump(World& w) {
  if (!w.initialized || w.scenario.adapters.empty()) return;
  // Times count from apRun.initAt. The selected adapter is used, or adapter 0 when none is
  // selected or the index is out of range.
  const uint64_t since = w.Now() - w.apRun.initAt;
  const size_t index = w.selectedAdapter >= 0 && (size_t)w.selectedAdapter < w.scenario.adapters.size()
                           ? (size_t)w.selectedAdapter : 0;
  Adapter& a = w.scenario.adapters[index];
  // Removal happens at most once until ApReset. Example: remove at 5000 and return at 8000 drops
  // the adapter on the first pump at or after 5 s and brings it back on the first at or after 8 s.
  if (w.scenario.apRemoveAdapterMs && !w.apRun.removed && since >= w.scenario.apRemoveAdapterMs) {
    w.apRun.removed = true;
    a.present = false;
    ApStop(w);
    Debug("adapter removed");
  }
  // A return needs an earlier removal. When the return time is not later than the removal time,
  // both happen in the same pump.
  if (w.scenario.apReturnAdapterMs && w.apRun.removed && !w.apRun.returned && since >= w.scenario.apReturnAdapterMs) {
    w.apRun.returned = true;
    a.present = true;
    Debug("adapter back");
  }
}

}  // namespace vosim
