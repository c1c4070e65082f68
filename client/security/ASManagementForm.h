// TFormASManagement (global FormASManagement), created hidden by the entry point: the dialog
// of the extra AS certificates of one installed WAPI certificate (the profile editor's
// m_nASManageIndex), opened modally by the certificate-management page.
#pragma once

#include <string>
#include <vector>

#include "VoCertMgr.h"
#include "WapiCertList.h"
#include "vcl.h"

class TFormASManagement : public TForm {
 public:
  using ThisClass = TFormASManagement;
  explicit TFormASManagement(TComponent* AOwner);

  // Releases the rows, then RefreshASCertList.
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender) {}
  void BtnASCertBrowseClick(TObject* Sender);
  void BtnInstallClick(TObject* Sender);
  void BtnDeleteClick(TObject* Sender);
  void BtnOKClick(TObject* Sender);
  void lvASCertListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
  // Reads the store again and lists the extra AS certificates of the managed entry.
  void RefreshASCertList();

  TGroupBox* grpBoxCertInstall;
  TLabel* lblASCertText;
  TEdit* editASCert;
  TButton* BtnASCertBrowse;
  TButton* BtnInstall;
  TListView* lvASCertList;
  TButton* BtnDelete;
  TButton* BtnOK;
  TOpenDialog* OpenDialogAS;

  std::string m_strASCertPath;
  // The selected AS row, -1 when none.
  int32_t m_nSelectedIndex = -1;
  std::vector<WapiCertRow> m_certRows;
};

extern TFormASManagement* FormASManagement;
