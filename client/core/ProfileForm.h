// TFormProfile (global FormProfile), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormProfile : public TFormBase {
 public:
  using ThisClass = TFormProfile;
  explicit TFormProfile(TComponent* AOwner);
  int32_t m_bActiveProfile = 0;
  std::string m_strProfile;
  TVoImage* BtnProfileWPS;
  TTimer* TimerProfile;
  // Disables TimerProfile and closes the window.
  void SysBtnCloseClick(TObject* Sender);
  // Re-reads the stored profiles and rebuilds the list.
  void RefreshProfileList();
  // Activates the stored active profile.
  void SetOidFromReg(BOOL bSetAdvance);
};

extern TFormProfile* FormProfile;
