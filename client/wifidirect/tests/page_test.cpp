// The Wi-Fi Direct page: the name and text helpers, switching on and off, the own device,
// the menus by state and the five commands against the simulated library.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "wifidirect_fixture.h"

namespace {

TEST(WiFiDirectRecords, NamesAreCutAtCharacterBoundariesAndTextsReplacedOnce) {
  struct { std::string text; size_t max; std::string cut; } cuts[] = {
      {"abc", 2, "ab"}, {"abc", 8, "abc"}, {"a\xC3\xA9", 2, "a"}, {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"ab\xE2\x82\xAC", 4, "ab"},
  };
  for (auto& c : cuts) EXPECT_EQ(CutAtCharBoundary(c.text, c.max), c.cut) << c.text;
  // A peer name is put in as it is: a "%s" inside it is not replaced again.
  EXPECT_EQ(ReplaceNoCase("Invite %S now %s", "%s", "x%sy"), "Invite x%sy now x%sy");
  EXPECT_EQ(ReplaceNoCase("a&b", "&", "&&"), "a&&b");
  char field[32];
  uint32_t len = 0;
  PutWifiDirectName(field, &len, std::string(40, 'n'));
  EXPECT_EQ(len, 32u);  // the whole field, no terminator
  EXPECT_EQ(WifiDirectName(field, 99), std::string(32, 'n'));  // a length past the field is clamped
  const auto cmd = WifiDirectCommand(CONFIG_MODE_DISCONNECT);
  const auto* b = reinterpret_cast<const uint8_t*>(&cmd);
  for (size_t i = 0; i < sizeof cmd; ++i)
    if (i < 164 || i >= 168) { ASSERT_EQ(b[i], 0) << i; }
}

class WiFiDirectPage : public WiFiDirectTest {};

TEST_F(WiFiDirectPage, EnablingThroughTheDeviceNamePageShowsTheOwnDevice) {
  Begin();
  EnableAs("Desk & Co");
  TFrameAdvancedWiFiDirect* p = Page();
  EXPECT_EQ(p->m_bEnableWiFiDirect, 1);
  EXPECT_TRUE(p->ImgWiFiDirectOn->GetVisible());
  EXPECT_FALSE(p->ImgWiFiDirectOff->GetVisible());
  EXPECT_FALSE(p->lblHintToEnable->GetVisible());
  EXPECT_EQ(p->grpBoxDeivceInfo->GetText(), "My device: Desk && Co");
  EXPECT_EQ(p->lblMACAddress->GetText(), "00-0C-43-30-72-00");
  EXPECT_EQ(p->lblDeviceNum->GetText(), "0 devices");
  EXPECT_EQ(p->m_strVenderSSID, "-Corvane");
  EXPECT_EQ(p->m_nDefaultIntentIndex, 7);
  EXPECT_TRUE(Logged("VOWL_WriteWiFiDirectDeviceName(Desk & Co)"));
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=1)"));
  EXPECT_TRUE(Logged("VOWL_WriteWifiDirectFlag(1)"));
  EXPECT_EQ(Items(p->MyPopupMenu), (std::vector<std::string>{"Scan", "Enable autonomous GO", "-", "Manage Profile"}));

  // The switch is the driver's: read back as the main window does at start-up, the page
  // comes on again with the stored name and no wizard.
  p->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(p->m_bEnableWiFiDirect, 0);
  Export<int (*)(BOOL)>("VOWL_WriteWifiDirectFlag")(1);
  auto cmd = WifiDirectCommand(CONFIG_MODE_ENABLE);
  ASSERT_EQ(Export<int (*)(const WIFIDIRECT_WPSE_PROFILE*)>("VOWL_SetWifiDirectWpseConfig")(&cmd), 1);
  VclTest::OnModal("TFormWiFiDirectSetting", [](TForm*) { ADD_FAILURE() << "no wizard expected"; });
  p->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);
  EXPECT_EQ(p->m_bEnableWiFiDirect, 1);
  EXPECT_EQ(p->m_strMyDeviceName, "Desk & Co");
}

// The group key's label text ends in a colon; the key button's hint, the same text, does not.
TEST_F(WiFiDirectPage, TheKeyButtonsHintIsTheKeyLabelWithoutItsColon) {
  Begin();
  Texts().STR_WIFIDIRECT_KEY = "Group Key:";
  Page()->ArrangeResource();
  EXPECT_EQ(Page()->lblPresharedKeyText->GetText(), "Group Key:");
  EXPECT_EQ(Page()->BtnSetGOKey->GetHint(), "Group Key");
}

TEST_F(WiFiDirectPage, CancellingTheDeviceNamePageLeavesThePageOffAndRunsTheOffTail) {
  Begin();
  AnswerWizard([](TFormWiFiDirectSetting* w) { w->BtnWiFiDirectCancelClick(nullptr); });
  Page()->ImgWiFiDirectOffDblClick(nullptr);
  EXPECT_EQ(Page()->m_bEnableWiFiDirect, 0);
  EXPECT_TRUE(Page()->ImgWiFiDirectOff->GetVisible());
  EXPECT_FALSE(Page()->ImgWiFiDirectOn->GetVisible());
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  EXPECT_TRUE(Logged("VOWL_StopMediaServer()"));
  EXPECT_TRUE(Logged("VOWL_SetMediaServerStartupType(0)"));
}

// A switch-on the library refuses because it cannot store it is told, and the page stays
// off; leaving a group that ended although the library could not store what changed is no
// refusal: that is told on its own.
TEST_F(WiFiDirectPage, WhatTheLibraryCouldNotStoreIsToldAsSuch) {
  Begin();
  // Another library's entry fills the state file to within a few bytes of the size it reads
  // (16 MiB).
  const std::filesystem::path path = std::filesystem::path(dir_) / "state" / "vowlapi.state";
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(text.empty());
  std::ofstream(path, std::ios::app) << "Filler=" << std::string((16u << 20) - text.size() - 12, 'A') << "\n";
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  AnswerMessage(true);
  EnableAs("Desk");
  EXPECT_EQ(shownMessage_, "The wireless adapter refused to switch Wi-Fi Direct on.");
  EXPECT_EQ(Page()->m_bEnableWiFiDirect, 0);
  EXPECT_TRUE(Page()->ImgWiFiDirectOff->GetVisible());
  EXPECT_FALSE(Page()->ImgWiFiDirectOn->GetVisible());
  EXPECT_TRUE(CallsOf("VOWL_WriteWifiDirectFlag").empty());
  WIFIDIRECT_SETTING s{};
  ASSERT_EQ(Export<int (*)(WIFIDIRECT_SETTING*)>("VOWL_ReadWifiDirectControl")(&s), 1);
  EXPECT_EQ(s.WiFiDirectControl & 1, 0u);

  // With room again the switch-on works; a group left whose change could not be stored.
  std::ofstream(path, std::ios::trunc) << text;
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  shownMessage_.clear();
  EnableAs("Desk");
  EXPECT_EQ(shownMessage_, "");
  ASSERT_EQ(Page()->m_bEnableWiFiDirect, 1);
  sim.FailExport("VOWL_SetWifiDirectWpseConfig", VOWL_ERROR_NOT_STORED);
  AnswerMessage(true);
  Page()->OnDisconnect(nullptr);
  EXPECT_EQ(shownMessage_, "The adapter carried out the command but could not store the change.");
}

TEST_F(WiFiDirectPage, SwitchingOffAsksFirstAndStoresTheOffState) {
  Begin();
  EnableAs("Desk");
  AnswerMessage(false);
  ClearLog();
  Page()->ImgWiFiDirectOnDblClick(nullptr);
  EXPECT_EQ(shownMessage_, "Switch off?");
  EXPECT_EQ(Page()->m_bEnableWiFiDirect, 1);
  EXPECT_TRUE(CallsOf("VOWL_DisableWifiDirect").empty());
  AnswerMessage(true);
  Page()->ImgWiFiDirectOnDblClick(nullptr);
  EXPECT_EQ(Page()->m_bEnableWiFiDirect, 0);
  EXPECT_TRUE(Logged("VOWL_DisableWifiDirect()"));
  EXPECT_TRUE(Logged("VOWL_WriteWifiDirectFlag(0)"));
  WIFIDIRECT_SETTING s{};
  ASSERT_EQ(Export<int (*)(WIFIDIRECT_SETTING*)>("VOWL_ReadWifiDirectControl")(&s), 1);
  EXPECT_EQ(s.WiFiDirectControl & 1, 0u);
}

TEST_F(WiFiDirectPage, MenusFollowTheState) {
  Begin();
  TFrameAdvancedWiFiDirect* p = Page();
  using V = std::vector<std::string>;
  struct { BOOL media; TFrameAdvancedWiFiDirect::TMyMenuLayout layout; V items; } cases[] = {
      {0, TFrameAdvancedWiFiDirect::menuInitial, V{"Scan", "Disconnect", "Enable autonomous GO", "-", "Manage Profile"}},
      {0, TFrameAdvancedWiFiDirect::menuAutonomousGO, V{"Scan", "Disconnect", "Diable autonomous GO", "-", "Manage Profile"}},
      {0, TFrameAdvancedWiFiDirect::menuInGroup, V{"Scan", "Disconnect", "-", "Manage Profile"}},
      {0, TFrameAdvancedWiFiDirect::menuNotInGroup, V{"Scan", "Enable autonomous GO", "-", "Manage Profile"}},
      {1, TFrameAdvancedWiFiDirect::menuInGroup, V{"Scan", "Disconnect", "-", "Media Sharing", "Manage Profile"}},
  };
  for (auto& c : cases) {
    p->m_bMediaServerInstalled = c.media;
    p->BuildMyPopupMenu(c.layout);
    EXPECT_EQ(Items(p->MyPopupMenu), c.items) << c.layout;
  }
  p->m_bMediaServerInstalled = 0;
  // The own information picks the layout: in a group by the status bit or the member count.
  struct { uint8_t status; int members; V items; } shown[] = {
      {0, 0, V{"Scan", "Enable autonomous GO", "-", "Manage Profile"}},
      {ENTRYSTATUS_INGROUP, 0, V{"Scan", "Disconnect", "-", "Manage Profile"}},
      {0, 2, V{"Scan", "Disconnect", "-", "Manage Profile"}},
  };
  for (auto& c : shown) {
    p->MyDeviceData.EntryStatus = c.status;
    p->m_nNumOfMyGroup = c.members;
    p->ShowMyInfo();
    EXPECT_EQ(Items(p->MyPopupMenu), c.items) << (int)c.status << "/" << c.members;
  }
  EXPECT_EQ(Items(p->DevicePopupMenu), V{"Connect"});
  VOWLAPI.bSupportAdvanceSettings = 1;
  p->BuildDevicePopupMenu();
  EXPECT_EQ(Items(p->DevicePopupMenu), (V{"Connect", "Provision"}));
}

TEST_F(WiFiDirectPage, ScanFindsThePeersAndItsItemRestsForFiveSeconds) {
  Begin();
  EnableAs("Desk");
  ClearLog();
  Page()->OnScan(nullptr);
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=2)"));
  EXPECT_EQ(Items(Page()->MyPopupMenu)[0], "Scan (off)");
  Page()->ShowMyInfo();  // a rebuilt menu keeps it disabled
  EXPECT_EQ(Items(Page()->MyPopupMenu)[0], "Scan (off)");
  Tick(1500);
  // The library's discovery reached the page through the status channel.
  EXPECT_TRUE(DebugSaw("Wi-Fi Direct event 2"));
  Tick(3500);
  EXPECT_EQ(Items(Page()->MyPopupMenu)[0], "Scan");
  EXPECT_EQ(Page()->m_bScanDisabled, 0);
}

TEST_F(WiFiDirectPage, AutonomousGroupOwnerStartsThroughTheWizardAndStops) {
  Begin();
  EnableAs("Desk");
  // Cancelled: nothing is sent and the menu keeps its Enable item.
  AnswerWizard([](TFormWiFiDirectSetting* w) { w->BtnWiFiDirectCancelClick(nullptr); });
  ClearLog();
  Page()->OnAutonomousGO(nullptr);
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  EXPECT_EQ(Page()->m_bEnableAutonomousGO, 0);

  AnswerWizard([](TFormWiFiDirectSetting* w) {
    EXPECT_EQ(w->pCurFrame, w->FrameWiFiDirectSettingAutonomousGO);
    EXPECT_EQ(w->FrameWiFiDirectSettingAutonomousGO->editlPreshedKey->GetText().size(), 8u);
    w->BtnWiFiDirectNextClick(nullptr);  // the hidden advanced page is passed through
    EXPECT_EQ(w->pCurFrame, w->FrameWiFiDirectSettingSaveProfile);
    w->BtnWiFiDirectNextClick(nullptr);
  });
  Page()->OnAutonomousGO(nullptr);
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=3)"));
  EXPECT_TRUE(CallsOf("VOWL_WriteActiveWifiDirectWpseProfileName").empty());
  const WIFIDIRECT_WPSE_PROFILE& rec = Wizard()->m_data_WIFIDIRECT_WPSE_Profile;
  EXPECT_EQ(rec.GoIntentIdx, 16u);
  EXPECT_EQ(rec.KeyLength, 8u);
  EXPECT_EQ(rec.ulListenChannel, 0u);
  EXPECT_EQ(std::string(rec.ProfileName), "");
  EXPECT_EQ(WifiDirectName(rec.MyDeviceName.chString, rec.MyDeviceName.ulStringLen), "Desk");  // the wizard's name
  EXPECT_EQ(Page()->m_bEnableAutonomousGO, 1);
  EXPECT_EQ(Items(Page()->MyPopupMenu),
            (std::vector<std::string>{"Scan", "Disconnect", "Diable autonomous GO", "-", "Manage Profile"}));
  Tick(1000);
  NDIS_802_11_SSID ssid{};
  Export<int (*)(NDIS_802_11_SSID*)>("VOWL_ReadWiFiDirectGOssid")(&ssid);
  EXPECT_EQ(std::string((char*)ssid.Ssid, ssid.SsidLength), Page()->m_strMySSID);
  EXPECT_EQ(Page()->m_strMySSID.substr(0, 7), "DIRECT-");
  // The phone, taken into the running group through a connect page that proposed an SSID of
  // its own: the page goes on showing the group's.
  const std::string running = Page()->m_strMySSID;
  ASSERT_EQ(Page()->lblSSID->GetText(), running);
  Page()->OnScan(nullptr);
  Tick(1500);
  WIFIDIRECT_WPSE_PROFILE& next = Wizard()->m_data_WIFIDIRECT_WPSE_Profile;
  memset(&next, 0, sizeof next);
  Wizard()->m_enumActionTpye = ACTION_GET_CONNECT_REQUEST;
  next.nNumOfDeviceName = next.nNumOfMacAddr = 1;
  memcpy(next.DeviceNameList[0], "Phone", 5);
  const uint8_t phone[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x01};
  memcpy(next.MacAddrList[0], phone, 6);
  next.WpsMethod = WIFI_DIRECT_WPSE_PBC_MODE;
  next.SSID.SsidLength = 17;
  memcpy(next.SSID.Ssid, "DIRECT-zz-Another", 17);
  Wizard()->SetWifiDirectWpseConfig();
  EXPECT_EQ(Page()->m_bOK, 1);
  EXPECT_EQ(Page()->lblSSID->GetText(), running);
  Tick(5000);  // the phone joins; the Scan item rests its five seconds
  EXPECT_EQ(Page()->lblSSID->GetText(), running);

  ClearLog();
  Page()->OnAutonomousGO(nullptr);  // now it stops the group
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=6)"));
  EXPECT_EQ(Page()->m_bEnableAutonomousGO, 0);
  EXPECT_EQ(Items(Page()->MyPopupMenu),
            (std::vector<std::string>{"Scan", "Disconnect", "Enable autonomous GO", "-", "Manage Profile"}));
  Export<int (*)(NDIS_802_11_SSID*)>("VOWL_ReadWiFiDirectGOssid")(&ssid);
  EXPECT_EQ(ssid.SsidLength, 0u);
}

TEST_F(WiFiDirectPage, ConnectIgnoresPeersThatCannotBeJoined) {
  Begin();
  EnableAs("Desk");
  VclTest::OnModal("TFormWiFiDirectSetting", [](TForm*) { ADD_FAILURE() << "no wizard expected"; });
  struct { BOOL toMe; int rule; uint8_t status; int myRule; int members; } cases[] = {
      {1, 2, 0, 2, 0},  // already connected to this device
      {0, 1, 0, 1, 0},  // an owner while this device owns a group
      {0, 1, 0, 2, 2},  // an owner while this device is in a group
      {0, 3, 0, 2, 0},  // a member of another device's group
      {0, 2, 1, 2, 0},  // its status bit 0
  };
  for (auto& c : cases) {
    ClearLog();
    Page()->m_SeleteDeviceEntry = _DEVICE_ENTRY{};
    Page()->m_SeleteDeviceEntry.bConnectToMe = c.toMe;
    Page()->m_SeleteDeviceEntry.nRule = c.rule;
    Page()->m_SeleteDeviceEntry.EntryStatus = c.status;
    Page()->MyDeviceData.nRule = c.myRule;
    Page()->m_nNumOfMyGroup = c.members;
    Page()->OnConnectDevice(nullptr);
    EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty()) << c.rule;
  }
}

TEST_F(WiFiDirectPage, AClientInvitesAPeerAfterConfirmationWithItsNameAsGiven) {
  Begin();
  EnableAs("Desk");
  _DEVICE_ENTRY& peer = Page()->m_SeleteDeviceEntry;
  peer = _DEVICE_ENTRY{};
  peer.nRule = 2;
  PutWifiDirectName(peer.chDeviceName, &peer.ulStringLen, "Cam%sera");
  Page()->MyDeviceData.nRule = 2;
  Page()->m_nNumOfMyGroup = 2;
  AnswerMessage(false);
  ClearLog();
  Page()->OnConnectDevice(nullptr);
  EXPECT_EQ(shownMessage_, "Invite Cam%sera?");
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  AnswerMessage(true);
  Page()->OnConnectDevice(nullptr);
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=3)"));
  // The library is in no group here: it refuses, and the user hears it.
  EXPECT_EQ(shownMessage_, "The wireless adapter refused to invite Cam%sera into the group.");
}

// A command the library refuses is told, and nothing waits for what will not come: no
// progress box, no autonomous-GO menu.
TEST_F(WiFiDirectPage, ARefusedCommandIsToldAndNothingWaitsForIt) {
  Begin();
  EnableAs("Desk");
  Page()->OnScan(nullptr);
  Tick(5000);
  _DEVICE_ENTRY& peer = Page()->m_SeleteDeviceEntry;
  peer = _DEVICE_ENTRY{};
  peer.nRule = 2;
  PutWifiDirectName(peer.chDeviceName, &peer.ulStringLen, "Phone");
  const BYTE mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x01};
  memcpy(peer.MacAddr, mac, 6);
  peer.ConfigMethod = 0x0080;
  sim.FailExport("VOWL_SetWifiDirectWpseConfig", 0);
  const auto finish = [](TFormWiFiDirectSetting* w) {
    for (int i = 0; i < 3 && w->GetVisible(); ++i) w->BtnWiFiDirectNextClick(nullptr);
  };
  struct {
    const char* what;
    std::function<void()> command;
    const char* told;
  } cases[] = {
      {"scan", [&] { Page()->OnScan(nullptr); }, "The wireless adapter refused to search for Wi-Fi Direct devices."},
      {"connect", [&] { AnswerWizard(finish); Page()->OnConnectDevice(nullptr); },
       "The wireless adapter refused to connect to Phone."},
      {"autonomous GO", [&] { AnswerWizard(finish); Page()->OnAutonomousGO(nullptr); },
       "The wireless adapter refused to start the group."},
      {"provision", [&] { Page()->OnProvision(nullptr); }, "The wireless adapter refused to provision Phone."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    shownMessage_.clear();
    Page()->m_bOK = 0;
    AnswerMessage(true);
    c.command();
    EXPECT_EQ(shownMessage_, c.told);
    EXPECT_EQ(Page()->m_bOK, 0);
    EXPECT_FALSE(Page()->TimerShowProgressBar->GetEnabled());
    EXPECT_EQ(Page()->m_bEnableAutonomousGO, 0);
    const std::vector<std::string> items = Items(Page()->MyPopupMenu);
    EXPECT_NE(std::find(items.begin(), items.end(), "Enable autonomous GO"), items.end());
    Tick(5000);
  }
}

TEST_F(WiFiDirectPage, ConnectingRunsTheWizardWithThePeerAndShowsTheProgress) {
  Begin();
  EnableAs("Desk");
  Page()->OnScan(nullptr);
  Tick(1500);
  _DEVICE_ENTRY& peer = Page()->m_SeleteDeviceEntry;
  peer = _DEVICE_ENTRY{};
  peer.nRule = 2;
  PutWifiDirectName(peer.chDeviceName, &peer.ulStringLen, "Phone");
  const BYTE mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x01};
  memcpy(peer.MacAddr, mac, 6);
  peer.ConfigMethod = 0x0080;
  Texts().STR_WIFIDIRECT_CONNECT_WAIT = "Connecting";
  AnswerWizard([](TFormWiFiDirectSetting* w) {
    // The peer offers push button only.
    EXPECT_TRUE(w->FrameWiFiDirectSettingWPS->rBtnPBC->GetChecked());
    EXPECT_FALSE(w->FrameWiFiDirectSettingWPS->rBtnPIN_RegSpec->GetEnabled());
    w->BtnWiFiDirectNextClick(nullptr);
    w->BtnWiFiDirectNextClick(nullptr);
  });
  ClearLog();
  Page()->OnConnectDevice(nullptr);
  EXPECT_TRUE(Logged("VOWL_WriteActiveWifiDirectWpseProfileName()"));
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=3)"));
  const WIFIDIRECT_WPSE_PROFILE& rec = Wizard()->m_data_WIFIDIRECT_WPSE_Profile;
  EXPECT_EQ(rec.nNumOfDeviceName, 1u);
  EXPECT_EQ(std::string(rec.DeviceNameList[0], 5), "Phone");
  EXPECT_EQ(memcmp(rec.MacAddrList[0], mac, 6), 0);
  EXPECT_EQ(rec.WpsMethod, WIFI_DIRECT_WPSE_PBC_MODE);
  EXPECT_EQ(rec.GoIntentIdx, 7u);  // the driver's default intent
  EXPECT_EQ(Page()->m_bOK, 1);
  EXPECT_EQ(Page()->m_strProgressMsg, "Connecting");
  // The library negotiates: the phone's intent is lower, this device owns the group.
  Tick(2000);
  EXPECT_TRUE(DebugSaw("Wi-Fi Direct event 3"));
}

}  // namespace
