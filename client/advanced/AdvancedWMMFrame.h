// TFrameAdvancedWMM: the WMM page of the advanced-settings window (WMM and power save per access category).
// So far the page exists with its name and place on the advanced-settings window only.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFrameAdvancedWMM : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedWMM;
  explicit TFrameAdvancedWMM(TComponent* AOwner);
};
