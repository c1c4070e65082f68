// What the simulation's tests share: a fresh world, the first adapter selected, a plain
// profile, the supplicant's events a test's adapter receives, and letting the simulated time
// pass.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace simtest {

// A new folder /tmp/vosim-<name>-XXXXXX for a test's world ("" when it cannot be made).
// Every folder made so is removed when the process ends: a test's world may still write to
// its state directory after the test (a later test's reset before it names its own).
inline std::string TestFolder(const char* name) {
  static struct Made {
    std::vector<std::string> paths;
    ~Made() {
      std::error_code ec;
      for (const std::string& p : paths) std::filesystem::remove_all(p, ec);
    }
  } made;
  std::string dir = std::string("/tmp/vosim-") + name + "-XXXXXX";
  if (!mkdtemp(dir.data())) return "";
  made.paths.push_back(dir);
  return dir;
}

// A fresh world: a state directory of its own ("state" in a new TestFolder(name), put in
// *stateDir when given), the virtual clock, no scenario file, everything reset.  Call it
// under ASSERT_NO_FATAL_FAILURE.
inline void FreshWorld(const char* name, std::string* stateDir = nullptr) {
  const std::string dir = TestFolder(name);
  ASSERT_FALSE(dir.empty());
  const std::string state = dir + "/state";
  if (stateDir) *stateDir = state;
  setenv("VOSIM_STATE_DIR", state.c_str(), 1);
  if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
  unsetenv("VOSIM_SCENARIO");
  SIM_Reset();
}

inline std::mutex& EventLock() {
  static std::mutex m;
  return m;
}
inline std::vector<DWORD>& EventList() {
  static std::vector<DWORD> v;
  return v;
}
// The callback to give VOWL_AdapterSelect.
inline void RecordEvent(DWORD code, void*, char*) {
  std::lock_guard<std::mutex> l(EventLock());
  EventList().push_back(code);
}
// The events since the last call.
inline std::vector<DWORD> TakeEvents() {
  std::lock_guard<std::mutex> l(EventLock());
  std::vector<DWORD> e;
  e.swap(EventList());
  return e;
}
// Starts the station library on the loaded scenario and selects its first adapter (put in
// *adapter), with callback (null: none) for its events.  Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void SelectFirstAdapter(ADAPTER_INFO* adapter, PFN_VOWL_CALLBACK callback = nullptr) {
  ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
  auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
  ASSERT_EQ(VOWL_GetAvailableAdapters(list, 1), VOWL_ERROR_SUCCESS);
  *adapter = list->Adapter[0];
  ASSERT_EQ(VOWL_AdapterSelect(adapter, callback, nullptr), VOWL_ERROR_SUCCESS);
}
// A profile named after the SSID of an infrastructure network, with the authentication mode
// and encryption given; nothing else set.
inline WLANPROFILE InfrastructureProfile(const char* ssid, ULONG auth = Ndis802_11AuthModeOpen,
                                         ULONG enc = Ndis802_11EncryptionDisabled) {
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  snprintf(p.strProfileName, sizeof p.strProfileName, "%s", ssid);
  p.SSID.SsidLength = (ULONG)strlen(ssid);
  memcpy(p.SSID.Ssid, ssid, p.SSID.SsidLength);
  p.enumNetworkType = Ndis802_11Infrastructure;
  p.enumAuthenMode = auth;
  p.enumEncryStatus = enc;
  return p;
}
// The WPA2-PSK profile of the network "CorvaneHome", under the name given.
inline WLANPROFILE HomeProfile(const std::string& name, LONG id = 0) {
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  snprintf(p.strProfileName, sizeof p.strProfileName, "%s", name.c_str());
  p.SSID.SsidLength = 11;
  memcpy(p.SSID.Ssid, "CorvaneHome", 11);
  p.enumNetworkType = Ndis802_11Infrastructure;
  p.enumAuthenMode = Ndis802_11AuthModeWPA2PSK;
  p.enumEncryStatus = Ndis802_11Encryption3Enabled;
  p.nPskKeyLen = 12;
  memcpy(p.chPskKey, "corvane-home", 12);
  p.nProfileID = id;
  return p;
}
// The names of the selected adapter's profiles, in the library's order.
inline std::vector<std::string> ProfileNames() {
  int n = 0;
  VOWL_ReadProfileList(nullptr, &n);
  std::vector<WLANPROFILE> list(static_cast<size_t>(n > 1 ? n : 1));
  VOWL_ReadProfileList(list.data(), &n);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.emplace_back(list[static_cast<size_t>(i)].strProfileName);
  return names;
}
// A file's whole text ("" when it cannot be read).
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);  // 0 for a file of /proc
  if (!ec) text.reserve(static_cast<size_t>(size));
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<size_t>(in.gcount()));
  return text;
}
// Lets ms of simulated time pass and the work it makes due run.
inline void Settle(ULONG ms = 0) {
  SIM_AdvanceTime(ms);
  SIM_WaitIdle(5000);
}

// The texts shown to the user in message boxes since the last call: the world's and the
// platform's stored-file reports, shown from the message loop (a little simulated time passes).
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> v;
  return v;
}
inline int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Boxes().push_back(text ? text : "");
  return IDOK;
}
inline std::vector<std::string> ShownBoxes() {
  VoUiHooks hooks{};
  hooks.messageBox = &RecordBox;
  VoUi_SetHooks(&hooks);
  VoClock_Advance(20);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  VoUi_SetHooks(nullptr);
  std::vector<std::string> out;
  out.swap(Boxes());
  return out;
}

}  // namespace simtest
