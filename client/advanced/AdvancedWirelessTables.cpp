/*
 * Holds the fixed texts of the country-region, transmit-rate and MCS lists, and converts between
 * the texts the page shows and the numbers the driver library takes. The conversions compare whole
 * strings with members of the CUISTR passed in, so the same text set must fill the lists and read
 * them back. ParseDecimal is the one number reader, and MCSTextToValue and ParseChannelRange build
 * on it. BuildCountryRegionLists asks VOWLAPI for the device model and for the highest region of
 * each band. It then picks the model lists and uses RegionOfferCount to cut how many texts each
 * band offers.
 */
#include "AdvancedWirelessTables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "VoWlLib.h"

// Fixed texts of the client (not language texts).
const char* const kRegion24Legacy[8] = {
    "0: FCC, CH1-11",
    "1: IC (Canada), CH1-11",
    "2: ETSI, CH1-13",
    "3: SPAIN, CH10-11",
    "4: FRANCE, CH10-13",
    "5: MKK, CH14",
    "6: MKK1(TELEC), CH1-14",
    "7: ISRAEL, CH3-9",
};
const char* const kRegion5Legacy[9] = {
    "0: CH 36, 40, 44, 48, 52, 56, 60, 64,149,153,157,161,165",
    "1: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,120,124,128,132,136,140",
    "2: CH 36, 40, 44, 48, 52, 56, 60, 64",
    "3: CH 52, 56, 60, 64,149,153,157,161",
    "4: CH 149,153,157,161,165",
    "5: CH 149,153,157,161",
    "6: CH 36, 40, 44, 48",
    "7: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165,169,173",
    "8: CH 52, 56, 60, 64",
};
const char* const kRegion24Model[8] = {
    "0: CH1-11",
    "1: CH1-13",
    "2: CH10-11",
    "3: CH10-13",
    "4: CH14",
    "5: CH1-14",
    "6: CH3-9",
    "7: CH5-13",
};
// Entries 0 to 8 are the same texts as those of kRegion5ModelB; only entries 9 and 10 differ.
const char* const kRegion5ModelA[11] = {
    "0:   CH   36,   40,   44,   48,   52,   56,   60,   64, 149, 153, 157, 161, 165",
    "1:   CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140",
    "2:   CH   36,   40,   44,   48,   52,   56,   60,   64",
    "3:   CH   52,   56,   60,   64, 149, 153, 157, 161",
    "4:   CH 149, 153, 157, 161, 165",
    "5:   CH 149, 153, 157, 161",
    "6:   CH   36,   40,   44,   48",
    "7:   CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165",
    "8:   CH   52,   56,   60,   64",
    "9:   CH   34,   38,   42,   46",
    "10: CH   34,   36,   38,   40,   42,   44,   46,   48,   52,   56,   60,   64",
};
const char* const kRegion5ModelB[17] = {
    "0:   CH   36,   40,   44,   48,   52,   56,   60,   64, 149, 153, 157, 161, 165",
    "1:   CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140",
    "2:   CH   36,   40,   44,   48,   52,   56,   60,   64",
    "3:   CH   52,   56,   60,   64, 149, 153, 157, 161",
    "4:   CH 149, 153, 157, 161, 165",
    "5:   CH 149, 153, 157, 161",
    "6:   CH   36,   40,   44,   48",
    "7:   CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165",
    "8:   CH   52,   56,   60,   64",
    "9:   CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165",
    "10: CH   36,   40,   44,   48, 149, 153, 157, 161, 165",
    "11: CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 149, 153, 157, 161",
    "12: CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140",
    "13: CH   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161",
    "14: CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 136, 140, 149, 153, 157, 161, 165",
    "15: CH  149, 153, 157, 161, 165, 169, 173",
    "16: CH   36,   40,   44,   48,   52,   56,   60,   64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165, 169, 173",
};

// Rates are in list order. The number 55 stands for 5.5 Mbit/s. Only the automatic entry and 6 to
// 54 carry the OFDM flag, so 1, 2, 5.5 and 11 are left out of the OFDM list.
const TxRateItem kTxRateItems[13] = {
    {0, &CUISTR::STR_AUTO, true},     {1, &CUISTR::STR_1MBPS, false},   {2, &CUISTR::STR_2MBPS, false},
    {55, &CUISTR::STR_55MBPS, false}, {11, &CUISTR::STR_11MBPS, false}, {6, &CUISTR::STR_6MBPS, true},
    {9, &CUISTR::STR_9MBPS, true},    {12, &CUISTR::STR_12MBPS, true},  {18, &CUISTR::STR_18MBPS, true},
    {24, &CUISTR::STR_24MBPS, true},  {36, &CUISTR::STR_36MBPS, true},  {48, &CUISTR::STR_48MBPS, true},
    {54, &CUISTR::STR_54MBPS, true},
};

const int32_t kMcsNumbers[18] = {33, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 32};

std::string PhyModeToWirelessModeText(const CUISTR& t, ULONG phyMode, bool ht, bool aBand) {
  // With ht the n-mode values are tested, without it the legacy ones. A dual-band mode on an
  // adapter without aBand, and any unknown mode, falls through to the 2.4 GHz text.
  if (ht) {
    if (phyMode == PHY_11AN_MIXED) return t.STR_5GHZ;
    if (phyMode == PHY_11ABGN_MIXED && aBand) return t.STR_24GHZ5GHZ;
  } else {
    if (phyMode == PHY_11A) return t.STR_5GHZ;
    if (phyMode == PHY_11ABG_MIXED && aBand) return t.STR_24GHZ5GHZ;
  }
  return t.STR_24GHZ;
}

ULONG WirelessModeTextToPhyMode(const CUISTR& t, const std::string& text, bool ht) {
  if (text == t.STR_24GHZ) return ht ? PHY_11BGN_MIXED : PHY_11BG_MIXED;
  if (text == t.STR_5GHZ) return ht ? PHY_11AN_MIXED : PHY_11A;
  if (text == t.STR_24GHZ5GHZ) return ht ? PHY_11ABGN_MIXED : PHY_11ABG_MIXED;
  return 0;
}

// Any text other than the 2.4 and 5 GHz ones, the empty text included, counts as dual band (2).
// WirelessModeNumberToText likewise maps every number but 0 and 1 to the dual-band text.
int32_t WirelessModeTextToNumber(const CUISTR& t, const std::string& text) {
  if (text == t.STR_24GHZ) return 0;
  if (text == t.STR_5GHZ) return 1;
  return 2;
}

const std::string& WirelessModeNumberToText(const CUISTR& t, int32_t number) {
  if (number == 0) return t.STR_24GHZ;
  if (number == 1) return t.STR_5GHZ;
  return t.STR_24GHZ5GHZ;
}

std::string MCSValueToText(const CUISTR& t, int32_t value) {
  return value == kMcsAuto ? t.STR_AUTO : std::to_string(value);
}

// "7" gives 7 and " 12 " gives 12 after trimming, while "" or "abc" gives 33, so an unreadable
// choice is sent as automatic.
int32_t MCSTextToValue(const CUISTR& t, const std::string& text) {
  if (text == t.STR_AUTO) return kMcsAuto;
  int32_t v = 0;
  return ParseDecimal(text, &v) ? v : kMcsAuto;
}

bool ParseDecimal(const std::string& text, int32_t* value) {
  // Only spaces and tabs are trimmed; an empty or all-blank text returns false before substr can
  // run.
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  std::string s = text.substr(b, e - b + 1);
  // One leading sign is allowed; a lone "+" or "-" leaves nothing after it and is refused.
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  // Every character is checked first, so strtol cannot stop early on other characters and its end
  // pointer is not needed.
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // errno is cleared so that an ERANGE left by an earlier call cannot refuse a good number. The
  // bounds test refuses values that fit a long but not an int32_t.
  errno = 0;
  long v = strtol(s.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseChannelRange(const std::string& text, int32_t* first, int32_t* last) {
  // The first number is read after the first 'H' up to a dash, and the last number after the first
  // dash of the whole text. "0: CH1-11" gives rest "1-11", first "1" and last "11". "4: CH14" has
  // no dash, so both numbers are "14".
  size_t h = text.find('H');
  const std::string rest = h == std::string::npos ? text : text.substr(h + 1);
  const std::string firstText = rest.substr(0, rest.find('-'));
  size_t dash = text.find('-');
  const std::string lastText = dash == std::string::npos ? firstText : text.substr(dash + 1);
  int32_t f = 0, l = 0;
  if (!ParseDecimal(firstText, &f) || !ParseDecimal(lastText, &l)) return false;
  *first = f;
  *last = l;
  return true;
}

int32_t RegionOfferCount(ULONG written, size_t listSize) {
  // With list B of 17 texts, written 10 offers codes 0 to 10, which is 11 texts. Written 0, or 17
  // and above, offers all 17. An empty list gives 0 whatever the driver wrote.
  if (written == 0 || written >= listSize) return static_cast<int32_t>(listSize);
  return static_cast<int32_t>(written) + 1;
}

void BuildCountryRegionLists(int32_t* count24, int32_t* count5, std::vector<std::string>* list24,
                             std::vector<std::string>* list5) {
  list24->clear();
  list5->clear();
  list24->assign(std::begin(kRegion24Model), std::end(kRegion24Model));
  ULONG model = 0;
  // The result of the model query is not checked; if nothing is written, model stays 0 and no 5
  // GHz list is built.
  VOWLAPI.VOWL_GetCurrentDeviceModel(&model);
  // Models 2 and 3 get list A and 4 to 8 get list B. Any other model leaves list5 empty, so count5
  // comes out 0.
  if (model == 2 || model == 3)
    list5->assign(std::begin(kRegion5ModelA), std::end(kRegion5ModelA));
  else if (model >= 4 && model <= 8)
    list5->assign(std::begin(kRegion5ModelB), std::end(kRegion5ModelB));
  // The driver writes one value per band; what it leaves unwritten counts as 0.
  ULONG max24 = 0, max5 = 0;
  VOWLAPI.VOWL_GetMaxCountryRegion(&max24, &max5);
  *count24 = RegionOfferCount(max24, list24->size());
  *count5 = RegionOfferCount(max5, list5->size());
}
