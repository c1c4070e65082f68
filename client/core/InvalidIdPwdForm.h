// TFormInvalidIdPwd (global FormInvalidIdPwd), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormInvalidIdPwd : public TForm {
 public:
  using ThisClass = TFormInvalidIdPwd;
  explicit TFormInvalidIdPwd(TComponent* AOwner);
  WLANPROFILE* m_pProfile = nullptr;
  ~TFormInvalidIdPwd() override;
};

extern TFormInvalidIdPwd* FormInvalidIdPwd;
