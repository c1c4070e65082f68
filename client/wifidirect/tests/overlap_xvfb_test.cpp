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
//   wizard has closed, and the group forms with that peer;
// - three peers ask at once: each connect page names its device and says how many wait, and
//   a PIN request that this device cannot take while it runs a group ends with a word, so
//   that the request behind it gets its page;
// - a page answered while the next request's page holds its progress box back: the
//   connection is made meanwhile, and no box opens for it once that page is cancelled.
// - a PIN request whose turn comes while this device is in a group without its device: its
//   page does not open, and the one box says why (none about a PIN never shown);
// - two peers ask for a PIN: the one that waits is told with its balloon; the first one's
//   page, renewed until its time passes, lets nobody join, and the second gets its own page.
//
// Time is the virtual clock's: the world's events come where the test lets it run, inside the
// modal runs as they would on the real clock.
#include <QWidget>

#include <string>
#include <vector>

#include "wifidirect_xvfb_fixture.h"

namespace {

using VoXvfb::ChooseFromMenu;
using VoXvfb::Clickable;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

class WiFiDirectOverlapXvfbInner : public WiFiDirectOnScreen {
 protected:
  // The message box's window, shown and its OK button clickable.
  static bool OnScreen(TFormMessageBox* box) {
    return Viewable(VoQtWidget(box)) && Clickable(VoQtWidget(box->m_bOkCancel ? box->BtnOK1 : box->BtnOK));
  }
  // The PIN page on the screen, naming the device that asked for it.
  bool PinPageFor(const std::string& name) {
    TFormWiFiDirectSetting* w = Wizard();
    const std::string says = name + " asks to connect: type this PIN on that device.";
    return w->GetVisible() && w->m_enumActionTpye == ACTION_DISPLAY_PIN &&
           w->FrameWiFiDirectSettingWPS->lblPinRequest->GetText().compare(0, says.size(), says) == 0 &&
           Viewable(VoQtWidget(w));
  }
  bool InMyGroup(const std::string& name) { return OnMap(name) && OnMap(name)->bConnectToMe; }
  // Each connect page of a request is answered with clicks on its Next button, after the
  // user has read it for a while; requested_ names the devices, in order.
  // Any other run of the wizard is the user's own, answered by own.
  void AcceptRequests(std::function<void(TFormWiFiDirectSetting*)> own = nullptr) {
    AnswerWizard([this, own](TFormWiFiDirectSetting* w) {
      if (w->m_enumActionTpye != ACTION_GET_CONNECT_REQUEST) {
        ASSERT_TRUE(own) << "a wizard run of action " << w->m_enumActionTpye;
        own(w);
        return;
      }
      ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the connect page is not on the screen";
      requested_.push_back(WifiDirectName(Page()->m_RequestDeviceEntry.chDeviceName,
                                          Page()->m_RequestDeviceEntry.ulStringLen));
      proposedSsid_ = w->m_strGoSsid;
      Advance(2000);
      FinishWizard(w);
    });
  }
  // Pusher's group forms while PinGuy's PIN page is on the screen: the driver turns PinGuy
  // away while this device is in a group, so its page ends with a word.  The user leaves the
  // group from the own device's menu, PinGuy asks again, its user types the PIN shown, and
  // the group forms with PinGuy, which ends its new page.
  void PinGuyJoinsOnceTheGroupIsLeft() {
    ASSERT_TRUE(AdvanceUntil([&] { return InMyGroup("Pusher"); }, 8000, 1000)) << "no group with Pusher";
    EXPECT_TRUE(AdvanceUntil([&] { return !PinPageFor("PinGuy") && told_.size() == 1; }, 3000))
        << "PinGuy's PIN page stayed, though PinGuy cannot join Pusher's group";
    EXPECT_EQ(told_, std::vector<std::string>{kPinGuyTurnedAway});
    const auto leaves = [&] {
      size_t n = 0;
      for (const auto& c : CallsOf("VOWL_SetWifiDirectWpseConfig")) n += c.find("ConfigMode=6") != std::string::npos;
      return n;
    };
    const size_t before = leaves();
    ASSERT_TRUE(ChooseFromMenu(VoQtWidget(Page()->ImgWiFiDirectOn), "Disconnect", [&] { return leaves() > before; }))
        << "no Disconnect in the own device's menu";
    ASSERT_TRUE(AdvanceUntil([&] { return InMyGroup("PinGuy"); }, 25000, 1000)) << "PinGuy did not join";
    EXPECT_FALSE(InMyGroup("Pusher"));
    EXPECT_TRUE(SpinUntil([&] { return !Viewable(VoQtWidget(Wizard())); })) << "the PIN page is still on the screen";
  }

  // Double-clicks the device on the map until its wizard has run (runs counts the runs).
  void ConnectTo(const std::string& name, int& runs) {
    const int before = runs;
    ASSERT_TRUE(DoubleClick(Device(name), [&] { return runs > before; })) << "no wizard for " << name;
  }

  std::vector<std::string> requested_;
  std::string proposedSsid_;  // the SSID the last connect page proposed
  static constexpr const char* kPinGuyTurnedAway =
      "PinGuy cannot connect while this device is in a group without it: its PIN request has ended. It can ask "
      "again once this device has left the group.";
};

// A push-button peer and a PIN peer whose requests come 300 ms apart, 25 s after Wi-Fi Direct
// was switched on (the PIN peer first when pinFirst).
std::string PusherAndPinGuy(bool pinFirst) {
  return std::string("[Peer0]\nName=Pusher\nMAC=02:11:22:33:44:21\nIntent=3\nConfigMethods=0x0080\nRequestMs=") +
         (pinFirst ? "25300" : "25000") +
         "\n[Peer1]\nName=PinGuy\nMAC=02:11:22:33:44:22\nIntent=3\nRequestPin=1\nRequestMs=" +
         (pinFirst ? "25000" : "25300") + "\n";
}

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

TEST(WiFiDirectOverlapXvfb, APinRequestThatWaitsForAConnectPageKeepsItsPageThroughTheOthersGroup) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "APinRequestThatWaitsForAConnectPageKeepsItsPageThroughTheOthersGroup");
}

TEST_F(WiFiDirectOverlapXvfbInner, APinRequestThatWaitsForAConnectPageKeepsItsPageThroughTheOthersGroup) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready(PusherAndPinGuy(false));
  CUISTR& t = Texts();
  t.STR_WIFIDIRECT_SCAN = "Scan";
  t.STR_WIFIDIRECT_DISCONNECT = "Disconnect";
  t.STR_WIFIDIRECT_AUTOGO = "Autonomous GO";
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  AcceptRequests();
  ClickOkOnMessages();
  // Pusher's page opens first; PinGuy's request waits for it (the driver holds it back until
  // the page is answered), then its PIN page opens.
  Advance(24000);  // nobody asks before 25 s
  ASSERT_TRUE(AdvanceUntil([&] { return !requested_.empty(); }, 3000)) << "no connect page for Pusher";
  ASSERT_TRUE(AdvanceUntil([&] { return PinPageFor("PinGuy"); }, 3000)) << "no PIN page for PinGuy";
  EXPECT_EQ(requested_, std::vector<std::string>{"Pusher"});
  ASSERT_NO_FATAL_FAILURE(PinGuyJoinsOnceTheGroupIsLeft());
  EXPECT_EQ(requested_, std::vector<std::string>{"Pusher"});
  EXPECT_EQ(told_, std::vector<std::string>{kPinGuyTurnedAway});
}

TEST(WiFiDirectOverlapXvfb, TwoRequestsDuringTheUsersWizardEachOpenTheirPageInTurn) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "TwoRequestsDuringTheUsersWizardEachOpenTheirPageInTurn");
}

TEST_F(WiFiDirectOverlapXvfbInner, TwoRequestsDuringTheUsersWizardEachOpenTheirPageInTurn) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(ScanFromPage(
      (PusherAndPinGuy(false) + "[Peer2]\nName=Camera\nMAC=02:11:22:33:44:03\nIntent=3\nConfigMethods=0x0080\n").c_str(),
      {"Camera"}));
  TFormWiFiDirectSetting* w = Wizard();
  int runs = 0;
  // The user's own wizard for the camera is on the screen when Pusher asks (and PinGuy 300 ms
  // later): Pusher's request closes it.
  AcceptRequests([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown->m_enumActionTpye, ACTION_CONNECT);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    ++runs;
    Advance(22000);  // the user looks at the page until Pusher asks, 25 s after the switch
    EXPECT_TRUE(AdvanceUntil([&] { return w->GetModalResult() != mrNone; }, 3000)) << "the request did not close the wizard";
  });
  ClickOkOnMessages();
  ASSERT_NO_FATAL_FAILURE(ConnectTo("Camera", runs));
  // Pusher's connect page, then PinGuy's PIN page: each once, about its own device.
  ASSERT_TRUE(AdvanceUntil([&] { return !requested_.empty(); }, 5000)) << "no connect page for Pusher";
  ASSERT_TRUE(AdvanceUntil([&] { return PinPageFor("PinGuy"); }, 3000)) << "no PIN page for PinGuy";
  EXPECT_EQ(requested_, std::vector<std::string>{"Pusher"});
  ASSERT_NO_FATAL_FAILURE(PinGuyJoinsOnceTheGroupIsLeft());
  EXPECT_EQ(requested_, std::vector<std::string>{"Pusher"});
  EXPECT_FALSE(InMyGroup("Camera"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(told_, std::vector<std::string>{kPinGuyTurnedAway});
}

TEST(WiFiDirectOverlapXvfb, AConnectionRequestWaitsForThePinPageBeforeIt) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "AConnectionRequestWaitsForThePinPageBeforeIt");
}

TEST_F(WiFiDirectOverlapXvfbInner, AConnectionRequestWaitsForThePinPageBeforeIt) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready(PusherAndPinGuy(true));
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  AcceptRequests();
  ClickOkOnMessages();
  // PinGuy's PIN page first; Pusher's request 300 ms later waits and leaves it on the screen.
  Advance(24000);  // nobody asks before 25 s
  ASSERT_TRUE(AdvanceUntil([&] { return PinPageFor("PinGuy"); }, 3000)) << "no PIN page for PinGuy";
  Advance(1500);
  EXPECT_TRUE(PinPageFor("PinGuy")) << "Pusher's request took the PIN page away";
  EXPECT_TRUE(requested_.empty());
  // PinGuy's user types the PIN shown: the group forms with PinGuy and its page goes; then
  // Pusher's page opens, and Pusher joins the group.
  ASSERT_TRUE(AdvanceUntil([&] { return InMyGroup("PinGuy"); }, 15000, 1000)) << "PinGuy did not join";
  ASSERT_TRUE(AdvanceUntil([&] { return !requested_.empty(); }, 5000)) << "no connect page for Pusher";
  EXPECT_EQ(requested_, std::vector<std::string>{"Pusher"});
  ASSERT_TRUE(AdvanceUntil([&] { return InMyGroup("Pusher"); }, 15000, 1000)) << "Pusher did not join";
  EXPECT_TRUE(InMyGroup("PinGuy"));
  // "My Device" shows the SSID of the group this device runs, not the one Pusher's page
  // proposed while the group was forming.
  NDIS_802_11_SSID running{};
  Export<int (*)(NDIS_802_11_SSID*)>("VOWL_ReadWiFiDirectGOssid")(&running);
  const std::string group(reinterpret_cast<const char*>(running.Ssid), running.SsidLength);
  ASSERT_FALSE(group.empty());
  EXPECT_NE(proposedSsid_, group) << "the page proposed the group's own SSID: nothing to tell apart";
  EXPECT_TRUE(SpinUntil([&] {
    Advance(500);
    return Viewable(VoQtWidget(Page()->lblSSID)) && Page()->lblSSID->GetText() == group;
  }, 5000)) << "My Device shows " << Page()->lblSSID->GetText() << ", the group runs " << group;
  EXPECT_EQ(requested_, std::vector<std::string>{"Pusher"});
  EXPECT_TRUE(told_.empty()) << told_.front();
}

TEST(WiFiDirectOverlapXvfb, ThreeRequestsEachNameTheirDeviceAndTheLineMovesOn) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "ThreeRequestsEachNameTheirDeviceAndTheLineMovesOn");
}

TEST_F(WiFiDirectOverlapXvfbInner, ThreeRequestsEachNameTheirDeviceAndTheLineMovesOn) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // Alpha asks (push button), then Bravo for a PIN and Charlie (push button), 400 ms apart.
  Ready("[Peer0]\nName=Alpha\nMAC=02:11:22:33:44:41\nIntent=3\nConfigMethods=0x0080\nRequestMs=25000\n"
        "[Peer1]\nName=Bravo\nMAC=02:11:22:33:44:42\nIntent=3\nRequestPin=1\nRequestMs=25400\n"
        "[Peer2]\nName=Charlie\nMAC=02:11:22:33:44:43\nIntent=3\nConfigMethods=0x0080\nRequestMs=25800\n");
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFrameWiFiDirectSettingWPS* wps = Wizard()->FrameWiFiDirectSettingWPS;
  std::vector<std::string> says;  // what each connect page says on the screen
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ASSERT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the connect page is not on the screen";
    // A page never opens over a box that waits for the user (Bravo's word comes first).
    EXPECT_FALSE(FormMessageBox->GetVisible()) << "the connect page opened over " << FormMessageBox->m_strMessage;
    Advance(2000);  // the user reads the page; the others ask meanwhile
    QWidget* label = VoQtWidget(wps->lblPinRequest);
    says.push_back(label && SpinUntil([&] { return label->isVisible(); }) ? wps->lblPinRequest->GetText()
                                                                            : std::string("(nothing)"));
    if (const char* keep = getenv(says.size() == 1 ? "VO_WDREQUESTS_SHOT" : "VO_WDREQUESTS_LAST_SHOT"))
      VoQtGrabForm(w).save(keep);
    FinishWizard(w);
  });
  ClickOkOnMessages();
  Advance(24000);  // nobody asks before 25 s
  ASSERT_TRUE(AdvanceUntil([&] { return !says.empty(); }, 3000)) << "no connect page for Alpha";
  EXPECT_EQ(says[0], "Alpha asks to connect to this computer.\n2 more requests wait.");
  // Bravo's PIN page follows; Alpha's group forms, which the driver keeps Bravo out of, so
  // Bravo's page ends with a word and Charlie's page opens.
  ASSERT_TRUE(AdvanceUntil([&] { return says.size() == 2; }, 15000, 500)) << "Charlie's page did not open";
  EXPECT_EQ(says[1], "Charlie asks to connect to this computer.");
  EXPECT_EQ(told_, std::vector<std::string>{"Bravo cannot connect while this device is in a group without it: its "
                                            "PIN request has ended. It can ask again once this device has left the "
                                            "group."});
  ASSERT_TRUE(AdvanceUntil([&] { return InMyGroup("Charlie"); }, 15000, 1000)) << "Charlie did not join";
  EXPECT_TRUE(InMyGroup("Alpha"));
}

TEST(WiFiDirectOverlapXvfb, APinRequestWhoseTurnComesDuringAGroupGetsOnlyTheTrueBox) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "APinRequestWhoseTurnComesDuringAGroupGetsOnlyTheTrueBox");
}

// Four peers ask: PhoneA (push button), TabletB and LaptopC for a PIN, CameraD (push button).
// The user cancels PhoneA's page with a click; TabletB's PIN page opens and TabletB joins with
// the PIN shown.  LaptopC's turn comes while this device is in that group: no PIN is shown for
// it, and the user is told once, with the true reason; CameraD's page follows.
TEST_F(WiFiDirectOverlapXvfbInner, APinRequestWhoseTurnComesDuringAGroupGetsOnlyTheTrueBox) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready("[Peer0]\nName=PhoneA\nMAC=02:11:22:33:44:71\nIntent=3\nConfigMethods=0x0080\nRequestMs=25000\n"
        "[Peer1]\nName=TabletB\nMAC=02:11:22:33:44:72\nIntent=3\nRequestPin=1\nRequestMs=25200\nTypesPinMs=5000\n"
        "[Peer2]\nName=LaptopC\nMAC=02:11:22:33:44:73\nIntent=3\nRequestPin=1\nRequestMs=25500\n"
        "TypesPinMs=200000\n"
        "[Peer3]\nName=CameraD\nMAC=02:11:22:33:44:74\nIntent=3\nConfigMethods=0x0100\nRequestMs=25800\n");
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  std::vector<std::string> pages;  // the connect pages, in order
  bool laptopPinPage = false;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ASSERT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the connect page is not on the screen";
    pages.push_back(WifiDirectName(Page()->m_RequestDeviceEntry.chDeviceName, Page()->m_RequestDeviceEntry.ulStringLen));
    QWidget* cancel = VoQtWidget(w->BtnWiFiDirectCancel);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(cancel); })) << "Cancel cannot be clicked";
    EXPECT_TRUE(VoXvfb::ClickOnce(cancel, [&] { return w->GetModalResult() != mrNone; })) << "Cancel did nothing";
  });
  ClickOkOnMessages();
  Advance(24000);  // nobody asks before 25 s
  ASSERT_TRUE(AdvanceUntil([&] { return !pages.empty(); }, 3000)) << "no connect page for PhoneA";
  EXPECT_EQ(pages[0], "PhoneA");
  ASSERT_TRUE(AdvanceUntil([&] { return PinPageFor("TabletB"); }, 5000)) << "no PIN page for TabletB";
  ASSERT_TRUE(AdvanceUntil([&] {
    laptopPinPage = laptopPinPage || PinPageFor("LaptopC");
    return InMyGroup("TabletB");
  }, 15000, 500)) << "TabletB did not join";
  ASSERT_TRUE(AdvanceUntil([&] {
    laptopPinPage = laptopPinPage || PinPageFor("LaptopC");
    return pages.size() >= 2;
  }, 15000, 500)) << "CameraD's page did not open";
  Advance(3000);
  EXPECT_EQ(pages, (std::vector<std::string>{"PhoneA", "CameraD"}));
  EXPECT_FALSE(laptopPinPage) << "a PIN page opened for LaptopC, which cannot join this group";
  EXPECT_EQ(told_, std::vector<std::string>{"LaptopC cannot connect while this device is in a group without it: its "
                                            "PIN request has ended. It can ask again once this device has left the "
                                            "group."});
  EXPECT_FALSE(InMyGroup("LaptopC"));
}

TEST(WiFiDirectOverlapXvfb, AProgressBoxHeldBackOpensNoneOnceItsConnectionIsMade) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "AProgressBoxHeldBackOpensNoneOnceItsConnectionIsMade");
}

TEST_F(WiFiDirectOverlapXvfbInner, AProgressBoxHeldBackOpensNoneOnceItsConnectionIsMade) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // Two push-button peers ask 300 ms apart: First's page is answered, Second's page opens and
  // holds First's progress box back; First joins while Second's page is on the screen, and
  // the user cancels Second's page with a click.
  Ready("[Peer0]\nName=First\nMAC=02:11:22:33:44:31\nIntent=3\nConfigMethods=0x0080\nRequestMs=25000\n"
        "[Peer1]\nName=Second\nMAC=02:11:22:33:44:32\nIntent=3\nConfigMethods=0x0080\nRequestMs=25300\n");
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  int boxes = 0;
  VclTest::OnModal("TFormProgressMsg", [&](TForm* f) {
    ++boxes;
    f->Close();
  });
  int pages = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ASSERT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(w)); })) << "the connect page is not on the screen";
    if (++pages == 1) {
      Advance(1000);  // Second asks while First's page is read
      FinishWizard(w);
      return;
    }
    EXPECT_TRUE(AdvanceUntil([&] { return InMyGroup("First"); }, 10000, 500)) << "First did not join";
    QWidget* cancel = VoQtWidget(w->BtnWiFiDirectCancel);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(cancel); })) << "Cancel cannot be clicked";
    EXPECT_TRUE(VoXvfb::ClickOnce(cancel, [&] { return w->GetModalResult() != mrNone; })) << "Cancel did nothing";
  });
  ClickOkOnMessages();
  Advance(24000);  // nobody asks before 25 s
  ASSERT_TRUE(AdvanceUntil([&] { return pages == 2 && !Wizard()->GetVisible(); }, 15000, 500)) << "pages: " << pages;
  Advance(3000);
  EXPECT_EQ(boxes, 0) << "a progress box opened for First's connection, made while the box was held back";
  EXPECT_FALSE(Page()->TimerShowProgressBar->GetEnabled());
  EXPECT_TRUE(told_.empty()) << told_.front();
  VclTest::OnModal("TFormProgressMsg", nullptr);
}

TEST(WiFiDirectOverlapXvfb, APinRequestThatEndsTakesItsPinAwayAndTheOneWaitingIsToldAndGetsItsOwn) {
  VoXvfb::RunInner("WiFiDirectOverlapXvfbInner", "APinRequestThatEndsTakesItsPinAwayAndTheOneWaitingIsToldAndGetsItsOwn");
}

// Two peers ask for a PIN 300 ms apart: PinB's request waits its turn and says so with its
// balloon.  The user renews PinA's PIN now and then with clicks on Renew, so that PinA's user
// never types it in time: nobody joins with the PINs shown for PinA, and at 120 s PinA's page
// ends with a word.  PinB's own page follows (PinB not in the group yet), PinB's user types
// the PIN shown there and PinB joins; PinA, its request ended, never does.
TEST_F(WiFiDirectOverlapXvfbInner, APinRequestThatEndsTakesItsPinAwayAndTheOneWaitingIsToldAndGetsItsOwn) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready("[Peer0]\nName=PinA\nMAC=02:11:22:33:44:61\nIntent=3\nRequestPin=1\nRequestMs=25000\n"
        "[Peer1]\nName=PinB\nMAC=02:11:22:33:44:62\nIntent=3\nRequestPin=1\nRequestMs=25300\n");
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  ClickOkOnMessages();
  Advance(24000);  // nobody asks before 25 s
  ASSERT_TRUE(AdvanceUntil([&] { return PinPageFor("PinA"); }, 3000)) << "no PIN page for PinA";
  Advance(500);
  ASSERT_FALSE(VclTrayIcons().empty());
  EXPECT_EQ(VclTrayIcons()[0].Info, "PinB also asks to connect to this computer. Its request waits its turn: its page "
                                    "opens once the request on the screen has been answered.");
  TFrameWiFiDirectSettingWPS* wps = Wizard()->FrameWiFiDirectSettingWPS;
  QWidget* renew = VoQtWidget(wps->BtnRenew);
  bool joined = false;
  int renewed = 0;
  for (int i = 0; i < 40 && PinPageFor("PinA"); ++i) {
    const std::string before = wps->editPinCode->GetText();
    ASSERT_TRUE(SpinUntil([&] { return Clickable(renew); })) << "Renew cannot be clicked";
    EXPECT_TRUE(VoXvfb::ClickOnce(renew, [&] { return wps->editPinCode->GetText() != before; })) << "Renew did nothing";
    ++renewed;
    Advance(4000);  // PinA's user would type the PIN 5 s after it was shown
    joined |= InMyGroup("PinA") || InMyGroup("PinB");
  }
  EXPECT_GE(renewed, 25) << "PinA's page ended before its time";
  EXPECT_FALSE(joined) << "a device joined with a PIN shown for PinA";
  EXPECT_EQ(told_, std::vector<std::string>{"PinA did not connect with the PIN shown in time: its request has ended."});
  ASSERT_TRUE(AdvanceUntil([&] { return PinPageFor("PinB"); }, 5000)) << "no PIN page for PinB";
  EXPECT_FALSE(InMyGroup("PinB")) << "PinB's page opened while PinB was in the group";
  ASSERT_TRUE(AdvanceUntil([&] { return InMyGroup("PinB"); }, 15000, 500)) << "PinB did not join";
  EXPECT_TRUE(SpinUntil([&] { return !Viewable(VoQtWidget(Wizard())); })) << "PinB's page is still on the screen";
  Advance(10000);
  EXPECT_FALSE(InMyGroup("PinA")) << "PinA joined with a PIN whose request had ended";
  EXPECT_EQ(told_.size(), 1u);
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
