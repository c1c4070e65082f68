// The radio setting of the simulated adapter as the exports show it: wireless mode and
// regions decide what a scan finds and whether the link holds; fixed regions and limits come
// from the scenario; the BSSID list flush; connecting through the native WLAN service; and
// Wi-Fi Direct events handed out one at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

// Channels 1, 3, 6, 9, 11, 13, 14 and 36, 100, 149; one open network on each.
std::string Scenario(const std::string& adapterExtra = "") {
  std::string s = "[World]\nOSCode=12\nConnectDelayMs=2000\nScanDelayMs=1500\n[Adapter0]\nDescription=A\nHardwareID=HW\n"
                  "Model=5\n" + adapterExtra;
  int i = 0;
  for (int ch : {1, 3, 6, 9, 11, 13, 14, 36, 100, 149}) {
    char net[160];
    snprintf(net, sizeof net,
             "[Network%d]\nSSID=N%d\nBSSID=00:1C:F0:20:00:%02X\nChannel=%d\nSignal=-50\nSecurity=Open\nN=1\n", i, ch,
             i + 1, ch);
    s += net;
    ++i;
  }
  return s;
}

class SimRadio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("radio"));
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  void Start(const std::string& adapterExtra = "") {
    ASSERT_EQ(SIM_LoadScenarioText(Scenario(adapterExtra).c_str()), 1);
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_));
  }

  // The SSIDs a scan finds.
  std::set<std::string> Found() {
    ULONG size = 0x10000;
    std::vector<uint8_t> buf(size);
    EXPECT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size),
              VOWL_ERROR_SUCCESS);
    std::set<std::string> out;
    ULONG count;
    memcpy(&count, buf.data(), 4);
    size_t off = 4;
    for (ULONG i = 0; i < count; ++i) {
      auto* e = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(buf.data() + off);
      out.insert(std::string((const char*)e->Ssid.Ssid, e->Ssid.SsidLength));
      off += e->Length;
    }
    return out;
  }

  static ADVANCE_OID Setting(ULONG phy, ULONG region24, ULONG region5) {
    ADVANCE_OID o;
    memset(&o, 0, sizeof o);
    o.phyMode.PhyMode = phy;
    o.KXphyMode = phy;
    o.CountryRegIndex11BG = region24;
    o.CountryRegIndex11A = region5;
    return o;
  }

  WLAN_STATUS Status() {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    VOWL_QueryWLANStatus(&st, q);
    return st;
  }

  // Store an open profile and connect to it through the native service.
  void ConnectNative(const char* ssid) {
    WLANPROFILE p = simtest::InfrastructureProfile(ssid);
    ASSERT_EQ(VOWL_WriteProfile(p.strProfileName, &p), VOWL_ERROR_SUCCESS);
    NDIS_802_11_SSID s;
    memset(&s, 0, sizeof s);
    s.SsidLength = p.SSID.SsidLength;
    memcpy(s.Ssid, ssid, s.SsidLength);
    ULONG auth = 0, enc = 0, net = 0;
    ASSERT_EQ(VOWL_WlanConvertNdis2Dot11AuthType(Ndis802_11AuthModeOpen, &auth), 1);
    ASSERT_EQ(VOWL_WlanConvertNdis2Dot11EncryptType(Ndis802_11EncryptionDisabled, &enc), 1);
    ASSERT_EQ(VOWL_WlanConvertNdis2Dot11NetworkType(Ndis802_11Infrastructure, &net), 1);
    ASSERT_EQ(VOWL_WlanConnect(p.strProfileName, net, s, 0, auth, enc), VOWL_ERROR_SUCCESS);
    SIM_AdvanceTime(2500);
  }

  ADAPTER_INFO adapter_{};
};

TEST_F(SimRadio, ModeAndRegionsDecideWhatAScanFinds) {
  Start();
  struct Case {
    const char* name;
    ULONG phy, region24, region5;
    std::set<std::string> found;
  };
  const Case cases[] = {
      {"dual band 802.11n, regions 5 and 7", PHY_11ABGN_MIXED, 5, 7,
       {"N1", "N3", "N6", "N9", "N11", "N13", "N14", "N36", "N100", "N149"}},
      {"2.4 GHz only, region 0 (1-11)", PHY_11BG_MIXED, 0, 7, {"N1", "N3", "N6", "N9", "N11"}},
      {"2.4 GHz 802.11n, region 6 (3-9)", PHY_11BGN_MIXED, 6, 7, {"N3", "N6", "N9"}},
      {"5 GHz only, region 4 (149-165)", PHY_11A, 1, 4, {"N149"}},
      {"5 GHz 802.11n, region 2 (36-64)", PHY_11AN_MIXED, 1, 2, {"N36"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(c.phy, c.region24, c.region5)), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(Found(), c.found);
    ULONG mode = 99, region = 0;
    BOOL s5 = 0, s24 = 0;
    EXPECT_EQ(VOWL_QueryWirelessMode(&mode), 1);
    EXPECT_EQ(mode, c.phy);
    VOWL_QueryCountryRegion(&region, &s5, &s24);
    EXPECT_EQ(region, (c.region5 << 8) | c.region24);
    EXPECT_TRUE(s5 && s24);
  }
  // A mode or region the adapter does not know changes nothing.
  EXPECT_EQ(VOWL_SetAdvanceSetting(Setting(4, 1, 7)), 0);
  EXPECT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 8, 7)), 0);
  EXPECT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 1, 17)), 0);
  EXPECT_EQ(Found(), cases[4].found);
}

TEST_F(SimRadio, TheLinkFollowsTheSetting) {
  Start();
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11ABGN_MIXED, 1, 7)), VOWL_ERROR_SUCCESS);
  ConnectNative("N11");
  WLAN_STATUS st = Status();
  ASSERT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(st.txLinkSpeed, 150.0);
  // A legacy mode keeps the link but without 802.11n rates.
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 1, 7)), VOWL_ERROR_SUCCESS);
  st = Status();
  ASSERT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(st.txLinkSpeed, 54.0);
  // A region without channel 11 drops the link, and it cannot be made again.
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 6, 7)), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected);
  ConnectNative("N11");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected);
  ConnectNative("N6");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
}

// The OIDs the driver takes directly: the network type is kept and read back, the PHY mode
// is applied like the advanced setting's, and an OID the driver does not know is refused.
TEST_F(SimRadio, SetInformationOidsAreAppliedOrRefused) {
  Start();
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11ABGN_MIXED, 1, 7)), VOWL_ERROR_SUCCESS);
  ULONG type = 0, got = 99, returned = 0;
  EXPECT_EQ(VOWL_OIDSetInfo(KX_OID_802_11_INFRASTRUCTURE_MODE, &type, sizeof type), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(VOWL_OIDQueryInfo(KX_OID_802_11_INFRASTRUCTURE_MODE, &got, sizeof got, &returned), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(returned, 4u);
  type = 3;
  EXPECT_EQ(VOWL_OIDSetInfo(KX_OID_802_11_INFRASTRUCTURE_MODE, &type, sizeof type), 0);
  EXPECT_EQ(VOWL_OIDSetInfo(KX_OID_802_11_INFRASTRUCTURE_MODE, &type, 2), 0);
  VOWL_OIDQueryInfo(KX_OID_802_11_INFRASTRUCTURE_MODE, &got, sizeof got, &returned);
  EXPECT_EQ(got, 0u);

  OID_SET_HT_PHYMODE phy;
  memset(&phy, 0, sizeof phy);
  phy.PhyMode = PHY_11BG_MIXED;
  EXPECT_EQ(VOWL_OIDSetInfo(OID_SET_HT_PHYMODE_REQ, &phy, sizeof phy), VOWL_ERROR_SUCCESS);
  ULONG mode = 99;
  EXPECT_EQ(VOWL_QueryWirelessMode(&mode), 1);
  EXPECT_EQ(mode, (ULONG)PHY_11BG_MIXED);
  EXPECT_EQ(Found(), (std::set<std::string>{"N1", "N3", "N6", "N9", "N11", "N13"}));
  phy.PhyMode = 4;  // not a mode this adapter knows
  EXPECT_EQ(VOWL_OIDSetInfo(OID_SET_HT_PHYMODE_REQ, &phy, sizeof phy), 0);
  EXPECT_EQ(VOWL_OIDSetInfo(OID_SET_HT_PHYMODE_REQ, &phy, sizeof phy - 1), 0);
  VOWL_QueryWirelessMode(&mode);
  EXPECT_EQ(mode, (ULONG)PHY_11BG_MIXED);

  ULONG value = 1;
  EXPECT_EQ(VOWL_OIDSetInfo(0x0D0102FFu, &value, sizeof value), 0);
}

TEST_F(SimRadio, FixedRegionsAndLimitsComeFromTheAdapter) {
  Start("FixedRegion24=5\nMaxRegion24=3\nMaxRegion5=9\n");
  ULONG region = 0, max24 = 77, max5 = 77;
  BOOL s5 = 0, s24 = 1;
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11ABGN_MIXED, 0, 2)), VOWL_ERROR_SUCCESS);
  VOWL_QueryCountryRegion(&region, &s5, &s24);
  EXPECT_EQ(region & 0x7F, 5u);  // the fixed region wins
  EXPECT_EQ((region >> 8) & 0x7F, 2u);
  EXPECT_FALSE(s24);
  EXPECT_TRUE(s5);
  EXPECT_EQ(Found().count("N14"), 1u);  // region 5 is channels 1 to 14
  ASSERT_EQ(VOWL_GetMaxCountryRegion(&max24, &max5), 1);
  EXPECT_EQ(max24, 3u);
  EXPECT_EQ(max5, 9u);
}

// Device models 0 and 1 number their 2.4 GHz regions as their own list does ("2: ETSI,
// CH1-13", "5: MKK, CH14", "7: ISRAEL, CH3-9"): a network outside the region is neither
// found nor joined, and the link leaves it when the region changes.
TEST_F(SimRadio, LegacyModelsUseTheirOwnRegionChannels) {
  Start("Model=0\n");
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 2, 0)), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Found(), (std::set<std::string>{"N1", "N3", "N6", "N9", "N11", "N13"}));
  ConnectNative("N6");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 5, 0)), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected);
  EXPECT_EQ(Found(), (std::set<std::string>{"N14"}));
  ConnectNative("N6");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected);
  ConnectNative("N14");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 7, 0)), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Found(), (std::set<std::string>{"N3", "N6", "N9"}));
  // The newer models read the same code by their own list: 5 is channels 1 to 14.
  SIM_SetDeviceModel(5);
  ASSERT_EQ(VOWL_SetAdvanceSetting(Setting(PHY_11BG_MIXED, 5, 0)), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Found().size(), 7u);
}

TEST_F(SimRadio, AFlushedListFillsAgainWithTheNextScan) {
  Start();
  ASSERT_FALSE(Found().empty());
  ASSERT_EQ(VOWL_FlushBSSIDList(PHY_11ABGN_MIXED, PHY_11BG_MIXED), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(Found().empty());
  SIM_AdvanceTime(1500);
  EXPECT_FALSE(Found().empty());
}

TEST_F(SimRadio, TheStoredSettingSurvivesARestart) {
  Start();
  ADVANCE_CONFIG_DATA cfg;
  memset(&cfg, 0, sizeof cfg);
  ASSERT_EQ(VOWL_ReadConfigData(&cfg), 1);
  cfg.WirelessMode = PHY_11BGN_MIXED;
  cfg.CountryRegion = 0;
  ASSERT_EQ(VOWL_WriteAdvanceCfgData(cfg), 1);
  ASSERT_EQ(SIM_ReloadState(), 1);
  ULONG mode = 0;
  VOWL_QueryWirelessMode(&mode);
  EXPECT_EQ(mode, (ULONG)PHY_11BGN_MIXED);
  EXPECT_EQ(Found().count("N13"), 0u);
  EXPECT_EQ(Found().count("N36"), 0u);
}

TEST_F(SimRadio, NativeServiceNumberingBothWays) {
  Start();
  struct Case {
    int (*there)(ULONG, ULONG*);
    int (*back)(ULONG, ULONG*);
    ULONG ndis, plain;  // a variant comes back as its plain value
  };
  const Case cases[] = {
      {VOWL_WlanConvertNdis2Dot11AuthType, VOWL_WlanConvertDot112NdisAuthType, Ndis802_11AuthModeWPA2PSK,
       Ndis802_11AuthModeWPA2PSK},
      {VOWL_WlanConvertNdis2Dot11AuthType, VOWL_WlanConvertDot112NdisAuthType, VOWL_AUTH_WAPIPSK, VOWL_AUTH_WAPIPSK},
      {VOWL_WlanConvertNdis2Dot11EncryptType, VOWL_WlanConvertDot112NdisEncryptType, Ndis802_11WEPEnabled,
       Ndis802_11WEPEnabled},
      {VOWL_WlanConvertNdis2Dot11EncryptType, VOWL_WlanConvertDot112NdisEncryptType, 7, Ndis802_11Encryption3Enabled},
      {VOWL_WlanConvertNdis2Dot11EncryptType, VOWL_WlanConvertDot112NdisEncryptType, VOWL_ENCRY_TKIP_MFP,
       Ndis802_11Encryption2Enabled},
      {VOWL_WlanConvertNdis2Dot11NetworkType, VOWL_WlanConvertDot112NdisNetworkType, Ndis802_11IBSS, Ndis802_11IBSS},
  };
  for (const Case& c : cases) {
    ULONG dot11 = 0, back = 99;
    ASSERT_EQ(c.there(c.ndis, &dot11), 1) << c.ndis;
    ASSERT_EQ(c.back(dot11, &back), 1) << c.ndis;
    EXPECT_EQ(back, c.plain);
  }
  ULONG out = 0;
  EXPECT_EQ(VOWL_WlanConvertNdis2Dot11AuthType(99, &out), 0);
  // An unknown profile is not connected.
  NDIS_802_11_SSID s{};
  EXPECT_EQ(VOWL_WlanConnect("nobody", 1, s, 0, 1, 0), VOWL_ERROR_NO_PROFILE);
}

// The link status names what the link was made with, as the system's service does: a stored
// profile by its name (connection mode 0); a link made with settings that name no stored
// profile (a network chosen in the site survey) by the temporary profile the service keeps,
// named after the network (mode 1).  A reconnect by the status's name and mode joins the same
// network with the same security and key; the temporary profile is no stored one.
TEST_F(SimRadio, ALinkWithoutAStoredProfileComesBackThroughTheTemporaryProfile) {
  Start();
  ASSERT_EQ(SIM_AddNetwork("SSID=Lab;BSSID=00:1C:F0:20:00:40;Channel=6;Signal=-50;Security=WPA2PSK;Cipher=AES;"
                           "Key=lab-secret"),
            1);
  WLANPROFILE chosen = simtest::InfrastructureProfile("Lab", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  memset(chosen.strProfileName, 0, sizeof chosen.strProfileName);
  memcpy(chosen.chPskKey, "lab-secret", 10);
  chosen.nPskKeyLen = 10;
  const BYTE lab[6] = {0x00, 0x1C, 0xF0, 0x20, 0x00, 0x40};
  memcpy(chosen.BSSID, lab, 6);
  chosen.bBssid = TRUE;
  ASSERT_EQ(VOWL_SetWLANProfile(&chosen), VOWL_ERROR_SUCCESS);
  SIM_AdvanceTime(2500);
  WLAN_STATUS st = Status();
  ASSERT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_STREQ(st.profileName, "Lab");
  EXPECT_EQ(st.ConnectMode, 1u);

  // The client's reconnect: disconnect, then connect what the status names.
  auto reconnect = [](const WLAN_STATUS& from, const char* name, ULONG mode) {
    ULONG auth = 0, enc = 0, net = 0;
    VOWL_WlanConvertNdis2Dot11AuthType(from.authMode, &auth);
    VOWL_WlanConvertNdis2Dot11EncryptType(from.encryption, &enc);
    VOWL_WlanConvertNdis2Dot11NetworkType(from.networkType, &net);
    NDIS_802_11_SSID ssid{};
    ssid.SsidLength = from.ssidLength;
    memcpy(ssid.Ssid, from.ssid, from.ssidLength);
    VOWL_WlanDisconnect();
    return VOWL_WlanConnect(name, net, ssid, mode, auth, enc);
  };
  EXPECT_EQ(reconnect(st, "Lab", 0), VOWL_ERROR_NO_PROFILE) << "no stored profile has that name";
  EXPECT_EQ(reconnect(st, "Other", 1), VOWL_ERROR_NO_PROFILE) << "the temporary profile has another name";
  EXPECT_EQ(reconnect(st, "Lab", 7), 0) << "no such connection mode";
  SIM_AdvanceTime(2500);
  EXPECT_NE(Status().status, (ULONG)VoStatus_Connected);
  ASSERT_EQ(reconnect(st, st.profileName, st.ConnectMode), VOWL_ERROR_SUCCESS);
  SIM_AdvanceTime(2500);
  WLAN_STATUS back = Status();
  ASSERT_EQ(back.status, (ULONG)VoStatus_Connected) << "the kept key did not reach the network";
  EXPECT_EQ(std::string((const char*)back.ssid, back.ssidLength), "Lab");
  EXPECT_EQ(memcmp(back.bssid, lab, 6), 0);
  EXPECT_EQ(back.authMode, (ULONG)Ndis802_11AuthModeWPA2PSK);
  EXPECT_EQ(back.encryption, (ULONG)Ndis802_11Encryption3Enabled);
  EXPECT_STREQ(back.profileName, "Lab");
  EXPECT_EQ(back.ConnectMode, 1u);

  // A stored profile's link is named by the profile, and the temporary one is still kept.
  ASSERT_NO_FATAL_FAILURE(ConnectNative("N6"));
  st = Status();
  ASSERT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_STREQ(st.profileName, "N6");
  EXPECT_EQ(st.ConnectMode, 0u);
  ASSERT_EQ(reconnect(back, "Lab", 1), VOWL_ERROR_SUCCESS);
  SIM_AdvanceTime(2500);
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
}

TEST_F(SimRadio, WiFiDirectEventsWaitForTheAcknowledgement) {
  Start();
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_EQ(VOWL_InitWifiDirect(event), VOWL_ERROR_SUCCESS);
  ASSERT_TRUE(SIM_SignalWifiDirectEvent());
  ASSERT_TRUE(SIM_SignalWifiDirectEvent());
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);  // the second is held
  const ULONG ready = 1;
  ASSERT_EQ(VOWL_OIDSetInfo(SET_P2P_EVENT_READY, &ready, 4), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  ASSERT_EQ(VOWL_OIDSetInfo(SET_P2P_EVENT_READY, &ready, 4), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);  // nothing more was held
  ASSERT_TRUE(SIM_SignalWifiDirectEvent());
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

}  // namespace
