// TFormASManagement (global FormASManagement), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormASManagement : public TForm {
 public:
  using ThisClass = TFormASManagement;
  explicit TFormASManagement(TComponent* AOwner);
};

extern TFormASManagement* FormASManagement;
