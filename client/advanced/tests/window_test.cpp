// The advanced-settings window: the tab strip by settings and driver state, page switching,
// the Wi-Fi Direct tab's timer, closing, and the Wi-Fi Direct event message.
#include "advanced_fixture.h"

TEST_F(AdvancedTest, DefaultsWithoutExtendedFeaturesShowOnlyTheWirelessTab) {
  StartWith();
  VOWLAPI.AdapterInfo.nAdapterType = 2;
  FormMain->BtnAdvancedClick(nullptr);
  ASSERT_TRUE(FormAdvanced->GetVisible());
  EXPECT_EQ(Strip(), (std::vector<std::pair<std::string, int>>{{"TabBtnWireless", 8}}));
  EXPECT_EQ(FormAdvanced->pCurFrame, Page());
  EXPECT_EQ(FormAdvanced->TabBtnWireless->GetImageIndex(), 1);
}

TEST_F(AdvancedTest, TabsArePackedInOrderAndCloseUpWhenOneGoes) {
  StartWith();
  VOWLAPI.bSupportWAPI = 1;
  VOWLAPI.bSupportCCX = VOWLAPI.bSupportWMM = VOWLAPI.bShowTestDialog = VOWLAPI.bSupportWiFiDirect = 1;
  FormAdvanced->m_bHideWiFiDirectButton = 0;
  Export<int (*)(BOOL)>("VOWL_WriteWifiDirectFlag")(TRUE);
  FormMain->BtnAdvancedClick(nullptr);
  auto strip = Strip();
  TFormAdvanced* f = FormAdvanced;
  const std::vector<TVoImage*> order = {f->TabBtnWireless, f->TabBtnCertCenter,  f->TabBtnCCX,
                                        f->TabBtnWMM,      f->TabBtnWiFiDirect, f->TabBtnTest};
  ASSERT_EQ(strip.size(), order.size());
  int left = 8;
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(strip[i].first, order[i]->GetName());
    EXPECT_EQ(strip[i].second, left);
    left += order[i]->GetWidth();
  }
  const int wifiDirectLeft = FormAdvanced->TabBtnWiFiDirect->GetLeft();
  EXPECT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());

  // A 5 GHz-only mode: within a second the tab goes, the test tab takes its place, and
  // Wi-Fi Direct is switched off with the stored flag.
  ClearLog();
  SetRadio(PHY_11A, 1, 7);
  Tick(1000);
  EXPECT_FALSE(FormAdvanced->TabBtnWiFiDirect->GetVisible());
  EXPECT_EQ(FormAdvanced->TabBtnTest->GetLeft(), wifiDirectLeft);
  EXPECT_TRUE(Logged("VOWL_WriteWifiDirectFlag(0)"));

  // Allowed again: appended after the last tab.
  SetRadio(PHY_11ABGN_MIXED, 1, 7);
  Tick(1000);
  ASSERT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetVisible());
  EXPECT_EQ(Strip().back().first, "TabBtnWiFiDirect");
  EXPECT_EQ(FormAdvanced->TabBtnWiFiDirect->GetLeft(),
            FormAdvanced->TabBtnTest->GetLeft() + FormAdvanced->TabBtnTest->GetWidth());

  // Closed, the timer no longer follows the driver.
  FormAdvanced->SysBtnCloseClick(nullptr);
  SetRadio(PHY_11A, 1, 7);
  Tick(2000);
  EXPECT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetVisible());
}

TEST_F(AdvancedTest, ShowingAgainEntersTheWirelessPage) {
  StartWith();
  VOWLAPI.bShowTestDialog = 1;
  FormMain->BtnAdvancedClick(nullptr);
  FormAdvanced->TabBtnTestClick(nullptr);
  EXPECT_EQ(FormAdvanced->pCurFrame, FormAdvanced->FrameAdvancedTest);
  EXPECT_EQ(FormAdvanced->TabBtnTest->GetImageIndex(), 1);
  EXPECT_EQ(FormAdvanced->TabBtnWireless->GetImageIndex(), 0);
  FormAdvanced->SysBtnCloseClick(nullptr);
  EXPECT_FALSE(FormAdvanced->GetVisible());
  FormMain->BtnAdvancedClick(nullptr);
  EXPECT_EQ(FormAdvanced->pCurFrame, Page());
  EXPECT_EQ(FormAdvanced->TabBtnWireless->GetImageIndex(), 1);
  EXPECT_EQ(FormAdvanced->TabBtnTest->GetImageIndex(), 0);
}

TEST_F(AdvancedTest, OnlyTheChosenPageIsVisible) {
  StartWith();
  VOWLAPI.bSupportWAPI = 1;
  VOWLAPI.bSupportCCX = VOWLAPI.bSupportWMM = VOWLAPI.bShowTestDialog = VOWLAPI.bSupportWiFiDirect = 1;
  FormAdvanced->m_bHideWiFiDirectButton = 0;
  TFormAdvanced* f = FormAdvanced;
  const std::vector<TFrameBase*> pages = {f->FrameAdvancedWireless, f->FrameAdvancedCertManagement,
                                          f->FrameAdvancedCCX,      f->FrameAdvancedWMM,
                                          f->FrameAdvancedTest,     f->FrameAdvancedWiFiDirect};
  auto visiblePages = [&] {
    std::vector<std::string> out;
    for (TFrameBase* p : pages)
      if (p->GetVisible()) out.push_back(p->GetName());
    return out;
  };
  FormMain->BtnAdvancedClick(nullptr);
  EXPECT_EQ(visiblePages(), std::vector<std::string>{"FrameAdvancedWireless"});
  struct Case {
    void (TFormAdvanced::*click)(TObject*);
    TFrameBase* page;
  } cases[] = {{&TFormAdvanced::TabBtnCertCenterClick, f->FrameAdvancedCertManagement},
               {&TFormAdvanced::TabBtnCCXClick, f->FrameAdvancedCCX},
               {&TFormAdvanced::TabBtnWMMClick, f->FrameAdvancedWMM},
               {&TFormAdvanced::TabBtnTestClick, f->FrameAdvancedTest},
               {&TFormAdvanced::TabBtnWiFiDirectClick, f->FrameAdvancedWiFiDirect},
               {&TFormAdvanced::TabBtnWirelessClick, f->FrameAdvancedWireless}};
  for (const Case& c : cases) {
    (f->*c.click)(nullptr);
    EXPECT_EQ(f->pCurFrame, c.page);
    EXPECT_EQ(visiblePages(), std::vector<std::string>{c.page->GetName()});
  }
  // Closed on another page and shown again: only the wireless page.
  f->TabBtnCCXClick(nullptr);
  f->SysBtnCloseClick(nullptr);
  FormMain->BtnAdvancedClick(nullptr);
  EXPECT_EQ(visiblePages(), std::vector<std::string>{"FrameAdvancedWireless"});
}

TEST_F(AdvancedTest, EveryWiFiDirectEventIsAcknowledgedAlsoWhileHidden) {
  StartWith();
  ASSERT_FALSE(FormAdvanced->GetVisible());
  // Two changes at once: the second reaches the client only after the first is acknowledged.
  ASSERT_TRUE(sim.SignalWifiDirectEvent());
  ASSERT_TRUE(sim.SignalWifiDirectEvent());
  Pump();
  Pump();
  EXPECT_EQ(CallsOf("VOWL_OIDSetInfo"),
            (std::vector<std::string>(2, "VOWL_OIDSetInfo(0xFFF101D6, 1, 4)")));
  EXPECT_TRUE(DebugSaw(">>MSG_WIFIDIRECT_EVENET<<"));
}

TEST_F(AdvancedTest, OlderSystemsAcknowledgeWithTheirOwnNumber) {
  StartWith("", 9);
  ASSERT_TRUE(sim.SignalWifiDirectEvent());
  Pump();
  EXPECT_EQ(CallsOf("VOWL_OIDSetInfo"), (std::vector<std::string>{"VOWL_OIDSetInfo(0x0DF101D6, 1, 4)"}));
}

TEST_F(AdvancedTest, WiFiDirectTabIsDisabledWithTheRadioOff) {
  StartWith();
  VOWLAPI.bSupportWiFiDirect = 1;
  FormAdvanced->m_bHideWiFiDirectButton = 0;
  SetHardwareRadio(FALSE);
  FormMain->BtnAdvancedClick(nullptr);
  EXPECT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetVisible());
  EXPECT_FALSE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
}

// The tab follows the operation mode while the window stays open: opened in the
// access-point client mode it is disabled, and the switch back to station mode gives it back
// at the window's next check, without opening the window again.
TEST_F(AdvancedTest, WiFiDirectTabFollowsTheModeWhileTheWindowIsOpen) {
  StartWith();
  VOWLAPI.bSupportWiFiDirect = 1;
  FormAdvanced->m_bHideWiFiDirectButton = 0;
  auto setMode = Export<int (*)(ULONG)>("VOWL_SetAndWriteOPMode");
  ASSERT_EQ(setMode(OP_MODE_APCLIENT), 1);
  FormMain->BtnAdvancedClick(nullptr);
  ASSERT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetVisible());
  EXPECT_FALSE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
  ASSERT_EQ(setMode(OP_MODE_STATION), 1);
  VoClock_Advance(1500);
  Pump();
  EXPECT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
  ASSERT_EQ(setMode(OP_MODE_APCLIENT), 1);
  VoClock_Advance(1500);
  Pump();
  EXPECT_FALSE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
}
