// End to end under a virtual X server: the profile editor opened for a new profile appears
// as a real window showing the wireless page with the default name; a network's name typed
// into the SSID box reaches the profile; a click on Cancel closes it and nothing is stored.  A press of the adapter's WPS button, at a time the
// scenario sets, opens the editor on its WPS connect page; the push-button run stores the
// access point's credential and the client connects with it.
//
// The test runs itself again under xvfb-run (the "inner" part, with the windows of the
// entry point on the simulated library); it is skipped when xvfb-run, xwininfo or xdotool
// is missing.
#include <QLineEdit>
#include <QWidget>

#include <cstring>
#include <string>

#include "ClientCommon.h"
#include "ProfileForm.h"
#include "profileedit_fixture.h"
#include "xvfb_inner.h"

namespace {

using VoXvfb::SpinUntil;
using VoXvfb::WindowShown;

void RunInner(const std::string& test) { VoXvfb::RunInner("ProfileEditXvfbInner", test); }

}  // namespace

TEST(ProfileEditXvfb, NewProfileOpensOnTheWirelessPageAndCancelStoresNothing) { RunInner("Run"); }

TEST(ProfileEditXvfb, HardwareWpsButtonRunsPushButtonInTheEditorAndConnects) {
  RunInner("HardwareWpsButtonRunsPushButtonInTheEditorAndConnects");
}

// Every inner test presents its windows: the view drops its windows when a test's end resets
// the class library, and is the model's view again here.
class ProfileEditXvfbInner : public ProfileEditTest {
 protected:
  void SetUp() override {
    ProfileEditTest::SetUp();
    VoQtInstallView();
  }
};

TEST_F(ProfileEditXvfbInner, Run) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  Start();
  FillRepository();
  ClearLog();
  E()->m_bAddProfile = 1;
  E()->m_bEditProfile = 0;
  E()->NewProfile("PROF1", "1");
  FormProfile->m_bStartWPS = 0;
  E()->Show();
  ASSERT_TRUE(SpinUntil([] { return WindowShown("Edit Profile"); })) << "no window \"Edit Profile\" on the screen";

  // The wireless page is the page shown, with the default name in its name edit.
  QWidget* wireless = VoQtWidget(E()->FrameProfileEditWireless);
  QWidget* security = VoQtWidget(E()->FrameProfileEditSecurity);
  auto* name = qobject_cast<QLineEdit*>(VoQtWidget(E()->FrameProfileEditWireless->editProfileName));
  ASSERT_TRUE(wireless && name);
  EXPECT_TRUE(SpinUntil([&] { return wireless->isVisible() && name->isVisible(); }));
  EXPECT_EQ(name->text().toStdString(), "PROF1");
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditWireless);
  EXPECT_TRUE(!security || !security->isVisible()) << "only the shown page is on the screen";
  EXPECT_FALSE(E()->BtnProfileBack->GetEnabled());
  if (const char* keep = getenv("VO_PROFILEEDIT_SHOT")) VoQtGrabForm(E()).save(keep);

  // The user clicks the SSID box and types a network's name, then clicks Cancel on the
  // screen.
  TComboBox* ssid = E()->FrameProfileEditWireless->cboxSSID;
  QWidget* ssidBox = VoQtWidget(ssid);
  ASSERT_NE(ssidBox, nullptr);
  EXPECT_TRUE(VoXvfb::ClickOnce(ssidBox, [&] { return ssidBox->hasFocus(); }));
  VoXvfb::Shell("xdotool type --delay 20 CorvaneHome");
  EXPECT_TRUE(SpinUntil([&] { return ssid->GetText() == "CorvaneHome"; })) << "the model reads \"" << ssid->GetText() << "\"";
  QWidget* cancel = VoQtWidget(E()->BtnProfileCancel);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(VoXvfb::ClickOnce(cancel, [&] { return !E()->GetVisible(); }));
  EXPECT_TRUE(SpinUntil([] { return !WindowShown("Edit Profile"); }));
  EXPECT_TRUE(CallsOf("VOWL_WriteProfile").empty());
  int count = -1;
  VOWLAPI.VOWL_ReadProfileList(nullptr, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(ProfileEditXvfbInner, HardwareWpsButtonRunsPushButtonInTheEditorAndConnects) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  // The adapter's button is pressed 3 s into the run; one access point has its button pressed.
  Start(12, 4, "WpsButton=1\n[World]\nWpsButtonMs=3000\n");
  FormResource->UI_Str.STR_PROF = "PROF";
  FormResource->UI_Str.STR_PROF_DEFAULT = "PROF1";
  FillRepository();
  ClearLog();
  // The virtual clock moves with Qt's loop: the editor's button timer polls every second.
  auto tick = [this] {
    VoClock_Advance(100);
    Pump();
  };
  ASSERT_TRUE(SpinUntil([&] {
    tick();
    return E()->GetVisible() && E()->pCurFrame == E()->FrameProfileEditWPSConnect;
  })) << "the button press did not open the connect page";
  ASSERT_TRUE(SpinUntil([] { return WindowShown("Edit Profile"); })) << "no window \"Edit Profile\" on the screen";
  QWidget* connect = VoQtWidget(E()->FrameProfileEditWPSConnect);
  ASSERT_NE(connect, nullptr);
  EXPECT_TRUE(SpinUntil([&] { return connect->isVisible(); }));
  EXPECT_TRUE(E()->TimerWPSStatus->GetEnabled());
  if (const char* keep = getenv("VO_WPS_SHOT")) VoQtGrabForm(E()).save(keep);

  // The run ends with the credential stored as the current profile and the editor closed.
  ASSERT_TRUE(SpinUntil([&] {
    tick();
    return !E()->GetVisible();
  })) << E()->FrameProfileEditWPSConnect->lblWPSStatus->GetText();
  EXPECT_TRUE(SpinUntil([] { return !WindowShown("Edit Profile"); }));
  EXPECT_EQ(CallsOf("VOWL_CopyProfileToCurrentSetting").size(), 1u);
  auto link = [] {
    const WLAN_STATUS st = QueryLinkStatus({1});
    return st.status == VoStatus_Connected ? std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength) : "";
  };
  EXPECT_TRUE(SpinUntil([&] {
    tick();
    return link() == "CorvaneHome";
  })) << "linked to \"" << link() << "\"";
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
