// The profile editor's basic pages: wireless (name, SSID, network type, ad hoc channel),
// security (authentication and encryption), keys (WEP keys or pre-shared key) and advanced
// (transmit power, thresholds, preamble, power save, diagnostics).  A page keeps no profile
// settings of its own: it shows and writes the members of its editor.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFormProfileEdit;

// The base of the editor's pages: each knows its editor (its owner).
class TFrameProfileEditPage : public TFrameBase {
 public:
  using ThisClass = TFrameProfileEditPage;
  explicit TFrameProfileEditPage(TComponent* AOwner, const char* name);
  TFormProfileEdit* Editor() const { return m_pEditor; }

 protected:
  TLabel* MakeLabel(const char* name, int left, int top, const std::string& text);
  TComboBox* MakeCombo(const char* name, int left, int top, int width, TComboBoxStyle style);
  TEdit* MakeEdit(const char* name, int left, int top, int width);
  TCheckBox* MakeCheck(const char* name, int left, int top, int width, const std::string& text);
  TRadioButton* MakeRadio(const char* name, int left, int top, int width, const std::string& text);
  TPanel* MakePanel(const char* name, int left, int top, int width, int height);
  // Controls go on this parent (the page, or a panel while one is filled).
  TWinControl* m_pPlace = this;

 private:
  TFormProfileEdit* m_pEditor;
};

class TFrameProfileEditWireless : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWireless;
  explicit TFrameProfileEditWireless(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void rBtnInfrastructureClick(TObject* Sender);
  void rBtnAdHocClick(TObject* Sender);
  void editProfileNameKeyPress(TObject* Sender, char& Key);
  void StoreWirelessPage();

  TLabel* lblProfileNameText;
  TEdit* editProfileName;
  TLabel* lblSSIDText;
  TComboBox* cboxSSID;
  TLabel* lblNetworkTypeText;
  TRadioButton* rBtnInfrastructure;
  TRadioButton* rBtnAdHoc;
  TLabel* lblChannelText;
  TComboBox* cboxChannel;

 private:
  void ShowChannel(bool show);
  // The user's choice of network type (1 infrastructure, 0 ad hoc).
  void NetworkTypeChosen(int32_t type);
};

class TFrameProfileEditSecurity : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditSecurity;
  explicit TFrameProfileEditSecurity(TComponent* AOwner);

  void OnEnterPage() override;
  // Unchecks the single-sign-on page's persistent-connection boxes when the chosen
  // combination may not use them; always true.
  bool OnLeavePage() override;
  // Rebuilds the encryption list for the selected authentication.
  void cboxAuthenticationChange(TObject* Sender);
  void StoreSecurityPage();

  TLabel* lblAuthenModeTxt;
  TLabel* lblEncryptionTxt;
  TComboBox* cboxAuthentication;
  TComboBox* cboxEncryption;
};

class TFrameProfileEditKey : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditKey;
  explicit TFrameProfileEditKey(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void cboxDefaultTxKeyChange(TObject* Sender);
  void cboxWEPKeyFormatChange(TObject* Sender);
  void cBoxPSKKeyFormatChange(TObject* Sender);
  void chboxShowPasswordClick(TObject* Sender);
  // Copies the keys into the editor and runs its key check.
  bool StoreKeyPage();
  // The WEP key edit of key n (1..4; any other value gives key 1).
  TEdit* WepKeyEdit(int n) const;

  TPanel* PanelPSK;
  TLabel* lblPSKeyText;
  TEdit* editPSKey;
  TLabel* lblPSKKeyFormatText;
  TComboBox* cBoxPSKKeyFormat;
  TPanel* PanelWEP;
  TLabel* lblDefaultTxKeyText;
  TComboBox* cboxDefaultTxKey;
  TLabel* lblWEPKeyFormatText;
  TComboBox* cboxWEPKeyFormat;
  TLabel* lblWEPKeyText;
  TEdit* editWEPKey1;
  TEdit* editWEPKey2;
  TEdit* editWEPKey3;
  TEdit* editWEPKey4;
  TCheckBox* chboxShowPassword;
};

class TFrameProfileEditAdvanced : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditAdvanced;
  explicit TFrameProfileEditAdvanced(TComponent* AOwner);

  void OnEnterPage() override;
  // Copies the controls into the editor; always true.
  bool OnLeavePage() override;
  void chboxRTSClick(TObject* Sender);
  void chboxFragmentClick(TObject* Sender);
  void trackBarRTSChange(TObject* Sender);
  void trackBarFragmentChange(TObject* Sender);
  void rBtnCAMClick(TObject* Sender);
  void rBtnPSMClick(TObject* Sender);

  TLabel* lblTxPowerTxt;
  TComboBox* cboxTxPower;
  TCheckBox* chboxRTS;
  TTrackBar* trackBarRTS;
  TLabel* lblRTS;
  TCheckBox* chboxFragment;
  TTrackBar* trackBarFragment;
  TLabel* lblFragment;
  TCheckBox* chBoxDiagnosticCapability;
  TPanel* PanelAdHoc;
  TLabel* lblPreambleTxt;
  TComboBox* cboxPreamble;
  TPanel* PanelInfrastructure;
  TLabel* lblPowerSave;
  TRadioButton* rBtnCAM;
  TRadioButton* rBtnPSM;
};
