// WPS as the driver runs it: a push-button or PIN exchange with an access point of the
// scenario, as enrollee, as registrar or as external registrar, stepping on the library's
// thread every 100 ms of the substitute's clock.  The status word tells the client how far
// the run is; the credentials of a good run are kept for VOWL_QueryWPSProfile and the
// adapter joins the network they describe.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world.h"

namespace vosim {

namespace {

// Each Step call is scheduled this far after the previous one, so the 120000 ms walk time is 1200
// steps and the PIN search 100.
constexpr uint32_t kStepMs = 100;
constexpr uint32_t kWalkMs = 120000;      // the push-button walk time
constexpr uint32_t kPinFindMs = 10000;    // a PIN run looks this long for its access point

// Status codes of the run.
enum : uint32_t {
  // The run's code is one of these or a value from the step tables below; WpsStatusWord reports it
  // with the method bit added.
  kNotUsed = 0, kIdle = 1, kScan = 2, kAssoc = 3, kLinkUp = 4, kEapolStart = 5, kRspId = 6,
  kConfigured = 15, kPbcTooMany = 0x101, kPbcNoAp = 0x102, kPasswordMismatch = 0x106,
  kInvalidSsid = 0x201, kFailed = 0x204, kExtregScan = 44, kExtregOne = 45, kExtregTooMany = 0x109,
  kExtregNoEnrollee = 0x10A,
};
// The enrollee's messages (EAP start received ... done sent) and the registrar's (M1
// received ... done received).
const uint32_t kEnrolleeSteps[] = {kAssoc, kLinkUp, kEapolStart, kRspId, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27};
const uint32_t kRegistrarSteps[] = {kAssoc, kLinkUp, kEapolStart, kRspId, 34, 35, 37, 38, 39, 40, 41, 42, 43};
constexpr uint32_t kPinCheckedAfter = 22;  // M4: the enrollee's PIN halves are checked here

// Only the exact words 1/true/yes and 0/false/no are accepted; anything else, including upper case
// or blanks, returns false and leaves out unchanged.
bool ParseBool(const std::string& v, bool& out) {
  if (v == "1" || v == "true" || v == "yes") return out = true, true;
  if (v == "0" || v == "false" || v == "no") return out = false, true;
  return false;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "SSID,Auth,Encr,KeyIndex,Key": one credential an access point hands out.
bool ParseCredential(const std::string& v, WPS_CREDENTIAL& c, std::string& error) {
  std::vector<std::string> f;
  size_t start = 0;
  // Splits at the first four commas only, so the key may itself hold commas: "Home,20,8,1,a,b"
  // gives SSID Home, auth 0x20, encryption 0x8, index 1 and key "a,b".
  for (int i = 0; i < 4; ++i) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) { error = "WpsCredential needs SSID,Auth,Encr,KeyIndex,Key"; return false; }
    f.push_back(v.substr(start, comma - start));
    start = comma + 1;
  }
  f.push_back(v.substr(start));
  unsigned auth = 0, encr = 0, idx = 0;
  // The SSID must be 1 to 32 bytes and the key at most 64, the sizes the copies below rely on;
  // auth and encryption are read as hexadecimal, the index as decimal.
  if (f[0].empty() || f[0].size() > 32 || sscanf(f[1].c_str(), "%x", &auth) != 1 ||
      sscanf(f[2].c_str(), "%x", &encr) != 1 || sscanf(f[3].c_str(), "%u", &idx) != 1 || f[4].size() > 64) {
    error = "bad WpsCredential '" + v + "'";
    return false;
  }
  // Zeroing first leaves the bytes after the SSID and key at zero and MacAddr empty.
  memset(&c, 0, sizeof c);
  c.SSID.SsidLength = (ULONG)f[0].size();
  memcpy(c.SSID.Ssid, f[0].data(), f[0].size());
  c.AuthType = auth, c.EncrType = encr, c.KeyIndex = idx;
  c.KeyLength = (ULONG)f[4].size();
  memcpy(c.Key, f[4].data(), f[4].size());
  return true;
}

// The credential of the access point's own network.
WPS_CREDENTIAL OwnCredential(const Network& n) {
  // Maps the scenario's security and cipher to the bit values that JoinWith reads back; SSID and
  // key are cut to 32 and 64 bytes to fit the fixed arrays.
  WPS_CREDENTIAL c{};
  c.SSID.SsidLength = (ULONG)std::min<size_t>(n.ssid.size(), 32);
  memcpy(c.SSID.Ssid, n.ssid.data(), c.SSID.SsidLength);
  switch (n.security) {
    case Security::WPAPSK: c.AuthType = 0x02; break;
    case Security::WPA2PSK: c.AuthType = 0x20; break;
    case Security::Shared: c.AuthType = 0x04; break;
    case Security::WPA: c.AuthType = 0x08; break;
    case Security::WPA2: c.AuthType = 0x10; break;
    default: c.AuthType = 0x01; break;
  }
  switch (n.cipher) {
    case Cipher::WEP: c.EncrType = 0x02; break;
    case Cipher::TKIP: c.EncrType = 0x04; break;
    case Cipher::AES: c.EncrType = 0x08; break;
    case Cipher::TKIPAES: c.EncrType = 0x0C; break;
    default: c.EncrType = 0x01; break;
  }
  c.KeyIndex = 1;
  c.KeyLength = (ULONG)std::min<size_t>(n.key.size(), 64);
  memcpy(c.Key, n.key.data(), c.KeyLength);
  memcpy(c.MacAddr, n.bssid.data(), 6);
  return c;
}

// The PIN of a mode record: eight digits, or FF FF FF FF and four digits.
std::string ModePin(const WPS_MODE& m) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(m.PIN);
  // First four bytes all 0xFF mark a four-digit PIN in bytes 4 to 7; otherwise all eight bytes are
  // the PIN, compared as text with the scenario's wpsPin.
  if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF) return std::string((const char*)p + 4, 4);
  return std::string((const char*)p, 8);
}

// Checked on every step: losing the selected adapter, the hardware radio or the software radio
// switch ends the run with kFailed.
bool Ready(World& w) { return w.Selected() && w.hwRadio && w.stored.radioSw; }

// Bumping generation makes any already scheduled Step or failure timer of this run return without
// effect.
void Finish(World& w, uint32_t code) {
  w.wps.code = code;
  w.wps.active = false;
  w.wps.generation++;
}

// The adapter joins the network of the first credential.
void JoinWith(World& w, const WPS_CREDENTIAL& c) {
  WLANPROFILE p{};
  p.SSID.SsidLength = std::min<ULONG>(c.SSID.SsidLength, 32);
  memcpy(p.SSID.Ssid, c.SSID.Ssid, p.SSID.SsidLength);
  p.enumNetworkType = Ndis802_11Infrastructure;
  // Both 0x20 and 0x22 map to WPA2-PSK; unknown values fall back to open authentication and no
  // encryption.
  switch (c.AuthType) {
    case 0x02: p.enumAuthenMode = Ndis802_11AuthModeWPAPSK; break;
    case 0x20: case 0x22: p.enumAuthenMode = Ndis802_11AuthModeWPA2PSK; break;
    case 0x04: p.enumAuthenMode = Ndis802_11AuthModeShared; break;
    case 0x08: p.enumAuthenMode = Ndis802_11AuthModeWPA; break;
    case 0x10: p.enumAuthenMode = Ndis802_11AuthModeWPA2; break;
    default: p.enumAuthenMode = Ndis802_11AuthModeOpen; break;
  }
  switch (c.EncrType) {
    case 0x02: p.enumEncryStatus = Ndis802_11WEPEnabled; break;
    case 0x04: p.enumEncryStatus = Ndis802_11Encryption2Enabled; break;
    case 0x08: case 0x0C: p.enumEncryStatus = Ndis802_11Encryption3Enabled; break;
    default: p.enumEncryStatus = Ndis802_11EncryptionDisabled; break;
  }
  size_t key = std::min<size_t>(c.KeyLength, 64);
  // A WEP key goes into WEPKey1, keeping at least its last byte zero from the initialiser; other
  // keys fill chPskKey with their length in nPskKeyLen.
  if (c.EncrType == 0x02) {
    memcpy(p.WEPKey1, c.Key, std::min(key, sizeof p.WEPKey1 - 1));
    p.wepDefaultKey = 1;
  } else {
    memcpy(p.chPskKey, c.Key, std::min(key, sizeof p.chPskKey));
    p.nPskKeyLen = (ULONG)std::min(key, sizeof p.chPskKey);
  }
  p.bIsWPS = 1;
  w.StartConnect(p, false);
}

// The access points whose button is pressed, within reach.
std::vector<int> PressedAps(World& w) {
  std::vector<int> out;
  for (size_t i = 0; i < w.scenario.networks.size(); ++i) {
    const Network& n = w.scenario.networks[i];
    // Ad hoc networks and access points without WPS or without a pressed button are skipped.
    if (n.wps && n.wpsPbc && !n.adhoc && w.InRange(n)) out.push_back((int)i);
  }
  return out;
}

int FindPinAp(World& w, const WPS_MODE& m) {
  static const uint8_t zero[6] = {};
  std::string ssid((const char*)m.WpsSSID.Ssid, std::min<ULONG>(m.WpsSSID.SsidLength, 32));
  for (size_t i = 0; i < w.scenario.networks.size(); ++i) {
    const Network& n = w.scenario.networks[i];
    if (!n.wps || n.adhoc || !w.InRange(n)) continue;
    // A non-zero BSSID in the mode selects by MAC alone; with an all-zero BSSID the mode's SSID
    // must be non-empty and equal the network's. The first match in scenario order wins, else -1.
    bool byMac = memcmp(m.Bssid, zero, 6) != 0;
    if (byMac ? memcmp(m.Bssid, n.bssid.data(), 6) == 0 : (!ssid.empty() && n.ssid == ssid)) return (int)i;
  }
  return -1;
}

// The exchange is over with credentials: the enrollee keeps what the access point hands out
// and joins; the registrar's access point adopts the network it was given.
void Configured(World& w) {
  Network& n = w.scenario.networks[w.wps.ap];
  WPS_PROFILE got{};
  // configMode 2 (registrar): the access point takes over credential 0 the client gave; with no
  // credential the network stays as it was and no join follows.
  if (w.wps.configMode == 2) {
    got = w.wps.given;
    got.ProfileCnt = std::min<ULONG>(got.ProfileCnt, WPS_MAX_CREDENTIALS);
    if (got.ProfileCnt > 0) {
      const WPS_CREDENTIAL& c = got.Profile[0];
      n.ssid.assign((const char*)c.SSID.Ssid, std::min<ULONG>(c.SSID.SsidLength, 32));
      n.key.assign((const char*)c.Key, std::min<ULONG>(c.KeyLength, 64));
      // Only WPA2-PSK, WPA-PSK, WEP and open are adopted; any other auth value with non-WEP
      // encryption becomes open.
      n.security = c.AuthType == 0x20 || c.AuthType == 0x22 ? Security::WPA2PSK
                   : c.AuthType == 0x02                     ? Security::WPAPSK
                   : c.EncrType == 0x02                     ? Security::WEP
                                                            : Security::Open;
      n.cipher = c.EncrType == 0x08 ? Cipher::AES : c.EncrType == 0x04 ? Cipher::TKIP : c.EncrType == 0x0C ? Cipher::TKIPAES
                 : c.EncrType == 0x02 ? Cipher::WEP : Cipher::None;
      // Stored credentials are dropped, so a later enrollee run hands out the adopted network
      // through OwnCredential.
      n.wpsCredentials.clear();
    }
  } else {
    std::vector<WPS_CREDENTIAL> list = n.wpsCredentials;
    // Enrollee: the access point's configured credentials, at most WPS_MAX_CREDENTIALS, or its own
    // network when it has none; each gets the BSSID as MacAddr.
    if (list.empty()) list.push_back(OwnCredential(n));
    got.ProfileCnt = (ULONG)std::min<size_t>(list.size(), WPS_MAX_CREDENTIALS);
    for (ULONG i = 0; i < got.ProfileCnt; ++i) {
      got.Profile[i] = list[i];
      memcpy(got.Profile[i].MacAddr, n.bssid.data(), 6);
    }
  }
  w.wps.received = got;
  w.wps.channel = (uint32_t)n.channel;
  // Releases the access point's button so the next push-button run does not find it still pressed.
  n.wpsPbc = false;
  Finish(w, kConfigured);
  w.Log(Fmt("WPS: configured with %s", n.ssid.c_str()));
  if (got.ProfileCnt > 0) JoinWith(w, got.Profile[0]);
}

void Step(World& w, uint32_t generation);

void Next(World& w) {
  uint32_t g = w.wps.generation;
  // The step captures the generation at scheduling time and takes w.mu itself, since it runs later
  // on the library's thread; the mutex is recursive, so the same thread may lock it again.
  w.Schedule(kStepMs, [&w, g] {
    std::lock_guard<std::recursive_mutex> lock(w.mu);
    Step(w, g);
  });
}

void Step(World& w, uint32_t generation) {
  auto& r = w.wps;
  // Drops callbacks of a run that was stopped or restarted after they were scheduled, since its
  // generation no longer matches.
  if (!r.active || r.generation != generation) return;
  if (!Ready(w)) { Finish(w, kFailed); return; }
  // Counted from WpsStart, so the walk and PIN search limits include every earlier step.
  uint64_t elapsed = w.Now() - r.startedAt;
  if (r.ap < 0) {  // still looking for the access point
    if (r.method == WPS_METHOD_PBC) {
      std::vector<int> aps = PressedAps(w);
      // Push-button: no pressed access point keeps searching until kWalkMs, exactly one is taken,
      // several end the run.
      if (aps.size() > 1) { Finish(w, kPbcTooMany); return; }
      if (aps.size() == 1) r.ap = aps[0];
      else if (elapsed >= kWalkMs) { Finish(w, kPbcNoAp); return; }
    } else {
      r.ap = FindPinAp(w, r.mode);
      // PIN: searched on each step until 10 s have passed, then kInvalidSsid.
      if (r.ap < 0 && elapsed >= kPinFindMs) { Finish(w, kInvalidSsid); return; }
    }
    if (r.ap < 0) { Next(w); return; }
    r.step = 0;
  }
  const Network& n = w.scenario.networks[r.ap];
  if (r.configMode == 3) {  // external registrar: the station is found, then M1 to M8 by callback
    if (!w.InRange(n)) {  // the access point that relays the exchange is gone
      w.Callback(214, nullptr);
      Finish(w, kIdle);
      return;
    }
    // Step 0 reports the scan, step 1 checks the enrollees, and steps 2 to 9 fire callbacks 201 to
    // 208, one per 100 ms; 208 ends the run as configured.
    if (r.step == 0) {
      r.code = kExtregScan;
    } else if (r.step == 1) {
      // Push-button needs exactly one enrollee: 0 gives kExtregNoEnrollee, 2 or more
      // kExtregTooMany.
      if (r.method == WPS_METHOD_PBC && n.wpsEnrollees != 1) {
        Finish(w, n.wpsEnrollees == 0 ? kExtregNoEnrollee : kExtregTooMany);
        return;
      }
      if (n.wpsEnrollees == 0) {  // no station answers the PIN run within the search time
        // The step stays at 1 while waiting, so this is checked again every 100 ms.
        if (elapsed < kPinFindMs) { Next(w); return; }
        w.Callback(210, nullptr);
        Finish(w, kIdle);
        return;
      }
      r.code = kExtregOne;
    } else {
      // Step 2 gives 201, step 9 gives 208.
      const DWORD cb = 201 + (r.step - 2);
      if (cb == 208) {
        // The station gets credential 0 of the records the client stored for this run.
        const WPS_PROFILE& p = w.stored.wpsProfile;
        // With no stored credential, callback 210 replaces 208 and the run ends idle.
        if (p.ProfileCnt == 0) {
          w.Callback(210, nullptr);
          Finish(w, kIdle);
          return;
        }
        const WPS_CREDENTIAL c = p.Profile[0];  // a copy: the stored records are packed
        const ULONG length = c.SSID.SsidLength;
        w.Log(Fmt("WPS: external registrar configured a station with %s",
                  std::string((const char*)c.SSID.Ssid, std::min<ULONG>(length, 32)).c_str()));
      }
      w.Callback(cb, nullptr);
      if (cb == 208) { Finish(w, kConfigured); return; }
    }
    r.step++;
    Next(w);
    return;
  }
  const bool registrar = r.configMode == 2;
  const uint32_t* steps = registrar ? kRegistrarSteps : kEnrolleeSteps;
  const size_t count = registrar ? std::size(kRegistrarSteps) : std::size(kEnrolleeSteps);
  // Each call shows the next table entry; the call after the last one completes the run, so an
  // enrollee is configured on its 15th step after finding the access point and a registrar on its
  // 14th.
  if (r.step < count) {
    uint32_t code = steps[r.step];
    // Stall policy: a PIN enrollee keeps code 17 and reschedules without advancing, until stopped
    // or the radio is lost.
    if (r.method == WPS_METHOD_PIN && !registrar && n.wpsPinPolicy == Network::PinPolicy::Stall && code == 18) {
      Next(w);  // the access point never answers M1: the run goes on until stopped
      return;
    }
    r.code = code;
    r.step++;
    // The PIN is checked once, on the enrollee's code 22 (table index 8) or the registrar's 38
    // (index 7); push-button runs skip it.
    if (r.method == WPS_METHOD_PIN && code == (registrar ? 38u : kPinCheckedAfter)) {
      const std::string pin = ModePin(r.mode);
      // A registrar must match the access point's PIN exactly; an enrollee passes under policy Any
      // or on a match.
      bool good = registrar ? (!n.wpsPin.empty() && pin == n.wpsPin)
                            : (n.wpsPinPolicy == Network::PinPolicy::Any || pin == n.wpsPin);
      if (!good) {
        // kPasswordMismatch shows for one step, then a separate timer turns it into kFailed unless
        // the run was stopped or restarted meanwhile.
        r.code = kPasswordMismatch;
        uint32_t g = r.generation;
        w.Schedule(kStepMs, [&w, g] {
          std::lock_guard<std::recursive_mutex> lock(w.mu);
          if (w.wps.active && w.wps.generation == g) Finish(w, kFailed);
        });
        return;
      }
    }
    Next(w);
    return;
  }
  Configured(w);
}

}  // namespace

// Returns 1 when the key was applied, 0 with error set when its value is bad, and -1 when it is
// not a WPS key, so the caller can try other keys.
int SetWpsNetworkKey(Network& n, const std::string& key, const std::string& value, std::string& error) {
  if (key == "wpsbutton") {
    if (!ParseBool(value, n.wpsPbc)) { error = "bad WpsButton flag"; return 0; }
  } else if (key == "wpsdevpassid") {
    unsigned v;
    char tail;
    // The %c catches trailing characters: "0004" gives one conversion, while "4x" or "4 " gives
    // two and is rejected.
    if (sscanf(value.c_str(), "%x%c", &v, &tail) != 1 || v > 0xFFFF) { error = "bad WpsDevPassId '" + value + "'"; return 0; }
    n.wpsDevPassId = (int32_t)v;
  } else if (key == "wpspin") {
    // Only four or eight digits, the two lengths ModePin can produce.
    if (!AllDigits(value) || (value.size() != 4 && value.size() != 8)) { error = "WpsPin needs 4 or 8 digits"; return 0; }
    n.wpsPin = value;
  } else if (key == "wpspinpolicy") {
    if (value == "any") n.wpsPinPolicy = Network::PinPolicy::Any;
    else if (value == "match") n.wpsPinPolicy = Network::PinPolicy::Match;
    else if (value == "stall") n.wpsPinPolicy = Network::PinPolicy::Stall;
    else { error = "WpsPinPolicy is any, match or stall"; return 0; }
  } else if (key == "wpsenrollees") {
    unsigned v;
    char tail;
    if (sscanf(value.c_str(), "%u%c", &v, &tail) != 1 || v > 8) { error = "WpsEnrollees is 0 to 8"; return 0; }
    n.wpsEnrollees = v;
  } else if (key == "wpscredential") {
    // Each WpsCredential line adds one credential; a bad one leaves the list unchanged, since
    // ParseCredential fails before the push.
    if (n.wpsCredentials.size() >= WPS_MAX_CREDENTIALS) { error = "more than 8 WPS credentials"; return 0; }
    WPS_CREDENTIAL c;
    if (!ParseCredential(value, c, error)) return 0;
    n.wpsCredentials.push_back(c);
  } else {
    return -1;
  }
  return 1;
}

bool SetWpsWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good) {
  unsigned v;
  char tail;
  // Returns false for keys it does not own; otherwise it returns true with good telling whether
  // the value was valid, and the scenario changes only when it was. WpsVersion is hexadecimal and
  // must be 10 or 20.
  if (key == "wpsversion") {
    good = sscanf(value.c_str(), "%x%c", &v, &tail) == 1 && (v == 0x10 || v == 0x20) && (s.wpsVersion = v, true);
  } else if (key == "wpsbuttonms") {
    good = sscanf(value.c_str(), "%u%c", &v, &tail) == 1 && (s.wpsButtonMs = v, true);
  } else {
    return false;
  }
  return true;
}

void WpsReset(World& w) {
  // Replaces the whole run record with a default one and sets buttonBase to the current clock.
  w.wps = World::WpsRun{};
  w.wps.buttonBase = w.Now();
}

void WpsStart(World& w, const WPS_MODE& mode) {
  auto& r = w.wps;
  // The generation changes first, so steps still queued from an earlier run find a mismatch and
  // stop.
  r.generation++;
  r.mode = mode;
  // A mode with the PIN bit set runs as PIN, any other as push-button; a ConfigMode outside 1 to 3
  // runs as 1, the enrollee path.
  r.method = mode.WpsMode & WPS_METHOD_PIN ? WPS_METHOD_PIN : WPS_METHOD_PBC;
  r.configMode = mode.ConfigMode >= 1 && mode.ConfigMode <= 3 ? mode.ConfigMode : 1;
  r.active = true;
  r.code = kScan;
  r.ap = -1;
  r.step = 0;
  r.startedAt = w.Now();
  r.received = WPS_PROFILE{};
  Next(w);
}

void WpsStop(World& w) {
  // The code becomes idle even when no run was active, so a finished run's result is cleared too.
  if (w.wps.active) Finish(w, kIdle);
  w.wps.code = kIdle;
}

void WpsPressButton(World& w) {
  w.wps.hwPressed = true;
  w.Log("WPS: hardware button pressed");
}

uint32_t WpsStatusWord(const World& w) {
  if (!w.Selected()) return kNotUsed;
  // A PIN run reports its code with WPS_METHOD_PIN ORed in, a push-button run the bare code, and 0
  // is returned when no adapter is selected.
  return (w.wps.method == WPS_METHOD_PIN ? WPS_METHOD_PIN : 0) | w.wps.code;
}

// Id 4 gives "ID : 0x0004"; snprintf cuts the text to size, terminator included.
void WpsDevPassIdText(uint16_t id, char* out, size_t size) { snprintf(out, size, "ID : 0x%04X", id); }

}  // namespace vosim
