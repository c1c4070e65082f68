// The Wi-Fi Direct fixture for end-to-end tests under a virtual X server: the windows are the
// view's again after the fixture's set-up and run under a window manager (openbox), and the
// advanced window's Wi-Fi Direct page is put on the screen by a real click on its tab.
#pragma once

#include <QWidget>

#include "AdvancedForm.h"
#include "wifidirect_events_fixture.h"
#include "xvfb_inner.h"

class WiFiDirectOnScreen : public WiFiDirectEvents {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm_.Start()) << "openbox did not start";
    WiFiDirectEvents::SetUp();
    VoQtInstallView();
  }
  void TearDown() override {
    WiFiDirectEvents::TearDown();
    wm_.Stop();
  }

  // The advanced window on its Wi-Fi Direct page, chosen by a click on its tab.
  void ShowPage() {
    FormMain->Show();
    FormAdvanced->Show();
    QWidget* tab = VoQtWidget(FormAdvanced->TabBtnWiFiDirect);
    ASSERT_TRUE(VoXvfb::SpinUntil(
        [&] { return VoXvfb::Viewable(VoQtWidget(FormAdvanced)) && VoXvfb::Clickable(tab); }))
        << "the Wi-Fi Direct tab cannot be clicked";
    QWidget* page = VoQtWidget(Page());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(VoXvfb::ClickUntil(tab, [&] { return page->isVisible(); })) << "the tab did not show the page";
  }

  VoXvfb::WindowManager wm_;
};
