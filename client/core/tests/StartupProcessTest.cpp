// Start-up as whole processes: Stelvon.exe started from a program directory of its own
// (a copy of the program beside links to the built libraries and data), with its own
// runtime and state directories, tracing at level 3 on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
    fs::create_directories(progDir);
    // The program is copied (its own path names its directory); the rest is linked.
    for (const auto& entry : fs::directory_iterator(binDir)) {
      std::string name = entry.path().filename().string();
      if (name == "Stelvon.exe") fs::copy_file(entry.path(), progDir / name);
      else if (name != "Stelvon.ini") fs::create_symlink(entry.path(), progDir / name);
    }
    std::ofstream(progDir / "Stelvon.ini") << "[Settings]\nDebugMode=3\n";
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }
  // Each copy started with its own runtime and state directories (slot) runs beside the
  // others; copies that share a slot meet through the single-instance mutex.
  std::vector<std::string> Env(int slot) {
    return VoProgramEnvironment(root / ("run" + std::to_string(slot)), root / ("state" + std::to_string(slot)));
  }
  std::unique_ptr<Program> Start(const std::vector<std::string>& args, int slot = 0) {
    auto p = std::make_unique<Program>(progDir / "Stelvon.exe", args, Env(slot));
    EXPECT_TRUE(p->Started());
    return p;
  }
  fs::path binDir, root, progDir;
};

}  // namespace

TEST_F(StartupProcessTest, CommandLineDecidesWhetherTheMainWindowShows) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"-s"}, "main window hidden"},
      {{"-S"}, "main window hidden"},
      {{}, "main window shown"},
      {{"-s", "more"}, "main window shown"},
      {{" -s"}, "main window shown"},
  };
  std::vector<std::unique_ptr<Program>> programs;
  for (size_t i = 0; i < std::size(cases); ++i) programs.push_back(Start(cases[i].args, static_cast<int>(i) + 1));
  for (size_t i = 0; i < std::size(cases); ++i) {
    Program& p = *programs[i];
    EXPECT_TRUE(p.WaitFor("[Stelvon] WinMain: main window", 60000)) << p.Output();
    EXPECT_NE(p.Output().find(cases[i].expected), std::string::npos) << i << ": " << p.Output();
  }
}

TEST_F(StartupProcessTest, SecondStartWakesTheFirstAndEnds) {
  auto first = Start({"-s"});
  ASSERT_TRUE(first->WaitFor("[Stelvon] WinMain: main window hidden")) << first->Output();
  auto second = Start({});
  EXPECT_EQ(second->Wait(), 0) << second->Output();
  EXPECT_EQ(second->Output().find("Load dll"), std::string::npos);  // it loaded no driver library
  // The first copy takes it as a double click on its tray icon and restores its window.
  EXPECT_TRUE(first->WaitFor(" WM_LBUTTONDBLCLK\n")) << first->Output();
  EXPECT_TRUE(first->WaitFor("::OnAppRestore")) << first->Output();
  EXPECT_EQ(first->Output().find("WM_LBUTTONDBLCLK"), first->Output().rfind("WM_LBUTTONDBLCLK"));  // one message
}
