// The simulated client driver library: WMM with power save per access category and the
// management-frame-protection test control (sim/world/qos.cpp).
#include <string>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "qos.h"
#include "world.h"

using vosim::Fmt;

namespace {
std::string WmmArgs(const WMM_APSD_SETTING& s) {
  return Fmt("wmm=%u, apsd=%u, be=%u, bk=%u, vi=%u, vo=%u", (unsigned)s.bWMMEnable, (unsigned)s.bAPSDEnable,
             (unsigned)s.bACBE, (unsigned)s.bACBK, (unsigned)s.bACVI, (unsigned)s.bACVO);
}
std::string MfpArgs(const MFP_CONTROL& c) {
  std::string out;
  for (int i = 0; i < 12; ++i) out += Fmt(i ? " %u" : "%u", (unsigned)c.field[i]);
  return out;
}
}  // namespace

// As every export opens, except that the work which has become due is left to the other calls.
#define ENTER(args) VOSIM_ENTER_NO_PUMP(args)

extern "C" {

int VOWL_QueryAndReadWMMCapability(WMM_APSD_SETTING* setting) {
  ENTER("");
  if (!setting || !w.Selected()) return 0;
  *setting = vosim::WmmSetting(w);
  return 1;
}

int VOWL_UpdateWMMEnable(WMM_APSD_SETTING setting) {
  ENTER(WmmArgs(setting));
  if (!w.Selected()) return 0;
  return vosim::WmmEnable(w, setting.bWMMEnable != 0, setting.bAPSDEnable != 0) ? 1 : 0;
}

int VOWL_EnableAPSD(WMM_APSD_SETTING setting) {
  ENTER(WmmArgs(setting));
  if (!w.Selected()) return 0;
  return vosim::WmmEnableApsd(w, setting.bAPSDEnable != 0) ? 1 : 0;
}

int VOWL_SetAndWriteAPSDSetting(WMM_APSD_SETTING setting) {
  ENTER(WmmArgs(setting));
  if (!w.Selected()) return 0;
  return vosim::WmmSetCategories(w, setting) ? 1 : 0;
}

int VOWL_QueryMFPCtrl(MFP_CONTROL* control) {
  ENTER("");
  if (!control || !w.Selected()) return 0;
  *control = vosim::MfpControl(w);
  return 1;
}

int VOWL_SetMFPCtrl(MFP_CONTROL control) {
  ENTER(MfpArgs(control));
  if (!w.Selected()) return 0;
  return vosim::MfpApply(w, control) ? 1 : 0;
}

}  // extern "C"
