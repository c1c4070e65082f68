// TFormMain: card initialisation and the Wi-Fi Direct status channel.
#include <atomic>
#include <cstring>
#include <string>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "Dump.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "RecordMaps.h"
#include "ProfileForm.h"
#include "SiteSurveyForm.h"

// Brings the wireless adapter to a consistent state when the card is initialised, and runs a
// background thread that passes the library's Wi-Fi Direct status signals on to the
// advanced-settings window. InitCard picks who configures the adapter, aligns the driver's running
// mode with the stored one and restores the radio state. It may also load and queue the startup
// profile through InitCard_SetOidFromReg, then opens the status channel with
// CreateEventAndStartThread(0) and hands that event to the library. The thread's handle, its event
// and the data it needs to find the windows sit in g_channel. The thread copies them once at start
// and loops until G_bStopWiFiDirectEvent is nonzero; mode 1 raises that flag, signals the event
// and joins the thread before closing any handle.
std::atomic<int32_t> G_bStopWiFiDirectEvent{0};

namespace {

// The event is named, so CreateEventA with this name opens the existing event when one already
// exists instead of making a second one.
const char kStatusEventName[] = "WDStatusEvent";
// Guests, anonymous logons, authenticated users and administrators may use the event.
const char kStatusEventSddl[] = "D:(A;OICI;GA;;;BG)(A;OICI;GA;;;AN)(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)";
// How long the user-interface thread waits for the status thread to end when it stops it.
constexpr DWORD kStatusThreadJoinMs = 5000;

// The status thread: one per process at a time, started by the first card initialisation
// and ended by the main window's destruction.  A later card initialisation reuses it.
struct StatusChannel {
  // A null handle means no status thread is running; CreateEventAndStartThread tests it to choose
  // between reusing the channel and starting a new thread.
  HANDLE thread = nullptr;
  // Set from the event just created in mode 0, and cleared again if the thread cannot be started.
  HANDLE event = nullptr;   // the thread's own handle of the event
  // Null when FormAdvanced did not exist at start; the thread then never posts and only logs that
  // the window lookup failed.
  HWND advanced = nullptr;  // the advanced-settings window it posts to
  // When empty, the thread finds the main window by its class name instead.
  std::string title;        // the caption of the main window it looks for
};
// Written by the user-interface thread only before CreateThread and after a successful join; the
// thread reads its own copies once at start.
StatusChannel g_channel;

// Fits WiFiDirectDlgThread to the CreateThread signature; the parameter is ignored because all
// data arrives through g_channel.
DWORD WINAPI StatusThreadStart(LPVOID) {
  TFormMain::WiFiDirectDlgThread(nullptr);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Card initialisation
// ---------------------------------------------------------------------------------------
void TFormMain::InitCard() {
  DebugPrint(3, "[Stelvon] --> InitCard\n");
  // The OS number decides the branches below; it is read again in step 13 before the tab is
  // chosen.
  int os = VOWLAPI.VOWL_GetWinOS();

  // 2. Who configures the adapter.  The library writes its choice into the value it is
  //    given.
  if (os >= 7) {
    // select is only consulted when the call fails. A select of 0 moves to zero config unless it
    // is already active (value 2); any other select moves to the client tool only if zero config
    // is active. In each case a switch happens only when the current owner differs.
    ULONG select = 1;
    int result = VOWLAPI.VOWL_RunOnceInitConfigTool(&select);
    if (result != VOWL_ERROR_SUCCESS) {
      DebugPrint(3, "[Stelvon] VOWL_RunOnceInitConfigTool() return not VOWL_ERROR_SUCCESS\n");
      if (select == 0) {
        if (VOWLAPI.VOWL_IsZeroConfig() != 2) {
          DebugPrint(3, "[Stelvon] ConfigToolSelect is 0, call OnTraySwitchZeroConfig()\n");
          OnTraySwitchZeroConfig(this);
        }
      } else {
        if (VOWLAPI.VOWL_IsZeroConfig() == 2) {
          if (select == 1)
            DebugPrint(3, "[Stelvon] ConfigToolSelect is 1, call OnTraySwitchVoconfig()\n");
          else
            DebugPrint(3, "[Stelvon] ConfigToolSelect is neither 0 nor 1, call OnTraySwitchVoconfig()\n");
          OnTraySwitchVoconfig(this);
        }
      }
    }
  }
  // 3.
  if (os < 10 && VOWLAPI.VOWL_IsZeroConfig() == 2 && VOWLAPI.VOWL_IsWpaCapable()) {
    // Releases the library only below OS number 10, while zero config is active and the adapter is
    // WPA capable.
    DebugPrint(3, "[Stelvon] Is ZeroConfig, call VOWL_Release()\n");
    VOWLAPI.VOWL_Release();
  }
  // 4.
  VOWLAPI.VOWL_RunOnceInitConfigTxBurst();
  // The 40 MHz permissions are cached on VOWLAPI, where later code reads them without asking the
  // driver again.
  VOWLAPI.bAllowBW40InBGBand = VOWLAPI.VOWL_CheckIfAllowBW40InBGBand();
  VOWLAPI.bAllowBW40InABand = VOWLAPI.VOWL_CheckIfAllowBW40InABand();
  // 5.
  int running = VOWLAPI.VOWL_QueryOPMode();
  DebugPrint(3, "[Stelvon] VOWL_QueryOPMode() return value = %d\n", running);

  // Writes station mode, then always runs the helper with ICS_DOWN hidden, whether or not the
  // write succeeded; only the low byte of the result counts as failure.
  auto switchToStation = [] {
    DebugPrint(3,
               "[Stelvon] VOWL_QueryOPMode() is not OP_MODE_STATION, call VOWL_SetAndWriteOPMode(OP_MODE_STATION)\n");
    int ok = VOWLAPI.VOWL_SetAndWriteOPMode(OP_MODE_STATION);
    WinExec("\"Nadirel.exe\" ICS_DOWN", SW_HIDE);
    if ((ok & 0xFF) == 0) DebugPrint(3, "[Stelvon] VOWL_SetAndWriteOPMode() return FALSE\n");
  };

  // Below OS number 12 the only goal is station mode; from 12 on, the stored and running modes are
  // reconciled and each running mode gets its own handling.
  if (os < 12) {
    // 6.
    if (running == OP_MODE_STATION)
      DebugPrint(3, "[Stelvon] VOWL_QueryOPMode() is OP_MODE_STATION\n");
    else
      switchToStation();
  } else {
    // 7.
    int stored = VOWLAPI.VOWL_ReadOpMode();
    DebugPrint(3, "[Stelvon] VOWL_ReadOpMode() return value = %d\n", stored);
    DebugPrint(3, "[Stelvon] VOWL_QueryOPMode() return value = %d\n", running);
    // When the two differ, the running mode is written as the new stored one; the local stored
    // keeps the old value, and the switch below uses it to undo what that old mode left behind.
    if (stored != running) {
      DebugPrint(3,
                 "[Stelvon] VOWL_ReadOpMode() and VOWL_QueryOPMode() return values are different, call "
                 "VOWL_SetAndWriteOPMode()\n");
      VOWLAPI.VOWL_SetAndWriteOPMode(static_cast<ULONG>(running));
    }
    switch (running) {
      case OP_MODE_STATION:
        DebugPrint(3, "[Stelvon] Driver OP Mode is OP_MODE_STATION\n");
        DebugPrint(3, "[Stelvon] Set m_bHideAPButton as TRUE\n");
        m_bHideAPButton = 1;
        // The previous run stored an access-point mode, so the hosted network it used is stopped.
        if (stored == OP_MODE_AP || stored == OP_MODE_APCLIENT) {
          DebugPrint(3, "[Stelvon] call VOWL_HostedNetworkStopUsing()\n");
          VOWLAPI.VOWL_HostedNetworkStopUsing();
        }
        // The previous run stored Wi-Fi Direct, so the page is switched off, when it exists, and
        // the group owner is stopped.
        if (stored == OP_MODE_STA_WIFI_DIRECT) {
          if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect)
            FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
          else
            DebugPrint(3, "[Stelvon] TFormMain::InitCard: FormAdvanced->FrameAdvancedWiFiDirect = %d!!\n", 0);
          DebugPrint(3, "[Stelvon] call VOWL_StopWifiDirectGO()\n");
          VOWLAPI.VOWL_StopWifiDirectGO();
        }
        // Only an administrator changes the DHCP and router setup, and only when the mode actually
        // changed. VOWL_DisableDhcpServer is a function pointer that may be null, so it is tested
        // before the call.
        if (VOWLAPI.VOWL_DetectUserAdmin() && running != stored) {
          if (VOWLAPI.VOWL_DisableDhcpServer) {
            DebugPrint(3, "[Stelvon] call VOWL_DisableDhcpServer()\n");
            VOWLAPI.VOWL_DisableDhcpServer();
          }
          DebugPrint(3, "[Stelvon] call RunRaZiza(OP_MODE_STATION)\n");
          RunRaZiza(OP_MODE_STATION);
        }
        break;
      case OP_MODE_AP:
      case OP_MODE_APCLIENT:
        DebugPrint(3, "[Stelvon] Driver OP Mode is OP_MODE_APCLIENT or OP_MODE_AP\n");
        m_bHideAPButton = 0;
        // Client access point keeps the AP button and starts the DHCP thread; plain access point
        // falls back to station with the button hidden, and running stays OP_MODE_AP, so step 13
        // queries the mode again.
        if (running == OP_MODE_APCLIENT) {
          _beginthread(EnableDHCPThread, 0, nullptr);
        } else {
          m_bHideAPButton = 1;
          switchToStation();
        }
        break;
      case OP_MODE_STA_WIFI_DIRECT: {
        DebugPrint(3, "[Stelvon] Driver OP Mode is OP_MODE_STA_WIFI_DIRECT\n");
        _beginthread(EnableDHCPThread, 0, nullptr);
        // Only ConfigMode is set, from the current ICS state; every other field of the command
        // stays zero.
        WIFIDIRECT_WPSE_PROFILE command;
        memset(&command, 0, sizeof(command));
        command.ConfigMode = VOWLAPI.VOWL_IsEnableICS() ? CONFIG_MODE_ICS_ON : CONFIG_MODE_ICS_OFF;
        int result = VOWLAPI.VOWL_SetWifiDirectWpseConfig(&command);
        DebugPrint(3, "[Stelvon] EnableOrDisableWiFiDirect <-- set ConfigMode(%d) = %d\n",
                   static_cast<int>(command.ConfigMode), result);
        m_bHideAPButton = 1;
        break;
      }
      default:
        break;
    }
  }
  // 8.
  VOWLAPI.VOWL_VerifyCountryRegion();
  // 9. The stored radio setting.
  int storedRadio = VOWLAPI.VOWL_ReadRadioStatus();
  // Below OS number 10 the stored state is always written back. From 10 on, it is written only
  // when it differs from the software switch the driver reports.
  if (os < 10) {
    DebugPrint(3, "[Stelvon] VOWL_ReadRadioStatus() return %d, call VOWL_SetAndWriteRadioState(%d)\n", storedRadio,
               storedRadio);
    VOWLAPI.VOWL_SetAndWriteRadioState(storedRadio);
  } else {
    BOOL hw = 1, sw = 1;
    VOWLAPI.VOWL_QueryHWAndSWRadioState(&hw, &sw);
    if (storedRadio != sw) {
      DebugPrint(3, "[Stelvon] VOWL_ReadRadioStatus() return %d, call VOWL_SetAndWriteRadioState(%d)\n", storedRadio,
                 storedRadio);
      VOWLAPI.VOWL_SetAndWriteRadioState(storedRadio);
    }
  }
  // 10. The radio pictures.
  BOOL hw = 1, sw = 1;
  VOWLAPI.VOWL_QueryHWAndSWRadioState(&hw, &sw);
  DebugPrint(4, "[Stelvon] HW Radio State = %d, SW Radio State = %d\n", hw, sw);
  // The radio counts as on only when both the hardware and the software switch are on.
  const bool radioOn = hw && sw;
  // Each picture's visibility is changed only when it differs from the wanted state.
  if (ImgRadioOn->GetVisible() != radioOn) ImgRadioOn->SetVisible(radioOn);
  if (ImgRadioOff->GetVisible() == radioOn) ImgRadioOff->SetVisible(!radioOn);
  // The software switch as the adapter has it: the radio pictures' clicks invert it, so a
  // radio stored off by an earlier run is switched on by the first click.
  m_bRadio = sw ? 1 : 0;
  // 11. The client configures the adapter.
  if (VOWLAPI.VOWL_IsZeroConfig() != 2) {
    // The BSSID list is refreshed only with the radio on and only if the site-survey form exists.
    if (radioOn) {
      DebugPrint(4, "[Stelvon] SW Radio ON, call ForceUpdateBssidList()\n");
      if (FormSiteSurvey) FormSiteSurvey->ForceUpdateBssidList();
    }
    // Connected or not decides the path. When not connected, OS number 10 and above apply the
    // stored settings without connecting and arm a 4000 ms reconnect timer; below 10 they connect
    // at once.
    const WLAN_STATUS status = QueryLinkStatus({});
    if (status.status != VoStatus_Connected) {
      DebugPrint(4, "[Stelvon] wLanStatus.status is not VoStatus_Connected\n");
      if (os >= 10) {
        DebugPrint(4, "[Stelvon] call InitCard_SetOidFromReg(), bSetAdvance = TRUE, bConnect = FALSE\n");
        InitCard_SetOidFromReg(TRUE, FALSE);
        DebugPrint(4, "[Stelvon] call SetTimer(), TIMER_RECONNECT, 4sec\n");
        TimerReconnect->SetInterval(4000);
        TimerReconnect->SetEnabled(true);
      } else {
        DebugPrint(4, "[Stelvon] call InitCard_SetOidFromReg(), bSetAdvance = TRUE, bConnect = TRUE\n");
        InitCard_SetOidFromReg(TRUE, TRUE);
      }
    } else if (VOWLAPI.VOWL_IsWpaCapable() == 1) {
      // Already connected and WPA capable (exactly 1): the settings are applied again. A
      // connection is queued only below OS number 10 and only when the library reports more than
      // one user.
      DebugPrint(4, "[Stelvon] call InitCard_SetOidFromReg(), bSetAdvance = TRUE, bConnect = FALSE\n");
      if (os >= 10)
        InitCard_SetOidFromReg(TRUE, FALSE);
      else
        InitCard_SetOidFromReg(TRUE, VOWLAPI.VOWL_DetectMoreThanOneUser() == 1 ? TRUE : FALSE);
    }
    if (radioOn) {
      ADVANCE_CONFIG_DATA cfg;
      memset(&cfg, 0, sizeof(cfg));
      DebugPrint(4, "[Stelvon] call VOWL_ReadAdvanceCfgData()\n");
      VOWLAPI.VOWL_ReadAdvanceCfgData(&cfg);
      DebugPrint(4, "[Stelvon] ADVANCE_CONFIG_DATA.WirelessMode = %d\n", static_cast<int>(cfg.WirelessMode));
      DebugPrint(4, "[Stelvon] call SetTimerForScanByChnList()\n");
      // A zero or negative result becomes an interval of 0; the timer's enabled state is not
      // changed here.
      int32_t t = SetTimerForScanByChnList(static_cast<int32_t>(cfg.WirelessMode));
      DebugPrint(4, "[Stelvon] call SetTimer(), TIMER_RESCAN, %dsec\n", t);
      TimerRescan->SetInterval(t > 0 ? static_cast<unsigned>(t) : 0u);
    }
  }
  // 12. The Wi-Fi Direct status channel.
  DebugPrint(3, "[Stelvon] TFormMain::InitCard() ---> CreateWiFiDirectStatusEvent\n");
  // 1 means the event exists. Any other value is 0 or a GetLastError code, and that value is what
  // step 13 tests. On success the library's answer replaces it, and that answer must also be 1 for
  // the tab to show.
  int channel = static_cast<int>(CreateEventAndStartThread(0));
  if (channel == 1) {
    channel = VOWLAPI.VOWL_InitWifiDirect(m_hWiFiDirectStatusEvent);
    DebugPrint(3, "[Stelvon] TFormMain::InitCard <--- VOWLAPI.VOWL_InitWifiDirect() return %d\n", channel);
  } else {
    DebugPrint(1, "[Stelvon] TFormMain::InitCard <--- CreateWiFiDirectStatusEvent() return %d\n", channel);
  }
  // 13. The Wi-Fi Direct tab, by the mode the adapter runs in now: a mode that steps 6 and 7
  // switched to station offers Wi-Fi Direct.
  os = VOWLAPI.VOWL_GetWinOS();
  // Only a start that was not in station mode can have been switched since. Example: running was
  // OP_MODE_AP, switchToStation ran, and the new query returns station, so the tab may show.
  if (running != OP_MODE_STATION) {
    running = VOWLAPI.VOWL_QueryOPMode();
    DebugPrint(3, "[Stelvon] VOWL_QueryOPMode() after the switch = %d\n", running);
  }
  // The tab is hidden when the channel or library setup did not return 1, the mode is neither
  // station nor Wi-Fi Direct, or the OS number is 15 or 16.
  if (channel != 1 || (running != OP_MODE_STATION && running != OP_MODE_STA_WIFI_DIRECT) || os == 15 || os == 16) {
    DebugPrint(1,
               "[Stelvon] TFormMain::InitCard: dwResult = %d; ulDrvOpmode = %d ; VOWLAPI.VOWL_GetWinOS() =%d--->  "
               "hide  WiFi Direct tab\n",
               channel, running, os);
    if (FormAdvanced) FormAdvanced->m_bHideWiFiDirectButton = 1;
  } else {
    if (FormAdvanced) FormAdvanced->m_bHideWiFiDirectButton = 0;
    ULONG wirelessMode = 0;
    VOWLAPI.VOWL_QueryWirelessMode(&wirelessMode);
    ULONG region = 0;
    BOOL selectable5 = 0, selectable24 = 0;
    VOWLAPI.VOWL_QueryCountryRegion(&region, &selectable5, &selectable24);
    // The low 7 bits of the region are taken as the 2.4 GHz region checked below.
    const int region24 = static_cast<int>(region & 0x7F);
    DebugPrint(1, "[Stelvon] TFormMain::InitCard <-- enumWirelessMode = %d; nCountryRegion_11BG = %d)\n",
               static_cast<int>(wirelessMode), region24);
    TFrameAdvancedWiFiDirect* page = FormAdvanced ? FormAdvanced->FrameAdvancedWiFiDirect : nullptr;
    // For wireless mode 2 or 8, or 2.4 GHz region 4, the page is touched only when the stored flag
    // is exactly 1; otherwise it is left as it is.
    if (wirelessMode == 2 || wirelessMode == 8 || region24 == 4) {
      BOOL flag = 0;
      VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
      if (flag == 1) {
        DebugPrint(3, "[Stelvon] TFormMain::InitCard ---> EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE)!!\n");
        if (page) page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
      }
    } else {
      DebugPrint(3, "[Stelvon] TFormMain::InitCard\n");
      // Below OS number 10, or with the radio off, the page gets the same call as above; otherwise
      // it gets the call with only the second argument TRUE.
      if (os < 10 || !radioOn) {
        DebugPrint(1,
                   "[Stelvon] TFormMain::InitCard --> FrameAdvanceWiFiDirect->EnableWiFiDirect(FALSE, FALSE, FALSE, "
                   "TRUE) in nWinOS = %d ( bRadioStatus = %d)\n",
                   os, radioOn ? 1 : 0);
        if (page) page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
      } else {
        DebugPrint(1,
                   "[Stelvon] TFormMain::InitCard -->FrameAdvanceWiFiDirect->EnableWiFiDirect(FALSE, TRUE, FALSE, "
                   "FALSE) in Vista/Win7\n");
        if (page) page->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);
      }
    }
  }
  DebugPrint(3, "[Stelvon] <-- InitCard\n");
}

void TFormMain::InitCard_SetOidFromReg(BOOL bSetAdvance, BOOL bConnect) {
  DebugPrint(3, "[Stelvon] --> TFormMain::InitCard_SetOidFromReg\n");
  // Nothing is changed, not even the startup profile, when m_bReConnect is zero.
  if (!m_bReConnect) {
    DebugPrint(3, "[Stelvon] m_bReConnect is FALSE!\n");
    DebugPrint(3, "[Stelvon] <-- TFormMain::InitCard_SetOidFromReg\n");
    return;
  }
  // G_pStartupProfile is a shared buffer filled in place. When it is null the function returns
  // without its exit trace.
  WLANPROFILE* profile = G_pStartupProfile;
  if (!profile) return;
  // 3.
  memset(profile, 0, sizeof(WLANPROFILE));
  // The profile starts as a full copy of the library's default profile; the reads below overlay
  // it.
  memcpy(profile, &VOWLAPI.DefaultProfile, sizeof(WLANPROFILE));
  // 4.
  DebugPrint(3, "[Stelvon] call VOWL_ReadCCX2Cont()\n");
  VOWLAPI.VOWL_ReadCCX2Cont(&profile->CCX2Control);
  DebugPrint(3, "[Stelvon] VOWL_ReadCCX2Cont() return...\n");
  DumpCCX2Ctrl(&profile->CCX2Control);
  // 5.
  if (bSetAdvance) {
    DebugPrint(3, "[Stelvon] bSetAdvance is TRUE\n");
    ADVANCE_CONFIG_DATA cfg;
    memset(&cfg, 0, sizeof(cfg));
    DebugPrint(3, "[Stelvon] call VOWL_ReadAdvanceCfgData()\n");
    VOWLAPI.VOWL_ReadAdvanceCfgData(&cfg);
    DebugPrint(3, "[Stelvon] call VOWL_ReadAdvanceCfgData() return...\n");
    DumpAdvanceCfg(&cfg);
    // The stored advanced data is turned into an OID and applied. The STA configuration is queried
    // only after that, so it reflects the new settings. The profile's country region is derived
    // from the same data.
    const ADVANCE_OID oid = BuildAdvanceOid(cfg);
    DebugPrint(3, "[Stelvon] Before call VOWL_SetAdvanceSetting()...\n");
    DumpAdvanceOID(&oid);
    DebugPrint(3, "[Stelvon] call VOWL_SetAdvanceSetting()\n");
    VOWLAPI.VOWL_SetAdvanceSetting(oid);
    VOWLAPI.VOWL_QuerySTAConfig(&profile->configSta);
    profile->nCountryRegion = ProfileCountryRegion(cfg);
  }
  // 6.
  if (FormProfile) FormProfile->m_bActiveProfile = 0;
  // 7.
  char name[128];
  DebugPrint(3, "[Stelvon] call VOWL_ReadActiveProfileName()\n");
  // An empty active name leaves m_bActiveProfile at 0 in step 8.
  ReadActiveProfileName(name);
  DebugPrint(3, "[Stelvon] call VOWL_ReadProfileData()\n");
  // The active profile's stored data is read over the defaults copied in step 3.
  VOWLAPI.VOWL_ReadProfileData(profile, name);
  // 8.
  if (FormProfile) {
    FormProfile->m_bActiveProfile = name[0] ? 1 : 0;
    FormProfile->m_strProfile = name;
    DebugPrint(3, "[Stelvon] FormProfile->m_bActiveProfile = %d, FormProfile->m_strProfile = %s\n",
               FormProfile->m_bActiveProfile, name);
  }
  // 9.
  profile->bSetAdvance = bSetAdvance;
  // 10.
  if (VOWLAPI.VOWL_GetWinOS() >= 10 && profile->ssoInfo.bUseSSO) {
    // From OS number 10 on, a profile using SSO that is already connected is not queued again, so
    // the link stays up.
    const WLAN_STATUS status = QueryLinkStatus({3});
    if (status.status == VoStatus_Connected) {
      DebugPrint(3,
                 "[Stelvon] wLanStatus.status = VoStatus_Connected and enable SSO feature on Vista later. Don't "
                 "reconnect the profile.\n");
      DebugPrint(3, "[Stelvon] <-- TFormMain::InitCard_SetOidFromReg\n");
      return;
    }
  }
  // 11.
  if (bConnect == 1) {
    // Only exactly 1 queues a connection. The action points at the shared buffer, so a later call
    // here rewrites what it refers to.
    DebugPrint(3, "[Stelvon] bConnect is TRUE\n");
    DebugPrint(3, "[Stelvon] Insert profile type action!\n");
    InsertAction(ACTION_ITEM{actionTypeProfile, G_pStartupProfile});
  }
  DebugPrint(3, "[Stelvon] <-- TFormMain::InitCard_SetOidFromReg\n");
}

// ---------------------------------------------------------------------------------------
// Wi-Fi Direct status channel
// ---------------------------------------------------------------------------------------
BOOL TFormMain::CreateMyDACL(SECURITY_ATTRIBUTES* sa) {
  // On success sa->lpSecurityDescriptor holds a descriptor allocated by the conversion, which the
  // caller frees with LocalFree; on failure the caller falls back to default security.
  if (!sa) return FALSE;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kStatusEventSddl, SDDL_REVISION_1,
                                                            &sa->lpSecurityDescriptor, nullptr)) {
    DebugPrint(1,
               "[Stelvon] ConvertStringSecurityDescriptorToSecurityDescriptor() return FALSE, error code = %d\n",
               static_cast<int>(GetLastError()));
    return FALSE;
  }
  return TRUE;
}

// Mode 0 creates or reuses the event and the thread, mode 1 stops them, and any other mode returns
// 0. Success is 1; a failed create in mode 0 returns the GetLastError code.
DWORD TFormMain::CreateEventAndStartThread(DWORD dwMode) {
  DebugPrint(4, "[Stelvon] ---> TFormMain::CreateEventAndStartThread\n");
  DWORD result = 0;
  if (dwMode == 0) {
    DebugPrint(3, "[Stelvon]>>WIFI_DIRECT create event<<\n");
    // Reuse needs both the thread and the event; if either is missing, a new event is created.
    if (g_channel.thread && m_hWiFiDirectStatusEvent) {
      // A later card initialisation: the waiting thread and its event serve on.
      DebugPrint(3, "[Stelvon] CreateEvent \"WDStatusEvent\" successfully!!( hwnd= 0x%x)\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hWiFiDirectStatusEvent)));
      result = 1;
    } else {
      DebugPrint(4, "[Stelvon] CreateMyDACL(&sa) and CreateEvent()\n");
      SECURITY_ATTRIBUTES sa;
      sa.nLength = sizeof(sa);
      sa.lpSecurityDescriptor = nullptr;
      sa.bInheritHandle = FALSE;
      HANDLE event;
      if (CreateMyDACL(&sa)) {
        // Auto-reset and initially unsignalled. The descriptor is freed right after creation,
        // because the event does not need the caller's copy once it exists.
        event = CreateEventA(&sa, FALSE, FALSE, kStatusEventName);
        LocalFree(static_cast<HLOCAL>(sa.lpSecurityDescriptor));
      } else {
        event = CreateEventA(nullptr, FALSE, FALSE, kStatusEventName);
      }
      if (!event) {
        result = GetLastError();
        DebugPrint(1, "[Stelvon] CreateEvent \"WDStatusEvent\" fail error = %d\n", static_cast<int>(result));
      } else {
        // The event is kept and 1 is returned even if the thread below cannot be started.
        m_hWiFiDirectStatusEvent = event;
        result = 1;
        DebugPrint(3, "[Stelvon] CreateEvent \"WDStatusEvent\" successfully!!( hwnd= 0x%x)\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(event)));
        // The thread gets its own handle of the event and what it needs to find the
        // windows, so that it never reads this window's members.
        if (!g_channel.thread) {
          // Cleared before the thread starts, so a stop from an earlier channel does not end the
          // new thread at its first check.
          G_bStopWiFiDirectEvent = 0;
          g_channel.event = event;
          g_channel.advanced = FormAdvanced ? FormAdvanced->GetHandle() : nullptr;
          g_channel.title = MainTexts().STR_CORVANE_CONFIG_TITLE;
          g_channel.thread = CreateThread(nullptr, 0, StatusThreadStart, nullptr, 0, nullptr);
          if (!g_channel.thread) {
            g_channel.event = nullptr;
            DebugPrint(1, "[Stelvon] WiFiDirectDlgThread could not be started, error = %d\n",
                       static_cast<int>(GetLastError()));
          }
        }
      }
    }
  } else if (dwMode == 1) {
    DebugPrint(3, "[Stelvon]>>WIFI_DIRECT stop event<<\n");
    // The driver is told that events are no longer ready, using the OID for the current OS number
    // with a value of 0.
    const ULONG oid = VOWLAPI.VOWL_GetWinOS() < 10 ? SET_P2P_EVENT_READY_XP : SET_P2P_EVENT_READY;
    ULONG value = 0;
    int set = VOWLAPI.VOWL_OIDSetInfo(oid, &value, sizeof(value));
    DebugPrint(3, "[Stelvon] ---> set SET_P2P_EVENT_READY (%x , 0) return %d\n", static_cast<unsigned>(oid), set);
    // Raised before SetEvent, so the thread sees it as soon as the wait returns and leaves its
    // loop.
    G_bStopWiFiDirectEvent = 1;
    if (g_channel.thread) {
      SetEvent(g_channel.event);
      // The thread passes its loop once more and ends; only then is its event closed.
      if (WaitForSingleObject(g_channel.thread, kStatusThreadJoinMs) == WAIT_OBJECT_0) {
        CloseHandle(g_channel.thread);
        // Clearing the whole channel lets the next mode 0 call start a fresh thread.
        g_channel = StatusChannel{};
        if (m_hWiFiDirectStatusEvent) CloseHandle(m_hWiFiDirectStatusEvent);
        m_hWiFiDirectStatusEvent = nullptr;
      } else {
        DebugPrint(1, "[Stelvon] WiFiDirectDlgThread did not end\n");
      }
    } else if (m_hWiFiDirectStatusEvent) {
      CloseHandle(m_hWiFiDirectStatusEvent);
      m_hWiFiDirectStatusEvent = nullptr;
    }
    result = 1;
  } else {
    DebugPrint(4, "[Stelvon] ---> dwResult = VOWL_ERROR_FAILURE\n");
    result = 0;
  }
  DebugPrint(4, "[Stelvon] ---> TFormMain::CreateEventAndStartThread\n");
  return result;
}

void TFormMain::WiFiDirectDlgThread(void*) {
  // Copies taken once at start; later changes to g_channel do not reach this thread.
  const std::string title = g_channel.title;
  const HANDLE event = g_channel.event;
  const HWND advanced = g_channel.advanced;
  DebugPrint(3, "[Stelvon] MAIN->Caption \"%s\" \n", title.c_str());
  // The flag is checked only between waits, so a stop must also signal the event to wake the
  // thread.
  while (G_bStopWiFiDirectEvent == 0) {
    DebugPrint(3, "[Stelvon] WaitWiFiDirectEvent --> WaitForSingleObject \n");
    DWORD wait = WaitForSingleObject(event, INFINITE);
    if (wait == WAIT_OBJECT_0) {
      // The main window is looked up by its whole caption; with an empty caption, by its
      // class (an empty title would match any untitled window).
      HWND main = title.empty() ? FindWindowA("TFormMain", nullptr) : FindWindowA(nullptr, title.c_str());
      // A post happens only when the main window is found and the advanced window's handle is not
      // null; wParam is FALSE and lParam is 0.
      if (main && advanced) {
        DebugPrint(3, "[Stelvon] ---> ::PostMessage(FormAdvanced->Handle(0x%X), MSG_WIFIDIRECT_EVENET, FALSE, NULL))\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(advanced)));
        PostMessageA(advanced, MSG_WIFIDIRECT_EVENET, FALSE, 0);
        DebugPrint(3, "[Stelvon] m_hWiFiDirectStatusEvent= 0x%x)\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(event)));
      } else {
        DebugPrint(1, "[Stelvon] WiFiDirectDlgThread:: FindWindow \"%s\" failed !! \n", title.c_str());
      }
    } else {
      DebugPrint(1, "[Stelvon] WiFiDirectDlgThread:: WaitForSingleObject() return %d\n", static_cast<int>(wait));
      if (wait == WAIT_FAILED) break;  // the handle is unusable: waiting again would spin
    }
    // No reset here: the event resets itself when the wait takes it.  The page may already
    // have handled the message and acknowledged it, and the library signalled its next event;
    // a reset now would wipe that signal, and the library sends nothing more until the
    // event it believes delivered is acknowledged.
  }
  DebugPrint(3, "[Stelvon] WiFiDirectDlgThread:: <--- WaitWiFiDirectEvent() \n");
}
