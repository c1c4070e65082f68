// The access point's country regions: the channels of each region by device model and
// 802.11h, and the custom region 30 of the scenario.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "accesspoint.h"

namespace vosim {

namespace {

constexpr size_t kMaxChannels = 32;

std::vector<int> Tidy(std::vector<int> ch) {
  std::sort(ch.begin(), ch.end());
  ch.erase(std::unique(ch.begin(), ch.end()), ch.end());
  if (ch.size() > kMaxChannels) ch.resize(kMaxChannels);
  return ch;
}

// 802.11h keeps the access point off the channels that need radar detection.
bool RadarChannel(int c) { return c >= 52 && c <= 144; }

}  // namespace

bool ParseApChannelList(const std::string& text, int lo, int hi, std::vector<int>& out) {
  std::vector<int> ch;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    item = item.substr(b, e - b + 1);
    char* end = nullptr;
    errno = 0;
    const long v = strtol(item.c_str(), &end, 10);
    if (errno || !end || *end || v < lo || v > hi) return false;
    ch.push_back((int)v);
  }
  if (ch.size() > kMaxChannels) return false;
  out = Tidy(ch);
  return true;
}

std::vector<int> ApRegionChannels24(const World& w, uint32_t region) {
  if (!w.Selected()) return {};
  return Tidy(region == 30 ? w.scenario.apCustom24 : ModelRegionChannels24(region));
}

std::vector<int> ApRegionChannels5(const World& w, uint32_t region) {
  const Adapter* a = w.Selected();
  if (!a || !a->supports5G) return {};
  std::vector<int> ch = region == 30 ? w.scenario.apCustom5 : RegionChannels5(a->model, region);
  if (w.scenario.apIeee80211h) ch.erase(std::remove_if(ch.begin(), ch.end(), RadarChannel), ch.end());
  return Tidy(ch);
}

}  // namespace vosim
