// Control exports of the simulated driver libraries, for tests and the simulated outside
// programs (the client and the access-point utility never look these names up).  Every simulated library (VoWLAPI.dll, VoAPAPI.dll, VoCertMgr.dll)
// exports them for its own copy of the world; the copies share the state directory.
#pragma once

#include "windows.h"

VO_BEGIN_C

// Back to the scenario named by VOSIM_SCENARIO (or the built-in one) with empty stored
// state; the state file is rewritten.  Failures set and call log are cleared.
void SIM_Reset(void);
// Load a scenario file (ini form).  1 on success; on a bad file 0, SIM_LastError tells why
// and the built-in scenario is used.  Stored state is kept.
int SIM_LoadScenario(const char* path);
// The same from text.
int SIM_LoadScenarioText(const char* text);
// Read the state directory again, as a new process would.  1 = read, 0 = corrupt or
// unreadable file (set aside as "<name>.bad", defaults used), 2 = no file yet.
int SIM_ReloadState(void);
// Last error text (scenario or state problems); empty when none.
void SIM_LastError(char* buffer, ULONG size);

void SIM_SetOSCode(int code);
void SIM_SetUserRights(BOOL admin, BOOL standardMaySetProfile, BOOL standardMaySetAdvance);
void SIM_SetDeviceModel(ULONG model);
void SIM_SetZeroConfig(int value);
void SIM_SetHardwareRadio(BOOL on);
// The client adapter's link: 0 idle, 1 an attempt under way, 2 connected, 3 an attempt whose
// server waits for a new password; the network's name (of the attempt or the link) into
// `network` (terminated, at most size - 1 bytes; "" when none).
int SIM_GetLinkState(char* network, ULONG size);
// Make adapter `index` of the scenario present or absent (posts MSG_INTERFACE_ARRIVAL when
// one appears).
void SIM_SetAdapterPresent(int index, BOOL present);
// Add a network: "SSID=x;BSSID=00:11:22:33:44:55;Channel=6;Signal=-50;Security=WPA2PSK;
// Cipher=AES;Key=...;WPS=1;N=1" (the keys of a scenario's [NetworkN] section).  1 = added.
int SIM_AddNetwork(const char* spec);
// Remove networks whose BSSID ("00:11:..") or SSID matches.  Returns the number removed.
int SIM_RemoveNetwork(const char* bssidOrSsid);
int SIM_SetNetworkSignal(const char* bssidOrSsid, int rssi);
// The time the next connections take (the scenario's ConnectDelayMs), and whether the 802.1X
// server of the networks whose BSSID or SSID matches answers (EapSilent: it never does, and
// the attempt times out).  The latter returns the number of networks changed.
void SIM_SetConnectDelay(ULONG ms);
int SIM_SetNetworkSilent(const char* bssidOrSsid, BOOL silent);

// Make an export return `result` without doing anything, until SIM_ClearFailures.
void SIM_FailExport(const char* exportName, int result);
void SIM_ClearFailures(void);

// Call log: one line per export call, "Name(arguments)", secrets shown as
// "<hidden, N bytes>".  Returns the length of the whole log (the buffer gets as much as
// fits, terminated).
ULONG SIM_GetCallLog(char* buffer, ULONG size);
void SIM_ClearCallLog(void);

// Move simulated time forward: the substitute's virtual clock when it runs, else the
// world's own offset; due work of the world runs.
void SIM_AdvanceTime(ULONG ms);
// Wait (at most timeoutMs of real time) until no callback of the world is pending.
BOOL SIM_WaitIdle(ULONG timeoutMs);

// VoWLAPI.dll only: the client's main window.
// Run the supplicant callback on the library's thread with a copy of `size` bytes of data
// (none when size is 0) and a 256-byte text buffer; SIM_GetCallbackOut then gives what the
// callback left in that buffer (filled with 0xEE before the call).
void SIM_FireCallback(ULONG code, const void* data, ULONG size);
ULONG SIM_GetCallbackOut(BYTE* buffer, ULONG size);
// The text VOWL_FastPacLoad writes (a text as long as the caller's buffer is not terminated).
void SIM_SetPacLoadText(const char* text);
// The single-sign-on status VOWL_ReadSSOStatus gives: its second word and the text at byte 12.
void SIM_SetSSOStatus(ULONG word1, const char* text);
// Signal the client's Wi-Fi Direct status event, as a change of the Wi-Fi Direct state does.
// While an earlier signal has not been acknowledged (VOWL_OIDSetInfo SET_P2P_EVENT_READY
// with 1) the signal is held and given after that acknowledgement.  FALSE when the client
// has given no event (or has stopped its channel).
BOOL SIM_SignalWifiDirectEvent(void);

// VoWLAPI.dll only: a Wi-Fi Direct status record as the driver would report it (a test's
// own, hostile ones too) joins the queue of records handed out one at a time.
struct _WIFIDIRECT_STATUS;
void SIM_QueueWifiDirectStatus(const struct _WIFIDIRECT_STATUS* status);

// VoWLAPI.dll only: the system's connection sharing of the station link, as the mode
// switcher sets it (kept in the simulation's state directory for every program); FALSE
// when it cannot be stored.
BOOL SIM_SetConnectionSharing(BOOL on);

// VoWLAPI.dll only: the adapter's WPS button is pressed (as a scenario's [World]
// WpsButtonMs does at its time); the driver starts a push-button run when the client reads it.
void SIM_PressWpsButton(void);

// VoCertMgr.dll only: the WAPI certificate store becomes empty (its file is removed).
void SIM_ClearWapiCerts(void);

VO_END_C
