// The first step of every simulated access-point export: the world, its lock, the call
// log line, a failure forced by the test (SIM_FailExport) and the world's due work.
#pragma once

#include <mutex>
#include <string>

#include "accesspoint.h"
#include "world.h"

#define VOAP_ENTER()                                  \
  vosim::World& w = vosim::World::Get();              \
  std::lock_guard<std::recursive_mutex> lock_(w.mu);  \
  w.Log(std::string(__func__) + "()");                \
  {                                                   \
    int forced_;                                      \
    if (w.Failing(__func__, forced_)) return forced_; \
  }                                                   \
  w.Pump();                                           \
  vosim::ApPump(w)
