// The simulated access-point library: country regions, their channels, 802.11h, the
// side-band value and the bands that allow 40 MHz.
#include <cstring>

#include "VoAPAPI.h"
#include "accesspoint.h"
#include "voapapi_enter.h"
#include "world.h"

extern "C" {

// The access-point window's region questions are answered from the selected adapter and the
// scenario: which country regions each band offers and whether they can be chosen, each region's
// channel list, the 802.11h flag, the side-band value and the bands allowing 40 MHz. Every call
// returns 0 when no adapter is selected or an output pointer is null, and 1 otherwise.
int VOAP_CheckIEEE80211H(void) {
  VOAP_ENTER();
  return w.Selected() && w.scenario.apIeee80211h ? 1 : 0;
}

int VOAP_QueryCountryRegion(ULONG* pRegion, BOOL* p5GHzSelectable, BOOL* p24GHzSelectable) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!a || !pRegion || !p5GHzSelectable || !p24GHzSelectable) return 0;
  // Bits 16-23: the highest 2.4 GHz region offered, bits 24-31 the highest 5 GHz one (0: all).
  *pRegion = ((a->maxRegion24 & 0xFF) << 16) | ((a->maxRegion5 & 0xFF) << 24);
  *p5GHzSelectable = a->fixedRegion5 < 0 ? 1 : 0;
  *p24GHzSelectable = a->fixedRegion24 < 0 ? 1 : 0;
  return 1;
}

int VOAP_GetCountryChannel(BYTE* list5_32, BYTE* list24_32, ULONG* pCount24, ULONG* pCount5, ULONG region24,
                           ULONG region5) {
  VOAP_ENTER();
  if (!list5_32 || !list24_32 || !pCount24 || !pCount5 || !w.Selected()) return 0;
  const std::vector<int> ch24 = vosim::ApRegionChannels24(w, region24);
  const std::vector<int> ch5 = vosim::ApRegionChannels5(w, region5);
  memset(list24_32, 0, 32);
  memset(list5_32, 0, 32);
  // Both lists are written into 32-byte buffers zeroed first, so unused slots read as 0; the
  // counts tell how many are valid.
  for (size_t i = 0; i < ch24.size(); ++i) list24_32[i] = (BYTE)ch24[i];
  for (size_t i = 0; i < ch5.size(); ++i) list5_32[i] = (BYTE)ch5[i];
  *pCount24 = (ULONG)ch24.size();
  *pCount5 = (ULONG)ch5.size();
  return 1;
}

int VOAP_GetSideBandParaFromE2PROM_BG(ULONG* pValue) {
  VOAP_ENTER();
  if (!pValue || !w.Selected()) return 0;
  *pValue = w.scenario.apSideBand;
  return 1;
}

int VOAP_CheckAllowBW40ForBand(ULONG* pBands) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!pBands || !a || !a->supports11n) return 0;
  // Only bands both asked for and allowed by the scenario stay; without 5 GHz support only bit 0
  // is kept, so asked 3 with scenario 3 gives 1.
  ULONG bands = *pBands & w.scenario.apBw40Bands;
  if (!a->supports5G) bands &= 1;
  *pBands = bands;
  return 1;
}

}  // extern "C"
