// TFormMFPTest (global FormMFPTest), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormMFPTest : public TFormBase {
 public:
  using ThisClass = TFormMFPTest;
  explicit TFormMFPTest(TComponent* AOwner);
  void SysBtnCloseClick(TObject* Sender);
};

extern TFormMFPTest* FormMFPTest;
