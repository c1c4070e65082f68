// The site-survey window against the simulated driver library: a scan that takes time and
// ends with the library's callback, the rows and their order, the details of the selected
// network, the connected mark, the button rules and a failing scan-list query.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ScanReposit.h"
#include "survey_fixture.h"
#include "timers_window_fixture.h"

namespace {

class SurveyTest : public MainWindowTest {
 protected:
  // The windows on a world with the four networks above; the survey's own timers are
  // stopped so that the test runs their ticks.
  void StartSurvey(int os = 12) {
    Start(os);
    sim.LoadScenarioText(WithNetworks(Scenario(1, os), kNetworks).c_str());
    FormSiteSurvey->TimerSiteSurvey->SetEnabled(false);
    FormSiteSurvey->TimerReScanOn->SetEnabled(false);
    // The start-up's delayed reconnection runs first, so that it does not replace the
    // connection a test makes.
    VoClock_Advance(4000);
    Pump();
    ClearLog();
  }

  // A scan as the user starts it: the library answers after its scan time on its thread.
  void Scan() {
    FormSiteSurvey->BtnSiteSurveyRescanClick(nullptr);
    VoClock_Advance(1500);
    Pump();
    FormSiteSurvey->TimerSiteSurveyTimer(nullptr);
  }

  std::vector<std::string> Column(int sub) {
    std::vector<std::string> out;
    TListItems* rows = FormSiteSurvey->lvApList->GetItems();
    for (int i = 0; i < rows->GetCount(); ++i) out.push_back(rows->GetItem(i)->GetSubItems()->Get(sub));
    return out;
  }
  int ConnectedRow() {
    int row = -1;
    TListItems* rows = FormSiteSurvey->lvApList->GetItems();
    for (int i = 0; i < rows->GetCount(); ++i)
      if (rows->GetItem(i)->GetImageIndex() == SurveyIconConnected) {
        EXPECT_EQ(row, -1) << "two rows marked";
        row = i;
      }
    return row;
  }
  TFormSiteSurvey* S() { return FormSiteSurvey; }
};

}  // namespace

// A scan takes the library's time and ends with its callback; the next tick lists the
// networks by name without regard to case, with their cells, and marks the connected one.
TEST_F(SurveyTest, ScanListsTheNetworksAndMarksTheConnectedOne) {
  StartSurvey();
  Connect();
  S()->BtnSiteSurveyRescanClick(nullptr);
  EXPECT_EQ(S()->m_bRescan, 1);
  EXPECT_FALSE(S()->BtnSiteSurveyRescan->GetEnabled());
  EXPECT_FALSE(S()->BtnSiteSurveyConnect->GetEnabled());
  S()->TimerSiteSurveyTimer(nullptr);  // not finished yet
  EXPECT_EQ(m_bSurveyComplete.load(), 0);
  VoClock_Advance(1500);
  Pump();
  EXPECT_EQ(m_bSurveyComplete.load(), 1);
  S()->TimerSiteSurveyTimer(nullptr);
  EXPECT_EQ(m_bSurveyComplete.load(), 0);
  EXPECT_EQ(S()->m_bRescan, 0);
  EXPECT_TRUE(S()->BtnSiteSurveyRescan->GetEnabled());

  // A blank sorts before a letter; letters are compared without regard to case.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"AdHocPeer", "Backyard", "corvane lab", "CorvaneOpen"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"6", "11", "36", "1"}));
  TListItem* lab = S()->lvApList->GetItems()->GetItem(2);
  EXPECT_EQ(lab->GetSubItemImage(1), SurveyIconInfrastructure);
  EXPECT_EQ(lab->GetSubItemImage(3), SurveyIcon11A);
  EXPECT_EQ(lab->GetSubItemImage(6), SurveyIcon11N);
  EXPECT_EQ(lab->GetSubItemImage(7), SurveyIconSecured);
  EXPECT_EQ(S()->lvApList->GetItems()->GetItem(0)->GetSubItemImage(1), SurveyIconAdhoc);
  const std::string signal = lab->GetSubItems()->Get(8);
  EXPECT_EQ(signal.size(), 6u);
  EXPECT_EQ(signal.back(), '%');
  EXPECT_EQ(ConnectedRow(), 3);

  // The first row is selected and its details shown.
  EXPECT_EQ(S()->m_nSelectedIndex, 0);
  EXPECT_EQ(S()->lblSSID->GetText(), "AdHocPeer");
  EXPECT_EQ(S()->lblMACAddress->GetText(), "02-1C-F0-10-00-04");
  EXPECT_EQ(S()->lblAuthentication->GetText(), "Open");
  EXPECT_EQ(S()->lblEncryption->GetText(), "NONE");
  S()->lvApList->UserSelect(1);
  EXPECT_EQ(S()->lblAuthentication->GetText(), "Open");
  EXPECT_EQ(S()->lblEncryption->GetText(), "WEP");
  S()->lvApList->UserSelect(2);
  EXPECT_EQ(S()->lblAuthentication->GetText(), "WPA2-PSK");
  EXPECT_EQ(S()->lblEncryption->GetText(), "AES");
  EXPECT_EQ(S()->m_nSecurityType, 5u);

  // The sort menu: by channel, then by signal (strongest first); the mark follows its row.
  S()->ID_TRAY_CHANNEL->Click();
  EXPECT_TRUE(S()->ID_TRAY_CHANNEL->GetChecked());
  EXPECT_FALSE(S()->ID_TRAY_SSID->GetChecked());
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1", "6", "11", "36"}));
  S()->UpdateConnectStatus();
  EXPECT_EQ(ConnectedRow(), 0);
  S()->ID_TRAY_SIGNAL->Click();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"CorvaneOpen", "Backyard", "corvane lab", "AdHocPeer"}));
}

// The network the user selected stays selected when the list is sorted by each order and
// when a scan refreshes it, and its details stay on show; an unchanged tick changes no row.
TEST_F(SurveyTest, SortingAndRefreshingKeepTheSelectedNetwork) {
  StartSurvey();
  Connect();
  Scan();
  auto selected = [this] {
    TListItem* row = S()->lvApList->GetSelected();
    return row ? row->GetSubItems()->Get(0) : std::string("(none)");
  };
  EXPECT_EQ(selected(), "AdHocPeer") << "a first fill selects the first row";
  S()->lvApList->UserSelect(2);
  ASSERT_EQ(selected(), "corvane lab");
  // By channel it is the last row, by signal the third, by name the third again.
  for (TMenuItem* order : {S()->ID_TRAY_CHANNEL, S()->ID_TRAY_SIGNAL, S()->ID_TRAY_SSID}) {
    for (int refresh = 0; refresh < 2; ++refresh) {
      if (refresh == 0) order->Click();
      else Scan();
      const std::string when = order->GetName() + (refresh ? " and a scan" : "");
      EXPECT_EQ(selected(), "corvane lab") << when;
      EXPECT_EQ(S()->lvApList->GetSelCount(), 1) << when;
      EXPECT_EQ(S()->m_nSelectedIndex, S()->lvApList->GetItemIndex()) << when;
      EXPECT_EQ(S()->lblMACAddress->GetText(), "00-1C-F0-10-00-02") << when;
      EXPECT_EQ(S()->lblAuthentication->GetText(), "WPA2-PSK") << when;
    }
  }
  EXPECT_EQ(S()->lvApList->GetItemIndex(), 2);

  // The connected network is marked; a tick that changes nothing tells the list's view
  // nothing (each row was set to none, then the marked one to the mark, at every tick).
  S()->UpdateConnectStatus();
  ASSERT_GE(ConnectedRow(), 0);
  struct CountingView : IVclView {
    TControl* watched = nullptr;
    int changes = 0;
    void ControlChanged(TControl* c, TViewChange) override { changes += c == watched; }
  } view;
  view.watched = S()->lvApList;
  IVclView* was = VclView();
  VclSetView(&view);
  S()->UpdateConnectStatus();
  S()->TimerSiteSurveyTimer(nullptr);
  VclSetView(was);
  EXPECT_EQ(view.changes, 0);
  EXPECT_GE(ConnectedRow(), 0);
}

// A failing query is logged once, ends the scan state and leaves the list as it was.
TEST_F(SurveyTest, FailingQueryKeepsTheList) {
  StartSurvey();
  Scan();
  const std::vector<std::string> before = Column(0);
  ASSERT_EQ(before.size(), 4u);
  ClearLog();
  sim.FailExport("VOWL_SiteSurveyQuery", VOWL_ERROR_BUFFER_TOO_SMALL);
  S()->m_bRescan = 1;
  m_bSurveyComplete.store(1);
  S()->ForceUpdateBssidList();
  EXPECT_TRUE(DebugSaw("[Stelvon] VOWL_SiteSurveyQuery() fail, return value = -10"));
  EXPECT_EQ(CallsOf("VOWL_SiteSurveyQuery").size(), 1u);  // no retry
  EXPECT_EQ(S()->m_bRescan, 0);
  EXPECT_EQ(m_bSurveyComplete.load(), 0);
  EXPECT_EQ(Column(0), before);

  // The same from the timer after a finished scan.
  m_bSurveyComplete.store(1);
  S()->TimerSiteSurveyTimer(nullptr);
  EXPECT_TRUE(DebugSaw("[Stelvon] Scan complete in site survey page, VOWL_SiteSurveyQuery() fail, return value = -10"));
  EXPECT_EQ(m_bSurveyComplete.load(), 0);
  EXPECT_EQ(Column(0), before);
}

// A crowded place: the list is longer than the survey's buffer; the driver's answer holds the
// networks that fit, and those are shown.
TEST_F(SurveyTest, CrowdedPlaceShowsTheNetworksTheBufferHolds) {
  StartSurvey();
  for (int crowd : {400, 1000}) {
    SCOPED_TRACE(crowd);
    const std::string crowded = "[World]\nCrowdNetworks=" + std::to_string(crowd) + "\n";
    sim.LoadScenarioText(WithNetworks(Scenario(1, 12), crowded).c_str());
    Scan();
    EXPECT_GT(Column(0).size(), 300u);
    EXPECT_LT(Column(0).size(), (size_t)crowd);
    EXPECT_FALSE(DebugSaw("VOWL_SiteSurveyQuery() fail"));
  }
}

// Connect and Add-to-profile by the selected network's security, the system and the rights.
TEST_F(SurveyTest, ButtonRules) {
  StartSurvey();
  Scan();
  auto setRights = [this](bool admin, bool profile) { SetUserRights(admin, profile, FALSE); };
  struct Case {
    const char* what;
    int os;
    uint32_t type;
    int wapiSetting;
    bool admin, stdProfile;
    uint32_t infra;
    bool connect, add;
  };
  const Case cases[] = {
      {"open", 12, 0, 0, true, true, 1, true, true},
      {"WPA2-PSK", 12, 5, 0, true, true, 1, true, true},
      {"WPA-None on a newer system", 12, 3, 0, true, true, 1, false, false},
      {"WPA-None on an older system", 6, 3, 0, true, true, 1, true, true},
      {"WAPI without the setting", 12, 6, 0, true, true, 1, false, false},
      {"WAPI with the setting", 12, 7, 1, true, true, 1, true, true},
      {"standard user who may not store profiles", 12, 0, 0, false, false, 1, true, false},
      {"standard user who may", 12, 0, 0, false, true, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.SetOSCode(c.os);
    setRights(c.admin, c.stdProfile);
    VOWLAPI.bSupportWAPI = c.wapiSetting;
    S()->m_nSecurityType = c.type;
    S()->m_nInfrastructureMode = c.infra;
    S()->ButtonShowHide();
    EXPECT_TRUE(S()->BtnSiteSurveyRescan->GetEnabled());
    EXPECT_EQ(S()->BtnSiteSurveyConnect->GetEnabled(), c.connect);
    EXPECT_EQ(S()->BtnSiteSurveyAdd2Prof->GetEnabled(), c.add);
  }
  VOWLAPI.bSupportWAPI = 0;

  // Ad hoc on a newer system outside the station mode.
  sim.SetOSCode(12);
  setRights(true, true);
  SetOpMode(OP_MODE_STA_WIFI_DIRECT);
  S()->m_nSecurityType = 0;
  S()->m_nInfrastructureMode = 0;
  S()->ButtonShowHide();
  EXPECT_FALSE(S()->BtnSiteSurveyConnect->GetEnabled());
  SetOpMode(OP_MODE_STATION);

  // The radio off: every button off, the caption is the window's name, the details empty.
  Export<int (*)(BOOL)>("VOWL_SetAndWriteRadioState")(FALSE);
  S()->ButtonShowHide();
  EXPECT_FALSE(S()->BtnSiteSurveyRescan->GetEnabled());
  EXPECT_FALSE(S()->BtnSiteSurveyAdd2Prof->GetEnabled());
  EXPECT_EQ(S()->lblSSID->GetText(), "");
  S()->UpdateConnectStatus();
  EXPECT_EQ(S()->lvApList->GetItems()->GetCount(), 0);
}

// A connected network missing from the list forces a rescan every seventh tick.
TEST_F(SurveyTest, ConnectedNetworkMissingFromTheListRescans) {
  StartSurvey();
  Connect();
  Scan();
  ASSERT_EQ(ConnectedRow(), 3);
  // The kept list now lacks the connected network.
  const std::vector<BYTE> other = SurveyList({SurveyEntry({"Elsewhere", 9, 2437000, -50})}, VOWLAPI.nRepositBssidListSize);
  memcpy(VOWLAPI.pRepositBssidList, other.data(), other.size());
  S()->RefreshApList();
  TFormSiteSurvey::m_nRescanCount = 0;
  ClearLog();
  for (int tick = 1; tick <= 14; ++tick) {
    S()->UpdateConnectStatus();
    EXPECT_EQ(ConnectedRow(), -1);
    EXPECT_EQ(CallsOf("VOWL_SiteSurveyScan").size(), tick >= 14 ? 2u : tick >= 7 ? 1u : 0u) << tick;
    S()->m_bRescan = 0;
  }
}

// A long scan list followed by a shorter one: the rows are the new list's, and the kept list
// and the window's list each hold the new list with zeros after it.
TEST_F(SurveyTest, ShorterListAfterALongOneLeavesNoStaleEntries) {
  StartSurvey();
  auto far = [](int i) { return "Far" + std::to_string(10 + i); };
  for (int i = 0; i < 60; ++i) {
    char bssid[24];
    snprintf(bssid, sizeof bssid, "00:1C:F0:20:00:%02X", i);
    const std::string spec = "SSID=" + far(i) + ";BSSID=" + bssid + ";Channel=" + std::to_string(1 + i % 11) +
                             ";Signal=-60;Security=Open";
    ASSERT_EQ(Export<int (*)(const char*)>("SIM_AddNetwork")(spec.c_str()), 1) << spec;
  }
  Scan();
  ASSERT_EQ(S()->lvApList->GetItems()->GetCount(), 64);
  ASSERT_GT(VoBssidListLength(S()->m_pBssidList, S()->m_nBssidListSize), 2u * 4096u);  // three pages

  for (int i = 0; i < 60; ++i) Export<int (*)(const char*)>("SIM_RemoveNetwork")(far(i).c_str());
  VoClock_Advance(16000);  // the kept entries of the long list have aged out
  Scan();
  const std::vector<std::string> names{"AdHocPeer", "Backyard", "corvane lab", "CorvaneOpen"};
  EXPECT_EQ(Column(0), names);
  auto zerosAfterTheList = [](const BYTE* list, size_t size) {
    const size_t used = VoBssidListLength(list, size);
    EXPECT_EQ(VoBssidListWalk(list, size).DeclaredCount(), 4u);
    return std::all_of(list + used, list + size, [](BYTE b) { return b == 0; });
  };
  EXPECT_TRUE(zerosAfterTheList(S()->m_pBssidList, S()->m_nBssidListSize));
  EXPECT_TRUE(zerosAfterTheList(VOWLAPI.pRepositBssidList, VOWLAPI.nRepositBssidListSize));
  S()->UpdateConnectStatus();
  EXPECT_EQ(Column(0), names);
}

// A WAPI connection being set up holds the scan state and keeps the scan callback from
// marking a scan finished; when the attempt ends, the next update starts a scan.
TEST_F(SurveyTest, WapiAttemptHoldsTheScanAndRescansWhenItEnds) {
  StartSurvey();
  ASSERT_EQ(Export<int (*)(const char*)>("SIM_AddNetwork")(
                "SSID=LabWapi;BSSID=00:1C:F0:10:00:09;Channel=9;Signal=-50;Security=WAPIPSK;Key=wapi-key"),
            1);
  WLANPROFILE p = MakeProfile("Wapi", VOWL_AUTH_WAPIPSK, VOWL_ENCRY_SMS4);
  p.SSID.SsidLength = 7;
  memcpy(p.SSID.Ssid, "LabWapi", 7);
  memcpy(p.chPskKey, "wapi-key", 8);
  p.nPskKeyLen = 8;
  Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  S()->m_bRescan = 1;
  S()->ButtonShowHide();
  EXPECT_EQ(S()->m_bRescan, 0);
  EXPECT_EQ(S()->m_nLastWapiConnecting, 1);
  FuncScanFinished();
  EXPECT_EQ(m_bSurveyComplete.load(), 0);
  ClearLog();
  VoClock_Advance(2500);
  Pump();
  S()->ButtonShowHide();
  EXPECT_EQ(S()->m_nLastWapiConnecting, 0);
  EXPECT_EQ(S()->m_bRescan, 1);
  EXPECT_EQ(CallsOf("VOWL_SiteSurveyScan").size(), 1u);
  EXPECT_FALSE(S()->BtnSiteSurveyRescan->GetEnabled());
}
