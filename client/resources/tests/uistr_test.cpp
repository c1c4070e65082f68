// The client's text table: choice of the language file, defaults, limits, and the Font
// section readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "Uistr.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

// The exe path points into a temporary folder and the country is DEU, so Lang_DEU.ini is the
// country file and Lang_USA.ini is the fallback.
class LangDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("uistr_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Languages");
    VoModule_SetExePath((dir_ / "Stelvon.exe").c_str());
    VoLocale_SetCountry("DEU");
  }
  void TearDown() override {
    VoModule_SetExePath(nullptr);
    VoLocale_SetCountry(nullptr);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "Languages" / name, std::ios::binary) << text;
  }
  fs::path dir_;
};

// The seven keys with non-empty defaults, and the texts they load as when no language file exists.
const char* kSeven[][2] = {
    {"STR_WIFIDIRECT_SCAN", "Scan"},
    {"STR_WIFIDIRECT_AUTOGO", "Enable autonomous GO"},
    {"STR_WIFIDIRECT_DISABLE_AUTOGO", "Diable autonomous GO"},
    {"STR_WIFIDIRECT_DISCONNECT", "Disconnect"},
    // The profile reader strips trailing blanks from a default, as the platform's does.
    {"STR_WIFIDIRECT_OPEN_PROFILE", "Manage Profile"},
    {"STR_WIFIDIRECT_MEDIA_SHARING", "Media Sharing"},
    {"STR_WIFIDIRECT_SHARING_FOLDER", "Media Sharing"},
};

}  // namespace

TEST(UistrTable, KeysOrderAndDefaults) {
  // The table holds 606 keys. SlotOf searches linearly by exact name, and an unknown name gives
  // -1.
  EXPECT_EQ(CUISTR::Count, 606);
  EXPECT_STREQ(CUISTR::KeyName(0), "STR_CORVANE_CONFIG_TITLE");
  EXPECT_STREQ(CUISTR::KeyName(9), "STR_CORVANE_LOST");
  EXPECT_STREQ(CUISTR::KeyName(497), "STR_OK");
  EXPECT_STREQ(CUISTR::KeyName(605), "STR_MANUFACTORY");
  EXPECT_EQ(CUISTR::SlotOf("STR_NADIREL"), 601);
  EXPECT_EQ(CUISTR::SlotOf("STR_NOPE"), -1);
  int nonEmpty = 0;
  for (int i = 0; i < CUISTR::Count; ++i) {
    // SlotOf returns the first match, so getting i back for every slot proves that no key appears
    // twice.
    EXPECT_EQ(CUISTR::SlotOf(CUISTR::KeyName(i)), i) << "duplicate key " << CUISTR::KeyName(i);
    if (*CUISTR::DefaultText(i)) ++nonEmpty;
  }
  EXPECT_EQ(nonEmpty, 7);
  // The raw default keeps its trailing blank; the loaded text in kSeven does not.
  EXPECT_STREQ(CUISTR::DefaultText(CUISTR::SLOT_STR_WIFIDIRECT_OPEN_PROFILE), "Manage Profile ");
  CUISTR t;
  // Text(slot) reaches the named member itself through the member-pointer table.
  EXPECT_EQ(&t.Text(CUISTR::SLOT_STR_OK), &t.STR_OK);
  EXPECT_TRUE(t.STR_WIFIDIRECT_SCAN.empty()) << "a fresh table is empty";
}

TEST_F(LangDir, NoFilesGivesTheDefaults) {
  CUISTR t;
  // No file exists, so the USA fallback path names a missing file and every key takes its default.
  t.LoadLanguageStrings();
  for (auto& row : kSeven) EXPECT_EQ(t.Text(CUISTR::SlotOf(row[0])), row[1]) << row[0];
  for (int i = 0; i < CUISTR::Count; ++i)
    if (!*CUISTR::DefaultText(i)) {
      EXPECT_EQ(t.Text(i), "") << CUISTR::KeyName(i);
    }
}

TEST_F(LangDir, CountryFileWinsAndHasNoPerKeyFallback) {
  Write("Lang_DEU.ini", "[Strings]\nSTR_OK=Gut\nSTR_WIFIDIRECT_MEDIA_SHARING=Medien\n"
                        "STR_WIFIDIRECT_SHARING_FOLDER=Ordner\nSTR_CANCEL=\n");
  Write("Lang_USA.ini", "[Strings]\nSTR_OK=OK\nSTR_NADIREL=Select card\nSTR_CANCEL=Cancel\n");
  CUISTR t;
  // The country file exists, so Lang_USA.ini is never read: STR_NADIREL gets its empty default,
  // not "Select card".
  t.LoadLanguageStrings();
  EXPECT_EQ(t.STR_OK, "Gut");
  EXPECT_EQ(t.STR_NADIREL, "") << "a key missing from the country file takes its default";
  // A key that is present but empty reads as empty, not as its default.
  EXPECT_EQ(t.STR_CANCEL, "") << "present but empty";
  EXPECT_EQ(t.STR_WIFIDIRECT_MEDIA_SHARING, "Medien");
  EXPECT_EQ(t.STR_WIFIDIRECT_SHARING_FOLDER, "Ordner");
  EXPECT_EQ(t.STR_WIFIDIRECT_SCAN, "Scan");
}

// The texts read ahead on another thread are those read in place, taken once; with no read
// ahead, or with a read-ahead job that never ran, the table is left as it is.
TEST_F(LangDir, TextsReadAheadAreTheTextsReadInPlace) {
  Write("Lang_DEU.ini", "[Strings]\nSTR_OK=Gut\nSTR_CANCEL=\nSTR_WIFIDIRECT_SCAN=Suchen\n");
  CUISTR inPlace;
  inPlace.LoadLanguageStrings();
  std::function<void()> job = CUISTR::ReadAheadJob();
  ASSERT_TRUE(job);
  // While the first read is pending and not taken, the next job is empty.
  EXPECT_FALSE(CUISTR::ReadAheadJob());  // one read at a time
  // The job runs and is joined before the take, so get() returns at once with the finished table.
  std::thread(job).join();
  CUISTR ahead;
  // Taking moves the future out of the shared slot, so nothing is left for a second taker.
  ASSERT_TRUE(ahead.TakeReadAhead());
  for (int i = 0; i < CUISTR::Count; ++i) EXPECT_EQ(ahead.Text(i), inPlace.Text(i)) << CUISTR::KeyName(i);
  EXPECT_EQ(ahead.STR_OK, "Gut");

  CUISTR none;
  none.STR_OK = "kept";
  // With no read started, the take fails and the table keeps its own text.
  EXPECT_FALSE(none.TakeReadAhead());
  EXPECT_EQ(none.STR_OK, "kept");

  (void)CUISTR::ReadAheadJob();  // dropped: the thread meant to run it was never had
  EXPECT_FALSE(none.TakeReadAhead());
  EXPECT_EQ(none.STR_OK, "kept");
  // The failed take emptied the slot, so a new job can be made; it is discarded too, and the take
  // fails again.
  EXPECT_TRUE(CUISTR::ReadAheadJob());  // the next read may start (and is dropped too)
  EXPECT_FALSE(none.TakeReadAhead());
}

TEST_F(LangDir, MissingCountryFileFallsBackToUsaWhateverTheCurrentDirectory) {
  Write("Lang_USA.ini", "[Strings]\nSTR_OK=OK\nSTR_WIFIDIRECT_SCAN=Search\n");
  auto cwd = fs::current_path();
  // The current folder is moved elsewhere, proving that the path comes from the executable's
  // folder.
  fs::current_path(fs::temp_directory_path());
  CUISTR t;
  t.LoadLanguageStrings();
  fs::current_path(cwd);
  EXPECT_EQ(t.STR_OK, "OK");
  EXPECT_EQ(t.STR_WIFIDIRECT_SCAN, "Search");
  // "Lang_USA.ini" is 12 characters, the tail that is compared.
  EXPECT_EQ(CUISTR::LanguageFilePath().substr(CUISTR::LanguageFilePath().size() - 12), "Lang_USA.ini");
}

// The file is named by the bytes of the file system: a folder name that is not valid UTF-8
// still finds it, and a program path longer than any buffer never falls back to the
// current folder.
TEST_F(LangDir, FolderNamesAreUsedAsTheirBytes) {
  // The folder name has bytes that are not valid UTF-8.
  const fs::path odd = dir_ / "Gr\xFC\xDF\xFF";
  fs::create_directories(odd / "Languages");
  std::ofstream(odd / "Languages" / "Lang_DEU.ini") << "[Strings]\nSTR_OK=Gut\n";
  VoModule_SetExePath((odd / "Stelvon.exe").c_str());
  CUISTR t;
  t.LoadLanguageStrings();
  EXPECT_EQ(t.STR_OK, "Gut");

  Write("Lang_DEU.ini", "[Strings]\nSTR_OK=from the current folder\n");
  // The executable path grows past 5000 bytes, so VoExeDir gives empty, the language path is
  // empty, and every text takes its default. The Lang_DEU.ini in the current folder is never read.
  std::string deep = "/";
  while (deep.size() < 5000) deep += std::string(200, 'd') + "/";
  VoModule_SetExePath((deep + "Stelvon.exe").c_str());
  const auto cwd = fs::current_path();
  fs::current_path(dir_);
  CUISTR u;
  u.LoadLanguageStrings();
  fs::current_path(cwd);
  EXPECT_EQ(u.STR_OK, "");
  EXPECT_EQ(u.STR_WIFIDIRECT_SCAN, "Scan");
}

TEST_F(LangDir, EmptyCountryUsesUsaFile) {
  // An empty country names Lang_.ini, which does not exist, so Lang_USA.ini is used.
  VoLocale_SetCountry("");
  Write("Lang_USA.ini", "[Strings]\nSTR_OK=OK\n");
  CUISTR t;
  t.LoadLanguageStrings();
  EXPECT_EQ(t.STR_OK, "OK");
}

TEST_F(LangDir, LongValuesAreCutAndNonAsciiSurvives) {
  // Values are cut to 511 bytes: 600 'x' keep 511, a 511-byte value stays whole, and 300 two-byte
  // characters keep 510 bytes so that none is split.
  std::string longText(600, 'x');
  // 300 two-byte characters: 300 wide characters but 600 bytes in the ANSI form.
  std::string umlauts;
  for (int i = 0; i < 300; ++i) umlauts += "\xC3\xA4";
  Write("Lang_DEU.ini", "[Strings]\nSTR_OK=" + longText + "\nSTR_CANCEL=" + umlauts +
                            "\nSTR_YES=Gr\xC3\xBC\xC3\x9F" "e\nSTR_WIFIDIRECT_SCAN=" + std::string(511, 'y') + "\n");
  CUISTR t;
  t.LoadLanguageStrings();
  EXPECT_EQ(t.STR_OK, std::string(511, 'x'));
  EXPECT_EQ(t.STR_CANCEL.size(), 510u) << "cut below 512 bytes at a character boundary";
  EXPECT_EQ(t.STR_CANCEL, umlauts.substr(0, 510));
  EXPECT_EQ(t.STR_YES, "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(t.STR_WIFIDIRECT_SCAN, std::string(511, 'y')) << "the longest value kept whole";
}

TEST_F(LangDir, FontSection) {
  // GB2312_CHARSET maps to 134. A lower-case name does not match and gives 1, as a missing key
  // does, and a missing face name gives "Arial".
  Write("Lang_DEU.ini", "[Font]\nCharSet=GB2312_CHARSET\nFaceName=Sim Sun\n");
  Write("Lang_USA.ini", "[Font]\nCharSet=gb2312_charset\n");
  Write("Lang_X.ini", "[Strings]\n");
  const std::string deu = (dir_ / "Languages" / "Lang_DEU.ini").string();
  const std::string usa = (dir_ / "Languages" / "Lang_USA.ini").string();
  const std::string none = (dir_ / "Languages" / "Lang_X.ini").string();
  EXPECT_EQ(ReadLangCharSet(deu.c_str()), 134);
  EXPECT_EQ(ReadLangFaceName(deu.c_str()), "Sim Sun");
  EXPECT_EQ(ReadLangCharSet(usa.c_str()), 1) << "names are compared exactly";
  EXPECT_EQ(ReadLangCharSet(none.c_str()), 1);
  EXPECT_EQ(ReadLangFaceName(none.c_str()), "Arial");
}
