// Brimmar's own common functions and the 802.11n rate table.
#include <gtest/gtest.h>

#include "ApCommon.h"
#include "ApHideForm.h"
#include "ApLib.h"
#include "ApResourceForm.h"
#include "HTTable.h"
#include "vcl_test.h"

namespace {

// Read through Fake11n, which the fixture installs as the library's 802.11n query, so each case
// sets this flag just before calling the function under test.
int g_support11n = 0;
int Fake11n() { return g_support11n; }

class WirelessMode : public ::testing::Test {
 protected:
  void SetUp() override { VOAPAPI.VOAP_Is80211NSupport = &Fake11n; }
  // Clears the pointer so no later test reaches Fake11n or a stale flag.
  void TearDown() override { VOAPAPI.VOAP_Is80211NSupport = nullptr; }
};

// Brimmar's boxes go through one queue: a box told while another is open follows it, once.
TEST(BrimmarBoxes, ABoxToldWhileOneIsOpenFollowsIt) {
  Application->CreateForm(FormHide);
  std::vector<std::string> shown;
  VclTest::OnModal("TMessageForm", [&](TForm* f) {
    shown.push_back(static_cast<TMessageForm*>(f)->Text());
    // Only the first modal call asks for more boxes; the modal for "second" just closes, so the
    // expected list also proves no box is shown twice.
    if (shown.size() == 1) {
      // A return of 0 means the box was not shown now; the duplicate "second" and the "first"
      // already on screen add nothing more.
      EXPECT_EQ(ShowSystemMessageBox("second", nullptr, "Brimmar", MB_OK), 0);
      EXPECT_EQ(ShowSystemMessageBox("second", nullptr, "Brimmar", MB_OK), 0);
      EXPECT_EQ(ShowSystemMessageBox("first", nullptr, "Brimmar", MB_OK), 0);  // on screen
    }
    f->SetModalResult(mrOk);
  });
  EXPECT_EQ(ShowSystemMessageBox("first", nullptr, "Brimmar", MB_OK), IDOK);
  // Lets the waiting "second" show after "first" has closed.
  Application->ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
  VclTest::OnModal("TMessageForm", nullptr);
  VclTest::Reset();
  // Once the queue has drained and the harness resets, the box queue holds no window.
  EXPECT_EQ(ApBoxes().Window(), nullptr);
  FormHide = nullptr;
}

TEST_F(WirelessMode, ModeAndBandFollowThe80211nSupport) {
  const struct {
    int n, mode, band;
  } toBand[] = {{1, 9, 0}, {1, 8, 1}, {1, 0, 0}, {1, 2, 0}, {0, 2, 1}, {0, 0, 0}, {0, 8, 0}, {0, 9, 0}};
  for (auto c : toBand) {
    g_support11n = c.n;
    // With 802.11n support mode 8 gives band 1 and mode 2 band 0; without it the two swap, while
    // modes 9 and 0 give band 0 either way.
    EXPECT_EQ(WirelessModeToBand(c.mode), c.band) << c.n << " " << c.mode;
  }
  const struct {
    int n, band, mode;
  } toMode[] = {{1, 0, 9}, {1, 1, 8}, {1, 2, 0}, {0, 0, 0}, {0, 1, 2}, {0, 2, 0}};
  for (auto c : toMode) {
    g_support11n = c.n;
    EXPECT_EQ(BandToWirelessMode(c.band), c.mode) << c.n << " " << c.band;
  }
  // The round trip covers only bands 0 and 1: band 2 maps to mode 0, which comes back as band 0.
  for (int n : {0, 1})
    for (int band : {0, 1}) {
      g_support11n = n;
      EXPECT_EQ(WirelessModeToBand(BandToWirelessMode(band)), band);
    }
}

TEST_F(WirelessMode, TextComesFromTheTextTable) {
  // The store is local, so the global is put back at the end; EXPECT failures do not leave the
  // test early, so that restore is reached.
  TFormResource* saved = FormResource;
  TFormResource store(nullptr);
  store.m_UIStr.STR_24G = "2.4";
  store.m_UIStr.STR_5G = "5";
  FormResource = &store;
  const struct {
    int n, mode;
    const char* text;
  } cases[] = {{0, 9, "2.4"}, {1, 0, "2.4"}, {1, 2, "2.4"}, {1, 8, "5"}, {0, 2, "5"}, {0, 8, "2.4"}};
  for (auto c : cases) {
    g_support11n = c.n;
    // The text follows the band: band 1 reads STR_5G, any other STR_24G, e.g. n=0 with mode 2
    // gives band 1 and "5".
    EXPECT_EQ(GetWirelessModeText(c.mode), c.text) << c.n << " " << c.mode;
  }
  FormResource = saved;
}

TEST(ApFunctions, ExtensionChannel) {
  const struct {
    int bw40, channel, partner, code;
  } cases[] = {{1, 6, 2, 3}, {1, 2, 6, 1}, {1, 36, -1, 0}, {0, 2, 6, 0}, {1, 40, 36, 3}, {1, 149, 153, 1}};
  // Expected codes: 1 when the partner lies above (2 with 6), 3 when below (6 with 2), 0 for a 20
  // MHz width or a partner of -1.
  for (auto c : cases) EXPECT_EQ(GetExtChannel(c.bw40, c.channel, c.partner), c.code) << c.channel;
}

TEST(ApFunctions, DecimalTextAndLayoutVisibility) {
  // An empty string counts as decimal; a sign does not.
  EXPECT_EQ(IsDecimalString(""), 1);
  EXPECT_EQ(IsDecimalString("0123456789"), 1);
  EXPECT_EQ(IsDecimalString("12a"), 0);
  EXPECT_EQ(IsDecimalString("-5"), 0);
  const struct {
    const char* text;
    int visible;
  } layouts[] = {{"0,10,20", 0}, {"", 1}, {"x,1,2", 1}, {"3", 3}, {"1,0,0", 1}, {" 0", 0},
                 {"7,1,2 and more text beyond the thirty-one held", 7}};
  // The cases expect the first comma-separated field: empty or non-numeric text gives 1, a leading
  // space is accepted, and the long text still yields 7 from its first field.
  for (auto c : layouts) EXPECT_EQ(GetVisPosVisible(c.text), c.visible) << c.text;
}

TEST(HTTable, RatesByBandwidthGuardIntervalAndMcs) {
  CHTTable table;
  double rate = -1;
  EXPECT_EQ(table.GetHTRate(0, 0, 0, &rate), 0);  // not filled yet
  table.InitTables();
  // 132 rows: MCS 0–31 for each of two guard intervals at 20 MHz (64) plus MCS 0–33 for each at 40
  // MHz (68).
  EXPECT_EQ(table.m_mapHTRate.size(), 132u);
  const struct {
    int bw40, sgi, mcs;
    double rate;
  } rows[] = {
      {0, 0, 0, 6.5},     {0, 0, 31, 260.0},  {0, 1, 0, 7.2},     {0, 1, 7, 72.2},    {0, 1, 8, 14.444},
      {0, 1, 9, 28.889},  {0, 1, 10, 43.333}, {0, 1, 11, 57.778}, {0, 1, 12, 86.667}, {0, 1, 13, 115.556},
      {0, 1, 14, 130.0},  {0, 1, 15, 144.444}, {0, 1, 16, 21.7},  {0, 1, 31, 288.9},  {0, 1, 2, 21.7},
      {1, 0, 0, 13.5},    {1, 0, 31, 540.0},  {1, 0, 32, 6.0},    {1, 0, 33, 81.0},   {1, 1, 0, 15.0},
      {1, 1, 31, 600.0},  {1, 1, 32, 6.7},    {1, 1, 33, 90.0},   {1, 1, 15, 300.0},  {0, 0, 2, 19.5},
      {1, 0, 6, 121.5},   {5, 2, 0, 13.5},  // any non-zero width is 40 MHz; only 1 is the short interval
  };
  for (auto r : rows) {
    // Reset so a lookup that writes nothing cannot pass on the previous row's rate.
    rate = -1;
    EXPECT_EQ(table.GetHTRate(r.bw40, r.sgi, r.mcs, &rate), 1) << r.bw40 << "," << r.sgi << "," << r.mcs;
    EXPECT_DOUBLE_EQ(rate, r.rate) << r.bw40 << "," << r.sgi << "," << r.mcs;
  }
  const struct {
    int bw40, sgi, mcs;
  } missing[] = {{0, 0, 32}, {0, 1, 32}, {0, 2, 32}, {0, 0, 33}, {1, 0, 34}, {1, 1, -1}};
  for (auto m : missing) {
    rate = -1;
    EXPECT_EQ(table.GetHTRate(m.bw40, m.sgi, m.mcs, &rate), 0);
    // A failed lookup leaves the output untouched.
    EXPECT_EQ(rate, -1);
  }
  // A second fill keeps the rows and their first values.
  table.m_mapHTRate["20,800,0"] = 1.0;
  // Refilling adds no rows and keeps the overwritten value, so the fill inserts only keys that are
  // missing.
  table.InitTables();
  EXPECT_EQ(table.m_mapHTRate.size(), 132u);
  EXPECT_EQ(table.m_mapHTRate["20,800,0"], 1.0);
}

}  // namespace
