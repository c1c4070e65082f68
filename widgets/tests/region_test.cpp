// The window-region builder: runs, batches, and the region that results.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Urect2rgn.h"
#include "vcl_graphics.h"
#include "winapi_ext.h"

namespace {

// Only the low 24 bits are compared with kKey, so K matches it whatever its alpha byte is (see the
// "alpha ignored" case).
constexpr uint32_t K = 0xFF0000FFu;  // opaque pure red: key 0x0000FF
constexpr uint32_t O = 0xFF00FF00u;  // opaque green
constexpr COLORREF kKey = 0x0000FF;

// The count is one more than the runs found (an all-key picture counts 1), so the buffer holds n,
// the fill must report n - 1 written, and the spare slot is dropped before returning.
std::vector<RECT> Runs(const std::vector<uint32_t>& px, int w, int h) {
  int n = VoCountRegionRects(px.data(), w, h, kKey);
  std::vector<RECT> rects(static_cast<size_t>(n));
  EXPECT_EQ(VoFillRegionRects(px.data(), w, h, rects.data(), n, kKey), n - 1);
  rects.resize(static_cast<size_t>(n - 1));
  return rects;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Watches the region calls RectsToRegion makes.
struct Watch {
  // The fields are static so the plain function pointers Create and Delete, handed to
  // VoSetRegionCalls, can reach them.
  static inline std::vector<DWORD> counts;
  static inline std::vector<DWORD> sizes;
  // The zero-based index of the Create call that returns nullptr instead of a region; -1 means no
  // call fails.
  static inline int failAt = -1;
  static inline int deleted = 0;
  static HRGN Create(const XFORM* x, DWORD size, const RGNDATA* d) {
    counts.push_back(d->rdh.nCount);
    sizes.push_back(size);
    // 32 is sizeof(RGNDATAHEADER) and type 1 is RDH_RECTANGLES, so each batch must carry a
    // rectangle-list header.
    EXPECT_EQ(d->rdh.dwSize, 32u);
    EXPECT_EQ(d->rdh.iType, 1u);
    // The call was pushed onto counts just above, so counts.size() - 1 is this call's index.
    if (failAt >= 0 && static_cast<int>(counts.size()) - 1 == failAt) return nullptr;
    return ExtCreateRegion(x, size, d);
  }
  static BOOL Delete(HGDIOBJ o) { ++deleted; return DeleteObject(o); }
  // Each Watch clears the records of the previous one before installing its hooks; the destructor
  // passes nullptr to restore the default calls.
  Watch() {
    counts.clear(); sizes.clear(); failAt = -1; deleted = 0;
    VoRegionCalls c{&Create, &CombineRgn, &Delete};
    VoSetRegionCalls(&c);
  }
  ~Watch() { VoSetRegionCalls(nullptr); }
};

}  // namespace

TEST(RegionRuns, RowsOfTheTable) {
  struct Case {
    const char* what;
    std::vector<uint32_t> row;
    std::vector<RECT> expect;
  } cases[] = {
      {"key other other key other", {K, O, O, K, O}, {{1, 0, 3, 1}, {4, 0, 5, 1}}},
      {"no key pixel", {O, O, O}, {{0, 0, 3, 1}}},
      {"all key", {K, K, K}, {}},
      {"last column alone", {K, K, O}, {{2, 0, 3, 1}}},
      {"first column alone", {O, K, K}, {{0, 0, 1, 1}}},
      {"alternating", {O, K, O, K, O}, {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}}},
      // Only the colour counts; an alpha byte that differs is still the key colour.
      {"alpha ignored", {0x000000FFu, O}, {{1, 0, 2, 1}}},
  };
  for (auto& c : cases) {
    auto got = Runs(c.row, static_cast<int>(c.row.size()), 1);
    ASSERT_EQ(got.size(), c.expect.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], c.expect[i])) << c.what << " #" << i;
  }
}

TEST(RegionRuns, RowByRowOrderAndFullRegion) {
  // 3 x 2 without key pixels: one full-width run per row, and the region is the picture.
  std::vector<uint32_t> px(6, O);
  auto rects = Runs(px, 3, 2);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(Same(rects[0], RECT{0, 0, 3, 1}));
  EXPECT_TRUE(Same(rects[1], RECT{0, 1, 3, 2}));
  // The region must cover x 0..2 and y 0..1, with right and bottom exclusive, which the probes at
  // (3, 0) and (0, 2) confirm.
  HRGN rgn = RectsToRegion(static_cast<DWORD>(rects.size()), rects.data());
  ASSERT_NE(rgn, nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(PtInRegion(rgn, x, y));
  EXPECT_FALSE(PtInRegion(rgn, 3, 0));
  EXPECT_FALSE(PtInRegion(rgn, 0, 2));
  DeleteObject(rgn);
}

TEST(RegionRuns, AllKeyGivesCountOneAndNoRegion) {
  std::vector<uint32_t> px(12, K);
  EXPECT_EQ(VoCountRegionRects(px.data(), 4, 3, kKey), 1);
  Watch w;
  // With zero runs RectsToRegion returns nullptr without creating any region, so Create is never
  // called.
  EXPECT_EQ(RectsToRegion(0, nullptr), nullptr);
  EXPECT_TRUE(Watch::counts.empty());
}

TEST(RegionRuns, FillNeverWritesPastCapacity) {
  std::vector<uint32_t> px = {O, K, O, K, O};
  RECT rects[3] = {};
  RECT guard{-7, -7, -7, -7};
  rects[2] = guard;
  // Three runs exist but the capacity is 2: the fill stops at 2 and must leave rects[2] untouched.
  EXPECT_EQ(VoFillRegionRects(px.data(), 5, 1, rects, 2, kKey), 2);
  EXPECT_TRUE(Same(rects[2], guard));
}

TEST(RegionRuns, BitmapScanMatchesPixels) {
  TBitmap bmp(5, 2);
  uint32_t rows[2][5] = {{K, O, O, K, O}, {O, O, K, K, K}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) bmp.ScanLine(y)[x] = rows[y][x];
  int n = CountRegionRects(&bmp, kKey);
  // Row 0 has 2 runs and row 1 has 1, so 3 runs plus the extra count of 1 gives 4; rects[3] is not
  // checked.
  ASSERT_EQ(n, 4);
  std::vector<RECT> rects(static_cast<size_t>(n));
  FillRegionRects(&bmp, rects.data(), n, kKey);
  EXPECT_TRUE(Same(rects[0], RECT{1, 0, 3, 1}));
  EXPECT_TRUE(Same(rects[1], RECT{4, 0, 5, 1}));
  EXPECT_TRUE(Same(rects[2], RECT{0, 1, 2, 2}));
  EXPECT_EQ(CountRegionRects(nullptr, kKey), 1);
}

TEST(RegionBatches, ThousandInOneAndFifteenHundredInTwo) {
  struct Case {
    DWORD runs;
    std::vector<DWORD> batches;
    DWORD blockRects;
  } cases[] = {{1, {1}, 1}, {1000, {1000}, 1000}, {1500, {1000, 500}, 1000}, {2001, {1000, 1000, 1}, 1000}};
  for (auto& c : cases) {
    // Runs in a column of rows: one per row, each 2 pixels wide.
    std::vector<RECT> rects;
    for (DWORD i = 0; i < c.runs; ++i) rects.push_back(RECT{0, LONG(i), 2, LONG(i + 1)});
    Watch w;
    HRGN rgn = RectsToRegion(c.runs, rects.data());
    ASSERT_NE(rgn, nullptr);
    EXPECT_EQ(Watch::counts, c.batches) << c.runs;
    for (DWORD s : Watch::sizes) EXPECT_EQ(s, 32 + 16 * c.blockRects) << c.runs;
    EXPECT_TRUE(PtInRegion(rgn, 1, LONG(c.runs - 1)));
    // Row runs - 1 is the last one covered, and x = 2 lies outside because right is exclusive.
    EXPECT_FALSE(PtInRegion(rgn, 1, LONG(c.runs)));
    EXPECT_FALSE(PtInRegion(rgn, 2, 0));
    DeleteObject(rgn);
  }
}

TEST(RegionBatches, FailedBatchThrowsAndReleasesWhatWasBuilt) {
  std::vector<RECT> rects;
  for (LONG i = 0; i < 1500; ++i) rects.push_back(RECT{0, i, 1, i + 1});
  Watch w;
  // The second Create call fails, so the region from the first batch must be deleted before the
  // error propagates.
  Watch::failAt = 1;
  try {
    RectsToRegion(1500, rects.data());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "!hBatchRgn");
  }
  EXPECT_EQ(Watch::deleted, 1) << "the first batch's region is released";
}
