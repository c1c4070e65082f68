// TFrameAdvancedCCX: the CCX page of the advanced-settings window (CCX features, admission control, the diagnostic connection).
// So far the page exists with its name and place on the advanced-settings window only.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFrameAdvancedCCX : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedCCX;
  explicit TFrameAdvancedCCX(TComponent* AOwner);
};
