// TFormProfileEdit: the window, its pages and buttons, its life cycle, and the hand-over of
// Next and Back to the shown page.
#include "ProfileEditForm.h"

#include "WpsEngine.h"

#include <cstdlib>
#include <cstring>

#include "MainFormInternal.h"
#include "ProfileForm.h"
#include "ScanReposit.h"
#include "VoDebug.h"

// Null until the entry point creates the editor.
TFormProfileEdit* FormProfileEdit = nullptr;

// ---------------------------------------------------------------------------------------
// Shared helpers of the editor and its pages
// ---------------------------------------------------------------------------------------
const CUISTR& ProfileEditTexts() { return MainTexts(); }

// Null gives an empty text, and so does a key whose slot is negative (unknown); otherwise the text
// at that slot of the table.
std::string ProfileEditText(const char* key) {
  if (!key) return "";
  const int slot = CUISTR::SlotOf(key);
  return slot >= 0 ? ProfileEditTexts().Text(slot) : std::string();
}

// v starts as def, so with no selection (index -1) def comes back unchanged; with row 2 selected
// and 26 attached, the result is 26.
int32_t SelectedValue(TComboBox* combo, int32_t def) {
  int32_t v = def;
  if (combo->GetItemIndex() >= 0) ComboItemData(combo, combo->GetItemIndex(), &v);
  return v;
}

// A value no row carries selects row 0; an empty list gets -1, meaning no selection.
void SelectValue(TComboBox* combo, int32_t value) {
  const int row = ComboIndexOfData(combo, value);
  combo->SetItemIndex(row >= 0 ? row : (combo->GetItems()->GetCount() > 0 ? 0 : -1));
}

int WinOS() { return VOWLAPI.VOWL_GetWinOS(); }

// ---------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------
TVoImage* TFormProfileEdit::MakeButton(const char* name, int left, int top, int width, int height) {
  // The form is both owner and parent of each button.
  return NewVoPushButton(this, this, name, left, top, width, height);
}

namespace {
// Timers start disabled with their interval set; the form's handlers and the WPS engine enable
// them.
TTimer* MakeTimer(TComponent* owner, const char* name, unsigned interval) {
  auto* t = new TTimer(owner);
  t->SetName(name);
  t->SetEnabled(false);
  t->SetInterval(interval);
  return t;
}
}  // namespace

TFormProfileEdit::TFormProfileEdit(TComponent* AOwner) : TFormBase(AOwner) {
  SetText("Edit Profile");
  SetClientWidth(408);
  SetClientHeight(245);
  SysBtnClose = MakeButton("SysBtnClose", 375, 7, 15, 15);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  BtnProfileCancel = MakeButton("BtnProfileCancel", 8, 20, 25, 25);
  BtnProfileCancel->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  BtnProfileBack = MakeButton("BtnProfileBack", 33, 20, 25, 25);
  BtnProfileBack->OnClick = [this](TObject* s) { BtnProfileBackClick(s); };
  BtnProfileNext = MakeButton("BtnProfileNext", 60, 20, 25, 25);
  BtnProfileNext->OnClick = [this](TObject* s) { BtnProfileNextClick(s); };

  FrameProfileEditWireless = new TFrameProfileEditWireless(this);
  FrameProfileEditSecurity = new TFrameProfileEditSecurity(this);
  FrameProfileEditKey = new TFrameProfileEditKey(this);
  FrameProfileEditAdvanced = new TFrameProfileEditAdvanced(this);
  FrameProfileEdit8021X = new TFrameProfileEdit8021X(this);
  FrameProfileEditServerCert = new TFrameProfileEditServerCert(this);
  FrameProfileEditClientCert = new TFrameProfileEditClientCert(this);
  FrameProfileEditEAPFast = new TFrameProfileEditEAPFast(this);
  FrameProfileEditWAPICert = new TFrameProfileEditWAPICert(this);
  FrameProfileEditSSO = new TFrameProfileEditSSO(this);
  FrameProfileEditWPS = new TFrameProfileEditWPS(this);
  FrameProfileEditWPSPin = new TFrameProfileEditWPSPin(this);
  FrameProfileEditWPSProfile = new TFrameProfileEditWPSProfile(this);
  FrameProfileEditWPSConnect = new TFrameProfileEditWPSConnect(this);
  FrameProfileEditExtregWPSProfile = new TFrameProfileEditExtregWPSProfile(this);
  // All fifteen pages get the form as parent and start hidden.
  for (TFrameBase* f : std::initializer_list<TFrameBase*>{
           FrameProfileEditWireless, FrameProfileEditSecurity, FrameProfileEditKey, FrameProfileEditAdvanced,
           FrameProfileEdit8021X, FrameProfileEditServerCert, FrameProfileEditClientCert, FrameProfileEditEAPFast,
           FrameProfileEditWAPICert, FrameProfileEditSSO, FrameProfileEditWPS, FrameProfileEditWPSPin,
           FrameProfileEditWPSProfile, FrameProfileEditWPSConnect, FrameProfileEditExtregWPSProfile}) {
    f->SetParent(this);
    f->SetVisible(false);  // the page switch shows one page at a time
  }

  // Intervals in milliseconds: push-button poll 400 (FormCreate sets 1000 when it first enables
  // it), status 200, two-minute check 10000, no-link check 1000.
  TimerWPSHWPBC = MakeTimer(this, "TimerWPSHWPBC", 400);
  TimerWPSStatus = MakeTimer(this, "TimerWPSStatus", 200);
  TimerWPSTwoMin = MakeTimer(this, "TimerWPSTwoMin", 10000);
  TimerWPSNDISMediaDisconnected = MakeTimer(this, "TimerWPSNDISMediaDisconnected", 1000);
  // Each handler passes the form to a WPS engine function, which keeps its state in the form's WPS
  // members.
  TimerWPSHWPBC->OnTimer = [this](TObject*) { WpsHardwareButtonPoll(*this); };
  TimerWPSStatus->OnTimer = [this](TObject*) { WpsPoll(*this); };
  TimerWPSTwoMin->OnTimer = [this](TObject*) { WpsTwoMinutesOver(*this); };
  TimerWPSNDISMediaDisconnected->OnTimer = [this](TObject*) { WpsNoLinkCheck(*this); };

  // calloc gives a zeroed store and FreeCertStore releases it with std::free to match. A null
  // result throws, so a built editor always has a store.
  m_wapiCertStore.reset(static_cast<_WAPI_CERT_STORE*>(calloc(1, sizeof(_WAPI_CERT_STORE))));
  if (!m_wapiCertStore) throw std::bad_alloc();
  // The assignments after ResetEditor win over anything it sets in the same members.
  ResetEditor();
  m_nEapMethodSel = 0;
  m_nTunnelSel = 26;
  m_nTtlsTunnelSel = 72;
  m_nSessionResumptionSel = 1;
  m_bCacheUserInfoSel = 1;
  m_bForce8021X = 0;
  m_bNeedIdentity = m_bNeedPassword = m_bNeedClientCert = m_bNeedServerName = 0;
  m_bAddProfile = 0;
  // The scan buffer follows the system generation; an unbound export counts as new.
  m_nBssidListSize = VOWLAPI.VOWL_GetWinOS && VOWLAPI.VOWL_GetWinOS() < 7 ? VO_REPOSIT_SIZE_OLD_OS : VO_REPOSIT_SIZE;
  // The destructor frees the buffer with m_nBssidListSize, so that size must not change while the
  // buffer lives.
  m_pBssidList = VoScanBufferAlloc(m_nBssidListSize);
  memset(m_userIdentity, 0, sizeof(m_userIdentity));
  memset(m_asIdentity, 0, sizeof(m_asIdentity));
  m_nUserIdentityLen = m_nASIdentityLen = 0;
  m_nASManageIndex = -1;

  // Handlers are attached last, after every component and member they touch exists.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// The store is cleared through the library while m_wapiCertStore still owns it; the unique_ptr
// frees the memory only after this body ends.
TFormProfileEdit::~TFormProfileEdit() {
  if (VOWLAPI.VoCertMgr_ClearCert) VOWLAPI.VoCertMgr_ClearCert(m_wapiCertStore.get());
  VoScanBufferFree(m_pBssidList, m_nBssidListSize);
  m_pBssidList = nullptr;
  ReleasePACList();
}

// free(nullptr) does nothing and the pointer is nulled, so a second call has no effect.
void TFormProfileEdit::ReleasePACList() {
  free(m_pPACList);
  m_pPACList = nullptr;
}

void TFormProfileEdit::FormCreate(TObject* Sender) {
  TFormResource* r = FormResource;
  // The background is assigned before the base FormCreate runs.
  if (r && r->ImgProfileFormBG) ImgBackground->GetPicture()->Assign(r->ImgProfileFormBG->GetPicture());
  TFormBase::FormCreate(Sender);
  if (r) {
    // A button whose normal image is missing keeps its current images. Slot 1 is pressed and slot
    // 3 is disabled; the close button gets a null disabled image.
    auto slots = [](TVoImage* b, TImage* normal, TImage* down, TImage* disabled) {
      if (!normal) return;
      b->SetImage0(normal);
      b->SetImage(1, down);
      b->SetImage(3, disabled);
    };
    slots(SysBtnClose, r->ImgBtnProfileEditFormClose_Normal, r->ImgBtnProfileEditFormClose_Down, nullptr);
    slots(BtnProfileNext, r->ImgBtnProfileNext_Normal, r->ImgBtnProfileNext_Down, r->ImgBtnProfileNext_Disabled);
    slots(BtnProfileBack, r->ImgBtnProfileBack_Normal, r->ImgBtnProfileBack_Down, r->ImgBtnProfileBack_Disabled);
    slots(BtnProfileCancel, r->ImgBtnProfileCancel_Normal, r->ImgBtnProfileCancel_Down,
          r->ImgBtnProfileCancel_Diabled);
  }
  const CUISTR& t = ProfileEditTexts();
  lblCaptionText->SetText(t.STR_BtnHintProfile);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnProfileNext->SetHint(t.STR_BtnHintNext);
  BtnProfileBack->SetHint(t.STR_BtnHintBack);
  BtnProfileCancel->SetHint(t.STR_BtnHintCancel);
  // The hardware push-button timer runs for the program's life.
  if (!TimerWPSHWPBC->GetEnabled()) {
    // The interval is raised only on the first enabling; later calls leave a running timer as it
    // is.
    TimerWPSHWPBC->SetInterval(1000);
    TimerWPSHWPBC->SetEnabled(true);
  }
  // 0x10 stays when the export is unbound or the query returns FALSE.
  m_nWPSVersion = 0x10;
  if (VOWLAPI.VOWL_QueryWPSVersion) {
    ULONG version = 0;
    if (VOWLAPI.VOWL_QueryWPSVersion(&version))
      m_nWPSVersion = static_cast<int32_t>(version);
    else
      DebugPrint(1, "[Stelvon] VOWL_QueryWPSVersion() return FALSE\n");
  }
}

// Back starts disabled and Next enabled. The Security page opens unless editing or adding; then it
// is the WPS page when FormProfile's m_bStartWPS is 1, else the Wireless page.
void TFormProfileEdit::FormShow(TObject*) {
  BtnProfileBack->SetEnabled(false);
  BtnProfileNext->SetEnabled(true);
  TFrameBase* first = FrameProfileEditSecurity;
  if (m_bEditProfile || m_bAddProfile)
    first = FormProfile && FormProfile->m_bStartWPS == 1 ? static_cast<TFrameBase*>(FrameProfileEditWPS)
                                                          : FrameProfileEditWireless;
  ShowOnlyPage(pCurFrame, first);
}

// Only the status and no-link timers are stopped here; the push-button and two-minute timers are
// not touched.
void TFormProfileEdit::FormDestroy(TObject*) {
  TimerWPSStatus->SetEnabled(false);
  TimerWPSNDISMediaDisconnected->SetEnabled(false);
}

void TFormProfileEdit::SysBtnCloseClick(TObject*) {
  // WPS is disconnected only when the profile window started it, the Connect page is shown and the
  // library's WPS flag reads 1.
  if (FormProfile && FormProfile->m_bStartWPS == 1 && pCurFrame == FrameProfileEditWPSConnect) {
    BOOL flag = 0;
    VOWLAPI.VOWL_ReadWPSFlag(&flag);
    if (flag == 1) OnWpsDisconnect();
  }
  EndEditing();
}

void TFormProfileEdit::EndEditing() {
  if (FormProfile) {
    // Clearing m_bStartWPS keeps the next FormShow from opening on the WPS page.
    FormProfile->m_bStartWPS = 0;
    FormProfile->EnableOtherForms();
  }
  Close();
}

// ---------------------------------------------------------------------------------------
// Next and Back
// ---------------------------------------------------------------------------------------
void TFormProfileEdit::BtnProfileNextClick(TObject*) {
  // Each shown page has its own Next step; a page not listed does nothing.
  TFrameBase* p = pCurFrame;
  if (p == FrameProfileEditWireless) NextFromWirelessPage();
  else if (p == FrameProfileEditSecurity) NextFromSecurityPage();
  else if (p == FrameProfileEditKey) NextFromKeyPage();
  else if (p == FrameProfileEdit8021X) NextFrom8021XPage();
  else if (p == FrameProfileEditClientCert) NextFromClientCertPage();
  else if (p == FrameProfileEditServerCert) NextFromServerCertPage();
  else if (p == FrameProfileEditEAPFast) NextFromEAPFastPage();
  else if (p == FrameProfileEditWAPICert) NextFromWAPICertPage();
  else if (p == FrameProfileEditSSO) NextFromSSOPage();
  else if (p == FrameProfileEditAdvanced) NextFromAdvancedPage();
  else if (p == FrameProfileEditWPS) NextFromWPSPage();
  else if (p == FrameProfileEditWPSPin) NextFromWPSPinPage();
  else if (p == FrameProfileEditWPSProfile) NextFromWPSProfilePage();
  else if (p == FrameProfileEditExtregWPSProfile) NextFromExtregWPSProfilePage();
  else if (p == FrameProfileEditWPSConnect) NextFromWPSConnectPage();
}

void TFormProfileEdit::BtnProfileBackClick(TObject*) {
  // The Wireless and WPS pages have no Back step, so Back does nothing on them.
  TFrameBase* p = pCurFrame;
  if (p == FrameProfileEditSecurity) BackFromSecurityPage();
  else if (p == FrameProfileEditKey) BackFromKeyPage();
  else if (p == FrameProfileEdit8021X) BackFrom8021XPage();
  else if (p == FrameProfileEditClientCert) BackFromClientCertPage();
  else if (p == FrameProfileEditServerCert) BackFromServerCertPage();
  else if (p == FrameProfileEditEAPFast) BackFromEAPFastPage();
  else if (p == FrameProfileEditWAPICert) BackFromWAPICertPage();
  else if (p == FrameProfileEditSSO) BackFromSSOPage();
  else if (p == FrameProfileEditAdvanced) BackFromAdvancedPage();
  else if (p == FrameProfileEditWPSPin) BackFromWPSPinPage();
  else if (p == FrameProfileEditWPSProfile) BackFromWPSProfilePage();
  else if (p == FrameProfileEditExtregWPSProfile) BackFromExtregWPSProfilePage();
  else if (p == FrameProfileEditWPSConnect) BackFromWPSConnectPage();
}

void TFormProfileEdit::ShowPage(TFrameBase* page, int back) {
  // When the switch fails, Back keeps its state.
  if (!ShowOnlyPage(pCurFrame, page)) return;
  // back below 0 leaves Back as it is, 0 disables it and any other value enables it:
  // ShowPage(FrameProfileEditKey, 1) enables it.
  if (back >= 0) BtnProfileBack->SetEnabled(back != 0);
}

// ---------------------------------------------------------------------------------------
// WPS
// ---------------------------------------------------------------------------------------
// Reached on the user-interface thread: the main window handles the posted callback code.
void TFormProfileEdit::OnWpsEapStatus(int nStatus) { WpsEapStatus(*this, nStatus); }

// Forwards to the engine; SysBtnCloseClick calls it when closing during a WPS connection.
void TFormProfileEdit::OnWpsDisconnect() { WpsDisconnect(*this); }
