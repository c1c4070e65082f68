// Region texts per model and 802.11h, the custom text, the region limits and the 40 MHz
// partner of a channel.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ApCountryRegion.h"

namespace {

TEST(ApRegions, FiveGhzTextsByModelAndIeee80211h) {
  struct Case {
    uint32_t model;
    int32_t h;
    size_t count;
    const char* last;
  } cases[] = {
      {0, 0, 9, "8:   CH 52, 56, 60, 64"},
      {1, 1, 8, "7:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165"},
      {3, 0, 11, "10:  CH 34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64"},
      {2, 1, 11, "10:  CH 34, 36, 38, 40, 42, 44, 46, 48"},
      {4, 0, 17, "16:  CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, "
                 "153, 157, 161, 165, 169, 173"},
      {8, 1, 17, "16:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165"},
      {9, 0, 0, nullptr},
      {0xFFFFFFFFu, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    const auto t = ApRegionTexts5(c.model, c.h);
    ASSERT_EQ(t.size(), c.count) << c.model << "/" << c.h;
    if (c.last) { EXPECT_EQ(t.back(), c.last) << c.model << "/" << c.h; }
  }
  // Region 8 with 802.11h: the trailing blank only for models 4 to 8.
  EXPECT_EQ(ApRegionTexts5(3, 1)[8], "8:   No Channel Support");
  // Model 5 with 802.11h keeps the trailing blank of region 8 and three spaces after "10:"; model
  // 5 without 802.11h has two.
  EXPECT_EQ(ApRegionTexts5(5, 1)[8], "8:   No Channel Support ");
  EXPECT_EQ(ApRegionTexts5(5, 0)[10], "10:  CH 36, 40, 44, 48, 149, 153, 157, 161, 165");
  EXPECT_EQ(ApRegionTexts5(5, 1)[10], "10:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165");
  EXPECT_EQ(ApRegionTexts24().size(), 8u);
  EXPECT_EQ(ApRegionTexts24()[4], "4: CH14");
}

TEST(ApRegions, CustomTextAndLimits) {
  const uint8_t ch[] = {1, 6, 11};
  EXPECT_EQ(ApCustomRegionText("30: CH", ch, 3), "30: CH1, 6, 11");
  EXPECT_EQ(ApCustomRegionText("30:   CH   ", ch, 1), "30:   CH   1");
  // 0 means no limit, so all 8 texts are offered; a limit of 3 offers regions 0 to 3; 7 and 8 both
  // offer all 8, since 9 is capped; 200 offers all 17.
  EXPECT_EQ(ApOfferedRegions(0, 8), 8u);
  EXPECT_EQ(ApOfferedRegions(3, 8), 4u);
  EXPECT_EQ(ApOfferedRegions(7, 8), 8u);
  EXPECT_EQ(ApOfferedRegions(8, 8), 8u);
  EXPECT_EQ(ApOfferedRegions(200, 17), 17u);
}

// An inclusive run: Range(1, 11) holds the 11 values 1 to 11.
std::vector<uint8_t> Range(int first, int last) {
  std::vector<uint8_t> v(last - first + 1);
  std::iota(v.begin(), v.end(), first);
  return v;
}

TEST(ApRegions, PartnerChannels) {
  const auto r1_11 = Range(1, 11), r1_13 = Range(1, 13), r10_11 = Range(10, 11);
  const std::vector<uint8_t> only14 = {14};
  struct Case {
    const std::vector<uint8_t>* list;
    int32_t channel, partner;
    bool allowed;
  } cases[] = {
      {&r1_11, 3, 7, true},   {&r1_11, 7, 3, true},    {&r1_11, 2, 6, true},  {&r1_11, 10, 6, true},
      {&r1_13, 13, 9, true},  {&r1_13, 1, 5, true},    {&r10_11, 10, -1, false}, {&only14, 14, -1, false},
      {&r1_11, 14, -1, false},
  };
  for (const Case& c : cases) {
    const auto n = static_cast<uint32_t>(c.list->size());
    EXPECT_EQ(ApPartnerChannel(0, c.channel, c.list->data(), n), c.partner) << c.channel;
    EXPECT_EQ(ApBw40Allowed(0, c.channel, c.list->data(), n), c.allowed) << c.channel;
  }
  // An empty list, and a count beyond the 32 slots of the list, stay in range.
  EXPECT_EQ(ApPartnerChannel(0, 6, r1_11.data(), 0), -1);
  EXPECT_FALSE(ApBw40Allowed(0, 6, r1_11.data(), 0));
  std::vector<uint8_t> big(32, 0);
  for (int i = 0; i < 32; ++i) big[i] = static_cast<uint8_t>(i + 1);
  // The count of 1000 is cut to 32, so the search reads only the 32 entries; channel 32 finds 28
  // below it.
  EXPECT_EQ(ApPartnerChannel(0, 32, big.data(), 1000), 28);
  // 5 GHz: fixed pairs, whatever the list.
  EXPECT_EQ(ApPartnerChannel(1, 36, nullptr, 0), 40);
  EXPECT_EQ(ApPartnerChannel(1, 161, nullptr, 0), 157);
  EXPECT_EQ(ApPartnerChannel(1, 140, nullptr, 0), -1);
  // 165 is missing from the fixed pairs, so 40 MHz is refused even without a list.
  EXPECT_FALSE(ApBw40Allowed(1, 165, nullptr, 0));
}

}  // namespace
