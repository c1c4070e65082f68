/*
 * Runs the Wi-Fi Direct settings wizard, one window whose five pages share the driver record
 * m_data_WIFIDIRECT_WPSE_Profile. The caller sets m_enumActionTpye before showing the window, and
 * for a PIN request also m_strAsker. FormShow then prepares the record and the pages for that
 * action and shows the action's first page. Next and Back walk the pages through Move, usually
 * from a first page to the advanced page and then the save page. The last step sends the record
 * through the library and closes the window. Results go back to the Wi-Fi Direct page through its
 * fields, above all m_bOK, and a timer ends unanswered requests after 120 seconds.
 */
#include "WiFiDirectSettingForm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "winapi_ext.h"

// Cleared by the destructor only while it still points at that instance.
TFormWiFiDirectSetting* FormWiFiDirectSetting = nullptr;

// Null when the advanced window does not exist; the page's fields are read and written through it
// throughout.
TFrameAdvancedWiFiDirect* WiFiDirectPage() { return FormAdvanced ? FormAdvanced->FrameAdvancedWiFiDirect : nullptr; }

// 0 means no usable PIN, and callers then fall back to another one: 0 or -5 give 0, while 12345678
// is kept.
uint32_t UsableRegistrarPin(int32_t setting) {
  // "%08d" of anything above 99999999 would not fit the 8-byte PIN.
  return setting >= 1 && setting <= 99999999 ? static_cast<uint32_t>(setting) : 0;
}

namespace {

// The buttons take the size of their pictures (25 x 25, the close button 15 x 15).
TVoImage* MakeButton(TFormWiFiDirectSetting* form, const char* name, int left, int top, int size, TNotifyEvent onClick) {
  // A push button with its pictures in slots: pressed and disabled pictures show.
  auto* b = NewVoPushButton(form, form, name, left, top, size, size);
  b->OnClick = std::move(onClick);
  return b;
}

uint32_t FreshPin() {
  UINT pin = 0;
  GenerateDefaultPin(&pin);
  return pin;
}

// Always eight digits: 1234 gives 00001234, and 123456789 is reduced modulo 100000000 to 23456789.
std::string PinText(uint32_t pin) {
  char buf[16];
  snprintf(buf, sizeof buf, "%08u", pin % 100000000u);
  return buf;
}

// The 8 PIN bytes carry no terminator, so they are parsed from a terminated copy; strtoul stops at
// the first non-digit, so 0000123x gives 123.
uint32_t PinNumber(const char* pin8) {
  char buf[9] = {};
  memcpy(buf, pin8, 8);
  return static_cast<uint32_t>(strtoul(buf, nullptr, 10));
}

// Takes at most 32 bytes of text; the record is zeroed first, so the bytes past the length are 0.
void PutSsid(NDIS_802_11_SSID& ssid, const std::string& text) {
  memset(&ssid, 0, sizeof ssid);
  ssid.SsidLength = static_cast<ULONG>(std::min<size_t>(text.size(), 32));
  memcpy(ssid.Ssid, text.data(), ssid.SsidLength);
}

}  // namespace

// Builds the window in code: the button row at the top, the five pages stacked hidden at the same
// place under it, and a disabled time-out timer; FormShow decides which page appears.
TFormWiFiDirectSetting::TFormWiFiDirectSetting(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormWiFiDirectSetting");
  SetClientWidth(400);
  SetClientHeight(218);
  SetVisible(false);
  BtnWiFiDirectCancel = MakeButton(this, "BtnWiFiDirectCancel", 8, 20, 25, [this](TObject* s) { BtnWiFiDirectCancelClick(s); });
  BtnWiFiDirectBack = MakeButton(this, "BtnWiFiDirectBack", 33, 20, 25, [this](TObject* s) { BtnWiFiDirectBackClick(s); });
  BtnWiFiDirectNext = MakeButton(this, "BtnWiFiDirectNext", 60, 20, 25, [this](TObject* s) { BtnWiFiDirectNextClick(s); });
  SysBtnClose = MakeButton(this, "SysBtnClose", 375, 7, 15, [this](TObject* s) { SysBtnCloseClick(s); });
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  FrameWiFiDirectSettingDeviceName = new TFrameWiFiDirectSettingDeviceName(this);
  FrameWiFiDirectSettingWPS = new TFrameWiFiDirectSettingWPS(this);
  FrameWiFiDirectSettingAdvanced = new TFrameWiFiDirectSettingAdvanced(this);
  FrameWiFiDirectSettingSaveProfile = new TFrameWiFiDirectSettingSaveProfile(this);
  FrameWiFiDirectSettingAutonomousGO = new TFrameWiFiDirectSettingAutonomousGO(this);
  for (TFrameBase* page : std::initializer_list<TFrameBase*>{
           FrameWiFiDirectSettingDeviceName, FrameWiFiDirectSettingWPS, FrameWiFiDirectSettingAdvanced,
           FrameWiFiDirectSettingSaveProfile, FrameWiFiDirectSettingAutonomousGO}) {
    page->SetParent(this);
    page->SetBounds(0, 46, 400, 172);
    page->SetVisible(false);  // each action shows its own first page
  }
  // Enabled only by FormShow, for connect requests and PIN display.
  TimerPopupSettingTimeOut = new TTimer(this);
  TimerPopupSettingTimeOut->SetName("TimerPopupSettingTimeOut");
  TimerPopupSettingTimeOut->SetEnabled(false);
  TimerPopupSettingTimeOut->OnTimer = [this](TObject* s) { TimerPopupSettingTimeOutTimer(s); };
  memset(&m_data_WIFIDIRECT_WPSE_Profile, 0, sizeof m_data_WIFIDIRECT_WPSE_Profile);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Every hide releases the windows that HoldOthers disabled, whichever action ran; the page is
  // not told while its m_bClosing is set.
  OnHide = [this](TObject*) {
    HoldOthers(false);
    // A PIN page that leaves the screen ends its request there.
    if (m_enumActionTpye == ACTION_DISPLAY_PIN)
      if (TFrameAdvancedWiFiDirect* page = WiFiDirectPage(); page && !page->m_bClosing) page->RequestPageHidden();
  };
}

// Holding disables the main and advanced windows that are enabled now and records them in held_. A
// repeated hold therefore adds none twice, and a window disabled elsewhere is not re-enabled on
// release.
void TFormWiFiDirectSetting::HoldOthers(bool hold) {
  if (!hold) {
    // Only windows that still exist (at the end of the program they may have gone first).
    for (TForm* f : held_)
      if (f && (f == FormMain || f == FormAdvanced)) f->SetEnabled(true);
    held_.clear();
    SetHoldsOthers(false);
    return;
  }
  for (TForm* f : std::initializer_list<TForm*>{FormMain, FormAdvanced})
    if (f && f->GetEnabled() && std::find(held_.begin(), held_.end(), f) == held_.end()) {
      f->SetEnabled(false);
      held_.push_back(f);
    }
  SetHoldsOthers(true);
}

// Clears the global only when it still names this window, so a newer window's pointer survives.
TFormWiFiDirectSetting::~TFormWiFiDirectSetting() {
  if (FormWiFiDirectSetting == this) FormWiFiDirectSetting = nullptr;
}

void TFormWiFiDirectSetting::FormCreate(TObject* Sender) {
  ArrangeResource();
  TFormBase::FormCreate(Sender);
}

// Picture slots are 0 normal, 1 pressed and 3 disabled; Cancel and the close button get no
// disabled picture. Positions come from the skin file, with "1,0,0" used when a key is missing.
void TFormWiFiDirectSetting::ArrangeResource() {
  const CUISTR& t = MainTexts();
  if (TFormResource* r = FormResource) {
    if (r->ImgWiFiDirectSettingForm && ImgBackground)
      ImgBackground->GetPicture()->Assign(r->ImgWiFiDirectSettingForm->GetPicture());
    BtnWiFiDirectCancel->SetImage0(r->ImgBtnWiFiDirectSettingCancel_Normal);
    BtnWiFiDirectCancel->SetImage(1, r->ImgBtnWiFiDirectSettingCancel_Down);
    BtnWiFiDirectBack->SetImage0(r->ImgBtnWiFiDirectSettingBack_Normal);
    BtnWiFiDirectBack->SetImage(1, r->ImgBtnWiFiDirectSettingBack_Down);
    BtnWiFiDirectBack->SetImage(3, r->ImgBtnWiFiDirectSettingBack_Disabled);
    BtnWiFiDirectNext->SetImage0(r->ImgBtnWiFiDirectSettingNext_Normal);
    BtnWiFiDirectNext->SetImage(1, r->ImgBtnWiFiDirectSettingNext_Down);
    BtnWiFiDirectNext->SetImage(3, r->ImgBtnWiFiDirectSettingNext_Disabled);
    SysBtnClose->SetImage0(r->ImgBtnWiFiDirectSettingFromClose_Normal);
    SysBtnClose->SetImage(1, r->ImgBtnWiFiDirectSettingFromClose_Down);
  }
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnWiFiDirectNext->SetHint(t.STR_BtnHintNext);
  BtnWiFiDirectBack->SetHint(t.STR_BtnHintBack);
  BtnWiFiDirectCancel->SetHint(t.STR_BtnHintCancel);
  const VoProfileBatch batch;  // one look at the skin file for all the places
  const TIniFile skin(TFormResource::SkinFilePath());
  ApplyVisPos(BtnWiFiDirectCancel, skin.ReadString("WiFiDirectSettingForm", "WiFiDirectSetting_BtnCancelPos", "1,0,0"));
  ApplyVisPos(BtnWiFiDirectBack, skin.ReadString("WiFiDirectSettingForm", "WiFiDirectSetting_BtnBackPos", "1,0,0"));
  ApplyVisPos(BtnWiFiDirectNext, skin.ReadString("WiFiDirectSettingForm", "WiFiDirectSetting_BtnNextPos", "1,0,0"));
  ApplyVisPos(SysBtnClose, skin.ReadString("WiFiDirectSettingForm", "SysBtnClosePos", "1,0,0"));
  if (lblCaptionText) lblCaptionText->SetText(t.STR_WIFIDIRECT_SETTINGS);
}

// Gives the driver's current group-owner SSID when there is one and this device is in station plus
// Wi-Fi Direct mode or already owns a group, except for an autonomous group. Otherwise it builds
// "DIRECT-", two random characters and the page's vendor suffix.
std::string TFormWiFiDirectSetting::MakeGoSsid() {
  const int opMode = VOWLAPI.VOWL_QueryOPMode();
  NDIS_802_11_SSID current;
  memset(&current, 0, sizeof current);
  VOWLAPI.VOWL_ReadWiFiDirectGOssid(&current);
  const ULONG len = std::min<ULONG>(current.SsidLength, 32);
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  // A device that owns a group takes a peer into that group: the page goes on showing the
  // group's own SSID, not a new one that no group carries.
  const bool owner = page && page->MyDeviceData.nRule == 1 && (page->MyDeviceData.EntryStatus & ENTRYSTATUS_INGROUP);
  if ((opMode == OP_MODE_STA_WIFI_DIRECT || owner) && len > 0 && m_enumActionTpye != ACTION_AUTONOMOUSGO)
    return std::string(reinterpret_cast<const char*>(current.Ssid), len);
  char two[2] = {'A', 'A'};
  RandomText(two, 2, "%s", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  std::string ssid = std::string("DIRECT-") + two[0] + two[1] + (page ? page->m_strVenderSSID : std::string());
  // "DIRECT-" and the two characters take 9 bytes, so a vendor suffix longer than 23 bytes is cut.
  if (ssid.size() > 32) ssid.resize(32);
  return ssid;
}

// Fills the combo with the driver's available channels for the current wireless mode, each item
// carrying its channel number as data. A listen list keeps only 1, 6 and 11; other lists drop 14,
// 34, 38, 42 and 46. Returns 1 when text names a listed channel and selects it (text "6" selects
// the item with data 6); otherwise it selects the first item, if any, and returns -1.
int TFormWiFiDirectSetting::FillChannelList(const std::string& text, TComboBox* combo, BOOL bListen) {
  ULONG mode = 0, adhoc = 0, count = 0;
  BYTE channels[64] = {};
  VOWLAPI.VOWL_QueryWirelessMode(&mode);
  VOWLAPI.VOWL_ConvertPhyModeToAdHocMode(mode, &adhoc);
  VOWLAPI.VOWL_GetAvailableChannels(0, mode, adhoc, channels, &count, 1);
  count = std::min<ULONG>(count, sizeof channels);  // never past the 64-byte list
  combo->Clear();
  for (ULONG i = 0; i < count; ++i) {
    const int ch = channels[i];
    const bool keep = bListen ? (ch == 1 || ch == 6 || ch == 11)
                              : (ch != 14 && ch != 34 && ch != 38 && ch != 42 && ch != 46);
    if (keep) ComboAddItem(combo, std::to_string(ch), ch);
  }
  if (!text.empty()) {
    const int want = atoi(text.c_str());
    const int at = ComboIndexOfData(combo, want);
    if (at >= 0) {
      combo->SetItemIndex(at);
      return 1;
    }
  }
  if (combo->GetItems()->GetCount() > 0) combo->SetItemIndex(0);
  return -1;
}

// The save page's operating channel stays empty unless this device is in station plus Wi-Fi Direct
// mode with a connected station link. In that case it becomes that link's channel, and a
// conversion result of -1 leaves it empty.
void TFormWiFiDirectSetting::ProposeOperatingChannel(int opMode) {
  std::string& channel = FrameWiFiDirectSettingSaveProfile->m_strOperatingChannel;
  channel.clear();
  if (opMode != OP_MODE_STA_WIFI_DIRECT) return;
  const WLAN_STATUS st = QueryLinkStatus({0, 1, 2, 3, 4});
  if (st.status != VoStatus_Connected || st.frequency == 0) return;
  const int ch = VOWLAPI.VOWL_FrequencyToChannel(st.frequency);
  if (ch != -1) channel = std::to_string((unsigned)ch);
}

// Every run starts with Back off, Next and Cancel on, the timer stopped and the page's m_bOK at 0,
// so a run that ends without its final step reports failure.
void TFormWiFiDirectSetting::FormShow(TObject*) {
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  BtnWiFiDirectBack->SetEnabled(false);
  BtnWiFiDirectNext->SetEnabled(true);
  BtnWiFiDirectCancel->SetEnabled(true);
  if (page) {
    page->m_bOK = 0;
    page->m_strDisplayPIN.clear();
  }
  TimerPopupSettingTimeOut->SetEnabled(false);
  const int opMode = VOWLAPI.VOWL_QueryOPMode();
  WIFIDIRECT_WPSE_PROFILE& rec = m_data_WIFIDIRECT_WPSE_Profile;
  TFrameWiFiDirectSettingWPS* wps = FrameWiFiDirectSettingWPS;
  // Every run starts without an earlier run's PIN text (a page is filled from its own run).
  wps->m_strTempPinCode.clear();
  // Only the two actions that answer a peer keep the asker's name, MAC and waiting count set
  // before showing; every other action starts with them empty.
  if (m_enumActionTpye != ACTION_DISPLAY_PIN && m_enumActionTpye != ACTION_GET_CONNECT_REQUEST) {
    m_strAsker.clear();
    memset(m_AskerMac, 0, sizeof m_AskerMac);
    m_nRequestsWaiting = 0;
  }
  TFrameWiFiDirectSettingAdvanced* adv = FrameWiFiDirectSettingAdvanced;
  TFrameWiFiDirectSettingAutonomousGO* go = FrameWiFiDirectSettingAutonomousGO;
  // The block is read as 64 passphrase bytes followed by a 4-byte length at offset 64; a length
  // above 64 counts as 64.
  auto readDefaultPassphrase = [&] {
    BYTE block[68] = {};
    // A default the library could not keep is not shown (it would change with every read).
    if (VOWLAPI.VOWL_ReadWiFiDirectDefaultWPAPSK(block) != VOWL_ERROR_SUCCESS) ShowMessageBox(kSettingNotStored);
    uint32_t len = 0;
    memcpy(&len, block + 64, 4);
    go->m_strPassphrase.assign(reinterpret_cast<const char*>(block), std::min<uint32_t>(len, 64));
  };
  switch (m_enumActionTpye) {
    case ACTION_ENABLE:
      // Remembered for later PIN display and WPS runs; an out-of-range setting gives 0, and those
      // runs then choose another PIN.
      m_ulWiFiDirectDefPin = UsableRegistrarPin(VOWLAPI.nUseDefaultRegPIN);
      ShowOnlyPage(nullptr, FrameWiFiDirectSettingDeviceName);
      break;
    case ACTION_CONNECT:
    case ACTION_GET_CONNECT_REQUEST: {
      if (m_enumActionTpye == ACTION_GET_CONNECT_REQUEST) {
        // 120000 ms, so a request left unanswered ends after two minutes.
        TimerPopupSettingTimeOut->SetInterval(120000);
        TimerPopupSettingTimeOut->SetEnabled(true);
      }
      // The page says whose request it answers (the peer's name from that request).
      m_strAsker = m_enumActionTpye == ACTION_GET_CONNECT_REQUEST && page
                       ? WifiDirectName(page->m_RequestDeviceEntry.chDeviceName, page->m_RequestDeviceEntry.ulStringLen)
                       : std::string();
      memset(&rec, 0, sizeof rec);
      m_strGoSsid = MakeGoSsid();
      if (page) {
        // A request is answered for the device that asked, a connection made for the one
        // the user selected.
        const _DEVICE_ENTRY& peer =
            m_enumActionTpye == ACTION_GET_CONNECT_REQUEST ? page->m_RequestDeviceEntry : page->m_SeleteDeviceEntry;
        // The copy is clamped to 32 bytes, so a length above the field cannot read past the
        // entry's name.
        memcpy(rec.DeviceNameList[0], peer.chDeviceName, std::min<uint32_t>(peer.ulStringLen, WIFIDIRECT_NAME_BYTES));
        memcpy(rec.MacAddrList[0], peer.MacAddr, 6);
        wps->m_WpsCapability = (uint32_t)VOWLAPI.VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(peer.ConfigMethod, 0);
        // The page's set intent is used unless it is 0 or 16; for example, a set intent of 16 with
        // a default of 7 gives 7.
        adv->m_nIntentIndex = (page->m_nSetIntentIndex != 0 && page->m_nSetIntentIndex != 16)
                                  ? page->m_nSetIntentIndex
                                  : page->m_nDefaultIntentIndex;
      }
      rec.nNumOfDeviceName = 1;
      rec.nNumOfMacAddr = 1;
      // A connect run always uses a fresh PIN, not the remembered registrar PIN.
      m_lDefPin = FreshPin();
      wps->m_ulPin = m_lDefPin;
      adv->m_strListenChannel.clear();
      ProposeOperatingChannel(opMode);
      ShowOnlyPage(nullptr, wps);
      break;
    }
    case ACTION_AUTONOMOUSGO:
      memset(&rec, 0, sizeof rec);
      m_strGoSsid = MakeGoSsid();
      readDefaultPassphrase();
      adv->m_nIntentIndex = GO_INTENT_AUTONOMOUS;
      adv->m_strListenChannel.clear();
      ProposeOperatingChannel(opMode);
      ShowOnlyPage(nullptr, go);
      break;
    case ACTION_DISPLAY_PIN: {
      // The PIN is for the device that asked (m_strAsker, set by the caller); a request that
      // cannot complete any more ends with its time (120 s, as a connect page's).
      TimerPopupSettingTimeOut->SetInterval(120000);
      TimerPopupSettingTimeOut->SetEnabled(true);
      memset(&rec, 0, sizeof rec);
      rec.WpsMethod = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
      wps->m_WpsCapability = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
      // The PIN is chosen in this order: the one remembered from enabling, then the setting, then
      // a fresh one; for example, remembered 0 and setting 12345670 give 12345670.
      const uint32_t setting = UsableRegistrarPin(VOWLAPI.nUseDefaultRegPIN);
      m_lDefPin = m_ulWiFiDirectDefPin ? m_ulWiFiDirectDefPin : setting ? setting : FreshPin();
      wps->m_ulPin = m_lDefPin;
      ShowOnlyPage(nullptr, wps);
      // Back, Next and Cancel stay off while the PIN shows, and the main and advanced windows are
      // held until the window hides.
      BtnWiFiDirectBack->SetEnabled(false);
      BtnWiFiDirectNext->SetEnabled(false);
      BtnWiFiDirectCancel->SetEnabled(false);
      HoldOthers(true);
      break;
    }
    case ACTION_WPS:
      memset(&rec, 0, sizeof rec);
      // Unlike PIN display, this does not consult the setting: it uses the remembered PIN or a
      // fresh one.
      m_lDefPin = m_ulWiFiDirectDefPin ? m_ulWiFiDirectDefPin : FreshPin();
      wps->m_ulPin = m_lDefPin;
      // Taken from this device's own config method, where a connect run uses the peer's.
      wps->m_WpsCapability = page ? (uint32_t)VOWLAPI.VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(
                                        page->MyDeviceData.ConfigMethod, 1)
                                  : 0;
      ShowOnlyPage(nullptr, wps);
      break;
    case ACTION_Profile_DETAIL: {
      memset(&rec, 0, sizeof rec);
      char name[128] = {};
      // Cut at 127 bytes so that the 128-byte buffer stays terminated.
      memcpy(name, m_strProfileName.data(), std::min<size_t>(m_strProfileName.size(), 127));
      const int r = VOWLAPI.VOWL_ReadWifiDirectWpseProfile(&rec, name);
      DebugPrint(3, "[Stelvon] VOWL_ReadWifiDirectWpseProfile(%s) = %d\n", name, r);
      // Every stored length is clamped to its field before the text is taken.
      m_strGoSsid = WifiDirectName(reinterpret_cast<const char*>(rec.SSID.Ssid), rec.SSID.SsidLength);
      m_lDefPin = PinNumber(rec.PIN);
      wps->m_ulPin = m_lDefPin;
      go->m_strPassphrase = WifiDirectName(rec.Key, rec.KeyLength, sizeof rec.Key);
      adv->m_nIntentIndex = (int32_t)rec.GoIntentIdx;
      // Channels become decimal text, so a stored 0 gives "0", not an empty field.
      adv->m_strListenChannel = std::to_string(rec.ulListenChannel);
      FrameWiFiDirectSettingSaveProfile->m_strOperatingChannel = std::to_string(rec.ulOperatingChannel);
      m_strDeviceName = WifiDirectName(rec.MyDeviceName.chString, rec.MyDeviceName.ulStringLen);
      // A profile with intent 16 opens on the group page and any other on the WPS page; Back makes
      // the same test.
      ShowOnlyPage(nullptr, adv->m_nIntentIndex == (int32_t)GO_INTENT_AUTONOMOUS ? static_cast<TFrameBase*>(go) : wps);
      break;
    }
    case ACTION_SET_GO_KEY:
      memset(&rec, 0, sizeof rec);
      readDefaultPassphrase();
      ShowOnlyPage(nullptr, go);
      break;
    default:
      break;
  }
}

// Callers stop advancing when it returns false.
bool TFormWiFiDirectSetting::Move(TFrameBase* from, TFrameBase* to) { return ShowOnlyPage(from, to); }

// The WPS page's PIN text is cleared before closing, so no later run sees it.
void TFormWiFiDirectSetting::Finish() {
  FrameWiFiDirectSettingWPS->m_strTempPinCode.clear();
  Close();
}

// Pages follow the order first page, advanced page, save page. Without advanced settings the
// advanced page is passed over at once, and the last page's check gates the step that writes to
// the library.
void TFormWiFiDirectSetting::BtnWiFiDirectNextClick(TObject*) {
  TFrameBase* cur = pCurFrame;
  TFrameWiFiDirectSettingAdvanced* adv = FrameWiFiDirectSettingAdvanced;
  TFrameWiFiDirectSettingSaveProfile* save = FrameWiFiDirectSettingSaveProfile;
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  const bool advanced = VOWLAPI.bSupportAdvanceSettings != 0;
  WIFIDIRECT_WPSE_PROFILE& rec = m_data_WIFIDIRECT_WPSE_Profile;
  switch (m_enumActionTpye) {
    case ACTION_ENABLE: {
      if (cur != FrameWiFiDirectSettingDeviceName || !cur->OnLeavePage()) return;
      // Cut at 32 bytes on a character boundary and copied into a zeroed 64-byte buffer, so the
      // library gets a terminated name.
      const std::string name = CutAtCharBoundary(m_strDeviceName, WIFIDIRECT_NAME_BYTES);
      char buf[64] = {};
      memcpy(buf, name.data(), name.size());
      const int r = VOWLAPI.VOWL_WriteWiFiDirectDeviceName(buf);
      DebugPrint(3, "[Stelvon] VOWL_WriteWiFiDirectDeviceName = %d\n", r);
      if (page) {
        // The page's own entry takes the same cut name, so what it shows matches what was written.
        PutWifiDirectName(page->MyDeviceData.chDeviceName, &page->MyDeviceData.ulStringLen, name);
        page->m_bOK = 1;
      }
      Close();
      return;
    }
    case ACTION_CONNECT:
    case ACTION_GET_CONNECT_REQUEST:
      if (cur == FrameWiFiDirectSettingWPS) {
        if (!Move(cur, adv)) return;
        BtnWiFiDirectBack->SetEnabled(true);
        if (m_enumActionTpye == ACTION_CONNECT && rec.WpsMethod == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC) {
          // Entering the peer's PIN: the remaining pages are only passed through.
          if (!Move(adv, save) || !save->OnLeavePage()) return;
          SetWifiDirectWpseConfig();
          Close();
          return;
        }
        if (!advanced) Move(adv, save);
      } else if (cur == adv) {
        if (Move(adv, save)) BtnWiFiDirectBack->SetEnabled(true);
      } else if (cur == save) {
        if (!save->OnLeavePage()) return;
        // A zeroed 128-byte name is written as the active profile name before the record is
        // applied.
        char empty[128] = {};
        VOWLAPI.VOWL_WriteActiveWifiDirectWpseProfileName(empty);
        SetWifiDirectWpseConfig();
        Close();
      }
      return;
    case ACTION_AUTONOMOUSGO:
      if (cur == FrameWiFiDirectSettingAutonomousGO) {
        if (!Move(cur, adv)) return;
        if (!advanced) Move(adv, save);
        BtnWiFiDirectBack->SetEnabled(true);
      } else if (cur == adv) {
        if (Move(adv, save)) BtnWiFiDirectBack->SetEnabled(true);
      } else if (cur == save) {
        if (!save->OnLeavePage()) return;
        SetWifiDirectWpseConfig();
        Close();
      }
      return;
    case ACTION_WPS: {
      if (cur != FrameWiFiDirectSettingWPS || !cur->OnLeavePage()) return;
      // A fresh command record carries only the command, the WPS method and, unless push-button,
      // the PIN; it is sent at once and the window closes.
      auto cmd = WifiDirectCommand(CONFIG_MODE_SET_GO_WPS);
      cmd.WpsMethod = rec.WpsMethod;
      if (cmd.WpsMethod != WIFI_DIRECT_WPSE_PBC_MODE) memcpy(cmd.PIN, rec.PIN, sizeof cmd.PIN);
      SendWiFiDirectCommand(cmd, "TFormWiFiDirectSetting(SET_GO_WPS)", "start WPS for the group");
      if (page) {
        page->ShowMyInfo();
        page->m_strConnectMac.clear();
        page->m_nPopWiFiDirectSettingWindows = 0;
        page->m_bOK = 1;
      }
      Finish();
      return;
    }
    // Viewing a stored profile only passes through the pages; nothing reaches the library.
    case ACTION_Profile_DETAIL:
      if (cur == FrameWiFiDirectSettingAutonomousGO || cur == FrameWiFiDirectSettingWPS) {
        if (!Move(cur, adv)) return;
        if (!advanced) Move(adv, save);
        BtnWiFiDirectBack->SetEnabled(true);
      } else if (cur == adv) {
        if (Move(adv, save)) BtnWiFiDirectBack->SetEnabled(true);
      } else if (cur == save) {
        save->OnLeavePage();  // nothing is stored either way
        Finish();
      }
      return;
    case ACTION_SET_GO_KEY: {
      if (cur != FrameWiFiDirectSettingAutonomousGO || !cur->OnLeavePage()) return;
      // The key change is sent only when the device is not in station plus Wi-Fi Direct mode. The
      // SSID is the page's own, or a made one when the page has none.
      if (VOWLAPI.VOWL_ReadOpMode() != OP_MODE_STA_WIFI_DIRECT) {
        rec.ConfigMode = CONFIG_MODE_SET_PASSPHRASE;
        const std::string own = page ? page->m_strMySSID : std::string();
        if (!own.empty()) {
          PutSsid(rec.SSID, own);
        } else {
          m_strGoSsid = MakeGoSsid();
          PutSsid(rec.SSID, m_strGoSsid);
        }
        SendWiFiDirectCommand(rec, "TFormWiFiDirectSetting(SET_PASSPHRASE)", "change the group's key");
      }
      Close();
      return;
    }
    default:
      return;
  }
}

// Goes one step back: from the advanced page to the action's first page, and from the save page to
// the advanced page or, when that page is hidden, straight to the first page. On the name or WPS
// page, Back only turns itself off.
void TFormWiFiDirectSetting::BtnWiFiDirectBackClick(TObject*) {
  TFrameBase* cur = pCurFrame;
  TFrameWiFiDirectSettingAdvanced* adv = FrameWiFiDirectSettingAdvanced;
  const int a = m_enumActionTpye;
  TFrameBase* first = (a == ACTION_CONNECT || a == ACTION_GET_CONNECT_REQUEST || a == ACTION_Profile_DETAIL)
                          ? static_cast<TFrameBase*>(FrameWiFiDirectSettingWPS)
                      : a == ACTION_AUTONOMOUSGO ? static_cast<TFrameBase*>(FrameWiFiDirectSettingAutonomousGO)
                                                 : nullptr;
  // A stored autonomous profile opened on the group page (see FormShow), so Back returns there.
  if (a == ACTION_Profile_DETAIL && m_data_WIFIDIRECT_WPSE_Profile.GoIntentIdx == GO_INTENT_AUTONOMOUS)
    first = FrameWiFiDirectSettingAutonomousGO;
  if (cur == FrameWiFiDirectSettingDeviceName || cur == FrameWiFiDirectSettingWPS) {
    BtnWiFiDirectBack->SetEnabled(false);
  } else if (cur == adv) {
    if (first) Move(adv, first);
    else DebugPrint(3, "[Stelvon] TFormWiFiDirectSetting: Back on the advanced page in action %d\n", a);
    BtnWiFiDirectBack->SetEnabled(false);
  } else if (cur == FrameWiFiDirectSettingSaveProfile) {
    if (VOWLAPI.bSupportAdvanceSettings) {
      Move(cur, adv);
    } else if (first && adv->OnLeavePage()) {
      // The hidden advanced page's check runs again; the save page's does not.
      ShowOnlyPage(nullptr, first);
      BtnWiFiDirectBack->SetEnabled(false);
    }
  }
}

// Marks the run as not OK for the page before closing.
void TFormWiFiDirectSetting::BtnWiFiDirectCancelClick(TObject*) {
  if (TFrameAdvancedWiFiDirect* page = WiFiDirectPage()) page->m_bOK = 0;
  Finish();
}

void TFormWiFiDirectSetting::SysBtnCloseClick(TObject* Sender) { BtnWiFiDirectCancelClick(Sender); }

// While the page's m_bOK is set, the tick returns with the timer still running, so it fires again
// one interval later.
void TFormWiFiDirectSetting::TimerPopupSettingTimeOutTimer(TObject*) {
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  if (page && page->m_bOK) return;
  TimerPopupSettingTimeOut->SetEnabled(false);
  // Only request and PIN-display runs end on time-out; any other action just stops the timer and
  // logs.
  if (m_enumActionTpye == ACTION_GET_CONNECT_REQUEST || m_enumActionTpye == ACTION_DISPLAY_PIN) {
    // The request on the screen ends with its page, and the user is told.
    if (page) page->RequestTimedOut();
    else Finish();
  } else {
    DebugPrint(3, "[Stelvon] TFormWiFiDirectSetting: time-out in action %d\n", m_enumActionTpye);
  }
}

// Drops the station link first unless this device is in station plus Wi-Fi Direct mode, runs its
// own group, or the page's m_nNumOfMyGroup is above 1. It then sends the record as APPLY_PROFILE
// and hands the outcome to the page.
void TFormWiFiDirectSetting::SetWifiDirectWpseConfig() {
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  WIFIDIRECT_WPSE_PROFILE& rec = m_data_WIFIDIRECT_WPSE_Profile;
  const int opMode = VOWLAPI.VOWL_QueryOPMode();
  const bool keepLink = opMode == OP_MODE_STA_WIFI_DIRECT ||
                        (page && ((page->MyDeviceData.EntryStatus & ENTRYSTATUS_INGROUP) || page->m_nNumOfMyGroup > 1));
  if (keepLink) {
    DebugPrint(3, "[Stelvon] TFormWiFiDirectSetting::SetWifiDirectWpseConfig: the station link stays up\n");
  } else if (VOWLAPI.VOWL_GetWinOS() >= 10) {
    VOWLAPI.VOWL_WlanDisconnect();
    VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
  } else {
    VOWLAPI.VOWL_SetAuthMode(0);
    VOWLAPI.VOWL_Disassociate();
  }
  // Both flags are written before the record is sent.
  VOWLAPI.VOWL_WriteWPSFlag(0);
  VOWLAPI.VOWL_WriteWifiDirectFlag(1);
  rec.ConfigMode = CONFIG_MODE_APPLY_PROFILE;
  // A refusal is told (the group to start, or the peer to connect to) and nothing waits for
  // a connection that will not come: the run did not apply its record.
  const std::string peer(rec.DeviceNameList[0], strnlen(rec.DeviceNameList[0], sizeof rec.DeviceNameList[0]));
  const std::string what = rec.GoIntentIdx == GO_INTENT_AUTONOMOUS ? std::string("start the group")
                           : peer.empty()                          ? std::string("connect to the other device")
                                                                   : "connect to " + peer;
  const int r = SendWiFiDirectCommand(rec, "TFormWiFiDirectSetting::SetWifiDirectWpseConfig", what);
  FrameWiFiDirectSettingWPS->m_strTempPinCode.clear();
  if (!page) return;
  // On failure the page shows no PIN, forgets the connect MAC, stops its progress and gets m_bOK
  // 0.
  if (r != VOWL_ERROR_SUCCESS) {
    page->m_strDisplayPIN.clear();
    page->m_strConnectMac.clear();
    page->StartWiFiDirectProgress(FALSE, 0);
    page->m_bOK = 0;
    return;
  }
  if (rec.WpsMethod == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC) {
    // For example, PIN bytes "00001234" show as "PIN >> 00001234".
    page->m_strDisplayPIN = "PIN >> " + PinText(PinNumber(rec.PIN));
  } else {
    page->m_strDisplayPIN.clear();
  }
  // A connect with the peer's PIN stops here: the key and connect MAC are cleared, progress stops,
  // m_bOK is 0, and the intent is not recorded.
  if (m_enumActionTpye == ACTION_CONNECT && rec.WpsMethod == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC) {
    page->m_strMykey.clear();
    page->m_strConnectMac.clear();
    page->StartWiFiDirectProgress(FALSE, 0);
    page->m_bOK = 0;
    return;
  }
  // The page shows the SSID of the group once one runs (ShowMyInfo reads it), not the one
  // proposed here.
  if (m_enumActionTpye == ACTION_CONNECT || m_enumActionTpye == ACTION_AUTONOMOUSGO ||
      m_enumActionTpye == ACTION_GET_CONNECT_REQUEST)
    page->m_nSetIntentIndex = (int32_t)rec.GoIntentIdx;
  // On the success path the page refreshes its own info and gets m_bOK 1.
  page->m_strMykey.clear();
  page->ShowMyInfo();
  page->m_strConnectMac.clear();
  page->StartWiFiDirectProgress(FALSE, 0);
  page->m_bOK = 1;
}
