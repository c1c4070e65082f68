// The conversions of the advanced wireless page.
#include <gtest/gtest.h>

#include "AdvancedWirelessTables.h"

namespace {

// The four labels the conversions compare against are set to distinct texts, so each text maps
// back to exactly one mode.
CUISTR Texts() {
  CUISTR t;
  t.STR_24GHZ = "2.4 GHz";
  t.STR_5GHZ = "5 GHz";
  t.STR_24GHZ5GHZ = "Dual";
  t.STR_AUTO = "Auto";
  return t;
}

}  // namespace

TEST(AdvancedTables, PhyModeToTextAndBack) {
  const CUISTR t = Texts();
  struct Case {
    ULONG phy;
    bool ht, aBand;
    const char* text;
    ULONG back;  // the PHY mode of that text again
  };
  // With ht set, the texts map back to 9, 8 and 5; without it, they map back to 0, 2 and 3. Modes
  // without a text of their own are shown as "2.4 GHz": for example 5 without ht, or 2 and 7 with
  // ht. The same happens when aBand is false, so 5 with ht and no aBand shows "2.4 GHz" and comes
  // back as 9.
  const Case cases[] = {
      {9, true, true, "2.4 GHz", 9},  {8, true, true, "5 GHz", 8},    {5, true, true, "Dual", 5},
      {5, true, false, "2.4 GHz", 9}, {0, false, true, "2.4 GHz", 0}, {2, false, true, "5 GHz", 2},
      {3, false, true, "Dual", 3},    {3, false, false, "2.4 GHz", 0}, {5, false, true, "2.4 GHz", 0},
      {2, true, true, "2.4 GHz", 9},  {7, true, true, "2.4 GHz", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phy);
    EXPECT_EQ(PhyModeToWirelessModeText(t, c.phy, c.ht, c.aBand), c.text);
    EXPECT_EQ(WirelessModeTextToPhyMode(t, c.text, c.ht), c.back);
  }
  // Text that matches no label gives 0.
  EXPECT_EQ(WirelessModeTextToPhyMode(t, "other", true), 0u);
  // Equal texts (no language file): every mode is the first of them.
  const CUISTR empty;
  // With every label empty, the texts are equal and the first match wins. Mode 2's text therefore
  // reads back as the 2.4 GHz value, which is 9 with ht, and number 1 reads back as 0.
  EXPECT_EQ(WirelessModeTextToPhyMode(empty, WirelessModeNumberToText(empty, 2), true), 9u);
  EXPECT_EQ(WirelessModeTextToNumber(empty, WirelessModeNumberToText(empty, 1)), 0);
}

TEST(AdvancedTables, McsTexts) {
  const CUISTR t = Texts();
  // 33 is the value shown as Auto. Empty text, text with trailing letters, and numbers too large
  // all read back as 33.
  EXPECT_EQ(MCSValueToText(t, 33), "Auto");
  EXPECT_EQ(MCSValueToText(t, 32), "32");
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c : {Case{"Auto", 33}, Case{"0", 0}, Case{"15", 15}, Case{"32", 32}, Case{"", 33}, Case{"7a", 33},
                        Case{"99999999999", 33}}) {
    EXPECT_EQ(MCSTextToValue(t, c.text), c.value) << c.text;
  }
}

TEST(AdvancedTables, ChannelRangeOfARegionText) {
  struct Case {
    const char* text;
    bool ok;
    int32_t first, last;
  };
  // The channels come after "CH", either as a range or as one channel. A bare number stands for
  // itself. Empty text, or "CH" with no number after it, is refused.
  const Case cases[] = {
      {"0: CH1-11", true, 1, 11},     {"4: CH14", true, 14, 14}, {"3: SPAIN, CH10-11", true, 10, 11},
      {"5: MKK, CH14", true, 14, 14}, {"9", true, 9, 9},         {"", false, 0, 0},
      {"7: CH", false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t first = -1, last = -1;
    EXPECT_EQ(ParseChannelRange(c.text, &first, &last), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    }
  }
  // Every text of the 2.4 GHz lists reads.
  int32_t f, l;
  for (const char* s : kRegion24Legacy) EXPECT_TRUE(ParseChannelRange(s, &f, &l)) << s;
  for (const char* s : kRegion24Model) EXPECT_TRUE(ParseChannelRange(s, &f, &l)) << s;
}

TEST(AdvancedTables, RegionCountFromTheDriversMaximum) {
  struct Case {
    ULONG written;
    size_t size;
    int32_t count;
  };
  // A written maximum of 0, or one at or above the list size minus one, offers the whole list.
  // Otherwise written+1 regions are offered, so 3 gives 4. An empty list offers none.
  for (const Case& c : {Case{0, 17, 17}, Case{3, 17, 4}, Case{16, 17, 17}, Case{17, 17, 17}, Case{20, 17, 17},
                        Case{0xFFFFFFFFu, 8, 8}, Case{5, 0, 0}}) {
    EXPECT_EQ(RegionOfferCount(c.written, c.size), c.count) << c.written << "/" << c.size;
  }
}
