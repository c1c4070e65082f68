// Window-region builder: turns a bitmap and a transparent colour into a window region made
// of one rectangle per horizontal run of pixels that differ from the colour.  Used in a
// fixed order: n = CountRegionRects; an array of n rectangles; FillRegionRects;
// RectsToRegion(n - 1, ...).
#pragma once

#include <cstdint>

#include "windows.h"

class TBitmap;

// Rectangles per region-creation call.
constexpr DWORD VoRegionBatch = 1000;

// The number of runs in the bitmap plus one.  A null or empty bitmap gives 1.
int CountRegionRects(TBitmap* bitmap, COLORREF key);
// Writes one rectangle (x0, y, x1, y + 1) per run, row by row and left to right, into
// rects[0..]; never more than capacity rectangles.
void FillRegionRects(TBitmap* bitmap, RECT* rects, int capacity, COLORREF key);
// The union of the first count rectangles, built from batches of at most 1000; null for a
// count of 0.  Throws std::runtime_error("!hBatchRgn") when a batch cannot be made into a
// region (regions built before are released).  The caller owns the result.
HRGN RectsToRegion(DWORD count, const RECT* rects);

// The same scans on raw rows of 0xAABBGGRR pixels (the colour is the low 24 bits), for
// callers that hold pixels without a bitmap.
int VoCountRegionRects(const uint32_t* pixels, int width, int height, COLORREF key);
int VoFillRegionRects(const uint32_t* pixels, int width, int height, RECT* rects, int capacity,
                      COLORREF key);

// The platform calls RectsToRegion makes; tests replace them to watch the batches.  Null
// restores the platform's own.
struct VoRegionCalls {
  HRGN (*extCreateRegion)(const XFORM* xform, DWORD size, const RGNDATA* data);
  int (*combineRgn)(HRGN dst, HRGN src1, HRGN src2, int mode);
  BOOL (*deleteObject)(HGDIOBJ object);
};
void VoSetRegionCalls(const VoRegionCalls* calls);
