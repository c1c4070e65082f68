// TFormMain: the operation-mode and configuration switches of the tray menu, and the
// command lines of the outside mode switcher.
#include <cstring>
#include <string>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "ExtendedAPForm.h"
#include "ExtendedAPIdPwdForm.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "VoCommon.h"
#include "winapi_ext.h"
#include "MessageBoxForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"

namespace {

// Switches the wireless adapter from the tray menu between station, soft-AP, AP-client and Wi-Fi
// Direct concurrent modes, and between the client's own configuration and the system's zero-config
// service. Each mode switch first ends what the old mode held (group owner, hosted network, DHCP
// server, ad hoc or Wi-Fi Direct link). It then writes the new mode with VOWL_SetAndWriteOPMode
// and hands the adapter to RaZiza.exe through StartRaZiza, whose six-field command line RunRaZiza
// or RunRaZizaEx builds. ActionForSigma routes two Wi-Fi Direct event codes to the concurrent and
// station switches.
const char kVirtualWiFiPath[] = "{5D624F94-8850-40C3-A3FA-A4FD2080BAF3}\\VWIFIMP";
// Event codes read by ActionForSigma; any other code is only logged.
constexpr uint8_t WIFIDIRECTEVENT_SWITCH_OPMODE_CONCURRENT = 14;
constexpr uint8_t WIFIDIRECTEVENT_SWITCH_OPMODE_STA = 15;

// Any nonzero value from the library counts as administrator; the AP, AP-client and concurrent
// switches disable the DHCP server only when this holds.
bool IsAdmin() { return VOWLAPI.VOWL_DetectUserAdmin() != 0; }

// Starts at 0, so if the call leaves the flag untouched the result is off.
BOOL ReadWiFiDirectFlag() {
  BOOL flag = 0;
  VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  return flag;
}

// Forwards the four flags to the Wi-Fi Direct page of the advanced form; without that form or its
// frame nothing is switched and only a debug line is written.
void DisableWiFiDirect(BOOL a, BOOL b, BOOL c, BOOL d) {
  if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect)
    FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(a, b, c, d);
  else
    DebugPrint(3, "[Stelvon] FormAdvanced->FrameAdvancedWiFiDirect = %d!!\n", 0);
}

// Before the adapter leaves station use: an ad hoc or Wi-Fi Direct link is disconnected and,
// with Wi-Fi Direct on (or under the test setting), its profiles removed and Wi-Fi Direct
// switched off.  lastFlag is the last argument the switch hands to the Wi-Fi Direct page.
void EndAdHocOrWiFiDirectLink(BOOL lastFlag) {
  const WLAN_STATUS st = QueryLinkStatus({1});
  const BOOL wifiDirect = ReadWiFiDirectFlag();
  // An ad hoc link is recognised by its IBSS network type, while Wi-Fi Direct counts by the stored
  // flag alone, whatever the link type.
  if (st.networkType == Ndis802_11IBSS || wifiDirect) {
    VOWLAPI.VOWL_WlanDisconnect();
    // An IBSS link with neither the flag nor the sigma test setting is only disconnected; its
    // profiles and Wi-Fi Direct are left alone.
    if (wifiDirect || VOWLAPI.bWiFiDirectSigmaTest) {
      VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
      DisableWiFiDirect(FALSE, FALSE, FALSE, lastFlag);
    }
  }
}

// Writes only on a change of state; a null control is skipped.
void SetEnabledIfDiffers(TControl* c, bool enabled) {
  if (c && c->GetEnabled() != enabled) c->SetEnabled(enabled);
}

// The client's executable name without directory and extension (at most 127 characters),
// from the program's path read at full length; empty when the path cannot be read.
std::string BaseName() {
  const std::string path = VoExePath();
  if (path.empty()) {
    DebugPrint(1, "[Stelvon] The program's path cannot be read\n");
    return std::string();
  }
  // The buffer is zeroed and lstrcpynA terminates within 128 bytes, so a longer name is cut before
  // the dot search.
  char name[128];
  memset(name, 0, sizeof(name));
  lstrcpynA(name, path.c_str() + VoPath_AfterLastSeparator(path.c_str()), sizeof(name));
  // Only the last dot goes: "vo.tray.exe" becomes "vo.tray", and a name without a dot stays whole.
  if (char* dot = strrchr(name, '.')) *dot = 0;
  return name;
}

std::string HardwareId() {
  const ADAPTER_INFO& a = VOWLAPI.AdapterInfo;
  // The hardware ID array may be full with no terminator, so strnlen bounds the copy to the
  // array's size.
  return std::string(a.chHardwareID, strnlen(a.chHardwareID, sizeof(a.chHardwareID)));
}

// A field of the switcher's command line.  Values come from the settings file, the program's
// name and the driver library: one that would change how the line splits into arguments (a
// quote, a backslash before the closing quote, or a blank in an unquoted field) is refused.
using Field = RaZizaField;

// Examples: quoted "My Folder" passes; quoted "C:\dir\" fails because its closing quote would be
// escaped; unquoted "OFF" passes; unquoted "" or "a b" fails because it would vanish or split.
bool SafeField(const Field& f) {
  if (f.value.find('"') != std::string::npos) return false;
  if (f.quoted) return f.value.empty() || f.value.back() != '\\';
  return !f.value.empty() && f.value.find_first_of(" \t") == std::string::npos;
}

// Order on the command line: mode word, two unquoted names, then the quoted shortcut folder name,
// quoted icon name and quoted last value.
std::vector<Field> SixFields(const std::string& word, const std::string& second, const std::string& third,
                             const std::string& last) {
  return {{word, false},
          {second, false},
          {third, false},
          {VOWLAPI.szShortCutFolderName, true},
          {VOWLAPI.szShortCutIconName, true},
          {last, true}};
}

std::vector<Field> PlaceholderFields(const std::string& word, const std::string& last) {
  // "X" fills both name slots when RunRaZizaEx keeps the same station or Wi-Fi Direct mode.
  return SixFields(word, "X", "X", last);
}

}  // namespace

// Builds "RaZiza.exe" followed by the fields and starts it minimized; with logCommand the
// command line goes to the unconditional debug output first (the hand-overs of
// RunRaZizaEx).  False (and nothing started) when a field is refused or the start failed.
bool StartRaZiza(const std::vector<RaZizaField>& fields, bool logCommand) {
  // The executable is named without a directory, so WinExec finds it by its own search order.
  std::string command = "\"RaZiza.exe\"";
  for (const RaZizaField& f : fields) {
    // One refused field stops the whole line, so the switcher never starts with shifted arguments.
    if (!SafeField(f)) {
      DebugPrint(1, "[Stelvon] RaZiza not started: the value '%s' cannot stand in its command line\n",
                 f.value.c_str());
      return false;
    }
    command += ' ';
    command += f.quoted ? "\"" + f.value + "\"" : f.value;
  }
  if (logCommand) DebugPrintAlways("[Stelvon] WinExec: %s\n", command.c_str());
  const UINT result = WinExec(command.c_str(), SW_MINIMIZE);
  // WinExec returns a value above 31 on success; 0 to 31 are error codes, logged here.
  if (result <= 31) {
    DebugPrint(1, "[Stelvon] WinExec(RaZiza.exe) failed: %u\n", result);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The switcher's command lines
// ---------------------------------------------------------------------------------------
BOOL TFormMain::RunRaZiza(ULONG ulOpMode) {
  // Only AP-client mode gives "ON"; station and every other mode give "OFF".
  const std::string word = ulOpMode == OP_MODE_APCLIENT ? "ON" : "OFF";
  const std::string base = BaseName();
  std::vector<Field> fields;
  // When VOWL_GetWinOS() reports 12 or more, the program name fills both name slots and the
  // virtual Wi-Fi path goes last; below 12, the soft-AP utility name and the hardware ID are used
  // instead.
  if (VOWLAPI.VOWL_GetWinOS() >= 12)
    fields = SixFields(word, base, base, kVirtualWiFiPath);
  else
    fields = SixFields(word, base, VOWLAPI.szSoftAPUtilityName, HardwareId());
  return StartRaZiza(fields, false) ? TRUE : FALSE;
}

BOOL TFormMain::RunRaZizaEx(ULONG ulPrevOpMode, ULONG ulNewOpMode) {
  const std::string hwid = HardwareId();
  // The hardware ID is stored in Nadirel.ini before the switcher starts, whether or not it starts.
  WriteINIStr("WANcomboBox", "HWIDForWAN", hwid, "", "Nadirel.ini");
  std::string word;
  // Word by transition: station to station "OFFON", other to station "OFF"; station to AP "ON", AP
  // to AP "OFF", other to AP "OFFON"; station to any other mode "ON" while ICS is off, else
  // "OFFON"; every other pair "OFFON".
  switch (ulNewOpMode) {
    case OP_MODE_STATION:
      word = ulPrevOpMode == OP_MODE_STATION ? "OFFON" : "OFF";
      break;
    case OP_MODE_AP:
      word = ulPrevOpMode == OP_MODE_STATION ? "ON" : (ulPrevOpMode == OP_MODE_AP ? "OFF" : "OFFON");
      break;
    default:
      if (ulPrevOpMode == OP_MODE_STATION)
        word = VOWLAPI.VOWL_IsEnableICS() == 0 ? "ON" : "OFFON";
      else
        word = "OFFON";
      break;
  }
  const std::string base = BaseName();
  std::vector<Field> fields;
  // Example: station to Wi-Fi Direct falls to the last branch, giving word, program name twice and
  // the virtual Wi-Fi path; station to station gives word, "X", "X" and the hardware ID.
  if (ulNewOpMode == OP_MODE_AP)
    fields = SixFields(word, base, VOWLAPI.szSoftAPUtilityName, hwid);
  else if (ulNewOpMode == ulPrevOpMode && ulNewOpMode == OP_MODE_STATION)
    fields = PlaceholderFields(word, hwid);
  else if (ulNewOpMode == ulPrevOpMode && ulNewOpMode == OP_MODE_STA_WIFI_DIRECT)
    fields = PlaceholderFields(word, kVirtualWiFiPath);
  else
    fields = SixFields(word, base, base, kVirtualWiFiPath);
  return StartRaZiza(fields, true) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// The switches
// ---------------------------------------------------------------------------------------
void TFormMain::OnTraySwitchApMode(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTraySwitchApMode\n");
  const CUISTR& t = MainTexts();
  // The switch is refused, with nothing changed, while more than one user is detected or the radio
  // is off.
  if (VOWLAPI.VOWL_DetectMoreThanOneUser()) {
    ShowMessageBox(t.STR_UI_LOCKED);
    return;
  }
  if (VOWLAPI.VOWL_ReadRadioStatus() == 0) {
    ShowMessageBox(t.STR_INVAILDRADIOOFF);
    return;
  }
  const int os = VOWLAPI.VOWL_GetWinOS();
  // From OS value 10 on, the WLAN service must be running, Windows profiles are removed and a
  // running group owner is stopped; below it, authentication and the library are released and the
  // zero-config service is stopped.
  if (os >= 10) {
    if (!IsWlansvcRunning()) {
      ShowMessageBox(t.STR_TURNON_AUTOCONFIG);
      return;
    }
    VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
    if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) VOWLAPI.VOWL_StopWifiDirectGO();
  } else {
    VOWLAPI.VOWL_StopAuth();
    VOWLAPI.VOWL_Release();
    StopZeroConfigService(true);
  }
  VOWLAPI.VOWL_BackupStationSetting();
  if (ReadWiFiDirectFlag()) DisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  if (IsAdmin()) VOWLAPI.VOWL_DisableDhcpServer();
  // Read after the teardown but before the write, so RunRaZizaEx sees the old mode and the
  // rollback restores it.
  const ULONG previous = static_cast<ULONG>(VOWLAPI.VOWL_QueryOPMode());
  VOWLAPI.VOWL_SetAndWriteOPMode(OP_MODE_AP);
  if (!RunRaZizaEx(previous, OP_MODE_AP)) {
    // Nobody would take the adapter over: the client keeps it.
    DebugPrint(1, "[Stelvon] OnTraySwitchApMode: the mode switcher did not start; the client keeps the adapter\n");
    VOWLAPI.VOWL_SetAndWriteOPMode(previous);
    return;
  }
  // On success the client exits and leaves the adapter to the switcher.
  OnTrayExit(Sender);
}

void TFormMain::OnTraySwitchVoconfig(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTraySwitchVoconfig\n");
  // The zero-config service is stopped first; an adapter that is not WPA-capable is selected again
  // before InitCard.
  StopZeroConfigService(true);
  if (VOWLAPI.VOWL_IsWpaCapable() == 0) {
    if (VOWLAPI.VOWL_AdapterSelect(&VOWLAPI.AdapterInfo, rsCallBackFunc, Application->GetHandle()) !=
        VOWL_ERROR_SUCCESS)
      DebugPrint(1, "[Stelvon] VOWL_AdapterSelect() return not VOWL_ERROR_SUCCESS\n");
  }
  InitCard();
  // The profile, advanced, WPS and radio controls are enabled only when VOWL_IsZeroConfig() is not
  // 2.
  const bool own = VOWLAPI.VOWL_IsZeroConfig() != 2;
  SetEnabledIfDiffers(BtnProfile, own);
  SetEnabledIfDiffers(BtnAdvanced, own);
  if (FormProfile) SetEnabledIfDiffers(FormProfile->BtnProfileWPS, own);
  // With the hardware radio off, only the on image is hidden and the radio images keep their
  // enable states.
  if (m_bHwRadioOff) {
    ImgRadioOn->SetVisible(false);
  } else {
    if (m_bRadio == 1) ImgRadioOn->SetVisible(true);
    ImgRadioOn->SetEnabled(own);
    ImgRadioOff->SetEnabled(own);
  }
  // InitCard_SetOidFromReg runs only below OS value 10 and only when the controls were enabled
  // above.
  if (VOWLAPI.VOWL_GetWinOS() < 10 && own) InitCard_SetOidFromReg(TRUE, TRUE);
}

void TFormMain::OnTraySwitchZeroConfig(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTraySwitchZeroConfig\n");
  VOWLAPI.VOWL_StopAuth();
  // Wi-Fi Direct is switched off and the profile-edit, profile and advanced windows are closed
  // before the system configuration takes over.
  DisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  if (FormProfileEdit) FormProfileEdit->SysBtnCloseClick(Sender);
  if (FormProfile) FormProfile->SysBtnCloseClick(Sender);
  if (FormAdvanced) FormAdvanced->SysBtnCloseClick(Sender);
  // Below OS value 10, the network type is written to the registry and infrastructure mode is set
  // by OID; the stored transmit settings are then sent back as an HT PHY mode request with BW set
  // to 1.
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    int r = VOWLAPI.VOWL_WriteRegValue("NetworkType", 1, "1", 1);
    DebugPrint(3, "[Stelvon] VOWL_WriteRegValue(NetworkType) return %d\n", r);
    ULONG infrastructure = 1;
    r = VOWLAPI.VOWL_OIDSetInfo(KX_OID_802_11_INFRASTRUCTURE_MODE, &infrastructure, sizeof(infrastructure));
    DebugPrint(3, "[Stelvon] VOWL_OIDSetInfo(KX_OID_802_11_INFRASTRUCTURE_MODE) return %d\n", r);
    ADVANCE_CONFIG_DATA cfg;
    memset(&cfg, 0, sizeof(cfg));
    // Only a return of 1 counts as a read; otherwise no PHY mode request is sent.
    if (VOWLAPI.VOWL_ReadConfigData(&cfg) == 1) {
      OID_SET_HT_PHYMODE phy;
      memset(&phy, 0, sizeof(phy));
      const TRANSMIT_SETTING& ts = cfg.TransmitSetting;
      phy.PhyMode = ts.PhyMode;
      phy.TransmitNo = static_cast<UCHAR>(ts.TRANSNO);
      phy.HtMode = static_cast<UCHAR>(ts.HTMODE);
      phy.ExtOffset = static_cast<UCHAR>(ts.EXTCHA);
      phy.MCS = static_cast<UCHAR>(ts.MCS);
      phy.BW = 1;
      phy.STBC = static_cast<UCHAR>(ts.STBC);
      phy.SHORTGI = static_cast<UCHAR>(ts.ShortGI);
      r = VOWLAPI.VOWL_OIDSetInfo(OID_SET_HT_PHYMODE_REQ, &phy, sizeof(phy));
      DebugPrint(3, "[Stelvon] VOWL_OIDSetInfo(OID_SET_HT_PHYMODE) return %d\n", r);
    }
  }
  if (VOWLAPI.VOWL_IsWpaCapable()) VOWLAPI.VOWL_Release();
  EnableZeroConfigControl();
  // The zero-config state is read again only after a one-second pause; unlike the client switch,
  // this one leaves BtnProfile as it is.
  Sleep(1000);
  const bool own = VOWLAPI.VOWL_IsZeroConfig() != 2;
  SetEnabledIfDiffers(BtnAdvanced, own);
  if (FormProfile) SetEnabledIfDiffers(FormProfile->BtnProfileWPS, own);
  ImgRadioOn->SetEnabled(own);
  ImgRadioOff->SetEnabled(own);
}

void TFormMain::OnTraySwitchAPClientMode(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTraySwitchAPClientMode\n");
  const ULONG current = static_cast<ULONG>(VOWLAPI.VOWL_QueryOPMode());
  ULONG target = OP_MODE_APCLIENT;
  // Only from station or Wi-Fi Direct mode is there work to do; from any other mode the switch
  // just writes AP-client mode and relaunches.
  if (current == OP_MODE_STATION || current == OP_MODE_STA_WIFI_DIRECT) {
    _EXTAP_CONFIG cfg;
    memset(&cfg, 0, sizeof(cfg));
    VOWLAPI.VOWL_ReadExtAPConfig(&cfg);
    // A missing SSID or key is asked for in the modal form, and Cancel ends the switch with
    // nothing changed; when the form is absent or already visible, the switch goes on with the
    // stored configuration.
    if (cfg.SSID.SsidLength == 0 || cfg.KeyLength == 0) {
      if (FormExtendedAPIdPwd) {
        FormExtendedAPIdPwd->SetExtAPConfig(cfg);
        if (!FormExtendedAPIdPwd->GetVisible() && FormExtendedAPIdPwd->ShowModal() == mrCancel) return;
      }
    }
    EndAdHocOrWiFiDirectLink(TRUE);
    if (IsAdmin()) VOWLAPI.VOWL_DisableDhcpServer();
    if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) VOWLAPI.VOWL_StopWifiDirectGO();
    m_bHideAPButton = 0;
    // The configuration is read again so that values entered in the form are used; only a read
    // returning 1 followed by a setup returning 1 counts as started.
    memset(&cfg, 0, sizeof(cfg));
    bool started = false;
    if (VOWLAPI.VOWL_ReadExtAPConfig(&cfg) == 1 && VOWLAPI.VOWL_HostedNetworkSetup(cfg) == 1) started = true;
    if (started) {
      RunRaZiza(OP_MODE_APCLIENT);
    } else {
      // Without a stored soft-AP configuration, as when the hosted network fails, the
      // client stays a station and says so.
      m_bHideAPButton = 1;
      target = OP_MODE_STATION;
      ShowMessageBox(MainTexts().STR_HOST_NETSTART_FAIL);
    }
  }
  // AP-client on success or when coming from another mode, station when the hosted network did not
  // start; the tray is relaunched and its icon removed in both cases.
  VOWLAPI.VOWL_SetAndWriteOPMode(target);
  OnTrayLaunch(Sender);
  RemoveTrayIcon();
}

void TFormMain::OnTraySwitchSTAMode(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTraySwitchSTAMode\n");
  const int mode = VOWLAPI.VOWL_QueryOPMode();
  // The old mode's service is stopped: the group owner for Wi-Fi Direct, the hosted network for
  // AP-client.
  if (mode == OP_MODE_STA_WIFI_DIRECT)
    VOWLAPI.VOWL_StopWifiDirectGO();
  else if (mode == OP_MODE_APCLIENT)
    VOWLAPI.VOWL_HostedNetworkStopUsing();
  if (VOWLAPI.VOWL_DisableDhcpServer) VOWLAPI.VOWL_DisableDhcpServer();
  // Uses the mode read before the teardown, so Wi-Fi Direct is switched off only when leaving
  // Wi-Fi Direct mode with the flag set, and here with a last argument of FALSE.
  if (ReadWiFiDirectFlag() && mode == OP_MODE_STA_WIFI_DIRECT && FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect)
    FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
  // Station mode is written before the switcher starts, and the switcher's result is not checked.
  VOWLAPI.VOWL_SetAndWriteOPMode(OP_MODE_STATION);
  RunRaZiza(OP_MODE_STATION);
  m_bHideAPButton = 1;
  BtnExtendedAP->SetVisible(false);
  if (FormExtendedAP) FormExtendedAP->SysBtnCloseClick(Sender);
  OnTrayLaunch(Sender);
  RemoveTrayIcon();
}

void TFormMain::OnTraySwitchWiFiDirectConcurrentMode(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnTraySwitchWiFiDirectConcurrentMode\n");
  // Read before the hosted network stops, so RunRaZizaEx is given the mode the adapter was in.
  const ULONG previous = static_cast<ULONG>(VOWLAPI.VOWL_QueryOPMode());
  ULONG target = OP_MODE_STA_WIFI_DIRECT;
  if (previous == OP_MODE_APCLIENT) VOWLAPI.VOWL_HostedNetworkStopUsing();
  EndAdHocOrWiFiDirectLink(FALSE);
  if (IsAdmin()) VOWLAPI.VOWL_DisableDhcpServer();
  m_bHideAPButton = 1;
  if (FormAdvanced) FormAdvanced->m_bHideWiFiDirectButton = 0;
  // A group owner that does not start makes station the target, so station is written and handed
  // to the switcher instead.
  if (VOWLAPI.VOWL_StartWifiDirectGO() != 1) {
    target = OP_MODE_STATION;
    PostMessageBox("Start Wi-Fi Direct concurrent GO Fail");  // also reached from a Wi-Fi Direct event
  }
  const int r = VOWLAPI.VOWL_SetAndWriteOPMode(target);
  DebugPrint(3, "[Stelvon] VOWL_SetAndWriteOPMode(%u) return %d\n", static_cast<unsigned>(target), r);
  // The switcher's result is ignored; the tray is relaunched and its icon removed either way.
  RunRaZizaEx(previous, target);
  OnTrayLaunch(Sender);
  RemoveTrayIcon();
}

void TFormMain::ActionForSigma(uint8_t nStatus) {
  // The switches run with the form itself as sender.
  switch (nStatus) {
    case WIFIDIRECTEVENT_SWITCH_OPMODE_CONCURRENT:
      OnTraySwitchWiFiDirectConcurrentMode(this);
      break;
    case WIFIDIRECTEVENT_SWITCH_OPMODE_STA:
      OnTraySwitchSTAMode(this);
      break;
    default:
      DebugPrint(1, "[Stelvon] >>Unknown status <<\n");
      break;
  }
}
