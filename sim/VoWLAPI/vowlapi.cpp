// The simulated client driver library: the exports the client's core relies on first.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "adapterversions.h"
#include "driverfile.h"
#include "export_entry.h"
#include "mediaserver.h"
#include "world.h"

using vosim::Fmt;
using vosim::World;

// The status event of the client's Wi-Fi Direct channel is forgotten (vowlapi_mainwindow.cpp).
void VosimForgetWifiDirectEvent();

namespace {

// Reads at most max bytes and stops at the first NUL, so a name field filled to its end without a
// terminator still gives a bounded string. A null pointer gives the literal "(null)" for the log.
std::string Text(const char* s, size_t max) { return s ? std::string(s, strnlen(s, max)) : "(null)"; }

// The length field decides, not a terminator, and it is capped at the field's 32 bytes: a
// SsidLength of 40 yields 32 bytes, and embedded zeros are kept.
std::string SsidText(const NDIS_802_11_SSID& s) {
  return std::string((const char*)s.Ssid, std::min<size_t>(s.SsidLength, 32));
}

// Zero-fills the whole buffer, then copies at most size-1 bytes, so the result is always
// terminated and cut to fit: a 300-character path in 260 bytes keeps 259. A null or zero-size
// destination is left untouched.
void CopyText(char* dst, size_t size, const std::string& s) {
  if (!dst || !size) return;
  memset(dst, 0, size);
  memcpy(dst, s.data(), std::min(s.size(), size - 1));
}

// Every export opens with VOSIM_ENTER.
#define ENTER(args) VOSIM_ENTER(args)

// Exact, case-sensitive match on the stored name. The pointer goes into w.stored.profiles and
// holds only until that vector grows or loses an element.
WLANPROFILE* FindProfile(World& w, const std::string& name) {
  for (auto& p : w.stored.profiles)
    if (Text(p.strProfileName, sizeof p.strProfileName) == name) return &p;
  return nullptr;
}

// A stored profile whose name is the given one in any letter case: the client looks the
// active profile up that way, so no two stored names may differ in case alone.
const WLANPROFILE* FindProfileAnyCase(World& w, const std::string& name) {
  for (const auto& p : w.stored.profiles)
    if (lstrcmpiA(Text(p.strProfileName, sizeof p.strProfileName).c_str(), name.c_str()) == 0) return &p;
  return nullptr;
}

// Builds the log text for a profile. vosim::Hidden is handed only the lengths of the PSK (capped
// at 64) and of the password (up to 128), never their bytes.
std::string ProfileArgs(const WLANPROFILE* p) {
  if (!p) return "null";
  std::string keys;
  size_t psk = std::min<size_t>(p->nPskKeyLen, 64);
  return Fmt("name=%s, ssid=%s, auth=%u, enc=%u, psk=%s, password=%s",
             Text(p->strProfileName, 128).c_str(), SsidText(p->SSID).c_str(), (unsigned)p->enumAuthenMode,
             (unsigned)p->enumEncryStatus, vosim::Hidden(psk).c_str(),
             vosim::Hidden(strnlen(p->chPassword, 128)).c_str());
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------
int VOWL_Initial(const char* vendor, HWND hWnd) {
  // ENTER supplies w and holds the world's recursive lock to the end of the body. It may also
  // return a scripted failure before any state below is touched.
  ENTER(Fmt("%s, %p", Text(vendor, 64).c_str(), (void*)hWnd));
  w.hWnd = hWnd;
  w.initialized = true;
  // VOWL_QueryInitState compares Now against this. With an initDelayMs of 500, it answers FALSE
  // for the first 500 ms even once an adapter is selected.
  w.initReadyAt = w.Now() + w.scenario.initDelayMs;
  vosim::ClientEventsStart(w);
  // Every scenario adapter gets its driver file ensured, whether or not it is marked present.
  for (const vosim::Adapter& a : w.scenario.adapters) VosimEnsureDriverFile(a.driverFile, a.driverVersion);
  vosim::MediaServerInstall(w);  // the media server's service comes with the driver
  return VOWL_ERROR_SUCCESS;
}

int VOWL_DeInitial(void) {
  ENTER("");
  // StoreHeld runs while the library still counts as initialized, before the flags below are
  // cleared.
  w.StoreHeld();  // the program lets the library go: a held change gets its last try
  w.hWnd = nullptr;
  w.callback = nullptr;
  w.initialized = false;
  w.supplicantAttached = false;
  VosimForgetWifiDirectEvent();
  // Nothing may call back into a program that has let the library go.
  w.CancelPending();
  return VOWL_ERROR_SUCCESS;
}

// Only detaches the supplicant. The window, callback, selection and initialized flag stay, unlike
// in VOWL_DeInitial.
int VOWL_Release(void) {
  ENTER("");
  w.supplicantAttached = false;
  return VOWL_ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// Adapters
// ---------------------------------------------------------------------------------------
int VOWL_GetAvailableAdapters(ADAPTER_LIST* list, ULONG capacity) {
  ENTER(Fmt("%p, %u", (void*)list, (unsigned)capacity));
  // A null list answers 0, not a buffer error, and no count is reported.
  if (!list) return 0;
  std::vector<const vosim::Adapter*> present;
  for (auto& a : w.scenario.adapters)
    if (a.present) present.push_back(&a);
  // The count is written before the capacity check, so a short buffer still learns the size it
  // needs. With three present adapters and capacity 2, count is 3, no entry is filled and
  // VOWL_ERROR_BUFFER_TOO_SMALL comes back.
  list->count = (ULONG)present.size();
  if (capacity < present.size()) return VOWL_ERROR_BUFFER_TOO_SMALL;
  for (size_t i = 0; i < present.size(); ++i) w.FillAdapterInfo(*present[i], list->Adapter[i]);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_AdapterSelect(ADAPTER_INFO* pAdapter, PFN_VOWL_CALLBACK callback, HWND hWnd) {
  ENTER(Fmt("%s, %p, %p", pAdapter ? Text(pAdapter->chDescription, 64).c_str() : "null", (void*)callback,
            (void*)hWnd));
  // A null or unmatched adapter returns 0 and leaves the previous selection, callback and
  // supplicant state as they were.
  if (!pAdapter) return 0;
  int i = w.FindAdapter(*pAdapter);
  if (i < 0) return 0;
  w.selectedAdapter = i;
  w.callback = callback;
  w.supplicantAttached = true;
  // The start status goes out at once, inside the lock. A callback that calls another export on
  // this thread re-enters the recursive mutex rather than blocking.
  w.Callback(RS_CBS_AU_STATUS_START, nullptr);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_IsDeviceExist(const ADAPTER_INFO* pAdapter) {
  ENTER(pAdapter ? Text(pAdapter->chDescription, 64) : "null");
  return pAdapter && w.FindAdapter(*pAdapter) >= 0 ? 1 : 0;
}

int VOWL_QueryInitState(BOOL* pInitialized) {
  ENTER("");
  if (!pInitialized) return 0;
  *pInitialized = (w.Selected() && w.Now() >= w.initReadyAt) ? TRUE : FALSE;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_GetCurrentDeviceModel(ULONG* pModel) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  // These adapter queries answer 0 when no adapter is selected or the out pointer is null, and 1
  // after filling it.
  if (!a || !pModel) return 0;
  *pModel = a->model;
  return 1;
}

int VOWL_Is80211NSupport(void) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  return a && a->supports11n ? 1 : 0;
}

int VOWL_Is80211ASupport(void) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  return a && a->supports5G ? 1 : 0;
}

int VOWL_GetUSBversion(ULONG* pVersion) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !pVersion) return 0;
  *pVersion = a->usbVersion;
  return 1;
}

int VOWL_QueryMacAddrs(BYTE* mac6) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !mac6) return 0;
  // Exactly six bytes are copied, so the caller's buffer must hold six.
  memcpy(mac6, a->mac.data(), 6);
  return 1;
}

// The call goes through VOWL_QueryMacAddrs, so it is logged, and any scripted failure matched,
// under that function's name.
int VOWL_QueryCurrAddress(BYTE* mac6) { return VOWL_QueryMacAddrs(mac6); }

int VOWL_ReadDriverName(char* buffer260) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !buffer260) return 0;
  // The driver file is reported under a "drivers\" prefix. The whole path is cut to 259 characters
  // plus the terminator.
  CopyText(buffer260, 260, "drivers\\" + a->driverFile);
  return 1;
}

int VOWL_ReadDriverDesc(char* buffer128) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  if (!a || !buffer128) return 0;
  CopyText(buffer128, 128, a->description);
  return 1;
}

int VOWL_QueryEEPROMVersion(BYTE* version2) {
  ENTER("");
  if (!w.Selected() || !version2) return 0;
  // version2 receives two bytes, filled from the selected adapter by vosim::AdapterEepromVersion;
  // the firmware query below works the same way.
  vosim::AdapterEepromVersion(*w.Selected(), version2);
  return 1;
}

int VOWL_QueryFWVersion(BYTE* version2) {
  ENTER("");
  if (!w.Selected() || !version2) return 0;
  vosim::AdapterFirmwareVersion(*w.Selected(), version2);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Environment
// ---------------------------------------------------------------------------------------
int VOWL_GetWinOS(void) {
  ENTER("");
  // The scenario's OS code is returned as is.
  return w.scenario.osCode;
}
int VOWL_DetectUserAdmin(void) {
  ENTER("");
  return w.scenario.admin ? 1 : 0;
}
int VOWL_IsAllowStandardUserSetProfile(void) {
  ENTER("");
  return w.scenario.stdProfile ? 1 : 0;
}
int VOWL_IsAllowStandardUserSetAdvance(void) {
  ENTER("");
  return w.scenario.stdAdvance ? 1 : 0;
}
// Several environment answers are fixed: never more than one user, the configuration service
// always present, never WOW64.
int VOWL_DetectMoreThanOneUser(void) {
  ENTER("");
  return 0;
}
int VOWL_IsZeroConfig(void) {
  ENTER("");
  // The scenario value is passed through unchanged, not folded to 0 or 1.
  return w.scenario.zeroConfig;
}
int VOWL_CheckMSConfigService(void) {
  ENTER("");
  return 1;
}
int VOWL_IsWow64(void) {
  ENTER("");
  return 0;
}
int VOWL_IsWpaCapable(void) {
  ENTER("");
  // True only between VOWL_AdapterSelect and a VOWL_Release or VOWL_DeInitial, and only while an
  // adapter is selected.
  return w.supplicantAttached && w.Selected() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Radio and operation mode
// ---------------------------------------------------------------------------------------
int VOWL_ReadRadioStatus(void) {
  ENTER("");
  return w.stored.radioSw ? 1 : 0;
}

int VOWL_QueryHWAndSWRadioState(BOOL* pHardware, BOOL* pSoftware) {
  ENTER("");
  // Either pointer may be null. Hardware state comes from hwRadio, software state from the stored
  // switch.
  if (pHardware) *pHardware = w.hwRadio ? TRUE : FALSE;
  if (pSoftware) *pSoftware = w.stored.radioSw ? TRUE : FALSE;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SetAndWriteRadioState(BOOL on) {
  ENTER(Fmt("%d", on));
  if (!w.Selected()) return 0;
  // The old value lets StationBack run only on an off-to-on change: switching on a radio already
  // on does not reconnect.
  const bool was = w.stored.radioSw;
  w.stored.radioSw = on != 0;
  if (!w.StoreChange()) return 0;  // the switch stays as it was
  // A second Pump, after the change is stored, runs work it made due before StationBack acts.
  w.Pump();
  if (!was && w.stored.radioSw) w.StationBack("radio on");
  return 1;
}

int VOWL_QueryOPMode(void) {
  ENTER("");
  return (int)w.stored.opMode;
}

// Reads the same stored mode as VOWL_QueryOPMode.
int VOWL_ReadOpMode(void) {
  ENTER("");
  return (int)w.stored.opMode;
}

int VOWL_SetAndWriteOPMode(ULONG mode) {
  ENTER(Fmt("%u", (unsigned)mode));
  // Any mode above OP_MODE_STA_WIFI_DIRECT is refused before the link or the stored mode is
  // touched.
  if (mode > OP_MODE_STA_WIFI_DIRECT) return 0;
  // The access-point mode takes the adapter from the station link.  The access-point client
  // keeps it: the system's hosted network runs beside the station, on the station's channel.
  // The concurrent mode keeps it where the scenario says so.
  const bool keepsLink = mode == OP_MODE_STATION || mode == OP_MODE_APCLIENT ||
                         (mode == OP_MODE_STA_WIFI_DIRECT && w.scenario.concurrentKeepsLink);
  // The link is dropped before the new mode is recorded and stored.
  if (!keepsLink) w.Disconnect(true);
  const uint32_t was = w.stored.opMode;
  w.stored.opMode = mode;
  if (!w.StoreChange()) return 0;
  // Back in station mode the adapter is the system's to connect again, as after radio on.
  if (was != OP_MODE_STATION && mode == OP_MODE_STATION) w.StationBack("station mode");
  return 1;
}

int VOWL_ReadAdvanceCfgData(ADVANCE_CONFIG_DATA* data) {
  ENTER("");
  if (!data) return 0;
  *data = w.stored.advance;
  return 1;
}

int VOWL_ReadConfigData(ADVANCE_CONFIG_DATA* data) { return VOWL_ReadAdvanceCfgData(data); }

int VOWL_WriteAdvanceCfgData(ADVANCE_CONFIG_DATA data) {
  ENTER(Fmt("mode=%u", (unsigned)data.WirelessMode));
  // The record is taken by value and stored whole. The CCX word is also copied to ccx2 just below,
  // so VOWL_ReadCCX2Cont returns it.
  w.stored.advance = data;
  // The record's CCX word is the driver's CCX control.
  w.stored.ccx2 = data.CCX2Control.word;
  if (!w.StoreChange()) return w.Refused(0);
  return 1;
}

int VOWL_ReadCCX2Cont(CCX2_CONTROL* control) {
  ENTER("");
  if (!control) return 0;
  control->word = w.stored.ccx2;
  return 1;
}

int VOWL_ReadWPSFlag(BOOL* pFlag) {
  ENTER("");
  if (!pFlag) return 0;
  *pFlag = w.stored.wpsFlag ? TRUE : FALSE;
  return 1;
}

int VOWL_WriteWPSFlag(BOOL flag) {
  ENTER(Fmt("%d", flag));
  // Any nonzero BOOL becomes true; the Wi-Fi Direct flag below does the same.
  w.stored.wpsFlag = flag != 0;
  if (!w.StoreChange()) return 0;
  return 1;
}

int VOWL_ReadWifiDirectFlag(BOOL* pFlag) {
  ENTER("");
  if (!pFlag) return 0;
  *pFlag = w.stored.wifiDirectFlag ? TRUE : FALSE;
  return 1;
}

int VOWL_WriteWifiDirectFlag(BOOL flag) {
  ENTER(Fmt("%d", flag));
  w.stored.wifiDirectFlag = flag != 0;
  if (!w.StoreChange()) return 0;
  return 1;
}

int VOWL_ReadPSMode(ULONG* pMode) {
  ENTER("");
  if (!pMode) return 0;
  *pMode = w.stored.psMode;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Scan
// ---------------------------------------------------------------------------------------
int VOWL_SiteSurveyScan(PFN_VOWL_SCAN_FINISHED finished) {
  ENTER(Fmt("%p", (void*)finished));
  // A scan needs a selected adapter with both the hardware and software radio on. Otherwise
  // MSG_SCAN_FAIL is posted and 0 returned without scheduling anything.
  if (!w.Selected() || !w.hwRadio || !w.stored.radioSw) {
    w.Post(MSG_SCAN_FAIL);
    return 0;
  }
  // The finished callback runs scanDelayMs later from the schedule, not now. A null callback still
  // succeeds, with nothing scheduled.
  if (finished) w.Schedule(w.scenario.scanDelayMs, [finished] { finished(); });
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SiteSurveyQuery(NDIS_802_11_BSSID_LIST_EX* list, ULONG* pSize) {
  ENTER(Fmt("%p, %u", (void*)list, pSize ? (unsigned)*pSize : 0u));
  if (!pSize) return 0;
  // A null buffer with size 0 makes BuildScanList only measure the full list.
  uint32_t need = w.BuildScanList(nullptr, 0);
  // If the list needs 600 bytes and *pSize is 400, whole entries up to 400 bytes are written,
  // *pSize becomes 600 and VOWL_ERROR_BUFFER_TOO_SMALL is returned. A null list only gets the
  // size.
  if (!list || *pSize < need) {
    // As a driver answers a short buffer: the size the whole list needs, and in the buffer
    // as many whole entries as it holds (their number in NumberOfItems).
    if (list) w.BuildScanList(reinterpret_cast<uint8_t*>(list), *pSize);
    *pSize = need;
    return VOWL_ERROR_BUFFER_TOO_SMALL;
  }
  w.BuildScanList(reinterpret_cast<uint8_t*>(list), *pSize);
  *pSize = need;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ParseInfoElement(const NDIS_WLAN_BSSID_EX* entry, IE_INFO* ieInfo) {
  ENTER("");
  if (!entry || !ieInfo) return 0;
  // Cleared first, so an entry too short to parse still leaves ieInfo all zero.
  memset(ieInfo, 0, sizeof *ieInfo);
  // Trust the element length only as far as the entry's own length reaches.
  if (entry->Length < NDIS_WLAN_BSSID_EX_HEADER) return 0;
  size_t room = entry->Length - NDIS_WLAN_BSSID_EX_HEADER;
  // With Length at header plus 50 and IELength 80, only 50 bytes of elements are parsed.
  size_t len = std::min<size_t>(entry->IELength, room);
  vosim::ParseIEs(entry->IEs, len, *ieInfo);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_RssiToPercent(LONG rssi) {
  ENTER(Fmt("%d", (int)rssi));
  return vosim::RssiToPercent(rssi);
}

int VOWL_ChannelToFrequency(ULONG channel) {
  ENTER(Fmt("%u", (unsigned)channel));
  return vosim::ChannelToKHz((int)channel);
}

int VOWL_FrequencyToChannel(ULONG kHz) {
  ENTER(Fmt("%u", (unsigned)kHz));
  return vosim::KHzToChannel(kHz);
}

int VOWL_ConvertPhyModeToAdHocMode(ULONG phyMode, ULONG* pAdhocMode) {
  ENTER(Fmt("%u", (unsigned)phyMode));
  if (!pAdhocMode) return 0;
  // 11a and 11an mixed map to 2, 11bg and 11bgn mixed to 0, every other mode to 1.
  switch (phyMode) {
    case PHY_11A: case PHY_11AN_MIXED: *pAdhocMode = 2; break;
    case PHY_11BG_MIXED: case PHY_11BGN_MIXED: *pAdhocMode = 0; break;
    default: *pAdhocMode = 1;
  }
  return 1;
}

int VOWL_GetAvailableChannels(ULONG networkType, ULONG phyMode, ULONG adhocMode, BYTE* channels64, ULONG* pCount,
                              BOOL flag) {
  ENTER(Fmt("%u, %u, %u", (unsigned)networkType, (unsigned)phyMode, (unsigned)adhocMode));
  if (!channels64 || !pCount) return 0;
  // The IBSS network type selects the ad-hoc channel list for the given PHY mode.
  auto ch = w.Channels(phyMode, networkType == Ndis802_11IBSS);
  // At most 64 channels are copied, the size the caller's buffer is named for. *pCount reports the
  // number actually copied.
  size_t n = std::min<size_t>(ch.size(), 64);
  memcpy(channels64, ch.data(), n);
  *pCount = (ULONG)n;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_CheckBssidRepositTime(void) {
  ENTER("");
  return 0;
}

int VOWL_CheckIfAllowBW40InBGBand(void) {
  ENTER("");
  return 1;
}

int VOWL_CheckIfAllowBW40InABand(void) {
  ENTER("");
  const vosim::Adapter* a = w.Selected();
  return a && a->supports5G ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Link
// ---------------------------------------------------------------------------------------
int VOWL_QueryWLANStatus(WLAN_STATUS* status, WLAN_STATUS_QUERY query) {
  ENTER(Fmt("%u,%u,%u,%u,%u", (unsigned)query.sel[0], (unsigned)query.sel[1], (unsigned)query.sel[2],
            (unsigned)query.sel[3], (unsigned)query.sel[4]));
  if (!status) return 0;
  // Zeroed before filling, so any field FillStatus does not set reads as zero.
  memset(status, 0, sizeof *status);
  w.FillStatus(*status, query);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SetWLANProfile(const WLANPROFILE* profile) {
  ENTER(ProfileArgs(profile));
  if (!profile || !w.Selected()) return 0;
  std::string name = Text(profile->strProfileName, sizeof profile->strProfileName);
  // Only a profile stored under exactly this name becomes the active one. Other settings connect
  // without touching the stored state.
  const bool stored = FindProfile(w, name) != nullptr;
  if (stored) {
    // A profile that cannot be made the active one is not applied.
    w.stored.activeProfile = name;
    if (!w.StoreChange()) return w.Refused(0);
  }
  w.currentAuth = profile->enumAuthenMode;
  // Authentication and keys are kept for later VOWL_SetSSID and VOWL_SetBSSID calls, which connect
  // through ConnectWithCurrent.
  w.currentKeys = *profile;
  // Settings that name no stored profile (a network chosen in the site survey) become the
  // service's temporary profile.
  w.StartConnect(*profile, false, stored ? name.c_str() : nullptr);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SetWEPKey(const WLANPROFILE* profile) {
  ENTER(profile ? "keys " + vosim::Hidden(strnlen(profile->WEPKey1, 64)) : "null");
  if (!profile) return 0;
  // The four keys, their formats and the transmit key number lie together.
  const size_t from = offsetof(WLANPROFILE, WEPKey1), to = offsetof(WLANPROFILE, enumPSMode);
  // Copies the byte range from WEPKey1 up to, but not including, enumPSMode. This depends on the
  // field order in WLANPROFILE; fields outside that range in currentKeys are untouched.
  memcpy(reinterpret_cast<char*>(&w.currentKeys) + from, reinterpret_cast<const char*>(profile) + from, to - from);
  // Marking WEP lets ConnectWithCurrent keep the keys under open or shared authentication.
  w.currentKeys.enumEncryStatus = Ndis802_11WEPEnabled;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SetAuthMode(ULONG mode) {
  ENTER(Fmt("%u", (unsigned)mode));
  w.currentAuth = mode;
  return VOWL_ERROR_SUCCESS;
}

// Connect by SSID or BSSID with the settings last given (authentication, keys and cipher):
// a WPA kind of authentication keeps the cipher and key it was given with; open and shared
// authentication join with the WEP keys, and without keys only an open network accepts.
static int ConnectWithCurrent(World& w, const NDIS_802_11_SSID* ssid, const BYTE* bssid) {
  if (!w.Selected()) return 0;
  WLANPROFILE p = w.currentKeys;
  p.enumAuthenMode = w.currentAuth;
  const bool wpa = w.currentAuth != Ndis802_11AuthModeOpen && w.currentAuth != Ndis802_11AuthModeShared;
  // With open authentication after a WPA profile set an AES cipher, encryption becomes disabled
  // here. It stays WEP only if VOWL_SetWEPKey or the profile set it.
  if (!wpa && p.enumEncryStatus != Ndis802_11WEPEnabled) p.enumEncryStatus = Ndis802_11EncryptionDisabled;
  // The flag is cleared; whether to join by BSSID is passed to StartConnect as its second argument
  // instead.
  p.bBssid = FALSE;
  if (ssid) p.SSID = *ssid;
  if (bssid) memcpy(p.BSSID, bssid, 6);
  w.StartConnect(p, bssid != nullptr);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_SetSSID(NDIS_802_11_SSID ssid) {
  ENTER(SsidText(ssid));
  // An SSID longer than the 32-byte field is refused without connecting.
  if (ssid.SsidLength > 32) return 0;
  return ConnectWithCurrent(w, &ssid, nullptr);
}

int VOWL_SetBSSID(const BYTE* bssid6) {
  ENTER(bssid6 ? vosim::FormatMac(bssid6) : "null");
  if (!bssid6) return 0;
  return ConnectWithCurrent(w, nullptr, bssid6);
}

int VOWL_Disassociate(void) {
  ENTER("");
  w.Disconnect(true);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WlanDisconnect(void) {
  ENTER("");
  // Behaves exactly like VOWL_Disassociate.
  w.Disconnect(true);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_StopAuth(void) {
  ENTER("");
  // Succeeds without changing any state.
  return VOWL_ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// Profiles
// ---------------------------------------------------------------------------------------
int VOWL_ReadProfileList(WLANPROFILE* array, int* pCount) {
  ENTER(Fmt("%p, %d", (void*)array, pCount ? *pCount : -1));
  if (!pCount) return 0;
  // While the stored settings cannot be read, the profiles held are not what is stored (the
  // first state, or what was last read): the list is not given, and the answer says why.
  if (w.stateUnread) {
    *pCount = 0;
    return VOWL_ERROR_STORE_UNREAD;
  }
  // Three answers: a null array gets only the count; a short array gets the count with
  // VOWL_ERROR_BUFFER_TOO_SMALL; otherwise all profiles are copied in stored order.
  int n = (int)w.stored.profiles.size();
  if (!array) {
    *pCount = n;
    return VOWL_ERROR_SUCCESS;
  }
  if (*pCount < n) {
    *pCount = n;
    return VOWL_ERROR_BUFFER_TOO_SMALL;
  }
  for (int i = 0; i < n; ++i) array[i] = w.stored.profiles[i];
  *pCount = n;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ReadProfileData(WLANPROFILE* profile, const char* name128) {
  ENTER(Text(name128, 128));
  if (!profile || !name128) return 0;
  // The lookup is exact and case-sensitive. An unknown name leaves *profile untouched.
  WLANPROFILE* p = FindProfile(w, Text(name128, 128));
  if (!p) return VOWL_ERROR_NO_PROFILE;
  // The stored fields; the CCX word and the advanced mark stay as the caller set them.
  const CCX2_CONTROL ccx = profile->CCX2Control;
  const BOOL setAdvance = profile->bSetAdvance;
  *profile = *p;
  profile->CCX2Control = ccx;
  profile->bSetAdvance = setAdvance;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteProfile(const char* name128, const WLANPROFILE* profile) {
  ENTER(Text(name128, 128) + ", " + ProfileArgs(profile));
  if (!name128 || !profile) return 0;
  WLANPROFILE copy = *profile;
  // The copy is cleaned before storing: the name is forced to end in a terminator, the SSID length
  // is capped at 32 and the PSK length at 64.
  copy.strProfileName[sizeof copy.strProfileName - 1] = 0;
  if (copy.SSID.SsidLength > 32) copy.SSID.SsidLength = 32;
  if (copy.nPskKeyLen > 64) copy.nPskKeyLen = 64;
  // name128 picks the stored record. The record's own name field becomes its name, so giving a
  // different name there renames the profile.
  std::string oldName = Text(name128, 128), newName = Text(copy.strProfileName, 128);
  if (WLANPROFILE* p = FindProfile(w, oldName)) {
    *p = copy;
    // A rename carries the PAC list, the active profile name and the current link's profile name
    // along. The link name moves only when linkConnectMode is 0.
    vosim::RenamePacList(w.stored, oldName, newName);
    if (w.stored.activeProfile == oldName) w.stored.activeProfile = newName;
    if (w.linkConnectMode == 0 && w.linkProfile == oldName) w.linkProfile = newName;
  } else {
    // With no match, the record is appended under its own name field, not under name128.
    w.stored.profiles.push_back(copy);
  }
  if (!w.StoreChange()) return w.Refused(VOWL_ERROR_STORE_FULL);  // nothing changed
  return VOWL_ERROR_SUCCESS;
}

int VOWL_DeleteProfile(const char* name128, BOOL bConnectedWithoutProfile) {
  ENTER(Text(name128, 128));
  if (!name128) return 0;
  std::string name = Text(name128, 128);
  auto& v = w.stored.profiles;
  // Exact, case-sensitive match; only the first match is removed.
  auto it = std::find_if(v.begin(), v.end(), [&](const WLANPROFILE& p) {
    return Text(p.strProfileName, sizeof p.strProfileName) == name;
  });
  if (it == v.end()) return VOWL_ERROR_NO_PROFILE;
  v.erase(it);
  // Its PAC list is dropped, and the profile stops being active if it was.
  vosim::ForgetPacList(w.stored, name);
  if (w.stored.activeProfile == name) w.stored.activeProfile.clear();
  if (!w.StoreChange()) return w.Refused(0);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ReadActiveProfileName(char* name128) {
  ENTER("");
  if (!name128) return 0;
  // An empty active name leaves the buffer all zero.
  CopyText(name128, 128, w.stored.activeProfile);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_CopyProfileToCurrentSetting(const char* name128) {
  ENTER(Text(name128, 128));
  // A null name answers VOWL_ERROR_NO_PROFILE, the same as an unknown one. A known name only
  // becomes the active profile; nothing is connected.
  if (!name128 || !FindProfile(w, Text(name128, 128))) return VOWL_ERROR_NO_PROFILE;
  w.stored.activeProfile = Text(name128, 128);
  if (!w.StoreChange()) return w.Refused(VOWL_ERROR_STORE_FULL);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_CheckDuplicatedProfileName(const char* name128) {
  ENTER(Text(name128, 128));
  if (!name128) return 0;
  // The match ignores case, so "Home" is reported as existing when "home" is stored.
  return FindProfileAnyCase(w, Text(name128, 128)) ? VOWL_ERROR_PROFILE_EXIST : VOWL_ERROR_SUCCESS;
}

int VOWL_ResetToDefaultConnecctionSetting(void) {
  ENTER("");
  // Only the active name is cleared; stored profiles remain.
  w.stored.activeProfile.clear();
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_BackupStationSetting(void) {
  ENTER("");
  // Stores the current state as it stands, changing no field first.
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

}  // extern "C"
