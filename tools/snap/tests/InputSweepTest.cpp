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
// A Stelvon sweep is split in parts (snap --part), each trying every third of its forms in a
// program of its own: each part is a test of its own, and CTest runs them side by side.
// Each test runs itself again under xvfb-run (the inner part); it is skipped when xvfb-run,
// openbox, xprop or xdotool is missing.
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
#include <iterator>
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


// One sweep: a program, how it starts, and the part of its forms tried.
struct SweepRun {
  const char* name;
  const char* program;
  int forms;  // every form the program makes at its start
  const char* state;  // the simulated adapter's stored state to start from
  int part, parts;
  const char* scale = "";  // QT_SCALE_FACTOR (a high-density screen), empty: none
};
// Stelvon runs twice: as it starts on a new adapter, and with Wi-Fi Direct switched on
// (its map, whose pictures carry popup menus, is shown then).
const char kWiFiDirectOn[] = "[State]\nVersion=1\nWiFiDirectFlag=1\n";
const SweepRun kRuns[] = {{"Stelvon", "Stelvon", 23, "", 0, 4},
                          {"Stelvon", "Stelvon", 23, "", 1, 4},
                          {"Stelvon", "Stelvon", 23, "", 2, 4},
                          {"Stelvon", "Stelvon", 23, "", 3, 4},
                          {"StelvonWiFiDirect", "Stelvon", 23, kWiFiDirectOn, 0, 4},
                          {"StelvonWiFiDirect", "Stelvon", 23, kWiFiDirectOn, 1, 4},
                          {"StelvonWiFiDirect", "Stelvon", 23, kWiFiDirectOn, 2, 4},
                          {"StelvonWiFiDirect", "Stelvon", 23, kWiFiDirectOn, 3, 4},
                          {"Brimmar", "Brimmar", 9, "", 0, 1},
                          // At 1.5 Qt's logical pixels are not the X server's: the sweep's
                          // input goes in device pixels.
                          {"BrimmarScaled", "Brimmar", 9, "", 0, 1, "1.5"}};

class InputSweep : public ::testing::TestWithParam<SweepRun> {};

}  // namespace

TEST_P(InputSweep, EveryControlTakesRealInput) {
  if (Inner()) GTEST_SKIP() << "inner run";
  for (const char* tool : {"xvfb-run", "openbox", "xprop", "xdotool"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it); skipped";
  const SweepRun& p = GetParam();
  const std::string name = std::string(p.name) + " " + std::to_string(p.part + 1) + "/" + std::to_string(p.parts);
  const fs::path root = fs::temp_directory_path() / ("input-sweep-" + std::to_string(getpid()));
  fs::create_directories(root);
  const fs::path out = root / "sweep.txt";
  std::vector<std::string> env{"VO_SWEEP_INNER=1", std::string("VO_SWEEP_PROGRAM=") + p.program,
                               "VO_SWEEP_OUT=" + out.string(),
                               "VO_SWEEP_PART=" + std::to_string(p.part) + "/" + std::to_string(p.parts)};
  if (*p.scale) env.push_back(std::string("VO_SWEEP_SCALE=") + p.scale);
  if (*p.state) {
    const fs::path state = root / "state";
    fs::create_directories(state);
    std::ofstream(state / "vowlapi.state") << p.state;
    env.push_back("VO_SWEEP_STATE=" + state.string());
  }
  // A display of its own, away from the numbers that xvfb-run -a hands out from 99 on
  // (another test's server on the same display would take the keyboard); one taken
  // meanwhile by a sweep running beside this one is passed over (-a).
  const int display = 400 + getpid() % 300;
  const pid_t run = Start({"xvfb-run", "-a", "-n", std::to_string(display), "-s", "-screen 0 1280x1024x24", Self(),
                           "--gtest_filter=InputSweepInner.Run"}, env);
  ASSERT_GT(run, 0);
  EXPECT_EQ(Finish(run, 540), 0) << name << ": the inner run failed (its output is above)";
  const Report r = Read(out);
  ASSERT_TRUE(r.complete) << name << ": the sweep did not finish\n" << r.notes;
  const size_t tried = r.notes.find("# tried:");
  printf("%s: %d controls in %d forms; %s\n", name.c_str(), r.controls, r.forms,
         tried == std::string::npos ? "" : r.notes.substr(tried + 2, r.notes.find('\n', tried) - tried - 2).c_str());
  // The program made all its forms at the start, and this part had its share of them.
  EXPECT_NE(r.notes.find("# made at start: " + std::to_string(p.forms) + " forms\n"), std::string::npos) << r.notes;
  EXPECT_GE(r.forms, 1) << r.notes;
  EXPECT_GT(r.controls, r.forms) << r.notes;
  EXPECT_TRUE(r.rows.empty()) << Table(name, r.rows) << r.notes;
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Programs, InputSweep, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<SweepRun>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.part + 1) + "of" +
                                  std::to_string(info.param.parts);
                         });

// Under xvfb-run: the window manager, then the program's sweep through snap.
TEST(InputSweepInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  const std::string out = getenv("VO_SWEEP_OUT"), program = getenv("VO_SWEEP_PROGRAM");
  const pid_t wm = StartWindowManager({}, true);
  ASSERT_GT(wm, 0) << "openbox did not start";
  int code = -1;
  // No session bus on the virtual display: Qt's bus client stays idle.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  if (const char* scale = getenv("VO_SWEEP_SCALE")) setenv("QT_SCALE_FACTOR", scale, 1);
  std::string cmd = std::string(getenv("VO_BIN_DIR")) + "/snap --sweep " + out + " --timeout 480 --delay 2000 ";
  if (const char* state = getenv("VO_SWEEP_STATE")) cmd += std::string("--state ") + state + " ";
  if (const char* part = getenv("VO_SWEEP_PART")) cmd += std::string("--part ") + part + " ";
  cmd += program;
  const std::string output = RunCommand(cmd, &code);
  EXPECT_EQ(code, 0) << output;
  if (wm > 0) {
    kill(wm, SIGTERM);
    Finish(wm, 10);
  }
}

// Without a window manager nothing moves or closes the windows: the sweep says that no window
// manager answers and fails, instead of a row for every window.
TEST(InputSweepAlone, WithoutAWindowManagerItSaysSoAndFails) {
  if (Inner()) GTEST_SKIP() << "inner run";
  for (const char* tool : {"xvfb-run", "xdotool"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it); skipped";
  const fs::path root = fs::temp_directory_path() / ("input-sweep-alone-" + std::to_string(getpid()));
  fs::create_directories(root);
  const fs::path out = root / "sweep.txt";
  const pid_t run = Start({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", Self(),
                           "--gtest_filter=InputSweepInner.WithoutAWindowManager"},
                          {"VO_SWEEP_INNER=1", "VO_SWEEP_OUT=" + out.string()});
  ASSERT_GT(run, 0);
  EXPECT_EQ(Finish(run, 120), 0) << "the inner run failed (its output is above)";
  std::ifstream in(out);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("no window manager answers"), std::string::npos) << report;
  EXPECT_EQ(report.find("Alt+F4"), std::string::npos) << report;
  fs::remove_all(root);
}

TEST(InputSweepInner, WithoutAWindowManager) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  int code = -1;
  const std::string output = RunCommand(
      std::string(getenv("VO_BIN_DIR")) + "/snap --sweep " + getenv("VO_SWEEP_OUT") + " --timeout 100 Brimmar",
      &code);
  EXPECT_NE(code, 0) << output;
  EXPECT_NE(output.find("no window manager answers"), std::string::npos) << output;
}
