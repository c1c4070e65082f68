// End to end under a virtual X server of 800 x 600 with a window manager (openbox when
// installed), with real clicks and a real drag: the windows the main window's buttons open
// beside it open inside the screen.
#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

#include "AboutForm.h"
#include "AdvancedForm.h"
#include "LinkInfoForm.h"
#include "ProfileForm.h"
#include "SiteSurveyForm.h"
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

// 1920 x 1080 with 1280 x 1024 on its right, their tops in line.
const std::vector<std::string> kTwoMonitors{"A 1920/500x1080/300+0+0 screen", "B 1280/300x1024/250+1920+0 none"};

TEST(ScreensXvfb, DockedWindowsStayOnTheMonitorsAndDocked) {
  VoXvfb::RunInner("ScreensXvfbInner", "DockedWindowsStayOnTheMonitorsAndDocked", "3200x1080x24", kTwoMonitors);
}

// Five windows docked to the main window, which a real drag takes to the bottom right corner
// of the smaller monitor: each lies inside a monitor's work area against the main window or a
// window docked to it.  That monitor then gets shorter (the main window comes wholly onto it),
// and then goes away (the main window comes wholly onto the other one): each time the docked
// windows take their places inside the work area that is left.
TEST_F(ScreensXvfbInner, DockedWindowsStayOnTheMonitorsAndDocked) {
  StartOn(kNetworks);
  QWidget* main = VoQtWidget(FormMain);
  ASSERT_TRUE(SpinUntil([&] { return Viewable(main); }));
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  const std::vector<std::pair<TControl*, TForm*>> docked{{FormMain->BtnProfile, FormProfile},
                                                         {FormMain->BtnLinkInfo, FormLinkInfo},
                                                         {FormMain->BtnAbout, FormAbout},
                                                         {FormMain->BtnSiteSurvey, FormSiteSurvey},
                                                         {FormMain->BtnAdvanced, FormAdvanced}};
  for (const auto& [button, form] : docked)
    ASSERT_TRUE(Press(button, [&] { return Viewable(VoQtWidget(form)); })) << form->ClassName() << " did not open";

  // What is wrong with the docked windows' places, as the X server has them, in the work
  // areas Qt reports (empty when nothing is).
  const auto misplaced = [&] {
    std::vector<std::pair<std::string, voxvfb::Geometry>> places;
    for (const auto& [button, form] : docked)
      places.emplace_back(form->ClassName(), voxvfb::GeometryOf(static_cast<unsigned long>(VoQtWidget(form)->winId())));
    std::vector<voxvfb::Geometry> areas;
    for (const QScreen* s : QGuiApplication::screens()) {
      const QRect a = s->availableGeometry();
      areas.push_back({true, a.x(), a.y(), a.width(), a.height()});
    }
    return voxvfb::DockedAmiss(voxvfb::GeometryOf(static_cast<unsigned long>(main->winId())), places, areas);
  };

  // Dragged by its background to 2800, 862: its bottom right corner on the smaller monitor's.
  const QPoint from = BackgroundPoint();
  ASSERT_NE(from, QPoint(-1, -1)) << "no background point on the main window";
  const int dx = 2800 - FormMain->GetLeft(), dy = 862 - FormMain->GetTop();
  std::string drag = "xdotool mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " mousedown 1";
  for (int step = 1; step <= 8; ++step)
    drag += " sleep 0.05 mousemove " + std::to_string(from.x() + dx * step / 8) + " " + std::to_string(from.y() + dy * step / 8);
  Shell(drag + " sleep 0.2 mouseup 1");
  ASSERT_TRUE(SpinUntil([&] { return FormMain->GetLeft() == 2800 && FormMain->GetTop() == 862 && main->pos() == QPoint(2800, 862); }))
      << "the drag left it at " << FormMain->GetLeft() << ", " << FormMain->GetTop();
  std::string wrong;
  EXPECT_TRUE(SpinUntil([&] { return (wrong = misplaced()).empty(); })) << wrong;

  // The smaller monitor 900 rows high (a monitor of that size takes its place: the server
  // changes none in place): the main window comes up wholly onto it.
  Shell("xrandr --setmonitor C 1280/300x900/220+1920+0 none");
  ASSERT_TRUE(SpinUntil([&] { return QGuiApplication::screens().size() == 3; })) << "Qt did not hear of the monitor added";
  Shell("xrandr --delmonitor B");
  ASSERT_TRUE(SpinUntil([&] { return QGuiApplication::screens().size() == 2; })) << "Qt did not hear of the monitor gone";
  EXPECT_TRUE(SpinUntil([&] { return FormMain->GetLeft() == 2800 && FormMain->GetTop() == 900 - 162; }))
      << "the main window is at " << FormMain->GetLeft() << ", " << FormMain->GetTop();
  EXPECT_TRUE(SpinUntil([&] { return (wrong = misplaced()).empty(); })) << wrong;

  // The smaller monitor gone: the main window wholly on the other one.
  Shell("xrandr --delmonitor C");
  ASSERT_TRUE(SpinUntil([&] { return QGuiApplication::screens().size() == 1; })) << "Qt did not hear of the monitor gone";
  EXPECT_TRUE(SpinUntil([&] { return FormMain->GetLeft() + FormMain->GetWidth() <= 1920; }))
      << "the main window is at " << FormMain->GetLeft() << ", " << FormMain->GetTop();
  EXPECT_TRUE(SpinUntil([&] { return (wrong = misplaced()).empty(); })) << wrong;
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
