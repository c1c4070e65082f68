// The simulated access point as VoAPAPI's exports show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VoAPAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

// Time-driven behaviour the tests depend on: the access point comes up 1000 ms after an apply,
// Station0 is present as soon as it is up, and Station1 joins at 5000 ms and leaves at 20000 ms.
// Station0's Mode=2 and MCS=7 reappear later in its HTSetting.
const char kScenario[] =
    "[World]\nOSCode=12\nApUpDelayMs=1000\n"
    "[Adapter0]\nDescription=A\nHardwareID=HW\nMAC=00:0C:43:30:72:01\nModel=5\n"
    "[Station0]\nMAC=00:1E:58:A1:00:01\nAID=1\nMode=2\nMCS=7\nJoinMs=0\n"
    "[Station1]\nMAC=00:26:B0:C2:00:02\nAID=2\nPSM=1\nMode=0\nMCS=3\nJoinMs=5000\nLeaveMs=20000\n";

class SimAccessPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    // FreshWorld hands back the state directory in state_, which StateText reads later.
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("ap", &state_));
    ASSERT_EQ(SIM_LoadScenarioText(kScenario), 1);
    ASSERT_EQ(VOAP_Initial("Corvane", nullptr), 1);
    // The buffer is sized by ADAPTER_LIST_BYTES(1) to hold exactly one adapter entry, matching the
    // count of 1 passed to VOAP_GetAvailableAdapters.
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    ASSERT_EQ(VOAP_GetAvailableAdapters(list, 1), 1);
    adapter_ = list->Adapter[0];
    VOAP_AdapterSelect(&adapter_, nullptr, nullptr);
  }
  void TearDown() override {
    VOAP_DeInitial();
    SIM_WaitIdle(5000);
  }
  // Waiting for idle after moving the clock lets every callback that fell due run before the test
  // checks the result.
  void Advance(ULONG ms) {
    SIM_AdvanceTime(ms);
    SIM_WaitIdle(5000);
  }
  // Access-point mode and the stored configuration applied; the access point is up.
  void StartAccessPoint() {
    // Mode 1 is access-point mode; apply fails in station mode, as the first test shows. The
    // Advance(1000) covers ApUpDelayMs, so the access point is up on return.
    ASSERT_EQ(VOAP_SetOPMode(1), 1);
    AP_CONFIG_DATA c;
    memset(&c, 0, sizeof c);
    VOAP_ReadConfigData(&c);
    AP_CONFIG_EXTRA e;
    memset(&e, 0, sizeof e);
    ASSERT_EQ(VOAP_SetConfigData(&c, &e), 1);
    Advance(1000);
  }
  ULONG Status() {
    AP_WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    VOAP_QueryApWLANStatus(&st);
    // The tests treat a ConnectStatus of 0 as up and anything else as down.
    return st.ConnectStatus;
  }
  std::vector<int> Aids() {
    MAC_TABLE_HT t;
    memset(&t, 0, sizeof t);
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_EQ(VOAP_QueryMacTable(&t), 1);
    std::vector<int> aids;
    for (ULONG i = 0; i < t.Num; ++i) aids.push_back(t.Entry[i].Aid);
    return aids;
  }
  void ApplyAcl(ULONG policy, const std::vector<std::array<UCHAR, 6>>& macs) {
    AP_ACCESS_CONTROL_LIST acl;
    memset(&acl, 0, sizeof acl);
    acl.Policy = policy;
    // Num is increased once per address, so it ends equal to macs.size(); callers keep the list
    // within Entry's bounds.
    for (const auto& m : macs) memcpy(acl.Entry[acl.Num++].Addr, m.data(), 6);
    ASSERT_EQ(VOAP_Set80211ACL(&acl), 1);
  }
  std::string StateText() {
    // The access-point library keeps its settings in the same vowlapi.state file of the shared
    // state directory.
    std::ifstream in(state_ + "/vowlapi.state");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string state_;
  ADAPTER_INFO adapter_{};
};

TEST_F(SimAccessPoint, ApplyTakesTheAccessPointDownAndUpWithAddresses) {
  AP_NET_CONFIG net;
  memset(&net, 0, sizeof net);
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  AP_CONFIG_EXTRA e;
  memset(&e, 0, sizeof e);
  VOAP_ReadConfigData(&c);
  // Nothing has been switched to access-point mode yet, so the apply is refused.
  EXPECT_EQ(VOAP_SetConfigData(&c, &e), 0) << "station mode: nothing to apply";
  StartAccessPoint();
  EXPECT_EQ(Status(), 0u);
  ASSERT_EQ(VOAP_GetNetConfig(&adapter_, &net), 1);
  EXPECT_EQ(net.IpAddress[0], 192);
  EXPECT_EQ(net.SubnetMask[0], 255);
  // Another apply: down at once, up again after the delay.
  memcpy(c.Ssid, "Other", 5);
  c.SsidLength = 5;
  ASSERT_EQ(VOAP_WriteandSetConfigData(c, e), 1);
  EXPECT_NE(Status(), 0u);
  memset(&net, 0, sizeof net);
  VOAP_GetNetConfig(&adapter_, &net);
  EXPECT_EQ(net.IpAddress[0], 0) << "no address while the access point is down";
  // 999 ms is one short of ApUpDelayMs=1000, so the access point is still down; the next
  // millisecond brings it up.
  Advance(999);
  EXPECT_NE(Status(), 0u);
  Advance(1);
  EXPECT_EQ(Status(), 0u);
  // Station mode stops it.
  VOAP_SetOPMode(0);
  EXPECT_NE(Status(), 0u);
}

TEST_F(SimAccessPoint, ConfigurationPolicyAndListSurviveAReload) {
  ASSERT_EQ(VOAP_SetOPMode(1), 1);
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  VOAP_ReadConfigData(&c);
  EXPECT_GT(c.SsidLength, 0u) << "a fresh library has a default configuration";
  memset(c.Ssid, 0, sizeof c.Ssid);
  memcpy(c.Ssid, "Stored", 6);
  c.SsidLength = 6;
  c.enumAuthenMode = 7;
  memcpy(c.PSKKey, "secret-key", 10);
  c.PSKKeyLength = 10;
  AP_CONFIG_EXTRA e;
  memset(&e, 0, sizeof e);
  ASSERT_EQ(VOAP_WriteandSetConfigData(c, e), 1);
  ASSERT_EQ(VOAP_WriteAccessPolicy(2), 1);
  // Twelve hex digits plus the explicit and the implicit NUL make the 14 bytes passed below.
  const char list[] = "001E58A10001\0";
  ASSERT_EQ(VOAP_WriteAccessList(list, 14), 1);
  EXPECT_EQ(VOAP_WriteAccessPolicy(3), 0) << "no such policy";
  // The key never reaches the call log or the state file in clear.
  ULONG size = SIM_GetCallLog(nullptr, 0);
  std::string log(size + 1, '\0');
  SIM_GetCallLog(log.data(), size + 1);
  EXPECT_EQ(log.find("secret-key"), std::string::npos);
  EXPECT_NE(log.find("<hidden, 10 bytes>"), std::string::npos);
  EXPECT_EQ(StateText().find("secret-key"), std::string::npos);

  ASSERT_EQ(SIM_ReloadState(), 1);
  AP_CONFIG_DATA back;
  memset(&back, 0, sizeof back);
  VOAP_ReadConfigData(&back);
  EXPECT_EQ(std::string(back.Ssid, back.SsidLength), "Stored");
  EXPECT_EQ(back.enumAuthenMode, 7u);
  char text[AP_ACCESS_TEXT_BYTES];
  memset(text, 0, sizeof text);
  VOAP_ReadAccessPolicy(text);
  EXPECT_STREQ(text, "2");
  memset(text, 0, sizeof text);
  VOAP_ReadAccessList(text);
  EXPECT_STREQ(text, "001E58A10001");
}

TEST_F(SimAccessPoint, KeysOfAnotherLibraryAreKeptAndNeverSetTheStateAside) {
  ASSERT_EQ(VOAP_WriteAccessPolicy(1), 1);
  {
    // An unknown key appended by another library must be kept on the next save, and the file must
    // still read as sound.
    std::ofstream out(state_ + "/vowlapi.state", std::ios::app);
    out << "FutureFamily=0A0B\n";
  }
  EXPECT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOAP_WriteAccessPolicy(2), 1);
  const std::string text = StateText();
  // The unknown key is expected back written as "futurefamily", in lower case.
  EXPECT_NE(text.find("futurefamily=0A0B"), std::string::npos) << text;
  EXPECT_NE(text.find("APPolicy=2"), std::string::npos) << text;
  // A broken value of a known key is still damage, and costs that line alone.
  {
    std::ofstream out(state_ + "/vowlapi.state", std::ios::app);
    // APConfig is a known key, so a bad value makes the reload report damage (0). Yet the policy
    // line is still read, and the bad line is absent after the rewrite.
    out << "APConfig=zz\n";
  }
  EXPECT_EQ(SIM_ReloadState(), 0);
  char policy[16] = {0};
  VOAP_ReadAccessPolicy(policy);
  EXPECT_STREQ(policy, "2");
  EXPECT_EQ(StateText().find("APConfig=zz"), std::string::npos);
}

TEST_F(SimAccessPoint, StationsFollowTimeRadioAndAccessList) {
  EXPECT_EQ(Aids(), std::vector<int>{}) << "no access point yet";
  StartAccessPoint();
  EXPECT_EQ(Aids(), std::vector<int>({1}));
  Advance(5000);
  EXPECT_EQ(Aids(), std::vector<int>({1, 2}));
  const std::array<UCHAR, 6> first = {0x00, 0x1E, 0x58, 0xA1, 0x00, 0x01};
  // Policy 2 rejects the listed addresses, 1 admits only those, and 0 turns the list off.
  ApplyAcl(2, {first});  // reject: dropped at once
  EXPECT_EQ(Aids(), std::vector<int>({2}));
  ApplyAcl(1, {first});  // allow only the listed one
  EXPECT_EQ(Aids(), std::vector<int>({1}));
  ApplyAcl(0, {});
  SIM_SetHardwareRadio(FALSE);
  EXPECT_EQ(Aids(), std::vector<int>{});
  SIM_SetHardwareRadio(TRUE);
  // Elapsed time is now 1000 + 5000 + 15000 = 21000 ms, past Station1's LeaveMs=20000.
  Advance(15000);  // the second station has left
  EXPECT_EQ(Aids(), std::vector<int>({1}));
  MAC_TABLE t;
  memset(&t, 0, sizeof t);
  ASSERT_EQ(VOAP_QueryMacTableNOT_11N(&t), 1);
  EXPECT_EQ(t.Num, 1u);
  MAC_TABLE_HT ht;
  memset(&ht, 0, sizeof ht);
  VOAP_QueryMacTable(&ht);
  // MCS sits in the low bits and Mode starts at bit 14: 7 | (2 << 14) = 32775.
  EXPECT_EQ(ht.Entry[0].HTSetting, 7 | (2 << 14));
}

TEST_F(SimAccessPoint, SignalDriftsThroughEveryStrength) {
  StartAccessPoint();
  std::set<int> bands;
  // One sample per simulated second for 100 s; quality above 70 counts as strong, above 40 as
  // medium, the rest as weak.
  for (int s = 0; s < 100; ++s) {
    ULONG strength = 0;
    ASSERT_EQ(VOAP_QuerySignalStrength(&strength), 1);
    const unsigned q = static_cast<unsigned>(VOAP_ConvertRssiToSignalQuality(strength));
    bands.insert(q > 70 ? 3 : q > 40 ? 2 : 1);
    Advance(1000);
  }
  EXPECT_EQ(bands.size(), 3u);
}

TEST_F(SimAccessPoint, TimedAdapterRemovalAndSecondProcess) {
  // The new scenario takes effect through the DeInitial and Initial that follow. The adapter
  // vanishes at 3000 ms and returns at 6000 ms.
  ASSERT_EQ(SIM_LoadScenarioText("[World]\nApRemoveAdapterMs=3000\nApReturnAdapterMs=6000\nApSecondProcess=1\n"
                                 "[Adapter0]\nDescription=A\nHardwareID=HW\n"),
            1);
  VOAP_DeInitial();
  VOAP_Initial("Corvane", nullptr);
  EXPECT_EQ(VOAP_DetectMoreThanOneProcess(), 1);
  EXPECT_EQ(VOAP_IsDeviceExist(&adapter_), 1);
  Advance(3000);
  EXPECT_EQ(VOAP_IsDeviceExist(&adapter_), 0);
  Advance(3000);
  EXPECT_EQ(VOAP_IsDeviceExist(&adapter_), 1);
}

}  // namespace
