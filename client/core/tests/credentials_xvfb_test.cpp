// End to end under a virtual X server with a window manager (openbox when installed), with
// real keys and clicks on the credential prompt, on an older system (OS code 9) where the
// utility asks for a profile's one-time password itself:
//  - a one-time profile active at start: its prompt opens once the windows exist, and nothing
//    reaches the server before the user has answered it;
//  - the server of an attempt under way asks for a new password while the one-time prompt is
//    open: the change is asked after it, as a change (its own caption and text, the identity
//    shown and fixed, the keyboard in the password), and the link its answer brings up is the
//    only connection.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <cstring>
#include <string>

#include "PeapIdPwdForm.h"
#include "main_xvfb_fixture.h"

namespace {

using VoXvfb::Shell;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

bool FocusIn(QWidget* w) {
  QWidget* f = QApplication::focusWidget();
  return w && f && (f == w || w->isAncestorOf(f));
}

// Types into the control that has the keyboard.
void Type(const std::string& text) { Shell("xdotool type --delay 60 '" + text + "'"); }

class CredentialsXvfbInner : public MainWindowXvfbTest {
 protected:
  // The network's server and a stored profile for it whose inner method asks for a one-time
  // password at each connection (its stored password is an old one), active at start.
  static std::string World(bool passwordExpired) {
    std::string s = MainFormTest::Scenario(1, 9);
    s.insert(s.find('\n') + 1, "ActiveProfile=Corp\n");
    s = s.substr(0, s.find("[Network0]"));
    s += "[Network0]\nSSID=Corp\nBSSID=00:1C:F0:10:00:02\nChannel=6\nSignal=-50\nSecurity=WPA2\nEapMethod=PEAP\n"
         "Identity=alice\n";
    s += passwordExpired ? "Password=old-pass\nPasswordExpired=1\n" : "Password=otp-4711\n";
    s += "[Profile0]\nName=Corp\nSSID=Corp\nSecurity=WPA2\nIdentity=alice\nPassword=old-pass\nOneTimePassword=1\n";
    return s;
  }
  // The library keeps the scenario's profiles as its stored ones (a fresh state).
  void StoreTheScenariosProfiles(const std::string& world) {
    ASSERT_EQ(sim.LoadScenarioText(world.c_str()), 1);
    std::filesystem::remove(std::filesystem::path(dir_) / "state" / "vowlapi.state");
    ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 2);
  }
  // The library joins the network as alice with this password (its own attempt, not the
  // program's).
  void Join(const char* password) {
    WLANPROFILE p = MakeProfile("Corp", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    p.SSID.SsidLength = 4;
    memcpy(p.SSID.Ssid, "Corp", 4);
    strcpy(p.chID, "alice");
    strcpy(p.chPassword, password);
    Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  }
  // What the prompt shows on the screen.
  struct Shown {
    std::string title, description, identity, password;
    bool identityEnabled = false, keysInPassword = false;
  };
  static Shown OnScreen(TFormPeapIdPwd* prompt) {
    Shown s;
    s.title = VoQtWidget(prompt)->windowTitle().toStdString();
    s.description = prompt->lblDescription->GetText();
    auto* id = qobject_cast<QLineEdit*>(VoQtWidget(prompt->editTunnelID));
    auto* pw = qobject_cast<QLineEdit*>(VoQtWidget(prompt->editTunnelPassword));
    if (id) {
      s.identity = id->text().toStdString();
      s.identityEnabled = id->isEnabled();
    }
    if (pw) s.password = pw->text().toStdString();
    s.keysInPassword = FocusIn(VoQtWidget(prompt->editTunnelPassword));
    return s;
  }
  // Answers the prompt as a user does: a click into the password when it has not the keyboard,
  // the password typed, a click on OK.
  static void AnswerWith(TFormPeapIdPwd* prompt, const std::string& password) {
    QWidget* pw = VoQtWidget(prompt->editTunnelPassword);
    if (!FocusIn(pw)) {
      ASSERT_TRUE(Press(prompt->editTunnelPassword, [&] { return FocusIn(pw); }));
    }
    Type(password);
    ASSERT_TRUE(SpinUntil([&] { return prompt->editTunnelPassword->GetText() == password; }, 5000));
    ASSERT_TRUE(Press(prompt->BtnOK, [&] { return prompt->GetModalResult() != mrNone; }));
  }
  static void GiveUp(TForm* f) {
    if (f->GetModalResult() == mrNone) f->SetModalResult(mrCancel);
  }
};

}  // namespace

TEST(CredentialsXvfb, AOneTimeProfileActiveAtStartAsksBeforeAnythingReachesTheServer) {
  VoXvfb::RunInner("CredentialsXvfbInner", "AOneTimeProfileActiveAtStartAsksBeforeAnythingReachesTheServer");
}

TEST_F(CredentialsXvfbInner, AOneTimeProfileActiveAtStartAsksBeforeAnythingReachesTheServer) {
  std::vector<Shown> prompts;
  size_t sentBeforeTheAnswer = 0;
  bool otherCredentialWindow = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    prompts.push_back(OnScreen(prompt));
    // (The program's own trace of its applies: the library's call log is cleared once the
    // windows exist.)
    sentBeforeTheAnswer = DebugCount("[Stelvon] call VOWL_SetWLANProfile()") + CallsOf("VOWL_WriteIDnPasswd").size();
    otherCredentialWindow = FormInvalidIdPwd->GetVisible();
    AnswerWith(prompt, "otp-4711");
    GiveUp(f);
  });
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(World(false)));
  StartWith(World(false));
  Tick(4000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  ASSERT_EQ(prompts.size(), 1u) << "the one-time profile active at start did not ask, or asked again";
  EXPECT_EQ(prompts[0].title, "PEAP: one-time password");
  EXPECT_EQ(prompts[0].identity, "alice");
  EXPECT_EQ(prompts[0].password, "");
  EXPECT_TRUE(prompts[0].identityEnabled);
  EXPECT_EQ(sentBeforeTheAnswer, 0u) << "the stored password went to the server before the prompt was answered";
  EXPECT_FALSE(otherCredentialWindow);
  // The answer is the one applied: the link comes up with it, once.
  EXPECT_TRUE(TickUntil([] { return Linked() == "Corp"; }, 5000));
  EXPECT_EQ(DebugCount("[Stelvon] call VOWL_SetWLANProfile()"), 1);
  EXPECT_FALSE(FormInvalidIdPwd->GetVisible());
}

TEST(CredentialsXvfb, APasswordChangeAskedWhileTheOneTimePromptIsOpenIsAskedAsAChangeAfterIt) {
  VoXvfb::RunInner("CredentialsXvfbInner", "APasswordChangeAskedWhileTheOneTimePromptIsOpenIsAskedAsAChangeAfterIt");
}

TEST_F(CredentialsXvfbInner, APasswordChangeAskedWhileTheOneTimePromptIsOpenIsAskedAsAChangeAfterIt) {
  std::vector<Shown> prompts;
  bool changeWaited = false, changeOverThePrompt = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    prompts.push_back(OnScreen(prompt));
    if (prompts.size() == 1) {
      // An attempt with the stored password is under way (the library's own), and its server
      // asks for a new password while the one-time prompt is open.
      Join("old-pass");
      ClearLog();
      Tick(2000);
      Tick();
      changeWaited = FormMain->PasswordChangeAsked();
      changeOverThePrompt = prompts.size() > 1;
      EXPECT_EQ(VoQtWidget(f)->windowTitle().toStdString(), "PEAP: one-time password");
      AnswerWith(prompt, "otp-4711");
    } else {
      // The change's prompt: the keyboard is in the password, without a click.
      SpinUntil([&] { return FocusIn(VoQtWidget(prompt->editTunnelPassword)); }, 5000);
      prompts.back().keysInPassword = FocusIn(VoQtWidget(prompt->editTunnelPassword));
      if (prompts.back().keysInPassword) AnswerWith(prompt, "new-pass");
    }
    GiveUp(f);
  });
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(World(true)));
  StartWith(World(true));
  Tick(4000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_TRUE(changeWaited) << "the server's request did not reach the client";
  EXPECT_FALSE(changeOverThePrompt) << "the change was asked over the one-time prompt";
  ASSERT_EQ(prompts.size(), 2u) << "the change was not asked as a question of its own";
  EXPECT_EQ(prompts[1].title, "Enter a new password");
  EXPECT_EQ(prompts[1].description, "Your password has expired. Enter a new one.");
  EXPECT_EQ(prompts[1].identity, "alice");
  EXPECT_FALSE(prompts[1].identityEnabled);
  EXPECT_EQ(prompts[1].password, "");
  EXPECT_TRUE(prompts[1].keysInPassword);
  // One connection: the attempt the change completed; the answered one-time profile is not
  // applied over it.
  EXPECT_TRUE(TickUntil([] { return Linked() == "Corp"; }, 5000));
  EXPECT_EQ(DebugCount("[Stelvon] call VOWL_SetWLANProfile()"), 0);
  Tick(3000);
  EXPECT_EQ(Linked(), "Corp");
  EXPECT_EQ(DebugCount("[Stelvon] call VOWL_SetWLANProfile()"), 0);
  // The account's password is the change's answer, not the one-time password.
  Join("new-pass");
  EXPECT_TRUE(TickUntil([] { return Linked() == "Corp"; }, 5000));
}
int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
