// The Wi-Fi Direct profiles window against the simulated library, on the virtual clock: the
// scenario's stored profiles listed, one activated (the driver applies it) and deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "ProgressMsgForm.h"
#include "WiFiDirectProfileForm.h"
#include "vcl_test.h"
#include "wifidirect_fixture.h"

namespace fs = std::filesystem;

namespace {

class WiFiDirectProfiles : public WiFiDirectTest {
 protected:
  void TearDown() override {
    WiFiDirectTest::TearDown();
    FormProgressMsg = nullptr;  // destroyed with the windows, where a test made one
  }
  // The page on, and the library holding the scenario's two profiles, "Lounge" active.
  void BeginWithProfiles(const std::string& extra = "") {
    Begin();
    sim.LoadScenarioText((Scenario(1) +
                          "[World]\nWiFiDirectActiveProfile=Lounge\n"
                          "[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0080\n"
                          "[WiFiDirectProfile0]\nName=Lounge\nSSID=DIRECT-Lo-Group\nPeerName=Phone\n"
                          "PeerMAC=02:11:22:33:44:01\nIntent=3\n"
                          "[WiFiDirectProfile1]\nName=Own group\nSSID=DIRECT-Ow-Desk\nKey=secret-phrase\nIntent=16\n" + extra)
                             .c_str());
    fs::remove(fs::path(dir_) / "state" / "vowlapi.state");
    ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 2);
    CUISTR& t = Texts();
    t.STR_NOSELECTEDITEM = "Select one";
    t.STR_DELCURRENTPROF = "Delete the active one?";
    t.STR_WIFIDIRECT_CONNECT_WAIT = "Connecting";
    EnableAs("Desk");
    ASSERT_EQ(Page()->m_bEnableWiFiDirect, 1);
    Page()->OnManageProfile(nullptr);
    ASSERT_TRUE(Form()->GetVisible());
    ClearLog();
  }

  TFormWiFiDirectProfile* Form() { return FormWiFiDirectProfile; }
  TListItems* Rows() { return Form()->lvProfileList->GetItems(); }
  // Each row as "image|name|SSID".
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int i = 0; i < Rows()->GetCount(); ++i) {
      TListItem* r = Rows()->GetItem(i);
      out.push_back(std::to_string(r->GetImageIndex()) + "|" + r->GetSubItems()->Get(0) + "|" +
                    r->GetSubItems()->Get(1));
    }
    return out;
  }
  std::string ActiveName() {
    char name[128] = {};
    Export<int (*)(char*)>("VOWL_ReadActiveWifiDirectWpseProfileName")(name);
    return name;
  }
};

using V = std::vector<std::string>;

TEST_F(WiFiDirectProfiles, ActivatedProfileIsAppliedAndDeletedAfterTheQuestion) {
  BeginWithProfiles();
  EXPECT_EQ(Shown(), (V{"1|Lounge|DIRECT-Lo-Group", "-1|Own group|DIRECT-Ow-Desk"}));
  EXPECT_EQ(Form()->lvProfileList->GetSelected(), Rows()->GetItem(0));
  EXPECT_EQ(Form()->lblProfileName->GetText(), "Lounge");
  EXPECT_EQ(Form()->lblSSID->GetText(), "DIRECT-Lo-Group");
  EXPECT_TRUE(Form()->BtnProfileActivate->GetEnabled());
  EXPECT_FALSE(Form()->BtnProfileAdd->GetVisible());

  // The autonomous group of "Own group" is applied; it comes up a second later.
  Rows()->GetItem(1)->SetSelected(true);
  EXPECT_EQ(Form()->lblProfileName->GetText(), "Own group");
  Form()->BtnProfileActivateClick(nullptr);
  EXPECT_EQ(ActiveName(), "Own group");
  ASSERT_EQ(CallsOf("VOWL_SetWifiDirectWpseConfig").size(), 1u);
  EXPECT_EQ(Wizard()->m_data_WIFIDIRECT_WPSE_Profile.GoIntentIdx, 16u);
  EXPECT_EQ(std::string(Wizard()->m_data_WIFIDIRECT_WPSE_Profile.Key, 13), "secret-phrase");
  EXPECT_EQ(Shown(), (V{"-1|Lounge|DIRECT-Lo-Group", "1|Own group|DIRECT-Ow-Desk"}));
  EXPECT_EQ(Page()->m_strProgressMsg, "") << "no progress box for an own group";
  Tick(1000);
  NDIS_802_11_SSID ssid{};
  Export<int (*)(NDIS_802_11_SSID*)>("VOWL_ReadWiFiDirectGOssid")(&ssid);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ssid.Ssid), ssid.SsidLength), "DIRECT-Ow-Desk");
  Tick(3000);  // the status check: no station link, so the mark stays "not confirmed"
  EXPECT_EQ(Shown()[1], "1|Own group|DIRECT-Ow-Desk");

  // Details open the wizard on the selected profile.
  std::string detail;
  int32_t action = 0;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    detail = w->m_strProfileName;
    action = w->m_enumActionTpye;
    w->SysBtnCloseClick(nullptr);
  });
  Form()->BtnProfileDetailClick(nullptr);
  EXPECT_EQ(detail, "Own group");
  EXPECT_EQ(action, ACTION_Profile_DETAIL);

  // Deleting the active profile asks first; Cancel keeps it.
  AnswerMessage(false);
  Form()->BtnProfileDeleteClick(nullptr);
  EXPECT_EQ(shownMessage_, "Delete the active one?");
  EXPECT_TRUE(CallsOf("VOWL_DeleteWifiDirectWpseProfile").empty());
  AnswerMessage(true);
  Form()->BtnProfileDeleteClick(nullptr);
  EXPECT_TRUE(Logged("VOWL_DeleteWifiDirectWpseProfile(Own group)"));
  EXPECT_EQ(Shown(), (V{"-1|Lounge|DIRECT-Lo-Group"}));
  EXPECT_EQ(ActiveName(), "");
  EXPECT_EQ(Form()->lvProfileList->GetSelected(), Rows()->GetItem(0)) << "the last row is selected";

  // The last one goes without a question; the window is left empty.
  Form()->BtnProfileDeleteClick(nullptr);
  EXPECT_EQ(Rows()->GetCount(), 0);
  EXPECT_EQ(Form()->m_pProfileList.size(), 0u);
  for (TControl* c : std::initializer_list<TControl*>{Form()->BtnProfileDelete, Form()->BtnProfileDetail,
                                                      Form()->BtnProfileActivate})
    EXPECT_FALSE(c->GetEnabled()) << c->GetName();
  for (TLabel* l : {Form()->lblProfileName, Form()->lblSSID, Form()->lblAuthentication, Form()->lblEncryption})
    EXPECT_EQ(l->GetText(), "") << l->GetName();
}

TEST_F(WiFiDirectProfiles, InConcurrentModeTheMarkFollowsTheHostedNetworksPeers) {
  BeginWithProfiles("[Station0]\nMAC=02:55:66:77:88:01\nJoinMs=0\nLeaveMs=13500\n");
  SetOpMode(OP_MODE_STA_WIFI_DIRECT);
  EXTAP_CONFIG c{};
  c.SSID.SsidLength = 4;
  memcpy(c.SSID.Ssid, "Soft", 4);
  c.KeyLength = 8;
  memcpy(c.Key, "12345678", 8);
  c.dwMaxClients = 5;
  ASSERT_EQ(Export<int (*)(EXTAP_CONFIG)>("VOWL_HostedNetworkSetup")(c), 1);
  // Without ActiveProfileIcon on a newer system the marks stay as the list was loaded.
  VOWLAPI.bActiveProfileIcon = 0;
  Tick(3000);
  EXPECT_EQ(Shown()[0], "1|Lounge|DIRECT-Lo-Group");
  VOWLAPI.bActiveProfileIcon = 1;
  for (int i = 0; i < 3; ++i) {
    Tick(3000);
    EXPECT_EQ(Shown()[0], "0|Lounge|DIRECT-Lo-Group") << "tick " << i;
  }
  Tick(3000);  // the peer has left
  EXPECT_EQ(Shown()[0], "1|Lounge|DIRECT-Lo-Group");
  EXPECT_EQ(Shown()[1], "-1|Own group|DIRECT-Ow-Desk");
  VOWLAPI.bActiveProfileIcon = 0;
}

TEST_F(WiFiDirectProfiles, ConnectionProfileShowsTheProgressBox) {
  BeginWithProfiles();
  Page()->OnScan(nullptr);
  Tick(1500);  // the peer is found
  ClearLog();
  Form()->BtnProfileActivateClick(nullptr);  // "Lounge", the selected row
  ASSERT_EQ(CallsOf("VOWL_SetWifiDirectWpseConfig").size(), 1u);
  EXPECT_EQ(Page()->m_strProgressMsg, "Connecting") << "the progress box of a connection";
  EXPECT_EQ(ActiveName(), "Lounge");
}

// A progress box held back follows its own connection from its start: a profile's connection
// whose box waits (the settings window is open) keeps it when another connection's success is
// told meanwhile, and the box opens once nothing holds it.
TEST_F(WiFiDirectProfiles, AHeldBackBoxFollowsItsOwnConnection) {
  BeginWithProfiles();
  Application->CreateForm(FormProgressMsg);
  int boxes = 0;
  VclTest::OnModal("TFormProgressMsg", [&](TForm* f) {
    ++boxes;
    f->Close();
  });
  Page()->OnScan(nullptr);
  Tick(1500);  // the phone is found
  Wizard()->Show();  // the settings window holds the box back
  Form()->BtnProfileActivateClick(nullptr);  // "Lounge": the phone
  ASSERT_TRUE(Page()->TimerShowProgressBar->GetEnabled());
  // Another device's connection succeeds (its marker) while the phone's box waits.
  WIFIDIRECT_STATUS success;
  memset(&success, 0, sizeof success);
  success.WifiDirectStatus = 22;
  Export<void (*)(const WIFIDIRECT_STATUS*)>("SIM_QueueWifiDirectStatus")(&success);
  for (int i = 0; i < 5000 && Page()->m_WiFiDirectStatus.WifiDirectStatus != 22; ++i) {
    Pump();
    std::this_thread::yield();
  }
  ASSERT_EQ(Page()->m_WiFiDirectStatus.WifiDirectStatus, 22);
  Wizard()->Close();
  Tick(1000);
  EXPECT_EQ(boxes, 1) << "the phone's box was dropped for another connection's success";
  VclTest::OnModal("TFormProgressMsg", nullptr);
}

TEST_F(WiFiDirectProfiles, ProfileThatCannotBeReadIsNotApplied) {
  BeginWithProfiles();
  // Gone behind the window's back: the row is still listed.
  char name[128] = "Own group";
  ASSERT_EQ(Export<int (*)(const char*)>("VOWL_DeleteWifiDirectWpseProfile")(name), 1);
  Rows()->GetItem(1)->SetSelected(true);
  EXPECT_EQ(Form()->lblSSID->GetText(), "") << "nothing read, nothing shown";
  ClearLog();
  Form()->BtnProfileActivateClick(nullptr);
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty()) << "no zero record applied";
  EXPECT_TRUE(CallsOf("VOWL_WriteActiveWifiDirectWpseProfileName").empty());
  EXPECT_EQ(ActiveName(), "Lounge");
  EXPECT_TRUE(DebugSaw("cannot be read"));
}

TEST_F(WiFiDirectProfiles, CommandsWithoutASelectionSaySo) {
  BeginWithProfiles();
  char name[128] = "Own group";
  Export<int (*)(const char*)>("VOWL_DeleteWifiDirectWpseProfile")(name);
  Form()->ReloadProfileList();
  ASSERT_EQ(Rows()->GetCount(), 1);
  Rows()->GetItem(0)->SetSelected(false);
  ASSERT_EQ(Form()->lvProfileList->GetSelected(), nullptr);
  ClearLog();
  for (auto click : {&TFormWiFiDirectProfile::BtnProfileDeleteClick, &TFormWiFiDirectProfile::BtnProfileDetailClick,
                     &TFormWiFiDirectProfile::BtnProfileActivateClick}) {
    shownMessage_.clear();
    AnswerMessage(true);
    (Form()->*click)(nullptr);
    EXPECT_EQ(shownMessage_, "Select one");
  }
  EXPECT_TRUE(CallsOf("VOWL_DeleteWifiDirectWpseProfile").empty());
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  // Switching Wi-Fi Direct off closes the window.
  AnswerMessage(true);
  EXPECT_TRUE(Form()->TimerProfile->GetEnabled());
  Page()->ImgWiFiDirectOnDblClick(nullptr);
  EXPECT_FALSE(Form()->GetVisible());
  EXPECT_FALSE(Form()->TimerProfile->GetEnabled()) << "no status checks while closed";
}

}  // namespace
