// Decoding a 400 x 300 JPEG (a window background) and a 32 x 32 icon (a tray icon).
#include <benchmark/benchmark.h>

#include "pictures.h"

static void BM_DecodeJpeg400x300(benchmark::State& state) {
  std::vector<uint8_t> data = pictures::Jpeg(400, 300);
  for (auto _ : state) benchmark::DoNotOptimize(VclDecodeJpeg(data.data(), data.size()));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_DecodeJpeg400x300);

static void BM_DecodeIcon32(benchmark::State& state) {
  std::vector<uint8_t> data = pictures::Ico();  // 16 x 16 4-bit and 32 x 32 32-bit
  for (auto _ : state) benchmark::DoNotOptimize(VclDecodeIco(data.data(), data.size()));
}
BENCHMARK(BM_DecodeIcon32);
