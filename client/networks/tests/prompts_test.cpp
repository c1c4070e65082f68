// The 802.1X credential prompts: a network that rejects a wrong password asks the user
// again and joins with the answer; a silent server gives the time-out notice; empty fields
// are refused; the tunnel prompt's texts by method and its fields cut to the library's.
#include <cstring>
#include <string>

#include "survey_fixture.h"
#include "timers_window_fixture.h"

namespace {

const char kCorpWorld[] =
    "[Network0]\nSSID=LabCorp\nBSSID=00:1C:F0:20:00:03\nChannel=11\nSignal=-50\nSecurity=WPA2\n"
    "Identity=alice\nPassword=secret\n"
    "[Network1]\nSSID=LabSilent\nBSSID=00:1C:F0:20:00:04\nChannel=6\nSignal=-50\nSecurity=WPA2\n"
    "Identity=alice\nPassword=secret\nEapSilent=1\n";

class PromptTest : public MainWindowTest {
 protected:
  void StartCorp() {
    Start(12);
    sim.LoadScenarioText(WithNetworks(Scenario(1, 12), kCorpWorld).c_str());
    VoClock_Advance(4000);
    Pump();
    CUISTR& t = Texts();
    t.STR_INVALID_IDPW = "Invalid identity or password";
    t.STR_PEAP_TIMEOUT = "PEAP timed out";
    t.STR_TTLS_TIMEOUT = "TTLS timed out";
    t.STR_INPUT_IDENTITY = "Please enter the identity";
    t.STR_INPUT_PASSWORD = "Please enter the password";
    t.STR_PEAP_ONE_TIME = "PEAP one-time password";
    t.STR_ENTER_NEW_PASSWORD = "Enter a new password";
    ClearLog();
  }
  static WLANPROFILE Corp(const char* ssid, const char* password, ULONG method = 0) {
    WLANPROFILE p = MakeProfile("Corp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    p.SSID.SsidLength = static_cast<ULONG>(strlen(ssid));
    memcpy(p.SSID.Ssid, ssid, p.SSID.SsidLength);
    p.b8021X = 1;
    p.enumAuthenProtocol = method;
    p.nPasswordMode = 1;  // stored credentials: no prompt before the connection
    strcpy(p.chID, "alice");
    strcpy(p.chPassword, password);
    return p;
  }
  bool Connected() {
    WLAN_STATUS st;
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    Export<int (*)(WLAN_STATUS*, WLAN_STATUS_QUERY)>("VOWL_QueryWLANStatus")(&st, q);
    return st.status == VoStatus_Connected;
  }
  TFormInvalidIdPwd* P() { return FormInvalidIdPwd; }
};

}  // namespace

// The network rejects the wrong password (callback 16): the prompt names the adapter and
// the profile, refuses an empty password, and OK joins with the new credentials.
TEST_F(PromptTest, RejectedPasswordIsAskedAgainAndJoins) {
  StartCorp();
  int shown = 0;
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm*) {
    ++shown;
    EXPECT_EQ(P()->lblCardName->GetText(), "Corvane Adapter 0");
    EXPECT_EQ(P()->lblMessage->GetText(), "Invalid identity or password");
    EXPECT_TRUE(P()->editTunnelID->GetVisible());
    EXPECT_TRUE(P()->editTunnelPassword->GetVisible());
    EXPECT_EQ(P()->editTunnelPassword->GetPasswordChar(), '*');
    EXPECT_EQ(P()->editTunnelID->GetText(), "");
    P()->editTunnelID->SetText("alice");
    P()->BtnOK->Click();  // no password yet
    EXPECT_TRUE(MessageShown("Please enter the password"));
    EXPECT_EQ(P()->GetModalResult(), mrNone);
    EXPECT_TRUE(CallsOf("VOWL_WriteIDnPasswd").empty());
    P()->editTunnelPassword->SetText("secret");
    P()->BtnOK->Click();
  });
  WLANPROFILE p = Corp("LabCorp", "guess");
  FormMain->InsertAction({actionTypeProfile, &p});
  VoClock_Advance(2500);
  Pump();
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(P()->GetModalResult(), mrOk);
  EXPECT_EQ(CallsOf("VOWL_WriteIDnPasswd"), (std::vector<std::string>{"VOWL_WriteIDnPasswd(alice, <hidden, 6 bytes>)"}));
  EXPECT_STREQ(P()->m_pProfile->chPassword, "secret");
  EXPECT_EQ(FormMain->m_bReConnect, 1);
  VoClock_Advance(2500);
  Pump();
  EXPECT_TRUE(Connected());
}

// A server that never answers (callback 17): a notice for the profile's method, no fields;
// OK tries again with the profile unchanged and writes no credentials.
TEST_F(PromptTest, TimeOutGivesANotice) {
  StartCorp();
  int shown = 0;
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm*) {
    ++shown;
    EXPECT_EQ(P()->lblMessage->GetText(), "PEAP timed out");
    EXPECT_FALSE(P()->editTunnelID->GetVisible());
    EXPECT_FALSE(P()->editTunnelPassword->GetVisible());
    P()->BtnOK->Click();
  });
  WLANPROFILE p = Corp("LabSilent", "secret");
  FormMain->InsertAction({actionTypeProfile, &p});
  ClearLog();
  VoClock_Advance(2500);
  Pump();
  ASSERT_EQ(shown, 1);
  EXPECT_TRUE(CallsOf("VOWL_WriteIDnPasswd").empty());
  ASSERT_FALSE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile").back().find("ssid=LabSilent"), std::string::npos);
}

// The rules of the invalid-credentials prompt by method and cause, shown directly.
TEST_F(PromptTest, InvalidPromptRules) {
  StartCorp();
  struct Case {
    const char* what;
    int rejected;
    ULONG method;
    const char* id;
    const char* password;
    bool passwordRow;
    bool accepted;
    const char* refusal;
  };
  const Case cases[] = {
      {"TLS asks for the identity only", 1, 1, "alice", "", false, true, nullptr},
      {"PEAP with an empty password", 1, 0, "alice", "", true, false, "Please enter the password"},
      {"empty identity", 1, 2, "", "pw", true, false, "Please enter the identity"},
      {"TTLS time-out", 0, 2, "", "", false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WLANPROFILE asked;
    memset(&asked, 0, sizeof(WLANPROFILE));
    asked.enumAuthenProtocol = c.method;
    debug_.clear();
    ClearLog();
    VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
      EXPECT_EQ(P()->editTunnelPassword->GetVisible(), c.passwordRow);
      P()->editTunnelID->SetText(c.id);
      P()->editTunnelPassword->SetText(c.password);
      P()->BtnOK->Click();
      if (c.refusal) {
        EXPECT_TRUE(MessageShown(c.refusal));
        EXPECT_EQ(f->GetModalResult(), mrNone);
        f->Close();
      }
    });
    P()->Ask(asked, c.rejected);
    EXPECT_EQ(CallsOf("VOWL_SetWLANProfile").size(), c.accepted ? 1u : 0u);
    if (c.rejected == 0) { EXPECT_EQ(P()->lblMessage->GetText(), "TTLS timed out"); }
  }
}

// The tunnel prompt: texts by method, the identity kept for a password change, the
// identity mode that keeps the profile's identity, and fields cut to 127 bytes without
// splitting a character.
TEST_F(PromptTest, TunnelPrompt) {
  StartCorp();
  TFormPeapIdPwd* t = FormPeapIdPwd;
  t->m_pProfile->enumAuthenProtocol = 5;  // LEAP: a new password
  t->m_strIdentity = "carol";
  t->m_strPassword = "";
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    EXPECT_EQ(f->GetText(), "Enter a new password");
    EXPECT_FALSE(t->editTunnelID->GetEnabled());
    EXPECT_EQ(t->editTunnelID->GetText(), "carol");
    t->BtnOK->Click();  // no password
    EXPECT_TRUE(MessageShown("Please enter the password"));
    f->Close();
  });
  EXPECT_EQ(t->ShowModal(), mrCancel);

  // PEAP one-time password with the identity mode that keeps the profile's identity.
  memset(t->m_pProfile, 0, sizeof(WLANPROFILE));
  strcpy(t->m_pProfile->chID, "stored");
  t->m_pProfile->nIDModeIndex = 1;
  std::string clef;
  for (int i = 0; i < 100; ++i) clef += "\xF0\x9D\x84\x9E";  // 100 characters of 4 bytes
  ClearLog();
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    EXPECT_EQ(f->GetText(), "PEAP one-time password");
    EXPECT_TRUE(t->editTunnelID->GetEnabled());
    t->editTunnelID->SetText("dave");
    t->editTunnelPassword->SetText(clef);
    t->BtnOK->Click();
  });
  EXPECT_EQ(t->ShowModal(), mrOk);
  EXPECT_STREQ(t->m_pProfile->chID, "stored");
  EXPECT_EQ(std::string(t->m_pProfile->chPassword), clef.substr(0, 124));  // 31 whole characters
  EXPECT_EQ(CallsOf("VOWL_WriteIDnPasswd"), (std::vector<std::string>{"VOWL_WriteIDnPasswd(dave, <hidden, 124 bytes>)"}));
  EXPECT_EQ(CallsOf("VOWL_ReadSSOStatus").size(), 1u);
  EXPECT_EQ(t->m_strIdentity, "dave");
}
