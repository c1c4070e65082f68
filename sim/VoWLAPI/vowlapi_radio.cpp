// The simulated client driver library: the radio setting (wireless mode and country
// regions), the driver's region limits and its BSSID list.
#include <algorithm>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "world.h"

using vosim::Fmt;

extern "C" {

int VOWL_QueryWirelessMode(ULONG* pMode) {
  VOSIM_ENTER("");
  if (!pMode) return 0;
  *pMode = vosim::ActivePhyMode(w);
  return 1;
}

// Bits 0-6 the 2.4 GHz region, bits 8-14 the 5 GHz region; a band whose region the adapter
// fixes is not selectable.
int VOWL_QueryCountryRegion(ULONG* pRegion, BOOL* p5, BOOL* p24) {
  VOSIM_ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (pRegion) *pRegion = (vosim::ActiveRegion5(w) << 8) | vosim::ActiveRegion24(w);
  if (p5) *p5 = a && a->fixedRegion5 >= 0 ? FALSE : TRUE;
  if (p24) *p24 = a && a->fixedRegion24 >= 0 ? FALSE : TRUE;
  return 1;
}

// The highest region code the driver offers per band, 0 for the whole list.
int VOWL_GetMaxCountryRegion(ULONG* pMax24, ULONG* pMax5) {
  VOSIM_ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !pMax24 || !pMax5) return 0;
  *pMax24 = a->maxRegion24;
  *pMax5 = a->maxRegion5;
  return 1;
}

int VOWL_SetAdvanceSetting(ADVANCE_OID s) {
  VOSIM_ENTER(Fmt("phy=%u, ht=%u, bw=%u, mcs=%u, region=%u/%u, mode=%u, rate=%u", (unsigned)s.phyMode.PhyMode,
            (unsigned)s.phyMode.HtMode, (unsigned)s.phyMode.BW, (unsigned)s.phyMode.MCS,
            (unsigned)s.CountryRegIndex11BG, (unsigned)s.CountryRegIndex11A, (unsigned)s.KXphyMode,
            (unsigned)s.nTXRate));
  return vosim::ApplyRadioSetting(w, s.KXphyMode, s.CountryRegIndex11BG, s.CountryRegIndex11A) ? VOWL_ERROR_SUCCESS
                                                                                                 : 0;
}

// The driver forgets the networks it has seen; its list fills again with its next scan.
int VOWL_FlushBSSIDList(ULONG oldPhyMode, ULONG newPhyMode) {
  VOSIM_ENTER(Fmt("%u, %u", (unsigned)oldPhyMode, (unsigned)newPhyMode));
  if (!w.Selected()) return 0;
  w.scanFlushedUntil = w.Now() + w.scenario.scanDelayMs;
  return VOWL_ERROR_SUCCESS;
}

}  // extern "C"
