// TFormWiFiDirectProfile (global FormWiFiDirectProfile), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormWiFiDirectProfile : public TFormBase {
 public:
  using ThisClass = TFormWiFiDirectProfile;
  explicit TFormWiFiDirectProfile(TComponent* AOwner);
  // Tells the Wi-Fi Direct page that the window is gone.
  ~TFormWiFiDirectProfile() override;
};

extern TFormWiFiDirectProfile* FormWiFiDirectProfile;
