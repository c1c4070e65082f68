// End to end under a virtual X server, with the X server's pointer and keyboard on the
// Wi-Fi Direct page of the advanced window and its settings wizard:
// - a peer that shows its PIN is double-clicked on the map; the wizard offers the enter-PIN
//   method and applies without a PIN; the peer then asks for the PIN, the connect page opens,
//   the PIN is typed, and the group forms with this device as its owner;
// - the page joins a peer's group as its client (whose address is renewed when the
//   connection completes: the address the page keeps follows the renewal), leaves it from
//   the own device's menu, and connects to another peer at once;
// - a mistyped PIN is told, and the next connection, and an autonomous group after another
//   mistyped PIN, work at once;
// - as a client of a peer's group, a third device is invited after the question and joins;
// - as an autonomous group owner, and as owner after a negotiation, a free peer is taken into
//   the group through the wizard (push button; the PIN the peer shows, typed on the connect
//   page that its request opens), and the next scan does not offer it as a free device;
// - joining a group that a peer runs shows that group's members with it;
// - a failed connection accepted as a client of a peer's group leaves that group, on the page
//   too, and the owner leaves the map once it goes out of reach.
//
// The wizard's window has no caption: it is found through the class library's model
// (FormWiFiDirectSetting) and the view's widget for it.
#include <QWidget>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "wifidirect_xvfb_fixture.h"

namespace {

using VoXvfb::ChooseFromMenu;
using VoXvfb::Clickable;
using VoXvfb::ClickOnce;
using VoXvfb::SpinUntil;

const char kPeers[] =
    "[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0008\nPin=11112222\n"
    "[Peer1]\nName=Tv\nMAC=02:11:22:33:44:02\nIntent=15\nConfigMethods=0x0080\n"
    "[Peer2]\nName=Camera\nMAC=02:11:22:33:44:03\nIntent=3\nConfigMethods=0x0080\n";

class WiFiDirectConnectXvfbInner : public WiFiDirectOnScreen {
 protected:
  void ShowPageAndScan(const char* peers = kPeers, const std::vector<std::string>& names = {"Phone", "Tv", "Camera"}) {
    ScanFromPage(peers, names);
  }

  // Every wizard run is finished with its Next button once it is on the screen (runs_
  // counts them).
  void FinishEveryWizard() {
    AnswerWizard([this](TFormWiFiDirectSetting* shown) {
      ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(shown)); })) << "the wizard is not on the screen";
      ++runs_;
      FinishWizard(shown);
    });
  }
  // Joins the group of the device of this name, which insists on owning it, as its client.
  void JoinAsClient(const std::string& owner) {
    const int before = runs_;
    ASSERT_TRUE(DoubleClick(Device(owner), [&] { return runs_ > before; })) << "no wizard for " << owner;
    FormGroup();
    ASSERT_EQ(Page()->MyDeviceData.nRule, 2);
  }
  int runs_ = 0;

  // Scans again from the own device's menu, after the scan item's rest.
  void ScanAgain() {
    Advance(5000);
    ASSERT_TRUE(ChooseFromMenu(VoQtWidget(Page()->ImgWiFiDirectOn), "Scan", [&] { return Page()->m_bScanDisabled == 1; }))
        << "no scan from the menu";
    Advance(1500);
  }
  // The map's entries of this name: elements of the ring, and members listed under them.
  std::vector<const _DEVICE_ENTRY*> AllOnMap(const std::string& name) {
    std::vector<const _DEVICE_ENTRY*> out;
    for (const auto& e : Page()->m_vecTopology) {
      if (WifiDirectName(e.Device.chDeviceName, e.Device.ulStringLen) == name) out.push_back(&e.Device);
      for (const auto& m : e.vecSubDeviceList)
        if (WifiDirectName(m.chDeviceName, m.ulStringLen) == name) out.push_back(&m);
    }
    return out;
  }
};

}  // namespace

TEST(WiFiDirectConnectXvfb, APinShownByThePeerIsTypedAndTheGroupForms) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "APinShownByThePeerIsTypedAndTheGroupForms");
}

TEST_F(WiFiDirectConnectXvfbInner, APinShownByThePeerIsTypedAndTheGroupForms) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan();
  TFormWiFiDirectSetting* w = Wizard();
  int connectRuns = 0, pinRuns = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    TFrameWiFiDirectSettingWPS* wps = w->FrameWiFiDirectSettingWPS;
    EXPECT_TRUE(wps->rBtnPIN_UserSpec->GetChecked()) << "the enter-PIN method is not chosen";
    if (w->m_enumActionTpye == ACTION_CONNECT) {
      // From the map: the PIN is not asked here.
      ++connectRuns;
      EXPECT_FALSE(wps->editPinCode->GetEnabled());
      FinishWizard(w);
      return;
    }
    ASSERT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    ++pinRuns;
    QWidget* edit = VoQtWidget(wps->editPinCode);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(edit); })) << "the PIN cannot be typed";
    ASSERT_TRUE(ClickOnce(edit, [&] { return edit->hasFocus(); })) << "the PIN edit takes no focus";
    VoXvfb::Shell("xdotool type --delay 40 11112222");
    ASSERT_TRUE(SpinUntil([&] { return wps->editPinCode->GetText() == "11112222"; }))
        << "typed: " << wps->editPinCode->GetText();
    FinishWizard(w);
  });
  ASSERT_TRUE(DoubleClick(Device("Phone"), [&] { return connectRuns == 1; })) << "no wizard for the phone";
  EXPECT_EQ(Page()->m_bOK, 0);  // nothing to wait for yet: the PIN request comes first
  // The phone asks for its PIN: the connect page opens and the typed PIN is applied.
  Advance(500);
  ASSERT_TRUE(SpinUntil([&] { return pinRuns == 1; })) << "the PIN was never asked for";
  FormGroup();
  EXPECT_EQ(connectRuns, 1);
  TFrameAdvancedWiFiDirect* p = Page();
  EXPECT_EQ(p->MyDeviceData.nRule, 1);  // intent 7 above the phone's 3
  EXPECT_EQ(p->m_nNumOfMyGroup, 2);
  const _DEVICE_ENTRY* phone = OnMap("Phone");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->bConnectToMe, 1);
  EXPECT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(p->lblSSID)); })) << "the group's SSID is not shown";
  EXPECT_EQ(p->lblSSID->GetText().rfind("DIRECT-", 0), 0u) << p->lblSSID->GetText();
  EXPECT_EQ(CallsOf("VOWL_SetWPSMode").size(), 1u);
}

TEST(WiFiDirectConnectXvfb, AClientRenewsItsAddressLeavesTheGroupAndConnectsToAnotherPeer) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "AClientRenewsItsAddressLeavesTheGroupAndConnectsToAnotherPeer");
}

TEST_F(WiFiDirectConnectXvfbInner, AClientRenewsItsAddressLeavesTheGroupAndConnectsToAnotherPeer) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan();
  TFormWiFiDirectSetting* w = Wizard();
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_EQ(w->m_enumActionTpye, ACTION_CONNECT);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    EXPECT_TRUE(w->FrameWiFiDirectSettingWPS->rBtnPBC->GetChecked());
    ++runs;
    FinishWizard(w);
  });
  TFrameAdvancedWiFiDirect* p = Page();

  // The TV insists on owning the group: this device joins as its client.
  ASSERT_TRUE(DoubleClick(Device("Tv"), [&] { return runs == 1; })) << "no wizard for the TV";
  FormGroup();
  ASSERT_EQ(p->MyDeviceData.nRule, 2);
  ASSERT_NE(OnMap("Tv"), nullptr);
  EXPECT_EQ(OnMap("Tv")->bConnectToMe, 1);
  // The connection completes with the group's address; the client renews it and the page
  // keeps the renewed one.
  Advance(2000);
  ASSERT_TRUE(SpinUntil([&] {
    Advance(1000);
    return p->m_strMyWiFiDirectIPAddress == "192.168.173.3";
  })) << "the page keeps " << p->m_strMyWiFiDirectIPAddress;
  EXPECT_EQ(CallsOf("VOWL_RenewIPAddr").size(), 1u);
  EXPECT_EQ(p->MyDeviceData.IpAddrs[3], 3);

  // Leaving from the own device's menu: the page shows the device alone again.
  const size_t commands = CallsOf("VOWL_SetWifiDirectWpseConfig").size();
  ASSERT_TRUE(ChooseFromMenu(VoQtWidget(p->ImgWiFiDirectOn), "Disconnect",
                             [&] { return CallsOf("VOWL_SetWifiDirectWpseConfig").size() > commands; }))
      << "no Disconnect in the own device's menu";
  ASSERT_TRUE(SpinUntil([&] {
    Advance(100);
    return p->m_nNumOfMyGroup == 1 && OnMap("Tv") && !OnMap("Tv")->bConnectToMe;
  })) << "the page still shows the old group";
  EXPECT_EQ(p->MyDeviceData.nRule, 0);
  EXPECT_FALSE(VoXvfb::Viewable(VoQtWidget(p->lblSSID)));
  ASSERT_TRUE(SpinUntil([&] { return Device("Camera") != nullptr; }));

  // Another peer at once: the camera's wizard opens (no question about an own group) and
  // this device owns the new group.
  ASSERT_TRUE(DoubleClick(Device("Camera"), [&] { return runs == 2; })) << "no wizard for the camera";
  FormGroup();
  EXPECT_EQ(p->MyDeviceData.nRule, 1);
  EXPECT_EQ(p->m_nNumOfMyGroup, 2);
  ASSERT_NE(OnMap("Camera"), nullptr);
  EXPECT_EQ(OnMap("Camera")->bConnectToMe, 1);
  EXPECT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(p->lblSSID)); }));
}

TEST(WiFiDirectConnectXvfb, AMistypedPinIsToldAndTheNextConnectionAndAnAutonomousGroupWork) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "AMistypedPinIsToldAndTheNextConnectionAndAnAutonomousGroupWork");
}

TEST_F(WiFiDirectConnectXvfbInner, AMistypedPinIsToldAndTheNextConnectionAndAnAutonomousGroupWork) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan();
  TFormWiFiDirectSetting* w = Wizard();
  TFrameAdvancedWiFiDirect* p = Page();
  std::string pin;  // what the user types on the connect page
  int connectRuns = 0, pinRuns = 0, groupRuns = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    if (w->m_enumActionTpye == ACTION_GET_CONNECT_REQUEST) {
      ++pinRuns;
      QWidget* edit = VoQtWidget(w->FrameWiFiDirectSettingWPS->editPinCode);
      ASSERT_TRUE(SpinUntil([&] { return Clickable(edit); })) << "the PIN cannot be typed";
      ASSERT_TRUE(ClickOnce(edit, [&] { return edit->hasFocus(); })) << "the PIN edit takes no focus";
      VoXvfb::Shell("xdotool type --delay 40 " + pin);
      ASSERT_TRUE(SpinUntil([&] { return w->FrameWiFiDirectSettingWPS->editPinCode->GetText() == pin; }));
    } else if (w->m_enumActionTpye == ACTION_AUTONOMOUSGO) {
      ++groupRuns;
    } else {
      ASSERT_EQ(w->m_enumActionTpye, ACTION_CONNECT);
      ++connectRuns;
    }
    FinishWizard(w);
  });
  ClickOkOnMessages();
  // Double-clicks the phone, types the PIN when the phone asks for it, and lets the
  // negotiation and WPS run.
  const auto connectToThePhone = [&](const std::string& typed) {
    pin = typed;
    const int runs = connectRuns;
    ASSERT_TRUE(DoubleClick(Device("Phone"), [&] { return connectRuns == runs + 1; }))
        << "no wizard for the phone";
    Advance(500);
    ASSERT_TRUE(SpinUntil([&] { return pinRuns == runs + 1; })) << "the PIN was never asked for";
    FormGroup();
  };

  // As the owner to be (intent 7 above the phone's 3), a mistyped PIN: the exchange fails
  // and the user is told why.
  ASSERT_NO_FATAL_FAILURE(connectToThePhone("12345670"));
  ASSERT_TRUE(SpinUntil([&] { return told_.size() == 1; })) << "the failure was not told";
  EXPECT_EQ(told_[0], "WPS 100% %n %s refused");
  EXPECT_EQ(p->m_nNumOfMyGroup, 0);
  // The right PIN at once, without switching anything off: the group forms.
  ASSERT_NO_FATAL_FAILURE(connectToThePhone("11112222"));
  EXPECT_EQ(p->MyDeviceData.nRule, 1);
  EXPECT_EQ(p->m_nNumOfMyGroup, 2);
  ASSERT_NE(OnMap("Phone"), nullptr);
  EXPECT_EQ(OnMap("Phone")->bConnectToMe, 1);
  EXPECT_EQ(told_.size(), 1u);

  // Left again, another mistyped PIN, then a group of its own from the own device's menu.
  const size_t commands = CallsOf("VOWL_SetWifiDirectWpseConfig").size();
  ASSERT_TRUE(ChooseFromMenu(VoQtWidget(p->ImgWiFiDirectOn), "Disconnect",
                             [&] { return CallsOf("VOWL_SetWifiDirectWpseConfig").size() > commands; }));
  ASSERT_TRUE(SpinUntil([&] {
    Advance(100);
    return p->m_nNumOfMyGroup == 1 && Device("Phone") != nullptr;
  })) << "the page still shows the old group";
  ASSERT_NO_FATAL_FAILURE(connectToThePhone("12345670"));
  ASSERT_TRUE(SpinUntil([&] { return told_.size() == 2; })) << "the second failure was not told";
  ASSERT_TRUE(ChooseFromMenu(VoQtWidget(p->ImgWiFiDirectOn), "Autonomous GO", [&] { return groupRuns == 1; }))
      << "no Autonomous GO in the own device's menu";
  EXPECT_EQ(p->m_bEnableAutonomousGO, 1);
  Advance(1000);
  EXPECT_EQ(p->MyDeviceData.nRule, 1);
  EXPECT_EQ(p->MyDeviceData.EntryStatus & ENTRYSTATUS_INGROUP, ENTRYSTATUS_INGROUP);
  EXPECT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(p->lblSSID)); })) << "the group's SSID is not shown";
  EXPECT_EQ(told_.size(), 2u) << told_.back();
}

TEST(WiFiDirectConnectXvfb, AClientInvitesAThirdDeviceThatJoinsTheGroup) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "AClientInvitesAThirdDeviceThatJoinsTheGroup");
}

TEST_F(WiFiDirectConnectXvfbInner, AClientInvitesAThirdDeviceThatJoinsTheGroup) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan();
  FinishEveryWizard();
  TFrameAdvancedWiFiDirect* p = Page();
  // The TV insists on owning the group: this device joins as its client.
  ASSERT_NO_FATAL_FAILURE(JoinAsClient("Tv"));
  ASSERT_EQ(p->m_nNumOfMyGroup, 2);
  // The devices around again, after the scan item's rest.
  Advance(5000);
  ASSERT_TRUE(ChooseFromMenu(VoQtWidget(p->ImgWiFiDirectOn), "Scan", [&] { return p->m_bScanDisabled == 1; }));
  Advance(1500);
  ASSERT_TRUE(SpinUntil([&] { return Device("Camera") != nullptr; })) << "the map does not show the camera";

  // The camera is invited after the question (no wizard), and joins the TV's group.
  ClickOkOnMessages();
  ASSERT_TRUE(DoubleClick(Device("Camera"), [&] { return told_.size() == 1; })) << "no question for the camera";
  EXPECT_EQ(told_[0], "Invite Camera?");
  EXPECT_EQ(runs_, 1);
  Advance(1000);
  Advance(2500);
  ASSERT_TRUE(SpinUntil([&] { return p->m_nNumOfMyGroup == 3; })) << "the camera did not join";
  const _DEVICE_ENTRY* tv = OnMap("Tv");
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tv->bConnectToMe, 1);
  EXPECT_EQ(tv->nNumOfSubMember, 1);
  // The camera shows as the TV's member beside it on the map.
  TImage* member = p->ImgDevice[5];
  EXPECT_EQ(member->GetHint(), "Camera");
  EXPECT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(member)); })) << "the member is not shown";
  EXPECT_EQ(told_.size(), 1u) << told_.back();
}

TEST(WiFiDirectConnectXvfb, AGroupOwnerTakesInAFreePeerThatTheNextScanDoesNotOfferAgain) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "AGroupOwnerTakesInAFreePeerThatTheNextScanDoesNotOfferAgain");
}

TEST_F(WiFiDirectConnectXvfbInner, AGroupOwnerTakesInAFreePeerThatTheNextScanDoesNotOfferAgain) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan();
  TFormWiFiDirectSetting* w = Wizard();
  TFrameAdvancedWiFiDirect* p = Page();
  int connectRuns = 0, pinRuns = 0, groupRuns = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    if (w->m_enumActionTpye == ACTION_GET_CONNECT_REQUEST) {
      ++pinRuns;
      QWidget* edit = VoQtWidget(w->FrameWiFiDirectSettingWPS->editPinCode);
      ASSERT_TRUE(SpinUntil([&] { return Clickable(edit); })) << "the PIN cannot be typed";
      ASSERT_TRUE(ClickOnce(edit, [&] { return edit->hasFocus(); })) << "the PIN edit takes no focus";
      VoXvfb::Shell("xdotool type --delay 40 11112222");
      ASSERT_TRUE(SpinUntil([&] { return w->FrameWiFiDirectSettingWPS->editPinCode->GetText() == "11112222"; }));
    } else if (w->m_enumActionTpye == ACTION_AUTONOMOUSGO) {
      ++groupRuns;
    } else {
      ASSERT_EQ(w->m_enumActionTpye, ACTION_CONNECT);
      ++connectRuns;
    }
    FinishWizard(w);
  });
  ClickOkOnMessages();
  // The camera joins after its invitation, its WPS with this device's registrar and its
  // connection: the group list with it, then the end of the progress.
  const auto joins = [&](const std::string& name, size_t size) {
    Advance(1000);
    Advance(1500);
    Advance(1000);
    ASSERT_TRUE(SpinUntil([&] { return p->m_nNumOfMyGroup == (int)size; })) << name << " did not join";
    const _DEVICE_ENTRY* peer = OnMap(name);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->bConnectToMe, 1);
    EXPECT_EQ(p->MyDeviceData.nRule, 1);
  };

  // An autonomous group owner from the own device's menu.
  ASSERT_TRUE(ChooseFromMenu(VoQtWidget(p->ImgWiFiDirectOn), "Autonomous GO", [&] { return groupRuns == 1; }))
      << "no Autonomous GO in the own device's menu";
  Advance(1000);
  ASSERT_EQ(p->MyDeviceData.nRule, 1);
  const std::string ssid = p->lblSSID->GetText();
  ASSERT_EQ(ssid.rfind("DIRECT-", 0), 0u) << ssid;
  // The camera, double-clicked on the map after a scan: the wizard runs and the camera joins
  // the group.
  ASSERT_NO_FATAL_FAILURE(ScanAgain());
  ASSERT_TRUE(DoubleClick(Device("Camera"), [&] { return connectRuns == 1; })) << "no wizard for the camera";
  EXPECT_EQ(p->m_bOK, 1);  // waiting for the camera, not told a refusal
  ASSERT_NO_FATAL_FAILURE(joins("Camera", 2));
  EXPECT_EQ(p->lblSSID->GetText(), ssid);  // still the group's own SSID
  // The next scan shows the camera only where it is: in this device's group.
  ASSERT_NO_FATAL_FAILURE(ScanAgain());
  ASSERT_TRUE(SpinUntil([&] { return OnMap("Phone") && OnMap("Tv"); })) << "the scan found nothing";
  EXPECT_EQ(AllOnMap("Camera").size(), 1u);
  EXPECT_TRUE(told_.empty()) << told_.front();

  // Left, then the owner of a group negotiated with the camera (intent 7 above its 3)...
  const size_t commands = CallsOf("VOWL_SetWifiDirectWpseConfig").size();
  ASSERT_TRUE(ChooseFromMenu(VoQtWidget(p->ImgWiFiDirectOn), "Disconnect",
                             [&] { return CallsOf("VOWL_SetWifiDirectWpseConfig").size() > commands; }));
  ASSERT_TRUE(SpinUntil([&] {
    Advance(100);
    return p->m_nNumOfMyGroup == 1 && Device("Camera") != nullptr;
  })) << "the page still shows the old group";
  ASSERT_TRUE(DoubleClick(Device("Camera"), [&] { return connectRuns == 2; })) << "no wizard for the camera";
  FormGroup();
  ASSERT_EQ(p->MyDeviceData.nRule, 1);
  ASSERT_EQ(p->m_nNumOfMyGroup, 2);
  // ... takes the phone in with the PIN the phone shows: the wizard applies without it, the
  // phone asks for it, and the connect page takes it typed.
  ASSERT_NO_FATAL_FAILURE(ScanAgain());
  ASSERT_TRUE(DoubleClick(Device("Phone"), [&] { return connectRuns == 3; })) << "no wizard for the phone";
  Advance(500);
  ASSERT_TRUE(SpinUntil([&] { return pinRuns == 1; })) << "the PIN was never asked for";
  ASSERT_NO_FATAL_FAILURE(joins("Phone", 3));
  EXPECT_EQ(p->m_nNumOfMyGroup, 3);
  ASSERT_NE(OnMap("Camera"), nullptr);
  EXPECT_EQ(OnMap("Camera")->bConnectToMe, 1);
  EXPECT_EQ(CallsOf("VOWL_SetWPSMode").size(), 1u);  // WPS after the negotiation only
  EXPECT_TRUE(told_.empty()) << told_.front();
}

TEST(WiFiDirectConnectXvfb, JoiningAPeersGroupShowsItsMembers) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "JoiningAPeersGroupShowsItsMembers");
}

TEST_F(WiFiDirectConnectXvfbInner, JoiningAPeersGroupShowsItsMembers) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan(
      "[Peer0]\nName=Printer\nMAC=02:11:22:33:44:01\nOwner=1\nConfigMethods=0x0080\n"
      "[Peer1]\nName=Scanner\nMAC=02:11:22:33:44:02\nJoins=Printer\n"
      "[Peer2]\nName=Phone\nMAC=02:11:22:33:44:03\nConfigMethods=0x0080\n",
      {"Printer", "Phone"});
  TFormWiFiDirectSetting* w = Wizard();
  TFrameAdvancedWiFiDirect* p = Page();
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown, w);
    ASSERT_EQ(w->m_enumActionTpye, ACTION_CONNECT);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(w)); })) << "the wizard is not on the screen";
    ++runs;
    FinishWizard(w);
  });
  ClickOkOnMessages();
  // The printer runs its group: this device joins it as a client, beside the scanner.
  // A click turns the printer, a group's owner, into the middle of the map; there it is
  // double-clicked.
  ASSERT_TRUE(ClickOnce(Device("Printer"), [&] { return p->ImgDevice[2]->GetHint() == "Printer"; }))
      << "the printer did not turn into the middle";
  ASSERT_TRUE(DoubleClick(Device("Printer"), [&] { return runs == 1; })) << "no wizard for the printer";
  FormGroup();
  ASSERT_EQ(p->MyDeviceData.nRule, 2);
  ASSERT_TRUE(SpinUntil([&] { return p->m_nNumOfMyGroup == 3; })) << "the group holds " << p->m_nNumOfMyGroup;
  const _DEVICE_ENTRY* printer = OnMap("Printer");
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->bConnectToMe, 1);
  EXPECT_EQ(printer->nNumOfSubMember, 1);
  TImage* member = p->ImgDevice[5];
  EXPECT_EQ(member->GetHint(), "Scanner");
  EXPECT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(member)); })) << "the member is not shown";
  // The next scan adds the phone only: the printer's group is the one shown already.
  ASSERT_NO_FATAL_FAILURE(ScanAgain());
  ASSERT_TRUE(SpinUntil([&] { return OnMap("Phone") != nullptr; })) << "the scan found nothing";
  EXPECT_EQ(AllOnMap("Printer").size(), 1u);
  EXPECT_EQ(AllOnMap("Scanner").size(), 1u);
  EXPECT_TRUE(told_.empty()) << told_.front();
}

TEST(WiFiDirectConnectXvfb, AFailedConnectionAcceptedAsAClientLeavesItsGroupOnThePage) {
  VoXvfb::RunInner("WiFiDirectConnectXvfbInner", "AFailedConnectionAcceptedAsAClientLeavesItsGroupOnThePage");
}

// As a client of GoLeaver's group, this device accepts Mute's request; Mute answers no more.
// The negotiation takes the device out of GoLeaver's group, and the page says so at once;
// once the negotiation is given up, nothing shows GoLeaver as this device's owner, and when
// GoLeaver goes out of reach it leaves the map.
TEST_F(WiFiDirectConnectXvfbInner, AFailedConnectionAcceptedAsAClientLeavesItsGroupOnThePage) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ShowPageAndScan("[Peer0]\nName=GoLeaver\nMAC=02:11:22:33:44:01\nIntent=15\nConfigMethods=0x0080\nLeaveMs=60000\n"
                  "[Peer1]\nName=Mute\nMAC=02:11:22:33:44:04\nIntent=3\nConfigMethods=0x0080\nStopsAnswering=1\n",
                  {"GoLeaver", "Mute"});
  Texts().STR_MSG_ERRCODE_CANTFIND = "The other device cannot be found.";
  FinishEveryWizard();
  TFrameAdvancedWiFiDirect* p = Page();
  ASSERT_NO_FATAL_FAILURE(JoinAsClient("GoLeaver"));
  ASSERT_TRUE(OnMap("GoLeaver") && OnMap("GoLeaver")->bConnectToMe);
  ClickOkOnMessages();
  ASSERT_NO_FATAL_FAILURE(Deliver(Request("Mute", 4)));
  ASSERT_TRUE(SpinUntil([&] {
    Advance(100);
    return runs_ == 2;
  })) << "no connect page for Mute's request";
  EXPECT_TRUE(SpinUntil([&] {
    Advance(100);
    return p->MyDeviceData.nRule == 0 && OnMap("GoLeaver") && !OnMap("GoLeaver")->bConnectToMe;
  })) << "the page still shows GoLeaver's group";
  ASSERT_TRUE(AdvanceUntil([&] { return !told_.empty(); }, 12000)) << "the failure was not told";
  EXPECT_EQ(told_, std::vector<std::string>{"The other device cannot be found."});
  EXPECT_EQ(p->MyDeviceData.nRule, 0);
  ASSERT_NE(OnMap("GoLeaver"), nullptr);
  EXPECT_FALSE(OnMap("GoLeaver")->bConnectToMe);
  ASSERT_TRUE(AdvanceUntil([&] { return OnMap("GoLeaver") == nullptr; }, 60000, 1000))
      << "GoLeaver stays on the map after it went out of reach";
  EXPECT_TRUE(SpinUntil([&] { return Device("GoLeaver") == nullptr && Device("Mute") != nullptr; }));
  EXPECT_EQ(p->m_vecTopology.size(), 1u);
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
