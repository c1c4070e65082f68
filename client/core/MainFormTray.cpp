// TFormMain: the notification-area icon (states, tips, balloons) and its popup menu.
#include <cstring>
#include <string>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "ExtendedAPIdPwdForm.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "NadirelForm.h"
#include "VoCommon.h"
#include "winapi_ext.h"
#include "ResourceForm.h"
#include "VoCommonVcl.h"

namespace {

// SetTrayIcon and ModifyTrayIcon write the same id and flags, so NIM_MODIFY and NIM_DELETE address
// the icon that NIM_ADD created.
constexpr UINT kTrayIconId = 4;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;


bool CanOpenForReading(const std::string& path) {
  // Only tests that the file exists and can be opened for reading. The handle is closed at once,
  // and a null handle also counts as failure.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The icon
// ---------------------------------------------------------------------------------------
HICON TFormMain::TrayIconHandle(int nState) {
  TFormResource* r = FormResource;
  if (!r) return nullptr;
  TImage* image = nullptr;
  // States are 0 no adapter, 1 lost, 2 to 4 weak, normal and good signal, and 5 WEP error. Any
  // other value shows the lost image. Returns null without the resource form or the image.
  switch (nState) {
    case 0: image = r->ImgTrayIconNoExist; break;
    case 1: image = r->ImgTrayIconLost; break;
    case 2: image = r->ImgTrayIconWeak; break;
    case 3: image = r->ImgTrayIconNormal; break;
    case 4: image = r->ImgTrayIconGood; break;
    case 5: image = r->ImgTrayIconWepError; break;
    default: image = r->ImgTrayIconLost; break;
  }
  return image ? image->GetPicture()->GetIcon()->GetHandle() : nullptr;
}

const char* TFormMain::TrayTipText(int nState) {
  const CUISTR& t = MainTexts();
  // Uses the same state numbers as TrayIconHandle; an unknown state gives an empty tip. The
  // pointer refers into the MainTexts strings.
  switch (nState) {
    case 0: return t.STR_CORVANE_NOTEXIST.c_str();
    case 1: return t.STR_CORVANE_LOST.c_str();
    case 2: return t.STR_CORVANE_WEAK.c_str();
    case 3: return t.STR_CORVANE_NORMAL.c_str();
    case 4: return t.STR_CORVANE_GOOD.c_str();
    case 5: return t.STR_CORVANE_WEP_ERROR.c_str();
    default: return "";
  }
}

BOOL TFormMain::SetTrayIcon() {
  // The icon is first added with state 1 or 0 only; signal states come later through
  // ModifyTrayIcon.
  const int state = m_bDeviceExist ? 1 : 0;
  m_TrayIconData.cbSize = sizeof(NOTIFYICONDATAA);
  m_TrayIconData.hWnd = GetHandle();
  m_TrayIconData.hIcon = TrayIconHandle(state);
  m_TrayIconData.uFlags = kTrayFlags;
  m_TrayIconData.uCallbackMessage = WM_VO_TRAY_NOTIFY;
  m_TrayIconData.uID = kTrayIconId;
  // lstrcpynA truncates the tip to the szTip buffer and always terminates it.
  lstrcpynA(m_TrayIconData.szTip, TrayTipText(state), sizeof(m_TrayIconData.szTip));
  const BOOL result = Shell_NotifyIconA(NIM_ADD, &m_TrayIconData);
  if (result) trayIconAdded_ = true;
  m_nTrayState = state;
  return result;
}

BOOL TFormMain::ModifyTrayIcon(int nState) {
  // The state is recorded even when the shell call fails, so PopUpMsgTrayIcon sees the requested
  // state.
  m_nTrayState = nState;
  const char* tip = TrayTipText(nState);
  m_TrayIconData.hIcon = TrayIconHandle(nState);
  m_TrayIconData.cbSize = sizeof(NOTIFYICONDATAA);
  m_TrayIconData.hWnd = GetHandle();
  m_TrayIconData.uID = kTrayIconId;
  m_TrayIconData.uFlags = kTrayFlags;
  m_TrayIconData.uCallbackMessage = WM_VO_TRAY_NOTIFY;
  lstrcpynA(m_TrayIconData.szTip, tip ? tip : "", sizeof(m_TrayIconData.szTip));
  const BOOL result = Shell_NotifyIconA(NIM_MODIFY, &m_TrayIconData);
  if (result) return result;
  // The shell no longer knows the icon (its taskbar was restarted, or a mode switch removed
  // it): add it again.
  RemoveTrayIcon();
  const BOOL added = SetTrayIcon();
  DebugPrint(3, "[Stelvon] SetTrayIcon returns %d\n", added);
  return added;
}

BOOL TFormMain::UpdateSignalTrayIcon() {
  const WLAN_STATUS st = QueryLinkStatus({2});
  const unsigned percent = static_cast<unsigned>(VOWLAPI.VOWL_RssiToPercent(st.signal[0].rssi));
  // Above 70 percent gives state 4, 41 to 70 gives 3, and 40 or less gives 2. For example, 55
  // percent shows state 3.
  const int state = percent > 70 ? 4 : (percent > 40 ? 3 : 2);
  return ModifyTrayIcon(state);
}

BOOL TFormMain::PopUpMsgTrayIcon(NOTIFYICONDATAA* pData) {
  // No balloon while the icon shows no adapter (state 0). The caller's balloon text in pData is
  // kept; only the identity, icon, tip and flags are copied from m_TrayIconData, with NIF_INFO
  // added.
  if (m_nTrayState == 0 || !pData) return 0;
  pData->hIcon = m_TrayIconData.hIcon;
  pData->cbSize = m_TrayIconData.cbSize;
  pData->hWnd = m_TrayIconData.hWnd;
  pData->uID = m_TrayIconData.uID;
  pData->uCallbackMessage = m_TrayIconData.uCallbackMessage;
  pData->uFlags = m_TrayIconData.uFlags | NIF_INFO;
  pData->dwInfoFlags = NIIF_INFO;
  lstrcpynA(pData->szTip, m_TrayIconData.szTip, sizeof(pData->szTip));
  BOOL result = Shell_NotifyIconA(NIM_MODIFY, pData);
  DebugPrint(4, "[Stelvon]PopUpMsgTrayIcon : Shell_NotifyIcon(NIM_MODIFY) = %d; GetLastError = 0x%x\n", result,
             GetLastError());
  if (result) return result;
  // Fallback: delete and re-add with m_TrayIconData, which carries no NIF_INFO, so the icon
  // returns without the balloon. The add's result is returned.
  result = Shell_NotifyIconA(NIM_DELETE, &m_TrayIconData);
  DebugPrint(4, "[Stelvon]PopUpMsgTrayIcon : Shell_NotifyIcon(NIM_MODIFY) = %d; GetLastError = 0x%x\n", result,
             GetLastError());
  result = Shell_NotifyIconA(NIM_ADD, &m_TrayIconData);
  DebugPrint(4, "[Stelvon]PopUpMsgTrayIcon : Shell_NotifyIcon(NIM_MODIFY) = %d; GetLastError = 0x%x\n", result,
             GetLastError());
  return result;
}

BOOL TFormMain::RemoveTrayIcon() {
  // The flag is cleared before the delete call, so it reads false even if the delete fails.
  trayIconAdded_ = false;
  return Shell_NotifyIconA(NIM_DELETE, &m_TrayIconData);
}

// ---------------------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------------------
// Removes the switch item with this caption.  The launch item, the separator and the exit
// item are never removed, also when a switch text equals one of their captions (all of them
// are empty when the language file lacks the texts).
void TFormMain::DeleteSwitchItem(const std::string& caption) {
  TMenuItem* items = TrayPopMenu->GetItems();
  // Only the first matching item is deleted, then the loop stops, so removing an item never makes
  // it skip the next one.
  for (int i = 0; i < items->GetCount(); ++i) {
    TMenuItem* item = items->GetItem(i);
    if (item == ID_TRAY_LAUNCH || item == N3 || item == ID_TRAY_EXIT) continue;
    if (item->GetCaption() == caption) {
      items->Delete(i);
      return;
    }
  }
}

void TFormMain::ShowTrayMenu(const POINT* at) {
  // 1. The sibling programs beside this one.
  //    A program path that cannot be read finds neither.
  const std::string dir = VoExeDir();
  // Both sibling executables are looked for in VoExeDir; the AP item needs both.
  const bool switcher = !dir.empty() && CanOpenForReading(dir + "RaZiza.exe");
  const bool apUtility = !dir.empty() && CanOpenForReading(dir + VOWLAPI.szSoftAPUtilityName + ".exe");
  const bool both = switcher && apUtility;
  // 2.
  ULONG modelNumber = 0;
  // Needs a successful model query and a model number from 2 to 8.
  const bool model = VOWLAPI.VOWL_GetCurrentDeviceModel(&modelNumber) != 0 && modelNumber >= 2 && modelNumber <= 8;
  // 3.
  const CUISTR& t = MainTexts();
  // The old switch items are removed on every opening before new ones are added, so repeated
  // openings do not pile them up.
  for (const std::string* caption : {&t.STR_TRAY_SWITCH_AP_MODE, &t.STR_TRAY_SWITCH_STA_MODE,
                                     &t.STR_TRAY_SWITCH_APCLIENT_MODE, &t.STR_TRAY_SWITCH_ZEROCONFIG,
                                     &t.STR_TRAY_SWITCH_VOCONFIG, &t.STR_TRAY_SWITCH_WIFIDIRECT_MODE})
    DeleteSwitchItem(*caption);

  // 4.
  enum Item { APCLIENT, AP, WIFIDIRECT, STA, VOCONFIG, ZEROCONFIG };
  std::vector<Item> items;
  const int os = VOWLAPI.VOWL_GetWinOS();
  const bool exist = m_bDeviceExist != 0;
  auto admin = [] { return VOWLAPI.VOWL_DetectUserAdmin() != 0; };
  // OS codes 15 and up get no switch items. Codes 12 to 14 get items by op mode, but only with an
  // adapter, an administrator, AP mode support and the switcher present. Codes 10 and 11 get only
  // the AP item. Below 10, an administrator gets the zero-config or VOCONFIG switch (ZEROCONFIG
  // only from code 7) plus AP.
  if (os >= 15) {
    // no switch items
  } else if (os >= 12) {
    if (exist && admin() && VOWLAPI.VOWL_IsSupportAPMode() == 1 && switcher) {
      // The Wi-Fi Direct item needs adapter support and an advanced form that has not hidden its
      // button.
      const bool wfd =
          VOWLAPI.bSupportWiFiDirect && !(FormAdvanced && FormAdvanced->m_bHideWiFiDirectButton);
      switch (VOWLAPI.VOWL_QueryOPMode()) {
        case OP_MODE_STATION:
          items.push_back(APCLIENT);
          if (both && model && exist && VOWLAPI.VOWL_IsSupportVistaSoftAP() == 1) items.push_back(AP);
          if (wfd) items.push_back(WIFIDIRECT);
          break;
        case OP_MODE_APCLIENT:
          items.push_back(STA);
          if (wfd) items.push_back(WIFIDIRECT);
          break;
        case OP_MODE_STA_WIFI_DIRECT:
          items.push_back(STA);
          items.push_back(APCLIENT);
          break;
        default:
          break;
      }
    }
  } else if (os >= 10) {
    if (both && model && exist && admin()) items.push_back(AP);
  } else if (admin()) {
    const bool zc = VOWLAPI.VOWL_IsZeroConfig() == 2;
    if (zc)
      items.push_back(VOCONFIG);
    else if (os >= 7)
      items.push_back(ZEROCONFIG);
    if (both && model && exist) items.push_back(AP);
  }
  // Items are inserted from position 1 in list order. In station mode with everything available,
  // APCLIENT goes to 1, AP to 2 and WIFIDIRECT to 3.
  int position = 1;
  for (Item item : items) {
    switch (item) {
      case APCLIENT:
        AddPopupMenuItem(TrayPopMenu, position, t.STR_TRAY_SWITCH_APCLIENT_MODE,
                         [this](TObject* s) { OnTraySwitchAPClientMode(s); });
        break;
      case AP:
        AddPopupMenuItem(TrayPopMenu, position, t.STR_TRAY_SWITCH_AP_MODE, [this](TObject* s) { OnTraySwitchApMode(s); });
        break;
      case WIFIDIRECT:
        AddPopupMenuItem(TrayPopMenu, position, t.STR_TRAY_SWITCH_WIFIDIRECT_MODE,
                         [this](TObject* s) { OnTraySwitchWiFiDirectConcurrentMode(s); });
        break;
      case STA:
        AddPopupMenuItem(TrayPopMenu, position, t.STR_TRAY_SWITCH_STA_MODE,
                         [this](TObject* s) { OnTraySwitchSTAMode(s); });
        break;
      case VOCONFIG:
        AddPopupMenuItem(TrayPopMenu, position, t.STR_TRAY_SWITCH_VOCONFIG,
                         [this](TObject* s) { OnTraySwitchVoconfig(s); });
        break;
      case ZEROCONFIG:
        AddPopupMenuItem(TrayPopMenu, position, t.STR_TRAY_SWITCH_ZEROCONFIG,
                         [this](TObject* s) { OnTraySwitchZeroConfig(s); });
        break;
    }
    ++position;  // moves on also when the caption was refused
  }
  // 5.
  POINT pt{};
  if (at) pt = *at;
  else GetCursorPos(&pt);
  // The window is brought to the foreground before Popup so that the tray menu closes when the
  // user clicks elsewhere.
  SetForegroundWindow(GetHandle());
  TrayPopMenu->Popup(pt.x, pt.y);
}

// The chooser of the start-up (or of an adapter change) is modal: the program waits on it, and
// at start-up the main window is not made yet.
bool TFormMain::BringUpAdapterChooser() {
  // Returns true only while a selection is under way and the chooser form exists and is visible.
  if (!m_bSelectingAdapter || !FormNadirel || !FormNadirel->GetVisible()) return false;
  FormNadirel->BringToFront();
  return true;
}

void TFormMain::OnTrayLaunch(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTrayLaunch()\n");
  if (BringUpAdapterChooser()) return;
  // Without an adapter, the launch item does nothing.
  if (!VOWLAPI.VOWL_IsDeviceExist(&VOWLAPI.AdapterInfo)) return;
  Application->Restore();
  OnAppRestore(Sender);
}

void TFormMain::OnTrayExit(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTrayExit()\n");
  // The help viewer's title comes from the ini file, with a default. An empty value skips both
  // closes.
  const std::string help = ReadIniString("Settings", "HelpFile", "Corvane WLAN Utility Help", ".ini");
  if (!help.empty()) {
    CloseWindowsTitled(help);
    CloseWindowsTitled("HTML Help");
  }
  // The icon is removed and the timers stopped before Terminate, so no tick or shell message acts
  // on an ending program.
  RemoveTrayIcon();
  StopTimers();
  // The program ends: the USB 1.1 scan-table timer, which StopTimers leaves alone, stops too.
  TimerGetTScanTblUSB11->SetEnabled(false);
  Application->Terminate();
}
