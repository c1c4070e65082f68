/*
 * Shows and stores four advanced settings of the access point: no forwarding, beacon interval,
 * transmit power and idle time. TFormAdvanced holds them in its m_ fields. Its one page,
 * TFrameAdvanced, reads the fields through the global FormAdvanced when entered and writes each
 * edit back as the user makes it, so FormAdvanced must be set before the page is used. FormShow
 * reads the stored configuration into the fields and then shows the page. Apply on the page checks
 * the two numbers' ranges and, only if both pass, has the form merge the fields into a fresh read
 * of the stored configuration, store it and apply it.
 */
#include "ApAdvancedForm.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ApCommon.h"
#include "ApConfigAPForm.h"
#include "ApConfigPageKit.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "VoImage.h"

TFormAdvanced* FormAdvanced = nullptr;

namespace {

using apkit::Make;
using apkit::Message;
using apkit::Texts;

}  // namespace

TFrameAdvanced::TFrameAdvanced(TComponent* AOwner) : TFrameBase(AOwner) {
  // The page fills the area below the form's title and matches the bounds the form gives it.
  SetBounds(0, 0, 400, 172);
  if (FormResource && FormResource->ImgAdvancedFrameBG)
    ImgBackground->GetPicture()->Assign(FormResource->ImgAdvancedFrameBG->GetPicture());
  const CUISTR& t = Texts();
  chBoxNoForward = Make<TCheckBox>(this, "chBoxNoForward", 48, 13, 305, 17);
  chBoxNoForward->SetText(t.STR_NoForward);
  chBoxNoForward->OnClick = [this](TObject* s) { OnClickNoForwarding(s); };
  lblBeaconIntervalTxt = apkit::MakeLabel(this, "lblBeaconIntervalTxt", 48, 42, 140, t.STR_BeaconInterval);
  lbTxPowerTxt = apkit::MakeLabel(this, "lbTxPowerTxt", 48, 74, 140, t.STR_TXPower);
  lbIdleTimeTxt = apkit::MakeLabel(this, "lbIdleTimeTxt", 48, 106, 140, t.STR_IdleTime);
  editBeaconInterval = Make<TEdit>(this, "editBeaconInterval", 192, 39, 161, 21);
  // Only digits can be typed; the range is checked only at Apply.
  editBeaconInterval->SetNumbersOnly(true);
  editBeaconInterval->OnChange = [this](TObject* s) { OnChangeBeaconInterval(s); };
  cbBoxTxPower = Make<TComboBox>(this, "cbBoxTxPower", 192, 71, 161, 21);
  cbBoxTxPower->SetStyle(csDropDownList);
  cbBoxTxPower->OnSelect = [this](TObject* s) { OnSelectTxPower(s); };
  editIdleTime = Make<TEdit>(this, "editIdleTime", 192, 103, 161, 21);
  editIdleTime->SetNumbersOnly(true);
  editIdleTime->OnChange = [this](TObject* s) { OnChangeIdleTime(s); };
  BtnApply = Make<TButton>(this, "BtnApply", 160, 132, 81, 22);
  BtnApply->SetText(t.STR_ADVANCED_Apply);
  BtnApply->OnClick = [this](TObject* s) { OnClickApply(s); };
  apkit::SkinLayout("AdvancedFrame", {{"ChkNoForwardVisPos", chBoxNoForward},
                           {"LabelBeaconIntervalVisPos", lblBeaconIntervalTxt},
                           {"EditBeaconIntervalVisPos", editBeaconInterval},
                           {"LabelTxPwrVisPos", lbTxPowerTxt},
                           {"ComboTxPwrVisPos", cbBoxTxPower},
                           {"LabelIdleTimeVisPos", lbIdleTimeTxt},
                           {"EditIdleTimeVisPos", editIdleTime},
                           {"BtnApplyVisPos", BtnApply}});
  // The data values 0 to 4 are what m_nTxPower stores. OnEnterPage maps a stored value back to its
  // item with ComboIndexOfData.
  ComboAddItem(cbBoxTxPower, t.STR_TxPwrPercent_100, 0);
  ComboAddItem(cbBoxTxPower, t.STR_TxPwrPercent_75, 1);
  ComboAddItem(cbBoxTxPower, t.STR_TxPwrPercent_50, 2);
  ComboAddItem(cbBoxTxPower, t.STR_TxPwrPercent_25, 3);
  ComboAddItem(cbBoxTxPower, t.STR_TxPwrPercent_Lowest, 4);
}

void TFrameAdvanced::OnEnterPage() {
  // Requires FormAdvanced to be set. The page shows whatever the form last read, or the user last
  // edited.
  const TFormAdvanced& f = *FormAdvanced;
  chBoxNoForward->SetChecked(f.m_bNoForwarding != 0);
  editBeaconInterval->SetText(std::to_string(f.m_nBeaconInterval));
  const int i = ComboIndexOfData(cbBoxTxPower, f.m_nTxPower);
  // An unknown stored transmit power shows as the first item.
  cbBoxTxPower->SetItemIndex(i >= 0 ? i : 0);
  editIdleTime->SetText(std::to_string(f.m_nIdleTime));
}

// Stores 1 or 0 according to the check box.
void TFrameAdvanced::OnClickNoForwarding(TObject*) { FormAdvanced->m_bNoForwarding = chBoxNoForward->GetChecked() ? 1 : 0; }
void TFrameAdvanced::OnChangeBeaconInterval(TObject*) {
  // Each change parses the text straight into the form's field, so Apply writes what the edit
  // shows.
  apkit::ParseInt32(editBeaconInterval->GetText(), FormAdvanced->m_nBeaconInterval);
}
void TFrameAdvanced::OnChangeIdleTime(TObject*) { apkit::ParseInt32(editIdleTime->GetText(), FormAdvanced->m_nIdleTime); }
void TFrameAdvanced::OnSelectTxPower(TObject*) {
  // With no item selected, the stored transmit power is kept.
  if (cbBoxTxPower->GetItemIndex() >= 0)
    ComboItemData(cbBoxTxPower, cbBoxTxPower->GetItemIndex(), &FormAdvanced->m_nTxPower);
}

void TFrameAdvanced::OnClickApply(TObject*) {
  // The beacon interval must lie in 20 to 1000 and is checked first. A failure clears the edit and
  // stops, so the idle time is not checked until the beacon interval passes.
  if (!apkit::NumberInRange(editBeaconInterval->GetText(), 20, 1000, FormAdvanced->m_nBeaconInterval)) {
    Message(Texts().STR_Invalid_BeaconPeriod);
    editBeaconInterval->SetText("");
    return;
  }
  // The idle time must lie in 60 to 3600; for example, 30 is refused and the edit is cleared.
  if (!apkit::NumberInRange(editIdleTime->GetText(), 60, 3600, FormAdvanced->m_nIdleTime)) {
    Message(Texts().STR_Invalid_IdleTime);
    editIdleTime->SetText("");
    return;
  }
  // Reached only when both numbers are in range.
  FormAdvanced->WriteConfigToRegistryAndSetOid();
}

TFormAdvanced::TFormAdvanced(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormAdvanced");
  SetClientWidth(400);
  SetClientHeight(218);
  if (FormHide) {
    // The configuration records are shared with the hidden form. Without FormHide they stay null,
    // and WriteConfigToRegistryAndSetOid returns false.
    pApConfigData = FormHide->pApConfigData;
    pApConfigExtra = FormHide->pApConfigExtra;
  }
  TFormResource* r = FormResource;
  if (r && r->ImgAdvancedFormBG) ImgBackground->GetPicture()->Assign(r->ImgAdvancedFormBG->GetPicture());
  SysBtnClose = new TVoImage(this);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->SetName("SysBtnClose");
  SysBtnClose->SetParent(this);
  SysBtnClose->SetBounds(376, 10, 15, 15);
  SysBtnClose->ImageStyle = gsPushButton;
  SysBtnClose->ImageSource = gsrcImage;
  SysBtnClose->SetCursor(crHandPoint);
  SysBtnClose->SetShowHint(true);
  // Sets the normal picture only when it exists; the down picture is set whenever there is a
  // resource form.
  if (r && r->ImgBtnAdvancedFormClose_Normal) SysBtnClose->SetImage0(r->ImgBtnAdvancedFormClose_Normal);
  if (r) SysBtnClose->SetImage(1, r->ImgBtnAdvancedFormClose_Down);
  SysBtnClose->SetHint(Texts().STR_BtnHintClose);
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  apkit::SkinLayout("AdvancedForm", {{"SysBtnCloseVisPos", SysBtnClose}});
  lblTitle->SetText(Texts().STR_BtnHintAdvanced);
  FrameAdvanced = new TFrameAdvanced(this);
  FrameAdvanced->SetName("FrameAdvanced");
  FrameAdvanced->SetParent(this);
  FrameAdvanced->SetBounds(0, 46, 400, 172);
  // The page starts hidden; FormShow makes it the current page through SwitchPage.
  FrameAdvanced->SetVisible(false);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormAdvanced::FormCreate(TObject* Sender) { TFormBase::FormCreate(Sender); }

void TFormAdvanced::FormShow(TObject*) {
  // The fields are read first, so the page shows the stored values when it is entered.
  ReadConfigFromRegistry();
  SwitchPage(nullptr, FrameAdvanced);
}

void TFormAdvanced::SysBtnCloseClick(TObject*) { Close(); }

bool TFormAdvanced::ReadConfigFromRegistry() {
  DebugPrint(3, "[ApCfg] --> TFormAdvanced::ReadConfigFromRegistry\n");
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  // Reads into a local record. On failure, the fields keep their values from an earlier read or
  // edit.
  const bool ok = VOAPAPI.VOAP_ReadConfigData(&c) != 0;
  if (ok) {
    m_bNoForwarding = static_cast<int32_t>(c.bNoForwarding);
    m_nBeaconInterval = static_cast<int32_t>(c.BeaconPeriod);
    m_nTxPower = static_cast<int32_t>(c.lTxPower);
    m_nIdleTime = static_cast<int32_t>(c.IdleTime);
    // The shared record takes the whole read record, and only on success.
    if (pApConfigData) *pApConfigData = c;
  } else {
    DebugPrint(1, "[ApCfg] VOAP_ReadConfigData() failed; the stored settings are not shown\n");
  }
  DebugPrint(3, "[ApCfg] <-- TFormAdvanced::ReadConfigFromRegistry\n");
  return ok;
}

bool TFormAdvanced::WriteConfigToRegistryAndSetOid() {
  DebugPrint(3, "[ApCfg] --> TFormAdvanced::WriteConfigToRegistryAndSetOid\n");
  if (!pApConfigData || !pApConfigExtra) return false;
  // Every other field comes from the stored configuration read now: a failed read writes
  // nothing, so zeros never replace the stored settings.
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  if (!VOAPAPI.VOAP_ReadConfigData(&c)) {
    DebugPrint(1, "[ApCfg] VOAP_ReadConfigData() failed; the settings are not written\n");
    Message(Texts().STR_MsgReadConfigFailed);
    DebugPrint(3, "[ApCfg] <-- TFormAdvanced::WriteConfigToRegistryAndSetOid\n");
    return false;
  }
  // A stored length past the buffer is capped, so the SSID string built below stays inside Ssid.
  if (c.SsidLength > sizeof c.Ssid) c.SsidLength = sizeof c.Ssid;
  c.bNoForwarding = static_cast<ULONG>(m_bNoForwarding);
  c.BeaconPeriod = static_cast<ULONG>(m_nBeaconInterval);
  c.lTxPower = static_cast<ULONG>(m_nTxPower);
  c.IdleTime = static_cast<ULONG>(m_nIdleTime);
  *pApConfigData = c;
  // With false, the rekey fields of the extra record stay zero here, unlike the wizard's write.
  ApRebuildConfigExtra(*pApConfigData, *pApConfigExtra, false);
  VOAPAPI.VOAP_WriteandSetConfigData(*pApConfigData, *pApConfigExtra);
  // The profile gets the stored SSID, which this window does not change.
  if (FormMain) FormMain->SetVistaWindowsProfile(std::string(c.Ssid, c.SsidLength));
  DebugPrint(3, "[ApCfg] <-- TFormAdvanced::WriteConfigToRegistryAndSetOid\n");
  return true;
}
