/*
 * Builds and runs the CCX page of the advanced settings: check boxes for CCX and its options, a
 * measurement-time edit, an admission-control command box and a diagnostic-connection group.
 * Entering the page reads the driver's CCX2 control word into the check boxes, fills the
 * stored-profile list, then sets which controls are visible and enabled. Apply checks the typed
 * time, writes a word built on top of the driver's current word, and then applies it to the active
 * profile; a failed write reloads the page instead. The diagnostic buttons start or stop a test,
 * taking one path when VOWL_GetWinOS() is below 10 and another otherwise, with m_bDiagnosing
 * recording that a test was started.
 */
#include "AdvancedCCXFrame.h"

#include <cstring>

#include "ClientCommon.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ProfileForm.h"
#include "VoDebug.h"

namespace {

// The time the edit starts with and returns to when measurement is turned off or the stored limit
// is out of range; also written to TuLimit when CCX is off.
constexpr ULONG kDefaultMeasureTime = 250;

// Every page button gets the same 75x23 size.
TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const std::string& text) {
  auto* b = new TButton(owner);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(left, top, 75, 23);
  b->SetText(text);
  return b;
}

// The measurement time typed: its number when it is 1..1023, else 0.
ULONG MeasureTime(const std::string& text) {
  // At most four digits. For example, "0250" gives 250, "1024" gives 0 (above 1023), "12a" gives 0
  // and "" gives 0.
  if (text.empty() || text.size() > 4) return 0;
  ULONG v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + static_cast<ULONG>(ch - '0');
  }
  return v >= 1 && v <= 1023 ? v : 0;
}

}  // namespace

// With CCX on, sets Enable, copies the five choices and masks the time to 10 bits. With CCX off,
// clears the listed flags and sets TuLimit to 250. Fields that are not named keep the value they
// had in c.
CCX2_CONTROL BuildCCX2Word(CCX2_CONTROL c, bool ccx, bool radioMeasure, bool nonServing, bool rfRoam, bool voice,
                           ULONG measureTime) {
  if (ccx) {
    c.Enable = 1;
    c.RMEnable = radioMeasure;
    c.DCRMEnable = nonServing;
    c.RFRoamEnable = rfRoam;
    c.VoiceRate = voice;
    // BtnApplyClick rejects a time of 0 before any write, so on that path TuLimit receives
    // 1..1023.
    c.TuLimit = measureTime & 0x3FF;
  } else {
    c.Enable = c.CCKMEnable = c.RMEnable = c.DCRMEnable = c.CACEnable = 0;
    c.NetworkEAP = c.RotateProfile = 0;
    c.MFP = c.RFRoamEnable = 0;
    c.TuLimit = kDefaultMeasureTime;
  }
  return c;
}

// The page sits at 0,46 of its window, 400x334. BtnDiagnostic and BtnCancel share one spot in the
// group, and only one of them is visible at a time.
TFrameAdvancedCCX::TFrameAdvancedCCX(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedCCX");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  const CUISTR& t = MainTexts();
  chBoxEnableCCX = NewPageCheckBox(this, this, "chBoxEnableCCX", 12, 6, 260, t.STR_ENABLE_CCX);
  chBoxEnableRadioMeasurement = NewPageCheckBox(this, this, "chBoxEnableRadioMeasurement", 28, 26, 260, t.STR_RADIO_MEASURE);
  chBoxNonServingChannelMeasurement =
      NewPageCheckBox(this, this, "chBoxNonServingChannelMeasurement", 44, 46, 260, t.STR_NON_SERVING_CHANNEL_MEASURE);
  editMeasureTime = new TEdit(this);
  editMeasureTime->SetName("editMeasureTime");
  editMeasureTime->SetParent(this);
  editMeasureTime->SetBounds(60, 66, 50, 21);
  // Four characters match MeasureTime's four-digit limit.
  editMeasureTime->SetMaxLength(4);
  editMeasureTime->SetNumbersOnly(true);
  editMeasureTime->SetText("250");
  lblMeasureTimeTxt = NewPageLabel(this, this, "lblMeasureTimeTxt", 116, 70, 200, t.STR_MEASURE_TIME_UNIT);
  chBoxRFRoaming = NewPageCheckBox(this, this, "chBoxRFRoaming", 28, 92, 260, t.STR_RF_ROAM_ENABLE);
  chBoxVoiceDrasticRoaming = NewPageCheckBox(this, this, "chBoxVoiceDrasticRoaming", 28, 112, 260, t.STR_VOICE_RATE);
  lblCACTxt = NewPageLabel(this, this, "lblCACTxt", 28, 138, 120, t.STR_ENABLE_CAC);
  cBoxCAC = new TComboBox(this);
  cBoxCAC->SetName("cBoxCAC");
  cBoxCAC->SetParent(this);
  cBoxCAC->SetBounds(150, 134, 140, 21);
  cBoxCAC->SetStyle(csDropDownList);
  // The item order sets the command: BtnSetClick sends index+1, so ADDTS is 1, DELTS 2 and RESET
  // 3.
  for (const std::string* s : {&t.STR_ADDTS, &t.STR_DELTS, &t.STR_RESET}) cBoxCAC->GetItems()->Add(*s);
  cBoxCAC->SetItemIndex(0);
  BtnSet = MakeButton(this, this, "BtnSet", 296, 133, t.STR_CAC_APPLY);
  BtnApply = MakeButton(this, this, "BtnApply", 316, 6, t.STR_APPLY);

  grpBoxDiagnostic = NewPageGroup(this, this, "grpBoxDiagnostic", 8, 164, 384, 164, t.STR_DIAGNOSTIC_CONNECT);
  lblSelectProfileText = NewPageLabel(this, grpBoxDiagnostic, "lblSelectProfileText", 8, 22, 110, t.STR_SELECT_PROFILE);
  cBoxProfile = new TComboBox(this);
  cBoxProfile->SetName("cBoxProfile");
  cBoxProfile->SetParent(grpBoxDiagnostic);
  cBoxProfile->SetBounds(120, 18, 170, 21);
  cBoxProfile->SetStyle(csDropDownList);
  BtnDiagnostic = MakeButton(this, grpBoxDiagnostic, "BtnDiagnostic", 298, 17, t.STR_DIAGNOSTIC);
  BtnCancel = MakeButton(this, grpBoxDiagnostic, "BtnCancel", 298, 17, t.STR_CANCEL);
  BtnCancel->SetVisible(false);
  lblProfileInformationText =
      NewPageLabel(this, grpBoxDiagnostic, "lblProfileInformationText", 8, 50, 200, t.STR_PROFILE_INFOR);
  lblProfileNameText = NewPageLabel(this, grpBoxDiagnostic, "lblProfileNameText", 16, 70, 130, t.STR_PROFILE_NAME);
  lblProfileName = NewPageLabel(this, grpBoxDiagnostic, "lblProfileName", 150, 70, 220, t.STR_NONE);
  lblSSIDText = NewPageLabel(this, grpBoxDiagnostic, "lblSSIDText", 16, 90, 130, t.STR_SSID);
  lblSSID = NewPageLabel(this, grpBoxDiagnostic, "lblSSID", 150, 90, 220, t.STR_NONE);
  lblDiagnosticCapabilityText =
      NewPageLabel(this, grpBoxDiagnostic, "lblDiagnosticCapabilityText", 16, 110, 130, t.STR_DIAGNOSTIC_CAPABILITY);
  lblDiagnosticCapability = NewPageLabel(this, grpBoxDiagnostic, "lblDiagnosticCapability", 150, 110, 220, t.STR_NO);
  // Each hint repeats its label's text so a cut-off value can still be read; ShowProfile keeps the
  // two in step.
  for (TLabel* l : {lblProfileName, lblSSID, lblDiagnosticCapability}) {
    l->SetHint(l->GetText());
    l->SetShowHint(true);
  }
  lblEventLog = NewPageLabel(this, grpBoxDiagnostic, "lblEventLog", 8, 134, 200, "EventLog");

  chBoxEnableCCX->OnClick = [this](TObject* s) { chBoxEnableCCXClick(s); };
  chBoxEnableRadioMeasurement->OnClick = [this](TObject* s) { chBoxEnableRadioMeasurementClick(s); };
  chBoxNonServingChannelMeasurement->OnClick = [this](TObject* s) { chBoxNonServingChannelMeasurementClick(s); };
  BtnApply->OnClick = [this](TObject* s) { BtnApplyClick(s); };
  BtnSet->OnClick = [this](TObject* s) { BtnSetClick(s); };
  BtnDiagnostic->OnClick = [this](TObject* s) { BtnDiagnosticClick(s); };
  BtnCancel->OnClick = [this](TObject* s) { BtnCancelClick(s); };
  cBoxProfile->OnChange = [this](TObject* s) { cBoxProfileChange(s); };
}

// Order matters: UpdateCCXControls reads the check boxes that LoadCCX2Control has just set.
void TFrameAdvancedCCX::OnEnterPage() {
  LoadCCX2Control();
  LoadDiagProfiles();
  UpdateCCXControls();
}

void TFrameAdvancedCCX::LoadCCX2Control() {
  CCX2_CONTROL c;
  c.word = 0;
  // On a failed read, every control keeps its current state.
  if (VOWLAPI.VOWL_ReadCCX2Cont(&c) == 0) {
    DebugPrint(3, "[Stelvon] TFrameAdvancedCCX: VOWL_ReadCCX2Cont failed, page left as it is\n");
    return;
  }
  chBoxEnableCCX->SetChecked(c.Enable);
  // Options are taken from the word only when CCX is on. The non-serving choice and the time are
  // taken only when radio measurement ends up checked. A TuLimit outside 1..1023, such as 0, shows
  // as 250.
  if (c.Enable) {
    chBoxEnableRadioMeasurement->SetChecked(c.RMEnable);
    chBoxRFRoaming->SetChecked(c.RFRoamEnable);
    chBoxVoiceDrasticRoaming->SetChecked(c.VoiceRate);
    if (chBoxEnableRadioMeasurement->GetChecked()) {
      chBoxNonServingChannelMeasurement->SetChecked(c.DCRMEnable);
      const ULONG tu = c.TuLimit;
      editMeasureTime->SetText(tu >= 1 && tu <= 1023 ? std::to_string(tu) : "250");
    } else {
      chBoxNonServingChannelMeasurement->SetChecked(false);
      SetTime("250");
    }
  } else {
    for (TCheckBox* b : {chBoxEnableRadioMeasurement, chBoxNonServingChannelMeasurement, chBoxRFRoaming,
                         chBoxVoiceDrasticRoaming})
      b->SetChecked(false);
    SetTime("250");
  }
}

// Toggling CCX sets both measurement boxes to match it and clears both roaming boxes; turning CCX
// off also resets the time.
void TFrameAdvancedCCX::chBoxEnableCCXClick(TObject*) {
  const bool on = chBoxEnableCCX->GetChecked();
  chBoxEnableRadioMeasurement->SetChecked(on);
  chBoxNonServingChannelMeasurement->SetChecked(on);
  chBoxRFRoaming->SetChecked(false);
  chBoxVoiceDrasticRoaming->SetChecked(false);
  if (!on) SetTime("250");
  UpdateCCXControls();
}

// Unchecking radio measurement also unchecks its dependent option and resets the time.
void TFrameAdvancedCCX::chBoxEnableRadioMeasurementClick(TObject*) {
  if (!chBoxEnableRadioMeasurement->GetChecked()) {
    chBoxNonServingChannelMeasurement->SetChecked(false);
    SetTime("250");
  }
  UpdateCCXControls();
}

void TFrameAdvancedCCX::chBoxNonServingChannelMeasurementClick(TObject*) {
  if (!chBoxNonServingChannelMeasurement->GetChecked()) SetTime("250");
}

// Starts from the driver's current word so fields the page does not edit are kept. After a failed
// read the word is reset to 0, whatever the call left in it.
CCX2_CONTROL TFrameAdvancedCCX::BuildWord() {
  CCX2_CONTROL c;
  c.word = 0;
  if (VOWLAPI.VOWL_ReadCCX2Cont(&c) == 0) c.word = 0;
  return BuildCCX2Word(c, chBoxEnableCCX->GetChecked(), chBoxEnableRadioMeasurement->GetChecked(),
                       chBoxNonServingChannelMeasurement->GetChecked(), chBoxRFRoaming->GetChecked(),
                       chBoxVoiceDrasticRoaming->GetChecked(), MeasureTime(editMeasureTime->GetText()));
}

bool TFrameAdvancedCCX::WriteCCX2Control() {
  CCX2_CONTROL c = BuildWord();
  if (VOWLAPI.VOWL_WriteRegValue("CCX2Control", 4, &c.word, 4)) return true;
  DebugPrint(3, "[Stelvon] To write \"CCX2Control\" registry is failed!\n");
  return false;
}

// Builds the word again, re-reading the driver, and passes it to SetCCXInfoForActiveProfile.
void TFrameAdvancedCCX::ApplyCCX2Control() {
  SetCCXInfoForActiveProfile(BuildWord());
}

// Validation comes first: an invalid time shows STR_INVALID_MEASURE_TIME, and nothing is written
// or applied.
void TFrameAdvancedCCX::BtnApplyClick(TObject*) {
  if (MeasureTime(editMeasureTime->GetText()) == 0) {
    ShowMessageBox(MainTexts().STR_INVALID_MEASURE_TIME);
    return;
  }
  // A word the library did not store is not applied either: the user hears why.
  if (!WriteCCX2Control()) {
    ShowMessageBox(kSettingNotStored);
    OnEnterPage();  // the page shows what is stored
    return;
  }
  ApplyCCX2Control();
}

void TFrameAdvancedCCX::BtnSetClick(TObject*) {
  ACM_COMMAND cmd;
  // Zeroes every command field that is not set below.
  memset(&cmd, 0, sizeof cmd);
  cmd.wCommand = static_cast<USHORT>(cBoxCAC->GetItemIndex() + 1);
  cmd.wOption = 1;
  VOWLAPI.VOWL_SetACMCmd(cmd);
}

void TFrameAdvancedCCX::ShowProfile(const std::string& name, const std::string& ssid, const std::string& capability) {
  const std::pair<TLabel*, const std::string*> rows[] = {
      {lblProfileName, &name}, {lblSSID, &ssid}, {lblDiagnosticCapability, &capability}};
  // Each label's hint follows its new text.
  for (const auto& [label, text] : rows) {
    label->SetText(*text);
    label->SetHint(*text);
  }
}

// Asks twice: first with null to learn the count, then with an array of that size. A count of 0 or
// less leaves both the list and the combo empty.
void TFrameAdvancedCCX::LoadDiagProfiles() {
  const CUISTR& t = MainTexts();
  m_DiagProfiles.clear();
  cBoxProfile->GetItems()->Clear();
  int count = 0;
  VOWLAPI.VOWL_ReadProfileList(nullptr, &count);
  if (count <= 0) return;
  std::vector<WLANPROFILE> list(static_cast<size_t>(count));
  memset(list.data(), 0, list.size() * sizeof(WLANPROFILE));
  int returned = count;
  VOWLAPI.VOWL_ReadProfileList(list.data(), &returned);
  // Only what both the array and the reply hold.
  const size_t n = std::min<size_t>(list.size(), returned > 0 ? static_cast<size_t>(returned) : 0);
  for (size_t i = 0; i < n; ++i) {
    WLANPROFILE& p = list[i];
    // Terminates the name field inside its array before it is copied or turned into a std::string.
    p.strProfileName[sizeof p.strProfileName - 1] = 0;
    char name[128];
    memset(name, 0, sizeof name);
    // name holds 128 bytes; at most 127 characters are copied, so it stays terminated.
    strncpy(name, p.strProfileName, sizeof name - 1);
    const bool capable = VOWLAPI.VOWL_WlanIsCCXDiagnosticProfile(name) == 1;
    // SsidLength is clamped to the size of the Ssid array, so a too-large length reads no further
    // than the array.
    const size_t ssidLength = std::min<size_t>(p.SSID.SsidLength, sizeof p.SSID.Ssid);
    m_DiagProfiles.push_back({p.strProfileName, std::string(reinterpret_cast<const char*>(p.SSID.Ssid), ssidLength),
                              capable ? t.STR_YES : t.STR_NO});
    cBoxProfile->GetItems()->Add(p.strProfileName);
  }
  if (m_DiagProfiles.empty()) return;
  cBoxProfile->SetItemIndex(0);
  const TCCXDiagProfile& first = m_DiagProfiles.front();
  ShowProfile(first.name, first.ssid, first.capability);
}

// Looks the profile up by the combo's text; if no name matches, the labels keep what they showed.
void TFrameAdvancedCCX::cBoxProfileChange(TObject*) {
  const CUISTR& t = MainTexts();
  if (m_DiagProfiles.empty()) {
    ShowProfile(t.STR_NONE, t.STR_NONE, t.STR_NO);
    return;
  }
  const std::string chosen = cBoxProfile->GetText();
  for (const TCCXDiagProfile& p : m_DiagProfiles)
    if (p.name == chosen) {
      ShowProfile(p.name, p.ssid, p.capability);
      return;
    }
}

void TFrameAdvancedCCX::BtnDiagnosticClick(TObject*) {
  const CUISTR& t = MainTexts();
  // An index below 0 means no profile is chosen, which includes an empty list.
  if (cBoxProfile->GetItemIndex() < 0) {
    ShowMessageBox(t.STR_PLZ_SELECT_PROFILE);
    return;
  }
  // Below OS value 10, the test starts at once without any profile checks, and FormMain's
  // m_bReConnect is cleared.
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    BtnCancel->SetVisible(true);
    BtnDiagnostic->SetVisible(false);
    if (FormMain) FormMain->m_bReConnect = 0;
    VOWLAPI.VOWL_StartDiagTest();
    m_bDiagnosing = 1;
    return;
  }
  const std::string chosen = cBoxProfile->GetText();
  for (const TCCXDiagProfile& p : m_DiagProfiles) {
    if (p.name != chosen) continue;
    // The system's profile names have 64 bytes: a longer name cannot be one of them.
    char name64[64];
    memset(name64, 0, sizeof name64);
    // A name of 64 characters would leave no room for the terminating zero, so it must be shorter.
    // The bytes after the copy stay zero.
    const bool fits = p.name.size() < sizeof name64;
    if (fits) memcpy(name64, p.name.data(), p.name.size());
    if (!fits || VOWLAPI.VOWL_WlanIsWindowsProfileExist(name64) == 0) {
      ShowMessageBox(t.STR_PLZ_DIAGNOSTIC_PROFILE);
      return;
    }
    // Capability is compared as text with STR_NO, the form LoadDiagProfiles stored it in.
    if (p.capability == t.STR_NO) {
      ShowMessageBox(t.STR_PLZ_ENABLE_DIAGNOSTIC);
      return;
    }
    m_bDiagnosing = 1;
    BtnCancel->SetVisible(true);
    BtnDiagnostic->SetVisible(false);
    std::vector<WCHAR> wide(1024, 0);
    // The last slot is kept out of the conversion, so the zero-filled buffer stays terminated even
    // when the name fills it.
    MultiByteToWideChar(CP_ACP, 0, p.name.c_str(), -1, wide.data(), static_cast<int>(wide.size() - 1));
    VOWLAPI.VOWL_WlanSendS64Start(wide.data());
    return;
  }
}

// Restores the buttons first. The stop call is chosen by the same OS test as the start.
// m_bDiagnosing is cleared either way.
void TFrameAdvancedCCX::BtnCancelClick(TObject*) {
  BtnDiagnostic->SetVisible(true);
  BtnCancel->SetVisible(false);
  if (m_bDiagnosing == 1) {
    if (VOWLAPI.VOWL_GetWinOS() < 10) {
      VOWLAPI.VOWL_StopDiagTest();
      if (FormProfile) FormProfile->SetOidFromReg(false);
    } else {
      VOWLAPI.VOWL_WlanSendClientAbort();
    }
  }
  m_bDiagnosing = 0;
  BtnDiagnostic->SetEnabled(true);
}

// Works in two passes. First, visibility follows SupportsExtendedFeatures() == 1. Then the
// radio-measurement box is enabled only with CCX, and the non-serving box, the time edit and its
// label only when CCX and radio measurement are both checked. The extended controls are enabled
// with CCX.
void TFrameAdvancedCCX::UpdateCCXControls() {
  const bool extended = SupportsExtendedFeatures() == 1;
  for (TControl* c : std::initializer_list<TControl*>{
           chBoxRFRoaming, chBoxVoiceDrasticRoaming, lblCACTxt, cBoxCAC, BtnSet, BtnDiagnostic, grpBoxDiagnostic,
           lblSelectProfileText, cBoxProfile, lblProfileInformationText, lblProfileNameText, lblProfileName,
           lblSSIDText, lblSSID, lblDiagnosticCapabilityText, lblDiagnosticCapability})
    c->SetVisible(extended);
  const bool ccx = chBoxEnableCCX->GetChecked();
  const bool rm = ccx && chBoxEnableRadioMeasurement->GetChecked();
  chBoxEnableRadioMeasurement->SetEnabled(ccx);
  chBoxNonServingChannelMeasurement->SetEnabled(rm);
  editMeasureTime->SetEnabled(rm);
  lblMeasureTimeTxt->SetEnabled(rm);
  for (TControl* c : std::initializer_list<TControl*>{
           chBoxRFRoaming, chBoxVoiceDrasticRoaming, lblCACTxt, cBoxCAC, BtnSet, BtnDiagnostic, grpBoxDiagnostic,
           cBoxProfile, lblSelectProfileText, lblProfileInformationText, lblProfileNameText, lblProfileName,
           lblSSIDText, lblSSID, lblDiagnosticCapabilityText, lblDiagnosticCapability})
    c->SetEnabled(ccx);
}
