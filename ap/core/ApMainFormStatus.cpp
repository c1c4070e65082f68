// TFormMain: the status panel, the timers that follow the adapter, the radio and the signal,
// and the tray icon.
#include <cstdio>
#include <cstring>

#include "ApCommon.h"
#include "ApMainForm.h"
#include "ApNadirelForm.h"
#include "ApResourceForm.h"
#include "VoCommon.h"

namespace {

constexpr UINT kTrayIconId = 5;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
constexpr size_t kTipBytes = 128;

void SetShown(TControl* c, bool shown) {
  if (c) c->SetVisible(shown);
}

std::string Dotted(const UCHAR* b) {
  char text[20];
  snprintf(text, sizeof(text), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  return text;
}

// Copies text into a tip of kTipBytes bytes, cut at a character boundary.
void CopyTip(char* tip, const std::string& text) {
  const std::string cut = CutAtCharBoundary(text, kTipBytes - 1);
  memcpy(tip, cut.data(), cut.size());
  tip[cut.size()] = 0;
}

}  // namespace

int ApTrayStateForQuality(uint32_t quality) {
  if (quality > 70) return AP_TRAY_GOOD;
  if (quality > 40) return AP_TRAY_NORMAL;
  return AP_TRAY_WEAK;
}

// ---------------------------------------------------------------------------------------
// The status panel
// ---------------------------------------------------------------------------------------
void TFormMain::ShowNetConfig() {
  AP_NET_CONFIG net;
  memset(&net, 0, sizeof(net));
  VOAPAPI.VOAP_GetNetConfig(&VOAPAPI.AdapterInfo, &net);
  m_strIP = Dotted(net.IpAddress);
  m_strMask = Dotted(net.SubnetMask);
  lblIPAddress->SetText(m_strIP);
  lblIPMask->SetText(m_strMask);
}

void TFormMain::ShowMainFormInfo() {
  DebugPrint(3, "[ApCfg] --> TFormMain::ShowMainFormInfo\n");
  if (!m_pApConfig) return;
  // 1. A configuration that cannot be read now is not shown as an empty one: the shared
  // record and the panel's configuration keep what was last read.
  AP_CONFIG_DATA stored;
  memset(&stored, 0, sizeof(stored));
  const bool read = VOAPAPI.VOAP_ReadConfigData(&stored) != 0;
  if (read)
    *m_pApConfig = stored;
  else
    DebugPrint(1, "[ApCfg] ShowMainFormInfo: the stored configuration cannot be read; the panel keeps it as it was\n");
  // 2.
  if (m_bRadioOn) {
    SetShown(ImgRadioOn, m_bRadioOnVisible);
    SetShown(ImgRadioOff, false);
  } else {
    SetShown(ImgRadioOn, false);
    SetShown(ImgRadioOff, m_bRadioOffVisible);
  }
  if (!read) {
    ShowNetConfig();
    return;
  }
  // 3.
  if (m_pApConfig->enumEncryStatus == 1) {
    SetShown(ImgSecurityEnable, false);
    SetShown(ImgSecurityDisable, m_bSecurityOffVisible);
  } else {
    SetShown(ImgSecurityEnable, m_bSecurityOnVisible);
    SetShown(ImgSecurityDisable, false);
  }
  // 4. The length comes from the library: never more than the field holds.
  const ULONG length = m_pApConfig->SsidLength < sizeof(m_pApConfig->Ssid) ? m_pApConfig->SsidLength
                                                                           : sizeof(m_pApConfig->Ssid);
  m_strSSID.assign(m_pApConfig->Ssid, length);
  lblSSID->SetText(m_strSSID);
  lblSSID->SetHint(m_strSSID);
  // 5.
  m_strMode = GetWirelessModeText(static_cast<int32_t>(m_pApConfig->WirelessMode));
  lblMode->SetText(m_strMode);
  // 6.
  char channel[48];
  snprintf(channel, sizeof(channel), "%u (%d MHz)",
           static_cast<unsigned>(VOAPAPI.VOAP_FrequencyToChannel(m_pApConfig->lFreq)),
           static_cast<int>(m_pApConfig->lFreq / 1000));
  m_strChannel = channel;
  lblChannel->SetText(m_strChannel);
  // 7.
  ShowNetConfig();
  DebugPrint(3, "[ApCfg] <-- TFormMain::ShowMainFormInfo\n");
}

void TFormMain::ClearMainFormInfo() {
  for (TLabel* l : {lblSSID, lblMode, lblChannel, lblIPAddress, lblIPMask}) l->SetText("");
  lblSSID->SetHint("");
}

void TFormMain::OnTurnOffRadio() {
  DebugPrint(3, "[ApCfg] --> TFormMain::OnTurnOffRadio\n");
  m_bRadioOn = 0;
  SetShown(ImgRadioOn, false);
  if (m_bRadioOffVisible) SetShown(ImgRadioOff, true);
  SetTrayIcon(AP_TRAY_LOST);
  ClearMainFormInfo();
}

void TFormMain::OnTurnOnRadio() {
  DebugPrint(3, "[ApCfg] --> TFormMain::OnTurnOnRadio\n");
  m_bRadioOn = 1;
  if (m_bRadioOnVisible) SetShown(ImgRadioOn, true);
  SetShown(ImgRadioOff, false);
  SetTrayIcon(AP_TRAY_LOST);
  SetVistaWindowsProfile("getUpdatedSSID");
  ShowMainFormInfo();
}

// ---------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------
void TFormMain::TimerCheckCard(TObject*) {
  // 1.
  if (m_bChoosingAdapter) return;
  // 2.
  if (VOAPAPI.bDeviceRemoved == 0 && m_bDeviceExist && VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo)) return;
  // 3.
  m_bDeviceExist = VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo) ? 1 : 0;
  if (m_bDeviceExist) {
    // 4. The adapter has come back.
    if (VOAPAPI.bDeviceRemoved == 1) {
      DebugPrint(3, "[ApCfg] TimerCheckCard: the adapter is back\n");
      SetTrayIcon(AP_TRAY_LOST);
      InitCard();
      VOAPAPI.bDeviceRemoved = 0;
      ShowMainFormInfo();
      // Hidden by the removal, the window waited behind its tray icon; without a notification
      // area it would be out of reach, so it comes back as a hidden start would show it.
      if (!VclNotificationArea() && !GetVisible()) {
        DebugPrint(3, "[ApCfg] TimerCheckCard: no notification area: the main window is shown again\n");
        OnTrayLaunch(this);
      }
    }
    return;
  }
  // 5. The adapter is gone.
  DebugPrint(3, "[ApCfg] TimerCheckCard: no adapter\n");
  VOAPAPI.bDeviceRemoved = 1;
  SysBtnCloseClick(this);
  // An open message box of this program goes too: found among this process's own windows,
  // never by a title that another program's window may carry.  What waited for it told of
  // the adapter that went.
  ApBoxes().Clear();
  for (int i = 0; i < Screen->GetFormCount(); ++i) {
    TForm* f = Screen->GetForm(i);
    if (f && f->ClassName() == std::string("TMessageForm") && f->IsModal()) PostMessageA(f->GetHandle(), WM_CLOSE, 0, 0);
  }
  SetTrayIcon(AP_TRAY_NOEXIST);
  DetectAdapter();
}

void TFormMain::TimerRadioState(TObject*) {
  if (VOAPAPI.bDeviceRemoved) return;
  if (!m_bRadioOn) SetTrayIcon(AP_TRAY_LOST);
}

void TFormMain::TimerGeneral(TObject*) {
  if (VOAPAPI.bDeviceRemoved) return;
  // 1. A stored record that could not be read when it was to be applied is applied once it
  // reads; until then the running access point is left as it is.
  if (m_bStoredPending) {
    SetOidFromReg();
  } else {
    ULONG running = 0, stored = 0;
    VOAPAPI.VOAP_QueryAuthMode(&running);
    VOAPAPI.VOAP_ReadAuthMode(&stored);
    if (running != stored) {
      DebugPrint(2, "[ApCfg] TimerGeneral: authentication %u running, %u stored\n", static_cast<unsigned>(running),
                 static_cast<unsigned>(stored));
      SetOidFromReg();
    }
  }
  // 2.
  int state = AP_TRAY_LOST;
  if (m_bRadioOn) {
    ULONG strength = 0;
    VOAPAPI.VOAP_QuerySignalStrength(&strength);
    const uint32_t quality = static_cast<uint32_t>(VOAPAPI.VOAP_ConvertRssiToSignalQuality(strength));
    state = ApTrayStateForQuality(quality);
  }
  SetTrayIcon(state);
  // 3.
  if (VOAPAPI.VOAP_GetWinOS() < 10 && VOAPAPI.VOAP_IsZeroConfig()) VOAPAPI.VOAP_StopXpZeroConfig();
}

void TFormMain::TimerUpdateIPMask(TObject*) {
  if (!m_bRadioOn) return;
  ShowNetConfig();
}

// ---------------------------------------------------------------------------------------
// The tray icon
// ---------------------------------------------------------------------------------------
HICON TFormMain::IconHandle(int nState) {
  TFormResource* r = FormResource;
  if (!r) return nullptr;
  TImage* image = nullptr;
  switch (nState) {
    case AP_TRAY_NOEXIST: image = r->ImgTrayIconNoExist; break;
    case AP_TRAY_LOST: image = r->ImgTrayIconLost; break;
    case AP_TRAY_WEAK: image = r->ImgTrayIconWeak; break;
    case AP_TRAY_NORMAL: image = r->ImgTrayIconNormal; break;
    case AP_TRAY_GOOD: image = r->ImgTrayIconGood; break;
    default:
      DebugPrint(1, "[ApCfg] Not defined Icon ID! Return icon handle as NULL\n");
      return nullptr;
  }
  return image ? image->GetPicture()->GetIcon()->GetHandle() : nullptr;
}

std::string TFormMain::TipText(int nState) {
  const CUISTR& t = ApTexts();
  switch (nState) {
    case AP_TRAY_NOEXIST: return t.STR_CORVANE_NOTEXIST;
    case AP_TRAY_LOST: return t.STR_CORVANE_LOST;
    case AP_TRAY_WEAK: return t.STR_CORVANE_WEAK;
    case AP_TRAY_NORMAL: return t.STR_CORVANE_NORMAL;
    case AP_TRAY_GOOD: return t.STR_CORVANE_GOOD;
    default: return std::string();
  }
}

BOOL TFormMain::TrayCall(DWORD message, const char* name) {
  const BOOL ok = Shell_NotifyIconA(message, &m_nid);
  if (!ok) DebugPrint(2, "[ApCfg] Shell_NotifyIcon(%s) refused, tray state %d\n", name, m_nTrayState);
  return ok;
}

BOOL TFormMain::AddTrayIcon(int nState) {
  memset(&m_nid, 0, sizeof(m_nid));
  m_nid.cbSize = sizeof(NOTIFYICONDATAA);
  m_nid.hWnd = GetHandle();
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = kTrayFlags;
  m_nid.uCallbackMessage = MSG_TRAY_NOTIFY;
  m_nid.hIcon = IconHandle(nState);
  CopyTip(m_nid.szTip, TipText(nState));
  m_nTrayState = nState;
  const BOOL added = TrayCall(NIM_ADD, "NIM_ADD");
  if (added) m_bTrayIconShown = true;
  return added;
}

BOOL TFormMain::SetTrayIcon(int nState) {
  m_nid.hIcon = IconHandle(nState);
  CopyTip(m_nid.szTip, TipText(nState));
  m_nTrayState = nState;
  return TrayCall(NIM_MODIFY, "NIM_MODIFY");
}

// The icon goes once: the exit removes it, and the destructor's removal then finds nothing to
// remove (the shell would refuse the second removal of an icon it no longer has).
BOOL TFormMain::RemoveTrayIcon() {
  if (!m_bTrayIconShown) return FALSE;  // never added, or removed already
  const BOOL removed = TrayCall(NIM_DELETE, "NIM_DELETE");
  if (removed) m_bTrayIconShown = false;
  return removed;
}

void TFormMain::OnNotifyIcon(TMessage& Message) {
  switch (static_cast<UINT>(Message.LParam)) {
    case WM_LBUTTONDBLCLK:
      if (BringUpAdapterChooser()) break;
      if (VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo)) {
        Application->Restore();
        OnAppRestore(this);
      }
      break;
    case WM_RBUTTONUP: {
      POINT pt{};
      GetCursorPos(&pt);
      PopUpTrayMenu(pt);
      break;
    }
    default:
      break;
  }
}

void TFormMain::PopUpTrayMenu(POINT at) {
  SetForegroundWindow(GetHandle());
  TrayPopMenu->Popup(at.x, at.y);
  PostMessageA(GetHandle(), WM_NULL, 0, 0);
}

// The chooser of the start-up (or of an adapter change) is modal: the program waits on it, and
// at start-up the main window is not made yet.
bool TFormMain::BringUpAdapterChooser() {
  if (!m_bChoosingAdapter || !FormNadirel || !FormNadirel->GetVisible()) return false;
  FormNadirel->BringToFront();
  return true;
}

void TFormMain::OnAppRestore(TObject*) {
  Show();
  SetForegroundWindow(GetHandle());
  Application->BringToFront();
}
