// The first step of every simulated access-point export: the world, its lock, the call
// log line, a failure forced by the test (SIM_FailExport) and the world's due work.
#pragma once

#include <mutex>
#include <string>

#include "accesspoint.h"
#include "export_entry.h"
#include "world.h"

#define VOAP_ENTER() \
  VOSIM_ENTER("");   \
  vosim::ApPump(w)
