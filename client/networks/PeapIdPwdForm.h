// TFormPeapIdPwd (global FormPeapIdPwd): asks for the identity and password of the inner
// authentication of a PEAP or EAP-FAST profile with one-time passwords, or for a new
// password when the supplicant requests a password change.  Each asker hands its own
// question to Ask: the prompt is filled from it when it opens (identity, an empty password,
// caption and texts, which fields are editable, where the keyboard starts) and the answer
// goes back into it.  Closing the window with its close box is the user's Cancel.
#pragma once

#include <cstdint>
#include <string>

#include "CredentialQuestion.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormPeapIdPwd : public TForm {
 public:
  using ThisClass = TFormPeapIdPwd;
  explicit TFormPeapIdPwd(TComponent* AOwner);
  ~TFormPeapIdPwd() override;

  // Shows the prompt modally for this question and, on OK, puts the answer into it; the
  // modal result (mrCancel when the user gave up).
  int Ask(VoCredentialQuestion& Question);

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
  // Whose question the prompt answers (its EAP method chooses a connection's texts): the
  // method, the profile's and network's names and the identity, no key of the profile; all
  // zero again once the prompt has ended.
  WLANPROFILE* m_pProfile = nullptr;
  // The prompt asks for a new password (the server's password change).
  bool m_bNewPassword = false;
};

extern TFormPeapIdPwd* FormPeapIdPwd;
