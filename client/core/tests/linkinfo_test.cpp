// The link-information window's status tick and what it writes into the main window: the
// network values of a connected link, the key picture, the signal bar in fifths, and the
// emptied view once the link is gone.
#include <cstring>
#include <string>

#include "timers_window_fixture.h"

namespace {

// A status record handed out in place of the library's, for the cases the simulated world
// does not produce on its own.
WLAN_STATUS g_status;
WLAN_STATUS_QUERY g_lastQuery;  // the tick's query is the last of a tick

int StubQueryWLANStatus(WLAN_STATUS* status, WLAN_STATUS_QUERY query) {
  g_lastQuery = query;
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
  void Tick() { FormLinkInfo->TimerLinkInfoTimer(nullptr); }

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
  for (ULONG s : g_lastQuery.sel) EXPECT_EQ(s, 1u);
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
