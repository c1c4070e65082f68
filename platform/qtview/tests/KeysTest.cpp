// The keys of the platform in the view: Return acts once on its press (the focused button,
// else the default one; not again while it is held), Space clicks on its release after a press on the same button, a
// drop-down combo takes typed characters, the menu key opens a popup menu.  (The windows of
// both programs are tried with X input by snap's sweep: tools/snap/tests/InputSweepTest.)
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../src/QtViewInternal.h"
#include "VoQtViewQt.h"
#include "vcl.h"
#include "vcl_test.h"
#include "SpinUntil.h"

namespace {

class KeysForm : public TForm {
 public:
  explicit KeysForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 120, 300, 200);
    SetText("Keys");
    Apply = Add<TButton>(10, 10, "BtnApply");
    Ok = Add<TButton>(100, 10, "BtnOK");
    Ok->Default = true;
    Combo = Add<TComboBox>(10, 50, "cboxSSID");
    Combo->SetMaxLength(32);
  }
  template <class T>
  T* Add(int l, int t, const char* name) {
    T* c = new T(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetBounds(l, t, 80, 24);
    return c;
  }
  TButton *Apply, *Ok;
  TComboBox* Combo;
};

class ViewKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::Reset();
    VoQtInstallView();
    form = new KeysForm(Application);
    form->AfterConstruction();
    form->Apply->OnClick = [this](TObject*) { ++applied; };
    form->Ok->OnClick = [this](TObject*) { ++oked; };
    form->Show();
  }
  void TearDown() override {
    Application->DestroyForms();
    VoQtRemoveView();
    VclTest::Reset();
  }
  KeysForm* form = nullptr;
  int applied = 0, oked = 0;
};

TEST_F(ViewKeys, ReturnActsOnceOnItsPressAndSpaceOnItsRelease) {
  QWidget* apply = VoQtWidget(form->Apply);
  apply->setFocus();
  QTest::keyPress(apply, Qt::Key_Return);
  EXPECT_EQ(applied, 1) << "the press acts";
  // The keyboard repeats the key while it is held: those presses are the same press.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
  QApplication::sendEvent(apply, &repeat);
  EXPECT_EQ(applied, 1) << "a repeat of the held key acted again";
  QTest::keyRelease(apply, Qt::Key_Return);
  EXPECT_EQ(applied, 1) << "the release does not act again";
  EXPECT_EQ(oked, 0) << "the focused button, not the default one";
  QTest::keyPress(apply, Qt::Key_Space);
  EXPECT_EQ(applied, 1);
  QTest::keyRelease(apply, Qt::Key_Space);
  EXPECT_EQ(applied, 2);
  // A release whose press went elsewhere clicks nothing.
  QTest::keyRelease(apply, Qt::Key_Space);
  EXPECT_EQ(applied, 2);
  // Return in the combo box presses the default button, once.
  QWidget* combo = VoQtWidget(form->Combo);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(oked, 1);
  EXPECT_EQ(applied, 2);
}

// Under load Qt can take a repeat of a held key for a release and a fresh press, both with
// the time the keyboard repeated the key: a held Space still clicks once, and the next
// press of its own clicks again.
TEST_F(ViewKeys, AHeldSpaceClicksOnceWhenItsRepeatsLookLikeFreshPresses) {
  QWidget* apply = VoQtWidget(form->Apply);
  apply->setFocus();
  const auto key = [&](QEvent::Type type, quint64 at) {
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, " ");
    e.setTimestamp(at);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(apply, &e);
  };
  key(QEvent::KeyPress, 1000);
  for (quint64 i = 0; i < 8; ++i) {  // the press within 1 ms of its release
    key(QEvent::KeyRelease, 1660 + 40 * i);
    key(QEvent::KeyPress, 1660 + 40 * i + i % 2);
  }
  key(QEvent::KeyRelease, 2013);
  EXPECT_EQ(applied, 1) << "a held Space clicked more than once";
  key(QEvent::KeyPress, 2400);
  key(QEvent::KeyRelease, 2480);
  EXPECT_EQ(applied, 2) << "a fresh press was taken for a repeat";
}

// The fault this keeps away: Return closed a message box on its press, the focus came back
// to the button that opened it, and the release clicked that button again.
TEST_F(ViewKeys, ReturnThatClosesABoxDoesNotClickTheButtonBeneath) {
  QWidget* apply = VoQtWidget(form->Apply);
  form->Apply->OnClick = [this](TObject*) {
    ++applied;
    QTimer::singleShot(0, [] {
      QWidget* box = nullptr;
      SpinUntil([&] { return (box = QApplication::activeModalWidget()) != nullptr; });
      ASSERT_NE(box, nullptr);
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      QTest::keyPress(target, Qt::Key_Return);
    });
    Application->MessageBox("The beacon interval is empty.", "Advanced", MB_OK);
  };
  apply->setFocus();
  QTest::keyPress(apply, Qt::Key_Return);
  ASSERT_EQ(applied, 1);
  QTest::keyRelease(apply, Qt::Key_Return);
  SpinUntil([] { return false; }, 100);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ViewKeys, DropDownComboTakesTypedCharacters) {
  int changes = 0;
  form->Combo->OnChange = [&](TObject*) { ++changes; };
  form->Combo->GetItems()->Add("CorvaneHome");
  auto* combo = dynamic_cast<QComboBox*>(VoQtWidget(form->Combo));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->isEditable());
  combo->setFocus();
  QTest::keyClicks(combo, "MyNet");
  EXPECT_EQ(form->Combo->GetText(), "MyNet");
  EXPECT_EQ(combo->lineEdit()->text(), "MyNet");
  EXPECT_EQ(changes, 5);
  QTest::keyClick(combo, Qt::Key_Backspace);
  EXPECT_EQ(form->Combo->GetText(), "MyNe");
  // The caret in the view is where the model inserts; a selection is replaced.
  combo->lineEdit()->setCursorPosition(2);
  QTest::keyClicks(combo, "X");
  EXPECT_EQ(form->Combo->GetText(), "MyXNe");
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo, "ab");
  EXPECT_EQ(form->Combo->GetText(), "ab");
  EXPECT_EQ(combo->count(), 1) << "Return adds nothing to the list";
}

TEST_F(ViewKeys, MenuKeyOpensThePopupMenuOfTheFocusedControl) {
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  item->SetCaption("Sort by channel");
  menu->GetItems()->Add(item);
  form->Combo->SetPopupMenu(menu);
  QWidget* combo = VoQtWidget(form->Combo);
  combo->setFocus();
  for (auto [key, mods] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
    const size_t before = VclTest::Popups().size();
    QTimer::singleShot(0, [] {
      SpinUntil([] { return QApplication::activePopupWidget() != nullptr; });
      if (QWidget* m = QApplication::activePopupWidget()) m->close();
    });
    QTest::keyClick(combo, key, mods);
    ASSERT_EQ(VclTest::Popups().size(), before + 1);
    EXPECT_EQ(VclTest::Popups().back().Menu, menu);
  }
}

// The right button's release over a list view, a list box or a picture opens its popup
// menu (a list view handed its releases to the model without that path).
TEST_F(ViewKeys, RightClickOpensThePopupMenuOfEveryKindOfControl) {
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  item->SetCaption("Sort by signal");
  menu->GetItems()->Add(item);
  auto* list = form->Add<TListView>(10, 80, "lvApList");
  list->SetViewStyle(vsReport);
  list->GetColumns()->Add()->SetCaption("SSID");
  list->GetItems()->Add()->SetCaption("CorvaneHome");
  auto* box = form->Add<TListBox>(100, 80, "lbList");
  box->GetItems()->Add("one");
  auto* picture = form->Add<TImage>(200, 80, "ImgDevice");
  for (TControl* c : std::initializer_list<TControl*>{list, box, picture}) {
    SCOPED_TRACE(c->GetName());
    c->SetPopupMenu(menu);
    QWidget* w = VoQtWidget(c);
    ASSERT_NE(w, nullptr);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) w = area->viewport();
    const size_t before = VclTest::Popups().size();
    QTimer::singleShot(0, [] {
      SpinUntil([] { return QApplication::activePopupWidget() != nullptr; });
      if (QWidget* m = QApplication::activePopupWidget()) m->close();
    });
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(VclTest::Popups().size(), before + 1);
    EXPECT_EQ(VclTest::Popups().back().Menu, menu);
    EXPECT_EQ(menu->PopupComponent, c);
  }
}

// A paste into a numbers-only box is taken only when it is all digits and fits whole; any
// other paste leaves the text as it was, in the model and on the screen (the fault this keeps
// away: "-50" became 50 and "abc500" became 500).
TEST_F(ViewKeys, ANumbersOnlyBoxRefusesAPasteThatIsNotAllDigits) {
  auto* edit = form->Add<TEdit>(10, 80, "editBeaconInterval");
  edit->SetNumbersOnly(true);
  edit->SetMaxLength(4);
  edit->SetText("100");
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  auto* line = qobject_cast<QLineEdit*>(VoQtWidget(edit));
  ASSERT_NE(line, nullptr);
  line->setFocus();
  const struct {
    const char *clip, *shown;
  } cases[] = {{"-50", "100"}, {"abc500", "100"}, {"5 0", "100"}, {"12345", "100"}, {"250", "250"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    QApplication::clipboard()->setText(QString::fromUtf8(c.clip));
    line->selectAll();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->GetText(), c.shown);
    EXPECT_EQ(line->text().toStdString(), c.shown);
  }
  EXPECT_EQ(changes, 1);
  // Typing a non-digit is refused the same way; digits are taken at the caret.
  line->setCursorPosition(1);
  QTest::keyClicks(line, "-7");
  EXPECT_EQ(edit->GetText(), "2750");
}

// Home and End go to the first and the last row of a list view and of a list box, as the
// arrows do: the model selects the row and hears it as from the user.
TEST_F(ViewKeys, HomeAndEndGoToTheFirstAndLastRowOfEveryList) {
  std::vector<std::string> log;
  auto* list = form->Add<TListView>(10, 80, "lvPACList");
  list->SetBounds(10, 80, 120, 100);
  list->SetViewStyle(vsReport);
  list->GetColumns()->Add()->SetCaption("Name");
  list->GetColumns()->Add()->SetCaption("Path");
  auto* box = form->Add<TListBox>(140, 80, "lboxAccessList");
  box->SetBounds(140, 80, 120, 100);
  for (const char* row : {"lab01", "lab02", "lab03", "lab04"}) {
    TListItem* it = list->GetItems()->Add();
    it->SetCaption(row);
    it->GetSubItems()->Add("/home/u/pac");
    box->GetItems()->Add(row);
  }
  list->SetItemIndex(1);
  box->SetItemIndex(1);
  list->OnSelectItem = [&](TObject*, TListItem* item, bool on) {
    if (on) log.push_back("view select " + std::to_string(item->GetIndex()));
  };
  list->OnClick = [&](TObject*) { log.push_back("view click"); };
  box->OnClick = [&](TObject*) { log.push_back("box click " + std::to_string(box->GetItemIndex())); };
  QWidget* view = VoQtWidget(list);
  QWidget* boxWidget = VoQtWidget(box);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(list->GetItemIndex(), 3);
  EXPECT_EQ(list->GetItemFocused(), list->GetItems()->GetItem(3));
  QTest::keyClick(view, Qt::Key_Home);
  EXPECT_EQ(list->GetItemIndex(), 0);
  EXPECT_EQ(qobject_cast<QTableWidget*>(view)->currentRow(), 0);
  boxWidget->setFocus();
  QTest::keyClick(boxWidget, Qt::Key_Home);
  EXPECT_EQ(box->GetItemIndex(), 0);
  QTest::keyClick(boxWidget, Qt::Key_End);
  EXPECT_EQ(box->GetItemIndex(), 3);
  QTest::keyClick(boxWidget, Qt::Key_Up);
  EXPECT_EQ(box->GetItemIndex(), 2);
  EXPECT_EQ(qobject_cast<QListWidget*>(boxWidget)->currentRow(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"view select 3", "view click", "view select 0", "view click", "box click 0",
                                           "box click 3", "box click 2"}));
}

}  // namespace
