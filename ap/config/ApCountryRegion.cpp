/*
 * Builds the region texts that the wizard lists for the 2.4 and 5 GHz bands, and answers whether a
 * channel has a 40 MHz partner. Each 5 GHz list is a shared block of texts followed by a tail that
 * depends on the model, with a separate set of blocks when 802.11h is on. The custom region text
 * and the count of offered regions are computed only from their arguments. ApBw40Allowed adds a
 * span check on the 2.4 GHz list to ApPartnerChannel, and both clamp the list count to
 * kApMaxChannels so no read passes 32 entries.
 */
#include "ApCountryRegion.h"

#include <algorithm>
#include <cstdio>

namespace {

// 5 GHz texts without 802.11h: regions 0 to 8 are shared by every model.
const char* const k5Common[] = {
    "0:   CH 36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161, 165",
    "1:   CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140",
    "2:   CH 36, 40, 44, 48, 52, 56, 60, 64",
    "3:   CH 52, 56, 60, 64, 149, 153, 157, 161",
    "4:   CH 149, 153, 157, 161, 165",
    "5:   CH 149, 153, 157, 161",
    "6:   CH 36, 40, 44, 48",
    "7:   CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165",
    "8:   CH 52, 56, 60, 64",
};
// Models 2 and 3 add regions 9 and 10 after the nine shared texts, giving 11 texts.
const char* const k5Model23[] = {
    "9:   CH 34, 38, 42, 46",
    "10:  CH 34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64",
};
// Models 4 to 8 add regions 9 to 16 after the nine shared texts, giving 17 texts.
const char* const k5Model48[] = {
    "9:   CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165",
    "10:  CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
    "11:  CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 149, 153, 157, 161",
    "12:  CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140",
    "13:  CH 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161",
    "14:  CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104 108, 112, 116, 136, 140, 149, 153, 157, 161, 165",
    "15:  CH 149, 153, 157, 161, 165, 169, 173",
    "16:  CH 36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, "
    "165, 169, 173",
};

// With 802.11h: regions 0 to 7 shared by every model.
const char* const k5hCommon[] = {
    "0:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
    "1:   CH 36, 40, 44, 48",
    "2:   CH 36, 40, 44, 48",
    "3:   CH 149, 153, 157, 161",
    "4:   CH 149, 153, 157, 161, 165",
    "5:   CH 149, 153, 157, 161",
    "6:   CH 36, 40, 44, 48",
    "7:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
};
// Models 2 and 3 with 802.11h add regions 8 to 10 after the eight shared texts, giving 11 texts.
const char* const k5hModel23[] = {
    "8:   No Channel Support",
    "9:   CH 34, 38, 42, 46",
    "10:  CH 34, 36, 38, 40, 42, 44, 46, 48",
};
// Models 4 to 8 with 802.11h add regions 8 to 16, giving 17 texts; the tests compare these strings
// character for character, spacing included.
const char* const k5hModel48[] = {
    "8:   No Channel Support ",
    "9:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
    "10:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
    "11:   CH 36, 40, 44, 48, 149, 153, 157, 161",
    "12:   CH 36, 40, 44, 48",
    "13:   CH 149, 153, 157, 161",
    "14:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
    "15:   CH 149, 153, 157, 161, 165, 169, 173",
    "16:   CH 36, 40, 44, 48, 149, 153, 157, 161, 165",
};

// N is deduced from the array, so every text of the block is appended in order without a separate
// count.
template <size_t N>
void Append(std::vector<std::string>& out, const char* const (&texts)[N]) {
  out.insert(out.end(), std::begin(texts), std::end(texts));
}

}  // namespace

const std::vector<std::string>& ApRegionTexts24() {
  // A function-local static is built on the first call only, so the returned reference stays valid
  // for the whole program.
  static const std::vector<std::string> texts = {"0: CH1-11", "1: CH1-13", "2: CH10-11", "3: CH10-13",
                                                 "4: CH14",   "5: CH1-14", "6: CH3-9",   "7: CH5-13"};
  return texts;
}

std::vector<std::string> ApRegionTexts5(uint32_t model, int32_t ieee80211h) {
  std::vector<std::string> out;
  // The model check comes first, so a model of 9 or more, including 0xFFFFFFFF, gets an empty list
  // whatever the 802.11h value is.
  if (model >= 9) return out;
  // Only 0 counts as "no 802.11h"; any other value picks the 802.11h blocks. Example: model 3 with
  // ieee80211h 0 gives 9 shared texts plus 2, so 11 texts ending at region 10.
  if (ieee80211h == 0) {
    Append(out, k5Common);
    if (model >= 4) Append(out, k5Model48);
    else if (model >= 2) Append(out, k5Model23);
  } else {
    Append(out, k5hCommon);
    if (model >= 4) Append(out, k5hModel48);
    else if (model >= 2) Append(out, k5hModel23);
  }
  return out;
}

std::string ApCustomRegionText(const std::string& prefix, const uint8_t* channels, uint32_t count) {
  std::string text = prefix;
  // Clamping to 32 keeps the loop inside a channel list of the library's size even when the caller
  // passes a larger count.
  count = std::min(count, kApMaxChannels);
  for (uint32_t i = 0; i < count; ++i) {
    char n[8];
    // Every channel except the last gets ", ". Example: prefix "30: CH" and {1, 6, 11} give "30:
    // CH1, 6, 11". A uint8_t prints at most three digits, so "255, " and its terminator fit in the
    // 8 bytes.
    snprintf(n, sizeof n, i + 1 < count ? "%d, " : "%d", channels[i]);
    text += n;
  }
  return text;
}

size_t ApOfferedRegions(uint32_t m, size_t standard) {
  // m is widened before adding 1. Example: m 3 with 8 standard texts offers 4 (regions 0 to 3); m
  // 8 would need 9, so all 8 are offered, as with m 0.
  if (m == 0 || static_cast<size_t>(m) + 1 > standard) return standard;
  return static_cast<size_t>(m) + 1;
}

int32_t ApPartnerChannel(int32_t band, int32_t channel, const uint8_t* list24, uint32_t count24) {
  // In the 5 GHz band partners come from the fixed pairs only and the list is not read; a channel
  // missing from them, such as 140 or 165, has no partner.
  if (band == 1) {
    static const int32_t pairs[][2] = {{36, 40},   {44, 48},   {52, 56},   {60, 64},   {100, 104}, {108, 112},
                                       {116, 120}, {124, 128}, {132, 136}, {149, 153}, {157, 161}};
    for (const auto& p : pairs) {
      if (channel == p[0]) return p[1];
      if (channel == p[1]) return p[0];
    }
    return -1;
  }
  // Any band other than 1 is searched in the 2.4 GHz list.
  if (channel == 14 || !list24) return -1;
  const int32_t n = static_cast<int32_t>(std::min(count24, kApMaxChannels));
  // This scan and the next rely on an ascending list: each stops once it passes the channel. The
  // scan below runs first, so it wins. Example: in 1 to 11, channel 10 finds 6 here before 14 is
  // tried.
  for (int32_t i = 0; i < n && list24[i] < channel; ++i)
    if (list24[i] == channel - 4) return channel - 4;
  // The scan runs down from the top and stops at the first entry not above the channel. Example:
  // in 1 to 11, channel 3 has no partner below, and this scan goes 11, 10, 9, 8 and finds 7.
  for (int32_t i = n - 1; i >= 0 && list24[i] > channel; --i)
    if (list24[i] == channel + 4) return channel + 4;
  return -1;
}

bool ApBw40Allowed(int32_t band, int32_t channel, const uint8_t* list24, uint32_t count24) {
  if (band == 0) {
    const uint32_t n = std::min(count24, kApMaxChannels);
    // The span is computed as a signed difference of the last and first entries. Example: the list
    // 10, 11 spans 1, less than 4, so 40 MHz is refused before any partner is looked for.
    if (n == 0 || !list24 || static_cast<int32_t>(list24[n - 1]) - static_cast<int32_t>(list24[0]) < 4) return false;
  }
  // Bands other than 0 skip the span check, so for band 1 only the fixed pairs decide.
  return ApPartnerChannel(band, channel, list24, count24) != -1;
}
