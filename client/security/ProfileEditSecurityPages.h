// The profile editor's 802.1X, certificate, EAP-FAST, WAPI-certificate and single-sign-on
// pages.  Each is a page of TFormProfileEdit with its controls and the operations the editor
// calls; the lists of certificates and PAC files are what the pages keep.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ProfileEditPages.h"
#include "VoWLAPI.h"

class TFrameProfileEdit8021X : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEdit8021X;
  explicit TFrameProfileEdit8021X(TComponent* AOwner);

  // Fills the method, identity-kind and password-mode lists and selects the edited values.
  void OnEnterPage() override;
  // Always true; first unchecks the single-sign-on boxes when the chosen method may not be
  // used for a persistent connection.
  bool OnLeavePage() override;
  void cBoxEAPMethodChange(TObject* Sender);
  void cBoxTunnelAuthenChange(TObject* Sender);
  void cBoxPasswordModeChange(TObject* Sender);
  void cBoxAuthenIDChange(TObject* Sender);
  void chBoxShowPasswordClick(TObject* Sender);
  void chBoxSessionResumptionClick(TObject* Sender);
  void chBoxCacheUserInfoClick(TObject* Sender);
  // The controls every method starts from: inner-method list empty, identity and password
  // on, domain off, the certificate pages' use controls off.
  void ResetEapControls();
  void SetupPeapControls();
  void SetupTlsControls();
  void SetupTtlsControls();
  void SetupEapFastControls();
  void SetupMd5Controls();
  void SetupLeapControls();
  // The set-up of method 0..5 (other values: none).
  void SetupMethodControls(int method);
  // The client-certificate page's use control checked (and locked on older systems).
  void ForceClientCert();
  // The server-certificate page's enable box follows the editor's m_bServerCert.
  void RestoreServerCert();
  // The password-mode list with these modes, the edited one selected, shown.
  void ShowPasswordModes(std::initializer_list<int> modes);
  // The edited values become the stored ones.
  void Store8021XSettings();

  TLabel* lblEAPMethodTxt;
  TLabel* lblTunnelAuthenTxt;
  TLabel* lblAuthenIDTxt;
  TLabel* lblAuthenPasswordTxt;
  TLabel* lblDomainNameTxt;
  TComboBox* cBoxEAPMethod;
  TComboBox* cBoxTunnelAuthen;
  TComboBox* cBoxAuthenID;
  TComboBox* cBoxPasswordMode;
  TEdit* editAuthenID;
  TEdit* editAuthenPassword;
  TEdit* editDomainName;
  TCheckBox* chBoxSessionResumption;
  TCheckBox* chBoxCacheUserInfo;
  TCheckBox* chBoxShowPassword;
};

class TFrameProfileEditServerCert : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditServerCert;
  explicit TFrameProfileEditServerCert(TComponent* AOwner);
  ~TFrameProfileEditServerCert() override;

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void chBoxEnableServerCertClick(TObject* Sender);
  void cBoxServerCertChange(TObject* Sender);
  // Lists the store "ROOT" after "- Any Trusted CA -" and shows the kept authority as the
  // current row (a row of its own when the store no longer lists it; none: the first row).
  void FillServerCertList();
  // The row of the kept authority made current, its listed entry the selected one.
  void ShowChosenCa();
  // Copies the controls and the kept authority into the editor.
  void StoreServerCertSettings();
  // Forgets the selected list entry (the kept authority stays).
  void ClearSelectedCert();
  // The editor's m_caCert becomes the kept authority, shown by the next fill of the list.
  void SelectStoredCert();

  TCheckBox* chBoxEnableServerCert;
  TComboBox* cBoxServerCert;
  TCheckBox* chBoxIntermidiateCert;
  TLabel* lblServerNameTxt;
  TEdit* editServerName;
  TRadioButton* rBtnServerName;
  TRadioButton* rBtnDomainName;

  // The row shown for a kept authority that the store does not list.
  static constexpr const char* kMissingCaText = "- Stored CA (not in the certificate store) -";

  // The certificates listed from the store "ROOT" and the selected one.
  std::vector<_CERT_LIST_EX> m_certList;
  _CERT_LIST_EX m_selectedCert{};
  // The authority the page keeps: the profile's own until the user chooses another.  A copy
  // of the blob, since a listed entry's blob lives only until the list is filled again.
  KX_BLOB_KEY m_chosenCa{};
  // Whether the list holds the row of an unlisted kept authority (row 1), and its blob.
  bool m_bMissingCaRow = false;
  KX_BLOB_KEY m_missingCa{};
};

class TFrameProfileEditClientCert : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditClientCert;
  explicit TFrameProfileEditClientCert(TComponent* AOwner);
  ~TFrameProfileEditClientCert() override;

  bool OnLeavePage() override { return true; }
  void chBoxUseClientCertClick(TObject* Sender);
  void cBoxClientCertChange(TObject* Sender);
  // With the use control on: the list is filled and enabled with its labels; else disabled.
  void ApplyClientCertChoice();
  // Lists the store "MY" and shows the first certificate.
  void FillClientCertList();
  // For a loaded profile: whether method and inner method use a certificate decides.
  void ShowClientCertControls(int method, int innerMethod);
  void rBtnUseClientCertClick(TObject* Sender);
  void rBtnUseSmartCardClick(TObject* Sender);
  // The use-client-certificate control of the system generation (check box on older,
  // radio button on newer systems).
  bool UseClientCertChecked() const;
  void SetUseClientCert(bool on);
  void StoreClientCertSettings();
  void ClearSelectedCert();
  // Selects the entry whose blob equals the editor's m_userCert and shows its texts.
  void SelectStoredCert();

  TCheckBox* chBoxUseClientCert;
  TRadioButton* rBtnUseClientCert;
  TRadioButton* rBtnUseSmartCard;
  TComboBox* cBoxClientCert;
  TLabel* lblIssuedtoText;
  TLabel* lblIssuedbyText;
  TLabel* lblExpirationDateText;
  TLabel* lblFriendlyNameText;
  TLabel* lblIssueto;
  TLabel* lblIssuedby;
  TLabel* lblExpirationDate;
  TLabel* lblFriendlyName;

  std::vector<_CERT_LIST_EX> m_certList;
  _CERT_LIST_EX m_selectedCert{};
};

// One PAC entry as the EAP-FAST page keeps it.
struct _PAC_LIST_EX {
  int32_t bMarked = 0;
  std::string strName;
  std::string strPath;
};

constexpr int VO_PAC_LIST_MAX = 50;

class TFrameProfileEditEAPFast : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditEAPFast;
  explicit TFrameProfileEditEAPFast(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void chBoxProvisionModeClick(TObject* Sender);
  void chBoxUsePACClick(TObject* Sender);
  void cBoxProvisioningTunnelChange(TObject* Sender);
  // The PAC files of the current directory ("*.pac", at most 50) become the list.
  void LoadPacFiles();
  // The editor's PAC members from the page.
  void StoreEapFastSettings();
  void RefreshPacList();
  void SyncPacArray();
  void BtnImportClick(TObject* Sender);
  void BtnRemoveClick(TObject* Sender);
  void lvPACListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
  void lvPACListDblClick(TObject* Sender);

  TCheckBox* chBoxProvisionMode;
  TCheckBox* chBoxUsePAC;
  TLabel* lblProvisioningTunnel;
  TComboBox* cBoxProvisioningTunnel;
  TButton* BtnImport;
  TButton* BtnRemove;
  TListView* lvPACList;
  TOpenDialog* OpenDialog;

  std::vector<_PAC_LIST_EX> m_pacItems;
  // Mirrors the list view: m_nPacArrayCount entries.
  _PAC_LIST_EX m_pacArray[VO_PAC_LIST_MAX];
  int32_t m_nPacArrayCount = 0;
  int32_t m_nSelectedIndex = -1;
};

class TFrameProfileEditSSO : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditSSO;
  explicit TFrameProfileEditSSO(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void chBoxEnableSSOClick(TObject* Sender);
  void chBoxEnablePersistentConnectionClick(TObject* Sender);
  // The rules of the two modes (persistent connection, single sign-on).
  void ApplySsoRule();
  void ApplyPersistentConnectRule();
  // Whether the page works in persistent-connection mode (the PersistentConnect setting).
  static bool PersistentMode();

  TCheckBox* chBoxEnableSSO;
  TPanel* panelSSOforXP;
  TCheckBox* chBoxEnablePersistentConnection;
  TRadioButton* rBtnUseIDPWDinWinlogon;
  TRadioButton* rBtnUseIDPWDinProfile;
  TRadioButton* rBtnPromptIDPWD;
  TPanel* panelSSOforVista;
  TCheckBox* chBoxAllowMachineAuth;
  TLabel* lblAuthenticationType;
  TRadioButton* rBtnPreLogon;
  TRadioButton* rBtnPostLogon;
  TLabel* lblRecommendMsg;
  TPanel* panelWarnMsg;
  TLabel* lblWarnMsg;
};
