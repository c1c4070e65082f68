// TFrameAdvancedWireless: the handlers that record the user's choices, the threshold
// check, storing and pushing the settings, and the reconnect after a change of mode or
// region.
#include <cstdlib>
#include <cstring>

#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "AdvancedWirelessFrame.h"
#include "AdvancedWirelessTables.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "SiteSurveyForm.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"

namespace {
// Inclusive bounds for the roaming threshold checked by BtnApplyClick. Example: -70 passes, while
// -95 and -30 are refused.
constexpr int32_t kDbmLowest = -90;
constexpr int32_t kDbmHighest = -40;
// The threshold written into the CCX word when fast roaming is off.
constexpr ULONG kDbmToRoamOff = 70;
}  // namespace

// ---- Recording the choices ------------------------------------------------------------
void TFrameAdvancedWireless::cBoxBGProtectionChange(TObject*) { m_nBGProtection = cBoxBGProtection->GetItemIndex(); }
// These recorders only keep the choice in members. Nothing reaches the library until BtnApplyClick
// stores and pushes it.
void TFrameAdvancedWireless::cBoxTxRateChange(TObject*) { m_nTxRate = SelectedNumber(cBoxTxRate); }
void TFrameAdvancedWireless::chBoxTXBurstClick(TObject*) { m_bTxBurst = chBoxTXBurst->GetChecked() ? 1 : 0; }
void TFrameAdvancedWireless::chBoxTCPWindowSizeClick(TObject*) {
  m_bTcpWindowSize = chBoxTCPWindowSize->GetChecked() ? 1 : 0;
}
void TFrameAdvancedWireless::chBoxAuthenticationStatusClick(TObject*) {
  m_bShowAuthStatus = chBoxAuthenticationStatus->GetChecked() ? 1 : 0;
}

void TFrameAdvancedWireless::chBoxFastRoamingClick(TObject*) {
  if (chBoxFastRoaming->GetChecked()) {
    editDbm->SetEnabled(true);
    m_bFastRoaming = 1;
  } else {
    // An empty threshold box gets -70, so a later Apply passes its parse and range check while
    // roaming is off.
    if (editDbm->GetText().empty()) editDbm->SetText("-70");
    editDbm->SetEnabled(false);
    m_bFastRoaming = 0;
  }
}

void TFrameAdvancedWireless::rBtnHTModeMMClick(TObject*) { if (rBtnHTModeMM->GetChecked()) m_nHTMode = 0; }
void TFrameAdvancedWireless::rBtnHTModeGFClick(TObject*) { if (rBtnHTModeGF->GetChecked()) m_nHTMode = 1; }
void TFrameAdvancedWireless::rBtnGILongClick(TObject*) { if (rBtnGILong->GetChecked()) m_nShortGI = 0; }
void TFrameAdvancedWireless::rBtnGIAutoClick(TObject*) { if (rBtnGIAuto->GetChecked()) m_nShortGI = 1; }
void TFrameAdvancedWireless::rBtnSTBCNoneClick(TObject*) { if (rBtnSTBCNone->GetChecked()) m_nSTBC = 0; }
void TFrameAdvancedWireless::rBtnSTBCAutoClick(TObject*) { if (rBtnSTBCAuto->GetChecked()) m_nSTBC = 1; }

void TFrameAdvancedWireless::rBtnBW20Click(TObject*) {
  // A bandwidth change forces a reconnect on the next Apply, even when the mode and regions stay
  // the same.
  m_bForceReconnect = 1;
  if (rBtnBW20->GetChecked()) m_nBW = 0;
}

void TFrameAdvancedWireless::rBtnBWAutoClick(TObject*) {
  m_bForceReconnect = 1;
  if (rBtnBWAuto->GetChecked()) m_nBW = 1;
}

void TFrameAdvancedWireless::chBox11NModeClick(TObject*) {
  m_bForceReconnect = 1;
  const bool checked = chBox11NMode->GetChecked();
  // Only the settings in memory change; the ini file keeps its values.
  VOWLAPI.bTxRate = checked ? 0 : 1;
  VOWLAPI.bHTSetting = 0;
  lblTxRateTxt->SetVisible(!checked);
  cBoxTxRate->SetVisible(!checked);
  if (VOWLAPI.VOWL_Is80211NSupport() == 0 || !checked) panelHTSettings->SetVisible(false);
}

// Derives the bandwidth from the region's channel range. It is 20 MHz (0) when 40 MHz is not
// allowed for the current mode's band, or when the range spans fewer than five channels. Example:
// channels 1-4 give 4-1=3, so 0; channels 1-11 give 10. Otherwise the stored bandwidth is used
// when the 11n dialog switch is 1 and the read succeeds, else 1.
void TFrameAdvancedWireless::cBox24GHzChange(TObject*) {
  m_strMCS = cBoxMCS->GetText();
  int32_t first = 0, last = 0;
  if (!ParseChannelRange(cBox24GHz->GetText(), &first, &last)) {
    DebugPrint(1, "[Stelvon] TFrameAdvancedWireless::cBox24GHzChange: no channel range in the region text\n");
    return;
  }
  ULONG phy = 0;
  VOWLAPI.VOWL_QueryWirelessMode(&phy);
  if ((!VOWLAPI.bAllowBW40InBGBand && (phy == PHY_11BGN_MIXED || phy == 7)) ||
      (!VOWLAPI.bAllowBW40InABand && phy == PHY_11AN_MIXED) || last - first < 4) {
    m_nBW = 0;
  } else if (VOWLAPI.bSelect11nDialog == 1) {
    ADVANCE_CONFIG_DATA cfg;
    memset(&cfg, 0, sizeof cfg);
    if (VOWLAPI.VOWL_ReadConfigData(&cfg) == 1) m_nBW = cfg.TransmitSetting.BW;
  } else {
    m_nBW = 1;
  }
}

// ---- Apply --------------------------------------------------------------------------------
void TFrameAdvancedWireless::BtnApplyClick(TObject*) {
  DebugPrint(5, "[Stelvon] TFrameAdvancedWireless::BtnApplyClick\n");
  const CUISTR& t = MainTexts();
  m_bReconnectPending = 0;
  m_strMCS = cBoxMCS->GetText();
  int32_t dbm = 0;
  // An unparsable or out-of-range threshold stops Apply before anything is recorded, stored or
  // sent.
  if (!ParseDecimal(editDbm->GetText(), &dbm) || dbm < kDbmLowest || dbm > kDbmHighest) {
    ShowMessageBox(t.STR_INVALID_DBM, 0);
    return;
  }
  m_nDbm = dbm;
  m_n24GHzRegion = SelectedNumber(cBox24GHz);
  m_n5GHzRegion = SelectedNumber(cBox5GHz);
  m_nWirelessMode = SelectedNumber(cBoxWirelessMode);
  m_strWirelessMode = WirelessModeNumberToText(t, m_nWirelessMode);
  // The old mode's PHY is taken before m_strLastWirelessMode is overwritten. Both PHYs are needed
  // to flush the BSSID list on a reconnect.
  const ULONG oldPhy = WirelessModeToPhyMode(m_strLastWirelessMode);
  const ULONG newPhy = WirelessModeToPhyMode(m_strWirelessMode);
  m_strLastWirelessMode = m_strWirelessMode;
  // The radio buttons are read again here, so these values win over what the click handlers
  // recorded.
  m_nHTMode = rBtnHTModeMM->GetChecked() ? 0 : 1;
  m_nBW = rBtnBW20->GetChecked() ? 0 : 1;
  m_nShortGI = rBtnGILong->GetChecked() ? 0 : 1;
  m_nSTBC = rBtnSTBCNone->GetChecked() ? 0 : 1;

  if (const int r = SaveAdvanceConfig(); r != 1) {
    // Refused (the stored settings cannot be read now, or cannot be stored): nothing is pushed
    // to the driver or reconnected, the user hears why, and the page shows what is stored.
    DebugPrint(1, "[Stelvon] TFrameAdvancedWireless: VOWL_WriteAdvanceCfgData refused (%d)\n", r);
    ShowMessageBox(r == VOWL_ERROR_STORE_UNREAD ? kSettingStoreUnread : kSettingNotStored);
    OnEnterPage();
    return;
  }
  // Settings reach the driver only after they were stored.
  SetAdvanceOid();

  // With mode and both regions unchanged and no forced reconnect, Apply ends here, and the saved
  // values stay as they were.
  if (m_nWirelessMode == m_nSavedWirelessMode && m_n24GHzRegion == m_nSaved24GHzRegion &&
      m_n5GHzRegion == m_nSaved5GHzRegion && m_bForceReconnect != 1)
    return;
  m_bReconnectPending = 1;
  m_bForceReconnect = 0;
  VOWLAPI.VOWL_FlushBSSIDList(oldPhy, newPhy);
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    if (FormMain) FormMain->m_bRescanAfterAction = 1;
    OnApplyNowForXP();
  } else {
    ReconnectNative();
  }
  // The saved values are updated after the reconnect has been started. The next Apply compares
  // against these.
  m_nSavedWirelessMode = m_nWirelessMode;
  m_nSaved24GHzRegion = m_n24GHzRegion;
  m_nSaved5GHzRegion = m_n5GHzRegion;
}

// Starts from the driver's CCX word, so bits other than fast roaming keep their values. Example: a
// threshold of -70 with fast roaming on stores 70 (the absolute value, low byte).
CCX2_CONTROL TFrameAdvancedWireless::PageCCXWord() {
  CCX2_CONTROL ccx;
  ccx.word = 0;
  VOWLAPI.VOWL_ReadCCX2Cont(&ccx);
  if (m_bFastRoaming) {
    ccx.FastRoamEnable = 1;
    ccx.dBmToRoam = static_cast<ULONG>(std::abs(m_nDbm)) & 0xFF;
  } else {
    ccx.FastRoamEnable = 0;
    ccx.dBmToRoam = kDbmToRoamOff;
  }
  return ccx;
}

// Returns the library's write result; 1 means stored. A region whose selectable flag is off is
// written as 0. The flags are read after QueryRegions has run.
int TFrameAdvancedWireless::SaveAdvanceConfig() {
  m_strMCS = cBoxMCS->GetText();
  m_nTxRate = SelectedNumber(cBoxTxRate);
  const ULONG phy = WirelessModeToPhyMode(m_strWirelessMode);
  // B/G protection means nothing on 5 GHz only: stored as 0 there.
  m_nBGProtection = phy == PHY_11A ? 0 : cBoxBGProtection->GetItemIndex();
  const CCX2_CONTROL ccx = PageCCXWord();

  ADVANCE_CONFIG_DATA cfg;
  memset(&cfg, 0, sizeof cfg);
  QueryRegions();
  cfg.ShowAuthStatus = m_bShowAuthStatus;
  cfg.WirelessMode = phy;
  cfg.TXBurst = m_bTxBurst;
  cfg.BGProtection = static_cast<ULONG>(m_nBGProtection);
  cfg.CountryRegion = m_b24GHzRegionSelectable ? static_cast<ULONG>(m_n24GHzRegion) : 0;
  cfg.CountryRegionABand = m_b5GHzRegionSelectable ? static_cast<ULONG>(m_n5GHzRegion) : 0;
  cfg.TransRate = static_cast<ULONG>(m_nTxRate);
  cfg.CCX2Control = ccx;
  // The transmit setting is filled only with 11n support, and stays zero otherwise. Each field is
  // masked to its width: MCS 7 bits, PhyMode 4 bits, EXTCHA 2 bits, the rest 1 bit.
  if (VOWLAPI.VOWL_Is80211NSupport() != 0) {
    TRANSMIT_SETTING ts;
    ts.word = 0;
    ts.BW = static_cast<ULONG>(m_nBW) & 1;
    ts.ShortGI = static_cast<ULONG>(m_nShortGI) & 1;
    ts.STBC = static_cast<ULONG>(m_nSTBC) & 1;
    ts.EXTCHA = static_cast<ULONG>(m_nExtCha) & 3;
    ts.MCS = static_cast<ULONG>(MCSTextToValue(MainTexts(), m_strMCS)) & 0x7F;
    ts.TRANSNO = 2;
    ts.PhyMode = phy & 0xF;
    ts.HTMODE = static_cast<ULONG>(m_nHTMode) & 1;
    ts.LEGACYMODE = 0;
    cfg.TransmitSetting = ts;
  }
  cfg.EnableTcpWindowSize = m_bTcpWindowSize;
  return VOWLAPI.VOWL_WriteAdvanceCfgData(cfg);
}

// Sends the same choices to the driver as one advance setting. Both regions go out as chosen,
// whatever their selectable flags. The CCX word is applied to the active profile last.
void TFrameAdvancedWireless::SetAdvanceOid() {
  m_strMCS = cBoxMCS->GetText();
  const CCX2_CONTROL ccx = PageCCXWord();
  const ULONG phy = WirelessModeToPhyMode(m_strWirelessMode);
  ADVANCE_OID oid;
  memset(&oid, 0, sizeof oid);
  oid.phyMode.HtMode = static_cast<UCHAR>(m_nHTMode);
  oid.phyMode.BW = static_cast<UCHAR>(m_nBW);
  oid.phyMode.SHORTGI = static_cast<UCHAR>(m_nShortGI);
  oid.phyMode.STBC = static_cast<UCHAR>(m_nSTBC);
  oid.phyMode.MCS = static_cast<UCHAR>(MCSTextToValue(MainTexts(), m_strMCS));
  oid.phyMode.PhyMode = phy;
  oid.bTXBurst = m_bTxBurst;
  oid.nBGProtection = static_cast<ULONG>(m_nBGProtection);
  oid.CountryRegIndex11BG = static_cast<ULONG>(m_n24GHzRegion);
  oid.CountryRegIndex11A = static_cast<ULONG>(m_n5GHzRegion);
  QueryRegions();
  VOWLAPI.VOWL_VerifyCountryRegion();
  oid.KXphyMode = phy;
  oid.nTXRate = static_cast<ULONG>(m_nTxRate);
  VOWLAPI.VOWL_SetAdvanceSetting(oid);

  // A profile bound to a BSSID roams nowhere: its CCX flag is 0.
  SetCCXInfoForActiveProfile(ccx);
}

void TFrameAdvancedWireless::ReconnectNative() {
  WLAN_STATUS status = QueryLinkStatus({1});
  // A connected link is dropped and reconnected to the same profile, SSID and connect mode, with
  // the types converted from their NDIS forms.
  if (status.status == VoStatus_Connected) {
    VOWLAPI.VOWL_WlanDisconnect();
    ULONG auth = 0, encrypt = 0, network = 0;
    VOWLAPI.VOWL_WlanConvertNdis2Dot11AuthType(status.authMode, &auth);
    VOWLAPI.VOWL_WlanConvertNdis2Dot11EncryptType(status.encryption, &encrypt);
    VOWLAPI.VOWL_WlanConvertNdis2Dot11NetworkType(status.networkType, &network);
    status.profileName[sizeof status.profileName - 1] = 0;
    DebugPrint(3, "[Stelvon] TFrameAdvancedWireless: reconnect \"%s\" network %u, auth %u, encryption %u\n",
               status.profileName, (unsigned)network, (unsigned)auth, (unsigned)encrypt);
    NDIS_802_11_SSID ssid;
    memset(&ssid, 0, sizeof ssid);
    ssid.SsidLength = status.ssidLength > 32 ? 32 : status.ssidLength;
    memcpy(ssid.Ssid, status.ssid, ssid.SsidLength);
    VOWLAPI.VOWL_WlanConnect(status.profileName, network, ssid, status.ConnectMode, auth, encrypt);
  } else {
    DebugPrint(3, "[Stelvon] wLanStatus.status is not VoStatus_Connected\n");
    BOOL wps = 0, wifiDirect = 0;
    VOWLAPI.VOWL_ReadWPSFlag(&wps);
    VOWLAPI.VOWL_ReadWifiDirectFlag(&wifiDirect);
    // Without a link, the main window's current profile is queued for connection when the WPS or
    // Wi-Fi Direct flag reads 0, or the mode is station with Wi-Fi Direct. bSetAdvance is cleared
    // on it first.
    if ((wps == 0 || wifiDirect == 0 || VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) && FormMain &&
        FormMain->m_pProfData) {
      FormMain->m_pProfData->bSetAdvance = 0;
      m_ActionItem.type = actionTypeProfile;
      m_ActionItem.data = FormMain->m_pProfData;
      FormMain->InsertAction(m_ActionItem);
    }
  }
  // With OS values from 12 and the access-point-client mode, the hosted network is restarted with
  // the stored configuration. This happens only when the library provides that function.
  if (VOWLAPI.VOWL_GetWinOS() >= 12 && VOWLAPI.VOWL_QueryOPMode() == OP_MODE_APCLIENT) {
    EXTAP_CONFIG ap;
    memset(&ap, 0, sizeof ap);
    VOWLAPI.VOWL_ReadExtAPConfig(&ap);
    if (VOWLAPI.VOWL_HostedNetworkStopUsingAndSetup && VOWLAPI.VOWL_HostedNetworkStopUsingAndSetup(ap) != 1)
      DebugPrint(3, "[Stelvon] Stop and Start Host Fail!\n");
  }
  // The scan timer fires once: its handler disables it, then asks the site survey for a rescan.
  TimerAdvancedScan->SetEnabled(true);
}

void TFrameAdvancedWireless::TimerAdvancedScanTimer(TObject*) {
  TimerAdvancedScan->SetEnabled(false);
  if (FormSiteSurvey) FormSiteSurvey->BtnSiteSurveyRescanClick(this);
}

void TFrameAdvancedWireless::OnApplyNowForXP() {
  WLANPROFILE* profile = FormMain ? FormMain->m_pProfData : nullptr;
  // This acts only when Apply started a reconnect and the main window has a current profile. The
  // 100 ms wait follows the disassociate.
  if (m_bReconnectPending == 1 && profile) {
    DebugPrint(3, "[Stelvon] OnApplyNowForXP:  Set OID_802_11_DISASSOCIATE\n");
    VOWLAPI.VOWL_Disassociate();
    Sleep(100);
    // When IsZeroConfig is not 2, a copy of the profile in m_pProfileBuf is queued rather than the
    // profile itself. A BSSID-bound profile is instead connected by the site survey after a
    // rescan.
    if (VOWLAPI.VOWL_IsZeroConfig() != 2) {
      m_ActionItem.type = actionTypeProfile;
      FormMain->CopyProfileData(m_pProfileBuf, profile);
      m_ActionItem.data = m_pProfileBuf;
      profile->bSetAdvance = 0;
      if (profile->bBssid != 0) {
        if (FormSiteSurvey) {
          FormSiteSurvey->m_bConnectAfterScan = 1;
          DebugPrint(3, "[Stelvon] Switch country region, do scan before connect BSSID!\n");
          FormSiteSurvey->BtnSiteSurveyRescanClick(this);
        }
      } else {
        FormMain->InsertAction(m_ActionItem);
      }
    } else {
      static const UCHAR kNoBssid[6] = {0, 0, 0, 0, 0, 0};
      // When IsZeroConfig is 2, a bound, non-zero BSSID is queued first, otherwise a non-empty
      // SSID. If neither applies, a 32-byte zeroed SSID is set and the driver's CCX word is
      // applied again.
      if (profile->bBssid != 0 && memcmp(profile->BSSID, kNoBssid, 6) != 0) {
        m_ActionItem.type = actionTypeBSSID;
        m_ActionItem.data = profile->BSSID;
        FormMain->InsertAction(m_ActionItem);
      } else if (profile->bBssid == 0 && profile->SSID.SsidLength != 0) {
        m_ActionItem.type = actionTypeSSID;
        m_ActionItem.data = &profile->SSID;
        FormMain->InsertAction(m_ActionItem);
      } else {
        NDIS_802_11_SSID none;
        memset(&none, 0, sizeof none);
        none.SsidLength = 32;
        VOWLAPI.VOWL_SetSSID(none);
        CCX2_CONTROL ccx;
        ccx.word = 0;
        if (VOWLAPI.VOWL_ReadCCX2Cont(&ccx) != 0) VOWLAPI.VOWL_SetCCXInfo(1, ccx);
      }
    }
  }
  // The profile editor's ad-hoc mode is refreshed after every Apply that reaches here, whether or
  // not a reconnect ran.
  if (FormProfileEdit) FormProfileEdit->QueryAdhocMode(FormProfileEdit->m_nAdhocMode);
}
