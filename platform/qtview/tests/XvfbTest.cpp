// End to end under a virtual X server: a program starts from the program directory, its
// main window appears as a top-level X window with its caption, a screenshot of it is not
// blank, and ending the program leaves no process behind.  It runs without a window manager
// and again under one (openbox): the skinned main window then stays frameless, and the
// manager may neither resize nor maximise it.
//
// The test runs itself again under xvfb-run ("inner" part); without xvfb-run it is skipped.
#include <gtest/gtest.h>

#include "VoRun.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string g_self;

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Waits for a child; false when it did not end in time.
bool WaitFor(pid_t pid, int* status, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string WindowTree() {
  std::string out;
  if (FILE* p = popen("xwininfo -root -tree 2>/dev/null", "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The X window id of the top-level window with exactly this caption, or 0.
unsigned long FindXWindow(const std::string& caption) {
  std::string tree = WindowTree();
  std::string needle = "\"" + caption + "\": (";
  size_t at = tree.find(needle);
  if (at == std::string::npos) return 0;
  size_t line = tree.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  return strtoul(tree.c_str() + line, nullptr, 16);
}

// Output of a command (no shell is involved in what we pass: fixed arguments only).
std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool Blank(const QImage& img) {
  std::set<QRgb> colours;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      colours.insert(img.pixel(x, y));
      if (colours.size() >= 4) return false;
    }
  return true;
}

}  // namespace

// The inner run under xvfb-run; wm names the window manager to start first (or empty).
void RunInner(const char* wm) {
  std::vector<std::string> args = XvfbRunArgs("1280x800x24");
  args.insert(args.end(), {g_self, "--gtest_filter=XvfbInner.*"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("VO_XVFB_INNER", "1", 1);
  setenv("VO_XVFB_WM", wm, 1);
  pid_t pid;
  int rc = posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), environ);
  unsetenv("VO_XVFB_INNER");
  unsetenv("VO_XVFB_WM");
  ASSERT_EQ(rc, 0) << strerror(rc);
  int status = 0;
  if (!WaitFor(pid, &status, 120)) {
    kill(pid, SIGTERM);
    WaitFor(pid, &status, 10);
    FAIL() << "the run under xvfb-run did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the inner run failed (its output is above)";
}

TEST(Xvfb, ProgramShowsItsMainWindowAndEndsCleanly) {
  if (getenv("VO_XVFB_INNER")) GTEST_SKIP() << "inner run";
  VO_SKIP_UNLESS_INSTALLED("xvfb-run", "xwininfo");
  RunInner("");
}

TEST(Xvfb, UnderAWindowManagerTheSkinnedWindowStaysFrameless) {
  if (getenv("VO_XVFB_INNER")) GTEST_SKIP() << "inner run";
  VO_SKIP_UNLESS_INSTALLED("xvfb-run", "xwininfo", "xprop", "openbox");
  RunInner("openbox");
}

TEST(XvfbInner, MainWindowAppearsAndProgramEnds) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  const char* binDir = getenv("VO_BIN_DIR");
  ASSERT_NE(binDir, nullptr);
  std::string dir = binDir;
  // Stelvon once the build presents it with the view; the demonstration program until then.
  const char* chosen = getenv("VO_XVFB_PROGRAM");
  std::string program = dir + "/QtDemo.exe", caption = "Corvane Qt Demo";
  if (chosen && std::string(chosen) == "Stelvon.exe") {
    program = dir + "/Stelvon.exe";
    caption = "Wireless Client Utility";  // the main window's caption from the language file
  }
  ASSERT_TRUE(IsFile(program)) << program;
  printf("starting %s\n", program.c_str());

  // A user's environment, with state and runtime folders of its own.
  char stateDir[] = "/tmp/vo-xvfb-state-XXXXXX";
  char runDir[] = "/tmp/vo-xvfb-run-XXXXXX";
  ASSERT_TRUE(mkdtemp(stateDir) && mkdtemp(runDir));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("VO_TEST=", 0) == 0 || v.rfind("VO_RUNTIME_DIR=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
        v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("VOSIM_STATE_DIR=", 0) == 0 || v.rfind("VO_XVFB_INNER=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back(std::string("VOSIM_STATE_DIR=") + stateDir);
  env.push_back(std::string("XDG_RUNTIME_DIR=") + runDir);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{program.data(), nullptr};

  // The window manager, when asked for: it is ready once it names itself on the root window.
  pid_t wmPid = -1;
  const char* wm = getenv("VO_XVFB_WM");
  if (wm && *wm) {
    std::vector<char*> wmArgv{const_cast<char*>(wm), nullptr};
    ASSERT_EQ(posix_spawnp(&wmPid, wm, nullptr, nullptr, wmArgv.data(), envp.data()), 0);
    bool ready = false;
    for (int i = 0; i < 100 && !ready; ++i) {
      ready = Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ready) << wm << " did not start";
    printf("window manager %s is running\n", wm);
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data()), 0);
  posix_spawnattr_destroy(&attr);

  // The window appears.
  unsigned long wid = 0;
  for (int i = 0; i < 200 && !wid; ++i) {
    wid = FindXWindow(caption);
    if (!wid) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(wid, 0u) << "no top-level window \"" << caption << "\"";

  // Its picture is not blank (painting may follow the window's appearance a little later).
  if (wid) {
    QImage shot;
    for (int i = 0; i < 50; ++i) {
      shot = QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(wid)).toImage();
      if (!shot.isNull() && !Blank(shot)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 50);
    EXPECT_GT(shot.height(), 50);
    EXPECT_FALSE(Blank(shot)) << "the window's screenshot is blank";
    if (const char* keep = getenv("VO_XVFB_SHOT")) shot.save(keep);
  }

  // Under a window manager: no frame around the skinned window, and neither resizing nor
  // maximising it is offered.
  if (wid && wmPid > 0) {
    char id[32];
    snprintf(id, sizeof id, "0x%lx", wid);
    std::string extents;
    for (int i = 0; i < 50; ++i) {  // the manager sets it once it has taken the window
      extents = Capture(std::string("xprop -id ") + id + " _NET_FRAME_EXTENTS 2>/dev/null");
      if (extents.find(" = ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(extents.find("= 0, 0, 0, 0"), std::string::npos) << "the window got a frame: " << extents;
    std::string actions = Capture(std::string("xprop -id ") + id + " _NET_WM_ALLOWED_ACTIONS 2>/dev/null");
    EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
  }

  // Ending the program (as the desktop's session does) leaves nothing behind.
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = WaitFor(pid, &status, 20);
  if (!ended) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "the program did not end on SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  bool groupGone = false;
  for (int i = 0; i < 100 && !groupGone; ++i) {
    groupGone = kill(-pid, 0) != 0 && errno == ESRCH;
    if (!groupGone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(groupGone) << "processes of the program are left";
  if (!groupGone) kill(-pid, SIGKILL);
  EXPECT_EQ(FindXWindow(caption), 0u);
  if (wmPid > 0) {
    kill(wmPid, SIGTERM);
    int wmStatus;
    if (!WaitFor(wmPid, &wmStatus, 10)) {
      kill(wmPid, SIGKILL);
      waitpid(wmPid, &wmStatus, 0);
    }
  }
  std::filesystem::remove_all(stateDir);
  std::filesystem::remove_all(runDir);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  g_self = n > 0 ? std::string(buf, n) : argv[0];
  if (getenv("VO_XVFB_INNER")) {
    // The screenshot is taken through the X server the program draws on.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
  }
  return RUN_ALL_TESTS();
}
