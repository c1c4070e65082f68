// TFormAdvanced: the access point's advanced settings (no forwarding among wireless
// clients, beacon interval, transmit power, idle time) on its one page TFrameAdvanced.
// Apply stores and applies them with the rest of the stored configuration unchanged.
#pragma once

#include <cstdint>

#include "ApFormBase.h"
#include "ApLib.h"
#include "FrameBase.h"
#include "vcl.h"

class TVoImage;

class TFrameAdvanced : public TFrameBase {
 public:
  using ThisClass = TFrameAdvanced;
  explicit TFrameAdvanced(TComponent* AOwner);
  void OnEnterPage() override;
  void OnClickNoForwarding(TObject* Sender);
  void OnChangeBeaconInterval(TObject* Sender);
  void OnSelectTxPower(TObject* Sender);
  void OnChangeIdleTime(TObject* Sender);
  void OnClickApply(TObject* Sender);

  TCheckBox* chBoxNoForward;
  TLabel* lblBeaconIntervalTxt;
  TLabel* lbTxPowerTxt;
  TLabel* lbIdleTimeTxt;
  TEdit* editBeaconInterval;
  TComboBox* cbBoxTxPower;
  TEdit* editIdleTime;
  TButton* BtnApply;
};

class TFormAdvanced : public TFormBase {
 public:
  using ThisClass = TFormAdvanced;
  explicit TFormAdvanced(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  // The four settings from the stored configuration; false (fields unchanged) when it
  // cannot be read.
  bool ReadConfigFromRegistry();
  // The four settings into the stored configuration read afresh, stored and applied; false
  // (nothing written, the user told) when that read fails.
  bool WriteConfigToRegistryAndSetOid();

  TVoImage* SysBtnClose;
  TFrameAdvanced* FrameAdvanced;

  int32_t m_bNoForwarding = 0;
  int32_t m_nBeaconInterval = 0;
  int32_t m_nTxPower = 0;
  int32_t m_nIdleTime = 0;
  AP_CONFIG_DATA* pApConfigData = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
};

extern TFormAdvanced* FormAdvanced;
