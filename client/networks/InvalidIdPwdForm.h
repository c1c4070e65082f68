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

  // Shows the dialog modally for this verdict on the attempt of this profile (1 a rejected
  // identity, 0 a time-out); the modal result.  The dialog keeps the verdict while it is open.
  int Ask(const WLANPROFILE& rejected, int32_t verdict);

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
  // The profile of the refused attempt, copied in by Ask before every showing.
  WLANPROFILE* m_pProfile = nullptr;
  // The verdict the dialog answers while it is open (1 a rejected identity, 0 a time-out); 3
  // when it is closed.
  int32_t m_nVerdict = 3;
};

extern TFormInvalidIdPwd* FormInvalidIdPwd;
