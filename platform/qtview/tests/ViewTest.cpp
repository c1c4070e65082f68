// The view follows the model and hands the user's input back, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "../src/QtViewInternal.h"
#include "VoQtViewQt.h"
#include "vcl.h"
#include "vcl_test.h"

namespace {

// Runs Qt's loop until cond holds or a second has passed (real time: the view runs on the
// real clock; every wait here ends as soon as its condition holds).
bool SpinUntil(const std::function<bool()>& cond, int ms = 2000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return cond();
}

class TTestForm : public TForm {
 public:
  using ThisClass = TTestForm;
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetBounds(100, 120, 200, 150);
    SetColor(0xF9F3E8);
    SetText("Test window");
  }
  template <class T>
  T* Add(int l, int t, int w, int h, const char* name) {
    T* c = new T(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetBounds(l, t, w, h);
    return c;
  }
};

class QtViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::Reset();
    VoQtInstallView();
    form = new TTestForm(Application);
    form->AfterConstruction();
  }
  void TearDown() override {
    Application->DestroyForms();
    VoQtRemoveView();
    VclTest::Reset();
  }
  template <class W = QWidget>
  W* Widget(TControl* c) {
    return dynamic_cast<W*>(VoQtWidget(c));
  }
  TTestForm* form = nullptr;
  std::vector<std::string> log;
};

TPixelImage Solid(int w, int h, uint32_t abgr) {
  TPixelImage img;
  img.Width = w;
  img.Height = h;
  img.Pixels.assign(static_cast<size_t>(w) * h, abgr);
  return img;
}

// ---------------------------------------------------------------------------------------
TEST_F(QtViewTest, FormAndControlsFollowTheModel) {
  auto* label = form->Add<TLabel>(10, 10, 80, 13, "lblName");
  label->SetText("Name");
  auto* edit = form->Add<TEdit>(10, 30, 120, 21, "editName");
  auto* button = form->Add<TButton>(10, 60, 75, 25, "BtnApply");
  button->SetText("Apply");
  form->Show();

  QWidget* fw = VoQtWidget(form);
  ASSERT_NE(fw, nullptr);
  EXPECT_TRUE(fw->isVisible());
  EXPECT_TRUE(fw->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(fw->windowTitle(), "Test window");
  EXPECT_EQ(fw->size(), QSize(200, 150));
  EXPECT_EQ(fw->pos(), QPoint(100, 120));

  auto* qe = Widget<QLineEdit>(edit);
  auto* qb = Widget<QPushButton>(button);
  ASSERT_TRUE(qe && qb);
  EXPECT_EQ(qb->text(), "Apply");
  EXPECT_EQ(qe->geometry(), QRect(10, 30, 120, 21));

  // Property changes show at once.
  edit->SetText("abc");
  EXPECT_EQ(qe->text(), "abc");
  button->SetEnabled(false);
  EXPECT_FALSE(qb->isEnabled());
  label->SetVisible(false);
  EXPECT_FALSE(Widget(label)->isVisible());
  edit->SetLeft(40);
  EXPECT_EQ(qe->x(), 40);
  edit->SetHint("Your name");
  edit->SetShowHint(true);
  EXPECT_EQ(qe->toolTip(), "Your name");
  form->SetLeft(300);
  EXPECT_EQ(fw->pos(), QPoint(300, 120));
  form->SetText("Renamed");
  EXPECT_EQ(fw->windowTitle(), "Renamed");

  // Tahoma 8 pt stands in as a sans face of the same character height.
  QFont f = qe->font();
  EXPECT_EQ(f.pixelSize(), 11);
  EXPECT_TRUE(f.families().contains("DejaVu Sans"));

  // A control made while the form is shown appears; one freed disappears.
  auto* late = form->Add<TCheckBox>(10, 100, 100, 17, "chBoxLate");
  late->SetChecked(true);
  auto* qc = Widget<QCheckBox>(late);
  ASSERT_NE(qc, nullptr);
  EXPECT_TRUE(qc->isChecked());
  QPointer<QWidget> gone(qc);
  late->Free();
  EXPECT_TRUE(SpinUntil([&] { return gone.isNull(); }));

  form->Hide();
  EXPECT_FALSE(fw->isVisible());
}

// A window the view lets go of is deleted by the event loop a moment later; when the program
// ends right after (its loop does not run again), removing the view deletes it, rather than
// leaving it to the application object, which would drop it undeleted.
TEST_F(QtViewTest, WindowsLetGoOfJustBeforeTheEndAreDeletedWithTheView) {
  auto* button = form->Add<TButton>(10, 10, 75, 25, "BtnLast");
  form->Show();
  QPointer<QWidget> last = VoQtWidget(button);
  ASSERT_TRUE(last);
  button->Free();
  ASSERT_TRUE(last) << "deleted later, by the loop";
  VoQtRemoveView();
  EXPECT_TRUE(last.isNull());
  VoQtInstallView();
}

// The window style decides the frame: a bordered form whose caption is cleared (as the
// skinned windows do) is frameless and keeps its size under any window manager; only a
// thick frame lets the desktop resize or maximise a window.
TEST_F(QtViewTest, WindowStyleDecidesFrameAndResizing) {
  struct Case {
    TBorderStyle border;
    DWORD clear;  // style bits cleared after creation
    bool frameless, resizable, maximise;
  } cases[] = {
      {bsSizeable, 0, false, true, true},
      {bsSizeable, 0x00CC0000, true, false, false},  // caption, thick frame and system menu cleared
      {bsSingle, 0, false, false, false},
      {bsSingle, WS_CAPTION, true, false, false},
      {bsNone, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "border " << c.border << " cleared " << std::hex << c.clear);
    form->SetBorderStyle(c.border);
    if (c.clear) SetWindowLongA(form->GetHandle(), GWL_STYLE, GetWindowLongA(form->GetHandle(), GWL_STYLE) & ~c.clear);
    form->Show();
    QWidget* fw = VoQtWidget(form);
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(bool(fw->windowFlags() & Qt::FramelessWindowHint), c.frameless);
    EXPECT_EQ(fw->minimumSize() != fw->maximumSize(), c.resizable);
    EXPECT_EQ(bool(fw->windowFlags() & Qt::WindowMaximizeButtonHint), c.maximise);
    EXPECT_EQ(fw->size(), QSize(200, 150));
    form->Hide();
  }
}

TEST_F(QtViewTest, WindowedControlsStayAbovePicturesAndLabelsFollowZOrder) {
  auto* edit = form->Add<TEdit>(0, 0, 50, 20, "editA");
  auto* image = form->Add<TImage>(0, 0, 100, 100, "ImgBackground");
  auto* label = form->Add<TLabel>(0, 0, 50, 13, "lblA");
  form->Show();
  auto order = [&] {
    std::vector<QWidget*> kids;
    for (QObject* o : VoQtWidget(form)->children())
      if (auto* w = qobject_cast<QWidget*>(o)) kids.push_back(w);
    auto idx = [&](TControl* c) { return std::find(kids.begin(), kids.end(), VoQtWidget(c)) - kids.begin(); };
    return std::vector<long>{idx(image), idx(label), idx(edit)};
  };
  // Qt keeps children bottom to top.
  auto o = order();
  EXPECT_LT(o[0], o[1]);
  EXPECT_LT(o[1], o[2]);  // the edit stays above the graphic controls although made first
  label->SendToBack();
  o = order();
  EXPECT_LT(o[1], o[0]);
  EXPECT_LT(o[0], o[2]);
}

TEST_F(QtViewTest, PictureIsClippedToTheImageAndTransparentLabelDrawsOverIt) {
  auto* image = form->Add<TImage>(0, 0, 10, 40, "ImgBackground");
  TBitmap bmp;
  bmp.SetImage(Solid(20, 40, 0xFF0000FF));  // red, 20 wide
  image->GetPicture()->SetBitmap(&bmp);
  auto* label = form->Add<TLabel>(0, 0, 10, 40, "lblOver");
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 10, 40);
  label->SetTransparent(true);
  label->SetText("");
  auto* opaque = form->Add<TLabel>(0, 20, 10, 20, "lblOpaque");
  opaque->SetAutoSize(false);
  opaque->SetBounds(0, 20, 10, 20);
  opaque->SetText("");
  opaque->SetColor(clLime);
  QImage img = VoQtGrabForm(form);
  ASSERT_EQ(img.size(), QSize(200, 150));
  EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(255, 0, 0));          // the picture under the transparent label
  EXPECT_EQ(QColor(img.pixel(15, 5)), QColor(0xE8, 0xF3, 0xF9));  // cut at the image's width: form colour
  EXPECT_EQ(QColor(img.pixel(5, 30)), QColor(0, 255, 0));         // an opaque label hides the picture
}

// The view shows a picture's own pixels: drawing on the bitmap later shows, and a
// transparent bitmap's colour is left out on the view's side without touching the bitmap.
TEST_F(QtViewTest, ABitmapDrawnOnShowsTheChangeAndATransparentOneLeavesOutItsColour) {
  auto* image = form->Add<TImage>(0, 0, 20, 20, "ImgDrawn");
  TBitmap red;
  red.SetImage(Solid(20, 20, 0xFF0000FF));
  image->GetPicture()->SetBitmap(&red);
  QImage img = VoQtGrabForm(form);
  EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(255, 0, 0));
  TBitmap* bmp = image->GetPicture()->GetBitmap();
  bmp->Canvas->Brush->Color = clBlue;
  bmp->Canvas->FillRect(Rect(0, 0, 10, 20));
  img = VoQtGrabForm(form);
  EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(img.pixel(15, 5)), QColor(255, 0, 0));
  EXPECT_EQ(red.Canvas->Pixels[5][5], clRed);  // the bitmap it was copied from keeps its pixels

  auto* keyed = form->Add<TImage>(100, 0, 20, 20, "ImgKeyed");
  TPixelImage pic = Solid(20, 20, 0xC000FF00);  // green, partly transparent
  for (int x = 0; x < 20; ++x) {
    pic.Pixels[x] = 0xFF0080FF;           // the top row in the key colour, orange
    pic.Pixels[19 * 20 + x] = 0xFFFF8000;  // the bottom row in its red and blue swapped
  }
  TBitmap key;
  key.SetImage(pic);
  key.TransparentColor = 0x0080FF;
  keyed->GetPicture()->SetBitmap(&key);
  keyed->SetTransparent(true);
  img = VoQtGrabForm(form);
  EXPECT_EQ(QColor(img.pixel(105, 0)), QColor(0xE8, 0xF3, 0xF9));  // left out: the form colour
  const QColor green(img.pixel(105, 10));  // blended over the form colour
  EXPECT_EQ(green, QColor((0xE8 * 63 + 127) / 255, (0xF3 * 63 + 255 * 192 + 127) / 255, (0xF9 * 63 + 127) / 255))
      << green.name().toStdString();
  EXPECT_EQ(QColor(img.pixel(105, 19)), QColor(0, 0x80, 255));
  EXPECT_EQ(keyed->GetPicture()->GetBitmap()->Canvas->Pixels[5][0], 0x0080FF);
  keyed->SetTransparent(false);
  img = VoQtGrabForm(form);
  EXPECT_EQ(QColor(img.pixel(105, 0)), QColor(255, 0x80, 0));
}

TEST_F(QtViewTest, StackedPagesHideThePagesBeneathButShowTheWindowsPicture) {
  auto* background = form->Add<TImage>(0, 0, 200, 150, "ImgBackground");
  TBitmap red;
  TPixelImage pic = Solid(200, 150, 0xFF0000FF);
  for (int x = 0; x < 200; ++x) pic.Pixels[120 * 200 + x] = 0xFFFFFFFF;  // a white line at y 120
  red.SetImage(pic);
  background->GetPicture()->SetBitmap(&red);
  // Two pages in one place; each has a picture over its upper half only.
  auto page = [&](const char* name, uint32_t abgr) {
    auto* f = form->Add<TFrame>(0, 10, 200, 140, name);
    auto* img = new TImage(form);
    img->SetParent(f);
    img->SetBounds(0, 0, 200, 50);
    TBitmap bmp;
    bmp.SetImage(Solid(200, 50, abgr));
    img->GetPicture()->SetBitmap(&bmp);
    auto* box = new TGroupBox(form);
    box->SetParent(f);
    box->SetBounds(10, 100, 50, 40);
    return f;
  };
  TFrame* blue = page("PageBlue", 0xFFFF0000);
  TFrame* green = page("PageGreen", 0xFF00FF00);
  QImage img = VoQtGrabForm(form);
  EXPECT_EQ(QColor(img.pixel(100, 20)), QColor(0, 255, 0));  // the front page's picture
  EXPECT_EQ(QColor(img.pixel(100, 80)), QColor(255, 0, 0));  // below it the window's picture
  EXPECT_EQ(QColor(img.pixel(100, 120)), QColor(255, 255, 255));  // in its place
  blue->BringToFront();
  img = VoQtGrabForm(form);
  EXPECT_EQ(QColor(img.pixel(100, 20)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(img.pixel(100, 80)), QColor(255, 0, 0));
  EXPECT_NE(green, nullptr);
}

TEST_F(QtViewTest, WindowRegionShapesTheWindow) {
  HRGN rgn = CreateRectRgn(0, 0, 100, 150);
  SetWindowRgn(form->GetHandle(), rgn, TRUE);
  QImage img = VoQtGrabForm(form);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(qAlpha(img.pixel(50, 50)), 255);
  EXPECT_EQ(qAlpha(img.pixel(150, 50)), 0);  // outside the region the desktop shows
  SetWindowRgn(form->GetHandle(), nullptr, TRUE);
  img = VoQtGrabForm(form);
  EXPECT_EQ(qAlpha(img.pixel(150, 50)), 255);
}

// ---------------------------------------------------------------------------------------
TEST_F(QtViewTest, MouseInputArrivesInTheModelsOrder) {
  auto* button = form->Add<TButton>(10, 10, 75, 25, "BtnGo");
  auto* image = form->Add<TImage>(100, 10, 40, 40, "ImgPic");
  for (TControl* c : std::initializer_list<TControl*>{button, image}) {
    std::string n = c->GetName();
    c->OnMouseDown = [this, n](TObject*, TMouseButton, TShiftState s, int x, int y) {
      log.push_back(n + (s.Contains(ssDouble) ? " down2 " : " down ") + std::to_string(x) + "," + std::to_string(y));
    };
    c->OnClick = [this, n](TObject*) { log.push_back(n + " click"); };
    c->OnMouseUp = [this, n](TObject*, TMouseButton, TShiftState, int, int) { log.push_back(n + " up"); };
    c->OnDblClick = [this, n](TObject*) { log.push_back(n + " dblclick"); };
  }
  form->Show();
  QTest::mouseClick(VoQtWidget(button), Qt::LeftButton, {}, QPoint(5, 6));
  EXPECT_EQ(log, (std::vector<std::string>{"BtnGo down 5,6", "BtnGo click", "BtnGo up"}));
  log.clear();
  // A double click as the desktop sends it: press, release, double click, release.
  QWidget* iw = VoQtWidget(image);
  QTest::mouseClick(iw, Qt::LeftButton, {}, QPoint(3, 4));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 4), iw->mapToGlobal(QPointF(3, 4)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(iw, &dbl);
  QTest::mouseRelease(iw, Qt::LeftButton, {}, QPoint(3, 4));
  EXPECT_EQ(log, (std::vector<std::string>{"ImgPic down 3,4", "ImgPic click", "ImgPic up", "ImgPic dblclick",
                                           "ImgPic down2 3,4", "ImgPic up"}));
  log.clear();
  // A press that ends outside the control is no click.
  QWidget* w = VoQtWidget(button);
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(200, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"BtnGo down 5,5", "BtnGo up"}));
}

TEST_F(QtViewTest, WheelOverAPictureReachesItsParentWithTheScreenPoint) {
  auto* panel = form->Add<TPanel>(20, 30, 150, 100, "PnlMap");
  auto* image = new TImage(form);
  image->SetName("ImgPic");
  image->SetParent(panel);
  image->SetBounds(10, 10, 40, 40);
  std::vector<std::string> seen;
  panel->OnMouseWheel = [&](TObject* sender, TShiftState, int delta, TPoint pos, bool& handled) {
    seen.push_back(static_cast<TComponent*>(sender)->GetName() + " " + std::to_string(delta) + " " +
                   std::to_string(pos.X) + "," + std::to_string(pos.Y));
    handled = true;
  };
  bool formHeard = false;
  form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { formHeard = true; };
  form->Show();
  QWidget* iw = VoQtWidget(image);
  ASSERT_TRUE(iw);
  auto turn = [&](int delta) {
    const QPointF local(5, 7);
    QWheelEvent e(local, iw->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(iw, &e);
  };
  turn(-120);
  turn(120);
  turn(0);  // a horizontal-only turn is not passed on
  // The form's model position (100, 120) + panel (20, 30) + image (10, 10) + (5, 7).
  EXPECT_EQ(seen, (std::vector<std::string>{"PnlMap -120 135,167", "PnlMap 120 135,167"}));
  EXPECT_FALSE(formHeard);
}

TEST_F(QtViewTest, DraggingABorderlessWindowByItsPicture) {
  auto* image = form->Add<TImage>(0, 0, 200, 150, "ImgBackground");
  int dragX = 0, dragY = 0;
  image->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    dragX = x;
    dragY = y;
  };
  image->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
    if (!s.Contains(ssLeft)) return;
    form->SetLeft(form->GetLeft() + x - dragX);
    form->SetTop(form->GetTop() + y - dragY);
  };
  form->Show();
  QWidget* w = VoQtWidget(image);
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
  // Two moves against the window's place in the model: the second lands relative to the
  // window already moved, whatever the screen has shown meanwhile.
  for (QPoint global : {QPoint(100 + 20 + 30, 120 + 20 + 5), QPoint(100 + 20 + 50, 120 + 20 + 15)}) {
    QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  EXPECT_EQ(form->GetLeft(), 150);
  EXPECT_EQ(form->GetTop(), 135);
  EXPECT_EQ(VoQtWidget(form)->pos(), QPoint(150, 135));
}

TEST_F(QtViewTest, TypingGoesThroughOnKeyPress) {
  auto* edit = form->Add<TEdit>(10, 10, 120, 21, "editKey");
  edit->SetMaxLength(4);
  edit->OnKeyPress = [](TObject*, char& key) {
    if (key >= '0' && key <= '9') key = 0;           // digits dropped
    else if (key >= 'a' && key <= 'z') key -= 32;    // letters upper-cased
  };
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  auto* qe = Widget<QLineEdit>(edit);
  qe->setFocus();
  QTest::keyClicks(qe, "a1bcde");
  EXPECT_EQ(edit->GetText(), "ABCD");  // MaxLength holds for typing
  EXPECT_EQ(qe->text(), "ABCD");
  EXPECT_EQ(changes, 4);
  QTest::keyClick(qe, Qt::Key_Backspace);
  EXPECT_EQ(edit->GetText(), "ABC");
  // The caret in the view is where the model inserts.
  qe->setCursorPosition(1);
  QTest::keyClicks(qe, "x");
  EXPECT_EQ(edit->GetText(), "AXBC");
  // Text beyond ASCII comes as whole text through the model's rules.
  edit->SetMaxLength(10);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
  QApplication::sendEvent(qe, &press);
  EXPECT_EQ(edit->GetText(), "AX\xc3\xa9"
                             "BC");
}

TEST_F(QtViewTest, ListChoicesReachTheirEvents) {
  auto* combo = form->Add<TComboBox>(10, 10, 120, 21, "cBoxMode");
  combo->SetStyle(csDropDownList);
  for (const char* s : {"B", "G", "N"}) combo->GetItems()->Add(s);
  combo->SetItemIndex(0);
  combo->OnSelect = [this](TObject*) { log.push_back("select"); };
  auto* track = form->Add<TTrackBar>(10, 40, 120, 26, "tbPower");
  track->SetMax(10);
  track->OnChange = [this](TObject*) { log.push_back("track"); };
  auto* lv = form->Add<TListView>(10, 70, 180, 70, "lvNets");
  lv->SetViewStyle(vsReport);
  lv->GetColumns()->Add()->SetCaption("SSID");
  for (const char* s : {"one", "two", "three"}) lv->GetItems()->Add()->SetCaption(s);
  lv->OnSelectItem = [this](TObject*, TListItem* it, bool sel) {
    log.push_back("item " + it->GetCaption() + (sel ? " on" : " off"));
  };
  form->Show();

  auto* qc = Widget<QComboBox>(combo);
  ASSERT_EQ(qc->count(), 3);
  QTest::keyClick(qc, Qt::Key_Down);
  EXPECT_EQ(combo->GetItemIndex(), 1);
  EXPECT_EQ(combo->GetText(), "G");
  combo->GetItems()->Add("AC");
  EXPECT_EQ(qc->count(), 4);
  combo->SetItemIndex(3);  // from code: the view follows, no event
  EXPECT_EQ(qc->currentIndex(), 3);

  auto* qs = Widget<QSlider>(track);
  QTest::keyClick(qs, Qt::Key_Right);
  EXPECT_EQ(track->GetPosition(), 1);
  track->SetPosition(7);
  EXPECT_EQ(qs->value(), 7);

  auto* qt = Widget<QTableWidget>(lv);
  ASSERT_EQ(qt->rowCount(), 3);
  EXPECT_EQ(qt->item(2, 0)->text(), "three");
  QRect r = qt->visualItemRect(qt->item(1, 0));
  QTest::mouseClick(qt->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(lv->GetItemIndex(), 1);
  lv->GetItems()->GetItem(2)->SetSelected(true);  // from code: the view follows
  EXPECT_TRUE(qt->item(2, 0)->isSelected());
  EXPECT_FALSE(qt->item(1, 0)->isSelected());
  EXPECT_EQ(log, (std::vector<std::string>{"select", "track", "track", "item two on", "item two off", "item three on"}));
}

// A list refreshed on a timer: the model refills its rows (new items, the same texts) or sets
// every row again; the view touches only the cells that differ, keeps its items, the
// selection and the scroll position, and a re-sorted list keeps the selected row selected.
namespace {
struct Net {
  std::string ssid;
  int signal;
  int secured;  // picture of the security column, -1 none
};

void FillNets(TListView* lv, const std::vector<Net>& nets, int select, bool batched = true) {
  TListItems* rows = lv->GetItems();
  if (batched) rows->BeginUpdate();
  rows->Clear();
  for (const Net& n : nets) {
    TListItem* row = rows->Add();
    row->SetCaption("");
    row->SetImageIndex(-1);
    row->GetSubItems()->Add(n.ssid);
    row->GetSubItems()->Add("");
    row->SetSubItemImage(1, n.secured);
    row->GetSubItems()->Add(std::to_string(n.signal) + "%");
  }
  if (batched) rows->EndUpdate();
  if (select >= 0) rows->GetItem(select)->SetSelected(true);
}

// What the table's model reports: cells changed, rows added or removed, resets.
struct Touches {
  std::vector<std::pair<QModelIndex, QModelIndex>> changed;
  int structural = 0;
  QObject context;  // the connections end with this record
  explicit Touches(QAbstractItemModel* m) {
    QObject::connect(m, &QAbstractItemModel::dataChanged, &context,
                     [this](const QModelIndex& a, const QModelIndex& b) { changed.emplace_back(a, b); });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, &context, [this] { ++structural; });
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, &context, [this] { ++structural; });
    QObject::connect(m, &QAbstractItemModel::modelReset, &context, [this] { ++structural; });
    QObject::connect(m, &QAbstractItemModel::layoutChanged, &context, [this] { ++structural; });
  }
  void clear() {
    changed.clear();
    structural = 0;
  }
};
}  // namespace

TEST_F(QtViewTest, RefreshedListTouchesOnlyTheCellsThatChanged) {
  auto* icons = new TImageList(form);
  TBitmap key;
  key.SetImage(Solid(16, 16, 0xFF00C000));
  icons->AddGraphic(&key);
  auto* lv = form->Add<TListView>(0, 0, 200, 100, "lvNets");
  lv->SetViewStyle(vsReport);
  lv->SetSmallImages(icons);
  for (int w : {20, 100, 20, 50}) lv->GetColumns()->Add()->SetWidth(w);
  std::vector<Net> nets;
  for (int i = 0; i < 60; ++i) nets.push_back({"net" + std::to_string(100 + i), 40 + i % 50, i % 3 ? 0 : -1});
  FillNets(lv, nets, 0);
  form->Show();

  auto* qt = Widget<QTableWidget>(lv);
  ASSERT_NE(qt, nullptr);
  ASSERT_EQ(qt->rowCount(), 60);
  EXPECT_EQ(qt->item(5, 1)->text(), "net105");
  EXPECT_FALSE(qt->item(1, 2)->icon().isNull());
  EXPECT_TRUE(qt->item(0, 2)->icon().isNull());
  std::vector<QTableWidgetItem*> items;
  for (int r = 0; r < qt->rowCount(); ++r)
    for (int c = 0; c < qt->columnCount(); ++c) items.push_back(qt->item(r, c));
  auto sameItems = [&] {
    size_t k = 0;
    for (int r = 0; r < qt->rowCount(); ++r)
      for (int c = 0; c < qt->columnCount(); ++c)
        if (k >= items.size() || items[k++] != qt->item(r, c)) return false;
    return k == items.size();
  };

  // The user selects a row far down and the list scrolls to it.
  lv->GetItems()->GetItem(45)->SetSelected(true);
  qt->scrollToItem(qt->item(45, 1));
  const int scrolled = qt->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  Touches t(qt->model());

  // Refilled with the same rows, the selected one selected again: nothing is touched.
  FillNets(lv, nets, 45);
  EXPECT_TRUE(t.changed.empty());
  EXPECT_EQ(t.structural, 0);
  EXPECT_TRUE(sameItems());
  // Every row set again to what it shows, one property at a time: nothing either.
  for (int r = 0; r < 60; ++r) {
    TListItem* row = lv->GetItems()->GetItem(r);
    row->SetCaption("");
    row->SetImageIndex(-1);
    row->GetSubItems()->Put(2, row->GetSubItems()->Get(2));
    row->SetSubItemImage(1, row->GetSubItemImage(1));
  }
  EXPECT_TRUE(t.changed.empty());
  // Emptied and filled again row by row, without BeginUpdate, with and without the selection
  // set again: nothing either.
  FillNets(lv, nets, 45, false);
  FillNets(lv, nets, -1, false);
  lv->GetItems()->GetItem(45)->SetSelected(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(t.changed.empty());
  EXPECT_EQ(t.structural, 0);
  EXPECT_TRUE(sameItems());
  EXPECT_EQ(qt->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(qt->currentRow(), 45);

  // One signal drifts: one cell changes.
  nets[30].signal = 99;
  FillNets(lv, nets, 45);
  ASSERT_EQ(t.changed.size(), 1u);
  EXPECT_EQ(t.changed[0].first, qt->model()->index(30, 3));
  EXPECT_EQ(t.changed[0].second, qt->model()->index(30, 3));
  EXPECT_EQ(qt->item(30, 3)->text(), "99%");
  // One picture changes: one cell.
  t.clear();
  lv->GetItems()->GetItem(7)->SetSubItemImage(1, -1);
  nets[7].secured = -1;
  EXPECT_TRUE(SpinUntil([&] { return !t.changed.empty(); })) << "shown once the handler has returned";
  ASSERT_EQ(t.changed.size(), 1u);
  EXPECT_EQ(t.changed[0].first, qt->model()->index(7, 2));
  EXPECT_TRUE(qt->item(7, 2)->icon().isNull());
  EXPECT_EQ(t.structural, 0);
  EXPECT_TRUE(sameItems());
  EXPECT_EQ(qt->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(qt->currentRow(), 45);
  EXPECT_TRUE(qt->selectionModel()->isRowSelected(45, QModelIndex()));
  EXPECT_EQ(qt->selectionModel()->selectedRows().size(), 1);

  // Rows that come or go change the row count; the rest stays.
  t.clear();
  nets.pop_back();
  FillNets(lv, nets, 45);
  EXPECT_TRUE(SpinUntil([&] { return qt->rowCount() == 59; }));
  EXPECT_TRUE(t.changed.empty());
  EXPECT_EQ(t.structural, 1);
  nets.push_back({"late", 10, -1});
  FillNets(lv, nets, 45);
  ASSERT_EQ(qt->rowCount(), 60);
  EXPECT_EQ(qt->item(59, 1)->text(), "late");
  EXPECT_EQ(qt->item(5, 1), items[5 * 4 + 1]);

  // Sorted by each column, the selected network stays selected in the view.
  const std::string chosen = lv->GetItems()->GetItem(45)->GetSubItems()->Get(0);
  for (int col : {2, 0, 1}) {
    lv->CustomSort(
        [](LPARAM a, LPARAM b, LPARAM c) {
          auto key = [c](LPARAM p) {
            auto* it = reinterpret_cast<TListItem*>(p);
            return c == 0 ? it->GetSubItems()->Get(0)
                          : c == 1 ? std::to_string(it->GetSubItemImage(1))
                                   : std::to_string(1000 - std::stoi(it->GetSubItems()->Get(2)));
          };
          return key(b) < key(a) ? 1 : key(a) < key(b) ? -1 : 0;
        },
        col);
    const int row = lv->GetItemIndex();
    ASSERT_GE(row, 0);
    EXPECT_TRUE(SpinUntil([&] { return qt->currentRow() == row; })) << "sorted by " << col;
    EXPECT_EQ(lv->GetItems()->GetItem(row)->GetSubItems()->Get(0), chosen) << "sorted by " << col;
    EXPECT_EQ(qt->item(row, 1)->text().toStdString(), chosen) << "sorted by " << col;
    EXPECT_EQ(qt->currentRow(), row);
    EXPECT_TRUE(qt->selectionModel()->isRowSelected(row, QModelIndex()));
    EXPECT_EQ(qt->selectionModel()->selectedRows().size(), 1);
  }
}

// ---------------------------------------------------------------------------------------
TEST_F(QtViewTest, ModalFormEndsWhenItsButtonIsClicked) {
  auto* ok = form->Add<TButton>(10, 10, 75, 25, "BtnOK");
  ok->SetModalResult(mrOk);
  // A timer keeps running inside the modal loop, on the real clock.
  auto* timer = new TTimer(form);
  timer->SetInterval(10);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    if (++ticks == 2) QTest::mouseClick(VoQtWidget(ok), Qt::LeftButton);
  };
  int closed = 0;
  form->OnClose = [&](TObject*, TCloseAction&) { ++closed; };
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(closed, 1);  // OnClose once, however often the loop looked
  EXPECT_FALSE(VoQtWidget(form)->isVisible());
}

// A window never reaches a freed form: not after the user closed a window whose form frees
// itself, and not after the model freed its forms while reporting to another view (a reset
// of the class library between tests), when the view cannot hear of their end.  The
// desktop's late minimise or restore then reaches a window that has let go of its form.
TEST_F(QtViewTest, WindowNeverReachesAFreedForm) {
  auto stateChange = [](QWidget* w) {
    QWindowStateChangeEvent e(Qt::WindowNoState);
    QCoreApplication::sendEvent(w, &e);
  };
  auto pump = [](const std::function<bool()>& cond) {
    return SpinUntil([&] {
      Application->ProcessMessages();
      return cond();
    });
  };
  bool freed = false;
  form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  form->OnDestroy = [&](TObject*) { freed = true; };
  form->Show();
  QPointer<QWidget> closed = VoQtWidget(form);
  ASSERT_TRUE(closed);
  closed->close();
  ASSERT_TRUE(pump([&] { return freed; }));
  if (closed) stateChange(closed);
  EXPECT_TRUE(pump([&] { return closed.isNull(); }));

  auto* other = new TTestForm(Application);
  other->AfterConstruction();
  other->Add<TButton>(10, 10, 75, 25, "BtnOK");
  other->Show();
  QPointer<QWidget> dropped = VoQtWidget(other);
  ASSERT_TRUE(dropped && dropped->isVisible());
  VclTest::Reset();
  if (dropped) stateChange(dropped);
  EXPECT_TRUE(dropped.isNull() || !dropped->isVisible());
  EXPECT_TRUE(SpinUntil([&] { return dropped.isNull(); }));

  // Not the model's view: no window is made for a form; installed again, it presents them.
  form = new TTestForm(Application);
  form->AfterConstruction();
  EXPECT_EQ(VoQtWidget(form), nullptr);
  VoQtInstallView();
  form->Show();
  QWidget* again = VoQtWidget(form);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
}

TEST_F(QtViewTest, MessageBoxIsARealDialogAndAnswers) {
  int answer = 0;
  QTimer::singleShot(0, [&] {
    SpinUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete the profile?");
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "&No") b->click();
  });
  answer = MessageBoxA(nullptr, "Delete the profile?", "Profiles", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(answer, IDNO);
}

TEST_F(QtViewTest, ExceptionInAHandlerReachesTheApplication) {
  auto* button = form->Add<TButton>(10, 10, 75, 25, "BtnFail");
  button->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
  String seen;
  Application->OnException = [&](TObject*, Exception* e) { seen = e->Message; };
  form->Show();
  QTest::mouseClick(VoQtWidget(button), Qt::LeftButton);
  EXPECT_EQ(seen, "'x' is not a valid integer value");
}

TEST_F(QtViewTest, RunEndsOnTerminateFromAnotherThreadsMessage) {
  const UINT kMsg = WM_USER + 7;
  std::vector<LPARAM> got;
  form->AddMessageHandler(kMsg, [&](TMessage& m) {
    got.push_back(m.LParam);
    if (got.size() == 2) Application->Terminate();
  });
  HWND h = form->GetHandle();
  std::thread worker([h] {
    PostMessageA(h, WM_USER + 7, 0, 1);
    PostMessageA(h, WM_USER + 7, 0, 2);
  });
  Application->SetShowMainForm(false);
  Application->Run();
  worker.join();
  EXPECT_EQ(got, (std::vector<LPARAM>{1, 2}));
}

TEST_F(QtViewTest, PopupMenuReturnsTheChosenItem) {
  auto* menu = new TPopupMenu(form);
  TMenuItem* items[3];
  const char* caps[] = {"Open", "-", "Exit"};
  for (int i = 0; i < 3; ++i) {
    items[i] = new TMenuItem(form);
    items[i]->SetCaption(caps[i]);
    menu->GetItems()->Add(items[i]);
  }
  bool exited = false;
  items[2]->OnClick = [&](TObject*) { exited = true; };
  QTimer::singleShot(0, [] {
    // Keys reach a menu once it is on the screen.
    SpinUntil([] {
      auto* q = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return q && q->windowHandle() && q->windowHandle()->isExposed();
    });
    QWidget* m = QApplication::activePopupWidget();
    ASSERT_NE(m, nullptr);
    QTest::keyClick(m, Qt::Key_Up);  // from the top, up wraps to the last entry
    QTest::keyClick(m, Qt::Key_Return);
  });
  menu->Popup(10, 10);
  EXPECT_TRUE(SpinUntil([&] { return exited; }));
}

TEST_F(QtViewTest, TrayIconModelAndClicksComeBackAsCallbackMessage) {
  std::vector<LPARAM> got;
  form->AddMessageHandler(1124, [&](TMessage& m) { got.push_back(m.LParam); });
  TIcon icon;
  TBitmap glyph;
  glyph.SetImage(Solid(16, 16, 0xFF00FF00));
  icon.Assign(&glyph);
  NOTIFYICONDATAA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = form->GetHandle();
  nid.uID = 4;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = 1124;
  nid.hIcon = icon.GetHandle();
  strcpy(nid.szTip, "Lost");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
  ASSERT_EQ(VclTrayIcons().size(), 1u);
  QSystemTrayIcon* qi = VoQtTrayIcon(nid.hWnd, 4);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    // No notification area here: the icon is kept in the model only ...
    EXPECT_EQ(qi, nullptr);
    EXPECT_EQ(VclTrayIcons()[0].Tip, "Lost");
    // ... until one appears.
    VoQtAssumeTray(true);
    nid.uFlags = NIF_TIP;
    strcpy(nid.szTip, "Good");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &nid));
    qi = VoQtTrayIcon(nid.hWnd, 4);
  }
  ASSERT_NE(qi, nullptr);
  EXPECT_EQ(qi->toolTip(), QSystemTrayIcon::isSystemTrayAvailable() ? "Lost" : "Good");
  EXPECT_FALSE(qi->icon().isNull());
  // A tick that sets the same icon and tip hands Qt nothing; a new icon is shown.
  const qint64 shown = qi->icon().cacheKey();
  nid.uFlags = NIF_ICON | NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &nid));
  EXPECT_EQ(qi->icon().cacheKey(), shown);
  TIcon other;
  TPixelImage red = Solid(16, 16, 0xFF0000FF);
  red.Pixels[0] = 0x800000FF;  // half transparent
  glyph.SetImage(red);
  other.Assign(&glyph);
  nid.hIcon = other.GetHandle();
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &nid));
  EXPECT_NE(qi->icon().cacheKey(), shown);
  const QImage shownIcon = qi->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(shownIcon.pixelColor(3, 3), QColor(255, 0, 0));
  EXPECT_EQ(shownIcon.pixelColor(0, 0), QColor(255, 0, 0, 128));
  Q_EMIT qi->activated(QSystemTrayIcon::DoubleClick);
  Q_EMIT qi->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(SpinUntil([&] { return got.size() == 4; }));
  EXPECT_EQ(got, (std::vector<LPARAM>{WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
  nid.uFlags = NIF_INFO;
  strcpy(nid.szInfo, "Connection request");
  strcpy(nid.szInfoTitle, "Wi-Fi Direct");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &nid));
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &nid));
  EXPECT_EQ(VoQtTrayIcon(nid.hWnd, 4), nullptr);
  VoQtAssumeTray(false);
}

}  // namespace

// The session bus is connected ahead only where one is running: an address that may start a
// bus, or no address and no socket in the runtime folder, leaves connecting to Qt.
TEST(SessionBus, ConnectedAheadOnlyWhereOneIsRunning) {
  char dir[] = "/tmp/vo-bus-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string socketPath = std::string(dir) + "/bus";
  char plain[] = "/tmp/vo-nobus-XXXXXX";
  ASSERT_NE(mkdtemp(plain), nullptr);
  ASSERT_EQ(close(open((std::string(plain) + "/bus").c_str(), O_CREAT | O_WRONLY, 0600)), 0);  // a file, no socket
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const struct {
    const char* address;
    const char* runtimeDir;
    bool running;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", nullptr, true},
      {"unix:abstract=/tmp/dbus-x,guid=1", dir, true},
      {"autolaunch:", dir, false},
      {"unix:path=/nowhere;autolaunch:", nullptr, false},
      {nullptr, dir, true},
      {"", dir, true},
      {nullptr, plain, false},
      {nullptr, "/nonexistent-folder", false},
      {nullptr, nullptr, false},
      {nullptr, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(voqt::SessionBusRunning(c.address, c.runtimeDir), c.running)
        << (c.address ? c.address : "(no address)") << " / " << (c.runtimeDir ? c.runtimeDir : "(no folder)");
  close(fd);
  unlink(socketPath.c_str());
  rmdir(dir);
  unlink((std::string(plain) + "/bus").c_str());
  rmdir(plain);
}

// One press the display reports several times counts once, told apart by the reports
// themselves, however close in time: the input extension's report by the master pointer
// counts, the physical device's own does not; a core report counts only where the extension
// reports no presses.  Two presses, however close, count twice.
TEST(PressOnce, EachPressCountsOnceHoweverTheDisplayReportsIt) {
  using R = voqt::PressOnce::Report;
  const R master{true, 2, 11}, slave{true, 11, 11}, otherMaster{true, 3, 12}, core{false, 0, 0};
  const struct {
    const char* what;
    std::vector<R> reports;
    int counted;
  } cases[] = {
      {"the device's and its master's report", {slave, master}, 1},
      {"the master's report first", {master, slave}, 1},
      {"two presses, each reported twice", {slave, master, slave, master}, 2},
      {"the extension's and the core report", {master, core}, 1},
      {"core reports alone (no extension)", {core, core}, 2},
      {"a second master pointer's press", {master, otherMaster}, 2},
  };
  for (const auto& c : cases) {
    voqt::PressOnce once;
    int counted = 0;
    for (const R& r : c.reports) counted += once.Count(r) ? 1 : 0;
    EXPECT_EQ(counted, c.counted) << c.what;
  }
}
