// The advanced wireless page on the simulated library: lists by device model and driver
// limits, fixed regions, the display rules, the threshold check, the stored record and the
// driver setting, and the reconnect after a change of mode or region.
#include <algorithm>
#include <cstring>

#include "AdvancedWirelessTables.h"
#include "ClientCommon.h"
#include "advanced_fixture.h"

namespace {

// Collects the box's item texts in list order, so tests compare whole lists with vector equality;
// an empty box gives an empty vector.
std::vector<std::string> Items(TComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) out.push_back(c->GetItems()->Get(i));
  return out;
}

// Helpers over the fixture: open the window, read and write the stored advanced record through the
// library's exports, connect a stored profile, read the link status, and press the wireless page's
// Apply.
class WirelessPageTest : public AdvancedTest {
 protected:
  void Open() { FormMain->BtnAdvancedClick(nullptr); }
  // The record is zero-filled before the read so that padding and any field the read leaves alone
  // are zero, which the memcmp comparisons below rely on.
  ADVANCE_CONFIG_DATA Stored() {
    ADVANCE_CONFIG_DATA c;
    memset(&c, 0, sizeof c);
    Export<int (*)(ADVANCE_CONFIG_DATA*)>("VOWL_ReadConfigData")(&c);
    return c;
  }
  void Store(const ADVANCE_CONFIG_DATA& c) { Export<int (*)(ADVANCE_CONFIG_DATA)>("VOWL_WriteAdvanceCfgData")(c); }
  // A stored open profile "Open", connected.
  void ConnectStored() {
    // The profile is written under its own name before connecting, so the reconnect tests find it
    // stored.
    WLANPROFILE p = MakeProfile("Open");
    Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")(p.strProfileName, &p);
    Connect();
    ASSERT_EQ(LinkStatus(), (ULONG)VoStatus_Connected);
  }
  ULONG LinkStatus() {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    Export<int (*)(WLAN_STATUS*, WLAN_STATUS_QUERY)>("VOWL_QueryWLANStatus")(&st, q);
    return st.status;
  }
  void Apply() { Page()->BtnApplyClick(nullptr); }
};

}  // namespace

// Each case rebuilds the fixture with the given keys and checks the two list lengths and their end
// items. A driver limit N keeps items 0 to N of the model's list. For example, Model=8 with
// MaxRegion5=3 gives four 5 GHz items ending at kRegion5ModelB[3]. A limit past the end keeps the
// whole list: Model=5 with 20 gives 17 items. The legacy lists of Model=1 keep all 8 and 9 items
// despite limits of 2.
TEST_F(WirelessPageTest, RegionListsFollowTheDeviceModelAndTheDriversLimit) {
  struct Case {
    const char* keys;
    size_t n24, n5;
    const char* first24;
    const char* last5;
  };
  const Case cases[] = {
      {"Model=1\nMaxRegion24=2\nMaxRegion5=2\n", 8, 9, kRegion24Legacy[0], kRegion5Legacy[8]},
      {"Model=3\nMaxRegion24=3\n", 4, 11, kRegion24Model[0], kRegion5ModelA[10]},
      {"Model=5\nMaxRegion5=20\n", 8, 17, kRegion24Model[0], kRegion5ModelB[16]},
      {"Model=8\nMaxRegion5=3\n", 8, 4, kRegion24Model[0], kRegion5ModelB[3]},
      {"Model=9\n", 0, 0, nullptr, nullptr},  // not rebuilt: empty on the first entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // TearDown then SetUp give each case a fresh simulated library and window, so no list or
    // stored value carries over between cases.
    TearDown();
    SetUp();
    StartWith(c.keys);
    Open();
    auto l24 = Items(Page()->cBox24GHz), l5 = Items(Page()->cBox5GHz);
    if (c.first24) {
      ASSERT_EQ(l24.size(), c.n24);
      ASSERT_EQ(l5.size(), c.n5);
      EXPECT_EQ(l24.front(), c.first24);
      EXPECT_EQ(l5.back(), c.last5);
    } else {
      EXPECT_TRUE(l24.empty());
      EXPECT_TRUE(l5.empty());
    }
  }
  // The stored 5 GHz region 7 is not offered by the cut list: item 0 is shown.
  EXPECT_EQ(Page()->cBox5GHz->GetItemIndex(), -1);
  // The assertion above checks the last case's page, Model=9, whose empty list has nothing chosen;
  // the fresh Model=8 page below has only four 5 GHz items, cannot show stored region 7 and falls
  // back to index 0.
  TearDown();
  SetUp();
  StartWith("Model=8\nMaxRegion5=3\n");
  Open();
  EXPECT_EQ(Page()->cBox5GHz->GetItemIndex(), 0);
}

// The 2.4 GHz region chosen by its text lets the radio use exactly the channels the text
// names: models 0 and 1 number their regions by the legacy list, the newer models by theirs.
TEST_F(WirelessPageTest, EachRegionTextNamesTheChannelsTheDriverUses) {
  // Pairs the keys with the text table whose first eight entries the 2.4 GHz list must equal item
  // for item.
  struct Case {
    const char* keys;
    const char* const* texts;
  };
  for (const Case& c : {Case{"Model=0\n", kRegion24Legacy}, Case{"Model=1\n", kRegion24Legacy},
                        Case{"Model=5\n", kRegion24Model}}) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    StartWith(c.keys);
    // Set between StartWith and Open so that the page built at opening reads it.
    VOWLAPI.bShowCountryRegion = 1;
    Open();
    TFrameAdvancedWireless* p = Page();
    ASSERT_EQ(Items(p->cBox24GHz), std::vector<std::string>(c.texts, c.texts + 8));
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(c.texts[i]);
      p->cBox24GHz->UserSelect(i);
      Apply();
      int32_t first = 0, last = 0;
      // The channels expected are every number from first to last, so a text naming 1 to 11
      // expects exactly the eleven channels 1, 2, …, 11 from the driver.
      ASSERT_TRUE(ParseChannelRange(c.texts[i], &first, &last));
      std::vector<int> named;
      for (int32_t ch = first; ch <= last; ++ch) named.push_back(ch);
      BYTE buf[64];
      ULONG n = 0;
      ASSERT_EQ(Export<int (*)(ULONG, ULONG, ULONG, BYTE*, ULONG*, BOOL)>("VOWL_GetAvailableChannels")(
                    Ndis802_11Infrastructure, PHY_11BG_MIXED, 0, buf, &n, FALSE),
                VOWL_ERROR_SUCCESS);
      // The min keeps the copy inside the 64-byte buffer even if the library reports a larger
      // count.
      EXPECT_EQ(std::vector<int>(buf, buf + std::min<ULONG>(n, 64)), named);
    }
  }
}

TEST_F(WirelessPageTest, AFixedRegionOutsideTheListIsShownByItsNumber) {
  // Region 9 is not in the list, so the page appends it as the text "9", shows it and disables the
  // box.
  StartWith("FixedRegion24=9\n");
  Open();
  EXPECT_EQ(Items(Page()->cBox24GHz).back(), "9");
  EXPECT_EQ(Page()->cBox24GHz->GetText(), "9");
  EXPECT_FALSE(Page()->cBox24GHz->GetEnabled());
  // Stored as 0, sent as the region shown.
  ClearLog();
  Apply();
  EXPECT_EQ(Stored().CountryRegion, 0u);
  // Exactly one driver call, whose logged text carries the region that is shown.
  EXPECT_EQ(CallsOf("VOWL_SetAdvanceSetting").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetAdvanceSetting")[0].find("region=9/"), std::string::npos);
}

TEST_F(WirelessPageTest, AdapterWithoutHTOrFiveGigahertz) {
  StartWith("Supports11n=0\nSupports5G=0\n");
  Open();
  TFrameAdvancedWireless* p = Page();
  EXPECT_EQ(Items(p->cBoxWirelessMode), (std::vector<std::string>{"2.4 GHz"}));
  EXPECT_TRUE(p->cBox24GHz->GetVisible());
  EXPECT_FALSE(p->cBox5GHz->GetVisible());
  EXPECT_TRUE(p->cBoxBGProtection->GetVisible());
  EXPECT_TRUE(p->cBoxTxRate->GetVisible());
  EXPECT_EQ(p->cBoxTxRate->GetItems()->GetCount(), 13);
  for (TControl* c : std::initializer_list<TControl*>{p->chBoxTXBurst, p->chBoxTCPWindowSize, p->chBoxFastRoaming,
                                                      p->editDbm, p->chBox11NMode, p->panelHTSettings})
    EXPECT_FALSE(c->GetVisible()) << c->GetName();
  // A second of timers runs, so the check covers what the timer leaves and not only what the
  // opening set.
  Tick(1000);
  EXPECT_FALSE(p->panelHTSettings->GetVisible());
}

// With the 802.11n dialog flag set, the box shows at opening, checked, and the rate list is
// hidden. The HT panel appears only after the timer runs; its MCS list starts with "Auto" and has
// "32" at index 17.
TEST_F(WirelessPageTest, ElevenNDialogShowsTheBoxAndTheTimerThePanel) {
  StartWith();
  VOWLAPI.bSelect11nDialog = 1;
  Open();
  TFrameAdvancedWireless* p = Page();
  EXPECT_TRUE(p->chBox11NMode->GetVisible());
  EXPECT_TRUE(p->chBox11NMode->GetChecked());
  EXPECT_FALSE(p->cBoxTxRate->GetVisible());
  Tick(1000);
  EXPECT_TRUE(p->panelHTSettings->GetVisible());
  EXPECT_EQ(p->cBoxMCS->GetItems()->Get(0), "Auto");
  EXPECT_EQ(p->cBoxMCS->GetItems()->Get(17), "32");
}

TEST_F(WirelessPageTest, ThresholdOutsideItsRangeStoresNothing) {
  StartWith();
  Open();
  const ADVANCE_CONFIG_DATA before = Stored();
  struct Case {
    const char* text;
    bool ok;
  };
  // -90 and -40 are the accepted bounds; one step past either, an empty text or a non-number is
  // refused with the message and no write or driver call.
  for (const Case& c : {Case{"-91", false}, Case{"-39", false}, Case{"", false}, Case{"abc", false},
                        Case{"-90", true}, Case{"-40", true}}) {
    SCOPED_TRACE(c.text);
    debug_.clear();
    // Both logs are cleared in each round, so the counts and the message check cover this apply
    // alone.
    ClearLog();
    Page()->editDbm->SetText(c.text);
    Apply();
    EXPECT_EQ(MessageShown("Threshold out of range"), !c.ok);
    EXPECT_EQ(CallsOf("VOWL_WriteAdvanceCfgData").size(), c.ok ? 1u : 0u);
    EXPECT_EQ(CallsOf("VOWL_SetAdvanceSetting").size(), c.ok ? 1u : 0u);
    if (!c.ok) {
      // After a refusal the stored record must match the one read before the loop byte for byte.
      const ADVANCE_CONFIG_DATA now = Stored();
      EXPECT_EQ(memcmp(&before, &now, sizeof now), 0);
    }
  }
}

// An apply while the library cannot read its stored settings is refused: the user hears
// why, nothing reaches the driver, and the page shows what is stored, not the choice.
TEST_F(WirelessPageTest, RefusedApplyShowsWhatIsStored) {
  StartWith();
  Store(Stored());  // the state file is there to fail
  Open();
  TFrameAdvancedWireless* p = Page();
  const ADVANCE_CONFIG_DATA before = Stored();
  const int shown = p->cBoxBGProtection->GetItemIndex();
  // Picks the next of the three items, wrapping 2 to 0, then runs the change handler as a user
  // change would.
  p->cBoxBGProtection->SetItemIndex((shown + 1) % 3);
  p->cBoxBGProtectionChange(nullptr);
  const std::string state = std::string(getenv("VOSIM_STATE_DIR")) + "/vowlapi.state";
  // Reads of the state file now fail with EMFILE, and the reload makes the library take that
  // failure as its stored state.
  VoStore_FailReadsForTests(state.c_str(), EMFILE);
  Export<int (*)()>("SIM_ReloadState")();
  ClearLog();
  debug_.clear();
  Apply();
  EXPECT_TRUE(MessageShown(kSettingStoreUnread));
  EXPECT_TRUE(CallsOf("VOWL_SetAdvanceSetting").empty()) << "pushed to the driver";
  EXPECT_EQ(p->cBoxBGProtection->GetItemIndex(), shown) << "the page shows the refused choice";
  // Reads are allowed again and reloaded, so the comparison below sees what the refused apply left
  // on disk.
  VoStore_FailReadsForTests(nullptr, 0);
  Export<int (*)()>("SIM_ReloadState")();
  const ADVANCE_CONFIG_DATA now = Stored();
  EXPECT_EQ(memcmp(&before, &now, sizeof now), 0);
}

TEST_F(WirelessPageTest, TheStoredRecordAndTheDriverSetting) {
  StartWith("Supports11n=0\n");
  ADVANCE_CONFIG_DATA cfg = Stored();
  // Only the CCKM bit is set, so the check after the apply shows that fast-roaming changes leave
  // the other CCX bits alone.
  cfg.CCX2Control.word = 0;
  cfg.CCX2Control.CCKMEnable = 1;
  Store(cfg);
  Open();
  TFrameAdvancedWireless* p = Page();
  // Fast roaming off stores 70 whatever the edit shows; the other CCX bits stay.
  p->editDbm->SetText("-55");
  Apply();
  EXPECT_EQ(Stored().CCX2Control.FastRoamEnable, 0u);
  EXPECT_EQ(Stored().CCX2Control.dBmToRoam, 70u);
  EXPECT_EQ(Stored().CCX2Control.CCKMEnable, 1u);
  // With fast roaming on, the edit's -55 is stored as 55.
  p->chBoxFastRoaming->SetChecked(true);
  Apply();
  EXPECT_EQ(Stored().CCX2Control.FastRoamEnable, 1u);
  EXPECT_EQ(Stored().CCX2Control.dBmToRoam, 55u);
  // 5 GHz only stores B/G protection 0 whatever the list shows.
  p->cBoxBGProtection->UserSelect(1);
  // Mode item 1 stores PHY_11A, the 5 GHz-only mode.
  p->cBoxWirelessMode->UserSelect(1);
  Apply();
  EXPECT_EQ(Stored().WirelessMode, (ULONG)PHY_11A);
  EXPECT_EQ(Stored().BGProtection, 0u);
  EXPECT_EQ(Stored().TransmitSetting.word, 0u);  // no 802.11n: no transmit setting
}

// The Tx Burst box shows the stored setting, on or off, at every opening; Apply keeps it.
TEST_F(WirelessPageTest, TxBurstBoxShowsTheStoredSetting) {
  StartWith();
  VOWLAPI.bTxBurst = 1;
  // Off, on and off again cover both directions of change. The window is closed before each
  // opening so the box is reloaded from the record just stored.
  for (ULONG stored : {0u, 1u, 0u}) {
    SCOPED_TRACE(stored);
    ADVANCE_CONFIG_DATA cfg = Stored();
    cfg.TXBurst = stored;
    Store(cfg);
    FormAdvanced->SysBtnCloseClick(nullptr);
    Open();
    EXPECT_EQ(Page()->chBoxTXBurst->GetChecked(), stored != 0);
    Apply();
    EXPECT_EQ(Stored().TXBurst, stored);
  }
}

TEST_F(WirelessPageTest, AnMcsThatIsNoNumberIsSentAsAutomatic) {
  StartWith();
  ADVANCE_CONFIG_DATA cfg = Stored();
  // With MCS 20 stored, no list item matches, so the box has no selection; the apply then stores
  // and sends 33.
  cfg.TransmitSetting.MCS = 20;  // not in the list
  Store(cfg);
  VOWLAPI.bHTSetting = 1;
  Open();
  EXPECT_EQ(Page()->cBoxMCS->GetItemIndex(), -1);
  ClearLog();
  Apply();
  EXPECT_EQ(Stored().TransmitSetting.MCS, 33u);
  ASSERT_EQ(CallsOf("VOWL_SetAdvanceSetting").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetAdvanceSetting")[0].find("mcs=33"), std::string::npos);
}

TEST_F(WirelessPageTest, ApplyingAnotherModeReconnectsAndTheModeSurvivesARestart) {
  StartWith();
  VOWLAPI.bShowCountryRegion = 1;
  ConnectStored();
  Open();
  TFrameAdvancedWireless* p = Page();
  ASSERT_EQ(p->cBoxWirelessMode->GetText(), "2.4 GHz + 5 GHz");
  // Going from item 2 to item 0 changes the mode. The apply flushes the BSSID list, disconnects
  // and connects the same profile again. The link is down right after, a rescan follows after one
  // second and the link is back after two more.
  p->cBoxWirelessMode->UserSelect(0);
  ClearLog();
  Apply();
  EXPECT_TRUE(Logged("VOWL_FlushBSSIDList(5, 9)"));
  EXPECT_TRUE(Logged("VOWL_WlanDisconnect()"));
  EXPECT_EQ(CallsOf("VOWL_WlanConnect"), (std::vector<std::string>{"VOWL_WlanConnect(Open, 1, CorvaneOpen, 0, 1, 0)"}));
  EXPECT_NE(LinkStatus(), (ULONG)VoStatus_Connected);
  Tick(1000);
  EXPECT_FALSE(CallsOf("VOWL_SiteSurveyScan").empty());  // the rescan a second later
  Tick(2000);
  EXPECT_EQ(LinkStatus(), (ULONG)VoStatus_Connected);
  EXPECT_EQ(Stored().WirelessMode, (ULONG)PHY_11BGN_MIXED);

  // Neither mode nor region: stored and pushed without a reconnect.  Only the 5 GHz region:
  // reconnect.
  ClearLog();
  // Back to item 2, with three seconds for the reconnect, so the link is up before the checks that
  // follow.
  p->cBoxWirelessMode->UserSelect(2);
  Apply();
  Tick(3000);
  ASSERT_EQ(LinkStatus(), (ULONG)VoStatus_Connected);
  ClearLog();
  // Only the threshold changes here: one write and no disconnect.
  p->editDbm->SetText("-60");
  Apply();
  EXPECT_TRUE(CallsOf("VOWL_WlanDisconnect").empty());
  EXPECT_EQ(CallsOf("VOWL_WriteAdvanceCfgData").size(), 1u);
  // A new 5 GHz region alone is enough for one disconnect.
  p->cBox5GHz->UserSelect(2);
  Apply();
  EXPECT_EQ(CallsOf("VOWL_WlanDisconnect").size(), 1u);

  // A new process reads the stored mode back.
  p->cBoxWirelessMode->UserSelect(0);
  Apply();
  FormAdvanced->SysBtnCloseClick(nullptr);
  // Reloading the state stands for a new process reading the stored mode back from disk.
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  ULONG mode = 0;
  Export<int (*)(ULONG*)>("VOWL_QueryWirelessMode")(&mode);
  EXPECT_EQ(mode, (ULONG)PHY_11BGN_MIXED);
  Open();
  EXPECT_EQ(p->cBoxWirelessMode->GetText(), "2.4 GHz");
}

TEST_F(WirelessPageTest, NotConnectedTheLastProfileIsQueuedAgain) {
  StartWith();
  Open();
  WLANPROFILE p = MakeProfile("Open");
  p.bSetAdvance = 1;
  // Copies into the main form's current profile a profile that asks for the advanced settings to
  // be set.
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  ClearLog();
  Apply();  // the first apply reconnects
  // The apply clears that request, queues a profile action on the page and sets the profile in the
  // driver.
  EXPECT_EQ(FormMain->m_pProfData->bSetAdvance, 0u);
  EXPECT_EQ(Page()->m_ActionItem.type, (uint32_t)actionTypeProfile);
  EXPECT_FALSE(CallsOf("VOWL_SetWLANProfile").empty());
}

TEST_F(WirelessPageTest, OlderSystemsReconnectABssidProfileOnlyAfterARescan) {
  // Started with OS number 9, the BSSID profile is not set at once. The page disassociates, tells
  // the site survey to connect after its scan, starts the scan and points its action at its own
  // profile buffer, which holds the copied request flag.
  StartWith("", 9);
  Open();
  WLANPROFILE p = MakeProfile("Open");
  p.bBssid = 1;
  const UCHAR bssid[6] = {0x00, 0x1C, 0xF0, 0x10, 0x00, 0x01};
  memcpy(p.BSSID, bssid, 6);
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  ClearLog();
  Apply();  // the first apply reconnects
  EXPECT_TRUE(Logged("VOWL_Disassociate()"));
  EXPECT_EQ(FormSiteSurvey->m_bConnectAfterScan, 1);
  EXPECT_FALSE(CallsOf("VOWL_SiteSurveyScan").empty());
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_EQ(Page()->m_ActionItem.data, Page()->m_pProfileBuf);
  EXPECT_EQ(Page()->m_pProfileBuf->bSetAdvance, FormMain->m_pProfData->bSetAdvance);
  // The scan completes; the site survey's next look queues the page's action.
  Tick(4000);
  // Four seconds later the scan has completed, so the flag is cleared and the profile is set.
  EXPECT_EQ(FormSiteSurvey->m_bConnectAfterScan, 0);
  EXPECT_FALSE(CallsOf("VOWL_SetWLANProfile").empty());
}

TEST_F(WirelessPageTest, WpsAndWiFiDirectTogetherQueueNoProfileButStillRescan) {
  StartWith();
  // With both the WPS and Wi-Fi Direct flags on, no profile is set, yet the rescan one second
  // later still runs.
  Export<int (*)(BOOL)>("VOWL_WriteWPSFlag")(TRUE);
  Export<int (*)(BOOL)>("VOWL_WriteWifiDirectFlag")(TRUE);
  Open();
  WLANPROFILE p = MakeProfile("Open");
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  ClearLog();
  Apply();
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  Tick(1000);
  EXPECT_FALSE(CallsOf("VOWL_SiteSurveyScan").empty());
}

TEST_F(WirelessPageTest, AStandardUserSeesTheAdaptersCurrentMode) {
  StartWith();
  ADVANCE_CONFIG_DATA cfg = Stored();
  // The stored mode differs from the mode in use. An administrator sees the stored "2.4 GHz"; a
  // standard user sees the adapter's current "2.4 GHz + 5 GHz".
  cfg.WirelessMode = PHY_11BGN_MIXED;  // stored, not in use
  Store(cfg);
  for (bool admin : {true, false}) {
    SCOPED_TRACE(admin);
    SetUserRights(admin, TRUE, FALSE);
    // Closing before each opening makes the page read the mode again under the new rights.
    FormAdvanced->SysBtnCloseClick(nullptr);
    Open();
    EXPECT_EQ(Page()->cBoxWirelessMode->GetText(), admin ? "2.4 GHz" : "2.4 GHz + 5 GHz");
  }
}
