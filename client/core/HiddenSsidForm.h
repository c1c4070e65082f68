// TFormHiddenSsid (global FormHiddenSsid), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"
#include "vcl.h"

class TFormHiddenSsid : public TForm {
 public:
  using ThisClass = TFormHiddenSsid;
  explicit TFormHiddenSsid(TComponent* AOwner);
};

extern TFormHiddenSsid* FormHiddenSsid;
