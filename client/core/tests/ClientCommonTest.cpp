/*
 * Tests the client's shared helpers against a fake driver library loaded from CORE_FAKES_DIR. Each
 * test runs in a program directory of its own, and the fixture's sink collects the debug lines the
 * helpers write. A test can therefore check both the library calls, read back through the fake's
 * FAKE_Log export, and the trace.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ClientCommon.h"
#include "VoTestDir.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

class ClientCommonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.emplace("vo-clientcommon", "Stelvon.exe");
    ASSERT_TRUE(program->Made());
    dir = program->Path();
    VoDebug_SetSink(&Sink, this);
  }
  void TearDown() override {
    // The library is released only if the test loaded it, and the sink is detached before the
    // fixture and its lines vector go away.
    if (VOWLAPI.hWlApi) VOWLAPI.Release();
    VoDebug_SetSink(nullptr, nullptr);
    program.reset();
  }
  static void Sink(const char* line, void* ctx) { static_cast<ClientCommonTest*>(ctx)->lines.emplace_back(line); }
  void Load() {
    fs::path fake = fs::path(getenv("CORE_FAKES_DIR")) / "core_fake_wlapi_new.dll";
    ASSERT_TRUE(VOWLAPI.LoadDll(fake.c_str()));
  }
  std::string FakeLog() {
    auto fn = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(VOWLAPI.hWlApi, "FAKE_Log")));
    return fn();
  }
  // Sets the count that the fake's VOWL_GetAvailableChannels reports; it starts at 13.
  void SetChannels(ULONG n) {
    auto fn = reinterpret_cast<void (*)(ULONG)>(
        reinterpret_cast<void*>(GetProcAddress(VOWLAPI.hWlApi, "FAKE_SetChannelCount")));
    fn(n);
  }
  std::optional<VoTestDir> program;
  fs::path dir;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(ClientCommonTest, SupportsExtendedFeatures) {
  const struct {
    ULONG type;
    int expected;
  } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {7, 1}, {0xFFFFFFFF, 1}};
  for (const auto& c : cases) {
    VOWLAPI.AdapterInfo.nAdapterType = c.type;
    EXPECT_EQ(SupportsExtendedFeatures(), c.expected) << c.type;
  }
  // The adapter type is a global, so it is put back for the tests that follow.
  VOWLAPI.AdapterInfo.nAdapterType = 0;
}

TEST_F(ClientCommonTest, ScanTimeFromTheChannelCount) {
  EXPECT_EQ(SetTimerForScanByChnList(9), 0);  // library not loaded: no crash, no channels
  Load();
  // The fake reports 13 channels: 13 * 150 = 1950.
  EXPECT_EQ(SetTimerForScanByChnList(9), 1950);
  SetChannels(0);
  EXPECT_EQ(SetTimerForScanByChnList(9), 0);
  SetChannels(200);  // more than the 64-byte buffer holds
  // The count is capped at the buffer's 64 entries: 64 * 150 = 9600.
  EXPECT_EQ(SetTimerForScanByChnList(9), 64 * 150);
}

TEST_F(ClientCommonTest, WorkerThreadsCallTheLibraryOnce) {
  Load();
  // Level 3 lets the helpers' trace lines reach the sink; the level goes back to 0 before the
  // checks.
  VOWLAPI.nDebugMode = 3;
  lines.clear();
  RenewIPAddrThread(nullptr);
  EnableDHCPThread(nullptr);
  VOWLAPI.nDebugMode = 0;
  // Searched for rather than compared whole, because the fake's log keeps every call made since
  // the library was loaded.
  EXPECT_NE(FakeLog().find("VOWL_RenewIPAddr\nVOWL_IsEnableICS\nVOWL_EnableDhcpServer(1)\n"), std::string::npos);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[Stelvon] --> RenewIPAddrThread\n", "[Stelvon] call VOWL_RenewIPAddr() return 1\n",
                       "[Stelvon] <-- RenewIPAddrThread\n", "[Stelvon] --> EnableDHCPThread\n",
                       "[Stelvon] ICS is enabled, call VOWL_EnableDhcpServer()\n",
                       "[Stelvon] call VOWL_EnableDhcpServer(1) return 1\n", "[Stelvon] <-- EnableDHCPThread\n"}));
}
