// End to end under a virtual X server of 800 x 600 with a window manager (openbox), Brimmar
// as a whole process, with real input: the window manager moves the main window near the
// bottom of the screen, and the advanced window, which opens below it, opens above it instead,
// whole on the screen.  Skipped when xvfb-run, xdotool, xwininfo, xprop or openbox is missing.
#include <gtest/gtest.h>

#include <string>

#include "VoXvfb.h"
#include "desktop_programs.h"

namespace {

using namespace voxvfb;

// Brimmar's advanced button on its main window.
constexpr int kAdvancedX = 245, kAdvancedY = 37;

class SmallScreen : public ProgramOnDesktop {
 protected:
  SmallScreen() : ProgramOnDesktop("small-screen-xvfb") {}
};

}  // namespace

TEST(SmallScreenXvfb, DockedWindowsOpenInsideTheScreen) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("Programs/SmallScreen.TheAdvancedWindowOpensAboveAMainWindowAtTheBottom/Brimmar", "800x600x24"), 0)
      << "the inner run failed (its output is above)";
}

TEST_P(SmallScreen, TheAdvancedWindowOpensAboveAMainWindowAtTheBottom) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const Geometry g0 = GeometryOf(main);
  // The window manager moves it down until 21 pixels are left below it.
  const int top = 600 - g0.height - 21;
  Shell("xdotool windowmove " + std::to_string(main) + " " + std::to_string(g0.x) + " " + std::to_string(top));
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(main).y == top; }, 10000)) << "the window manager did not move it";
  const unsigned long advanced = OpenByClick(p->Pid(), main, kAdvancedX, kAdvancedY);
  ASSERT_NE(advanced, 0u) << "the advanced button opened nothing\n" << p->Output();
  Geometry m, a;
  EXPECT_TRUE(WaitUntil([&] {
    m = GeometryOf(main);
    a = Resting(advanced);
    return a.found && a.y >= 0 && a.y + a.height <= 600 && a.y + a.height == m.y && a.x == m.x;
  }, 10000)) << "the main window is at " << m.x << ", " << m.y << ", the advanced window at " << a.x << ", " << a.y
             << " (" << a.width << " x " << a.height << ")";
  End(*p, main);
}

INSTANTIATE_TEST_SUITE_P(Programs, SmallScreen, ::testing::Values(kBrimmar), ProgramName);
