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
  // 1 while the profile editor was opened by the WPS button.
  int32_t m_bStartWPS = 0;
  std::string m_strProfile;
  TVoImage* BtnProfileWPS;
  TTimer* TimerProfile;
  // Disables TimerProfile and closes the window.
  void SysBtnCloseClick(TObject* Sender);
  // Re-reads the stored profiles and rebuilds the list.
  void RefreshProfileList();
  // Disable (enable) the windows that must not change while the profile editor is open:
  // site survey, advanced settings, profiles, main window, extended AP, about, link
  // information, management-frame-protection test and 802.11n settings, each when it exists
  // and its state differs.
  void DisableOtherForms();
  void EnableOtherForms();
  // Activates the stored active profile.
  void SetOidFromReg(BOOL bSetAdvance);
};

extern TFormProfile* FormProfile;
