// TFormHiddenSsid (global FormHiddenSsid), created hidden by the entry point: the prompt that
// asks for the name of a network that does not broadcast it.  OK hands the name to the site
// survey's m_Ssid and closes with mrOk; Cancel closes with mrCancel.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormHiddenSsid : public TForm {
 public:
  using ThisClass = TFormHiddenSsid;
  explicit TFormHiddenSsid(TComponent* AOwner);

  void FormShow(TObject* Sender);
  void BtnOKClick(TObject* Sender);
  void BtnCancelClick(TObject* Sender);

  TLabel* lblSSIDTxt;
  TEdit* editPassword;
  TButton* BtnOK;
  TButton* BtnCancel;
};

extern TFormHiddenSsid* FormHiddenSsid;

// The SSID bytes of a typed network name: blanks around it removed, cut to 32 bytes at a
// character boundary.  Empty when nothing but blanks was typed.
std::string HiddenSsidBytes(const std::string& typed);
