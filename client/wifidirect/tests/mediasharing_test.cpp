// The media-sharing window against the simulated library and the real media server: the
// folder offered below the home folder, the server started and stopped as a process, and
// the folders and names that are refused.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "VoCommon.h"
#include "WiFiDirectMediaSharingForm.h"
#include "local_http.h"
#include "wifidirect_fixture.h"

namespace fs = std::filesystem;

namespace {

class WiFiDirectMediaSharing : public WiFiDirectTest {
 protected:
  void SetUp() override {
    WiFiDirectTest::SetUp();
    home_ = fs::path(dir_) / "home";
    fs::remove_all(home_);
    fs::create_directories(home_);
    if (const char* h = getenv("HOME")) oldHome_ = h;
    setenv("HOME", home_.c_str(), 1);
    // The server beside the library, installed with the driver.
    const char* bin = getenv("VO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    fs::remove(fs::path(dir_) / "VoMediaServer.exe");
    fs::create_symlink(fs::path(bin) / "VoMediaServer.exe", fs::path(dir_) / "VoMediaServer.exe");
  }
  void TearDown() override {
    WiFiDirectTest::TearDown();  // the library's reset ends a running server
    fs::remove(fs::path(dir_) / "VoMediaServer.exe");
    fs::remove(fs::path(dir_) / "VoMediaServer.ini");
    fs::remove_all(home_);
    if (oldHome_.empty()) unsetenv("HOME");
    else setenv("HOME", oldHome_.c_str(), 1);
  }

  void Open() {
    Begin();
    CUISTR& t = Texts();
    t.STR_SERVICE_START = "Started";
    t.STR_SERVICE_STOP = "Stopped";
    t.STR_WIFIDIRECT_SELECT_SHARING_FOLDER = "Choose a folder";
    t.STR_WIFIDIRECT_SERVER_FRIENDLY_NAME_REQUIRED = "Name it";
    Page()->OnMediaSharing(nullptr);  // modeless, below the main window
    EXPECT_TRUE(Form()->GetVisible());
    EXPECT_EQ(Form()->GetLeft(), FormMain->GetLeft());
    EXPECT_EQ(Form()->GetTop(), FormMain->GetTop() + FormMain->GetHeight());
    ClearLog();
  }
  TFormWiFiDirectMediaSharing* Form() { return FormWiFiDirectMediaSharing; }
  std::map<std::string, std::string> ServerState() {
    std::map<std::string, std::string> kv;
    std::ifstream in(fs::path(dir_) / "state" / "VoMediaServer.state");
    std::string line;
    while (std::getline(in, line))
      if (const size_t eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    return kv;
  }

  fs::path home_;
  std::string oldHome_;
};

TEST_F(WiFiDirectMediaSharing, SharesTheFolderThroughARealServerAndStopsIt) {
  // A shared folder outside the home folder is not offered: the default below it is.
  std::ofstream(fs::path(dir_) / "VoMediaServer.ini") << "[Device]\nSharedFolder=/etc\nFriendlyName=Den Media\n";
  fs::create_directories(home_ / "Documents");
  Open();
  const fs::path folder = home_ / "Documents" / "Media Sharing";
  EXPECT_EQ(Form()->editSharingFolder->GetText(), folder.string());
  EXPECT_TRUE(fs::is_directory(folder)) << "made when missing";
  EXPECT_TRUE(Form()->editSharingFolder->GetReadOnly());
  EXPECT_EQ(Form()->editServerName->GetText(), "Den Media");
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());
  EXPECT_FALSE(Form()->TimerCheckStatus->GetEnabled()) << "a one-shot check";

  std::ofstream(folder / "song.txt") << "la la la";
  std::ofstream(home_ / "secret.txt") << "keep out";
  ClearLog();
  Form()->BtnMediaSharingStartClick(nullptr);
  EXPECT_TRUE(Logged("VOWL_SetMediaServerFriendlyName(Den Media)"));
  EXPECT_TRUE(Logged("VOWL_StartAndSetMediaFolder(" + folder.string() + ")"));
  EXPECT_TRUE(Logged("VOWL_StartMediaServer()"));
  EXPECT_TRUE(Logged("VOWL_SetMediaServerStartupType(1)"));
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_RUNNING);
  auto st = ServerState();
  const pid_t pid = static_cast<pid_t>(atoi(st["Pid"].c_str()));
  ASSERT_GT(pid, 0);
  EXPECT_NE(pid, getpid());
  EXPECT_EQ(st["FriendlyName"], "Den Media");
  const int port = atoi(st["Port"].c_str());
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/song.txt")), "la la la");
  EXPECT_EQ(LocalHttpGet(port, "/../secret.txt").find("keep out"), std::string::npos);
  EXPECT_EQ(LocalHttpGet(port, "/%2e%2e/secret.txt").rfind("HTTP/1.0 403", 0), 0u);
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Started");
  EXPECT_TRUE(Form()->BtnMediaSharingCancel->GetEnabled());

  Form()->BtnMediaSharingCancelClick(nullptr);
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
  EXPECT_EQ(kill(pid, 0), -1) << "the server process has ended";
  EXPECT_EQ(LocalHttpGet(port, "/song.txt"), "");
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());
}

TEST_F(WiFiDirectMediaSharing, RefusesFoldersOutsideHomeAndTextsThatDoNotFit) {
  Open();
  EXPECT_EQ(Form()->editSharingFolder->GetText(), (home_ / "Media Sharing").string()) << "no Documents folder";
  const fs::path outside = fs::path(dir_) / "outside";
  fs::create_directories(outside);
  fs::create_directories(home_ / "Music");
  fs::create_symlink(outside, home_ / "elsewhere");
  // An existing folder below home whose path takes 256 bytes or more.
  const fs::path deep = home_ / std::string(200, 'a') / std::string(60, 'b');
  fs::create_directories(deep);
  ASSERT_GE(deep.string().size(), 256u);
  std::string wide;
  for (int i = 0; i < 32; ++i) wide += "\xE2\x82\xAC";  // 32 characters, 96 bytes
  struct Case {
    std::string folder, name, message;
  } cases[] = {
      {"", "Den", "Choose a folder"},
      {(home_ / "Music").string(), "", "Name it"},
      {outside.string(), "Den", "Choose a folder"},
      {(home_ / "elsewhere").string(), "Den", "Choose a folder"},
      {home_.string(), "Den", "Choose a folder"},
      {deep.string(), "Den", "Choose a folder"},
      {(home_ / "Music").string(), wide, "Name it"},
  };
  for (const Case& c : cases) {
    Form()->editSharingFolder->SetText(c.folder);
    Form()->editServerName->SetText(c.name);
    shownMessage_.clear();
    AnswerMessage(true);
    Form()->BtnMediaSharingStartClick(nullptr);
    EXPECT_EQ(shownMessage_, c.message) << c.folder << " / " << c.name;
  }
  for (const char* call : {"VOWL_SetMediaServerFriendlyName", "VOWL_StartAndSetMediaFolder", "VOWL_StartMediaServer"})
    EXPECT_TRUE(CallsOf(call).empty()) << call << ": nothing reached the library";
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
}

}  // namespace
