// The simulated radio world behind the simulated driver libraries: adapters, networks
// around, the link, the stores, the scenario and the persistence.  One instance per library
// (each library links its own copy); the copies meet in the state directory.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VoWLAPI.h"
#include "winapi_ext.h"
#include "hex.h"

namespace vosim {

using Mac = std::array<uint8_t, 6>;

struct Adapter {
  std::string description, hardwareId, location, manufacturer;
  uint32_t type = 4;
  Mac mac{};
  uint32_t model = 5;
  bool supports11n = true, supports5G = true;
  uint32_t usbVersion = 2;
  std::string driverFile = "vowlan.sys", driverVersion = "1.0.0.0";
  bool present = true;
  // Signal readings the adapter reports (one per antenna chain), 1 to 3.
  int signalReadings = 1;
  // Regions fixed by the adapter (-1: the user chooses) and the highest region the driver
  // offers per band (0: the whole list).
  int fixedRegion24 = -1, fixedRegion5 = -1;
  uint32_t maxRegion24 = 0, maxRegion5 = 0;
  // The system's ad hoc networks may use WPA2-PSK with AES on this adapter.
  bool adhocWpa2Aes = true;
};

enum class Security { Open, WEP, Shared, WPAPSK, WPA2PSK, WPA, WPA2, Dot1X, WAPIPSK, WAPICert, CCKM };
enum class Cipher { None, WEP, TKIP, AES, TKIPAES, SMS4 };

struct Network {
  std::string ssid;
  Mac bssid{};
  int channel = 6;
  int rssi = -50;  // base signal in dBm; the reported value drifts around it
  Security security = Security::Open;
  Cipher cipher = Cipher::None;
  std::string key;  // pass phrase, or WEP key text (hex digits or ASCII)
  std::string identity, password;  // 802.1X credentials the network accepts
  bool wps = false, n11 = false, adhoc = false;
  // A hidden network: its beacons carry an empty SSID and it answers only to its name.
  bool hidden = false;
  // An 802.1X network whose authentication server never answers.
  bool eapSilent = false;
  // The EAP method its server speaks (VOWL_EAP_*; -1: any) and the certificate file of the
  // authority its server's certificate chains to (empty: none is checked).
  int eapMethod = -1;
  std::string serverCa;
  // The access point's own address and name (an infrastructure network without an
  // address gives none).
  std::string apAddress = "192.168.1.1", apName;
  // WPS (wps.cpp): the device password ID its beacons carry (-1: as a real access point
  // does, push button 0x0004 while its button is pressed, else PIN 0x0000), its button
  // pressed, how it takes an enrollee's PIN (Any: the user typed the client's PIN into it;
  // Match: only its own PIN; Stall: the exchange never ends), its own PIN, and the
  // credentials it hands out (none listed: its own network).
  enum class PinPolicy { Any, Match, Stall };
  int32_t wpsDevPassId = -1;
  bool wpsPbc = false;
  PinPolicy wpsPinPolicy = PinPolicy::Any;
  std::string wpsPin;
  std::vector<WPS_CREDENTIAL> wpsCredentials;
  // Stations near the access point waiting to be configured by an external registrar.
  uint32_t wpsEnrollees = 1;
  // An 802.1X network whose server takes the password but finds it expired: it asks for a
  // new one (the change-password request) before the link comes up.
  bool passwordExpired = false;
};

// A station of the access point (accesspoint.cpp), from a scenario's [StationN] section.
struct ApStation {
  Mac mac{};
  uint8_t aid = 1;
  bool psm = false;
  // Transmit setting towards it: 0 CCK, 1 OFDM, 2 HT mixed, 3 HT greenfield; rate index,
  // 40 MHz, short guard interval.
  uint8_t mode = 2, mcs = 7;
  bool bw40 = false, shortGI = false;
  // When it joins and leaves, in ms after the access point came up (leave 0: it stays).
  uint32_t joinMs = 0, leaveMs = 0;
};

// The system's certificate stores as a scenario sets them ([Certificates]).
struct CertScenario {
  bool systemRoots = true;  // the system's trusted certificates are part of "ROOT"
  std::string systemRootFile = "/etc/ssl/certs/ca-certificates.crt";
  std::vector<std::string> roots;  // further trusted certificate files
  struct User {
    std::string path;
    bool exportable = true;  // its private key may be exported
  };
  std::vector<User> users;  // the user's certificates ("MY")
};

// A Wi-Fi Direct device near the adapter ([PeerN] sections of the scenario).
struct Peer {
  std::string name;                 // device name, 1..32 bytes
  Mac mac{};
  uint16_t category = 1, subCategory = 1;  // primary device type
  uint32_t oui = 0x0050F204;
  int intent = 7;                   // group-owner intent 0..15
  uint16_t configMethods = 0x0188;  // WPS configuration methods (display, push button, keypad)
  bool owner = false;               // the device runs a group of its own
  std::string joins;                // name of the peer whose group it is a member of
  // Connecting (p2p_link.cpp): the peer asks this device for a connection this long after
  // Wi-Fi Direct is switched on (0: never), asking it to show a PIN (RequestPin) instead of
  // opening its connect page; the PIN it shows for the enter-PIN method; it refuses groups.
  // Its user types a PIN shown to it this long after it was shown.
  uint32_t requestMs = 0;
  bool requestPin = false;
  uint32_t typesPinMs = 5000;
  std::string pin = "12345670";
  bool rejects = false;
  // Events of the driver (p2p_link.cpp): the peer, a device without Wi-Fi Direct groups,
  // asks for an ad hoc link this long after Wi-Fi Direct is switched on (0: never), on this
  // channel, named by its device name; this device keeps a persistent group with it from
  // earlier (in a fresh state), and the peer has forgotten that group.
  uint32_t adhocMs = 0;
  int adhocChannel = 6;
  bool persistentGroup = false, forgotGroup = false;
  // Leaving (p2p.cpp): the peer goes out of reach this long after Wi-Fi Direct is switched on
  // (0: never); it leaves the group it is in with this device this long after it joined it (0:
  // never), staying in reach; it answers no more once a connection with it has started.
  uint32_t leaveMs = 0, leaveGroupMs = 0;
  bool stopsAnswering = false;
};

struct Scenario {
  int osCode = 12;
  CertScenario certs;
  bool admin = true, stdProfile = true, stdAdvance = false;
  int zeroConfig = 0;
  uint32_t initDelayMs = 0, connectDelayMs = 2000, scanDelayMs = 1500;
  std::vector<Adapter> adapters;
  std::vector<Network> networks;
  // Profiles the library holds in a fresh state ([ProfileN] sections) and the active one
  // ([World] ActiveProfile, a profile name; empty: none).
  std::vector<WLANPROFILE> profiles;
  std::string activeProfile;
  // Generated networks besides the named ones ([World] CrowdNetworks): a crowded place.
  int crowd = 0;
  // The access point (accesspoint.cpp): its stations, the time it takes to come up after
  // a configuration is applied, another utility holding the adapter (the switch to
  // station mode is refused), and the adapter leaving and coming back at these times
  // after VOAP_Initial (0: never).
  std::vector<ApStation> stations;
  uint32_t apUpDelayMs = 1000;
  bool apSecondProcess = false;
  uint32_t apRemoveAdapterMs = 0, apReturnAdapterMs = 0;
  // WPS (wps.cpp): the adapter's WPS version (0x10 or 0x20) and the time after the library
  // was loaded at which its hardware button is pressed (0: never).
  uint32_t wpsVersion = 0x20;
  uint32_t wpsButtonMs = 0;
  // The access point's region settings (apregions.cpp): the channels of the custom region
  // 30 per band (empty: none), 802.11h (5 GHz without the radar channels), the side-band
  // value of the adapter's EEPROM (0: the 2.4 GHz band edges cannot carry 40 MHz) and the
  // bands allowing 40 MHz (bit 0 2.4 GHz, bit 1 5 GHz).
  std::vector<int> apCustom24, apCustom5;
  bool apIeee80211h = false;
  uint32_t apSideBand = 1, apBw40Bands = 3;
  // Wi-Fi Direct devices around, and the vendor postfix of the group-owner SSID
  // ([World] WiFiDirectVendorSSID).
  std::vector<Peer> peers;
  std::string p2pVendorSsid = "-Corvane";
  // Wi-Fi Direct profiles the library holds in a fresh state ([WiFiDirectProfileN]
  // sections) and the active one ([World] WiFiDirectActiveProfile; empty: none).
  std::vector<WIFIDIRECT_WPSE_PROFILE> p2pProfiles;
  std::string p2pActiveProfile;
  // Times after Wi-Fi Direct is switched on at which the driver asks the utility to switch
  // to the concurrent mode or to the station mode, and marks a certification test (0: never)
  // ([World] WiFiDirectConcurrentMs, WiFiDirectStationMs, WiFiDirectCertTestMs).
  uint32_t p2pConcurrentMs = 0, p2pStationMs = 0, p2pCertTestMs = 0;
  // The client adapter's timed events (clientevents.cpp), in ms after the client library was
  // started (0: never): the adapter is removed and comes back, the hardware radio switch goes
  // off and on again.
  uint32_t removeAdapterMs = 0, returnAdapterMs = 0;
  uint32_t hwRadioOffMs = 0, hwRadioOnMs = 0;
  // The adapter keeps its station link in the concurrent mode (op mode 3), so that a Wi-Fi
  // Direct group formed there can reach it ([World] WiFiDirectConcurrentLink).
  bool concurrentKeepsLink = false;
  // What the single-sign-on logon module reports (VOWL_ReadSSOStatus): its state word and
  // its mode text ("2": it prompts for the identity and password).
  uint32_t ssoStatusWord = 0;
  std::string ssoStatusText;
};

// The client adapter's timed events (clientevents.cpp): a [World] key of them (false: not
// one; good tells whether its value was read), the check of a whole scenario, the start of
// their clock (VOWL_Initial) and the work that has become due.
class World;
struct MediaChild;  // mediaserver.cpp
bool SetClientWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good);
bool CheckClientEvents(const Scenario& s, std::string& error);
void ClientEventsStart(World& w);
void ClientEventsPump(World& w);
// The adapter's hardware radio switch: the window is told, the link follows the radio.
void SetHardwareRadio(World& w, bool on);

// One key of a [PeerN] section (p2p.cpp) and the check of a whole peer.
bool SetPeerKey(Peer& p, const std::string& key, const std::string& value, std::string& error);
// A [World] key of Wi-Fi Direct's timed events (false: not one; good tells whether its
// value was read).
bool SetP2pWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good);
bool CheckPeer(const Peer& p, std::string& error);

// One stored Wi-Fi Direct profile of a scenario ([WiFiDirectProfileN], p2pprofiles.cpp):
// the keys as read, then the record they make.
struct P2pProfileSpec {
  std::string name, ssid, key, peerName;
  Mac peerMac{};
  bool hasPeerMac = false;
  int intent = 7;  // 0..15, 16: this device is an autonomous group owner
  uint32_t operatingChannel = 6, listenChannel = 6;
};
bool SetP2pProfileKey(P2pProfileSpec& p, const std::string& key, const std::string& value, std::string& error);
bool BuildP2pProfile(const P2pProfileSpec& p, WIFIDIRECT_WPSE_PROFILE& out, std::string& error);

// Parse a scenario in ini form.  Returns false with a reason on bad input.  A key that no
// section knows is left out and named in unknownKeys ("line N: unknown ... key 'k' in [s]").
bool ParseScenario(const std::string& text, Scenario& out, std::string& error,
                   std::vector<std::string>* unknownKeys = nullptr);
const char* BuiltInScenarioText();
// "KEY=VALUE;KEY=VALUE" network spec (the keys of a [NetworkN] section).
bool ParseNetworkSpec(const std::string& spec, Network& out, std::string& error);

bool ParseMac(const std::string& text, Mac& out);
std::string FormatMac(const uint8_t* mac);
int ChannelToKHz(int channel);
int KHzToChannel(uint32_t kHz);
int RssiToPercent(int rssi);

// The generated networks of a crowded place: count networks named "Crowd0001"... on the
// 2.4 GHz channels.
void AddCrowd(std::vector<Network>& networks, int count);

// Information elements of a network as a scan entry carries them (fixed fields first).
std::vector<uint8_t> BuildIEs(const Network& n);
// Decode the elements of one scan entry (bounded by its Length and IELength).
void ParseIEs(const uint8_t* ies, size_t length, IE_INFO& out);

// What the library stores (kept in the state directory).
// Single sign-on as the library keeps it (one record, stored whole).
struct SsoStore {
  uint32_t enabled = 0;        // a setting was written and not reset since
  SSO_SETTING setting{};
  uint32_t persConn = 0, savePassword = 0;
  uint32_t supHeld = 0;        // the supplicant is held for the logon
  char profile[128]{};         // the profile single sign-on works with
};

struct Stored {
  bool radioSw = true;
  uint32_t opMode = OP_MODE_STATION;
  std::string activeProfile;
  std::vector<WLANPROFILE> profiles;
  ADVANCE_CONFIG_DATA advance{};
  uint32_t ccx2 = 0;
  bool wpsFlag = false, wifiDirectFlag = false;
  WPS_MODE wpsMode{};
  WPS_PROFILE wpsProfile{};
  EXTAP_CONFIG extAp{};
  uint32_t psMode = 0;
  // WMM with power save per access category, and the management-frame-protection test
  // control's settings (bytes 0-9; the two action bytes are never kept) (qos.cpp).
  WMM_APSD_SETTING wmm{};
  MFP_CONTROL mfp{};
  // Block ack (blockack.cpp): the stored capability word and acknowledgement policy (each
  // kept only once written) and the coexistence test mode last set (its text; empty: none).
  bool baCapStored = false;
  uint32_t baCap = 0;
  bool ackPolicyStored = false;
  uint32_t ackPolicy[4]{};
  std::string coexMode;
  // The system's hosted network keeps running when the utility ends (hostednet.cpp): its
  // running configuration while it runs.
  bool hostedActive = false;
  EXTAP_CONFIG hostedConfig{};
  // EAP-FAST PAC entries (PAC_FILE_ENTRY_SIZE bytes each) by profile name (pac.cpp).
  std::map<std::string, std::vector<std::vector<uint8_t>>> pacLists;
  SsoStore sso{};
  // The access point's stored configuration (empty: the defaults), access policy and list
  // text, and the system wireless profile made for its SSID (accesspoint.cpp).
  struct AccessPoint {
    std::vector<uint8_t> config;
    uint32_t policy = 0;
    std::string list;
    std::string profileSsid;
  } ap;
  // Keys of the state file that this library does not know (another library's, or a newer
  // one's): kept and written back unchanged.
  std::vector<std::pair<std::string, std::string>> otherKeys;
  // Wi-Fi Direct (p2p.cpp): switched on in the driver, the own device name, the group
  // owner's default pass phrase (made on first use), the stored Wi-Fi Direct profiles and
  // the active one.
  bool p2pEnabled = false;
  std::string p2pName, p2pPassphrase;
  std::vector<WIFIDIRECT_WPSE_PROFILE> p2pProfiles;
  std::string p2pActiveProfile;
  // Addresses (p2p_link.cpp): the DHCP server of the own group (0 off, 1 on, 2 on with
  // connection sharing: it hands out the sharing's range) and the leases renewed on the
  // station link and on the current Wi-Fi Direct group (each renewal takes the next address).
  uint32_t p2pDhcp = 0;
  uint32_t stationLease = 0, p2pLease = 0;
  // The peers this device keeps a persistent Wi-Fi Direct group with.
  std::vector<Mac> p2pPersistent;
};
void DefaultStored(Stored& s);
// The state of a library that has stored nothing yet: the defaults plus the scenario's
// profiles and active profile.
void FreshStored(Stored& s, const Scenario& scenario);

// A file of mode 0600 written in full or not at all (temporary file, then rename).
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string& error);
// The state directory, made when missing; false, with the reason in why, when it may not be
// used (a link, another user's, writable by others): nothing is then written in it.
bool UsableStateDir(std::string& dir, std::string& why);
// The PAC family's lines of the state file ("PACList=" values) and the reading of one.
std::vector<std::string> PacStateValues(const Stored& s);
bool ParsePacStateValue(const std::string& value, Stored& s);
// The Wi-Fi Direct family's lines of the state file ("key=value") and the reading of one of
// its texts and records (false when the key is not one of them or the value is bad; known
// says which); its numbers are read with every other number of the file (ReadStateText).
std::vector<std::string> P2pStateLines(const Stored& s);
bool ParseP2pStateValue(const std::string& key, const std::string& value, Stored& s, bool& known);
// A profile's PAC list follows its renaming and goes with its deletion.
void RenamePacList(Stored& s, const std::string& from, const std::string& to);
void ForgetPacList(Stored& s, const std::string& name);
// A line of a stored file that could not be read: it is skipped, never taken in, and kept
// for the user beside the file.
struct DamagedLine {
  int line = 0;       // its number in the file, from 1
  std::string text;   // as the file holds it, without its end
  std::string entry;  // what it held, in words: profile "Home", the setting Advance (line 4)
};
using DamagedLines = std::vector<DamagedLine>;
// The state file's text (section [State]) line by line: a damaged line costs itself alone (a
// profile or a PAC list is left out, a fixed key keeps its default) and is listed in damaged.
// A key of one value (OpMode, a record) given again: the last line that reads stands, and
// every line before it is listed in damaged (unless repeatsDamaged is false).
// The number of lines taken in.
int ReadStateText(const std::string& text, Stored& out, DamagedLines& damaged, bool repeatsDamaged = true);
// The same, strict: false with the first damaged line in error; out changes only on success.
bool ParseState(const std::string& text, Stored& out, std::string& error);

// Holds the state directory's lock (shared by every process of the user and every library
// of this one, taken by every read-modify-write of a stored file) for its life; taken again by
// the same thread, it is already held (see VoStore_Lock).
class StateDirLock {
 public:
  explicit StateDirLock(const std::string& dir) { VoStore_Lock(dir.c_str()); }
  ~StateDirLock() { VoStore_Unlock(); }
  StateDirLock(const StateDirLock&) = delete;
  StateDirLock& operator=(const StateDirLock&) = delete;
};
// The text without the listed lines (by number).
std::string WithoutLines(const std::string& text, const DamagedLines& lines);
// The entries of damaged lines as one short text: profile "A" (line 2), the setting B (line
// 3); past the first few, how many more.
std::string DamagedEntriesText(const DamagedLines& lines);
// A name read from a stored file, shown in a message only when it is text, shortened (see
// VoShownName); empty otherwise.
inline std::string ShownName(const std::string& s) { return VoShownName(s); }
// The temporaries that killed writers left beside the files of the state directory are
// removed (see VoFile_SweepTemporaries): one read of the small folder, at every save that
// writes, under the directory's lock.
void SweepStateTemporaries(const std::string& dir);

// A line on the debug channel, marked as the simulator's, at a trace level of the program's
// DebugMode (1 failures, 2 unusual states, 3 traces): written only when that level is in force
// (VoTraceA).
void Debug(const std::string& line, int level = 3);

// Directory of the state files: VOSIM_STATE_DIR, else $XDG_STATE_HOME/vosim, else
// ~/.local/state/vosim (see VoState_Directory).
std::string StateDir();

enum class LinkState { Idle, Connecting, Connected };

class World {
 public:
  static World& Get();

  std::recursive_mutex mu;

  // Time in ms: the substitute's clock (virtual in tests), plus the offset that
  // SIM_AdvanceTime adds when the clock is real.
  uint64_t Now();
  // Virtual clock: VoClock_Advance.  Real clock: the offset moves and work that became due
  // runs before the call returns.
  void Advance(uint32_t ms);

  // Life cycle
  void ResetAll();
  bool LoadScenarioFile(const std::string& path);
  // source names the scenario in the lines about its unknown keys (its file, or "text").
  bool LoadScenarioText(const std::string& text, const std::string& source = "text");
  int LoadState();  // 1 read, 2 none, 0 damaged (lines or the whole file set aside)
  // Writes the stored state; a state that the file already holds, as this process last
  // read or wrote it, is not written again (the programs store unchanged settings at start
  // and from their timers).
  bool SaveState();
  // Takes in what other processes stored since this one last read or wrote the state file,
  // keeping the changes this process made meanwhile (every export starts with it).
  void RefreshStored();
  // The same for the file at path (read whenever readAlways, else only when its size, inode
  // or time changed); true when the stored state changed.  A file cut short (its end inside a
  // line) is read again under the folder's lock (locked: held already) and set aside whole:
  // what it lacks is unknown, never taken as another process's deletions.
  bool TakeInOtherChanges(const std::string& path, bool readAlways, bool locked = false);
  // A file cut short that could not be set aside (no name free) is written over: its cut line
  // and its damaged lines stay in it as unkept lines.  Sets unkeptState; false when it was
  // set aside (keptAs), after telling the user either way.
  bool SetAsideCut(const std::string& path, uint64_t dev, uint64_t ino, const std::string& text);
  std::string savedPath, savedText;
  // The state (as the file writes it) this process last read or wrote, and the file's path:
  // the base of a save's merge with what other processes stored meanwhile.  A state read or
  // made afresh is kept as it is and made text only when a merge or a refused change needs it
  // (most runs never do).
  std::string basePath;
  const std::string& BaseText();
  void SetBase(std::string text);
  void SetBase(const Stored& state);
  std::string baseText;             // made, while baseState holds nothing
  std::optional<Stored> baseState;  // not yet made text
  // The state file could not be read for a passing reason (VOSTORE_FAILED): nothing is
  // stored over it until a later read (at the next call) succeeds.
  bool stateUnread = false;
  // The stored state this process holds came from the file (read, written, or no file there):
  // false while the file has not been read since the process began on its first state.
  bool stateKnown = false;
  // LoadState, true when the file was read (or there is none): false while it cannot be read
  // now, and the exports that read or change the stored state answer failure.
  bool ReadStateNow();
  // The damaged lines of the state file that no name beside it took: written back at the
  // head of the file by every save (StateFileText), never lost, and never after the values
  // in force (a key given twice: the line that stands is the last).
  std::vector<std::string> unkeptState;
  std::string StateFileText(const std::string& stateText) const;
  // Its size in bytes, without making it.
  size_t StateFileSize(const std::string& stateText) const;
  // The file as this process last read or wrote it (savedText) is that text, without making it.
  bool SavedTextIs(const std::string& stateText) const;
  uint64_t savedDev = 0, savedIno = 0, savedSize = 0;
  int64_t savedMtimeNs = 0;
  std::string lastError;
  // What the user must act on, on standard error at every level, once per process: every
  // simulated library of the process has a world of its own, the first to say it says it
  // (a named event of the process marks it said; the mark goes with the reset of the world
  // that set it).  True when this world said it.
  bool SayOnce(const std::string& line, HANDLE* mark = nullptr);
  std::vector<HANDLE> saidMarks;
  // A state that cannot be stored is shown to the user once per process.
  void ReportStateFailure(const std::string& text);
  void ForgetStateReport();
  bool stateFailureReported = false;
  HANDLE stateFailureMark = nullptr;  // the process's mark of the failure told, while it lasts
  // A text for the user in a message box, shown from the message loop (not inside the export
  // at work, which holds the world's lock); texts given meanwhile follow one another.
  void TellUser(const std::string& text);
  // The damaged lines of the stored file at path are set aside: under the state directory's
  // lock the file is read again and checked (check lists its damaged lines), those lines are
  // appended to "<path>.bad" (else the next free set-aside name) and taken out of the file,
  // and the user is told once which entries (of what, in words) were set aside and where
  // they were kept.  text receives the file's text as it is then; false when it could not be
  // read.  Lines this process set aside before are not kept or told again.  A line that no
  // name beside the file took stays in it: unkept (when given) receives the damaged lines the
  // file still holds, which every save of the store writes back.  A file read whole that is
  // cut short (or empty) when read again is left as it is: false, text what it holds now.
  bool SetAsideDamaged(const std::string& path, const std::string& what,
                       const std::function<DamagedLines(const std::string&)>& check, std::string& text,
                       size_t maxBytes, std::vector<std::string>* unkept = nullptr);
  std::vector<std::string> setAsideSeen;  // lines kept aside by this process ("<path>\n<line>")
  std::vector<std::string> setAsideTold;  // texts told about what stays unread (told once)
  // A stored file of the state directory, read by the one rule for stored files
  // (VoStore_Read): VOSTORE_READ with text.  Anything else at the name (a link, a folder, a
  // FIFO, another user's file, a file too large) is set aside whole, and the user is told
  // that the what ("stored settings of the simulated adapter") could not be read and what
  // happens instead ("it starts afresh").  VOSTORE_FAILED: the user's own file could not be
  // read now (or what is there could not be set aside); it stays as it is, the user is told
  // once, and the caller stores nothing over it until a later read succeeds.
  int ReadStored(const std::string& path, size_t maxBytes, std::string& text, const std::string& what,
                 const std::string& instead);
  // The state a save refused (see StoreChange) goes back to: the state last stored, or held
  // when storing failed otherwise.
  std::string heldText;
  // A held state (a write that failed, a folder that may not be used) is tried again at the
  // next change, at the end (StoreHeld), and by the calls that read only once heldRetryAt
  // (the world's clock) has come: the wait starts at kHeldRetryFirstMs and doubles after every
  // failed try up to kHeldRetryLastMs, so a failure that lasts costs the reads nothing.
  static constexpr uint64_t kHeldRetryFirstMs = 2000, kHeldRetryLastMs = 64000;
  uint64_t heldRetryAt = 0, heldRetryMs = 0;
  // The held state is stored now when the folder takes it (the library is let go, or the
  // process ends).
  void StoreHeld();
  // The state file this process knew was set aside whole or removed: what it holds is held,
  // stored at the next look (RefreshStored), the next change and the end.
  void StoreAnew();
  // The last save was refused because the state would pass the size the reader takes
  // (kMaxWorldFile): nothing was written and the change went back.
  bool sizeRefused = false;
  // The last save was refused because the file could not be read now (stateUnread): nothing
  // was written and the change went back.
  bool unreadRefused = false;
  // Stores a change: false when it was refused for its size or because the file cannot be
  // read now (the change went back and the caller reports the failure); a state directory
  // that cannot be used, or a write that failed, is reported to the user and the change lives
  // on in the process, stored by the next call that can.
  bool StoreChange() { return SaveState() || !(sizeRefused || unreadRefused); }
  // The answer of an export whose change StoreChange refused: VOWL_ERROR_STORE_UNREAD when the
  // file could not be read now, else the export's own answer for a refusal (its size).
  int Refused(int otherwise) const { return unreadRefused ? VOWL_ERROR_STORE_UNREAD : otherwise; }
  void SetError(const std::string& e);

  // Call log and failures.  The log of export calls serves the tests: it is kept in a test
  // run (VO_TEST) or once a test's control call (SIM_Reset, SIM_LoadScenario*, SIM_ClearCallLog)
  // asks for it, so a program left running does not grow it.
  void Log(const std::string& line);
  std::string callLog;
  bool callLogOn = false;
  std::map<std::string, int> failures;
  bool Failing(const char* name, int& result);

  // Work on the library's own thread after delayMs: the clock's worker thread
  // (VoClock_Schedule), never the caller's.  Jobs due at the same time run in the order given.
  void Schedule(uint32_t delayMs, std::function<void()> fn);
  // Until no job that is due has still to run (at most timeoutMs of real time).  On the
  // virtual clock, jobs that are due now are run first (VoClock_Advance(0)).
  bool WaitIdle(uint32_t timeoutMs);
  // Drop every job that has not started (a job that is running finishes).
  void CancelPending();
  // Run due lazy work (connection completion).
  void Pump();

  // Post a message to the window given to VOWL_Initial.
  void Post(UINT msg, WPARAM w = 0, LPARAM l = 0);
  void Callback(DWORD code, const void* data);
  // The same for an event the client answers in the callback's text buffer: answer gets the
  // buffer's text when the callback has returned, under the world's lock.
  void Callback(DWORD code, const void* data, std::function<void(const std::string&)> answer);

  Scenario scenario;
  Stored stored;
  bool hwRadio = true;
  HWND hWnd = nullptr;
  bool initialized = false;
  uint64_t initReadyAt = 0;
  int selectedAdapter = -1;
  PFN_VOWL_CALLBACK callback = nullptr;
  bool supplicantAttached = false;

  // Link
  LinkState link = LinkState::Idle;
  uint64_t connectDueAt = 0;
  WLANPROFILE target{};        // what the pending or current connection uses
  int targetNetwork = -1;      // index into scenario.networks
  bool targetByBssid = false;
  uint64_t connectedAt = 0;
  uint64_t counterBase = 0;
  uint32_t currentAuth = Ndis802_11AuthModeOpen;
  WLANPROFILE currentKeys{};
  // What the link was made with, as the system's wireless service names it in the link
  // status: a stored profile (connection mode 0), or the temporary profile the service makes
  // for a link made without one (mode 1).  The service keeps the temporary profile, named
  // after the network, so that a reconnect by that name and mode joins the same network with
  // the same security and keys; it lives as long as the library and is never stored.
  std::string linkProfile;
  ULONG linkConnectMode = 0;
  WLANPROFILE temporaryProfile{};
  std::string temporaryProfileName;  // empty while no temporary profile is kept
  // The last connection attempt failed: the link event code it left (4 authentication,
  // 5 keys, 6 association), 0 when none.
  uint32_t failState = 0;
  // The server of the pending connection has asked for a new password and waits until
  // connectDueAt for the two answers a change takes: the password the account holds now,
  // which the client writes into the change-password request's buffer (callback 20), and
  // the new one (VOWL_WriteIDnPasswd with an empty identity).  They may come in either order.
  bool passwordChangeAsked = false;
  uint32_t passwordChangeRequest = 0;  // which request the answers belong to
  std::optional<std::string> passwordChangeCurrent, passwordChangeNew;
  // The answers (the first from the callback's buffer for request number request).
  void TakeCurrentPassword(uint32_t request, const std::string& password);
  void TakeNewPassword(const std::string& password);
  void FinishPasswordChange();

  // Traffic of the link (linkinfo.cpp): bytes of the current link and, since the last
  // VOWL_ResetCounter, of every link, counted up to trafficAt.
  struct Traffic {
    uint64_t at = 0;
    uint64_t linkTx = 0, linkRx = 0;
    uint64_t statTx = 0, statRx = 0;
    uint64_t statFcs = 0;
  } traffic;
  // Counts the traffic of the time since the last count (only while connected).
  void AccountTraffic();
  // The link has come up: its own byte counters start from zero.
  void StartTraffic();
  void ResetCounters();
  // Fills the signal readings and the counters of a connected status record.
  void FillLinkSignal(WLAN_STATUS& st, const Network& n, const WLAN_STATUS_QUERY& q);
  void FillLinkCounters(WLAN_STATUS& st);
  // A connection attempt that did not come up: the link event it leaves and the
  // supplicant's callback.
  void ConnectFailed();
  // A WAPI connection is being set up, and how far it is (percent).
  bool WapiConnecting();
  int WapiProgress();

  // The client adapter's timed events (clientevents.cpp): their clock, started by the first
  // VOWL_Initial, and those that have happened.
  struct ClientRun {
    bool started = false;
    uint64_t startedAt = 0;
    bool removed = false, returned = false, radioOff = false, radioOn = false;
  } clientRun;
  // The radio setting the driver works with (radio.cpp): set by VOWL_SetAdvanceSetting,
  // taken from the stored advanced configuration until then.
  struct RadioSetting {
    bool set = false;
    uint32_t phyMode = 0, region24 = 0, region5 = 0;
  } radio;
  // The running access point (accesspoint.cpp).
  struct AccessPointRun {
    bool up = false, starting = false;
    uint64_t upAt = 0;
    uint32_t generation = 0;            // a newer apply cancels an older start
    std::vector<uint8_t> running;       // the configuration applied last (empty: none)
    uint32_t aclPolicy = 0;             // the list applied to the driver
    std::vector<Mac> acl;
    bool dhcp = false;
    bool profileKeySet = false;
    uint64_t initAt = 0;                // VOAP_Initial (the scenario's removal times)
    bool removed = false, returned = false;
  } apRun;
  // The WPS run of the adapter (wps.cpp).
  struct WpsRun {
    bool active = false;
    uint32_t method = 0;        // WPS_METHOD_PIN or WPS_METHOD_PBC
    uint32_t configMode = 1;    // 1 enrollee, 2 registrar, 3 external registrar
    uint32_t code = 1;          // status code (without the method bit)
    uint64_t startedAt = 0;
    uint32_t generation = 0;    // a newer start or a stop ends an older run's steps
    int ap = -1;                // the access point of the exchange
    uint32_t step = 0;
    uint32_t channel = 0;
    WPS_MODE mode{};
    WPS_PROFILE given{};        // VOWL_SetWPSProfile: what a registrar hands out
    WPS_PROFILE received{};     // what the last run received
    bool hwPressed = false;     // the hardware button was pressed and not yet read
    bool autoSelect = false;
    std::string extregUuid;
    uint64_t buttonBase = 0;    // the scenario's button time counts from here
    bool buttonDone = false;
  } wps;
  // The system's hosted network on the client adapter (hostednet.cpp).
  struct HostedRun {
    bool active = false;
    uint64_t upAt = 0;
    EXTAP_CONFIG config{};
  } hosted;
  // Block ack on the link (blockack.cpp): the capability and acknowledgement policy the
  // driver works with (the stored ones, or its defaults, until set) and the sessions with
  // the associated access point, each tied to the link it was made on.
  struct BlockAckRun {
    bool capSet = false;
    BA_CAPABILITY cap{};
    bool ackSet = false;
    uint32_t ack[4]{};
    struct Session {
      bool recipient = false;
      uint8_t tid = 0, window = 0;
      Mac peer{};
      uint64_t linkAt = 0;   // connectedAt of its link
      uint64_t readyAt = 0;  // the add exchange is over
    };
    std::vector<Session> sessions;
  } ba;
  // CCX on the link (ccx.cpp): admission-control streams and the diagnostic connection.
  struct CcxRun {
    uint32_t streams = 0;
    bool diagnosing = false;
    std::string diagnosticProfile;
  } ccxRun;
  // The Wi-Fi Direct side of the driver this session (p2p.cpp).
  struct P2pRun {
    int role = 0;              // 0 none, 1 group owner, 2 client of a group
    bool autonomous = false;   // the group was started without a peer
    std::string groupSsid, groupKey;
    int groupPeer = -1;        // the peer (index into scenario.peers) in the own group
    std::vector<int> members;  // further peers in the group this device is in, in the order they joined
    // The host number of each member's address (index as scenario.peers; 0: none yet): an
    // address stays with its member while it is in the group.
    std::vector<uint8_t> memberHost;
    // Where the scenario's peers are (index as scenario.peers; taken from the scenario on
    // first use after it loaded): the peer whose group each is a member of (-1 none,
    // kP2pOwnGroup the group this device owns), and whether it runs a group.  The scenario
    // places them (Owner, Joins); groups formed, joined and left with this device move them.
    std::vector<int> memberOf;
    std::vector<char> runsGroup;
    uint32_t channel = 0;      // the group's operating channel (0: no group)
    // The generation a group-owner negotiation was started in (0: none).  It runs while
    // nothing has changed since: a change that drops its pending result ends it too
    // (P2pNegotiating).
    uint64_t negotiation = 0;
    int negotiationPeer = -1;  // the peer of that negotiation
    std::vector<int> found;    // peers the last scan discovered
    uint64_t generation = 0;   // bumped when the state changes under scheduled work
    uint64_t session = 0;      // bumped when Wi-Fi Direct is switched on or off
    std::vector<std::vector<uint8_t>> events;  // status records not handed out yet
    // The group being formed or formed with a peer (p2p_link.cpp): the negotiated WPS
    // method and PIN, the WPS run, the link up, and the time its address is given.
    uint32_t wpsMethod = 0;
    std::string wpsPin;
    bool wpsRunning = false, linked = false;
    bool wpsDone = false;      // the credential went out: the client was told its role
    uint64_t addressAt = 0;
    bool addressTaken = false;
    // The peers that asked this device to show a PIN (event 13) and wait for one, in the order
    // they asked; for each peer (index as scenario.peers) the count of PINs shown to it (its
    // user types the latest) and the PIN this device shows it now (empty: none, or withdrawn).
    std::vector<int> pinAskers;
    std::vector<uint64_t> pinTurn;
    std::vector<std::string> pinFor;
    // The peers that went out of reach this session (index as scenario.peers).
    std::vector<char> gone;
    // Connections asked for while this device was forming a group (negotiating, or owner of a
    // group not up yet): carried out once the group is up where this device owns it; the peers
    // that asked for them otherwise ask again once the device is free.
    struct Answer {
      int peer = -1;
      uint32_t method = 0;
      std::string pin;
    };
    std::vector<Answer> answers;
  } p2p;
  // Signals the client's Wi-Fi Direct status event (set by the library that has one).
  void (*p2pSignal)(World&) = nullptr;
  // The media server this library started (mediaserver.cpp): its process (watched by a
  // thread of its own that waits for its end), port, and the name and folder it is given.
  // A stop the service store could not record is no flag here: the store says "running"
  // while no server lives, and the library records it when the store takes it.
  struct MediaRun {
    std::shared_ptr<MediaChild> child;
    int port = 0;
    std::string friendlyName, folder;
    // The wait before the next try at recording an owed stop (it grows), whether one is
    // armed, and whether the library has said that the stop is owed.
    uint64_t recordRetryMs = 0;
    bool retryArmed = false, owedSaid = false;
    // The world's jobs for the server of an earlier reset end when they see a later one.
    uint32_t generation = 0;
  } media;
  // The driver's BSSID list is empty until this time (VOWL_FlushBSSIDList).
  uint64_t scanFlushedUntil = 0;

  const Adapter* Selected() const;
  int FindAdapter(const ADAPTER_INFO& info) const;
  void FillAdapterInfo(const Adapter& a, ADAPTER_INFO& out) const;
  int CurrentRssi(const Network& n);
  bool InRange(const Network& n) const;
  // Start a connection with the given settings to the network found by SSID or BSSID.
  // `storedProfile` names the stored profile the settings come from; without one the
  // settings become the service's temporary profile.
  void StartConnect(const WLANPROFILE& settings, bool byBssid, const char* storedProfile = nullptr);
  // The adapter can be a station again: its radio is back on (software or hardware switch),
  // it is back in station mode from another operation mode, or a WPS run that held the link
  // has ended and given it back.  Reconnects as the system's wireless service would; `why`
  // names the cause in the trace.
  void StationBack(const char* why);
  void Disconnect(bool notify);
  bool KeysMatch(const WLANPROFILE& p, const Network& n) const;
  void FillStatus(WLAN_STATUS& st, const WLAN_STATUS_QUERY& q);
  // Scan list in the NDIS layout; returns the size needed.
  uint32_t BuildScanList(uint8_t* buf, uint32_t size);
  std::vector<uint8_t> Channels(uint32_t phyMode, bool adhoc);

  // The library is being unloaded: pending jobs are cancelled, jobs that have started are
  // waited for (at most timeoutMs), and no job is accepted afterwards.  False when a job
  // did not finish in time.
  bool Shutdown(uint32_t timeoutMs);
  ~World();

 private:
  World();
  int ReadState();
  static void RunJob(void* key);
  void CancelPendingLocked();
  bool DueJobLocked(uint64_t now) const;
  bool InJobLocked() const;  // the calling thread runs a job of this world
  std::string ScenarioSource();
  struct Job {
    uint64_t due = 0;          // in world time (Now)
    UINT_PTR clockId = 0;      // VoClock_Schedule's identifier
    bool cancelled = false;    // already handed to the worker: skipped when it comes
    std::function<void()> fn;
  };
  std::mutex qmu;
  std::condition_variable idlecv;
  std::map<uint64_t, Job> jobs;  // by key (the VoClock_Schedule context)
  uint64_t seq = 0;
  std::vector<std::thread::id> running;  // threads running a job now
  bool stop = false;
  std::atomic<uint64_t> offsetMs{0};  // moved by SIM_AdvanceTime on the real clock
};

// The radio setting (radio.cpp).  The PHY mode, the two region codes (a region fixed by
// the adapter wins) and whether a channel is one the setting lets the radio use.
uint32_t ActivePhyMode(const World& w);
uint32_t ActiveRegion24(const World& w);
uint32_t ActiveRegion5(const World& w);
bool PhyModeIsHt(uint32_t phyMode);
bool ChannelAllowed(const World& w, int channel);
// The channels of a 2.4 GHz region code and of a 5 GHz region code for a device model, in
// ascending order; empty for a code the model does not know.  Models 0 and 1 have their own
// tables for both bands.  The access point numbers its 2.4 GHz regions as the newer models
// do, whatever the model (ModelRegionChannels24).
std::vector<int> RegionChannels24(uint32_t model, uint32_t code);
std::vector<int> ModelRegionChannels24(uint32_t code);
std::vector<int> RegionChannels5(uint32_t model, uint32_t code);
// Sets the radio from an advanced setting; false (nothing changed) for a mode or region the
// adapter cannot use.
bool ApplyRadioSetting(World& w, uint32_t phyMode, uint32_t region24, uint32_t region5);

// The access point (accesspoint.cpp).
// A [StationN] key of a scenario, a [World] key of the access point (false: not one), a
// key of the state file (false: not one; good tells whether its value was read; the policy,
// a number, is read with every other number of the file).
bool SetStationKey(ApStation& st, const std::string& key, const std::string& value, std::string& error);
bool SetApWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good);
bool ParseApStateKey(Stored& s, const std::string& key, const std::string& value, bool& good);
std::string ApStateLines(const Stored& s);
// Back to a stopped access point; the due work of the access point (timed adapter removal,
// radio announcements).
void ApReset(World& w);
void ApPump(World& w);

// WPS (wps.cpp).  A network key of a scenario (-1: not a WPS key, 0: bad value, 1 read),
// a [World] key (false: not one), the reset of a run, the start of a run from a mode record,
// the stop, the hardware button, the status word, and the elements' device password ID text.
int SetWpsNetworkKey(Network& n, const std::string& key, const std::string& value, std::string& error);
bool SetWpsWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good);
void WpsReset(World& w);
void WpsStart(World& w, const WPS_MODE& mode);
void WpsStop(World& w);
void WpsPressButton(World& w);
uint32_t WpsStatusWord(const World& w);
void WpsDevPassIdText(uint16_t id, char* out, size_t size);

// printf-style text for log lines (cut at 511 bytes).
std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Secrets in logs.
std::string Hidden(size_t n);

}  // namespace vosim
