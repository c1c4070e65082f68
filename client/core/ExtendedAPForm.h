// TFormExtendedAP (global FormExtendedAP), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormExtendedAP : public TFormBase {
 public:
  using ThisClass = TFormExtendedAP;
  explicit TFormExtendedAP(TComponent* AOwner);
  // Hides the window.
  void SysBtnCloseClick(TObject* Sender);
};

extern TFormExtendedAP* FormExtendedAP;
