// End to end under a virtual X server: Wi-Fi Direct is switched on from the advanced
// window's Wi-Fi Direct page as a user does it (the tab, a double click on the off icon, the
// device-name page of the settings wizard with Next); the page then shows the own device.
// The client ends and starts again: the switch is still on and the page shows the own
// device without being asked.  What the windows show is read from the control list the
// view writes for the advanced window when the test asks for it with SIGUSR1, once the
// program has got where the test looks (the snapshot switches of the view); the program
// ends then.
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when
// xvfb-run, xwininfo or xdotool is missing.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "VoProgram.h"
#include "VoXvfb.h"

namespace {

using namespace voxvfb;

// The line of the control list for the control with this name ("" when there is none).
std::string Row(const std::string& list, const std::string& name) {
  const std::regex row("(^|\n) *" + name + " [^\n]*");
  std::smatch m;
  return std::regex_search(list, m, row) ? m.str() : "";
}

// Checks the Wi-Fi Direct page of a control list: switched on, the own device shown.
void ExpectOwnDeviceShown(const std::string& list) {
  EXPECT_NE(Row(list, "ImgWiFiDirectOn").find("visible=1"), std::string::npos) << list;
  EXPECT_NE(Row(list, "ImgWiFiDirectOff").find("visible=0"), std::string::npos) << list;
  EXPECT_NE(Row(list, "lblHintToEnable").find("visible=0"), std::string::npos) << list;
  // The group box names the device; the address is the adapter's, with dashes.
  EXPECT_TRUE(std::regex_search(Row(list, "grpBoxDeivceInfo"), std::regex("text=\"My Device .+\""))) << list;
  EXPECT_TRUE(std::regex_search(Row(list, "lblMACAddress"), std::regex("text=\"([0-9A-F]{2}-){5}[0-9A-F]{2}\"")))
      << list;
}

}  // namespace

TEST(WiFiDirectXvfb, SwitchedOnFromThePageAndKeptOverARestart) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xwininfo", "xdotool"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("WiFiDirectXvfbInner.*"), 0) << "the inner run failed (its output is above)";
}

TEST(WiFiDirectXvfbInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Install install("wifidirect-xvfb", {"Stelvon.exe"}, "Stelvon.ini");
  ASSERT_EQ(install.Error(), "");
  const fs::path list = install.root / "TFormAdvanced.txt";
  // The view shows the advanced window; SIGUSR1 has it write the window's control list and
  // end the program.
  std::vector<std::string> runEnv = install.env;
  runEnv.push_back("VO_QT_SNAP_FORMS=TFormAdvanced");
  runEnv.push_back("VO_QT_SNAP_DIR=" + install.root.string());
  runEnv.push_back("VO_QT_SNAP_DELAY_MS=1000");
  runEnv.push_back("VO_QT_SNAP_ON_SIGNAL=1");

  {
    // 1. Switched on from the page.
    Program stelvon(install.prog / "Stelvon.exe", {}, runEnv);
    ASSERT_TRUE(stelvon.Started());
    ASSERT_TRUE(stelvon.WaitFor("TFormAdvanced::FormShow: tab strip", 30000)) << stelvon.Output();
    const Geometry advanced = WaitForWindow("Advanced", 400, 380);
    ASSERT_TRUE(advanced.found) << stelvon.Output();
    // The shipped settings give the tabs wireless, certificates and Wi-Fi Direct (at 56, 19,
    // 24 x 26); the off icon lies at 59, 190 of the page (at 0, 46), 64 x 64.
    Click(advanced, 68, 32);
    Click(advanced, 91, 268, 2);
    // The device-name page of the settings wizard, with the computer's name chosen: Next.
    // A window without a caption of its own is named by the application's title.
    const Geometry wizard = WaitForWindow("Wireless Client Utility", 400, 218);
    ASSERT_TRUE(wizard.found) << stelvon.Output();
    Click(wizard, 72, 32);
    // The page is filled in the same step, on the windows' thread, before the signal is seen.
    EXPECT_TRUE(stelvon.WaitFor("VOWL_WriteWifiDirectFlag(1) = 1")) << stelvon.Output();
    ASSERT_EQ(kill(stelvon.Pid(), SIGUSR1), 0);
    EXPECT_EQ(stelvon.Wait(30000), 0) << stelvon.Output();
  }
  ExpectOwnDeviceShown(FileText(list));
  EXPECT_NE(FileText(install.state / "vowlapi.state").find("WiFiDirectFlag=1"), std::string::npos);

  // 2. Started again: the stored switch turns Wi-Fi Direct on at start-up.
  fs::remove(list);
  {
    Program stelvon(install.prog / "Stelvon.exe", {}, runEnv);
    ASSERT_TRUE(stelvon.Started());
    EXPECT_TRUE(stelvon.WaitFor("EnableOrDisableWiFiDirect(0, 1, 0, 0)", 30000)) << stelvon.Output();
    ASSERT_TRUE(stelvon.WaitFor("main window shown", 30000)) << stelvon.Output();
    ASSERT_EQ(kill(stelvon.Pid(), SIGUSR1), 0);
    EXPECT_EQ(stelvon.Wait(30000), 0) << stelvon.Output();
  }
  ExpectOwnDeviceShown(FileText(list));
}
