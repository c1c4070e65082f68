// The simulated world: scenario, persistence, link state machine, scheduler.
#include "world.h"
#include "p2p.h"

#include <cstdarg>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>

#include "blockack.h"
#include "hostednet.h"
#include "mediaserver.h"
#include "syscerts.h"
#include "winapi_ext.h"

namespace vosim {

void Debug(const std::string& line) { OutputDebugStringA(("[VoSim] " + line + "\n").c_str()); }

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
  for (auto& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

bool ParseInt(const std::string& s, long& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(t.c_str(), &end, 0);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool ParseBool(const std::string& s, bool& out) {
  long v;
  if (!ParseInt(s, v)) return false;
  out = v != 0;
  return true;
}


// Ini text into (section, key, value) triples in order; sections and keys lower-cased.
struct IniLine { std::string section, key, value; int line; };
std::string_view TrimView(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string LowerView(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = (char)tolower((unsigned char)c);
  return out;
}

bool ParseIni(const std::string& text, std::vector<IniLine>& out, std::string& error) {
  std::string section;
  int n = 0;
  // Lines end at '\n' (a '\r' before it is trimmed away); an empty rest after the last one
  // is no line.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view l = TrimView(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    ++n;
    if (l.empty() || l[0] == ';' || l[0] == '#') continue;
    if (l[0] == '[') {
      if (l.back() != ']') { error = "line " + std::to_string(n) + ": broken section header"; return false; }
      section = LowerView(TrimView(l.substr(1, l.size() - 2)));
      continue;
    }
    size_t eq = l.find('=');
    if (eq == std::string_view::npos || section.empty()) {
      error = "line " + std::to_string(n) + ": expected key=value inside a section";
      return false;
    }
    out.push_back({section, LowerView(TrimView(l.substr(0, eq))), std::string(TrimView(l.substr(eq + 1))), n});
  }
  return true;
}

bool ParseSecurity(const std::string& v, Security& s) {
  static const std::pair<const char*, Security> table[] = {
      {"open", Security::Open},       {"wep", Security::WEP},         {"shared", Security::Shared},
      {"wpapsk", Security::WPAPSK},   {"wpa2psk", Security::WPA2PSK}, {"wpa", Security::WPA},
      {"wpa2", Security::WPA2},       {"8021x", Security::Dot1X},     {"wapipsk", Security::WAPIPSK},
      {"wapicert", Security::WAPICert}, {"cckm", Security::CCKM}};
  for (auto& e : table)
    if (Lower(v) == e.first) { s = e.second; return true; }
  return false;
}

bool ParseCipher(const std::string& v, Cipher& c) {
  static const std::pair<const char*, Cipher> table[] = {{"none", Cipher::None}, {"wep", Cipher::WEP},
      {"tkip", Cipher::TKIP}, {"aes", Cipher::AES}, {"tkipaes", Cipher::TKIPAES}, {"sms4", Cipher::SMS4}};
  for (auto& e : table)
    if (Lower(v) == e.first) { c = e.second; return true; }
  return false;
}

bool SetNetworkKey(Network& n, const std::string& key, const std::string& value, std::string& error) {
  long v;
  if (key == "ssid") {
    if (value.size() > 32) { error = "SSID longer than 32 bytes"; return false; }
    n.ssid = value;
  } else if (key == "bssid") {
    if (!ParseMac(value, n.bssid)) { error = "bad BSSID '" + value + "'"; return false; }
  } else if (key == "channel") {
    if (!ParseInt(value, v) || ChannelToKHz((int)v) == 0) { error = "bad channel '" + value + "'"; return false; }
    n.channel = (int)v;
  } else if (key == "signal") {
    if (!ParseInt(value, v) || v < -120 || v > 0) { error = "bad signal '" + value + "'"; return false; }
    n.rssi = (int)v;
  } else if (key == "security") {
    if (!ParseSecurity(value, n.security)) { error = "unknown security '" + value + "'"; return false; }
  } else if (key == "cipher") {
    if (!ParseCipher(value, n.cipher)) { error = "unknown cipher '" + value + "'"; return false; }
  } else if (key == "key") {
    if (value.size() > 64) { error = "key longer than 64 bytes"; return false; }
    n.key = value;
  } else if (key == "identity") {
    n.identity = value;
  } else if (key == "password") {
    n.password = value;
  } else if (key == "eapmethod") {
    static const std::map<std::string, int> methods = {{"peap", VOWL_EAP_PEAP}, {"tls", VOWL_EAP_TLS},
                                                       {"ttls", VOWL_EAP_TTLS}, {"fast", VOWL_EAP_FAST},
                                                       {"md5", VOWL_EAP_MD5},   {"leap", VOWL_EAP_LEAP}};
    auto it = methods.find(Lower(value));
    if (it == methods.end()) { error = "unknown EapMethod '" + value + "'"; return false; }
    n.eapMethod = it->second;
  } else if (key == "serverca") {
    n.serverCa = value;
  } else if (key == "wps") {
    if (!ParseBool(value, n.wps)) { error = "bad WPS flag"; return false; }
  } else if (key == "n") {
    if (!ParseBool(value, n.n11)) { error = "bad N flag"; return false; }
  } else if (key == "adhoc") {
    if (!ParseBool(value, n.adhoc)) { error = "bad AdHoc flag"; return false; }
  } else if (key == "hidden") {
    if (!ParseBool(value, n.hidden)) { error = "bad Hidden flag"; return false; }
  } else if (key == "eapsilent") {
    if (!ParseBool(value, n.eapSilent)) { error = "bad EapSilent flag"; return false; }
  } else if (key == "apaddress") {
    unsigned a[4];
    char tail;
    if (!value.empty() && (sscanf(value.c_str(), "%u.%u.%u.%u%c", &a[0], &a[1], &a[2], &a[3], &tail) != 4 ||
                           a[0] > 255 || a[1] > 255 || a[2] > 255 || a[3] > 255)) {
      error = "bad APAddress '" + value + "'";
      return false;
    }
    n.apAddress = value;
  } else if (key == "apname") {
    if (value.size() > 15) { error = "APName longer than 15 bytes"; return false; }
    n.apName = value;
  } else if (int r = SetWpsNetworkKey(n, key, value, error); r >= 0) {
    if (r == 0) return false;
  } else {
    error = "unknown network key '" + key + "'";
    return false;
  }
  return true;
}

bool CheckNetwork(Network& n, std::string& error) {
  if (n.ssid.empty()) { error = "network without SSID"; return false; }
  if (n.cipher == Cipher::None) {
    switch (n.security) {
      case Security::Open: break;
      case Security::WEP: case Security::Shared: case Security::Dot1X: n.cipher = Cipher::WEP; break;
      case Security::WAPIPSK: case Security::WAPICert: n.cipher = Cipher::SMS4; break;
      default: n.cipher = Cipher::AES;
    }
  }
  return true;
}

// A stored profile as a scenario describes it ([ProfileN]).
struct ProfileSpec {
  std::string name, ssid, key;
  int channel = 6;
  Security security = Security::Open;
  Cipher cipher = Cipher::None;
  bool adhoc = false;
};

bool SetProfileKey(ProfileSpec& p, const std::string& key, const std::string& value, std::string& error) {
  if (key == "name") {
    if (value.size() > 127) { error = "profile name longer than 127 bytes"; return false; }
    p.name = value;
  } else if (key == "ssid") {
    if (value.size() > 32) { error = "SSID longer than 32 bytes"; return false; }
    p.ssid = value;
  } else if (key == "security") {
    if (!ParseSecurity(value, p.security)) { error = "unknown security '" + value + "'"; return false; }
  } else if (key == "cipher") {
    if (!ParseCipher(value, p.cipher)) { error = "unknown cipher '" + value + "'"; return false; }
  } else if (key == "key") {
    if (value.size() > 64) { error = "key longer than 64 bytes"; return false; }
    p.key = value;
  } else if (key == "adhoc") {
    if (!ParseBool(value, p.adhoc)) { error = "bad AdHoc flag"; return false; }
  } else if (key == "channel") {
    long v;
    if (!ParseInt(value, v) || ChannelToKHz((int)v) == 0) { error = "bad profile channel"; return false; }
    p.channel = (int)v;
  } else {
    error = "unknown profile key '" + key + "'";
    return false;
  }
  return true;
}

bool IsHex(const std::string& s) {
  for (unsigned char c : s)
    if (!isxdigit(c)) return false;
  return true;
}

// The profile record the client's profile editor would store for the spec.
bool BuildProfile(const ProfileSpec& spec, WLANPROFILE& p, std::string& error) {
  if (spec.ssid.empty()) { error = "profile without SSID"; return false; }
  memset(&p, 0, sizeof p);
  p.enumNetworkType = spec.adhoc ? Ndis802_11IBSS : Ndis802_11Infrastructure;
  p.enumPreamType = 2;
  p.lRtsThre = 2347;
  p.lFragThre = 2346;
  p.wepDefaultKey = 1;
  p.lFreq = ChannelToKHz(spec.channel);  // the record keeps kHz
  p.SSID.SsidLength = (ULONG)spec.ssid.size();
  memcpy(p.SSID.Ssid, spec.ssid.data(), spec.ssid.size());
  const std::string name = spec.name.empty() ? spec.ssid : spec.name;
  memcpy(p.strProfileName, name.data(), std::min(name.size(), sizeof p.strProfileName - 1));
  const std::string& k = spec.key;
  auto psk = [&](ULONG auth) {
    // A pass phrase of 8 to 63 characters, or 64 hexadecimal digits.
    if (!((k.size() >= 8 && k.size() <= 63) || (k.size() == 64 && IsHex(k)))) {
      error = "pre-shared key must be 8 to 63 characters or 64 hexadecimal digits";
      return false;
    }
    p.enumAuthenMode = auth;
    memcpy(p.chPskKey, k.data(), k.size());
    p.nPskKeyLen = (ULONG)k.size();
    p.nPskKeyType = k.size() == 64 ? 0 : 1;
    return true;
  };
  switch (spec.security) {
    case Security::Open:
      if (!k.empty()) { error = "an open profile has no key"; return false; }
      p.enumAuthenMode = Ndis802_11AuthModeOpen;
      p.enumEncryStatus = Ndis802_11EncryptionDisabled;
      return true;
    case Security::WEP:
    case Security::Shared: {
      bool hex = (k.size() == 10 || k.size() == 26) && IsHex(k);
      if (!hex && k.size() != 5 && k.size() != 13) {
        error = "WEP key must be 5 or 13 characters or 10 or 26 hexadecimal digits";
        return false;
      }
      p.enumAuthenMode = spec.security == Security::Shared ? Ndis802_11AuthModeShared : Ndis802_11AuthModeOpen;
      p.enumEncryStatus = Ndis802_11WEPEnabled;
      memcpy(p.WEPKey1, k.data(), k.size());
      p.WEPKey1Type = hex ? 0 : 1;
      return true;
    }
    case Security::WPAPSK:
    case Security::WPA2PSK:
      if (spec.cipher == Cipher::TKIP) p.enumEncryStatus = Ndis802_11Encryption2Enabled;
      else if (spec.cipher == Cipher::AES || spec.cipher == Cipher::None) p.enumEncryStatus = Ndis802_11Encryption3Enabled;
      else { error = "a WPA profile uses TKIP or AES"; return false; }
      return psk(spec.security == Security::WPAPSK ? Ndis802_11AuthModeWPAPSK : Ndis802_11AuthModeWPA2PSK);
    case Security::WAPIPSK:
      p.enumEncryStatus = VOWL_ENCRY_SMS4;
      return psk(VOWL_AUTH_WAPIPSK);
    default:
      error = "a scenario profile is open, WEP, shared, WPA-PSK, WPA2-PSK or WAPI-PSK";
      return false;
  }
}

bool SetAdapterKey(Adapter& a, const std::string& key, const std::string& value, std::string& error) {
  long v;
  if (key == "description") a.description = value.substr(0, 63);
  else if (key == "hardwareid") a.hardwareId = value.substr(0, 63);
  else if (key == "location") a.location = value.substr(0, 255);
  else if (key == "manufacturer") a.manufacturer = value.substr(0, 255);
  else if (key == "type") { if (!ParseInt(value, v)) { error = "bad adapter type"; return false; } a.type = (uint32_t)v; }
  else if (key == "mac") { if (!ParseMac(value, a.mac)) { error = "bad adapter MAC"; return false; } }
  else if (key == "model") { if (!ParseInt(value, v)) { error = "bad device model"; return false; } a.model = (uint32_t)v; }
  else if (key == "supports11n") { if (!ParseBool(value, a.supports11n)) { error = "bad Supports11n"; return false; } }
  else if (key == "supports5g") { if (!ParseBool(value, a.supports5G)) { error = "bad Supports5G"; return false; } }
  else if (key == "usbversion") { if (!ParseInt(value, v)) { error = "bad USBVersion"; return false; } a.usbVersion = (uint32_t)v; }
  else if (key == "driverfile") a.driverFile = value;
  else if (key == "driverversion") a.driverVersion = value;
  else if (key == "present") { if (!ParseBool(value, a.present)) { error = "bad Present"; return false; } }
  else if (key == "signalreadings") {
    if (!ParseInt(value, v) || v < 1 || v > 3) { error = "SignalReadings must be 1 to 3"; return false; }
    a.signalReadings = (int)v;
  } else if (key == "fixedregion24" || key == "fixedregion5") {
    if (!ParseInt(value, v) || v < 0 || v > 127) { error = "bad " + key; return false; }
    (key == "fixedregion24" ? a.fixedRegion24 : a.fixedRegion5) = (int)v;
  } else if (key == "maxregion24" || key == "maxregion5") {
    if (!ParseInt(value, v) || v < 0 || v > 127) { error = "bad " + key; return false; }
    (key == "maxregion24" ? a.maxRegion24 : a.maxRegion5) = (uint32_t)v;
  }
  else if (key == "adhocwpa2aes") { if (!ParseBool(value, a.adhocWpa2Aes)) { error = "bad AdhocWPA2AES"; return false; } }
  else { error = "unknown adapter key '" + key + "'"; return false; }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string& error) {
  // Through a temporary file of its own name, made exclusively beside the target; a link at
  // the target is replaced, not written through.
  if (VoFile_WriteWhole(path, data, 0600, VOFILE_FORCE_MODE | VOFILE_REPLACE_LINK)) return true;
  error = "cannot write " + path + ": " + strerror(errno);
  return false;
}

bool UsableStateDir(std::string& dir, std::string& why) { return VoStateDir(&dir, &why); }

// Outside files of the world: a scenario or the state file is read only when it is a
// regular file of a sane size.
constexpr size_t kMaxWorldFile = 16u << 20;

// The next free name for a damaged state file: "<file>.bad", then "<file>.bad.2", ...
std::string SetAsideName(const std::string& path) {
  struct stat st;
  std::string name = path + ".bad";
  for (int n = 2; lstat(name.c_str(), &st) == 0 && n < 10000; ++n) name = path + ".bad." + std::to_string(n);
  return name;
}

namespace {

const char kStateFile[] = "vowlapi.state";

}  // namespace

// ---------------------------------------------------------------------------------------
std::string Fmt(const char* f, ...) {
  char b[512];
  va_list ap;
  va_start(ap, f);
  vsnprintf(b, sizeof b, f, ap);
  va_end(ap);
  return b;
}

std::string Hidden(size_t n) { return "<hidden, " + std::to_string(n) + " bytes>"; }

bool ParseMac(const std::string& text, Mac& out) {
  unsigned v[6];
  char tail;
  std::string t = Trim(text);
  for (auto& c : t) if (c == '-') c = ':';
  if (sscanf(t.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6) return false;
  for (int i = 0; i < 6; ++i) out[i] = (uint8_t)v[i];
  return true;
}

std::string FormatMac(const uint8_t* m) {
  char b[32];
  snprintf(b, sizeof b, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  return b;
}

int ChannelToKHz(int ch) {
  if (ch >= 1 && ch <= 13) return (2407 + 5 * ch) * 1000;
  if (ch == 14) return 2484000;
  if (ch >= 34 && ch <= 173) return (5000 + 5 * ch) * 1000;
  return 0;
}

int KHzToChannel(uint32_t kHz) {
  if (kHz == 2484000) return 14;
  if (kHz % 1000) return -1;
  int mhz = (int)(kHz / 1000);
  if (mhz >= 2412 && mhz <= 2472 && (mhz - 2407) % 5 == 0) return (mhz - 2407) / 5;
  if (mhz >= 5170 && mhz <= 5865 && mhz % 5 == 0) return (mhz - 5000) / 5;
  return -1;
}

int RssiToPercent(int rssi) {
  if (rssi >= -50) return 100;
  if (rssi <= -100) return 0;
  return 2 * (rssi + 100);
}

bool ParseNetworkSpec(const std::string& spec, Network& out, std::string& error) {
  Network n;
  std::istringstream in(spec);
  std::string part;
  while (std::getline(in, part, ';')) {
    part = Trim(part);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    if (eq == std::string::npos) { error = "expected key=value in '" + part + "'"; return false; }
    if (!SetNetworkKey(n, Lower(Trim(part.substr(0, eq))), Trim(part.substr(eq + 1)), error)) return false;
  }
  if (!CheckNetwork(n, error)) return false;
  out = n;
  return true;
}

static bool SetCertKey(CertScenario& c, const std::string& key, const std::string& value, std::string& error) {
  if (key == "systemroots") {
    if (!ParseBool(value, c.systemRoots)) { error = "bad SystemRoots flag"; return false; }
  } else if (key == "systemrootfile") {
    c.systemRootFile = value;
  } else if (key == "root") {
    c.roots.push_back(value);
  } else if (key == "user" || key == "usernonexportable") {
    c.users.push_back({value, key == "user"});
  } else {
    error = "unknown key '" + key + "'";
    return false;
  }
  return true;
}

bool ParseScenario(const std::string& text, Scenario& out, std::string& error, std::vector<std::string>* unknownKeys) {
  std::vector<IniLine> lines;
  if (!ParseIni(text, lines, error)) return false;
  Scenario s;
  std::map<std::string, Adapter> adapters;
  std::map<std::string, Network> networks;
  std::map<std::string, ProfileSpec> profiles;
  std::map<std::string, ApStation> stations;
  std::map<std::string, Peer> peers;
  std::vector<std::string> adapterOrder, networkOrder, profileOrder, stationOrder, peerOrder;
  std::map<std::string, P2pProfileSpec> p2pProfiles;
  std::vector<std::string> p2pProfileOrder;
  for (auto& l : lines) {
    std::string e;
    long v;
    bool ok = true;
    if (l.section == "world") {
      if (l.key == "oscode") ok = ParseInt(l.value, v) && (s.osCode = (int)v, true);
      else if (l.key == "admin") ok = ParseBool(l.value, s.admin);
      else if (l.key == "standardusersetprofile") ok = ParseBool(l.value, s.stdProfile);
      else if (l.key == "standardusersetadvance") ok = ParseBool(l.value, s.stdAdvance);
      else if (l.key == "zeroconfig") ok = ParseInt(l.value, v) && (s.zeroConfig = (int)v, true);
      else if (l.key == "initdelayms") ok = ParseInt(l.value, v) && v >= 0 && (s.initDelayMs = (uint32_t)v, true);
      else if (l.key == "connectdelayms") ok = ParseInt(l.value, v) && v >= 0 && (s.connectDelayMs = (uint32_t)v, true);
      else if (l.key == "scandelayms") ok = ParseInt(l.value, v) && v >= 0 && (s.scanDelayMs = (uint32_t)v, true);
      else if (l.key == "activeprofile") ok = l.value.size() <= 127 && (s.activeProfile = l.value, true);
      else if (l.key == "crowdnetworks") ok = ParseInt(l.value, v) && v >= 0 && v <= 4096 && (s.crowd = (int)v, true);
      else if (l.key == "wifidirectvendorssid") ok = l.value.size() <= 32 && (s.p2pVendorSsid = l.value, true);
      else if (l.key == "wifidirectactiveprofile") ok = l.value.size() <= 127 && (s.p2pActiveProfile = l.value, true);
      else if (SetApWorldKey(s, l.key, l.value, ok)) {}
      else if (SetWpsWorldKey(s, l.key, l.value, ok)) {}
      else if (SetP2pWorldKey(s, l.key, l.value, ok)) {}
      else { e = "unknown key '" + l.key + "'"; ok = false; }
      if (!ok && e.empty()) e = "bad value for " + l.key;
    } else if (l.section == "certificates") {
      ok = SetCertKey(s.certs, l.key, l.value, e);
    } else if (l.section.rfind("adapter", 0) == 0) {
      if (!adapters.count(l.section)) adapterOrder.push_back(l.section);
      ok = SetAdapterKey(adapters[l.section], l.key, l.value, e);
    } else if (l.section.rfind("profile", 0) == 0) {
      if (!profiles.count(l.section)) profileOrder.push_back(l.section);
      ok = SetProfileKey(profiles[l.section], l.key, l.value, e);
    } else if (l.section.rfind("station", 0) == 0) {
      if (!stations.count(l.section)) stationOrder.push_back(l.section);
      ok = SetStationKey(stations[l.section], l.key, l.value, e);
    } else if (l.section.rfind("peer", 0) == 0) {
      if (!peers.count(l.section)) peerOrder.push_back(l.section);
      ok = SetPeerKey(peers[l.section], l.key, l.value, e);
    } else if (l.section.rfind("wifidirectprofile", 0) == 0) {
      if (!p2pProfiles.count(l.section)) p2pProfileOrder.push_back(l.section);
      ok = SetP2pProfileKey(p2pProfiles[l.section], l.key, l.value, e);
    } else if (l.section.rfind("network", 0) == 0) {
      if (!networks.count(l.section)) networkOrder.push_back(l.section);
      ok = SetNetworkKey(networks[l.section], l.key, l.value, e);
    } else {
      error = "line " + std::to_string(l.line) + ": unknown section [" + l.section + "]";
      return false;
    }
    if (ok) continue;
    // A key this world does not know (a misspelling, or a newer simulator's) is named and
    // left out; the rest of the scenario holds.
    if (e.rfind("unknown ", 0) == 0 && e.find("key '") != std::string::npos) {
      if (unknownKeys) unknownKeys->push_back("line " + std::to_string(l.line) + ": " + e + " in [" + l.section + "]");
      continue;
    }
    error = "line " + std::to_string(l.line) + ": " + e;
    return false;
  }
  for (auto& name : adapterOrder) s.adapters.push_back(adapters[name]);
  for (auto& name : stationOrder) s.stations.push_back(stations[name]);
  for (auto& name : networkOrder) {
    Network n = networks[name];
    if (!CheckNetwork(n, error)) { error = "[" + name + "]: " + error; return false; }
    s.networks.push_back(n);
  }
  AddCrowd(s.networks, s.crowd);
  for (auto& name : peerOrder) {
    if (!CheckPeer(peers[name], error)) { error = "[" + name + "]: " + error; return false; }
    s.peers.push_back(peers[name]);
  }
  for (auto& p : s.peers) {
    if (p.joins.empty()) continue;
    bool found = false;
    for (auto& q : s.peers) found = found || (q.owner && q.name == p.joins);
    if (!found) { error = "peer '" + p.name + "' joins '" + p.joins + "', which runs no group"; return false; }
  }
  for (auto& name : profileOrder) {
    WLANPROFILE p;
    if (!BuildProfile(profiles[name], p, error)) { error = "[" + name + "]: " + error; return false; }
    for (auto& q : s.profiles)
      if (strcmp(q.strProfileName, p.strProfileName) == 0) {
        error = "[" + name + "]: a second profile named '" + p.strProfileName + "'";
        return false;
      }
    s.profiles.push_back(p);
  }
  for (auto& name : p2pProfileOrder) {
    WIFIDIRECT_WPSE_PROFILE p;
    if (!BuildP2pProfile(p2pProfiles[name], p, error)) { error = "[" + name + "]: " + error; return false; }
    for (auto& q : s.p2pProfiles)
      if (strcmp(q.ProfileName, p.ProfileName) == 0) {
        error = "[" + name + "]: a second Wi-Fi Direct profile named '" + p.ProfileName + "'";
        return false;
      }
    s.p2pProfiles.push_back(p);
  }
  if (!s.p2pActiveProfile.empty()) {
    bool found = false;
    for (auto& q : s.p2pProfiles) found = found || s.p2pActiveProfile == q.ProfileName;
    if (!found) { error = "WiFiDirectActiveProfile '" + s.p2pActiveProfile + "' names no [WiFiDirectProfile] section"; return false; }
  }
  if (!s.activeProfile.empty()) {
    bool found = false;
    for (auto& q : s.profiles) found = found || s.activeProfile == q.strProfileName;
    if (!found) { error = "ActiveProfile '" + s.activeProfile + "' names no [Profile] section"; return false; }
  }
  out = s;
  return true;
}

const char* BuiltInScenarioText() {
  return R"(; The built-in world: one adapter and networks of every security kind.
[World]
OSCode=12
Admin=1
StandardUserSetProfile=1
StandardUserSetAdvance=0
InitDelayMs=0
ConnectDelayMs=2000
ScanDelayMs=1500
; A new user starts connected to the home network.
ActiveProfile=CorvaneHome

[Adapter0]
Description=Corvane 802.11n USB Wireless LAN Card
HardwareID=USB\VID_1A3C&PID_3072
Location=Port_#0001.Hub_#0003
Manufacturer=Corvane Technology
Type=4
MAC=00:0C:43:30:72:01
Model=5
Supports11n=1
Supports5G=1
USBVersion=2
DriverFile=vowlan.sys
DriverVersion=5.1.22.0
SignalReadings=2

[Network0]
SSID=CorvaneOpen
BSSID=00:1C:F0:10:00:01
Channel=1
Signal=-48
Security=Open

[Network1]
SSID=CorvaneWEP
BSSID=00:1C:F0:10:00:02
Channel=6
Signal=-62
Security=WEP
Key=1A2B3C4D5E

[Network2]
SSID=CorvaneHome
BSSID=00:1C:F0:10:00:03
Channel=11
Signal=-41
Security=WPA2PSK
Cipher=AES
Key=corvane-home
WPS=1
N=1
APName=HomeGateway

[Profile0]
Name=CorvaneHome
SSID=CorvaneHome
Security=WPA2PSK
Cipher=AES
Key=corvane-home

[Network3]
SSID=CorvaneLegacy
BSSID=00:1C:F0:10:00:04
Channel=3
Signal=-70
Security=WPAPSK
Cipher=TKIP
Key=legacy-pass

[Network4]
SSID=CorvaneOffice
BSSID=00:1C:F0:10:00:05
Channel=36
Signal=-55
Security=WPA2
Cipher=AES
Identity=guest
Password=office-pass
N=1

[Network5]
SSID=CorvaneWAPI
BSSID=00:1C:F0:10:00:06
Channel=9
Signal=-66
Security=WAPIPSK
Key=wapi-pass

[Network6]
SSID=CorvanePeer
BSSID=02:1C:F0:10:00:07
Channel=6
Signal=-74
Security=Open
AdHoc=1

; A network that hides its name: it is listed without one and joins only by name.
[Network7]
SSID=CorvaneHidden
BSSID=00:1C:F0:10:00:08
Channel=4
Signal=-58
Security=WPA2PSK
Cipher=AES
Key=hidden-pass
Hidden=1

; Stations that join Brimmar's access point once it is up.
[Station0]
MAC=00:1E:58:A1:00:01
AID=1
Mode=2
MCS=7
BW40=1
ShortGI=1
JoinMs=3000

[Station1]
MAC=00:26:B0:C2:00:02
AID=2
PSM=1
Mode=1
MCS=7
JoinMs=8000
LeaveMs=600000

[Station2]
MAC=00:13:E8:D4:00:03
AID=3
Mode=0
MCS=3
JoinMs=20000
)";
}

void DefaultStored(Stored& s) {
  s = Stored();
  s.advance.CountryRegion = 1;
  s.advance.CountryRegionABand = 7;
  s.advance.WirelessMode = PHY_11ABGN_MIXED;
  s.advance.TransmitSetting.PhyMode = PHY_11ABGN_MIXED;
  s.advance.TransmitSetting.MCS = 33;
  s.advance.TransmitSetting.TRANSNO = 2;
  s.advance.BGProtection = 0;
  s.advance.TXBurst = 0;
  s.extAp.dwMaxClients = 20;
  s.extAp.dwOption = 1;
  s.wmm.bWMMEnable = 1;
}

void FreshStored(Stored& s, const Scenario& scenario) {
  DefaultStored(s);
  s.profiles = scenario.profiles;
  s.activeProfile = scenario.activeProfile;
  s.p2pProfiles = scenario.p2pProfiles;
  s.p2pActiveProfile = scenario.p2pActiveProfile;
  for (const Peer& p : scenario.peers)
    if (p.persistentGroup) s.p2pPersistent.push_back(p.mac);
}

std::string StateDir() {
  std::string d;
  VoStateDir(&d);
  return d;
}

// ---------------------------------------------------------------------------------------
// Information elements
// ---------------------------------------------------------------------------------------
std::vector<uint8_t> BuildIEs(const Network& n) {
  std::vector<uint8_t> ie(12, 0);
  uint16_t cap = n.adhoc ? 0x0002 : 0x0001;
  if (n.security != Security::Open) cap |= 0x0010;  // privacy
  ie[8] = 100;                                       // beacon interval 100 TU
  ie[10] = (uint8_t)cap;
  ie[11] = (uint8_t)(cap >> 8);
  auto add = [&](uint8_t id, const std::vector<uint8_t>& body) {
    ie.push_back(id);
    ie.push_back((uint8_t)body.size());
    ie.insert(ie.end(), body.begin(), body.end());
  };
  if (n.hidden) add(0, {});
  else add(0, std::vector<uint8_t>(n.ssid.begin(), n.ssid.end()));
  if (n.channel <= 14) add(1, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24});
  else add(1, {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C});
  add(3, {(uint8_t)n.channel});
  auto suite = [](std::vector<uint8_t>& b, uint8_t a, uint8_t bb, uint8_t c, uint8_t t) {
    b.insert(b.end(), {a, bb, c, t});
  };
  auto ciphers = [&](std::vector<uint8_t>& b, uint8_t o1, uint8_t o2, uint8_t o3) {
    std::vector<uint8_t> list;
    if (n.cipher == Cipher::TKIP || n.cipher == Cipher::TKIPAES) suite(list, o1, o2, o3, 2);
    if (n.cipher == Cipher::AES || n.cipher == Cipher::TKIPAES) suite(list, o1, o2, o3, 4);
    suite(b, o1, o2, o3, n.cipher == Cipher::AES ? 4 : 2);  // group cipher
    b.push_back((uint8_t)(list.size() / 4));
    b.push_back(0);
    b.insert(b.end(), list.begin(), list.end());
  };
  bool rsn = n.security == Security::WPA2PSK || n.security == Security::WPA2 || n.security == Security::CCKM;
  bool wpa = n.security == Security::WPAPSK || n.security == Security::WPA;
  if (rsn) {
    std::vector<uint8_t> b = {1, 0};
    ciphers(b, 0x00, 0x0F, 0xAC);
    b.insert(b.end(), {1, 0});
    if (n.security == Security::CCKM) suite(b, 0x00, 0x40, 0x96, 0);
    else suite(b, 0x00, 0x0F, 0xAC, n.security == Security::WPA2PSK ? 2 : 1);
    b.insert(b.end(), {0, 0});
    add(48, b);
  }
  if (wpa) {
    std::vector<uint8_t> b = {0x00, 0x50, 0xF2, 0x01, 1, 0};
    ciphers(b, 0x00, 0x50, 0xF2);
    b.insert(b.end(), {1, 0});
    suite(b, 0x00, 0x50, 0xF2, n.security == Security::WPAPSK ? 2 : 1);
    add(221, b);
  }
  if (n.security == Security::WAPIPSK || n.security == Security::WAPICert) {
    std::vector<uint8_t> b = {1, 0, 1, 0};
    suite(b, 0x00, 0x14, 0x72, n.security == Security::WAPIPSK ? 2 : 1);
    b.insert(b.end(), {1, 0});
    suite(b, 0x00, 0x14, 0x72, 1);
    suite(b, 0x00, 0x14, 0x72, 1);
    b.insert(b.end(), {0, 0});
    add(68, b);
  }
  if (n.n11) {
    std::vector<uint8_t> b(26, 0);
    b[0] = 0x6E;  // capabilities: 40 MHz, short GI
    b[1] = 0x01;
    b[3] = 0xFF;  // MCS 0-7
    add(45, b);
  }
  if (n.wps) {
    std::vector<uint8_t> b = {0x00, 0x50, 0xF2, 0x04};
    auto attr = [&](uint16_t type, const std::vector<uint8_t>& v) {
      b.push_back((uint8_t)(type >> 8)); b.push_back((uint8_t)type);
      b.push_back((uint8_t)(v.size() >> 8)); b.push_back((uint8_t)v.size());
      b.insert(b.end(), v.begin(), v.end());
    };
    attr(0x104A, {0x10});         // version
    attr(0x1044, {0x02});         // configured
    const uint16_t id = n.wpsDevPassId >= 0 ? (uint16_t)n.wpsDevPassId : n.wpsPbc ? 0x0004 : 0x0000;
    attr(0x1012, {(uint8_t)(id >> 8), (uint8_t)id});  // device password ID
    std::vector<uint8_t> uuid(16);
    for (int i = 0; i < 16; ++i) uuid[i] = (uint8_t)(n.bssid[i % 6] ^ (i * 17));
    attr(0x1047, uuid);
    add(221, b);
  }
  return ie;
}

namespace {
void ParseSuites(const uint8_t* p, size_t len, bool rsnForm, IE_INFO& out) {
  // version(2) group(4) pairwise count(2) list akm count(2) list
  size_t off = 2;
  auto cipherBit = [](uint8_t t) -> uint32_t {
    switch (t) { case 1: case 5: return IE_CIPHER_WEP; case 2: return IE_CIPHER_TKIP; case 4: return IE_CIPHER_AES; }
    return 0;
  };
  if (off + 4 > len) return;
  out.dwCipherBits |= cipherBit(p[off + 3]);
  off += 4;
  if (off + 2 > len) return;
  size_t pc = p[off] | (p[off + 1] << 8);
  off += 2;
  for (size_t i = 0; i < pc && off + 4 <= len; ++i, off += 4) out.dwCipherBits |= cipherBit(p[off + 3]);
  if (off + 2 > len) return;
  size_t ac = p[off] | (p[off + 1] << 8);
  off += 2;
  for (size_t i = 0; i < ac && off + 4 <= len; ++i, off += 4) {
    if (p[off] == 0x00 && p[off + 1] == 0x40 && p[off + 2] == 0x96) { out.bCCKM = 1; continue; }
    uint8_t t = p[off + 3];
    if (rsnForm) out.dwAuthBits |= t == 2 ? IE_AUTH_WPA2PSK : t == 1 ? IE_AUTH_WPA2 : 0;
    else out.dwAuthBits |= t == 2 ? IE_AUTH_WPAPSK : t == 1 ? IE_AUTH_WPA : 0;
  }
}
}  // namespace

void ParseIEs(const uint8_t* ies, size_t length, IE_INFO& out) {
  size_t off = length >= 12 ? 12 : length;  // skip the fixed fields
  while (off + 2 <= length) {
    uint8_t id = ies[off], len = ies[off + 1];
    if (off + 2 + len > length) break;  // element runs past the entry: stop
    const uint8_t* p = ies + off + 2;
    if (id == 48) ParseSuites(p, len, true, out);
    else if (id == 45) out.ie80211N.b80211n = 1, out.ie80211N.b40MHz = len >= 1 && (p[0] & 0x02);
    else if (id == 68 && len >= 8) {
      size_t ac = p[2] | (p[3] << 8);
      for (size_t i = 0; i < ac && 4 + 4 * i + 4 <= len; ++i) {
        uint8_t t = p[4 + 4 * i + 3];
        out.dwAuthBits |= t == 2 ? IE_AUTH_WAPIPSK : IE_AUTH_WAPICERT;
      }
      out.dwCipherBits |= IE_CIPHER_SMS4;
    } else if (id == 221 && len >= 4 && p[0] == 0x00 && p[1] == 0x50 && p[2] == 0xF2) {
      if (p[3] == 1) ParseSuites(p + 4, len - 4, false, out);
      else if (p[3] == 4) {
        out.bWpsIE = 1;
        snprintf(out.chDevPassId, sizeof out.chDevPassId, "Unknown");
        size_t a = 4;
        while (a + 4 <= len) {
          uint16_t type = (uint16_t)(p[a] << 8 | p[a + 1]), alen = (uint16_t)(p[a + 2] << 8 | p[a + 3]);
          if (a + 4 + alen > len) break;
          const uint8_t* v = p + a + 4;
          if (type == 0x104A && alen >= 1) out.nWpsVersion = v[0];
          else if (type == 0x1044 && alen >= 1) out.nWpsConfigured = v[0];
          else if (type == 0x1012 && alen >= 2)
            WpsDevPassIdText((uint16_t)(v[0] << 8 | v[1]), out.chDevPassId, sizeof out.chDevPassId);
          else if (type == 0x1047 && alen == 16) {
            std::string h = HexEncode(v, 16);
            snprintf(out.chUUID, sizeof out.chUUID, "%s", h.c_str());
          }
          a += 4 + alen;
        }
      }
    }
    off += 2 + len;
  }
}

// ---------------------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------------------
namespace {
World* g_world = nullptr;
std::once_flag g_worldOnce;
// A job's key travels through the clock as its context.
void* KeyCtx(uint64_t key) { return reinterpret_cast<void*>(static_cast<uintptr_t>(key)); }
}  // namespace

World& World::Get() {
  // Created on first use, destroyed when the library is unloaded (see below).
  std::call_once(g_worldOnce, [] { g_world = new World(); });
  return *g_world;
}

// The library is unloaded (FreeLibrary, or the end of the process): no job may run code of
// it afterwards.  Pending jobs are cancelled on the clock and a job that has started is
// waited for.
__attribute__((destructor)) static void ShutdownWorldOnUnload() {
  World* w = g_world;
  if (!w) return;
  if (!w->Shutdown(10000)) return;  // a job is stuck: keep the world rather than free it under it
  g_world = nullptr;
  delete w;
}

World::World() {
  ResetAll();
  std::lock_guard<std::recursive_mutex> g(mu);
  LoadState();
}

World::~World() {
  Shutdown(0);
  MediaServerReset(*this);
}

uint64_t World::Now() { return VoClock_Now() + offsetMs; }

void World::Advance(uint32_t ms) {
  if (VoClock_IsVirtual()) {
    VoClock_Advance(ms);
  } else {
    // Real clock: only the world's time moves; what became due is handed to the clock now.
    {
      std::lock_guard<std::mutex> g(qmu);
      offsetMs += ms;
      uint64_t now = Now();
      for (auto& [key, j] : jobs) {
        if (j.cancelled || j.due > now || !VoClock_Cancel(j.clockId)) continue;
        j.clockId = VoClock_Schedule(0, &World::RunJob, KeyCtx(key));
      }
    }
    WaitIdle(5000);
  }
  std::lock_guard<std::recursive_mutex> g(mu);
  Pump();
}

void World::SetError(const std::string& e) {
  lastError = e;
  Debug(e);
}

void World::Log(const std::string& line) {
  if (callLog.size() > (1u << 20)) callLog.erase(0, callLog.size() / 2);
  callLog += line;
  callLog += '\n';
}

bool World::Failing(const char* name, int& result) {
  auto it = failures.find(name);
  if (it == failures.end()) return false;
  result = it->second;
  return true;
}

void World::Schedule(uint32_t delayMs, std::function<void()> fn) {
  std::lock_guard<std::mutex> g(qmu);
  if (stop) return;
  uint64_t key = ++seq;
  Job& j = jobs[key];
  j.due = Now() + delayMs;
  j.fn = std::move(fn);
  // The job is recorded before the clock may run it (RunJob looks it up under qmu).
  j.clockId = VoClock_Schedule(delayMs, &World::RunJob, KeyCtx(key));
  if (!j.clockId) {
    Debug("a delayed job could not be scheduled");
    jobs.erase(key);
  }
}

// On the clock's worker thread.
void World::RunJob(void* keyPtr) {
  World* w = g_world;
  if (!w) return;
  uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(keyPtr));
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> g(w->qmu);
    auto it = w->jobs.find(key);
    if (it == w->jobs.end()) return;
    if (w->stop || it->second.cancelled) {
      w->jobs.erase(it);  // what the job holds is released here, under the lock
      w->idlecv.notify_all();
      return;
    }
    fn = std::move(it->second.fn);
    w->jobs.erase(it);
    w->running.push_back(std::this_thread::get_id());
  }
  fn();
  fn = nullptr;  // release what the job holds before it counts as finished
  std::lock_guard<std::mutex> g(w->qmu);
  w->running.erase(std::find(w->running.begin(), w->running.end(), std::this_thread::get_id()));
  w->idlecv.notify_all();
}

bool World::InJobLocked() const {
  return std::find(running.begin(), running.end(), std::this_thread::get_id()) != running.end();
}

bool World::DueJobLocked(uint64_t now) const {
  for (auto& [key, j] : jobs)
    if (!j.cancelled && j.due <= now) return true;
  return false;
}

bool World::WaitIdle(uint32_t timeoutMs) {
  if (VoClock_IsVirtual()) {
    bool due;
    {
      std::lock_guard<std::mutex> g(qmu);
      due = !InJobLocked() && DueJobLocked(Now());
    }
    // Due jobs run only when the clock moves; moving it by nothing runs them (and returns
    // when they have run).
    if (due) VoClock_Advance(0);
  }
  std::unique_lock<std::mutex> lk(qmu);
  size_t self = InJobLocked() ? 1 : 0;
  return idlecv.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                         [&] { return running.size() <= self && !DueJobLocked(Now()); });
}

void World::CancelPendingLocked() {
  for (auto it = jobs.begin(); it != jobs.end();) {
    if (VoClock_Cancel(it->second.clockId)) {
      it = jobs.erase(it);
    } else {
      it->second.cancelled = true;  // on its way to the worker: RunJob drops it
      ++it;
    }
  }
}

void World::CancelPending() {
  std::lock_guard<std::mutex> g(qmu);
  CancelPendingLocked();
}

bool World::Shutdown(uint32_t timeoutMs) {
  ForgetStateReport();
  std::unique_lock<std::mutex> lk(qmu);
  stop = true;
  CancelPendingLocked();
  size_t self = InJobLocked() ? 1 : 0;
  auto done = [&] { return jobs.empty() && running.size() <= self; };
  if (done()) {
    if (self) return true;
    // A job may have just finished and still be returning through RunJob.
    lk.unlock();
    return VoClock_WaitOutOf(&World::RunJob, timeoutMs) != FALSE;
  }
  if (self) {
    // Unloaded from inside one of its own jobs: the jobs behind it cannot be waited for.
    Debug("unloaded from one of its own jobs");
    return false;
  }
  Debug("unloading: waiting for " + std::to_string(jobs.size() + running.size()) +
        " job(s) that already started");
  if (!idlecv.wait_for(lk, std::chrono::milliseconds(timeoutMs), done)) {
    Debug("unloading: a job did not finish");
    return false;
  }
  // The last job has finished its work, but the worker is still returning through RunJob,
  // which is this library's code: wait until it has left it before the code goes away.
  lk.unlock();
  if (VoClock_WaitOutOf(&World::RunJob, timeoutMs)) return true;
  Debug("unloading: the clock's worker did not leave a job");
  return false;
}

void World::Post(UINT msg, WPARAM w, LPARAM l) {
  if (hWnd) PostMessageA(hWnd, msg, w, l);
}

void World::Callback(DWORD code, const void* data) {
  PFN_VOWL_CALLBACK cb = callback;
  if (!cb) return;
  (void)data;  // events of the simulated supplicant carry no data yet
  Schedule(0, [this, cb, code]() {
    {
      // The program may have withdrawn the callback meanwhile (VOWL_DeInitial, a reset):
      // it is not called after that.
      std::lock_guard<std::recursive_mutex> g(mu);
      if (callback != cb) return;
    }
    char out[256] = {0};
    cb(code, nullptr, out);
  });
}

std::string World::ScenarioSource() {
  const char* p = getenv("VOSIM_SCENARIO");
  return p && *p ? p : "";
}

void World::ResetAll() {
  std::lock_guard<std::recursive_mutex> g(mu);
  // Work of the previous run is dropped, so that it cannot reach the next one.
  CancelPending();
  lastError.clear();
  stateFailureReported = false;
  basePath.clear();
  baseText.clear();
  std::string path = ScenarioSource();
  if (path.empty() || !LoadScenarioFile(path)) {
    std::string e;
    ParseScenario(BuiltInScenarioText(), scenario, e);
  }
  DefaultStored(stored);
  radio = RadioSetting{};
  scanFlushedUntil = 0;
  hwRadio = true;
  link = LinkState::Idle;
  targetNetwork = -1;
  selectedAdapter = -1;
  callback = nullptr;
  supplicantAttached = false;
  initialized = false;
  hWnd = nullptr;
  failures.clear();
  callLog.clear();
  currentAuth = Ndis802_11AuthModeOpen;
  failState = 0;
  traffic = Traffic();
  ApReset(*this);
  WpsReset(*this);
  hosted = HostedRun();
  ccxRun = CcxRun();
  ba = BlockAckRun();
  p2p = P2pRun{};
  MediaServerReset(*this);
  memset(&currentKeys, 0, sizeof currentKeys);
  currentKeys.enumEncryStatus = Ndis802_11EncryptionDisabled;
  currentKeys.wepDefaultKey = 1;
}

bool World::LoadScenarioText(const std::string& text, const std::string& source) {
  std::string e;
  Scenario s;
  std::vector<std::string> unknownKeys;
  const bool parsed = ParseScenario(text, s, e, &unknownKeys);
  // One line on stderr for each key that is left out, once per process: every simulated
  // library of the process reads the same scenario, the first one tells.  A named event of
  // the process marks it told (its handle stays open for the process's life).
  if (!unknownKeys.empty()) {
    std::string all = source;
    for (const std::string& u : unknownKeys) all += "\n" + u;
    const std::string mark = "VoSim.ScenarioKeysTold." + std::to_string(std::hash<std::string>{}(all));
    HANDLE told = CreateEventA(nullptr, TRUE, FALSE, mark.c_str());
    if (!told || GetLastError() != ERROR_ALREADY_EXISTS)
      for (const std::string& u : unknownKeys)
        fprintf(stderr, "[VoSim] scenario %s: %s, ignored\n", source.c_str(), u.c_str());
  }
  if (!parsed) {
    SetError("scenario rejected (" + e + "); using the built-in world");
    ParseScenario(BuiltInScenarioText(), scenario, e);
    return false;
  }
  scenario = s;
  link = LinkState::Idle;
  targetNetwork = -1;
  return true;
}

bool World::LoadScenarioFile(const std::string& path) {
  std::string text, why;
  if (!VoFile_ReadRegular(path.c_str(), kMaxWorldFile, &text, &why)) {
    SetError("cannot read scenario " + path + " (" + why + "); using the built-in world");
    std::string e;
    ParseScenario(BuiltInScenarioText(), scenario, e);
    return false;
  }
  return LoadScenarioText(text, path);
}

namespace {

// The stored state as the file holds it: one line a value, in a fixed order.
std::string StateText(const Stored& st) {
  // Built in one string: the records' hexadecimal text is most of it.
  std::string text;
  text.reserve(4096 + 2 * (sizeof st.advance + sizeof st.wpsMode + sizeof st.wpsProfile +
                           sizeof st.extAp + sizeof st.wmm + sizeof st.mfp + sizeof st.sso +
                           st.profiles.size() * (sizeof(WLANPROFILE) + 16)));
  auto line = [&](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  };
  auto hex = [&](const char* key, const void* p, size_t n) {
    text += key;
    text += '=';
    HexAppend(text, p, n);
    text += '\n';
  };
  text += "[State]\nVersion=1\n";
  line("RadioSW", st.radioSw ? "1" : "0");
  line("OpMode", std::to_string(st.opMode));
  hex("ActiveProfile", st.activeProfile.data(), st.activeProfile.size());
  hex("Advance", &st.advance, sizeof st.advance);
  line("CCX2", std::to_string(st.ccx2));
  line("WPSFlag", st.wpsFlag ? "1" : "0");
  line("WiFiDirectFlag", st.wifiDirectFlag ? "1" : "0");
  hex("WPSMode", &st.wpsMode, sizeof st.wpsMode);
  hex("WPSProfile", &st.wpsProfile, sizeof st.wpsProfile);
  hex("ExtAP", &st.extAp, sizeof st.extAp);
  line("PSMode", std::to_string(st.psMode));
  hex("WMM", &st.wmm, sizeof st.wmm);
  hex("MFP", &st.mfp, sizeof st.mfp);
  hex("SSO", &st.sso, sizeof st.sso);
  for (auto& p : st.profiles) hex("Profile", &p, sizeof p);
  for (auto& v : PacStateValues(st)) line("PACList", v);
  text += ApStateLines(st);
  text += BaStateLines(st);
  text += HostedStateLines(st);
  for (auto& v : P2pStateLines(st)) {
    text += v;
    text += '\n';
  }
  for (auto& kv : st.otherKeys) line(kv.first.c_str(), kv.second);
  return text;
}

// One "key=value" line of a state text, in order.
using StateLines = std::vector<std::pair<std::string, std::string>>;
StateLines SplitStateText(const std::string& text) {
  StateLines out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

std::vector<std::string> ValuesOf(const StateLines& lines, const std::string& key) {
  std::vector<std::string> v;
  for (const auto& kv : lines)
    if (kv.first == key) v.push_back(kv.second);
  return v;
}

// The values of one key that both this process (ours, from base) and another one (disk, from
// base) changed: the other's list with what this process removed taken out and what it
// added put in after the value it follows in ours.
std::vector<std::string> MergeValues(const std::vector<std::string>& base, const std::vector<std::string>& ours,
                                     const std::vector<std::string>& disk) {
  std::vector<std::string> removed = base, added;
  std::vector<size_t> addedAt;
  for (size_t i = 0; i < ours.size(); ++i) {
    auto it = std::find(removed.begin(), removed.end(), ours[i]);
    if (it != removed.end()) {
      removed.erase(it);  // in both: kept
    } else {
      added.push_back(ours[i]);
      addedAt.push_back(i);
    }
  }
  std::vector<std::string> out = disk;
  for (const auto& r : removed)
    if (auto it = std::find(out.begin(), out.end(), r); it != out.end()) out.erase(it);
  for (size_t k = 0; k < added.size(); ++k) {
    const size_t i = addedAt[k];
    auto pos = out.begin();
    if (i > 0) {
      auto anchor = std::find(out.begin(), out.end(), ours[i - 1]);
      pos = anchor == out.end() ? out.end() : anchor + 1;
    }
    out.insert(pos, added[k]);
  }
  return out;
}

// Three-way merge of state texts: base is what this process last read or wrote, ours what it
// holds now, disk what the file holds now (another process wrote it meanwhile).  A key this
// process left alone takes the file's values, a key only this process changed takes its own;
// a key both changed merges their lists of values.
std::string MergeStateText(const std::string& baseText, const std::string& oursText, const std::string& diskText) {
  const StateLines base = SplitStateText(baseText), ours = SplitStateText(oursText), disk = SplitStateText(diskText);
  std::vector<std::string> keys;
  for (const auto* lines : {&ours, &disk})
    for (const auto& kv : *lines)
      if (std::find(keys.begin(), keys.end(), kv.first) == keys.end()) keys.push_back(kv.first);
  std::string out = "[State]\n";
  for (const auto& key : keys) {
    const auto b = ValuesOf(base, key), o = ValuesOf(ours, key), d = ValuesOf(disk, key);
    const auto merged = o == b ? d : (d == b ? o : MergeValues(b, o, d));
    for (const auto& v : merged) out += key + "=" + v + "\n";
  }
  return out;
}

// A profile name that this process and another one both added (or changed) stays once: as
// this process holds it.
void KeepOneProfileEachName(Stored& merged, const Stored& ours) {
  auto name = [](const WLANPROFILE& p) { return std::string(p.strProfileName); };
  std::vector<WLANPROFILE> kept;
  for (const WLANPROFILE& p : merged.profiles) {
    auto same = [&](const WLANPROFILE& q) { return name(q) == name(p); };
    auto at = std::find_if(kept.begin(), kept.end(), same);
    if (at == kept.end()) {
      kept.push_back(p);
      continue;
    }
    auto mine = std::find_if(ours.profiles.begin(), ours.profiles.end(), same);
    if (mine != ours.profiles.end() && memcmp(&*mine, &p, sizeof p) == 0) *at = p;
  }
  merged.profiles = std::move(kept);
}

// Holds the state directory's lock (shared by every process of the user) for its life.
class StateDirLock {
 public:
  explicit StateDirLock(const std::string& dir)
      : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~StateDirLock() {
    if (fd_ >= 0) close(fd_);
  }
  StateDirLock(const StateDirLock&) = delete;
  StateDirLock& operator=(const StateDirLock&) = delete;

 private:
  int fd_;
};

}  // namespace

bool World::TakeInOtherChanges(const std::string& path, bool readAlways) {
  struct stat st;
  if (path.empty() || path != basePath || stat(path.c_str(), &st) != 0) return false;
  const int64_t mtime = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
  const bool sameStat = path == savedPath && (uint64_t)st.st_dev == savedDev && (uint64_t)st.st_ino == savedIno &&
                        (uint64_t)st.st_size == savedSize && mtime == savedMtimeNs;
  if (sameStat && !readAlways) return false;  // the file as this process last read or wrote it
  std::string diskText, e;
  if (!VoFile_ReadRegular(path.c_str(), kMaxWorldFile, &diskText)) return false;
  auto remember = [&] {
    savedPath = path;
    savedDev = (uint64_t)st.st_dev;
    savedIno = (uint64_t)st.st_ino;
    savedSize = (uint64_t)st.st_size;
    savedMtimeNs = mtime;
  };
  // The same bytes (a file replaced within the clock's tick by one of the same size and a
  // reused inode number is told apart only so).
  if (path == savedPath && diskText == savedText) {
    remember();
    return false;
  }
  Stored disk;
  if (!ParseState(diskText, disk, e)) {
    // Damaged: not taken in, not read again until it changes; the next save replaces it.
    remember();
    savedText = std::move(diskText);
    return false;
  }
  bool changed = false;
  const std::string diskCanon = StateText(disk);
  if (diskCanon != baseText) {
    Stored merged;
    if (ParseState(MergeStateText(baseText, StateText(stored), diskCanon), merged, e)) {
      KeepOneProfileEachName(merged, stored);
      stored = merged;
      changed = true;
    }
    baseText = diskCanon;
  }
  remember();
  savedText = std::move(diskText);
  return changed;
}

void World::RefreshStored() { TakeInOtherChanges(basePath, false); }

bool World::SaveState() {
  std::string dir, why;
  if (!UsableStateDir(dir, why)) {
    SetError("the state directory is not used: " + why);
    ReportStateFailure("The simulated adapter cannot keep its settings: " + why + ".");
    return false;
  }
  std::string text = StateText(stored);
  const std::string path = dir + "/" + kStateFile;
  struct stat st;
  auto mtimeNs = [](const struct stat& s) { return (int64_t)s.st_mtim.tv_sec * 1000000000 + s.st_mtim.tv_nsec; };
  if (path == savedPath && text == savedText && stat(path.c_str(), &st) == 0 && (uint64_t)st.st_dev == savedDev &&
      (uint64_t)st.st_ino == savedIno && (uint64_t)st.st_size == savedSize && mtimeNs(st) == savedMtimeNs)
    return true;
  // Read, merge and write under the lock: a change another process stored since this one
  // last read or wrote the file is kept, not overwritten.
  StateDirLock lock(dir);
  if (TakeInOtherChanges(path, true)) {
    text = StateText(stored);
    if (text == savedText) return true;  // what the file holds already
  }
  std::string e;
  if (!WriteFileAtomic(path, text, e)) {
    SetError(e);
    savedPath.clear();
    ReportStateFailure("The simulated adapter cannot keep its settings in " + dir + " (" + e + ").");
    return false;
  }
  basePath = path;
  baseText = text;
  if (stat(path.c_str(), &st) == 0) {
    savedPath = path;
    savedText = text;
    savedDev = (uint64_t)st.st_dev;
    savedIno = (uint64_t)st.st_ino;
    savedSize = (uint64_t)st.st_size;
    savedMtimeNs = mtimeNs(st);
  } else {
    savedPath.clear();
  }
  return true;
}

namespace {
std::string g_stateReport;
UINT_PTR g_stateReportTimer = 0;
void CALLBACK ShowStateReport(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_stateReportTimer = 0;
  MessageBoxA(nullptr, g_stateReport.c_str(), "Simulated adapter", MB_OK | MB_ICONWARNING);
}
}  // namespace

void World::ReportStateFailure(const std::string& text) {
  // Once per process: the user sees it in a message box, shown from the message loop (not
  // inside the export that failed, which holds the world's lock).
  if (stateFailureReported) return;
  stateFailureReported = true;
  g_stateReport = text + " Changes made now are lost when the program ends.";
  g_stateReportTimer = SetTimer(nullptr, 0, 1, &ShowStateReport);
}

void World::ForgetStateReport() {
  if (g_stateReportTimer) KillTimer(nullptr, g_stateReportTimer);
  g_stateReportTimer = 0;
}

bool ParseState(const std::string& text, Stored& out, std::string& e) {
  std::vector<IniLine> lines;
  Stored s;
  DefaultStored(s);
  bool ok = ParseIni(text, lines, e);
  auto blob = [&](const std::string& v, void* dst, size_t n) {
    std::vector<uint8_t> b;
    if (!HexDecode(v, b) || b.size() != n) return false;
    memcpy(dst, b.data(), n);
    return true;
  };
  bool sawVersion = false;
  for (size_t i = 0; ok && i < lines.size(); ++i) {
    auto& l = lines[i];
    long v = 0;
    bool good = l.section == "state";
    if (!good) { e = "unknown section"; ok = false; break; }
    if (l.key == "version") good = ParseInt(l.value, v) && v == 1 && (sawVersion = true);
    else if (l.key == "radiosw") good = ParseBool(l.value, s.radioSw);
    else if (l.key == "opmode") good = ParseInt(l.value, v) && v >= 0 && v <= 3 && (s.opMode = (uint32_t)v, true);
    else if (l.key == "activeprofile") {
      std::vector<uint8_t> b;
      good = HexDecode(l.value, b) && b.size() < 128;
      if (good) s.activeProfile.assign(b.begin(), b.end());
    } else if (l.key == "advance") good = blob(l.value, &s.advance, sizeof s.advance);
    else if (l.key == "ccx2") good = ParseInt(l.value, v) && (s.ccx2 = (uint32_t)v, true);
    else if (l.key == "wpsflag") good = ParseBool(l.value, s.wpsFlag);
    else if (l.key == "wifidirectflag") good = ParseBool(l.value, s.wifiDirectFlag);
    else if (l.key == "wpsmode") good = blob(l.value, &s.wpsMode, sizeof s.wpsMode);
    else if (l.key == "wpsprofile") good = blob(l.value, &s.wpsProfile, sizeof s.wpsProfile);
    else if (l.key == "extap") good = blob(l.value, &s.extAp, sizeof s.extAp);
    else if (l.key == "wmm") good = blob(l.value, &s.wmm, sizeof s.wmm);
    else if (l.key == "mfp") good = blob(l.value, &s.mfp, sizeof s.mfp);
    else if (l.key == "psmode") good = ParseInt(l.value, v) && (s.psMode = (uint32_t)v, true);
    else if (l.key == "sso") {
      good = blob(l.value, &s.sso, sizeof s.sso);
      s.sso.profile[sizeof s.sso.profile - 1] = 0;
    }
    else if (l.key == "profile") {
      WLANPROFILE p;
      good = blob(l.value, &p, sizeof p);
      if (good) {
        p.strProfileName[sizeof p.strProfileName - 1] = 0;
        s.profiles.push_back(p);
      }
    } else if (l.key == "paclist") good = ParsePacStateValue(l.value, s);
    else if (ParseApStateKey(s, l.key, l.value, good)) {
    } else if (ParseBaStateKey(s, l.key, l.value, good)) {
    } else if (ParseHostedStateKey(s, l.key, l.value, good)) {
    } else {
      bool known = false;
      good = ParseP2pStateValue(l.key, l.value, s, known);
      // Another library's key (or a newer one's): kept as it is, never a reason to set the
      // shared state aside.
      if (!known) {
        good = true;
        s.otherKeys.emplace_back(l.key, l.value);
      }
    }
    if (!good) { e = "line " + std::to_string(l.line) + ": bad " + l.key; ok = false; }
  }
  if (ok && !sawVersion) { ok = false; e = "no version line"; }
  if (ok) out = s;
  return ok;
}

int World::LoadState() {
  int result = ReadState();
  // The system's hosted network runs on as the state says.
  HostedAfterLoad(*this);
  return result;
}

int World::ReadState() {
  // The radio, the block-ack capability and the acknowledgement policy start from what is
  // stored.
  radio = RadioSetting{};
  ba.capSet = ba.ackSet = false;
  std::string path = StateDir() + "/" + kStateFile;
  std::string text, e;
  struct stat st;
  savedPath.clear();
  // What this process knows the file to hold (nothing yet: the scenario's state), the base
  // of a later save's merge with what other processes stored meanwhile.
  basePath = path;
  if (std::string dir, why; !UsableStateDir(dir, why)) {
    // Not the user's own folder: what it holds is not taken either.
    SetError("the state directory is not used: " + why);
    FreshStored(stored, scenario);
    baseText = StateText(stored);
    return 2;
  }
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // Nothing stored yet: the scenario's profiles are what the library holds.
    FreshStored(stored, scenario);
    baseText = StateText(stored);
    return 2;
  }
  Stored s;
  if (!VoFile_ReadRegular(path.c_str(), kMaxWorldFile, &text, &e) || !ParseState(text, s, e)) {
    // Keep the damaged file for the user, beside the ones set aside before; the world
    // starts as it does the first time.
    std::string bad = SetAsideName(path);
    if (rename(path.c_str(), bad.c_str()) == 0)
      SetError("state file " + path + " is damaged (" + e + "); starting afresh, the file was kept as " + bad);
    else
      SetError("state file " + path + " is damaged (" + e + "); starting afresh, the file could not be set aside: " +
               strerror(errno));
    FreshStored(stored, scenario);
    baseText = StateText(stored);
    return 0;
  }
  stored = s;
  baseText = StateText(stored);
  // The bytes read are what the file holds while it is the same file, unchanged since it was
  // looked at: a save of the same state then leaves it alone.
  struct stat after;
  if (S_ISREG(st.st_mode) && stat(path.c_str(), &after) == 0 && after.st_dev == st.st_dev &&
      after.st_ino == st.st_ino && after.st_size == st.st_size && (uint64_t)after.st_size == text.size() &&
      after.st_mtim.tv_sec == st.st_mtim.tv_sec && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec) {
    savedPath = path;
    savedText = std::move(text);
    savedDev = (uint64_t)after.st_dev;
    savedIno = (uint64_t)after.st_ino;
    savedSize = (uint64_t)after.st_size;
    savedMtimeNs = (int64_t)after.st_mtim.tv_sec * 1000000000 + after.st_mtim.tv_nsec;
  }
  return 1;
}

void World::Pump() {
  if (link == LinkState::Connecting && Now() >= connectDueAt) {
    bool ok = hwRadio && stored.radioSw && targetNetwork >= 0 && targetNetwork < (int)scenario.networks.size() &&
              InRange(scenario.networks[targetNetwork]) && KeysMatch(target, scenario.networks[targetNetwork]) &&
              !scenario.networks[targetNetwork].eapSilent;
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

void World::RadioCameBack() {
  // On systems with their own wireless service (OS code 10 and above) the service, not the
  // utility, reconnects to the active profile once the radio is back.
  if (scenario.osCode < 10 || !hwRadio || !stored.radioSw || stored.opMode != 0 || !Selected()) return;
  if (link != LinkState::Idle || stored.activeProfile.empty()) return;
  for (const WLANPROFILE& p : stored.profiles)
    if (std::string(p.strProfileName, strnlen(p.strProfileName, sizeof p.strProfileName)) == stored.activeProfile) {
      Debug("radio on: reconnecting to " + stored.activeProfile);
      currentAuth = p.enumAuthenMode;
      currentKeys = p;
      StartConnect(p, false);
      return;
    }
}

void World::StartConnect(const WLANPROFILE& settings, bool byBssid) {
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
  link = LinkState::Connecting;
  failState = 0;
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
    st.ConnectMode = 0;
    snprintf(st.profileName, sizeof st.profileName, "%s", stored.activeProfile.c_str());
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
    for (int c : RegionChannels24(ActiveRegion24(*this))) ch.push_back((uint8_t)c);
  if (aBand && !adhoc)
    for (int c : RegionChannels5(a ? a->model : 5, ActiveRegion5(*this))) ch.push_back((uint8_t)c);
  return ch;
}

}  // namespace vosim
