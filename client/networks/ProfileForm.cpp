// TFormProfile: the profile list window, its buttons and the default names.
#include "ProfileForm.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AboutForm.h"
#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "ExtendedAPForm.h"
#include "LinkInfoForm.h"
#include "MFPTestForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "ProfileEditWPSPages.h"
#include "ResourceForm.h"
#include "Setting80211nForm.h"
#include "SiteSurveyForm.h"
#include "VoDebug.h"
#include "winapi_ext.h"

TFormProfile* FormProfile = nullptr;

namespace {

TVoImage* MakeButton(TFormProfile* owner, const char* name, int left, int top) {
  return NewImageButton(owner, owner, name, left, top);
}

void SetEnabledIfDiffers(TControl* c, bool enabled) {
  if (c && c->GetEnabled() != enabled) c->SetEnabled(enabled);
}

std::string SsidOf(const WLANPROFILE& p) {
  const size_t n = std::min<size_t>(p.SSID.SsidLength, sizeof p.SSID.Ssid);
  const char* s = reinterpret_cast<const char*>(p.SSID.Ssid);
  return std::string(s, strnlen(s, n));
}

std::string NameOf(const WLANPROFILE& p) { return std::string(p.strProfileName, strnlen(p.strProfileName, 128)); }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The link status the window's timer and Delete read.
WLAN_STATUS QueryLink() { return QueryLinkStatus({1}); }

std::string LinkSsid(const WLAN_STATUS& st) {
  return std::string(reinterpret_cast<const char*>(st.ssid), std::min<size_t>(st.ssidLength, sizeof st.ssid));
}

bool AllZero(const UCHAR* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

std::string TextAt(const std::vector<std::string>& table, ULONG index) {
  return index < table.size() ? table[index] : table.empty() ? std::string() : table[0];
}

// The library cannot read its stored profiles now.
constexpr const char* kProfilesUnread = "The stored profiles cannot be read now.";
constexpr const char* kProfilesUnreadLastShown = "The stored profiles cannot be read now: the list is as last read.";

}  // namespace

uint32_t ProfileNameNumber(const char* text) {
  const char* p = text;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t v = 0;
  bool digits = false, over = false;
  for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
    digits = true;
    if (!over && (v = v * 10 + static_cast<uint64_t>(*p - '0')) > UINT32_MAX) over = true;
  }
  if (!digits) return 0;
  if (over) return UINT32_MAX;
  // A negative number wraps as the library's unsigned reading does.
  return negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

std::string ProfileAuthCaption(const std::string& text, bool activeProfile) {
  if (!activeProfile || text.size() <= 16) return text;
  char buf[32];
  snprintf(buf, sizeof buf, "%s..", text.substr(0, 16).c_str());
  return buf;
}

// ---------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------
TFormProfile::TFormProfile(TComponent* AOwner) : TFormBase(AOwner) {
  SetText("Profile");
  SetClientWidth(408);
  SetClientHeight(380);
  const CUISTR& t = MainTexts();

  m_pProfileList.reserve(64);
  // A single zero-filled profile record, released with free in the destructor; m_actionProfile
  // only points at it and does not own it.
  m_pProfileBuffer = static_cast<WLANPROFILE*>(calloc(1, sizeof(WLANPROFILE)));
  m_actionProfile = {actionTypeProfile, m_pProfileBuffer};
  m_NetworkTypeText = {t.STR_ADHOC, t.STR_INFRA, t.STR_AUTO};
  // The table is indexed by the raw enumAuthenMode value (see lvProfileListSelectItem), so each
  // text sits at its mode's number and empty strings fill numbers with no text; m_EncryText is
  // indexed the same way by enumEncryStatus.
  m_AuthText = {t.STR_OPENSYSTEM, t.STR_SHARED, "", t.STR_WPA, t.STR_WPAPSK, t.STR_WPANONE, t.STR_WPA2, t.STR_WPA2PSK,
                "", "", t.STR_WAPIPSK, t.STR_WAPICA, "", t.STR_CCKM, t.STR_BtnHintCCX};
  m_EncryText = {t.STR_WEP, t.STR_NONE, "", "", t.STR_TKIP, "", t.STR_AES, "", "", t.STR_SMS4, t.STR_TKIP_MFP,
                 t.STR_AES_MFP};

  // Buttons are created here but get their pictures and hints only in FormCreate; each OnClick
  // forwards to the matching handler below.
  SysBtnClose = MakeButton(this, "SysBtnClose", 372, 16);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  BtnProfileAdd = MakeButton(this, "BtnProfileAdd", 8, 20);
  BtnProfileAdd->OnClick = [this](TObject* s) { BtnProfileAddClick(s); };
  BtnProfileDelete = MakeButton(this, "BtnProfileDelete", 33, 20);
  BtnProfileDelete->OnClick = [this](TObject* s) { BtnProfileDeleteClick(s); };
  BtnProfileEdit = MakeButton(this, "BtnProfileEdit", 58, 20);
  BtnProfileEdit->OnClick = [this](TObject* s) { BtnProfileEditClick(s); };
  BtnProfileImport = MakeButton(this, "BtnProfileImport", 83, 20);
  BtnProfileImport->OnClick = [this](TObject* s) { BtnProfileImportClick(s); };
  BtnProfileExport = MakeButton(this, "BtnProfileExport", 108, 20);
  BtnProfileExport->OnClick = [this](TObject* s) { BtnProfileExportClick(s); };
  BtnProfileWPS = MakeButton(this, "BtnProfileWPS", 133, 20);
  BtnProfileWPS->OnClick = [this](TObject* s) { BtnProfileWPSClick(s); };
  BtnProfileActivate = MakeButton(this, "BtnProfileActivate", 343, 265);
  BtnProfileActivate->OnClick = [this](TObject* s) { BtnProfileActivateClick(s); };

  ImageProfileList = new TImageList(this);
  ImageProfileList->SetName("ImageProfileList");
  lvProfileList = new TListView(this);
  lvProfileList->SetName("lvProfileList");
  lvProfileList->SetParent(this);
  // Report view with hidden headers and whole-row selection; the five columns below hold the
  // status picture, name, SSID, a secured picture and a network type picture.
  lvProfileList->SetBounds(12, 55, 376, 101);
  lvProfileList->SetViewStyle(vsReport);
  lvProfileList->SetReadOnly(true);
  lvProfileList->SetRowSelect(true);
  lvProfileList->SetShowColumnHeaders(false);
  lvProfileList->SetBorderStyle(bsNone);
  lvProfileList->SetColor(static_cast<TColor>(0xF9F3E8));
  lvProfileList->SetSmallImages(ImageProfileList);
  lvProfileList->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) { lvProfileListSelectItem(s, i, sel); };
  // Column 0 has no caption and shows the row's status picture; columns 3 and 4 show only the
  // sub-item pictures that RefreshProfileList sets.
  const int widths[] = {20, 80, 200, 25, 30};
  const std::string captions[] = {"", t.STR_PROFILE_NAME, t.STR_SSID, t.STR_AUTHENTICATION, t.STR_NETWORK_TYPE};
  for (int i = 0; i < 5; ++i) {
    TListColumn* c = lvProfileList->GetColumns()->Add();
    c->SetWidth(widths[i]);
    c->SetCaption(captions[i]);
  }

  grpProfileInfo = NewPageGroup(this, this, "grpProfileInfo", 12, 176, 325, 114, t.STR_PROFILE_INFORMATION);
  lblProfileNameText = NewInfoLabel(this, grpProfileInfo, "lblProfileNameText", 8, 18, 0);
  lblSSIDText = NewInfoLabel(this, grpProfileInfo, "lblSSIDText", 8, 42, 0);
  lblAuthenticationText = NewInfoLabel(this, grpProfileInfo, "lblAuthenticationText", 8, 66, 0);
  lblEncryptionText = NewInfoLabel(this, grpProfileInfo, "lblEncryptionText", 8, 90, 0);
  lblProfileName = NewInfoLabel(this, grpProfileInfo, "lblProfileName", 110, 18, 200);
  lblSSID = NewInfoLabel(this, grpProfileInfo, "lblSSID", 110, 42, 200);
  lblAuthentication = NewInfoLabel(this, grpProfileInfo, "lblAuthentication", 110, 66, 200);
  lblEncryption = NewInfoLabel(this, grpProfileInfo, "lblEncryption", 110, 90, 200);
  // Stays empty while the store can be read; RefreshProfileList fills it only when the library
  // reports the store unread.
  lblStoreState = NewInfoLabel(this, this, "lblStoreState", 12, 159, 376);
  lblStoreState->SetText("");
  lblProfileNameText->SetText(t.STR_PROFILE_NAME);
  lblSSIDText->SetText(t.STR_SSID);
  lblAuthenticationText->SetText(t.STR_AUTHENTICATION);
  lblEncryptionText->SetText(t.STR_ENCRYPTION);

  TimerProfile = new TTimer(this);
  TimerProfile->SetName("TimerProfile");
  TimerProfile->SetEnabled(false);
  // Every 3000 ms the tick updates the active row's picture; the timer starts disabled, is enabled
  // in FormCreate and FormShow, and is stopped by the close button.
  TimerProfile->SetInterval(3000);
  TimerProfile->OnTimer = [this](TObject* s) { TimerProfileTimer(s); };
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetName("SaveDialog");
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName("OpenDialog");
  // Both dialogs get the same options, the save dialog through its TOpenDialog base.
  for (TOpenDialog* d : {static_cast<TOpenDialog*>(SaveDialog), OpenDialog})
    d->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};

  // FormCreate runs once to set pictures and hints; FormShow rereads the list each time the window
  // appears.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormProfile::~TFormProfile() {
  // The buffer came from calloc, so it is released with free; m_actionProfile still holds the
  // pointer and must not be used after this.
  free(m_pProfileBuffer);
  m_pProfileBuffer = nullptr;
}

// True only when the user is not an administrator and the library also does not let standard users
// set profiles; Activate is never disabled by it.
bool TFormProfile::RightsRefused() const {
  return VOWLAPI.VOWL_DetectUserAdmin() == 0 && VOWLAPI.VOWL_IsAllowStandardUserSetProfile() == 0;
}

void TFormProfile::FormCreate(TObject* Sender) {
  // FormResource may be null; then the buttons and list get no pictures, but the base FormCreate
  // and the hints still run.
  if (TFormResource* r = FormResource) {
    if (r->ImgProfileFormBG) ImgBackground->GetPicture()->Assign(r->ImgProfileFormBG->GetPicture());
    SetImageButtonSlots(SysBtnClose, r->ImgBtnProfileFormClose_Normal, r->ImgBtnProfileFormClose_Down, nullptr);
    SetImageButtonSlots(BtnProfileAdd, r->ImgBtnProfileAdd_Normal, r->ImgBtnProfileAdd_Down, r->ImgBtnProfileAdd_Disabled);
    SetImageButtonSlots(BtnProfileDelete, r->ImgBtnProfileDelete_Normal, r->ImgBtnProfileDelete_Down,
                        r->ImgBtnProfileDelete_Disabled);
    SetImageButtonSlots(BtnProfileEdit, r->ImgBtnProfileEdit_Normal, r->ImgBtnProfileEdit_Down, r->ImgBtnProfileEdit_Disabled);
    SetImageButtonSlots(BtnProfileImport, r->ImgBtnProfileImport_Normal, r->ImgBtnProfileImport_Down,
                        r->ImgBtnProfileImport_Disabled);
    SetImageButtonSlots(BtnProfileExport, r->ImgBtnProfileExport_Normal, r->ImgBtnProfileExport_Down,
                        r->ImgBtnProfileExport_Disabled);
    SetImageButtonSlots(BtnProfileActivate, r->ImgBtnProfileActivate_Normal, r->ImgBtnProfileActivate_Down,
                        r->ImgBtnProfileActivate_Disabled);
    SetImageButtonSlots(BtnProfileWPS, r->ImgBtnProfileWPS_Normal, r->ImgBtnProfileWPS_Down, r->ImgBtnProfileWPS_Disabled);
    // Pictures 0 to 6 of the rows: connected, not connected, secured, two unused, ad hoc,
    // infrastructure (the site survey's pictures).
    TImage* icons[] = {r->ImgSiteSurveyActive,   r->ImgSiteSurveyActiveDisabled, r->ImgSiteSurveySecurity,
                       r->ImgSiteSurveySecurity, r->ImgSiteSurveySecurity,       r->ImgSiteSurveyAdHoc,
                       r->ImgSiteSurveyInfrastructure};
    // A missing picture is skipped without a placeholder, so every picture after it lands one
    // index lower in the image list.
    for (TImage* i : icons)
      if (i && i->GetPicture()->GetGraphic()) ImageProfileList->AddGraphic(i->GetPicture()->GetGraphic());
  }
  TFormBase::FormCreate(Sender);
  const CUISTR& t = MainTexts();
  lblCaptionText->SetText(t.STR_PROFILE_LIST);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnProfileAdd->SetHint(t.STR_BtnHintAdd);
  BtnProfileDelete->SetHint(t.STR_BtnHintDelete);
  BtnProfileEdit->SetHint(t.STR_BtnHintEdit);
  BtnProfileImport->SetHint(t.STR_BtnHintImport);
  BtnProfileExport->SetHint(t.STR_BtnHintExport);
  BtnProfileActivate->SetHint(t.STR_BtnHintActivate);
  BtnProfileWPS->SetHint(t.STR_BtnHintWPS);
  // Without rights the six buttons that change the store are disabled; Activate and Close stay
  // usable.
  if (RightsRefused())
    for (TVoImage* b : {BtnProfileAdd, BtnProfileDelete, BtnProfileEdit, BtnProfileImport, BtnProfileExport,
                        BtnProfileWPS})
      b->SetEnabled(false);
  TimerProfile->SetEnabled(true);
}

void TFormProfile::FormShow(TObject*) {
  // The timer is restarted on every show because the close button stops it, and the list is then
  // reread from the library.
  TimerProfile->SetEnabled(true);
  RefreshProfileList();
}

void TFormProfile::SysBtnCloseClick(TObject*) {
  // Stopping the timer first keeps its 3-second tick from running while the window is closed.
  TimerProfile->SetEnabled(false);
  Close();
}

// ---------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------
std::vector<WLANPROFILE> TFormProfile::ReadStoredProfiles(bool* unread) {
  // Reads in two calls: a null buffer asks for the count, then a zeroed vector of that size is
  // filled. An unread store sets *unread and returns empty; a count of zero or less returns empty
  // with *unread false.
  if (unread) *unread = false;
  // Two attempts: a buffer-too-small reply means the list grew between the calls, so the count is
  // read again; a second such reply ends in an empty result.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int count = 0;
    if (VOWLAPI.VOWL_ReadProfileList(nullptr, &count) == VOWL_ERROR_STORE_UNREAD) {
      if (unread) *unread = true;
      return {};
    }
    if (count <= 0) return {};
    std::vector<WLANPROFILE> profiles(static_cast<size_t>(count));
    memset(profiles.data(), 0, profiles.size() * sizeof(WLANPROFILE));
    int returned = count;
    const int r = VOWLAPI.VOWL_ReadProfileList(profiles.data(), &returned);
    if (r == VOWL_ERROR_STORE_UNREAD) {
      if (unread) *unread = true;
      return {};
    }
    if (r == VOWL_ERROR_BUFFER_TOO_SMALL) {
      // A profile was added between the two calls: read again once.
      DebugPrint(3, "[Stelvon] TFormProfile: the profile list grew while it was read\n");
      continue;
    }
    // Only records the library says it filled and that fit the room are used.
    profiles.resize(static_cast<size_t>(std::max(0, std::min(count, returned))));
    // Forces a terminator into every name, so later strnlen and string uses stay inside the
    // record.
    for (WLANPROFILE& p : profiles) p.strProfileName[sizeof p.strProfileName - 1] = 0;
    return profiles;
  }
  DebugPrint(1, "[Stelvon] TFormProfile: the profile list could not be read\n");
  return {};
}

void TFormProfile::SetButtons(bool hasProfiles) {
  for (TVoImage* b : {BtnProfileDelete, BtnProfileEdit, BtnProfileActivate, BtnProfileExport})
    SetEnabledIfDiffers(b, hasProfiles);
}

void TFormProfile::ClearDetails() {
  for (TLabel* l : {lblProfileName, lblSSID, lblAuthentication, lblEncryption}) {
    l->SetText("");
    l->SetHint("");
  }
}

// Rebuilds m_pProfileList and the rows from the stored profiles, rereads the active name and sets
// the buttons. It then selects the active row or the first one, which fills the detail labels
// through lvProfileListSelectItem.
void TFormProfile::RefreshProfileList() {
  bool unread = false;
  const std::vector<WLANPROFILE> profiles = ReadStoredProfiles(&unread);
  if (unread) {
    // The library cannot read its stored profiles now: nothing is listed that is not stored.
    // The rows read last stay (they are what was stored then), and the window says so; the
    // next refresh reads again.
    DebugPrint(1, "[Stelvon] TFormProfile: the stored profiles cannot be read now\n");
    lblStoreState->SetText(m_pProfileList.empty() ? kProfilesUnread : kProfilesUnreadLastShown);
    // The active name as the library holds it: a name none of the kept rows has is let go
    // (an activation the library refused meanwhile), as a full refresh does.
    char active[128] = {};
    // The buffer starts as the current name and is cut to 127 chars afterwards, whatever the
    // library wrote into it.
    lstrcpynA(active, m_strProfile.c_str(), sizeof active);
    VOWLAPI.VOWL_ReadActiveProfileName(active);
    active[127] = 0;
    m_strProfile = active;
    if (std::none_of(m_pProfileList.begin(), m_pProfileList.end(),
                     [&](const auto& item) { return EqualNoCase(item->strName, m_strProfile); }))
      m_strProfile.clear();
    return;
  }
  lblStoreState->SetText("");
  // The old items move to previous and live until the rows are cleared, because each row's Data
  // points into them; freeing them before rows->Clear would leave rows pointing at freed items.
  std::vector<std::unique_ptr<_PROFILE_LIST_EX>> previous = std::move(m_pProfileList);
  m_pProfileList.clear();
  char name[128] = {};
  lstrcpynA(name, m_strProfile.c_str(), sizeof name);
  VOWLAPI.VOWL_ReadActiveProfileName(name);
  name[127] = 0;
  m_strProfile = name;

  int matched = -1;
  for (const WLANPROFILE& p : profiles) {
    auto item = std::make_unique<_PROFILE_LIST_EX>();
    item->strName = NameOf(p);
    char id[16];
    snprintf(id, sizeof id, "%d", static_cast<int>(p.nProfileID));
    item->strID = id;
    item->strSSID = SsidOf(p);
    // A profile counts as secured unless it is open with encryption disabled; open with WEP counts
    // as secured.
    item->bSecured = (p.enumAuthenMode == Ndis802_11AuthModeOpen && p.enumEncryStatus == Ndis802_11EncryptionDisabled)
                         ? 0 : 1;
    item->nNetworkType = static_cast<int32_t>(p.enumNetworkType);
    // 1 marks the row whose name matches the library's active name, ignoring case, and -1 marks
    // every other row; the timer later turns 1 into 0 when the link is up. If two names differ
    // only in case, matched ends on the last of them.
    item->nStatus = EqualNoCase(item->strName, m_strProfile) ? 1 : -1;
    if (item->nStatus == 1) matched = static_cast<int>(m_pProfileList.size());
    m_pProfileList.push_back(std::move(item));
  }
  if (profiles.empty()) {
    SetButtons(false);
  } else {
    // An active name that no stored profile carries is cleared, which also stops the timer at its
    // first check.
    if (matched < 0) m_strProfile.clear();
    SetButtons(true);
  }
  // This check leaves WPS alone: FormCreate disabled it once, and nothing in the refresh enables
  // it again.
  if (RightsRefused())
    for (TVoImage* b : {BtnProfileAdd, BtnProfileDelete, BtnProfileEdit, BtnProfileImport, BtnProfileExport})
      SetEnabledIfDiffers(b, false);

  // The rows.
  TListItems* rows = lvProfileList->GetItems();
  rows->Clear();
  previous.clear();
  int select = -1;
  for (size_t i = 0; i < m_pProfileList.size(); ++i) {
    _PROFILE_LIST_EX* item = m_pProfileList[i].get();
    TListItem* row = rows->Add();
    row->SetCaption("");
    // Status -1 shows no picture, 0 shows the connected picture, and any other value (1 after a
    // refresh) shows the not-connected picture.
    row->SetImageIndex(item->nStatus == -1 ? -1 : item->nStatus == 0 ? ProfileIconConnected : ProfileIconNotConnected);
    row->GetSubItems()->Add(item->strName);
    row->GetSubItems()->Add(item->strSSID);
    row->GetSubItems()->Add("");
    row->SetSubItemImage(2, item->bSecured == 1 ? ProfileIconSecured : -1);
    row->GetSubItems()->Add("");
    // Network type 1 shows the infrastructure picture; every other value, 0 included, shows ad
    // hoc.
    row->SetSubItemImage(3, item->nNetworkType == 1 ? ProfileIconInfrastructure : ProfileIconAdhoc);
    row->SetData(item);
    // Keeps the last row that has a status, which after a refresh is the active profile's row.
    if (item->nStatus != -1) select = static_cast<int>(i);
  }
  if (rows->GetCount() > 0) {
    // A row that is already selected gets the handler called directly so its details are reread;
    // otherwise selecting it goes through OnSelectItem. With no rows the details are blanked.
    TListItem* row = rows->GetItem(select >= 0 ? select : 0);
    if (row->GetSelected()) lvProfileListSelectItem(lvProfileList, row, true);
    else row->SetSelected(true);
  } else {
    ClearDetails();
  }
}

// Rereads the chosen profile from the library by name rather than using the cached item, fills the
// four labels, then decides whether Activate and Edit are usable. A deselection or a row without
// Data does nothing.
void TFormProfile::lvProfileListSelectItem(TObject*, TListItem* Item, bool Selected) {
  if (!Selected || !Item || !Item->GetData()) return;
  const auto* item = static_cast<const _PROFILE_LIST_EX*>(Item->GetData());
  char active[128];
  // Only whether some profile is active matters here: a non-empty name shortens the authentication
  // caption.
  ReadActiveProfileName(active);
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  char name[128] = {};
  lstrcpynA(name, item->strName.c_str(), sizeof name);
  // p was zeroed first, so any field the read does not set reads as 0; the name handed over is cut
  // to 127 chars.
  VOWLAPI.VOWL_ReadProfileData(&p, name);

  lblProfileName->SetText(item->strName);
  lblProfileName->SetHint(item->strName);
  const std::string ssid = SsidOf(p);
  lblSSID->SetText(ssid);
  lblSSID->SetHint(ssid);
  const std::string auth = TextAt(m_AuthText, p.enumAuthenMode);
  lblAuthentication->SetText(ProfileAuthCaption(auth, active[0] != 0));
  lblAuthentication->SetHint(auth);
  const std::string enc = TextAt(m_EncryText, p.enumEncryStatus);
  lblEncryption->SetText(enc);
  lblEncryption->SetHint(enc);

  const int os = VOWLAPI.VOWL_GetWinOS();
  // With an OS value of 12 or more and a nonzero operation mode, a network type 0 profile can be
  // neither activated nor edited, and the rest of the checks are skipped.
  if (os >= 12 && VOWLAPI.VOWL_QueryOPMode() != 0 && p.enumNetworkType == 0) {
    SetEnabledIfDiffers(BtnProfileActivate, false);
    SetEnabledIfDiffers(BtnProfileEdit, false);
    return;
  }
  SetEnabledIfDiffers(BtnProfileActivate, true);
  const ULONG a = p.enumAuthenMode;
  // Values 3, 4, 6, 7, 10 and 11 are the positions of STR_WPA, STR_WPAPSK, STR_WPA2, STR_WPA2PSK,
  // STR_WAPIPSK and STR_WAPICA in m_AuthText; open WEP with b8021X set also counts.
  const bool needsWpa = a == 3 || a == 4 || a == 6 || a == 7 || a == 10 || a == 11 ||
                        (a == Ndis802_11AuthModeOpen && p.enumEncryStatus == Ndis802_11WEPEnabled && p.b8021X == 1);
  // Edit stays off without rights. It is also off for a type 1 profile needing those modes when
  // the library reports no WPA support and the OS value is below 10; otherwise it is enabled.
  if (RightsRefused())
    SetEnabledIfDiffers(BtnProfileEdit, false);
  else if (VOWLAPI.VOWL_IsWpaCapable() == 0 && os < 10 && p.enumNetworkType == 1 && needsWpa)
    SetEnabledIfDiffers(BtnProfileEdit, false);
  else
    SetEnabledIfDiffers(BtnProfileEdit, true);
}

// ---------------------------------------------------------------------------------------
// The connection state of the active profile
// ---------------------------------------------------------------------------------------
void TFormProfile::TimerProfileTimer(TObject*) {
  // Each tick works only on the row named by m_strProfile, matched here with exact case; without
  // such a row nothing changes.
  if (m_strProfile.empty()) return;
  int index = -1;
  for (size_t i = 0; i < m_pProfileList.size(); ++i)
    if (m_pProfileList[i]->strName == m_strProfile) {
      index = static_cast<int>(i);
      break;
    }
  if (index < 0) return;
  const _PROFILE_LIST_EX* item = m_pProfileList[static_cast<size_t>(index)].get();
  const WLAN_STATUS st = QueryLink();
  char active[128];
  ReadActiveProfileName(active);
  // When the library's active name is this row's name, a set WPS flag marks the profile active.
  // When another profile is active the pictures are left alone, and with no active name the
  // picture is still updated.
  if (item->strName == active) {
    BOOL wps = FALSE;
    VOWLAPI.VOWL_ReadWPSFlag(&wps);
    if (wps == 1) m_bActiveProfile = 1;
  } else if (active[0]) {
    return;
  }
  // Defaults to 1, not connected. It becomes 0 only when the link reports connected with a nonzero
  // BSSID, m_bActiveProfile is set, and the profile's SSID is empty or equals the link's.
  int state = 1;
  if (st.status == VoStatus_Connected && !AllZero(st.bssid, sizeof st.bssid) && m_bActiveProfile) {
    const std::string linkSsid = LinkSsid(st);
    if (item->strSSID.empty() || item->strSSID == linkSsid) {
      WLANPROFILE p;
      memset(&p, 0, sizeof p);
      char name[128] = {};
      lstrcpynA(name, item->strName.c_str(), sizeof name);
      VOWLAPI.VOWL_ReadProfileData(&p, name);
      state = 0;
      // For a type 0 profile, the channel of its stored frequency must also equal the link's. Both
      // are compared as decimal text, so channel 6 against 6 gives 0 and 6 against 11 gives 1.
      if (p.enumNetworkType == 0) {
        char a[16], b[16];
        snprintf(a, sizeof a, "%d", VOWLAPI.VOWL_FrequencyToChannel(static_cast<ULONG>(p.lFreq)));
        snprintf(b, sizeof b, "%d", VOWLAPI.VOWL_FrequencyToChannel(st.frequency));
        state = strcmp(a, b) == 0 ? 0 : 1;
      }
    }
  }
  MarkActiveItem(index, state);
}

void TFormProfile::MarkActiveItem(int index, int state) {
  // With an OS value of 10 or more the pictures change only when the library's bActiveProfileIcon
  // is 1; otherwise rows and statuses stay as they are.
  if (VOWLAPI.VOWL_GetWinOS() >= 10 && VOWLAPI.bActiveProfileIcon != 1) return;
  TListItems* rows = lvProfileList->GetItems();
  // Every status and row picture is reset before one row is marked, so at most one row shows a
  // status picture; an out-of-range index leaves all rows blank.
  for (auto& item : m_pProfileList) item->nStatus = -1;
  for (int i = 0; i < rows->GetCount(); ++i) {
    rows->GetItem(i)->SetCaption("");
    rows->GetItem(i)->SetImageIndex(-1);
  }
  if (index < 0 || index >= rows->GetCount() || static_cast<size_t>(index) >= m_pProfileList.size()) return;
  m_pProfileList[static_cast<size_t>(index)]->nStatus = state;
  rows->GetItem(index)->SetImageIndex(state == 0 ? ProfileIconConnected : ProfileIconNotConnected);
}

// ---------------------------------------------------------------------------------------
// Default names and identifiers
// ---------------------------------------------------------------------------------------
void TFormProfile::MakeDefaultProfileID(std::string& id) {
  // The ID is "0" for an empty list or an OS value of 10 or more; otherwise it is the library's
  // next ID when that is non-empty.
  id = "0";
  if (lvProfileList->GetItems()->GetCount() == 0) return;
  if (VOWLAPI.VOWL_GetWinOS() >= 10) return;
  char buf[128] = {};
  VOWLAPI.VOWL_GetNextProfileID(buf);
  buf[127] = 0;
  if (buf[0]) id = buf;
}

void TFormProfile::MakeDefaultProfileName(std::string& name) {
  const CUISTR& t = MainTexts();
  const std::vector<WLANPROFILE> profiles = ReadStoredProfiles();
  // An empty store and an unreadable one both give the fixed default name, since
  // ReadStoredProfiles returns empty in both cases.
  if (profiles.empty()) {
    name = t.STR_PROF_DEFAULT;
    return;
  }
  // Names are told apart without regard to case, as the editor's Add and the library's
  // duplicate check do: "prof1" counts as PROF1, and the name given is one no stored
  // profile has in any case.
  uint32_t top = 0;
  const std::string& prefix = t.STR_PROF;
  if (!prefix.empty())
    for (const WLANPROFILE& p : profiles) {
      const std::string n = NameOf(p);
      if (n.size() < prefix.size() || !EqualNoCase(n.substr(0, prefix.size()), prefix)) continue;
      // Example with prefix "Prof": stored "Prof3", "PROF10" and "Other" give top 10, so the first
      // name tried is "Prof11"; a name of "Prof" alone adds 0.
      top = std::max(top, ProfileNameNumber(n.c_str() + prefix.size()));
    }
  // If top is UINT32_MAX the unsigned sum wraps, and the first name tried ends in 0.
  uint32_t number = top + 1u;
  // Up to 64 names are checked with the library's duplicate test, and the 65th is returned
  // unchecked. An empty prefix starts at "1".
  for (int tries = 0;; ++tries, ++number) {
    char buf[160];
    snprintf(buf, sizeof buf, "%s%u", prefix.c_str(), static_cast<unsigned>(number));
    name = buf;
    char stored[128] = {};
    // The duplicate check sees the name cut to 127 chars, while name keeps the full text.
    lstrcpynA(stored, name.c_str(), sizeof stored);
    if (tries >= 64 || VOWLAPI.VOWL_CheckDuplicatedProfileName(stored) != VOWL_ERROR_PROFILE_EXIST) return;
  }
}

// ---------------------------------------------------------------------------------------
// The other windows while the editor is open
// ---------------------------------------------------------------------------------------
namespace {
// The list includes this window and the main one; callers skip entries that are still null.
std::vector<TForm*> EditorBlockedForms() {
  return {FormSiteSurvey, FormAdvanced, FormProfile, FormMain, FormExtendedAP, FormAbout, FormLinkInfo,
          FormMFPTest,    Form80211nSetting};
}
}  // namespace

// The editor holds the windows it disabled: to the desktop it is their modal window.
void TFormProfile::DisableOtherForms() {
  // Only forms whose state differs are touched, and then the editor is told it holds them;
  // EnableOtherForms undoes both steps in the same order.
  for (TForm* f : EditorBlockedForms())
    if (f && f->GetEnabled()) f->SetEnabled(false);
  if (FormProfileEdit) FormProfileEdit->SetHoldsOthers(true);
}

void TFormProfile::EnableOtherForms() {
  for (TForm* f : EditorBlockedForms())
    if (f && !f->GetEnabled()) f->SetEnabled(true);
  if (FormProfileEdit) FormProfileEdit->SetHoldsOthers(false);
}

// ---------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------
void TFormProfile::BtnProfileAddClick(TObject*) {
  // Without the editor the button does nothing. The ID and name are made before NewProfile so the
  // editor starts with them; m_bStartWPS 0 marks a plain add, unlike the WPS button.
  if (!FormProfileEdit) return;
  std::string id, name;
  MakeDefaultProfileID(id);
  MakeDefaultProfileName(name);
  FormProfileEdit->NewProfile(name, id);
  FormProfileEdit->m_bAddProfile = 1;
  m_bStartWPS = 0;
  // The editor opens at this window's position.
  FormProfileEdit->SetTop(GetTop());
  FormProfileEdit->SetLeft(GetLeft());
  DisableOtherForms();  // first: the editor maps once, as the dialog of the windows it holds
  FormProfileEdit->Show();
}

void TFormProfile::BtnProfileEditClick(TObject*) {
  m_bStartWPS = 0;
  TListItem* sel = lvProfileList->GetSelected();
  int index = sel ? sel->GetIndex() : -1;
  // Edit is skipped without a message when VOWL_IsZeroConfig returns 2 on an OS value below 10, or
  // when VOWL_CheckMSConfigService returns 0 on 10 or more.
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    if (VOWLAPI.VOWL_IsZeroConfig() == 2) return;
  } else if (VOWLAPI.VOWL_CheckMSConfigService() == 0) {
    return;
  }
  // With no selection a single row is edited anyway; with several rows the user is asked to select
  // one.
  if (index < 0) {
    if (lvProfileList->GetItems()->GetCount() != 1) {
      ShowMessageBox(MainTexts().STR_NOSELECTEDITEM);
      return;
    }
    index = 0;
  }
  auto* item = static_cast<_PROFILE_LIST_EX*>(lvProfileList->GetItems()->GetItem(index)->GetData());
  if (!item || !FormProfileEdit) return;
  TFormProfileEdit* e = FormProfileEdit;
  // The editor is reset before its fields are set, and the stored profile is loaded before it is
  // put into the pages; m_strOldProfileName keeps the name the edit started from.
  e->ResetEditor();
  e->m_strProfileName = item->strName;
  e->m_strOldProfileName = item->strName;
  e->m_strProfileID = item->strID;
  e->m_bEditProfile = 1;
  e->LoadStoredProfile();
  e->LoadProfileIntoPages();
  e->m_bAddProfile = 0;
  e->SetTop(GetTop());
  e->SetLeft(GetLeft());
  DisableOtherForms();  // first: the editor maps once, as the dialog of the windows it holds
  e->Show();
}

void TFormProfile::BtnProfileWPSClick(TObject*) {
  if (!FormProfileEdit) return;
  std::string id, name;
  MakeDefaultProfileID(id);
  MakeDefaultProfileName(name);
  TFormProfileEdit* e = FormProfileEdit;
  // Any return other than 1 shows STR_NO_WPS_AP, and the editor is not opened.
  if (e->NewWPSProfile(name, id) != 1) {
    ShowMessageBox(MainTexts().STR_NO_WPS_AP);
    return;
  }
  e->m_bAddProfile = 1;
  // m_bStartWPS 1 and mode 2 set the editor up for WPS; the external registrar box, when present,
  // starts unchecked.
  m_bStartWPS = 1;
  e->m_nWPSMode = 2;
  if (e->FrameProfileEditWPS && e->FrameProfileEditWPS->chBoxExternalRegistrar)
    e->FrameProfileEditWPS->chBoxExternalRegistrar->SetChecked(false);
  e->SetTop(GetTop());
  e->SetLeft(GetLeft());
  DisableOtherForms();  // first: the editor maps once, as the dialog of the windows it holds
  e->Show();
}

// Returns the item of the selected row, or null after telling the user nothing is selected; index
// is written only when a row is found. With one row, index is 0 whatever GetIndex says.
_PROFILE_LIST_EX* TFormProfile::SelectedItem(int& index) {
  TListItems* rows = lvProfileList->GetItems();
  TListItem* sel = lvProfileList->GetSelected();
  if (!sel) {
    ShowMessageBox(MainTexts().STR_NOSELECTEDITEM);
    return nullptr;
  }
  if (rows->GetCount() == 0) return nullptr;
  index = rows->GetCount() == 1 ? 0 : sel->GetIndex();
  return static_cast<_PROFILE_LIST_EX*>(rows->GetItem(index)->GetData());
}

void TFormProfile::BtnProfileDeleteClick(TObject*) {
  // With an OS value of 10 or more nothing happens when VOWL_CheckMSConfigService returns 0.
  if (VOWLAPI.VOWL_GetWinOS() >= 10 && VOWLAPI.VOWL_CheckMSConfigService() == 0) return;
  TListItems* rows = lvProfileList->GetItems();
  int index = -1;
  _PROFILE_LIST_EX* item = SelectedItem(index);
  if (!item) return;
  // The name and SSID are copied because RefreshProfileList frees the items, which leaves item
  // dangling after any refresh below.
  const std::string itemName = item->strName, itemSsid = item->strSSID;
  char active[128];
  ReadActiveProfileName(active);

  // The active profile asks first.  The link and the active profile are let go only once the
  // library has taken the delete: a refused delete leaves both as they were.
  const bool deletingActive = EqualNoCase(itemName, m_strProfile) && m_bActiveProfile;
  if (deletingActive && ShowMessageBox(MainTexts().STR_DELCURRENTPROF) != 1) return;

  const WLAN_STATUS st = QueryLink();
  // Set when the profile's SSID is the link's but the library's active profile is another one; the
  // flag goes to the library with the delete request.
  m_bConnectedWithoutProfile = (itemSsid == LinkSsid(st) && itemName != active) ? 1 : 0;
  char name[128] = {};
  lstrcpynA(name, itemName.c_str(), sizeof name);
  const int r = VOWLAPI.VOWL_DeleteProfile(name, m_bConnectedWithoutProfile);
  if (r != VOWL_ERROR_SUCCESS) {
    // Refused: the list shows what the library keeps (the profile stays listed, selected) and
    // the user hears that it was not deleted, and why, whatever the library told before.
    DebugPrint(1, "[Stelvon] TFormProfile: VOWL_DeleteProfile(%s) failed (%d)\n", name, r);
    RefreshProfileList();
    // Rows are matched by exact name after the refresh, so the refused profile ends up selected.
    for (int i = 0; i < rows->GetCount(); ++i) {
      const auto* row = static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(i)->GetData());
      if (row && row->strName == itemName) rows->GetItem(i)->SetSelected(true);
    }
    // The reason follows the code: store unread, no such profile, or a general refusal for any
    // other code.
    ShowMessageBox(std::string(kProfileNotDeleted) + (r == VOWL_ERROR_STORE_UNREAD ? kReasonStoreUnread
                                                      : r == VOWL_ERROR_NO_PROFILE ? kReasonNoProfile
                                                                                   : kReasonRefused));
    return;
  }

  // Only after a successful delete of the active profile are the active state and the connection
  // settings reset.
  if (deletingActive) {
    m_bActiveProfile = 0;
    VOWLAPI.VOWL_ResetToDefaultConnecctionSetting();
    m_strProfile.clear();
    BOOL wps = FALSE, wifiDirect = FALSE;
    VOWLAPI.VOWL_ReadWPSFlag(&wps);
    VOWLAPI.VOWL_ReadWifiDirectFlag(&wifiDirect);
    // When neither WPS nor Wi-Fi Direct is flagged and the OS value is below 10, the SSO state is
    // written, the main window's m_bReConnect is set and SetOidFromReg(FALSE) runs.
    if (wps == 0 && wifiDirect == 0 && VOWLAPI.VOWL_GetWinOS() < 10) {
      if (VOWLAPI.VOWL_WriteSSOProfileAndFunc) VOWLAPI.VOWL_WriteSSOProfileAndFunc(active, 1);
      VOWLAPI.VOWL_WriteSSOReleaseSUP(0);
      if (FormMain) FormMain->m_bReConnect = 1;
      SetOidFromReg(FALSE);
    }
  }

  // After the refresh the same position is selected, or the last row when the deleted one was
  // last: index 4 in a list now of 4 rows selects row 3.
  RefreshProfileList();
  if (rows->GetCount() > 0) {
    rows->GetItem(index < rows->GetCount() ? index : rows->GetCount() - 1)->SetSelected(true);
    return;
  }
  // When the list is empty, a set WPS flag makes the editor run OnWpsDisconnect; the flag is then
  // cleared, and the buttons and details are blanked.
  BOOL wps = FALSE;
  VOWLAPI.VOWL_ReadWPSFlag(&wps);
  if (wps == 1 && FormProfileEdit) FormProfileEdit->OnWpsDisconnect();
  VOWLAPI.VOWL_WriteWPSFlag(0);
  SetButtons(false);
  ClearDetails();
}

void TFormProfile::BtnProfileExportClick(TObject*) {
  TListItems* rows = lvProfileList->GetItems();
  TListItem* sel = lvProfileList->GetSelected();
  if (!sel) {
    ShowMessageBox(MainTexts().STR_NOSELECTEDITEM);
    return;
  }
  // A row without Data is not exported; the name is copied now because the dialog runs before the
  // library call.
  if (rows->GetCount() == 0 || !sel->GetData()) return;
  const std::string itemName = static_cast<_PROFILE_LIST_EX*>(sel->GetData())->strName;
  SaveDialog->DefaultExt = "prof";
  // The pattern names the profile files (".prof" alone would match no name, and the dialog
  // would hide the file it may overwrite).
  SaveDialog->Filter = "PROF|*.prof";
  if (!SaveDialog->Execute()) return;
  char name[128] = {};
  lstrcpynA(name, itemName.c_str(), sizeof name);
  const std::string path = SaveDialog->FileName;
  // A file the library could not write comes back with the system's cause (0: none).
  int cause = 0;
  const int r = VOWLAPI.VOWL_ExportProfile(name, path.c_str(), &cause);
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(1, "[Stelvon] TFormProfile: export of the profile to %s failed (%d)\n", path.c_str(), r);
    // The request stays the user's answer; the cause (a read-only file, a folder the user
    // cannot write in, a full disk) comes before it, as an import names its own.
    std::string text = MainTexts().STR_IM_EXPORT_SAVE_ANOTHER_FILENAME_REQUIRE;
    // The message puts the file name after its last separator and VoFile_RefusalText(cause) in
    // front of the request for another name; with cause 0 only the request is shown.
    if (cause != 0)
      text = "The file \"" + path.substr(VoPath_AfterLastSeparator(path.c_str())) +
             "\" cannot be written: " + VoFile_RefusalText(cause) + ".\n" + text;
    ShowMessageBox(text);
  }
}

namespace {
// Whether the file chosen for an import can be read; when not, what to tell the user, with
// the cause ("The file \"a.prof\" cannot be read: Permission denied.").
bool ProfileFileReadable(const std::string& path, std::string& told) {
  // The bytes read into text are never used: only whether the read succeeds matters, and why
  // supplies the cause for the message.
  constexpr size_t kMaxRead = 1u << 20;  // beyond any profile file; the library has its own limit
  std::string text, why;
  if (VoFile_ReadRegular(path.c_str(), kMaxRead, &text, &why)) return true;
  const std::string name = path.substr(VoPath_AfterLastSeparator(path.c_str()));
  told = "The file \"" + name + "\" cannot be read: " + why + ".";
  return false;
}
}  // namespace

void TFormProfile::BtnProfileImportClick(TObject*) {
  OpenDialog->DefaultExt = "prof";
  OpenDialog->Filter = "PROF|*.prof";
  // The preset pattern opens the dialog on .prof files.
  OpenDialog->FileName = "*.prof";
  if (!OpenDialog->Execute()) return;
  const std::string path = OpenDialog->FileName;
  // A file that cannot be read is told with its cause; the library would take it as a file
  // without a profile.
  std::string unread;
  if (!ProfileFileReadable(path, unread)) {
    DebugPrint(1, "[Stelvon] TFormProfile: import of %s failed: %s\n", path.c_str(), unread.c_str());
    ShowMessageBox(unread, 0, mbiWarning);
    return;
  }
  const int r = VOWLAPI.VOWL_ImportProfile(path.c_str());
  const CUISTR& t = MainTexts();
  std::string text;
  // Each listed library code maps to one message; any code not listed gets kProfileNotStored.
  switch (r) {
    case VOWL_ERROR_SUCCESS: break;
    case VOWL_ERROR_NO_PROFILE: text = t.STR_IM_EXPORT_NO_PROFILE; break;
    case VOWL_ERROR_PROFILE_MORE_THAN_ONE: text = t.STR_IM_EXPORT_PROFILE_MORE_THAN_ONE; break;
    case VOWL_ERROR_PROFILE_EXIST: text = t.STR_IM_EXPORT_PROFILE_EXIST; break;
    case VOWL_ERROR_STORE_FULL: text = kProfileStoreFull; break;
    case VOWL_ERROR_STORE_UNREAD: text = kProfileStoreUnread; break;
    // The library took the profile from the file but did not store it (a file it cannot read
    // at all counts as one without a profile).
    default: text = kProfileNotStored; break;
  }
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(1, "[Stelvon] TFormProfile: import of %s failed (%d)\n", path.c_str(), r);
    ShowMessageBox(text);
    return;
  }
  // Only a successful import rereads the list; a failed one leaves the rows as they were.
  RefreshProfileList();
}
