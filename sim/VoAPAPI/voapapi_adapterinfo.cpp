// The simulated access-point library: what the About window reads of the selected adapter
// (driver file, firmware and EEPROM versions, MAC address) and the 64-bit question.
#include <cstring>
#include <string>

#include "VoAPAPI.h"
#include "adapterversions.h"
#include "driverfile.h"
#include "voapapi_enter.h"
#include "world.h"

using vosim::World;


namespace {

// The adapter of a record, when it is present.
const vosim::Adapter* Present(World& w, const ADAPTER_INFO* info) {
  if (!info) return nullptr;
  const int i = w.FindAdapter(*info);
  if (i < 0) return nullptr;
  return &w.scenario.adapters[static_cast<size_t>(i)];
}

}  // namespace

extern "C" {

int VOAP_GetDriverPath(const ADAPTER_INFO* pAdapter, char* path260) {
  VOAP_ENTER();
  if (!path260) return 0;
  const vosim::Adapter* a = Present(w, pAdapter);
  if (!a) return 0;
  VosimEnsureDriverFile(a->driverFile, a->driverVersion);
  const std::string path = VosimDriverFilePath(a->driverFile);
  if (path.empty() || path.size() >= MAX_PATH) return 0;
  memcpy(path260, path.c_str(), path.size() + 1);
  return 1;
}

int VOAP_GetMacAddrs(BYTE* mac6) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!a || !mac6) return 0;
  memcpy(mac6, a->mac.data(), 6);
  return 1;
}

int VOAP_GetEEPROMVer(BYTE* version2) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!a || !version2) return 0;
  vosim::AdapterEepromVersion(*a, version2);
  return 1;
}

int VOAP_GetFirmwareVer(BYTE* version2) {
  VOAP_ENTER();
  const vosim::Adapter* a = w.Selected();
  if (!a || !version2) return 0;
  vosim::AdapterFirmwareVersion(*a, version2);
  return 1;
}

int VOAP_IsWow64(void) {
  VOAP_ENTER();
  return 0;
}

}  // extern "C"
