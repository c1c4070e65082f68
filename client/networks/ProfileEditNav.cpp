// TFormProfileEdit: what Next and Back do on each page (which page follows under which
// condition) and the input checks that must pass first, each with its message.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "ProfileEditSecurityPages.h"
#include "ProfileForm.h"
#include "RecordMaps.h"
#include "SiteSurveyForm.h"
#include "VoDebug.h"

namespace {

// Only these four authentication modes lead to the 802.1X page on Next. On Back from the advanced
// page they also choose a page by EAP method. WAPI certificate goes to its own page, open with no
// encryption ends the steps, and every other mode goes to the key page.
bool InDot1XGroup(int auth) {
  return auth == AUTH_PAGE_WPA || auth == AUTH_PAGE_WPA2 || auth == AUTH_PAGE_CCKM || auth == AUTH_PAGE_8021X;
}

// Opened by the site survey's Connect: neither adding nor editing.
bool FromSurvey(const TFormProfileEdit* e) { return !e->m_bAddProfile && !e->m_bEditProfile; }

// Every message the checks below show comes from this text table.
const CUISTR& T() { return ProfileEditTexts(); }

// Callers return right after this, so the current page stays and the user can correct the input.
void Say(const std::string& text) { ShowMessageBox(text); }

// The systems on which a persistent connection can be offered.
bool PersistentSystem() {
  // WinOS values 7 and 10 through 14 qualify by themselves. Value 8 qualifies only when
  // bSupportPersistentForXPX64 is 1, and values 15 and above only when
  // bSupportPersistentForWin7Starter is 1. For example, 9 always gives false.
  const int os = WinOS();
  return os == 7 || (os >= 10 && os <= 14) || (os == 8 && VOWLAPI.bSupportPersistentForXPX64 == 1) ||
         (os >= 15 && VOWLAPI.bSupportPersistentForWin7Starter == 1);
}

// Only the value 1 turns persistence on; any other value of bPersistentConnect counts as off.
bool Persistent() { return VOWLAPI.bPersistentConnect == 1; }

// The key-page profiles that offer the single-sign-on page.
bool KeyProfileOffersSso(const TFormProfileEdit* e) {
  // Open and shared count only with WEP encryption, while the two PSK modes count whatever their
  // encryption. The MD5 term looks at the EAP method alone, which covers the key page reached from
  // the 802.1X page with MD5.
  const int a = e->m_nAuthMode, enc = e->m_nEncryption;
  return (a == AUTH_PAGE_OPEN && enc == ENCRY_PAGE_WEP && VOWLAPI.bPersistOpenWEP == 1) ||
         (a == AUTH_PAGE_SHARED && enc == ENCRY_PAGE_WEP && VOWLAPI.bPersistSharedWEP == 1) ||
         (a == AUTH_PAGE_WPAPSK && VOWLAPI.bPersistWPAPSK == 1) ||
         (a == AUTH_PAGE_WPA2PSK && VOWLAPI.bPersistWPA2PSK == 1) ||
         (e->m_nEapMethodSel == VOWL_EAP_MD5 && VOWLAPI.bPersistMD5 == 1);
}

// The setting that lets an EAP method offer a persistent connection.
bool MethodPersists(int method) {
  // Each method reads its own setting, and TLS reads the smart-card one. A method not listed gives
  // false, which sends the advanced page's Back to a page chosen by method.
  switch (method) {
    case VOWL_EAP_PEAP: return VOWLAPI.bPersistPEAP == 1;
    case VOWL_EAP_TLS: return VOWLAPI.bPersistTLSSmartCard == 1;
    case VOWL_EAP_TTLS: return VOWLAPI.bPersistTTLS == 1;
    case VOWL_EAP_FAST: return VOWLAPI.bPersistEAPFAST == 1;
    case VOWL_EAP_LEAP: return VOWLAPI.bPersistLEAP == 1;
    case VOWL_EAP_MD5: return VOWLAPI.bPersistMD5 == 1;
    default: return false;
  }
}

// Gives the edit the focus when it can take it (the page may be hidden).
void Focus(TEdit* edit) {
  // SetFocus is tried only when both the edit exists and CanFocus says yes.
  if (edit && edit->CanFocus()) edit->SetFocus();
}

// An empty string gives true, so callers check the length first. For example, "1A2b" gives true
// and "1G" gives false.
bool IsHex(const std::string& s) {
  for (char c : s)
    if (!isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Any byte up to the space character counts as blank at either end. The unsigned cast keeps bytes
// of 0x80 and above from reading as negative and being trimmed. For example, " \tab " gives "ab",
// and an all-blank string gives "".
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// The string arrives as a copy. Each char is cast to unsigned char before toupper, because a
// negative value is undefined for it.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// "year/month/day" of a certificate list entry, earlier than today's local date.
bool ExpiredBeforeToday(const char* text) {
  // The comparison goes year, then month, then day. For example, the same year with month 3
  // against a current month of 4 gives true, and today's own date gives false.
  int y = 0, m = 0, d = 0;
  // All three numbers must convert. Text that does not parse is treated as not expired.
  if (sscanf(text, "%d/%d/%d", &y, &m, &d) != 3) return false;
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (y != now.wYear) return y < now.wYear;
  if (m != now.wMonth) return m < now.wMonth;
  return d < now.wDay;
}

}  // namespace

// The checks of the wireless page, in their order; empty when all pass.
std::string ProfileNameCheck(const std::string& name, const std::string& profPrefix) {
  // The first failing check wins, in this order: empty, all blank, longer than 32 bytes, then the
  // number after the prefix.
  if (name.empty()) return T().STR_INPUTPROFILENAME;
  if (Trimmed(name).empty()) return T().STR_PURESPACE_PROFILENAME;
  if (name.size() > 32) return T().STR_PROFILENAMELENGTH;
  // rfind with position 0 is a starts-with test on the uppercased name. Digits are read from the
  // end of the prefix and stop at the first non-digit, so a name with no digits there gives 0 and
  // passes.
  if (!profPrefix.empty() && Upper(name).rfind(profPrefix, 0) == 0) {
    // Default-like names stay within 32 bits: leading digits only, no digits read as 0.
    uint64_t v = 0;
    for (size_t i = profPrefix.size(); i < name.size() && isdigit(static_cast<unsigned char>(name[i])); ++i) {
      v = v * 10 + static_cast<uint64_t>(name[i] - '0');
      // Reading stops as soon as the value reaches the limit, so a long run of digits cannot
      // overflow. For example, prefix plus "4294967295" is refused, while prefix plus "4294967294"
      // passes.
      if (v >= 4294967295ull) break;
    }
    if (v >= 4294967295ull) return T().STR_PROFILENAME_INVALIDINT;
  }
  return "";
}

// When the advanced page is turned off (0), the profile is saved at once and the editor closes
// only if FinishProfile succeeds. Otherwise the advanced page's Next does the save.
void TFormProfileEdit::FinishStep() {
  if (VOWLAPI.bProfAdvPage == 0) {
    if (FinishProfile()) EndEditing();
  } else {
    ShowPage(FrameProfileEditAdvanced, 1);
  }
}

// The editor was opened by the site survey's Connect: the survey connects with the
// settings; nothing is stored.
static void SurveyEnd(TFormProfileEdit* e) {
  // With no site survey form, the editor just closes.
  if (FormSiteSurvey) FormSiteSurvey->SecurityConnection();
  e->EndEditing();
}

// ---------------------------------------------------------------------------------------
// Next
// ---------------------------------------------------------------------------------------
void TFormProfileEdit::NextFromWirelessPage() {
  // The page is stored first so every check below sees what is on screen now.
  FrameProfileEditWireless->StoreWirelessPage();
  const std::string problem = ProfileNameCheck(m_strProfileName, T().STR_PROF);
  if (!problem.empty()) {
    Say(problem);
    return;
  }
  // An empty SSID is refused for both network types.
  if (m_strSSID.empty()) {
    Say(T().STR_ADHOCINPUTSSID);
    return;
  }
  // The name is copied into a 128-char buffer, and lstrcpynA always ends it with a null. Only
  // VOWL_ERROR_PROFILE_EXIST stops Next; any other result lets it go on.
  auto duplicate = [this] {
    char name[128] = {};
    lstrcpynA(name, m_strProfileName.c_str(), sizeof name);
    if (VOWLAPI.VOWL_CheckDuplicatedProfileName(name) != VOWL_ERROR_PROFILE_EXIST) return false;
    Say(T().STR_DUPLIPROF);
    return true;
  };
  // The library tells a name taken in any letter case; an edited profile that only changes
  // the case of its own name takes no other's.
  const bool renamed = lstrcmpiA(m_strProfileName.c_str(), m_strOldProfileName.c_str()) != 0;
  // On WinOS 10 and above, added or renamed profiles are tested. Below that, adding also needs a
  // profile ID, and editing is tested only when the name changed by more than letter case.
  if (WinOS() >= 10) {
    if ((m_bAddProfile == 1 || renamed) && duplicate()) return;
  } else if (m_bAddProfile == 1) {
    if (duplicate()) return;
    if (m_strProfileID.empty()) {
      Say(T().STR_PROF_IDREQUIRED);
      return;
    }
  } else if (renamed && duplicate()) {
    return;
  }
  // The accepted name becomes the profile's own, so a later pass through this page compares
  // against it.
  if (m_bAddProfile == 1) m_strOldProfileName = m_strProfileName;
  // The authentication list is refilled each time Next leaves this page.
  FillAuthList();
  ShowPage(FrameProfileEditSecurity, 1);
}

void TFormProfileEdit::NextFromSecurityPage() {
  FrameProfileEditSecurity->StoreSecurityPage();
  // Open with no encryption has no key page. The site survey connects, or else the single-sign-on
  // page appears for an infrastructure profile (type 1) on a qualifying system with persistence
  // and bPersistOpenNone on. Otherwise the steps finish.
  if (m_nAuthMode == AUTH_PAGE_OPEN && m_nEncryption == ENCRY_PAGE_NONE) {
    if (FromSurvey(this)) SurveyEnd(this);
    else if (PersistentSystem() && m_nNetworkType == 1 && Persistent() && VOWLAPI.bPersistOpenNone == 1)
      ShowPage(FrameProfileEditSSO, 1);
    else FinishStep();
  } else if (InDot1XGroup(m_nAuthMode)) {
    ShowPage(FrameProfileEdit8021X, 1);
  } else if (m_nAuthMode == AUTH_PAGE_WAPICERT) {
    ShowPage(FrameProfileEditWAPICert, 1);
  } else {
    ShowPage(FrameProfileEditKey, 1);
  }
}

void TFormProfileEdit::NextFromKeyPage() {
  // StoreKeyPage returns ValidateKeys' result. On false a message has already been shown and the
  // page stays.
  if (!FrameProfileEditKey->StoreKeyPage()) return;
  // The registrar flag is tested before the survey case, so a WPS registrar always goes to the WPS
  // connect page.
  if (m_bRegistrar == 1) ShowPage(FrameProfileEditWPSConnect, -1);
  else if (FromSurvey(this)) SurveyEnd(this);
  else if (PersistentSystem() && m_nNetworkType == 1 && Persistent() && KeyProfileOffersSso(this))
    ShowPage(FrameProfileEditSSO, 1);
  else FinishStep();
}

void TFormProfileEdit::NextFrom8021XPage() {
  FrameProfileEdit8021X->Store8021XSettings();
  // The identity is checked only for 802.1X-group modes on an infrastructure profile.
  if (InDot1XGroup(m_nAuthMode) && m_nSecNetworkType == 1 && !CheckIdentity()) return;
  const int os = WinOS();
  switch (m_nEapMethodSel) {
    case VOWL_EAP_PEAP:
      // PEAP with tunnel 13 visits the client certificate page first, and any other tunnel goes
      // straight to the server certificate page.
      ShowPage(m_nTunnelSel == 13 ? static_cast<TFrameBase*>(FrameProfileEditClientCert) : FrameProfileEditServerCert,
               -1);
      break;
    case VOWL_EAP_TLS:
    case VOWL_EAP_TTLS: ShowPage(FrameProfileEditClientCert, -1); break;
    case VOWL_EAP_FAST:
      // Below WinOS 10 the EAP-FAST page follows. From 10 up: the survey ends, or with persistence
      // off the single-sign-on page appears. With persistence on, that page appears only when
      // bPersistEAPFAST is 1 and WinOS is at most 11 (or 15 and above with the Starter setting).
      // Otherwise the steps finish.
      if (os < 10) ShowPage(FrameProfileEditEAPFast, -1);
      else if (FromSurvey(this)) SurveyEnd(this);
      else if (!Persistent()) ShowPage(FrameProfileEditSSO, -1);
      else if (VOWLAPI.bPersistEAPFAST == 1 &&
               (os <= 11 || (os >= 15 && VOWLAPI.bSupportPersistentForWin7Starter == 1)))
        ShowPage(FrameProfileEditSSO, -1);
      else FinishStep();
      break;
    case VOWL_EAP_MD5:
      // The flag makes ValidateKeys treat an 802.1X profile with WEP as a WEP key page.
      m_bForce8021X = 1;
      ShowPage(FrameProfileEditKey, -1);
      break;
    case VOWL_EAP_LEAP:
      if (FromSurvey(this)) SurveyEnd(this);
      else if (!Persistent()) ShowPage(FrameProfileEditSSO, -1);
      else if (PersistentSystem() && VOWLAPI.bPersistLEAP == 1) ShowPage(FrameProfileEditSSO, -1);
      else FinishStep();
      break;
    // Any other method leaves Next doing nothing.
    default: break;
  }
}

void TFormProfileEdit::NextFromClientCertPage() {
  FrameProfileEditClientCert->StoreClientCertSettings();
  if (InDot1XGroup(m_nAuthMode) && m_nSecNetworkType == 1 && !CheckClientCert()) return;
  ShowPage(FrameProfileEditServerCert, -1);
}

void TFormProfileEdit::NextFromServerCertPage() {
  FrameProfileEditServerCert->StoreServerCertSettings();
  if (InDot1XGroup(m_nAuthMode) && m_nSecNetworkType == 1 && !CheckServerName()) return;
  if (FromSurvey(this)) {
    SurveyEnd(this);
    return;
  }
  const int m = m_nEapMethodSel, os = WinOS();
  bool sso;
  // With persistence on, each method's own setting decides, and PersistentSystem gates only PEAP.
  // With it off, WinOS 10 to 14, 15 and above with the Starter setting, or EAP-FAST on any system
  // offers the page. For example, persistence off, WinOS 7 and TLS finishes.
  if (Persistent())
    sso = (PersistentSystem() && m == VOWL_EAP_PEAP && VOWLAPI.bPersistPEAP == 1) ||
          (m == VOWL_EAP_TLS && VOWLAPI.bPersistTLSSmartCard == 1) || (m == VOWL_EAP_TTLS && VOWLAPI.bPersistTTLS == 1) ||
          (m == VOWL_EAP_FAST && VOWLAPI.bPersistEAPFAST == 1);
  else
    sso = (os >= 10 && os <= 14) || (os >= 15 && VOWLAPI.bSupportPersistentForWin7Starter == 1) || m == VOWL_EAP_FAST;
  if (sso) ShowPage(FrameProfileEditSSO, -1);
  else FinishStep();
}

void TFormProfileEdit::NextFromEAPFastPage() {
  FrameProfileEditEAPFast->StoreEapFastSettings();
  // Tunnel 13 or certificate mode 1 goes on to the client and then server certificate pages, whose
  // Next decides about single sign-on.
  if (m_nTunnelSel == 13 || m_nEapFastCertMode == 1) ShowPage(FrameProfileEditClientCert, -1);
  else if (FromSurvey(this)) SurveyEnd(this);
  else if (!Persistent()) ShowPage(FrameProfileEditSSO, -1);
  else if (PersistentSystem() && VOWLAPI.bPersistEAPFAST == 1) ShowPage(FrameProfileEditSSO, -1);
  else FinishStep();
}

void TFormProfileEdit::NextFromWAPICertPage() {
  // A missing store and a store with no certificates are both refused.
  if (!m_wapiCertStore || m_wapiCertStore->nCertCount == 0) {
    Say(T().STR_NO_USER_CERT);
    return;
  }
  if (FromSurvey(this)) SurveyEnd(this);
  else FinishStep();
}

void TFormProfileEdit::NextFromSSOPage() {
  if (FromSurvey(this)) SurveyEnd(this);
  else FinishStep();
}

void TFormProfileEdit::NextFromAdvancedPage() {
  // StoreWirelessPage sets the channel only when a row was chosen. This check runs whatever the
  // network type.
  if (m_strChannel.empty()) {
    Say(T().STR_SYSCONFIG_NO_CHANN_4_ADHOC);
    return;
  }
  // The advanced settings are copied to the editor before FinishProfile reads them.
  if (!FrameProfileEditAdvanced->OnLeavePage()) return;
  if (FinishProfile()) EndEditing();
}

// ---------------------------------------------------------------------------------------
// Back
// ---------------------------------------------------------------------------------------
void TFormProfileEdit::BackFromSecurityPage() { ShowPage(FrameProfileEditWireless, 0); }

void TFormProfileEdit::BackFromKeyPage() {
  // A registrar returns to the WPS profile page, and Next is enabled again there.
  if (m_bRegistrar == 1) {
    ShowPage(FrameProfileEditWPSProfile, 0);
    BtnProfileNext->SetEnabled(true);
    return;
  }
  ShowPage(FrameProfileEditSecurity, FromSurvey(this) ? 0 : 1);
}

void TFormProfileEdit::BackFrom8021XPage() { ShowPage(FrameProfileEditSecurity, FromSurvey(this) ? 0 : 1); }

void TFormProfileEdit::BackFromClientCertPage() {
  // This mirrors Next: below WinOS 10, EAP-FAST came through its own page, and everything else
  // came from the 802.1X page.
  ShowPage(WinOS() < 10 && m_nEapMethodSel == VOWL_EAP_FAST ? static_cast<TFrameBase*>(FrameProfileEditEAPFast)
                                                            : FrameProfileEdit8021X,
           -1);
}

void TFormProfileEdit::BackFromServerCertPage() {
  // PEAP without tunnel 13 reached the server certificate page straight from 802.1X. Every other
  // method passed the client certificate page.
  if (m_nEapMethodSel == VOWL_EAP_PEAP && m_nTunnelSel != 13) ShowPage(FrameProfileEdit8021X, -1);
  else ShowPage(FrameProfileEditClientCert, -1);
}

void TFormProfileEdit::BackFromEAPFastPage() { ShowPage(FrameProfileEdit8021X, -1); }

void TFormProfileEdit::BackFromWAPICertPage() { ShowPage(FrameProfileEditSecurity, -1); }

void TFormProfileEdit::BackFromSSOPage() {
  // This retraces the Next that led here, with persistence on. Open with no encryption came from
  // security, and WEP, PSK and MD5 came from the key page. EAP-FAST came from 802.1X on newer
  // systems, and on older ones from the server certificate page (tunnel 13 or certificate mode 1)
  // or else from the EAP-FAST page. LEAP came from 802.1X, and the rest from the server
  // certificate page.
  const int a = m_nAuthMode, enc = m_nEncryption, m = m_nEapMethodSel;
  const bool newer = WinOS() >= 10;
  TFrameBase* to;
  if (Persistent()) {
    if (a == AUTH_PAGE_OPEN && enc == ENCRY_PAGE_NONE) to = FrameProfileEditSecurity;
    else if ((a == AUTH_PAGE_OPEN && enc == ENCRY_PAGE_WEP) || (a == AUTH_PAGE_SHARED && enc == ENCRY_PAGE_WEP) ||
             a == AUTH_PAGE_WPAPSK || a == AUTH_PAGE_WPA2PSK || m == VOWL_EAP_MD5)
      to = FrameProfileEditKey;
    else if (m == VOWL_EAP_FAST)
      to = newer ? static_cast<TFrameBase*>(FrameProfileEdit8021X)
                 : (m_nTunnelSel == 13 || m_nEapFastCertMode == 1) ? static_cast<TFrameBase*>(FrameProfileEditServerCert)
                                                                    : FrameProfileEditEAPFast;
    else if (m == VOWL_EAP_LEAP) to = FrameProfileEdit8021X;
    else to = FrameProfileEditServerCert;
  } else if (newer) {
    to = (m == VOWL_EAP_FAST || m == VOWL_EAP_LEAP) ? static_cast<TFrameBase*>(FrameProfileEdit8021X)
                                                    : FrameProfileEditServerCert;
  } else {
    to = m == VOWL_EAP_FAST   ? static_cast<TFrameBase*>(FrameProfileEditEAPFast)
         : m == VOWL_EAP_LEAP ? static_cast<TFrameBase*>(FrameProfileEdit8021X)
                              : FrameProfileEditServerCert;
  }
  ShowPage(to, -1);
}

void TFormProfileEdit::BackFromAdvancedPage() {
  // This works out whose Next reached the save step. For example, WPA2 with PEAP, a persistent
  // system and bPersistPEAP 1 returns to single sign-on; with bPersistPEAP 0 it returns to the
  // server certificate page. A method outside PEAP, TLS, TTLS, LEAP and MD5 returns to single
  // sign-on.
  const int a = m_nAuthMode, enc = m_nEncryption, m = m_nEapMethodSel;
  const bool sso = PersistentSystem() && Persistent();
  TFrameBase* to;
  if (a == AUTH_PAGE_OPEN && enc == ENCRY_PAGE_NONE) {
    to = sso && m_nNetworkType == 1 && VOWLAPI.bPersistOpenNone == 1 ? static_cast<TFrameBase*>(FrameProfileEditSSO)
                                                                      : FrameProfileEditSecurity;
  } else if (a == AUTH_PAGE_WAPICERT) {
    to = FrameProfileEditWAPICert;
  } else if (InDot1XGroup(a)) {
    if (sso && MethodPersists(m)) to = FrameProfileEditSSO;
    else if (m == VOWL_EAP_PEAP || m == VOWL_EAP_TLS || m == VOWL_EAP_TTLS) to = FrameProfileEditServerCert;
    else if (m == VOWL_EAP_LEAP) to = FrameProfileEdit8021X;
    else if (m == VOWL_EAP_MD5) to = FrameProfileEditKey;
    else to = FrameProfileEditSSO;
  } else {
    to = sso && m_nNetworkType == 1 && KeyProfileOffersSso(this) ? static_cast<TFrameBase*>(FrameProfileEditSSO)
                                                                 : FrameProfileEditKey;
  }
  ShowPage(to, -1);
}

// ---------------------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------------------
bool TFormProfileEdit::ValidateKeys() {
  TFrameProfileEditKey* k = FrameProfileEditKey;
  const int a = m_nAuthMode;
  // For the PSK family the stored key must be 8 to 64 bytes. Only a 64-character key must also be
  // hexadecimal. For example, 63 characters of any kind pass, and 64 characters with a 'G' fail.
  if (a == AUTH_PAGE_WPAPSK || a == AUTH_PAGE_WPA2PSK || a == AUTH_PAGE_WPANONE) {
    const std::string& msg = a == AUTH_PAGE_WPAPSK    ? T().STR_MSGPSKKEYINVALID
                             : a == AUTH_PAGE_WPA2PSK ? T().STR_MSGWPA2PSKKEYINVALID
                                                      : T().STR_MSGWPANONEKEYINVALID;
    const size_t n = m_strPskKey.size();
    // A key longer than its 64-byte field cannot be stored whole: refused too.
    bool ok = n >= 8 && n <= 64;
    // After uppercasing, isalnum together with "not above 'F'" leaves only 0-9 and A-F. This test
    // reads the edit's text.
    if (ok && n == 64) {
      for (char c : Upper(k->editPSKey->GetText()))
        if (!isalnum(static_cast<unsigned char>(c)) || c > 'F') ok = false;
    }
    if (!ok) {
      // The field gets focus only when the key is too short.
      if (n < 8) Focus(k->editPSKey);
      Say(msg);
    }
    return ok;
  }
  if (a == AUTH_PAGE_WAPIPSK) {
    const size_t n = m_strPskKey.size();
    if (n < 8 || n > 64) {
      Say(T().STR_MSGWAPIPSKKEYINVALID);
      return false;
    }
    // A hexadecimal key: an even number of digits, each 0-9 or A-F; its message says both.
    if (m_nPskKeyType != 1 && (n % 2 || !IsHex(m_strPskKey))) {
      Say(T().STR_MSGHEXWAPIPSKKEYINVALID);
      return false;
    }
    return true;
  }
  // WEP applies to shared, to open with WEP, and to 802.1X with WEP reached through MD5
  // (m_bForce8021X).
  const bool wep = a == AUTH_PAGE_SHARED || (a == AUTH_PAGE_OPEN && m_nEncryption == ENCRY_PAGE_WEP) ||
                   (a == AUTH_PAGE_8021X && m_nEncryption == ENCRY_PAGE_WEP && m_bForce8021X == 1);
  if (!wep) return true;
  // A default key index outside 1 to 4 falls back to key 1.
  const int index = m_nDefaultKeyIndex >= 1 && m_nDefaultKeyIndex <= 4 ? m_nDefaultKeyIndex : 1;
  const std::string& key = m_strWepKey[index - 1];
  TEdit* edit = k->WepKeyEdit(index);
  // Format 0 needs 10 or 26 hex digits, and any other format needs 5 or 13 characters. After a
  // failure the edit's length limit is set again to suit that format.
  if (m_nWepKeyType[index - 1] == 0) {
    if ((key.size() == 10 || key.size() == 26) && IsHex(key)) return true;
    Focus(edit);
    Say(T().STR_MSGHEXWEPKEYINVALID);
    edit->SetMaxLength(26);
    return false;
  }
  if (key.size() == 5 || key.size() == 13) return true;
  Focus(edit);
  Say(T().STR_MSGASCIIWEPKEYINVALID);
  edit->SetMaxLength(13);
  return false;
}

bool TFormProfileEdit::CheckIdentity() { return WinOS() < 10 ? CheckIdentityOldSystem() : CheckIdentityNewSystem(); }

bool TFormProfileEdit::CheckIdentityNewSystem() {
  const int m = m_nEapMethodSel;
  // Identity and password are required for these methods only when the password mode is 1.
  const int32_t both = m_nPasswordModeSel == 1 ? 1 : 0;
  auto need = [this](int32_t id, int32_t pwd, int32_t cert, int32_t server) {
    m_bNeedIdentity = id;
    m_bNeedPassword = pwd;
    m_bNeedClientCert = cert;
    m_bNeedServerName = server;
  };
  // Methods and tunnels not listed, such as TTLS, MD5 or another PEAP tunnel, keep the need flags
  // from before.
  if (m == VOWL_EAP_PEAP && m_nTunnelSel == 6) need(both, both, 0, 1);
  else if (m == VOWL_EAP_PEAP && m_nTunnelSel == 13) need(1, 0, 1, 1);
  else if (m == VOWL_EAP_PEAP && m_nTunnelSel == 26) need(1, 1, 0, 1);
  else if (m == VOWL_EAP_TLS) need(1, 0, 1, 1);
  else if (m == VOWL_EAP_FAST) need(0, 0, 0, 0);
  else if (m == VOWL_EAP_LEAP) need(both, both, 0, 0);
  const TFrameProfileEdit8021X* x = FrameProfileEdit8021X;
  // A missing identity is refused only when the password mode is not 0.
  if (m_bNeedIdentity && x->editAuthenID->GetText().empty() && m_nPasswordModeSel != 0) {
    Say(T().STR_IDREQUIRED);
    return false;
  }
  if (m_bNeedPassword && x->editAuthenPassword->GetText().empty()) {
    Say(T().STR_PWDREQUIRED);
    return false;
  }
  return true;
}

bool TFormProfileEdit::CheckIdentityOldSystem() {
  const TFrameProfileEdit8021X* x = FrameProfileEdit8021X;
  const bool noPassword = x->editAuthenPassword->GetText().empty();
  const int m = m_nEapMethodSel;
  // Older systems test the identity for every method under the same mode rule. They need a
  // password for TTLS and LEAP always, and for PEAP and EAP-FAST unless tunnel 13. MD5 gets its
  // own message.
  if (x->editAuthenID->GetText().empty() && m_nPasswordModeSel != 0) {
    Say(T().STR_IDREQUIRED);
    return false;
  }
  if (((m == VOWL_EAP_PEAP || m == VOWL_EAP_FAST) && noPassword && m_nTunnelSel != 13) ||
      ((m == VOWL_EAP_TTLS || m == VOWL_EAP_LEAP) && noPassword)) {
    Say(T().STR_PWDREQUIRED);
    return false;
  }
  if (m == VOWL_EAP_MD5 && noPassword) {
    Say(T().STR_CHECKRULE4);
    return false;
  }
  return true;
}

// A client certificate asked for and none chosen is told with the text that asks for a
// certificate (the server-name rule's text says nothing about it).
bool TFormProfileEdit::CheckClientCert() {
  // A certificate counts as chosen when its blob is not empty.
  const bool chosen = m_userCert.BlobLength != 0;
  if (WinOS() < 10) {
    if (m_bClientCert && !chosen) {
      Say(T().STR_MSG_PROFILE_SAVE_NO_CERT);
      return false;
    }
    return true;
  }
  // Newer systems also require the method to need a client certificate, and then refuse a chosen
  // certificate whose list date is before today.
  if (m_bNeedClientCert && m_bClientCert && !chosen) {
    Say(T().STR_MSG_PROFILE_SAVE_NO_CERT);
    return false;
  }
  if (m_bClientCert && chosen && ExpiredBeforeToday(FrameProfileEditClientCert->m_selectedCert.chExpirationDate)) {
    Say(T().STR_ERROR_CERT_INVALID_EXPDATE);
    return false;
  }
  return true;
}

bool TFormProfileEdit::CheckServerName() {
  const bool newer = WinOS() >= 10;
  // The check passes when server certificates are off, or on newer systems when no server name is
  // needed. Older systems reuse the identity message for an empty name.
  if (!m_bServerCert || (newer && !m_bNeedServerName)) return true;
  if (m_strServerName.empty()) {
    Say(newer ? T().STR_SERVER_NAME_REQUIRED : T().STR_IDREQUIRED);
    return false;
  }
  // The first dot must exist and not be the last character. For example, "corp" and "corp." fail,
  // while "a.b" and ".com" pass.
  if (m_nServerNameRule == static_cast<int32_t>(VO_SERVERNAME_DOMAIN_SUFFIX)) {
    const size_t dot = m_strServerName.find('.');
    if (dot == std::string::npos || dot + 1 == m_strServerName.size()) {
      Say(T().STR_CHECKRULE7);
      return false;
    }
  }
  return true;
}
