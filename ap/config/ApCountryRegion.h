// The country regions of the access-point wizard: the region texts per band, device model
// and 802.11h state, the custom region's text, the number of regions the driver's limits
// leave, and the 40 MHz partner of a channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Lists of the library hold at most this many channels.
constexpr uint32_t kApMaxChannels = 32;
// The custom region's number.
constexpr int32_t kApCustomRegion = 30;

// The eight 2.4 GHz region texts (regions 0 to 7).
const std::vector<std::string>& ApRegionTexts24();
// The 5 GHz region texts of a device model (as unsigned) and 802.11h result; none for a
// model of 9 or more.
std::vector<std::string> ApRegionTexts5(uint32_t model, int32_t ieee80211h);
// The custom region's text: prefix, then the channels "%d, " and the last "%d".
std::string ApCustomRegionText(const std::string& prefix, const uint8_t* channels, uint32_t count);
// How many of a band's standard texts the limit m (0: no limit) leaves: regions 0 to m.
size_t ApOfferedRegions(uint32_t m, size_t standard);
// The 40 MHz partner of a channel, or -1.  Band 0 searches the 2.4 GHz list (ascending,
// count clamped to 32): the partner below (channel - 4) wins over the one above
// (channel + 4); channel 14 has none.  Band 1 uses the fixed 5 GHz pairs.
int32_t ApPartnerChannel(int32_t band, int32_t channel, const uint8_t* list24, uint32_t count24);
// Whether a channel may use 40 MHz: band 0 also needs a list spanning at least 4 channels.
bool ApBw40Allowed(int32_t band, int32_t channel, const uint8_t* list24, uint32_t count24);
