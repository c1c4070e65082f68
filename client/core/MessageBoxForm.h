// TFormMessageBox and ShowMessageBox: the client's one message box, with OK or with OK and
// Cancel, showing a language text beside an information or a warning picture.
#pragma once

#include "VoBoxQueue.h"
#include "vcl.h"

// The picture beside the text: the skin's information picture (ImgMessageBoxIcon), or its
// warning picture (ImgMessageBoxWarningIcon) for a refusal or a failure the user must know of.
enum TMessageBoxIcon { mbiInformation, mbiWarning };

class TFormMessageBox : public TForm {
 public:
  using ThisClass = TFormMessageBox;
  explicit TFormMessageBox(TComponent* AOwner);
  // Texts still waiting for the box go with it, and FormMessageBox no longer names it.
  ~TFormMessageBox() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void BtnOKClick(TObject* Sender);
  void BtnCancelClick(TObject* Sender);

  TImage* ImgMessageIcon;
  TLabel* lblMessageText;
  TPanel* PanelOK;
  TButton* BtnOK;
  TPanel* PanelOkCancel;
  TButton* BtnOK1;
  TButton* BtnCancel;

  // Text shown on the next showing; 0 shows PanelOK, 1 shows PanelOkCancel.
  String m_strMessage;
  int32_t m_bOkCancel = 0;
  // The picture of the next showing.
  TMessageBoxIcon m_nIcon = mbiInformation;

 private:
  // Sizes the label, the panels and the box to the label's text (at each showing).
  void FitToText();
  // The height of the label's text wrapped within this width (the label takes the width).
  int MeasuredTextHeight(int width);
};

extern TFormMessageBox* FormMessageBox;

// Every box of the client goes through one queue (ClientBoxes): a box opens when the box is
// free, else the text waits for it (see TBoxQueue).
TBoxQueue& ClientBoxes();

// Shows text in the message box, with OK and Cancel when bOkCancel is non-zero, else with
// OK only, beside the picture icon names.  Returns 1 (OK) or 2 (Cancel or closed through the
// system menu).  While another box is on screen, a box-free section is open (or a modal
// window is on its way out) a text with OK only waits and is shown once the box is free, and
// 0 is returned; a question is not asked then and gives 0, as it does when the box does not
// exist.
int ShowMessageBox(const String& text, int bOkCancel = 0, TMessageBoxIcon icon = mbiInformation);

// Work that others wait on while it runs (the action queue's run, the handling of one
// Wi-Fi Direct event: the driver holds its next event back until it returns) opens a
// box-free section for its whole run.  Sections nest; they live on the user-interface
// thread's stack.
class TBoxFreeSection {
 public:
  TBoxFreeSection();
  ~TBoxFreeSection();
  TBoxFreeSection(const TBoxFreeSection&) = delete;
  TBoxFreeSection& operator=(const TBoxFreeSection&) = delete;
};

// True while a box-free section is open.
bool InBoxFreeSection();

// Tells text in the message box with OK only, where nothing waits on the box: at once when
// no box-free section is open and no box is on screen; otherwise the text waits and is
// shown from the message loop once the last section has closed and the box is free again
// (texts that wait are shown one after another, in the order given).  A text equal to one
// that waits, or to the one a waiting text put on screen, is not told twice.
void PostMessageBox(const String& text, TMessageBoxIcon icon = mbiInformation);
