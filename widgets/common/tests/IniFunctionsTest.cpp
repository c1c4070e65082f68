/*
 * Tests the ini readers and writer, the executable path, FileExist and GetServiceStatus.
 * IniFixture gives each test a directory of its own through VoTestDir, with "Stelvon.exe" inside
 * it as the executable's path. Ini files are then named from the executable: its name with the
 * given extension, or an explicit file name beside it. Write and Read reach those files directly,
 * so tests can prepare a file, call the functions and inspect the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "VoCommon.h"
#include "VoTestDir.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

// A program directory of its own with "Stelvon.exe" as the executable's path.
class IniFixture : public ::testing::Test {
 protected:
  // ASSERT inside SetUp stops the test before its body runs when the directory was not made.
  void SetUp() override {
    program.emplace("vo-common", "Stelvon.exe");
    ASSERT_TRUE(program->Made());
    dir = program->Path();
  }
  void TearDown() override {
    program.reset();
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before any
  // reader runs.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  std::string Read(const std::string& name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Held in an optional so that it can be built in SetUp, where ASSERT is usable, and ended in
  // TearDown.
  std::optional<VoTestDir> program;
  fs::path dir;
};

}  // namespace

TEST_F(IniFixture, ExecutablePath) {
  EXPECT_EQ(VoExePath(), (dir / "Stelvon.exe").string());
  // VoExeDir keeps a trailing '/'.
  EXPECT_EQ(VoExeDir(), dir.string() + "/");
  // Read at full length, past the classic 260 characters.
  const std::string deep = dir.string() + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/Stelvon.exe";
  // This path is over 400 characters and must still come back whole.
  VoModule_SetExePath(deep.c_str());
  EXPECT_EQ(VoExePath(), deep);
  // A path that no buffer holds is not read: never a cut one, and no ini file is named.
  VoModule_SetExePath((dir.string() + "/" + std::string(2u << 20, 'x') + ".exe").c_str());
  EXPECT_EQ(VoExePath(), "");
  EXPECT_EQ(VoExeDir(), "");
  EXPECT_EQ(ReadIniString("Settings", "Key", "dflt", ".ini"), "dflt");
  EXPECT_FALSE(WriteINIStr("Settings", "Key", "v", "ini", ""));
  EXPECT_FALSE(WriteINIStr("Settings", "Key", "v", "", "Other.ini"));
}

// Integers accept decimal with a sign and hex with a 0x or 0X prefix (0x1E is 30); a word, an
// empty value, trailing characters or a number beyond 32 bits give the default. Bools give false
// for 0, true for a non-zero number and the default otherwise. Strings are trimmed at both ends,
// and an empty value gives "" rather than the default.
TEST_F(IniFixture, ReadersFollowTheirRules) {
  Write("Stelvon.ini",
        "[Advance]\n"
        "RetryConnectTimer=0x1E\n"
        "Neg=-5\n"
        "Upper=0X4\n"
        "Word=abc\n"
        "Empty=\n"
        "Mixed=12ab\n"
        "Huge=99999999999\n"
        "Text=  some text  \n"
        "[MainMenu]\n"
        "Profile=0\n"
        "About=2\n"
        "Close=yes\n");
  struct IntCase {
    const char* key;
    int32_t def, expected;
  };
  const IntCase ints[] = {{"RetryConnectTimer", 60, 30}, {"Neg", 60, -5},   {"Upper", 0, 4},
                          {"Word", 60, 60},              {"Empty", 60, 60}, {"Mixed", 7, 7},
                          {"Huge", 7, 7},                {"Missing", 60, 60}};
  for (const IntCase& c : ints) EXPECT_EQ(ReadIniInteger("Advance", c.key, c.def, ".ini"), c.expected) << c.key;
  EXPECT_EQ(ReadIniInteger("ADVANCE", "retryconnecttimer", 60, ".ini"), 30);  // names without case

  EXPECT_FALSE(ReadIniBool("MainMenu", "Profile", true, ".ini"));
  EXPECT_TRUE(ReadIniBool("MainMenu", "About", false, ".ini"));
  EXPECT_TRUE(ReadIniBool("MainMenu", "Close", true, ".ini"));  // unreadable gives the default
  EXPECT_FALSE(ReadIniBool("MainMenu", "Close", false, ".ini"));
  EXPECT_TRUE(ReadIniBool("MainMenu", "LinkInfo", true, ".ini"));

  EXPECT_EQ(ReadIniString("Advance", "Text", "d", ".ini"), "some text");
  EXPECT_EQ(ReadIniString("Advance", "Empty", "d", ".ini"), "");
  EXPECT_EQ(ReadIniString("Advance", "Missing", "d", ".ini"), "d");
  // ".other" names "Stelvon.other", which was never written.
  EXPECT_EQ(ReadIniString("Advance", "Text", "d", ".other"), "d");  // another extension, no file
}

// 5000 characters come back whole, so the value is not read through a small fixed buffer.
TEST_F(IniFixture, LongValueIsReadWhole) {
  std::string value(5000, 'v');
  Write("Stelvon.ini", "[Custom]\nCompanyWebSite=" + value + "\n");
  EXPECT_EQ(ReadIniString("Custom", "CompanyWebSite", "", ".ini"), value);
}

// No ini file was written in this directory, so every read gives its default.
TEST_F(IniFixture, MissingFileGivesDefaults) {
  EXPECT_EQ(ReadIniString("Settings", "HelpFile", "Help", ".ini"), "Help");
  EXPECT_EQ(ReadIniInteger("Settings", "DebugMode", 0, ".ini"), 0);
}

// The two WriteINIStr lines reach the sink though no level is bound in this test.
TEST_F(IniFixture, WriteIniStrBesideTheExecutable) {
  std::vector<std::string> lines;
  VoDebug_SetSink([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                  &lines);
  Write("Nadirel.ini", "; adapter selector\n[Other]\nKeep=1\n");
  // A non-zero result means the write succeeded; the existing comment line and the other section
  // must survive it.
  EXPECT_NE(WriteINIStr("WANcomboBox", "HWIDForWAN", "USB\\VID_1234", "", "Nadirel.ini"), 0);
  // The sink is cleared before the checks so that nothing else prints into the vector.
  VoDebug_SetSink(nullptr, nullptr);
  std::string text = Read("Nadirel.ini");
  EXPECT_NE(text.find("Keep=1"), std::string::npos);
  EXPECT_NE(text.find("; adapter selector"), std::string::npos);
  EXPECT_NE(text.find("HWIDForWAN=USB\\VID_1234"), std::string::npos);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[Stelvon] WriteINIStr: szINIPath = " + (dir / "Nadirel.ini").string());
  EXPECT_EQ(lines[1], "[Stelvon] WriteINIStr: Write szIniStr = USB\\VID_1234");

  // Without a file name: the executable's name with the given extension.
  EXPECT_NE(WriteINIStr("S", "K", "V", "cfg", ""), 0);
  EXPECT_NE(Read("Stelvon.cfg").find("K=V"), std::string::npos);
}

// FileExist gives 1 for a file or a folder and 0 for a missing path; the wide overload gets the
// same path widened character by character, and a null pointer gives 0.
TEST_F(IniFixture, FileExist) {
  Write("VoSkin.ini", "");
  EXPECT_EQ(FileExist((dir / "VoSkin.ini").string()), 1);
  EXPECT_EQ(FileExist(dir.string()), 1);  // a folder matches too
  EXPECT_EQ(FileExist((dir / "Missing.bmp").string()), 0);
  std::u16string wide;
  for (char c : (dir / "VoSkin.ini").string()) wide += static_cast<char16_t>(c);
  EXPECT_EQ(FileExist(wide), 1);
  EXPECT_EQ(FileExist(static_cast<const WCHAR*>(nullptr)), 0);
}

TEST(Services, GetServiceStatus) {
  // An unknown service gives -36; VoService_Set then sets a test service's state, and
  // GetServiceStatus reports that state.
  EXPECT_EQ(GetServiceStatus("NoSuchServiceAnywhere"), -36);
  ASSERT_TRUE(VoService_Set("VoCommonTestSvc", SERVICE_RUNNING, SERVICE_DEMAND_START, nullptr, 0));
  EXPECT_EQ(GetServiceStatus("VoCommonTestSvc"), SERVICE_RUNNING);
  ASSERT_TRUE(VoService_Set("VoCommonTestSvc", SERVICE_STOPPED, SERVICE_DEMAND_START, nullptr, 0));
  EXPECT_EQ(GetServiceStatus("VoCommonTestSvc"), SERVICE_STOPPED);
}
