// A window shaped from its background picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/vcl/tests/pictures.h"
#include "SkinWindow.h"
#include "Urect2rgn.h"
#include "vcl.h"
#include "vcl_test.h"
#include "winapi_ext.h"

namespace {

// The region calls the region builder makes, watched: the thread of the last region made
// and its handle.
std::atomic<std::thread::id> g_madeOn;
std::atomic<HRGN> g_made;
HRGN WatchedExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
  HRGN r = ExtCreateRegion(xform, size, data);
  g_madeOn = std::this_thread::get_id();
  g_made = r;
  return r;
}

std::vector<std::string> g_debug;
void CollectDebug(const char* line, void*) { g_debug.emplace_back(line); }

// The region's data as the platform gives it (header and rectangles).
std::vector<uint8_t> RegionBytes(HRGN r) {
  std::vector<uint8_t> out(GetRegionData(r, 0, nullptr));
  if (!out.empty()) GetRegionData(r, static_cast<DWORD>(out.size()), reinterpret_cast<RGNDATA*>(out.data()));
  return out;
}

class SkinWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    VoSetRegionCalls(nullptr);
    VoDebug_SetSink(nullptr, nullptr);
    VclTest::Reset();
  }
  enum Load { kNow, kOnDemand, kAhead };
  // A form with a background read from `jpeg`: now, when first needed, or decoded ahead.
  TForm* Form(const std::vector<uint8_t>& jpeg, Load load, TImage*& background) {
    auto* f = new TForm(nullptr);
    background = new TImage(f);
    background->SetParent(f);
    background->SetAutoSize(true);
    if (load == kNow) background->GetPicture()->LoadFromMemory(jpeg.data(), jpeg.size());
    else background->GetPicture()->LoadFromMemoryOnDemand(jpeg.data(), jpeg.size());
    if (load == kAhead) background->GetPicture()->DecodeAhead();
    return f;
  }
  TForm* Form(const std::vector<uint8_t>& jpeg, bool onDemand, TImage*& background) {
    return Form(jpeg, onDemand ? kOnDemand : kNow, background);
  }
};

// Most windows are created at start and never shown: a built-in background not decoded yet
// is decoded for the outline only when the outline is first needed, and the outline is the
// one shaping at once gives.  A region set before then replaces it.
TEST_F(SkinWindowTest, OutlineOfAnUndecodedBackgroundIsMadeWhenFirstNeeded) {
  const std::vector<uint8_t> jpeg = pictures::Jpeg(40, 20);
  TJPEGImage probe;
  probe.LoadFromMemory(jpeg.data(), jpeg.size());
  const COLORREF key = probe.Render().Pixels[0] & 0xFFFFFF;  // the top-left colour is cut away

  TImage* bg = nullptr;
  TForm* now = Form(jpeg, false, bg);
  VoShapeWindow(now, bg, key);
  const std::vector<RECT> want = now->RegionRects();
  ASSERT_FALSE(want.empty());
  EXPECT_FALSE(PtInRegion(now->GetRegion(), 0, 0));

  TForm* later = Form(jpeg, true, bg);
  VoShapeWindow(later, bg, key);
  auto* shown = dynamic_cast<TJPEGImage*>(bg->GetPicture()->GetGraphic());
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->Decoded());
  const std::vector<RECT> got = later->RegionRects();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].left, want[i].left) << i;
    EXPECT_EQ(got[i].top, want[i].top) << i;
    EXPECT_EQ(got[i].right, want[i].right) << i;
    EXPECT_EQ(got[i].bottom, want[i].bottom) << i;
  }
  EXPECT_FALSE(shown->Decoded());  // the outline was taken from a copy: painting decodes its own

  TForm* replaced = Form(jpeg, true, bg);
  VoShapeWindow(replaced, bg, key);
  SetWindowRgn(replaced->GetHandle(), nullptr, TRUE);
  EXPECT_EQ(replaced->GetRegion(), nullptr);
}

// The first window's background decodes ahead: its outline is built on a thread as soon as
// the pixels are there, and it is the outline made on demand, to the byte.  An outline never
// taken is released.
TEST_F(SkinWindowTest, OutlineOfABackgroundDecodedAheadIsBuiltOnAThread) {
  const std::vector<uint8_t> jpeg = pictures::Jpeg(40, 20);
  TJPEGImage probe;
  probe.LoadFromMemory(jpeg.data(), jpeg.size());
  const COLORREF key = probe.Render().Pixels[0] & 0xFFFFFF;
  const VoRegionCalls watched{&WatchedExtCreateRegion, &CombineRgn, &DeleteObject};
  VoSetRegionCalls(&watched);

  TImage* bg = nullptr;
  TForm* onDemand = Form(jpeg, kOnDemand, bg);
  VoShapeWindow(onDemand, bg, key);
  const std::vector<uint8_t> want = RegionBytes(onDemand->GetRegion());
  ASSERT_GT(want.size(), sizeof(RGNDATAHEADER));

  TForm* ahead = Form(jpeg, kAhead, bg);
  g_madeOn = std::this_thread::get_id();
  VoShapeWindow(ahead, bg, key);
  EXPECT_FALSE(bg->GetPicture()->GetGraphic()->Decoded());
  EXPECT_EQ(RegionBytes(ahead->GetRegion()), want);
  EXPECT_NE(g_madeOn.load(), std::this_thread::get_id());
  EXPECT_EQ(bg->GetPicture()->Render().Pixels, probe.Render().Pixels);

  TForm* never = Form(jpeg, kAhead, bg);
  g_made = nullptr;
  VoShapeWindow(never, bg, key);
  delete never;  // waits for the outline and releases it
  ASSERT_NE(g_made.load(), nullptr);
  EXPECT_EQ(GetRegionData(g_made, 0, nullptr), 0u);
}

// A background whose decoding fails leaves the window rectangular and reports the fault
// once, when the outline is first needed, whether it decoded ahead or not.
TEST_F(SkinWindowTest, BackgroundThatCannotBeDecodedLeavesTheWindowRectangular) {
  std::vector<uint8_t> jpeg = pictures::Jpeg(320, 240);
  jpeg.resize(jpeg.size() / 2);
  std::vector<std::string> messages[2];
  for (Load load : {kOnDemand, kAhead}) {
    TImage* bg = nullptr;
    TForm* f = Form(jpeg, load, bg);
    VoDebug_SetSink(CollectDebug, nullptr);
    g_debug.clear();
    VoShapeWindow(f, bg, 0);
    EXPECT_TRUE(g_debug.empty());
    EXPECT_EQ(f->GetRegion(), nullptr);
    EXPECT_TRUE(bg->GetPicture()->Render().Empty());
    VoDebug_SetSink(nullptr, nullptr);
    messages[load == kAhead] = g_debug;
  }
  ASSERT_EQ(messages[0].size(), 1u);
  EXPECT_EQ(messages[0][0].rfind("[vcl] a JPEG picture cannot be decoded (JPEG error", 0), 0u) << messages[0][0];
  EXPECT_EQ(messages[1], messages[0]);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Docked windows
// ---------------------------------------------------------------------------------------
namespace {
const char* SideName(TDockSide s) {
  switch (s) {
    case TDockSide::Below: return "below";
    case TDockSide::Above: return "above";
    case TDockSide::Right: return "right";
    default: return "left";
  }
}
// The controls of the programs' main windows that answer a click, from their top left corners:
// Stelvon's radio switch, its row of image buttons and its close button; Brimmar's row of image
// buttons and its close button.
const std::vector<TRect> kStelvonControls{Bounds(13, 65, 28, 27), Bounds(180, 25, 157, 25), Bounds(373, 30, 15, 15)};
const std::vector<TRect> kBrimmarControls{Bounds(207, 25, 130, 25), Bounds(373, 30, 16, 16)};
// Brimmar's docked windows, in the order they open: configuration, advanced settings, access
// control and station list.
const std::vector<TDockedWindow> kBrimmarWindows{{TDockSide::Below, 0, 400, 218, true},
                                                 {TDockSide::Below, 0, 400, 218, true},
                                                 {TDockSide::Right, 0, 400, 380, true},
                                                 {TDockSide::Left, 0, 400, 380, true}};
}  // namespace

// The one placement of a docked window (VoDockedPlace, ranked by the table kPlacement in
// SkinWindow.cpp): the first slot with room in the order tried (its own side at its offset,
// slid along into the area; the opposite side; the sides of the other axis; each further out
// beyond the windows there; then against the others, the one nearest its own place), where a
// slot has room when it covers none of the main window's controls and neither another window
// nor the main window beyond a strip of 10 pixels of its edge; else, where no slot has room,
// the place the rest of the table puts first (no window wholly over another, the windows and
// their captions in sight, the main window's buttons free, no window mostly over another, and
// so on down the table).  The sizes and the main windows' controls are the programs' own: main
// windows 400 x 162, Brimmar's configuration and advanced windows 400 x 218, its access control
// and station list 400 x 380, Stelvon's profile list 400 x 300, its site survey 408 x 380 and
// its advanced window 400 x 380.
TEST(DockedPlace, TableOfPlaces) {
  const TRect screen(0, 0, 800, 600);
  const TRect big(0, 0, 1920, 1040);
  const TRect scaled(0, 0, 1280, 720);        // 1920 x 1080 at a scale of 1.5
  const TRect second(1920, 0, 3840, 1080);    // the right of two monitors of 1920 x 1080
  struct Case {
    const char* what;
    TDockSide side;
    int offset, w, h;
    TRect main, area;
    std::vector<TRect> others;
    TPoint at;
    TDockSide taken;
    std::vector<TRect> controls = kStelvonControls;
  };
  const Case cases[] = {
      {"below, fits", TDockSide::Below, 0, 400, 300, Bounds(200, 0, 400, 162), screen, {}, TPoint(200, 162),
       TDockSide::Below},
      {"below with its offset along", TDockSide::Below, 30, 400, 300, Bounds(200, 0, 400, 162), screen, {},
       TPoint(230, 162), TDockSide::Below},
      {"below at the bottom edge: above", TDockSide::Below, 0, 400, 300, Bounds(200, 438, 400, 162), screen, {},
       TPoint(200, 138), TDockSide::Above},
      {"below, main limited 20 above the bottom: above", TDockSide::Below, 0, 400, 300, Bounds(200, 580, 400, 162),
       screen, {}, TPoint(200, 280), TDockSide::Above},
      // Below, slid up over the main window, its caption would lie under the main window's;
      // in the bottom right corner it covers the main window's lower right, which holds no
      // control, and half its caption shows beside the main window.
      {"fitting on no side: the bottom right corner, over none of the main window's controls", TDockSide::Below, 0,
       400, 300, Bounds(200, 219, 400, 162), screen, {}, TPoint(400, 300), TDockSide::Below},
      {"fitting on neither side: right, over a strip of 10 of the main window", TDockSide::Left, 0, 400, 380,
       Bounds(10, 105, 400, 162), screen, {}, TPoint(400, 105), TDockSide::Right},
      {"the main window partly off the area: its own side, slid along into the area", TDockSide::Below, 0, 400, 300,
       Bounds(600, 0, 400, 162), screen, {}, TPoint(400, 162), TDockSide::Below},
      {"left at the left edge: the opposite side first", TDockSide::Left, 0, 400, 380, Bounds(100, 0, 400, 162),
       big, {}, TPoint(500, 0), TDockSide::Right},
      {"left at the left edge, below taken: right", TDockSide::Left, 0, 400, 380, Bounds(100, 0, 400, 162), big,
       {Bounds(100, 162, 400, 300)}, TPoint(500, 0), TDockSide::Right},
      {"left, fits", TDockSide::Left, 0, 400, 380, Bounds(500, 100, 400, 162), big, {}, TPoint(100, 100),
       TDockSide::Left},
      {"right at the right edge: the opposite side first", TDockSide::Right, 0, 400, 380,
       Bounds(1500, 100, 400, 162), big, {}, TPoint(1100, 100), TDockSide::Left},
      {"right at the right edge, below taken: left", TDockSide::Right, 0, 400, 380, Bounds(1500, 100, 400, 162), big,
       {Bounds(1500, 262, 400, 300)}, TPoint(1100, 100), TDockSide::Left},
      {"left near the left edge, the right side taken: further out right", TDockSide::Left, 0, 400, 380,
       Bounds(100, 0, 400, 162), big, {Bounds(500, 0, 400, 380)}, TPoint(900, 0), TDockSide::Right},
      {"below taken: the opposite side first", TDockSide::Below, 0, 400, 300, Bounds(300, 400, 400, 162), big,
       {Bounds(300, 562, 400, 300)}, TPoint(300, 100), TDockSide::Above},
      {"below and right taken: above", TDockSide::Below, 0, 400, 300, Bounds(300, 400, 400, 162), big,
       {Bounds(300, 562, 400, 300), Bounds(700, 400, 400, 300)}, TPoint(300, 100), TDockSide::Above},
      {"no free side with room: over the window there, below its caption", TDockSide::Below, 0, 400, 300,
       Bounds(200, 0, 400, 162), screen, {Bounds(200, 162, 400, 300)}, TPoint(0, 300), TDockSide::Below},
      {"a window touching another is not covering it", TDockSide::Right, 0, 400, 380, Bounds(400, 100, 400, 162),
       big, {Bounds(400, 262, 400, 300)}, TPoint(800, 100), TDockSide::Right},
      {"the smaller monitor on the right, main at its bottom right: the opposite side, slid up into the area",
       TDockSide::Right, 0, 400, 380, Bounds(2800, 862, 400, 162), TRect(1920, 0, 3200, 1024), {}, TPoint(2400, 644),
       TDockSide::Left},
      {"the smaller monitor, below at its bottom", TDockSide::Below, 0, 400, 300, Bounds(2800, 862, 400, 162),
       TRect(1920, 0, 3200, 1024), {}, TPoint(2800, 562), TDockSide::Above},
      {"larger than the area: the top left corner inside", TDockSide::Below, 0, 900, 700, Bounds(200, 0, 400, 162),
       screen, {}, TPoint(0, 0), TDockSide::Below},
      // Brimmar at 800 x 600: the main window dragged 3 pixels down and back does not throw
      // its configuration window from below to above and back.
      {"Brimmar, main at 219: the configuration window below", TDockSide::Below, 0, 400, 218,
       Bounds(200, 219, 400, 162), screen, {}, TPoint(200, 381), TDockSide::Below, kBrimmarControls},
      {"main 3 lower: it stays below, over 2 rows of the main window", TDockSide::Below, 0, 400, 218,
       Bounds(200, 222, 400, 162), screen, {}, TPoint(200, 382), TDockSide::Below, kBrimmarControls},
      {"main 8 lower: over 7 rows", TDockSide::Below, 0, 400, 218, Bounds(200, 227, 400, 162), screen, {},
       TPoint(200, 382), TDockSide::Below, kBrimmarControls},
      {"main 12 lower: 11 rows short is a side too few, above", TDockSide::Below, 0, 400, 218,
       Bounds(200, 231, 400, 162), screen, {}, TPoint(200, 13), TDockSide::Above, kBrimmarControls},
      // Main at 225 with the configuration window above and access control right: the advanced
      // window opens below and left, over 5 rows of the main window and no other window, not on
      // the configuration window.
      {"the advanced window beside two: below left, over none", TDockSide::Below, 0, 400, 218,
       Bounds(200, 225, 400, 162), screen, {Bounds(200, 7, 400, 218), Bounds(400, 220, 400, 380)}, TPoint(0, 382),
       TDockSide::Left, kBrimmarControls},
      // Every place inside hides the main window's caption or access control's: the main
      // window's stays in sight, the list goes in front of access control, not wholly over it.
      {"the station list near the left edge, access control right: above it, over access control's top",
       TDockSide::Left, 0, 400, 380, Bounds(-40, 219, 400, 162), screen, {Bounds(360, 219, 400, 380)},
       TPoint(400, 0), TDockSide::Above, kBrimmarControls},
      // Stelvon at a scale of 1.5, the main window in the middle of the screen.
      {"the profile list 21 short below: right, the first of two as near", TDockSide::Below, 0, 400, 300,
       Bounds(440, 279, 400, 162), scaled, {}, TPoint(840, 279), TDockSide::Right},
      // Above, over the list's top, the survey would hide the list's caption; in the bottom
      // right corner it lies 73 per cent over the list (beyond the margin of the 80 per cent
      // rule) and leaves both captions in sight.
      {"the site survey, the profile list right and the advanced window left: the bottom right corner",
       TDockSide::Right, 0, 408, 380, Bounds(440, 279, 400, 162), scaled,
       {Bounds(840, 279, 400, 300), Bounds(40, 279, 400, 380)}, TPoint(872, 340), TDockSide::Right},
      {"the same with link information below and About above: no place is free, the same",
       TDockSide::Right, 0, 408, 380, Bounds(440, 279, 400, 162), scaled,
       {Bounds(840, 279, 400, 300), Bounds(40, 279, 400, 380), Bounds(440, 441, 400, 218), Bounds(440, 61, 400, 218)},
       TPoint(872, 340), TDockSide::Right},
      // Brimmar's About window is 409 wide: below the main window with access control right it
      // overlaps access control's edge by 9 pixels and stays below.
      {"About below, access control right", TDockSide::Below, 0, 409, 218, Bounds(100, 150, 400, 162), big,
       {Bounds(500, 150, 400, 380)}, TPoint(100, 312), TDockSide::Below, kBrimmarControls},
      // Two monitors, the main window across their border (mostly on the right one) with the
      // site survey right of it, link information above and About below: every place against
      // the main window covers one of them or the main window; the nearest free one, right of
      // link information and above the survey.
      {"the advanced window across the monitors' border: further out right, beyond the survey", TDockSide::Left, 0, 400, 380,
       Bounds(1750, 459, 400, 162), second,
       {Bounds(2150, 459, 408, 380), Bounds(1920, 241, 400, 218), Bounds(1920, 621, 400, 218)}, TPoint(2558, 459), TDockSide::Right},
      {"in the top left corner, below and right taken: further out below", TDockSide::Below, 0, 400, 218,
       Bounds(0, 0, 400, 162), big, {Bounds(0, 162, 400, 300), Bounds(400, 0, 408, 380)}, TPoint(0, 462),
       TDockSide::Below},
  };
  for (const Case& c : cases) {
    TDockSide taken = TDockSide::Below;
    const TPoint at = VoDockedPlace({c.side, c.offset, c.w, c.h, true}, {c.main, c.controls}, c.area, c.others, &taken);
    EXPECT_TRUE(at.X == c.at.X && at.Y == c.at.Y && taken == c.taken)
        << c.what << ": at " << at.X << "," << at.Y << " " << SideName(taken);
  }
}

// The places of several windows docked to one main window, opened in the order given, for
// the main window at the corners and edges of the screen and in its middle: a window whose
// own side is taken takes the next free place (against the main window on another side, else
// further out along a side), and no shown window lies over another while there is room; in a
// crowded screen a window set over another leaves its caption in sight.
TEST(DockedPlace, PlacesOfTheWholeGroup) {
  const TRect screen(0, 0, 1280, 1024);
  const TRect small(0, 0, 800, 600);
  const TRect right(1280, 0, 2133, 682);  // 1280 x 1024 at a scale of 1.5, right of another
  // Stelvon's profile list, site survey, link information and advanced window, in that order.
  const auto stelvon = [](bool shown = true) {
    return std::vector<TDockedWindow>{{TDockSide::Below, 0, 400, 300, true},
                                      {TDockSide::Right, 0, 408, 380, true},
                                      {TDockSide::Below, 0, 400, 218, shown},
                                      {TDockSide::Left, 0, 400, 380, true}};
  };
  const std::vector<TDockedWindow>& brimmar = kBrimmarWindows;
  struct Case {
    const char* what;
    std::vector<TDockedWindow> windows;
    TDockMain main;
    TRect area;
    std::vector<TPoint> at;
  };
  const Case cases[] = {
      {"Stelvon in the middle: link information above, the others on their sides", stelvon(),
       {Bounds(440, 431, 400, 162), kStelvonControls}, screen, {{440, 593}, {840, 431}, {440, 213}, {40, 431}}},
      {"in the top left corner: link information further out below the profile list, the advanced window right of "
       "the survey",
       stelvon(), {Bounds(0, 0, 400, 162), kStelvonControls}, screen, {{0, 162}, {400, 0}, {0, 462}, {808, 0}}},
      {"in the bottom right corner: the profile list above, link information above it, the advanced window on its "
       "side, the survey left of it",
       stelvon(), {Bounds(880, 862, 400, 162), kStelvonControls}, screen,
       {{880, 562}, {72, 644}, {880, 344}, {480, 644}}},
      {"dragged down until it stops (20 pixels above the bottom): the list above, link information above it, the "
       "survey and the advanced window on their sides, slid up",
       stelvon(), {Bounds(440, 1004, 400, 162), kStelvonControls}, screen,
       {{440, 704}, {840, 644}, {440, 486}, {40, 644}}},
      {"link information hidden: it takes no place from the advanced window", stelvon(false),
       {Bounds(0, 0, 400, 162), kStelvonControls}, screen, {{0, 162}, {400, 0}, {0, 462}, {808, 0}}},
      {"Brimmar 300 to the right of the middle: access control above the main window", brimmar,
       {Bounds(740, 431, 400, 162), kBrimmarControls}, screen, {{740, 593}, {740, 806}, {740, 51}, {340, 431}}},
      {"Brimmar against the left edge: the station list right of access control", brimmar,
       {Bounds(0, 431, 400, 162), kBrimmarControls}, screen, {{0, 593}, {0, 806}, {400, 431}, {800, 431}}},
      {"Brimmar against the top edge at 800 x 600: the advanced window below the configuration",
       {brimmar[0], brimmar[1]}, {Bounds(200, 0, 400, 162), kBrimmarControls}, small, {{200, 162}, {200, 380}}},
      {"Brimmar against the bottom edge at 800 x 600: the advanced window above the configuration",
       {brimmar[0], brimmar[1]}, {Bounds(200, 438, 400, 162), kBrimmarControls}, small, {{200, 220}, {200, 2}}},
      // No room for access control: it goes left, over the part of the main window that holds
      // no button (access control's own side would cover the station list's button), and over
      // half of the configuration window's caption.
      {"Brimmar at 800 x 600 with the configuration, advanced and access control windows",
       {brimmar[0], brimmar[1], brimmar[2]}, {Bounds(200, 219, 400, 162), kBrimmarControls}, small,
       {{200, 381}, {200, 1}, {0, 219}}},
      // No room for all four: the main window's buttons and caption stay in sight, and no window
      // lies wholly over another.
      {"all four of Brimmar's at 800 x 600", brimmar, {Bounds(200, 219, 400, 162), kBrimmarControls}, small,
       {{200, 381}, {200, 1}, {0, 219}, {100, 0}}},
      // The main window at 300, 300: room for every window, and none lies mostly over another
      // (Stelvon's advanced window and Brimmar's station list below the window on the right,
      // over its lower rows only).
      {"Stelvon at 300, 300", stelvon(), {Bounds(300, 300, 400, 162), kStelvonControls}, screen,
       {{300, 462}, {700, 300}, {300, 762}, {880, 644}}},
      {"Brimmar at 300, 300", brimmar, {Bounds(300, 300, 400, 162), kBrimmarControls}, screen,
       {{300, 462}, {300, 680}, {700, 300}, {880, 644}}},
      // At a scale of 1.5 (1920 x 1080 beside 1280 x 1024): on the larger monitor, with room
      // below the profile list, link information goes there, not above, whether the main window
      // is a few pixels higher or lower; on the smaller one, with no room below, it goes above
      // the main window (over no more than a strip of it) both before and after a small drag, the
      // site survey right of the main window's lower rows (clear of its buttons), the advanced
      // window in the monitor's bottom left corner (over the lower left of the main window and
      // of the profile list, rather than most of the survey).
      {"at 1.5, room below: link information below the profile list", {stelvon()[0], stelvon()[2]},
       {Bounds(440, 12, 400, 162), kStelvonControls}, TRect(0, 0, 1280, 720), {{440, 174}, {440, 474}}},
      {"at 1.5, room below, 5 pixels lower: the same", {stelvon()[0], stelvon()[2]},
       {Bounds(447, 17, 400, 162), kStelvonControls}, TRect(0, 0, 1280, 720), {{447, 179}, {447, 479}}},
      {"at 1.5, on the smaller monitor: link information above", stelvon(),
       {Bounds(1500, 210, 400, 162), kStelvonControls}, right, {{1500, 372}, {1725, 302}, {1500, 0}, {1280, 302}}},
      {"at 1.5, on the smaller monitor, 5 pixels lower: the same", stelvon(),
       {Bounds(1507, 215, 400, 162), kStelvonControls}, right, {{1507, 377}, {1725, 302}, {1507, 0}, {1280, 302}}},
  };
  for (const Case& c : cases) {
    const std::vector<TPoint> at = VoDockedPlaces(c.windows, c.main, c.area);
    std::string places;
    for (const TPoint& p : at) places += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    ASSERT_EQ(at.size(), c.at.size()) << c.what;
    for (size_t i = 0; i < at.size(); ++i)
      EXPECT_TRUE(at[i].X == c.at[i].X && at[i].Y == c.at[i].Y) << c.what << ": window " << i << " at" << places;
  }
}

// The main window dragged from where the windows were opened to other places and back, its
// docked windows following each step of the drag: wherever the drag stops, no docked window
// lies over more than 80 per cent of another, in steps of any size.
TEST(DockedPlace, DragsThereAndBackLeaveNoWindowMostlyOverAnother) {
  const TRect screen(0, 0, 1024, 768);
  const std::vector<TDockedWindow>& brimmar = kBrimmarWindows;
  // Stelvon's site survey, link information, profile list and advanced window, in the order
  // they open.
  const std::vector<TDockedWindow> stelvon{{TDockSide::Right, 0, 408, 380, true},
                                           {TDockSide::Below, 0, 400, 218, true},
                                           {TDockSide::Below, 0, 400, 300, true},
                                           {TDockSide::Left, 0, 400, 380, true}};
  struct Case {
    const char* what;
    const std::vector<TDockedWindow>& windows;
    const std::vector<TRect>& controls;
    std::vector<TPoint> stops;  // where the main window opens, then where each drag stops
  };
  const Case cases[] = {
      {"Brimmar dragged down and back", brimmar, kBrimmarControls, {{312, 303}, {312, 606}, {312, 303}}},
      {"Brimmar dragged right and back", brimmar, kBrimmarControls, {{312, 303}, {624, 303}, {312, 303}}},
      {"Brimmar dragged to the bottom left, then up", brimmar, kBrimmarControls, {{312, 303}, {0, 604}, {200, 120}}},
      {"Stelvon dragged up and back", stelvon, kStelvonControls, {{312, 303}, {312, 0}, {312, 303}}},
  };
  for (const Case& c : cases)
    for (const int step : {5, 15, 40}) {
      std::vector<TDockedWindow> open;
      std::vector<TPoint> at;
      std::optional<TDockDecision> decided;
      // The windows placed with the main window at m, as the program places them.
      const auto follow = [&](TPoint m) {
        const TDockMain main{Bounds(m.X, m.Y, 400, 162), c.controls};
        at = VoDockedPlaces(open, main, screen, &decided);
      };
      for (const TDockedWindow& w : c.windows) {
        open.push_back(w);
        decided.reset();  // a window opening: decided anew
        follow(c.stops[0]);
      }
      for (size_t k = 1; k < c.stops.size(); ++k) {
        const TPoint from = c.stops[k - 1], to = c.stops[k];
        const int steps = std::max(1, std::max(std::abs(to.X - from.X), std::abs(to.Y - from.Y)) / step);
        for (int t = 1; t <= steps; ++t)
          follow(TPoint(from.X + (to.X - from.X) * t / steps, from.Y + (to.Y - from.Y) * t / steps));
        std::string places;
        for (const TPoint& p : at) places += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
        for (size_t i = 0; i < open.size(); ++i)
          for (size_t j = i + 1; j < open.size(); ++j) {
            const TRect a = Bounds(at[i].X, at[i].Y, open[i].width, open[i].height);
            const TRect b = Bounds(at[j].X, at[j].Y, open[j].width, open[j].height);
            const int w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
            const int h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
            EXPECT_LE(w > 0 && h > 0 ? 10 * w * h : 0, 8 * std::min(a.Width() * a.Height(), b.Width() * b.Height()))
                << c.what << " in steps of " << step << ", stopped at " << to.X << "," << to.Y << ": windows " << i
                << " and " << j << " at" << places;
          }
      }
    }
}

// The main window dragged across each screen and back, from the middle of its (first) monitor
// into every corner and against every edge, and along seeded random legs, with every docked
// window of either program open (and the sets the programs are most often seen with), the
// docked windows placed at every step as the program places them (VoGroupMonitor keeping their
// monitor, VoDockedPlaces in its work area with the last decision).  At 800 x 600, 1024 x 768,
// 1280 x 1024 and two monitors of 1280 x 1024 side by side, at scales of 1.0 and 1.5 (the
// screens in logical pixels).  The places are a pure function of the main window's place, the
// work area, the set of windows and the last decision, so the drags go in seeded random steps
// of 1 to 32 pixels rather than through every pixel, and the small moves to and fro of (ii) are
// tried at a seeded random quarter of the steps, the orders of (vi) at an eighth (VO_SWEEP_SEED adds to
// the seeds).  At every step:
//  (i)   a drag there and back leaves every window where it was (where the place it opened at
//        lies within the margin of a switch point, 5 pixels across and down: as placed with
//        their places decided at a point within that margin);
//  (ii)  no docked window changes monitor while the main window lies over two thirds on one;
//        a move of at most 5 pixels on and back, twice, never takes one to and fro between
//        monitors, and throws none to and fro (it jumps, moving by more than the move and by
//        more than the move other than the main window, at most once each way);
//  (iii) every docked window lies whole in the work area of one monitor;
//  (iv)  wherever the screen has room for the group side by side (the windows' areas together
//        no more than two thirds of the monitor's), no window's caption (its top 30 rows) lies
//        wholly under another of the group, and no two lie over more than 80 per cent of the
//        smaller one;
//  (v)   whatever the order the windows are stacked in, the rest of the group leaves some of
//        every window in sight (at least a fortieth of it, where the user can click it) wherever
//        the windows' areas together are no more than the monitor's, and some of every caption
//        (a fortieth of its width, where the user can drag the window) wherever there is room;
//  (vi)  the windows opened there in any order (a seeded random one) take the same places.
// The parameters: the scale, the screen (0 to 3, in the order above) and the set of windows (0
// to 6, in the order of `sets` below).
class DockedSweep : public ::testing::TestWithParam<std::tuple<double, int, int>> {};

TEST_P(DockedSweep, TheMainWindowDraggedHoldsThePropertiesOfThePlaces) {
  using Monitors = std::vector<TVclMonitor>;
  const auto screens = [](double scale) {
    const auto m = [scale](int l, int w, int h) {
      const TRect r(static_cast<int>(l / scale), 0, static_cast<int>((l + w) / scale), static_cast<int>(h / scale));
      return TVclMonitor{r, r};
    };
    return std::vector<std::pair<std::string, Monitors>>{{"800x600", {m(0, 800, 600)}},
                                                         {"1024x768", {m(0, 1024, 768)}},
                                                         {"1280x1024", {m(0, 1280, 1024)}},
                                                         {"two of 1280x1024", {m(0, 1280, 1024), m(1280, 1280, 1024)}}};
  };
  // Stelvon: profile list, site survey, link information, advanced settings, extended AP and
  // About; Brimmar: configuration, advanced settings, access control, station list and About.
  // Their kinds: the order the programs create them in.
  const TDockedWindow profiles{TDockSide::Below, 0, 408, 380, true, 2}, survey{TDockSide::Right, 0, 408, 380, true, 3},
      linkInfo{TDockSide::Below, 0, 400, 218, true, 4}, advanced{TDockSide::Left, 0, 400, 380, true, 1},
      extendedAP{TDockSide::Below, 0, 400, 218, true, 6}, about{TDockSide::Below, 0, 400, 218, true, 5};
  const TDockedWindow config{TDockSide::Below, 0, 400, 218, true, 1}, apAdvanced{TDockSide::Below, 0, 400, 218, true, 5},
      access{TDockSide::Right, 0, 400, 380, true, 2}, stations{TDockSide::Left, 0, 400, 380, true, 3},
      apAbout{TDockSide::Below, 0, 409, 218, true, 4};
  struct Set {
    const char* what;
    std::vector<TDockedWindow> windows;
    const std::vector<TRect>& controls;
  };
  const Set sets[] = {
      {"Stelvon, all six", {profiles, survey, linkInfo, advanced, extendedAP, about}, kStelvonControls},
      {"Stelvon, profiles, survey, advanced", {profiles, survey, advanced}, kStelvonControls},
      {"Stelvon, link information, profiles, survey, advanced", {linkInfo, profiles, survey, advanced},
       kStelvonControls},
      {"Stelvon, survey, advanced", {survey, advanced}, kStelvonControls},
      {"Brimmar, all five", {config, apAdvanced, access, stations, apAbout}, kBrimmarControls},
      {"Brimmar, all four but About", {config, apAdvanced, access, stations}, kBrimmarControls},
      {"Brimmar, access control, station list", {access, stations}, kBrimmarControls},
  };
  const int step = 5;
  const auto on = [](const Monitors& ms, const TRect& r) -> int {
    for (size_t i = 0; i < ms.size(); ++i)
      if (r.Left >= ms[i].WorkArea.Left && r.Top >= ms[i].WorkArea.Top && r.Right <= ms[i].WorkArea.Right &&
          r.Bottom <= ms[i].WorkArea.Bottom)
        return static_cast<int>(i);
    return -1;
  };
  const auto shared = [](const TRect& a, const TRect& b) {
    const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0LL;
  };
  const auto area = [](const TRect& r) { return static_cast<long long>(r.Width()) * r.Height(); };
  int failures = 0;
  const auto fail = [&](const std::string& what) {
    if (++failures <= 40) ADD_FAILURE() << what;
  };
  const double scale = std::get<0>(GetParam());
  const auto all = screens(scale);
  const auto& [screenName, monitors] = all[static_cast<size_t>(std::get<1>(GetParam()))];
  const Set& set = sets[std::get<2>(GetParam())];
  const char* seedText = std::getenv("VO_SWEEP_SEED");
  const unsigned seed = (seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 129u) +
                        static_cast<unsigned>(std::get<1>(GetParam()) * 7 + std::get<2>(GetParam())) +
                        (scale > 1 ? 100u : 0u);
  std::mt19937 random(seed);
  const auto uniform = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  const std::string where = set.what + std::string(" on ") + screenName + " at " + (scale > 1 ? "1.5" : "1.0") +
                            " (seed " + std::to_string(seed) + ")";
  // The group as the program keeps it: the monitor its windows lie on and the last decision.
  struct Group {
    std::optional<size_t> monitor;
    std::optional<TDockDecision> decided;
  };
  // The windows' places with the main window at m, as the program places them.
  const auto placeAt = [&](TPoint m, Group& g, const std::vector<TDockedWindow>& windows) {
    const TRect main = Bounds(m.X, m.Y, 400, 162);
    const std::optional<size_t> was = g.monitor;
    g.monitor = VoGroupMonitor(monitors, main, g.monitor);
    if (g.monitor != was) g.decided.reset();
    const std::vector<TPoint> at = VoDockedPlaces(windows, {main, set.controls}, monitors[*g.monitor].WorkArea, &g.decided);
    std::vector<TRect> r{main};
    for (size_t i = 0; i < at.size(); ++i) r.push_back(Bounds(at[i].X, at[i].Y, windows[i].width, windows[i].height));
    return r;
  };
  const auto describe = [](const std::vector<TRect>& r) {
    std::string s;
    for (const TRect& x : r) s += " " + std::to_string(x.Left) + "," + std::to_string(x.Top);
    return s;
  };
  const TRect first = monitors[0].WorkArea, desk(0, 0, monitors.back().WorkArea.Right, first.Bottom);
  const TPoint start(first.Left + (first.Width() - 400) / 2, first.Top + (first.Height() - 162) / 2);
  long long together = 0;
  for (const TDockedWindow& w : set.windows) together += static_cast<long long>(w.width) * w.height;
  const bool room = 3 * (together + 400 * 162) <= 2 * area(first), fits = together + 400 * 162 <= area(first);
  // The share of o that the rest of r leaves in sight (counted over the grid that the
  // windows' edges cut o into).
  const auto inSight = [](const std::vector<TRect>& r, size_t k, const TRect& o) {
    std::vector<int> xs{o.Left, o.Right}, ys{o.Top, o.Bottom};
    for (const TRect& x : r) {
      xs.insert(xs.end(), {std::clamp(x.Left, o.Left, o.Right), std::clamp(x.Right, o.Left, o.Right)});
      ys.insert(ys.end(), {std::clamp(x.Top, o.Top, o.Bottom), std::clamp(x.Bottom, o.Top, o.Bottom)});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    long long free = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
      for (size_t j = 0; j + 1 < ys.size(); ++j) {
        bool hidden = false;
        for (size_t n = 0; n < r.size() && !hidden; ++n)
          hidden = n != k && r[n].Left <= xs[i] && xs[i + 1] <= r[n].Right && r[n].Top <= ys[j] &&
                   ys[j + 1] <= r[n].Bottom;
        if (!hidden) free += static_cast<long long>(xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
      }
    return static_cast<double>(free) / std::max(1LL, static_cast<long long>(o.Width()) * o.Height());
  };
  // The properties at one place of the main window (iii, iv, v).
  const auto check = [&](const std::vector<TRect>& r, const std::string& at) {
    for (size_t i = 0; i < r.size(); ++i) {
      const TRect caption(r[i].Left, r[i].Top, r[i].Right, r[i].Top + 30);
      if (fits && inSight(r, i, r[i]) < 0.025)
        fail(where + at + ": window " + std::to_string(i) + " out of sight:" + describe(r));
      else if (room && inSight(r, i, caption) < 0.025)
        fail(where + at + ": the caption of window " + std::to_string(i) + " out of sight:" + describe(r));
    }
    for (size_t i = 1; i < r.size(); ++i)
      if (on(monitors, r[i]) < 0) fail(where + at + ": window " + std::to_string(i) + " not whole on a monitor:" + describe(r));
    for (size_t i = 0; i < r.size(); ++i)
      for (size_t j = 0; j < r.size(); ++j) {
        if (i == j) continue;
        const TRect& a = r[i];
        const TRect& b = r[j];
        if (room && b.Left <= a.Left && a.Right <= b.Right && b.Top <= a.Top && a.Top + 30 <= b.Bottom)
          fail(where + at + ": the caption of window " + std::to_string(i) + " wholly under window " +
               std::to_string(j) + ":" + describe(r));
        if (room && i < j && 100 * shared(a, b) > 80 * std::min(area(a), area(b)))
          fail(where + at + ": windows " + std::to_string(i) + " and " + std::to_string(j) +
               " over more than 80 per cent:" + describe(r));
      }
  };
  // (vi) The windows opened at m in a random order, each placed from its own relation: the same
  // places, window for window.
  const auto sameInAnyOrder = [&](TPoint m, const std::vector<TRect>& opened, const std::string& at) {
    std::vector<size_t> order(set.windows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<TDockedWindow> shuffled;
    for (const size_t i : order) shuffled.push_back(set.windows[i]);
    Group fresh;
    const std::vector<TRect> got = placeAt(m, fresh, shuffled);
    for (size_t k = 0; k < order.size(); ++k)
      if (got[k + 1] != opened[order[k] + 1])
        fail(where + at + ": opened in another order, window " + std::to_string(order[k]) + " elsewhere:" +
             describe(opened) + " ->" + describe(got));
  };
  // The share of the main window on the monitor holding most of it, and that monitor.
  const auto mostlyOn = [&](const TRect& main) {
    for (size_t i = 0; i < monitors.size(); ++i)
      if (3 * shared(main, monitors[i].Bounds) > 2 * area(main)) return static_cast<int>(i);
    return -1;
  };
  Group group;
  const std::vector<TRect> opened = placeAt(start, group, set.windows);
  check(opened, " opened at the middle");
  sameInAnyOrder(start, opened, " opened at the middle");
  const Group openedGroup = group;
  const int right = desk.Right - 400, bottom = desk.Bottom - 162;
  std::vector<TPoint> targets = {{0, 0},         {start.X, 0},     {right, 0}, {right, start.Y},
                                 {right, bottom}, {start.X, bottom}, {0, bottom}, {0, start.Y}};
  for (int n = 0; n < 2; ++n) targets.emplace_back(uniform(0, right), uniform(0, bottom));
  for (const TPoint& to : targets) {
    const std::string leg = " dragged to " + std::to_string(to.X) + "," + std::to_string(to.Y);
    group = openedGroup;
    std::vector<TRect> before = opened;
    for (const auto& [from, till] : {std::pair{start, to}, std::pair{to, start}}) {
      const int length = std::max(std::abs(till.X - from.X), std::abs(till.Y - from.Y));
      for (int done = 0; done < length;) {
        done = std::min(length, done + uniform(1, 32));
        const TPoint m(from.X + (till.X - from.X) * done / length, from.Y + (till.Y - from.Y) * done / length);
        const std::string at = leg + ", main at " + std::to_string(m.X) + "," + std::to_string(m.Y);
        const std::vector<TRect> now = placeAt(m, group, set.windows);
        check(now, at);
        const int stay = mostlyOn(now[0]);
        for (size_t i = 1; i < now.size(); ++i)
          if (stay >= 0 && stay == mostlyOn(before[0]) && on(monitors, now[i]) != on(monitors, before[i]))
            fail(where + at + ": window " + std::to_string(i) + " changed monitor:" + describe(now));
        before = now;
        if (uniform(0, 3) != 0) continue;
        // A move of at most 5 pixels on and back, twice: no window goes to and fro between
        // monitors, and none jumps (moves by more than the move, and by more than the move other
        // than the main window) more than once each way: the margin against flicker.
        Group jitter = group;
        const TPoint near(m.X + uniform(-step, step), m.Y + uniform(-step, step));
        int lastMonitor = static_cast<int>(*jitter.monitor), changes = 0;
        std::vector<TRect> last = now;
        std::vector<int> jumps(last.size(), 0);
        std::string seenAll = describe(now);
        for (const TPoint p : {near, m, near, m}) {
          const std::vector<TRect> seen = placeAt(p, jitter, set.windows);
          seenAll += " /" + describe(seen);
          if (static_cast<int>(*jitter.monitor) != lastMonitor) ++changes, lastMonitor = static_cast<int>(*jitter.monitor);
          const int mx = seen[0].Left - last[0].Left, my = seen[0].Top - last[0].Top;
          for (size_t i = 1; i < seen.size(); ++i) {
            const int wx = seen[i].Left - last[i].Left, wy = seen[i].Top - last[i].Top;
            const int moved = std::max({step, std::abs(mx), std::abs(my)});
            if (std::max(std::abs(wx), std::abs(wy)) > moved && std::max(std::abs(wx - mx), std::abs(wy - my)) > moved)
              ++jumps[i];
          }
          last = seen;
        }
        if (changes > 1) fail(where + at + ": moves of 5 back and forth take the windows between monitors");
        for (size_t i = 1; i < jumps.size(); ++i)
          if (jumps[i] > 2)
            fail(where + at + ": moves of 5 back and forth throw window " + std::to_string(i) + " to and fro:" + seenAll);
        if (uniform(0, 1) != 0) continue;
        Group fresh;
        sameInAnyOrder(m, placeAt(m, fresh, set.windows), at);
      }
    }
    // Back where it opened: every window where it was; but where that place lies within the
    // margin of a switch point (the places decided at points within 5 pixels across and down of
    // it differ), as decided at one of those points.
    if (before == opened) continue;
    // First the point the group's places were last decided at.
    if (const TPoint d = group.decided->at; std::abs(d.X - start.X) <= step && std::abs(d.Y - start.Y) <= step) {
      Group there;
      placeAt(d, there, set.windows);
      if (placeAt(start, there, set.windows) == before) continue;
    }
    bool decidedNear = false, nearSwitch = false;
    for (int dx = -step; dx <= step && !decidedNear; ++dx)
      for (int dy = -step; dy <= step && !decidedNear; ++dy) {
        Group there;
        placeAt(TPoint(start.X + dx, start.Y + dy), there, set.windows);
        const std::vector<TRect> back = placeAt(start, there, set.windows);
        decidedNear = back == before;
        nearSwitch = nearSwitch || back != opened;
      }
    if (!nearSwitch) fail(where + leg + " and back: the windows elsewhere:" + describe(opened) + " ->" + describe(before));
    else if (!decidedNear)
      fail(where + leg + " and back: the windows lie as decided nowhere near:" + describe(opened) + " ->" +
           describe(before));
  }
  EXPECT_EQ(failures, 0) << "(the first 40 shown)";
}
INSTANTIATE_TEST_SUITE_P(ScalesScreensAndSets, DockedSweep,
                         ::testing::Combine(::testing::Values(1.0, 1.5), ::testing::Range(0, 4), ::testing::Range(0, 7)));

namespace {
class DockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = Plain(200, 0, 400, 162);
    list_ = Plain(0, 0, 400, 300);
    survey_ = Plain(0, 0, 300, 200);
  }
  void TearDown() override { VclTest::Reset(); }
  static TForm* Plain(int l, int t, int w, int h) {
    auto* f = new TForm(Application);
    f->SetBorderStyle(bsNone);
    f->SetBounds(l, t, w, h);
    return f;
  }
  // The main window moved to l, t (a drag or the desktop); the docked windows follow.
  void MoveMain(int l, int t) {
    const TPoint from(main_->GetLeft(), main_->GetTop());
    main_->SetBounds(l, t, main_->GetWidth(), main_->GetHeight());
    VoFollowDocked(main_, {list_, survey_}, from);
  }
  TForm* main_ = nullptr;
  TForm* list_ = nullptr;
  TForm* survey_ = nullptr;
};
}  // namespace

// The window keeps its relation while the work area's edge moves it to the other side or
// inside, and comes back beside the main window when there is room again.
TEST_F(DockTest, AClampAtTheEdgeKeepsTheRelation) {
  VclTest::Desktop desktop({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600)}});
  main_->Show();
  VoOpenDocked(list_, main_, TDockSide::Below);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 162, 400, 300));
  MoveMain(200, 580);  // dragged to the bottom edge
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 280, 400, 300)) << "above it";
  MoveMain(200, 250);  // fitting on no side: beside it, over the least of the main window
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(400, 250, 400, 300));
  MoveMain(200, 0);  // dragged back up
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 162, 400, 300)) << "below it again";
  EXPECT_TRUE(VoDockedTo(list_, main_));
}

// A drag of a few pixels near the bottom edge does not throw the window below to the other
// side and back: short of a few rows it stays below, over the main window's edge.
TEST_F(DockTest, AFewPixelsShortTheWindowStaysOnItsSide) {
  VclTest::Desktop desktop({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600)}});
  main_->SetBounds(200, 219, 400, 162);
  main_->Show();
  list_->SetBounds(0, 0, 400, 218);
  VoOpenDocked(list_, main_, TDockSide::Below);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 381, 400, 218));
  MoveMain(200, 222);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 382, 400, 218));
  MoveMain(200, 219);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 381, 400, 218));
  TDockSide side;
  ASSERT_TRUE(VoDockedTo(list_, main_, &side));
  EXPECT_STREQ(SideName(side), "below");
}

// At a scale of 1.5 on the smaller of two monitors, the profile list below the main window and
// link information docked below too, where there is no room for it: dragged a few pixels back
// and forth from any place near where the room above opens, link information keeps the place
// it took (it stays while that still fits), moved only along the edge of the work area.
TEST_F(DockTest, SmallDragsBackAndForthLeaveAWindowWhereItIs) {
  VclTest::Desktop desktop({{TRect(0, 0, 1280, 720), TRect(0, 0, 1280, 720)},
                            {TRect(1280, 67, 2133, 749), TRect(1280, 67, 2133, 749)}});
  main_->Show();
  TForm* linkInfo = survey_;
  linkInfo->SetBounds(0, 0, 400, 218);
  const auto place = [&] {
    return TPoint(linkInfo->GetLeft() - main_->GetLeft(), linkInfo->GetTop() - main_->GetTop());
  };
  for (int top = 250; top <= 300; ++top) {
    MoveMain(1533, top);
    VoOpenDocked(list_, main_, TDockSide::Below);
    VoOpenDocked(linkInfo, main_, TDockSide::Below);
    std::string places = std::to_string(place().X) + "," + std::to_string(place().Y);
    int moves = 0;
    for (int drag = 0; drag < 6; ++drag) {
      const TPoint before = place();
      const int step = drag % 2 ? -1 : 1;
      MoveMain(main_->GetLeft() + 7 * step, main_->GetTop() + 5 * step);
      const TPoint after = place();
      places += " " + std::to_string(after.X) + "," + std::to_string(after.Y);
      // A window held at the edge of the work area stays there: it moves by the drag only.
      if (std::abs(after.X - before.X) > 7 || std::abs(after.Y - before.Y) > 5) ++moves;
    }
    EXPECT_EQ(moves, 0) << "from " << top << ", its places from the main window: " << places;
  }
}

// The user (or the desktop) moving a docked window away ends its relation (and the class
// library no longer has it docked); moved to touch the main window elsewhere it is docked
// there, at its offset; a window never docked that touches the main window is docked from then
// on.
TEST_F(DockTest, AWindowMovedAwayIsUndockedAndOneMovedAgainstItDocked) {
  VclTest::Desktop desktop({{TRect(0, 0, 1920, 1040), TRect(0, 0, 1920, 1040)}});
  main_->Show();
  survey_->SetBounds(1500, 800, 300, 200);  // away from the main window
  VoOpenDocked(list_, main_, TDockSide::Below);
  list_->SetLeft(list_->GetLeft() + 30);  // along the edge: still docked, 30 along
  MoveMain(300, 100);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(330, 262, 400, 300));
  TDockSide side;
  int offset = 0;
  ASSERT_TRUE(VoDockedTo(list_, main_, &side, &offset));
  EXPECT_EQ(offset, 30);
  EXPECT_EQ(list_->DockedTo(), main_);
  EXPECT_TRUE(main_->HasDockedForms());
  list_->SetTop(list_->GetTop() + 30);  // away from the edge
  MoveMain(310, 100);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(330, 292, 400, 300)) << "it stays";
  EXPECT_FALSE(VoDockedTo(list_, main_));
  EXPECT_EQ(list_->DockedTo(), nullptr);
  EXPECT_FALSE(main_->HasDockedForms()) << "nothing is docked to it any more";

  survey_->Show();
  survey_->SetBounds(710, 120, 300, 200);  // against the main window's right side, 20 down
  MoveMain(400, 200);
  EXPECT_EQ(survey_->GetBoundsRect(), Bounds(800, 220, 300, 200));
  ASSERT_TRUE(VoDockedTo(survey_, main_, &side, &offset));
  EXPECT_STREQ(SideName(side), "right");
  EXPECT_EQ(offset, 20);
}

// Hidden docked windows follow too; a docked window that goes away leaves the group.
TEST_F(DockTest, HiddenWindowsFollowAndFreedOnesLeave) {
  VclTest::Desktop desktop({{TRect(0, 0, 1920, 1040), TRect(0, 0, 1920, 1040)}});
  main_->Show();
  VoOpenDocked(survey_, main_, TDockSide::Right);
  survey_->Hide();
  MoveMain(100, 50);
  EXPECT_EQ(survey_->GetBoundsRect(), Bounds(500, 50, 300, 200));
  survey_->Free();
  survey_ = nullptr;
  MoveMain(120, 50);
  EXPECT_EQ(list_->GetLeft(), 0) << "never docked";
}

// The screens change under the main window: a monitor that shrinks or goes takes the main
// window wholly onto the monitor that remains nearest (whether the window manager moved it
// first or not), its docked windows placed again from their relations; a monitor that comes
// back moves nothing.
TEST_F(DockTest, WhenAMonitorGoesTheMainWindowMovesWhollyOntoOneThatRemains) {
  const TVclMonitor left{TRect(0, 0, 1920, 1080), TRect(0, 0, 1920, 1080)};
  std::optional<VclTest::Desktop> desktop;
  desktop.emplace(std::vector<TVclMonitor>{left, {TRect(1920, 0, 3200, 1024), TRect(1920, 0, 3200, 1024)}});
  main_->SetBounds(2800, 862, 400, 162);
  main_->Show();
  VoOpenDocked(list_, main_, TDockSide::Below);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(2800, 562, 400, 300)) << "above it";

  desktop.reset();  // the right monitor 900 rows high: the main window's last rows on no monitor
  desktop.emplace(std::vector<TVclMonitor>{left, {TRect(1920, 0, 3200, 900), TRect(1920, 0, 3200, 900)}});
  VoFollowScreens(main_, {list_, survey_});
  EXPECT_EQ(main_->GetBoundsRect(), Bounds(2800, 738, 400, 162)) << "wholly on the shorter monitor";
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(2800, 438, 400, 300));

  desktop.reset();  // the right monitor gone; the window manager brings 40 pixels of it back first
  desktop.emplace(std::vector<TVclMonitor>{left});
  list_->SetBounds(1880, 438, 400, 300);
  const TPoint from(main_->GetLeft(), main_->GetTop());
  main_->SetBounds(1880, 738, 400, 162);
  VoFollowDocked(main_, {list_, survey_}, from);
  VoFollowScreens(main_, {list_, survey_});
  EXPECT_EQ(main_->GetBoundsRect(), Bounds(1520, 738, 400, 162)) << "wholly on the left monitor";
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(1520, 438, 400, 300)) << "above it, the side opposite its own";
  EXPECT_TRUE(VoDockedTo(list_, main_));

  desktop.reset();  // back: nothing moves
  desktop.emplace(std::vector<TVclMonitor>{left, {TRect(1920, 0, 3200, 1024), TRect(1920, 0, 3200, 1024)}});
  VoFollowScreens(main_, {list_, survey_});
  EXPECT_EQ(main_->GetBoundsRect(), Bounds(1520, 738, 400, 162));
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(1520, 438, 400, 300));
}


// Stelvon at a scale of 1.5 on 1600 x 900 (1067 x 600 logical), the main window (with its
// controls) at 333,219: the
// site survey, the profile list, the advanced window and link information take the same places
// whatever order they are opened in, and the main window dragged to the top edge 333 to the
// right and back leaves them there.  (The forms are made in the order the program makes them:
// advanced, profiles, survey, link information.)
TEST_F(DockTest, ThePlacesDependOnTheSetOpenNotOnTheOrderOfOpening) {
  VclTest::Desktop desktop({{TRect(0, 0, 1067, 600), TRect(0, 0, 1067, 600)}});
  main_->SetBounds(333, 219, 400, 162);
  for (const TRect& r : kStelvonControls) {  // the controls the docked windows leave free
    auto* control = new TImage(main_);
    control->SetParent(main_);
    control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    control->OnClick = [](TObject*) {};
  }
  main_->Show();
  TForm* advanced = Plain(0, 0, 400, 380);
  TForm* profiles = Plain(0, 0, 408, 380);
  TForm* survey = Plain(0, 0, 408, 380);
  TForm* linkInfo = Plain(0, 0, 400, 218);
  const std::vector<TForm*> forms{linkInfo, profiles, survey, advanced};
  const std::pair<TForm*, TDockSide> opening[] = {
      {survey, TDockSide::Right}, {profiles, TDockSide::Below}, {advanced, TDockSide::Left}, {linkInfo, TDockSide::Below}};
  const auto places = [&] {
    std::string s;
    for (const auto& [f, side] : opening) s += " " + std::to_string(f->GetLeft()) + "," + std::to_string(f->GetTop());
    return s;
  };
  const auto move = [&](int l, int t) {
    const TPoint from(main_->GetLeft(), main_->GetTop());
    main_->SetBounds(l, t, 400, 162);
    VoFollowDocked(main_, forms, from);
  };
  std::string first;
  std::vector<size_t> order{0, 1, 2, 3};
  do {
    // Each closed and moved away: no longer docked after the next move.
    for (const auto& [f, side] : opening) {
      f->Hide();
      f->SetBounds(0, 0, f->GetWidth(), f->GetHeight());
    }
    move(333, 219);
    for (size_t i : order) VoOpenDocked(opening[i].first, main_, opening[i].second);
    if (first.empty()) first = places();
    EXPECT_EQ(places(), first) << "opened in the order " << order[0] << order[1] << order[2] << order[3];
  } while (std::next_permutation(order.begin(), order.end()));
  // Opened in the order survey, profiles, advanced, link information (the last of the orders
  // above is the reverse; open them again so).
  for (const auto& [f, side] : opening) f->Hide();
  for (const auto& [f, side] : opening) VoOpenDocked(f, main_, side);
  ASSERT_EQ(places(), first);
  for (int t = 3; t <= 333; t += 3) move(333 + t, 219 - 219 * t / 333);
  for (int t = 330; t >= 0; t -= 3) move(333 + t, 219 - 219 * t / 333);
  EXPECT_EQ(places(), first) << "after the drag to the top edge and back";
}
