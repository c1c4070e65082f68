// TFormInvalidIdPwd (global FormInvalidIdPwd): the prompt the main window shows after the
// 802.1X supplicant rejected the identity or the authentication timed out.  It names the
// adapter and the profile of the refused attempt, tells what went wrong and, for a rejected
// identity, takes a new identity and password; OK stores them and connects again with that
// profile.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormInvalidIdPwd : public TForm {
 public:
  using ThisClass = TFormInvalidIdPwd;
  explicit TFormInvalidIdPwd(TComponent* AOwner);
  ~TFormInvalidIdPwd() override;

  void FormShow(TObject* Sender);
  void BtnOKClick(TObject* Sender);

  TLabel* lblCardNameText;
  TLabel* lblProfileNameText;
  TLabel* lblMessageText;
  TLabel* lblCardName;
  TLabel* lblProfileName;
  TLabel* lblMessage;
  TLabel* lblTunnelIDText;
  TLabel* lblTunnelPasswordText;
  TEdit* editTunnelID;
  TEdit* editTunnelPassword;
  TButton* BtnOK;

  std::string m_strCardName;
  std::string m_strProfileName;
  std::string m_strMessage;
  std::string m_strIdentity;
  std::string m_strPassword;
  // The profile of the refused attempt, copied in by the main window before every showing.
  WLANPROFILE* m_pProfile = nullptr;
};

extern TFormInvalidIdPwd* FormInvalidIdPwd;
