// TFormNadirel: Brimmar's adapter chooser.  The main window hands it the adapter list,
// shows it modally and then takes the entry at m_nSelectedIndex.
#pragma once

#include <string>

#include "VoRecords.h"
#include "vcl.h"

class TFormNadirel : public TForm {
 public:
  using ThisClass = TFormNadirel;
  explicit TFormNadirel(TComponent* AOwner);

  void FormShow(TObject* Sender);
  void OnNadirel(TObject* Sender);
  void OnClickOK(TObject* Sender);

  TLabel* lblFriendlyNameTxt;
  TLabel* lblDevDescTxt;
  TLabel* lblHWIDTxt;
  TLabel* lblLocationInfoTxt;
  TLabel* lblManufactoryTxt;
  TComboBox* cbBoxFriendlyName;
  TEdit* editDevDesc;
  TEdit* editHWID;
  TEdit* editLocationInfo;
  TEdit* editManufactory;
  TButton* BtnOK;

  // The chosen entry; always within the list after a showing with a non-empty list.
  int m_nSelectedIndex = 0;
  // The list to choose from (not owned; set by the caller before each showing).
  ADAPTER_LIST* m_pAdapterList = nullptr;
  std::string m_strDescription;
  std::string m_strHardwareID;
  std::string m_strLocation;
  std::string m_strManufacturer;

 private:
  void ShowEntry(int index);
};

extern TFormNadirel* FormNadirel;
