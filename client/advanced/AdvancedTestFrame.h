// TFrameAdvancedTest: the test page of the advanced-settings window (opens the 802.11n window and the management-frame-protection test).
// So far the page exists with its name and place on the advanced-settings window only.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFrameAdvancedTest : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedTest;
  explicit TFrameAdvancedTest(TComponent* AOwner);
};
