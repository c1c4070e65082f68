/*
 * Builds the test page's two buttons, each 160 pixels wide at left 120, bound to its click
 * handlers through member pointers. One opens the 802.11w test window modally, only while that
 * window is hidden. The other shows the 802.11n settings window. Each acts only when its global
 * window exists.
 */
#include "AdvancedTestFrame.h"

#include "MFPTestForm.h"
#include "PageControls.h"
#include "Setting80211nForm.h"

TFrameAdvancedTest::TFrameAdvancedTest(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedTest");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  auto button = [this](const char* name, int top, const char* text, void (ThisClass::*click)(TObject*)) {
    return NewPageButton(this, this, name, 120, top, 160, text, [this, click](TObject* s) { (this->*click)(s); });
  };
  btn80211WTest = button("btn80211WTest", 40, "802.11w Test", &ThisClass::btn80211WTestClick);
  btn80211nSetting = button("btn80211nSetting", 80, "802.11n Setting", &ThisClass::btn80211nSettingClick);
}

void TFrameAdvancedTest::btn80211WTestClick(TObject*) {
  if (FormMFPTest && !FormMFPTest->GetVisible()) FormMFPTest->ShowModal();
}

void TFrameAdvancedTest::btn80211nSettingClick(TObject*) {
  if (Form80211nSetting) Form80211nSetting->Show();
}
