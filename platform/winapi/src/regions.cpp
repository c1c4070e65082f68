// Regions: sets of pixels kept as horizontal bands of disjoint x-intervals (the rectangle
// list form of the platform), with the boolean combinations.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vo {
namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;  // sorted, disjoint, non-touching [x0, x1)
// One horizontal strip [top, bottom) in which every row holds exactly the spans in xs. FromRects
// and Combine emit bands in rising y with no overlap, and AppendBand drops empty bands and merges
// equal touching ones.
struct Band {
  LONG top, bottom;
  Spans xs;
};

// An empty bands vector is the empty region, which Complexity reports as NULLREGION.
struct RegionObj : Object {
  RegionObj() : Object(Kind::Region) {}
  std::vector<Band> bands;
};

// Merging only when the previous band ends at top and has identical spans keeps the form
// canonical. For example, [0,2){[1,3)} followed by [2,5){[1,3)} becomes [0,5){[1,3)}.
void AppendBand(std::vector<Band>& out, LONG top, LONG bottom, Spans xs) {
  if (xs.empty() || top >= bottom) return;
  if (!out.empty() && out.back().bottom == top && out.back().xs == xs) {
    out.back().bottom = bottom;
    return;
  }
  out.push_back({top, bottom, std::move(xs)});
}

// Sorting by start lets one pass merge overlapping and touching spans (first <= back.second) and
// skip empty ones. For example, [5,7),[1,3),[3,4) gives [1,4),[5,7).
Spans MergeSpans(Spans v) {
  std::sort(v.begin(), v.end());
  Spans out;
  for (auto& s : v) {
    if (s.first >= s.second) continue;
    if (!out.empty() && s.first <= out.back().second)
      out.back().second = std::max(out.back().second, s.second);
    else
      out.push_back(s);
  }
  return out;
}

// Sweeps the distinct top and bottom edges, and each slab between two consecutive edges gets the
// union of the rectangles covering it. Rectangles are sorted by top so that next admits them in
// order. For example, (0,0,2,4) and (1,2,3,6) give edges 0,2,4,6 and bands [0,2){[0,2)},
// [2,4){[0,3)}, [4,6){[1,3)}.
std::vector<Band> FromRects(std::vector<RECT> rects) {
  // Empty rectangles are removed first so that they add no y edges.
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }),
              rects.end());
  std::vector<LONG> ys;
  for (auto& r : rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  std::vector<Band> out;
  std::vector<const RECT*> active;
  size_t next = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y0 = ys[i], y1 = ys[i + 1];
    while (next < rects.size() && rects[next].top <= y0) active.push_back(&rects[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const RECT* r) { return r->bottom <= y0; }),
                 active.end());
    Spans xs;
    for (const RECT* r : active) xs.push_back({r->left, r->right});
    AppendBand(out, y0, y1, MergeSpans(std::move(xs)));
  }
  return out;
}

// Maps a point's membership in the two operands to membership in the result. Any other op,
// RGN_COPY included, keeps the first operand.
bool Apply(int op, bool a, bool b) {
  switch (op) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

bool Inside(const Spans& s, LONG x) {
  for (auto& p : s)
    if (x >= p.first && x < p.second) return true;
  return false;
}

// Splits the line at every span edge of both inputs. No edge falls strictly inside an elementary
// interval, so testing its left end x decides the whole interval. For example, XOR of [0,4) and
// [2,6) gives [0,2),[4,6).
Spans Combine1D(const Spans& a, const Spans& b, int op) {
  std::vector<LONG> xs;
  for (auto& p : a) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  for (auto& p : b) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    LONG x = xs[i];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x;
    bool inB = ib < b.size() && b[ib].first <= x;
    if (!Apply(op, inA, inB)) continue;
    // Kept intervals that meet are glued, so the output stays non-touching.
    if (!out.empty() && out.back().second == x)
      out.back().second = xs[i + 1];
    else
      out.push_back({x, xs[i + 1]});
  }
  return out;
}

// Does the same split in y over the bands of both regions. A slab outside a region's bands counts
// as having no spans, and AppendBand drops empty results and merges equal neighbours.
std::vector<Band> Combine(const std::vector<Band>& a, const std::vector<Band>& b, int op) {
  std::vector<LONG> ys;
  for (auto& x : a) {
    ys.push_back(x.top);
    ys.push_back(x.bottom);
  }
  for (auto& x : b) {
    ys.push_back(x.top);
    ys.push_back(x.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Band> out;
  // The reference sa or sb may bind here, so it must outlive each iteration.
  static const Spans kEmpty;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y = ys[i];
    while (ia < a.size() && a[ia].bottom <= y) ++ia;
    while (ib < b.size() && b[ib].bottom <= y) ++ib;
    const Spans& sa = (ia < a.size() && a[ia].top <= y) ? a[ia].xs : kEmpty;
    const Spans& sb = (ib < b.size() && b[ib].top <= y) ? b[ib].xs : kEmpty;
    AppendBand(out, y, ys[i + 1], Combine1D(sa, sb, op));
  }
  return out;
}

// Emits one rectangle per span, in band order and then in x order.
std::vector<RECT> Rects(const std::vector<Band>& bands) {
  std::vector<RECT> out;
  for (auto& b : bands)
    for (auto& s : b.xs) out.push_back({s.first, b.top, s.second, b.bottom});
  return out;
}

int Complexity(const std::vector<Band>& bands) {
  if (bands.empty()) return NULLREGION;
  // SIMPLEREGION means exactly one rectangle.
  return bands.size() == 1 && bands[0].xs.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<RegionObj> Rgn(HRGN h) { return GetAs<RegionObj>(reinterpret_cast<HANDLE>(h), Kind::Region); }

HRGN NewRegion(std::vector<Band> bands) {
  auto r = std::make_shared<RegionObj>();
  r->bands = std::move(bands);
  return reinterpret_cast<HRGN>(AddHandle(r));
}

}  // namespace

std::shared_ptr<void> RegionRef(HRGN h) { return Rgn(h); }

}  // namespace vo

using namespace vo;

VO_EXTERN_C HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  // Sorting the corners makes reversed coordinates give the same region. Equal coordinates give an
  // empty region.
  RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return NewRegion(FromRects({r}));
}

VO_EXTERN_C HRGN ExtCreateRegion(const XFORM* xf, DWORD nCount, const RGNDATA* data) {
  if (!data || nCount < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
      data->rdh.iType != RDH_RECTANGLES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Computed in 64 bits so that a large rectangle count cannot wrap before the comparison.
  uint64_t need = static_cast<uint64_t>(data->rdh.dwSize) + static_cast<uint64_t>(data->rdh.nCount) * sizeof(RECT);
  if (need > nCount) {  // the rectangles must lie inside the data given
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only scale and translation are applied.
  if (xf && (xf->eM12 != 0 || xf->eM21 != 0)) {  // rotation and shear are not supported
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty())
    memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize, rects.size() * sizeof(RECT));
  if (xf) {
    // Each coordinate becomes round(v*m + d). For example, v=3, m=2, d=0.5 gives 6.5, which rounds
    // to 7.
    auto tx = [&](LONG v, FLOAT m, FLOAT d) { return static_cast<LONG>(std::lround(v * m + d)); };
    for (auto& r : rects) {
      RECT t{tx(r.left, xf->eM11, xf->eDx), tx(r.top, xf->eM22, xf->eDy), tx(r.right, xf->eM11, xf->eDx),
             tx(r.bottom, xf->eM22, xf->eDy)};
      // A negative scale swaps the edges. For example, eM11=-1 maps left 0 and right 4 to 0 and
      // -4, stored as -4,0.
      r = {std::min(t.left, t.right), std::min(t.top, t.bottom), std::max(t.left, t.right), std::max(t.top, t.bottom)};
    }
  }
  return NewRegion(FromRects(std::move(rects)));
}

VO_EXTERN_C int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  auto d = Rgn(dst), a = Rgn(src1);
  // src2 is checked only when the mode needs it.
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  std::vector<Band> result;
  if (mode == RGN_COPY) {
    result = a->bands;
  } else {
    auto b = Rgn(src2);
    if (!b) {
      SetLastError(ERROR_INVALID_HANDLE);
      return ERROR;
    }
    result = Combine(a->bands, b->bands, mode);
  }
  // The result is built into a local first, so dst may be the same handle as src1 or src2.
  d->bands = std::move(result);
  return Complexity(d->bands);
}

VO_EXTERN_C DWORD GetRegionData(HRGN h, DWORD nCount, LPRGNDATA out) {
  auto r = Rgn(h);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::vector<RECT> rects = Rects(r->bands);
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  // A null buffer asks only for the size: the header plus one RECT per rectangle.
  if (!out) return need;
  // A buffer that is too small gets 0 and is left untouched.
  if (nCount < need) return 0;
  out->rdh.dwSize = sizeof(RGNDATAHEADER);
  out->rdh.iType = RDH_RECTANGLES;
  out->rdh.nCount = static_cast<DWORD>(rects.size());
  out->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  // An empty region reports a zero bound.
  RECT bound{0, 0, 0, 0};
  if (!rects.empty()) {
    bound = rects[0];
    for (auto& x : rects) {
      bound.left = std::min(bound.left, x.left);
      bound.top = std::min(bound.top, x.top);
      bound.right = std::max(bound.right, x.right);
      bound.bottom = std::max(bound.bottom, x.bottom);
    }
  }
  out->rdh.rcBound = bound;
  if (!rects.empty()) memcpy(reinterpret_cast<char*>(out) + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
  return nCount;
}

VO_EXTERN_C BOOL PtInRegion(HRGN h, int x, int y) {
  auto r = Rgn(h);
  if (!r) return FALSE;
  for (auto& b : r->bands)
    if (y >= b.top && y < b.bottom) return Inside(b.xs, x) ? TRUE : FALSE;
  return FALSE;
}

VO_EXTERN_C BOOL DeleteObject(HGDIOBJ ho) {
  // Only region handles are accepted here.
  if (!Rgn(static_cast<HRGN>(ho))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return RemoveHandle(ho) ? TRUE : FALSE;
}

VO_EXTERN_C DWORD VoRegion_Rects(HRGN region, RECT* out, DWORD max) {
  auto r = Rgn(region);
  if (!r) return 0;
  std::vector<RECT> rects = Rects(r->bands);
  // Copies at most max rectangles, and none when out is null, but always returns the full count so
  // the caller can size a buffer.
  for (DWORD i = 0; out && i < max && i < rects.size(); ++i) out[i] = rects[i];
  return static_cast<DWORD>(rects.size());
}
