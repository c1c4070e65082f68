// The connection action queue: merging, when it runs, its own copies of the records, the
// driver calls of each action and the one-time-password prompt.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ClientCommon.h"
#include "InvalidIdPwdForm.h"
#include "MessageBoxForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileForm.h"
#include "ResourceForm.h"
#include "SiteSurveyForm.h"
#include "mainform_fixture.h"

namespace {

// "0" for a rescan, "1:name" for a profile, "2:ssid" for an SSID action, "3" for a BSSID.
std::vector<std::string> Describe(const std::deque<VoQueuedAction>& queue) {
  std::vector<std::string> out;
  for (const auto& a : queue) {
    std::string d = std::to_string(a.item.type);
    if (a.record && a.item.type == actionTypeProfile)
      d += ":" + std::string(reinterpret_cast<const WLANPROFILE*>(a.record->data())->strProfileName);
    if (a.record && a.item.type == actionTypeSSID) {
      const auto* s = reinterpret_cast<const NDIS_802_11_SSID*>(a.record->data());
      d += ":" + std::string(reinterpret_cast<const char*>(s->Ssid), s->SsidLength);
    }
    out.push_back(d);
  }
  return out;
}

NDIS_802_11_SSID MakeSsid(const char* text) {
  NDIS_802_11_SSID s;
  memset(&s, 0, sizeof(s));
  s.SsidLength = static_cast<ULONG>(strlen(text));
  memcpy(s.Ssid, text, s.SsidLength);
  return s;
}

class QueueTest : public MainFormTest {
 protected:
  // Holds the queue: while the prompt is on screen InsertAction only merges.
  void Hold(bool on) { on ? FormPeapIdPwd->Show() : FormPeapIdPwd->Hide(); }
  // Inserts "0", "1:name" or "2:ssid" (the records live only during the call).
  int Insert(const std::string& what) {
    if (what == "0") return FormMain->InsertRescanAction();
    if (what[0] == '1') {
      WLANPROFILE p = MakeProfile(what.substr(2).c_str());
      return FormMain->InsertAction({actionTypeProfile, &p});
    }
    NDIS_802_11_SSID s = MakeSsid(what.substr(2).c_str());
    return FormMain->InsertAction({actionTypeSSID, &s});
  }
  // The library keeps the scenario's profiles as its stored ones (a fresh state).
  void LoadFresh(const std::string& world) {
    ASSERT_EQ(sim.LoadScenarioText(world.c_str()), 1);
    std::filesystem::remove(std::filesystem::path(dir_) / "state" / "vowlapi.state");
    ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 2);
  }
  // A PEAP profile whose inner method asks for a one-time password at each connection.
  static WLANPROFILE OneTimePasswordProfile() {
    WLANPROFILE p = MakeProfile("Peap", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    p.enumAuthenProtocol = VOWL_EAP_PEAP;
    p.enumTunnel = 6;
    return p;
  }
  // The prompt's texts as the program ships them.
  static const CUISTR& PromptTexts() {
    CUISTR& t = FormResource->UI_Str;
    t.STR_PEAP_ONE_TIME = "PEAP: one-time password";
    t.STR_EAP_FAST_ONE_TIME = "EAP-FAST: one-time password";
    t.STR_ENTER_NEW_PASSWORD = "Enter a new password";
    t.STR_ENTER_NEW_PASSWORD_DESCRIPTION = "Your password has expired. Enter a new one.";
    return t;
  }
};

}  // namespace

TEST_F(QueueTest, MergesNewActionsWithTheWaitingOnes) {
  struct Case {
    std::vector<std::string> waiting;
    std::string added;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{}, "1:A", {"1:A"}},
      {{"0", "1:A"}, "1:B", {"0", "1:B"}},
      {{"0", "2:X", "0"}, "0", {"2:X", "0"}},
      {{"1:A", "2:X", "0"}, "1:C", {"1:C", "2:X", "0"}},
      {{"2:X"}, "2:Y", {"2:X", "2:Y"}},
      {{"0", "1:A", "2:X"}, "2:X", {"0", "1:A", "2:X", "2:X"}},
  };
  CreateWindows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    Hold(true);
    for (const auto& w : c.waiting) Insert(w);
    EXPECT_EQ(Insert(c.added), 0);
    EXPECT_EQ(Describe(FormMain->ActionQueue()), c.expected);
    // Drain for the next case.
    Hold(false);
    FormMain->ActionExec();
    EXPECT_TRUE(FormMain->ActionQueue().empty());
  }
}

TEST_F(QueueTest, DecidesWhetherToRunNow) {
  CreateWindows();
  ClearLog();
  // Empty queue and a profile: applied at once, the retry timer armed.
  EXPECT_EQ(Insert("1:Home"), 1);
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("name=Home"), std::string::npos);
  EXPECT_STREQ(FormMain->m_pProfData->strProfileName, "Home");
  EXPECT_TRUE(FormMain->TimerRetryOn->GetEnabled());
  EXPECT_EQ(FormMain->TimerRetryOn->GetInterval(), 45000u);

  // A rescan heading a longer queue holds no activation: the queue runs.
  Hold(true);
  Insert("0");
  Insert("1:A");
  Hold(false);
  ClearLog();
  EXPECT_EQ(Insert("1:B"), 1);
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("name=B"), std::string::npos);

  // [rescan, SSID, rescan] and a rescan: [SSID, rescan] runs.
  Hold(true);
  Insert("0");
  Insert("2:X");
  Insert("0");
  Hold(false);
  ClearLog();
  EXPECT_EQ(Insert("0"), 1);
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_TRUE(Logged("VOWL_SetSSID(X)"));
  EXPECT_FALSE(CallsOf("VOWL_SiteSurveyScan").empty());

  // A token-card profile followed by a rescan runs too.
  Hold(true);
  WLANPROFILE token = MakeProfile("Token", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
  token.enumTunnel = 6;
  FormMain->InsertAction({actionTypeProfile, &token});
  Insert("0");
  Hold(false);
  ClearLog();
  EXPECT_EQ(Insert("0"), 1);
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
}

TEST_F(QueueTest, KeepsItsOwnCopyOfEveryRecord) {
  CreateWindows();
  Hold(true);
  {
    WLANPROFILE p = MakeProfile("Kept");
    NDIS_802_11_SSID s = MakeSsid("Named");
    BYTE bssid[6] = {0x00, 0x1C, 0xF0, 0x10, 0x00, 0x01};
    FormMain->InsertAction({actionTypeProfile, &p});
    FormMain->InsertAction({actionTypeSSID, &s});
    FormMain->InsertAction({actionTypeBSSID, bssid});
    // The senders' records change (or end) before the actions run.
    memset(&p, 0x5A, sizeof(p));
    memset(&s, 0x5A, sizeof(s));
    memset(bssid, 0x5A, sizeof(bssid));
  }
  Hold(false);
  ClearLog();
  FormMain->ActionExec();
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("name=Kept"), std::string::npos);
  EXPECT_TRUE(Logged("VOWL_SetSSID(Named)"));
  EXPECT_TRUE(Logged("VOWL_SetBSSID(00:1C:F0:10:00:01)"));
}

TEST_F(QueueTest, CcxSettingsFollowTheReadResult) {
  struct Case {
    int readResult;  // what VOWL_ReadCCX2Cont answers
    bool ssidApplies, bssidApplies;
  };
  CreateWindows();
  for (Case c : {Case{1, true, true}, Case{2, true, false}, Case{0, false, false}}) {
    SCOPED_TRACE(c.readResult);
    if (c.readResult != 1) sim.FailExport("VOWL_ReadCCX2Cont", c.readResult);
    ClearLog();
    Insert("2:X");
    EXPECT_EQ(!CallsOf("VOWL_SetCCXInfo").empty(), c.ssidApplies);
    ClearLog();
    BYTE bssid[6] = {0, 1, 2, 3, 4, 5};
    FormMain->InsertAction({actionTypeBSSID, bssid});
    EXPECT_EQ(!CallsOf("VOWL_SetCCXInfo").empty(), c.bssidApplies);
  }
}

TEST_F(QueueTest, ProtectedCiphersBecomePlainWithTheMfpBitOnOlderSystems) {
  struct Case {
    ULONG enc, applied;
    const char* ccx;
  };
  sim.LoadScenarioText(Scenario(1, 9).c_str());
  CreateWindows();
  for (Case c : {Case{11, 6, "0x04000000"}, Case{10, 4, "0x04000000"}, Case{6, 6, "0x00000000"}}) {
    SCOPED_TRACE(c.enc);
    ClearLog();
    WLANPROFILE p = MakeProfile("Mfp", Ndis802_11AuthModeWPA2PSK, c.enc);
    FormMain->InsertAction({actionTypeProfile, &p});
    ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
    EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("enc=" + std::to_string(c.applied)), std::string::npos);
    EXPECT_TRUE(Logged(std::string("VOWL_WriteRegValue(CCX2Control, 4, ") + c.ccx + ")"));
  }
}

TEST_F(QueueTest, RadioOffDropsProfileActions) {
  CreateWindows();
  Export<PFN_VOWL_SetAndWriteRadioState>("VOWL_SetAndWriteRadioState")(FALSE);
  ClearLog();
  EXPECT_EQ(Insert("1:Off"), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"VOWL_ReadRadioStatus()"}));
  EXPECT_TRUE(FormMain->ActionQueue().empty());
}

TEST_F(QueueTest, OneTimePasswordPrompt) {
  sim.LoadScenarioText(Scenario(1, 9).c_str());
  CreateWindows();
  WLANPROFILE peap = OneTimePasswordProfile();
  strcpy(peap.chID, "alice");
  const std::string longPassword(200, 'p');

  // OK: the identity is offered, the entered password is applied (cut to its field).  The
  // prompt opens from the message loop, after the queue's run has returned: an empty password
  // is told over it at once, and a rescan asked for meanwhile waits behind the profile.
  Application->CreateForm(FormMessageBox);
  FormResource->UI_Str.STR_INPUT_PASSWORD = "Enter the password";
  std::vector<std::string> boxes;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    boxes.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage + (FormPeapIdPwd->GetVisible() ? " over the prompt" : ""));
    f->SetModalResult(mrOk);
  });
  bool runOpen = true;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    runOpen = InBoxFreeSection();
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_EQ(prompt->editTunnelID->GetText(), "alice");
    EXPECT_EQ(prompt->editTunnelPassword->GetText(), "");
    prompt->BtnOK->OnClick(prompt->BtnOK);
    EXPECT_EQ(Insert("0"), 0);
    EXPECT_EQ(Describe(FormMain->ActionQueue()), (std::vector<std::string>{"1:Peap", "0"}));
    prompt->editTunnelPassword->SetText(longPassword);
    prompt->BtnOK->OnClick(prompt->BtnOK);
  });
  ClearLog();
  EXPECT_EQ(FormMain->InsertAction({actionTypeProfile, &peap}), 1);
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_TRUE(FormMain->ActionWaitsForAnswer());
  Pump();
  EXPECT_FALSE(runOpen) << "the prompt opened inside the queue's run";
  EXPECT_EQ(boxes, std::vector<std::string>{"Enter the password over the prompt"});
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_EQ(CallsOf("VOWL_StopAuth").size(), 1u);
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("password=<hidden, 127 bytes>"), std::string::npos);
  EXPECT_EQ(std::string(FormMain->m_pProfData->chPassword), longPassword.substr(0, 127));
  EXPECT_EQ(FormMain->m_bReConnect, 1);

  // Cancel (once the first attempt has ended: while it is under way the profile's activation
  // asks nothing): the action is dropped, nothing is applied.
  VoClock_Advance(2500);
  Pump();
  VclTest::OnModal("TFormPeapIdPwd", [](TForm* f) {
    f->Close();  // the close box
  });
  ClearLog();
  FormMain->InsertAction({actionTypeProfile, &peap});
  Pump();
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_EQ(FormMain->m_bReConnect, 0);

}

// What a credential prompt shows when it opens.
struct PromptSeen {
  std::string caption, identity, password;
  bool identityEditable = false;
};
PromptSeen Seen(TFormPeapIdPwd* prompt) {
  return {prompt->GetText(), prompt->editTunnelID->GetText(), prompt->editTunnelPassword->GetText(),
          prompt->editTunnelID->GetEnabled()};
}
void Answer(TFormPeapIdPwd* prompt, const std::string& password) {
  prompt->editTunnelPassword->SetText(password);
  prompt->BtnOK->OnClick(prompt->BtnOK);
}

// The server asks for a new password, and while its prompt is open a connection asks for its
// one-time password: the connection's prompt waits until the change has been answered, and
// opens for itself (its texts, its identity, an empty password); the change's answer alone
// reaches the library as the new password.
TEST_F(QueueTest, AConnectionsPromptAfterAPasswordChangeIsFilledForItself) {
  sim.LoadScenarioText(Scenario(1, 9).c_str());
  CreateWindows();
  const CUISTR& t = PromptTexts();
  WLANPROFILE corp = MakeProfile("Corp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
  strcpy(corp.chID, "carol");
  strcpy(corp.chPassword, "old-pass");
  FormMain->CopyProfileData(FormMain->m_pProfData, &corp);
  WLANPROFILE peap = OneTimePasswordProfile();
  strcpy(peap.chID, "alice");
  std::vector<PromptSeen> seen;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    seen.push_back(Seen(prompt));
    if (seen.size() == 1) {
      // The user activates the one-time profile meanwhile.
      EXPECT_EQ(FormMain->InsertAction({actionTypeProfile, &peap}), 0);
      Pump();
      EXPECT_EQ(seen.size(), 1u) << "a second prompt opened over the first";
      EXPECT_EQ(Describe(FormMain->ActionQueue()), std::vector<std::string>{"1:Peap"});
      Answer(prompt, "new-pass");
    } else {
      Answer(prompt, "otp-42");
    }
  });
  PostMessageA(FormMain->GetHandle(), MSG_CHANGE_PASSWORD, 0, 0);
  ClearLog();
  Pump();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, t.STR_ENTER_NEW_PASSWORD);
  EXPECT_EQ(seen[0].identity, "carol");
  EXPECT_FALSE(seen[0].identityEditable);
  EXPECT_EQ(seen[1].caption, t.STR_PEAP_ONE_TIME);
  EXPECT_EQ(seen[1].identity, "alice");
  EXPECT_EQ(seen[1].password, "") << "the connection's prompt opened with another question's answer";
  EXPECT_TRUE(seen[1].identityEditable);
  // The new password with the identity kept; the one-time password as the connection's
  // credentials, then applied with the profile.
  EXPECT_EQ(CallsOf("VOWL_WriteIDnPasswd"),
            (std::vector<std::string>{"VOWL_WriteIDnPasswd(carol, <hidden, 8 bytes>)",
                                      "VOWL_WriteIDnPasswd(, <hidden, 8 bytes>)",
                                      "VOWL_WriteIDnPasswd(alice, <hidden, 6 bytes>)"}));
  EXPECT_FALSE(FormMain->ActionWaitsForAnswer());
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("password=<hidden, 6 bytes>"), std::string::npos);
  EXPECT_STREQ(FormMain->m_pProfData->chPassword, "otp-42");
}

// The one-time prompt is open when the server of the attempt under way asks for a new
// password: the change is asked as a change once the one-time prompt has been answered, only
// its answer becomes the account's password, and the action that waited keeps the link the
// change brought up (one connection).
TEST_F(QueueTest, APasswordChangeAskedWhileTheOneTimePromptIsOpenIsAskedAfterIt) {
  const std::string world = Scenario(1, 9) +
                            "[Network1]\nSSID=Corp\nBSSID=00:1C:F0:10:00:02\nChannel=6\nSecurity=WPA2\n"
                            "EapMethod=PEAP\nIdentity=alice\nPassword=old-pass\nPasswordExpired=1\n";
  ASSERT_EQ(sim.LoadScenarioText(world.c_str()), 1);
  CreateWindows();
  const CUISTR& t = PromptTexts();
  WLANPROFILE p = OneTimePasswordProfile();
  strcpy(p.strProfileName, "Corp");
  p.SSID.SsidLength = 4;
  memcpy(p.SSID.Ssid, "Corp", 4);
  strcpy(p.chID, "alice");
  strcpy(p.chPassword, "old-pass");
  // An attempt with the stored password is under way (the program's, with the profile as it
  // was stored before it asked for one-time passwords).
  WLANPROFILE stored = p;
  stored.enumTunnel = 0;
  FormMain->InsertAction({actionTypeProfile, &stored});
  Pump();
  std::vector<PromptSeen> seen;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    seen.push_back(Seen(prompt));
    if (seen.size() == 1) {
      VoClock_Advance(2000);  // the server's answer: a new password
      Pump();
      EXPECT_TRUE(FormMain->PasswordChangeAsked());
      EXPECT_EQ(seen.size(), 1u) << "the change was asked over the one-time prompt";
      EXPECT_TRUE(CallsOf("VOWL_WriteIDnPasswd").empty());
      Answer(prompt, "otp-42");
      EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty()) << "the attempt that waits for the change was ended";
    } else {
      Answer(prompt, "new-pass");
    }
  });
  ClearLog();
  EXPECT_EQ(FormMain->InsertAction({actionTypeProfile, &p}), 1);
  Pump();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, t.STR_PEAP_ONE_TIME);
  EXPECT_EQ(seen[1].caption, t.STR_ENTER_NEW_PASSWORD);
  EXPECT_EQ(seen[1].identity, "alice");
  EXPECT_EQ(seen[1].password, "");
  EXPECT_FALSE(seen[1].identityEditable);
  EXPECT_EQ(FormPeapIdPwd->lblDescription->GetText(), t.STR_ENTER_NEW_PASSWORD_DESCRIPTION);
  const auto answers = CallsOf("VOWL_WriteIDnPasswd");
  EXPECT_EQ(std::count(answers.begin(), answers.end(), "VOWL_WriteIDnPasswd(, <hidden, 8 bytes>)"), 1);
  EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                          [](const std::string& a) { return a.rfind("VOWL_WriteIDnPasswd(, ", 0) == 0; }),
            1)
      << "only the change's answer is a new password";
  // One connection: up with the new password, and not applied again.
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_FALSE(FormMain->ActionWaitsForAnswer());
  EXPECT_EQ(QueryLinkStatus({1}).status, (ULONG)VoStatus_Connected);
  // The account's password is the change's answer, not the one-time password.
  VclTest::OnModal("TFormInvalidIdPwd", [](TForm* f) { f->SetModalResult(mrOk); });
  strcpy(p.chPassword, "otp-42");
  p.nPasswordMode = 1;
  Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  VoClock_Advance(2000);
  Pump();
  EXPECT_NE(QueryLinkStatus({1}).status, (ULONG)VoStatus_Connected);
  strcpy(p.chPassword, "new-pass");
  Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  VoClock_Advance(2000);
  Pump();
  EXPECT_EQ(QueryLinkStatus({1}).status, (ULONG)VoStatus_Connected);
}

// EAP-FAST with one-time passwords and single sign-on that prompts: the activation asks one
// question (the one-time one, which takes what the sign-on would ask again), and its answer is
// the one applied.
TEST_F(QueueTest, EapFastWithSingleSignOnAndOneTimePasswordsAsksOnce) {
  sim.LoadScenarioText(Scenario(1, 9).c_str());
  CreateWindows();
  Export<void (*)(ULONG, const char*)>("SIM_SetSSOStatus")(1, "2");
  WLANPROFILE fast = OneTimePasswordProfile();
  fast.enumAuthenProtocol = VOWL_EAP_FAST;
  strcpy(fast.chID, "alice");
  const std::vector<std::string> expected{"otp-1"};
  std::vector<std::string> asked;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    asked.push_back("otp-" + std::to_string(asked.size() + 1));
    Answer(static_cast<TFormPeapIdPwd*>(f), asked.back());
  });
  ClearLog();
  FormMain->InsertAction({actionTypeProfile, &fast});
  Pump();
  EXPECT_EQ(asked, expected);
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_EQ(CallsOf("VOWL_StopAuth").size(), 1u);
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("password=<hidden, 5 bytes>"), std::string::npos);
  EXPECT_STREQ(FormMain->m_pProfData->chPassword, expected.back().c_str());
}

// An action that throws (here its prompt) ends the run: it leaves the queue, no box-free
// section stays open, and the next action runs at once.
TEST_F(QueueTest, AnActionThatThrowsLeavesTheQueueRunnable) {
  sim.LoadScenarioText(Scenario(1, 9).c_str());
  CreateWindows();
  WLANPROFILE peap = OneTimePasswordProfile();
  VclTest::OnModal("TFormPeapIdPwd", [](TForm*) { throw Exception("the prompt failed"); });
  ClearLog();
  FormMain->InsertAction({actionTypeProfile, &peap});
  EXPECT_THROW(Application->ProcessMessages(), Exception);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_FALSE(FormMain->ActionWaitsForAnswer());
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_FALSE(InBoxFreeSection());
  EXPECT_EQ(Insert("1:Home"), 1);
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("name=Home"), std::string::npos);
}

namespace {

// The network the adapter is linked to ("" when none).
std::string Linked() {
  const WLAN_STATUS st = QueryLinkStatus({1, 1});
  return st.status == VoStatus_Connected ? std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength) : "";
}

// Activates the named profile from the profile list.
void ActivateFromTheList(const std::string& name) {
  FormProfile->RefreshProfileList();
  TListItems* rows = FormProfile->lvProfileList->GetItems();
  for (int i = 0; i < rows->GetCount(); ++i)
    if (static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(i)->GetData())->strName == name)
      rows->GetItem(i)->SetSelected(true);
  FormProfile->BtnProfileActivateClick(nullptr);
}

}  // namespace

// ExpOTP's attempt is under way when the user activates PeapOTP, and ExpiredNet's server asks
// for a new password while PeapOTP's prompt is open; the user cancels that prompt.  The
// change is asked for carol's account (the link that asked), the server takes it, and the
// profile shown active, in the list and in the library, is the link's, not the dropped one.
TEST_F(QueueTest, ACancelledPromptLeavesTheLinksProfileActiveAndTheChangeGoesToItsAccount) {
  ASSERT_NO_FATAL_FAILURE(LoadFresh(CredentialsWorld("ExpOTP")));
  CreateWindows();
  const CUISTR& t = PromptTexts();
  std::vector<PromptSeen> seen;
  bool changeWaited = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    seen.push_back(Seen(prompt));
    if (seen.size() == 1) {
      Answer(prompt, "old-pass");
    } else if (seen.size() == 2) {
      VoClock_Advance(2500);  // ExpiredNet's server asks for a new password
      Pump();
      changeWaited = FormMain->PasswordChangeAsked();
      prompt->SetModalResult(mrCancel);
    } else {
      Answer(prompt, "new-pass");
    }
  });
  FormProfile->SetOidFromReg(FALSE);  // the active ExpOTP is applied
  Pump();
  ASSERT_EQ(seen.size(), 1u);
  ActivateFromTheList("PeapOTP");
  Pump();
  VoClock_Advance(2500);
  Pump();
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_TRUE(changeWaited);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].identity, "alice");
  EXPECT_EQ(seen[2].caption, t.STR_ENTER_NEW_PASSWORD);
  EXPECT_EQ(seen[2].identity, "carol") << "the change was asked for another account";
  const WLAN_STATUS st = QueryLinkStatus({1, 1});
  EXPECT_EQ(st.status, (ULONG)VoStatus_Connected) << "the server refused the change";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength), "ExpiredNet");
  EXPECT_FALSE(FormInvalidIdPwd->GetVisible());
  EXPECT_EQ(ActiveName(), "ExpOTP");
  EXPECT_EQ(ListedActive(), "ExpOTP");
  EXPECT_STREQ(FormMain->m_pProfData->strProfileName, "ExpOTP");
}

// CorvaneHome's link stands when the user activates PeapOTP and cancels its prompt: the link
// stays, and so does CorvaneHome as the active profile, in the list and in the library.
TEST_F(QueueTest, ACancelledPromptLeavesTheStandingLinksProfileActive) {
  ASSERT_NO_FATAL_FAILURE(LoadFresh(CredentialsWorld("CorvaneHome")));
  CreateWindows();
  VoClock_Advance(3000);  // the start applies CorvaneHome
  Pump();
  ASSERT_EQ(QueryLinkStatus({1}).status, (ULONG)VoStatus_Connected);
  int asked = 0;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    ++asked;
    f->SetModalResult(mrCancel);
  });
  ClearLog();
  ActivateFromTheList("PeapOTP");
  Pump();
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty());
  EXPECT_EQ(ActiveName(), "CorvaneHome");
  EXPECT_EQ(ListedActive(), "CorvaneHome");
  EXPECT_STREQ(FormMain->m_pProfData->strProfileName, "CorvaneHome");
  const WLAN_STATUS st = QueryLinkStatus({1, 1});
  EXPECT_EQ(st.status, (ULONG)VoStatus_Connected);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength), "CorvaneHome");
}

// PeapOTP's wrong answer is refused while FastOTP's prompt is open: the dialog names
// PeapOTP and its answer brings PeapNet up.  The attempt the dialog's answer starts is the
// only one that goes out unasked: a later activation of another profile asks, and cancelled
// it leaves PeapOTP, whose link stands, the active profile; PeapOTP activated again while its
// link stands asks nothing and keeps that link.
TEST_F(QueueTest, ARejectionIsAnsweredForItsLinkAndEveryLaterActivationAsks) {
  ASSERT_NO_FATAL_FAILURE(LoadFresh(CredentialsWorld("CorvaneHome")));
  CreateWindows();
  VoClock_Advance(3000);  // the start applies CorvaneHome
  Pump();
  std::vector<std::string> asked, boxNamed;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    asked.push_back(prompt->editTunnelID->GetText());
    if (asked.size() == 1) {
      Answer(prompt, "wrong-otp");
      return;
    }
    if (asked.size() == 2) {
      VoClock_Advance(2500);  // PeapNet's server refuses the answer
      Pump();
    }
    prompt->SetModalResult(mrCancel);
  });
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    auto* box = static_cast<TFormInvalidIdPwd*>(f);
    boxNamed.push_back(box->lblProfileName->GetText());
    box->editTunnelID->SetText("alice");
    box->editTunnelPassword->SetText("token123");
    box->BtnOK->Click();
    if (f->GetModalResult() == mrNone) f->SetModalResult(mrCancel);
  });
  ActivateFromTheList("PeapOTP");
  Pump();
  ActivateFromTheList("FastOTP");
  Pump();
  VoClock_Advance(2500);
  Pump();
  EXPECT_EQ(boxNamed, std::vector<std::string>{"PeapOTP"});
  ASSERT_EQ(Linked(), "PeapNet");
  EXPECT_EQ(ActiveName(), "PeapOTP");
  EXPECT_EQ(ListedActive(), "PeapOTP") << "the list names the profile whose prompt was cancelled";
  ClearLog();
  ActivateFromTheList("PeapOTP");
  Pump();
  ActivateFromTheList("FastOTP");
  Pump();
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"alice", "bob", "bob"}));
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty()) << "an activation went out unasked";
  EXPECT_EQ(Linked(), "PeapNet");
  EXPECT_EQ(ActiveName(), "PeapOTP");
  EXPECT_EQ(ListedActive(), "PeapOTP");
}

// The library's verdict on an attempt that another hand-over replaced before the verdict was
// handled is old news: the attempt under way is left alone and nothing is asked.
TEST_F(QueueTest, AVerdictOnAReplacedAttemptAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(LoadFresh(CredentialsWorld("CorvaneHome")));
  CreateWindows();
  VoClock_Advance(3000);
  Pump();
  ASSERT_EQ(Linked(), "CorvaneHome");
  bool asked = false;
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    asked = true;
    f->SetModalResult(mrCancel);
  });
  WLANPROFILE home = *FormMain->m_pProfData;
  // The library gives its verdict on CorvaneHome's attempt; the verdict waits in the message
  // queue while CorvaneHome is handed over again.
  char out[256] = {};
  rsCallBackFunc(RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED, nullptr, out);
  EXPECT_EQ(FormMain->InsertAction({actionTypeProfile, &home}), 1);
  ClearLog();
  Pump();
  VoClock_Advance(3000);
  Pump();
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(CallsOf("VOWL_Disassociate").empty());
  EXPECT_EQ(Linked(), "CorvaneHome");
}

// The prompt holds what its question needs and no key of the profile, and forgets the
// question's secrets however it ends (answered, cancelled).
TEST_F(QueueTest, ThePromptHoldsNoKeyAndForgetsItsSecretsHoweverItEnds) {
  sim.LoadScenarioText(Scenario(1, 9).c_str());
  CreateWindows();
  WLANPROFILE p = OneTimePasswordProfile();
  strcpy(p.chID, "alice");
  strcpy(p.chPassword, "stored-pass");
  memcpy(p.chPskKey, "psk-secret-key", 14);
  strcpy(p.chPin, "12345670");
  memcpy(p.pEapFastConfigBlob, "fast-blob-secret", 16);
  const std::vector<std::string> secrets = {"stored-pass", "psk-secret-key", "12345670", "fast-blob-secret", "otp-42"};
  auto holds = [&](const void* bytes, size_t size) {
    for (const std::string& s : secrets)
      if (std::search(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size, s.begin(), s.end()) !=
          static_cast<const char*>(bytes) + size)
        return s;
    return std::string();
  };
  ClearLog();
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "answered" : "cancelled");
    std::string heldWhileOpen;
    uint32_t method = 99;
    VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
      auto* prompt = static_cast<TFormPeapIdPwd*>(f);
      heldWhileOpen = holds(prompt->m_pProfile, sizeof(WLANPROFILE));
      method = prompt->m_pProfile->enumAuthenProtocol;
      if (answer) {
        prompt->editTunnelPassword->SetText("otp-42");
        prompt->BtnOK->OnClick(prompt->BtnOK);
      } else {
        prompt->SetModalResult(mrCancel);
      }
    });
    FormMain->InsertAction({actionTypeProfile, &p});
    Pump();
    VclTest::OnModal("TFormPeapIdPwd", nullptr);
    EXPECT_EQ(heldWhileOpen, "") << "the prompt's copy holds a key of the profile";
    EXPECT_EQ(method, (uint32_t)VOWL_EAP_PEAP);
    EXPECT_EQ(holds(FormPeapIdPwd->m_pProfile, sizeof(WLANPROFILE)), "");
    EXPECT_EQ(std::string(FormPeapIdPwd->m_pProfile->chID), "") << "the prompt keeps the question's identity";
    EXPECT_TRUE(FormPeapIdPwd->m_strPassword.empty());
    EXPECT_TRUE(FormPeapIdPwd->m_strIdentity.empty());
    EXPECT_EQ(FormPeapIdPwd->editTunnelPassword->GetText(), "");
    EXPECT_EQ(CallsOf("VOWL_SetWLANProfile").size(), answer ? 1u : 0u);
    ClearLog();
  }
}

// Single sign-on that prompts, from the scenario's SSOStatus: on an older system an EAP-FAST
// profile asks for its identity and password before it is applied; a broken value rejects
// the scenario.
TEST_F(QueueTest, SingleSignOnFromTheScenarioAsksBeforeTheProfileIsApplied) {
  std::string world = Scenario(1, 9);
  world.insert(world.find('\n') + 1, "SSOStatus=1,2\n");
  ASSERT_EQ(sim.LoadScenarioText(world.c_str()), 1);
  CreateWindows();
  WLANPROFILE fast = MakeProfile("Fast", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
  fast.enumAuthenProtocol = VOWL_EAP_FAST;
  fast.nPasswordMode = 1;
  strcpy(fast.chID, "bob");
  std::vector<std::string> asked;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    asked.push_back(prompt->editTunnelID->GetText());
    Answer(prompt, "sso-pass");
  });
  ClearLog();
  FormMain->InsertAction({actionTypeProfile, &fast});
  Pump();
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_EQ(asked, std::vector<std::string>{"bob"});
  ASSERT_EQ(CallsOf("VOWL_SetWLANProfile").size(), 1u);
  EXPECT_NE(CallsOf("VOWL_SetWLANProfile")[0].find("password=<hidden, 8 bytes>"), std::string::npos);
  for (const char* bad : {"SSOStatus=1\n", "SSOStatus=x,2\n", "SSOStatus=1,two words\n"}) {
    std::string broken = Scenario(1, 9);
    broken.insert(broken.find('\n') + 1, bad);
    EXPECT_NE(sim.LoadScenarioText(broken.c_str()), 1) << bad;
  }
}
