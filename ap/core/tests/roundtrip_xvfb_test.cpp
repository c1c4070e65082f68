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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "VoXvfb.h"
#include "windows.h"

namespace {

using namespace voxvfb;

// The operation mode in the state file, -1 when there is none.
int StoredMode(const fs::path& state) {
  const std::string text = FileText(state / "vowlapi.state");
  const size_t at = text.find("OpMode=");
  return at == std::string::npos ? -1 : atoi(text.c_str() + at + 7);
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
  if (Inner() || getenv("VO_ROUNDTRIP_POST")) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("ApRoundTripXvfbInner.*"), 0) << "the inner run failed (its output is above)";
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
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Install install("roundtrip-xvfb", {"Stelvon.exe", "Brimmar.exe", "RaZiza.exe"}, "Brimmar.ini");
  ASSERT_EQ(install.Error(), "");
  const fs::path prog = install.prog, state = install.state;
  std::vector<std::string> env = install.env;
  env.push_back("VO_RAZIZA_WAIT_MS=20000");

  // 1. Client to access point: the switcher as the client starts it, its caller ending.
  const std::string tail = " \"Dravex\" \"Dravex Wireless Client Utility\" \"USB\\\\VID_1A3C&PID_3072\"";
  const std::string on = "cd '" + prog.string() + "' && (./RaZiza.exe ON Stelvon Brimmar" + tail + " &)";
  ASSERT_EQ(Spawn({"sh", "-c", on}, env), 0);
  EXPECT_TRUE(WaitUntil([&] { return StoredMode(state) == 1; })) << FileText(state / "vowlapi.state");
  // Brimmar runs the access point: it made the system profile for its SSID.
  EXPECT_TRUE(WaitUntil([&] { return FileText(state / "vowlapi.state").find("APProfile=436F7276616E6541502D") != std::string::npos; }))
      << FileText(state / "vowlapi.state");
  EXPECT_NE(FileText(state / "RaZiza.log").find("ON Stelvon -> Brimmar"), std::string::npos);

  // 2. Access point to client: the tray menu's switch.
  std::vector<std::string> postEnv = env;
  postEnv.push_back("VO_ROUNDTRIP_POST=1");
  bool switched = false;
  for (int attempt = 0; attempt < 5 && !switched; ++attempt) {
    ASSERT_EQ(Spawn({Self(), "--gtest_filter=ApRoundTripPost.*"}, postEnv), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Spawn({"xdotool", "key", "--delay", "200", "Down", "Down", "Return"}, env);
    switched = WaitUntil([&] { return StoredMode(state) == 0; }, 10000);
  }
  EXPECT_TRUE(switched) << FileText(state / "vowlapi.state");
  EXPECT_TRUE(WaitUntil([&] { return FileText(state / "RaZiza.log").find("OFF Brimmar -> Stelvon") != std::string::npos; }))
      << FileText(state / "RaZiza.log");
  EXPECT_EQ(StoredMode(state), 0);
  // The client runs again (started by the switcher) and Brimmar has ended.
  EXPECT_TRUE(WaitUntil([&] { return !Running(prog / "Stelvon.exe").empty(); }));
  EXPECT_TRUE(WaitUntil([&] { return Running(prog / "Brimmar.exe").empty(); }));
  EXPECT_EQ(StoredMode(state), 0);
  for (const char* name : {"Stelvon.exe", "Brimmar.exe"})
    for (pid_t pid : Running(prog / name)) kill(pid, SIGKILL);
}
