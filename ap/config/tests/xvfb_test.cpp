// Brimmar's windows as real windows under a virtual X server with a window manager, used
// with the X server's mouse and keyboard (xdotool):
// - a paste into a number box (the advanced window's beacon interval and idle time, the
//   wizard's group rekey interval) that is not all digits leaves the box as it was, and
//   nothing of it is stored;
// - Home and End go to the first and the last row of the access-control list and of the
//   associated-station list, and a typed character to the access list's entry that starts
//   with it;
// - a 32-character network name set in the wizard leaves the main window the width of its
//   shape, shows in the label's hint, and the access-control window docks to that edge.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolTip>

#include <string>
#include <vector>

#include "ApAccessControlForm.h"
#include "ApAdvancedForm.h"
#include "ApAboutForm.h"
#include "ApAssociateListForm.h"
#include "ApConfigAPForm.h"
#include "ap_mainform_fixture.h"
#include "xvfb_inner.h"

namespace {

using VoXvfb::Clickable;
using VoXvfb::ClickOnce;
using VoXvfb::Shell;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

class ApXvfbInner : public ApMainForm {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm_.Start()) << "openbox did not start";
    ApMainForm::SetUp();
  }
  void TearDown() override {
    ApMainForm::TearDown();
    wm_.Stop();
  }
  // Brimmar's windows on one adapter, the stored configuration changed by edit (before the
  // windows show it), and the main window on the screen.
  void Start(const std::string& scenario = "", const std::function<void(AP_CONFIG_DATA&)>& edit = {}) {
    LoadScenario(1, true, "", scenario);
    VclTest::OnMessageBox([this](const String& text, const String&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    CreateWindows();
    if (edit) {
      AP_CONFIG_DATA c = Stored();
      edit(c);
      AP_CONFIG_EXTRA e;
      memset(&e, 0, sizeof e);
      e.RekeyInterval = c.RekeyInterval;
      VOAPAPI.VOAP_WriteandSetConfigData(c, e);
    }
    Run(3000);
    FormMain->Show();
    ASSERT_TRUE(SpinUntil([&] { return Viewable(VoQtWidget(FormMain)) && Clickable(VoQtWidget(FormMain->BtnAdvanced)); }))
        << "the main window is not on the screen";
  }
  // Opens a window with a click on the main window's button.
  void Open(TControl* button, TForm* form) {
    ASSERT_TRUE(ClickOnce(VoQtWidget(button), [&] { return Viewable(VoQtWidget(form)); }))
        << form->GetName() << " did not open";
  }
  static AP_CONFIG_DATA Stored() {
    AP_CONFIG_DATA c;
    memset(&c, 0, sizeof c);
    VOAPAPI.VOAP_ReadConfigData(&c);
    return c;
  }
  // Pastes text over the whole of the box with the keyboard, then takes its last character
  // back (a Backspace, which shows that the keys have arrived); what the box then shows.
  static std::string PasteThenBackspace(TEdit* box, const char* text) {
    QWidget* w = VoQtWidget(box);
    const std::string before = box->GetText();
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    if (!SpinUntil([&] { return QApplication::clipboard()->text() == QString::fromUtf8(text); })) return "(no clipboard)";
    if (!ClickOnce(w, [&] { return w->hasFocus(); })) return "(no focus)";
    Shell("xdotool key --delay 100 ctrl+a ctrl+v End BackSpace");
    SpinUntil([&] { return box->GetText() != before; });
    return box->GetText();
  }
  static void Type(const char* keys) { Shell(std::string("xdotool type --delay 100 ") + keys); }
  std::vector<std::string> boxes;
  VoXvfb::WindowManager wm_;
};

}  // namespace

TEST(ApXvfb, APasteThatIsNotANumberLeavesTheNumberBoxAsItWas) {
  VoXvfb::RunInner("ApXvfbInner", "APasteThatIsNotANumberLeavesTheNumberBoxAsItWas");
}

TEST_F(ApXvfbInner, APasteThatIsNotANumberLeavesTheNumberBoxAsItWas) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Start();
  Open(FormMain->BtnAdvanced, FormAdvanced);
  TFrameAdvanced* page = FormAdvanced->FrameAdvanced;
  ASSERT_EQ(page->editBeaconInterval->GetText(), "100");
  ASSERT_EQ(page->editIdleTime->GetText(), "300");
  // Refused, the paste leaves "100": the Backspace then makes "10" (taken, "-50" would have
  // made "5" or "-5", "abc500" "50" or "abc50").
  const struct {
    TEdit* box;
    const char *paste, *after, *again;
  } cases[] = {{page->editBeaconInterval, "-50", "10", "0"},
               {page->editBeaconInterval, "abc500", "10", "0"},
               {page->editIdleTime, "-50", "30", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    EXPECT_EQ(PasteThenBackspace(c.box, c.paste), c.after);
    Type(c.again);
    EXPECT_TRUE(SpinUntil([&] { return c.box->GetText() == std::string(c.after) + c.again; })) << c.box->GetText();
  }
  // Apply stores what the boxes show, without a message.
  ClearCallLog();
  ASSERT_TRUE(ClickOnce(VoQtWidget(page->BtnApply), [&] { return Count(CallLog(), "VOAP_WriteandSetConfigData") > 0; }));
  EXPECT_EQ(Stored().BeaconPeriod, 100u);
  EXPECT_EQ(Stored().IdleTime, 300u);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // A paste of digits is taken and stored.
  EXPECT_EQ(PasteThenBackspace(page->editBeaconInterval, "250"), "25");
  Type("0");
  ASSERT_TRUE(SpinUntil([&] { return page->editBeaconInterval->GetText() == "250"; }));
  ClearCallLog();
  ASSERT_TRUE(ClickOnce(VoQtWidget(page->BtnApply), [&] { return Count(CallLog(), "VOAP_WriteandSetConfigData") > 0; }));
  EXPECT_EQ(Stored().BeaconPeriod, 250u);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(ApXvfb, HomeAndEndGoToTheFirstAndLastRowOfTheLists) {
  VoXvfb::RunInner("ApXvfbInner", "HomeAndEndGoToTheFirstAndLastRowOfTheLists");
}

TEST_F(ApXvfbInner, HomeAndEndGoToTheFirstAndLastRowOfTheLists) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  std::string stations;
  for (int i = 0; i < 4; ++i)
    stations += "[Station" + std::to_string(i) + "]\nMAC=00:1E:58:A1:00:0" + std::to_string(i + 1) + "\nAID=" +
                std::to_string(i + 1) + "\n";
  Start(stations);
  // Four stored addresses under the allow policy: the list is enabled.
  std::string list;
  for (const char* mac : {"001E58A10001", "001E58A10002", "A21E58A10003", "C21E58A10004"}) list += std::string(mac) + '\0';
  list += '\0';
  VOAPAPI.VOAP_WriteAccessPolicy(1);
  VOAPAPI.VOAP_WriteAccessList(list.data(), static_cast<ULONG>(list.size()));
  Open(FormMain->BtnAccessControl, FormAccessControl);
  TListBox* acl = FormAccessControl->lboxAccessList;
  ASSERT_EQ(acl->GetItems()->GetCount(), 4);
  Open(FormMain->BtnAssociateList, FormAssociateList);
  TListView* assoc = FormAssociateList->lvAssocList;
  ASSERT_TRUE(SpinUntil([&] {
    Run(500);
    return assoc->GetItems()->GetCount() == 4;
  }, 30000));

  // The user clicks the second row of each list, then presses End and Home.
  struct Case {
    const char* name;
    QAbstractItemView* view;
    std::function<int()> selected;
  } cases[] = {
      {"access list", qobject_cast<QListWidget*>(VoQtWidget(acl)), [&] { return acl->GetItemIndex(); }},
      {"station list", qobject_cast<QTableWidget*>(VoQtWidget(assoc)), [&] { return assoc->GetItemIndex(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.view, nullptr);
    const QRect row = c.view->visualRect(c.view->model()->index(1, 0));
    const QPoint at = c.view->viewport()->mapToGlobal(row.center());
    for (int i = 0; i < 10 && c.selected() != 1; ++i) {
      Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
      SpinUntil([&] { return c.selected() == 1; }, 2000);
    }
    ASSERT_EQ(c.selected(), 1);
    Shell("xdotool key End");
    EXPECT_TRUE(SpinUntil([&] { return c.selected() == 3; })) << c.selected();
    Shell("xdotool key Home");
    EXPECT_TRUE(SpinUntil([&] { return c.selected() == 0; })) << c.selected();
    EXPECT_EQ(c.view->currentIndex().row(), 0) << "the screen shows another row";
  }
  // A character typed into the access list goes to the entry that starts with it.
  const QString third = qobject_cast<QListWidget*>(VoQtWidget(acl))->item(2)->text();
  ASSERT_TRUE(third.startsWith(QStringLiteral("A"))) << third.toStdString();
  ASSERT_TRUE(ClickOnce(VoQtWidget(acl), [&] { return VoQtWidget(acl)->hasFocus(); }));
  Shell("xdotool key Home");
  ASSERT_TRUE(SpinUntil([&] { return acl->GetItemIndex() == 0; })) << acl->GetItemIndex();
  Type("a");
  EXPECT_TRUE(SpinUntil([&] { return acl->GetItemIndex() == 2; })) << acl->GetItemIndex();
  EXPECT_EQ(qobject_cast<QListWidget*>(VoQtWidget(acl))->currentRow(), 2) << "the screen shows another row";
}

TEST(ApXvfb, ALongNetworkNameKeepsTheMainWindowsWidthAndDocking) {
  VoXvfb::RunInner("ApXvfbInner", "ALongNetworkNameKeepsTheMainWindowsWidthAndDocking");
}

TEST_F(ApXvfbInner, ALongNetworkNameKeepsTheMainWindowsWidthAndDocking) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  // A pre-shared-key network: the wizard's last page holds the group rekey interval.
  Start("", [](AP_CONFIG_DATA& c) {
    c.enumAuthenMode = 7;
    c.enumEncryStatus = 6;
    memset(c.PSKKey, 0, sizeof c.PSKKey);
    memcpy(c.PSKKey, "harbour-secret", 14);
    c.PSKKeyLength = 14;
    c.RekeyInterval = 3600;
  });
  const voxvfb::Geometry shape = voxvfb::GeometryOf(VoQtWidget(FormMain)->winId());
  ASSERT_TRUE(shape.found);
  ASSERT_EQ(shape.width, FormMain->ImgBackground->GetWidth());

  // The user types the name into the wizard and goes on to the last page.
  Open(FormMain->BtnConfigAP, FormConfigAP);
  TEdit* ssid = FormConfigAP->FrameConfigAPWireless->editSSID;
  const std::string name(32, 'W');  // the widest letter: the whole name cannot fit
  ASSERT_TRUE(ClickOnce(VoQtWidget(ssid), [&] { return VoQtWidget(ssid)->hasFocus(); }));
  Shell("xdotool key ctrl+a BackSpace");
  Type(name.c_str());
  ASSERT_TRUE(SpinUntil([&] { return ssid->GetText() == name; })) << ssid->GetText();
  QWidget* next = VoQtWidget(FormConfigAP->BtnConfigAPNext);
  for (TFrameBase* page : std::initializer_list<TFrameBase*>{FormConfigAP->FrameConfigAPCountryRegion,
                                                             FormConfigAP->FrameConfigAPSecurity, FormConfigAP->FrameConfigAPPSK})
    ASSERT_TRUE(ClickOnce(next, [&] { return FormConfigAP->pCurFrame == page; })) << page->GetName();

  // A paste of "abc500" into the rekey interval is refused: the box and the wizard keep 3600.
  TEdit* rekey = FormConfigAP->FrameConfigAPPSK->editGroupKeyInterval;
  ASSERT_TRUE(SpinUntil([&] { return Clickable(VoQtWidget(rekey)); }));
  EXPECT_EQ(PasteThenBackspace(rekey, "abc500"), "360");
  Type("0");
  EXPECT_TRUE(SpinUntil([&] { return rekey->GetText() == "3600"; })) << rekey->GetText();
  EXPECT_EQ(FormConfigAP->m_nRekeyInterval, 3600);

  // Finishing stores the name; the main window shows it and keeps its width.
  ASSERT_TRUE(ClickOnce(next, [&] { return !FormConfigAP->GetVisible(); }));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const AP_CONFIG_DATA stored = Stored();
  EXPECT_EQ(std::string(stored.Ssid, stored.SsidLength), name);
  EXPECT_EQ(stored.RekeyInterval, 3600u);
  EXPECT_EQ(FormMain->lblSSID->GetText(), name);
  // Once the X server has the window as the program has it, both have the shape's width.
  const unsigned long id = VoQtWidget(FormMain)->winId();
  voxvfb::Geometry main;
  EXPECT_TRUE(SpinUntil([&] { return (main = voxvfb::GeometryOf(id)).width == FormMain->GetWidth(); }));
  EXPECT_EQ(main.width, shape.width) << "the window grew behind its shape";
  // The pointer on the name shows the whole name.
  QWidget* label = VoQtWidget(FormMain->lblSSID);
  const QPoint at = label->mapToGlobal(QPoint(label->width() / 2, label->height() / 2));
  Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()));
  EXPECT_TRUE(SpinUntil([&] { return QToolTip::isVisible() && QToolTip::text() == QString::fromStdString(name); }))
      << QToolTip::text().toStdString();

  // The access-control window opens at the visible right edge.
  Open(FormMain->BtnAccessControl, FormAccessControl);
  const voxvfb::Geometry acl = voxvfb::GeometryOf(VoQtWidget(FormAccessControl)->winId());
  EXPECT_EQ(acl.x, main.x + shape.width);
  EXPECT_EQ(acl.y, main.y);
}

// Every window Brimmar's main window opens comes with the keyboard in its first field (the
// first control, as they read, that takes the keyboard): typed keys reach that field at once,
// as in the desktop's dialogs; a window with a Cancel takes Escape as its Cancel.
TEST(ApXvfb, EveryWindowOpensWithTheKeyboardInItsFirstField) {
  VoXvfb::RunInner("ApXvfbInner", "EveryWindowOpensWithTheKeyboardInItsFirstField");
}

TEST_F(ApXvfbInner, EveryWindowOpensWithTheKeyboardInItsFirstField) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  Start();
  const struct {
    TControl* button;
    TForm* form;
    bool cancel;  // it has a Cancel, which Escape is
  } rows[] = {{FormMain->BtnConfigAP, FormConfigAP, true},
              {FormMain->BtnAdvanced, FormAdvanced, false},
              {FormMain->BtnAccessControl, FormAccessControl, false},
              {FormMain->BtnAssociateList, FormAssociateList, false},
              {FormMain->BtnAbout, FormAbout, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.form->GetName());
    Open(r.button, r.form);
    QWidget* window = VoQtWidget(r.form);
    QWidget* first = VoXvfb::FirstField(window);
    EXPECT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == window; })) << "the window has not the keyboard";
    if (first) {
      EXPECT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == first; }))
          << "the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
          << ", not in the first field " << first->objectName().toStdString();
      // A character typed goes into it at once (an edit's text ends with it; taken back).
      if (auto* edit = qobject_cast<QLineEdit*>(first)) {
        const QString before = edit->text();
        Shell("xdotool key --delay 100 End q");
        EXPECT_TRUE(SpinUntil([&] { return edit->text() == before + "q"; })) << edit->text().toStdString();
        Shell("xdotool key --delay 100 BackSpace");
        EXPECT_TRUE(SpinUntil([&] { return edit->text() == before; })) << edit->text().toStdString();
      }
    }
    if (r.cancel) {
      Shell("xdotool key --delay 100 Escape");
      EXPECT_TRUE(SpinUntil([&] { return !r.form->GetVisible(); })) << "Escape did not cancel the window";
    }
    if (r.form->GetVisible()) r.form->Close();
    SpinUntil([&] { return !Viewable(window); });
    Shell("sleep 0.6");  // past the double-click time of the last click on the main window
  }
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
