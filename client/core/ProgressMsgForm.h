// TFormProgressMsg: the progress box (message, percentage, turning sand-glass, growing bar)
// of long operations.  Timed mode runs ten steps of m_nDuration / 10 and closes itself;
// static mode shows 0 % until its owner closes it.
#pragma once

#include "FormBase.h"
#include "vcl.h"

class TFormProgressMsg : public TFormBase {
 public:
  using ThisClass = TFormProgressMsg;
  explicit TFormProgressMsg(TComponent* AOwner);
  ~TFormProgressMsg() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void TimerProgressTimer(TObject* Sender);
  // Shows percent (static mode: the owner's steps); at 100 the box closes.
  void SetProgress(int percent);

  TLabel* lblMessageText;
  TImage* ImgSandGlass;
  TImage* ImgProgressBar;
  TTimer* TimerProgress;

  String m_strMessage;
  TPicture* m_pSandGlass[10] = {};  // the store's ImgSG01..ImgSG10 pictures (shared)
  int m_nSandGlassIndex = 0;        // next frame, 0..9
  int m_nStep = 0;                  // timed-mode step, 0..10
  String m_strPercent;              // last percentage shown ("%d%%")
  uint32_t m_nDuration = 0;         // length of a timed progress in ms
  BOOL m_bTimed = 0;
  int m_nBarWidth = 140;            // full width of the bar as laid out
  BOOL m_bSuccess = 0;              // the operation finished early: hurry the last steps
  String m_strSuffix;               // shown after the percentage in timed mode

 private:
  void ShowLabel(bool withSuffix);
  void NextSandGlass();
  // Gives the label the height its text needs (the bar and the box grow with it, within the
  // screen's work area); the box keeps its skinned shape while the text fits its layout.
  void FitToText();
  int m_nGrown = 0;  // pixels the label, and the box, grew beyond the layout
};

extern TFormProgressMsg* FormProgressMsg;
