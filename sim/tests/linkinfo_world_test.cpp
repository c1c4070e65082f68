// The link as the simulated adapter measures it: counters that grow with traffic and
// restart on request, several signal readings, the failure a connection attempt leaves
// (with the supplicant's rejection and time-out events), hidden networks, the access
// point's address, WAPI progress, and a place with more networks than a scan list holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

using simtest::RecordEvent;

const char kWorld[] =
    "[World]\nConnectDelayMs=2000\nScanDelayMs=1500\n"
    "[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\nSignalReadings=2\n"
    "[Network0]\nSSID=LabOpen\nBSSID=00:1C:F0:20:00:01\nChannel=6\nSignal=-50\nSecurity=Open\n"
    "APAddress=10.0.0.1\nAPName=LabGateway\n"
    "[Network1]\nSSID=LabPsk\nBSSID=00:1C:F0:20:00:02\nChannel=1\nSignal=-60\nSecurity=WPA2PSK\nKey=right-key\n"
    "[Network2]\nSSID=LabCorp\nBSSID=00:1C:F0:20:00:03\nChannel=11\nSignal=-60\nSecurity=WPA2\n"
    "Identity=alice\nPassword=secret\n"
    "[Network3]\nSSID=LabSilent\nBSSID=00:1C:F0:20:00:04\nChannel=11\nSignal=-60\nSecurity=WPA2\n"
    "Identity=alice\nPassword=secret\nEapSilent=1\n"
    "[Network4]\nSSID=LabHidden\nBSSID=00:1C:F0:20:00:05\nChannel=3\nSignal=-55\nSecurity=Open\nHidden=1\n"
    "[Network5]\nSSID=LabWapi\nBSSID=00:1C:F0:20:00:06\nChannel=9\nSignal=-55\nSecurity=WAPIPSK\nKey=wapi-key\n";

class SimLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("link"));
    ASSERT_EQ(SIM_LoadScenarioText(kWorld), 1);
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_, RecordEvent));
    Settle();
    Events();
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  static void Settle(ULONG ms = 0) { simtest::Settle(ms); }
  static std::vector<DWORD> Events() { return simtest::TakeEvents(); }
  static bool Has(const std::vector<DWORD>& v, DWORD code) {
    for (DWORD c : v)
      if (c == code) return true;
    return false;
  }

  WLAN_STATUS Status(ULONG s0, ULONG s1, ULONG s2, ULONG s3, ULONG s4) {
    WLAN_STATUS st;
    WLAN_STATUS_QUERY q{{s0, s1, s2, s3, s4}};
    VOWL_QueryWLANStatus(&st, q);
    return st;
  }

  // Connects with a profile and lets the connection time pass.
  void Join(const char* ssid, ULONG auth, ULONG enc, const char* key = "", const char* id = "",
            const char* password = "") {
    WLANPROFILE p = simtest::InfrastructureProfile(ssid, auth, enc);
    p.nPskKeyLen = (ULONG)strlen(key);
    memcpy(p.chPskKey, key, p.nPskKeyLen);
    snprintf(p.chID, sizeof p.chID, "%s", id);
    snprintf(p.chPassword, sizeof p.chPassword, "%s", password);
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    Settle(2000);
  }

  ADAPTER_INFO adapter_{};
};

}  // namespace

// Counters grow while the link carries data; the frame counters restart from zero after
// VOWL_ResetCounter while the link's byte counters run on.
TEST_F(SimLink, CountersGrowAndRestartAfterReset) {
  Join("LabOpen", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled);
  WLAN_STATUS a = Status(0, 0, 0, 0, 1);
  ASSERT_EQ(a.status, (ULONG)VoStatus_Connected);
  Settle(10000);
  WLAN_STATUS b = Status(0, 0, 0, 0, 1);
  EXPECT_GT(b.LinkStatus[2], a.LinkStatus[2]);
  EXPECT_GT(b.LinkStatus[3], b.LinkStatus[2]);  // a download
  EXPECT_GT(b.statistics.TransmittedFragmentCount, a.statistics.TransmittedFragmentCount);
  EXPECT_GT(b.rcvOk64, 0u);
  EXPECT_EQ(b.rcvOk64, b.rcvOk);

  EXPECT_EQ(VOWL_ResetCounter(), VOWL_ERROR_SUCCESS);
  WLAN_STATUS c = Status(0, 0, 0, 0, 1);
  EXPECT_EQ(c.statistics.TransmittedFragmentCount, 0);
  EXPECT_EQ(c.rcvOk64, 0u);
  EXPECT_EQ(c.LinkStatus[2], b.LinkStatus[2]);
  Settle(4000);
  WLAN_STATUS d = Status(0, 0, 0, 0, 1);
  EXPECT_GT(d.statistics.TransmittedFragmentCount, 0);
  EXPECT_LT(d.statistics.TransmittedFragmentCount, b.statistics.TransmittedFragmentCount);

  // Not connected: no traffic.
  VOWL_Disassociate();
  WLAN_STATUS e = Status(0, 0, 0, 0, 1);
  Settle(4000);
  EXPECT_EQ(Status(0, 0, 0, 0, 1).rcvOk64, e.rcvOk64);
}

// Two antenna chains: two readings, the second marked as present; the third has none.
TEST_F(SimLink, SignalReadingsAndAccessPointAddress) {
  BYTE ap[20];
  EXPECT_EQ(VOWL_QueryAPIPAddress(ap), 0);  // not connected
  Join("LabOpen", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled);
  WLAN_STATUS st = Status(0, 0, 1, 0, 0);
  EXPECT_EQ(st.signal[0].nextPresent, 1u);
  EXPECT_EQ(st.signal[1].nextPresent, 0u);
  EXPECT_NE(st.signal[1].rssi, -200);
  EXPECT_EQ(st.signal[2].rssi, -200);
  EXPECT_LE(st.signal[0].quality, 100u);

  memset(ap, 0xAA, sizeof ap);
  ASSERT_EQ(VOWL_QueryAPIPAddress(ap), 1);
  EXPECT_EQ(std::vector<int>(ap, ap + 4), (std::vector<int>{10, 0, 0, 1}));
  EXPECT_STREQ(reinterpret_cast<char*>(ap + 4), "LabGateway");
}

// The link event a failed attempt leaves, and the supplicant's events for 802.1X.
TEST_F(SimLink, FailedConnectionsLeaveTheirStateCode) {
  struct Case {
    const char* what;
    const char* ssid;
    ULONG auth, enc;
    const char *key, *id, *password;
    ULONG state;
    DWORD event;  // 0: none of 16 and 17
  };
  const Case cases[] = {
      {"wrong pre-shared key", "LabPsk", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled, "wrong-key", "", "", 5,
       0},
      {"nobody answers", "NoSuchNet", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled, "", "", "", 6, 0},
      {"wrong password", "LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "", "alice", "guess", 4,
       RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED},
      {"silent server", "LabSilent", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "", "alice", "secret", 4,
       RS_CBS_AU_STATUS_AUTH_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Join(c.ssid, c.auth, c.enc, c.key, c.id, c.password);
    WLAN_STATUS st = Status(0, 1, 0, 0, 0);
    EXPECT_EQ(st.status, (ULONG)VoStatus_Disconnected);
    EXPECT_EQ(st.stateCode, c.state);
    const std::vector<DWORD> events = Events();
    EXPECT_TRUE(Has(events, RS_CBS_AU_STATUS_LINK_DOWN));
    EXPECT_EQ(Has(events, RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED), c.event == RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED);
    EXPECT_EQ(Has(events, RS_CBS_AU_STATUS_AUTH_TIMEOUT), c.event == RS_CBS_AU_STATUS_AUTH_TIMEOUT);
  }
  // The right credentials connect and clear the failure.
  Join("LabCorp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled, "", "alice", "secret");
  WLAN_STATUS st = Status(0, 1, 0, 0, 0);
  EXPECT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(st.stateCode, 0u);
}

// A hidden network is listed without a name and joins only when asked by its name.
TEST_F(SimLink, HiddenNetworkAnswersOnlyToItsName) {
  ULONG size = 0x10000;
  std::vector<uint8_t> buf(size);
  ASSERT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size), VOWL_ERROR_SUCCESS);
  bool found = false;
  ULONG count;
  memcpy(&count, buf.data(), 4);
  for (size_t off = 4, i = 0; i < count; ++i) {
    auto* e = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(buf.data() + off);
    if (e->MacAddress[5] == 0x05) {
      found = true;
      EXPECT_EQ(e->Ssid.SsidLength, 0u);
      IE_INFO ie;
      VOWL_ParseInfoElement(e, &ie);
    }
    off += e->Length;
  }
  EXPECT_TRUE(found);

  const BYTE bssid[6] = {0x00, 0x1C, 0xF0, 0x20, 0x00, 0x05};
  ASSERT_EQ(VOWL_SetBSSID(bssid), VOWL_ERROR_SUCCESS);
  Settle(2000);
  EXPECT_EQ(Status(0, 1, 0, 0, 0).status, (ULONG)VoStatus_Disconnected);
  Join("LabHidden", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled);
  WLAN_STATUS st = Status(0, 1, 0, 0, 0);
  EXPECT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(st.ssid), st.ssidLength), "LabHidden");
}

// A WAPI connection reports that it is being set up and how far it is, then ends.
TEST_F(SimLink, WapiProgress) {
  EXPECT_EQ(VOWL_IsWAPIConnecting(), 0);
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  p.SSID.SsidLength = 7;
  memcpy(p.SSID.Ssid, "LabWapi", 7);
  p.enumAuthenMode = VOWL_AUTH_WAPIPSK;
  p.enumEncryStatus = VOWL_ENCRY_SMS4;
  p.nPskKeyLen = 8;
  memcpy(p.chPskKey, "wapi-key", 8);
  ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(VOWL_IsWAPIConnecting(), 1);
  const int early = VOWL_GetWAPIProgress();
  Settle(1000);
  const int half = VOWL_GetWAPIProgress();
  EXPECT_LT(early, half);
  EXPECT_GE(half, 40);
  EXPECT_LE(half, 60);
  Settle(1000);
  EXPECT_EQ(VOWL_IsWAPIConnecting(), 0);
  EXPECT_EQ(VOWL_GetWAPIProgress(), 0);
  EXPECT_EQ(Status(0, 1, 0, 0, 0).status, (ULONG)VoStatus_Connected);
}

// A crowded place holds more networks than the largest scan list: the query asks for more
// room, as the buffer rule says, and the buffer holds the whole entries that fit, counted.
TEST_F(SimLink, CrowdedPlaceOverflowsTheScanList) {
  for (int crowd : {400, 1000, 4096}) {
    SCOPED_TRACE(crowd);
    const std::string text = "[World]\nCrowdNetworks=" + std::to_string(crowd) +
                             "\n[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\n";
    ASSERT_EQ(SIM_LoadScenarioText(text.c_str()), 1);
    ULONG size = 0x10000;
    std::vector<uint8_t> buf(size, 0xEE);
    EXPECT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size),
              VOWL_ERROR_BUFFER_TOO_SMALL);
    EXPECT_GT(size, 0x10000u);
    ULONG count = 0;
    memcpy(&count, buf.data(), 4);
    EXPECT_GT(count, 300u);
    EXPECT_LT(count, (ULONG)crowd);
    size_t off = 4;
    for (ULONG i = 0; i < count; ++i) {
      ULONG len;
      memcpy(&len, buf.data() + off, 4);
      ASSERT_GE(len, (ULONG)NDIS_WLAN_BSSID_EX_HEADER);
      off += len;
      ASSERT_LE(off, buf.size());
    }
    // No room for one more whole entry.
    EXPECT_GT(off + NDIS_WLAN_BSSID_EX_HEADER, buf.size());
  }
  // Without a buffer only the size comes back.
  ULONG size = 0;
  EXPECT_EQ(VOWL_SiteSurveyQuery(nullptr, &size), VOWL_ERROR_BUFFER_TOO_SMALL);
  EXPECT_GT(size, 0x10000u);
}
