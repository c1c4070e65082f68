/*
 * Builds the five wizard pages in code and moves their values between the controls and the
 * wizard's shared record, FormWiFiDirectSetting->m_data_WIFIDIRECT_WPSE_Profile. Every constructor
 * but the device-name page's ends with ArrangeResource, which places controls from the skin file
 * and sets their texts. OnEnterPage fills the controls from the page's own members and the
 * wizard's fields, chosen by the wizard's action. OnLeavePage checks the input and returns false
 * to keep the wizard on the page, usually after a message; otherwise it writes its part of the
 * record. Both dereference the global wizard, which must exist first; the WPS page also sends the
 * display PIN straight to the driver.
 */
#include "WiFiDirectSettingPages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "AdvancedWiFiDirectFrame.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "WiFiDirectSettingForm.h"
#include "winapi_ext.h"

namespace {

// Creates a control owned by owner and placed on parent at left/top; a width of 0 keeps the
// control's default width.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width = 0) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetLeft(left);
  c->SetTop(top);
  if (width) c->SetWidth(width);
  return c;
}

// Copies the shared wizard frame picture into the page background; does nothing when the resource
// form or either image is absent.
void PageBackground(TFrameBase* page) {
  if (TFormResource* r = FormResource)
    if (r->ImgWiFiDirectSettingFrame && page->ImgBackground)
      page->ImgBackground->GetPicture()->Assign(r->ImgWiFiDirectSettingFrame->GetPicture());
}

// Applies the skin file's "visible,left,top" texts of a section to the named controls.
void Layout(const char* section, std::initializer_list<TControl*> controls) {
  const VoProfileBatch batch;  // one look at the skin file for all the places
  const TIniFile skin(TFormResource::SkinFilePath());
  // Each control's entry is its name plus "Pos", e.g. "editSSIDPos"; a missing entry gives
  // "1,0,0".
  for (TControl* c : controls) ApplyVisPos(c, skin.ReadString(section, c->GetName() + "Pos", "1,0,0"));
}

// 0 while the wizard window does not exist, so no action-specific branch is taken then.
int32_t Action() { return FormWiFiDirectSetting ? FormWiFiDirectSetting->m_enumActionTpye : 0; }

// Empty text is not all digits; the unsigned char parameter keeps isdigit defined for bytes above
// 127.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return isdigit(c) != 0; });
}

// Always eight digits: the value is reduced modulo 100000000 and zero-padded, e.g. 1234 gives
// "00001234" and 123456789 gives "23456789".
std::string PinText(uint32_t pin) {
  char buf[16];
  snprintf(buf, sizeof buf, "%08u", pin % 100000000u);
  return buf;
}

// The channel number of the selected item as decimal text (empty when none).
std::string SelectedChannel(TComboBox* combo) {
  const int i = combo->GetItemIndex();
  if (i < 0) return std::string();
  int32_t ch = 0;
  // The channel comes from the number stored with the item, not from the item's text.
  ComboItemData(combo, i, &ch);
  return std::to_string(ch);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Device-name page
// ---------------------------------------------------------------------------------------
TFrameWiFiDirectSettingDeviceName::TFrameWiFiDirectSettingDeviceName(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameWiFiDirectSettingDeviceName");
  const CUISTR& t = MainTexts();
  rGrpDeviceName = Make<TRadioGroup>(this, this, "rGrpDeviceName", 32, 22, 343);
  rGrpDeviceName->SetHeight(126);
  editDeviceName = Make<TEdit>(this, this, "editDeviceName", 56, 104, 289);
  // The edit stops at 15 characters; OnLeavePage still checks the length in bytes.
  editDeviceName->SetMaxLength(15);
  char name[256] = {};
  // One byte less than the zeroed buffer is offered, so the name always keeps a terminating zero;
  // a failed call leaves an empty name.
  DWORD size = sizeof name - 1;
  if (!GetComputerNameA(name, &size)) name[0] = 0;
  // Bounded to the 32-byte device-name field.
  m_strComputerName = CutAtCharBoundary(std::string(name, strnlen(name, sizeof name)), WIFIDIRECT_NAME_BYTES);
  rGrpDeviceName->SetText(t.STR_ENTER_DEVICE_NAME);
  rGrpDeviceName->GetItems()->Clear();
  rGrpDeviceName->GetItems()->Add(t.STR_COM_NAME + " " + m_strComputerName);
  rGrpDeviceName->GetItems()->Add("");
  editDeviceName->SetText("");
}

// Picks the radio item from the wizard's current name: the computer name or an empty name selects
// item 0; any other name goes into the edit with item 1 selected.
void TFrameWiFiDirectSettingDeviceName::OnEnterPage() {
  const std::string& name = FormWiFiDirectSetting->m_strDeviceName;
  if (name == m_strComputerName) {
    rGrpDeviceName->SetItemIndex(0);
  } else if (!name.empty()) {
    editDeviceName->SetText(name);
    rGrpDeviceName->SetItemIndex(1);
  } else {
    rGrpDeviceName->SetItemIndex(0);
  }
  if (rGrpDeviceName->CanFocus()) rGrpDeviceName->SetFocus();
}

bool TFrameWiFiDirectSettingDeviceName::OnLeavePage() {
  // Any selection other than 1, including none (-1), takes the computer name.
  if (rGrpDeviceName->GetItemIndex() != 1) {
    FormWiFiDirectSetting->m_strDeviceName = m_strComputerName;
    return true;
  }
  const std::string text = editDeviceName->GetText();
  // A custom name must be 1 to WIFIDIRECT_NAME_BYTES bytes; false keeps the wizard on this page.
  if (text.empty() || text.size() > WIFIDIRECT_NAME_BYTES) {  // bytes, not characters
    ShowMessageBox(MainTexts().STR_DEVICE_NAME_LENGTH);
    return false;
  }
  FormWiFiDirectSetting->m_strDeviceName = text;
  return true;
}

// ---------------------------------------------------------------------------------------
// WPS page
// ---------------------------------------------------------------------------------------
TFrameWiFiDirectSettingWPS::TFrameWiFiDirectSettingWPS(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameWiFiDirectSettingWPS");
  lblWPSMethodText = Make<TLabel>(this, this, "lblWPSMethodText", 48, 32);
  rBtnPBC = Make<TRadioButton>(this, this, "rBtnPBC", 123, 32);
  rBtnPIN_RegSpec = Make<TRadioButton>(this, this, "rBtnPIN_RegSpec", 123, 56);
  rBtnPIN_UserSpec = Make<TRadioButton>(this, this, "rBtnPIN_UserSpec", 123, 81);
  lblPinCodeText = Make<TLabel>(this, this, "lblPinCodeText", 67, 115);
  editPinCode = Make<TEdit>(this, this, "editPinCode", 123, 112, 136);
  BtnRenew = Make<TButton>(this, this, "BtnRenew", 265, 112, 80);
  BtnRenew->SetHeight(21);
  rBtnPIN_Default = Make<TRadioButton>(this, this, "rBtnPIN_Default", 123, 139);
  lblPinRequest = Make<TLabel>(this, this, "lblPinRequest", 48, 140);
  lblPinRequest->SetAutoSize(false);
  lblPinRequest->SetBounds(48, 140, 330, 30);
  lblPinRequest->SetWordWrap(true);
  lblPinRequest->SetShowAccelChar(false);  // a device name is shown as it is
  // Wide enough for their texts (the default width cuts them).
  for (TRadioButton* r : {rBtnPBC, rBtnPIN_RegSpec, rBtnPIN_UserSpec, rBtnPIN_Default}) r->SetWidth(240);
  // Handlers are bound to this page instance; ArrangeResource runs last so every control exists
  // before the skin and texts are applied.
  rBtnPBC->OnClick = [this](TObject* s) { rBtnPBCClick(s); };
  rBtnPIN_UserSpec->OnClick = [this](TObject* s) { rBtnPIN_UserSpecClick(s); };
  rBtnPIN_RegSpec->OnClick = [this](TObject* s) { rBtnPIN_RegSpecClick(s); };
  BtnRenew->OnClick = [this](TObject* s) { BtnRenewClick(s); };
  ArrangeResource();
}

void TFrameWiFiDirectSettingWPS::ArrangeResource() {
  const CUISTR& t = MainTexts();
  PageBackground(this);
  Layout("WiFiDirectSettingWPSFrame", {lblWPSMethodText, rBtnPBC, rBtnPIN_Default, rBtnPIN_UserSpec, rBtnPIN_RegSpec,
                                       lblPinCodeText, editPinCode, BtnRenew, lblPinRequest});
  // The requester's label shows only while a PIN is shown for a device that asked, and never
  // where the skin hides it.
  pinRequestInSkin_ = lblPinRequest->GetVisible();
  lblPinRequest->SetVisible(false);
  lblWPSMethodText->SetText(t.STR_WPS_TYPE);
  rBtnPBC->SetText(t.STR_PBC);
  rBtnPIN_RegSpec->SetText(t.STR_WPS_TYPE_REGPIN);
  rBtnPIN_UserSpec->SetText(t.STR_WPS_TYPE_USERPIN);
  lblPinCodeText->SetText(t.STR_PIN_CODE);
  BtnRenew->SetText(t.STR_WPS_RENEW);
  rBtnPIN_Default->SetText(t.STR_WPS_TYPE_PIN);
  editPinCode->SetText("");
  editPinCode->SetMaxLength(8);
  editPinCode->SetNumbersOnly(true);
  // A capability set before a re-arrange is cleared here, so it has to be set again afterwards.
  m_WpsCapability = 0;
}

// Push button needs no PIN, so the PIN box is emptied and every PIN control disabled.
void TFrameWiFiDirectSettingWPS::rBtnPBCClick(TObject*) {
  m_ulWPSType = WIFI_DIRECT_WPSE_PBC_MODE;
  lblPinCodeText->SetEnabled(false);
  editPinCode->SetEnabled(false);
  BtnRenew->SetEnabled(false);
  editPinCode->SetText("");
}

void TFrameWiFiDirectSettingWPS::rBtnPIN_UserSpecClick(TObject*) {
  m_ulWPSType = WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC;
  // For ACTION_CONNECT the PIN box is disabled and left empty, and OnLeavePage then takes this
  // method without any PIN.
  const bool connect = Action() == ACTION_CONNECT;
  lblPinCodeText->SetEnabled(!connect);
  editPinCode->SetEnabled(!connect);
  editPinCode->SetReadOnly(false);
  BtnRenew->SetEnabled(false);
  // Profile details show the stored PIN; other actions restore the PIN typed when the page was
  // last left.
  if (Action() == ACTION_Profile_DETAIL) {
    m_strTempPinCode = PinText(m_ulPin);
    editPinCode->SetText(m_strTempPinCode);
  } else if (connect) {
    editPinCode->SetText("");
  } else {
    editPinCode->SetText(m_strTempPinCode);
  }
}

// The registrar PIN is shown read-only from m_ulPin; Renew is the only way to change it here.
void TFrameWiFiDirectSettingWPS::rBtnPIN_RegSpecClick(TObject*) {
  m_ulWPSType = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
  lblPinCodeText->SetEnabled(true);
  editPinCode->SetEnabled(true);
  editPinCode->SetReadOnly(true);
  BtnRenew->SetEnabled(true);
  editPinCode->SetText(PinText(m_ulPin));
}

void TFrameWiFiDirectSettingWPS::Check(TRadioButton* button) {
  // Enabled first, because OnEnterPage has just disabled every method button.
  button->SetEnabled(true);
  // Checking a button that is already checked fires nothing: its handler runs all the same.
  if (button->GetChecked()) {
    if (button->OnClick) button->OnClick(button);
  } else {
    button->SetChecked(true);
  }
  if (button->CanFocus()) button->SetFocus();
}

// Sends CONFIG_MODE_SET_GO_WPS with the registrar-PIN method; true only on VOWL_ERROR_SUCCESS.
bool TFrameWiFiDirectSettingWPS::AnnounceDisplayPin(uint32_t pin) {
  auto cmd = WifiDirectCommand(CONFIG_MODE_SET_GO_WPS);
  cmd.WpsMethod = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
  // Copies exactly the eight digits PinText yields, with no terminating zero.
  memcpy(cmd.PIN, PinText(pin).data(), 8);
  // The PIN is for the device that asked for it, named where its request named it: the
  // adapter lets no other device join with it.
  static const BYTE none[6] = {};
  // An all-zero asker address means the request named no device, so no address list is sent.
  if (memcmp(FormWiFiDirectSetting->m_AskerMac, none, 6) != 0) {
    cmd.nNumOfMacAddr = 1;
    memcpy(cmd.MacAddrList[0], FormWiFiDirectSetting->m_AskerMac, 6);
  }
  const std::string& asker = FormWiFiDirectSetting->m_strAsker;
  return SendWiFiDirectCommand(cmd, "TFrameWiFiDirectSettingWPS(display PIN)",
                               asker.empty() ? std::string("use this PIN") : "use this PIN for " + asker) ==
         VOWL_ERROR_SUCCESS;
}

// E.g. action ACTION_GET_CONNECT_REQUEST, asker "Phone" and 2 waiting give "Phone asks to connect
// to this computer." then "2 more requests wait."; other actions give empty text, which clears and
// hides the label.
void TFrameWiFiDirectSettingWPS::ShowRequester() {
  const int32_t action = Action();
  const std::string& asker = FormWiFiDirectSetting->m_strAsker;
  std::string text;
  if (action == ACTION_DISPLAY_PIN && !asker.empty()) text = asker + " asks to connect: type this PIN on that device.";
  if (action == ACTION_GET_CONNECT_REQUEST && !asker.empty()) text = asker + " asks to connect to this computer.";
  const size_t waiting = FormWiFiDirectSetting->m_nRequestsWaiting;
  if ((action == ACTION_DISPLAY_PIN || action == ACTION_GET_CONNECT_REQUEST) && waiting > 0) {
    if (!text.empty()) text += "\n";
    text += waiting == 1 ? std::string("1 more request waits.") : std::to_string(waiting) + " more requests wait.";
  }
  lblPinRequest->SetText(text);
  lblPinRequest->SetVisible(!text.empty() && pinRequestInSkin_);
}

void TFrameWiFiDirectSettingWPS::OnEnterPage() {
  // All buttons are unchecked first, so that checking one fires its handler and sets m_ulWPSType
  // and the PIN controls.
  for (TRadioButton* b : {rBtnPBC, rBtnPIN_RegSpec, rBtnPIN_UserSpec, rBtnPIN_Default}) b->SetChecked(false);
  // The PIN box shows only what this entry puts in it (an earlier page's PIN never stays).
  editPinCode->SetText("");
  rBtnPBC->SetEnabled(false);
  rBtnPIN_Default->SetEnabled(false);
  // The default-PIN button is never offered on this page.
  rBtnPIN_Default->SetVisible(false);
  rBtnPIN_UserSpec->SetEnabled(false);
  rBtnPIN_RegSpec->SetEnabled(false);
  editPinCode->SetEnabled(false);
  BtnRenew->SetEnabled(false);
  // The last one checked wins: push button before display PIN before enter PIN.
  if (m_WpsCapability & WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC) Check(rBtnPIN_UserSpec);
  if (m_WpsCapability & WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC) Check(rBtnPIN_RegSpec);
  if (m_WpsCapability & WIFI_DIRECT_WPSE_PBC_MODE) Check(rBtnPBC);
  ShowRequester();
  // A PIN the driver did not take is not shown as the one to type; Renew offers another.
  if (Action() == ACTION_DISPLAY_PIN && !AnnounceDisplayPin(m_ulPin)) editPinCode->SetText("");
  // Profile details lock the PIN buttons, Renew and the box; the push-button state is left as the
  // handlers set it.
  if (Action() == ACTION_Profile_DETAIL) {
    editPinCode->SetReadOnly(true);
    rBtnPIN_Default->SetEnabled(false);
    rBtnPIN_UserSpec->SetEnabled(false);
    rBtnPIN_RegSpec->SetEnabled(false);
    BtnRenew->SetEnabled(false);
  }
  const uint32_t offered = WIFI_DIRECT_WPSE_PBC_MODE | WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC |
                           WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
  // With none of the three methods in the capability, nothing is checked, so Next is disabled
  // after the message.
  if ((m_WpsCapability & offered) == 0) {
    ShowMessageBox(MainTexts().STR_MSG_NOWPSTYPE);
    FormWiFiDirectSetting->BtnWiFiDirectNext->SetEnabled(false);
  }
}

void TFrameWiFiDirectSettingWPS::BtnRenewClick(TObject*) {
  UINT pin = 0;
  // Outside a display-PIN request the new PIN only goes into the box; for the registrar method,
  // OnLeavePage parses it into m_ulPin.
  GenerateDefaultPin(&pin);
  // A PIN shown to a device that asked for one is the current one only once the driver took
  // it; a refused one leaves the PIN shown before.
  if (Action() == ACTION_DISPLAY_PIN) {
    if (!AnnounceDisplayPin(pin)) return;
    m_ulPin = pin;
  }
  editPinCode->SetText(PinText(pin));
}

std::string TFrameWiFiDirectSettingWPS::CheckEditPinCode(const std::string& pin, BOOL) {
  ULONG version = 0x10;
  // Starts from 0x10, and a zero return from the query also leaves 0x10, so only a successful
  // query can allow 4-digit PINs.
  if (VOWLAPI.VOWL_QueryWPSVersion && VOWLAPI.VOWL_QueryWPSVersion(&version) == 0) version = 0x10;
  // E.g. "1234" passes only at version 0x20 or later; "12345678" passes at any version.
  const bool lengthOk = version < 0x20 ? pin.size() == 8 : (pin.size() == 4 || pin.size() == 8);
  // A PIN is digits only: anything else would reach the driver's 8-byte field as is.
  if (!lengthOk || !AllDigits(pin)) return "Invaild Pin Code";
  return std::string();
}

bool TFrameWiFiDirectSettingWPS::OnLeavePage() {
  WIFIDIRECT_WPSE_PROFILE& rec = FormWiFiDirectSetting->m_data_WIFIDIRECT_WPSE_Profile;
  // A connect with a user-specified PIN takes the method alone: no PIN is checked and the record's
  // PIN is left as it was.
  if (Action() == ACTION_CONNECT && rBtnPIN_UserSpec->GetChecked()) {
    rec.WpsMethod = m_ulWPSType;
    return true;
  }
  const bool pinMethod = rBtnPIN_UserSpec->GetChecked() || rBtnPIN_RegSpec->GetChecked();
  if (pinMethod) {
    const std::string error = CheckEditPinCode(editPinCode->GetText(), 0);
    if (!error.empty()) {
      ShowMessageBox(error);
      return false;
    }
  } else if (!rBtnPBC->GetChecked()) {
    return false;
  }
  rec.WpsMethod = m_ulWPSType;
  // Zeroed first, so a shorter or absent PIN leaves no bytes from an earlier record.
  memset(rec.PIN, 0, sizeof rec.PIN);
  if (m_ulWPSType == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC || m_ulWPSType == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC) {
    m_strTempPinCode = editPinCode->GetText();
    memcpy(rec.PIN, m_strTempPinCode.data(), std::min<size_t>(m_strTempPinCode.size(), sizeof rec.PIN));
    if (m_ulWPSType == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC)
      m_ulPin = static_cast<uint32_t>(strtoul(m_strTempPinCode.c_str(), nullptr, 10));
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Advanced page
// ---------------------------------------------------------------------------------------
TFrameWiFiDirectSettingAdvanced::TFrameWiFiDirectSettingAdvanced(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameWiFiDirectSettingAdvanced");
  lblSSIDText = Make<TLabel>(this, this, "lblSSIDText", 86, 34);
  editSSID = Make<TEdit>(this, this, "editSSID", 128, 31, 209);
  editSSID->SetMaxLength(32);
  lblListeningChannelText = Make<TLabel>(this, this, "lblListeningChannelText", 22, 74);
  cboxListeningChannel = Make<TComboBox>(this, this, "cboxListeningChannel", 128, 71);
  cboxListeningChannel->SetStyle(csDropDownList);
  lblIntentIndexText = Make<TLabel>(this, this, "lblIntentIndexText", 50, 114);
  editIntentIndex = Make<TEdit>(this, this, "editIntentIndex", 128, 111, 209);
  ArrangeResource();
}

void TFrameWiFiDirectSettingAdvanced::ArrangeResource() {
  const CUISTR& t = MainTexts();
  PageBackground(this);
  // Positions come from the same skin section the WPS page uses.
  Layout("WiFiDirectSettingWPSFrame", {lblSSIDText, editSSID, lblIntentIndexText, editIntentIndex,
                                       lblListeningChannelText, cboxListeningChannel});
  lblSSIDText->SetText(t.STR_SSID);
  lblListeningChannelText->SetText(t.STR_LINTENING_CHANNEL);
  lblIntentIndexText->SetText(t.STR_INTENT_INDEX);
  editSSID->SetText("");
  editIntentIndex->SetText("");
  // The SSID is not typed here; OnEnterPage copies it from the wizard's m_strGoSsid.
  editSSID->SetReadOnly(true);
  editIntentIndex->SetMaxLength(2);
  editIntentIndex->SetNumbersOnly(true);
  cboxListeningChannel->SetEnabled(true);
}

void TFrameWiFiDirectSettingAdvanced::OnEnterPage() {
  editIntentIndex->SetEnabled(true);
  editIntentIndex->SetReadOnly(false);
  cboxListeningChannel->SetEnabled(true);
  editSSID->SetText(FormWiFiDirectSetting->m_strGoSsid);
  const int32_t action = Action();
  // An autonomous group owner has no typed intent index, so the box shows a fixed text and is
  // disabled.
  if (action == ACTION_AUTONOMOUSGO) {
    editIntentIndex->SetText("Autonomous GO index");
    editIntentIndex->SetEnabled(false);
  } else if (action == ACTION_Profile_DETAIL) {
    // A stored GO_INTENT_AUTONOMOUS is shown as text rather than as its number.
    editIntentIndex->SetText(m_nIntentIndex == (int32_t)GO_INTENT_AUTONOMOUS ? std::string("Autonomous GO index")
                                                                             : std::to_string(m_nIntentIndex));
    editIntentIndex->SetReadOnly(true);
    cboxListeningChannel->SetEnabled(false);
  } else {
    editIntentIndex->SetText(std::to_string(m_nIntentIndex));
  }
  // Selects the listen channel kept from the last time the page was left, or the first item when
  // it is not in the list.
  FormWiFiDirectSetting->FillChannelList(m_strListenChannel, cboxListeningChannel, TRUE);
}

bool TFrameWiFiDirectSettingAdvanced::OnLeavePage() {
  const CUISTR& t = MainTexts();
  WIFIDIRECT_WPSE_PROFILE& rec = FormWiFiDirectSetting->m_data_WIFIDIRECT_WPSE_Profile;
  const std::string ssid = editSSID->GetText();
  if (ssid.empty()) {
    ShowMessageBox(t.STR_ADHOCINPUTSSID);
    return false;
  }
  // The listen channel is required only when the driver supports advanced settings.
  if (VOWLAPI.bSupportAdvanceSettings && cboxListeningChannel->GetItems()->GetCount() == 0) {
    ShowMessageBox(t.STR_LINTENING_CHANNEL);
    return false;
  }
  m_strListenChannel = SelectedChannel(cboxListeningChannel);
  // Refilled so the list shows the chosen channel selected; with nothing selected the channel text
  // is empty and becomes 0 below.
  FormWiFiDirectSetting->FillChannelList(m_strListenChannel, cboxListeningChannel, TRUE);
  const int32_t action = Action();
  if (action == ACTION_AUTONOMOUSGO) {
    m_nIntentIndex = GO_INTENT_AUTONOMOUS;
  } else if (action != ACTION_Profile_DETAIL) {
    const std::string text = editIntentIndex->GetText();
    // Digits only, up to two: "7" gives 7, "16" gives 16 and is refused, and "" gives -1 and is
    // refused.
    const int value = AllDigits(text) && text.size() <= 2 ? atoi(text.c_str()) : -1;
    if (value < 0 || value > 15) {
      ShowMessageBox(t.STR_MSG_INTENTINDEXINVALID);
      return false;
    }
    m_nIntentIndex = value;
  }
  memset(&rec.SSID, 0, sizeof rec.SSID);
  // The SSID is cut to 32 bytes; the whole SSID structure was zeroed first.
  rec.SSID.SsidLength = static_cast<ULONG>(std::min<size_t>(ssid.size(), 32));
  memcpy(rec.SSID.Ssid, ssid.data(), rec.SSID.SsidLength);
  rec.ulListenChannel = 0;
  // Without advanced settings the record's listen channel stays 0.
  if (VOWLAPI.bSupportAdvanceSettings) rec.ulListenChannel = static_cast<ULONG>(atoi(m_strListenChannel.c_str()));
  rec.GoIntentIdx = static_cast<ULONG>(m_nIntentIndex);
  return true;
}

// ---------------------------------------------------------------------------------------
// Save-profile page
// ---------------------------------------------------------------------------------------
TFrameWiFiDirectSettingSaveProfile::TFrameWiFiDirectSettingSaveProfile(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameWiFiDirectSettingSaveProfile");
  lblOperatingChannelText = Make<TLabel>(this, this, "lblOperatingChannelText", 34, 30);
  cboxOperatingChannel = Make<TComboBox>(this, this, "cboxOperatingChannel", 150, 30);
  // A drop-down list: only a listed channel can be chosen.
  cboxOperatingChannel->SetStyle(csDropDownList);
  chBoxSaveProfile = Make<TCheckBox>(this, this, "chBoxSaveProfile", 34, 72);
  chBoxSaveProfile->SetWidth(150);  // the default width cuts its text
  lblProfileNameText = Make<TLabel>(this, this, "lblProfileNameText", 64, 106);
  editProfileName = Make<TEdit>(this, this, "editProfileName", 150, 103, 222);
  editProfileName->SetMaxLength(32);
  ArrangeResource();
}

void TFrameWiFiDirectSettingSaveProfile::ArrangeResource() {
  const CUISTR& t = MainTexts();
  PageBackground(this);
  Layout("WiFiDirectSettingWPSFrame",
         {chBoxSaveProfile, lblProfileNameText, editProfileName, lblOperatingChannelText, cboxOperatingChannel});
  lblOperatingChannelText->SetText(t.STR_OPERATING_CHANNEL);
  chBoxSaveProfile->SetText(t.STR_PROF_SAVE);
  lblProfileNameText->SetText(t.STR_PROFILE_NAME);
  editProfileName->SetText("");
}

void TFrameWiFiDirectSettingSaveProfile::OnEnterPage() {
  // The save-profile controls are hidden on every entry, and OnLeavePage clears the record's
  // profile name.
  chBoxSaveProfile->SetVisible(false);
  lblProfileNameText->SetVisible(false);
  editProfileName->SetVisible(false);
  FormWiFiDirectSetting->FillChannelList(m_strOperatingChannel, cboxOperatingChannel, FALSE);
  // Profile details only show the operating channel; it cannot be changed.
  const bool editable = Action() != ACTION_Profile_DETAIL;
  cboxOperatingChannel->SetEnabled(editable);
  chBoxSaveProfile->SetEnabled(editable);
}

bool TFrameWiFiDirectSettingSaveProfile::OnLeavePage() {
  // At least one operating channel must be listed before the page can be left.
  if (cboxOperatingChannel->GetItems()->GetCount() == 0) {
    ShowMessageBox(MainTexts().STR_OPERATING_CHANNEL);
    return false;
  }
  WIFIDIRECT_WPSE_PROFILE& rec = FormWiFiDirectSetting->m_data_WIFIDIRECT_WPSE_Profile;
  m_strOperatingChannel = SelectedChannel(cboxOperatingChannel);
  FormWiFiDirectSetting->FillChannelList(m_strOperatingChannel, cboxOperatingChannel, FALSE);
  rec.ulOperatingChannel = static_cast<ULONG>(atoi(m_strOperatingChannel.c_str()));
  memset(rec.ProfileName, 0, sizeof rec.ProfileName);
  memset(&rec.MyDeviceName, 0, sizeof rec.MyDeviceName);
  // Takes whatever m_strDeviceName holds when this page is left, which the device-name page's
  // OnLeavePage sets.
  PutWifiDirectName(rec.MyDeviceName.chString, &rec.MyDeviceName.ulStringLen, FormWiFiDirectSetting->m_strDeviceName);
  return true;
}

// ---------------------------------------------------------------------------------------
// Autonomous-GO page
// ---------------------------------------------------------------------------------------
TFrameWiFiDirectSettingAutonomousGO::TFrameWiFiDirectSettingAutonomousGO(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameWiFiDirectSettingAutonomousGO");
  lblEnableAutonomousGO = Make<TLabel>(this, this, "lblEnableAutonomousGO", 34, 28);
  lblSecurityText = Make<TLabel>(this, this, "lblSecurityText", 58, 65);
  lblSecurity = Make<TLabel>(this, this, "lblSecurity", 150, 65);
  lblPreshedKeyText = Make<TLabel>(this, this, "lblPreshedKeyText", 38, 105);
  editlPreshedKey = Make<TEdit>(this, this, "editlPreshedKey", 150, 102, 222);
  // 64 is the longest acceptable pass phrase, the hexadecimal form.
  editlPreshedKey->SetMaxLength(64);
  ArrangeResource();
}

void TFrameWiFiDirectSettingAutonomousGO::ArrangeResource() {
  const CUISTR& t = MainTexts();
  PageBackground(this);
  lblEnableAutonomousGO->SetText("** " + t.STR_WIFIDIRECT_AUTOGO + " ** ");
  lblSecurityText->SetText(t.STR_WIFIDIRECT_SECURITY_TYPE);
  // The security type is fixed text, not read from the record.
  lblSecurity->SetText("WPA2PSK AES");
  lblPreshedKeyText->SetText(t.STR_WPAPSKKEY);
  // This batch covers both the Layout call and the separate read of the key edit's place below.
  const VoProfileBatch batch;  // one look at the skin file for all the places
  Layout("WiFiDirectSettingAutonomousGO",
         {lblEnableAutonomousGO, lblSecurityText, lblSecurity, lblPreshedKeyText});
  const TIniFile skin(TFormResource::SkinFilePath());
  ApplyVisPos(editlPreshedKey, skin.ReadString("WiFiDirectSettingAutonomousGO", "editlPreshedKeyPos", "1,0,0"));
  editlPreshedKey->SetText("");
}

void TFrameWiFiDirectSettingAutonomousGO::OnEnterPage() {
  // Re-arranged on every entry, so the skin places and texts are applied afresh before the stored
  // pass phrase is restored.
  ArrangeResource();
  editlPreshedKey->SetText(m_strPassphrase);
  const int32_t action = Action();
  if (action == ACTION_SET_GO_KEY) {
    lblEnableAutonomousGO->SetVisible(false);
    // When only the key is being set, it is read-only while the adapter runs in
    // OP_MODE_STA_WIFI_DIRECT.
    editlPreshedKey->SetReadOnly(VOWLAPI.VOWL_ReadOpMode() == OP_MODE_STA_WIFI_DIRECT);
  } else {
    lblEnableAutonomousGO->SetVisible(true);
    editlPreshedKey->SetReadOnly(action == ACTION_Profile_DETAIL);
  }
}

bool TFrameWiFiDirectSettingAutonomousGO::CheckPassphrase() {
  // Stored before checking, so a refused pass phrase still comes back on the next entry.
  m_strPassphrase = editlPreshedKey->GetText();
  const std::string& k = m_strPassphrase;
  bool ok;
  // Exactly 64 bytes must all be hexadecimal digits; 8 to 63 bytes may be anything, e.g. 7 bytes
  // are refused, as are 64 with a 'g'.
  if (k.size() == 64) ok = std::all_of(k.begin(), k.end(), [](unsigned char c) { return isxdigit(c) != 0; });
  else ok = k.size() >= 8 && k.size() <= 63;  // bytes, not characters
  if (!ok) {
    if (editlPreshedKey->CanFocus()) editlPreshedKey->SetFocus();
    ShowMessageBox(MainTexts().STR_MSGWPA2PSKKEYINVALID);
  }
  return ok;
}

bool TFrameWiFiDirectSettingAutonomousGO::OnLeavePage() {
  if (!CheckPassphrase()) return false;
  WIFIDIRECT_WPSE_PROFILE& rec = FormWiFiDirectSetting->m_data_WIFIDIRECT_WPSE_Profile;
  // Zeroed first, so a shorter key leaves no bytes of an earlier one; CheckPassphrase has limited
  // the length to at most 64 bytes.
  memset(rec.Key, 0, sizeof rec.Key);
  rec.KeyLength = static_cast<ULONG>(m_strPassphrase.size());
  memcpy(rec.Key, m_strPassphrase.data(), m_strPassphrase.size());
  return true;
}
