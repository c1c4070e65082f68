// Brimmar (and, where both programs are concerned, Stelvon) as whole processes, started from a
// program directory of its own (a copy of the programs beside links to the built libraries and
// data), tracing at level 4.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VoProgram.h"

namespace fs = std::filesystem;

namespace {

class ApStartupProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = getenv("VO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    binDir = bin;
    if (!fs::exists(binDir / "Brimmar.exe") || !fs::exists(binDir / "Stelvon.exe"))
      GTEST_SKIP() << "the program directory has no Brimmar.exe or Stelvon.exe";
    char tmpl[] = "/tmp/vo-ap-startup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    progDir = root / "prog";
    fs::create_directories(progDir);
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }
  // The programs are copied (their own path names their directory); the rest is linked.
  void Populate(bool withLibrary) {
    for (const auto& entry : fs::directory_iterator(binDir)) {
      const std::string name = entry.path().filename().string();
      if (name == "Brimmar.exe" || name == "Stelvon.exe") fs::copy_file(entry.path(), progDir / name);
      else if (name == "VoAPAPI.dll" && !withLibrary) continue;
      else if (name != "Brimmar.ini" && name != "Stelvon.ini") fs::create_symlink(entry.path(), progDir / name);
    }
    std::ofstream(progDir / "Brimmar.ini") << "[Settings]\nDebugMode=4\n";
    std::ofstream(progDir / "Stelvon.ini") << "[Settings]\nDebugMode=3\n";
  }
  std::vector<std::string> Env() { return VoProgramEnvironment(root / "run", root / "state"); }
  std::unique_ptr<Program> Start(const char* program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = Env();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    auto p = std::make_unique<Program>(progDir / program, args, env);
    EXPECT_TRUE(p->Started());
    return p;
  }
  fs::path binDir, root, progDir;
};

TEST_F(ApStartupProcess, SecondStartWakesTheFirstAndEnds) {
  Populate(true);
  auto first = Start("Brimmar.exe", {"-s"}, {"VO_QT_ASSUME_TRAY=1"});
  ASSERT_TRUE(first->WaitFor("[ApCfg] WinMain: main window hidden", 60000)) << first->Output();
  auto second = Start("Brimmar.exe", {});
  EXPECT_EQ(second->Wait(60000), 0) << second->Output();
  EXPECT_EQ(second->Output().find("[ApCfg] --> TFormMain::FormCreate"), std::string::npos);
  EXPECT_TRUE(first->WaitFor("[ApCfg] TFormMain: message 0x501")) << first->Output();
}

// Either program started while the other runs ends at once, says that the other holds the
// adapter, and ends with a failure status: it did not start.
TEST_F(ApStartupProcess, StartWhileTheOtherProgramRunsSaysItHoldsTheAdapter) {
  Populate(true);
  const struct {
    const char *running, *ready, *started, *tag;
  } cases[] = {
      {"Stelvon", "[Stelvon] WinMain: main window", "Brimmar", "WinMain: main window"},
      {"Brimmar", "[ApCfg] WinMain: main window", "Stelvon", "WinMain: main window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.started) + " while " + c.running + " runs");
    auto running = Start((std::string(c.running) + ".exe").c_str(), {"-s"}, {"VO_QT_ASSUME_TRAY=1"});
    ASSERT_TRUE(running->WaitFor(c.ready, 60000)) << running->Output();
    auto started = Start((std::string(c.started) + ".exe").c_str(), {});
    EXPECT_EQ(started->Wait(60000), 1) << started->Output();
    EXPECT_NE(started->Output().find(std::string(c.started) + " does not start: " + c.running +
                                     " is running in this desktop session and holds the adapter"),
              std::string::npos)
        << started->Output();
    EXPECT_EQ(started->Output().find(c.tag), std::string::npos) << started->Output();
    running->Signal(SIGTERM);
    EXPECT_EQ(running->Wait(30000), 0) << running->Output();
  }
}

// A settings file that the program may not read (mode 000) is said on standard error in one
// line, however often the start reads it, and the program runs on its defaults: both
// programs.  Root reads every file, so a run as root starts the program through setpriv
// without root's override of file permissions, as any user reads.
TEST_F(ApStartupProcess, AnUnreadableSettingsFileIsToldInOneLine) {
  Populate(true);
  const bool asRoot = geteuid() == 0;
  const fs::path setpriv = "/usr/bin/setpriv";
  if (asRoot && !fs::exists(setpriv)) GTEST_SKIP() << "run as root, and there is no " << setpriv;
  for (const std::string program : {"Stelvon", "Brimmar"}) {
    SCOPED_TRACE(program);
    const fs::path ini = progDir / (program + ".ini");
    fs::permissions(ini, fs::perms::none);
    fs::path exe = progDir / (program + ".exe");
    std::vector<std::string> args = {"-s"};
    if (asRoot) {
      args.insert(args.begin(), {"--bounding-set=-dac_override,-dac_read_search", exe.string()});
      exe = setpriv;
    }
    Program p(exe, args, Env());
    ASSERT_TRUE(p.Started());
    // Its start is over once it has made its main window (it published it).
    auto published = [&] {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(root / "run", ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (it->path().filename() != "win-" + std::to_string(p.Pid()) + ".lst") continue;
        std::ifstream list(it->path());
        const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
        if (text.find("\tTFormMain\t") != std::string::npos) return true;
      }
      return false;
    };
    for (int waited = 0; waited < 60000 && !published(); waited += 100)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(published()) << p.Output();
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(30000), 0) << p.Output();
    const std::string out = p.Output(), said = "[winapi] profile file " + ini.string() + " is not read: Permission denied\n";
    const size_t first = out.find(said);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(said, first + 1), std::string::npos) << "said more than once:\n" << out;
  }
}

TEST_F(ApStartupProcess, MissingLibraryShowsTheFailureBoxAndEndsCleanly) {
  Populate(false);
  // The view's snapshot of the message box answers it, as a user's click would.
  const fs::path out = root / "snap";
  fs::create_directories(out);
  auto ap = Start("Brimmar.exe", {},
                  {"VO_QT_SNAP_FORMS=TMessageForm", "VO_QT_SNAP_DIR=" + out.string(), "VO_QT_SNAP_DELAY_MS=200"});
  EXPECT_EQ(ap->Wait(60000), 0) << ap->Output();
  EXPECT_TRUE(fs::exists(out / "TMessageForm.png")) << ap->Output();
  EXPECT_NE(ap->Output().find("[ApCfg] TFormMain::FormCreate: Load dll fail"), std::string::npos) << ap->Output();
  EXPECT_NE(ap->Output().find("main window hidden"), std::string::npos) << ap->Output();
}

// The open-file limit, set with the shell's ulimit: a low soft limit is raised and Brimmar
// runs; a hard limit too low to run ends it with a line that says why.
TEST_F(ApStartupProcess, LowOpenFileLimit) {
  Populate(true);
  const auto startUnder = [&](const std::string& ulimit) {
    auto p = std::make_unique<Program>(
        "/bin/sh", std::vector<std::string>{"-c", ulimit + " && exec \"$0\" -s", (progDir / "Brimmar.exe").string()},
        Env());
    EXPECT_TRUE(p->Started());
    return p;
  };
  {
    auto p = startUnder("ulimit -Sn 12");
    ASSERT_TRUE(p->WaitFor("[ApCfg] WinMain: main window", 60000)) << p->Output();
    p->Signal(SIGTERM);
    EXPECT_EQ(p->Wait(5000), 0) << p->Output();
  }
  auto p = startUnder("ulimit -n 12");
  EXPECT_EQ(p->Wait(30000), 1) << p->Output();
  EXPECT_NE(p->Output().find("Brimmar cannot start: its open-file limit (ulimit -n) is 12, which leaves "),
            std::string::npos)
      << p->Output();
  EXPECT_EQ(p->Output().find("[ApCfg] --> TFormMain::FormCreate"), std::string::npos) << p->Output();
}

}  // namespace

// With no safe runtime folder (a link, and a home that others may write in) Brimmar does not
// start rather than run without the single-instance lock.
TEST_F(ApStartupProcess, NoSafeRuntimeFolderNoStart) {
  Populate(true);
  fs::path elsewhere = root / "elsewhere", openHome = root / "open-home";
  fs::create_directories(root / "run");
  fs::create_directories(elsewhere);
  fs::create_directories(openHome);
  fs::permissions(openHome, fs::perms::all);
  fs::create_directory_symlink(elsewhere, root / "run" / "corvane-wlan");
  const char* home = getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", openHome.c_str(), 1);
  auto ap = Start("Brimmar.exe", {});
  if (home) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
  ASSERT_TRUE(ap->WaitFor("no private one can be made")) << ap->Output();
  ap->Signal(SIGTERM);  // its message box waits for the user
  EXPECT_EQ(ap->Wait(), 0) << ap->Output();
  EXPECT_EQ(ap->Output().find("WinMain: main window"), std::string::npos) << ap->Output();
  EXPECT_TRUE(fs::is_empty(elsewhere));
}
