// End to end under a virtual X server of 800 x 600 with a window manager (openbox when
// installed), with real clicks and a real drag: the windows the main window's buttons open
// beside it open inside the screen.
#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <string>

#include "AdvancedForm.h"
#include "ProfileForm.h"
#include "main_xvfb_fixture.h"

namespace {

using VoXvfb::Shell;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

constexpr char kNetworks[] =
    "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n";

class ScreensXvfbInner : public MainWindowXvfbTest {
 protected:
  // Whether the window lies whole inside the screen, as the X server has it.
  static bool OnTheScreen(QWidget* w, std::string* where) {
    const voxvfb::Geometry g = voxvfb::GeometryOf(static_cast<unsigned long>(w->winId()));
    *where = std::to_string(g.x) + ", " + std::to_string(g.y) + " " + std::to_string(g.width) + " x " +
             std::to_string(g.height);
    return g.found && g.x >= 0 && g.y >= 0 && g.x + g.width <= 800 && g.y + g.height <= 600;
  }
  // A point of the main window's background (not under a control), in screen coordinates.
  static QPoint BackgroundPoint() {
    QWidget* main = VoQtWidget(FormMain);
    QWidget* background = VoQtWidget(FormMain->ImgBackground);
    for (int y = 150; y > 40; y -= 7)
      for (int x = 60; x < 380; x += 11) {
        const QPoint at = main->mapToGlobal(QPoint(x, y));
        if (QApplication::widgetAt(at) == background) return at;
      }
    return QPoint(-1, -1);
  }
  // A point of the main window's drag area within its top 20 rows (the background or the
  // caption), in screen coordinates: dragged by it to the screen's last row, the window
  // reaches the lowest place it may take.
  static QPoint TopDragPoint() {
    QWidget* main = VoQtWidget(FormMain);
    const QWidget* background = VoQtWidget(FormMain->ImgBackground);
    const QWidget* caption = VoQtWidget(FormMain->lblCaptionText);
    for (int y = 4; y < 20; y += 3)
      for (int x = 60; x < 380; x += 11) {
        const QPoint at = main->mapToGlobal(QPoint(x, y));
        const QWidget* w = QApplication::widgetAt(at);
        if (w && (w == background || w == caption)) return at;
      }
    return QPoint(-1, -1);
  }
};

}  // namespace

TEST(ScreensXvfb, DockedWindowsOpenInsideASmallScreen) {
  VoXvfb::RunInner("ScreensXvfbInner", "DockedWindowsOpenInsideASmallScreen", "800x600x24");
}

TEST_F(ScreensXvfbInner, DockedWindowsOpenInsideASmallScreen) {
  StartOn(kNetworks);
  QWidget* main = VoQtWidget(FormMain);
  ASSERT_TRUE(SpinUntil([&] { return Viewable(main); }));
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
  std::string where;

  // The profile list below the main window, centred on the screen, would end 81 pixels below
  // the screen: it opens inside it, its Activate button with it.
  ASSERT_TRUE(Press(FormMain->BtnProfile, [&] { return Viewable(VoQtWidget(FormProfile)); }))
      << "the profile list did not open";
  EXPECT_TRUE(SpinUntil([&] { return OnTheScreen(VoQtWidget(FormProfile), &where); })) << "the profile list is at " << where;
  ASSERT_TRUE(Press(FormProfile->SysBtnClose, [&] { return !FormProfile->GetVisible(); }));

  // The main window dragged by its background to the screen's left edge.
  const QPoint from = BackgroundPoint();
  ASSERT_NE(from, QPoint(-1, -1)) << "no background point on the main window";
  const int left = FormMain->GetLeft();
  std::string drag = "xdotool mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " mousedown 1";
  for (int step = 1; step <= 4; ++step)
    drag += " sleep 0.05 mousemove " + std::to_string(from.x() - left * step / 4) + " " + std::to_string(from.y());
  Shell(drag + " sleep 0.05 mouseup 1");
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetLeft() == 0; })) << "the drag left it at " << FormMain->GetLeft();
  ASSERT_TRUE(SpinUntil([&] { return main->pos().x() == 0; }));

  // Advanced Settings, which opens left of the main window, opens right of it.
  ASSERT_TRUE(Press(FormMain->BtnAdvanced, [&] { return Viewable(VoQtWidget(FormAdvanced)); }))
      << "the advanced window did not open";
  EXPECT_TRUE(SpinUntil([&] { return OnTheScreen(VoQtWidget(FormAdvanced), &where); })) << "advanced settings are at " << where;
  EXPECT_EQ(FormAdvanced->GetLeft(), FormMain->GetLeft() + FormMain->GetWidth());
  EXPECT_EQ(FormAdvanced->GetTop(), FormMain->GetTop());
}

TEST(ScreensXvfb, ADockedWindowStaysDockedThroughADragToTheBottomEdge) {
  VoXvfb::RunInner("ScreensXvfbInner", "ADockedWindowStaysDockedThroughADragToTheBottomEdge", "800x600x24");
}

// The main window at the top of the screen with the profile list below it, dragged by its
// background down to the bottom edge and back up with real input: the list stays whole on
// the screen beside it (above it at the bottom) and is below it again at the top.
TEST_F(ScreensXvfbInner, ADockedWindowStaysDockedThroughADragToTheBottomEdge) {
  StartOn(kNetworks);
  QWidget* main = VoQtWidget(FormMain);
  ASSERT_TRUE(SpinUntil([&] { return Viewable(main); }));
  const auto drag = [&](int dy) {
    const QPoint from = TopDragPoint();
    if (from == QPoint(-1, -1)) return false;
    std::string command = "xdotool mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " mousedown 1";
    for (int step = 1; step <= 6; ++step)
      command += " sleep 0.05 mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y() + dy * step / 6);
    Shell(command + " sleep 0.2 mouseup 1");
    return true;
  };
  ASSERT_TRUE(drag(-FormMain->GetTop()));
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetTop() == 0 && main->pos().y() == 0; }))
      << "the drag up left it at " << FormMain->GetTop();
  ASSERT_TRUE(Press(FormMain->BtnProfile, [&] { return Viewable(VoQtWidget(FormProfile)); }))
      << "the profile list did not open";
  QWidget* list = VoQtWidget(FormProfile);
  const int left = FormMain->GetLeft();
  const auto at = [&](int x, int y) {
    const voxvfb::Geometry g = voxvfb::GeometryOf(static_cast<unsigned long>(list->winId()));
    return g.found && g.x == x && g.y == y;
  };
  std::string where;
  ASSERT_TRUE(SpinUntil([&] { return at(left, 162); })) << "the profile list did not open below the main window";

  // Down to the bottom edge: the main window stops 20 pixels above it (the window manager
  // may keep a little more of it on the screen).
  ASSERT_TRUE(drag(600));
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetTop() >= 560 && main->pos().y() == FormMain->GetTop(); }))
      << "the drag down left it at " << FormMain->GetTop();
  EXPECT_TRUE(SpinUntil([&] {
    const voxvfb::Geometry m = voxvfb::GeometryOf(static_cast<unsigned long>(main->winId()));
    return m.found && at(left, m.y - FormProfile->GetHeight());
  })) << "the profile list is not above the main window";
  EXPECT_TRUE(SpinUntil([&] { return OnTheScreen(list, &where); })) << "the profile list is at " << where;

  // Back up: below it again.
  ASSERT_TRUE(drag(-FormMain->GetTop()));
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetTop() == 0 && main->pos().y() == 0; }))
      << "the drag up left it at " << FormMain->GetTop();
  EXPECT_TRUE(SpinUntil([&] { return at(left, 162); })) << "the profile list did not come back below the main window";
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
