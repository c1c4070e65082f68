// What the view shows of a control's state: the face, the disabled look, the caption rule,
// a picture button's disabled picture, a window's hints, a message box's width, list
// headings and selections, wrapped labels and a combo box's dropped list.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QComboBox>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "../src/QtViewInternal.h"
#include "VoQtView.h"
#include "VoQtViewQt.h"
#include "vcl.h"
#include "vcl_test.h"
#include "SpinUntil.h"

namespace {

class DisplayViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::Reset();
    VoQtInstallView();
    form = new TForm(Application);
    form->SetBounds(100, 120, 240, 160);
    form->GetFont()->SetName("Tahoma");
    form->GetFont()->SetSize(8);
    form->AfterConstruction();
  }
  void TearDown() override {
    Application->DestroyForms();
    VoQtRemoveView();
    VclTest::Reset();
  }
  template <class T>
  T* Add(int l, int t, int w, int h) {
    T* c = new T(form);
    c->SetParent(form);
    c->SetBounds(l, t, w, h);
    return c;
  }
  voqt::ControlWidget* Shown(TControl* c) { return voqt::AsControlWidget(VoQtWidget(c)); }
  static QImage Pixels(TControl* c) { return VoQtWidget(c)->grab().toImage(); }
  // What the window holds on the screen (its backing store), not a fresh rendering: what the
  // widget has not repainted shows as it was.
  static QImage OnScreen(QWidget* w) {
    QWidget* top = w->window();
    const QImage all = top->screen()->grabWindow(top->winId()).toImage();
    return all.copy(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
  }
  TForm* form = nullptr;
};

// The columns of a picture that hold dark ink (text) between x0 and x1: the first and the last.
std::pair<int, int> Ink(const QImage& img, int x0, int x1) {
  int first = -1, last = -1;
  for (int x = std::max(0, x0); x < std::min(x1, img.width()); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (qGray(img.pixel(x, y)) < 80) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(DisplayViewTest, SkinFacesTakeTheMetricCompatibleFaceWhenThereIsOne) {
  auto* edit = Add<TEdit>(10, 10, 100, 21);
  form->Show();
  const QFont f = VoQtWidget(edit)->font();
  EXPECT_EQ(f.pixelSize(), 11);
  if (QFontDatabase::hasFamily("Liberation Sans")) {
    EXPECT_EQ(f.families().value(0), "Liberation Sans");
    EXPECT_EQ(f.stretch(), QFont::AnyStretch);
  } else {
    EXPECT_EQ(f.families().value(0), "DejaVu Sans") << "the wider stand-in, squeezed";
    EXPECT_EQ(f.stretch(), 94);
  }
}

TEST_F(DisplayViewTest, DisabledControlsLookDisabledEvenWithColoursOfTheirOwn) {
  auto* edit = Add<TEdit>(10, 10, 100, 21);
  edit->GetFont()->SetColor(clNavy);
  auto* check = Add<TCheckBox>(10, 40, 120, 17);
  check->SetText("Enable CCX");
  check->GetFont()->SetColor(clNavy);
  auto* button = Add<TButton>(10, 70, 75, 25);
  button->SetText("Delete");
  form->Show();
  for (TControl* c : std::initializer_list<TControl*>{edit, check, button}) {
    const QImage on = Pixels(c);
    c->SetEnabled(false);
    EXPECT_NE(Pixels(c), on) << c->ClassName();
    c->SetEnabled(true);
    EXPECT_EQ(Pixels(c), on) << c->ClassName();
  }
}

// A control whose window changes it again in the events the view delivers after it was
// enabled: a rescan that disables a list's buttons.
template <class Base>
class ChangedByItsWindow : public Base {
 public:
  using Base::Base;
  std::function<void()> change;
  void SetEnabled(bool v) override {
    Base::SetEnabled(v);
    if (v && change) QMetaObject::invokeMethod(qApp, std::exchange(change, nullptr), Qt::QueuedConnection);
  }
};

// The display check shows each control enabled and disabled and compares the pictures.  What
// the window's own code does meanwhile is no finding of the control.
TEST_F(DisplayViewTest, TheDisplayCheckLooksPastStateTheWindowSetsMeanwhile) {
  auto* button = Add<ChangedByItsWindow<TButton>>(10, 40, 75, 25);
  button->SetText("Connect");
  form->Show();
  button->change = [button] { button->SetEnabled(false); };
  EXPECT_EQ(VoQtFormCheck(form), "");
  EXPECT_FALSE(button->change) << "the window's code did not run during the check";
}

TEST_F(DisplayViewTest, OneCaptionRuleForEveryKind) {
  auto* group = Add<TGroupBox>(10, 10, 200, 60);
  group->SetText("My Device Laptop&&Co");
  auto* panel = Add<TPanel>(10, 80, 200, 20);
  panel->SetText("Fish && &Chips");
  auto* label = Add<TLabel>(10, 110, 200, 13);
  label->SetText("R&&D &Notes");
  auto* check = Add<TCheckBox>(10, 130, 200, 17);
  check->SetText("Salt && pepper");
  form->Show();
  EXPECT_EQ(Shown(group)->shownCaption().text, "My Device Laptop&Co");
  EXPECT_EQ(Shown(panel)->shownCaption().text, "Fish & Chips");
  EXPECT_EQ(Shown(label)->shownCaption().text, "R&D Notes");
  EXPECT_EQ(Shown(check)->shownCaption().text, "Salt & pepper");
  EXPECT_EQ(voqt::CaptionAsShown("a&"), "a");
  // A caption that runs past its room is told.
  group->SetText("A caption far too long for a box of two hundred pixels");
  const auto cap = Shown(group)->shownCaption();
  EXPECT_FALSE(cap.room.contains(cap.extent));
}

TEST_F(DisplayViewTest, ADisabledPictureButtonWithoutADisabledPictureIsGreyed) {
  auto* img = Add<TImage>(10, 10, 8, 8);
  TBitmap bmp(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bmp.ScanLine(y)[x] = 0xFF2040E0u;  // red, opaque
  img->GetPicture()->Assign(&bmp);
  form->Show();
  const QImage plain = Pixels(img);
  img->SetEnabled(false);
  EXPECT_EQ(Pixels(img), plain) << "a picture that takes no clicks shows as it is";
  img->SetEnabled(true);
  img->OnClick = [](TObject*) {};
  img->SetEnabled(false);
  const QImage greyed = Pixels(img);
  EXPECT_NE(greyed, plain);
  const QRgb px = greyed.pixel(4, 4);
  EXPECT_TRUE(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px)) << "grey";
  img->SetEnabled(true);
  EXPECT_EQ(Pixels(img), plain);
}

TEST_F(DisplayViewTest, WindowButtonsFollowTheForm) {
  form->SetBorderStyle(bsSizeable);
  form->SetBorderIcons(TBorderIcons{biSystemMenu});
  form->Show();
  QWidget* w = VoQtWidget(form);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "no maximise box: the window keeps its size";
  form->Hide();
  form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  form->Show();
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  form->Hide();
  // Shown modally, it offers no minimise.
  form->SetBorderStyle(bsSingle);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    SpinUntil([&] { return w->isVisible(); });
    seen = !(w->windowFlags() & Qt::WindowMinimizeButtonHint) && w->windowModality() == Qt::ApplicationModal;
    form->SetModalResult(mrCancel);
  });
  form->ShowModal();
  EXPECT_TRUE(seen);
  // Without a caption of its own a window is named by the application.
  Application->SetTitle("Wireless Client Utility");
  form->SetText("");
  form->Show();
  EXPECT_EQ(w->windowTitle(), "Wireless Client Utility");
}

TEST_F(DisplayViewTest, AMessageBoxIsWideEnoughForItsCaption) {
  const QString caption = "Corvane SoftAP Utility with a long caption";
  bool wide = false;
  QTimer::singleShot(0, [&] {
    SpinUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QFont bold = box->font();
    bold.setBold(true);
    wide = box->width() > QFontMetrics(bold).horizontalAdvance(caption);
    box->buttons().value(0)->click();
  });
  MessageBoxA(nullptr, "OK", caption.toUtf8().constData(), MB_OK);
  EXPECT_TRUE(wide);
}

TEST_F(DisplayViewTest, AWindowWithoutAPlaceOpensCentredOnItsOpenerAndPastOthers) {
  form->SetBounds(300, 200, 400, 300);
  form->Show();
  auto* a = new TForm(Application);
  a->SetBounds(0, 0, 200, 100);
  a->AfterConstruction();
  auto* b = new TForm(Application);
  b->SetBounds(0, 0, 200, 100);
  b->AfterConstruction();
  a->Show();
  EXPECT_EQ(a->GetLeft(), 400);
  EXPECT_EQ(a->GetTop(), 300);
  form->Show();  // active again: b is opened from it too
  b->Show();
  EXPECT_EQ(b->GetLeft(), 424);
  EXPECT_EQ(b->GetTop(), 324);
  // Placed once, a window keeps its place.
  a->Hide();
  a->SetLeft(50);
  a->Show();
  EXPECT_EQ(a->GetLeft(), 50);
}

TEST_F(DisplayViewTest, ListHeadingsStandWhereTheirColumnsAlignTheirCells) {
  form->SetBounds(100, 120, 420, 160);
  auto* lv = Add<TListView>(0, 0, 400, 100);
  lv->SetViewStyle(vsReport);
  struct Col {
    const char* caption;
    int width;
    TAlignment align;
  };
  // The last heading starts inside the list and ends past it: left-justified by default, it
  // is seen without scrolling.
  const Col cols[] = {{"Left", 80, taLeftJustify}, {"Mid", 80, taCenter}, {"Right", 80, taRightJustify}, {"Status", 330, taLeftJustify}};
  for (const Col& c : cols) {
    TListColumn* col = lv->GetColumns()->Add();
    col->SetCaption(c.caption);
    col->SetWidth(c.width);
    if (c.align != taLeftJustify) col->SetAlignment(c.align);
  }
  lv->GetItems()->Add()->SetCaption("row");
  form->Show();
  QHeaderView* header = dynamic_cast<QTableWidget*>(VoQtWidget(lv))->horizontalHeader();
  ASSERT_TRUE(SpinUntil([&] { return header->count() == 4; }));
  auto place = [&](int i) {
    const int x0 = header->sectionViewportPosition(i), x1 = std::min(x0 + header->sectionSize(i), header->width());
    const auto [first, last] = Ink(header->grab().toImage(), x0 + 2, x1 - 2);
    return std::make_tuple(x0, x1, first, last);
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cols[i].caption);
    const auto [x0, x1, first, last] = place(i);
    ASSERT_GE(first, 0) << "the heading is seen";
    switch (cols[i].align) {
      case taLeftJustify: EXPECT_LT(first - x0, 12); break;
      case taRightJustify: EXPECT_LT(x1 - last, 12); break;
      default: EXPECT_LE(std::abs((first + last) / 2 - (x0 + x1) / 2), 3); break;
    }
  }
  // A column's alignment changed later moves its heading with its cells.
  lv->GetColumns()->GetItem(0)->SetAlignment(taRightJustify);
  EXPECT_TRUE(SpinUntil([&] {
    const auto [x0, x1, first, last] = place(0);
    return last >= 0 && x1 - last < 12;
  }));
  const auto caps = Shown(lv)->shownCaptions();
  ASSERT_EQ(caps.size(), 4u);
  EXPECT_TRUE(caps[0].room.contains(caps[0].extent)) << "told where it stands";
  EXPECT_GT(caps[0].extent.left(), 40);
}

TEST_F(DisplayViewTest, ASelectionSetFromCodeRepaintsTheRowsItLeaves) {
  form->SetBounds(100, 120, 420, 160);
  // Rows of equal texts: a row is repainted only because its selection changed.
  auto* lv = Add<TListView>(0, 0, 200, 100);
  lv->SetViewStyle(vsReport);
  for (const char* c : {"Subject", "Issuer"}) {
    TListColumn* col = lv->GetColumns()->Add();
    col->SetCaption(c);
    col->SetWidth(95);
  }
  for (int i = 0; i < 3; ++i) {
    TListItem* it = lv->GetItems()->Add();
    it->SetCaption("same");
    it->GetSubItems()->Add("CA");
  }
  std::vector<std::string> log;
  lv->OnSelectItem = [&](TObject*, TListItem* it, bool on) {
    log.push_back(std::to_string(it->GetIndex()) + (on ? " on" : " off"));
  };
  auto* box = Add<TListBox>(210, 0, 200, 100);
  for (int i = 0; i < 3; ++i) box->GetItems()->Add("same");
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  form->Show();

  auto* table = dynamic_cast<QTableWidget*>(VoQtWidget(lv));
  auto* list = dynamic_cast<QListWidget*>(VoQtWidget(box));
  ASSERT_TRUE(table && list);
  // Whether the screen shows a row of a list lit: a point of each of its cells, away from the
  // text, in the selection's colour (all: 1, none: 0, some: -1).
  auto lit = [](QAbstractItemView* v, const std::vector<QRect>& cells) {
    const QImage img = OnScreen(v->viewport());
    if (img.isNull()) return -2;  // not painted yet
    const QColor hl = v->palette().color(QPalette::Active, QPalette::Highlight);
    auto near = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    int count = 0;
    for (const QRect& r : cells) count += near(img.pixelColor(r.right() - 3, r.center().y()), hl);
    return count == static_cast<int>(cells.size()) ? 1 : count == 0 ? 0 : -1;
  };
  auto tableRow = [&](int r) {
    return lit(table, {table->visualItemRect(table->item(r, 0)), table->visualItemRect(table->item(r, 1))});
  };
  auto listRow = [&](int r) { return lit(list, {list->visualItemRect(list->item(r))}); };
  auto shows = [&](const std::function<int(int)>& row, std::vector<int> want) {
    return SpinUntil([&] {
      for (int r = 0; r < 3; ++r)
        if (row(r) != want[static_cast<size_t>(r)]) return false;
      return true;
    }, 1000);
  };
  ASSERT_TRUE(shows(tableRow, {0, 0, 0}));
  ASSERT_TRUE(shows(listRow, {0, 0, 0}));

  lv->GetItems()->GetItem(1)->SetSelected(true);
  box->SetItemIndex(1);
  EXPECT_TRUE(shows(tableRow, {0, 1, 0}));
  EXPECT_TRUE(shows(listRow, {0, 1, 0}));
  // Moved up from code: the row left is drawn as unselected again, whole.
  lv->GetItems()->GetItem(0)->SetSelected(true);
  box->SetItemIndex(0);
  EXPECT_TRUE(shows(tableRow, {1, 0, 0}));
  EXPECT_TRUE(shows(listRow, {1, 0, 0}));
  // And down again.
  lv->GetItems()->GetItem(1)->SetSelected(true);
  box->SetItemIndex(1);
  EXPECT_TRUE(shows(tableRow, {0, 1, 0}));
  EXPECT_TRUE(shows(listRow, {0, 1, 0}));
  // Each change was told once, as the model tells it; the view told the model nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"1 on", "1 off", "0 on", "0 off", "1 on"}));
  EXPECT_EQ(clicks, 0);
  // The user clicks the last row, then the program moves the selection up.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(2, 1)).center());
  EXPECT_TRUE(shows(tableRow, {0, 0, 1}));
  lv->GetItems()->GetItem(0)->SetSelected(true);
  EXPECT_TRUE(shows(tableRow, {1, 0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"1 on", "1 off", "0 on", "0 off", "1 on", "1 off", "2 on", "2 off", "0 on"}));
}

TEST_F(DisplayViewTest, AWrappedLabelWithoutAWidthWrapsWithinItsParent) {
  form->SetBounds(100, 120, 420, 160);
  auto* panel = Add<TPanel>(0, 100, 400, 28);
  panel->BevelOuter = bvNone;
  auto* label = new TLabel(form);
  label->SetParent(panel);
  label->SetTransparent(true);
  label->SetLeft(24);
  label->SetTop(2);
  label->SetText("");
  label->SetWordWrap(true);
  form->Show();
  label->SetText("The private key of this certificate cannot be exported; single sign-on cannot use it.");
  EXPECT_EQ(label->GetWidth(), 400 - 24);
  const QFontMetrics fm(VoQtWidget(label)->font());
  const int line = fm.lineSpacing();
  EXPECT_GE(label->GetHeight(), fm.height() + line) << "two lines, all of them shown";
  EXPECT_LT(label->GetHeight(), fm.height() + 2 * line);
  EXPECT_LE(label->GetTop() + label->GetHeight(), panel->GetHeight()) << "inside the panel";
  // Drawn on two lines, within the label.
  const QImage img = Pixels(label);
  auto inkIn = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 80) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(0, line));
  EXPECT_TRUE(inkIn(line, 2 * line));
}

TEST_F(DisplayViewTest, AComboBoxDropsDownAsWideAsItsDroppedWidth) {
  form->SetBounds(100, 120, 240, 160);
  auto* combo = Add<TComboBox>(10, 10, 185, 21);
  combo->SetStyle(csDropDownList);
  combo->GetItems()->Add("36: CH36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128");
  form->Show();
  auto* qc = dynamic_cast<QComboBox*>(VoQtWidget(combo));
  ASSERT_NE(qc, nullptr);
  // Without a dropped width the list is as wide as it needs to be, from the box's edge.
  combo->SetDroppedDown(true);
  ASSERT_TRUE(SpinUntil([&] { return qc->view()->isVisible(); }));
  const int natural = qc->view()->window()->width();
  combo->SetDroppedDown(false);
  ASSERT_TRUE(SpinUntil([&] { return !qc->view()->isVisible(); }));
  ASSERT_LT(natural, 660);
  combo->Perform(CB_SETDROPPEDWIDTH, 660, 0);
  combo->SetDroppedDown(true);
  ASSERT_TRUE(SpinUntil([&] { return qc->view()->isVisible(); }));
  QWidget* list = qc->view()->window();
  EXPECT_EQ(list->width(), 660);
  EXPECT_EQ(list->x(), qc->mapToGlobal(QPoint(0, 0)).x()) << "it grows to the right";
  combo->SetDroppedDown(false);
  ASSERT_TRUE(SpinUntil([&] { return !qc->view()->isVisible(); }));
  // Dropped by the user (the box's own button) alike.
  qc->showPopup();
  ASSERT_TRUE(SpinUntil([&] { return qc->view()->isVisible(); }));
  EXPECT_EQ(qc->view()->window()->width(), 660);
  qc->hidePopup();
}

}  // namespace
