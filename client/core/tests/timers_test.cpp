// The main window's timers on the virtual clock: radio switch, card removal and return,
// signal and rescan counting, retries, console sessions, the wait after resume, exit.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MessageBoxForm.h"
#include "timers_window_fixture.h"

namespace fs = std::filesystem;

namespace {

class TimersTest : public MainWindowTest {
 protected:
  // The main window's scenario with these keys in its [World] section.
  void StartWithWorldKeys(const std::string& keys) {
    std::string s = Scenario(1, 12);
    s.insert(s.find("[Adapter0]"), keys);
    StartWith(s);
  }
  // Moves the virtual clock: the timers and the library's work that became due run.
  void Tick(DWORD ms) {
    VoClock_Advance(ms);
    Pump();
  }
  int DebugCount(const std::string& fragment) {
    return static_cast<int>(std::count_if(debug_.begin(), debug_.end(),
                                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
  }
};

}  // namespace

TEST_F(TimersTest, HardwareRadioSwitchReactsOnceAndSoftwareFlagAlone) {
  Start(12);
  EXPECT_EQ(FormMain->m_bHwRadioOff, 0);
  SetHardwareRadio(FALSE);
  FormMain->TimerRadioStatusTimer(nullptr);
  EXPECT_EQ(FormMain->m_bHwRadioOff, 1);
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_FALSE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_EQ(FormMain->m_bRadio, 0);
  EXPECT_FALSE(FormMain->ImgRadioOff->GetEnabled());  // the pictures are disabled with the switch off
  ClearLog();
  FormMain->TimerRadioStatusTimer(nullptr);  // no change: nothing happens
  EXPECT_TRUE(CallsOf("VOWL_IsZeroConfig").empty());

  SetHardwareRadio(TRUE);
  FormMain->TimerRadioStatusTimer(nullptr);
  EXPECT_EQ(FormMain->m_bHwRadioOff, 0);
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_EQ(FormMain->m_bRadio, 1);

  // The software radio alone never triggers the reaction.
  Export<int (*)(BOOL)>("VOWL_SetAndWriteRadioState")(FALSE);
  ClearLog();
  FormMain->TimerRadioStatusTimer(nullptr);
  EXPECT_EQ(FormMain->m_bRadio, 1);
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
}

TEST_F(TimersTest, CardRemovalAndReturn) {
  struct Case {
    bool comesBack;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.comesBack);
    TearDown();
    SetUp();
    Start(12);
    FormMain->Show();
    FormLinkInfo->Show();
    FormMain->m_pProfData->SSID.SsidLength = 4;
    // The selected adapter disappears; when it comes back the library lists it again.
    if (c.comesBack)
      strcpy(VOWLAPI.AdapterInfo.chDescription, "a card that left");
    else
      SetAdapterPresent(0, FALSE);
    FormMain->TimerCheckCardTimer(nullptr);

    EXPECT_EQ(FormMain->m_pProfData->SSID.SsidLength, 0u);  // the last profile is emptied
    EXPECT_TRUE(FormMain->TimerCheckCard->GetEnabled());    // runs again in both cases
    ASSERT_EQ(VclTrayIcons().size(), 1u);
    if (c.comesBack) {
      EXPECT_EQ(FormMain->m_bDeviceExist, 1);
      EXPECT_EQ(FormMain->m_nTrayState, 1);
      EXPECT_TRUE(FormMain->GetVisible());
      EXPECT_FALSE(CallsOf("VOWL_RunOnceInitConfigTxBurst").empty());  // card initialised again
    } else {
      EXPECT_EQ(FormMain->m_bDeviceExist, 0);
      EXPECT_EQ(FormMain->m_nTrayState, 0);
      EXPECT_EQ(VclTrayIcons()[0].Tip, Texts().STR_CORVANE_NOTEXIST);
      EXPECT_FALSE(FormMain->GetVisible());
      EXPECT_FALSE(FormLinkInfo->GetVisible());
      EXPECT_TRUE(DebugSaw("call ModifyTaskBar(IDI_NOTEXIST)"));
    }
  }
}

// The card goes while a box is open and another text waits for it: the open box closes and
// what waited, told of the card that went, is never shown.
TEST_F(TimersTest, TheCardsRemovalDropsTheBoxesThatWait) {
  Start(12);
  Application->CreateForm(FormMessageBox);
  struct Forget {
    ~Forget() { FormMessageBox = nullptr; }  // the fixture's end destroys the window
  } forget;
  std::vector<std::string> shown;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    shown.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    if (shown.size() > 1) {
      f->SetModalResult(mrOk);
      return;
    }
    PostMessageBox("waits for the open box");
    SetAdapterPresent(0, FALSE);
    FormMain->TimerCheckCardTimer(nullptr);
    EXPECT_FALSE(f->GetVisible() && f->GetModalResult() == mrNone) << "the open box stays";
  });
  ShowMessageBox("open when the card goes");
  Pump();
  EXPECT_EQ(shown, std::vector<std::string>{"open when the card goes"});
  EXPECT_EQ(ClientBoxes().WaitingCount(), 0u);
  // What is told afterwards is shown.
  ShowMessageBox("told later");
  EXPECT_EQ(shown.back(), "told later");
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// The scenario's hardware switch, flipped by the library at its times, reaches the window
// through the radio-status timer.
TEST_F(TimersTest, TheScenarioFlipsTheHardwareRadioSwitch) {
  StartWithWorldKeys("HwRadioOffMs=5000\nHwRadioOnMs=9000\n");
  Tick(4000);
  EXPECT_EQ(FormMain->m_bHwRadioOff, 0);
  Tick(1500);
  EXPECT_EQ(FormMain->m_bHwRadioOff, 1);
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_FALSE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_FALSE(FormMain->ImgRadioOff->GetEnabled());
  Tick(4000);
  EXPECT_EQ(FormMain->m_bHwRadioOff, 0);
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_EQ(FormMain->m_bRadio, 1);
}

// The scenario's card leaves and comes back: the card timer hides the windows and shows the
// missing-card icon, then initialises the card again; the library announces the arrival.
TEST_F(TimersTest, TheScenarioRemovesAndReturnsTheCard) {
  StartWithWorldKeys("RemoveAdapterMs=5000\nReturnAdapterMs=12000\n");
  FormMain->Show();
  FormLinkInfo->Show();
  Tick(4000);
  EXPECT_EQ(FormMain->m_bDeviceExist, 1);
  Tick(2500);
  EXPECT_EQ(FormMain->m_bDeviceExist, 0);
  EXPECT_EQ(FormMain->m_nTrayState, 0);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(FormLinkInfo->GetVisible());
  EXPECT_TRUE(DebugSaw("call ModifyTaskBar(IDI_NOTEXIST)"));
  ClearLog();
  Tick(8000);
  EXPECT_EQ(FormMain->m_bDeviceExist, 1);
  EXPECT_EQ(FormMain->m_nTrayState, 1);
  EXPECT_TRUE(FormMain->TimerCheckCard->GetEnabled());
  EXPECT_FALSE(CallsOf("VOWL_RunOnceInitConfigTxBurst").empty());  // card initialised again
  EXPECT_TRUE(DebugSaw("--> TFormMain::OnInterfaceArrival"));
}

TEST_F(TimersTest, SignalCountFollowsTheStoredProfile) {
  Start(12);
  Connect();
  struct Case {
    const char* ssid;
    int after3;  // m_nSignalTickCount after three ticks
  };
  for (Case c : {Case{"CorvaneOpen", 0}, Case{"OtherNet", 3}}) {
    SCOPED_TRACE(c.ssid);
    WLANPROFILE p = MakeProfile("P");
    p.SSID.SsidLength = static_cast<ULONG>(strlen(c.ssid));
    memset(p.SSID.Ssid, 0, sizeof(p.SSID.Ssid));
    memcpy(p.SSID.Ssid, c.ssid, p.SSID.SsidLength);
    FormMain->CopyProfileData(FormMain->m_pProfData, &p);
    FormMain->m_nSignalTickCount = 0;
    for (int i = 0; i < 3; ++i) FormMain->TimerSignalQualityTimer(nullptr);
    EXPECT_EQ(FormMain->m_nSignalTickCount, c.after3);
    EXPECT_GE(FormMain->m_nTrayState, 2);  // a connected state
  }
}

TEST_F(TimersTest, OldSystemsRescanEveryNinetyTicksWhileTheLinkIsDown) {
  Start(8);
  FormMain->m_nSignalTickCount = 0;
  for (int i = 0; i < 181; ++i) FormMain->TimerSignalQualityTimer(nullptr);
  EXPECT_EQ(DebugCount("RescanBssidList Checked"), 2);  // ticks 90 and 180, not 0
  EXPECT_EQ(FormMain->m_nTrayState, 1);
}

TEST_F(TimersTest, RetryDecision) {
  Start(8);
  struct Case {
    const char* name;
    ULONG status;
    bool bssid;
    const char* ssid;
    ULONG auth, enc;  // the status's
    ULONG profileEnc;
    bool retry;
  };
  const Case cases[] = {
      {"disconnected", VoStatus_Disconnected, true, "CorvaneOpen", 0, 1, 1, true},
      {"no BSSID", VoStatus_Connected, false, "CorvaneOpen", 0, 1, 1, true},
      {"other SSID", VoStatus_Connected, true, "corvaneopen", 0, 1, 1, true},
      {"other authentication", VoStatus_Connected, true, "CorvaneOpen", 7, 1, 1, true},
      {"open, status none", VoStatus_Connected, true, "CorvaneOpen", 0, 2, 1, false},
      {"open, status WEP", VoStatus_Connected, true, "CorvaneOpen", 0, 0, 1, true},
      {"TKIP, key absent", VoStatus_Connected, true, "CorvaneOpen", 0, 5, 4, false},
      {"TKIP, status AES", VoStatus_Connected, true, "CorvaneOpen", 0, 6, 4, true},
      {"AES, key absent", VoStatus_Connected, true, "CorvaneOpen", 0, 7, 6, false},
      {"same", VoStatus_Connected, true, "CorvaneOpen", 0, 6, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WLANPROFILE p = MakeProfile("P", 0, c.profileEnc);
    WLAN_STATUS st;
    memset(&st, 0, sizeof(st));
    st.status = c.status;
    if (c.bssid) st.bssid[5] = 1;
    st.ssidLength = static_cast<ULONG>(strlen(c.ssid));
    memcpy(st.ssid, c.ssid, st.ssidLength);
    st.authMode = c.auth;
    st.encryption = c.enc;
    EXPECT_EQ(TFormMain::RetryNeeded(p, st), c.retry);
  }
  // Without the supplicant attached nothing is retried.
  Export<int (*)()>("VOWL_Release")();
  WLAN_STATUS down;
  memset(&down, 0, sizeof(down));
  down.status = VoStatus_Disconnected;
  EXPECT_FALSE(TFormMain::RetryNeeded(MakeProfile("P"), down));
}

TEST_F(TimersTest, RetryTimerWaitsForTheSignalCountAndTheSession) {
  Start(8);
  WLANPROFILE p = MakeProfile("P");
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  FormMain->m_bReConnect = 1;
  struct Case {
    int ticks;
    int sessionLock;
    bool retried;
  };
  for (Case c : {Case{0, 0, false}, Case{5, 1, false}, Case{5, 0, true}}) {
    SCOPED_TRACE(c.ticks * 10 + c.sessionLock);
    debug_.clear();
    FormMain->m_nSignalTickCount = c.ticks;
    FormMain->m_bSessionLock = c.sessionLock;
    FormMain->TimerRetryOnTimer(nullptr);  // the link is down
    EXPECT_EQ(DebugSaw("Retry connection"), c.retried);
  }
}

// A profile the adapter refuses is told once the queue's run has returned, with one box for
// the action (its CCX word was not stored either).  The retry timer that fires while the box
// is open runs the queue once more, outside any other run; the same refusal, already on
// screen, opens no second box.
TEST_F(TimersTest, ARefusalIsToldAfterTheQueueRanAndTheRetryTimerMeanwhileRunsItOnce) {
  Start(8);
  Application->CreateForm(FormMessageBox);
  struct Forget {
    ~Forget() { FormMessageBox = nullptr; }  // the fixture's end destroys the window
  } forget;
  sim.FailExport("VOWL_SetWLANProfile", 0);
  sim.FailExport("VOWL_WriteRegValue", 0);
  FormMain->m_nSignalTickCount = 5;
  FormMain->m_bReConnect = 1;
  struct Box {
    std::string text;
    size_t waiting;                  // actions in the queue when it opened
    size_t appliedBefore, appliedAfter;  // profiles applied when it opened, when it closed
    bool retried;                    // the retry timer ran while it was open
  };
  std::vector<Box> boxes;
  const auto applied = [&] { return CallsOf("VOWL_SetWLANProfile").size(); };
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    Box b{static_cast<TFormMessageBox*>(f)->m_strMessage, FormMain->ActionQueue().size(), applied(), 0, false};
    if (boxes.empty()) {
      // The retry timer, armed by the refused action, fires while the box is open.
      debug_.clear();
      Tick(45000);
      b.retried = DebugSaw("Retry connection");
    }
    b.appliedAfter = applied();
    boxes.push_back(b);
    f->SetModalResult(mrOk);
  });
  WLANPROFILE p = MakeProfile("Refused");
  p.bBssid = 1;  // the retry timer queues the profile itself
  debug_.clear();
  EXPECT_EQ(FormMain->InsertAction({actionTypeProfile, &p}), 1);
  EXPECT_TRUE(boxes.empty()) << "no box inside the queue's run";
  EXPECT_EQ(applied(), 1u);
  std::vector<std::string> lines = debug_;
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The adapter refused the command.");
  EXPECT_EQ(boxes[0].waiting, 0u);
  // The retry (and the resume timer's connect, due meanwhile) applied the profile again, each
  // in a run of its own.
  EXPECT_TRUE(boxes[0].retried);
  EXPECT_GT(boxes[0].appliedAfter, boxes[0].appliedBefore);
  lines.insert(lines.end(), debug_.begin(), debug_.end());
  int depth = 0;
  for (const std::string& line : lines) {
    if (line.find("--> ActionExec") != std::string::npos) {
      EXPECT_EQ(++depth, 1) << "the queue entered twice";
    }
    if (line.find("<-- ActionExec") != std::string::npos) --depth;
  }
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  Pump();
  EXPECT_EQ(boxes.size(), 1u);
  VclTest::OnModal("TFormMessageBox", nullptr);
}

TEST_F(TimersTest, SessionAwayAndBack) {
  Start(8);
  FormMain->Show();
  WLANPROFILE p = MakeProfile("P");
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  ASSERT_NE(FormMain->m_pfnWTSGetActiveConsoleSessionId, nullptr);

  VoSession_SetActiveConsole(2);
  FormMain->TimerSessionIDTimer(nullptr);
  EXPECT_EQ(FormMain->m_bSessionLock, 1);
  EXPECT_TRUE(Logged("VOWL_Release()"));
  EXPECT_FALSE(FormMain->GetVisible());

  ClearLog();
  FormMain->TimerSessionIDTimer(nullptr);  // no change
  EXPECT_TRUE(Calls().empty());

  VoSession_SetActiveConsole(1);
  FormMain->ImgRadioOn->SetVisible(false);
  FormMain->TimerSessionIDTimer(nullptr);
  EXPECT_EQ(FormMain->m_bSessionLock, 0);
  EXPECT_FALSE(CallsOf("VOWL_AdapterSelect").empty());  // attached again
  EXPECT_TRUE(DebugSaw("Session change - Insert profile type action!"));
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_EQ(FormMain->m_bRadio, 1);
}

TEST_F(TimersTest, ScanTimersStartAfterResumeWhenTheDriverIsReadyOrAfterFiveChecks) {
  Start(12);
  FormMain->TimerRescan->SetEnabled(false);
  sim.FailExport("VOWL_QueryInitState", 1);  // succeeds without ever reporting readiness
  for (int i = 0; i < 5; ++i) {
    FormMain->TimerCheckInitAfterResumeTimer(nullptr);
    EXPECT_TRUE(FormMain->TimerCheckInitAfterResume->GetEnabled());
    EXPECT_FALSE(FormMain->TimerRescan->GetEnabled());
  }
  FormMain->TimerCheckInitAfterResumeTimer(nullptr);
  EXPECT_FALSE(FormMain->TimerCheckInitAfterResume->GetEnabled());
  EXPECT_TRUE(FormMain->TimerRescan->GetEnabled());
  EXPECT_EQ(FormMain->m_nInitAfterResumeRetry, 0);
}

TEST_F(TimersTest, DebugLevelIsReadAgain) {
  Start(12);
  const fs::path ini = fs::path(dir_) / "Stelvon.ini";
  std::string saved;
  {
    std::ifstream in(ini);
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(ini) << "[Settings]\nDebugMode=1\n";
  FormMain->TimerCheckIniDebugModeTimer(nullptr);
  EXPECT_EQ(VOWLAPI.nDebugMode, 1);
  std::ofstream(ini) << saved;
  FormMain->TimerCheckIniDebugModeTimer(nullptr);
  EXPECT_EQ(VOWLAPI.nDebugMode, 4);
}

TEST_F(TimersTest, ExitStopsEveryTimerButTheDebugLevel) {
  Start(12);
  FormMain->TimerGetTScanTblUSB11->SetInterval(5000);
  FormMain->TimerGetTScanTblUSB11->SetEnabled(true);
  FormMain->OnTrayExit(nullptr);
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_FALSE(FormMain->TimerGetTScanTblUSB11->GetEnabled());
  for (TTimer* t : {FormMain->TimerRadioStatus, FormMain->TimerCheckCard, FormMain->TimerSignalQuality,
                    FormMain->TimerSessionID, FormMain->TimerResumeConnect, FormMain->TimerCheckWPACap})
    EXPECT_FALSE(t->GetEnabled()) << t->GetName();
  EXPECT_TRUE(FormMain->TimerCheckIniDebugMode->GetEnabled());
  EXPECT_TRUE(VclTrayIcons().empty());
}

TEST_F(TimersTest, ResumeConnectTriesTheStoredProfileForAtMostSevenTicks) {
  Start(8);
  WLANPROFILE p = MakeProfile("P");
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  // The link is down: the first tick applies the profile and the timer stays off.
  FormMain->m_nCountAfterResume = 0;
  ClearLog();
  FormMain->TimerResumeConnectTimer(nullptr);
  EXPECT_FALSE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_FALSE(FormMain->TimerResumeConnect->GetEnabled());
  // The link is up: nothing is applied; the timer runs again until the count passes 5.
  Connect();
  FormMain->m_nCountAfterResume = 0;
  int ticks = 0;
  ClearLog();
  do {
    FormMain->TimerResumeConnectTimer(nullptr);
    ++ticks;
  } while (FormMain->TimerResumeConnect->GetEnabled() && ticks < 20);
  EXPECT_EQ(ticks, 7);
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_EQ(FormMain->m_nCountAfterResume, 0);
}

// The radio switch (driven by clicks and by the radio-status timer).
TEST_F(TimersTest, RadioClicks) {
  Start(12);
  Texts().STR_SWITCH_RADIO_FAIL = "radio switch failed";
  FormMain->m_bHideAPButton = 0;
  FormExtendedAP->Show();
  FormMain->ImgRadioOnClick(nullptr);  // off
  EXPECT_EQ(FormMain->m_bRadio, 0);
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_FALSE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_FALSE(FormExtendedAP->GetVisible());  // OS code 12: the extended AP closes
  EXPECT_EQ(FormMain->m_bHideAPButton, 1);
  EXPECT_EQ(Export<int (*)()>("VOWL_ReadRadioStatus")(), 0);

  FormMain->TimerReconnect->SetEnabled(false);
  FormMain->TimerRescan->SetEnabled(false);
  FormMain->ImgRadioOffClick(nullptr);  // on
  EXPECT_EQ(FormMain->m_bRadio, 1);
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_TRUE(FormMain->TimerScanTable->GetEnabled());
  EXPECT_EQ(FormMain->TimerScanTable->GetInterval(), 4000u);
  EXPECT_FALSE(FormMain->TimerReconnect->GetEnabled());  // not on OS code 10 or more
  EXPECT_FALSE(FormMain->TimerRescan->GetEnabled());

  // A refused switch changes nothing.
  sim.FailExport("VOWL_SetAndWriteRadioState", 0);
  FormMain->ImgRadioOnClick(nullptr);
  EXPECT_EQ(FormMain->m_bRadio, 1);
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_TRUE(DebugSaw("not shown: radio switch failed"));
}

// A radio stored off (by an earlier run) is found off by the card's initialisation: the
// first click on the radio-off picture switches it on, never "off" again.
TEST_F(TimersTest, RadioStoredOffIsSwitchedOnByTheFirstClick) {
  for (int os : {12, 8}) {
    SCOPED_TRACE(os);
    TearDown();
    SetUp();
    Start(os);
    ASSERT_EQ(Export<int (*)(BOOL)>("VOWL_SetAndWriteRadioState")(FALSE), 1);
    FormMain->InitCard();
    Pump();
    EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
    EXPECT_EQ(FormMain->m_bRadio, 0);
    FormMain->ImgRadioOffClick(nullptr);
    EXPECT_EQ(Export<int (*)()>("VOWL_ReadRadioStatus")(), 1);
    EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
    EXPECT_EQ(FormMain->m_bRadio, 1);
  }
}

// The radio off hides the extended-AP button; in the access-point client mode it comes back
// when both radio switches are on again (the hosted network comes back with them).
TEST_F(TimersTest, ExtendedApButtonReturnsWithTheRadioInAccessPointClientMode) {
  struct Case {
    const char* name;
    ULONG mode;
    bool hardware;  // the hardware switch goes off and on, else the software picture is clicked
    bool shown;
  };
  const Case cases[] = {
      {"AP client, software switch", OP_MODE_APCLIENT, false, true},
      {"AP client, hardware switch", OP_MODE_APCLIENT, true, true},
      {"station, software switch", OP_MODE_STATION, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start(12);
    SetOpMode(c.mode);
    FormMain->m_bHideAPButton = c.mode == OP_MODE_APCLIENT ? 0 : 1;
    FormMain->ShoworHideSTAButton();
    ASSERT_EQ(FormMain->BtnExtendedAP->GetVisible(), c.mode == OP_MODE_APCLIENT);
    if (c.hardware) {
      SetHardwareRadio(FALSE);
      FormMain->TimerRadioStatusTimer(nullptr);
    } else {
      FormMain->ImgRadioOnClick(nullptr);
    }
    EXPECT_FALSE(FormMain->BtnExtendedAP->GetVisible());
    if (c.hardware) {
      SetHardwareRadio(TRUE);
      FormMain->TimerRadioStatusTimer(nullptr);
    } else {
      FormMain->ImgRadioOffClick(nullptr);
    }
    EXPECT_EQ(FormMain->BtnExtendedAP->GetVisible(), c.shown);
    EXPECT_EQ(FormMain->m_bHideAPButton, c.shown ? 0 : 1);
  }
  // The hardware switch back while the software radio is off: the radio stays off, and so
  // does the button.
  SetOpMode(OP_MODE_APCLIENT);
  FormMain->ImgRadioOnClick(nullptr);
  SetHardwareRadio(FALSE);
  FormMain->TimerRadioStatusTimer(nullptr);
  SetHardwareRadio(TRUE);
  FormMain->TimerRadioStatusTimer(nullptr);
  EXPECT_FALSE(FormMain->BtnExtendedAP->GetVisible());
}

TEST_F(TimersTest, RadioOnOldSystemStartsReconnectAndRescan) {
  Start(8);
  FormMain->TimerReconnect->SetEnabled(false);
  FormMain->TimerRescan->SetEnabled(false);
  FormMain->ActionTurnOnOffRadio(1);
  EXPECT_TRUE(FormMain->TimerReconnect->GetEnabled());
  EXPECT_EQ(FormMain->TimerReconnect->GetInterval(), 3000u);
  EXPECT_TRUE(FormMain->TimerRescan->GetEnabled());
  EXPECT_EQ(FormMain->TimerRescan->GetInterval(), 8000u);
  // With the hardware switch off the pictures show off whatever the argument says.
  FormMain->m_bHwRadioOff = 1;
  FormMain->ActionTurnOnOffRadio(1);
  EXPECT_FALSE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_EQ(FormMain->m_bRadio, 1);
}

TEST_F(TimersTest, PreviousProfileIsQueuedUnlessWiFiDirectRunsAlone) {
  Start(12);
  Export<int (*)(BOOL)>("VOWL_WriteWifiDirectFlag")(TRUE);
  struct Case {
    ULONG mode;
    bool queued;
  };
  for (Case c : {Case{0, false}, Case{3, true}}) {
    SCOPED_TRACE(c.mode);
    SetOpMode(c.mode);
    WLANPROFILE p = MakeProfile("P");
    FormMain->CopyProfileData(FormMain->m_pProfData, &p);
    ClearLog();
    FormMain->ConnectPreviousProfileSetting();
    Pump();
    EXPECT_EQ(!CallsOf("VOWL_SetWLANProfile").empty(), c.queued);
  }
}
