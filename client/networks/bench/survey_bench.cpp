// One site-survey refresh with the simulated driver library: the scan-list query, the merge
// into the kept list (already as full as it can be of networks seen moments ago), the sort
// and filling the list view, for 50 networks and for as many as the largest scan list holds.
// With Qt 6 the same refresh is measured again with the window shown (Qt's offscreen
// platform): the view takes over the rows and the window is painted, while the simulated
// signals drift from one refresh to the next.
#include <benchmark/benchmark.h>

#ifdef VO_BENCH_WITH_QT
#include <QApplication>
#include <QWidget>

#include "VoQtViewQt.h"
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScanReposit.h"
#include "SiteSurveyForm.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

decltype(&SIM_LoadScenarioText) g_loadScenario = nullptr;

std::string World(int networks) {
  return "[World]\nCrowdNetworks=" + std::to_string(networks) +
         "\n[Adapter0]\nDescription=Bench adapter\nHardwareID=HW1\nType=4\n";
}

bool SelectAdapter() {
  std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
  auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
  if (VOWLAPI.VOWL_GetAvailableAdapters(list, 1) != VOWL_ERROR_SUCCESS) return false;
  VOWLAPI.AdapterInfo = list->Adapter[0];
  return VOWLAPI.VOWL_AdapterSelect(&VOWLAPI.AdapterInfo, nullptr, nullptr) == VOWL_ERROR_SUCCESS;
}

bool Fits(int networks) {
  g_loadScenario(World(networks).c_str());
  if (!SelectAdapter()) return false;
  ULONG size = VOWLAPI.nRepositBssidListSize;
  std::vector<BYTE> buf(size);
  return VOWLAPI.VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size) ==
         VOWL_ERROR_SUCCESS;
}

// The program directory with the simulated library, the library bound, the window made.
bool SetUpOnce() {
  static int state = 0;
  if (state) return state == 1;
  state = 2;
  VoClock_UseVirtual(1000000);
  char tmpl[] = "/tmp/vo-survey-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  const fs::path dir = tmpl;
  fs::create_directories(dir / "state");
  setenv("VOSIM_STATE_DIR", (dir / "state").c_str(), 1);
  fs::create_symlink(fs::path(VO_BENCH_BIN_DIR) / "VoWLAPI.dll", dir / "VoWLAPI.dll");
  std::ofstream(dir / "Stelvon.ini") << "[Settings]\nDebugMode=0\n";
  VoModule_SetExePath((dir / "Stelvon.exe").c_str());
  if (!VOWLAPI.LoadDll((dir / "VoWLAPI.dll").c_str())) return false;
  g_loadScenario = reinterpret_cast<decltype(g_loadScenario)>(
      reinterpret_cast<void*>(GetProcAddress(VOWLAPI.hWlApi, "SIM_LoadScenarioText")));
  if (!g_loadScenario || VOWLAPI.VOWL_Initial("Corvane", nullptr) != VOWL_ERROR_SUCCESS) return false;
  Application->CreateForm(FormSiteSurvey);
  FormSiteSurvey->TimerSiteSurvey->SetEnabled(false);
  FormSiteSurvey->TimerReScanOn->SetEnabled(false);
  state = 1;
  return true;
}

// The most generated networks whose scan list fits the largest buffer.
int FullBuffer() {
  static int full = 0;
  if (full) return full;
  int lo = 1, hi = 2048;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (Fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return full = lo;
}

// The kept list holds, stamped now, a scan of other networks (their addresses changed) as
// far as the list's buffer takes them.
void FillRepository(const std::vector<BYTE>& fresh) {
  std::vector<BYTE> other = fresh;
  VoBssidListWalk walk(other.data(), other.size());
  while (walk.Next()) const_cast<BYTE*>(VoBssidEntryMac(walk.Entry()))[3] ^= 0xEE;
  memset(VOWLAPI.pRepositBssidList, 0, VOWLAPI.nRepositBssidListSize);
  UpdateRepositBssidList(VOWLAPI, other.data(), static_cast<uint32_t>(other.size()));
}

void BM_SiteSurveyRefresh(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("the simulated library could not be loaded");
    return;
  }
  const int networks = state.range(0) ? static_cast<int>(state.range(0)) : FullBuffer();
  g_loadScenario(World(networks).c_str());
  SelectAdapter();
  ULONG size = VOWLAPI.nRepositBssidListSize;
  std::vector<BYTE> fresh(size);
  if (VOWLAPI.VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(fresh.data()), &size) !=
      VOWL_ERROR_SUCCESS) {
    state.SkipWithError("the scan list does not fit");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    FillRepository(fresh);
    state.ResumeTiming();
    FormSiteSurvey->ForceUpdateBssidList();
  }
  state.counters["rows"] = FormSiteSurvey->lvApList->GetItems()->GetCount();
}
BENCHMARK(BM_SiteSurveyRefresh)->Arg(50)->Arg(0)->Unit(benchmark::kMillisecond);

#ifdef VO_BENCH_WITH_QT
// The window shown on Qt's offscreen platform; each refresh is followed by the paint it causes.
// The clock moves a second between refreshes, so that the signals drift as they do on air.
void BM_SiteSurveyRefreshShown(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("the simulated library could not be loaded");
    return;
  }
  static int argc = 1;
  static char name[] = "vo_survey_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = nullptr;
  if (!app) {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    VoQtInstallView();
  }
  const int networks = state.range(0) ? static_cast<int>(state.range(0)) : FullBuffer();
  g_loadScenario(World(networks).c_str());
  SelectAdapter();
  ULONG size = VOWLAPI.nRepositBssidListSize;
  std::vector<BYTE> fresh(size);
  if (VOWLAPI.VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(fresh.data()), &size) !=
      VOWL_ERROR_SUCCESS) {
    state.SkipWithError("the scan list does not fit");
    return;
  }
  FormSiteSurvey->Show();
  QWidget* list = VoQtWidget(FormSiteSurvey->lvApList);
  if (!list) {
    state.SkipWithError("the list view has no window");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    FillRepository(fresh);
    VoClock_Advance(1000);
    QApplication::processEvents();
    state.ResumeTiming();
    FormSiteSurvey->ForceUpdateBssidList();
    list->repaint();
  }
  state.counters["rows"] = FormSiteSurvey->lvApList->GetItems()->GetCount();
  FormSiteSurvey->Hide();
  QApplication::processEvents();
}
BENCHMARK(BM_SiteSurveyRefreshShown)->Arg(50)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
