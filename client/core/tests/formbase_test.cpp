// The skinned base window: colour key and shape, dragging, snapping to the main window,
// page switching and image placement.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "FormBase.h"
#include "vcl.h"
#include "vcl_test.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

// The main window the skinned windows snap to is found by its class name.
class TFormMain : public TFormBase {
 public:
  explicit TFormMain(TComponent* o) : TFormBase(o) {}
};

namespace {

// A plain TFormBase under another class name, so the tests can create skinned windows that are not
// the main window.
class TFormSkinned : public TFormBase {
 public:
  explicit TFormSkinned(TComponent* o) : TFormBase(o) {}
};

// Counts entries and leave requests; mayLeave is the answer OnLeavePage gives, which lets a test
// veto a page switch.
class TPage : public TFrameBase {
 public:
  explicit TPage(TComponent* o) : TFrameBase(o) {}
  void OnEnterPage() override { ++entered; }
  bool OnLeavePage() override {
    ++asked;
    return mayLeave;
  }
  int entered = 0;
  int asked = 0;
  bool mayLeave = true;
};

// Each test gets its own temporary directory, named from the process id and test name, and the
// module's exe path is pointed into it, so Stelvon.ini is read from there.
class FormBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("formbase_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Anything left behind by an earlier run of the same test is removed first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    VoModule_SetExePath((dir_ / "Stelvon.exe").c_str());
  }
  void TearDown() override {
    // The VCL test state is reset before the directory goes, and the exe path is unset so no later
    // lookup points into the deleted directory.
    VclTest::Reset();
    VoModule_SetExePath(nullptr);
    fs::remove_all(dir_);
  }
  // Overwrites the whole file; the temporary stream is closed at the end of the statement, so the
  // next read sees the new text.
  void WriteIni(const std::string& text) { std::ofstream(dir_ / "Stelvon.ini") << text; }
  TFormMain* Main(int l, int t, int w, int h) {
    TFormMain* m = nullptr;
    Application->CreateForm(m);
    m->SetBounds(l, t, w, h);
    return m;
  }
  TFormSkinned* Skinned() {
    TFormSkinned* f = nullptr;
    Application->CreateForm(f);
    return f;
  }
  fs::path dir_;
};

// A background of w x h in one colour, with the listed pixels in another.
void SetBackground(TFormBase* f, int w, int h, uint32_t fill, std::initializer_list<std::pair<int, int>> others,
                   uint32_t other) {
  // Every pixel is written through ScanLine rows, first with fill and then with the listed (x, y)
  // pixels, before the bitmap is assigned to the form's background picture.
  TBitmap bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.ScanLine(y)[x] = fill;
  for (auto [x, y] : others) bmp.ScanLine(y)[x] = other;
  f->ImgBackground->GetPicture()->Assign(&bmp);
}

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

}  // namespace

TEST_F(FormBaseTest, ColourKeyFromTheIniFile) {
  struct Case {
    const char* ini;
    COLORREF key;
  } cases[] = {
      {"", 0x0000FF},
      {"[Transparency_Color_Key]\nRed=511\n", 0x0000FF},
      {"[Transparency_Color_Key]\nRed=0\nGreen=255\nBlue=1\n", 0x01FF00},
      {"[Transparency_Color_Key]\nRed=0x10\nGreen=junk\n", 0x000010},
  };
  // Each case rewrites the ini, and ReadColorKey is static and called afresh, so no case depends
  // on the one before.
  for (auto& c : cases) {
    WriteIni(c.ini);
    EXPECT_EQ(TFormBase::ReadColorKey(), c.key) << c.ini;
  }
}

// Places from a skin file never make the window larger than its background picture, however
// far out they lie (the window used to grow to 32767 x 32767 and eat memory).
TEST_F(FormBaseTest, SkinPlacesNeverGrowTheWindowBeyondItsBackground) {
  const struct {
    int left, top;
    int width, height;  // of the window afterwards
  } cases[] = {{INT_MAX, INT_MAX, 40, 20}, {20000, 20000, 40, 20}, {-5, 30, 40, 20}, {10, 5, 40, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top);
    TFormSkinned* f = Skinned();
    SetBackground(f, 40, 20, kGreen, {}, kRed);
    auto* button = new TImage(f);
    button->SetParent(f);
    button->SetBounds(0, 0, 8, 8);
    // Setting Left and Top after SetBounds is what moves the button out, through the property
    // setters.
    button->Left = c.left;
    button->Top = c.top;
    EXPECT_EQ(f->Width, c.width);
    EXPECT_EQ(f->Height, c.height);
  }
}

TEST_F(FormBaseTest, ShapeFollowsTheBackgroundAndBorderIsCleared) {
  TFormSkinned* f = Skinned();
  // A new skinned window has the skin colour and no current page.
  EXPECT_EQ(f->Color, VoSkinBackgroundColor);
  EXPECT_EQ(f->pCurFrame, nullptr);
  // 4 x 2: red corners are cut away.
  SetBackground(f, 4, 2, kGreen, {{0, 0}, {3, 0}, {0, 1}}, kRed);
  // The region is built here, from the background picture and the key read from the ini.
  f->FormCreate(f);
  auto rects = f->RegionRects();
  ASSERT_FALSE(rects.empty());
  HRGN rgn = f->GetRegion();
  ASSERT_NE(rgn, nullptr);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  EXPECT_TRUE(PtInRegion(rgn, 2, 0));
  EXPECT_FALSE(PtInRegion(rgn, 3, 0));
  EXPECT_FALSE(PtInRegion(rgn, 0, 1));
  EXPECT_TRUE(PtInRegion(rgn, 3, 1));
  const DWORD style = static_cast<DWORD>(GetWindowLongA(f->GetHandle(), GWL_STYLE));
  // No style bit outside the mask may remain set, which is how the cleared border is checked; the
  // hex style is printed on failure.
  EXPECT_EQ(style & ~0xFF33FFFFu, 0u) << std::hex << style;

  // With another key (blue) the red pixels belong to the window.
  WriteIni("[Transparency_Color_Key]\nRed=0\nGreen=0\nBlue=255\n");
  TFormSkinned* g = Skinned();
  SetBackground(g, 4, 2, kGreen, {{0, 0}}, kRed);
  g->FormCreate(g);
  EXPECT_TRUE(PtInRegion(g->GetRegion(), 0, 0));

  // A picture entirely in the key colour gives no region: the outline stays rectangular.
  WriteIni("");
  TFormSkinned* h = Skinned();
  SetBackground(h, 3, 3, kRed, {}, kRed);
  h->FormCreate(h);
  // With every pixel in the key colour the region is nullptr, and the window keeps its rectangle.
  EXPECT_EQ(h->GetRegion(), nullptr);
  (void)kBlue;
}

// Threshold 20 against the main window at 100,100, 400 x 162. For example, top 282 is 20 below the
// bottom edge at 262 and docks, while 283 is 21 below and stays. A form whose right edge is 510
// aligns to the main right edge 500, so its left goes to 300.
TEST_F(FormBaseTest, SnappingTable) {
  Main(100, 100, 400, 162);  // right 500, bottom 262
  struct Case {
    const char* what;
    int l, t;      // form before (200 x 100)
    int el, et;    // form after
    bool moved;
  } cases[] = {
      {"top 20 below the bottom: docks below", 150, 282, 150, 262, true},
      {"top 21 below the bottom: stays", 150, 283, 150, 283, false},
      {"top 20 above the bottom edge", 150, 242, 150, 262, true},
      {"below and 15 right of the left edge: aligned too", 115, 272, 100, 262, true},
      {"below and right edges near: right aligned", 310, 262, 300, 262, true},
      {"bottom near the main top: docks above", 150, -5, 150, 0, true},
      {"right edge near the main left: docks left, tops aligned", -90, 120, -100, 100, true},
      {"left near the main right: docks right, bottoms aligned", 510, 150, 500, 162, true},
      {"near the bottom but beside it: no overlap", 530, 270, 530, 270, false},
      {"touching corner counts as overlap", 500, 270, 500, 262, true},
  };
  // One form is reused: SetBounds puts it at each case's position before the snap.
  TFormSkinned* f = Skinned();
  for (auto& c : cases) {
    f->SetBounds(c.l, c.t, 200, 100);
    // The return value says whether the form was moved.
    EXPECT_EQ(f->SnapToMainForm(f, 20), c.moved) << c.what;
    EXPECT_EQ(f->Left, c.el) << c.what;
    EXPECT_EQ(f->Top, c.et) << c.what;
  }
}

TEST_F(FormBaseTest, WithoutMainWindowNothingSnaps) {
  TFormSkinned* f = Skinned();
  f->SetBounds(10, 10, 50, 50);
  // No TFormMain exists, so there is nothing to snap to and the position stays.
  EXPECT_FALSE(f->SnapToMainForm(f, 20));
  EXPECT_EQ(f->Left, 10);
}

TEST_F(FormBaseTest, DraggingMovesOnlyTheAxesThePointerMovedOnAndSnaps) {
  Main(100, 100, 400, 162);
  TFormSkinned* f = Skinned();
  f->SetBounds(1000, 600, 200, 100);
  TImage* bg = f->ImgBackground;
  // The shared previous position starts where the pointer is.
  VclInput::MouseMove(bg, TShiftState{}, 10, 10);
  VclInput::MouseDown(bg, mbLeft, TShiftState{ssLeft}, 10, 10);
  // The press records its x coordinate.
  EXPECT_EQ(f->nPressX, 10);
  // Only x changed (10 to 15), so Left goes up by 5 and Top is untouched; the next move changes
  // only y by 3.
  VclInput::MouseMove(bg, TShiftState{ssLeft}, 15, 10);
  EXPECT_EQ(f->Left, 1005);
  EXPECT_EQ(f->Top, 600);
  VclInput::MouseMove(bg, TShiftState{ssLeft}, 15, 13);
  EXPECT_EQ(f->Left, 1005);
  EXPECT_EQ(f->Top, 603);
  // Without the button nothing moves.
  VclInput::MouseMove(bg, TShiftState{}, 40, 40);
  EXPECT_EQ(f->Left, 1005);
  VclInput::MouseUp(bg, mbLeft, TShiftState{}, 40, 40);

  // A drag that ends 15 pixels below the main window docks there; the caption drags too.
  f->SetBounds(150, 262 + 5, 200, 100);
  VclInput::MouseMove(f->lblCaptionText, TShiftState{}, 20, 5);
  VclInput::MouseDown(f->lblCaptionText, mbLeft, TShiftState{ssLeft}, 20, 5);
  VclInput::MouseMove(f->lblCaptionText, TShiftState{ssLeft}, 20, 15);
  EXPECT_EQ(f->Top, 262);
}

TEST_F(FormBaseTest, SwitchPage) {
  TFormSkinned* f = Skinned();
  TPage* a = new TPage(f);
  a->SetParent(f);
  TPage* b = new TPage(f);
  b->SetParent(f);

  // With no current page the switch always succeeds; the new page is entered, becomes current and
  // is brought to the end of the child list.
  EXPECT_TRUE(f->SwitchPage(nullptr, a)) << "no current page: nobody is asked";
  EXPECT_EQ(a->entered, 1);
  EXPECT_EQ(f->pCurFrame, a);
  EXPECT_EQ(f->ChildControls().back(), a);

  a->mayLeave = false;
  // a's veto stops the switch: b is not entered and a stays current and in front.
  EXPECT_FALSE(f->SwitchPage(a, b));
  EXPECT_EQ(b->entered, 0);
  EXPECT_EQ(f->pCurFrame, a);
  EXPECT_EQ(f->ChildControls().back(), a);

  // With no next page SwitchPage returns the current page's answer and changes nothing else;
  // pCurFrame stays a even when a may leave.
  EXPECT_FALSE(f->SwitchPage(a, nullptr)) << "no next page: the current page's answer";
  a->mayLeave = true;
  EXPECT_TRUE(f->SwitchPage(a, nullptr));
  EXPECT_EQ(f->pCurFrame, a);

  EXPECT_TRUE(f->SwitchPage(a, b));
  EXPECT_EQ(b->entered, 1);
  EXPECT_EQ(f->pCurFrame, b);
  EXPECT_EQ(f->ChildControls().back(), b);
  EXPECT_TRUE(a->Visible) << "the old page is not hidden, only covered";

  // A bare TFrameBase always lets the page be left and takes the skin colour.
  TFrameBase plain(nullptr);
  EXPECT_TRUE(plain.OnLeavePage());
  EXPECT_EQ(plain.Color, VoSkinBackgroundColor);
}

TEST_F(FormBaseTest, ShowOnlyPageLeavesOneVisiblePage) {
  TFormSkinned* f = Skinned();
  TPage* a = new TPage(f);
  TPage* b = new TPage(f);
  TPage* c = new TPage(f);
  for (TPage* p : {a, b, c}) p->SetParent(f);
  TLabel* other = new TLabel(f);
  other->SetParent(f);

  // No current page: the window's other pages go, its other controls stay.
  EXPECT_TRUE(f->ShowOnlyPage(nullptr, a));
  EXPECT_EQ(a->entered, 1);
  EXPECT_EQ(f->pCurFrame, a);
  EXPECT_TRUE(a->Visible);
  EXPECT_FALSE(b->Visible);
  EXPECT_FALSE(c->Visible);
  EXPECT_TRUE(other->Visible);

  a->mayLeave = false;
  // A veto leaves the visibility as it was: a shown and b hidden.
  EXPECT_FALSE(f->ShowOnlyPage(a, b));
  EXPECT_EQ(b->entered, 0);
  EXPECT_TRUE(a->Visible);
  EXPECT_FALSE(b->Visible);

  a->mayLeave = true;
  EXPECT_TRUE(f->ShowOnlyPage(a, b));
  EXPECT_EQ(f->pCurFrame, b);
  EXPECT_EQ(f->ChildControls().back(), b);
  EXPECT_FALSE(a->Visible);
  EXPECT_TRUE(b->Visible);
  EXPECT_FALSE(c->Visible);
}

TEST_F(FormBaseTest, SetImageVisPos) {
  TFormSkinned* f = Skinned();
  struct Case {
    int l, t;
    bool visible;
    int el, et;
  } cases[] = {{30, 40, true, 30, 40}, {0, 40, true, 5, 6}, {30, 0, true, 5, 6}, {30, 40, false, 5, 6}};
  for (auto& c : cases) {
    TImage* img = new TImage(f);
    img->SetParent(f);
    img->SetBounds(5, 6, 10, 10);
    // The opposite visibility is set first, so each case shows SetImageVisPos changing it.
    img->SetVisible(!c.visible);
    f->SetImageVisPos(img, c.l, c.t, c.visible);
    EXPECT_EQ(img->Visible, c.visible);
    EXPECT_EQ(img->Left, c.el);
    EXPECT_EQ(img->Top, c.et);
  }
}
