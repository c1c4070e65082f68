// TFormProfileEdit: the set-up operations that prepare the editor before it is shown (new
// profile, stored profile, scanned network, WPS profile), the list fillers of its pages and
// the conversions between a stored WLANPROFILE and the editor's members.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ClientCommon.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "RecordMaps.h"
#include "ScanReposit.h"

namespace {

// A text field of a record: at most size bytes, ending at the first zero byte.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
// Reads the bytes as chars and forwards, so it stops at the same zero byte or size.
std::string FieldText(const UCHAR* field, size_t size) {
  return FieldText(reinterpret_cast<const char*>(field), size);
}

std::string Decimal(long v) {
  // 24 bytes hold any long in decimal: 20 characters at most with the sign, plus the terminator.
  char b[24];
  snprintf(b, sizeof(b), "%ld", v);
  return b;
}

// The name as the library takes it: a zero-filled 128-byte text.
struct Name128 {
  char text[128]{};
  // lstrcpynA copies at most 127 characters plus a terminator; the {} initialiser leaves the
  // remaining bytes zero.
  explicit Name128(const std::string& name) { lstrcpynA(text, name.c_str(), sizeof(text)); }
};

// A blob record with its length clamped to the 152 data bytes; bytes past the length are 0.
KX_BLOB_KEY BoundedBlob(const KX_BLOB_KEY& in) {
  KX_BLOB_KEY out{};
  // A stored length larger than the data array, for example 1000, is cut to the array's size so
  // the copy stays inside it.
  out.BlobLength = std::min<ULONG>(in.BlobLength, sizeof(in.BlobData));
  memcpy(out.BlobData, in.BlobData, out.BlobLength);
  return out;
}

// The SSID of one scan entry (length at 12, at most 32 bytes at 16).
std::string EntrySsid(const BYTE* entry) {
  ULONG len = 0;
  // The length is read with memcpy, which makes no alignment assumption about entry + 12; a length
  // above 32 is cut to 32.
  memcpy(&len, entry + 12, sizeof(len));
  return std::string(reinterpret_cast<const char*>(entry + 16), std::min<ULONG>(len, 32));
}

// Entries shorter than this are not read by NewProfileFromScan.
constexpr size_t kScanEntryHeader = 116;

}  // namespace

// ---------------------------------------------------------------------------------------
// Reset
// ---------------------------------------------------------------------------------------
void TFormProfileEdit::ResetEditor() {
  // Only members are set here; page controls are refilled afterwards by the set-up operation that
  // called it.
  m_bRegistrar = 0;
  m_strProfileName.clear();
  m_strOldProfileName.clear();
  m_strProfileID = "0";
  m_strSSID.clear();
  // 1 is infrastructure, matching NetworkTypeChosen.
  m_nNetworkType = 1;
  m_nSecNetworkType = 1;
  m_strChannel.clear();
  m_nAdhocMode = 1;
  m_bACCam = 0;
  m_nAuthMode = 0;
  m_nEncryption = 0;
  m_nDefaultKeyIndex = 1;
  for (int i = 0; i < 4; ++i) {
    m_nWepKeyType[i] = 0;
    m_strWepKey[i].clear();
  }
  m_nPskKeyType = 1;
  m_strPskKey.clear();
  m_nEapMethod = 0;
  m_nTunnel = 26;
  m_nTtlsTunnel = 26;
  m_nProvisioningTunnel = 26;
  m_nSessionResumption = 0;
  m_nPasswordMode = 1;
  m_nIDModeIndex = 0;
  m_strIdentity.clear();
  m_strPassword.clear();
  m_strDomainName.clear();
  m_bCacheUserInfo = 1;
  m_bClientCert = m_bClientCertInSmartCard = m_bServerCert = m_bIntermediateCert = 0;
  m_nServerNameRule = 0;
  m_strServerName.clear();
  memset(&m_caCert, 0, sizeof(m_caCert));
  memset(&m_userCert, 0, sizeof(m_userCert));
  m_bPAC = 0;
  m_bProvision = 1;
  m_strPACFilePath.clear();
  m_nPACCount = 0;
  // The count is cleared before the list is released, so no caller sees a count without entries.
  ReleasePACList();
  m_nTxPower = 0;
  m_nPreamble = 0;
  ULONG psMode = 0;
  // The power-save mode comes from the driver rather than a fixed value; it stays 0 if the read
  // leaves it untouched.
  VOWLAPI.VOWL_ReadPSMode(&psMode);
  m_nPSMode = static_cast<int32_t>(psMode);
  m_bUseRTS = 0;
  // The RTS threshold starts at the top of the range ProfileToMembers clamps to, unused.
  m_nRtsThreshold = 2347;
  m_bUseFrag = 0;
  // Likewise, the fragmentation threshold starts at the top of its load range.
  m_nFragThreshold = 2346;
  m_bDiagnostic = 0;
  // The WPS state is reset separately because the WPS page also resets it on its own.
  ResetWPSMembers();
  m_nWapiCertSelect = 0;
  m_strUserCertPath.clear();
  m_strASCertPath.clear();
  memset(m_userIdentity, 0, sizeof(m_userIdentity));
  memset(m_asIdentity, 0, sizeof(m_asIdentity));
  m_nUserIdentityLen = m_nASIdentityLen = 0;
  m_nASManageIndex = -1;
}

void TFormProfileEdit::ResetWPSMembers() {
  memset(&m_profileWps, 0, sizeof(m_profileWps));
  // Entries are emptied, not removed: list rows may still point at them.
  for (_SITE_WPS_INFO_EX& e : m_wpsApList) {
    e.m_strSSID.clear();
    memset(e.m_Bssid, 0, sizeof(e.m_Bssid));
    e.m_strChannel.clear();
    e.m_strDevicePasswordID.clear();
  }
  m_nWPSMode = 2;
  m_nConfigMode = 0;
  m_nPinCode = 0;
  m_bAutoSelect = 0;
  m_nCurSelItem = -1;
  m_nWpsApCount = 0;
  // With no chosen access point, the next UpdateWPSAPList preselects row 0.
  m_pWPSApList = nullptr;
  memset(m_wpsBssid, 0, sizeof(m_wpsBssid));
  m_nWpsApChannel = 1;
  m_bRescan = 0;
  m_bNoWpsApTold = 0;
  m_bAssociateIE = 1;
  m_bProbeIE = 1;
  m_nPreferWpsApPhyType = 2;
  m_bConfigSTA = 0;
}

// ---------------------------------------------------------------------------------------
// Record to members
// ---------------------------------------------------------------------------------------
void TFormProfileEdit::ProfileToMembers(const WLANPROFILE& p) {
  // A stored length above 32 is cut to 32, so a corrupt length cannot read past the SSID.
  m_strSSID.assign(reinterpret_cast<const char*>(p.SSID.Ssid), std::min<ULONG>(p.SSID.SsidLength, 32));
  m_nNetworkType = static_cast<int32_t>(p.enumNetworkType);
  // The secondary network type follows the stored type, where a scan may set it from the entry
  // instead.
  m_nSecNetworkType = m_nNetworkType;
  // The channel is kept as text: the stored frequency is converted by the library, then written in
  // decimal.
  m_strChannel = Decimal(VOWLAPI.VOWL_FrequencyToChannel(static_cast<ULONG>(p.lFreq)));
  m_strProfileID = Decimal(p.nProfileID);
  // Values 2 and above become 1, for example 3 gives 1, while 0 and 1 stay as they are.
  m_nPSMode = p.enumPSMode >= 2 ? 1 : static_cast<int32_t>(p.enumPSMode);
  m_nTxPower = p.lTxPower;
  m_bACCam = p.bACCam;
  m_nPreamble = p.enumPreamType == VO_PREAMBLE_LONG ? 1 : 0;
  m_bUseRTS = p.bUseRTSThre;
  // The stored RTS threshold is clamped to 0..2347 only when RTS is used: 5000 with the flag set
  // gives 2347, and any value with the flag clear gives 2347.
  m_nRtsThreshold = p.bUseRTSThre ? std::clamp<LONG>(p.lRtsThre, 0, 2347) : 2347;
  m_bUseFrag = p.bUseFragThre;
  // The fragment threshold is clamped the same way to 256..2346, so a stored 100 gives 256.
  m_nFragThreshold = p.bUseFragThre ? std::clamp<LONG>(p.lFragThre, 256, 2346) : 2346;
  m_bDiagnostic = p.bUseDiagnostic;
  m_nEncryption = EncryStoredToPageId(p.enumEncryStatus);
  // The authentication conversion takes the stored encryption, so both come straight from the
  // record rather than from members.
  m_nAuthMode = AuthStoredToPageId(p.enumAuthenMode, FALSE, p.enumEncryStatus);
  // A WEP record flagged for 802.1X is shown as the 802.1X authentication choice.
  if (p.b8021X == 1 && m_nEncryption == ENCRY_PAGE_WEP) m_nAuthMode = AUTH_PAGE_8021X;
  // Taken as stored; LoadWepKeyPage treats anything outside 2..4 as key 1.
  m_nDefaultKeyIndex = static_cast<int32_t>(p.wepDefaultKey);
  const char* keys[4] = {p.WEPKey1, p.WEPKey2, p.WEPKey3, p.WEPKey4};
  const ULONG types[4] = {p.WEPKey1Type, p.WEPKey2Type, p.WEPKey3Type, p.WEPKey4Type};
  for (int i = 0; i < 4; ++i) {
    // Each key ends at its first zero byte or at the field size, whichever comes first.
    m_strWepKey[i] = FieldText(keys[i], sizeof(p.WEPKey1));
    m_nWepKeyType[i] = static_cast<int32_t>(types[i]);
  }
  m_nPskKeyType = static_cast<int32_t>(p.nPskKeyType);
  // The key field has no terminator: its length says how much of it is the key.
  m_strPskKey = FieldText(p.chPskKey, std::min<size_t>(p.nPskKeyLen, sizeof(p.chPskKey)));
  m_nEapMethod = static_cast<int32_t>(p.enumAuthenProtocol);
  // Only the tunnel member matching the method is overwritten; the other keeps its current value.
  if (p.enumAuthenProtocol == VOWL_EAP_TTLS)
    m_nTtlsTunnel = static_cast<int32_t>(p.enumTunnel);
  else
    m_nTunnel = static_cast<int32_t>(p.enumTunnel);
  m_nProvisioningTunnel = static_cast<int32_t>(p.enumProvisioningTunnel);
  m_nIDModeIndex = static_cast<int32_t>(p.nIDModeIndex);
  m_strIdentity = FieldText(p.chID, sizeof(p.chID));
  m_strPassword = FieldText(p.chPassword, sizeof(p.chPassword));
  m_strDomainName = FieldText(p.chDomainName, sizeof(p.chDomainName));
  m_nPasswordMode = static_cast<int32_t>(p.nPasswordMode);
  m_nSessionResumption = p.nSessionResumption;
  m_bClientCert = p.bClientCert;
  m_bServerCert = p.bServerCert;
  m_bPAC = p.bPAC;
  m_bProvision = p.bProvision;
  m_strPACFilePath = FieldText(p.chPACfilepath, sizeof(p.chPACfilepath));
  // Both certificates go through BoundedBlob, so their lengths never exceed the data array.
  m_userCert = BoundedBlob(p.user_cert);
  m_caCert = BoundedBlob(p.CA_cert);
  m_strServerName = FieldText(p.chServerName, sizeof(p.chServerName));
  m_nServerNameRule = static_cast<int32_t>(p.nServerNameRule);
  m_bIntermediateCert = p.bIntermediateCert;
  m_bCacheUserInfo = p.bCacheUserInfo;
  m_nWapiCertSelect = p.bCertManualSelect;
  m_strUserCertPath = FieldText(p.chUserCertPath, sizeof(p.chUserCertPath));
  m_strASCertPath = FieldText(p.chASCertPath, sizeof(p.chASCertPath));
  // The buffer is zeroed first, so bytes past the stored length do not keep an earlier profile's
  // identity.
  memset(m_userIdentity, 0, sizeof(m_userIdentity));
  m_nUserIdentityLen = p.nUserIDLen;
  memcpy(m_userIdentity, p.chUserID, m_nUserIdentityLen);
  memset(m_asIdentity, 0, sizeof(m_asIdentity));
  m_nASIdentityLen = p.nASIDLen;
  memcpy(m_asIdentity, p.chASID, m_nASIdentityLen);
}

// Sets the SSO page from the record's bits; the inverse of SsoFromControls.
void TFormProfileEdit::LoadSsoControls(PROF_SSO sso) {
  TFrameProfileEditSSO* page = FrameProfileEditSSO;
  const bool newer = WinOS() >= 10;
  // With persistent connect at 1, bUseSSO alone drives the enable and persistent boxes, plus
  // allow-machine on OS 10 or later; earlier systems select the profile-credentials choice.
  if (VOWLAPI.bPersistentConnect == 1) {
    page->chBoxEnableSSO->SetChecked(sso.bUseSSO != 0);
    page->chBoxEnablePersistentConnection->SetChecked(sso.bUseSSO != 0);
    if (newer)
      page->chBoxAllowMachineAuth->SetChecked(sso.bUseSSO != 0);
    else
      page->rBtnUseIDPWDinProfile->SetChecked(true);
    return;
  }
  page->chBoxEnableSSO->SetChecked(sso.bUseSSO != 0);
  if (newer) {
    page->chBoxAllowMachineAuth->SetChecked(sso.bAllowMachine != 0);
    (sso.nLogon ? page->rBtnPostLogon : page->rBtnPreLogon)->SetChecked(true);
  } else {
    page->chBoxEnablePersistentConnection->SetChecked(sso.bEnablePersConn != 0);
    // Save-password 1 selects profile credentials and 2 selects prompt; any other value, including
    // 0, selects winlogon.
    switch (sso.nSavePassword) {
      case 1: page->rBtnUseIDPWDinProfile->SetChecked(true); break;
      case 2: page->rBtnPromptIDPWD->SetChecked(true); break;
      default: page->rBtnUseIDPWDinWinlogon->SetChecked(true); break;
    }
  }
}

// Loads a saved profile by the editor's current name into the members, the PAC list and the SSO
// page; LoadProfileIntoPages then shows the members.
void TFormProfileEdit::LoadStoredProfile() {
  WLANPROFILE p;
  memset(&p, 0, sizeof(p));
  // The library takes the name as a zero-filled 128-byte text, so longer names are cut to 127
  // characters.
  const Name128 name(m_strProfileName);
  VOWLAPI.VOWL_ReadProfileData(&p, name.text);
  ProfileToMembers(p);
  // The PAC list: the first call (no list) gives the count, the second fills the entries.
  ReleasePACList();
  m_nPACCount = 0;
  ULONG count = 0;
  VOWLAPI.VOWL_ReadPACList(m_pPACList, &count, name.text);
  // The second read happens only when no list is held and the first call reported entries.
  if (!m_pPACList && count > 0) {
    // At most VO_PAC_LIST_MAX entries are allocated, however many the library reports.
    const ULONG capacity = std::min<ULONG>(count, VO_PAC_LIST_MAX);
    m_pPACList = static_cast<PAC_FILE_ENTRY*>(calloc(capacity, sizeof(PAC_FILE_ENTRY)));
    if (m_pPACList) {
      // The count passed in tells the library how many entries fit.
      count = capacity;
      VOWLAPI.VOWL_ReadPACList(m_pPACList, &count, name.text);
      // The kept count never exceeds the allocated entries; if calloc fails, it stays 0 and the
      // list stays null.
      m_nPACCount = static_cast<int32_t>(std::min(count, capacity));
    }
  }
  // SSO settings go straight from the record to the controls, since no member holds them.
  LoadSsoControls(p.ssoInfo);
}

// ---------------------------------------------------------------------------------------
// List fillers
// ---------------------------------------------------------------------------------------
void TFormProfileEdit::FillSsidList() {
  // Each row is a scan entry's SSID, and its data is the entry's walk index; without a repository
  // list the walk is given size 0 and the list stays empty.
  TComboBox* list = FrameProfileEditWireless->cboxSSID;
  list->Clear();
  VoBssidListWalk walk(VOWLAPI.pRepositBssidList, VOWLAPI.pRepositBssidList ? VOWLAPI.nRepositBssidListSize : 0);
  while (walk.Next())
    list->AddItem(EntrySsid(walk.Entry()), reinterpret_cast<TObject*>(static_cast<intptr_t>(walk.Index())));
}

void TFormProfileEdit::SelectSsidInList(bool appendWhenMissing) {
  TComboBox* list = FrameProfileEditWireless->cboxSSID;
  int found = -1;
  // The loop does not stop at a match, so when an SSID appears twice the last row is the one
  // selected.
  for (int i = 0; i < list->GetItems()->GetCount(); ++i)
    if (list->GetItems()->Get(i) == m_strSSID) found = i;
  // An SSID that was not scanned can still be shown when the caller asks: it is appended, then
  // searched for again.
  if (found < 0 && appendWhenMissing) {
    VoBssidListWalk walk(VOWLAPI.pRepositBssidList, VOWLAPI.pRepositBssidList ? VOWLAPI.nRepositBssidListSize : 0);
    // The walk is run to its end, so the appended row's data is the index the walk stops at.
    while (walk.Next()) {
    }
    list->AddItem(m_strSSID, reinterpret_cast<TObject*>(static_cast<intptr_t>(walk.Index())));
    for (int i = 0; i < list->GetItems()->GetCount(); ++i)
      if (list->GetItems()->Get(i) == m_strSSID) found = i;
  }
  // With no match, the current selection is left as it is.
  if (found >= 0) list->SetItemIndex(found);
}

// Offers the authentication choices that the driver, OS version and network type allow, then
// selects the member's choice.
void TFormProfileEdit::FillAuthList() {
  TComboBox* list = FrameProfileEditSecurity->cboxAuthentication;
  list->Clear();
  auto add = [&](int auth) { ComboAddItem(list, ProfileEditText(AuthPageTextKey(auth)), auth); };
  // WAPI is offered only with library support, the extended features and a non-empty SSID, so a
  // freshly reset editor never offers it.
  const bool wapi = VOWLAPI.bSupportWAPI == 1 && SupportsExtendedFeatures() && !m_strSSID.empty();
  const bool newer = WinOS() >= 10;
  const bool infrastructure = m_nNetworkType == 1;
  // A driver that is not WPA capable gets open and shared only, whatever the OS or network type.
  if (VOWLAPI.VOWL_IsWpaCapable() == 0) {
    add(AUTH_PAGE_OPEN);
    add(AUTH_PAGE_SHARED);
  } else if (newer && infrastructure) {
    for (int a : {AUTH_PAGE_OPEN, AUTH_PAGE_SHARED, AUTH_PAGE_WPA, AUTH_PAGE_WPAPSK, AUTH_PAGE_WPA2, AUTH_PAGE_WPA2PSK,
                  AUTH_PAGE_8021X, AUTH_PAGE_CCKM})
      add(a);
    if (wapi) {
      add(AUTH_PAGE_WAPIPSK);
      add(AUTH_PAGE_WAPICERT);
    }
  } else if (newer) {
    add(AUTH_PAGE_OPEN);
    if (VOWLAPI.VOWL_WlanIsAdhocSupportWPA2AES() == 1) add(AUTH_PAGE_WPA2PSK);
  } else if (infrastructure) {
    for (int a : {AUTH_PAGE_OPEN, AUTH_PAGE_SHARED, AUTH_PAGE_WPA, AUTH_PAGE_WPAPSK}) add(a);
    // Before OS 10, infrastructure adds the WPA2 pair only from OS 6 onwards.
    if (WinOS() >= 6) {
      add(AUTH_PAGE_WPA2);
      add(AUTH_PAGE_WPA2PSK);
    }
    add(AUTH_PAGE_8021X);
    if (wapi) {
      add(AUTH_PAGE_WAPIPSK);
      add(AUTH_PAGE_WAPICERT);
    }
  } else {
    add(AUTH_PAGE_OPEN);
    add(AUTH_PAGE_WPANONE);
    if (VOWLAPI.bWPA2PSKForAdhocXP == 1)
      add(AUTH_PAGE_WPA2PSK);
    else if (m_nAuthMode == AUTH_PAGE_WPA2PSK)
      m_nAuthMode = AUTH_PAGE_OPEN;
    if (wapi) add(AUTH_PAGE_WAPIPSK);
  }
  SelectValue(list, m_nAuthMode);
  // The change handler is called directly, so the encryption list is rebuilt for the selected
  // authentication.
  FrameProfileEditSecurity->cboxAuthenticationChange(list);
}

// Fills the WEP format and default-key lists, shows all four keys and sets up the default key's
// edit.
void TFormProfileEdit::LoadWepKeyPage() {
  TFrameProfileEditKey* page = FrameProfileEditKey;
  const CUISTR& t = ProfileEditTexts();
  page->cboxWEPKeyFormat->Clear();
  // Row data is the key type: 0 hex and 1 ASCII, as stored in m_nWepKeyType.
  ComboAddItem(page->cboxWEPKeyFormat, t.STR_HEXA, 0);
  ComboAddItem(page->cboxWEPKeyFormat, t.STR_ASCII, 1);
  page->cboxDefaultTxKey->Clear();
  ComboAddItem(page->cboxDefaultTxKey, t.STR_KEY1, 1);
  // Keys 2 to 4 are offered before OS 10 or for infrastructure; OS 10 and later ad hoc offers key
  // 1 only and forces the index to 1.
  if (WinOS() < 10 || m_nNetworkType == 1) {
    ComboAddItem(page->cboxDefaultTxKey, t.STR_KEY2, 2);
    ComboAddItem(page->cboxDefaultTxKey, t.STR_KEY3, 3);
    ComboAddItem(page->cboxDefaultTxKey, t.STR_KEY4, 4);
  } else {
    m_nDefaultKeyIndex = 1;
  }
  SelectValue(page->cboxDefaultTxKey, m_nDefaultKeyIndex);
  // Every key edit shows this profile's own key: the page stores all four on Next, so an edit
  // left with another profile's text would replace (or drop) a key the user never touched.
  for (int k = 1; k <= 4; ++k) page->WepKeyEdit(k)->SetText(m_strWepKey[k - 1]);
  // An index outside 2..4 uses key 1, so 0 or 7 give 1, while 3 gives 3.
  const int n = m_nDefaultKeyIndex >= 2 && m_nDefaultKeyIndex <= 4 ? m_nDefaultKeyIndex : 1;
  TEdit* edit = page->WepKeyEdit(n);
  // Raises this key's edit above the other key edits.
  edit->BringToFront();
  // The format and maximum length follow the shown key's own type: nonzero uses the ASCII limit
  // and 0 the hex limit.
  SelectValue(page->cboxWEPKeyFormat, m_nWepKeyType[n - 1]);
  edit->SetMaxLength(m_nWepKeyType[n - 1] != 0 ? static_cast<int>(VO_WEPKEY_MAX_ASCII)
                                                : static_cast<int>(VO_WEPKEY_MAX_HEX));
}

// Shows the pre-shared key with its format list; the edit is limited to 64 characters.
void TFormProfileEdit::LoadPskKeyPage() {
  TFrameProfileEditKey* page = FrameProfileEditKey;
  page->editPSKey->SetText(m_strPskKey);
  page->cBoxPSKKeyFormat->Clear();
  ComboAddItem(page->cBoxPSKKeyFormat, ProfileEditTexts().STR_PSK_HEXA, 0);
  ComboAddItem(page->cBoxPSKKeyFormat, ProfileEditTexts().STR_PSK_ASCII, 1);
  // Row data matches m_nPskKeyType, with 0 for hex and 1 for ASCII.
  SelectValue(page->cBoxPSKKeyFormat, m_nPskKeyType);
  page->editPSKey->SetMaxLength(64);
}

void TFormProfileEdit::FillTxPowerList() {
  TComboBox* list = FrameProfileEditAdvanced->cboxTxPower;
  list->Clear();
  // Rows follow TxPowerValues, each showing its text with its value as data.
  const VoValueSet set = TxPowerValues();
  for (size_t i = 0; i < set.count; ++i)
    ComboAddItem(list, ProfileEditText(set.items[i].key), static_cast<int32_t>(set.items[i].value));
  // m_nTxPower is used as a row position, not matched against row data.
  list->SetItemIndex(m_nTxPower);
}

void TFormProfileEdit::FillPreambleList() {
  TComboBox* list = FrameProfileEditAdvanced->cboxPreamble;
  list->Clear();
  ComboAddItem(list, ProfileEditTexts().STR_AUTO, 0);
  ComboAddItem(list, ProfileEditTexts().STR_LONGPREAMBLE, 1);
  // The position here equals the data value (0 auto, 1 long), so the member selects its own row.
  list->SetItemIndex(m_nPreamble);
}

// Asks the library for the channels valid for the current network type, wireless mode and ad hoc
// mode, so those members must be set before this is called.
void TFormProfileEdit::FillChannelList() {
  BYTE channels[64];
  memset(channels, 0, sizeof(channels));
  ULONG count = 0;
  ULONG wirelessMode = 0;
  VOWLAPI.VOWL_QueryWirelessMode(&wirelessMode);
  VOWLAPI.VOWL_GetAvailableChannels(static_cast<ULONG>(m_nNetworkType), wirelessMode,
                                    static_cast<ULONG>(m_nAdhocMode), channels, &count, 1);
  // A reported count above the 64-byte buffer is cut to 64, so the loop never reads past it.
  count = std::min<ULONG>(count, sizeof(channels));
  TComboBox* list = FrameProfileEditWireless->cboxChannel;
  list->Clear();
  for (ULONG i = 0; i < count; ++i) {
    const int ch = channels[i];
    // These four channel numbers are never listed.
    if (ch == 34 || ch == 38 || ch == 42 || ch == 46) continue;
    ComboAddItem(list, Decimal(ch), ch);
  }
  int row = -1;
  // The stored channel's row is selected when present; otherwise the first row, or none when the
  // list is empty. For example "6" selects the row whose data is 6, and "" selects row 0.
  if (!m_strChannel.empty()) row = ComboIndexOfData(list, atoi(m_strChannel.c_str()));
  list->SetItemIndex(row >= 0 ? row : (list->GetItems()->GetCount() > 0 ? 0 : -1));
}

void TFormProfileEdit::SetInfrastructure() {
  // The member is set first, because FillChannelList reads it.
  m_nNetworkType = 1;
  FrameProfileEditWireless->rBtnInfrastructure->SetChecked(true);
  FrameProfileEditWireless->rBtnAdHoc->SetChecked(false);
  FillChannelList();
  FillPreambleList();
}

// Unlike SetInfrastructure, the preamble list is not refilled here.
void TFormProfileEdit::SetAdhoc() {
  m_nNetworkType = 0;
  FrameProfileEditWireless->rBtnInfrastructure->SetChecked(false);
  FrameProfileEditWireless->rBtnAdHoc->SetChecked(true);
  FillChannelList();
}

int TFormProfileEdit::QueryAdhocMode(int32_t& mode) {
  KX_802_11_STA_CONFIG config;
  memset(&config, 0, sizeof(config));
  const int result = VOWLAPI.VOWL_QuerySTAConfig(&config);
  // The mode is written whatever the result, and is 0 when the query leaves the zeroed
  // configuration unfilled.
  mode = static_cast<int32_t>(config.AdhocMode);
  return result;
}

// Sets the 802.1X page from the working (Sel) choices, not from the saved members, so callers set
// those first.
void TFormProfileEdit::Load8021XPage() {
  TFrameProfileEdit8021X* page = FrameProfileEdit8021X;
  page->cBoxTunnelAuthen->Clear();
  page->SetupMethodControls(m_nEapMethodSel);
  SelectValue(page->cBoxEAPMethod, m_nEapMethodSel);
  // TTLS shows its own tunnel choice; every other method shows the general one.
  SelectValue(page->cBoxTunnelAuthen, m_nEapMethodSel == VOWL_EAP_TTLS ? m_nTtlsTunnelSel : m_nTunnelSel);
  // The tunnel change handler is called directly, so controls that depend on the tunnel follow the
  // selection.
  page->cBoxTunnelAuthenChange(page->cBoxTunnelAuthen);
  SelectValue(page->cBoxPasswordMode, m_nPasswordModeSel);
}

// ---------------------------------------------------------------------------------------
// Set-up operations
// ---------------------------------------------------------------------------------------
namespace {
// An identifier of "0" becomes "1"; any other text, for example "5", is kept.
std::string ProfileIdText(const std::string& id) { return id == "0" ? "1" : id; }
}  // namespace

// Resets the 802.1X, EAP-FAST, certificate, SSO and advanced controls, along with their working
// choices, for a profile that has no stored record.
void TFormProfileEdit::NewProfilePageDefaults(bool cacheUserInfo) {
  // 802.1X.
  m_nSessionResumptionSel = 1;
  m_nEapMethodSel = 0;
  m_nTunnelSel = 26;
  m_nTtlsTunnelSel = 72;
  // Load8021XPage reads the Sel values just set above, so they must come first.
  Load8021XPage();
  TFrameProfileEdit8021X* x = FrameProfileEdit8021X;
  x->editAuthenID->SetText("");
  x->editAuthenPassword->SetText("");
  x->editDomainName->SetText("");
  m_nPasswordModeSel = 1;
  // Passing true forces caching on; false keeps the member's current value, which ResetEditor sets
  // to 1.
  if (cacheUserInfo) m_bCacheUserInfo = 1;
  x->chBoxCacheUserInfo->SetChecked(m_bCacheUserInfo != 0);
  m_bCacheUserInfoSel = m_bCacheUserInfo;
  // EAP-FAST.
  TFrameProfileEditEAPFast* f = FrameProfileEditEAPFast;
  m_strPACSel.clear();
  f->chBoxProvisionMode->SetChecked(true);
  m_bProvisionSel = 1;
  f->chBoxUsePAC->SetChecked(true);
  m_bUsePACSel = 1;
  m_nEapFastCertMode = 0;
  // The PAC files are loaded after the selected PAC is cleared, so none shows as chosen.
  f->LoadPacFiles();
  // Client certificate.
  TFrameProfileEditClientCert* c = FrameProfileEditClientCert;
  c->ClearSelectedCert();
  c->SetUseClientCert(false);
  c->cBoxClientCert->SetItemIndex(-1);
  for (TLabel* l : {c->lblIssueto, c->lblIssuedby, c->lblExpirationDate, c->lblFriendlyName}) l->SetText("");
  c->rBtnUseSmartCard->SetChecked(false);
  // Server certificate.
  TFrameProfileEditServerCert* s = FrameProfileEditServerCert;
  s->chBoxEnableServerCert->SetChecked(false);
  s->SelectStoredCert();  // none: the editor's CA was reset
  s->FillServerCertList();  // the disabled list shows "any", not the last profile's choice
  s->chBoxIntermidiateCert->SetChecked(false);
  s->rBtnDomainName->SetChecked(false);
  // A new profile checks the server name by full name, not by domain suffix.
  s->rBtnServerName->SetChecked(true);
  s->editServerName->SetText("");
  // Single sign-on.
  TFrameProfileEditSSO* o = FrameProfileEditSSO;
  o->chBoxEnableSSO->SetChecked(false);
  o->chBoxAllowMachineAuth->SetChecked(false);
  o->rBtnPreLogon->SetChecked(true);
  o->chBoxEnablePersistentConnection->SetChecked(false);
  o->rBtnUseIDPWDinWinlogon->SetChecked(true);
  // Advanced.
  FrameProfileEditAdvanced->chBoxDiagnosticCapability->SetChecked(false);
  FrameProfileEditAdvanced->chboxFragment->SetChecked(false);
}

// Prepares the editor for a blank profile with the given name and identifier; the order matters
// because the lists read members set before them.
void TFormProfileEdit::NewProfile(const std::string& name, const std::string& id) {
  ResetEditor();
  if (FormProfile) FormProfile->m_bStartWPS = 0;
  m_strProfileName = m_strOldProfileName = name;
  FrameProfileEditWireless->editProfileName->SetText(name);
  m_strProfileID = ProfileIdText(id);
  FillSsidList();
  // Sets the network type before FillAuthList, which offers its choices by type; with the SSID
  // empty after the reset, no WAPI choices appear.
  SetInfrastructure();
  FillAuthList();
  // The edits are emptied here, and LoadWepKeyPage then fills them again from the empty key
  // members.
  for (int n = 1; n <= 4; ++n) FrameProfileEditKey->WepKeyEdit(n)->SetText("");
  FrameProfileEditKey->editPSKey->SetText("");
  LoadWepKeyPage();
  LoadPskKeyPage();
  TFrameProfileEditAdvanced* a = FrameProfileEditAdvanced;
  a->chboxRTS->SetChecked(m_bUseRTS != 0);
  a->chboxFragment->SetChecked(m_bUseFrag != 0);
  a->trackBarRTS->SetPosition(0);
  a->trackBarFragment->SetPosition(0);
  FillTxPowerList();
  FillPreambleList();
  // The driver's ad hoc mode replaces the reset value, and the channel list is filled again with
  // it, since SetInfrastructure filled it with the reset value.
  QueryAdhocMode(m_nAdhocMode);
  FillChannelList();
  NewProfilePageDefaults(false);
}

// Shows members already loaded (by LoadStoredProfile) on every page, then releases the PAC list
// once its entries are copied.
void TFormProfileEdit::LoadProfileIntoPages() {
  if (FormProfile) FormProfile->m_bStartWPS = 0;
  m_bRegistrar = 0;
  FrameProfileEditWireless->editProfileName->SetText(m_strProfileName);
  FillSsidList();
  // A stored SSID that was not in the scan is appended, so the profile's SSID is always
  // selectable.
  SelectSsidInList(true);
  if (m_nNetworkType == 1)
    SetInfrastructure();
  else
    SetAdhoc();
  FillAuthList();
  LoadWepKeyPage();
  LoadPskKeyPage();
  FillTxPowerList();
  FillPreambleList();
  QueryAdhocMode(m_nAdhocMode);
  FillChannelList();
  // Advanced.
  TFrameProfileEditAdvanced* a = FrameProfileEditAdvanced;
  a->chBoxDiagnosticCapability->SetChecked(m_bDiagnostic != 0);
  a->chboxRTS->SetChecked(m_bUseRTS != 0);
  // The trackbars show the thresholds only when they are used, and 0 otherwise.
  a->trackBarRTS->SetPosition(m_bUseRTS ? m_nRtsThreshold : 0);
  a->chboxFragment->SetChecked(m_bUseFrag != 0);
  a->trackBarFragment->SetPosition(m_bUseFrag ? m_nFragThreshold : 0);
  // 802.1X.
  TFrameProfileEdit8021X* x = FrameProfileEdit8021X;
  // The saved EAP choices become the working ones before the page is entered and loaded, since
  // both read the Sel members.
  m_nEapMethodSel = m_nEapMethod;
  m_nTunnelSel = m_nTunnel;
  m_nTtlsTunnelSel = m_nTtlsTunnel;
  x->OnEnterPage();
  Load8021XPage();
  m_nSessionResumptionSel = m_nSessionResumption;
  SelectValue(x->cBoxAuthenID, m_nIDModeIndex);
  x->editAuthenID->SetText(m_strIdentity);
  x->editAuthenPassword->SetText(m_strPassword);
  m_nPasswordModeSel = m_nPasswordMode;
  x->editDomainName->SetText(m_strDomainName);
  x->chBoxShowPassword->SetChecked(false);
  x->chBoxCacheUserInfo->SetChecked(m_bCacheUserInfo != 0);
  m_bCacheUserInfoSel = m_bCacheUserInfo;
  // A nonzero identity mode disables the password mode, identity and domain controls, leaving only
  // the password enabled.
  if (m_nIDModeIndex != 0) {
    x->cBoxPasswordMode->SetEnabled(false);
    x->editAuthenID->SetEnabled(false);
    x->lblAuthenPasswordTxt->SetEnabled(true);
    x->editAuthenPassword->SetEnabled(true);
    x->lblDomainNameTxt->SetEnabled(false);
    x->editDomainName->SetEnabled(false);
  } else {
    if (m_nPasswordModeSel == 0) x->editAuthenPassword->SetEnabled(false);
    x->lblAuthenPasswordTxt->SetText(ProfileEditTexts().STR_TUNNEL_AUTHEN_PASSWORD_MODE);
    x->cBoxPasswordMode->SetEnabled(true);
    // The domain is enabled only before OS 10 and only for method values 3 or 5.
    const bool domain = WinOS() < 10 && (m_nEapMethodSel == 3 || m_nEapMethodSel == 5);
    x->lblDomainNameTxt->SetEnabled(domain);
    x->editDomainName->SetEnabled(domain);
  }
  // Client certificate.
  TFrameProfileEditClientCert* c = FrameProfileEditClientCert;
  c->SetUseClientCert(m_bClientCert != 0);
  c->rBtnUseSmartCard->SetChecked(m_bClientCertInSmartCard != 0);
  c->SelectStoredCert();
  // Server certificate.
  TFrameProfileEditServerCert* s = FrameProfileEditServerCert;
  s->SelectStoredCert();
  s->chBoxEnableServerCert->SetChecked(m_bServerCert != 0);
  s->chBoxIntermidiateCert->SetChecked(m_bIntermediateCert != 0);
  (m_nServerNameRule == VO_SERVERNAME_DOMAIN_SUFFIX ? s->rBtnDomainName : s->rBtnServerName)->SetChecked(true);
  s->editServerName->SetText(m_strServerName);
  s->chBoxEnableServerCertClick(s->chBoxEnableServerCert);
  // Unchecked, the list is disabled but still shows this profile's authority.
  if (!s->chBoxEnableServerCert->GetChecked()) s->FillServerCertList();
  // EAP-FAST.
  TFrameProfileEditEAPFast* f = FrameProfileEditEAPFast;
  m_strPACSel = m_strPACFilePath;
  // The PAC rows are replaced only when a list was read; with no list, the page keeps the rows it
  // had.
  if (m_pPACList) {
    f->m_pacItems.clear();
    for (int i = 0; i < m_nPACCount; ++i) {
      const PAC_FILE_ENTRY& e = m_pPACList[i];
      f->m_pacItems.push_back({static_cast<int32_t>(e.bMarked), FieldText(e.chName, sizeof(e.chName)),
                               FieldText(e.chPath, sizeof(e.chPath))});
    }
    f->RefreshPacList();
  }
  f->chBoxProvisionMode->SetChecked(m_bProvision != 0);
  m_bProvisionSel = m_bProvision;
  f->chBoxUsePAC->SetChecked(m_bPAC != 0);
  m_bUsePACSel = m_bPAC;
  f->BtnImport->SetEnabled(m_bUsePACSel != 0);
  f->BtnRemove->SetEnabled(m_bUsePACSel != 0);
  // Provisioning tunnels 6, 13 and 26 select certificate modes 2, 1 and 0; any other value leaves
  // the mode unchanged.
  if (m_nProvisioningTunnel == 6) m_nEapFastCertMode = 2;
  else if (m_nProvisioningTunnel == 13) m_nEapFastCertMode = 1;
  else if (m_nProvisioningTunnel == 26) m_nEapFastCertMode = 0;
  // The entries now live in the page's items, so the editor's copy is freed.
  ReleasePACList();
}

// Prepares a new profile from a scanned network: the SSID, network type and channel come from the
// entry, and security comes from the scan's type, secured flag and cipher text.
void TFormProfileEdit::NewProfileFromScan(const BYTE* bss, const std::string& name, const std::string& id,
                                          int securityType, int secured, const std::string& cipherText,
                                          size_t bssSize) {
  // An entry too short for its fixed fields is not read.
  if (bss && bssSize != 0 && bssSize < kScanEntryHeader) bss = nullptr;
  ResetEditor();
  if (FormProfile) FormProfile->m_bStartWPS = 0;
  m_strProfileName = m_strOldProfileName = name;
  m_strProfileID = ProfileIdText(id);
  FrameProfileEditWireless->editProfileName->SetText(name);
  if (bss) {
    m_strSSID = EntrySsid(bss);
    const uint32_t mode = VoBssidEntryInfrastructure(bss);
    if (mode == 1)
      SetInfrastructure();
    else
      SetAdhoc();
    // The secondary type keeps the entry's raw mode, even when that mode is not 1 and ad hoc was
    // chosen.
    m_nSecNetworkType = static_cast<int32_t>(mode);
  }
  FillSsidList();
  SelectSsidInList(false);
  // Any secured value other than 1 gives open authentication with no encryption.
  if (secured != 1) {
    m_nAuthMode = 0;
    m_nEncryption = 0;
  } else {
    const CUISTR& t = ProfileEditTexts();
    // Both AES and the mixed "TKIP+AES" cipher map to AES; an unrecognised cipher maps to WEP.
    if (cipherText == t.STR_AES || cipherText == "TKIP+AES") m_nEncryption = ENCRY_PAGE_AES;
    else if (cipherText == t.STR_TKIP) m_nEncryption = ENCRY_PAGE_TKIP;
    else if (cipherText == t.STR_SMS4) m_nEncryption = ENCRY_PAGE_SMS4;
    else m_nEncryption = ENCRY_PAGE_WEP;
    const bool wpa2 = WinOS() >= 6;
    switch (securityType) {
      case 1: m_nAuthMode = AUTH_PAGE_WPA; break;
      case 2: m_nAuthMode = AUTH_PAGE_WPAPSK; break;
      case 3: m_nAuthMode = AUTH_PAGE_WPANONE; break;
      // Types 4 and 5 use WPA2 from OS 6 onwards and fall back to their WPA forms on earlier
      // systems.
      case 4: m_nAuthMode = wpa2 ? AUTH_PAGE_WPA2 : AUTH_PAGE_WPA; break;
      case 5: m_nAuthMode = wpa2 ? AUTH_PAGE_WPA2PSK : AUTH_PAGE_WPAPSK; break;
      case 6: m_nAuthMode = AUTH_PAGE_WAPIPSK; break;
      case 7: m_nAuthMode = AUTH_PAGE_WAPICERT; break;
      case 8: m_nAuthMode = AUTH_PAGE_CCKM; break;
      default:
        // An unknown security type on a secured network is taken as open authentication with WEP.
        m_nAuthMode = AUTH_PAGE_OPEN;
        m_nEncryption = ENCRY_PAGE_WEP;
        break;
    }
  }
  // FillAuthList can change the choice made above, since the older ad hoc branch replaces WPA2-PSK
  // with open when it is not allowed.
  FillAuthList();
  for (int n = 1; n <= 4; ++n) FrameProfileEditKey->WepKeyEdit(n)->SetText("");
  FrameProfileEditKey->editPSKey->SetText("");
  LoadWepKeyPage();
  TFrameProfileEditAdvanced* a = FrameProfileEditAdvanced;
  a->chboxRTS->SetChecked(m_bUseRTS != 0);
  a->chboxFragment->SetChecked(m_bUseFrag != 0);
  a->trackBarRTS->SetPosition(0);
  a->trackBarFragment->SetPosition(0);
  LoadPskKeyPage();
  FillTxPowerList();
  FillPreambleList();
  QueryAdhocMode(m_nAdhocMode);
  FillChannelList();
  // The entry's channel is written after FillChannelList, so the combo text shows it even when no
  // row matches.
  if (bss) {
    char b[16];
    // %u of an unsigned value needs at most 10 digits, well inside 16 bytes.
    snprintf(b, sizeof(b), "%u", static_cast<unsigned>(VOWLAPI.VOWL_FrequencyToChannel(VoBssidEntryFrequency(bss))));
    m_strChannel = b;
    FrameProfileEditWireless->cboxChannel->SetText(m_strChannel);
  }
  // Passing true turns caching of user information on for profiles made from a scan.
  NewProfilePageDefaults(true);
}

// Prepares a WPS profile: reads the library's WPS mode and profile, keeps the PIN as a number and
// returns 1 only when at least one WPS access point is listed.
int TFormProfileEdit::NewWPSProfile(const std::string& name, const std::string& id) {
  ResetEditor();
  for (int n = 1; n <= 4; ++n) FrameProfileEditKey->WepKeyEdit(n)->SetText("");
  FrameProfileEditKey->editPSKey->SetText("");
  m_strProfileName = m_strOldProfileName = name;
  FrameProfileEditWireless->editProfileName->SetText(name);
  m_strProfileID = ProfileIdText(id);
  m_strExtregProfile.clear();
  WPS_MODE mode;
  memset(&mode, 0, sizeof(mode));
  memset(&m_profileWps, 0, sizeof(m_profileWps));
  VOWLAPI.VOWL_ReadWPSProfile(&mode, &m_profileWps);
  // The PIN field holds exactly 8 bytes and no terminator: its leading digits are the PIN.
  uint32_t pin = 0;
  // Parsing stops at the first non-digit or after 8 bytes: "12345670" gives 12345670 and "12ab"
  // gives 12; 8 digits always fit in 32 bits.
  for (size_t i = 0; i < sizeof(mode.PIN) && mode.PIN[i] >= '0' && mode.PIN[i] <= '9'; ++i)
    pin = pin * 10 + static_cast<uint32_t>(mode.PIN[i] - '0');
  m_nPinCode = pin;
  return UpdateWPSAPList() ? 1 : 0;
}

// Rebuilds the WPS access point list from the scan repository into m_pBssidList (a ULONG count
// followed by the copied entries) and into m_wpsApList, whose entries the combo rows point at.
int TFormProfileEdit::UpdateWPSAPList() {
  DebugPrint(3, "[Stelvon] --> TFormProfileEdit::UpdateWPSAPList\n");
  const BYTE* repo = VOWLAPI.pRepositBssidList;
  VoBssidListWalk walk(repo, repo ? VOWLAPI.nRepositBssidListSize : 0);
  DebugPrint(3, "[Stelvon] WPS BSSID list count = %u\n", static_cast<unsigned>(walk.DeclaredCount()));
  // An empty repository leaves the list and buffer untouched and returns 0.
  if (walk.DeclaredCount() == 0) {
    DebugPrint(3, "[Stelvon] WPS BSSID list count is 0!\n");
    return 0;
  }
  if (!m_pBssidList) {
    // The editor's list buffer could not be made: no access point can be offered.
    DebugPrint(1, "[Stelvon] UpdateWPSAPList: no list buffer, no WPS access point listed\n");
    return 0;
  }
  TComboBox* list = FrameProfileEditWPS->cboxSSID;
  // The chosen access point's SSID is copied first: refilling rewrites the entries.
  const bool chosen = m_pWPSApList != nullptr;
  const std::string chosenSsid = chosen ? m_pWPSApList->m_strSSID : std::string();
  int preselect = 0;
  list->Clear();
  VoScanBufferClear(m_pBssidList, m_nBssidListSize, 0);
  // Copying starts just past the count field, which is written once the loop ends.
  size_t used = sizeof(ULONG);
  ULONG count = 0;
  // At most VO_WPS_AP_TABLE_SIZE access points are kept, however many the scan holds.
  while (walk.Next() && count < static_cast<ULONG>(VO_WPS_AP_TABLE_SIZE)) {
    const BYTE* e = walk.Entry();
    IE_INFO ie;
    memset(&ie, 0, sizeof(ie));
    VOWLAPI.VOWL_ParseInfoElement(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(e), &ie);
    // Entries without a WPS element, with an empty SSID or too large for the space left are
    // skipped, but the loop goes on to try the next one.
    if (!ie.bWpsIE || EntrySsid(e).empty() || used + walk.Length() > m_nBssidListSize) continue;
    memcpy(m_pBssidList + used, e, walk.Length());
    used += walk.Length();
    // The table only grows, so entries from an earlier, longer scan stay allocated.
    if (m_wpsApList.size() <= count) m_wpsApList.resize(count + 1);
    _SITE_WPS_INFO_EX& info = m_wpsApList[count];
    info.m_strSSID = EntrySsid(e);
    memcpy(info.m_Bssid, VoBssidEntryMac(e), sizeof(info.m_Bssid));
    char b[16];
    snprintf(b, sizeof(b), "%u", static_cast<unsigned>(VOWLAPI.VOWL_FrequencyToChannel(VoBssidEntryFrequency(e))));
    info.m_strChannel = b;
    const std::string devPass = FieldText(ie.chDevPassId, sizeof(ie.chDevPassId));
    // A device password ID of "Unknown" is kept as an empty text.
    info.m_strDevicePasswordID = devPass == "Unknown" ? "" : devPass;
    // The access point chosen before the refill is selected again by SSID; when none matches, row
    // 0 is selected.
    if (chosen && info.m_strSSID == chosenSsid) preselect = static_cast<int>(count);
    const int n = static_cast<int>(count);
    DebugPrint(3, "[Stelvon] WPS list[%d] - SSID = %s\n", n, info.m_strSSID.c_str());
    DebugPrint(3, "[Stelvon] WPS list[%d] - MAC  = %02X-%02X-%02X-%02X-%02X-%02X\n", n, info.m_Bssid[0],
               info.m_Bssid[1], info.m_Bssid[2], info.m_Bssid[3], info.m_Bssid[4], info.m_Bssid[5]);
    DebugPrint(3, "[Stelvon] WPS list[%d] - Channel = %s\n", n, info.m_strChannel.c_str());
    DebugPrint(3, "[Stelvon] WPS list[%d] - DevPassId = %s\n", n, info.m_strDevicePasswordID.c_str());
    list->AddItem(info.m_strSSID, reinterpret_cast<TObject*>(&info));
    ++count;
  }
  // The count is written at the front of the buffer, after the entries, so it holds only the
  // entries actually copied.
  memcpy(m_pBssidList, &count, sizeof(count));
  m_nWpsApCount = static_cast<int32_t>(count);
  if (count == 0) {
    list->SetItemIndex(-1);
    return 0;
  }
  list->SetItemIndex(preselect);
  // The WPS page's change handler runs, so its controls follow the preselected access point.
  FrameProfileEditWPS->cboxSSIDChange(FrameProfileEditWPS);
  DebugPrint(3, "[Stelvon] WPS AP count = %u\n", static_cast<unsigned>(count));
  DebugPrint(3, "[Stelvon] <-- TFormProfileEdit::UpdateWPSAPList\n");
  return 1;
}
