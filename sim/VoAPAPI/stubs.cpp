// Weak fallbacks for every VoAPAPI export (see stub.h).
#include "VoAPAPI.h"
#include "stub.h"

#define VOAP_STUB(ret, name, params) VOSIM_WEAK_STUB("VoAPAPI", ret, name, params)
VOAP_EXPORTS(VOAP_STUB)
