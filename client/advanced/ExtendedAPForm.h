// TFormExtendedAP (global FormExtendedAP): the client's view of its soft access point, a
// skinned satellite window below the main window with two pages: the stored configuration
// (name, key, station limit, the interface's address; Apply stores it and sets the hosted
// network up) and the stations (the soft access point's BSSID and its associated stations,
// refreshed every 2 seconds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FormBase.h"
#include "FrameBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFrameExtendedAPConfig : public TFrameBase {
 public:
  using ThisClass = TFrameExtendedAPConfig;
  explicit TFrameExtendedAPConfig(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void chboxShowPasswordClick(TObject* Sender);
  void BtnApplyClick(TObject* Sender);
  // Shows the stored configuration; a failed read leaves the controls as they are.
  void LoadExtAPConfig();
  // The input check, with its messages; true when the input may be applied.
  bool CheckExtAPInput();
  int SaveExtAPConfig();  // the library's answer (1: stored)
  // The record of the page's values (from zero).
  _EXTAP_CONFIG BuildExtAPConfig() const;
  // The address refresh of the window's timer.
  void RefreshIPAddress();

  TLabel* lblSSIDText;
  TLabel* lblClientNumberText;
  TLabel* lblAuthenticationText;
  TLabel* lblEncryptionText;
  TLabel* lblPSKKeyText;
  TLabel* lblIPAddressText;
  TLabel* lblIPAddress;
  TEdit* editSSID;
  TEdit* editClientNumber;
  TEdit* editPSKKey;
  TComboBox* cBoxAuthentication;
  TComboBox* cBoxEncryption;
  TCheckBox* chboxShowPassword;
  TButton* BtnApply;

  std::string m_strSSID;
  std::string m_strKey;
  std::string m_strOption = "1";
  std::string m_strMaxClients = "20";
  std::string m_strIPAddress;
};

// One associated station of the station page.
struct TExtAPMacEntry {
  UCHAR mac[6];
  ULONG authState;
};

class TFrameExtendedAPMacTable : public TFrameBase {
 public:
  using ThisClass = TFrameExtendedAPMacTable;
  explicit TFrameExtendedAPMacTable(TComponent* AOwner);
  ~TFrameExtendedAPMacTable() override;

  void OnEnterPage() override;
  bool OnLeavePage() override;
  void RefreshMacTable();
  void FillMacList();

  TLabel* lblBSSIDText;
  TLabel* lblBSSID;
  TLabel* lblMacTableText;
  TListView* lvMacList;

  std::vector<TExtAPMacEntry*> m_MacList;
  std::string m_strBSSID;

 private:
  // Empties the list view first (its rows point at the entries), then frees the entries.
  void FreeEntries();
};

class TFormExtendedAP : public TFormBase {
 public:
  using ThisClass = TFormExtendedAP;
  explicit TFormExtendedAP(TComponent* AOwner);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void TabBtnConfigClick(TObject* Sender);
  void TabBtnMacTableClick(TObject* Sender);
  // Hides the window.
  void SysBtnCloseClick(TObject* Sender);
  void TimerExtAPIPAddressTimer(TObject* Sender);
  void TimerExtAPMacTableTimer(TObject* Sender);

  TTimer* TimerExtAPIPAddress;
  TTimer* TimerExtAPMacTable;
  TFrameExtendedAPConfig* FrameExtendedAPConfig;
  TFrameExtendedAPMacTable* FrameExtendedAPMacTable;
  TVoImage* SysBtnClose;
  TVoImage* TabBtnConfig;
  TVoImage* TabBtnMacTable;
};

extern TFormExtendedAP* FormExtendedAP;
