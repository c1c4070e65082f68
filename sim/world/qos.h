// WMM with power save (APSD) per access category, and the management-frame-protection test
// control: kept in the stored state, the test actions applied to the link.
#pragma once

#include "VoWLAPI.h"
#include "world.h"

namespace vosim {

enum MfpByte { kMfpEnable = 0, kMfpRequired, kMfpSha256, kInjDisassoc, kInjDeauth, kInjAssoc, kInjReassoc,
               kInjSAQuery, kInjIncorrectKey, kInjUnprotected, kMfpSilentLinkDown, kMfpInject };

// The stored WMM record (unused words zero).
WMM_APSD_SETTING WmmSetting(const World& w);
// WMM on or off (off also ends power save), power save on or off (only with WMM on), the
// four categories' power save.  False when the change could not be stored (it went back).
bool WmmEnable(World& w, bool wmm, bool apsd);
bool WmmEnableApsd(World& w, bool apsd);
bool WmmSetCategories(World& w, const WMM_APSD_SETTING& s);

MFP_CONTROL MfpControl(const World& w);
// Stores bytes 0-9 and runs the actions: a silent link down drops the link without telling
// anyone; an injected disassociation or deauthentication frame ends the link unless
// protection is on and the frame is unprotected or carries a wrong key (then it is
// dropped).  False when an action needs a link and there is none, or when the bytes could not
// be stored (they went back and no action runs).
bool MfpApply(World& w, const MFP_CONTROL& c);

}  // namespace vosim
