// The supplicant's events a test's adapter receives, and letting the simulated time pass.
#pragma once

#include <mutex>
#include <vector>

#include "vosim.h"
#include "winapi_ext.h"

namespace simtest {

inline std::mutex& EventLock() {
  static std::mutex m;
  return m;
}
inline std::vector<DWORD>& EventList() {
  static std::vector<DWORD> v;
  return v;
}
// The callback to give VOWL_AdapterSelect.
inline void RecordEvent(DWORD code, void*, char*) {
  std::lock_guard<std::mutex> l(EventLock());
  EventList().push_back(code);
}
// The events since the last call.
inline std::vector<DWORD> TakeEvents() {
  std::lock_guard<std::mutex> l(EventLock());
  std::vector<DWORD> e;
  e.swap(EventList());
  return e;
}
// Lets ms of simulated time pass and the work it makes due run.
inline void Settle(ULONG ms = 0) {
  SIM_AdvanceTime(ms);
  SIM_WaitIdle(5000);
}

}  // namespace simtest
