// The scenario: the ini text that describes the world (its adapters, networks, stored
// profiles, stations, peers and timed events), read into a Scenario; and the lines and values
// of the world's ini texts (the state file's too, state.cpp).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>

#include "p2p.h"
#include "winapi_ext.h"
#include "world.h"
#include "worldini.h"

namespace vosim {

namespace {

// Blank means space, tab, CR or LF only; vertical tab and form feed stay as text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string LowerView(std::string_view s) { return Lower(std::string(s)); }

// Returns a view into s, valid only while the string behind s lives; an all-blank input gives an
// empty view.
std::string_view TrimView(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Copies the trimmed view into its own string, so the result outlives s.
std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

std::string Lower(std::string s) {
  // Each char is cast to unsigned char before tolower, because a byte above 0x7F held in a signed
  // char would be negative and outside tolower's range.
  for (auto& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

bool ParseInt(const std::string& s, long& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  // errno is cleared first so an ERANGE left by an earlier call is not read as an overflow here.
  errno = 0;
  // Base 0 lets strtol read decimal, 0x hexadecimal and leading-0 octal, so "010" gives 8 and
  // "0x10" gives 16.
  long v = strtol(t.c_str(), &end, 0);
  // The whole trimmed text must be used, so "12abc" fails, and an overflow that strtol reports as
  // ERANGE fails instead of being clamped.
  if (errno || end != t.c_str() + t.size()) return false;  // a NUL byte ends no number
  out = v;
  return true;
}

// Any integer is accepted: "0" is false and "1", "-1" or "0x2" are true, while words such as
// "true" fail.
bool ParseBool(const std::string& s, bool& out) {
  long v;
  if (!ParseInt(s, v)) return false;
  out = v != 0;
  return true;
}

// Appends to out and keeps what was already there. It stops at the first bad line, leaving the
// lines before it appended. Section and key names are lowered; values keep their case.
bool ParseIni(const std::string& text, std::vector<IniLine>& out, std::string& error) {
  // One slot for each newline plus one is an upper bound on the lines kept.
  out.reserve(out.size() + std::count(text.begin(), text.end(), '\n') + 1);
  std::string section;
  int n = 0;
  // Lines end at '\n' (a '\r' before it is trimmed away); an empty rest after the last one
  // is no line.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view l = TrimView(std::string_view(text).substr(pos, end - pos));
    // Moving pos past the end of the text ends the loop, so a text ending in '\n' leaves no empty
    // last line.
    pos = end + 1;
    // Counted before blanks and comments are skipped, so n is the file's own line number.
    ++n;
    if (l.empty() || l[0] == ';' || l[0] == '#') continue;
    if (l[0] == '[') {
      // After trimming, a header needs both brackets. "[]" gives an empty section name, and a key
      // line under it is then refused by the check below.
      if (l.back() != ']') { error = "line " + std::to_string(n) + ": broken section header"; return false; }
      section = LowerView(TrimView(l.substr(1, l.size() - 2)));
      continue;
    }
    // Only the first '=' splits the line, so "Key=a=b" stores the value "a=b".
    size_t eq = l.find('=');
    // A key line before any header has an empty section and is refused.
    if (eq == std::string_view::npos || section.empty()) {
      error = "line " + std::to_string(n) + ": expected key=value inside a section";
      return false;
    }
    out.push_back({section, LowerView(TrimView(l.substr(0, eq))), std::string(TrimView(l.substr(eq + 1))), n});
  }
  return true;
}

namespace {

// Matches the whole value against the table, ignoring case; on no match s is left as it was.
bool ParseSecurity(const std::string& v, Security& s) {
  static const std::pair<const char*, Security> table[] = {
      {"open", Security::Open},       {"wep", Security::WEP},         {"shared", Security::Shared},
      {"wpapsk", Security::WPAPSK},   {"wpa2psk", Security::WPA2PSK}, {"wpa", Security::WPA},
      {"wpa2", Security::WPA2},       {"8021x", Security::Dot1X},     {"wapipsk", Security::WAPIPSK},
      {"wapicert", Security::WAPICert}, {"cckm", Security::CCKM}};
  const std::string lower = Lower(v);
  for (auto& e : table)
    if (lower == e.first) { s = e.second; return true; }
  return false;
}

bool ParseCipher(const std::string& v, Cipher& c) {
  static const std::pair<const char*, Cipher> table[] = {{"none", Cipher::None}, {"wep", Cipher::WEP},
      {"tkip", Cipher::TKIP}, {"aes", Cipher::AES}, {"tkipaes", Cipher::TKIPAES}, {"sms4", Cipher::SMS4}};
  const std::string lower = Lower(v);
  for (auto& e : table)
    if (lower == e.first) { c = e.second; return true; }
  return false;
}

// Sets one field of n from a key that is already lowered. On failure, error names the fault and
// fields set by earlier keys stay. Keys not listed here go to SetWpsNetworkKey: a negative result
// falls through to "unknown network key", 0 counts as failure and a positive value as success.
bool SetNetworkKey(Network& n, const std::string& key, const std::string& value, std::string& error) {
  long v;
  if (key == "ssid") {
    // The limit counts bytes, so 32 ASCII characters fit but fewer multibyte ones.
    if (value.size() > 32) { error = "SSID longer than 32 bytes"; return false; }
    n.ssid = value;
  } else if (key == "bssid") {
    if (!ParseMac(value, n.bssid)) { error = "bad BSSID '" + value + "'"; return false; }
  } else if (key == "channel") {
    // A channel for which ChannelToKHz returns 0 is refused.
    if (!ParseInt(value, v) || ChannelToKHz((int)v) == 0) { error = "bad channel '" + value + "'"; return false; }
    n.channel = (int)v;
  } else if (key == "signal") {
    // The signal must lie from -120 to 0 inclusive.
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
  } else if (key == "passwordexpired") {
    if (!ParseBool(value, n.passwordExpired)) { error = "bad PasswordExpired flag"; return false; }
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

// Runs once all of a section's keys are read, because its checks depend on several keys together.
// When no cipher is given, one is picked from the security: WEP for WEP, shared and 802.1X, SMS4
// for both WAPI kinds, AES for the rest; open stays None.
bool CheckNetwork(Network& n, std::string& error) {
  if (n.ssid.empty()) { error = "network without SSID"; return false; }
  const bool eap = n.security == Security::WPA || n.security == Security::WPA2 || n.security == Security::CCKM ||
                   n.security == Security::Dot1X;
  // PasswordExpired is allowed only with WPA, WPA2, CCKM or 802.1X security.
  if (n.passwordExpired && !eap) { error = "PasswordExpired needs an 802.1X network"; return false; }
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
  // Channel 6 unless the section names one; BuildProfile stores it in kHz.
  int channel = 6;
  Security security = Security::Open;
  // None lets BuildProfile treat a WPA kind as AES.
  Cipher cipher = Cipher::None;
  bool adhoc = false;
  // 802.1X (WPA, WPA2): the EAP method, the stored credentials, and whether the inner
  // method asks for a one-time password at each connection (a generic token card).
  int eapMethod = VOWL_EAP_PEAP;
  std::string identity, password;
  bool oneTimePassword = false;
};

// Unlike a network section, a profile section accepts only PEAP or FAST as its EAP method, and it
// takes a name, identity and password of up to 127 bytes each.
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
  } else if (key == "eapmethod") {
    if (Lower(value) == "peap") p.eapMethod = VOWL_EAP_PEAP;
    else if (Lower(value) == "fast") p.eapMethod = VOWL_EAP_FAST;
    else { error = "a scenario profile's EapMethod is PEAP or FAST"; return false; }
  } else if (key == "identity" || key == "password") {
    if (value.size() > 127) { error = key + " longer than 127 bytes"; return false; }
    (key == "identity" ? p.identity : p.password) = value;
  } else if (key == "onetimepassword") {
    if (!ParseBool(value, p.oneTimePassword)) { error = "bad OneTimePassword flag"; return false; }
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

// Returns true for an empty string, so callers check the length first.
bool IsHex(const std::string& s) {
  for (unsigned char c : s)
    if (!isxdigit(c)) return false;
  return true;
}

// The profile record the client's profile editor would store for the spec.
bool BuildProfile(const ProfileSpec& spec, WLANPROFILE& p, std::string& error) {
  if (spec.ssid.empty()) { error = "profile without SSID"; return false; }
  // Zeroed first so that fields not set below read 0 and the name, copied at most one byte short
  // of its field, stays NUL-terminated.
  memset(&p, 0, sizeof p);
  p.enumNetworkType = spec.adhoc ? Ndis802_11IBSS : Ndis802_11Infrastructure;
  p.enumPreamType = 2;
  p.lRtsThre = 2347;
  p.lFragThre = 2346;
  p.wepDefaultKey = 1;
  p.lFreq = ChannelToKHz(spec.channel);  // the record keeps kHz
  p.SSID.SsidLength = (ULONG)spec.ssid.size();
  memcpy(p.SSID.Ssid, spec.ssid.data(), spec.ssid.size());
  // An unnamed profile takes its SSID as its name; a longer name is cut to the field size minus
  // one.
  const std::string name = spec.name.empty() ? spec.ssid : spec.name;
  memcpy(p.strProfileName, name.data(), std::min(name.size(), sizeof p.strProfileName - 1));
  const std::string& k = spec.key;
  // Checks the key, then sets the authentication mode and copies the key; the caller sets the
  // encryption status before calling. Key type 0 marks 64 hexadecimal digits and 1 a pass phrase.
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
      // WEP keys are 10 or 26 hexadecimal digits (type 0) or 5 or 13 characters (type 1); a
      // 10-character key that is not hexadecimal fails, since 10 is no character length.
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
      // With no cipher given, AES is used; any cipher other than TKIP, AES or None is refused.
      if (spec.cipher == Cipher::TKIP) p.enumEncryStatus = Ndis802_11Encryption2Enabled;
      else if (spec.cipher == Cipher::AES || spec.cipher == Cipher::None) p.enumEncryStatus = Ndis802_11Encryption3Enabled;
      else { error = "a WPA profile uses TKIP or AES"; return false; }
      return psk(spec.security == Security::WPAPSK ? Ndis802_11AuthModeWPAPSK : Ndis802_11AuthModeWPA2PSK);
    case Security::WAPIPSK:
      p.enumEncryStatus = VOWL_ENCRY_SMS4;
      return psk(VOWL_AUTH_WAPIPSK);
    case Security::WPA:
    case Security::WPA2:
      // An 802.1X profile takes an identity and no key; its password may be empty.
      if (!k.empty()) { error = "an 802.1X profile has no key"; return false; }
      if (spec.identity.empty()) { error = "an 802.1X profile needs an Identity"; return false; }
      if (spec.cipher == Cipher::TKIP) p.enumEncryStatus = Ndis802_11Encryption2Enabled;
      else if (spec.cipher == Cipher::AES || spec.cipher == Cipher::None) p.enumEncryStatus = Ndis802_11Encryption3Enabled;
      else { error = "a WPA profile uses TKIP or AES"; return false; }
      p.enumAuthenMode = spec.security == Security::WPA ? Ndis802_11AuthModeWPA : Ndis802_11AuthModeWPA2;
      p.enumAuthenProtocol = (ULONG)spec.eapMethod;
      memcpy(p.chID, spec.identity.data(), spec.identity.size());
      memcpy(p.chPassword, spec.password.data(), spec.password.size());
      // The generic token card (inner method 6) with the password asked at each connection
      // (password mode 0), as the profile editor stores it; otherwise the stored password.
      p.enumTunnel = spec.oneTimePassword ? 6 : 0;
      p.nPasswordMode = spec.oneTimePassword ? 0 : 1;
      return true;
    // Dot1X, CCKM and WAPI-certificate security land here and are refused for a profile.
    default:
      error = "a scenario profile is open, WEP, shared, WPA-PSK, WPA2-PSK, WPA, WPA2 or WAPI-PSK";
      return false;
  }
}

// Text fields are cut to 63 or 255 bytes rather than refused. Numeric fields refuse whatever
// ParseInt refuses. Fixed and maximum regions accept 0 to 127, the same range radio codes are
// masked to.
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
    // Only 1 to 3 readings are allowed.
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

// Reads a network given on one line as key=value parts split by ';', such as
// "SSID=Home;Channel=6;Security=wpa2psk", using the keys of a [Network] section. Empty parts are
// skipped, so a trailing ';' is accepted, and out changes only on success.
bool ParseNetworkSpec(const std::string& spec, Network& out, std::string& error) {
  Network n;
  std::istringstream in(spec);
  std::string part;
  while (std::getline(in, part, ';')) {
    part = Trim(part);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    if (eq == std::string::npos) { error = "expected key=value in '" + part + "'"; return false; }
    // The key is trimmed and lowered here, because ParseIni's lowering does not cover this text.
    if (!SetNetworkKey(n, Lower(Trim(part.substr(0, eq))), Trim(part.substr(eq + 1)), error)) return false;
  }
  if (!CheckNetwork(n, error)) return false;
  out = n;
  return true;
}

// Root and user lines may repeat, each adding an entry in file order; the flag stored with a user
// entry is true for User and false for UserNonExportable.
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

// Builds the whole Scenario in a local and moves it into out only when every check passes, so out
// is untouched on failure. Sections are gathered by name in maps, while vectors keep the order in
// which names first appear so the world's lists follow the file. Checks that span sections (crowd
// networks, client events, peer groups, duplicate profile names, active profiles) run only after
// all lines are read. unknownKeys may be null.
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
  // The section's entry, made (and its name put in order) at its first line.
  auto entry = [](auto& entries, std::vector<std::string>& order, const std::string& section) -> auto& {
    auto [it, made] = entries.try_emplace(section);
    if (made) order.push_back(section);
    return it->second;
  };
  // What a section is, by its name: told once for each run of its lines.
  enum class Kind { World, Certificates, Adapter, Profile, Station, Peer, P2pProfile, Network, Unknown };
  // Matched by prefix, so [Adapter1] and [AdapterX] are both adapters, while [World2] is unknown
  // because World needs an exact match.
  auto kindOf = [](const std::string& section) {
    if (section == "world") return Kind::World;
    if (section == "certificates") return Kind::Certificates;
    static const std::pair<const char*, Kind> prefixes[] = {
        {"adapter", Kind::Adapter}, {"profile", Kind::Profile}, {"station", Kind::Station},
        {"peer", Kind::Peer}, {"wifidirectprofile", Kind::P2pProfile}, {"network", Kind::Network}};
    for (const auto& [prefix, kind] : prefixes)
      if (section.starts_with(prefix)) return kind;
    return Kind::Unknown;
  };
  const std::string* section = nullptr;
  Kind kind = Kind::Unknown;
  for (auto& l : lines) {
    // Comparing with the previous line's section makes kindOf run once for each run of lines;
    // section points into lines, which the loop does not change.
    if (!section || l.section != *section) {
      section = &l.section;
      kind = kindOf(l.section);
    }
    std::string e;
    long v;
    bool ok = true;
    if (kind == Kind::World) {
      // The comma expression stores v and yields true only after ParseInt succeeds. The delays and
      // CrowdNetworks refuse negative values, and CrowdNetworks also refuses values above 4096.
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
      else if (SetClientWorldKey(s, l.key, l.value, ok)) {}
      else { e = "unknown key '" + l.key + "'"; ok = false; }
      // World keys carry no message of their own, so a bad value gets a generic one.
      if (!ok && e.empty()) e = "bad value for " + l.key;
    } else if (kind == Kind::Certificates) {
      ok = SetCertKey(s.certs, l.key, l.value, e);
    } else if (kind == Kind::Adapter) {
      ok = SetAdapterKey(entry(adapters, adapterOrder, l.section), l.key, l.value, e);
    } else if (kind == Kind::Profile) {
      ok = SetProfileKey(entry(profiles, profileOrder, l.section), l.key, l.value, e);
    } else if (kind == Kind::Station) {
      ok = SetStationKey(entry(stations, stationOrder, l.section), l.key, l.value, e);
    } else if (kind == Kind::Peer) {
      ok = SetPeerKey(entry(peers, peerOrder, l.section), l.key, l.value, e);
    } else if (kind == Kind::P2pProfile) {
      ok = SetP2pProfileKey(entry(p2pProfiles, p2pProfileOrder, l.section), l.key, l.value, e);
    } else if (kind == Kind::Network) {
      ok = SetNetworkKey(entry(networks, networkOrder, l.section), l.key, l.value, e);
    } else {
      // An unknown section stops the parse, unlike an unknown key.
      error = "line " + std::to_string(l.line) + ": unknown section [" + l.section + "]";
      return false;
    }
    if (ok) continue;
    // A key this world does not know (a misspelling, or a newer simulator's) is named and
    // left out; the rest of the scenario holds.
    if (e.starts_with("unknown ") && e.find("key '") != std::string::npos) {
      if (unknownKeys) unknownKeys->push_back("line " + std::to_string(l.line) + ": " + e + " in [" + l.section + "]");
      continue;
    }
    error = "line " + std::to_string(l.line) + ": " + e;
    return false;
  }
  // operator[] finds the entry made by entry(), and each order vector holds a name once, so no
  // entry is added here.
  for (auto& name : adapterOrder) s.adapters.push_back(adapters[name]);
  for (auto& name : stationOrder) s.stations.push_back(stations[name]);
  // CheckNetwork runs here because it needs all of a section's keys; it also fills in the default
  // cipher.
  for (auto& name : networkOrder) {
    Network n = networks[name];
    if (!CheckNetwork(n, error)) { error = "[" + name + "]: " + error; return false; }
    s.networks.push_back(n);
  }
  AddCrowd(s.networks, s.crowd);
  if (!CheckClientEvents(s, error)) return false;
  for (auto& name : peerOrder) {
    if (!CheckPeer(peers[name], error)) { error = "[" + name + "]: " + error; return false; }
    s.peers.push_back(peers[name]);
  }
  // Runs after all peers are in, so a peer may name an owner defined in a later section.
  for (auto& p : s.peers) {
    if (p.joins.empty()) continue;
    bool found = false;
    for (auto& q : s.peers) found = found || (q.owner && q.name == p.joins);
    if (!found) { error = "peer '" + p.name + "' joins '" + p.joins + "', which runs no group"; return false; }
  }
  for (auto& name : profileOrder) {
    WLANPROFILE p;
    if (!BuildProfile(profiles[name], p, error)) { error = "[" + name + "]: " + error; return false; }
    // Names are compared after BuildProfile, so an unnamed profile clashes with another profile
    // whose name equals its SSID.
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
  // Compared with exact case against the built records.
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
  out = std::move(s);
  return true;
}

std::string World::ScenarioSource() {
  // An unset and an empty VOSIM_SCENARIO both give an empty source.
  const char* p = getenv("VOSIM_SCENARIO");
  return p && *p ? p : "";
}

// A rejected text makes the world fall back to the built-in scenario and return false. On success
// it replaces the scenario and resets peer groups, the link and the target network. Unknown keys
// never reject a text; they are only reported.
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
    // The mark hashes the source and every message, so the same report from the same file is told
    // once, while a changed file or set of keys prints again.
    const std::string mark = "VoSim.ScenarioKeysTold." + std::to_string(std::hash<std::string>{}(all));
    HANDLE told = CreateEventA(nullptr, TRUE, FALSE, mark.c_str());
    // When CreateEventA fails, the report still prints, so it is not lost.
    if (!told || GetLastError() != ERROR_ALREADY_EXISTS)
      for (const std::string& u : unknownKeys)
        fprintf(stderr, "[VoSim] scenario %s: %s, ignored\n", source.c_str(), u.c_str());
  }
  if (!parsed) {
    // The user named a world and gets another: said at every level, once per process.
    lastError = "scenario rejected (" + e + "); using the built-in world";
    SayOnce("The simulated world in " + source + " is not used (" + e + "): the built-in world runs instead.");
    // The built-in text is parsed straight into scenario, and its result goes unchecked.
    ParseScenario(BuiltInScenarioText(), scenario, e);
    return false;
  }
  scenario = s;
  // The peers stand where the new scenario places them.
  p2p.memberOf.clear();
  p2p.runsGroup.clear();
  link = LinkState::Idle;
  targetNetwork = -1;
  return true;
}

// Reads at most kMaxWorldFile bytes of a regular file; a read failure falls back to the built-in
// world as a rejected text does, with the reason kept in lastError.
bool World::LoadScenarioFile(const std::string& path) {
  std::string text, why;
  if (!VoFile_ReadRegular(path.c_str(), kMaxWorldFile, &text, &why)) {
    lastError = "cannot read scenario " + path + " (" + why + "); using the built-in world";
    SayOnce("The simulated world " + path + " cannot be read (" + why + "): the built-in world runs instead.");
    std::string e;
    ParseScenario(BuiltInScenarioText(), scenario, e);
    return false;
  }
  return LoadScenarioText(text, path);
}

}  // namespace vosim
