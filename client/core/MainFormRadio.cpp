// TFormMain: the software radio switch and the common reaction to a radio change.
#include <cstring>

#include "AdvancedForm.h"
#include "ExtendedAPForm.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "SiteSurveyForm.h"

// The op mode read before the toggle is kept in m_nOpModeBeforeRadioChange and decides the Wi-Fi
// Direct handling below. m_bRadio is flipped before the write. If VOWL_SetAndWriteRadioState
// returns 0, the message is shown and m_bRadio is flipped back, so it keeps matching the adapter;
// neither the Wi-Fi Direct page nor ActionTurnOnOffRadio is touched in that case.
void TFormMain::ImgRadioOffClick(TObject*) {
  m_nOpModeBeforeRadioChange = VOWLAPI.VOWL_QueryOPMode();
  m_bRadio = !m_bRadio;
  if (VOWLAPI.VOWL_SetAndWriteRadioState(m_bRadio) == 0) {
    ShowMessageBox(MainTexts().STR_SWITCH_RADIO_FAIL);
    m_bRadio = !m_bRadio;
    return;
  }
  const int os = VOWLAPI.VOWL_GetWinOS();
  const bool stationLike =
      m_nOpModeBeforeRadioChange == OP_MODE_STATION || m_nOpModeBeforeRadioChange == OP_MODE_STA_WIFI_DIRECT;
  // The Wi-Fi Direct tab is enabled again only for a station or station-plus-Wi-Fi-Direct mode, on
  // an OS code other than 15 or 16. The page call's arguments differ between OS codes below 10 and
  // the rest.
  if (stationLike && os != 15 && os != 16) {
    if (FormAdvanced) {
      FormAdvanced->EnableWiFiDirectTab(true);
      if (TFrameAdvancedWiFiDirect* page = FormAdvanced->FrameAdvancedWiFiDirect) {
        if (os < 10)
          page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
        else
          page->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);
      }
    }
  } else {
    DebugPrint(1, "[Stelvon] ImgRadioOffClick: op mode %d, OS code %d: Wi-Fi Direct left as it is\n",
               m_nOpModeBeforeRadioChange, os);
  }
  // Runs only after a successful write. It brings the radio images, timers and buttons in line
  // with the new state.
  ActionTurnOnOffRadio(m_bRadio);
}

void TFormMain::ImgRadioOnClick(TObject*) {
  m_nOpModeBeforeRadioChange = VOWLAPI.VOWL_QueryOPMode();
  m_bRadio = !m_bRadio;
  // The sigma-test flag is reset from its stored setting before the test below, so the test reads
  // the configured value.
  VOWLAPI.bWiFiDirectSigmaTest = VOWLAPI.bWiFiDirectSigmaTestSetting;
  BOOL flag = 0;
  // Wi-Fi Direct is taken down before the radio write: the tab is disabled, the advanced form
  // falls back to its wireless page, and the page switches Wi-Fi Direct off. A flag read that does
  // not return 1, a clear flag or a running sigma test skips all of this.
  if (VOWLAPI.VOWL_ReadWifiDirectFlag(&flag) == 1 && flag && VOWLAPI.bWiFiDirectSigmaTest == 0) {
    TFrameAdvancedWiFiDirect* page = FormAdvanced ? FormAdvanced->FrameAdvancedWiFiDirect : nullptr;
    if (page) {
      FormAdvanced->EnableWiFiDirectTab(false);
      FormAdvanced->ShowOnlyPage(FormAdvanced->pCurFrame, FormAdvanced->FrameAdvancedWireless);
      if (VOWLAPI.VOWL_GetWinOS() < 10)
        page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
      else
        page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
      BOOL again = 0;
      VOWLAPI.VOWL_ReadWifiDirectFlag(&again);
      // The flag is read a second time, after the page's switch. Only when it is still set, and
      // the user is an administrator, is the DHCP server stopped directly.
      if (again && VOWLAPI.VOWL_DetectUserAdmin()) VOWLAPI.VOWL_DisableDhcpServer();
    } else {
      DebugPrint(3, "[Stelvon] ImgRadioOnClick: FormAdvanced->FrameAdvancedWiFiDirect = %d!!\n", 0);
    }
  }
  // A failed write flips m_bRadio back, but the Wi-Fi Direct teardown done above is not undone.
  if (VOWLAPI.VOWL_SetAndWriteRadioState(m_bRadio) == 0) {
    ShowMessageBox(MainTexts().STR_SWITCH_RADIO_FAIL);
    m_bRadio = !m_bRadio;
    return;
  }
  ActionTurnOnOffRadio(m_bRadio);
}

void TFormMain::ActionTurnOnOffRadio(BOOL bRadioOn) {
  // The images follow the effective state, and a hardware-off radio always shows the off image.
  // m_bRadio still stores the request: with m_bHwRadioOff 1 and bRadioOn 1, the off image is shown
  // and m_bRadio becomes 1.
  const bool on = m_bHwRadioOff ? false : bRadioOn != 0;
  if (ImgRadioOn->GetVisible() != on) ImgRadioOn->SetVisible(on);
  if (ImgRadioOff->GetVisible() == on) ImgRadioOff->SetVisible(!on);
  m_bRadio = bRadioOn;
  const int os = VOWLAPI.VOWL_GetWinOS();
  if (bRadioOn) {
    if (os < 10 && FormSiteSurvey) FormSiteSurvey->ClearApList();
    if (FormSiteSurvey) {
      // The scan-table, reconnect and rescan timers armed here disable themselves in their
      // handlers when they act, so each works as a single delayed action after the radio comes on.
      TimerScanTable->SetInterval(4000);
      TimerScanTable->SetEnabled(true);
    }
    // The profile editor's WPS push button is enabled again when the last WPS exchange left
    // no configuration mode.
    if (FormProfileEdit && FormProfileEdit->FrameProfileEditWPS && FormProfileEdit->FrameProfileEditWPSConnect) {
      WPS_MODE mode;
      WPS_PROFILE profile;
      memset(&mode, 0, sizeof mode);
      memset(&profile, 0, sizeof profile);
      VOWLAPI.VOWL_ReadWPSProfile(&mode, &profile);
      if (mode.ConfigMode == 0) FormProfileEdit->FrameProfileEditWPSConnect->BtnPBC->SetEnabled(true);
    }
    if (os < 10) {
      if (VOWLAPI.VOWL_IsZeroConfig() != 2) {
        TimerReconnect->SetInterval(3000);
        TimerReconnect->SetEnabled(true);
      }
      TimerRescan->SetInterval(8000);
      TimerRescan->SetEnabled(true);
    }
    // The radio off hid the extended-AP button; in the access-point client mode the hosted
    // network comes back with both radio switches on, and so does its button.
    if (os >= 12 && VOWLAPI.VOWL_QueryOPMode() == OP_MODE_APCLIENT) {
      BOOL hardware = 0, software = 0;
      VOWLAPI.VOWL_QueryHWAndSWRadioState(&hardware, &software);
      if (hardware == 1 && software == 1) {
        m_bHideAPButton = 0;
        ShoworHideSTAButton();
      }
    }
  } else {
    // No server is reached now: the questions whose attempts cannot run end (the connection's
    // waits for the radio, and its reconnection asks again).
    WithdrawConnectionPrompt("the radio is off", true);
    WithdrawPasswordChange("the radio is off");
    WithdrawRejection("the radio is off");
    if (VOWLAPI.pRepositBssidList) memset(VOWLAPI.pRepositBssidList, 0, sizeof(uint32_t));
    if (os >= 12) {
      if (FormExtendedAP) FormExtendedAP->SysBtnCloseClick(this);
      m_bHideAPButton = 1;
      ShoworHideSTAButton();
    }
  }
}

void TFormMain::ConnectPreviousProfileSetting() {
  BOOL wps = 0, wifiDirect = 0;
  VOWLAPI.VOWL_ReadWPSFlag(&wps);
  VOWLAPI.VOWL_ReadWifiDirectFlag(&wifiDirect);
  // A profile action is queued only when no WPS exchange is flagged and Wi-Fi Direct is either off
  // or the adapter is already in the station-plus-Wi-Fi-Direct mode. With no stored profile,
  // nothing happens.
  if (wps == 0 && (wifiDirect == 0 || VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT)) {
    if (!m_pProfData) return;
    // Cleared before queuing, as every other queuing of the stored profile in these files does.
    m_pProfData->bSetAdvance = 0;
    InsertAction({actionTypeProfile, m_pProfData});
  }
}
