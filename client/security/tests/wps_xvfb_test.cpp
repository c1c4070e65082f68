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
#include <vector>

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

// ... and a WEP network whose access point's button is pressed: a push-button run gets its
// WEP credential, which WPS 2.0 does not accept.
constexpr char kWepNetwork[] =
    "[Network2]\nSSID=CorvaneWep\nBSSID=00:1C:F0:10:00:05\nChannel=6\nSignal=-45\nSecurity=WEP\n"
    "Key=1234567890\nWPS=1\nWpsButton=1\n";

class WpsXvfbInner : public MainWindowXvfbTest {
 protected:
  // The stored profile "Home" is the active one and the adapter is linked through it; the
  // site survey has listed the networks around.
  void LinkedThroughTheActiveProfile(const std::string& more = "") {
    StartOn(kNetworks + more);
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
  static bool WpsFlag() {
    BOOL flag = FALSE;
    VOWLAPI.VOWL_ReadWPSFlag(&flag);
    return flag == 1;
  }
  // Every message box from now on is answered with a click on its OK button; its text is
  // kept in told_.
  void ClickOkOnMessages() {
    VclTest::OnModal("TFormMessageBox", [this](TForm* f) {
      auto* box = static_cast<TFormMessageBox*>(f);
      told_.push_back(box->m_strMessage);
      QWidget* ok = VoQtWidget(box->m_bOkCancel ? box->BtnOK1 : box->BtnOK);
      // A box the click cannot end is ended here: the test fails at once instead of waiting
      // on a box nobody answers.
      const bool clickable = SpinUntil([&] { return VoXvfb::Clickable(ok); });
      EXPECT_TRUE(clickable) << "the message's OK cannot be clicked";
      const bool ended = clickable && VoXvfb::ClickOnce(ok, [&] { return box->GetModalResult() != mrNone; });
      EXPECT_TRUE(!clickable || ended) << "OK did nothing";
      if (!ended) {
        box->SetModalResult(mrCancel);
      }
    });
  }
  std::vector<std::string> told_;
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

TEST(WpsXvfb, CancellingAHardwareButtonRunGivesTheLinkBack) {
  VoXvfb::RunInner("WpsXvfbInner", "CancellingAHardwareButtonRunGivesTheLinkBack");
}

TEST(WpsXvfb, DroppedCredentialsStoreNothingAndGiveTheLinkBack) {
  VoXvfb::RunInner("WpsXvfbInner", "DroppedCredentialsStoreNothingAndGiveTheLinkBack");
}

TEST(WpsXvfb, AnExternalRegistrarRunLeavesNoRunForALaterCancel) {
  VoXvfb::RunInner("WpsXvfbInner", "AnExternalRegistrarRunLeavesNoRunForALaterCancel");
}

// The adapter's own WPS button opens the editor on the connect page and takes the link for
// its run; Back is off while it runs, and the editor's Cancel ends the run and gives the
// link back, as for a run started with Start PBC.
TEST_F(WpsXvfbInner, CancellingAHardwareButtonRunGivesTheLinkBack) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(LinkedThroughTheActiveProfile());
  Export<void (*)()>("SIM_PressWpsButton")();
  ASSERT_TRUE(TickUntil([&] { return E()->GetVisible() && E()->pCurFrame == Page() && E()->TimerWPSStatus->GetEnabled(); },
                        5000))
      << "the button did not start a run on the connect page";
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(E())); }));
  EXPECT_FALSE(E()->BtnProfileBack->GetEnabled()) << "Back is usable while the run goes on";
  EXPECT_TRUE(WpsFlag());
  ASSERT_TRUE(TickUntil([] { return Linked().empty(); }, 5000)) << "the run did not take the link";
  Tick(10000);
  ASSERT_NO_FATAL_FAILURE(CancelAndExpectTheLinkBack());
  EXPECT_FALSE(WpsFlag());
  EXPECT_FALSE(E()->TimerWPSStatus->GetEnabled()) << "the run goes on after the cancel";
}

// WPS 2.0 without WPS2_SecurityAll drops the WEP credential the access point hands out: the
// user is told, nothing is stored, the run ends and the link goes back to the active profile.
TEST_F(WpsXvfbInner, DroppedCredentialsStoreNothingAndGiveTheLinkBack) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(LinkedThroughTheActiveProfile(kWepNetwork));
  ASSERT_EQ(VOWLAPI.bWPS2SecurityAll, 0);
  WLANPROFILE list[8];
  int before = 8;
  ASSERT_EQ(VOWLAPI.VOWL_ReadProfileList(list, &before), VOWL_ERROR_SUCCESS);
  ClickOkOnMessages();
  ASSERT_NO_FATAL_FAILURE(OpenConnectPage(false));
  ASSERT_NO_FATAL_FAILURE(StartRun(false));
  ASSERT_TRUE(TickUntil([&] { return !E()->GetVisible(); }, 30000)) << "the run did not end";
  EXPECT_EQ(told_, std::vector<std::string>{FormResource->UI_Str.STR_WPS2_SECURITY_NOT_ACCEPT});
  EXPECT_FALSE(WpsFlag()) << "the run was not ended";
  DWORD took = 0;
  EXPECT_TRUE(TickUntil([] { return Linked() == "CorvaneHome"; }, 30000, &took))
      << "linked to \"" << Linked() << "\"";
  EXPECT_LE(took, 5000u);
  Tick(5000);
  EXPECT_EQ(Linked(), "CorvaneHome");
  char active[128] = {};
  VOWLAPI.VOWL_ReadActiveProfileName(active);
  EXPECT_STREQ(active, "Home");
  int after = 8;
  ASSERT_EQ(VOWLAPI.VOWL_ReadProfileList(list, &after), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(after, before) << "a profile was stored";
}

// An external-registrar run (the client hands the stored profile to a station through the
// access point) ends with the WPS flag cleared: a later WPS wizard that runs nothing and is
// cancelled leaves the link alone.
TEST_F(WpsXvfbInner, AnExternalRegistrarRunLeavesNoRunForALaterCancel) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(LinkedThroughTheActiveProfile());
  // The settings file offers the external registrar (the WPS page reads it when it is made).
  VOWLAPI.bExternalRegistrar = 1;
  E()->FrameProfileEditWPS->chBoxExternalRegistrar->SetVisible(true);
  if (!VoXvfb::Viewable(VoQtWidget(FormProfile))) {
    ASSERT_TRUE(Press(FormMain->BtnProfile, [&] { return VoXvfb::Viewable(VoQtWidget(FormProfile)); }));
  }
  ASSERT_TRUE(Press(FormProfile->BtnProfileWPS, [&] { return VoXvfb::Viewable(VoQtWidget(E())); }));
  TCheckBox* ext = E()->FrameProfileEditWPS->chBoxExternalRegistrar;
  ASSERT_TRUE(Press(ext, [&] { return ext->GetChecked(); })) << "the external registrar cannot be chosen";
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  ASSERT_TRUE(Press(E()->BtnProfileNext, [&] { return E()->pCurFrame == pin; }));
  ASSERT_TRUE(pin->rBtnConfigSTA->GetChecked());
  ASSERT_TRUE(Press(pin->editPinCode, [&] { return VoQtWidget(pin->editPinCode)->hasFocus(); }));
  VoXvfb::Shell("xdotool key --delay 50 ctrl+a BackSpace type --delay 20 12345670");
  ASSERT_TRUE(SpinUntil([&] { return pin->editPinCode->GetText() == "12345670"; })) << pin->editPinCode->GetText();
  ASSERT_TRUE(Press(E()->BtnProfileNext, [&] { return E()->pCurFrame == E()->FrameProfileEditExtregWPSProfile; }));
  ASSERT_TRUE(Press(E()->BtnProfileNext, [&] { return E()->pCurFrame == Page(); }));
  ASSERT_TRUE(Press(Page()->BtnPBC, [&] { return E()->m_bExtregRunning == 1; })) << "the run did not start";
  ASSERT_TRUE(TickUntil([&] { return !E()->GetVisible(); }, 30000)) << "the run did not end";
  EXPECT_EQ(E()->m_bExtregRunning, 0);
  EXPECT_FALSE(WpsFlag()) << "the run's flag stays set";
  EXPECT_EQ(Linked(), "CorvaneHome");

  // The wizard again, to its connect page, and Cancel without a run.
  ClearLog();
  ASSERT_NO_FATAL_FAILURE(OpenConnectPage(false));
  ASSERT_TRUE(Press(E()->BtnProfileCancel, [&] { return !E()->GetVisible(); })) << "cancel did not close the editor";
  for (int i = 0; i < 20; ++i) {
    Tick(250);
    ASSERT_EQ(Linked(), "CorvaneHome") << "the link dropped after the cancel";
  }
  EXPECT_TRUE(CallsOf("VOWL_WPSDisconnect").empty());
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
