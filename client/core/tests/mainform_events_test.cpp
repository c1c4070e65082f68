// The driver callback's codes and the main window's messages, each with its effect.
#include <cstring>

#include "AdvancedForm.h"
#include "InvalidIdPwdForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileEditForm.h"
#include "SiteSurveyForm.h"
#include "mainform_fixture.h"

namespace {

class EventsTest : public MainFormTest {
 protected:
  void Fire(ULONG code, const void* data = nullptr, ULONG size = 0) {
    sim.FireCallback(code, data, size);
    Pump();
  }
  std::string Out() {
    char out[257] = {0};
    sim.GetCallbackOut(reinterpret_cast<BYTE*>(out), 256);
    return std::string(out, strnlen(out, 256));
  }
  void Send(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    PostMessageA(FormMain->GetHandle(), msg, w, l);
    Application->ProcessMessages();
  }
  void SetProfile(const WLANPROFILE& p) { FormMain->CopyProfileData(FormMain->m_pProfData, &p); }
};

}  // namespace

TEST_F(EventsTest, IdentityFailuresDisassociateAndAskAgain) {
  struct Case {
    ULONG code;
    bool rotate;
    int rejected;  // -1: nothing happens
  };
  CreateWindows();
  for (Case c : {Case{16, false, 1}, Case{17, false, 0}, Case{272, false, 1}, Case{16, true, -1}}) {
    SCOPED_TRACE(c.code);
    WLANPROFILE p = MakeProfile("Corp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    p.CCX2Control.RotateProfile = c.rotate;
    SetProfile(p);
    FormMain->m_bReConnect = 1;
    std::string shown;
    int32_t asked = 3;  // what the dialog answers
    VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
      shown = static_cast<TFormInvalidIdPwd*>(f)->m_pProfile->strProfileName;
      asked = static_cast<TFormInvalidIdPwd*>(f)->m_nVerdict;
      f->SetModalResult(mrOk);
    });
    ClearLog();
    Fire(c.code);
    if (c.rejected < 0) {
      EXPECT_TRUE(CallsOf("VOWL_Disassociate").empty());
      EXPECT_EQ(FormInvalidIdPwd->m_nVerdict, 3);
      EXPECT_EQ(shown, "");
      continue;
    }
    EXPECT_TRUE(Logged("VOWL_Disassociate()"));
    EXPECT_TRUE(Logged("VOWL_SetSSID(" + std::string(32, '\x10') + ")"));
    EXPECT_EQ(asked, c.rejected);
    EXPECT_EQ(FormInvalidIdPwd->m_nVerdict, 3) << "the rejection's state outlived its dialog";
    EXPECT_EQ(FormMain->m_bReConnect, 0);
    EXPECT_EQ(shown, "Corp");  // the dialog got a copy of the profile
  }
}

TEST_F(EventsTest, PasswordChangeRequest) {
  CreateWindows();
  WLANPROFILE p = MakeProfile("Corp");
  strcpy(p.chID, "carol");
  strcpy(p.chPassword, "old-pass");
  SetProfile(p);
  VclTest::OnModal("TFormPeapIdPwd", [](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_EQ(prompt->editTunnelID->GetText(), "carol");
    prompt->editTunnelPassword->SetText("new-pass");
    prompt->BtnOK->OnClick(prompt->BtnOK);
  });
  ClearLog();
  Fire(RS_CBS_CHANGE_PASSWORD_REQUEST);
  // The library gets the password stored before the answer, terminated.
  EXPECT_EQ(Out(), "old-pass");
  EXPECT_STREQ(FormMain->m_pProfData->chPassword, "new-pass");
  EXPECT_EQ(FormMain->m_bReConnect, 1);
  EXPECT_FALSE(CallsOf("VOWL_WriteIDnPasswd").empty());

  // Cancelled: nothing changes.
  VclTest::OnModal("TFormPeapIdPwd", [](TForm* f) {
    f->Close();  // the close box
  });
  ClearLog();
  Send(MSG_CHANGE_PASSWORD);
  EXPECT_TRUE(CallsOf("VOWL_WriteIDnPasswd").empty());
  EXPECT_STREQ(FormMain->m_pProfData->chPassword, "new-pass");
  EXPECT_EQ(FormMain->m_bReConnect, 0);

  // A password filling its whole field: the library gets those 128 characters, terminated,
  // and nothing of the field that follows.
  memset(p.chPassword, 'x', sizeof(p.chPassword));
  strcpy(p.chServerName, "radius.example");
  SetProfile(p);
  Fire(RS_CBS_CHANGE_PASSWORD_REQUEST);
  EXPECT_EQ(Out(), std::string(128, 'x'));
}

// The server asks again while the prompt is open: the request is handled by the open prompt,
// whose answer reaches the library; nothing is handed over before the user answers, and the
// stored password stays until then (it was once answered at once with an empty password).
TEST_F(EventsTest, APasswordChangeRequestWhileThePromptIsOpenTakesItsAnswer) {
  CreateWindows();
  WLANPROFILE p = MakeProfile("Corp");
  strcpy(p.chID, "carol");
  strcpy(p.chPassword, "old-pass");
  SetProfile(p);
  int prompts = 0;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    ++prompts;
    Fire(RS_CBS_CHANGE_PASSWORD_REQUEST);  // the server asks again
    EXPECT_EQ(Out(), "old-pass");
    EXPECT_TRUE(CallsOf("VOWL_WriteIDnPasswd").empty()) << "answered before the user did";
    EXPECT_STREQ(FormMain->m_pProfData->chPassword, "old-pass");
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_EQ(prompt->editTunnelID->GetText(), "carol");
    prompt->editTunnelPassword->SetText("new-pass");
    prompt->BtnOK->OnClick(prompt->BtnOK);
  });
  ClearLog();
  Fire(RS_CBS_CHANGE_PASSWORD_REQUEST);
  EXPECT_EQ(prompts, 1);
  const auto answers = CallsOf("VOWL_WriteIDnPasswd");
  EXPECT_FALSE(answers.empty());
  for (const std::string& a : answers) EXPECT_NE(a.find("<hidden, 8 bytes>"), std::string::npos) << a;
  EXPECT_STREQ(FormMain->m_pProfData->chPassword, "new-pass");
  EXPECT_EQ(FormMain->m_bReConnect, 1);
}

// A server of the scenario asks for a new password while the client connects: the prompt
// opens with the identity, the typed password reaches the library and the link comes up (the
// library makes the change only with the account's current password, which the callback
// wrote into the request's buffer).
TEST_F(EventsTest, AnExpiredPasswordIsChangedThroughThePrompt) {
  const std::string world = Scenario(1) +
                            "[Network1]\nSSID=Corp\nBSSID=00:1C:F0:10:00:02\nChannel=6\nSecurity=WPA2\n"
                            "Identity=carol\nPassword=old-pass\nPasswordExpired=1\n";
  ASSERT_EQ(sim.LoadScenarioText(world.c_str()), 1);
  CreateWindows();
  WLANPROFILE p = MakeProfile("Corp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
  p.SSID.SsidLength = 4;
  memcpy(p.SSID.Ssid, "Corp", 4);
  strcpy(p.chID, "carol");
  strcpy(p.chPassword, "old-pass");
  SetProfile(p);
  std::string shownId;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    shownId = prompt->editTunnelID->GetText();
    prompt->editTunnelPassword->SetText("new-pass");
    prompt->BtnOK->OnClick(prompt->BtnOK);
  });
  ClearLog();
  Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  VoClock_Advance(2000);  // the server's answer
  Pump();
  EXPECT_EQ(shownId, "carol");
  EXPECT_STREQ(FormMain->m_pProfData->chPassword, "new-pass");
  EXPECT_TRUE(Logged("VOWL_WriteIDnPasswd(, <hidden, 8 bytes>)"));
  WLAN_STATUS st;
  memset(&st, 0, sizeof st);
  WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
  Export<int (*)(WLAN_STATUS*, WLAN_STATUS_QUERY)>("VOWL_QueryWLANStatus")(&st, q);
  EXPECT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(st.ssid), st.ssidLength), "Corp");
}

TEST_F(EventsTest, PacTextsStayWithinTheirBuffers) {
  CreateWindows();
  // An authority identity filling all 128 bytes keeps a terminator.
  const std::string aid(128, 'A');
  Fire(RS_CBS_FAST_PAC_AID_INFO, aid.data(), 128);
  EXPECT_EQ(strnlen(G_szPacAid, sizeof(G_szPacAid)), 127u);

  // A loaded PAC text longer than the buffer: 255 characters and the terminator.
  WLANPROFILE p = MakeProfile("Fast");
  p.bBssid = 1;
  strcpy(p.chID, "bob");
  SetProfile(p);
  sim.SetPacLoadText(std::string(300, 'P').c_str());
  ClearLog();
  Fire(RS_CBS_FAST_LOAD_PAC);
  EXPECT_TRUE(Logged("VOWL_FastPacLoad(256, bob, 1)"));
  EXPECT_EQ(Out(), std::string(255, 'P'));
  EXPECT_EQ(strnlen(G_szPacInfo, sizeof(G_szPacInfo)), 255u);

  // Saving a PAC hands both texts over.
  const std::string pac(1040, '\x01');
  ClearLog();
  Fire(RS_CBS_FAST_SAVE_PAC, pac.data(), 1040);
  EXPECT_TRUE(Logged("VOWL_FastPacSave(pac=<hidden, 1040 bytes>, info=" + std::string(255, 'P') +
                     ", aid=" + std::string(127, 'A') + ")"));
}

TEST_F(EventsTest, CodesForwardedToOtherWindows) {
  CreateWindows();
  const uint32_t on = 1;
  Fire(RS_CCX_DIAG_PROFILE, &on, 4);
  EXPECT_TRUE(DebugSaw("TFormProfile::SetOidFromReg(0)"));
  Fire(201);
  EXPECT_TRUE(DebugSaw("TFormProfileEdit::OnWpsEapStatus(201)"));

  // Media connect: the status query on the library's thread, then the access point's
  // address for the profile editor (zero while not associated).
  memset(FormProfileEdit->m_ConnectedBssid, 0xFF, 6);
  ClearLog();
  Fire(RS_CBS_AU_STATUS_MEDIA_CONNECT);
  EXPECT_TRUE(Logged("VOWL_QueryWLANStatus(0,1,0,0,0)"));
  EXPECT_TRUE(Logged("VOWL_OIDQueryInfo(0x0D010101, 6)"));
  const BYTE zero[6] = {0};
  EXPECT_EQ(memcmp(FormProfileEdit->m_ConnectedBssid, zero, 6), 0);

  // Log-only codes change nothing.
  ClearLog();
  for (ULONG code : {3u, 4u, 5u, 30u, 32u, 100u}) Fire(code);
  EXPECT_EQ(Calls(), std::vector<std::string>({"(callback 3)", "(callback 4)", "(callback 5)", "(callback 30)",
                                               "(callback 32)", "(callback 100)"}));
}

TEST_F(EventsTest, RadioMessages) {
  CreateWindows();
  for (int lock : {0, 1}) {
    SCOPED_TRACE(lock);
    FormMain->StopTimers();
    FormMain->m_bSessionLock = lock;
    Send(MSG_TURN_ON_RADIO);
    EXPECT_EQ(FormMain->TimerReconnect->GetEnabled(), lock == 0);
    EXPECT_TRUE(FormMain->TimerRescan->GetEnabled());
    EXPECT_EQ(FormMain->TimerRescan->GetInterval(), 12000u);
    EXPECT_TRUE(FormMain->ImgRadioOn->GetVisible());
    EXPECT_FALSE(FormMain->ImgRadioOff->GetVisible());
  }
  FormMain->m_bSessionLock = 0;

  // Radio off with Wi-Fi Direct on: the advanced window leaves for its wireless page.
  Export<PFN_VOWL_WriteWifiDirectFlag>("VOWL_WriteWifiDirectFlag")(TRUE);
  FormAdvanced->TabBtnWiFiDirect->SetEnabled(true);
  FormMain->m_bHideAPButton = 0;
  ClearLog();
  Send(MSG_TURN_OFF_RADIO);
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_FALSE(FormAdvanced->TabBtnWiFiDirect->GetEnabled());
  EXPECT_EQ(FormAdvanced->pCurFrame, FormAdvanced->FrameAdvancedWireless);
  EXPECT_TRUE(Logged("VOWL_DisableDhcpServer()"));
  EXPECT_EQ(FormMain->m_bHideAPButton, 1);

  // Below OS code 12 only the pictures change.
  sim.SetOSCode(11);
  FormMain->m_bHideAPButton = 0;
  Send(MSG_TURN_ON_RADIO);
  ClearLog();
  Send(MSG_TURN_OFF_RADIO);
  EXPECT_TRUE(FormMain->ImgRadioOff->GetVisible());
  EXPECT_EQ(FormMain->m_bHideAPButton, 0);
  EXPECT_TRUE(CallsOf("VOWL_ReadWifiDirectFlag").empty());

  FormMain->StopTimers();
  Send(MSG_INTERFACE_ARRIVAL);
  EXPECT_TRUE(FormMain->TimerReconnect->GetEnabled());
  EXPECT_EQ(FormMain->TimerReconnect->GetInterval(), 4000u);
}

TEST_F(EventsTest, WindowMessages) {
  CreateWindows();
  Send(MSG_ENABLE_MAIN, 0);
  EXPECT_FALSE(FormMain->GetEnabled());
  Send(MSG_ENABLE_MAIN, 1);
  EXPECT_TRUE(FormMain->GetEnabled());
  EXPECT_TRUE(FormMain->GetVisible());

  // The site survey's prepared connection.
  static NDIS_802_11_SSID ssid;
  ssid.SsidLength = 11;
  memcpy(ssid.Ssid, "CorvaneOpen", 11);
  FormSiteSurvey->m_ActionItem = {actionTypeSSID, &ssid};
  FormMain->m_bReConnect = 0;
  ClearLog();
  Send(MSG_CONNECT_SELECTION);
  EXPECT_EQ(FormMain->m_bReConnect, 1);
  EXPECT_TRUE(Logged("VOWL_WriteRegValue(CurProfile, 1, 0 bytes)"));
  EXPECT_TRUE(Logged("VOWL_SetSSID(CorvaneOpen)"));

  // Exit from outside: only from OS code 12 on.
  for (int os : {11, 12}) {
    SCOPED_TRACE(os);
    sim.SetOSCode(os);
    ClearLog();
    Send(MSG_TRAY_EXIT);
    EXPECT_EQ(Logged("VOWL_WlanDeleteAllWindowsProfiles()"), os >= 12);
    EXPECT_EQ(Application->GetTerminated(), os >= 12);
  }
}

TEST_F(EventsTest, TrayDoubleClickOpensOnlyWithAnAdapter) {
  for (int adapters : {0, 1}) {
    SCOPED_TRACE(adapters);
    TearDown();
    SetUp();
    sim.LoadScenarioText(Scenario(adapters).c_str());
    CreateWindows();
    FormMain->Hide();
    Send(WM_VO_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(FormMain->GetVisible(), adapters == 1);
  }
}

TEST_F(EventsTest, SuspendAndResume) {
  CreateWindows();
  ClearLog();
  Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
  EXPECT_TRUE(Logged("VOWL_Release()"));

  struct Case {
    bool ready;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.ready);
    FormMain->StopTimers();
    FormMain->TimerRescan->SetEnabled(false);
    FormMain->TimerScanTable->SetEnabled(false);
    if (!c.ready) sim.FailExport("VOWL_QueryInitState", 0);
    const ULONGLONG before = VoClock_Now();
    Send(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
    EXPECT_GE(VoClock_Now() - before, 5000u);
    EXPECT_TRUE(FormMain->TimerCheckCard->GetEnabled());
    EXPECT_TRUE(FormMain->TimerRadioStatus->GetEnabled());
    EXPECT_EQ(FormMain->TimerRescan->GetEnabled(), c.ready);
    EXPECT_EQ(FormMain->TimerCheckInitAfterResume->GetEnabled(), !c.ready);
  }
}
