// TFrameAdvancedWiFiDirect: the driver's Wi-Fi Direct events and the work that follows a
// connection (progress, address watch, connection sharing, warnings).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "Dump.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ProgressMsgForm.h"
#include "VoCommon.h"
#include "VoDebug.h"
#include "WiFiDirectSettingForm.h"

namespace {

// Event codes of the status record.
enum : uint8_t {
  EV_DISCOVERY_START = 1,
  EV_UPDATE_DISCOVERY = 2,
  EV_GO_NEGO_DONE = 3,
  EV_WPS_FAIL = 4,
  EV_WPS_DONE = 5,
  EV_GROUP_UPDATE = 6,
  EV_GEN_SEUDO_ADHOC_PROFILE = 7,
  EV_ENABLE_DHCP_SERVER = 8,
  EV_DISABLE_DHCP_SERVER = 9,
  EV_DISCONNECT = 10,
  EV_POPUP_SETTING_WINDOWS = 11,
  EV_PERSISTENT_CONNT_FAIL = 12,
  EV_DISPLAY_PIN = 13,
  EV_SWITCH_OPMODE_CONCURRENT = 14,
  EV_SWITCH_OPMODE_STA = 15,
  EV_NO_CROSSCONNECTION = 16,
  EV_SUPPORT_CROSSCONNECTION = 17,
  EV_SIGMA_IS_ON = 20,
  EV_ERROR_CODE = 21,
  EV_SUCCESS = 22,
};

// The payload after the event code: 1804 bytes.
constexpr size_t kPayloadBytes = sizeof(WIFIDIRECT_STATUS) - 4;
// The virtual Wi-Fi adapter whose connection is shared.
const char kVirtualWiFiPath[] = "{5D624F94-8850-40C3-A3FA-A4FD2080BAF3}\\VWIFIMP";

const uint8_t* Bytes(const WIFIDIRECT_STATUS& st) { return reinterpret_cast<const uint8_t*>(&st); }

uint32_t Read32(const WIFIDIRECT_STATUS& st, size_t at) {
  uint32_t v;
  memcpy(&v, Bytes(st) + at, 4);
  return v;
}

uint16_t Read16(const WIFIDIRECT_STATUS& st, size_t at) {
  uint16_t v;
  memcpy(&v, Bytes(st) + at, 2);
  return v;
}

// A length followed by its bytes, the length clamped to the field.
std::string Counted(const WIFIDIRECT_STATUS& st, size_t lengthAt, size_t bytesAt, size_t fieldBytes) {
  const size_t n = std::min<size_t>(Read32(st, lengthAt), fieldBytes);
  return std::string(reinterpret_cast<const char*>(Bytes(st) + bytesAt), n);
}

// The credential of a finished WPS run.
constexpr size_t kCredSsidLen = WFD_WPSDONE_CREDENTIAL, kCredSsid = WFD_WPSDONE_CREDENTIAL + 4,
                 kCredKeyLen = WFD_WPSDONE_CREDENTIAL + 48, kCredKey = WFD_WPSDONE_CREDENTIAL + 52;

std::string Dotted(const BYTE* ip) {
  char buf[20];
  snprintf(buf, sizeof buf, "%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
  return buf;
}

BOOL StoredWiFiDirectFlag(int* result) {
  BOOL flag = 0;
  *result = VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  return flag;
}

RECT MainWindowRect() {
  RECT r{0, 0, 0, 0};
  if (FormMain) {
    r.left = FormMain->GetLeft();
    r.top = FormMain->GetTop();
    r.right = r.left + FormMain->GetWidth();
    r.bottom = r.top + FormMain->GetHeight();
  }
  return r;
}

// Places the settings wizard beside the main window.
void PlaceWizard(TFormWiFiDirectSetting* wizard) {
  RECT popup{0, 0, wizard->GetWidth(), wizard->GetHeight()};
  PlacePopupWindow(MainWindowRect(), popup);
  wizard->SetLeft(popup.left);
  wizard->SetTop(popup.top);
}

void StartDhcpThread() { _beginthread(EnableDHCPThread, 0, nullptr); }

}  // namespace

void TFrameAdvancedWiFiDirect::ConnectEventHandlers() {
  TimerPopMsg->OnTimer = [this](TObject* s) { TimerPopMsgTimer(s); };
  TimerCheckICS->OnTimer = [this](TObject* s) { TimerCheckICSTimer(s); };
  TimerCheckConnectStatus->OnTimer = [this](TObject* s) { TimerCheckConnectStatusTimer(s); };
  BtnWPSConnect->OnClick = [this](TObject* s) { BtnWPSConnectClick(s); };
  BtnSetGOKey->OnClick = [this](TObject* s) { BtnSetGOKeyClick(s); };
}

// ---------------------------------------------------------------------------------------
// The dispatcher
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::GetWiFiDirectWpseStatus() {
  // The driver holds its next event back until this returns: what its handlers have to tell
  // waits until then (the warning of an error event and the pages of a connection or PIN
  // request are the only windows that open here).
  TBoxFreeSection noBoxes;
  WIFIDIRECT_STATUS st;
  memset(&st, 0, sizeof st);
  const int r = VOWLAPI.VOWL_QueryWifiDirectStatus(&st);
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(3, "[Stelvon] VOWL_QueryWifiDirectStatus = %d\n", r);
    DebugPrint(3, "[Stelvon] nothing to dispatch\n");
    return;
  }
  m_WiFiDirectStatus = st;
  const uint8_t code = st.WifiDirectStatus;
  DebugPrint(3, "[Stelvon] Wi-Fi Direct event %u\n", (unsigned)code);
  switch (code) {
    case EV_DISCOVERY_START:
      break;
    case EV_WPS_FAIL:
      GroupFormed();
      EndPinRequestOfFailedConnection();
      break;
    case EV_UPDATE_DISCOVERY:
      UpdateTopologyData();
      EndRequestsOfDevicesGone();
      break;
    case EV_GROUP_UPDATE:
      UpdateTopologyData();
      GroupFormed();
      EndRequestsThatCannotComplete();  // a PIN asker left out of this device's group, a device in it
      break;
    case EV_GO_NEGO_DONE:
      TriggerWPS();
      break;
    case EV_WPS_DONE: {
      m_bGroupForming = true;
      m_GroupFormingSince = GetTickCount();
      EndPinRequest();
      memset(m_NegotiatedPeerMac, 0, sizeof m_NegotiatedPeerMac);  // that negotiation's WPS run is over
      ConnectWiFiDirectCredential();
      const uint8_t rule = Bytes(m_WiFiDirectStatus)[WFD_WPSDONE_MYRULE];
      m_ulMyRule = rule;
      MyDeviceData.nRule = rule;
      m_strMykey = Counted(m_WiFiDirectStatus, kCredKeyLen, kCredKey, 64);
      ShowMyInfo();
      break;
    }
    case EV_GEN_SEUDO_ADHOC_PROFILE:
      GenerateSeudoWiFiDirectProfile();
      break;
    case EV_ENABLE_DHCP_SERVER:
      StartDhcpThread();
      break;
    case EV_DISABLE_DHCP_SERVER:
      if (VOWLAPI.VOWL_DetectUserAdmin()) VOWLAPI.VOWL_DisableDhcpServer();
      break;
    case EV_DISCONNECT: {
      GroupFormed();
      int read = 0;
      const BOOL flag = StoredWiFiDirectFlag(&read);
      if ((read == VOWL_ERROR_SUCCESS && flag) || VOWLAPI.bWiFiDirectSigmaTest) {
        StartWiFiDirectProgress(FALSE, 0);
        if (VOWLAPI.VOWL_GetWinOS() < 10) {
          VOWLAPI.VOWL_SetAuthMode(0);
          VOWLAPI.VOWL_Disassociate();
        } else {
          const int mode = VOWLAPI.VOWL_QueryOPMode();
          if (mode == 0 || VOWLAPI.bWiFiDirectSigmaTest) {
            VOWLAPI.VOWL_WlanDisconnect();
            VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
          } else {
            DebugPrint(3, "[Stelvon] disconnect event in operation mode %d: the link stays\n", mode);
          }
        }
      } else {
        DebugPrint(3, "[Stelvon] disconnect event while Wi-Fi Direct is not stored on\n");
      }
      FollowDriverState();  // the driver may have switched Wi-Fi Direct off with the group
      break;
    }
    case EV_POPUP_SETTING_WINDOWS:
      PopMsgAndInitSetting();
      break;
    case EV_PERSISTENT_CONNT_FAIL:
      VOWLAPI.VOWL_DeleteWifiDirectWpsePerstEntry(m_WiFiDirectStatus.u.raw);
      break;
    case EV_DISPLAY_PIN:
      OnDisplayPIN();
      break;
    case EV_SWITCH_OPMODE_CONCURRENT:
    case EV_SWITCH_OPMODE_STA:
      if (FormMain) FormMain->ActionForSigma(code);
      break;
    case EV_NO_CROSSCONNECTION:
      RunRaZizaToControlICS(0);
      break;
    case EV_SUPPORT_CROSSCONNECTION:
      RunRaZizaToControlICS(1);
      break;
    case EV_SIGMA_IS_ON:
      VOWLAPI.bWiFiDirectSigmaTest = 1;
      break;
    case EV_ERROR_CODE: {
      GroupFormed();
      EndPinRequestOfFailedConnection();
      int read = 0;
      const BOOL flag = StoredWiFiDirectFlag(&read);
      if (read == VOWL_ERROR_SUCCESS && flag && !VOWLAPI.bWiFiDirectSigmaTest) {
        StartWiFiDirectProgress(FALSE, 0);
        ShowWiFiDirectWarning(Read32(m_WiFiDirectStatus, WFD_ERROR_CODE));
      } else {
        DebugPrint(3, "[Stelvon] error event %u not shown\n", (unsigned)Read32(m_WiFiDirectStatus, WFD_ERROR_CODE));
      }
      break;
    }
    case EV_SUCCESS: {
      if (FormProgressMsg && FormProgressMsg->GetVisible()) {
        FormProgressMsg->m_bSuccess = 1;
        break;
      }
      // A box held back (the settings window or a modal window is open) follows its
      // connection: made now, it opens no more.  A box for a device known to be elsewhere
      // waits for its own connection.
      static const BYTE none[6] = {};
      if (TimerShowProgressBar->GetEnabled() && (memcmp(m_ProgressPeerMac, none, 6) == 0 || ProgressPeerJoined()))
        DropHeldProgress("its connection has been made");
      break;
    }
    default:
      DebugPrint(3, "[Stelvon] Unknown status\n");
      break;
  }
}

void TFrameAdvancedWiFiDirect::TriggerWPS() {
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    VOWLAPI.VOWL_SetAuthMode(0);
    VOWLAPI.VOWL_StopAuth();
    VOWLAPI.VOWL_Disassociate();
  }
  const WIFIDIRECT_STATUS& st = m_WiFiDirectStatus;
  WPS_MODE mode;
  memset(&mode, 0, sizeof mode);
  mode.WpsMode = Read32(st, WFD_GONEGO_WPSMETHOD);
  if (mode.WpsMode == WIFI_DIRECT_WPSE_PIN_MODE_DEFAULT || mode.WpsMode == WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC ||
      mode.WpsMode == WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC)
    memcpy(mode.PIN, Bytes(st) + WFD_GONEGO_PIN, sizeof mode.PIN);
  mode.WpsSSID.SsidLength = std::min<uint32_t>(Read32(st, WFD_GONEGO_SSID), 32);
  memcpy(mode.WpsSSID.Ssid, Bytes(st) + WFD_GONEGO_SSID + 4, mode.WpsSSID.SsidLength);
  memcpy(mode.Bssid, Bytes(st) + WFD_GONEGO_PEERMAC, 6);
  memcpy(m_NegotiatedPeerMac, mode.Bssid, 6);  // the device whose WPS run follows
  ULONG channel = 0;
  VOWLAPI.VOWL_QueryWPSAPChannel(&channel);
  mode.Channel = static_cast<UCHAR>(channel & 0xFF);
  mode.ConfigMode = Bytes(st)[WFD_GONEGO_RULE] == 1 ? 2 : 1;
  DumpWPSMode(&mode);
  const int r = VOWLAPI.VOWL_SetWPSMode(mode);
  DebugPrint(3, "[Stelvon] TriggerWPS: VOWL_SetWPSMode = %d\n", r);
}

void TFrameAdvancedWiFiDirect::ConnectWiFiDirectCredential() {
  const WIFIDIRECT_STATUS& st = m_WiFiDirectStatus;
  const std::string ssid = Counted(st, kCredSsidLen, kCredSsid, 32);
  const std::string key = Counted(st, kCredKeyLen, kCredKey, 64);
  char name[128];
  memset(name, 0, sizeof name);
  if (VOWLAPI.VOWL_ReadActiveWifiDirectWpseProfileName(name) == VOWL_ERROR_SUCCESS && name[0]) {
    name[sizeof name - 1] = 0;  // the name handed back is used as a terminated text
    WIFIDIRECT_WPSE_PROFILE profile;
    memset(&profile, 0, sizeof profile);
    const int r = VOWLAPI.VOWL_ReadWifiDirectWpseProfile(&profile, name);
    DebugPrint(3, "[Stelvon] VOWL_ReadWifiDirectWpseProfile(%s) = %d\n", name, r);
    profile.ProfileName[sizeof profile.ProfileName - 1] = 0;
    ULONG channel = 0;
    VOWLAPI.VOWL_QueryWPSAPChannel(&channel);
    profile.ulOperatingChannel = channel;
    memset(&profile.SSID, 0, sizeof profile.SSID);
    profile.SSID.SsidLength = static_cast<ULONG>(ssid.size());
    memcpy(profile.SSID.Ssid, ssid.data(), ssid.size());
    memset(profile.Key, 0, sizeof profile.Key);
    profile.KeyLength = static_cast<ULONG>(key.size());
    memcpy(profile.Key, key.data(), key.size());
    m_strMykey = key;
    const int w = VOWLAPI.VOWL_WriteWifiDirectWpseProfile(&profile, profile.ProfileName);
    DebugPrint(3, "[Stelvon] VOWL_WriteWifiDirectWpseProfile = %d\n", w);
  }
  // The queue copies the whole payload: the next event may overwrite the page's record.
  static_assert(kPayloadBytes == 1804, "the payload after the event code");
  ACTION_ITEM item{actionTypeWiFiDirectProfile, m_WiFiDirectStatus.u.raw};
  if (FormMain && FormMain->InsertAction(item)) {
    m_strMySSID = ssid;
  } else {
    DebugPrint(1, "[Stelvon] the Wi-Fi Direct connection was not run at once\n");
  }
  if (!TimerCheckConnectStatus->GetEnabled()) TimerCheckConnectStatus->SetEnabled(true);
}

void TFrameAdvancedWiFiDirect::GenerateSeudoWiFiDirectProfile() {
  const WIFIDIRECT_STATUS& st = m_WiFiDirectStatus;
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  const std::string ssid = Counted(st, WFD_ADHOC_SSID, WFD_ADHOC_SSID + 4, 32);
  p.SSID.SsidLength = static_cast<ULONG>(ssid.size());
  memcpy(p.SSID.Ssid, ssid.data(), ssid.size());
  // The profile's name is the SSID, always terminated inside its field.
  memcpy(p.strProfileName, ssid.data(), std::min(ssid.size(), sizeof p.strProfileName - 1));
  p.lFreq = VOWLAPI.VOWL_ChannelToFrequency(Bytes(st)[WFD_ADHOC_CHANNEL]);
  p.enumNetworkType = 0;
  p.enumAuthenMode = 0;
  p.enumEncryStatus = 1;
  p.enumPreamType = 2;
  p.lRtsThre = 2347;
  p.lFragThre = 2346;
  p.enumTunnel = 26;
  p.enumProvisioningTunnel = 26;
  if (!FormMain || !FormMain->InsertAction(ACTION_ITEM{actionTypeProfile, &p}))
    DebugPrint(1, "[Stelvon] the pseudo ad hoc profile was not run at once\n");
}

// ---------------------------------------------------------------------------------------
// Connection requests and PIN display
// ---------------------------------------------------------------------------------------
namespace {

// The device a request (event 11 or 13) names: its name, address and WPS methods.
_DEVICE_ENTRY RequestAsker(const WIFIDIRECT_STATUS& st) {
  _DEVICE_ENTRY asker{};
  asker.ulStringLen = std::min<uint32_t>(Read32(st, WFD_CONNREQ_NAMELEN), WIFIDIRECT_NAME_BYTES);
  memcpy(asker.chDeviceName, Bytes(st) + WFD_CONNREQ_NAME, asker.ulStringLen);
  memcpy(asker.MacAddr, Bytes(st) + WFD_CONNREQ_MAC, 6);
  asker.ConfigMethod = Read16(st, WFD_CONNREQ_CONFIGMETHOD);
  return asker;
}

// An all-zero address: a request that names no device.
bool KnownAddress(const BYTE* mac) {
  static const BYTE none[6] = {};
  return memcmp(mac, none, 6) != 0;
}

// Two requests come from one device only when both name it: two requests that name none
// are two requests.
bool SameAddress(const BYTE* a, const BYTE* b) { return KnownAddress(a) && KnownAddress(b) && memcmp(a, b, 6) == 0; }

bool SameDevice(const _DEVICE_ENTRY& a, const _DEVICE_ENTRY& b) { return SameAddress(a.MacAddr, b.MacAddr); }

std::string NameOf(const _DEVICE_ENTRY& d) { return WifiDirectName(d.chDeviceName, d.ulStringLen); }

}  // namespace

void TFrameAdvancedWiFiDirect::PopMsgAndInitSetting() {
  // The requester has a place of its own: the device selected on the map may change before
  // the connect page opens (a click on the map while the wizard closes).
  const _DEVICE_ENTRY asker = RequestAsker(m_WiFiDirectStatus);
  const std::string mac = FormatMacDashes(asker.MacAddr);
  if (m_nPopWiFiDirectSettingWindows != 0 && m_strConnectMac == mac) {
    DebugPrint(3, "[Stelvon] PopMsgAndInitSetting: request from %s again\n", mac.c_str());
    DebugPrint(3, "[Stelvon] PopMsgAndInitSetting: %d seconds left\n", m_nPopWiFiDirectSettingWindows);
    return;
  }
  TimerPopMsg->SetEnabled(false);
  m_strConnectMac = mac;
  m_nPopWiFiDirectSettingWindows = 15;  // the balloon's 15 s
  TimerPopMsg->SetEnabled(true);
  // The balloon names the device whose page is on the screen: this one's when its page opens
  // now, else it says that this device waits its turn (its page's balloon follows then).
  const TQueued queued = QueueRequestPage(asker, false);
  if (queued != NoPage) ShowRequestBalloon(asker, queued != OpensNow);
}

void TFrameAdvancedWiFiDirect::ShowRequestBalloon(const _DEVICE_ENTRY& asker, bool waits) {
  const CUISTR& t = MainTexts();
  const std::string name = NameOf(asker);
  // "%sn" is the text's line break; the name goes in last and is never scanned again.
  const std::string text =
      waits ? name + " also asks to connect to this computer. Its request waits its turn: its page opens once the "
                     "request on the screen has been answered."
            : ReplaceNoCase(ReplaceNoCase(t.STR_TRAY_WIFIDIRECT_CONNECT_REQ, "%sn", "\n"), "%s", name);
  NOTIFYICONDATAA balloon;
  memset(&balloon, 0, sizeof balloon);
  const std::string info = CutAtCharBoundary(text, sizeof balloon.szInfo - 1);
  const std::string title = CutAtCharBoundary(t.STR_TRAY_WIFIDIRECT_MSG_TITLE, sizeof balloon.szInfoTitle - 1);
  memcpy(balloon.szInfo, info.data(), info.size());
  memcpy(balloon.szInfoTitle, title.data(), title.size());
  balloon.uTimeout = 15000;
  const BOOL shown = FormMain ? FormMain->PopUpMsgTrayIcon(&balloon) : 0;
  DebugPrint(3, "[Stelvon] PopUpMsgTrayIcon = %d, last error %u\n", shown, (unsigned)GetLastError());
}

bool TFrameAdvancedWiFiDirect::RequestPageShown() const {
  const TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  return wizard && wizard->GetVisible() &&
         (wizard->m_enumActionTpye == ACTION_GET_CONNECT_REQUEST || wizard->m_enumActionTpye == ACTION_DISPLAY_PIN);
}

std::shared_ptr<TWiFiDirectRequest> TFrameAdvancedWiFiDirect::ShownRequest() const {
  if (!RequestPageShown() || !m_ShownRequest || m_ShownRequest->state != TWiFiDirectRequest::Shown) return nullptr;
  const bool pinPage = FormWiFiDirectSetting->m_enumActionTpye == ACTION_DISPLAY_PIN;
  return m_ShownRequest->pin == pinPage ? m_ShownRequest : nullptr;
}

TFrameAdvancedWiFiDirect::TQueued TFrameAdvancedWiFiDirect::QueueRequestPage(const _DEVICE_ENTRY& asker, bool pin) {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard) return NoPage;
  const std::string name = NameOf(asker);
  if (KnownAddress(asker.MacAddr) && LinkedToMe(asker.MacAddr)) {
    DebugPrint(3, "[Stelvon] %s is in this device's group already: no page for its request\n", name.c_str());
    return NoPage;
  }
  for (const auto& r : m_RequestsInLine)
    if (SameDevice(r->device, asker) && r->pin == pin) {
      DebugPrint(3, "[Stelvon] the request of %s is already in line\n", name.c_str());
      return AlreadyAsked;
    }
  if (const auto shown = ShownRequest(); shown && SameDevice(shown->device, asker) && shown->pin == pin) {
    // The device asks again while its page is open: the PIN shown stays the one to type.
    DebugPrint(3, "[Stelvon] %s asks again; its page is open\n", name.c_str());
    if (pin) wizard->FrameWiFiDirectSettingWPS->AnnounceDisplayPin(wizard->FrameWiFiDirectSettingWPS->m_ulPin);
    return OpensNow;
  }
  auto request = std::make_shared<TWiFiDirectRequest>();
  request->device = asker;
  request->pin = pin;
  request->askedAt = GetTickCount();
  const bool first = m_RequestsInLine.empty() && !RequestPageShown();
  m_RequestsInLine.push_back(request);
  if (wizard->GetVisible() && !RequestPageShown()) {
    // The user's own page gives way; a modal run ends only after this event's handling, and
    // the request's page opens once it has.
    DebugPrint(3, "[Stelvon] the settings window closes for the request of %s\n", name.c_str());
    wizard->Close();
  }
  // The page waits for the user: it opens from the message loop once this event has been
  // handled, so the driver's next events (another peer's answer, WPS done) reach the program
  // while it is open.
  AskToOpen(request);
  TimerPopMsg->SetEnabled(true);  // watches the line while it is not empty
  if (!first) {
    request->waited = true;
    DebugPrint(3, "[Stelvon] the page for %s waits (%zu in line)\n", name.c_str(), m_RequestsInLine.size());
    ShowRequestsOnPage();  // the page on the screen says that a request waits
  }
  return first ? OpensNow : WaitsItsTurn;
}

bool TFrameAdvancedWiFiDirect::GroupForming() const {
  // Bounded: a group whose report never comes holds no page back for long.
  return m_bGroupForming && GetTickCount() - m_GroupFormingSince < 5000;
}

void TFrameAdvancedWiFiDirect::GroupFormed() {
  if (!m_bGroupForming) return;
  m_bGroupForming = false;
  Application->OpeningsMayBeReady();  // a PIN page held back may open now
}

bool TFrameAdvancedWiFiDirect::AskToOpen(const std::shared_ptr<TWiFiDirectRequest>& request) {
  // Its page opens once no settings window is open and every request before it has ended
  // (and, as every such opening, not over a modal window that waits for the user: a box
  // telling that the request before it ended is answered first).
  const bool asked = Application->OpenWhenLoopFree(
      request.get(), [this, request] { OpenRequestPage(request); },
      [this, request] {
        const TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
        return wizard && !wizard->GetVisible() && !m_RequestsInLine.empty() && m_RequestsInLine.front() == request &&
               !(request->pin && GroupForming());
      });
  if (!asked) DebugPrint(1, "[Stelvon] the request page cannot be posted; it is asked for again at the next tick\n");
  return asked;
}

void TFrameAdvancedWiFiDirect::OpenRequestPage(const std::shared_ptr<TWiFiDirectRequest>& request) {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard || request->state != TWiFiDirectRequest::Waiting) return;
  const auto at = std::find(m_RequestsInLine.begin(), m_RequestsInLine.end(), request);
  if (at == m_RequestsInLine.end()) return;
  m_RequestsInLine.erase(at);
  if (KnownAddress(request->device.MacAddr) && LinkedToMe(request->device.MacAddr)) {
    // Its device joined this device's group while the request waited: nothing to answer.
    DebugPrint(3, "[Stelvon] %s is in this device's group already: its request ends without a page\n",
               NameOf(request->device).c_str());
    request->state = TWiFiDirectRequest::Ended;
    ShowRequestsOnPage();
    return;
  }
  if (PinAskerShutOut(*request)) {
    // Its turn came while this device is in a group without its device: no PIN is shown (the
    // adapter would refuse it), and the request ends with the one word that tells why.
    DebugPrint(3, "[Stelvon] %s's PIN request's turn came during a group without it\n", NameOf(request->device).c_str());
    EndRequest(request, ShutOutWord(*request));
    return;
  }
  DebugPrint(3, "[Stelvon] the page of %s's request opens, %u ms after it came\n", NameOf(request->device).c_str(),
             (unsigned)(GetTickCount() - request->askedAt));
  request->state = TWiFiDirectRequest::Shown;
  m_ShownRequest = request;
  TimerPopMsg->SetEnabled(true);  // bounds the page while it is open
  if (request->pin) {
    m_PinAsker = request->device;
    ShowDisplayPinPage();
    return;
  }
  // The page is filled from its own request, and the balloon names the device on the screen.
  m_RequestDeviceEntry = request->device;
  if (request->waited) ShowRequestBalloon(request->device, false);
  OnPopupConnectSetting();
  request->state = TWiFiDirectRequest::Ended;  // answered, declined or timed out
}

void TFrameAdvancedWiFiDirect::EndRequest(const std::shared_ptr<TWiFiDirectRequest>& request, const std::string& word) {
  if (!request || request->state == TWiFiDirectRequest::Ended) return;
  const bool shown = ShownRequest() == request;
  const bool waiting = request->state == TWiFiDirectRequest::Waiting;
  request->state = TWiFiDirectRequest::Ended;
  if (waiting) {
    Application->CancelOpening(request.get());
    m_RequestsInLine.erase(std::remove(m_RequestsInLine.begin(), m_RequestsInLine.end(), request),
                           m_RequestsInLine.end());
    Application->OpeningsMayBeReady();  // the next one may be first now
    ShowRequestsOnPage();
  }
  // The page closes first (a PIN page withdraws its PIN as it goes), then the box tells why:
  // never over the page of a request that has ended.
  if (shown && FormWiFiDirectSetting) FormWiFiDirectSetting->BtnWiFiDirectCancelClick(nullptr);
  if (!word.empty()) {
    DebugPrint(3, "[Stelvon] %s\n", word.c_str());
    PostMessageBox(word);
  }
}

bool TFrameAdvancedWiFiDirect::LinkedToMe(const BYTE* mac) const {
  for (const auto& e : m_vecTopology) {
    if (!e.Device.bConnectToMe) continue;
    if (SameAddress(e.Device.MacAddr, mac)) return true;
    // The members of the group this device is a client of are in its group too.
    for (const auto& m : e.vecSubDeviceList)
      if (SameAddress(m.MacAddr, mac)) return true;
  }
  return false;
}

void TFrameAdvancedWiFiDirect::EndRequestsThatCannotComplete() {
  // A request whose device is in this device's group already has nothing left to answer: its
  // page closes (or never opens), without a word.
  const std::vector<std::shared_ptr<TWiFiDirectRequest>> waiting(m_RequestsInLine.begin(), m_RequestsInLine.end());
  for (const auto& r : waiting)
    if (KnownAddress(r->device.MacAddr) && LinkedToMe(r->device.MacAddr)) {
      DebugPrint(3, "[Stelvon] %s joined this device's group: its waiting request ends\n", NameOf(r->device).c_str());
      EndRequest(r, "");
    }
  if (const auto shown = ShownRequest(); shown && KnownAddress(shown->device.MacAddr) && LinkedToMe(shown->device.MacAddr)) {
    DebugPrint(3, "[Stelvon] %s is in this device's group: its page closes\n", NameOf(shown->device).c_str());
    shown->connected = true;  // a PIN shown did its work, or is no longer needed
    EndRequest(shown, "");
  }
  const auto shown = ShownRequest();
  if (shown && PinAskerShutOut(*shown)) EndRequest(shown, ShutOutWord(*shown));
}

bool TFrameAdvancedWiFiDirect::PinAskerShutOut(const TWiFiDirectRequest& request) const {
  if (!request.pin || !KnownAddress(request.device.MacAddr)) return false;
  // The device that asked for the PIN negotiates once its user has typed it; the driver turns
  // it away while this device is in a group (it asks again once this device is free).
  const bool inGroup = (MyDeviceData.EntryStatus & ENTRYSTATUS_INGROUP) != 0 || m_nNumOfMyGroup > 1;
  if (!inGroup) return false;
  for (const auto& e : m_vecTopology)
    if (e.Device.bConnectToMe && SameAddress(e.Device.MacAddr, request.device.MacAddr)) return false;
  return true;
}

std::string TFrameAdvancedWiFiDirect::ShutOutWord(const TWiFiDirectRequest& request) {
  return NameOf(request.device) +
         " cannot connect while this device is in a group without it: its PIN request has ended. It can ask again "
         "once this device has left the group.";
}

void TFrameAdvancedWiFiDirect::EndRequestsOfDevicesGone() {
  // The discovery lists the devices around, each where it is (a group's members after their
  // owner); this device's own group is left out of it.
  const WIFIDIRECT_STATUS& st = m_WiFiDirectStatus;
  const size_t total = std::min<size_t>(st.u.Discovery.chTotalNumber, WIFIDIRECT_MAX_DISCOVERY);
  auto around = [&](const BYTE* mac) {
    for (size_t i = 0; i < total; ++i)
      if (SameAddress(st.u.Discovery.Entry[i].chMacAddr, mac)) return true;
    return LinkedToMe(mac);
  };
  std::vector<std::shared_ptr<TWiFiDirectRequest>> requests(m_RequestsInLine.begin(), m_RequestsInLine.end());
  if (const auto shown = ShownRequest()) requests.insert(requests.begin(), shown);
  for (const auto& r : requests) {
    if (!KnownAddress(r->device.MacAddr) || around(r->device.MacAddr)) continue;
    const std::string name = NameOf(r->device);
    EndRequest(r, (name.empty() ? std::string("The device that asked") : name) +
                      " is no longer in reach: its request has ended.");
  }
}

void TFrameAdvancedWiFiDirect::RequestPageHidden() {
  const auto r = m_ShownRequest;
  if (!r || !r->pin || r->state == TWiFiDirectRequest::Waiting) return;
  // Declined (the page closed), timed out, ended for its device: the PIN it showed goes.
  if (!r->connected && !r->withdrawn) WithdrawPin(*r);
  r->state = TWiFiDirectRequest::Ended;
}

void TFrameAdvancedWiFiDirect::WithdrawPin(TWiFiDirectRequest& request) {
  // A display-PIN command without a PIN: the adapter shows none any more (for the device
  // named, else for every device), so no device joins with the PIN of a request that ended.
  request.withdrawn = true;
  if (!VOWLAPI.VOWL_SetWifiDirectWpseConfig) return;  // no library (any more): nothing is shown
  auto cmd = WifiDirectCommand(CONFIG_MODE_SET_GO_WPS);
  cmd.WpsMethod = WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC;
  if (KnownAddress(request.device.MacAddr)) {
    cmd.nNumOfMacAddr = 1;
    memcpy(cmd.MacAddrList[0], request.device.MacAddr, 6);
  }
  DebugPrint(3, "[Stelvon] the PIN shown for %s is withdrawn\n", NameOf(request.device).c_str());
  // Nothing to tell the user: the request has ended either way (Wi-Fi Direct off, say).
  SendWiFiDirectCommand(cmd, "TFrameAdvancedWiFiDirect::WithdrawPin", "");
}

void TFrameAdvancedWiFiDirect::RequestTimedOut() {
  const auto shown = ShownRequest();
  if (!shown) {
    if (FormWiFiDirectSetting) FormWiFiDirectSetting->BtnWiFiDirectCancelClick(nullptr);
    return;
  }
  const std::string name = NameOf(shown->device);
  const std::string who = name.empty() ? std::string("The device that asked") : name;
  EndRequest(shown, shown->pin ? who + " did not connect with the PIN shown in time: its request has ended."
                               : "The request of " + (name.empty() ? std::string("the other device") : name) +
                                     " was not answered in time: it has ended.");
}

void TFrameAdvancedWiFiDirect::ShowRequestsOnPage() {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard) return;
  wizard->m_nRequestsWaiting = m_RequestsInLine.size();
  if (RequestPageShown()) wizard->FrameWiFiDirectSettingWPS->ShowRequester();
}

void TFrameAdvancedWiFiDirect::TimerPopMsgTimer(TObject*) {
  if (m_nPopWiFiDirectSettingWindows > 0) --m_nPopWiFiDirectSettingWindows;
  if (m_bGroupForming && !GroupForming()) GroupFormed();  // its report did not come
  EndRequestsThatCannotComplete();
  // An opening that could not be asked for is asked again.
  for (const auto& r : m_RequestsInLine)
    if (!Application->OpeningWaits(r.get())) AskToOpen(r);
  if (m_nPopWiFiDirectSettingWindows <= 0 && m_RequestsInLine.empty() && !RequestPageShown()) {
    m_nPopWiFiDirectSettingWindows = 0;
    TimerPopMsg->SetEnabled(false);
  }
  DebugPrint(4, "[Stelvon] TimerPopMsgTimer: %d, %zu in line\n", m_nPopWiFiDirectSettingWindows, m_RequestsInLine.size());
}

void TFrameAdvancedWiFiDirect::OnDisplayPIN() {
  // The request may name the asking device as a connection request does (its name and
  // length); a request that names none leaves the page without a name.  One that waits its
  // turn is told, as a connection request that waits is.
  const _DEVICE_ENTRY asker = RequestAsker(m_WiFiDirectStatus);
  if (QueueRequestPage(asker, true) == WaitsItsTurn) ShowRequestBalloon(asker, true);
}

void TFrameAdvancedWiFiDirect::ShowDisplayPinPage() {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard) return;
  if (wizard->GetVisible()) {
    DebugPrint(1, "[Stelvon] OnDisplayPIN: the Wi-Fi Direct settings window is still open\n");
    return;
  }
  wizard->m_strAsker = NameOf(m_PinAsker);
  memcpy(wizard->m_AskerMac, m_PinAsker.MacAddr, 6);
  wizard->m_nRequestsWaiting = m_RequestsInLine.size();
  wizard->m_enumActionTpye = ACTION_DISPLAY_PIN;
  PlaceWizard(wizard);
  wizard->Show();
}

void TFrameAdvancedWiFiDirect::EndPinRequest() {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard || !wizard->GetVisible() || wizard->m_enumActionTpye != ACTION_DISPLAY_PIN) return;
  // Devices are told apart only where both are known: a request that named no device (or WPS
  // without a negotiation seen) is ended by the next WPS run.
  if (KnownAddress(m_NegotiatedPeerMac) && KnownAddress(m_PinAsker.MacAddr) &&
      !SameAddress(m_NegotiatedPeerMac, m_PinAsker.MacAddr)) {
    DebugPrint(3, "[Stelvon] WPS done with another device: the PIN page of %s stays\n", wizard->m_strAsker.c_str());
    return;
  }
  // The PIN did its work: the device that asked for it has made its connection.
  DebugPrint(3, "[Stelvon] the PIN request of %s has ended\n", wizard->m_strAsker.c_str());
  if (const auto shown = ShownRequest()) {
    shown->connected = true;
    shown->state = TWiFiDirectRequest::Ended;
  }
  wizard->Close();
}

void TFrameAdvancedWiFiDirect::EndPinRequestOfFailedConnection() {
  const auto shown = ShownRequest();
  if (!shown || !shown->pin) return;
  if (KnownAddress(m_NegotiatedPeerMac)) {
    if (!SameAddress(m_NegotiatedPeerMac, shown->device.MacAddr)) return;  // another device's
  } else if (TimerShowProgressBar->GetEnabled() || (FormProgressMsg && FormProgressMsg->GetVisible())) {
    return;  // no device named: the failure may be the user's own connection's
  }
  // What failed is told on its own (the error's warning); the page and its PIN go with it.
  DebugPrint(3, "[Stelvon] the connection of %s failed: its PIN request ends\n", NameOf(shown->device).c_str());
  memset(m_NegotiatedPeerMac, 0, sizeof m_NegotiatedPeerMac);
  EndRequest(shown, "");
}

void TFrameAdvancedWiFiDirect::OnPopupConnectSetting() {
  DebugPrint(3, "[Stelvon] OnPopupConnectSetting: %s\n", NameOf(m_RequestDeviceEntry).c_str());
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard) return;
  if (wizard->GetVisible()) {
    DebugPrint(1, "[Stelvon] OnPopupConnectSetting: the Wi-Fi Direct settings window is already open\n");
    return;
  }
  wizard->m_enumActionTpye = ACTION_GET_CONNECT_REQUEST;
  wizard->m_nRequestsWaiting = m_RequestsInLine.size();
  PlaceWizard(wizard);
  const _DEVICE_ENTRY asker = m_RequestDeviceEntry;
  wizard->ShowModal();
  if (m_bOK) {
    m_strProgressMsg = MainTexts().STR_WIFIDIRECT_CONNECT_WAIT;
    StartWiFiDirectProgress(TRUE, 50000, asker.MacAddr);  // the box follows this device's connection
  }
}

// ---------------------------------------------------------------------------------------
// Warnings
// ---------------------------------------------------------------------------------------
std::string TFrameAdvancedWiFiDirect::WiFiDirectWarningText(uint32_t code) const {
  const CUISTR& t = MainTexts();
  char buf[48];
  switch (code) {
    case 1:
      return t.STR_MSG_ERRCODE_BOTHINTENT15;
    case 2:
      return ReplaceNoCase(t.STR_MSG_ERRCODE_CHANNELDISMATCH, "%s",
                           std::to_string(Read32(m_WiFiDirectStatus, WFD_ERROR_PARAM)));
    case 3:
      return t.STR_MSG_ERRCODE_WPSNACK;
    case 4:
      return t.STR_MSG_ERRCODE_CANTFIND;
    case 5: {
      const uint16_t method = Read16(m_WiFiDirectStatus, WFD_ERROR_CONFIGMETHOD);
      const uint32_t map = static_cast<uint32_t>(VOWLAPI.VOWL_ConvertWpsConfigMethodToWpsCapabilityMap(method, 0));
      std::string name;
      if (map & WIFI_DIRECT_WPSE_PBC_MODE) {
        name = t.STR_PBC;
      } else if (map & WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC) {
        name = t.STR_WPS_TYPE_REGPIN;
      } else if (map & WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC) {
        name = t.STR_WPS_TYPE_USERPIN;
      } else {
        snprintf(buf, sizeof buf, "0x%x", (unsigned)method);
        name = buf;
      }
      return ReplaceNoCase(t.STR_MSG_ERRCODE_NOCONFIGMETHOD, "%s", name);
    }
    case 6:
      return t.STR_MSG_ERRCODE_ERRCODE_REACHLIMIT;
    case 7:
      return t.STR_MSG_ERRCODE_ERRCODE_REJECTBYUSER;
    case 8:
      return t.STR_MSG_ERRCODE_CHANNELCONFLICT;
    default:
      snprintf(buf, sizeof buf, "Wi-Fi Direct Error Code : 0x%x", (unsigned)code);
      return buf;
  }
}

void TFrameAdvancedWiFiDirect::ShowWiFiDirectWarning(uint32_t code) { ShowMessageBox(WiFiDirectWarningText(code), 0); }

// ---------------------------------------------------------------------------------------
// Connection sharing
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::RunRaZizaToControlICS(BOOL bEnable) {
  const ADAPTER_INFO& a = VOWLAPI.AdapterInfo;
  const std::string hwid(a.chHardwareID, strnlen(a.chHardwareID, sizeof a.chHardwareID));
  if (hwid.find_first_of("\r\n") == std::string::npos)
    WriteINIStr("WANcomboBox", "HWIDForWAN", hwid, "", "Nadirel.ini");
  else
    DebugPrint(1, "[Stelvon] the adapter's hardware ID cannot be stored as one ini value\n");
  VOWLAPI.VOWL_DisableDhcpServer();
  m_bEnableICSEvent = bEnable ? 1 : 0;
  const std::string word = m_bEnableICSEvent ? "ON" : "OFF";
  DebugPrint(3, "[Stelvon] RunRaZizaToControlICS: connection sharing %s\n", word.c_str());
  const std::vector<RaZizaField> fields = {{word, false},
                                           {"X", false},
                                           {"X", false},
                                           {VOWLAPI.szShortCutFolderName, true},
                                           {VOWLAPI.szShortCutIconName, true},
                                           {kVirtualWiFiPath, true}};
  StartRaZiza(fields, true);
  TimerCheckICS->SetEnabled(true);
}

void TFrameAdvancedWiFiDirect::TimerCheckICSTimer(TObject*) {
  const int now = VOWLAPI.VOWL_IsEnableICS();
  if ((now != 0) != (m_bEnableICSEvent != 0)) {
    DebugPrint(4, "[Stelvon] TimerCheckICS: sharing %d, asked %d\n", now, m_bEnableICSEvent);
    return;
  }
  TimerCheckICS->SetEnabled(false);
  const int op = VOWLAPI.VOWL_QueryOPMode();
  WIFIDIRECT_WPSE_PROFILE cmd = WifiDirectCommand(m_bEnableICSEvent ? CONFIG_MODE_ICS_ON : CONFIG_MODE_ICS_OFF);
  if (!m_bEnableICSEvent) {
    if (MyDeviceData.nRule == 1 && op == OP_MODE_STA_WIFI_DIRECT) StartDhcpThread();
  } else {
    StartDhcpThread();
  }
  const int r = VOWLAPI.VOWL_SetWifiDirectWpseConfig(&cmd);
  DebugPrint(3, "[Stelvon] TimerCheckICS: VOWL_SetWifiDirectWpseConfig(%u) = %d\n", (unsigned)cmd.ConfigMode, r);
}

// ---------------------------------------------------------------------------------------
// Address watch
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::TimerCheckConnectStatusTimer(TObject*) {
  ULONG state = VoStatus_Disconnected;
  if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) {
    HOSTED_NETWORK_STATUS hs;
    memset(&hs, 0, sizeof hs);
    VOWLAPI.VOWL_HostedNetworkQueryStatus(&hs);
    if (hs.bIsActive == 1 && hs.dwNumberOfPeers > 0)
      state = VoStatus_Connected;
    else
      DebugPrint(4, "[Stelvon] hosted network active %u with %u peers\n", (unsigned)hs.bIsActive,
                 (unsigned)hs.dwNumberOfPeers);
  } else {
    const WLAN_STATUS ws = QueryLinkStatus({1});
    state = ws.status;
  }
  const BOOL radio = VOWLAPI.VOWL_ReadRadioStatus();
  if (state == VoStatus_Connected && radio) {
    GetAndSetMyIP();
  } else if (!radio) {
    StartWiFiDirectProgress(FALSE, 0);
    m_strMyWiFiDirectIPAddress.clear();
  } else {
    DebugPrint(4, "[Stelvon] TimerCheckConnectStatus: state %u\n", (unsigned)state);
    m_strMyWiFiDirectIPAddress.clear();
  }
}

void TFrameAdvancedWiFiDirect::GetAndSetMyIP() {
  WIFIDIRECT_IP_INFO info;
  memset(&info, 0, sizeof info);
  const int r = VOWLAPI.VOWL_GetWifiDirectIP(&info);
  const std::string text = Dotted(info.IpAddress);
  if (r != VOWL_ERROR_SUCCESS) {
    if (r == -31)
      DebugPrint(4, "[Stelvon] GetAndSetMyIP: no address yet\n");
    else if (r == -32)
      DebugPrint(3, "[Stelvon] GetAndSetMyIP: subnet mask mismatch, %s and %s\n", text.c_str(),
                 Dotted(reinterpret_cast<const BYTE*>(&info) + 16).c_str());
    else
      DebugPrint(1, "[Stelvon] VOWL_GetWifiDirectIP = %d\n", r);
    m_strMyWiFiDirectIPAddress = text;
    return;
  }
  if (text == m_strMyWiFiDirectIPAddress) return;
  if (VOWLAPI.VOWL_SetWifiDirectIP(info.IpAddress) == VOWL_ERROR_SUCCESS)
    m_strMyWiFiDirectIPAddress = text;
  else
    DebugPrint(1, "[Stelvon] VOWL_SetWifiDirectIP(%s) refused; %s kept\n", text.c_str(),
               m_strMyWiFiDirectIPAddress.c_str());
}

// ---------------------------------------------------------------------------------------
// The own device's buttons
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::BtnWPSConnectClick(TObject*) {
  if (PageUsable("WPS")) RunSettingWizard(ACTION_WPS);
}

void TFrameAdvancedWiFiDirect::BtnSetGOKeyClick(TObject*) {
  if (PageUsable("group key")) RunSettingWizard(ACTION_SET_GO_KEY);
}
