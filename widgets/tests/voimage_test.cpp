// The skinned image button: slot shown per state, mouse enter/leave, tab groups.
#include <gtest/gtest.h>

#include "VoImage.h"
#include "vcl.h"
#include "vcl_test.h"

namespace {

// Slot colours: slot i is a 2 x 2 picture of colour kColors[i].
constexpr TColor kColors[8] = {0x000010, 0x000020, 0x000030, 0x000040, 0x000050, 0x000060, 0x000070, 0x000080};

class VoImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    for (int i = 0; i < 8; ++i) {
      slots[i] = new TImage(form);
      TBitmap bmp(2, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) bmp.ScanLine(y)[x] = 0xFF000000u | static_cast<uint32_t>(kColors[i]);
      slots[i]->GetPicture()->Assign(&bmp);
    }
  }
  void TearDown() override {
    delete form;
    VclTest::Reset();
  }
  // A skinned button with slots 0, 1 and 3 filled, as the programs' windows fill them.
  TVoImage* Button(TVoImageStyle style, TWinControl* parent = nullptr) {
    auto* b = new TVoImage(form);
    b->SetParent(parent ? parent : form);
    b->SetBounds(10, 10, 20, 20);
    b->ImageSource = gsrcImage;
    b->ImageStyle = style;
    b->SetImage0(slots[0]);
    b->Image1 = slots[1];
    b->Image3 = slots[3];
    return b;
  }
  // Which slot's picture the control shows (-1: none of them).
  static int Shown(TVoImage* b) {
    TPixelImage img = b->GetPicture()->Render();
    if (img.Empty()) return -1;
    for (int i = 0; i < 8; ++i)
      if ((img.Pixels[0] & 0xFFFFFF) == static_cast<uint32_t>(kColors[i])) return i;
    return -1;
  }
  TForm* form = nullptr;
  TImage* slots[8] = {};
};

TEST_F(VoImageTest, PushButtonPressReleaseAndDisabled) {
  TVoImage* b = Button(gsPushButton);
  EXPECT_EQ(Shown(b), 0);
  VclInput::MouseDown(b, mbLeft, TShiftState{ssLeft}, 1, 1);
  EXPECT_EQ(Shown(b), 1);
  EXPECT_EQ(b->ImageIndex, 1);
  VclInput::MouseUp(b, mbLeft, TShiftState{}, 1, 1);
  EXPECT_EQ(Shown(b), 0);

  b->Enabled = false;
  EXPECT_EQ(Shown(b), 3);
  VclInput::MouseDown(b, mbLeft, TShiftState{ssLeft}, 1, 1);
  EXPECT_EQ(Shown(b), 3);
  VclInput::MouseUp(b, mbLeft, TShiftState{}, 1, 1);
  EXPECT_EQ(Shown(b), 3);
}

// Slots filled with the source left at its default (no image list): the slots serve, and the
// view is told whether a disabled picture is shown (else it greys the picture).
TEST_F(VoImageTest, SlotsServeWhenNoImageListWasGiven) {
  auto* b = new TVoImage(form);
  b->SetParent(form);
  b->SetBounds(10, 10, 20, 20);
  b->ImageStyle = gsPushButton;
  b->SetImage0(slots[0]);
  b->SetImage(1, slots[1]);
  VclInput::MouseDown(b, mbLeft, TShiftState{ssLeft}, 1, 1);
  EXPECT_EQ(Shown(b), 1);
  VclInput::MouseUp(b, mbLeft, TShiftState{}, 1, 1);
  EXPECT_EQ(Shown(b), 0);
  b->Enabled = false;
  EXPECT_EQ(Shown(b), 0);
  EXPECT_FALSE(b->ShowsDisabledPicture()) << "no slot 3: the view greys it";
  b->SetImage(3, slots[3]);
  EXPECT_EQ(Shown(b), 3);
  EXPECT_TRUE(b->ShowsDisabledPicture());
  b->Enabled = true;
  EXPECT_EQ(Shown(b), 0);
  EXPECT_FALSE(b->ShowsDisabledPicture());
}

TEST_F(VoImageTest, PlainButtonIgnoresPressAndTabStaysSelected) {
  TVoImage* plain = Button(gsButton);
  VclInput::MouseDown(plain, mbLeft, TShiftState{ssLeft}, 1, 1);
  EXPECT_EQ(Shown(plain), 0);
  TVoImage* tab = Button(gsTabButton);
  VclInput::MouseDown(tab, mbLeft, TShiftState{ssLeft}, 1, 1);
  VclInput::MouseUp(tab, mbLeft, TShiftState{}, 1, 1);
  EXPECT_EQ(Shown(tab), 1);
}

TEST_F(VoImageTest, EnableFollowsTheMouseOnlyWithMouseOverEffect) {
  for (bool effect : {true, false}) {
    TVoImage* b = Button(gsButton);
    b->MouseOverEffect = effect;
    int enters = 0, leaves = 0;
    b->OnMouseEnter = [&](TObject* s) { EXPECT_EQ(s, b); ++enters; };
    b->OnMouseLeave = [&](TObject*) { ++leaves; };

    VclInput::MouseMove(b, TShiftState{}, 2, 2);
    EXPECT_TRUE(b->bMouseInside);
    EXPECT_EQ(Shown(b), effect ? 1 : 0);
    b->Enabled = false;
    EXPECT_EQ(Shown(b), 3);
    b->Enabled = true;
    EXPECT_EQ(Shown(b), effect ? 1 : 0) << "effect " << effect;

    // Disabled: the mouse crosses without events and without a picture change.
    b->Enabled = false;
    VclInput::MouseMove(nullptr, TShiftState{}, 0, 0);
    EXPECT_FALSE(b->bMouseInside);
    VclInput::MouseMove(b, TShiftState{}, 2, 2);
    EXPECT_EQ(Shown(b), 3);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 0);
    b->Enabled = true;
    VclInput::MouseMove(nullptr, TShiftState{}, 0, 0);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(Shown(b), 0);
  }
}

// A button disabled before its slots are linked (the main window disables buttons at
// creation and links their pictures at the first showing) shows its disabled picture once
// slot 3 is there, whichever order the slots come in.
TEST_F(VoImageTest, DisabledBeforeItsSlotsShowsTheDisabledPicture) {
  for (bool disabledFirst : {true, false}) {
    auto* b = new TVoImage(form);
    b->SetParent(form);
    b->ImageSource = gsrcImage;
    b->ImageStyle = gsPushButton;
    b->Enabled = false;
    if (disabledFirst) {
      b->SetImage(3, slots[3]);
      b->SetImage0(slots[0]);
    } else {
      b->SetImage0(slots[0]);
      EXPECT_EQ(Shown(b), 0) << "no disabled picture yet";
      b->SetImage(1, slots[1]);
      b->SetImage(3, slots[3]);
    }
    EXPECT_EQ(Shown(b), 3) << "slot 3 linked " << (disabledFirst ? "first" : "last");
    EXPECT_EQ(b->ImageIndex, 3);
    VclInput::MouseDown(b, mbLeft, TShiftState{ssLeft}, 1, 1);
    EXPECT_EQ(Shown(b), 3);
    b->Enabled = true;
    EXPECT_EQ(Shown(b), 0);
    // An enabled button keeps its picture when a slot is linked.
    b->SetImage(3, slots[4]);
    EXPECT_EQ(Shown(b), 0);
  }
}

// The main window enables its buttons again every second: an unchanged picture is neither
// copied nor repainted (each repaint cost a wake-up and a round trip to the X server), but a
// slot picture changed meanwhile, a slot replaced or the control's own picture drawn over is
// shown afresh.
TEST_F(VoImageTest, SamePictureAskedForAgainIsNotCopiedAgain) {
  TVoImage* b = Button(gsPushButton);
  struct RepaintCounter : IVclView {
    TControl* watched = nullptr;
    int repaints = 0;
    void ControlChanged(TControl* c, TViewChange what) override {
      if (c == watched && what == TViewChange::Repaint) ++repaints;
    }
  } view;
  view.watched = b;
  VclSetView(&view);
  int& repaints = view.repaints;
  const uint64_t before = b->GetPicture()->GetChangeCount();
  for (int i = 0; i < 3; ++i) {
    b->SetEnabled(true);
    b->SetImageIndex(0);
  }
  EXPECT_EQ(b->GetPicture()->GetChangeCount(), before);
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(Shown(b), 0);

  // Slot 0's picture changes: shown again.
  slots[0]->GetPicture()->Assign(slots[5]->GetPicture());
  b->SetEnabled(true);
  EXPECT_EQ(Shown(b), 5);
  EXPECT_GT(repaints, 0);
  // Slot 0 is replaced: shown again.
  b->Image0 = slots[6];
  b->SetImageIndex(0);
  EXPECT_EQ(Shown(b), 6);
  // The control's own picture is drawn over: the slot is copied again.
  b->GetPicture()->Assign(slots[7]->GetPicture());
  b->SetImageIndex(0);
  EXPECT_EQ(Shown(b), 6);
  // Disabled and enabled again: each change is shown.
  b->SetEnabled(false);
  EXPECT_EQ(Shown(b), 3);
  b->SetEnabled(true);
  EXPECT_EQ(Shown(b), 6);
  VclSetView(nullptr);
}

TEST_F(VoImageTest, EmptySlotsAndMissingListChangeNothing) {
  TVoImage* b = Button(gsButton);
  b->SetImageIndex(2);
  EXPECT_EQ(Shown(b), 0);
  EXPECT_EQ(b->ImageIndex, 0);
  b->Image2 = slots[2];
  b->SetImageIndex(2);
  EXPECT_EQ(Shown(b), 2);
  EXPECT_EQ(b->GetImage(2), slots[2]);
  EXPECT_EQ(b->GetImage(8), nullptr);

  auto* listed = new TVoImage(form);
  listed->SetParent(form);
  listed->ImageSource = gsrcImageList;
  listed->Picture->Assign(slots[5]->GetPicture());
  listed->SetImageIndex(1);
  listed->Enabled = false;
  EXPECT_EQ(listed->ImageIndex, 0);
  EXPECT_EQ(Shown(listed), 5);
}

TEST_F(VoImageTest, ImageListSource) {
  auto* list = new TImageList(form);
  list->Width = 2;
  list->Height = 2;
  for (int i = 4; i < 6; ++i) {
    TBitmap bmp(2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) bmp.ScanLine(y)[x] = 0xFF000000u | static_cast<uint32_t>(kColors[i]);
    list->Add(&bmp, nullptr);
  }
  auto* b = new TVoImage(form);
  b->SetParent(form);
  b->ImageList = list;
  EXPECT_EQ(Shown(b), 4);
  b->ImageIndex = 1;
  EXPECT_EQ(Shown(b), 5);
  EXPECT_EQ(b->ImageIndex, 1);
}

TEST_F(VoImageTest, TabGroupIsClearedThroughTheGrandparent) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  TVoImage* a = Button(gsTabButton, panel);
  TVoImage* b = Button(gsTabButton, panel);
  TVoImage* otherGroup = Button(gsTabButton, panel);
  otherGroup->Tag = 7;
  TVoImage* pushSameTag = Button(gsPushButton, panel);
  for (TVoImage* t : {b, otherGroup, pushSameTag}) t->SetImageIndex(1);

  VclInput::MouseDown(a, mbLeft, TShiftState{ssLeft}, 1, 1);
  EXPECT_EQ(Shown(a), 1);
  EXPECT_EQ(Shown(b), 0) << "same style and tag: deselected";
  EXPECT_EQ(Shown(otherGroup), 1) << "another tag";
  EXPECT_EQ(Shown(pushSameTag), 1) << "another style";

  // Tabs placed on the window itself have no grandparent: nothing else is cleared.
  TVoImage* c = Button(gsTabButton);
  TVoImage* d = Button(gsTabButton);
  d->SetImageIndex(1);
  VclInput::MouseDown(c, mbLeft, TShiftState{ssLeft}, 1, 1);
  EXPECT_EQ(Shown(c), 1);
  EXPECT_EQ(Shown(d), 1);
}

}  // namespace
