// snap: renders windows of a program to PNG files, for reviewing what a user sees.
//
//   snap [--scenario FILE] [--out DIR] [--delay MS] [--settle MS] [--timeout S] [--state DIR]
//        [--x11] [--check] [--sweep FILE [--part I/N]] PROGRAM [FORM...] [-- PROGRAM-ARGUMENTS...]
//
// PROGRAM is a program of the program directory (the directory snap lives in), with or
// without its ".exe" ("Stelvon", "QtDemo.exe").  It runs on Qt's offscreen platform (with
// --x11 on the X server of DISPLAY, as real windows) with the
// simulated world (a scenario file when given, else the built-in one), a fresh simulated
// state and a private runtime directory, so that a copy the user runs is neither woken nor
// disturbed.  Once its message loop has run DELAY ms (default 1500) the program shows each
// FORM (a form class name such as TFormMain, or a component name; none: the main window,
// TFormMain where the program has one, else the application's main form) and
// writes it as OUT/<class name>.png, with OUT/<class name>.txt beside it: every control
// with its class, text, visibility, state and bounds, list views with their columns and rows.
// With --settle the forms are shown first and taken SETTLE ms later, so that what they do
// while shown (their timers) is in the picture.  With --check each form's display check is
// written beside them as OUT/<class name>.check (texts that do not fit, disabled controls
// that look enabled, "&&" shown; format in platform/qtview/src/QtSnapCheck.cpp).  Then the
// program ends.  Exit code 0 when
// every picture was written.  Stopped itself (SIGTERM, SIGINT), snap stops the program first.
//
// With --sweep (on the X server of DISPLAY, which needs a window manager and xdotool) no
// pictures are taken: after DELAY ms the program tries every control of every form with real
// mouse and keyboard input and writes what falls short to FILE (see the view's QtSweep.cpp).
// With --part I/N only the I-th (counted from 0) of N shares of the forms is tried, the forms
// shared out by their number of controls: N sweeps of the parts together try every form once.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

void Usage() {
  fprintf(stderr,
          "usage: snap [--scenario FILE] [--out DIR] [--delay MS] [--settle MS] [--timeout S] [--state DIR]\n"
          "            [--x11] [--check] [--sweep FILE [--part I/N]] PROGRAM [FORM...] [-- PROGRAM-ARGUMENTS...]\n");
}

std::string ProgramDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string p(buf);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Absolute(const std::string& p) {
  if (!p.empty() && p[0] == '/') return p;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return p;
  return std::string(cwd) + "/" + p;
}

// Removes a directory tree that snap made itself (no symbolic links are followed).
void RemoveTree(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string p = dir + "/" + name;
      struct stat st;
      if (lstat(p.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) RemoveTree(p);
      else unlink(p.c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

// Set when snap itself is asked to stop (SIGTERM, SIGINT): the program it runs is stopped in
// turn, so that neither outlives the other and the private directories are removed.
volatile sig_atomic_t g_stopAsked = 0;
void OnStop(int) { g_stopAsked = 1; }

std::string MakeTempDir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string t = std::string(base && *base ? base : "/tmp") + "/snap-" + tag + "-XXXXXX";
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return "";
  return buf.data();
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario, out = ".", state, sweep, part;
  int delayMs = 1500, settleMs = 0, timeoutS = 60;
  bool x11 = false, check = false;
  std::vector<std::string> positional, programArgs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        fprintf(stderr, "snap: %s needs a value\n", name);
        exit(64);
      }
      return argv[++i];
    };
    if (a == "--") {
      for (++i; i < argc; ++i) programArgs.push_back(argv[i]);
      break;
    } else if (a == "--scenario") scenario = value("--scenario");
    else if (a == "--out") out = value("--out");
    else if (a == "--state") state = value("--state");
    else if (a == "--delay") delayMs = atoi(value("--delay").c_str());
    else if (a == "--settle") settleMs = atoi(value("--settle").c_str());
    else if (a == "--x11") x11 = true;
    else if (a == "--check") check = true;
    else if (a == "--sweep") {
      sweep = value("--sweep");
      x11 = true;
    }
    else if (a == "--part") part = value("--part");
    else if (a == "--timeout") timeoutS = atoi(value("--timeout").c_str());
    else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      fprintf(stderr, "snap: unknown option %s\n", a.c_str());
      Usage();
      return 64;
    } else positional.push_back(a);
  }
  if (positional.empty()) {
    Usage();
    return 64;
  }
  if (!part.empty()) {
    const size_t slash = part.find('/');
    const std::string i = part.substr(0, slash), n = slash == std::string::npos ? "" : part.substr(slash + 1);
    const bool digits = !i.empty() && !n.empty() && i.size() < 4 && n.size() < 4 &&
                        i.find_first_not_of("0123456789") == std::string::npos &&
                        n.find_first_not_of("0123456789") == std::string::npos;
    if (sweep.empty() || !digits || atoi(n.c_str()) < 1 || atoi(i.c_str()) >= atoi(n.c_str())) {
      fprintf(stderr, "snap: --part wants I/N (0 <= I < N) and goes with --sweep\n");
      return 64;
    }
  }
  if (delayMs < 0) delayMs = 0;
  if (settleMs < 0) settleMs = 0;
  if (timeoutS <= 0) timeoutS = 60;

  // Only programs of the program directory, by plain name.
  std::string name = positional[0];
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.empty() || name[0] == '.') {
    fprintf(stderr, "snap: %s: give the name of a program in the program directory\n", name.c_str());
    return 64;
  }
  std::string dir = ProgramDir();
  std::string program = dir + "/" + name;
  if (!IsFile(program) && IsFile(program + ".exe")) program += ".exe";
  if (!IsFile(program)) {
    fprintf(stderr, "snap: no program %s in %s\n", name.c_str(), dir.c_str());
    return 66;
  }

  std::string forms;
  for (size_t i = 1; i < positional.size(); ++i) {
    if (positional[i].find(',') != std::string::npos) {
      fprintf(stderr, "snap: a form name cannot hold a comma: %s\n", positional[i].c_str());
      return 64;
    }
    forms += (forms.empty() ? "" : ",") + positional[i];
  }
  if (forms.empty()) forms = "@main";

  mkdir(out.c_str(), 0755);
  out = Absolute(out);
  if (!scenario.empty()) {
    scenario = Absolute(scenario);
    if (!IsFile(scenario)) {
      fprintf(stderr, "snap: no scenario file %s\n", scenario.c_str());
      return 66;
    }
  }
  std::string ownState, runtime = MakeTempDir("run");
  if (state.empty()) state = ownState = MakeTempDir("state");
  else state = Absolute(state);
  if (runtime.empty() || state.empty()) {
    fprintf(stderr, "snap: cannot make a temporary directory: %s\n", strerror(errno));
    return 70;
  }

  // The program's environment: ours, with the snapshot settings in place of any present.
  std::vector<std::string> env;
  const char* replaced[] = {"QT_QPA_PLATFORM=", "VO_QT_SNAP_", "VO_QT_SWEEP_", "VOSIM_SCENARIO=", "VOSIM_STATE_DIR=",
                            "XDG_RUNTIME_DIR="};
  for (char** e = environ; *e; ++e) {
    bool skip = false;
    for (const char* r : replaced) skip = skip || strncmp(*e, r, strlen(r)) == 0;
    if (!skip) env.push_back(*e);
  }
  if (x11) {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
      if (!sweep.empty())
        fprintf(stderr,
                "snap: --sweep needs an X server with a window manager and xdotool (DISPLAY is not set)\n");
      else
        fprintf(stderr, "snap: --x11 needs an X server (DISPLAY is not set)\n");
      RemoveTree(runtime);
      if (!ownState.empty()) RemoveTree(ownState);
      return 69;
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
  } else {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  env.push_back("VO_QT_SNAP_FORMS=" + forms);
  env.push_back("VO_QT_SNAP_DIR=" + out);
  env.push_back("VO_QT_SNAP_DELAY_MS=" + std::to_string(delayMs));
  env.push_back("VO_QT_SNAP_SETTLE_MS=" + std::to_string(settleMs));
  if (check) env.push_back("VO_QT_SNAP_CHECK=1");
  env.push_back("VOSIM_STATE_DIR=" + state);
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  if (!scenario.empty()) env.push_back("VOSIM_SCENARIO=" + scenario);
  if (!sweep.empty()) env.push_back("VO_QT_SWEEP_OUT=" + Absolute(sweep));
  if (!part.empty()) env.push_back("VO_QT_SWEEP_PART=" + part);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> args{program};
  for (auto& a : programArgs) args.push_back(a);
  std::vector<char*> argvp;
  for (auto& a : args) argvp.push_back(a.data());
  argvp.push_back(nullptr);

  // Caught from before the start on (the program starts with the default actions).
  struct sigaction stop{};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  for (int s : {SIGTERM, SIGINT}) sigaction(s, &stop, nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argvp.data(), envp.data());
  if (rc != 0) {
    fprintf(stderr, "snap: cannot start %s: %s\n", program.c_str(), strerror(rc));
    RemoveTree(runtime);
    if (!ownState.empty()) RemoveTree(ownState);
    return 70;
  }

  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutS);
  bool ended = false, termSent = false;
  while (!ended) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      ended = true;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    auto now = std::chrono::steady_clock::now();
    if (g_stopAsked && !termSent) deadline = now;
    if (now >= deadline) {
      if (!termSent) {
        if (g_stopAsked) fprintf(stderr, "snap: asked to stop; stopping %s\n", name.c_str());
        else fprintf(stderr, "snap: %s did not end in %d s; stopping it\n", name.c_str(), timeoutS);
        kill(pid, SIGTERM);
        termSent = true;
        deadline = now + std::chrono::seconds(5);
      } else {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ended = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RemoveTree(runtime);
  if (!ownState.empty()) RemoveTree(ownState);
  if (termSent || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "snap: %s ended with %s %d\n", name.c_str(), WIFEXITED(status) ? "exit code" : "signal",
            WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    return 1;
  }
  return 0;
}
