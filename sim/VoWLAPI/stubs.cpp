// Weak fallbacks for every VoWLAPI export (see stub.h).
#include "VoWLAPI.h"
#include "stub.h"

#define VOWL_STUB(ret, name, params) VOSIM_WEAK_STUB("VoWLAPI", ret, name, params)
VOWL_EXPORTS(VOWL_STUB)
