// The desktops users have: monitors at scales other than 1 side by side and stacked, a Wayland
// session with and without an X server.  The plane's arithmetic is tested here directly;
// what needs a platform of its own runs in a process of its own (ScreensInner), started by
// VoQtMain as the programs start: Qt's offscreen platform with two monitors, or Wayland
// sessions made by a headless Weston (skipped when Weston is not installed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../src/QtViewInternal.h"
#include "VoQtViewQt.h"
#include "SkinWindow.h"
#include "SpinUntil.h"
#include "VoXvfb.h"
#include "vcl.h"
#include "vcl_test.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using voqt::DesktopPlane;
using voqt::MonitorPlace;

std::string& SelfPath() {
  static std::string path;
  return path;
}

// Runs this program again with the inner test `filter` and the environment changed: "NAME=value"
// sets, "NAME" alone removes.  Its exit code, -1 when it did not run or end.
int RunInner(const std::string& filter, const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const std::string& c : changes) changed = changed || c.substr(0, c.find('=')) == name;
    if (!changed) env.push_back(entry);
  }
  for (const std::string& c : changes)
    if (c.find('=') != std::string::npos) env.push_back(c);
  env.push_back("VO_SCREENS_INNER=1");
  // What the display libraries keep to the end is theirs: the leak checker leaves it aside.
  const std::string supp = (fs::temp_directory_path() / ("vo-screens-lsan-" + std::to_string(getpid()) + ".supp")).string();
  std::ofstream(supp) << "leak:libwayland-client.so\nleak:libQt6DBus.so\n";
  env.push_back("LSAN_OPTIONS=suppressions=" + supp);
  const int code = voxvfb::Spawn({SelfPath(), "--gtest_filter=ScreensInner." + filter}, env);
  fs::remove(supp);
  return code;
}

bool Inner() { return getenv("VO_SCREENS_INNER") != nullptr; }

// ---------------------------------------------------------------------------------------
// The plane
// ---------------------------------------------------------------------------------------
// Two monitors of 1280 x 1024 device pixels side by side at 1.5: Qt keeps each one's logical
// origin at its device origin, so the right one starts at 1280 while the left one ends at 853.
std::vector<MonitorPlace> SideBySide(qreal ratio) {
  const int w = static_cast<int>(1280 / ratio), h = static_cast<int>(1024 / ratio);
  return {MonitorPlace{QRect(0, 0, w, h), QRect(0, 0, w, h - 20), ratio},
          MonitorPlace{QRect(1280, 0, w, h), QRect(1280, 0, w, h), ratio}};
}

TEST(DesktopPlane, MonitorsThatMeetInDevicePixelsMeetInThePlane) {
  struct Case {
    const char* what;
    std::vector<MonitorPlace> monitors;
    QPoint logical, desktop, device;
  };
  const std::vector<Case> cases = {
      {"1x, right monitor", SideBySide(1), QPoint(1300, 40), QPoint(1300, 40), QPoint(1300, 40)},
      {"1.5x, left monitor", SideBySide(1.5), QPoint(100, 40), QPoint(100, 40), QPoint(150, 60)},
      {"1.5x, right monitor's first column", SideBySide(1.5), QPoint(1280, 0), QPoint(853, 0), QPoint(1280, 0)},
      {"1.5x, right monitor", SideBySide(1.5), QPoint(1300, 40), QPoint(873, 40), QPoint(1310, 60)},
      {"2x, right monitor", SideBySide(2), QPoint(1300, 40), QPoint(660, 40), QPoint(1320, 80)},
      {"1.5x, stacked, lower monitor",
       {MonitorPlace{QRect(0, 0, 853, 683), QRect(0, 0, 853, 683), 1.5},
        MonitorPlace{QRect(0, 1024, 853, 683), QRect(0, 1024, 853, 663), 1.5}},
       QPoint(10, 1030), QPoint(10, 689), QPoint(15, 1033)},
      {"2x left, 1x right",
       {MonitorPlace{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800), 2},
        MonitorPlace{QRect(2560, 0, 1920, 1080), QRect(2560, 0, 1920, 1080), 1}},
       QPoint(2570, 5), QPoint(1290, 5), QPoint(2570, 5)},
  };
  for (const Case& c : cases) {
    const DesktopPlane plane(c.monitors);
    EXPECT_EQ(plane.ToDesktop(c.logical), c.desktop) << c.what;
    EXPECT_EQ(plane.FromDesktop(c.desktop), c.logical) << c.what;
    EXPECT_EQ(plane.ToDevice(c.logical), c.device) << c.what;
  }
}

TEST(DesktopPlane, MonitorsAndWorkAreasInThePlane) {
  const DesktopPlane plane(SideBySide(1.5));
  ASSERT_EQ(plane.Count(), 2u);
  EXPECT_EQ(plane.Bounds(0), TRect(0, 0, 853, 682));
  // The work area keeps the logical pixels whose device pixels lie inside it whichever way
  // Qt rounded them: 853 logical columns may end at device column 1279.5.
  EXPECT_EQ(plane.WorkArea(0), TRect(0, 0, 852, 662));
  // In device pixels it ends at the inner one of the device columns and rows Qt may have
  // rounded to 853 and 662 (1279 of 1279 and 1280; 993 of 993 and 994): a window placed against
  // it there lies inside the real one.
  EXPECT_EQ(plane.DeviceWorkArea(0), QRect(0, 0, 1279, 993));
  EXPECT_EQ(plane.DeviceWorkArea(1), QRect(1280, 0, 1279, 1023));
  EXPECT_EQ(plane.WorkAreaHolding(TRect(852 - 400, 10, 852, 110)), 0u);
  EXPECT_EQ(plane.WorkAreaHolding(TRect(853 - 400, 10, 853, 110)), 2u) << "past the work area of the left monitor";
  EXPECT_EQ(plane.Bounds(1), TRect(853, 0, 1706, 682));
  // A place in the gap Qt leaves is, in device pixels, on the monitor beyond it (the left one
  // scales it there): the plane has it there too.  A place beyond the desktop stays beyond it
  // by as much.
  EXPECT_EQ(plane.ToDesktop(QPointF(900, 10)), QPoint(900, 10));
  EXPECT_EQ(plane.FromDesktop(QPoint(-30, 10)), QPoint(-30, 10));
  EXPECT_EQ(plane.FromDesktop(QPoint(1800, 10)), QPoint(1280 + 947, 10));
  EXPECT_EQ(plane.FromDevice(QPoint(1310, 60)), QPointF(1300, 40));
}

TEST(Platform, AnXServerIsChosenWhereverOneIsReachableUnlessTheUserChose) {
  struct Case {
    const char *platform, *display, *wayland, *chosen;
  };
  const Case cases[] = {
      {nullptr, ":0", "wayland-0", "xcb"},        // a Wayland session with its X server
      {"", ":0", "wayland-0", "xcb"},             // set but empty: not a choice
      {nullptr, ":0", nullptr, "xcb"},            // an X session
      {nullptr, nullptr, "wayland-0", nullptr},   // pure Wayland: Qt's own choice
      {"wayland", ":0", "wayland-0", nullptr},    // the user's choice stands
      {"offscreen", ":0", nullptr, nullptr},
      {nullptr, nullptr, nullptr, "offscreen"},   // no display at all
      {nullptr, "", "", "offscreen"},
  };
  // A Wayland session's DISPLAY that no server answers.
  EXPECT_EQ(VoQtChoosePlatform(nullptr, ":5", "wayland-0", [] { return false; }), nullptr);
  EXPECT_STREQ(VoQtChoosePlatform(nullptr, ":5", "wayland-0", [] { return true; }), "xcb");
  EXPECT_STREQ(VoQtChoosePlatform(nullptr, ":5", nullptr, [] { return false; }), "xcb");  // no other
  for (const Case& c : cases) {
    const char* got = VoQtChoosePlatform(c.platform, c.display, c.wayland);
    EXPECT_STREQ(got, c.chosen) << (c.platform ? c.platform : "(unset)") << " / " << (c.display ? c.display : "(unset)")
                                << " / " << (c.wayland ? c.wayland : "(unset)");
  }
}

// ---------------------------------------------------------------------------------------
// Two monitors at 1.5 (Qt's offscreen platform with two screens)
// ---------------------------------------------------------------------------------------
// Runs the inner test on Qt's offscreen platform with these monitors (x, y, width, height in
// device pixels, left to right) at a scale of 1.5; its exit code.
int RunOnMonitors(const std::string& filter, const std::vector<QRect>& monitors) {
  const fs::path config = fs::temp_directory_path() / ("vo-screens-" + std::to_string(getpid()) + ".json");
  {
    std::ofstream out(config);
    out << R"({ "screens": [)";
    for (size_t i = 0; i < monitors.size(); ++i) {
      const QRect& m = monitors[i];
      out << (i ? "," : "") << R"({"name": "m)" << i << R"(", "x": )" << m.x() << R"(, "y": )" << m.y()
          << R"(, "width": )" << m.width() << R"(, "height": )" << m.height()
          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})";
    }
    out << "] }";
  }
  const int rc = RunInner(filter, {"QT_QPA_PLATFORM=offscreen:configfile=" + config.string(), "QT_SCALE_FACTOR=1.5"});
  fs::remove(config);
  return rc;
}

TEST(Screens, TwoMonitorsAtAFractionalScaleAreOnePlaneToThePrograms) {
  if (Inner()) GTEST_SKIP() << "inner run";
  EXPECT_EQ(RunOnMonitors("TwoMonitors", {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1280, 1024)}), 0)
      << "the inner run failed (its output is above)";
}

class TPlainForm : public TForm {
 public:
  using ThisClass = TPlainForm;
  explicit TPlainForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetBounds(0, 0, 200, 100);
  }
};

TEST(ScreensInner, TwoMonitors) {
  if (!Inner()) GTEST_SKIP() << "runs in the inner run";
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  ASSERT_EQ(QGuiApplication::screens()[1]->geometry(), QRect(1280, 0, 853, 683));
  // The monitors as the programs have them: side by side, no gap.
  const std::vector<TVclMonitor> monitors = Screen->GetMonitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(monitors[0].Bounds, TRect(0, 0, 853, 683));
  EXPECT_EQ(monitors[1].Bounds, TRect(853, 0, 1706, 683));
  EXPECT_EQ(Screen->WorkAreaOfRect(TRect(1000, 100, 1200, 200)), monitors[1].WorkArea);
  EXPECT_EQ(Screen->GetDesktopWorkAreaRect(), TRect(0, 0, 1705, 682));

  // Two windows docked across the monitors' meeting line: the model's places are Qt's on
  // each monitor.
  auto* main = new TPlainForm(Application);
  auto* survey = new TPlainForm(Application);
  main->AfterConstruction();
  survey->AfterConstruction();
  main->SetBounds(653, 100, 200, 100);  // the left monitor's last 200 columns
  survey->SetBounds(853, 100, 200, 100);  // right of it: the right monitor's first
  main->Show();
  survey->Show();
  QWidget* mw = VoQtWidget(main);
  QWidget* sw = VoQtWidget(survey);
  ASSERT_TRUE(mw && sw);
  EXPECT_EQ(mw->pos(), QPoint(653, 100));
  EXPECT_EQ(sw->pos(), QPoint(1280, 100));
  // The desktop moves the survey on the right monitor: the model has it in the plane.
  sw->move(1330, 150);
  EXPECT_TRUE(SpinUntil([&] { return survey->GetLeft() == 903 && survey->GetTop() == 150; }))
      << survey->GetLeft() << ", " << survey->GetTop();
  Application->DestroyForms();
}

// Monitors of different sizes at 1.5: 1920 x 1080 with 1280 x 1024 on its right.
TEST(Screens, DockedWindowsKeepToTheMainWindowsMonitorOfAnotherSize) {
  if (Inner()) GTEST_SKIP() << "inner run";
  EXPECT_EQ(RunOnMonitors("UnequalMonitors", {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), 0)
      << "the inner run failed (its output is above)";
}

// A main window whose docked windows follow it when the desktop moves it, as both programs'
// main windows do.
class TMainLikeForm : public TPlainForm {
 public:
  using ThisClass = TMainLikeForm;
  explicit TMainLikeForm(TComponent* owner) : TPlainForm(owner) { SetBounds(0, 0, 400, 162); }
  std::vector<TForm*> docked;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg != WM_MOVE) return TPlainForm::WndProc(m);
    const TPoint from(GetLeft(), GetTop());
    TPlainForm::WndProc(m);
    VoFollowDocked(this, {docked[0], docked[1], docked[2]}, from);
  }
};

TEST(ScreensInner, UnequalMonitors) {
  if (!Inner()) GTEST_SKIP() << "runs in the inner run";
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  const std::vector<TVclMonitor> monitors = Screen->GetMonitors();
  ASSERT_EQ(monitors.size(), 2u);
  const TRect small = monitors[1].WorkArea;
  ASSERT_EQ(small, TRect(1280, 0, 1280 + 852, 682)) << "the smaller monitor's whole device pixels";
  auto* main = new TMainLikeForm(Application);
  auto* below = new TPlainForm(Application);
  auto* right = new TPlainForm(Application);
  auto* left = new TPlainForm(Application);
  below->SetBounds(0, 0, 400, 300);
  right->SetBounds(0, 0, 300, 233);
  left->SetBounds(0, 0, 301, 201);
  main->docked = {below, right, left};
  for (TForm* f : std::initializer_list<TForm*>{main, below, right, left}) f->AfterConstruction();
  main->SetBounds(400, 100, 400, 162);
  main->Show();
  VoOpenDocked(below, main, TDockSide::Below);
  VoOpenDocked(right, main, TDockSide::Right);
  VoOpenDocked(left, main, TDockSide::Left);
  EXPECT_EQ(below->GetBoundsRect(), Bounds(400, 262, 400, 300));
  EXPECT_EQ(right->GetBoundsRect(), Bounds(800, 100, 300, 233));
  EXPECT_EQ(left->GetBoundsRect(), Bounds(99, 100, 301, 201));

  // The desktop moves the main window to the bottom right corner of the smaller monitor.
  QWidget* mw = VoQtWidget(main);
  ASSERT_NE(mw, nullptr);
  mw->move(1920 + 852 - 400, 682 - 162);
  ASSERT_TRUE(SpinUntil([&] { return main->GetLeft() == 1280 + 452 && main->GetTop() == 520; }))
      << main->GetLeft() << ", " << main->GetTop();
  const TRect m = main->GetBoundsRect();
  // Each docked window lies inside the smaller monitor's work area, against the main window.
  for (TForm* f : main->docked) {
    const TRect r = f->GetBoundsRect();
    EXPECT_TRUE(r.Left >= small.Left && r.Top >= small.Top && r.Right <= small.Right && r.Bottom <= small.Bottom)
        << f->GetWidth() << " x " << f->GetHeight() << " at " << r.Left << ", " << r.Top;
    // In Qt's device pixels too: none reaches past the monitor's last row or column.
    QWidget* w = VoQtWidget(f);
    ASSERT_NE(w, nullptr);
    const QPoint device = DesktopPlane::Current().ToDevice(QPointF(w->pos()));
    EXPECT_LE(device.x() + std::lround(w->width() * 1.5), 3200) << f->GetWidth() << " x " << f->GetHeight();
    EXPECT_LE(device.y() + std::lround(w->height() * 1.5), 1024) << f->GetWidth() << " x " << f->GetHeight();
  }
  EXPECT_EQ(below->GetBoundsRect(), Bounds(m.Left, m.Top - 300, 400, 300)) << "above it";
  EXPECT_EQ(left->GetBoundsRect(), Bounds(m.Left - 301, small.Bottom - 201, 301, 201)) << "left of it, at the bottom";
  EXPECT_EQ(right->GetBoundsRect(), Bounds(m.Left - 300, small.Bottom - 201 - 233, 300, 233))
      << "left of it too, above the window on the left";

  // Back onto the larger monitor: beside the main window again.
  mw->move(400, 100);
  ASSERT_TRUE(SpinUntil([&] { return main->GetLeft() == 400 && main->GetTop() == 100; }));
  EXPECT_EQ(below->GetBoundsRect(), Bounds(400, 262, 400, 300));
  EXPECT_EQ(right->GetBoundsRect(), Bounds(800, 100, 300, 233));
  EXPECT_EQ(left->GetBoundsRect(), Bounds(99, 100, 301, 201));
  Application->DestroyForms();
}

// ---------------------------------------------------------------------------------------
// Wayland sessions (a headless Weston)
// ---------------------------------------------------------------------------------------
// A headless Weston with its X server, in a runtime folder of its own; ended with the object.
class Weston {
 public:
  bool Start(std::string* why) {
    if (!OnPath("weston")) return *why = "weston is not installed", false;
    char tmpl[] = "/tmp/vo-weston-XXXXXX";
    if (!mkdtemp(tmpl)) return *why = "no temporary folder", false;
    dir_ = tmpl;
    socket_ = "vo-wayland-" + std::to_string(getpid());
    const std::string log = (dir_ / "weston.log").string();
    std::vector<std::string> args{"weston", "--backend=headless-backend.so", "--xwayland", "--socket=" + socket_,
                                  "--width=1024", "--height=768", "--log=" + log, "--no-config"};
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + dir_.string(), "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "")};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, "weston", nullptr, nullptr, argv.data(), envp.data()) != 0)
      return *why = "weston did not start", false;
    // Its X server listens once Weston has loaded it.
    const std::regex listening("xserver listening on display (:[0-9]+)");
    for (int waited = 0; waited < 15000; waited += 50) {
      std::ifstream in(log);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::smatch m;
      if (std::regex_search(text, m, listening) && fs::exists(dir_ / socket_)) {
        display_ = m[1];
        return true;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return *why = "weston ended: " + text, false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return *why = "weston's X server did not come up", false;
  }
  ~Weston() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // The session's environment, with or without its X server.  Without it the programs are
  // Wayland clients, and their windows (raster widgets) draw into shared-memory buffers
  // whatever the machine has; Qt's Wayland client would still load the GL driver, where one
  // is installed, for the EGL buffers that only GL windows use, and the driver's own
  // allocations (in a library unloaded again at the end, out of the leak checker's sight)
  // are no part of what these tests check.  "none" names no buffer integration Qt has: it
  // takes none (with a warning) and loads no GL driver.
  std::vector<std::string> Session(bool withX) const {
    std::vector<std::string> env{"XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR=" + dir_.string(),
                                 "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM"};
    env.push_back(withX ? "DISPLAY=" + display_ : "DISPLAY");
    if (!withX) env.push_back("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none");
    return env;
  }

 private:
  pid_t pid_ = 0;
  fs::path dir_;
  std::string socket_, display_;
};

TEST(Screens, OnAWaylandDesktopWithAnXServerTheProgramsRunOnIt) {
  if (Inner()) GTEST_SKIP() << "inner run";
  Weston weston;
  std::string why;
  if (!weston.Start(&why)) GTEST_SKIP() << why;
  EXPECT_EQ(RunInner("RunsOnX", weston.Session(true)), 0) << "the inner run failed (its output is above)";
}

TEST(ScreensInner, RunsOnX) {
  if (!Inner()) GTEST_SKIP() << "runs in the inner run";
  EXPECT_EQ(QGuiApplication::platformName(), "xcb");
}

TEST(Screens, OnPureWaylandTheCutOutPixelsAreTransparent) {
  if (Inner()) GTEST_SKIP() << "inner run";
  Weston weston;
  std::string why;
  if (!weston.Start(&why)) GTEST_SKIP() << why;
  if (!fs::exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so") &&
      !fs::exists("/usr/lib/aarch64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"))
    GTEST_SKIP() << "Qt's Wayland platform (qt6-wayland) is not installed";
  EXPECT_EQ(RunInner("CutOutPixelsAreTransparent", weston.Session(false)), 0)
      << "the inner run failed (its output is above)";
}

// The first GL driver library (an EGL vendor's, a DRI driver, the buffer manager) this
// process has mapped; empty when none.
std::string GlDriverMapped() {
  std::ifstream maps("/proc/self/maps");
  const std::regex driver(R"((/libEGL_[^/]*|/[^/]*_dri\.so|/libgbm\.so)[^/]*$)");
  for (std::string line; std::getline(maps, line);)
    if (std::regex_search(line, driver)) return line.substr(line.find('/'));
  return {};
}

TEST(ScreensInner, CutOutPixelsAreTransparent) {
  if (!Inner()) GTEST_SKIP() << "runs in the inner run";
  ASSERT_EQ(QGuiApplication::platformName(), "wayland");
  // A skinned window: its picture in the key colour (red) at the left, the region the rest.
  auto* form = new TPlainForm(Application);
  form->AfterConstruction();
  auto* background = new TImage(form);
  background->SetParent(form);
  background->SetBounds(0, 0, 200, 100);
  TPixelImage pic;
  pic.Width = 200;
  pic.Height = 100;
  pic.Pixels.assign(200 * 100, 0xFF00FF00);  // green
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x) pic.Pixels[static_cast<size_t>(y) * 200 + x] = 0xFF0000FF;  // red
  TBitmap bmp;
  bmp.SetImage(pic);
  background->GetPicture()->SetBitmap(&bmp);
  SetWindowRgn(form->GetHandle(), CreateRectRgn(50, 0, 200, 100), TRUE);
  form->Show();
  QWidget* fw = VoQtWidget(form);
  ASSERT_NE(fw, nullptr);
  ASSERT_TRUE(SpinUntil([&] { return fw->isVisible(); }));
  // What the window draws (the compositor shows it as drawn).
  const QImage drawn = fw->grab().toImage();
  ASSERT_FALSE(drawn.isNull());
  EXPECT_EQ(qAlpha(drawn.pixel(10, 50)), 0) << "the cut-out shows " << QColor(drawn.pixel(10, 50)).name().toStdString();
  EXPECT_EQ(QColor(drawn.pixel(100, 50)), QColor(0, 255, 0));
  // Shown and drawn with shared memory alone: whether the machine has a GL driver is no part
  // of it (nor of what the leak checker sees at the end).
  EXPECT_EQ(GlDriverMapped(), "");
  Application->DestroyForms();
}

}  // namespace

// The outer run only starts the inner ones; an inner run starts as the programs do (VoQtMain
// chooses the platform) and runs its test as the program's work.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  SelfPath() = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  if (!Inner()) return RUN_ALL_TESTS();
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  return VoQtMain(argc, argv, [] {
    const int result = RUN_ALL_TESTS();
    Application->DestroyForms();
    return result;
  });
}
