// Unloading a simulated library while its world still has work on the clock: nothing of it
// may run afterwards, and a job that has started is finished first.  The libraries are
// loaded at run time here (this test links none of them), as the programs load them.
#include <dlfcn.h>
#include <fcntl.h>
#include <elf.h>
#include <link.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VoAPAPI.h"
#include "VoCertMgr.h"
#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

std::string BinPath(const char* file) {
  const char* bin = getenv("VO_BIN_DIR");
  return std::string(bin ? bin : ".") + "/" + file;
}

template <class F>
F Bind(HMODULE lib, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

bool StillLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// What the program side sees.
std::mutex g_m;
std::condition_variable g_cv;
int g_events = 0, g_scans = 0;
bool g_started = false, g_unloading = false, g_returned = false;
std::vector<std::string> g_debug;

void OnEvent(DWORD, void*, char*) {
  std::lock_guard<std::mutex> lk(g_m);
  ++g_events;
}
void OnScanDone() {
  std::lock_guard<std::mutex> lk(g_m);
  ++g_scans;
}
// A scan callback that is still running when the library is unloaded: it returns only when
// the library says it is waiting for it.
void OnScanDoneSlowly() {
  std::unique_lock<std::mutex> lk(g_m);
  g_started = true;
  g_cv.notify_all();
  g_cv.wait_for(lk, std::chrono::seconds(10), [] { return g_unloading; });
  g_returned = true;
}
void DebugSink(const char* line, void*) {
  std::lock_guard<std::mutex> lk(g_m);
  g_debug.push_back(line);
  if (strstr(line, "unloading: waiting")) g_unloading = true;
  g_cv.notify_all();
}

// A folder of its own in /tmp, removed with everything in it.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/vosim-unload-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

class SimUnload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path.empty());
    setenv("VOSIM_STATE_DIR", (dir_.path + "/state").c_str(), 1);
    unsetenv("VOSIM_SCENARIO");
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    std::lock_guard<std::mutex> lk(g_m);
    g_events = g_scans = 0;
    g_started = g_unloading = g_returned = false;
    g_debug.clear();
  }
  void TearDown() override { VoDebug_SetSink(nullptr, nullptr); }

  TempDir dir_;

  // Load VoWLAPI.dll, start its world and select the adapter.
  HMODULE LoadClientLibrary(PFN_VOWL_CALLBACK cb) {
    HMODULE lib = LoadLibraryA(BinPath("VoWLAPI.dll").c_str());
    EXPECT_NE(lib, nullptr);
    if (!lib) return nullptr;
    Bind<decltype(&SIM_Reset)>(lib, "SIM_Reset")();
    EXPECT_EQ(Bind<PFN_VOWL_Initial>(lib, "VOWL_Initial")("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    EXPECT_EQ(Bind<PFN_VOWL_GetAvailableAdapters>(lib, "VOWL_GetAvailableAdapters")(list, 1), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(Bind<PFN_VOWL_AdapterSelect>(lib, "VOWL_AdapterSelect")(&list->Adapter[0], cb, nullptr),
              VOWL_ERROR_SUCCESS);
    return lib;
  }
};

TEST_F(SimUnload, PendingWorkIsCancelledWhenTheLibraryGoes) {
  HMODULE lib = LoadClientLibrary(OnEvent);
  ASSERT_NE(lib, nullptr);
  // Work at once (the start event), after 1.5 s (scan) and after 2 s (the connection).
  ASSERT_EQ(Bind<PFN_VOWL_SiteSurveyScan>(lib, "VOWL_SiteSurveyScan")(OnScanDone), VOWL_ERROR_SUCCESS);
  NDIS_802_11_SSID ssid{};
  ssid.SsidLength = 11;
  memcpy(ssid.Ssid, "CorvaneOpen", 11);
  ASSERT_EQ(Bind<PFN_VOWL_SetSSID>(lib, "VOWL_SetSSID")(ssid), VOWL_ERROR_SUCCESS);

  ASSERT_TRUE(FreeLibrary(lib));
  ASSERT_FALSE(StillLoaded(BinPath("VoWLAPI.dll"))) << "the library stayed loaded";
  VoClock_Advance(10000);  // would run code of the unloaded library
  std::lock_guard<std::mutex> lk(g_m);
  EXPECT_EQ(g_events, 0);
  EXPECT_EQ(g_scans, 0);
}

TEST_F(SimUnload, ARunningJobIsWaitedFor) {
  HMODULE lib = LoadClientLibrary(nullptr);
  ASSERT_NE(lib, nullptr);
  ASSERT_EQ(Bind<PFN_VOWL_SiteSurveyScan>(lib, "VOWL_SiteSurveyScan")(OnScanDoneSlowly), VOWL_ERROR_SUCCESS);
  VoDebug_SetSink(DebugSink, nullptr);
  // The clock runs the scan's end on its worker thread; the callback holds it there.
  std::thread mover([] { VoClock_Advance(1500); });
  {
    std::unique_lock<std::mutex> lk(g_m);
    ASSERT_TRUE(g_cv.wait_for(lk, std::chrono::seconds(10), [] { return g_started; }));
  }
  EXPECT_TRUE(FreeLibrary(lib));
  {
    std::lock_guard<std::mutex> lk(g_m);
    EXPECT_TRUE(g_unloading) << "the library did not wait";
    EXPECT_TRUE(g_returned) << "unloaded under a running job";
  }
  mover.join();
  EXPECT_FALSE(StillLoaded(BinPath("VoWLAPI.dll")));
}

// The exports that are not simulated yet are the weak fallbacks (a library's own definition
// replaces its fallback): each one is called and must fail as its callers read results.
TEST_F(SimUnload, ExportsNotSimulatedYetFailInTheirOwnConvention) {
  struct Library { const char* file; const char* tag; std::vector<const char*> names; };
#define VO_NAME(ret, name, params) #name,
  const Library libraries[] = {
      {"VoWLAPI.dll", "[VoWLAPI] ", {VOWL_EXPORTS(VO_NAME)}},
      {"VoAPAPI.dll", "[VoAPAPI] ", {VOAP_EXPORTS(VO_NAME)}},
      {"VoCertMgr.dll", "[VoCertMgr] ", {VOCERT_EXPORTS(VO_NAME)}},
  };
#undef VO_NAME
  // The install calls count every code outside their failure lists (0 included) as done;
  // a certificate position of 0 is the first certificate.
  auto fails = [](const std::string& name, int r) {
    if (name == "VoCertMgr_WriteUserASCert") return r == 1 || r == 2 || (r >= 4 && r <= 7);
    if (name == "VoCertMgr_WriteExtraASCertByIndex") return r == 2 || r == 3 || (r >= 5 && r <= 7);
    if (name == "VoCertMgr_GetCertIndex") return r < 0;
    return r == 0;  // success is 1; yes/no queries answer no
  };
  VoDebug_SetSink(DebugSink, nullptr);
  int stubs = 0;
  for (const Library& lib : libraries) {
    SCOPED_TRACE(lib.file);
    HMODULE h = LoadLibraryA(BinPath(lib.file).c_str());
    ASSERT_NE(h, nullptr);
    for (const char* name : lib.names) {
      void* fn = reinterpret_cast<void*>(GetProcAddress(h, name));
      ASSERT_NE(fn, nullptr) << name;
      Dl_info info;
      void* entry = nullptr;
      ASSERT_NE(dladdr1(fn, &info, &entry, RTLD_DL_SYMENT), 0) << name;
      auto* sym = static_cast<const ElfW(Sym)*>(entry);
      if (!sym || ELF64_ST_BIND(sym->st_info) != STB_WEAK) continue;
      ++stubs;
      // A fallback reads none of its arguments.
      int r = reinterpret_cast<int (*)()>(fn)();
      EXPECT_TRUE(fails(name, r)) << name << " gave " << r;
      std::lock_guard<std::mutex> lk(g_m);
      std::string want = std::string(lib.tag) + name + " is not simulated yet\n";
      EXPECT_TRUE(!g_debug.empty() && g_debug.back() == want) << name;
    }
    EXPECT_TRUE(FreeLibrary(h));
  }
  EXPECT_GT(stubs, 0);
}

// Run only as a child of AProgramThatMetDamageEndsCleanly: loads the library named by
// VOSIM_TEST_UNLOAD_LIB, reads the damaged store with its first export and returns from main
// with the library still loaded, the damage report not yet shown and (for the client
// library) a scan still under way.
TEST(SimUnloadAtExit, DISABLED_LoadMeetDamageAndReturn) {
  const char* file = getenv("VOSIM_TEST_UNLOAD_LIB");
  ASSERT_NE(file, nullptr);
  HMODULE lib = LoadLibraryA(BinPath(file).c_str());
  ASSERT_NE(lib, nullptr);
  const std::string name = file;
  if (name == "VoWLAPI.dll") {
    int count = 0;
    EXPECT_EQ(Bind<PFN_VOWL_ReadProfileList>(lib, "VOWL_ReadProfileList")(nullptr, &count), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(Bind<PFN_VOWL_Initial>(lib, "VOWL_Initial")("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    ASSERT_EQ(Bind<PFN_VOWL_GetAvailableAdapters>(lib, "VOWL_GetAvailableAdapters")(list, 1), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(Bind<PFN_VOWL_AdapterSelect>(lib, "VOWL_AdapterSelect")(&list->Adapter[0], OnEvent, nullptr),
              VOWL_ERROR_SUCCESS);
    EXPECT_EQ(Bind<PFN_VOWL_SiteSurveyScan>(lib, "VOWL_SiteSurveyScan")(OnScanDone), VOWL_ERROR_SUCCESS);
  } else if (name == "VoCertMgr.dll") {
    auto store = std::make_unique<WAPI_CERT_STORE>();
    EXPECT_EQ(Bind<PFN_VoCertMgr_GetCert>(lib, "VoCertMgr_GetCert")(store.get()), 1);
  } else {
    EXPECT_NE(Bind<PFN_VOAP_Initial>(lib, "VOAP_Initial")("Corvane", nullptr), 0);
  }
}

// A program that loads a simulated library, meets a damaged store and returns from main ends
// cleanly (under the sanitizers): the library's unload runs after the C++ exit handlers.
TEST(SimUnloadAtExit, AProgramThatMetDamageEndsCleanly) {
  const struct {
    const char* library;
    const char* file;
    const char* text;
  } cases[] = {
      {"VoWLAPI.dll", "vowlapi.state", "Profile=00\n"},
      {"VoAPAPI.dll", "vowlapi.state", "Profile=00\n"},
      {"VoCertMgr.dll", "wapicerts.state", "[WapiCerts]\nVersion=1\nNextId=1\nEntry=zz;zz\n"},
  };
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string state = dir.path + "/state";
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    std::ofstream(state + "/" + c.file) << c.text;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "VOSIM_", 6) != 0) env.emplace_back(*e);
    env.push_back("VOSIM_STATE_DIR=" + state);
    env.push_back(std::string("VOSIM_TEST_UNLOAD_LIB=") + c.library);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=SimUnloadAtExit.DISABLED_LoadMeetDamageAndReturn";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string arg0 = self;
    char* argv[] = {arg0.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status)));
    // The damage was met: the line was set aside.
    struct stat st;
    EXPECT_EQ(stat((state + "/" + c.file + ".bad").c_str(), &st), 0);
  }
}

// A program that loads the simulated libraries, calls them and unloads them without linking
// the platform library itself: the unload frees what the libraries and the platform library
// made (the clock, the message queue, the debug locale, the state's waiting report), so the
// leak checker finds nothing at its end.
TEST(SimUnloadAtExit, UnloadedLibrariesLeaveNothingBehind) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string state = dir.path + "/state", err = dir.path + "/stderr";
  ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
  std::ofstream(state + "/vowlapi.state") << "Profile=00\n";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "VOSIM_", 6) != 0 && strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
  env.push_back("VOSIM_STATE_DIR=" + state);
  env.push_back("ASAN_OPTIONS=detect_leaks=1:halt_on_error=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).parent_path() /
                              "sim_unload_leak_program";
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream in(err);
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
}

}  // namespace
