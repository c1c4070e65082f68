// TFormPeapIdPwd (global FormPeapIdPwd), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormPeapIdPwd : public TForm {
 public:
  using ThisClass = TFormPeapIdPwd;
  explicit TFormPeapIdPwd(TComponent* AOwner);
  std::string m_strTunnelID;
  std::string m_strTunnelPassword;
  // Starts null, so any code reading it must check for a profile before dereferencing it.
  WLANPROFILE* m_pProfile = nullptr;
  TEdit* editTunnelID;
  TEdit* editTunnelPassword;
  TButton* BtnOK;
  TButton* BtnCancel;
  // Declared override, so deleting the form through a TForm pointer runs this destructor.
  ~TFormPeapIdPwd() override;
};

extern TFormPeapIdPwd* FormPeapIdPwd;
