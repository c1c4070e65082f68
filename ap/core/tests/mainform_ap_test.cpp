// Brimmar's main window running the access point: start-up, status, tray states, adapter
// removal and return, radio messages, the hand-over to the client and dragging.
#include "ApCommon.h"
#include "ap_mainform_fixture.h"

namespace {

namespace fs = std::filesystem;

using ApMainFormAp = ApMainForm;

std::string Text(TLabel* l) { return l->GetText(); }

ULONG LibraryMode() { return static_cast<ULONG>(ApMainForm::Sim<PFN_VOAP_QueryOPMode>("VOAP_QueryOPMode")()); }

void WriteIni(const std::string& extra) {
  std::ofstream(fs::path(ApMainForm::dir_) / "Brimmar.ini")
      << "[Settings]\nDebugMode=4\n[Advance]\nWaitforDriverInitialized=5\n" << extra;
}

struct StartRecorder {
  std::vector<std::string> lines;
  static BOOL Record(LPCSTR, const char* const* argv, int argc, void* ctx) {
    std::string line;
    for (int i = 0; i < argc; ++i) line += (i ? "|" : "") + std::string(argv[i]);
    static_cast<StartRecorder*>(ctx)->lines.push_back(line);
    return TRUE;
  }
};

TEST(ApTrayState, QualityThresholdsCompareUnsigned) {
  const struct {
    uint32_t quality;
    int state;
  } cases[] = {{0, AP_TRAY_WEAK},    {40, AP_TRAY_WEAK},  {41, AP_TRAY_NORMAL},
               {70, AP_TRAY_NORMAL}, {71, AP_TRAY_GOOD},  {0xFFFFFFFFu, AP_TRAY_GOOD}};
  for (const auto& c : cases) EXPECT_EQ(ApTrayStateForQuality(c.quality), c.state) << c.quality;
}

TEST(ApAccessListText, PolicyAndSlotsAreReadWithinBounds) {
  auto slots = [](int n, const char* mac = "001E58A10001") {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(mac, 12) + '\0';
    return s + std::string(1024 - s.size() % 1024, '\0');
  };
  const struct {
    const char* policy;
    std::string list;
    ULONG wantPolicy, wantNum;
  } cases[] = {
      {"2", slots(2), 2, 2},
      {"1", slots(0), 0, 0},                                       // allow with an empty list: off
      {"7", slots(2), 0, 0},                                       // no such policy
      {"abc", slots(2), 0, 0},                                     // not a number
      {"1", slots(20).substr(0, 13 * 20) + std::string(764, 0), 1, 16},  // never more than 16
      {"1", slots(1) .substr(0, 13) + "XYZ" + std::string(1008, 0), 1, 1},  // a broken slot ends the list
      {"1", slots(1, "001E58A1000") , 0, 0},                       // eleven digits and a zero
  };
  for (const auto& c : cases) {
    AP_ACCESS_CONTROL_LIST acl;
    memset(&acl, 0xAB, sizeof(acl));
    ApBuildAccessList(c.policy, c.list.data(), c.list.size(), acl);
    EXPECT_EQ(acl.Policy, c.wantPolicy) << c.policy;
    EXPECT_EQ(acl.Num, c.wantNum) << c.policy;
    if (acl.Num) { EXPECT_EQ(acl.Entry[0].Addr[1], 0x1E); }
    EXPECT_EQ(acl.Entry[acl.Num].Addr[0], 0) << "entries beyond Num are zero";
  }
}

TEST_F(ApMainFormAp, StartUpPutsTheAdapterInAccessPointModeAndShowsTheStatus) {
  LoadScenario(1);
  CreateWindows();
  EXPECT_EQ(LibraryMode(), 1u);
  EXPECT_EQ(FormMain->m_nTrayState, AP_TRAY_LOST);
  EXPECT_STREQ(FormMain->m_nid.szTip, "STR_CORVANE_LOST");
  EXPECT_TRUE(FormMain->Timer_QueryAPStatusForMainInfo->GetEnabled()) << "the access point is not up yet";
  EXPECT_EQ(Text(FormMain->lblSSID), "");
  Run(1000);
  EXPECT_EQ(Text(FormMain->lblSSID), "CorvaneAP-7200");
  EXPECT_EQ(Text(FormMain->lblMode), "STR_24G");
  EXPECT_EQ(Text(FormMain->lblChannel), "6 (2437 MHz)");
  EXPECT_EQ(Text(FormMain->lblIPAddress), "192.168.123.1");
  EXPECT_EQ(Text(FormMain->lblIPMask), "255.255.255.0");
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
  EXPECT_FALSE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_TRUE(FormMain->ImgSecurityDisable->GetVisible()) << "the default access point is open";
  // The signal drifts: within two minutes every strength shows in the tray.
  std::set<int> states;
  for (int s = 0; s < 100; ++s) {
    Run(1000);
    states.insert(FormMain->m_nTrayState);
  }
  EXPECT_EQ(states, (std::set<int>{AP_TRAY_WEAK, AP_TRAY_NORMAL, AP_TRAY_GOOD}));
  EXPECT_EQ(Count(CallLog(), "VOAP_EnableDhcpServer()"), 1u);
}

// An undefined tray state has no icon and says so at level 1; a tray call the desktop
// refuses is logged at level 2.
TEST_F(ApMainFormAp, TrayLogsAnUndefinedStateAndARefusedCall) {
  LoadScenario(1);
  CreateWindows();
  std::vector<std::string> lines;
  VoDebug_SetSink([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                  &lines);
  auto saw = [&](const std::string& start) {
    for (const auto& l : lines)
      if (l.rfind(start, 0) == 0) return true;
    return false;
  };
  EXPECT_EQ(FormMain->IconHandle(9), nullptr);
  EXPECT_TRUE(saw("[ApCfg] Not defined Icon ID! Return icon handle as NULL"));
  EXPECT_TRUE(FormMain->RemoveTrayIcon());
  EXPECT_FALSE(saw("[ApCfg] Shell_NotifyIcon("));
  // The icon goes once: a second removal (the destructor's after the exit's) asks nothing.
  EXPECT_FALSE(FormMain->RemoveTrayIcon()) << "already removed";
  EXPECT_FALSE(saw("[ApCfg] Shell_NotifyIcon("));
  EXPECT_FALSE(FormMain->SetTrayIcon(AP_TRAY_LOST)) << "the icon is gone";
  EXPECT_TRUE(saw("[ApCfg] Shell_NotifyIcon(NIM_MODIFY) refused"));
  VoDebug_SetSink(nullptr, nullptr);
}

// An ordinary exit (the tray menu's exit, then the window's end) removes the icon once and
// says nothing at level 2 or below.
TEST_F(ApMainFormAp, AnOrdinaryExitRemovesTheIconOnceAndTellsNoFailure) {
  LoadScenario(1);
  CreateWindows();
  Run(1000);
  std::vector<std::string> lines;
  VoDebug_SetSink([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                  &lines);
  FormMain->OnTrayExit(nullptr);
  EXPECT_TRUE(VclTrayIcons().empty()) << "the icon stayed";
  Application->ResetForTests();  // the windows end as the program's do: the destructor runs
  EXPECT_EQ(FormMain, nullptr);
  VoDebug_SetSink(nullptr, nullptr);
  for (const std::string& l : lines)
    EXPECT_EQ(l.find("refused"), std::string::npos) << "the exit told a failure: " << l;
}

TEST_F(ApMainFormAp, DriverNotReadyIsAwaitedForTheConfiguredTicks) {
  LoadScenario(1, true, "InitDelayMs=60000\n");
  CreateWindows();
  EXPECT_TRUE(FormMain->Timer_QueryInit->GetEnabled());
  EXPECT_EQ(Count(CallLog(), "VOAP_SetConfigData()"), 0u);
  Run(4000);
  EXPECT_EQ(Count(CallLog(), "VOAP_SetConfigData()"), 0u);
  Run(1000);  // the fifth tick applies the configuration all the same
  EXPECT_EQ(Count(CallLog(), "VOAP_SetConfigData()"), 1u);
  EXPECT_FALSE(FormMain->Timer_QueryInit->GetEnabled());
  EXPECT_EQ(FormMain->m_nInitRetry, 0);
}

// A desktop without a notification area while it lives.
struct NoNotificationArea : IVclView {
  NoNotificationArea() { VclSetView(this); }
  ~NoNotificationArea() override { VclSetView(nullptr); }
  bool NotificationArea() override { return false; }
};

TEST_F(ApMainFormAp, AdapterRemovalHidesEverythingAndItsReturnRestartsTheAccessPoint) {
  LoadScenario(1, true, "ApRemoveAdapterMs=3000\nApReturnAdapterMs=8000\n");
  CreateWindows();
  FormMain->Show();
  FormMain->BtnAccessControlClick(nullptr);
  FormMain->BtnAssociateListClick(nullptr);
  ASSERT_TRUE(FormAccessControl->GetVisible());
  Run(4000);
  EXPECT_EQ(VOAPAPI.bDeviceRemoved, 1u);
  EXPECT_EQ(FormMain->m_nTrayState, AP_TRAY_NOEXIST);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(FormAccessControl->GetVisible());
  EXPECT_FALSE(FormAssociateList->GetVisible());
  EXPECT_FALSE(FormAssociateList->Timer_UpdateList->GetEnabled());
  // The tray's open command does nothing without the adapter.
  FormMain->OnTrayLaunch(nullptr);
  EXPECT_FALSE(FormMain->GetVisible());
  ClearCallLog();
  Run(5000);
  EXPECT_EQ(VOAPAPI.bDeviceRemoved, 0u);
  EXPECT_EQ(Count(CallLog(), "VOAP_SetConfigData()"), 1u) << "the card is initialised again";
  EXPECT_FALSE(FormMain->GetVisible()) << "the window stays hidden";
  EXPECT_NE(FormMain->m_nTrayState, AP_TRAY_NOEXIST);
}

// Where the desktop has no notification area the tray's ways in are the main window's: its
// right-click opens the tray menu, a window hidden behind the icon comes back when the area
// goes, and an adapter removal does not hide it (there is no icon to wait behind).
TEST_F(ApMainFormAp, WithoutANotificationAreaTheMainWindowTakesTheTraysWaysIn) {
  LoadScenario(1, true, "ApRemoveAdapterMs=3000\nApReturnAdapterMs=8000\n");
  CreateWindows();
  FormMain->Show();
  FormMain->SysBtnCloseClick(nullptr);
  VclInput::MouseUp(FormMain->ImgBackground, mbRight, TShiftState(), 20, 30);
  EXPECT_TRUE(VclTest::Popups().empty()) << "with a notification area the window has no menu";

  NoNotificationArea noTray;
  VclNotificationAreaChanged();
  Application->ProcessMessages();
  EXPECT_TRUE(FormMain->GetVisible()) << "the icon went: the window came back";
  VclInput::MouseUp(FormMain->ImgBackground, mbRight, TShiftState(), 20, 30);
  ASSERT_EQ(VclTest::Popups().size(), 1u);
  EXPECT_EQ(VclTest::Popups().back().Menu, FormMain->TrayPopMenu);

  Run(4000);
  ASSERT_EQ(VOAPAPI.bDeviceRemoved, 1u);
  EXPECT_TRUE(FormMain->GetVisible()) << "the adapter went: the window stays, the program's way out";
  Run(5000);
  EXPECT_EQ(VOAPAPI.bDeviceRemoved, 0u);
  EXPECT_TRUE(FormMain->GetVisible());
}

// The adapter goes while a message box is open and another text waits for it: the open box
// closes and what waited, told of the adapter that went, is never shown.
TEST_F(ApMainFormAp, AdapterRemovalDropsTheBoxesThatWait) {
  LoadScenario(1, true, "ApRemoveAdapterMs=3000\n");
  CreateWindows();
  std::vector<std::string> shown;
  VclTest::OnModal("TMessageForm", [&](TForm* f) {
    shown.push_back(static_cast<TMessageForm*>(f)->Text());
    if (shown.size() > 1) {
      f->SetModalResult(mrOk);
      return;
    }
    ShowSystemMessageBox("waits for the open box", nullptr, "Brimmar", MB_OK);
    Run(4000);
  });
  ShowSystemMessageBox("open when the adapter goes", nullptr, "Brimmar", MB_OK);
  Run(1000);
  EXPECT_EQ(VOAPAPI.bDeviceRemoved, 1u);
  EXPECT_EQ(shown, std::vector<std::string>{"open when the adapter goes"});
  EXPECT_EQ(ApBoxes().WaitingCount(), 0u);
  VclTest::OnModal("TMessageForm", nullptr);
}

TEST_F(ApMainFormAp, RadioMessagesSwitchThePanel) {
  LoadScenario(1);
  CreateWindows();
  Run(1000);
  ASSERT_EQ(Text(FormMain->lblIPAddress), "192.168.123.1");
  Sim<decltype(&SIM_SetHardwareRadio)>("SIM_SetHardwareRadio")(FALSE);
  Application->ProcessMessages();
  EXPECT_EQ(FormMain->m_bRadioOn, 0);
  EXPECT_EQ(FormMain->m_nTrayState, AP_TRAY_LOST);
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  Run(3000);
  EXPECT_EQ(Text(FormMain->lblIPAddress), "") << "the address timer waits for the radio";
  EXPECT_EQ(Text(FormMain->lblSSID), "");
  EXPECT_EQ(FormMain->m_nTrayState, AP_TRAY_LOST);
  Sim<decltype(&SIM_SetHardwareRadio)>("SIM_SetHardwareRadio")(TRUE);
  Application->ProcessMessages();
  EXPECT_EQ(FormMain->m_nTrayState, AP_TRAY_LOST) << "until the next signal tick";
  EXPECT_EQ(Text(FormMain->lblSSID), "CorvaneAP-7200");
  EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
}

TEST_F(ApMainFormAp, StoredConfigurationSurvivesARestart) {
  LoadScenario(1);
  CreateWindows();
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof(c));
  VOAPAPI.VOAP_ReadConfigData(&c);
  memset(c.Ssid, 0, sizeof(c.Ssid));
  memcpy(c.Ssid, "Survivor", 8);
  c.SsidLength = 8;
  c.enumEncryStatus = 6;
  AP_CONFIG_EXTRA e;
  memset(&e, 0, sizeof(e));
  VOAPAPI.VOAP_WriteandSetConfigData(c, e);
  FormMain->SetVistaWindowsProfile("getUpdatedSSID");
  Run(1000);
  EXPECT_EQ(FormMain->m_bProfilePending, 0) << "the connect message handed the key to the profile";
  VclTest::Reset();
  TearDown();
  Sim<decltype(&SIM_ReloadState)>("SIM_ReloadState")();  // as a new process reads it
  ClearCallLog();
  CreateWindows();
  Run(1000);
  EXPECT_EQ(Text(FormMain->lblSSID), "Survivor");
  EXPECT_TRUE(FormMain->ImgSecurityEnable->GetVisible());
  EXPECT_EQ(Count(CallLog(), "VOAP_SetVistaWindowsProfile()"), 1u);
}

// Stored records for a start: a secured configuration named "Stored" and a reject list that
// keeps the first of two stations out.
const char* const kTwoStations =
    "[Station0]\nMAC=00:1E:58:A1:00:01\nAID=1\n[Station1]\nMAC=00:26:B0:C2:00:02\nAID=2\n";
void StoreSecuredConfigAndRejectList() {
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof(c));
  ASSERT_EQ(ApMainForm::Sim<PFN_VOAP_GetAPDefault>("VOAP_GetAPDefault")(&c), 1);
  memset(c.Ssid, 0, sizeof(c.Ssid));
  memcpy(c.Ssid, "Stored", 6);
  c.SsidLength = 6;
  c.enumAuthenMode = 7;
  c.enumEncryStatus = 6;
  memcpy(c.PSKKey, "secret-phrase", 13);
  c.PSKKeyLength = 13;
  AP_CONFIG_EXTRA e;
  memset(&e, 0, sizeof(e));
  ApMainForm::Sim<PFN_VOAP_WriteandSetConfigData>("VOAP_WriteandSetConfigData")(c, e);
  const char list[] = "001E58A10001\0";
  ASSERT_EQ(ApMainForm::Sim<PFN_VOAP_WriteAccessPolicy>("VOAP_WriteAccessPolicy")(2), 1);
  ASSERT_EQ(ApMainForm::Sim<PFN_VOAP_WriteAccessList>("VOAP_WriteAccessList")(list, sizeof(list)), 1);
}

// The stations associated now, as "AID" numbers.
std::vector<int> Associated() {
  MAC_TABLE_HT t;
  memset(&t, 0, sizeof(t));
  ApMainForm::Sim<PFN_VOAP_QueryMacTable>("VOAP_QueryMacTable")(&t);
  std::vector<int> aids;
  for (ULONG i = 0; i < t.Num && i < MAC_TABLE_MAX_ENTRIES; ++i) aids.push_back(t.Entry[i].Aid);
  return aids;
}

// A stored record that cannot be read is not applied: the access point never runs on the
// all-zero record (no name, open to everyone) nor without its stored reject list.  Once both
// read, the next check applies them; a running access point keeps what it runs while they
// cannot be read (a resume applies the stored records again).  Each record's reads fail for
// seconds, not once.
TEST_F(ApMainFormAp, StoredRecordsThatCannotBeReadAreAppliedOnlyOnceTheyRead) {
  bool first = true;
  for (const char* failing : {"VOAP_ReadConfigData", "VOAP_ReadAccessPolicy", "VOAP_ReadAccessList"}) {
    SCOPED_TRACE(failing);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    LoadScenario(1, true, "", kTwoStations);
    StoreSecuredConfigAndRejectList();
    Sim<decltype(&SIM_FailExport)>("SIM_FailExport")(failing, 0);
    ClearCallLog();
    CreateWindows();
    Run(6000);
    EXPECT_EQ(Count(CallLog(), "VOAP_SetConfigData()"), 0u) << "nothing applied while a record cannot be read";
    EXPECT_EQ(CallLog().find("ssid= "), std::string::npos);
    EXPECT_TRUE(Associated().empty()) << "no access point runs";
    EXPECT_EQ(Text(FormMain->lblSSID), "");

    Sim<decltype(&SIM_ClearFailures)>("SIM_ClearFailures")();
    Run(3000);
    const std::string log = CallLog();
    EXPECT_EQ(Count(log, "VOAP_SetConfigData()"), 1u) << "applied at the next check";
    EXPECT_NE(log.find("ssid=Stored mode=9 freq=2437000 auth=7 encry=6"), std::string::npos) << log;
    EXPECT_EQ(Associated(), std::vector<int>{2}) << "the listed station is kept out";
    EXPECT_EQ(Text(FormMain->lblSSID), "Stored");
    EXPECT_TRUE(FormMain->ImgSecurityEnable->GetVisible());

    Sim<decltype(&SIM_FailExport)>("SIM_FailExport")(failing, 0);
    ClearCallLog();
    SendMessageA(FormMain->GetHandle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    Run(3000);
    EXPECT_EQ(Count(CallLog(), "VOAP_SetConfigData()"), 0u);
    EXPECT_EQ(Associated(), std::vector<int>{2}) << "the running access point keeps its list";
    EXPECT_EQ(Text(FormMain->lblSSID), "Stored");
  }
}

// A network name of the full 32 characters stays within the window: the label keeps its
// place and width inside the window's edge and holds the whole name in its hint (gone with
// the name); the window keeps the width of its shape.  (On the screen, with the docking:
// ap/config/tests/xvfb_test.cpp.)
TEST_F(ApMainFormAp, ALongNetworkNameKeepsTheWindowsWidth) {
  LoadScenario(1);
  CreateWindows();
  Run(1000);
  const int width = FormMain->GetWidth();
  ASSERT_EQ(width, FormMain->ImgBackground->GetWidth());
  const std::string ssid(32, 'W');
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof(c));
  VOAPAPI.VOAP_ReadConfigData(&c);
  memcpy(c.Ssid, ssid.data(), ssid.size());
  c.SsidLength = 32;
  AP_CONFIG_EXTRA e;
  memset(&e, 0, sizeof(e));
  VOAPAPI.VOAP_WriteandSetConfigData(c, e);
  FormMain->ShowMainFormInfo();
  EXPECT_EQ(Text(FormMain->lblSSID), ssid);
  EXPECT_EQ(FormMain->lblSSID->GetHint(), ssid);
  EXPECT_TRUE(FormMain->lblSSID->GetShowHint());
  EXPECT_LE(FormMain->lblSSID->GetLeft() + FormMain->lblSSID->GetWidth(), width - 24);
  EXPECT_EQ(FormMain->GetWidth(), width);
  // With the radio off the name and its hint go.
  FormMain->ClearMainFormInfo();
  EXPECT_EQ(FormMain->lblSSID->GetHint(), "");
}

TEST_F(ApMainFormAp, SwitchToStationModeHandsTheAdapterToTheClient) {
  WriteIni("[RaZiza]\nUTILITY_FILE_NAME=Stelvon\nSHORTCUT_FOLDER_NAME=Corvane\nSHORTCUT_UI_NAME=Client Utility\n");
  LoadScenario(1);
  StartRecorder starts;
  VoProcess_SetRecorder(&StartRecorder::Record, &starts);
  std::ofstream(fs::path(dir_) / "RaZiza.exe") << "x";
  CreateWindows();
  FormMain->OnTraySwitchSTA(nullptr);
  VoProcess_SetRecorder(nullptr, nullptr);
  fs::remove(fs::path(dir_) / "RaZiza.exe");
  WriteIni("");
  EXPECT_EQ(LibraryMode(), 0u);
  EXPECT_TRUE(Application->GetTerminated());
  ASSERT_EQ(starts.lines.size(), 1u);
  EXPECT_NE(starts.lines[0].find("RaZiza.exe|OFF|Stelvon|Brimmar|Corvane|Client Utility|USB\\VID_1A3C&PID_3070"),
            std::string::npos)
      << starts.lines[0];
  EXPECT_NE(CallLog().find("VOAP_DeleteVistaWindowsProfile()"), std::string::npos);
}

TEST_F(ApMainFormAp, RefusedSwitcherValueOrSecondProcessKeepsTheAccessPoint) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) {
      // A hardware identifier with a quote would change the switcher's command line.
      LoadScenario(0, true, "", "[Adapter0]\nDescription=Q\nHardwareID=USB\\\"X\nType=4\n");
    } else {
      LoadScenario(1, true, "ApSecondProcess=1\n");
    }
    std::vector<std::string> boxes;
    VclTest::OnMessageBox([&](const String& text, const String&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    StartRecorder starts;
    VoProcess_SetRecorder(&StartRecorder::Record, &starts);
    CreateWindows();
    FormMain->OnTraySwitchSTA(nullptr);
    VoProcess_SetRecorder(nullptr, nullptr);
    EXPECT_EQ(LibraryMode(), 1u);
    EXPECT_FALSE(Application->GetTerminated());
    EXPECT_TRUE(starts.lines.empty());
    EXPECT_EQ(boxes, round == 1 ? std::vector<std::string>{"STR_UI_LOCKED"} : std::vector<std::string>{});
    TearDown();
    SetUp();
  }
}

TEST_F(ApMainFormAp, TrayMenuOffersTheSwitchOnlyWithClientAndSwitcher) {
  LoadScenario(1);
  CreateWindows();
  EXPECT_EQ(FormMain->TrayPopMenu->GetItems()->GetCount(), 2);
  EXPECT_EQ(FormMain->TrayPopMenu->GetItems()->IndexOf(FormMain->ID_TRAY_LAUNCH), 0);
  TearDown();
  SetUp();
  WriteIni("[RaZiza]\nUTILITY_FILE_NAME=Stelvon\n");
  std::ofstream(fs::path(dir_) / "Stelvon.exe") << "x";
  std::ofstream(fs::path(dir_) / "RaZiza.exe") << "x";
  LoadScenario(1);
  CreateWindows();
  fs::remove(fs::path(dir_) / "Stelvon.exe");
  fs::remove(fs::path(dir_) / "RaZiza.exe");
  WriteIni("");
  EXPECT_EQ(FormMain->TrayPopMenu->GetItems()->GetCount(), 3);
  EXPECT_EQ(FormMain->ID_TRAY_SWITCH_VOCFG->GetCaption(), "STR_TRAY_SwitchToSTA");
}

TEST_F(ApMainFormAp, DraggingMovesDockedWindowsOnly) {
  LoadScenario(1);
  CreateWindows();
  FormMain->Show();
  FormMain->SetBounds(450, 200, 400, 162);
  FormMain->BtnAccessControlClick(nullptr);
  FormMain->BtnAssociateListClick(nullptr);
  EXPECT_EQ(FormAccessControl->GetLeft(), 450 + FormMain->GetWidth());
  EXPECT_EQ(FormAssociateList->GetLeft(), 450 - FormAssociateList->GetWidth());
  FormAssociateList->SetLeft(5);  // moved away from the edges
  TShiftState left;
  left << ssLeft;
  FormMain->ImgBackgroundMouseDown(nullptr, mbLeft, left, 10, 10);
  FormMain->ImgBackgroundMouseMove(nullptr, left, 30, 25);
  EXPECT_EQ(FormMain->GetLeft(), 470);
  EXPECT_EQ(FormMain->GetTop(), 215);
  EXPECT_EQ(FormAccessControl->GetLeft(), 470 + FormMain->GetWidth());
  EXPECT_EQ(FormAccessControl->GetTop(), 215);
  EXPECT_EQ(FormAssociateList->GetLeft(), 5);
  // The docking test, hidden windows included.
  FormAccessControl->Hide();
  EXPECT_TRUE(FormMain->IsDockedTo(FormAccessControl, 215, 470, FormMain->GetHeight(), FormMain->GetWidth()));
}

// The window manager moves the main window (the platform's move message): the docked windows
// follow as after the window's own drag; a window moved away stays.
TEST_F(ApMainFormAp, DesktopMoveCarriesTheDockedWindows) {
  LoadScenario(1);
  CreateWindows();
  FormMain->Show();
  FormMain->SetBounds(300, 200, 400, 162);
  FormMain->BtnAccessControlClick(nullptr);
  FormMain->BtnAboutClick(nullptr);
  FormMain->BtnAssociateListClick(nullptr);
  // Moved away from the main window (not touching any of its edges).
  FormAssociateList->SetBounds(5, 500, FormAssociateList->GetWidth(), FormAssociateList->GetHeight());
  VclInput::MoveForm(FormMain, 100, 150);
  EXPECT_EQ(FormMain->GetLeft(), 100);
  EXPECT_EQ(FormAccessControl->GetLeft(), 100 + FormMain->GetWidth());
  EXPECT_EQ(FormAccessControl->GetTop(), 150);
  EXPECT_EQ(FormAbout->GetLeft(), 100);
  EXPECT_EQ(FormAbout->GetTop(), 150 + FormMain->GetHeight());
  EXPECT_EQ(FormAssociateList->GetLeft(), 5);
  EXPECT_EQ(FormAssociateList->GetTop(), 500);
}

// Near the left edge the station list, which has no room on its side, does not open over the
// access-control window on the other side: below the main window, where there is room.  It is
// docked there and follows the main window; with room again it goes back to its own side.
TEST_F(ApMainFormAp, TheStationListDoesNotCoverTheAccessControlWindow) {
  LoadScenario(1);
  CreateWindows();
  VclTest::Desktop screen({{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 1024)}});
  FormMain->Show();
  FormMain->SetBounds(100, 0, 400, 162);
  FormMain->BtnAccessControlClick(nullptr);
  FormMain->BtnAssociateListClick(nullptr);
  const TRect access = FormAccessControl->GetBoundsRect(), stations = FormAssociateList->GetBoundsRect();
  EXPECT_EQ(access.Left, 500);
  EXPECT_FALSE(stations.Left < access.Right && access.Left < stations.Right && stations.Top < access.Bottom &&
               access.Top < stations.Bottom)
      << "the station list at " << stations.Left << ", " << stations.Top;
  EXPECT_EQ(stations.Left, 100);
  EXPECT_EQ(stations.Top, 162);
  VclInput::MoveForm(FormMain, 110, 10);
  EXPECT_EQ(FormAssociateList->GetLeft(), 110);
  EXPECT_EQ(FormAssociateList->GetTop(), 172);
  EXPECT_EQ(FormAccessControl->GetLeft(), 510);
  VclInput::MoveForm(FormMain, 450, 10);
  EXPECT_EQ(FormAssociateList->GetLeft(), 50);
  EXPECT_EQ(FormAssociateList->GetTop(), 10);
  EXPECT_EQ(FormAccessControl->GetLeft(), 850);
}

// Closing by the user hides the window to the tray; without a notification area the program
// ends as the tray menu's exit ends it (the icon goes).
TEST_F(ApMainFormAp, UserCloseHidesToTheTrayOrEndsWithoutOne) {
  LoadScenario(1);
  CreateWindows();
  FormMain->Show();
  FormAbout->Show();
  VclInput::Click(FormMain->SysBtnClose, 3, 3);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(FormAbout->GetVisible());
  FormMain->Show();
  VclInput::CloseButton(FormMain);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(Application->GetTerminated());
  EXPECT_EQ(VclTrayIcons().size(), 1u);

  NoNotificationArea noTray;
  FormMain->Show();
  VclInput::CloseButton(FormMain);
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_TRUE(VclTrayIcons().empty());
}

}  // namespace
