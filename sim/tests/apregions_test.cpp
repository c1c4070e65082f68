// Country regions of the simulated access-point library: channel lists by region, device
// model and 802.11h, the custom region of the scenario, region limits and box flags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "VoAPAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

// The 2.4 GHz and 5 GHz channel numbers that one VOAP_GetCountryChannel call returned.
struct Lists {
  std::vector<int> ch24, ch5;
};

class SimApRegions : public ::testing::Test {
 protected:
  // There is no SetUp, so each test calls Start with its own [World] keys and keys appended to
  // [Adapter0].
  void Start(const std::string& world, const std::string& adapter) {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("apr"));
    const std::string text = "[World]\nOSCode=12\n" + world + "[Adapter0]\nDescription=A\nHardwareID=HW\n" +
                             "MAC=00:0C:43:30:72:01\n" + adapter;
    ASSERT_EQ(SIM_LoadScenarioText(text.c_str()), 1);
    ASSERT_EQ(VOAP_Initial("Corvane", nullptr), 1);
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    ASSERT_EQ(VOAP_GetAvailableAdapters(list, 1), 1);
    ADAPTER_INFO a = list->Adapter[0];
    VOAP_AdapterSelect(&a, nullptr, nullptr);
  }
  void TearDown() override {
    VOAP_DeInitial();
    SIM_WaitIdle(5000);
  }
  // Counts start at 99 so that a call which leaves them unset shows up. Copying stops at 32
  // entries to stay inside the buffers. The 5 GHz buffer comes first in the call, but the 2.4 GHz
  // count does.
  static Lists Channels(ULONG r24, ULONG r5) {
    BYTE l24[32], l5[32];
    ULONG n24 = 99, n5 = 99;
    EXPECT_EQ(VOAP_GetCountryChannel(l5, l24, &n24, &n5, r24, r5), 1);
    Lists out;
    for (ULONG i = 0; i < n24 && i < 32; ++i) out.ch24.push_back(l24[i]);
    for (ULONG i = 0; i < n5 && i < 32; ++i) out.ch5.push_back(l5[i]);
    return out;
  }
};

TEST_F(SimApRegions, ChannelListsByRegionAndCustomRegion) {
  // Spaces and a repeat in "11, 3,7,3" are tolerated; region 30 selects this custom list, sorted
  // and deduplicated.
  Start("ApCustomRegion24=11, 3,7,3\nApCustomRegion5=165,36\n", "Model=5\n");
  Lists l = Channels(0, 4);
  EXPECT_EQ(l.ch24, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(l.ch5, (std::vector<int>{149, 153, 157, 161, 165}));
  l = Channels(4, 2);
  EXPECT_EQ(l.ch24, (std::vector<int>{14}));
  l = Channels(30, 30);  // ascending, without repeats
  EXPECT_EQ(l.ch24, (std::vector<int>{3, 7, 11}));
  EXPECT_EQ(l.ch5, (std::vector<int>{36, 165}));
  // A region number the library does not know gives empty lists rather than a failure.
  l = Channels(99, 99);
  EXPECT_TRUE(l.ch24.empty());
  EXPECT_TRUE(l.ch5.empty());
}

TEST_F(SimApRegions, Ieee80211hDropsRadarChannels) {
  Start("ApIeee80211h=1\n", "Model=5\n");
  EXPECT_EQ(VOAP_CheckIEEE80211H(), 1);
  // With 802.11h on, 5 GHz region 1 keeps only 36 to 48.
  EXPECT_EQ(Channels(0, 1).ch5, (std::vector<int>{36, 40, 44, 48}));
}

TEST_F(SimApRegions, LimitsFlagsSideBandAndBw40Bands) {
  Start("ApSideBand=0\nApBw40Bands=2\n", "Model=5\nFixedRegion24=1\nMaxRegion5=10\nSupports5G=0\n");
  ULONG limits = 0;
  // The values 7 and 5 are sentinels, so the expected values show that the calls wrote the
  // outputs.
  BOOL sel5 = 7, sel24 = 7;
  ASSERT_EQ(VOAP_QueryCountryRegion(&limits, &sel5, &sel24), 1);
  // The top byte of limits holds MaxRegion5 (10); FixedRegion24=1 makes the 2.4 GHz region
  // unselectable (sel24 0).
  EXPECT_EQ(limits >> 24, 10u);
  EXPECT_EQ(sel24, 0);
  EXPECT_EQ(sel5, 1);
  ULONG side = 5;
  ASSERT_EQ(VOAP_GetSideBandParaFromE2PROM_BG(&side), 1);
  EXPECT_EQ(side, 0u);
  ULONG bands = 3;
  ASSERT_EQ(VOAP_CheckAllowBW40ForBand(&bands), 1);
  EXPECT_EQ(bands, 0u);  // 5 GHz allowed by the scenario, but the adapter has no 5 GHz
  EXPECT_TRUE(Channels(0, 0).ch5.empty());
}

TEST(SimApRegionsScenario, BadChannelListIsRefused) {
  SIM_Reset();
  // Channel 15 lies outside 2.4 GHz, and an empty item between commas is refused as well.
  EXPECT_EQ(SIM_LoadScenarioText("[World]\nApCustomRegion24=1,15\n"), 0);
  EXPECT_EQ(SIM_LoadScenarioText("[World]\nApCustomRegion5=36,,40\n"), 0);
}

}  // namespace
