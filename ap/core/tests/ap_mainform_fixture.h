// Brimmar's windows against the simulated access-point library: a program directory of its
// own (the library, a settings file, a language file with distinct texts), a state
// directory and the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ApAboutForm.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApNadirelForm.h"
#include "ApNeighbourForms.h"
#include "ApResourceForm.h"
#include "VoTestDir.h"
#include "vcl_test.h"
#include "vcl_view.h"
#include "vosim.h"
#include "winapi_ext.h"

class ApMainForm : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    // lib_ and dir_ are static, so a second suite in the same process reuses the program directory
    // and the loaded library instead of making them again.
    if (lib_) return;
    // The clock turns virtual before the library loads; from then on it moves only when Run
    // advances it.
    VoClock_UseVirtual(1000000);
    // Removed when the process ends, after the library loaded below (this object is older).
    static std::optional<VoTestDir> programDir;
    programDir.emplace("vo-ap-main", "Brimmar.exe");
    ASSERT_TRUE(programDir->Made());
    dir_ = programDir->Path().string();
    fs::create_directories(fs::path(dir_) / "state");
    fs::create_directories(fs::path(dir_) / "Languages");
    // The simulated library gets its state folder inside the program directory, set before the
    // library is loaded below.
    setenv("VOSIM_STATE_DIR", (fs::path(dir_) / "state").c_str(), 1);
    const char* bin = getenv("VO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // The library is linked beside the executable path that the test directory points into.
    fs::create_symlink(fs::path(bin) / "VoAPAPI.dll", fs::path(dir_) / "VoAPAPI.dll");
    std::ofstream(fs::path(dir_) / "Brimmar.ini") << "[Settings]\nDebugMode=4\n[Advance]\nWaitforDriverInitialized=5\n";
    std::ofstream lang(fs::path(dir_) / "Languages" / "APStr_USA.ini");
    lang << "[Strings]\nSTR_BRIMMAR_MESSAGE=SoftAP Utility\n";
    // Each key's text is its own name, so a test can tell which slot a window shows; only
    // STR_BRIMMAR_MESSAGE gets a readable title.
    for (const char* key :
         {"STR_CORVANE_NOTEXIST", "STR_CORVANE_LOST", "STR_CORVANE_WEAK", "STR_CORVANE_NORMAL", "STR_CORVANE_GOOD",
          "STR_TRAY_OpenUI", "STR_TRAY_SwitchToSTA", "STR_TRAY_ExitUI", "STR_UI_LOCKED", "STR_24G", "STR_5G",
          "STR_InvalidMacAddress", "STR_NotAccept_MulticastAddress", "STR_NotAccept_OwnAddress",
          "STR_Duplicate_MacAddress", "STR_NoACList", "STR_ACPolicy_NotUse", "STR_ACPolicy_AllowAll",
          "STR_ACPolicy_RejectAll", "STR_ASSOCLIST_YES", "STR_ASSOCLIST_NO"})
      lang << key << "=" << key << "\n";
    // Closing flushes the language file before anything reads it.
    lang.close();
    // With the country USA, CountryFilePath names APStr_USA.ini, the file just written.
    VoLocale_SetCountry("USA");
    lib_ = LoadLibraryA((fs::path(dir_) / "VoAPAPI.dll").c_str());
    ASSERT_NE(lib_, nullptr);
  }
  template <class F>
  static F Sim(const char* name) {
    // F comes from decltype of the library's own declaration, so each call takes the signature of
    // its header; the cast goes through void* to turn the looked-up address into that pointer
    // type.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib_, name)));
  }
  void SetUp() override {
    ASSERT_NE(lib_, nullptr);
    // Each test starts from the simulated world's initial state.
    Sim<decltype(&SIM_Reset)>("SIM_Reset")();
  }
  void TearDown() override {
    // After VclTest::Reset the global form pointers are cleared, so the next test's CreateWindows
    // starts with none; waiting for the library to go idle keeps its pending work out of the next
    // test.
    VclTest::Reset();
    for (void** p : {reinterpret_cast<void**>(&FormNadirel), reinterpret_cast<void**>(&FormAbout),
                     reinterpret_cast<void**>(&FormConfigAP), reinterpret_cast<void**>(&FormAccessControl),
                     reinterpret_cast<void**>(&FormAssociateList), reinterpret_cast<void**>(&FormAdvanced),
                     reinterpret_cast<void**>(&FormMain), reinterpret_cast<void**>(&FormHide),
                     reinterpret_cast<void**>(&FormResource)})
      *p = nullptr;
    Sim<decltype(&SIM_WaitIdle)>("SIM_WaitIdle")(5000);
  }
  // adapters adapters "Corvane Adapter N" (MAC 00:0C:43:30:72:0N), and the lines in extra
  // (more [World] keys first, then sections).
  static void LoadScenario(int adapters, bool admin = true, const std::string& world = "",
                           const std::string& sections = "") {
    std::ostringstream s;
    // The extra world lines follow the fixed keys, so they stay in the [World] section ahead of
    // the adapter sections.
    s << "[World]\nOSCode=12\nApUpDelayMs=1000\nAdmin=" << (admin ? 1 : 0) << "\n" << world;
    for (int i = 0; i < adapters; ++i)
      s << "[Adapter" << i << "]\nDescription=Corvane Adapter " << i << "\nHardwareID=USB\\VID_1A3C&PID_307" << i
        << "\nType=4\nMAC=00:0C:43:30:72:0" << i << "\n";
    s << sections;
    ASSERT_EQ(Sim<decltype(&SIM_LoadScenarioText)>("SIM_LoadScenarioText")(s.str().c_str()), 1);
  }
  // The program's windows, as its entry point creates them.
  void CreateWindows() { ApCreateWindows(); }
  // Moves the clock on in one-second steps, running the library's work and the messages.
  static void Run(unsigned ms) {
    for (unsigned done = 0; done < ms;) {
      // Run(2500) advances 1000, 1000 and then 500 ms, waiting for the library and processing
      // messages after each step; Run(0) does nothing.
      const unsigned step = ms - done < 1000 ? ms - done : 1000;
      VoClock_Advance(step);
      Sim<decltype(&SIM_WaitIdle)>("SIM_WaitIdle")(5000);
      Application->ProcessMessages();
      done += step;
    }
  }
  static std::string CallLog() {
    // The first call, with no buffer, returns the log's length; the buffer then gets one more byte
    // for the terminator, which the resize drops.
    const ULONG size = Sim<decltype(&SIM_GetCallLog)>("SIM_GetCallLog")(nullptr, 0);
    std::string log(size + 1, '\0');
    Sim<decltype(&SIM_GetCallLog)>("SIM_GetCallLog")(log.data(), size + 1);
    log.resize(size);
    return log;
  }
  static void ClearCallLog() { Sim<decltype(&SIM_ClearCallLog)>("SIM_ClearCallLog")(); }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character past each hit, so overlapping matches count: Count("aaa",
    // "aa") is 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  static inline std::string dir_;
  static inline HMODULE lib_ = nullptr;
};
