// End to end under a virtual X server with a window manager (openbox when installed), with
// real keys and clicks on the credential prompt, on an older system (OS code 9) where the
// utility asks for a profile's one-time password itself:
//  - a one-time profile active at start: its prompt opens once the windows exist, and nothing
//    reaches the server before the user has answered it;
//  - the server of an attempt under way asks for a new password while the one-time prompt is
//    open: the change is asked after it, as a change (its own caption and text, the identity
//    shown and fixed, the keyboard in the password), and the link its answer brings up is the
//    only connection;
//  - each question ends with its request: the new-password question closes once the server
//    has given up on its link, and the time-out notice's OK asks for a fresh one-time
//    password; single sign-on with a one-time profile asks one question; the start's
//    question cancelled leaves the stored active profile as it was;
//  - a request is never left without a question, an attempt or a link: an activation after a
//    cancelled question asks (a rescan queued behind that question holds nothing), and a
//    server slower than the retry timer gets one question and keeps the link it brings up.
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

#include <cstring>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>

#include "InvalidIdPwdForm.h"
#include "MessageBoxForm.h"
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
  // Opens the profile list with a click on the main window's button (once), selects the
  // profile's row with a click and clicks Activate; done: what the click leads to.
  static void ActivateByClick(const std::string& name, const std::function<bool()>& done) {
    if (!Viewable(VoQtWidget(FormProfile))) {
      FormMain->Show();
      ASSERT_TRUE(SpinUntil([] { return Viewable(VoQtWidget(FormMain)); }));
      ASSERT_TRUE(Press(FormMain->BtnProfile, [] { return Viewable(VoQtWidget(FormProfile)); }))
          << "the profile list did not open";
    }
    TListItems* rows = FormProfile->lvProfileList->GetItems();
    int row = -1;
    for (int i = 0; i < rows->GetCount(); ++i)
      if (static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(i)->GetData())->strName == name) row = i;
    ASSERT_GE(row, 0) << name << " is not listed";
    auto* list = qobject_cast<QTableWidget*>(VoQtWidget(FormProfile->lvProfileList));
    ASSERT_NE(list, nullptr);
    const QPoint at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
    for (int i = 0; i < 5 && !rows->GetItem(row)->GetSelected(); ++i) {
      ClickAt(at);
      SpinUntil([&] { return rows->GetItem(row)->GetSelected(); }, 2000);
    }
    ASSERT_TRUE(rows->GetItem(row)->GetSelected()) << "a click on " << name << "'s row did not select it";
    EXPECT_TRUE(Press(FormProfile->BtnProfileActivate, done)) << "the activation of " << name << " did not follow";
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
  ASSERT_NO_FATAL_FAILURE(ActivateByClick("PeapOTP", [&] { return prompts.size() >= 3; }));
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

namespace {

// A one-time profile of the shared world: its network and the answers its server takes.
struct OneTime {
  const char* profile;
  const char* network;
  const char* identity;
  const char* password;
};
constexpr OneTime kPeap{"PeapOTP", "PeapNet", "alice", "token123"};
constexpr OneTime kFast{"FastOTP", "FastNet", "bob", "fast-otp"};
constexpr OneTime kExp{"ExpOTP", "ExpiredNet", "carol", "old-pass"};

// The invalid-credential dialog answered as a user does: the identity and the password typed
// into their fields, a click on OK.
void AnswerTheBox(TFormInvalidIdPwd* box, const OneTime& with) {
  ASSERT_NO_FATAL_FAILURE(TypeInto(box->editTunnelID, with.identity));
  ASSERT_NO_FATAL_FAILURE(TypeInto(box->editTunnelPassword, with.password));
  EXPECT_TRUE(VoXvfb::ClickOnce(VoQtWidget(box->BtnOK), [&] { return box->GetModalResult() != mrNone; }));
}

class RejectionXvfbInner : public CredentialsXvfbInner {
 protected:
  // CorvaneHome is the link at start (no prompt).
  void StartLinkedHome() {
    const std::string world = CredentialsWorld("CorvaneHome");
    ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
    StartWith(world);
    ASSERT_TRUE(TickUntil([] { return Linked() == "CorvaneHome"; }, 6000));
  }

  // `rejected` is activated and answered wrongly; `open` is activated at once and its prompt
  // is open when rejected's server refuses the answer.  The dialog that asks again waits for
  // that prompt: a second verdict on the same attempt (a time-out) and a link-down arriving
  // meanwhile open no second dialog and change nothing it asks.  Once the prompt is cancelled
  // with Escape the dialog opens once, names the rejected profile, its answer goes to that
  // profile's network, and the rejected profile is the active one, with its link up.
  void RejectionWhileAnotherPromptIsOpen(const OneTime& rejected, const OneTime& open) {
    std::vector<std::string> boxNamed;
    bool boxOverThePrompt = false, cancelled = false;
    int prompts = 0;
    VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
      auto* box = static_cast<TFormInvalidIdPwd*>(f);
      EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the dialog is not on the screen";
      boxNamed.push_back(box->lblProfileName->GetText());
      boxOverThePrompt = boxOverThePrompt || FormPeapIdPwd->GetVisible();
      if (boxNamed.size() == 1) AnswerTheBox(box, rejected);
      GiveUp(f);
    });
    VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
      auto* prompt = static_cast<TFormPeapIdPwd*>(f);
      EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
      ++prompts;
      const std::string identity = prompt->editTunnelID->GetText();
      if (identity == rejected.identity) {
        AnswerWith(prompt, "wrong-otp");
      } else if (identity == open.identity) {
        // The rejected profile's server answers while this prompt is open; the driver then
        // gives the same attempt up as timed out, and the link goes down.
        TickUntil([&] { return DebugCount(">>RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED<<") > 0; }, 8000);
        Tick(1000);
        sim.FireCallback(RS_CBS_AU_STATUS_AUTH_TIMEOUT, nullptr, 0);
        sim.FireCallback(RS_CBS_AU_STATUS_LINK_DOWN, nullptr, 0);
        Tick(1500);
        SpinUntil([&] { return FocusIn(VoQtWidget(f)); }, 5000);
        Shell("xdotool key Escape");
        cancelled = SpinUntil([&] { return f->GetModalResult() != mrNone; }, 5000);
      }
      GiveUp(f);
    });
    ASSERT_NO_FATAL_FAILURE(StartLinkedHome());
    ASSERT_NO_FATAL_FAILURE(ActivateByClick(rejected.profile, [&] { return prompts >= 1; }));
    ASSERT_NO_FATAL_FAILURE(ActivateByClick(open.profile, [&] { return prompts >= 2 && cancelled; }));
    const bool linked = TickUntil([&] { return Linked() == rejected.network; }, 8000);
    Tick(3000);
    VclTest::OnModal("TFormPeapIdPwd", nullptr);
    VclTest::OnModal("TFormInvalidIdPwd", nullptr);
    EXPECT_TRUE(cancelled) << "Escape did not cancel " << open.profile << "'s prompt";
    ASSERT_FALSE(boxNamed.empty()) << rejected.network << "'s server did not refuse the wrong answer";
    EXPECT_FALSE(boxOverThePrompt) << "the dialog opened over " << open.profile << "'s prompt";
    EXPECT_EQ(boxNamed[0], rejected.profile) << "the dialog named the profile whose prompt was open";
    EXPECT_EQ(boxNamed.size(), 1u) << "a second dialog opened, or the answer went elsewhere and was refused";
    EXPECT_TRUE(linked) << "the dialog's answer did not bring " << rejected.network << " up";
    EXPECT_EQ(Linked(), rejected.network);
    EXPECT_EQ(ActiveName(), rejected.profile);
    EXPECT_EQ(ListedActive(), rejected.profile) << "the list names the profile whose prompt was cancelled";
  }
};

}  // namespace

// Every pairing: the profile refused, and the one whose prompt is open meanwhile.
struct Pairing {
  OneTime rejected, open;
};
constexpr Pairing kPairings[] = {{kFast, kPeap}, {kPeap, kFast}, {kFast, kExp}};

class RejectionPairXvfbInner : public RejectionXvfbInner, public ::testing::WithParamInterface<size_t> {};

TEST(CredentialsXvfb, ARejectionWhileAnotherProfilesPromptIsOpenIsAskedForTheRejectedLink) {
  for (size_t i = 0; i < std::size(kPairings); ++i) {
    SCOPED_TRACE(std::string(kPairings[i].rejected.profile) + " refused, " + kPairings[i].open.profile + " asking");
    VoXvfb::RunInner("Pairings/RejectionPairXvfbInner", "AsksForTheRejectedLink/" + std::to_string(i));
  }
}

TEST_P(RejectionPairXvfbInner, AsksForTheRejectedLink) {
  RejectionWhileAnotherPromptIsOpen(kPairings[GetParam()].rejected, kPairings[GetParam()].open);
}

INSTANTIATE_TEST_SUITE_P(Pairings, RejectionPairXvfbInner, ::testing::Range<size_t>(0, std::size(kPairings)));

// PeapOTP's wrong answer is refused and the dialog's answer brings PeapNet up; FastOTP then
// activated asks for its one-time password before anything reaches FastNet.
TEST(CredentialsXvfb, AfterARejectionAnsweredAnotherOneTimeProfileAsks) {
  VoXvfb::RunInner("RejectionXvfbInner", "AfterARejectionAnsweredAnotherOneTimeProfileAsks");
}

TEST_F(RejectionXvfbInner, AfterARejectionAnsweredAnotherOneTimeProfileAsks) {
  std::vector<std::string> asked;
  int boxes = 0;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    asked.push_back(prompt->editTunnelID->GetText());
    AnswerWith(prompt, asked.back() == kPeap.identity ? "wrong-otp" : kFast.password);
    GiveUp(f);
  });
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the dialog is not on the screen";
    if (++boxes == 1) AnswerTheBox(static_cast<TFormInvalidIdPwd*>(f), kPeap);
    GiveUp(f);
  });
  ASSERT_NO_FATAL_FAILURE(StartLinkedHome());
  ASSERT_NO_FATAL_FAILURE(ActivateByClick(kPeap.profile, [&] { return !asked.empty(); }));
  ASSERT_TRUE(TickUntil([&] { return boxes > 0; }, 6000)) << "PeapNet's server did not refuse the wrong answer";
  ASSERT_TRUE(TickUntil([] { return Linked() == "PeapNet"; }, 6000)) << "the dialog's answer did not bring PeapNet up";
  auto applied = [this] { return DebugCount("[Stelvon] call VOWL_SetWLANProfile()"); };
  const int before = applied();
  ASSERT_NO_FATAL_FAILURE(ActivateByClick(kFast.profile, [&] { return asked.size() >= 2 || applied() > before; }));
  const bool linked = TickUntil([] { return Linked() == "FastNet"; }, 6000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{kPeap.identity, kFast.identity}))
      << "FastOTP went out with its stored password, unasked";
  EXPECT_EQ(boxes, 1) << "FastNet's server refused what was sent";
  EXPECT_TRUE(linked);
}

// ExpOTP's answered attempt is under way when the user activates CorvaneHome, which the library
// refuses; ExpiredNet's server then asks for a new password.  The change is asked for carol
// and proven with ExpOTP's password, the server takes it, and ExpOTP stays the active profile.
TEST(CredentialsXvfb, ARefusedProfileIsNotTheLinkAPasswordChangeAsksFor) {
  VoXvfb::RunInner("RejectionXvfbInner", "ARefusedProfileIsNotTheLinkAPasswordChangeAsksFor");
}

TEST_F(RejectionXvfbInner, ARefusedProfileIsNotTheLinkAPasswordChangeAsksFor) {
  std::vector<Shown> prompts;
  std::vector<std::string> boxes;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    prompts.push_back(OnScreen(prompt));
    AnswerWith(prompt, prompts.size() == 1 ? kExp.password : "new-pass");
    GiveUp(f);
  });
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the box is not on the screen";
    boxes.push_back(m->lblMessageText->GetText());
    EXPECT_TRUE(Press(m->BtnOK, [&] { return f->GetModalResult() != mrNone; }));
    GiveUp(f);
  });
  bool askedAgain = false;
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    askedAgain = true;
    GiveUp(f);
  });
  const std::string world = CredentialsWorld("ExpOTP");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  Application->CreateForm(FormMessageBox);
  ASSERT_TRUE(TickUntil([&] { return !prompts.empty(); }, 4000)) << "ExpOTP did not ask at start";
  sim.FailExport("VOWL_SetWLANProfile", 0);
  ASSERT_NO_FATAL_FAILURE(ActivateByClick("CorvaneHome", [&] { return !boxes.empty(); }));
  Export<void (*)()>("SIM_ClearFailures")();
  const bool linked = TickUntil([] { return Linked() == "ExpiredNet"; }, 6000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormMessageBox", nullptr);
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{kCommandRefused});
  ASSERT_EQ(prompts.size(), 2u) << "ExpiredNet's server did not ask for a new password";
  EXPECT_EQ(prompts[1].title, "Enter a new password");
  EXPECT_EQ(prompts[1].identity, "carol") << "the change was asked for the refused profile";
  EXPECT_TRUE(linked) << "the server refused the change";
  EXPECT_FALSE(askedAgain);
  EXPECT_EQ(ActiveName(), "ExpOTP");
  EXPECT_EQ(ListedActive(), "ExpOTP");
}

// ExpOTP is active at start; its one-time question is answered and ExpiredNet's server asks for
// a new password.  The user leaves the question open until the server gives up on the link:
// the question closes by itself then (an answer typed later would go out as carol's current
// password), the time-out notice says why, and its OK asks for a fresh one-time password
// (the spent one is not sent again).  That attempt's change, answered, brings the link up.
TEST(CredentialsXvfb, TheNewPasswordQuestionEndsWhenTheServerGivesUp) {
  VoXvfb::RunInner("RejectionXvfbInner", "TheNewPasswordQuestionEndsWhenTheServerGivesUp");
}

TEST_F(RejectionXvfbInner, TheNewPasswordQuestionEndsWhenTheServerGivesUp) {
  std::vector<Shown> prompts;
  std::vector<std::string> notices;
  bool withdrawn = false, lateAnswerTaken = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    prompts.push_back(OnScreen(prompt));
    const bool change = prompts.back().title == "Enter a new password";
    if (change && prompts.size() == 2) {
      // The user reads the question until the server gives up (60 s, the world's time).
      TickUntil([&] { return DebugCount(">>RS_CBS_AU_STATUS_AUTH_TIMEOUT<<") > 0; }, 70000, nullptr, 1000);
      Tick();
      withdrawn = SpinUntil([&] { return f->GetModalResult() != mrNone; }, 3000);
      if (!withdrawn) {
        // Still open: the user answers it.
        AnswerWith(prompt, "new-pass");
        lateAnswerTaken = f->GetModalResult() == mrOk;
      }
    } else {
      AnswerWith(prompt, change ? "new-pass" : kExp.password);
    }
    GiveUp(f);
  });
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    auto* box = static_cast<TFormInvalidIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the notice is not on the screen";
    notices.push_back(box->lblMessage->GetText());
    if (notices.size() == 1) {
      EXPECT_TRUE(Press(box->BtnOK, [&] { return f->GetModalResult() != mrNone; }));
    }
    GiveUp(f);
  });
  const std::string world = CredentialsWorld("ExpOTP");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  ASSERT_TRUE(TickUntil([&] { return prompts.size() >= 2; }, 8000)) << "ExpiredNet's server did not ask";
  const bool linked = TickUntil([] { return Linked() == "ExpiredNet"; }, 15000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].title, "Enter a new password");
  EXPECT_TRUE(withdrawn) << "the new-password question stayed open after the server gave up";
  EXPECT_FALSE(lateAnswerTaken);
  EXPECT_EQ(notices, std::vector<std::string>{"PEAP authentication timed out."});
  ASSERT_GE(prompts.size(), 3u) << "the notice's OK sent the spent one-time password again";
  EXPECT_EQ(prompts[2].title, "PEAP: one-time password");
  EXPECT_EQ(prompts[2].identity, "carol");
  ASSERT_EQ(prompts.size(), 4u);
  EXPECT_EQ(prompts[3].title, "Enter a new password");
  EXPECT_TRUE(linked) << "the answered change did not bring ExpiredNet up";
}

// Single sign-on that prompts (SSOStatus=1,2) with FastOTP, an EAP-FAST profile with a one-time
// password: its activation asks one question, and its answer brings FastNet up.
TEST(CredentialsXvfb, SingleSignOnWithAOneTimePasswordAsksOnce) {
  VoXvfb::RunInner("RejectionXvfbInner", "SingleSignOnWithAOneTimePasswordAsksOnce");
}

TEST_F(RejectionXvfbInner, SingleSignOnWithAOneTimePasswordAsksOnce) {
  std::vector<Shown> prompts;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    prompts.push_back(OnScreen(prompt));
    AnswerWith(prompt, kFast.password);
    GiveUp(f);
  });
  bool refused = false;
  VclTest::OnModal("TFormInvalidIdPwd", [&](TForm* f) {
    refused = true;
    GiveUp(f);
  });
  std::string world = CredentialsWorld("CorvaneHome");
  world.insert(world.find('\n') + 1, "SSOStatus=1,2\n");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  ASSERT_TRUE(TickUntil([] { return Linked() == "CorvaneHome"; }, 6000));
  ASSERT_NO_FATAL_FAILURE(ActivateByClick(kFast.profile, [&] { return !prompts.empty(); }));
  const bool linked = TickUntil([] { return Linked() == "FastNet"; }, 8000);
  Tick(2000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  VclTest::OnModal("TFormInvalidIdPwd", nullptr);
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0].title, "EAP-FAST: one-time password");
  EXPECT_EQ(prompts[0].identity, "bob");
  EXPECT_EQ(prompts.size(), 1u) << "the activation asked twice: a token user spends two codes";
  EXPECT_TRUE(linked);
  EXPECT_FALSE(refused);
}

namespace {

// The text of a key in the state file the library keeps ("" when absent).
std::string StoredValue(const std::string& dir, const std::string& key) {
  std::ifstream in(std::filesystem::path(dir) / "state" / "vowlapi.state");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size() + 1, key + "=") == 0) {
      // Texts are stored as hexadecimal bytes.
      const std::string hex = line.substr(key.size() + 1);
      std::string text;
      for (size_t i = 0; i + 1 < hex.size(); i += 2) text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      return text;
    }
  return "";
}

}  // namespace

// PeapOTP is the stored active profile and nothing is linked at start: its one-time question
// is cancelled with Escape.  The stored active profile is PeapOTP still, in the state file too,
// so the next start asks again.
TEST(CredentialsXvfb, TheStartsQuestionCancelledLeavesTheStoredActiveProfile) {
  VoXvfb::RunInner("RejectionXvfbInner", "TheStartsQuestionCancelledLeavesTheStoredActiveProfile");
}

TEST_F(RejectionXvfbInner, TheStartsQuestionCancelledLeavesTheStoredActiveProfile) {
  int prompts = 0;
  bool cancelled = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    ++prompts;
    SpinUntil([&] { return FocusIn(VoQtWidget(f)); }, 5000);
    Shell("xdotool key Escape");
    cancelled = SpinUntil([&] { return f->GetModalResult() != mrNone; }, 5000);
    GiveUp(f);
  });
  const std::string world = CredentialsWorld("PeapOTP");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  ASSERT_TRUE(TickUntil([&] { return prompts > 0; }, 6000)) << "PeapOTP did not ask at start";
  Tick(3000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_TRUE(cancelled) << "Escape did not cancel the question";
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(Linked(), "");
  EXPECT_EQ(ActiveName(), "PeapOTP");
  if (std::filesystem::exists(std::filesystem::path(dir_) / "state" / "vowlapi.state")) {
    EXPECT_EQ(StoredValue(dir_, "ActiveProfile"), "PeapOTP") << "the cancel erased the stored active profile";
  }
  // The next start reads the file again: PeapOTP is its active profile, and it asks.
  ASSERT_GE(Export<int (*)()>("SIM_ReloadState")(), 1);
  EXPECT_EQ(ActiveName(), "PeapOTP");
}

// ExpOTP is active at start and its one-time question is left open until the signal timer's
// 90-second rescan is queued behind it; the user presses Escape, opens the profile list and
// activates PeapOTP.  PeapOTP asks, and its answer brings PeapNet up: the rescan left behind
// the cancelled question holds nothing.
TEST(CredentialsXvfb, AnActivationAfterACancelledQuestionAsks) {
  VoXvfb::RunInner("RejectionXvfbInner", "AnActivationAfterACancelledQuestionAsks");
}

TEST_F(RejectionXvfbInner, AnActivationAfterACancelledQuestionAsks) {
  std::vector<std::string> asked;
  bool cancelled = false, rescanQueued = false;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    asked.push_back(prompt->editTunnelID->GetText());
    if (asked.size() == 1) {
      // The user reads the question while the signal timer queues its rescan behind it.
      TickUntil([&] { return DebugSaw("RescanBssidList Checked"); }, 95000, nullptr, 1000);
      rescanQueued = DebugSaw("RescanBssidList Checked");
      SpinUntil([&] { return FocusIn(VoQtWidget(f)); }, 5000);
      Shell("xdotool key Escape");
      cancelled = SpinUntil([&] { return f->GetModalResult() != mrNone; }, 5000);
    } else {
      AnswerWith(prompt, kPeap.password);
    }
    GiveUp(f);
  });
  const std::string world = CredentialsWorld("ExpOTP");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  ASSERT_TRUE(TickUntil([&] { return !asked.empty(); }, 6000)) << "ExpOTP did not ask at start";
  ASSERT_TRUE(cancelled) << "Escape did not cancel the question";
  ASSERT_NO_FATAL_FAILURE(ActivateByClick(kPeap.profile, [&] { return asked.size() >= 2; }));
  const bool linked = TickUntil([] { return Linked() == "PeapNet"; }, 6000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_TRUE(rescanQueued) << "the signal timer queued no rescan";
  EXPECT_EQ(asked, (std::vector<std::string>{kExp.identity, kPeap.identity}))
      << "the activation after the cancelled question asked nothing";
  EXPECT_TRUE(linked);
}

// A server slower than the retry timer (70 s against 45): the start's question is cancelled,
// PeapOTP activated and answered.  Its attempt comes up once, no second question opens while
// it is under way, and the link stands past the next retry.
TEST(CredentialsXvfb, ASlowServerGetsOneQuestionAndKeepsItsLink) {
  VoXvfb::RunInner("RejectionXvfbInner", "ASlowServerGetsOneQuestionAndKeepsItsLink");
}

TEST_F(RejectionXvfbInner, ASlowServerGetsOneQuestionAndKeepsItsLink) {
  std::vector<std::string> asked;
  VclTest::OnModal("TFormPeapIdPwd", [&](TForm* f) {
    auto* prompt = static_cast<TFormPeapIdPwd*>(f);
    EXPECT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(f)); })) << "the prompt is not on the screen";
    asked.push_back(prompt->editTunnelID->GetText());
    if (asked.size() == 1) {
      SpinUntil([&] { return FocusIn(VoQtWidget(f)); }, 5000);
      Shell("xdotool key Escape");
      SpinUntil([&] { return f->GetModalResult() != mrNone; }, 5000);
    } else {
      // Every question of PeapOTP is answered, as the user did.
      AnswerWith(prompt, kPeap.password);
    }
    GiveUp(f);
  });
  std::string world = CredentialsWorld("ExpOTP");
  world.replace(world.find("ConnectDelayMs=2000"), 19, "ConnectDelayMs=70000");
  ASSERT_NO_FATAL_FAILURE(StoreTheScenariosProfiles(world));
  StartWith(world);
  ASSERT_TRUE(TickUntil([&] { return !asked.empty(); }, 6000)) << "ExpOTP did not ask at start";
  ASSERT_NO_FATAL_FAILURE(ActivateByClick(kPeap.profile, [&] { return asked.size() >= 2; }));
  ASSERT_EQ(asked.size(), 2u);
  ClearLog();
  const bool linked = TickUntil([] { return Linked() == "PeapNet"; }, 75000, nullptr, 1000);
  // Past the retry timer's next tick.
  for (int i = 0; i < 50; ++i) Tick(1000);
  VclTest::OnModal("TFormPeapIdPwd", nullptr);
  EXPECT_TRUE(linked) << "the slow server's attempt did not come up";
  EXPECT_EQ(asked.size(), 2u) << "a second question opened while the attempt was under way";
  EXPECT_EQ(Linked(), "PeapNet") << "the link that came up was dropped";
  EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty()) << "another attempt was started over the one under way";
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
