// TFormMain: the timers that supervise the adapter (radio switches, presence, console
// session, link and signal, debug level, rescans, reconnections and retries).
#include <cstring>
#include <mutex>
#include <string>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "VoCommon.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "ProgressMsgForm.h"
#include "SiteSurveyForm.h"
#include "WiFiDirectMediaSharingForm.h"
#include "WiFiDirectProfileForm.h"
#include "WiFiDirectSettingForm.h"

namespace {

// Returns true for n of 0. Used on 6-byte BSSIDs, where all zeros means no link for the signal and
// retry checks.
bool AllZero(const UCHAR* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Null or hidden forms are skipped, so the removal path can pass any window pointer whether or not
// that window exists.
void CloseIfShown(TForm* f) {
  if (f && f->GetVisible()) f->Close();
}

}  // namespace

// TimerScanTable, TimerCheckIniDebugMode and TimerGetTScanTblUSB11 are not in this list and keep
// running; OnTrayExit stops the last one itself.
void TFormMain::StopTimers() {
  for (TTimer* t : {TimerRadioStatus, TimerCheckCard, TimerCheckInitAfterResume, TimerDetectICVError, TimerResumeConnect,
                    TimerReconnect, TimerRescan, TimerSessionID, TimerSignalQuality, TimerRetryOn, TimerCheckWPACap})
    t->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerRadioStatusTimer(TObject*) {
  // Both start at 1, so a query that leaves them unwritten reads as a radio that is on.
  BOOL hardware = 1, software = 1;
  VOWLAPI.VOWL_QueryHWAndSWRadioState(&hardware, &software);
  const int32_t off = hardware == 0 ? 1 : 0;
  // Only a change of the hardware switch goes further. The software state is read but not used
  // here.
  if (off == m_bHwRadioOff) return;
  m_bHwRadioOff = off;
  // While FormMain is still null, a tick acts only when the hardware radio came back on.
  if (FormMain) {
    ActionTurnOnOffRadio(off ? 0 : 1);
  } else if (!off) {
    // A tick while the main window is still being created.
    InitCard_SetOidFromReg(0, 1);
  }
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerCheckCardTimer(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormMain::TimerCheckCardTimer\n");
  // Skipped while m_bSelectingAdapter is 1, the same flag BringUpAdapterChooser tests.
  if (m_bSelectingAdapter == 1) return;
  TFrameAdvancedWiFiDirect* page = FormAdvanced ? FormAdvanced->FrameAdvancedWiFiDirect : nullptr;

  if (VOWLAPI.VOWL_IsDeviceExist(&VOWLAPI.AdapterInfo)) {
    // The existence check is called a second time to store its result; the first call only chose
    // the branch.
    m_bDeviceExist = VOWLAPI.VOWL_IsDeviceExist(&VOWLAPI.AdapterInfo);
    DebugPrint(3, "[Stelvon] VOWL_IsDeviceExist() 2nd return %d\n", m_bDeviceExist);
    ShoworHideSTAButton();
    // The page shows Wi-Fi Direct as the driver has it: the stored flag says what the user
    // asked for, which a radio or mode switch may have undone.
    if (page) page->FollowDriverState();
  } else {
    DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - VOWL_IsDeviceExist() return FALSE\n");
    DebugPrint(3, "[Stelvon] Clear m_pProfData: the last profile content\n");
    {
      std::lock_guard<std::mutex> lock(ProfileLock());
      if (m_pProfData) memset(m_pProfData, 0, sizeof(WLANPROFILE));
    }
    // Stopped while the adapter is torn down and looked for again, so no tick re-enters this path.
    // It is re-enabled after DetectAdapter.
    TimerCheckCard->SetEnabled(false);
    DebugPrint(3, "[Stelvon] Set VOWLAPI.bWiFiDirectSigmaTest = FALSE\n");
    VOWLAPI.bWiFiDirectSigmaTest = VOWLAPI.bWiFiDirectSigmaTestSetting;
    if (page) {
      // The page shows Wi-Fi Direct as off first. The DHCP server is stopped only when the flag or
      // sigma test is set, the user is an administrator and the function pointer is loaded.
      page->EnableOrDisableWiFiDirect(0, 0, 0, 0);
      BOOL flag = 0;
      VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
      if ((flag || VOWLAPI.bWiFiDirectSigmaTest == 1) && VOWLAPI.VOWL_DetectUserAdmin()) {
        DebugPrint(3, "[Stelvon] TFormMain::TimerCheckCardTimer : bWiFiDirect = TRUE --> VOWL_DisableDhcpServer()\n");
        if (VOWLAPI.VOWL_DisableDhcpServer) {
          DebugPrint(3, "[Stelvon] call VOWL_DisableDhcpServer()\n");
          VOWLAPI.VOWL_DisableDhcpServer();
        }
      }
    } else {
      DebugPrint(3, "[Stelvon] TFormMain::TimerCheckCardTimer: FormAdvanced->FrameAdvancedWiFiDirect = %d!!\n", 0);
    }
    DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - call VOWL_Release()\n");
    // The API is released before the windows close and before DetectAdapter runs.
    VOWLAPI.VOWL_Release();
    CloseIfShown(FormWiFiDirectSetting);
    CloseIfShown(FormWiFiDirectProfile);
    CloseIfShown(FormWiFiDirectMediaSharing);
    if (FormProgressMsg && FormProgressMsg->GetVisible()) {
      FormProgressMsg->Close();
      // The message is emptied along with the close, so a later showing does not carry the old
      // text.
      FormProgressMsg->m_strMessage = "";
    }
    CloseIfShown(FormProfileEdit);
    // The box on screen goes, and what waited for it told of the adapter that went.
    ClientBoxes().Clear();
    CloseIfShown(FormMessageBox);
    // The outside configuration tools and the help viewer, by their fixed titles.
    for (const char* title : {"VOCONFIGENG", "VOCONFIGCHN", "HTML Help"})
      if (HWND h = FindWindowA(nullptr, title)) PostMessageA(h, WM_CLOSE, 0, 0);
    DetectAdapter();
    m_bDeviceExist = VOWLAPI.VOWL_IsDeviceExist(&VOWLAPI.AdapterInfo);
    if (m_bDeviceExist == 1 && FormSiteSurvey) FormSiteSurvey->TimerReScanOn->SetEnabled(true);
    TimerCheckCard->SetEnabled(true);
    // A newly found adapter gets tray state 1 and a full InitCard. When none is found, the main
    // window closes, the icon shows state 0, and the method returns before the trailing check.
    if (m_bDeviceExist) {
      DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - VOWL_IsDeviceExist() return TRUE\n");
      DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - call ModifyTaskBar(IDI_LOST)\n");
      ModifyTrayIcon(1);
      InitCard();
    } else {
      DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - VOWL_IsDeviceExist() return FALSE\n");
      DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - call ModifyTaskBar(IDI_NOTEXIST)\n");
      SysBtnCloseClick(this);
      ModifyTrayIcon(0);
      DebugPrint(3, "[Stelvon] ProcDetectDeviceRemoval() - call VOWL_Release()\n");
      VOWLAPI.VOWL_Release();
      return;
    }
  }
  // Reached when the adapter was present at the first check but the stored second result is 0:
  // authentication is stopped and the API released.
  if (m_bDeviceExist == 0) {
    VOWLAPI.VOWL_StopAuth();
    VOWLAPI.VOWL_Release();
  }
  DebugPrint(3, "[Stelvon] <-- TFormMain::TimerCheckCardTimer\n");
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerCheckInitAfterResumeTimer(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormMain::TimerCheckInitAfterResumeTimer\n");
  TimerCheckInitAfterResume->SetEnabled(false);
  BOOL bInitialization = 0;
  VOWLAPI.VOWL_QueryInitState(&bInitialization);
  DebugPrint(3, "[Stelvon] After call VOWL_QueryInitState(), bInitialization = %d\n", bInitialization);
  // Gives up waiting after five re-arms. From 0, ticks one to five each add one, and the sixth
  // tick starts the scan with the count at 5 even if initialisation never reported done. The count
  // goes back to 0 for the next resume.
  if (bInitialization == 1 || m_nInitAfterResumeRetry >= 5) {
    m_nInitAfterResumeRetry = 0;
    StartScanTimer();
  } else {
    ++m_nInitAfterResumeRetry;
    DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_CHECK_INI_AFTER_RESUME, 2sec\n");
    TimerCheckInitAfterResume->SetEnabled(true);
  }
  DebugPrint(3, "[Stelvon] <-- TFormMain::TimerCheckInitAfterResumeTimer\n");
}

void TFormMain::TimerCheckIniDebugModeTimer(TObject*) {
  DebugPrint(4, "[Stelvon] Check VOWLAPI.nDebugMode\n");
  // Re-read on every tick, so a DebugMode edit in the ini file takes effect without a restart; a
  // missing key gives 0.
  VOWLAPI.nDebugMode = ReadIniInteger("Settings", "DebugMode", 0, ".ini");
  DebugPrint(4, "[Stelvon] Set VOWLAPI.nDebugMode as %d\n", VOWLAPI.nDebugMode);
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerSignalQualityTimer(TObject*) {
  const WLAN_STATUS st = QueryLinkStatus({0, 1, 4});

  bool reset = true;
  // With no profile, the count is always reset while linked. For a BSSID profile, counting
  // continues only when the profile's non-zero BSSID equals the reported one. For an SSID profile,
  // it continues only when both SSIDs are non-empty and their 36-byte values differ.
  if (m_pProfData) {
    if (m_pProfData->bBssid) {
      reset = !(!AllZero(m_pProfData->BSSID, 6) && memcmp(m_pProfData->BSSID, st.bssid, 6) == 0);
    } else {
      // The 36-byte SSID values (length word and 32 bytes) of the status and the profile.
      UCHAR statusSsid[36];
      // The status fields are packed into the profile's SSID layout (4-byte length, then 32
      // bytes), so one memcmp compares length and bytes together.
      memcpy(statusSsid, &st.ssidLength, 4);
      memcpy(statusSsid + 4, st.ssid, 32);
      const bool differ = memcmp(statusSsid, &m_pProfData->SSID, 36) != 0;
      reset = !(st.ssidLength != 0 && m_pProfData->SSID.SsidLength != 0 && differ);
    }
  }
  // A connected status counts as a link only with a state code other than 2 and a non-zero BSSID.
  // The signal icon is then refreshed, and the rescan logic below is skipped.
  const bool linkUp = st.status == VoStatus_Connected && st.stateCode != 2 && !AllZero(st.bssid, 6);
  if (linkUp) {
    if (reset)
      m_nSignalTickCount = 0;
    else
      ++m_nSignalTickCount;
    UpdateSignalTrayIcon();
    return;
  }
  ModifyTrayIcon(m_bDeviceExist ? 1 : 0);
  if (VOWLAPI.VOWL_GetWinOS() >= 10) return;
  // With the link down, the count grows by one per tick. From 0, a rescan is queued on the ticks
  // where it reads 90, 180 and so on; 0 itself never triggers one. This applies only below OS code
  // 10, with the radio on and zero-config code not 2.
  if (VOWLAPI.VOWL_IsZeroConfig() != 2 && VOWLAPI.VOWL_ReadRadioStatus() && m_nSignalTickCount != 0 &&
      m_nSignalTickCount % 90 == 0) {
    DebugPrint(3, "RescanBssidList Checked: HideDlg:OnTimer\n");
    InsertRescanAction();
  }
  ++m_nSignalTickCount;
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerResumeConnectTimer(TObject*) {
  // Disabled at entry; only the cases below re-arm it. On OS codes 10 and up it stays off.
  TimerResumeConnect->SetEnabled(false);
  DebugPrint(3, "[Stelvon] --> ConnectAfterResume\n");
  BOOL flag = 0;
  const int read = VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  const int os = VOWLAPI.VOWL_GetWinOS();
  // While Wi-Fi Direct is flagged or a sigma test runs, the timer keeps re-arming without
  // counting, so it waits until Wi-Fi Direct ends.
  if (os < 10 && ((read == 1 && flag) || VOWLAPI.bWiFiDirectSigmaTest)) {
    TimerResumeConnect->SetEnabled(true);
    DebugPrint(3,
               "[Stelvon] TimerResumeConnectTimer:: Do Nothing <--- nWinOS = %d; bWiFiDirect = %d "
               ";VOWLAPI.bWiFiDirectSigmaTest = %d \n",
               os, flag, VOWLAPI.bWiFiDirectSigmaTest);
  } else if (os < 10) {
    DebugPrint(3, "[Stelvon] TimerResumeConnectTimer:: Do Nothing <--- bWiFiDirect = %d ;VOWLAPI.bWiFiDirectSigmaTest = %d \n",
               flag, VOWLAPI.bWiFiDirectSigmaTest);
    DebugPrint(3, "[Stelvon] TimerResumeConnectTimer ---> Connect \n");
    bool attempted = false;
    // m_nHandOvers is compared with the snapshot taken when the timer was armed or last ticked.
    if (m_nHandOvers != m_nHandOversWhenResumeArmed) {
      // A profile was applied since the timer was armed or last ticked (a one-time password
      // answered, say):
      // that is the attempt; applying again while it connects would end it and ask again.
      DebugPrint(3, "[Stelvon] TimerResumeConnectTimer: a profile was applied meanwhile\n");
      attempted = true;
    } else if (m_pProfData && VOWLAPI.VOWL_ReadRadioStatus()) {
      m_pProfData->bSetAdvance = 0;
      const WLAN_STATUS st = QueryLinkStatus({});
      if (st.status != VoStatus_Connected) {
        // A non-WPA-capable adapter gets no attempt, and m_bReConnect is cleared, which also stops
        // TimerRetryOnTimer from retrying. attempted stays false, so the timer re-arms.
        if (VOWLAPI.VOWL_IsWpaCapable() == 0) {
          m_bReConnect = 0;
        } else if (InsertAction({actionTypeProfile, m_pProfData}) == 1) {
          ActionExec();
          attempted = true;
        } else if (ActionWaitsForAnswer()) {
          // The attempt is made: it waits for the user's answer to its prompt (asking again
          // a second after the answer would open the prompt a second time).
          attempted = true;
        }
      }
    }
    m_nHandOversWhenResumeArmed = m_nHandOvers;  // the next tick looks from here
    DebugPrint(3, "[Stelvon] m_nCountAfterResume is %d\n", m_nCountAfterResume);
    // m_nCountAfterResume counts re-arms without an attempt. From 0, ticks see 0 to 6, and the
    // tick that sees 6 stops, so at most seven ticks try. Any attempt ends the series at once and
    // resets the count.
    if (m_nCountAfterResume > 5 || attempted) {
      m_nCountAfterResume = 0;
      DebugPrint(3, "[Stelvon] <-- ConnectAfterResume\n");
      return;
    }
    ++m_nCountAfterResume;
    TimerResumeConnect->SetEnabled(true);
  }
  DebugPrint(3, "[Stelvon] <-- ConnectAfterResume\n");
}

void TFormMain::TimerReconnectTimer(TObject*) {
  BOOL flag = 0;
  const int read = VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  const int os = VOWLAPI.VOWL_GetWinOS();
  DebugPrint(3, "[Stelvon] TimerReconnectTimer:: nWinOS = %d; bWiFiDirect = %d ;VOWLAPI.bWiFiDirectSigmaTest = %d \n",
             os, flag, VOWLAPI.bWiFiDirectSigmaTest);
  // While Wi-Fi Direct is flagged below OS code 10, the timer stays enabled and ticks again.
  // Otherwise it disables itself, so InitCard_SetOidFromReg runs once per arming.
  if (os < 10 && ((read == 1 && flag) || VOWLAPI.bWiFiDirectSigmaTest)) return;
  DebugPrint(3, "[Stelvon] ---> InitCard_SetOidFromReg(FALSE, TRUE); \n");
  TimerReconnect->SetEnabled(false);
  InitCard_SetOidFromReg(0, 1);
}

void TFormMain::TimerRescanTimer(TObject*) {
  // Disabled first, so the rescan is queued once for each arming by ActionTurnOnOffRadio.
  TimerRescan->SetEnabled(false);
  InsertRescanAction();
}

void TFormMain::TimerScanTableTimer(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormMain::GetScanTable\n");
  // Disabled first, so the list is updated once for each arming by ActionTurnOnOffRadio.
  TimerScanTable->SetEnabled(false);
  DebugPrint(3, "[Stelvon] call ForceUpdateBssidList()\n");
  if (FormSiteSurvey) FormSiteSurvey->ForceUpdateBssidList();
  DebugPrint(3, "[Stelvon] <-- TFormMain::GetScanTable\n");
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerSessionIDTimer(TObject*) {
  // When the function pointer is null, console session changes are not watched at all.
  if (!m_pfnWTSGetActiveConsoleSessionId) return;
  const DWORD now = m_pfnWTSGetActiveConsoleSessionId();
  // m_dwActiveSessionId holds the console session seen on the previous tick. Two switches act: the
  // console coming back to this process's session, and the console leaving it. A switch between
  // two other sessions only updates the stored id.
  if (now != m_dwActiveSessionId) {
    if (m_dwMySessionId != m_dwActiveSessionId && m_dwMySessionId == now) {
      DebugPrint(3, "[Stelvon] Session change back to me!\n");
      DebugPrint(3, "[Stelvon] Set m_bSessionLock as FALSE\n");
      m_bSessionLock = 0;
      const int os = VOWLAPI.VOWL_GetWinOS();
      if (os < 10) {
        char name[128];
        ReadActiveProfileName(name);
        if (FormProfile) {
          // An empty name marks that no profile is active.
          FormProfile->m_bActiveProfile = name[0] ? 1 : 0;
          FormProfile->m_strProfile = name;
        }
        DebugPrint(3, "[Stelvon] FormProfile->m_strProfile = %s\n", name);
        // Below OS code 10, with the radio on and zero-config code not 2: the adapter is selected
        // again if it is not WPA-capable, then the stored profile is queued, or
        // InitCard_SetOidFromReg runs when there is none.
        if (VOWLAPI.VOWL_IsZeroConfig() != 2 && VOWLAPI.VOWL_ReadRadioStatus()) {
          if (VOWLAPI.VOWL_IsWpaCapable() == 0) {
            DebugPrint(5, "[Stelvon] call VOWL_AdapterSelect()\n");
            if (VOWLAPI.VOWL_AdapterSelect(&VOWLAPI.AdapterInfo, rsCallBackFunc, Application->GetHandle()) !=
                VOWL_ERROR_SUCCESS)
              DebugPrint(1, "[Stelvon] VOWL_AdapterSelect() return not VOWL_ERROR_SUCCESS\n");
          }
          if (m_pProfData) {
            m_pProfData->bSetAdvance = 0;
            DebugPrint(3, "[Stelvon] MainForm::Session change - Insert profile type action!\n");
            InsertAction({actionTypeProfile, m_pProfData});
          } else {
            DebugPrint(3, "[Stelvon] MainForm::Session change - call InitCard_SetOidFromReg(), bSetAdvance = TRUE\n");
            InitCard_SetOidFromReg(1, 1);
          }
        }
      }
      if (FormProfile) {
        DebugPrint(3, "[Stelvon] call RefreshProfileList()\n");
        FormProfile->RefreshProfileList();
      }
      if (FormSiteSurvey) {
        DebugPrint(3, "[Stelvon] call ForceUpdateBssidList()\n");
        FormSiteSurvey->ForceUpdateBssidList();
      }
      BOOL hardware = 1, software = 1;
      VOWLAPI.VOWL_QueryHWAndSWRadioState(&hardware, &software);
      // The images and m_bRadio are set from both switches directly rather than through
      // ActionTurnOnOffRadio, so no timers are armed here.
      if (hardware == 1 && software == 1) {
        DebugPrint(3, "[Stelvon] HW/SW Radio ON, set icon RADIOON, set m_bRadio as TRUE\n");
        ImgRadioOn->SetVisible(true);
        ImgRadioOff->SetVisible(false);
        m_bRadio = 1;
        if (VOWLAPI.VOWL_GetWinOS() >= 10) {
          // On OS codes 10 and up, a non-administrator gets no reconnect; the stored profile is
          // zeroed under ProfileLock instead.
          if (VOWLAPI.VOWL_DetectUserAdmin()) {
            DebugPrint(3, "[Stelvon] call ConnectPreviousProfileSetting()\n");
            ConnectPreviousProfileSetting();
          } else {
            std::lock_guard<std::mutex> lock(ProfileLock());
            if (m_pProfData) memset(m_pProfData, 0, sizeof(WLANPROFILE));
          }
        }
      } else {
        DebugPrint(3, "[Stelvon] HW/SW Radio OFF, set icon RADIOOFF, set m_bRadio as FALSE\n");
        ImgRadioOn->SetVisible(false);
        ImgRadioOff->SetVisible(true);
        m_bRadio = 0;
        if (VOWLAPI.VOWL_GetWinOS() >= 12) {
          DebugPrint(3, "[Stelvon] Radio OFF, set m_bHideAPButton as TRUE\n");
          m_bHideAPButton = 1;
          ShoworHideSTAButton();
        }
      }
    } else if (m_dwMySessionId == m_dwActiveSessionId && m_dwMySessionId != now) {
      DebugPrint(3, "[Stelvon] Session change to another user!\n");
      DebugPrint(3, "[Stelvon] Set m_bSessionLock as TRUE\n");
      m_bSessionLock = 1;
      const int os = VOWLAPI.VOWL_GetWinOS();
      // Below OS code 10, the API is released only when the function pointer is loaded and reports
      // WPA capability. On codes 10 and up, the adapter's Windows profiles are deleted instead.
      // Either way the main window then closes.
      if (os < 10 && VOWLAPI.VOWL_IsWpaCapable && VOWLAPI.VOWL_IsWpaCapable()) {
        DebugPrint(3, "[Stelvon] call VOWL_Release()\n");
        VOWLAPI.VOWL_Release();
      } else if (os >= 10) {
        DebugPrint(3, "[Stelvon] call VOWL_WlanDeleteAllCorvaneWindowsProfiles()\n");
        VOWLAPI.VOWL_WlanDeleteAllCorvaneWindowsProfiles();
      }
      SysBtnCloseClick(this);
    }
  }
  m_dwActiveSessionId = m_pfnWTSGetActiveConsoleSessionId();
}

// ---------------------------------------------------------------------------------------
bool TFormMain::RetryNeeded(const WLANPROFILE& p, const WLAN_STATUS& st) {
  // Checks run in order: a non-WPA-capable adapter never retries, then disconnection, a zero
  // BSSID, SSID mismatch, authentication mode mismatch and finally encryption.
  if (VOWLAPI.VOWL_IsWpaCapable() == 0) return false;
  if (st.status == VoStatus_Disconnected) {
    DebugPrint(3,
               "[Stelvon] MainForm::TIMER_RETRY_CON - wLanStatus.status is VoStatus_Disconnected, set bRetry as "
               "TRUE\n");
    return true;
  }
  if (AllZero(st.bssid, 6)) return true;
  // Lengths are clamped to 32, so the compared strings stay within the 32-byte arrays; a length of
  // 40 compares 32 bytes. An empty profile SSID (length 0 or first byte 0) skips the SSID check.
  const size_t plen = p.SSID.SsidLength > 32 ? 32 : p.SSID.SsidLength;
  const size_t slen = st.ssidLength > 32 ? 32 : st.ssidLength;
  if (plen != 0 && p.SSID.Ssid[0] != 0 &&
      std::string(reinterpret_cast<const char*>(st.ssid), slen) !=
          std::string(reinterpret_cast<const char*>(p.SSID.Ssid), plen))
    return true;
  if (p.enumAuthenMode != st.authMode) return true;
  // A profile without encryption accepts status values 1 or 2. Otherwise an equal value is
  // accepted, Encryption2 accepts 5 and Encryption3 accepts 7. Any other profile value with a
  // differing status does not retry.
  if (p.enumEncryStatus == Ndis802_11EncryptionDisabled) return !(st.encryption == 1 || st.encryption == 2);
  if (p.enumEncryStatus == st.encryption) return false;
  if (p.enumEncryStatus == Ndis802_11Encryption2Enabled) return st.encryption != 5;
  if (p.enumEncryStatus == Ndis802_11Encryption3Enabled) return st.encryption != 7;
  return false;
}

void TFormMain::TimerRetryOnTimer(TObject*) {
  const WLAN_STATUS st = QueryLinkStatus({0, 1, 4});
  if (VOWLAPI.VOWL_GetWinOS() >= 10) return;
  BOOL flag = 0;
  const int read = VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  // No retry while the 802.11h check is true, Wi-Fi Direct is flagged or a sigma test runs.
  if (VOWLAPI.VOWL_CheckIEEE80211H() || (read == 1 && flag) || VOWLAPI.bWiFiDirectSigmaTest) {
    DebugPrint(3, "[Stelvon] TimerRetryOnTimer:: Do Nothing <--- bWiFiDirect = %d ;VOWLAPI.bWiFiDirectSigmaTest = %d \n",
               flag, VOWLAPI.bWiFiDirectSigmaTest);
    return;
  }
  DebugPrint(3, "[Stelvon] MainForm::TIMER_RETRY_CON\n");
  // A count of 0 blocks a retry. TimerSignalQualityTimer sets 0 on linked ticks that pass its
  // reset test.
  if (m_nSignalTickCount == 0 || VOWLAPI.VOWL_IsZeroConfig() == 2 || !m_pProfData ||
      VOWLAPI.VOWL_ReadRadioStatus() == 0)
    return;
  if (!RetryNeeded(*m_pProfData, st)) return;
  // Also needs the profile form, m_bReConnect at 1 (TimerResumeConnectTimer clears it for non-WPA
  // adapters) and no session lock (set when the console goes to another user).
  if (!FormProfile || m_bReConnect != 1 || m_bSessionLock != 0) return;
  // The link reads as down while the attempt for the same profile is still under way (a
  // server slower than this timer): retrying would end that attempt and ask again.
  if (AttemptUnderWayFor(*m_pProfData)) {
    DebugPrint(3, "[Stelvon] MainForm::TIMER_RETRY_CON - the attempt for %.128s is under way; no retry\n",
               m_pProfData->strProfileName);
    return;
  }
  DebugPrint(3, "[Stelvon] MainForm::TIMER_RETRY_CON ------ Retry connection ------\n");
  // A profile with bBssid 1 is queued again as it stands; any other profile goes through
  // InitCard_SetOidFromReg(1, 1).
  if (m_pProfData->bBssid == 1) {
    m_pProfData->bSetAdvance = 0;
    DebugPrint(3, "[Stelvon] MainForm::TIMER_RETRY_CON - Insert profile type action!\n");
    InsertAction({actionTypeProfile, m_pProfData});
  } else {
    DebugPrint(3, "[Stelvon] MainForm::TIMER_RETRY_CON - call InitCard_SetOidFromReg(), bSetAdvance = TRUE\n");
    InitCard_SetOidFromReg(1, 1);
  }
}

// ---------------------------------------------------------------------------------------
void TFormMain::TimerCheckWPACapTimer(TObject*) {
  DebugPrint(5, "[Stelvon] --> CHideDlg::ProcDetectWPACapNWindowsUtil\n");
  const int zc = VOWLAPI.VOWL_IsZeroConfig();
  if (VOWLAPI.VOWL_GetWinOS() >= 10) return;
  // Keeps the adapter selection in step with the zero-config code. With code not 2, a
  // non-WPA-capable adapter is selected, unless the console belongs to another session. With code
  // 2, a WPA-capable adapter is released.
  if (zc != 2 && VOWLAPI.VOWL_IsWpaCapable() == 0 && m_bSessionLock == 0) {
    DebugPrint(5, "[Stelvon] call VOWL_AdapterSelect()\n");
    if (VOWLAPI.VOWL_AdapterSelect(&VOWLAPI.AdapterInfo, rsCallBackFunc, Application->GetHandle()) !=
        VOWL_ERROR_SUCCESS)
      DebugPrint(1, "[Stelvon] VOWL_AdapterSelect() return not VOWL_ERROR_SUCCESS\n");
  }
  if (zc == 2 && VOWLAPI.VOWL_IsWpaCapable()) VOWLAPI.VOWL_Release();
}

void TFormMain::TimerGetTScanTblUSB11Timer(TObject*) {
  DebugPrint(3, "[Stelvon] TimerGetTScanTblUSB11Timer\n");
  // The program is ending: the scan table is of no use any more.
  if (Application->GetTerminated()) {
    TimerGetTScanTblUSB11->SetEnabled(false);
    return;
  }
  // FuncScanFinished runs only while the site survey form exists.
  if (FormSiteSurvey) FuncScanFinished();
}
