// TFrameAdvancedCertManagement: the WAPI certificate-management page on the advanced-settings
// window's certificate tab.  User certificates are installed with their AS certificate,
// ordered, inspected and deleted here, and the AS-certificate dialog is opened for the
// selected one; every change goes through the certificate library and works on the profile
// editor's certificate store.
#pragma once

#include <string>
#include <vector>

#include "FrameBase.h"
#include "VoCertMgr.h"
#include "VoImage.h"
#include "WapiCertList.h"
#include "vcl.h"

class TFrameAdvancedCertManagement : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedCertManagement;
  explicit TFrameAdvancedCertManagement(TComponent* AOwner);

  // Releases the rows, then RefreshCertList.
  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void BtnSTACertBrowseClick(TObject* Sender);
  void BtnASCertBrowseClick(TObject* Sender);
  void BtnInstallClick(TObject* Sender);
  void BtnUpClick(TObject* Sender);
  void BtnDownClick(TObject* Sender);
  void BtnDeleteClick(TObject* Sender);
  void BtnInstallASClick(TObject* Sender);
  void BtnOKClick(TObject* Sender) {}
  void lvCertManagementListSelectItem(TObject* Sender, TListItem* Item, bool Selected);

  // Reads the store again, rebuilds the rows and the list, and selects the selected row.
  void RefreshCertList();
  void ShowCertDetail();
  void UpdateCertButtons();

  TGroupBox* grpBoxCertInstall;
  TLabel* lblSTACertText;
  TEdit* editSTACert;
  TVoImage* BtnSTACertBrowse;
  TLabel* lblASCertText;
  TEdit* editASCert;
  TVoImage* BtnASCertBrowse;
  TVoImage* BtnInstall;
  TListView* lvCertManagementList;
  TVoImage* BtnUp;
  TVoImage* BtnDown;
  TVoImage* BtnInstallAS;
  TVoImage* BtnDelete;
  TButton* BtnOK;
  TGroupBox* grpBoxCertDetail;
  TLabel* lblVersionText;
  TLabel* lblTypeText;
  TLabel* lblValidFromText;
  TLabel* lblValidToText;
  TLabel* lblIssuerText;
  TLabel* lblSubjectText;
  TLabel* lblVersion;
  TLabel* lblType;
  TLabel* lblValidFrom;
  TLabel* lblValidTo;
  TLabel* lblIssuer;
  TLabel* lblSubject;
  TOpenDialog* OpenDialogSTA;
  TOpenDialog* OpenDialogAS;

  // The chosen paths (the edits only show them).
  std::string m_strUserCertPath, m_strASCertPath;
  // The selected row, -1 when none.
  int32_t m_nSelectedIndex = -1;
  // One row per store entry.
  std::vector<WapiCertRow> m_certRows;

 private:
  void OnBrowse(TObject* Sender);
  // Moves the selected certificate one place; the selection follows it only when it moved.
  void MoveSelected(int up);
  TVoImage* MakeImageButton(const char* name, int left, int top, int width, int height, const std::string& hint,
                            TImage* normal, TImage* down, TImage* disabled, void (ThisClass::*click)(TObject*));
};
