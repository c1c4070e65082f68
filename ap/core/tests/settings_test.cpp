// The wrapper's settings and library binding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApLib.h"
#include "ap_test_dir.h"

namespace {

// One table row for FlagRulesAndNumbers: the INI text to write, the int32_t member of VOAPLIB to
// check through a member pointer, and the value it must hold after ReadIniSettings.
struct Expect {
  const char* ini;
  int32_t VOAPLIB::*member;
  int32_t value;
};

// With no Brimmar.ini in a fresh ApTestDir, ReadIniSettings must produce these defaults.
TEST(ApSettings, DefaultsWithoutIniFile) {
  ApTestDir dir;
  VOAPLIB lib;
  lib.ReadIniSettings();
  EXPECT_EQ(lib.bEnableCountryRegion, 1);
  EXPECT_EQ(lib.bShowPasswordCheckBox, 0);
  EXPECT_EQ(lib.bDisplayPassword, 0);
  EXPECT_EQ(lib.bAllowTKIPonHT, 1);
  EXPECT_EQ(lib.bAllowWEPonHT, 1);
  EXPECT_EQ(lib.nWaitforDriverInitialized, 5);
  EXPECT_EQ(lib.nDebugMode, 0);
  EXPECT_EQ(lib.bSelect11nDialog, 0);
  EXPECT_EQ(lib.bTxRate, 0);
  EXPECT_EQ(lib.strUtilityFileName, "TStelvon");
  EXPECT_EQ(lib.strShortcutFolderName, "Dravex");
  EXPECT_EQ(lib.strShortcutUIName, "Dravex Wireless Client Utility");
}

// The cases pin the parsing rules. EnableCountryRegion clears only on "0"; "no" and an empty value
// keep 1. "yes" and "00" both set their flag to 1. A WaitforDriverInitialized of "abc" keeps the
// default 5, and "0x10" gives 16.
TEST(ApSettings, FlagRulesAndNumbers) {
  const Expect cases[] = {
      {"[CountryRegion]\nEnableCountryRegion=0\n", &VOAPLIB::bEnableCountryRegion, 0},
      {"[CountryRegion]\nEnableCountryRegion=no\n", &VOAPLIB::bEnableCountryRegion, 1},
      {"[CountryRegion]\nEnableCountryRegion=\n", &VOAPLIB::bEnableCountryRegion, 1},
      {"[AuthEncry]\nShowPasswordCheckBox=yes\n", &VOAPLIB::bShowPasswordCheckBox, 1},
      {"[AuthEncry]\nDisplayPassword=00\n", &VOAPLIB::bDisplayPassword, 1},
      // Inverted: only the exact text "0" allows TKIP and WEP with 802.11n.
      {"[Settings]\nProhibitTKIPonHT=\n", &VOAPLIB::bAllowTKIPonHT, 0},
      {"[Settings]\nProhibitTKIPonHT=1\n", &VOAPLIB::bAllowTKIPonHT, 0},
      {"[Settings]\nProhibitWEPonHT=0\n", &VOAPLIB::bAllowWEPonHT, 1},
      {"[Advance]\nWaitforDriverInitialized=abc\n", &VOAPLIB::nWaitforDriverInitialized, 5},
      {"[Advance]\nWaitforDriverInitialized=0x10\n", &VOAPLIB::nWaitforDriverInitialized, 16},
      // Select11nDialog switches TxRate and HT Setting on without reading them.
      {"[Advance]\nSelect11nDialog=1\nTxRate=0\n", &VOAPLIB::bTxRate, 1},
      {"[Advance]\nSelect11nDialog=x\nHT Setting=0\n", &VOAPLIB::bHTSetting, 1},
      {"[Advance]\nSelect11nDialog=0\nHT Setting=1\n", &VOAPLIB::bHTSetting, 1},
  };
  // Each case gets its own directory and a new VOAPLIB, so no setting carries over from the case
  // before. A failure prints the INI text.
  for (const Expect& c : cases) {
    ApTestDir dir;
    dir.Write("Brimmar.ini", c.ini);
    VOAPLIB lib;
    lib.ReadIniSettings();
    EXPECT_EQ(lib.*c.member, c.value) << c.ini;
  }
}

// A file name containing a space and a folder name containing a quote are each read as empty, not
// as their defaults. The UI name, which has spaces but no quote, is kept.
TEST(ApSettings, HandOverTextsThatWouldChangeTheCommandLineAreRefused) {
  ApTestDir dir;
  dir.Write("Brimmar.ini",
            "[RaZiza]\nUTILITY_FILE_NAME=Stelvon OFF\nSHORTCUT_FOLDER_NAME=a\"b\nSHORTCUT_UI_NAME=My Utility\n");
  VOAPLIB lib;
  lib.ReadIniSettings();
  EXPECT_EQ(lib.strUtilityFileName, "");
  EXPECT_EQ(lib.strShortcutFolderName, "");
  EXPECT_EQ(lib.strShortcutUIName, "My Utility");

  // A plain command word rejects empty text, spaces, quotes, both path separators, semicolons and
  // "..", but allows underscores and inner dots.
  for (const char* bad : {"", "a b", "a\"b", "..\\x", "x/y", "a;b", ".."}) EXPECT_FALSE(VoApIsPlainCommandWord(bad)) << bad;
  for (const char* good : {"Stelvon", "TStelvon", "Client_2.1"}) EXPECT_TRUE(VoApIsPlainCommandWord(good)) << good;
  EXPECT_TRUE(VoApIsQuotableCommandText("Dravex Wireless Client Utility"));
  EXPECT_FALSE(VoApIsQuotableCommandText("ends with\\"));
}

// LoadDll fails both for a file that is not there and for null. Even so, it still reads the INI
// (DebugMode=1) and clears bDeviceRemoved.
TEST(ApSettings, MissingLibraryReadsTheSettingsAndBindsNothing) {
  ApTestDir dir;
  dir.Write("Brimmar.ini", "[Settings]\nDebugMode=1\n");
  VOAPLIB lib;
  lib.bDeviceRemoved = 1;
  EXPECT_FALSE(lib.LoadDll((dir.Path() / "VoAPAPI.dll").c_str()));
  EXPECT_FALSE(lib.LoadDll(nullptr));
  EXPECT_EQ(lib.bDeviceRemoved, 0u);
  EXPECT_EQ(lib.nDebugMode, 1);
  EXPECT_EQ(lib.hDll, nullptr);
  EXPECT_FALSE(lib.VOAP_Initial);
  // An unbound export is a failing call, not a jump to null.
  EXPECT_EQ(lib.VOAP_Initial("Corvane", nullptr), 0);
}

// VO_BIN_DIR must name the directory that holds the simulated VoAPAPI.dll.
TEST(ApSettings, LoadBindsEveryExportOfTheSimulatedLibrary) {
  const char* bin = getenv("VO_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string path = std::string(bin) + "/VoAPAPI.dll";
  VOAPLIB lib;
  strcpy(lib.AdapterInfo.chDescription, "old");
  ASSERT_TRUE(lib.LoadDll(path.c_str()));
  int bound = 0;
// VOAP_EXPORTS expands COUNT_BOUND once for each export's (ret, name, params), adding 1 for each
// bound member.
#define COUNT_BOUND(ret, name, params) bound += lib.name ? 1 : 0;
  VOAP_EXPORTS(COUNT_BOUND)
#undef COUNT_BOUND
  EXPECT_EQ(bound, VOAP_EXPORT_COUNT);
  // chDescription was set to "old" before loading, so this shows that a successful load clears it.
  EXPECT_EQ(lib.AdapterInfo.chDescription[0], 0);
}

}  // namespace
