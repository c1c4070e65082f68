// End to end under a virtual X server with a window manager (openbox when installed), with
// real input, the adapter linked through its active profile: the user opens WPS from the
// profile window, starts a push-button or PIN run and cancels it; the link to the active
// profile comes back within a few seconds.  A push-button run that finds no access point in
// push-button mode within its two minutes ends as a failure the user can act on: 0 %, the
// failure text, Start PBC usable; a new run starts, and the cancel cross after its time-out
// gives the link back too.
#include <QWidget>

#include <cstring>
#include <string>

#include "ProfileEditForm.h"
#include "ProfileEditWPSPages.h"
#include "ProfileForm.h"
#include "main_xvfb_fixture.h"

namespace {

using VoXvfb::SpinUntil;

// The home network speaks WPS; nobody has pressed its button, and a PIN run never gets past
// its first message (the PIN was not typed into the access point).
constexpr char kNetworks[] =
    "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
    "[Network1]\nSSID=CorvaneHome\nBSSID=00:1C:F0:10:00:03\nChannel=11\nSignal=-41\nSecurity=WPA2PSK\n"
    "Cipher=AES\nKey=corvane-home\nWPS=1\nWpsPinPolicy=stall\n";

class WpsXvfbInner : public MainWindowXvfbTest {
 protected:
  // The stored profile "Home" is the active one and the adapter is linked through it; the
  // site survey has listed the networks around.
  void LinkedThroughTheActiveProfile() {
    StartOn(kNetworks);
    WLANPROFILE p = MakeProfile("Home", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
    p.SSID.SsidLength = 11;
    memcpy(p.SSID.Ssid, "CorvaneHome", 11);
    memcpy(p.chPskKey, "corvane-home", 12);
    p.nPskKeyLen = 12;
    ASSERT_EQ(Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")("Home", &p), VOWL_ERROR_SUCCESS);
    ASSERT_EQ(Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p), VOWL_ERROR_SUCCESS);
    ASSERT_TRUE(TickUntil([] { return Linked() == "CorvaneHome"; }, 5000));
    ASSERT_TRUE(TickUntil([] { return RepositCount() > 0; }, 10000)) << "no scan was listed";
  }
  static uint32_t RepositCount() {
    uint32_t n = 0;
    if (VOWLAPI.pRepositBssidList) memcpy(&n, VOWLAPI.pRepositBssidList, sizeof n);
    return n;
  }
  TFormProfileEdit* E() { return FormProfileEdit; }
  TFrameProfileEditWPSConnect* Page() { return E()->FrameProfileEditWPSConnect; }

  // Profile window, WPS, the method (PIN or push button), Next to the connect page.
  void OpenConnectPage(bool pin) {
    if (!VoXvfb::Viewable(VoQtWidget(FormProfile))) {
      ASSERT_TRUE(Press(FormMain->BtnProfile, [&] { return VoXvfb::Viewable(VoQtWidget(FormProfile)); }))
          << "the profile window did not open";
    }
    ASSERT_TRUE(Press(FormProfile->BtnProfileWPS, [&] { return VoXvfb::Viewable(VoQtWidget(E())); }))
        << "WPS did not open the editor";
    ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditWPS);
    TRadioButton* method = pin ? E()->FrameProfileEditWPS->rBtnPIN : E()->FrameProfileEditWPS->rBtnPBC;
    ASSERT_TRUE(Press(method, [&] { return method->GetChecked(); }));
    ASSERT_TRUE(Press(E()->BtnProfileNext, [&] { return E()->pCurFrame != E()->FrameProfileEditWPS; }));
    if (pin) {  // the PIN page shows the PIN the user would type into the access point
      ASSERT_TRUE(Press(E()->BtnProfileNext, [&] { return E()->pCurFrame == Page(); }));
    }
    ASSERT_EQ(E()->pCurFrame, Page());
  }
  // Clicks the start button in front until the run is on.
  void StartRun(bool pin) {
    TButton* start = pin ? Page()->BtnPIN : Page()->BtnPBC;
    ASSERT_TRUE(Press(start, [&] { return E()->TimerWPSStatus->GetEnabled(); })) << "the run did not start";
  }
  // The cancel cross of the editor, then the link back within a few seconds.
  void CancelAndExpectTheLinkBack() {
    ASSERT_TRUE(Press(E()->BtnProfileCancel, [&] { return !E()->GetVisible(); })) << "cancel did not close the editor";
    DWORD took = 0;
    EXPECT_TRUE(TickUntil([] { return Linked() == "CorvaneHome"; }, 30000, &took))
        << "no link 30 s after the cancel (linked to \"" << Linked() << "\")";
    EXPECT_LE(took, 3000u) << "the link took " << took << " ms to come back";
    char active[128] = {};
    VOWLAPI.VOWL_ReadActiveProfileName(active);
    EXPECT_STREQ(active, "Home");
  }
};

}  // namespace

TEST(WpsXvfb, ACancelledRunGivesTheLinkBackToTheActiveProfile) {
  VoXvfb::RunInner("WpsXvfbInner", "ACancelledRunGivesTheLinkBackToTheActiveProfile");
}

TEST(WpsXvfb, APushButtonTimeOutEndsAsAFailureTheUserCanActOn) {
  VoXvfb::RunInner("WpsXvfbInner", "APushButtonTimeOutEndsAsAFailureTheUserCanActOn");
}

TEST_F(WpsXvfbInner, ACancelledRunGivesTheLinkBackToTheActiveProfile) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(LinkedThroughTheActiveProfile());
  for (bool pin : {false, true}) {
    SCOPED_TRACE(pin ? "PIN" : "push button");
    ASSERT_NO_FATAL_FAILURE(OpenConnectPage(pin));
    ASSERT_NO_FATAL_FAILURE(StartRun(pin));
    Tick(3000);
    EXPECT_EQ(Linked(), "") << "the run did not take the link";
    EXPECT_TRUE(E()->TimerWPSStatus->GetEnabled()) << "the run is over already";
    ASSERT_NO_FATAL_FAILURE(CancelAndExpectTheLinkBack());
  }
}

TEST_F(WpsXvfbInner, APushButtonTimeOutEndsAsAFailureTheUserCanActOn) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(LinkedThroughTheActiveProfile());
  const CUISTR& t = FormResource->UI_Str;
  // The two minutes pass with no access point in push-button mode.
  auto timeOut = [&] {
    const std::string failed = t.STR_WPS_STATUS_PBC + t.STR_WPS_STATUS_PBC_NO_AP;
    ASSERT_TRUE(TickUntil([&] { return Page()->lblWPSStatus->GetText() == failed; }, 125000, nullptr, 1000))
        << "the page shows: " << Page()->lblWPSStatus->GetText();
    Tick(1000);
    EXPECT_EQ(Page()->lblWPSStatus->GetText(), failed);
    EXPECT_EQ(Page()->lblPersent->GetText(), "0 %");
    EXPECT_FALSE(VoQtWidget(Page()->ProgressBarWPS)->isVisible());
    EXPECT_TRUE(SpinUntil([&] { return VoXvfb::Clickable(VoQtWidget(Page()->BtnPBC)); }))
        << "Start PBC cannot be clicked";
    EXPECT_EQ(Linked(), "") << "the link stays WPS's while the page is open";
  };
  ASSERT_NO_FATAL_FAILURE(OpenConnectPage(false));
  ASSERT_NO_FATAL_FAILURE(StartRun(false));
  ASSERT_NO_FATAL_FAILURE(timeOut());
  if (const char* keep = getenv("VO_WPS_TIMEOUT_SHOT")) VoQtGrabForm(E()).save(keep);

  // Start PBC starts a new run; after its time-out the cancel cross gives the link back.
  ASSERT_NO_FATAL_FAILURE(StartRun(false));
  EXPECT_EQ(Page()->lblPersent->GetText(), "5 %");
  ASSERT_NO_FATAL_FAILURE(timeOut());
  ASSERT_NO_FATAL_FAILURE(CancelAndExpectTheLinkBack());
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
