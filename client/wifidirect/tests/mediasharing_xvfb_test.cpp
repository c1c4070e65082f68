// End to end under a virtual X server with a window manager: the media-sharing window opened
// from the own device's menu and the server started with a click on Start, then killed while
// the disk is full (neither the server nor the library can record its stop, so the service
// store keeps saying "running").  Within a second the window shows the server stopped with
// Stop disabled, and the user is told once, in a box answered with a click on its OK; once the
// disk takes writes again the stop is recorded and nothing more is told.  Closed and opened
// again meanwhile, the window shows the server stopped and tells nothing new.
//
// The full disk is a file size limit of 0 for this process and the server; time is the
// virtual clock's, and the server's end is a real event the library waits for.
#include <QWidget>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "WiFiDirectMediaSharingForm.h"
#include "media_server_testing.h"
#include "wifidirect_xvfb_fixture.h"

namespace {

namespace fs = std::filesystem;
using VoXvfb::Clickable;
using VoXvfb::SpinUntil;

class MediaSharingXvfbInner : public WiFiDirectOnScreen {
 protected:
  void SetUp() override {
    WiFiDirectOnScreen::SetUp();
    // The server beside the library, installed with the driver.
    ASSERT_TRUE(server_.Install(dir_)) << "VO_BIN_DIR is not set";
    home_ = server_.home;
    std::ofstream(fs::path(dir_) / "VoMediaServer.ini") << "[Device]\nFriendlyName=Den\n";
  }
  void TearDown() override {
    WiFiDirectOnScreen::TearDown();  // the library's reset ends a running server
    server_.Remove();
  }

  TFormWiFiDirectMediaSharing* Form() { return FormWiFiDirectMediaSharing; }
  std::string Status() { return Form()->lblServiceStatus->GetText(); }
  pid_t ServerPid() {
    std::ifstream in(fs::path(dir_) / "state" / "VoMediaServer.state");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Pid=", 0) == 0) return static_cast<pid_t>(atoi(line.c_str() + 4));
    return -1;
  }

  fs::path home_;
  MediaServerBesideLibrary server_;
};

}  // namespace

TEST(MediaSharingXvfb, AServerKilledOnAFullDiskIsShownStoppedAndToldOnce) {
  VoXvfb::RunInner("MediaSharingXvfbInner", "AServerKilledOnAFullDiskIsShownStoppedAndToldOnce");
}

TEST_F(MediaSharingXvfbInner, AServerKilledOnAFullDiskIsShownStoppedAndToldOnce) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready();
  CUISTR& t = Texts();
  t.STR_WIFIDIRECT_MEDIA_SHARING = "Media Sharing";
  t.STR_WIFIDIRECT_OPEN_PROFILE = "Profiles";
  t.STR_SERVICE_START = "Started";
  t.STR_SERVICE_STOP = "Stopped";
  Page()->BuildMyPopupMenu(TFrameAdvancedWiFiDirect::menuInitial);
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  QWidget* own = VoQtWidget(Page()->ImgWiFiDirectOn);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(own); })) << "the own device cannot be clicked";
  ASSERT_TRUE(VoXvfb::ChooseFromMenu(own, "Media Sharing", [&] { return Form()->GetVisible(); }))
      << "the menu did not open the media-sharing window";
  ASSERT_EQ(Form()->editServerName->GetText(), "Den");
  QWidget* start = VoQtWidget(Form()->BtnMediaSharingStart);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(start); })) << "Start cannot be clicked";
  ASSERT_TRUE(VoXvfb::ClickOnce(start, [&] { return ServerPid() > 0; })) << "Start started no server";
  ASSERT_TRUE(AdvanceUntil([&] { return Status() == "Started"; }, 3000)) << Status();
  EXPECT_TRUE(Form()->BtnMediaSharingCancel->GetEnabled());
  const pid_t pid = ServerPid();

  ClickOkOnMessages();
  {
    // The disk fills, and the server is killed.
    NoRoomToWrite full;
    ASSERT_TRUE(NoRoomToWrite::Fill(pid));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Gone once reaped (the library waits for its end); a zombie left fails below all the same.
    Reaped(pid);
    Advance(1000);
    EXPECT_EQ(Status(), "Stopped") << "a second after the server ended";
    EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());
    for (int i = 0; i < 4; ++i) Advance(1000);
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_RUNNING) << "the store could not be written";
  }
  ASSERT_EQ(told_.size(), 1u) << "told once";
  EXPECT_EQ(told_[0],
            "The media server has stopped, but its stop could not be recorded (the disk may be full). It is recorded "
            "as soon as the disk takes it.");
  // Closed with its close button and opened again from the menu, the window shows the server
  // stopped and tells nothing new.
  QWidget* close = VoQtWidget(Form()->SysBtnClose);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(close); })) << "the close button cannot be clicked";
  ASSERT_TRUE(VoXvfb::ClickOnce(close, [&] { return !Form()->GetVisible(); })) << "the window did not close";
  ASSERT_TRUE(SpinUntil([&] { return Clickable(own); })) << "the own device cannot be clicked";
  ASSERT_TRUE(VoXvfb::ChooseFromMenu(own, "Media Sharing", [&] { return Form()->GetVisible(); }));
  Advance(1000);
  EXPECT_EQ(Status(), "Stopped");
  EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());
  EXPECT_EQ(told_.size(), 1u) << "told again";
  // Space returns: the library's next try records the stop; nothing more is told.
  EXPECT_TRUE(AdvanceUntil([&] { return GetServiceStatus("VoMediaServer") == SERVICE_STOPPED; }, 70000, 1000));
  Advance(1000);
  EXPECT_EQ(Status(), "Stopped");
  EXPECT_EQ(told_.size(), 1u);
}

TEST(MediaSharingXvfb, ANameTheServerCannotTakeIsRefusedWithItsCause) {
  VoXvfb::RunInner("MediaSharingXvfbInner", "ANameTheServerCannotTakeIsRefusedWithItsCause");
}

// The settings file's FriendlyName with a control byte, or past the reader's 2047 bytes: Start
// clicked starts nothing and the box says why, with its true size, naming the setting and the
// file.
TEST_F(MediaSharingXvfbInner, ANameTheServerCannotTakeIsRefusedWithItsCause) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready();
  CUISTR& t = Texts();
  t.STR_WIFIDIRECT_MEDIA_SHARING = "Media Sharing";
  t.STR_WIFIDIRECT_OPEN_PROFILE = "Profiles";
  Page()->BuildMyPopupMenu(TFrameAdvancedWiFiDirect::menuInitial);
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  const std::string ini = (fs::path(dir_) / "VoMediaServer.ini").string();
  const struct {
    std::string name, told;
  } cases[] = {
      {"Den\x01Room", "The server name holds a control character (byte 0x01 at byte 4), which a server name cannot hold. "
                      "Please remove it. The name is FriendlyName of " + ini + "."},
      {std::string(3005, 'n'), "The server name takes 3005 bytes, and at most 63 fit. Please shorten it. The name is "
                               "FriendlyName of " + ini + "."},
  };
  QWidget* own = VoQtWidget(Page()->ImgWiFiDirectOn);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 16));
    std::ofstream(ini, std::ios::trunc) << "[Device]\nFriendlyName=" << c.name << "\n";
    ASSERT_TRUE(SpinUntil([&] { return Clickable(own); })) << "the own device cannot be clicked";
    ASSERT_TRUE(VoXvfb::ChooseFromMenu(own, "Media Sharing", [&] { return Form()->GetVisible(); }))
        << "the menu did not open the media-sharing window";
    ClickOkOnMessages();
    told_.clear();
    QWidget* start = VoQtWidget(Form()->BtnMediaSharingStart);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(start); })) << "Start cannot be clicked";
    ASSERT_TRUE(VoXvfb::ClickOnce(start, [&] { return !told_.empty(); })) << "Start said nothing";
    EXPECT_EQ(told_[0], c.told);
    EXPECT_EQ(ServerPid(), -1) << "a server started";
    QWidget* close = VoQtWidget(Form()->SysBtnClose);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(close); })) << "the close button cannot be clicked";
    ASSERT_TRUE(VoXvfb::ClickOnce(close, [&] { return !Form()->GetVisible(); })) << "the window did not close";
  }
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
