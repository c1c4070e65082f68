// Brimmar's text table and language file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ApUistr.h"
#include "ap_test_dir.h"
#include "winapi_ext.h"

namespace {

// Fixture: each test writes its language files into dir, and TearDown clears the country so the
// next test starts without one.
class ApTexts : public ::testing::Test {
 protected:
  void TearDown() override { VoLocale_SetCountry(nullptr); }
  ApTestDir dir;
};

// The country file alone supplies the strings and the font. GREEK_CHARSET becomes 161, an empty
// value stays empty, and a key found only in the USA file stays empty.
TEST_F(ApTexts, CountryFileGivesTextsAndFont) {
  VoLocale_SetCountry("DEU");
  dir.Write("Languages/APStr_DEU.ini",
            "[Font]\nCharSet=GREEK_CHARSET\nFaceName=Verdana\n[Strings]\nSTR_BRIMMAR_MESSAGE=Hallo\nSTR_24G=\n");
  dir.Write("Languages/APStr_USA.ini", "[Strings]\nSTR_BRIMMAR_MESSAGE=Hello\nSTR_5G=5 GHz\n");
  CUISTR t;
  EXPECT_EQ(t.LoadLanguageStrings(), 1);
  EXPECT_EQ(t.STR_BRIMMAR_MESSAGE, "Hallo");
  EXPECT_EQ(t.STR_24G, "");
  EXPECT_EQ(t.STR_5G, "");  // nothing is mixed in from the USA file
  EXPECT_EQ(t.CharSet, 161);
  EXPECT_EQ(t.FaceName, "Verdana");
}

// With no FRA file, the USA file supplies the strings but not its [Font] section, so CharSet 1 and
// "Arial" remain. The last table entry is STR_CopyrightReserved.
TEST_F(ApTexts, MissingCountryFileFallsBackToUsaButNotItsFont) {
  VoLocale_SetCountry("FRA");
  dir.Write("Languages/APStr_USA.ini",
            "[Font]\nCharSet=ANSI_CHARSET\nFaceName=Tahoma\n[Strings]\nSTR_BRIMMAR_MESSAGE=Hello\n"
            "STR_CopyrightReserved=All rights reserved.\n");
  CUISTR t;
  t.LoadLanguageStrings();
  EXPECT_EQ(t.STR_BRIMMAR_MESSAGE, "Hello");
  EXPECT_EQ(t.Text(CUISTR::Count - 1), "All rights reserved.");
  EXPECT_STREQ(CUISTR::KeyName(CUISTR::Count - 1), "STR_CopyrightReserved");
  EXPECT_EQ(t.CharSet, 1);
  EXPECT_EQ(t.FaceName, "Arial");
}

// With no file at all, every one of the 111 texts stays empty and the font keeps its defaults.
TEST_F(ApTexts, NoLanguageFileGivesEmptyTexts) {
  VoLocale_SetCountry("USA");
  // A file of the current directory is never read in its place.
  CUISTR t;
  t.LoadLanguageStrings();
  EXPECT_EQ(CUISTR::Count, 111);
  for (int i = 0; i < CUISTR::Count; ++i) EXPECT_EQ(t.Text(i), "") << CUISTR::KeyName(i);
  EXPECT_EQ(t.CharSet, 1);
  EXPECT_EQ(t.FaceName, "Arial");
}

// Copies the shipped English file from VO_SOURCE_DIR into the test directory, then checks that
// every key of the table gets a non-empty text.
TEST_F(ApTexts, ShippedEnglishFileHasEveryKey) {
  const char* src = getenv("VO_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  std::ifstream in(std::string(src) + "/data/Languages/APStr_USA.ini");
  std::stringstream s;
  s << in.rdbuf();
  dir.Write("Languages/APStr_USA.ini", s.str());
  VoLocale_SetCountry("USA");
  CUISTR t;
  t.LoadLanguageStrings();
  for (int i = 0; i < CUISTR::Count; ++i) EXPECT_NE(t.Text(i), "") << CUISTR::KeyName(i);
}

}  // namespace
