// The access-point configuration wizard: loading the working copy, page order, and storing
// and applying the whole configuration on finishing.
#include "ApConfigAPForm.h"

#include <cstdio>
#include <cstring>

#include "ApCommon.h"
#include "ApConfigPageKit.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "VoImage.h"

TFormConfigAP* FormConfigAP = nullptr;

namespace {

using apkit::Texts;

// Returns a picture from the resource form through a member pointer, or null when FormResource is
// not set.
TImage* Res(TImage* TFormResource::*m) { return FormResource ? FormResource->*m : nullptr; }

// Builds a 24 × 26 button with its hint shown. Slot 3 is filled only when a disabled member is
// given, so Close and Cancel have no disabled picture.
TVoImage* MakeButton(TFormConfigAP* form, const char* name, int left, int top, TImage* TFormResource::*normal,
                     TImage* TFormResource::*down, TImage* TFormResource::*disabled, TNotifyEvent click) {
  auto* b = new TVoImage(form);
  b->SetName(name);
  b->SetParent(form);
  b->SetBounds(left, top, 24, 26);
  b->ImageStyle = gsPushButton;
  b->ImageSource = gsrcImage;
  b->SetCursor(crHandPoint);
  b->SetShowHint(true);
  if (TImage* p = Res(normal)) b->SetImage0(p);
  b->SetImage(1, Res(down));
  if (disabled) b->SetImage(3, Res(disabled));
  b->OnClick = std::move(click);
  return b;
}

// Every page gets the same bounds under the title and starts hidden; only the page SwitchPage
// shows becomes visible.
template <class T>
T* MakePage(TFormConfigAP* form, const char* name) {
  auto* page = new T(form);
  page->SetName(name);
  page->SetParent(form);
  page->SetBounds(0, 46, 400, 172);
  page->SetVisible(false);
  return page;
}

// Returns the smaller of length and room: length 40 with room 32 gives 32.
size_t Clamp(ULONG length, size_t room) { return length < room ? length : room; }

}  // namespace

// Replaces only the first %d, so "Channel %d of %d" with 6 gives "Channel 6 of %d". Text without
// %d comes back unchanged.
std::string ApFormatFirstNumber(const std::string& text, int number) {
  const size_t at = text.find("%d");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(number) + text.substr(at + 2);
}

void ApRebuildConfigExtra(const AP_CONFIG_DATA& c, AP_CONFIG_EXTRA& e, bool withRekey) {
  // The record is zeroed first, so fields not copied stay zero, including the rekey fields when
  // withRekey is false.
  memset(&e, 0, sizeof e);
  e.dwOpaque2 = c.dwOpaque2;
  e.dwOpaque3 = c.dwOpaque3;
  e.bNoForwarding = c.bNoForwarding;
  e.bHideSSID = c.bHideSSID;
  e.dwOpaque1 = c.dwOpaque1;
  e.dwOpaque4 = c.dwOpaque4;
  // Keeps only the low 16 bits, so 70000 becomes 4464.
  e.IdleTime = static_cast<USHORT>(c.IdleTime & 0xFFFF);
  // The wizard passes true, and the advanced form passes false.
  if (withRekey) {
    e.RekeyInterval = c.RekeyInterval;
    e.RekeyMethod = c.RekeyMethod;
  }
}

TFormConfigAP::TFormConfigAP(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormConfigAP");
  SetClientWidth(400);
  SetClientHeight(218);
  if (TImage* bg = Res(&TFormResource::ImgConfigAPFormBG)) ImgBackground->GetPicture()->Assign(bg->GetPicture());
  SysBtnClose = MakeButton(this, "SysBtnClose", 376, 8, &TFormResource::ImgBtnConfigAPFormClose_Normal,
                           &TFormResource::ImgBtnConfigAPFormClose_Down, nullptr,
                           [this](TObject* s) { SysBtnCloseClick(s); });
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  // Shrinks the close button to 16 × 16 after MakeButton's 24 × 26.
  SysBtnClose->SetBounds(376, 8, 16, 16);
  BtnConfigAPCancel = MakeButton(this, "BtnConfigAPCancel", 8, 14, &TFormResource::ImgBtnConfigAPCancel_Normal,
                                 &TFormResource::ImgBtnConfigAPCancel_Down, nullptr,
                                 [this](TObject* s) { BtnConfigAPCancelClick(s); });
  CancelControl = BtnConfigAPCancel;  // Escape is the wizard's Cancel
  BtnConfigAPBack = MakeButton(this, "BtnConfigAPBack", 36, 14, &TFormResource::ImgBtnConfigAPBack_Normal,
                               &TFormResource::ImgBtnConfigAPBack_Down, &TFormResource::ImgBtnConfigAPBack_Disabled,
                               [this](TObject* s) { BtnConfigAPBackClick(s); });
  BtnConfigAPNext = MakeButton(this, "BtnConfigAPNext", 64, 14, &TFormResource::ImgBtnConfigAPNext_Normal,
                               &TFormResource::ImgBtnConfigAPNext_Down, &TFormResource::ImgBtnConfigAPNext_Disabled,
                               [this](TObject* s) { BtnConfigAPNextClick(s); });
  FrameConfigAPWireless = MakePage<TFrameConfigAPWireless>(this, "FrameConfigAPWireless");
  FrameConfigAPCountryRegion = MakePage<TFrameConfigAPCountryRegion>(this, "FrameConfigAPCountryRegion");
  FrameConfigAPSecurity = MakePage<TFrameConfigAPSecurity>(this, "FrameConfigAPSecurity");
  FrameConfigAPKey = MakePage<TFrameConfigAPKey>(this, "FrameConfigAPKey");
  FrameConfigAPPSK = MakePage<TFrameConfigAPPSK>(this, "FrameConfigAPPSK");

  const CUISTR& t = Texts();
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnConfigAPNext->SetHint(t.STR_BtnHintNext);
  BtnConfigAPBack->SetHint(t.STR_BtnHintBack);
  BtnConfigAPCancel->SetHint(t.STR_BtnHintCancel);
  apkit::SkinLayout("ConfigAPForm", {{"BtnCancelVisPos", BtnConfigAPCancel},
                                     {"BtnBackVisPos", BtnConfigAPBack},
                                     {"BtnNextVisPos", BtnConfigAPNext},
                                     {"SysBtnCloseVisPos", SysBtnClose}});
  lblTitle->SetText(t.STR_BtnHintConfigAP);

  // The records are shared with the hidden form. Without FormHide they stay null, and
  // WriteConfigToRegistry returns false.
  if (FormHide) {
    pApWlanStatus = FormHide->pApWlanStatus;
    pApConfigExtra = FormHide->pApConfigExtra;
    pApConfigData = FormHide->pApConfigData;
  }
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormConfigAP::FormCreate(TObject* Sender) { TFormBase::FormCreate(Sender); }

void TFormConfigAP::FormShow(TObject*) {
  // Back stays disabled on the first page.
  BtnConfigAPBack->SetEnabled(false);
  // The working copy is read before the first page is shown.
  ReadConfigFromRegistry();
  SwitchPage(nullptr, FrameConfigAPWireless);
}

void TFormConfigAP::SysBtnCloseClick(TObject*) { Close(); }
void TFormConfigAP::BtnConfigAPCancelClick(TObject*) { Close(); }

void TFormConfigAP::BtnConfigAPNextClick(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormConfigAP::BtnConfigAPNextClick\n");
  bool finish = false;
  if (pCurFrame == FrameConfigAPWireless) {
    DebugPrint(5, "[ApCfg] current page: wireless\n");
    // Back is enabled only once the first page has actually been left.
    if (!SwitchPage(FrameConfigAPWireless, FrameConfigAPCountryRegion))
      DebugPrint(1, "[ApCfg] SwitchPage() return FALSE\n");
    else
      BtnConfigAPBack->SetEnabled(true);
  } else if (pCurFrame == FrameConfigAPCountryRegion) {
    DebugPrint(5, "[ApCfg] current page: country region\n");
    SwitchPage(FrameConfigAPCountryRegion, FrameConfigAPSecurity);
  } else if (pCurFrame == FrameConfigAPSecurity) {
    DebugPrint(5, "[ApCfg] current page: security\n");
    // Encryption 1 finishes from the security page without a key page. 0 goes to the WEP key page,
    // and any other value to the pre-shared key page.
    if (m_nEncryption == 1)
      finish = true;
    else if (m_nEncryption == 0)
      SwitchPage(FrameConfigAPSecurity, FrameConfigAPKey);
    else
      SwitchPage(FrameConfigAPSecurity, FrameConfigAPPSK);
  } else if (pCurFrame == FrameConfigAPKey) {
    DebugPrint(5, "[ApCfg] current page: WEP key\n");
    // The key pages end the wizard when their OnLeavePage returns true.
    finish = FrameConfigAPKey->OnLeavePage();
  } else if (pCurFrame == FrameConfigAPPSK) {
    DebugPrint(5, "[ApCfg] current page: pre-shared key\n");
    finish = FrameConfigAPPSK->OnLeavePage();
  } else {
    DebugPrint(5, "[ApCfg] pCurFrame not defined!\n");
  }
  // A refused write keeps the wizard open with the user's edits.
  if (finish && WriteConfigToRegistry()) {
    // The wizard closes before the main form refreshes, and the refresh runs only while the radio
    // is on.
    Close();
    if (FormMain && FormMain->m_bRadioOn) FormMain->ShowMainFormInfo();
  }
  DebugPrint(3, "[ApCfg] <-- TFormConfigAP::BtnConfigAPNextClick\n");
}

void TFormConfigAP::BtnConfigAPBackClick(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormConfigAP::BtnConfigAPBackClick\n");
  if (pCurFrame == FrameConfigAPCountryRegion) {
    SwitchPage(FrameConfigAPCountryRegion, FrameConfigAPWireless);
    BtnConfigAPBack->SetEnabled(false);
  } else if (pCurFrame == FrameConfigAPSecurity) {
    SwitchPage(FrameConfigAPSecurity, FrameConfigAPCountryRegion);
  } else if (pCurFrame == FrameConfigAPKey || pCurFrame == FrameConfigAPPSK) {
    // Both key pages return to the security page, with nullptr as the page to leave.
    SwitchPage(nullptr, FrameConfigAPSecurity);
  }
  DebugPrint(3, "[ApCfg] <-- TFormConfigAP::BtnConfigAPBackClick\n");
}

bool TFormConfigAP::ReadConfigFromRegistry() {
  DebugPrint(3, "[ApCfg] --> TFormConfigAP::ReadConfigFromRegistry\n");
  // Read into a local record: a failed read leaves the working copy as it was.
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  if (!VOAPAPI.VOAP_ReadConfigData(&c)) {
    DebugPrint(1, "[ApCfg] VOAP_ReadConfigData() failed; the stored configuration is not shown\n");
    DebugPrint(3, "[ApCfg] <-- TFormConfigAP::ReadConfigFromRegistry\n");
    return false;
  }
  // Ssid need not end in a zero byte; its length comes from SsidLength, clamped to the buffer.
  m_strSSID.assign(c.Ssid, Clamp(c.SsidLength, sizeof c.Ssid));
  m_bHideSSID = static_cast<int32_t>(c.bHideSSID);
  m_nWirelessMode = static_cast<int32_t>(c.WirelessMode);
  m_nCountryRegion = static_cast<int32_t>(c.CountryRegion);
  m_nCountryRegionABand = static_cast<int32_t>(c.CountryRegionABand);
  // The working copy holds a channel number, derived from the stored frequency.
  m_nChannel = VOAPAPI.VOAP_FrequencyToChannel(c.lFreq);
  m_nAuthentication = static_cast<int32_t>(c.enumAuthenMode);
  m_nEncryption = static_cast<int32_t>(c.enumEncryStatus);
  m_bBW40 = static_cast<int32_t>(c.bBW40);
  m_nDefaultKey = static_cast<int32_t>(c.wepDefaultKey);
  for (int k = 0; k < 4; ++k) {
    m_nKeyType[k] = static_cast<int32_t>(c.WEPKeyType[k]);
    // strnlen is bounded by the key buffer, so a key that fills the buffer with no zero byte is
    // still read within it.
    m_strWEPKey[k].assign(c.WEPKey[k], strnlen(c.WEPKey[k], sizeof c.WEPKey[k]));
  }
  m_strPSKKey.assign(c.PSKKey, Clamp(c.PSKKeyLength, sizeof c.PSKKey));
  m_nRekeyInterval = static_cast<int32_t>(c.RekeyInterval);
  m_nRekeyMethod = static_cast<int32_t>(c.RekeyMethod);
  // The shared record is updated only after a successful read.
  if (pApConfigData) *pApConfigData = c;
  DebugPrint(3, "[ApCfg] <-- TFormConfigAP::ReadConfigFromRegistry\n");
  return true;
}

bool TFormConfigAP::WriteConfigToRegistry() {
  DebugPrint(3, "[ApCfg] --> TFormConfigAP::WriteConfigToRegistry\n");
  if (!pApConfigData || !pApConfigExtra) return false;
  // The fields this wizard does not edit come from the stored configuration read now; when
  // it cannot be read nothing is written, so zeros never replace the stored settings.
  AP_CONFIG_DATA c;
  memset(&c, 0, sizeof c);
  if (!VOAPAPI.VOAP_ReadConfigData(&c)) {
    DebugPrint(1, "[ApCfg] VOAP_ReadConfigData() failed; the configuration is not written\n");
    apkit::Message(Texts().STR_MsgReadConfigFailed);
    DebugPrint(3, "[ApCfg] <-- TFormConfigAP::WriteConfigToRegistry\n");
    return false;
  }
  // The text passes through CutAtCharBoundary with the field's size; the copy below relies on the
  // result fitting that field.
  const std::string ssid = CutAtCharBoundary(m_strSSID, sizeof c.Ssid);
  c.SsidLength = static_cast<ULONG>(ssid.size());
  // Ssid is cleared first, so a shorter SSID leaves none of the old bytes behind.
  memset(c.Ssid, 0, sizeof c.Ssid);
  memcpy(c.Ssid, ssid.data(), ssid.size());
  c.WirelessMode = static_cast<ULONG>(m_nWirelessMode);
  c.bHideSSID = static_cast<ULONG>(m_bHideSSID);
  c.CountryRegion = static_cast<ULONG>(m_nCountryRegion);
  c.CountryRegionABand = static_cast<ULONG>(m_nCountryRegionABand);
  c.lFreq = static_cast<ULONG>(VOAPAPI.VOAP_ChannelToFrequency(static_cast<ULONG>(m_nChannel)));
  c.bBW40 = static_cast<ULONG>(m_bBW40);
  // On 802.11n adapters, PhyMode takes the low four bits of the mode, and BW is 1 only when
  // m_bBW40 is exactly 1. Elsewhere both keep their stored values, while EXTCHA is always written.
  if (VOAPAPI.VOAP_Is80211NSupport()) {
    c.TransmitSetting.PhyMode = static_cast<ULONG>(m_nWirelessMode) & 0xF;
    c.TransmitSetting.BW = m_bBW40 == 1 ? 1 : 0;
  }
  const int32_t band = WirelessModeToBand(m_nWirelessMode);
  // The partner channel comes from the country page for the band of the chosen mode; EXTCHA keeps
  // only its low two bits.
  const int32_t partner = FrameConfigAPCountryRegion->GetPartnerChannel(band, m_nChannel);
  c.TransmitSetting.EXTCHA = static_cast<ULONG>(GetExtChannel(m_bBW40, m_nChannel, partner)) & 3;
  c.enumAuthenMode = static_cast<ULONG>(m_nAuthentication);
  c.enumEncryStatus = static_cast<ULONG>(m_nEncryption);
  c.wepDefaultKey = static_cast<ULONG>(m_nDefaultKey);
  // All four key buffers are cleared, so a shorter key is followed by zeros. A key that fills its
  // buffer has no zero byte, which matches the bounded read.
  memset(c.WEPKey, 0, sizeof c.WEPKey);
  for (int k = 0; k < 4; ++k) {
    c.WEPKeyType[k] = static_cast<ULONG>(m_nKeyType[k]);
    const std::string key = CutAtCharBoundary(m_strWEPKey[k], sizeof c.WEPKey[k]);
    memcpy(c.WEPKey[k], key.data(), key.size());
  }
  const std::string psk = CutAtCharBoundary(m_strPSKKey, sizeof c.PSKKey);
  c.PSKKeyLength = static_cast<ULONG>(psk.size());
  c.RekeyInterval = static_cast<ULONG>(m_nRekeyInterval);
  c.RekeyMethod = static_cast<ULONG>(m_nRekeyMethod);
  memset(c.PSKKey, 0, sizeof c.PSKKey);
  memcpy(c.PSKKey, psk.data(), psk.size());
  *pApConfigData = c;
  // With true, the rekey interval and method also go into the extra record.
  ApRebuildConfigExtra(*pApConfigData, *pApConfigExtra, true);
  VOAPAPI.VOAP_WriteandSetConfigData(*pApConfigData, *pApConfigExtra);

  if (FormMain) {
    FormMain->SetVistaWindowsProfile(ssid);
    // Encryption 1 hides the enabled picture and shows the disabled one only when
    // m_bSecurityOffVisible is set. Other values do the reverse, gated by m_bSecurityOnVisible.
    if (m_nEncryption == 1) {
      FormMain->ImgSecurityEnable->SetVisible(false);
      if (FormMain->m_bSecurityOffVisible) FormMain->ImgSecurityDisable->SetVisible(true);
    } else {
      if (FormMain->m_bSecurityOnVisible) FormMain->ImgSecurityEnable->SetVisible(true);
      FormMain->ImgSecurityDisable->SetVisible(false);
    }
    FormMain->m_strSSID = ssid;
    FormMain->m_strMode = GetWirelessModeText(m_nWirelessMode);
    char channel[48];
    // For example, channel 6 with lFreq 2437000 gives "6 (2437 MHz)".
    snprintf(channel, sizeof channel, "%u (%d MHz)", static_cast<unsigned>(m_nChannel),
             static_cast<int>(c.lFreq / 1000));
    FormMain->m_strChannel = channel;
  }
  DebugPrint(3, "[ApCfg] <-- TFormConfigAP::WriteConfigToRegistry\n");
  return true;
}
