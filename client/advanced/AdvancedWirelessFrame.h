// TFrameAdvancedWireless: the wireless page of the advanced-settings window.  It shows
// and edits the adapter's advanced radio settings (wireless mode, the region of each band,
// B/G protection, transmit rate, TX burst, TCP window size, fast roaming and its threshold,
// the authentication-status display and the 802.11n settings), reloads them from the
// driver library each time it is entered, and stores and applies them with Apply, with a
// reconnect when the mode or a region changed.
//
//   AdvancedWirelessFrame.cpp   creation, entering the page, the loaders, the display rules
//   AdvancedWirelessApply.cpp   the handlers that record choices, the checks and the apply
//   AdvancedWirelessTables.cpp  the lists and conversions
#pragma once

#include <cstdint>
#include <string>

#include "FrameBase.h"
#include "MainForm.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFrameAdvancedWireless : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedWireless;
  explicit TFrameAdvancedWireless(TComponent* AOwner);
  ~TFrameAdvancedWireless() override;

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }

  // ---- Loading and display ----------------------------------------------------------------
  void cBoxWirelessModeChange(TObject* Sender);
  void LoadAdvanceConfig();
  void LoadCurrentSettings();
  void ApplyHTRule(bool bShowHT, ULONG phyMode);
  void TimerAdvancedEnable80211NTimer(TObject* Sender);

  // ---- Conversions that depend on the adapter and the page's 802.11n box ------------------
  std::string PhyModeToWirelessMode(ULONG phyMode);
  ULONG WirelessModeToPhyMode(const std::string& text);

  // ---- Recording choices, checks and apply ------------------------------------------------
  void cBoxBGProtectionChange(TObject* Sender);
  void cBoxTxRateChange(TObject* Sender);
  void cBox24GHzChange(TObject* Sender);
  void chBoxTXBurstClick(TObject* Sender);
  void chBoxTCPWindowSizeClick(TObject* Sender);
  void chBoxFastRoamingClick(TObject* Sender);
  void chBoxAuthenticationStatusClick(TObject* Sender);
  void chBox11NModeClick(TObject* Sender);
  void rBtnHTModeMMClick(TObject* Sender);
  void rBtnHTModeGFClick(TObject* Sender);
  void rBtnBW20Click(TObject* Sender);
  void rBtnBWAutoClick(TObject* Sender);
  void rBtnGILongClick(TObject* Sender);
  void rBtnGIAutoClick(TObject* Sender);
  void rBtnSTBCNoneClick(TObject* Sender);
  void rBtnSTBCAutoClick(TObject* Sender);
  void BtnApplyClick(TObject* Sender);
  void TimerAdvancedScanTimer(TObject* Sender);
  // The library's answer to VOWL_WriteAdvanceCfgData (1: stored).
  int SaveAdvanceConfig();
  void SetAdvanceOid();
  void OnApplyNowForXP();
  // The reconnect of operating-system codes 10 and above (part of the apply).
  void ReconnectNative();

  // ---- Controls ---------------------------------------------------------------------------
  TLabel* lblWirelessModeTxt;
  TComboBox* cBoxWirelessMode;
  TGroupBox* grpCountryRegion;
  TLabel* lbl24GHzTxt;
  TComboBox* cBox24GHz;
  TLabel* lbl5GHzTxt;
  TComboBox* cBox5GHz;
  TLabel* lblBGProtectionTxt;
  TComboBox* cBoxBGProtection;
  TLabel* lblTxRateTxt;
  TComboBox* cBoxTxRate;
  TCheckBox* chBoxTXBurst;
  TCheckBox* chBoxTCPWindowSize;
  TCheckBox* chBoxFastRoaming;
  TEdit* editDbm;
  TLabel* lblDbmTxt;
  TCheckBox* chBoxAuthenticationStatus;
  TCheckBox* chBox11NMode;
  TPanel* panelHTSettings;
  TLabel* lblHTPhyModeTxt;
  TPanel* panelHTMode;
  TLabel* lblHTModeTxt;
  TRadioButton* rBtnHTModeMM;
  TRadioButton* rBtnHTModeGF;
  TPanel* panelBW;
  TLabel* lblBWTxt;
  TRadioButton* rBtnBW20;
  TRadioButton* rBtnBWAuto;
  TPanel* panelGI;
  TLabel* lblGITxt;
  TRadioButton* rBtnGILong;
  TRadioButton* rBtnGIAuto;
  TPanel* panelSTBC;
  TLabel* lblSTBCTxt;
  TRadioButton* rBtnSTBCNone;
  TRadioButton* rBtnSTBCAuto;
  TLabel* lblMCSTxt;
  TComboBox* cBoxMCS;
  TButton* BtnApply;
  TTimer* TimerAdvancedScan;
  TTimer* TimerAdvancedEnable80211N;

  // ---- Page state -------------------------------------------------------------------------
  WLANPROFILE* m_pProfileBuf = nullptr;
  std::string m_strWirelessMode;
  std::string m_strLastWirelessMode;
  int32_t m_nWirelessMode = 0;
  int32_t m_n24GHzRegion = 0;
  int32_t m_n5GHzRegion = 0;
  int32_t m_nSavedWirelessMode = 0;
  int32_t m_nSaved24GHzRegion = 0;
  int32_t m_nSaved5GHzRegion = 0;
  ULONG m_ulCountryRegion = 0;
  BOOL m_b5GHzRegionSelectable = 1;
  BOOL m_b24GHzRegionSelectable = 1;
  int32_t m_nBGProtection = 0;
  int32_t m_nTxRate = 0;
  int32_t m_bTxBurst = 0;
  int32_t m_bTcpWindowSize = 0;
  int32_t m_bShowAuthStatus = 0;
  int32_t m_bFastRoaming = 0;
  int32_t m_nDbm = -70;
  int32_t m_nHTMode = 0;
  int32_t m_nBW = 0;
  int32_t m_nShortGI = 0;
  int32_t m_nSTBC = 0;
  int32_t m_nExtCha = 0;
  std::string m_strMCS;
  int32_t m_bForceReconnect = 0;
  int32_t m_bReconnectPending = 0;
  // The connection action of the last reconnecting apply (type and data); on older systems
  // the site survey queues it after its next successful scan when the page asked for a scan
  // first (m_bConnectAfterScan).
  ACTION_ITEM m_ActionItem{};

 private:
  TLabel* MakeLabel(TWinControl* parent, const char* name, int left, int top);
  TComboBox* MakeList(TWinControl* parent, const char* name, int left, int top, int width);
  TCheckBox* MakeCheck(const char* name, int top, void (TFrameAdvancedWireless::*click)(TObject*));
  TRadioButton* MakeRadio(TPanel* parent, const char* name, int left,
                          void (TFrameAdvancedWireless::*click)(TObject*));
  TPanel* MakeLinePanel(const char* name, int top);
  // Fills the rate list for a PHY mode (the OFDM list for 5 GHz only).
  void FillTxRateList(ULONG phyMode);
  // Shows or hides the B/G protection label and list by the settings and the adapter.
  void ShowBGProtection();
  // Selects the item whose number is `number`; item 0 when none has it (`orFirst`).
  static void SelectByNumber(TComboBox* list, int32_t number, bool orFirst);
  // The number of the selected item, 0 without a selection.
  static int32_t SelectedNumber(TComboBox* list);
  // The CCX word as the driver reports it, with the page's fast-roaming choice.
  CCX2_CONTROL PageCCXWord();
  // The selectable-region flags and region value, read from the driver.
  void QueryRegions();
};
