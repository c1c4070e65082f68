/*
 * Keeps CCX state in the world: the control word lives in the stored state, and its bit 0 gates
 * admission commands and the diagnostic connection. A run record for the current link counts
 * admitted streams and names the profile being diagnosed.
 */
#include "ccx.h"

namespace vosim {

namespace {
// Streams run from 0 to 4, so an ADDTS with four streams already admitted is refused.
constexpr uint32_t kMaxStreams = 4;
// Takes the first stored profile whose name matches exactly, case included, and gives null when
// none does.
const WLANPROFILE* FindProfile(const World& w, const std::string& name) {
  for (const WLANPROFILE& p : w.stored.profiles)
    if (name == p.strProfileName) return &p;
  return nullptr;
}
}  // namespace

// The word goes into both stored copies before StoreChange decides the result.
bool CcxStoreWord(World& w, uint32_t word) {
  w.stored.ccx2 = word;
  w.stored.advance.CCX2Control.word = word;
  return w.StoreChange();
}

bool CcxAdmission(World& w, uint32_t command) {
  if (!(w.stored.ccx2 & 1) || w.link != LinkState::Connected) return false;
  switch (command) {
    case 1:
      if (w.ccxRun.streams >= kMaxStreams) return false;
      ++w.ccxRun.streams;
      return true;
    case 2:
      if (w.ccxRun.streams == 0) return false;
      --w.ccxRun.streams;
      return true;
    case 3:
      w.ccxRun.streams = 0;
      return true;
    default:
      return false;
  }
}

bool CcxDiagnosticProfile(const World& w, const std::string& name) {
  const WLANPROFILE* p = FindProfile(w, name);
  return p && p->bUseDiagnostic == 1;
}

bool CcxProfileExists(const World& w, const std::string& name) { return FindProfile(w, name) != nullptr; }

bool CcxStartDiagnostic(World& w, const std::string& name) {
  // An empty name means the active profile, and that profile is the name recorded as diagnosed.
  const std::string profile = name.empty() ? w.stored.activeProfile : name;
  if (!(w.stored.ccx2 & 1) || !CcxDiagnosticProfile(w, profile)) return false;
  w.ccxRun.diagnosing = true;
  w.ccxRun.diagnosticProfile = profile;
  return true;
}

void CcxStopDiagnostic(World& w) {
  w.ccxRun.diagnosing = false;
  w.ccxRun.diagnosticProfile.clear();
}

}  // namespace vosim
