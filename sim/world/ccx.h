// CCX on the client link: the stored control word (the driver's "CCX2Control" value), the
// admission-control traffic streams of the current link and the diagnostic connection.
#pragma once

#include <string>

#include "VoWLAPI.h"
#include "world.h"

namespace vosim {

// Keeps the control word and stores it.
bool CcxStoreWord(World& w, uint32_t word);  // false: not stored (it went back)
// An admission-control command (1 ADDTS, 2 DELTS, 3 RESET): false when CCX is off, there is
// no link, the command is unknown, or there is no stream to delete or no room for one more.
bool CcxAdmission(World& w, uint32_t command);
// A stored profile that allows the diagnostic connection.
bool CcxDiagnosticProfile(const World& w, const std::string& name);
bool CcxProfileExists(const World& w, const std::string& name);
// The diagnostic connection starts for a capable stored profile (name empty: the active
// one) and ends on abort.
bool CcxStartDiagnostic(World& w, const std::string& name);
void CcxStopDiagnostic(World& w);

}  // namespace vosim
