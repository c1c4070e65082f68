/*
 * Tests how VOWLLIB loads and releases a driver library, using fake libraries from CORE_FAKES_DIR.
 * Each test gets its own program directory from VoTestDir and collects the debug lines in `lines`
 * through VoDebug_SetSink; a certificate library is put in that directory only when the test calls
 * PutCertMgr. A test that raises the debug level binds VoDebug to its local object's nDebugMode
 * and must bind it back to VOWLAPI.nDebugMode before that object goes away. The checks cover bound
 * and missing exports, calls of missing exports, release logging, the scan buffer, default texts
 * and profile, and a library that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "VoTestDir.h"
#include "VoWlLib.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

// When the variable is unset this returns an empty path, so Driver and PutCertMgr fall back to
// bare names relative to the working directory.
fs::path FakesDir() {
  const char* d = getenv("CORE_FAKES_DIR");
  return d ? fs::path(d) : fs::path();
}

// A program directory of its own; VoCertMgr.dll is put there only when asked.
class WrapperTest : public ::testing::Test {
 protected:
  // An ASSERT failure here stops the test before its body runs. The sink gets `this` as its
  // context so that lines reach this fixture.
  void SetUp() override {
    program.emplace("vo-wrapper", "Stelvon.exe");
    ASSERT_TRUE(program->Made());
    dir = program->Path();
    VoDebug_SetSink(&Sink, this);
  }
  // The sink is removed first, so no debug output written after the test reaches a fixture that is
  // being torn down.
  void TearDown() override {
    VoDebug_SetSink(nullptr, nullptr);
    program.reset();
  }
  // Static to match the plain function-pointer callback; the fixture comes back through ctx.
  static void Sink(const char* line, void* ctx) { static_cast<WrapperTest*>(ctx)->lines.emplace_back(line); }
  void PutCertMgr() { fs::copy_file(FakesDir() / "core_fake_certmgr.dll", dir / "VoCertMgr.dll"); }
  std::string Driver(const char* name) { return (FakesDir() / name).string(); }
  // Reads the fake library's own call log through its FAKE_Log export, and gives "<no log>" when
  // the module has no such export.
  std::string FakeLog(HMODULE m) {
    auto fn = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "FAKE_Log")));
    return fn ? fn() : "<no log>";
  }
  // Optional, so SetUp creates the directory and TearDown removes it at fixed points.
  std::optional<VoTestDir> program;
  fs::path dir;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(WrapperTest, MissingExportsStayNullAndTheOthersAreBound) {
  VOWLLIB lib;
  ASSERT_TRUE(lib.LoadDll(Driver("core_fake_wlapi_new.dll").c_str()));
  EXPECT_NE(lib.hWlApi, nullptr);
  EXPECT_TRUE(lib.VOWL_GetWinOS);
  EXPECT_TRUE(lib.VOWL_DeInitial);
  EXPECT_TRUE(lib.VOWL_StartMediaServer == nullptr);  // last of the Wi-Fi Direct block
  EXPECT_FALSE(lib.VOWL_AdapterSelect);
  EXPECT_FALSE(lib.VOWL_InitExtregWPS);
  EXPECT_EQ(lib.VOWL_GetWinOS(), 12);

  // Without VoCertMgr.dll in the program directory: no handle, no certificate exports.
  EXPECT_EQ(lib.hCertMgr, nullptr);
  EXPECT_FALSE(lib.VoCertMgr_IsLegal);

  // A call of a missing export does not crash: it logs at level 1 and fails with 0.
  lib.nDebugMode = 1;
  // The level pointer now refers to a local object, so it is bound back to the global at the end
  // of the test, before lib is destroyed.
  VoDebug_BindLevel(&lib.nDebugMode);
  lines.clear();
  ADAPTER_INFO adapter{};
  EXPECT_EQ(lib.VOWL_AdapterSelect(&adapter, nullptr, nullptr), 0);
  EXPECT_EQ(lib.VoCertMgr_IsLegal("x"), 0);
  // One line per missing call: the adapter export and the certificate export.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("VOWL_AdapterSelect"), std::string::npos);
  EXPECT_EQ(lines[0].rfind("[Stelvon] ", 0), 0u);
  lib.Release();
  VoDebug_BindLevel(&VOWLAPI.nDebugMode);
}

TEST_F(WrapperTest, CertificateLibraryFromTheProgramDirectory) {
  // The certificate library has to be in the program directory before LoadDll, because that is the
  // only place this test puts it.
  PutCertMgr();
  VOWLLIB lib;
  ASSERT_TRUE(lib.LoadDll(Driver("core_fake_wlapi_new.dll").c_str()));
  ASSERT_NE(lib.hCertMgr, nullptr);
  EXPECT_TRUE(lib.VoCertMgr_IsLegal);
  EXPECT_FALSE(lib.VoCertMgr_GetIdentity);
  EXPECT_EQ(lib.VoCertMgr_IsLegal("cert"), 1);
  EXPECT_EQ(FakeLog(lib.hCertMgr), "VoCertMgr_IsLegal\n");

  lib.nDebugMode = 3;
  VoDebug_BindLevel(&lib.nDebugMode);
  lines.clear();
  lib.Release();
  VoDebug_BindLevel(&VOWLAPI.nDebugMode);
  // The certificate library is freed before the driver, and both frees sit between the entry and
  // exit lines.
  EXPECT_EQ(lines, (std::vector<std::string>{"[Stelvon] --> VOWLLIB::Release\n",
                                             "[Stelvon] FreeLibrary(VoCertMgr.dll) success!\n",
                                             "[Stelvon] FreeLibrary(VOWLAPI.dll) success!\n",
                                             "[Stelvon] <-- VOWLLIB::Release\n"}));
  EXPECT_EQ(lib.pRepositBssidList, nullptr);
  // After the release nothing reaches the unloaded code.
  EXPECT_FALSE(lib.VOWL_GetWinOS);
  // Even after release, calling the member still returns 0, as a call of a missing export does.
  EXPECT_EQ(lib.VOWL_GetWinOS(), 0);
}

TEST_F(WrapperTest, ReleaseWithoutCertificateLibraryLogsNothingAboutIt) {
  VOWLLIB lib;
  ASSERT_TRUE(lib.LoadDll(Driver("core_fake_wlapi_new.dll").c_str()));
  lib.nDebugMode = 5;
  VoDebug_BindLevel(&lib.nDebugMode);
  lines.clear();
  lib.Release();
  VoDebug_BindLevel(&VOWLAPI.nDebugMode);
  for (const std::string& l : lines) EXPECT_EQ(l.find("VoCertMgr"), std::string::npos) << l;
  // At level 5, with no certificate library, the release writes three lines: entry, the driver's
  // FreeLibrary, and exit.
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(WrapperTest, ScanBufferSizeFollowsTheOsGeneration) {
  const struct {
    const char* driver;
    uint32_t size;
  } cases[] = {{"core_fake_wlapi_old.dll", 32768}, {"core_fake_wlapi_new.dll", 65536}, {"core_fake_wlapi_bare.dll", 65536}};
  for (const auto& c : cases) {
    VOWLLIB lib;
    ASSERT_TRUE(lib.LoadDll(Driver(c.driver).c_str())) << c.driver;
    EXPECT_EQ(lib.nRepositBssidListSize, c.size) << c.driver;
    ASSERT_NE(lib.pRepositBssidList, nullptr);
    // Every byte of the buffer is checked, so a buffer that was allocated but not cleared fails
    // the test.
    for (uint32_t i = 0; i < c.size; ++i) ASSERT_EQ(lib.pRepositBssidList[i], 0) << i;
    lib.Release();
  }
}

TEST_F(WrapperTest, DefaultProfileAndAdapterTexts) {
  VOWLLIB lib;
  // These fields are filled with non-zero bytes first, so the checks below show that LoadDll
  // writes them, not that they started at zero.
  memset(lib.AdapterInfo.chDescription, 'd', sizeof(lib.AdapterInfo.chDescription));
  memset(lib.AdapterInfo.chText4, 'x', sizeof(lib.AdapterInfo.chText4));
  memset(lib.AdapterInfo.chLocation, 'l', 4);
  memset(&lib.DefaultProfile, 0x5A, sizeof(lib.DefaultProfile));
  ASSERT_TRUE(lib.LoadDll(Driver("core_fake_wlapi_bare.dll").c_str()));

  WLANPROFILE expected;
  // Zeroing the whole struct first makes padding bytes equal too, so memcmp compares only the set
  // fields.
  memset(&expected, 0, sizeof(expected));
  expected.enumNetworkType = 1;
  expected.enumPreamType = 2;
  expected.lRtsThre = 2347;
  expected.lFragThre = 2346;
  expected.enumEncryStatus = 1;
  expected.wepDefaultKey = 1;
  expected.lFreq = 6;
  EXPECT_EQ(memcmp(&lib.DefaultProfile, &expected, sizeof(expected)), 0);

  EXPECT_EQ(lib.AdapterInfo.chDescription[0], 0);
  EXPECT_EQ(lib.AdapterInfo.chDescription[63], 0);
  EXPECT_EQ(lib.AdapterInfo.chText4[383], 0);
  EXPECT_EQ(lib.AdapterInfo.chLocation[0], 'l');  // only the first four texts are emptied
  lib.Release();
}

TEST_F(WrapperTest, UnloadableLibraryLeavesEverythingUnsetButReadsTheSettings) {
  std::ofstream(dir / "Stelvon.ini") << "[Settings]\nDebugMode=2\n";
  VOWLLIB lib;
  // The settings file is written before this call, and it is still read although the load fails.
  EXPECT_FALSE(lib.LoadDll((dir / "VoWLAPI.dll").c_str()));
  EXPECT_FALSE(lib.LoadDll(nullptr));
  EXPECT_EQ(lib.nDebugMode, 2);
  EXPECT_EQ(lib.hWlApi, nullptr);
  EXPECT_EQ(lib.pRepositBssidList, nullptr);
  EXPECT_FALSE(lib.VOWL_GetWinOS);
  // A zero here shows that the default profile is filled in only when a load succeeds.
  EXPECT_EQ(lib.DefaultProfile.lRtsThre, 0);
}
