// The opening of every export of the simulated client library: lock the world, log the
// call, honour a scripted failure, run the work that has become due.
#pragma once

#include <mutex>
#include <string>

#include "world.h"

#define VOSIM_ENTER(args)                             \
  vosim::World& w = vosim::World::Get();              \
  std::lock_guard<std::recursive_mutex> lock_(w.mu);  \
  w.Log(std::string(__func__) + "(" + (args) + ")");  \
  {                                                   \
    int forced_;                                      \
    if (w.Failing(__func__, forced_)) return forced_; \
  }                                                   \
  w.Pump()
