// What the end-to-end tests of both programs as whole processes under a virtual X server and
// openbox share (desktop_xvfb_test, place_xvfb_test): the programs' windows as the X server
// and the window manager have them, a fixture that installs one program and starts it, and
// the outer runs that start each inner case under xvfb-run in a process of its own.
//
// Every step acts once and then waits for the state it leads to (a window mapped, unmapped,
// placed, a process gone), and before it acts, for what makes the action meaningful (the
// window managed by the window manager and resting at its place).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VoProgram.h"
#include "VoXLook.h"
#include "VoXvfb.h"

namespace voxvfb {

struct Kind {
  const char* exe;
  const char* ini;
  const char* title;    // the main window's caption
  int openX, openY;     // an image button of the main window that opens a window to its right
  int closeX, closeY;   // that window's own close button
  int belowX, belowY;   // an image button of the main window that opens a window below it
  int addX, addY;       // in that window, a button that opens an editor that disables the others
};
inline const Kind kStelvon{"Stelvon.exe", "Stelvon.ini", "Wireless Client Utility", 219, 37, 378, 22, 269, 35, 18, 30};
inline const Kind kBrimmar{"Brimmar.exe", "Brimmar.ini", "Corvane SoftAP Utility", 271, 37, 377, 15, 0, 0, 0, 0};

inline void PrintTo(const Kind& k, std::ostream* os) { *os << k.exe; }

// The name of a test of one program: "Stelvon", "Brimmar".
inline std::string ProgramName(const ::testing::TestParamInfo<Kind>& i) {
  return std::string(i.param.exe).substr(0, std::string(i.param.exe).find('.'));
}

// The program's shown (viewable) windows.
inline std::vector<unsigned long> ShownWindows(pid_t pid) {
  std::vector<unsigned long> ids;
  std::stringstream s(Shell("xdotool search --onlyvisible --pid " + std::to_string(pid)));
  for (unsigned long id; s >> id;) ids.push_back(id);
  return ids;
}

// The program's top-level window with this caption (mapped or iconic), 0 when there is none.
inline unsigned long WindowTitled(pid_t pid, const std::string& title) {
  std::stringstream s(Shell("xdotool search --pid " + std::to_string(pid) + " --name '^" + title + "$'"));
  unsigned long id = 0;
  for (unsigned long x; s >> x;)
    if (xlook::PropertyOf(x, "WM_STATE")) id = x;
  return id;
}

// The window the window manager names active (the root window's _NET_ACTIVE_WINDOW, when it
// says it keeps one in _NET_SUPPORTED), 0 when none.
inline unsigned long ActiveWindow() {
  if (!xlook::HoldsAtom(xlook::PropertyOf(0, "_NET_SUPPORTED"), "_NET_ACTIVE_WINDOW")) return 0;
  const std::optional<xlook::Property> p = xlook::PropertyOf(0, "_NET_ACTIVE_WINDOW");
  return p && !p->values.empty() ? p->values[0] : 0;
}

// A window of the program shown now that was not shown before, once one shows; 0 when none
// does within ms.
inline unsigned long NewWindow(pid_t pid, const std::vector<unsigned long>& before, int ms = 15000) {
  unsigned long opened = 0;
  WaitUntil([&] {
    for (unsigned long id : ShownWindows(pid))
      if (std::find(before.begin(), before.end(), id) == before.end()) opened = id;
    return opened != 0;
  }, ms);
  return opened;
}

// Waits until the window is shown and rests: the same place and size at two looks in a row (a
// tenth of a second apart at least).  Its geometry then; not found when it never rests within ms.
inline Geometry Resting(unsigned long id, int ms = 15000) {
  Geometry last, now;
  const bool rests = WaitUntil([&] {
    now = GeometryOf(id);
    const bool same = now.found && last.found && now.x == last.x && now.y == last.y && now.width == last.width &&
                      now.height == last.height;
    last = now;
    return same;
  }, ms);
  return rests ? now : Geometry{};
}

// Waits until a top-level window is managed by the window manager (its WM_STATE Normal, its
// frame extents set: it has been framed and placed) and rests at its place (Resting): a click
// then lands where the program has its controls.  Its geometry; not found when that never
// comes within ms.
inline Geometry Settled(unsigned long id, int ms = 15000) {
  const bool managed = WaitUntil([&] {
    if (WmState(id) != "Normal") return false;
    const std::optional<xlook::Property> frame = xlook::PropertyOf(id, "_NET_FRAME_EXTENTS");
    return frame && !frame->values.empty();
  }, ms);
  return managed ? Resting(id, ms) : Geometry{};
}

// Clicks a point of a window once it has settled; the window of the program that opened, 0
// when none did.
unsigned long OpenByClick(pid_t pid, unsigned long in, int x, int y) {
  const Geometry g = Settled(in);
  if (!g.found) return 0;
  const std::vector<unsigned long> before = ShownWindows(pid);
  Click(g, x, y);
  return NewWindow(pid, before);
}

// A fixture that installs one program (the test's parameter) in a private program directory
// under a window manager of its own; the inner part of an outer run.
class ProgramOnDesktop : public ::testing::TestWithParam<Kind> {
 protected:
  explicit ProgramOnDesktop(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
    wm_ = StartWindowManager({}, true);
    ASSERT_GT(wm_, 0) << "openbox did not start";
    install_ = std::make_unique<Install>(name_, std::vector<std::string>{kind().exe}, kind().ini);
    ASSERT_EQ(install_->Error(), "");
  }
  void TearDown() override {
    install_.reset();
    if (wm_ > 0) {
      kill(wm_, SIGTERM);
      waitpid(wm_, nullptr, 0);
    }
  }
  const Kind& kind() const { return GetParam(); }

  std::unique_ptr<Program> Start() {
    auto p = std::make_unique<Program>(install_->prog / kind().exe, std::vector<std::string>{}, install_->env);
    EXPECT_TRUE(p->Started());
    return p;
  }
  // The main window once the window manager has placed it and it rests there (0 when it
  // never shows).
  unsigned long MainWindow(Program& p) {
    unsigned long id = 0;
    WaitUntil([&] { return (id = WindowTitled(p.Pid(), kind().title)) != 0; }, 60000);
    return id && Settled(id).found ? id : 0;
  }
  // Ends the program with its main window's close button (the desktop has no notification
  // area): it exits with 0.
  void End(Program& p, unsigned long main) {
    const Geometry g = Settled(main);
    ASSERT_TRUE(g.found) << "the main window is not on the screen to be closed\n" << p.Output();
    Click(g, 380, 37);
    EXPECT_EQ(p.Wait(30000), 0) << "its close button did not end the program\n" << p.Output();
  }

  std::string name_;
  pid_t wm_ = -1;
  std::unique_ptr<Install> install_;
};

// One inner case of an outer run: the test <suite>.<test>/<program> of the parameterised
// suite "Programs/<suite>", on a virtual screen of this size cut into these monitors (the
// arguments of `xrandr --setmonitor`) when given.
struct InnerCase {
  std::string suite, test, program;
  std::string screen = "1280x1024x24";
  std::vector<std::string> monitors = {};
  std::string Filter() const { return "Programs/" + suite + "." + test + "/" + program; }
};

inline void PrintTo(const InnerCase& c, std::ostream* os) { *os << c.Filter(); }

// The cases: every test of each suite, for each program.
inline std::vector<InnerCase> InnerCases(const std::vector<std::pair<std::string, std::vector<std::string>>>& suites) {
  std::vector<InnerCase> cases;
  for (const auto& [suite, tests] : suites)
    for (const std::string& test : tests)
      for (const char* program : {"Stelvon", "Brimmar"}) cases.push_back({suite, test, program});
  return cases;
}

inline std::string InnerCaseName(const ::testing::TestParamInfo<InnerCase>& i) {
  return i.param.suite + "_" + i.param.test + "_" + i.param.program;
}

// Whether every test of the parameterised suites "Programs/<suite>" has its case (a test
// added without one would never run); the first one missing, empty when none is.
inline std::string CaseMissing(const std::vector<InnerCase>& cases) {
  const ::testing::UnitTest& u = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < u.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& s = *u.GetTestSuite(i);
    const std::string suite = s.name();
    if (suite.rfind("Programs/", 0) != 0) continue;
    for (int j = 0; j < s.total_test_count(); ++j) {
      const std::string name = suite + "." + s.GetTestInfo(j)->name();
      bool found = false;
      for (const InnerCase& c : cases) found = found || c.Filter() == name;
      if (!found) return name;
    }
  }
  return "";
}

// Runs one case under xvfb-run (by default with a screen large enough for both programs' windows).
inline int RunInnerCase(const InnerCase& c) { return RunInner(c.Filter(), c.screen, c.monitors); }

}  // namespace voxvfb
