// The WPS engine of the profile editor.
#include "WpsEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "ScanReposit.h"
#include "Dump.h"
#include "SiteSurveyForm.h"
#include "VoWlLib.h"
#include "WpsStatusTable.h"

void WpsEncodePin(WPS_MODE& mode, uint32_t pin) {
  char text[16];
  const int digits = snprintf(text, sizeof text, "%u", pin);
  memset(mode.PIN, 0, sizeof mode.PIN);
  // A PIN of five to eight decimal digits fills all eight bytes, zero-padded on the left, so
  // 1234567 becomes "01234567". Any other length puts 0xFF in the first four bytes and four digits
  // after them, so 42 becomes "0042" there.
  if (digits >= 5 && digits <= 8) {
    snprintf(text, sizeof text, "%08u", pin);
    memcpy(mode.PIN, text, 8);
  } else {
    memset(mode.PIN, 0xFF, 4);
    snprintf(text, sizeof text, "%04u", pin);
    memcpy(mode.PIN + 4, text, 4);  // a PIN of more than eight digits keeps its first four
  }
}

int WpsDropWps1Credentials(WPS_PROFILE& profile) {
  // The count is clamped first, so the loop never runs past the array.
  profile.ProfileCnt = std::min<ULONG>(profile.ProfileCnt, WPS_MAX_CREDENTIALS);
  int dropped = 0;
  for (ULONG j = 0; j < profile.ProfileCnt; ++j) {
    // The copy is taken before the slot is cleared. A kept entry with no drops before it is
    // written back into its own slot.
    const WPS_CREDENTIAL c = profile.Profile[j];
    DebugPrint(3, "[Stelvon] enumAuthType = 0x%X, enumEncryType = 0x%X\n", (unsigned)c.AuthType, (unsigned)c.EncrType);
    // Only auth 1 with encryption 1, or auth 0x20/0x22 with encryption 8/0x0C, is kept. Kept
    // entries are packed to the front in their order. For example, keep, drop, keep fills slots 0
    // and 1, zeroes slot 2, sets the count to 3 - 1 = 2 and returns 1.
    const bool keep = (c.AuthType == 1 && c.EncrType == 1) ||
                      ((c.AuthType == 0x20 || c.AuthType == 0x22) && (c.EncrType == 8 || c.EncrType == 0x0C));
    memset(&profile.Profile[j], 0, sizeof(WPS_CREDENTIAL));
    if (keep)
      profile.Profile[j - dropped] = c;
    else
      ++dropped;
  }
  profile.ProfileCnt -= static_cast<ULONG>(dropped);
  return dropped;
}

int32_t WpsAuthToEditor(ULONG auth, WpsMapColumn column, int32_t unchanged) {
  // The registrar column knows only 0x02 and 0x20 and gives 0 for any other code. In the other
  // columns, 0x22 gives 6 when saving and 4 otherwise. An unknown code keeps the caller's current
  // value when saving, and gives 6 otherwise.
  if (column == WpsMapColumn::Registrar) return auth == 0x02 ? 4 : auth == 0x20 ? 6 : 0;
  switch (auth) {
    case 0x01: return 0;
    case 0x02: return 4;
    case 0x04: return 1;
    case 0x08: return 3;
    case 0x10: return 5;
    case 0x20: return 6;
    case 0x22: return column == WpsMapColumn::Save ? 6 : 4;
    default: return column == WpsMapColumn::Save ? unchanged : 6;
  }
}

int32_t WpsEncrToEditor(ULONG encr, WpsMapColumn column, int32_t unchanged) {
  switch (encr) {
    case 0x01: return 0;
    case 0x02: return 1;
    case 0x04: return 2;
    case 0x08: return 3;
    // 0x0C is 7 for the registrar and 3 elsewhere. An unknown code keeps the current value when
    // saving, becomes 3 in the detail column and 0 in the registrar column.
    case 0x0C: return column == WpsMapColumn::Registrar ? 7 : 3;
    default: return column == WpsMapColumn::Save ? unchanged : column == WpsMapColumn::Detail ? 3 : 0;
  }
}

namespace {

const CUISTR& T() { return ProfileEditTexts(); }

void SetStatusText(TFormProfileEdit& e, const std::string& text) {
  // Does nothing while the connect page does not exist, so status text sent before the page is
  // built or after it is gone is dropped.
  if (e.FrameProfileEditWPSConnect) e.FrameProfileEditWPSConnect->lblWPSStatus->SetText(text);
}

// Chooses between the two disconnect paths used throughout this engine, by comparing the value the
// library reports.
bool NewerSystem() { return VOWLAPI.VOWL_GetWinOS() >= 10; }

void DisconnectForRun() {
  // Older systems set auth mode 0 and then disassociate. Newer systems disconnect and delete every
  // OS WLAN profile through the library.
  if (!NewerSystem()) {
    DebugPrint(3, "[Stelvon] call VOWL_SetAuthMode(%d)\n", 0);
    VOWLAPI.VOWL_SetAuthMode(0);
    DebugPrint(3, "[Stelvon] call VOWL_Disassociate()\n");
    VOWLAPI.VOWL_Disassociate();
  } else {
    DebugPrint(3, "[Stelvon] call VOWL_WlanDisconnect()\n");
    VOWLAPI.VOWL_WlanDisconnect();
    DebugPrint(3, "[Stelvon] call VOWL_WlanDeleteAllWindowsProfiles()\n");
    VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
  }
}

void HandTheRunToTheDriver(TFormProfileEdit& e, const WPS_MODE& mode) {
  // Sends the mode, the profile and both IE flags in that order, then starts status polling. A
  // refused call is only logged, and polling starts anyway.
  DumpWPSMode(&mode);
  if (!VOWLAPI.VOWL_SetWPSMode(mode)) DebugPrint(3, "[Stelvon] Set Wps Mode to driver Failed.\n");
  DumpWPSProfile(&e.m_profileWps);
  if (!VOWLAPI.VOWL_SetWPSProfile(e.m_profileWps)) DebugPrint(3, "[Stelvon] Set WPS Profile to driver Failed.\n");
  if (!VOWLAPI.VOWL_SetWPSAssociateIE(e.m_bAssociateIE)) DebugPrint(3, "[Stelvon] Set Asso. IE Failed.\n");
  if (!VOWLAPI.VOWL_SetWPSProbeReqIE(e.m_bProbeIE)) DebugPrint(3, "[Stelvon] Set Probe Req. IE Failed.\n");
  WpsStartRoutine(e);
}

// A WPS run needs the adapter as a plain station: Wi-Fi Direct goes off first, unless the
// adapter is a Wi-Fi Direct station.
void WiFiDirectOffForRun(const char* who) {
  if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) {
    DebugPrint(3, "[Stelvon] %s <--- VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT\n", who);
  } else if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) {
    DebugPrint(3, "[Stelvon] %s ---> EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE)!!\n", who);
    FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  } else {
    DebugPrint(3, "[Stelvon] %s: FormAdvanced->FrameAdvanceWiFiDirect = %d!!\n", who, 0);
  }
}

void StopRetry() {
  // Disables the main form's retry timer before a run. If the form or the timer is absent, nothing
  // happens.
  if (FormMain && FormMain->TimerRetryOn) {
    DebugPrint(3, "[Stelvon] call KillTimer(), TIMER_MAINFORM_RETRY_CON\n");
    FormMain->TimerRetryOn->SetEnabled(false);
  }
}

// The WPS flag is set while a run owns the connection; every ending clears it, so that a
// later close of the editor does not end a run that is not there.
bool WpsFlagSet() {
  BOOL flag = FALSE;
  // A failed read leaves flag FALSE, and only a value of exactly 1 counts as set.
  VOWLAPI.VOWL_ReadWPSFlag(&flag);
  return flag == 1;
}

// An external-registrar run is over (done, failed, or refused at its start): the station
// link was never the run's, so only the run's own state goes.
void EndExternalRegistrar(TFormProfileEdit& e) {
  e.m_bExtregRunning = 0;
  VOWLAPI.VOWL_StopExtregWPS();
  e.TimerWPSStatus->SetEnabled(false);
  VOWLAPI.VOWL_WriteWPSFlag(FALSE);
}

// Credentials arrived: drop what WPS 2.0 refuses, refuse WEP, else store them.
void CredentialsReceived(TFormProfileEdit& e, std::string& text) {
  DebugPrint(3, "[Stelvon] GetWPSStatus: STATUS_WPS_EAP_CONFIGURED\n");
  // Both run timers stop first, so neither fires while the credentials are processed.
  e.TimerWPSTwoMin->SetEnabled(false);
  e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
  e.m_nWPSMode = 2;
  e.m_bRescan = 0;
  e.m_nCurSelItem = -1;
  text += T().STR_WPS_STATUS_GET_PROFILE;
  // Stopping the routine sets progress to 0 and halts the status timer. Progress 100 then
  // re-enables the PBC, PIN and Finish buttons.
  WpsStopRoutine(e, false);
  WpsSetProgress(e, 100);
  // The record is cleared before the query, so a short or failed query leaves no credentials from
  // an earlier run. The count is then clamped to the array.
  memset(&e.m_profileWps, 0, sizeof e.m_profileWps);
  VOWLAPI.VOWL_QueryWPSProfile(&e.m_profileWps);
  e.m_profileWps.ProfileCnt = std::min<ULONG>(e.m_profileWps.ProfileCnt, WPS_MAX_CREDENTIALS);
  ULONG channel = 0;
  // The channel is replaced only when the query succeeds; otherwise the earlier value stays.
  if (VOWLAPI.VOWL_QueryWPSAPChannel(&channel)) e.m_nWpsApChannel = static_cast<int32_t>(channel);
  // What was refused is told once the run has ended (what remains stored, the link given
  // back, the run's flag cleared): the run holds nothing while a box waits for its OK.
  int dropped = 0;
  // The drop filter runs only when the run's version is above 0x10 and bWPS2SecurityAll is off.
  if (e.m_nWPSVersion > 0x10 && !VOWLAPI.bWPS2SecurityAll) {
    dropped = WpsDropWps1Credentials(e.m_profileWps);
    if (dropped) text += T().STR_WPS_STATUS_GET_PROFILE_DISCARD;
  }
  // Captures the count by value and shows one box per dropped credential. It is called only after
  // the run's own state is settled.
  auto tellDropped = [dropped] {
    for (int i = 0; i < dropped; ++i) ShowMessageBox(T().STR_WPS2_SECURITY_NOT_ACCEPT);
  };
  // Only the first credential is checked for encryption code 2.
  if (e.m_profileWps.ProfileCnt > 0 && e.m_profileWps.Profile[0].EncrType == 2) {
    text += ". " + T().STR_WPS_WEP_NOT_ACCEPT;
    SetStatusText(e, text);
    // Nothing is stored: the run ends and the link goes back to the active profile, away
    // from the network the refused credential joined (the run holds the link even when its
    // flag could not be stored).
    WpsDisconnect(e);
    e.SysBtnCloseClick(&e);
    tellDropped();
    ShowMessageBox(T().STR_WPS_WEP_NOT_ACCEPT);
    return;
  }
  SetStatusText(e, text);
  {
    // A credential the store refuses is told once the run has ended too.
    TBoxFreeSection noBoxes;
    WpsStoreRecords(e);
    WpsSaveProfiles(e, true);
  }
  tellDropped();
}

// The next-try rule of failure codes: an auto-select PIN run tries the next access point.
bool NextTry(TFormProfileEdit& e) {
  // Retries only a PIN run with auto-select whose index lies inside the AP count and which is not
  // a station-configuring registrar run. WpsStartPin advances the index itself: with three APs and
  // index 1 the retry tries index 2, and from index 2 the search runs out and a rescan starts. A
  // PIN run that cannot retry has its index reset to -1.
  if (e.m_nWPSMode == 1 && e.m_bAutoSelect == 1 && e.m_nCurSelItem >= 0 && e.m_nCurSelItem < e.m_nWpsApCount &&
      !(e.m_nConfigMode != 0 && e.m_bConfigSTA == 1)) {
    e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
    WpsStartPin(e);
    return true;
  }
  if (e.m_nWPSMode == 1) e.m_nCurSelItem = -1;
  return false;
}

}  // namespace

// Builds a fresh mode and credential record from the editor's fields and writes both through the
// library. The channel is also kept as text in m_strChannel.
void WpsStoreRecords(TFormProfileEdit& e) {
  WPS_MODE mode;
  WPS_PROFILE profile;
  memset(&mode, 0, sizeof mode);
  memset(&profile, 0, sizeof profile);
  mode.WpsMode = static_cast<ULONG>(e.m_nWPSMode);
  char pin[16];
  // The PIN is written as signed decimal text with no terminator and cut to the field size;
  // 12345670 fills all eight bytes.
  const int n = snprintf(pin, sizeof pin, "%d", static_cast<int>(e.m_nPinCode));
  memcpy(mode.PIN, pin, std::min<size_t>(static_cast<size_t>(n), sizeof mode.PIN));
  memcpy(mode.Bssid, e.m_wpsBssid, 6);
  mode.Channel = static_cast<UCHAR>(e.m_nWpsApChannel);
  mode.ConfigMode = static_cast<UCHAR>(e.m_nConfigMode);
  char ch[16];
  snprintf(ch, sizeof ch, "%i", static_cast<int>(e.m_nWpsApChannel));
  e.m_strChannel = ch;
  profile.ProfileCnt = std::min<ULONG>(e.m_profileWps.ProfileCnt, WPS_MAX_CREDENTIALS);
  // Every slot is copied, not only the counted ones. SSID and key are copied up to their first
  // zero byte, and the key only when KeyLength is nonzero.
  for (int i = 0; i < WPS_MAX_CREDENTIALS; ++i) {
    const WPS_CREDENTIAL& s = e.m_profileWps.Profile[i];
    WPS_CREDENTIAL& d = profile.Profile[i];
    const size_t ssid = strnlen(reinterpret_cast<const char*>(s.SSID.Ssid), sizeof s.SSID.Ssid);
    memcpy(d.SSID.Ssid, s.SSID.Ssid, ssid);
    d.SSID.SsidLength = s.SSID.SsidLength;
    d.AuthType = s.AuthType, d.EncrType = s.EncrType, d.KeyIndex = s.KeyIndex, d.KeyLength = s.KeyLength;
    if (s.KeyLength) memcpy(d.Key, s.Key, strnlen(reinterpret_cast<const char*>(s.Key), sizeof s.Key));
    memcpy(d.MacAddr, s.MacAddr, 6);
  }
  VOWLAPI.VOWL_WriteWPSProfile(mode, profile);
}

void WpsSetProgress(TFormProfileEdit& e, int percent) {
  TFrameProfileEditWPSConnect* page = e.FrameProfileEditWPSConnect;
  // Without the connect page nothing changes.
  if (!page) return;
  page->ProgressBarWPS->SetPosition(percent);
  page->ProgressBarWPS->SetHint(std::to_string(percent) + " %");
  page->lblPersent->SetText(std::to_string(percent) + " %");
  // At 100, PBC, PIN and Finish are enabled; any other nonzero value disables them and shows the
  // bar. At 0, the bar is hidden, PBC and PIN are enabled, and Finish is enabled except in an
  // auto-select PIN run.
  const bool done = percent == 100;
  page->BtnPBC->SetEnabled(done);
  page->BtnPIN->SetEnabled(done);
  page->BtnFinish->SetEnabled(done);
  page->BringToFront(page->BtnFinish);
  if (percent != 0) {
    page->ProgressBarWPS->SetVisible(true);
    return;
  }
  page->ProgressBarWPS->SetVisible(false);
  page->BtnPBC->SetEnabled(true);
  page->BtnPIN->SetEnabled(true);
  page->BtnFinish->SetEnabled(!(e.m_nWPSMode == 1 && e.m_bAutoSelect == 1));
  TFrameProfileEditWPS* method = e.FrameProfileEditWPS;
  // PBC is raised above Finish only when the method page has PBC chosen and PIN not.
  if (method && !method->rBtnPIN->GetChecked() && method->rBtnPBC->GetChecked()) page->BringToFront(page->BtnPBC);
}

void WpsStartRoutine(TFormProfileEdit& e) {
  DebugPrint(3, "[Stelvon] --> FormProfileEdit::StartWpsRoutine\n");
  // Shows 5% and starts the status timer at a 200 ms interval.
  WpsSetProgress(e, 5);
  DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_WPS_STATUS, 0.2sec\n");
  e.TimerWPSStatus->SetInterval(200);
  e.TimerWPSStatus->SetEnabled(true);
}

void WpsStopRoutine(TFormProfileEdit& e, bool hide) {
  // Progress 0 hides the bar anyway when the page exists. Both polling timers stop; the two-minute
  // timer is not touched here.
  if (hide && e.FrameProfileEditWPSConnect) e.FrameProfileEditWPSConnect->ProgressBarWPS->SetVisible(false);
  WpsSetProgress(e, 0);
  e.TimerWPSStatus->SetEnabled(false);
  e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
}

void WpsStartPbc(TFormProfileEdit& e) {
  DebugPrint(3, "[Stelvon] --> TFrameProfileEditWPSConnect::OnPbcConnect\n");
  e.BtnProfileBack->SetEnabled(false);
  StopRetry();
  e.m_nWPSMode = 2;
  // With a nonzero config mode and station configuration set, the run goes to the external
  // registrar and none of the steps below happen.
  if (e.m_nConfigMode != 0 && e.m_bConfigSTA == 1) {
    WpsStartExternalRegistrar(e);
    return;
  }
  // The flag marks the run as holding the connection before Wi-Fi Direct and the link are taken
  // down.
  VOWLAPI.VOWL_WriteWPSFlag(TRUE);
  WiFiDirectOffForRun("TFrameProfileEditWPSConnect::OnPbcConnect");
  // Config mode is forced to 0 (enrollee), so the stored records describe an enrollee run.
  e.m_nConfigMode = 0;
  e.TimerWPSStatus->SetEnabled(false);
  e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
  DisconnectForRun();
  DebugPrint(3, "[Stelvon] call DelayTime(600)\n");
  // 600 ms pass between the disconnect and the next library call.
  Sleep(600);
  VOWLAPI.VOWL_SetPreferWPSAPPhyType(static_cast<ULONG>(e.m_nPreferWpsApPhyType));
  DebugPrint(3, "[Stelvon] m_nConfigMode is 0(enrollee)\n");
  // Credentials are cleared, so the stored records carry none.
  memset(&e.m_profileWps, 0, sizeof e.m_profileWps);
  WpsStoreRecords(e);
  SetStatusText(e, "Start PBC connection");
  WPS_MODE mode;
  memset(&mode, 0, sizeof mode);
  mode.WpsMode = WPS_METHOD_PBC;
  mode.ConfigMode = 1;
  HandTheRunToTheDriver(e, mode);
  DebugPrint(3, "[Stelvon] <-- TFrameProfileEditWPSConnect::OnPbcConnect\n");
}

// A PIN run as enrollee on the chosen access point.
void WpsStartPin(TFormProfileEdit& e) {
  DebugPrint(3, "[Stelvon] --> TFrameProfileEditWPSConnect::OnPinConnect\n");
  e.BtnProfileBack->SetEnabled(false);
  StopRetry();
  e.m_nWPSMode = 1;
  DebugPrint(3, "[Stelvon] m_nWPSMode is set as 1(PIN)\n");
  if (e.m_nConfigMode != 0 && e.m_bConfigSTA == 1) {
    WpsStartExternalRegistrar(e);
    return;
  }
  if (e.m_bAutoSelect == 1) {
    DebugPrint(3, "[Stelvon] m_bAutoSelect is TRUE\n");
    // Auto-select advances the index before searching, so each call tries the next AP; from -1 the
    // search starts at 0.
    e.m_nCurSelItem += 1;
    DebugPrint(3, "[Stelvon] Try next AP, m_nCurSelItem = %d\n", static_cast<int>(e.m_nCurSelItem));
    // The first try of a run starts the two-minute limit and marks the run as rescanning. Later
    // tries leave both alone.
    if (e.m_bRescan == 0) {
      DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_WPS_TWO_MINUTES, 120sec\n");
      e.TimerWPSTwoMin->SetInterval(120000);
      e.TimerWPSTwoMin->SetEnabled(true);
      DebugPrint(3, "[Stelvon] Set m_bRescan as TRUE\n");
      e.m_bRescan = 1;
      e.m_bNoWpsApTold = 0;  // a new run: an empty rescan is told once again
    }
    // The 5 s media-disconnect timer restarts on every try.
    e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
    e.TimerWPSNDISMediaDisconnected->SetInterval(5000);
    e.TimerWPSNDISMediaDisconnected->SetEnabled(true);
    // Only entries present both in the SSID box and in the AP list are searched.
    const int count = std::min<int>(e.FrameProfileEditWPS->cboxSSID->GetItems()->GetCount(),
                                    static_cast<int>(e.m_wpsApList.size()));
    e.m_nWpsApCount = count;
    bool taken = false;
    for (int i = std::max<int>(e.m_nCurSelItem, 0); i < count; ++i) {
      e.m_pWPSApList = &e.m_wpsApList[static_cast<size_t>(i)];
      e.m_nCurSelItem = i;
      // Entries with this device password ID are passed over, and the index still moves past them.
      if (e.m_pWPSApList->m_strDevicePasswordID == "ID : 0x0004") {
        DebugPrint(3, "[Stelvon] ID: 0x0004 found, skip PBC mode\n");
        continue;
      }
      DebugPrint(3, "[Stelvon] FormProfileEdit->m_pWPSApList->m_strSSID: %s\n", e.m_pWPSApList->m_strSSID.c_str());
      taken = true;
      break;
    }
    // When no usable AP is left, the index resets to -1, the WPS button is disabled, and a site
    // survey rescan starts with FuncScanFinished as its callback.
    if (!taken) {
      DebugPrint(3, "[Stelvon] No available PIN AP!\n");
      e.m_nCurSelItem = -1;
      e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
      SetStatusText(e, T().STR_RESCANNING);
      if (FormProfile && FormProfile->BtnProfileWPS) FormProfile->BtnProfileWPS->SetEnabled(false);
      VOWLAPI.VOWL_SiteSurveyScan(FuncScanFinished);
      return;
    }
  } else {
    DebugPrint(3, "[Stelvon] m_bAutoSelect is FALSE, m_nCurSelItem = %d\n", static_cast<int>(e.m_nCurSelItem));
  }
  // From here the order matches the PBC start: flag, Wi-Fi Direct off, disconnect, 600 ms wait,
  // preferred PHY type.
  VOWLAPI.VOWL_WriteWPSFlag(TRUE);
  WiFiDirectOffForRun("TFrameProfileEditWPSConnect::OnPinConnect");
  DisconnectForRun();
  DebugPrint(3, "[Stelvon] call DelayTime(600)\n");
  Sleep(600);
  VOWLAPI.VOWL_SetPreferWPSAPPhyType(static_cast<ULONG>(e.m_nPreferWpsApPhyType));
  // Without a chosen AP, only a message box follows.
  if (e.m_nCurSelItem < 0 || !e.m_pWPSApList) {
    DebugPrint(3, "[Stelvon] m_nCurSelItem is -1\n");
    ShowMessageBox(MainTexts().STR_NO_WPS_AP);
    return;
  }
  // Enrollee runs store records with empty credentials, while a registrar run keeps its
  // credentials.
  if (e.m_nConfigMode == 0) {
    memset(&e.m_profileWps, 0, sizeof e.m_profileWps);
    WpsStoreRecords(e);
  }
  const _SITE_WPS_INFO_EX& ap = *e.m_pWPSApList;
  WPS_MODE mode;
  memset(&mode, 0, sizeof mode);
  mode.WpsMode = WPS_METHOD_PIN;
  // The SSID is cut to the field size.
  const size_t ssid = std::min<size_t>(ap.m_strSSID.size(), sizeof mode.WpsSSID.Ssid);
  mode.WpsSSID.SsidLength = static_cast<ULONG>(ssid);
  memcpy(mode.WpsSSID.Ssid, ap.m_strSSID.data(), ssid);
  memcpy(mode.Bssid, ap.m_Bssid, 6);
  // Channel text that is not numeric gives channel 0.
  mode.Channel = static_cast<UCHAR>(atoi(ap.m_strChannel.c_str()));
  WpsEncodePin(mode, e.m_nPinCode);
  // Config mode is 1 for an enrollee and 2 otherwise.
  mode.ConfigMode = e.m_nConfigMode == 0 ? 1 : 2;
  SetStatusText(e, "Start PIN connection - " + ap.m_strSSID);
  // For a registrar run whose first credential has auth and encryption codes 1, the key length is
  // set to 0 before the profile is sent.
  if (e.m_nConfigMode != 0 && e.m_profileWps.Profile[0].AuthType == 1 && e.m_profileWps.Profile[0].EncrType == 1)
    e.m_profileWps.Profile[0].KeyLength = 0;
  DebugPrint(3, "[Stelvon] call VOWL_SetWPSAutoSelect(%d)\n", e.m_bAutoSelect == 1 ? 1 : 0);
  VOWLAPI.VOWL_SetWPSAutoSelect(e.m_bAutoSelect == 1 ? TRUE : FALSE);
  HandTheRunToTheDriver(e, mode);
}

void WpsStartExternalRegistrar(TFormProfileEdit& e) {
  DebugPrint(3, "[Stelvon] --> TFrameProfileEditWPSConnect::StartExternalRegistrar\n");
  // The flag is set at once. Each failure ending below clears it through EndExternalRegistrar.
  VOWLAPI.VOWL_WriteWPSFlag(TRUE);
  WPS_MODE mode;
  memset(&mode, 0, sizeof mode);
  if (e.m_nWPSMode == 1) {
    mode.WpsMode = WPS_METHOD_PIN;
    WpsEncodePin(mode, e.m_nPinCode);
  } else {
    mode.WpsMode = WPS_METHOD_PBC;
  }
  // Config mode 3 is used for both PIN and PBC; the PIN is encoded only for a PIN run.
  mode.ConfigMode = 3;
  DumpWPSMode(&mode);
  if (!VOWLAPI.VOWL_SetWPSMode(mode)) DebugPrint(1, "[Stelvon] Set Wps Mode to driver Failed\n");
  e.m_bExtregRunning = 1;
  TFrameProfileEditWPSConnect* page = e.FrameProfileEditWPSConnect;
  page->BtnPIN->SetEnabled(false);
  page->BtnPBC->SetEnabled(false);
  // The chosen access point's scan entry: the walk stays inside the list and its entries.
  IE_INFO ie;
  memset(&ie, 0, sizeof ie);
  bool found = false;
  // The scan list is searched for the chosen AP's MAC. The first match fills the info elements and
  // the channel, and no match leaves ie zeroed.
  if (e.m_pWPSApList) {
    VoBssidListWalk walk(e.m_pBssidList, e.m_nBssidListSize);
    while (!found && walk.Next()) {
      if (memcmp(VoBssidEntryMac(walk.Entry()), e.m_pWPSApList->m_Bssid, 6) != 0) continue;
      found = true;
      VOWLAPI.VOWL_ParseInfoElement(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(walk.Entry()), &ie);
      e.m_nWpsApChannel = static_cast<int32_t>(VOWLAPI.VOWL_FrequencyToChannel(VoBssidEntryFrequency(walk.Entry())));
    }
  }
  if (!found) DebugPrint(1, "[Stelvon] StartExternalRegistrar: the access point is no longer listed\n");
  // Config mode 2 is set before the records are written.
  e.m_nConfigMode = 2;
  WpsStoreRecords(e);
  // The UUID is terminated at its last byte, so the test and the start call stay inside the field.
  // An empty UUID, including the zeroed one left when no AP matched, ends the run and re-enables
  // the buttons.
  ie.chUUID[sizeof ie.chUUID - 1] = 0;
  if (ie.chUUID[0] == 0) {
    EndExternalRegistrar(e);
    page->BtnPIN->SetEnabled(true);
    page->BtnPBC->SetEnabled(true);
    ShowMessageBox(T().STR_WPS_ERROR_UUID_EMPTY);
    return;
  }
  WpsSetProgress(e, 5);
  SetStatusText(e, "External Registrar Start");
  // On success, polling starts at 200 ms. On failure, progress resets and the run ends as above.
  if (VOWLAPI.VOWL_StartExtregWPS(ie.chUUID)) {
    e.TimerWPSStatus->SetInterval(200);
    e.TimerWPSStatus->SetEnabled(true);
    return;
  }
  WpsSetProgress(e, 0);
  SetStatusText(e, "Discovery is disabled");
  EndExternalRegistrar(e);
  page->BtnPIN->SetEnabled(true);
  page->BtnPBC->SetEnabled(true);
}

void WpsPoll(TFormProfileEdit& e) {
  ULONG status = 0;
  // Only a query result of exactly 1 is acted on.
  if (VOWLAPI.VOWL_QueryWPSStatus(&status) != 1) return;
  // The PIN bit picks the status prefix, and the table row comes from the low 28 bits.
  std::string text = status & WPS_METHOD_PIN ? T().STR_WPS_STATUS_PIN : T().STR_WPS_STATUS_PBC;
  const WpsStatusRow row = WpsPollRow(status & 0x0FFFFFFF);
  // Credentials set their own progress to 100, so the row's progress is skipped for them.
  if (row.stopRoutine)
    WpsStopRoutine(e, true);
  else if (row.progress >= 0 && row.action != WpsAction::Credentials)
    WpsSetProgress(e, row.progress);
  switch (row.action) {
    case WpsAction::Credentials:
      // A station-configuring registrar run only reports the sent message and stops polling. Every
      // other run stores the credentials.
      if (e.m_nWPSMode != 0 && e.m_bConfigSTA == 1) {
        SetStatusText(e, text + T().STR_WPS_STATUS_UPNP_M8_SENT_OK);
        e.TimerWPSStatus->SetEnabled(false);
      } else {
        CredentialsReceived(e, text);
      }
      return;
    case WpsAction::NotUsed:
      // On newer systems the routine stops. Polling stops on both kinds of system before a retry
      // is tried.
      if (NewerSystem()) WpsStopRoutine(e, true);
      e.TimerWPSStatus->SetEnabled(false);
      if (NextTry(e)) return;
      break;
    case WpsAction::NextTry:
      if (NextTry(e)) return;
      break;
    case WpsAction::NextTryAfterStop:
      if (e.m_nWPSMode == 1 && e.m_bAutoSelect == 1) WpsStopRoutine(e, true);
      if (NextTry(e)) return;
      break;
    case WpsAction::NonceMismatch:
      // A nonce mismatch retries any PIN run whose index is in range, auto-select or not;
      // otherwise the index resets.
      if (e.m_nWPSMode == 1 && e.m_nCurSelItem >= 0 && e.m_nCurSelItem < e.m_nWpsApCount) {
        e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
        WpsStartPin(e);
        return;
      }
      e.m_nCurSelItem = -1;
      break;
    case WpsAction::Failed:
      // Without auto-select the link is dropped. Newer systems use the library; older ones use
      // WpsDisconnect unless the station is being configured.
      if (e.m_bAutoSelect != 1) {
        if (NewerSystem())
          VOWLAPI.VOWL_WPSDisconnect();
        else if (e.m_bConfigSTA != 1)
          WpsDisconnect(e);
      }
      if (NextTry(e)) return;
      break;
    default:
      break;
  }
  // Reached only when no new try was started. The row's text, when it has one, is read through a
  // member pointer into the text table.
  if (row.text) text += T().*row.text;
  SetStatusText(e, text);
}

void WpsDisconnect(TFormProfileEdit& e) {
  DebugPrint(3, "[Stelvon] --> TFormProfileEdit::OnWpsDisconnect\n");
  // Station-configuring registrar runs are stopped first.
  if (e.m_bConfigSTA == 1) {
    e.m_bExtregRunning = 0;
    VOWLAPI.VOWL_StopExtregWPS();
    e.TimerWPSStatus->SetEnabled(false);
  }
  DebugPrint(3, "[Stelvon] Set m_nWPSMode as 2 (PBC)\n");
  // Mode, flag, timers, index and rescan state all return to their idle values before the routine
  // stops.
  e.m_nWPSMode = 2;
  DebugPrint(3, "[Stelvon] call VOWL_WriteWPSFlag(FALSE)\n");
  VOWLAPI.VOWL_WriteWPSFlag(FALSE);
  DebugPrint(3, "[Stelvon] Stop TIMER_WPS_NDIS_MEDIA_DISCONNECTED\n");
  e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
  DebugPrint(3, "[Stelvon] Stop TIMER_WPS_TWO_MINUTES\n");
  e.TimerWPSTwoMin->SetEnabled(false);
  DebugPrint(3, "[Stelvon] Set FormProfileEdit->m_nCurSelItem as -1\n");
  e.m_nCurSelItem = -1;
  DebugPrint(3, "[Stelvon] Set m_bRescan as FALSE\n");
  e.m_bRescan = 0;
  WpsStopRoutine(e, true);
  // Newer systems disconnect through the library and reset progress. Older ones disassociate,
  // clear the flag again and call SetOidFromReg(FALSE). Both skip the link call when the station
  // is being configured.
  if (NewerSystem()) {
    if (e.m_bConfigSTA != 1) VOWLAPI.VOWL_WPSDisconnect();
    SetStatusText(e, "");
    WpsSetProgress(e, 0);
  } else {
    if (e.m_bConfigSTA != 1) VOWLAPI.VOWL_Disassociate();
    VOWLAPI.VOWL_WriteWPSFlag(FALSE);
    SetStatusText(e, "");
    if (e.m_bConfigSTA != 1 && FormProfile) FormProfile->SetOidFromReg(FALSE);
  }
  DebugPrint(3, "[Stelvon] <-- TFormProfileEdit::OnWpsDisconnect\n");
}

void WpsSaveProfiles(TFormProfileEdit& e, bool runHoldsLink) {
  // The credentials are the editor's own (the WPS records hold a copy of them): a record the
  // store refused is not read back in their place, with another run's credentials or none.
  WPS_PROFILE profile = e.m_profileWps;
  // The count is clamped on the copy only.
  profile.ProfileCnt = std::min<ULONG>(profile.ProfileCnt, WPS_MAX_CREDENTIALS);
  if (profile.ProfileCnt == 0 || e.m_nConfigMode == 2) {
    // Nothing to store (every credential was dropped, or an external registrar configured a
    // station): the run ends here too, and an enrollee's link goes back to the active
    // profile.
    const bool ownsLink = (runHoldsLink && e.m_nConfigMode != 2) || WpsFlagSet();
    if (ownsLink) WpsDisconnect(e);
    if (FormProfile) FormProfile->EnableOtherForms();
    e.Hide();
    return;
  }
  std::string lastStored;
  // Each credential becomes a new profile with a default name and ID. The editor fields are filled
  // and saved, then the profile is read back by name to learn whether it was stored.
  for (ULONG i = 0; i < profile.ProfileCnt; ++i) {
    const WPS_CREDENTIAL& c = profile.Profile[i];
    std::string name, id;
    if (FormProfile) {
      FormProfile->MakeDefaultProfileID(id);
      FormProfile->MakeDefaultProfileName(name);
    }
    e.NewProfileFromScan(nullptr, name, id, 0, 0, "");
    e.m_nSecNetworkType = 1;
    // The SSID is cut to 32 bytes and the key to 64 bytes. The channel goes through UCHAR, so it
    // stays within 0 to 255.
    e.m_strSSID.assign(reinterpret_cast<const char*>(c.SSID.Ssid), std::min<ULONG>(c.SSID.SsidLength, 32));
    char ch[16];
    snprintf(ch, sizeof ch, "%i", static_cast<int>(static_cast<UCHAR>(e.m_nWpsApChannel)));
    e.m_strChannel = ch;
    // Unknown codes keep the editor's current values.
    e.m_nAuthMode = WpsAuthToEditor(c.AuthType, WpsMapColumn::Save, e.m_nAuthMode);
    e.m_nEncryption = WpsEncrToEditor(c.EncrType, WpsMapColumn::Save, e.m_nEncryption);
    const std::string key(reinterpret_cast<const char*>(c.Key), std::min<ULONG>(c.KeyLength, 64));
    // Editor auth 0 or 1 with encryption 1 takes the WEP path. A key index of 1 to 4 picks the
    // slot, key lengths 10 and 26 get key type 0 and any other length gets 1. An index outside 1
    // to 4 sets only the default index.
    if ((e.m_nAuthMode == 0 || e.m_nAuthMode == 1) && e.m_nEncryption == 1) {
      e.m_nDefaultKeyIndex = static_cast<int32_t>(c.KeyIndex);
      if (c.KeyIndex >= 1 && c.KeyIndex <= 4) {
        e.m_nWepKeyType[c.KeyIndex - 1] = c.KeyLength == 10 || c.KeyLength == 26 ? 0 : 1;
        e.m_strWepKey[c.KeyIndex - 1] = key;
      }
    } else if (c.AuthType == 0x02 || c.AuthType == 0x20 || c.AuthType == 0x22) {
      e.m_strPskKey = key;
    }
    e.SaveEditedProfile();
    WLANPROFILE check;
    memset(&check, 0, sizeof check);
    char stored[128] = {};
    snprintf(stored, sizeof stored, "%s", e.m_strProfileName.c_str());
    // The last profile read back wins. With three credentials and the third refused, the second
    // becomes the current setting.
    if (VOWLAPI.VOWL_ReadProfileData(&check, stored) == VOWL_ERROR_SUCCESS)
      lastStored = e.m_strProfileName;
    else
      DebugPrint(1, "[Stelvon] WPS credential %u: profile %s was not stored\n", static_cast<unsigned>(i),
                 e.m_strProfileName.c_str());
  }
  if (lastStored.empty()) {
    // The store refused every credential (full, or not readable now; the user was told):
    // the run ends as every other ending, and the link goes back to the active profile
    // instead of staying on a network no stored profile names.
    if (runHoldsLink || WpsFlagSet()) WpsDisconnect(e);
    if (FormProfile) {
      FormProfile->RefreshProfileList();
      FormProfile->EnableOtherForms();
    }
    e.Hide();
    return;
  }
  // The flag is cleared without dropping the link, and the last stored profile is copied into the
  // current setting.
  VOWLAPI.VOWL_WriteWPSFlag(FALSE);
  char name[128] = {};
  snprintf(name, sizeof name, "%s", lastStored.c_str());
  VOWLAPI.VOWL_CopyProfileToCurrentSetting(name);
  if (FormProfile) {
    FormProfile->SetOidFromReg(FALSE);
    FormProfile->RefreshProfileList();
    FormProfile->EnableOtherForms();
  }
  e.Hide();
}

void WpsEapStatus(TFormProfileEdit& e, int code) {
  DebugPrint(3, "[Stelvon] TFormProfileEdit::OnWpsEapStatus(%d)\n", code);
  std::string text = e.m_nWPSMode == 1 ? "PIN - " : e.m_nWPSMode == 2 ? "PBC - " : "";
  // Only the code's low byte selects the callback row.
  const WpsStatusRow row = WpsCallbackRow(static_cast<uint32_t>(code) & 0xFF);
  if (row.progress >= 0) WpsSetProgress(e, row.progress);
  if (row.text) text += T().*row.text;
  SetStatusText(e, text);
  TFrameProfileEditWPSConnect* page = e.FrameProfileEditWPSConnect;
  // A finished registrar run stops the registrar for a station run and re-enables PIN and PBC. It
  // then saves with WpsSaveProfiles' default second argument and refreshes the AP list.
  if (row.action == WpsAction::ExtregDone) {
    if (e.m_bConfigSTA == 1) {
      e.m_bExtregRunning = 0;
      VOWLAPI.VOWL_StopExtregWPS();
    }
    page->BtnPIN->SetEnabled(true);
    page->BtnPBC->SetEnabled(true);
    WpsSaveProfiles(e);
    e.UpdateWPSAPList();
  } else if (row.action == WpsAction::ExtregFailed) {
    if (e.m_bConfigSTA == 1) EndExternalRegistrar(e);
    page->BtnPIN->SetEnabled(true);
    page->BtnPBC->SetEnabled(true);
  }
}

void WpsTwoMinutesOver(TFormProfileEdit& e) {
  // Ends the whole run: the timer goes off, mode becomes 2, index and rescan reset, and the
  // routine stops. The link is dropped unless the station is being configured, and the status
  // reads PIN plus EAP failed.
  e.TimerWPSTwoMin->SetEnabled(false);
  e.m_nWPSMode = 2;
  e.m_nCurSelItem = -1;
  e.m_bRescan = 0;
  WpsStopRoutine(e, true);
  if (e.m_bConfigSTA != 1) WpsDisconnect(e);
  SetStatusText(e, T().STR_WPS_STATUS_PIN + T().STR_WPS_STATUS_EAP_FAILED);
}

void WpsNoLinkCheck(TFormProfileEdit& e) {
  const WLAN_STATUS st = QueryLinkStatus({});
  // When the link is not connected, the routine stops and WpsStartPin runs again; in auto-select
  // mode that moves to the next AP.
  if (st.status != VoStatus_Connected) {
    WpsStopRoutine(e, true);
    WpsStartPin(e);
  }
}

void WpsHwPbcConnect(TFormProfileEdit& e) {
  DebugPrint(3, "[Stelvon] HwPbcConnect\n");
  // The run owns the connection as a software push-button run does: the flag tells the
  // editor's close to end it and give the link back, and Back stays off while it runs.
  e.BtnProfileBack->SetEnabled(false);
  StopRetry();
  e.m_nWPSMode = 2;
  VOWLAPI.VOWL_WriteWPSFlag(TRUE);
  WiFiDirectOffForRun("TFormProfileEdit::HwPbcConnect");
  e.TimerWPSStatus->SetEnabled(false);
  e.TimerWPSNDISMediaDisconnected->SetEnabled(false);
  memset(&e.m_profileWps, 0, sizeof e.m_profileWps);
  // Unlike the software push-button start, there is no 600 ms wait, no preferred PHY type and no
  // mode sent. Older systems stop auth instead of disassociating.
  if (!NewerSystem()) {
    VOWLAPI.VOWL_StopAuth();
    VOWLAPI.VOWL_SetAuthMode(0);
  } else {
    VOWLAPI.VOWL_WlanDisconnect();
    VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
  }
  // Records are stored with empty credentials, and then polling starts.
  WpsStoreRecords(e);
  SetStatusText(e, "Start PBC connection");
  WpsStartRoutine(e);
}

void WpsHardwareButtonPoll(TFormProfileEdit& e) {
  DebugPrint(4, "[Stelvon] TimerWPSHWPBCTimer\n");
  // Returns when the zero-config query reports 2, or when the button was not pressed.
  if (VOWLAPI.VOWL_IsZeroConfig() == 2) return;
  ULONG pressed = 0;
  VOWLAPI.VOWL_QueryWPSHwPbc(&pressed);
  if (!pressed) return;
  // After a 300 ms pause, the main form, the profile list and the WPS page are opened in that
  // order. The editor then moves to its next page and the run starts.
  Sleep(300);
  if (FormMain) {
    FormMain->OnTrayLaunch(nullptr);
    FormMain->BtnProfileClick(nullptr);
  }
  if (FormProfile) FormProfile->BtnProfileWPSClick(nullptr);
  e.NextFromWPSPage();
  WpsHwPbcConnect(e);
}
