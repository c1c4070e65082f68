#include "stub.h"

#include <cstring>

#include "windows.h"
#include "winapi_ext.h"
#include "world.h"
#include "VoCertMgr.h"

namespace vosim {
namespace {
// The failure result of an export whose callers do not read 0 as a failure.  Every other
// export fails with 0: success is 1 (VOWL_ERROR_SUCCESS) and yes/no queries answer no.
int FailureResult(const char* name) {
  static const struct { const char* name; int result; } table[] = {
      // The install calls report failures by code; any code outside their lists, 0
      // included, counts as installed.  "AS certificate invalid" is a failure of both.
      {"VoCertMgr_WriteUserASCert", VOCERT_ERR_AS_INVALID},
      {"VoCertMgr_WriteExtraASCertByIndex", VOCERT_ERR_AS_INVALID},
      // A position in the store: 0 is the first certificate.
      {"VoCertMgr_GetCertIndex", -1},
  };
  for (auto& e : table)
    if (strcmp(e.name, name) == 0) return e.result;
  return 0;
}
}  // namespace

int NotSimulated(const char* library, const char* name) {
  World& w = World::Get();
  {
    std::lock_guard<std::recursive_mutex> g(w.mu);
    w.Log(std::string(name) + "() not simulated");
    int r;
    if (w.Failing(name, r)) return r;
  }
  VoTraceA(2, (std::string("[") + library + "] " + name + " is not simulated yet\n").c_str());
  return FailureResult(name);
}
}  // namespace vosim
