/*
 * Builds, once per process, a program directory holding a link to the simulated driver library, a
 * settings file, a language file and a stub adapter selector, then loads the library and binds its
 * SIM_ test controls. Each test resets the simulated world, loads a one-adapter scenario and
 * routes trace lines and process starts into the fixture's own vectors. The call-log helpers read
 * the library's whole log and split it into lines for exact or by-name matching. The trace helpers
 * share one mutex with the sink, because traces arrive from the library's thread.
 */
#include "mainform_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "AdvancedForm.h"
#include "ExtendedAPForm.h"
#include "InvalidIdPwdForm.h"
#include "NadirelForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "ResourceForm.h"
#include "SiteSurveyForm.h"
#include "VoTestDir.h"

namespace fs = std::filesystem;

// Shared by every test of every suite; a non-null lib_ marks the one-time setup as done.
std::string MainFormTest::dir_;
HMODULE MainFormTest::lib_ = nullptr;
SimControls MainFormTest::sim;

namespace {

// Guards every debug_ vector against DebugSink running on another thread while the test reads or
// clears it.
std::mutex g_debugLock;

// The program directory, removed when the process ends: after the library, loaded once for
// all the tests, has ended with the process (this object is older than the library).
std::optional<VoTestDir> g_programDir;

// ctx is the vector passed to VoDebug_SetSink; a null line is kept as an empty entry, so it still
// appears in snapshots.
void DebugSink(const char* line, void* ctx) {
  std::lock_guard<std::mutex> lock(g_debugLock);
  static_cast<std::vector<std::string>*>(ctx)->push_back(line ? line : "");
}

// argv[0] is skipped: the program path "/d/Nadirel.exe" with argv {"x", "-a", "b"} is recorded as
// "Nadirel.exe|-a|b".
BOOL RecordStart(LPCSTR program, const char* const* argv, int argc, void* ctx) {
  std::string joined = fs::path(program ? program : "").filename().string();
  for (int i = 1; i < argc; ++i) joined += std::string("|") + argv[i];
  static_cast<std::vector<std::string>*>(ctx)->push_back(joined);
  return TRUE;
}

// A missing export is a non-fatal failure that names it; the caller goes on with a null pointer.
template <class F>
F Bind(HMODULE lib, const char* name) {
  auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
  EXPECT_NE(f, nullptr) << name;
  return f;
}

}  // namespace

// Each suite calls this, but the library stays loaded, so the early return keeps the directory and
// bindings from being made twice.
void MainFormTest::SetUpTestSuite() {
  if (lib_) return;
  VoClock_UseVirtual(1000000);
  g_programDir.emplace("vo-mainform", "Stelvon.exe");
  ASSERT_TRUE(g_programDir->Made());
  dir_ = g_programDir->Path().string();
  fs::create_directories(fs::path(dir_) / "state");
  fs::create_directories(fs::path(dir_) / "Languages");
  // Set before LoadLibraryA, so the library's state lives under this test directory.
  setenv("VOSIM_STATE_DIR", (fs::path(dir_) / "state").c_str(), 1);
  const char* bin = getenv("VO_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  fs::create_symlink(fs::path(bin) / "VoWLAPI.dll", fs::path(dir_) / "VoWLAPI.dll");
  // RetryConnectTimer=45 is why the tests expect the retry timer's interval to be 45000 ms.
  std::ofstream(fs::path(dir_) / "Stelvon.ini") << "[Settings]\nDebugMode=4\n[Advance]\nRetryConnectTimer=45\n";
  std::ofstream(fs::path(dir_) / "Languages" / "Lang_USA.ini")
      << "[Strings]\nSTR_CORVANE_CONFIG_TITLE=Corvane Test Utility\nSTR_TRAY_EXIT=Exit\n";
  // The adapter selector is started by its bare name from the program directory.
  std::ofstream(fs::path(dir_) / "Nadirel.exe") << "#!/bin/sh\n";
  // owner_all includes execute permission, so the stub can be started.
  fs::permissions(fs::path(dir_) / "Nadirel.exe", fs::perms::owner_all);
  VoLocale_SetCountry("USA");
  // The test's own reference keeps the library (and its world) loaded between the tests.
  lib_ = LoadLibraryA((fs::path(dir_) / "VoWLAPI.dll").c_str());
  ASSERT_NE(lib_, nullptr);
  sim.Reset = Bind<decltype(sim.Reset)>(lib_, "SIM_Reset");
  sim.LoadScenarioText = Bind<decltype(sim.LoadScenarioText)>(lib_, "SIM_LoadScenarioText");
  sim.SetOSCode = Bind<decltype(sim.SetOSCode)>(lib_, "SIM_SetOSCode");
  sim.GetCallLog = Bind<decltype(sim.GetCallLog)>(lib_, "SIM_GetCallLog");
  sim.ClearCallLog = Bind<decltype(sim.ClearCallLog)>(lib_, "SIM_ClearCallLog");
  sim.FailExport = Bind<decltype(sim.FailExport)>(lib_, "SIM_FailExport");
  sim.WaitIdle = Bind<decltype(sim.WaitIdle)>(lib_, "SIM_WaitIdle");
  sim.FireCallback = Bind<decltype(sim.FireCallback)>(lib_, "SIM_FireCallback");
  sim.GetCallbackOut = Bind<decltype(sim.GetCallbackOut)>(lib_, "SIM_GetCallbackOut");
  sim.SetPacLoadText = Bind<decltype(sim.SetPacLoadText)>(lib_, "SIM_SetPacLoadText");
  sim.SignalWifiDirectEvent = Bind<decltype(sim.SignalWifiDirectEvent)>(lib_, "SIM_SignalWifiDirectEvent");
}

void MainFormTest::SetUp() {
  ASSERT_NE(lib_, nullptr);
  // Reset comes before the scenario, so every test starts from the same world: one adapter, OS
  // code 12.
  sim.Reset();
  sim.LoadScenarioText(Scenario(1).c_str());
  VoDebug_SetSink(DebugSink, &debug_);
  VoProcess_SetRecorder(RecordStart, &starts_);
}

// The form pointers are cleared so that the next CreateWindows creates fresh windows. WaitIdle
// runs before the sinks are detached, so the library's thread is given time to finish its work
// while the sinks are still attached.
void MainFormTest::TearDown() {
  VclTest::Reset();
  for (void** p : {reinterpret_cast<void**>(&FormResource), reinterpret_cast<void**>(&FormNadirel),
                   reinterpret_cast<void**>(&FormAdvanced), reinterpret_cast<void**>(&FormProfile),
                   reinterpret_cast<void**>(&FormSiteSurvey), reinterpret_cast<void**>(&FormProfileEdit),
                   reinterpret_cast<void**>(&FormPeapIdPwd), reinterpret_cast<void**>(&FormExtendedAP),
                   reinterpret_cast<void**>(&FormInvalidIdPwd)})
    *p = nullptr;
  FormMain = nullptr;
  sim.WaitIdle(2000);
  VoProcess_SetRecorder(nullptr, nullptr);
  VoDebug_SetSink(nullptr, nullptr);
}

// Adapter i's hardware ID and MAC end in the single digit i: Scenario(2) gives PID_3070 and
// PID_3071 with MACs ending :00 and :01. That is why adapters stays in the 0 to 3 range.
std::string MainFormTest::Scenario(int adapters, int os, int initDelayMs) {
  std::ostringstream s;
  s << "[World]\nOSCode=" << os << "\nAdmin=1\nInitDelayMs=" << initDelayMs << "\nConnectDelayMs=2000\n";
  for (int i = 0; i < adapters; ++i)
    s << "[Adapter" << i << "]\nDescription=Corvane Adapter " << i << "\nHardwareID=USB\\VID_1A3C&PID_307" << i
      << "\nType=4\nMAC=00:0C:43:30:72:0" << i << "\n";
  s << "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n";
  return s.str();
}

std::string MainFormTest::CredentialsWorld(const std::string& active) {
  std::string s = Scenario(1, 9);
  // find('\n') + 1 is just past "[World]\n", so ActiveProfile becomes the world section's first
  // key. The next line drops CorvaneOpen and everything after it, keeping the adapters.
  s.insert(s.find('\n') + 1, "ActiveProfile=" + active + "\n");
  s = s.substr(0, s.find("[Network0]"));
  s += "[Network0]\nSSID=ExpiredNet\nBSSID=00:1C:F0:10:00:11\nChannel=1\nSignal=-45\nSecurity=WPA2\nEapMethod=PEAP\n"
       "Identity=carol\nPassword=old-pass\nPasswordExpired=1\n"
       "[Network1]\nSSID=PeapNet\nBSSID=00:1C:F0:10:00:12\nChannel=6\nSignal=-50\nSecurity=WPA2\nEapMethod=PEAP\n"
       "Identity=alice\nPassword=token123\n"
       "[Network2]\nSSID=FastNet\nBSSID=00:1C:F0:10:00:13\nChannel=11\nSignal=-52\nSecurity=WPA2\nEapMethod=FAST\n"
       "Identity=bob\nPassword=fast-otp\n"
       "[Network3]\nSSID=CorvaneHome\nBSSID=00:1C:F0:10:00:14\nChannel=6\nSignal=-40\nSecurity=WPA2PSK\n"
       "Key=corvane-home\n"
       "[Profile0]\nName=ExpOTP\nSSID=ExpiredNet\nSecurity=WPA2\nIdentity=carol\nPassword=old-pass\nOneTimePassword=1\n"
       "[Profile1]\nName=PeapOTP\nSSID=PeapNet\nSecurity=WPA2\nIdentity=alice\nOneTimePassword=1\n"
       "[Profile2]\nName=FastOTP\nSSID=FastNet\nSecurity=WPA2\nEapMethod=FAST\nIdentity=bob\nOneTimePassword=1\n"
       "[Profile3]\nName=CorvaneHome\nSSID=CorvaneHome\nSecurity=WPA2PSK\nKey=corvane-home\n";
  return s;
}

void MainFormTest::CreateWindows() {
  Application->CreateForm(FormResource);
  Application->CreateForm(FormNadirel);
  Application->CreateForm(FormAdvanced);
  Application->CreateForm(FormMain);
  Application->CreateForm(FormProfile);
  Application->CreateForm(FormSiteSurvey);
  Application->CreateForm(FormProfileEdit);
  Application->CreateForm(FormPeapIdPwd);
  Application->CreateForm(FormExtendedAP);
  Application->CreateForm(FormInvalidIdPwd);
}

void MainFormTest::DestroyMain() {
  ASSERT_NE(FormMain, nullptr);
  FormMain->Free();  // OnDestroy first, then the destructor
}

// Each round waits for the library's thread, runs timers that are due at the unchanged virtual
// time, then handles messages. Three rounds let work started by one round's messages finish in the
// next.
void MainFormTest::Pump() {
  for (int i = 0; i < 3; ++i) {
    sim.WaitIdle(2000);
    VoClock_Advance(0);
    Application->ProcessMessages();
  }
}

std::vector<std::string> MainFormTest::Calls() {
  // The first call, with no buffer, returns the log's length. The buffer gets one extra byte for
  // the terminator, which resize then drops. getline adds no empty entry after a trailing newline.
  ULONG size = sim.GetCallLog(nullptr, 0);
  std::string log(size + 1, '\0');
  sim.GetCallLog(log.data(), size + 1);
  log.resize(size);
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string MainFormTest::ActiveName() {
  char name[128] = {};
  VOWLAPI.VOWL_ReadActiveProfileName(name);
  // Keeps the string bounded if the library fills all 128 bytes.
  name[127] = 0;
  return name;
}

std::string MainFormTest::ListedActive() {
  TListItems* rows = FormProfile->lvProfileList->GetItems();
  for (int i = 0; i < rows->GetCount(); ++i) {
    const auto* item = static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(i)->GetData());
    // The first row whose status is not -1 counts as active.
    if (item->nStatus != -1) return item->strName;
  }
  return "";
}

std::vector<std::string> MainFormTest::CallsOf(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& c : Calls())
    if (c.compare(0, name.size() + 1, name + "(") == 0) out.push_back(c);
  return out;
}

bool MainFormTest::Logged(const std::string& entry) {
  for (const auto& c : Calls())
    if (c == entry) return true;
  return false;
}

bool MainFormTest::DebugSaw(const std::string& fragment) const { return DebugCount(fragment) > 0; }

int MainFormTest::DebugCount(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(g_debugLock);
  int n = 0;
  for (const auto& l : debug_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> MainFormTest::DebugSnapshot() const {
  std::lock_guard<std::mutex> lock(g_debugLock);
  return debug_;
}

void MainFormTest::ClearDebug() {
  std::lock_guard<std::mutex> lock(g_debugLock);
  debug_.clear();
}

WLANPROFILE MakeProfile(const char* name, ULONG auth, ULONG enc) {
  WLANPROFILE p;
  // Zeroing leaves the identity, password and keys empty. strncpy copies at most the field's size
  // minus one, and the memset supplies the terminator.
  memset(&p, 0, sizeof(p));
  strncpy(p.strProfileName, name, sizeof(p.strProfileName) - 1);
  // The SSID is always CorvaneOpen, the open network of Scenario's Network0, unless the test
  // overwrites it.
  p.SSID.SsidLength = 11;
  memcpy(p.SSID.Ssid, "CorvaneOpen", 11);
  p.enumNetworkType = Ndis802_11Infrastructure;
  p.enumAuthenMode = auth;
  p.enumEncryStatus = enc;
  return p;
}
