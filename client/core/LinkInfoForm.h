// TFormLinkInfo (global FormLinkInfo), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormLinkInfo : public TFormBase {
 public:
  using ThisClass = TFormLinkInfo;
  explicit TFormLinkInfo(TComponent* AOwner);
  TTimer* TimerLinkInfo;
  // Hides the window.
  void SysBtnCloseClick(TObject* Sender);
};

extern TFormLinkInfo* FormLinkInfo;
