// The simulated library's own files: the state directory is used only when it is the
// user's own, temporary files are never reached through a planted link, an export into a
// shared folder writes nothing but its target, and two processes writing the shared state
// lose nothing of each other's.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "vosim.h"
#include "winapi_ext.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

WLANPROFILE Profile(const std::string& name) {
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  snprintf(p.strProfileName, sizeof p.strProfileName, "%s", name.c_str());
  p.SSID.SsidLength = 11;
  memcpy(p.SSID.Ssid, "CorvaneHome", 11);
  p.enumNetworkType = Ndis802_11Infrastructure;
  p.enumAuthenMode = Ndis802_11AuthModeWPA2PSK;
  p.enumEncryStatus = Ndis802_11Encryption3Enabled;
  p.nPskKeyLen = 12;
  memcpy(p.chPskKey, "corvane-home", 12);
  return p;
}

std::vector<std::string> ProfileNames() {
  int n = 0;
  VOWL_ReadProfileList(nullptr, &n);
  std::vector<WLANPROFILE> list(static_cast<size_t>(std::max(n, 1)));
  VOWL_ReadProfileList(list.data(), &n);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.emplace_back(list[static_cast<size_t>(i)].strProfileName);
  return names;
}

class SimStateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vosim-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    state_ = root_ + "/state";
    victim_ = root_ + "/home";
    ASSERT_EQ(mkdir(state_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(victim_.c_str(), 0700), 0);
    // A writer started by TwoWriterProcessesLoseNothing works in the state it was given.
    const char* given = getenv("VOSIM_TEST_WRITER") ? getenv("VOSIM_STATE_DIR") : nullptr;
    setenv("VOSIM_STATE_DIR", given ? given : state_.c_str(), 1);
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    unsetenv("VOSIM_SCENARIO");
    // A writer starts as a program does, from what is stored (a reset would store defaults).
    if (given) ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    else Start();
  }
  void TearDown() override {
    SIM_WaitIdle(5000);
    VoFile_SetOwnerForTests(-1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static void Start() {
    SIM_Reset();
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  }
  // A file of the user's own that a planted link points at.
  std::string Victim(const std::string& name, const std::string& text) {
    const std::string path = victim_ + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), 0644);
    return path;
  }
  static void ExpectUntouched(const std::string& path, const std::string& text) {
    EXPECT_EQ(Read(path), text) << path;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << path;
  }
  std::string root_, state_, victim_;
};

TEST_F(SimStateFiles, AStateDirectoryThatIsNotTheUsersOwnIsRefusedAndNothingIsWritten) {
  const std::string good = root_ + "/good";
  ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
  struct Case {
    const char* what;
    mode_t mode;
    bool otherOwner, link;
    const char* why;
  } cases[] = {
      {"another user's", 0700, true, false, "belongs to another user"},
      {"group-writable", 0770, false, false, "can be written by other users"},
      {"world-writable", 0777, false, false, "can be written by other users"},
      {"world-writable, sticky", 01777, false, false, "can be written by other users"},
      {"a symbolic link", 0700, false, true, "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = root_ + "/" + c.what;
    if (c.link) {
      ASSERT_EQ(symlink(good.c_str(), dir.c_str()), 0);
    } else {
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
      ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    }
    setenv("VOSIM_STATE_DIR", dir.c_str(), 1);
    VoFile_SetOwnerForTests(c.otherOwner ? static_cast<long>(getuid()) + 1 : -1);
    char d[512], why[1024];
    EXPECT_FALSE(VoState_Directory(d, sizeof d, why, sizeof why));
    EXPECT_NE(strstr(why, c.why), nullptr) << why;
    Start();
    WLANPROFILE p = Profile("Home");
    VOWL_WriteProfile("Home", &p);
    SIM_SetConnectionSharing(TRUE);
    char e[1024] = {};
    SIM_LastError(e, sizeof e);
    EXPECT_NE(strstr(e, c.why), nullptr) << "the user is told why: " << e;
    EXPECT_TRUE(Names(dir).empty()) << "nothing written into " << dir;
    EXPECT_TRUE(Names(good).empty()) << "nothing written through the link";
  }
  // Another user's folder for real, where the tests may hand one over.
  if (geteuid() == 0) {
    VoFile_SetOwnerForTests(-1);
    const std::string dir = root_ + "/nobody's";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    setenv("VOSIM_STATE_DIR", dir.c_str(), 1);
    Start();
    WLANPROFILE p = Profile("Home");
    VOWL_WriteProfile("Home", &p);
    EXPECT_TRUE(Names(dir).empty());
  }
  // The user's own folder is used.
  VoFile_SetOwnerForTests(-1);
  setenv("VOSIM_STATE_DIR", good.c_str(), 1);
  Start();
  WLANPROFILE p = Profile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(Names(good).count("vowlapi.state"));
}

TEST_F(SimStateFiles, LinksPlantedAtTemporaryAndLogNamesAreNotFollowed) {
  struct Plant {
    const char* name;
    const char* victim;
  } plants[] = {
      {"vowlapi.state.tmp", "important.txt"},
      {"ConnectionSharing.tmp", "c.txt"},
      {"WapiCerts.tmp", "w.txt"},
      {"VoMediaServer.state.tmp", "m.txt"},
      {"RaZiza.log", "notes.txt"},
  };
  std::vector<std::string> victims;
  for (const Plant& p : plants) {
    victims.push_back(Victim(p.victim, std::string("mine: ") + p.victim + "\n"));
    ASSERT_EQ(symlink(victims.back().c_str(), (state_ + "/" + p.name).c_str()), 0);
  }
  WLANPROFILE p = Profile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  ASSERT_TRUE(SIM_SetConnectionSharing(TRUE));
  const std::string line = "handed over\n";
  EXPECT_FALSE(VoFile_Append((state_ + "/RaZiza.log").c_str(), line.data(), line.size(), 0600))
      << "a log that is a link is not appended to";
  for (size_t i = 0; i < victims.size(); ++i) ExpectUntouched(victims[i], std::string("mine: ") + plants[i].victim + "\n");
  // What was written went to files of their own, mode 0600, and no temporary file is left.
  for (const char* name : {"vowlapi.state", "ConnectionSharing"}) {
    struct stat st;
    ASSERT_EQ(lstat((state_ + "/" + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  for (const auto& n : Names(state_)) EXPECT_NE(n[0], '.') << "a temporary file was left: " << n;
  EXPECT_EQ(ProfileNames(), std::vector<std::string>{"Home"});
  ASSERT_EQ(SIM_ReloadState(), 1);
  EXPECT_EQ(ProfileNames(), std::vector<std::string>{"Home"});
}

TEST_F(SimStateFiles, ExportIntoASharedFolderWritesOnlyItsTarget) {
  WLANPROFILE p = Profile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string shared = root_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string notes = Victim("notes.txt", "my notes\n");
  const std::string target = shared + "/profile.prof";
  ASSERT_EQ(symlink(notes.c_str(), (target + ".tmp").c_str()), 0);

  ASSERT_EQ(VOWL_ExportProfile("Home", target.c_str()), VOWL_ERROR_SUCCESS);
  ExpectUntouched(notes, "my notes\n");
  EXPECT_NE(Read(target).find("Profile="), std::string::npos);
  struct stat st;
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the key";
  EXPECT_EQ(Names(shared), (std::set<std::string>{"profile.prof", "profile.prof.tmp"}));

  // A failed export leaves nothing behind: the target is a folder.
  const std::string folder = shared + "/taken.prof";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(VOWL_ExportProfile("Home", folder.c_str()), 0);
  EXPECT_EQ(Names(shared), (std::set<std::string>{"profile.prof", "profile.prof.tmp", "taken.prof"}));
}

// Run only as a child of TwoWriterProcessesLoseNothing: adds VOSIM_TEST_WRITER_COUNT
// profiles named after VOSIM_TEST_WRITER, and halfway one named "Both".
TEST_F(SimStateFiles, DISABLED_Writer) {
  const char* tag = getenv("VOSIM_TEST_WRITER");
  const char* count = getenv("VOSIM_TEST_WRITER_COUNT");
  ASSERT_TRUE(tag && count);
  for (int i = 0; i < atoi(count); ++i) {
    const std::string name = std::string(tag) + "-" + std::to_string(i);
    WLANPROFILE p = Profile(name);
    ASSERT_EQ(VOWL_WriteProfile(name.c_str(), &p), VOWL_ERROR_SUCCESS) << name;
    if (i == atoi(count) / 2) {  // one name both writers add, each with its own key
      WLANPROFILE both = Profile("Both");
      memcpy(both.chPskKey, tag, 1);
      ASSERT_EQ(VOWL_WriteProfile("Both", &both), VOWL_ERROR_SUCCESS);
    }
  }
}

TEST_F(SimStateFiles, TwoWriterProcessesLoseNothing) {
  WLANPROFILE p = Profile("Before");
  ASSERT_EQ(VOWL_WriteProfile("Before", &p), VOWL_ERROR_SUCCESS);
  const int kEach = 40;
  std::vector<pid_t> pids;
  for (const char* tag : {"A", "B"}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "VOSIM_TEST_WRITER", 17) != 0 && strncmp(*e, "VOSIM_STATE_DIR=", 16) != 0) env.emplace_back(*e);
    env.push_back(std::string("VOSIM_TEST_WRITER=") + tag);
    env.push_back("VOSIM_TEST_WRITER_COUNT=" + std::to_string(kEach));
    env.push_back("VOSIM_STATE_DIR=" + state_);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SimStateFiles.DISABLED_Writer";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << pid << " failed";
  }
  // This process held the state from before the writers; a change of its own now keeps
  // all they stored.
  ASSERT_EQ(VOWL_DeleteProfile("Before", FALSE), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(SIM_ReloadState(), 1);
  std::vector<std::string> names = ProfileNames();
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"Both"};
  for (const char* tag : {"A", "B"})
    for (int i = 0; i < kEach; ++i) expected.push_back(std::string(tag) + "-" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const auto& n : Names(state_)) EXPECT_NE(n[0], '.') << "a temporary file was left: " << n;
}

}  // namespace
