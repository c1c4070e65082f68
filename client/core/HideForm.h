// TFormHide (global FormHide), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormHide : public TForm {
 public:
  using ThisClass = TFormHide;
  explicit TFormHide(TComponent* AOwner);
};

extern TFormHide* FormHide;
