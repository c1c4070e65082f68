// End to end under a virtual X server with a window manager (openbox), for both programs as
// whole processes: what the desktop does to their windows reaches them.
//  - The window manager moves the main window (xdotool windowmove, and a move with the
//    keyboard through the window manager's own window menu): its image buttons still work (a
//    click opens the window beside the moved main window), the window docked to it follows a
//    further move and the program's own drag with the pointer, and that window, moved by the
//    window manager too, closes with its own image button.
//  - The window manager minimises the main window: a second start, the tray icon's double
//    click and the tray menu's open item each bring it back, de-iconified and active.  The
//    virtual desktop has no notification area: the icon's mouse messages are posted as the
//    desktop's notification area would send them.
//  - Without a notification area, closing the main window (its close button, the window
//    manager's close) ends the program cleanly: exit code 0, and a new start is the only copy.
//  - Hidden without being minimised (the window manager's "show desktop", or left on another
//    virtual desktop), the main window comes back by a second start and by the tray.
//  - Each window closed by the window manager (Alt+F4) does its own close: the rest stay
//    usable (Stelvon's profile editor leaves the windows it disabled enabled again).
//  - The X server going away under a running program ends it cleanly: exit code 0.
//  - Stelvon's profile editor, which disables the other windows, is their dialog to the
//    desktop: it comes back with the main window in front ("show desktop", another desktop),
//    keeps the keyboard when the main window is clicked, and Escape cancels it.
//  - Without a notification area the tray's menu opens from the main window (right-click, the
//    menu key).  It stays open while the window manager names no window active, for a moment
//    or for seconds; another program's window taken ends it with no choice.
//  - Brought back, the windows come stacked as the user left them, the main window in front;
//    the main window brought to the front by the program alone restores no other window.
//  - A minimised modal window takes the windows it holds with it; one of them brought back
//    (the desktop's list of windows, Alt+Tab) brings the modal window back with the keyboard.
//  - A modal window and the windows it holds are one group to the desktop: "show desktop" ended
//    any way (a task bar's choice, Alt+Tab) brings the whole group back, a held window minimised
//    takes the group down, the group comes back stacked as it went with the modal window in
//    front, and the keyboard goes back to the window that opened the modal window (Stelvon's
//    profile list after its Save As, and after the box that opens as Save As closes).  A window
//    the user minimised before the modal window opened is not held by it: it stays minimised
//    while the group goes down and comes back.
//  - "Show desktop", then another desktop and back while it stays on, then any way back (a task
//    bar's choice, Alt+Tab, "show desktop" ended) brings the whole group back, with no modal
//    window open and with one (then in front with the keyboard).
//  - The state is the user's: what the user minimised stays down when the desktop's own acts
//    ("show desktop" on and off, another desktop and back) end; those acts leave the keyboard
//    with another program's window that had it; "show desktop" on, off, on and off in quick
//    succession with a modal window open ends with the group shown.
//  - The group walked over seeded random sequences of acts (show desktop on and off, another
//    program's window given the keyboard, desktops switched, a window moved to another desktop,
//    any member minimised and brought up, the tray, a second start, a modal window opened and
//    answered, a window closed by the window manager): after each act settles the group lies
//    on one desktop and is shown there together or down together, the modal window has the
//    keyboard when the program has it, and another program's window keeps the keyboard the user
//    gave it (GroupWalk; VO_GROUP_WALK_SEEDS="first-last" runs other seeds by hand).  The
//    sequences that once broke it are kept, reduced, as rows.
// With a notification area (a stand-alone tray, trayer, beside openbox; the icon docks there
// and is clicked where it shows):
//  - A dialog opened by clicks (Stelvon's hidden-network prompt, Brimmar's message box) and
//    minimised by the window manager comes back in front, mapped and active, by the tray
//    icon's double click and by its menu's open item: the icon and its menu answer while the
//    dialog is open, and the right click that opens the menu leaves the minimised windows
//    down (so does it after "show desktop").
//  - The main window's close by the window manager (Alt+F4) hides it and the windows beside
//    it, and the program runs on; the tray icon's double click brings the main window back.
//  - The notification area going (trayer ended) while the main window is hidden behind its
//    icon brings the window back.
//
// Each case runs under xvfb-run in a process of its own (its "inner" run, started by an outer
// test of its own, so that CTest runs the cases in shares side by side); the outer tests are
// skipped when xvfb-run, xdotool, xwininfo, xprop or openbox is missing, and those with a
// notification area when trayer is.  Each step acts once and waits for the state it leads to
// (desktop_programs.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VoProgram.h"
#include "VoXvfb.h"
#include "desktop_programs.h"
#include "windows.h"

namespace {

using namespace voxvfb;

bool IsModal(unsigned long id) { return xlook::HoldsAtom(xlook::PropertyOf(id, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"); }

void Key(const std::string& keys) { Shell("xdotool key --delay 150 " + keys); }

bool SameGeometry(const Geometry& a, const Geometry& b) { return a.x == b.x && a.y == b.y; }

// The mapped top-level windows of the display (children of the root), the window manager's
// menus among them.
std::vector<unsigned long> RootWindowsShown() {
  std::vector<unsigned long> ids;
  std::stringstream s(Shell("xdotool search --maxdepth 1 --onlyvisible --name ''"));
  for (unsigned long id; s >> id;) ids.push_back(id);
  return ids;
}

// A click (count 2: a double click) with a button in the middle of a window.
void ClickMiddle(const Geometry& g, int button, int count = 1) {
  Shell("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2) +
        " click --repeat " + std::to_string(count) + " --delay 80 " + std::to_string(button));
}

// A key the window manager binds (its close, its show desktop) is sent once and the step waits
// for its effect.  A window manager that is rebinding its keys lets such a key pass (openbox did
// so when the first synthetic key changed the keyboard map under it, which StartWindowManager
// now prevents): when the key had no effect and the program heard nothing of it, it is sent once
// more, and standard error says so.  A key the program heard and did not act on fails the step.
bool WindowManagerKey(const std::string& keys, const std::function<bool()>& done,
                      const std::function<bool()>& heard = nullptr) {
  Key(keys);
  if (WaitUntil(done, 10000)) return true;
  if (heard && heard()) return false;
  fprintf(stderr, "the window manager took no action on %s: sent again\n", keys.c_str());
  Key(keys);
  return WaitUntil(done, 10000);
}

// The window manager's close (Alt+F4) of a window, once it is the active window; whether the
// window went.  The program says when the desktop closes one of its windows.
bool CloseByWindowManager(unsigned long id, Program& p) {
  Shell("xdotool windowactivate --sync " + std::to_string(id));
  const size_t before = p.Output().size();
  return WindowManagerKey(
      "alt+F4", [&] { return !GeometryOf(id).found; },
      [&] { return p.Output().find("the desktop closes", before) != std::string::npos; });
}

// Stelvon's profile editor, opened with clicks (the profile list's Add), holds the windows it
// disabled: to the desktop it is their dialog (modal state).  Returns its id (0: none opened),
// and the profile list's in *listOut.
// (`scale`: the program's scale factor, by which the clicks' places in the windows grow.)
unsigned long OpenProfileEditor(Program& p, unsigned long main, const Kind& k, unsigned long* listOut = nullptr,
                                double scale = 1) {
  const auto at = [scale](int v) { return static_cast<int>(v * scale); };
  const unsigned long list = OpenByClick(p.Pid(), main, at(k.belowX), at(k.belowY));
  if (listOut) *listOut = list;
  EXPECT_NE(list, 0u) << p.Output();
  const unsigned long editor = list ? OpenByClick(p.Pid(), list, at(k.addX), at(k.addY)) : 0;
  EXPECT_NE(editor, 0u) << p.Output();
  if (!editor) return 0;
  EXPECT_TRUE(Settled(editor).found) << "the editor is not managed by the window manager";
  EXPECT_TRUE(IsModal(editor)) << "the editor does not carry the dialog's modal state";
  return editor;
}

// Minimises a window with the window manager; whether it became iconic.
bool Minimise(unsigned long id) {
  Shell("xdotool windowminimize " + std::to_string(id));
  return WaitUntil([&] { return WmState(id) == "Iconic"; }, 15000);
}

// The menu the program opened (a window of its own that was not shown before) once it rests on
// the screen, 0 when none does.
unsigned long RestingMenu(pid_t pid, const std::vector<unsigned long>& before) {
  const unsigned long menu = NewWindow(pid, before);
  return menu && Resting(menu).found ? menu : 0;
}

// The keyboard goes to the window manager's own window (the one it names itself by on the root
// window): the window manager then names no window active, as it does for a moment while it
// hands the keyboard from one window to another.
void KeyboardToNoWindow() {
  const std::string check = Shell("xprop -root _NET_SUPPORTING_WM_CHECK");
  const size_t at = check.find("# ");
  ASSERT_NE(at, std::string::npos) << "the window manager names no window of its own: " << check;
  Shell("xdotool windowfocus " + std::to_string(strtoul(check.c_str() + at + 2, nullptr, 16)));
  ASSERT_TRUE(WaitUntil([] { return ActiveWindow() == 0; }, 15000)) << "active: " << ActiveWindow();
}

// Another program's window (xmessage), shown and resting; its id, 0 when none showed.
unsigned long OtherProgramsWindow(Program& other) {
  unsigned long id = 0;
  WaitUntil(
      [&] {
        id = strtoul(Shell("xdotool search --onlyvisible --classname '^vo-other$'").c_str(), nullptr, 10);
        return id != 0;
      },
      15000);
  EXPECT_NE(id, 0u) << "xmessage showed no window\n" << other.Output();
  return id && Settled(id).found ? id : 0;
}

// The right button, held since it opened the menu (m: where the menu rests, not found when it
// did not stay), dragged onto the menu's open item (the first) in two steps and released there;
// released where it is when there is no menu.
void ReleaseOnTheOpenItem(const Geometry& m) {
  if (m.found) {
    const int x = m.x + m.width / 2, y = m.y + 12;
    Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y + 30) + " sleep 0.2 mousemove " +
          std::to_string(x) + " " + std::to_string(y) + " sleep 0.3");
  }
  Shell("xdotool mouseup 3");
}

struct Group;

// An act of a walk of the group (Desktop::GroupWalk): on a window (0 the main window, 1 the
// window docked below it, which opens the modal window, 2 the one docked beside it, 3 the modal
// window), to a desktop so many ahead.
struct WalkAct {
  enum Act {
    kShowDesktopOn, kShowDesktopOff, kOtherProgram, kSwitchDesktop, kMoveToDesktop, kMinimise, kBringUp, kTray,
    kSecondStart, kModalOpens, kModalCloses, kCloseByWindowManager, kCount
  } act;
  int window = 0, desktop = 1;
};

class Desktop : public ProgramOnDesktop {
 protected:
  Desktop() : ProgramOnDesktop("desktop-xvfb") {}

  // The openings the tests share, each step asserted as it goes (call them inside
  // ASSERT_NO_FATAL_FAILURE): the program started and its main window settled.
  void StartWithMainWindow(std::unique_ptr<Program>& p, unsigned long& main) {
    p = Start();
    main = MainWindow(*p);
    ASSERT_NE(main, 0u) << p->Output();
  }

  // The window to the right of the main window, opened with a click on the main window's image
  // button.
  void OpenWindowBeside(Program& p, unsigned long main, unsigned long& beside) {
    beside = OpenByClick(p.Pid(), main, kind().openX, kind().openY);
    ASSERT_NE(beside, 0u) << p.Output();
  }

  // The program started, its main window settled and the window to its right opened; then,
  // with pause, a pause past the double-click time, so that the next click is one of its own.
  void StartWithWindowBeside(std::unique_ptr<Program>& p, unsigned long& main, unsigned long& beside,
                             bool pause = true) {
    ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
    ASSERT_NO_FATAL_FAILURE(OpenWindowBeside(*p, main, beside));
    if (pause) Shell("sleep 0.6");
  }

  // Stelvon's profile list opened below the main window, then (past the double-click time) the
  // site survey to its right.
  void StartWithProfileListAndSurvey(std::unique_ptr<Program>& p, unsigned long& main, unsigned long& list,
                                     unsigned long& survey) {
    ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
    list = OpenByClick(p->Pid(), main, kind().belowX, kind().belowY);
    ASSERT_NE(list, 0u) << p->Output();
    Shell("sleep 0.6");
    ASSERT_NO_FATAL_FAILURE(OpenWindowBeside(*p, main, survey));
  }

  // Stelvon's profile editor opened with clicks over the main window (OpenProfileEditor).
  void StartWithProfileEditor(std::unique_ptr<Program>& p, unsigned long& main, unsigned long& editor) {
    ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
    editor = OpenProfileEditor(*p, main, kind());
    ASSERT_NE(editor, 0u);
  }

  // A modal window opened with the windows it holds (OpenGroup).
  void StartWithGroup(std::unique_ptr<Program>& p, unsigned long& main, Group& g);

  // A walk of the group over the acts given, or `steps` random ones from `seed`; the first
  // shortfall, empty when none (defined with its tests).
  std::string GroupWalk(unsigned seed, int steps, const std::vector<std::vector<WalkAct>>& legs = {});

  // The program says the desktop has no notification area; the main window's geometry once it
  // rests.
  void StartWithoutNotificationArea(std::unique_ptr<Program>& p, unsigned long& main, Geometry& g) {
    ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
    EXPECT_TRUE(p->WaitFor("no notification area")) << p->Output();
    g = Settled(main);
    ASSERT_TRUE(g.found);
  }

  // Ends the program as the desktop's session does (its close only hides it behind a tray icon,
  // and a modal window may hold the main window).
  void EndBySignal(Program& p) {
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(30000), 0) << p.Output();
  }

  // A second start of the program: it asks the running one to bring its window up, and ends
  // with 0.
  void SecondStart() {
    Program second(install_->prog / kind().exe, {}, install_->env);
    EXPECT_EQ(second.Wait(60000), 0) << second.Output();
  }

  // The user's ways to bring the program up: a second start, the tray icon's double click.
  struct Way {
    const char* way;
    std::function<void()> bringBack;
  };
  std::vector<Way> BringUpWays() {
    return {{"second start", [this] { SecondStart(); }},
            {"tray icon double click", [this] { TrayMouse(WM_LBUTTONDBLCLK); }}};
  }

  // Posts the tray icon's mouse message to the main window, from a process with the
  // program's own environment (it finds the window as the desktop's notification area would
  // address it).
  void TrayMouse(UINT mouse) {
    std::vector<std::string> env = install_->env;
    env.push_back("VO_DESKTOP_POST=" + std::string(kind().title) + "|" + std::to_string(mouse));
    ASSERT_EQ(Spawn({Self(), "--gtest_filter=DesktopPost.*"}, env), 0);
  }
};

// Every case runs under xvfb-run in a process of its own, so that CTest can run them in shares.
const std::vector<InnerCase>& Cases() {
  static const std::vector<InnerCase> cases = InnerCases({
      {"Desktop",
       {"MovedByTheWindowManagerItKeepsWorkingAndCarriesItsDockedWindow", "MinimisedByTheWindowManagerItComesBackEachWay",
        "WithoutANotificationAreaClosingTheMainWindowEndsTheProgram", "ClosedByTheWindowManagerAWindowDoesItsOwnClose",
        "HiddenWithoutMinimisingItComesBackEachWay", "ASecondStartBringsUpTheStartUpAdapterChooser",
        "TheXServerGoingAwayEndsTheProgramCleanly", "TheProfileEditorComesBackInFrontOfTheWindowsItHolds",
        "TheProfileEditorKeepsTheKeyboardAndEscapeCancelsIt",
        "WithoutANotificationAreaTheMainWindowOpensTheTrayMenu",
        "AWindowHeldByAModalWindowHandsTheUserBackToIt", "BroughtBackEveryWindowTheUserHadOpenComesBack",
        "WithoutANotificationAreaTheMainWindowsMenuTakesPressDragAndRelease",
        "TheKeyboardGivenToAHeldWindowGoesToTheMinimisedModalWindow",
        "WithoutAnAdapterNorANotificationAreaTheMainWindowStaysToBeQuit",
        "AfterShowDesktopAnyWayBackBringsTheWholeGroup", "AHeldWindowMinimisedTakesTheGroupDownAndItComesBackAsOne",
        "TheGroupComesBackWithItsStackingOrder", "TheKeyboardGoesBackToTheWindowThatOpenedTheModalWindow",
        "TheEditorClosedHandsTheKeyboardBackToTheProfileListBesideTheSiteSurvey",
        "SaveAsAndTheExportBoxHandTheKeyboardBackToTheProfileList",
        "WithoutAModalWindowTheShownWindowsGoDownAndComeBackAsOne",
        "WhatTheUserMinimisedStaysDownWhenTheDesktopsOwnActsEnd", "TheDesktopsOwnActsLeaveTheKeyboardWithAnotherProgram",
        "AfterShowDesktopAndAnotherDesktopAnyWayBackBringsTheWholeGroup",
        "AQuickDoubleShowDesktopEndsWithTheGroupShown", "ReducedWalksKeepTheGroupWhole",
        "SeededWalksKeepTheGroupWhole"}},
      {"DesktopTray",
       {"WithADialogOpenTheTrayIconAnswersAndBringsTheDialogBack",
        "TheMainWindowsCloseHidesItAndItsSatellitesAndTheTrayBringsItBack",
        "TheNotificationAreaGoingBringsBackTheWindowHiddenBehindIt", "TheTrayMenuTakesPressDragAndRelease",
        "AfterShowDesktopTheTrayMenuLeavesTheGroupDown", "AtAScaleOfOneAndAHalfTheTrayIconAnswersWhileAModalWindowIsOpen"}},
  });
  return cases;
}

// The cases of Stelvon's windows alone (Brimmar has no window that disables the others, nor a
// profile list): Brimmar's are skipped before an X server, a window manager and an install are
// made for them.
bool ForStelvonAlone(const InnerCase& c) {
  static const char* const tests[] = {"TheProfileEditorComesBackInFrontOfTheWindowsItHolds",
                                      "TheProfileEditorKeepsTheKeyboardAndEscapeCancelsIt",
                                      "TheEditorClosedHandsTheKeyboardBackToTheProfileListBesideTheSiteSurvey",
                                      "SaveAsAndTheExportBoxHandTheKeyboardBackToTheProfileList"};
  return c.program != "Stelvon" && std::find(std::begin(tests), std::end(tests), c.test) != std::end(tests);
}

class DesktopXvfb : public ::testing::TestWithParam<InnerCase> {};

}  // namespace

TEST_P(DesktopXvfb, Run) {
  if (Inner() || getenv("VO_DESKTOP_POST")) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  if (GetParam().suite == "DesktopTray" && !MissingTool({"trayer"}).empty())
    GTEST_SKIP() << "trayer is not installed: the tests with a notification area are left out";
  if (ForStelvonAlone(GetParam())) GTEST_SKIP() << "a case of Stelvon's windows alone";
  EXPECT_EQ(RunInnerCase(GetParam()), 0) << "the inner run failed (its output is above)";
}

INSTANTIATE_TEST_SUITE_P(Each, DesktopXvfb, ::testing::ValuesIn(Cases()), InnerCaseName);

TEST(DesktopXvfbCases, EveryInnerTestHasItsRun) {
  if (Inner() || getenv("VO_DESKTOP_POST")) GTEST_SKIP() << "inner run";
  EXPECT_EQ(CaseMissing(Cases()), "") << "an inner test without its outer run never runs";
}

// The tray icon's message (WM_USER + 100, icon 4 or 5, the mouse message) to the window of
// class TFormMain with the caption given.
TEST(DesktopPost, Tray) {
  const char* what = getenv("VO_DESKTOP_POST");
  if (!what) GTEST_SKIP() << "helper of the inner run";
  const std::string s = what;
  const std::string title = s.substr(0, s.find('|'));
  const UINT mouse = static_cast<UINT>(atoi(s.c_str() + s.find('|') + 1));
  HWND h = FindWindowA("TFormMain", title.c_str());
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(PostMessageA(h, WM_USER + 100, 4, mouse));
}

TEST_P(Desktop, MovedByTheWindowManagerItKeepsWorkingAndCarriesItsDockedWindow) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const Geometry g0 = GeometryOf(main);

  // 1. Moved with xdotool (a move request to the window manager), leaving room on its right
  //    for the window opened there.
  Shell("xdotool windowmove " + std::to_string(main) + " " + std::to_string(g0.x - 170) + " " + std::to_string(g0.y - 120));
  ASSERT_TRUE(WaitUntil([&] { return !SameGeometry(GeometryOf(main), g0); }, 15000)) << "the window did not move";
  // Its image button opens the window beside the place where the window now is.
  const Geometry g1 = Settled(main);
  ASSERT_TRUE(g1.found);
  const unsigned long opened = OpenByClick(p->Pid(), main, kind().openX, kind().openY);
  ASSERT_NE(opened, 0u) << "the image button of the moved window did nothing\n" << p->Output();
  Geometry s1;
  EXPECT_TRUE(WaitUntil([&] {
    s1 = GeometryOf(opened);
    return s1.x == g1.x + g1.width && s1.y == g1.y;
  }, 15000)) << "opened at " << s1.x << ", " << s1.y << "; the main window is at " << g1.x << ", " << g1.y;

  // 2. Moved with the keyboard: the window manager's window menu (Alt+Space), its Move item,
  //    arrow keys and Return.  The docked window follows.
  Shell("xdotool windowactivate --sync " + std::to_string(main));
  const std::vector<unsigned long> shown = RootWindowsShown();
  Key("alt+space");
  unsigned long menu = 0;
  ASSERT_TRUE(WaitUntil([&] {
    for (unsigned long id : RootWindowsShown())
      if (std::find(shown.begin(), shown.end(), id) == shown.end()) menu = id;
    return menu != 0;
  }, 15000)) << "the window manager's window menu did not open";
  Key("m");
  ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the window menu stayed open";
  for (int i = 0; i < 6; ++i) Key("Left Down");
  Key("Return");
  Geometry g2;
  ASSERT_TRUE(WaitUntil([&] { return !SameGeometry(g2 = GeometryOf(main), g1); }, 15000))
      << "the keyboard move did not move the window";
  Geometry s2;
  EXPECT_TRUE(WaitUntil([&] {
    g2 = GeometryOf(main);
    s2 = GeometryOf(opened);
    return s2.x == g2.x + g2.width && s2.y == g2.y;
  }, 15000)) << "the docked window is at " << s2.x << ", " << s2.y << "; the main window at " << g2.x << ", " << g2.y;

  // 3. The program's own drag (the pointer on the window's caption) after those moves: the
  //    window and the docked one end exactly where the pointer took them.
  //    The pointer moves in quick steps: the window system reports the window's moves later
  //    than the program makes them.
  g2 = Settled(main);
  ASSERT_TRUE(g2.found);
  std::string drag = "xdotool mousemove " + std::to_string(g2.x + 60) + " " + std::to_string(g2.y + 14) + " mousedown 1";
  for (int i = 0; i < 12; ++i) drag += " sleep 0.01 mousemove_relative -- 7 -4";
  Shell(drag + " sleep 0.2 mouseup 1");
  Geometry g3;
  EXPECT_TRUE(WaitUntil([&] {
    g3 = GeometryOf(main);
    s2 = GeometryOf(opened);
    return g3.x == g2.x + 84 && g3.y == g2.y - 48 && s2.x == g3.x + g3.width && s2.y == g3.y;
  }, 15000)) << "dragged from " << g2.x << ", " << g2.y << " by 84, -48: the window is at " << g3.x << ", " << g3.y
             << ", the docked one at " << s2.x << ", " << s2.y;

  // 4. The docked window itself moved by the window manager: its own close button works.
  Shell("xdotool windowmove " + std::to_string(opened) + " 120 600");
  ASSERT_TRUE(WaitUntil([&] { return !SameGeometry(GeometryOf(opened), s2); }, 15000));
  const Geometry s3 = Settled(opened);
  ASSERT_TRUE(s3.found);
  Click(s3, kind().closeX, kind().closeY);
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(opened).found; }, 15000))
      << "the close button of the moved window did nothing: it is at " << s3.x << ", " << s3.y << "\n" << p->Output();
  End(*p, main);
}

TEST_P(Desktop, MinimisedByTheWindowManagerItComesBackEachWay) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const struct {
    const char* way;
    std::function<void()> bringBack;
  } ways[] = {
      {"second start", [&] { SecondStart(); }},
      {"tray icon double click", [&] { TrayMouse(WM_LBUTTONDBLCLK); }},
      {"tray menu open item",
       [&] {
         // The menu is a window of the program's own that was not shown before (the main
         // window stays minimised while it is open); its first item, the open item, is
         // clicked once the menu rests on the screen.
         std::vector<unsigned long> before = ShownWindows(p->Pid());
         before.push_back(main);
         TrayMouse(WM_RBUTTONUP);
         const unsigned long menu = RestingMenu(p->Pid(), before);
         ASSERT_NE(menu, 0u) << "the tray menu did not open and stay\n" << p->Output();
         const Geometry m = GeometryOf(menu);
         Click(m, m.width / 2, 12);
         EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
       }},
  };
  // The window has come up (it is the active one) before the user minimises it.
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000)) << "active: " << ActiveWindow();
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(Minimise(main)) << WmState(main);
    w.bringBack();
    EXPECT_TRUE(WaitUntil([&] { return WmState(main) == "Normal"; }, 20000)) << WmState(main) << "\n" << p->Output();
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000)) << "active: " << ActiveWindow();
  }
  End(*p, main);
}

TEST_P(Desktop, WithoutANotificationAreaClosingTheMainWindowEndsTheProgram) {
  const struct {
    const char* way;
    bool closeButton;
  } ways[] = {{"its close button", true}, {"the window manager's close (Alt+F4)", false}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    auto p = Start();
    const unsigned long main = MainWindow(*p);
    ASSERT_NE(main, 0u) << p->Output();
    // The message names the window as its title bar does.
    EXPECT_TRUE(p->WaitFor(std::string("no notification area on this desktop: ") + kind().title + " keeps its window"))
        << p->Output();
    if (w.closeButton) {
      Click(GeometryOf(main), 380, 37);
    } else {
      EXPECT_TRUE(CloseByWindowManager(main, *p)) << p->Output();
    }
    EXPECT_EQ(p->Wait(30000), 0) << p->Output();
  }
  // Each ended cleanly: a new start is the only copy and shows its window.
  auto again = Start();
  const unsigned long main = MainWindow(*again);
  EXPECT_NE(main, 0u) << again->Output();
  EXPECT_EQ(again->Output().find("already running"), std::string::npos) << again->Output();
  End(*again, main);
}

// Alt+F4 on a window does what its own close image does: the window goes, and every other
// window stays usable (its buttons still open their windows).
TEST_P(Desktop, ClosedByTheWindowManagerAWindowDoesItsOwnClose) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, side = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithWindowBeside(p, main, side, /*pause=*/false));
  EXPECT_TRUE(CloseByWindowManager(side, *p)) << "Alt+F4 did not close the window";
  if (kind().belowX) {
    // Stelvon's profile list, and its Add: the profile editor disables the other windows
    // while it is open.  Closed by the window manager, it enables them again.
    unsigned long list = 0;
    const unsigned long editor = OpenProfileEditor(*p, main, kind(), &list);
    ASSERT_NE(editor, 0u);
    EXPECT_TRUE(CloseByWindowManager(editor, *p)) << "Alt+F4 did not close the profile editor";
    EXPECT_TRUE(CloseByWindowManager(list, *p)) << "the profile list did not close: it stayed disabled";
  }
  // The main window answers its buttons again.
  const unsigned long again = OpenByClick(p->Pid(), main, kind().openX, kind().openY);
  EXPECT_NE(again, 0u) << "the main window no longer answers\n" << p->Output();
  End(*p, main);
}

// Hidden without being minimised, the main window comes back by each way: mapped, on the
// current desktop, active.
TEST_P(Desktop, HiddenWithoutMinimisingItComesBackEachWay) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000)) << "active: " << ActiveWindow();
  const struct {
    const char* how;
    std::function<void()> hide;
  } hides[] = {
      {"show desktop (Super+D)",
       [&] {
         Shell("xdotool windowactivate --sync " + std::to_string(main));
         WindowManagerKey("super+d", [&] { return !GeometryOf(main).found; });
       }},
      {"left on another desktop", [&] { Shell("xdotool set_desktop_for_window " + std::to_string(main) + " 1"); }},
  };
  const std::vector<Way> ways = BringUpWays();
  for (const auto& h : hides)
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(h.how) + ", " + w.way);
      h.hide();
      ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(main).found; }, 15000))
          << "the window manager did not hide the window";
      w.bringBack();
      EXPECT_TRUE(WaitUntil([&] { return GeometryOf(main).found; }, 20000)) << "it did not come back\n" << p->Output();
      EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000)) << "active: " << ActiveWindow();
      EXPECT_EQ(Shell("xdotool get_desktop_for_window " + std::to_string(main)), Shell("xdotool get_desktop"));
    }
  End(*p, main);
}
// Started with two adapters present, the program asks which one to use before its main
// window is made: a second start then brings that chooser up, even minimised, and says so.
TEST_P(Desktop, ASecondStartBringsUpTheStartUpAdapterChooser) {
  const char* source = getenv("VO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // The built-in world with a second adapter beside the first.
  std::string world = FileText(fs::path(source) / "data/sim/BuiltInWorld.ini");
  const size_t first = world.find("[Adapter0]");
  ASSERT_NE(first, std::string::npos);
  const size_t end = world.find("\n[", first);
  std::stringstream block(world.substr(first, end - first));
  std::string second;
  for (std::string line; std::getline(block, line);) {
    if (line == "[Adapter0]") line = "[Adapter1]";
    else if (line.rfind("Description=", 0) == 0) line = "Description=Corvane Second Wireless LAN Card";
    else if (line.rfind("MAC=", 0) == 0) line = "MAC=00:0C:43:30:72:7E";
    second += line + "\n";
  }
  world.insert(end == std::string::npos ? world.size() : end + 1, second);
  const fs::path scenario = install_->root / "two-adapters.ini";
  std::ofstream(scenario) << world;
  std::vector<std::string> env = install_->env;
  env.push_back("VOSIM_SCENARIO=" + scenario.string());

  Program p(install_->prog / kind().exe, {}, env);
  ASSERT_TRUE(p.Started());
  unsigned long chooser = 0;
  WaitUntil([&] {
    for (unsigned long id : ShownWindows(p.Pid()))
      if (IsModal(id)) chooser = id;
    return chooser != 0;
  }, 60000);
  ASSERT_NE(chooser, 0u) << "no adapter chooser\n" << p.Output();
  ASSERT_TRUE(Settled(chooser).found) << "the chooser is not managed by the window manager";
  ASSERT_TRUE(Minimise(chooser)) << WmState(chooser);
  Program again(install_->prog / kind().exe, {}, env);
  EXPECT_EQ(again.Wait(60000), 0) << again.Output();
  EXPECT_NE(again.Output().find("asked to bring its window up"), std::string::npos) << again.Output();
  EXPECT_TRUE(WaitUntil([&] { return WmState(chooser) == "Normal" && GeometryOf(chooser).found; }, 15000))
      << WmState(chooser) << "\n" << p.Output();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == chooser; }, 10000)) << "active: " << ActiveWindow();
  EndBySignal(p);
}

// The X server ends under the running program (a logout): the program ends with 0, without
// an abort.  The program runs on an X server of its own here, which the test stops.
namespace {
// An X server of the test's own, on a display number away from the ones other tests pick (the
// lowest free, or 99 up): two servers started and stopped at once on the same number can
// remove each other's socket.  The number tried first comes from the process's id; a number
// in use is passed over.  Its process id and display (":N"), or -1 when none started.
pid_t OwnXServer(std::string& display) {
  for (int tries = 0; tries < 20; ++tries) {
    const int n = 400 + (getpid() + tries * 37) % 500;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 9);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: by default the server resets whenever its last client leaves, and a client
    // connecting during that reset is refused (the test's own polls come and go while the
    // program starts).
    std::vector<std::string> args{"Xvfb", ":" + std::to_string(n), "-displayfd", "9", "-nolisten", "tcp",
                                  "-noreset", "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = -1;
    const bool spawned = posix_spawnp(&server, "Xvfb", &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    // The server writes its number once it takes clients; it ends at once when the number is
    // in use (the pipe closes).
    for (int waited = 0; spawned && waited < 30000 && number.find('\n') == std::string::npos; waited += 100) {
      pollfd pf{fds[0], POLLIN, 0};
      char buf[32];
      if (poll(&pf, 1, 100) > 0) {
        const ssize_t got = read(fds[0], buf, sizeof buf);
        if (got <= 0) break;
        number.append(buf, static_cast<size_t>(got));
      }
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) {
      display = ":" + number.substr(0, number.find('\n'));
      return server;
    }
    if (spawned) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  return -1;
}
}  // namespace

TEST_P(Desktop, TheXServerGoingAwayEndsTheProgramCleanly) {
  // The server is used once a client of the test's own reaches it; one that takes no client
  // is stopped and another started, said on standard error.
  std::string display;
  pid_t server = -1;
  for (int tries = 0; tries < 3 && server == -1; ++tries) {
    server = OwnXServer(display);
    if (server == -1) break;
    if (Shell("DISPLAY=" + display + " xdotool getdisplaygeometry 2>&1").rfind("1024 768", 0) == 0) break;
    fprintf(stderr, "the X server on %s takes no client: another is started\n", display.c_str());
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = -1;
  }
  ASSERT_NE(server, -1) << "Xvfb did not start";
  std::vector<std::string> env;
  for (const std::string& e : install_->env)
    if (e.rfind("DISPLAY=", 0) != 0) env.push_back(e);
  env.push_back("DISPLAY=" + display);
  Program p(install_->prog / kind().exe, {}, env);
  ASSERT_TRUE(p.Started());
  EXPECT_TRUE(WaitUntil([&] {
    return p.Wait(0) != -1 ||
           !Shell("DISPLAY=" + display + " xdotool search --onlyvisible --pid " + std::to_string(p.Pid())).empty();
  }, 60000) && p.Wait(0) == -1) << p.Output();
  // A write that meets the gone server must fail, not end the program by SIGPIPE; whether one
  // happens depends on timing, so the disposition is checked too.
  std::ifstream status("/proc/" + std::to_string(p.Pid()) + "/status");
  unsigned long long ignored = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0) ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_NE(ignored & (1ULL << (SIGPIPE - 1)), 0u) << "SIGPIPE is not ignored";
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
  EXPECT_EQ(p.Output().find("terminate called"), std::string::npos) << p.Output();
}

namespace {
// The program's windows, bottom to top, as the window manager stacks them.
std::vector<unsigned long> Stacking() {
  const std::optional<xlook::Property> p = xlook::PropertyOf(0, "_NET_CLIENT_LIST_STACKING");
  return p ? std::vector<unsigned long>(p->values.begin(), p->values.end()) : std::vector<unsigned long>{};
}

bool Above(unsigned long upper, unsigned long lower) {
  const std::vector<unsigned long> s = Stacking();
  const auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
  return u != s.end() && l != s.end() && u > l;
}

// A modal window of the program shown now that was not shown before, 0 when none shows.
unsigned long NewModal(pid_t pid, const std::vector<unsigned long>& before, int ms) {
  unsigned long found = 0;
  WaitUntil([&] {
    for (unsigned long id : ShownWindows(pid))
      if (std::find(before.begin(), before.end(), id) == before.end() && IsModal(id)) found = id;
    return found != 0;
  }, ms);
  return found;
}

}  // namespace

// Hidden ("show desktop", or left alone on another desktop), the editor comes back in front of
// the main window, onto the current desktop, by a second start and by the tray; so does a box
// opened from it, which once answered leaves the editor shown and in front.
TEST_P(Desktop, TheProfileEditorComesBackInFrontOfTheWindowsItHolds) {
  if (!kind().belowX) GTEST_SKIP() << "Brimmar has no window that disables the others";
  std::unique_ptr<Program> p;
  unsigned long main = 0, editor = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithProfileEditor(p, main, editor));
  const std::string editorId = std::to_string(editor);
  auto showDesktop = [&](unsigned long active) {
    Shell("xdotool windowactivate --sync " + std::to_string(active));
    WindowManagerKey("super+d", [&] { return !GeometryOf(active).found && !GeometryOf(main).found; });
  };
  const struct {
    const char* how;
    std::function<void()> hide;
    const char* way;
    std::function<void()> bringBack;
  } cases[] = {
      {"show desktop (Super+D)", [&] { showDesktop(editor); }, "second start", [&] { SecondStart(); }},
      {"the editor left on another desktop", [&] { Shell("xdotool set_desktop_for_window " + editorId + " 1"); },
       "tray icon double click", [&] { TrayMouse(WM_LBUTTONDBLCLK); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + ", " + c.way);
    c.hide();
    ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(editor).found; }, 15000)) << "the editor was not hidden";
    c.bringBack();
    EXPECT_TRUE(WaitUntil([&] { return GeometryOf(editor).found && GeometryOf(main).found; }, 20000))
        << "the editor did not come back with the main window\n" << p->Output();
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }, 15000)) << "active: " << ActiveWindow();
    EXPECT_TRUE(Above(editor, main)) << "the editor is behind the main window";
    EXPECT_EQ(Shell("xdotool get_desktop_for_window " + editorId), Shell("xdotool get_desktop"));
  }

  // A box opened from the editor (Next without a network name).
  const std::vector<unsigned long> before = ShownWindows(p->Pid());
  Click(Settled(editor), 72, 32);
  const unsigned long box = NewModal(p->Pid(), before, 15000);
  ASSERT_NE(box, 0u) << "Next without a network name said nothing\n" << p->Output();
  ASSERT_TRUE(Settled(box).found);
  showDesktop(box);
  ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(box).found && !GeometryOf(editor).found; }, 15000));
  TrayMouse(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(box).found && GeometryOf(editor).found; }, 20000))
      << "the box and the editor did not come back\n" << p->Output();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == box; }, 15000)) << "active: " << ActiveWindow();
  Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(box).found; }, 15000)) << "the box was not answered\n" << p->Output();
  EXPECT_TRUE(GeometryOf(editor).found) << "the answered box left the editor hidden";
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }, 15000)) << "active: " << ActiveWindow();
  EndBySignal(*p);
}

// A click on the main window, which the editor holds, hands the keyboard back to the editor;
// Escape is the editor's Cancel, and the main window answers again.
TEST_P(Desktop, TheProfileEditorKeepsTheKeyboardAndEscapeCancelsIt) {
  if (!kind().belowX) GTEST_SKIP() << "Brimmar has no window that disables the others";
  std::unique_ptr<Program> p;
  unsigned long main = 0, editor = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithProfileEditor(p, main, editor));
  // To the window manager it is a modal dialog of the program's, as the framed modal windows.
  const std::string hints = Shell("xprop -id " + std::to_string(editor) + " WM_TRANSIENT_FOR _NET_WM_STATE");
  EXPECT_NE(hints.find("WM_TRANSIENT_FOR(WINDOW): window id # 0x"), std::string::npos) << hints;
  EXPECT_NE(hints.find("_NET_WM_STATE_MODAL"), std::string::npos) << hints;
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }, 15000)) << "active: " << ActiveWindow();
  Click(Settled(main), 60, 14);
  EXPECT_FALSE(WaitUntil([&] { return ActiveWindow() != editor; }, 3000))
      << "the held main window took the keyboard: active " << ActiveWindow();
  Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(editor).found; }, 15000)) << "Escape left the editor open";
  const unsigned long again = OpenByClick(p->Pid(), main, kind().openX, kind().openY);
  EXPECT_NE(again, 0u) << "the main window no longer answers\n" << p->Output();
  End(*p, main);
}

// Without a notification area the tray's menu opens from the main window: by a right-click on
// it and by the keyboard's menu key.  Its exit item ends the program.
TEST_P(Desktop, WithoutANotificationAreaTheMainWindowOpensTheTrayMenu) {
  std::unique_ptr<Program> p;
  unsigned long main = 0;
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(StartWithoutNotificationArea(p, main, g));
  const struct {
    const char* way;
    std::function<void()> open;
  } ways[] = {
      {"right-click",
       [&] { Shell("xdotool mousemove " + std::to_string(g.x + 60) + " " + std::to_string(g.y + 14) + " click 3"); }},
      {"menu key",
       [&] {
         Shell("xdotool windowactivate --sync " + std::to_string(main));
         Key("Menu");
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const std::vector<unsigned long> before = ShownWindows(p->Pid());
    w.open();
    const unsigned long opened = RestingMenu(p->Pid(), before);
    ASSERT_NE(opened, 0u) << "no menu opened and stayed\n" << p->Output();
    Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(opened).found; }, 15000)) << "the menu stayed open";
  }
  // Another program's window taken while the menu is open ends it with no choice.
  Program other("/usr/bin/xmessage", {"-name", "vo-other", "-geometry", "-0-0", "another program"}, install_->env);
  const unsigned long otherWindow = OtherProgramsWindow(other);
  ASSERT_NE(otherWindow, 0u);
  Shell("xdotool windowactivate --sync " + std::to_string(main));
  std::vector<unsigned long> before = ShownWindows(p->Pid());
  ways[0].open();
  const unsigned long opened = RestingMenu(p->Pid(), before);
  ASSERT_NE(opened, 0u) << "no menu opened and stayed\n" << p->Output();
  size_t told = p->Output().size();
  Shell("xdotool windowactivate " + std::to_string(otherWindow));
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(opened).found; }, 15000)) << "the menu stayed open";
  EXPECT_TRUE(WaitUntil([&] { return p->Output().find("closed with no choice", told) != std::string::npos; }, 15000))
      << "the menu did not end when another program took the keyboard\n" << p->Output().substr(told);

  // The window manager takes the keyboard from the program while the menu is open and names no
  // window active, for a moment while it hands the keyboard between windows or for seconds: the
  // menu stays open and keeps the keyboard; the last item, the exit, is chosen with it.
  Shell("xdotool windowactivate --sync " + std::to_string(main));
  before = ShownWindows(p->Pid());
  ways[0].open();
  const unsigned long menu = RestingMenu(p->Pid(), before);
  ASSERT_NE(menu, 0u) << "no menu opened and stayed\n" << p->Output();
  KeyboardToNoWindow();
  Shell("sleep 3");
  EXPECT_TRUE(GeometryOf(menu).found) << "the menu closed as the program lost the keyboard\n" << p->Output();
  EXPECT_EQ(ActiveWindow(), 0u) << "a window was activated while none should be";
  Key("Up Return");
  EXPECT_EQ(p->Wait(30000), 0) << "the menu's exit did not end the program\n" << p->Output();
}

// A modal window of each program, opened with clicks: Stelvon's profile editor (the profile
// list's Add), Brimmar's message box (the advanced window's Apply with a beacon interval of
// 5).  Its id, 0 when none opened.
// The keyboard is the modal window's: its Cancel (Escape) or OK (Return) answers it, and it goes.
void AnswerModalByKey(unsigned long modal, Program& p, const Kind& k) {
  Key(k.belowX ? "Escape" : "Return");
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(modal).found; }, 15000))
      << "the key did not answer the modal window\n" << p.Output();
}

unsigned long OpenHoldingWindow(Program& p, unsigned long main, const Kind& k, unsigned long* openerOut = nullptr,
                                double scale = 1) {
  if (k.belowX) return OpenProfileEditor(p, main, k, openerOut, scale);
  const auto at = [scale](int v) { return static_cast<int>(v * scale); };
  const unsigned long advanced = OpenByClick(p.Pid(), main, at(245), at(37));
  if (openerOut) *openerOut = advanced;
  EXPECT_NE(advanced, 0u) << "the advanced window did not open\n" << p.Output();
  if (!advanced) return 0;
  const Geometry g = Settled(advanced);
  EXPECT_TRUE(g.found);
  if (!g.found) return 0;
  Click(g, at(272), at(95));
  Key("ctrl+a BackSpace 5");
  const std::vector<unsigned long> before = ShownWindows(p.Pid());
  Shell("sleep 0.6");  // past the double-click time of the click into the box
  Click(g, at(200), at(189));
  const unsigned long box = NewModal(p.Pid(), before, 15000);
  EXPECT_NE(box, 0u) << "Apply with a beacon interval of 5 said nothing\n" << p.Output();
  return box && Settled(box).found ? box : 0;
}

// The menu a right-click opened on a window (a window of the program's that was not shown
// before, resting), 0 when none opened.
unsigned long MenuOpenedBy(Program& p, const std::function<void()>& open, const std::vector<unsigned long>& also) {
  std::vector<unsigned long> before = ShownWindows(p.Pid());
  before.insert(before.end(), also.begin(), also.end());
  open();
  return RestingMenu(p.Pid(), before);
}

// A modal window keeps the user: a click on the main window, which it holds, leaves the
// keyboard with the modal window (Escape, Return answer it then); without a notification area
// the main window's right-click opens the tray's menu all the same, and its open item brings
// the modal window up with the keyboard.  (Minimised, the modal window takes the windows it
// holds with it: TheKeyboardGivenToAHeldWindowGoesToTheMinimisedModalWindow.)
TEST_P(Desktop, AWindowHeldByAModalWindowHandsTheUserBackToIt) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  EXPECT_TRUE(p->WaitFor("no notification area")) << p->Output();
  const unsigned long modal = OpenHoldingWindow(*p, main, kind());
  ASSERT_NE(modal, 0u);
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == modal; }, 15000)) << "active: " << ActiveWindow();
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found) << "the main window did not stay on the screen";
  // The user moves the modal window off the main window (Brimmar's box opens over it).
  Shell("xdotool windowmove " + std::to_string(modal) + " " + std::to_string(g.x + g.width + 20) + " " +
        std::to_string(g.y));
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(modal).x >= g.x + g.width; }, 15000)) << "the modal window did not move";
  Shell("sleep 0.6");
  Click(g, 60, 14);
  EXPECT_FALSE(WaitUntil([&] { return ActiveWindow() != modal; }, 3000))
      << "the held main window took the keyboard: active " << ActiveWindow();
  EXPECT_TRUE(Above(modal, main)) << "the modal window is behind the main window";

  // The tray's menu opens from the main window and its open item answers.
  Shell("sleep 0.6");
  const unsigned long menu = MenuOpenedBy(*p, [&] {
    Shell("xdotool mousemove " + std::to_string(g.x + 60) + " " + std::to_string(g.y + 14) + " click 3");
  }, {modal});
  ASSERT_NE(menu, 0u) << "the main window's right-click opened no menu while a modal window is open\n" << p->Output();
  const Geometry m = GeometryOf(menu);
  Click(m, m.width / 2, 12);
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
  EXPECT_TRUE(WaitUntil([&] { return WmState(modal) == "Normal" && GeometryOf(modal).found; }, 15000))
      << "the menu's open item left the modal window " << WmState(modal) << "\n" << p->Output();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == modal; }, 15000)) << "active: " << ActiveWindow();

  AnswerModalByKey(modal, *p, kind());
  const unsigned long again = OpenByClick(p->Pid(), main, kind().openX, kind().openY);
  EXPECT_NE(again, 0u) << "the main window no longer answers\n" << p->Output();
  EndBySignal(*p);
}

// A modal window that the window manager minimised stays minimised and takes the windows it
// holds with it: the group goes down with any of its members, the modal window too (the window
// manager's own move of the keyboard to a held window would otherwise bring it straight back),
// and comes back only when the user or the program brings it up; the keyboard given
// to a held window from the desktop (its list of windows, Alt+Tab) goes to the modal window,
// which comes back de-iconified and in front, as after a click, and answers its keys.
TEST_P(Desktop, TheKeyboardGivenToAHeldWindowGoesToTheMinimisedModalWindow) {
  auto p = Start();
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const unsigned long modal = OpenHoldingWindow(*p, main, kind());
  ASSERT_NE(modal, 0u);
  const struct {
    const char* way;
    std::function<void()> give;
  } ways[] = {
      {"the desktop's list of windows", [&] { Shell("xdotool windowactivate " + std::to_string(main)); }},
      {"Alt+Tab", [&] { Key("alt+Tab"); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(Minimise(modal)) << WmState(modal) << "\n" << p->Output();
    EXPECT_TRUE(WaitUntil([&] { return WmState(main) == "Iconic"; }, 15000))
        << "the main window was not minimised with the modal window that holds it: " << WmState(main);
    EXPECT_FALSE(WaitUntil([&] { return WmState(modal) != "Iconic"; }, 3000))
        << "the minimised modal window came back by itself\n" << p->Output();
    w.give();
    EXPECT_TRUE(WaitUntil([&] { return WmState(modal) == "Normal" && GeometryOf(modal).found; }, 15000))
        << "the modal window stayed " << WmState(modal) << "\n" << p->Output();
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == modal; }, 15000)) << "active: " << ActiveWindow();
    EXPECT_TRUE(WaitUntil([&] { return Above(modal, main); }, 15000)) << "the modal window is behind the main window";
    // The windows it holds come back with it (before the user minimises it again).
    EXPECT_TRUE(WaitUntil([&] { return WmState(main) == "Normal" && GeometryOf(main).found; }, 15000))
        << "the main window stayed " << WmState(main) << "\n" << p->Output();
  }
  AnswerModalByKey(modal, *p, kind());
  EndBySignal(*p);
}

namespace {
// A modal window of each program with the windows it holds: Stelvon's profile editor over the
// main window and the profile list (which opened it), Brimmar's message box over the main
// window and the advanced window (which opened it).
struct Group {
  unsigned long modal = 0, opener = 0;
  std::vector<unsigned long> held;  // the opener last
  std::vector<unsigned long> All() const {
    std::vector<unsigned long> all = held;
    all.push_back(modal);
    return all;
  }
};
Group OpenGroup(Program& p, unsigned long main, const Kind& k, double scale = 1) {
  Group g;
  g.modal = OpenHoldingWindow(p, main, k, &g.opener, scale);
  g.held = {main, g.opener};
  return g;
}
bool AllIn(const std::vector<unsigned long>& ids, const std::string& state) {
  for (unsigned long id : ids)
    if (WmState(id) != state || (state == "Normal") != GeometryOf(id).found) return false;
  return true;
}
// None of the windows is shown on the screen.
bool NoneShown(const std::vector<unsigned long>& ids) {
  for (unsigned long id : ids)
    if (GeometryOf(id).found) return false;
  return true;
}
std::string States(const std::vector<unsigned long>& ids) {
  std::string out;
  for (unsigned long id : ids) out += std::to_string(id) + " " + WmState(id) + (GeometryOf(id).found ? " shown; " : " not shown; ");
  return out;
}
// The ids given in the order the window manager stacks them, bottom to top.
std::vector<unsigned long> StackedOf(const std::vector<unsigned long>& ids) {
  std::vector<unsigned long> out;
  for (unsigned long id : Stacking())
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) out.push_back(id);
  return out;
}
// The group is back: every member shown, the modal window in front with the keyboard.
void ExpectGroupBack(const Group& g, Program& p) {
  EXPECT_TRUE(WaitUntil([&] { return AllIn(g.All(), "Normal"); }, 20000))
      << "the group did not come back as one: " << States(g.All()) << "\n" << p.Output();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == g.modal; }, 15000))
      << "active: " << ActiveWindow() << ", the modal window " << g.modal;
  for (unsigned long id : g.held)
    EXPECT_TRUE(WaitUntil([&] { return Above(g.modal, id); }, 15000)) << "the modal window is behind " << id;
}

void Desktop::StartWithGroup(std::unique_ptr<Program>& p, unsigned long& main, Group& g) {
  ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
  g = OpenGroup(*p, main, kind());
  ASSERT_NE(g.modal, 0u);
}
}  // namespace

// "Show desktop" hides the whole group, and the desktop's way back to any member (a task
// bar's choice of the main window, Alt+Tab) brings the whole group back at once, with the
// keyboard in the modal window.
TEST_P(Desktop, AfterShowDesktopAnyWayBackBringsTheWholeGroup) {
  std::unique_ptr<Program> p;
  unsigned long main = 0;
  Group g;
  ASSERT_NO_FATAL_FAILURE(StartWithGroup(p, main, g));
  const struct {
    const char* way;
    std::function<void()> back;
  } ways[] = {
      {"a task bar's choice of the main window", [&] { Shell("xdotool windowactivate " + std::to_string(main)); }},
      {"Alt+Tab", [&] { Key("alt+Tab"); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == g.modal; }, 15000)) << "active: " << ActiveWindow();
    ASSERT_TRUE(WindowManagerKey("super+d", [&] { return NoneShown(g.All()); }))
        << "show desktop left windows shown: " << States(g.All());
    w.back();
    ExpectGroupBack(g, *p);
  }
  AnswerModalByKey(g.modal, *p, kind());
  EXPECT_TRUE(AllIn(g.held, "Normal")) << States(g.held);
  EndBySignal(*p);
}

// Minimising any member of the group takes the whole group down, and a member brought back
// brings the whole group back; the window that was minimised alone stays shown once the modal
// window is answered.  The window that opened the modal window goes first, before the group
// has ever gone down (the program's own requests for its windows when they opened are
// answered by then), then the main window.
TEST_P(Desktop, AHeldWindowMinimisedTakesTheGroupDownAndItComesBackAsOne) {
  std::unique_ptr<Program> p;
  unsigned long main = 0;
  Group g;
  ASSERT_NO_FATAL_FAILURE(StartWithGroup(p, main, g));
  for (unsigned long member : {g.opener, main}) {
    SCOPED_TRACE("minimised: " + std::to_string(member) + (member == main ? " (the main window)" : " (the opener)"));
    Shell("xdotool windowminimize " + std::to_string(member));
    EXPECT_TRUE(WaitUntil([&] { return AllIn(g.All(), "Iconic"); }, 15000))
        << "the group did not go down with " << member << ": " << States(g.All()) << "\n" << p->Output();
    EXPECT_FALSE(WaitUntil([&] { return !AllIn(g.All(), "Iconic"); }, 2000))
        << "the group came back by itself: " << States(g.All()) << "\n" << p->Output();
    Shell("xdotool windowactivate " + std::to_string(member));
    ExpectGroupBack(g, *p);
  }
  AnswerModalByKey(g.modal, *p, kind());
  EXPECT_TRUE(AllIn(g.held, "Normal")) << States(g.held);
  EndBySignal(*p);
}

// The group minimised with its modal window comes back stacked as it went, the modal window in
// front, whichever member the user chose: the chosen window keeps its place in the order.
TEST_P(Desktop, TheGroupComesBackWithItsStackingOrder) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithWindowBeside(p, main, right));
  Group g = OpenGroup(*p, main, kind());
  ASSERT_NE(g.modal, 0u);
  g.held.insert(g.held.begin(), right);
  const std::vector<unsigned long> order = StackedOf(g.held);
  ASSERT_EQ(order.size(), g.held.size());
  // Each held window chosen in turn, from the top of the order down.
  for (auto chosen = order.rbegin(); chosen != order.rend(); ++chosen) {
    SCOPED_TRACE("chosen: " + std::to_string(*chosen));
    ASSERT_TRUE(Minimise(g.modal)) << WmState(g.modal) << "\n" << p->Output();
    ASSERT_TRUE(WaitUntil([&] { return AllIn(g.All(), "Iconic"); }, 15000)) << States(g.All());
    Shell("xdotool windowactivate " + std::to_string(*chosen));
    ExpectGroupBack(g, *p);
    EXPECT_EQ(StackedOf(g.held), order) << "the held windows came back in another order";
  }
  AnswerModalByKey(g.modal, *p, kind());
  EndBySignal(*p);
}

// With no modal window open the program's shown windows are one group too: "show desktop"
// ended by a task bar's choice of the main window or by Alt+Tab (the window manager minimises
// the windows not chosen as it ends it) brings them all back, and either window minimised
// takes the other down and back with it.
TEST_P(Desktop, WithoutAModalWindowTheShownWindowsGoDownAndComeBackAsOne) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithWindowBeside(p, main, right));
  const std::vector<unsigned long> all = {main, right};
  auto showDesktop = [&] { return WindowManagerKey("super+d", [&] { return NoneShown(all); }); };
  auto minimise = [&](unsigned long id) {
    return [&, id] {
      Shell("xdotool windowminimize " + std::to_string(id));
      return WaitUntil([&] { return AllIn(all, "Iconic"); }, 15000);
    };
  };
  const auto minimiseMain = minimise(main);
  auto choose = [&](unsigned long id) { return [id] { Shell("xdotool windowactivate " + std::to_string(id)); }; };
  // The window chosen comes in front with the keyboard (0: the window manager's own choice).
  const struct {
    const char* way;
    std::function<bool()> down;
    std::function<void()> back;
    unsigned long chosen;
  } ways[] = {
      {"show desktop, then a task bar's choice of the main window", showDesktop, choose(main), main},
      {"show desktop, then a task bar's choice of the window beside it", showDesktop, choose(right), right},
      {"show desktop, then Alt+Tab", showDesktop, [&] { Key("alt+Tab"); }, 0},
      {"the main window minimised, then a task bar's choice of it", minimiseMain, choose(main), main},
      {"the main window minimised, then a task bar's choice of the window beside it", minimiseMain, choose(right),
       right},
      {"the window beside it minimised, then a task bar's choice of the main window", minimise(right), choose(main),
       main},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(WaitUntil([&] { return AllIn(all, "Normal"); }, 15000)) << States(all);
    // The keyboard first in the window not chosen, so that the choice is what moves it.
    if (w.chosen) Shell("xdotool windowactivate --sync " + std::to_string(w.chosen == main ? right : main));
    ASSERT_TRUE(w.down()) << "the windows did not go down: " << States(all) << "\n" << p->Output();
    w.back();
    EXPECT_TRUE(WaitUntil([&] { return AllIn(all, "Normal"); }, 20000))
        << "the windows did not come back as one: " << States(all) << "\n" << p->Output();
    if (w.chosen) {
      EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == w.chosen; }, 10000))
          << "the window chosen has not the keyboard: active " << ActiveWindow() << ", chosen " << w.chosen << "\n"
          << p->Output();
    }
    // Both hold on together for a while: every window up, the keyboard in the window chosen.
    EXPECT_FALSE(WaitUntil([&] { return !AllIn(all, "Normal") || (w.chosen && ActiveWindow() != w.chosen); }, 2000))
        << "a window went down again or the window chosen lost the keyboard: " << States(all) << ", active "
        << ActiveWindow() << "\n" << p->Output();
    if (!w.chosen) continue;
    EXPECT_TRUE(Above(w.chosen, w.chosen == main ? right : main))
        << "the window chosen is not in front of the other";
  }
  EndBySignal(*p);
}

namespace {
// Whether the desktop shows itself now ("show desktop": the root window's _NET_SHOWING_DESKTOP).
bool DesktopShowsItself() {
  const std::optional<xlook::Property> p = xlook::PropertyOf(0, "_NET_SHOWING_DESKTOP");
  return p && !p->values.empty() && p->values[0] == 1;
}
// "Show desktop" turned on and off again with the window manager's key, each step once its
// state is reported on the root window.
bool ShowDesktopOnAndOff() {
  return WindowManagerKey("super+d", DesktopShowsItself) && WindowManagerKey("super+d", [] { return !DesktopShowsItself(); });
}
// Asks the window manager to show the desktop or to end that (_NET_SHOWING_DESKTOP to the root
// window, as a desktop tool does), once for each value, `pauseUs` microseconds apart; whether
// the X server took every request.  The connection closes only once the server has answered
// for them all: the server drops what a client sent just before it closed that it had not read
// yet (often, and more so under load), and a request lost so would look like a window manager
// that ignored it.  (Desktop tools close their connections after a round trip as well.)
bool AskShowingDesktop(std::initializer_list<uint32_t> values, int pauseUs) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool sent = !xcb_connection_has_error(c);
  const xcb_setup_t* setup = sent ? xcb_get_setup(c) : nullptr;
  const xcb_window_t root = setup ? xcb_setup_roots_iterator(setup).data->root : xcb_window_t{XCB_WINDOW_NONE};
  static const char name[] = "_NET_SHOWING_DESKTOP";
  xcb_intern_atom_reply_t* atom =
      sent ? xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr) : nullptr;
  sent = atom != nullptr;
  std::vector<xcb_void_cookie_t> requests;
  for (uint32_t v : values) {
    if (!sent) break;
    xcb_client_message_event_t m;
    std::memset(&m, 0, sizeof m);
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = root;
    m.type = atom->atom;
    m.data.data32[0] = v;
    requests.push_back(xcb_send_event_checked(
        c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&m)));
    // Each request leaves at once: the pause between them is the window manager's too.
    sent = xcb_flush(c) > 0;
    if (pauseUs) usleep(static_cast<useconds_t>(pauseUs));
  }
  // The server's answer (an error or none) for each request, read before the connection closes.
  for (xcb_void_cookie_t r : requests) {
    xcb_generic_error_t* e = xcb_request_check(c, r);
    sent = sent && !e && !xcb_connection_has_error(c);
    free(e);
  }
  free(atom);
  xcb_disconnect(c);
  return sent;
}
// The user goes to another virtual desktop and back.
bool OtherDesktopAndBack() {
  const std::string here = Shell("xdotool get_desktop");
  Shell(std::string("xdotool set_desktop ") + (here == "0\n" ? "1" : "0"));
  if (!WaitUntil([&] { return Shell("xdotool get_desktop") != here; }, 15000)) return false;
  Shell("xdotool set_desktop " + here);
  return WaitUntil([&] { return Shell("xdotool get_desktop") == here; }, 15000);
}
// The desktop's own acts that hide the program's windows for a while and show them again.
struct DesktopAct {
  const char* act;
  bool (*run)();
};
const DesktopAct kDesktopActs[] = {{"show desktop on and off", ShowDesktopOnAndOff},
                                   {"another desktop and back", OtherDesktopAndBack}};
}  // namespace

// The program's state is the user's: the main window the user minimised (alone, and with the
// window beside it) stays down when the desktop's own acts end.
TEST_P(Desktop, WhatTheUserMinimisedStaysDownWhenTheDesktopsOwnActsEnd) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
  for (const DesktopAct& a : kDesktopActs) {
    SCOPED_TRACE(std::string("the main window alone, ") + a.act);
    ASSERT_TRUE(WaitUntil([&] { return WmState(main) == "Normal" && GeometryOf(main).found; }, 15000));
    ASSERT_TRUE(Minimise(main)) << WmState(main);
    ASSERT_TRUE(a.run());
    EXPECT_FALSE(WaitUntil([&] { return WmState(main) != "Iconic"; }, 3000))
        << "the minimised main window came back: " << WmState(main) << "\n" << p->Output();
    Shell("xdotool windowactivate " + std::to_string(main));
  }
  Shell("sleep 0.6");
  ASSERT_NO_FATAL_FAILURE(OpenWindowBeside(*p, main, right));
  const std::vector<unsigned long> all = {main, right};
  for (const DesktopAct& a : kDesktopActs) {
    SCOPED_TRACE(std::string("with the window beside it, ") + a.act);
    ASSERT_TRUE(WaitUntil([&] { return AllIn(all, "Normal"); }, 15000)) << States(all);
    Shell("xdotool windowminimize " + std::to_string(main));
    ASSERT_TRUE(WaitUntil([&] { return AllIn(all, "Iconic"); }, 15000)) << States(all) << "\n" << p->Output();
    ASSERT_TRUE(a.run());
    EXPECT_FALSE(WaitUntil([&] { return !AllIn(all, "Iconic"); }, 3000))
        << "a minimised window came back: " << States(all) << "\n" << p->Output();
    Shell("xdotool windowactivate " + std::to_string(main));
  }
  EndBySignal(*p);
}

// "Show desktop" on, another desktop and back while it stays on, then any way back (a task bar's
// choice of the main window, Alt+Tab, "show desktop" ended): the whole group comes back, with no
// modal window open and with one (then in front with the keyboard), never a member shown while
// the modal window that holds it stays down.
TEST_P(Desktop, AfterShowDesktopAndAnotherDesktopAnyWayBackBringsTheWholeGroup) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithWindowBeside(p, main, right));
  const struct {
    const char* way;
    std::function<void()> back;
  } ways[] = {
      {"a task bar's choice of the main window", [&] { Shell("xdotool windowactivate " + std::to_string(main)); }},
      {"Alt+Tab", [&] { Key("alt+Tab"); }},
      {"show desktop ended", [&] { EXPECT_TRUE(AskShowingDesktop({0}, 0)) << "the X server did not take the request"; }},
  };
  auto walk = [&](const std::vector<unsigned long>& all, unsigned long modal) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(w.way) + (modal ? ", a modal window open" : ", no modal window"));
      ASSERT_TRUE(WaitUntil([&] { return AllIn(all, "Normal") && !DesktopShowsItself(); }, 15000)) << States(all);
      if (modal) {
        ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == modal; }, 15000)) << "active: " << ActiveWindow();
      }
      ASSERT_TRUE(WindowManagerKey("super+d", [&] { return NoneShown(all) && DesktopShowsItself(); }))
          << "show desktop left windows shown: " << States(all);
      ASSERT_TRUE(OtherDesktopAndBack());
      w.back();
      EXPECT_TRUE(WaitUntil([&] { return AllIn(all, "Normal"); }, 20000))
          << "the group did not come back whole: " << States(all) << ", show desktop "
          << Shell("xprop -root _NET_SHOWING_DESKTOP") << "\n" << p->Output();
      EXPECT_FALSE(WaitUntil([&] { return !AllIn(all, "Normal"); }, 1500))
          << "a member went down again: " << States(all) << "\n" << p->Output();
      if (modal) {
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == modal; }, 15000))
            << "active: " << ActiveWindow() << ", the modal window " << modal << "\n" << p->Output();
        for (unsigned long id : all)
          if (id != modal) {
            EXPECT_TRUE(WaitUntil([&] { return Above(modal, id); }, 15000)) << "the modal window is behind " << id;
          }
      }
      if (HasFailure()) return;
    }
  };
  walk({main, right}, 0);
  if (HasFailure()) return;
  Shell("sleep 0.6");
  const Group g = OpenGroup(*p, main, kind());
  ASSERT_NE(g.modal, 0u);
  std::vector<unsigned long> all = g.All();
  all.push_back(right);
  walk(all, g.modal);
  AnswerModalByKey(g.modal, *p, kind());
  EndBySignal(*p);
}

// Another program's window has the keyboard: the desktop's own acts ("show desktop" on and off,
// another desktop and back) show the program's windows again, with a modal window open or not,
// and leave the keyboard with the other program's window.
TEST_P(Desktop, TheDesktopsOwnActsLeaveTheKeyboardWithAnotherProgram) {
  std::unique_ptr<Program> p;
  unsigned long main = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
  Program other("/usr/bin/xmessage", {"-name", "vo-other", "-geometry", "-0-0", "another program"}, install_->env);
  const unsigned long otherWindow = OtherProgramsWindow(other);
  ASSERT_NE(otherWindow, 0u);
  auto check = [&](const std::vector<unsigned long>& ours, const char* with) {
    for (const DesktopAct& a : kDesktopActs) {
      SCOPED_TRACE(std::string(with) + ", " + a.act);
      Shell("xdotool windowactivate --sync " + std::to_string(otherWindow));
      ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == otherWindow; }, 15000)) << "active: " << ActiveWindow();
      ASSERT_TRUE(a.run());
      EXPECT_TRUE(WaitUntil([&] { return AllIn(ours, "Normal"); }, 15000))
          << "the program's windows did not come back: " << States(ours) << "\n" << p->Output();
      EXPECT_FALSE(WaitUntil([&] { return ActiveWindow() != otherWindow; }, 3000))
          << "the keyboard left the other program's window: active " << ActiveWindow() << "\n" << p->Output();
    }
  };
  check({main}, "no modal window");
  const Group g = OpenGroup(*p, main, kind());
  ASSERT_NE(g.modal, 0u);
  check(g.All(), "a modal window open");
  // The user's own choice still brings the group up with the keyboard in the modal window.
  Shell("xdotool windowactivate " + std::to_string(main));
  ExpectGroupBack(g, *p);
  AnswerModalByKey(g.modal, *p, kind());
  EndBySignal(*p);
}

// "Show desktop" asked on, off, on and off again in quick succession (as a desktop tool asks it of
// the window manager, a few milliseconds apart) while a modal window is open ends as the
// desktop's last report says: the whole group shown, or (the window manager ended showing the
// desktop) only hidden by it and shown once that ends; at each pace tried.
TEST_P(Desktop, AQuickDoubleShowDesktopEndsWithTheGroupShown) {
  std::unique_ptr<Program> p;
  unsigned long main = 0;
  Group g;
  ASSERT_NO_FATAL_FAILURE(StartWithGroup(p, main, g));
  for (int pause = 2; pause <= 8; ++pause) {
    SCOPED_TRACE(std::to_string(pause) + " ms between the requests");
    ASSERT_TRUE(WaitUntil([&] { return AllIn(g.All(), "Normal") && !DesktopShowsItself(); }, 15000)) << States(g.All());
    ASSERT_TRUE(AskShowingDesktop({1, 0, 1, 0}, pause * 1000));
    Shell("sleep 0.5");
    if (DesktopShowsItself()) {
      // The window manager may end showing the desktop all the same: the group is then only
      // hidden (none of it minimised), and comes back when that ends.
      for (unsigned long id : g.All()) EXPECT_EQ(WmState(id), "Normal") << "hidden by show desktop: " << States(g.All());
      ASSERT_TRUE(AskShowingDesktop({0}, 0));
    }
    EXPECT_TRUE(WaitUntil([&] { return AllIn(g.All(), "Normal"); }, 15000))
        << "the group did not end shown: " << States(g.All()) << ", show desktop "
        << Shell("xprop -root _NET_SHOWING_DESKTOP") << "\n" << p->Output();
    EXPECT_FALSE(WaitUntil([&] { return !AllIn(g.All(), "Normal"); }, 1000))
        << "the group went down again: " << States(g.All()) << "\n" << p->Output();
    if (HasFailure()) break;
  }
  AnswerModalByKey(g.modal, *p, kind());
  EndBySignal(*p);
}

// The keyboard goes back to the window that opened a modal window when it closes: the
// profile list that opened the editor, the advanced window whose Apply opened the box.
TEST_P(Desktop, TheKeyboardGoesBackToTheWindowThatOpenedTheModalWindow) {
  // A window opened after the opener, so that the window manager's own choice differs.
  std::unique_ptr<Program> p;
  unsigned long main = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithWindowBeside(p, main, right));
  const Group g = OpenGroup(*p, main, kind());
  ASSERT_NE(g.modal, 0u);
  ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == g.modal; }, 15000)) << "active: " << ActiveWindow();
  AnswerModalByKey(g.modal, *p, kind());
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == g.opener; }, 15000))
      << "active: " << ActiveWindow() << ", the opener " << g.opener << ", main " << main << ", right " << right;
  EXPECT_FALSE(WaitUntil([&] { return ActiveWindow() != g.opener; }, 1500)) << "active: " << ActiveWindow();
  EndBySignal(*p);
}

// Stelvon's profile list beside the site survey and the main window: the editor opened by a
// click on the list's Add hands the keyboard back to the list when it closes (Escape, the
// window manager's close), also after the user clicked the site survey or the main window while
// the editor held them (the window manager had the keyboard there for a moment).
TEST_P(Desktop, TheEditorClosedHandsTheKeyboardBackToTheProfileListBesideTheSiteSurvey) {
  if (!kind().belowX) GTEST_SKIP() << "Brimmar has no profile list";
  std::unique_ptr<Program> p;
  unsigned long main = 0, list = 0, survey = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithProfileListAndSurvey(p, main, list, survey));
  const struct {
    const char* how;
    unsigned long clicked;
    std::function<bool(unsigned long)> close;
  } closes[] = {
      {"Escape", 0, [&](unsigned long editor) {
         Key("Escape");
         return WaitUntil([&] { return !GeometryOf(editor).found; }, 15000);
       }},
      {"the site survey clicked, Escape", survey, [&](unsigned long editor) {
         Key("Escape");
         return WaitUntil([&] { return !GeometryOf(editor).found; }, 15000);
       }},
      {"the main window clicked, the window manager's close", main,
       [&](unsigned long editor) { return CloseByWindowManager(editor, *p); }},
  };
  for (const auto& c : closes) {
    SCOPED_TRACE(c.how);
    // The user was last in the site survey, then clicks the list's Add.
    Shell("xdotool windowactivate --sync " + std::to_string(survey));
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == survey; }, 15000)) << "active: " << ActiveWindow();
    Shell("sleep 0.6");
    const unsigned long editor = OpenByClick(p->Pid(), list, kind().addX, kind().addY);
    ASSERT_NE(editor, 0u) << "the list's Add opened no editor\n" << p->Output();
    ASSERT_TRUE(Settled(editor).found);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }, 15000)) << "active: " << ActiveWindow();
    if (c.clicked) {
      Click(Settled(c.clicked), 60, 14);
      EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }, 15000)) << "active: " << ActiveWindow();
      Shell("sleep 0.6");
    }
    ASSERT_TRUE(c.close(editor)) << "the editor did not close\n" << p->Output();
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == list; }, 15000))
        << "active: " << ActiveWindow() << ", the list " << list << ", the survey " << survey << ", main " << main;
    EXPECT_FALSE(WaitUntil([&] { return ActiveWindow() != list; }, 1500)) << "active: " << ActiveWindow();
  }
  EndBySignal(*p);
}

// The profile list's Export opens Save As, and a file that cannot be written the box that says
// so: each, answered with its keys (Escape, a name and Return, the box's Return), hands the
// keyboard back to the list, also after the user clicked the main window or the site survey
// while it held them (the window manager had the keyboard there for a moment).
TEST_P(Desktop, SaveAsAndTheExportBoxHandTheKeyboardBackToTheProfileList) {
  if (!kind().belowX) GTEST_SKIP() << "Brimmar has no profile list";
  std::unique_ptr<Program> p;
  unsigned long main = 0, list = 0, survey = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithProfileListAndSurvey(p, main, list, survey));
  const std::string written = (install_->root / "home.prof").string();
  const struct {
    const char* how;
    std::string name;       // typed into Save As's name, then Return (empty: Escape)
    unsigned long clicked;  // clicked while the last modal window is open
    bool box;               // the export fails and the box says so
  } answers[] = {
      {"Save As cancelled, the site survey clicked", "", survey, false},
      {"Save As with a name, the site survey clicked", written, survey, false},
      {"a file that cannot be written, the main window clicked over the box", "/proc/vo-export.prof", main, true},
  };
  // The window clicked while the modal window holds it (where Save As, at the screen's middle,
  // leaves it uncovered) hands the keyboard back to that one.
  const auto clickHeld = [&](unsigned long clicked, unsigned long modal) {
    const Geometry g = Settled(clicked);
    Click(g, clicked == survey ? g.width - 60 : 60, clicked == survey ? g.height - 15 : 14);
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == modal; }, 15000)) << "active: " << ActiveWindow();
    Shell("sleep 0.6");
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.how);
    // The user was last in the site survey, then clicks the list's Export.
    Shell("xdotool windowactivate --sync " + std::to_string(survey));
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == survey; }, 15000)) << "active: " << ActiveWindow();
    Shell("sleep 0.6");
    const unsigned long saveAs = OpenByClick(p->Pid(), list, 120, 32);
    ASSERT_NE(saveAs, 0u) << "the list's Export opened no Save As\n" << p->Output();
    ASSERT_TRUE(Settled(saveAs).found);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == saveAs; }, 15000)) << "active: " << ActiveWindow();
    if (!a.box) clickHeld(a.clicked, saveAs);
    const std::vector<unsigned long> before = ShownWindows(p->Pid());
    if (a.name.empty()) {
      Key("Escape");
    } else {
      Key("ctrl+a");
      Shell("xdotool type --delay 40 '" + a.name + "'");
      Key("Return");
    }
    ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(saveAs).found; }, 15000)) << "Save As stayed open\n" << p->Output();
    if (a.box) {
      const unsigned long box = NewModal(p->Pid(), before, 15000);
      ASSERT_NE(box, 0u) << "the failed export said nothing\n" << p->Output();
      ASSERT_TRUE(Settled(box).found);
      ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == box; }, 15000)) << "active: " << ActiveWindow();
      clickHeld(a.clicked, box);
      Key("Return");
      ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(box).found; }, 15000)) << "the box stayed open\n" << p->Output();
    } else if (!a.name.empty()) {
      EXPECT_TRUE(WaitUntil([&] { return fs::exists(written); }, 15000)) << "no file was written\n" << p->Output();
    }
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == list; }, 15000))
        << "active: " << ActiveWindow() << ", the list " << list << ", the survey " << survey << ", main " << main;
    EXPECT_FALSE(WaitUntil([&] { return ActiveWindow() != list; }, 1500)) << "active: " << ActiveWindow();
  }
  EndBySignal(*p);
}

// Without an adapter the main window waits behind the tray icon; on a desktop without a
// notification area it stays on the screen instead (the adapter checks' ticks leave it there):
// its right click opens the tray's menu, and its close ends the program.
TEST_P(Desktop, WithoutAnAdapterNorANotificationAreaTheMainWindowStaysToBeQuit) {
  const fs::path scenario = install_->root / "no-adapter.ini";
  std::ofstream(scenario) << "[Network0]\nSSID=Near\n";
  std::vector<std::string> env = install_->env;
  env.push_back("VOSIM_SCENARIO=" + scenario.string());
  Program p(install_->prog / kind().exe, {}, env);
  ASSERT_TRUE(p.Started());
  unsigned long main = 0;
  WaitUntil([&] { return (main = WindowTitled(p.Pid(), kind().title)) != 0; }, 60000);
  ASSERT_NE(main, 0u) << "the program shows no window\n" << p.Output();
  ASSERT_TRUE(Settled(main).found) << p.Output();
  Shell("sleep 3");
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found) << "the main window left the screen\n" << p.Output();
  const unsigned long menu = MenuOpenedBy(p, [&] {
    Shell("xdotool mousemove " + std::to_string(g.x + 150) + " " + std::to_string(g.y + 100) + " click 3");
  }, {});
  EXPECT_NE(menu, 0u) << "the main window's right-click opened no menu\n" << p.Output();
  Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return menu == 0 || !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
  End(p, main);
}

// Bringing the program back (a second start, the tray icon's double click) restores every
// window the user had open, whatever hid it ("show desktop", the user on another desktop),
// onto the current desktop, stacked as the user left them (each of the two in front in turn),
// with the main window active and in front.
TEST_P(Desktop, BroughtBackEveryWindowTheUserHadOpenComesBack) {
  // Two windows beside the main window: the one to its right and (Stelvon's profile list,
  // Brimmar's advanced window) the one below it.
  std::unique_ptr<Program> p;
  unsigned long main = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithWindowBeside(p, main, right));
  const unsigned long below =
      OpenByClick(p->Pid(), main, kind().belowX ? kind().belowX : 245, kind().belowY ? kind().belowY : 37);
  ASSERT_NE(below, 0u) << p->Output();
  const std::vector<unsigned long> all{main, right, below};
  auto allShown = [&] {
    for (unsigned long id : all)
      if (!GeometryOf(id).found) return false;
    return true;
  };
  auto noneShown = [&] {
    for (unsigned long id : all)
      if (GeometryOf(id).found) return false;
    return true;
  };
  const struct {
    const char* how;
    std::function<void()> hide;
  } hides[] = {
      {"show desktop (Super+D)",
       [&] {
         Shell("xdotool windowactivate --sync " + std::to_string(main));
         WindowManagerKey("super+d", noneShown);
       }},
      {"the user went to another desktop",
       [&] { Shell(std::string("xdotool set_desktop ") + (Shell("xdotool get_desktop") == "0\n" ? "1" : "0")); }},
  };
  const std::vector<Way> ways = BringUpWays();
  int turn = 0;
  for (const auto& h : hides)
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(h.how) + ", " + w.way);
      // The user brings one of the two to the front (from the desktop's list of windows).
      const unsigned long front = turn % 2 ? right : below, back = turn % 2 ? below : right;
      ++turn;
      Shell("xdotool windowactivate --sync " + std::to_string(front));
      ASSERT_TRUE(WaitUntil([&] { return Above(front, back); }, 15000)) << "the window did not come to the front";
      h.hide();
      ASSERT_TRUE(WaitUntil(noneShown, 15000)) << "the windows were not hidden";
      w.bringBack();
      EXPECT_TRUE(WaitUntil(allShown, 20000)) << "not every window came back: main " << GeometryOf(main).found
                                              << ", right " << GeometryOf(right).found << ", below "
                                              << GeometryOf(below).found << "\n" << p->Output();
      EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000))
          << "active: " << ActiveWindow() << "; main " << main << ", right " << right << ", below " << below;
      EXPECT_TRUE(Above(front, back)) << "the window the user had in front came back behind the other";
      EXPECT_TRUE(Above(main, front)) << "the main window came back behind another window";
      const std::string desktop = Shell("xdotool get_desktop");
      for (unsigned long id : all) EXPECT_EQ(Shell("xdotool get_desktop_for_window " + std::to_string(id)), desktop);
    }
  EndBySignal(*p);
}

// Without a notification area the main window's menu (the tray's) takes press, drag and
// release as every menu does: the right button pressed on the main window opens it, the
// pointer dragged with the button held onto the open item and released there chooses it.
TEST_P(Desktop, WithoutANotificationAreaTheMainWindowsMenuTakesPressDragAndRelease) {
  std::unique_ptr<Program> p;
  unsigned long main = 0;
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(StartWithoutNotificationArea(p, main, g));
  const unsigned long menu = MenuOpenedBy(*p, [&] {
    Shell("xdotool mousemove " + std::to_string(g.x + 60) + " " + std::to_string(g.y + 14) + " mousedown 3");
  }, {});
  const Geometry m = menu ? GeometryOf(menu) : Geometry{};
  const size_t told = p->Output().size();
  ReleaseOnTheOpenItem(m);
  ASSERT_NE(menu, 0u) << "the right button held on the main window opened no menu\n" << p->Output();
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
  EXPECT_TRUE(WaitUntil([&] { return p->Output().find("\" is chosen", told) != std::string::npos; }, 15000))
      << "the release chose nothing\n" << p->Output().substr(told);
  End(*p, main);
}

// The group walked over the acts of the desktop, of the user and of other programs on openbox
// itself, with real input: the property checked after each act settles (GroupWalk).
namespace {
// What the walk reads of the screen, on a connection of its own (a round trip each, where a
// tool's start would take a good share of a second on a loaded machine).
class ScreenReader {
 public:
  ScreenReader() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~ScreenReader() { xcb_disconnect(c_); }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  // The desktop a window lies on, the current one (-1: none said).
  int DesktopOf(unsigned long id) { return Cardinal(static_cast<xcb_window_t>(id), "_NET_WM_DESKTOP"); }
  int Current() { return Cardinal(root_, "_NET_CURRENT_DESKTOP"); }
  bool ShowsDesktop() { return Cardinal(root_, "_NET_SHOWING_DESKTOP") == 1; }
  unsigned long Active() { return static_cast<unsigned long>(std::max(0, Cardinal(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW))); }
  // Whether the window manager has it minimised (its hidden state).
  bool Minimised(unsigned long id) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, static_cast<xcb_window_t>(id), AtomOf("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    bool hidden = false;
    if (r) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
      const int n = xcb_get_property_value_length(r) / 4;
      hidden = std::find(atoms, atoms + n, AtomOf("_NET_WM_STATE_HIDDEN")) != atoms + n;
    }
    free(r);
    return hidden;
  }
  // Whether it is on the screen (viewable).
  bool Shown(unsigned long id) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, static_cast<xcb_window_t>(id)), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return viewable;
  }

 private:
  xcb_atom_t AtomOf(const char* name) {
    for (const auto& [n, a] : atoms_)
      if (n == name) return a;
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(r);
    atoms_.emplace_back(name, a);
    return a;
  }
  int Cardinal(xcb_window_t on, const char* name, xcb_atom_t type = XCB_ATOM_CARDINAL) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, on, AtomOf(name), type, 0, 1), nullptr);
    const int v = r && xcb_get_property_value_length(r) >= 4 ? static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(r))) : -1;
    free(r);
    return v;
  }
  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  std::vector<std::pair<std::string, xcb_atom_t>> atoms_;
};
const char* const kWalkActNames[] = {"show desktop on", "show desktop off", "another program's window",
                                     "switch desktop",  "move to desktop",  "minimise",
                                     "bring up",        "the tray",         "second start",
                                     "modal window opens", "modal window closes", "closed by the window manager"};
const char* const kWalkWindowNames[] = {"main", "opener", "beside", "modal"};
}  // namespace

// The program with its main window, a window docked below it (the one that opens the modal
// window: Stelvon's profile list, Brimmar's advanced window) and one docked beside it; then the
// acts, each once its precondition holds.  After each act settles:
//  - the group lies on one desktop, the main window's, and is down (minimised) whole or not at all;
//  - shown on the current desktop (show desktop off), every member is on the screen, and when the
//    program has the keyboard and a modal window is open, the modal window has it;
//  - another program's window the user gave the keyboard keeps it through the desktop's own acts
//    (none of the program's windows takes it);
//  - after the user's ways back (a task bar's choice, the tray, a second start) the whole group
//    is shown on the current desktop, the modal window (when open) with the keyboard.
// The failure, empty when none, with the acts that led there.
std::string Desktop::GroupWalk(unsigned seed, int steps, const std::vector<std::vector<WalkAct>>& legs) {
  std::unique_ptr<Program> p;
  unsigned long ids[4] = {};
  unsigned long& main = ids[0];
  unsigned long& opener = ids[1];
  unsigned long& beside = ids[2];
  unsigned long& modal = ids[3];
  {
    p = Start();
    main = MainWindow(*p);
    if (!main) return "the main window did not show\n" + p->Output();
    opener = kind().belowX ? OpenByClick(p->Pid(), main, kind().belowX, kind().belowY) : OpenByClick(p->Pid(), main, 245, 37);
    Shell("sleep 0.6");
    beside = opener ? OpenByClick(p->Pid(), main, kind().openX, kind().openY) : 0;
    if (!opener || !beside) return "the docked windows did not open\n" + p->Output();
  }
  std::unique_ptr<Program> other;
  unsigned long otherWindow = 0;
  bool otherHas = false;
  ScreenReader x;
  const auto DesktopOfWindow = [&x](unsigned long id) { return x.DesktopOf(id); };
  const auto MinimisedWindow = [&x](unsigned long id) { return x.Minimised(id); };
  const auto CurrentDesktop = [&x] { return x.Current(); };
  const auto DesktopShowsItself = [&x] { return x.ShowsDesktop(); };
  const auto ActiveWindow = [&x] { return x.Active(); };
  const auto OnScreen = [&x](unsigned long id) { return x.Shown(id); };
  std::mt19937 rnd(seed);
  std::string trail;
  const auto members = [&] {
    std::vector<unsigned long> out;
    for (unsigned long id : ids)
      if (id) out.push_back(id);
    return out;
  };
  const auto ours = [&](unsigned long id) {
    const std::vector<unsigned long> m = members();
    return id && std::find(m.begin(), m.end(), id) != m.end();
  };
  const auto states = [&] {
    std::string out;
    for (int i = 0; i < 4; ++i)
      if (ids[i])
        out += std::string(kWalkWindowNames[i]) + " " + std::to_string(ids[i]) + " " + WmState(ids[i]) +
               (MinimisedWindow(ids[i]) ? " minimised" : "") + (OnScreen(ids[i]) ? " shown" : " not shown") +
               " on " + std::to_string(DesktopOfWindow(ids[i])) + "; ";
    return out + "current desktop " + std::to_string(CurrentDesktop()) + (DesktopShowsItself() ? ", show desktop" : "") +
           ", active " + std::to_string(ActiveWindow()) + (otherWindow ? ", other " + std::to_string(otherWindow) : "");
  };
  // Whether the whole group is shown on the current desktop.
  const auto shownHere = [&] {
    if (DesktopShowsItself()) return false;
    const int here = CurrentDesktop();
    for (unsigned long id : members())
      if (MinimisedWindow(id) || DesktopOfWindow(id) != here || !OnScreen(id)) return false;
    return true;
  };
  const auto amiss = [&](bool wayBack) -> std::string {
    const std::vector<unsigned long> all = members();
    const int desk = DesktopOfWindow(main);
    const bool down = MinimisedWindow(main);
    for (unsigned long id : all) {
      if (DesktopOfWindow(id) != desk) return "the group lies on two desktops";
      if (MinimisedWindow(id) != down) return "the group is split, some of it minimised";
    }
    const unsigned long active = ActiveWindow();
    const bool visible = !down && desk == CurrentDesktop() && !DesktopShowsItself();
    if (visible)
      for (unsigned long id : all)
        if (!OnScreen(id)) return "a member is not on the screen";
    if (visible && modal && ours(active) && active != modal) return "the modal window has not the keyboard";
    if (otherHas && ours(active)) return "a window of the program took the keyboard from another program's";
    if (wayBack && !visible) return "the group did not come back on the current desktop";
    if (wayBack && !(modal ? active == modal : ours(active))) return "the group came back without the keyboard";
    return "";
  };
  // The acts given: each leg in turn, after the one before (which ends with the group back).
  std::vector<WalkAct> given;
  std::vector<size_t> legStarts;
  for (const std::vector<WalkAct>& leg : legs) {
    legStarts.push_back(given.size());
    given.insert(given.end(), leg.begin(), leg.end());
  }
  const bool fixed = !given.empty();
  for (int step = 0; step < (fixed ? static_cast<int>(given.size()) : steps); ++step) {
    if (const auto leg = std::find(legStarts.begin(), legStarts.end(), static_cast<size_t>(step)); fixed && leg != legStarts.end()) {
      trail = "leg " + std::to_string(leg - legStarts.begin() + 1) + ": ";
      otherHas = false;
    }
    WalkAct a = fixed ? given[step] : WalkAct{};
    bool acted = false, wayBack = false;
    for (int tries = 0; !acted && tries < 40; ++tries) {
      if (!fixed) {
        a.act = static_cast<WalkAct::Act>(std::uniform_int_distribution<int>(0, WalkAct::kCount - 1)(rnd));
        a.window = std::uniform_int_distribution<int>(0, 3)(rnd);
        a.desktop = std::uniform_int_distribution<int>(1, 2)(rnd);
      }
      const unsigned long w = ids[a.window];
      acted = true;
      switch (a.act) {
        case WalkAct::kShowDesktopOn:
          acted = !DesktopShowsItself() && AskShowingDesktop({1}, 0) && WaitUntil(DesktopShowsItself, 10000);
          break;
        case WalkAct::kShowDesktopOff:
          acted = DesktopShowsItself() && AskShowingDesktop({0}, 0) && WaitUntil([&] { return !DesktopShowsItself(); }, 10000);
          break;
        case WalkAct::kOtherProgram:
          if (other) {
            other->Signal(SIGTERM);
            other->Wait(10000);
            WaitUntil([&] { return !GeometryOf(otherWindow).found; }, 10000);
          }
          other = std::make_unique<Program>(
              "/usr/bin/xmessage", std::vector<std::string>{"-name", "vo-other", "-geometry", "-0-0", "another program"},
              install_->env);
          otherWindow = OtherProgramsWindow(*other);
          if (!otherWindow) return "another program's window did not show: " + trail;
          Shell("xdotool windowactivate " + std::to_string(otherWindow));
          if (!WaitUntil([&] { return ActiveWindow() == otherWindow; }, 10000))
            return "another program's window did not take the keyboard: " + states() + " after " + trail;
          otherHas = true;
          break;
        case WalkAct::kSwitchDesktop: {
          const int to = (CurrentDesktop() + a.desktop) % 3;
          Shell("xdotool set_desktop " + std::to_string(to));
          acted = WaitUntil([&] { return CurrentDesktop() == to; }, 10000);
          break;
        }
        case WalkAct::kMoveToDesktop: {
          if (!w) { acted = false; break; }
          const int to = (DesktopOfWindow(w) + a.desktop) % 3;
          Shell("xdotool set_desktop_for_window " + std::to_string(w) + " " + std::to_string(to));
          acted = WaitUntil([&] { return DesktopOfWindow(w) == to; }, 10000);
          break;
        }
        case WalkAct::kMinimise:
          // (openbox keeps a window on another desktop than the current one from being minimised)
          if (!w || MinimisedWindow(w) || DesktopOfWindow(w) != CurrentDesktop()) { acted = false; break; }
          Shell("xdotool windowminimize " + std::to_string(w));
          acted = WaitUntil([&] { return MinimisedWindow(w); }, 10000);
          break;
        case WalkAct::kBringUp:
          if (!w) { acted = false; break; }
          Shell("xdotool windowactivate " + std::to_string(w));
          wayBack = true;
          break;
        case WalkAct::kTray:
          TrayMouse(WM_LBUTTONDBLCLK);
          wayBack = true;
          break;
        case WalkAct::kSecondStart:
          SecondStart();
          wayBack = true;
          break;
        case WalkAct::kModalOpens: {
          if (modal || !shownHere() || !ours(ActiveWindow())) { acted = false; break; }
          const Geometry g = Settled(opener);
          if (!g.found) { acted = false; break; }
          const std::vector<unsigned long> before = ShownWindows(p->Pid());
          Shell("sleep 0.6");
          if (kind().belowX) {
            Click(g, kind().addX, kind().addY);
          } else {
            Click(g, 272, 95);
            Key("ctrl+a BackSpace 5");
            Shell("sleep 0.6");
            Click(g, 200, 189);
          }
          modal = NewModal(p->Pid(), before, 15000);
          if (!modal || !Settled(modal).found) return "the modal window did not open: " + states() + " after " + trail;
          break;
        }
        case WalkAct::kModalCloses:
          if (!modal || ActiveWindow() != modal) { acted = false; break; }
          Key(kind().belowX ? "Escape" : "Return");
          if (!WaitUntil([&] { return !GeometryOf(modal).found && WmState(modal).empty(); }, 15000))
            return "the modal window did not close by its key: " + states() + " after " + trail;
          modal = 0;
          break;
        case WalkAct::kCloseByWindowManager:
          if (modal || !beside || !shownHere()) { acted = false; break; }
          if (!CloseByWindowManager(beside, *p)) return "Alt+F4 did not close the window beside: " + trail;
          Shell("sleep 0.6");
          beside = OpenByClick(p->Pid(), main, kind().openX, kind().openY);
          if (!beside) return "the window beside did not open again: " + states() + " after " + trail;
          break;
        default: acted = false; break;
      }
      if (fixed && !acted) return std::string("the act could not be done: ") + kWalkActNames[a.act] + " after " + trail;
    }
    if (!acted) continue;
    if (wayBack || a.act == WalkAct::kModalOpens || a.act == WalkAct::kCloseByWindowManager) otherHas = false;
    trail += std::string(kWalkActNames[a.act]) +
             (a.act == WalkAct::kMinimise || a.act == WalkAct::kBringUp || a.act == WalkAct::kMoveToDesktop
                  ? std::string(" ") + kWalkWindowNames[a.window]
                  : "") +
             (a.act == WalkAct::kMoveToDesktop || a.act == WalkAct::kSwitchDesktop ? " +" + std::to_string(a.desktop) : "") +
             "; ";
    // Settled: the property holds, and holds on for half a second, within ten seconds of the
    // act.  (The window manager may act on a request after the first look found the group
    // whole: a window chosen behind a modal one has the keyboard a moment before the modal
    // window takes it back.  What lasts is what counts.)
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    bool settled = false;
    while (!settled && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      settled = WaitUntil([&] { return (why = amiss(wayBack)).empty(); }, 1000) &&
                !WaitUntil([&] { return !(why = amiss(wayBack)).empty(); }, 500);
    if (!settled) return why + ": " + states() + "\nafter " + trail + "\n" + p->Output();
  }
  if (other) other->Signal(SIGTERM);
  EndBySignal(*p);
  return "";
}

// The sequences that broke the group, each reduced to its shortest: another program's window
// ending "show desktop" and a docked window then brought up (the main window stayed down), the
// minimised main window moved to another desktop and brought up there (the rest stayed down
// where they were), a window minimised while the desktop shows itself (the group split), a
// docked window moved alone to another desktop, the group with its modal window brought back
// by the tray onto another desktop (the modal window stayed minimised: the window manager had
// its map request and activation before its move here, and refused them there).
TEST_P(Desktop, ReducedWalksKeepTheGroupWhole) {
  const struct {
    const char* what;
    std::vector<WalkAct> acts;
  } rows[] = {
      {"show desktop ended by another program's window, then the window beside brought up",
       {{WalkAct::kShowDesktopOn}, {WalkAct::kOtherProgram}, {WalkAct::kBringUp, 2}}},
      {"the minimised main window moved to another desktop and brought up there",
       {{WalkAct::kMinimise, 0}, {WalkAct::kMoveToDesktop, 0, 1}, {WalkAct::kSwitchDesktop, 0, 1}, {WalkAct::kBringUp, 0}}},
      {"a window minimised while the desktop shows itself",
       {{WalkAct::kShowDesktopOn}, {WalkAct::kMinimise, 2}, {WalkAct::kShowDesktopOff}, {WalkAct::kBringUp, 1}}},
      {"a docked window moved alone to another desktop, then minimised there",
       {{WalkAct::kMoveToDesktop, 1, 1}, {WalkAct::kSwitchDesktop, 0, 1}, {WalkAct::kMinimise, 1}, {WalkAct::kTray}}},
      {"the group minimised with its modal window, another desktop, then the tray",
       {{WalkAct::kModalOpens}, {WalkAct::kMinimise, 0}, {WalkAct::kSwitchDesktop, 0, 1}, {WalkAct::kTray}}},
  };
  // One start for all: each row ends with the group brought back.
  std::vector<std::vector<WalkAct>> legs;
  std::string names;
  for (const auto& r : rows) {
    legs.push_back(r.acts);
    names += "leg " + std::to_string(legs.size()) + ": " + r.what + "\n";
  }
  EXPECT_EQ(GroupWalk(0, 0, legs), "") << names;
}

// Seeded random walks (15 acts each); VO_GROUP_WALK_SEEDS="first-last" runs others by hand.
TEST_P(Desktop, SeededWalksKeepTheGroupWhole) {
  unsigned first = 1, last = 2;
  if (const char* s = getenv("VO_GROUP_WALK_SEEDS")) {
    first = static_cast<unsigned>(strtoul(s, nullptr, 10));
    const char* dash = strchr(s, '-');
    last = dash ? static_cast<unsigned>(strtoul(dash + 1, nullptr, 10)) : first;
  }
  for (unsigned seed = first; seed <= last; ++seed) {
    EXPECT_EQ(GroupWalk(seed, 15), "") << "seed " << seed;
    Shell("xdotool set_desktop 0");
  }
}

// Desktop with a notification area: trayer docks the programs' icons.
class DesktopTray : public Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                  "--height", "24", "--SetDockType", "true"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawnp(&tray_, "trayer", &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ASSERT_TRUE(WaitUntil([] { return !Shell("xdotool search --class '^trayer$'").empty(); }, 20000))
        << "trayer did not start";
  }
  void TearDown() override {
    if (tray_ > 0) {
      kill(tray_, SIGTERM);
      waitpid(tray_, nullptr, 0);
    }
    Desktop::TearDown();
  }

  // The program's icon docked in the tray (a window of the program's inside trayer's), once
  // it is there and rests at its place; 0 when it never docks.
  unsigned long TrayIcon(Program& p) {
    unsigned long icon = 0;
    WaitUntil([&] {
      std::vector<unsigned long> inTray;
      std::stringstream s(Shell("xdotool search --class '^trayer$'"));
      for (unsigned long t; s >> t;) {
        const std::vector<unsigned long> d = xlook::Descendants(t);
        inTray.insert(inTray.end(), d.begin(), d.end());
      }
      for (unsigned long id : ShownWindows(p.Pid()))
        if (std::find(inTray.begin(), inTray.end(), id) != inTray.end()) icon = id;
      return icon != 0;
    }, 60000);
    return icon && Resting(icon).found ? icon : 0;
  }

  // The program started, its main window settled and its icon docked in the tray (call it
  // inside ASSERT_NO_FATAL_FAILURE).
  void StartWithTrayIcon(std::unique_ptr<Program>& p, unsigned long& main, unsigned long& icon) {
    ASSERT_NO_FATAL_FAILURE(StartWithMainWindow(p, main));
    icon = TrayIcon(*p);
    ASSERT_NE(icon, 0u) << "the icon did not dock in the tray\n" << p->Output();
  }

  // Opens a modal window with real clicks (Stelvon: the site survey's Connect on the hidden
  // network, which asks for its name; Brimmar: the access control's Add with an address too
  // short, which says so in a message box); its id, 0 when none opened.
  unsigned long OpenDialog(Program& p, unsigned long main) {
    const size_t told = p.Output().size();
    const unsigned long side = OpenByClick(p.Pid(), main, kind().openX, kind().openY);
    EXPECT_NE(side, 0u) << "the image button opened nothing";
    if (!side) return 0;
    // The window takes the keys typed below.
    Shell("xdotool windowactivate --sync " + std::to_string(side));
    const Geometry g = Settled(side);
    EXPECT_TRUE(g.found) << "the window beside the main window does not settle";
    if (!g.found) return 0;
    std::vector<unsigned long> before = ShownWindows(p.Pid());
    if (std::string(kind().exe) == kStelvon.exe) {
      // The first row, selected, is the hidden network once the survey has listed the
      // networks (its trace counts them).
      const bool listed = WaitUntil([&] {
        const std::string out = p.Output().substr(told);
        for (size_t at = out.find("NumberOfItems = "); at != std::string::npos; at = out.find("NumberOfItems = ", at + 1))
          if (atoi(out.c_str() + at + 16) > 0) return true;
        return false;
      }, 20000);
      EXPECT_TRUE(listed) << "the survey listed no network\n" << p.Output();
      if (!listed) return 0;
      // Connect takes clicks once the scan has ended (the survey says when its buttons change).
      const bool usable = WaitUntil([&] {
        const std::string out = p.Output().substr(told);
        const size_t at = out.rfind("site survey: Rescan, Connect and Add to Profile ");
        return at != std::string::npos && out.compare(at + 48, 7, "enabled") == 0;
      }, 20000);
      EXPECT_TRUE(usable) << "the survey's Connect stayed disabled\n" << p.Output();
      if (!usable) return 0;
      Click(g, 355, 336);
    } else {
      // The access policy "allow all" from its drop-down list, then an address and Add.
      Click(g, 220, 54);
      const unsigned long list = NewWindow(p.Pid(), before);
      EXPECT_NE(list, 0u) << "the drop-down list did not open";
      if (!list) return 0;
      Key("Down Return");
      EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(list).found; }, 15000)) << "the drop-down list stayed open";
      Click(g, 220, 86);
      Shell("xdotool type 12");
      Click(g, 357, 127);
    }
    return NewModal(p.Pid(), before, 15000);
  }

  pid_t tray_ = -1;
};

// A dialog opened by clicks and minimised by the window manager: the tray icon (its double
// click, its menu's open item) brings it back in front of the main window, mapped and active.
TEST_P(DesktopTray, WithADialogOpenTheTrayIconAnswersAndBringsTheDialogBack) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, icon = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithTrayIcon(p, main, icon));
  const unsigned long dialog = OpenDialog(*p, main);
  ASSERT_NE(dialog, 0u) << "no dialog opened\n" << p->Output();
  // The windows shown before the dialog is minimised (the ones it holds go with it, and come
  // back with it, each time before it is minimised again).
  const std::vector<unsigned long> shown = ShownWindows(p->Pid());
  const struct {
    const char* way;
    std::function<void()> bringBack;
  } ways[] = {
      {"tray icon double click", [&] { ClickMiddle(GeometryOf(icon), 1, 2); }},
      {"tray menu open item",
       [&] {
         // The menu is a window of the program's own that was not shown before; the right
         // click opens it alone: the dialog and the windows it holds stay minimised.
         const std::vector<unsigned long> down = {main, dialog};
         ASSERT_TRUE(WaitUntil([&] { return AllIn(down, "Iconic"); }, 15000)) << States(down);
         std::vector<unsigned long> before = ShownWindows(p->Pid());
         before.insert(before.end(), shown.begin(), shown.end());
         ClickMiddle(GeometryOf(icon), 3);
         // Its first item, the open item, clicked once the menu rests (keys could reach the
         // dialog once the menu has gone).
         const unsigned long menu = RestingMenu(p->Pid(), before);
         ASSERT_NE(menu, 0u) << "the tray menu did not open and stay while the dialog is open\n" << p->Output();
         EXPECT_TRUE(AllIn(down, "Iconic")) << "the right click brought windows back: " << States(down);
         const Geometry m = GeometryOf(menu);
         Click(m, m.width / 2, 12);
         EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open\n" << p->Output();
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(Settled(dialog).found) << "the dialog is not on the screen";
    ASSERT_TRUE(WaitUntil([&] {
      return std::all_of(shown.begin(), shown.end(), [](unsigned long id) { return GeometryOf(id).found; });
    }, 15000)) << "the windows the dialog holds did not all come back with it";
    ASSERT_TRUE(Minimise(dialog)) << WmState(dialog);
    w.bringBack();
    const bool back = WaitUntil([&] { return WmState(dialog) == "Normal" && GeometryOf(dialog).found; }, 20000);
    EXPECT_TRUE(back) << WmState(dialog) << "\n" << p->Output();
    if (!back) continue;
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; }, 15000)) << "active: " << ActiveWindow();
    EXPECT_TRUE(Above(dialog, main)) << "the dialog is behind the main window";
  }
  // The dialog closes (as its Cancel), and the main window answers again.
  EXPECT_TRUE(CloseByWindowManager(dialog, *p)) << "Alt+F4 did not close the dialog";
  EndBySignal(*p);
}

// With a notification area the main window's close by the window manager hides it and the
// window beside it, as its own close button does; the tray icon's double click brings it back.
TEST_P(DesktopTray, TheMainWindowsCloseHidesItAndItsSatellitesAndTheTrayBringsItBack) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, icon = 0, side = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithTrayIcon(p, main, icon));
  ASSERT_NO_FATAL_FAILURE(OpenWindowBeside(*p, main, side));
  EXPECT_TRUE(CloseByWindowManager(main, *p)) << "Alt+F4 left the main window on the screen";
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(side).found; }, 15000)) << "the window beside it stayed";
  EXPECT_EQ(p->Wait(0), -1) << "the program ended\n" << p->Output();
  ClickMiddle(GeometryOf(icon), 1, 2);
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(main).found; }, 20000))
      << "the tray icon's double click did not bring the window back\n" << p->Output();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000)) << "active: " << ActiveWindow();
  EndBySignal(*p);
}

// The notification area goes (its holder ends) while the main window waits hidden behind its
// icon: the window comes back, since nothing else could bring it; its close then ends the
// program.
TEST_P(DesktopTray, TheNotificationAreaGoingBringsBackTheWindowHiddenBehindIt) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, icon = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithTrayIcon(p, main, icon));
  EXPECT_TRUE(CloseByWindowManager(main, *p)) << "Alt+F4 left the main window on the screen";
  kill(tray_, SIGTERM);
  waitpid(tray_, nullptr, 0);
  tray_ = -1;
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(main).found; }, 20000))
      << "the window stayed hidden with no icon to come back by\n" << p->Output();
  End(*p, main);
}

// The tray menu takes press, drag and release, as menus on this desktop do: the right button
// pressed on the icon opens the menu, the pointer dragged with the button held onto the open
// item and released there chooses it, and the minimised main window comes back.
TEST_P(DesktopTray, TheTrayMenuTakesPressDragAndRelease) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, icon = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithTrayIcon(p, main, icon));
  ASSERT_TRUE(Minimise(main)) << WmState(main);
  // The keyboard's focus leaves the program with its window; Qt hears it a little later and
  // would then close a menu opened meanwhile, as it closes any when the program stops being
  // the active one.  The user's press comes after that.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string out = p->Output();
    const std::string inactive = "the application is not active\n";
    const size_t at = out.rfind("the application is ");
    return at == std::string::npos || out.compare(at, inactive.size(), inactive) == 0;
  }, 10000)) << "the program stays the active one with its window minimised";
  std::vector<unsigned long> before = ShownWindows(p->Pid());
  before.push_back(main);
  const Geometry g = GeometryOf(icon);
  Shell("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2) +
        " mousedown 3");
  const unsigned long menu = RestingMenu(p->Pid(), before);
  const Geometry m = menu ? GeometryOf(menu) : Geometry{};
  const size_t told = p->Output().size();
  ReleaseOnTheOpenItem(m);
  ASSERT_NE(menu, 0u) << "the right button held on the icon opened no menu\n" << p->Output();
  ASSERT_TRUE(m.found) << "the tray menu did not stay";
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
  EXPECT_TRUE(WaitUntil([&] { return p->Output().find("\" is chosen", told) != std::string::npos; }, 15000))
      << "the release chose nothing\n" << p->Output().substr(told);
  EXPECT_TRUE(WaitUntil([&] { return WmState(main) == "Normal"; }, 20000)) << WmState(main);
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == main; }, 15000)) << "active: " << ActiveWindow();
  EndBySignal(*p);
}

// "Show desktop", then the tray icon's right-click: the menu opens alone, the windows stay
// hidden while it is open and once it is left with Escape.
TEST_P(DesktopTray, AfterShowDesktopTheTrayMenuLeavesTheGroupDown) {
  std::unique_ptr<Program> p;
  unsigned long main = 0, icon = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithTrayIcon(p, main, icon));
  ASSERT_NO_FATAL_FAILURE(OpenWindowBeside(*p, main, right));
  Shell("sleep 0.6");
  const std::vector<unsigned long> all = {main, right};
  ASSERT_TRUE(WindowManagerKey("super+d", [&] { return NoneShown(all); }))
      << "show desktop left windows shown: " << States(all);
  const unsigned long menu = MenuOpenedBy(*p, [&] { ClickMiddle(GeometryOf(icon), 3); }, all);
  ASSERT_NE(menu, 0u) << "the tray icon's right-click opened no menu\n" << p->Output();
  EXPECT_TRUE(NoneShown(all)) << "the right click brought windows back: " << States(all);
  Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
  EXPECT_FALSE(WaitUntil([&] { return !NoneShown(all); }, 2000))
      << "a window came back: " << States(all) << "\n" << p->Output();
  EndBySignal(*p);
}

// At a scale of 1.5 (the X server's places are in device pixels, Qt's in logical ones) the tray
// icon answers while a modal window is open as it does at 1: its double click brings the
// minimised group back with the modal window in front, and its right-click opens its menu.
TEST_P(DesktopTray, AtAScaleOfOneAndAHalfTheTrayIconAnswersWhileAModalWindowIsOpen) {
  std::vector<std::string> env = install_->env;
  env.push_back("QT_SCALE_FACTOR=1.5");
  auto p = std::make_unique<Program>(install_->prog / kind().exe, std::vector<std::string>{}, env);
  ASSERT_TRUE(p->Started());
  const unsigned long main = MainWindow(*p);
  ASSERT_NE(main, 0u) << p->Output();
  const unsigned long icon = TrayIcon(*p);
  ASSERT_NE(icon, 0u) << "the icon did not dock in the tray\n" << p->Output();
  const Group g = OpenGroup(*p, main, kind(), 1.5);
  ASSERT_NE(g.modal, 0u);
  ASSERT_TRUE(Minimise(main)) << WmState(main);
  ASSERT_TRUE(WaitUntil([&] { return AllIn(g.All(), "Iconic"); }, 15000)) << States(g.All());
  ClickMiddle(GeometryOf(icon), 1, 2);
  ExpectGroupBack(g, *p);
  const unsigned long menu = MenuOpenedBy(*p, [&] { ClickMiddle(GeometryOf(icon), 3); }, g.All());
  EXPECT_NE(menu, 0u) << "the tray icon's right-click opened no menu\n" << p->Output();
  Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(menu).found; }, 15000)) << "the menu stayed open";
  EndBySignal(*p);
}

INSTANTIATE_TEST_SUITE_P(Programs, Desktop, ::testing::Values(kStelvon, kBrimmar), ProgramName);
INSTANTIATE_TEST_SUITE_P(Programs, DesktopTray, ::testing::Values(kStelvon, kBrimmar), ProgramName);
