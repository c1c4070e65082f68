// The simulated access-point driver library: life cycle, adapters and operation mode.  The
// configuration, status and list exports follow when the access-point windows are built.
#include <cstring>
#include <string>

#include "VoAPAPI.h"
#include "voapapi_enter.h"
#include "world.h"

using vosim::World;

#define ENTER() VOAP_ENTER()

extern "C" {

int VOAP_Initial(const char* vendor, HWND hWnd) {
  ENTER();
  w.hWnd = hWnd;
  w.initialized = true;
  w.initReadyAt = w.Now() + w.scenario.initDelayMs;
  w.apRun.initAt = w.Now();
  return 1;
}

int VOAP_DeInitial(void) {
  ENTER();
  w.StoreHeld();  // the program lets the library go: a held change gets its last try
  w.hWnd = nullptr;
  w.initialized = false;
  vosim::ApStop(w);
  return 1;
}

int VOAP_GetWinOS(void) {
  ENTER();
  return w.scenario.osCode;
}

int VOAP_DetectUserAdmin(void) {
  ENTER();
  return w.scenario.admin ? 1 : 0;
}

int VOAP_GetAvailableAdapters(ADAPTER_LIST* list, ULONG capacity) {
  ENTER();
  if (!list) return 0;
  ULONG n = 0;
  for (auto& a : w.scenario.adapters) {
    if (!a.present) continue;
    if (n < capacity) w.FillAdapterInfo(a, list->Adapter[n]);
    ++n;
  }
  list->count = n;
  return n > capacity ? VOWL_ERROR_BUFFER_TOO_SMALL : 1;
}

int VOAP_AdapterSelect(ADAPTER_INFO* pAdapter, void* callback, HWND hWnd) {
  ENTER();
  if (!pAdapter) return 0;
  int i = w.FindAdapter(*pAdapter);
  if (i < 0) return 0;
  w.selectedAdapter = i;
  return 1;
}

int VOAP_IsDeviceExist(const ADAPTER_INFO* pAdapter) {
  ENTER();
  return pAdapter && w.FindAdapter(*pAdapter) >= 0 ? 1 : 0;
}

int VOAP_QueryInitialState(ULONG* pState) {
  ENTER();
  if (!pState) return 0;
  *pState = (w.Selected() && w.Now() >= w.initReadyAt) ? 1 : 0;
  return 1;
}

int VOAP_QueryOPMode(void) {
  ENTER();
  w.ReadStateNow();  // the client may have handed the adapter over since
  return (int)w.stored.opMode;
}

int VOAP_SetOPMode(ULONG mode) {
  ENTER();
  if (mode > OP_MODE_STA_WIFI_DIRECT) return 0;
  if (!w.ReadStateNow()) return 0;  // keep what the other library stored meanwhile
  w.stored.opMode = mode;
  if (mode != OP_MODE_AP) vosim::ApStop(w);
  if (!w.StoreChange()) return 0;
  return 1;
}

int VOAP_FrequencyToChannel(ULONG kHz) {
  ENTER();
  return vosim::KHzToChannel(kHz);
}

int VOAP_ChannelToFrequency(ULONG channel) {
  ENTER();
  return vosim::ChannelToKHz((int)channel);
}

int VOAP_Is80211NSupport(void) {
  ENTER();
  const vosim::Adapter* a = w.Selected();
  return a && a->supports11n ? 1 : 0;
}

int VOAP_Is80211ASupport(void) {
  ENTER();
  const vosim::Adapter* a = w.Selected();
  return a && a->supports5G ? 1 : 0;
}

}  // extern "C"
