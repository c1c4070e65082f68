// What the profile editor relies on: each stored profile's PAC list (read with the count
// first, kept across a restart, following the profile's renaming and deletion), the ad hoc
// WPA2 answer, the channel list of a region with channels 34 to 46 and profiles whose frequency is kHz.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

const char* kScenario =
    "[World]\nOSCode=12\n"
    "[Adapter0]\nDescription=A\nHardwareID=USB\\VID_1\nType=4\nMAC=00:0C:43:30:72:00\nModel=2\nFixedRegion5=10\n"
    "AdhocWPA2AES=1\n"
    "[Profile0]\nName=Fast\nSSID=CorvaneFast\nSecurity=Open\nChannel=36\n"
    "[Profile1]\nName=Plain\nSSID=CorvanePlain\nSecurity=Open\n";

// Mirrors one entry of the library's PAC list, and the tests hand arrays of it to the library. The
// static_assert stops the build if its size ever differs from PAC_FILE_ENTRY_SIZE.
struct Pac {
  ULONG marked;
  char name[256];
  char path[256];
};
static_assert(sizeof(Pac) == PAC_FILE_ENTRY_SIZE, "entry size");

// Zeroes the whole entry first, so unused name and path bytes are the same on every run. The name
// is cut at 255 characters to keep its terminator. The path is "/pacs/" plus the name, so "b.PAC"
// gives "/pacs/b.PAC".
Pac MakePac(ULONG marked, const char* name) {
  Pac p;
  memset(&p, 0, sizeof(p));
  p.marked = marked;
  strncpy(p.name, name, sizeof(p.name) - 1);
  snprintf(p.path, sizeof(p.path), "/pacs/%s", name);
  return p;
}

class SimProfileEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string tmpl = simtest::TestFolder("pe");
    ASSERT_FALSE(tmpl.empty());
    const std::string dir = tmpl + "/state";
    // The state is pointed at this test's own folder before any reload, so profiles and PAC lists
    // stored by other tests are not seen.
    setenv("VOSIM_STATE_DIR", dir.c_str(), 1);
    // The virtual clock is turned on only when it is not already in use.
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    SIM_Reset();
    ASSERT_EQ(SIM_LoadScenarioText(kScenario), 1);
    // Removing the state file makes the reload below start from the scenario alone. Later reloads
    // in these tests expect 1 once a state has been written.
    unlink((dir + "/vowlapi.state").c_str());
    ASSERT_EQ(SIM_ReloadState(), 2);  // nothing stored yet: the scenario's profiles
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_));
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  // Asks for the count with a null buffer first, then reads that many entries. With a count of 0
  // the second call is skipped, and *result keeps the first call's answer. That is how an unknown
  // profile reports VOWL_ERROR_NO_PROFILE here.
  std::vector<Pac> Read(const char* profile, int* result = nullptr) {
    char name[128] = {};
    strncpy(name, profile, sizeof(name) - 1);
    ULONG count = 0;
    int r = VOWL_ReadPACList(nullptr, &count, name);
    std::vector<Pac> out(count);
    if (count) r = VOWL_ReadPACList(out.data(), &count, name);
    if (result) *result = r;
    return out;
  }
  // An empty vector is sent as a count of 0 with a null entry pointer, which the first test uses
  // to clear a profile's list.
  int Write(const char* profile, std::vector<Pac> pacs) {
    char name[128] = {};
    strncpy(name, profile, sizeof(name) - 1);
    PAC_LIST list{static_cast<ULONG>(pacs.size()), pacs.empty() ? nullptr : pacs.data()};
    return VOWL_WritePACList(&list, name);
  }
  ADAPTER_INFO adapter_{};
};

}  // namespace

// Each test starts from the scenario alone, so the Fast profile has no PAC list until this write.
TEST_F(SimProfileEdit, EachProfileKeepsItsOwnPacListAcrossARestart) {
  EXPECT_TRUE(Read("Fast").empty());
  ASSERT_EQ(Write("Fast", {MakePac(1, "a.PAC"), MakePac(0, "b.PAC")}), VOWL_ERROR_SUCCESS);
  // A reload that returns 1 reads the written state back, so the checks below see what survives a
  // restart.
  ASSERT_EQ(SIM_ReloadState(), 1);
  std::vector<Pac> got = Read("Fast");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].marked, 1u);
  EXPECT_STREQ(got[1].name, "b.PAC");
  EXPECT_STREQ(got[1].path, "/pacs/b.PAC");
  // The other profile's list stays empty, so lists are kept per profile.
  EXPECT_TRUE(Read("Plain").empty());
  // Room for fewer entries than the profile has: the room is filled and the count told.
  Pac one;
  // room goes in as 1 and comes back as 2, the profile's full count. The single slot still
  // receives the first entry, a.PAC.
  ULONG room = 1;
  char name[128] = "Fast";
  EXPECT_EQ(VOWL_ReadPACList(&one, &room, name), VOWL_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(room, 2u);
  EXPECT_STREQ(one.name, "a.PAC");
  // An empty list clears it.
  ASSERT_EQ(Write("Fast", {}), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(Read("Fast").empty());
}

TEST_F(SimProfileEdit, PacListsFollowTheirProfileAndRefuseStrangers) {
  int result = 0;
  Read("Nobody", &result);
  EXPECT_EQ(result, VOWL_ERROR_NO_PROFILE);
  EXPECT_EQ(Write("Nobody", {MakePac(0, "x")}), VOWL_ERROR_NO_PROFILE);
  // A count of 3 with no entry pointer is refused with 0.
  PAC_LIST bad{3, nullptr};
  char fast[128] = "Fast";
  EXPECT_EQ(VOWL_WritePACList(&bad, fast), 0);
  ASSERT_EQ(Write("Fast", {MakePac(0, "a.PAC")}), VOWL_ERROR_SUCCESS);
  // Renamed by a write under the old name: the list goes with it.
  WLANPROFILE p;
  ASSERT_EQ(VOWL_ReadProfileData(&p, fast), VOWL_ERROR_SUCCESS);
  // Only the name inside the data changes; the write is still addressed to the old name "Fast".
  strcpy(p.strProfileName, "Faster");
  ASSERT_EQ(VOWL_WriteProfile(fast, &p), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Read("Faster").size(), 1u);
  char faster[128] = "Faster";
  // Deleting the profile and writing it again gives a profile with no list, so deletion drops the
  // list as well.
  ASSERT_EQ(VOWL_DeleteProfile(faster, 0), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_WriteProfile(faster, &p), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(Read("Faster").empty());
}

TEST_F(SimProfileEdit, ScenarioProfilesKeepTheirFrequencyInKilohertz) {
  char fast[128] = "Fast", plain[128] = "Plain";
  WLANPROFILE p;
  ASSERT_EQ(VOWL_ReadProfileData(&p, fast), VOWL_ERROR_SUCCESS);
  // Channel=36 is stored in kHz: 5000 MHz + 5 × 36 = 5180 MHz, that is 5180000.
  EXPECT_EQ(p.lFreq, 5180000);
  EXPECT_EQ(VOWL_FrequencyToChannel((ULONG)p.lFreq), 36);
  ASSERT_EQ(VOWL_ReadProfileData(&p, plain), VOWL_ERROR_SUCCESS);
  // Plain names no channel in the scenario and reads back as channel 6.
  EXPECT_EQ(VOWL_FrequencyToChannel((ULONG)p.lFreq), 6);
  // A scenario whose profile asks for channel 200 is rejected as a whole with 0.
  EXPECT_EQ(SIM_LoadScenarioText("[Profile0]\nSSID=S\nChannel=200\n"), 0);
}

TEST_F(SimProfileEdit, AJapaneseRegionListsTheChannels34To46) {
  BYTE ch[64] = {};
  ULONG n = 0;
  // ch has room for 64 channels, and n receives how many were written.
  ASSERT_EQ(VOWL_GetAvailableChannels(Ndis802_11Infrastructure, PHY_11ABGN_MIXED, 0, ch, &n, 1), VOWL_ERROR_SUCCESS);
  std::vector<int> got(ch, ch + n);
  const std::vector<int> japan = {34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64};
  // Checked first so that got.end() - japan.size() below stays inside the vector. The region's
  // twelve channels from 34 to 64 are expected to end the list.
  ASSERT_GE(got.size(), japan.size());
  EXPECT_EQ(std::vector<int>(got.end() - japan.size(), got.end()), japan);
  // 5000 MHz + 5 × 34 = 5170 MHz, and the conversion is checked in both directions.
  EXPECT_EQ(VOWL_ChannelToFrequency(34), 5170000);
  EXPECT_EQ(VOWL_FrequencyToChannel(5170000), 34);
}

TEST_F(SimProfileEdit, AdhocWpa2DependsOnTheAdapterAndTheSystem) {
  EXPECT_EQ(VOWL_WlanIsAdhocSupportWPA2AES(), 1);
  // Changing only the system code turns the answer off, though the adapter still reports support.
  SIM_SetOSCode(9);
  EXPECT_EQ(VOWL_WlanIsAdhocSupportWPA2AES(), 0);
  // Restored first, so the last check differs from the first only in the adapter's AdhocWPA2AES.
  SIM_SetOSCode(12);
  ASSERT_EQ(SIM_LoadScenarioText("[Adapter0]\nDescription=A\nType=4\nAdhocWPA2AES=0\n"), 1);
  EXPECT_EQ(VOWL_WlanIsAdhocSupportWPA2AES(), 0);
}
