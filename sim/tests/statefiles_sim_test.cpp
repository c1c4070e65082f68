// The files kept in the state directory: the directory is used only when it is the user's
// own, every stored name follows one rule (never read or written through a link, a folder or
// a FIFO; a damaged line costs itself alone; any line end), temporary files are never reached
// through a planted link, an export into a shared folder writes nothing but its target, and
// two processes writing the shared state lose nothing of each other's.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VoCertMgr.h"
#include "VoWLAPI.h"
#include "sim_events.h"
#include "testcerts.h"
#include "vosim.h"
#include "winapi_ext.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {


std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}



using simtest::HomeProfile;
using simtest::ProfileNames;
using simtest::ReadText;
using simtest::ShownBoxes;

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t + "\n";
  return out;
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
    VoStore_FailReadsForTests(nullptr, 0);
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
    EXPECT_EQ(ReadText(path), text) << path;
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
    const char* spelt;  // what follows the folder's name in VOSIM_STATE_DIR
  } cases[] = {
      {"another user's", 0700, true, false, "belongs to another user", ""},
      {"group-writable", 0770, false, false, "can be written by other users", ""},
      {"world-writable", 0777, false, false, "can be written by other users", ""},
      {"world-writable, sticky", 01777, false, false, "can be written by other users", ""},
      {"a symbolic link", 0700, false, true, "symbolic link", ""},
      // The folder is looked at as it will be opened, however its path is spelt.
      {"a symbolic link, spelt link-dot", 0700, false, true, "symbolic link", "/."},
      {"a symbolic link, spelt link-dot-slash", 0700, false, true, "symbolic link", "/./"},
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
    setenv("VOSIM_STATE_DIR", (dir + c.spelt).c_str(), 1);
    VoFile_SetOwnerForTests(c.otherOwner ? static_cast<long>(getuid()) + 1 : -1);
    char d[512], why[1024];
    EXPECT_FALSE(VoState_Directory(d, sizeof d, why, sizeof why));
    EXPECT_NE(strstr(why, c.why), nullptr) << why;
    // At trace level 0 too, the refusal goes to standard error, besides the box.
    static const volatile int32_t kNone = 0;
    static std::string written;
    written.clear();
    VoTrace_BindLevel(&kNone);
    VoDebug_SetSink([](const char* line, void*) { written += line; }, nullptr);
    Start();
    WLANPROFILE p = HomeProfile("Home");
    VOWL_WriteProfile("Home", &p);
    SIM_SetConnectionSharing(TRUE);
    VoDebug_SetSink(nullptr, nullptr);
    VoTrace_BindLevel(nullptr);
    EXPECT_NE(written.find("cannot keep its settings: the folder " + dir), std::string::npos) << "[" << written << "]";
    EXPECT_NE(written.find(c.why), std::string::npos) << written;
    EXPECT_NE(Joined(ShownBoxes()).find(c.why), std::string::npos);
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
    WLANPROFILE p = HomeProfile("Home");
    VOWL_WriteProfile("Home", &p);
    EXPECT_TRUE(Names(dir).empty());
  }
  // The user's own folder is used.
  VoFile_SetOwnerForTests(-1);
  setenv("VOSIM_STATE_DIR", good.c_str(), 1);
  Start();
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(Names(good).count("vowlapi.state"));
}

// A state folder that stops being usable while the program runs: the box says what becomes
// of the changes, and they are written with the next change once the folder can be written.
TEST_F(SimStateFiles, ChangesMadeWhileTheFolderCannotBeUsedAreWrittenOnceItCan) {
  WLANPROFILE p = HomeProfile("Before");
  ASSERT_EQ(VOWL_WriteProfile("Before", &p), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(chmod(state_.c_str(), 0770), 0);
  p = HomeProfile("Meanwhile");
  EXPECT_EQ(VOWL_WriteProfile("Meanwhile", &p), VOWL_ERROR_SUCCESS) << "kept while the program runs";
  const std::string boxes = Joined(ShownBoxes());
  EXPECT_NE(boxes.find("cannot keep its settings"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("written with the next change once the folder can be written"), std::string::npos) << boxes;
  EXPECT_EQ(boxes.find("lost when the program ends"), std::string::npos) << boxes;

  ASSERT_EQ(chmod(state_.c_str(), 0700), 0);
  p = HomeProfile("After");
  ASSERT_EQ(VOWL_WriteProfile("After", &p), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(SIM_ReloadState(), 1);
  const std::vector<std::string> names = ProfileNames();
  for (const char* n : {"Before", "Meanwhile", "After"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n << " was not written";
}

// Every name kept in the state folder, crossed with what may be found at it.  Something that
// is not the user's own file (a link to a file outside, a folder, a FIFO) is set aside whole,
// never read or written through; a damaged line costs itself alone, kept beside the file (and
// never through a link at the ".bad" name); CR-only line ends are read as line ends.  Nothing
// outside the state folder changes, every other entry survives, and the user is told.
TEST_F(SimStateFiles, EveryStoredNameFollowsOneRule) {
  // The certificate library, loaded as the programs load it, and certificates to install.
  vosim::testcerts::Factory certs(root_ + "/certs");
  const std::string as = certs.SelfSigned("as.cer", "Test AS");
  const std::string user1 = certs.Issued("u1.cer", "Station One", "as.cer");
  const std::string user2 = certs.Issued("u2.cer", "Station Two", "as.cer");
  const std::string user3 = certs.Issued("u3.cer", "Station Three", "as.cer");
  const char* bin = getenv("VO_BIN_DIR");
  HMODULE certLib = LoadLibraryA((std::string(bin ? bin : ".") + "/VoCertMgr.dll").c_str());
  ASSERT_NE(certLib, nullptr);
  using InstallFn = int (*)(void*, const char*, const char*);
  using GetFn = int (*)(void*);
  auto install = VoProcAs<InstallFn>(GetProcAddress(certLib, "VoCertMgr_WriteUserASCert"));
  auto getCerts = VoProcAs<GetFn>(GetProcAddress(certLib, "VoCertMgr_GetCert"));
  ASSERT_TRUE(install && getCerts);
  auto certStore = std::make_unique<WAPI_CERT_STORE>();
  auto path256 = [](std::string p) {
    p.resize(256, '\0');
    return p;
  };
  auto registryValue = [](const char* name) {
    HKEY k;
    DWORD v = 0, size = sizeof v;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Test", 0, KEY_READ, &k) != ERROR_SUCCESS) return -1L;
    const LONG r = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? static_cast<long>(v) : -1L;
  };
  auto driverPath = [] {
    char sys[MAX_PATH];
    const DWORD n = GetSystemDirectoryA(sys, sizeof sys);
    for (const auto& name : Names(std::string(sys, n) + "/drivers"))
      if (name.find(".bad") == std::string::npos) return std::string(sys, n) + "/drivers/" + name;
    return std::string();
  };

  // Each store: its file, how its entries read, and a line damaged as an editor or a crash
  // may leave it (none for the driver file, which is not made of lines) with the entry the
  // user is told of.
  struct Store {
    const char* name;
    std::function<std::string()> path, entries;
    std::string damagedLines, entry;
  };
  const std::vector<Store> stores = {
      {"state", [&] { return state_ + "/vowlapi.state"; },
       [] {
         std::string out;
         for (const auto& n : ProfileNames()) out += n + ",";
         return out;
       },
       "Profile=ZZ\n", "a profile (line "},
      {"WAPI store", [&] { return state_ + "/wapicerts.state"; },
       [&] {
         getCerts(certStore.get());
         std::string out;
         for (ULONG i = 0; i < certStore->nCertCount; ++i)
           out += std::string(certStore->certs[i].userCert.chSubject) + ",";
         return out;
       },
       "Entry=zz\n", "a certificate (line "},
      {"connection sharing", [&] { return state_ + "/ConnectionSharing"; },
       [] { return std::to_string(VOWL_IsEnableICS()); }, "maybe\n", "the connection sharing setting (line 2)"},
      {"registry store", [&] { return state_ + "/winreg"; },
       [&] { return std::to_string(registryValue("A")) + "," + std::to_string(registryValue("B")); },
       "V\tHKCU\\Software\\Test\tBroken\t4\n\x01\x02\xfe\xff junk\n",
       "the value \"Broken\" of HKCU\\Software\\Test (line "},
      {"driver file", driverPath,
       [&] {
         DWORD handle = 0;
         return std::to_string(GetFileVersionInfoSizeA(driverPath().c_str(), &handle) > 0);
       },
       "", ""},
  };
  enum Kind { kLink, kFolder, kFifo, kDamaged, kDamagedBadIsLink, kDamagedNoBadFree, kCrOnly };
  const std::pair<Kind, const char*> kinds[] = {{kLink, "a link to a file outside"},
                                                {kFolder, "a folder"},
                                                {kFifo, "a FIFO"},
                                                {kDamaged, "a damaged line"},
                                                {kDamagedBadIsLink, "a damaged line, a link at its .bad name"},
                                                {kDamagedNoBadFree, "a damaged line, every .bad name a link"},
                                                {kCrOnly, "CR-only line ends"}};
  // The names a damaged line may be kept at: ".bad", ".bad.2", ...
  auto badName = [](const std::string& path, int n) {
    return n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
  };
  const std::string outside = root_ + "/home";
  const std::string victim = Victim("notes.txt", "my notes\n");
  const std::string victimBad = Victim("old.txt", "old notes\n");
  int run = 0;
  for (const Store& store : stores) {
    for (const auto& [kind, kindName] : kinds) {
      const bool driver = store.damagedLines.empty();
      if (driver && (kind == kCrOnly || kind == kDamagedNoBadFree)) continue;
      SCOPED_TRACE(std::string(store.name) + ", " + kindName);
      // A state folder of its own, every store filled as the programs fill it.
      state_ = root_ + "/state" + std::to_string(++run);
      ASSERT_EQ(mkdir(state_.c_str(), 0700), 0);
      setenv("VOSIM_STATE_DIR", state_.c_str(), 1);
      Start();
      for (const char* name : {"Home", "Work"}) {
        WLANPROFILE p = HomeProfile(name);
        ASSERT_EQ(VOWL_WriteProfile(name, &p), VOWL_ERROR_SUCCESS);
      }
      ASSERT_EQ(install(certStore.get(), path256(user1).c_str(), path256(as).c_str()), VOCERT_OK);
      ASSERT_EQ(install(certStore.get(), path256(user2).c_str(), path256(as).c_str()), VOCERT_OK);
      ASSERT_TRUE(SIM_SetConnectionSharing(TRUE));
      HKEY k;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &k, nullptr),
                ERROR_SUCCESS);
      for (DWORD v : {1u, 2u})
        ASSERT_EQ(RegSetValueExA(k, v == 1 ? "A" : "B", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  ERROR_SUCCESS);
      RegCloseKey(k);
      std::map<std::string, std::string> before;
      for (const Store& s : stores) before[s.name] = s.entries();
      ASSERT_EQ(before["state"], "Home,Work,");
      ASSERT_EQ(before["WAPI store"], "CN = Station One,CN = Station Two,");
      ASSERT_EQ(before["connection sharing"], "1");
      ASSERT_EQ(before["registry store"], "1,2");
      ASSERT_EQ(before["driver file"], "1");
      ShownBoxes();

      const std::string path = store.path();
      const std::string text = ReadText(path);
      switch (kind) {
        case kLink:
          ASSERT_EQ(unlink(path.c_str()), 0);
          ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
          break;
        case kFolder:
          ASSERT_EQ(unlink(path.c_str()), 0);
          ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
          std::ofstream(path + "/inside") << "kept\n";
          break;
        case kFifo:
          ASSERT_EQ(unlink(path.c_str()), 0);
          ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
          break;
        case kDamagedNoBadFree:
          for (int n = 2; n < 20; ++n) ASSERT_EQ(symlink(victimBad.c_str(), badName(path, n).c_str()), 0);
          [[fallthrough]];
        case kDamagedBadIsLink:
          ASSERT_EQ(symlink(victimBad.c_str(), (path + ".bad").c_str()), 0);
          [[fallthrough]];
        case kDamaged:
          if (driver) std::ofstream(path, std::ios::trunc) << "not a driver";
          else std::ofstream(path, std::ios::app) << store.damagedLines;
          break;
        case kCrOnly: {
          std::string cr = text;
          std::replace(cr.begin(), cr.end(), '\n', '\r');
          std::ofstream(path, std::ios::trunc | std::ios::binary) << cr;
          break;
        }
      }

      // The programs start again and read every store.
      SIM_ReloadState();
      ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
      std::map<std::string, std::string> after;
      for (const Store& s : stores) after[s.name] = s.entries();
      const std::string told = Joined(ShownBoxes());
      // Every other store, and every good entry of a store with a damaged line, survives.
      for (const Store& s : stores) {
        if (s.name == store.name && kind < kDamaged) continue;  // set aside whole
        EXPECT_EQ(after[s.name], before[s.name]) << s.name;
      }
      const std::string kept = path + (kind == kDamagedBadIsLink ? ".bad.2" : ".bad");
      struct stat st;
      switch (kind) {
        case kLink:
        case kFolder:
        case kFifo: {
          // Set aside whole, as it was; the user is told what it was and where it is.
          EXPECT_EQ(lstat(kept.c_str(), &st), 0) << told;
          const mode_t type = kind == kLink ? S_IFLNK : kind == kFolder ? S_IFDIR : S_IFIFO;
          EXPECT_EQ(st.st_mode & S_IFMT, type);
          const char* what = kind == kLink ? "a symbolic link" : kind == kFolder ? "a folder" : "not a regular file";
          EXPECT_NE(told.find(what), std::string::npos) << told;
          EXPECT_NE(told.find("kept as " + kept), std::string::npos) << told;
          break;
        }
        case kDamaged:
        case kDamagedBadIsLink:
          if (driver) {
            EXPECT_EQ(ReadText(kept), "not a driver");
            EXPECT_NE(told.find("kept as " + kept), std::string::npos) << told;
          } else {
            EXPECT_NE(ReadText(kept).find(store.damagedLines), std::string::npos) << ReadText(kept);
            EXPECT_EQ(ReadText(path).find(store.damagedLines), std::string::npos) << "taken out of the file";
            EXPECT_NE(told.find(store.entry), std::string::npos) << told;
            EXPECT_NE(told.find("kept in " + kept), std::string::npos) << told;
          }
          break;
        case kDamagedNoBadFree:
          // Nowhere to keep it: the damaged line stays in its file, and the user hears so.
          EXPECT_NE(ReadText(path).find(store.damagedLines), std::string::npos) << ReadText(path);
          EXPECT_NE(told.find(store.entry), std::string::npos) << told;
          EXPECT_NE(told.find("so they stay in it"), std::string::npos) << told;
          break;
        case kCrOnly:
          EXPECT_EQ(told, "") << "nothing was damaged";
          EXPECT_NE(lstat((path + ".bad").c_str(), &st), 0);
          break;
      }

      // Every store is written again: still nothing outside the state folder changes.
      WLANPROFILE later = HomeProfile("Later");
      EXPECT_EQ(VOWL_WriteProfile("Later", &later), VOWL_ERROR_SUCCESS);
      EXPECT_TRUE(SIM_SetConnectionSharing(FALSE));
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &k, nullptr),
                ERROR_SUCCESS);
      const DWORD three = 3;
      EXPECT_EQ(RegSetValueExA(k, "C", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4), ERROR_SUCCESS);
      RegCloseKey(k);
      EXPECT_EQ(install(certStore.get(), path256(user3).c_str(), path256(as).c_str()), VOCERT_OK);
      EXPECT_EQ(getCerts(certStore.get()), 1);
      // A damaged line that could not be kept is written back with its store, never lost.
      if (kind == kDamagedNoBadFree) {
        EXPECT_NE(ReadText(path).find(store.damagedLines), std::string::npos) << ReadText(path);
        for (int n = 1; n < 20; ++n) unlink(badName(path, n).c_str());
      }
      ExpectUntouched(victim, "my notes\n");
      ExpectUntouched(victimBad, "old notes\n");
      EXPECT_EQ(Names(outside), (std::set<std::string>{"notes.txt", "old.txt"}));
      if (kind == kDamagedBadIsLink) unlink((path + ".bad").c_str());
    }
  }
  FreeLibrary(certLib);
}

// The user's own stored file that cannot be read for a passing reason (an I/O error) is
// neither set aside nor stored over: it stays as it is and the user is told.  A change made
// meanwhile is refused by every store alike; once the file reads again, every entry it held
// is back.
TEST_F(SimStateFiles, AFileThatCannotBeReadNowIsLeftAsItIsUntilItIsRead) {
  vosim::testcerts::Factory certs(root_ + "/certs");
  const std::string as = certs.SelfSigned("as.cer", "Test AS");
  const std::string user1 = certs.Issued("u1.cer", "Station One", "as.cer");
  const std::string user2 = certs.Issued("u2.cer", "Station Two", "as.cer");
  const char* bin = getenv("VO_BIN_DIR");
  HMODULE certLib = LoadLibraryA((std::string(bin ? bin : ".") + "/VoCertMgr.dll").c_str());
  ASSERT_NE(certLib, nullptr);
  auto install = VoProcAs<int (*)(void*, const char*, const char*)>(GetProcAddress(certLib, "VoCertMgr_WriteUserASCert"));
  auto getCerts = VoProcAs<int (*)(void*)>(GetProcAddress(certLib, "VoCertMgr_GetCert"));
  ASSERT_TRUE(install && getCerts);
  auto certStore = std::make_unique<WAPI_CERT_STORE>();
  auto installAs = [&](const std::string& user) {
    std::string u = user, a = as;
    u.resize(256, '\0');
    a.resize(256, '\0');
    return install(certStore.get(), u.c_str(), a.c_str());
  };
  auto setValue = [](const char* name, DWORD v) {
    HKEY k;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &k, nullptr);
    if (r != ERROR_SUCCESS) return r;
    r = RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(k);
    return r;
  };
  auto value = [](const char* name) {
    HKEY k;
    DWORD v = 0, size = sizeof v;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Test", 0, KEY_READ, &k) != ERROR_SUCCESS) return -1L;
    const LONG r = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? static_cast<long>(v) : -1L;
  };
  struct Store {
    const char* name;
    const char* file;
    std::function<void()> fill, change;
    std::function<std::string()> entries;
    std::string before, after;
  };
  const std::vector<Store> stores = {
      {"state", "vowlapi.state",
       [] {
         WLANPROFILE p = HomeProfile("Home");
         ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
       },
       [] {
         WLANPROFILE p = HomeProfile("Later");
         EXPECT_NE(VOWL_WriteProfile("Later", &p), VOWL_ERROR_SUCCESS);  // refused, as every store does
       },
       [] {
         auto names = ProfileNames();
         std::sort(names.begin(), names.end());
         std::string out;
         for (const auto& n : names) out += n + ",";
         return out;
       },
       "Home,", "Home,"},
      {"WAPI store", "wapicerts.state", [&] { ASSERT_EQ(installAs(user1), VOCERT_OK); },
       [&] { EXPECT_NE(installAs(user2), VOCERT_OK); },
       [&] {
         getCerts(certStore.get());
         std::string out;
         for (ULONG i = 0; i < certStore->nCertCount; ++i)
           out += std::string(certStore->certs[i].userCert.chSubject) + ",";
         return out;
       },
       "CN = Station One,", "CN = Station One,"},
      {"connection sharing", "ConnectionSharing", [] { ASSERT_TRUE(SIM_SetConnectionSharing(TRUE)); },
       [] { EXPECT_FALSE(SIM_SetConnectionSharing(FALSE)); }, [] { return std::to_string(VOWL_IsEnableICS()); }, "1",
       "1"},
      {"registry store", "winreg", [&] { ASSERT_EQ(setValue("A", 1), ERROR_SUCCESS); },
       [&] { EXPECT_NE(setValue("B", 2), ERROR_SUCCESS); },
       [&] { return std::to_string(value("A")) + "," + std::to_string(value("B")); }, "1,-1", "1,-1"},
  };
  int run = 0;
  for (const Store& store : stores) {
    SCOPED_TRACE(store.name);
    state_ = root_ + "/unread" + std::to_string(++run);
    ASSERT_EQ(mkdir(state_.c_str(), 0700), 0);
    setenv("VOSIM_STATE_DIR", state_.c_str(), 1);
    Start();
    store.fill();
    ASSERT_EQ(store.entries(), store.before);
    ShownBoxes();
    const std::string path = state_ + "/" + store.file, text = ReadText(path);
    ASSERT_FALSE(text.empty());

    // The program starts again, reads its stores and makes a change, while the file fails.
    VoStore_FailReadsForTests(path.c_str(), EIO);
    SIM_ReloadState();
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    store.entries();
    store.change();
    store.entries();
    const std::string told = Joined(ShownBoxes());
    EXPECT_NE(told.find("cannot be read now (" + std::string(strerror(EIO)) + ")"), std::string::npos) << told;
    EXPECT_NE(told.find(path + " is left as it is"), std::string::npos) << told;
    EXPECT_EQ(ReadText(path), text) << "stored over while unread";
    EXPECT_EQ(Names(state_).count(std::string(store.file) + ".bad"), 0u) << "set aside";

    // It reads again: every entry is back, and what the process kept is stored.
    VoStore_FailReadsForTests(nullptr, 0);
    EXPECT_EQ(store.entries(), store.after);
    SIM_ReloadState();
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(store.entries(), store.after) << "as the file holds it";
  }
  FreeLibrary(certLib);
}

// A NUL byte inside a line (a write cut short, a disk's damage) makes the line damaged: it is
// not read as the number before the NUL, is kept beside the file and is taken out of it.
TEST_F(SimStateFiles, ALineWithANulByteIsADamagedLine) {
  CCX2_CONTROL c{};
  c.word = 5;
  ADVANCE_CONFIG_DATA a{};
  ASSERT_EQ(VOWL_ReadAdvanceCfgData(&a), 1);
  a.CCX2Control.word = 5;
  ASSERT_EQ(VOWL_WriteAdvanceCfgData(a), 1);
  const std::string path = state_ + "/vowlapi.state";
  std::ofstream(path, std::ios::app | std::ios::binary) << std::string("CCX2=99\0garbage\n", 16);
  ShownBoxes();
  SIM_ReloadState();
  ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_ReadCCX2Cont(&c), 1);
  EXPECT_EQ(c.word, 5u) << "the line before it holds the value";
  const std::string told = Joined(ShownBoxes());
  EXPECT_NE(told.find("the setting CCX2 (line"), std::string::npos) << told;
  EXPECT_NE(ReadText(path + ".bad").find(std::string("CCX2=99\0garbage\n", 16)), std::string::npos);
  EXPECT_EQ(ReadText(path).find('\0'), std::string::npos) << ReadText(path);
  EXPECT_NE(ReadText(path).find("CCX2=5\n"), std::string::npos) << ReadText(path);
}

// The driver file is read, set aside and written under the state folder's lock: while
// another process of the user holds it, a damaged driver file stays as it is, and it is
// mended once the lock is given back.
TEST_F(SimStateFiles, TheDriverFileIsMendedUnderTheFoldersLock) {
  char sys[MAX_PATH];
  const DWORD n = GetSystemDirectoryA(sys, sizeof sys);
  std::string driver;
  for (const auto& name : Names(std::string(sys, n) + "/drivers"))
    if (name.find(".bad") == std::string::npos) driver = std::string(sys, n) + "/drivers/" + name;
  ASSERT_FALSE(driver.empty());
  std::ofstream(driver, std::ios::trunc) << "not a driver";
  // The lock as another process takes it: flock on the folder, through a descriptor of its own.
  const int fd = open(state_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  struct stat dirStat;
  ASSERT_EQ(fstat(fd, &dirStat), 0);
  std::atomic<bool> done{false};
  std::thread start([&] {
    VOWL_Initial("Corvane", nullptr);
    done = true;
  });
  // Until the program waits for the lock (the kernel lists it as blocked on the folder), or ends.
  const std::string blocked = ":" + std::to_string(dirStat.st_ino) + " ";
  bool waits = false;
  for (int i = 0; i < 1000 && !waits && !done; ++i) {
    const std::string locks = ReadText("/proc/locks");
    std::istringstream lines(locks);
    for (std::string l; std::getline(lines, l);)
      waits = waits || (l.find("-> FLOCK") != std::string::npos && l.find(blocked) != std::string::npos);
    if (!waits) usleep(10000);
  }
  EXPECT_TRUE(waits) << "the program did not wait for the folder's lock";
  EXPECT_EQ(ReadText(driver), "not a driver") << "mended without the folder's lock";
  flock(fd, LOCK_UN);
  close(fd);
  start.join();
  EXPECT_EQ(ReadText(driver + ".bad"), "not a driver");
  DWORD handle = 0;
  EXPECT_GT(GetFileVersionInfoSizeA(driver.c_str(), &handle), 0u);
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
  WLANPROFILE p = HomeProfile("Home");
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
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string shared = root_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string notes = Victim("notes.txt", "my notes\n");
  const std::string target = shared + "/profile.prof";
  ASSERT_EQ(symlink(notes.c_str(), (target + ".tmp").c_str()), 0);

  ASSERT_EQ(VOWL_ExportProfile("Home", target.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  ExpectUntouched(notes, "my notes\n");
  EXPECT_NE(ReadText(target).find("Profile="), std::string::npos);
  struct stat st;
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the key";
  EXPECT_EQ(Names(shared), (std::set<std::string>{"profile.prof", "profile.prof.tmp"}));

  // A failed export leaves nothing behind: the target is a folder.
  const std::string folder = shared + "/taken.prof";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(VOWL_ExportProfile("Home", folder.c_str(), nullptr), 0);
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
    WLANPROFILE p = HomeProfile(name);
    ASSERT_EQ(VOWL_WriteProfile(name.c_str(), &p), VOWL_ERROR_SUCCESS) << name;
    if (i == atoi(count) / 2) {  // one name both writers add, each with its own key
      WLANPROFILE both = HomeProfile("Both");
      memcpy(both.chPskKey, tag, 1);
      ASSERT_EQ(VOWL_WriteProfile("Both", &both), VOWL_ERROR_SUCCESS);
    }
  }
}

TEST_F(SimStateFiles, TwoWriterProcessesLoseNothing) {
  WLANPROFILE p = HomeProfile("Before");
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

namespace {

std::string HexOf(const void* data, size_t size) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char b = static_cast<const unsigned char*>(data)[i];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string BadName(const std::string& path, int n) {
  return n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
}

}  // namespace

// A damaged line goes to the first ".bad" name that takes it, past a file the user may not
// write (another user's); when none takes it, the user is told once that it stays in the
// file, also after a change made elsewhere has moved it to another line.
TEST_F(SimStateFiles, DamagedLinesFindAFreeNameAndAreToldOnce) {
  // Another user's file: the superuser makes one, any other user makes one it may not write.
  auto foreign = [](const std::string& file) {
    return geteuid() == 0 ? chown(file.c_str(), 65534, 65534) : chmod(file.c_str(), 0400);
  };
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string path = state_ + "/vowlapi.state";
  std::ofstream(path, std::ios::app) << "Profile=ZZ\n";
  std::ofstream(BadName(path, 1)) << "someone else's\n";
  ASSERT_EQ(foreign(BadName(path, 1)), 0);
  ShownBoxes();
  SIM_ReloadState();
  EXPECT_EQ(ReadText(BadName(path, 1)), "someone else's\n");
  EXPECT_NE(ReadText(BadName(path, 2)).find("Profile=ZZ\n"), std::string::npos) << "not kept past the foreign file";
  EXPECT_EQ(ReadText(path).find("Profile=ZZ"), std::string::npos);
  ShownBoxes();

  // No name takes the next one: told once, however the file changes around it.
  ASSERT_EQ(foreign(BadName(path, 2)), 0);
  for (int n = 3; n < 20; ++n) ASSERT_EQ(mkdir(BadName(path, n).c_str(), 0700), 0);
  std::ofstream(path, std::ios::app) << "Profile=YY\n";
  SIM_ReloadState();
  std::string told = Joined(ShownBoxes());
  EXPECT_NE(told.find("so they stay in it"), std::string::npos) << told;
  for (int round = 0; round < 2; ++round) {
    // Another program stores a profile before it: the line moves down.
    std::string text = ReadText(path);
    const WLANPROFILE other = HomeProfile("Other" + std::to_string(round));
    text.insert(text.find("\nProfile=") + 1, "Profile=" + HexOf(&other, sizeof other) + "\n");
    std::ofstream(path, std::ios::trunc) << text;
    const auto names = ProfileNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Other" + std::to_string(round)), names.end());
    told = Joined(ShownBoxes());
    EXPECT_EQ(told.find("so they stay in it"), std::string::npos) << "told again:\n" << told;
    EXPECT_NE(ReadText(path).find("Profile=YY\n"), std::string::npos) << "the damaged line is lost";
  }
}

// Two profiles of one name in the file are two profiles: a merge with what another program
// stored keeps both.
TEST_F(SimStateFiles, ProfilesOfOneNameInTheFileSurviveAMerge) {
  const std::string path = state_ + "/vowlapi.state";
  WLANPROFILE a = HomeProfile("Twin"), b = HomeProfile("Twin");
  b.nPskKeyLen = 5;
  memcpy(b.chPskKey, "other", 5);
  std::ofstream(path, std::ios::app) << "Profile=" << HexOf(&a, sizeof a) << "\nProfile=" << HexOf(&b, sizeof b)
                                     << "\n";
  SIM_ReloadState();
  auto count = [](const std::vector<std::string>& names, const std::string& n) {
    return std::count(names.begin(), names.end(), n);
  };
  ASSERT_EQ(count(ProfileNames(), "Twin"), 2);
  // Another program adds one; this one adds one: both merge into the file.
  const WLANPROFILE theirs = HomeProfile("Theirs");
  std::ofstream(path, std::ios::app) << "Profile=" << HexOf(&theirs, sizeof theirs) << "\n";
  WLANPROFILE mine = HomeProfile("Mine");
  ASSERT_EQ(VOWL_WriteProfile("Mine", &mine), VOWL_ERROR_SUCCESS);
  SIM_ReloadState();
  const auto names = ProfileNames();
  EXPECT_EQ(count(names, "Twin"), 2);
  EXPECT_EQ(count(names, "Theirs"), 1);
  EXPECT_EQ(count(names, "Mine"), 1);
}

// While the state file cannot be read, the debug channel says so once, not at every call.
TEST_F(SimStateFiles, AFileThatCannotBeReadIsReportedOnceOnTheDebugChannel) {
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  static std::vector<std::string> lines;
  lines.clear();
  static const volatile int32_t level = 1;  // errors only
  VoTrace_BindLevel(&level);
  VoDebug_SetSink([](const char* line, void*) { lines.emplace_back(line ? line : ""); }, nullptr);
  VoStore_FailReadsForTests((state_ + "/vowlapi.state").c_str(), EIO);
  SIM_ReloadState();
  for (int i = 0; i < 5; ++i) {
    ProfileNames();
    WLANPROFILE later = HomeProfile("Later");
    EXPECT_NE(VOWL_WriteProfile("Later", &later), VOWL_ERROR_SUCCESS);
  }
  VoStore_FailReadsForTests(nullptr, 0);
  VoDebug_SetSink(nullptr, nullptr);
  VoTrace_BindLevel(nullptr);
  size_t said = 0;
  for (const auto& l : lines) said += l.find("cannot be read now") != std::string::npos;
  EXPECT_EQ(said, 1u) << Joined(lines);
  ShownBoxes();
}

// A key of one value given twice (a line added by hand): the last one stands, as it always
// did, and the one before it is kept beside the file and told, never dropped without a word
// by the next save.  Keys that are lists (profiles) keep every line.
TEST_F(SimStateFiles, AKeyGivenTwiceKeepsTheLastAndSetsTheOneBeforeAside) {
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string path = state_ + "/vowlapi.state";
  std::string text = ReadText(path);
  ASSERT_NE(text.find("\nOpMode=0\n"), std::string::npos) << text;
  std::ofstream(path, std::ios::app) << "OpMode=3\n";
  ShownBoxes();
  SIM_ReloadState();
  EXPECT_EQ(VOWL_QueryOPMode(), 3);
  EXPECT_NE(ReadText(BadName(path, 1)).find("OpMode=0\n"), std::string::npos) << "the line before is lost";
  const std::string told = Joined(ShownBoxes());
  EXPECT_NE(told.find("the setting OpMode (line 4; given again at line "), std::string::npos) << told;
  // A save keeps the value that stands, once.
  WLANPROFILE later = HomeProfile("Later");
  ASSERT_EQ(VOWL_WriteProfile("Later", &later), VOWL_ERROR_SUCCESS);
  text = ReadText(path);
  EXPECT_EQ(text.find("OpMode=0"), std::string::npos) << text;
  EXPECT_NE(text.find("OpMode=3\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("OpMode=3\n"), text.rfind("OpMode=3\n")) << text;
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Home", "Later"}));
}

// Whatever the state file becomes while the program runs (removed, a folder, a link, a FIFO),
// what the program holds is stored anew at its next call, with no change asked for; what
// stood at the name is kept beside it, and a box that says "stored anew" is true.
TEST_F(SimStateFiles, WhatTheProgramHoldsIsStoredAnewWhateverTheFileBecomes) {
  const std::string path = state_ + "/vowlapi.state";
  const struct {
    const char* what;
    std::function<void()> spoil;
    bool keptAside;
  } cases[] = {
      {"removed", [&] { fs::remove(path); }, false},
      {"a folder", [&] { fs::remove(path), fs::create_directory(path); }, true},
      {"a link", [&] { fs::remove(path), fs::create_symlink(Victim("linked", "theirs\n"), path); }, true},
      {"a FIFO", [&] { fs::remove(path), mkfifo(path.c_str(), 0600); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    WLANPROFILE p = HomeProfile("Home");
    ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
    ShownBoxes();
    c.spoil();
    EXPECT_EQ(ProfileNames(), std::vector<std::string>{"Home"});
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << "nothing stored";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(ReadText(path).find("\nProfile=" + HexOf(&p, sizeof p) + "\n"), std::string::npos) << ReadText(path);
    const std::string told = Joined(ShownBoxes());
    if (c.keptAside) {
      EXPECT_NE(told.find("the settings this program holds are stored anew"), std::string::npos) << told;
      EXPECT_TRUE(fs::exists(fs::symlink_status(BadName(path, 1)))) << "what stood there is not kept";
    }
    std::error_code ec;
    for (int n = 1; n < 4; ++n) fs::remove_all(BadName(path, n), ec);
  }
}

// Two processes of the library share the state file while it is damaged between their
// changes: every value either one set and neither took back stays in the file and in what
// both hold, whatever the file becomes, and no box says what is not so.
namespace {

// The damage done to the file before a step.
enum Damage { kNone, kCut, kFolder, kUnreadable, kRemoved, kReplaced, kLink, kDamagedLine, kKeyTwice, kNamesTaken };
const char* const kDamageNames[] = {"none",     "cut",  "folder",       "unreadable", "removed",
                                    "replaced", "link", "damaged line", "key twice",  "names taken"};

// One step: the damage (a cut at pick per mille of the file, moved off a line end), then who
// acts ('A', 'B', or '2': both at once) and what: 'a' adds a profile, 'c' changes one, 'd'
// deletes one (the pick-th, modulo), 'b' stores a block-ack capability (one process at a
// time), 'l' only looks.
struct Step {
  Damage damage;
  int pick;
  char who, what;
};

std::string Shown(const std::vector<Step>& steps) {
  std::string o;
  for (const Step& s : steps)
    o += "{" + std::to_string((int)s.damage) + ", " + std::to_string(s.pick) + ", '" + s.who + "', '" + s.what + "'}, ";
  return o;
}

// A process of the library run by the test below (DISABLED_Process): a command a line on its
// fd 3, an answer a line on its fd 4.
struct Child {
  pid_t pid = 0;
  FILE* in = nullptr;
  FILE* out = nullptr;
  void Send(const std::string& line) {
    if (!in) return;
    fputs((line + "\n").c_str(), in);
    fflush(in);
  }
  std::string Answer() {
    std::string line;
    if (!out) return line;
    for (int c; (c = fgetc(out)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
  }
};

// What a process or the file holds: the profiles (name and their key's first byte) and the
// stored block-ack capability (empty when none).
struct Held {
  std::map<std::string, char> profiles;
  std::string ba;
  bool operator==(const Held&) const = default;
};
std::string Shown(const Held& h) {
  std::string o;
  for (const auto& [n, k] : h.profiles) o += n + ":" + k + " ";
  return o + "ba=" + h.ba;
}
// As a reader takes the state file: the last BACap line stands.
Held HeldInFile(const std::string& text) {
  Held h;
  std::istringstream in(text);
  auto byte = [](const std::string& s, size_t at) { return static_cast<unsigned>(std::stoul(s.substr(at, 2), nullptr, 16)); };
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("BACap=", 0) == 0 && line.size() == 14) {
      unsigned v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | byte(line, 6 + 2 * i);
      h.ba = std::to_string(v);
    }
    if (line.rfind("Profile=", 0) != 0 || line.size() != 8 + 2 * sizeof(WLANPROFILE)) continue;
    WLANPROFILE p;
    for (size_t i = 0; i < sizeof p; ++i) reinterpret_cast<unsigned char*>(&p)[i] = static_cast<unsigned char>(byte(line, 8 + 2 * i));
    h.profiles[p.strProfileName] = p.chPskKey[0];
  }
  return h;
}
// A child's answer to "hold": "name:k name:k ...\tba=N\tbox\tbox...".
Held HeldInAnswer(const std::string& answer, std::vector<std::string>& boxes) {
  Held h;
  std::vector<std::string> parts;
  std::istringstream in(answer);
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  if (parts.size() < 2) return h;
  std::istringstream names(parts[0]);
  for (std::string nk; names >> nk;)
    if (nk.size() > 2) h.profiles[nk.substr(0, nk.size() - 2)] = nk.back();
  h.ba = parts[1].substr(3);
  boxes.assign(parts.begin() + 2, parts.end());
  return h;
}

// The path a box names after words ("kept as ", "kept in "), without the sentence's full stop.
std::string PathAfter(const std::string& box, const std::string& words) {
  const size_t at = box.find(words);
  if (at == std::string::npos) return "";
  std::string p = box.substr(at + words.size());
  p = p.substr(0, p.find_first_of(" \t"));
  if (!p.empty() && p.back() == '.') p.pop_back();
  return p;
}

}  // namespace

// Run only as a child of TwoProcessesAndDamageLoseNothing.
TEST_F(SimStateFiles, DISABLED_Process) {
  if (!getenv("VOSIM_TEST_PROCESS")) GTEST_SKIP() << "a child of TwoProcessesAndDamageLoseNothing";
  std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
  auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
  ASSERT_EQ(VOWL_GetAvailableAdapters(list, 1), VOWL_ERROR_SUCCESS);
  ADAPTER_INFO adapter = list->Adapter[0];
  ASSERT_EQ(VOWL_AdapterSelect(&adapter, nullptr, nullptr), VOWL_ERROR_SUCCESS);
  FILE* in = fdopen(3, "r");
  FILE* out = fdopen(4, "w");
  ASSERT_TRUE(in && out);
  for (char line[512]; fgets(line, sizeof line, in);) {
    std::istringstream cmd(line);
    std::string op, name, answer;
    cmd >> op;
    if (op == "add") {
      char key = 0;
      cmd >> name >> key;
      WLANPROFILE p = HomeProfile(name);
      p.chPskKey[0] = key;
      answer = std::to_string(VOWL_WriteProfile(name.c_str(), &p));
    } else if (op == "del") {
      cmd >> name;
      answer = std::to_string(VOWL_DeleteProfile(name.c_str(), FALSE));
    } else if (op == "ba") {
      unsigned long v = 0;
      cmd >> v;
      answer = std::to_string(VOWL_WriteBACap(v));
    } else if (op == "hold") {
      int n = 0;
      VOWL_ReadProfileList(nullptr, &n);
      std::vector<WLANPROFILE> profiles(static_cast<size_t>(n > 1 ? n : 1));
      VOWL_ReadProfileList(profiles.data(), &n);
      for (int i = 0; i < n; ++i)
        answer += std::string(profiles[i].strProfileName) + ":" + static_cast<char>(profiles[i].chPskKey[0]) + " ";
      ULONG bits = 0;
      answer += "\tba=" + (VOWL_ReadBACap(&bits) ? std::to_string(bits) : std::string());
      for (std::string box : ShownBoxes()) {
        std::replace(box.begin(), box.end(), '\n', ' ');
        std::replace(box.begin(), box.end(), '\t', ' ');
        answer += "\t" + box;
      }
    } else {
      break;  // "exit": the library is let go as a program's end lets it go
    }
    fprintf(out, "%s\n", answer.c_str());
    fflush(out);
  }
  ShownBoxes();
}

class TwoProcessesAndDamage : public SimStateFiles {
 protected:
  // Runs the steps with two child processes on a fresh state folder; the first thing found
  // wrong, or "".
  std::string Run(const std::vector<Step>& steps) {
    const std::string dir = root_ + "/run" + std::to_string(++runs_), state = dir + "/state", aside = dir + "/aside";
    fs::create_directories(state);
    fs::create_directories(aside);
    chmod(dir.c_str(), 0700);
    chmod(state.c_str(), 0700);
    const std::string path = state + "/vowlapi.state";
    Child kids[2];
    for (int k = 0; k < 2; ++k) {
      int cmd[2], ans[2];
      if (pipe2(cmd, O_CLOEXEC) != 0 || pipe2(ans, O_CLOEXEC) != 0) return "no pipe";
      std::vector<std::string> env;
      for (char** e = environ; *e; ++e)
        if (strncmp(*e, "VOSIM_TEST_", 11) != 0 && strncmp(*e, "VOSIM_STATE_DIR=", 16) != 0) env.emplace_back(*e);
      env.push_back(std::string("VOSIM_TEST_WRITER=") + (k ? "B" : "A"));
      env.push_back("VOSIM_TEST_PROCESS=1");
      env.push_back("VOSIM_STATE_DIR=" + state);
      std::vector<char*> envp;
      for (auto& s : env) envp.push_back(s.data());
      envp.push_back(nullptr);
      std::string self = fs::read_symlink("/proc/self/exe").string();
      std::string filter = "--gtest_filter=SimStateFiles.DISABLED_Process", disabled = "--gtest_also_run_disabled_tests";
      char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_adddup2(&fa, cmd[0], 3);
      posix_spawn_file_actions_adddup2(&fa, ans[1], 4);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      const int r = posix_spawn(&kids[k].pid, self.c_str(), &fa, nullptr, argv, envp.data());
      posix_spawn_file_actions_destroy(&fa);
      close(cmd[0]);
      close(ans[1]);
      kids[k].in = fdopen(cmd[1], "w");
      kids[k].out = fdopen(ans[0], "r");
      if (r != 0) return "no child";
    }
    Held model;
    int added = 0, cut = 0;
    std::string wrong;
    auto check = [&](const std::string& when, Damage damage, bool alive) {
      if (!wrong.empty()) return;
      // Each process looks first (as every call of the library does), then the file is read.
      for (int k = 0; alive && k < 2 && wrong.empty(); ++k) {
        kids[k].Send("hold");
        std::vector<std::string> boxes;
        const Held held = HeldInAnswer(kids[k].Answer(), boxes);
        const std::string who = std::string(k ? "B" : "A");
        if (held != model) wrong = when + ": " + who + " holds " + Shown(held) + ", not " + Shown(model);
        for (const std::string& box : boxes) {
          auto says = [&](const char* words) { return box.find(words) != std::string::npos; };
          struct stat kept {};
          const std::string keptAs = PathAfter(box, "kept as ");
          const bool keptThere = !keptAs.empty() && lstat(keptAs.c_str(), &kept) == 0;
          bool ok = true;
          if (says("cut short")) {
            const std::string keptText = ReadText(keptAs);
            ok = damage == kCut && (says("could not be set aside") ||
                                    (keptThere && S_ISREG(kept.st_mode) && (keptText.empty() || keptText.back() != '\n')));
          } else if (says("(a folder)")) {
            ok = damage == kFolder && keptThere && S_ISDIR(kept.st_mode);
          } else if (says("(a symbolic link)")) {
            ok = damage == kLink && keptThere && S_ISLNK(kept.st_mode);
          } else if (says("could not be read (")) {
            ok = damage == kUnreadable && keptThere && S_ISREG(kept.st_mode);
          } else if (says("have been set aside")) {
            ok = (damage == kDamagedLine || damage == kKeyTwice) && fs::exists(PathAfter(box, "kept in "));
          } else if (says("so they stay in it")) {
            ok = damage == kDamagedLine || damage == kKeyTwice;
          }
          if (!ok) wrong = when + ": " + who + " says, after damage \"" + kDamageNames[damage] + "\": " + box;
        }
      }
      if (!wrong.empty()) return;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0 && errno == ENOENT && when == "at the start") {
        // Nothing stored yet.
      } else if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        wrong = when + ": no state file";
        return;
      }
      const std::string text = ReadText(path);
      if (text.empty() && when == "at the start") {
      } else if (HeldInFile(text) != model) wrong = when + ": the file holds " + Shown(HeldInFile(text)) + ", not " + Shown(model);
      // A key given twice: the value in force stands over the line kept before it.
      const size_t op = text.rfind("\nOpMode=");
      if (wrong.empty() && !text.empty() && (op == std::string::npos || text.compare(op, 10, "\nOpMode=0\n") != 0))
        wrong = when + ": OpMode is no longer 0:\n" + text;
      for (const std::string& n : Names(state)) {
        // The file, its set-aside copies, and the other stores of the folder (no temporary).
        const bool stray = n[0] == '.' || (n.rfind("vowlapi.state", 0) == 0 && n != "vowlapi.state" &&
                                            n.rfind("vowlapi.state.bad", 0) != 0);
        if (wrong.empty() && stray) wrong = when + ": left beside the file: " + n;
      }
    };

    auto damageFile = [&](const Step& s) {
      std::string text = ReadText(path);
      const std::string keep = aside + "/" + std::to_string(++cut);
      switch (s.damage) {
        case kNone: break;
        case kCut: {
          size_t at = text.size() * static_cast<size_t>(s.pick) / 1000;
          if (at > 0 && text[at - 1] == '\n') --at;  // inside a line: a cut at a line end is a file read whole
          if (truncate(path.c_str(), static_cast<off_t>(at)) != 0) wrong = "no cut";
          break;
        }
        case kFolder: rename(path.c_str(), keep.c_str()), mkdir(path.c_str(), 0700); break;
        case kUnreadable: chmod(path.c_str(), 0); break;
        case kRemoved: unlink(path.c_str()); break;
        case kReplaced: std::ofstream(keep) << text, rename(keep.c_str(), path.c_str()); break;
        case kLink: rename(path.c_str(), keep.c_str()), symlink(keep.c_str(), path.c_str()); break;
        case kDamagedLine: {
          const size_t nl = text.find('\n');
          std::ofstream(keep) << text.insert(nl == std::string::npos ? 0 : nl + 1, "Profile=ZZ\n");
          rename(keep.c_str(), path.c_str());
          break;
        }
        case kKeyTwice: std::ofstream(keep) << "OpMode=3\n" + text, rename(keep.c_str(), path.c_str()); break;
        case kNamesTaken:
          for (int n = 1; n < 20; ++n) {
            const std::string name = BadName(path, n);
            struct stat st;
            if (lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            rename(name.c_str(), (keep + "." + std::to_string(n)).c_str());
            mkdir(name.c_str(), 0700);
          }
          break;
      }
    };
    // The profile of the model at pick (skipping skip), "" when none.
    Held before;  // the model as the step began: what both processes hold
    auto nth = [&](int pick, const std::string& skip) {
      std::vector<std::string> names;
      for (const auto& [n, k] : before.profiles)
        if (n != skip) names.push_back(n);
      return names.empty() ? std::string() : names[static_cast<size_t>(pick) % names.size()];
    };
    // The world's first state (its scenario's profile), as the first process holds it.
    kids[0].Send("ba 16909060");
    kids[0].Answer();
    kids[0].Send("hold");
    std::vector<std::string> firstBoxes;
    model = HeldInAnswer(kids[0].Answer(), firstBoxes);
    check("at the start", kNone, true);
    for (size_t i = 0; i < steps.size() && wrong.empty(); ++i) {
      const Step& s = steps[i];
      damageFile(s);
      before = model;
      // What each process asks, and what the model becomes once it is answered.
      std::vector<std::pair<int, std::string>> asks;
      std::string taken;
      for (int k = 0; k < 2; ++k) {
        if (s.who != '2' && s.who != (k ? 'B' : 'A')) continue;
        const char what = s.who == '2' && s.what == 'b' ? 'a' : s.what;
        const std::string target = nth(s.pick + k, taken);
        if (what == 'a' || ((what == 'c' || what == 'd') && target.empty())) {
          const std::string name = std::string(k ? "B" : "A") + std::to_string(++added);
          const char key = static_cast<char>('a' + (s.pick + k) % 26);
          asks.emplace_back(k, "add " + name + " " + key);
          model.profiles[name] = key;
        } else if (what == 'c') {
          const char key = static_cast<char>('a' + (model.profiles[target] - 'a' + 1) % 26);
          asks.emplace_back(k, "add " + target + " " + key);
          model.profiles[target] = key, taken = target;
        } else if (what == 'd') {
          asks.emplace_back(k, "del " + target);
          model.profiles.erase(target), taken = target;
        } else if (what == 'b') {
          const unsigned v = 0x01000000u * static_cast<unsigned>(s.pick % 200 + 1) + 0x1020304u;
          asks.emplace_back(k, "ba " + std::to_string(v));
          model.ba = std::to_string(v);
        }
      }
      for (auto& [k, line] : asks) kids[k].Send(line);  // both at once
      for (auto& [k, line] : asks) {
        const std::string answer = kids[k].Answer();
        if (answer != (line.rfind("ba", 0) == 0 ? "1" : std::to_string(VOWL_ERROR_SUCCESS)) && wrong.empty())
          wrong = "step " + std::to_string(i + 1) + ": \"" + line + "\" answered " + answer;
      }
      check("after step " + std::to_string(i + 1) + " (" + kDamageNames[s.damage] + ")", s.damage, true);
    }
    for (Child& c : kids) c.Send("exit");
    for (Child& c : kids) {
      int status = 0;
      if (c.in) fclose(c.in);
      waitpid(c.pid, &status, 0);
      if (c.out) fclose(c.out);
      if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && wrong.empty()) wrong = "a child failed";
    }
    check("after both ended", kNone, false);
    return wrong;
  }
  static std::vector<Step> Steps(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
      Step s;
      s.damage = rng() % 2 ? kNone : static_cast<Damage>(1 + rng() % 9);
      s.pick = static_cast<int>(rng() % 1000);
      s.who = "AB2"[rng() % 3];
      s.what = "aacdbl"[rng() % 6];
      steps.push_back(s);
    }
    return steps;
  }
  // A failing sequence made short: each step left out in turn while it still fails.
  std::vector<Step> Reduced(std::vector<Step> steps) {
    for (size_t i = 0; i < steps.size();) {
      std::vector<Step> shorter = steps;
      shorter.erase(shorter.begin() + static_cast<long>(i));
      if (!Run(shorter).empty()) steps = std::move(shorter);
      else ++i;
    }
    return steps;
  }
  int runs_ = 0;
};

// Failing sequences of the property below, made short.
TEST_F(TwoProcessesAndDamage, KeptRows) {
  const std::vector<std::vector<Step>> rows = {
      // A damaged line kept at the head of the file (no name free), then the file cut short:
      // the damaged line's key is no key the cut file holds.
      {{kNamesTaken, 833, 'B', 'c'}, {kDamagedLine, 453, 'B', 'a'}, {kCut, 38, 'B', 'c'}},
      // Cut short inside a record, or a profile: the cut line is no damaged line, and nothing
      // after it is read as deleted.
      {{kCut, 179, 'B', 'l'}},
      {{kCut, 973, 'A', 'c'}},
      // A key given twice with no name free: the line before stays in the file, never over the
      // value in force.
      {{kNamesTaken, 855, 'B', 'b'}, {kKeyTwice, 731, '2', 'd'}, {kNone, 818, 'B', 'a'}, {kNone, 184, 'A', 'a'}},
      {{kNamesTaken, 13, 'A', 'a'}, {kKeyTwice, 652, '2', 'b'}, {kDamagedLine, 929, '2', 'l'}, {kNone, 664, 'A', 'd'}},
  };
  for (const auto& row : rows) EXPECT_EQ(Run(row), "") << Shown(row);
}

// VOSIM_STATE_SEEDS=N runs N seeds (4 by default), VOSIM_STATE_SEED=S only seed S.
TEST_F(TwoProcessesAndDamage, TwoProcessesAndDamageLoseNothing) {
  const char* one = getenv("VOSIM_STATE_SEED");
  const char* many = getenv("VOSIM_STATE_SEEDS");
  if (one && !*one) one = nullptr;
  const unsigned first = one ? static_cast<unsigned>(atoi(one)) : 1;
  const unsigned count = one ? 1 : many ? static_cast<unsigned>(atoi(many)) : 4;
  for (unsigned seed = first; seed < first + count; ++seed) {
    const std::vector<Step> steps = Steps(seed, 24);
    const std::string wrong = Run(steps);
    if (wrong.empty()) continue;
    const std::vector<Step> row = Reduced(steps);
    ADD_FAILURE() << "seed " << seed << ": " << wrong << "\nreduced: " << Run(row) << "\nrow: {" << Shown(row) << "}";
  }
}

// A file cut short with no set-aside name free: it is written over with what the program
// holds and every whole line it held, and its cut line stays in it in a section of its own,
// never read as a value (a cut "CCX2=12" of "CCX2=123" would be one).
TEST_F(SimStateFiles, AFileCutShortWithNoNameFreeKeepsItsCutLineOutOfTheValues) {
  const std::string path = state_ + "/vowlapi.state";
  for (const char* n : {"Home", "Work"}) {
    WLANPROFILE p = HomeProfile(n);
    ASSERT_EQ(VOWL_WriteProfile(n, &p), VOWL_ERROR_SUCCESS);
  }
  for (int n = 1; n < 10000; ++n) std::ofstream(BadName(path, n)) << "taken\n";
  ShownBoxes();
  const std::string text = ReadText(path) + "otherlibrary=kept\nfuture=abc";
  std::ofstream(path, std::ios::trunc) << text.substr(0, text.size() - 1);  // "future=ab"
  WLANPROFILE later = HomeProfile("Later");
  ASSERT_EQ(VOWL_WriteProfile("Later", &later), VOWL_ERROR_SUCCESS);
  const std::string told = Joined(ShownBoxes());
  EXPECT_NE(told.find("were cut short (it ends inside line "), std::string::npos) << told;
  EXPECT_NE(told.find("so its cut line stays in it"), std::string::npos) << told;
  const std::string now = ReadText(path);
  EXPECT_NE(now.find("[Cut short]\nfuture=ab\n[State]\n"), std::string::npos) << now;
  EXPECT_NE(now.find("\notherlibrary=kept\n"), std::string::npos) << now;
  // Read again from the start (a name takes the cut line now: the ".bad" files are the
  // user's own): the cut line is no value.
  SIM_ReloadState();
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Home", "Work", "Later"}));
  EXPECT_EQ(ReadText(path).find("\nfuture="), std::string::npos) << "the cut line became a value:\n" << ReadText(path);
}

// A file cut short is set aside whole, its cut line last with no line end; damaged lines found
// later go to the same ".bad" file.  Their heading starts a line of its own: the cut line stays
// as it was cut, and the entries set aside are told apart from it.
TEST_F(SimStateFiles, DamagedLinesKeptAfterAFileCutShortStartOnALineOfTheirOwn) {
  const std::string path = state_ + "/vowlapi.state";
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string text = ReadText(path) + "future=abc";
  std::ofstream(path, std::ios::trunc) << text.substr(0, text.size() - 1);  // "future=ab"
  SIM_ReloadState();
  ASSERT_EQ(ReadText(path + ".bad"), text.substr(0, text.size() - 1));
  // The next call stores anew what the program holds, as a running program's next poll does.
  ASSERT_EQ(ProfileNames(), (std::vector<std::string>{"Home"}));
  std::ofstream(path, std::ios::app) << "Profile=ZZ\n";
  SIM_ReloadState();
  const std::string kept = ReadText(path + ".bad");
  EXPECT_NE(kept.find("\nfuture=ab\n# "), std::string::npos) << kept;
  EXPECT_NE(kept.find(" set aside from " + path + ":\nProfile=ZZ\n"), std::string::npos) << kept;
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Home"}));
  ShownBoxes();
}
