// Real windows under a virtual X server, on the main window's fixture and the Qt view.
//
// A test binary built on this runs itself again under xvfb-run, one process per inner test
// (the "inner" run, VO_XVFB_INNER set), so that every inner test starts with a fresh view;
// the outer test is skipped when xvfb-run, xwininfo or xdotool is missing.  The binary's
// main is VoXvfb::Main.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VoQtViewQt.h"
#include "VoXvfb.h"
#include "vcl.h"

extern char** environ;

namespace VoXvfb {

inline std::string& Self() {
  static std::string self;
  return self;
}

using ::OnPath;
using voxvfb::Inner;
using voxvfb::Shell;

// A window's first field: of its controls that take the keyboard, the first as they read, top
// to bottom and then left to right (null: none takes it).  A window opens with the keyboard
// there, as the desktop's dialogs do.
inline QWidget* FirstField(QWidget* window) {
  QWidget* first = nullptr;
  QPoint at;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window) || w->focusProxy()) continue;
    const QPoint p = w->mapTo(window, QPoint(0, 0));
    if (!first || p.y() < at.y() || (p.y() == at.y() && p.x() < at.x())) first = w, at = p;
  }
  return first;
}

// Whether a mapped top-level X window has exactly this caption.
inline bool WindowShown(const std::string& caption) {
  const std::string tree = Shell("xwininfo -root -tree");
  const std::string needle = "\"" + caption + "\": (";
  for (size_t at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) {
    size_t line = tree.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    const std::optional<voxvfb::xlook::Place> p = voxvfb::xlook::PlaceOf(strtoul(tree.c_str() + line, nullptr, 16));
    if (p && p->viewable) return true;
  }
  return false;
}

// Whether the X window of this widget's top level is mapped and viewable on the screen.
inline bool Viewable(QWidget* w) {
  if (!w || !w->isVisible()) return false;
  const std::optional<voxvfb::xlook::Place> p =
      voxvfb::xlook::PlaceOf(static_cast<unsigned long>(w->window()->winId()));
  return p && p->viewable;
}

// Runs Qt's loop and the class library's messages until cond holds (at most ms of real time).
inline bool SpinUntil(const std::function<bool()>& cond, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Application->ProcessMessages();
  }
  return cond();
}

// Whether a press at the widget's centre reaches it: shown, enabled, and not covered there.
inline bool Clickable(QWidget* w) {
  if (!w || !w->isVisible() || !w->isEnabled() || w->width() <= 0 || w->height() <= 0) return false;
  const QPoint at = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
  return QApplication::widgetAt(at) == w;
}

// Whether a window manager runs on the display (it names itself on the root window).
inline bool WindowManagerRuns() {
  const std::optional<voxvfb::xlook::Property> p = voxvfb::xlook::PropertyOf(0, "_NET_SUPPORTING_WM_CHECK");
  return p && p->type == XCB_ATOM_WINDOW && !p->values.empty();
}

// Whether a press at the widget's centre reaches it (or a part of it) now and the next one
// lands where this one does: its window is managed by the window manager when one runs
// (framed: it has its WM_STATE), and the window's place as the X server has it is the
// program's own and stays so over 100 ms.
inline bool AtRest(QWidget* w) {
  // The press may reach a part of the widget (a list's viewport, an editable combo box's edit).
  auto reaches = [w] {
    if (!w || !w->isVisible() || !w->isEnabled() || w->width() <= 0 || w->height() <= 0) return false;
    QWidget* under = QApplication::widgetAt(w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)));
    return under == w || w->isAncestorOf(under);
  };
  if (!reaches()) return false;
  QWidget* top = w->window();
  const std::string id = std::to_string(static_cast<unsigned long>(top->winId()));
  const Qt::WindowType type = top->windowType();
  const bool managed = type != Qt::Popup && type != Qt::ToolTip && !(top->windowFlags() & Qt::X11BypassWindowManagerHint);
  if (managed && WindowManagerRuns() && voxvfb::WmState(std::stoul(id)) != "Normal")
    return false;
  auto place = [&] {
    const voxvfb::Geometry g = voxvfb::GeometryOf(std::stoul(id));
    return g.found ? QPoint(g.x, g.y) : QPoint(-1, -1);
  };
  const QPoint first = place();
  if (first != top->geometry().topLeft()) return false;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return place() == first && top->geometry().topLeft() == first && reaches();
}

// Counts the presses of a mouse button that reach any of the program's windows while it lives,
// and keeps what the buttons did there (for a message when a click had no effect).
class PressesSeen : public QObject {
 public:
  PressesSeen() { QCoreApplication::instance()->installEventFilter(this); }
  ~PressesSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count = 0;
  std::string last;   // the class of the widget the last press reached
  std::string trace;  // every press and release: the widget, its name, where

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::MouseButtonRelease) &&
        o->isWidgetType()) {
      if (t != QEvent::MouseButtonRelease) {
        ++count;
        last = o->metaObject()->className();
      }
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint local = m->position().toPoint(), global = m->globalPosition().toPoint();
      trace += std::string(t == QEvent::MouseButtonRelease ? "  release" : t == QEvent::MouseButtonPress ? "  press" : "  double") +
               " on " + o->metaObject()->className() + " \"" + VoQtControlName(static_cast<QWidget*>(o)) + "\" at " +
               std::to_string(local.x()) + "," + std::to_string(local.y()) + " (screen " + std::to_string(global.x()) +
               "," + std::to_string(global.y()) + ")" + (static_cast<QWidget*>(o)->isEnabled() ? "" : " disabled") + "\n";
    }
    return false;
  }
};

// When the program last saw a mouse button pressed, in any of its windows.  Qt takes a press
// that comes within the double-click time of the one before as the second of a double click
// unless it saw the pointer move away in between, and the X server's pointer jumps (xdotool)
// without always telling the program: a click given that soon after another is a double click
// to the program (an image button then fires no click), where a user's next click comes later.
class PressClock : public QObject {
 public:
  static PressClock& Get() {
    static PressClock* clock = new PressClock;  // lives with the application
    return *clock;
  }
  // Waits until the double-click time (and a little more) has passed since the last press.
  void WaitOut() {
    const qint64 wait = QApplication::doubleClickInterval() + 100;
    while (since_.isValid() && since_.elapsed() < wait) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) since_.start();
    return false;
  }

 private:
  PressClock() : QObject(QCoreApplication::instance()) { QCoreApplication::instance()->installEventFilter(this); }
  QElapsedTimer since_;
};

// Clicks the widget's centre once with the X server's pointer (clicks 2: a double click), when
// the double-click time since the last press is over (PressClock) and the widget is at rest
// (AtRest, waited for up to 10 s), and waits up to ms for done.  The click is
// sent again only when no press of it reached the program (the X server took it elsewhere):
// standard error says so.  A click the program took without done following fails, and
// standard error says so.  When done holds already, no click is given.
inline bool ClickOnce(QWidget* w, const std::function<bool()>& done, int clicks = 1, int ms = 10000) {
  if (!w) return false;
  if (done()) return true;  // nothing to bring about (a box that has the focus already)
  PressClock::Get().WaitOut();
  if (!SpinUntil([&] { return AtRest(w); })) {
    fprintf(stderr, "ClickOnce: the %s is not at rest on the screen to be clicked\n", w->metaObject()->className());
    return false;
  }
  PressesSeen presses;
  const QPoint at = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
  const std::string where = std::to_string(at.x()) + " " + std::to_string(at.y());
  for (int sent = 1; sent <= 2; ++sent) {
    Shell("xdotool mousemove " + where + " click --repeat " + std::to_string(clicks) + " --delay 60 1");
    if (SpinUntil(done, ms)) return true;
    if (presses.count > 0) {
      fprintf(stderr, "ClickOnce: the click at %s reached the program's %s and had no effect in %d ms\n%s  %s\n",
              where.c_str(), presses.last.c_str(), ms, presses.trace.c_str(), VoQtDescribe(w).c_str());
      return false;
    }
    fprintf(stderr, "ClickOnce: the click at %s did not reach the program%s\n", where.c_str(),
            sent == 1 ? ": sent again" : " either time");
  }
  return false;
}

// The open popup menu once it is on the screen (it takes no input given before that), or null.
inline QMenu* MenuOnScreen() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->windowHandle() && menu->windowHandle()->isExposed() ? menu : nullptr;
}

// Opens a popup menu with open() (a right click, the menu key) until one shows, clicks its
// enabled entry of this caption with the X server's pointer, and waits until done holds
// (at most 5 tries).
inline bool ChooseFromMenu(const std::function<void()>& open, const QString& caption, const std::function<bool()>& done) {
  QTimer pick;
  pick.setInterval(50);
  QObject::connect(&pick, &QTimer::timeout, [&] {
    QMenu* menu = MenuOnScreen();
    if (!menu) return;
    for (QAction* a : menu->actions()) {
      if (a->text().remove('&') != caption || !a->isEnabled()) continue;
      const QPoint at = menu->mapToGlobal(menu->actionGeometry(a).center());
      pick.stop();
      Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
      return;
    }
  });
  for (int i = 0; i < 5 && !done(); ++i) {
    pick.start();
    open();
    SpinUntil(done, 5000);
    pick.stop();
    // A menu left open (the entry was missed) is closed before the next try.
    if (!done() && QApplication::activePopupWidget()) {
      Shell("xdotool key Escape");
      SpinUntil([] { return !QApplication::activePopupWidget(); }, 3000);
    }
  }
  return done();
}

// Opens the widget's popup menu with the right button at its centre and chooses the entry.
inline bool ChooseFromMenu(QWidget* w, const QString& caption, const std::function<bool()>& done) {
  if (!w) return false;
  const QPoint at = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
  return ChooseFromMenu(
      [at] { Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3"); },
      caption, done);
}

// A window manager (openbox) for the inner run when it is installed: Start() returns once it
// names itself on the root window (false when it never does, StartWindowManager); it ends with
// the object.
class WindowManager {
 public:
  WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() { Stop(); }
  bool Start() {
    if (!Inner() || !OnPath("openbox")) return true;
    pid_ = StartWindowManager();
    return pid_ > 0;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// How long one inner run may take (VO_INNER_LIMIT_S, 120 s by default; the longest takes about
// 25 s on two loaded cores): well under CTest's time-out, so that a run that hangs (a window
// nobody answers, such as a box the simulated adapter opens when the disk is full) is told
// with its stack instead of being killed unseen.
inline int InnerLimitSeconds() {
  const char* v = getenv("VO_INNER_LIMIT_S");
  const int s = v ? atoi(v) : 0;
  return s > 0 ? s : 120;
}

// Waits for the inner run (the leader of its own process group) to end.  When it has not
// ended in InnerLimitSeconds, standard error gets the main thread's stack of the test process in
// that group (by gdb, when installed) and the group is killed; false then.
inline bool AwaitInner(pid_t pid, int* status) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < InnerLimitSeconds() * 1000LL) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    usleep(100 * 1000);
  }
  fprintf(stderr, "the inner run has not ended after %d s: its main thread's stack follows\n", InnerLimitSeconds());
  if (OnPath("gdb")) {
    std::istringstream lines(Shell("ps -e -o pid= -o pgid= -o comm="));
    const std::string self = Self().substr(Self().rfind('/') + 1).substr(0, 15);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream f(line);
      std::string p, group, comm;
      if (f >> p >> group && f >> comm && group == std::to_string(pid) && comm == self)
        fputs(Shell("gdb -p " + p + " -batch -ex 'thread 1' -ex 'bt 60' 2>&1 | grep '^#' | cut -c1-240").c_str(), stderr);
    }
  }
  kill(-pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

// Runs the inner test <suite>.<test> in a process of its own under xvfb-run, on a screen of
// this size ("WxHxDepth"), cut into these monitors when given (XvfbRunArgs).
inline void RunInner(const std::string& suite, const std::string& test, const std::string& screen = "1280x1024x24",
                     const std::vector<std::string>& monitors = {}) {
  if (Inner()) GTEST_SKIP() << "inner run";
  VO_SKIP_UNLESS_INSTALLED("xvfb-run", "xwininfo", "xdotool");
  if (!monitors.empty()) VO_SKIP_UNLESS_INSTALLED("xrandr");
  std::vector<std::string> args = XvfbRunArgs(screen, monitors);
  args.insert(args.end(), {Self(), "--gtest_filter=" + suite + "." + test});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("VO_XVFB_INNER", "1", 1);
  // No session bus on the virtual display: Qt's bus client (accessibility, desktop theme)
  // stays idle instead of starting threads whose memory outlives the run.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  // What the bus client still keeps when the run ends is Qt's own: the leak checker leaves
  // aside what the bus library allocated.  The stacks are taken with the fast unwinder (the
  // sanitizer's default, as for the programs): the slow one, which walks every allocation's
  // stack through the unwind tables, took more than half of the inner run's processor time.
  const std::string supp = "/tmp/vo-xvfb-lsan-" + std::to_string(getpid()) + ".supp";
  FILE* f = fopen(supp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("leak:libQt6DBus.so\n", f);
  fclose(f);
  setenv("LSAN_OPTIONS", ("suppressions=" + supp).c_str(), 1);
  // The inner run in a process group of its own, so that a run that never ends can be ended
  // whole (the X server, the window manager and the test) after its stacks were printed.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, "xvfb-run", nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  unsetenv("VO_XVFB_INNER");
  ASSERT_EQ(rc, 0) << strerror(rc);
  int status = 0;
  const bool ended = AwaitInner(pid, &status);
  unlink(supp.c_str());
  ASSERT_TRUE(ended) << "the inner run did not end in " << InnerLimitSeconds() << " s (its stack is above)";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the inner run failed (its output is above)";
}

// The test binary's main: the outer run only starts the inner ones; the inner run has the
// Qt application on the virtual display and the view installed.
inline int Main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  Self() = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  if (!Inner()) return RUN_ALL_TESTS();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  VoQtAwaitQtThreadsAtExit();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  VoQtInstallView();
  PressClock::Get();  // every press from the start
  const int result = RUN_ALL_TESTS();
  VoQtRemoveView();
  return result;
}

}  // namespace VoXvfb
