// TFormExtendedAPIdPwd (global FormExtendedAPIdPwd): the modal dialog the switch to the soft
// access point shows when no soft-AP configuration is stored.  It proposes a network name
// from the adapter's address, checks name and key and stores them with the default station
// limit, keeping the other fields of the record it was given.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormExtendedAPIdPwd : public TForm {
 public:
  using ThisClass = TFormExtendedAPIdPwd;
  explicit TFormExtendedAPIdPwd(TComponent* AOwner);
  // Keeps the record as the dialog's working copy.
  void SetExtAPConfig(_EXTAP_CONFIG config);
  void FormShow(TObject* Sender);
  void BtnOKClick(TObject* Sender);
  bool CheckCredentials();

  TLabel* lblDescriptionText;
  TLabel* lblSSIDText;
  TLabel* lblPSKKeyText;
  TEdit* editSSID;
  TEdit* editPSKKey;
  TButton* BtnOK;

  std::string m_strSSID;
  std::string m_strKey;
  _EXTAP_CONFIG m_ExtAPConfig{};
};

extern TFormExtendedAPIdPwd* FormExtendedAPIdPwd;
