// TFormProfile: making a stored profile the active one, its single-sign-on settings, and
// queueing the library's active profile on the main window.
#include <cstring>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ProfileForm.h"
#include "VoDebug.h"

namespace {

// The logon module single sign-on works through.
constexpr const char* kLogonModule = "CorvaneGina.DLL";

// Zero-fills the 128-byte buffer, then copies at most 127 characters plus the terminator, so a
// longer name is cut to its first 127 characters and the rest of the buffer stays zero.
void NameBuffer(char (&buf)[128], const std::string& name) {
  memset(buf, 0, sizeof buf);
  lstrcpynA(buf, name.c_str(), sizeof buf);
}

}  // namespace

// Does nothing when the config service check returns 0 on generation 10 or later, when the radio
// status reads 0, or when no row is selected.
void TFormProfile::BtnProfileActivateClick(TObject*) {
  if (VOWLAPI.VOWL_CheckMSConfigService() == 0 && VOWLAPI.VOWL_GetWinOS() >= 10) return;
  if (VOWLAPI.VOWL_ReadRadioStatus() == 0) return;
  int index = -1;
  const _PROFILE_LIST_EX* item = SelectedItem(index);
  if (!item) return;
  // The main window's reconnect flag is raised before activation starts, so it is set even if
  // activation later fails.
  if (FormMain) FormMain->m_bReConnect = 1;
  if (VOWLAPI.VOWL_GetWinOS() < 10) VOWLAPI.VOWL_WriteSSOReleaseSUP(0);
  // Must be set before ActiveProfile, which falls back to this name when the row index does not
  // resolve, and hands it to ApplySingleSignOn.
  m_strProfile = item->strName;
  ActiveProfile(index);
}

// Clears the WPS flag and, outside the station plus Wi-Fi Direct mode, turns Wi-Fi Direct off. On
// generations below 10 it rewrites the single-sign-on settings. It then makes the named profile
// current and, only on success, queues it. The list is refreshed in both cases, and the result is
// always 1.
int TFormProfile::ActiveProfile(int index) {
  VOWLAPI.VOWL_WriteWPSFlag(0);
  if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) {
    DebugPrint(3,
               "[Stelvon] TFormProfile::ActiveProfile <--- VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT\n");
  } else if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) {
    DebugPrint(3, "[Stelvon] TFormProfile::ActiveProfile ---> EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE)!!\n");
    FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  } else {
    DebugPrint(3, "[Stelvon] TFormProfile::ActiveProfile:FormAdvanced->FrameAdvanceWiFiDirect   = %d!!\n",
               0);
  }
  // SetOidFromReg clears this again and sets it back only past its Wi-Fi Direct check; on the
  // failure path it stays 1.
  m_bActiveProfile = 1;
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    char previous[128];
    // Read before ApplySingleSignOn rewrites the settings, so the previous profile gets mark 1,
    // the same mark a profile without single sign-on gets.
    ReadActiveProfileName(previous);
    // The export may be unbound, so it is tested before each call.
    if (VOWLAPI.VOWL_WriteSSOProfileAndFunc) VOWLAPI.VOWL_WriteSSOProfileAndFunc(previous, 1);
    ApplySingleSignOn(m_strProfile);
    if (VOWLAPI.VOWL_IsWpaCapable() == 0) {
      // Without WPA capability the code waits one second, then runs the main window's WPA
      // capability timer handler directly instead of waiting for the timer.
      Sleep(1000);
      if (FormMain) FormMain->TimerCheckWPACapTimer(this);
    }
  }
  TListItems* rows = lvProfileList->GetItems();
  // An index of -1 or one at or past the row count gives null, and the name then comes from
  // m_strProfile.
  const auto* item = index >= 0 && index < rows->GetCount()
                         ? static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(index)->GetData())
                         : nullptr;
  char name[128];
  NameBuffer(name, item ? item->strName : m_strProfile);
  const int r = VOWLAPI.VOWL_CopyProfileToCurrentSetting(name);
  if (r != VOWL_ERROR_SUCCESS) {
    // The library did not take the profile: queueing its old active profile would connect
    // to something the user did not choose.  The user is told why.
    DebugPrint(1, "[Stelvon] TFormProfile::ActiveProfile: VOWL_CopyProfileToCurrentSetting(%s) failed (%d)\n", name, r);
    // The reason is picked by code: for example VOWL_ERROR_STORE_FULL appends kReasonStoreFull,
    // and any code not listed appends kReasonRefused.
    ShowMessageBox(std::string(kProfileNotActivated) + (r == VOWL_ERROR_NO_PROFILE     ? kReasonNoProfile
                                                        : r == VOWL_ERROR_STORE_FULL   ? kReasonStoreFull
                                                        : r == VOWL_ERROR_STORE_UNREAD ? kReasonStoreUnread
                                                                                       : kReasonRefused));
  } else {
    // Reads the now-current profile back and queues it on the main window.
    SetOidFromReg(FALSE);
  }
  RefreshProfileList();
  return 1;
}

// Reads the stored profile by name. When it uses single sign-on, it writes an SSO_SETTING built at
// fixed offsets: use flag, logon module, driver description and profile name, then persistence and
// password options, with mark 0. Otherwise it marks the profile 1 and releases the supplicant.
void TFormProfile::ApplySingleSignOn(const std::string& profileName) {
  WLANPROFILE p;
  // Zeroed first, so a record the read leaves unfilled has bUseSSO 0 and takes the else branch.
  memset(&p, 0, sizeof p);
  char name[128];
  NameBuffer(name, profileName);
  VOWLAPI.VOWL_ReadProfileData(&p, name);
  SSO_SETTING setting;
  memset(&setting, 0, sizeof setting);
  if (p.ssoInfo.bUseSSO == 1) {
    setting.data[SSO_OFFSET_USE] = 1;
    lstrcpynA(reinterpret_cast<char*>(setting.data + SSO_OFFSET_MODULE), kLogonModule, 128);
    VOWLAPI.VOWL_ReadDriverDesc(reinterpret_cast<char*>(setting.data + SSO_OFFSET_DRIVER_DESC));
    // Forces a terminator 255 bytes into the description field, whatever the driver read wrote
    // there.
    setting.data[SSO_OFFSET_DRIVER_DESC + 255] = 0;
    // At most 511 characters of the name plus the terminator.
    lstrcpynA(reinterpret_cast<char*>(setting.data + SSO_OFFSET_PROFILE), profileName.c_str(), 512);
    VOWLAPI.VOWL_WriteSSOSetting(setting);
    VOWLAPI.VOWL_WriteSSOEnablePersConn(p.ssoInfo.bEnablePersConn);
    VOWLAPI.VOWL_WriteSSOSavePassword(p.ssoInfo.nSavePassword);
    if (VOWLAPI.VOWL_WriteSSOProfileAndFunc) VOWLAPI.VOWL_WriteSSOProfileAndFunc(name, 0);
  } else {
    if (VOWLAPI.VOWL_WriteSSOProfileAndFunc) VOWLAPI.VOWL_WriteSSOProfileAndFunc(name, 1);
    VOWLAPI.VOWL_WriteSSOReleaseSUP(0);
  }
}

// Rebuilds the queued action around m_pProfileBuffer and zeroes the buffer. It stores the CCX2
// control word, then stops with m_bActiveProfile 0 and nothing queued when Wi-Fi Direct is flagged
// outside the combined mode. Otherwise it loads the active profile into the buffer and queues it;
// bSetAdvance is only logged.
void TFormProfile::SetOidFromReg(BOOL bSetAdvance) {
  DebugPrint(3, "[Stelvon] --> TFormProfile::SetOidFromReg(%d)\n", bSetAdvance);
  // The action holds the buffer's address, so the memset and the reads below fill what the main
  // window later handles.
  m_actionProfile = {actionTypeProfile, m_pProfileBuffer};
  memset(m_pProfileBuffer, 0, sizeof *m_pProfileBuffer);
  m_bActiveProfile = 0;
  CCX2_CONTROL ccx;
  // Zeroed so a read that writes nothing leaves a zero control word.
  ccx.word = 0;
  VOWLAPI.VOWL_ReadCCX2Cont(&ccx);
  m_pProfileBuffer->CCX2Control = ccx;
  BOOL wifiDirect = FALSE;
  VOWLAPI.VOWL_ReadWifiDirectFlag(&wifiDirect);
  if (wifiDirect && VOWLAPI.VOWL_QueryOPMode() != OP_MODE_STA_WIFI_DIRECT) return;
  m_bActiveProfile = 1;
  char name[128];
  ReadActiveProfileName(name);
  VOWLAPI.VOWL_ReadProfileData(m_pProfileBuffer, name);
  // On generations below 10, a profile without single sign-on has its single-sign-on feature reset
  // before it is queued.
  if (VOWLAPI.VOWL_GetWinOS() < 10 && m_pProfileBuffer->ssoInfo.bUseSSO == 0) VOWLAPI.VOWL_ResetSSOFeature();
  DebugPrint(3, "[Stelvon] Insert action at PageProfileDlg SetOidFromReg \n");
  if (FormMain) FormMain->InsertAction(m_actionProfile);
}
