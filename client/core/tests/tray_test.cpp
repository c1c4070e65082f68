// The tray icon (states by signal, re-adding after the shell lost it, balloons, tips) and the
// tray menu's offer.
#include <filesystem>
#include <fstream>

#include "ExtendedAPIdPwdForm.h"
#include "timers_window_fixture.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the tray menu tests: whether a switch item is offered depends on files named
// RaZiza.exe and Brimmar.exe beside the program, so the tests create them on purpose through
// Sibling.
class TrayTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Removes both sibling programs so that a file left by an earlier test cannot add switch items
    // to the menu; TearDown removes them again.
    for (const char* f : {"RaZiza.exe", "Brimmar.exe"}) fs::remove(fs::path(dir_) / f);
  }
  void TearDown() override {
    for (const char* f : {"RaZiza.exe", "Brimmar.exe"}) fs::remove(fs::path(dir_) / f);
    MainWindowTest::TearDown();
  }
  // Gives every switch item a distinct short text, and sets the launch caption directly, so a
  // whole menu can be compared as one string such as "Launch,APCLIENT,AP,WIFIDIRECT,-,Exit".
  void NameSwitchItems() {
    CUISTR& t = Texts();
    t.STR_TRAY_LAUNCH = "Launch";
    t.STR_TRAY_EXIT = "Exit";
    t.STR_TRAY_SWITCH_APCLIENT_MODE = "APCLIENT";
    t.STR_TRAY_SWITCH_AP_MODE = "AP";
    t.STR_TRAY_SWITCH_WIFIDIRECT_MODE = "WIFIDIRECT";
    t.STR_TRAY_SWITCH_STA_MODE = "STA";
    t.STR_TRAY_SWITCH_VOCONFIG = "VOCONFIG";
    t.STR_TRAY_SWITCH_ZEROCONFIG = "ZEROCONFIG";
    FormMain->ID_TRAY_LAUNCH->SetCaption("Launch");
  }
  // The captions of the menu after it was opened (nothing chosen), as the user sees them:
  // exactly the language texts, without letters marked as keyboard shortcuts.
  std::string OpenMenu() {
    // The popup hook returns nullptr, so the menu opens and closes with nothing chosen and no
    // item's action runs.
    VclTest::OnPopup([](TPopupMenu*) { return nullptr; });
    FormMain->ShowTrayMenu();
    std::string out;
    // Joins the shown captions with commas; in the expected strings the separator item appears as
    // "-".
    for (int i = 0; i < FormMain->TrayPopMenu->GetItems()->GetCount(); ++i)
      out += (i ? "," : "") + FormMain->TrayPopMenu->GetItems()->GetItem(i)->ShownCaption();
    return out;
  }
  // Only the file's presence matters to the menu; the content is just a short script line.
  void Sibling(const char* name, bool present) {
    if (present)
      std::ofstream(fs::path(dir_) / name) << "#!/bin/sh\n";
    else
      fs::remove(fs::path(dir_) / name);
  }
};

}  // namespace

// The percentage is set through FailExport on VOWL_RssiToPercent. 71 gives state 4 ("good"), 70
// and 41 give state 3, and 40 and 0 give state 2, so the boundaries lie between 70 and 71 and
// between 40 and 41.
TEST_F(TrayTest, StateFollowsTheSignalPercentage) {
  Start(12);
  Texts().STR_CORVANE_GOOD = "good";
  Texts().STR_CORVANE_NORMAL = "normal";
  Texts().STR_CORVANE_WEAK = "weak";
  struct Case {
    int percent;
    int state;
    const char* tip;
  };
  for (Case c : {Case{71, 4, "good"}, Case{70, 3, "normal"}, Case{41, 3, "normal"}, Case{40, 2, "weak"},
                 Case{0, 2, "weak"}}) {
    SCOPED_TRACE(c.percent);
    sim.FailExport("VOWL_RssiToPercent", c.percent);
    FormMain->UpdateSignalTrayIcon();
    EXPECT_EQ(FormMain->m_nTrayState, c.state);
    ASSERT_EQ(VclTrayIcons().size(), 1u);
    EXPECT_EQ(VclTrayIcons()[0].Tip, c.tip);
    EXPECT_EQ(VclTrayIcons()[0].IconHandle, FormMain->TrayIconHandle(c.state));
  }
}

// After NIM_DELETE removes the icon outside the form, the next update adds it back in state 1;
// only the update after that returns it to the signal's state 4.
TEST_F(TrayTest, IconComesBackAfterTheShellLostIt) {
  Start(12);
  sim.FailExport("VOWL_RssiToPercent", 90);
  FormMain->UpdateSignalTrayIcon();
  EXPECT_EQ(FormMain->m_nTrayState, 4);
  Shell_NotifyIconA(NIM_DELETE, &FormMain->m_TrayIconData);  // the taskbar restarted
  ASSERT_TRUE(VclTrayIcons().empty());
  FormMain->UpdateSignalTrayIcon();
  ASSERT_EQ(VclTrayIcons().size(), 1u);
  EXPECT_EQ(FormMain->m_nTrayState, 1);  // added again in the lost state
  FormMain->UpdateSignalTrayIcon();
  EXPECT_EQ(FormMain->m_nTrayState, 4);
  EXPECT_EQ(VclTrayIcons()[0].CallbackMessage, WM_VO_TRAY_NOTIFY);
}

// A 200-character tip is cut to 127 characters, which fits the 128-character szTip of
// NOTIFYICONDATAA with its terminator. The unknown state 9 is stored as given, but it shows an
// empty tip and the icon of state 1.
TEST_F(TrayTest, TipsAndUnknownStates) {
  Start(12);
  Texts().STR_CORVANE_GOOD = std::string(200, 'g');
  FormMain->ModifyTrayIcon(4);
  EXPECT_EQ(VclTrayIcons()[0].Tip, std::string(127, 'g'));
  FormMain->ModifyTrayIcon(9);
  EXPECT_EQ(FormMain->m_nTrayState, 9);
  EXPECT_EQ(VclTrayIcons()[0].Tip, "");
  EXPECT_EQ(VclTrayIcons()[0].IconHandle, FormMain->TrayIconHandle(1));
}

// In state 0 the balloon is refused: the call returns 0 and no balloon is counted. In state 3 it
// is shown with NIIF_INFO.
TEST_F(TrayTest, BalloonOnlyWithAnAdapter) {
  Start(12);
  NOTIFYICONDATAA balloon;
  memset(&balloon, 0, sizeof(balloon));
  strcpy(balloon.szInfoTitle, "Wi-Fi Direct");
  strcpy(balloon.szInfo, "A device asks to connect");
  balloon.uTimeout = 15000;
  FormMain->ModifyTrayIcon(0);
  EXPECT_EQ(FormMain->PopUpMsgTrayIcon(&balloon), 0);
  EXPECT_EQ(VclTrayIcons()[0].BalloonCount, 0);
  FormMain->ModifyTrayIcon(3);
  EXPECT_NE(FormMain->PopUpMsgTrayIcon(&balloon), 0);
  EXPECT_EQ(VclTrayIcons()[0].BalloonCount, 1);
  EXPECT_EQ(VclTrayIcons()[0].Info, "A device asks to connect");
  EXPECT_EQ(VclTrayIcons()[0].InfoFlags, static_cast<DWORD>(NIIF_INFO));
  // The shell lost the icon: it is added again, without the balloon.
  Shell_NotifyIconA(NIM_DELETE, &FormMain->m_TrayIconData);
  // When the icon was lost, the call still returns nonzero, but it only adds the icon back and
  // shows no balloon.
  EXPECT_NE(FormMain->PopUpMsgTrayIcon(&balloon), 0);
  ASSERT_EQ(VclTrayIcons().size(), 1u);
  EXPECT_EQ(VclTrayIcons()[0].BalloonCount, 0);
}

// Each row sets the OS code, operation mode, administrator right, sibling programs, device model
// and Wi-Fi Direct support. For example, mode 3 offers STA and APCLIENT, mode 2 offers STA and
// WIFIDIRECT, and a missing RaZiza.exe removes every switch item.
TEST_F(TrayTest, MenuOffer) {
  struct Case {
    const char* name;
    int os, op;
    bool admin, razIza, brimmar;
    ULONG model;
    bool wfd;
    const char* menu;
  };
  const Case cases[] = {
      {"13, station, all", 13, 0, true, true, true, 4, true, "Launch,APCLIENT,AP,WIFIDIRECT,-,Exit"},
      {"13, no access-point utility", 13, 0, true, true, false, 4, true, "Launch,APCLIENT,WIFIDIRECT,-,Exit"},
      {"13, no switcher", 13, 0, true, false, true, 4, true, "Launch,-,Exit"},
      {"13, model 9", 13, 0, true, true, true, 9, false, "Launch,APCLIENT,-,Exit"},
      {"13, concurrent", 13, 3, true, true, true, 4, true, "Launch,STA,APCLIENT,-,Exit"},
      {"13, AP client", 13, 2, true, true, true, 4, true, "Launch,STA,WIFIDIRECT,-,Exit"},
      {"13, standard user", 13, 0, false, true, true, 4, true, "Launch,-,Exit"},
      {"11, administrator", 11, 0, true, true, true, 4, false, "Launch,AP,-,Exit"},
      {"8, standard user", 8, 0, false, true, true, 4, false, "Launch,-,Exit"},
      {"8, own configuration", 8, 0, true, true, true, 4, false, "Launch,ZEROCONFIG,AP,-,Exit"},
      {"6, own configuration", 6, 0, true, true, true, 4, false, "Launch,AP,-,Exit"},
      {"16", 16, 0, true, true, true, 4, true, "Launch,-,Exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the fixture between rows, so each case starts with fresh windows and a fresh
    // simulated library; gtest's own SetUp and TearDown still bracket the whole loop.
    TearDown();
    SetUp();
    Start(c.os);
    NameSwitchItems();
    SetOpMode(c.op);
    SetUserRights(c.admin, TRUE, FALSE);
    SetDeviceModel(c.model);
    Sibling("RaZiza.exe", c.razIza);
    Sibling("Brimmar.exe", c.brimmar);
    VOWLAPI.bSupportWiFiDirect = c.wfd;
    // Clears the advanced window's hide flag so that it cannot remove the Wi-Fi Direct item from a
    // row that expects it.
    FormAdvanced->m_bHideWiFiDirectButton = 0;
    EXPECT_EQ(OpenMenu(), c.menu);
  }
}

// The two openings with different modes show that the menu is rebuilt each time. On OS 8 with zero
// configuration set to 2, VOCONFIG is offered even without the sibling programs.
TEST_F(TrayTest, MenuIsBuiltAfreshAndRefusesEqualCaptions) {
  Start(13);
  NameSwitchItems();
  SetDeviceModel(4);
  Sibling("RaZiza.exe", true);
  Sibling("Brimmar.exe", true);
  VOWLAPI.bSupportWiFiDirect = 1;
  EXPECT_EQ(OpenMenu(), "Launch,APCLIENT,AP,WIFIDIRECT,-,Exit");
  SetOpMode(3);
  EXPECT_EQ(OpenMenu(), "Launch,STA,APCLIENT,-,Exit");
  // XP generation with the system's zero configuration in control, switcher missing.
  TearDown();
  SetUp();
  Start(8);
  NameSwitchItems();
  SetZeroConfig(2);
  EXPECT_EQ(OpenMenu(), "Launch,VOCONFIG,-,Exit");
  // Two switch items with the same text: only the first is offered.
  SetZeroConfig(0);
  Sibling("RaZiza.exe", true);
  Sibling("Brimmar.exe", true);
  // The AP item now has the same text as ZEROCONFIG, so only the first of the two remains.
  Texts().STR_TRAY_SWITCH_AP_MODE = "ZEROCONFIG";
  EXPECT_EQ(OpenMenu(), "Launch,ZEROCONFIG,-,Exit");
}

// The siblings are copied into a directory whose path is longer than 300 characters; the same
// offer as in the short directory shows they are still found there.
TEST_F(TrayTest, SiblingsAreFoundBesideAProgramWithALongPath) {
  Start(13);
  NameSwitchItems();
  SetDeviceModel(4);
  VOWLAPI.bSupportWiFiDirect = 1;
  Sibling("RaZiza.exe", true);
  Sibling("Brimmar.exe", true);
  MoveToLongDirectory({{"RaZiza.exe", dir_ + "/RaZiza.exe"}, {"Brimmar.exe", dir_ + "/Brimmar.exe"}});
  EXPECT_EQ(OpenMenu(), "Launch,APCLIENT,AP,WIFIDIRECT,-,Exit");
}

TEST_F(TrayTest, EmptyTextsNeverRemoveTheLaunchAndExitItems) {
  // Without the language texts every caption of the menu is empty.
  Start(13);
  FormMain->ID_TRAY_LAUNCH->SetCaption("");
  FormMain->ID_TRAY_EXIT->SetCaption("");
  Sibling("RaZiza.exe", true);
  // Opens the menu three times to check that repeated rebuilding with empty texts keeps Launch
  // first, Exit last and the separator N3 just before Exit.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TMenuItem* items = FormMain->TrayPopMenu->GetItems();
    OpenMenu();
    ASSERT_GE(items->GetCount(), 3);
    EXPECT_EQ(items->GetItem(0), FormMain->ID_TRAY_LAUNCH);
    EXPECT_EQ(items->GetItem(items->GetCount() - 1), FormMain->ID_TRAY_EXIT);
    EXPECT_EQ(items->GetItem(items->GetCount() - 2), FormMain->N3);
  }
}

// The popup hook chooses item 0, Launch; ProcessMessages lets the chosen item's action run, after
// which the hidden main window is visible again.
TEST_F(TrayTest, ChosenItemRunsItsSwitchAndLaunchShowsTheWindow) {
  Start(13);
  NameSwitchItems();
  FormMain->Hide();
  VclTest::OnPopup([](TPopupMenu* m) { return m->GetItems()->GetItem(0); });
  FormMain->ShowTrayMenu();
  Application->ProcessMessages();
  EXPECT_TRUE(FormMain->GetVisible());
}
