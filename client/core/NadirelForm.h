// TFormNadirel: the adapter chooser.  The main window hands it the adapter list, shows it
// modally and then takes the entry at m_nSelectedIndex.
#pragma once

#include "VoRecords.h"
#include "vcl.h"

class TFormNadirel : public TForm {
 public:
  using ThisClass = TFormNadirel;
  explicit TFormNadirel(TComponent* AOwner);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void cbBoxFriendlyNameChange(TObject* Sender);
  void BtnOKClick(TObject* Sender);

  TLabel* lblFriendlyNameText;
  TLabel* lblDeviceDescriptionText;
  TLabel* lblHardwareIDText;
  TLabel* lblLocationInfoText;
  TLabel* lblManufactoryText;
  TComboBox* cbBoxFriendlyName;
  TEdit* editDeviceDescription;
  TEdit* editHardwareID;
  TEdit* editLocationInfo;
  TEdit* editManufactory;
  TButton* BtnOK;

  // The chosen entry's index in m_pAdapterList; always below its count after a showing.
  int m_nSelectedIndex = 0;
  // The list to choose from (not owned; set by the caller before each showing).
  ADAPTER_LIST* m_pAdapterList = nullptr;
  String m_strDescription;
  String m_strHardwareID;
  String m_strLocation;
  String m_strManufacturer;

 private:
  void ShowEntry(int index);
  // Lays the captions out so that each shows whole, right-aligned before the fields.
  void FitCaptions();
};

extern TFormNadirel* FormNadirel;
