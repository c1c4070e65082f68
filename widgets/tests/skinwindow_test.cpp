// A window shaped from its background picture.
#include <gtest/gtest.h>

#include <vector>

#include "../../platform/vcl/tests/pictures.h"
#include "SkinWindow.h"
#include "vcl.h"
#include "vcl_test.h"

namespace {

class SkinWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { VclTest::Reset(); }
  // A form with a background read from `jpeg`, now or when first needed.
  TForm* Form(const std::vector<uint8_t>& jpeg, bool onDemand, TImage*& background) {
    auto* f = new TForm(nullptr);
    background = new TImage(f);
    background->SetParent(f);
    background->SetAutoSize(true);
    if (onDemand) background->GetPicture()->LoadFromMemoryOnDemand(jpeg.data(), jpeg.size());
    else background->GetPicture()->LoadFromMemory(jpeg.data(), jpeg.size());
    return f;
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

}  // namespace
