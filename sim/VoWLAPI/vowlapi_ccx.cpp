// The simulated client driver library: CCX admission control and the diagnostic connection
// (sim/world/ccx.cpp).
#include <string>

#include "VoWLAPI.h"
#include "ccx.h"
#include "world.h"
#include "export_entry.h"

using vosim::Fmt;
using vosim::World;

namespace {
// Copies up to n bytes, stopping at the first zero, so an unterminated field is cut at its size;
// null gives an empty name.
std::string Name(const char* p, size_t n) { return p ? std::string(p, strnlen(p, n)) : std::string(); }
// Converts 16-bit units to UTF-8, reading at most 1024 units and encoding each one alone in one to
// three bytes; for example 0xE9 becomes 0xC3 0xA9.
std::string WideName(const WCHAR* p) {
  std::string out;
  for (size_t i = 0; p && p[i] && i < 1024; ++i) {
    const unsigned c = p[i];
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}
}  // namespace


extern "C" {

int VOWL_SetACMCmd(ACM_COMMAND command) {
  VOSIM_ENTER_NO_PUMP(Fmt("%u, %u", (unsigned)command.wCommand, (unsigned)command.wOption));
  // Only wCommand reaches the admission logic; wOption appears in the trace alone.
  return vosim::CcxAdmission(w, command.wCommand) ? 1 : 0;
}

int VOWL_WlanIsCCXDiagnosticProfile(const char* name128) {
  VOSIM_ENTER_NO_PUMP(Name(name128, 128));
  return vosim::CcxDiagnosticProfile(w, Name(name128, 128)) ? 1 : 0;
}

int VOWL_WlanIsWindowsProfileExist(const char* name64) {
  VOSIM_ENTER_NO_PUMP(Name(name64, 64));
  return vosim::CcxProfileExists(w, Name(name64, 64)) ? 1 : 0;
}

int VOWL_WlanSendS64Start(const WCHAR* profileName) {
  VOSIM_ENTER_NO_PUMP(WideName(profileName));
  return vosim::CcxStartDiagnostic(w, WideName(profileName)) ? 1 : 0;
}

int VOWL_WlanSendClientAbort(void) {
  VOSIM_ENTER_NO_PUMP("");
  // Reports success whatever state the diagnostic was in.
  vosim::CcxStopDiagnostic(w);
  return 1;
}

int VOWL_StartDiagTest(void) {
  VOSIM_ENTER_NO_PUMP("");
  // Starts the diagnostic with an empty profile name, where VOWL_WlanSendS64Start passes the
  // caller's converted name.
  return vosim::CcxStartDiagnostic(w, "") ? 1 : 0;
}

int VOWL_StopDiagTest(void) {
  VOSIM_ENTER_NO_PUMP("");
  vosim::CcxStopDiagnostic(w);
  return 1;
}

}  // extern "C"
