// TFormProfileEdit (global FormProfileEdit), created hidden by the entry point: the profile
// editor.  A skinned wizard that shows one of its fifteen pages at a time, holds the profile
// being edited in its members and hands Next and Back to the shown page.  Openers call one
// set-up operation (NewProfile, ResetEditor + LoadStoredProfile + LoadProfileIntoPages,
// NewProfileFromScan, NewWPSProfile) and then show the window; the pages copy their controls
// into the members and the set-ups copy members into the controls.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include "FormBase.h"
#include "ResourceForm.h"
#include "ProfileEditPages.h"
#include "ProfileEditSecurityPages.h"
#include "ProfileEditWAPICertPage.h"
#include "ProfileEditWPSPages.h"
#include "VoCommonVcl.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// One access point of the WPS access-point list.
struct _SITE_WPS_INFO_EX {
  std::string m_strSSID;
  BYTE m_Bssid[6]{};
  std::string m_strChannel;
  std::string m_strDevicePasswordID;
};

// One EAP-FAST PAC entry as the driver library exchanges it (516 bytes).
#pragma pack(push, 1)
struct PAC_FILE_ENTRY {
  ULONG bMarked;
  char chName[256];
  char chPath[256];
};
#pragma pack(pop)
static_assert(sizeof(PAC_FILE_ENTRY) == PAC_FILE_ENTRY_SIZE, "PAC_FILE_ENTRY size");


// Entries of the WPS access-point table.
constexpr int VO_WPS_AP_TABLE_SIZE = 65536;
// Bytes of a WAPI identity (user or AS).
constexpr int VO_WAPI_IDENTITY_BYTES = 256;

// The 802.1X settings of a profile as the editor keeps them; the site survey copies them
// when it connects through the editor.
struct _WPA_INFO {
  int32_t nEapMethod = 0;
  int32_t nTunnel = 26;
  int32_t nTtlsTunnel = 26;
  int32_t nProvisioningTunnel = 26;
  int32_t nSessionResumption = 0;
  int32_t nPasswordMode = 1;
  int32_t nIDModeIndex = 0;
  std::string strIdentity, strPassword, strDomainName;
  int32_t bCacheUserInfo = 1;
  int32_t bClientCert = 0, bServerCert = 0, bIntermediateCert = 0;
  int32_t nServerNameRule = 0;
  std::string strServerName;
  KX_BLOB_KEY caCert{}, userCert{};
  int32_t bClientCertInSmartCard = 0;
  int32_t bPAC = 0, bProvision = 1;
  std::string strPACFilePath;
  int32_t nPACCount = 0;
  std::vector<PAC_FILE_ENTRY> pacList;
};

class TExtregWPSThread;

class TFormProfileEdit : public TFormBase {
 public:
  using ThisClass = TFormProfileEdit;
  explicit TFormProfileEdit(TComponent* AOwner);
  ~TFormProfileEdit() override;

  // Components.
  TVoImage* SysBtnClose;
  TVoImage* BtnProfileCancel;
  TVoImage* BtnProfileBack;
  TVoImage* BtnProfileNext;
  TFrameProfileEditWireless* FrameProfileEditWireless;
  TFrameProfileEditSecurity* FrameProfileEditSecurity;
  TFrameProfileEditKey* FrameProfileEditKey;
  TFrameProfileEditAdvanced* FrameProfileEditAdvanced;
  TFrameProfileEdit8021X* FrameProfileEdit8021X;
  TFrameProfileEditServerCert* FrameProfileEditServerCert;
  TFrameProfileEditClientCert* FrameProfileEditClientCert;
  TFrameProfileEditEAPFast* FrameProfileEditEAPFast;
  TFrameProfileEditWAPICert* FrameProfileEditWAPICert;
  TFrameProfileEditSSO* FrameProfileEditSSO;
  TFrameProfileEditWPS* FrameProfileEditWPS;
  TFrameProfileEditWPSPin* FrameProfileEditWPSPin;
  TFrameProfileEditWPSProfile* FrameProfileEditWPSProfile;
  TFrameProfileEditWPSConnect* FrameProfileEditWPSConnect;
  TFrameProfileEditExtregWPSProfile* FrameProfileEditExtregWPSProfile;
  TTimer* TimerWPSHWPBC;
  TTimer* TimerWPSStatus;
  TTimer* TimerWPSTwoMin;
  TTimer* TimerWPSNDISMediaDisconnected;

  // Window handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void BtnProfileNextClick(TObject* Sender);
  void BtnProfileBackClick(TObject* Sender);
  // Close button and Cancel: stops a WPS run that owns the link, re-enables the other
  // windows and hides the editor.  Nothing is stored.
  void SysBtnCloseClick(TObject* Sender);

  // Set-up operations.
  void ResetEditor();
  void NewProfile(const std::string& name, const std::string& id);
  void LoadStoredProfile();
  void LoadProfileIntoPages();
  // bss: one entry of the driver's BSSID list (bssSize bytes of it may be read), or null.
  void NewProfileFromScan(const BYTE* bss, const std::string& name, const std::string& id, int securityType,
                          int secured, const std::string& cipherText, size_t bssSize = 0);
  int NewWPSProfile(const std::string& name, const std::string& id);
  void FillAuthList();
  void LoadWepKeyPage();
  void LoadPskKeyPage();
  void FillTxPowerList();
  void FillPreambleList();
  void FillChannelList();
  void SetInfrastructure();
  void SetAdhoc();
  int QueryAdhocMode(int32_t& mode);
  void Load8021XPage();
  // Copies the members that a stored profile holds from the record (the conversions of
  // LoadStoredProfile, without the driver calls and the page controls).
  void ProfileToMembers(const WLANPROFILE& profile);
  // The single-sign-on page's controls from a stored profile's ssoInfo.
  void LoadSsoControls(PROF_SSO sso);
  // The record the members make (zero-filled first; texts cut to their fields).
  void MembersToProfile(WLANPROFILE& profile) const;
  // The single-sign-on bits of the single-sign-on page's controls.
  PROF_SSO SsoFromControls() const;

  // Next and Back steps of the pages (the shown page selects one).
  void NextFromWirelessPage();
  void NextFromSecurityPage();
  void NextFromKeyPage();
  void NextFrom8021XPage();
  void NextFromClientCertPage();
  void NextFromServerCertPage();
  void NextFromEAPFastPage();
  void NextFromWAPICertPage();
  void NextFromSSOPage();
  void NextFromAdvancedPage();
  void BackFromSecurityPage();
  void BackFromKeyPage();
  void BackFrom8021XPage();
  void BackFromClientCertPage();
  void BackFromServerCertPage();
  void BackFromEAPFastPage();
  void BackFromWAPICertPage();
  void BackFromSSOPage();
  void BackFromAdvancedPage();
  // The WPS pages' steps.
  void NextFromWPSPage();
  void NextFromWPSPinPage();
  void NextFromWPSProfilePage();
  void NextFromExtregWPSProfilePage();
  void NextFromWPSConnectPage();
  void BackFromWPSPinPage();
  void BackFromWPSProfilePage();
  void BackFromWPSConnectPage();
  void BackFromExtregWPSProfilePage();
  // The key check of the Key page's store.
  bool ValidateKeys();
  // The 802.1X identity and password check (by the system generation), and the
  // certificate pages' checks; each shows its message and returns false when it fails.
  bool CheckIdentity();
  bool CheckIdentityOldSystem();
  bool CheckIdentityNewSystem();
  bool CheckClientCert();
  bool CheckServerName();
  // Ends an opening: re-enables the other windows and hides the editor.
  void EndEditing();
  // The last step of a road that stores the profile.  A profile the library does not store
  // leaves the editor open on its page with every entry, to try again or cancel.
  void FinishStep();
  // Stores the profile and refreshes the profile list; false when it was not stored.
  bool FinishProfile();
  // Builds the record from the members and stores it under m_strOldProfileName, with the
  // PAC list of an EAP-FAST profile.  False (after telling the user) when the library does
  // not store it; the members, the PAC list among them, are kept.
  bool SaveEditedProfile();

  // WPS (the WPS engine's state lives here).
  void OnWpsEapStatus(int nStatus);
  int UpdateWPSAPList();
  void OnWpsDisconnect();

  // The editor's 802.1X settings record.
  _WPA_INFO WpaInfo() const;

  // Mode of the current opening.
  int32_t m_bAddProfile = 0;
  int32_t m_bEditProfile = 0;
  int32_t m_bRegistrar = 0;

  // Profile identity and wireless settings.
  std::string m_strProfileName;
  std::string m_strOldProfileName;
  std::string m_strProfileID = "0";
  std::string m_strSSID;
  int32_t m_nNetworkType = 1;
  int32_t m_nSecNetworkType = 1;
  std::string m_strChannel;
  int32_t m_nAdhocMode = 1;
  int32_t m_bACCam = 0;

  // Security and keys.
  int32_t m_nAuthMode = 0;
  int32_t m_nEncryption = 0;
  int32_t m_nDefaultKeyIndex = 1;
  int32_t m_nWepKeyType[4]{};
  std::string m_strWepKey[4];
  int32_t m_nPskKeyType = 1;
  std::string m_strPskKey;
  int32_t m_bForce8021X = 0;

  // 802.1X, stored values.
  int32_t m_nEapMethod = 0;
  int32_t m_nTunnel = 26;
  int32_t m_nTtlsTunnel = 26;
  int32_t m_nProvisioningTunnel = 26;
  int32_t m_nSessionResumption = 0;
  int32_t m_nPasswordMode = 1;
  int32_t m_nIDModeIndex = 0;
  std::string m_strIdentity, m_strPassword, m_strDomainName;
  int32_t m_bCacheUserInfo = 1;

  // 802.1X, values being edited.
  int32_t m_nEapMethodSel = 0;
  int32_t m_nTunnelSel = 26;
  int32_t m_nTtlsTunnelSel = 72;
  int32_t m_nSessionResumptionSel = 1;
  int32_t m_bCacheUserInfoSel = 1;
  int32_t m_nPasswordModeSel = 1;
  int32_t m_bUsePACSel = 1;
  int32_t m_bProvisionSel = 1;
  int32_t m_nEapFastCertMode = 0;
  std::string m_strPACSel;
  int32_t m_bNeedIdentity = 0, m_bNeedPassword = 0, m_bNeedClientCert = 0, m_bNeedServerName = 0;

  // Certificates, EAP-FAST and WAPI.
  int32_t m_bClientCert = 0, m_bClientCertInSmartCard = 0, m_bServerCert = 0, m_bIntermediateCert = 0;
  int32_t m_nServerNameRule = 0;
  std::string m_strServerName;
  KX_BLOB_KEY m_caCert{}, m_userCert{};
  int32_t m_bPAC = 0, m_bProvision = 1;
  std::string m_strPACFilePath;
  // The profile's PAC list: m_nPACCount entries at m_pPACList (owned; null when none).
  int32_t m_nPACCount = 0;
  PAC_FILE_ENTRY* m_pPACList = nullptr;
  void ReleasePACList();
  int32_t m_nWapiCertSelect = 0;
  std::string m_strUserCertPath, m_strASCertPath;
  BYTE m_userIdentity[VO_WAPI_IDENTITY_BYTES]{};
  uint16_t m_nUserIdentityLen = 0;
  BYTE m_asIdentity[VO_WAPI_IDENTITY_BYTES]{};
  uint16_t m_nASIdentityLen = 0;
  // The WAPI certificate store (452 KB), zeroed by calloc: a block this size comes as fresh
  // zero pages, which stay unbacked until certificates are managed.
  struct FreeCertStore {
    void operator()(_WAPI_CERT_STORE* p) const { std::free(p); }
  };
  std::unique_ptr<_WAPI_CERT_STORE, FreeCertStore> m_wapiCertStore;
  int32_t m_nASManageIndex = -1;

  // Advanced settings.
  int32_t m_nTxPower = 0;
  int32_t m_nPreamble = 0;
  int32_t m_nPSMode = 0;
  int32_t m_bUseRTS = 0, m_nRtsThreshold = 2347;
  int32_t m_bUseFrag = 0, m_nFragThreshold = 2346;
  int32_t m_bDiagnostic = 0;

  // WPS.
  int32_t m_nWPSMode = 2;
  int32_t m_nConfigMode = 0;
  uint32_t m_nPinCode = 0;
  WPS_PROFILE m_profileWps{};
  int32_t m_bAutoSelect = 0;
  int32_t m_nCurSelItem = -1;
  int32_t m_nWpsApCount = 0;
  _SITE_WPS_INFO_EX* m_pWPSApList = nullptr;
  BYTE m_wpsBssid[6]{};
  int32_t m_nWpsApChannel = 1;
  int32_t m_bRescan = 0;
  // The automatic PIN run has told that its rescan found no WPS access point (once per run).
  int32_t m_bNoWpsApTold = 0;
  int32_t m_bAssociateIE = 1, m_bProbeIE = 1;
  int32_t m_nPreferWpsApPhyType = 2;
  int32_t m_bConfigSTA = 0;
  int32_t m_bExtregRunning = 0;
  std::string m_strExtregProfile;
  int32_t m_nWPSVersion = 0x10;
  // WPS access points of the last scan, grown as a scan fills it.  A deque: the list rows of
  // the WPS page and m_pWPSApList point at its entries, which growing never moves.
  std::deque<_SITE_WPS_INFO_EX> m_wpsApList;
  BYTE* m_pBssidList = nullptr;
  uint32_t m_nBssidListSize = 0;
  TExtregWPSThread* m_pExtregThread = nullptr;
  // The connected access point's address.
  UCHAR m_ConnectedBssid[6]{};

 private:
  TVoImage* MakeButton(const char* name, int left, int top, int width, int height);
  void ResetWPSMembers();
  // New-profile steps shared by NewProfile and NewProfileFromScan (the 802.1X, EAP-FAST,
  // certificate, single-sign-on and advanced controls).
  void NewProfilePageDefaults(bool cacheUserInfo);
  void FillSsidList();
  void SelectSsidInList(bool appendWhenMissing);
  void ShowPage(TFrameBase* page, int back);
  TFrameBase* Shown() const { return pCurFrame; }
};

extern TFormProfileEdit* FormProfileEdit;

// The editor's texts (the text table of FormResource, empty when it does not exist).
const CUISTR& ProfileEditTexts();
// The text of a language key ("STR_WPA"), empty for an unknown key or null.
std::string ProfileEditText(const char* key);
// The attached value of the selected row, or def when no row is selected.
int32_t SelectedValue(TComboBox* combo, int32_t def);
// Selects the row whose attached value is value, else the first row (none when empty).
void SelectValue(TComboBox* combo, int32_t value);
// The message of the first failing profile-name check of the wireless page (empty: all
// pass); profPrefix is the default names' prefix text.
std::string ProfileNameCheck(const std::string& name, const std::string& profPrefix);
// Opens the system's EAP configuration dialog (the main window is disabled until it ends).
void InvokeEapConfigDialog(const char* profileName, ULONG* pLen, BYTE* pBlob);
// The operating-system generation the driver reports (0 when the export is not bound).
int WinOS();
