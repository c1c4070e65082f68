// Forms, the application, modal loops and responders, the platform hooks.
#include <string>
#include <vector>

#include "fixture.h"

namespace {

std::vector<std::string> g_order;

class TFormDialog : public TForm {
 public:
  explicit TFormDialog(TComponent* owner) : TForm(owner) {
    BtnOk = new TButton(this);
    BtnOk->Parent = this;
    BtnOk->ModalResult = mrOk;
    Timer = new TTimer(this);
    Timer->Enabled = false;
    Timer->Interval = 3000;
    Timer->OnTimer = [this](TObject*) {
      ++Ticks;
      if (CloseOnTick) Close();
    };
    OnCreate = [this](TObject*) { Created = BtnOk != nullptr; };
    OnDestroy = [this](TObject*) { g_order.push_back(ClassName()); };
  }
  TButton* BtnOk;
  TTimer* Timer;
  bool Created = false;
  bool CloseOnTick = false;
  int Ticks = 0;
};

// A window with nothing on it yet: no button answers it.
class TFormEmpty : public TForm {
 public:
  using TForm::TForm;
};

class TFormMain : public TForm {
 public:
  explicit TFormMain(TComponent* owner) : TForm(owner) {
    Caption = "Main title";
    AddMessageHandler(WM_USER + 100, [this](TMessage& m) { Got = (int)m.LParam; });
    OnDestroy = [this](TObject*) { g_order.push_back(ClassName()); };
  }
  int Got = 0;
  int Proc = 0;
  int Moves = 0;
  LPARAM Moved = 0;
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_USER + 1) ++Proc;
    if (m.Msg == WM_MOVE) ++Moves, Moved = m.LParam;
    TForm::WndProc(m);
  }
};

class Forms : public VclFixture {};

TEST_F(Forms, CreateFormOrderMainFormAndReverseDestruction) {
  TFormDialog* dlg = nullptr;
  TFormMain* main = nullptr;
  Application->CreateForm(dlg);
  Application->CreateForm(&main);
  EXPECT_TRUE(dlg->Created);  // OnCreate after the constructor built the components
  EXPECT_EQ(Application->MainForm, dlg);
  g_order.clear();
  Application->DestroyForms();
  EXPECT_EQ(g_order, (std::vector<std::string>{"TFormMain", "TFormDialog"}));
}

TEST_F(Forms, WindowClassCaptionAndMessageMap) {
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  HWND h = FindWindowA(main->ClassName().c_str(), "Main title");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h, main->Handle);
  EXPECT_EQ(main->ClassName(), "TFormMain");
  // unnamed forms take the designer's default name, unique under their owner
  EXPECT_EQ(main->Name, "FormMain");
  TFormMain* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(second->Name, "FormMain_1");
  PostMessageA(h, WM_USER + 100, 0, 0x203);
  PostMessageA(h, WM_USER + 1, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(main->Got, 0x203);
  EXPECT_EQ(main->Proc, 1);
}

TEST_F(Forms, ModalResponderAnswersAndUnansweredModalFails) {
  TFormDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  VclTest::OnModal(dlg->ClassName(), [](TForm* f) { VclInput::Click(static_cast<TFormDialog*>(f)->BtnOk); });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_FALSE(dlg->Visible);
  VclTest::ClearResponders();
  try {
    dlg->ShowModal();
    FAIL() << "an unanswered modal form must fail";
  } catch (VclTest::EModalNotAnswered& e) {
    EXPECT_EQ(e.FormClass, dlg->ClassName());
  }
  EXPECT_FALSE(dlg->Visible);
  EXPECT_EQ(VclTest::ModalDepth(), 0);
}

TEST_F(Forms, TimersRunInsideModalLoopsAndCloseEndsWithCancel) {
  TFormDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  dlg->CloseOnTick = true;
  dlg->Timer->Enabled = true;
  ULONGLONG start = VoClock_Now();
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_EQ(dlg->Ticks, 1);
  EXPECT_EQ(VoClock_Now() - start, 3000u);
  // A form that is already visible cannot become modal.
  dlg->Show();
  EXPECT_THROW(dlg->ShowModal(), EInvalidOperation);
}

// A window that waits for the user opens from the message loop, never inside the work that
// asks for it; one that is not ready waits until the window in its way has gone.
TEST_F(Forms, OpeningsRunFromTheLoopInOrderOnceReady) {
  TFormDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  dlg->CloseOnTick = true;
  std::vector<std::string> ran;
  int a = 0, b = 0, c = 0;
  ASSERT_TRUE(Application->OpenWhenLoopFree(&a, [&] {
    ran.push_back("a");
    dlg->Timer->Enabled = true;
    dlg->ShowModal();  // b is tried inside this run, and waits for it
    ran.push_back("a answered");
  }));
  ASSERT_TRUE(Application->OpenWhenLoopFree(&b, [&] { ran.push_back("b"); }, [&] { return !dlg->Visible; }));
  ASSERT_TRUE(Application->OpenWhenLoopFree(&b, [&] { ran.push_back("b again"); }));
  ASSERT_TRUE(Application->OpenWhenLoopFree(&c, [&] { ran.push_back("c"); }));
  Application->CancelOpening(&c);  // its request ended first
  EXPECT_TRUE(ran.empty()) << "nothing opens inside the asker's own work";
  EXPECT_TRUE(Application->OpeningWaits(&a));
  EXPECT_FALSE(Application->OpeningWaits(&c));
  Application->ProcessMessages();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "a answered", "b"}));
  EXPECT_FALSE(Application->OpeningWaits(&b));
  Application->ProcessMessages();
  EXPECT_EQ(ran.size(), 3u) << "each opening runs once";
}

// The helper's own rule: nothing opens over another window that waits for the user, whoever
// asks and whatever its Ready says.  An opening asked while a modal window runs opens once
// that window has been answered, and a modal window it opens holds the next one back.
TEST_F(Forms, OpeningsNeverOpenInsideAModalRun) {
  TFormDialog* prompt = nullptr;
  TFormDialog* page = nullptr;
  Application->CreateForm(prompt);
  Application->CreateForm(page);
  prompt->CloseOnTick = page->CloseOnTick = true;
  std::vector<std::string> ran;
  auto note = [&](const std::string& what) {
    ran.push_back(Application->ModalLevel() > 0 ? what + " inside " + Application->InnermostModalForm()->Name : what);
  };
  int a = 0, b = 0;
  bool asked = false;
  page->OnShow = [&](TObject*) {
    if (asked) return;
    asked = true;
    // Asked while the page waits for the user (its own timer answers it).
    ASSERT_TRUE(Application->OpenWhenLoopFree(&a, [&] {
      note("a");
      prompt->Timer->Enabled = true;
      prompt->ShowModal();  // b waits for this run, though it needs nothing else
      prompt->Timer->Enabled = false;
      note("a answered");
    }));
    ASSERT_TRUE(Application->OpenWhenLoopFree(&b, [&] { note("b"); }));
  };
  page->Name = "Page";
  prompt->Name = "Prompt";
  page->Timer->Enabled = true;
  page->ShowModal();
  page->Timer->Enabled = false;
  EXPECT_TRUE(ran.empty()) << ran.front();
  EXPECT_TRUE(Application->OpeningWaits(&a));
  Application->ProcessMessages();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "a answered", "b"}));
}

// The desktop's close of a window runs the window's own close: its close control, or for a
// modal window its Cancel button; a window without either closes as the system menu closes it.
TEST_F(Forms, TheDesktopsCloseRunsTheWindowsOwnClose) {
  TFormDialog* dlg = nullptr;
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(dlg);
  auto* own = new TImage(dlg);
  own->Parent = dlg;
  int ownClicks = 0;
  own->OnClick = [&](TObject*) {
    ++ownClicks;
    dlg->Timer->Enabled = false;
    dlg->Close();
  };
  dlg->CloseControl = own;
  dlg->Timer->Enabled = true;
  dlg->Show();
  VclInput::CloseButton(dlg);
  EXPECT_EQ(ownClicks, 1);
  EXPECT_FALSE(dlg->Visible);
  EXPECT_FALSE(dlg->Timer->Enabled);
  // A disabled close control, or a disabled window, takes no close.
  dlg->Show();
  own->Enabled = false;
  VclInput::CloseButton(dlg);
  own->Enabled = true;
  dlg->Enabled = false;
  VclInput::CloseButton(dlg);
  dlg->Enabled = true;
  EXPECT_EQ(ownClicks, 1);
  EXPECT_TRUE(dlg->Visible);
  dlg->Hide();

  // Modal, without a close control: its Cancel button answers (its own handler runs); with no
  // Cancel button it ends as Cancel.
  dlg->CloseControl = nullptr;
  auto* cancel = new TButton(dlg);
  cancel->Parent = dlg;
  cancel->Cancel = true;
  cancel->ModalResult = mrAbort;  // tells the button's answer from the plain close's
  VclTest::OnModal(dlg->ClassName(), [](TForm* f) { VclInput::CloseButton(f); });
  EXPECT_EQ(dlg->ShowModal(), mrAbort);
  cancel->Visible = false;
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  VclTest::OnModal(dlg->ClassName(), nullptr);

  // Neither: the form's close (OnClose decides).
  bool closed = false;
  main->OnClose = [&](TObject*, TCloseAction& a) {
    closed = true;
    a = caNone;
  };
  main->Show();
  VclInput::CloseButton(main);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(main->Visible);
}

TEST_F(Forms, CloseRulesForModelessAndMainForms) {
  TFormDialog* dlg = nullptr;
  TFormMain* main = nullptr;
  Application->CreateForm(dlg);
  Application->CreateForm(main);
  main->Show();
  TCloseAction want = caHide;
  main->OnClose = [&](TObject*, TCloseAction& a) { a = want; };
  VclInput::CloseButton(main);
  EXPECT_FALSE(main->Visible);
  main->Show();
  want = caNone;
  main->Close();
  EXPECT_TRUE(main->Visible);
  // Closing the main form ends the application; code after Terminate still runs.
  dlg->Close();
  EXPECT_TRUE(Application->Terminated);
}

// What the desktop does to a window that is not the application's main form: a move reaches
// the form's window procedure as WM_MOVE and the form takes the place; a minimise by the
// window manager (the system command) is undone by restoring the application, whose own
// window was never minimised.
TEST_F(Forms, DesktopMovesAndMinimisesReachTheForm) {
  TFormDialog* dlg = nullptr;
  TFormMain* main = nullptr;
  Application->CreateForm(dlg);
  Application->CreateForm(main);
  main->SetBounds(100, 80, 400, 162);
  main->Show();
  VclInput::MoveForm(main, 250, -20);
  EXPECT_EQ(main->Moves, 1);
  EXPECT_EQ(main->Moved, MAKELPARAM(250, static_cast<WORD>(-20)));
  EXPECT_EQ(main->Left, 250);
  EXPECT_EQ(main->Top, -20);
  EXPECT_EQ(main->Width, 400);
  // Moves from code are the program's own: no WM_MOVE.
  main->Left = 300;
  EXPECT_EQ(main->Moves, 1);

  int restores = 0;
  Application->OnRestore = [&](TObject*) { ++restores; };
  main->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(main->WindowState, wsMinimized);
  EXPECT_FALSE(Application->IsMinimized());
  Application->Restore();
  EXPECT_EQ(main->WindowState, wsNormal);
  EXPECT_EQ(restores, 0) << "the application itself was not minimised";
  // The application minimised as a whole comes back as a whole, and says so.
  Application->Minimize();
  EXPECT_EQ(main->WindowState, wsMinimized);
  Application->Restore();
  EXPECT_EQ(main->WindowState, wsNormal);
  EXPECT_EQ(restores, 1);
}

// The view reports every place the window system confirms, through the form's one way in.
// The program's own move is one pending request (a marker holding the places asked since the
// last confirmed one): while it is pending, those places are the window system catching up;
// any other place, and once the request is answered (or left unanswered too long) every place
// that differs from the form's, is the desktop's and reaches the program as WM_MOVE at once,
// also a place the program asked for earlier.
TEST_F(Forms, ConfirmedPlacesThatDifferFromTheFormAreTheDesktopsMoves) {
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  main->SetBounds(100, 80, 400, 162);
  main->Show();
  EXPECT_FALSE(main->PlacePending()) << "placing a window before it is shown asks nothing";
  EXPECT_EQ(main->WindowPlaced(100, 80), 0u);
  // The program drags the window through 110 and 120 to 130; the answers come later.
  for (int x : {110, 120, 130}) main->Left = x;
  EXPECT_TRUE(main->PlacePending());
  EXPECT_GT(main->WindowPlaced(110, 80), 0u) << "an answer to an earlier move: the view reports again later";
  EXPECT_GT(main->WindowPlaced(120, 80), 0u);
  EXPECT_EQ(main->Moves, 0);
  EXPECT_EQ(main->Left, 130);
  EXPECT_EQ(main->WindowPlaced(130, 80), 0u);
  EXPECT_FALSE(main->PlacePending());
  // The desktop moves the window to a place the program asked for before: it is the desktop's.
  EXPECT_EQ(main->WindowPlaced(110, 80), 0u);
  EXPECT_EQ(main->Moves, 1);
  EXPECT_EQ(main->Left, 110);
  EXPECT_FALSE(main->PlacePending()) << "taking the desktop's place is no request";
  // While a request is pending, a place the program never asked for is the desktop's at once
  // (the window manager moved the window just after the program did).
  main->Top = 300;
  EXPECT_TRUE(main->PlacePending());
  EXPECT_EQ(main->WindowPlaced(110, 290), 0u);
  EXPECT_EQ(main->Moves, 2);
  EXPECT_EQ(main->Top, 290);
  EXPECT_FALSE(main->PlacePending());
  // A request the window system leaves at a place asked for earlier (the desktop kept the
  // window there): once the answer is overdue, the place the view reports again is the
  // desktop's.
  main->Top = 310;
  main->Top = 320;
  const DWORD again = main->WindowPlaced(110, 310);
  ASSERT_GT(again, 0u);
  EXPECT_LE(again, TForm::PlaceAnswerMs);
  VoClock_Advance(again);
  EXPECT_EQ(main->WindowPlaced(110, 310), 0u);
  EXPECT_EQ(main->Moves, 3);
  EXPECT_EQ(main->Top, 310);
  // Hidden, the form forgets its request.
  main->Left = 500;
  main->Hide();
  EXPECT_FALSE(main->PlacePending());
}

// A form centred by its Position is centred when first shown; later showings keep its place.
TEST_F(Forms, ACentredFormIsCentredWhenFirstShownOnly) {
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  main->SetBounds(0, 0, 400, 200);
  main->Position = poDesktopCenter;
  main->Show();
  const TRect area = Screen->WorkAreaRect;
  const int left = area.Left + (area.Width() - 400) / 2, top = area.Top + (area.Height() - 200) / 2;
  EXPECT_EQ(main->Left, left);
  EXPECT_EQ(main->Top, top);
  main->Hide();
  VclInput::MoveForm(main, 40, 50);  // the user's place (a hidden window takes it too)
  main->Show();
  EXPECT_EQ(main->Left, 40);
  EXPECT_EQ(main->Top, 50);
  main->Hide();
  main->Position = poScreenCenter;  // asked for again: centred at the next showing
  main->Show();
  EXPECT_EQ(main->Left, left);
  EXPECT_EQ(main->Top, top);
}

// A window never given a place (at the screen's corner) is centred on the window it was opened
// from when shown, moved down and right past a shown window there; a docked window keeps the
// corner, the place its relation gave it.
TEST_F(Forms, AWindowNeverPlacedIsCentredOnItsOpenerUnlessDocked) {
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  main->SetBounds(300, 200, 400, 200);
  main->Show();
  TFormEmpty* first = nullptr;
  TFormEmpty* second = nullptr;
  TFormEmpty* docked = nullptr;
  for (TFormEmpty** f : {&first, &second, &docked}) {
    Application->CreateForm(*f);
    (*f)->SetBounds(0, 0, 200, 100);
  }
  first->Show();
  EXPECT_EQ(first->BoundsRect, TRect(400, 250, 600, 350));
  main->SetFocus();
  second->Show();
  EXPECT_EQ(second->BoundsRect, TRect(424, 274, 624, 374));
  docked->SetDockedTo(main);
  docked->Show();
  EXPECT_EQ(docked->BoundsRect, TRect(0, 0, 200, 100));
}

// Two monitors side by side, the right one with a panel at its top: a window centred by the
// screen goes to the middle of the work area of the monitor of the window it belongs to (the
// active one), or of the pointer's when it belongs to none.
TEST_F(Forms, TheScreenPlacesAWindowOnTheMonitorOfItsOwner) {
  VclTest::Desktop desktop({{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 1000)},
                            {TRect(1280, 0, 2560, 1024), TRect(1280, 30, 2560, 1024)}});
  EXPECT_EQ(Screen->WorkAreaOfRect(TRect(1200, 10, 1400, 110)), TRect(1280, 30, 2560, 1024));  // most of it
  EXPECT_EQ(Screen->WorkAreaOfRect(TRect(1000, 10, 1400, 110)), TRect(0, 0, 1280, 1000));
  EXPECT_EQ(Screen->WorkAreaOfRect(TRect(3000, 2000, 3100, 2100)), TRect(1280, 30, 2560, 1024));  // the nearest
  EXPECT_EQ(Screen->GetDesktopWorkAreaRect(), TRect(0, 0, 2560, 1024));

  TFormMain* main = nullptr;
  Application->CreateForm(main);
  main->SetBounds(1500, 100, 400, 200);
  main->Show();
  TFormDialog* box = nullptr;
  Application->CreateForm(box);
  box->SetBounds(0, 0, 300, 120);
  box->Position = poScreenCenter;
  box->Show();
  EXPECT_EQ(box->Left, 1280 + (1280 - 300) / 2);
  EXPECT_EQ(box->Top, 30 + (994 - 120) / 2);
  // With no window of its own shown, the pointer's monitor.
  box->Hide();
  main->Hide();
  box->Position = poDesktopCenter;
  VclInput::SetCursorPos(200, 300);
  box->Show();
  EXPECT_EQ(box->Left, (1280 - 300) / 2);
  EXPECT_EQ(box->Top, (1000 - 120) / 2);
}

TEST_F(Forms, EnterAndEscapePressTheDialogButtons) {
  TFormDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  auto* edit = new TEdit(dlg);
  edit->Parent = dlg;
  auto* cancel = new TButton(dlg);
  cancel->Parent = dlg;
  cancel->ModalResult = mrCancel;
  cancel->Cancel = true;
  dlg->BtnOk->Default = true;
  struct Case { const char* what; TWinControl* target; char key; TModalResult expected; };
  const Case cases[] = {
      {"Enter in an edit presses the default button", edit, '\r', mrOk},
      {"Escape presses the cancel button", edit, 27, mrCancel},
      {"Enter on a button presses that button", cancel, '\r', mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VclTest::OnModal(dlg->ClassName(), [&](TForm*) { VclInput::KeyPress(c.target, c.key); });
    EXPECT_EQ(dlg->ShowModal(), c.expected);
  }
  // A handler that swallows the key keeps the dialog open until something else answers.
  edit->OnKeyPress = [](TObject*, char& key) { key = 0; };
  VclTest::OnModal(dlg->ClassName(), [&](TForm*) {
    VclInput::KeyPress(edit, '\r');
    if (!dlg->ModalResult) VclInput::Click(cancel);
  });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);

  // The system's message box: Enter answers its first button, Escape its Cancel.
  VclTest::ClearResponders();
  VclTest::OnModal("TMessageForm", [](TForm* f) { VclInput::KeyPress(f, 27); });
  EXPECT_EQ(MessageBoxA(nullptr, "Go?", "Ask", MB_OKCANCEL), IDCANCEL);
  VclTest::OnModal("TMessageForm", [](TForm* f) { VclInput::KeyPress(f, '\r'); });
  EXPECT_EQ(MessageBoxA(nullptr, "Go?", "Ask", MB_OKCANCEL), IDOK);

  // Escape ends any modal window as Cancel, also one without a Cancel button.
  TFormEmpty* empty = nullptr;
  Application->CreateForm(empty);
  VclTest::OnModal("TFormEmpty", [](TForm* f) { VclInput::KeyPress(f, 27); });
  EXPECT_EQ(empty->ShowModal(), mrCancel);
}

// A window opened beside its opener that holds the others (they are disabled while it is
// open) is their modal window to the view, from its showing or from when it starts to hold
// them, until it lets them go; Escape closes it with its own close control (its closing work
// enables the others), and does nothing to a window that holds nothing.
TEST_F(Forms, AWindowThatHoldsTheOthersIsTheirModalWindow) {
  struct View : IVclView {
    std::vector<std::pair<TForm*, bool>> shown;
    int styles = 0;
    void FormShown(TForm* f, bool modal) override { shown.emplace_back(f, modal); }
    void ControlChanged(TControl* c, TViewChange what) override {
      if (what == TViewChange::Style && dynamic_cast<TForm*>(c)) ++styles;
    }
  } view;
  struct ViewBack {
    ~ViewBack() { VclSetView(nullptr); }
  } back;
  VclSetView(&view);
  TFormMain* owner = nullptr;
  TFormEmpty* editor = nullptr;
  Application->CreateForm(owner);
  Application->CreateForm(editor);
  auto* close = new TButton(editor);
  close->Parent = editor;
  close->OnClick = [&](TObject*) {
    owner->Enabled = true;
    editor->SetHoldsOthers(false);
    editor->Close();
  };
  editor->CloseControl = close;
  auto* edit = new TEdit(editor);
  edit->Parent = editor;

  owner->Show();
  owner->Enabled = false;
  editor->SetHoldsOthers(true);
  editor->Show();
  ASSERT_FALSE(view.shown.empty());
  EXPECT_EQ(view.shown.back(), std::make_pair(static_cast<TForm*>(editor), true));
  EXPECT_TRUE(editor->HoldsOthers());
  EXPECT_FALSE(editor->IsModal()) << "no loop of its own";
  VclInput::KeyPress(edit, 27);
  EXPECT_FALSE(editor->GetVisible()) << "Escape is its Cancel";
  EXPECT_TRUE(owner->Enabled);
  EXPECT_FALSE(editor->HoldsOthers());

  // Marked once shown: the view hears of it at once.
  editor->Show();
  EXPECT_EQ(view.shown.back(), std::make_pair(static_cast<TForm*>(editor), false));
  const int styles = view.styles;
  editor->SetHoldsOthers(true);
  EXPECT_EQ(view.styles, styles + 1);
  editor->SetHoldsOthers(false);
  EXPECT_EQ(view.styles, styles + 2);
  VclInput::KeyPress(edit, 27);
  EXPECT_TRUE(editor->GetVisible()) << "Escape on a window that holds nothing";
}

// Places and sizes from outside (a skin file) are cut to the window limits: an auto-sized
// form never does arithmetic beyond them.
TEST_F(Forms, PlacesAndSizesStayWithinTheWindowLimits) {
  TFormDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  dlg->AutoSize = true;
  auto* far = new TPanel(dlg);
  far->Parent = dlg;
  far->SetBounds(INT_MAX, INT_MAX, INT_MAX, 20);
  EXPECT_EQ(far->Left, kMaxCoordinate);
  EXPECT_EQ(far->Width, kMaxCoordinate);
  EXPECT_EQ(dlg->Width, kMaxCoordinate);
  EXPECT_EQ(dlg->Height, kMaxCoordinate);
  far->SetBounds(INT_MIN, -5, -5, INT_MIN);
  EXPECT_EQ(far->Left, -kMaxCoordinate);
  EXPECT_EQ(far->Width, 0);
  EXPECT_EQ(far->Height, 0);
}

TEST_F(Forms, MessageBoxGoesThroughTheModalMachinery) {
  VclTest::OnMessageBox([](const String& text, const String&, UINT type) {
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Sure?", "Ask", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "Tell", MB_OK), IDOK);
  ASSERT_EQ(VclTest::MessageBoxes().size(), 2u);
  EXPECT_EQ(VclTest::MessageBoxes()[0].Text, "Sure?");
  EXPECT_EQ(VclTest::MessageBoxes()[0].Caption, "Ask");
  VclTest::ClearResponders();
  EXPECT_THROW(MessageBoxA(nullptr, "Nobody", "Here", MB_OK), VclTest::EModalNotAnswered);
  // The exception box is captioned with the application's title.
  Application->Title = "Wireless Client Utility";
  VclTest::OnMessageBox([](const String&, const String&, UINT) { return IDOK; });
  EConvertError e("bad");
  Application->ShowException(&e);
  EXPECT_EQ(VclTest::MessageBoxes().back().Caption, "Wireless Client Utility");
  EXPECT_EQ(VclTest::MessageBoxes().back().Text, "bad.");
}

TEST_F(Forms, WindowHooksStyleRegionShowAndTray) {
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  main->BorderStyle = bsSingle;
  HWND h = main->Handle;
  LONG style = GetWindowLongA(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  SetWindowLongA(h, GWL_STYLE, style & 0xFF33FFFF);
  EXPECT_FALSE(main->GetWindowStyle() & WS_CAPTION);
  HRGN r = CreateRectRgn(0, 0, 10, 5);
  SetWindowRgn(h, r, TRUE);
  EXPECT_EQ(main->GetRegion(), r);
  ShowWindow(h, SW_SHOW);
  EXPECT_TRUE(main->Visible);
  ShowWindow(h, SW_HIDE);
  EXPECT_FALSE(main->Visible);

  TIcon icon;
  TPixelImage px;
  px.Width = px.Height = 16;
  px.Pixels.assign(256, 0xFF0000FFu);
  icon.SetImages({px});
  NOTIFYICONDATAA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = h;
  nid.uID = 1;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = WM_USER + 100;
  nid.hIcon = icon.Handle;
  strcpy(nid.szTip, "Link good");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &nid));
  auto icons = VclTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].Tip, "Link good");
  ASSERT_EQ(icons[0].Icon.size(), 1u);
  EXPECT_EQ(icons[0].Icon[0].Pixels[0], 0xFF0000FFu);
  VclInput::TrayMouse(h, 1, WM_LBUTTONDBLCLK);
  Application->ProcessMessages();
  EXPECT_EQ(main->Got, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &nid));
  EXPECT_TRUE(VclTrayIcons().empty());
}

TEST_F(Forms, PopupMenuItemRunsAfterTheMenuCloses) {
  TFormMain* main = nullptr;
  Application->CreateForm(main);
  auto* menu = new TPopupMenu(main);
  auto* a = new TMenuItem(main);
  a->Caption = "Open";
  auto* sep = new TMenuItem(main);
  sep->Caption = "-";
  auto* b = new TMenuItem(main);
  b->Caption = "Exit";
  menu->Items->Add(a);
  menu->Items->Add(b);
  menu->Items->Insert(0, sep);  // leading separator is reduced away when shown
  EXPECT_EQ(menu->Items->ShownItems(), (std::vector<TMenuItem*>{a, b}));
  EXPECT_EQ(a->ShownCaption(), "&Open");
  menu->AutoHotkeys = maManual;
  EXPECT_EQ(a->ShownCaption(), "Open");
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  VclTest::OnPopup([&](TPopupMenu*) { return b; });
  menu->Popup(5, 6);
  EXPECT_EQ(clicks, 0);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  menu->Items->Delete(1);  // taken out, still owned by the form
  EXPECT_EQ(menu->Items->Count, 2);
}

TEST_F(Forms, FileDialogsAddTheDefaultExtension) {
  TSaveDialog dlg(nullptr);
  dlg.DefaultExt = "prof";
  VclTest::OnFileDialog([](TOpenDialog* d) {
    d->FileName = "/tmp/export";
    return true;
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FileName, "/tmp/export.prof");
  VclTest::OnFileDialog([](TOpenDialog*) { return false; });
  EXPECT_FALSE(dlg.Execute());
}

}  // namespace
