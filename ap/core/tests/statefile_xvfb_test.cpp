// End to end under a virtual X server with a window manager (openbox): Brimmar as a whole
// process, its real state folder, real input.  While it runs, its state file becomes a folder,
// or a file its user may not read; then a change is made with clicks (the advanced window's
// beacon interval, Apply) and the program is closed with its close button.  What it held (the
// access point's mode and system profile, the Wi-Fi Direct name the client stored, another
// library's key) is in the new file with the change, and the program said why, in the words
// the client uses.  The same when the file is cut short inside a line.  Skipped when xvfb-run, xdotool, xwininfo, xprop or openbox is missing;
// the unreadable file needs a user without root's reading of every file (as root, the program
// runs through setpriv without it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VoXvfb.h"
#include "desktop_programs.h"

namespace {

using namespace voxvfb;

constexpr int kAdvancedX = 245, kAdvancedY = 37;  // the main window's advanced button
const char kSetpriv[] = "/usr/bin/setpriv";

class StateFileOnDesktop : public ProgramOnDesktop {
 protected:
  StateFileOnDesktop() : ProgramOnDesktop("statefile-xvfb") {}

  fs::path StateFile() const { return install_->state / "vowlapi.state"; }
  std::string Stored() const { return FileText(StateFile()); }
  // The value of key in the state file, empty when it has none.
  static std::string Value(const std::string& text, const std::string& key) {
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
  }
  // Any boxes the program shows within ms, answered with their default button (Return).
  static int AnswerBoxes(Program& p, const std::vector<unsigned long>& before, int ms) {
    int answered = 0;
    for (unsigned long box; (box = NewWindow(p.Pid(), before, ms)) != 0; ms = 3000) {
      if (!Settled(box).found) break;
      Shell("xdotool key --delay 150 Return");
      EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(box).found; }, 15000)) << "the box was not answered\n" << p.Output();
      ++answered;
    }
    return answered;
  }

  // Brimmar started (through setpriv without root's file reading when asked), the state file
  // spoiled by spoil once the access point runs, a change made, the program closed: what the
  // state file then holds, and what the program wrote.
  void Run(const std::function<void(const fs::path&)>& spoil, bool asAUser) {
    // What the client stored before: its Wi-Fi Direct name, another library's key.
    std::ofstream(StateFile()) << "[State]\nVersion=1\nWiFiDirectName=44656E2050686F6E65\notherlibrary=kept\n";
    fs::path exe = install_->prog / kind().exe;
    std::vector<std::string> args;
    if (asAUser && geteuid() == 0) {
      args = {"--bounding-set=-dac_override,-dac_read_search", exe.string()};
      exe = kSetpriv;
    }
    Program p(exe, args, install_->env);
    ASSERT_TRUE(p.Started());
    const unsigned long main = MainWindow(p);
    ASSERT_NE(main, 0u) << p.Output();
    // It runs the access point: its mode and its system profile are stored.
    ASSERT_TRUE(WaitUntil([&] {
      const std::string s = Stored();
      return Value(s, "OpMode") == "1" && Value(s, "APProfile").rfind("436F7276616E6541502D", 0) == 0;
    }, 60000)) << Stored() << p.Output();
    const std::string before = Stored();

    spoil(StateFile());
    AnswerBoxes(p, ShownWindows(p.Pid()), 5000);
    // A change: the advanced window's beacon interval, Apply.
    const unsigned long advanced = OpenByClick(p.Pid(), main, kAdvancedX, kAdvancedY);
    ASSERT_NE(advanced, 0u) << "the advanced window did not open\n" << p.Output();
    const Geometry g = Settled(advanced);
    ASSERT_TRUE(g.found);
    Click(g, 272, 95);
    Shell("xdotool key --delay 150 ctrl+a BackSpace 2 5 0");
    Shell("sleep 0.6");  // past the double-click time of the click into the box
    const std::vector<unsigned long> shown = ShownWindows(p.Pid());
    Click(g, 200, 189);
    AnswerBoxes(p, shown, 5000);
    End(p, main);

    // What it held is in the new file, with the change.
    const std::string after = Stored();
    EXPECT_TRUE(fs::is_regular_file(StateFile())) << "no state file";
    EXPECT_EQ(Value(after, "OpMode"), "1") << after;
    EXPECT_EQ(Value(after, "APProfile"), Value(before, "APProfile")) << after;
    EXPECT_EQ(Value(after, "WiFiDirectName"), "44656E2050686F6E65") << after;
    EXPECT_EQ(Value(after, "otherlibrary"), "kept") << after;
    EXPECT_NE(Value(after, "APConfig"), Value(before, "APConfig")) << "the change is not stored\n" << after;
    EXPECT_TRUE(fs::exists(StateFile().string() + ".bad")) << "what was at the name is not kept";
    // Told why, in the client's words for it.
    EXPECT_NE(p.Output().find("; the settings this program holds are stored anew"), std::string::npos) << p.Output();
  }
};

void RunCase(const std::string& test) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("Programs/StateFileOnDesktop." + test + "/Brimmar"), 0)
      << "the inner run failed (its output is above)";
}

}  // namespace

TEST(StateFileXvfb, AFolderAtTheStateFilesName) { RunCase("TheStateFileMadeAFolderWhileItRuns"); }
TEST(StateFileXvfb, AStateFileItsUserMayNotRead) { RunCase("TheStateFileMadeUnreadableWhileItRuns"); }
TEST(StateFileXvfb, AStateFileCutShort) { RunCase("TheStateFileCutShortWhileItRuns"); }
TEST(StateFileXvfb, StelvonsStateFileCutShort) {
  if (Inner()) GTEST_SKIP() << "inner run";
  const std::string missing = MissingTool({"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed; skipped";
  EXPECT_EQ(RunInner("Client/ClientStateFile.TheStateFileCutShortWhileItRuns/Stelvon"), 0)
      << "the inner run failed (its output is above)";
}

TEST_P(StateFileOnDesktop, TheStateFileMadeAFolderWhileItRuns) {
  Run([](const fs::path& file) {
        fs::rename(file, file.string() + ".moved");
        fs::create_directory(file);
      },
      false);
}

TEST_P(StateFileOnDesktop, TheStateFileMadeUnreadableWhileItRuns) {
  if (geteuid() == 0 && !fs::exists(kSetpriv)) GTEST_SKIP() << "run as root, and there is no " << kSetpriv;
  Run([](const fs::path& file) { fs::permissions(file, fs::perms::none); }, true);
}

// Cut short inside a line at about half its length: what was after the cut (the access point's
// lines, the client's Wi-Fi Direct name, another library's key) is unknown, not deleted, and
// stays with the change.
TEST_P(StateFileOnDesktop, TheStateFileCutShortWhileItRuns) {
  Run([](const fs::path& file) {
        const std::string text = FileText(file);
        size_t at = text.size() / 2;
        if (at > 0 && text[at - 1] == '\n') --at;
        fs::resize_file(file, at);
      },
      false);
}

// Stelvon: its state file cut short inside a line at about half its length while it runs,
// then the radio switched by a click on the main window and the program closed.  The change
// is stored, and every other line the file held before the cut (another program's among them)
// is still in it.
class ClientStateFile : public StateFileOnDesktop {};

TEST_P(ClientStateFile, TheStateFileCutShortWhileItRuns) {
  std::ofstream(StateFile()) << "[State]\nVersion=1\nWiFiDirectName=44656E2050686F6E65\notherlibrary=kept\n";
  Program p(install_->prog / kind().exe, {}, install_->env);
  ASSERT_TRUE(p.Started());
  const unsigned long main = MainWindow(p);
  ASSERT_NE(main, 0u) << p.Output();
  // Its state is stored.
  ASSERT_TRUE(WaitUntil([&] { return !Value(Stored(), "RadioSW").empty(); }, 60000)) << Stored() << p.Output();
  const std::string before = Stored();
  size_t at = before.size() / 2;
  if (before[at - 1] == '\n') --at;
  fs::resize_file(StateFile(), at);
  AnswerBoxes(p, ShownWindows(p.Pid()), 5000);
  // A change: the radio switched with the main window's radio button.
  const Geometry g = Settled(main);
  ASSERT_TRUE(g.found);
  const std::vector<unsigned long> shown = ShownWindows(p.Pid());
  Click(g, 27, 78);
  AnswerBoxes(p, shown, 5000);
  EXPECT_TRUE(WaitUntil([&] { return Value(Stored(), "RadioSW") != Value(before, "RadioSW"); }, 15000))
      << "the change is not stored\n" << Stored();
  End(p, main);

  const std::string after = Stored();
  EXPECT_NE(Value(after, "RadioSW"), Value(before, "RadioSW")) << after;
  std::istringstream lines(before);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("RadioSW=", 0) != 0) {
      EXPECT_NE(("\n" + after).find("\n" + line + "\n"), std::string::npos) << "lost: " << line.substr(0, 60) << "\n" << after;
    }
  }
  EXPECT_TRUE(fs::exists(StateFile().string() + ".bad")) << "the cut file is not kept";
  EXPECT_NE(p.Output().find("; the settings this program holds are stored anew"), std::string::npos) << p.Output();
}

INSTANTIATE_TEST_SUITE_P(Client, ClientStateFile, ::testing::Values(kStelvon), ProgramName);

INSTANTIATE_TEST_SUITE_P(Programs, StateFileOnDesktop, ::testing::Values(kBrimmar), ProgramName);
