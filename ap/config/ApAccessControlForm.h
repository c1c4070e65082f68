// TFormAccessControl (global FormAccessControl): the MAC access-control list of the access
// point.  Each showing reads the stored policy and list from the library and merges the
// stored addresses into the list; Apply stores the policy and list and applies them to the
// driver at once.  The list holds at most 16 distinct unicast addresses, never the access
// point's own.
#pragma once

#include <string>

#include "ApFormBase.h"
#include "ApLib.h"
#include "VoImage.h"
#include "vcl.h"

class TFormAccessControl : public TFormBase {
 public:
  using ThisClass = TFormAccessControl;
  explicit TFormAccessControl(TComponent* AOwner);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void OnSelectAccessPolicy(TObject* Sender);
  void OnChangeMacAddress(TObject* Sender);
  void BtnAddClick(TObject* Sender);
  void BtnDeleteClick(TObject* Sender);
  void BtnRemoveAllClick(TObject* Sender);
  void OnClickApply(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  void ReadConfigFromRegistry();
  void UpdateControls();

  TVoImage* SysBtnClose;
  TLabel* lblAccessPolicyTxt;
  TLabel* lblMacAddressTxt;
  TComboBox* cbBoxAccessPolicy;
  TEdit* editMacAddress;
  TListBox* lboxAccessList;
  TVoImage* BtnAdd;
  TVoImage* BtnDelete;
  TVoImage* BtnRemoveAll;
  TButton* BtnApply;

  AP_CONFIG_DATA* m_pApConfig = nullptr;
  AP_CONFIG_EXTRA* m_pApExtra = nullptr;
  int m_nPolicy = 0;
  AP_ACCESS_CONTROL_LIST m_acl{};
  std::string m_strMacAddress;

 private:
  // Appends an address text unless it is listed (compared in upper case) or the list is
  // full; true when appended.
  bool AppendAddress(const std::string& text);
  bool Listed(const std::string& text) const;
};

extern TFormAccessControl* FormAccessControl;
