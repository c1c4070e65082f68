// The world on the real clock, as the programs run it (this process never switches the
// clock to virtual time).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

std::thread::id g_caller;
std::atomic<int> g_scans{0}, g_events{0};
std::atomic<bool> g_onCaller{false};
void OnScanDone() {
  if (std::this_thread::get_id() == g_caller) g_onCaller = true;
  ++g_scans;
}
void OnEvent(DWORD, void*, char*) {
  if (std::this_thread::get_id() == g_caller) g_onCaller = true;
  ++g_events;
}

TEST(SimRealClock, WorkRunsOnTheClocksThreadAndTheTestsOffsetMakesItDue) {
  const std::string tmpl = simtest::TestFolder("real");
  ASSERT_FALSE(tmpl.empty());
  setenv("VOSIM_STATE_DIR", (tmpl + "/state").c_str(), 1);
  unsetenv("VOSIM_SCENARIO");
  ASSERT_FALSE(VoClock_IsVirtual());
  g_caller = std::this_thread::get_id();
  SIM_Reset();
  ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
  auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
  ASSERT_EQ(VOWL_GetAvailableAdapters(list, 1), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_AdapterSelect(&list->Adapter[0], OnEvent, nullptr), VOWL_ERROR_SUCCESS);

  // Due at once: the clock's worker runs it without anybody moving time.
  ASSERT_TRUE(SIM_WaitIdle(10000));
  EXPECT_EQ(g_events.load(), 1);

  // Not due for 1.5 s of real time; the world's own offset brings it forward.
  ASSERT_EQ(VOWL_SiteSurveyScan(OnScanDone), VOWL_ERROR_SUCCESS);
  EXPECT_TRUE(SIM_WaitIdle(0));
  EXPECT_EQ(g_scans.load(), 0);
  SIM_AdvanceTime(1500);
  EXPECT_EQ(g_scans.load(), 1);

  NDIS_802_11_SSID ssid{};
  ssid.SsidLength = 11;
  memcpy(ssid.Ssid, "CorvaneOpen", 11);
  ASSERT_EQ(VOWL_SetSSID(ssid), VOWL_ERROR_SUCCESS);
  SIM_AdvanceTime(2000);
  WLAN_STATUS st;
  VOWL_QueryWLANStatus(&st, WLAN_STATUS_QUERY{{0, 1, 0, 0, 0}});
  EXPECT_EQ(st.status, (ULONG)VoStatus_Connected);
  ASSERT_TRUE(SIM_WaitIdle(10000));
  EXPECT_EQ(g_events.load(), 4);  // the connection starts, the link comes up, media connect
  EXPECT_FALSE(g_onCaller.load());
}

}  // namespace
