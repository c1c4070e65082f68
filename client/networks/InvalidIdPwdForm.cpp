// TFormInvalidIdPwd: the prompt after a rejected identity or an authentication time-out.
#include "InvalidIdPwdForm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ClientCommon.h"
#include "CredentialForms.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"

TFormInvalidIdPwd* FormInvalidIdPwd = nullptr;

TFormInvalidIdPwd::TFormInvalidIdPwd(TComponent* AOwner) : TForm(AOwner) {
  PromptSetup(this, "FormInvalidIdPwd", 350, 241);
  GetFont()->SetName("Tahoma");
  GetFont()->SetSize(8);
  const CUISTR& t = MainTexts();
  lblCardNameText = PromptLabel(this, "lblCardNameText", 33, 16, true, 95);
  lblProfileNameText = PromptLabel(this, "lblProfileNameText", 26, 42, true, 95);
  lblMessageText = PromptLabel(this, "lblMessageText", 44, 72, true, 95);
  lblCardName = PromptLabel(this, "lblCardName", 101, 16, false);
  lblProfileName = PromptLabel(this, "lblProfileName", 101, 42, false);
  lblMessage = PromptLabel(this, "lblMessage", 101, 72, false);
  lblMessage->SetAutoSize(false);
  lblMessage->SetBounds(101, 72, 225, 61);
  lblMessage->SetWordWrap(true);
  lblTunnelIDText = PromptLabel(this, "lblTunnelIDText", 44, 142, true, 95);
  lblTunnelPasswordText = PromptLabel(this, "lblTunnelPasswordText", 9, 172, true, 95);
  editTunnelID = PromptEdit(this, "editTunnelID", 101, 139, 163, false);
  editTunnelPassword = PromptEdit(this, "editTunnelPassword", 101, 169, 163, true);
  BtnOK = PromptOkButton(this, 136, 201);
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };
  lblCardNameText->SetText(t.STR_CARD_NAME);
  lblProfileNameText->SetText(t.STR_PROFILE_NAME);
  lblMessageText->SetText(t.STR_MESSAGE);
  lblTunnelIDText->SetText(t.STR_TUNNEL_AUTHEN_ID);
  lblTunnelPasswordText->SetText(t.STR_TUNNEL_AUTHEN_PASSWORD);
  m_pProfile = static_cast<WLANPROFILE*>(calloc(1, sizeof(WLANPROFILE)));
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormInvalidIdPwd::~TFormInvalidIdPwd() {
  if (m_pProfile) memset(m_pProfile, 0, sizeof(WLANPROFILE));  // it held credentials
  free(m_pProfile);
}

int TFormInvalidIdPwd::Ask(const WLANPROFILE& rejected, int32_t verdict) {
  if (m_pProfile) {
    std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
    memset(m_pProfile, 0, sizeof(WLANPROFILE));
    memcpy(m_pProfile, &rejected, sizeof(WLANPROFILE));
  }
  m_nVerdict = verdict;
  // However the dialog ends, its verdict ends with it.
  VoRequestEnds ends([this] { m_nVerdict = 3; });
  return ShowModal();
}

void TFormInvalidIdPwd::FormShow(TObject*) {
  char buffer[128];
  memset(buffer, 0, sizeof buffer);
  VOWLAPI.VOWL_ReadDriverDesc(buffer);
  m_strCardName.assign(buffer, strnlen(buffer, sizeof buffer));
  lblCardName->SetText(m_strCardName);
  // The profile whose attempt was refused (the library's active profile may be another one
  // by now); the network's name when the attempt had no stored profile.
  if (m_pProfile) {
    const char* name = m_pProfile->strProfileName;
    m_strProfileName.assign(name, strnlen(name, sizeof m_pProfile->strProfileName));
    if (m_strProfileName.empty())
      m_strProfileName.assign(reinterpret_cast<const char*>(m_pProfile->SSID.Ssid),
                              std::min<size_t>(m_pProfile->SSID.SsidLength, sizeof m_pProfile->SSID.Ssid));
  } else {
    m_strProfileName.clear();
  }
  lblProfileName->SetText(m_strProfileName);
  m_strIdentity.clear();
  m_strPassword.clear();
  editTunnelID->SetText("");
  editTunnelPassword->SetText("");

  const int32_t rejected = m_nVerdict;
  const uint32_t method = m_pProfile ? m_pProfile->enumAuthenProtocol : 0;
  const CUISTR& t = MainTexts();
  if (rejected == 1) {
    m_strMessage = t.STR_INVALID_IDPW;
  } else {
    const std::string* timeout[] = {&t.STR_PEAP_TIMEOUT, &t.STR_TLS_TIMEOUT, &t.STR_TTLS_TIMEOUT,
                                    &t.STR_EAP_FAST_TIMEOUT, &t.STR_MD5_TIMEOUT, &t.STR_LEAP_TIMEOUT};
    // Any other method keeps the message of the previous showing.
    if (method < 6) m_strMessage = *timeout[method];
  }
  lblMessage->SetText(m_strMessage);
  const bool askIdentity = rejected == 1;
  lblTunnelIDText->SetVisible(askIdentity);
  editTunnelID->SetVisible(askIdentity);
  const bool askPassword = askIdentity && method != 1;  // TLS has no password
  lblTunnelPasswordText->SetVisible(askPassword);
  editTunnelPassword->SetVisible(askPassword);
}

void TFormInvalidIdPwd::BtnOKClick(TObject*) {
  m_strIdentity = editTunnelID->GetText();
  m_strPassword = editTunnelPassword->GetText();
  const bool rejected = m_nVerdict == 1;
  const bool tls = m_pProfile && m_pProfile->enumAuthenProtocol == 1;
  const CUISTR& t = MainTexts();
  if (rejected && m_strIdentity.empty()) {
    ShowMessageBox(t.STR_INPUT_IDENTITY, 0);
    return;
  }
  if (rejected && m_strPassword.empty() && !tls) {
    ShowMessageBox(t.STR_INPUT_PASSWORD, 0);
    return;
  }
  if (rejected) {
    char id[128], pw[128];
    PromptCopyField(id, m_strIdentity);
    PromptCopyField(pw, m_strPassword);
    VOWLAPI.VOWL_WriteIDnPasswd(id, pw);
    memset(pw, 0, sizeof pw);
    if (m_pProfile) {
      PromptCopyField(m_pProfile->chID, m_strIdentity);
      PromptCopyField(m_pProfile->chPassword, m_strPassword);
    }
  }
  if (FormMain) FormMain->m_bReConnect = 1;
  if (FormMain && TFormMain::HardwareRadioOff()) {
    // No server is reached with the radio off: nothing is sent; the reconnection makes the
    // attempt once the radio is back.
    DebugPrint(3, "[Stelvon] TFormInvalidIdPwd: the hardware radio is off; the answer is not sent\n");
    SetModalResult(mrOk);
    return;
  }
  if (!rejected && m_pProfile && FormMain && VOWLAPI.VOWL_GetWinOS() < 10 && VoAsksOneTimePassword(*m_pProfile)) {
    // The timed-out attempt spent its one-time password: connecting again asks for a fresh
    // one (the profile's activation, with its question), never sends the spent one.
    memset(m_pProfile->chPassword, 0, sizeof m_pProfile->chPassword);
    FormMain->InsertAction({actionTypeProfile, m_pProfile});
    SetModalResult(mrOk);
    return;
  }
  if (m_pProfile) {
    // The rejected link's retry, with this answer and without another prompt: once the library
    // has taken it, it is the link, and the retry timer counts from it (its tick does not start
    // another attempt with the stored credentials over the one that carries the answer).
    const int r = FormMain ? FormMain->HandOver(*m_pProfile) : VOWLAPI.VOWL_SetWLANProfile(m_pProfile);
    if (FormMain) FormMain->ArmRetryTimer();
    if (r == VOWL_ERROR_STORE_UNREAD) ShowMessageBox(std::string(kProfileNotActivated) + kReasonStoreUnread);
    else if (r == 0) ShowMessageBox(kCommandRefused);
  }
  SetModalResult(mrOk);
}
