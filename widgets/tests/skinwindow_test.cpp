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
