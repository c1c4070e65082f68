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

TEST(SmallScreenXvfb, ADockedWindowStaysDockedThroughADragToTheBottomEdge) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("Programs/SmallScreen.ADockedWindowStaysDockedThroughADragToTheBottomEdge/Brimmar", "800x600x24"), 0)
      << "the inner run failed (its output is above)";
}

// The main window dragged by its caption with real input to the top of the screen, its
// advanced window opened below it, then dragged down to the bottom edge and back up:
// the advanced window stays whole on the screen against the main window (above it at the
// bottom) and is below it again at the top.
TEST_P(SmallScreen, ADockedWindowStaysDockedThroughADragToTheBottomEdge) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const auto drag = [&](int toY) {
    const Geometry g = Settled(main);
    std::string command = "xdotool mousemove " + std::to_string(g.x + 60) + " " + std::to_string(g.y + 14) + " mousedown 1";
    for (int step = 1; step <= 6; ++step)
      command += " sleep 0.05 mousemove " + std::to_string(g.x + 60) + " " +
                 std::to_string(g.y + 14 + (toY - g.y) * step / 6);
    Shell(command + " sleep 0.3 mouseup 1");
  };
  drag(0);
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(main).y == 0; }, 10000)) << "the drag up left it at " << GeometryOf(main).y;
  const unsigned long advanced = OpenByClick(p->Pid(), main, kAdvancedX, kAdvancedY);
  ASSERT_NE(advanced, 0u) << "the advanced button opened nothing\n" << p->Output();
  Geometry m, a;
  const auto against = [&](bool below) {
    return WaitUntil([&] {
      m = GeometryOf(main);
      a = Resting(advanced, 3000);
      const bool inside = a.found && a.y >= 0 && a.y + a.height <= 600 && a.x >= 0 && a.x + a.width <= 800;
      return inside && a.x == m.x && (below ? a.y == m.y + m.height : a.y + a.height == m.y);
    }, 10000);
  };
  EXPECT_TRUE(against(true)) << "the main window is at " << m.x << ", " << m.y << ", the advanced window at " << a.x
                             << ", " << a.y;
  // Near the bottom edge (the window manager keeps a tenth of a window on the screen: 24 of
  // its 162 rows stay there).
  drag(576);
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(main).y > 600 - 218 + 14; }, 10000))
      << "the drag down left it at " << GeometryOf(main).y;
  EXPECT_TRUE(against(false)) << "the main window is at " << m.x << ", " << m.y << ", the advanced window at " << a.x
                              << ", " << a.y;
  drag(0);
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(main).y == 0; }, 10000)) << "the drag up left it at " << GeometryOf(main).y;
  EXPECT_TRUE(against(true)) << "the main window is at " << m.x << ", " << m.y << ", the advanced window at " << a.x
                             << ", " << a.y;
  End(*p, main);
}

INSTANTIATE_TEST_SUITE_P(Programs, SmallScreen, ::testing::Values(kBrimmar), ProgramName);
