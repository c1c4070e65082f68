// The hand-over through the real mode switcher and adapter selector, as whole processes: a
// program directory with copies of RaZiza.exe and Nadirel.exe beside the simulated library.
// The caller is a shell that starts the switcher with the client's command line and ends,
// as the client does when it hands the adapter over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VoWLAPI.h"
#include "vosim.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

class ModeSwitchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vo-raziza-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const fs::path bin = getenv("VO_BIN_DIR");
    for (const char* f : {"RaZiza.exe", "Nadirel.exe"}) fs::copy_file(bin / f, dir_ / f);
    for (const char* f : {"libwinapi.so", "VoWLAPI.dll"}) fs::create_symlink(bin / f, dir_ / f);
    fs::create_directories(dir_ / "state");
    setenv("VOSIM_STATE_DIR", (dir_ / "state").c_str(), 1);
    setenv("VO_RAZIZA_WAIT_MS", "5000", 1);
    // The test's own copy of the library reads and writes the same stored state.
    lib_ = LoadLibraryA((dir_ / "VoWLAPI.dll").c_str());
    ASSERT_NE(lib_, nullptr);
    reload_ = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(lib_, "SIM_ReloadState")));
    queryMode_ = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(lib_, "VOWL_QueryOPMode")));
    setMode_ = reinterpret_cast<int (*)(ULONG)>(reinterpret_cast<void*>(GetProcAddress(lib_, "VOWL_SetAndWriteOPMode")));
    reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(lib_, "SIM_Reset")))();
  }
  void TearDown() override {
    if (lib_) FreeLibrary(lib_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A program that notes its start and arguments in "<name>.started".
  void FakeProgram(const std::string& name) {
    const fs::path p = dir_ / (name + ".exe");
    std::ofstream(p) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/" << name << ".started\"\n";
    fs::permissions(p, fs::perms::owner_all);
  }

  // Starts the switcher from a caller that ends a moment later (in the background, so that
  // the test goes on at once).
  void RunSwitcherFromEndingCaller(const std::string& args) {
    const std::string cmd = "cd '" + dir_.string() + "' && (sh -c './RaZiza.exe " + args +
                            " >/dev/null 2>&1 & sleep 1' &) ; exit 0";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }

  int StoredMode() {
    reload_();
    return queryMode_();
  }

  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  HMODULE lib_ = nullptr;
  int (*reload_)() = nullptr;
  int (*queryMode_)() = nullptr;
  int (*setMode_)(ULONG) = nullptr;
};

const char kTail[] = "Dravex \"Dravex Wireless Client Utility\" \"USB\\VID_1A3C&PID_3070\"";

}  // namespace

TEST_F(ModeSwitchProcessTest, HandOverToTheAccessPointUtility) {
  FakeProgram("Brimmar");
  RunSwitcherFromEndingCaller(std::string("ON Stelvon Brimmar ") + kTail);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "Brimmar.started"); }));
  EXPECT_EQ(StoredMode(), OP_MODE_AP);
  EXPECT_NE(Read(dir_ / "state" / "RaZiza.log").find("ON Stelvon -> Brimmar"), std::string::npos);
}

TEST_F(ModeSwitchProcessTest, HandOverIsRecordedWhileTheAccessPointUtilityIsMissing) {
  RunSwitcherFromEndingCaller(std::string("OFFON Stelvon Brimmar ") + kTail);
  // The log's line is written after the file is made: waited for itself.
  EXPECT_TRUE(WaitFor([&] {
    return Read(dir_ / "state" / "RaZiza.log").find("OFFON Stelvon -> Brimmar (not installed)") != std::string::npos;
  })) << Read(dir_ / "state" / "RaZiza.log");
  EXPECT_TRUE(WaitFor([&] { return StoredMode() == OP_MODE_AP; }));
}

TEST_F(ModeSwitchProcessTest, BackToTheClient) {
  FakeProgram("Stelvon");
  setMode_(OP_MODE_AP);
  RunSwitcherFromEndingCaller(std::string("OFF Stelvon Brimmar ") + kTail);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "Stelvon.started"); }));
  EXPECT_EQ(StoredMode(), OP_MODE_STATION);
}

// Leaving the access-point client mode names the client twice: the client keeps running and
// wrote its mode itself.  The switcher ends at once, also while its caller runs on (here the
// test, with a wait limit far beyond the test's patience), and a caller that ends at once
// (a quit right after the switch) is no hand-over: no mode written, nothing started.
TEST_F(ModeSwitchProcessTest, TheClientsOwnNameHandsNothingOverAndDoesNotWait) {
  FakeProgram("Stelvon");
  setMode_(OP_MODE_APCLIENT);
  setenv("VO_RAZIZA_WAIT_MS", "600000", 1);
  const std::string razizaPath = (dir_ / "RaZiza.exe").string();
  for (const char* word : {"OFF", "ON"}) {
    SCOPED_TRACE(word);
    std::vector<std::string> args = {razizaPath, word, "Stelvon", "Stelvon", "Dravex",
                                     "Dravex Wireless Client Utility", "USB\\VID_1A3C&PID_3070"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir_.c_str()) == 0) execv(argv[0], argv.data());
      _exit(127);
    }
    int status = -1;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the switcher waits for the client, which keeps running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string cmd = "cd '" + dir_.string() + "' && sh -c './RaZiza.exe OFF Stelvon Stelvon " + kTail +
                          " >/dev/null 2>&1 & echo $! > raziza.pid'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const pid_t pid = static_cast<pid_t>(std::stol(Read(dir_ / "raziza.pid")));
  ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; })) << "the switcher did not end";
  EXPECT_EQ(StoredMode(), OP_MODE_APCLIENT);
  EXPECT_EQ(Read(dir_ / "state" / "RaZiza.log"), "");
  EXPECT_FALSE(fs::exists(dir_ / "Stelvon.started"));
}

TEST_F(ModeSwitchProcessTest, RefusesNamesThatAreNotPlainFileNames) {
  FakeProgram("Brimmar");
  const std::string cmd = "cd '" + dir_.string() + "' && ./RaZiza.exe ON Stelvon ../Brimmar " + kTail;
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(fs::exists(dir_ / "Brimmar.started"));
}

TEST_F(ModeSwitchProcessTest, AdapterSelectorAnswersIcsDown) {
  std::ofstream(dir_ / "Nadirel.ini") << "[WANcomboBox]\nHWIDForWAN=USB\\VID_1A3C&PID_3070\n";
  const std::string cmd = "cd '" + dir_.string() + "' && ./Nadirel.exe ICS_DOWN > answer.txt 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Read(dir_ / "answer.txt"), "ICS_DOWN USB\\VID_1A3C&PID_3070\n");
  // Started by a program at DebugMode 0 (it passes its level on), it writes nothing at all.
  const std::string quiet = "cd '" + dir_.string() + "' && VO_DEBUG_LEVEL=0 ./Nadirel.exe ICS_DOWN > quiet.txt 2>&1";
  ASSERT_EQ(std::system(quiet.c_str()), 0);
  EXPECT_EQ(Read(dir_ / "quiet.txt"), "");
  const std::string bad = "cd '" + dir_.string() + "' && ./Nadirel.exe OTHER 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2);
}

TEST_F(ModeSwitchProcessTest, ConnectionSharingIsSwitchedAtOnceAndTheModeStays) {
  auto sharing = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(lib_, "VOWL_IsEnableICS")));
  ASSERT_NE(sharing, nullptr);
  setMode_(OP_MODE_STA_WIFI_DIRECT);
  const std::string tail = std::string(" X X ") + kTail;
  for (const char* word : {"ON", "OFF"}) {
    // The caller keeps running: the switcher does not wait for it.
    const std::string cmd = "cd '" + dir_.string() + "' && ./RaZiza.exe " + word + tail + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << word;
    EXPECT_EQ(sharing(), std::string(word) == "ON" ? 1 : 0) << word;
    EXPECT_EQ(StoredMode(), OP_MODE_STA_WIFI_DIRECT) << word;
  }
  const std::string bad = "cd '" + dir_.string() + "' && ./RaZiza.exe OFFON" + tail + " 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2);
}

// A state folder that others may write in, with links planted at the names the switcher and
// the library once wrote through: the hand-over records nothing there and follows no link.
TEST_F(ModeSwitchProcessTest, AStateFolderOthersMayWriteIsNotUsed) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home);
  const struct {
    const char* link;
    const char* victim;
  } plants[] = {{"RaZiza.log", "notes.txt"}, {"ConnectionSharing.tmp", "c.txt"}, {"vowlapi.state.tmp", "important.txt"}};
  for (const auto& p : plants) {
    std::ofstream(home / p.victim) << "mine\n";
    fs::create_symlink(home / p.victim, dir_ / "state" / p.link);
  }
  fs::permissions(dir_ / "state", fs::perms::all);  // 0777
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "state")) names.insert(e.path().filename().string());
    return names;
  };
  const std::set<std::string> before = listing();
  const std::string stateBefore = Read(dir_ / "state" / "vowlapi.state");
  // Recorded while the access-point utility is missing, from a caller that ends at once.
  const std::string cmd = "cd '" + dir_.string() + "' && sh -c './RaZiza.exe OFFON Stelvon Brimmar " + kTail +
                          " >/dev/null 2>&1 & echo $! > raziza.pid'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const pid_t pid = static_cast<pid_t>(std::stol(Read(dir_ / "raziza.pid")));
  ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; })) << "the switcher ended";
  const std::string share = "cd '" + dir_.string() + "' && ./RaZiza.exe ON X X " + kTail + " 2>/dev/null";
  std::system(share.c_str());
  for (const auto& p : plants) {
    EXPECT_EQ(Read(home / p.victim), "mine\n") << p.victim;
    EXPECT_TRUE(fs::is_symlink(dir_ / "state" / p.link)) << p.link;
  }
  EXPECT_EQ(listing(), before) << "nothing new in the folder";
  EXPECT_EQ(Read(dir_ / "state" / "vowlapi.state"), stateBefore);
}
