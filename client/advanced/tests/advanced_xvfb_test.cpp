// End to end under a virtual X server: the installed client starts, a click on the main
// window's Advanced button opens the advanced-settings window beside the main window, and
// its tab strip holds the tabs the shipped settings ask for.
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when
// xvfb-run, xwininfo or xdotool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VoProgram.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

std::string g_self;

bool OnPath(const char* name) {
  const char* path = getenv("PATH");
  std::stringstream rest(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(rest, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct Geometry {
  bool found = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// The place of the shown top-level window with exactly this caption.
Geometry Window(const std::string& caption) {
  Geometry g;
  const std::string tree = Shell("xwininfo -root -tree 2>/dev/null");
  const size_t at = tree.find("\"" + caption + "\": (");
  if (at == std::string::npos) return g;
  size_t line = tree.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  const unsigned long id = strtoul(tree.c_str() + line, nullptr, 16);
  const std::string info = Shell("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
  auto value = [&info](const char* key) {
    size_t p = info.find(key);
    return p == std::string::npos ? -1 : atoi(info.c_str() + p + strlen(key));
  };
  g.x = value("Absolute upper-left X:");
  g.y = value("Absolute upper-left Y:");
  g.width = value("Width:");
  g.height = value("Height:");
  g.found = g.width > 0 && g.height > 0 && info.find("IsViewable") != std::string::npos;
  return g;
}

// The rest of the line of the output that holds the text.
std::string LineAfter(const std::string& output, const std::string& text) {
  size_t p = output.find(text);
  if (p == std::string::npos) return "";
  p += text.size();
  return output.substr(p, output.find('\n', p) - p);
}

}  // namespace

TEST(AdvancedXvfb, AdvancedWindowOpensBesideTheMainWindow) {
  if (getenv("VO_XVFB_INNER")) GTEST_SKIP() << "inner run";
  if (!OnPath("xvfb-run") || !OnPath("xwininfo") || !OnPath("xdotool"))
    GTEST_SKIP() << "xvfb-run, xwininfo or xdotool is not installed; skipped";
  std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x800x24", g_self,
                                "--gtest_filter=AdvancedXvfbInner.*"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("VO_XVFB_INNER", "1", 1);
  pid_t pid;
  int rc = posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), environ);
  unsetenv("VO_XVFB_INNER");
  ASSERT_EQ(rc, 0) << strerror(rc);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the inner run failed (its output is above)";
}

TEST(AdvancedXvfbInner, Run) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  const char* bin = getenv("VO_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const fs::path binDir = bin;
  char tmpl[] = "/tmp/vo-advanced-xvfb-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl, prog = root / "prog", state = root / "state", run = root / "run";
  for (const fs::path& d : {prog, state, run}) fs::create_directories(d);
  fs::permissions(run, fs::perms::owner_all);
  // The program is copied (its path names its directory), the rest linked; the shipped
  // settings with tracing on.
  for (const auto& entry : fs::directory_iterator(binDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "Stelvon.exe") fs::copy_file(entry.path(), prog / name);
    else if (name != "Stelvon.ini") fs::create_symlink(entry.path(), prog / name);
  }
  std::stringstream ini;
  ini << std::ifstream(binDir / "Stelvon.ini").rdbuf();
  std::string settings = ini.str();
  const size_t debug = settings.find("DebugMode=0");
  ASSERT_NE(debug, std::string::npos);
  settings.replace(debug, 11, "DebugMode=3");
  std::ofstream(prog / "Stelvon.ini") << settings;

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("VO_TEST=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0 ||
        v.rfind("VOSIM_STATE_DIR=", 0) == 0 || v.rfind("VO_XVFB_INNER=", 0) == 0 || v.rfind("VOSIM_SCENARIO=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("VOSIM_STATE_DIR=" + state.string());
  env.push_back("XDG_RUNTIME_DIR=" + run.string());
  {
    Program stelvon(prog / "Stelvon.exe", {}, env);
    ASSERT_TRUE(stelvon.Started());
    Geometry main;
    for (int i = 0; i < 300 && !main.found; ++i) {
      main = Window("Wireless Client Utility");
      if (!main.found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(main.found) << stelvon.Output();
    ASSERT_TRUE(stelvon.WaitFor("main window shown")) << stelvon.Output();

    // The Advanced button lies at 286, 25 of the main window and is 25 pixels square.
    Geometry advanced;
    for (int i = 0; i < 10 && !advanced.found; ++i) {
      Shell("xdotool mousemove " + std::to_string(main.x + 298) + " " + std::to_string(main.y + 37) + " click 1");
      for (int k = 0; k < 20 && !advanced.found; ++k) {
        advanced = Window("Advanced");
        if (!advanced.found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    ASSERT_TRUE(advanced.found) << stelvon.Output();
    EXPECT_EQ(advanced.x + advanced.width, main.x);
    EXPECT_EQ(advanced.y, main.y);
    EXPECT_EQ(advanced.height, 380);
    // The shipped settings on the built-in adapter: wireless, certificates, Wi-Fi Direct.
    ASSERT_TRUE(stelvon.WaitFor("TFormAdvanced::FormShow: tab strip")) << stelvon.Output();
    EXPECT_EQ(LineAfter(stelvon.Output(), "TFormAdvanced::FormShow: tab strip"), " 1@8 2@32 6@56");
  }
  fs::remove_all(root);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  g_self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  return RUN_ALL_TESTS();
}
