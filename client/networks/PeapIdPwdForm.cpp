// TFormPeapIdPwd: the inner-authentication and password-change prompt.
#include "PeapIdPwdForm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CredentialForms.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "vcl_focus.h"

TFormPeapIdPwd* FormPeapIdPwd = nullptr;

namespace {

// The edit receives the focus, and the keyboard starts there at this showing.
void FocusAtShowing(TEdit* edit) {
  if (!edit->CanFocus()) return;
  edit->SetFocus();
  VclFocusAtShowing(edit);
}

}  // namespace

TFormPeapIdPwd::TFormPeapIdPwd(TComponent* AOwner) : TForm(AOwner) {
  PromptSetup(this, "FormPeapIdPwd", 312, 143);
  Scaled = false;
  const CUISTR& t = MainTexts();
  lblDescription = PromptLabel(this, "lblDescription", 16, 13, false);
  lblTunnelIDText = PromptLabel(this, "lblTunnelIDText", 52, 40, true, 98);
  lblTunnelPasswordText = PromptLabel(this, "lblTunnelPasswordText", 17, 69, true, 98);
  editTunnelID = PromptEdit(this, "editTunnelID", 104, 37, 169, false);
  editTunnelPassword = PromptEdit(this, "editTunnelPassword", 104, 66, 169, true);
  BtnOK = PromptOkButton(this, 116, 110);
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };
  lblTunnelIDText->SetText(t.STR_TUNNEL_AUTHEN_ID);
  lblTunnelPasswordText->SetText(t.STR_TUNNEL_AUTHEN_PASSWORD);
  m_pProfile = static_cast<WLANPROFILE*>(calloc(1, sizeof(WLANPROFILE)));
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormPeapIdPwd::~TFormPeapIdPwd() {
  if (m_pProfile) memset(m_pProfile, 0, sizeof(WLANPROFILE));  // it held credentials
  free(m_pProfile);
}

int TFormPeapIdPwd::Ask(VoCredentialQuestion& q) {
  m_strIdentity = q.identity;
  m_strPassword.clear();
  m_bNewPassword = q.newPassword;
  // The prompt's profile copy holds what the question tells (its method, whose it is), no
  // key of the profile.
  if (m_pProfile) {
    memset(m_pProfile, 0, sizeof(WLANPROFILE));
    m_pProfile->enumAuthenProtocol = q.method;
    PromptCopyField(m_pProfile->strProfileName, q.profileName);
    m_pProfile->SSID.SsidLength = static_cast<ULONG>(std::min(q.ssid.size(), sizeof(m_pProfile->SSID.Ssid)));
    memcpy(m_pProfile->SSID.Ssid, q.ssid.data(), m_pProfile->SSID.SsidLength);
    PromptCopyField(m_pProfile->chID, q.identity);
  }
  // However the prompt ends, it keeps nothing of this question for the next one.
  struct Forget {
    TFormPeapIdPwd& form;
    ~Forget() {
      for (std::string* s : {&form.m_strPassword, &form.m_strIdentity}) {
        std::fill(s->begin(), s->end(), '\0');
        s->clear();
      }
      form.editTunnelPassword->SetText("");
      form.editTunnelID->SetText("");
      if (form.m_pProfile) memset(form.m_pProfile, 0, sizeof(WLANPROFILE));
      form.m_bNewPassword = false;
    }
  } forget{*this};
  const int result = ShowModal();
  if (result != mrCancel) {
    q.answerIdentity = m_strIdentity;
    q.answerPassword = m_strPassword;
  }
  return result;
}

void TFormPeapIdPwd::FormShow(TObject*) {
  editTunnelID->SetText(m_strIdentity);
  editTunnelPassword->SetText(m_strPassword);
  const CUISTR& t = MainTexts();
  const uint32_t method = m_pProfile ? m_pProfile->enumAuthenProtocol : 0;
  lblTunnelIDText->SetText(t.STR_TUNNEL_IDENTITY);
  lblTunnelPasswordText->SetText(t.STR_TUNNEL_PASSWORD);
  if (!m_bNewPassword && (method == 0 || method == 3)) {
    SetText(method == 0 ? t.STR_PEAP_ONE_TIME : t.STR_EAP_FAST_ONE_TIME);
    lblDescription->SetText(method == 0 ? t.STR_PEAP_DESCRIPTION : t.STR_EAP_FAST_DESCRIPTION);
    editTunnelID->SetEnabled(true);
    // Where the identity is given, the keyboard starts in the password.
    FocusAtShowing(m_strIdentity.empty() ? editTunnelID : editTunnelPassword);
  } else {
    // A new password is asked for (the server's change, or a method without a one-time
    // prompt of its own): the identity stays as it is.
    SetText(t.STR_ENTER_NEW_PASSWORD);
    lblDescription->SetText(t.STR_ENTER_NEW_PASSWORD_DESCRIPTION);
    editTunnelID->SetEnabled(false);
    FocusAtShowing(editTunnelPassword);
  }
}

void TFormPeapIdPwd::BtnOKClick(TObject*) {
  m_strIdentity = editTunnelID->GetText();
  m_strPassword = editTunnelPassword->GetText();
  const CUISTR& t = MainTexts();
  if (m_strIdentity.empty()) {
    ShowMessageBox(t.STR_INPUT_IDENTITY, 0);
    return;
  }
  if (m_strPassword.empty()) {
    ShowMessageBox(t.STR_INPUT_PASSWORD, 0);
    return;
  }
  if (m_pProfile) {
    if (m_pProfile->nIDModeIndex != 1) PromptCopyField(m_pProfile->chID, m_strIdentity);
    PromptCopyField(m_pProfile->chPassword, m_strPassword);
  }
  char id[128], pw[128];
  PromptCopyField(id, m_strIdentity);
  PromptCopyField(pw, m_strPassword);
  VOWLAPI.VOWL_WriteIDnPasswd(id, pw);
  memset(pw, 0, sizeof pw);
  char sso[1036];
  memset(sso, 0, sizeof sso);
  VOWLAPI.VOWL_ReadSSOStatus(sso);
  SetModalResult(mrOk);
}
