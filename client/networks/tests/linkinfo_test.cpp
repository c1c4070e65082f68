// The link-information window's status tick and what it writes into the main window: the
// network values of a connected link, the key picture, the signal bar in fifths, and the
// emptied view once the link is gone.
#include <cstring>
#include <string>
#include <vector>

#include "survey_fixture.h"
#include "timers_window_fixture.h"

namespace {

// A status record handed out in place of the library's, for the cases the simulated world
// does not produce on its own.
WLAN_STATUS g_status;
std::vector<WLAN_STATUS_QUERY> g_queries;  // the queries since the last Tick()

int StubQueryWLANStatus(WLAN_STATUS* status, WLAN_STATUS_QUERY query) {
  g_queries.push_back(query);
  memcpy(status, &g_status, sizeof(*status));
  return VOWL_ERROR_SUCCESS;
}

// A connected link to "LabNet" (00:1C:F0:20:00:07) on channel 6, secured, with the given
// link quality.
WLAN_STATUS ConnectedStatus(ULONG quality) {
  WLAN_STATUS st;
  memset(&st, 0, sizeof(st));
  st.status = VoStatus_Connected;
  st.ssidLength = 6;
  memcpy(st.ssid, "LabNet", 6);
  const UCHAR bssid[6] = {0x00, 0x1C, 0xF0, 0x20, 0x00, 0x07};
  memcpy(st.bssid, bssid, 6);
  st.networkType = Ndis802_11Infrastructure;
  st.frequency = 2437000;
  st.authMode = Ndis802_11AuthModeWPA2PSK;
  st.encryption = Ndis802_11Encryption3Enabled;
  st.LinkStatus[1] = quality;
  st.txLinkSpeed = 65.0;
  const UCHAR ip[4] = {10, 0, 200, 254}, mask[4] = {255, 255, 252, 0};
  memcpy(st.ipAddress, ip, 4);
  memcpy(st.ipMask, mask, 4);
  return st;
}

class LinkInfoTest : public MainWindowTest {
 protected:
  void TearDown() override {
    if (realQuery_) VOWLAPI.VOWL_QueryWLANStatus = realQuery_;
    realQuery_ = nullptr;
    MainWindowTest::TearDown();
  }

  // Every window, the main window shown (its pictures in place) and its full bar width.
  void StartShown() {
    Start(12);
    FormMain->Show();
    full_ = FormMain->ImgLinkQuality->GetWidth();
    ASSERT_GT(full_, 0);
  }
  // From here on the tick reads g_status.
  void UseStubStatus() {
    realQuery_ = VOWLAPI.VOWL_QueryWLANStatus.get();
    VOWLAPI.VOWL_QueryWLANStatus = StubQueryWLANStatus;
  }
  // The start-up's delayed reconnection (with the stored profile, none here) runs first, so
  // that it does not replace the connection a test makes.
  void SettleStartUp() {
    VoClock_Advance(4000);
    Pump();
  }
  void Tick() {
    g_queries.clear();
    FormLinkInfo->TimerLinkInfoTimer(nullptr);
  }

  // The main window as a user sees the link.
  void ExpectDisconnectedView() {
    TFormMain* m = FormMain;
    for (TLabel* l : {m->lblSSID, m->lblIPAddress, m->lblIPMask, m->lblChannel, m->lblTxRate})
      EXPECT_EQ(l->GetText(), "") << l->GetName();
    EXPECT_FALSE(m->ImgLinkQuality->GetVisible());
    EXPECT_FALSE(m->ImgLinkQualityDiabled->GetVisible());
    EXPECT_FALSE(m->ImgKeyEnable->GetVisible());
    EXPECT_TRUE(m->ImgLinkQualityDisconnected->GetVisible());
    EXPECT_EQ(m->ImgLinkQuality->GetHint(), "");
    EXPECT_EQ(m->ImgLinkQualityDiabled->GetHint(), "");
  }

  int full_ = 0;
  PFN_VOWL_QueryWLANStatus realQuery_ = nullptr;
};

}  // namespace

// The timer runs from creation on, shown or hidden, and fills the main window from the
// simulated library; when the network disappears everything is emptied again.
TEST_F(LinkInfoTest, SimulatedLinkFillsAndEmptiesTheMainWindow) {
  StartShown();
  EXPECT_TRUE(FormLinkInfo->TimerLinkInfo->GetEnabled());
  EXPECT_FALSE(FormLinkInfo->GetVisible());
  ClearLog();
  SettleStartUp();
  EXPECT_TRUE(Logged("VOWL_QueryWLANStatus(1,1,1,1,1)"));
  ExpectDisconnectedView();

  Connect();  // the scenario's open network "CorvaneOpen" on channel 1, -48 dBm
  VoClock_Advance(2000);
  Pump();
  TFormMain* m = FormMain;
  EXPECT_EQ(m->lblSSID->GetText(), "CorvaneOpen");
  EXPECT_EQ(m->lblTxRate->GetText(), "54.0 Mbps");
  EXPECT_EQ(m->lblChannel->GetText(), "1 (2412 MHz)");
  EXPECT_EQ(m->lblIPAddress->GetText(), "192.168.1.100");
  EXPECT_EQ(m->lblIPMask->GetText(), "255.255.255.0");
  EXPECT_FALSE(m->ImgKeyEnable->GetVisible());  // open and unencrypted
  EXPECT_TRUE(m->ImgLinkQuality->GetVisible());
  EXPECT_TRUE(m->ImgLinkQualityDiabled->GetVisible());
  EXPECT_FALSE(m->ImgLinkQualityDisconnected->GetVisible());
  EXPECT_EQ(m->ImgLinkQuality->GetWidth(), full_);  // -48 dBm drifts within 94 to 100 %
  const std::string hint = m->ImgLinkQuality->GetHint();
  EXPECT_TRUE(hint.size() > 2 && hint.compare(hint.size() - 2, 2, " %") == 0) << hint;
  EXPECT_EQ(m->ImgLinkQualityDiabled->GetHint(), hint);

  Export<int (*)(const char*)>("SIM_RemoveNetwork")("CorvaneOpen");
  VoClock_Advance(2000);
  Pump();
  ExpectDisconnectedView();
}

// A secured 5 GHz network with a weak signal: the key shows and the bar is two fifths.
TEST_F(LinkInfoTest, SecuredNetworkShowsKeyAndPartialBar) {
  StartShown();
  SettleStartUp();
  ASSERT_EQ(Export<int (*)(const char*)>("SIM_AddNetwork")(
                "SSID=Corvane Lab 5G;BSSID=00:1C:F0:10:00:24;Channel=36;Signal=-85;Security=WPA2PSK;Key=lab-secret"),
            1);
  WLANPROFILE p = MakeProfile("Lab", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  p.SSID.SsidLength = 14;
  memcpy(p.SSID.Ssid, "Corvane Lab 5G", 14);
  memcpy(p.chPskKey, "lab-secret", 10);
  p.nPskKeyLen = 10;
  p.nPskKeyType = 1;
  Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  VoClock_Advance(4000);
  Pump();
  TFormMain* m = FormMain;
  ASSERT_EQ(m->lblSSID->GetText(), "Corvane Lab 5G");
  EXPECT_EQ(m->lblChannel->GetText(), "36 (5180 MHz)");
  EXPECT_TRUE(m->ImgKeyEnable->GetVisible());
  EXPECT_EQ(m->ImgLinkQuality->GetWidth(), full_ * 2 / 5);  // -85 dBm drifts within 24 to 36 %
}

// The bar in fifths of its full width and the percentage hint, at the band edges.
TEST_F(LinkInfoTest, LinkQualityBarAndHint) {
  StartShown();
  UseStubStatus();
  struct Case {
    ULONG quality;
    int fifths;
    const char* hint;
  };
  const Case cases[] = {{0, 1, "0 %"},   {20, 1, "20 %"}, {21, 2, "21 %"},   {40, 2, "40 %"},  {41, 3, "41 %"},
                        {60, 3, "60 %"}, {61, 4, "61 %"}, {80, 4, "80 %"},   {81, 5, "81 %"},  {100, 5, "100 %"},
                        {150, 5, "100 %"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    g_status = ConnectedStatus(c.quality);
    Tick();
    EXPECT_EQ(FormMain->ImgLinkQuality->GetWidth(), full_ * c.fifths / 5);
    EXPECT_EQ(FormMain->ImgLinkQuality->GetHint(), c.hint);
    EXPECT_EQ(FormMain->ImgLinkQualityDiabled->GetHint(), c.hint);
  }
}

// The connected values as formatted, the key rule, the channel and network-name rules.
TEST_F(LinkInfoTest, ConnectedValuesKeyChannelAndName) {
  StartShown();
  UseStubStatus();
  g_status = ConnectedStatus(50);
  Tick();
  // One query with every selector, the last one with the signal selector only (for the
  // signal rows).
  int full = 0;
  for (const WLAN_STATUS_QUERY& q : g_queries)
    full += q.sel[0] && q.sel[1] && q.sel[2] && q.sel[3] && q.sel[4];
  EXPECT_EQ(full, 1);
  ASSERT_FALSE(g_queries.empty());
  const WLAN_STATUS_QUERY& last = g_queries.back();
  EXPECT_EQ(last.sel[2], 1u);
  EXPECT_EQ(last.sel[0] + last.sel[1] + last.sel[3] + last.sel[4], 0u);
  TFormMain* m = FormMain;
  EXPECT_EQ(m->lblSSID->GetText(), "LabNet");
  EXPECT_EQ(m->lblIPAddress->GetText(), "10.0.200.254");
  EXPECT_EQ(m->lblIPMask->GetText(), "255.255.252.0");
  EXPECT_EQ(m->lblChannel->GetText(), "6 (2437 MHz)");
  EXPECT_EQ(m->lblTxRate->GetText(), "65.0 Mbps");

  struct KeyCase {
    ULONG auth, enc;
    bool shown;
  };
  for (KeyCase c : {KeyCase{0, 1, false}, KeyCase{0, 2, false}, KeyCase{0, 0, true}, KeyCase{0, 6, true},
                    KeyCase{1, 1, true}, KeyCase{7, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.auth << "/" << c.enc);
    g_status = ConnectedStatus(50);
    g_status.authMode = c.auth;
    g_status.encryption = c.enc;
    Tick();
    EXPECT_EQ(m->ImgKeyEnable->GetVisible(), c.shown);
  }

  struct ChannelCase {
    ULONG kHz;
    const char* text;
  };
  for (ChannelCase c : {ChannelCase{0, ""}, ChannelCase{2411000, ""}, ChannelCase{2484000, "14 (2484 MHz)"},
                        ChannelCase{5745000, "149 (5745 MHz)"}}) {
    SCOPED_TRACE(c.kHz);
    g_status = ConnectedStatus(50);
    g_status.frequency = c.kHz;
    Tick();
    EXPECT_EQ(m->lblChannel->GetText(), c.text);
  }

  // The name ends at a zero byte and at 32 bytes, whatever length the record claims.
  g_status = ConnectedStatus(50);
  g_status.ssidLength = 7;
  memcpy(g_status.ssid, "Net\0xyz", 7);
  Tick();
  EXPECT_EQ(m->lblSSID->GetText(), "Net");
  g_status.ssidLength = 400;
  memset(g_status.ssid, 'A', 32);
  Tick();
  EXPECT_EQ(m->lblSSID->GetText(), std::string(32, 'A'));
  // An empty name leaves the shown name; the other values still follow the record.
  g_status = ConnectedStatus(50);
  g_status.ssidLength = 0;
  g_status.ipAddress[3] = 1;
  Tick();
  EXPECT_EQ(m->lblSSID->GetText(), std::string(32, 'A'));
  EXPECT_EQ(m->lblIPAddress->GetText(), "10.0.200.1");
}

// Every way the record says "not connected" empties the main window.
TEST_F(LinkInfoTest, LinkDownCases) {
  StartShown();
  UseStubStatus();
  struct Case {
    const char* what;
    void (*change)(WLAN_STATUS&);
  };
  const Case cases[] = {
      {"driver not ready (record left zero)", [](WLAN_STATUS& s) { memset(&s, 0, sizeof(s)); }},
      {"disconnected", [](WLAN_STATUS& s) { s.status = VoStatus_Disconnected; }},
      {"hardware radio off while connected", [](WLAN_STATUS& s) { s.stateCode = 2; }},
      {"connected without an access point", [](WLAN_STATUS& s) { memset(s.bssid, 0, 6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_status = ConnectedStatus(90);
    Tick();
    ASSERT_EQ(FormMain->lblSSID->GetText(), "LabNet");
    ASSERT_TRUE(FormMain->ImgKeyEnable->GetVisible());
    c.change(g_status);
    Tick();
    ExpectDisconnectedView();
  }
}

// The state text follows the code; 11 to 14 keep the last one, above 14 empties it.
TEST_F(LinkInfoTest, StateText) {
  StartShown();
  UseStubStatus();
  for (int i = 0; i < TFormLinkInfo::LinkStateCount; ++i)
    snprintf(FormLinkInfo->m_aryLinkState[i].text, sizeof(FormLinkInfo->m_aryLinkState[i].text), "state %d", i);
  struct Case {
    ULONG code;
    const char* text;
  };
  for (Case c : {Case{0, "state 0"}, Case{10, "state 10"}, Case{11, "state 10"}, Case{14, "state 10"},
                 Case{6, "state 6"}, Case{15, ""}, Case{12, ""}, Case{2, "state 2"}}) {
    SCOPED_TRACE(c.code);
    g_status = ConnectedStatus(50);
    g_status.stateCode = c.code;
    Tick();
    EXPECT_EQ(FormLinkInfo->m_strLinkState, c.text);
  }
}

// Started to the tray ("-s"): the main window was never shown and its bar had no size at
// the first connected tick; once it is shown, the bar still follows the quality.
TEST_F(LinkInfoTest, BarSizedBeforeTheMainWindowWasShown) {
  Start(12);
  UseStubStatus();
  g_status = ConnectedStatus(50);
  Tick();
  EXPECT_EQ(FormMain->lblSSID->GetText(), "LabNet");
  ASSERT_EQ(FormMain->ImgLinkQuality->GetWidth(), 0);
  FormMain->Show();
  const int full = FormMain->ImgLinkQuality->GetWidth();
  ASSERT_GT(full, 0);
  Tick();
  EXPECT_EQ(FormMain->ImgLinkQuality->GetWidth(), full * 3 / 5);
}

// ---------------------------------------------------------------------------------------
// The window's pages
// ---------------------------------------------------------------------------------------
namespace {

const char kLabWorld[] =
    "[Network0]\nSSID=LabHome\nBSSID=00:1C:F0:20:00:07\nChannel=11\nSignal=-45\nSecurity=WPA2PSK\nCipher=AES\n"
    "Key=lab-secret\nN=1\nAPAddress=10.0.0.1\nAPName=LabGateway\n";

class LinkPagesTest : public LinkInfoTest {
 protected:
  // The lab world (an 802.11n network with an access point that tells its address) on an
  // adapter with two antenna chains, with the texts the pages use.
  void StartLab() {
    StartShown();
    std::string s = WithNetworks(Scenario(1, 12), kLabWorld);
    s.insert(s.find("Type=4"), "SignalReadings=2\n");
    sim.LoadScenarioText(s.c_str());
    SettleStartUp();
    CUISTR& t = Texts();
    t.STR_INFRA = "Infrastructure";
    t.STR_WPA2PSK = "WPA2-PSK";
    t.STR_AES = "AES";
    t.STR_TKIP = "TKIP";
    t.STR_TX_POWER = "Tx Power";
    t.STR_DISCONNECTED = "Disconnected";
    t.STR_RADIOOFF = "Radio Off";
    t.STR_DRIVER_NOTOK = "Driver not ready";
    FormLinkInfo->m_aryLinkState[0] = {0, "Link up"};
    FormLinkInfo->m_aryLinkState[1] = {1, "Link down"};
    FormLinkInfo->m_aryLinkState[5] = {5, "Wrong keys"};
  }
  void Join() {
    WLANPROFILE p = MakeProfile("Lab", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
    p.SSID.SsidLength = 7;
    memcpy(p.SSID.Ssid, "LabHome", 7);
    memcpy(p.chPskKey, "lab-secret", 10);
    p.nPskKeyLen = 10;
    p.nPskKeyType = 1;
    Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
    VoClock_Advance(2500);
    Pump();
  }
  TFrameLinkInfoWireless* W() { return FormLinkInfo->FrameLinkInfoWireless; }
  TFrameLinkInfoThroughput* T() { return FormLinkInfo->FrameLinkInfoThroughput; }
  TFrameLinkInfoStatistic* S() { return FormLinkInfo->FrameLinkInfoStatistic; }
};

}  // namespace

// A connected 802.11n link as the three pages show it.
TEST_F(LinkPagesTest, PagesShowTheSimulatedLink) {
  StartLab();
  Join();
  FormSiteSurvey->ForceUpdateBssidList();  // the kept scan list tells the network's HT support
  FormLinkInfo->Show();
  EXPECT_EQ(FormLinkInfo->pCurFrame, W());
  EXPECT_EQ(FormLinkInfo->TabBtnWireless->GetImageIndex(), 1);
  Tick();
  EXPECT_EQ(W()->lblStatus->GetText(), "LabHome <--> 00-1C-F0-20-00-07 ");
  EXPECT_EQ(W()->lblStatus->GetHint(), "LabHome <--> 00-1C-F0-20-00-07 ");
  EXPECT_EQ(W()->lblStatus2->GetText(), "[10.0.0.1] - (LabGateway)");
  EXPECT_TRUE(W()->lblStatus2->GetVisible());
  EXPECT_TRUE(W()->lblAPStatusText->GetVisible());
  EXPECT_EQ(W()->lblNetworkType->GetText(), "Infrastructure");
  EXPECT_EQ(W()->lblAuthen->GetText(), "WPA2-PSK");
  EXPECT_EQ(W()->lblEncrypt->GetText(), "AES");
  EXPECT_EQ(W()->lblExtraInfo->GetText(), "Link up  [Tx Power:100%]");
  EXPECT_TRUE(W()->lblCentralChannel->GetVisible());
  EXPECT_EQ(W()->lblCentralChannel->GetText(), "11");

  EXPECT_EQ(T()->lblTxLinkSpeed->GetText(), "150.0 Mbps");
  EXPECT_EQ(T()->lblRxLinkSpeed->GetText(), "150.0 Mbps");
  EXPECT_TRUE(T()->lblSignalStrength2->GetVisible());
  EXPECT_FALSE(T()->lblSignalStrength3->GetVisible());
  EXPECT_FALSE(T()->ImgSignalStrength3BG->GetVisible());
  const std::string dbm = T()->lblSignalStrength1->GetText();
  EXPECT_EQ(dbm.substr(dbm.size() - 4), " dBm");
  EXPECT_EQ(T()->lblLinkQuality->GetText(), "100 %");

  VoClock_Advance(2000);
  Pump();
  Tick();
  const std::string tx = T()->lblTxThroughput->GetText(), rx = T()->lblRxThroughput->GetText();
  EXPECT_NE(tx, "");
  EXPECT_NE(rx, "");
  EXPECT_NE(tx, "0.000 Kbps");
  EXPECT_NE(S()->lblTxOK->GetText(), "");
  EXPECT_NE(S()->lblRxOK->GetText(), "0");

  // The tabs switch the pages on mouse-down; the statistics page starts on the transmit
  // counters at every entry.
  FormLinkInfo->TabBtnStatisticMouseDown(nullptr, mbLeft, {}, 0, 0);
  EXPECT_EQ(FormLinkInfo->pCurFrame, S());
  EXPECT_EQ(FormLinkInfo->TabBtnStatistic->GetImageIndex(), 1);
  EXPECT_EQ(FormLinkInfo->TabBtnWireless->GetImageIndex(), 0);
  EXPECT_TRUE(S()->panelTransmit->GetVisible());
  S()->rBtnReceive->SetChecked(true);
  EXPECT_TRUE(S()->panelReceive->GetVisible());
  EXPECT_FALSE(S()->panelTransmit->GetVisible());
  FormLinkInfo->TabBtnThroughputMouseDown(nullptr, mbLeft, {}, 0, 0);
  FormLinkInfo->TabBtnStatisticMouseDown(nullptr, mbLeft, {}, 0, 0);
  EXPECT_TRUE(S()->rBtnTransmit->GetChecked());
  EXPECT_TRUE(S()->panelTransmit->GetVisible());
  EXPECT_FALSE(S()->panelReceive->GetVisible());
}

// Every signal row whose bar shows shows its value too, also when the window was opened
// while no link was up and the adapter has three readings.
TEST_F(LinkPagesTest, EverySignalBarShowsItsValue) {
  StartShown();
  std::string s = WithNetworks(Scenario(1, 12), kLabWorld);
  s.insert(s.find("Type=4"), "SignalReadings=3\n");
  sim.LoadScenarioText(s.c_str());
  SettleStartUp();
  FormLinkInfo->Show();
  Tick();
  Join();
  Tick();
  TImage* bars[] = {T()->ImgSignalStrength1, T()->ImgSignalStrength2, T()->ImgSignalStrength3};
  TLabel* values[] = {T()->lblSignalStrength1, T()->lblSignalStrength2, T()->lblSignalStrength3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(bars[i]->GetVisible());
    EXPECT_TRUE(values[i]->GetVisible());
    const std::string dbm = values[i]->GetText();
    ASSERT_GE(dbm.size(), 4u);
    EXPECT_EQ(dbm.substr(dbm.size() - 4), " dBm");
  }
}

// The reset shows zeros at once and the library restarts its counters: the next connected
// tick counts from there; while the link is down the zeros stay.
TEST_F(LinkPagesTest, StatisticsReset) {
  StartLab();
  Join();
  VoClock_Advance(20000);
  Pump();
  Tick();
  const long long before = std::stoll(S()->lblTxOK->GetText());
  ASSERT_GT(before, 0);
  ClearLog();
  S()->btnResetCounter->OnClick(S()->btnResetCounter);
  EXPECT_TRUE(Logged("VOWL_ResetCounter()"));
  for (TLabel* l : {S()->lblTxOK, S()->lblTxRetryOK, S()->lblTxAllRetryOK, S()->lblRxOK, S()->lblRxCRC, S()->lblRxDrop,
                    S()->lblRxDuplicate})
    EXPECT_EQ(l->GetText(), "0") << l->GetName();
  VoClock_Advance(2000);
  Pump();
  Tick();
  const long long after = std::stoll(S()->lblTxOK->GetText());
  EXPECT_GT(after, 0);
  EXPECT_LT(after, before);

  S()->btnResetCounter->OnClick(S()->btnResetCounter);
  Export<int (*)()>("VOWL_Disassociate")();
  VoClock_Advance(2000);
  Pump();
  Tick();
  EXPECT_EQ(S()->lblTxOK->GetText(), "0");
  EXPECT_EQ(W()->lblStatus->GetText(), "Disconnected");
  EXPECT_EQ(T()->lblTxLinkSpeed->GetText(), "");
  EXPECT_FALSE(T()->ImgLinkQuality->GetVisible());
}

// The texts of a status record the world does not produce on its own.
TEST_F(LinkPagesTest, StatusLineBarsPowerAndThroughputRules) {
  StartLab();
  UseStubStatus();
  // 21 characters: 20 and "..", no trailing blank without an access-point address; the hint
  // keeps the whole line.
  g_status = ConnectedStatus(150);
  g_status.ssidLength = 21;
  memcpy(g_status.ssid, "ABCDEFGHIJKLMNOPQRSTU", 21);
  Tick();
  EXPECT_EQ(T()->lblTxThroughput->GetText(), "");  // the first connected tick measures nothing
  EXPECT_EQ(T()->lblRxThroughput->GetText(), "");
  EXPECT_EQ(W()->lblStatus->GetText(), "ABCDEFGHIJKLMNOPQRST.. <--> 00-1C-F0-20-00-07");
  EXPECT_EQ(W()->lblStatus->GetHint(), "ABCDEFGHIJKLMNOPQRSTU <--> 00-1C-F0-20-00-07 ");
  EXPECT_FALSE(W()->lblStatus2->GetVisible());
  EXPECT_EQ(FormMain->lblSSID->GetText(), "ABCDEFGHIJKLMNOPQRSTU");
  // A quality above 100 fills the page's bar and no more; a missing reading is empty.
  const int full = FormLinkInfo->m_nLinkQualityWidth;
  ASSERT_GT(full, 0);
  EXPECT_EQ(T()->ImgLinkQuality->GetWidth(), full);
  EXPECT_EQ(T()->lblLinkQuality->GetText(), "100 %");
  EXPECT_EQ(T()->ImgSignalStrength1->GetWidth(), 0);  // the stub's readings are all zero
  g_status.signal[0] = {-200, 90, 0};
  Tick();
  EXPECT_EQ(T()->ImgSignalStrength1->GetWidth(), 0);
  EXPECT_EQ(T()->lblSignalStrength1->GetText(), "-200 dBm");
  EXPECT_EQ(T()->ImgSignalStrength1->GetHint(), "0 %");
  g_status.signal[0] = {-50, 150, 0};
  Tick();
  EXPECT_EQ(T()->ImgSignalStrength1->GetWidth(), FormLinkInfo->m_nSignalWidth[0]);

  struct Power {
    ULONG value;
    const char* text;
  };
  for (Power p : {Power{100, "100%"}, Power{7, "7%"}, Power{6, "Lowest"}, Power{0, "Lowest"}, Power{50, "50%"}})
    EXPECT_EQ(TFormLinkInfo::TxPowerText(p.value), p.text);
  EXPECT_EQ(TFormLinkInfo::ThroughputText(500000), "2.000 Mbps");
  EXPECT_EQ(TFormLinkInfo::ThroughputText(100000), "400.000 Kbps");
  EXPECT_EQ(TFormLinkInfo::EncryptionText(10, false), "TKIP(MFP)");
  EXPECT_EQ(TFormLinkInfo::EncryptionText(6, true), "AES(MFP)");
  EXPECT_EQ(TFormLinkInfo::EncryptionText(3, false), "WEP Not Supported");
  EXPECT_EQ(TFormLinkInfo::NetworkTypeText(7), "Peer to Peer");

  // The byte counters: a delta of 500,000 bytes, then a counter that went backwards.
  g_status.LinkStatus[2] = 1000000;
  g_status.LinkStatus[3] = 1000000;
  Tick();
  g_status.LinkStatus[2] = 1500000;
  g_status.LinkStatus[3] = 900000;
  Tick();
  EXPECT_EQ(T()->lblTxThroughput->GetText(), "2.000 Mbps");
  EXPECT_EQ(T()->lblRxThroughput->GetText(), "0.000 Kbps");
  // 64-bit counters print whole.
  g_status.statistics.TransmittedFragmentCount = 5000000000LL;
  Tick();
  EXPECT_EQ(S()->lblTxOK->GetText(), "5000000000");
}
