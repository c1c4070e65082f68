// The certificate store is not simulated yet: every export fails and says so.
#include "VoCertMgr.h"
#include "stub.h"

#define VOCERT_STUB(ret, name, params) VOSIM_WEAK_STUB("VoCertMgr", ret, name, params)
VOCERT_EXPORTS(VOCERT_STUB)
