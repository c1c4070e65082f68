// The add and delete pages of the 802.11n settings window (declared in Setting80211nForm.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ClientCommon.h"
#include "ExtAPRecords.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "Setting80211nForm.h"
#include "VoCommon.h"
#include "VoDebug.h"

namespace {

// The reply of the block-ack peer query: a count, then 10-byte entries that begin with the
// peer's address; at most 32 entries fit.
constexpr ULONG kPeerReplySize = 324;
constexpr ULONG kPeerEntrySize = 10;
constexpr ULONG kMaxPeers = 32;

ULONG PeerQueryOid() { return VOWLAPI.VOWL_GetWinOS() >= 10 ? 0xFF0C0029u : 0x0D71010Bu; }
ULONG SessionDeleteOid() { return VOWLAPI.VOWL_GetWinOS() >= 10 ? 0xFF8C0027u : 0x0DF1013Au; }

using Mac = std::array<UCHAR, 6>;

// The peers the driver offers for block ack, in reply order.  The count is taken only as far
// as the reply holds entries (its returned length) and never above 32.
std::vector<Mac> CollectBAPeers() {
  std::vector<Mac> peers;
  UCHAR reply[kPeerReplySize];
  memset(reply, 0, sizeof reply);
  ULONG returned = 0;
  if (VOWLAPI.VOWL_OIDQueryInfo(PeerQueryOid(), reply, sizeof reply, &returned) == 0) {
    DebugPrint(3, "[Stelvon] block-ack peer query failed: no peers\n");
    return peers;
  }
  ULONG count = 0;
  memcpy(&count, reply, 4);
  const ULONG held = returned < 4 ? 0 : (std::min(returned, kPeerReplySize) - 4) / kPeerEntrySize;
  count = std::min({count, held, kMaxPeers});
  for (ULONG i = 0; i < count; ++i) {
    Mac m;
    memcpy(m.data(), reply + 4 + i * kPeerEntrySize, 6);
    peers.push_back(m);
  }
  return peers;
}

// The index of the first peer equal to the BSSID, -1 when none is.
int FindBssid(const std::vector<Mac>& peers, const Mac& bssid) {
  for (size_t i = 0; i < peers.size(); ++i)
    if (peers[i] == bssid) return static_cast<int>(i);
  return -1;
}

// The BSSID of the access point the client is associated with (zero when not connected
// with the radio on).
Mac CurrentBssid() {
  Mac bssid{};
  const WLAN_STATUS status = QueryLinkStatus({1});
  if (status.status == VoStatus_Connected && VOWLAPI.VOWL_ReadRadioStatus() != 0) memcpy(bssid.data(), status.bssid, 6);
  return bssid;
}

void FreeEntries(std::vector<_AVAIL_BSSID_LIST*>& list, TListView* lv) {
  lv->GetItems()->Clear();
  for (auto* e : list) delete e;
  list.clear();
}

// The peer list of either page: the associated access point first when the driver offers
// it, then the other peers in reply order; all-zero addresses left out.
void UpdatePeerList(std::vector<_AVAIL_BSSID_LIST*>& list, TListView* lv) {
  const Mac bssid = CurrentBssid();
  FreeEntries(list, lv);
  std::vector<Mac> peers = CollectBAPeers();
  const int first = FindBssid(peers, bssid);
  if (first > 0) {
    const Mac ap = peers[first];
    peers.erase(peers.begin() + first);
    peers.insert(peers.begin(), ap);
  }
  static const Mac kZero{};
  for (const Mac& m : peers) {
    if (m == kZero) continue;
    auto* e = new _AVAIL_BSSID_LIST;
    e->mac = FormatMacDashes(m.data());
    list.push_back(e);
  }
  for (auto* e : list) {
    TListItem* row = lv->GetItems()->Add();
    row->SetCaption(e->mac);
    row->SetData(e);
  }
}

TListView* NewPeerList(TComponent* owner, TWinControl* parent, int top) {
  auto* lv = new TListView(owner);
  lv->SetName("lvAvailBssidList");
  lv->SetParent(parent);
  lv->SetBounds(16, top, 200, 150);
  lv->SetViewStyle(vsReport);
  lv->SetReadOnly(true);
  lv->SetRowSelect(true);
  lv->SetShowColumnHeaders(false);
  TListColumn* c = lv->GetColumns()->Add();
  c->SetCaption("BSSID");
  c->SetWidth(140);
  return lv;
}

// The selected peer's address; false (with the message) when none is selected.
bool SelectedPeer(TListView* lv, UCHAR* mac6) {
  TListItem* row = lv->GetItems()->GetCount() > 0 ? lv->GetSelected() : nullptr;
  if (!row) {
    ShowMessageBox("Please choose BSSID");
    return false;
  }
  TForm80211nSetting::MacTextToBytes(row->GetCaption(), mac6);
  return true;
}

void BackToSettings(TFrameBase* page) {
  if (Form80211nSetting) Form80211nSetting->ShowOnlyPage(page, Form80211nSetting->Frame80211nSetting);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Add page

TFrameAddBlockAck::TFrameAddBlockAck(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAddBlockAck");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  lblTID = NewPageLabel(this, this, "lblTID", 16, 20, 130, "TID");
  cBoxTID = NewPageDropDown(this, this, "cBoxTID", 150, 16, 60, {"0", "1", "2", "3", "4", "5", "6", "7"});
  lblLimitBAWindowSize = NewPageLabel(this, this, "lblLimitBAWindowSize", 16, 50, 130, "Limit BA Window Size");
  editLimitBAWindowSize = new TEdit(this);
  editLimitBAWindowSize->SetName("editLimitBAWindowSize");
  editLimitBAWindowSize->SetParent(this);
  editLimitBAWindowSize->SetBounds(150, 46, 60, 21);
  editLimitBAWindowSize->SetText("32");
  lblAvailBssidList = NewPageLabel(this, this, "lblAvailBssidList", 16, 80, 130, "Avail Bssid List");
  lvAvailBssidList = NewPeerList(this, this, 98);
  btnOK = NewPageButton(this, this, "btnOK", 224, 296, 80, "OK", [this](TObject* s) { btnOKClick(s); });
  btnCancel = NewPageButton(this, this, "btnCancel", 312, 296, 80, "Cancel", [this](TObject* s) { btnCancelClick(s); });
  btnOK->Default = true;
  btnCancel->Cancel = true;
}

TFrameAddBlockAck::~TFrameAddBlockAck() { FreeEntries(m_BssidList, lvAvailBssidList); }

void TFrameAddBlockAck::OnEnterPage() { UpdateAvailBssidList(); }
bool TFrameAddBlockAck::OnLeavePage() { return true; }
void TFrameAddBlockAck::UpdateAvailBssidList() { UpdatePeerList(m_BssidList, lvAvailBssidList); }

void TFrameAddBlockAck::btnOKClick(TObject*) {
  BA_REQUEST r;
  memset(&r, 0, sizeof r);
  if (!SelectedPeer(lvAvailBssidList, r.MacAddr)) return;
  r.IsRecipient = m_bOriginator == 1 ? 0 : 1;
  int32_t window = 32;
  if (!VoParseIniInteger(editLimitBAWindowSize->GetText(), &window)) window = 32;
  r.WindowSize = static_cast<UCHAR>(window & 0xFF);  // the field keeps the low 8 bits
  r.TID = static_cast<UCHAR>(cBoxTID->GetItemIndex() < 0 ? 0 : cBoxTID->GetItemIndex());
  VOWLAPI.VOWL_AddIMMEBA(r);
  BackToSettings(this);
}

void TFrameAddBlockAck::btnCancelClick(TObject*) { BackToSettings(this); }

// ---------------------------------------------------------------------------------------
// Delete page

TFrameDeleteBlockAck::TFrameDeleteBlockAck(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameDeleteBlockAck");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  lblTID = NewPageLabel(this, this, "lblTID", 16, 20, 130, "TID");
  cBoxTID = NewPageDropDown(this, this, "cBoxTID", 150, 16, 60, {"0", "1", "2", "3", "4", "5", "6", "7"});
  lblAvailBssidList = NewPageLabel(this, this, "lblAvailBssidList", 16, 50, 130, "Avail Bssid List");
  lvAvailBssidList = NewPeerList(this, this, 68);
  BtnOK = NewPageButton(this, this, "BtnOK", 224, 296, 80, "OK", [this](TObject* s) { btnOKClick(s); });
  BtnCancel = NewPageButton(this, this, "BtnCancel", 312, 296, 80, "Cancel", [this](TObject* s) { btnCancelClick(s); });
  BtnOK->Default = true;
  BtnCancel->Cancel = true;
}

TFrameDeleteBlockAck::~TFrameDeleteBlockAck() { FreeEntries(m_BssidList, lvAvailBssidList); }

void TFrameDeleteBlockAck::OnEnterPage() {
  UpdateAvailBssidList();
  lblTID->SetEnabled(m_bSelectTID == 1);
  cBoxTID->SetEnabled(m_bSelectTID == 1);
}

bool TFrameDeleteBlockAck::OnLeavePage() { return true; }
void TFrameDeleteBlockAck::UpdateAvailBssidList() { UpdatePeerList(m_BssidList, lvAvailBssidList); }

void TFrameDeleteBlockAck::btnOKClick(TObject*) {
  BA_REQUEST r;
  memset(&r, 0, sizeof r);
  if (!SelectedPeer(lvAvailBssidList, r.MacAddr)) return;
  r.IsRecipient = m_bOriginator == 1 ? 0 : 1;
  r.TID = static_cast<UCHAR>(cBoxTID->GetItemIndex() < 0 ? 0 : cBoxTID->GetItemIndex());
  r.AllTID = static_cast<UCHAR>(m_bAllTID);
  VOWLAPI.VOWL_OIDSetInfo(SessionDeleteOid(), &r, sizeof r);
  BackToSettings(this);
}

void TFrameDeleteBlockAck::btnCancelClick(TObject*) { BackToSettings(this); }
