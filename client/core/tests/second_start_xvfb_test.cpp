// End to end under a virtual X server: a language file whose main-window title is empty.
// The first copy starts hidden ("-s"); a second start finds it by its window class and the
// empty title, wakes it and ends, and the first copy's main window comes up on the screen.
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when
// xvfb-run, xdotool or xwininfo is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VoProgram.h"
#include "VoXvfb.h"

namespace {

using namespace voxvfb;

// The X windows of this process that are shown on the screen (xdotool's list).
std::string ShownWindowsOf(pid_t pid) { return Shell("xdotool search --onlyvisible --pid " + std::to_string(pid)); }

}  // namespace

TEST(SecondStartXvfb, EmptyTitleStillWakesTheFirstCopy) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("SecondStartXvfbInner.*"), 0) << "the inner run failed (its output is above)";
}

TEST(SecondStartXvfbInner, Run) {
  if (!Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Install install("second-start-xvfb", {"Stelvon.exe"}, "Stelvon.ini");
  ASSERT_EQ(install.Error(), "");
  // The language files as copies, the main window's title emptied.
  const fs::path langs = install.prog / "Languages", shipped = fs::read_symlink(langs);
  fs::remove(langs);
  fs::create_directories(langs);
  for (const auto& entry : fs::directory_iterator(shipped))
    fs::copy_file(entry.path(), langs / entry.path().filename());
  std::string text = FileText(langs / "Lang_USA.ini");
  const std::string key = "STR_CORVANE_CONFIG_TITLE=";
  const size_t at = text.find("\n" + key);
  ASSERT_NE(at, std::string::npos);
  text.erase(at + 1 + key.size(), text.find('\n', at + 1) - (at + 1 + key.size()));
  std::ofstream(langs / "Lang_USA.ini", std::ios::trunc) << text;
  ASSERT_NE(FileText(langs / "Lang_USA.ini").find("\n" + key + "\n"), std::string::npos);

  std::vector<std::string> trayEnv = install.env;
  trayEnv.push_back("VO_QT_ASSUME_TRAY=1");  // hidden behind its (assumed) tray icon
  Program first(install.prog / "Stelvon.exe", {"-s"}, trayEnv);
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(first.WaitFor("[Stelvon] WinMain: main window hidden", 60000)) << first.Output();
  EXPECT_EQ(ShownWindowsOf(first.Pid()), "") << "started hidden";

  Program second(install.prog / "Stelvon.exe", {}, install.env);
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.Wait(60000), 0) << second.Output();
  EXPECT_NE(second.Output().find("Stelvon is already running in this desktop session (process " +
                                 std::to_string(first.Pid()) + ")"),
            std::string::npos)
      << second.Output();
  EXPECT_EQ(second.Output().find("Load dll"), std::string::npos) << "the second copy loaded no driver library";

  // The first copy takes the wake-up as a double click on its tray icon: its window shows.
  EXPECT_TRUE(first.WaitFor("::OnAppRestore")) << first.Output();
  EXPECT_TRUE(WaitUntil([&] { return !ShownWindowsOf(first.Pid()).empty(); })) << first.Output();
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0) << first.Output();
}
