/*
 * Turns a pixel image into a GDI region. In each row, every run of pixels whose low 24 bits differ
 * from the key colour becomes a rectangle one pixel high. Counting and filling both go through
 * ScanRow on a Rows accessor, so raw pixel blocks and bitmaps give the same rectangles.
 * RectsToRegion hands the rectangles to ExtCreateRegion in batches and merges the parts, calling
 * GDI through the replaceable table g_calls.
 */
#include "Urect2rgn.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "vcl_graphics.h"

namespace {

VoRegionCalls g_calls = {&ExtCreateRegion, &CombineRgn, &DeleteObject};

// Calls emit(x0, x1) for each run of non-key pixels in one row.
template <class Emit>
inline void ScanRow(const uint32_t* row, int width, uint32_t key, Emit&& emit) {
  // Only the low 24 bits are compared. A key with any bit set in its top byte never matches, so
  // each non-empty row becomes one run.
  int x = 0;
  while (x < width) {
    while (x < width && (row[x] & 0x00FFFFFFu) == key) ++x;
    if (x >= width) break;
    const int start = x;
    while (x < width && (row[x] & 0x00FFFFFFu) != key) ++x;
    // Runs are half-open. For a row K,A,A,K with key K, emit receives (1,3).
    emit(start, x);
  }
}

// Row accessor for a bitmap or a raw pixel block.
struct Rows {
  const TBitmap* bmp = nullptr;
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  const uint32_t* Row(int y) const {
    // Raw pixels are packed with exactly width pixels per row. The size_t products keep large
    // offsets from overflowing int.
    return bmp ? bmp->ScanLine(y) : pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
};

Rows FromBitmap(TBitmap* bitmap) {
  Rows r;
  // A null or empty bitmap leaves height 0, so Count returns 1 and Fill returns 0.
  if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
    r.bmp = bitmap;
    r.width = bitmap->GetWidth();
    r.height = bitmap->GetHeight();
  }
  return r;
}

int Count(const Rows& rows, COLORREF key) {
  // The count starts at 1, so the result is one more than the number of runs. One row holding one
  // run gives 2, and an image with no runs gives 1.
  int n = 1;
  for (int y = 0; y < rows.height; ++y) ScanRow(rows.Row(y), rows.width, key, [&](int, int) { ++n; });
  return n;
}

int Fill(const Rows& rows, RECT* rects, int capacity, COLORREF key) {
  int n = 0;
  if (!rects || capacity <= 0) return 0;
  for (int y = 0; y < rows.height && n < capacity; ++y) {
    ScanRow(rows.Row(y), rows.width, key, [&](int x0, int x1) {
      // Runs past capacity are dropped, and the return value is the number actually written.
      if (n < capacity) rects[n++] = RECT{x0, y, x1, y + 1};
    });
  }
  return n;
}

}  // namespace

void VoSetRegionCalls(const VoRegionCalls* calls) {
  // Passing null restores the GDI functions.
  g_calls = calls ? *calls : VoRegionCalls{&ExtCreateRegion, &CombineRgn, &DeleteObject};
}

int VoCountRegionRects(const uint32_t* pixels, int width, int height, COLORREF key) {
  // Invalid input returns 1, the same as an image with no runs.
  if (!pixels || width <= 0 || height <= 0) return 1;
  return Count(Rows{nullptr, pixels, width, height}, key);
}

int VoFillRegionRects(const uint32_t* pixels, int width, int height, RECT* rects, int capacity,
                      COLORREF key) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  return Fill(Rows{nullptr, pixels, width, height}, rects, capacity, key);
}

int CountRegionRects(TBitmap* bitmap, COLORREF key) { return Count(FromBitmap(bitmap), key); }

void FillRegionRects(TBitmap* bitmap, RECT* rects, int capacity, COLORREF key) {
  Fill(FromBitmap(bitmap), rects, capacity, key);
}

HRGN RectsToRegion(DWORD count, const RECT* rects) {
  if (count == 0 || !rects) return nullptr;
  // Example: with count 4500 and a batch of 2000, the loop builds parts of 2000, 2000 and 500
  // rectangles.
  const DWORD batch = std::min<DWORD>(VoRegionBatch, count);
  // The block is sized for a full batch and reused. A shorter last batch only lowers nCount, and
  // rcBound stays zeroed.
  const DWORD blockSize = static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * batch);
  std::vector<unsigned char> block(blockSize, 0);
  auto* data = reinterpret_cast<RGNDATA*>(block.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;

  HRGN result = nullptr;
  DWORD done = 0;
  while (count > 0) {
    const DWORD n = std::min(batch, count);
    count -= n;
    data->rdh.nCount = n;
    std::memcpy(block.data() + sizeof(RGNDATAHEADER), rects + done, sizeof(RECT) * n);
    done += n;
    HRGN part = g_calls.extCreateRegion(nullptr, blockSize, data);
    if (!part) {
      // The merged region built so far is deleted before throwing, so a failure leaves no handle
      // behind.
      if (result) g_calls.deleteObject(result);
      throw std::runtime_error("!hBatchRgn");
    }
    if (result) {
      // The runs never overlap, so the exclusive-or of two parts is their union.
      g_calls.combineRgn(result, result, part, RGN_XOR);
      // Each part is freed after merging; only result goes back to the caller, who then owns it.
      g_calls.deleteObject(part);
    } else {
      result = part;
    }
  }
  return result;
}
