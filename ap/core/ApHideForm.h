// TFormHide (global FormHide): the first form of Brimmar, never shown.  It owns the three
// access-point records that the main, configuration, access-control and advanced windows
// share by pointer.
#pragma once

#include "VoAPAPI.h"
#include "vcl.h"

class TFormHide : public TForm {
 public:
  using ThisClass = TFormHide;
  // Allocates the three records, zero-filled, in member order.
  explicit TFormHide(TComponent* AOwner);
  ~TFormHide() override;

  AP_WLAN_STATUS* pApWlanStatus = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
  AP_CONFIG_DATA* pApConfigData = nullptr;
};

extern TFormHide* FormHide;
