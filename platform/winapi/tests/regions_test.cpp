// Regions: combinations checked pixel by pixel against the set they stand for.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "winapi_ext.h"
#include "windows.h"

namespace {

// Packs a header and the rectangles into one byte buffer, with the rectangles right after the
// header as ExtCreateRegion reads them. nCount and nRgnSize describe the rectangle part only, and
// the total size passed is header plus rectangles. The input may overlap or be unsorted, so the
// region code must normalise it before combining.
HRGN FromRects(const std::vector<RECT>& rects) {
  std::vector<char> buf(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* d = reinterpret_cast<RGNDATA*>(buf.data());
  d->rdh.dwSize = sizeof(RGNDATAHEADER);
  d->rdh.iType = RDH_RECTANGLES;
  d->rdh.nCount = static_cast<DWORD>(rects.size());
  d->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  memcpy(buf.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
  return ExtCreateRegion(nullptr, static_cast<DWORD>(buf.size()), d);
}

// Reference membership test that does not use the region code: rectangles are half-open, so
// {0,0,10,4} holds x 0..9 and y 0..3. Every expected pixel below is computed from this.
bool InRects(const std::vector<RECT>& rs, int x, int y) {
  for (auto& r : rs)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

TEST(Regions, CombinationsMatchTheirPixelSets) {
  // Overlapping and touching input, in no particular order.
  std::vector<RECT> a = {{0, 0, 10, 4}, {5, 2, 15, 8}, {2, 8, 4, 12}, {10, 0, 12, 4}, {0, 0, 3, 3}};
  std::vector<RECT> b = {{8, -2, 20, 3}, {0, 6, 6, 10}, {13, 7, 14, 20}};
  // Each mode is paired with the boolean of (in a, in b) that the combined region must match at
  // every pixel; the RGN_COPY entry ignores b.
  struct {
    int mode;
    std::function<bool(bool, bool)> want;
  } cases[] = {
      {RGN_OR, [](bool x, bool y) { return x || y; }},  {RGN_AND, [](bool x, bool y) { return x && y; }},
      {RGN_XOR, [](bool x, bool y) { return x != y; }}, {RGN_DIFF, [](bool x, bool y) { return x && !y; }},
      {RGN_COPY, [](bool x, bool) { return x; }},
  };
  for (auto& c : cases) {
    // Sources and destination are made fresh for each mode, so one mode's result cannot leak into
    // the next.
    HRGN ra = FromRects(a), rb = FromRects(b), dst = CreateRectRgn(0, 0, 0, 0);
    ASSERT_TRUE(ra && rb && dst);
    int kind = CombineRgn(dst, ra, rb, c.mode);
    // With these inputs every mode, including the copy of a alone, leaves more than one rectangle,
    // so COMPLEXREGION is expected for all five.
    EXPECT_EQ(kind, COMPLEXREGION) << c.mode;
    // The scan spans x -1..21 and y -3..20, which holds every rectangle of a and b (x 0..20, y
    // -2..19) with a margin. Pixels outside both sets are therefore checked as well.
    for (int y = -3; y < 21; ++y)
      for (int x = -1; x < 22; ++x)
        ASSERT_EQ(PtInRegion(dst, x, y) != FALSE, c.want(InRects(a, x, y), InRects(b, x, y)))
            << "mode " << c.mode << " at " << x << "," << y;
    // the rectangle list is disjoint and covers exactly the same pixels
    DWORD n = VoRegion_Rects(dst, nullptr, 0);
    // The first call, with a null buffer, gives the rectangle count; the second call fills this
    // vector and must report the same count.
    std::vector<RECT> rects(n);
    EXPECT_EQ(VoRegion_Rects(dst, rects.data(), n), n);
    int area = 0;
    // The summed area equals the counted pixels only if no two rectangles overlap and none reaches
    // outside the scan window.
    for (auto& r : rects) area += (r.right - r.left) * (r.bottom - r.top);
    int pixels = 0;
    for (int y = -3; y < 21; ++y)
      for (int x = -1; x < 22; ++x) pixels += PtInRegion(dst, x, y) ? 1 : 0;
    EXPECT_EQ(area, pixels);
    for (HRGN h : {ra, rb, dst}) EXPECT_TRUE(DeleteObject(h));
  }
}

TEST(Regions, ResultKindsInPlaceUseAndRegionData) {
  // The corners are given reversed, so a covers 0..9 on both axes and lies apart from b at 20..29.
  HRGN a = CreateRectRgn(10, 10, 0, 0);  // corners in any order
  HRGN b = CreateRectRgn(20, 20, 30, 30);
  EXPECT_EQ(CombineRgn(b, a, b, RGN_AND), NULLREGION);  // the destination may be a source
  // Copying a alone gives one rectangle, so SIMPLEREGION; b now equals a.
  EXPECT_EQ(CombineRgn(b, a, nullptr, RGN_COPY), SIMPLEREGION);
  // b is now the same square as a, so their union is still a single rectangle.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
  // RGN_OR needs a second source, and a null one gives ERROR.
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_OR), ERROR);
  // A mode outside the RGN_ constants gives ERROR.
  EXPECT_EQ(CombineRgn(a, a, b, 99), ERROR);

  HRGN c = CreateRectRgn(0, 0, 4, 2);
  HRGN d = CreateRectRgn(6, 0, 8, 2);
  // The squares 0..4 and 6..8 share a band but have a gap between them, so the union keeps two
  // rectangles: header plus 2 RECTs.
  CombineRgn(c, c, d, RGN_OR);
  DWORD need = GetRegionData(c, 0, nullptr);
  EXPECT_EQ(need, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<char> buf(need);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  // A buffer one byte short is refused with 0. The exact size succeeds and returns the byte count.
  EXPECT_EQ(GetRegionData(c, need - 1, data), 0u);
  EXPECT_EQ(GetRegionData(c, need, data), need);
  EXPECT_EQ(data->rdh.nCount, 2u);
  // The bound spans both rectangles, so its right edge is the second one's 8.
  EXPECT_EQ(data->rdh.rcBound.right, 8);
  HRGN e = ExtCreateRegion(nullptr, need, data);
  ASSERT_NE(e, nullptr);
  // The region rebuilt from the returned data equals c, so XOR with c is empty.
  EXPECT_EQ(CombineRgn(e, e, c, RGN_XOR), NULLREGION);
  // data that claims more rectangles than it holds is refused
  data->rdh.nCount = 1000;
  EXPECT_EQ(ExtCreateRegion(nullptr, need, data), nullptr);
  // A size below the header is refused as well.
  EXPECT_EQ(ExtCreateRegion(nullptr, 4, data), nullptr);
  for (HRGN h : {a, b, c, d, e}) DeleteObject(h);
  // a was deleted on the line above, so a second delete of the same handle fails.
  EXPECT_FALSE(DeleteObject(a));
}

TEST(Regions, WindowOwnsItsRegion) {
  // These are static because the hook is a captureless lambda, which must reach them without
  // captures so it can convert to a function pointer.
  static HRGN seen;
  static DWORD seenRects;
  VoUiHooks hooks{};
  // Records the region handed over and its rectangle count at the time of the call, and reports
  // success with 1.
  hooks.setWindowRgn = [](HWND, HRGN r, BOOL) {
    seen = r;
    seenRects = VoRegion_Rects(r, nullptr, 0);
    return 1;
  };
  VoUi_SetHooks(&hooks);
  HWND w = VoWindow_Create("TFormRegion", "r", nullptr, nullptr, nullptr);
  HRGN r1 = CreateRectRgn(0, 0, 5, 5);
  EXPECT_EQ(SetWindowRgn(w, r1, TRUE), 1);
  EXPECT_EQ(seen, r1);
  EXPECT_EQ(seenRects, 1u);
  EXPECT_TRUE(PtInRegion(r1, 1, 1));  // still valid while the window uses it
  HRGN r2 = CreateRectRgn(0, 0, 2, 2);
  SetWindowRgn(w, r2, TRUE);
  EXPECT_FALSE(PtInRegion(r1, 1, 1));  // the replaced region is gone
  // Destroying the window takes its current region r2 with it.
  VoWindow_Destroy(w);
  EXPECT_FALSE(PtInRegion(r2, 1, 1));
  // After destruction the handle no longer names a window, so SetWindowRgn returns 0.
  EXPECT_EQ(SetWindowRgn(w, nullptr, TRUE), 0);
  // The hooks are cleared so later tests do not call into this test's statics.
  VoUi_SetHooks(nullptr);
}

}  // namespace
