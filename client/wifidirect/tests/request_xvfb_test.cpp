// End to end under a virtual X server: a scenario peer asks to connect while the Wi-Fi
// Direct page is on the screen; the balloon goes to the notification area and the settings
// wizard appears as a real window on its push-button page; two clicks on its Next button
// (the second finishes) start negotiation, WPS and the group, and the page ends showing the
// client role and the group's SSID.  A peer that asks for a PIN to type gets the PIN page,
// which names it (where the skin puts the name, clear of the PIN's box that the skin moved);
// its user types the PIN shown and the group forms, which ends the page.  The PIN page,
// minimised by the window manager, comes back with a click on the main window.  A PIN page
// ends with its request (its time passed, its peer's connection failed) before the box that
// says why opens; a Space held down renews the PIN once, and so does a Return, which answers
// no box that opens while it is down.
//
// The wizard's window has no caption: it is found through the class library's model
// (FormWiFiDirectSetting) and the view's widget for it.
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "wifidirect_xvfb_fixture.h"

namespace {

using VoXvfb::Clickable;
using VoXvfb::ClickOnce;
using VoXvfb::SpinUntil;

class WiFiDirectXvfbInner : public WiFiDirectOnScreen {
 protected:
  void PinPageEndsBeforeItsBox(const std::string& peer, const std::string& why);
};

// The line of a form's text (VoQtFormText) for the control of this name.
std::string Line(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') != std::string::npos && line.compare(line.find_first_not_of(' '), name.size() + 1, name + " ") == 0)
      return line;
  return "";
}

}  // namespace

TEST(WiFiDirectXvfb, APeersRequestIsAcceptedInTheWizardWindowAndEndsAsTheGroupsClient) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "APeersRequestIsAcceptedInTheWizardWindowAndEndsAsTheGroupsClient");
}

TEST_F(WiFiDirectXvfbInner, APeersRequestIsAcceptedInTheWizardWindowAndEndsAsTheGroupsClient) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready("[Peer0]\nName=Tablet\nMAC=02:11:22:33:44:04\nIntent=12\nConfigMethods=0x0080\nRequestMs=3000\n");
  ASSERT_NO_FATAL_FAILURE(ShowPage());

  // The wizard runs modally: the user's part is played while it is on the screen.
  TFormWiFiDirectSetting* w = Wizard();
  bool finished = false;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    EXPECT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    QWidget* window = VoQtWidget(w);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(window); })) << "the wizard is not on the screen";
    QWidget* wps = VoQtWidget(w->FrameWiFiDirectSettingWPS);
    EXPECT_TRUE(wps && wps->isVisible()) << "the wizard does not show its WPS page";
    EXPECT_TRUE(w->FrameWiFiDirectSettingWPS->rBtnPBC->GetChecked());
    QWidget* next = VoQtWidget(w->BtnWiFiDirectNext);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(next); })) << "the wizard's Next button cannot be clicked";
    if (const char* keep = getenv("VO_WDREQUEST_SHOT")) VoQtGrabForm(w).save(keep);
    // Next leads to the last page; Next there finishes and closes the wizard.
    ASSERT_TRUE(ClickOnce(next, [&] { return w->pCurFrame == w->FrameWiFiDirectSettingSaveProfile; }))
        << "Next did not lead to the last page";
    ASSERT_TRUE(SpinUntil([&] { return Clickable(next); })) << "Next cannot be clicked on the last page";
    finished = ClickOnce(next, [&] { return w->GetModalResult() != mrNone; });
  });
  // Switched on again, the tablet asks 3 seconds later.
  Page()->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  Page()->EnableOrDisableWiFiDirect(TRUE, FALSE, FALSE, TRUE);
  Advance(3000);
  ASSERT_TRUE(finished) << "the wizard was not finished by its Next button";
  EXPECT_FALSE(w->GetVisible());
  ASSERT_FALSE(VclTrayIcons().empty());
  EXPECT_EQ(VclTrayIcons()[0].Info, "Tablet asks to connect.\nAccept?");
  EXPECT_EQ(Page()->m_bOK, 1);

  // Negotiation, WPS, the connection and the group, on the virtual clock.
  Advance(2000);
  Advance(1500);
  Advance(1000);
  TFrameAdvancedWiFiDirect* p = Page();
  EXPECT_EQ(p->MyDeviceData.nRule, 2);
  // What the windows show: the page the client role (it keeps the group's SSID but shows
  // it only to a group owner), the main window the group it is linked to.
  EXPECT_EQ(p->lblSSID->GetText(), "DIRECT-Ta-Group");
  EXPECT_TRUE(SpinUntil([&] {
    Advance(500);
    return Line(VoQtFormText(FormAdvanced), "lblPreSharedKey") .find("visible=1") != std::string::npos &&
           Line(VoQtFormText(FormMain), "lblSSID").find("\"DIRECT-Ta-Group\"") != std::string::npos;
  })) << Line(VoQtFormText(FormAdvanced), "lblPreSharedKey") << "\n" << VoQtFormText(FormMain);
  EXPECT_NE(Line(VoQtFormText(FormAdvanced), "lblPreSharedKey").find("text=\"Client\""), std::string::npos);
  QWidget* ssid = VoQtWidget(p->lblSSID);
  EXPECT_TRUE(ssid && !ssid->isVisible());
  EXPECT_TRUE(VoXvfb::Viewable(VoQtWidget(p->lblPreSharedKey)));
  if (const char* keep = getenv("VO_WDREQUEST_PAGE_SHOT")) VoQtGrabForm(FormAdvanced).save(keep);
}

TEST(WiFiDirectXvfb, APeerThatAsksForAPinIsNamedTypesThePinShownAndTheGroupForms) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "APeerThatAsksForAPinIsNamedTypesThePinShownAndTheGroupForms");
}

TEST_F(WiFiDirectXvfbInner, APeerThatAsksForAPinIsNamedTypesThePinShownAndTheGroupForms) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // A skin that moves the PIN's row down to where the requester's name stands by default, and
  // the name above it.
  std::ofstream(std::filesystem::path(dir_) / "VoSkin.ini")
      << "[WiFiDirectSettingWPSFrame]\nlblPinCodeTextPos=1,67,139\neditPinCodePos=1,123,136\nBtnRenewPos=1,265,136\n"
         "lblPinRequestPos=1,48,104\n";
  Ready("[Peer0]\nName=Pad\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=3000\nRequestPin=1\n");
  NoMessage();
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFormWiFiDirectSetting* w = Wizard();
  TFrameWiFiDirectSettingWPS* wps = w->FrameWiFiDirectSettingWPS;
  // The pad asks: the PIN page opens on its own (not modally) and names it.
  ASSERT_TRUE(SpinUntil([&] {
    Advance(500);
    return w->GetVisible();
  })) << "no PIN page";
  EXPECT_EQ(w->m_enumActionTpye, ACTION_DISPLAY_PIN);
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(w)); })) << "the PIN page is not on the screen";
  QWidget* asker = VoQtWidget(wps->lblPinRequest);
  EXPECT_TRUE(SpinUntil([&] { return asker && asker->isVisible(); })) << "the page does not say who asked";
  EXPECT_EQ(wps->lblPinRequest->GetText(), "Pad asks to connect: type this PIN on that device.");
  const std::string shown = wps->editPinCode->GetText();
  EXPECT_EQ(shown.size(), 8u);
  // The name stands where the skin put it, and a click on the PIN lands in its box.
  QWidget* pin = VoQtWidget(wps->editPinCode);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(asker->pos(), QPoint(48, 104));
  EXPECT_FALSE(asker->geometry().intersects(pin->geometry()));
  EXPECT_TRUE(ClickOnce(pin, [&] { return pin->hasFocus(); })) << "a click on the PIN does not reach its box";
  // The pad's user types the PIN shown; the pad negotiates, WPS runs with the PIN and the
  // group forms with this device as its owner (intent 7 above the pad's 3).
  Advance(5000);
  Advance(2000);
  Advance(1500);
  Advance(1000);
  TFrameAdvancedWiFiDirect* p = Page();
  EXPECT_EQ(p->MyDeviceData.nRule, 1);
  EXPECT_EQ(p->m_nNumOfMyGroup, 2);
  bool joined = false;
  for (const auto& e : p->m_vecTopology)
    joined |= WifiDirectName(e.Device.chDeviceName, e.Device.ulStringLen) == "Pad" && e.Device.bConnectToMe;
  EXPECT_TRUE(joined) << "the pad is not in the group";
  // The pad has connected with the PIN: the request has ended, and its page left the screen.
  EXPECT_FALSE(w->GetVisible()) << "the PIN page still asks for the PIN";
  EXPECT_TRUE(SpinUntil([&] { return !VoXvfb::Viewable(VoQtWidget(w)); })) << "the PIN page is still on the screen";
}

TEST(WiFiDirectXvfb, ThePageOfALaterPinRequestShowsAPinOfItsOwn) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "ThePageOfALaterPinRequestShowsAPinOfItsOwn");
}

// PadA and CamC ask for a PIN 0.3 s apart.  PadA's page, closed with a click on its close
// button before PadA's user typed the PIN, withdraws it; CamC's page then shows a PIN of its
// own, which CamC's user types, and CamC joins.  PadA never does.
TEST_F(WiFiDirectXvfbInner, ThePageOfALaterPinRequestShowsAPinOfItsOwn) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready("[Peer0]\nName=PadA\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=3000\nRequestPin=1\nTypesPinMs=30000\n"
        "[Peer1]\nName=CamC\nMAC=02:11:22:33:44:06\nIntent=3\nRequestMs=3300\nRequestPin=1\n");
  NoMessage();
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFormWiFiDirectSetting* w = Wizard();
  TFrameWiFiDirectSettingWPS* wps = w->FrameWiFiDirectSettingWPS;
  const auto pageOf = [&](const std::string& asker) {
    return SpinUntil([&] {
      if (!w->GetVisible()) Advance(250);
      return w->GetVisible() && w->m_strAsker == asker && VoXvfb::Viewable(VoQtWidget(w));
    });
  };
  ASSERT_TRUE(pageOf("PadA")) << "no PIN page for PadA";
  const std::string padPin = wps->editPinCode->GetText();
  ASSERT_EQ(padPin.size(), 8u);
  QWidget* close = VoQtWidget(w->SysBtnClose);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(close); })) << "the close button cannot be clicked";
  ASSERT_TRUE(ClickOnce(close, [&] { return !w->GetVisible() || w->m_strAsker != "PadA"; }))
      << "a click on the close button left PadA's page open";
  ASSERT_TRUE(pageOf("CamC")) << "no PIN page for CamC";
  const std::string camPin = wps->editPinCode->GetText();
  EXPECT_EQ(camPin.size(), 8u);
  EXPECT_NE(camPin, padPin) << "CamC's page shows the PIN withdrawn from PadA's request";
  const auto joined = [&](const std::string& name) { return OnMap(name) && OnMap(name)->bConnectToMe; };
  EXPECT_TRUE(AdvanceUntil([&] { return joined("CamC"); }, 20000, 500)) << "CamC did not join with its PIN";
  Advance(30000);
  EXPECT_FALSE(joined("PadA")) << "PadA joined with a PIN whose request had ended";
}

TEST(WiFiDirectXvfb, AMinimisedPinPageComesBackWithTheWindowsItHolds) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "AMinimisedPinPageComesBackWithTheWindowsItHolds");
}

// The PIN page, minimised by the window manager on a desktop without a panel, takes the main
// window it holds with it, as the connect page and every other window that holds others do;
// the keyboard given to any of them (Alt+Tab) brings the page back in front.  Once its device
// has connected, the page goes and the main window answers again.
TEST_F(WiFiDirectXvfbInner, AMinimisedPinPageComesBackWithTheWindowsItHolds) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready("[Peer0]\nName=Pad\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=3000\nRequestPin=1\n");
  NoMessage();
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFormWiFiDirectSetting* w = Wizard();
  ASSERT_TRUE(SpinUntil([&] {
    if (!w->GetVisible()) Advance(500);
    return w->GetVisible();
  })) << "no PIN page";
  QWidget* page = VoQtWidget(w);
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(page); })) << "the PIN page is not on the screen";
  QWidget* main = VoQtWidget(FormMain);
  ASSERT_TRUE(main && VoXvfb::Viewable(main));
  VoXvfb::Shell("xdotool windowminimize " + std::to_string(static_cast<unsigned long>(page->winId())));
  ASSERT_TRUE(SpinUntil([&] { return w->GetWindowState() == wsMinimized && !VoXvfb::Viewable(page); }))
      << "the window manager did not minimise the PIN page";
  EXPECT_TRUE(SpinUntil([&] { return !VoXvfb::Viewable(main); })) << "the main window stayed on the screen";
  // A key the window manager binds is sent once more when it had no effect (as the desktop
  // tests do): a busy openbox has let one pass.
  auto back = [&] { return VoXvfb::Viewable(page) && w->GetWindowState() != wsMinimized; };
  VoXvfb::Shell("xdotool key alt+Tab");
  if (!SpinUntil(back)) {
    fprintf(stderr, "the window manager took no action on alt+Tab: sent again\n");
    VoXvfb::Shell("xdotool key alt+Tab");
  }
  EXPECT_TRUE(SpinUntil(back)) << "Alt+Tab left the PIN page minimised";
  EXPECT_TRUE(w->GetVisible() && w->m_enumActionTpye == ACTION_DISPLAY_PIN);
  // The pad's user types the PIN shown; the group forms and the page goes.
  Advance(5000);
  Advance(2000);
  Advance(1500);
  Advance(1000);
  EXPECT_FALSE(w->GetVisible()) << "the PIN page still asks for the PIN";
  EXPECT_TRUE(FormMain->GetEnabled());
  EXPECT_TRUE(FormAdvanced->GetEnabled());
}

// A PIN page ends with its request however the request ends, and only then does the box say
// why: the page has left the screen and its PIN is withdrawn in the adapter by the time the
// box opens.  The page is left alone from the moment it shows.
void WiFiDirectXvfbInner::PinPageEndsBeforeItsBox(const std::string& peer, const std::string& why) {
  Ready(peer);
  Texts().STR_MSG_ERRCODE_CANTFIND = "The other device cannot be found.";
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFormWiFiDirectSetting* w = Wizard();
  std::vector<std::string> told;
  bool pageGone = false, withdrawn = false;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* box = static_cast<TFormMessageBox*>(f);
    told.push_back(box->m_strMessage);
    pageGone = !w->GetVisible() && SpinUntil([&] { return !VoXvfb::Viewable(VoQtWidget(w)); });
    withdrawn = DebugSaw("WithdrawPin: VOWL_SetWifiDirectWpseConfig(9) = 1");
    ClickOk(box);
  });
  ASSERT_TRUE(SpinUntil([&] {
    Advance(500);
    return VoXvfb::Viewable(VoQtWidget(w));
  })) << "no PIN page";
  ASSERT_EQ(w->m_enumActionTpye, ACTION_DISPLAY_PIN);
  ASSERT_TRUE(AdvanceUntil([&] { return !told.empty(); }, 125000, 1000)) << "the request never ended";
  EXPECT_EQ(told, std::vector<std::string>{why});
  EXPECT_TRUE(pageGone) << "the box opened over the page of the request that ended";
  EXPECT_TRUE(withdrawn) << "the box opened before the PIN was withdrawn";
  EXPECT_FALSE(w->GetVisible());
  EXPECT_TRUE(FormMain->GetEnabled());
}

TEST(WiFiDirectXvfb, APinPageLeftAloneEndsAtItsTimeAndItsPeersLateTypingIsRefused) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "APinPageLeftAloneEndsAtItsTimeAndItsPeersLateTypingIsRefused");
}

// The peer's user would type the PIN 125 s after it was shown, past the page's 120 s.
TEST_F(WiFiDirectXvfbInner, APinPageLeftAloneEndsAtItsTimeAndItsPeersLateTypingIsRefused) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(PinPageEndsBeforeItsBox(
      "[Peer0]\nName=Slow\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=3000\nRequestPin=1\nTypesPinMs=125000\n",
      "Slow did not connect with the PIN shown in time: its request has ended."));
  ASSERT_TRUE(AdvanceUntil([&] { return Logged("(Wi-Fi Direct: Slow typed a PIN this device no longer shows: refused)"); },
                           10000, 1000))
      << "the late typing was not refused";
  Advance(5000);
  for (const auto& e : Page()->m_vecTopology)
    EXPECT_FALSE(e.Device.bConnectToMe) << "a device joined with a withdrawn PIN";
}

TEST(WiFiDirectXvfb, APinPageEndsWithTheConnectionItsPeerStartedAndFailed) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "APinPageEndsWithTheConnectionItsPeerStartedAndFailed");
}

// The peer's user types the PIN 5 s after it is shown, and the peer answers no more: the
// negotiation is given up 8 s later.
TEST_F(WiFiDirectXvfbInner, APinPageEndsWithTheConnectionItsPeerStartedAndFailed) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(PinPageEndsBeforeItsBox(
      "[Peer0]\nName=Mute\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=3000\nRequestPin=1\nStopsAnswering=1\n",
      "The other device cannot be found."));
}

TEST(WiFiDirectXvfb, AHeldSpaceOrReturnRenewsThePinOnceAndAnswersNoBoxThatOpensWhileItIsDown) {
  VoXvfb::RunInner("WiFiDirectXvfbInner", "AHeldSpaceOrReturnRenewsThePinOnceAndAnswersNoBoxThatOpensWhileItIsDown");
}

// One click on Renew gives the PIN page's Renew the keyboard.  Space held there, then Return
// (the keyboard repeats each every 40 ms while it is down), renews the PIN once each.  Return
// still held, the peer goes out of reach: the box that tells it stays on the screen until the
// user answers it.
TEST_F(WiFiDirectXvfbInner, AHeldSpaceOrReturnRenewsThePinOnceAndAnswersNoBoxThatOpensWhileItIsDown) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Ready("[Peer0]\nName=Pad\nMAC=02:11:22:33:44:05\nIntent=3\nRequestMs=3000\nRequestPin=1\nTypesPinMs=60000\n"
        "LeaveMs=20000\n");
  ASSERT_NO_FATAL_FAILURE(ShowPage());
  TFormWiFiDirectSetting* w = Wizard();
  ASSERT_TRUE(SpinUntil([&] {
    Advance(500);
    return VoXvfb::Viewable(VoQtWidget(w));
  })) << "no PIN page";
  TFrameWiFiDirectSettingWPS* wps = w->FrameWiFiDirectSettingWPS;
  const auto pinsShown = [&] {
    size_t n = 0;
    for (const auto& c : CallsOf("VOWL_SetWifiDirectWpseConfig")) n += c.find("ConfigMode=9") != std::string::npos;
    return n;
  };
  QWidget* renew = VoQtWidget(wps->BtnRenew);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(renew); })) << "Renew cannot be clicked";
  const std::string first = wps->editPinCode->GetText();
  ASSERT_TRUE(ClickOnce(renew, [&] { return wps->editPinCode->GetText() != first && renew->hasFocus(); }))
      << "Renew did nothing";
  size_t clicked = pinsShown();
  VoXvfb::Shell("xdotool keydown space");
  SpinUntil([] { return false; }, 1500);
  VoXvfb::Shell("xdotool keyup space");
  SpinUntil([&] { return pinsShown() > clicked; }, 2000);
  SpinUntil([] { return false; }, 300);
  EXPECT_EQ(pinsShown(), clicked + 1) << "a held Space renewed the PIN other than once";
  clicked = pinsShown();
  VoXvfb::Shell("xdotool keydown Return");
  SpinUntil([] { return false; }, 1500);  // the keyboard repeats Return some 20 times
  EXPECT_EQ(pinsShown(), clicked + 1) << "a held Return renewed the PIN more than once";
  std::vector<std::string> told;
  bool stayed = false;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* box = static_cast<TFormMessageBox*>(f);
    told.push_back(box->m_strMessage);
    SpinUntil([&] { return box->GetModalResult() != mrNone; }, 1500);
    stayed = box->GetModalResult() == mrNone && VoXvfb::Viewable(VoQtWidget(box));
    VoXvfb::Shell("xdotool keyup Return");
    ClickOk(box);
  });
  ASSERT_TRUE(AdvanceUntil([&] { return !told.empty(); }, 20000, 1000)) << "the leave was not told";
  VoXvfb::Shell("xdotool keyup Return");
  EXPECT_EQ(told, std::vector<std::string>{"Pad is no longer in reach: its request has ended."});
  EXPECT_TRUE(stayed) << "the held Return answered the box that opened while it was down";
  EXPECT_FALSE(w->GetVisible());
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
