// Brimmar as whole processes, started from a program directory of its own (a copy of the
// program beside links to the built libraries and data), tracing at level 4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VoProgram.h"

extern char** environ;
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
  std::vector<std::string> Env() {
    fs::path run = root / "run";
    fs::path state = root / "state";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    fs::create_directories(state);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("VOSIM_STATE_DIR=", 0) == 0 || v.rfind("VO_TEST=", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("XDG_RUNTIME_DIR=" + run.string());
    env.push_back("VOSIM_STATE_DIR=" + state.string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
  }
  std::unique_ptr<Program> Start(const char* program, const std::vector<std::string>& args) {
    auto p = std::make_unique<Program>(progDir / program, args, Env());
    EXPECT_TRUE(p->Started());
    return p;
  }
  fs::path binDir, root, progDir;
};

TEST_F(ApStartupProcess, SecondStartWakesTheFirstAndEnds) {
  Populate(true);
  auto first = Start("Brimmar.exe", {"-s"});
  ASSERT_TRUE(first->WaitFor("[ApCfg] WinMain: main window hidden", 60000)) << first->Output();
  auto second = Start("Brimmar.exe", {});
  EXPECT_EQ(second->Wait(60000), 0) << second->Output();
  EXPECT_EQ(second->Output().find("[ApCfg] --> TFormMain::FormCreate"), std::string::npos);
  EXPECT_TRUE(first->WaitFor("[ApCfg] TFormMain: message 0x501")) << first->Output();
}

TEST_F(ApStartupProcess, StartWhileTheClientRunsEndsAtOnce) {
  Populate(true);
  auto client = Start("Stelvon.exe", {"-s"});
  ASSERT_TRUE(client->WaitFor("[Stelvon] WinMain: main window", 60000)) << client->Output();
  auto ap = Start("Brimmar.exe", {});
  EXPECT_EQ(ap->Wait(60000), 0) << ap->Output();
  EXPECT_EQ(ap->Output().find("[ApCfg]"), std::string::npos) << ap->Output();
}

}  // namespace
