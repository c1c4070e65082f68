// End to end under a virtual X server with a window manager (openbox when installed): a WAPI
// certificate is installed as a user does it.  The advanced window is opened from the main
// window's button, its certificate tab is clicked, a path typed into a path box is not taken
// (the boxes show only what Browse chose), the two Browse buttons of the install box are
// clicked and a file is chosen in each file dialog (its path typed into the dialog's name box
// and confirmed with Return), and Install is clicked: the certificate is listed on the page,
// on the screen, and held in the certificate library's store.
// The profile editor's certificate button, on a WAPI profile's certificate page, opens the
// advanced window on its certificate tab while the editor holds the other windows: the
// advanced window takes a click, a key and its close, and the editor stays open.
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <QKeyEvent>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "AdvancedForm.h"
#include "MainForm.h"
#include "ProfileEditPages.h"
#include "ProfileEditWAPICertPage.h"
#include "ProfileForm.h"
#include "RecordMaps.h"
#include "VoCommonVcl.h"
#include "wapicert_fixture.h"
#include "xvfb_inner.h"

namespace {

using VoXvfb::Clickable;
using VoXvfb::ClickOnce;
using VoXvfb::Shell;
using VoXvfb::SpinUntil;

std::string At(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    return QObject::eventFilter(o, e);
  }
};

// The ids of the windows given, bottom to top as the window manager stacks them.
std::vector<unsigned long> StackedOf(const std::vector<unsigned long>& ids) {
  std::vector<unsigned long> out;
  const std::string list = Shell("xprop -root _NET_CLIENT_LIST_STACKING");
  const size_t at = list.find('#');
  if (at == std::string::npos) return out;
  std::stringstream s(list.substr(at + 1));
  for (std::string word; s >> word;) {
    const unsigned long id = strtoul(word.c_str(), nullptr, 16);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) out.push_back(id);
  }
  return out;
}
// A window by its caption, for messages.
std::string AsText(QWidget* w) { return "\"" + w->window()->windowTitle().toStdString() + "\""; }
unsigned long Id(QWidget* w) { return static_cast<unsigned long>(w->window()->winId()); }
unsigned long ActiveWindow() { return strtoul(Shell("xdotool getactivewindow").c_str(), nullptr, 10); }

// A point of the window that no other window covers on the screen (as the X server stacks
// them), or (-1, -1).
QPoint Uncovered(QWidget* w) {
  const QRect r = w->geometry();
  for (int y = r.top() + 10; y < r.bottom(); y += 16)
    for (int x = r.left() + 10; x < r.right(); x += 16)
      if (QWidget* at = QApplication::widgetAt(QPoint(x, y)); at && at->window() == w) return {x, y};
  return {-1, -1};
}

// The window manager's state of the window ("Normal", "Iconic"), empty when none.
std::string WmState(QWidget* w) {
  const std::string out = Shell("xprop -id " + std::to_string(Id(w)) + " WM_STATE");
  const size_t at = out.find("window state: ");
  return at == std::string::npos ? "" : out.substr(at + 14, out.find('\n', at) - at - 14);
}

// The windows the key presses reached first (the widget the key was sent to, not the parents
// it went on to).
class KeyWindows : public QObject {
 public:
  KeyWindows() { qApp->installEventFilter(this); }
  ~KeyWindows() override { qApp->removeEventFilter(this); }
  std::vector<QWidget*> windows;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && o->isWidgetType() && o == QApplication::focusWidget())
      windows.push_back(static_cast<QWidget*>(o)->window());
    return QObject::eventFilter(o, e);
  }
};

// Clicks the button, and in the file dialog it opens types the path into the name box and
// presses Return, until done holds.  The dialog runs its own loop inside the button's click:
// a timer on that loop types, step by step, as the dialog becomes ready.
bool ChooseFile(QWidget* button, const std::string& path, const std::function<bool()>& done) {
  if (!button) return false;
  const QString want = QString::fromStdString(path);
  int returns = 0;
  QTimer step;
  step.setInterval(100);
  QObject::connect(&step, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || !VoXvfb::Viewable(d)) return;
    auto* box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!box || !box->isVisible()) return;
    if (QApplication::focusWidget() != box || !d->isActiveWindow()) {
      Shell("xdotool mousemove " + At(box->mapToGlobal(box->rect().center())) + " click 1");
      return;
    }
    if (box->text() != want) {
      // A first try, or keys lost under load: the box is emptied and the path typed again.
      Shell("xdotool key ctrl+a BackSpace");
      Shell("xdotool type --delay 15 '" + path + "'");
      return;
    }
    // Return confirms the name (a second one when the first only closed the completer's list).
    if (returns < 5) {
      ++returns;
      Shell("xdotool key Return");
    }
  });
  const QPoint at = button->mapToGlobal(button->rect().center());
  for (int i = 0; i < 3 && !done(); ++i) {
    returns = 0;
    step.start();
    Shell("xdotool mousemove " + At(at) + " click 1");
    SpinUntil(done, 30000);
    step.stop();
  }
  return done();
}

class WapiCertXvfbInner : public WapiCertTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm_.Start()) << "openbox did not start";
    WapiCertTest::SetUp();
    VoQtInstallView();
  }
  void TearDown() override {
    WapiCertTest::TearDown();
    wm_.Stop();
  }
  VoXvfb::WindowManager wm_;
  static TFrameAdvancedCertManagement* Page() { return FormAdvanced->FrameAdvancedCertManagement; }
  // The view's log from line `from` on (what it heard of the window manager and asked of it).
  std::string ViewLog(size_t from) const {
    std::string out;
    for (size_t i = from; i < debug_.size(); ++i)
      if (debug_[i].find("[qtview]") != std::string::npos) out += debug_[i];
    return out;
  }
  // The program started with profiles stored and every message box answered; the profile list
  // from the main window, the editor from its Add button, a WAPI certificate profile's
  // certificate page, and the advanced window opened on its certificate tab by the page's
  // certificate button, while the editor holds the other windows.
  void OpenAdvancedFromTheEditor() {
    Start();
    FillRepository();
    AnswerMessages();
    FormMain->Show();
    QWidget* profiles = VoQtWidget(FormMain->BtnProfile);
    ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(FormMain)) && Clickable(profiles); }));
    ASSERT_TRUE(ClickOnce(profiles, [&] { return VoXvfb::Viewable(VoQtWidget(FormProfile)); })) << "no profile list";
    QWidget* add = VoQtWidget(FormProfile->BtnProfileAdd);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(add); }));
    ASSERT_TRUE(ClickOnce(add, [&] { return VoXvfb::Viewable(VoQtWidget(E())); })) << "the editor did not open";
    ASSERT_TRUE(E()->HoldsOthers());
    ASSERT_FALSE(FormMain->GetEnabled());

    // A network's name, Next; WAPI certificate as the authentication, Next: the certificate page.
    QWidget* ssid = VoQtWidget(E()->FrameProfileEditWireless->cboxSSID);
    ASSERT_TRUE(ClickOnce(ssid, [&] { return ssid->hasFocus(); }));
    Shell("xdotool type --delay 20 CorvaneHome");
    ASSERT_TRUE(SpinUntil([&] { return E()->FrameProfileEditWireless->cboxSSID->GetText() == "CorvaneHome"; }));
    QWidget* next = VoQtWidget(E()->BtnProfileNext);
    ASSERT_TRUE(ClickOnce(next, [&] { return E()->pCurFrame == E()->FrameProfileEditSecurity; }))
        << (E()->pCurFrame ? E()->pCurFrame->GetName() : "none");
    TComboBox* auth = E()->FrameProfileEditSecurity->cboxAuthentication;
    const int wapi = ComboIndexOfData(auth, AUTH_PAGE_WAPICERT);
    ASSERT_GE(wapi, 0) << "no WAPI certificate authentication offered";
    auth->UserSelect(wapi);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(next); }));
    ASSERT_TRUE(ClickOnce(next, [&] { return E()->pCurFrame == E()->FrameProfileEditWAPICert; }))
        << (E()->pCurFrame ? E()->pCurFrame->GetName() : "none");

    // The certificate button opens the advanced window on its certificate tab.
    QWidget* certButton = VoQtWidget(E()->FrameProfileEditWAPICert->BtnWAPICertCenter);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(certButton); })) << "the certificate button cannot be clicked";
    QWidget* advanced = VoQtWidget(FormAdvanced);
    QWidget* page = VoQtWidget(Page());
    ASSERT_TRUE(ClickOnce(certButton, [&] { return VoXvfb::Viewable(advanced) && page && page->isVisible(); }))
        << "the advanced window did not open on its certificate tab";
    ASSERT_TRUE(E()->GetVisible());
  }
};

}  // namespace

TEST(WapiCertXvfb, ACertificateChosenInTheFileDialogsIsInstalledAndListed) {
  VoXvfb::RunInner("WapiCertXvfbInner", "ACertificateChosenInTheFileDialogsIsInstalledAndListed");
}

TEST_F(WapiCertXvfbInner, ACertificateChosenInTheFileDialogsIsInstalledAndListed) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Start();
  AnswerMessages();  // a message box would say why an install failed

  // The advanced window from the main window's button, then its certificate tab.
  FormMain->Show();
  QWidget* advanced = VoQtWidget(FormMain->BtnAdvanced);
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(FormMain)) && Clickable(advanced); }))
      << "the main window's Advanced button cannot be clicked";
  ASSERT_TRUE(ClickOnce(advanced, [&] { return VoXvfb::Viewable(VoQtWidget(FormAdvanced)); }))
      << "the advanced window did not open";
  QWidget* tab = VoQtWidget(FormAdvanced->TabBtnCertCenter);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(tab); })) << "the certificate tab cannot be clicked";
  QWidget* page = VoQtWidget(Page());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ClickOnce(tab, [&] { return page->isVisible(); })) << "the tab did not show the page";

  // The buttons of the install box are on top, where the user clicks them.
  QWidget* userBrowse = VoQtWidget(Page()->BtnSTACertBrowse);
  QWidget* asBrowse = VoQtWidget(Page()->BtnASCertBrowse);
  QWidget* install = VoQtWidget(Page()->BtnInstall);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(userBrowse) && Clickable(asBrowse) && Clickable(install); }))
      << "a button of the install box cannot be clicked (user " << Clickable(userBrowse) << ", AS "
      << Clickable(asBrowse) << ", install " << Clickable(install) << ")";

  // A path typed into a path box is not taken: the box is read-only, and stays empty.
  for (TEdit* box : {Page()->editSTACert, Page()->editASCert}) {
    SCOPED_TRACE(box->GetName());
    auto* line = qobject_cast<QLineEdit*>(VoQtWidget(box));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isReadOnly());
    ASSERT_TRUE(ClickOnce(line, [&] { return line->hasFocus(); })) << "the box takes no focus";
    KeyCounter keys;
    line->installEventFilter(&keys);
    Shell("xdotool type --delay 15 '/tmp/typed.cer'");
    EXPECT_TRUE(SpinUntil([&] { return keys.presses >= 14; })) << keys.presses << " keys arrived";
    line->removeEventFilter(&keys);
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(line->text(), "");
  }
  EXPECT_TRUE(Page()->m_strUserCertPath.empty());
  EXPECT_TRUE(Page()->m_strASCertPath.empty());

  ASSERT_TRUE(ChooseFile(userBrowse, user1_, [&] { return Page()->m_strUserCertPath == user1_; }))
      << "the user certificate was not chosen: \"" << Page()->m_strUserCertPath << "\"";
  EXPECT_EQ(Page()->editSTACert->GetText(), user1_);
  ASSERT_TRUE(ChooseFile(asBrowse, as_, [&] { return Page()->m_strASCertPath == as_; }))
      << "the AS certificate was not chosen: \"" << Page()->m_strASCertPath << "\"";
  EXPECT_EQ(Page()->editASCert->GetText(), as_);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(install); })) << "Install cannot be clicked after the dialogs";

  TListView* list = Page()->lvCertManagementList;
  ASSERT_TRUE(ClickOnce(install, [&] { return list->GetItems()->GetCount() > 0 || !messages_.empty(); }))
      << "Install did nothing";
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_EQ(list->GetItems()->GetCount(), 1);
  EXPECT_EQ(list->GetItems()->GetItem(0)->GetSubItems()->Get(1), "CN = Station One");
  // On the screen: the row with its subject.
  auto* table = qobject_cast<QTableWidget*>(VoQtWidget(list));
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(SpinUntil([&] {
    if (table->rowCount() != 1) return false;
    for (int c = 0; c < table->columnCount(); ++c)
      if (table->item(0, c) && table->item(0, c)->text() == "CN = Station One") return table->isVisible();
    return false;
  })) << "the list on the screen does not show the certificate";
  // In the library's store: the user certificate with its AS certificate.
  auto read = reinterpret_cast<PFN_VoCertMgr_GetCert>(reinterpret_cast<void*>(GetProcAddress(certLib_, "VoCertMgr_GetCert")));
  ASSERT_NE(read, nullptr);
  read(store_.get());
  ASSERT_EQ(store_->nCertCount, 1u);
  EXPECT_NE(std::string(store_->certs[0].userCert.chSubject).find("Station One"), std::string::npos);
  EXPECT_NE(std::string(store_->certs[0].asCert.chSubject).find("Test AS"), std::string::npos);
}

TEST(WapiCertXvfb, TheEditorsCertificateButtonOpensAnAdvancedWindowThatTakesInput) {
  VoXvfb::RunInner("WapiCertXvfbInner", "TheEditorsCertificateButtonOpensAnAdvancedWindowThatTakesInput");
}

TEST_F(WapiCertXvfbInner, TheEditorsCertificateButtonOpensAnAdvancedWindowThatTakesInput) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  OpenAdvancedFromTheEditor();
  if (HasFatalFailure()) return;
  QWidget* page = VoQtWidget(Page());
  QWidget* advanced = VoQtWidget(FormAdvanced);

  // A click: the wireless tab shows its page, and the certificate tab brings its page back.
  QWidget* wirelessTab = VoQtWidget(FormAdvanced->TabBtnWireless);
  QWidget* wirelessPage = VoQtWidget(FormAdvanced->FrameAdvancedWireless);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(wirelessTab); })) << "the wireless tab cannot be clicked";
  EXPECT_TRUE(ClickOnce(wirelessTab, [&] { return wirelessPage && wirelessPage->isVisible() && !page->isVisible(); }))
      << "the advanced window took no click";
  QWidget* certTab = VoQtWidget(FormAdvanced->TabBtnCertCenter);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(certTab); }));
  EXPECT_TRUE(ClickOnce(certTab, [&] { return page->isVisible(); })) << "the certificate tab took no click";
  // A key: typed into a path box it reaches the box.
  auto* line = qobject_cast<QLineEdit*>(VoQtWidget(Page()->editSTACert));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(line); }));
  EXPECT_TRUE(ClickOnce(line, [&] { return line->hasFocus(); })) << "the path box takes no focus";
  KeyCounter keys;
  line->installEventFilter(&keys);
  Shell("xdotool key --delay 60 a b c");
  EXPECT_TRUE(SpinUntil([&] { return keys.presses >= 3; })) << keys.presses << " keys arrived";
  line->removeEventFilter(&keys);
  // Its close button closes it; the editor stays open, still holding the others.
  QWidget* close = VoQtWidget(FormAdvanced->SysBtnClose);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(close); }));
  EXPECT_TRUE(ClickOnce(close, [&] { return !FormAdvanced->GetVisible() && !VoXvfb::Viewable(advanced); }))
      << "the advanced window did not close";
  EXPECT_TRUE(E()->GetVisible());
  EXPECT_TRUE(VoXvfb::Viewable(VoQtWidget(E())));
  EXPECT_FALSE(FormMain->GetEnabled());
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditWAPICert);
}

// The advanced window that the editor's certificate button opened is in front of the editor,
// with the keyboard: whichever way the desktop takes the program's windows away and brings them
// back (show desktop ended by a task bar's choice or by Alt+Tab, a window minimised and it or
// another chosen in the task bar), and whichever way the user brings the program up while they
// are shown (a second start, a click on the main window the editor holds), they come back, or
// stay, stacked as they were, the advanced window in front of the editor and the editor in
// front of the windows it holds, and the keys go to the advanced window.
TEST(WapiCertXvfb, TheAdvancedWindowComesBackInFrontOfTheEditorWithTheKeyboard) {
  VoXvfb::RunInner("WapiCertXvfbInner", "TheAdvancedWindowComesBackInFrontOfTheEditorWithTheKeyboard");
}

TEST_F(WapiCertXvfbInner, TheAdvancedWindowComesBackInFrontOfTheEditorWithTheKeyboard) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  OpenAdvancedFromTheEditor();
  if (HasFatalFailure()) return;
  QWidget* advanced = VoQtWidget(FormAdvanced);
  QWidget* editor = VoQtWidget(E());
  QWidget* main = VoQtWidget(FormMain);
  QWidget* list = VoQtWidget(FormProfile);
  const std::vector<QWidget*> group = {main, list, editor, advanced};
  std::vector<unsigned long> ids;
  for (QWidget* w : group) ids.push_back(Id(w));
  // The user is in the advanced window: its path box has the keyboard.
  auto* line = qobject_cast<QLineEdit*>(VoQtWidget(Page()->editSTACert));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(line); }));
  ASSERT_TRUE(ClickOnce(line, [&] { return line->hasFocus(); })) << "the path box takes no focus";
  ASSERT_TRUE(SpinUntil([&] { return ActiveWindow() == Id(advanced); })) << "active: " << ActiveWindow();
  std::vector<unsigned long> order = StackedOf(ids);
  ASSERT_EQ(order.size(), ids.size());
  ASSERT_EQ(order.back(), Id(advanced));
  ASSERT_EQ(order[order.size() - 2], Id(editor));

  auto allIn = [&](const std::string& state) {
    for (QWidget* w : group)
      if (WmState(w) != state || (state == "Normal") != VoXvfb::Viewable(w)) return false;
    return true;
  };
  auto noneShown = [&] {
    for (QWidget* w : group)
      if (VoXvfb::Viewable(w)) return false;
    return true;
  };
  auto states = [&] {
    std::string out;
    for (QWidget* w : group) out += AsText(w) + " " + WmState(w) + (VoXvfb::Viewable(w) ? " shown; " : " not shown; ");
    return out;
  };
  auto key = [](const std::string& keys) { Shell("xdotool key --delay 150 " + keys); };
  // Show desktop, sent again once when the window manager took no action on the first key.
  auto showDesktop = [&] {
    key("super+d");
    if (SpinUntil(noneShown)) return true;
    fprintf(stderr, "the window manager took no action on super+d: sent again\n");
    key("super+d");
    return SpinUntil(noneShown);
  };
  auto minimise = [&](QWidget* w) {
    Shell("xdotool windowminimize " + std::to_string(Id(w)));
    return SpinUntil([&] { return allIn("Iconic"); }, 15000);
  };
  auto choose = [&](QWidget* w) { Shell("xdotool windowactivate " + std::to_string(Id(w))); };
  // What a second start of the program does: it asks the running one, as its tray icon's
  // double click, to bring its window up.
  auto secondStart = [&] { PostMessageA(FormMain->GetHandle(), WM_VO_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK); };
  // A click, once, on a part of the main window that the other windows leave uncovered.
  auto clickHeld = [&](QWidget* w) {
    const QPoint at = Uncovered(w);
    ASSERT_GE(at.x(), 0) << "the other windows cover all of " << AsText(w);
    VoXvfb::PressClock::Get().WaitOut();
    Shell("xdotool mousemove " + At(at) + " click 1");
  };
  // Nothing takes the windows away: the user brings the program up while it is in front.
  const std::function<bool()> stays;
  const struct {
    const char* way;
    std::function<bool()> away;
    std::function<void()> back;
    // The main window, brought up, comes in front of the other windows the editor holds.
    bool mainComesUp = false;
  } ways[] = {
      {"show desktop, then a task bar's choice of the main window", showDesktop, [&] { choose(main); }},
      {"show desktop, then Alt+Tab", showDesktop, [&] { key("alt+Tab"); }},
      {"the main window minimised, then chosen again", [&] { return minimise(main); }, [&] { choose(main); }},
      {"the editor minimised, then the main window chosen", [&] { return minimise(editor); }, [&] { choose(main); }},
      {"the advanced window minimised, then chosen again", [&] { return minimise(advanced); },
       [&] { choose(advanced); }},
      {"the advanced window minimised, then the editor chosen", [&] { return minimise(advanced); },
       [&] { choose(editor); }},
      {"the main window minimised, then a second start", [&] { return minimise(main); }, secondStart, true},
      {"a click on the main window, which the editor holds", stays, [&] { clickHeld(main); }, true},
      {"a second start", stays, secondStart, true},
  };
  auto name = [&](unsigned long id) {
    static const char* const names[] = {"the main window", "the profile list", "the editor", "the advanced window"};
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return std::string(names[i]);
    return std::to_string(id);
  };
  auto stacked = [&] {
    std::string out;
    for (unsigned long id : StackedOf(ids)) out += name(id) + "; ";
    return out;
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    // The user is in the advanced window (chosen again after a way that left it behind).
    if (StackedOf(ids) != order || ActiveWindow() != Id(advanced)) {
      choose(advanced);
      ASSERT_TRUE(SpinUntil([&] { return StackedOf(ids) == order && ActiveWindow() == Id(advanced); }))
          << "the advanced window did not come in front: " << stacked();
    }
    if (w.mainComesUp) {
      order.erase(std::find(order.begin(), order.end(), Id(main)));
      order.insert(order.end() - 2, Id(main));
    }
    const size_t logFrom = debug_.size();
    ASSERT_TRUE(!w.away || w.away()) << "the group did not go: " << states();
    // The user takes a moment before bringing the program back: the program, whose thread this
    // test runs on, reads the window manager's reports meanwhile.
    SpinUntil([] { return false; }, 1000);
    w.back();
    if (HasFatalFailure()) return;
    // Windows that stayed in front are in order already: the program brings the modal windows
    // up, and the window manager acts on what it asked, before they are looked at.
    if (!w.away) {
      EXPECT_TRUE(SpinUntil([&] { return ViewLog(logFrom).find(" comes up with ") != std::string::npos; }))
          << "the program brought no window up";
      SpinUntil([] { return false; }, 1500);
    }
    const bool back = SpinUntil([&] { return allIn("Normal"); }, 20000);
    EXPECT_TRUE(back) << "the group did not come back: " << states();
    const bool inOrder = SpinUntil([&] { return StackedOf(ids) == order; }, 10000);
    EXPECT_TRUE(inOrder) << "the windows came back in another order, bottom to top: " << stacked();
    const bool active = SpinUntil([&] { return ActiveWindow() == Id(advanced) && advanced->isActiveWindow(); }, 10000);
    EXPECT_TRUE(active) << "the window manager's active window: " << name(ActiveWindow()) << ", Qt's: "
                        << (QApplication::activeWindow() ? AsText(QApplication::activeWindow()) : "none");
    if (!back || !inOrder || !active) ADD_FAILURE() << "the view's log:\n" << ViewLog(logFrom);
    // The keys go to the advanced window's path box, none to the editor.
    KeyWindows keys;
    Shell("xdotool key --delay 60 a b c");
    EXPECT_TRUE(SpinUntil([&] { return keys.windows.size() >= 3; })) << keys.windows.size() << " keys arrived";
    for (QWidget* at : keys.windows) EXPECT_EQ(at, advanced) << "a key reached " << AsText(at);
    EXPECT_TRUE(line->hasFocus());
    EXPECT_EQ(StackedOf(ids), order) << "the order changed after the group came back: " << stacked();
    // Let the state settle before the next way.
    SpinUntil([] { return false; }, 300);
  }
  EXPECT_TRUE(E()->GetVisible());
  EXPECT_TRUE(FormAdvanced->GetVisible());
  EXPECT_FALSE(FormMain->GetEnabled());
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
