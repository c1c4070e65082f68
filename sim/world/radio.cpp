// The radio setting of the simulated adapter: wireless mode and country region of each band.
// It decides which channels the radio uses, so which networks a scan finds and whether the
// link stays up; an 802.11n network gives a high-throughput link only in an 802.11n mode.
#include <algorithm>

#include "lasting.h"
#include "world.h"

namespace vosim {
namespace {

// The tables are read by scans that finish on the clock, which the unload may wait for.
using Table = std::vector<std::vector<int>>;
constinit Lasting<Table> g_regions5Legacy, g_regions5Model, g_regions5Japan;

// Channels of the 5 GHz regions: index = region code.
const Table& Regions5Legacy() {
  return g_regions5Legacy.Get([] {
    return Table{
        {36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161, 165},
        {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140},
        {36, 40, 44, 48, 52, 56, 60, 64},
        {52, 56, 60, 64, 149, 153, 157, 161},
        {149, 153, 157, 161, 165},
        {149, 153, 157, 161},
        {36, 40, 44, 48},
        {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161,
         165, 169, 173},
        {52, 56, 60, 64},
    };
  });
}

// Device models 4 and above; models 2 and 3 share regions 0 to 8 and have their own 9 and 10.
const Table& Regions5Model() {
  return g_regions5Model.Get([] {
    Table v = Regions5Legacy();
    v[7] = {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165};
    v.push_back({36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165});
    v.push_back({36, 40, 44, 48, 149, 153, 157, 161, 165});
    v.push_back({36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 149, 153, 157, 161});
    v.push_back({36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140});
    v.push_back({52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161});
    v.push_back({36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 136, 140, 149, 153, 157, 161, 165});
    v.push_back({149, 153, 157, 161, 165, 169, 173});
    v.push_back({36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157,
                 161, 165, 169, 173});
    return v;
  });
}

const Table& Regions5Japan() {
  return g_regions5Japan.Get([] {
    Table v(Regions5Model().begin(), Regions5Model().begin() + 9);
    v.push_back({34, 38, 42, 46});
    v.push_back({34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64});
    return v;
  });
}

bool PhyHas24(uint32_t phy) { return phy != PHY_11A && phy != PHY_11AN_MIXED; }
bool PhyHas5(uint32_t phy) { return phy != PHY_11BG_MIXED && phy != PHY_11BGN_MIXED && phy != 7; }
bool KnownPhy(uint32_t phy) {
  return phy == PHY_11BG_MIXED || phy == PHY_11A || phy == PHY_11ABG_MIXED || phy == PHY_11ABGN_MIXED ||
         phy == 7 || phy == PHY_11AN_MIXED || phy == PHY_11BGN_MIXED;
}


// The channels of a region from a table of first and last channels, regions 0 to 7.
std::vector<int> ChannelsOfRegion(const int (&range)[8][2], uint32_t code) {
  std::vector<int> ch;
  if (code >= 8) return ch;
  // Sized once: scan results are checked against it network by network.
  ch.reserve(static_cast<size_t>(range[code][1] - range[code][0] + 1));
  for (int c = range[code][0]; c <= range[code][1]; ++c) ch.push_back(c);
  return ch;
}
}  // namespace

std::vector<int> ModelRegionChannels24(uint32_t code) {
  // First and last channel of regions 0 to 7 of the newer device models.
  static const int range[8][2] = {{1, 11}, {1, 13}, {10, 11}, {10, 13}, {14, 14}, {1, 14}, {3, 9}, {5, 13}};
  return ChannelsOfRegion(range, code);
}

std::vector<int> RegionChannels24(uint32_t model, uint32_t code) {
  if (model > 1) return ModelRegionChannels24(code);
  // Device models 0 and 1 number their regions by authority: 0 FCC and 1 IC (Canada) share
  // channels 1 to 11, so every later code stands one place further on than the newer list's.
  static const int range[8][2] = {{1, 11}, {1, 11}, {1, 13}, {10, 11}, {10, 13}, {14, 14}, {1, 14}, {3, 9}};
  return ChannelsOfRegion(range, code);
}

std::vector<int> RegionChannels5(uint32_t model, uint32_t code) {
  const auto& table = model <= 1 ? Regions5Legacy() : model <= 3 ? Regions5Japan() : Regions5Model();
  return code < table.size() ? table[code] : std::vector<int>();
}

uint32_t ActivePhyMode(const World& w) { return w.radio.set ? w.radio.phyMode : w.stored.advance.WirelessMode; }

uint32_t ActiveRegion24(const World& w) {
  const Adapter* a = w.Selected();
  if (a && a->fixedRegion24 >= 0) return (uint32_t)a->fixedRegion24;
  return w.radio.set ? w.radio.region24 : (w.stored.advance.CountryRegion & 0x7F);
}

uint32_t ActiveRegion5(const World& w) {
  const Adapter* a = w.Selected();
  if (a && a->fixedRegion5 >= 0) return (uint32_t)a->fixedRegion5;
  return w.radio.set ? w.radio.region5 : (w.stored.advance.CountryRegionABand & 0x7F);
}

bool PhyModeIsHt(uint32_t phy) { return phy == PHY_11ABGN_MIXED || phy == 7 || phy == PHY_11AN_MIXED || phy == PHY_11BGN_MIXED; }

bool ChannelAllowed(const World& w, int channel) {
  const uint32_t phy = ActivePhyMode(w);
  const Adapter* a = w.Selected();
  std::vector<int> ch;
  if (channel <= 14) {
    if (!PhyHas24(phy)) return false;
    ch = RegionChannels24(a ? a->model : 5, ActiveRegion24(w));
  } else {
    if (!PhyHas5(phy)) return false;
    ch = RegionChannels5(a ? a->model : 5, ActiveRegion5(w));
  }
  return std::find(ch.begin(), ch.end(), channel) != ch.end();
}

bool ApplyRadioSetting(World& w, uint32_t phyMode, uint32_t region24, uint32_t region5) {
  const Adapter* a = w.Selected();
  if (!a || !KnownPhy(phyMode)) return false;
  if (!a->supports5G && !PhyHas24(phyMode)) return false;
  if (!a->supports11n && PhyModeIsHt(phyMode)) return false;
  // A region fixed by the adapter stays; another must be one the adapter knows.
  if (a->fixedRegion24 < 0 && RegionChannels24(a->model, region24 & 0x7F).empty()) return false;
  if (a->fixedRegion5 < 0 && a->supports5G && RegionChannels5(a->model, region5 & 0x7F).empty()) return false;
  w.radio.set = true;
  w.radio.phyMode = phyMode;
  w.radio.region24 = region24 & 0x7F;
  w.radio.region5 = region5 & 0x7F;
  // A link on a channel the new setting leaves out ends now.
  w.Pump();
  return true;
}

}  // namespace vosim
