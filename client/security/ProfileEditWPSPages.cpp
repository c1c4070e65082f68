// The profile editor's WPS pages.
#include "ProfileEditWPSPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ClientCommon.h"
#include "Dump.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "VoCommon.h"
#include "VoDebug.h"
#include "WpsEngine.h"
#include "WpsPin.h"

namespace {

const CUISTR& T() { return ProfileEditTexts(); }

TButton* MakeButton(TWinControl* parent, const char* name, int left, int top, int width, const std::string& text) {
  auto* b = new TButton(parent);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(left, top, width, 23);
  b->SetText(text);
  return b;
}

// A text field of a record: up to its first zero byte, at most size bytes.
std::string RecordText(const void* bytes, size_t size) {
  const char* c = static_cast<const char*>(bytes);
  return std::string(c, strnlen(c, size));
}

// True only when the API flag is exactly 1. On the registrar profile page this flag brings back
// the WPA-PSK, WEP and TKIP rows for WPS 2.0 and later.
bool SecurityAll() { return VOWLAPI.bWPS2SecurityAll == 1; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Method page
// ---------------------------------------------------------------------------------------
TFrameProfileEditWPS::TFrameProfileEditWPS(TComponent* AOwner) : TFrameProfileEditPage(AOwner, "FrameProfileEditWPS") {
  // The method page starts with PBC checked and both IE boxes checked. OnEnterPage later replaces
  // these states with the editor's members. Each handler is a lambda that forwards to a member.
  const CUISTR& t = T();
  lblWPSApListText = MakeLabel("lblWPSApListText", 24, 10, t.STR_WPS_AP_LIST);
  cboxSSID = MakeCombo("cboxSSID", 170, 6, 200, csDropDownList);
  cboxSSID->OnChange = [this](TObject* s) { cboxSSIDChange(s); };
  chBoxAuto = MakeCheck("chBoxAuto", 24, 32, 346, t.STR_WPS_AUTO_SELECT);
  chBoxAuto->OnClick = [this](TObject* s) { chBoxAutoClick(s); };
  lblWPSMethodText = MakeLabel("lblWPSMethodText", 24, 54, t.STR_WPS_METHOD);
  rBtnPBC = MakeRadio("rBtnPBC", 170, 54, 95, t.STR_PBC);
  rBtnPIN = MakeRadio("rBtnPIN", 270, 54, 95, t.STR_PIN);
  rBtnPBC->SetChecked(true);
  rBtnPBC->OnClick = [this](TObject* s) { rBtnPBCClick(s); };
  rBtnPIN->OnClick = [this](TObject* s) { rBtnPINClick(s); };
  chBoxExternalRegistrar = MakeCheck("chBoxExternalRegistrar", 24, 76, 346, "External registrar");
  chBoxExternalRegistrar->OnClick = [this](TObject* s) { OnClickExtReg(s); };
  lblWPSVersionText = MakeLabel("lblWPSVersionText", 24, 98, t.STR_WPS_VERSION);
  lblWPSVersion = MakeLabel("lblWPSVersion", 170, 98, "");
  chBoxAssociateIE = MakeCheck("chBoxAssociateIE", 24, 118, 346, t.STR_WPS_ASSOCIATE_IE);
  chBoxAssociateIE->SetChecked(true);
  chBoxAssociateIE->OnClick = [this](TObject* s) { chBoxAssociateIEClick(s); };
  chBoxProbeIE = MakeCheck("chBoxProbeIE", 24, 138, 346, t.STR_WPS_PROBE_IE);
  chBoxProbeIE->SetChecked(true);
  chBoxProbeIE->OnClick = [this](TObject* s) { chBoxProbeIEClick(s); };
  // These three boxes are only hidden, not removed. Other handlers read
  // chBoxExternalRegistrar->GetChecked() even when it is hidden.
  chBoxExternalRegistrar->SetVisible(VOWLAPI.bExternalRegistrar == 1);
  chBoxAssociateIE->SetVisible(VOWLAPI.bAssociateIE == 1);
  chBoxProbeIE->SetVisible(VOWLAPI.bProbeIE == 1);
}

void TFrameProfileEditWPS::EnableList(bool on, bool selectFirst) {
  cboxSSID->SetEnabled(on);
  lblWPSApListText->SetEnabled(on);
  // Clearing the row when the list goes off makes TakeSelected a no-op until a row is selected
  // again.
  if (!on) cboxSSID->SetItemIndex(-1);
  else if (selectFirst && cboxSSID->GetItemIndex() < 0 && cboxSSID->GetItems()->GetCount() > 0) cboxSSID->SetItemIndex(0);
}

void TFrameProfileEditWPS::TakeSelected() {
  TFormProfileEdit* e = Editor();
  const int i = cboxSSID->GetItemIndex();
  if (i < 0) return;
  // The row's attached object is taken as the access point record. A row with no object sets
  // m_pWPSApList to null and leaves m_wpsBssid as it was.
  e->m_pWPSApList = reinterpret_cast<_SITE_WPS_INFO_EX*>(cboxSSID->GetItems()->GetObject(i));
  // GenerateRegistrarProfile and the registrar profile page later use this 6-byte BSSID.
  if (e->m_pWPSApList) memcpy(e->m_wpsBssid, e->m_pWPSApList->m_Bssid, 6);
}

void TFrameProfileEditWPS::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  // Version byte 0x10 shows "1.0" and 0x20 shows "2.0". The same two values also decide whether
  // PBC can be used with an external registrar and whether the four-digit renewal is shown.
  lblWPSVersion->SetText(e->m_nWPSVersion == 0x10 ? "1.0" : e->m_nWPSVersion == 0x20 ? "2.0" : "Unknown");
  const int count = cboxSSID->GetItems()->GetCount();
  const bool any = count > 0;
  // With an empty access point list these seven controls and Next are all disabled, so the wizard
  // cannot go on.
  for (TControl* c : std::initializer_list<TControl*>{cboxSSID, lblWPSApListText, rBtnPBC, rBtnPIN, chBoxAssociateIE,
                                                       chBoxProbeIE, chBoxAuto})
    c->SetEnabled(any);
  if (!any) {
    e->BtnProfileNext->SetEnabled(false);
    return;
  }
  e->BtnProfileNext->SetEnabled(true);
  // With no row selected, row 0 is taken. Otherwise a remembered m_nCurSelItem inside the list
  // wins: with count 3, a value of 2 selects row 2, while 5 or -1 keeps the current row.
  if (cboxSSID->GetItemIndex() < 0)
    cboxSSID->SetItemIndex(0);
  else if (e->m_nCurSelItem >= 0 && e->m_nCurSelItem < count)
    cboxSSID->SetItemIndex(e->m_nCurSelItem);
  e->m_nWpsApCount = count;
  // This runs before the mode branches. If a branch then turns the list off, the row index is
  // cleared, but the entry taken here stays in the editor.
  TakeSelected();
  // Mode 1 is PIN, as rBtnPINClick sets it. Any other value falls back to push button.
  if (e->m_nWPSMode == 1) {
    rBtnPIN->SetChecked(true);
    if (rBtnPIN->CanFocus()) rBtnPIN->SetFocus();
    chBoxAuto->SetEnabled(true);
    if (e->m_bAutoSelect == 1) {
      chBoxAuto->SetChecked(true);
      EnableList(false);
    } else {
      chBoxAuto->SetChecked(false);
      EnableList(true);
    }
    // With an external registrar, auto select is locked. Under WPS 1.0, PBC cannot be chosen,
    // which matches OnClickExtReg.
    if (chBoxExternalRegistrar->GetChecked()) {
      chBoxAuto->SetEnabled(false);
      if (e->m_nWPSVersion == 0x10) rBtnPBC->SetEnabled(false);
    }
  } else {
    rBtnPBC->SetChecked(true);
    if (rBtnPBC->CanFocus()) rBtnPBC->SetFocus();
    chBoxAuto->SetEnabled(false);
    chBoxAuto->SetChecked(false);
    // In push button mode the list is usable only for an external registrar.
    EnableList(chBoxExternalRegistrar->GetChecked());
  }
  chBoxAssociateIE->SetChecked(e->m_bAssociateIE == 1);
  chBoxProbeIE->SetChecked(e->m_bProbeIE == 1);
}

bool TFrameProfileEditWPS::OnLeavePage() {
  TFormProfileEdit* e = Editor();
  // This is the PIN case with a chosen access point. Leaving is refused when no entry was taken or
  // no row is selected; for example PIN, auto off and row -1 returns false.
  if (!rBtnPBC->GetChecked() && !chBoxAuto->GetChecked()) {
    e->m_nCurSelItem = cboxSSID->GetItemIndex();
    if (!e->m_pWPSApList || e->m_nCurSelItem < 0) return false;
    TakeSelected();
    return true;
  }
  // An external registrar keeps the chosen entry even under PBC or auto select.
  if (chBoxExternalRegistrar->GetChecked()) return true;
  // Under PBC or PIN with auto select the entry is dropped. Because the index becomes -1, the next
  // OnEnterPage keeps its current row.
  e->m_pWPSApList = nullptr;
  e->m_nCurSelItem = -1;
  return true;
}

void TFrameProfileEditWPS::cboxSSIDChange(TObject*) {
  TFormProfileEdit* e = Editor();
  // While PIN auto select is on, list changes are ignored.
  if (e->m_nWPSMode == 1 && e->m_bAutoSelect == 1) return;
  e->m_nWpsApCount = cboxSSID->GetItems()->GetCount();
  e->m_nCurSelItem = cboxSSID->GetItemIndex();
  // The entry is refreshed only when one was already taken; the row index is recorded either way.
  if (e->m_pWPSApList) TakeSelected();
}

void TFrameProfileEditWPS::rBtnPBCClick(TObject*) {
  TFormProfileEdit* e = Editor();
  // Any click on the PBC button puts the configuration role back to 0, the enrollee row of the PIN
  // page.
  e->m_nConfigMode = 0;
  // One handler covers both states of the button: checked means mode 2 (push button), unchecked
  // means mode 1 (PIN).
  if (rBtnPBC->GetChecked()) {
    e->m_nWPSMode = 2;
    EnableList(chBoxExternalRegistrar->GetChecked());
  } else {
    e->m_nWPSMode = 1;
    EnableList(true);
  }
  // Auto select is always cleared and disabled here. rBtnPINClick enables it again.
  chBoxAuto->SetEnabled(false);
  chBoxAuto->SetChecked(false);
}

void TFrameProfileEditWPS::rBtnPINClick(TObject*) {
  TFormProfileEdit* e = Editor();
  if (rBtnPIN->GetChecked()) {
    e->m_nWPSMode = 1;
    EnableList(true);
  } else {
    e->m_nWPSMode = 2;
    EnableList(false);
  }
  // An external registrar keeps auto select locked, as OnClickExtReg and OnEnterPage do.
  if (!chBoxExternalRegistrar->GetChecked()) chBoxAuto->SetEnabled(true);
}

void TFrameProfileEditWPS::chBoxAutoClick(TObject*) {
  TFormProfileEdit* e = Editor();
  e->m_nConfigMode = 0;
  // The stored flag and the list are set opposite to each other: auto on means the list is off.
  e->m_bAutoSelect = chBoxAuto->GetChecked() ? 1 : 0;
  EnableList(!chBoxAuto->GetChecked());
}

void TFrameProfileEditWPS::chBoxAssociateIEClick(TObject*) {
  Editor()->m_bAssociateIE = chBoxAssociateIE->GetChecked() ? 1 : 0;
}

void TFrameProfileEditWPS::chBoxProbeIEClick(TObject*) { Editor()->m_bProbeIE = chBoxProbeIE->GetChecked() ? 1 : 0; }

void TFrameProfileEditWPS::OnClickExtReg(TObject*) {
  TFormProfileEdit* e = Editor();
  if (chBoxExternalRegistrar->GetChecked()) {
    // Role 1 makes the PIN page act as registrar. Under WPS 1.0 the PIN method is forced and PBC
    // is disabled.
    e->m_nConfigMode = 1;
    if (e->m_nWPSVersion == 0x10) {
      rBtnPBC->SetEnabled(false);
      rBtnPIN->SetChecked(true);
    }
    EnableList(true);
    // Row 0 is selected even when another row was already chosen, because EnableList only selects
    // when no row is.
    if (cboxSSID->GetItems()->GetCount() > 0) cboxSSID->SetItemIndex(0);
    chBoxAuto->SetEnabled(false);
  } else {
    e->m_nConfigMode = 0;
    // Unchecking restores the enrollee role and, if the PIN page exists, its access point role
    // button.
    if (e->FrameProfileEditWPSPin) e->FrameProfileEditWPSPin->rBtnConfigAP->SetChecked(true);
    rBtnPBC->SetEnabled(true);
    chBoxAuto->SetEnabled(true);
    // Under PBC the list goes off again; under PIN it stays on.
    if (rBtnPBC->GetChecked()) EnableList(false);
  }
}

// ---------------------------------------------------------------------------------------
// PIN page
// ---------------------------------------------------------------------------------------
TFrameProfileEditWPSPin::TFrameProfileEditWPSPin(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWPSPin") {
  const CUISTR& t = T();
  lblPinCodeText = MakeLabel("lblPinCodeText", 24, 12, t.STR_PIN_CODE);
  editPinCode = MakeEdit("editPinCode", 170, 8, 80);
  // The field accepts at most 8 digits. CheckEditPinCode still checks the length against the WPS
  // version.
  editPinCode->SetMaxLength(8);
  editPinCode->SetNumbersOnly(true);
  BtnRenew = MakeButton(this, "BtnRenew", 170, 36, 80, t.STR_WPS_RENEW);
  BtnRenew->OnClick = [this](TObject* s) { BtnRenewClick(s); };
  BtnRenew4 = MakeButton(this, "BtnRenew4", 255, 36, 120, t.STR_WPS_RENEW4);
  BtnRenew4->OnClick = [this](TObject* s) { BtnRenewClick4(s); };
  lblConfigModeText = MakeLabel("lblConfigModeText", 24, 74, t.STR_CONFIG_MODE);
  cBoxConfigMode = MakeCombo("cBoxConfigMode", 170, 70, 120, csDropDownList);
  cBoxConfigMode->OnChange = [this](TObject* s) { cBoxConfigModeChange(s); };
  BtnSetWPSProfile = MakeButton(this, "BtnSetWPSProfile", 170, 98, 120, t.STR_WPS_PROFILE);
  BtnSetWPSProfile->OnClick = [this](TObject* s) { BtnSetWPSProfileClick(s); };
  rBtnConfigAP = MakeRadio("rBtnConfigAP", 24, 130, 346, t.STR_WPS_CONFIG_AP);
  rBtnConfigAP->OnClick = [this](TObject* s) { rBtnConfigAPClick(s); };
  rBtnConfigSTA = MakeRadio("rBtnConfigSTA", 24, 150, 346, t.STR_WPS_CONFIG_STA);
  rBtnConfigSTA->OnClick = [this](TObject* s) { rBtnConfigSTAClick(s); };
  // The registrar row is offered here only when auto select is off. OnEnterPage refills the list
  // with both rows.
  FillRoleList(Editor()->m_bAutoSelect == 0);
  cBoxConfigMode->SetItemIndex(0);
  rBtnConfigAP->SetVisible(VOWLAPI.bExternalRegistrar == 1);
  rBtnConfigSTA->SetVisible(VOWLAPI.bExternalRegistrar == 1);
}

void TFrameProfileEditWPSPin::FillRoleList(bool withRegistrar) {
  cBoxConfigMode->Clear();
  // The row values 0 (enrollee) and 1 (registrar) are what cBoxConfigModeChange stores in
  // m_nConfigMode.
  ComboAddItem(cBoxConfigMode, T().STR_ENROLLEE, 0);
  if (withRegistrar) ComboAddItem(cBoxConfigMode, T().STR_REGISTRAR, 1);
}

void TFrameProfileEditWPSPin::ShowPin() { editPinCode->SetText(WpsPinText(Editor()->m_nPinCode)); }

void TFrameProfileEditWPSPin::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  // Whether a stored profile can be handed to a station.
  m_bHasWpsProfile = 0;
  int n = 0;
  // The first call with a null buffer only asks for the count. The second fills a zeroed vector,
  // and the loop stops at the smaller of the two counts. If either call fails or the count is 0,
  // the flag stays 0.
  if (VOWLAPI.VOWL_ReadProfileList(nullptr, &n) == VOWL_ERROR_SUCCESS && n > 0) {
    std::vector<WLANPROFILE> list(static_cast<size_t>(n));
    memset(list.data(), 0, list.size() * sizeof(WLANPROFILE));
    int got = n;
    if (VOWLAPI.VOWL_ReadProfileList(list.data(), &got) == VOWL_ERROR_SUCCESS) {
      for (int i = 0; i < std::min(got, n); ++i) {
        const WLANPROFILE& p = list[static_cast<size_t>(i)];
        // This is the same filter FillExtregProfileList uses: open without 802.1X, or mode 4 or 7.
        // One match is enough.
        if ((p.enumAuthenMode == 0 && p.b8021X == 0) || p.enumAuthenMode == 4 || p.enumAuthenMode == 7)
          m_bHasWpsProfile = 1;
      }
    }
  }
  FillRoleList(true);
  // Role 2 is shown on the registrar row, so 0 selects value 0 and both 1 and 2 select value 1.
  SelectValue(cBoxConfigMode, e->m_nConfigMode == 2 ? 1 : e->m_nConfigMode);
  uint32_t pin = 0;
  // A new default PIN is made on every entry. In the enrollee role it replaces the editor's PIN,
  // so a PIN renewed earlier is not kept when the page is entered again.
  GenerateDefaultPin(&pin);
  m_nDefaultPin = pin;
  // Enrollee: the PIN is shown read-only, both renewals are available, and the role buttons are
  // hidden.
  if (e->m_nConfigMode == 0) {
    e->m_nPinCode = m_nDefaultPin;
    editPinCode->SetEnabled(false);
    editPinCode->SetReadOnly(true);
    // Both renewals: a registrar session before this one left them disabled.
    BtnRenew->SetEnabled(true);
    BtnRenew4->SetEnabled(true);
    BtnSetWPSProfile->SetEnabled(false);
    rBtnConfigAP->SetVisible(false);
    rBtnConfigAP->SetEnabled(false);
    rBtnConfigSTA->SetVisible(false);
    rBtnConfigSTA->SetEnabled(false);
  } else {
    // Registrar: the PIN is typed in. The station role is offered only when a suitable stored
    // profile exists; otherwise the role is forced back to access point.
    editPinCode->SetEnabled(true);
    editPinCode->SetReadOnly(false);
    BtnRenew->SetEnabled(false);
    BtnRenew4->SetEnabled(false);
    BtnSetWPSProfile->SetEnabled(e->m_bConfigSTA != 1);
    rBtnConfigAP->SetEnabled(true);
    rBtnConfigSTA->SetEnabled(m_bHasWpsProfile == 1);
    if (m_bHasWpsProfile != 1) e->m_bConfigSTA = 0;
  }
  // Without extended features the role buttons stay hidden in either role.
  if (SupportsExtendedFeatures() == 0) {
    rBtnConfigAP->SetVisible(false);
    rBtnConfigSTA->SetVisible(false);
  }
  if (e->m_bConfigSTA == 1) {
    rBtnConfigSTA->SetChecked(true);
    BtnSetWPSProfile->SetEnabled(false);
  } else if (e->m_nConfigMode != 0) {
    rBtnConfigAP->SetChecked(true);
    BtnSetWPSProfile->SetEnabled(true);
  }
  // This reads the method page's box directly, so FrameProfileEditWPS must exist when this page is
  // entered.
  TCheckBox* extReg = e->FrameProfileEditWPS->chBoxExternalRegistrar;
  if (extReg->GetChecked()) {
    SelectValue(cBoxConfigMode, 1);
    // The handler is called directly so the registrar setup happens now: editable PIN, a generated
    // profile, the detail copy and the stored records. The role list is then locked.
    cBoxConfigModeChange(this);
    cBoxConfigMode->SetEnabled(false);
    if (m_bHasWpsProfile == 1) rBtnConfigSTA->SetEnabled(true);
    // With an external registrar under push button, only the station role remains.
    if (e->m_nWPSMode == 2) {
      rBtnConfigAP->SetEnabled(false);
      rBtnConfigSTA->SetChecked(true);
    }
  } else {
    // Without an external registrar only the access point role can be chosen.
    cBoxConfigMode->SetEnabled(true);
    rBtnConfigAP->SetEnabled(true);
    rBtnConfigAP->SetChecked(true);
    rBtnConfigSTA->SetEnabled(false);
  }
  // A registrar configures the access point unless the station choice stands (the page is
  // entered again by Back, or an external registrar runs by push button).
  if (e->m_nConfigMode != 0) {
    if (!rBtnConfigSTA->GetChecked()) rBtnConfigAP->SetChecked(true);
    BtnSetWPSProfile->SetEnabled(!rBtnConfigSTA->GetChecked());
  } else {
    BtnSetWPSProfile->SetEnabled(false);
  }
  // The role follows the checked button (checking an already checked one runs no handler).
  e->m_bConfigSTA = rBtnConfigSTA->GetChecked() ? 1 : 0;
  // The four-digit renewal is shown only for WPS 2.0 and later.
  BtnRenew4->SetVisible(e->m_nWPSVersion >= 0x20);
  ShowPin();
}

bool TFrameProfileEditWPSPin::OnLeavePage() {
  // The typed PIN is not checked here; leaving is always allowed.
  WpsStoreRecords(*Editor());
  return true;
}

void TFrameProfileEditWPSPin::cBoxConfigModeChange(TObject*) {
  TFormProfileEdit* e = Editor();
  // With no row selected nothing changes.
  if (cBoxConfigMode->GetItemIndex() < 0) return;
  e->m_nConfigMode = SelectedValue(cBoxConfigMode, 0);
  const bool ext = VOWLAPI.bExternalRegistrar == 1;
  if (e->m_nConfigMode == 1) {
    DebugPrint(3, "[Stelvon] Select config mode as registrar\n");
    editPinCode->SetEnabled(true);
    editPinCode->SetReadOnly(false);
    BtnRenew->SetEnabled(false);
    BtnRenew4->SetEnabled(false);
    BtnSetWPSProfile->SetEnabled(e->m_bConfigSTA != 1);
    // The role buttons are shown only when the API reports an external registrar and extended
    // features are present.
    if (ext && SupportsExtendedFeatures() != 0) {
      rBtnConfigAP->SetVisible(true);
      rBtnConfigSTA->SetVisible(true);
    }
    rBtnConfigAP->SetEnabled(true);
    // The station role needs both a suitable stored profile and the method page's external
    // registrar box.
    rBtnConfigSTA->SetEnabled(m_bHasWpsProfile == 1 && e->FrameProfileEditWPS->chBoxExternalRegistrar->GetChecked());
    // Each time the registrar row is chosen, credential 0 is replaced by a fresh profile with a
    // new key. OnWpsDetail then copies it into the editor's SSID, BSSID, security numbers and PSK
    // before the records are stored.
    GenerateRegistrarProfile();
    OnWpsDetail();
    WpsStoreRecords(*e);
  } else {
    DebugPrint(3, "[Stelvon] Select config mode as enrollee\n");
    // Back to enrollee, the typed PIN is dropped in favour of the remembered default.
    e->m_nPinCode = m_nDefaultPin;
    editPinCode->SetEnabled(false);
    editPinCode->SetReadOnly(true);
    BtnRenew->SetEnabled(true);
    BtnRenew4->SetEnabled(true);
    BtnSetWPSProfile->SetEnabled(false);
    rBtnConfigAP->SetVisible(false);
    rBtnConfigAP->SetEnabled(false);
    rBtnConfigSTA->SetVisible(false);
    rBtnConfigSTA->SetEnabled(false);
    ShowPin();
    WpsStoreRecords(*e);
  }
  DebugPrint(3, "[Stelvon] <-- CPageWPSDlg::OnSelchangeConfigMode\n");
}

void TFrameProfileEditWPSPin::BtnRenewClick(TObject*) {
  uint32_t pin = 0;
  GenerateDefaultPin(&pin);
  // The new PIN becomes the remembered default as well, so a later switch back to enrollee keeps
  // it.
  m_nDefaultPin = pin;
  Editor()->m_nPinCode = pin;
  ShowPin();
  WpsStoreRecords(*Editor());
}

void TFrameProfileEditWPSPin::BtnRenewClick4(TObject*) {
  m_nDefaultPin = GenerateFourDigitPin();
  Editor()->m_nPinCode = m_nDefaultPin;
  char b[8];
  // "%04u" keeps leading zeros, so 42 shows as "0042". The text is written here rather than
  // through ShowPin.
  snprintf(b, sizeof b, "%04u", m_nDefaultPin);
  editPinCode->SetText(b);
  WpsStoreRecords(*Editor());
}

void TFrameProfileEditWPSPin::rBtnConfigAPClick(TObject*) {
  const bool ap = rBtnConfigAP->GetChecked();
  // The two role handlers mirror each other. m_bConfigSTA and the Set-profile button stay
  // opposite: the access point role enables the button.
  Editor()->m_bConfigSTA = ap ? 0 : 1;
  BtnSetWPSProfile->SetEnabled(ap);
}

void TFrameProfileEditWPSPin::rBtnConfigSTAClick(TObject*) {
  const bool sta = rBtnConfigSTA->GetChecked();
  Editor()->m_bConfigSTA = sta ? 1 : 0;
  BtnSetWPSProfile->SetEnabled(!sta);
}

void TFrameProfileEditWPSPin::BtnSetWPSProfileClick(TObject*) {
  // This copies credential 0 into the editor, marks the registrar, and moves the wizard on as the
  // Next button does.
  OnWpsDetail();
  Editor()->m_bRegistrar = 1;
  Editor()->BtnProfileNextClick(this);
}

bool TFrameProfileEditWPSPin::CheckEditPinCode() {
  TFormProfileEdit* e = Editor();
  uint32_t v = 0;
  // The WPS version is passed so that the allowed PIN length follows it. Each failure shows its
  // own message; only Ok stores the PIN and the records.
  switch (CheckWpsPinText(editPinCode->GetText(), static_cast<uint32_t>(e->m_nWPSVersion), v)) {
    case WpsPinCheck::Invalid:
      ShowMessageBox(T().STR_INVALID_PIN);
      return false;
    case WpsPinCheck::WrongChecksum:
      ShowMessageBox(T().STR_ERROR_PIN);
      return false;
    case WpsPinCheck::Ok:
      break;
  }
  e->m_nPinCode = v;
  WpsStoreRecords(*e);
  return true;
}

void TFrameProfileEditWPSPin::GenerateRegistrarProfile() {
  DebugPrint(3, "[Stelvon] --> TFrameProfileEditWPSPin::GenerateRegistrarProfile\n");
  TFormProfileEdit* e = Editor();
  // The MAC is zeroed first, so the bytes used in the name are defined even if the query writes
  // none.
  UCHAR mac[6] = {};
  VOWLAPI.VOWL_QueryCurrAddress(mac);
  WPS_PROFILE& p = e->m_profileWps;
  p.ProfileCnt = 1;
  WPS_CREDENTIAL& c = p.Profile[0];
  // Only credential 0 is used. It is cleared entirely before it is filled.
  memset(&c, 0, sizeof c);
  char ssid[16];
  // MAC bytes ending 1A:2B:3C give "ExRegNW1A2B3C": 7 letters plus 6 hex digits make 13. The
  // length is therefore fixed at 13, and the buffer's terminator is not copied.
  snprintf(ssid, sizeof ssid, "ExRegNW%02X%02X%02X", mac[3], mac[4], mac[5]);
  c.SSID.SsidLength = 13;
  memcpy(c.SSID.Ssid, ssid, 13);
  memcpy(c.MacAddr, e->m_wpsBssid, 6);
  // 0x20 and 0x08 are the WPA2-PSK and AES values that the registrar profile page's lists use.
  c.AuthType = 0x20;
  c.EncrType = 0x08;
  c.KeyIndex = 1;
  // The length stays 64 whatever the key string holds; the copy is capped at the Key field's size.
  c.KeyLength = 64;
  const std::string key = GenerateRegistrarKey();
  memcpy(c.Key, key.data(), std::min(key.size(), sizeof c.Key));
  DebugPrint(3, "[Stelvon] <-- TFrameProfileEditWPSPin::GenerateRegistrarProfile\n");
}

void TFrameProfileEditWPSPin::OnWpsDetail() {
  TFormProfileEdit* e = Editor();
  const WPS_CREDENTIAL& c = e->m_profileWps.Profile[0];
  // The credential is dumped in either role. Only a registrar copies it into the editor.
  DumpOneWPSProfile(&c);
  if (e->m_nConfigMode == 0) return;
  // The SSID copy is capped at 32 bytes whatever SsidLength says.
  e->m_strSSID.assign(reinterpret_cast<const char*>(c.SSID.Ssid), std::min<ULONG>(c.SSID.SsidLength, 32));
  memcpy(e->m_wpsBssid, c.MacAddr, 6);
  // When the mapping finds no entry for the type, the current editor value is passed in as the
  // fallback.
  e->m_nAuthMode = WpsAuthToEditor(c.AuthType, WpsMapColumn::Detail, e->m_nAuthMode);
  e->m_nEncryption = WpsEncrToEditor(c.EncrType, WpsMapColumn::Detail, e->m_nEncryption);
  // Open with no encryption clears the PSK. Otherwise the key is copied only when the encryption
  // is not WEP (2) and the mapped mode is 4 or 6; in every other case the PSK is left as it was.
  if (c.AuthType == 1 && c.EncrType == 1)
    e->m_strPskKey.clear();
  else if (c.EncrType != 2 && (e->m_nAuthMode == 4 || e->m_nAuthMode == 6))
    e->m_strPskKey.assign(reinterpret_cast<const char*>(c.Key), std::min<ULONG>(c.KeyLength, 64));
}

// ---------------------------------------------------------------------------------------
// Registrar profile page
// ---------------------------------------------------------------------------------------
TFrameProfileEditWPSProfile::TFrameProfileEditWPSProfile(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWPSProfile") {
  const CUISTR& t = T();
  lblSSIDText = MakeLabel("lblSSIDText", 24, 12, t.STR_SSID);
  editSSID = MakeEdit("editSSID", 170, 8, 200);
  editSSID->SetMaxLength(32);
  lblBSSIDText = MakeLabel("lblBSSIDText", 24, 44, t.STR_BSSID);
  lblBSSID = MakeLabel("lblBSSID", 170, 44, "");
  lblAuthenText = MakeLabel("lblAuthenText", 24, 76, t.STR_AUTHENTICATION);
  cboxAuthentication = MakeCombo("cboxAuthentication", 170, 72, 200, csDropDownList);
  cboxAuthentication->OnChange = [this](TObject* s) { cboxAuthenticationChange(s); };
  lblEncryptText = MakeLabel("lblEncryptText", 24, 108, t.STR_ENCRYPTION);
  cboxEncryption = MakeCombo("cboxEncryption", 170, 104, 200, csDropDownList);
}

void TFrameProfileEditWPSProfile::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  const CUISTR& t = T();
  const WPS_CREDENTIAL& c = e->m_profileWps.Profile[0];
  cboxAuthentication->Clear();
  ComboAddItem(cboxAuthentication, t.STR_OPENSYSTEM, 0x01);
  // The WPA-PSK row appears only below WPS 2.0 or with the security-all flag. The WPA/WPA2 row
  // appears only above 1.0. For example, 2.0 without the flag offers Open, WPA2-PSK and
  // WPA/WPA2-PSK.
  if (e->m_nWPSVersion < 0x20 || SecurityAll()) ComboAddItem(cboxAuthentication, t.STR_WPAPSK, 0x02);
  ComboAddItem(cboxAuthentication, t.STR_WPA2PSK, 0x20);
  if (e->m_nWPSVersion > 0x10) ComboAddItem(cboxAuthentication, t.STR_WPAWPA2PSK, 0x22);
  // WPA2-PSK is the default. The credential's type replaces it only when a row carries that type,
  // so 0x02 under 2.0 without the flag falls back to 0x20.
  SelectValue(cboxAuthentication, 0x20);
  if (ComboIndexOfData(cboxAuthentication, static_cast<int32_t>(c.AuthType)) >= 0)
    SelectValue(cboxAuthentication, static_cast<int32_t>(c.AuthType));
  // The encryption rows follow the selected authentication. AES is preferred, unless a row matches
  // the credential's own type.
  FillEncryptionList(static_cast<uint32_t>(SelectedValue(cboxAuthentication, 0)));
  SelectValue(cboxEncryption, 0x08);
  if (ComboIndexOfData(cboxEncryption, static_cast<int32_t>(c.EncrType)) >= 0)
    SelectValue(cboxEncryption, static_cast<int32_t>(c.EncrType));
  editSSID->SetText(e->m_strSSID);
  lblBSSID->SetText(FormatMacDashes(e->m_wpsBssid));
  // The PSK is reloaded from credential 0 on every entry, capped at 64 bytes, before the editor
  // refreshes its key pages.
  e->m_strPskKey.assign(reinterpret_cast<const char*>(c.Key), std::min<ULONG>(c.KeyLength, 64));
  e->LoadPskKeyPage();
  e->LoadWepKeyPage();
}

void TFrameProfileEditWPSProfile::FillEncryptionList(uint32_t auth) {
  const CUISTR& t = T();
  const int32_t version = Editor()->m_nWPSVersion;
  const bool all = version < 0x20 || SecurityAll();
  cboxEncryption->Clear();
  // Open offers None, and WEP when all types are allowed. Auth 0x04 offers WEP only. The three PSK
  // types offer TKIP (when all types are allowed), AES, and TKIP+AES (above 1.0). Any other value
  // leaves the list empty.
  if (auth == 0x01) {
    ComboAddItem(cboxEncryption, t.STR_NONE, 0x01);
    if (all) ComboAddItem(cboxEncryption, t.STR_WEP, 0x02);
  } else if (auth == 0x04) {
    ComboAddItem(cboxEncryption, t.STR_WEP, 0x02);
  } else if (auth == 0x02 || auth == 0x20 || auth == 0x22) {
    if (all) ComboAddItem(cboxEncryption, t.STR_TKIP, 0x04);
    ComboAddItem(cboxEncryption, t.STR_AES, 0x08);
    if (version > 0x10) ComboAddItem(cboxEncryption, t.STR_TKIP_AES, 0x0C);
  }
}

void TFrameProfileEditWPSProfile::cboxAuthenticationChange(TObject*) {
  FillEncryptionList(static_cast<uint32_t>(SelectedValue(cboxAuthentication, 0)));
  // After the refill row 0 is selected, so changing the authentication discards the earlier
  // encryption choice. An empty list gets -1.
  cboxEncryption->SetItemIndex(cboxEncryption->GetItems()->GetCount() > 0 ? 0 : -1);
}

void TFrameProfileEditWPSProfile::ConvertWpsTypesToProfile() {
  TFormProfileEdit* e = Editor();
  // -1 marks no selection. The authentication type is then left unchanged in the credential and
  // both editor numbers become 0. The encryption type is written to the credential only by
  // OnLeavePage.
  const int32_t auth = SelectedValue(cboxAuthentication, -1);
  const int32_t encr = SelectedValue(cboxEncryption, -1);
  if (auth >= 0) e->m_profileWps.Profile[0].AuthType = static_cast<ULONG>(auth);
  e->m_nAuthMode = auth < 0 ? 0 : WpsAuthToEditor(static_cast<ULONG>(auth), WpsMapColumn::Registrar, 0);
  e->m_nEncryption = encr < 0 ? 0 : WpsEncrToEditor(static_cast<ULONG>(encr), WpsMapColumn::Registrar, 0);
}

bool TFrameProfileEditWPSProfile::OnLeavePage() {
  TFormProfileEdit* e = Editor();
  WPS_CREDENTIAL& c = e->m_profileWps.Profile[0];
  // A list with no selection writes 0 into the credential.
  c.AuthType = static_cast<ULONG>(SelectedValue(cboxAuthentication, 0));
  c.EncrType = static_cast<ULONG>(SelectedValue(cboxEncryption, 0));
  // The SSID is cut to the field's size. The field is zeroed first, so a shorter name leaves none
  // of the old bytes. The editor's SSID gets the same cut text.
  const std::string ssid = editSSID->GetText().substr(0, sizeof c.SSID.Ssid);
  memset(c.SSID.Ssid, 0, sizeof c.SSID.Ssid);
  memcpy(c.SSID.Ssid, ssid.data(), ssid.size());
  c.SSID.SsidLength = static_cast<ULONG>(ssid.size());
  e->m_strSSID = ssid;
  return true;
}

// ---------------------------------------------------------------------------------------
// Connect page
// ---------------------------------------------------------------------------------------
TFrameProfileEditWPSConnect::TFrameProfileEditWPSConnect(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWPSConnect") {
  const CUISTR& t = T();
  // The status label has a fixed size and wraps. The three buttons share one position, and only
  // one of them is shown at a time.
  lblWPSStatus = MakeLabel("lblWPSStatus", 24, 12, t.STR_WPS_STATUS_NOT_USED);
  lblWPSStatus->SetAutoSize(false);
  lblWPSStatus->SetWordWrap(true);
  lblWPSStatus->SetBounds(24, 12, 346, 44);
  ProgressBarWPS = new TProgressBar(this);
  ProgressBarWPS->SetName("ProgressBarWPS");
  ProgressBarWPS->SetParent(this);
  ProgressBarWPS->SetBounds(24, 64, 296, 16);
  ProgressBarWPS->SetVisible(false);
  lblPersent = MakeLabel("lblPersent", 326, 65, "0 %");
  lblPersent->SetAutoSize(false);
  lblPersent->SetAlignment(taRightJustify);
  lblPersent->SetBounds(326, 65, 44, 14);
  BtnPBC = MakeButton(this, "BtnPBC", 24, 96, 120, t.STR_START_PBC);
  BtnPIN = MakeButton(this, "BtnPIN", 24, 96, 120, t.STR_START_PIN);
  BtnFinish = MakeButton(this, "BtnFinish", 24, 96, 120, t.STR_FINISH);
  BtnPBC->OnClick = [this](TObject* s) { BtnPBCClick(s); };
  BtnPIN->OnClick = [this](TObject* s) { BtnPINClick(s); };
  BtnFinish->OnClick = [this](TObject* s) { BtnFinishClick(s); };
  BringToFront(BtnPBC);
}

void TFrameProfileEditWPSConnect::BringToFront(TButton* button) {
  // Exactly one button stays visible, or none if the argument is not one of the three.
  for (TButton* b : {BtnPBC, BtnPIN, BtnFinish}) b->SetVisible(b == button);
}

void TFrameProfileEditWPSConnect::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  // Next stays disabled on this page. BtnFinishClick enables it again.
  e->BtnProfileNext->SetEnabled(false);
  ProgressBarWPS->SetVisible(false);
  WpsSetProgress(*e, 0);
  lblWPSStatus->SetText(T().STR_WPS_STATUS_NOT_USED);
  // An external registrar hands the station credential 0 as its page made it.
  const bool extreg = e->m_nConfigMode != 0 && e->m_bConfigSTA == 1;
  // PIN with the external-registrar station role keeps credential 0 untouched.
  if (e->m_nWPSMode == 1 && extreg) {
    BringToFront(BtnPIN);
  } else if (e->m_nWPSMode == 1) {
    BringToFront(BtnPIN);
    WPS_CREDENTIAL& c = e->m_profileWps.Profile[0];
    c.KeyIndex = 1;
    memset(c.Key, 0, sizeof c.Key);
    c.KeyLength = 0;
    const std::string* key = nullptr;
    if (c.EncrType == 2) {
      const int i = e->m_nDefaultKeyIndex;
      if (i >= 1 && i <= 4) {
        key = &e->m_strWepKey[i - 1];
        c.KeyIndex = static_cast<ULONG>(i);
      }
    } else {
      key = &e->m_strPskKey;
    }
    if (key) {
      // The copy is capped at the Key field's size, and KeyLength records what was actually
      // copied.
      const size_t n = std::min(key->size(), sizeof c.Key);
      memcpy(c.Key, key->data(), n);
      c.KeyLength = static_cast<ULONG>(n);
    }
  } else {
    BringToFront(BtnPBC);
    // Push button without the station role wipes the whole WPS profile.
    if (!extreg) memset(&e->m_profileWps, 0, sizeof e->m_profileWps);
  }
  WpsStoreRecords(*e);
}

// The exchange itself runs in the engine.
void TFrameProfileEditWPSConnect::BtnPBCClick(TObject*) { WpsStartPbc(*Editor()); }

void TFrameProfileEditWPSConnect::BtnPINClick(TObject*) { WpsStartPin(*Editor()); }

void TFrameProfileEditWPSConnect::BtnFinishClick(TObject*) {
  TFormProfileEdit* e = Editor();
  e->BtnProfileBack->SetEnabled(true);
  e->BtnProfileNext->SetEnabled(true);
  // The navigation buttons are enabled again before the editor closes through its system close
  // handler.
  e->SysBtnCloseClick(this);
}

// ---------------------------------------------------------------------------------------
// External-registrar profile page
// ---------------------------------------------------------------------------------------
TFrameProfileEditExtregWPSProfile::TFrameProfileEditExtregWPSProfile(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditExtregWPSProfile") {
  const CUISTR& t = T();
  lblProfileName = MakeLabel("lblProfileName", 24, 12, t.STR_PROFILE_NAME);
  cboxProfileName = MakeCombo("cboxProfileName", 170, 8, 200, csDropDownList);
  cboxProfileName->OnChange = [this](TObject* s) { cboxProfileNameChange(s); };
  // m_pPlace points at the group while the six detail labels are made, then back at the page.
  grpBoxProfDetail = NewPageGroup(this, this, "grpBoxProfDetail", 24, 40, 346, 100, t.STR_PROFILE_DETAIL);
  m_pPlace = grpBoxProfDetail;
  lblSsidTxt = MakeLabel("lblSsidTxt", 12, 22, t.STR_SSID);
  lblAuthenModeTxt = MakeLabel("lblAuthenModeTxt", 12, 46, t.STR_AUTHENTICATION);
  lblEncryptionTxt = MakeLabel("lblEncryptionTxt", 12, 70, t.STR_ENCRYPTION);
  lblSsid = MakeLabel("lblSsid", 146, 22, "");
  lblAuthenMode = MakeLabel("lblAuthenMode", 146, 46, "");
  lblEncryption = MakeLabel("lblEncryption", 146, 70, "");
  m_pPlace = this;
}

const WLANPROFILE* TFrameProfileEditExtregWPSProfile::Selected() const {
  const int row = cboxProfileName->GetItemIndex();
  if (row < 0) return nullptr;
  int32_t i = -1;
  // The row's attached value is a record index. A row without one (i stays -1), or an index past
  // the vector, gives null; this also happens after OnLeavePage empties the vector.
  ComboItemData(cboxProfileName, row, &i);
  return i >= 0 && static_cast<size_t>(i) < m_pProfiles.size() ? &m_pProfiles[static_cast<size_t>(i)] : nullptr;
}

void TFrameProfileEditExtregWPSProfile::FillExtregProfileList() {
  m_pProfiles.clear();
  cboxProfileName->Clear();
  int n = 0;
  // The count call's result is not checked. A count below 1 leaves the list empty.
  VOWLAPI.VOWL_ReadProfileList(nullptr, &n);
  if (n < 1) return;
  m_pProfiles.resize(static_cast<size_t>(n));
  memset(m_pProfiles.data(), 0, m_pProfiles.size() * sizeof(WLANPROFILE));
  int got = n;
  // A failed read counts as zero records. The clamp keeps the vector within 0..n, so 5 asked and 3
  // read leaves 3 records.
  if (VOWLAPI.VOWL_ReadProfileList(m_pProfiles.data(), &got) != VOWL_ERROR_SUCCESS) got = 0;
  m_pProfiles.resize(static_cast<size_t>(std::clamp(got, 0, n)));
  int chosen = -1;
  for (size_t i = 0; i < m_pProfiles.size(); ++i) {
    const WLANPROFILE& p = m_pProfiles[i];
    // Only open without 802.1X, WPA-PSK (4) and WPA2-PSK (7) records are listed.
    if (!((p.enumAuthenMode == 0 && p.b8021X == 0) || p.enumAuthenMode == 4 || p.enumAuthenMode == 7)) continue;
    const std::string name = RecordText(p.strProfileName, sizeof p.strProfileName);
    // The first kept record whose name equals the remembered one is preselected, using the row
    // count before it is added. For example, the third kept record is row 2. With no match, row 0
    // is selected.
    if (chosen < 0 && name == Editor()->m_strExtregProfile) chosen = cboxProfileName->GetItems()->GetCount();
    // The attached value is the record index, not the row, because filtered records leave gaps.
    ComboAddItem(cboxProfileName, name, static_cast<int32_t>(i));
  }
  if (cboxProfileName->GetItems()->GetCount() > 0) cboxProfileName->SetItemIndex(chosen >= 0 ? chosen : 0);
}

void TFrameProfileEditExtregWPSProfile::ShowExtregProfileDetail() {
  const WLANPROFILE* p = Selected();
  // With nothing selected the labels keep their previous text.
  if (!p) return;
  const CUISTR& t = T();
  lblSsid->SetText(RecordText(p->SSID.Ssid, std::min<size_t>(p->SSID.SsidLength, sizeof p->SSID.Ssid)));
  const ULONG a = p->enumAuthenMode, c = p->enumEncryStatus;
  // Modes and encryption values outside these are shown as empty text.
  lblAuthenMode->SetText(a == 0 ? t.STR_OPENSYSTEM : a == 4 ? t.STR_WPAPSK : a == 7 ? t.STR_WPA2PSK : "");
  lblEncryption->SetText(c == 0 ? t.STR_WEP : c == 1 ? t.STR_NONE : c == 4 ? t.STR_TKIP : c == 6 ? t.STR_AES : "");
}

void TFrameProfileEditExtregWPSProfile::OnEnterPage() {
  FillExtregProfileList();
  ShowExtregProfileDetail();
}

void TFrameProfileEditExtregWPSProfile::cboxProfileNameChange(TObject*) {
  if (const WLANPROFILE* p = Selected())
    Editor()->m_strExtregProfile = RecordText(p->strProfileName, sizeof p->strProfileName);
  ShowExtregProfileDetail();
}

void TFrameProfileEditExtregWPSProfile::ProfileToWpsCredential() {
  const WLANPROFILE* found = Selected();
  if (!found) return;
  // The code works on a copy, so the defaults set below (unknown modes become open and none)
  // change only the copy. Those defaults still steer the key choice.
  WLANPROFILE p = *found;
  WPS_PROFILE& w = Editor()->m_profileWps;
  w.ProfileCnt = 1;
  WPS_CREDENTIAL& c = w.Profile[0];
  memset(&c, 0, sizeof c);
  c.SSID.SsidLength = std::min<ULONG>(p.SSID.SsidLength, sizeof c.SSID.Ssid);
  // All bytes of the SSID field are copied, while the length is capped at the field's size.
  memcpy(c.SSID.Ssid, p.SSID.Ssid, sizeof c.SSID.Ssid);
  switch (p.enumAuthenMode) {
    case 0: c.AuthType = 0x01; break;
    case 4: c.AuthType = 0x02; break;
    case 7: c.AuthType = 0x20; break;
    default: c.AuthType = 0x01; p.enumAuthenMode = 0; break;
  }
  switch (p.enumEncryStatus) {
    case 0: c.EncrType = 0x02; break;
    case 1: c.EncrType = 0x01; break;
    case 4: c.EncrType = 0x04; break;
    case 6: c.EncrType = 0x08; break;
    default: c.EncrType = 0x01; p.enumEncryStatus = 1; break;
  }
  std::string key;
  if (p.enumEncryStatus == 0) {
    // KeyIndex keeps the raw default key number. The key text comes from keys 2–4 when that number
    // is in range, and from key 1 otherwise.
    c.KeyIndex = p.wepDefaultKey;
    const char* keys[] = {p.WEPKey1, p.WEPKey2, p.WEPKey3, p.WEPKey4};
    const ULONG i = p.wepDefaultKey >= 2 && p.wepDefaultKey <= 4 ? p.wepDefaultKey : 1;
    key = RecordText(keys[i - 1], sizeof p.WEPKey1);
  } else if (p.enumAuthenMode == 4 || p.enumAuthenMode == 7) {
    // Open profiles without WEP carry no key: the length stays 0.
    key = RecordText(p.chPskKey, sizeof p.chPskKey);
  }
  const size_t n = std::min(key.size(), sizeof c.Key);
  memcpy(c.Key, key.data(), n);
  c.KeyLength = static_cast<ULONG>(n);
  memcpy(c.MacAddr, p.BSSID, 6);
}

bool TFrameProfileEditExtregWPSProfile::OnLeavePage() {
  ProfileToWpsCredential();
  // The records are dropped once the credential is built, so Selected returns null until the next
  // fill.
  m_pProfiles.clear();
  return true;
}
