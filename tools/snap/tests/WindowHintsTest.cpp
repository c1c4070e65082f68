// What the window manager makes of the client's windows (openbox under a virtual X server):
// dialogs without a maximise box get no maximise (nor resizing) from it, a window without a
// caption of its own is named by the application's title (never the program's file name), and
// two windows without a place of their own open neither at the screen's corner nor on top of
// each other.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "VoXvfb.h"

using namespace voxvfb;

namespace {

// The window manager's allowed actions for the shown window with this caption and size.
std::string AllowedActions(const std::string& caption, int width, int height) {
  const std::string tree = Shell("xwininfo -root -tree");
  const std::string needle = "\"" + caption + "\": (";
  for (size_t at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) {
    size_t line = tree.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    const unsigned long id = strtoul(tree.c_str() + line, nullptr, 16);
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "+";
    const size_t eol = tree.find('\n', at);
    if (tree.substr(at, eol - at).find(size) == std::string::npos) continue;
    return Shell("xprop -id " + std::to_string(id) + " _NET_WM_ALLOWED_ACTIONS");
  }
  return "";
}

// Starts a program with this environment without waiting for it; its process id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Whether the child has ended (and is reaped), waiting up to ms.
bool Ended(pid_t pid, int ms) {
  return WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, ms);
}

// The lines of the window tree that name the program's windows (for a failure message).
std::string ProgramWindows() {
  std::istringstream tree(Shell("xwininfo -root -tree"));
  std::string lines;
  for (std::string line; std::getline(tree, line);)
    if (line.find("\"Stelvon.exe\"") != std::string::npos) lines += line + "\n";
  return lines;
}

// Stops a started child (SIGTERM) and waits for its end, at the latest when the test leaves.
class StopAtEnd {
 public:
  explicit StopAtEnd(pid_t pid) : pid_(pid) {}
  ~StopAtEnd() { Stop(); }
  // Whether it ended within a minute.
  bool Stop() {
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    const bool ended = Ended(pid_, 60000);
    pid_ = -1;
    return ended;
  }

 private:
  pid_t pid_;
};

}  // namespace

TEST(WindowHints, DialogsPlacesAndTitlesUnderAWindowManager) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("WindowHintsInner.*"), 0) << "the inner run failed (its output is above)";
}

TEST(WindowHintsInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Install install("window-hints", {"Stelvon.exe"}, "Stelvon.ini");
  ASSERT_EQ(install.Error(), "");
  // The window manager, until the end of the run.
  const pid_t wm = StartWindowManager(install.env);
  ASSERT_GT(wm, 0) << "openbox did not start";
  StopAtEnd wmStop(wm);
  // The windows stay shown (snap's settling time) until the test has looked at them and stops
  // snap, which stops the program: on a loaded machine each look at the window tree can take a
  // second.
  const std::string snap = std::string(getenv("VO_BIN_DIR")) + "/snap";
  const std::string out = (install.root / "snap").string();
  // Wi-Fi Direct is on: with it off, the program closes the Wi-Fi Direct wizard (shown here
  // without a task of its own) at its next adapter check, a second or two after it is shown.
  std::ofstream(install.state / "vowlapi.state") << "[State]\nVersion=1\nWiFiDirectFlag=1\n";
  const pid_t program = Start({snap, "--x11", "--state", install.state.string(), "--settle", "300000", "--timeout",
                               "400", "--delay", "300", "--out", out, "Stelvon", "TFormExtendedAPIdPwd", "TFormNadirel",
                               "TFormAdvanced", "TForm80211nSetting", "TFormMFPTest", "TFormWiFiDirectSetting"},
                              install.env);
  ASSERT_GT(program, 0);
  StopAtEnd programStop(program);

  // Every window is looked at while all of them are shown: first all are waited for, then
  // what the window manager made of each is read.
  Geometry credentials, sharing, wizard, ht, mfp;
  ASSERT_TRUE(WaitUntil([&] {
    for (auto& [g, caption, w, h] : {std::tuple<Geometry&, const char*, int, int>{credentials, "Wireless Client Utility", 391, 148},
                                     {sharing, "Internet Connection Sharing", 387, 213},
                                     {wizard, "Wireless Client Utility", 400, 218},
                                     {ht, "802.11n Setting", 400, 380},
                                     {mfp, "MFP Test", 400, 380}})
      if (!g.found && !(g = Window(caption, w, h)).found) return false;
    return true;
  }, 60000)) << "credentials " << credentials.found << ", sharing " << sharing.found << ", wizard " << wizard.found
             << ", 802.11n " << ht.found << ", MFP " << mfp.found << "; the program's windows:\n"
             << ProgramWindows();

  // A window is looked at once the window manager has taken it on (placed it and given it its
  // allowed actions): found just after it maps, it may still stand where the program put it.
  ASSERT_TRUE(WaitUntil([] {
    for (const auto& [caption, w, h] : {std::tuple<const char*, int, int>{"Wireless Client Utility", 391, 148},
                                        {"Internet Connection Sharing", 387, 213},
                                        {"802.11n Setting", 400, 380},
                                        {"MFP Test", 400, 380}})
      if (AllowedActions(caption, w, h).find("_NET_WM_ALLOWED_ACTIONS(ATOM) =") == std::string::npos) return false;
    return true;
  }, 60000)) << "the window manager did not take on every window";
  ht = Window("802.11n Setting", 400, 380);
  mfp = Window("MFP Test", 400, 380);
  ASSERT_TRUE(ht.found && mfp.found);

  // The credentials dialog (no maximise box) and the adapter chooser (single border): neither
  // maximised nor resized by the window manager.
  for (const auto& [caption, w, h] : {std::tuple<std::string, int, int>{"Wireless Client Utility", 391, 148},
                                      {"Internet Connection Sharing", 387, 213}}) {
    const std::string actions = AllowedActions(caption, w, h);
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << caption << ": " << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << caption << ": " << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << caption << ": " << actions;
  }
  // The Wi-Fi Direct wizard has no caption of its own: it is named by the application (found
  // above), never by the program's file name.
  EXPECT_FALSE(Window("Stelvon.exe", 400, 218).found);
  // The 802.11n and management-frame-protection windows have no place of their own.
  EXPECT_FALSE(ht.x == 0 && ht.y == 0) << "802.11n at the corner";
  EXPECT_FALSE(mfp.x == 0 && mfp.y == 0) << "MFP at the corner";
  EXPECT_FALSE(ht.x == mfp.x && ht.y == mfp.y) << "one on top of the other at " << ht.x << "," << ht.y;

  EXPECT_TRUE(programStop.Stop()) << "the program did not end";
}
