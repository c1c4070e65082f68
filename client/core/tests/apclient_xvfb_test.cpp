// End to end under a virtual X server with a window manager: the switch to the access-point
// client mode as a user makes it.  The client starts connected to the built-in home network;
// the tray menu (opened by the tray icon's right click, posted as the notification area
// would, the item chosen with the keyboard) asks for the soft-AP credentials.  Return in
// the dialog runs the same check as the OK button (an empty key is refused with a message,
// whose own OK takes Return), and with a good key stores it and goes on.  The mode is
// switched, the hosted network runs, and the station link stays up: no link-down event
// reaches the client in the seconds after, and the main window still names the network when
// the view writes its control list, which the test asks for at the end (SIGUSR1).
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when
// xvfb-run, xwininfo, xdotool, xprop or openbox is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "VoProgram.h"
#include "VoXvfb.h"
#include "windows.h"

namespace {

using namespace voxvfb;

constexpr const char* kTitle = "Wireless Client Utility";  // every window of the client here

// The operation mode in the state file, -1 when there is none.
int StoredMode(const fs::path& state) {
  const std::string text = FileText(state / "vowlapi.state");
  const size_t at = text.find("OpMode=");
  return at == std::string::npos ? -1 : atoi(text.c_str() + at + 7);
}

// The line of the control list for the control with this name ("" when there is none).
std::string Row(const std::string& list, const std::string& name) {
  const std::regex row("(^|\n) *" + name + " [^\n]*");
  std::smatch m;
  return std::regex_search(list, m, row) ? m.str() : "";
}

// openbox for the inner run, ended with the object.
struct WindowManager {
  pid_t pid = StartWindowManager({}, true);
  ~WindowManager() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

// The program's mapped windows.
std::vector<unsigned long> ShownWindows(pid_t pid) {
  std::vector<unsigned long> ids;
  std::stringstream s(Shell("xdotool search --onlyvisible --pid " + std::to_string(pid)));
  for (unsigned long id; s >> id;) ids.push_back(id);
  return ids;
}

void Keys(const std::vector<std::string>& keys) {
  std::string line = "xdotool key --delay 150";
  for (const std::string& k : keys) line += " " + k;
  Shell(line);
}

}  // namespace

TEST(ApClientXvfb, ReturnTakesTheKeyAndTheStationLinkStaysUp) {
  if (Inner() || getenv("VO_APCLIENT_POST")) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xwininfo", "xdotool", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("ApClientXvfbInner.*"), 0) << "the inner run failed (its output is above)";
}

// Posts the tray icon's right click to the client's main window (run with the program's
// environment, so that it finds the window).
TEST(ApClientPost, TrayRightClick) {
  if (!getenv("VO_APCLIENT_POST")) GTEST_SKIP() << "helper of the inner run";
  HWND h = FindWindowA("TFormMain", kTitle);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(PostMessageA(h, WM_USER + 100, 4, WM_RBUTTONUP));
}

TEST(ApClientXvfbInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  WindowManager wm;
  ASSERT_TRUE(wm.pid > 0) << "the window manager did not start";
  Install install("apclient-xvfb", {"Stelvon.exe", "RaZiza.exe"}, "Stelvon.ini");
  ASSERT_EQ(install.Error(), "");
  const fs::path list = install.root / "TFormMain.txt";
  // The view writes the main window's control list and ends the program when the test sends
  // SIGUSR1, after the checks below.
  std::vector<std::string> env = install.env;
  env.push_back("VO_QT_SNAP_FORMS=TFormMain");
  env.push_back("VO_QT_SNAP_DIR=" + install.root.string());
  env.push_back("VO_QT_SNAP_DELAY_MS=1000");
  env.push_back("VO_QT_SNAP_ON_SIGNAL=1");
  Program stelvon(install.prog / "Stelvon.exe", {}, env);
  ASSERT_TRUE(stelvon.Started());
  ASSERT_TRUE(stelvon.WaitFor("main window shown", 60000)) << stelvon.Output();
  ASSERT_TRUE(stelvon.WaitFor(">>RS_CBS_AU_STATUS_MEDIA_CONNECT<<", 30000)) << "connected at the start\n"
                                                                          << stelvon.Output();

  // 1. The tray menu's switch to the access-point client mode opens the credentials dialog.
  std::vector<std::string> postEnv = install.env;
  postEnv.push_back("VO_APCLIENT_POST=1");
  Geometry dialog;
  for (int attempt = 0; attempt < 5 && !dialog.found; ++attempt) {
    // The keys go to the menu once it is on the screen: a window of the program's own that
    // was not shown before.
    const std::vector<unsigned long> before = ShownWindows(stelvon.Pid());
    ASSERT_EQ(Spawn({Self(), "--gtest_filter=ApClientPost.*"}, postEnv), 0);
    const bool menu = WaitUntil([&] {
      for (unsigned long id : ShownWindows(stelvon.Pid()))
        if (std::find(before.begin(), before.end(), id) == before.end()) return true;
      return false;
    }, 10000);
    if (!menu) continue;
    Keys({"Down", "Down", "Return"});  // the menu's second item, after "Launch"
    dialog = WaitForWindow(kTitle, 391, 148, 5000);
    if (!dialog.found) Keys({"Escape"});
  }
  ASSERT_TRUE(dialog.found) << stelvon.Output();
  ASSERT_TRUE(stelvon.WaitFor("--> TFormMain::OnTraySwitchAPClientMode")) << stelvon.Output();

  // 2. Return with the key edit empty: the dialog's check refuses it with a message; Return
  // there closes the message, and the dialog stays.  The key edit lies at 130, 76 (240 x 21).
  Click(dialog, 250, 86);
  Keys({"Return"});
  Geometry message = WaitForWindow(kTitle, 314, 121, 10000);
  ASSERT_TRUE(message.found) << "Return ran no check\n" << stelvon.Output();
  Keys({"Return"});
  EXPECT_TRUE(WaitUntil([&] { return !Window(kTitle, 314, 121).found; }, 10000)) << "Return closed the message";
  EXPECT_TRUE(Window(kTitle, 391, 148).found) << "the dialog stays open after a refused key";
  EXPECT_EQ(StoredMode(install.state), 0);

  // 3. A good key and Return: stored, the dialog closes and the switch goes on.
  Click(dialog, 250, 86);
  Shell("xdotool type --delay 60 corvane-softap");
  const size_t switched = stelvon.Output().size();
  Keys({"Return"});
  EXPECT_TRUE(WaitUntil([&] { return !Window(kTitle, 391, 148).found; }, 10000)) << "Return closed the dialog";
  ASSERT_TRUE(stelvon.WaitFor("VOWL_WriteExtAPConfig return 1", 10000)) << stelvon.Output();
  ASSERT_TRUE(WaitUntil([&] { return StoredMode(install.state) == 2; }, 10000)) << stelvon.Output();
  const std::string state = FileText(install.state / "vowlapi.state");
  EXPECT_NE(state.find("HostedNetwork="), std::string::npos) << "the hosted network runs\n" << state;

  // 4. The station link stays up: no link-down event in the seconds after the switch.
  const auto linkDown = [&] {
    return stelvon.Output().find(">>RS_CBS_AU_STATUS_LINK_DOWN<<", switched) != std::string::npos ||
           stelvon.Output().find(">>RS_CBS_AU_STATUS_MEDIA_DISCONNECT<<", switched) != std::string::npos;
  };
  EXPECT_FALSE(WaitUntil(linkDown, 8000)) << stelvon.Output().substr(switched);

  // The control list, and the end.
  ASSERT_EQ(kill(stelvon.Pid(), SIGUSR1), 0);
  EXPECT_EQ(stelvon.Wait(30000), 0) << stelvon.Output();
  EXPECT_FALSE(linkDown()) << stelvon.Output().substr(switched);
  EXPECT_EQ(StoredMode(install.state), 2);
  const std::string controls = FileText(list);
  EXPECT_NE(Row(controls, "lblSSID").find("text=\"CorvaneHome\""), std::string::npos) << controls;
}
