/*
 * Reads and changes the WMM power-save and management-frame-protection parts of the world's stored
 * state. Each change writes w.stored and then calls StoreChange, whose result is returned. The
 * read functions return copies with reserved words or action bytes zeroed, so a requested action
 * is never kept in the stored record.
 */
#include "qos.h"

namespace vosim {

namespace {
// Any nonzero value becomes 1, so a category flag of 5 is stored as 1.
ULONG Flag(ULONG v) { return v ? 1 : 0; }
}  // namespace

WMM_APSD_SETTING WmmSetting(const World& w) {
  WMM_APSD_SETTING s = w.stored.wmm;
  s.rsv0 = s.rsv28 = 0;
  return s;
}

bool WmmEnable(World& w, bool wmm, bool apsd) {
  w.stored.wmm.bWMMEnable = wmm;
  w.stored.wmm.bAPSDEnable = wmm && apsd;
  return w.StoreChange();
}

bool WmmEnableApsd(World& w, bool apsd) {
  w.stored.wmm.bAPSDEnable = w.stored.wmm.bWMMEnable && apsd;
  return w.StoreChange();
}

bool WmmSetCategories(World& w, const WMM_APSD_SETTING& s) {
  w.stored.wmm.bACBE = Flag(s.bACBE);
  w.stored.wmm.bACBK = Flag(s.bACBK);
  w.stored.wmm.bACVI = Flag(s.bACVI);
  w.stored.wmm.bACVO = Flag(s.bACVO);
  return w.StoreChange();
}

MFP_CONTROL MfpControl(const World& w) {
  MFP_CONTROL c = w.stored.mfp;
  c.field[kMfpSilentLinkDown] = c.field[kMfpInject] = 0;
  return c;
}

bool MfpApply(World& w, const MFP_CONTROL& c) {
  // Only a byte equal to exactly 1 turns a setting on, so 2 or 0xFF is stored as 0.
  for (int i = kMfpEnable; i <= kInjUnprotected; ++i) w.stored.mfp.field[i] = c.field[i] == 1 ? 1 : 0;
  w.stored.mfp.field[kMfpSilentLinkDown] = w.stored.mfp.field[kMfpInject] = 0;
  if (!w.StoreChange()) return false;
  const bool linked = w.link == LinkState::Connected;
  bool ok = true;
  if (c.field[kMfpSilentLinkDown] == 1) {
    if (linked) w.Disconnect(false);
    ok = linked;
  }
  if (c.field[kMfpInject] == 1) {
    // This runs after the silent link down, so a request with both actions set on a live link
    // first drops it silently and then returns false.
    if (w.link != LinkState::Connected) return false;
    const bool tearing = c.field[kInjDisassoc] == 1 || c.field[kInjDeauth] == 1;
    const bool forged = c.field[kInjUnprotected] == 1 || c.field[kInjIncorrectKey] == 1;
    const bool protectedLink = w.stored.mfp.field[kMfpEnable] == 1;
    if (tearing && !(protectedLink && forged)) w.Disconnect(true);
  }
  return ok;
}

}  // namespace vosim
