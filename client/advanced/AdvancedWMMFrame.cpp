/*
 * Lets the user switch WMM, its power save and each access category's power save, sending every
 * change to the driver library on the click itself. The boxes are nested: the categories sit on a
 * panel inside the power-save panel inside the WMM panel, and unticking an outer box unticks and
 * disables everything beneath it. Every handler brackets its work with BeginChange and EndChange,
 * so nested clicks from boxes set in code report a refused setting once. After an accepted WMM or
 * category change, an encrypted link of the listed kinds is reconnected so that the change takes
 * effect.
 */
#include "AdvancedWMMFrame.h"

#include <cstring>

#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "SiteSurveyForm.h"
#include "VoDebug.h"

namespace {

// Every box on the page is 200 pixels wide. The click handler is moved into the box.
TCheckBox* MakeBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const std::string& text,
                   std::function<void(TObject*)> click) {
  TCheckBox* c = NewPageCheckBox(owner, parent, name, left, top, 200, text);
  c->OnClick = std::move(click);
  return c;
}

// The encryption values of a link that is reconnected after a WMM change: TKIP or AES, also
// with a missing key or with management-frame protection.
bool ReconnectsOnWMMChange(ULONG encryption) {
  switch (encryption) {
    case 4: case 5: case 6: case 7: case 10: case 11: return true;
    default: return false;
  }
}

}  // namespace

TFrameAdvancedWMM::TFrameAdvancedWMM(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWMM");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  const CUISTR& t = MainTexts();
  chBoxWMM = MakeBox(this, this, "chBoxWMM", 16, 12, "WMM Enable", [this](TObject* s) { chBoxWMMClick(s); });
  panelWMMEnable = NewPagePanel(this, this, "panelWMMEnable", 16, 36, 368, 140);
  chBoxPowerSaveEnable = MakeBox(this, panelWMMEnable, "chBoxPowerSaveEnable", 16, 4, "Power Save Enable",
                                 [this](TObject* s) { chBoxPowerSaveEnableClick(s); });
  panelPowerSaveEnable = NewPagePanel(this, panelWMMEnable, "panelPowerSaveEnable", 32, 28, 320, 104);
  chBoxAC_BK = MakeBox(this, panelPowerSaveEnable, "chBoxAC_BK", 8, 4, t.STR_AC_BK, [this](TObject* s) { OnCheckAcBk(s); });
  chBoxAC_BE = MakeBox(this, panelPowerSaveEnable, "chBoxAC_BE", 8, 28, t.STR_AC_BE, [this](TObject* s) { OnCheckAcBe(s); });
  chBoxAC_VI = MakeBox(this, panelPowerSaveEnable, "chBoxAC_VI", 8, 52, t.STR_AC_VI, [this](TObject* s) { OnCheckAcVi(s); });
  chBoxAC_VO = MakeBox(this, panelPowerSaveEnable, "chBoxAC_VO", 8, 76, t.STR_AC_VO, [this](TObject* s) { OnCheckAcVo(s); });
  BtnApply = new TButton(this);
  BtnApply->SetName("BtnApply");
  BtnApply->SetParent(this);
  BtnApply->SetBounds(310, 300, 75, 25);
  BtnApply->SetText(t.STR_APPLY);
  BtnApply->SetVisible(false);
}

// Enables or disables the category panel and its four boxes. Their ticks are left as they are.
void TFrameAdvancedWMM::EnablePowerSaveBoxes(bool enabled) {
  panelPowerSaveEnable->SetEnabled(enabled);
  for (TCheckBox* b : {chBoxAC_BK, chBoxAC_BE, chBoxAC_VI, chBoxAC_VO}) b->SetEnabled(enabled);
}

// The struct is zeroed, so any field the query does not fill reads as off.
void TFrameAdvancedWMM::OnEnterPage() {
  WMM_APSD_SETTING s;
  memset(&s, 0, sizeof s);
  // A failed query says nothing about the driver: the boxes stay as they are, so that no
  // feature is switched off by it.
  if (VOWLAPI.VOWL_QueryAndReadWMMCapability(&s) != 1) {
    DebugPrint(3, "[Stelvon] TFrameAdvancedWMM: VOWL_QueryAndReadWMMCapability failed, page left as it is\n");
    return;
  }
  chBoxPowerSaveEnable->SetChecked(s.bAPSDEnable != 0);
  chBoxWMM->SetChecked(s.bWMMEnable != 0);
  chBoxAC_BE->SetChecked(s.bACBE != 0);
  chBoxAC_BK->SetChecked(s.bACBK != 0);
  chBoxAC_VI->SetChecked(s.bACVI != 0);
  chBoxAC_VO->SetChecked(s.bACVO != 0);
  // Enabling follows the ticks just read: the WMM tick gates the power-save box, and the
  // power-save tick gates the categories.
  const bool wmm = chBoxWMM->GetChecked();
  panelWMMEnable->SetEnabled(wmm);
  chBoxPowerSaveEnable->SetEnabled(wmm);
  EnablePowerSaveBoxes(chBoxPowerSaveEnable->GetChecked());
}

// Only 1 counts as taken. Any other result is logged and latched in m_bRefused until the outermost
// EndChange reports it.
bool TFrameAdvancedWMM::Sent(int result) {
  if (result == 1) return true;
  DebugPrint(1, "[Stelvon] TFrameAdvancedWMM: the driver refused a WMM setting (%d)\n", result);
  m_bRefused = true;
  return false;
}

// Example: unticking WMM unticks power save in code, and that box's handler runs nested at depth
// 2. A refusal there sets the flag. The inner EndChange returns at depth 1, and the outer one at
// depth 0 shows a single message and clears the flag.
void TFrameAdvancedWMM::EndChange() {
  if (--m_nChanging > 0 || !m_bRefused) return;
  m_bRefused = false;
  ShowMessageBox(kSettingNotStored);
}

void TFrameAdvancedWMM::chBoxWMMClick(TObject*) {
  BeginChange();
  if (chBoxWMM->GetChecked()) {
    panelWMMEnable->SetEnabled(true);
    chBoxPowerSaveEnable->SetEnabled(true);
    EnablePowerSaveBoxes(chBoxPowerSaveEnable->GetChecked());
  } else {
    panelWMMEnable->SetEnabled(false);
    // Unticking this box from code can run chBoxPowerSaveEnableClick nested, which sends power
    // save off on its own.
    chBoxPowerSaveEnable->SetChecked(false);
    chBoxPowerSaveEnable->SetEnabled(false);
    for (TCheckBox* b : {chBoxAC_BK, chBoxAC_BE, chBoxAC_VI, chBoxAC_VO}) {
      b->SetChecked(false);
      b->SetEnabled(false);
    }
  }
  WMM_APSD_SETTING s;
  memset(&s, 0, sizeof s);
  // Only the WMM and power-save fields are set; the category fields go out as 0.
  s.bWMMEnable = chBoxWMM->GetChecked() ? 1 : 0;
  s.bAPSDEnable = chBoxPowerSaveEnable->GetChecked() ? 1 : 0;
  // A change the library refused takes no effect: the link is left alone.
  if (Sent(VOWLAPI.VOWL_UpdateWMMEnable(s))) {
    ReconnectAfterWMMChange();
    // A site-survey rescan follows an accepted change, after the reconnect has been started.
    if (FormSiteSurvey) FormSiteSurvey->StartRescanTimer();
  }
  EndChange();
}

void TFrameAdvancedWMM::chBoxPowerSaveEnableClick(TObject*) {
  BeginChange();
  if (chBoxPowerSaveEnable->GetChecked()) {
    EnablePowerSaveBoxes(true);
    // Ticking power save sends the current category ticks first. The power-save enable itself goes
    // out afterwards.
    ApplyAccessCategories();
  } else {
    panelPowerSaveEnable->SetEnabled(false);
    for (TCheckBox* b : {chBoxAC_BK, chBoxAC_BE, chBoxAC_VI, chBoxAC_VO}) {
      b->SetChecked(false);
      b->SetEnabled(false);
    }
  }
  WMM_APSD_SETTING s;
  memset(&s, 0, sizeof s);
  s.bAPSDEnable = chBoxPowerSaveEnable->GetChecked() ? 1 : 0;
  // The result is kept only for the refusal message. No reconnect follows a power-save change.
  Sent(VOWLAPI.VOWL_EnableAPSD(s));
  EndChange();
}

void TFrameAdvancedWMM::OnCheckAcBe(TObject*) { ApplyAccessCategories(); }
void TFrameAdvancedWMM::OnCheckAcBk(TObject*) { ApplyAccessCategories(); }
void TFrameAdvancedWMM::OnCheckAcVi(TObject*) { ApplyAccessCategories(); }
void TFrameAdvancedWMM::OnCheckAcVo(TObject*) { ApplyAccessCategories(); }

void TFrameAdvancedWMM::ApplyAccessCategories() {
  BeginChange();
  WMM_APSD_SETTING s;
  memset(&s, 0, sizeof s);
  // All four bits are rebuilt from the current ticks, so one click sends the whole set.
  s.bACBE = chBoxAC_BE->GetChecked() ? 1 : 0;
  s.bACBK = chBoxAC_BK->GetChecked() ? 1 : 0;
  s.bACVI = chBoxAC_VI->GetChecked() ? 1 : 0;
  s.bACVO = chBoxAC_VO->GetChecked() ? 1 : 0;
  if (Sent(VOWLAPI.VOWL_SetAndWriteAPSDSetting(s))) ReconnectAfterWMMChange();
  EndChange();
}

// Reads the current link. It returns at once unless the encryption is one of the values
// ReconnectsOnWMMChange lists.
void TFrameAdvancedWMM::ReconnectAfterWMMChange() {
  WLAN_STATUS status = QueryLinkStatus({1});
  if (!ReconnectsOnWMMChange(status.encryption)) return;
  NDIS_802_11_SSID ssid;
  memset(&ssid, 0, sizeof ssid);
  // The SSID field holds 32 bytes, so a longer reported length is cut. Example: a length of 40
  // copies 32 bytes.
  ssid.SsidLength = status.ssidLength > 32 ? 32 : status.ssidLength;
  memcpy(ssid.Ssid, status.ssid, ssid.SsidLength);
  // With OS values below 10, the link is dropped and the same SSID is set again. The driver's CCX
  // word is then reapplied to the active profile.
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    VOWLAPI.VOWL_Disassociate();
    VOWLAPI.VOWL_SetSSID(ssid);
    CCX2_CONTROL ccx;
    ccx.word = 0;
    VOWLAPI.VOWL_ReadCCX2Cont(&ccx);
    SetCCXInfoForActiveProfile(ccx);
    return;
  }
  VOWLAPI.VOWL_WlanDisconnect();
  ULONG auth = 0, encrypt = 0, network = 0;
  VOWLAPI.VOWL_WlanConvertNdis2Dot11AuthType(status.authMode, &auth);
  VOWLAPI.VOWL_WlanConvertNdis2Dot11EncryptType(status.encryption, &encrypt);
  VOWLAPI.VOWL_WlanConvertNdis2Dot11NetworkType(status.networkType, &network);
  // The last byte is set to 0 so that a profile name filling the buffer is still terminated for
  // the connect call.
  status.profileName[sizeof status.profileName - 1] = 0;
  VOWLAPI.VOWL_WlanConnect(status.profileName, network, ssid, status.ConnectMode, auth, encrypt);
}
