// TFormBase: the base of the client's skinned windows.  A borderless window shaped by the
// non-transparent part of its background picture, dragged by its background or caption,
// snapped to the main window's edges, showing one page (TFrameBase) at a time.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFormBase : public TForm {
 public:
  using ThisClass = TFormBase;
  explicit TFormBase(TComponent* AOwner);

  // Shapes the window from ImgBackground's picture and the colour key of the application
  // ini file ([Transparency_Color_Key] Red, Green, Blue; default pure red).  Subclasses
  // copy their background picture first and then call this.
  void FormCreate(TObject* Sender);
  void ImgBackgroundMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgBackgroundMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

  // Asks current whether it may be left (false: nothing changes), then enters next, brings
  // it to the front and remembers it in pCurFrame.  Either page may be null.
  bool SwitchPage(TFrameBase* current, TFrameBase* next);
  // The page step of the windows with stacked pages: SwitchPage, after which next is the only
  // visible page of the window (VoShowPageAlone).  next is shown before it is entered, so
  // that its OnEnterPage may focus its controls.
  bool ShowOnlyPage(TFrameBase* current, TFrameBase* next);
  // Shows or hides the image; when visible with both left and top non-zero, moves it there.
  void SetImageVisPos(TImage* image, int left, int top, bool visible);
  // Docks form to the main window's edges within distance pixels; true when it moved.
  bool SnapToMainForm(TForm* form, int distance);
  // The window fits its controls, but never grows beyond its background picture: a place
  // from a skin file outside the picture does not make the window larger.
  void FitControls() override;

  // The colour key of the skinned windows: Red | Green << 8 | Blue << 16 from the
  // application ini file, low 8 bits of each.
  static COLORREF ReadColorKey();
  // Builds and sets the window region of the background picture with the colour key.
  void ShapeWindow(COLORREF key);

  TImage* ImgBackground = nullptr;
  TLabel* lblCaptionText = nullptr;
  int32_t nPressX = 0;
  int32_t nPressY = 0;
  TFrameBase* pCurFrame = nullptr;

 protected:
  // The main window the skinned windows snap to (the form of class TFormMain), or null.
  virtual TForm* SnapTarget() const;
};

extern TFormBase* FormBase;
