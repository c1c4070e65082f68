// VOWLLIB: loading, binding and releasing the driver libraries.
#include "VoWlLib.h"

#include <cstdlib>
#include <cstring>

#include "ScanReposit.h"
#include "VoCommon.h"
#include "winapi_ext.h"

VOWLLIB VOWLAPI;

namespace {
// DebugPrint compares with the trace level of the one instance.
[[maybe_unused]] const bool g_levelBound = (VoDebug_BindLevel(&VOWLAPI.nDebugMode), VoDebug_SetProgramTag("[Stelvon]"), true);
}  // namespace

namespace {

template <class E>
void Bind(E& member, HMODULE module) {
  FARPROC p = module ? GetProcAddress(module, member.name) : nullptr;
  member = reinterpret_cast<typename E::Pointer>(reinterpret_cast<void*>(p));
}

}  // namespace

VOWLLIB::VOWLLIB() = default;

// No library is unloaded at program end.
VOWLLIB::~VOWLLIB() = default;

void VOWLLIB::ClearAdapterTexts() {
  memset(AdapterInfo.chDescription, 0, sizeof(AdapterInfo.chDescription));
  memset(AdapterInfo.chHardwareID, 0, sizeof(AdapterInfo.chHardwareID));
  memset(AdapterInfo.chText3, 0, sizeof(AdapterInfo.chText3));
  memset(AdapterInfo.chText4, 0, sizeof(AdapterInfo.chText4));
}

void VOWLLIB::BindExports() {
#define VO_BIND_WLAPI(ret, name, params) Bind(name, hWlApi);
#define VO_BIND_CERT(ret, name, params) Bind(name, hCertMgr);
  VOWL_EXPORTS_MAIN(VO_BIND_WLAPI)
  VOWL_EXPORTS_WIFIDIRECT(VO_BIND_WLAPI)
  VOCERT_EXPORTS(VO_BIND_CERT)
#undef VO_BIND_WLAPI
#undef VO_BIND_CERT
}

bool VOWLLIB::LoadDll(const char* path) {
  {
    const VoProfileBatch batch;  // one look at each settings file for all its values
    ReadIniSettings();
    ReadPersistentConnectSettings();
    ReadMediaServerSettings();
  }

  if (!path) return false;
  HMODULE wl = LoadLibraryA(path);
  if (!wl) return false;
  hWlApi = wl;

  // The certificate library is optional and comes only from the executable's directory.
  const std::string dir = VoExeDir();
  hCertMgr = dir.empty() ? nullptr : LoadLibraryA((dir + "VoCertMgr.dll").c_str());

  BindExports();

  uint32_t size = VO_REPOSIT_SIZE;
  if (VOWL_GetWinOS && VOWL_GetWinOS() < 7) size = VO_REPOSIT_SIZE_OLD_OS;
  VoScanBufferFree(pRepositBssidList, nRepositBssidListSize);
  pRepositBssidList = VoScanBufferAlloc(size);
  nRepositBssidListSize = pRepositBssidList ? size : 0;

  ClearAdapterTexts();

  WLANPROFILE& p = DefaultProfile;
  memset(&p, 0, sizeof(p));
  p.SSID.SsidLength = 0;
  p.enumNetworkType = 1;
  p.enumPreamType = 2;
  p.lRtsThre = 2347;
  p.lFragThre = 2346;
  p.enumAuthenMode = 0;
  p.enumEncryStatus = 1;
  p.lTxPower = 0;
  p.WEPKey1Type = p.WEPKey2Type = p.WEPKey3Type = p.WEPKey4Type = 0;
  p.wepDefaultKey = 1;
  p.enumPSMode = 0;
  p.lFreq = 6;
  p.bIsWPS = 0;
  return true;
}

void VOWLLIB::Release() {
  DebugPrint(3, "[Stelvon] --> VOWLLIB::Release\n");
  if (hCertMgr) {
    if (FreeLibrary(hCertMgr)) DebugPrint(3, "[Stelvon] FreeLibrary(VoCertMgr.dll) success!\n");
    else DebugPrint(1, "[Stelvon] FreeLibrary(VoCertMgr.dll) fail! GetLastError() return %d\n", (int)GetLastError());
  }
  if (hWlApi) {
    if (FreeLibrary(hWlApi)) DebugPrint(3, "[Stelvon] FreeLibrary(VOWLAPI.dll) success!\n");
    else DebugPrint(1, "[Stelvon] FreeLibrary(VOWLAPI.dll) fail! GetLastError() return %d\n", (int)GetLastError());
  }
  if (pRepositBssidList) {
    VoScanBufferFree(pRepositBssidList, nRepositBssidListSize);
    pRepositBssidList = nullptr;
  }
  // The unloaded code must not be reachable any more: a late call goes through the
  // guard of the export members instead of into freed memory.
  hCertMgr = nullptr;
  hWlApi = nullptr;
  BindExports();
  DebugPrint(3, "[Stelvon] <-- VOWLLIB::Release\n");
}
