// TFormBase: the base of Brimmar's skinned windows.  A borderless window shaped by the
// non-transparent part of its background picture, dragged by its background or title,
// docked to the main window's edges, showing one page (TFrameBase) at a time.
#pragma once

#include <cstdint>

#include "FrameBase.h"
#include "vcl.h"

class TFormBase : public TForm {
 public:
  using ThisClass = TFormBase;
  explicit TFormBase(TComponent* AOwner);

  // Shapes the window from ImgBackground's picture and the colour key of Brimmar's ini
  // file.  Each window's creation handler calls it after setting its background.
  void FormCreate(TObject* Sender);
  void ImgBackgroundMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgBackgroundMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

  // 0 when current is set and refuses to be left; otherwise makes next the only visible page
  // of the window (VoShowPageAlone), enters it, remembers it in pCurFrame and returns 1.  next
  // must not be null (0 then, and nothing changes).
  int SwitchPage(TFrameBase* current, TFrameBase* next);

  TImage* ImgBackground;
  TLabel* lblTitle;
  int32_t nPressX = 0;
  int32_t nPressY = 0;
  TFrameBase* pCurFrame = nullptr;
};
