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
#include <QTableWidget>
#include <QWidget>

#include <cstring>
#include <string>

#include "InvalidIdPwdForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileForm.h"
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
  // (An empty password: what was typed already stands.)
  static void AnswerWith(TFormPeapIdPwd* prompt, const std::string& password) {
    QWidget* pw = VoQtWidget(prompt->editTunnelPassword);
    if (!password.empty() && !FocusIn(pw)) {
      ASSERT_TRUE(Press(prompt->editTunnelPassword, [&] { return FocusIn(pw); }));
    }
    if (!password.empty()) {
      Type(password);
      ASSERT_TRUE(SpinUntil([&] { return prompt->editTunnelPassword->GetText() == password; }, 5000));
    }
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
    // The identity is given: the keyboard starts in the password, and the keys typed without
    // a click land there.
    SpinUntil([&] { return FocusIn(VoQtWidget(prompt->editTunnelPassword)); }, 5000);
    prompts.back().keysInPassword = FocusIn(VoQtWidget(prompt->editTunnelPassword));
    Type("otp-4711");
    SpinUntil([&] { return prompt->editTunnelPassword->GetText() == "otp-4711"; }, 5000);
    prompts.back().password = prompt->editTunnelPassword->GetText();
    prompts.back().identity = prompt->editTunnelID->GetText();
    AnswerWith(prompt, "");
    GiveUp(f);
  });
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(World(false)));
  StartWith(World(false));
  Tick(4000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  ASSERT_EQ(prompts.size(), 1u) << "the one-time profile active at start did not ask, or asked again";
  EXPECT_EQ(prompts[0].title, "PEAP: one-time password");
  EXPECT_TRUE(prompts[0].keysInPassword) << "the keyboard is not in the password";
  EXPECT_EQ(prompts[0].identity, "alice") << "the keys typed went into the identity";
  EXPECT_EQ(prompts[0].password, "otp-4711");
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

namespace {

// Clicks into an edit of a dialog until it has the keyboard, and types there.
void TypeInto(TEdit* edit, const std::string& text) {
  QWidget* w = VoQtWidget(edit);
  if (!FocusIn(w)) {
    ASSERT_TRUE(VoXvfb::ClickOnce(w, [&] { return FocusIn(w); }));
  }
  Type(text);
  ASSERT_TRUE(SpinUntil([&] { return edit->GetText() == text; }, 5000));
}

}  // namespace

// ExpOTP (carol, ExpiredNet) is active at start and its one-time prompt answered; at once the
// user activates PeapOTP (alice) from the profile list, and ExpiredNet's server asks for a new
// password while PeapOTP's prompt is open.  The change is asked for carol, the server takes
// it, and PeapOTP's answered request runs after it.
TEST(CredentialsXvfb, APasswordChangeIsAskedForTheAccountOfTheLinkThatAsked) {
  VoXvfb::RunInner("CredentialsXvfbInner", "APasswordChangeIsAskedForTheAccountOfTheLinkThatAsked");
}

TEST_F(CredentialsXvfbInner, APasswordChangeIsAskedForTheAccountOfTheLinkThatAsked) {
  std::vector<Shown> prompts;
  bool changeWaited = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    prompts.push_back(OnScreen(prompt));
    if (prompts.back().title == "Enter a new password") {
      SpinUntil([&] { return FocusIn(VoQtWidget(prompt->editTunnelPassword)); }, 5000);
      AnswerWith(prompt, "new-pass");
    } else if (prompts.back().identity == "alice") {
      // ExpiredNet's server asks for a new password while PeapOTP's prompt is open.
      TickUntil([] { return FormMain->PasswordChangeAsked(); }, 3000);
      changeWaited = FormMain->PasswordChangeAsked();
      AnswerWith(prompt, "token123");
    } else {
      AnswerWith(prompt, "old-pass");
    }
    GiveUp(f);
  });
  const std::string world = CredentialsWorld("ExpOTP");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  TickUntil([&] { return !prompts.empty(); }, 4000);
  ASSERT_EQ(prompts.size(), 1u) << "ExpOTP did not ask at start";
  ASSERT_EQ(prompts[0].identity, "carol");
  // The profile list, with a click on the main window's button; PeapOTP's row; Activate.
  FormMain->Show();
  ASSERT_TRUE(SpinUntil([] { return Viewable(VoQtWidget(FormMain)); }));
  ASSERT_TRUE(Press(FormMain->BtnProfile, [] { return Viewable(VoQtWidget(FormProfile)); }))
      << "the profile list did not open";
  TListItems* rows = FormProfile->lvProfileList->GetItems();
  int row = -1;
  for (int i = 0; i < rows->GetCount(); ++i)
    if (static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(i)->GetData())->strName == "PeapOTP") row = i;
  ASSERT_GE(row, 0);
  auto* list = qobject_cast<QTableWidget*>(VoQtWidget(FormProfile->lvProfileList));
  ASSERT_NE(list, nullptr);
  const QPoint at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
  for (int i = 0; i < 5 && !rows->GetItem(row)->GetSelected(); ++i) {
    ClickAt(at);
    SpinUntil([&] { return rows->GetItem(row)->GetSelected(); }, 2000);
  }
  ASSERT_TRUE(rows->GetItem(row)->GetSelected()) << "a click on PeapOTP's row did not select it";
  EXPECT_TRUE(Press(FormProfile->BtnProfileActivate, [&] { return prompts.size() >= 3; }));
  TickUntil([] { return Linked() == "PeapNet"; }, 8000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_TRUE(changeWaited) << "ExpiredNet's server did not ask while PeapOTP's prompt was open";
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[1].title, "PEAP: one-time password");
  EXPECT_EQ(prompts[1].identity, "alice");
  EXPECT_EQ(prompts[2].title, "Enter a new password");
  EXPECT_EQ(prompts[2].identity, "carol") << "the change was asked for another account";
  EXPECT_FALSE(FormInvalidIdPwd->GetVisible());
  // PeapOTP's answered request ran after the change.
  EXPECT_EQ(Linked(), "PeapNet");
  // carol's account takes the new password.
  WLANPROFILE p = MakeProfile("ExpOTP", Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
  p.SSID.SsidLength = 10;
  memcpy(p.SSID.Ssid, "ExpiredNet", 10);
  strcpy(p.chID, "carol");
  strcpy(p.chPassword, "new-pass");
  Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
  EXPECT_TRUE(TickUntil([] { return Linked() == "ExpiredNet"; }, 5000));
}

// FastOTP's one-time password is wrong: the identity is rejected and the invalid-credential
// dialog asks.  The user answers just before the retry timer's tick: the answer's attempt is
// the attempt, and the tick does not apply the stored credentials over it.
TEST(CredentialsXvfb, TheRetryTimerDoesNotStartAnAttemptOverAFreshAnswer) {
  VoXvfb::RunInner("CredentialsXvfbInner", "TheRetryTimerDoesNotStartAnAttemptOverAFreshAnswer");
}

TEST_F(CredentialsXvfbInner, TheRetryTimerDoesNotStartAnAttemptOverAFreshAnswer) {
  ULONGLONG answeredAt = 0;
  int dialogs = 0;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); }));
    AnswerWith(prompt, "wrong-otp");
    // The action is applied as the prompt closes, and arms the retry timer.
    answeredAt = VoClock_Now();
    GiveUp(f);
  });
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    auto* dialog = static_cast<TFormInvalidIdPwd*>(f);
    ++dialogs;
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the dialog is not on the screen";
    if (dialogs == 1) {
      // Up to 1.3 s before the retry timer's tick.
      const ULONGLONG retryDue = answeredAt + FormMain->TimerRetryOn->GetInterval();
      while (VoClock_Now() + 1800 < retryDue) Tick(500);
      Tick(static_cast<DWORD>(retryDue - 1300 - VoClock_Now()));
      TypeInto(dialog->editTunnelID, "bob");
      TypeInto(dialog->editTunnelPassword, "fast-otp");
      EXPECT_TRUE(Press(dialog->BtnOK, [&] { return f->GetModalResult() != mrNone; }));
    }
    if (f->GetModalResult() == mrNone) f->SetModalResult(mrOk);
  });
  const std::string world = CredentialsWorld("FastOTP");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  Tick(4000);
  ASSERT_TRUE(TickUntil([&] { return dialogs > 0; }, 10000)) << "the wrong password was not refused";
  ClearLog();
  const bool linked = TickUntil([] { return Linked() == "FastNet"; }, 6000);
  Tick(2000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  EXPECT_TRUE(linked) << "the answer's attempt did not come up";
  EXPECT_EQ(Linked(), "FastNet");
  EXPECT_EQ(dialogs, 1) << "the stored credentials were sent over the answer and refused";
  EXPECT_EQ(DebugCount("TIMER_RETRY_CON ------ Retry connection"), 0);
}
int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
