// The simulated world seen through the exports of VoWLAPI.dll.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"
#include "worldini.h"

namespace {

std::string LastError() {
  char b[512];
  SIM_LastError(b, sizeof b);
  return b;
}

std::string CallLog() {
  std::vector<char> b(SIM_GetCallLog(nullptr, 0) + 1);
  SIM_GetCallLog(b.data(), (ULONG)b.size());
  return b.data();
}

class SimWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(simtest::FreshWorld("test", &dir_));
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  // Select the first adapter, as the client's start-up does.
  void SelectAdapter(PFN_VOWL_CALLBACK cb = nullptr) {
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    ASSERT_EQ(VOWL_GetAvailableAdapters(list, 1), VOWL_ERROR_SUCCESS);
    adapter_ = list->Adapter[0];
    ASSERT_EQ(VOWL_AdapterSelect(&adapter_, cb, nullptr), VOWL_ERROR_SUCCESS);
  }

  std::vector<uint8_t> Scan() {
    ULONG size = 0x10000;
    std::vector<uint8_t> buf(size);
    EXPECT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(buf.data()), &size),
              VOWL_ERROR_SUCCESS);
    return buf;
  }

  // The built-in world's first start on a system of this code, connected to its active
  // profile "CorvaneHome".
  void ConnectedAtFirstStart(int os) {
    SIM_Reset();
    unlink((dir_ + "/vowlapi.state").c_str());
    ASSERT_EQ(SIM_ReloadState(), 2);
    SIM_SetOSCode(os);
    SelectAdapter();
    WLANPROFILE p;
    ASSERT_EQ(VOWL_ReadProfileData(&p, "CorvaneHome"), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    VoClock_Advance(2100);
    ASSERT_EQ(Status().status, (ULONG)VoStatus_Connected);
  }

  WLAN_STATUS Status() {
    WLAN_STATUS st;
    WLAN_STATUS_QUERY q{{0, 1, 1, 0, 0}};
    VOWL_QueryWLANStatus(&st, q);
    return st;
  }

  static WLANPROFILE Profile(const char* name, const char* ssid, ULONG auth, ULONG enc) {
    WLANPROFILE p;
    memset(&p, 0, sizeof p);
    snprintf(p.strProfileName, sizeof p.strProfileName, "%s", name);
    p.SSID.SsidLength = (ULONG)strlen(ssid);
    memcpy(p.SSID.Ssid, ssid, p.SSID.SsidLength);
    p.enumNetworkType = Ndis802_11Infrastructure;
    p.enumAuthenMode = auth;
    p.enumEncryStatus = enc;
    p.wepDefaultKey = 1;
    return p;
  }
  static void SetPsk(WLANPROFILE& p, const char* key) {
    p.nPskKeyLen = (ULONG)strlen(key);
    memcpy(p.chPskKey, key, p.nPskKeyLen);
    p.nPskKeyType = 1;
  }

  std::string dir_;
  ADAPTER_INFO adapter_{};
};

TEST_F(SimWorld, AdapterListFollowsTheBufferRule) {
  // A second adapter makes the one-entry buffer too small: -10 with the count stored.
  ASSERT_EQ(SIM_LoadScenarioText("[Adapter0]\nDescription=First\nHardwareID=HW1\n"
                                 "[Adapter1]\nDescription=Second\nHardwareID=HW2\nType=2\n"), 1);
  std::vector<uint8_t> small(ADAPTER_LIST_BYTES(1));
  auto* list = reinterpret_cast<ADAPTER_LIST*>(small.data());
  EXPECT_EQ(VOWL_GetAvailableAdapters(list, 1), VOWL_ERROR_BUFFER_TOO_SMALL);
  ASSERT_EQ(list->count, 2u);

  std::vector<uint8_t> big(ADAPTER_LIST_BYTES(list->count));
  list = reinterpret_cast<ADAPTER_LIST*>(big.data());
  ASSERT_EQ(VOWL_GetAvailableAdapters(list, 2), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(list->Adapter[0].chDescription, "First");
  EXPECT_STREQ(list->Adapter[1].chHardwareID, "HW2");
  EXPECT_EQ(list->Adapter[1].nAdapterType, 2u);

  // Gone adapters are neither listed nor selectable.
  ADAPTER_INFO second = list->Adapter[1];
  SIM_SetAdapterPresent(1, FALSE);
  EXPECT_EQ(VOWL_IsDeviceExist(&second), 0);
  EXPECT_EQ(VOWL_AdapterSelect(&second, nullptr, nullptr), 0);
  EXPECT_EQ(VOWL_GetAvailableAdapters(list, 2), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(list->count, 1u);
}

TEST_F(SimWorld, ScanListsTheNetworksWithTheirElements) {
  SelectAdapter();
  ULONG size = 64;  // far too small: the size needed comes back
  std::vector<uint8_t> tiny(size);
  EXPECT_EQ(VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(tiny.data()), &size),
            VOWL_ERROR_BUFFER_TOO_SMALL);
  EXPECT_GT(size, 64u);

  std::vector<uint8_t> buf = Scan();
  struct Seen { IE_INFO ie; NDIS_WLAN_BSSID_EX hdr; };
  std::map<std::string, Seen> seen;
  ULONG count;
  memcpy(&count, buf.data(), 4);
  size_t off = 4;
  for (ULONG i = 0; i < count; ++i) {
    auto* e = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(buf.data() + off);
    ASSERT_GE(e->Length, NDIS_WLAN_BSSID_EX_HEADER + e->IELength);
    Seen s;
    memcpy(&s.hdr, e, sizeof s.hdr);
    EXPECT_EQ(VOWL_ParseInfoElement(e, &s.ie), VOWL_ERROR_SUCCESS);
    seen[std::string((const char*)e->Ssid.Ssid, e->Ssid.SsidLength)] = s;
    off += e->Length;
  }
  ASSERT_EQ(seen.size(), 8u);  // the hidden network is listed without a name

  struct Case { const char* ssid; ULONG auth, cipher, wps, n, privacy; int channel; };
  const Case cases[] = {
      {"CorvaneOpen", 0, 0, 0, 0, 0, 1},
      {"CorvaneWEP", 0, 0, 0, 0, 1, 6},
      {"CorvaneHome", IE_AUTH_WPA2PSK, IE_CIPHER_AES, 1, 1, 1, 11},
      {"CorvaneLegacy", IE_AUTH_WPAPSK, IE_CIPHER_TKIP, 0, 0, 1, 3},
      {"CorvaneOffice", IE_AUTH_WPA2, IE_CIPHER_AES, 0, 1, 1, 36},
      {"CorvaneWAPI", IE_AUTH_WAPIPSK, IE_CIPHER_SMS4, 0, 0, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ssid);
    const Seen& s = seen.at(c.ssid);
    EXPECT_EQ(s.ie.dwAuthBits, c.auth);
    EXPECT_EQ(s.ie.dwCipherBits, c.cipher);
    EXPECT_EQ(s.ie.bWpsIE, c.wps);
    EXPECT_EQ(s.ie.ie80211N.b80211n, c.n);
    EXPECT_EQ(s.hdr.Privacy, c.privacy);
    EXPECT_EQ(VOWL_FrequencyToChannel(s.hdr.Configuration.DSConfig), c.channel);
  }
  // Its button is not pressed: it offers the PIN method, so an automatic PIN run tries it.
  EXPECT_STREQ(seen.at("CorvaneHome").ie.chDevPassId, "ID : 0x0000");
  EXPECT_EQ(strlen(seen.at("CorvaneHome").ie.chUUID), 32u);
  EXPECT_EQ(seen.at("CorvanePeer").hdr.InfrastructureMode, (ULONG)Ndis802_11IBSS);
  EXPECT_EQ(seen.at("").ie.dwAuthBits, IE_AUTH_WPA2PSK);
}

TEST_F(SimWorld, ParsingStaysInsideATruncatedEntry) {
  SelectAdapter();
  std::vector<uint8_t> buf = Scan();
  auto* e = reinterpret_cast<NDIS_WLAN_BSSID_EX*>(buf.data() + 4);
  // An element length that claims more than the entry holds is cut at the entry's end.
  e->IELength = 100000;
  IE_INFO ie;
  EXPECT_EQ(VOWL_ParseInfoElement(e, &ie), VOWL_ERROR_SUCCESS);
  e->Length = 8;  // shorter than its own header
  EXPECT_EQ(VOWL_ParseInfoElement(e, &ie), 0);
}

// Renewing the lease of the station link gives the next address of the network's range;
// without a link it fails.  The lease is kept in the state.
TEST_F(SimWorld, RenewingTheStationLeaseMovesItsAddress) {
  SelectAdapter();
  EXPECT_EQ(VOWL_RenewIPAddr(), 0);
  WLANPROFILE p = Profile("P", "CorvaneOpen", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled);
  ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
  VoClock_Advance(2100);
  ASSERT_EQ(Status().status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(Status().ipAddress[3], 100);
  ASSERT_EQ(VOWL_RenewIPAddr(), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(Status().ipAddress[3], 101);
  ASSERT_EQ(SIM_ReloadState(), 1);
  EXPECT_EQ(Status().ipAddress[3], 101);
}

TEST_F(SimWorld, ConnectingSucceedsOnlyWithTheRightKey) {
  SelectAdapter();
  struct Case { const char* ssid; ULONG auth, enc; const char* psk; const char* wep; ULONG wepType; bool ok; };
  const Case cases[] = {
      {"CorvaneHome", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled, "corvane-home", nullptr, 0, true},
      {"CorvaneHome", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled, "wrong-key", nullptr, 0, false},
      {"CorvaneHome", Ndis802_11AuthModeWPAPSK, Ndis802_11Encryption3Enabled, "corvane-home", nullptr, 0, false},
      {"CorvaneLegacy", Ndis802_11AuthModeWPAPSK, Ndis802_11Encryption2Enabled, "legacy-pass", nullptr, 0, true},
      {"CorvaneWEP", Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, nullptr, "1a2b3c4d5e", 0, true},
      {"CorvaneWEP", Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, nullptr, "1A2B3C4D5F", 0, false},
      {"CorvaneOpen", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled, nullptr, nullptr, 0, true},
      {"Nowhere", Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled, nullptr, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ssid) + (c.ok ? " ok" : " refused"));
    WLANPROFILE p = Profile("P", c.ssid, c.auth, c.enc);
    if (c.psk) SetPsk(p, c.psk);
    if (c.wep) snprintf(p.WEPKey1, sizeof p.WEPKey1, "%s", c.wep), p.WEPKey1Type = c.wepType;
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected) << "connected before the delay";
    VoClock_Advance(2100);
    WLAN_STATUS st = Status();
    EXPECT_EQ(st.status, (ULONG)(c.ok ? VoStatus_Connected : VoStatus_Disconnected));
    // A refused attempt leaves its reason: 5 keys that do not fit, 6 nobody answered.
    const ULONG refused = std::string(c.ssid) == "Nowhere" ? 6u : 5u;
    EXPECT_EQ(st.stateCode, c.ok ? 0u : refused) << "last link event: up or the failure";
    if (c.ok) {
      EXPECT_EQ(std::string((const char*)st.ssid, st.ssidLength), c.ssid);
      EXPECT_EQ(st.authMode, c.auth);
      EXPECT_LT(st.signal[0].rssi, 0);
      EXPECT_EQ(VOWL_Disassociate(), VOWL_ERROR_SUCCESS);
      EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected);
    }
  }
}

TEST_F(SimWorld, ConnectionDropsWhenTheNetworkGoes) {
  SelectAdapter();
  NDIS_802_11_SSID ssid{};
  ssid.SsidLength = 11;
  memcpy(ssid.Ssid, "CorvaneOpen", 11);
  ASSERT_EQ(VOWL_SetSSID(ssid), VOWL_ERROR_SUCCESS);
  VoClock_Advance(2100);
  ASSERT_EQ(Status().status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(SIM_SetNetworkSignal("CorvaneOpen", -99), 1);
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected);
}

std::atomic<int> g_connects{0}, g_events{0}, g_scans{0};
std::atomic<bool> g_onCallerThread{false};
std::thread::id g_testThread;
void OnEvent(DWORD code, void*, char*) {
  if (std::this_thread::get_id() == g_testThread) g_onCallerThread = true;
  ++g_events;
  if ((code & 0xFF) == RS_CBS_AU_STATUS_MEDIA_CONNECT) ++g_connects;
}
void OnScanDone() {
  if (std::this_thread::get_id() == g_testThread) g_onCallerThread = true;
  ++g_scans;
}
void ResetCounters() {
  g_testThread = std::this_thread::get_id();
  g_connects = g_events = g_scans = 0;
  g_onCallerThread = false;
}

TEST_F(SimWorld, TheClockAloneRunsTheWorldsDelaysOnAnotherThread) {
  ResetCounters();
  SelectAdapter(OnEvent);
  ASSERT_EQ(VOWL_SiteSurveyScan(OnScanDone), VOWL_ERROR_SUCCESS);
  VoClock_Advance(1499);
  EXPECT_EQ(g_scans.load(), 0) << "scan finished early";
  VoClock_Advance(1);
  EXPECT_EQ(g_scans.load(), 1);

  // No export is called while the connection completes: the clock alone brings the events.
  WLANPROFILE p = Profile("Home", "CorvaneHome", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  SetPsk(p, "corvane-home");
  ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
  VoClock_Advance(1999);
  EXPECT_EQ(g_connects.load(), 0) << "connected early";
  VoClock_Advance(1);
  EXPECT_EQ(g_connects.load(), 1);
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
  EXPECT_FALSE(g_onCallerThread.load()) << "a callback ran on the caller's thread";
}

TEST_F(SimWorld, PendingWorkEndsWithItsOwner) {
  // What the program asked for before a reset, or before it withdrew its callback, never
  // reaches it afterwards.
  struct Case { const char* name; void (*end)(); bool scan; };
  const Case cases[] = {
      {"reset", [] { SIM_Reset(); }, true},
      {"de-initialised", [] { EXPECT_EQ(VOWL_DeInitial(), VOWL_ERROR_SUCCESS); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    SelectAdapter(OnEvent);
    VoClock_Advance(0);
    ResetCounters();
    NDIS_802_11_SSID ssid{};
    ssid.SsidLength = 11;
    memcpy(ssid.Ssid, "CorvaneOpen", 11);
    ASSERT_EQ(VOWL_SetSSID(ssid), VOWL_ERROR_SUCCESS);  // a start event is due at once
    if (c.scan) {
      ASSERT_EQ(VOWL_SiteSurveyScan(OnScanDone), VOWL_ERROR_SUCCESS);
    }
    c.end();
    VoClock_Advance(5000);
    EXPECT_EQ(g_events.load(), 0);
    EXPECT_EQ(g_scans.load(), 0);
  }
}

TEST_F(SimWorld, ControlExportsMoveTheVirtualClock) {
  ResetCounters();
  SelectAdapter(OnEvent);
  ULONGLONG start = VoClock_Now();
  ASSERT_EQ(VOWL_SiteSurveyScan(OnScanDone), VOWL_ERROR_SUCCESS);
  SIM_AdvanceTime(1500);
  EXPECT_EQ(VoClock_Now() - start, 1500u);
  EXPECT_EQ(g_scans.load(), 1);

  // A scripted event is due at once; waiting for the world runs it, on the clock's thread.
  g_events = 0;
  SIM_FireCallback(RS_CBS_ICV_ERROR, nullptr, 0);
  EXPECT_TRUE(SIM_WaitIdle(5000));
  EXPECT_EQ(g_events.load(), 1);
  EXPECT_EQ(VoClock_Now() - start, 1500u);
  EXPECT_TRUE(SIM_WaitIdle(0)) << "nothing is pending";
  EXPECT_FALSE(g_onCallerThread.load());
}

TEST_F(SimWorld, StoredStateSurvivesAReloadWithPrivateModes) {
  SelectAdapter();
  WLANPROFILE p = Profile("Home", "CorvaneHome", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  SetPsk(p, "corvane-home");
  p.reserved372 = 0xA5A5A5A5;  // bytes the client never interprets come back unchanged
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_CopyProfileToCurrentSetting("Home"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_SetAndWriteOPMode(OP_MODE_AP), 1);
  ASSERT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);

  ASSERT_EQ(SIM_ReloadState(), 1);
  int n = 0;
  ASSERT_EQ(VOWL_ReadProfileList(nullptr, &n), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(n, 1);
  WLANPROFILE back;
  memset(&back, 0, sizeof back);  // the CCX word and the advanced mark stay as the caller set them
  ASSERT_EQ(VOWL_ReadProfileData(&back, "Home"), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(memcmp(&back, &p, sizeof p), 0);
  char active[128];
  VOWL_ReadActiveProfileName(active);
  EXPECT_STREQ(active, "Home");
  EXPECT_EQ(VOWL_ReadOpMode(), OP_MODE_AP);
  EXPECT_EQ(VOWL_ReadRadioStatus(), 0);
  EXPECT_EQ(VOWL_CheckDuplicatedProfileName("Home"), VOWL_ERROR_PROFILE_EXIST);

  struct stat st;
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir_ + "/vowlapi.state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Storing an unchanged state leaves the file alone; a file that another program replaced
// meanwhile is taken in, and this library's change is stored over it.
TEST_F(SimWorld, UnchangedStateIsNotWrittenAgain) {
  SelectAdapter();
  const std::string file = dir_ + "/vowlapi.state";
  auto inode = [&] {
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);
  const ino_t first = inode();
  ASSERT_NE(first, 0u);
  ASSERT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);
  EXPECT_EQ(inode(), first);
  ASSERT_EQ(VOWL_SetAndWriteRadioState(TRUE), 1);
  EXPECT_NE(inode(), first);

  std::ofstream(file + ".other") << "[State]\nVersion=1\nRadioSW=0\n";
  ASSERT_EQ(rename((file + ".other").c_str(), file.c_str()), 0);
  ASSERT_EQ(VOWL_SetAndWriteRadioState(TRUE), 1);
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("RadioSW=1"), std::string::npos);
}

// A later start reads the state an earlier one stored: storing the same settings again
// leaves that file alone, a changed setting replaces it.
TEST_F(SimWorld, StateReadAtStartIsNotWrittenAgainUnchanged) {
  SelectAdapter();
  const std::string file = dir_ + "/vowlapi.state";
  ASSERT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);
  // The same bytes as another process would leave them: a file this process never wrote.
  std::string bytes;
  ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &bytes));
  std::ofstream(file + ".other", std::ios::binary) << bytes;
  ASSERT_EQ(rename((file + ".other").c_str(), file.c_str()), 0);
  ASSERT_EQ(SIM_ReloadState(), 1);
  struct stat before, after;
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  ASSERT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

  ASSERT_EQ(VOWL_SetAndWriteRadioState(TRUE), 1);
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  std::string now;
  ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &now));
  EXPECT_NE(now.find("RadioSW=1"), std::string::npos);

  // A file the library reads but would write differently (a line it does not keep) is
  // written in its own form at the next store, as before.
  std::ofstream(file + ".other", std::ios::binary) << now << "\n";
  ASSERT_EQ(rename((file + ".other").c_str(), file.c_str()), 0);
  ASSERT_EQ(SIM_ReloadState(), 1);
  ASSERT_EQ(VOWL_SetAndWriteRadioState(TRUE), 1);
  std::string again;
  ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &again));
  EXPECT_EQ(again, now);
}

// A library that has stored nothing yet holds the scenario's profiles, and the active one
// connects; once a state file exists it alone counts.
TEST_F(SimWorld, FreshStateHoldsTheScenariosActiveProfile) {
  int n = -1;
  ASSERT_EQ(VOWL_ReadProfileList(nullptr, &n), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(n, 0) << "the reset wrote an empty state file";

  unlink((dir_ + "/vowlapi.state").c_str());
  ASSERT_EQ(SIM_ReloadState(), 2);
  SelectAdapter();
  char active[128] = {0};
  ASSERT_EQ(VOWL_ReadActiveProfileName(active), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(active, "CorvaneHome");
  WLANPROFILE p;
  ASSERT_EQ(VOWL_ReadProfileData(&p, active), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(p.enumAuthenMode, (ULONG)Ndis802_11AuthModeWPA2PSK);
  EXPECT_EQ(p.enumEncryStatus, (ULONG)Ndis802_11Encryption3Enabled);
  ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
  VoClock_Advance(2100);
  WLAN_STATUS st = Status();
  ASSERT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(std::string((const char*)st.ssid, st.ssidLength), "CorvaneHome");
  EXPECT_STREQ(st.profileName, "CorvaneHome");
  EXPECT_EQ(st.ipAddress[0], 192);
  EXPECT_NE(st.ipAddress[3], 0);
  const UCHAR mask[4] = {255, 255, 255, 0};
  EXPECT_EQ(memcmp(st.ipMask, mask, 4), 0);
  EXPECT_GT(st.txLinkSpeed, 0.0);
  EXPECT_EQ(st.LinkStatus[4], 11u);  // channel
}

// Every kind of scenario profile is built so that its network accepts it.
TEST_F(SimWorld, ScenarioProfilesConnectToTheirNetworks) {
  const struct { const char* network; const char* profile; } cases[] = {
      {"Security=Open", "Security=Open"},
      {"Security=WEP\nKey=1A2B3C4D5E", "Security=WEP\nKey=1a2b3c4d5e"},
      {"Security=Shared\nKey=abcde", "Security=Shared\nKey=abcde"},
      {"Security=WPAPSK\nCipher=TKIP\nKey=legacy-pass", "Security=WPAPSK\nCipher=TKIP\nKey=legacy-pass"},
      {"Security=WPA2PSK\nKey=corvane-home", "Security=WPA2PSK\nKey=corvane-home"},
      {"Security=WAPIPSK\nKey=wapi-pass", "Security=WAPIPSK\nKey=wapi-pass"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.profile);
    std::string text = "[World]\nActiveProfile=Mine\n[Adapter0]\nDescription=A\nHardwareID=H\n"
                       "[Network0]\nSSID=Net\nBSSID=00:1C:F0:10:00:09\n" + std::string(c.network) +
                       "\n[Profile0]\nName=Mine\nSSID=Net\n" + c.profile + "\n";
    ASSERT_EQ(SIM_LoadScenarioText(text.c_str()), 1) << LastError();
    unlink((dir_ + "/vowlapi.state").c_str());
    ASSERT_EQ(SIM_ReloadState(), 2);
    SelectAdapter();
    WLANPROFILE p;
    ASSERT_EQ(VOWL_ReadProfileData(&p, "Mine"), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    VoClock_Advance(2100);
    EXPECT_EQ(Status().status, (ULONG)VoStatus_Connected);
    VOWL_Disassociate();
  }
}

using simtest::ProfileNames;
using simtest::ReadText;
using simtest::ShownBoxes;

// Read whole, in one piece: the state files here come near 16 MiB, which a character-wise
// read takes seconds over in the sanitizer build.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}


// One damaged line of any key family costs that line alone: every other entry is read, the
// line is kept beside the file and taken out of it, and the user is told which entry was set
// aside and where it was kept.
TEST_F(SimWorld, ADamagedLineCostsItselfAlone) {
  SelectAdapter();
  for (const char* name : {"Home", "Work", "Cafe"}) {
    WLANPROFILE p = Profile(name, "CorvaneHome", 0, 1);
    ASSERT_EQ(VOWL_WriteProfile(name, &p), VOWL_ERROR_SUCCESS);
  }
  const std::string path = dir_ + "/vowlapi.state", bad = path + ".bad";
  // Another library's key rides along untouched.
  const std::string good = ReadText(path) + "OtherLibrary=keep\n";
  ShownBoxes();
  struct Case {
    const char* what;
    std::string key;          // the line of this key (its first) is damaged, else one is added
    std::string damagedLine;  // what it becomes
    const char* entry;        // the entry the user is told of
    std::vector<std::string> profiles;
  } cases[] = {
      {"profile cut short", "Profile=", "", "profile \"Work\"", {"Home", "Cafe"}},
      {"PAC list not whole records", "", "PACList=50726F6265,ABCD", "the PAC list of \"Probe\"", {}},
      {"fixed key", "Advance=", "Advance=ZZ", "the setting Advance", {}},
      {"access point", "APPolicy=", "APPolicy=many", "the setting APPolicy", {}},
      {"block ack", "", "BACap=0102", "the setting BACap", {}},
      {"hosted network", "", "HostedNetwork=12", "the setting HostedNetwork", {}},
      {"Wi-Fi Direct", "WiFiDirectName=", "WiFiDirectName=Q", "the setting WiFiDirectName", {}},
      {"no key at all", "", "\x01\x02[", "line ", {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.profiles.empty()) c.profiles = {"Home", "Work", "Cafe"};
    std::vector<std::string> lines = LinesOf(good);
    std::string damaged = c.damagedLine;
    if (c.key.empty()) {
      lines.insert(lines.begin() + 3, damaged);
    } else {
      // The second profile line ("Work") loses two digits; other keys take the new line.
      int skip = c.key == "Profile=" ? 2 : 1;
      for (auto& l : lines)
        if (l.rfind(c.key, 0) == 0 && --skip == 0) {
          if (damaged.empty()) damaged = l.substr(0, l.size() - 2);
          l = damaged;
          break;
        }
    }
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    WriteText(path, text);
    unlink(bad.c_str());
    EXPECT_EQ(SIM_ReloadState(), 0);
    EXPECT_EQ(ProfileNames(), c.profiles);
    EXPECT_EQ(VOWL_ReadOpMode(), OP_MODE_STATION);
    // Kept for the user, taken out of the file; every other line stays as it was.
    EXPECT_NE(ReadText(bad).find("\n" + damaged + "\n"), std::string::npos) << ReadText(bad);
    std::string rest;
    for (const auto& l : lines)
      if (l != damaged) rest += l + "\n";
    EXPECT_EQ(ReadText(path), rest);
    const auto boxes = ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.entry), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("kept in " + bad), std::string::npos) << boxes[0];
    // Read again: nothing more is set aside, nobody is told twice.
    EXPECT_EQ(SIM_ReloadState(), 1);
    EXPECT_TRUE(ShownBoxes().empty());
  }
  EXPECT_NE(ReadText(path).find("OtherLibrary=keep"), std::string::npos);

  // The connection sharing file: a damaged line is set aside, the good one still counts.
  const std::string sharing = dir_ + "/ConnectionSharing";
  WriteText(sharing, "1\nsharing=maybe\n");
  EXPECT_EQ(VOWL_IsEnableICS(), 1);
  EXPECT_EQ(ReadText(sharing), "1\n");
  EXPECT_NE(ReadText(sharing + ".bad").find("\nsharing=maybe\n"), std::string::npos);
  const auto boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("the connection sharing setting"), std::string::npos) << boxes[0];
}

// Every number of the stored state is read within its range: a value outside it (too large for
// its field, negative, another form) is a damaged line like any other, set aside and told, and
// the setting keeps its default, never a value wrapped into its field.  What the state holds
// is read from the file a later save writes.
TEST_F(SimWorld, EveryStoredNumberIsReadWithinItsRange) {
  SelectAdapter();
  const std::string path = dir_ + "/vowlapi.state";
  WLANPROFILE home = Profile("Home", "CorvaneHome", 0, 1);
  auto saved = [&](const std::string& key) {  // the key's line once the state is saved
    EXPECT_EQ(VOWL_WriteProfile("Home", &home), VOWL_ERROR_SUCCESS);
    for (const std::string& l : LinesOf(ReadText(path)))
      if (l.rfind(key + "=", 0) == 0) return l;
    return std::string();
  };
  const struct {
    const char* key;
    std::vector<std::string> good, bad;
  } keys[] = {
      {"RadioSW", {"0", "1"}, {"-5", "2", "4294967297"}},
      {"OpMode", {"2", "3"}, {"4", "-1", "99999999999999999999"}},
      {"CCX2", {"0", "4294967295"}, {"4294967296", "-99999999999", "-1", "0x10", "+1"}},
      {"WPSFlag", {"1"}, {"2", "-1"}},
      {"WiFiDirectFlag", {"1"}, {"7"}},
      {"PSMode", {"1"}, {"-1", "2", "4294967295"}},
      {"APPolicy", {"2"}, {"3", "4294967296"}},
      {"WiFiDirectEnabled", {"1"}, {"2"}},
      {"WiFiDirectDhcp", {"2"}, {"3", "-99999999999"}},
      {"WiFiDirectLease", {"65535"}, {"65536", "99999999999999999999"}},
      {"StationLease", {"7"}, {"65536", "x"}},
  };
  ShownBoxes();
  for (const auto& k : keys) {
    const std::string key = k.key;
    WriteText(path, "[State]\nVersion=1\n");
    ASSERT_EQ(SIM_ReloadState(), 1);
    const std::string byDefault = saved(key);
    ASSERT_FALSE(byDefault.empty()) << key;
    for (const std::string& v : k.good) {
      SCOPED_TRACE(key + "=" + v);
      WriteText(path, "[State]\nVersion=1\n" + key + "=" + v + "\n");
      EXPECT_EQ(SIM_ReloadState(), 1);
      EXPECT_EQ(saved(key), key + "=" + v);
      EXPECT_TRUE(ShownBoxes().empty());
    }
    for (const std::string& v : k.bad) {
      SCOPED_TRACE(key + "=" + v);
      unlink((path + ".bad").c_str());
      WriteText(path, "[State]\nVersion=1\n" + key + "=" + v + "\n");
      EXPECT_EQ(SIM_ReloadState(), 0);
      EXPECT_EQ(saved(key), byDefault);
      EXPECT_NE(ReadText(path + ".bad").find("\n" + key + "=" + v + "\n"), std::string::npos);
      const auto boxes = ShownBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("the setting " + key + " (line 3)"), std::string::npos) << boxes[0];
    }
  }
}

// A record of the right length with a character that is no digit is a damaged line like any
// other: while no name beside the file can keep it, it stays in the file and the setting keeps
// what the line before gave it; once one can, it is set aside and every other line (ended by
// CR LF here) stays in the file byte for byte.
TEST_F(SimWorld, ADamagedRecordLeavesItsSettingAsItWas) {
  SelectAdapter();
  ADVANCE_CONFIG_DATA set;
  ASSERT_EQ(VOWL_ReadAdvanceCfgData(&set), 1);
  set.BGProtection = 2;
  set.TransRate = 0x1234;
  ASSERT_EQ(VOWL_WriteAdvanceCfgData(set), 1);
  const std::string path = dir_ + "/vowlapi.state";
  std::string crlf, damaged;
  for (const std::string& l : LinesOf(ReadText(path))) {
    crlf += l + "\r\n";
    if (l.rfind("Advance=", 0) == 0) {
      damaged = l;
      damaged[9] = 'G';  // the low digit of BGProtection's first byte
    }
  }
  ASSERT_FALSE(damaged.empty());
  const size_t after = crlf.find("\r\n", crlf.find("Advance=")) + 2;
  const std::string withDamage = crlf.substr(0, after) + damaged + "\r\n" + crlf.substr(after);
  WriteText(path, withDamage);
  // Every name a damaged line may be kept at is taken.
  std::vector<std::string> names = {path + ".bad"};
  for (int n = 2; n < 20; ++n) names.push_back(path + ".bad." + std::to_string(n));
  for (const std::string& name : names) ASSERT_EQ(symlink("elsewhere", name.c_str()), 0);
  ShownBoxes();
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "set aside" : "nowhere to keep it");
    if (kept)
      for (const std::string& name : names) unlink(name.c_str());
    EXPECT_EQ(SIM_ReloadState(), 0);
    ADVANCE_CONFIG_DATA back;
    memset(&back, 0xEE, sizeof back);
    ASSERT_EQ(VOWL_ReadAdvanceCfgData(&back), 1);
    EXPECT_EQ(memcmp(&back, &set, sizeof set), 0);
    EXPECT_EQ(ReadText(path), kept ? crlf : withDamage);
    EXPECT_EQ(ReadText(path + ".bad").find(damaged) != std::string::npos, kept);
    const auto boxes = ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("the setting Advance"), std::string::npos) << boxes[0];
  }
}

// The box names a damaged entry readably and briefly: by kind and line, by name only when the
// name is text, shortened; past a few entries, how many more.  Undecodable bytes are never
// shown, however long the line.
TEST_F(SimWorld, ADamagedEntryIsNamedReadablyAndBriefly) {
  const std::string path = dir_ + "/vowlapi.state";
  auto profileLine = [](const std::string& name, size_t extraBytes) {
    WLANPROFILE p = Profile("", "CorvaneHome", 0, 1);
    memcpy(p.strProfileName, name.data(), std::min(name.size(), sizeof p.strProfileName));
    std::string line = "Profile=";
    char hex[3];
    for (size_t i = 0; i < sizeof p; ++i) {
      snprintf(hex, sizeof hex, "%02X", reinterpret_cast<const uint8_t*>(&p)[i]);
      line += hex;
    }
    return line + std::string(2 * extraBytes, '0');  // too long: damaged
  };
  struct Case {
    const char* what;
    std::string lines;
    std::string told;  // the entries as the box gives them
  } cases[] = {
      {"10 MB of a name that is no text", profileLine(std::string(128, '\xfe'), 5u << 20) + "\n", "a profile (line 3)"},
      {"a long name", profileLine(std::string(127, 'A'), 1) + "\n",
       "profile \"" + std::string(32, 'A') + "...\" (line 3)"},
      {"a name in another script", profileLine("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", 1) + "\n",
       "profile \"Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\" (line 3)"},
      {"a line of bytes that are no text", "[\x01\xff\xfe\n", "line 3"},
      {"seven broken lines", "no key\nno key\nno key\nno key\nno key\nno key\nno key\n",
       "line 3, line 4, line 5, line 6, line 7 and 2 more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(path, "[State]\nVersion=1\n" + c.lines);
    ShownBoxes();
    EXPECT_EQ(SIM_ReloadState(), 0);
    const auto boxes = ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("set aside: " + c.told + ". The damaged lines"), std::string::npos) << boxes[0];
    EXPECT_LT(boxes[0].size(), 200 + path.size()) << boxes[0];
    unlink((path + ".bad").c_str());
  }
}

// A damaged line that another process left in the file while this one runs is set aside when
// this process next saves: the other process's entries are kept, and the damaged line is not
// written back into the file.
TEST_F(SimWorld, ASaveKeepsOtherProcessesEntriesAndSetsTheDamagedLineAside) {
  SelectAdapter();
  WLANPROFILE home = Profile("Home", "CorvaneHome", 0, 1), other = Profile("Other", "CorvaneHome", 0, 1);
  ASSERT_EQ(VOWL_WriteProfile("Home", &home), VOWL_ERROR_SUCCESS);
  const std::string path = dir_ + "/vowlapi.state";
  ShownBoxes();
  // Another process adds a profile, and a line of the file is damaged.
  std::string text = ReadText(path);
  char hex[3];
  std::string otherLine = "Profile=";
  for (size_t i = 0; i < sizeof other; ++i) {
    snprintf(hex, sizeof hex, "%02X", reinterpret_cast<const uint8_t*>(&other)[i]);
    otherLine += hex;
  }
  text += otherLine + "\nWMM=0\n";
  WriteText(path, text);
  WLANPROFILE mine = Profile("Mine", "CorvaneHome", 0, 1);
  ASSERT_EQ(VOWL_WriteProfile("Mine", &mine), VOWL_ERROR_SUCCESS);
  const std::string saved = ReadText(path);
  EXPECT_NE(saved.find(otherLine + "\n"), std::string::npos);
  EXPECT_EQ(saved.find("WMM=0\n"), std::string::npos);
  EXPECT_NE(ReadText(path + ".bad").find("\nWMM=0\n"), std::string::npos);
  const auto boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("the setting WMM"), std::string::npos) << boxes[0];
  EXPECT_EQ(SIM_ReloadState(), 1);
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Home", "Other", "Mine"}));
}

// Temporary files that killed writers left beside the stored files are removed at a save; a
// fresh one, which a live writer may still own, stays.
TEST_F(SimWorld, StaleTemporariesBesideTheStateAreSweptAtASave) {
  auto make = [&](const std::string& name, int ageSeconds) {
    const std::string p = dir_ + "/" + name;
    WriteText(p, "half written");
    const struct timespec t[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
    utimensat(AT_FDCWD, p.c_str(), t, 0);
    return p;
  };
  const std::string stale1 = make(".vowlapi.state.Kx81Qa", 3600), stale2 = make(".wapicerts.state.Zz09Pp", 3600);
  const std::string fresh = make(".vowlapi.state.Fr35Sh", 10);
  WLANPROFILE p = Profile("Home", "CorvaneHome", 0, 1);
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  struct stat st;
  EXPECT_NE(lstat(stale1.c_str(), &st), 0);
  EXPECT_NE(lstat(stale2.c_str(), &st), 0);
  EXPECT_EQ(lstat(fresh.c_str(), &st), 0);
}

// A state file that cannot be read at all (not a regular file, too large) is set aside whole,
// beside the ones set aside before (numbered, none lost); the library starts as it does the
// first time, with the built-in world's profile, and the user is told.
TEST_F(SimWorld, UnreadableStateFileIsSetAsideWholeAndTheWorldStartsAfresh) {
  WLANPROFILE p = Profile("Home", "CorvaneHome", 0, 1);
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  std::string path = dir_ + "/vowlapi.state";
  ShownBoxes();
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(SIM_ReloadState(), 0);
  EXPECT_NE(LastError().find("not a regular file"), std::string::npos) << LastError();
  struct stat st;
  ASSERT_EQ(lstat((path + ".bad").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  auto boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("kept as " + path + ".bad"), std::string::npos) << boxes[0];
  const std::string huge = "[State]\nVersion=1\n;" + std::string((16u << 20), 'x') + "\n";
  WriteText(path, huge);
  EXPECT_EQ(SIM_ReloadState(), 0);
  EXPECT_NE(LastError().find("too large"), std::string::npos) << LastError();
  EXPECT_EQ(ReadText(path + ".bad.2"), huge);
  EXPECT_EQ(ProfileNames(), std::vector<std::string>{"CorvaneHome"});
  char active[128] = {0};
  VOWL_ReadActiveProfileName(active);
  EXPECT_STREQ(active, "CorvaneHome");
  boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("kept as " + path + ".bad.2"), std::string::npos) << boxes[0];
}

// The writer never makes a state file the reader refuses: near the size limit every write
// reported done reads back, and the write that would pass it fails, leaves the file as it
// was and takes the refused profile back out of the library.
TEST_F(SimWorld, AStoreAtTheSizeLimitRefusesTheWriteThatWouldPassIt) {
  SelectAdapter();
  const std::string path = dir_ + "/vowlapi.state";
  WLANPROFILE p = Profile("Seed", "CorvaneHome", 0, 1);
  ASSERT_EQ(VOWL_WriteProfile("Seed", &p), VOWL_ERROR_SUCCESS);
  // Profiles written into the file until two more fit under the limit and a third does not.
  std::string text = ReadText(path);
  const size_t lineSize = std::string("Profile=\n").size() + 2 * sizeof(WLANPROFILE);
  static const char kDigits[] = "0123456789ABCDEF";
  text.reserve(vosim::kMaxWorldFile);
  for (int i = 0; text.size() + lineSize <= vosim::kMaxWorldFile - 2 * lineSize; ++i) {
    WLANPROFILE q = Profile(("Filler" + std::to_string(i)).c_str(), "CorvaneHome", 0, 1);
    text += "Profile=";
    for (size_t k = 0; k < sizeof q; ++k) {
      const uint8_t b = reinterpret_cast<const uint8_t*>(&q)[k];
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    text += "\n";
  }
  WriteText(path, text);
  ASSERT_EQ(SIM_ReloadState(), 1);
  const size_t before = ProfileNames().size();
  std::vector<std::string> written;
  int refusedAt = -1;
  for (int i = 0; i < 5 && refusedAt < 0; ++i) {
    const std::string name = "Extra" + std::to_string(i);
    WLANPROFILE q = Profile(name.c_str(), "CorvaneHome", 0, 1);
    const std::string onDisk = ReadText(path);
    const int r = VOWL_WriteProfile(name.c_str(), &q);
    if (r == VOWL_ERROR_SUCCESS) {
      written.push_back(name);
      continue;
    }
    refusedAt = i;
    EXPECT_EQ(r, VOWL_ERROR_STORE_FULL) << "the refusal names the store's size";
    EXPECT_EQ(ReadText(path), onDisk) << "the refused write left the file as it was";
    EXPECT_NE(LastError().find("not stored"), std::string::npos) << LastError();
  }
  ASSERT_EQ(written.size(), 2u);
  ASSERT_EQ(refusedAt, 2);
  EXPECT_EQ(ProfileNames().size(), before + 2) << "the refused profile went back";
  // Every write reported done reads back.
  EXPECT_LE(ReadText(path).size(), vosim::kMaxWorldFile);
  EXPECT_EQ(SIM_ReloadState(), 1);
  const auto names = ProfileNames();
  EXPECT_EQ(names.size(), before + 2);
  for (const auto& n : written) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  // Room made by a delete takes the write.
  ASSERT_EQ(VOWL_DeleteProfile("Filler0", FALSE), VOWL_ERROR_SUCCESS);
  WLANPROFILE q = Profile("Extra2", "CorvaneHome", 0, 1);
  EXPECT_EQ(VOWL_WriteProfile("Extra2", &q), VOWL_ERROR_SUCCESS);
}

// Every writer reports a save the store refuses: near the size limit a change that would
// pass it fails, goes back and leaves the file as it was.
TEST_F(SimWorld, WritersReportASaveTheStoreRefuses) {
  SelectAdapter();
  const std::string path = dir_ + "/vowlapi.state";
  WLANPROFILE home = Profile("Home", "CorvaneHome", 0, 1);
  ASSERT_EQ(VOWL_WriteProfile("Home", &home), VOWL_ERROR_SUCCESS);
  // Another library's entry fills the file to within a few bytes of the limit.
  const std::string text = ReadText(path);
  const std::string filler = "Filler=" + std::string(vosim::kMaxWorldFile - text.size() - 12, 'A') + "\n";
  WriteText(path, text + filler);
  ASSERT_EQ(SIM_ReloadState(), 1);
  const std::string before = ReadText(path);

  CCX2_CONTROL ccx{};
  ASSERT_NE(VOWL_ReadCCX2Cont(&ccx), 0);
  const uint32_t word = 0xFFFFFFFF;
  EXPECT_EQ(VOWL_WriteRegValue("CCX2Control", 4, &word, 4), 0) << "CCX word";
  CCX2_CONTROL after{};
  VOWL_ReadCCX2Cont(&after);
  EXPECT_EQ(after.word, ccx.word) << "the word went back";

  BYTE psk[68];
  EXPECT_EQ(VOWL_ReadWiFiDirectDefaultWPAPSK(psk), 0) << "Wi-Fi Direct default pass phrase";

  WIFIDIRECT_WPSE_PROFILE on;
  memset(&on, 0, sizeof on);
  on.ConfigMode = CONFIG_MODE_ENABLE;
  on.MyDeviceName.ulStringLen = 20;
  memcpy(on.MyDeviceName.chString, "A long device name!!", 20);
  EXPECT_EQ(VOWL_SetWifiDirectWpseConfig(&on), 0) << "Wi-Fi Direct on with a new name";
  char name[64];
  EXPECT_EQ(VOWL_ReadWiFiDirectDeviceName(name), 0) << "no name was kept";

  EXPECT_EQ(VOWL_CopyProfileToCurrentSetting("Home"), VOWL_ERROR_STORE_FULL) << "no room for the active name";
  EXPECT_EQ(VOWL_SetWLANProfile(&home), 0) << "a profile that cannot be made the active one";
  char active[128] = {};
  VOWL_ReadActiveProfileName(active);
  EXPECT_STREQ(active, "");
  EXPECT_EQ(Status().status, (ULONG)VoStatus_Disconnected) << "and is not applied";

  EXPECT_EQ(ReadText(path), before);
  EXPECT_NE(LastError().find("not stored"), std::string::npos) << LastError();
}

TEST_F(SimWorld, BadScenarioGivesAClearErrorAndTheBuiltInWorld) {
  const char* bad[] = {"[World]\nOSCode=abc\n", "[Network0]\nSSID=x\nSecurity=Magic\n", "[Strange]\nA=1\n",
                       "[Network0]\nBSSID=zz\n", "[World\n", "[Network0]\nSSID=123456789012345678901234567890123\n",
                       "[World]\nActiveProfile=Nobody\n", "[Profile0]\nSecurity=Open\n",
                       "[Profile0]\nSSID=x\nSecurity=WPA2PSK\nKey=short\n", "[Profile0]\nSSID=x\nSecurity=WEP\nKey=123\n",
                       "[Profile0]\nSSID=x\nKey=open-with-key\n", "[Profile0]\nSSID=x\nSecurity=WPA2\n",
                       "[Profile0]\nSSID=x\n[Profile1]\nSSID=x\n"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SIM_LoadScenarioText(text), 0);
    EXPECT_NE(LastError().find("scenario rejected"), std::string::npos);
    EXPECT_EQ(VOWL_GetWinOS(), 12);  // the built-in world
  }
  EXPECT_EQ(SIM_LoadScenario("/nonexistent/scenario.ini"), 0);
  EXPECT_NE(LastError().find("cannot read scenario"), std::string::npos);

  ASSERT_EQ(SIM_LoadScenarioText("[World]\nOSCode=9\nAdmin=0\n"), 1);
  EXPECT_EQ(VOWL_GetWinOS(), 9);
  EXPECT_EQ(VOWL_DetectUserAdmin(), 0);
}

// A key no section knows is named on stderr, one line each, and left out: the rest of the
// scenario holds.
TEST_F(SimWorld, UnknownScenarioKeysAreNamedOnStderrAndLeftOut) {
  const std::string path = dir_ + "/../world.ini";
  {
    std::ofstream f(path);
    f << "[World]\nOSCode=9\nCrowdNetwork=5\n[Profile0]\nSSID=x\nColour=red\n"
         "[Network0]\nSSID=Lab\nChanel=3\n[Peer0]\nName=Tv\nIntnet=3\n";
  }
  testing::internal::CaptureStderr();
  ASSERT_EQ(SIM_LoadScenario(path.c_str()), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string lines[] = {
      "[VoSim] scenario " + path + ": line 3: unknown key 'crowdnetwork' in [world], ignored\n",
      "[VoSim] scenario " + path + ": line 6: unknown profile key 'colour' in [profile0], ignored\n",
      "[VoSim] scenario " + path + ": line 9: unknown network key 'chanel' in [network0], ignored\n",
      "[VoSim] scenario " + path + ": line 12: unknown peer key 'intnet' in [peer0], ignored\n",
  };
  std::string want;
  for (const std::string& l : lines) want += l;
  EXPECT_EQ(err, want);
  EXPECT_EQ(VOWL_GetWinOS(), 9);
  // A bad value of a known key still rejects the scenario.
  testing::internal::CaptureStderr();
  EXPECT_EQ(SIM_LoadScenarioText("[World]\nNoSuchKey=1\nOSCode=abc\n"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("scenario text: line 2: unknown key 'nosuchkey'"), std::string::npos);
}

TEST_F(SimWorld, FailuresAndTheCallLogHideSecrets) {
  SelectAdapter();
  SIM_ClearCallLog();
  SIM_FailExport("VOWL_GetWinOS", -3);
  EXPECT_EQ(VOWL_GetWinOS(), -3);
  SIM_ClearFailures();
  EXPECT_EQ(VOWL_GetWinOS(), 12);

  WLANPROFILE p = Profile("Home", "CorvaneHome", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  SetPsk(p, "corvane-home");
  VOWL_SetWLANProfile(&p);
  EXPECT_EQ(VOWL_PasswordHash(nullptr, nullptr, 0, nullptr), 0);  // not simulated: fails
  std::string log = CallLog();
  EXPECT_NE(log.find("VOWL_GetWinOS()"), std::string::npos);
  EXPECT_NE(log.find("psk=<hidden, 12 bytes>"), std::string::npos);
  EXPECT_EQ(log.find("corvane-home"), std::string::npos);
  EXPECT_NE(log.find("VOWL_PasswordHash() not simulated"), std::string::npos);
}

TEST_F(SimWorld, DriverFileCarriesTheScenariosDriverVersion) {
  char sys[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(sys, sizeof sys), 0u);
  char name[260];
  SelectAdapter();
  ASSERT_EQ(VOWL_ReadDriverName(name), 1);
  const std::string path = std::string(sys) + "\\" + name;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u) << path;
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, (5u << 16) | 1u);  // the built-in adapter's 5.1.22.0
  EXPECT_EQ(fixed->dwFileVersionLS, 22u << 16);
  // A damaged driver file is kept for the user and made anew; the user is told.
  ShownBoxes();
  std::string native = std::string(sys) + "/" + name;
  std::replace(native.begin(), native.end(), '\\', '/');
  WriteText(native, "not a driver");
  ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  EXPECT_GT(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u);
  EXPECT_EQ(ReadText(native + ".bad"), "not a driver");
  const auto boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("kept as " + native + ".bad"), std::string::npos) << boxes[0];
}

TEST_F(SimWorld, InitialisationBecomesReadyAfterTheScenarioDelay) {
  ASSERT_EQ(SIM_LoadScenarioText("[World]\nInitDelayMs=3000\n[Adapter0]\nDescription=A\nHardwareID=H\n"), 1);
  ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  SelectAdapter();
  BOOL ready = TRUE;
  ASSERT_EQ(VOWL_QueryInitState(&ready), VOWL_ERROR_SUCCESS);
  EXPECT_FALSE(ready);
  VoClock_Advance(2999);
  VoClock_Advance(1);
  VOWL_QueryInitState(&ready);
  EXPECT_TRUE(ready);
}

}  // namespace

namespace {

// On systems with their own wireless service the service reconnects to the active profile
// when the radio comes back, whichever switch brought it back; on older ones the utility
// does it itself, so the library stays idle.
TEST_F(SimWorld, RadioBackOnReconnectsTheActiveProfileOnNewerSystems) {
  const struct {
    int os;
    bool hardware;
    bool reconnects;
  } cases[] = {{12, false, true}, {12, true, true}, {10, false, true}, {9, false, false}, {9, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "os " << c.os << (c.hardware ? " hardware" : " software"));
    ASSERT_NO_FATAL_FAILURE(ConnectedAtFirstStart(c.os));

    if (c.hardware) SIM_SetHardwareRadio(FALSE);
    else ASSERT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);
    VoClock_Advance(100);
    EXPECT_NE(Status().status, (ULONG)VoStatus_Connected);
    if (c.hardware) SIM_SetHardwareRadio(TRUE);
    else ASSERT_EQ(VOWL_SetAndWriteRadioState(TRUE), 1);
    VoClock_Advance(2100);
    EXPECT_EQ(Status().status == (ULONG)VoStatus_Connected, c.reconnects);
    VOWL_Disassociate();
  }
}

// The access-point and concurrent modes take the station link; back in station mode the
// system's service connects the active profile again on newer systems (the client's switch to
// station mode connects nothing itself), and nothing does on older ones.  The access-point
// client keeps the link the whole time: its hosted network runs beside the station.
TEST_F(SimWorld, OperationModesTakeOrKeepTheStationLink) {
  const struct {
    int os;
    ULONG mode;
    bool keeps, reconnects;
  } cases[] = {{12, OP_MODE_APCLIENT, true, true},
               {12, OP_MODE_AP, false, true},
               {12, OP_MODE_STA_WIFI_DIRECT, false, true},
               {9, OP_MODE_STA_WIFI_DIRECT, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "os " << c.os << " mode " << c.mode);
    ASSERT_NO_FATAL_FAILURE(ConnectedAtFirstStart(c.os));

    ASSERT_EQ(VOWL_SetAndWriteOPMode(c.mode), 1);
    if (c.mode == OP_MODE_APCLIENT) {
      EXTAP_CONFIG cfg;
      memset(&cfg, 0, sizeof cfg);
      cfg.SSID.SsidLength = 6;
      memcpy(cfg.SSID.Ssid, "HostAP", 6);
      cfg.KeyLength = 8;
      memcpy(cfg.Key, "12345678", 8);
      cfg.dwMaxClients = 8;
      ASSERT_EQ(VOWL_HostedNetworkSetup(cfg), 1);
      HOSTED_NETWORK_STATUS hosted;
      ASSERT_EQ(VOWL_HostedNetworkQueryStatus(&hosted), 1);
      EXPECT_EQ(hosted.bIsActive, 1u) << "the hosted network runs beside the station";
    }
    VoClock_Advance(15000);
    EXPECT_EQ(Status().status == (ULONG)VoStatus_Connected, c.keeps);

    // The client's switch to station mode: the hosted network stops, then the mode is written.
    if (c.mode == OP_MODE_APCLIENT) VOWL_HostedNetworkStopUsing();
    ASSERT_EQ(VOWL_SetAndWriteOPMode(OP_MODE_STATION), 1);
    VoClock_Advance(2100);
    EXPECT_EQ(Status().status == (ULONG)VoStatus_Connected, c.reconnects);
    VOWL_Disassociate();
  }
}

// The state folder: one the library makes gets mode 0700; one the user names and that exists
// is used as it is.  A folder where nothing can be stored is reported to the user once.
int g_boxes = 0;
std::string g_boxText;
int CountBox(HWND, LPCSTR text, LPCSTR, UINT) {
  ++g_boxes;
  g_boxText = text ? text : "";
  return IDOK;
}

TEST_F(SimWorld, StateFolderModesAndAnUnwritableFolderReportedOnce) {
  std::string own = dir_ + "/../own";
  ASSERT_EQ(mkdir(own.c_str(), 0750), 0);
  ASSERT_EQ(chmod(own.c_str(), 0750), 0);
  setenv("VOSIM_STATE_DIR", own.c_str(), 1);
  SIM_Reset();  // stores the state
  struct stat st;
  ASSERT_EQ(stat((own + "/vowlapi.state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u) << "an existing folder keeps its mode";

  std::string blocker = dir_ + "/../file";
  { std::ofstream(blocker) << "x"; }
  const std::string unusable = blocker + "/state";
  setenv("VOSIM_STATE_DIR", unusable.c_str(), 1);
  VoUiHooks hooks{};
  hooks.messageBox = &CountBox;
  VoUi_SetHooks(&hooks);
  g_boxes = 0;
  SelectAdapter();
  EXPECT_EQ(VOWL_SetAndWriteRadioState(FALSE), 1);
  EXPECT_EQ(VOWL_SetAndWriteRadioState(TRUE), 1);
  VoClock_Advance(10);
  EXPECT_EQ(VOWL_SetAndWriteOPMode(OP_MODE_STATION), 1);
  VoClock_Advance(10);
  VoUi_SetHooks(nullptr);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_NE(g_boxText.find(unusable), std::string::npos) << g_boxText;
  setenv("VOSIM_STATE_DIR", dir_.c_str(), 1);
}

}  // namespace
