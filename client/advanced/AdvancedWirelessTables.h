// The lists of the advanced wireless page and the conversions between what the user sees
// and what the driver library takes: wireless-mode texts and PHY modes, transmit rates,
// MCS texts, the country-region texts by device model and the channel range of a
// 2.4 GHz region text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uistr.h"
#include "windows.h"

// Country-region texts, index = region code.  The runs of blanks are part of the texts.
extern const char* const kRegion24Legacy[8];
extern const char* const kRegion5Legacy[9];
extern const char* const kRegion24Model[8];
extern const char* const kRegion5ModelA[11];  // device models 2 and 3
extern const char* const kRegion5ModelB[17];  // device models 4 to 8

// One item of the transmit-rate list: its number (Mbit/s, 55 for 5.5), its text and
// whether the OFDM list (5 GHz only) offers it.
struct TxRateItem {
  int32_t number;
  std::string CUISTR::*text;
  bool ofdm;
};
extern const TxRateItem kTxRateItems[13];

// The numbers of the MCS list in list order: 33 (automatic), 0 to 15, 32.
extern const int32_t kMcsNumbers[18];
constexpr int32_t kMcsAuto = 33;

// The wireless-mode text of a PHY mode.  `ht`: the adapter supports 802.11n or the page's
// 802.11n box is checked; `aBand`: the adapter supports 5 GHz.
std::string PhyModeToWirelessModeText(const CUISTR& t, ULONG phyMode, bool ht, bool aBand);
// The PHY mode of a wireless-mode text: 9, 8, 5 with `ht`, else 0, 2, 3, compared with the
// 2.4 GHz, 5 GHz and dual-band texts in that order; 0 for any other text.
ULONG WirelessModeTextToPhyMode(const CUISTR& t, const std::string& text, bool ht);
// The mode number (0 2.4 GHz, 1 5 GHz, 2 dual band) of a wireless-mode text and back.
int32_t WirelessModeTextToNumber(const CUISTR& t, const std::string& text);
const std::string& WirelessModeNumberToText(const CUISTR& t, int32_t number);

// 33 gives the automatic text, any other number its decimal text.
std::string MCSValueToText(const CUISTR& t, int32_t value);
// The automatic text gives 33, a decimal number its value.  A text that is not a number
// (nothing selected, a stored value the list lacks) is sent as automatic too.
int32_t MCSTextToValue(const CUISTR& t, const std::string& text);

// A decimal integer with optional blanks around it and an optional sign; false for any
// other text and on overflow.
bool ParseDecimal(const std::string& text, int32_t* value);

// The channel range of a 2.4 GHz region text ("0: CH1-11" gives 1 and 11, "4: CH14" 14 and
// 14).  False, with nothing written, when a number cannot be read.
bool ParseChannelRange(const std::string& text, int32_t* first, int32_t* last);

// How many texts of a list of `listSize` the page offers when the driver names `written`
// as the highest region: all for 0 or a value past the list, else written + 1.
int32_t RegionOfferCount(ULONG written, size_t listSize);

// The model lists and how many of their texts to offer: the 2.4 GHz model list always,
// 5 GHz list A for device models 2 and 3, list B for 4 to 8, none otherwise; the counts
// cut by VOWL_GetMaxCountryRegion.
void BuildCountryRegionLists(int32_t* count24, int32_t* count5, std::vector<std::string>* list24,
                             std::vector<std::string>* list5);
