// Unloading a simulated library while its world still has work on the clock: nothing of it
// may run afterwards, and a job that has started is finished first.  The libraries are
// loaded at run time here (this test links none of them), as the programs load them.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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

class SimUnload : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string tmpl = simtest::TestFolder("unload");
    ASSERT_FALSE(tmpl.empty());
    setenv("VOSIM_STATE_DIR", (tmpl + "/state").c_str(), 1);
    unsetenv("VOSIM_SCENARIO");
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    std::lock_guard<std::mutex> lk(g_m);
    g_events = g_scans = 0;
    g_started = g_unloading = g_returned = false;
    g_debug.clear();
  }
  void TearDown() override { VoDebug_SetSink(nullptr, nullptr); }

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

}  // namespace
