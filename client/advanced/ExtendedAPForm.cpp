// TFormExtendedAP and its configuration and station pages.
#include "ExtendedAPForm.h"

#include <cstring>
#include <limits>

#include "ClientCommon.h"
#include "ExtAPRecords.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "VoDebug.h"

// The pages test this pointer for null before they touch the window's timers.
TFormExtendedAP* FormExtendedAP = nullptr;

namespace {

// The library refused the soft-AP settings for a reason of its own (it did not take them, or
// could not store them).
constexpr const char* kExtApSettingsRefused =
    "The adapter did not take the soft-AP settings: it refused them or could not store them, so the soft access "
    "point was not set up with them. The page shows the stored settings again.";

// Every edit gets the same 200-pixel width and one height. maxLength caps the typed characters: 32
// for the name, 2 for the client count and 64 for the key.
TEdit* MakeEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int maxLength) {
  auto* e = new TEdit(owner);
  e->SetName(name);
  e->SetParent(parent);
  e->SetBounds(left, top, 200, 21);
  e->SetMaxLength(maxLength);
  e->SetText("");
  return e;
}

// A drop-down list holding one fixed item that is already selected. The object value travels as
// the item's data, and the list offers no other choice.
TComboBox* MakeOneItemList(TComponent* owner, TWinControl* parent, const char* name, int top, const std::string& item,
                           intptr_t object) {
  auto* c = new TComboBox(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(150, top, 200, 21);
  c->SetStyle(csDropDownList);
  c->AddItem(item, reinterpret_cast<TObject*>(object));
  c->SetItemIndex(0);
  return c;
}

// A whole decimal number; false for anything else.  A number too large for 32 bits is
// still a whole number: it comes out as the largest ULONG, outside every range, so a range
// check refuses it with its message.
bool WholeNumber(const std::string& text, ULONG& out) {
  constexpr ULONG kMax = std::numeric_limits<ULONG>::max();
  // An empty text is not a whole number, so an empty option string leaves dwOption at 0 in
  // BuildExtAPConfig.
  if (text.empty()) return false;
  ULONG v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    const ULONG digit = static_cast<ULONG>(ch - '0');
    // Saturates instead of wrapping. For "4294967295" the last step compares 429496729 with
    // (4294967295 - 5) / 10 = 429496729 and gives the exact maximum. For "4294967296" the bound is
    // 429496728, so v becomes the maximum and stays there for any further digit.
    v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit;
  }
  out = v;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Configuration page

TFrameExtendedAPConfig::TFrameExtendedAPConfig(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameExtendedAPConfig");
  SetBounds(0, 46, 400, 172);
  SetColor(VoSkinBackgroundColor);
  const CUISTR& t = MainTexts();
  lblSSIDText = NewPageLabel(this, this, "lblSSIDText", 16, 8, 130, t.STR_SSID);
  lblClientNumberText = NewPageLabel(this, this, "lblClientNumberText", 16, 32, 130, t.STR_CLIENT_NUM);
  lblAuthenticationText = NewPageLabel(this, this, "lblAuthenticationText", 16, 56, 130, t.STR_AUTHENTICATION);
  lblEncryptionText = NewPageLabel(this, this, "lblEncryptionText", 16, 80, 130, t.STR_ENCRYPTION);
  lblPSKKeyText = NewPageLabel(this, this, "lblPSKKeyText", 16, 104, 130, t.STR_KEY_MATERIAL);
  lblIPAddressText = NewPageLabel(this, this, "lblIPAddressText", 16, 148, 130, t.STR_IP);
  lblIPAddress = NewPageLabel(this, this, "lblIPAddress", 150, 148, 120, "");
  editSSID = MakeEdit(this, this, "editSSID", 150, 4, 32);
  // The edit takes at most two characters; CheckExtAPInput still checks the text and limits it to
  // 1 to 32.
  editClientNumber = MakeEdit(this, this, "editClientNumber", 150, 28, 2);
  editClientNumber->SetNumbersOnly(true);
  cBoxAuthentication = MakeOneItemList(this, this, "cBoxAuthentication", 52, t.STR_WPA2PSK, 6);
  cBoxEncryption = MakeOneItemList(this, this, "cBoxEncryption", 76, t.STR_AES, 3);
  editPSKKey = MakeEdit(this, this, "editPSKKey", 150, 100, 64);
  editPSKKey->SetPasswordChar('*');
  chboxShowPassword = new TCheckBox(this);
  chboxShowPassword->SetName("chboxShowPassword");
  chboxShowPassword->SetParent(this);
  chboxShowPassword->SetBounds(150, 124, 160, 17);
  chboxShowPassword->SetText(t.STR_SHOWPASSWORD);
  chboxShowPassword->OnClick = [this](TObject* s) { chboxShowPasswordClick(s); };
  BtnApply = new TButton(this);
  BtnApply->SetName("BtnApply");
  BtnApply->SetParent(this);
  BtnApply->SetBounds(310, 144, 75, 22);
  BtnApply->SetText(t.STR_EXTAP_APPLY);
  BtnApply->OnClick = [this](TObject* s) { BtnApplyClick(s); };
}

void TFrameExtendedAPConfig::OnEnterPage() {
  // The checkbox appears only when the library's bShowPassword is 1. The key is unmasked only when
  // that holds and the box is also checked.
  const bool show = VOWLAPI.bShowPassword == 1;
  chboxShowPassword->SetVisible(show);
  editPSKKey->SetPasswordChar(show && chboxShowPassword->GetChecked() ? '\0' : '*');
  // The edits are refilled from the stored record when it can be read, then the 2000 ms address
  // timer is started.
  LoadExtAPConfig();
  if (FormExtendedAP) FormExtendedAP->TimerExtAPIPAddress->SetEnabled(true);
}

void TFrameExtendedAPConfig::chboxShowPasswordClick(TObject*) {
  editPSKKey->SetPasswordChar(VOWLAPI.bShowPassword == 1 && chboxShowPassword->GetChecked() ? '\0' : '*');
}

void TFrameExtendedAPConfig::LoadExtAPConfig() {
  _EXTAP_CONFIG c;
  memset(&c, 0, sizeof c);
  // The read entry may be absent and must return exactly 1; otherwise the edits and the m_str
  // fields keep what they held before.
  if (!VOWLAPI.VOWL_ReadExtAPConfig || VOWLAPI.VOWL_ReadExtAPConfig(&c) != 1) {
    DebugPrint(3, "[Stelvon] TFrameExtendedAPConfig::LoadExtAPConfig: no configuration read\n");
    return;
  }
  m_strSSID = ExtApSsidText(c);
  editSSID->SetText(m_strSSID);
  m_strKey = ExtApKeyText(c);
  editPSKKey->SetText(m_strKey);
  // dwOption has no control on the page. It is kept as text so that BuildExtAPConfig can write
  // back the value that was read.
  m_strOption = std::to_string(c.dwOption);
  m_strMaxClients = std::to_string(c.dwMaxClients);
  editClientNumber->SetText(m_strMaxClients);
  m_strIPAddress = ExtApAddressText(c);
  lblIPAddress->SetText(m_strIPAddress);
}

bool TFrameExtendedAPConfig::CheckExtAPInput() {
  const CUISTR& t = MainTexts();
  m_strMaxClients = editClientNumber->GetText();
  // An empty count means the default of 20, which is written into the edit so the user sees what
  // will be sent.
  if (m_strMaxClients.empty()) {
    m_strMaxClients = "20";
    editClientNumber->SetText("20");
  }
  ULONG limit = 0;
  // Text with anything but digits returns false here without a message; "0" or "40" go on to the
  // range check and its message.
  if (!WholeNumber(m_strMaxClients, limit)) return false;
  if (limit < 1 || limit > 32) {
    ShowMessageBox(t.STR_EXTAP_INVALID_MAXCLIENT);
    return false;
  }
  // The name and key are read only after the count passes, so the messages come in the order
  // count, name, key.
  m_strSSID = editSSID->GetText();
  m_strKey = editPSKKey->GetText();
  return ExtApCheckNameAndKey(m_strSSID, m_strKey);
}

_EXTAP_CONFIG TFrameExtendedAPConfig::BuildExtAPConfig() const {
  _EXTAP_CONFIG c;
  memset(&c, 0, sizeof c);
  ExtApSetSsid(c, m_strSSID);
  ExtApSetKey(c, m_strKey);
  ULONG v = 0;
  // The record starts zeroed. If no record was ever loaded, m_strOption is empty and dwOption
  // stays 0. A count that fails WholeNumber falls back to 20.
  if (WholeNumber(m_strOption, v)) c.dwOption = v;
  c.dwMaxClients = WholeNumber(m_strMaxClients, v) ? v : 20;
  return c;
}

int TFrameExtendedAPConfig::SaveExtAPConfig() {
  const int r = VOWLAPI.VOWL_WriteExtAPConfig(BuildExtAPConfig());
  DebugPrint(3, "[Stelvon] VOWL_WriteExtAPConfig return %d\n", r);
  return r;
}

void TFrameExtendedAPConfig::BtnApplyClick(TObject*) {
  if (!CheckExtAPInput()) return;
  // The store is written first, and this path sets up the hosted network only when the write
  // succeeds.
  if (const int r = SaveExtAPConfig(); r != VOWL_ERROR_SUCCESS) {
    // Refused (the settings cannot be read now, or the library did not take or store them):
    // nothing is set up with them, the user hears why, and the page shows what is stored.
    DebugPrint(1, "[Stelvon] the soft-AP settings were refused (%d); the hosted network is not set up\n", r);
    ShowMessageBox(r == VOWL_ERROR_STORE_UNREAD ? kSettingStoreUnread : kExtApSettingsRefused);
    LoadExtAPConfig();
    return;
  }
  // A second record is built from the same members, so it matches the one just written. The setup
  // result is only logged.
  const int r = VOWLAPI.VOWL_HostedNetworkSetup(BuildExtAPConfig());
  DebugPrint(3, "[Stelvon] VOWL_HostedNetworkSetup return %d\n", r);
}

void TFrameExtendedAPConfig::RefreshIPAddress() {
  _EXTAP_CONFIG c;
  memset(&c, 0, sizeof c);
  // When the read entry is absent or the read fails, the last known address stays on the label.
  if (VOWLAPI.VOWL_ReadExtAPConfig && VOWLAPI.VOWL_ReadExtAPConfig(&c) == 1) m_strIPAddress = ExtApAddressText(c);
  lblIPAddress->SetText(m_strIPAddress);
}

// ---------------------------------------------------------------------------------------
// Station page

TFrameExtendedAPMacTable::TFrameExtendedAPMacTable(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameExtendedAPMacTable");
  SetBounds(0, 46, 400, 172);
  SetColor(VoSkinBackgroundColor);
  const CUISTR& t = MainTexts();
  lblBSSIDText = NewPageLabel(this, this, "lblBSSIDText", 16, 8, 100, t.STR_BSSID);
  lblBSSID = NewPageLabel(this, this, "lblBSSID", 120, 8, 200, "");
  lblMacTableText = NewPageLabel(this, this, "lblMacTableText", 16, 30, 200, t.STR_BtnHintExtAPMacTable);
  lvMacList = new TListView(this);
  lvMacList->SetName("lvMacList");
  lvMacList->SetParent(this);
  lvMacList->SetBounds(16, 48, 368, 116);
  lvMacList->SetViewStyle(vsReport);
  lvMacList->SetReadOnly(true);
  lvMacList->SetRowSelect(true);
  lvMacList->SetShowColumnHeaders(false);
  lvMacList->SetColor(static_cast<TColor>(0xF9F3E8));
  TListColumn* mac = lvMacList->GetColumns()->Add();
  mac->SetCaption(t.STR_MAC_ADDRESS);
  mac->SetWidth(180);
  TListColumn* state = lvMacList->GetColumns()->Add();
  state->SetCaption(t.STR_AUTHENTICATION);
  state->SetWidth(140);
}

TFrameExtendedAPMacTable::~TFrameExtendedAPMacTable() { FreeEntries(); }

void TFrameExtendedAPMacTable::FreeEntries() {
  // Rows are cleared before the entries are deleted, because the data of each row points at one of
  // them.
  lvMacList->GetItems()->Clear();
  for (TExtAPMacEntry* e : m_MacList) delete e;
  m_MacList.clear();
}

void TFrameExtendedAPMacTable::OnEnterPage() {
  // The table is rebuilt on entry, then the timer refreshes it every 2000 ms until the page is
  // left.
  FreeEntries();
  RefreshMacTable();
  if (FormExtendedAP) FormExtendedAP->TimerExtAPMacTable->SetEnabled(true);
}

bool TFrameExtendedAPMacTable::OnLeavePage() {
  // Stops the table timer so the list is not rebuilt while the page is hidden; leaving is never
  // refused.
  if (FormExtendedAP) FormExtendedAP->TimerExtAPMacTable->SetEnabled(false);
  return true;
}

void TFrameExtendedAPMacTable::RefreshMacTable() {
  FreeEntries();
  _HOSTED_NETWORK_STATUS s;
  memset(&s, 0, sizeof s);
  // With the query entry absent, the zeroed record gives a zero BSSID and no stations; the query's
  // result is not checked.
  if (VOWLAPI.VOWL_HostedNetworkQueryStatus) VOWLAPI.VOWL_HostedNetworkQueryStatus(&s);
  static const UCHAR kNone[6] = {};
  // An inactive network shows the all-zero address.
  m_strBSSID = FormatMacDashes(s.bIsActive == 1 ? s.Bssid : kNone);
  lblBSSID->SetText(m_strBSSID);
  // The count is clamped to the record's array, so a large dwNumberOfPeers cannot index past
  // Peers.
  const ULONG count = HostedPeerCount(s);
  for (ULONG i = 0; i < count; ++i) {
    auto* e = new TExtAPMacEntry;
    memcpy(e->mac, s.Peers[i].MacAddress, 6);
    e->authState = s.Peers[i].dwAuthState;
    m_MacList.push_back(e);
  }
  FillMacList();
}

void TFrameExtendedAPMacTable::FillMacList() {
  lvMacList->GetItems()->Clear();
  for (TExtAPMacEntry* e : m_MacList) {
    TListItem* row = lvMacList->GetItems()->Add();
    row->SetCaption(FormatMacDashes(e->mac));
    // Only state 1 reads as authenticated; every other value shows "Invalid".
    row->GetSubItems()->Add(e->authState == 1 ? "Authenticated" : "Invalid");
    row->SetData(e);
  }
}

// ---------------------------------------------------------------------------------------
// Window

TFormExtendedAP::TFormExtendedAP(TComponent* AOwner) : TFormBase(AOwner) {
  SetText("Extended AP");
  SetClientWidth(400);
  SetClientHeight(218);
  // Both timers are created disabled with a 2000 ms interval. The pages switch them on, and each
  // tick calls the named member of this window.
  auto timer = [this](const char* name, void (ThisClass::*fn)(TObject*)) {
    auto* tm = new TTimer(this);
    tm->SetName(name);
    tm->SetEnabled(false);
    tm->SetInterval(2000);
    tm->OnTimer = [this, fn](TObject* s) { (this->*fn)(s); };
    return tm;
  };
  TimerExtAPIPAddress = timer("TimerExtAPIPAddress", &ThisClass::TimerExtAPIPAddressTimer);
  TimerExtAPMacTable = timer("TimerExtAPMacTable", &ThisClass::TimerExtAPMacTableTimer);
  FrameExtendedAPConfig = new TFrameExtendedAPConfig(this);
  FrameExtendedAPMacTable = new TFrameExtendedAPMacTable(this);
  // The two pages share one rectangle under the tab strip, and ShowOnlyPage decides which one is
  // visible.
  for (TFrameBase* page : {static_cast<TFrameBase*>(FrameExtendedAPConfig), static_cast<TFrameBase*>(FrameExtendedAPMacTable)}) {
    page->SetParent(this);
    page->SetBounds(0, 46, 400, 172);
  }

  SysBtnClose = NewVoPushButton(this, this, "SysBtnClose", 377, 8, 15, 15);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  TabBtnConfig = NewTabButton(this, "TabBtnConfig", 8, [this](TObject* s) { TabBtnConfigClick(s); });
  TabBtnMacTable = NewTabButton(this, "TabBtnMacTable", 33, [this](TObject* s) { TabBtnMacTableClick(s); });
  // Without FormResource the buttons get no images. Slots 2 and 3 both get the disabled picture.
  if (TFormResource* r = FormResource) {
    SysBtnClose->SetImage0(r->ImgBtnExtendedAPFormClose_Normal);
    SysBtnClose->SetImage(1, r->ImgBtnExtendedAPFormClose_Down);
    auto slots = [](TVoImage* b, TImage* normal, TImage* down, TImage* disabled) {
      b->SetImage0(normal);
      b->SetImage(1, down);
      b->SetImage(2, disabled);
      b->SetImage(3, disabled);
    };
    slots(TabBtnConfig, r->ImgBtnExtendedAPConfig_Normal, r->ImgBtnExtendedAPConfig_Down,
          r->ImgBtnExtendedAPConfig_Disabled);
    slots(TabBtnMacTable, r->ImgBtnExtendedAPMacTable_Normal, r->ImgBtnExtendedAPMacTable_Down,
          r->ImgBtnExtendedAPMacTable_Disabled);
  }
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormExtendedAP::FormCreate(TObject* Sender) {
  if (TFormResource* r = FormResource)
    if (r->ImgExtendedAPFormBG) ImgBackground->GetPicture()->Assign(r->ImgExtendedAPFormBG->GetPicture());
  TFormBase::FormCreate(Sender);
  const CUISTR& t = MainTexts();
  lblCaptionText->SetText(t.STR_BtnHintExtendedAP);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  TabBtnConfig->SetHint(t.STR_BtnHintExtAPConfig);
  TabBtnMacTable->SetHint(t.STR_BtnHintExtAPMacTable);
}

void TFormExtendedAP::FormShow(TObject*) {
  // Every show starts on the configuration page, with its tab drawn at index 1 and the other tab
  // at 0; nullptr is passed as the page being left.
  TabBtnConfig->SetImageIndex(1);
  TabBtnMacTable->SetImageIndex(0);
  ShowOnlyPage(nullptr, FrameExtendedAPConfig);
}

void TFormExtendedAP::TabBtnConfigClick(TObject*) {
  // Only the other tab's image is reset here; pCurFrame is passed as the page being left.
  TabBtnMacTable->SetImageIndex(0);
  ShowOnlyPage(pCurFrame, FrameExtendedAPConfig);
}

void TFormExtendedAP::TabBtnMacTableClick(TObject*) {
  TabBtnConfig->SetImageIndex(0);
  ShowOnlyPage(pCurFrame, FrameExtendedAPMacTable);
}

// Only hides the window, so the pages and their entries stay alive. Running timers are not stopped
// by this call.
void TFormExtendedAP::SysBtnCloseClick(TObject*) { Hide(); }

void TFormExtendedAP::TimerExtAPIPAddressTimer(TObject*) { FrameExtendedAPConfig->RefreshIPAddress(); }

// Each tick rebuilds the whole station list from a fresh status query.
void TFormExtendedAP::TimerExtAPMacTableTimer(TObject*) { FrameExtendedAPMacTable->RefreshMacTable(); }
