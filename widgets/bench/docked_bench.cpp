// One placement of a program's docked windows (VoDockedPlaces, decided anew): every docked
// window of Stelvon or Brimmar open, the main window at each point of a grid over the screen,
// on the screens and scales of the placement sweep (widgets/tests/skinwindow_test.cpp).  Each
// iteration places the group once at every point; the counters give the median and the worst
// over the points of each point's fastest placement in the run (so that a placement the
// machine interrupted does not count as the worst).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "SkinWindow.h"

namespace {

// The main windows' controls that answer a click, from their top left corners.
const std::vector<TRect> kStelvonControls{Bounds(13, 65, 28, 27), Bounds(180, 25, 157, 25), Bounds(373, 30, 15, 15)};
const std::vector<TRect> kBrimmarControls{Bounds(207, 25, 130, 25), Bounds(373, 30, 16, 16)};
// Every docked window of each program, with its kind (the order the program makes them in):
// Stelvon's profile list, site survey, link information, advanced settings, extended AP and
// About; Brimmar's configuration, advanced settings, access control, station list and About.
const std::vector<TDockedWindow> kStelvon{
    {TDockSide::Below, 0, 408, 380, true, 2}, {TDockSide::Right, 0, 408, 380, true, 3},
    {TDockSide::Below, 0, 400, 218, true, 4}, {TDockSide::Left, 0, 400, 380, true, 1},
    {TDockSide::Below, 0, 400, 218, true, 6}, {TDockSide::Below, 0, 400, 218, true, 5}};
const std::vector<TDockedWindow> kBrimmar{{TDockSide::Below, 0, 400, 218, true, 1},
                                          {TDockSide::Below, 0, 400, 218, true, 5},
                                          {TDockSide::Right, 0, 400, 380, true, 2},
                                          {TDockSide::Left, 0, 400, 380, true, 3},
                                          {TDockSide::Below, 0, 409, 218, true, 4}};

// The screens of the sweep in logical pixels: 800 x 600, 1024 x 768, 1280 x 1024 and two of
// 1280 x 1024 side by side, at a scale of 1 (state.range(1) 10) or 1.5 (15).
std::vector<TRect> Monitors(int screen, int scale10) {
  const auto m = [scale10](int l, int w, int h) {
    return TRect(l * 10 / scale10, 0, (l + w) * 10 / scale10, h * 10 / scale10);
  };
  switch (screen) {
    case 0: return {m(0, 800, 600)};
    case 1: return {m(0, 1024, 768)};
    case 2: return {m(0, 1280, 1024)};
    default: return {m(0, 1280, 1024), m(1280, 1280, 1024)};
  }
}

// state.range: the program (0 Stelvon, 1 Brimmar), the screen (0 to 3) and the scale times 10.
void BM_DockedPlaces(benchmark::State& state) {
  const bool stelvon = state.range(0) == 0;
  const std::vector<TDockedWindow>& windows = stelvon ? kStelvon : kBrimmar;
  const std::vector<TRect>& controls = stelvon ? kStelvonControls : kBrimmarControls;
  const std::vector<TRect> monitors = Monitors(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  std::vector<TVclMonitor> vcl;
  for (const TRect& r : monitors) vcl.push_back({r, r});
  // The main window's places: a grid of 40 pixels over the whole desk.
  std::vector<TRect> mains;
  for (int x = 0; x + 400 <= monitors.back().Right; x += 40)
    for (int y = 0; y + 162 <= monitors[0].Bottom; y += 40) mains.push_back(Bounds(x, y, 400, 162));
  std::vector<double> times(mains.size(), 1e300);
  for (auto _ : state)
    for (size_t i = 0; i < mains.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      const TRect area = monitors[VoGroupMonitor(vcl, mains[i], std::nullopt)];
      benchmark::DoNotOptimize(VoDockedPlaces(windows, {mains[i], controls}, area));
      const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      times[i] = std::min(times[i], took);
    }
  std::sort(times.begin(), times.end());
  state.counters["places"] = static_cast<double>(mains.size());
  state.counters["median_us"] = times[times.size() / 2];
  state.counters["worst_us"] = times.back();
}
BENCHMARK(BM_DockedPlaces)
    ->ArgNames({"program", "screen", "scale10"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {10, 15}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
