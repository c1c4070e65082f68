// The profile editor's WAPI certificate page: automatic or manual choice of the installed
// WAPI certificate, the chosen certificate's details, and the user and AS identities the
// editor stores with the profile.  The certificates come from the editor's store, which the
// certificate library fills.
#pragma once

#include <string>

#include "ProfileEditPages.h"
#include "VoCertMgr.h"
#include "VoImage.h"
#include "WapiCertList.h"

class TFrameProfileEditWAPICert : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWAPICert;
  explicit TFrameProfileEditWAPICert(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void cbBoxSelectModeChange(TObject* Sender);
  void cbBooxWAPICertChange(TObject* Sender);
  // The certificate list is about to open: it is filled again, keeping its position.
  void cbBoxWAPICertDropDown(TObject* Sender);
  void BtnWAPICertCenterClick(TObject* Sender);

  // Fills the list from the store (read again from the library) and makes the first current.
  void FillWapiCertList();
  // The list for the editor's mode, with the certificate of the stored identities current.
  void SelectStoredWapiCert();
  void ShowWapiCertDetail();
  // The current certificate's identities into the editor (manual), or empty ones (automatic).
  void StoreWapiIdentities();

  TLabel* lblSelectModeText;
  TComboBox* cbBoxSelectMode;
  TLabel* lblWAPICertificateText;
  TComboBox* cbBooxWAPICert;
  TGroupBox* grpBoxCertInfo;
  TLabel* lblSerialNumberText;
  TLabel* lblIssuerText;
  TLabel* lblValidPeriodText;
  TLabel* lblSerialNumber;
  TLabel* lblIssuer;
  TLabel* lblValidPeriod;
  TVoImage* BtnWAPICertCenter;

 private:
  // The store entry of the current list item, or null.
  const WAPI_CERT_LIST_EX* CurrentEntry() const;
};
