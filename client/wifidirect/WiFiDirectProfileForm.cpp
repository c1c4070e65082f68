/*
 * Lists the Wi-Fi Direct WPSE profiles stored by the wireless library, shows the selected one's
 * name and SSID, and lets the user activate it, delete it, or open it in the setting wizard.
 * ReloadProfileList reads the stored list into owned rows in m_pProfileList, and each list-view
 * item points at its row through SetData, so the view must drop its items before those rows are
 * freed. While the window is shown, a three-second timer compares the library's active profile and
 * link state and sets that row's icon. Activation copies the stored record into the wizard's
 * record and has the wizard apply it.
 */
#include "WiFiDirectProfileForm.h"

#include <cstring>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "WiFiDirectRecords.h"
#include "WiFiDirectSettingForm.h"
#include "winapi_ext.h"

TFormWiFiDirectProfile* FormWiFiDirectProfile = nullptr;

namespace {

// Indices into ImageProfileList, matching the order in which FormCreate adds the two pictures.
constexpr int kIconConnected = 0, kIconActive = 1;

// A name in a zero-filled 128-byte buffer (at most 127 bytes).
struct Name128 {
  // Zero-filled, so any name shorter than 127 bytes is already terminated.
  char text[128] = {};
  // Copies at most 127 bytes, so byte 127 stays zero; for example, a 200-byte name keeps its first
  // 127 bytes.
  explicit Name128(const std::string& s = "") { memcpy(text, s.data(), std::min<size_t>(s.size(), 127)); }
};

// Byte 127 is zeroed after the call, so the returned string ends inside the buffer whatever the
// library wrote.
std::string ReadActiveName() {
  Name128 n;
  VOWLAPI.VOWL_ReadActiveWifiDirectWpseProfileName(n.text);
  n.text[127] = 0;
  return n.text;
}

// The length field is clipped to 32 bytes, so a larger stored length reads no more than 32 bytes
// of Ssid.
std::string SsidOf(const WIFIDIRECT_WPSE_PROFILE& p) {
  return std::string(reinterpret_cast<const char*>(p.SSID.Ssid), std::min<size_t>(p.SSID.SsidLength, 32));
}

// ProfileName may fill its array with no terminator, so strnlen stops at the array's size.
std::string NameOf(const WIFIDIRECT_WPSE_PROFILE& p) {
  return std::string(p.ProfileName, strnlen(p.ProfileName, sizeof p.ProfileName));
}

// The record is zeroed first; true only when the library reports VOWL_ERROR_SUCCESS.
bool ReadProfile(const std::string& name, WIFIDIRECT_WPSE_PROFILE& out) {
  memset(&out, 0, sizeof out);
  Name128 n(name);
  return VOWLAPI.VOWL_ReadWifiDirectWpseProfile(&out, n.text) == VOWL_ERROR_SUCCESS;
}

// The stored profiles in the library's order (the two-call list).
std::vector<WIFIDIRECT_WPSE_PROFILE> ReadStoredProfiles() {
  // The first call, with no buffer, only asks for the count; a failure or a count of zero or less
  // gives an empty list.
  int count = 0;
  if (VOWLAPI.VOWL_ReadWifiDirectWpseProfileList(nullptr, &count) != VOWL_ERROR_SUCCESS || count <= 0) return {};
  // The count is capped at 65536 records before anything is allocated.
  count = std::min(count, 65536);
  std::vector<WIFIDIRECT_WPSE_PROFILE> list(static_cast<size_t>(count));
  memset(list.data(), 0, list.size() * sizeof(WIFIDIRECT_WPSE_PROFILE));
  // got goes in as the buffer's capacity and is taken afterwards as the number of records filled.
  int got = count;
  if (VOWLAPI.VOWL_ReadWifiDirectWpseProfileList(list.data(), &got) != VOWL_ERROR_SUCCESS) return {};
  // Clamped to the range 0 through count; for example, got 70 with count 65 keeps 65 records, and
  // got -1 keeps none.
  list.resize(static_cast<size_t>(std::max(0, std::min(got, count))));
  return list;
}

}  // namespace

// Controls are placed at fixed coordinates here; FormCreate then shows or moves the buttons from
// the skin file.
TFormWiFiDirectProfile::TFormWiFiDirectProfile(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormWiFiDirectProfile");
  SetClientWidth(400);
  SetClientHeight(218);
  SetVisible(false);
  SysBtnClose = NewImageButton(this, this, "SysBtnClose", 375, 7);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  BtnProfileAdd = NewImageButton(this, this, "BtnProfileAdd", 8, 20);
  BtnProfileAdd->OnClick = [this](TObject* s) { BtnProfileAddClick(s); };
  BtnProfileDelete = NewImageButton(this, this, "BtnProfileDelete", 33, 20);
  BtnProfileDelete->OnClick = [this](TObject* s) { BtnProfileDeleteClick(s); };
  BtnProfileDetail = NewImageButton(this, this, "BtnProfileDetail", 58, 20);
  BtnProfileDetail->OnClick = [this](TObject* s) { BtnProfileDetailClick(s); };
  BtnProfileActivate = NewImageButton(this, this, "BtnProfileActivate", 363, 182);
  BtnProfileActivate->OnClick = [this](TObject* s) { BtnProfileActivateClick(s); };

  ImageProfileList = new TImageList(this);
  ImageProfileList->SetName("ImageProfileList");
  lvProfileList = new TListView(this);
  lvProfileList->SetName("lvProfileList");
  lvProfileList->SetParent(this);
  lvProfileList->SetBounds(12, 50, 376, 70);
  lvProfileList->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) { lvProfileListSelectItem(s, i, sel); };

  grpProfileInfo = NewPageGroup(this, this, "grpProfileInfo", 12, 124, 343, 88, "");
  lblProfileNameText = NewInfoLabel(this, grpProfileInfo, "lblProfileNameText", 8, 16, 0);
  lblSSIDText = NewInfoLabel(this, grpProfileInfo, "lblSSIDText", 8, 32, 0);
  lblAuthenticationText = NewInfoLabel(this, grpProfileInfo, "lblAuthenticationText", 8, 48, 0);
  lblEncryptionText = NewInfoLabel(this, grpProfileInfo, "lblEncryptionText", 8, 64, 0);
  lblProfileName = NewInfoLabel(this, grpProfileInfo, "lblProfileName", 110, 16, 225);
  lblSSID = NewInfoLabel(this, grpProfileInfo, "lblSSID", 110, 32, 225);
  lblAuthentication = NewInfoLabel(this, grpProfileInfo, "lblAuthentication", 110, 48, 225);
  lblEncryption = NewInfoLabel(this, grpProfileInfo, "lblEncryption", 110, 64, 225);

  // The timer stays off until FormShow and fires every 3000 ms.
  TimerProfile = new TTimer(this);
  TimerProfile->SetName("TimerProfile");
  TimerProfile->SetEnabled(false);
  TimerProfile->SetInterval(3000);
  TimerProfile->OnTimer = [this](TObject* s) { TimerProfileTimer(s); };

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // The status check runs only while the window is shown, however it is closed.
  OnHide = [this](TObject*) { TimerProfile->SetEnabled(false); };
}

// Marks the page's frame so it knows its windows are destroyed, and clears the global only if it
// still points at this window.
TFormWiFiDirectProfile::~TFormWiFiDirectProfile() {
  // The view lets its rows go before the rows are freed.
  if (lvProfileList) lvProfileList->GetItems()->Clear();
  m_pProfileList.clear();
  if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) FormAdvanced->FrameAdvancedWiFiDirect->m_bFormsDestroyed = 1;
  if (FormWiFiDirectProfile == this) FormWiFiDirectProfile = nullptr;
}

// True when the user is not an administrator and standard users may not set profiles; Add and
// Delete are then disabled.
bool TFormWiFiDirectProfile::RightsRefused() const {
  return VOWLAPI.VOWL_DetectUserAdmin() == 0 && VOWLAPI.VOWL_IsAllowStandardUserSetProfile() == 0;
}

void TFormWiFiDirectProfile::FormCreate(TObject* Sender) {
  const CUISTR& t = MainTexts();
  if (TFormResource* r = FormResource) {
    if (r->ImgWiFiDirectSettingForm && ImgBackground)
      ImgBackground->GetPicture()->Assign(r->ImgWiFiDirectSettingForm->GetPicture());
    SetImageButtonSlots(SysBtnClose, r->ImgBtnWiFiDirectProfileFormClose_Normal, r->ImgBtnWiFiDirectProfileFormClose_Down);
    SetImageButtonSlots(BtnProfileAdd, r->ImgBtnWiFiDirectProfileAdd_Normal, r->ImgBtnWiFiDirectProfileAdd_Down,
                        r->ImgBtnWiFiDirectProfileAdd_Disabled);
    SetImageButtonSlots(BtnProfileDelete, r->ImgBtnWiFiDirectProfileDelete_Normal, r->ImgBtnWiFiDirectProfileDelete_Down,
                        r->ImgBtnWiFiDirectProfileDelete_Disabled);
    SetImageButtonSlots(BtnProfileDetail, r->ImgBtnWiFiDirectProfileDetail_Normal, r->ImgBtnWiFiDirectProfileDetail_Down,
                        r->ImgBtnWiFiDirectProfileDetail_Disabled);
    SetImageButtonSlots(BtnProfileActivate, r->ImgBtnWiFiDirectProfileActivate_Normal,
                        r->ImgBtnWiFiDirectProfileActivate_Down, r->ImgBtnWiFiDirectProfileActivate_Disabled);
    // Picture 0: the active profile with its connection up; 1: the active profile.
    for (TImage* i : {r->ImgSiteSurveyActive, r->ImgSiteSurveyActiveDisabled})
      if (i && i->GetPicture()->GetGraphic()) ImageProfileList->AddGraphic(i->GetPicture()->GetGraphic());
  }
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnProfileAdd->SetHint(t.STR_BtnHintAdd);
  BtnProfileDelete->SetHint(t.STR_BtnHintDelete);
  BtnProfileDetail->SetHint(t.STR_BTN_DETAIL);
  BtnProfileActivate->SetHint(t.STR_BtnHintActivate);
  const VoProfileBatch batch;  // one look at the skin file for all the places
  const TIniFile skin(TFormResource::SkinFilePath());
  ApplyVisPos(SysBtnClose, skin.ReadString("WiFiDirectProfileForm", "SysBtnClosePos", "1,0,0"));
  ApplyVisPos(BtnProfileAdd, skin.ReadString("WiFiDirectProfileForm", "BtnProfileAddPos", "1,0,0"));
  ApplyVisPos(BtnProfileDelete, skin.ReadString("WiFiDirectProfileForm", "BtnProfileDeletePos", "1,0,0"));
  ApplyVisPos(BtnProfileDetail, skin.ReadString("WiFiDirectProfileForm", "BtnProfileDetailPos", "1,0,0"));
  ApplyVisPos(BtnProfileActivate, skin.ReadString("WiFiDirectProfileForm", "BtnProfileActivatePos", "1,0,0"));
  // Hidden after ApplyVisPos, so Add stays hidden whatever the skin file says.
  BtnProfileAdd->SetVisible(false);
  if (RightsRefused()) {
    BtnProfileAdd->SetEnabled(false);
    BtnProfileDelete->SetEnabled(false);
  }
  // State and list setup run before the base FormCreate; the caption text is set after it.
  InitializeVariablesAndStatus();
  TFormBase::FormCreate(Sender);
  if (lblCaptionText) lblCaptionText->SetText(t.STR_WIFIDIRECT_PROFILE);
}

void TFormWiFiDirectProfile::InitializeVariablesAndStatus() {
  const CUISTR& t = MainTexts();
  m_strActiveProfile.clear();
  m_nSelectedProfileIndex = -1;
  // The activation flag starts at 1; only a confirmed delete of the active profile sets it to 0,
  // and a set WPS flag or an activation sets it back to 1.
  m_bActiveProfile = 1;
  grpProfileInfo->SetText(t.STR_PROFILE_INFORMATION);
  lblProfileNameText->SetText(t.STR_PROFILE_NAME);
  lblSSIDText->SetText(t.STR_SSID);
  lblAuthenticationText->SetText(t.STR_AUTHENTICATION);
  lblEncryptionText->SetText(t.STR_ENCRYPTION);
  // The group is always shown as WPA2-PSK with AES.
  lblAuthentication->SetText(t.STR_WPA2PSK);
  lblEncryption->SetText(t.STR_AES);
  lblSSID->SetText("");
  lblProfileName->SetText("");
  lvProfileList->GetItems()->Clear();
  m_pProfileList.clear();
  m_pProfileList.reserve(64);
  lvProfileList->SetViewStyle(vsReport);
  lvProfileList->SetShowColumnHeaders(false);
  lvProfileList->SetReadOnly(true);
  lvProfileList->SetRowSelect(true);
  lvProfileList->SetBorderStyle(bsNone);
  lvProfileList->SetColor(static_cast<TColor>(0xF9F3E8));
  lvProfileList->SetSmallImages(ImageProfileList);
  // Columns are added only when none exist, so calling this again does not duplicate them.
  if (lvProfileList->GetColumns()->GetCount() == 0) {
    // Column 0 has no caption and holds the status icon; columns 1 and 2 show the name and the
    // SSID.
    const int widths[] = {20, 150, 150};
    const std::string captions[] = {"", t.STR_PROFILE_NAME, t.STR_SSID};
    for (int i = 0; i < 3; ++i) {
      TListColumn* c = lvProfileList->GetColumns()->Add();
      c->SetWidth(widths[i]);
      c->SetCaption(captions[i]);
    }
  }
}

void TFormWiFiDirectProfile::FormShow(TObject*) {
  // The timer is enabled before the first reload, so status checks start as soon as the window is
  // shown.
  TimerProfile->SetEnabled(true);
  ReloadProfileList();
}

void TFormWiFiDirectProfile::SysBtnCloseClick(TObject*) {
  TimerProfile->SetEnabled(false);
  Close();
}

void TFormWiFiDirectProfile::ReloadProfileList() {
  // The old rows stay until the view has let them go (below).
  std::vector<std::unique_ptr<_WIFIDIRECT_PROFILE_LIST_EX>> previous = std::move(m_pProfileList);
  m_pProfileList.clear();
  m_strActiveProfile = ReadActiveName();
  const std::vector<WIFIDIRECT_WPSE_PROFILE> profiles = ReadStoredProfiles();
  bool matched = false;
  for (const WIFIDIRECT_WPSE_PROFILE& p : profiles) {
    auto row = std::make_unique<_WIFIDIRECT_PROFILE_LIST_EX>();
    row->strName = NameOf(p);
    row->strSSID = SsidOf(p);
    // A status of 1 marks the active profile, found by a SameText match; every other row gets -1,
    // meaning no icon.
    row->nProfileStatus = SameText(row->strName, m_strActiveProfile) ? 1 : -1;
    matched = matched || row->nProfileStatus == 1;
    m_pProfileList.push_back(std::move(row));
  }
  if (!profiles.empty()) {
    // When no stored profile matches the library's active name, that name is cleared.
    if (!matched) m_strActiveProfile.clear();
    BtnProfileDelete->SetEnabled(true);
    BtnProfileActivate->SetEnabled(true);
  } else {
    BtnProfileDelete->SetEnabled(false);
    BtnProfileActivate->SetEnabled(false);
  }
  // Checked after the enables above, so a user without rights cannot use Add or Delete even when
  // profiles exist.
  if (RightsRefused()) {
    BtnProfileAdd->SetEnabled(false);
    BtnProfileDelete->SetEnabled(false);
  }

  TListItems* items = lvProfileList->GetItems();
  items->Clear();
  // The old rows are freed only now, after Clear has removed the items whose Data pointed at them.
  previous.clear();
  int select = -1;
  for (size_t i = 0; i < m_pProfileList.size(); ++i) {
    _WIFIDIRECT_PROFILE_LIST_EX* row = m_pProfileList[i].get();
    TListItem* item = items->Add();
    item->SetCaption("");
    // -1 shows no icon, 0 the connected picture, and any other status the active picture; a reload
    // sets only 1 or -1.
    item->SetImageIndex(row->nProfileStatus == -1 ? -1 : row->nProfileStatus == 0 ? kIconConnected : kIconActive);
    item->GetSubItems()->Add(row->strName);
    item->GetSubItems()->Add(row->strSSID);
    item->SetData(row);
    // The first row with a status, which is the active profile, is chosen; with none, row 0 is
    // used.
    if (row->nProfileStatus != -1 && select < 0) select = static_cast<int>(i);
  }
  if (items->GetCount() > 0) {
    TListItem* item = items->GetItem(select >= 0 ? select : 0);
    // For an item that is already selected, the handler is called directly so the labels are
    // filled for the new rows.
    if (item->GetSelected()) lvProfileListSelectItem(lvProfileList, item, true);
    else item->SetSelected(true);
  }
}

void TFormWiFiDirectProfile::lvProfileListSelectItem(TObject*, TListItem* Item, bool Selected) {
  // Deselection and items without a row are ignored, so the labels keep the last selected profile.
  if (!Selected || !Item || !Item->GetData()) return;
  m_nSelectedProfileIndex = Item->GetIndex();
  if (m_nSelectedProfileIndex == -1) return;
  const auto* row = static_cast<const _WIFIDIRECT_PROFILE_LIST_EX*>(Item->GetData());
  lblProfileName->SetText(row->strName);
  lblProfileName->SetHint(row->strName);
  WIFIDIRECT_WPSE_PROFILE p;
  // The SSID is read again from the stored profile; an unreadable profile shows an empty SSID.
  const std::string ssid = ReadProfile(row->strName, p) ? SsidOf(p) : std::string();
  lblSSID->SetText(ssid);
  lblSSID->SetHint(ssid);
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  const int mode = VOWLAPI.VOWL_QueryOPMode();
  // Activate is enabled only when the page exists, Wi-Fi Direct is switched on there, and the
  // operating mode is station or station with Wi-Fi Direct.
  BtnProfileActivate->SetEnabled(page && page->m_bEnableWiFiDirect &&
                                 (mode == OP_MODE_STATION || mode == OP_MODE_STA_WIFI_DIRECT));
}

int TFormWiFiDirectProfile::CommandRow() {
  if (!lvProfileList->GetSelected()) {
    ShowMessageBox(MainTexts().STR_NOSELECTEDITEM);
    return -1;
  }
  // With a single item, row 0 is used whatever index was last recorded; otherwise the index comes
  // from the last selection. Callers still check it against m_pProfileList.
  return lvProfileList->GetItems()->GetCount() == 1 ? 0 : m_nSelectedProfileIndex;
}

void TFormWiFiDirectProfile::BtnProfileActivateClick(TObject*) {
  const int mode = VOWLAPI.VOWL_QueryOPMode();
  // Activation goes ahead only when the configuration service check passes or the OS version is
  // below 10, the radio is on, and the mode is station or station with Wi-Fi Direct; otherwise the
  // click does nothing.
  if (!((VOWLAPI.VOWL_CheckMSConfigService() != 0 || VOWLAPI.VOWL_GetWinOS() < 10) &&
        VOWLAPI.VOWL_ReadRadioStatus() != 0 && (mode == OP_MODE_STATION || mode == OP_MODE_STA_WIFI_DIRECT)))
    return;
  const int row = CommandRow();
  if (row < 0 || static_cast<size_t>(row) >= m_pProfileList.size()) return;
  // ActiveProfile works from m_strActiveProfile, so the name is set first.
  m_strActiveProfile = m_pProfileList[static_cast<size_t>(row)]->strName;
  ActiveProfile(row);
}

// Returns 0 when the profile cannot be read or the wizard or page is missing, otherwise 1.
int TFormWiFiDirectProfile::ActiveProfile(int row) {
  // A profile that cannot be read is never applied as an empty record.
  WIFIDIRECT_WPSE_PROFILE stored;
  if (!ReadProfile(m_strActiveProfile, stored)) {
    DebugPrint(1, "[Stelvon] TFormWiFiDirectProfile::ActiveProfile: the profile of row %d cannot be read; nothing applied\n",
               row);
    return 0;
  }
  Name128 name(m_strActiveProfile);
  VOWLAPI.VOWL_WriteActiveWifiDirectWpseProfileName(name.text);
  m_bActiveProfile = 1;
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard || !page) {
    DebugPrint(1, "[Stelvon] TFormWiFiDirectProfile::ActiveProfile: the Wi-Fi Direct windows are missing\n");
    return 0;
  }
  WIFIDIRECT_WPSE_PROFILE& rec = wizard->m_data_WIFIDIRECT_WPSE_Profile;
  // The stored record replaces the wizard's record, and SetWifiDirectWpseConfig then applies it;
  // the reload that follows marks the new active row.
  rec = stored;
  m_bActiveProfile = m_strActiveProfile.empty() ? 0 : 1;
  wizard->SetWifiDirectWpseConfig();
  ReloadProfileList();
  // A progress box is shown only when the page's m_bOK is set, the record's mode is
  // CONFIG_MODE_APPLY_PROFILE, and its group-owner intent is not GO_INTENT_AUTONOMOUS.
  if (page->m_bOK && rec.ConfigMode == CONFIG_MODE_APPLY_PROFILE && rec.GoIntentIdx != GO_INTENT_AUTONOMOUS) {
    page->m_strProgressMsg = MainTexts().STR_WIFIDIRECT_CONNECT_WAIT;
    // The box follows the profile's device (its first address; none named: not known).
    page->StartWiFiDirectProgress(TRUE, 50000, rec.nNumOfMacAddr > 0 ? rec.MacAddrList[0] : nullptr);
  } else {
    DebugPrint(3, "[Stelvon] TFormWiFiDirectProfile::ActiveProfile: no progress box\n");
  }
  return 1;
}

void TFormWiFiDirectProfile::BtnProfileDeleteClick(TObject*) {
  // Deleting uses the same service-or-OS check as activation, without the radio or mode checks.
  if (!(VOWLAPI.VOWL_GetWinOS() < 10 || VOWLAPI.VOWL_CheckMSConfigService() != 0)) return;
  const int row = CommandRow();
  if (row < 0 || static_cast<size_t>(row) >= m_pProfileList.size()) return;
  const std::string name = m_pProfileList[static_cast<size_t>(row)]->strName;
  // The active name is read again from the library, so the confirmation depends on the library's
  // current choice and not on the list's.
  m_strActiveProfile = ReadActiveName();
  if (SameText(name, m_strActiveProfile) && m_bActiveProfile == 1) {
    // Any answer other than 1 cancels the delete of the active profile.
    if (ShowMessageBox(MainTexts().STR_DELCURRENTPROF, 1) != 1) return;
    m_bActiveProfile = 0;
    m_strActiveProfile.clear();
  }
  Name128 n(name);
  VOWLAPI.VOWL_DeleteWifiDirectWpseProfile(n.text);
  ReloadProfileList();
  TListItems* items = lvProfileList->GetItems();
  // The same index is selected after the reload; for example, deleting row 0 of three selects the
  // profile that moved into row 0, and deleting row 2 of three selects the new last row, row 1.
  if (row < items->GetCount()) {
    items->GetItem(row)->SetSelected(true);
  } else if (items->GetCount() == 0) {
    BtnProfileDelete->SetEnabled(false);
    BtnProfileDetail->SetEnabled(false);
    BtnProfileActivate->SetEnabled(false);
    for (TLabel* l : {lblSSID, lblProfileName, lblAuthentication, lblEncryption}) l->SetText("");
  } else {
    items->GetItem(items->GetCount() - 1)->SetSelected(true);
  }
}

void TFormWiFiDirectProfile::BtnProfileDetailClick(TObject*) {
  const int row = CommandRow();
  if (row < 0 || static_cast<size_t>(row) >= m_pProfileList.size()) return;
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  if (!FormWiFiDirectSetting || !page) return;
  // The wizard finds the profile to show through m_strProfileName, so the name is set before the
  // wizard runs.
  FormWiFiDirectSetting->m_strProfileName = m_pProfileList[static_cast<size_t>(row)]->strName;
  page->RunSettingWizard(ACTION_Profile_DETAIL);
}

void TFormWiFiDirectProfile::BtnProfileAddClick(TObject*) {
  TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
  // Runs only when both the wizard and the page exist; m_strProfileName is not set here.
  if (FormWiFiDirectSetting && page) page->RunSettingWizard(ACTION_Profile_DETAIL);
}

void TFormWiFiDirectProfile::TimerProfileTimer(TObject*) {
  m_strActiveProfile = ReadActiveName();
  // Nothing changes when there is no active name or, below, when no row's name equals it exactly.
  if (m_strActiveProfile.empty()) return;
  int r = -1;
  for (size_t i = 0; i < m_pProfileList.size() && r < 0; ++i)
    if (m_pProfileList[i]->strName == m_strActiveProfile) r = static_cast<int>(i);
  if (r < 0) return;
  // In station with Wi-Fi Direct mode, the connected icon needs an active hosted network with at
  // least one peer; otherwise the active icon is shown.
  if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) {
    HOSTED_NETWORK_STATUS hs;
    memset(&hs, 0, sizeof hs);
    VOWLAPI.VOWL_HostedNetworkQueryStatus(&hs);
    SetProfileStatusIcon(r, hs.bIsActive == 1 && hs.dwNumberOfPeers != 0 ? 0 : 1);
    return;
  }
  const WLAN_STATUS st = QueryLinkStatus({0, 1, 2, 3, 4});
  // The SSID length is clipped to the size of the ssid buffer.
  const std::string current(reinterpret_cast<const char*>(st.ssid), std::min<size_t>(st.ssidLength, sizeof st.ssid));
  BOOL wps = FALSE;
  VOWLAPI.VOWL_ReadWPSFlag(&wps);
  if (wps == 1) m_bActiveProfile = 1;
  BOOL wifiDirect = FALSE;
  VOWLAPI.VOWL_ReadWifiDirectFlag(&wifiDirect);
  bool bssid = false;
  // The BSSID counts as present when any of its bytes is non-zero.
  for (UCHAR b : st.bssid) bssid = bssid || b != 0;
  // The connected icon needs a connected link, a BSSID, the activation flag, and the library's
  // Wi-Fi Direct flag. It also needs either a non-empty row SSID equal to the link's SSID or a
  // page whose nRule is 2.
  if (st.status == VoStatus_Connected && bssid && m_bActiveProfile == 1 && wifiDirect) {
    const _WIFIDIRECT_PROFILE_LIST_EX* row = m_pProfileList[static_cast<size_t>(r)].get();
    TFrameAdvancedWiFiDirect* page = WiFiDirectPage();
    if ((!row->strSSID.empty() && row->strSSID == current) || (page && page->MyDeviceData.nRule == 2)) {
      WIFIDIRECT_WPSE_PROFILE p;
      // The profile is read to log its operating channel next to the link's channel.
      ReadProfile(row->strName, p);
      DebugPrint(3, "[Stelvon] Wi-Fi Direct profile channel %u, link channel %d\n", (unsigned)p.ulOperatingChannel,
                 VOWLAPI.VOWL_FrequencyToChannel(st.frequency));
      SetProfileStatusIcon(r, 0);
    } else {
      SetProfileStatusIcon(r, 1);
    }
    return;
  }
  SetProfileStatusIcon(r, 1);
}

// Acts only when the OS version is below 10 or the library's bActiveProfileIcon is 1. Every row's
// status and icon is cleared, then only the given row is set; for example, row 1 with value 0
// shows the connected picture there. An out-of-range row leaves all rows cleared.
void TFormWiFiDirectProfile::SetProfileStatusIcon(int row, int value) {
  if (!(VOWLAPI.VOWL_GetWinOS() < 10 || VOWLAPI.bActiveProfileIcon == 1)) return;
  TListItems* items = lvProfileList->GetItems();
  for (auto& r : m_pProfileList) r->nProfileStatus = -1;
  for (int i = 0; i < items->GetCount(); ++i) {
    items->GetItem(i)->SetCaption("");
    items->GetItem(i)->SetImageIndex(-1);
  }
  if (row < 0 || items->GetCount() == 0 || row >= items->GetCount() || static_cast<size_t>(row) >= m_pProfileList.size())
    return;
  m_pProfileList[static_cast<size_t>(row)]->nProfileStatus = value;
  items->GetItem(row)->SetCaption("");
  items->GetItem(row)->SetImageIndex(value == 0 ? kIconConnected : kIconActive);
}
