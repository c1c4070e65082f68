// The simulated client driver library: the exports that the client's main window relies on
// at card initialisation, in its action queue and in its driver events, with the controls
// that let tests script supplicant events and Wi-Fi Direct status changes.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "vosim.h"
#include "accesspoint.h"
#include "ccx.h"
#include "p2p.h"
#include "blockack.h"
#include "lasting.h"
#include "world.h"
#include "export_entry.h"

using vosim::Fmt;
using vosim::World;

namespace {

std::string Text(const char* s, size_t max) { return s ? std::string(s, strnlen(s, max)) : "(null)"; }

// State of these exports (guarded by the world's lock).
struct MainWindowState {
  HANDLE wifiDirectEvent = nullptr;                 // the event given to VOWL_InitWifiDirect
  // Events are handed out one at a time: after a signal the next waits until the client
  // acknowledges with SET_P2P_EVENT_READY.
  bool awaitingReady = false;
  int heldEvents = 0;  // signals held back meanwhile
  std::string pacLoadText = "PAC";                  // what VOWL_FastPacLoad writes
  std::vector<uint8_t> lastOut;                     // the text buffer after the last scripted callback
  std::map<std::string, std::vector<uint8_t>> reg;  // values written with VOWL_WriteRegValue
  // Set by SIM_SetSSOStatus over the scenario's SSOStatus.
  bool ssoSet = false;
  uint32_t ssoWord = 0;
  std::string ssoText;
  uint32_t infrastructureMode = 1;  // set with KX_OID_802_11_INFRASTRUCTURE_MODE
};
// Jobs on the clock signal the Wi-Fi Direct event, and the unload waits for them.
constinit vosim::Lasting<MainWindowState> g_state;
MainWindowState& S() { return *g_state; }

// The Wi-Fi Direct state changed: the client's status event is signalled.
void SignalWifiDirect(World& w) {
  HANDLE h = S().wifiDirectEvent;
  if (!h) return;
  if (S().awaitingReady) {
    ++S().heldEvents;
    w.Log("(WDStatusEvent held)");
    return;
  }
  S().awaitingReady = true;
  w.Log("(signal WDStatusEvent)");
  SetEvent(h);
}

// The channel starts afresh: nothing is awaited or held.
void ResetWifiDirectChannel(HANDLE h) {
  S().wifiDirectEvent = h;
  S().awaitingReady = false;
  S().heldEvents = 0;
}

}  // namespace

// The client is gone: its event is not signalled again.
void VosimForgetWifiDirectEvent() { ResetWifiDirectChannel(nullptr); }

// A Wi-Fi Direct status record is waiting for the client (called under the world's lock).
void VosimSignalWifiDirect(World& w) { SignalWifiDirect(w); }


extern "C" {

// ---------------------------------------------------------------------------------------
// Card initialisation
// ---------------------------------------------------------------------------------------
// The simulated adapter has no first-run choice to offer: success, the selection is left
// as the caller set it.
int VOWL_RunOnceInitConfigTool(ULONG* pSelect) {
  VOSIM_ENTER_NO_PUMP("");
  (void)pSelect;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_RunOnceInitConfigTxBurst(void) {
  VOSIM_ENTER_NO_PUMP("");
  return VOWL_ERROR_SUCCESS;
}

int VOWL_VerifyCountryRegion(void) {
  VOSIM_ENTER_NO_PUMP("");
  return VOWL_ERROR_SUCCESS;
}

int VOWL_QuerySTAConfig(KX_802_11_STA_CONFIG* config) {
  VOSIM_ENTER_NO_PUMP("");
  if (!config) return 0;
  memset(config, 0, sizeof *config);
  config->HwRadioStatus = w.hwRadio ? 1 : 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteRegValue(const char* name, ULONG type, const void* data, ULONG length) {
  std::string shown;
  if (type == 4 && data && length == 4) {
    uint32_t v;
    memcpy(&v, data, 4);
    shown = Fmt("0x%08X", (unsigned)v);
  } else {
    shown = Fmt("%u bytes", (unsigned)length);
  }
  VOSIM_ENTER_NO_PUMP(Fmt("%s, %u, %s", Text(name, 128).c_str(), (unsigned)type, shown.c_str()));
  if (!name) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  // The CCX control word is the driver's own: it is kept with the stored state, and a word
  // that cannot be stored is refused.
  if (Text(name, 128) == "CCX2Control" && type == 4 && p && length == 4) {
    uint32_t v;
    memcpy(&v, p, 4);
    if (!vosim::CcxStoreWord(w, v)) return 0;
  }
  S().reg[Text(name, 128)] = p && length ? std::vector<uint8_t>(p, p + std::min<ULONG>(length, 4096)) : std::vector<uint8_t>();
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SetCCXInfo(BOOL flag, CCX2_CONTROL control) {
  VOSIM_ENTER_NO_PUMP(Fmt("%d, 0x%08X", flag, (unsigned)control.word));
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ReadSSOStatus(void* status1036) {
  VOSIM_ENTER_NO_PUMP("");
  if (!status1036) return 0;
  auto* p = static_cast<uint8_t*>(status1036);
  memset(p, 0, 1036);
  // The logon module's report: the scenario's, unless a test set another.
  const uint32_t word = S().ssoSet ? S().ssoWord : w.scenario.ssoStatusWord;
  const std::string& text = S().ssoSet ? S().ssoText : w.scenario.ssoStatusText;
  memcpy(p + 4, &word, 4);
  memcpy(p + 12, text.data(), std::min<size_t>(text.size(), 1036 - 12 - 1));
  return VOWL_ERROR_SUCCESS;
}

int VOWL_OIDSetInfo(ULONG oid, const void* data, ULONG length) {
  std::string value;
  BA_REQUEST request;
  memset(&request, 0, sizeof request);
  if (data && length == 4) {
    uint32_t v;
    memcpy(&v, data, 4);
    value = Fmt(", %u", (unsigned)v);
  } else if (data && length == sizeof request) {
    memcpy(&request, data, sizeof request);
    value = ", " + vosim::BaRequestText(request);
  }
  VOSIM_ENTER_NO_PUMP(Fmt("0x%08X%s, %u", (unsigned)oid, value.c_str(), (unsigned)length));
  // The block-ack session delete; the identifier of the other system generation is not
  // one this driver knows.
  if (vosim::BaIsDelete(w, oid)) {
    w.Pump();
    return data && length >= sizeof request && vosim::BaDelete(w, request) ? VOWL_ERROR_SUCCESS : 0;
  }
  if (oid == vosim::kOidBaDelete || oid == vosim::kOidBaDeleteOld) return 0;
  // The client stops its status channel with the value 0: its event is not signalled again.
  if (oid == SET_P2P_EVENT_READY || oid == SET_P2P_EVENT_READY_XP) {
    if (!data || length != 4) return 0;
    uint32_t v;
    memcpy(&v, data, 4);
    if (v == 0) {
      ResetWifiDirectChannel(nullptr);
    } else {
      // An acknowledgement signals the next held signal, and signals again whenever status
      // records are still waiting to be read, whatever became of the signals before.
      S().awaitingReady = false;
      if (S().heldEvents > 0) {
        --S().heldEvents;
        SignalWifiDirect(w);
      } else if (vosim::P2pPending(w)) {
        SignalWifiDirect(w);
      }
    }
    return VOWL_ERROR_SUCCESS;
  }
  // The network type the driver runs: 0 independent (ad hoc), 1 infrastructure, 2 automatic.
  if (oid == KX_OID_802_11_INFRASTRUCTURE_MODE) {
    uint32_t v = 0;
    if (!data || length != 4) return 0;
    memcpy(&v, data, 4);
    if (v > 2) return 0;
    S().infrastructureMode = v;
    return VOWL_ERROR_SUCCESS;
  }
  // The radio's PHY mode, in the regions it runs now; a mode the adapter cannot use is refused.
  if (oid == OID_SET_HT_PHYMODE_REQ) {
    OID_SET_HT_PHYMODE phy;
    if (!data || length != sizeof phy) return 0;
    memcpy(&phy, data, sizeof phy);
    return vosim::ApplyRadioSetting(w, phy.PhyMode, vosim::ActiveRegion24(w), vosim::ActiveRegion5(w))
               ? VOWL_ERROR_SUCCESS
               : 0;
  }
  w.Log(Fmt("VOWL_OIDSetInfo: OID 0x%08X is not simulated", (unsigned)oid));
  return 0;
}

int VOWL_OIDQueryInfo(ULONG oid, void* buffer, ULONG length, ULONG* pReturned) {
  VOSIM_ENTER_NO_PUMP(Fmt("0x%08X, %u", (unsigned)oid, (unsigned)length));
  if (vosim::BaIsPeerQuery(w, oid)) {
    w.Pump();
    return vosim::BaQueryPeers(w, buffer, length, pReturned) ? VOWL_ERROR_SUCCESS : 0;
  }
  if (oid == KX_OID_802_11_INFRASTRUCTURE_MODE) {
    if (!buffer || length < 4) return 0;
    memcpy(buffer, &S().infrastructureMode, 4);
    if (pReturned) *pReturned = 4;
    return VOWL_ERROR_SUCCESS;
  }
  if (oid != OID_802_11_BSSID || !buffer || length < 6) return 0;
  w.Pump();
  memset(buffer, 0, 6);
  if (w.link == vosim::LinkState::Connected && w.targetNetwork >= 0 &&
      w.targetNetwork < (int)w.scenario.networks.size())
    memcpy(buffer, w.scenario.networks[w.targetNetwork].bssid.data(), 6);
  if (pReturned) *pReturned = 6;
  return VOWL_ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// 802.1X credentials and EAP-FAST PACs
// ---------------------------------------------------------------------------------------
int VOWL_WriteIDnPasswd(const char* identity128, const char* password128) {
  VOSIM_ENTER_NO_PUMP(Text(identity128, 128) + ", " + vosim::Hidden(password128 ? strnlen(password128, 128) : 0));
  if (!identity128 || !password128) return 0;
  // The answer to a server's change-password request keeps the identity: it comes with an
  // empty one.  Credentials with an identity are the supplicant's for its next
  // authentication (a one-time password, say), never a new password for the account.
  if (strnlen(identity128, 128) == 0) w.TakeNewPassword(std::string(password128, strnlen(password128, 128)));
  return VOWL_ERROR_SUCCESS;
}

int VOWL_FastPacLoad(char* buffer, ULONG size, const char* identity, BOOL flag) {
  VOSIM_ENTER_NO_PUMP(Fmt("%u, %s, %d", (unsigned)size, Text(identity, 128).c_str(), flag));
  if (!buffer || !size) return 0;
  const std::string& t = S().pacLoadText;
  // The text fills the buffer as far as it reaches; a text as long as the buffer is not
  // terminated.
  size_t n = std::min<size_t>(t.size(), size);
  memcpy(buffer, t.data(), n);
  if (n < size) buffer[n] = 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_FastPacSave(const BYTE* pac1040, const char* pacInfo, const char* pacAid) {
  VOSIM_ENTER_NO_PUMP(Fmt("pac=%s, info=%s, aid=%s", pac1040 ? vosim::Hidden(1040).c_str() : "null", Text(pacInfo, 256).c_str(),
            Text(pacAid, 128).c_str()));
  return pac1040 ? VOWL_ERROR_SUCCESS : 0;
}

// ---------------------------------------------------------------------------------------
// The system's own WLAN profiles (the store the access-point library keeps in the state)
// ---------------------------------------------------------------------------------------
int VOWL_WlanDeleteAllWindowsProfiles(void) {
  VOSIM_ENTER_NO_PUMP("");
  return vosim::ApClearSystemProfiles(w) ? VOWL_ERROR_SUCCESS : 0;
}

// ---------------------------------------------------------------------------------------
// Wi-Fi Direct status channel
// ---------------------------------------------------------------------------------------
int VOWL_InitWifiDirect(HANDLE hStatusEvent) {
  VOSIM_ENTER_NO_PUMP(hStatusEvent ? "event" : "null");
  ResetWifiDirectChannel(hStatusEvent);
  if (!hStatusEvent) return 0;
  // Wi-Fi Direct that cannot be stored on again stays off, and the client hears of it.
  return vosim::P2pRestore(w) ? VOWL_ERROR_SUCCESS : 0;
}

int VOWL_StopWifiDirectGO(void) {
  VOSIM_ENTER_NO_PUMP("");
  SignalWifiDirect(w);
  return VOWL_ERROR_SUCCESS;
}


// ---------------------------------------------------------------------------------------
// Test controls of this library
// ---------------------------------------------------------------------------------------
void SIM_FireCallback(ULONG code, const void* data, ULONG size) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  PFN_VOWL_CALLBACK cb = w.callback;
  if (!cb) return;
  w.Log(Fmt("(callback %u)", (unsigned)code));
  std::vector<uint8_t> copy;
  if (data && size) copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  w.Schedule(0, [cb, code, copy]() mutable {
    std::vector<uint8_t> out(256, 0xEE);  // the library's text buffer, not cleared
    cb(code, copy.empty() ? nullptr : copy.data(), reinterpret_cast<char*>(out.data()));
    World& w2 = World::Get();
    std::lock_guard<std::recursive_mutex> g2(w2.mu);
    S().lastOut = out;
  });
}

ULONG SIM_GetCallbackOut(BYTE* buffer, ULONG size) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  const auto& out = S().lastOut;
  if (buffer && size) memcpy(buffer, out.data(), std::min<size_t>(size, out.size()));
  return (ULONG)out.size();
}

void SIM_SetPacLoadText(const char* text) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  S().pacLoadText = text ? text : "";
}

void SIM_SetSSOStatus(ULONG word1, const char* text) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  S().ssoSet = true;
  S().ssoWord = word1;
  S().ssoText = text ? text : "";
}

BOOL SIM_SignalWifiDirectEvent(void) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  if (!S().wifiDirectEvent) return FALSE;
  SignalWifiDirect(w);
  return TRUE;
}

}  // extern "C"
