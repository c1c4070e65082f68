// End to end under a virtual X server: the installed client starts, a click on the main
// window's Advanced button opens the advanced-settings window beside the main window, and
// its tab strip holds the tabs the shipped settings ask for.
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when
// xvfb-run, xwininfo or xdotool is missing.
#include <gtest/gtest.h>

#include <string>

#include "VoProgram.h"
#include "VoXvfb.h"

namespace {

using namespace voxvfb;

// The rest of the line of the output that holds the text.
std::string LineAfter(const std::string& output, const std::string& text) {
  size_t p = output.find(text);
  if (p == std::string::npos) return "";
  p += text.size();
  return output.substr(p, output.find('\n', p) - p);
}

}  // namespace

TEST(AdvancedXvfb, AdvancedWindowOpensBesideTheMainWindow) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xwininfo", "xdotool"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("AdvancedXvfbInner.*"), 0) << "the inner run failed (its output is above)";
}

TEST(AdvancedXvfbInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Install install("advanced-xvfb", {"Stelvon.exe"}, "Stelvon.ini");
  ASSERT_EQ(install.Error(), "");
  Program stelvon(install.prog / "Stelvon.exe", {}, install.env);
  ASSERT_TRUE(stelvon.Started());
  // On a loaded machine the start can take long: the program's own word that its main window
  // is shown comes first, then the window.
  ASSERT_TRUE(stelvon.WaitFor("main window shown", 60000)) << stelvon.Output();
  const Geometry main = WaitForWindow("Wireless Client Utility");
  ASSERT_TRUE(main.found) << stelvon.Output();

  // The Advanced button lies at 286, 25 of the main window and is 25 pixels square.
  Geometry advanced;
  for (int i = 0; i < 10 && !advanced.found; ++i) {
    Click(main, 298, 37);
    advanced = WaitForWindow("Advanced", 0, 0, 2000);
  }
  ASSERT_TRUE(advanced.found) << stelvon.Output();
  EXPECT_EQ(advanced.x + advanced.width, main.x);
  EXPECT_EQ(advanced.y, main.y);
  EXPECT_EQ(advanced.height, 380);
  // The shipped settings on the built-in adapter: wireless, certificates, Wi-Fi Direct.
  ASSERT_TRUE(stelvon.WaitFor("TFormAdvanced::FormShow: tab strip")) << stelvon.Output();
  EXPECT_EQ(LineAfter(stelvon.Output(), "TFormAdvanced::FormShow: tab strip"), " 1@8 2@32 6@56");
}
