// TFormWiFiDirectMediaSharing (global FormWiFiDirectMediaSharing), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormWiFiDirectMediaSharing : public TFormBase {
 public:
  using ThisClass = TFormWiFiDirectMediaSharing;
  explicit TFormWiFiDirectMediaSharing(TComponent* AOwner);
  // Tells the Wi-Fi Direct page that the window is gone.
  ~TFormWiFiDirectMediaSharing() override;
};

extern TFormWiFiDirectMediaSharing* FormWiFiDirectMediaSharing;
