// End to end under a virtual X server with a window manager (openbox), Brimmar as a whole
// process, with real input: on a screen of 800 x 600 the window manager moves the main window
// near the bottom of the screen, and the advanced window, which opens below it, opens above it
// instead, whole on the screen; on two monitors of different sizes its docked windows stay on
// them, against it, when it is dragged onto the smaller one and that one changes.  Skipped
// when xvfb-run, xdotool, xwininfo, xprop or openbox (and for two monitors xrandr) is missing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// The outer run of an inner test below (Brimmar's) under xvfb-run with this screen (and these
// monitors, which xrandr sets); skipped in the inner run and when a tool it needs is missing.
void RunOnScreen(const std::string& test, const std::string& screen, const std::vector<std::string>& monitors = {}) {
  if (Inner()) GTEST_SKIP() << "inner run";
  std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (missing.empty() && !monitors.empty()) missing = MissingTool({"xrandr"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("Programs/SmallScreen." + test + "/Brimmar", screen, monitors), 0)
      << "the inner run failed (its output is above)";
}

}  // namespace

TEST(SmallScreenXvfb, DockedWindowsOpenInsideTheScreen) {
  RunOnScreen("TheAdvancedWindowOpensAboveAMainWindowAtTheBottom", "800x600x24");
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
  RunOnScreen("ADockedWindowStaysDockedThroughADragToTheBottomEdge", "800x600x24");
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

TEST(SmallScreenXvfb, DockedWindowsStayOnTheMonitorsAndDocked) {
  // 1920 x 1080 with 1280 x 1024 on its right, their tops in line.
  RunOnScreen("DockedWindowsStayOnTheMonitorsAndDocked", "3200x1080x24",
              {"A 1920/500x1080/300+0+0 screen", "B 1280/300x1024/250+1920+0 none"});
}

// The five windows docked to the main window, which a real drag by its caption takes to the
// bottom right corner of the smaller monitor: each lies inside a monitor's work area against
// the main window or a window docked to it.  That monitor then gets shorter (the main window
// comes wholly onto it), and then goes away (the main window comes wholly onto the other one):
// each time the docked windows take their places inside the work area that is left.
TEST_P(SmallScreen, DockedWindowsStayOnTheMonitorsAndDocked) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  // The buttons of the configuration, advanced, access control, station list and About windows.
  std::vector<std::pair<std::string, unsigned long>> docked;
  for (const int x : {219, 245, 271, 298, 324}) {
    const unsigned long id = OpenByClick(p->Pid(), main, x, 37);
    ASSERT_NE(id, 0u) << "the button at " << x << ", 37 opened nothing\n" << p->Output();
    docked.emplace_back("the window of the button at " + std::to_string(x), id);
  }
  // The work areas (the monitors: the desktop has no panel).
  std::vector<Geometry> areas{{true, 0, 0, 1920, 1080}, {true, 1920, 0, 1280, 1024}};
  std::string wrong;
  const auto placed = [&] {
    return WaitUntil([&] {
      std::vector<std::pair<std::string, Geometry>> places;
      for (const auto& [name, id] : docked) places.emplace_back(name, Resting(id, 3000));
      return (wrong = DockedAmiss(GeometryOf(main), places, areas)).empty();
    }, 15000);
  };

  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found);
  const int toX = 3200 - g.width, toY = 1024 - g.height;
  std::string drag = "xdotool mousemove " + std::to_string(g.x + 60) + " " + std::to_string(g.y + 14) + " mousedown 1";
  for (int step = 1; step <= 8; ++step)
    drag += " sleep 0.05 mousemove " + std::to_string(g.x + 60 + (toX - g.x) * step / 8) + " " +
            std::to_string(g.y + 14 + (toY - g.y) * step / 8);
  Shell(drag + " sleep 0.3 mouseup 1");
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(main).x == toX && GeometryOf(main).y == toY; }, 10000))
      << "the drag left it at " << GeometryOf(main).x << ", " << GeometryOf(main).y;
  EXPECT_TRUE(placed()) << wrong;

  // The smaller monitor 900 rows high (a monitor of that size takes its place: the server
  // changes none in place): the main window comes up wholly onto it.
  Shell("xrandr --setmonitor C 1280/300x900/220+1920+0 none && xrandr --delmonitor B");
  areas.back().height = 900;
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(main).x == toX && GeometryOf(main).y == 900 - g.height; }, 15000))
      << "the main window is at " << GeometryOf(main).x << ", " << GeometryOf(main).y;
  EXPECT_TRUE(placed()) << wrong;

  // The smaller monitor gone: the main window wholly on the other one.
  Shell("xrandr --delmonitor C");
  areas.pop_back();
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(main).x + g.width <= 1920; }, 15000))
      << "the main window is at " << GeometryOf(main).x << ", " << GeometryOf(main).y;
  EXPECT_TRUE(placed()) << wrong;
  End(*p, main);
}

INSTANTIATE_TEST_SUITE_P(Programs, SmallScreen, ::testing::Values(kBrimmar), ProgramName);
