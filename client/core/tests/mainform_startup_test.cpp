// The main window's start-up (adapter selection, the wait for the driver, card
// initialisation by OS code), its Wi-Fi Direct status channel and its shutdown.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "NadirelForm.h"
#include "mainform_fixture.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Names of the calls, without their arguments.
std::vector<std::string> Names(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.substr(0, c.find('(')));
  return out;
}

}  // namespace

TEST_F(MainFormTest, StartsWithNoneToThreeAdapters) {
  struct Case {
    int adapters;
    int choose;  // index the chooser answers with
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
    SCOPED_TRACE(c.adapters);
    TearDown();
    SetUp();
    sim.LoadScenarioText(Scenario(c.adapters).c_str());
    VclTest::OnModal("TFormNadirel", [&](TForm* f) {
      auto* chooser = static_cast<TFormNadirel*>(f);
      chooser->cbBoxFriendlyName->SetItemIndex(c.choose);
      chooser->BtnOKClick(chooser);
    });
    CreateWindows();
    ASSERT_NE(FormMain, nullptr);

    const auto lists = CallsOf("VOWL_GetAvailableAdapters");
    const auto selects = CallsOf("VOWL_AdapterSelect");
    if (c.adapters == 0) {
      EXPECT_EQ(FormMain->m_bDeviceExist, 0);
      EXPECT_FALSE(FormMain->GetVisible());
      EXPECT_FALSE(Application->GetShowMainForm());
      EXPECT_TRUE(selects.empty());
      for (TTimer* t : {FormMain->TimerCheckCard, FormMain->TimerRadioStatus, FormMain->TimerSessionID,
                        FormMain->TimerCheckIniDebugMode, FormMain->TimerResumeConnect, FormMain->TimerSignalQuality,
                        FormMain->TimerCheckWPACap})
        EXPECT_TRUE(t->GetEnabled()) << t->GetName();
      continue;
    }
    EXPECT_EQ(FormMain->m_bDeviceExist, 1);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_NE(selects[0].find("Corvane Adapter " + std::to_string(c.choose)), std::string::npos) << selects[0];
    EXPECT_EQ(VclTest::ModalLog().size(), c.adapters > 1 ? 1u : 0u);
    if (c.adapters > 1) {
      // The first call has room for one entry; the library's -10 gives the count.
      ASSERT_EQ(lists.size(), 2u);
      EXPECT_TRUE(EndsWith(lists[0], ", 1)")) << lists[0];
      EXPECT_TRUE(EndsWith(lists[1], ", " + std::to_string(c.adapters) + ")")) << lists[1];
    }
  }
  // With the chooser already on screen no second one opens; its current index is taken.
  FormNadirel->m_nSelectedIndex = 2;
  FormNadirel->Show();
  ClearLog();
  const size_t modals = VclTest::ModalLog().size();
  EXPECT_EQ(FormMain->DetectAdapter(), 3);
  EXPECT_EQ(VclTest::ModalLog().size(), modals);
  const auto selects = CallsOf("VOWL_AdapterSelect");
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_NE(selects[0].find("Corvane Adapter 2"), std::string::npos);
  FormNadirel->Hide();
}

TEST_F(MainFormTest, WaitsForTheDriverOneSecondAtATime) {
  sim.LoadScenarioText(Scenario(1, 12, 2000).c_str());
  const ULONGLONG before = VoClock_Now();
  CreateWindows();
  // Not ready, not ready, ready: two waits of one second.
  EXPECT_EQ(CallsOf("VOWL_QueryInitState").size(), 3u);
  EXPECT_EQ(VoClock_Now() - before, 2000u);
  EXPECT_EQ(FormMain->m_nInitStateRetry, 0);
  EXPECT_FALSE(CallsOf("VOWL_RunOnceInitConfigTxBurst").empty());  // card initialisation ran
}

TEST_F(MainFormTest, OsCodeSelectsSessionRadioAndReconnectPaths) {
  struct Case {
    int os;
    bool sessionTimer, sessionNotices, radioWritten, profileApplied;
  };
  for (Case c : {Case{6, false, false, true, true}, Case{7, true, true, true, true}, Case{9, true, true, true, true},
                 Case{10, true, false, false, false}, Case{12, true, false, false, false}}) {
    SCOPED_TRACE(c.os);
    TearDown();
    SetUp();
    sim.LoadScenarioText(Scenario(1, c.os).c_str());
    CreateWindows();
    EXPECT_EQ(FormMain->TimerSessionID->GetEnabled(), c.sessionTimer);
    int notices = 0;
    FormMain->AddMessageHandler(WM_WTSSESSION_CHANGE, [&](TMessage&) { ++notices; });
    VoSession_Notify(WTS_SESSION_LOCK, 1);
    Application->ProcessMessages();
    EXPECT_EQ(notices > 0, c.sessionNotices);
    EXPECT_EQ(!CallsOf("VOWL_SetAndWriteRadioState").empty(), c.radioWritten);
    // Older systems reconnect with the stored profile at once, newer ones arm the
    // reconnect timer.
    EXPECT_EQ(!CallsOf("VOWL_SetWLANProfile").empty(), c.profileApplied);
    EXPECT_EQ(FormMain->TimerReconnect->GetEnabled(), !c.profileApplied);
    if (!c.profileApplied) { EXPECT_EQ(FormMain->TimerReconnect->GetInterval(), 4000u); }
  }
}

// A start while every read of the stored settings fails for a passing reason: the queued
// apply of the active profile is refused, and the library's own box (which says why) stays
// the only one; the client adds no "refused" box the user asked nothing for.
TEST_F(MainFormTest, UnreadStateAtStartAddsNoBoxOfItsOwn) {
  sim.LoadScenarioText(Scenario(1, 12).c_str());
  WLANPROFILE p = MakeProfile("Home");
  ASSERT_EQ(Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")("Home", &p), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Export<int (*)(const char*)>("VOWL_CopyProfileToCurrentSetting")("Home"), VOWL_ERROR_SUCCESS);
  const std::string state = dir_ + "/state/vowlapi.state";
  std::vector<std::string> boxes;
  VclTest::OnMessageBox([&](const String& text, const String&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  VoStore_FailReadsForTests(state.c_str(), EMFILE);
  Export<int (*)()>("SIM_ReloadState")();
  CreateWindows();
  VoClock_Advance(5000);
  Pump();
  VoStore_FailReadsForTests(nullptr, 0);
  ASSERT_FALSE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_TRUE(DebugSaw("refused (-19)"));
  EXPECT_FALSE(DebugSaw(std::string("not shown: ") + kCommandRefused));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("cannot be read now (Too many open files)"), std::string::npos) << boxes[0];
}

TEST_F(MainFormTest, NonStationModeIsSwitchedBackOnBothSidesOfTwelve) {
  for (int os : {11, 12}) {
    SCOPED_TRACE(os);
    TearDown();
    SetUp();
    sim.LoadScenarioText(Scenario(1, os).c_str());
    Export<PFN_VOWL_SetAndWriteOPMode>("VOWL_SetAndWriteOPMode")(OP_MODE_AP);
    ClearLog();
    CreateWindows();
    EXPECT_EQ(CallsOf("VOWL_ReadOpMode").empty(), os < 12);
    EXPECT_TRUE(Logged("VOWL_SetAndWriteOPMode(0)"));
    ASSERT_FALSE(starts_.empty());
    EXPECT_EQ(starts_[0], "Nadirel.exe|ICS_DOWN");
    EXPECT_EQ(FormMain->m_bHideAPButton, 1);
  }
}

TEST_F(MainFormTest, ShutdownEndsWithDeInitial) {
  struct Case {
    int os;
    const char* stopRequest;
    bool releases;
  };
  for (Case c : {Case{9, "VOWL_OIDSetInfo(0x0DF101D6, 0, 4)", true}, Case{12, "VOWL_OIDSetInfo(0xFFF101D6, 0, 4)", false}}) {
    SCOPED_TRACE(c.os);
    TearDown();
    SetUp();
    sim.LoadScenarioText(Scenario(1, c.os).c_str());
    CreateWindows();
    ClearLog();
    DestroyMain();
    const auto calls = Calls();
    const auto names = Names(calls);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "VOWL_DeInitial");
    auto at = [&](const std::string& entry) {
      for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == entry || names[i] == entry) return static_cast<int>(i);
      return -1;
    };
    EXPECT_LT(at("VOWL_QueryOPMode"), at("VOWL_BackupStationSetting"));
    EXPECT_LT(at("VOWL_BackupStationSetting"), at(c.stopRequest));
    EXPECT_EQ(at("VOWL_Release") >= 0, c.releases);
    if (c.releases) { EXPECT_LT(at("VOWL_Release"), at(c.stopRequest)); }
    EXPECT_EQ(G_bStopWiFiDirectEvent.load(), 1);
    // The library lets go of the event: nothing signals it any more.
    EXPECT_FALSE(sim.SignalWifiDirectEvent());
    // The application's minimise handler went with the window.
    EXPECT_FALSE(Application->OnMinimize);
    Application->Minimize();
  }
}

TEST_F(MainFormTest, StatusEventReachesTheAdvancedWindowFromOneThread) {
  CreateWindows();
  int events = 0;
  FormAdvanced->AddMessageHandler(MSG_WIFIDIRECT_EVENET, [&](TMessage& m) {
    EXPECT_EQ(m.WParam, 0u);
    ++events;
  });
  EXPECT_TRUE(Logged("VOWL_InitWifiDirect(event)"));
  ASSERT_TRUE(sim.SignalWifiDirectEvent());
  Pump();
  EXPECT_EQ(events, 1);
  // A second card initialisation keeps the one waiting thread: one signal, one message.
  FormMain->InitCard();
  ASSERT_TRUE(sim.SignalWifiDirectEvent());
  Pump();
  EXPECT_EQ(events, 2);
  EXPECT_EQ(FormMain->CreateEventAndStartThread(2), 0u);
  EXPECT_TRUE(DebugSaw("---> dwResult = VOWL_ERROR_FAILURE"));
}

// The waiting thread finds the main window by a long caption, and by its class when the
// language file leaves the caption empty.
TEST_F(MainFormTest, LongOrEmptyTitleStillFindsTheMainWindow) {
  const fs::path lang = fs::path(dir_) / "Languages" / "Lang_USA.ini";
  for (const std::string& title : {std::string(40, 'T'), std::string()}) {
    SCOPED_TRACE(title.size());
    TearDown();
    SetUp();
    std::ofstream(lang) << "[Strings]\nSTR_CORVANE_CONFIG_TITLE=" << title << "\n";
    CreateWindows();
    std::ofstream(lang) << "[Strings]\nSTR_CORVANE_CONFIG_TITLE=Corvane Test Utility\nSTR_TRAY_EXIT=Exit\n";
    ASSERT_EQ(FormMain->GetText(), title);
    int events = 0;
    FormAdvanced->AddMessageHandler(MSG_WIFIDIRECT_EVENET, [&](TMessage&) { ++events; });
    ASSERT_TRUE(sim.SignalWifiDirectEvent());
    for (int i = 0; i < 2000 && events == 0; ++i) {
      Pump();
      std::this_thread::yield();
    }
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(DebugSaw("FindWindow"));
  }
}

namespace {

// A library whose adapter count grows between the calls (adapters arriving), then settles,
// or never settles.
int g_listCalls = 0;
bool g_settles = true;
int GrowingAdapters(ADAPTER_LIST* list, ULONG capacity) {
  const ULONG present = static_cast<ULONG>(2 + g_listCalls++);  // 2, 3, 4, ...
  const ULONG count = g_settles && present > 3 ? 3 : present;
  list->count = count;
  if (capacity < count) return VOWL_ERROR_BUFFER_TOO_SMALL;
  for (ULONG i = 0; i < count; ++i) {
    memset(&list->Adapter[i], 0, sizeof(ADAPTER_INFO));
    snprintf(list->Adapter[i].chDescription, sizeof(list->Adapter[i].chDescription), "Grown %u", i);
  }
  return VOWL_ERROR_SUCCESS;
}

}  // namespace

TEST_F(MainFormTest, AdapterListIsReadOnlyWithinTheBufferThatWasFilled) {
  CreateWindows();
  const auto real = VOWLAPI.VOWL_GetAvailableAdapters.get();
  VOWLAPI.VOWL_GetAvailableAdapters = GrowingAdapters;
  VclTest::OnModal("TFormNadirel", [](TForm* f) { static_cast<TFormNadirel*>(f)->BtnOKClick(f); });
  for (bool settles : {true, false}) {
    SCOPED_TRACE(settles);
    g_listCalls = 0;
    g_settles = settles;
    // The chosen entry is read from a list the library filled; a list that never settles
    // gives no adapter rather than entries the buffer does not hold.  (The simulated
    // library refuses to select these made-up adapters, hence 0 either way.)
    ClearLog();
    EXPECT_EQ(FormMain->DetectAdapter(), 0);
    EXPECT_EQ(g_listCalls, settles ? 3 : 4);
    EXPECT_EQ(std::string(VOWLAPI.AdapterInfo.chDescription), settles ? "Grown 0" : "");
    EXPECT_EQ(CallsOf("VOWL_AdapterSelect").size(), settles ? 1u : 0u);
  }
  VOWLAPI.VOWL_GetAvailableAdapters = real;
}
