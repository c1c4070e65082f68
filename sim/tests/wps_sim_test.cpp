// WPS runs of the simulated adapter: push button (success, overlap, walk time-out), PIN
// (accepted, wrong, never ending), registrar (the access point adopts the network), the
// hardware button and the device password ID the elements carry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

const char* kBase =
    "[World]\nOSCode=12\nConnectDelayMs=500\n[Adapter0]\nDescription=A\nHardwareID=HW\n"
    "[Network0]\nSSID=Home\nBSSID=00:1C:F0:30:00:01\nChannel=6\nSecurity=WPA2PSK\nCipher=AES\nKey=secretpass\nWPS=1\n";

class SimWps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("wps"));
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  void Start(const std::string& scenario) {
    ASSERT_EQ(SIM_LoadScenarioText(scenario.c_str()), 1);
    ADAPTER_INFO adapter{};
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter));
  }

  static WPS_MODE Pbc() {
    WPS_MODE m{};
    m.WpsMode = WPS_METHOD_PBC;
    m.ConfigMode = 1;
    return m;
  }
  static WPS_MODE Pin(const char* pin8, uint8_t config = 1) {
    WPS_MODE m{};
    m.WpsMode = WPS_METHOD_PIN;
    memcpy(m.PIN, pin8, 8);
    const uint8_t mac[6] = {0x00, 0x1C, 0xF0, 0x30, 0x00, 0x01};
    memcpy(m.Bssid, mac, 6);
    m.ConfigMode = config;
    return m;
  }

  ULONG Status() {
    ULONG s = 0xFFFFFFFF;
    EXPECT_EQ(VOWL_QueryWPSStatus(&s), 1);
    return s;
  }
  // Runs the clock until the run leaves its codes of progress (at most ms).
  ULONG RunUntilOver(uint32_t ms) {
    ULONG s = 0;
    for (uint32_t t = 0; t < ms; t += 100) {
      SIM_AdvanceTime(100);
      SIM_WaitIdle(5000);
      s = Status();
      ULONG code = s & 0x0FFFFFFF;
      if (code == 15 || code >= 0x101) return s;
    }
    return s;
  }
  bool Connected() {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    VOWL_QueryWLANStatus(&st, q);
    return st.status == VoStatus_Connected;
  }
};

TEST_F(SimWps, PushButtonWithOnePressedApHandsOutItsNetworkAndJoinsIt) {
  Start(std::string(kBase) + "WpsButton=1\n");
  ASSERT_EQ(VOWL_SetWPSMode(Pbc()), 1);
  EXPECT_EQ(Status(), 2u);  // scanning, no PIN bit
  EXPECT_EQ(RunUntilOver(5000), 15u);
  WPS_PROFILE p{};
  ASSERT_EQ(VOWL_QueryWPSProfile(&p), 1);
  ASSERT_EQ(p.ProfileCnt, 1u);
  EXPECT_EQ(std::string((const char*)p.Profile[0].SSID.Ssid, p.Profile[0].SSID.SsidLength), "Home");
  EXPECT_EQ(p.Profile[0].AuthType, 0x20u);
  EXPECT_EQ(p.Profile[0].EncrType, 0x08u);
  EXPECT_EQ(std::string((const char*)p.Profile[0].Key, p.Profile[0].KeyLength), "secretpass");
  ULONG ch = 0;
  ASSERT_EQ(VOWL_QueryWPSAPChannel(&ch), 1);
  EXPECT_EQ(ch, 6u);
  SIM_AdvanceTime(600);
  SIM_WaitIdle(5000);
  EXPECT_TRUE(Connected());
}

TEST_F(SimWps, PushButtonFailures) {
  // Two pressed access points: overlap.  None pressed: the walk time runs out.
  Start(std::string(kBase) + "WpsButton=1\n[Network1]\nSSID=Other\nBSSID=00:1C:F0:30:00:02\nWPS=1\nWpsButton=1\n");
  ASSERT_EQ(VOWL_SetWPSMode(Pbc()), 1);
  EXPECT_EQ(RunUntilOver(2000), 0x101u);

  SIM_Reset();
  Start(kBase);
  ASSERT_EQ(VOWL_SetWPSMode(Pbc()), 1);
  EXPECT_EQ(RunUntilOver(119000), 2u);
  EXPECT_EQ(RunUntilOver(2000), 0x102u);
  EXPECT_FALSE(Connected());
}

// The client ends a run that held the link by clearing its WPS flag and disconnecting the
// run: on systems with their own wireless service the service then connects the active
// profile again (as after radio on).  A disconnect with the flag still set (a failed run the
// user may start again) leaves the link to WPS; on older systems the utility reconnects by
// itself.
TEST_F(SimWps, EndingARunGivesTheLinkBackToTheActiveProfileOnNewerSystems) {
  const struct {
    int os;
    bool flagCleared;
    bool reconnects;
  } cases[] = {{12, true, true}, {10, true, true}, {12, false, false}, {9, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "os " << c.os << (c.flagCleared ? ", flag cleared" : ", flag set"));
    SIM_Reset();
    Start(kBase);
    SIM_SetOSCode(c.os);
    WLANPROFILE home = simtest::InfrastructureProfile("Home", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
    memcpy(home.chPskKey, "secretpass", 10);
    home.nPskKeyLen = 10;
    ASSERT_EQ(VOWL_WriteProfile(home.strProfileName, &home), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(VOWL_SetWLANProfile(&home), VOWL_ERROR_SUCCESS);
    SIM_AdvanceTime(600);
    SIM_WaitIdle(5000);
    ASSERT_TRUE(Connected());

    // A push-button run with no access point pressed, cancelled while it looks for one.
    ASSERT_EQ(VOWL_WriteWPSFlag(TRUE), 1);
    VOWL_WlanDisconnect();
    ASSERT_EQ(VOWL_SetWPSMode(Pbc()), 1);
    EXPECT_EQ(RunUntilOver(3000), 2u);
    if (c.flagCleared) {
      ASSERT_EQ(VOWL_WriteWPSFlag(FALSE), 1);
    }
    ASSERT_EQ(VOWL_WPSDisconnect(), 1);
    EXPECT_EQ(Status(), 1u);
    SIM_AdvanceTime(600);
    SIM_WaitIdle(5000);
    EXPECT_EQ(Connected(), c.reconnects);
  }
}

TEST_F(SimWps, PinRuns) {
  Start(std::string(kBase) + "WpsPin=12345670\nWpsPinPolicy=match\n");
  ASSERT_EQ(VOWL_SetWPSMode(Pin("11111111")), 1);
  EXPECT_EQ(RunUntilOver(5000), WPS_METHOD_PIN | 0x106u);  // wrong PIN
  SIM_AdvanceTime(200);
  SIM_WaitIdle(5000);
  EXPECT_EQ(Status(), WPS_METHOD_PIN | 0x204u);

  ASSERT_EQ(VOWL_SetWPSMode(Pin("12345670")), 1);
  EXPECT_EQ(RunUntilOver(5000), WPS_METHOD_PIN | 15u);

  SIM_Reset();
  Start(std::string(kBase) + "WpsPinPolicy=stall\n");
  ASSERT_EQ(VOWL_SetWPSMode(Pin("12345670")), 1);
  ULONG s = RunUntilOver(60000);
  EXPECT_EQ(s, WPS_METHOD_PIN | 17u);  // waits for the access point for ever
  ASSERT_EQ(VOWL_WPSDisconnect(), 1);
  EXPECT_EQ(Status(), WPS_METHOD_PIN | 1u);
}

TEST_F(SimWps, RegistrarRunMakesTheAccessPointAdoptTheGivenNetwork) {
  Start(std::string(kBase) + "WpsPin=12345670\n");
  WPS_PROFILE given{};
  given.ProfileCnt = 1;
  WPS_CREDENTIAL& c = given.Profile[0];
  c.SSID.SsidLength = 5;
  memcpy(c.SSID.Ssid, "NewAP", 5);
  c.AuthType = 0x20, c.EncrType = 0x08, c.KeyIndex = 1, c.KeyLength = 12;
  memcpy(c.Key, "newpassword1", 12);
  ASSERT_EQ(VOWL_SetWPSProfile(given), 1);
  ASSERT_EQ(VOWL_SetWPSMode(Pin("12345670", 2)), 1);
  EXPECT_EQ(RunUntilOver(5000), WPS_METHOD_PIN | 15u);
  SIM_AdvanceTime(600);
  SIM_WaitIdle(5000);
  EXPECT_TRUE(Connected());
  // The scan now shows the new name.
  ULONG size = 0x10000;
  std::vector<uint8_t> buf(size);
  SIM_AdvanceTime(2000);
  ASSERT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size), VOWL_ERROR_SUCCESS);
  auto* e = reinterpret_cast<NDIS_WLAN_BSSID_EX*>(buf.data() + 4);
  EXPECT_EQ(std::string((const char*)e->Ssid.Ssid, e->Ssid.SsidLength), "NewAP");
  IE_INFO ie{};
  ASSERT_EQ(VOWL_ParseInfoElement(e, &ie), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(ie.chDevPassId, "ID : 0x0000");  // its button is not pressed
}

// An access point advertises push button only while its button is pressed, else the PIN
// method; a scenario may fix the ID.
TEST_F(SimWps, DevicePasswordIdFollowsTheButton) {
  Start(std::string(kBase) +
        "[Network1]\nSSID=Pressed\nBSSID=00:1C:F0:30:00:02\nWPS=1\nWpsButton=1\n"
        "[Network2]\nSSID=Fixed\nBSSID=00:1C:F0:30:00:03\nWPS=1\nWpsDevPassId=0005\n");
  auto ids = [] {
    std::map<std::string, std::string> out;
    ULONG size = 0x10000;
    std::vector<uint8_t> buf(size);
    EXPECT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size),
              VOWL_ERROR_SUCCESS);
    ULONG count;
    memcpy(&count, buf.data(), 4);
    size_t off = 4;
    for (ULONG i = 0; i < count; ++i) {
      auto* e = reinterpret_cast<NDIS_WLAN_BSSID_EX*>(buf.data() + off);
      IE_INFO ie{};
      EXPECT_EQ(VOWL_ParseInfoElement(e, &ie), VOWL_ERROR_SUCCESS);
      out[std::string((const char*)e->Ssid.Ssid, e->Ssid.SsidLength)] = ie.chDevPassId;
      off += e->Length;
    }
    return out;
  };
  auto seen = ids();
  EXPECT_EQ(seen["Home"], "ID : 0x0000");
  EXPECT_EQ(seen["Pressed"], "ID : 0x0004");
  EXPECT_EQ(seen["Fixed"], "ID : 0x0005");
  // The pressed one is used up by a push-button run and goes back to the PIN method.
  ASSERT_EQ(VOWL_SetWPSMode(Pbc()), 1);
  EXPECT_EQ(RunUntilOver(5000), 15u);
  EXPECT_EQ(ids()["Pressed"], "ID : 0x0000");
}

TEST_F(SimWps, HardwareButtonAtScenarioTimeIsReadOnceAndStartsAPushButtonRun) {
  Start(std::string("[World]\nWpsButtonMs=3000\nWpsVersion=10\n") + (kBase + 8) + "WpsButton=1\n");
  ULONG v = 0, pressed = 9;
  ASSERT_EQ(VOWL_QueryWPSVersion(&v), 1);
  EXPECT_EQ(v, 0x10u);
  ASSERT_EQ(VOWL_QueryWPSHwPbc(&pressed), 1);
  EXPECT_EQ(pressed, 0u);
  SIM_AdvanceTime(3000);
  ASSERT_EQ(VOWL_QueryWPSHwPbc(&pressed), 1);
  EXPECT_EQ(pressed, 1u);
  ASSERT_EQ(VOWL_QueryWPSHwPbc(&pressed), 1);
  EXPECT_EQ(pressed, 0u);
  EXPECT_EQ(RunUntilOver(5000), 15u);
}

TEST(SimWpsScenario, BadWpsKeysAreRefused) {
  for (const char* bad : {"WpsPin=1234567\n", "WpsPin=12ab5678\n", "WpsPinPolicy=sometimes\n", "WpsDevPassId=zz\n",
                          "WpsCredential=Only,20\n"}) {
    std::string s = std::string(kBase) + bad;
    EXPECT_EQ(SIM_LoadScenarioText(s.c_str()), 0) << bad;
  }
}

}  // namespace
