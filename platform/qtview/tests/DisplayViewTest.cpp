// What the view shows of a control's state: the face, the disabled look, the caption rule,
// a picture button's disabled picture, a window's hints and a message box's width.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "../src/QtViewInternal.h"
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
  TForm* form = nullptr;
};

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

}  // namespace
