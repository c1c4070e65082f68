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

#include <string>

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
  Start();
  FillRepository();
  AnswerMessages();

  // The profile list from the main window, the editor from its Add button.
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

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
