// Start-up as whole processes: Stelvon.exe started from a program directory of its own
// (a copy of the program beside links to the built libraries and data), with its own
// runtime and state directories, tracing at level 3 on standard error.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VoProgram.h"

namespace fs = std::filesystem;

namespace {

class StartupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = getenv("VO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    binDir = bin;
    if (!fs::exists(binDir / "Stelvon.exe") || !fs::exists(binDir / "VoWLAPI.dll"))
      GTEST_SKIP() << "the program directory has no Stelvon.exe or VoWLAPI.dll";
    char tmpl[] = "/tmp/vo-startup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    progDir = root / "prog";
    Populate(progDir, "[Settings]\nDebugMode=3\n");
  }
  // A program directory: the program is copied (its own path names its directory), the rest
  // is linked, and the settings file is ini.
  void Populate(const fs::path& dir, const std::string& ini) {
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(binDir)) {
      std::string name = entry.path().filename().string();
      if (name == "Stelvon.exe") fs::copy_file(entry.path(), dir / name);
      else if (name != "Stelvon.ini") fs::create_symlink(entry.path(), dir / name);
    }
    std::ofstream(dir / "Stelvon.ini") << ini;
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }
  // Each copy started with its own runtime and state directories (slot) runs beside the
  // others; copies that share a slot meet through the single-instance mutex.
  // extra ("NAME=value") replaces the variable of that name.
  std::vector<std::string> Env(int slot, const std::vector<std::string>& extra = {}) {
    return VoProgramEnvironment(root / ("run" + std::to_string(slot)), root / ("state" + std::to_string(slot)),
                                extra);
  }
  std::unique_ptr<Program> Start(const std::vector<std::string>& args, int slot = 0,
                                 const std::vector<std::string>& extra = {}, const fs::path& dir = {}) {
    auto p = std::make_unique<Program>((dir.empty() ? progDir : dir) / "Stelvon.exe", args, Env(slot, extra));
    EXPECT_TRUE(p->Started());
    return p;
  }
  fs::path binDir, root, progDir;
};

}  // namespace

TEST_F(StartupProcessTest, CommandLineDecidesWhetherTheMainWindowShows) {
  // "-s" hides the window behind its tray icon; without a notification area (no icon to
  // bring it back) the window shows.
  const struct {
    std::vector<std::string> args;
    bool tray;
    const char* expected;
  } cases[] = {
      {{"-s"}, true, "main window hidden"},
      {{"-S"}, true, "main window hidden"},
      {{}, true, "main window shown"},
      {{"-s", "more"}, true, "main window shown"},
      {{" -s"}, true, "main window shown"},
      {{"-s"}, false, "main window shown"},
  };
  std::vector<std::unique_ptr<Program>> programs;
  for (size_t i = 0; i < std::size(cases); ++i)
    programs.push_back(Start(cases[i].args, static_cast<int>(i) + 1,
                             cases[i].tray ? std::vector<std::string>{"VO_QT_ASSUME_TRAY=1"} : std::vector<std::string>{}));
  for (size_t i = 0; i < std::size(cases); ++i) {
    Program& p = *programs[i];
    EXPECT_TRUE(p.WaitFor("[Stelvon] WinMain: main window", 60000)) << p.Output();
    EXPECT_NE(p.Output().find(cases[i].expected), std::string::npos) << i << ": " << p.Output();
  }
}

TEST_F(StartupProcessTest, SecondStartWakesTheFirstAndEnds) {
  auto first = Start({"-s"}, 0, {"VO_QT_ASSUME_TRAY=1"});
  ASSERT_TRUE(first->WaitFor("[Stelvon] WinMain: main window hidden")) << first->Output();
  auto second = Start({});
  EXPECT_EQ(second->Wait(), 0) << second->Output();
  EXPECT_EQ(second->Output().find("Load dll"), std::string::npos);  // it loaded no driver library
  // The first copy takes it as a double click on its tray icon and restores its window.
  EXPECT_TRUE(first->WaitFor(" WM_LBUTTONDBLCLK\n")) << first->Output();
  EXPECT_TRUE(first->WaitFor("::OnAppRestore")) << first->Output();
  EXPECT_EQ(first->Output().find("WM_LBUTTONDBLCLK"), first->Output().rfind("WM_LBUTTONDBLCLK"));  // one message
  // It says why it ends.
  EXPECT_NE(second->Output().find("Stelvon is already running in this desktop session (process "), std::string::npos)
      << second->Output();
}

// The single-instance rule holds within one desktop session: a copy started in another X
// session of the same user (one runtime folder of the user, another display) shows its own
// window; a start on either display wakes the copy of that display.
TEST_F(StartupProcessTest, AnotherDesktopSessionOfTheUserRunsItsOwnCopy) {
  auto first = Start({}, 40, {"DISPLAY=:41", "XDG_SESSION_ID=7"});
  ASSERT_TRUE(first->WaitFor("[Stelvon] WinMain: main window shown")) << first->Output();
  auto second = Start({}, 40, {"DISPLAY=:42", "XDG_SESSION_ID=7"});
  EXPECT_TRUE(second->WaitFor("[Stelvon] WinMain: main window shown")) << second->Output();
  auto third = Start({}, 40, {"DISPLAY=:42.0", "XDG_SESSION_ID="});
  EXPECT_EQ(third->Wait(), 0) << third->Output();
  EXPECT_EQ(third->Output().find("Load dll"), std::string::npos) << third->Output();
  EXPECT_TRUE(second->WaitFor(" WM_LBUTTONDBLCLK\n")) << second->Output();
  EXPECT_EQ(first->Output().find("WM_LBUTTONDBLCLK"), std::string::npos) << first->Output();
}

// SIGTERM, SIGINT and SIGHUP end the program cleanly at any moment: before its message loop
// runs, during start-up and while it runs.
TEST_F(StartupProcessTest, QuitSignalsEndTheProgramAtAnyMoment) {
  const struct {
    const char* moment;
    int sig;
  } cases[] = {
      {"no notification area", SIGTERM},  // the view is up, the program's own start has not begun
      {"Load dll Success", SIGINT},
      {"--> InitCard", SIGHUP},
      {"WinMain: main window", SIGTERM},
  };
  int slot = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    auto p = Start({"-s"}, slot++);
    ASSERT_TRUE(p->WaitFor(c.moment)) << p->Output();
    p->Signal(c.sig);
    EXPECT_EQ(p->Wait(), 0) << p->Output();
    EXPECT_NE(p->Output().find("the program ends"), std::string::npos) << p->Output();
  }
}

// The open-file limit, set with the shell's ulimit as a user does.  A low soft limit is raised
// to the hard limit and the program runs and ends at once on a quit signal; a hard limit too
// low to run ends the program with a line that says why (and, where the toolkit can still
// show one, a box), never with a trap or a hang.
TEST_F(StartupProcessTest, LowOpenFileLimit) {
  const auto startUnder = [&](const std::string& ulimit, int slot, const std::vector<std::string>& extra = {}) {
    auto p = std::make_unique<Program>("/bin/sh",
                                       std::vector<std::string>{"-c", ulimit + " && exec \"$0\" -s",
                                                                (progDir / "Stelvon.exe").string()},
                                       Env(slot, extra));
    EXPECT_TRUE(p->Started());
    return p;
  };
  {
    SCOPED_TRACE("soft limit 12");
    auto p = startUnder("ulimit -Sn 12", 70);
    ASSERT_TRUE(p->WaitFor("[Stelvon] WinMain: main window", 60000)) << p->Output();
    p->Signal(SIGTERM);
    EXPECT_EQ(p->Wait(5000), 0) << p->Output();
    EXPECT_NE(p->Output().find("the program ends"), std::string::npos) << p->Output();
  }
  const fs::path snaps = root / "snap";
  fs::create_directories(snaps);
  const struct {
    int limit;
    bool box;
  } cases[] = {{12, false}, {32, true}};
  int slot = 71;
  for (const auto& c : cases) {
    SCOPED_TRACE("hard limit " + std::to_string(c.limit));
    // The snapshot of the box answers it, as a user's click would.
    auto p = startUnder("ulimit -n " + std::to_string(c.limit), slot++,
                        {"VO_QT_SNAP_FORMS=TMessageForm", "VO_QT_SNAP_DIR=" + snaps.string(), "VO_QT_SNAP_DELAY_MS=200"});
    EXPECT_EQ(p->Wait(30000), 1) << p->Output();
    const std::string said = "Stelvon cannot start: its open-file limit (ulimit -n) is " + std::to_string(c.limit) +
                             ", which leaves ";
    EXPECT_NE(p->Output().find(said), std::string::npos) << p->Output();
    EXPECT_EQ(p->Output().find("Load dll"), std::string::npos) << p->Output();
    EXPECT_EQ(fs::exists(snaps / "TMessageForm.png"), c.box) << p->Output();
    fs::remove(snaps / "TMessageForm.png");
  }
}

// A runtime folder that is not safe (a link) never turns the single-instance rule off: the
// copies meet in a private folder of the user's home; where no safe folder can be had, the
// program does not start.
TEST_F(StartupProcessTest, UnsafeRuntimeFolderKeepsTheSingleInstanceRule) {
  fs::path run = root / "run30", elsewhere = root / "elsewhere", home = root / "home", openHome = root / "open-home";
  for (const fs::path& d : {run, elsewhere, home, openHome}) fs::create_directories(d);
  fs::permissions(home, fs::perms::owner_all);
  fs::permissions(openHome, fs::perms::all);
  fs::create_directory_symlink(elsewhere, run / "corvane-wlan");

  auto first = Start({"-s"}, 30, {"HOME=" + home.string(), "VO_QT_ASSUME_TRAY=1"});
  ASSERT_TRUE(first->WaitFor("[Stelvon] WinMain: main window hidden")) << first->Output();
  // It says which folder it left aside, and why.
  EXPECT_NE(first->Output().find("the folder " + (run / "corvane-wlan").string() + " is a symbolic link"),
            std::string::npos)
      << first->Output();
  auto second = Start({}, 30, {"HOME=" + home.string()});
  EXPECT_EQ(second->Wait(), 0) << second->Output();
  EXPECT_EQ(second->Output().find("Load dll"), std::string::npos) << second->Output();
  EXPECT_TRUE(first->WaitFor(" WM_LBUTTONDBLCLK\n")) << first->Output();
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "the link's target was used";
  EXPECT_TRUE(fs::is_directory(home / ".cache" / "corvane-wlan"));

  auto refused = Start({}, 30, {"HOME=" + openHome.string()});
  ASSERT_TRUE(refused->WaitFor("no private one can be made")) << refused->Output();
  // The line names both folders and says why neither serves.
  EXPECT_NE(refused->Output().find("the home folder " + openHome.string() + " can be written by other users"),
            std::string::npos)
      << refused->Output();
  refused->Signal(SIGTERM);  // its message box waits for the user
  EXPECT_EQ(refused->Wait(), 0) << refused->Output();
  EXPECT_EQ(refused->Output().find("Load dll"), std::string::npos) << refused->Output();
}

// With the DebugMode the program ships with (0) standard error carries no trace of the
// program, of the view or of the simulated libraries: only what a user must act on (here,
// that the desktop has no notification area) and, from a second start, why it ends.  A copy
// started beside it with DebugMode 3 shows the same start-up's traces.
TEST_F(StartupProcessTest, ShippedDebugModeZeroWritesNoTrace) {
  std::stringstream shipped;
  shipped << std::ifstream(binDir / "Stelvon.ini").rdbuf();
  ASSERT_NE(shipped.str().find("DebugMode=0"), std::string::npos);
  fs::remove(progDir / "Stelvon.ini");
  std::ofstream(progDir / "Stelvon.ini") << shipped.str();
  const fs::path tracedDir = root / "traced";
  std::string traced = shipped.str();
  traced.replace(traced.find("DebugMode=0"), 11, "DebugMode=3");
  Populate(tracedDir, traced);

  auto loud = Start({"-s"}, 51, {}, tracedDir);
  auto quiet = Start({"-s"}, 50);
  ASSERT_TRUE(loud->WaitFor("[VoSim] connected to", 60000)) << loud->Output();
  // The quiet copy has made its main window (it published it) and keeps running: a second
  // start wakes it.
  auto published = [&] {
    std::error_code ec;
    const fs::recursive_directory_iterator end;
    for (auto it = fs::recursive_directory_iterator(root / "run50", ec); !ec && it != end; it.increment(ec)) {
      if (it->path().filename() != "win-" + std::to_string(quiet->Pid()) + ".lst") continue;
      std::stringstream list;
      list << std::ifstream(it->path()).rdbuf();
      if (list.str().find("\tTFormMain\t") != std::string::npos) return true;
    }
    return false;
  };
  for (int waited = 0; waited < 60000 && !published(); waited += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(published()) << quiet->Output();
  auto second = Start({}, 50);
  EXPECT_EQ(second->Wait(), 0) << second->Output();
  EXPECT_NE(second->Output().find("(process " + std::to_string(quiet->Pid()) + ")"), std::string::npos)
      << second->Output();
  quiet->Signal(SIGTERM);
  EXPECT_EQ(quiet->Wait(), 0) << quiet->Output();
  loud->Signal(SIGTERM);
  EXPECT_EQ(loud->Wait(), 0) << loud->Output();

  std::istringstream lines(quiet->Output());
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("[qtview] no notification area", 0), 0u) << "not a warning: " << line;
  for (const char* trace : {"[qtview] tray icon", "[VoSim] connected to", "[Stelvon] WinMain", "the program ends"})
    EXPECT_NE(loud->Output().find(trace), std::string::npos) << trace << " in\n" << loud->Output();
}

// What the user must act on from the simulated libraries (a scenario that is not used, a
// state folder that is refused) is said on standard error once per start, at level 0 as at
// level 1, although every library of the process has a world of its own.
TEST_F(StartupProcessTest, RefusedScenarioAndStateFolderAreToldOnceAtEveryLevel) {
  const fs::path bad = root / "bad-world.ini", open = root / "open-state";
  std::ofstream(bad) << "[World]\nCrowdNetworks=abc\n";
  fs::create_directories(open);
  fs::permissions(open, fs::perms::all);
  const struct {
    const char* what;
    std::string variable;
    const char* said;
  } cases[] = {
      {"missing scenario", "VOSIM_SCENARIO=" + (root / "none.ini").string(), "the built-in world runs instead"},
      {"bad scenario", "VOSIM_SCENARIO=" + bad.string(), "the built-in world runs instead"},
      {"open state folder", "VOSIM_STATE_DIR=" + open.string(), "cannot keep its settings"},
  };
  const fs::path levelOne = root / "level1";
  Populate(levelOne, "[Settings]\nDebugMode=1\n");
  fs::remove(progDir / "Stelvon.ini");
  std::ofstream(progDir / "Stelvon.ini") << "[Settings]\nDebugMode=0\n";
  struct Run {
    std::string name, said;
    int slot;
    std::unique_ptr<Program> p;
  };
  std::vector<Run> runs;
  int slot = 60;
  for (const auto& c : cases)
    for (const fs::path& dir : {progDir, levelOne}) {
      runs.push_back({std::string(c.what) + (dir == progDir ? ", level 0" : ", level 1"), c.said, slot,
                      Start({"-s"}, slot, {c.variable}, dir)});
      ++slot;
    }
  // Each has loaded its libraries and made its main window (it published it).
  auto published = [&](const Run& r) {
    std::error_code ec;
    const fs::recursive_directory_iterator end;
    for (auto it = fs::recursive_directory_iterator(root / ("run" + std::to_string(r.slot)), ec); !ec && it != end;
         it.increment(ec)) {
      if (it->path().filename() != "win-" + std::to_string(r.p->Pid()) + ".lst") continue;
      std::stringstream list;
      list << std::ifstream(it->path()).rdbuf();
      if (list.str().find("\tTFormMain\t") != std::string::npos) return true;
    }
    return false;
  };
  for (Run& r : runs) {
    SCOPED_TRACE(r.name);
    for (int waited = 0; waited < 60000 && !published(r); waited += 100)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(published(r)) << r.p->Output();
    r.p->Signal(SIGTERM);
    EXPECT_EQ(r.p->Wait(), 0) << r.p->Output();
    const std::string out = r.p->Output();
    const size_t first = out.find(r.said);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(r.said, first + 1), std::string::npos) << "said twice:\n" << out;
  }
}
