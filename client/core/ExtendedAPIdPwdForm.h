// TFormExtendedAPIdPwd (global FormExtendedAPIdPwd), created hidden by the entry point.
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
  _EXTAP_CONFIG m_ExtAPConfig{};
};

extern TFormExtendedAPIdPwd* FormExtendedAPIdPwd;
