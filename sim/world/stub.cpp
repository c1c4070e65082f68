#include "stub.h"

#include "windows.h"
#include "world.h"

namespace vosim {
int NotSimulated(const char* library, const char* name) {
  World& w = World::Get();
  {
    std::lock_guard<std::recursive_mutex> g(w.mu);
    w.Log(std::string(name) + "() not simulated");
    int r;
    if (w.Failing(name, r)) return r;
  }
  OutputDebugStringA((std::string("[") + library + "] " + name + " is not simulated yet\n").c_str());
  return 0;
}
}  // namespace vosim
