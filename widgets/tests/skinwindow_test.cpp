// A window shaped from its background picture.
#include <gtest/gtest.h>

#include <atomic>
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
}  // namespace

// The one placement of a docked window: the side at its offset while it fits in the work
// area, slid along it into the area; else the nearest of the other sides that covers neither
// another docked window nor the main window (a strip of 10 pixels of a window's edge aside);
// else the nearest that covers no other docked window; else the nearest inside.
// The sizes are the programs' own: main windows 400 x 162, Brimmar's configuration and
// advanced windows 400 x 218, its access control and station list 400 x 380, Stelvon's
// profile list 400 x 300, its site survey 408 x 380 and its advanced window 400 x 380.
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
      {"fitting on no side: the least move inside, over the main window", TDockSide::Below, 0, 400, 300,
       Bounds(200, 219, 400, 162), screen, {}, TPoint(200, 300), TDockSide::Below},
      {"fitting on neither side: right, over a strip of 10 of the main window", TDockSide::Left, 0, 400, 380,
       Bounds(10, 105, 400, 162), screen, {}, TPoint(400, 105), TDockSide::Right},
      {"slides along the edge into the area", TDockSide::Below, 0, 400, 300, Bounds(600, 0, 400, 162), screen, {},
       TPoint(400, 162), TDockSide::Below},
      {"left at the left edge: below, nearer than right", TDockSide::Left, 0, 400, 380, Bounds(100, 0, 400, 162),
       big, {}, TPoint(100, 162), TDockSide::Below},
      {"left at the left edge, below taken: right", TDockSide::Left, 0, 400, 380, Bounds(100, 0, 400, 162), big,
       {Bounds(100, 162, 400, 300)}, TPoint(500, 0), TDockSide::Right},
      {"left, fits", TDockSide::Left, 0, 400, 380, Bounds(500, 100, 400, 162), big, {}, TPoint(100, 100),
       TDockSide::Left},
      {"right at the right edge: below, nearer than left", TDockSide::Right, 0, 400, 380,
       Bounds(1500, 100, 400, 162), big, {}, TPoint(1500, 262), TDockSide::Below},
      {"right at the right edge, below taken: left", TDockSide::Right, 0, 400, 380, Bounds(1500, 100, 400, 162), big,
       {Bounds(1500, 262, 400, 300)}, TPoint(1100, 100), TDockSide::Left},
      {"left near the left edge, the right side taken: below", TDockSide::Left, 0, 400, 380,
       Bounds(100, 0, 400, 162), big, {Bounds(500, 0, 400, 380)}, TPoint(100, 162), TDockSide::Below},
      {"below taken: right, nearer than above", TDockSide::Below, 0, 400, 300, Bounds(300, 400, 400, 162), big,
       {Bounds(300, 562, 400, 300)}, TPoint(700, 400), TDockSide::Right},
      {"below and right taken: above", TDockSide::Below, 0, 400, 300, Bounds(300, 400, 400, 162), big,
       {Bounds(300, 562, 400, 300), Bounds(700, 400, 400, 300)}, TPoint(300, 100), TDockSide::Above},
      {"no free side with room: covers on its own side", TDockSide::Below, 0, 400, 300, Bounds(200, 0, 400, 162),
       screen, {Bounds(200, 162, 400, 300)}, TPoint(200, 162), TDockSide::Below},
      {"a window touching another is not covering it", TDockSide::Right, 0, 400, 380, Bounds(400, 100, 400, 162),
       big, {Bounds(400, 262, 400, 300)}, TPoint(800, 100), TDockSide::Right},
      {"the smaller monitor on the right, main at its bottom right: above, nearer than left", TDockSide::Right, 0,
       400, 380, Bounds(2800, 862, 400, 162), TRect(1920, 0, 3200, 1024), {}, TPoint(2800, 482), TDockSide::Above},
      {"the smaller monitor, below at its bottom", TDockSide::Below, 0, 400, 300, Bounds(2800, 862, 400, 162),
       TRect(1920, 0, 3200, 1024), {}, TPoint(2800, 562), TDockSide::Above},
      {"larger than the area: the top left corner inside", TDockSide::Below, 0, 900, 700, Bounds(200, 0, 400, 162),
       screen, {}, TPoint(0, 0), TDockSide::Below},
      // Brimmar at 800 x 600: the main window dragged 3 pixels down and back does not throw
      // its configuration window from below to above and back.
      {"Brimmar, main at 219: the configuration window below", TDockSide::Below, 0, 400, 218,
       Bounds(200, 219, 400, 162), screen, {}, TPoint(200, 381), TDockSide::Below},
      {"main 3 lower: it stays below, over 2 rows of the main window", TDockSide::Below, 0, 400, 218,
       Bounds(200, 222, 400, 162), screen, {}, TPoint(200, 382), TDockSide::Below},
      {"main 8 lower: over 7 rows", TDockSide::Below, 0, 400, 218, Bounds(200, 227, 400, 162), screen, {},
       TPoint(200, 382), TDockSide::Below},
      {"main 12 lower: 11 rows short is a side too few, above", TDockSide::Below, 0, 400, 218,
       Bounds(200, 231, 400, 162), screen, {}, TPoint(200, 13), TDockSide::Above},
      // Main at 225 with the configuration window above and access control right: the advanced
      // window opens below, over part of access control, not on the configuration window and
      // not over the main window.
      {"the advanced window beside two: below, over part of access control", TDockSide::Below, 0, 400, 218,
       Bounds(200, 225, 400, 162), screen, {Bounds(200, 7, 400, 218), Bounds(400, 220, 400, 380)}, TPoint(200, 382),
       TDockSide::Below},
      // Every place inside covers the main window but the right side, where access control
      // stands: the main window stays in sight, the list goes in front of access control.
      {"the station list near the left edge, access control right: right, over access control", TDockSide::Left,
       0, 400, 380, Bounds(-40, 219, 400, 162), screen, {Bounds(360, 219, 400, 380)}, TPoint(360, 219),
       TDockSide::Right},
      // Stelvon at a scale of 1.5, the main window in the middle of the screen.
      {"the profile list 21 short below: right, the first of two as near", TDockSide::Below, 0, 400, 300,
       Bounds(440, 279, 400, 162), scaled, {}, TPoint(840, 279), TDockSide::Right},
      {"the site survey, the profile list right and the advanced window left: on its own side, over the list",
       TDockSide::Right, 0, 408, 380, Bounds(440, 279, 400, 162), scaled,
       {Bounds(840, 279, 400, 300), Bounds(40, 279, 400, 380)}, TPoint(840, 279), TDockSide::Right},
      {"the same with link information below and About above: no place is free, on its own side",
       TDockSide::Right, 0, 408, 380, Bounds(440, 279, 400, 162), scaled,
       {Bounds(840, 279, 400, 300), Bounds(40, 279, 400, 380), Bounds(440, 441, 400, 218), Bounds(440, 61, 400, 218)},
       TPoint(840, 279), TDockSide::Right},
      // Brimmar's About window is 409 wide: below the main window with access control right it
      // overlaps access control's edge by 9 pixels and stays below.
      {"About below, access control right", TDockSide::Below, 0, 409, 218, Bounds(100, 150, 400, 162), big,
       {Bounds(500, 150, 400, 380)}, TPoint(100, 312), TDockSide::Below},
      // Two monitors, the main window across their border (mostly on the right one) with the
      // site survey right of it, link information above and About below: every place covers
      // one of them or the main window; the nearest against the main window, in front of About.
      {"the advanced window across the monitors' border: below, over About", TDockSide::Left, 0, 400, 380,
       Bounds(1750, 459, 400, 162), second,
       {Bounds(2150, 459, 408, 380), Bounds(1920, 241, 400, 218), Bounds(1920, 621, 400, 218)}, TPoint(1920, 621),
       TDockSide::Below},
  };
  for (const Case& c : cases) {
    TDockSide taken = TDockSide::Below;
    const TPoint at = VoDockedPlace(c.side, c.offset, c.w, c.h, c.main, c.area, c.others, &taken);
    EXPECT_EQ(at.X, c.at.X) << c.what;
    EXPECT_EQ(at.Y, c.at.Y) << c.what;
    EXPECT_STREQ(SideName(taken), SideName(c.taken)) << c.what;
  }
}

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
  MoveMain(200, 250);  // fitting on no side: the least move from below, over the main window
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(200, 300, 400, 300));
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

// The user (or the desktop) moving a docked window away ends its relation; moved to touch the
// main window elsewhere it is docked there, at its offset; a window never docked that touches
// the main window is docked from then on.
TEST_F(DockTest, AWindowMovedAwayIsUndockedAndOneMovedAgainstItDocked) {
  VclTest::Desktop desktop({{TRect(0, 0, 1920, 1040), TRect(0, 0, 1920, 1040)}});
  main_->Show();
  VoOpenDocked(list_, main_, TDockSide::Below);
  list_->SetLeft(list_->GetLeft() + 30);  // along the edge: still docked, 30 along
  MoveMain(300, 100);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(330, 262, 400, 300));
  TDockSide side;
  int offset = 0;
  ASSERT_TRUE(VoDockedTo(list_, main_, &side, &offset));
  EXPECT_EQ(offset, 30);
  list_->SetTop(list_->GetTop() + 30);  // away from the edge
  MoveMain(310, 100);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(330, 292, 400, 300)) << "it stays";
  EXPECT_FALSE(VoDockedTo(list_, main_));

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

// The monitors change under a main window that stays where it is: left wholly off them, it
// comes back inside the nearest work area by the least move (in part on one, it stays), and
// the docked window, which the window manager moved back onto the monitor meanwhile, takes
// its place against it again.
TEST_F(DockTest, AMainWindowLeftOffTheMonitorsComesBackInsideTheNearest) {
  VclTest::Desktop two({{TRect(0, 0, 1920, 1080), TRect(0, 0, 1920, 1080)},
                        {TRect(1920, 0, 3200, 1024), TRect(1920, 0, 3200, 1024)}});
  main_->SetBounds(2800, 862, 400, 162);
  main_->Show();
  VoOpenDocked(list_, main_, TDockSide::Below);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(2800, 562, 400, 300)) << "above it";
  {
    VclTest::Desktop shorter({{TRect(0, 0, 1920, 1080), TRect(0, 0, 1920, 1080)},
                              {TRect(1920, 0, 3200, 900), TRect(1920, 0, 3200, 900)}});
    EXPECT_EQ(VoKeepOnMonitors(main_), TPoint(2800, 862));
    EXPECT_EQ(main_->GetBoundsRect(), Bounds(2800, 862, 400, 162)) << "in part on the shorter monitor, it stays";
  }
  VclTest::Desktop one({{TRect(0, 0, 1920, 1080), TRect(0, 0, 1920, 1040)}});
  list_->SetBounds(1880, 562, 400, 300);  // the window manager brings its edge back onto the monitor
  const TPoint from = VoKeepOnMonitors(main_);
  EXPECT_EQ(from, TPoint(2800, 862));
  EXPECT_EQ(main_->GetBoundsRect(), Bounds(1520, 862, 400, 162));
  VoFollowDocked(main_, {list_, survey_}, from);
  EXPECT_EQ(list_->GetBoundsRect(), Bounds(1520, 562, 400, 300));
  EXPECT_TRUE(VoDockedTo(list_, main_));
}
