// The opening of every export of the simulated libraries: lock the world, take in what other
// processes stored meanwhile, log the call,
// honour a scripted failure and, unless the export runs it itself, the work that has become due.
#pragma once

#include <mutex>
#include <string>

#include "world.h"

// Lock the world, log the call and honour a scripted failure.
#define VOSIM_ENTER_NO_PUMP(args)                                     \
  vosim::World& w = vosim::World::Get();                              \
  std::lock_guard<std::recursive_mutex> lock_(w.mu);                  \
  w.RefreshStored();                                                  \
  if (w.callLogOn) w.Log(std::string(__func__) + "(" + (args) + ")"); \
  {                                                                   \
    int forced_;                                                      \
    if (w.Failing(__func__, forced_)) return forced_;                 \
  }

// The same, then the work that has become due.
#define VOSIM_ENTER(args)      \
  VOSIM_ENTER_NO_PUMP(args);   \
  w.Pump()
