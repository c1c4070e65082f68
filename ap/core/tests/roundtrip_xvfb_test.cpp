// End to end under a virtual X server: the adapter goes from the client to Brimmar and back
// through the mode switcher.  The switcher is started as the client starts it (its caller
// ends at once); Brimmar puts the adapter into access-point mode and applies its stored
// configuration; its tray menu's switch to station mode (the menu opened by the tray
// icon's message, the item chosen with the keyboard) hands the adapter back and starts the
// client.  The adapter's mode is read from the simulated library's state at each step.
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when
// xvfb-run or xdotool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VoProgram.h"
#include "windows.h"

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

std::string Read(const fs::path& p) {
  std::stringstream s;
  s << std::ifstream(p).rdbuf();
  return s.str();
}

// The operation mode in the state file, -1 when there is none.
int StoredMode(const fs::path& state) {
  const std::string text = Read(state / "vowlapi.state");
  const size_t at = text.find("OpMode=");
  return at == std::string::npos ? -1 : atoi(text.c_str() + at + 7);
}

bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  std::vector<std::string> a = args, e = env;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The processes running this program file (the ones the switcher started are not this
// test's children).
std::vector<pid_t> Running(const fs::path& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code e2;
    if (fs::read_symlink(entry.path() / "exe", e2) == program) pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

}  // namespace

TEST(ApRoundTripXvfb, ClientToAccessPointToClient) {
  if (getenv("VO_XVFB_INNER") || getenv("VO_ROUNDTRIP_POST")) GTEST_SKIP() << "inner run";
  if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed; skipped";
  std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x800x24", g_self,
                                "--gtest_filter=ApRoundTripXvfbInner.*"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back("VO_XVFB_INNER=1");
  EXPECT_EQ(Spawn(args, env), 0) << "the inner run failed (its output is above)";
}

// Posts the tray icon's right click to Brimmar's window (run with the programs' own
// environment, so that it finds their windows).
TEST(ApRoundTripPost, TrayRightClick) {
  if (!getenv("VO_ROUNDTRIP_POST")) GTEST_SKIP() << "helper of the inner run";
  HWND h = FindWindowA(nullptr, "Corvane SoftAP Utility");
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(PostMessageA(h, WM_USER + 100, 5, WM_RBUTTONUP));
}

TEST(ApRoundTripXvfbInner, Run) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  const char* bin = getenv("VO_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const fs::path binDir = bin;
  char tmpl[] = "/tmp/vo-roundtrip-xvfb-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl, prog = root / "prog", state = root / "state", run = root / "run";
  for (const fs::path& d : {prog, state, run}) fs::create_directories(d);
  fs::permissions(run, fs::perms::owner_all);
  // The programs are copied (their path names their directory), the rest linked; the
  // shipped settings with tracing on.
  for (const auto& entry : fs::directory_iterator(binDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "Stelvon.exe" || name == "Brimmar.exe" || name == "RaZiza.exe") fs::copy_file(entry.path(), prog / name);
    else if (name != "Brimmar.ini") fs::create_symlink(entry.path(), prog / name);
  }
  std::string settings = Read(binDir / "Brimmar.ini");
  const size_t debug = settings.find("DebugMode=0");
  ASSERT_NE(debug, std::string::npos);
  settings.replace(debug, 11, "DebugMode=3");
  std::ofstream(prog / "Brimmar.ini") << settings;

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
  env.push_back("VO_RAZIZA_WAIT_MS=20000");

  // 1. Client to access point: the switcher as the client starts it, its caller ending.
  const std::string tail = " \"Dravex\" \"Dravex Wireless Client Utility\" \"USB\\\\VID_1A3C&PID_3072\"";
  const std::string on = "cd '" + prog.string() + "' && (./RaZiza.exe ON Stelvon Brimmar" + tail + " &)";
  ASSERT_EQ(Spawn({"sh", "-c", on}, env), 0);
  EXPECT_TRUE(WaitUntil([&] { return StoredMode(state) == 1; })) << Read(state / "vowlapi.state");
  // Brimmar runs the access point: it made the system profile for its SSID.
  EXPECT_TRUE(WaitUntil([&] { return Read(state / "vowlapi.state").find("APProfile=436F7276616E6541502D") != std::string::npos; }))
      << Read(state / "vowlapi.state");
  EXPECT_NE(Read(state / "RaZiza.log").find("ON Stelvon -> Brimmar"), std::string::npos);

  // 2. Access point to client: the tray menu's switch.
  std::vector<std::string> postEnv = env;
  postEnv.push_back("VO_ROUNDTRIP_POST=1");
  bool switched = false;
  for (int attempt = 0; attempt < 5 && !switched; ++attempt) {
    ASSERT_EQ(Spawn({g_self, "--gtest_filter=ApRoundTripPost.*"}, postEnv), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Spawn({"xdotool", "key", "--delay", "200", "Down", "Down", "Return"}, env);
    switched = WaitUntil([&] { return StoredMode(state) == 0; }, 10000);
  }
  EXPECT_TRUE(switched) << Read(state / "vowlapi.state");
  EXPECT_TRUE(WaitUntil([&] { return Read(state / "RaZiza.log").find("OFF Brimmar -> Stelvon") != std::string::npos; }))
      << Read(state / "RaZiza.log");
  EXPECT_EQ(StoredMode(state), 0);
  // The client runs again (started by the switcher) and Brimmar has ended.
  EXPECT_TRUE(WaitUntil([&] { return !Running(prog / "Stelvon.exe").empty(); }));
  EXPECT_TRUE(WaitUntil([&] { return Running(prog / "Brimmar.exe").empty(); }));
  EXPECT_EQ(StoredMode(state), 0);
  for (const char* name : {"Stelvon.exe", "Brimmar.exe"})
    for (pid_t pid : Running(prog / name)) kill(pid, SIGKILL);
  fs::remove_all(root);
}

int main(int argc, char** argv) {
  g_self = fs::canonical("/proc/self/exe").string();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
