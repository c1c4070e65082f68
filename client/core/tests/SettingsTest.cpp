/*
 * Tests how VOWLLIB reads its settings: Stelvon.ini in the program directory through
 * ReadIniSettings and ReadPersistentConnectSettings, and VoMediaServer.ini through
 * ReadMediaServerSettings. Each test gets a fresh program directory, writes only the files it
 * needs, reads them and checks the fields. Together the tests cover the defaults when no file
 * exists, how values are parsed, trimmed and cut to fit, and that a second read starts again from
 * the defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "VoTestDir.h"
#include "VoWlLib.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.emplace("vo-settings", "Stelvon.exe");
    ASSERT_TRUE(program->Made());
    dir = program->Path();
  }
  void TearDown() override {
    program.reset();
  }
  // Each call truncates and rewrites the file, so it replaces whatever settings an earlier call
  // wrote.
  void Ini(const std::string& text) { std::ofstream(dir / "Stelvon.ini") << text; }
  void ReadAll() {
    lib.ReadIniSettings();
    lib.ReadPersistentConnectSettings();
    lib.ReadMediaServerSettings();
  }
  std::optional<VoTestDir> program;
  fs::path dir;
  VOWLLIB lib;
};

}  // namespace

// No settings file is written, so every value checked here is a default.
TEST_F(SettingsTest, NoSettingsFileGivesTheDefaults) {
  ReadAll();
  EXPECT_EQ(lib.bSupportWAPI, 1);
  EXPECT_EQ(lib.bActiveProfileIcon, 1);
  EXPECT_EQ(lib.bCompanyWebSiteLink, 1);
  EXPECT_EQ(lib.bSupportWiFiDirect, 1);
  EXPECT_EQ(lib.nRetryConnectTimer, 60);
  EXPECT_EQ(lib.nDebugMode, 0);
  EXPECT_EQ(lib.bShowPassword, 0);
  EXPECT_EQ(lib.bTxRate, 0);
  EXPECT_EQ(lib.bSupportCCX, 0);
  EXPECT_EQ(lib.bPersistentConnect, 1);
  EXPECT_EQ(lib.bPersistEAPFAST, 1);
  EXPECT_EQ(lib.bPersistLEAP, 1);
  EXPECT_EQ(lib.bPersistOpenWEP, 1);
  EXPECT_EQ(lib.bPersistSharedWEP, 1);
  EXPECT_EQ(lib.bPersistWPAPSK, 1);
  EXPECT_EQ(lib.bPersistWPA2PSK, 1);
  EXPECT_EQ(lib.bPersistPEAP, 0);
  EXPECT_EQ(lib.bPersistOpenNone, 0);
  EXPECT_EQ(lib.bSupportPersistentForXPX64, 0);
  EXPECT_STREQ(lib.szSoftAPUtilityName, "Brimmar");
  EXPECT_STREQ(lib.szShortCutFolderName, "Dravex");
  EXPECT_STREQ(lib.szShortCutIconName, "Dravex Wireless Client Utility");
  EXPECT_STREQ(lib.szCompanyWebSite, VO_DEFAULT_COMPANY_WEBSITE);
  EXPECT_EQ(lib.strMediaServiceName, "VoMediaServer");
  EXPECT_EQ(lib.strMediaFriendlyName, "");
}

// The edge cases of the reading rules, one file.
TEST_F(SettingsTest, ReadingRules) {
  const std::string icon127(127, 'i');
  const std::string site200(200, 's');
  // The site value shows that fixed texts are cut at 127 bytes; keeping this character whole would
  // need bytes 126 and 127 plus the terminator, so the reader drops the whole character and keeps
  // 126 bytes.
  const std::string folder126 = std::string(126, 'f');  // then a two-byte character at 126-127
  Ini("[AuthEncry]\nSupportWAPI=\nShowPassword=true\n"
      "[Advance]\nSelect11nDialog=1\nTxRate=0\nHT Setting=0\nRetryConnectTimer=-5\nSupportCCX= 1 \n"
      "SupportWMM=01\n"
      "[Settings]\nDebugMode=0x4\n"
      "[PersistentConnect]\nPEAP=yes\nEAP-FAST=0\nOpen-None=\n"
      "[WiFiDirect]\nWiFiDirectSigmaTest=1\nSupportWiFiDirect=0\nUseDefaultRegPIN=0x10\n"
      "[About]\nCompanyWebSiteLink=no\n"
      "[Custom]\nShortCut_IconName=" + icon127 + "\nCompanyWebSite=" + site200 + "\nShortCut_FolderName=" +
      folder126 + "\xc3\xa9\n");
  // With both sections present, both default media texts are replaced.
  std::ofstream(dir / "VoMediaServer.ini") << "[Service]\nServiceName=MediaSvc\n[Device]\nFriendlyName=Living room\n";
  ReadAll();
  EXPECT_EQ(lib.bSupportWAPI, 1);      // empty value, rule not-0
  EXPECT_EQ(lib.bShowPassword, 0);     // "true" is not "1"
  EXPECT_EQ(lib.bSelect11nDialog, 1);  // forces the two below
  EXPECT_EQ(lib.bTxRate, 1);
  EXPECT_EQ(lib.bHTSetting, 1);
  EXPECT_EQ(lib.nRetryConnectTimer, 60);  // 0 or less gives 60
  EXPECT_EQ(lib.bSupportCCX, 1);          // blanks around a value are trimmed by the reader
  EXPECT_EQ(lib.bSupportWMM, 0);          // "01" is not exactly "1"
  // The prefix "0x" is read as hexadecimal.
  EXPECT_EQ(lib.nDebugMode, 4);
  EXPECT_EQ(lib.bPersistPEAP, 1);  // "yes" is not "0"
  EXPECT_EQ(lib.bPersistEAPFAST, 0);
  EXPECT_EQ(lib.bPersistOpenNone, 1);  // empty is not "0"
  EXPECT_EQ(lib.bWiFiDirectSigmaTest, 1);
  // Set to 1 although the file has no key for it, with WiFiDirectSigmaTest=1.
  EXPECT_EQ(lib.bWiFiDirectSigmaTestSetting, 1);
  EXPECT_EQ(lib.bSupportWiFiDirect, 0);
  // "0x10" is read as hexadecimal: 16.
  EXPECT_EQ(lib.nUseDefaultRegPIN, 16);
  // "no" still leaves the link on.
  EXPECT_EQ(lib.bCompanyWebSiteLink, 1);
  // 127 bytes fit whole.
  EXPECT_EQ(std::string(lib.szShortCutIconName), icon127);
  EXPECT_EQ(std::string(lib.szCompanyWebSite), site200.substr(0, 127));  // cut at 127
  EXPECT_EQ(std::string(lib.szShortCutFolderName), folder126);  // never half a character
  EXPECT_EQ(lib.strMediaServiceName, "MediaSvc");
  EXPECT_EQ(lib.strMediaFriendlyName, "Living room");
}

TEST_F(SettingsTest, RetryTimerValues) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {{"0x1E", 30}, {"0", 60}, {"abc", 60}, {"15", 15}, {"-5", 60}};
  // One VOWLLIB is reused, so each case also shows that a read replaces the value left by the case
  // before it.
  for (const auto& c : cases) {
    Ini(std::string("[Advance]\nRetryConnectTimer=") + c.text + "\n");
    lib.ReadIniSettings();
    EXPECT_EQ(lib.nRetryConnectTimer, c.expected) << c.text;
  }
}

// A second read keeps nothing from the first: SupportCCX, absent from the new file, returns to its
// default 0.
TEST_F(SettingsTest, ReReadStartsFromTheDefaults) {
  Ini("[Advance]\nSupportCCX=1\n[Custom]\nSoftAP_UIName=" + std::string(150, 'a') + "\n");
  lib.ReadIniSettings();
  EXPECT_EQ(lib.bSupportCCX, 1);
  // A first name of 150 characters fills the buffer; the shorter second name must not leave any of
  // it behind.
  Ini("[Custom]\nSoftAP_UIName=Short\n");
  lib.ReadIniSettings();
  EXPECT_EQ(lib.bSupportCCX, 0);
  EXPECT_STREQ(lib.szSoftAPUtilityName, "Short");
  // Every byte after "Short" up to the end of the buffer must be zero, not a leftover 'a'.
  for (size_t i = strlen("Short"); i < sizeof(lib.szSoftAPUtilityName); ++i) EXPECT_EQ(lib.szSoftAPUtilityName[i], 0);
}

// A 1500-character friendly name is kept whole, unlike the 127-byte fixed texts. The file has no
// [Service] section, so the service name keeps its default.
TEST_F(SettingsTest, MediaServerTextsAreReadWhole) {
  const std::string name(1500, 'n');
  std::ofstream(dir / "VoMediaServer.ini") << "[Device]\nFriendlyName=" << name << "\n";
  lib.ReadMediaServerSettings();
  EXPECT_EQ(lib.strMediaFriendlyName, name);
  EXPECT_EQ(lib.strMediaServiceName, "VoMediaServer");
}
