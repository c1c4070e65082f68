// End to end under a virtual X server, with the X server's pointer on the Wi-Fi Direct page
// of the advanced window: what the driver tells while a box or the settings wizard is on the
// screen reaches the user, once, about the right device.
// - an ad hoc device's profile is refused, and a peer refuses the negotiation while that
//   refusal box is open: the peer's refusal is told after the box;
// - a peer refuses the negotiation that the user started (push button, Next three times):
//   the warning stays on the screen, after the progress box has gone, until OK is pressed;
// - a peer asks to connect while the user's own connect wizard is open: the connect page
//   that follows is the requester's, and the group forms with it;
// - a peer asks for a PIN to be shown while the wizard is open: the PIN page opens once the
//   wizard has closed, and the group forms with that peer.
//
// Time is the virtual clock's: the world's events come where the test lets it run, inside the
// modal runs as they would on the real clock.
#include <QWidget>

#include <string>
#include <vector>

#include "wifidirect_xvfb_fixture.h"

namespace {

using VoXvfb::Clickable;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

class WiFiDirectOverlapXvfbInner : public WiFiDirectOnScreen {
 protected:
  // Runs the virtual clock in steps until cond holds (at most virtualMs of it).
  bool AdvanceUntil(const std::function<bool()>& cond, DWORD virtualMs = 20000, DWORD step = 250) {
    for (DWORD t = 0; t < virtualMs && !cond(); t += step) Advance(step);
    return cond();
  }
  // The message box's window, shown and its OK button clickable.
  static bool OnScreen(TFormMessageBox* box) {
    return Viewable(VoQtWidget(box)) && Clickable(VoQtWidget(box->m_bOkCancel ? box->BtnOK1 : box->BtnOK));
  }
  // Double-clicks the device on the map until its wizard has run (runs counts the runs).
  void ConnectTo(const std::string& name, int& runs) {
    const int before = runs;
    ASSERT_TRUE(DoubleClick(Device(name), [&] { return runs > before; })) << "no wizard for " << name;
  }
};

const char kRefuser[] = "[Peer0]\nName=Refuser\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0080\nRejects=1\n";

}  // namespace

TEST(WiFiDirectOverlapXvfb, ARefusalToldWhileAnotherRefusalIsOpenFollowsIt) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "ARefusalToldWhileAnotherRefusalIsOpenFollowsIt");
}

TEST_F(WiFiDirectOverlapXvfbInner, ARefusalToldWhileAnotherRefusalIsOpenFollowsIt) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // A device without Wi-Fi Direct groups asks for an ad hoc link while the negotiation with
  // the refuser runs (it starts 1.5 s after the switch, the refusal comes 2 s later).
  ASSERT_NO_FATAL_FAILURE(ScanFromPage(
      (std::string(kRefuser) + "[Peer1]\nName=Legacy\nMAC=02:11:22:33:44:02\nAdhocMs=2500\n").c_str(), {"Refuser"}));
  sim.FailExport("VOWL_SetWLANProfile", 0);  // the ad hoc profile is refused
  TFormWiFiDirectSetting* w = Wizard();
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    ++runs;
    FinishWizard(w);
  });
  bool errorWhileOpen = false;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* box = static_cast<TFormMessageBox*>(f);
    told_.push_back(box->m_strMessage);
    ASSERT_TRUE(SpinUntil([&] { return OnScreen(box); })) << box->m_strMessage << " is not on the screen";
    if (told_.size() == 1) {
      // The refusal comes (and ends the progress) while this box is open.
      const size_t acks = Acks();
      Advance(2500);
      errorWhileOpen = Acks() > acks && told_.size() == 1;
    }
    ClickOk(box);
  });
  ASSERT_NO_FATAL_FAILURE(ConnectTo("Refuser", runs));
  ASSERT_TRUE(SpinUntil([&] {
    Advance(250);
    return told_.size() == 2 && !Viewable(VoQtWidget(FormMessageBox));
  }, 20000)) << "told: " << (told_.empty() ? std::string("nothing") : told_.back()) << " (" << told_.size() << ")";
  EXPECT_EQ(told_, (std::vector<std::string>{"The adapter refused the command.", "Rejected"}));
  EXPECT_TRUE(errorWhileOpen) << "the refusal did not come while the first box was open";
  EXPECT_FALSE(FormProgressMsg->GetVisible());
}

TEST(WiFiDirectOverlapXvfb, ARefusedNegotiationsWarningStaysUntilOk) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "ARefusedNegotiationsWarningStaysUntilOk");
}

TEST_F(WiFiDirectOverlapXvfbInner, ARefusedNegotiationsWarningStaysUntilOk) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(ScanFromPage(kRefuser, {"Refuser"}));
  TFormWiFiDirectSetting* w = Wizard();
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    EXPECT_TRUE(w->FrameWiFiDirectSettingWPS->rBtnPBC->GetChecked());
    ++runs;
    FinishWizard(w);
  });
  // The progress box runs as it does for the user, while the negotiation goes on.
  TFormProgressMsg* progress = FormProgressMsg;
  int progressRuns = 0;
  VclTest::OnModal("TFormProgressMsg", [&](TForm*) {
    ++progressRuns;
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(progress)); })) << "the progress box is not on the screen";
    EXPECT_TRUE(AdvanceUntil([&] { return progress->GetModalResult() != mrNone || !told_.empty(); }))
        << "the progress box was never closed";
  });
  bool stayed = false;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* box = static_cast<TFormMessageBox*>(f);
    told_.push_back(box->m_strMessage);
    ASSERT_TRUE(SpinUntil([&] { return OnScreen(box); })) << box->m_strMessage << " is not on the screen";
    // The progress box leaves the screen; the warning stays there, clickable, until its OK.
    EXPECT_TRUE(SpinUntil([&] { return !Viewable(VoQtWidget(progress)); })) << "the progress box stays";
    Settle();
    stayed = OnScreen(box);
    ClickOk(box);
  });
  ASSERT_NO_FATAL_FAILURE(ConnectTo("Refuser", runs));
  ASSERT_TRUE(SpinUntil([&] {
    Advance(250);
    return !told_.empty() && !progress->GetVisible() && !FormMessageBox->GetVisible();
  }, 20000)) << "no warning";
  EXPECT_EQ(progressRuns, 1);
  EXPECT_EQ(told_, std::vector<std::string>{"Rejected"});
  EXPECT_TRUE(stayed) << "the warning left the screen with the progress box";
  EXPECT_TRUE(SpinUntil([&] { return !Viewable(VoQtWidget(FormMessageBox)); })) << "OK did not close the warning";
}

TEST(WiFiDirectOverlapXvfb, ARequestDuringTheUsersWizardIsAnsweredForTheRequester) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "ARequestDuringTheUsersWizardIsAnsweredForTheRequester");
}

TEST_F(WiFiDirectOverlapXvfbInner, ARequestDuringTheUsersWizardIsAnsweredForTheRequester) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // The asker asks 4 s after the switch, while the user's wizard for the camera is open.
  ASSERT_NO_FATAL_FAILURE(ScanFromPage(
      "[Peer0]\nName=Camera\nMAC=02:11:22:33:44:03\nIntent=3\nConfigMethods=0x0080\n"
      "[Peer1]\nName=Asker\nMAC=02:11:22:33:44:07\nIntent=12\nConfigMethods=0x0080\nRequestMs=4000\n",
      {"Camera", "Asker"}));
  TFormWiFiDirectSetting* w = Wizard();
  int connectRuns = 0, requestRuns = 0;
  std::string answered;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    if (w->m_enumActionTpye == ACTION_CONNECT) {
      // The user looks at the camera's wizard while the asker asks: the request closes it.
      ++connectRuns;
      EXPECT_TRUE(AdvanceUntil([&] { return w->GetModalResult() != mrNone; })) << "the request did not close the wizard";
      return;
    }
    ASSERT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    ++requestRuns;
    const WIFIDIRECT_WPSE_PROFILE& rec = w->m_data_WIFIDIRECT_WPSE_Profile;
    answered = std::string(rec.DeviceNameList[0], strnlen(rec.DeviceNameList[0], sizeof rec.DeviceNameList[0]));
    FinishWizard(w);
  });
  ClickOkOnMessages();
  ASSERT_NO_FATAL_FAILURE(ConnectTo("Camera", connectRuns));
  // The connect page follows the closed wizard (at the next tick of the request's timer).
  ASSERT_TRUE(AdvanceUntil([&] { return requestRuns == 1 && !w->GetVisible(); }, 5000)) << "no connect page";
  EXPECT_EQ(answered, "Asker");
  FormGroup();
  TFrameAdvancedWiFiDirect* p = Page();
  ASSERT_TRUE(SpinUntil([&] { return OnMap("Asker") && OnMap("Asker")->bConnectToMe; })) << "no group with the asker";
  EXPECT_EQ(p->MyDeviceData.nRule, 2);  // the asker's intent 12 above this device's 7
  EXPECT_EQ(p->m_nNumOfMyGroup, 2);
  EXPECT_TRUE(!OnMap("Camera") || !OnMap("Camera")->bConnectToMe) << "the camera did not ask";
  EXPECT_EQ(connectRuns, 1);
  EXPECT_EQ(requestRuns, 1);
  EXPECT_TRUE(told_.empty()) << told_.front();
}

TEST(WiFiDirectOverlapXvfb, APinRequestDuringTheWizardOpensItsPageOnceTheWizardHasClosed) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "APinRequestDuringTheWizardOpensItsPageOnceTheWizardHasClosed");
}

TEST_F(WiFiDirectOverlapXvfbInner, APinRequestDuringTheWizardOpensItsPageOnceTheWizardHasClosed) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // The pad asks for a PIN 4 s after the switch, while the user's wizard for the camera is
  // open.
  ASSERT_NO_FATAL_FAILURE(ScanFromPage(
      "[Peer0]\nName=Camera\nMAC=02:11:22:33:44:03\nIntent=3\nConfigMethods=0x0080\n"
      "[Peer1]\nName=Pad\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=4000\nRequestPin=1\n",
      {"Camera", "Pad"}));
  TFormWiFiDirectSetting* w = Wizard();
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_EQ(w->m_enumActionTpye, ACTION_CONNECT);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    ++runs;
    EXPECT_TRUE(AdvanceUntil([&] { return w->GetModalResult() != mrNone; })) << "the PIN request did not close the wizard";
  });
  ClickOkOnMessages();
  ASSERT_NO_FATAL_FAILURE(ConnectTo("Camera", runs));
  // The PIN page, once the wizard has closed: on the screen, naming the pad.
  ASSERT_TRUE(AdvanceUntil([&] { return w->GetVisible() && w->m_enumActionTpye == ACTION_DISPLAY_PIN; }, 5000))
      << "no PIN page";
  ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the PIN page is not on the screen";
  TFrameWiFiDirectSettingWPS* wps = w->FrameWiFiDirectSettingWPS;
  EXPECT_EQ(wps->lblPinRequest->GetText(), "Pad asks to connect: type this PIN on that device.");
  EXPECT_EQ(wps->editPinCode->GetText().size(), 8u);
  // The pad's user types the PIN shown; the group forms with the pad, and the page goes.
  Advance(5000);
  FormGroup();
  TFrameAdvancedWiFiDirect* p = Page();
  ASSERT_TRUE(SpinUntil([&] { return OnMap("Pad") && OnMap("Pad")->bConnectToMe; })) << "the pad is not in the group";
  EXPECT_EQ(p->MyDeviceData.nRule, 1);
  EXPECT_TRUE(SpinUntil([&] { return !Viewable(VoQtWidget(w)); })) << "the PIN page is still on the screen";
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(told_.empty()) << told_.front();
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
