// The About window: versions, dates, EEPROM, firmware and address texts, and the web link.
#include <filesystem>
#include <regex>

#include "MessageBoxForm.h"
#include "VoCommon.h"
#include "timers_window_fixture.h"

namespace fs = std::filesystem;

namespace {

// Reuses MainWindowTest's fixture as it is: Start, sim, dir_, starts_ and the box queue all come
// from there.
class AboutTest : public MainWindowTest {};

}  // namespace

TEST_F(AboutTest, ShowsTheAdapterValues) {
  Start(12);
  FormMain->BtnAboutClick(nullptr);
  ASSERT_TRUE(FormAbout->GetVisible());
  EXPECT_EQ(FormAbout->GetLeft(), FormMain->GetLeft());
  // The About window opens at the main window's left edge, directly below it.
  EXPECT_EQ(FormAbout->GetTop(), FormMain->GetTop() + FormMain->GetHeight());
  EXPECT_EQ(FormAbout->lblMAC->GetText(), "00-0C-43-30-72-00");
  EXPECT_EQ(FormAbout->lblEEPROMVersion->GetText(), "1.3");     // bytes 1, 3
  EXPECT_EQ(FormAbout->lblFirmwareVersion->GetText(), "0.17");  // bytes 17, 0: byte 1 first
  EXPECT_TRUE(FormAbout->lblFirmwareVersion->GetVisible());
}

// Each case runs inside the loop, so the fixture is rebuilt with TearDown and SetUp to give every
// model a fresh window and a fresh simulator. FailExport makes the named query return 0, which
// hides both that row's value and its caption.
TEST_F(AboutTest, FirmwareAndEepromRows) {
  struct Case {
    ULONG model;
    bool firmwareFails, eepromFails;
    bool firmwareShown, eepromShown;
    const char* firmware;
  };
  for (Case c : {Case{1, false, false, true, true, ""}, Case{9, false, false, true, true, ""},
                 Case{2, true, false, false, true, ""}, Case{8, false, true, true, false, "0.17"}}) {
    SCOPED_TRACE(c.model);
    TearDown();
    SetUp();
    Start(12);
    SetDeviceModel(c.model);
    if (c.firmwareFails) sim.FailExport("VOWL_QueryFWVersion", 0);
    if (c.eepromFails) sim.FailExport("VOWL_QueryEEPROMVersion", 0);
    FormAbout->Show();
    EXPECT_EQ(FormAbout->lblFirmwareVersion->GetVisible(), c.firmwareShown);
    EXPECT_EQ(FormAbout->lblFirmwareVersionText->GetVisible(), c.firmwareShown);
    EXPECT_EQ(FormAbout->lblFirmwareVersion->GetText(), c.firmware);
    EXPECT_EQ(FormAbout->lblEEPROMVersion->GetVisible(), c.eepromShown);
    EXPECT_EQ(FormAbout->lblEEPROMVersionText->GetVisible(), c.eepromShown);
  }
}

TEST_F(AboutTest, VersionAndDateTexts) {
  // The installed driver from VO_BIN_DIR is the file known to carry version information, giving a
  // four-part dotted version and a year-month-day date.
  const std::string library = (fs::path(getenv("VO_BIN_DIR")) / "VoWLAPI.dll").string();
  EXPECT_TRUE(std::regex_match(GetFileVersionText(library), std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
      << GetFileVersionText(library);
  EXPECT_TRUE(std::regex_match(GetFileDateText(library), std::regex(R"(\d{4}-\d{2}-\d{2})")));
  // A file without version information, and one that does not exist.
  EXPECT_EQ(GetFileVersionText((fs::path(dir_) / "Stelvon.ini").string()), "");
  EXPECT_EQ(GetFileVersionText((fs::path(dir_) / "missing.dll").string()), "");
  EXPECT_EQ(GetFileDateText((fs::path(dir_) / "missing.dll").string()), "");
}

TEST_F(AboutTest, VersionRowsOfAProgramWithALongPath) {
  Start(12);
  // Any file with version information stands in for the program.
  const std::string library = (fs::path(getenv("VO_BIN_DIR")) / "VoWLAPI.dll").string();
  const std::string version = GetFileVersionText(library);
  ASSERT_FALSE(version.empty());
  // The same library is copied under both names into a long directory, so both rows should show
  // that library's version, and both dates must be non-empty.
  MoveToLongDirectory({{"Stelvon.exe", library}, {"VoWLAPI.dll", library}});
  FormAbout->Show();
  EXPECT_EQ(FormAbout->lblUtilityVersion->GetText(), version);
  EXPECT_EQ(FormAbout->lblSDKVersion->GetText(), version);
  EXPECT_FALSE(FormAbout->lblUtilityDate->GetText().empty());
  EXPECT_FALSE(FormAbout->lblSDKDate->GetText().empty());
}

// The failure is told in the program's one box, through its queue: while another box is open
// it waits for it (no second box over the first).
TEST_F(AboutTest, WebLinkOpensOnlyWebAddresses) {
  Start(12);
  Application->CreateForm(FormMessageBox);
  struct Forget {
    ~Forget() { FormMessageBox = nullptr; }  // the fixture's end destroys the window
  } forget;
  std::vector<std::string> boxes;
  // The hook records each box's message and closes it with mrOk, so no real modal wait takes
  // place.
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    boxes.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  struct Case {
    const char* address;
    bool opened;
  };
  for (Case c : {Case{"https://www.dravex.example/", true}, Case{"file:///etc/passwd", false},
                 Case{"javascript:alert(1)", false}}) {
    SCOPED_TRACE(c.address);
    starts_.clear();
    boxes.clear();
    // A bounded copy into the fixed-size field; only the https address starts a program, and the
    // other two each give exactly one failure box.
    lstrcpynA(VOWLAPI.szCompanyWebSite, c.address, sizeof(VOWLAPI.szCompanyWebSite));
    FormAbout->ImgCorvaneClick(nullptr);
    EXPECT_EQ(starts_.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(boxes.size(), c.opened ? 0u : 1u);
    if (!c.opened && !boxes.empty()) {
      EXPECT_EQ(boxes[0], "Can't open the Corvane website. Please check your internet.");
    }
  }
  // A box already open: the failure follows it.
  boxes.clear();
  // The failure is triggered from inside the first box, so it must wait in the queue (WaitingCount
  // 1) and only show after that box closes.
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    boxes.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    if (boxes.size() == 1) FormAbout->ImgCorvaneClick(nullptr);
    EXPECT_EQ(boxes.size() == 1, ClientBoxes().WaitingCount() == 1) << "the failure does not wait";
    f->SetModalResult(mrOk);
  });
  ShowMessageBox("open");
  Application->ProcessMessages();
  EXPECT_EQ(boxes, (std::vector<std::string>{"open", "Can't open the Corvane website. Please check your internet."}));
  VclTest::OnModal("TFormMessageBox", nullptr);
  // Reads the settings again, after the loop overwrote szCompanyWebSite.
  VOWLAPI.ReadIniSettings();
}

TEST_F(AboutTest, LinkSettingEnablesThePicture) {
  for (int link : {1, 0}) {
    SCOPED_TRACE(link);
    TearDown();
    SetUp();
    // FormResource is created first and the link flag is set before the About window is created,
    // because the picture's enabled state and hint are checked right after creation.
    Application->CreateForm(FormResource);
    VOWLAPI.bCompanyWebSiteLink = link;
    Application->CreateForm(FormAbout);
    EXPECT_EQ(FormAbout->ImgCorvane->GetEnabled(), link == 1);
    EXPECT_EQ(FormAbout->ImgCorvane->GetHint(), link ? std::string(VOWLAPI.szCompanyWebSite) : std::string());
  }
  // The loop's last value is 0, so the flag is set back to 1 here.
  VOWLAPI.bCompanyWebSiteLink = 1;
}
