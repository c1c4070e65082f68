// Every stored file under a passing (or not passing) failure of each of its file calls in
// turn: a scripted run of loads and saves is repeated with its Nth call to open, read, write,
// fsync or rename failing, for every N up to the number of calls the run makes, with each of
// EIO, EMFILE, ENOMEM, EACCES and ENOSPC.  After each run, with the calls working again:
// the file holds its old content or the new one, never defaults or a part of the user's data
// (unless a failure that does not pass set it aside whole, as the rule says, and the user was
// told); no damaged line is lost, and no empty set-aside file is left; every call that
// answered success is stored, at the latest by the next use after the wait of a held change;
// and nothing is told twice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VoAPAPI.h"
#include "VoCertMgr.h"
#include "VoWLAPI.h"
#include "faultfs.h"
#include "sim_events.h"
#include "testcerts.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

using simtest::HomeProfile;
using simtest::ReadText;


void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  chmod(path.c_str(), 0600);
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The texts of "<path>.bad", "<path>.bad.2", ...
std::vector<std::string> SetAside(const std::string& path) {
  std::vector<std::string> out;
  const fs::path p(path);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(p.parent_path(), ec)) {
    const std::string name = e.path().filename().string(), base = p.filename().string() + ".bad";
    if (name == base || name.rfind(base + ".", 0) == 0) out.push_back(ReadText(e.path().string()));
  }
  return out;
}

// The line is in the file or kept beside it.
bool LineKept(const std::string& path, const std::string& line) {
  if (Has(ReadText(path), line)) return true;
  for (const auto& t : SetAside(path))
    if (Has(t, line)) return true;
  return false;
}

// The texts of what was set aside whole beside path (not damaged lines under their heading).
std::vector<std::string> SetAsideWhole(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& t : SetAside(path))
    if (!t.empty() && t.rfind("# ", 0) != 0) out.push_back(t);
  return out;
}

bool Passing(int e) { return e == EIO || e == EMFILE || e == ENOMEM; }


// The bytes of a hexadecimal text; empty when it is not one.
std::vector<unsigned char> Unhex(const std::string& hex) {
  std::vector<unsigned char> out;
  if (hex.size() % 2) return {};
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (!isxdigit((unsigned char)hex[i]) || !isxdigit((unsigned char)hex[i + 1])) return {};
    out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// The profile names of a state text, decoded from its "Profile=" lines.
std::set<std::string> ProfilesOf(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("Profile=", 0) != 0) continue;
    const auto b = Unhex(l.substr(8));
    if (b.size() != sizeof(WLANPROFILE)) continue;
    WLANPROFILE p;
    memcpy(&p, b.data(), sizeof p);
    out.insert(std::string(p.strProfileName, strnlen(p.strProfileName, sizeof p.strProfileName)));
  }
  return out;
}

std::string ValueOf(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
  return "";
}

AP_CONFIG_DATA ApConfigOf(const std::string& text) {
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  const auto b = Unhex(ValueOf(text, "APConfig"));
  memcpy(&c, b.data(), std::min(b.size(), sizeof c));
  return c;
}

template <class F>
F Bind(HMODULE lib, const char* name) {
  return VoProcAs<F>(GetProcAddress(lib, name));
}

// One run: its folder, the failure, and what the script's calls answered.
struct Trial {
  std::string dir;
  int err = 0;
  bool failed = false;  // a call was failed
  std::map<std::string, bool> ok;
  std::map<std::string, std::string> answer;
  std::vector<std::string> boxes;
  std::string Told() const {
    std::string t;
    for (const auto& b : boxes) t += b + "\n";
    return t;
  }
};

// A store: the files it starts from, the script run while calls fail, the next use, and the
// checks afterwards.
struct Case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> seed;  // name in the folder, text
  std::function<void()> before;                            // outside the failures: start
  std::function<void(Trial&)> script;
  std::function<void()> nextUse;
  std::function<void(const Trial&)> check;
  // The stored file (in the folder) and what a copy of it set aside whole must still hold.
  std::string file;
  std::function<bool(const std::string&)> whole;
};

class SimFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // In memory where it can be: every run writes and syncs its files.
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string tmpl = std::string(base) + "/vosim-faults-XXXXXX";
      if (mkdtemp(tmpl.data())) {
        root_ = tmpl;
        break;
      }
    }
    ASSERT_FALSE(root_.empty());
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    unsetenv("VOSIM_SCENARIO");
    const char* bin = getenv("VO_BIN_DIR");
    ap_ = LoadLibraryA((std::string(bin ? bin : ".") + "/VoAPAPI.dll").c_str());
    certs_ = LoadLibraryA((std::string(bin ? bin : ".") + "/VoCertMgr.dll").c_str());
    ASSERT_TRUE(ap_ && certs_);
  }
  void TearDown() override {
    faultfs::Disarm();
    SIM_WaitIdle(5000);
    if (ap_) FreeLibrary(ap_);
    if (certs_) FreeLibrary(certs_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Every library starts afresh in a folder of its own, then from the folder given.
  void Restart(const std::string& dir) {
    const std::string scratch = root_ + "/scratch";
    fs::remove_all(scratch);
    mkdir(scratch.c_str(), 0700);
    setenv("VOSIM_STATE_DIR", scratch.c_str(), 1);
    SIM_Reset();
    Bind<void (*)()>(ap_, "SIM_Reset")();
    Bind<void (*)()>(certs_, "SIM_Reset")();
    simtest::ShownBoxes();
    setenv("VOSIM_STATE_DIR", dir.c_str(), 1);
  }

  // Runs the case for every call of every store in turn with every errno; stops at its first
  // failing run.  The calls are counted per store and on this thread only, so the Nth call is
  // the same call in every run.
  void Sweep(const Case& c) {
    SCOPED_TRACE(c.name);
    std::map<std::string, long> calls;
    auto once = [&](const std::string& store, long n, int err) {
      Trial run;
      run.dir = root_ + "/run" + std::to_string(++runs_);
      run.err = err;
      ASSERT_EQ(mkdir(run.dir.c_str(), 0700), 0);
      Restart(run.dir);
      for (const auto& [name, text] : c.seed) Write(run.dir + "/" + name, text);
      if (c.before) c.before();
      // Every box of the run is recorded, wherever a message loop shows it.
      VoUiHooks hooks{};
      hooks.messageBox = &simtest::RecordBox;
      VoUi_SetHooks(&hooks);
      faultfs::Arm(run.dir, store, n, err ? err : EIO);
      c.script(run);
      if (!err) calls = faultfs::Counts();
      faultfs::Disarm(&run.failed);
      // A change held by a failed write is tried again once its wait is over (at most 64 s).
      SIM_AdvanceTime(64000);
      c.nextUse();
      SIM_WaitIdle(5000);
      run.boxes = simtest::ShownBoxes();
      SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(err ? calls[store] : 0) + " of " + store +
                   " failing with " + (err ? strerror(err) : "nothing") + "; told: " + run.Told());
      std::set<std::string> seen;
      for (const auto& b : run.boxes) EXPECT_TRUE(seen.insert(b).second) << "told twice: " << b;
      // A failure that does not pass sets the file aside whole, as a foreign file is: the
      // store starts afresh, and the user's data is in the copy, told.
      const auto whole = c.file.empty() ? std::vector<std::string>() : SetAsideWhole(run.dir + "/" + c.file);
      if (!whole.empty()) {
        EXPECT_FALSE(Passing(err)) << "set aside for a passing failure";
        EXPECT_TRUE(Has(run.Told(), "kept as")) << "set aside untold";
        for (const auto& t : whole) EXPECT_TRUE(c.whole(t)) << "set aside without the user's data:\n" << t;
      } else {
        c.check(run);
      }
      // A keep of damaged lines that failed leaves no empty file beside the store.
      for (const auto& t : SetAside(run.dir + "/" + (c.file.empty() ? "none" : c.file)))
        EXPECT_FALSE(t.empty()) << "an empty set-aside file is left";
      std::error_code ec;
      if (!HasFailure()) fs::remove_all(run.dir, ec);
    };
    once("", 0, 0);
    if (HasFailure()) return;
    long all = 0;
    for (const auto& [store, n] : calls) all += n;
    ASSERT_GT(all, 3) << "the script makes no file calls";
    total_ += all;
    for (int err : {EIO, EMFILE, ENOMEM, EACCES, ENOSPC})
      for (const auto& [store, count] : calls)
        for (long n = 1; n <= count; ++n) {
          once(store, n, err);
          if (HasFailure()) return;
        }
  }

  std::string root_;
  HMODULE ap_ = nullptr, certs_ = nullptr;
  int runs_ = 0;
  long total_ = 0;
};

// The adapter's state through the client library: a profile added, another deleted.
TEST_F(SimFaults, AdapterStateThroughTheClientLibrary) {
  const std::string prep = root_ + "/prep";
  ASSERT_EQ(mkdir(prep.c_str(), 0700), 0);
  Restart(prep);
  for (const char* n : {"Home", "Old"}) {
    WLANPROFILE p = HomeProfile(n);
    ASSERT_EQ(VOWL_WriteProfile(n, &p), VOWL_ERROR_SUCCESS);
  }
  const std::string damaged = "Profile=DAMAGED0001";
  const std::string old = ReadText(prep + "/vowlapi.state") + damaged + "\n";
  ASSERT_EQ(ProfilesOf(old), (std::set<std::string>{"Home", "Old"}));

  Case c;
  c.name = "vowlapi.state";
  c.seed = {{"vowlapi.state", old}};
  c.file = "vowlapi.state";
  c.whole = [](const std::string& t) { return ProfilesOf(t).count("Home") > 0; };
  c.script = [](Trial& r) {
    SIM_ReloadState();
    VOWL_Initial("Corvane", nullptr);
    int n = 0;
    VOWL_ReadProfileList(nullptr, &n);
    WLANPROFILE p = HomeProfile("Work");
    r.ok["add"] = VOWL_WriteProfile("Work", &p) == VOWL_ERROR_SUCCESS;
    r.ok["delete"] = VOWL_DeleteProfile("Old", FALSE) == VOWL_ERROR_SUCCESS;
  };
  c.nextUse = [] {
    int n = 0;
    VOWL_ReadProfileList(nullptr, &n);
  };
  c.check = [&](const Trial& r) {
    const std::string path = r.dir + "/vowlapi.state", now = ReadText(path);
    const auto names = ProfilesOf(now);
    EXPECT_TRUE(names.count("Home")) << "the user's profile is gone:\n" << now;
    if (r.ok.at("add")) {
      EXPECT_TRUE(names.count("Work")) << "an answered change is lost:\n" << now;
    }
    if (r.ok.at("delete")) {
      EXPECT_FALSE(names.count("Old")) << "an answered delete is lost";
    } else {
      EXPECT_TRUE(names.count("Old")) << "a profile went without a delete:\n" << now;
    }
    EXPECT_TRUE(LineKept(path, damaged)) << "the damaged line is lost";
  };
  Sweep(c);
}

// A save that keeps failing (every write, or every rename, of the state file failing with
// ENOSPC for the whole run): the change is answered as done and held; the reads meanwhile try
// no save at all, the held change is tried again after a wait that grows (2 s, then 4 s), the
// user is told once, and once the disk takes it again the change lands: after the wait, with
// the next change, or when the program lets the library go.
TEST_F(SimFaults, HeldSaveIsTriedOnAGrowingWaitNotAtEveryRead) {
  const std::string state = root_ + "/held/vowlapi.state";
  struct Row {
    const char* name;
    unsigned failing;
    std::function<void()> release;  // once the disk takes it again
  } rows[] = {
      {"write, landing after the wait", faultfs::kWrite,
       [] {
         SIM_AdvanceTime(64000);
         int n = 0;
         VOWL_ReadProfileList(nullptr, &n);
       }},
      {"rename, landing with the next change", faultfs::kRename,
       [] { EXPECT_EQ(VOWL_WriteWPSFlag(FALSE), VOWL_ERROR_SUCCESS); }},
      {"write, landing at the end", faultfs::kWrite, [] { VOWL_DeInitial(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(root_ + "/held");
    ASSERT_EQ(mkdir((root_ + "/held").c_str(), 0700), 0);
    Restart(root_ + "/held");
    SIM_ReloadState();
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    WLANPROFILE p = HomeProfile("Home");
    ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
    simtest::ShownBoxes();
    // Every box from here on is recorded, whenever the clock shows it.
    VoUiHooks hooks{};
    hooks.messageBox = &simtest::RecordBox;
    VoUi_SetHooks(&hooks);

    faultfs::Hold(root_ + "/held", "vowlapi.state", row.failing, ENOSPC);
    p = HomeProfile("Work");
    EXPECT_EQ(VOWL_WriteProfile("Work", &p), VOWL_ERROR_SUCCESS) << "held while the program runs";
    // The saves tried: each ends at the first call that fails.
    auto saves = [&] { return faultfs::Counts(row.failing)["vowlapi.state"]; };
    const long first = saves();
    EXPECT_EQ(first, 1) << "the change itself is tried once";
    const long calls = faultfs::Counts()["vowlapi.state"];
    int n = 0;
    for (int i = 0; i < 200; ++i) VOWL_ReadProfileList(nullptr, &n);
    EXPECT_EQ(saves(), first) << "reads try the held save again";
    EXPECT_EQ(faultfs::Counts()["vowlapi.state"], calls) << "reads open the unchanged file";
    // The wait: about 2 s, then 4 s.
    SIM_AdvanceTime(2100);
    VOWL_ReadProfileList(nullptr, &n);
    EXPECT_EQ(saves(), first + 1) << "not tried again after the first wait";
    SIM_AdvanceTime(2100);
    VOWL_ReadProfileList(nullptr, &n);
    EXPECT_EQ(saves(), first + 1) << "the wait does not grow";
    SIM_AdvanceTime(2100);
    VOWL_ReadProfileList(nullptr, &n);
    EXPECT_EQ(saves(), first + 2) << "not tried again after the second wait";
    EXPECT_FALSE(ProfilesOf(ReadText(state)).count("Work")) << "the failing disk took the change";
    std::string told;
    for (const auto& b : simtest::ShownBoxes()) told += b + "\n";
    EXPECT_EQ(told.find("cannot keep its settings"), told.rfind("cannot keep its settings")) << told;
    EXPECT_NE(told.find("cannot keep its settings"), std::string::npos) << told;
    // Taken back (the state is the file's again, nothing to store) and made anew: the failure
    // still lasts, and the user who was told is not told again.
    EXPECT_EQ(VOWL_DeleteProfile("Work", FALSE), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(VOWL_WriteProfile("Work", &p), VOWL_ERROR_SUCCESS);
    told.clear();
    for (const auto& b : simtest::ShownBoxes()) told += b + "\n";
    EXPECT_EQ(told.find("cannot keep its settings"), std::string::npos) << "told again:\n" << told;

    faultfs::Disarm();
    row.release();
    EXPECT_TRUE(ProfilesOf(ReadText(state)).count("Work")) << "an answered change is lost";
    EXPECT_TRUE(ProfilesOf(ReadText(state)).count("Home"));
  }
}

// The same state through the access-point library: Brimmar's apply (read the configuration,
// change the beacon, write it) and the access policy, read and written.
TEST_F(SimFaults, AdapterStateThroughTheAccessPointLibrary) {
  auto initial = Bind<PFN_VOAP_Initial>(ap_, "VOAP_Initial");
  auto adapters = Bind<PFN_VOAP_GetAvailableAdapters>(ap_, "VOAP_GetAvailableAdapters");
  auto select = Bind<PFN_VOAP_AdapterSelect>(ap_, "VOAP_AdapterSelect");
  auto readConfig = Bind<PFN_VOAP_ReadConfigData>(ap_, "VOAP_ReadConfigData");
  auto writeConfig = Bind<PFN_VOAP_WriteandSetConfigData>(ap_, "VOAP_WriteandSetConfigData");
  auto readPolicy = Bind<PFN_VOAP_ReadAccessPolicy>(ap_, "VOAP_ReadAccessPolicy");
  auto writePolicy = Bind<PFN_VOAP_WriteAccessPolicy>(ap_, "VOAP_WriteAccessPolicy");
  auto reload = Bind<int (*)()>(ap_, "SIM_ReloadState");
  ASSERT_TRUE(initial && adapters && select && readConfig && writeConfig && readPolicy && writePolicy && reload);
  auto start = [&] {
    reload();
    initial("Corvane", nullptr);
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    ASSERT_EQ(adapters(list, 1), 1);
    select(&list->Adapter[0], nullptr, nullptr);
  };

  const std::string prep = root_ + "/prep";
  ASSERT_EQ(mkdir(prep.c_str(), 0700), 0);
  Restart(prep);
  start();
  AP_CONFIG_DATA cfg;
  memset(&cfg, 0, sizeof cfg);
  ASSERT_EQ(readConfig(&cfg), 1);
  memset(cfg.Ssid, 0, sizeof cfg.Ssid);
  memcpy(cfg.Ssid, "MyOwnAP", 7);
  cfg.SsidLength = 7;
  memcpy(cfg.PSKKey, "my-pass-phrase", 14);
  cfg.PSKKeyLength = 14;
  cfg.BeaconPeriod = 100;
  AP_CONFIG_EXTRA extra;
  memset(&extra, 0, sizeof extra);
  ASSERT_EQ(writeConfig(cfg, extra), 1);
  ASSERT_EQ(writePolicy(1), 1);
  const std::string old = ReadText(prep + "/vowlapi.state");
  ASSERT_EQ(ApConfigOf(old).SsidLength, 7u);
  ASSERT_EQ(ValueOf(old, "APPolicy"), "1");

  Case c;
  c.name = "vowlapi.state (access point)";
  c.seed = {{"vowlapi.state", old}};
  c.file = "vowlapi.state";
  c.whole = [](const std::string& t) { return ApConfigOf(t).SsidLength == 7 && !ValueOf(t, "APPolicy").empty(); };
  c.before = [&] { start(); };
  c.script = [&](Trial& r) {
    reload();
    AP_CONFIG_DATA got;
    memset(&got, 0, sizeof got);
    if (readConfig(&got) == 1) {
      r.answer["ssid"] = std::string(reinterpret_cast<char*>(got.Ssid), std::min<size_t>(got.SsidLength, 32));
      got.BeaconPeriod = 200;
      AP_CONFIG_EXTRA e;
      memset(&e, 0, sizeof e);
      r.ok["apply"] = writeConfig(got, e) == 1;
    } else {
      r.ok["apply"] = false;
    }
    char policy[AP_ACCESS_TEXT_BYTES] = "";
    if (readPolicy(policy) == 1) r.answer["policy"] = policy;
    r.ok["policy"] = writePolicy(2) == 1;
  };
  c.nextUse = [&] {
    char policy[AP_ACCESS_TEXT_BYTES] = "";
    readPolicy(policy);
  };
  c.check = [&](const Trial& r) {
    const std::string path = r.dir + "/vowlapi.state", now = ReadText(path);
    if (r.answer.count("ssid")) {
      EXPECT_EQ(r.answer.at("ssid"), "MyOwnAP") << "answered with defaults";
    }
    if (r.answer.count("policy")) {
      EXPECT_EQ(r.answer.at("policy"), "1") << "answered with defaults";
    }
    const AP_CONFIG_DATA now_ = ApConfigOf(now);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(now_.Ssid), std::min<size_t>(now_.SsidLength, 32)), "MyOwnAP")
        << "the stored SSID is gone:\n" << now;
    EXPECT_EQ(now_.PSKKeyLength, 14u) << "the stored pass phrase is gone";
    EXPECT_TRUE(now_.BeaconPeriod == 100 || now_.BeaconPeriod == 200) << now_.BeaconPeriod;
    if (r.ok.at("apply")) {
      EXPECT_EQ(now_.BeaconPeriod, 200u) << "an answered apply is lost";
    }
    const std::string policy = ValueOf(now, "APPolicy");
    EXPECT_TRUE(policy == "1" || policy == "2") << policy;
    if (r.ok.at("policy")) {
      EXPECT_EQ(policy, "2") << "an answered change is lost";
    }
  };
  Sweep(c);
}

// The WAPI certificate store: listed, and a second certificate installed.
TEST_F(SimFaults, CertificateStore) {
  vosim::testcerts::Factory made(root_ + "/certs");
  const std::string as = made.SelfSigned("as.cer", "Test AS");
  const std::string user1 = made.Issued("u1.cer", "Station One", "as.cer");
  const std::string user2 = made.Issued("u2.cer", "Station Two", "as.cer");
  auto install = Bind<int (*)(void*, const char*, const char*)>(certs_, "VoCertMgr_WriteUserASCert");
  auto list = Bind<int (*)(void*)>(certs_, "VoCertMgr_GetCert");
  ASSERT_TRUE(install && list);
  auto store = std::make_unique<WAPI_CERT_STORE>();
  auto installAs = [&](const std::string& user) {
    std::string u = user, a = as;
    u.resize(256, '\0');
    a.resize(256, '\0');
    return install(store.get(), u.c_str(), a.c_str());
  };
  // The subjects and identity keys the library holds.
  auto entries = [&](std::set<ULONG>* keys) {
    memset(store.get(), 0, sizeof *store);
    std::set<std::string> out;
    if (list(store.get()) != 1) return out;
    for (ULONG i = 0; i < store->nCertCount && i < VOCERT_MAX_ENTRIES; ++i) {
      out.insert(store->certs[i].userCert.chSubject);
      if (keys)
        for (const WAPI_CERT_INFO* info : {&store->certs[i].userCert, &store->certs[i].asCert}) {
          EXPECT_TRUE(keys->insert(info->nIdentityKey1).second) << "a key in use twice";
        }
    }
    return out;
  };

  const std::string prep = root_ + "/prep";
  ASSERT_EQ(mkdir(prep.c_str(), 0700), 0);
  Restart(prep);
  ASSERT_EQ(installAs(user1), VOCERT_OK);
  const std::string damaged = "Entry=DAMAGED0002";
  const std::string old = ReadText(prep + "/wapicerts.state") + damaged + "\n";
  std::string one;
  for (const auto& s : entries(nullptr)) one = s;
  ASSERT_TRUE(Has(one, "Station One"));

  Case c;
  c.name = "wapicerts.state";
  c.seed = {{"wapicerts.state", old}};
  c.file = "wapicerts.state";
  const std::string firstEntry = ValueOf(old, "Entry");
  c.whole = [firstEntry](const std::string& t) { return Has(t, firstEntry); };
  c.script = [&](Trial& r) {
    r.ok["install"] = installAs(user2) == VOCERT_OK;
    r.ok["list"] = list(store.get()) == 1;
    if (r.ok["list"]) {
      for (ULONG i = 0; i < store->nCertCount && i < VOCERT_MAX_ENTRIES; ++i)
        r.answer["list"] += std::string(store->certs[i].userCert.chSubject) + ";";
    }
  };
  c.nextUse = [&] { entries(nullptr); };
  c.check = [&](const Trial& r) {
    const std::string path = r.dir + "/wapicerts.state";
    if (r.ok.at("list")) {
      EXPECT_TRUE(Has(r.answer.at("list"), one)) << "listed without the stored certificate";
    }
    std::set<ULONG> keys;
    const auto now = entries(&keys);
    EXPECT_TRUE(now.count(one)) << "the installed certificate is gone:\n" << ReadText(path);
    bool two = false;
    for (const auto& s : now) two = two || Has(s, "Station Two");
    if (r.ok.at("install")) {
      EXPECT_TRUE(two) << "an answered install is lost";
    }
    EXPECT_TRUE(LineKept(path, damaged)) << "the damaged line is lost:\n" << ReadText(path);
  };
  Sweep(c);
}

// The connection sharing file, switched off (RaZiza's "OFF").
// A read of the state file that fails as if something else stood at its name (a folder, for
// a moment, that another process has set aside and replaced by the settings it stored) sets
// nothing aside: the name is judged again under the folder's lock, the file there now is
// read, and no box names what is no longer there.
TEST_F(SimFaults, AFileThatReadsWholeWhenJudgedAgainIsNeverSetAside) {
  const std::string dir = root_ + "/judged", path = dir + "/vowlapi.state";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  Restart(dir);
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  simtest::ShownBoxes();
  // Another process stored a key of its own: the file is new to this one, which reads it.
  Write(path, ReadText(path) + "otherlibrary=kept\n");
  faultfs::Arm(dir, "vowlapi.state", 1, EISDIR);
  int n = 0;
  VOWL_ReadProfileList(nullptr, &n);
  bool failed = false;
  faultfs::Disarm(&failed);
  EXPECT_TRUE(failed) << "no read of the file was failed";
  WLANPROFILE later = HomeProfile("Later");
  ASSERT_EQ(VOWL_WriteProfile("Later", &later), VOWL_ERROR_SUCCESS);
  std::string told;
  for (const auto& b : simtest::ShownBoxes()) told += b + "\n";
  EXPECT_EQ(told.find("could not be read"), std::string::npos) << told;
  EXPECT_TRUE(SetAside(path).empty()) << "a file that reads whole was set aside";
  const std::string now = ReadText(path);
  EXPECT_EQ(ProfilesOf(now), (std::set<std::string>{"Home", "Later"})) << now;
  EXPECT_EQ(ValueOf(now, "otherlibrary"), "kept") << now;
}

TEST_F(SimFaults, SharingFile) {
  const std::string damaged = "maybe-DAMAGED0003";
  const std::string old = "1\n" + damaged + "\n";
  Case c;
  c.name = "ConnectionSharing";
  c.seed = {{"ConnectionSharing", old}};
  c.file = "ConnectionSharing";
  c.whole = [](const std::string& t) { return t.rfind("1\n", 0) == 0 || t.rfind("0\n", 0) == 0; };
  c.before = [] { SIM_ReloadState(); };
  c.script = [](Trial& r) {
    r.ok["off"] = SIM_SetConnectionSharing(FALSE) == TRUE;
    r.answer["on"] = std::to_string(VOWL_IsEnableICS());
  };
  c.nextUse = [] { VOWL_IsEnableICS(); };
  c.check = [&](const Trial& r) {
    const std::string path = r.dir + "/ConnectionSharing", now = ReadText(path);
    const std::string first = now.substr(0, 2);
    EXPECT_TRUE(first == "1\n" || first == "0\n") << now;
    if (r.ok.at("off")) {
      EXPECT_EQ(first, "0\n") << "an answered change is lost";
    }
    EXPECT_TRUE(LineKept(path, damaged)) << "the damaged line is lost:\n" << now;
  };
  Sweep(c);
}

// The registry store: a service set (as the media server's start does), a value, and the
// client library's start.
TEST_F(SimFaults, RegistryStore) {
  auto setValue = [](const char* name, DWORD v) {
    HKEY k;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Fault", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &k, nullptr);
    if (r != ERROR_SUCCESS) return r;
    r = RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(k);
    return r;
  };
  const std::string prep = root_ + "/prep";
  ASSERT_EQ(mkdir(prep.c_str(), 0700), 0);
  Restart(prep);
  ASSERT_EQ(setValue("A", 1), ERROR_SUCCESS);
  const std::string damaged = "V\tDAMAGED0004";
  const std::string old = ReadText(prep + "/winreg") + damaged + "\n";
  ASSERT_TRUE(Has(old, "\tA\t"));

  Case c;
  c.name = "winreg";
  c.seed = {{"winreg", old}};
  c.file = "winreg";
  c.whole = [](const std::string& t) { return Has(t, "\tA\t"); };
  c.before = [] { SIM_ReloadState(); };
  c.script = [&](Trial& r) {
    r.ok["service"] = VoService_Set("FaultService", SERVICE_RUNNING, SERVICE_AUTO_START, nullptr, 0) == TRUE;
    r.ok["set"] = setValue("B", 2) == ERROR_SUCCESS;
    VOWL_Initial("Corvane", nullptr);
  };
  c.nextUse = [] {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Fault", 0, KEY_READ, &k) == ERROR_SUCCESS)
      RegCloseKey(k);
  };
  c.check = [&](const Trial& r) {
    const std::string path = r.dir + "/winreg", now = ReadText(path);
    EXPECT_TRUE(Has(now, "\tA\t")) << "the stored value is gone:\n" << now;
    if (r.ok.at("service")) {
      EXPECT_TRUE(Has(now, "S\tFaultService\t")) << "an answered change is lost:\n" << now;
    }
    if (r.ok.at("set")) {
      EXPECT_TRUE(Has(now, "\tB\t")) << "an answered change is lost:\n" << now;
    }
    EXPECT_TRUE(LineKept(path, damaged)) << "the damaged line is lost:\n" << now;
  };
  Sweep(c);
}

// The simulated driver file, intact, looked at by the library's start.
TEST_F(SimFaults, DriverFile) {
  const std::string prep = root_ + "/prep";
  ASSERT_EQ(mkdir(prep.c_str(), 0700), 0);
  Restart(prep);
  SIM_ReloadState();
  ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  std::string name;
  for (const auto& e : fs::directory_iterator(prep + "/system32/drivers")) name = e.path().filename().string();
  ASSERT_FALSE(name.empty());
  const std::string rel = "system32/drivers/" + name, old = ReadText(prep + "/" + rel);
  ASSERT_FALSE(old.empty());

  Case c;
  c.name = "driver file";
  c.seed = {{rel, old}};
  c.before = [] { SIM_ReloadState(); };
  c.script = [](Trial&) { VOWL_Initial("Corvane", nullptr); };
  c.nextUse = [] {};
  c.file = rel;
  c.whole = [old](const std::string& t) { return t == old; };
  c.check = [&](const Trial& r) {
    const std::string path = r.dir + "/" + rel;
    EXPECT_TRUE(SetAside(path).empty()) << "an intact file was set aside";
    EXPECT_FALSE(Has(r.Told(), "damaged")) << "an intact file was called damaged";
    EXPECT_EQ(ReadText(path), old) << "the driver file changed";
  };
  Sweep(c);
}

// Profile files: one exported, one imported.
TEST_F(SimFaults, ProfileFiles) {
  const std::string prep = root_ + "/prep";
  ASSERT_EQ(mkdir(prep.c_str(), 0700), 0);
  Restart(prep);
  WLANPROFILE p = HomeProfile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string state = ReadText(prep + "/vowlapi.state");
  ASSERT_EQ(VOWL_ExportProfile("Home", (prep + "/home.prof").c_str(), nullptr), VOWL_ERROR_SUCCESS);
  const std::string exported = ReadText(prep + "/home.prof");
  ASSERT_EQ(VOWL_DeleteProfile("Home", FALSE), VOWL_ERROR_SUCCESS);
  p = HomeProfile("Carried");
  ASSERT_EQ(VOWL_WriteProfile("Carried", &p), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_ExportProfile("Carried", (prep + "/in.prof").c_str(), nullptr), VOWL_ERROR_SUCCESS);
  const std::string incoming = ReadText(prep + "/in.prof");

  Case c;
  c.name = "profile files";
  c.seed = {{"vowlapi.state", state}, {"in.prof", incoming}};
  c.file = "vowlapi.state";
  c.whole = [](const std::string& t) { return ProfilesOf(t).count("Home") > 0; };
  c.before = [] { SIM_ReloadState(); };
  c.script = [](Trial& r) {
    r.ok["export"] = VOWL_ExportProfile("Home", (r.dir + "/home.prof").c_str(), nullptr) == VOWL_ERROR_SUCCESS;
    r.ok["import"] = VOWL_ImportProfile((r.dir + "/in.prof").c_str()) == VOWL_ERROR_SUCCESS;
  };
  c.nextUse = [] {
    int n = 0;
    VOWL_ReadProfileList(nullptr, &n);
  };
  c.check = [&](const Trial& r) {
    const std::string out = ReadText(r.dir + "/home.prof");
    EXPECT_TRUE(out.empty() || out == exported) << "a profile file written in part";
    if (r.ok.at("export")) {
      EXPECT_EQ(out, exported) << "an answered export is not there";
    }
    EXPECT_EQ(ReadText(r.dir + "/in.prof"), incoming) << "the imported file changed";
    const std::string now = ReadText(r.dir + "/vowlapi.state");
    EXPECT_TRUE(ProfilesOf(now).count("Home")) << "the stored profile is gone:\n" << now;
    if (r.ok.at("import")) {
      EXPECT_TRUE(ProfilesOf(now).count("Carried")) << "an answered import is lost";
    }
  };
  Sweep(c);
}

// An ini file beside a program: read, and one value written among lines of every kind.
TEST_F(SimFaults, IniFiles) {
  const std::string old = "; settings\n[Settings]\nDebugMode=0\na line without a value\n[Other]\nX=1\n";
  Case c;
  c.name = "ini file";
  c.seed = {{"Stelvon.ini", old}};
  c.script = [](Trial& r) {
    char buf[64] = "";
    const std::string path = r.dir + "/Stelvon.ini";
    GetPrivateProfileStringA("Settings", "DebugMode", "none", buf, sizeof buf, path.c_str());
    r.answer["read"] = buf;
    r.ok["write"] = WritePrivateProfileStringA("Settings", "Skin", "Blue", path.c_str()) != FALSE;
  };
  c.nextUse = [] {};
  c.check = [&](const Trial& r) {
    const std::string now = ReadText(r.dir + "/Stelvon.ini");
    const std::string added = "; settings\n[Settings]\nDebugMode=0\na line without a value\nSkin=Blue\n[Other]\nX=1\n";
    EXPECT_TRUE(now == old || now == added) << now;
    if (r.ok.at("write")) {
      EXPECT_EQ(now, added) << "an answered write is lost";
    }
    EXPECT_TRUE(r.answer.at("read") == "0" || r.answer.at("read") == "none") << r.answer.at("read");
  };
  Sweep(c);
}

}  // namespace
