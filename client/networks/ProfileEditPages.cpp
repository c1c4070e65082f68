// The profile editor's wireless, security, key and advanced pages.
#include "ProfileEditPages.h"

#include <cstdio>

#include "ClientCommon.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "RecordMaps.h"

// ---------------------------------------------------------------------------------------
// Page base
// ---------------------------------------------------------------------------------------
TFrameProfileEditPage::TFrameProfileEditPage(TComponent* AOwner, const char* name)
    : TFrameBase(AOwner), m_pEditor(static_cast<TFormProfileEdit*>(AOwner)) {
  SetName(name);
  // Every page takes the same place below the buttons.
  SetBounds(0, 48, 400, 172);
  SetColor(VoSkinBackgroundColor);
}

// Each Make helper places its control on m_pPlace. Constructors point it at a panel while filling
// that panel, then set it back to the frame.
TLabel* TFrameProfileEditPage::MakeLabel(const char* name, int left, int top, const std::string& text) {
  return NewTextLabel(this, m_pPlace, name, left, top, text);
}

TComboBox* TFrameProfileEditPage::MakeCombo(const char* name, int left, int top, int width, TComboBoxStyle style) {
  // The frame owns the combo, which is parented to the current place with the standard height of
  // 21.
  auto* c = new TComboBox(this);
  c->SetName(name);
  c->SetParent(m_pPlace);
  c->SetBounds(left, top, width, 21);
  c->SetStyle(style);
  return c;
}

TEdit* TFrameProfileEditPage::MakeEdit(const char* name, int left, int top, int width) {
  auto* e = new TEdit(this);
  e->SetName(name);
  e->SetParent(m_pPlace);
  e->SetBounds(left, top, width, 21);
  e->SetText("");
  return e;
}

TCheckBox* TFrameProfileEditPage::MakeCheck(const char* name, int left, int top, int width, const std::string& text) {
  return NewPageCheckBox(this, m_pPlace, name, left, top, width, text);
}

TRadioButton* TFrameProfileEditPage::MakeRadio(const char* name, int left, int top, int width,
                                               const std::string& text) {
  return NewPageRadio(this, m_pPlace, name, left, top, width, text);
}

TPanel* TFrameProfileEditPage::MakePanel(const char* name, int left, int top, int width, int height) {
  // Panels are parented to the frame itself, never to m_pPlace, so no panel sits inside another.
  TPanel* p = NewPagePanel(this, this, name, left, top, width, height);
  p->SetColor(VoSkinBackgroundColor);
  return p;
}

// ---------------------------------------------------------------------------------------
// Wireless page
// ---------------------------------------------------------------------------------------
TFrameProfileEditWireless::TFrameProfileEditWireless(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWireless") {
  const CUISTR& t = ProfileEditTexts();
  lblProfileNameText = MakeLabel("lblProfileNameText", 24, 16, t.STR_PROFILE_NAME);
  editProfileName = MakeEdit("editProfileName", 170, 12, 200);
  // The limit matches the 32-byte limit that ProfileNameCheck enforces.
  editProfileName->SetMaxLength(32);
  editProfileName->OnKeyPress = [this](TObject* s, char& k) { editProfileNameKeyPress(s, k); };
  lblSSIDText = MakeLabel("lblSSIDText", 24, 48, t.STR_SSID);
  cboxSSID = MakeCombo("cboxSSID", 170, 44, 200, csDropDown);
  cboxSSID->SetSorted(true);
  cboxSSID->SetDropDownCount(10);
  // The typed SSID is limited to 32 characters, like the profile name.
  cboxSSID->SetMaxLength(32);
  lblNetworkTypeText = MakeLabel("lblNetworkTypeText", 24, 80, t.STR_NETWORK_TYPE);
  rBtnInfrastructure = MakeRadio("rBtnInfrastructure", 170, 78, 225, t.STR_INFRA_NETWORK);
  // Infrastructure starts checked until OnEnterPage applies the stored network type.
  rBtnInfrastructure->SetChecked(true);
  rBtnInfrastructure->OnClick = [this](TObject* s) { rBtnInfrastructureClick(s); };
  rBtnAdHoc = MakeRadio("rBtnAdHoc", 170, 100, 225, t.STR_ADHOC_NETWORK);
  rBtnAdHoc->OnClick = [this](TObject* s) { rBtnAdHocClick(s); };
  lblChannelText = MakeLabel("lblChannelText", 24, 132, t.STR_CHANNEL);
  cboxChannel = MakeCombo("cboxChannel", 170, 128, 100, csDropDownList);
}

void TFrameProfileEditWireless::ShowChannel(bool show) {
  lblChannelText->SetVisible(show);
  cboxChannel->SetVisible(show);
}

void TFrameProfileEditWireless::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  // From WinOS 12 up, ad hoc is disabled while the adapter's operating mode is AP client.
  if (WinOS() >= 12) rBtnAdHoc->SetEnabled(VOWLAPI.VOWL_QueryOPMode() != OP_MODE_APCLIENT);
  cboxSSID->SetText(e->m_strSSID);
  // The ad hoc mode is queried into the editor before the channel list is filled.
  e->QueryAdhocMode(e->m_nAdhocMode);
  e->FillChannelList();
  // Network type 1 selects infrastructure, and any other value selects ad hoc.
  TRadioButton* chosen = e->m_nNetworkType == 1 ? rBtnInfrastructure : rBtnAdHoc;
  chosen->SetChecked(true);
  if (chosen->CanFocus()) chosen->SetFocus();
  // Channel controls are shown only for ad hoc.
  ShowChannel(e->m_nNetworkType != 1);
}

void TFrameProfileEditWireless::rBtnInfrastructureClick(TObject*) {
  // A checked infrastructure radio gives type 1, and a checked ad hoc radio gives 0.
  NetworkTypeChosen(rBtnInfrastructure->GetChecked() ? 1 : 0);
}

void TFrameProfileEditWireless::rBtnAdHocClick(TObject*) { NetworkTypeChosen(rBtnAdHoc->GetChecked() ? 0 : 1); }

void TFrameProfileEditWireless::NetworkTypeChosen(int32_t type) {
  TFormProfileEdit* e = Editor();
  e->m_nNetworkType = type;
  // Both fields are kept equal, because the encryption list and the 802.1X checks read
  // m_nSecNetworkType.
  e->m_nSecNetworkType = type;
  // The channels offered depend on the network type (ad hoc has fewer): refill the list,
  // keeping the channel chosen so far where the new list has it.
  int32_t chosen = -1;
  // -1 marks "no channel chosen". For example, if channel 6 was chosen and the new list lacks it,
  // the row stays as FillChannelList left it.
  if (cboxChannel->GetItemIndex() >= 0) ComboItemData(cboxChannel, cboxChannel->GetItemIndex(), &chosen);
  e->FillChannelList();
  const int row = chosen >= 0 ? ComboIndexOfData(cboxChannel, chosen) : -1;
  if (row >= 0) cboxChannel->SetItemIndex(row);
  ShowChannel(type == 0);
}

void TFrameProfileEditWireless::editProfileNameKeyPress(TObject*, char& Key) {
  // A Key of 0 drops the typed ']'.
  if (Key == ']') Key = 0;
}

void TFrameProfileEditWireless::StoreWirelessPage() {
  TFormProfileEdit* e = Editor();
  e->m_strSSID = cboxSSID->GetText();
  e->m_strProfileName = editProfileName->GetText();
  // Only the ad hoc radio decides: checked gives 0, anything else gives 1.
  const int32_t type = rBtnAdHoc->GetChecked() ? 0 : 1;
  e->m_nNetworkType = type;
  e->m_nSecNetworkType = type;
  const int row = cboxChannel->GetItemIndex();
  // With no row chosen, m_strChannel keeps its earlier value. A row's data of 11 is stored as the
  // text "11".
  if (row >= 0) {
    int32_t channel = 0;
    ComboItemData(cboxChannel, row, &channel);
    char b[16];
    snprintf(b, sizeof(b), "%i", channel);
    e->m_strChannel = b;
  }
}

// ---------------------------------------------------------------------------------------
// Security page
// ---------------------------------------------------------------------------------------
TFrameProfileEditSecurity::TFrameProfileEditSecurity(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditSecurity") {
  const CUISTR& t = ProfileEditTexts();
  lblAuthenModeTxt = MakeLabel("lblAuthenModeTxt", 24, 32, t.STR_AUTHENTICATION);
  cboxAuthentication = MakeCombo("cboxAuthentication", 170, 28, 200, csDropDownList);
  cboxAuthentication->SetDropDownCount(10);
  cboxAuthentication->OnChange = [this](TObject* s) { cboxAuthenticationChange(s); };
  lblEncryptionTxt = MakeLabel("lblEncryptionTxt", 24, 72, t.STR_ENCRYPTION);
  cboxEncryption = MakeCombo("cboxEncryption", 170, 68, 200, csDropDownList);
}

void TFrameProfileEditSecurity::OnEnterPage() {
  // The row whose data equals the stored mode is chosen, else the first row.
  const int row = ComboIndexOfData(cboxAuthentication, Editor()->m_nAuthMode);
  cboxAuthentication->SetItemIndex(row >= 0 ? row : 0);
}

namespace {

// The encryption rows of an authentication (editor numbering), in order.
std::vector<int> EncryptionRows(int auth, bool infrastructure, bool newer, bool mfpAdapter) {
  // Newer systems ignore the prohibit settings, and ad hoc only drops TKIP (and CCKM's WEP). For
  // example, newer, ad hoc, WPA2 with an MFP adapter gives AES, TKIP_MFP, AES_MFP.
  const VOWLLIB& s = VOWLAPI;
  const bool adhoc = !infrastructure;
  std::vector<int> rows;
  // The two MFP rows are added after AES, and only for an adapter with extended features.
  auto mfp = [&] {
    if (mfpAdapter) {
      rows.push_back(ENCRY_PAGE_TKIP_MFP);
      rows.push_back(ENCRY_PAGE_AES_MFP);
    }
  };
  if (newer) {
    switch (auth) {
      case AUTH_PAGE_OPEN: rows = {ENCRY_PAGE_NONE, ENCRY_PAGE_WEP}; break;
      case AUTH_PAGE_SHARED: rows = {ENCRY_PAGE_WEP}; break;
      case AUTH_PAGE_WPA: case AUTH_PAGE_WPAPSK: case AUTH_PAGE_WPA2PSK: case AUTH_PAGE_WPANONE:
        if (infrastructure) rows.push_back(ENCRY_PAGE_TKIP);
        rows.push_back(ENCRY_PAGE_AES);
        break;
      case AUTH_PAGE_WPA2:
        if (infrastructure) rows.push_back(ENCRY_PAGE_TKIP);
        rows.push_back(ENCRY_PAGE_AES);
        mfp();
        break;
      case AUTH_PAGE_WAPIPSK: case AUTH_PAGE_WAPICERT: rows = {ENCRY_PAGE_SMS4}; break;
      case AUTH_PAGE_CCKM:
        if (infrastructure) {
          rows.push_back(ENCRY_PAGE_WEP);
          rows.push_back(ENCRY_PAGE_TKIP);
        }
        rows.push_back(ENCRY_PAGE_AES);
        break;
      case AUTH_PAGE_8021X: rows = {ENCRY_PAGE_WEP}; break;
      default: break;
    }
    return rows;
  }
  // On older systems the prohibit settings apply only to ad hoc.
  const bool noWep = adhoc && s.bProhibitWEPonHT == 1;
  const bool noTkip = adhoc && s.bProhibitTKIPonHT == 1;
  switch (auth) {
    case AUTH_PAGE_OPEN:
      rows.push_back(ENCRY_PAGE_NONE);
      if (!noWep) rows.push_back(ENCRY_PAGE_WEP);
      break;
    case AUTH_PAGE_SHARED:
      if (!noWep) rows.push_back(ENCRY_PAGE_WEP);
      break;
    case AUTH_PAGE_WPA: case AUTH_PAGE_WPAPSK: case AUTH_PAGE_WPA2PSK: case AUTH_PAGE_WPANONE:
      // TKIP is left out for ad hoc when TKIP is prohibited, and always for WPA2PSK. Older systems
      // list no rows for CCKM.
      if (!(adhoc && (s.bProhibitTKIPonHT == 1 || auth == AUTH_PAGE_WPA2PSK))) rows.push_back(ENCRY_PAGE_TKIP);
      rows.push_back(ENCRY_PAGE_AES);
      break;
    case AUTH_PAGE_WPA2:
      if (!noTkip) rows.push_back(ENCRY_PAGE_TKIP);
      rows.push_back(ENCRY_PAGE_AES);
      mfp();
      break;
    case AUTH_PAGE_WAPIPSK: case AUTH_PAGE_WAPICERT: rows = {ENCRY_PAGE_SMS4}; break;
    case AUTH_PAGE_8021X:
      // Older systems test the TKIP setting here, not the WEP one.
      if (!noTkip) rows.push_back(ENCRY_PAGE_WEP);
      break;
    default: break;
  }
  return rows;
}

}  // namespace

void TFrameProfileEditSecurity::cboxAuthenticationChange(TObject*) {
  TFormProfileEdit* e = Editor();
  // The list is rebuilt on each change, and the stored encryption is selected again where the new
  // list has it.
  cboxEncryption->Clear();
  const int auth = SelectedValue(cboxAuthentication, 0);
  const bool mfpAdapter = SupportsExtendedFeatures() != 0;
  for (int enc : EncryptionRows(auth, e->m_nSecNetworkType == 1, WinOS() >= 10, mfpAdapter))
    ComboAddItem(cboxEncryption, ProfileEditText(EncryPageTextKey(enc)), enc);
  SelectValue(cboxEncryption, e->m_nEncryption);
}

bool TFrameProfileEditSecurity::OnLeavePage() {
  const VOWLLIB& s = VOWLAPI;
  // Nothing changes when persistence is off, and leaving always succeeds.
  if (s.bPersistentConnect != 1) return true;
  const int auth = SelectedValue(cboxAuthentication, 0);
  const int enc = SelectedValue(cboxEncryption, 0);
  // These are authentication and encryption row values whose persistence setting is off, plus
  // authentications 7, 8 and 9 always. All three single-sign-on boxes are unticked for them.
  const bool clear = (s.bPersistOpenNone != 1 && auth == 0 && enc == 0) ||
                     (s.bPersistOpenWEP != 1 && auth == 0 && enc == 1) || (s.bPersistSharedWEP != 1 && auth == 1) ||
                     (s.bPersistWPAPSK != 1 && auth == 4) || (s.bPersistWPA2PSK != 1 && auth == 6) || auth == 7 ||
                     auth == 8 || auth == 9;
  if (clear) {
    TFrameProfileEditSSO* sso = Editor()->FrameProfileEditSSO;
    sso->chBoxEnableSSO->SetChecked(false);
    sso->chBoxAllowMachineAuth->SetChecked(false);
    sso->chBoxEnablePersistentConnection->SetChecked(false);
  }
  return true;
}

void TFrameProfileEditSecurity::StoreSecurityPage() {
  // With no row chosen, both values store 0.
  Editor()->m_nAuthMode = SelectedValue(cboxAuthentication, 0);
  Editor()->m_nEncryption = SelectedValue(cboxEncryption, 0);
}

// ---------------------------------------------------------------------------------------
// Key page
// ---------------------------------------------------------------------------------------
TFrameProfileEditKey::TFrameProfileEditKey(TComponent* AOwner) : TFrameProfileEditPage(AOwner, "FrameProfileEditKey") {
  const CUISTR& t = ProfileEditTexts();
  // Both panels take the same place, and OnEnterPage shows at most one of them.
  PanelPSK = MakePanel("PanelPSK", 0, 0, 400, 140);
  m_pPlace = PanelPSK;
  lblPSKeyText = MakeLabel("lblPSKeyText", 24, 32, t.STR_WPAPSKKEY);
  editPSKey = MakeEdit("editPSKey", 170, 28, 200);
  editPSKey->SetMaxLength(64);
  editPSKey->SetPasswordChar('*');
  lblPSKKeyFormatText = MakeLabel("lblPSKKeyFormatText", 24, 72, t.STR_KEYFORMAT);
  cBoxPSKKeyFormat = MakeCombo("cBoxPSKKeyFormat", 170, 68, 200, csDropDownList);
  cBoxPSKKeyFormat->OnChange = [this](TObject* s) { cBoxPSKKeyFormatChange(s); };

  PanelWEP = MakePanel("PanelWEP", 0, 0, 400, 140);
  m_pPlace = PanelWEP;
  lblDefaultTxKeyText = MakeLabel("lblDefaultTxKeyText", 24, 16, t.STR_DEFAULTKEY);
  cboxDefaultTxKey = MakeCombo("cboxDefaultTxKey", 170, 12, 120, csDropDownList);
  cboxDefaultTxKey->OnChange = [this](TObject* s) { cboxDefaultTxKeyChange(s); };
  lblWEPKeyFormatText = MakeLabel("lblWEPKeyFormatText", 24, 52, t.STR_KEYFORMAT);
  cboxWEPKeyFormat = MakeCombo("cboxWEPKeyFormat", 170, 48, 120, csDropDownList);
  cboxWEPKeyFormat->OnChange = [this](TObject* s) { cboxWEPKeyFormatChange(s); };
  lblWEPKeyText = MakeLabel("lblWEPKeyText", 24, 88, t.STR_WEPKEY);
  // All four WEP edits sit on the same spot. cboxDefaultTxKeyChange brings the chosen one to the
  // front.
  const char* names[4] = {"editWEPKey1", "editWEPKey2", "editWEPKey3", "editWEPKey4"};
  TEdit** edits[4] = {&editWEPKey1, &editWEPKey2, &editWEPKey3, &editWEPKey4};
  for (int i = 0; i < 4; ++i) {
    *edits[i] = MakeEdit(names[i], 170, 84, 200);
    (*edits[i])->SetMaxLength(26);
    (*edits[i])->SetPasswordChar('*');
  }
  // Back on the frame, the show-password box stays visible under either panel.
  m_pPlace = this;
  chboxShowPassword = MakeCheck("chboxShowPassword", 24, 146, 300, t.STR_SHOWPASSWORD);
  chboxShowPassword->SetChecked(false);
  chboxShowPassword->OnClick = [this](TObject* s) { chboxShowPasswordClick(s); };
}

// Any number outside 2 to 4 gives key 1's edit.
TEdit* TFrameProfileEditKey::WepKeyEdit(int n) const {
  switch (n) {
    case 2: return editWEPKey2;
    case 3: return editWEPKey3;
    case 4: return editWEPKey4;
    default: return editWEPKey1;
  }
}

void TFrameProfileEditKey::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  // Both panels are hidden first. Encryption values with no case here show neither panel.
  PanelPSK->SetVisible(false);
  PanelWEP->SetVisible(false);
  switch (e->m_nEncryption) {
    case 1:
      PanelWEP->SetVisible(true);
      e->LoadWepKeyPage();
      break;
    case 2: case 3: case 5: case 6: case 7:
      PanelPSK->SetVisible(true);
      lblPSKKeyFormatText->SetVisible(false);
      cBoxPSKKeyFormat->SetVisible(false);
      break;
    case 4:
      PanelPSK->SetVisible(true);
      lblPSKKeyFormatText->SetVisible(true);
      cBoxPSKKeyFormat->SetVisible(true);
      break;
    default: break;
  }
  chboxShowPassword->SetVisible(VOWLAPI.bShowPassword == 1);
  // The handlers are called directly so the mask, the front edit and the length limits match the
  // current selections.
  chboxShowPasswordClick(chboxShowPassword);
  cboxDefaultTxKeyChange(cboxDefaultTxKey);
  cboxWEPKeyFormatChange(cboxWEPKeyFormat);
}

void TFrameProfileEditKey::cboxDefaultTxKeyChange(TObject*) {
  // Nothing happens while no default key row is selected.
  if (cboxDefaultTxKey->GetItemIndex() < 0) return;
  int32_t n = SelectedValue(cboxDefaultTxKey, 1);
  if (n < 1 || n > 4) n = 1;
  TEdit* edit = WepKeyEdit(n);
  edit->BringToFront();
  // The chosen slot's edit is refilled from the key the editor last stored.
  edit->SetText(Editor()->m_strWepKey[n - 1]);
}

void TFrameProfileEditKey::cboxWEPKeyFormatChange(TObject*) {
  if (cboxWEPKeyFormat->GetItemIndex() < 0) return;
  const int32_t format = SelectedValue(cboxWEPKeyFormat, -1);
  int limit = 0;
  // A format other than 0 or 1 leaves the current length limits as they are.
  if (format == 0) limit = static_cast<int>(VO_WEPKEY_MAX_HEX);
  if (format == 1) limit = static_cast<int>(VO_WEPKEY_MAX_ASCII);
  if (limit == 0) return;
  for (int n = 1; n <= 4; ++n) WepKeyEdit(n)->SetMaxLength(limit);
}

void TFrameProfileEditKey::cBoxPSKKeyFormatChange(TObject*) {
  // Any selected format keeps the 64-character limit.
  if (cBoxPSKKeyFormat->GetItemIndex() >= 0) editPSKey->SetMaxLength(64);
}

void TFrameProfileEditKey::chboxShowPasswordClick(TObject*) {
  // A mask of 0 shows plain text, which needs both the setting and the box to be on.
  const char mask = VOWLAPI.bShowPassword == 1 && chboxShowPassword->GetChecked() ? 0 : '*';
  editPSKey->SetPasswordChar(mask);
  for (int n = 1; n <= 4; ++n) WepKeyEdit(n)->SetPasswordChar(mask);
}

bool TFrameProfileEditKey::StoreKeyPage() {
  TFormProfileEdit* e = Editor();
  // All four WEP edits are stored, but a format is stored only for the default key's slot.
  // Non-WAPI keys get type 1, which skips ValidateKeys' hexadecimal test.
  for (int n = 1; n <= 4; ++n) e->m_strWepKey[n - 1] = WepKeyEdit(n)->GetText();
  e->m_strPskKey = editPSKey->GetText();
  e->m_nPskKeyType = e->m_nAuthMode == AUTH_PAGE_WAPIPSK ? SelectedValue(cBoxPSKKeyFormat, 1) : 1;
  e->m_nDefaultKeyIndex = SelectedValue(cboxDefaultTxKey, 1);
  const int n = e->m_nDefaultKeyIndex;
  if (n >= 1 && n <= 4) e->m_nWepKeyType[n - 1] = SelectedValue(cboxWEPKeyFormat, 0);
  return e->ValidateKeys();
}

// ---------------------------------------------------------------------------------------
// Advanced page
// ---------------------------------------------------------------------------------------
TFrameProfileEditAdvanced::TFrameProfileEditAdvanced(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditAdvanced") {
  const CUISTR& t = ProfileEditTexts();
  lblTxPowerTxt = MakeLabel("lblTxPowerTxt", 24, 12, t.STR_TX_POWER);
  cboxTxPower = MakeCombo("cboxTxPower", 170, 8, 120, csDropDownList);
  chboxRTS = MakeCheck("chboxRTS", 24, 40, 140, t.STR_RTS_THRESHOLD);
  chboxRTS->OnClick = [this](TObject* s) { chboxRTSClick(s); };
  trackBarRTS = new TTrackBar(this);
  trackBarRTS->SetName("trackBarRTS");
  trackBarRTS->SetParent(this);
  trackBarRTS->SetBounds(170, 36, 170, 25);
  trackBarRTS->SetMin(0);
  // The track bar runs from 0 to 2347, and the label beside it shows the position.
  trackBarRTS->SetMax(2347);
  trackBarRTS->SetPosition(0);
  trackBarRTS->OnChange = [this](TObject* s) { trackBarRTSChange(s); };
  lblRTS = MakeLabel("lblRTS", 346, 40, "0");
  chboxFragment = MakeCheck("chboxFragment", 24, 70, 140, t.STR_FRAG_THRESHOLD);
  chboxFragment->OnClick = [this](TObject* s) { chboxFragmentClick(s); };
  trackBarFragment = new TTrackBar(this);
  trackBarFragment->SetName("trackBarFragment");
  trackBarFragment->SetParent(this);
  trackBarFragment->SetBounds(170, 66, 170, 25);
  // The fragment track runs from 256 to 2346.
  trackBarFragment->SetMin(256);
  trackBarFragment->SetMax(2346);
  trackBarFragment->SetPosition(256);
  trackBarFragment->OnChange = [this](TObject* s) { trackBarFragmentChange(s); };
  lblFragment = MakeLabel("lblFragment", 346, 70, "256");
  chBoxDiagnosticCapability = MakeCheck("chBoxDiagnosticCapability", 24, 150, 300, t.STR_PROF_DIAGNOSTIC);

  // Both panels share one place below the thresholds, and OnEnterPage shows one by network type.
  PanelAdHoc = MakePanel("PanelAdHoc", 0, 96, 400, 50);
  m_pPlace = PanelAdHoc;
  lblPreambleTxt = MakeLabel("lblPreambleTxt", 24, 12, t.STR_PREAMBLE);
  cboxPreamble = MakeCombo("cboxPreamble", 170, 8, 120, csDropDownList);
  PanelInfrastructure = MakePanel("PanelInfrastructure", 0, 96, 400, 50);
  m_pPlace = PanelInfrastructure;
  lblPowerSave = MakeLabel("lblPowerSave", 24, 12, t.STR_POWER_SAVE_MODE);
  rBtnCAM = MakeRadio("rBtnCAM", 170, 10, 118, t.STR_CAM);
  rBtnCAM->SetChecked(true);
  rBtnCAM->OnClick = [this](TObject* s) { rBtnCAMClick(s); };
  rBtnPSM = MakeRadio("rBtnPSM", 290, 10, 100, t.STR_PSM);
  rBtnPSM->OnClick = [this](TObject* s) { rBtnPSMClick(s); };
  m_pPlace = this;
}

void TFrameProfileEditAdvanced::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  PanelAdHoc->SetVisible(false);
  PanelInfrastructure->SetVisible(false);
  // Network type 0 shows the ad hoc panel, and any other value shows the infrastructure one.
  if (e->m_nNetworkType == 0)
    PanelAdHoc->SetVisible(true);
  else
    PanelInfrastructure->SetVisible(true);
  // On WinOS 10 and above the power-save label and radios are hidden, but the infrastructure panel
  // still shows.
  const bool showPowerSave = WinOS() < 10;
  lblPowerSave->SetVisible(showPowerSave);
  rBtnCAM->SetVisible(showPowerSave);
  rBtnPSM->SetVisible(showPowerSave);
  chBoxDiagnosticCapability->SetVisible(VOWLAPI.bSupportCCX == 1);
  // Any nonzero power-save mode checks PSM.
  if (e->m_nPSMode != 0)
    rBtnPSM->SetChecked(true);
  else
    rBtnCAM->SetChecked(true);
  // Each track bar's enabled state is brought in line with its check box.
  chboxRTSClick(chboxRTS);
  chboxFragmentClick(chboxFragment);
}

void TFrameProfileEditAdvanced::chboxRTSClick(TObject*) { trackBarRTS->SetEnabled(chboxRTS->GetChecked()); }

void TFrameProfileEditAdvanced::chboxFragmentClick(TObject*) {
  trackBarFragment->SetEnabled(chboxFragment->GetChecked());
}

void TFrameProfileEditAdvanced::trackBarRTSChange(TObject*) {
  char b[16];
  snprintf(b, sizeof(b), "%i", trackBarRTS->GetPosition());
  lblRTS->SetText(b);
}

void TFrameProfileEditAdvanced::trackBarFragmentChange(TObject*) {
  char b[16];
  snprintf(b, sizeof(b), "%i", trackBarFragment->GetPosition());
  lblFragment->SetText(b);
}

void TFrameProfileEditAdvanced::rBtnCAMClick(TObject*) { Editor()->m_nPSMode = rBtnCAM->GetChecked() ? 0 : 1; }

void TFrameProfileEditAdvanced::rBtnPSMClick(TObject*) { Editor()->m_nPSMode = rBtnPSM->GetChecked() ? 1 : 0; }

bool TFrameProfileEditAdvanced::OnLeavePage() {
  TFormProfileEdit* e = Editor();
  e->m_nTxPower = SelectedValue(cboxTxPower, 0);
  e->m_nPreamble = SelectedValue(cboxPreamble, 0);
  // The mode is read from the CAM radio even when the radios are hidden.
  e->m_nPSMode = rBtnCAM->GetChecked() ? 0 : 1;
  e->m_bDiagnostic = chBoxDiagnosticCapability->GetChecked() ? 1 : 0;
  if (chboxRTS->GetChecked()) {
    e->m_bUseRTS = 1;
    e->m_nRtsThreshold = trackBarRTS->GetPosition();
  } else {
    e->m_bUseRTS = 0;
    // An unticked RTS box stores the track bar's maximum, 2347. An unticked fragment box likewise
    // stores its maximum, 2346.
    e->m_nRtsThreshold = 2347;
  }
  if (chboxFragment->GetChecked()) {
    e->m_bUseFrag = 1;
    e->m_nFragThreshold = trackBarFragment->GetPosition();
  } else {
    e->m_bUseFrag = 0;
    e->m_nFragThreshold = 2346;
  }
  // This always succeeds, so only the channel check can stop Next on the advanced page.
  return true;
}
