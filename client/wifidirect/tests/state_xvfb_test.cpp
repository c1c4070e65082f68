// End to end under a virtual X server, with the Wi-Fi Direct page on the screen: the page shows
// Wi-Fi Direct as the driver has it after what switches it off behind the page, and answers
// only while its tab does.
// - the hardware radio switch goes off: the tab greys out, the window leaves the page, and a
//   click on the tab shows nothing; back on, the page shows Wi-Fi Direct off (the driver
//   switched it off with the radio), and a double-click on its icon offers to switch it on;
// - the tray's "Switch to Wi-Fi Direct Mode", then "Switch to Station Mode": Wi-Fi Direct is
//   off in the driver after each, and the page shows it off;
// - the adapter handed back by the access-point utility in its own mode: the client switches
//   it to station at start-up and offers Wi-Fi Direct (the tab shows its page, a scan works).
//
// Time is the virtual clock's; the radio switch is the simulated adapter's hardware switch.
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

#include "wifidirect_xvfb_fixture.h"

namespace {

using VoXvfb::ChooseFromMenu;
using VoXvfb::Clickable;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

class WiFiDirectStateXvfbInner : public WiFiDirectOnScreen {
 protected:
  // The page on the screen showing Wi-Fi Direct off: the off icon and its hint, no on icon.
  bool ShownOff() {
    TFrameAdvancedWiFiDirect* p = Page();
    return Viewable(VoQtWidget(p->ImgWiFiDirectOff)) && Viewable(VoQtWidget(p->lblHintToEnable)) &&
           !Viewable(VoQtWidget(p->ImgWiFiDirectOn));
  }
  // A double-click on the off icon opens the device-name page (answered with Cancel): the
  // page offers to switch Wi-Fi Direct on.  A box asking to switch off would be told_.
  void DoubleClickOffersToSwitchOn() {
    int runs = 0;
    AnswerWizard([&](TFormWiFiDirectSetting* w) {
      EXPECT_EQ(w->m_enumActionTpye, ACTION_ENABLE);
      EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the device-name page is not on the screen";
      ++runs;
      w->BtnWiFiDirectCancelClick(nullptr);
    });
    ClickOkOnMessages();
    EXPECT_TRUE(DoubleClick(VoQtWidget(Page()->ImgWiFiDirectOff), [&] { return runs > 0 || !told_.empty(); }))
        << "the double-click did nothing";
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(told_.empty()) << told_.front();
    told_.clear();
  }
  // Opens the tray menu as the desktop's notification area does on a right-click on the icon,
  // and chooses the entry with the X server's pointer; done when the adapter runs in mode.
  bool SwitchFromTray(const QString& caption, int mode) {
    auto query = Export<int (*)()>("VOWL_QueryOPMode");
    return ChooseFromMenu([] { PostMessageA(FormMain->GetHandle(), WM_VO_TRAY_NOTIFY, 0, WM_RBUTTONUP); }, caption,
                          [&] { return query() == mode; });
  }
};

}  // namespace

TEST(WiFiDirectStateXvfb, TheRadioSwitchGreysThePageOutAndItShowsWiFiDirectOffAfterwards) {
  VoXvfb::RunInner("WiFiDirectStateXvfbInner", "TheRadioSwitchGreysThePageOutAndItShowsWiFiDirectOffAfterwards");
}

TEST_F(WiFiDirectStateXvfbInner, TheRadioSwitchGreysThePageOutAndItShowsWiFiDirectOffAfterwards) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready();
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFrameAdvancedWiFiDirect* p = Page();
  QWidget* page = VoQtWidget(p);
  QWidget* tab = VoQtWidget(FormAdvanced->TabBtnWiFiDirect);
  ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(p->ImgWiFiDirectOn)); })) << "Wi-Fi Direct is not shown on";
  // The hardware switch off: the tab greys out and the window leaves the page.
  SetHardwareRadio(FALSE);
  ASSERT_TRUE(AdvanceUntil([&] { return !FormAdvanced->TabBtnWiFiDirect->GetEnabled(); })) << "the tab stays enabled";
  EXPECT_TRUE(SpinUntil([&] { return !page->isVisible(); })) << "the page stays on the screen";
  const QPoint at = tab->mapToGlobal(QPoint(tab->width() / 2, tab->height() / 2));
  VoXvfb::Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
  EXPECT_FALSE(SpinUntil([&] { return page->isVisible(); }, 1500)) << "the disabled tab showed the page";
  // Back on: the tab answers again; the page shows Wi-Fi Direct off, as the driver has it.
  SetHardwareRadio(TRUE);
  ASSERT_TRUE(AdvanceUntil([&] { return FormAdvanced->TabBtnWiFiDirect->GetEnabled(); })) << "the tab stays disabled";
  ASSERT_TRUE(SpinUntil([&] { return Clickable(tab); })) << "the tab cannot be clicked";
  ASSERT_TRUE(VoXvfb::ClickOnce(tab, [&] { return page->isVisible(); })) << "the tab did not show the page";
  Advance(4000);
  BOOL control = 0;
  WIFIDIRECT_SETTING setting{};
  Export<int (*)(WIFIDIRECT_SETTING*)>("VOWL_ReadWifiDirectControl")(&setting);
  control = setting.WiFiDirectControl & 1;
  ASSERT_EQ(control, 0) << "the driver kept Wi-Fi Direct on";
  EXPECT_TRUE(SpinUntil([&] { return ShownOff(); })) << "the page shows Wi-Fi Direct on while the driver has it off";
  ASSERT_NO_FATAL_FAILURE(DoubleClickOffersToSwitchOn());
}

TEST(WiFiDirectStateXvfb, AfterTheTraysModeSwitchesThePageShowsWiFiDirectOff) {
  VoXvfb::RunInner("WiFiDirectStateXvfbInner", "AfterTheTraysModeSwitchesThePageShowsWiFiDirectOff");
}

TEST_F(WiFiDirectStateXvfbInner, AfterTheTraysModeSwitchesThePageShowsWiFiDirectOff) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  namespace fs = std::filesystem;
  std::ofstream(fs::path(dir_) / "RaZiza.exe") << "#!/bin/sh\n";
  fs::permissions(fs::path(dir_) / "RaZiza.exe", fs::perms::owner_all);
  Ready();
  CUISTR& t = Texts();
  t.STR_TRAY_SWITCH_WIFIDIRECT_MODE = "Switch to Wi-Fi Direct Mode";
  t.STR_TRAY_SWITCH_STA_MODE = "Switch to Station Mode";
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFrameAdvancedWiFiDirect* p = Page();
  ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(p->ImgWiFiDirectOn)); })) << "Wi-Fi Direct is not shown on";
  struct Step {
    const char* caption;
    int mode;
  } steps[] = {{"Switch to Wi-Fi Direct Mode", OP_MODE_STA_WIFI_DIRECT}, {"Switch to Station Mode", OP_MODE_STATION}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    ASSERT_TRUE(SwitchFromTray(s.caption, s.mode)) << "the tray did not switch";
    Advance(4000);
    WIFIDIRECT_SETTING setting{};
    Export<int (*)(WIFIDIRECT_SETTING*)>("VOWL_ReadWifiDirectControl")(&setting);
    ASSERT_EQ(setting.WiFiDirectControl & 1, 0u) << "the switch left Wi-Fi Direct on in the driver";
    ASSERT_NO_FATAL_FAILURE(ShowPage());  // the user brings the advanced window up again
    EXPECT_TRUE(SpinUntil([&] { return ShownOff(); })) << "the page shows Wi-Fi Direct on while the driver has it off";
  }
  ASSERT_NO_FATAL_FAILURE(DoubleClickOffersToSwitchOn());
}

TEST(WiFiDirectStateXvfb, HandedBackInAccessPointModeTheAdapterStillOffersWiFiDirect) {
  VoXvfb::RunInner("WiFiDirectStateXvfbInner", "HandedBackInAccessPointModeTheAdapterStillOffersWiFiDirect");
}

TEST_F(WiFiDirectStateXvfbInner, HandedBackInAccessPointModeTheAdapterStillOffersWiFiDirect) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // The access-point utility hands the adapter back in its own mode; the client starts, and
  // its card initialisation switches the adapter to station.
  ASSERT_NE(Export<int (*)(ULONG)>("VOWL_SetAndWriteOPMode")(OP_MODE_AP), 0);
  // The Wi-Fi Direct tab is there: a click on it shows the page, and a scan from the own
  // device's menu finds the phone.
  ASSERT_NO_FATAL_FAILURE(ScanFromPage("[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0080\n", {"Phone"}));
  EXPECT_EQ(Export<int (*)()>("VOWL_QueryOPMode")(), OP_MODE_STATION);
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
