// The WPS engine on the virtual clock against the simulated library: a push-button run
// stores the received credential as a profile and connects with it; overlap and a wrong
// PIN end with their texts; the PIN encoding and the WPS 2.0 credential rule as tables.
#include <gtest/gtest.h>

#include <cstring>

#include "MessageBoxForm.h"
#include "ResourceForm.h"
#include "SiteSurveyForm.h"
#include "vcl_test.h"
#include "ProfileForm.h"
#include "WpsEngine.h"
#include "profileedit_fixture.h"

namespace {

TEST(WpsPinEncoding, FourAndEightDigits) {
  struct Case { uint32_t pin; const char* bytes; };  // "\xFF" stands for a 0xFF byte
  const Case cases[] = {
      {12345670, "12345670"}, {1234567, "01234567"}, {10000, "00010000"},
      {1234, "\xFF\xFF\xFF\xFF" "1234"}, {7, "\xFF\xFF\xFF\xFF" "0007"},
      {0, "\xFF\xFF\xFF\xFF" "0000"},
      {123456789, "\xFF\xFF\xFF\xFF" "1234"},  // too long: its first four digits
  };
  for (const Case& c : cases) {
    WPS_MODE m;
    memset(&m, 0, sizeof m);
    WpsEncodePin(m, c.pin);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.PIN), 8), std::string(c.bytes, 8)) << c.pin;
  }
}

TEST(WpsCredentials, Wps2KeepsOpenAndAesPskOnlyAndMovesSurvivorsDown) {
  WPS_PROFILE p{};
  p.ProfileCnt = 12;  // more than the record holds: clamped
  const ULONG types[][2] = {{0x01, 0x01}, {0x01, 0x02}, {0x20, 0x08}, {0x02, 0x04}, {0x22, 0x0C},
                            {0x20, 0x04}, {0x10, 0x08}, {0x22, 0x08}};
  for (int i = 0; i < 8; ++i) {
    p.Profile[i].AuthType = types[i][0];
    p.Profile[i].EncrType = types[i][1];
    p.Profile[i].KeyIndex = static_cast<ULONG>(i);
  }
  EXPECT_EQ(WpsDropWps1Credentials(p), 4);
  ASSERT_EQ(p.ProfileCnt, 4u);
  const ULONG kept[] = {0, 2, 4, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Profile[i].KeyIndex, kept[i]);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(p.Profile[i].AuthType, 0u);
}

class WpsEngineTest : public ProfileEditTest {
 protected:
  // Polls as the status timer does until the timer stops (at most ms of virtual time).
  void RunPolls(int ms) {
    for (int t = 0; t < ms && E()->TimerWPSStatus->GetEnabled(); t += 200) {
      VoClock_Advance(200);
      Pump();
      WpsPoll(*E());
    }
  }
  std::string StatusText() { return E()->FrameProfileEditWPSConnect->lblWPSStatus->GetText(); }
};

TEST_F(WpsEngineTest, PushButtonStoresTheCredentialAsTheCurrentProfileAndConnects) {
  Start(12, 4, "WpsButton=1\n");
  ASSERT_NE(FormResource, nullptr);
  FormResource->UI_Str.STR_PROF_DEFAULT = "PROF1";
  FormResource->UI_Str.STR_PROF = "PROF";
  WpsStartPbc(*E());
  EXPECT_TRUE(E()->TimerWPSStatus->GetEnabled());
  RunPolls(10000);
  EXPECT_FALSE(E()->TimerWPSStatus->GetEnabled());
  int n = 0;
  ASSERT_EQ(VOWLAPI.VOWL_ReadProfileList(nullptr, &n), VOWL_ERROR_SUCCESS);
  std::vector<WLANPROFILE> list(static_cast<size_t>(n));
  ASSERT_EQ(VOWLAPI.VOWL_ReadProfileList(list.data(), &n), VOWL_ERROR_SUCCESS);
  const WLANPROFILE* got = nullptr;
  for (const auto& p : list)
    if (std::string(reinterpret_cast<const char*>(p.SSID.Ssid), p.SSID.SsidLength) == "CorvaneHome") got = &p;
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->enumAuthenMode, static_cast<ULONG>(Ndis802_11AuthModeWPA2PSK));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->chPskKey), got->nPskKeyLen), "corvane-home");
  EXPECT_FALSE(CallsOf("VOWL_CopyProfileToCurrentSetting").empty());
  for (int i = 0; i < 10; ++i) {
    VoClock_Advance(1000);
    Pump();
  }
  WLAN_STATUS st;
  memset(&st, 0, sizeof st);
  WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
  VOWLAPI.VOWL_QueryWLANStatus(&st, q);
  EXPECT_EQ(st.status, static_cast<ULONG>(VoStatus_Connected));
}

TEST_F(WpsEngineTest, HardwareButtonOpensTheConnectPageAndRunsPushButton) {
  Start(12, 4, "WpsButton=1\n[World]\nWpsButtonMs=1000\n");
  FormResource->UI_Str.STR_PROF_DEFAULT = "PROF1";
  FillRepository();
  WpsHardwareButtonPoll(*E());
  EXPECT_FALSE(E()->TimerWPSStatus->GetEnabled());  // not pressed yet
  VoClock_Advance(1000);
  Pump();
  WpsHardwareButtonPoll(*E());
  EXPECT_TRUE(E()->TimerWPSStatus->GetEnabled());
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSConnect);
  RunPolls(10000);
  EXPECT_FALSE(CallsOf("VOWL_CopyProfileToCurrentSetting").empty());
}

TEST_F(WpsEngineTest, OverlapAndWrongPinEndWithTheirTexts) {
  Start(12, 4, "WpsButton=1\nWpsPin=12345670\nWpsPinPolicy=match\n[Network2]\nSSID=Second\nBSSID=00:1C:F0:10:00:05\n"
               "WPS=1\nWpsButton=1\n");
  WpsStartPbc(*E());
  RunPolls(3000);
  EXPECT_NE(StatusText().find(ProfileEditTexts().STR_WPS_STATUS_PBC_TOO_MANY_AP), std::string::npos);

  _SITE_WPS_INFO_EX ap;
  ap.m_strSSID = "CorvaneHome";
  const BYTE mac[6] = {0x00, 0x1C, 0xF0, 0x10, 0x00, 0x03};
  memcpy(ap.m_Bssid, mac, 6);
  ap.m_strChannel = "11";
  E()->m_pWPSApList = &ap;
  E()->m_nCurSelItem = 0;
  E()->m_nWpsApCount = 1;
  E()->m_nPinCode = 11111111;
  WpsStartPin(*E());
  RunPolls(5000);
  EXPECT_FALSE(E()->TimerWPSStatus->GetEnabled());
  EXPECT_EQ(E()->FrameProfileEditWPSConnect->ProgressBarWPS->GetPosition(), 0);
  E()->m_pWPSApList = nullptr;
}

// Every start hands the adapter to WPS as a plain station: Wi-Fi Direct goes off first,
// unless the adapter is a Wi-Fi Direct station.  The push-button and PIN starts dump the
// records they hand over, and the connect page shows the progress in percent.
TEST_F(WpsEngineTest, EveryStartSwitchesWiFiDirectOffUnlessTheAdapterIsAWiFiDirectStation) {
  Start(12, 4, "WpsButton=1\n");
  _SITE_WPS_INFO_EX ap;
  ap.m_strSSID = "CorvaneHome";
  const BYTE mac[6] = {0x00, 0x1C, 0xF0, 0x10, 0x00, 0x03};
  memcpy(ap.m_Bssid, mac, 6);
  ap.m_strChannel = "11";
  const struct {
    const char* start;
    void (*run)(TFormProfileEdit&);
    bool dumps;
  } starts[] = {
      {"push button", WpsStartPbc, true},
      {"PIN", WpsStartPin, true},
      {"hardware button", WpsHwPbcConnect, false},
  };
  for (const auto& c : starts)
    for (ULONG opMode : {ULONG(OP_MODE_STATION), ULONG(OP_MODE_STA_WIFI_DIRECT)}) {
      SCOPED_TRACE(testing::Message() << c.start << ", operation mode " << opMode);
      VOWLAPI.VOWL_SetAndWriteOPMode(opMode);
      E()->m_bAutoSelect = 0;
      E()->m_pWPSApList = &ap;
      E()->m_nCurSelItem = 0;
      E()->m_nWpsApCount = 1;
      E()->m_nPinCode = 12345670;
      ClearLog();
      debug_.clear();
      c.run(*E());
      EXPECT_EQ(CallsOf("VOWL_DisableWifiDirect").size(), opMode == OP_MODE_STA_WIFI_DIRECT ? 0u : 1u);
      EXPECT_EQ(DebugSaw("[Stelvon] --> DumpWPSMode"), c.dumps);
      EXPECT_EQ(DebugSaw("[Stelvon] --> DumpWPSProfile"), c.dumps);
      EXPECT_EQ(E()->FrameProfileEditWPSConnect->lblPersent->GetText(), "5 %");
      WpsDisconnect(*E());
      EXPECT_EQ(E()->FrameProfileEditWPSConnect->lblPersent->GetText(), "0 %");
    }
  VOWLAPI.VOWL_SetAndWriteOPMode(OP_MODE_STATION);
  E()->m_pWPSApList = nullptr;
}

// An automatic PIN run whose rescan offers no access point to try (the world's only WPS
// access point advertises push button) says so once in the run; a new run says it again.
TEST_F(WpsEngineTest, AutomaticRescanWithoutAccessPointsIsToldOncePerRun) {
  Start(12, 4, "WpsDevPassId=0004\n");  // CorvaneHome's section goes on
  FormResource->UI_Str.STR_NO_WPS_AP = "No WPS access point";
  Application->CreateForm(FormMessageBox);
  struct Forget {
    ~Forget() { FormMessageBox = nullptr; }  // the form goes with the others at tear-down
  } forget;
  std::vector<std::string> messages;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    messages.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  FormSiteSurvey->TimerSiteSurvey->SetEnabled(false);
  E()->m_bAutoSelect = 1;
  E()->m_nPinCode = 12345670;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    E()->m_nWPSMode = 1;
    E()->m_bRescan = 0;
    E()->m_nCurSelItem = 5;  // past the list: the run rescans
    WpsStartPin(*E());
    ASSERT_EQ(E()->m_nCurSelItem, -1);
    for (int scan = 0; scan < 3; ++scan) {
      VoClock_Advance(3000);
      Pump();
      m_bSurveyComplete.store(1);
      FormSiteSurvey->TimerSiteSurveyTimer(nullptr);
    }
    EXPECT_EQ(messages, std::vector<std::string>(static_cast<size_t>(run), "No WPS access point"));
    WpsDisconnect(*E());
  }
  // The run's steps as the log shows them.
  for (const char* line : {"[Stelvon] call SetTimer(), TIMER_WPS_TWO_MINUTES, 120sec", "[Stelvon] Set m_bRescan as TRUE",
                           "[Stelvon] WPS list[0] - SSID = CorvaneHome", "[Stelvon] WPS list[0] - MAC  = 00-1C-F0-10-00-03",
                           "[Stelvon] Stop TIMER_WPS_TWO_MINUTES", "[Stelvon] Set m_bRescan as FALSE"})
    EXPECT_TRUE(DebugSaw(line)) << line;
  VclTest::OnModal("TFormMessageBox", nullptr);
}

}  // namespace
