#include "HTTable.h"

#include <cmath>
#include <cstdio>

namespace {

// Data bits per OFDM symbol of one spatial stream at 20 MHz (52 data subcarriers), MCS 0-7.
constexpr int kBits20[8] = {26, 52, 78, 104, 156, 208, 234, 260};
// The same at 40 MHz (108 data subcarriers).
constexpr int kBits40[8] = {54, 108, 162, 216, 324, 432, 486, 540};

// Rounded to 1/scale: the nearest double of the decimal value (6.5, 14.444).
double RoundTo(double v, double scale) { return std::round(v * scale) / scale; }

}  // namespace

void CHTTable::InitHTRateMap() {
  char key[32];
  for (int bw40 = 0; bw40 <= 1; ++bw40) {
    const int* bits = bw40 ? kBits40 : kBits20;
    const int lastMcs = bw40 ? 33 : 31;
    for (int sgi = 0; sgi <= 1; ++sgi) {
      for (int mcs = 0; mcs <= lastMcs; ++mcs) {
        // Bits per symbol: MCS 0-31 are one to four streams with equal modulation, MCS 32
        // the 40 MHz duplicate (6 Mbit/s), MCS 33 16-QAM and QPSK at rate 1/2 (81 Mbit/s).
        double perSymbol;
        if (mcs <= 31) perSymbol = static_cast<double>(bits[mcs % 8]) * (mcs / 8 + 1);
        else if (mcs == 32) perSymbol = 24.0;
        else perSymbol = 324.0;
        // A symbol lasts 4 us with the long guard interval, 3.6 us with the short one.
        double rate = perSymbol / (sgi ? 3.6 : 4.0);
        // The 20 MHz short-guard rates of MCS 8-15 are kept to the thousandth, the others
        // to the tenth (exact wherever the rate has at most one decimal).
        rate = RoundTo(rate, (sgi && !bw40 && mcs >= 8 && mcs <= 15) ? 1000.0 : 10.0);
        std::snprintf(key, sizeof(key), "%d,%d,%d", bw40 ? 40 : 20, sgi ? 400 : 800, mcs);
        m_mapHTRate.emplace(key, rate);
      }
    }
  }
}

void CHTTable::InitTables() { InitHTRateMap(); }

int CHTTable::GetHTRate(int bBW40, int bShortGI, int nMCS, double* pdRate) const {
  if (bBW40 == 0 && nMCS == 32) return 0;
  char key[40];
  std::snprintf(key, sizeof(key), "%s%s%d", bBW40 ? "40," : "20,", bShortGI == 1 ? "400," : "800,", nMCS);
  auto it = m_mapHTRate.find(key);
  if (it == m_mapHTRate.end()) return 0;
  if (pdRate) *pdRate = it->second;
  return 1;
}
