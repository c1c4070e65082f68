// The Wi-Fi Direct fixture for end-to-end tests under a virtual X server: the windows are the
// view's again after the fixture's set-up and run under a window manager (openbox), and the
// advanced window's Wi-Fi Direct page is put on the screen by a real click on its tab.  The
// helpers find the map's devices, double-click them, go through the wizard with its Next
// button and answer message boxes, all with the X server's pointer.
#pragma once

#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

  // Runs the virtual clock in steps until cond holds (at most virtualMs of it).
  bool AdvanceUntil(const std::function<bool()>& cond, DWORD virtualMs = 20000, DWORD step = 250) {
    for (DWORD t = 0; t < virtualMs && !cond(); t += step) Advance(step);
    return cond();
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
    ASSERT_TRUE(VoXvfb::ClickOnce(tab, [&] { return page->isVisible(); })) << "the tab did not show the page";
  }

  // The page on the screen, chosen by a click on its tab, and the peers found by a scan
  // started from the own device's menu (all the names are on the map).
  void ScanFromPage(const char* peers, const std::vector<std::string>& names) {
    Ready(peers);
    CUISTR& t = Texts();
    t.STR_WIFIDIRECT_SCAN = "Scan";
    t.STR_WIFIDIRECT_DISCONNECT = "Disconnect";
    t.STR_WIFIDIRECT_AUTOGO = "Autonomous GO";
    Page()->BuildMyPopupMenu(TFrameAdvancedWiFiDirect::menuInitial);
    NoMessage();
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    QWidget* own = VoQtWidget(Page()->ImgWiFiDirectOn);
    ASSERT_TRUE(VoXvfb::SpinUntil([&] { return VoXvfb::Clickable(own); })) << "the own device cannot be clicked";
    ASSERT_TRUE(VoXvfb::ChooseFromMenu(own, "Scan", [&] { return Page()->m_bScanDisabled == 1; }))
        << "no scan from the menu";
    Advance(1500);
    ASSERT_TRUE(VoXvfb::SpinUntil([&] {
      return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return Device(n) != nullptr; });
    })) << "the map does not show the peers";
  }

  // The map's picture of the device of this name (nullptr when none shows it).
  QWidget* Device(const std::string& name) {
    for (TImage* img : Page()->ImgDevice)
      if (img->GetVisible() && img->GetHint() == name) return VoQtWidget(img);
    return nullptr;
  }

  // The map's entry of the device of this name in the ring (nullptr when none).
  const _DEVICE_ENTRY* OnMap(const std::string& name) {
    for (const auto& e : Page()->m_vecTopology)
      if (WifiDirectName(e.Device.chDeviceName, e.Device.ulStringLen) == name) return &e.Device;
    return nullptr;
  }

  // Double-clicks the widget's centre once with the X server's pointer and waits for done.
  static bool DoubleClick(QWidget* w, const std::function<bool()>& done) { return VoXvfb::ClickOnce(w, done, 2); }

  // The wizard's Next button, clicked until the wizard closes (through its last page).
  static void FinishWizard(TFormWiFiDirectSetting* w) {
    QWidget* next = VoQtWidget(w->BtnWiFiDirectNext);
    ASSERT_TRUE(VoXvfb::SpinUntil([&] { return VoXvfb::Clickable(next); }))
        << "the wizard's Next button cannot be clicked";
    for (int i = 0; i < 4 && w->GetModalResult() == mrNone; ++i) {
      TFrameBase* before = w->pCurFrame;
      ASSERT_TRUE(VoXvfb::ClickOnce(next, [&] { return w->pCurFrame != before || w->GetModalResult() != mrNone; }))
          << "Next did nothing";
      if (w->GetModalResult() == mrNone) { ASSERT_TRUE(VoXvfb::SpinUntil([&] { return VoXvfb::Clickable(next); })); }
    }
    EXPECT_NE(w->GetModalResult(), mrNone) << "the wizard did not finish";
  }

  // Negotiation, WPS, the connection and the group, on the virtual clock.
  void FormGroup() {
    Advance(2000);
    Advance(1500);
    Advance(1000);
  }

  // Clicks the OK button of the message box on the screen until the box is answered.
  static void ClickOk(TFormMessageBox* box) {
    QWidget* ok = VoQtWidget(box->m_bOkCancel ? box->BtnOK1 : box->BtnOK);
    ASSERT_TRUE(VoXvfb::SpinUntil([&] { return VoXvfb::Clickable(ok); })) << "the message's OK cannot be clicked";
    if (VoXvfb::ClickOnce(ok, [&] { return box->GetModalResult() != mrNone; })) return;
    ADD_FAILURE() << "OK did nothing";
    box->SetModalResult(mrOk);  // the test fails and goes on to its end instead of waiting on the box
  }
  // Every message box from now on is answered with a click on its OK button; its text is
  // kept in told_.
  void ClickOkOnMessages() {
    VclTest::OnModal("TFormMessageBox", [this](TForm* f) {
      auto* box = static_cast<TFormMessageBox*>(f);
      told_.push_back(box->m_strMessage);
      ClickOk(box);
    });
  }

  VoXvfb::WindowManager wm_;
  std::vector<std::string> told_;
};
