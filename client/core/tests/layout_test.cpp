// The main window's layout, its satellites (placing, docking, dragging), hiding to the tray,
// the button rights and the zero-configuration service control.
#include <filesystem>
#include <fstream>

#include "../../../platform/vcl/tests/pictures.h"
#include "timers_window_fixture.h"
#include "vcl_test.h"

namespace fs = std::filesystem;

namespace {

class LayoutTest : public MainWindowTest {
 protected:
  // Press on the background at (x, y) and move to (x + dx, y + dy) with the left button.
  void Drag(int x, int y, int dx, int dy) {
    TShiftState left;
    left << ssLeft;
    FormMain->ImgBackgroundMouseDown(FormMain->ImgBackground, mbLeft, left, x, y);
    FormMain->ImgBackgroundMouseMove(FormMain->ImgBackground, left, x + dx, y + dy);
  }
};

TForm* Satellite(int left, int top, int width, int height) {
  auto* f = new TForm(Application);
  f->SetBounds(left, top, width, height);
  return f;
}

}  // namespace

TEST_F(LayoutTest, DockingTest) {
  Start(12);
  // The main window remembered at left 100, top 100, 400 x 162.
  struct Case {
    int left, top, width, height;
    bool docked;
  };
  const Case cases[] = {
      {500, 100, 300, 200, true},   // right, tops aligned
      {-200, 100, 300, 200, true},  // left, tops aligned
      {501, 100, 300, 200, false},  // a pixel apart
      {100, 262, 400, 300, true},   // below, lefts aligned
      {100, -200, 400, 300, true},  // above, lefts aligned
      {100, 263, 400, 300, false},
      {-299, 262, 400, 300, true},  // below, overlapping the main window's width
      {-301, 262, 300, 300, false},
      {500, -99, 300, 200, true},  // right side, bottom inside
      {500, 263, 300, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    TForm* f = Satellite(c.left, c.top, c.width, c.height);
    EXPECT_EQ(FormMain->IsDockedToMainForm(FormMain, f, 100, 100, 162, 400), c.docked);
    f->Free();
  }
}

TEST_F(LayoutTest, SatellitesOpenDockedAndFollowUntilDraggedAway) {
  Start(12);
  FormMain->Show();  // placed at the desktop's centre first
  FormMain->SetBounds(450, 200, 400, 162);
  FormMain->BtnLinkInfoClick(nullptr);
  FormMain->BtnSiteSurveyClick(nullptr);
  FormMain->BtnAdvancedClick(nullptr);
  EXPECT_EQ(FormLinkInfo->GetLeft(), 450);
  EXPECT_EQ(FormLinkInfo->GetTop(), 200 + FormMain->GetHeight());
  EXPECT_EQ(FormSiteSurvey->GetLeft(), 450 + FormMain->GetWidth());
  EXPECT_EQ(FormAdvanced->GetLeft(), 450 - FormAdvanced->GetWidth());
  EXPECT_TRUE(FormLinkInfo->GetVisible());

  Drag(50, 10, 30, 15);
  EXPECT_EQ(FormMain->GetLeft(), 480);
  EXPECT_EQ(FormMain->GetTop(), 215);
  EXPECT_EQ(FormLinkInfo->GetLeft(), 480);
  EXPECT_EQ(FormLinkInfo->GetTop(), 215 + FormMain->GetHeight());
  EXPECT_EQ(FormSiteSurvey->GetTop(), 215);

  // Sliding along the main window's edge keeps it docked; dragged 30 pixels away from the
  // edge it stays where it is.
  FormLinkInfo->SetLeft(FormLinkInfo->GetLeft() + 30);
  Drag(50, 10, 5, 0);
  EXPECT_EQ(FormLinkInfo->GetLeft(), 515);
  FormLinkInfo->SetTop(FormLinkInfo->GetTop() + 30);
  Drag(52, 10, 5, 0);  // a pointer position other than the last one
  EXPECT_EQ(FormLinkInfo->GetLeft(), 515);
  EXPECT_EQ(FormSiteSurvey->GetLeft(), 490 + FormMain->GetWidth());  // still docked
}

// The window manager moves the main window (the platform's move message, not the window's
// own drag): the satellites docked to its former place move with it, others stay, and the
// window's own drag afterwards starts from the new place.
TEST_F(LayoutTest, DesktopMoveCarriesTheDockedSatellites) {
  Start(12);
  FormMain->Show();
  FormMain->SetBounds(300, 200, 400, 162);
  FormMain->BtnLinkInfoClick(nullptr);
  FormMain->BtnSiteSurveyClick(nullptr);
  FormMain->BtnAboutClick(nullptr);
  FormAbout->SetLeft(FormAbout->GetLeft() + 500);  // dragged away: no longer docked
  const int aboutLeft = FormAbout->GetLeft(), aboutTop = FormAbout->GetTop();
  VclInput::MoveForm(FormMain, 120, 90);
  EXPECT_EQ(FormMain->GetLeft(), 120);
  EXPECT_EQ(FormMain->GetTop(), 90);
  EXPECT_EQ(FormLinkInfo->GetLeft(), 120);
  EXPECT_EQ(FormLinkInfo->GetTop(), 90 + FormMain->GetHeight());
  EXPECT_EQ(FormSiteSurvey->GetLeft(), 120 + FormMain->GetWidth());
  EXPECT_EQ(FormSiteSurvey->GetTop(), 90);
  EXPECT_EQ(FormAbout->GetLeft(), aboutLeft);
  EXPECT_EQ(FormAbout->GetTop(), aboutTop);
  // A move of a satellite by the desktop moves only that window.
  VclInput::MoveForm(FormSiteSurvey, 900, 90);
  EXPECT_EQ(FormMain->GetLeft(), 120);
  EXPECT_EQ(FormLinkInfo->GetLeft(), 120);
  Drag(50, 10, 10, 0);
  EXPECT_EQ(FormMain->GetLeft(), 130);
  EXPECT_EQ(FormLinkInfo->GetLeft(), 130);
  EXPECT_EQ(FormSiteSurvey->GetLeft(), 900);
}

// The docked satellites keep to the main window where it stops: the profile list, with no
// room below, goes above it, and comes back below when the main window is dragged up again.
TEST_F(LayoutTest, DraggingDownStopsAboveTheWorkAreaBottom) {
  Start(12);
  const int limit = Screen->GetWorkAreaHeight() - 20;
  FormMain->Show();
  FormMain->SetBounds(100, limit - 10, 400, 162);
  FormMain->BtnProfileClick(nullptr);
  Drag(50, 10, 0, 40);
  EXPECT_EQ(FormMain->GetTop(), limit);
  EXPECT_EQ(FormMain->m_nMainTop, limit);
  EXPECT_EQ(FormProfile->GetTop(), limit - FormProfile->GetHeight());
  EXPECT_EQ(FormProfile->GetLeft(), 100);
  Drag(50, 10, 0, -500);
  EXPECT_EQ(FormProfile->GetTop(), FormMain->GetTop() + FormMain->GetHeight());
  EXPECT_EQ(FormProfile->GetLeft(), 100);
}

// The monitor below the first: the drag goes on onto it, and stops 20 pixels above the
// bottom of the whole desktop's work area.
TEST_F(LayoutTest, TheMainWindowIsDraggedOntoAMonitorBelow) {
  Start(12);
  VclTest::Desktop desktop({{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 1024)},
                            {TRect(0, 1024, 1280, 2048), TRect(0, 1024, 1280, 2008)}});
  FormMain->Show();
  FormMain->SetBounds(100, 900, 400, 162);
  Drag(50, 10, 0, 200);
  EXPECT_EQ(FormMain->GetTop(), 1100);
  Drag(50, 10, 0, 1000);
  EXPECT_EQ(FormMain->GetTop(), 2008 - 20);
}

// A satellite opens where the main window's button puts it while it fits there in the work
// area of the main window's monitor; else on the main window's other side, else as far in as
// it must.  Placed on the other side it is docked there and follows the main window.
TEST_F(LayoutTest, SatellitesOpenInsideTheWorkAreaOfTheMainWindowsMonitor) {
  Start(12);
  const int profileH = FormProfile->GetHeight(), advancedW = FormAdvanced->GetWidth();
  const int linkH = FormLinkInfo->GetHeight(), surveyW = FormSiteSurvey->GetWidth();
  ASSERT_GT(profileH, 600 - 162 - 219) << "the profile list fits below the main window on 800 x 600";
  const std::vector<TVclMonitor> small = {{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600)}};
  const std::vector<TVclMonitor> two = {{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 1024)},
                                        {TRect(1280, 0, 2560, 1024), TRect(1280, 0, 2560, 1000)}};
  struct Case {
    const char* what;
    std::vector<TVclMonitor> monitors;
    int mainLeft, mainTop;
    void (TFormMain::*click)(TObject*);
    TForm* form;
    int left, top;
  };
  const Case cases[] = {
      // Slid up below the main window its caption would lie under the main window's; in the
      // bottom right corner it covers the main window's lower right, where it has no button.
      {"the profile list on 800 x 600, fitting neither below nor above: the bottom right corner", small, 200, 219,
       &TFormMain::BtnProfileClick, FormProfile, 400, 300},
      {"advanced settings at the left edge: right of the main window", small, 0, 100, &TFormMain::BtnAdvancedClick,
       FormAdvanced, 400, 100},
      {"advanced settings with room on the left", small, 400, 100, &TFormMain::BtnAdvancedClick, FormAdvanced,
       400 - advancedW, 100},
      {"link information at the bottom: above", two, 300, 900, &TFormMain::BtnLinkInfoClick, FormLinkInfo, 300,
       900 - linkH},
      {"advanced settings at the right monitor's left edge stays on it, on the other side", two, 1280, 100,
       &TFormMain::BtnAdvancedClick, FormAdvanced, 1680, 100},
      {"the site survey at the left monitor's right edge stays on it, on the other side", two, 880, 100,
       &TFormMain::BtnSiteSurveyClick, FormSiteSurvey, 880 - surveyW, 100},
      {"the site survey slides up along the edge", two, 1700, 1000 - 30, &TFormMain::BtnSiteSurveyClick,
       FormSiteSurvey, 2100, 1000 - FormSiteSurvey->GetHeight()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VclTest::Desktop desktop(c.monitors);
    FormMain->Show();
    FormMain->SetBounds(c.mainLeft, c.mainTop, 400, 162);
    (FormMain->*c.click)(nullptr);
    EXPECT_EQ(c.form->GetLeft(), c.left);
    EXPECT_EQ(c.form->GetTop(), c.top);
    EXPECT_TRUE(c.form->GetVisible());
    c.form->Hide();
  }
  // Placed on the other side, it follows the main window; fitting on neither side, it moves
  // the least distance inside, on the side it was.
  VclTest::Desktop desktop(small);
  FormMain->SetBounds(0, 100, 400, 162);
  FormMain->BtnAdvancedClick(nullptr);
  Drag(50, 10, -10, 5);
  EXPECT_EQ(FormAdvanced->GetLeft(), 390);
  EXPECT_EQ(FormAdvanced->GetTop(), 105);
  Drag(50, 10, 20, 0);
  EXPECT_EQ(FormAdvanced->GetLeft(), 800 - FormAdvanced->GetWidth());
  EXPECT_EQ(FormAdvanced->GetTop(), 105);
}

TEST_F(LayoutTest, ShowAppliesTheMainMenuKeysEveryTime) {
  Start(12);
  const fs::path ini = fs::path(dir_) / "Stelvon.ini";
  std::string saved;
  {
    std::ifstream in(ini);
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(ini) << saved << "[MainMenu]\nProfile=0\n";
  const int left = FormMain->BtnProfile->GetLeft();
  FormMain->Show();
  EXPECT_FALSE(FormMain->BtnProfile->GetVisible());
  EXPECT_EQ(FormMain->BtnProfile->GetLeft(), left);
  EXPECT_TRUE(FormMain->BtnLinkInfo->GetVisible());
  EXPECT_TRUE(FormMain->SysBtnClose->GetVisible());
  EXPECT_TRUE(FormLinkInfo->TimerLinkInfo->GetEnabled());
  FormMain->Hide();
  std::ofstream(ini) << saved;
  FormMain->Show();
  EXPECT_TRUE(FormMain->BtnProfile->GetVisible());
}

TEST_F(LayoutTest, CloseHidesTheSatellitesButNotTheWiFiDirectWindows) {
  Start(12);
  FormMain->Show();
  for (TForm* f : {static_cast<TForm*>(FormLinkInfo), static_cast<TForm*>(FormProfile),
                   static_cast<TForm*>(FormAbout), static_cast<TForm*>(FormExtendedAP),
                   static_cast<TForm*>(FormWiFiDirectProfile)})
    f->Show();
  FormMain->SysBtnCloseClick(nullptr);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(Application->GetShowMainForm());
  for (TForm* f : {static_cast<TForm*>(FormLinkInfo), static_cast<TForm*>(FormProfile),
                   static_cast<TForm*>(FormAbout), static_cast<TForm*>(FormExtendedAP)})
    EXPECT_FALSE(f->GetVisible()) << f->ClassName();
  EXPECT_TRUE(FormWiFiDirectProfile->GetVisible());
}

namespace {
// A desktop without a notification area.
class NoTrayView : public IVclView {
 public:
  bool NotificationArea() override { return false; }
};
}  // namespace

// Closing the window by the user (its close button, the window manager's close): with a
// notification area it hides (the close button also hides the satellites); without one the
// program ends as the tray menu's exit ends it: the icon goes and the timers stop.
TEST_F(LayoutTest, UserCloseHidesToTheTrayOrEndsWithoutOne) {
  Start(12);
  FormMain->Show();
  FormLinkInfo->Show();
  VclInput::Click(FormMain->SysBtnClose, 3, 3);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(FormLinkInfo->GetVisible());
  EXPECT_FALSE(Application->GetTerminated());
  FormMain->Show();
  FormLinkInfo->Show();
  VclInput::CloseButton(FormMain);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_FALSE(FormLinkInfo->GetVisible()) << "the window manager's close hides the satellites too";
  EXPECT_FALSE(Application->GetTerminated());
  EXPECT_EQ(VclTrayIcons().size(), 1u);

  NoTrayView noTray;
  struct ViewBack {
    ~ViewBack() { VclSetView(nullptr); }
  } back;
  VclSetView(&noTray);
  for (bool closeButton : {true, false}) {
    SCOPED_TRACE(closeButton ? "close button" : "window manager");
    if (VclTrayIcons().empty()) FormMain->SetTrayIcon();
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    FormMain->Show();
    FormMain->TimerSignalQuality->SetEnabled(true);
    if (closeButton) VclInput::Click(FormMain->SysBtnClose, 3, 3);
    else VclInput::CloseButton(FormMain);
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the application was told to end";
    EXPECT_TRUE(VclTrayIcons().empty());
    EXPECT_FALSE(FormMain->TimerSignalQuality->GetEnabled());
  }
}

// Where the desktop has no notification area the tray's ways in are the main window's: its
// right-click and its menu key open the tray menu (built as the icon's opens it), and a window
// hidden behind the icon comes back when the area goes.  With a notification area the window
// has no menu, and a hidden window stays behind its icon.
TEST_F(LayoutTest, WithoutANotificationAreaTheMainWindowTakesTheTraysWaysIn) {
  Start(12);
  FormMain->Show();
  VclInput::MouseUp(FormMain->ImgBackground, mbRight, TShiftState(), 20, 30);
  EXPECT_FALSE(VclInput::ContextMenu(FormMain->ImgBackground, 40, 50));
  EXPECT_TRUE(VclTest::Popups().empty()) << "with a notification area the window has no menu";
  FormMain->SysBtnCloseClick(FormMain);
  VclNotificationAreaChanged();
  Pump();
  EXPECT_FALSE(FormMain->GetVisible()) << "it waits behind its icon";

  NoTrayView noTray;
  struct ViewBack {
    ~ViewBack() { VclSetView(nullptr); }
  } back;
  VclSetView(&noTray);
  VclNotificationAreaChanged();
  Pump();
  EXPECT_TRUE(FormMain->GetVisible()) << "the icon went: the window came back";
  VclInput::MouseUp(FormMain->ImgBackground, mbRight, TShiftState(), 20, 30);
  ASSERT_EQ(VclTest::Popups().size(), 1u);
  EXPECT_EQ(VclTest::Popups().back().Menu, FormMain->TrayPopMenu);
  EXPECT_EQ(VclTest::Popups().back().X, FormMain->ImgBackground->ClientToScreen(TPoint(20, 30)).X);
  EXPECT_TRUE(VclInput::ContextMenu(FormMain->ImgBackground, 40, 50));
  ASSERT_EQ(VclTest::Popups().size(), 2u);
  EXPECT_EQ(VclTest::Popups().back().Y, 50);
}

TEST_F(LayoutTest, ButtonRights) {
  struct Case {
    const char* name;
    int os;
    bool admin, stdAdvance;
    int zeroConfig;
    bool hwOff;
    bool profile, advanced, wps, ccx, radio, extendedAP;
  };
  const Case cases[] = {
      {"admin, own configuration", 12, true, false, 0, false, true, true, true, true, true, false},
      {"standard user", 12, false, false, 0, false, true, false, false, false, true, false},
      {"standard user, advanced allowed", 12, false, true, 0, false, true, true, false, false, true, false},
      {"XP, zero configuration", 8, true, true, 2, false, false, false, false, false, false, false},
      {"zero configuration on a new system", 12, true, false, 2, false, true, true, true, true, true, false},
      {"hardware switch off", 12, true, false, 0, true, true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start(c.os);
    SetUserRights(c.admin, TRUE, c.stdAdvance);
    SetZeroConfig(c.zeroConfig);
    FormMain->m_bHwRadioOff = c.hwOff;
    FormMain->m_bHideAPButton = 1;
    FormMain->ShoworHideSTAButton();
    EXPECT_EQ(FormMain->BtnProfile->GetEnabled(), c.profile);
    EXPECT_EQ(FormMain->BtnAdvanced->GetEnabled(), c.advanced);
    EXPECT_EQ(FormProfile->BtnProfileWPS->GetEnabled(), c.wps);
    EXPECT_EQ(FormAdvanced->TabBtnCCX->GetEnabled(), c.ccx);
    EXPECT_TRUE(FormAdvanced->TabBtnWMM->GetEnabled());
    EXPECT_EQ(FormMain->ImgRadioOn->GetEnabled(), c.radio);
    EXPECT_EQ(FormMain->ImgRadioOff->GetEnabled(), c.radio);
    EXPECT_EQ(FormMain->BtnExtendedAP->GetVisible(), c.extendedAP);
  }
}

// The skin's background picture is named in full, however long its relative path.
TEST_F(LayoutTest, SkinBackgroundWithALongName) {
  const std::string rel = "skin\\" + std::string(150, 'a') + "\\" + std::string(150, 'b') + ".bmp";
  const fs::path file = fs::path(dir_) / "skin" / std::string(150, 'a') / (std::string(150, 'b') + ".bmp");
  fs::create_directories(file.parent_path());
  TPixelImage img;
  img.Width = img.Height = 3;
  img.Pixels.assign(9, 0xFF445566u);
  const auto bytes = VclEncodeBmp32(img);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::ofstream(fs::path(dir_) / "VoSkin.ini") << "[MainForm]\nImgBackground=" << rel << "\n";
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      fs::remove(dir / "VoSkin.ini");
      fs::remove_all(dir / "skin");
    }
  } cleanup{dir_};
  Start(12);
  ASSERT_NE(FormMain, nullptr);
  const TPixelImage shown = FormMain->ImgBackground->GetPicture()->Render();
  EXPECT_EQ(shown.Width, 3);
  EXPECT_EQ(shown.Pixels, img.Pixels);
}

// A skin background that cannot be loaded is an error shown once; the window is still made,
// with its built-in background, and start-up goes on.
TEST_F(LayoutTest, BadSkinBackgroundLeavesTheBuiltInOneAndStartUpGoesOn) {
  std::vector<uint8_t> cut = pictures::Jpeg(40, 30);
  cut.resize(cut.size() / 2);
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"junk.jpg", "junk"},
      {"cut.jpg", std::string(cut.begin(), cut.end())},
      {"missing.jpg", ""},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    if (!c.bytes.empty()) std::ofstream(fs::path(dir_) / c.file, std::ios::binary) << c.bytes;
    std::ofstream(fs::path(dir_) / "VoSkin.ini") << "[MainForm]\nImgBackground=" << c.file << "\n";
    VclTest::OnMessageBox([](const String&, const String&, UINT) { return IDOK; });
    Start(12);
    fs::remove(fs::path(dir_) / "VoSkin.ini");
    fs::remove(fs::path(dir_) / c.file);
    ASSERT_NE(FormMain, nullptr);
    ASSERT_EQ(VclTest::MessageBoxes().size(), 1u);
    // The box names the file by its whole path, written with one separator.
    const std::string& text = VclTest::MessageBoxes()[0].Text;
    EXPECT_NE(text.find((fs::path(dir_) / c.file).string()), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    EXPECT_EQ(FormMain->ImgBackground->GetPicture()->Render().Pixels,
              FormResource->ImgMainFormBG->GetPicture()->Render().Pixels);
    EXPECT_TRUE(FormMain->m_bDeviceExist) << "start-up went on past the background";
  }
}

// A standard user's advanced button is disabled at creation, before the first showing
// links its pictures: it shows the disabled picture from the first showing on.
TEST_F(LayoutTest, ButtonDisabledAtCreationShowsItsDisabledPicture) {
  std::string scenario = Scenario(1, 12);
  scenario.replace(scenario.find("Admin=1"), 7, "Admin=0");
  StartWith(scenario);
  ASSERT_FALSE(FormMain->BtnAdvanced->GetEnabled());
  const auto pixels = [](TImage* i) { return i->GetPicture()->Render().Pixels; };
  ASSERT_NE(pixels(FormResource->ImgBtnAdvanced_Disabled), pixels(FormResource->ImgBtnAdvanced_Normal));
  FormMain->Show();
  EXPECT_EQ(pixels(FormMain->BtnAdvanced), pixels(FormResource->ImgBtnAdvanced_Disabled));
  EXPECT_EQ(pixels(FormMain->BtnProfile), pixels(FormResource->ImgBtnProfile_Normal)) << "still enabled";
  FormMain->Hide();
  FormMain->Show();
  EXPECT_EQ(pixels(FormMain->BtnAdvanced), pixels(FormResource->ImgBtnAdvanced_Disabled));
}

TEST_F(LayoutTest, ExtendedAPButtonNeedsANewSystemAnAdministratorAndNoHideFlag) {
  Start(12);
  FormMain->m_bHideAPButton = 0;
  FormMain->ShoworHideSTAButton();
  EXPECT_TRUE(FormMain->BtnExtendedAP->GetVisible());
  FormExtendedAP->Show();
  SetUserRights(FALSE, TRUE, FALSE);
  FormMain->ShoworHideSTAButton();
  EXPECT_FALSE(FormMain->BtnExtendedAP->GetVisible());
  EXPECT_FALSE(FormExtendedAP->GetVisible());
}

TEST_F(LayoutTest, ZeroConfigurationControl) {
  Start(8);
  char instance[256] = {0};
  Export<int (*)(char*)>("VOWL_ReadNetCfgInstanceID")(instance);
  const std::string key = std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") + instance;
  auto flags = [&]() {
    HKEY k = nullptr;
    DWORD v = 0, size = sizeof(v);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return DWORD(0xFFFFFFFF);
    RegQueryValueExA(k, "ControlFlags", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return v;
  };
  auto service = [](DWORD* start) {
    SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE s = OpenServiceA(m, "WZCSVC", SERVICE_ALL_ACCESS);
    SERVICE_STATUS st{};
    QueryServiceStatus(s, &st);
    union {
      QUERY_SERVICE_CONFIGA cfg;
      char room[1024];
    } u{};
    DWORD needed = 0;
    QueryServiceConfigA(s, &u.cfg, sizeof(u), &needed);
    *start = u.cfg.dwStartType;
    CloseServiceHandle(s);
    CloseServiceHandle(m);
    return st.dwCurrentState;
  };
  struct Case {
    DWORD flagsBefore;
    DWORD stateBefore;
  };
  for (Case c : {Case{0x8001, SERVICE_STOPPED}, Case{0x0001, SERVICE_RUNNING}}) {
    SCOPED_TRACE(c.flagsBefore);
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, "ControlFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.flagsBefore), 4);
    RegCloseKey(k);
    VoService_Set("WZCSVC", c.stateBefore, SERVICE_DEMAND_START, nullptr, 0);
    FormMain->EnableZeroConfigControl();
    EXPECT_EQ(flags(), c.flagsBefore | 0x8000);
    DWORD start = 0;
    EXPECT_EQ(service(&start), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(start, static_cast<DWORD>(SERVICE_AUTO_START));
  }
  // Stopping with demand start.
  FormMain->StopZeroConfigService(true);
  DWORD start = 0;
  EXPECT_NE(service(&start), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(start, static_cast<DWORD>(SERVICE_DEMAND_START));
}

TEST_F(LayoutTest, NetworkNameStaysInItsPlaceAndShowsAsWritten) {
  Start(12);
  const std::string name = "Cafe & Bar " + std::string(21, 'x');  // 32 bytes, wider than 176
  FormMain->lblSSID->SetText(name);
  EXPECT_EQ(FormMain->lblSSID->GetWidth(), 176);
  EXPECT_EQ(FormMain->lblSSID->GetEllipsisPosition(), epEndEllipsis);
  EXPECT_EQ(FormMain->lblSSID->DisplayText(), name);
}
