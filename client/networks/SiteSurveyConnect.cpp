// TFormSiteSurvey: Connect and Add to profile, the connection profile built from a scanned
// network and the editor's security settings, and the hidden-network prompt.
#include <cctype>
#include <cstring>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "CredentialForms.h"
#include "HiddenSsidForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "SiteSurveyForm.h"
#include "SkinWindow.h"
#include "VoCommon.h"
#include "VoDebug.h"

// Stays null until the prompt is created; a hidden network's Connect does nothing while this is
// null or the prompt is already showing.
TFormHiddenSsid* FormHiddenSsid = nullptr;

namespace {

// The selected network's cipher text for the editor, as Connect hands it ("WEP+TKIP" ...).
std::string ConnectCipherText(ULONG bits) {
  // Bits 0 to 3 are named in that order, each followed by '+', and the last '+' is dropped: bits 6
  // (TKIP and AES) give "TKIP+AES+", which becomes "TKIP+AES". Zero gives "NONE", and bits set
  // only above bit 3 (16, say) give an empty string.
  if (bits == 0) return "NONE";
  std::string s;
  const char* names[] = {"WEP+", "TKIP+", "AES+", "SMS4+"};
  for (int i = 0; i < 4; ++i)
    if (bits & (1u << i)) s += names[i];
  if (!s.empty()) s.pop_back();
  return s;
}

// As Add to profile hands it: only a single TKIP, AES or SMS4 bit is named, else "AES".
std::string AddCipherText(ULONG bits) {
  // Only the exact values 2 and 8 are matched. A combination such as 10 (TKIP and SMS4), the
  // single AES bit 4, and 0 all give "AES".
  switch (bits) {
    case 2: return "TKIP";
    case 8: return "SMS4";
    default: return "AES";
  }
}

uint32_t SecurityTypeWithCckm(const IE_INFO& ie) {
  // CCKM on a system whose VOWL_GetWinOS value is 10 or more gives type 8, whatever the auth bits
  // are. Otherwise the type comes from the auth bits through SurveySecurityType.
  if (ie.bCCKM && VOWLAPI.VOWL_GetWinOS() >= 10) return 8;
  return SurveySecurityType(ie.dwAuthBits);
}

void CopyText(char* field, size_t size, const std::string& text) {
  // The field is zeroed first so no bytes after the terminator are left over. lstrcpynA copies at
  // most size - 1 characters and always terminates, so a longer text is cut short.
  memset(field, 0, size);
  lstrcpynA(field, text.c_str(), static_cast<int>(size));
}

// True for auth exactly 4, or for any of bits 0, 1, 3 or 4. For example, 36 (4 | 32) masks to 0
// and is not 4, so it gives false.
bool IsWpaAuth(ULONG auth) { return auth == 4 || (auth & (1u | 2u | 8u | 16u)) != 0; }

}  // namespace

// Leading and trailing whitespace is skipped; the cast to unsigned char keeps isspace defined for
// bytes above 127. "  Cafe  " gives "Cafe", and blanks only give an empty string because a meets
// b. The trimmed text is then limited with CutAtCharBoundary to 32, the size of an SSID's byte
// field.
std::string HiddenSsidBytes(const std::string& typed) {
  size_t a = 0, b = typed.size();
  while (a < b && isspace(static_cast<unsigned char>(typed[a]))) ++a;
  while (b > a && isspace(static_cast<unsigned char>(typed[b - 1]))) --b;
  return CutAtCharBoundary(typed.substr(a, b - a), 32);
}

// ---------------------------------------------------------------------------------------
// The hidden-network prompt
// ---------------------------------------------------------------------------------------
TFormHiddenSsid::TFormHiddenSsid(TComponent* AOwner) : TForm(AOwner) {
  // The prompt is built in code (a label, the edit box, OK and Cancel) and stays hidden until
  // ShowModal. The handlers are lambdas that capture this.
  const CUISTR& t = MainTexts();
  SetName("FormHiddenSsid");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(314);
  SetClientHeight(93);
  SetColor(clWindow);
  SetText(t.STR_STELVON_MESSAGE);
  lblSSIDTxt = PromptLabel(this, "lblSSIDTxt", 8, 9, false);
  lblSSIDTxt->SetText(t.STR_HIDDEN_TEXT);
  // Despite its name, this edit box takes the network name the user types.
  editPassword = PromptEdit(this, "editPassword", 8, 28, 217, false);
  BtnOK = PromptOkButton(this, 70, 59);
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };
  BtnCancel = new TButton(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetBounds(150, 59, 75, 25);
  BtnCancel->SetText(t.STR_CANCEL);
  BtnCancel->Cancel = true;
  BtnCancel->OnClick = [this](TObject* s) { BtnCancelClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  SetVisible(false);
}

void TFormHiddenSsid::FormShow(TObject*) {
  // Each showing starts from an empty box with a 32-character limit, and with no password
  // character, so the typed name is shown as typed.
  editPassword->SetMaxLength(32);
  editPassword->SetText("");
  editPassword->SetPasswordChar(0);
}

void TFormHiddenSsid::BtnOKClick(TObject*) {
  const std::string ssid = HiddenSsidBytes(editPassword->GetText());
  // A name of blanks only would become an empty SSID: it is asked for again.
  if (ssid.empty()) {
    ShowMessageBox(MainTexts().STR_HIDDEN_TEXT);
    return;
  }
  // The SSID is zero-filled, then the trimmed bytes are copied in. HiddenSsidBytes keeps the
  // length at 32 or less, which is the size of the Ssid array. With no site survey form the dialog
  // still closes with mrOk, but no SSID is stored.
  if (FormSiteSurvey) {
    NDIS_802_11_SSID& s = FormSiteSurvey->m_Ssid;
    memset(&s, 0, sizeof s);
    s.SsidLength = static_cast<ULONG>(ssid.size());
    memcpy(s.Ssid, ssid.data(), ssid.size());
  }
  // BtnSiteSurveyConnectClick goes on only when ShowModal returns mrOk.
  SetModalResult(mrOk);
}

void TFormHiddenSsid::BtnCancelClick(TObject*) { SetModalResult(mrCancel); }

// ---------------------------------------------------------------------------------------
// Connect and Add to profile
// ---------------------------------------------------------------------------------------
namespace {
// The editor opens below the main window, over the windows docked there, inside the work area
// of the main window's monitor.
void PlaceBelowMain(TForm* editor) {
  // With no main window the editor keeps its position. Otherwise only its position changes, and
  // its size is kept.
  if (!FormMain) return;
  const TPoint at = VoPlaceBeside(editor, FormMain, TDockSide::Below);
  editor->SetBounds(at.X, at.Y, editor->GetWidth(), editor->GetHeight());
}
}  // namespace

// Clears the shown network and every connect setting. The default key index goes back to 1, not 0.
void TFormSiteSurvey::ResetConnectSettings() {
  for (TLabel* l : {lblSSID, lblMACAddress, lblAuthentication, lblEncryption}) l->SetText("");
  m_nUIAuthMode = 0;
  m_nUIEncryption = 0;
  m_nDefaultKeyIndex = 1;
  memset(m_nWepKeyType, 0, sizeof m_nWepKeyType);
  memset(m_chWepKey, 0, sizeof m_chWepKey);
  m_strPskKey.clear();
  m_nPskKeyType = 0;
  m_wpaInfo = _WPA_INFO();
}

void TFormSiteSurvey::BtnSiteSurveyConnectClick(TObject*) {
  if (!BtnSiteSurveyConnect->GetEnabled()) return;
  // These fields are reset before any early return, so a click that stops below leaves them at
  // these values.
  m_nSecurityType = 0;
  m_nInfrastructureMode = 1;
  m_bHiddenSsid = 0;
  m_nUIAuthMode = 0;
  // On a system below 10, a zero-config result of 2 makes Connect do nothing, without a message.
  if (VOWLAPI.VOWL_GetWinOS() < 10 && VOWLAPI.VOWL_IsZeroConfig() == 2) return;
  TListItem* sel = lvApList->GetSelected();
  if (!sel) {
    ShowMessageBox(MainTexts().STR_NOSELECTEDITEM);
    return;
  }
  // Only a row that holds a scanned network connects (not the empty list's blank row).
  const int row = sel->GetIndex();
  // m_rowEntries maps a list row to an offset into m_pBssidList; a row outside it is ignored.
  if (!sel->GetData() || row < 0 || static_cast<size_t>(row) >= m_rowEntries.size()) return;
  ButtonShowHide();

  // Each entry starts with its own 4-byte length, read with memcpy so the read does not depend on
  // alignment. The whole entry is copied into m_pSelectedBss, which LoadProfile and the editor
  // read afterwards.
  const BYTE* entry = m_pBssidList + m_rowEntries[static_cast<size_t>(row)];
  uint32_t length;
  memcpy(&length, entry, sizeof length);
  m_pSelectedBss.assign(entry, entry + length);
  // The profile record is zeroed here and filled later by LoadProfile.
  memset(m_pProfile, 0, sizeof *m_pProfile);
  m_enumAuthenMode = Ndis802_11AuthModeOpen;
  m_enumEncryStatus = Ndis802_11EncryptionDisabled;
  const auto* bss = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(m_pSelectedBss.data());
  IE_INFO ie;
  memset(&ie, 0, sizeof ie);
  VOWLAPI.VOWL_ParseInfoElement(bss, &ie);

  m_bSecurity = 0;
  // A network counts as secured if its privacy bit or any auth or cipher bit is set.
  if (bss->Privacy != 0 || ie.dwAuthBits != 0 || ie.dwCipherBits != 0) {
    m_strCipher = ConnectCipherText(ie.dwCipherBits);
    m_bSecurity = 1;
  }
  m_nSecurityType = SecurityTypeWithCckm(ie);
  m_nInfrastructureMode = bss->InfrastructureMode;
  // An adapter without WPA support stops silently on a network that IsWpaAuth reports as WPA.
  if (VOWLAPI.VOWL_IsWpaCapable() == 0 && IsWpaAuth(ie.dwAuthBits)) return;

  // An infrastructure network with an SSID length of 0 hides its name. m_bHiddenSsid is set even
  // on Cancel, but the click then ends.
  if (bss->InfrastructureMode == Ndis802_11Infrastructure && bss->Ssid.SsidLength == 0) {
    // The network hides its name: the user gives it.
    if (!FormHiddenSsid || FormHiddenSsid->GetVisible()) return;
    const int result = FormHiddenSsid->ShowModal();
    m_bHiddenSsid = 1;
    if (result != mrOk) return;
  }

  // A secured network goes to the editor with a new profile made from the scan, under the default
  // ID and name. An open network is loaded and connected at once.
  if (m_bSecurity) {
    TFormProfileEdit* e = FormProfileEdit;
    if (!e || !FormProfile) return;
    e->m_bEditProfile = 0;
    e->m_bAddProfile = 0;
    e->m_bRegistrar = 0;
    e->m_nSecNetworkType = static_cast<int32_t>(m_nInfrastructureMode);
    std::string id, name;
    FormProfile->MakeDefaultProfileID(id);
    FormProfile->MakeDefaultProfileName(name);
    e->NewProfileFromScan(m_pSelectedBss.data(), name, id, static_cast<int>(m_nSecurityType), m_bSecurity,
                          m_strCipher, m_pSelectedBss.size());
    PlaceBelowMain(e);
    if (!e->GetVisible()) e->ShowModal();
    return;
  }
  LoadProfile();
}

// Works from the selection the form stored (m_pSelectedItem and m_nSelectedIndex), not from the
// list's current selection. Unlike Connect, it has no WPA-support check and no hidden-name prompt,
// and it opens the editor for open networks too.
void TFormSiteSurvey::BtnSiteSurveyAdd2ProfClick(TObject*) {
  if (!m_pSelectedItem) {
    ShowMessageBox(MainTexts().STR_NOSELECTEDITEM);
    return;
  }
  if (m_nSelectedIndex < 0 || static_cast<size_t>(m_nSelectedIndex) >= m_rowEntries.size()) return;
  const BYTE* entry = m_pBssidList + m_rowEntries[static_cast<size_t>(m_nSelectedIndex)];
  uint32_t length;
  memcpy(&length, entry, sizeof length);
  m_pSelectedBss.assign(entry, entry + length);
  const auto* bss = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(m_pSelectedBss.data());
  IE_INFO ie;
  memset(&ie, 0, sizeof ie);
  VOWLAPI.VOWL_ParseInfoElement(bss, &ie);
  m_bSecurity = (bss->Privacy != 0 || ie.dwAuthBits != 0 || ie.dwCipherBits != 0) ? 1 : 0;
  m_nSecurityType = SecurityTypeWithCckm(ie);
  m_nInfrastructureMode = bss->InfrastructureMode;
  m_strCipher = AddCipherText(ie.dwCipherBits);

  TFormProfileEdit* e = FormProfileEdit;
  if (!e || !FormProfile) return;
  std::string id, name;
  FormProfile->MakeDefaultProfileID(id);
  FormProfile->MakeDefaultProfileName(name);
  e->NewProfileFromScan(m_pSelectedBss.data(), name, id, static_cast<int>(m_nSecurityType), m_bSecurity, m_strCipher,
                        m_pSelectedBss.size());
  // Set after NewProfileFromScan and so kept in the editor's state when it opens.
  e->m_bAddProfile = 1;
  // The profile list opens docked below the main window as its own button opens it.
  if (!FormProfile->GetVisible()) {
    if (FormMain)
      VoOpenDocked(FormProfile, FormMain, TDockSide::Below);
    else
      FormProfile->Show();
  }
  PlaceBelowMain(e);
  if (!e->GetVisible()) e->ShowModal();
}

// Copies the editor's security choices into this form's connect fields, then builds and connects
// the profile through LoadProfile.
void TFormSiteSurvey::SecurityConnection() {
  const TFormProfileEdit* e = FormProfileEdit;
  if (!e) return;
  m_nUIAuthMode = static_cast<uint32_t>(e->m_nAuthMode);
  m_nUIEncryption = static_cast<uint32_t>(e->m_nEncryption);
  m_nDefaultKeyIndex = static_cast<uint32_t>(e->m_nDefaultKeyIndex);
  const _WPA_INFO info = e->WpaInfo();
  const uint32_t ui = m_nUIAuthMode;
  // The 802.1X record is taken when the adapter supports WPA and either the network type is 1 with
  // mode 3, 5 or 10, or the mode is 12 or 1.
  if (VOWLAPI.VOWL_IsWpaCapable() != 0 &&
      ((e->m_nSecNetworkType == 1 && (ui == 3 || ui == 5 || ui == 10)) || ui == 12 || ui == 1)) {
    // Every field but the PAC entries, which only the editor keeps.
    const int32_t pacCount = m_wpaInfo.nPACCount;
    // The PAC count and list are moved aside and put back after the assignment, so the record from
    // WpaInfo does not replace them.
    std::vector<PAC_FILE_ENTRY> pacs = std::move(m_wpaInfo.pacList);
    m_wpaInfo = info;
    m_wpaInfo.nPACCount = pacCount;
    m_wpaInfo.pacList = std::move(pacs);
  }
  m_strUserCertPath = e->m_strUserCertPath;
  m_strASCertPath = e->m_strASCertPath;
  // WEP keys are taken for mode 1, for mode 0 with encryption 1, and for EAP-MD5.
  if ((ui != 12 && (ui == 1 || (ui == 0 && m_nUIEncryption == 1))) || info.nEapMethod == VOWL_EAP_MD5) {
    for (int i = 0; i < 4; ++i) {
      m_nWepKeyType[i] = static_cast<uint32_t>(e->m_nWepKeyType[i]);
      CopyText(m_chWepKey[i], sizeof m_chWepKey[i], e->m_strWepKey[i]);
    }
  }
  // PSK key and key type are taken for modes 3 to 8.
  if (ui >= 3 && ui <= 8) {
    m_strPskKey = e->m_strPskKey;
    m_nPskKeyType = static_cast<uint32_t>(e->m_nPskKeyType);
  }
  LoadProfile();
}

// Builds *m_pProfile from the copied scan entry and the m_nUIAuthMode and m_nUIEncryption choices,
// then queues it on the main window as a profile action.
void TFormSiteSurvey::LoadProfile() {
  WLANPROFILE& p = *m_pProfile;
  // A buffer shorter than the BSS header means no network has been copied yet (for example, an
  // empty vector).
  if (m_pSelectedBss.size() < sizeof(NDIS_WLAN_BSSID_EX) - 1) {
    DebugPrint(1, "[Stelvon] TFormSiteSurvey::LoadProfile: no network chosen\n");
    return;
  }
  const auto* bss = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(m_pSelectedBss.data());
  const bool infra = bss->InfrastructureMode == Ndis802_11Infrastructure;
  const uint32_t ui = m_nUIAuthMode, enc = m_nUIEncryption;
  const TFormProfileEdit* e = FormProfileEdit;
  auto copyWep = [&] {
    char* keys[4] = {p.WEPKey1, p.WEPKey2, p.WEPKey3, p.WEPKey4};
    ULONG* types[4] = {&p.WEPKey1Type, &p.WEPKey2Type, &p.WEPKey3Type, &p.WEPKey4Type};
    for (int i = 0; i < 4; ++i) {
      // Each fixed-size key field is copied whole and its last byte forced to 0, so every key is
      // terminated.
      memcpy(keys[i], m_chWepKey[i], sizeof p.WEPKey1);
      keys[i][sizeof p.WEPKey1 - 1] = 0;
      *types[i] = m_nWepKeyType[i];
    }
    p.wepDefaultKey = m_nDefaultKeyIndex;
  };

  p.b8021X = 0;
  // Security fields are filled only when the privacy bit is 1 or the security type is in 1..8.
  if (bss->Privacy == 1 || (m_nSecurityType >= 1 && m_nSecurityType <= 8)) {
    // The 802.1X path: an infrastructure network with mode 3, 5 or 10, or mode 12 on any network
    // type.
    if (VOWLAPI.VOWL_IsWpaCapable() != 0 && ((infra && (ui == 3 || ui == 5 || ui == 10)) || ui == 12)) {
      const _WPA_INFO& w = m_wpaInfo;
      p.b8021X = 1;
      p.enumAuthenProtocol = static_cast<ULONG>(w.nEapMethod);
      switch (w.nEapMethod) {
        case VOWL_EAP_PEAP:
        case VOWL_EAP_FAST: p.enumTunnel = static_cast<ULONG>(w.nTunnel); break;
        case VOWL_EAP_TTLS: p.enumTunnel = static_cast<ULONG>(w.nTtlsTunnel); break;
        // TLS and MD5 set Open authentication with WEP and take the WEP keys.
        case VOWL_EAP_TLS:
        case VOWL_EAP_MD5:
          m_enumAuthenMode = Ndis802_11AuthModeOpen;
          m_enumEncryStatus = Ndis802_11WEPEnabled;
          copyWep();
          break;
        default: break;
      }
      p.nSessionResumption = w.nSessionResumption;
      p.enumProvisioningTunnel = static_cast<ULONG>(w.nProvisioningTunnel);
      p.nIDModeIndex = static_cast<ULONG>(w.nIDModeIndex);
      CopyText(p.chID, sizeof p.chID, w.strIdentity);
      CopyText(p.chPassword, sizeof p.chPassword, w.strPassword);
      CopyText(p.chDomainName, sizeof p.chDomainName, w.strDomainName);
      p.nPasswordMode = static_cast<ULONG>(w.nPasswordMode);
      p.bClientCert = w.bClientCert;
      p.bClientCertInSmartCard = w.bClientCertInSmartCard;
      p.bCacheUserInfo = w.bCacheUserInfo;
      // The certificate blobs are copied whole (length and every data byte it names).
      if (w.bClientCert) {
        // The length is clamped to the source array's size before the copy. A BlobLength larger
        // than BlobData is cut to the array's size.
        p.user_cert.BlobLength = std::min<ULONG>(w.userCert.BlobLength, sizeof w.userCert.BlobData);
        memcpy(p.user_cert.BlobData, w.userCert.BlobData, p.user_cert.BlobLength);
      }
      p.bServerCert = w.bServerCert;
      if (w.bServerCert) {
        p.bIntermediateCert = w.bIntermediateCert;
        p.nServerNameRule = static_cast<ULONG>(w.nServerNameRule);
        CopyText(p.chServerName, sizeof p.chServerName, w.strServerName);
        p.CA_cert.BlobLength = std::min<ULONG>(w.caCert.BlobLength, sizeof w.caCert.BlobData);
        memcpy(p.CA_cert.BlobData, w.caCert.BlobData, p.CA_cert.BlobLength);
      }
      // Modes 3, 5 and 10 choose WPA, WPA2 or 13. Encryption 2 or 3 chooses the matching cipher
      // status; any other value leaves the status set earlier.
      if (infra) {
        if (ui == 3) m_enumAuthenMode = Ndis802_11AuthModeWPA;
        else if (ui == 5) m_enumAuthenMode = Ndis802_11AuthModeWPA2;
        else if (ui == 10) m_enumAuthenMode = 13;
        if (ui == 3 || ui == 5 || ui == 10) {
          if (enc == 2) m_enumEncryStatus = Ndis802_11Encryption2Enabled;
          else if (enc == 3) m_enumEncryStatus = Ndis802_11Encryption3Enabled;
        }
      }
      p.bPAC = w.bPAC;
      p.bProvision = w.bProvision;
      p.enumProvisioningTunnel = static_cast<ULONG>(w.nProvisioningTunnel);
      CopyText(p.chPACfilepath, sizeof p.chPACfilepath, w.strPACFilePath);
    }
    // Mode 9 on an infrastructure network gives auth mode 11, and encryption 4 gives status 9. The
    // identities' lengths are kept to 255 for their one-byte fields: 300 becomes 255.
    if (infra && ui == 9) {
      m_enumAuthenMode = 11;
      if (enc == 4) m_enumEncryStatus = 9;
      CopyText(p.chUserCertPath, sizeof p.chUserCertPath, m_strUserCertPath);
      CopyText(p.chASCertPath, sizeof p.chASCertPath, m_strASCertPath);
      if (e) {
        p.bCertManualSelect = e->m_nWapiCertSelect;
        p.nUserIDLen = static_cast<UCHAR>(std::min<uint16_t>(e->m_nUserIdentityLen, 255));
        memcpy(p.chUserID, e->m_userIdentity, p.nUserIDLen);
        p.nASIDLen = static_cast<UCHAR>(std::min<uint16_t>(e->m_nASIdentityLen, 255));
        memcpy(p.chASID, e->m_asIdentity, p.nASIDLen);
      }
    }
    // The PSK modes are 4, 6 and 8 on an infrastructure network, and 6, 7 and 8 otherwise. Only
    // mode 8 sets the key type.
    if ((infra && (ui == 4 || ui == 6 || ui == 8)) || (!infra && (ui == 6 || ui == 7 || ui == 8))) {
      if (ui == 4) m_enumAuthenMode = Ndis802_11AuthModeWPAPSK;
      else if (ui == 6) m_enumAuthenMode = Ndis802_11AuthModeWPA2PSK;
      else if (ui == 7) m_enumAuthenMode = Ndis802_11AuthModeWPANone;
      else {
        m_enumAuthenMode = 10;
        p.nPskKeyType = m_nPskKeyType;
      }
      // The key is bounded to its 64-byte field and its length to those bytes.
      p.nPskKeyLen = static_cast<ULONG>(std::min<size_t>(m_strPskKey.size(), sizeof p.chPskKey));
      memcpy(p.chPskKey, m_strPskKey.data(), p.nPskKeyLen);
      if (enc == 2) m_enumEncryStatus = Ndis802_11Encryption2Enabled;
      else if (enc == 3) m_enumEncryStatus = Ndis802_11Encryption3Enabled;
      else if (enc == 4) m_enumEncryStatus = 9;
    } else if (ui == 1 || (ui == 0 && enc == 1)) {
      // The UI mode (0 or 1) is stored directly as the auth mode.
      m_enumAuthenMode = ui;
      if (enc == 0) m_enumEncryStatus = Ndis802_11EncryptionDisabled;
      else if (enc == 1) m_enumEncryStatus = Ndis802_11WEPEnabled;
      copyWep();
    }
  }
  // Mode 12 ends as Open after every branch above, even outside the security block. b8021X keeps
  // the value set above, so Open with b8021X still counts as 802.1X further down.
  if (ui == 12) {
    m_enumAuthenMode = Ndis802_11AuthModeOpen;
    if (enc == 0) m_enumEncryStatus = Ndis802_11EncryptionDisabled;
    else if (enc == 1) m_enumEncryStatus = Ndis802_11WEPEnabled;
  }
  p.enumAuthenMode = m_enumAuthenMode;
  p.enumEncryStatus = m_enumEncryStatus;
  p.bDisassociate = 1;
  // Before the connection, the WPS flag is cleared and Wi-Fi Direct is switched off unless the
  // adapter's operating mode is OP_MODE_STA_WIFI_DIRECT.
  VOWLAPI.VOWL_WriteWPSFlag(0);
  if (VOWLAPI.VOWL_QueryOPMode() != OP_MODE_STA_WIFI_DIRECT && FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect)
    FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(0, 0, 0, 1);

  // A hidden network keeps the name typed in the prompt; any other network takes its SSID from the
  // scan.
  if (!m_bHiddenSsid) {
    m_Ssid = bss->Ssid;
    if (m_Ssid.SsidLength > sizeof m_Ssid.Ssid) m_Ssid.SsidLength = sizeof m_Ssid.Ssid;
  }
  // An ad hoc or hidden network is joined by SSID alone. A visible infrastructure network is also
  // tied to the scanned BSSID.
  if (!infra || m_bHiddenSsid) {
    p.SSID = m_bHiddenSsid ? m_Ssid : bss->Ssid;
    p.bBssid = 0;
  } else {
    p.SSID = bss->Ssid;
    memcpy(p.BSSID, bss->MacAddress, sizeof p.BSSID);
    p.bBssid = 1;
  }
  if (p.SSID.SsidLength > sizeof p.SSID.Ssid) p.SSID.SsidLength = sizeof p.SSID.Ssid;

  // Advanced settings are off: fixed thresholds and preamble, power-save mode from the library,
  // and a channel from the scan.
  p.bSetAdvance = 0;
  p.bACCam = 0;
  ULONG ps = 0;
  VOWLAPI.VOWL_ReadPSMode(&ps);
  p.enumPSMode = ps;
  p.lRtsThre = 2347;
  p.lFragThre = 2346;
  p.enumPreamType = 2;
  p.enumNetworkType = bss->InfrastructureMode;
  p.lTxPower = 0;
  p.lFreq = static_cast<LONG>(bss->Configuration.DSConfig);
  // The action holds a pointer to m_pProfile, not a copy of the record.
  m_ActionItem = {actionTypeProfile, m_pProfile};

  const int os = VOWLAPI.VOWL_GetWinOS();
  const ULONG a = p.enumAuthenMode;
  const bool dot1x = a == Ndis802_11AuthModeWPA || a == Ndis802_11AuthModeWPA2 || a == 13 ||
                     (a == Ndis802_11AuthModeOpen && p.b8021X);
  // EAP-FAST on a system at 10 or above fills the config blob of this unstored profile through the
  // dialog, with an empty name. If the dialog fails, len stays 0.
  if (dot1x && p.enumAuthenProtocol == VOWL_EAP_FAST && os >= 10) {
    ULONG len = 0;
    InvokeEapConfigDialog("", &len, p.pEapFastConfigBlob);
    p.dwLenEapFastConfigBlob = std::min<ULONG>(len, sizeof p.pEapFastConfigBlob);
  }
  char active[128];
  ReadActiveProfileName(active);
  // The single-sign-on call is made only when the library provides it, and it uses the name of the
  // profile active before this connection.
  if (VOWLAPI.VOWL_WriteSSOProfileAndFunc) VOWLAPI.VOWL_WriteSSOProfileAndFunc(active, 1);
  if (FormProfile) FormProfile->m_bActiveProfile = 0;
  // The connection settings go back to the default below system 10, or when VOWL_DetectUserAdmin
  // is nonzero.
  if (os < 10 || VOWLAPI.VOWL_DetectUserAdmin() != 0) VOWLAPI.VOWL_ResetToDefaultConnecctionSetting();
  // The action is queued only below system 10 or without EAP-FAST. Before that, the stored
  // current-profile value is emptied and the main window is marked to reconnect.
  if (os < 10 || p.enumAuthenProtocol != VOWL_EAP_FAST) {
    if (FormMain) FormMain->m_bReConnect = 1;
    if (FormProfile) FormProfile->m_bActiveProfile = 0;
    VOWLAPI.VOWL_WriteRegValue("CurProfile", 1, "", 0);
    if (FormProfile) FormProfile->m_bConnectedWithoutProfile = 1;
    DebugPrint(3, "[Stelvon] TFormSiteSurvey::LoadProfile: insert action\n");
    if (FormMain) FormMain->InsertAction(m_ActionItem);
  }
}

// The editor's 802.1X settings as one record (the stored values of its members).
_WPA_INFO TFormProfileEdit::WpaInfo() const {
  _WPA_INFO w;
  w.nEapMethod = m_nEapMethod;
  w.nTunnel = m_nTunnel;
  w.nTtlsTunnel = m_nTtlsTunnel;
  w.nProvisioningTunnel = m_nProvisioningTunnel;
  w.nSessionResumption = m_nSessionResumption;
  w.nPasswordMode = m_nPasswordMode;
  w.nIDModeIndex = m_nIDModeIndex;
  w.strIdentity = m_strIdentity;
  w.strPassword = m_strPassword;
  w.strDomainName = m_strDomainName;
  w.bCacheUserInfo = m_bCacheUserInfo;
  w.bClientCert = m_bClientCert;
  w.bServerCert = m_bServerCert;
  w.bIntermediateCert = m_bIntermediateCert;
  w.nServerNameRule = m_nServerNameRule;
  w.strServerName = m_strServerName;
  w.caCert = m_caCert;
  w.userCert = m_userCert;
  w.bClientCertInSmartCard = m_bClientCertInSmartCard;
  w.bPAC = m_bPAC;
  w.bProvision = m_bProvision;
  w.strPACFilePath = m_strPACFilePath;
  w.nPACCount = m_pPACList ? std::max(0, m_nPACCount) : 0;
  if (w.nPACCount) w.pacList.assign(m_pPACList, m_pPACList + w.nPACCount);
  return w;
}
