/*
 * Builds the parts every skinned window shares, a background picture and a centred title, and
 * switches pages. A left press on either records the point, and each move hands it to VoDragMove
 * together with the main window. pCurFrame holds the page that SwitchPage entered last.
 */
#include "ApFormBase.h"

#include "SkinWindow.h"
#include "VoDebug.h"

TFormBase::TFormBase(TComponent* AOwner) : TForm(AOwner) {
  SetAutoSize(true);
  Scaled = false;
  SetClientWidth(380);
  SetClientHeight(200);

  ImgBackground = new TImage(this);
  ImgBackground->SetName("ImgBackground");
  ImgBackground->SetParent(this);
  ImgBackground->SetBounds(0, 0, 380, 200);
  ImgBackground->SetAutoSize(true);
  ImgBackground->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ImgBackgroundMouseDown(s, b, sh, x, y);
  };
  ImgBackground->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ImgBackgroundMouseMove(s, sh, x, y); };

  lblTitle = new TLabel(this);
  lblTitle->SetName("lblTitle");
  lblTitle->SetParent(this);
  lblTitle->SetAutoSize(false);
  lblTitle->SetBounds(11, 8, 334, 17);
  lblTitle->SetAlignment(taCenter);
  lblTitle->SetTransparent(true);
  // The title reuses the background's handlers, so a drag can start on it too.
  lblTitle->OnMouseDown = ImgBackground->OnMouseDown;
  lblTitle->OnMouseMove = ImgBackground->OnMouseMove;

  pCurFrame = nullptr;
  SetColor(VoSkinBackgroundColor);
}

void TFormBase::FormCreate(TObject*) {
  VoMakeBorderless(this);
  VoShapeWindow(this, ImgBackground, VoReadColorKey());
}

void TFormBase::ImgBackgroundMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  // Only a left press moves the anchor; a press of another button keeps the earlier one.
  if (Shift.Contains(ssLeft)) {
    nPressX = X;
    nPressY = Y;
  }
}

void TFormBase::ImgBackgroundMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  VoDragMove(this, VoFindFormOfClass("TFormMain"), Shift, X, Y, nPressX, nPressY, 20);
}

int TFormBase::SwitchPage(TFrameBase* current, TFrameBase* next) {
  if (!next) {
    DebugPrint(1, "[ApCfg] TFormBase::SwitchPage: no page to enter\n");
    return 0;
  }
  // A null current page skips the leave check.
  if (current && !current->OnLeavePage()) return 0;
  // The page backgrounds are transparent: every other page is hidden so that none shows
  // through the page entered, also when no current page is given (going back from a key page).
  VoShowPageAlone(next);
  // The page is shown before OnEnterPage runs, and it becomes pCurFrame only after that.
  next->OnEnterPage();
  pCurFrame = next;
  return 1;
}
