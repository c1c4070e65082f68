// The operation-mode switches and the mode switcher's command lines (recorded, not run).
#include <filesystem>
#include <fstream>

#include "timers_window_fixture.h"

namespace fs = std::filesystem;

namespace {

const char kHwid[] = "USB\\VID_1A3C&PID_3070";
const char kVwifi[] = "{5D624F94-8850-40C3-A3FA-A4FD2080BAF3}\\VWIFIMP";

class ModeSwitchTest : public MainWindowTest {
 public:
  // Begin must follow SetUp: it writes the switcher stub before Start(os), then sets short message
  // texts so that MessageShown can match them. Clearing starts_ and debug_ drops anything Start
  // itself recorded, so each test counts only the starts and debug lines of its own switch.
  void Begin(int os) {
    // The switcher is started from the program directory (recorded, not run).
    std::ofstream(fs::path(dir_) / "RaZiza.exe") << "#!/bin/sh\n";
    // owner_all gives the owner read, write and execute permission on the stub.
    fs::permissions(fs::path(dir_) / "RaZiza.exe", fs::perms::owner_all);
    Start(os);
    CUISTR& t = Texts();
    t.STR_UI_LOCKED = "locked";
    t.STR_INVAILDRADIOOFF = "radio off";
    t.STR_TURNON_AUTOCONFIG = "turn on autoconfig";
    t.STR_HOST_NETSTART_FAIL = "hosted network failed";
    starts_.clear();
    debug_.clear();
  }
  std::string Switcher(const std::string& fields) { return "RaZiza.exe|" + fields; }
  // Builds the six-field command line with fixed fourth and fifth fields. For example, Six("ON",
  // "Stelvon", "Brimmar", kHwid) yields "RaZiza.exe|ON|Stelvon|Brimmar|…|…|USB\VID_1A3C&PID_3070".
  std::string Six(const std::string& a, const std::string& b, const std::string& c, const std::string& last) {
    return Switcher(a + "|" + b + "|" + c + "|Dravex|Dravex Wireless Client Utility|" + last);
  }
  // Zeroing the struct first leaves every byte past the SSID and key at zero. The lengths come
  // from strlen, so they exclude the terminator. The export must answer 1, or the test stops here.
  void StoreSoftAP(const char* ssid, const char* key) {
    EXTAP_CONFIG cfg;
    memset(&cfg, 0, sizeof(cfg));
    cfg.SSID.SsidLength = static_cast<ULONG>(strlen(ssid));
    memcpy(cfg.SSID.Ssid, ssid, cfg.SSID.SsidLength);
    cfg.KeyLength = static_cast<ULONG>(strlen(key));
    memcpy(cfg.Key, key, cfg.KeyLength);
    cfg.dwMaxClients = 20;
    ASSERT_EQ(Export<int (*)(EXTAP_CONFIG)>("VOWL_WriteExtAPConfig")(cfg), 1);
  }
  // The looping tests call TearDown then SetUp for each case. This removes the stub here, and the
  // case's Begin writes it again.
  void TearDown() override {
    fs::remove(fs::path(dir_) / "RaZiza.exe");
    MainWindowTest::TearDown();
  }
};

}  // namespace

TEST_F(ModeSwitchTest, SwitcherCommandLines) {
  struct Case {
    const char* name;
    int os;
    bool ex;
    ULONG prev, next;
    std::string expected;
  };
  ModeSwitchTest& t = *this;
  // Each row gives the OS, the call used (RunRaZizaEx when ex is true, else RunRaZiza), the
  // previous and next modes, and the expected line. For example, "2 to 1" on OS 12 calls
  // RunRaZizaEx(2, 1) and expects OFFON, Brimmar and kHwid. The "0 to 0" and "3 to 3" rows expect
  // X in the second and third fields.
  const Case cases[] = {
      {"station, 11", 11, false, 0, 0, t.Six("OFF", "Stelvon", "Brimmar", kHwid)},
      {"station, 12", 12, false, 0, 0, t.Six("OFF", "Stelvon", "Stelvon", kVwifi)},
      {"AP client, 13", 13, false, 0, 2, t.Six("ON", "Stelvon", "Stelvon", kVwifi)},
      {"0 to 1", 12, true, 0, 1, t.Six("ON", "Stelvon", "Brimmar", kHwid)},
      {"2 to 1", 12, true, 2, 1, t.Six("OFFON", "Stelvon", "Brimmar", kHwid)},
      {"0 to 0", 12, true, 0, 0, t.Six("OFFON", "X", "X", kHwid)},
      {"2 to 3", 12, true, 2, 3, t.Six("OFFON", "Stelvon", "Stelvon", kVwifi)},
      {"3 to 3", 12, true, 3, 3, t.Six("OFFON", "X", "X", kVwifi)},
      {"0 to 3", 12, true, 0, 3, t.Six("ON", "Stelvon", "Stelvon", kVwifi)},
      {"3 to 0", 12, true, 3, 0, t.Six("OFF", "Stelvon", "Stelvon", kVwifi)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilding the fixture per case keeps one case's starts, window state and ini file out of
    // the next.
    TearDown();
    SetUp();
    Begin(c.os);
    // With the ini file gone, the HWIDForWAN read below returns its "" default unless this call
    // wrote the key.
    fs::remove(fs::path(dir_) / "Nadirel.ini");
    // prev only matters for RunRaZizaEx; RunRaZiza takes the next mode alone.
    const BOOL started = c.ex ? FormMain->RunRaZizaEx(c.prev, c.next) : FormMain->RunRaZiza(c.next);
    EXPECT_TRUE(started);
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0], c.expected);
    // Only the hand-overs record the adapter for the adapter selector.
    char hwid[128] = {0};
    GetPrivateProfileStringA("WANcomboBox", "HWIDForWAN", "", hwid, sizeof(hwid),
                             (fs::path(dir_) / "Nadirel.ini").c_str());
    EXPECT_EQ(std::string(hwid), c.ex ? kHwid : "");
    // Only the hand-overs write their command line to the unconditional debug output.
    EXPECT_EQ(DebugSaw("[Stelvon] WinExec: \"RaZiza.exe\" "), c.ex);
  }
}

// The base name comes from the program's whole path, however long its directory.
TEST_F(ModeSwitchTest, BaseNameOfAProgramWithALongPath) {
  Begin(12);
  // The stub now lives in the returned long directory, so the ini file is read from there.
  const fs::path dir = MoveToLongDirectory({{"RaZiza.exe", dir_ + "/RaZiza.exe"}});
  EXPECT_TRUE(FormMain->RunRaZiza(0));
  EXPECT_TRUE(FormMain->RunRaZizaEx(0, 1));
  // Both calls run on one window, so starts_ holds their lines in call order: the plain switch
  // first, then the hand-over.
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[0], Six("OFF", "Stelvon", "Stelvon", kVwifi));
  EXPECT_EQ(starts_[1], Six("ON", "Stelvon", "Brimmar", kHwid));
  char hwid[128] = {0};
  GetPrivateProfileStringA("WANcomboBox", "HWIDForWAN", "", hwid, sizeof(hwid), (dir / "Nadirel.ini").c_str());
  EXPECT_STREQ(hwid, kHwid);
}

TEST_F(ModeSwitchTest, ValuesThatWouldChangeTheCommandLineAreRefused) {
  Begin(12);
  // The two names are saved so that they can be restored after the cases change them.
  const std::string folder = VOWLAPI.szShortCutFolderName;
  const std::string ap = VOWLAPI.szSoftAPUtilityName;
  struct Case {
    const char* folder;
    const char* ap;
  };
  // Each case puts one character into a name: a double quote, a trailing backslash or a space. The
  // switch must then start nothing, return FALSE and log that RaZiza was not started.
  for (Case c : {Case{"Dra\"vex", "Brimmar"}, Case{"Dravex\\", "Brimmar"}, Case{"Dravex", "Brim mar"}}) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.ap);
    lstrcpynA(VOWLAPI.szShortCutFolderName, c.folder, sizeof(VOWLAPI.szShortCutFolderName));
    lstrcpynA(VOWLAPI.szSoftAPUtilityName, c.ap, sizeof(VOWLAPI.szSoftAPUtilityName));
    // Clearing the debug output makes DebugSaw see only this case's lines.
    debug_.clear();
    EXPECT_FALSE(FormMain->RunRaZizaEx(0, 1));
    EXPECT_TRUE(starts_.empty());
    EXPECT_TRUE(DebugSaw("RaZiza not started"));
  }
  lstrcpynA(VOWLAPI.szShortCutFolderName, folder.c_str(), sizeof(VOWLAPI.szShortCutFolderName));
  lstrcpynA(VOWLAPI.szSoftAPUtilityName, ap.c_str(), sizeof(VOWLAPI.szSoftAPUtilityName));
}

TEST_F(ModeSwitchTest, AccessPointSwitchRefusals) {
  struct Case {
    const char* name;
    int os;
    const char* fail;  // export made to answer
    int answer;
    bool wlansvcStopped;
    const char* message;
  };
  // Each row makes one check fail: the user check answers 1, the radio status answers 0, or OS 11
  // runs with Wlansvc stopped. Every row expects its message, no start, mode 0, a running
  // application and no profile deletion.
  const Case cases[] = {
      {"more than one user", 12, "VOWL_DetectMoreThanOneUser", 1, false, "locked"},
      {"radio off", 12, "VOWL_ReadRadioStatus", 0, false, "radio off"},
      {"WLAN service stopped", 11, nullptr, 0, true, "turn on autoconfig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Begin(c.os);
    if (c.fail) sim.FailExport(c.fail, c.answer);
    if (c.wlansvcStopped) VoService_Set("Wlansvc", SERVICE_STOPPED, SERVICE_NO_CHANGE, nullptr, 0);
    FormMain->OnTraySwitchApMode(nullptr);
    EXPECT_TRUE(MessageShown(c.message));
    EXPECT_TRUE(starts_.empty());
    EXPECT_EQ(OpMode(), 0);
    EXPECT_FALSE(Application->GetTerminated());
    EXPECT_TRUE(CallsOf("VOWL_WlanDeleteAllWindowsProfiles").empty());
    // The user check comes first, so when it refuses, the radio status is never read.
    if (std::string(c.name) == "more than one user") { EXPECT_TRUE(CallsOf("VOWL_ReadRadioStatus").empty()); }
    // Wlansvc is set back to running at the end of each case.
    VoService_Set("Wlansvc", SERVICE_RUNNING, SERVICE_NO_CHANGE, nullptr, 0);
  }
}

TEST_F(ModeSwitchTest, AccessPointSwitchHandsOverAndEnds) {
  Begin(12);
  // The test starts from mode 2 and clears starts_, so only the switch's own start is counted.
  // That start carries the same line as the "2 to 1" hand-over.
  SetOpMode(2);
  starts_.clear();
  FormMain->OnTraySwitchApMode(nullptr);
  EXPECT_EQ(OpMode(), 1);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], Six("OFFON", "Stelvon", "Brimmar", kHwid));
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_TRUE(VclTrayIcons().empty());
  EXPECT_TRUE(Logged("VOWL_BackupStationSetting()"));
}

TEST_F(ModeSwitchTest, AccessPointSwitchKeepsTheAdapterWhenTheSwitcherCannotStart) {
  Begin(12);
  // A double quote in the icon name makes the switcher refuse to start. The mode then stays 0 and
  // the application keeps running.
  lstrcpynA(VOWLAPI.szShortCutIconName, "Dravex \"Utility\"", sizeof(VOWLAPI.szShortCutIconName));
  FormMain->OnTraySwitchApMode(nullptr);
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(OpMode(), 0);
  EXPECT_FALSE(Application->GetTerminated());
  // Rereading the ini settings restores the icon name changed above.
  VOWLAPI.ReadIniSettings();
}

TEST_F(ModeSwitchTest, AccessPointClientSwitch) {
  struct Case {
    const char* name;
    int startMode;
    const char* ssid;  // stored soft-AP network ("" none)
    int dialogResult;  // the credentials dialog's answer (0: not expected)
    bool hostedFails;
    int mode;  // stored mode afterwards
    bool switcher, message, trayIcon;
  };
  // The columns are: start mode, stored SSID, dialog answer, whether the hosted-network setup
  // fails, the resulting mode, and whether a start, the failure message and a tray icon are
  // expected.
  const Case cases[] = {
      {"stored configuration", 0, "CorvaneAP", 0, false, 2, true, false, false},
      {"no configuration, cancelled", 0, "", mrCancel, false, 0, false, false, true},
      {"no configuration, nothing stored by the dialog", 0, "", mrOk, false, 0, false, true, false},
      {"hosted network fails", 0, "CorvaneAP", 0, true, 0, false, true, false},
      {"already AP client", 2, "", 0, false, 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Begin(13);
    SetOpMode(c.startMode);
    // An empty SSID means no soft-AP configuration is stored.
    if (*c.ssid) StoreSoftAP(c.ssid, "secret-pass");
    if (c.hostedFails) sim.FailExport("VOWL_HostedNetworkSetup", 0);
    bool asked = false;
    // The dialog handler records that it was asked and answers with the case's result. A result of
    // 0 means the dialog must not appear.
    VclTest::OnModal("TFormExtendedAPIdPwd", [&](TForm* f) {
      asked = true;
      f->SetModalResult(c.dialogResult);
    });
    // The window is hidden first, so the GetVisible check below shows that the switch brought it
    // back. The cancelled case is left out of that check.
    FormMain->Hide();
    ClearLog();
    FormMain->OnTraySwitchAPClientMode(nullptr);
    EXPECT_EQ(asked, c.dialogResult != 0);
    EXPECT_EQ(OpMode(), c.mode);
    EXPECT_EQ(starts_.size(), c.switcher ? 1u : 0u);
    if (c.switcher) { EXPECT_EQ(starts_[0], Six("ON", "Stelvon", "Stelvon", kVwifi)); }
    EXPECT_EQ(MessageShown("hosted network failed"), c.message);
    EXPECT_EQ(VclTrayIcons().size(), c.trayIcon ? 1u : 0u);
    if (c.dialogResult != mrCancel) { EXPECT_TRUE(FormMain->GetVisible()); }
    if (c.message) { EXPECT_EQ(FormMain->m_bHideAPButton, 1); }
  }
}

TEST_F(ModeSwitchTest, StationAndConcurrentSwitches) {
  // Station from the concurrent mode with Wi-Fi Direct on.
  Begin(13);
  SetOpMode(3);
  // The flag is written before ClearLog, so CallsOf sees only calls made by the switch. None are
  // expected.
  Export<int (*)(BOOL)>("VOWL_WriteWifiDirectFlag")(TRUE);
  ClearLog();
  FormMain->OnTraySwitchSTAMode(nullptr);
  EXPECT_TRUE(Logged("VOWL_StopWifiDirectGO()"));
  EXPECT_TRUE(CallsOf("VOWL_WriteWifiDirectFlag").empty());  // disabled without writing the flag
  EXPECT_EQ(OpMode(), 0);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], Six("OFF", "Stelvon", "Stelvon", kVwifi));
  EXPECT_FALSE(FormMain->BtnExtendedAP->GetVisible());
  EXPECT_TRUE(VclTrayIcons().empty());

  // Concurrent from the station mode with the group owner failing.
  TearDown();
  SetUp();
  Begin(13);
  // With the group owner failing, the mode stays 0 and the message shows. The switcher still runs
  // once, with X in its second and third fields and kHwid last.
  sim.FailExport("VOWL_StartWifiDirectGO", 0);
  FormMain->OnTraySwitchWiFiDirectConcurrentMode(nullptr);
  EXPECT_EQ(OpMode(), 0);
  EXPECT_TRUE(MessageShown("Start Wi-Fi Direct concurrent GO Fail"));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], Six("OFFON", "X", "X", kHwid));

  // Concurrent from the AP-client mode.
  TearDown();
  SetUp();
  Begin(13);
  // Starting from the AP-client mode, the switch stops the hosted network before moving to mode 3.
  SetOpMode(2);
  ClearLog();
  FormMain->OnTraySwitchWiFiDirectConcurrentMode(nullptr);
  EXPECT_TRUE(Logged("VOWL_HostedNetworkStopUsing()"));
  EXPECT_EQ(OpMode(), 3);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], Six("OFFON", "Stelvon", "Stelvon", kVwifi));
}

TEST_F(ModeSwitchTest, SigmaTestDrivesTwoSwitchesOnly) {
  Begin(13);
  // Code 13 starts nothing and logs an unknown status. Code 14 moves to mode 3 and code 15 back to
  // 0, each with one start.
  FormMain->ActionForSigma(13);
  EXPECT_TRUE(starts_.empty());
  EXPECT_TRUE(DebugSaw(">>Unknown status <<"));
  FormMain->ActionForSigma(14);
  EXPECT_EQ(OpMode(), 3);
  FormMain->ActionForSigma(15);
  EXPECT_EQ(OpMode(), 0);
  EXPECT_EQ(starts_.size(), 2u);
}

TEST_F(ModeSwitchTest, ConfigurationSwitchesOnAnOldSystem) {
  // On OS 8, the zero-configuration switch sets two OIDs, hides the profile window and leaves
  // WZCSVC running. Neither this switch nor the switch back starts the switcher.
  Begin(8);
  FormProfile->Show();
  FormMain->OnTraySwitchZeroConfig(nullptr);
  EXPECT_TRUE(Logged("VOWL_OIDSetInfo(0x0D810108, 1, 4)"));
  EXPECT_TRUE(Logged("VOWL_OIDSetInfo(0x0DF1013B, 12)"));
  EXPECT_FALSE(FormProfile->GetVisible());
  EXPECT_TRUE(starts_.empty());
  // The service handles stay open across both switches and are closed at the end.
  SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE s = OpenServiceA(m, "WZCSVC", SERVICE_ALL_ACCESS);
  SERVICE_STATUS st{};
  QueryServiceStatus(s, &st);
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));

  // The utility takes the adapter back: the service stops.
  FormMain->OnTraySwitchVoconfig(nullptr);
  QueryServiceStatus(s, &st);
  EXPECT_NE(st.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  CloseServiceHandle(s);
  CloseServiceHandle(m);
  EXPECT_EQ(OpMode(), 0);
  EXPECT_TRUE(starts_.empty());
}
