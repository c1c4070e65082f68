#include "Setting80211nForm.h"

#include <algorithm>
#include <cstring>

#include "ExtAPRecords.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "VoCommon.h"
#include "VoDebug.h"

TForm80211nSetting* Form80211nSetting = nullptr;

namespace {

// The 20/40 MHz coexistence test modes; the driver is told the chosen one by its text.
const char* const kCoexModes[] = {
    "40 Intolerant \"1\" in AssocReq",
    "40 Intolerant \"0\" in AssocReq",
    "Send 20/40 BSS COEX Mgmt \"40Intolerant\"",
    "Send 20/40 BSS COEX Mgmt \"20 BSS Width Request\"",
    "Send 20/40 COEX Mgmt \"Channel Report includes channel 3\"",
    "AssocReq with MCS 0~7",
    "AssocReq with MCS 8~15",
    "AssocReq with MCS 16~23",
    "AssocReq with full MCS",
    "1x1 SS",
    "2x2 SS",
    "3x3 SS",
    "20/40 COEX Scan and Report",
};

// A display-only session table: the peer's MAC text and TID 0 to 7.
TListView* NewSessionTable(TComponent* owner, TWinControl* parent, const char* name) {
  auto* lv = new TListView(owner);
  lv->SetName(name);
  lv->SetParent(parent);
  lv->SetBounds(8, 16, 322, 58);
  lv->SetViewStyle(vsReport);
  lv->SetReadOnly(true);
  lv->SetShowColumnHeaders(false);
  lv->SetEnabled(false);
  TListColumn* mac = lv->GetColumns()->Add();
  mac->SetCaption("Mac Address");
  mac->SetWidth(100);
  for (int i = 0; i < 8; ++i) {
    TListColumn* c = lv->GetColumns()->Add();
    c->SetCaption("TID[" + std::to_string(i) + "]");
    c->SetWidth(25);
  }
  return lv;
}

// Rebuilds one table from its entries: a row for each entry holding a session.
template <typename Row>
void RefreshTable(const BA_TABLE_ENTRY* entries, UCHAR valid, std::vector<Row*>& rows, TListView* lv) {
  for (Row* r : rows) delete r;
  rows.clear();
  lv->GetItems()->Clear();
  if (valid == 0) return;
  for (int i = 0; i < 32; ++i) {
    const BA_TABLE_ENTRY& e = entries[i];
    if (e.TIDBitmap == 0) continue;
    auto* r = new Row;
    r->mac = FormatMacDashes(e.MacAddr);
    for (int t = 0; t < 8; ++t) r->tid[t] = (e.TIDBitmap >> t & 1) ? std::to_string(e.TidValue[t]) : "-";
    rows.push_back(r);
  }
  for (Row* r : rows) {
    TListItem* item = lv->GetItems()->Add();
    item->SetCaption(r->mac);
    for (const std::string& t : r->tid) item->GetSubItems()->Add(t);
    item->SetData(r);
  }
}

}  // namespace

uint32_t PackBACapBits(const BA_CAPABILITY& c) {
  uint32_t b = 0;
  b |= c.WindowLimit1;
  b |= uint32_t(c.WindowLimit2) << 8;
  b |= uint32_t(c.AutoBA & 1) << 16;
  b |= uint32_t(c.MpduAggregation & 3) << 17;
  b |= uint32_t(c.MpduDensity & 7) << 19;
  b |= uint32_t(c.AmsduEnable & 1) << 22;
  if (c.AmsduEnable) b |= uint32_t(c.AmsduSize & 1) << 23;
  b |= uint32_t(c.SmpsMode & 3) << 24;
  return b;
}

// ---------------------------------------------------------------------------------------
// The 802.11n page

TFrame80211nSetting::TFrame80211nSetting(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("Frame80211nSetting");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  auto click = [this](void (ThisClass::*handler)(TObject*)) {
    return [this, handler](TObject* s) { (this->*handler)(s); };
  };

  panelAMSDU = NewPagePanel(this, this, "panelAMSDU", 8, 4, 188, 48);
  chBoxAMSDU = NewPageCheckBox(this, panelAMSDU, "chBoxAMSDU", 4, 4, 120, "A-MSDU");
  chBoxAMSDU->OnClick = click(&ThisClass::OnCheckEnableAmsdu);
  rBtnMax3839 = NewPageRadio(this, panelAMSDU, "rBtnMax3839", 4, 26, 84, "Max:3839");
  rBtnMax7935 = NewPageRadio(this, panelAMSDU, "rBtnMax7935", 92, 26, 84, "Max:7935");
  rBtnMax3839->SetChecked(true);

  panelMPDU = NewPagePanel(this, this, "panelMPDU", 200, 4, 192, 72);
  chBoxMPDU = NewPageCheckBox(this, panelMPDU, "chBoxMPDU", 4, 4, 150, "MPDU Aggregation");
  chBoxMPDU->OnClick = click(&ThisClass::OnCheckEnableBA);
  rBtnManual = NewPageRadio(this, panelMPDU, "rBtnManual", 4, 26, 76, "Manual");
  rBtnAuto = NewPageRadio(this, panelMPDU, "rBtnAuto", 84, 26, 76, "Auto");
  rBtnManual->SetChecked(true);
  lblMpduDensity = NewPageLabel(this, panelMPDU, "lblMpduDensity", 4, 51, 84, "Mpdu Density");
  cBoxMpduDensity = NewPageDropDown(this, panelMPDU, "cBoxMpduDensity", 92, 47, 56,
                                    {"0", "1", "2", "3", "4", "5", "6", "7"});

  grpBoxSMPSMode = NewPageGroup(this, this, "grpBoxSMPSMode", 8, 54, 188, 78, "Spatial Multiplexing Power Save");
  rBtnSMEnable = NewPageRadio(this, grpBoxSMPSMode, "rBtnSMEnable", 10, 16, 160, "SM enable");
  rBtnStaticSMPS = NewPageRadio(this, grpBoxSMPSMode, "rBtnStaticSMPS", 10, 36, 160, "Static SMPS");
  rBtnDynamicSMPS = NewPageRadio(this, grpBoxSMPSMode, "rBtnDynamicSMPS", 10, 56, 160, "Dynamic SMPS");
  rBtnSMEnable->SetChecked(true);

  grpBoxAckPolicy = NewPageGroup(this, this, "grpBoxAckPolicy", 200, 78, 192, 54, "Ack Policy");
  chBoxACBE = NewPageCheckBox(this, grpBoxAckPolicy, "chBoxACBE", 10, 15, 80, "AC_BE");
  chBoxACBK = NewPageCheckBox(this, grpBoxAckPolicy, "chBoxACBK", 100, 15, 80, "AC_BK");
  chBoxACVI = NewPageCheckBox(this, grpBoxAckPolicy, "chBoxACVI", 10, 33, 80, "AC_VI");
  chBoxACVO = NewPageCheckBox(this, grpBoxAckPolicy, "chBoxACVO", 100, 33, 80, "AC_VO");
  for (TCheckBox* b : {chBoxACBE, chBoxACBK, chBoxACVI, chBoxACVO}) b->OnClick = click(&ThisClass::OnCheckEnableAckPolicy);

  lblTGnWiFi = NewPageLabel(this, this, "lblTGnWiFi", 8, 141, 56, "TGn WiFi");
  cBoxTGnWiFi = NewPageDropDown(this, this, "cBoxTGnWiFi", 64, 137, 244, {});
  for (const char* t : kCoexModes) cBoxTGnWiFi->GetItems()->Add(t);
  cBoxTGnWiFi->SetItemIndex(0);
  cBoxTGnWiFi->OnChange = click(&ThisClass::OnCbnSelchangeComboCoex);
  btnApply = NewPageButton(this, this, "btnApply", 317, 135, 75, "Apply", click(&ThisClass::OnApply));

  grpBoxOriginator = NewPageGroup(this, this, "grpBoxOriginator", 8, 166, 384, 82, "Originator of");
  lvOriginatorList = NewSessionTable(this, grpBoxOriginator, "lvOriginatorList");
  btnAddOrigi = NewPageButton(this, grpBoxOriginator, "btnAddOrigi", 338, 16, 38, "+", click(&ThisClass::btnAddOrigiClick));
  btnDeleteOrigi =
      NewPageButton(this, grpBoxOriginator, "btnDeleteOrigi", 338, 46, 38, "-", click(&ThisClass::btnDeleteOrigiClick));
  btnDeleteAllOrigi = NewPageButton(this, grpBoxOriginator, "btnDeleteAllOrigi", 338, 46, 38, "-All",
                                    click(&ThisClass::btnDeleteAllOrigiClick));
  btnDeleteAllOrigi->SetVisible(false);

  grpBoxRecipient = NewPageGroup(this, this, "grpBoxRecipient", 8, 250, 384, 82, "Recipient of");
  lvRecipientList = NewSessionTable(this, grpBoxRecipient, "lvRecipientList");
  btnAddRecip = NewPageButton(this, grpBoxRecipient, "btnAddRecip", 338, 16, 38, "+", click(&ThisClass::btnAddRecipClick));
  btnDeleteRecip =
      NewPageButton(this, grpBoxRecipient, "btnDeleteRecip", 338, 46, 38, "-", click(&ThisClass::btnDeleteRecipClick));
  btnDeleteAllRecip = NewPageButton(this, grpBoxRecipient, "btnDeleteAllRecip", 338, 46, 38, "-All",
                                    click(&ThisClass::btnDeleteAllRecipClick));
  btnDeleteAllRecip->SetVisible(false);

  TimerQueryBATable = new TTimer(this);
  TimerQueryBATable->SetEnabled(false);
  TimerQueryBATable->SetInterval(1000);
  TimerQueryBATable->OnTimer = click(&ThisClass::TimerQueryBATableTimer);

  // The acknowledgement policy and the coexistence test belong to engineering set-ups only.
  if (!VOWLAPI.bACKPolicyCoexMode11nPage) {
    grpBoxAckPolicy->SetVisible(false);
    for (TCheckBox* b : {chBoxACBE, chBoxACBK, chBoxACVI, chBoxACVO}) b->SetVisible(false);
    lblTGnWiFi->SetVisible(false);
    cBoxTGnWiFi->SetVisible(false);
  }
  UpdateControlStates();
}

TFrame80211nSetting::~TFrame80211nSetting() {
  lvOriginatorList->GetItems()->Clear();
  lvRecipientList->GetItems()->Clear();
  for (auto* r : m_OriginatorList) delete r;
  for (auto* r : m_RecipientList) delete r;
}

void TFrame80211nSetting::OnEnterPage() {
  LoadBACap();
  LoadAckPolicy();
  UpdateControlStates();
  TimerQueryBATable->SetEnabled(true);
}

bool TFrame80211nSetting::OnLeavePage() {
  TimerQueryBATable->SetEnabled(false);
  return true;
}

void TFrame80211nSetting::LoadBACap() {
  ULONG bits = 0;
  // Without a stored capability the controls stay as they are.
  if (VOWLAPI.VOWL_ReadBACap(&bits) == 0) {
    DebugPrint(3, "[Stelvon] TFrame80211nSetting: no stored block-ack capability, controls left as they are\n");
    return;
  }
  m_WindowLimit1 = static_cast<UCHAR>(bits & 0xFF);
  m_WindowLimit2 = static_cast<UCHAR>(bits >> 8 & 0xFF);
  const bool amsdu = bits >> 22 & 1;
  chBoxAMSDU->SetChecked(amsdu);
  (amsdu && (bits >> 23 & 1) ? rBtnMax7935 : rBtnMax3839)->SetChecked(true);
  chBoxMPDU->SetChecked((bits >> 17 & 3) == 1);
  (bits >> 16 & 1 ? rBtnAuto : rBtnManual)->SetChecked(true);
  cBoxMpduDensity->SetItemIndex(static_cast<int>(bits >> 19 & 7));
  switch (bits >> 24 & 3) {
    case 0: rBtnStaticSMPS->SetChecked(true); break;
    case 1: rBtnDynamicSMPS->SetChecked(true); break;
    default: rBtnSMEnable->SetChecked(true); break;  // 2 and 3
  }
}

void TFrame80211nSetting::LoadAckPolicy() {
  // Hidden, the policy is neither loaded nor sent.
  if (!VOWLAPI.bACKPolicyCoexMode11nPage) return;
  ULONG v[4] = {1, 1, 1, 1};
  if (!VOWLAPI.VOWL_ReadAckPolicy || VOWLAPI.VOWL_ReadAckPolicy(&v[0], &v[1], &v[2], &v[3]) == 0) {
    if (VOWLAPI.VOWL_WriteAckPolicy) VOWLAPI.VOWL_WriteAckPolicy(1, 1, 1, 1);
    for (ULONG& x : v) x = 1;
  }
  // Each box that changes stores and applies the policy as the boxes stand.
  chBoxACBE->SetChecked(v[0] != 0);
  chBoxACBK->SetChecked(v[1] != 0);
  chBoxACVI->SetChecked(v[2] != 0);
  chBoxACVO->SetChecked(v[3] != 0);
}

void TFrame80211nSetting::OnCheckEnableAckPolicy(TObject*) {
  const ULONG be = chBoxACBE->GetChecked(), bk = chBoxACBK->GetChecked(), vi = chBoxACVI->GetChecked(),
              vo = chBoxACVO->GetChecked();
  if (VOWLAPI.VOWL_WriteAckPolicy) VOWLAPI.VOWL_WriteAckPolicy(be, bk, vi, vo);
  if (VOWLAPI.VOWL_SetAckPolicy) VOWLAPI.VOWL_SetAckPolicy(be, bk, vi, vo);
}

BA_CAPABILITY TFrame80211nSetting::CapabilityFromControls() const {
  BA_CAPABILITY c;
  memset(&c, 0, sizeof c);
  c.WindowLimit1 = m_WindowLimit1;
  c.WindowLimit2 = m_WindowLimit2;
  c.MpduAggregation = chBoxMPDU->GetChecked() ? 1 : 2;
  c.AutoBA = rBtnAuto->GetChecked() ? 1 : 0;
  c.MpduDensity = static_cast<UCHAR>(cBoxMpduDensity->GetItemIndex() < 0 ? 0 : cBoxMpduDensity->GetItemIndex());
  if (chBoxAMSDU->GetChecked()) {
    c.AmsduEnable = 1;
    c.AmsduSize = rBtnMax7935->GetChecked() ? 1 : 0;
  }
  // "SM enable" is sent as 3.
  c.SmpsMode = rBtnDynamicSMPS->GetChecked() ? 1 : rBtnStaticSMPS->GetChecked() ? 0 : 3;
  return c;
}

void TFrame80211nSetting::ApplyBACap() { VOWLAPI.VOWL_SetBACap(CapabilityFromControls()); }

void TFrame80211nSetting::StoreBACap() { VOWLAPI.VOWL_WriteBACap(PackBACapBits(CapabilityFromControls())); }

void TFrame80211nSetting::OnApply(TObject*) {
  ApplyBACap();
  StoreBACap();
  UpdateControlStates();
}

void TFrame80211nSetting::OnCheckEnableAmsdu(TObject*) { UpdateControlStates(); }
void TFrame80211nSetting::OnCheckEnableBA(TObject*) { UpdateControlStates(); }

void TFrame80211nSetting::UpdateControlStates() {
  const bool mpdu = chBoxMPDU->GetChecked();
  for (TControl* c : std::initializer_list<TControl*>{rBtnAuto, rBtnManual, cBoxMpduDensity, lblMpduDensity})
    c->SetEnabled(mpdu);
  const bool manual = mpdu && rBtnManual->GetChecked();
  for (TButton* b : {btnAddOrigi, btnDeleteOrigi, btnDeleteAllOrigi, btnAddRecip, btnDeleteRecip, btnDeleteAllRecip})
    b->SetEnabled(manual);
  const bool amsdu = chBoxAMSDU->GetChecked();
  rBtnMax3839->SetEnabled(amsdu);
  rBtnMax7935->SetEnabled(amsdu);
}

void TFrame80211nSetting::OnCbnSelchangeComboCoex(TObject*) { SendCoexMode(); }

void TFrame80211nSetting::SendCoexMode() {
  const int i = cBoxTGnWiFi->GetItemIndex();
  if (i < 0) return;
  char buffer[256];
  memset(buffer, 0, sizeof buffer);
  const std::string text = cBoxTGnWiFi->GetItems()->Get(i);
  memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer - 1));
  VOWLAPI.VOWL_SetCoexMode(buffer);
}

void TFrame80211nSetting::TimerQueryBATableTimer(TObject*) {
  BA_TABLE table;
  memset(&table, 0, sizeof table);
  // A failed query leaves both tables as they are.
  if (VOWLAPI.VOWL_QueryBATable(&table) == 0) return;
  RefreshTable(table.Originator, table.OriginatorValid, m_OriginatorList, lvOriginatorList);
  RefreshTable(table.Recipient, table.RecipientValid, m_RecipientList, lvRecipientList);
}

void TFrame80211nSetting::btnAddOrigiClick(TObject*) {
  if (!Form80211nSetting) return;
  Form80211nSetting->FrameAddBlockAck->m_bOriginator = 1;
  Form80211nSetting->ShowOnlyPage(nullptr, Form80211nSetting->FrameAddBlockAck);
}

void TFrame80211nSetting::btnAddRecipClick(TObject*) {
  if (!Form80211nSetting) return;
  Form80211nSetting->FrameAddBlockAck->m_bOriginator = 0;
  Form80211nSetting->ShowOnlyPage(nullptr, Form80211nSetting->FrameAddBlockAck);
}

void TFrame80211nSetting::OpenDeletePage(bool originator, bool allTids) {
  if (!Form80211nSetting) return;
  TFrameDeleteBlockAck* page = Form80211nSetting->FrameDeleteBlockAck;
  page->m_bOriginator = originator ? 1 : 0;
  page->m_bAllTID = allTids ? 1 : 0;
  page->m_bSelectTID = allTids ? 0 : 1;
  Form80211nSetting->ShowOnlyPage(nullptr, page);
}

void TFrame80211nSetting::btnDeleteOrigiClick(TObject*) { OpenDeletePage(true, false); }
void TFrame80211nSetting::btnDeleteRecipClick(TObject*) { OpenDeletePage(false, false); }
void TFrame80211nSetting::btnDeleteAllOrigiClick(TObject*) { OpenDeletePage(true, true); }
void TFrame80211nSetting::btnDeleteAllRecipClick(TObject*) { OpenDeletePage(false, true); }

// ---------------------------------------------------------------------------------------
// Window

TForm80211nSetting::TForm80211nSetting(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("Form80211nSetting");
  SetText("802.11n Setting");
  SetClientHeight(380);
  if (lblCaptionText) lblCaptionText->SetText("802.11n Setting");
  SysBtnClose = NewVoPushButton(this, this, "SysBtnClose", 372, 16, 15, 15);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  if (TFormResource* r = FormResource) {
    SysBtnClose->SetImage0(r->ImgBtnAdvancedFormClose_Normal);
    SysBtnClose->SetImage(1, r->ImgBtnAdvancedFormClose_Down);
  }
  FrameAddBlockAck = new TFrameAddBlockAck(this);
  FrameAddBlockAck->SetParent(this);
  FrameDeleteBlockAck = new TFrameDeleteBlockAck(this);
  FrameDeleteBlockAck->SetParent(this);
  Frame80211nSetting = new TFrame80211nSetting(this);
  Frame80211nSetting->SetParent(this);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TForm80211nSetting::FormCreate(TObject* Sender) {
  if (TFormResource* r = FormResource)
    if (r->ImgAdvancedFormBG) ImgBackground->GetPicture()->Assign(r->ImgAdvancedFormBG->GetPicture());
  TFormBase::FormCreate(Sender);
  if (lblCaptionText) lblCaptionText->SetText("802.11n Setting");
}

void TForm80211nSetting::FormShow(TObject*) { ShowOnlyPage(nullptr, Frame80211nSetting); }

void TForm80211nSetting::SysBtnCloseClick(TObject*) { Close(); }

void TForm80211nSetting::MacTextToBytes(const std::string& text, UCHAR* mac6) {
  std::string hex;
  for (char c : text)
    if (c != '-') hex += c;
  memset(mac6, 0, 6);
  HexStringToBytes(hex.c_str(), mac6, 6);
}
