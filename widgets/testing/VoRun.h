// Running outside programs from the end-to-end tests: whether a tool is installed, a shell
// command run to its end with its output and exit code, and a window manager.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// An executable of that name is on PATH.
inline bool OnPath(const std::string& name) {
  std::stringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// The first of the programs that is not on PATH, empty when all are.
inline std::string MissingProgram(std::initializer_list<const char*> programs) {
  for (const char* p : programs)
    if (!OnPath(p)) return p;
  return "";
}

// In a test's body: skips the test when one of the programs is not installed, naming it.
// Where every program scripts/setup installs is there by rule (VO_PROGRAMS_REQUIRED set, by
// scripts/tests/setup_programs.sh), fails it instead: that run cannot pass by skipping.
#define VO_SKIP_UNLESS_INSTALLED(...)                                                     \
  do {                                                                                    \
    const std::string voMissing = MissingProgram({__VA_ARGS__});                          \
    if (voMissing.empty()) break;                                                         \
    if (getenv("VO_PROGRAMS_REQUIRED"))                                                   \
      FAIL() << voMissing << " is not installed, and this run needs every program "       \
             << "scripts/setup installs";                                                 \
    GTEST_SKIP() << voMissing << " is not installed (scripts/setup installs it); skipped"; \
  } while (0)

// Runs a shell command; its output (with errors) and exit code.
inline std::string RunCommand(const std::string& cmd, int* code) {
  std::string out;
  if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return out;
}

// A file's whole text ("" when it cannot be read).
inline std::string FileText(const std::filesystem::path& p) {
  std::stringstream s;
  s << std::ifstream(p).rdbuf();
  return s.str();
}

// xvfb-run and its arguments for a virtual screen: -a looks upwards for a free display from a
// number of this process's own instead of 99, so that tests started at the same moment (CTest
// runs them side by side) do not race for one display.  With monitors (each the arguments of
// `xrandr --setmonitor`: name, geometry, output), the screen is cut into those monitors before
// the command that follows these arguments runs, and the server keeps them when its last
// client leaves (-noreset; it would forget them otherwise).
inline std::vector<std::string> XvfbRunArgs(const std::string& screen, const std::vector<std::string>& monitors = {}) {
  std::vector<std::string> args{"xvfb-run", "-a", "-n", std::to_string(1000 + getpid() % 2000), "-s",
                                "-screen 0 " + screen + (monitors.empty() ? "" : " -noreset")};
  if (monitors.empty()) return args;
  std::string set;
  for (const std::string& m : monitors) set += "xrandr --setmonitor " + m + " && ";
  args.insert(args.end(), {"sh", "-c", set + "exec \"$0\" \"$@\""});
  return args;
}

// The system's openbox configuration with one change: openbox keeps its key bindings when the
// keyboard map changes.  The first synthetic key on a display moves the server's keyboard onto
// the test-input device and every client hears that the map changed; openbox would then drop and
// take again all its bindings, and a key arriving meanwhile (the F4 of an Alt+F4 sent at once)
// would pass it by.  The map stays the same, so nothing is lost by keeping the bindings.  The
// file's path (removed when the process ends), empty when the system has no configuration.
inline std::string WindowManagerConfig() {
  struct File {
    std::filesystem::path dir;
    std::string path;
    File() {
      std::string rc = FileText("/etc/xdg/openbox/rc.xml");
      const std::string keyboard = "<keyboard>";
      const size_t at = rc.find(keyboard);
      char tmpl[] = "/tmp/vo-openbox-XXXXXX";
      if (at == std::string::npos || !mkdtemp(tmpl)) return;
      dir = tmpl;
      rc.insert(at + keyboard.size(), "\n  <rebindOnMappingNotify>no</rebindOnMappingNotify>");
      std::ofstream out(dir / "rc.xml");
      if (out << rc && out.flush()) path = (dir / "rc.xml").string();
    }
    ~File() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  };
  static const File file;
  return file.path;
}

// Starts openbox on the display DISPLAY names, with this environment (empty: the process's
// own), its output dropped when quiet, and waits until it names itself on the root window.  On
// a loaded machine a first start can fail to open the display: a second one is tried.  Its
// process id, or -1 when it never came up.
inline pid_t StartWindowManager(const std::vector<std::string>& env = {}, bool quiet = false) {
  auto up = [] {
    int rc = -1;
    return RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK", &rc).find("window id") != std::string::npos;
  };
  std::vector<std::string> e = env;
  if (e.empty())
    for (char** v = environ; *v; ++v) e.push_back(*v);
  std::vector<char*> envp;
  for (std::string& v : e) envp.push_back(v.data());
  envp.push_back(nullptr);
  char prog[] = "openbox";
  char option[] = "--config-file";
  std::string config = WindowManagerConfig();
  char* argv[] = {prog, config.empty() ? nullptr : option, config.data(), nullptr};
  for (int attempt = 0; attempt < 2; ++attempt) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (quiet) {
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, prog, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    bool ended = false;
    for (int waited = 0; waited < 30000 && !ended; waited += 100) {
      if (up()) return pid;
      ended = waitpid(pid, nullptr, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  return -1;
}
