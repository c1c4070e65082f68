// TFormConfigAP: the access-point configuration wizard and its five pages (network name
// and band, country region and channel, security, WEP key, pre-shared key).  The wizard
// holds a working copy of the stored configuration; the pages edit it and the last page's
// Next stores and applies the whole configuration.
#pragma once

#include <cstdint>
#include <string>

#include "ApFormBase.h"
#include "ApLib.h"
#include "FrameBase.h"
#include "vcl.h"

class TVoImage;

class TFrameConfigAPWireless : public TFrameBase {
 public:
  using ThisClass = TFrameConfigAPWireless;
  explicit TFrameConfigAPWireless(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void OnSelectWirelessMode(TObject* Sender);
  void OnChangeSSID(TObject* Sender);
  void OnClickHideSSID(TObject* Sender);

  TLabel* lblSSIDTxt;
  TLabel* lblWirelessModeTxt;
  TComboBox* cbBoxWirelessMode;
  TEdit* editSSID;
  TCheckBox* chBoxHideSSID;
};

class TFrameConfigAPCountryRegion : public TFrameBase {
 public:
  using ThisClass = TFrameConfigAPCountryRegion;
  explicit TFrameConfigAPCountryRegion(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void OnSelect24GCountryRegion(TObject* Sender);
  void OnSelect5GCountryRegion(TObject* Sender);
  void OnSelectChannel(TObject* Sender);
  void OnClickAllowBW40(TObject* Sender);
  // The 40 MHz partner of a channel in a band (0 2.4 GHz, 1 5 GHz), or -1.
  int32_t GetPartnerChannel(int32_t band, int32_t channel);

  TGroupBox* gbCountryRegion;
  TLabel* lbl24GTxt;
  TComboBox* cbBox24G;
  TLabel* lbl5GTxt;
  TComboBox* cbBox5G;
  TLabel* lblChannelTxt;
  TComboBox* cbBoxChannel;
  TCheckBox* chBoxAllowBW40;

  uint8_t m_Channels24[32] = {};
  uint8_t m_Channels5[32] = {};
  uint32_t m_nCount24 = 0;
  uint32_t m_nCount5 = 0;
  int32_t m_bCustom24 = 0;
  int32_t m_bCustom5 = 0;
  uint32_t m_nRegionLimits = 0;
  BOOL m_bRegionBox24 = 1;
  BOOL m_bRegionBox5 = 1;
  int32_t m_bRememberedBW40 = 0;
  int32_t m_bBW40ForcedOff = 0;

 private:
  void FillRegionBoxes();
  void QueryChannels();
  void FillChannelBox();
  void KeepSelectedChannel(int32_t band);
  bool IsBW40Allowed(int32_t band, int32_t channel);
};

class TFrameConfigAPSecurity : public TFrameBase {
 public:
  using ThisClass = TFrameConfigAPSecurity;
  explicit TFrameConfigAPSecurity(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void OnSelectAuthen(TObject* Sender);
  void OnSelectEncrypt(TObject* Sender);

  TLabel* lblAuthenticationTxt;
  TLabel* lblEncryptionTxt;
  TComboBox* cbBoxAuthentication;
  TComboBox* cbBoxEncryption;

 private:
  void FillEncryption(int32_t authentication);
};

class TFrameConfigAPKey : public TFrameBase {
 public:
  using ThisClass = TFrameConfigAPKey;
  explicit TFrameConfigAPKey(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void OnSelectDefaultTxKey(TObject* Sender);
  void OnSelectKeyFormat(TObject* Sender);
  void OnChangeWEPKey(TObject* Sender);
  void OnClickShowPassword(TObject* Sender);
  bool CheckKeyIfInvalid();

  TLabel* lblKeyIdxTxt;
  TLabel* lblKeyFormatTxt;
  TLabel* lblWEPKeyTxt;
  TComboBox* cbBoxKeyIdx;
  TComboBox* cbBoxKeyFormat;
  TEdit* editWEPKey;
  TCheckBox* chBoxShowPassword;
};

class TFrameConfigAPPSK : public TFrameBase {
 public:
  using ThisClass = TFrameConfigAPPSK;
  explicit TFrameConfigAPPSK(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void OnChangePSKKey(TObject* Sender);
  void OnChangeGroupKeyInterval(TObject* Sender);
  void OnClickRekeyMethod(TObject* Sender);
  void OnClickShowPassword(TObject* Sender);

  TLabel* lblPSKKeyTxt;
  TLabel* lblGroupKeyIntervalTxt;
  TEdit* editPSKKey;
  TCheckBox* chBoxShowPassword;
  TEdit* editGroupKeyInterval;
  TButton* BtnGroupKeyIntervalUnit;
};

class TFormConfigAP : public TFormBase {
 public:
  using ThisClass = TFormConfigAP;
  explicit TFormConfigAP(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  void BtnConfigAPCancelClick(TObject* Sender);
  void BtnConfigAPBackClick(TObject* Sender);
  void BtnConfigAPNextClick(TObject* Sender);
  // Working copy from the stored configuration; false (working copy unchanged) when the
  // library cannot read it.
  bool ReadConfigFromRegistry();
  // Working copy into the records, stored and applied, main window updated; false (nothing
  // written, the user told) when the stored configuration cannot be read first.
  bool WriteConfigToRegistry();

  TVoImage* SysBtnClose;
  TVoImage* BtnConfigAPCancel;
  TVoImage* BtnConfigAPBack;
  TVoImage* BtnConfigAPNext;
  TFrameConfigAPWireless* FrameConfigAPWireless;
  TFrameConfigAPCountryRegion* FrameConfigAPCountryRegion;
  TFrameConfigAPSecurity* FrameConfigAPSecurity;
  TFrameConfigAPKey* FrameConfigAPKey;
  TFrameConfigAPPSK* FrameConfigAPPSK;

  // Wizard fields (the working copy).
  std::string m_strSSID;
  int32_t m_bHideSSID = 0;
  int32_t m_nWirelessMode = 0;
  int32_t m_nCountryRegion = 0;
  int32_t m_nCountryRegionABand = 0;
  int32_t m_nChannel = 0;
  int32_t m_bBW40 = 0;
  int32_t m_nAuthentication = 0;
  int32_t m_nEncryption = 0;
  int32_t m_nDefaultKey = 0;
  int32_t m_nKeyType[4] = {};
  std::string m_strWEPKey[4];
  std::string m_strPSKKey;
  int32_t m_nRekeyInterval = 0;
  int32_t m_nRekeyMethod = 0;
  AP_WLAN_STATUS* pApWlanStatus = nullptr;
  AP_CONFIG_DATA* pApConfigData = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
};

extern TFormConfigAP* FormConfigAP;

// The companion record rebuilt from the configuration; the rekey words only on the wizard's
// write.
void ApRebuildConfigExtra(const AP_CONFIG_DATA& config, AP_CONFIG_EXTRA& extra, bool withRekey);
// A language text with its first "%d" replaced by the number; every other '%' stays.
std::string ApFormatFirstNumber(const std::string& text, int number);
