/*
 * Builds the common skinned window. The constructor sets a fixed 400×218 client area, a background
 * picture and a centred caption label, and both the picture and the label send mouse-down and
 * mouse-move to the drag handlers. FormCreate then removes the border and cuts the window region
 * out of the picture with the colour key. Page changes ask the current frame to leave before the
 * next one is entered and kept in pCurFrame. Dragging and snapping follow the form of class
 * TFormMain.
 */
#include "FormBase.h"

#include <algorithm>
#include <cfenv>

#include "SkinWindow.h"
#include "VoCommon.h"
#include "VoDebug.h"

// The global handle starts null here.
TFormBase* FormBase = nullptr;

TFormBase::TFormBase(TComponent* AOwner) : TForm(AOwner) {
  // Floating-point exceptions stay masked for every skinned window.
  fedisableexcept(FE_ALL_EXCEPT);
  SetAutoSize(true);
  Scaled = false;
  GetFont()->SetName("Tahoma");
  GetFont()->SetHeight(-11);
  SetClientWidth(400);
  SetClientHeight(218);

  ImgBackground = new TImage(this);
  ImgBackground->SetName("ImgBackground");
  ImgBackground->SetParent(this);
  ImgBackground->SetBounds(0, 0, 400, 218);
  ImgBackground->SetAutoSize(true);
  ImgBackground->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ImgBackgroundMouseDown(s, b, sh, x, y);
  };
  ImgBackground->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ImgBackgroundMouseMove(s, sh, x, y); };

  lblCaptionText = new TLabel(this);
  lblCaptionText->SetName("lblCaptionText");
  lblCaptionText->SetAutoSize(false);  // before it takes the window's font: nothing to measure
  lblCaptionText->SetParent(this);
  lblCaptionText->SetBounds(16, 8, 353, 17);
  lblCaptionText->SetAlignment(taCenter);
  lblCaptionText->SetTransparent(true);
  // The caption uses the background's handlers, so pressing on the caption text also starts a
  // drag.
  lblCaptionText->OnMouseDown = ImgBackground->OnMouseDown;
  lblCaptionText->OnMouseMove = ImgBackground->OnMouseMove;

  pCurFrame = nullptr;
  SetColor(VoSkinBackgroundColor);
}

COLORREF TFormBase::ReadColorKey() { return VoReadColorKey(); }

void TFormBase::ShapeWindow(COLORREF key) { VoShapeWindow(this, ImgBackground, key); }

void TFormBase::FitControls() {
  TForm::FitControls();
  // Nothing is trimmed unless AutoSize is on and the background is visible with a loaded picture.
  // Example: a picture at 0,0 measuring 400×218, with a control pushing the window to 420 wide,
  // sets the width back to 400 and leaves the height as it is.
  if (!GetAutoSize() || !ImgBackground || !ImgBackground->GetVisible() || ImgBackground->GetPicture()->GetWidth() <= 0)
    return;
  const int w = ImgBackground->GetLeft() + ImgBackground->GetWidth();
  const int h = ImgBackground->GetTop() + ImgBackground->GetHeight();
  if (w > 0 && h > 0 && (GetWidth() > w || GetHeight() > h))
    SetBounds(GetLeft(), GetTop(), std::min(GetWidth(), w), std::min(GetHeight(), h));
}

void TFormBase::FormCreate(TObject*) {
  VoMakeBorderless(this);
  ShapeWindow(ReadColorKey());
}

void TFormBase::ImgBackgroundMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  // Only a left-button press records the anchor that the following mouse moves are measured from.
  if (Shift.Contains(ssLeft)) {
    nPressX = X;
    nPressY = Y;
  }
}

void TFormBase::ImgBackgroundMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  // VoDragMove moves the window relative to the stored press point and lets it snap to the main
  // window when there is one.
  VoDragMove(this, SnapTarget(), Shift, X, Y, nPressX, nPressY, 20);
}

bool TFormBase::SwitchPage(TFrameBase* current, TFrameBase* next) {
  if (current && !current->OnLeavePage()) return false;
  if (next) {
    next->OnEnterPage();
    next->BringToFront();
    pCurFrame = next;
  }
  return true;
}

bool TFormBase::ShowOnlyPage(TFrameBase* current, TFrameBase* next) {
  if (current && !current->OnLeavePage()) return false;
  VoShowPageAlone(next);
  // SwitchPage is given null as the current page because current has already agreed to leave.
  return SwitchPage(nullptr, next);
}

void TFormBase::SetImageVisPos(TImage* image, int left, int top, bool visible) {
  if (!image) return;
  image->SetVisible(visible);
  // A 0 on either axis keeps the image's present position and only changes its visibility.
  if (visible && left != 0 && top != 0) {
    image->SetLeft(left);
    image->SetTop(top);
  }
}

TForm* TFormBase::SnapTarget() const { return VoFindFormOfClass("TFormMain"); }

bool TFormBase::SnapToMainForm(TForm* form, int d) { return VoSnapToForm(form, SnapTarget(), d); }
