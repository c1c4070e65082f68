// The simulated Wi-Fi Direct world as the client's exports see it, on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

const char* kScenario =
    "[World]\nScanDelayMs=1500\nWiFiDirectVendorSSID=-Lab\n"
    "[Adapter0]\nDescription=A\nHardwareID=HW\nMAC=00:0C:43:30:72:01\n"
    "[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0080\n"
    "[Peer1]\nName=Printer\nMAC=02:11:22:33:44:02\nOwner=1\nCategory=3\n"
    "[Peer2]\nName=Camera\nMAC=02:11:22:33:44:03\nJoins=Printer\n";

class SimP2p : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("p2p"));
    ASSERT_EQ(SIM_LoadScenarioText(kScenario), 1);
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_));
    event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(VOWL_InitWifiDirect(event_), VOWL_ERROR_SUCCESS);
  }
  void TearDown() override {
    SIM_WaitIdle(5000);
    CloseHandle(event_);
  }

  static WIFIDIRECT_WPSE_PROFILE Command(ULONG mode, const char* name = "") {
    WIFIDIRECT_WPSE_PROFILE c;
    memset(&c, 0, sizeof c);
    c.ConfigMode = mode;
    c.MyDeviceName.ulStringLen = (ULONG)strlen(name);
    memcpy(c.MyDeviceName.chString, name, strlen(name));
    return c;
  }
  void Advance(ULONG ms) {
    SIM_AdvanceTime(ms);
    SIM_WaitIdle(5000);
  }
  // The event codes handed out so far, each acknowledged as the client does.
  std::vector<int> Drain(std::vector<WIFIDIRECT_STATUS>* records = nullptr) {
    std::vector<int> codes;
    WIFIDIRECT_STATUS st;
    while (VOWL_QueryWifiDirectStatus(&st) == VOWL_ERROR_SUCCESS) {
      codes.push_back(st.WifiDirectStatus);
      if (records) records->push_back(st);
      const ULONG ready = 1;
      VOWL_OIDSetInfo(SET_P2P_EVENT_READY, &ready, 4);
    }
    return codes;
  }
  void Enable() {
    auto c = Command(CONFIG_MODE_ENABLE, "Desk");
    ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&c), VOWL_ERROR_SUCCESS);
  }

  ADAPTER_INFO adapter_{};
  HANDLE event_ = nullptr;
};

TEST_F(SimP2p, EnableDisableAndTheSwitchSurvivesARestart) {
  WIFIDIRECT_SETTING s;
  auto scan = Command(CONFIG_MODE_SCAN);
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&scan), 0);  // off: commands are refused
  Enable();
  ASSERT_EQ(VOWL_ReadWifiDirectControl(&s), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(s.WiFiDirectControl & 1, 1u);
  EXPECT_EQ(std::string((char*)s.VenderSSID.Ssid, s.VenderSSID.SsidLength), "-Lab");
  char name[64];
  ASSERT_EQ(VOWL_ReadWiFiDirectDeviceName(name), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(name, "Desk");
  // A name longer than the 32-byte field is refused and the stored one kept.
  char longName[64];
  memset(longName, 'x', 40);
  longName[40] = 0;
  EXPECT_EQ(VOWL_WriteWiFiDirectDeviceName(longName), 0);
  ASSERT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOWL_ReadWifiDirectControl(&s), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(s.WiFiDirectControl & 1, 1u);
  ASSERT_EQ(VOWL_ReadWiFiDirectDeviceName(name), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(name, "Desk");
  ASSERT_EQ(VOWL_DisableWifiDirect(), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOWL_ReadWifiDirectControl(&s), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(s.WiFiDirectControl & 1, 0u);

  // The client's exit switches Wi-Fi Direct off but keeps its stored switch: the next start
  // of the status channel brings it up again.  A switch the user turned off stays off.
  for (BOOL flag : {TRUE, FALSE}) {
    SCOPED_TRACE(flag);
    Enable();
    ASSERT_EQ(VOWL_WriteWifiDirectFlag(flag), 1);
    ASSERT_EQ(VOWL_DisableWifiDirect(), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(SIM_ReloadState(), 1);
    ASSERT_EQ(VOWL_InitWifiDirect(event_), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(VOWL_ReadWifiDirectControl(&s), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(s.WiFiDirectControl & 1, flag ? 1u : 0u);
  }
}

TEST_F(SimP2p, ScanFindsTheScenarioPeersAfterItsDelay) {
  Enable();
  auto scan = Command(CONFIG_MODE_SCAN);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&scan), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
  EXPECT_EQ(Drain(), std::vector<int>{1});
  Advance(1400);
  EXPECT_TRUE(Drain().empty());
  Advance(100);
  std::vector<WIFIDIRECT_STATUS> recs;
  EXPECT_EQ(Drain(&recs), (std::vector<int>{2, 22}));
  ASSERT_EQ(recs[0].u.Discovery.chTotalNumber, 3);
  const auto& printer = recs[0].u.Discovery.Entry[1];
  EXPECT_EQ(std::string(printer.chDeviceName, printer.ulStringLen), "Printer");
  EXPECT_EQ(printer.nRule, 1);
  EXPECT_EQ(printer.chNoOfThisGroup, 2);  // itself and the camera
  EXPECT_EQ(printer.CategoryID, 0x0300);  // network byte order
  EXPECT_EQ(recs[0].u.Discovery.Entry[2].ulStringLen, 6u);  // the camera follows its owner
  EXPECT_EQ(recs[0].u.Discovery.Entry[0].ConfigMethod, 0x0080);
  // A discovered peer can be provisioned, an unknown one cannot.
  auto prov = Command(CONFIG_MODE_PROVISION);
  prov.nNumOfDeviceName = prov.nNumOfMacAddr = 1;
  const uint8_t phone[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x01};
  memcpy(prov.MacAddrList[0], phone, 6);
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&prov), VOWL_ERROR_SUCCESS);
  prov.MacAddrList[0][5] = 9;
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&prov), 0);
}

TEST_F(SimP2p, AutonomousGroupOwnerStartsAndStops) {
  Enable();
  auto go = Command(CONFIG_MODE_APPLY_PROFILE);
  go.GoIntentIdx = 16;
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
  NDIS_802_11_SSID ssid;
  ASSERT_EQ(VOWL_ReadWiFiDirectGOssid(&ssid), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(ssid.SsidLength, 0u);  // not yet up
  Advance(1000);
  std::vector<WIFIDIRECT_STATUS> recs;
  EXPECT_EQ(Drain(&recs), (std::vector<int>{6, 8, 16, 22}));
  EXPECT_EQ(recs[0].u.Group.chNumOfMyGroup, 1);
  EXPECT_EQ(recs[0].u.Group.Entry[0].nRule, 1);
  EXPECT_EQ(recs[0].u.Group.Entry[0].EntryStatus & 2, 2);
  ASSERT_EQ(VOWL_ReadWiFiDirectGOssid(&ssid), VOWL_ERROR_SUCCESS);
  const std::string s((char*)ssid.Ssid, ssid.SsidLength);
  EXPECT_EQ(s.substr(0, 7), "DIRECT-");
  EXPECT_EQ(s.substr(9), "-Lab");
  // The default pass phrase is made once and kept.
  BYTE block[68], again[68];
  ASSERT_EQ(VOWL_ReadWiFiDirectDefaultWPAPSK(block), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_ReadWiFiDirectDefaultWPAPSK(again), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(memcmp(block, again, 68), 0);
  EXPECT_EQ(block[64], 8);
  auto stop = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&stop), VOWL_ERROR_SUCCESS);
  // The group's end reaches the page as a group list of the own device alone, no owner.
  recs.clear();
  EXPECT_EQ(Drain(&recs), (std::vector<int>{10, 9, 6}));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2].u.Group.chNumOfMyGroup, 1);
  EXPECT_EQ(recs[2].u.Group.Entry[0].nRule, 0);
  EXPECT_EQ(recs[2].u.Group.Entry[0].EntryStatus, 0);
  EXPECT_EQ(recs[2].u.Group.Entry[0].IpAddrs[0], 0);
  ASSERT_EQ(VOWL_ReadWiFiDirectGOssid(&ssid), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(ssid.SsidLength, 0u);
  // The autonomous group can be started again at once, on the channel asked for.
  go.ulOperatingChannel = 11;
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
  Advance(1000);
  EXPECT_EQ(Drain(), (std::vector<int>{6, 8, 16, 22}));
  ULONG channel = 0;
  ASSERT_EQ(VOWL_QueryWPSAPChannel(&channel), 1);
  EXPECT_EQ(channel, 11u);
}

TEST_F(SimP2p, PassphraseAndCapabilityChecks) {
  Enable();
  struct { const char* key; int result; } cases[] = {
      {"1234567", 0}, {"12345678", 1},
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg", 0},
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 1},
  };
  for (auto& c : cases) {
    auto cmd = Command(CONFIG_MODE_SET_PASSPHRASE);
    cmd.KeyLength = (ULONG)strlen(c.key);
    memcpy(cmd.Key, c.key, cmd.KeyLength);
    EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&cmd), c.result) << c.key;
  }
  EXPECT_EQ((uint32_t)VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(0x0080, 0), WIFI_DIRECT_WPSE_PBC_MODE);
  EXPECT_EQ((uint32_t)VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(0x0008, 0), WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC);
  EXPECT_EQ((uint32_t)VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(1, 1), WIFI_DIRECT_WPSE_PBC_MODE);
}

TEST_F(SimP2p, NegotiationWithAPeerNamesTheGroupOwner) {
  Enable();
  auto scan = Command(CONFIG_MODE_SCAN);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&scan), VOWL_ERROR_SUCCESS);
  Advance(1500);
  Drain();
  auto con = Command(CONFIG_MODE_APPLY_PROFILE);
  con.GoIntentIdx = 9;  // above the phone's 3
  con.WpsMethod = WIFI_DIRECT_WPSE_PBC_MODE;
  con.nNumOfDeviceName = con.nNumOfMacAddr = 1;
  const uint8_t phone[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x01};
  memcpy(con.MacAddrList[0], phone, 6);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&con), VOWL_ERROR_SUCCESS);
  Advance(2000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  const auto* b = reinterpret_cast<const uint8_t*>(&recs[0]);
  EXPECT_EQ(b[WFD_GONEGO_RULE], 1);
  EXPECT_EQ(memcmp(b + WFD_GONEGO_PEERMAC, phone, 6), 0);
}

TEST_F(SimP2p, ProfilesAreStoredListedAndDeleted) {
  WIFIDIRECT_WPSE_PROFILE p;
  memset(&p, 0, sizeof p);
  p.GoIntentIdx = 16;
  ASSERT_EQ(VOWL_WriteWifiDirectWpseProfile(&p, "AutoGODesk"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_WriteActiveWifiDirectWpseProfileName("AutoGODesk"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(SIM_ReloadState(), 1);
  int count = 0;
  ASSERT_EQ(VOWL_ReadWifiDirectWpseProfileList(nullptr, &count), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(count, 1);
  WIFIDIRECT_WPSE_PROFILE back;
  ASSERT_EQ(VOWL_ReadWifiDirectWpseProfile(&back, "AutoGODesk"), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(back.GoIntentIdx, 16u);
  ASSERT_EQ(VOWL_DeleteWifiDirectWpseProfile("AutoGODesk"), VOWL_ERROR_SUCCESS);
  char active[128];
  ASSERT_EQ(VOWL_ReadActiveWifiDirectWpseProfileName(active), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(active, "");
}

// The connecting side: peers that negotiate, run WPS, refuse, or ask on their own.
const char kLinkPeers[] =
    "[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nIntent=3\nPin=11112222\n"
    "[Peer1]\nName=Tv\nMAC=02:11:22:33:44:02\nIntent=15\n"
    "[Peer2]\nName=Shy\nMAC=02:11:22:33:44:03\nRejects=1\n";
// Peers that ask on their own (a peer turned away by a busy device asks again later: these
// are left out where the device is busy with other peers).
const char kAskingPeers[] =
    "[Peer3]\nName=Tablet\nMAC=02:11:22:33:44:04\nRequestMs=3000\nConfigMethods=0x0080\n"
    "[Peer4]\nName=Pad\nMAC=02:11:22:33:44:05\nRequestMs=4000\nRequestPin=1\n";

class SimP2pLink : public SimP2p {
 protected:
  void SetUp() override {
    SimP2p::SetUp();
    ASSERT_EQ(SIM_LoadScenarioText((std::string("[World]\nScanDelayMs=1500\n"
                                                "[Adapter0]\nDescription=A\nHardwareID=HW\nMAC=00:0C:43:30:72:01\n") +
                                    kLinkPeers)
                                       .c_str()),
              1);
    ASSERT_EQ(VOWL_AdapterSelect(&adapter_, nullptr, nullptr), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(VOWL_InitWifiDirect(event_), VOWL_ERROR_SUCCESS);
  }
  // Another world around the adapter, Wi-Fi Direct switched on in it.
  void Load(const std::string& peers) {
    ASSERT_EQ(SIM_LoadScenarioText(("[World]\nScanDelayMs=1500\n"
                                    "[Adapter0]\nDescription=A\nHardwareID=HW\nMAC=00:0C:43:30:72:01\n" +
                                    peers)
                                       .c_str()),
              1);
    ASSERT_EQ(VOWL_AdapterSelect(&adapter_, nullptr, nullptr), VOWL_ERROR_SUCCESS);
    Enable();
  }
  static std::string Name(const char* chars, ULONG len) { return std::string(chars, std::min<ULONG>(len, 32)); }
  // The names a discovery record lists, a group's members after "+".
  static std::string Listed(const WIFIDIRECT_STATUS& st) {
    std::string out;
    for (int i = 0; i < st.u.Discovery.chTotalNumber; ++i) {
      const auto& e = st.u.Discovery.Entry[i];
      out += std::string(out.empty() ? "" : " ") + Name(e.chDeviceName, e.ulStringLen);
      if (e.chNoOfThisGroup > 1) out += "(" + std::to_string(e.chNoOfThisGroup) + ")";
    }
    return out;
  }
  // The names a group list holds, each with its role.
  static std::string Group(const WIFIDIRECT_STATUS& st) {
    std::string out;
    for (int i = 0; i < st.u.Group.chNumOfMyGroup; ++i) {
      const auto& e = st.u.Group.Entry[i];
      out += std::string(out.empty() ? "" : " ") + (i == 0 ? std::string("me") : Name(e.chDeviceName, e.ulStringLen)) +
             ":" + std::to_string(e.nRule);
    }
    return out;
  }
  // Scans and returns the names the discovery lists.
  std::string ScanNames() {
    auto scan = Command(CONFIG_MODE_SCAN);
    EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&scan), VOWL_ERROR_SUCCESS);
    Advance(1500);
    std::vector<WIFIDIRECT_STATUS> recs;
    EXPECT_EQ(Drain(&recs), (std::vector<int>{1, 2, 22}));
    return recs.size() == 3 ? Listed(recs[1]) : std::string();
  }
  // The PIN page's display-PIN command for peer last (the last MAC byte); no PIN withdraws it.
  static int ShowPin(uint8_t last, const char* pin) {
    auto c = Command(CONFIG_MODE_SET_GO_WPS);
    c.WpsMethod = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
    memcpy(c.PIN, pin, 8);
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
    c.nNumOfMacAddr = 1;
    memcpy(c.MacAddrList[0], mac, 6);
    return VOWL_SetWifiDirectWpseConfig(&c);
  }
  // Connect on a discovered peer, as the client's wizard applies it.
  static int Connect(uint8_t last, ULONG method, const char* pin = "\0\0\0\0\0\0\0") {
    auto con = Command(CONFIG_MODE_APPLY_PROFILE);
    con.GoIntentIdx = 7;
    con.WpsMethod = method;
    memcpy(con.PIN, pin, 8);
    con.nNumOfDeviceName = con.nNumOfMacAddr = 1;
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
    memcpy(con.MacAddrList[0], mac, 6);
    return VOWL_SetWifiDirectWpseConfig(&con);
  }
  static const uint8_t* B(const WIFIDIRECT_STATUS& st) { return reinterpret_cast<const uint8_t*>(&st); }
  static uint32_t U32(const WIFIDIRECT_STATUS& st, size_t at) {
    uint32_t v;
    memcpy(&v, B(st) + at, 4);
    return v;
  }
  // Scans, then asks peer last (the last MAC byte) for a group with this intent and method.
  void Negotiate(uint8_t last, ULONG intent, ULONG method, const char* pin = "00000000") {
    auto scan = Command(CONFIG_MODE_SCAN);
    ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&scan), VOWL_ERROR_SUCCESS);
    Advance(1500);
    Drain();
    auto con = Command(CONFIG_MODE_APPLY_PROFILE);
    con.GoIntentIdx = intent;
    con.WpsMethod = method;
    memcpy(con.PIN, pin, 8);
    con.nNumOfDeviceName = con.nNumOfMacAddr = 1;
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
    memcpy(con.MacAddrList[0], mac, 6);
    ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&con), VOWL_ERROR_SUCCESS);
    Advance(2000);
  }
  // WPS as the client starts it after event 3.
  static WPS_MODE WpsFor(const WIFIDIRECT_STATUS& nego) {
    WPS_MODE m;
    memset(&m, 0, sizeof m);
    m.WpsMode = U32(nego, WFD_GONEGO_WPSMETHOD);
    memcpy(m.PIN, B(nego) + WFD_GONEGO_PIN, 8);
    memcpy(m.Bssid, B(nego) + WFD_GONEGO_PEERMAC, 6);
    m.ConfigMode = B(nego)[WFD_GONEGO_RULE] == 1 ? 2 : 1;
    return m;
  }
  // A negotiation told (event 3), WPS run and the credential used: the group list of the
  // group formed, also kept in list (empty when the events were not those).
  std::string GroupFormed(WIFIDIRECT_STATUS* list = nullptr) {
    std::vector<WIFIDIRECT_STATUS> recs;
    EXPECT_EQ(Drain(&recs), std::vector<int>{3});
    if (recs.size() != 1) return "";
    RunWpsAndUseCredential(recs[0]);
    Advance(1000);
    recs.clear();
    EXPECT_EQ(Drain(&recs), (std::vector<int>{6, 22}));
    if (recs.empty()) return "";
    if (list) *list = recs[0];
    return Group(recs[0]);
  }
  // The client's part once the negotiation is told (event 3): WPS started as the client
  // starts it, then the credential of event 5 used.
  void RunWpsAndUseCredential(const WIFIDIRECT_STATUS& nego) {
    ASSERT_EQ(VOWL_SetWPSMode(WpsFor(nego)), 1);
    Advance(1500);
    std::vector<WIFIDIRECT_STATUS> recs;
    ASSERT_EQ(Drain(&recs), std::vector<int>{5});
    std::vector<uint8_t> payload(B(recs[0]) + 4, B(recs[0]) + sizeof recs[0]);
    ASSERT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(payload[0], payload.data() + 4), VOWL_ERROR_SUCCESS);
  }
};

TEST_F(SimP2pLink, NegotiationWpsAndTheCredentialFormTheGroupWithItsAddress) {
  Enable();
  Negotiate(1, 9, WIFI_DIRECT_WPSE_PBC_MODE);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_EQ(VOWL_SetWPSMode(WpsFor(recs[0])), 1);
  Advance(1400);
  EXPECT_TRUE(Drain().empty());
  Advance(100);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{5});
  const WIFIDIRECT_STATUS done = recs[0];
  EXPECT_EQ(B(done)[WFD_WPSDONE_MYRULE], 1);  // intent 9 above the phone's 3
  const std::string ssid(reinterpret_cast<const char*>(B(done) + 20), U32(done, 16));
  EXPECT_EQ(ssid.substr(0, 7), "DIRECT-");
  EXPECT_GE(U32(done, 64), 8u);  // the group's pass phrase
  WIFIDIRECT_IP_INFO ip;
  EXPECT_EQ(VOWL_GetWifiDirectIP(&ip), 0);  // no group link yet
  // The client connects with the payload's copy, as its action queue does.
  std::vector<uint8_t> payload(B(done) + 4, B(done) + sizeof done);
  EXPECT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(2, payload.data() + 4), 0);  // a foreign parameter
  ASSERT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(payload[0], payload.data() + 4), VOWL_ERROR_SUCCESS);
  Advance(1000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 8, 16, 22}));  // no station link to share
  EXPECT_EQ(recs[0].u.Group.chNumOfMyGroup, 2);
  EXPECT_EQ(VOWL_GetWifiDirectIP(&ip), -31);
  Advance(2000);
  ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  const BYTE own[4] = {192, 168, 173, 1}, other[4] = {192, 168, 173, 9};
  EXPECT_EQ(memcmp(ip.IpAddress, own, 4), 0);
  EXPECT_EQ(VOWL_SetWifiDirectIP(other), 0);
  EXPECT_EQ(VOWL_SetWifiDirectIP(own), VOWL_ERROR_SUCCESS);
  // Leaving the group takes its address away.
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  // The group's end, then the devices around as the last scan found them.
  EXPECT_EQ(Drain(), (std::vector<int>{10, 9, 6, 2}));
  EXPECT_EQ(VOWL_GetWifiDirectIP(&ip), 0);
}

// As the client of a peer's group: the WPS channel is the group's, each group hands out its
// own key, and leaving tells the page the group is over before another peer is joined.
TEST_F(SimP2pLink, ClientGroupsHaveTheirOwnKeyAndChannelAndEndWithAGroupList) {
  Enable();
  auto joinAsClient = [&](uint8_t peer, ULONG intent) {
    Negotiate(peer, intent, WIFI_DIRECT_WPSE_PBC_MODE);
    std::vector<WIFIDIRECT_STATUS> recs;
    EXPECT_EQ(Drain(&recs), std::vector<int>{3});
    EXPECT_EQ(B(recs.at(0))[WFD_GONEGO_RULE], 2);
    EXPECT_EQ(VOWL_SetWPSMode(WpsFor(recs[0])), 1);
    Advance(1500);
    recs.clear();
    EXPECT_EQ(Drain(&recs), std::vector<int>{5});
    ULONG channel = 0;
    EXPECT_EQ(VOWL_QueryWPSAPChannel(&channel), 1);
    EXPECT_EQ(channel, 6u);  // the peer's group, not the station's last WPS run (0)
    std::vector<uint8_t> payload(B(recs.at(0)) + 4, B(recs[0]) + sizeof recs[0]);
    EXPECT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(payload[0], payload.data() + 4), VOWL_ERROR_SUCCESS);
    Advance(1000);
    Drain();
    return std::string(reinterpret_cast<const char*>(B(recs[0]) + 68), U32(recs[0], 64));
  };
  const std::string tvKey = joinAsClient(2, 7);  // the TV insists on owning
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), (std::vector<int>{10, 6, 2}));  // no DHCP server of our own to stop
  EXPECT_EQ(recs[1].u.Group.chNumOfMyGroup, 1);
  EXPECT_EQ(recs[1].u.Group.Entry[0].nRule, 0);
  const std::string phoneKey = joinAsClient(1, 0);  // below the phone's 3
  EXPECT_FALSE(phoneKey.empty());
  EXPECT_NE(phoneKey, tvKey);
}

// Every failed attempt ends in its error code, with the events a driver sends, and leaves
// the device with no group: the next negotiation, and an autonomous group, start at once
// without leaving anything first.
TEST_F(SimP2pLink, AFailedAttemptEndsInItsErrorAndLeavesNoGroup) {
  enum Stage { kNegotiation, kWps, kNoWps, kNoCredential };
  struct Case {
    const char* what;
    uint8_t peer;
    ULONG intent, method;
    const char* pin;
    Stage stage;
    std::vector<int> events;  // after the negotiation's result (event 3), if there is one
    uint32_t code;
  } cases[] = {
      {"both intents 15", 2, 15, WIFI_DIRECT_WPSE_PBC_MODE, "00000000", kNegotiation, {21}, 1},
      {"refused by the peer", 3, 7, WIFI_DIRECT_WPSE_PBC_MODE, "00000000", kNegotiation, {21}, 7},
      // As the owner to be (intent 9 above the phone's 3), a PIN that is not the phone's.
      {"a mistyped PIN", 1, 9, WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC, "12345670", kWps, {4, 21}, 3},
      {"WPS never started", 1, 9, WIFI_DIRECT_WPSE_PBC_MODE, "00000000", kNoWps, {21}, 4},
      {"the credential never used", 1, 9, WIFI_DIRECT_WPSE_PBC_MODE, "00000000", kNoCredential, {6, 21}, 4},
  };
  for (const Case& c : cases) {
    for (bool thenAutonomous : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (thenAutonomous ? ", then an autonomous group" : ", then a connection"));
      Enable();
      Negotiate(c.peer, c.intent, c.method, c.pin);
      std::vector<WIFIDIRECT_STATUS> recs;
      const std::vector<int> codes = Drain(&recs);
      if (c.stage == kNegotiation) {
        ASSERT_EQ(codes, c.events);
      } else {
        ASSERT_EQ(codes, std::vector<int>{3});
        const WPS_MODE wps = WpsFor(recs[0]);
        recs.clear();
        if (c.stage == kNoWps) {
          Advance(14999);  // the group has 15 s from the negotiation to come up
          EXPECT_TRUE(Drain().empty());
          Advance(1);
        } else {
          ASSERT_EQ(VOWL_SetWPSMode(wps), 1);
          Advance(1500);
          if (c.stage == kNoCredential) {
            ASSERT_EQ(Drain(), std::vector<int>{5});
            Advance(13500);
          }
        }
        ASSERT_EQ(Drain(&recs), c.events);
      }
      EXPECT_EQ(U32(recs.back(), WFD_ERROR_CODE), c.code);
      // A device told its role sees itself alone again.
      if (c.events.front() == 6) {
        EXPECT_EQ(recs.front().u.Group.Entry[0].nRule, 0);
      }
      NDIS_802_11_SSID ssid;
      ASSERT_EQ(VOWL_ReadWiFiDirectGOssid(&ssid), VOWL_ERROR_SUCCESS);
      EXPECT_EQ(ssid.SsidLength, 0u);
      if (thenAutonomous) {
        auto go = Command(CONFIG_MODE_APPLY_PROFILE);
        go.GoIntentIdx = 16;
        ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
        Advance(1000);
        EXPECT_EQ(Drain(), (std::vector<int>{6, 8, 16, 22}));
      } else {
        Negotiate(1, 9, WIFI_DIRECT_WPSE_PBC_MODE);
        recs.clear();
        ASSERT_EQ(Drain(&recs), std::vector<int>{3});
        ASSERT_EQ(VOWL_SetWPSMode(WpsFor(recs[0])), 1);
        Advance(1500);
        recs.clear();
        ASSERT_EQ(Drain(&recs), std::vector<int>{5});
        std::vector<uint8_t> payload(B(recs[0]) + 4, B(recs[0]) + sizeof recs[0]);
        ASSERT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(payload[0], payload.data() + 4), VOWL_ERROR_SUCCESS);
        Advance(1000);
        EXPECT_EQ(Drain(), (std::vector<int>{6, 8, 16, 22}));
        Advance(15000);  // a group that came up has no time limit
        EXPECT_TRUE(Drain().empty());
      }
      auto off = Command(CONFIG_MODE_DISCONNECT);
      ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
      Drain();
    }
  }
}

// Entering the PIN a peer shows, as the client does it: the map's connect applies the
// enter-PIN method without a PIN; the peer then asks for a connection with its display
// method, and the connect page that opens applies again with the PIN the user typed, which
// decides the WPS exchange.
TEST_F(SimP2pLink, EnterPinAsksForThePinAndJudgesTheTypedOne) {
  struct Case {
    const char* typed;
    std::vector<int> afterWps;
  } cases[] = {{"12345670", {4, 21}}, {"11112222", {5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Enable();
    Negotiate(1, 7, WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC, "\0\0\0\0\0\0\0");
    std::vector<WIFIDIRECT_STATUS> recs;
    ASSERT_EQ(Drain(&recs), std::vector<int>{11});
    uint16_t methods = 0;
    memcpy(&methods, B(recs[0]) + WFD_CONNREQ_CONFIGMETHOD, 2);
    EXPECT_EQ(methods, 0x0008);  // display: this side enters the PIN
    EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 1);
    EXPECT_EQ((uint32_t)VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(methods, 0), WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC);
    // The connect page applies with the typed PIN, without a new scan.
    auto con = Command(CONFIG_MODE_APPLY_PROFILE);
    con.GoIntentIdx = 7;
    con.WpsMethod = WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC;
    memcpy(con.PIN, c.typed, 8);
    con.nNumOfDeviceName = con.nNumOfMacAddr = 1;
    memcpy(con.MacAddrList[0], B(recs[0]) + WFD_CONNREQ_MAC, 6);
    ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&con), VOWL_ERROR_SUCCESS);
    Advance(2000);
    recs.clear();
    ASSERT_EQ(Drain(&recs), std::vector<int>{3});
    ASSERT_EQ(VOWL_SetWPSMode(WpsFor(recs[0])), 1);
    Advance(1500);
    recs.clear();
    EXPECT_EQ(Drain(&recs), c.afterWps);
    if (c.afterWps.size() == 2) {
      EXPECT_EQ(U32(recs.back(), WFD_ERROR_CODE), 3u);
    }
    // The next case follows at once: a mistyped PIN left no group behind.
  }
}

TEST_F(SimP2pLink, PeersAskOnTheirOwnAndEachRecordWaitsForTheAcknowledgement) {
  ASSERT_NO_FATAL_FAILURE(Load(std::string(kLinkPeers) + kAskingPeers));
  Drain();
  Advance(3000);
  EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
  WIFIDIRECT_STATUS st;
  ASSERT_EQ(VOWL_QueryWifiDirectStatus(&st), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(st.WifiDirectStatus, 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(B(st) + WFD_CONNREQ_NAME), U32(st, WFD_CONNREQ_NAMELEN)),
            "Tablet");
  EXPECT_EQ(B(st)[WFD_CONNREQ_MAC + 5], 4);
  uint16_t methods;
  memcpy(&methods, B(st) + WFD_CONNREQ_CONFIGMETHOD, 2);
  EXPECT_EQ(methods, 0x0080);
  // The PIN request comes while the first is not acknowledged: it is held.
  Advance(1000);
  EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_TIMEOUT);
  const ULONG ready = 1;
  VOWL_OIDSetInfo(SET_P2P_EVENT_READY, &ready, 4);
  EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
  EXPECT_EQ(Drain(), std::vector<int>{13});
  // The asking peer can be negotiated with without a scan.
  auto con = Command(CONFIG_MODE_APPLY_PROFILE);
  con.GoIntentIdx = 7;
  con.WpsMethod = WIFI_DIRECT_WPSE_PBC_MODE;
  con.nNumOfDeviceName = con.nNumOfMacAddr = 1;
  const uint8_t tablet[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x04};
  memcpy(con.MacAddrList[0], tablet, 6);
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&con), VOWL_ERROR_SUCCESS);
}

// A peer with a keypad asks this device to show a PIN (event 13, naming itself): the PIN the
// client shows is taken only then, and the peer's user types the latest one shown; the peer
// then negotiates with it and the group forms as after any negotiation.
TEST_F(SimP2pLink, APeerThatAskedForAPinTypesTheOneShownAndTheGroupForms) {
  ASSERT_NO_FATAL_FAILURE(Load(std::string(kLinkPeers) + kAskingPeers));
  auto show = Command(CONFIG_MODE_SET_GO_WPS);
  show.WpsMethod = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
  memcpy(show.PIN, "12345670", 8);
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&show), 0);  // nobody asked
  Advance(3000);
  EXPECT_EQ(Drain(), std::vector<int>{11});  // the tablet's request first
  Advance(1000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{13});
  const char* name = reinterpret_cast<const char*>(B(recs[0]) + WFD_CONNREQ_NAME);
  EXPECT_EQ(std::string(name, U32(recs[0], WFD_CONNREQ_NAMELEN)), "Pad");
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 5);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&show), VOWL_ERROR_SUCCESS);
  Advance(2000);
  memcpy(show.PIN, "87654325", 8);  // renewed before the peer's user typed it
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&show), VOWL_ERROR_SUCCESS);
  Advance(4999);
  EXPECT_TRUE(Drain().empty());
  Advance(1 + 2000);  // typed; the negotiation takes its 2 s
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  EXPECT_EQ(U32(recs[0], WFD_GONEGO_WPSMETHOD), WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(B(recs[0]) + WFD_GONEGO_PIN), 8), "87654325");
  EXPECT_EQ(B(recs[0])[WFD_GONEGO_PEERMAC + 5], 5);
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 22}));  // the pad (intent 7, as this device) owns
  ASSERT_EQ(recs[0].u.Group.chNumOfMyGroup, 2);
  EXPECT_EQ(std::string(recs[0].u.Group.Entry[1].chDeviceName, recs[0].u.Group.Entry[1].ulStringLen), "Pad");
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&show), 0);  // answered: no one waits for a PIN now
}

// As a client of the TV's group, a discovered device is invited: it answers and joins the
// group (the group list with it, then the success marker); one that refuses leaves the
// group as it was.
TEST_F(SimP2pLink, AnInvitedPeerJoinsTheGroupThisDeviceIsIn) {
  Enable();
  auto invite = [&](uint8_t last) {
    auto cmd = Command(CONFIG_MODE_APPLY_PROFILE);  // both counts 0: an invitation
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
    memcpy(cmd.MacAddrList[0], mac, 6);
    return VOWL_SetWifiDirectWpseConfig(&cmd);
  };
  EXPECT_EQ(invite(1), 0);  // no group to invite into
  Negotiate(2, 7, WIFI_DIRECT_WPSE_PBC_MODE);  // the TV insists on owning
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  Drain();
  EXPECT_EQ(invite(2), 0);  // the owner is in the group already
  ASSERT_EQ(invite(1), VOWL_ERROR_SUCCESS);
  Advance(1000 + 2499);
  EXPECT_TRUE(Drain().empty());
  Advance(1);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 22}));
  const auto& g = recs[0].u.Group;
  ASSERT_EQ(g.chNumOfMyGroup, 3);
  EXPECT_EQ(g.Entry[1].nRule, 1);  // the TV owns, the phone follows it as a client
  EXPECT_EQ(std::string(g.Entry[2].chDeviceName, g.Entry[2].ulStringLen), "Phone");
  EXPECT_EQ(g.Entry[2].nRule, 2);
  EXPECT_EQ(g.Entry[2].IpAddrs[2], 173);
  EXPECT_NE(g.Entry[2].IpAddrs[3], g.Entry[0].IpAddrs[3]);  // an address of its own
  EXPECT_NE(g.Entry[2].IpAddrs[3], g.Entry[1].IpAddrs[3]);
  EXPECT_EQ(invite(1), 0);  // a member already
  ASSERT_EQ(invite(3), VOWL_ERROR_SUCCESS);  // the shy one says no
  Advance(1000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{21});
  EXPECT_EQ(U32(recs[0], WFD_ERROR_CODE), 7u);
  Advance(5000);
  EXPECT_TRUE(Drain().empty());  // the group stays as it was
  WIFIDIRECT_IP_INFO ip;
  EXPECT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  // Leaving the group forgets who else was in it.
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{10, 6, 2}));
  EXPECT_EQ(recs[1].u.Group.chNumOfMyGroup, 1);
}

// A group's owner takes a free peer in without a negotiation: the peer is invited and runs
// WPS with the owner's registrar by the method chosen, then joins (the group list with it,
// then the success marker).  A refusal or a wrong PIN leaves the group as it was.
TEST_F(SimP2pLink, AGroupOwnerTakesAFreePeerInByTheMethodChosen) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\n"
                               "[Peer1]\nName=Tv\nMAC=02:11:22:33:44:02\nPin=11112222\n"
                               "[Peer2]\nName=Shy\nMAC=02:11:22:33:44:03\nRejects=1\n"
                               "[Peer3]\nName=Pad\nMAC=02:11:22:33:44:04\n"
                               "[Peer4]\nName=Lamp\nMAC=02:11:22:33:44:05\n"));
  EXPECT_EQ(ScanNames(), "Phone Tv Shy Pad Lamp");
  auto go = Command(CONFIG_MODE_APPLY_PROFILE);
  go.GoIntentIdx = 16;
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
  Advance(1000);
  Drain();
  struct Case {
    const char* what;
    uint8_t peer;
    ULONG method;
    const char* pin;
    ULONG ms;                 // from the command to the last event
    std::vector<int> events;  // after it
    const char* group;        // the group list of event 6
  } cases[] = {
      {"push button", 1, WIFI_DIRECT_WPSE_PBC_MODE, "\0\0\0\0\0\0\0", 3500, {6, 22}, "me:1 Phone:2"},
      {"refused by its user", 3, WIFI_DIRECT_WPSE_PBC_MODE, "\0\0\0\0\0\0\0", 1000, {21}, nullptr},
      {"not the PIN it shows", 2, WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC, "12345670", 2500, {4, 21}, nullptr},
      {"the PIN it shows", 2, WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC, "11112222", 3500, {6, 22}, "me:1 Phone:2 Tv:2"},
      {"the PIN shown here, typed", 4, WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC, "12345670", 8500, {6, 22},
       "me:1 Phone:2 Tv:2 Pad:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Connect(c.peer, c.method, c.pin), VOWL_ERROR_SUCCESS);
    Advance(c.ms - 1);
    EXPECT_TRUE(Drain().empty());
    Advance(1);
    std::vector<WIFIDIRECT_STATUS> recs;
    ASSERT_EQ(Drain(&recs), c.events);
    if (c.group) {
      EXPECT_EQ(Group(recs[0]), c.group);
      const auto& g = recs[0].u.Group;
      const int last = g.chNumOfMyGroup - 1;
      EXPECT_EQ(g.Entry[last].IpAddrs[3], last + 1);  // the owner is .1, its clients .2, .3 ...
    } else if (c.events.back() == 21) {
      EXPECT_EQ(U32(recs.back(), WFD_ERROR_CODE), c.peer == 3 ? 7u : 3u);
    }
  }
  EXPECT_EQ(Connect(1, WIFI_DIRECT_WPSE_PBC_MODE), 0);  // a member already
  // The enter-PIN method without a PIN: the peer asks for it first, the group stays.
  ASSERT_EQ(Connect(5, WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC), VOWL_ERROR_SUCCESS);
  Advance(500);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{11});
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 5);
  WIFIDIRECT_IP_INFO ip;
  EXPECT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  // The members are not found as free devices; the ones left are.
  EXPECT_EQ(ScanNames(), "Shy Lamp");
  // The group's end frees its clients.
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{10, 9, 6, 2}));
  EXPECT_EQ(Listed(recs[3]), "Phone Tv Shy Pad Lamp");
}

// An owner after a negotiation takes a further peer in beside its first client.
TEST_F(SimP2pLink, AnOwnerAfterANegotiationTakesAFurtherPeerIn) {
  Enable();
  Negotiate(1, 9, WIFI_DIRECT_WPSE_PBC_MODE);  // above the phone's 3
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  Drain();
  ASSERT_EQ(Connect(2, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);  // the TV, intent 15
  Advance(3500);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 22}));
  EXPECT_EQ(Group(recs[0]), "me:1 Phone:2 Tv:2");
  EXPECT_EQ(recs[0].u.Group.Entry[2].IpAddrs[3], 3);
}

// The peers stay where the groups put them: joining a peer's group lists its members, a
// device invited into it stays in it, and discovery lists each device where it is, leaving
// out the group this device is in.  Leaving lets a peer's group go on with its members; one
// left without members ends.
TEST_F(SimP2pLink, GroupsKeepTheirMembersAndDiscoveryListsEachDeviceWhereItIs) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=Printer\nMAC=02:11:22:33:44:01\nOwner=1\n"
                               "[Peer1]\nName=Scanner\nMAC=02:11:22:33:44:02\nJoins=Printer\n"
                               "[Peer2]\nName=Phone\nMAC=02:11:22:33:44:03\n"
                               "[Peer3]\nName=Tv\nMAC=02:11:22:33:44:04\nIntent=15\n"));
  EXPECT_EQ(ScanNames(), "Printer(2) Scanner Phone Tv");
  EXPECT_EQ(Connect(2, WIFI_DIRECT_WPSE_PBC_MODE), 0);  // the printer answers for its member
  // Joining the printer's group: its member is listed with it.
  ASSERT_EQ(Connect(1, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  Advance(2000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  EXPECT_EQ(B(recs[0])[WFD_GONEGO_RULE], 2);
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 22}));
  EXPECT_EQ(Group(recs[0]), "me:2 Printer:1 Scanner:2");
  // The phone invited joins the printer's group, and is no free device in the next scan.
  auto invite = Command(CONFIG_MODE_APPLY_PROFILE);
  const uint8_t phone[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x03};
  memcpy(invite.MacAddrList[0], phone, 6);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&invite), VOWL_ERROR_SUCCESS);
  Advance(3500);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 22}));
  EXPECT_EQ(Group(recs[0]), "me:2 Printer:1 Scanner:2 Phone:2");
  EXPECT_EQ(ScanNames(), "Tv");
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&invite), 0);  // a member already
  // Left: the printer's group goes on with both members.
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{10, 6, 2}));
  EXPECT_EQ(Listed(recs[2]), "Printer(3) Scanner Phone Tv");
  // The TV's group, formed with this device, ends when this device leaves it alone.
  ASSERT_EQ(Connect(4, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  Advance(2000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  Drain();
  EXPECT_EQ(ScanNames(), "Printer(3) Scanner Phone");
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{10, 6, 2}));
  EXPECT_EQ(Listed(recs[2]), "Printer(3) Scanner Phone Tv");
  EXPECT_EQ(recs[2].u.Discovery.Entry[3].nRule, 2);
}

// A member's address stays with it while it is in the group: renewing this device's lease
// moves only its own address, past the ones the members hold.
TEST_F(SimP2pLink, RenewingTheOwnLeaseLeavesTheMembersAddresses) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=Printer\nMAC=02:11:22:33:44:01\nOwner=1\n"
                               "[Peer1]\nName=Scanner\nMAC=02:11:22:33:44:02\nJoins=Printer\n"));
  EXPECT_EQ(ScanNames(), "Printer(2) Scanner");
  ASSERT_EQ(Connect(1, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  Advance(2000);
  WIFIDIRECT_STATUS formed;
  ASSERT_EQ(GroupFormed(&formed), "me:2 Printer:1 Scanner:2");
  std::vector<WIFIDIRECT_STATUS> recs;
  auto hosts = [](const WIFIDIRECT_STATUS& st) {
    std::vector<int> out;
    for (int i = 0; i < st.u.Group.chNumOfMyGroup; ++i) out.push_back(st.u.Group.Entry[i].IpAddrs[3]);
    return out;
  };
  EXPECT_EQ(hosts(formed), (std::vector<int>{2, 1, 3}));
  for (const std::vector<int>& next : {std::vector<int>{4, 1, 3}, std::vector<int>{5, 1, 3}}) {
    ASSERT_EQ(VOWL_RenewIPAddr(), VOWL_ERROR_SUCCESS);
    recs.clear();
    ASSERT_EQ(Drain(&recs), std::vector<int>{6});
    EXPECT_EQ(hosts(recs[0]), next);
    WIFIDIRECT_IP_INFO ip;
    ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(ip.IpAddress[3], next[0]);
  }
}

// A negotiation whose result is dropped (an enter-PIN connect without a PIN replaces it)
// leaves the device free: a peer's request falls due and is delivered.
TEST_F(SimP2pLink, ADroppedNegotiationLeavesTheDeviceFreeForRequests) {
  ASSERT_NO_FATAL_FAILURE(Load(std::string(kLinkPeers) + "[Peer3]\nName=Tablet\nMAC=02:11:22:33:44:04\nRequestMs=6000\n"));
  EXPECT_EQ(ScanNames(), "Phone Tv Shy Tablet");
  ASSERT_EQ(Connect(1, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Connect(1, WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC), VOWL_ERROR_SUCCESS);
  Advance(1000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{11});  // the phone asks for its PIN to be typed
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 1);
  Advance(4000);  // 6.5 s: the tablet's request is due
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{11});
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 4);
}

// The group owner's pass phrase is the running group's: the one the group was started with,
// not the stored default a new group starts with.
TEST_F(SimP2p, TheOwnersPassphraseIsTheRunningGroups) {
  Enable();
  auto key = [] {
    BYTE block[68] = {};
    EXPECT_EQ(VOWL_ReadWiFiDirectDefaultWPAPSK(block), VOWL_ERROR_SUCCESS);
    uint32_t len = 0;
    memcpy(&len, block + 64, 4);
    return std::string(reinterpret_cast<char*>(block), std::min<uint32_t>(len, 64));
  };
  const std::string stored = key();
  auto go = Command(CONFIG_MODE_APPLY_PROFILE);
  go.GoIntentIdx = 16;
  const std::string mine = "wizard-key-42";
  ASSERT_NE(mine, stored);
  memcpy(go.Key, mine.data(), mine.size());
  go.KeyLength = (ULONG)mine.size();
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
  Advance(1000);
  Drain();
  EXPECT_EQ(key(), mine);
  auto stop = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&stop), VOWL_ERROR_SUCCESS);
  Drain();
  EXPECT_EQ(key(), stored);  // no group: the default again
}

// A peer's request that falls while this device is in a group is turned away; the peer asks
// again until the device is free.  A group formed and left before the request is due does
// not lose it.
TEST_F(SimP2pLink, APeersRequestWaitsUntilTheDeviceIsFree) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=Tablet\nMAC=02:11:22:33:44:04\nRequestMs=3000\n"
                               "[Peer1]\nName=Pad\nMAC=02:11:22:33:44:05\nRequestMs=20000\n"));
  auto go = Command(CONFIG_MODE_APPLY_PROFILE);
  go.GoIntentIdx = 16;
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
  Advance(1000);
  EXPECT_EQ(Drain(), (std::vector<int>{6, 8, 16, 22}));
  Advance(9000);  // the tablet asks at 3 s and again at 8 s: turned away
  EXPECT_TRUE(Drain().empty());
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Drain(), (std::vector<int>{10, 9, 6}));
  Advance(2999);
  EXPECT_TRUE(Drain().empty());
  Advance(1);  // 13 s: free now
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{11});
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 4);
  // A group started and left before the pad's request is due.
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&go), VOWL_ERROR_SUCCESS);
  Advance(1000);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  Drain();
  Advance(6000);  // 20 s
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{11});
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 5);
}

// A connection asked for while the group with another peer is still forming waits for it:
// once this device owns the group that came up, the second peer is taken in; where the forming
// fails instead, that peer asks again once the device is free.
TEST_F(SimP2pLink, AConnectionAskedWhileAGroupFormsFollowsTheGroup) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=First\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0080\n"
                               "[Peer1]\nName=Second\nMAC=02:11:22:33:44:02\nIntent=3\nConfigMethods=0x0080\n"
                               "[Peer2]\nName=Boss\nMAC=02:11:22:33:44:03\nIntent=15\n"
                               "[Peer3]\nName=Third\nMAC=02:11:22:33:44:04\nIntent=3\nConfigMethods=0x0080\n"));
  EXPECT_EQ(ScanNames(), "First Second Boss Third");
  // Connects to one peer and, while the negotiation runs, to another (and, once it is told,
  // to a third); the client's part of the group's forming is done.  Returns the last group
  // list told.
  auto formWhileAnotherWaits = [&](uint8_t first, uint8_t second, uint8_t third = 0) {
    EXPECT_EQ(Connect(first, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
    Advance(500);
    EXPECT_EQ(Connect(second, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
    Advance(1500);
    std::vector<WIFIDIRECT_STATUS> recs;
    EXPECT_EQ(Drain(&recs), std::vector<int>{3});
    if (recs.size() != 1) return std::string();
    if (third) {
      EXPECT_EQ(Connect(third, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
    }
    RunWpsAndUseCredential(recs[0]);
    Advance(20000);
    recs.clear();
    Drain(&recs);
    std::string group;
    for (const auto& st : recs)
      if (st.WifiDirectStatus == 6) group = Group(st);
    return group;
  };
  EXPECT_EQ(formWhileAnotherWaits(1, 2, 4), "me:1 First:2 Second:2 Third:2");

  // A negotiation this device loses (the boss owns the group): the waiting peer is not lost,
  // it asks again once the device has left that group.
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  Advance(1000);
  Drain();
  EXPECT_EQ(formWhileAnotherWaits(3, 1).rfind("me:2 Boss:1", 0), 0u);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  Drain();
  Advance(6000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{11}) << "the waiting peer did not ask again";
  EXPECT_EQ(B(recs[0])[WFD_CONNREQ_MAC + 5], 1);
}

TEST_F(SimP2pLink, ConnectionSharingIsTheSystemsAndSurvivesTheLibrary) {
  EXPECT_EQ(VOWL_IsEnableICS(), 0);
  ASSERT_TRUE(SIM_SetConnectionSharing(TRUE));
  EXPECT_EQ(VOWL_IsEnableICS(), 1);
  SIM_Reset();
  EXPECT_EQ(VOWL_IsEnableICS(), 1);
  ASSERT_TRUE(SIM_SetConnectionSharing(FALSE));
  EXPECT_EQ(VOWL_IsEnableICS(), 0);
}

// Addresses: renewing gives a fresh lease on the current link, the own group's DHCP server
// follows connection sharing, and both are kept in the state.
TEST_F(SimP2pLink, RenewalAndTheDhcpServerMoveTheAddresses) {
  Enable();
  EXPECT_EQ(VOWL_RenewIPAddr(), 0);  // no link
  // As the client of the TV's group.
  Negotiate(2, 7, WIFI_DIRECT_WPSE_PBC_MODE);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_EQ(VOWL_SetWPSMode(WpsFor(recs[0])), 1);
  Advance(1500);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{5});
  std::vector<uint8_t> payload(B(recs[0]) + 4, B(recs[0]) + sizeof recs[0]);
  ASSERT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(payload[0], payload.data() + 4), VOWL_ERROR_SUCCESS);
  Advance(3000);
  Drain();
  WIFIDIRECT_IP_INFO ip;
  ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  const BYTE first[4] = {192, 168, 173, 2}, renewed[4] = {192, 168, 173, 3};
  EXPECT_EQ(memcmp(ip.IpAddress, first, 4), 0);
  ASSERT_EQ(VOWL_RenewIPAddr(), VOWL_ERROR_SUCCESS);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{6});  // the group list carries the new address
  EXPECT_EQ(memcmp(recs[0].u.Group.Entry[0].IpAddrs, renewed, 4), 0);
  ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(memcmp(ip.IpAddress, renewed, 4), 0);
  EXPECT_EQ(VOWL_SetWifiDirectIP(renewed), VOWL_ERROR_SUCCESS);
  WLAN_STATUS st;
  memset(&st, 0, sizeof st);
  WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
  VOWL_QueryWLANStatus(&st, q);
  EXPECT_EQ(memcmp(st.ipAddress, renewed, 4), 0);  // the main window's address follows
  ASSERT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(memcmp(ip.IpAddress, renewed, 4), 0);  // kept in the state
  auto off = Command(CONFIG_MODE_DISCONNECT);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&off), VOWL_ERROR_SUCCESS);
  Drain();
  EXPECT_EQ(VOWL_RenewIPAddr(), 0);

  // As the owner of a group with the phone: the DHCP server with sharing hands out the
  // sharing's range, and the group list shows the client's new address.
  Negotiate(1, 9, WIFI_DIRECT_WPSE_PBC_MODE);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_EQ(VOWL_SetWPSMode(WpsFor(recs[0])), 1);
  Advance(1500);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{5});
  payload.assign(B(recs[0]) + 4, B(recs[0]) + sizeof recs[0]);
  ASSERT_EQ(VOWL_ConnectWPSProfileWithWifiDirectWpse(payload[0], payload.data() + 4), VOWL_ERROR_SUCCESS);
  Advance(3000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 8, 16, 22}));
  EXPECT_EQ(recs[0].u.Group.Entry[1].IpAddrs[2], 173);
  struct Case { BOOL sharing; uint8_t range; } cases[] = {{TRUE, 137}, {FALSE, 173}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sharing);
    ASSERT_EQ(VOWL_EnableDhcpServer(c.sharing), VOWL_ERROR_SUCCESS);
    recs.clear();
    ASSERT_EQ(Drain(&recs), std::vector<int>{6});
    EXPECT_EQ(recs[0].u.Group.Entry[0].IpAddrs[2], c.range);  // the owner
    EXPECT_EQ(recs[0].u.Group.Entry[1].IpAddrs[2], c.range);  // its client
    ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(ip.IpAddress[2], c.range);
  }
  // The same setting again changes nothing; it survives the library.
  ASSERT_EQ(VOWL_EnableDhcpServer(TRUE), VOWL_ERROR_SUCCESS);
  Drain();
  ASSERT_EQ(VOWL_EnableDhcpServer(TRUE), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(Drain().empty());
  ASSERT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(ip.IpAddress[2], 137);
  ASSERT_EQ(VOWL_DisableDhcpServer(), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(ip.IpAddress[2], 173);
}

// The driver's rarer events, each on its scenario key: a legacy peer's ad hoc link (7), the
// persistent group a peer has forgotten (12, its entry deleted by the client), the mode
// switches (14, 15) and the certification-test marker (20), timed from the switch-on.
TEST_F(SimP2p, RareEventsFollowTheirScenarioKeys) {
  ASSERT_EQ(SIM_LoadScenarioText(
                "[World]\nWiFiDirectConcurrentMs=3000\nWiFiDirectStationMs=5000\nWiFiDirectCertTestMs=1000\n"
                "[Adapter0]\nDescription=A\nHardwareID=HW\nMAC=00:0C:43:30:72:01\n"
                "[Peer0]\nName=OldCam\nMAC=02:11:22:33:44:01\nAdhocMs=2000\nAdhocChannel=11\n"
                "[Peer1]\nName=Phone\nMAC=02:11:22:33:44:02\nIntent=3\nPersistentGroup=1\nForgotGroup=1\n"),
            1);
  // A fresh state: the scenario's persistent group is what the library holds.
  const std::string tmpl = simtest::TestFolder("p2p");
  ASSERT_FALSE(tmpl.empty());
  setenv("VOSIM_STATE_DIR", tmpl.c_str(), 1);
  ASSERT_EQ(SIM_ReloadState(), 2);
  ASSERT_EQ(VOWL_AdapterSelect(&adapter_, nullptr, nullptr), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_InitWifiDirect(event_), VOWL_ERROR_SUCCESS);
  Enable();
  std::vector<WIFIDIRECT_STATUS> recs;
  Advance(1000);
  EXPECT_EQ(Drain(), std::vector<int>{20});
  Advance(1000);
  ASSERT_EQ(Drain(&recs), std::vector<int>{7});
  const auto* b = reinterpret_cast<const uint8_t*>(&recs[0]);
  EXPECT_EQ(b[WFD_ADHOC_CHANNEL], 11);
  uint32_t len;
  memcpy(&len, b + WFD_ADHOC_SSID, 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + WFD_ADHOC_SSID + 4), len), "OldCam");
  // A group formed meanwhile does not hold the mode switches back.
  auto scan = Command(CONFIG_MODE_SCAN);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&scan), VOWL_ERROR_SUCCESS);
  Advance(1000);
  EXPECT_EQ(Drain(), (std::vector<int>{1, 14}));
  Advance(500);
  Drain();
  // The phone has forgotten the persistent group: the reinvocation fails first, then a new
  // group is negotiated.
  auto con = Command(CONFIG_MODE_APPLY_PROFILE);
  con.GoIntentIdx = 9;
  con.WpsMethod = WIFI_DIRECT_WPSE_PBC_MODE;
  con.nNumOfDeviceName = con.nNumOfMacAddr = 1;
  const uint8_t phone[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x02};
  memcpy(con.MacAddrList[0], phone, 6);
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&con), VOWL_ERROR_SUCCESS);
  Advance(1500);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{15}));
  Advance(500);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{12, 3}));
  EXPECT_EQ(memcmp(recs[0].u.raw, phone, 6), 0);
  EXPECT_EQ(VOWL_DeleteWifiDirectWpsePerstEntry(nullptr), 0);
  ASSERT_EQ(VOWL_DeleteWifiDirectWpsePerstEntry(recs[0].u.raw), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(VOWL_DeleteWifiDirectWpsePerstEntry(recs[0].u.raw), 0);  // already gone
  // Gone for good: the next attempt negotiates at once.
  ASSERT_EQ(SIM_ReloadState(), 1);
  auto off = Command(CONFIG_MODE_DISCONNECT);
  VOWL_SetWifiDirectWpseConfig(&off);
  Drain();
  ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&con), VOWL_ERROR_SUCCESS);
  Advance(2000);
  EXPECT_EQ(Drain(), std::vector<int>{3});
  // Switched off, nothing timed comes any more.
  ASSERT_EQ(VOWL_DisableWifiDirect(), VOWL_ERROR_SUCCESS);
  Drain();
  Advance(10000);
  EXPECT_TRUE(Drain().empty());
}

// A PIN shown names the peer it is for: two peers ask 300 ms apart, and each types only the
// PIN shown to it.  A PIN withdrawn (its request ended) lets nothing join: its peer's typing is
// refused, and the peer does not ask again.
TEST_F(SimP2pLink, APinShownIsForThePeerItNamesAndAWithdrawnOneLetsNothingJoin) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=PinA\nMAC=02:11:22:33:44:0A\nIntent=3\nRequestMs=3000\nRequestPin=1\n"
                               "[Peer1]\nName=PinB\nMAC=02:11:22:33:44:0B\nIntent=3\nRequestMs=3300\nRequestPin=1\n"));
  Advance(3300);
  EXPECT_EQ(Drain(), (std::vector<int>{13, 13}));
  EXPECT_EQ(ShowPin(0x0C, "12345670"), 0);  // nobody of that address asked
  ASSERT_EQ(ShowPin(0x0A, "12345670"), VOWL_ERROR_SUCCESS);
  Advance(4000);
  ASSERT_EQ(ShowPin(0x0A, "87654325"), VOWL_ERROR_SUCCESS);  // renewed on PinA's page: still PinA's
  Advance(4000);
  EXPECT_TRUE(Drain().empty()) << "a peer typed a PIN that was not its own";
  // PinA's request ends before its user typed the PIN: withdrawn, it lets nothing join.
  ASSERT_EQ(ShowPin(0x0A, "\0\0\0\0\0\0\0"), VOWL_ERROR_SUCCESS);
  Advance(2000);
  EXPECT_TRUE(Drain().empty()) << "a withdrawn PIN was used";
  EXPECT_EQ(ShowPin(0x0A, "87654325"), 0) << "PinA waits for no PIN any more";
  // PinB's own PIN, then: PinB types it and negotiates with it.
  ASSERT_EQ(ShowPin(0x0B, "11112222"), VOWL_ERROR_SUCCESS);
  Advance(5000 + 2000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  EXPECT_EQ(B(recs[0])[WFD_GONEGO_PEERMAC + 5], 0x0B);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(B(recs[0]) + WFD_GONEGO_PIN), 8), "11112222");
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  Drain();
  Advance(30000);
  EXPECT_EQ(Drain(), std::vector<int>{}) << "PinA asked again after its request was ended";
}

// A peer's user types the PIN shown when its scenario says: a slow one's typing then starts
// the negotiation; one that types after the page withdrew the PIN (its time passed) is
// refused, and asks no more.
TEST_F(SimP2pLink, APeersUserTypesThePinWhenItsScenarioSaysAndTypingAWithdrawnPinIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=Late\nMAC=02:11:22:33:44:0B\nIntent=3\nRequestMs=1000\nRequestPin=1\n"
                               "TypesPinMs=125000\n"
                               "[Peer1]\nName=Slow\nMAC=02:11:22:33:44:0A\nIntent=3\nRequestMs=2000\nRequestPin=1\n"
                               "TypesPinMs=9000\n"));
  Advance(1000);
  EXPECT_EQ(Drain(), std::vector<int>{13});
  ASSERT_EQ(ShowPin(0x0B, "12345670"), VOWL_ERROR_SUCCESS);
  Advance(1000);
  EXPECT_EQ(Drain(), std::vector<int>{13});
  ASSERT_EQ(ShowPin(0x0A, "87654325"), VOWL_ERROR_SUCCESS);
  Advance(8999 + 2000);
  EXPECT_TRUE(Drain().empty()) << "Slow typed before its time";
  Advance(1);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  EXPECT_EQ(B(recs[0])[WFD_GONEGO_PEERMAC + 5], 0x0A);
  Advance(20000);  // no WPS follows: the group never comes up
  Drain();
  Advance(121000 - 33000);
  ASSERT_EQ(ShowPin(0x0B, "\0\0\0\0\0\0\0"), VOWL_ERROR_SUCCESS);  // Late's page's time has passed
  Advance(5000 + 60000);
  EXPECT_TRUE(Drain().empty()) << "a PIN typed after it was withdrawn was taken";
  EXPECT_EQ(ShowPin(0x0B, "12345670"), 0) << "Late waits for no PIN any more";
}

// A client of another device's group that negotiates with a further peer leaves that group
// first and says so (the group list of the own device alone, then the devices around); the
// negotiation that is never answered then ends in its error, with no group to end.
TEST_F(SimP2pLink, AClientThatNegotiatesWithAnotherPeerLeavesItsGroupAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(Load(std::string(kLinkPeers) + "[Peer3]\nName=Mute\nMAC=02:11:22:33:44:04\nIntent=3\nStopsAnswering=1\n"));
  Negotiate(2, 7, WIFI_DIRECT_WPSE_PBC_MODE);  // the TV insists on owning
  EXPECT_EQ(GroupFormed(), "me:2 Tv:1");
  ASSERT_EQ(Connect(4, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 2}));
  EXPECT_EQ(Group(recs[0]), "me:0");
  EXPECT_EQ(Listed(recs[1]), "Phone Tv Shy Mute");
  WIFIDIRECT_IP_INFO ip;
  EXPECT_NE(VOWL_GetWifiDirectIP(&ip), VOWL_ERROR_SUCCESS) << "still an address of the group left";
  Advance(8000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{21});
  EXPECT_EQ(U32(recs[0], WFD_ERROR_CODE), 4u);
}

// Peers that leave: one goes out of reach while it waits for its request (the devices around
// without it), one leaves the group it joined (the group list without it; a negotiated group
// ends with its last client), and one stops answering in the middle of a negotiation (given
// up: error 4).
TEST_F(SimP2pLink, PeersLeaveDiscoveryAndTheGroupAndStopAnswering) {
  ASSERT_NO_FATAL_FAILURE(Load("[Peer0]\nName=Goer\nMAC=02:11:22:33:44:01\nRequestMs=1000\nLeaveMs=2000\n"
                               "[Peer1]\nName=Stayer\nMAC=02:11:22:33:44:02\nIntent=3\nConfigMethods=0x0080\n"
                               "LeaveGroupMs=4000\n"
                               "[Peer2]\nName=Mute\nMAC=02:11:22:33:44:03\nIntent=3\nStopsAnswering=1\n"));
  Advance(1000);
  EXPECT_EQ(Drain(), std::vector<int>{11});
  Advance(1000);
  std::vector<WIFIDIRECT_STATUS> recs;
  ASSERT_EQ(Drain(&recs), std::vector<int>{2});
  EXPECT_EQ(Listed(recs[0]), "Stayer Mute");
  EXPECT_EQ(ScanNames(), "Stayer Mute");
  EXPECT_EQ(Connect(1, WIFI_DIRECT_WPSE_PBC_MODE), 0) << "a peer out of reach was connected to";
  // The stayer joins this device's group, then leaves it: the negotiated group ends.
  ASSERT_EQ(Connect(2, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  Advance(2000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{3});
  ASSERT_NO_FATAL_FAILURE(RunWpsAndUseCredential(recs[0]));
  Advance(1000);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{6, 8, 16, 22}));
  EXPECT_EQ(Group(recs[0]), "me:1 Stayer:2");
  Advance(3999);
  EXPECT_TRUE(Drain().empty());
  Advance(1);
  recs.clear();
  ASSERT_EQ(Drain(&recs), (std::vector<int>{10, 9, 6, 2}));
  EXPECT_EQ(Group(recs[2]), "me:0");
  EXPECT_EQ(Listed(recs[3]), "Stayer Mute");
  // The mute peer takes the negotiation and never answers it.
  ASSERT_EQ(Connect(3, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS);
  Advance(7999);
  EXPECT_TRUE(Drain().empty());
  Advance(1);
  recs.clear();
  ASSERT_EQ(Drain(&recs), std::vector<int>{21});
  EXPECT_EQ(U32(recs[0], WFD_ERROR_CODE), 4u);
  EXPECT_EQ(Connect(2, WIFI_DIRECT_WPSE_PBC_MODE), VOWL_ERROR_SUCCESS) << "the device stayed busy";
}

}  // namespace
