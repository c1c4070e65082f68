// End to end under a virtual X server with a window manager (openbox when installed), with
// real keys and clicks on the client's windows:
//  - a letter typed into the closed wireless-mode list chooses the item starting with it;
//  - the OK/Cancel message box starts each showing on its default button (Tab and Space
//    chose Cancel at the last showing; Return then answers OK);
//  - Tab in the site survey's list does not step from cell to cell;
//  - every window of the main window and the profile editor opens with the keyboard in its
//    first field, and the editor, which has a Cancel, takes Escape as its Cancel;
//  - the main window hidden to the notification area and brought back by the tray icon keeps
//    the place the desktop gave it (it is centred only when first shown).
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <string>

#include "AboutForm.h"
#include "AdvancedForm.h"
#include "AdvancedWirelessFrame.h"
#include "ExtendedAPForm.h"
#include "LinkInfoForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "SiteSurveyForm.h"
#include "main_xvfb_fixture.h"

namespace {

using VoXvfb::Shell;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

constexpr char kNetworks[] =
    "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
    "[Network1]\nSSID=Corvane Lab\nBSSID=00:1C:F0:10:00:07\nChannel=6\nSignal=-52\nSecurity=WPA2PSK\n"
    "Cipher=AES\nKey=lab-secret\n";

void Key(const std::string& keys) { Shell("xdotool key --delay 100 " + keys); }

// Whether the keyboard focus is in this widget (or a part of it).
bool FocusIn(QWidget* w) {
  QWidget* f = QApplication::focusWidget();
  return w && f && (f == w || w->isAncestorOf(f));
}

class WindowKeysXvfbInner : public MainWindowXvfbTest {};

}  // namespace

TEST(WindowKeysXvfb, ALetterTypedIntoAClosedListChoosesItsItem) {
  VoXvfb::RunInner("WindowKeysXvfbInner", "ALetterTypedIntoAClosedListChoosesItsItem");
}

TEST_F(WindowKeysXvfbInner, ALetterTypedIntoAClosedListChoosesItsItem) {
  StartOn(kNetworks);
  ASSERT_TRUE(Press(FormMain->BtnAdvanced, [&] { return Viewable(VoQtWidget(FormAdvanced)); }))
      << "the advanced window did not open";
  TComboBox* box = FormAdvanced->FrameAdvancedWireless->cBoxWirelessMode;
  ASSERT_GE(box->GetItems()->GetCount(), 2);
  // The list is opened by a click and closed with Escape: the box keeps the focus, closed.
  auto* combo = qobject_cast<QComboBox*>(VoQtWidget(box));
  ASSERT_TRUE(Press(box, [&] { return combo->view()->isVisible(); })) << "the list does not open";
  Key("Escape");
  ASSERT_TRUE(SpinUntil([&] { return !combo->view()->isVisible() && FocusIn(combo); }));
  // A character that starts another item than the chosen one: the first item after the
  // chosen one (round to the start) starting with it is chosen.
  const int count = box->GetItems()->GetCount(), chosen = box->GetItemIndex();
  char typed = 0;
  for (int i = 0; i < count && !typed; ++i) {
    const String item = box->GetItems()->Get(i);
    if (!item.empty() && std::isalnum(static_cast<unsigned char>(item[0])) &&
        (chosen < 0 || std::tolower(item[0]) != std::tolower(box->GetItems()->Get(chosen)[0])))
      typed = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
  }
  ASSERT_NE(typed, 0) << "no item starts with another character";
  int want = -1;
  for (int step = 1; step <= count && want < 0; ++step) {
    const int i = (chosen + step) % count;
    const String item = box->GetItems()->Get(i);
    if (!item.empty() && std::tolower(item[0]) == typed) want = i;
  }
  const char letter = typed;
  Key(std::string(1, letter));
  EXPECT_TRUE(SpinUntil([&] { return box->GetItemIndex() == want && combo->currentIndex() == want; }, 5000))
      << "typed '" << letter << "': the list shows item " << combo->currentIndex() << ", the model has "
      << box->GetItemIndex() << ", wanted " << want;
  EXPECT_FALSE(combo->view()->isVisible()) << "the list stays closed";
}

TEST(WindowKeysXvfb, TheOkCancelBoxStartsEachShowingOnItsDefaultButton) {
  VoXvfb::RunInner("WindowKeysXvfbInner", "TheOkCancelBoxStartsEachShowingOnItsDefaultButton");
}

TEST_F(WindowKeysXvfbInner, TheOkCancelBoxStartsEachShowingOnItsDefaultButton) {
  StartOn(kNetworks);
  // Each showing: the box's focus starts on its default button; the keys go to it once it is
  // on the screen with the keyboard's focus.
  std::string keys;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    QWidget* box = VoQtWidget(f);
    QWidget* def = VoQtWidget(m->m_bOkCancel ? m->BtnOK1 : m->BtnOK);
    SpinUntil([&] { return Viewable(box); });
    EXPECT_EQ(box->focusWidget(), def) << "the showing does not start on the default button";
    // The second showing follows the first in the same turn of the loop: the box is hidden
    // and shown again before the window system's focus events are read.
    EXPECT_TRUE(SpinUntil([&] { return FocusIn(box); }, 5000)) << "the box has not the keyboard";
    if (FocusIn(box)) {
      Key(keys);
      SpinUntil([&] { return f->GetModalResult() != mrNone; }, 5000);
    }
    if (f->GetModalResult() == mrNone) f->SetModalResult(mrAbort);
  });
  keys = "Tab Return";
  EXPECT_EQ(ShowMessageBox("Delete the profile?", 1), mrCancel) << "Tab leads to Cancel, Return presses it";
  keys = "Return";
  EXPECT_EQ(ShowMessageBox("Delete the profile?", 1), mrOk) << "the next showing starts on OK";
  VclTest::OnModal("TFormMessageBox", nullptr);
}

TEST(WindowKeysXvfb, TabLeavesTheSiteSurveysList) {
  VoXvfb::RunInner("WindowKeysXvfbInner", "TabLeavesTheSiteSurveysList");
}

TEST_F(WindowKeysXvfbInner, TabLeavesTheSiteSurveysList) {
  StartOn(kNetworks);
  ASSERT_TRUE(Press(FormMain->BtnSiteSurvey, [&] { return Viewable(VoQtWidget(FormSiteSurvey)); }))
      << "the site survey did not open";
  auto* list = qobject_cast<QTableWidget*>(VoQtWidget(FormSiteSurvey->lvApList));
  ASSERT_TRUE(TickUntil([&] { return list && list->rowCount() >= 2; }, 20000)) << "no rows";
  const QPoint row = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 1)).center());
  for (int i = 0; i < 5 && !FocusIn(list); ++i) {
    ClickAt(row);
    SpinUntil([&] { return FocusIn(list); }, 2000);
  }
  ASSERT_TRUE(FocusIn(list)) << "a click on a row gives the list no focus";
  ASSERT_TRUE(SpinUntil([&] { return list->currentRow() == 0; }));
  const int column = list->currentColumn();
  // Tab goes to the window's next tab stop (the list itself when it is the only one), never to
  // the row's next cell; Down then moves to the next row.
  Key("Tab");
  if (!FocusIn(list)) {
    ClickAt(row);
    ASSERT_TRUE(SpinUntil([&] { return FocusIn(list); }, 5000));
  }
  Key("Down");
  EXPECT_TRUE(SpinUntil([&] { return list->currentRow() == 1; }, 5000)) << "Down did not reach the list";
  EXPECT_EQ(list->currentColumn(), column) << "Tab stepped to another cell of the row";
}

TEST(WindowKeysXvfb, BroughtBackFromTheTrayTheMainWindowKeepsItsPlace) {
  VoXvfb::RunInner("WindowKeysXvfbInner", "BroughtBackFromTheTrayTheMainWindowKeepsItsPlace");
}

TEST_F(WindowKeysXvfbInner, BroughtBackFromTheTrayTheMainWindowKeepsItsPlace) {
  VoQtAssumeTray(true);
  StartOn(kNetworks);
  QWidget* main = VoQtWidget(FormMain);
  ASSERT_TRUE(SpinUntil([&] { return Viewable(main); }));
  const int left0 = FormMain->GetLeft(), top0 = FormMain->GetTop();
  // The window manager moves it.
  Shell("xdotool windowmove " + std::to_string(main->winId()) + " " + std::to_string(left0 - 200) + " " +
        std::to_string(top0 - 150));
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetLeft() != left0 && FormMain->GetTop() != top0; }))
      << "the move did not reach the program";
  const int left = FormMain->GetLeft(), top = FormMain->GetTop();
  // Its close button hides it to the notification area; the icon's double click brings it back.
  ASSERT_TRUE(Press(FormMain->SysBtnClose, [&] { return !FormMain->GetVisible(); })) << "the close button did nothing";
  ASSERT_FALSE(VclTrayIcons().empty());
  const TTrayIconState icon = VclTrayIcons()[0];
  VclInput::TrayMouse(icon.Wnd, icon.ID, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetVisible() && Viewable(main); })) << "the window did not come back";
  EXPECT_EQ(FormMain->GetLeft(), left);
  EXPECT_EQ(FormMain->GetTop(), top);
  EXPECT_TRUE(SpinUntil([&] { return main->pos() == QPoint(left, top); }, 5000))
      << "on the screen at " << main->pos().x() << ", " << main->pos().y() << "; left at " << left << ", " << top;
  VoQtAssumeTray(false);
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }

// Every window the main window opens, and the profile editor (the profile list's Add), comes
// with the keyboard in its first field (of its controls that take the keyboard, the first as they
// read, top to bottom and then left to right), in the window the window manager made active, as
// the desktop's dialogs do; a typed character reaches an edit there at once; a window with a
// Cancel takes Escape as its Cancel.
TEST(WindowKeysXvfb, EveryWindowOpensWithTheKeyboardInItsFirstField) {
  VoXvfb::RunInner("WindowKeysXvfbInner", "EveryWindowOpensWithTheKeyboardInItsFirstField");
}

TEST_F(WindowKeysXvfbInner, EveryWindowOpensWithTheKeyboardInItsFirstField) {
  StartOn(kNetworks);
  const auto name = [](QWidget* w) { return w ? VoQtControlName(w) : std::string("nothing"); };
  const struct {
    const char* what;
    std::function<TControl*()> button;  // clicked to open it (in a window open by now)
    std::function<TForm*()> form;
    bool cancel;
  } rows[] = {
      {"profile list", [] { return FormMain->BtnProfile; }, [] { return FormProfile; }, false},
      {"profile editor", [] { return FormProfile->BtnProfileAdd; }, [] { return FormProfileEdit; }, true},
      {"site survey", [] { return FormMain->BtnSiteSurvey; }, [] { return FormSiteSurvey; }, false},
      {"link information", [] { return FormMain->BtnLinkInfo; }, [] { return FormLinkInfo; }, false},
      {"advanced", [] { return FormMain->BtnAdvanced; }, [] { return FormAdvanced; }, false},
      {"extended access point", [] { return FormMain->BtnExtendedAP; }, [] { return FormExtendedAP; }, false},
      {"about", [] { return FormMain->BtnAbout; }, [] { return FormAbout; }, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TControl* button = r.button();
    TForm* form = r.form();
    ASSERT_NE(form, nullptr);
    if (!button || !button->GetVisible() || !button->GetEnabled()) continue;  // not offered on this adapter
    Shell("sleep 0.6");  // past the double-click time of the last click
    ASSERT_TRUE(Press(button, [&] { return Viewable(VoQtWidget(form)); })) << "the window did not open";
    QWidget* window = VoQtWidget(form);
    EXPECT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == window; })) << "the window has not the keyboard";
    if (QWidget* first = VoXvfb::FirstField(window)) {
      EXPECT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == first; }))
          << "the keyboard is in " << name(QApplication::focusWidget()) << ", not in the first field " << name(first);
      if (auto* edit = qobject_cast<QLineEdit*>(first); edit && !edit->isReadOnly()) {
        const QString before = edit->text();
        Key("End q");
        EXPECT_TRUE(SpinUntil([&] { return edit->text() == before + "q"; })) << edit->text().toStdString();
        Key("BackSpace");
      }
    }
    if (r.cancel) {
      Key("Escape");
      EXPECT_TRUE(SpinUntil([&] { return !form->GetVisible(); })) << "Escape did not cancel the window";
    }
  }
}
