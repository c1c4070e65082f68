// The profile editor's WPS pages: the method page (access point, push button or PIN,
// external registrar), the PIN page (PIN, enrollee or registrar), the registrar profile
// page, the connect page and the external-registrar profile page.  The pages write the
// editor's WPS members; the engine (WpsEngine.h) runs the exchange.
#pragma once

#include <cstdint>
#include <vector>

#include "ProfileEditPages.h"
#include "VoWLAPI.h"

class TFrameProfileEditWPS : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPS;
  explicit TFrameProfileEditWPS(TComponent* AOwner);

  void OnEnterPage() override;
  // Refuses to be left for a PIN run on a chosen access point when none is chosen.
  bool OnLeavePage() override;
  void cboxSSIDChange(TObject* Sender);
  void rBtnPBCClick(TObject* Sender);
  void rBtnPINClick(TObject* Sender);
  void chBoxAutoClick(TObject* Sender);
  void chBoxAssociateIEClick(TObject* Sender);
  void chBoxProbeIEClick(TObject* Sender);
  void OnClickExtReg(TObject* Sender);

  TLabel* lblWPSApListText;
  TComboBox* cboxSSID;
  TCheckBox* chBoxAuto;
  TLabel* lblWPSMethodText;
  TRadioButton* rBtnPBC;
  TRadioButton* rBtnPIN;
  TCheckBox* chBoxExternalRegistrar;
  TLabel* lblWPSVersionText;
  TLabel* lblWPSVersion;
  TCheckBox* chBoxAssociateIE;
  TCheckBox* chBoxProbeIE;

 private:
  // The list and its label on or off; off leaves no row selected, on selects row 0 when
  // none is.
  void EnableList(bool on, bool selectFirst = true);
  // The chosen entry and its MAC from the selected row (nothing when none is selected).
  void TakeSelected();
};

class TFrameProfileEditWPSPin : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPSPin;
  explicit TFrameProfileEditWPSPin(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override;
  void BtnRenewClick(TObject* Sender);
  void BtnRenewClick4(TObject* Sender);
  void cBoxConfigModeChange(TObject* Sender);
  void BtnSetWPSProfileClick(TObject* Sender);
  void rBtnConfigAPClick(TObject* Sender);
  void rBtnConfigSTAClick(TObject* Sender);
  // The typed PIN: checked by length for the WPS version and by its checksum; a good one
  // becomes the editor's PIN.  Shows the message and returns false otherwise.
  bool CheckEditPinCode();
  // The network the client hands an access point as registrar: "ExRegNW" and the last
  // three bytes of the adapter's MAC, WPA2-PSK with AES and a random 64-digit key.
  void GenerateRegistrarProfile();
  // A registrar's credential 0 into the editor's network members.
  void OnWpsDetail();

  TLabel* lblPinCodeText;
  TEdit* editPinCode;
  TButton* BtnRenew;
  TButton* BtnRenew4;
  TLabel* lblConfigModeText;
  TComboBox* cBoxConfigMode;
  TButton* BtnSetWPSProfile;
  TRadioButton* rBtnConfigAP;
  TRadioButton* rBtnConfigSTA;

  uint32_t m_nDefaultPin = 0;
  int32_t m_bHasWpsProfile = 0;

 private:
  void FillRoleList(bool withRegistrar);
  void ShowPin();
};

class TFrameProfileEditWPSProfile : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPSProfile;
  explicit TFrameProfileEditWPSProfile(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override;
  void cboxAuthenticationChange(TObject* Sender);
  // The encryption rows a WPS authentication value offers.
  void FillEncryptionList(uint32_t auth);
  // The selected WPS types into credential 0 and the editor's authentication and
  // encryption numbers.
  void ConvertWpsTypesToProfile();

  TLabel* lblSSIDText;
  TEdit* editSSID;
  TLabel* lblBSSIDText;
  TLabel* lblBSSID;
  TLabel* lblAuthenText;
  TComboBox* cboxAuthentication;
  TLabel* lblEncryptText;
  TComboBox* cboxEncryption;
};

class TFrameProfileEditWPSConnect : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPSConnect;
  explicit TFrameProfileEditWPSConnect(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }

  TLabel* lblWPSStatus;   // the status field
  TProgressBar* ProgressBarWPS;
  TLabel* lblPersent;     // the progress in percent
  // The start buttons and Finish share one place; the one the user can press is shown.
  TButton* BtnPBC;
  TButton* BtnPIN;
  TButton* BtnFinish;
  void BtnPBCClick(TObject* Sender);
  void BtnPINClick(TObject* Sender);
  void BtnFinishClick(TObject* Sender);
  // Shows this one of the three buttons.
  void BringToFront(TButton* button);
};

class TFrameProfileEditExtregWPSProfile : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditExtregWPSProfile;
  explicit TFrameProfileEditExtregWPSProfile(TComponent* AOwner);

  void OnEnterPage() override;
  // Hands the chosen profile to the external registrar as credential 0.
  bool OnLeavePage() override;
  void cboxProfileNameChange(TObject* Sender);
  // The stored profiles a station can be given: open without 802.1X, WPA-PSK, WPA2-PSK.
  void FillExtregProfileList();
  void ShowExtregProfileDetail();
  void ProfileToWpsCredential();

  TLabel* lblProfileName;
  TComboBox* cboxProfileName;
  TGroupBox* grpBoxProfDetail;
  TLabel* lblSsidTxt;
  TLabel* lblAuthenModeTxt;
  TLabel* lblEncryptionTxt;
  TLabel* lblSsid;
  TLabel* lblAuthenMode;
  TLabel* lblEncryption;

  // The profile records read for the list (empty when the page holds none); a row's
  // attached value is its record's index.
  std::vector<WLANPROFILE> m_pProfiles;

 private:
  const WLANPROFILE* Selected() const;
};
