// End to end under a virtual X server with a window manager (openbox), for both programs as
// whole processes, with real input: where the main window is.
//  - A slow drag by the window's caption (five steps of 20 pixels, a tenth of a second apart)
//    ends with the window where the pointer took it: after each step the window moves under
//    the resting pointer, and the program hears of the pointer's place on the moved window.
//  - Seeded random drags by the caption there and back, at scales of 1 and 1.5 (the first right
//    after the start, some back at once as the second press of a double click): at 1 each
//    moves the window by the pointer's travel, at 1.5 within a device pixel, and each pair
//    leaves the window where it was.
//  - The window manager moves the main window back to a place the program's own drag gave it
//    before: the program hears of it (the window docked to it follows).
//  - At a scale of 1.5, wherever the window manager puts the main window, the windows docked
//    to it touch it to the pixel.
//  - At a scale of 1.5, on two monitors whose edges fall between logical pixels, the windows
//    docked to a main window dragged across the monitors and against their edges stay
//    against it and touch the edges of the work area to the pixel, never past them.
//  - Four docked windows, the main window dragged into every corner and against every edge (at
//    1280 x 1024, and two windows of one side at 800 x 600): none lies wholly over another,
//    and each touches the main window or a docked window that does.
//  - Four docked windows opened by their buttons at 800 x 600 and 1024 x 768: each button of the
//    main window still answers a click.
//  - At a scale of 1.5, small drags of the main window do not throw the second window of a
//    side from one place to another.
//  - A monitor that goes takes the main window wholly onto the one that remains, its docked
//    windows with it; a monitor that comes back moves nothing.
//
// Each case runs under xvfb-run in a process of its own (its "inner" run, started by an outer
// test of its own, so that CTest runs the cases in shares side by side); the outer tests are
// skipped when xvfb-run, xdotool, xwininfo, xprop or openbox is missing.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "VoXvfb.h"
#include "desktop_programs.h"

namespace {

using namespace voxvfb;

// Drags the window's caption from (x, y) of the window in `steps` steps of dx, dy, `pause`
// seconds apart, and lets go after a rest.
void Drag(const Geometry& g, int x, int y, int steps, int dx, int dy, const char* pause) {
  std::string drag = "xdotool mousemove " + std::to_string(g.x + x) + " " + std::to_string(g.y + y) + " mousedown 1";
  for (int i = 0; i < steps; ++i)
    drag += std::string(" sleep ") + pause + " mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy);
  Shell(drag + " sleep 0.3 mouseup 1");
}

class Place : public ProgramOnDesktop {
 protected:
  Place() : ProgramOnDesktop("place-xvfb") {}
  void TearDown() override {
    scaled_.reset();
    started_.reset();
    ProgramOnDesktop::TearDown();
  }
  // Starts the program (started_), waits for its main window and opens the windows of these
  // image buttons (OpenDocked) into `docked`; the main window, 0 when it never shows.
  unsigned long StartWithDocked(const std::vector<int>& buttons,
                                std::vector<std::pair<std::string, unsigned long>>& docked) {
    started_ = Start();
    const unsigned long main = MainWindow(*started_);
    if (main) docked = OpenDocked(*started_, main, buttons);
    return main;
  }
  // Starts the program at a scale of 1.5 (scaled_) and waits for its main window (main_).
  void StartAtScale() {
    std::vector<std::string> env = install_->env;
    env.push_back("QT_SCALE_FACTOR=1.5");
    scaled_ = std::make_unique<Program>(install_->prog / kind().exe, std::vector<std::string>{}, env);
    ASSERT_TRUE(scaled_->Started());
    main_ = MainWindow(*scaled_);
    ASSERT_NE(main_, 0u) << scaled_->Output();
  }
  // Opens the windows of the main window's image buttons at these logical places (x, 37), in
  // that order, at the scale `scale`: their names and ids.
  std::vector<std::pair<std::string, unsigned long>> OpenDocked(Program& p, unsigned long main,
                                                                const std::vector<int>& buttons, double scale = 1) {
    std::vector<std::pair<std::string, unsigned long>> docked;
    for (const int x : buttons) {
      const unsigned long id = OpenByClick(p.Pid(), main, static_cast<int>(x * scale), static_cast<int>(37 * scale));
      EXPECT_NE(id, 0u) << "the button at " << x << ", 37 opened nothing\n" << p.Output();
      if (!id) return {};
      docked.emplace_back("the window of the button at " + std::to_string(x), id);
      Shell("sleep 0.3");
    }
    return docked;
  }
  // Waits until the docked windows rest where DockedAmiss finds nothing wrong; what is wrong
  // when they never do.
  static std::string Misplaced(unsigned long main, const std::vector<std::pair<std::string, unsigned long>>& docked,
                               const std::vector<Geometry>& areas) {
    std::string wrong;
    WaitUntil([&] {
      std::vector<std::pair<std::string, Geometry>> places;
      for (const auto& [name, id] : docked) places.emplace_back(name, Resting(id, 3000));
      wrong = DockedAmiss(GeometryOf(main), places, areas);
      return wrong.empty();
    }, 15000);
    return wrong;
  }
  // Drags the main window by its caption (at dx, dy of the window) to toX, toY in `steps` steps
  // `pause` seconds apart; false when it does not end there (within a pixel).
  static bool DragTo(unsigned long main, int toX, int toY, int dx = 60, int dy = 14, int steps = 8,
                     const char* pause = "0.05") {
    const Geometry g = Settled(main);
    if (!g.found) return false;
    std::string command = "xdotool mousemove " + std::to_string(g.x + dx) + " " + std::to_string(g.y + dy) + " mousedown 1";
    for (int step = 1; step <= steps; ++step)
      command += std::string(" sleep ") + pause + " mousemove " + std::to_string(g.x + dx + (toX - g.x) * step / steps) +
                 " " + std::to_string(g.y + dy + (toY - g.y) * step / steps);
    Shell(command + " sleep 0.3 mouseup 1");
    return WaitUntil([&] {
      const Geometry m = Resting(main, 3000);
      return m.found && std::abs(m.x - toX) <= 1 && std::abs(m.y - toY) <= 1;
    }, 10000);
  }
  // The image buttons of the two windows the main window docks below it: Stelvon's profile list
  // and link information, Brimmar's configuration and advanced settings.
  std::vector<int> TwoBelow() const { return kind().belowX ? std::vector<int>{271, 245} : std::vector<int>{219, 245}; }
  // Four docked windows: Stelvon's profile list, site survey, link information and advanced
  // settings; Brimmar's configuration, advanced settings, access control and station list.
  std::vector<int> Four() const {
    return kind().belowX ? std::vector<int>{271, 219, 245, 298} : std::vector<int>{219, 245, 271, 298};
  }
  // Opens the four docked windows (Four) one by one with real clicks on the main window's image
  // buttons, on a screen of this size: each click reaches its button (no window opened before
  // covers it), and the docked windows lie where DockedAmiss finds nothing wrong; the close
  // button then ends the program.
  void FourOpenByTheirButtons(int width, int height) {
    std::vector<std::pair<std::string, unsigned long>> docked;
    const unsigned long main = StartWithDocked(Four(), docked);
    ASSERT_EQ(docked.size(), 4u) << started_->Output();
    EXPECT_EQ(Misplaced(main, docked, {{true, 0, 0, width, height}}), "");
    End(*started_, main);
  }
  void DragsThereAndBack(double scale);

  std::unique_ptr<Program> scaled_, started_;
  unsigned long main_ = 0;
};

// Every case runs under xvfb-run in a process of its own, so that CTest can run them in shares.
const std::vector<InnerCase>& Cases() {
  static const std::vector<InnerCase> cases = InnerCases(
      {{"Place",
        {"ASlowCaptionDragEndsAtThePointer", "DragsThereAndBackMoveTheWindowByThePointersTravel",
         "AtAScaleOfOneAndAHalfDragsThereAndBackLeaveTheWindowWhereItWas",
         "TheWindowManagerMovesTheWindowBackToAPlaceTheProgramGaveIt",
         "AtAScaleOfOneAndAHalfDockedWindowsTouchTheMainWindowWhereverTheWindowManagerPutsIt"}}});
  static const std::vector<InnerCase> all = [] {
    std::vector<InnerCase> c = cases;
    // 1920 x 1080, and 1280 x 1024 on its right 100 rows lower: at a scale of 1.5 its top and
    // its bottom (at 1124) fall between logical pixels, and so does its width.
    for (const char* program : {"Stelvon", "Brimmar"}) {
      c.push_back({"Place", "AtAScaleOfOneAndAHalfDockedWindowsTouchTheEdgesOfTheWorkArea", program, "3200x1124x24",
                   {"A 1920/500x1080/300+0+0 screen", "B 1280/300x1024/250+1920+100 none"}});
      c.push_back({"Place", "AtAScaleOfOneAndAHalfSmallDragsLeaveTheSecondWindowOfASideWhereItIs", program,
                   "3200x1124x24", {"A 1920/500x1080/300+0+0 screen", "B 1280/300x1024/250+1920+100 none"}});
      c.push_back({"Place", "DockedWindowsLieOverNoOtherWhereverTheMainWindowIsDragged", program});
      c.push_back({"Place", "TwoWindowsOfOneSideLieOverNoOtherAgainstTheEdgesOfASmallScreen", program, "800x600x24"});
      c.push_back(
          {"Place", "TheButtonsOfTheMainWindowAnswerWithFourDockedWindowsOpenAt800x600", program, "800x600x24"});
      c.push_back(
          {"Place", "TheButtonsOfTheMainWindowAnswerWithFourDockedWindowsOpenAt1024x768", program, "1024x768x24"});
      // 1920 x 1080 with 1280 x 1024 on its right.
      c.push_back({"Place", "AMonitorThatGoesTakesTheMainWindowWhollyOntoOneThatRemains", program, "3200x1080x24",
                   {"A 1920/500x1080/300+0+0 screen", "B 1280/300x1024/250+1920+0 none"}});
      c.push_back({"Place", "AtAScaleOfOneAndAHalfADragLeavesNoDockedWindowMostlyOverAnother", program, "1280x1024x24"});
      // Two monitors of 1280 x 1024 side by side.
      c.push_back({"Place", "SmallDragsAtTheBorderOfTwoMonitorsLeaveTheDockedWindowsOnTheirMonitor", program,
                   "2560x1024x24", {"A 1280/340x1024/270+0+0 screen", "B 1280/340x1024/270+1280+0 none"}});
    }
    return c;
  }();
  return all;
}

class PlaceXvfb : public ::testing::TestWithParam<InnerCase> {};

}  // namespace

TEST_P(PlaceXvfb, Run) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInnerCase(GetParam()), 0) << "the inner run failed (its output is above)";
}

INSTANTIATE_TEST_SUITE_P(Each, PlaceXvfb, ::testing::ValuesIn(Cases()), InnerCaseName);

TEST(PlaceXvfbCases, EveryInnerTestHasItsRun) {
  if (Inner()) GTEST_SKIP() << "inner run";
  EXPECT_EQ(CaseMissing(Cases()), "") << "an inner test without its outer run never runs";
}

TEST_P(Place, ASlowCaptionDragEndsAtThePointer) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const Geometry g0 = GeometryOf(main);
  Drag(g0, 60, 14, 5, 20, 0, "0.1");
  Geometry g1;
  EXPECT_TRUE(WaitUntil([&] {
    g1 = GeometryOf(main);
    return g1.x == g0.x + 100 && g1.y == g0.y;
  }, 10000)) << "dragged from " << g0.x << ", " << g0.y << " by 100, 0: the window is at " << g1.x << ", " << g1.y;
  // Down and left, as slowly.
  Drag(g1, 60, 14, 5, -20, 20, "0.1");
  Geometry g2;
  EXPECT_TRUE(WaitUntil([&] {
    g2 = GeometryOf(main);
    return g2.x == g1.x - 100 && g2.y == g1.y + 100;
  }, 10000)) << "dragged from " << g1.x << ", " << g1.y << " by -100, 100: the window is at " << g2.x << ", " << g2.y;
  End(*p, main);
}

// Seeded random drags of the main window by its caption, each followed by one back by the same
// pointer travel (press where the pointer rests, move in one to three steps, let go), in every
// direction, of a pixel to a hundred, the first one right after the start.  A drag back comes
// after the double-click time, or at once after the release (a user stroking the window to
// and fro: a short one presses as the second press of a double click).  At a scale of 1 a
// drag moves the window by the pointer's travel to the pixel; at 1.5 within a logical pixel (a
// device pixel of rounding).  After each drag back the window is where it was.  VO_DRAG_SEED
// names another seed.
void Place::DragsThereAndBack(double scale) {
  if (scale != 1) ASSERT_NO_FATAL_FAILURE(StartAtScale());
  else {
    scaled_ = Start();
    main_ = MainWindow(*scaled_);
    ASSERT_NE(main_, 0u) << scaled_->Output();
  }
  Program& p = *scaled_;
  const unsigned long main = main_;
  const char* fixed = getenv("VO_DRAG_SEED");
  const unsigned seed = fixed ? static_cast<unsigned>(strtoul(fixed, nullptr, 10)) : 120u;
  std::mt19937 random(seed);
  const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  // A travel along one axis: none, a pixel or two, a few, or many, either way.
  const auto travel = [&] {
    const int size = pick(0, 3);
    const int n = size == 0 ? 0 : size == 1 ? pick(1, 2) : size == 2 ? pick(3, 12) : pick(13, 100);
    return pick(0, 1) ? n : -n;
  };
  const Geometry g0 = GeometryOf(main);
  ASSERT_TRUE(g0.found);
  // The pointer rests on the caption, and stays where each drag leaves it.
  const int x0 = g0.x + static_cast<int>(60 * scale), y0 = g0.y + static_cast<int>(14 * scale);
  Shell("xdotool mousemove " + std::to_string(x0) + " " + std::to_string(y0));
  const int slack = scale == 1 ? 0 : 1;
  std::string done = "seed " + std::to_string(seed) + ":";
  // Waits until the window rests at g0 moved by dx, dy (within `off` pixels).
  const auto at = [&](int dx, int dy, int off) {
    Geometry g;
    const bool there = WaitUntil([&] {
      g = Resting(main, 3000);
      return g.found && std::abs(g.x - g0.x - dx) <= off && std::abs(g.y - g0.y - dy) <= off;
    }, 8000);
    if (!there)
      ADD_FAILURE() << done << " the window is at " << g.x << ", " << g.y << ", not at " << g0.x + dx << ", "
                    << g0.y + dy << (off ? " (within a pixel)" : "");
    return there;
  };
  for (int pair = 0; pair < 16; ++pair) {
    const bool atOnce = pair > 0 && pick(0, 1);
    // Mostly short strokes to and fro, in steps that each reach the program.
    const bool stroke = atOnce && pick(0, 3) > 0;
    int dx = stroke ? pick(-4, 4) : travel(), dy = stroke ? pick(-4, 4) : travel();
    // The first drag goes along one axis, in two steps that each move the window.
    if (pair == 0) (pick(0, 1) ? dx : dy) = 0;
    if (pair == 0 && std::abs(dx + dy) < 2) (dx ? dx : dy) = pick(0, 1) ? 10 : -10;
    if (dx == 0 && dy == 0) dx = 3;
    const int steps = pair == 0 ? 2 : stroke ? pick(2, 3) : pick(1, 3);
    // Apart enough that each step reaches the program as a move of its own, or not.
    const char* pause = pair == 0 ? "0.1" : std::array{"0", "0.02", "0.05"}[pick(stroke ? 1 : 0, 2)];
    // The press comes after the double-click time since the last one.
    const auto drag = [&](int way) {
      std::string command = "sleep 0.45; xdotool mousedown 1";
      for (int step = 1; step <= steps; ++step)
        command += std::string(" sleep ") + pause + " mousemove " +
                   std::to_string(x0 + (way == 1 ? dx * step : dx * (steps - step)) / steps) + " " +
                   std::to_string(y0 + (way == 1 ? dy * step : dy * (steps - step)) / steps);
      done += std::string(" ") + (way == 1 ? "" : "back ") + std::to_string(way * dx) + "," + std::to_string(way * dy) +
              " in " + std::to_string(steps) + " (" + pause + " s apart" + (atOnce && way == -1 ? ", at once" : "") +
              ");";
      return command + " sleep 0.05 mouseup 1";
    };
    if (atOnce) {
      const std::string there = drag(1);
      const std::string back = drag(-1);
      Shell(there + " " + back.substr(back.find("mousedown")));
    } else {
      Shell(drag(1));
      if (!at(dx, dy, slack)) break;
      Shell(drag(-1));
    }
    if (!at(0, 0, 0)) break;
  }
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
}

TEST_P(Place, DragsThereAndBackMoveTheWindowByThePointersTravel) { DragsThereAndBack(1); }

TEST_P(Place, AtAScaleOfOneAndAHalfDragsThereAndBackLeaveTheWindowWhereItWas) { DragsThereAndBack(1.5); }

TEST_P(Place, TheWindowManagerMovesTheWindowBackToAPlaceTheProgramGaveIt) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const Geometry g0 = GeometryOf(main);
  // A window docked to the right of the main window, opened by its image button.
  const unsigned long docked = OpenByClick(p->Pid(), main, kind().openX, kind().openY);
  ASSERT_NE(docked, 0u) << "the image button opened nothing\n" << p->Output();
  auto dockedBeside = [&](const Geometry& m) {
    const Geometry d = GeometryOf(docked);
    return d.x == m.x + m.width && d.y == m.y;
  };
  ASSERT_TRUE(WaitUntil([&] { return dockedBeside(GeometryOf(main)); }, 10000));

  // The program's drag takes the window to A, then on to B.
  // (Leftwards: the docked window keeps its room on the right inside the screen.)
  Drag(g0, 60, 14, 4, -10, 10, "0.05");
  Geometry a;
  ASSERT_TRUE(WaitUntil([&] {
    a = GeometryOf(main);
    return a.x == g0.x - 40 && a.y == g0.y + 40 && dockedBeside(a);
  }, 10000)) << "the drag to A ended at " << a.x << ", " << a.y;
  Drag(a, 60, 14, 4, -10, 10, "0.05");
  Geometry b;
  ASSERT_TRUE(WaitUntil([&] {
    b = GeometryOf(main);
    return b.x == a.x - 40 && b.y == a.y + 40 && dockedBeside(b);
  }, 10000)) << "the drag to B ended at " << b.x << ", " << b.y;

  // The window manager puts it back at A: the docked window follows, so the program knows.
  Shell("xdotool windowmove " + std::to_string(main) + " " + std::to_string(a.x) + " " + std::to_string(a.y));
  Geometry m, d;
  EXPECT_TRUE(WaitUntil([&] {
    m = GeometryOf(main);
    d = GeometryOf(docked);
    return m.x == a.x && m.y == a.y && d.x == a.x + a.width && d.y == a.y;
  }, 10000)) << "the main window is at " << m.x << ", " << m.y << ", the docked one at " << d.x << ", " << d.y;
  End(*p, main);
}

// At a scale of 1.5 a logical pixel is a pixel and a half of the screen, and the window manager
// may put the main window at a pixel that no logical place falls on (one of every three).  The
// windows docked to it (to its right, and Stelvon's profile list below it) touch it there, as
// the X server has the windows, whether they open after the move or follow it.
TEST_P(Place, AtAScaleOfOneAndAHalfDockedWindowsTouchTheMainWindowWhereverTheWindowManagerPutsIt) {
  ASSERT_NO_FATAL_FAILURE(StartAtScale());
  Program& p = *scaled_;
  const unsigned long main = main_;
  const auto moveMain = [&](int x, int y) {
    Shell("xdotool windowmove " + std::to_string(main) + " " + std::to_string(x) + " " + std::to_string(y));
    Geometry m;
    EXPECT_TRUE(WaitUntil([&] {
      m = Resting(main);
      return m.found && m.x == x && m.y == y;
    }, 15000)) << "the main window is at " << m.x << ", " << m.y << ", not at " << x << ", " << y;
  };
  // Image buttons by their logical place in the window.
  const auto openByClick = [&](int x, int y) { return OpenByClick(p.Pid(), main, x * 3 / 2, y * 3 / 2); };
  struct Docked {
    const char* what;
    unsigned long id;
    bool below;
  };
  std::vector<Docked> docked;
  const auto touch = [&](std::string* where) {
    const Geometry m = GeometryOf(main);
    *where = "the main window at " + std::to_string(m.x) + ", " + std::to_string(m.y) + " " + std::to_string(m.width) +
             " x " + std::to_string(m.height);
    bool all = m.found;
    for (const Docked& d : docked) {
      const Geometry g = GeometryOf(d.id);
      *where += "; " + std::string(d.what) + " at " + std::to_string(g.x) + ", " + std::to_string(g.y);
      all = all && g.found && (d.below ? g.x == m.x && g.y == m.y + m.height : g.x == m.x + m.width && g.y == m.y);
    }
    return all;
  };
  std::string where;
  // 31 = 3 x 10 + 1 and 301 = 3 x 100 + 1: no logical place of the window falls on them.  (Near
  // the left edge: the window on the right has room beside the main window.)
  moveMain(31, 301);
  const unsigned long right = openByClick(kind().openX, kind().openY);
  ASSERT_NE(right, 0u) << "the image button opened nothing\n" << p.Output();
  docked.push_back({"the window on the right", right, false});
  if (kind().belowX) {
    Shell("sleep 0.6");
    const unsigned long below = openByClick(kind().belowX, kind().belowY);
    ASSERT_NE(below, 0u) << "the image button opened nothing\n" << p.Output();
    docked.push_back({"the window below", below, true});
  }
  EXPECT_TRUE(WaitUntil([&] { return touch(&where); }, 10000)) << "opened: " << where;
  // Moved by one pixel within the same logical place (Qt tells no move of it), on to another
  // such place, and to one that a logical place falls on: they follow.
  for (const auto& [x, y] : {std::pair{32, 302}, std::pair{1, 211}, std::pair{30, 300}}) {
    moveMain(x, y);
    EXPECT_TRUE(WaitUntil([&] { return touch(&where); }, 10000)) << "moved to " << x << ", " << y << ": " << where;
  }
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
}

// What is wrong with windows against the edges of work areas (empty when nothing is): each must
// lie whole inside a work area, and one whose edge lies within two pixels of an edge of the
// work area that holds it stops short of it.
std::string ShortOfTheEdges(const std::vector<std::pair<std::string, Geometry>>& windows,
                            const std::vector<Geometry>& areas) {
  std::string wrong;
  for (const auto& [name, g] : windows) {
    bool inside = false;
    for (const Geometry& a : areas)
      inside = inside || (g.x >= a.x && g.y >= a.y && g.x + g.width <= a.x + a.width && g.y + g.height <= a.y + a.height);
    if (!g.found || !inside)
      wrong += " " + name + (g.found ? " at " + std::to_string(g.x) + ", " + std::to_string(g.y) + " (" +
                                           std::to_string(g.width) + " x " + std::to_string(g.height) +
                                           ") off the work areas;"
                                     : " not shown;");
    for (const Geometry& a : areas) {
      if (!(g.x >= a.x && g.y >= a.y && g.x + g.width <= a.x + a.width && g.y + g.height <= a.y + a.height)) continue;
      const std::pair<const char*, int> gaps[] = {{"left", g.x - a.x},
                                                  {"top", g.y - a.y},
                                                  {"right", a.x + a.width - g.x - g.width},
                                                  {"bottom", a.y + a.height - g.y - g.height}};
      for (const auto& [edge, gap] : gaps)
        if (gap > 0 && gap <= 2)
          wrong += " " + name + " at " + std::to_string(g.x) + ", " + std::to_string(g.y) + " (" +
                   std::to_string(g.width) + " x " + std::to_string(g.height) + ") stops " + std::to_string(gap) +
                   " short of the " + edge + " edge;";
    }
  }
  return wrong;
}

// At a scale of 1.5 a monitor's edges may fall between logical pixels (1280 x 1024 has 853.3 x
// 682.7 of them) and so may a window's (Brimmar's About window is 409.3 logical pixels, 614
// pixels, wide).  The main window, dragged by its caption with real input into the bottom
// right corner of the smaller monitor, then against the right edge of the larger one, in
// eight steps a twentieth of a second apart, then back into that corner in thirty steps a
// hundredth of a second apart: after each drag the main window is where the pointer took it,
// the windows docked to it touch it and lie inside the work areas, and those pushed against an
// edge of the work area touch it, as the X server has the windows.  (The window system answers
// a quick drag's places late, and a window that crosses monitors is reported for a while in the
// coordinates of the one it left: neither is the user moving a docked window, and each ends
// against the main window where that ends.  The steps of a quick drag come faster than the
// program moves the windows.)
TEST_P(Place, AtAScaleOfOneAndAHalfDockedWindowsTouchTheEdgesOfTheWorkArea) {
  ASSERT_NO_FATAL_FAILURE(StartAtScale());
  Program& p = *scaled_;
  const unsigned long main = main_;
  // Image buttons by their logical place in the window: Stelvon's window on the right and its
  // profile list; Brimmar's configuration, advanced settings, access control, station list and
  // About windows.
  const std::vector<std::pair<int, int>> buttons =
      kind().belowX ? std::vector<std::pair<int, int>>{{kind().openX, kind().openY}, {kind().belowX, kind().belowY}}
                    : std::vector<std::pair<int, int>>{{219, 37}, {245, 37}, {271, 37}, {298, 37}, {324, 37}};
  std::vector<std::pair<std::string, unsigned long>> docked;
  for (const auto& [x, y] : buttons) {
    const unsigned long id = OpenByClick(p.Pid(), main, x * 3 / 2, y * 3 / 2);
    ASSERT_NE(id, 0u) << "the button at " << x << ", " << y << " opened nothing\n" << p.Output();
    docked.emplace_back("the window of the button at " + std::to_string(x) + ", " + std::to_string(y), id);
    Shell("sleep 0.3");
  }
  const std::vector<Geometry> areas{{true, 0, 0, 1920, 1080}, {true, 1920, 100, 1280, 1024}};
  std::string wrong;
  const auto placed = [&] {
    return WaitUntil([&] {
      std::vector<std::pair<std::string, Geometry>> places;
      for (const auto& [name, id] : docked) places.emplace_back(name, Resting(id, 3000));
      wrong = DockedAmiss(GeometryOf(main), places, areas) + ShortOfTheEdges(places, areas);
      return wrong.empty();
    }, 15000);
  };
  // A drag in `steps` steps `pause` seconds apart.
  const auto drag = [&](int toX, int toY, int steps = 8, const char* pause = "0.05") {
    const Geometry g = Settled(main);
    ASSERT_TRUE(g.found);
    std::string command =
        "xdotool mousemove " + std::to_string(g.x + 90) + " " + std::to_string(g.y + 21) + " mousedown 1";
    for (int step = 1; step <= steps; ++step)
      command += std::string(" sleep ") + pause + " mousemove " + std::to_string(g.x + 90 + (toX - g.x) * step / steps) +
                 " " + std::to_string(g.y + 21 + (toY - g.y) * step / steps);
    Shell(command + " sleep 0.3 mouseup 1");
    // The program drags by logical pixels: the window ends on the one nearest the pointer's.
    Geometry m;
    ASSERT_TRUE(WaitUntil([&] {
      m = Resting(main, 3000);
      return m.found && std::abs(m.x - toX) <= 1 && std::abs(m.y - toY) <= 1;
    }, 10000)) << "the drag to " << toX << ", " << toY << " left it at " << m.x << ", " << m.y;
  };
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found);
  drag(3200 - g.width, 1124 - g.height);
  EXPECT_TRUE(placed()) << "in the bottom right corner of the smaller monitor: " << wrong;
  drag(1920 - g.width, 300);
  EXPECT_TRUE(placed()) << "against the right edge of the larger monitor: " << wrong;
  // A quick drag: its steps come faster than the program moves the windows.
  drag(3200 - g.width, 1124 - g.height, 30, "0.01");
  EXPECT_TRUE(placed()) << "after a quick drag into the smaller monitor's corner: " << wrong;
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
}

// Four docked windows open (Stelvon's profile list, site survey, link information and advanced
// settings; Brimmar's configuration, advanced settings, access control and station list), the
// main window dragged by its caption with real input into each corner of a 1280 x 1024 screen,
// against each edge and 300 pixels right of the middle: after each drag no docked window lies
// wholly over another or the main window, and each touches the main window or a docked window
// that does, inside the screen.
TEST_P(Place, DockedWindowsLieOverNoOtherWhereverTheMainWindowIsDragged) {
  std::vector<std::pair<std::string, unsigned long>> docked;
  const unsigned long main = StartWithDocked(Four(), docked);
  ASSERT_EQ(docked.size(), 4u) << started_->Output();
  const std::vector<Geometry> areas{{true, 0, 0, 1280, 1024}};
  EXPECT_EQ(Misplaced(main, docked, areas), "") << "opened";
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found);
  const int right = 1280 - g.width, bottom = 1024 - g.height, middleX = right / 2, middleY = bottom / 2;
  const std::pair<const char*, std::pair<int, int>> places[] = {
      {"the top left corner", {0, 0}},         {"the top edge", {middleX, 0}},
      {"the top right corner", {right, 0}},    {"the right edge", {right, middleY}},
      {"the bottom right corner", {right, bottom}}, {"the bottom edge", {middleX, bottom}},
      {"the bottom left corner", {0, bottom}}, {"the left edge", {0, middleY}},
      {"300 right of the middle", {middleX + 300, middleY}}};
  for (const auto& [what, at] : places) {
    ASSERT_TRUE(DragTo(main, at.first, at.second)) << "the drag to " << what << " did not end there";
    EXPECT_EQ(Misplaced(main, docked, areas), "") << "in " << what;
  }
  End(*started_, main);
}

// At 800 x 600 the two windows that dock below the main window (Stelvon's profile list and link
// information, Brimmar's configuration and advanced settings), the main window dragged against
// the top edge and the bottom edge: neither lies wholly over the other.
TEST_P(Place, TwoWindowsOfOneSideLieOverNoOtherAgainstTheEdgesOfASmallScreen) {
  std::vector<std::pair<std::string, unsigned long>> docked;
  const unsigned long main = StartWithDocked(TwoBelow(), docked);
  ASSERT_EQ(docked.size(), 2u) << started_->Output();
  const std::vector<Geometry> areas{{true, 0, 0, 800, 600}};
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found);
  std::string where = "main at " + std::to_string(g.x) + "," + std::to_string(g.y);
  for (const auto& [name, id] : docked) {
    const Geometry d = Settled(id);
    where += ", " + name + " at " + std::to_string(d.x) + "," + std::to_string(d.y);
  }
  ASSERT_TRUE(DragTo(main, g.x, 0)) << "the drag to the top edge did not end there (" << where << ")";
  EXPECT_EQ(Misplaced(main, docked, areas), "") << "against the top edge";
  ASSERT_TRUE(DragTo(main, g.x, 600 - g.height)) << "the drag to the bottom edge did not end there";
  EXPECT_EQ(Misplaced(main, docked, areas), "") << "against the bottom edge";
  End(*started_, main);
}

// On a small screen the main window's buttons stay free of the docked windows they open: at
// 800 x 600 Brimmar's access control opens left of the main window's buttons, so that a click
// on the station list's button opens it.
TEST_P(Place, TheButtonsOfTheMainWindowAnswerWithFourDockedWindowsOpenAt800x600) { FourOpenByTheirButtons(800, 600); }
TEST_P(Place, TheButtonsOfTheMainWindowAnswerWithFourDockedWindowsOpenAt1024x768) { FourOpenByTheirButtons(1024, 768); }

// Two monitors, the main window dragged wholly onto the right one with two windows docked to
// it.  The right monitor goes (`xrandr --delmonitor`): the main window comes wholly onto the
// left one, its docked windows against it inside the left monitor.  The monitor comes back:
// nothing moves.
TEST_P(Place, AMonitorThatGoesTakesTheMainWindowWhollyOntoOneThatRemains) {
  std::vector<std::pair<std::string, unsigned long>> docked;
  const unsigned long main = StartWithDocked({kind().openX, TwoBelow()[0]}, docked);
  ASSERT_EQ(docked.size(), 2u) << started_->Output();
  ASSERT_TRUE(DragTo(main, 2600, 400)) << "the drag onto the right monitor did not end there";
  EXPECT_EQ(Misplaced(main, docked, {{true, 0, 0, 1920, 1080}, {true, 1920, 0, 1280, 1024}}), "") << "opened";

  Shell("xrandr --delmonitor B");
  const std::vector<Geometry> left{{true, 0, 0, 1920, 1080}};
  Geometry m;
  EXPECT_TRUE(WaitUntil([&] {
    m = Resting(main, 3000);
    return m.found && m.x >= 0 && m.x + m.width <= 1920 && m.y >= 0 && m.y + m.height <= 1080;
  }, 15000)) << "the main window is at " << m.x << ", " << m.y << ", not wholly on the left monitor";
  EXPECT_EQ(Misplaced(main, docked, left), "") << "the right monitor gone";

  // Back: nothing moves (a second and a half to show any move).
  std::vector<Geometry> before{Resting(main)};
  for (const auto& [name, id] : docked) before.push_back(Resting(id));
  Shell("xrandr --setmonitor B 1280/300x1024/250+1920+0 none; sleep 1.5");
  std::vector<Geometry> after{Resting(main)};
  for (const auto& [name, id] : docked) after.push_back(Resting(id));
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(after[i].found && after[i].x == before[i].x && after[i].y == before[i].y)
        << (i ? docked[i - 1].first : std::string("the main window")) << " moved from " << before[i].x << ", "
        << before[i].y << " to " << after[i].x << ", " << after[i].y << " when the monitor came back";
  End(*started_, main);
}

// At a scale of 1.5, the main window on the smaller of two monitors with the two windows that
// dock below it open, which leaves no room below for the second: small drags of the main
// window by its caption (7 and 5 pixels, back and forth) leave the second window where it is
// beside the main window (it does not jump from one side to another), lying wholly over
// neither the first nor the main window.
TEST_P(Place, AtAScaleOfOneAndAHalfSmallDragsLeaveTheSecondWindowOfASideWhereItIs) {
  ASSERT_NO_FATAL_FAILURE(StartAtScale());
  Program& p = *scaled_;
  const unsigned long main = main_;
  ASSERT_TRUE(DragTo(main, 2300, 400, 90, 21)) << "the drag onto the smaller monitor did not end there";
  const auto docked = OpenDocked(p, main, TwoBelow(), 1.5);
  ASSERT_EQ(docked.size(), 2u);
  const std::vector<Geometry> areas{{true, 0, 0, 1920, 1080}, {true, 1920, 100, 1280, 1024}};
  EXPECT_EQ(Misplaced(main, docked, areas), "") << "opened";
  const auto relative = [&] {
    const Geometry m = Resting(main, 3000), d = Resting(docked[1].second, 3000);
    return std::pair{d.x - m.x, d.y - m.y};
  };
  const std::pair<int, int> first = relative();
  for (int i = 0; i < 6; ++i) {
    const Geometry m = Settled(main);
    const int step = i % 2 ? -1 : 1;
    // The user takes the caption where it shows (a docked window may lie over a part of it).
    int grab = 90;
    const auto covered = [&](int x) {
      for (const auto& [name, id] : docked) {
        const Geometry d = Resting(id, 3000);
        if (x >= d.x && x < d.x + d.width && m.y + 21 >= d.y && m.y + 21 < d.y + d.height) return true;
      }
      return false;
    };
    while (grab < m.width - 60 && covered(m.x + grab)) grab += 10;
    ASSERT_TRUE(DragTo(main, m.x + 7 * step, m.y + 5 * step, grab, 21, 2)) << "small drag " << i << " (the caption taken at " << grab << ")";
    EXPECT_EQ(Misplaced(main, docked, areas), "") << "after small drag " << i;
    const std::pair<int, int> now = relative();
    // It may stay where the edge of the work area holds it (by as much as the drag, and a pixel
    // for the device pixels of a logical place), but not jump.
    EXPECT_TRUE(std::abs(now.first - first.first) <= 8 && std::abs(now.second - first.second) <= 6)
        << "after small drag " << i << " the second window is at " << now.first << ", " << now.second
        << " of the main window, not at " << first.first << ", " << first.second;
  }
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
}

// What lies too far over what among the docked windows and the main window (empty when
// nothing does): two windows sharing more than 80 per cent of the smaller, or a window's
// caption (its top `caption` rows) wholly under another.
std::string TooFarOver(const std::vector<std::pair<std::string, Geometry>>& windows, int caption) {
  std::string wrong;
  for (size_t i = 0; i < windows.size(); ++i)
    for (size_t j = 0; j < windows.size(); ++j) {
      if (i == j) continue;
      const Geometry& a = windows[i].second;
      const Geometry& b = windows[j].second;
      const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      const long long shared = w > 0 && h > 0 ? w * h : 0;
      if (i < j && 10 * shared > 8 * std::min(1LL * a.width * a.height, 1LL * b.width * b.height))
        wrong += " " + windows[i].first + " and " + windows[j].first + " over " +
                 std::to_string(100 * shared / std::min(1LL * a.width * a.height, 1LL * b.width * b.height)) + "%;";
      if (b.x <= a.x && a.x + a.width <= b.x + b.width && b.y <= a.y && a.y + caption <= b.y + b.height)
        wrong += " the caption of " + windows[i].first + " under " + windows[j].first + ";";
    }
  return wrong;
}

// At a scale of 1.5 on 1280 x 1024, three or four docked windows open (Stelvon's profile
// list, site survey and advanced settings; Brimmar's configuration, advanced settings, access
// control and station list), the main window dragged by its caption to 339, 390, then 300
// pixels right, then back: no two windows lie over more than 80 per cent of the smaller one and no caption lies
// wholly under another window, and after the drag back every window is where it was.
TEST_P(Place, AtAScaleOfOneAndAHalfADragLeavesNoDockedWindowMostlyOverAnother) {
  ASSERT_NO_FATAL_FAILURE(StartAtScale());
  Program& p = *scaled_;
  const unsigned long main = main_;
  const auto docked =
      OpenDocked(p, main, kind().belowX ? std::vector<int>{271, 219, 298} : Four(), 1.5);
  ASSERT_FALSE(docked.empty());
  const std::vector<Geometry> areas{{true, 0, 0, 1280, 1024}};
  EXPECT_EQ(Misplaced(main, docked, areas), "") << "opened";
  const auto places = [&] {
    std::vector<std::pair<std::string, Geometry>> all{{"the main window", Resting(main, 3000)}};
    for (const auto& [name, id] : docked) all.emplace_back(name, Resting(id, 3000));
    return all;
  };
  ASSERT_TRUE(DragTo(main, 339, 390, 90, 21)) << "the drag to 339, 390 did not end there";
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found);
  std::vector<std::pair<std::string, Geometry>> before;
  std::string wrong;
  EXPECT_TRUE(WaitUntil([&] { return (wrong = TooFarOver(before = places(), 45)).empty(); }, 10000))
      << "at 339, 390:" << wrong;
  const auto describe = [](const std::vector<std::pair<std::string, Geometry>>& all) {
    std::string d;
    for (const auto& [name, w] : all) d += " " + name + " at " + std::to_string(w.x) + ", " + std::to_string(w.y) + ";";
    return d;
  };
  ASSERT_TRUE(DragTo(main, g.x + 300, g.y, 90, 21)) << "the drag right did not end there:" << describe(places());
  EXPECT_TRUE(WaitUntil([&] { return (wrong = TooFarOver(places(), 45)).empty(); }, 10000))
      << "dragged 300 right:" << wrong;
  ASSERT_TRUE(DragTo(main, g.x, g.y, 90, 21)) << "the drag back did not end there";
  std::string moved;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<std::pair<std::string, Geometry>> after = places();
    moved.clear();
    for (size_t i = 0; i < after.size(); ++i)
      if (std::abs(after[i].second.x - before[i].second.x) > 1 || std::abs(after[i].second.y - before[i].second.y) > 1)
        moved += " " + after[i].first + " at " + std::to_string(after[i].second.x) + ", " +
                 std::to_string(after[i].second.y) + ", not " + std::to_string(before[i].second.x) + ", " +
                 std::to_string(before[i].second.y) + ";";
    return moved.empty();
  }, 10000)) << "dragged there and back:" << moved;
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
}

// Two monitors of 1280 x 1024 side by side, four docked windows open, the main window dragged
// by its caption to the border of the monitors (about half on each), then by 5 pixels back and
// forth six times: each docked window lies whole on one monitor after every drag, and none
// goes over to the other monitor more than once.
TEST_P(Place, SmallDragsAtTheBorderOfTwoMonitorsLeaveTheDockedWindowsOnTheirMonitor) {
  std::vector<std::pair<std::string, unsigned long>> docked;
  const unsigned long main = StartWithDocked(Four(), docked);
  ASSERT_EQ(docked.size(), 4u) << started_->Output();
  const std::vector<Geometry> areas{{true, 0, 0, 1280, 1024}, {true, 1280, 0, 1280, 1024}};
  ASSERT_TRUE(DragTo(main, 1078, 431)) << "the drag to the border did not end there";
  const auto monitorsOf = [&](std::string* wrong) {
    std::vector<int> on;
    std::vector<std::pair<std::string, Geometry>> places;
    for (const auto& [name, id] : docked) places.emplace_back(name, Resting(id, 3000));
    *wrong = DockedAmiss(GeometryOf(main), places, areas);
    for (const auto& [name, g] : places) on.push_back(g.x + g.width <= 1280 ? 0 : g.x >= 1280 ? 1 : -1);
    return on;
  };
  std::string wrong;
  std::vector<int> first;
  EXPECT_TRUE(WaitUntil([&] { first = monitorsOf(&wrong); return wrong.empty(); }, 15000)) << "at the border:" << wrong;
  std::vector<int> changes(docked.size(), 0), last = first;
  for (int i = 0; i < 6; ++i) {
    const Geometry m = Settled(main);
    ASSERT_TRUE(DragTo(main, m.x + (i % 2 ? -5 : 5), m.y, 60, 14, 2)) << "small drag " << i;
    std::vector<int> now;
    EXPECT_TRUE(WaitUntil([&] { now = monitorsOf(&wrong); return wrong.empty(); }, 15000))
        << "after small drag " << i << ":" << wrong;
    for (size_t k = 0; k < now.size(); ++k) {
      EXPECT_NE(now[k], -1) << docked[k].first << " lies across the border after small drag " << i;
      if (now[k] != last[k]) ++changes[k];
    }
    last = now;
  }
  for (size_t k = 0; k < changes.size(); ++k)
    EXPECT_LE(changes[k], 1) << docked[k].first << " went between the monitors " << changes[k] << " times";
  End(*started_, main);
}

INSTANTIATE_TEST_SUITE_P(Programs, Place, ::testing::Values(kStelvon, kBrimmar), ProgramName);
