// TFrameAdvancedCCX: the CCX page of the advanced-settings window.  It edits the driver's
// CCX control word (CCX, radio measurement, the non-serving-channel limit and its time, RF
// and voice drastic roaming), stores and applies it with Apply, sends admission-control
// commands and starts or cancels the diagnostic connection for a stored profile.
#pragma once

#include <string>
#include <vector>

#include "FrameBase.h"
#include "VoWlLib.h"
#include "vcl.h"

// One stored profile as the diagnostic group shows it.
struct TCCXDiagProfile {
  std::string name, ssid, capability;
};

// The word Apply builds from the page's choices, on top of the driver's word.
CCX2_CONTROL BuildCCX2Word(CCX2_CONTROL base, bool ccx, bool radioMeasure, bool nonServing, bool rfRoam, bool voice,
                           ULONG measureTime);

class TFrameAdvancedCCX : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedCCX;
  explicit TFrameAdvancedCCX(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void chBoxEnableCCXClick(TObject* Sender);
  void chBoxEnableRadioMeasurementClick(TObject* Sender);
  void chBoxNonServingChannelMeasurementClick(TObject* Sender);
  void BtnApplyClick(TObject* Sender);
  void BtnSetClick(TObject* Sender);
  void BtnDiagnosticClick(TObject* Sender);
  void BtnCancelClick(TObject* Sender);
  void cBoxProfileChange(TObject* Sender);
  void LoadCCX2Control();
  void LoadDiagProfiles();
  void UpdateCCXControls();
  CCX2_CONTROL BuildWord();
  bool WriteCCX2Control();  // false: the library did not store the word
  void ApplyCCX2Control();

  TCheckBox* chBoxEnableCCX;
  TCheckBox* chBoxEnableRadioMeasurement;
  TCheckBox* chBoxNonServingChannelMeasurement;
  TEdit* editMeasureTime;
  TLabel* lblMeasureTimeTxt;
  TCheckBox* chBoxRFRoaming;
  TCheckBox* chBoxVoiceDrasticRoaming;
  TLabel* lblCACTxt;
  TComboBox* cBoxCAC;
  TButton* BtnSet;
  TButton* BtnApply;
  TGroupBox* grpBoxDiagnostic;
  TButton* BtnDiagnostic;
  TButton* BtnCancel;
  TLabel* lblSelectProfileText;
  TComboBox* cBoxProfile;
  TLabel* lblProfileInformationText;
  TLabel* lblProfileNameText;
  TLabel* lblProfileName;
  TLabel* lblSSIDText;
  TLabel* lblSSID;
  TLabel* lblDiagnosticCapabilityText;
  TLabel* lblDiagnosticCapability;
  TLabel* lblEventLog;

  std::vector<TCCXDiagProfile> m_DiagProfiles;
  int m_bDiagnosing = 0;

 private:
  void ShowProfile(const std::string& name, const std::string& ssid, const std::string& capability);
  void SetTime(const char* text) { editMeasureTime->SetText(text); }
};
