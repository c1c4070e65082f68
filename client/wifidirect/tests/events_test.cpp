// The Wi-Fi Direct page following the driver's events on the virtual clock: each event in,
// the page's state and the windows it shows out; the connection follow-up (address watch,
// connection sharing) and a peer's request carried through to the group.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "vcl_test.h"
#include "wifidirect_events_fixture.h"

namespace {

TEST_F(WiFiDirectEvents, ErrorEventsShowTheirWarningBuiltFromTheTextsOnly) {
  Ready();
  struct Case {
    WIFIDIRECT_STATUS event;
    std::string message;
  } cases[] = {
      {Error(1), "Both want to own the group"},
      {Error(2, 11), "Channel 11 does not match"},
      {Error(3), "WPS 100% %n %s refused"},  // a text is never a format
      {Error(5, 0, 0x0188), "The peer lacks Push Button"},
      {Error(5, 0, 0x0008), "The peer lacks Enter PIN"},
      {Error(5, 0, 0x0100), "The peer lacks Display PIN"},
      {Error(5, 0, 0x4000), "The peer lacks 0x4000"},
      {Error(7), "Rejected"},
      {Error(0), "Wi-Fi Direct Error Code : 0x0"},
      {Error(9), "Wi-Fi Direct Error Code : 0x9"},
      {Error(0xABCDEF12), "Wi-Fi Direct Error Code : 0xabcdef12"},
  };
  for (const Case& c : cases) {
    shownMessage_.clear();
    Page()->m_strProgressMsg = "busy";
    AnswerMessage(true);
    Deliver(c.event);
    EXPECT_EQ(shownMessage_, c.message);
    EXPECT_EQ(Page()->m_strProgressMsg, "");  // the progress stopped first
  }
  // Under the certification test an error shows nothing.
  Deliver(Event(20));
  EXPECT_EQ(VOWLAPI.bWiFiDirectSigmaTest, 1);
  NoMessage();
  Deliver(Error(1));
  VOWLAPI.bWiFiDirectSigmaTest = 0;
}

TEST_F(WiFiDirectEvents, DriverEventsReachTheirHandlers) {
  Ready();
  NoMessage();
  WIFIDIRECT_STATUS adhoc = Event(7);
  adhoc.u.raw[0] = 6;  // channel
  Put32(adhoc, WFD_ADHOC_SSID, 200);  // a length past the SSID field
  memset(reinterpret_cast<uint8_t*>(&adhoc) + WFD_ADHOC_SSID + 4, 'S', 32);
  struct Case {
    const char* what;
    WIFIDIRECT_STATUS event;
    std::string call;  // a library call the event leads to ("" for none)
  } cases[] = {
      {"DHCP server off", Event(9), "VOWL_DisableDhcpServer()"},
      {"persistent group failed", Event(12), "VOWL_DeleteWifiDirectWpsePerstEntry("},
      {"disconnected", Event(10), "VOWL_WlanDeleteAllWindowsProfiles()"},
      {"pseudo ad hoc peer", adhoc, "VOWL_SetWLANProfile("},
      {"unknown", Event(99), ""},
  };
  for (const Case& c : cases) {
    ClearLog();
    Deliver(c.event);
    if (!c.call.empty()) {
      bool seen = false;
      for (const auto& line : Calls()) seen = seen || line.rfind(c.call, 0) == 0;
      EXPECT_TRUE(seen) << c.what;
    }
  }
  EXPECT_TRUE(DebugSaw("Unknown status"));
  EXPECT_EQ(std::string(FormMain->m_pProfData->strProfileName), std::string(32, 'S'));  // terminated, 32 bytes
  EXPECT_EQ(FormMain->m_pProfData->SSID.SsidLength, 32u);

  // The success marker hurries a visible progress box only.
  Deliver(Event(22));
  EXPECT_EQ(FormProgressMsg->m_bSuccess, 0);
  FormProgressMsg->Show();
  Deliver(Event(22));
  EXPECT_EQ(FormProgressMsg->m_bSuccess, 1);
  FormProgressMsg->Close();
}

// What the adapter refuses while an event is handled is told once the handler has returned
// and the driver was told it may send the next event: nothing holds its events back.
TEST_F(WiFiDirectEvents, RefusalsDuringAnEventAreToldAfterTheHandlerReturned) {
  Ready();
  struct Box {
    std::string text;
    size_t acks;  // events acknowledged when it opened
  };
  std::vector<Box> boxes;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    boxes.push_back({static_cast<TFormMessageBox*>(f)->m_strMessage, Acks()});
    f->SetModalResult(mrOk);
  });
  // A pseudo ad hoc profile the adapter refuses to apply.
  sim.FailExport("VOWL_SetWLANProfile", 0);
  WIFIDIRECT_STATUS adhoc = Event(7);
  Put32(adhoc, WFD_ADHOC_SSID, 4);
  memcpy(reinterpret_cast<uint8_t*>(&adhoc) + WFD_ADHOC_SSID + 4, "Peer", 4);
  size_t before = Acks();
  Deliver(adhoc);
  Settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The adapter refused the command.");
  EXPECT_EQ(boxes[0].acks, before + 1);

  // A PIN to show that the adapter refuses (no device waits for one): the page opens without
  // a PIN to type, and a renewed PIN it refuses as well is not shown either.
  boxes.clear();
  before = Acks();
  Deliver(Event(13));
  Settle();
  ASSERT_TRUE(Wizard()->GetVisible());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The wireless adapter refused to use this PIN.");
  EXPECT_EQ(boxes[0].acks, before + 1);
  TFrameWiFiDirectSettingWPS* wps = Wizard()->FrameWiFiDirectSettingWPS;
  EXPECT_EQ(wps->editPinCode->GetText(), "");
  const uint32_t pin = wps->m_ulPin, registrarPin = Wizard()->m_ulWiFiDirectDefPin;
  wps->BtnRenewClick(nullptr);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(wps->editPinCode->GetText(), "");
  EXPECT_EQ(wps->m_ulPin, pin);
  EXPECT_EQ(Wizard()->m_ulWiFiDirectDefPin, registrarPin);
  Wizard()->SysBtnCloseClick(nullptr);

  // The driver's switch to the concurrent mode, whose group owner does not start.
  boxes.clear();
  sim.FailExport("VOWL_StartWifiDirectGO", 0);
  before = Acks();
  Deliver(Event(14));
  Settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Start Wi-Fi Direct concurrent GO Fail");
  EXPECT_EQ(boxes[0].acks, before + 1);
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// An error event's warning reaches the user whatever box is on screen: one that comes while
// a refusal box is open follows it, and one whose event closes the progress box opens once
// the progress box's modal run has returned (not inside it, where it would go with it).  With
// nothing on screen it opens once the event's handling has returned: the driver holds its next
// event until then.
TEST_F(WiFiDirectEvents, AnErrorsWarningFollowsTheBoxOnScreen) {
  Ready();
  struct Box {
    std::string text;
    bool progressOpen;
    bool inSection;
  };
  std::vector<Box> boxes;
  bool eventFromBox = false;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    boxes.push_back({static_cast<TFormMessageBox*>(f)->m_strMessage, FormProgressMsg->GetVisible(), InBoxFreeSection()});
    // The driver's next event comes while the refusal box is open.
    if (eventFromBox && boxes.size() == 1) Deliver(Error(7));
    f->SetModalResult(mrOk);
  });
  Deliver(Error(7));
  Settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Rejected");
  EXPECT_FALSE(boxes[0].inSection) << "the warning opened while the driver waited for the event's end";
  boxes.clear();
  eventFromBox = true;
  sim.FailExport("VOWL_SetWLANProfile", 0);
  WIFIDIRECT_STATUS adhoc = Event(7);
  Put32(adhoc, WFD_ADHOC_SSID, 4);
  memcpy(reinterpret_cast<uint8_t*>(&adhoc) + WFD_ADHOC_SSID + 4, "Peer", 4);
  Deliver(adhoc);
  Advance(1000);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "The adapter refused the command.");
  EXPECT_EQ(boxes[1].text, "Rejected");

  // The refused negotiation's error comes while the progress box runs.
  boxes.clear();
  boxes.push_back({"(none)", false});  // no event from inside the next box
  VclTest::OnModal("TFormProgressMsg", [&](TForm*) { Deliver(Error(7)); });
  Page()->m_strProgressMsg = "Connecting";
  Page()->StartWiFiDirectProgress(TRUE, 50000);
  Advance(1000);
  Advance(1000);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Rejected");
  EXPECT_FALSE(boxes[1].progressOpen) << "the warning opened inside the progress box's run";
  EXPECT_FALSE(FormProgressMsg->GetVisible());
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A connection request that comes while the user's own connect wizard is open is answered
// for the device that asked, even where the map's selection changes before its page opens.
TEST_F(WiFiDirectEvents, ARequestDuringTheUsersWizardIsAnsweredForTheRequester) {
  Ready();
  _DEVICE_ENTRY mine{};
  mine.ulStringLen = 4;
  memcpy(mine.chDeviceName, "Mine", 4);
  const uint8_t mineMac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x09};
  memcpy(mine.MacAddr, mineMac, 6);
  mine.ConfigMethod = 0x0080;  // push button
  Page()->m_SeleteDeviceEntry = mine;
  std::vector<std::string> asked;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    if (w->m_enumActionTpye == ACTION_CONNECT) {
      Deliver(Request("Asker", 7));  // closes this wizard
      Page()->m_SeleteDeviceEntry = mine;  // the user's click on the map selects again
      return;
    }
    const WIFIDIRECT_WPSE_PROFILE& rec = w->m_data_WIFIDIRECT_WPSE_Profile;
    asked.push_back(std::string(rec.DeviceNameList[0]) + "/" + std::to_string(rec.MacAddrList[0][5]));
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  Page()->RunSettingWizard(ACTION_CONNECT);
  EXPECT_TRUE(asked.empty());
  Advance(1000);
  EXPECT_EQ(asked, std::vector<std::string>{"Asker/7"});
  EXPECT_EQ(WifiDirectName(Page()->m_SeleteDeviceEntry.chDeviceName, Page()->m_SeleteDeviceEntry.ulStringLen), "Mine");
}

// A PIN request that comes while the wizard runs modally closes it, and its page opens once
// the wizard has closed.
TEST_F(WiFiDirectEvents, APinRequestDuringTheWizardOpensItsPageAfterwards) {
  Ready();
  VclTest::OnModal("TFormMessageBox", [](TForm* f) { f->SetModalResult(mrOk); });
  AnswerWizard([&](TFormWiFiDirectSetting*) { Deliver(Event(13)); });
  Page()->RunSettingWizard(ACTION_WPS);
  Advance(1000);
  EXPECT_TRUE(Wizard()->GetVisible());
  EXPECT_EQ(Wizard()->m_enumActionTpye, ACTION_DISPLAY_PIN);
  EXPECT_TRUE(Page()->m_RequestsInLine.empty());
  Wizard()->SysBtnCloseClick(nullptr);
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// Requests that come close together each reach the user once, about the right device, in the
// order they came: a request waits while another request's page is open, and WPS done ends only
// the PIN page of the device that WPS ran with.
TEST_F(WiFiDirectEvents, OverlappingRequestsEachReachTheUserOnceInTheirOrder) {
  Ready();
  VclTest::OnModal("TFormMessageBox", [](TForm* f) { f->SetModalResult(mrOk); });
  auto pin = [](const std::string& name, uint8_t last) {
    WIFIDIRECT_STATUS st = Request(name, last);
    st.WifiDirectStatus = 13;
    return st;
  };
  auto negotiated = [](uint8_t last) {  // the group-owner negotiation with that device
    WIFIDIRECT_STATUS st = Event(3);
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
    memcpy(reinterpret_cast<uint8_t*>(&st) + WFD_GONEGO_PEERMAC, mac, 6);
    return st;
  };
  TFormWiFiDirectSetting* w = Wizard();
  std::vector<std::string> pages;  // each page the user saw: action and device
  auto pinPage = [&] {
    return w->GetVisible() && w->m_enumActionTpye == ACTION_DISPLAY_PIN ? w->m_strAsker : std::string();
  };
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    if (shown->m_enumActionTpye == ACTION_CONNECT) {  // the user's own
      Deliver(Request("Pusher", 1));
      return;
    }
    ASSERT_EQ(shown->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    pages.push_back("connect " + WifiDirectName(Page()->m_RequestDeviceEntry.chDeviceName,
                                                 Page()->m_RequestDeviceEntry.ulStringLen));
    shown->BtnWiFiDirectCancelClick(nullptr);
  });

  // 1. The user's own wizard is open: the push-button request closes it, the PIN request comes
  //    300 ms later; the connect page opens first, the PIN page after it.
  Page()->RunSettingWizard(ACTION_CONNECT);
  Advance(300);
  Deliver(pin("PinGuy", 2));
  Advance(1000);
  Advance(1000);
  EXPECT_EQ(pages, std::vector<std::string>{"connect Pusher"});
  EXPECT_EQ(pinPage(), "PinGuy");
  // 2. Another device's WPS run ends: the PIN page stays; PinGuy's own run ends it.
  Deliver(negotiated(1));
  Deliver(Event(5));
  EXPECT_EQ(pinPage(), "PinGuy") << "the PIN page closed for another device's connection";
  Deliver(negotiated(2));
  Deliver(Event(5));
  EXPECT_FALSE(w->GetVisible());

  // 3. The PIN page first: a connection request waits for it (its page neither replaces nor
  //    takes over the PIN page), and opens once the PIN has done its work.
  Advance(20000);  // past the countdowns
  pages.clear();
  Deliver(pin("Pad", 3));
  EXPECT_EQ(pinPage(), "Pad");
  Deliver(Request("Tablet", 4));
  Deliver(pin("Pad", 3));  // Pad asks again: still one page
  Advance(2000);
  EXPECT_EQ(pinPage(), "Pad");
  EXPECT_TRUE(pages.empty());
  Deliver(negotiated(3));
  Deliver(Event(5));
  Advance(1000);
  EXPECT_EQ(pages, std::vector<std::string>{"connect Tablet"});
  EXPECT_FALSE(w->GetVisible());
  EXPECT_TRUE(Page()->m_RequestsInLine.empty());
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A request's page opens once the event that asked for it has been handled (the driver holds
// its next event back until then), and waits for the user from the message loop: the driver's
// next events are handled meanwhile, and the page's own boxes show over it at once.
TEST_F(WiFiDirectEvents, ARequestsPageWaitsForTheUserWhileEventsAndItsBoxesGoOn) {
  Ready();
  Texts().STR_MSG_NOWPSTYPE = "No WPS method";
  std::vector<std::string> boxes;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    boxes.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage + (Wizard()->GetVisible() ? " over the page" : ""));
    f->SetModalResult(mrOk);
  });
  std::vector<std::string> pages;
  size_t acksAtOpen = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    const _DEVICE_ENTRY& asker = Page()->m_RequestDeviceEntry;
    pages.push_back(WifiDirectName(asker.chDeviceName, asker.ulStringLen));
    if (pages.size() == 1) {
      acksAtOpen = Acks();
      // Another peer asks while this page waits: its event is handled now, its page waits.
      WIFIDIRECT_STATUS second = Request("Second", 2);
      Put16(second, WFD_CONNREQ_CONFIGMETHOD, 0);  // no method this side can use
      Deliver(second);
      // A mistyped PIN is told over the page, which stays.
      w->FrameWiFiDirectSettingWPS->editPinCode->SetText("123");
      w->BtnWiFiDirectNextClick(nullptr);
      EXPECT_EQ(w->pCurFrame, w->FrameWiFiDirectSettingWPS);
    }
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  WIFIDIRECT_STATUS first = Request("First", 1);
  Put16(first, WFD_CONNREQ_CONFIGMETHOD, 0x0008);  // the peer shows a PIN to type here
  const size_t before = Acks();
  Deliver(first);
  Advance(1000);
  Advance(1000);
  EXPECT_EQ(acksAtOpen, before + 1) << "the page opened inside the handling of its event";
  EXPECT_EQ(pages, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Invaild Pin Code over the page", "No WPS method over the page"}));
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A PIN request that names no device (a bare event) is ended by the next WPS run, whichever
// device it ran with, and two such requests are two pages, one after the other.
TEST_F(WiFiDirectEvents, APinRequestThatNamesNoDeviceEndsAtTheNextWpsRun) {
  Ready();
  VclTest::OnModal("TFormMessageBox", [](TForm* f) { f->SetModalResult(mrOk); });
  TFormWiFiDirectSetting* w = Wizard();
  auto pinPageShown = [&] { return w->GetVisible() && w->m_enumActionTpye == ACTION_DISPLAY_PIN; };
  Deliver(Event(13));
  ASSERT_TRUE(pinPageShown());
  Deliver(Event(13));
  EXPECT_EQ(Page()->m_RequestsInLine.size(), 1u) << "the second request was taken for the first";
  WIFIDIRECT_STATUS negotiated = Event(3);
  const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x07};
  memcpy(reinterpret_cast<uint8_t*>(&negotiated) + WFD_GONEGO_PEERMAC, mac, 6);
  const auto announced = [&] { return CallsOf("VOWL_SetWifiDirectWpseConfig").size(); };
  const size_t before = announced();
  Deliver(negotiated);
  Deliver(Event(5));
  // The first page has ended; the second request's page follows it once the group that WPS
  // formed is reported (this device may be in a group that shuts its device out), with its
  // own PIN.
  Pump();
  EXPECT_FALSE(pinPageShown()) << "the page opened before the group was reported";
  Deliver(Event(6));
  Pump();
  ASSERT_TRUE(pinPageShown()) << "the second request's page did not open";
  EXPECT_TRUE(Page()->m_RequestsInLine.empty());
  EXPECT_EQ(announced(), before + 1) << "no page of its own for the second request";
  Deliver(Event(5));  // WPS done with no negotiation seen
  EXPECT_FALSE(w->GetVisible());
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// The PIN page is not modal, so the own device's WPS and key buttons can be used while it is
// open: the open page keeps its own action, and its buttons keep doing what they did.
TEST_F(WiFiDirectEvents, ThePinPageKeepsItsActionWhenTheOwnDevicesButtonsAreUsed) {
  Ready();
  VclTest::OnModal("TFormMessageBox", [](TForm* f) { f->SetModalResult(mrOk); });
  AnswerWizard([](TFormWiFiDirectSetting*) { ADD_FAILURE() << "a second run of the open wizard"; });
  WIFIDIRECT_STATUS pin = Request("Pad", 3);
  pin.WifiDirectStatus = 13;
  Deliver(pin);
  TFormWiFiDirectSetting* w = Wizard();
  ASSERT_TRUE(w->GetVisible());
  for (TVoImage* button : {Page()->BtnWPSConnect, Page()->BtnSetGOKey}) {
    button->OnClick(button);
    EXPECT_EQ(w->m_enumActionTpye, ACTION_DISPLAY_PIN) << button->GetName();
    EXPECT_TRUE(w->GetVisible());
  }
  ClearLog();
  w->FrameWiFiDirectSettingWPS->BtnRenewClick(nullptr);  // still the PIN page's Renew: sent at once
  EXPECT_EQ(CallsOf("VOWL_SetWifiDirectWpseConfig").size(), 1u);
  w->SysBtnCloseClick(nullptr);
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// The driver has Wi-Fi Direct on but its device name cannot be read, found while an event is
// handled (the radio coming on): the handler goes on at once, and the device-name page opens
// from the message loop; its answer switches Wi-Fi Direct on with the name typed.  A second
// finding while the page waits opens no second page.
TEST_F(WiFiDirectEvents, TheDeviceNamePageOpensFromTheLoopNotInsideTheHandler) {
  Ready();
  TFrameAdvancedWiFiDirect* p = Page();
  p->m_bEnableWiFiDirect = 0;
  sim.FailExport("VOWL_ReadWiFiDirectDeviceName", 0);
  bool inHandler = false;
  int pages = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ++pages;
    EXPECT_FALSE(inHandler) << "the page opened inside the handler";
    EXPECT_EQ(w->m_enumActionTpye, ACTION_ENABLE);
    p->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);  // another event while it waits
    w->FrameWiFiDirectSettingDeviceName->rGrpDeviceName->SetItemIndex(1);
    w->FrameWiFiDirectSettingDeviceName->editDeviceName->SetText("Lab");
    w->BtnWiFiDirectNextClick(nullptr);
  });
  inHandler = true;
  p->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);
  p->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);
  inHandler = false;
  EXPECT_EQ(pages, 0);
  Pump();
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(p->m_bEnableWiFiDirect, 1);
  EXPECT_TRUE(p->ImgWiFiDirectOn->GetVisible());
  Export<void (*)()>("SIM_ClearFailures")();
  char name[64] = {};
  ASSERT_EQ(Export<int (*)(char*)>("VOWL_ReadWiFiDirectDeviceName")(name), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(name, "Lab");
  Pump();
  EXPECT_EQ(pages, 1);
}

// The page shows Wi-Fi Direct as the driver has it, though the stored flag still says on: a
// switch-off behind the page (the radio, a mode switch) shows at the next check, and so does a
// switch-on.  A control word that cannot be read changes nothing, for as long as it cannot.
TEST_F(WiFiDirectEvents, ThePageShowsTheDriversOnOffState) {
  Ready();
  TFrameAdvancedWiFiDirect* p = Page();
  auto shownOn = [&] {
    return p->m_bEnableWiFiDirect && p->ImgWiFiDirectOn->GetVisible() && !p->ImgWiFiDirectOff->GetVisible() &&
           !p->lblHintToEnable->GetVisible();
  };
  auto shownOff = [&] {
    return !p->m_bEnableWiFiDirect && !p->ImgWiFiDirectOn->GetVisible() && p->ImgWiFiDirectOff->GetVisible() &&
           p->lblHintToEnable->GetVisible();
  };
  ASSERT_TRUE(shownOn());
  ASSERT_EQ(Export<int (*)()>("VOWL_DisableWifiDirect")(), VOWL_ERROR_SUCCESS);
  BOOL flag = 0;
  Export<int (*)(BOOL*)>("VOWL_ReadWifiDirectFlag")(&flag);
  ASSERT_EQ(flag, 1);
  sim.FailExport("VOWL_ReadWifiDirectControl", 0);
  Advance(4000);
  EXPECT_TRUE(shownOn()) << "an unread control word changed the page";
  Export<void (*)()>("SIM_ClearFailures")();
  Advance(2000);
  EXPECT_TRUE(shownOff());
  // A double-click now offers to switch on, not off.
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ++runs;
    EXPECT_EQ(w->m_enumActionTpye, ACTION_ENABLE);
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  p->ImgWiFiDirectOffDblClick(nullptr);
  EXPECT_EQ(runs, 1);
  // Switched on behind the page: shown on, with the own device.
  WIFIDIRECT_WPSE_PROFILE on{};
  on.ConfigMode = CONFIG_MODE_ENABLE;
  ASSERT_EQ(Export<int (*)(const WIFIDIRECT_WPSE_PROFILE*)>("VOWL_SetWifiDirectWpseConfig")(&on), VOWL_ERROR_SUCCESS);
  Advance(2000);
  EXPECT_TRUE(shownOn());
  EXPECT_EQ(p->m_strMyDeviceName, "Desk");
}

// With the radio off the Wi-Fi Direct tab is disabled, and its page takes no action: the
// window leaves it, and a double-click on its off icon switches nothing on.
TEST_F(WiFiDirectEvents, APageWhoseTabIsDisabledTakesNoAction) {
  Ready();
  TFrameAdvancedWiFiDirect* p = Page();
  p->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  FormAdvanced->Show();
  FormAdvanced->TabBtnWiFiDirectClick(nullptr);
  ASSERT_EQ(FormAdvanced->pCurFrame, p);
  FormMain->ImgRadioOnClick(nullptr);  // the radio goes off
  Advance(2000);
  ASSERT_FALSE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
  EXPECT_NE(FormAdvanced->pCurFrame, p);
  EXPECT_FALSE(p->GetEnabled());
  int runs = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ++runs;
    w->BtnWiFiDirectNextClick(nullptr);
  });
  ClearLog();
  p->ImgWiFiDirectOffDblClick(nullptr);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  EXPECT_FALSE(p->m_bEnableWiFiDirect);
  // The radio back on: the tab and its page answer again.
  FormMain->ImgRadioOffClick(nullptr);
  Advance(2000);
  EXPECT_TRUE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
  EXPECT_TRUE(p->GetEnabled());
  FormAdvanced->Hide();
}

// The adapter handed back in another mode is switched to station by the card initialisation,
// and Wi-Fi Direct is offered for the mode it runs in afterwards.
TEST_F(WiFiDirectEvents, WiFiDirectIsOfferedAfterTheCardInitialisationSwitchedToStation) {
  Ready();
  ASSERT_NE(Export<int (*)(ULONG)>("VOWL_SetAndWriteOPMode")(OP_MODE_AP), 0);
  ASSERT_EQ(Export<int (*)()>("VOWL_QueryOPMode")(), OP_MODE_AP);
  FormAdvanced->m_bHideWiFiDirectButton = 1;
  FormMain->InitCard();
  Settle();
  EXPECT_EQ(Export<int (*)()>("VOWL_QueryOPMode")(), OP_MODE_STATION);
  EXPECT_EQ(FormAdvanced->m_bHideWiFiDirectButton, 0);
}

// The progress box runs modally from the page's timer, which stops for the run; a new
// start made while the box runs opens the box again afterwards.
TEST_F(WiFiDirectEvents, TheProgressBoxRunsModallyAndANewStartOpensItAgain) {
  Ready();
  int runs = 0;
  VclTest::OnModal("TFormProgressMsg", [&](TForm*) {
    ++runs;
    EXPECT_FALSE(Page()->TimerShowProgressBar->GetEnabled()) << "stopped for the run";
    if (runs == 1) Page()->StartWiFiDirectProgress(TRUE, 5000);  // a new attempt: the box closes
  });
  Page()->m_strProgressMsg = "Connecting";
  Page()->StartWiFiDirectProgress(TRUE, 5000);
  EXPECT_FALSE(FormProgressMsg->GetVisible());
  for (int i = 0; i < 20 && runs < 2; ++i) {
    VoClock_Advance(1000);
    Pump();
  }
  EXPECT_EQ(runs, 2);
  // The second run ends when its time is up.
  for (int i = 0; i < 10 && FormProgressMsg->GetVisible(); ++i) {
    VoClock_Advance(1000);
    Pump();
  }
  EXPECT_FALSE(FormProgressMsg->GetVisible());
  EXPECT_FALSE(Page()->TimerShowProgressBar->GetEnabled());
  VclTest::OnModal("TFormProgressMsg", nullptr);
}

// A connection's progress that starts while a modal window waits for the user (a credential
// prompt, opened from the message loop while a request's page was answered) does not open
// over it, where the prompt's answer would wait for the whole progress: it opens once the
// prompt has been answered.
TEST_F(WiFiDirectEvents, TheProgressBoxWaitsForAModalWindowsAnswer) {
  Ready();
  int runs = 0;
  bool overThePrompt = false;
  VclTest::OnModal("TFormProgressMsg", [&](TForm* f) {
    ++runs;
    overThePrompt = FormPeapIdPwd->GetVisible();
    f->Close();
  });
  auto* user = new TTimer(Page());  // the user answers the prompt after 3 seconds
  user->SetEnabled(false);
  user->SetInterval(3000);
  user->OnTimer = [&](TObject*) {
    user->SetEnabled(false);
    FormPeapIdPwd->SetModalResult(mrCancel);
  };
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm*) {
    Page()->m_strProgressMsg = "Connecting";
    Page()->StartWiFiDirectProgress(TRUE, 50000);
    user->SetEnabled(true);
  });
  FormPeapIdPwd->ShowModal();
  EXPECT_EQ(runs, 0) << "the progress box opened inside the prompt's run";
  EXPECT_TRUE(Page()->TimerShowProgressBar->GetEnabled());
  Advance(1000);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(overThePrompt);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormProgressMsg", nullptr);
}

TEST_F(WiFiDirectEvents, TheWpsResultIsQueuedWithItsOwnCopyOfThePayload) {
  Ready();
  WIFIDIRECT_STATUS done = Event(5);
  uint8_t* b = reinterpret_cast<uint8_t*>(&done);
  b[WFD_WPSDONE_CONNECTPARAM] = 1;
  b[WFD_WPSDONE_MYRULE] = 2;
  Put32(done, WFD_WPSDONE_CREDENTIAL, 90);  // SSID length past its field
  memset(b + WFD_WPSDONE_CREDENTIAL + 4, 'G', 32);
  Put32(done, WFD_WPSDONE_CREDENTIAL + 48, 500);  // key length past its field
  memset(b + WFD_WPSDONE_CREDENTIAL + 52, 'k', 64);
  for (size_t i = 200; i < sizeof done; ++i) b[i] = (uint8_t)i;  // the rest of the payload
  // The queue holds (a prompt is open): the action waits with its copy.
  FormPeapIdPwd->Show();
  Deliver(done);
  ASSERT_EQ(FormMain->ActionQueue().size(), 1u);
  const auto& queued = FormMain->ActionQueue().front();
  EXPECT_EQ(queued.item.type, actionTypeWiFiDirectProfile);
  ASSERT_EQ(queued.record->size(), 1804u);
  EXPECT_EQ(memcmp(queued.record->data(), b + 4, 1804), 0);
  EXPECT_EQ(Page()->m_strMykey, std::string(64, 'k'));
  EXPECT_EQ(Page()->m_ulMyRule, 2u);
  EXPECT_EQ(Page()->m_strMySSID, "");  // not connected at once
  EXPECT_TRUE(Page()->TimerCheckConnectStatus->GetEnabled());
  // The next event overwrites the page's record; the queued action keeps its bytes.
  Deliver(Event(1));
  EXPECT_EQ(memcmp(FormMain->ActionQueue().front().record->data(), b + 4, 1804), 0);
  FormPeapIdPwd->Hide();
  ClearLog();
  FormMain->ActionExec();
  EXPECT_TRUE(Logged("VOWL_ConnectWPSProfileWithWifiDirectWpse(1, block)"));
  // Run at once, the SSID is taken, cut to its field.
  Deliver(done);
  EXPECT_EQ(Page()->m_strMySSID, std::string(32, 'G'));
}

TEST_F(WiFiDirectEvents, ConnectionRequestsShowABalloonAndTheConnectPageOncePerDevice) {
  Ready();
  std::vector<int> actions;
  auto answer = [&] {
    AnswerWizard([&](TFormWiFiDirectSetting* w) {
      actions.push_back(w->m_enumActionTpye);
      w->BtnWiFiDirectCancelClick(nullptr);
    });
  };
  answer();
  // A name length past the field is cut to it.
  Deliver(Request(std::string(32, 'T'), 4, 1000));
  EXPECT_EQ(actions, std::vector<int>{ACTION_GET_CONNECT_REQUEST});
  EXPECT_EQ(Page()->m_RequestDeviceEntry.ulStringLen, 32u);
  ASSERT_FALSE(VclTrayIcons().empty());
  EXPECT_EQ(VclTrayIcons()[0].BalloonCount, 1);
  EXPECT_EQ(VclTrayIcons()[0].Info, std::string(32, 'T') + " asks to connect.\nAccept?");
  EXPECT_EQ(Page()->m_strConnectMac, "02-11-22-33-44-04");
  EXPECT_EQ(Page()->m_nPopWiFiDirectSettingWindows, 15);

  // The same device again within the 15 seconds: nothing new.
  Advance(5000);
  Deliver(Request("Tab", 4));
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(VclTrayIcons()[0].BalloonCount, 1);
  EXPECT_EQ(Page()->m_nPopWiFiDirectSettingWindows, 10);
  // Another device restarts the countdown; a name with "%s" in it is put in as it is.
  answer();
  Deliver(Request("Cam%sn", 5));
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_EQ(VclTrayIcons()[0].Info, "Cam%sn asks to connect.\nAccept?");
  EXPECT_EQ(Page()->m_nPopWiFiDirectSettingWindows, 15);
  Advance(15000);
  EXPECT_EQ(Page()->m_nPopWiFiDirectSettingWindows, 0);
  EXPECT_FALSE(Page()->TimerPopMsg->GetEnabled());

  // With the wizard open the request closes it; the connect page follows once it has closed.
  Wizard()->m_enumActionTpye = ACTION_WPS;
  Wizard()->Show();
  answer();
  Deliver(Request("Pad", 6));
  Pump();
  EXPECT_EQ(actions.size(), 3u);
  EXPECT_FALSE(Wizard()->GetVisible());

  // A PIN to show opens the wizard's display page without waiting.  This request names no
  // device, and no device waits for a PIN in the library: it refuses the PIN, and says so.
  AnswerMessage(true);
  Deliver(Event(13));
  EXPECT_TRUE(Wizard()->GetVisible());
  EXPECT_EQ(Wizard()->m_enumActionTpye, ACTION_DISPLAY_PIN);
  EXPECT_FALSE(Wizard()->FrameWiFiDirectSettingWPS->lblPinRequest->GetVisible());
  EXPECT_EQ(shownMessage_, "The wireless adapter refused to use this PIN.");
  Wizard()->BtnWiFiDirectCancelClick(nullptr);
}

// In the concurrent mode the wizard leaves the station link up; where the adapter keeps it
// (the scenario's key), the group it forms is cross-connected and the page switches
// connection sharing on.
TEST_F(WiFiDirectEvents, AGroupFormedBesideTheStationLinkSwitchesSharingOn) {
  Ready("[World]\nWiFiDirectConcurrentLink=1\n");
  const std::filesystem::path switcher = std::filesystem::path(dir_) / "RaZiza.exe";
  std::ofstream(switcher) << "#!/bin/sh\n";
  std::filesystem::permissions(switcher, std::filesystem::perms::owner_all);
  auto ssid = [&] {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    Export<int (*)(WLAN_STATUS*, WLAN_STATUS_QUERY)>("VOWL_QueryWLANStatus")(&st, q);
    return std::string(reinterpret_cast<char*>(st.ssid), std::min<ULONG>(st.ssidLength, 32));
  };
  // The station link the client made to its stored profile.
  WLANPROFILE p = MakeProfile("Open");
  Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")(p.strProfileName, &p);
  FormMain->CopyProfileData(FormMain->m_pProfData, &p);
  Advance(5000);  // past the reconnect of the card's start
  Connect();
  ASSERT_EQ(ssid(), "CorvaneOpen");
  SetOpMode(OP_MODE_STA_WIFI_DIRECT);
  ASSERT_EQ(ssid(), "CorvaneOpen");
  starts_.clear();
  ClearLog();
  Wizard()->m_enumActionTpye = ACTION_AUTONOMOUSGO;
  Wizard()->m_data_WIFIDIRECT_WPSE_Profile.GoIntentIdx = 16;
  Wizard()->SetWifiDirectWpseConfig();
  Advance(1000);
  EXPECT_TRUE(CallsOf("VOWL_WlanDisconnect").empty());
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].rfind("RaZiza.exe|ON|", 0), 0u) << starts_[0];
  EXPECT_TRUE(Page()->TimerCheckICS->GetEnabled());
  EXPECT_EQ(ssid(), "CorvaneOpen");
}

TEST_F(WiFiDirectEvents, CrossConnectionSwitchesSharingThroughTheModeSwitcher) {
  Ready();
  const std::filesystem::path switcher = std::filesystem::path(dir_) / "RaZiza.exe";
  std::ofstream(switcher) << "#!/bin/sh\n";
  std::filesystem::permissions(switcher, std::filesystem::perms::owner_all);
  strcpy(VOWLAPI.szShortCutFolderName, "Dravex");
  strcpy(VOWLAPI.szShortCutIconName, "Dravex Utility");
  starts_.clear();
  Deliver(Event(17));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], "RaZiza.exe|ON|X|X|Dravex|Dravex Utility|{5D624F94-8850-40C3-A3FA-A4FD2080BAF3}\\VWIFIMP");
  EXPECT_NE(Read("Nadirel.ini").find("HWIDForWAN="), std::string::npos);
  EXPECT_TRUE(Page()->TimerCheckICS->GetEnabled());
  // Until the system reports sharing on, the timer only waits.
  Advance(3000);
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  Export<BOOL (*)(BOOL)>("SIM_SetConnectionSharing")(TRUE);
  Advance(1000);
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=11)"));
  EXPECT_FALSE(Page()->TimerCheckICS->GetEnabled());

  // A folder setting that would split the command line starts nothing.
  strcpy(VOWLAPI.szShortCutFolderName, "a\" b");
  starts_.clear();
  Deliver(Event(16));
  EXPECT_TRUE(starts_.empty());
  Export<BOOL (*)(BOOL)>("SIM_SetConnectionSharing")(FALSE);
  ClearLog();
  Advance(1000);
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=12)"));  // the client starts no DHCP
  std::filesystem::remove(switcher);
}

// A peer asks to connect; the user finishes the connect page with the push button; the
// page ends as the group's client with its SSID, address and map.
TEST_F(WiFiDirectEvents, APeersRequestEndsInItsGroupWithTheClientRoleAndAddress) {
  Ready("[Peer0]\nName=Tablet\nMAC=02:11:22:33:44:04\nIntent=12\nConfigMethods=0x0080\nRequestMs=3000\n");
  bool wizardShown = false;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    wizardShown = true;
    EXPECT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    EXPECT_TRUE(w->FrameWiFiDirectSettingWPS->rBtnPBC->GetChecked());
    w->BtnWiFiDirectNextClick(nullptr);
    w->BtnWiFiDirectNextClick(nullptr);
  });
  // Switched on again, the tablet asks 3 seconds later.
  Page()->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  Page()->EnableOrDisableWiFiDirect(TRUE, FALSE, FALSE, TRUE);
  Advance(3000);
  EXPECT_TRUE(wizardShown);
  EXPECT_EQ(VclTrayIcons()[0].Info, "Tablet asks to connect.\nAccept?");
  EXPECT_EQ(Page()->m_strProgressMsg, "Connecting");
  // Negotiation (the tablet's intent is higher), WPS, the connection and the group.
  Advance(2000);
  EXPECT_TRUE(Logged("VOWL_SetWPSMode(mode=0x20000000, config=1)"));
  Advance(1500);
  EXPECT_TRUE(Logged("VOWL_ConnectWPSProfileWithWifiDirectWpse(1, block)"));
  Advance(1000);
  TFrameAdvancedWiFiDirect* p = Page();
  EXPECT_EQ(p->MyDeviceData.nRule, 2);
  EXPECT_EQ(p->lblPreSharedKey->GetText(), "Client");
  EXPECT_EQ(p->lblSSID->GetText(), "DIRECT-Ta-Group");
  EXPECT_EQ(p->m_strMySSID, "DIRECT-Ta-Group");
  ASSERT_EQ(p->m_vecTopology.size(), 1u);
  EXPECT_EQ(p->m_vecTopology[0].Device.bConnectToMe, 1);
  EXPECT_EQ(p->m_nNumOfMyGroup, 2);
  // The address watch: none yet; then the connection completes with the group's address,
  // which the client renews at once (the driver's next lease); the page keeps the renewed
  // address, set in the library once.
  Advance(1000);
  EXPECT_EQ(p->m_strMyWiFiDirectIPAddress, "0.0.0.0");
  ClearLog();
  for (int i = 0; i < 20 && p->m_strMyWiFiDirectIPAddress != "192.168.173.3"; ++i) Advance(500);
  EXPECT_EQ(p->m_strMyWiFiDirectIPAddress, "192.168.173.3");
  EXPECT_EQ(CallsOf("VOWL_RenewIPAddr").size(), 1u);
  const size_t sets = CallsOf("VOWL_SetWifiDirectIP").size();
  EXPECT_GE(sets, 1u);
  Advance(1000);
  EXPECT_EQ(CallsOf("VOWL_SetWifiDirectIP").size(), sets);
}

// Switched on again: the scenario's peers ask their RequestMs later.
void SwitchOnAgain(TFrameAdvancedWiFiDirect* p) {
  p->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
  p->EnableOrDisableWiFiDirect(TRUE, FALSE, FALSE, TRUE);
}

// The device whose connect page is open.
std::string Asker() {
  const _DEVICE_ENTRY& d = FormAdvanced->FrameAdvancedWiFiDirect->m_RequestDeviceEntry;
  return WifiDirectName(d.chDeviceName, d.ulStringLen);
}

bool InMyGroup(TFrameAdvancedWiFiDirect* p, const std::string& name) {
  for (const auto& e : p->m_vecTopology)
    if (WifiDirectName(e.Device.chDeviceName, e.Device.ulStringLen) == name && e.Device.bConnectToMe) return true;
  return false;
}

// The progress box follows its connection: First's page is answered, Second's page opens and
// holds First's box back; First joins meanwhile, and when Second's page is declined (or ends
// on its own) no box opens for a connection that has been made.
TEST_F(WiFiDirectEvents, AProgressBoxHeldBackOpensNoneForAConnectionThatHasEnded) {
  Ready("[Peer0]\nName=First\nMAC=02:11:22:33:44:31\nIntent=3\nConfigMethods=0x0080\nRequestMs=3000\n"
        "[Peer1]\nName=Second\nMAC=02:11:22:33:44:32\nIntent=3\nConfigMethods=0x0080\nRequestMs=3300\n");
  int boxes = 0;
  VclTest::OnModal("TFormProgressMsg", [&](TForm* f) {
    ++boxes;
    f->Close();
  });
  std::vector<std::string> pages;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ASSERT_EQ(w->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    pages.push_back(Asker());
    if (pages.size() == 1) {  // First's page: accepted once Second has asked too
      Advance(1000);
      w->BtnWiFiDirectNextClick(nullptr);
      w->BtnWiFiDirectNextClick(nullptr);
      return;
    }
    // Second's page stays open until First has joined; then it is declined.
    for (int i = 0; i < 40 && !InMyGroup(Page(), "First"); ++i) Advance(250);
    EXPECT_TRUE(InMyGroup(Page(), "First"));
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  SwitchOnAgain(Page());
  Advance(3000);
  Advance(1000);
  ASSERT_EQ(pages, (std::vector<std::string>{"First", "Second"}));
  Advance(3000);
  EXPECT_EQ(boxes, 0) << "a progress box opened for First's connection, made while it was held back";
  EXPECT_FALSE(Page()->TimerShowProgressBar->GetEnabled());
  VclTest::OnModal("TFormProgressMsg", nullptr);
}

// Three peers ask at once (Alpha push, Bravo a PIN, Charlie push): each page names its own
// device and says that others wait, the balloon never names a waiting device as the one on
// the screen, Bravo's PIN page ends with a word once this device runs Alpha's group (the
// driver turns Bravo away until this device is free), and Charlie's page opens after it.
TEST_F(WiFiDirectEvents, EveryRequestsPageNamesItsDeviceAndTheLineMovesOn) {
  Ready("[Peer0]\nName=Alpha\nMAC=02:11:22:33:44:41\nIntent=3\nConfigMethods=0x0080\nRequestMs=3000\n"
        "[Peer1]\nName=Bravo\nMAC=02:11:22:33:44:42\nIntent=3\nRequestPin=1\nRequestMs=3400\n"
        "[Peer2]\nName=Charlie\nMAC=02:11:22:33:44:43\nIntent=3\nConfigMethods=0x0080\nRequestMs=3800\n");
  std::vector<std::string> told;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    told.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  TFormWiFiDirectSetting* w = Wizard();
  TLabel* says = w->FrameWiFiDirectSettingWPS->lblPinRequest;
  std::vector<std::string> pages, balloons;
  AnswerWizard([&](TFormWiFiDirectSetting* shown) {
    ASSERT_EQ(shown->m_enumActionTpye, ACTION_GET_CONNECT_REQUEST);
    pages.push_back(says->GetVisible() ? says->GetText() : std::string());
    if (pages.size() == 1) {
      Advance(1000);  // Bravo and Charlie ask while Alpha's page is open
      pages.push_back(says->GetVisible() ? says->GetText() : std::string());
      balloons.push_back(VclTrayIcons()[0].Info);
    }
    shown->BtnWiFiDirectNextClick(nullptr);
    shown->BtnWiFiDirectNextClick(nullptr);
  });
  SwitchOnAgain(Page());
  Advance(3000);
  ASSERT_GE(pages.size(), 2u) << "no page for Alpha";
  EXPECT_EQ(pages[0], "Alpha asks to connect to this computer.");
  EXPECT_EQ(pages[1], "Alpha asks to connect to this computer.\n2 more requests wait.");
  EXPECT_EQ(balloons, std::vector<std::string>{"Charlie also asks to connect to this computer. Its request waits its "
                                                "turn: its page opens once the request on the screen has been answered."});
  // Bravo's PIN page follows Alpha's; Alpha's group forms, which Bravo cannot join now.
  EXPECT_TRUE(w->GetVisible() && w->m_enumActionTpye == ACTION_DISPLAY_PIN && w->m_strAsker == "Bravo");
  EXPECT_EQ(says->GetText(), "Bravo asks to connect: type this PIN on that device.\n1 more request waits.");
  for (int i = 0; i < 60 && pages.size() < 3; ++i) Advance(250);
  ASSERT_EQ(pages.size(), 3u) << "Charlie's page did not open";
  EXPECT_EQ(pages[2], "Charlie asks to connect to this computer.");
  EXPECT_EQ(VclTrayIcons()[0].Info, "Charlie asks to connect.\nAccept?");
  EXPECT_EQ(told, std::vector<std::string>{"Bravo cannot connect while this device is in a group without it: its PIN "
                                           "request has ended. It can ask again once this device has left the group."});
  for (int i = 0; i < 40 && !InMyGroup(Page(), "Charlie"); ++i) Advance(250);
  EXPECT_TRUE(InMyGroup(Page(), "Alpha"));
  EXPECT_TRUE(InMyGroup(Page(), "Charlie")) << "Charlie did not join";
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A PIN page nobody answers (its device never connects) ends with its time and says so; the
// request behind it then gets its page.
TEST_F(WiFiDirectEvents, APinPageWhoseTimePassedEndsWithAWord) {
  Ready();
  std::vector<std::string> told;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    told.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  std::vector<std::string> pages;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    pages.push_back(Asker());
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  WIFIDIRECT_STATUS pin = Request("Pad", 3);
  pin.WifiDirectStatus = 13;
  Deliver(pin);
  Deliver(Request("Tablet", 4));
  ASSERT_TRUE(Wizard()->GetVisible());
  Advance(119000);
  EXPECT_TRUE(pages.empty());
  told.clear();  // the library's refusals of the PIN for a device it does not know
  Advance(2000);
  EXPECT_EQ(told, std::vector<std::string>{"Pad did not connect with the PIN shown in time: its request has ended."});
  EXPECT_EQ(pages, std::vector<std::string>{"Tablet"});
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A page is filled from its own request: the PIN typed on one device's page never shows on
// the next device's page, even where that page offers no method at all.
TEST_F(WiFiDirectEvents, ThePinTypedOnOnePageNeverShowsOnTheNext) {
  Ready();
  Texts().STR_MSG_NOWPSTYPE = "No WPS method";
  VclTest::OnModal("TFormMessageBox", [](TForm* f) { f->SetModalResult(mrOk); });
  std::vector<std::string> shown;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    TFrameWiFiDirectSettingWPS* wps = w->FrameWiFiDirectSettingWPS;
    shown.push_back(Asker() + ":" + wps->editPinCode->GetText());
    if (Asker() == "Shower") {
      wps->editPinCode->SetText("11112222");
      w->BtnWiFiDirectNextClick(nullptr);  // the PIN is taken; the page moves on
      EXPECT_NE(w->pCurFrame, wps);
    }
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  WIFIDIRECT_STATUS shower = Request("Shower", 1);
  Put16(shower, WFD_CONNREQ_CONFIGMETHOD, 0x0008);  // it shows a PIN to type here
  WIFIDIRECT_STATUS none = Request("NoMethod", 2);
  Put16(none, WFD_CONNREQ_CONFIGMETHOD, 0x0000);
  Deliver(shower);
  Deliver(none);
  Advance(1000);
  EXPECT_EQ(shown, (std::vector<std::string>{"Shower:", "NoMethod:"}));
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A credential prompt asked while a request's page waits for the user (the server asks for a
// new password) does not open inside the page's run, where the page's answer and its time
// limit would wait for the prompt: the page ends with its time, and the prompt opens then.
TEST_F(WiFiDirectEvents, APromptAskedWhileARequestsPageIsOpenOpensOnceThePageHasEnded) {
  Ready();
  int prompts = 0;
  bool overThePage = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    ++prompts;
    overThePage = Wizard()->GetVisible();
    f->SetModalResult(mrCancel);
  });
  std::vector<std::string> told;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    told.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  int pages = 0;
  DWORD pageEnded = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ++pages;
    PostMessageA(FormMain->GetHandle(), MSG_CHANGE_PASSWORD, 0, 0);
    Advance(1000);
    EXPECT_EQ(prompts, 0) << "the prompt opened inside the page's run";
    for (int i = 0; i < 130 && w->GetModalResult() == mrNone; ++i) Advance(1000);
    pageEnded = GetTickCount();
  });
  const DWORD asked = GetTickCount();
  Deliver(Request("Alpha", 1));
  Advance(1000);
  EXPECT_EQ(pages, 1);
  EXPECT_GE(pageEnded - asked, 120000u) << "the page did not wait its whole time";
  EXPECT_LE(pageEnded - asked, 122000u) << "the page's time limit waited";
  EXPECT_EQ(prompts, 1) << "no prompt once the page had ended";
  EXPECT_FALSE(overThePage);
  EXPECT_EQ(told, std::vector<std::string>{"The request of Alpha was not answered in time: it has ended."});
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// Requests whose device is in this device's group already get no page: a waiting connection
// request and a waiting PIN request end without a word when a group list shows their devices
// linked to this device.  The waiting PIN request was told with its balloon, as a waiting
// connection request is.
TEST_F(WiFiDirectEvents, WaitingRequestsOfDevicesInTheGroupEndWithoutAPage) {
  Ready();
  std::vector<std::string> told;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    told.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  std::vector<std::string> pages, balloons;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    pages.push_back(Asker());
    WIFIDIRECT_STATUS pin = Request("Bravo", 2);
    pin.WifiDirectStatus = 13;
    Deliver(pin);
    balloons.push_back(VclTrayIcons()[0].Info);
    Deliver(Request("Charlie", 3));
    balloons.push_back(VclTrayIcons()[0].Info);
    // The group this device owns, with Bravo and Charlie as its clients.
    WIFIDIRECT_STATUS group = Event(6);
    group.u.Group.chNumOfMyGroup = 3;
    auto& me = group.u.Group.Entry[0];
    me.nRule = 1;
    me.EntryStatus = 2;
    unsigned own[6] = {};
    ASSERT_EQ(sscanf(Page()->m_strMyMacAddress.c_str(), "%x-%x-%x-%x-%x-%x", &own[0], &own[1], &own[2], &own[3],
                     &own[4], &own[5]),
              6);
    for (int i = 0; i < 6; ++i) me.chMacAddr[i] = (uint8_t)own[i];
    for (int i = 1; i <= 2; ++i) {
      auto& e = group.u.Group.Entry[i];
      e.nRule = 2;
      const std::string name = i == 1 ? "Bravo" : "Charlie";
      const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, (uint8_t)(i + 1)};
      memcpy(e.chMacAddr, mac, 6);
      memcpy(e.chDeviceName, name.data(), name.size());
      e.ulStringLen = (ULONG)name.size();
    }
    Deliver(group);
    EXPECT_EQ(w->m_nRequestsWaiting, 0u) << "requests of devices in the group still wait";
    w->BtnWiFiDirectCancelClick(nullptr);
  });
  Deliver(Request("Alpha", 1));
  Advance(3000);
  EXPECT_EQ(pages, std::vector<std::string>{"Alpha"});
  EXPECT_FALSE(Wizard()->GetVisible()) << "a page opened for a device in the group";
  EXPECT_EQ(balloons, (std::vector<std::string>{
                          "Bravo also asks to connect to this computer. Its request waits its turn: its page opens "
                          "once the request on the screen has been answered.",
                          "Charlie also asks to connect to this computer. Its request waits its turn: its page opens "
                          "once the request on the screen has been answered."}));
  EXPECT_TRUE(told.empty()) << told.front();
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A device that goes out of reach ends its request with a word: the one that waits in line
// gets no page, and the page of the one on the screen closes.
TEST_F(WiFiDirectEvents, ARequestEndsWhenItsDeviceGoesOutOfReach) {
  Ready("[Peer0]\nName=Goer\nMAC=02:11:22:33:44:51\nIntent=3\nConfigMethods=0x0080\nRequestMs=3000\nLeaveMs=6000\n"
        "[Peer1]\nName=Waiter\nMAC=02:11:22:33:44:52\nIntent=3\nRequestPin=1\nRequestMs=3300\nLeaveMs=5000\n");
  std::vector<std::string> told;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    told.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  int pages = 0;
  bool endedByItself = false;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    ++pages;
    EXPECT_EQ(Asker(), "Goer");
    for (int i = 0; i < 20 && w->GetModalResult() == mrNone; ++i) Advance(250);
    endedByItself = w->GetModalResult() != mrNone;
    if (!endedByItself) w->BtnWiFiDirectCancelClick(nullptr);
  });
  SwitchOnAgain(Page());
  Advance(3000);
  Advance(10000);
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(endedByItself) << "Goer's page stayed after Goer had gone";
  EXPECT_FALSE(Wizard()->GetVisible()) << "a page opened for Waiter, gone";
  EXPECT_EQ(told, (std::vector<std::string>{"Waiter is no longer in reach: its request has ended.",
                                            "Goer is no longer in reach: its request has ended."}));
  VclTest::OnModal("TFormMessageBox", nullptr);
}

}  // namespace

// The driver hands out one event at a time and holds the rest until the page acknowledges.
// However the main window's waiting thread and the page interleave (the page may handle an
// event and acknowledge it, and the driver signal its next one, before the thread waits
// again), every event reaches the page and the channel never stalls.
TEST_F(WiFiDirectEvents, NoEventIsLostWhateverTheTiming) {
  Ready();
  NoMessage();
  // The waiting thread writes this line right after it posts an event: pausing it there for a
  // random moment lets the page run first.
  VoDebug_SetSink(
      [](const char* line, void*) {
        if (!strstr(line, "m_hWiFiDirectStatusEvent=")) return;
        thread_local std::minstd_rand pause(7);
        std::this_thread::sleep_for(std::chrono::microseconds(pause() % 1500));
      },
      nullptr);
  auto queue = Export<void (*)(const WIFIDIRECT_STATUS*)>("SIM_QueueWifiDirectStatus");
  const WIFIDIRECT_STATUS unknown = Event(99);  // handled and acknowledged, changes nothing
  const size_t before = Acks();
  constexpr size_t kEvents = 200;
  std::minstd_rand rng(12345);
  for (size_t sent = 0; sent < kEvents;) {
    for (unsigned burst = 1 + rng() % 4; burst > 0 && sent < kEvents; --burst, ++sent) queue(&unknown);
    for (unsigned rounds = rng() % 5; rounds > 0; --rounds) {
      Pump();
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 500));
    }
  }
  for (int i = 0; i < 20000 && Acks() - before < kEvents; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  VoDebug_SetSink(nullptr, nullptr);
  EXPECT_EQ(Acks() - before, kEvents);
}
