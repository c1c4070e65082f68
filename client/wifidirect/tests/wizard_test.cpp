// The Wi-Fi Direct settings wizard: where each action starts, and the checks of its pages.
#include <cstring>

#include "wifidirect_fixture.h"

namespace {

class WiFiDirectWizard : public WiFiDirectTest {
 protected:
  // Shows the wizard with the action and hands it to fn; Cancel ends the run.
  void Run(int32_t action, std::function<void(TFormWiFiDirectSetting*)> fn) {
    AnswerWizard([fn](TFormWiFiDirectSetting* w) {
      fn(w);
      if (w->GetVisible()) w->SysBtnCloseClick(nullptr);
    });
    Page()->RunSettingWizard(action);
  }
};

TEST_F(WiFiDirectWizard, EachActionStartsOnItsPage) {
  Begin();
  EnableAs("Desk");
  Page()->m_SeleteDeviceEntry.ConfigMethod = 0x0188;
  Page()->m_RequestDeviceEntry.ConfigMethod = 0x0188;
  Page()->MyDeviceData.ConfigMethod = 7;
  struct { int32_t action; const char* page; bool next, cancel; } cases[] = {
      {ACTION_ENABLE, "FrameWiFiDirectSettingDeviceName", true, true},
      {ACTION_CONNECT, "FrameWiFiDirectSettingWPS", true, true},
      {ACTION_AUTONOMOUSGO, "FrameWiFiDirectSettingAutonomousGO", true, true},
      {ACTION_DISPLAY_PIN, "FrameWiFiDirectSettingWPS", false, false},
      {ACTION_GET_CONNECT_REQUEST, "FrameWiFiDirectSettingWPS", true, true},
      {ACTION_WPS, "FrameWiFiDirectSettingWPS", true, true},
      {ACTION_Profile_DETAIL, "FrameWiFiDirectSettingWPS", true, true},  // no stored profile: intent 0
      {ACTION_SET_GO_KEY, "FrameWiFiDirectSettingAutonomousGO", true, true},
  };
  for (auto& c : cases) {
    std::string page;
    bool next = false, cancel = false, back = true;
    // No device asked for a PIN here: the library refuses the one shown, and says so.
    if (c.action == ACTION_DISPLAY_PIN) AnswerMessage(true);
    Run(c.action, [&](TFormWiFiDirectSetting* w) {
      page = w->pCurFrame ? w->pCurFrame->GetName() : "";
      next = w->BtnWiFiDirectNext->GetEnabled();
      cancel = w->BtnWiFiDirectCancel->GetEnabled();
      back = w->BtnWiFiDirectBack->GetEnabled();
    });
    EXPECT_EQ(page, c.page) << c.action;
    EXPECT_EQ(next, c.next) << c.action;
    EXPECT_EQ(cancel, c.cancel) << c.action;
    EXPECT_FALSE(back) << c.action;
    EXPECT_EQ(Page()->m_bOK, 0) << c.action;
    if (c.action == ACTION_DISPLAY_PIN) {
      EXPECT_EQ(shownMessage_, "The wireless adapter refused to use this PIN.");
      VclTest::OnModal("TFormMessageBox", nullptr);
    }
  }
}

// A device asks for a PIN to type: the page names it, the PIN is announced at once and again
// with every renewal, and the library takes it; once the device has connected with it the
// page closes.
TEST_F(WiFiDirectWizard, DisplayPinNamesTheAskerAndIsAnnouncedWithEveryRenewal) {
  Begin("[Peer0]\nName=Pad & Co\nMAC=02:11:22:33:44:05\nRequestMs=1000\nRequestPin=1\n");
  EnableAs("Desk");
  ClearLog();
  VclTest::OnModal("TFormMessageBox", [](TForm* f) {
    ADD_FAILURE() << "unexpected message " << static_cast<TFormMessageBox*>(f)->m_strMessage;
    f->SetModalResult(mrOk);
  });
  Tick(1000);
  for (int i = 0; i < 100 && !Wizard()->GetVisible(); ++i) Pump();
  ASSERT_TRUE(Wizard()->GetVisible());  // shown without a modal run
  EXPECT_EQ(Wizard()->m_enumActionTpye, ACTION_DISPLAY_PIN);
  TFrameWiFiDirectSettingWPS* wps = Wizard()->FrameWiFiDirectSettingWPS;
  EXPECT_TRUE(wps->lblPinRequest->GetVisible());
  EXPECT_EQ(wps->lblPinRequest->GetText(), "Pad & Co asks to connect: type this PIN on that device.");
  EXPECT_NE(wps->m_ulPin, 0u);
  wps->BtnRenewClick(nullptr);
  EXPECT_EQ(wps->editPinCode->GetText(), Format("%08u", (unsigned)wps->m_ulPin));
  EXPECT_EQ(CallsOf("VOWL_SetWifiDirectWpseConfig").size(), 2u);
  // The device types the PIN and connects: the request has ended, and so has its page.
  for (int i = 0; i < 200 && CallsOf("VOWL_ConnectWPSProfileWithWifiDirectWpse").empty(); ++i) Tick(100);
  ASSERT_FALSE(CallsOf("VOWL_ConnectWPSProfileWithWifiDirectWpse").empty());
  EXPECT_FALSE(Wizard()->GetVisible());
  // Another action shows no asker.
  Run(ACTION_WPS, [&](TFormWiFiDirectSetting*) { EXPECT_FALSE(wps->lblPinRequest->GetVisible()); });
}

// Two devices ask for a PIN; the first one's page is closed before its device typed it.  The
// second one's page shows a PIN of its own, never the one withdrawn from the first (nor one
// renewed on its page), unless the user fixed the registrar PIN: that one is every page's.
class WiFiDirectPinRequests : public WiFiDirectWizard, public ::testing::WithParamInterface<int32_t> {};

TEST_P(WiFiDirectPinRequests, EachPinRequestShowsAPinOfItsOwnUnlessTheUserFixedOne) {
  const int32_t fixed = GetParam();
  Begin("[Peer0]\nName=PadA\nMAC=02:11:22:33:44:05\nRequestMs=1000\nRequestPin=1\nTypesPinMs=60000\n"
        "[Peer1]\nName=CamC\nMAC=02:11:22:33:44:06\nRequestMs=1300\nRequestPin=1\nTypesPinMs=60000\n");
  VOWLAPI.nUseDefaultRegPIN = fixed;
  EnableAs("Desk");
  TFrameWiFiDirectSettingWPS* wps = Wizard()->FrameWiFiDirectSettingWPS;
  std::vector<std::pair<std::string, uint32_t>> pages;  // the asker and the PIN its page shows
  for (int i = 0; i < 100 && pages.size() < 2; ++i) {
    Tick(100);
    if (!Wizard()->GetVisible()) continue;
    if (pages.empty()) wps->BtnRenewClick(nullptr);  // a renewed PIN is PadA's too
    pages.emplace_back(Wizard()->m_strAsker, wps->m_ulPin);
    Wizard()->SysBtnCloseClick(nullptr);
  }
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].first, "PadA");
  EXPECT_EQ(pages[1].first, "CamC");
  if (fixed) {
    EXPECT_EQ(pages[1].second, static_cast<uint32_t>(fixed)) << "a PIN renewed on PadA's page replaced the fixed one";
  } else {
    EXPECT_NE(pages[1].second, pages[0].second) << "CamC's page shows the PIN withdrawn from PadA";
  }
}

INSTANTIATE_TEST_SUITE_P(RegistrarPin, WiFiDirectPinRequests, ::testing::Values(0, 12345670));

TEST_F(WiFiDirectWizard, WpsMethodPriorityAndPinChecks) {
  Begin();
  TFrameWiFiDirectSettingWPS* wps = Wizard()->FrameWiFiDirectSettingWPS;
  Wizard()->m_enumActionTpye = ACTION_WPS;
  struct { uint32_t capability; TRadioButton* chosen; } prio[] = {
      {0xE0000000, wps->rBtnPBC}, {0xC0000000, wps->rBtnPIN_RegSpec}, {0x40000000, wps->rBtnPIN_UserSpec}};
  for (auto& c : prio) {
    wps->m_WpsCapability = c.capability;
    wps->OnEnterPage();
    EXPECT_TRUE(c.chosen->GetChecked()) << std::hex << c.capability;
  }
  // A WPS 2.0 library also takes 4 digits, a 1.0 one only 8; nothing but digits in any case.
  ULONG version = 0;
  Export<int (*)(ULONG*)>("VOWL_QueryWPSVersion")(&version);
  struct { const char* pin; bool ok; } pins[] = {
      {"12345670", true}, {"1234", version >= 0x20}, {"123456789", false}, {"1234567a", false}, {"", false}};
  for (auto& c : pins) EXPECT_EQ(wps->CheckEditPinCode(c.pin, 0).empty(), c.ok) << c.pin;
  EXPECT_EQ(wps->CheckEditPinCode("1", 0), "Invaild Pin Code");
}

TEST_F(WiFiDirectWizard, PageChecksRefuseBadInput) {
  Begin();
  // Refusals only log their message here (the box is taken away).
  TFormMessageBox* box = FormMessageBox;
  FormMessageBox = nullptr;
  TFormWiFiDirectSetting* w = Wizard();
  // Pass phrase: 8..63 bytes, or 64 hexadecimal digits.
  TFrameWiFiDirectSettingAutonomousGO* go = w->FrameWiFiDirectSettingAutonomousGO;
  const std::string hex64(64, 'a');
  struct { std::string key; bool ok; } keys[] = {
      {"1234567", false}, {"12345678", true}, {std::string(63, '#'), true}, {hex64, true},
      {hex64.substr(0, 63) + "g", false},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3", false},  // 7 bytes in four characters
  };
  for (auto& c : keys) {
    go->editlPreshedKey->SetText(c.key);
    EXPECT_EQ(go->CheckPassphrase(), c.ok) << c.key;
  }
  EXPECT_TRUE(MessageShown("bad key"));
  // Intent 0..15 on the advanced page; an action-3 run stores 16 whatever the edit says.
  TFrameWiFiDirectSettingAdvanced* adv = w->FrameWiFiDirectSettingAdvanced;
  w->m_enumActionTpye = ACTION_CONNECT;
  w->m_strGoSsid = "DIRECT-ab";
  adv->OnEnterPage();
  struct { const char* intent; bool ok; } intents[] = {{"0", true}, {"15", true}, {"16", false}, {"", false}};
  for (auto& c : intents) {
    adv->editIntentIndex->SetText(c.intent);
    EXPECT_EQ(adv->OnLeavePage(), c.ok) << c.intent;
  }
  w->m_enumActionTpye = ACTION_AUTONOMOUSGO;
  adv->OnEnterPage();
  EXPECT_FALSE(adv->editIntentIndex->GetEnabled());
  ASSERT_TRUE(adv->OnLeavePage());
  EXPECT_EQ(w->m_data_WIFIDIRECT_WPSE_Profile.GoIntentIdx, 16u);
  w->m_strGoSsid = "";
  adv->OnEnterPage();
  EXPECT_FALSE(adv->OnLeavePage());  // no SSID
  // Device name: 1..32 bytes.
  TFrameWiFiDirectSettingDeviceName* dn = w->FrameWiFiDirectSettingDeviceName;
  dn->rGrpDeviceName->SetItemIndex(1);
  struct { std::string name; bool ok; } names[] = {
      {"", false}, {"Desk", true}, {std::string(32, 'x'), true}, {std::string(33, 'x'), false}};
  for (auto& c : names) {
    dn->editDeviceName->SetText(c.name);
    EXPECT_EQ(dn->OnLeavePage(), c.ok) << c.name;
  }
  dn->rGrpDeviceName->SetItemIndex(0);
  ASSERT_TRUE(dn->OnLeavePage());
  EXPECT_EQ(w->m_strDeviceName, dn->m_strComputerName);
  EXPECT_FALSE(dn->m_strComputerName.empty());
  EXPECT_TRUE(MessageShown("bad intent"));
  EXPECT_TRUE(MessageShown("no SSID"));
  EXPECT_TRUE(MessageShown("bad name"));
  FormMessageBox = box;
}

TEST_F(WiFiDirectWizard, ChannelListsAndTheGroupOwnerSsid) {
  Begin();
  TFormWiFiDirectSetting* w = Wizard();
  TComboBox* combo = w->FrameWiFiDirectSettingSaveProfile->cboxOperatingChannel;
  EXPECT_EQ(w->FillChannelList("13", combo, FALSE), 1);
  EXPECT_EQ(combo->GetText(), "13");
  for (int i = 0; i < combo->GetItems()->GetCount(); ++i)
    for (const char* never : {"14", "34", "38", "42", "46"}) EXPECT_NE(combo->GetItems()->Get(i), never);
  TComboBox* listen = w->FrameWiFiDirectSettingAdvanced->cboxListeningChannel;
  EXPECT_EQ(w->FillChannelList("3", listen, TRUE), -1);  // not a listen channel: the first item
  EXPECT_EQ(listen->GetItemIndex(), 0);
  for (int i = 0; i < listen->GetItems()->GetCount(); ++i) {
    const std::string ch = listen->GetItems()->Get(i);
    EXPECT_TRUE(ch == "1" || ch == "6" || ch == "11") << ch;
  }
  w->m_enumActionTpye = ACTION_AUTONOMOUSGO;
  Page()->m_strVenderSSID = std::string(30, 'v');
  const std::string ssid = w->MakeGoSsid();
  EXPECT_EQ(ssid.size(), 32u);
  EXPECT_EQ(ssid.substr(0, 7), "DIRECT-");
  EXPECT_EQ(ssid.substr(9), std::string(23, 'v'));
}

TEST(WiFiDirectSettings, RegistrarPinSettingOnlyWhenItFitsEightDigits) {
  struct { int32_t setting; uint32_t pin; } cases[] = {
      {0, 0}, {-5, 0}, {1, 1}, {12345670, 12345670}, {99999999, 99999999}, {100000000, 0}};
  for (auto& c : cases) EXPECT_EQ(UsableRegistrarPin(c.setting), c.pin) << c.setting;
}

}  // namespace
