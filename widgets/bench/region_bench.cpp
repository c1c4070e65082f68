// Building the region of a 1920 x 1080 background with many runs: count, fill and the
// batched region creation, as a skinned window does when it is created.
#include <benchmark/benchmark.h>

#include <vector>

#include "Urect2rgn.h"
#include "windows.h"

namespace {

constexpr COLORREF kKey = 0x0000FF;

// Every other pair of pixels is the key colour: 480 runs per row, 518,400 in all.
std::vector<uint32_t> Striped(int w, int h, int period) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] = ((x / period) % 2) ? 0xFF0000FFu : 0xFF336699u;
  return px;
}

void BM_CountAndFill(benchmark::State& state) {
  const int w = 1920, h = 1080;
  auto px = Striped(w, h, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int n = VoCountRegionRects(px.data(), w, h, kKey);
    std::vector<RECT> rects(static_cast<size_t>(n));
    VoFillRegionRects(px.data(), w, h, rects.data(), n, kKey);
    benchmark::DoNotOptimize(rects.data());
  }
  state.counters["runs"] = VoCountRegionRects(px.data(), w, h, kKey) - 1;
}
BENCHMARK(BM_CountAndFill)->Arg(2)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_BuildRegion(benchmark::State& state) {
  const int w = 1920, h = 1080;
  auto px = Striped(w, h, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int n = VoCountRegionRects(px.data(), w, h, kKey);
    std::vector<RECT> rects(static_cast<size_t>(n));
    VoFillRegionRects(px.data(), w, h, rects.data(), n, kKey);
    HRGN rgn = RectsToRegion(static_cast<DWORD>(n - 1), rects.data());
    benchmark::DoNotOptimize(rgn);
    DeleteObject(rgn);
  }
  state.counters["runs"] = VoCountRegionRects(px.data(), w, h, kKey) - 1;
}
BENCHMARK(BM_BuildRegion)->Arg(2)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
