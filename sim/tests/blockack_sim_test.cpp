// Block ack in the simulated client driver: sessions with the associated 802.11n access point
// that take the add exchange's time and end with the link, the peer query and session
// delete by the system generation's identifiers, the stored capability, acknowledgement
// policy and coexistence mode across a reload, and the hosted network running on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

const char kWorld[] =
    "[World]\nConnectDelayMs=2000\n"
    "[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\nMAC=00:0C:43:30:72:00\n"
    "[Network0]\nSSID=LabHT\nBSSID=00:1C:F0:20:00:01\nChannel=6\nSignal=-50\nSecurity=Open\nN=1\n"
    "[Network1]\nSSID=LabLegacy\nBSSID=00:1C:F0:20:00:02\nChannel=1\nSignal=-50\nSecurity=Open\n";
const UCHAR kHtAp[6] = {0x00, 0x1C, 0xF0, 0x20, 0x00, 0x01};

class SimBlockAck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("ba", &state_));
    ASSERT_EQ(SIM_LoadScenarioText(kWorld), 1);
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_, simtest::RecordEvent));
    simtest::Settle();
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  void Join(const char* ssid) {
    WLANPROFILE p = simtest::InfrastructureProfile(ssid);
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    simtest::Settle(2000);
  }
  static BA_REQUEST Request(bool recipient, UCHAR tid, UCHAR window, const UCHAR* mac = kHtAp) {
    BA_REQUEST r;
    memset(&r, 0, sizeof r);
    r.IsRecipient = recipient ? 1 : 0;
    memcpy(r.MacAddr, mac, 6);
    r.TID = tid;
    r.WindowSize = window;
    return r;
  }
  // "TID:window" of every session of one table, "-" when the table is not valid.
  static std::string Sessions(bool recipient) {
    BA_TABLE t;
    if (VOWL_QueryBATable(&t) != 1) return "failed";
    if (!(recipient ? t.RecipientValid : t.OriginatorValid)) return "-";
    std::string out;
    for (const BA_TABLE_ENTRY& e : recipient ? t.Recipient : t.Originator)
      for (int tid = 0; tid < 8; ++tid)
        if (e.TIDBitmap >> tid & 1) out += (out.empty() ? "" : " ") + std::to_string(tid) + ":" + std::to_string(e.TidValue[tid]);
    return out;
  }
  std::string StateFile() {
    std::ifstream in(state_ + "/vowlapi.state");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ADAPTER_INFO adapter_{};
  std::string state_;
};

}  // namespace

TEST_F(SimBlockAck, SessionsNeedTheAssociatedHtAccessPointAndEndWithTheLink) {
  // No association: no candidate, no session, no valid table.
  UCHAR reply[324];
  ULONG returned = 0;
  ASSERT_EQ(VOWL_OIDQueryInfo(0xFF0C0029u, reply, sizeof reply, &returned), 1);
  EXPECT_EQ(returned, 4u);
  EXPECT_EQ(VOWL_AddIMMEBA(Request(false, 0, 32)), 0);
  EXPECT_EQ(Sessions(false), "-");

  // A link without 802.11n offers no candidate either.
  Join("LabLegacy");
  ASSERT_EQ(VOWL_OIDQueryInfo(0xFF0C0029u, reply, sizeof reply, &returned), 1);
  EXPECT_EQ(returned, 4u);
  EXPECT_EQ(VOWL_AddIMMEBA(Request(false, 0, 32)), 0);

  Join("LabHT");
  memset(reply, 0, sizeof reply);
  ASSERT_EQ(VOWL_OIDQueryInfo(0xFF0C0029u, reply, sizeof reply, &returned), 1);
  EXPECT_EQ(returned, 14u);
  EXPECT_EQ(reply[0], 1);
  EXPECT_EQ(memcmp(reply + 4, kHtAp, 6), 0);
  // The identifier of the older generation and a reply buffer too small are refused.
  EXPECT_EQ(VOWL_OIDQueryInfo(0x0D71010Bu, reply, sizeof reply, &returned), 0);
  EXPECT_EQ(VOWL_OIDQueryInfo(0xFF0C0029u, reply, 10, &returned), 0);
  EXPECT_EQ(returned, 14u);

  // Requests the driver refuses: another peer, a TID above 7, a window of 0.
  const UCHAR other[6] = {0x00, 0x1C, 0xF0, 0x20, 0x00, 0x02};
  EXPECT_EQ(VOWL_AddIMMEBA(Request(false, 0, 32, other)), 0);
  EXPECT_EQ(VOWL_AddIMMEBA(Request(false, 8, 32)), 0);
  EXPECT_EQ(VOWL_AddIMMEBA(Request(false, 0, 0)), 0);

  // The add exchange takes its time; windows are limited to 64.
  ASSERT_EQ(VOWL_AddIMMEBA(Request(false, 0, 44)), 1);
  ASSERT_EQ(VOWL_AddIMMEBA(Request(true, 5, 200)), 1);
  EXPECT_EQ(Sessions(false), "");
  simtest::Settle(100);
  EXPECT_EQ(Sessions(false), "0:44");
  EXPECT_EQ(Sessions(true), "5:64");

  // Delete by the generation's identifier: a missing session is a failure; AllTID ends
  // every TID of the peer in that direction.
  BA_REQUEST del = Request(false, 3, 0);
  EXPECT_EQ(VOWL_OIDSetInfo(0xFF8C0027u, &del, sizeof del), 0);
  EXPECT_EQ(VOWL_OIDSetInfo(0x0DF1013Au, &del, sizeof del), 0);
  del.AllTID = 1;
  EXPECT_EQ(VOWL_OIDSetInfo(0xFF8C0027u, &del, sizeof del), 1);
  EXPECT_EQ(Sessions(false), "");
  EXPECT_EQ(Sessions(true), "5:64");

  // Switching aggregation off tears the sessions down; a session goes with its link.
  BA_CAPABILITY cap;
  ASSERT_EQ(VOWL_QueryBACap(&cap), 1);
  cap.MpduAggregation = 2;
  ASSERT_EQ(VOWL_SetBACap(cap), 1);
  EXPECT_EQ(Sessions(true), "");
  EXPECT_EQ(VOWL_AddIMMEBA(Request(true, 5, 8)), 0);
  cap.MpduAggregation = 1;
  cap.WindowLimit2 = 16;
  ASSERT_EQ(VOWL_SetBACap(cap), 1);
  ASSERT_EQ(VOWL_AddIMMEBA(Request(true, 2, 32)), 1);
  simtest::Settle(100);
  EXPECT_EQ(Sessions(true), "2:16");
  VOWL_Disassociate();
  EXPECT_EQ(Sessions(true), "-");
  Join("LabHT");
  EXPECT_EQ(Sessions(true), "");
}

TEST_F(SimBlockAck, StoredSettingsSurviveAReloadAndUnknownValuesAreRefused) {
  ULONG bits = 0, be = 9, bk = 9, vi = 9, vo = 9;
  EXPECT_EQ(VOWL_ReadBACap(&bits), 0);
  EXPECT_EQ(VOWL_ReadAckPolicy(&be, &bk, &vi, &vo), 0);
  ASSERT_EQ(VOWL_WriteBACap(0x02AC2020u), 1);
  ASSERT_EQ(VOWL_WriteAckPolicy(1, 0, 1, 0), 1);

  // SMPS 2 and an A-MSDU size without A-MSDU are no capability the driver knows.
  BA_CAPABILITY cap{32, 32, 1, 0, 0, 0, 2, 0};
  EXPECT_EQ(VOWL_SetBACap(cap), 0);
  cap.SmpsMode = 3;
  cap.AmsduSize = 1;
  EXPECT_EQ(VOWL_SetBACap(cap), 0);

  // Coexistence: the driver's texts only; the modes that send to the access point need a link.
  char text[256] = "2x2 SS";
  EXPECT_EQ(VOWL_SetCoexMode(text), 1);
  char sending[256] = "Send 20/40 BSS COEX Mgmt \"40Intolerant\"";
  EXPECT_EQ(VOWL_SetCoexMode(sending), 0);
  char unknown[256] = "4x4 SS";
  EXPECT_EQ(VOWL_SetCoexMode(unknown), 0);
  Join("LabHT");
  EXPECT_EQ(VOWL_SetCoexMode(sending), 1);

  ASSERT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOWL_ReadBACap(&bits), 1);
  EXPECT_EQ(bits, 0x02AC2020u);
  ASSERT_EQ(VOWL_ReadAckPolicy(&be, &bk, &vi, &vo), 1);
  EXPECT_EQ(std::vector<ULONG>({be, bk, vi, vo}), std::vector<ULONG>({1, 0, 1, 0}));
  // The driver works with the stored capability after a reload.
  ASSERT_EQ(VOWL_QueryBACap(&cap), 1);
  EXPECT_EQ(cap.MpduAggregation, 2);
  EXPECT_EQ(cap.MpduDensity, 5);
  EXPECT_EQ(StateFile().find("CoexMode=") != std::string::npos, true);
}

TEST_F(SimBlockAck, TheHostedNetworkRunsOnAcrossAReload) {
  EXTAP_CONFIG c;
  memset(&c, 0, sizeof c);
  c.SSID.SsidLength = 6;
  memcpy(c.SSID.Ssid, "LabSAP", 6);
  c.KeyLength = 8;
  memcpy(c.Key, "12345678", 8);
  c.dwMaxClients = 5;
  ASSERT_EQ(VOWL_HostedNetworkSetup(c), 1);
  ASSERT_EQ(SIM_ReloadState(), 1);
  HOSTED_NETWORK_STATUS st;
  memset(&st, 0, sizeof st);
  VOWL_HostedNetworkQueryStatus(&st);
  EXPECT_EQ(st.bIsActive, 1u);
  VOWL_HostedNetworkStopUsing();
  ASSERT_EQ(SIM_ReloadState(), 1);
  memset(&st, 0, sizeof st);
  VOWL_HostedNetworkQueryStatus(&st);
  EXPECT_EQ(st.bIsActive, 0u);
}
