// What the client library's calls cost with a large stored state (1,000 profiles, about
// 12 MB) while a change is held because the state cannot be written, against the same state
// whose saves succeed: a held change must make the reads no dearer.  Each iteration is one
// read (VOWL_ReadProfileList) on the real clock; in the held case no file of the process may
// grow past 1 MB from the change on, so every save fails at its write, as on a full disk.
// And what reading that state file takes (the library's start reads it): one load an
// iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "VoWLAPI.h"
#include "vosim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProfiles = 1000;

WLANPROFILE Profile(int i) {
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  snprintf(p.strProfileName, sizeof p.strProfileName, "Profile %04d", i);
  p.SSID.SsidLength = 9;
  memcpy(p.SSID.Ssid, "BenchSsid", 9);
  p.enumNetworkType = Ndis802_11Infrastructure;
  p.enumAuthenMode = Ndis802_11AuthModeOpen;
  p.enumEncryStatus = Ndis802_11EncryptionDisabled;
  p.nProfileID = i + 1;
  return p;
}

// A state folder of its own holding kProfiles profiles, read by the library.
struct Folder {
  std::string dir;
  Folder() {
    char tmpl[] = "/tmp/vo-store-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::string text = "[State]\nVersion=1\n";
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < kProfiles; ++i) {
      const WLANPROFILE p = Profile(i);
      const auto* b = reinterpret_cast<const unsigned char*>(&p);
      text += "Profile=";
      for (size_t k = 0; k < sizeof p; ++k) {
        text += kHex[b[k] >> 4];
        text += kHex[b[k] & 15];
      }
      text += '\n';
    }
    std::ofstream(dir + "/vowlapi.state", std::ios::binary) << text;
    chmod((dir + "/vowlapi.state").c_str(), 0600);
    // Read as the library reads its folder (a reset would store its fresh state over it, and
    // keep a call log).
    setenv("VOSIM_STATE_DIR", dir.c_str(), 1);
    SIM_ReloadState();
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void Reads(benchmark::State& state, bool held) {
  Folder folder;
  int n = 0;
  VOWL_ReadProfileList(nullptr, &n);
  if (n != kProfiles) {
    state.SkipWithError("the state was not read");
    return;
  }
  // Held: no file of the process may grow past 1 MB (a write past it fails as a full disk's
  // does), so every save of the 12 MB state fails at its write; reads are not limited.
  struct rlimit was;
  getrlimit(RLIMIT_FSIZE, &was);
  if (held) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // One change: stored, or held while the folder cannot be written.
  WLANPROFILE p = Profile(kProfiles);
  if (VOWL_WriteProfile(p.strProfileName, &p) != VOWL_ERROR_SUCCESS) {
    state.SkipWithError("the change was refused");
    return;
  }
  for (auto _ : state) {
    VOWL_ReadProfileList(nullptr, &n);
    benchmark::DoNotOptimize(n);
  }
  state.counters["state_MB"] = static_cast<double>(fs::file_size(folder.dir + "/vowlapi.state")) / 1e6;
  // The held change lands when the library is let go, before the next run's folder is read.
  setrlimit(RLIMIT_FSIZE, &was);
  VOWL_DeInitial();
}

void BM_ReadWhileSavesSucceed(benchmark::State& state) { Reads(state, false); }
void BM_ReadWhileAChangeIsHeld(benchmark::State& state) { Reads(state, true); }

void BM_LoadState(benchmark::State& state) {
  Folder folder;
  for (auto _ : state)
    if (SIM_ReloadState() != 1) {
      state.SkipWithError("the state was not read");
      return;
    }
  VOWL_DeInitial();
}

BENCHMARK(BM_LoadState)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWhileSavesSucceed)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWhileAChangeIsHeld)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
