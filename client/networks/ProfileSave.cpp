// TFormProfileEdit: storing the edited profile in the driver library with its PAC list, and
// the system's EAP configuration dialog for EAP-FAST profiles on newer systems.
#include <cstring>

#include "ClientCommon.h"
#include "MainForm.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "VoDebug.h"

namespace {

bool UsesEapFastOnNewerSystem(const WLANPROFILE& p) {
  const ULONG a = p.enumAuthenMode;
  const bool dot1x = a == Ndis802_11AuthModeWPA || a == Ndis802_11AuthModeWPA2 || a == 13 ||
                     (a == Ndis802_11AuthModeOpen && p.b8021X);
  return dot1x && p.enumAuthenProtocol == VOWL_EAP_FAST && WinOS() >= 10;
}

void PostToMain(WPARAM enable) {
  if (FormMain) PostMessageA(FormMain->GetHandle(), MSG_ENABLE_MAIN, enable, 0);
}

}  // namespace

// Opens the system's EAP configuration dialog for the named stored profile (or fills the
// blob of an unstored one).  The main window is disabled while the dialog is open; every
// way out gives it back: the library posts the enable message when its dialog ends, and a
// call that is not bound or fails posts it here.
void InvokeEapConfigDialog(const char* profileName, ULONG* pLen, BYTE* pBlob) {
  PostToMain(0);
  if (!VOWLAPI.VOWL_StartEapHostPeerInvokeConfigUI) {
    DebugPrint(1, "[Stelvon] VOWL_StartEapHostPeerInvokeConfigUI is not available\n");
    PostToMain(1);
    return;
  }
  const int r = VOWLAPI.VOWL_StartEapHostPeerInvokeConfigUI(profileName, pLen, pBlob);
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(1, "[Stelvon] VOWL_StartEapHostPeerInvokeConfigUI(%s) failed (%d)\n", profileName, r);
    PostToMain(1);
    ShowMessageBox(r == VOWL_ERROR_NO_PROFILE ? kEapProfileMissing : kSettingNotStored);
  }
}

bool TFormProfileEdit::SaveEditedProfile() {
  WLANPROFILE p;
  MembersToProfile(p);
  char oldName[128] = {};
  lstrcpynA(oldName, m_strOldProfileName.c_str(), sizeof oldName);
  const int r = VOWLAPI.VOWL_WriteProfile(oldName, &p);
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(1, "[Stelvon] TFormProfileEdit::SaveEditedProfile: VOWL_WriteProfile(%s) failed (%d)\n", oldName, r);
    ShowMessageBox(r == VOWL_ERROR_STORE_FULL     ? kProfileStoreFull
                   : r == VOWL_ERROR_STORE_UNREAD ? kProfileStoreUnread
                                                  : kProfileNotStored);
    // The PAC list stays with the other entries for another try.
    return false;
  }
  if (m_nEapMethod == VOWL_EAP_FAST) {
    PAC_LIST list;
    list.nCount = m_pPACList ? static_cast<ULONG>(std::max(0, m_nPACCount)) : 0;
    list.pList = m_pPACList;
    VOWLAPI.VOWL_WritePACList(&list, p.strProfileName);
  }
  ReleasePACList();
  if (UsesEapFastOnNewerSystem(p)) InvokeEapConfigDialog(p.strProfileName, nullptr, nullptr);
  return true;
}

bool TFormProfileEdit::FinishProfile() {
  DebugPrint(3, "[Stelvon] --> TFormProfileEdit::FinishProfile\n");
  char active[128];
  ReadActiveProfileName(active);
  // Renaming the active profile: the library's connection settings go back to the default
  // (whole names are compared).
  const bool renamingActive =
      !m_strOldProfileName.empty() && m_strOldProfileName == active && m_strProfileName != m_strOldProfileName;
  if (renamingActive) VOWLAPI.VOWL_ResetToDefaultConnecctionSetting();
  const bool stored = SaveEditedProfile();
  // The active profile keeps being the active one under its new name (the reset cleared the
  // library's active name); a write the library refused leaves it active under the old one.
  if (renamingActive) {
    char name[128] = {};
    lstrcpynA(name, (stored ? m_strProfileName : m_strOldProfileName).c_str(), sizeof name);
    if (VOWLAPI.VOWL_CopyProfileToCurrentSetting(name) != VOWL_ERROR_SUCCESS)
      DebugPrint(1, "[Stelvon] TFormProfileEdit::FinishProfile: %s could not stay the active profile\n", name);
    else if (FormProfile && FormProfile->m_strProfile == m_strOldProfileName)
      FormProfile->m_strProfile = name;
  }
  if (FormProfile) FormProfile->RefreshProfileList();
  return stored;
}
