// The simulated client driver library: CCX admission control and the diagnostic connection
// (sim/world/ccx.cpp).
#include <string>

#include "VoWLAPI.h"
#include "ccx.h"
#include "world.h"

using vosim::Fmt;
using vosim::World;

namespace {
std::string Name(const char* p, size_t n) { return p ? std::string(p, strnlen(p, n)) : std::string(); }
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

#define ENTER(args)                                   \
  World& w = World::Get();                            \
  std::lock_guard<std::recursive_mutex> lock_(w.mu);  \
  w.Log(std::string(__func__) + "(" + (args) + ")");  \
  {                                                   \
    int forced_;                                      \
    if (w.Failing(__func__, forced_)) return forced_; \
  }

extern "C" {

int VOWL_SetACMCmd(ACM_COMMAND command) {
  ENTER(Fmt("%u, %u", (unsigned)command.wCommand, (unsigned)command.wOption));
  return vosim::CcxAdmission(w, command.wCommand) ? 1 : 0;
}

int VOWL_WlanIsCCXDiagnosticProfile(const char* name128) {
  ENTER(Name(name128, 128));
  return vosim::CcxDiagnosticProfile(w, Name(name128, 128)) ? 1 : 0;
}

int VOWL_WlanIsWindowsProfileExist(const char* name64) {
  ENTER(Name(name64, 64));
  return vosim::CcxProfileExists(w, Name(name64, 64)) ? 1 : 0;
}

int VOWL_WlanSendS64Start(const WCHAR* profileName) {
  ENTER(WideName(profileName));
  return vosim::CcxStartDiagnostic(w, WideName(profileName)) ? 1 : 0;
}

int VOWL_WlanSendClientAbort(void) {
  ENTER("");
  vosim::CcxStopDiagnostic(w);
  return 1;
}

int VOWL_StartDiagTest(void) {
  ENTER("");
  return vosim::CcxStartDiagnostic(w, "") ? 1 : 0;
}

int VOWL_StopDiagTest(void) {
  ENTER("");
  vosim::CcxStopDiagnostic(w);
  return 1;
}

}  // extern "C"
