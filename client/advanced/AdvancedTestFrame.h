// TFrameAdvancedTest: the test page of the advanced-settings window; it opens the
// management-frame-protection test and the 802.11n settings window.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFrameAdvancedTest : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedTest;
  explicit TFrameAdvancedTest(TComponent* AOwner);
  void btn80211WTestClick(TObject* Sender);
  void btn80211nSettingClick(TObject* Sender);

  TButton* btn80211WTest;
  TButton* btn80211nSetting;
};
