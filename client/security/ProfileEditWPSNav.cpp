// TFormProfileEdit: Next and Back on the WPS pages.  A page that refuses to be left keeps
// the editor where it is; the editor's buttons are set as the step says either way.
#include "ProfileEditForm.h"
#include "MessageBoxForm.h"
#include "VoDebug.h"
#include "WpsEngine.h"

namespace {

// A negative argument leaves that button as it is, 0 disables it and any other value enables it;
// Buttons(this, 1, -1) enables Back and leaves Next alone.
void Buttons(TFormProfileEdit* e, int back, int next) {
  if (back >= 0) e->BtnProfileBack->SetEnabled(back != 0);
  if (next >= 0) e->BtnProfileNext->SetEnabled(next != 0);
}

}  // namespace

void TFormProfileEdit::NextFromWPSPage() {
  if (m_nWPSMode == 1 || FrameProfileEditWPS->chBoxExternalRegistrar->GetChecked()) {
    // Clearing the registrar flag makes Next on the PIN page go to the connect page, unless
    // m_bConfigSTA is 1.
    m_bRegistrar = 0;
    ShowOnlyPage(pCurFrame, FrameProfileEditWPSPin);
    Buttons(this, 1, -1);
    return;
  }
  // Otherwise the push-button connect is shown, and Next is disabled there.
  ShowOnlyPage(pCurFrame, FrameProfileEditWPSConnect);
  FrameProfileEditWPSConnect->BringToFront(FrameProfileEditWPSConnect->BtnPBC);
  Buttons(this, 1, 0);
}

void TFormProfileEdit::NextFromWPSPinPage() {
  // An invalid PIN keeps the PIN page and its buttons as they are.
  if (!FrameProfileEditWPSPin->CheckEditPinCode()) {
    DebugPrint(3, "[Stelvon] CheckEditPinCode() return FALSE\n");
    return;
  }
  // m_bConfigSTA is tested first, so the external-registrar profile page wins when both flags are
  // 1.
  if (m_bConfigSTA == 1) {
    ShowOnlyPage(pCurFrame, FrameProfileEditExtregWPSProfile);
    Buttons(this, 1, 1);
  } else if (m_bRegistrar == 1) {
    ShowOnlyPage(pCurFrame, FrameProfileEditWPSProfile);
    Buttons(this, 1, 1);
  } else {
    ShowOnlyPage(pCurFrame, FrameProfileEditWPSConnect);
    FrameProfileEditWPSConnect->BringToFront(FrameProfileEditWPSConnect->BtnPIN);
    Buttons(this, 1, 0);
  }
}

void TFormProfileEdit::NextFromWPSProfilePage() {
  FrameProfileEditWPSProfile->ConvertWpsTypesToProfile();
  // With open authentication and no encryption there is no key to enter, so a message is shown and
  // the connect page follows.
  if (m_nAuthMode != 0 || m_nEncryption != 0) {
    ShowOnlyPage(pCurFrame, FrameProfileEditKey);
    Buttons(this, 1, -1);
    return;
  }
  ShowMessageBox(ProfileEditTexts().STR_WPS_REGISTRAR_OPENNONE);
  ShowOnlyPage(pCurFrame, FrameProfileEditWPSConnect);
  Buttons(this, 1, 0);
}

void TFormProfileEdit::NextFromExtregWPSProfilePage() {
  ShowOnlyPage(pCurFrame, FrameProfileEditWPSConnect);
  Buttons(this, 1, 0);
}

// Next stays disabled on the connect page; the engine stores received credentials itself.
void TFormProfileEdit::NextFromWPSConnectPage() { WpsSaveProfiles(*this); }

void TFormProfileEdit::BackFromWPSPinPage() {
  ShowOnlyPage(pCurFrame, FrameProfileEditWPS);
  Buttons(this, 0, 1);
}

void TFormProfileEdit::BackFromWPSProfilePage() {
  // The flag is cleared for the same reason as on leaving the first WPS page.
  m_bRegistrar = 0;
  ShowOnlyPage(pCurFrame, FrameProfileEditWPSPin);
  Buttons(this, 1, 1);
}

void TFormProfileEdit::BackFromExtregWPSProfilePage() {
  m_bRegistrar = 0;
  ShowOnlyPage(pCurFrame, FrameProfileEditWPSPin);
  Buttons(this, 1, 1);
}

void TFormProfileEdit::BackFromWPSConnectPage() {
  // In mode 2, Back returns straight to the first WPS page.
  if (m_nWPSMode == 2) {
    ShowOnlyPage(pCurFrame, FrameProfileEditWPS);
    Buttons(this, 0, 1);
    return;
  }
  m_bRegistrar = 0;
  // Otherwise Back goes to the external-registrar profile page when m_bConfigSTA is 1, or else to
  // the PIN page; Back's state is kept and Next is enabled.
  ShowOnlyPage(pCurFrame, m_bConfigSTA == 1 ? static_cast<TFrameBase*>(FrameProfileEditExtregWPSProfile)
                                          : FrameProfileEditWPSPin);
  Buttons(this, -1, 1);
}
