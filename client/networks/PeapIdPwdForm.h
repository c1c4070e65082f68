// TFormPeapIdPwd (global FormPeapIdPwd): asks for the identity and password of the inner
// authentication of a PEAP or EAP-FAST profile with one-time passwords, or for a new
// password when the supplicant requests a password change.  The caller sets m_strIdentity
// and m_strPassword before showing it and reads them afterwards; closing the window with
// its close box is the user's Cancel.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormPeapIdPwd : public TForm {
 public:
  using ThisClass = TFormPeapIdPwd;
  explicit TFormPeapIdPwd(TComponent* AOwner);
  ~TFormPeapIdPwd() override;

  void FormShow(TObject* Sender);
  void BtnOKClick(TObject* Sender);

  TLabel* lblDescription;
  TLabel* lblTunnelIDText;
  TLabel* lblTunnelPasswordText;
  TEdit* editTunnelID;
  TEdit* editTunnelPassword;
  TButton* BtnOK;

  std::string m_strIdentity;
  std::string m_strPassword;
  // The profile the prompt answers for (its EAP method chooses the texts).
  WLANPROFILE* m_pProfile = nullptr;
};

extern TFormPeapIdPwd* FormPeapIdPwd;
