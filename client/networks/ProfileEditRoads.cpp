// TFormProfileEdit: the record the editor's members make.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ProfileEditForm.h"
#include "MessageBoxForm.h"
#include "ProfileForm.h"
#include "RecordMaps.h"
#include "VoDebug.h"

void TFormProfileEdit::MembersToProfile(WLANPROFILE& p) const {
  // The record is built from zero, so any field not set below (and every byte past a copied text)
  // is 0.
  memset(&p, 0, sizeof(p));
  // The SSID goes by length, not terminator, clamped to the Ssid array.
  p.SSID.SsidLength = static_cast<ULONG>(std::min<size_t>(m_strSSID.size(), sizeof(p.SSID.Ssid)));
  memcpy(p.SSID.Ssid, m_strSSID.data(), p.SSID.SsidLength);
  p.enumNetworkType = static_cast<ULONG>(m_nNetworkType);
  // Only preamble 1 maps to long; any other member value is stored as auto.
  p.enumPreamType = m_nPreamble == 1 ? VO_PREAMBLE_LONG : VO_PREAMBLE_AUTO;
  p.lRtsThre = m_nRtsThreshold;
  p.bUseRTSThre = m_bUseRTS;
  p.lFragThre = m_nFragThreshold;
  p.bUseFragThre = m_bUseFrag;
  p.enumEncryStatus = EncryPageIdToStored(m_nEncryption);
  p.enumAuthenMode = AuthPageIdToStored(m_nAuthMode);
  p.lTxPower = m_nTxPower;
  char* keys[4] = {p.WEPKey1, p.WEPKey2, p.WEPKey3, p.WEPKey4};
  ULONG* types[4] = {&p.WEPKey1Type, &p.WEPKey2Type, &p.WEPKey3Type, &p.WEPKey4Type};
  // lstrcpynA stops at the field size and always writes a terminator, so an over-long key is cut
  // rather than overrunning the next field.
  for (int i = 0; i < 4; ++i) {
    lstrcpynA(keys[i], m_strWepKey[i].c_str(), sizeof(p.WEPKey1));
    *types[i] = static_cast<ULONG>(m_nWepKeyType[i]);
  }
  p.wepDefaultKey = static_cast<ULONG>(m_nDefaultKeyIndex);
  p.enumPSMode = static_cast<ULONG>(m_nPSMode);
  p.bACCam = m_bACCam;
  char* end = nullptr;
  // The channel is parsed as decimal, and a frequency is stored only when the whole text is a
  // number: "11" gives channel 11's frequency, while "" or "11a" gives 0.
  const long channel = strtol(m_strChannel.c_str(), &end, 10);
  p.lFreq = !m_strChannel.empty() && end && *end == 0 ? VOWLAPI.VOWL_ChannelToFrequency(static_cast<ULONG>(channel)) : 0;
  p.bUseDiagnostic = m_bDiagnostic;
  // Depends on the encryption and network type stored above, so it must stay after those lines.
  p.b8021X = AuthPageNeeds8021X(m_nAuthMode, p.enumEncryStatus, p.enumNetworkType);
  p.enumAuthenProtocol = static_cast<ULONG>(m_nEapMethod);
  // TTLS keeps its tunnel in its own member, matching the split ProfileToMembers makes on load.
  p.enumTunnel = static_cast<ULONG>(m_nEapMethod == VOWL_EAP_TTLS ? m_nTtlsTunnel : m_nTunnel);
  p.enumProvisioningTunnel = static_cast<ULONG>(m_nProvisioningTunnel);
  p.nSessionResumption = m_nSessionResumption;
  p.bClientCert = m_bClientCert;
  p.bServerCert = m_bServerCert;
  p.bPAC = m_bPAC;
  p.bProvision = m_bProvision;
  lstrcpynA(p.chPACfilepath, m_strPACFilePath.c_str(), sizeof(p.chPACfilepath));
  p.bIntermediateCert = m_bIntermediateCert;
  p.nServerNameRule = static_cast<ULONG>(m_nServerNameRule);
  lstrcpynA(p.chID, m_strIdentity.c_str(), sizeof(p.chID));
  lstrcpynA(p.chPassword, m_strPassword.c_str(), sizeof(p.chPassword));
  lstrcpynA(p.chServerName, m_strServerName.c_str(), sizeof(p.chServerName));
  lstrcpynA(p.chDomainName, m_strDomainName.c_str(), sizeof(p.chDomainName));
  // Like the SSID, the pre-shared key is stored with an explicit length, clamped to the field.
  p.nPskKeyLen = static_cast<ULONG>(std::min<size_t>(m_strPskKey.size(), sizeof(p.chPskKey)));
  memcpy(p.chPskKey, m_strPskKey.data(), p.nPskKeyLen);
  p.nPskKeyType = static_cast<ULONG>(m_nPskKeyType);
  p.nIDModeIndex = static_cast<ULONG>(m_nIDModeIndex);
  p.nPasswordMode = static_cast<ULONG>(m_nPasswordMode);
  p.CA_cert = m_caCert;
  p.user_cert = m_userCert;
  p.ssoInfo = SsoFromControls();
  lstrcpynA(p.strProfileName, m_strProfileName.c_str(), sizeof(p.strProfileName));
  end = nullptr;
  // strtol sets errno only on overflow, so it is cleared first to tell an out-of-range value from
  // a stale error.
  errno = 0;
  const long id = strtol(m_strProfileID.c_str(), &end, 10);
  // A text that is not a 32-bit decimal number is stored as identifier 1.
  const bool idOk = !m_strProfileID.empty() && end && *end == 0 && errno == 0 && id >= INT32_MIN && id <= INT32_MAX;
  // For example "12" gives 12, while "", "abc" or "12x" give 1.
  p.nProfileID = idOk ? static_cast<LONG>(id) : 1;
  p.bCacheUserInfo = m_bCacheUserInfoSel;
  p.bCertManualSelect = m_nWapiCertSelect;
  // An identity of 256 bytes is cut to 255, so that its length byte does not read 0.
  p.nUserIDLen = static_cast<UCHAR>(std::min<uint16_t>(m_nUserIdentityLen, 255));
  // Only the clamped length is copied; the rest of the field stays 0 from the memset.
  memcpy(p.chUserID, m_userIdentity, p.nUserIDLen);
  p.nASIDLen = static_cast<UCHAR>(std::min<uint16_t>(m_nASIdentityLen, 255));
  memcpy(p.chASID, m_asIdentity, p.nASIDLen);
}

// Builds the single-sign-on bits from the SSO page; the inverse of LoadSsoControls.
PROF_SSO TFormProfileEdit::SsoFromControls() const {
  const TFrameProfileEditSSO* page = FrameProfileEditSSO;
  const bool newer = WinOS() >= 10;
  PROF_SSO sso;
  // Clears every bit so fields not set on a path read 0.
  sso.word = 0;
  const bool enabled = page->chBoxEnableSSO->GetChecked();
  sso.bUseSSO = enabled ? 1 : 0;
  // With the library's persistent-connect flag at 1, only the enable box is read: on OS 10 and
  // later it sets allow-machine, on earlier systems it sets persistent connection and
  // save-password 1.
  if (VOWLAPI.bPersistentConnect == 1) {
    if (newer) {
      sso.bAllowMachine = enabled ? 1 : 0;
    } else if (enabled) {
      sso.bEnablePersConn = 1;
      sso.nSavePassword = 1;
    }
    return sso;
  }
  if (newer) {
    sso.nLogon = page->rBtnPostLogon->GetChecked() ? 1 : 0;
    sso.bAllowMachine = page->chBoxAllowMachineAuth->GetChecked() ? 1 : 0;
  } else {
    // Prompt gives 2, profile credentials give 1, anything else (the winlogon choice) gives 0.
    sso.nSavePassword = page->rBtnPromptIDPWD->GetChecked() ? 2 : page->rBtnUseIDPWDinProfile->GetChecked() ? 1 : 0;
    sso.bEnablePersConn = page->chBoxEnablePersistentConnection->GetChecked() ? 1 : 0;
  }
  return sso;
}
