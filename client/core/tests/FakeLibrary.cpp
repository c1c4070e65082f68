// A driver library (or certificate library) with only a few exports, for the wrapper tests.
// FAKE_Log() gives the names of the exports called so far, one per line.
#include <string>

#include "VoCertMgr.h"
#include "VoWLAPI.h"

namespace {
std::string g_log;
ULONG g_channels = 13;
}  // namespace

VO_BEGIN_C
__attribute__((visibility("default"))) const char* FAKE_Log() { return g_log.c_str(); }
__attribute__((visibility("default"))) void FAKE_SetChannelCount(ULONG n) { g_channels = n; }

#ifdef FAKE_WLAPI
#ifdef FAKE_WIN_OS
int VOWL_GetWinOS(void) {
  g_log += "VOWL_GetWinOS\n";
  return FAKE_WIN_OS;
}
#endif
int VOWL_DeInitial(void) {
  g_log += "VOWL_DeInitial\n";
  return 1;
}
int VOWL_RenewIPAddr(void) {
  g_log += "VOWL_RenewIPAddr\n";
  return 1;
}
int VOWL_IsEnableICS(void) {
  g_log += "VOWL_IsEnableICS\n";
  return 1;
}
int VOWL_EnableDhcpServer(BOOL bICS) {
  g_log += "VOWL_EnableDhcpServer(" + std::to_string(bICS) + ")\n";
  return 1;
}
int VOWL_ConvertPhyModeToAdHocMode(ULONG phyMode, ULONG* pAdhocMode) {
  g_log += "VOWL_ConvertPhyModeToAdHocMode\n";
  *pAdhocMode = phyMode;
  return 1;
}
int VOWL_GetAvailableChannels(ULONG networkType, ULONG phyMode, ULONG adhocMode, BYTE* channels64, ULONG* pCount,
                              BOOL flag) {
  g_log += "VOWL_GetAvailableChannels\n";
  for (ULONG i = 0; i < g_channels && i < 64; ++i) channels64[i] = static_cast<BYTE>(i + 1);
  *pCount = g_channels;
  return 1;
}
#endif

#ifdef FAKE_CERTMGR
int VoCertMgr_IsLegal(const char* path) {
  g_log += "VoCertMgr_IsLegal\n";
  return 1;
}
#endif
VO_END_C
