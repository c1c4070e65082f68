// The set-up shared by the end-to-end tests that run the installed programs as real windows
// under a virtual X server.  Such a test runs itself again under xvfb-run (its "inner"
// part, marked by VO_XVFB_INNER=1); the inner part works in a private copy of the program
// directory (the programs copied, since their path names their directory, the rest linked,
// one settings file with tracing on), with a simulated state and a runtime directory of its
// own, and finds the windows with xwininfo and by asking the X server (VoXLook.h), and clicks
// them with xdotool.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "VoRun.h"
#include "VoXLook.h"

extern char** environ;

namespace voxvfb {

namespace fs = std::filesystem;

// The first of the tools that is not installed, empty when all are.
inline std::string MissingTool(std::initializer_list<const char*> tools) { return ::MissingProgram(tools); }

// What a shell command writes to its standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Polls until done (true) or the time is up (done's last answer).
inline bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// Runs a command with this environment to its end; its exit code, -1 when it did not run.
inline int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This test program's path.
inline std::string Self() {
  std::error_code ec;
  return fs::canonical("/proc/self/exe", ec).string();
}

// Runs this test program again under xvfb-run with the GoogleTest filter and VO_XVFB_INNER=1,
// on a screen cut into these monitors when given (XvfbRunArgs); the inner run's exit code.
inline int RunInner(const std::string& filter, const std::string& screen = "1280x800x24",
                    const std::vector<std::string>& monitors = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back("VO_XVFB_INNER=1");
  std::vector<std::string> args = XvfbRunArgs(screen, monitors);
  args.insert(args.end(), {Self(), "--gtest_filter=" + filter});
  return Spawn(args, env);
}

inline bool Inner() { return getenv("VO_XVFB_INNER") != nullptr; }

// A private installation of the program directory (VO_BIN_DIR) for one inner run.
class Install {
 public:
  // Copies the named programs, links everything else and writes the settings file `ini`
  // with tracing on (DebugMode=3).  Error() tells what failed.
  Install(const std::string& name, const std::vector<std::string>& programs, const std::string& ini) {
    const char* bin = getenv("VO_BIN_DIR");
    if (!bin) {
      error_ = "VO_BIN_DIR is not set";
      return;
    }
    const fs::path binDir = bin;
    std::string tmpl = (fs::temp_directory_path() / ("vo-" + name + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) {
      error_ = "no temporary directory";
      return;
    }
    root = tmpl;
    prog = root / "prog";
    state = root / "state";
    run = root / "run";
    for (const fs::path& d : {prog, state, run}) fs::create_directories(d);
    fs::permissions(run, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(binDir)) {
      const std::string file = entry.path().filename().string();
      bool copy = false;
      for (const std::string& p : programs) copy = copy || file == p;
      if (copy) fs::copy_file(entry.path(), prog / file);
      else if (file != ini) fs::create_symlink(entry.path(), prog / file);
    }
    std::string settings = FileText(binDir / ini);
    const size_t debug = settings.find("DebugMode=0");
    if (debug == std::string::npos) {
      error_ = ini + " has no DebugMode=0";
      return;
    }
    settings.replace(debug, 11, "DebugMode=3");
    std::ofstream(prog / ini) << settings;
    // The programs' environment: this one without the test's own settings, on the X server.
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      bool drop = false;
      for (const char* key : {"VO_TEST=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", "VOSIM_STATE_DIR=", "VO_XVFB_INNER=",
                              "VOSIM_SCENARIO="})
        drop = drop || v.rfind(key, 0) == 0;
      if (!drop) env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("VOSIM_STATE_DIR=" + state.string());
    env.push_back("XDG_RUNTIME_DIR=" + run.string());
  }
  ~Install() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

  const std::string& Error() const { return error_; }

  fs::path root, prog, state, run;
  std::vector<std::string> env;

 private:
  std::string error_;
};

struct Geometry {
  bool found = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// The place on the screen (the outer upper-left corner, with its border) and the size of the X
// window with this id, as the X server has them; found only while it is shown (viewable).
// Everything -1 when the window does not exist or there is no X server.
inline Geometry GeometryOf(unsigned long id) {
  const std::optional<xlook::Place> p = xlook::PlaceOf(id);
  if (!p) return {false, -1, -1, -1, -1};
  Geometry g;
  g.x = p->x;
  g.y = p->y;
  g.width = p->width;
  g.height = p->height;
  g.found = g.width > 0 && g.height > 0 && p->viewable;
  return g;
}

// The window's WM_STATE ("Normal", "Iconic", "Withdrawn"), empty when the window manager has
// set none.
inline std::string WmState(unsigned long id) {
  const std::optional<xlook::Property> p = xlook::PropertyOf(id, "WM_STATE");
  if (!p || p->values.empty()) return "";
  switch (p->values[0]) {
    case 0: return "Withdrawn";
    case 1: return "Normal";
    case 3: return "Iconic";
    default: return "";
  }
}

// What is wrong with windows docked to a main window, as the X server has them (empty when
// nothing is): each must lie whole inside one of the work areas, touch along a side (or, on a
// screen too small for all, lie over part of) the main window or a docked window that does so
// in its turn, and lie wholly over neither the main window nor another docked window.
inline std::string DockedAmiss(const Geometry& main, const std::vector<std::pair<std::string, Geometry>>& docked,
                               const std::vector<Geometry>& areas) {
  const auto place = [](const Geometry& g) {
    return std::to_string(g.x) + ", " + std::to_string(g.y) + " (" + std::to_string(g.width) + " x " +
           std::to_string(g.height) + ")";
  };
  const auto touch = [](const Geometry& g, const Geometry& m) {
    const bool across = g.x < m.x + m.width && m.x < g.x + g.width;
    const bool along = g.y < m.y + m.height && m.y < g.y + g.height;
    return (across && (g.y == m.y + m.height || g.y + g.height == m.y)) ||
           (along && (g.x == m.x + m.width || g.x + g.width == m.x)) || (across && along);
  };
  const auto over = [](const Geometry& g, const Geometry& o) {
    return g.x <= o.x && g.y <= o.y && o.x + o.width <= g.x + g.width && o.y + o.height <= g.y + g.height;
  };
  // The windows in the chain from the main window.
  std::vector<bool> linked(docked.size(), false);
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < docked.size(); ++i) {
      if (linked[i] || !docked[i].second.found) continue;
      bool t = touch(docked[i].second, main);
      for (size_t k = 0; k < docked.size() && !t; ++k) t = linked[k] && touch(docked[i].second, docked[k].second);
      if (t) linked[i] = grew = true;
    }
  }
  std::string wrong;
  for (size_t i = 0; i < docked.size(); ++i) {
    const auto& [name, g] = docked[i];
    bool inside = false;
    for (const Geometry& a : areas)
      inside = inside || (g.x >= a.x && g.y >= a.y && g.x + g.width <= a.x + a.width && g.y + g.height <= a.y + a.height);
    std::string covers = over(g, main) ? " over the main window" : "";
    for (size_t k = 0; k < docked.size(); ++k)
      if (k != i && docked[k].second.found && over(g, docked[k].second) && (k > i || !over(docked[k].second, g)))
        covers += " wholly over " + docked[k].first;
    if (!g.found) wrong += " " + name + " not shown";
    else if (!inside || !linked[i] || !covers.empty())
      wrong += " " + name + " at " + place(g) + (inside ? "" : " off the work areas") +
               (linked[i] ? "" : " apart from the others") + covers + ";";
  }
  return wrong.empty() ? wrong : "the main window is at " + place(main) + ":" + wrong;
}

// The place of the shown top-level window with exactly this caption; with width and height
// given, only a window of that size counts.
inline Geometry Window(const std::string& caption, int width = 0, int height = 0) {
  const std::string tree = Shell("xwininfo -root -tree");
  const std::string needle = "\"" + caption + "\": (";
  for (size_t at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) {
    size_t line = tree.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    const Geometry g = GeometryOf(strtoul(tree.c_str() + line, nullptr, 16));
    if (g.found && (width == 0 || g.width == width) && (height == 0 || g.height == height)) return g;
  }
  return {};
}

// Waits for the window (see Window) to be shown.
inline Geometry WaitForWindow(const std::string& caption, int width = 0, int height = 0, int ms = 30000) {
  Geometry g;
  WaitUntil([&] { return (g = Window(caption, width, height)).found; }, ms);
  return g;
}

// Clicks (count times, as a double click for 2) at a point of the window.
inline void Click(const Geometry& window, int x, int y, int count = 1) {
  Shell("xdotool mousemove " + std::to_string(window.x + x) + " " + std::to_string(window.y + y) + " click --repeat " +
        std::to_string(count) + " --delay 80 1");
}

}  // namespace voxvfb
