// Exports that no built part relies on yet: each fails and says so on the debug channel.
// The definitions are weak, so a library's real definition of the same name wins.
#pragma once

#include <string>

namespace vosim {
int NotSimulated(const char* library, const char* name);
}

#define VOSIM_WEAK_STUB(library, ret, name, params) \
  extern "C" __attribute__((weak)) ret name params { return (ret)vosim::NotSimulated(library, #name); }
