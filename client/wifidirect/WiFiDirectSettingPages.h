// The five pages of the Wi-Fi Direct settings wizard: device name, WPS method, advanced,
// save profile and autonomous group owner.  Each reads the wizard's action and writes the
// wizard's record through the one wizard window.
#pragma once

#include <cstdint>
#include <string>

#include "FrameBase.h"
#include "vcl.h"

class TFrameWiFiDirectSettingDeviceName : public TFrameBase {
 public:
  using ThisClass = TFrameWiFiDirectSettingDeviceName;
  explicit TFrameWiFiDirectSettingDeviceName(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;

  TRadioGroup* rGrpDeviceName;
  TEdit* editDeviceName;
  std::string m_strComputerName;
};

class TFrameWiFiDirectSettingWPS : public TFrameBase {
 public:
  using ThisClass = TFrameWiFiDirectSettingWPS;
  explicit TFrameWiFiDirectSettingWPS(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void ArrangeResource();

  void rBtnPBCClick(TObject* Sender);
  void rBtnPIN_UserSpecClick(TObject* Sender);
  void rBtnPIN_RegSpecClick(TObject* Sender);
  void BtnRenewClick(TObject* Sender);
  // An error text for a PIN the driver would not take, empty when it is acceptable.
  std::string CheckEditPinCode(const std::string& pin, BOOL bChecksum);

  TLabel* lblWPSMethodText;
  TRadioButton* rBtnPBC;
  TRadioButton* rBtnPIN_RegSpec;
  TRadioButton* rBtnPIN_UserSpec;
  TLabel* lblPinCodeText;
  TEdit* editPinCode;
  TButton* BtnRenew;
  TRadioButton* rBtnPIN_Default;
  // Below the PIN on a request's page (a PIN shown for a device that asked for one, a
  // peer's connection request): who asked, and how many requests wait behind it.
  TLabel* lblPinRequest;

  std::string m_strTempPinCode;
  uint32_t m_ulWPSType = 0;
  uint32_t m_ulPin = 0;
  uint32_t m_WpsCapability = 0;

  // Hands pin to the driver as the PIN shown to the device that asked for one (for its request
  // alone); true when it took it.  A refusal is told.
  bool AnnounceDisplayPin(uint32_t pin);
  // Says on a request's page whose request it is and how many wait (the wizard's m_strAsker
  // and m_nRequestsWaiting); hidden on other pages.
  void ShowRequester();

 private:
  void Check(TRadioButton* button);
  // Whether the skin lets the requester's label show (its visibility flag).
  bool pinRequestInSkin_ = true;
};

class TFrameWiFiDirectSettingAdvanced : public TFrameBase {
 public:
  using ThisClass = TFrameWiFiDirectSettingAdvanced;
  explicit TFrameWiFiDirectSettingAdvanced(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void ArrangeResource();

  TLabel* lblSSIDText;
  TEdit* editSSID;
  TLabel* lblIntentIndexText;
  TEdit* editIntentIndex;
  TLabel* lblListeningChannelText;
  TComboBox* cboxListeningChannel;

  int32_t m_nIntentIndex = 0;
  std::string m_strListenChannel;
};

class TFrameWiFiDirectSettingSaveProfile : public TFrameBase {
 public:
  using ThisClass = TFrameWiFiDirectSettingSaveProfile;
  explicit TFrameWiFiDirectSettingSaveProfile(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void ArrangeResource();

  TLabel* lblOperatingChannelText;
  TComboBox* cboxOperatingChannel;
  TCheckBox* chBoxSaveProfile;
  TLabel* lblProfileNameText;
  TEdit* editProfileName;

  std::string m_strOperatingChannel;
};

class TFrameWiFiDirectSettingAutonomousGO : public TFrameBase {
 public:
  using ThisClass = TFrameWiFiDirectSettingAutonomousGO;
  explicit TFrameWiFiDirectSettingAutonomousGO(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void ArrangeResource();
  // Whether the pass phrase in the edit is acceptable (after a message when not).
  bool CheckPassphrase();

  TLabel* lblEnableAutonomousGO;
  TLabel* lblSecurityText;
  TLabel* lblSecurity;
  TLabel* lblPreshedKeyText;
  TEdit* editlPreshedKey;

  std::string m_strPassphrase;
};
