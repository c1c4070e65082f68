// The simulated Wi-Fi Direct world as the client's exports see it, on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VoWLAPI.h"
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
    char tmpl[] = "/tmp/vosim-p2p-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    setenv("VOSIM_STATE_DIR", (std::string(tmpl) + "/state").c_str(), 1);
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    unsetenv("VOSIM_SCENARIO");
    SIM_Reset();
    ASSERT_EQ(SIM_LoadScenarioText(kScenario), 1);
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    ASSERT_EQ(VOWL_GetAvailableAdapters(list, 1), VOWL_ERROR_SUCCESS);
    adapter_ = list->Adapter[0];
    ASSERT_EQ(VOWL_AdapterSelect(&adapter_, nullptr, nullptr), VOWL_ERROR_SUCCESS);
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
  EXPECT_EQ(Drain(&recs), (std::vector<int>{6, 8, 22}));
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
  EXPECT_EQ(Drain(), (std::vector<int>{10, 9}));
  ASSERT_EQ(VOWL_ReadWiFiDirectGOssid(&ssid), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(ssid.SsidLength, 0u);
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

}  // namespace
