// TFormWiFiDirectSetting (global FormWiFiDirectSetting), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormWiFiDirectSetting : public TFormBase {
 public:
  using ThisClass = TFormWiFiDirectSetting;
  explicit TFormWiFiDirectSetting(TComponent* AOwner);
  // The wizard's action (1 ACTION_ENABLE).
  int32_t m_enumActionTpye = 0;
};

extern TFormWiFiDirectSetting* FormWiFiDirectSetting;
