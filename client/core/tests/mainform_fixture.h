// The main window against the simulated driver library: a program directory of its own
// (the library, a settings file, a language file), the virtual clock, the library's test
// controls, and the windows created in the entry point's order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "vcl_test.h"
#include "vosim.h"
#include "winapi_ext.h"

struct SimControls {
  decltype(&SIM_Reset) Reset = nullptr;
  decltype(&SIM_LoadScenarioText) LoadScenarioText = nullptr;
  decltype(&SIM_SetOSCode) SetOSCode = nullptr;
  decltype(&SIM_GetCallLog) GetCallLog = nullptr;
  decltype(&SIM_ClearCallLog) ClearCallLog = nullptr;
  decltype(&SIM_FailExport) FailExport = nullptr;
  decltype(&SIM_WaitIdle) WaitIdle = nullptr;
  decltype(&SIM_FireCallback) FireCallback = nullptr;
  decltype(&SIM_GetCallbackOut) GetCallbackOut = nullptr;
  decltype(&SIM_SetPacLoadText) SetPacLoadText = nullptr;
  decltype(&SIM_SignalWifiDirectEvent) SignalWifiDirectEvent = nullptr;
};

class MainFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A scenario with `adapters` adapters (0 to 3), the OS code and the driver's delay.
  static std::string Scenario(int adapters, int os = 12, int initDelayMs = 0);
  // The world of the one-time passwords, on an older system: ExpOTP (carol / old-pass on
  // ExpiredNet, whose server finds the password expired), PeapOTP (alice on PeapNet, whose
  // server takes token123), FastOTP (bob on FastNet, EAP-FAST, fast-otp) and CorvaneHome
  // (WPA2-PSK); the three first ask for a one-time password at each connection.  `active` is
  // the active profile of a fresh state.
  static std::string CredentialsWorld(const std::string& active);
  // Creates the windows in the entry point's order (text store, chooser, advanced
  // settings, main window, then the main window's neighbours).
  void CreateWindows();
  // Runs the main window's destruction as the program's end does.
  void DestroyMain();
  // Lets the library's thread and the status thread finish, then handles the messages.
  void Pump();
  // The library's call log since the last ClearLog, one "Name(arguments)" per entry.
  std::vector<std::string> Calls();
  // Entries whose name is `name`.
  std::vector<std::string> CallsOf(const std::string& name);
  void ClearLog() { sim.ClearCallLog(); }
  // The log holds exactly this entry.
  bool Logged(const std::string& entry);
  // An export of the library, called directly (to prepare stored state).
  template <class F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib_, name)));
  }
  // The library's active profile, and the one the profile list shows as active ("" when none).
  static std::string ActiveName();
  static std::string ListedActive();
  bool DebugSaw(const std::string& fragment) const;
  int DebugCount(const std::string& fragment) const;  // lines holding it
  // The trace lines so far, and forgetting them (both safe while the library's thread traces).
  std::vector<std::string> DebugSnapshot() const;
  void ClearDebug();

  static std::string dir_;
  static HMODULE lib_;
  static SimControls sim;
  std::vector<std::string> debug_;
  std::vector<std::string> starts_;  // programs started (argument vectors joined by '|')
};

// A profile record with a name (the sim logs it) and the given security.
WLANPROFILE MakeProfile(const char* name, ULONG auth = Ndis802_11AuthModeOpen,
                        ULONG enc = Ndis802_11EncryptionDisabled);
