// Every window of both programs with a real mouse and keyboard: each program runs under its
// own virtual X server with a window manager (openbox; Stelvon twice, the second time with
// Wi-Fi Direct on), and snap's input sweep shows every
// form and every page of it, has the window manager move it (the program must hear of the
// move), and tries each visible, enabled control with X input (xdotool): the widget under
// its middle is its own (and, on a borderless window, where the program has it), an edit or
// drop-down combo takes typed text, a control with a popup menu opens it on a right-click and
// on the menu key, a push button clicks once on Return and once on Space, an image button
// once on a click, Return in an edit, combo box or list of a window with an OK button presses
// that button once.  What falls short is printed as a table of window, control and check, and
// each row is a failure.
//
// The test runs itself again under xvfb-run (the inner part, one per program, both at once);
// it is skipped when xvfb-run, openbox, xprop or xdotool is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "VoRun.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool Inner() { return getenv("VO_SWEEP_INNER") != nullptr; }

std::string Self() {
  std::error_code ec;
  return fs::canonical("/proc/self/exe", ec).string();
}

// Starts a process with our environment and these additions; its id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& extra, bool quiet = false) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<std::string> a = args;
  std::vector<char*> argv, envp;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (quiet) {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Waits for a process at most seconds; its exit code, -1 when it did not end well.
int Finish(pid_t pid, int seconds) {
  int status = 0;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
       std::chrono::steady_clock::now() < end;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  return -1;
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
       std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

struct Report {
  bool complete = false;
  int controls = 0, forms = 0;
  std::vector<std::string> rows;  // window, control, check, what: tab-separated
  std::string notes;
};

Report Read(const fs::path& file) {
  Report r;
  std::ifstream in(file);
  static const std::regex end(R"(^sweep: (\d+) controls, (\d+) forms, (\d+) rows$)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.empty()) continue;
    if (line[0] == '#') {
      r.notes += line + "\n";
    } else if (std::regex_match(line, m, end)) {
      r.complete = true;
      r.controls = std::stoi(m[1]);
      r.forms = std::stoi(m[2]);
    } else {
      r.rows.push_back(line);
    }
  }
  return r;
}

std::string Table(const std::string& program, const std::vector<std::string>& rows) {
  std::string out = "\n" + program + ": window | control | check | what happened\n";
  for (std::string row : rows) {
    for (size_t at; (at = row.find('\t')) != std::string::npos;) row.replace(at, 1, " | ");
    out += "  " + row + "\n";
  }
  return out;
}

}  // namespace

TEST(InputSweep, EveryControlOfBothProgramsTakesRealInput) {
  if (Inner()) GTEST_SKIP() << "inner run";
  for (const char* tool : {"xvfb-run", "openbox", "xprop", "xdotool"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it); skipped";
  const fs::path root = fs::temp_directory_path() / ("input-sweep-" + std::to_string(getpid()));
  fs::create_directories(root);
  // Stelvon runs twice: as it starts on a new adapter, and with Wi-Fi Direct switched on
  // (its map, whose pictures carry popup menus, is shown then).
  const struct {
    const char* name;
    const char* program;
    int forms;  // every form the program makes at its start
    const char* state;  // the simulated adapter's stored state to start from
  } programs[] = {{"Stelvon", "Stelvon", 23, ""},
                  {"Stelvon-WiFiDirect", "Stelvon", 23, "[State]\nVersion=1\nWiFiDirectFlag=1\n"},
                  {"Brimmar", "Brimmar", 9, ""}};
  std::vector<pid_t> runs;
  int display = 400 + getpid() % 300;
  for (const auto& p : programs) {
    const fs::path out = root / (std::string(p.name) + ".txt");
    std::vector<std::string> env{"VO_SWEEP_INNER=1", std::string("VO_SWEEP_PROGRAM=") + p.program,
                                 "VO_SWEEP_OUT=" + out.string()};
    if (*p.state) {
      const fs::path state = root / (std::string(p.name) + "-state");
      fs::create_directories(state);
      std::ofstream(state / "vowlapi.state") << p.state;
      env.push_back("VO_SWEEP_STATE=" + state.string());
    }
    // A display of its own, away from the numbers that xvfb-run -a hands out from 99 on:
    // another test's server on the same display would take the keyboard.
    while (fs::exists("/tmp/.X" + std::to_string(display) + "-lock")) display += 7;
    runs.push_back(Start({"xvfb-run", "-n", std::to_string(display), "-s", "-screen 0 1280x1024x24", Self(),
                          "--gtest_filter=InputSweepInner.Run"}, env));
    ASSERT_GT(runs.back(), 0);
    // The next display is chosen once this one is taken.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(out.string() + ".started"); }, 60)) << p.name << " did not start";
    display += 7;
  }
  for (size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(Finish(runs[i], 540), 0) << programs[i].name << ": the inner run failed (its output is above)";
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    const Report r = Read(root / (std::string(p.name) + ".txt"));
    ASSERT_TRUE(r.complete) << "the sweep did not finish\n" << r.notes;
    const size_t tried = r.notes.find("# tried:");
    printf("%s: %d controls in %d forms; %s\n", p.name, r.controls, r.forms,
           tried == std::string::npos ? "" : r.notes.substr(tried + 2, r.notes.find('\n', tried) - tried - 2).c_str());
    EXPECT_GE(r.forms, p.forms) << r.notes;
    EXPECT_GT(r.controls, r.forms) << r.notes;
    EXPECT_TRUE(r.rows.empty()) << Table(p.name, r.rows) << r.notes;
  }
  fs::remove_all(root);
}

// Under xvfb-run: the window manager, then the program's sweep through snap.
TEST(InputSweepInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  const std::string out = getenv("VO_SWEEP_OUT"), program = getenv("VO_SWEEP_PROGRAM");
  std::ofstream(out + ".started") << getenv("DISPLAY") << "\n";
  const pid_t wm = StartWindowManager({}, true);
  ASSERT_GT(wm, 0) << "openbox did not start";
  int code = -1;
  // No session bus on the virtual display: Qt's bus client stays idle.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  std::string cmd = std::string(getenv("VO_BIN_DIR")) + "/snap --sweep " + out + " --timeout 480 --delay 2000 ";
  if (const char* state = getenv("VO_SWEEP_STATE")) cmd += std::string("--state ") + state + " ";
  cmd += program;
  const std::string output = RunCommand(cmd, &code);
  EXPECT_EQ(code, 0) << output;
  if (wm > 0) {
    kill(wm, SIGTERM);
    Finish(wm, 10);
  }
}
