// TFormSiteSurvey (global FormSiteSurvey): the site-survey window.  It lists the networks
// the adapter found, sorts them by name, channel or signal, shows the details of the
// selected one and marks the one the adapter is connected to.  It asks the driver library
// for a scan, learns from the library's callback (on the library's thread) that the scan
// has finished, polls for that every 2 s, reads the scan list, merges it into the kept scan
// list and refills the list.  The window is created at start-up and keeps scanning and
// polling while it is hidden.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "FormBase.h"
#include "MainForm.h"
#include "ProfileEditForm.h"
#include "SiteSurveyList.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormSiteSurvey : public TFormBase {
 public:
  using ThisClass = TFormSiteSurvey;
  explicit TFormSiteSurvey(TComponent* AOwner);
  ~TFormSiteSurvey() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);

  // Starts a scan (or, on older systems under the system's own configuration, reads the
  // list at once), then updates the buttons.
  void BtnSiteSurveyRescanClick(TObject* Sender);
  // Reads the scan list now, merges it into the kept list and refills the rows.
  void ForceUpdateBssidList();
  // Rebuilds the items and rows from the kept scan list.
  void RefreshApList();
  // One-shot rescan in 3 s.
  void StartRescanTimer();
  // Empties the list and adds the placeholder row (empty caption, no picture).
  void ClearApList();
  // Disables TimerReScanOn and closes the window.
  void SysBtnCloseClick(TObject* Sender);
  void OnSortBySSID(TObject* Sender);
  void OnSortByChannel(TObject* Sender);
  void OnSortBySignal(TObject* Sender);
  void TimerSiteSurveyTimer(TObject* Sender);
  void TimerReScanOnTimer(TObject* Sender);
  void lvApListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
  // Enables and disables the three buttons and sets the caption by the scan and radio state
  // and the selected network's security.
  void ButtonShowHide();
  // Marks the row of the network the adapter is connected to; rescans when that network is
  // missing from the list for seven ticks.
  void UpdateConnectStatus();
  // Builds the immediate-connection profile of the chosen network and queues it
  // (SiteSurveyConnect.cpp).
  void LoadProfile();

  // Sorts m_pBssidList in the current order.
  void SortBssidList();
  // Fills the list view from m_pApList.
  void FillAPList();

  TVoImage* BtnSiteSurveyRescan;
  TVoImage* BtnSiteSurveyAdd2Prof;
  TVoImage* BtnSiteSurveyConnect;
  TVoImage* SysBtnClose;
  TListView* lvApList;
  TGroupBox* grpBoxApDetailInfo;
  TLabel* lblSSIDText;
  TLabel* lblSSID;
  TLabel* lblMACAddressText;
  TLabel* lblMACAddress;
  TLabel* lblAuthenticationText;
  TLabel* lblAuthentication;
  TLabel* lblEncryptionText;
  TLabel* lblEncryption;
  TTimer* TimerSiteSurvey;
  TTimer* TimerReScanOn;
  TImageList* ImageAPList;
  TPopupMenu* SortByPopupMenu;
  TMenuItem* ID_TRAY_SSID;
  TMenuItem* ID_TRAY_CHANNEL;
  TMenuItem* ID_TRAY_SIGNAL;

  // The scan list: a 32-bit entry count followed by the entries; m_nBssidListSize bytes
  // (0x8000 before generation 7, else 0x10000).
  BYTE* m_pBssidList = nullptr;
  uint32_t m_nBssidListSize = VO_REPOSIT_SIZE;
  // One item per row, in row order; each row's data is its item.
  std::vector<_SITE_SURVEY_INFO_EX*> m_pApList;
  _SITE_SURVEY_INFO_EX* m_pSelectedItem = nullptr;
  int m_nSelectedIndex = -1;
  // Copy of the selected row's scan entry (empty when none).
  std::vector<BYTE> m_pSelectedBss;
  int m_nSortMode = SurveySortSSID;
  int32_t m_bRescan = 0;
  int32_t m_bFillingList = 0;
  int32_t m_bConnectAfterScan = 0;
  int32_t m_nLastWapiConnecting = 0;
  int32_t m_nButtonsTraced = -1;  // the buttons' state last traced (-1: none yet)
  uint32_t m_nSecurityType = 0;
  uint32_t m_nInfrastructureMode = 1;
  // Ticks a connected network has been missing from the list (0..6).
  static int32_t m_nRescanCount;

  // The connection item prepared by the connect code; the main window queues it.
  ACTION_ITEM m_ActionItem{};

  // Connect and Add to profile (SiteSurveyConnect.cpp).
  // Connect button and a double click on a row: joins an open network at once, opens the
  // profile editor at its security page for a secured one; a network that hides its name
  // is first given one through the hidden-network prompt.
  void BtnSiteSurveyConnectClick(TObject* Sender);
  // Opens the profile editor for a new stored profile from the selected network.
  void BtnSiteSurveyAdd2ProfClick(TObject* Sender);
  // The editor opened by Connect has been finished: its security settings build the
  // connection profile, which is queued without being stored.
  void SecurityConnection();
  void ResetConnectSettings();
  int32_t m_bSecurity = 0;
  std::string m_strCipher;
  // The profile being built (zero-filled by Connect); the queued action points at it.
  WLANPROFILE* m_pProfile = nullptr;
  uint32_t m_enumAuthenMode = 0, m_enumEncryStatus = 0;
  uint32_t m_nUIAuthMode = 0, m_nUIEncryption = 0;
  uint32_t m_nDefaultKeyIndex = 1;
  _WPA_INFO m_wpaInfo;
  uint32_t m_nWepKeyType[4]{};
  char m_chWepKey[4][64]{};
  uint32_t m_nPskKeyType = 0;
  std::string m_strPskKey, m_strUserCertPath, m_strASCertPath;
  NDIS_802_11_SSID m_Ssid{};
  int32_t m_bHiddenSsid = 0;

 private:
  // VOWL_SiteSurveyQuery into m_pBssidList.  A buffer too short for the whole list (-10) that
  // still holds whole entries counts as a success: as many networks as it holds are shown.
  int QueryBssidList();
  void ReleaseItems();
  void SetButtonEnabled(TVoImage* button, bool enabled);
  // The offsets of the well-formed entries of m_pBssidList, one per row.
  std::vector<size_t> m_rowEntries;
  // The network (address and name) the user selected last, which FillAPList selects again
  // while it is listed; empty: none (the first row is selected).
  std::string m_strChosenNetwork;
  std::string NetworkKeyOfRow(int row) const;
};

extern TFormSiteSurvey* FormSiteSurvey;

// The scan has finished: set by the scan-finished callback on the library's thread, read
// and cleared on the user-interface thread.
extern std::atomic<int32_t> m_bSurveyComplete;
// The site survey's scan-finished callback.
void FuncScanFinished();
