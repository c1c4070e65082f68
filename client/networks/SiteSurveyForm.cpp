// TFormSiteSurvey: scan, network list, sort, details, connected mark.
#include "SiteSurveyForm.h"

#include <cstdio>
#include <cstring>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "ResourceForm.h"
#include "ScanReposit.h"

TFormSiteSurvey* FormSiteSurvey = nullptr;
// Set to 1 by FuncScanFinished when a scan ends, and read and cleared by the timer, refresh and
// failure paths; 1 means a finished scan is waiting to be fetched.
std::atomic<int32_t> m_bSurveyComplete{0};
// Counts the 2-second ticks in which UpdateConnectStatus could not confirm the connected network;
// it is static, so every instance shares one count.
int32_t TFormSiteSurvey::m_nRescanCount = 0;

namespace {

// Copies the bytes instead of casting, so a 4-byte field inside the packed scan buffer is read
// without assuming alignment.
uint32_t ReadU32(const BYTE* p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The item is owned by the menu and appended last, so items appear in the order of calls; the
// caller sets its check mark and handler.
TMenuItem* MakeMenuItem(TPopupMenu* menu, const char* name, const std::string& caption) {
  auto* m = new TMenuItem(menu);
  m->SetName(name);
  m->SetCaption(caption);
  menu->GetItems()->Add(m);
  return m;
}

// Plain-function adapters let the sort and item-building helpers take library calls as callbacks.
int ChannelOf(ULONG kHz) { return VOWLAPI.VOWL_FrequencyToChannel(kHz); }

int ParseEntry(const NDIS_WLAN_BSSID_EX* entry, IE_INFO* ie) { return VOWLAPI.VOWL_ParseInfoElement(entry, ie); }

// Two SSIDs agree in their first n bytes, n the longer length but at most 32; the shorter
// takes part with its terminating zero.
bool SsidEqual(const std::string& a, const std::string& b) {
  // Example: "abc" against "abcd" gives n = 4, and at position 3 '\0' differs from 'd', so false;
  // "ab\0x" against "ab" stops at position 2 with both zero, so true.
  const size_t n = std::min<size_t>(std::max(a.size(), b.size()), 32);
  for (size_t i = 0; i < n; ++i) {
    const char x = i < a.size() ? a[i] : '\0';
    const char y = i < b.size() ? b[i] : '\0';
    if (x != y) return false;
    // Both strings end at this position, so the bytes after the terminator are never compared.
    if (x == '\0') return true;
  }
  return true;
}

// An empty range (n = 0) counts as all zero.
bool AllZero(const UCHAR* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
void FuncScanFinished() {
  // A scan that finishes during a WAPI connection attempt is not flagged; ButtonShowHide starts a
  // new scan once that attempt ends.
  if (VOWLAPI.VOWL_IsWAPIConnecting() == 0) m_bSurveyComplete.store(1);
}

TFormSiteSurvey::TFormSiteSurvey(TComponent* AOwner) : TFormBase(AOwner) {
  SetText("Wireless Network");
  SetClientWidth(408);
  SetClientHeight(380);
  const CUISTR& t = MainTexts();

  BtnSiteSurveyRescan = NewImageButton(this, this, "BtnSiteSurveyRescan", 8, 20);
  BtnSiteSurveyRescan->OnClick = [this](TObject* s) { BtnSiteSurveyRescanClick(s); };
  BtnSiteSurveyAdd2Prof = NewImageButton(this, this, "BtnSiteSurveyAdd2Prof", 33, 20);
  BtnSiteSurveyConnect = NewImageButton(this, this, "BtnSiteSurveyConnect", 343, 324);
  SysBtnClose = NewImageButton(this, this, "SysBtnClose", 372, 16);
  // Hidden headers mean the ten captions never show; column 0 holds the row's state icon.
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };

  ImageAPList = new TImageList(this);
  ImageAPList->SetName("ImageAPList");
  SortByPopupMenu = new TPopupMenu(this);
  SortByPopupMenu->SetName("SortByPopupMenu");
  ID_TRAY_SSID = MakeMenuItem(SortByPopupMenu, "ID_TRAY_SSID", t.STR_SORTED_BY_SSID);
  ID_TRAY_SSID->SetChecked(true);
  ID_TRAY_SSID->OnClick = [this](TObject* s) { OnSortBySSID(s); };
  ID_TRAY_CHANNEL = MakeMenuItem(SortByPopupMenu, "ID_TRAY_CHANNEL", t.STR_SORTED_BY_CHANNEL);
  ID_TRAY_CHANNEL->OnClick = [this](TObject* s) { OnSortByChannel(s); };
  ID_TRAY_SIGNAL = MakeMenuItem(SortByPopupMenu, "ID_TRAY_SIGNAL", t.STR_SORTED_BY_SIGNAL);
  ID_TRAY_SIGNAL->OnClick = [this](TObject* s) { OnSortBySignal(s); };

  lvApList = new TListView(this);
  lvApList->SetName("lvApList");
  lvApList->SetParent(this);
  lvApList->SetBounds(12, 55, 376, 257);
  lvApList->SetViewStyle(vsReport);
  lvApList->SetReadOnly(true);
  lvApList->SetRowSelect(true);
  lvApList->SetShowColumnHeaders(false);
  lvApList->SetBorderStyle(bsNone);
  lvApList->SetColor(static_cast<TColor>(0xF9F3E8));
  lvApList->SetSmallImages(ImageAPList);
  lvApList->SetPopupMenu(SortByPopupMenu);
  lvApList->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) { lvApListSelectItem(s, i, sel); };
  lvApList->OnDblClick = [this](TObject* s) { BtnSiteSurveyConnectClick(s); };
  BtnSiteSurveyConnect->OnClick = [this](TObject* s) { BtnSiteSurveyConnectClick(s); };
  BtnSiteSurveyAdd2Prof->OnClick = [this](TObject* s) { BtnSiteSurveyAdd2ProfClick(s); };
  // Both arrays are sized by SurveyColumnCount, so a change to the column count must also change
  // these initialisers.
  const int widths[SurveyColumnCount] = {20, 115, 30, 30, 20, 20, 20, 20, 20, 50};
  const std::string captions[SurveyColumnCount] = {"",
                                                   t.STR_SSID,
                                                   t.STR_NETWORK_TYPE,
                                                   t.STR_CHANNEL,
                                                   t.STR_WIRELESS_MODE,
                                                   t.STR_WIRELESS_MODE,
                                                   t.STR_WIRELESS_MODE,
                                                   t.STR_WIRELESS_MODE,
                                                   t.STR_AUTHENTICATION,
                                                   t.STR_SIGNAL_STRENGTH};
  for (int i = 0; i < SurveyColumnCount; ++i) {
    TListColumn* c = lvApList->GetColumns()->Add();
    c->SetWidth(widths[i]);
    c->SetCaption(captions[i]);
  }

  grpBoxApDetailInfo = new TGroupBox(this);
  grpBoxApDetailInfo->SetName("grpBoxApDetailInfo");
  grpBoxApDetailInfo->SetParent(this);
  grpBoxApDetailInfo->SetBounds(12, 313, 325, 57);
  grpBoxApDetailInfo->SetText(t.STR_AP_INFORMATION);
  lblSSIDText = NewTextLabel(this, grpBoxApDetailInfo, "lblSSIDText", 6, 16);
  lblSSID = NewTextLabel(this, grpBoxApDetailInfo, "lblSSID", 78, 16);
  lblMACAddressText = NewTextLabel(this, grpBoxApDetailInfo, "lblMACAddressText", 6, 35);
  lblMACAddress = NewTextLabel(this, grpBoxApDetailInfo, "lblMACAddress", 78, 35);
  lblAuthenticationText = NewTextLabel(this, grpBoxApDetailInfo, "lblAuthenticationText", 186, 16);
  lblAuthentication = NewTextLabel(this, grpBoxApDetailInfo, "lblAuthentication", 266, 16);
  lblEncryptionText = NewTextLabel(this, grpBoxApDetailInfo, "lblEncryptionText", 186, 35);
  lblEncryption = NewTextLabel(this, grpBoxApDetailInfo, "lblEncryption", 266, 35);
  // Fixed widths: the longer values end in an ellipsis (their hint holds the whole text).
  const struct {
    TLabel* label;
    int width;
  } values[] = {{lblSSID, 104}, {lblMACAddress, 104}, {lblAuthentication, 56}, {lblEncryption, 56}};
  for (const auto& v : values) {
    v.label->SetAutoSize(false);
    v.label->SetWidth(v.width);
    v.label->SetHeight(13);
  }
  // Only the MAC label keeps its text uncut; the other three labels cut long values with an
  // ellipsis, and their hints hold the full text.
  for (TLabel* l : {lblSSID, lblMACAddress, lblAuthentication, lblEncryption}) l->SetShowHint(true);
  for (TLabel* l : {lblSSID, lblAuthentication, lblEncryption}) l->SetEllipsisPosition(epEndEllipsis);
  lblSSIDText->SetText(t.STR_SSID);
  lblMACAddressText->SetText(t.STR_MAC_ADDRESS);
  lblAuthenticationText->SetText(t.STR_AUTHENTICATION);
  lblEncryptionText->SetText(t.STR_ENCRYPTION);

  TimerSiteSurvey = new TTimer(this);
  TimerSiteSurvey->SetName("TimerSiteSurvey");
  TimerSiteSurvey->SetEnabled(false);
  // Both timers stay off until FormCreate; the survey timer polls every 2 s, and the rescan timer
  // fires once after 3 s.
  TimerSiteSurvey->SetInterval(2000);
  TimerSiteSurvey->OnTimer = [this](TObject* s) { TimerSiteSurveyTimer(s); };
  TimerReScanOn = new TTimer(this);
  TimerReScanOn->SetName("TimerReScanOn");
  TimerReScanOn->SetEnabled(false);
  TimerReScanOn->SetInterval(3000);
  TimerReScanOn->OnTimer = [this](TObject* s) { TimerReScanOnTimer(s); };

  // A library without VOWL_GetWinOS counts as a newer system.
  m_nBssidListSize = (VOWLAPI.VOWL_GetWinOS && VOWLAPI.VOWL_GetWinOS() < 7) ? VO_REPOSIT_SIZE_OLD_OS : VO_REPOSIT_SIZE;
  // The same m_nBssidListSize must reach VoScanBufferFree in the destructor, so it must not change
  // after this allocation.
  m_pBssidList = VoScanBufferAlloc(m_nBssidListSize);
  // The profile is zeroed by calloc and released with free in the destructor, a matching pair.
  m_pProfile = static_cast<WLANPROFILE*>(calloc(1, sizeof(WLANPROFILE)));
  ResetConnectSettings();
  lblCaptionText->SetText(t.STR_BtnHintSiteSurvey);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// Frees the row items first, then the scan buffer and the profile, each pointer nulled after it is
// released.
TFormSiteSurvey::~TFormSiteSurvey() {
  ReleaseItems();
  VoScanBufferFree(m_pBssidList, m_nBssidListSize);
  m_pBssidList = nullptr;
  free(m_pProfile);
  m_pProfile = nullptr;
}

// Pictures load only when FormResource exists; then the list is seeded with a placeholder row, the
// driver's current list is queried, and both timers start.
void TFormSiteSurvey::FormCreate(TObject* Sender) {
  TFormResource* r = FormResource;
  if (r) {
    if (r->ImgSiteSurveyFormBG) ImgBackground->GetPicture()->Assign(r->ImgSiteSurveyFormBG->GetPicture());
    SetImageButtonSlots(BtnSiteSurveyRescan, r->ImgBtnSiteSurveyRescan_Normal, r->ImgBtnSiteSurveyRescan_Down,
                        r->ImgBtnSiteSurveyRescan_Disabled);
    SetImageButtonSlots(BtnSiteSurveyAdd2Prof, r->ImgBtnSiteSurveyAdd2Prof_Normal, r->ImgBtnSiteSurveyAdd2Prof_Down,
                        r->ImgBtnSiteSurveyAdd2Prof_Disabled);
    SetImageButtonSlots(BtnSiteSurveyConnect, r->ImgBtnSiteSurveyConnect_Normal, r->ImgBtnSiteSurveyConnect_Down,
                        r->ImgBtnSiteSurveyConnect_Disabled);
    SetImageButtonSlots(SysBtnClose, r->ImgBtnSiteSurveyFormClose_Normal, r->ImgBtnSiteSurveyFormClose_Down, nullptr);
    // Pictures 0 to 10 of the rows, in the list's order.
    TImage* icons[] = {r->ImgSiteSurveyActive, r->ImgSiteSurveyActiveDisabled, r->ImgSiteSurveyAdHoc,
                       r->ImgSiteSurveyInfrastructure, r->ImgSiteSurvey11A, r->ImgSiteSurvey11B,
                       r->ImgSiteSurvey11G, r->ImgSiteSurvey11N, r->ImgSiteSurveySecurity,
                       r->ImgSiteSurveyWAPI, r->ImgSiteSurveyWPS};
    for (TImage* i : icons)
      if (i && i->GetPicture()->GetGraphic()) ImageAPList->AddGraphic(i->GetPicture()->GetGraphic());
  }
  // The base FormCreate runs after the pictures are assigned.
  TFormBase::FormCreate(Sender);
  const CUISTR& t = MainTexts();
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnSiteSurveyRescan->SetHint(t.STR_BtnHintRescan);
  BtnSiteSurveyConnect->SetHint(t.STR_BtnHintConnect);
  BtnSiteSurveyAdd2Prof->SetHint(t.STR_BtnHintAddToProfile);
  ClearApList();
  ForceUpdateBssidList();
  TimerReScanOn->SetEnabled(true);
  TimerSiteSurvey->SetEnabled(true);
  ButtonShowHide();
}

// Each show queries the driver again, so a reopened window lists current networks.
void TFormSiteSurvey::FormShow(TObject*) { ForceUpdateBssidList(); }

// Stops both timers, so no tick runs while the form is being destroyed.
void TFormSiteSurvey::FormDestroy(TObject*) {
  TimerSiteSurvey->SetEnabled(false);
  TimerReScanOn->SetEnabled(false);
}

// Stops the pending automatic rescan before the window closes.
void TFormSiteSurvey::SysBtnCloseClick(TObject*) {
  TimerReScanOn->SetEnabled(false);
  Close();
}

void TFormSiteSurvey::StartRescanTimer() {
  // TimerReScanOnTimer disables itself, so each call arms one rescan 3 s later.
  TimerReScanOn->SetInterval(3000);
  TimerReScanOn->SetEnabled(true);
}

// The placeholder row has no item data, so lvApListSelectItem ignores it, yet the list count stays
// above zero.
void TFormSiteSurvey::ClearApList() {
  lvApList->GetItems()->Clear();
  TListItem* row = lvApList->GetItems()->Add();
  row->SetCaption("");
  row->SetImageIndex(SurveyIconBlank);
}

// ---------------------------------------------------------------------------------------
// Scan
// ---------------------------------------------------------------------------------------
void TFormSiteSurvey::BtnSiteSurveyRescanClick(TObject*) {
  DebugPrint(5, "[Stelvon] TFormSiteSurvey::BtnSiteSurveyRescanClick\n");
  // A rescan in progress disables the three buttons in ButtonShowHide until RefreshApList or a
  // failed query clears it.
  m_bRescan = 1;
  // On these systems the scan is asynchronous and the survey timer fetches the result; otherwise
  // the current list is queried at once.
  if (VOWLAPI.VOWL_GetWinOS() >= 10 || VOWLAPI.VOWL_IsZeroConfig() != 2)
    VOWLAPI.VOWL_SiteSurveyScan(FuncScanFinished);
  else
    ForceUpdateBssidList();
  ButtonShowHide();
}

int TFormSiteSurvey::QueryBssidList() {
  // size goes in as the buffer's capacity and comes back as the size the driver reports.
  ULONG size = m_nBssidListSize;
  // The first 4 bytes hold the list's entry count; a buffer shorter than that is passed through
  // untouched.
  const bool counted = m_pBssidList && m_nBssidListSize >= 4;
  // A driver that writes nothing must not leave an earlier list's count behind as its answer;
  // a failure gives the earlier list its count back.
  BYTE before[4] = {};
  if (counted) {
    memcpy(before, m_pBssidList, 4);
    memset(m_pBssidList, 0, 4);
  }
  const int r = VOWLAPI.VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(m_pBssidList), &size);
  // Success, or a buffer without a count, returns the driver's result as it is.
  if (r == VOWL_ERROR_SUCCESS || !counted) return r;
  // After a too-small result, the networks that fit still count. Example: the driver needs more
  // bytes than the buffer holds but writes 25 entries, so held = 25 and the call returns success.
  const uint32_t held =
      r == VOWL_ERROR_BUFFER_TOO_SMALL ? VoBssidListWalk(m_pBssidList, m_nBssidListSize).DeclaredCount() : 0;
  // Any other failure, or no entry written, puts back the earlier count, so the earlier list stays
  // readable.
  if (held == 0) {
    memcpy(m_pBssidList, before, 4);
    return r;
  }
  DebugPrint(3, "[Stelvon] VOWL_SiteSurveyQuery(): the list needs %u bytes, the %u networks that fit are shown\n",
             static_cast<unsigned>(size), static_cast<unsigned>(held));
  return VOWL_ERROR_SUCCESS;
}

void TFormSiteSurvey::ForceUpdateBssidList() {
  // On failure the rescan and completion flags are cleared, so the buttons come back and the timer
  // does not fetch again.
  const int r = QueryBssidList();
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(1, "[Stelvon] VOWL_SiteSurveyQuery() fail, return value = %d\n", r);
    m_bRescan = 0;
    m_bSurveyComplete.store(0);
    ButtonShowHide();
    return;
  }
  // The per-network trace walks the buffer only at debug level 3 or higher.
  if (VoDebug_Level() >= 3) {
    VoBssidListWalk w(m_pBssidList, m_nBssidListSize);
    DebugPrint(3, "[Stelvon] VOWL_SiteSurveyQuery() NumberOfItems = %u\n", static_cast<unsigned>(w.DeclaredCount()));
    while (w.Next())
      DebugPrint(3, "[Stelvon] Bssid[%u] = %s\n", static_cast<unsigned>(w.Index()),
                 FormatMacDashes(VoBssidEntryMac(w.Entry())).c_str());
  }
  // The repository gets the fresh list first, because RefreshApList rebuilds the rows from the
  // repository and not from this buffer.
  VOWLAPI.UpdateRepositBssidList(m_pBssidList);
  RefreshApList();
}

void TFormSiteSurvey::TimerSiteSurveyTimer(TObject*) {
  // The driver is queried only after a scan has been flagged complete; ticks without a completed
  // scan only refresh the buttons and the connected mark.
  if (m_bSurveyComplete.load()) {
    const int r = QueryBssidList();
    if (r != VOWL_ERROR_SUCCESS) {
      // A too-small buffer reaches this branch only when no entry fit, and it is traced at the
      // milder level.
      DebugPrint(r == VOWL_ERROR_BUFFER_TOO_SMALL ? 3 : 1,
                 "[Stelvon] Scan complete in site survey page, VOWL_SiteSurveyQuery() fail, return value = %d\n", r);
      m_bRescan = 0;
      m_bSurveyComplete.store(0);
      ButtonShowHide();
      return;
    }
    VOWLAPI.UpdateRepositBssidList(m_pBssidList);
    RefreshApList();
    // A connect that was waiting for a scan is queued once, through the advanced wireless frame's
    // action item.
    if (m_bConnectAfterScan == 1) {
      m_bConnectAfterScan = 0;
      if (FormAdvanced && FormAdvanced->FrameAdvancedWireless && FormMain)
        FormMain->InsertAction(FormAdvanced->FrameAdvancedWireless->m_ActionItem);
    }
    // An automatic WPS PIN run that has tried every access point of its list takes the
    // fresh list.  A rescan that offers it no access point to try (none listed, or only
    // push-button ones) is told once in the run; the run goes on rescanning until its
    // two-minute limit.
    TFormProfileEdit* e = FormProfileEdit;
    if (e && e->m_bAutoSelect == 1 && e->m_nWPSMode == 1 && e->m_nCurSelItem == -1) {
      const bool listed = e->UpdateWPSAPList() != 0;
      if (listed) e->FrameProfileEditWPSConnect->BtnPINClick(e);
      if ((!listed || e->m_nCurSelItem == -1) && e->m_bNoWpsApTold == 0) {
        e->m_bNoWpsApTold = 1;
        ShowMessageBox(MainTexts().STR_NO_WPS_AP);
      }
    }
  }
  // These run on every tick, so the buttons follow radio and WAPI state and the connected mark
  // follows the link even without a new scan.
  ButtonShowHide();
  UpdateConnectStatus();
}

void TFormSiteSurvey::TimerReScanOnTimer(TObject*) {
  // One-shot: StartRescanTimer must arm it again for another automatic rescan.
  TimerReScanOn->SetEnabled(false);
  if (m_bRescan) return;
  // Both states start as TRUE, so if the query leaves them unchanged the rescan still goes ahead.
  BOOL hw = TRUE, sw = TRUE;
  VOWLAPI.VOWL_QueryHWAndSWRadioState(&hw, &sw);
  if (hw && sw) BtnSiteSurveyRescanClick(this);
}

// ---------------------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------------------
void TFormSiteSurvey::ReleaseItems() {
  // Rows still hold these pointers as item data, so the list must be refilled or cleared before
  // any row's data is read again.
  for (_SITE_SURVEY_INFO_EX* i : m_pApList) delete i;
  m_pApList.clear();
}

void TFormSiteSurvey::SortBssidList() {
  // Reorders the entries inside the buffer, so the walk that follows yields them in sort order.
  SurveySortList(m_pBssidList, m_nBssidListSize, m_nSortMode, ChannelOf);
}

// A network is known again after a refresh by its address and its name.
std::string TFormSiteSurvey::NetworkKeyOfRow(int row) const {
  // An out-of-range row gives an empty key; a key from a valid row always has at least its 6
  // address bytes.
  if (row < 0 || static_cast<size_t>(row) >= m_rowEntries.size()) return std::string();
  const BYTE* entry = m_pBssidList + m_rowEntries[static_cast<size_t>(row)];
  return std::string(reinterpret_cast<const char*>(VoBssidEntryMac(entry)), 6) + SurveyEntrySsid(entry);
}

void TFormSiteSurvey::RefreshApList() {
  ReleaseItems();
  // Clearing both flags here ends the current scan cycle, so ButtonShowHide can enable the buttons
  // again.
  m_bSurveyComplete.store(0);
  m_bRescan = 0;
  // The kept list follows the same size rule; without one the list is empty.  Only the
  // bytes a walk reads are copied; the rest of the buffer is zero.
  const BYTE* repo = VOWLAPI.pRepositBssidList;
  // The copy is limited by the smaller of the two sizes. Example: a 64 KB repository copied into a
  // 16 KB buffer copies at most the entries that fit within 16 KB.
  const size_t repoBytes = repo ? std::min(m_nBssidListSize, VOWLAPI.nRepositBssidListSize) : 0;
  VoScanBufferStore(m_pBssidList, m_nBssidListSize, repo, VoBssidListLength(repo, repoBytes));
  SortBssidList();
  m_rowEntries.clear();
  VoBssidListWalk walk(m_pBssidList, m_nBssidListSize);
  while (walk.Next()) {
    // Offsets instead of pointers keep rows tied to entries; row i, m_rowEntries[i] and
    // m_pApList[i] all describe the i-th entry in sort order.
    m_rowEntries.push_back(static_cast<size_t>(walk.Entry() - m_pBssidList));
    m_pApList.push_back(new _SITE_SURVEY_INFO_EX(SurveyBuildItem(walk.Entry(), ChannelOf, ParseEntry)));
  }
  FillAPList();
}

void TFormSiteSurvey::FillAPList() {
  // While this flag is 1, selection events do not record a user choice and UpdateConnectStatus
  // does nothing.
  m_bFillingList = 1;
  TListItems* rows = lvApList->GetItems();
  rows->BeginUpdate();
  rows->Clear();
  for (_SITE_SURVEY_INFO_EX* item : m_pApList) {
    int images[SurveyColumnCount];
    SurveyRowImages(*item, images);
    TListItem* row = rows->Add();
    row->SetData(item);
    row->SetCaption("");
    row->SetImageIndex(images[0]);
    TStrings* cells = row->GetSubItems();
    // Nine sub-items fill columns 1 to 9: SSID, an icon-only type cell, channel, five icon-only
    // cells, and signal percent.
    cells->Add(item->strSSID);
    cells->Add("");
    cells->Add(item->strChannel);
    for (int i = 0; i < 5; ++i) cells->Add("");
    cells->Add(SurveySignalText(VOWLAPI.VOWL_RssiToPercent(item->nSignal)));
    // Sub-item c-1 is column c, so images[1..9] go on the sub-items and images[0] on the caption.
    for (int c = 1; c < SurveyColumnCount; ++c) row->SetSubItemImage(c - 1, images[c]);
  }
  rows->EndUpdate();
  // The network the user chose stays selected while the list holds it: a refresh (a scan
  // completing, another sort order) must not move the choice to another network just before
  // Connect.  Without a choice, or once the chosen network is gone, the first row.
  int select = 0;
  if (!m_strChosenNetwork.empty()) {
    select = -1;
    for (int i = 0; i < rows->GetCount() && select < 0; ++i)
      if (NetworkKeyOfRow(i) == m_strChosenNetwork) select = i;
    if (select < 0) {
      m_strChosenNetwork.clear();
      select = 0;
    }
  }
  // Selecting here runs lvApListSelectItem while the fill flag is still 1, so the detail labels
  // update but the stored choice does not.
  if (rows->GetCount() > 0) rows->GetItem(select)->SetSelected(true);
  m_bFillingList = 0;
}

void TFormSiteSurvey::OnSortBySSID(TObject*) {
  ID_TRAY_SSID->SetChecked(true);
  ID_TRAY_CHANNEL->SetChecked(false);
  ID_TRAY_SIGNAL->SetChecked(false);
  m_nSortMode = SurveySortSSID;
  RefreshApList();
}

void TFormSiteSurvey::OnSortByChannel(TObject*) {
  ID_TRAY_SSID->SetChecked(false);
  ID_TRAY_CHANNEL->SetChecked(true);
  ID_TRAY_SIGNAL->SetChecked(false);
  m_nSortMode = SurveySortChannel;
  RefreshApList();
}

void TFormSiteSurvey::OnSortBySignal(TObject*) {
  ID_TRAY_SSID->SetChecked(false);
  ID_TRAY_CHANNEL->SetChecked(false);
  ID_TRAY_SIGNAL->SetChecked(true);
  m_nSortMode = SurveySortSignal;
  RefreshApList();
}

void TFormSiteSurvey::lvApListSelectItem(TObject*, TListItem* Item, bool Selected) {
  // Deselect events and rows without item data, such as the placeholder, change nothing.
  if (!Selected || !Item) return;
  m_pSelectedItem = static_cast<_SITE_SURVEY_INFO_EX*>(Item->GetData());
  if (!m_pSelectedItem) return;
  m_nSelectedIndex = Item->GetIndex();
  // The index must have a recorded entry offset before the buffer is read at it.
  if (m_nSelectedIndex < 0 || static_cast<size_t>(m_nSelectedIndex) >= m_rowEntries.size()) return;
  const BYTE* entry = m_pBssidList + m_rowEntries[m_nSelectedIndex];
  // The entry's first 4 bytes give its length; copying exactly that much keeps the selected
  // network intact when the buffer is later rewritten.
  m_pSelectedBss.assign(entry, entry + ReadU32(entry));
  // A row selected other than by the refill itself is the user's choice.
  if (m_bFillingList != 1) m_strChosenNetwork = NetworkKeyOfRow(m_nSelectedIndex);
  const auto* bss = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(m_pSelectedBss.data());
  IE_INFO ie;
  memset(&ie, 0, sizeof ie);
  VOWLAPI.VOWL_ParseInfoElement(bss, &ie);
  // The security type and infrastructure mode kept here decide in ButtonShowHide whether Connect
  // and Add to Profile are allowed.
  m_nSecurityType = SurveySecurityType(ie.dwAuthBits);
  m_nInfrastructureMode = bss->InfrastructureMode;

  const std::string ssid = SurveyEntrySsid(m_pSelectedBss.data());
  lblSSID->SetHint(ssid);
  lblSSID->SetText(SurveyCutText(ssid, 16, 15));
  const std::string mac = FormatMacDashes(bss->MacAddress);
  lblMACAddress->SetText(mac);
  lblMACAddress->SetHint(mac);
  const std::string auth = SurveyAuthText(ie.dwAuthBits, ie.bCCKM, ie.dwCipherBits);
  lblAuthentication->SetHint(auth);
  lblAuthentication->SetText(SurveyCutText(auth, 16, 16));
  const std::string enc = SurveyEncryptionText(ie.dwCipherBits, bss->Privacy);
  lblEncryption->SetText(enc);
  lblEncryption->SetHint(enc);
  ButtonShowHide();
}

// ---------------------------------------------------------------------------------------
// Buttons and the connected mark
// ---------------------------------------------------------------------------------------
void TFormSiteSurvey::SetButtonEnabled(TVoImage* button, bool enabled) {
  // Sets the state only when it differs, so the 2-second tick does not redraw buttons that have
  // not changed.
  if (button->GetEnabled() != enabled) button->SetEnabled(enabled);
}

void TFormSiteSurvey::ButtonShowHide() {
  const int os = VOWLAPI.VOWL_GetWinOS();
  // Whether the client manages connections depends on the OS: a config-service check from 10 up, a
  // zero-config check below.
  const bool managed = os >= 10 ? VOWLAPI.VOWL_CheckMSConfigService() != 0 : VOWLAPI.VOWL_IsZeroConfig() != 2;
  const int wapi = VOWLAPI.VOWL_IsWAPIConnecting();
  // While WAPI is connecting, no rescan counts as running; the change from 1 to 0, seen through
  // m_nLastWapiConnecting, starts the scan that FuncScanFinished skipped.
  if (wapi == 1) m_bRescan = 0;
  if (m_nLastWapiConnecting == 1 && wapi == 0) {
    // A WAPI connection attempt has just ended: scan again.
    m_bRescan = 1;
    VOWLAPI.VOWL_SiteSurveyScan(FuncScanFinished);
  }
  m_nLastWapiConnecting = wapi;

  const int radio = VOWLAPI.VOWL_ReadRadioStatus();
  const CUISTR& t = MainTexts();
  // Buttons are usable only with the radio on and no rescan running; the trace fires only when
  // this value changes.
  const int usable = radio != 0 && m_bRescan == 0 ? 1 : 0;
  if (usable != m_nButtonsTraced) {
    m_nButtonsTraced = usable;
    DebugPrint(3, "[Stelvon] site survey: Rescan, Connect and Add to Profile %s\n", usable ? "enabled" : "disabled");
  }
  if (usable) {
    SetButtonEnabled(BtnSiteSurveyRescan, true);
    SetButtonEnabled(BtnSiteSurveyConnect, true);
    SetButtonEnabled(BtnSiteSurveyAdd2Prof, true);
    lblCaptionText->SetText(t.STR_BtnHintSiteSurvey);
  } else {
    SetButtonEnabled(BtnSiteSurveyRescan, false);
    SetButtonEnabled(BtnSiteSurveyConnect, false);
    SetButtonEnabled(BtnSiteSurveyAdd2Prof, false);
    // The rescanning caption shows only when the radio status is 1; the detail labels are blanked
    // whenever the buttons are off.
    lblCaptionText->SetText(radio == 1 ? t.STR_RESCANNING : t.STR_BtnHintSiteSurvey);
    for (TLabel* l : {lblSSID, lblMACAddress, lblAuthentication, lblEncryption}) l->SetText("");
  }

  // The placeholder row also satisfies the row-count test.
  if (managed && m_bRescan == 0 && radio != 0 && lvApList->GetItems()->GetCount() > 0) {
    const uint32_t type = m_nSecurityType;
    // Connect is refused for types 1 to 5 without WPA capability, for types 6 and 7 without WAPI
    // support and the extended features, for type 3 from OS 10 up, and from OS 12 up for
    // infrastructure mode 0 when the op mode is not 0.
    const bool refused = (VOWLAPI.VOWL_IsWpaCapable() == 0 && type >= 1 && type <= 5) ||
                         ((type == 6 || type == 7) && !(VOWLAPI.bSupportWAPI && SupportsExtendedFeatures())) ||
                         (os >= 10 && type == 3) ||
                         (os >= 12 && VOWLAPI.VOWL_QueryOPMode() != 0 && m_nInfrastructureMode == 0);
    if (refused) {
      SetButtonEnabled(BtnSiteSurveyConnect, false);
      SetButtonEnabled(BtnSiteSurveyAdd2Prof, false);
    } else {
      SetButtonEnabled(BtnSiteSurveyConnect, true);
      // Adding a profile also requires an administrator, or a setting that lets standard users set
      // profiles.
      SetButtonEnabled(BtnSiteSurveyAdd2Prof,
                       VOWLAPI.VOWL_DetectUserAdmin() != 0 || VOWLAPI.VOWL_IsAllowStandardUserSetProfile() == 1);
    }
  } else {
    SetButtonEnabled(BtnSiteSurveyConnect, false);
    SetButtonEnabled(BtnSiteSurveyAdd2Prof, false);
  }
}

void TFormSiteSurvey::UpdateConnectStatus() {
  // Works on a copy cut to the walked length, and skips while a refill is running.
  if (m_bFillingList == 1 || lvApList->GetItems()->GetCount() == 0) return;
  const std::vector<BYTE> copy(m_pBssidList, m_pBssidList + VoBssidListLength(m_pBssidList, m_nBssidListSize));
  const std::vector<const BYTE*> entries = SurveyEntries(copy.data(), copy.size());
  if (entries.empty()) return;

  // rescan stays true unless a listed network with the link's address is confirmed by its SSID.
  const WLAN_STATUS st = QueryLinkStatus({1});
  bool rescan = true;
  int matched = -1;
  BOOL wifiDirect = FALSE;
  VOWLAPI.VOWL_ReadWifiDirectFlag(&wifiDirect);
  const bool connected = st.status == VoStatus_Connected;
  const int radio = VOWLAPI.VOWL_ReadRadioStatus();
  const std::string statusSsid(reinterpret_cast<const char*>(st.ssid), std::min<size_t>(st.ssidLength, 32));

  if (connected && radio != 0) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto* e = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(entries[i]);
      if (memcmp(e->MacAddress, st.bssid, 6) != 0) continue;
      // Network type 7 in the status matches any infrastructure mode.
      if (e->InfrastructureMode != st.networkType && st.networkType != 7) continue;
      // matched is set before the frequency and SSID checks, so a row is marked even when those
      // checks fail and the loop goes on.
      matched = static_cast<int>(i);
      if (e->Configuration.DSConfig != st.frequency) continue;
      TListItem* row = i < static_cast<size_t>(lvApList->GetItems()->GetCount()) ? lvApList->GetItems()->GetItem((int)i)
                                                                                 : nullptr;
      if (!row || !row->GetData()) continue;
      const std::string rowSsid = static_cast<_SITE_SURVEY_INFO_EX*>(row->GetData())->strSSID;
      BOOL wps = FALSE;
      VOWLAPI.VOWL_ReadWPSFlag(&wps);
      bool byBssid = false;
      if (FormMain) {
        // The lock guards the main form's profile data while its BSSID flag is read.
        std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
        byBssid = FormMain->m_pProfData && FormMain->m_pProfData->bBssid == 1;
      }
      // For a BSSID-bound profile, WPS or Wi-Fi Direct, the row's SSID is compared with the link's
      // SSID instead of the active profile's.
      if (byBssid || wps == 1 || wifiDirect == 1) {
        if (SsidEqual(rowSsid, statusSsid)) {
          rescan = false;
          break;
        }
        continue;
      }
      char name[128] = {0};
      VOWLAPI.VOWL_ReadActiveProfileName(name);
      WLANPROFILE profile;
      memset(&profile, 0, sizeof profile);
      VOWLAPI.VOWL_ReadProfileData(&profile, name);
      const std::string profileSsid(reinterpret_cast<const char*>(profile.SSID.Ssid),
                                    strnlen(reinterpret_cast<const char*>(profile.SSID.Ssid),
                                            std::min<size_t>(profile.SSID.SsidLength, 32)));
      // From OS 12 up in op mode 2 with a type-0 profile, or when either SSID is empty, the match
      // is accepted without comparing names.
      if ((VOWLAPI.VOWL_GetWinOS() >= 12 && VOWLAPI.VOWL_QueryOPMode() == 2 && profile.enumNetworkType == 0) ||
          profileSsid.empty() || rowSsid.empty() || SsidEqual(profileSsid, rowSsid)) {
        rescan = false;
        break;
      }
    }
  }

  // Every row unmarked, the matched one marked: each row is set once to its final state, so
  // a tick that changes nothing changes no row.
  TListItems* rows = lvApList->GetItems();
  // Row i is taken as entry i of the copy; a match beyond the row count marks no row.
  const int marked = connected && matched >= 0 && matched < rows->GetCount() ? matched : -1;
  for (int i = 0; i < rows->GetCount(); ++i) {
    TListItem* row = rows->GetItem(i);
    if (auto* item = static_cast<_SITE_SURVEY_INFO_EX*>(row->GetData())) item->bConnected = i == marked ? 1 : 0;
    row->SetCaption("");
    row->SetImageIndex(i == marked ? SurveyIconConnected : SurveyIconNone);
  }

  if (connected && radio != 0 && !AllZero(st.bssid, sizeof st.bssid)) {
    const bool goReady = FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect &&
                         (FormAdvanced->FrameAdvancedWiFiDirect->MyDeviceData.EntryStatus & ENTRYSTATUS_GOREADY);
    // A Wi-Fi Direct device that is group-owner ready while in station mode never triggers a
    // rescan.
    if ((wifiDirect == 1 || VOWLAPI.bWiFiDirectSigmaTest) && goReady && VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STATION)
      rescan = false;
    if (rescan) {
      // Example: the count goes from 1 up to 6 over six unconfirmed ticks, and the seventh tick
      // (about 14 s at 2 s a tick) resets it to 0 and rescans.
      if (m_nRescanCount > 5) {
        m_nRescanCount = 0;
        BtnSiteSurveyRescanClick(this);
      } else {
        ++m_nRescanCount;
      }
    }
  }
  // With the radio off every row goes, the placeholder included, so ButtonShowHide then sees an
  // empty list.
  if (radio == 0) rows->Clear();
}

