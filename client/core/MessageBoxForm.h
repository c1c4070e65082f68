// TFormMessageBox and ShowMessageBox: the client's one message box, with OK or with OK and
// Cancel, showing a language text beside an information or a warning picture.
#pragma once

#include "vcl.h"

// The picture beside the text: the skin's information picture (ImgMessageBoxIcon), or its
// warning picture (ImgMessageBoxWarningIcon) for a refusal or a failure the user must know of.
enum TMessageBoxIcon { mbiInformation, mbiWarning };

class TFormMessageBox : public TForm {
 public:
  using ThisClass = TFormMessageBox;
  explicit TFormMessageBox(TComponent* AOwner);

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
};

extern TFormMessageBox* FormMessageBox;

// Shows text in the message box, with OK and Cancel when bOkCancel is non-zero, else with
// OK only, beside the picture icon names.  Returns 1 (OK), 2 (Cancel or closed through the
// system menu), or 0 at once when the box is already shown (the text is then not shown) or
// does not exist.
int ShowMessageBox(const String& text, int bOkCancel = 0, TMessageBoxIcon icon = mbiInformation);
