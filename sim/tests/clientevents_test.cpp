// The scenario keys that walk the client's rarer paths, through the simulated library on the
// virtual clock: the adapter pulled out and plugged in again, the hardware radio switch, the
// server's change-password request, and the station link kept in the concurrent mode while a
// Wi-Fi Direct group forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

const char kAdapter[] = "[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\nMAC=00:0C:43:30:72:01\n";
const char kOpen[] = "[Network0]\nSSID=LabOpen\nBSSID=00:1C:F0:20:00:01\nChannel=6\nSignal=-50\nSecurity=Open\n";

// How the test's client answers a change-password request (callback 20): the text it writes
// into the request's buffer and, when set, the new password it hands over (VOWL_WriteIDnPasswd)
// from inside the callback, before the buffer is read.
std::string g_currentAnswer;
std::string g_newInCallback;
void RecordAndAnswer(DWORD code, void* data, char* out) {
  simtest::RecordEvent(code, data, out);
  if (code != RS_CBS_CHANGE_PASSWORD_REQUEST) return;
  if (!g_newInCallback.empty()) VOWL_WriteIDnPasswd("", g_newInCallback.c_str());
  if (out) snprintf(out, 256, "%s", g_currentAnswer.c_str());
}

class SimClientEvents : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("clev")); }
  void TearDown() override { SIM_WaitIdle(5000); }

  void Start(const std::string& world, const std::string& more = "") {
    const std::string text = "[World]\nOSCode=12\nConnectDelayMs=2000\n" + world + kAdapter + kOpen + more;
    ASSERT_EQ(SIM_LoadScenarioText(text.c_str()), 1);
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_, RecordAndAnswer));
    simtest::Settle();
    simtest::TakeEvents();
  }
  // Only the clock moves: what happens, happens without an export being called.
  static void Clock(DWORD ms) {
    VoClock_Advance(ms);
    SIM_WaitIdle(5000);
  }
  static bool Has(const std::vector<DWORD>& v, DWORD code) { return std::find(v.begin(), v.end(), code) != v.end(); }
  static WLAN_STATUS Status() {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    VOWL_QueryWLANStatus(&st, q);
    return st;
  }
  static void Join(const char* ssid, ULONG auth = Ndis802_11AuthModeOpen, ULONG enc = Ndis802_11EncryptionDisabled,
                   const char* id = "", const char* password = "") {
    WLANPROFILE p = simtest::InfrastructureProfile(ssid, auth, enc);
    snprintf(p.chID, sizeof p.chID, "%s", id);
    snprintf(p.chPassword, sizeof p.chPassword, "%s", password);
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    simtest::Settle(2000);
  }
  ULONG Listed() {
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    VOWL_GetAvailableAdapters(list, 1);
    return list->count;
  }

  ADAPTER_INFO adapter_{};
};

}  // namespace

TEST_F(SimClientEvents, BadOrderOrValuesRejectTheScenario) {
  const char* bad[] = {
      "ReturnAdapterMs=5000\n",                      // no removal before it
      "RemoveAdapterMs=5000\nReturnAdapterMs=5000\n",  // not later
      "HwRadioOnMs=3000\n",
      "HwRadioOffMs=4000\nHwRadioOnMs=3000\n",
      "HwRadioOffMs=-1\n",
      "RemoveAdapterMs=soon\n",
      "WiFiDirectConcurrentLink=yes\n",
  };
  for (const char* keys : bad) {
    SCOPED_TRACE(keys);
    const std::string text = std::string("[World]\n") + keys + kAdapter;
    EXPECT_EQ(SIM_LoadScenarioText(text.c_str()), 0);
  }
  // An expired password belongs to an 802.1X network.
  const std::string psk = std::string("[World]\n") + kAdapter +
                          "[Network0]\nSSID=Psk\nSecurity=WPA2PSK\nKey=12345678\nPasswordExpired=1\n";
  EXPECT_EQ(SIM_LoadScenarioText(psk.c_str()), 0);
  const std::string good = std::string("[World]\nRemoveAdapterMs=1\nReturnAdapterMs=2\nHwRadioOffMs=1\n"
                                       "HwRadioOnMs=2\nWiFiDirectConcurrentLink=1\n") + kAdapter;
  EXPECT_EQ(SIM_LoadScenarioText(good.c_str()), 1);
}

TEST_F(SimClientEvents, TheAdapterLeavesAndComesBackAtTheScenarioTimes) {
  Start("RemoveAdapterMs=10000\nReturnAdapterMs=15000\n");
  Join("LabOpen");  // at 2000 ms
  ASSERT_EQ(Status().status, (ULONG)VoStatus_Connected);
  simtest::TakeEvents();
  Clock(7999);
  EXPECT_EQ(VOWL_IsDeviceExist(&adapter_), 1);
  Clock(1);
  const std::vector<DWORD> gone = simtest::TakeEvents();
  EXPECT_TRUE(Has(gone, RS_CBS_AU_STATUS_LINK_DOWN));
  EXPECT_EQ(VOWL_IsDeviceExist(&adapter_), 0);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_EQ(VOWL_AdapterSelect(&adapter_, simtest::RecordEvent, nullptr), 0);
  Clock(5000);
  EXPECT_EQ(VOWL_IsDeviceExist(&adapter_), 1);
  EXPECT_EQ(Listed(), 1u);
  ASSERT_EQ(VOWL_AdapterSelect(&adapter_, simtest::RecordEvent, nullptr), VOWL_ERROR_SUCCESS);
  Join("LabOpen");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
  // Each happens once: the adapter stays.
  Clock(60000);
  EXPECT_EQ(VOWL_IsDeviceExist(&adapter_), 1);
}

TEST_F(SimClientEvents, TheHardwareSwitchGoesOffAndOnAgain) {
  Start("HwRadioOffMs=5000\nHwRadioOnMs=9000\n");
  // A stored profile, joined: the active one.
  WLANPROFILE p = simtest::InfrastructureProfile("LabOpen");
  ASSERT_EQ(VOWL_WriteProfile(p.strProfileName, &p), VOWL_ERROR_SUCCESS);
  Join("LabOpen");  // at 2000 ms
  ASSERT_EQ(Status().status, (ULONG)VoStatus_Connected);
  BOOL hw = 7, sw = 7;
  Clock(2999);
  ASSERT_EQ(VOWL_QueryHWAndSWRadioState(&hw, &sw), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(hw, TRUE);
  simtest::TakeEvents();
  Clock(1);  // 5000 ms after the start
  EXPECT_TRUE(Has(simtest::TakeEvents(), RS_CBS_AU_STATUS_LINK_DOWN));
  VOWL_QueryHWAndSWRadioState(&hw, &sw);
  EXPECT_EQ(hw, FALSE);
  EXPECT_EQ(sw, TRUE);
  WLAN_STATUS st = Status();
  EXPECT_EQ(st.status, (ULONG)VoStatus_Disconnected);
  EXPECT_EQ(st.stateCode, 2u);  // hardware radio off
  Clock(4000);
  VOWL_QueryHWAndSWRadioState(&hw, &sw);
  EXPECT_EQ(hw, TRUE);
  // The system's wireless service makes the link to the active profile again.
  Clock(2000);
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
}

// The change takes two answers: the account's current password, which the client writes into
// the request's buffer, and the new one (VOWL_WriteIDnPasswd), in either order.  Only one who
// knows the current password changes it.
TEST_F(SimClientEvents, AnExpiredPasswordIsChangedBeforeTheLinkComesUp) {
  const struct {
    const char* what;
    const char* current;  // written into the buffer
    bool newFirst;        // the new password comes before the buffer is read
    bool changed;
  } cases[] = {
      {"current, then new", "old-pass", false, true},
      {"new, then current", "old-pass", true, true},
      {"a wrong current password", "guess", false, false},
      {"no current password", "", false, false},
  };
  const std::string corp =
      "[Network1]\nSSID=LabCorp\nBSSID=00:1C:F0:20:00:03\nChannel=11\nSecurity=WPA2\nIdentity=alice\n"
      "Password=old-pass\nPasswordExpired=1\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start("", corp);  // the scenario afresh: the account's password is "old-pass" again
    g_currentAnswer = c.current;
    g_newInCallback = c.newFirst ? "new-pass" : "";
    Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
    std::vector<DWORD> events = simtest::TakeEvents();
    EXPECT_TRUE(Has(events, RS_CBS_CHANGE_PASSWORD_REQUEST));
    if (!c.newFirst) {
      EXPECT_NE(Status().status, (ULONG)VoStatus_Connected);
      ASSERT_EQ(VOWL_WriteIDnPasswd("", "new-pass"), VOWL_ERROR_SUCCESS);
      simtest::Settle();
      events = simtest::TakeEvents();
    } else {
      simtest::Settle();
      for (DWORD e : simtest::TakeEvents()) events.push_back(e);
    }
    g_currentAnswer.clear();
    g_newInCallback.clear();
    EXPECT_EQ(Has(events, RS_CBS_CHANGE_PASSWORD_SUCCESS), c.changed);
    EXPECT_EQ(Has(events, RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED), !c.changed);
    EXPECT_EQ(Status().status == (ULONG)VoStatus_Connected, c.changed);
    if (c.changed) {
      // From now on the new password is the one: the old one is refused, the new one is not
      // asked to change again.
      Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
      EXPECT_TRUE(Has(simtest::TakeEvents(), RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED));
      Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "new-pass");
      EXPECT_FALSE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
      EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
    } else {
      // Nothing changed: the old password still opens the account, which still wants a new one.
      Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
      EXPECT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
    }
    SIM_WaitIdle(5000);
  }
}

// The answer to a change keeps the identity (it comes with an empty one): credentials written
// with an identity while the server waits (a one-time password) are the supplicant's, never
// the account's new password.
TEST_F(SimClientEvents, CredentialsWithAnIdentityAreNoNewPassword) {
  Start("", "[Network1]\nSSID=LabCorp\nChannel=11\nSecurity=WPA2\nIdentity=alice\nPassword=old-pass\n"
            "PasswordExpired=1\n");
  g_currentAnswer = "old-pass";
  Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
  ASSERT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
  ASSERT_EQ(VOWL_WriteIDnPasswd("alice", "otp-42"), VOWL_ERROR_SUCCESS);
  simtest::Settle();
  EXPECT_FALSE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_SUCCESS));
  EXPECT_NE(Status().status, (ULONG)VoStatus_Connected);
  ASSERT_EQ(VOWL_WriteIDnPasswd("", "new-pass"), VOWL_ERROR_SUCCESS);
  simtest::Settle();
  EXPECT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_SUCCESS));
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
  g_currentAnswer.clear();
}

TEST_F(SimClientEvents, AChangePasswordRequestLeftUnansweredTimesOut) {
  Start("", "[Network1]\nSSID=LabCorp\nChannel=11\nSecurity=WPA2\nIdentity=alice\nPassword=old-pass\n"
            "PasswordExpired=1\n");
  Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
  ASSERT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
  Clock(59999);
  EXPECT_FALSE(Has(simtest::TakeEvents(), RS_CBS_AU_STATUS_AUTH_TIMEOUT));
  Clock(1);
  const std::vector<DWORD> events = simtest::TakeEvents();
  EXPECT_TRUE(Has(events, RS_CBS_AU_STATUS_AUTH_TIMEOUT));
  EXPECT_TRUE(Has(events, RS_CBS_AU_STATUS_LINK_DOWN));
  EXPECT_EQ(Status().stateCode, 4u);
  // An answer that comes with no request pending changes nothing.
  ASSERT_EQ(VOWL_WriteIDnPasswd("", "late-pass"), VOWL_ERROR_SUCCESS);
  simtest::Settle();
  EXPECT_FALSE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_SUCCESS));
  // The server still wants a new password on the next attempt.
  Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
  EXPECT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
}

// With the hardware radio off no server is reached: an attempt under way ends at once (no
// verdict, the link down), one started meanwhile too, and a server that waited for a new
// password takes none sent then (the account keeps its password).
TEST_F(SimClientEvents, TheRadioOffEndsTheAttemptAndReachesNoServer) {
  const std::string corp = "[Network1]\nSSID=LabCorp\nChannel=11\nSecurity=WPA2\nIdentity=alice\nPassword=old-pass\n"
                           "PasswordExpired=1\n";
  for (const bool waitingForChange : {false, true}) {
    SCOPED_TRACE(waitingForChange ? "the server waits for a new password" : "connecting");
    Start("", corp);
    g_currentAnswer = "old-pass";
    WLANPROFILE p = simtest::InfrastructureProfile("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    snprintf(p.chID, sizeof p.chID, "alice");
    snprintf(p.chPassword, sizeof p.chPassword, "old-pass");
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    if (waitingForChange) {
      Clock(2000);
      ASSERT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
      ASSERT_EQ(SIM_GetLinkState(nullptr, 0), 3);
    } else {
      Clock(1000);
      ASSERT_EQ(SIM_GetLinkState(nullptr, 0), 1);
    }
    simtest::TakeEvents();
    SIM_SetHardwareRadio(FALSE);
    SIM_WaitIdle(5000);
    std::vector<DWORD> events = simtest::TakeEvents();
    EXPECT_TRUE(Has(events, RS_CBS_AU_STATUS_LINK_DOWN));
    EXPECT_FALSE(Has(events, RS_CBS_AU_STATUS_AUTH_TIMEOUT));
    EXPECT_EQ(SIM_GetLinkState(nullptr, 0), 0);
    ASSERT_EQ(VOWL_WriteIDnPasswd("", "new-pass"), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    SIM_WaitIdle(5000);
    events = simtest::TakeEvents();
    EXPECT_FALSE(Has(events, RS_CBS_CHANGE_PASSWORD_SUCCESS));
    EXPECT_TRUE(Has(events, RS_CBS_AU_STATUS_LINK_DOWN)) << "an attempt ran with the radio off";
    EXPECT_EQ(SIM_GetLinkState(nullptr, 0), 0);
    // Back on: the account still wants its new password, proven by the old one.
    SIM_SetHardwareRadio(TRUE);
    Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "alice", "old-pass");
    EXPECT_TRUE(Has(simtest::TakeEvents(), RS_CBS_CHANGE_PASSWORD_REQUEST));
    g_currentAnswer.clear();
    SIM_WaitIdle(5000);
  }
}

// A group this device owns tells the utility whether its clients may reach the station
// link: event 17 while the link is up (only the concurrent mode keeps it, with the key),
// 16 otherwise.
TEST_F(SimClientEvents, TheConcurrentModeKeepsTheLinkForTheGroupToShare) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("clev"));
    Start(keep ? "WiFiDirectConcurrentLink=1\n" : "");
    Join("LabOpen");
    ASSERT_EQ(Status().status, (ULONG)VoStatus_Connected);
    ASSERT_EQ(VOWL_SetAndWriteOPMode(OP_MODE_STA_WIFI_DIRECT), 1);
    EXPECT_EQ(Status().status == (ULONG)VoStatus_Connected, keep);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(VOWL_InitWifiDirect(event), VOWL_ERROR_SUCCESS);
    WIFIDIRECT_WPSE_PROFILE c;
    memset(&c, 0, sizeof c);
    c.ConfigMode = CONFIG_MODE_ENABLE;
    c.MyDeviceName.ulStringLen = 4;
    memcpy(c.MyDeviceName.chString, "Desk", 4);
    ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&c), VOWL_ERROR_SUCCESS);
    c.ConfigMode = CONFIG_MODE_APPLY_PROFILE;
    c.GoIntentIdx = 16;  // an autonomous group owner
    ASSERT_EQ(VOWL_SetWifiDirectWpseConfig(&c), VOWL_ERROR_SUCCESS);
    simtest::Settle(1000);
    std::vector<int> codes;
    WIFIDIRECT_STATUS st;
    while (VOWL_QueryWifiDirectStatus(&st) == VOWL_ERROR_SUCCESS) {
      codes.push_back((int)st.WifiDirectStatus);
      const ULONG ready = 1;
      VOWL_OIDSetInfo(SET_P2P_EVENT_READY, &ready, 4);
    }
    EXPECT_EQ(codes, (std::vector<int>{6, 8, keep ? 17 : 16, 22}));
    EXPECT_EQ(Status().status == (ULONG)VoStatus_Connected, keep);  // the station link is shown
    VOWL_DisableWifiDirect();
    CloseHandle(event);
    SIM_WaitIdle(5000);
  }
}
