// The media-sharing window against the simulated library and the real media server: the
// folder offered below the home folder, the server started and stopped as a process, and
// the folders and names that are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "ResourceForm.h"
#include "VoCommon.h"
#include "WiFiDirectMediaSharingForm.h"
#include "local_http.h"
#include "media_server_testing.h"
#include "unprivileged_thread.h"
#include "wifidirect_fixture.h"

namespace fs = std::filesystem;

namespace {

class WiFiDirectMediaSharing : public WiFiDirectTest {
 protected:
  void SetUp() override {
    WiFiDirectTest::SetUp();
    // The server beside the library, installed with the driver.
    ASSERT_TRUE(server_.Install(dir_)) << "VO_BIN_DIR is not set";
    home_ = server_.home;
  }
  void TearDown() override {
    WiFiDirectTest::TearDown();  // the library's reset ends a running server
    server_.Remove();
  }

  // The window opened, "Den" sharing the home's Music folder started with its Start button,
  // and shown started a second later; *pid the server's.
  void StartDen(pid_t* pid) {
    Open();
    fs::create_directories(home_ / "Music");
    Form()->editSharingFolder->SetText((home_ / "Music").string());
    Form()->editServerName->SetText("Den");
    Form()->BtnMediaSharingStartClick(nullptr);
    ASSERT_EQ(RunningServers(), 1);
    *pid = static_cast<pid_t>(atoi(ServerState()["Pid"].c_str()));
    ASSERT_GT(*pid, 0);
    Tick(1000);
    ASSERT_EQ(Form()->lblServiceStatus->GetText(), "Started");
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
  // The next message box is answered with OK; its text is kept, and whether it showed the
  // warning picture.
  void AnswerRefusal() {
    static const auto pixels = [](TImage* i) { return i->GetPicture()->Render().Pixels; };
    ASSERT_NE(pixels(FormResource->ImgMessageBoxWarningIcon), pixels(FormResource->ImgMessageBoxIcon));
    shownMessage_.clear();
    warned_ = false;
    VclTest::OnModal("TFormMessageBox", [this](TForm* f) {
      auto* m = static_cast<TFormMessageBox*>(f);
      shownMessage_ = m->m_strMessage;
      warned_ = pixels(m->ImgMessageIcon) == pixels(FormResource->ImgMessageBoxWarningIcon);
      m->SetModalResult(mrOk);
    });
  }
  // Ticks the window's second timer for `seconds` seconds, the window showing the server
  // stopped and Stop disabled each time; the boxes shown meanwhile.
  int BoxesWhileShownStopped(int seconds) {
    int boxes = 0;
    for (int i = 0; i < seconds; ++i) {
      shownMessage_.clear();
      Tick(1000);
      boxes += !shownMessage_.empty();
      EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped") << "after " << i + 1 << " s";
      EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());
    }
    return boxes;
  }
  std::map<std::string, std::string> ServerState() {
    std::map<std::string, std::string> kv;
    std::ifstream in(fs::path(dir_) / "state" / "VoMediaServer.state");
    std::string line;
    while (std::getline(in, line))
      if (const size_t eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    return kv;
  }

  fs::path home_;
  MediaServerBesideLibrary server_;
  bool warned_ = false;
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
  EXPECT_TRUE(Form()->TimerCheckStatus->GetEnabled()) << "the state is read again while the window is shown";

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
  EXPECT_EQ(LocalHttpGet(port, "/%2e%2e/secret.txt").rfind("HTTP/1.1 403", 0), 0u);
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

// A start the service store cannot record is no start: the server does not serve, the user is
// told why (the disk is full), and the window shows the service stopped.  Once the store takes
// writes again, Start shares the folder.
TEST_F(WiFiDirectMediaSharing, AStartTheServiceStoreCannotRecordIsToldAndServesNothing) {
  Open();
  fs::create_directories(home_ / "Music");
  std::ofstream(home_ / "Music" / "song.txt") << "la la la";
  Form()->editSharingFolder->SetText((home_ / "Music").string());
  Form()->editServerName->SetText("Den");
  Tick(1000);
  ASSERT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  AnswerRefusal();
  {
    NoRoomToWrite full;
    Form()->BtnMediaSharingStartClick(nullptr);
  }
  EXPECT_EQ(shownMessage_,
            "The media server did not start, so the folder is not shared: the disk is full, and the server's state "
            "cannot be recorded. Free some space and start it again.");
  EXPECT_TRUE(warned_);
  EXPECT_EQ(RunningServers(), 0) << "nothing serves";
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());

  shownMessage_.clear();
  Form()->BtnMediaSharingStartClick(nullptr);
  EXPECT_EQ(shownMessage_, "");
  EXPECT_EQ(RunningServers(), 1);
  const int port = atoi(ServerState()["Port"].c_str());
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/song.txt")), "la la la");
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Started");
  EXPECT_TRUE(Form()->BtnMediaSharingCancel->GetEnabled());
}

// A stop the service store cannot record: the server ends, the library answers that the stop
// was not stored, the window shows the server stopped and tells the user once, and the stop is
// recorded once the store takes writes again.
TEST_F(WiFiDirectMediaSharing, AStopTheServiceStoreCannotRecordIsShownAndRecordedLater) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartDen(&pid));
  AnswerRefusal();
  int boxes = 0;
  {
    // The disk is full for the server too: it cannot mark its service stopped either.
    NoRoomToWrite full;
    ASSERT_TRUE(NoRoomToWrite::Fill(pid));
    ClearLog();
    Form()->BtnMediaSharingCancelClick(nullptr);
    boxes += !shownMessage_.empty();
    EXPECT_EQ(RunningServers(), 0) << "the server has ended";
    EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_RUNNING) << "the store could not be written";
    boxes += BoxesWhileShownStopped(4);
  }
  EXPECT_EQ(boxes, 1) << "told once";
  EXPECT_TRUE(warned_);
  EXPECT_TRUE(Logged("VOWL_StopMediaServer()"));
  // The disk takes writes again: the stop is recorded within the library's next try.
  for (int i = 0; i < 70 && GetServiceStatus("VoMediaServer") != SERVICE_STOPPED; ++i) Tick(1000);
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
}

// A server killed while the disk is full (neither it nor the library can record its stop, the
// service store keeps saying "running") is shown stopped at the window's next look, Stop
// disabled, and the user is told once, though nobody pressed Stop.  Once the disk takes
// writes again the stop is recorded, and nothing more is told.
TEST_F(WiFiDirectMediaSharing, AServerKilledOnAFullDiskIsShownStoppedAndToldOnce) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartDen(&pid));
  AnswerRefusal();
  int boxes = 0;
  {
    NoRoomToWrite full;
    ASSERT_TRUE(NoRoomToWrite::Fill(pid));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Gone once reaped (the library waits for its end); a zombie left fails below all the same.
    Reaped(pid);
    boxes += BoxesWhileShownStopped(4);
    EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_RUNNING) << "the store could not be written";
  }
  EXPECT_EQ(boxes, 1) << "told once";
  EXPECT_TRUE(warned_);
  for (int i = 0; i < 70 && GetServiceStatus("VoMediaServer") != SERVICE_STOPPED; ++i) {
    shownMessage_.clear();
    Tick(1000);
    boxes += !shownMessage_.empty();
  }
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  EXPECT_EQ(boxes, 1) << "nothing more is told once the stop is recorded";
}

// A server that ends while the window is open (here killed from outside) is shown stopped.
TEST_F(WiFiDirectMediaSharing, AServerEndedFromOutsideIsShownStopped) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartDen(&pid));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  for (int i = 0; i < 100 && Form()->lblServiceStatus->GetText() != "Stopped"; ++i) {
    usleep(20000);
    Tick(1000);
  }
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  EXPECT_FALSE(Form()->BtnMediaSharingCancel->GetEnabled());
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
}

// Start pressed again while the server shares the folder under the name shown keeps that
// server (same process, same port): nothing is cut.  A new name starts it anew.
TEST_F(WiFiDirectMediaSharing, StartWithNothingChangedKeepsTheRunningServer) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartDen(&pid));
  const std::string port = ServerState()["Port"];
  for (int i = 0; i < 2; ++i) {
    Form()->BtnMediaSharingStartClick(nullptr);
    EXPECT_EQ(ServerState()["Pid"], std::to_string(pid));
    EXPECT_EQ(ServerState()["Port"], port);
    EXPECT_EQ(RunningServers(), 1);
  }
  Tick(1000);
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Started");
  Form()->editServerName->SetText("Den 2");
  Form()->BtnMediaSharingStartClick(nullptr);
  EXPECT_NE(ServerState()["Pid"], std::to_string(pid));
  EXPECT_EQ(ServerState()["FriendlyName"], "Den 2");
}

// The shared folder renamed while it is shared, and another folder put at its old name: the
// server goes on sharing it under its new name, which the window shows at its next look, so
// that Start with nothing changed keeps the server.  A folder the user has chosen since stays
// in the field.  The shared folder removed ends the server, and the window shows it stopped.
TEST_F(WiFiDirectMediaSharing, TheFolderFieldFollowsTheSharedFolderWhileItIsShared) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartDen(&pid));
  const fs::path other = home_ / "Other";
  fs::create_directories(other);
  fs::rename(home_ / "Music", home_ / "Tunes");
  fs::create_directory_symlink(other, home_ / "Music");
  Tick(1000);
  EXPECT_EQ(Form()->editSharingFolder->GetText(), fs::canonical(home_ / "Tunes").string());
  Form()->BtnMediaSharingStartClick(nullptr);
  EXPECT_EQ(ServerState()["Pid"], std::to_string(pid)) << "the folder shared, by its new name";
  Form()->editSharingFolder->SetText(other.string());  // as Browse sets it
  fs::rename(home_ / "Tunes", home_ / "Songs");
  Tick(1000);
  EXPECT_EQ(Form()->editSharingFolder->GetText(), other.string()) << "the folder chosen stays";
  fs::remove_all(home_ / "Songs");
  for (int i = 0; i < 100 && Form()->lblServiceStatus->GetText() != "Stopped"; ++i) {
    usleep(20000);
    Tick(1000);
  }
  EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Stopped");
  EXPECT_EQ(RunningServers(), 0);
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
}

// A start refused while a server runs leaves that server sharing its folder, and the window
// shows that folder, not the one refused; shown again later, the window shows it too.  Once
// nothing runs, the folder offered is the usual one again.
TEST_F(WiFiDirectMediaSharing, ARefusedStartKeepsShowingTheFolderShared) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartDen(&pid));
  const std::string shared = (home_ / "Music").string();
  const fs::path outside = fs::path(dir_) / "outside";
  fs::create_directories(outside);
  const std::string tooLong(70, 'n');
  const struct {
    std::string folder, name;
  } refusals[] = {{outside.string(), "Den"}, {(home_ / "gone").string(), "Den"}, {outside.string(), ""}, {shared, tooLong}};
  for (const auto& r : refusals) {
    Form()->editSharingFolder->SetText(r.folder);
    Form()->editServerName->SetText(r.name);
    AnswerRefusal();
    Form()->BtnMediaSharingStartClick(nullptr);
    EXPECT_FALSE(shownMessage_.empty()) << r.folder << ": refused";
    EXPECT_EQ(Form()->editSharingFolder->GetText(), shared) << r.folder;
    Tick(1000);
    EXPECT_EQ(Form()->lblServiceStatus->GetText(), "Started");
    EXPECT_EQ(ServerState()["Pid"], std::to_string(pid)) << "the share keeps running";
  }
  Form()->Close();
  Page()->OnMediaSharing(nullptr);
  EXPECT_EQ(Form()->editSharingFolder->GetText(), shared) << "shown again while it runs";
  Form()->BtnMediaSharingCancelClick(nullptr);
  Form()->Close();
  Page()->OnMediaSharing(nullptr);
  EXPECT_EQ(Form()->editSharingFolder->GetText(), (home_ / "Media Sharing").string()) << "nothing runs";
}

TEST_F(WiFiDirectMediaSharing, RefusesFoldersOutsideHomeAndTextsThatDoNotFitSayingWhy) {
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
  // Folders that another user could change: the server would refuse them.
  const fs::path open = home_ / "Open", crowded = home_ / "Crowded";
  fs::create_directories(open);
  fs::create_directories(crowded / "Share");
  ASSERT_EQ(chmod(open.c_str(), 0757), 0);
  ASSERT_EQ(chmod(crowded.c_str(), 0777), 0);
  std::string wide;
  for (int i = 0; i < 32; ++i) wide += "\xE2\x82\xAC";  // 32 characters, 96 bytes
  const std::string home = home_.string();
  auto refused = [](const fs::path& f, const std::string& why) {
    return "The folder " + f.string() + " cannot be shared: " + why;
  };
  struct Case {
    std::string folder, name, message;
  } cases[] = {
      {"", "Den", "Choose a folder"},
      {(home_ / "Music").string(), "", "Name it"},
      {outside.string(), "Den", refused(outside, "only a folder below your home folder " + home + " can be shared.")},
      {(home_ / "elsewhere").string(), "Den",
       refused(home_ / "elsewhere",
               "it leads to " + fs::canonical(outside).string() + ", outside your home folder " + home + ".")},
      {home, "Den", refused(home_, "it is your home folder itself. Choose a folder below it.")},
      {(home_ / "gone").string(), "Den", refused(home_ / "gone", "it does not exist or is not a folder.")},
      {open.string(), "Den", refused(open, "it can be written by other users.")},
      {(crowded / "Share").string(), "Den",
       refused(crowded / "Share", "it lies in " + crowded.string() + ", which other users can write.")},
      {deep.string(), "Den",
       refused(deep, "its path takes " + std::to_string(deep.string().size()) + " bytes, and at most 255 fit.")},
      // A name set from the settings file, past the library's buffer.
      {(home_ / "Music").string(), wide, "The server name takes 96 bytes, and at most 63 fit. Please shorten it."},
  };
  for (const Case& c : cases) {
    Form()->editSharingFolder->SetText(c.folder);
    Form()->editServerName->SetText(c.name);
    AnswerRefusal();
    Form()->BtnMediaSharingStartClick(nullptr);
    EXPECT_EQ(shownMessage_, c.message) << c.folder << " / " << c.name;
    EXPECT_TRUE(warned_) << "a refusal is a warning: " << c.message;
  }
  for (const char* call : {"VOWL_SetMediaServerFriendlyName", "VOWL_StartAndSetMediaFolder", "VOWL_StartMediaServer"})
    EXPECT_TRUE(CallsOf(call).empty()) << call << ": nothing reached the library";
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
}

// A folder the user may not read would be served as an empty one: it is refused, saying why.
// Root reads every folder, so a run as root makes the check as the user nobody, who must be
// able to pass the folders above it.
TEST_F(WiFiDirectMediaSharing, RefusesAFolderTheUserMayNotRead) {
  Open();
  const fs::path locked = home_ / "Locked";
  fs::create_directories(locked);
  std::ofstream(locked / "song.txt") << "la la la";
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0711), 0);
  ASSERT_EQ(chmod(home_.c_str(), 0755), 0);
  Form()->editSharingFolder->SetText(locked.string());
  Form()->editServerName->SetText("Den");
  AnswerRefusal();
  bool checked = false;
  {
    UnprivilegedThread user;
    if (user.ok()) {
      Form()->BtnMediaSharingStartClick(nullptr);
      checked = true;
    }
  }
  EXPECT_EQ(chmod(dir_.c_str(), 0700), 0);
  EXPECT_EQ(chmod(locked.c_str(), 0700), 0);
  if (!checked) GTEST_SKIP() << "run as root, and root could not act as the user nobody";
  EXPECT_EQ(shownMessage_, "The folder " + locked.string() + " cannot be shared: you are not allowed to read it.");
  EXPECT_TRUE(warned_);
  EXPECT_TRUE(CallsOf("VOWL_StartAndSetMediaFolder").empty());
  EXPECT_TRUE(CallsOf("VOWL_StartMediaServer").empty());
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_STOPPED);
}

// The name field's limit counts the bytes the library's buffer holds: a name of 30 "€"
// pasted keeps its first 21 (63 bytes, cut between characters), and that name is sent whole.
TEST_F(WiFiDirectMediaSharing, ANameTheFieldTakesIsNeverRefused) {
  Open();
  fs::create_directories(home_ / "Music");
  Form()->editSharingFolder->SetText((home_ / "Music").string());
  std::string euros;
  for (int i = 0; i < 30; ++i) euros += "\xE2\x82\xAC";
  Form()->editServerName->UserSetText(euros);
  const std::string kept = euros.substr(0, 63);
  EXPECT_EQ(Form()->editServerName->GetText(), kept);
  // Typing one more character changes nothing; an ASCII name may use the whole buffer.
  EXPECT_FALSE(Form()->editServerName->TypeChar('x'));
  shownMessage_.clear();
  Form()->BtnMediaSharingStartClick(nullptr);
  EXPECT_EQ(shownMessage_, "");
  EXPECT_TRUE(Logged("VOWL_SetMediaServerFriendlyName(" + kept + ")"));
  EXPECT_EQ(GetServiceStatus("VoMediaServer"), SERVICE_RUNNING);
  Form()->BtnMediaSharingCancelClick(nullptr);
  Form()->editServerName->UserSetText(std::string(70, 'n'));
  EXPECT_EQ(Form()->editServerName->GetText(), std::string(63, 'n'));
}

}  // namespace
