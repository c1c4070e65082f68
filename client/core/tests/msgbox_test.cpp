// The message box (ShowMessageBox) and the progress box on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MessageBoxForm.h"
#include "ProgressMsgForm.h"
#include "ResourceForm.h"
#include "vcl.h"
#include "vcl_test.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    dir_ = fs::temp_directory_path() / ("msgbox_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Languages");
    std::ofstream(dir_ / "Languages" / "Lang_USA.ini")
        << "[Strings]\nSTR_STELVON_MESSAGE=Stelvon Message\nSTR_OK=Okay\n";
    VoModule_SetExePath((dir_ / "Stelvon.exe").c_str());
    VoLocale_SetCountry("USA");
    Application->CreateForm(FormResource);
    Application->CreateForm(FormMessageBox);
    Application->CreateForm(FormProgressMsg);
  }
  void TearDown() override {
    VclTest::Reset();
    FormResource = nullptr;
    FormMessageBox = nullptr;
    FormProgressMsg = nullptr;
    VoLocale_SetCountry(nullptr);
    VoModule_SetExePath(nullptr);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

struct Tick {
  ULONGLONG at;
  String label;
  int bar;
};

// Records every tick of the progress box's timer.
std::vector<Tick> RecordTicks(TFormProgressMsg* f) {
  auto ticks = std::make_shared<std::vector<Tick>>();
  TNotifyEvent inner = f->TimerProgress->OnTimer;
  f->TimerProgress->OnTimer = [f, inner, ticks](TObject* s) {
    inner(s);
    ticks->push_back({VoClock_Now(), f->lblMessageText->Caption, f->ImgProgressBar->Width});
  };
  f->ShowModal();
  f->TimerProgress->OnTimer = inner;
  return *ticks;
}

}  // namespace

TEST_F(DialogTest, MessageBoxCreation) {
  TFormMessageBox* m = FormMessageBox;
  EXPECT_EQ(m->Caption, "Stelvon Message");
  EXPECT_EQ(m->BtnOK->Caption, "Okay");
  EXPECT_EQ(m->BtnOK1->Caption, "OK");
  EXPECT_EQ(m->BtnCancel->Caption, "Cancel");
  EXPECT_EQ(m->FormStyle, fsStayOnTop);
  EXPECT_FALSE(m->PanelOK->Visible);
  EXPECT_FALSE(m->PanelOkCancel->Visible);
  EXPECT_FALSE(m->ImgMessageIcon->GetPicture()->Render().Empty());
}

// The box opens in the middle of the work area of the monitor where the user works: that of
// the window open in front (the profile list on the right monitor), else the pointer's.
TEST_F(DialogTest, TheBoxOpensOnTheMonitorOfTheWindowItBelongsTo) {
  VclTest::Desktop desktop({{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 1024)},
                            {TRect(1280, 0, 2560, 1024), TRect(1280, 0, 2560, 994)}});
  auto* owner = new TForm(Application);
  owner->SetBounds(1600, 500, 400, 300);
  owner->Show();
  const auto centre = [] {
    TFormMessageBox* m = FormMessageBox;
    return TPoint(m->GetLeft() + m->GetWidth() / 2, m->GetTop() + m->GetHeight() / 2);
  };
  int answered = 0;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    const TPoint c = centre();
    EXPECT_NEAR(c.X, 1280 + 640, 1);
    EXPECT_NEAR(c.Y, 497, 1);
    ++answered;
    f->SetModalResult(mrOk);
  });
  EXPECT_EQ(ShowMessageBox("This is the active profile. Delete it anyway?", 1), 1);
  owner->Hide();
  VclInput::SetCursorPos(100, 100);
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    const TPoint c = centre();
    EXPECT_NEAR(c.X, 640, 1);
    EXPECT_NEAR(c.Y, 512, 1);
    ++answered;
    f->SetModalResult(mrOk);
  });
  EXPECT_EQ(ShowMessageBox("told", 0), 1);
  VclTest::OnModal("TFormMessageBox", nullptr);
  EXPECT_EQ(answered, 2);
}

TEST_F(DialogTest, ShowMessageBoxAnswers) {
  struct Case {
    const char* what;
    int okCancel;
    std::function<void(TFormMessageBox*)> answer;
    int result;
  } cases[] = {
      {"OK", 0, [](TFormMessageBox* m) { VclInput::Click(m->BtnOK); }, 1},
      {"OK of OK/Cancel", 1, [](TFormMessageBox* m) { VclInput::Click(m->BtnOK1); }, 1},
      {"Cancel", 5, [](TFormMessageBox* m) { VclInput::Click(m->BtnCancel); }, 2},
      {"system menu", 1, [](TFormMessageBox* m) { VclInput::CloseButton(m); }, 2},
  };
  for (auto& c : cases) {
    bool seen = false;
    VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
      auto* m = static_cast<TFormMessageBox*>(f);
      seen = true;
      EXPECT_EQ(m->lblMessageText->Caption, std::string("text ") + c.what);
      EXPECT_EQ(m->PanelOkCancel->Visible, c.okCancel != 0) << c.what;
      EXPECT_EQ(m->PanelOK->Visible, c.okCancel == 0) << c.what;
      c.answer(m);
    });
    EXPECT_EQ(ShowMessageBox(std::string("text ") + c.what, c.okCancel), c.result) << c.what;
    EXPECT_TRUE(seen);
    EXPECT_FALSE(FormMessageBox->Visible);
  }
}

// A warning shows the skin's warning picture; the next box without one shows the information
// picture again.
TEST_F(DialogTest, WarningsShowTheWarningPicture) {
  auto pixels = [](TImage* i) { return i->GetPicture()->Render().Pixels; };
  const auto info = pixels(FormResource->ImgMessageBoxIcon), warning = pixels(FormResource->ImgMessageBoxWarningIcon);
  ASSERT_NE(info, warning);
  std::vector<std::vector<uint32_t>> shown;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    shown.push_back(pixels(m->ImgMessageIcon));
    VclInput::Click(m->BtnOK);
  });
  EXPECT_EQ(ShowMessageBox("refused", 0, mbiWarning), 1);
  EXPECT_EQ(ShowMessageBox("told", 0), 1);
  EXPECT_EQ(shown, (std::vector<std::vector<uint32_t>>{warning, info}));
}

// One queue for every box: a text told while a box is open follows it (a question is not
// asked then); a text equal to the one on screen or to one waiting is told once, the
// picture counting as part of the text; a text shown and closed is shown again when told
// again.
TEST_F(DialogTest, BoxesToldWhileOneIsOpenFollowIt) {
  std::vector<std::string> shown;
  int question = -1;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    shown.push_back(m->m_strMessage + (m->m_nIcon == mbiWarning ? "!" : ""));
    if (shown.size() == 1) {
      EXPECT_EQ(ShowMessageBox("second", 0), 0);
      EXPECT_EQ(ShowMessageBox("first", 0), 0);  // on screen now
      EXPECT_EQ(ShowMessageBox("second", 0), 0);
      EXPECT_EQ(ShowMessageBox("second", 0, mbiWarning), 0);
      PostMessageBox("second");
      question = ShowMessageBox("really?", 1);
    }
    VclInput::Click(m->BtnOK);
  });
  EXPECT_EQ(ShowMessageBox("first", 0), 1);
  EXPECT_EQ(question, 0);
  Application->ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "second!"}));
  // Shown and closed: told again, shown again.
  EXPECT_EQ(ShowMessageBox("first", 0), 1);
  PostMessageBox("first");
  EXPECT_EQ(shown.size(), 5u);

  TFormMessageBox* keep = FormMessageBox;
  FormMessageBox = nullptr;
  EXPECT_EQ(ShowMessageBox("nobody", 1), 0);
  FormMessageBox = keep;
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A box whose run throws leaves the queue usable: the same text is shown when told again,
// and the texts waiting behind it still come.  The box's end clears FormMessageBox.
TEST_F(DialogTest, ABoxThatThrowsLeavesTheQueueUsable) {
  std::vector<std::string> shown;
  bool boom = true;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    shown.push_back(m->m_strMessage);
    if (boom) {
      boom = false;
      throw Exception("the box failed");
    }
    VclInput::Click(m->BtnOK);
  });
  {
    TBoxFreeSection section;
    PostMessageBox("told");
    PostMessageBox("behind");
  }
  try {
    Application->ProcessMessages();
  } catch (Exception&) {
  }
  EXPECT_FALSE(ClientBoxes().OnScreen());
  Application->ProcessMessages();
  PostMessageBox("told");
  Application->ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"told", "behind", "told"}));
  VclTest::OnModal("TFormMessageBox", nullptr);

  delete FormMessageBox;
  EXPECT_EQ(FormMessageBox, nullptr);
  EXPECT_EQ(ShowMessageBox("gone", 0), 0);
}

TEST_F(DialogTest, TimedProgressTicksTenTimesAndCloses) {
  TFormProgressMsg* p = FormProgressMsg;
  p->m_bSuccess = 0;
  p->m_strMessage = "Connecting";
  p->m_strSuffix = "peer";
  p->m_nDuration = 3000;
  p->m_bTimed = 1;
  VclTest::OnModal("TFormProgressMsg", [](TForm* f) {
    auto* p = static_cast<TFormProgressMsg*>(f);
    EXPECT_EQ(p->TimerProgress->Interval, 300u);
    EXPECT_EQ(p->lblMessageText->Caption, "Connecting\n10%   peer");
    EXPECT_EQ(p->ImgProgressBar->Width, 14) << "the bar shows the 10 % the text reads";
  });
  const ULONGLONG start = VoClock_Now();
  auto ticks = RecordTicks(p);
  ASSERT_EQ(ticks.size(), 10u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].at - start, 300 * (i + 1)) << i;
    EXPECT_EQ(ticks[i].label, "Connecting\n" + std::to_string(10 * (i + 1)) + "%   peer") << i;
    EXPECT_EQ(ticks[i].bar, static_cast<int>(14 * (i + 1))) << i;
  }
  EXPECT_FALSE(p->Visible);
  EXPECT_FALSE(p->TimerProgress->Enabled);
  EXPECT_EQ(p->m_strSuffix, "") << "closing empties the suffix";
  EXPECT_EQ(p->m_nStep, 0);
}

TEST_F(DialogTest, SuccessHurriesTheRemainingSteps) {
  TFormProgressMsg* p = FormProgressMsg;
  p->m_strMessage = "Working";
  p->m_strSuffix = "";
  p->m_nDuration = 3000;
  p->m_bTimed = 1;
  VclTest::OnModal("TFormProgressMsg", [](TForm* f) { static_cast<TFormProgressMsg*>(f)->m_bSuccess = 1; });
  const ULONGLONG start = VoClock_Now();
  auto ticks = RecordTicks(p);
  ASSERT_EQ(ticks.size(), 10u);
  EXPECT_EQ(ticks[0].at - start, 300u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i].at - ticks[i - 1].at, 100u) << i;
  EXPECT_EQ(ticks[0].label, "Working\n10%") << "no suffix, no blanks";
  EXPECT_EQ(p->m_bSuccess, 0);
}

TEST_F(DialogTest, HurriedShortProgressStillFinishes) {
  // 500 ms: ticks of 50 ms; hurried to 5, then to 1 (a tenth of 5 would stop the timer).
  TFormProgressMsg* p = FormProgressMsg;
  p->m_strMessage = "Short";
  p->m_nDuration = 500;
  p->m_bTimed = 1;
  std::vector<unsigned> intervals;
  TNotifyEvent inner = p->TimerProgress->OnTimer;
  p->TimerProgress->OnTimer = [p, inner, &intervals](TObject* s) {
    inner(s);
    intervals.push_back(p->TimerProgress->Interval);
  };
  VclTest::OnModal("TFormProgressMsg", [](TForm* f) { static_cast<TFormProgressMsg*>(f)->m_bSuccess = 1; });
  p->ShowModal();
  EXPECT_FALSE(p->Visible) << "the hurried box finishes its ten steps";
  p->TimerProgress->OnTimer = inner;
  ASSERT_EQ(intervals.size(), 10u);
  EXPECT_EQ(intervals[0], 5u);
  for (size_t i = 1; i < intervals.size(); ++i) EXPECT_EQ(intervals[i], 1u) << i;
  EXPECT_EQ(p->lblMessageText->Caption, "Short\n100%");
}

TEST_F(DialogTest, StaticProgressWaitsForItsOwner) {
  TFormProgressMsg* p = FormProgressMsg;
  p->m_strMessage = "Please wait";
  p->m_strSuffix = "kept out";
  p->m_bTimed = 0;
  VclTest::OnModal("TFormProgressMsg", [](TForm* f) {
    auto* p = static_cast<TFormProgressMsg*>(f);
    EXPECT_EQ(p->lblMessageText->Caption, "Please wait\n0%");
    EXPECT_EQ(p->ImgProgressBar->Width, 0);
    EXPECT_EQ(p->m_nSandGlassIndex, 1) << "the first frame is shown";
    EXPECT_FALSE(p->TimerProgress->Enabled);
    VoClock_Advance(60000);
    EXPECT_TRUE(p->Visible) << "static mode never closes itself";
    p->SetProgress(50);
    EXPECT_EQ(p->ImgProgressBar->Width, 70);
    EXPECT_EQ(p->lblMessageText->Caption, "Please wait\n50%");
    p->SetProgress(100);
  });
  p->ShowModal();
  EXPECT_FALSE(p->Visible);
  EXPECT_EQ(p->ImgProgressBar->Width, 140);

  // Shown again it starts from the beginning; the owner closes it.
  VclTest::OnModal("TFormProgressMsg", [](TForm* f) {
    EXPECT_EQ(static_cast<TFormProgressMsg*>(f)->ImgProgressBar->Width, 0);
    f->Close();
  });
  p->ShowModal();
  EXPECT_FALSE(p->Visible);
}

TEST_F(DialogTest, TooShortDurationNeverTicks) {
  TFormProgressMsg* p = FormProgressMsg;
  p->m_strMessage = "x";
  p->m_nDuration = 9;
  p->m_bTimed = 1;
  VclTest::OnModal("TFormProgressMsg", [](TForm* f) {
    auto* p = static_cast<TFormProgressMsg*>(f);
    EXPECT_EQ(p->TimerProgress->Interval, 0u);
    p->m_bSuccess = 1;
    VoClock_Advance(10000);
    EXPECT_TRUE(p->Visible);
    f->Close();
  });
  p->ShowModal();
  EXPECT_EQ(p->m_bSuccess, 0) << "closing clears the success flag";
}

// PostMessageBox: at once where nothing waits on the box; inside a box-free section the text
// waits for the message loop after the last section closed, after a box already on screen,
// in order, and a text waiting or on screen is told once.  ShowMessageBox holds to the
// sections too: its text waits, and a question is not asked there.
TEST_F(DialogTest, PostedBoxesWaitForTheSectionsAndTheOpenBox) {
  std::vector<std::string> shown;
  bool sectionOpen = false;
  std::function<void(TFormMessageBox*)> during;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    shown.push_back(m->m_strMessage);
    EXPECT_FALSE(sectionOpen) << "a box opened inside a section: " << m->m_strMessage;
    if (during) {
      auto d = std::move(during);
      during = nullptr;
      d(m);
    }
    VclInput::Click(m->BtnOK);
  });
  PostMessageBox("now");
  EXPECT_EQ(shown, std::vector<std::string>{"now"});

  shown.clear();
  {
    TBoxFreeSection outer;
    sectionOpen = true;
    {
      TBoxFreeSection inner;
      PostMessageBox("first");
      PostMessageBox("second");
      PostMessageBox("first");
      EXPECT_EQ(ShowMessageBox("shown", 0, mbiWarning), 0);
      EXPECT_EQ(ShowMessageBox("asked?", 1), 0);
      EXPECT_TRUE(InBoxFreeSection());
    }
    Application->ProcessMessages();  // the outer section is still open
    EXPECT_TRUE(shown.empty());
    sectionOpen = false;
  }
  EXPECT_FALSE(InBoxFreeSection());
  EXPECT_TRUE(shown.empty()) << "shown from the message loop, not inside the section's end";
  Application->ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "shown"}));

  // A text told while another box is open follows it; the one on screen is not repeated.
  shown.clear();
  during = [](TFormMessageBox*) {
    PostMessageBox("on screen");
    PostMessageBox("after");
  };
  PostMessageBox("on screen");
  Application->ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"on screen", "after"}));
  VclTest::OnModal("TFormMessageBox", nullptr);
}

// A window opened inside a section (a modal run there is the user's, not the section's work)
// shows its boxes at once over itself and asks its questions.
TEST_F(DialogTest, AModalWindowInsideASectionShowsItsBoxesAndAsksItsQuestions) {
  std::vector<std::string> shown;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    shown.push_back(m->m_strMessage + (FormProgressMsg->GetVisible() ? " over the window" : ""));
    VclInput::Click(m->m_bOkCancel ? m->BtnOK1 : m->BtnOK);
  });
  int answer = -1;
  VclTest::OnModal("TFormProgressMsg", [&](TForm* f) {
    EXPECT_FALSE(InBoxFreeSection());
    ShowMessageBox("Invalid PIN");
    answer = ShowMessageBox("Sure?", 1);
    f->Close();
  });
  {
    TBoxFreeSection section;
    FormProgressMsg->ShowModal();
    EXPECT_TRUE(InBoxFreeSection());
  }
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"Invalid PIN over the window", "Sure? over the window"}));
  VclTest::OnModal("TFormMessageBox", nullptr);
  VclTest::OnModal("TFormProgressMsg", nullptr);
}
