// The programs' entry into Qt: the application object, the view, the quit signals and the
// window snapshots.
#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "QtViewInternal.h"
#include "winapi_ext.h"
#include "VoQtViewQt.h"

using voqt::View;

namespace {
// The program's application.  Qt closes every popup menu as the program stops being the active
// one, before any event filter hears of it; the view's popup menu may stay open through a
// moment without the keyboard (voqt::PopupMenuStaysOpenAsTheProgramLosesTheKeyboard).
class ProgramApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::ApplicationDeactivate && receiver == this &&
        voqt::PopupMenuStaysOpenAsTheProgramLosesTheKeyboard())
      return true;
    return QApplication::notify(receiver, e);
  }
};


View* g_installed = nullptr;

// ---------------------------------------------------------------------------------------
// SIGTERM, SIGINT and SIGHUP end the program as Application->Terminate does: the loop ends,
// the program's own shutdown runs (tray icon removed, library released).
// ---------------------------------------------------------------------------------------
// The handlers are in place from the program's first step on; a signal that comes before the
// message loop runs waits in the pipe and ends the program as soon as the loop (or the first
// modal loop) runs.  A program that does not end within kQuitGraceSeconds of the signal, or
// gets the signal a second time, leaves at once.
constexpr unsigned kQuitGraceSeconds = 10;
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_quitSignals = 0;
struct sigaction g_oldActions[NSIG] = {};

void LeaveNow(int sig) {
  static const char line[] = "[qtview] the program did not end in time after a signal; it leaves at once\n";
  ssize_t r = write(2, line, sizeof line - 1);
  (void)r;
  _exit(128 + sig);
}

void OnQuitSignal(int sig) {
  int saved = errno;
  if (g_quitSignals) LeaveNow(sig);
  g_quitSignals = 1;
  alarm(kQuitGraceSeconds);
  unsigned char b = static_cast<unsigned char>(sig);
  if (g_signalPipe[1] >= 0) {
    ssize_t r = write(g_signalPipe[1], &b, 1);
    (void)r;
  }
  errno = saved;
}

void OnQuitTimeout(int) { LeaveNow(SIGTERM); }

// VO_QT_SNAP_ON_SIGNAL=1 (with VO_QT_SNAP_FORMS): the forms are shown after the delay and
// taken when SIGUSR1 comes, so that a test takes them once the program has reached the state
// it checks, and the program ends then.
bool SnapOnSignal() {
  const char* on = getenv("VO_QT_SNAP_ON_SIGNAL");
  const char* forms = getenv("VO_QT_SNAP_FORMS");
  return on && strcmp(on, "1") == 0 && forms && *forms;
}

void OnSnapSignal(int sig) {
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  if (g_signalPipe[1] >= 0) {
    ssize_t r = write(g_signalPipe[1], &b, 1);
    (void)r;
  }
  errno = saved;
}

bool InstallQuitHandlers() {
  if (g_signalPipe[0] >= 0) return true;
  if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, &g_oldActions[s]);
  sa.sa_handler = OnQuitTimeout;
  sigaction(SIGALRM, &sa, &g_oldActions[SIGALRM]);
  // A write to a connection whose far end has gone (the display's socket when the X server
  // ends, the session bus's, a pipe) fails with EPIPE instead of ending the process: the
  // display's loss is then seen where it is handled, and the program ends cleanly.  Programs
  // it starts get the default back (see process.cpp).
  sa.sa_handler = SIG_IGN;
  sa.sa_flags = 0;
  sigaction(SIGPIPE, &sa, nullptr);
  if (SnapOnSignal()) {
    sa.sa_handler = OnSnapSignal;
    sigaction(SIGUSR1, &sa, &g_oldActions[SIGUSR1]);
  }
  return true;
}

void RemoveQuitHandlers() {
  if (g_signalPipe[0] < 0) return;
  // The watchdog's handler stays: the program's last steps after a signal are bounded too.
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &g_oldActions[s], nullptr);
  if (SnapOnSignal()) sigaction(SIGUSR1, &g_oldActions[SIGUSR1], nullptr);
  close(g_signalPipe[0]);
  close(g_signalPipe[1]);
  g_signalPipe[0] = g_signalPipe[1] = -1;
}

void RunSnapshots();

class QuitSignals {
 public:
  QuitSignals() {
    if (!InstallQuitHandlers()) return;
    notifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [] {
      unsigned char b[16];
      ssize_t n = read(g_signalPipe[0], b, sizeof b);
      if (n <= 0) return;
      const bool quit = std::any_of(b, b + n, [](unsigned char c) { return c != SIGUSR1; });
      if (!quit) {
        RunSnapshots();
        return;
      }
      voqt::Log("signal %d: the program ends\n", b[0]);
      voqt::Guard([] {
        // A modal form ends as if cancelled, so that the loops around it end too.
        for (TForm* f : Application->Forms())
          if (f->IsModal() && f->GetModalResult() == mrNone) f->SetModalResult(mrCancel);
        Application->Terminate();
      });
    });
  }
  ~QuitSignals() { delete notifier_; }

 private:
  QSocketNotifier* notifier_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Snapshots on request (tools/snap)
// ---------------------------------------------------------------------------------------
// Shows the named forms (VO_QT_SNAP_SETTLE_MS: they run shown for a while before the
// pictures are taken, so that their own timers have ticked).
void ShowSnapshotForms() {
  const char* names = getenv("VO_QT_SNAP_FORMS");
  for (TForm* f : VoQtFindForms(names ? names : "")) {
    voqt::Guard([f] {
      if (!f->GetVisible()) f->Show();
    });
  }
}

void RunSnapshots() {
  const char* names = getenv("VO_QT_SNAP_FORMS");
  const char* dirEnv = getenv("VO_QT_SNAP_DIR");
  String dir = dirEnv && *dirEnv ? dirEnv : ".";
  std::vector<std::string> missing;
  std::vector<TForm*> forms = VoQtFindForms(names ? names : "", &missing);
  for (TForm* f : forms) {
    voqt::Guard([f] {
      if (!f->GetVisible()) f->Show();
    });
  }
  QCoreApplication::processEvents();
  int failures = static_cast<int>(missing.size());
  for (const std::string& m : missing) printf("snap: %s missing\n", m.c_str());
  for (TForm* f : forms) {
    String path = IncludeTrailingPathDelimiter(dir) + f->ClassName() + ".png";
    std::string err;
    const String textPath = IncludeTrailingPathDelimiter(dir) + f->ClassName() + ".txt";
    const char* check = getenv("VO_QT_SNAP_CHECK");
    const String checkPath = IncludeTrailingPathDelimiter(dir) + f->ClassName() + ".check";
    if (VoQtSaveFormPng(f, path, &err) && VoQtSaveFormText(f, textPath, &err) &&
        (!check || *check != '1' || VoQtSaveFormCheck(f, checkPath, &err))) {
      printf("snap: %s %s\n", f->ClassName().c_str(), path.c_str());
    } else {
      printf("snap: %s failed: %s\n", f->ClassName().c_str(), err.c_str());
      ++failures;
    }
  }
  fflush(stdout);
  voqt::Guard([] {
    for (TForm* f : Application->Forms())
      if (f->IsModal() && f->GetModalResult() == mrNone) f->SetModalResult(mrCancel);
    Application->Terminate();
  });
  if (failures) setenv("VO_QT_SNAP_FAILED", "1", 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------
void VoQtInstallView() {
  if (!QCoreApplication::instance()) return;
  if (!g_installed) g_installed = new View;
  // Installed before, then replaced (a reset of the class library): it takes over again.
  if (VclView() != g_installed) VclSetView(g_installed);
}

// The view presents forms only while the model reports to it: otherwise it would not hear
// of a form's end, and a window would outlive its form.
static View* Presenting() { return g_installed && VclView() == g_installed ? g_installed : nullptr; }

void VoQtRemoveView() {
  if (!g_installed) return;
  g_installed->RemoveAll();
  if (VclView() == g_installed) VclSetView(nullptr);
  delete g_installed;
  g_installed = nullptr;
  // Windows the view let go of while the loop ran (a form that ended, a control taken
  // away) are deleted by the event loop a moment later; the program's loop has ended, and
  // the application object would drop them undeleted: they go now.
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool VoQtViewInstalled() { return g_installed != nullptr; }

QWidget* VoQtWidget(TControl* c) {
  View* v = Presenting();
  if (!v || !c) return nullptr;
  if (TForm* f = c->AsForm()) return v->EnsureForm(f);
  return v->WidgetOf(c);
}

QSystemTrayIcon* VoQtTrayIcon(HWND wnd, UINT id) { return g_installed ? g_installed->TrayIcon(wnd, id) : nullptr; }

void VoQtAssumeTray(bool assume) { voqt::AssumeTray(assume); }

namespace {
TControl* PresentedControl(QWidget* w) {
  voqt::ControlWidget* cw = nullptr;
  for (QWidget* at = w; at && !cw; at = at->isWindow() ? nullptr : at->parentWidget()) cw = voqt::AsControlWidget(at);
  return cw ? cw->control() : nullptr;
}
}  // namespace

std::string VoQtControlName(QWidget* w) {
  TControl* c = PresentedControl(w);
  return c ? c->GetName() : std::string();
}

std::string VoQtDescribe(QWidget* w) {
  if (!w) return "no widget";
  TControl* c = PresentedControl(w);
  if (!c) return std::string("a ") + w->metaObject()->className() + " that presents no control";
  char buf[512];
  const TPoint model = c->ClientToScreen(TPoint(0, 0));
  const QPoint qt = w->mapToGlobal(QPoint(0, 0));
  TForm* f = GetParentForm(c);
  if (!f) f = c->AsForm();
  QWidget* win = w->window();
  snprintf(buf, sizeof buf,
           "control %s (%s) at %d,%d by the model and %d,%d by Qt, %dx%d, %s; form %s at %d,%d by the model, "
           "window at %d,%d by Qt, %s, %s",
           c->GetName().c_str(), c->ClassName().c_str(), model.X, model.Y, qt.x(), qt.y(), c->GetWidth(),
           c->GetHeight(), c->GetEnabled() ? "enabled" : "disabled", f ? f->ClassName().c_str() : "-",
           f ? f->GetLeft() : 0, f ? f->GetTop() : 0, win->x(), win->y(),
           win->isActiveWindow() ? "active" : "not active",
           QApplication::activeModalWidget() ? (QApplication::activeModalWidget() == win ? "the modal window"
                                                                                          : "another window is modal")
                                             : "no modal window");
  return buf;
}

QImage VoQtGrabForm(TForm* f) {
  View* v = Presenting();
  if (!v || !f) return QImage();
  voqt::FormWindow* w = v->EnsureForm(f);
  w->sync(TViewChange::Other);
  w->ensurePolished();
  QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    w->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  if (f->GetRegion()) {
    // Outside the window region the desktop shows through.
    QRegion keep = w->region();
    QImage out(img.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setClipRegion(keep);
    p.drawImage(0, 0, img);
    p.end();
    img = out;
  }
  return img;
}

bool VoQtSaveFormPng(TForm* f, const std::string& path, std::string* error) {
  if (!Presenting()) {
    if (error) *error = "the view is not installed";
    return false;
  }
  QImage img = VoQtGrabForm(f);
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) {
    if (error) *error = "the form has no size";
    return false;
  }
  if (!img.save(voqt::ToQString(path), "PNG")) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::vector<TForm*> VoQtFindForms(const std::string& names, std::vector<std::string>* missing) {
  std::vector<TForm*> out;
  TStringList list;
  list.SetCommaText(names);
  for (int i = 0; i < list.GetCount(); ++i) {
    String name = Trim(list.Get(i));
    if (name.empty()) continue;
    // "@main": the program's main window, TFormMain where there is one; else the
    // application's main form (the first form made, which both utilities keep hidden as
    // their picture and text store).
    const bool main = name == "@main";
    const String wanted = main ? String("TFormMain") : name;
    TForm* found = nullptr;
    for (TForm* f : Application->Forms()) {
      if (found) break;
      if (SameText(f->ClassName(), wanted) || SameText(f->GetName(), wanted)) found = f;
    }
    if (!found && main) found = Application->GetMainForm();
    if (!found) {
      if (missing) missing->push_back(name);
    } else if (std::find(out.begin(), out.end(), found) == out.end()) {
      out.push_back(found);
    }
  }
  return out;
}

namespace {
// The warm-up reads the font configuration at once; once the application object exists it
// goes on with Qt's own one-time font set-up, the font database (shared by all threads, and
// safe to fill from any).  The waiters go on once that is done (WarmStep::Done): the font
// engines and shapers that measure and draw a text are each thread's own, so none waits for
// one made here.  After that the warm-up makes its engine of the sans font most windows use,
// for the one part Qt keeps for all threads, the family's list of fall-back faces: the
// user-interface thread's first text, measured later (when the main window is made), finds
// it there.  Last, when asked (ConnectSessionBusAhead), it connects to the session bus.
std::thread g_fontWarmup;
// While the warm-up waits for the application object it makes threads ahead
// (VoThreads_MakeAhead) for what a program's start makes after that object: about four (the
// window list's listener, the first window's outline, the clock's worker, a library's event
// thread).  Those not taken end after the time given.
constexpr int kThreadsAhead = 4;
constexpr DWORD kThreadsAheadLifeMs = 5000;
std::mutex g_warmMutex;
std::condition_variable g_warmCv;
enum class WarmStep { Waiting, Qt, Stop, Done } g_warmStep = WarmStep::Waiting;
bool g_busOnWarmup = false;  // the session bus is connected there after the fonts

void WarmQtFonts() { (void)QFontDatabase::families(); }
}  // namespace

void voqt::StartFontWarmup(std::function<void()> first) {
  if (g_fontWarmup.joinable()) return;
  g_warmStep = WarmStep::Waiting;
  g_busOnWarmup = false;
  // The library keeps the first configuration made; a second reader meanwhile only repeats
  // the work.
  // Without a thread to be had the program goes on without the warm-up: the fonts are read
  // when first needed, and the work handed in as first is dropped unrun (its owner then does
  // it itself).
  try {
    g_fontWarmup = std::thread([first = std::move(first)] {
      if (first) first();
      FcInit();
      (void)voqt::MetricFaceInstalled();  // while the application object is made
      std::unique_lock<std::mutex> lock(g_warmMutex);
      if (g_warmStep == WarmStep::Waiting) {
        // Still time to spare: the threads the start will want are made here.
        lock.unlock();
        VoThreads_MakeAhead(kThreadsAhead, kThreadsAheadLifeMs);
        lock.lock();
      }
      g_warmCv.wait(lock, [] { return g_warmStep != WarmStep::Waiting; });
      bool qt = false;
      if (g_warmStep == WarmStep::Qt) {
        lock.unlock();
        WarmQtFonts();
        lock.lock();
        qt = true;
      }
      g_warmStep = WarmStep::Done;
      const bool bus = g_busOnWarmup;
      lock.unlock();
      g_warmCv.notify_all();
      if (qt) voqt::WarmSansFallbacks();
      if (qt && bus) (void)QDBusConnection::sessionBus();
    });
  } catch (const std::system_error&) {
    static const char line[] = "[qtview] no thread for the font warm-up: the fonts are read when first needed\n";
    ssize_t r = write(2, line, sizeof line - 1);
    (void)r;
  }
}

void voqt::ContinueFontWarmup() {
  {
    std::lock_guard<std::mutex> lock(g_warmMutex);
    if (g_warmStep == WarmStep::Waiting) g_warmStep = WarmStep::Qt;
  }
  g_warmCv.notify_all();
}

void voqt::AwaitFontWarmup() {
  if (!g_fontWarmup.joinable()) return;
  std::unique_lock<std::mutex> lock(g_warmMutex);
  if (g_warmStep == WarmStep::Waiting) {
    g_warmStep = WarmStep::Stop;
    g_warmCv.notify_all();
  }
  g_warmCv.wait(lock, [] { return g_warmStep == WarmStep::Done; });
}

void voqt::EndFontWarmup() {
  AwaitFontWarmup();
  if (g_fontWarmup.joinable()) g_fontWarmup.join();
}

namespace {
std::thread g_busAhead;
}  // namespace

bool voqt::SessionBusRunning(const char* busAddress, const char* runtimeDir) {
  if (busAddress && *busAddress) {
    // An address that may start a bus ("autolaunch:", alone or in a list) does not count.
    return std::strstr(busAddress, "autolaunch:") == nullptr;
  }
  if (!runtimeDir || !*runtimeDir) return false;
  struct stat st;
  return stat((std::string(runtimeDir) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void voqt::ConnectSessionBusAhead() {
  if (g_busAhead.joinable() || !SessionBusRunning(getenv("DBUS_SESSION_BUS_ADDRESS"), getenv("XDG_RUNTIME_DIR")))
    return;
  {
    // The font warm-up, not yet gone on with Qt's fonts, connects once it is done with them.
    std::lock_guard<std::mutex> lock(g_warmMutex);
    if (g_fontWarmup.joinable() && g_warmStep == WarmStep::Waiting) {
      g_busOnWarmup = true;
      return;
    }
  }
  try {
    g_busAhead = std::thread([] { (void)QDBusConnection::sessionBus(); });
  } catch (const std::system_error&) {
    // No thread to be had: Qt connects when it first needs the bus.
  }
}

void voqt::AwaitSessionBus() {
  if (g_busAhead.joinable()) g_busAhead.join();
}

namespace {
// ---------------------------------------------------------------------------------------
// The display going away
// ---------------------------------------------------------------------------------------
// When the connection to the X server breaks (the server ended: a logout, a virtual server
// stopped), Qt's platform plugin ends the process with exit(1) from inside the loop.  The
// program's own end cannot run then (every step of it would talk to the display), and the
// threads of the start-up would still be joinable while the process ends, which aborts it.
// So the process leaves at once, as a program does whose session ends: what it stored is
// stored already (every store is written whole when it is made), its output is flushed, and
// the exit code is 0.  Any other exit from inside the loop ends the start-up threads first.
bool g_inLoop = false;  // the application object exists

bool DisplayConnectionBroken() {
  xcb_connection_t* c = voqt::X11Connection();
  return c && xcb_connection_has_error(c) != 0;
}

void AtExitInLoop() {
  if (!g_inLoop) return;
  g_inLoop = false;
  if (DisplayConnectionBroken()) {
    static const char line[] = "[qtview] the display went away: the program ends\n";
    fflush(nullptr);
    ssize_t r = write(2, line, sizeof line - 1);
    (void)r;
    _exit(0);
  }
  voqt::EndFontWarmup();
  voqt::AwaitSessionBus();
}
}  // namespace

namespace {
// ---------------------------------------------------------------------------------------
// Qt's threads leave before Qt's own end
// ---------------------------------------------------------------------------------------
// Qt keeps a record for every thread it runs (152 bytes), and a thread releases its record as
// its very last step, in the C library's thread-exit work, under a thread key of Qt's.  Qt's
// own threads (the display connection's reader and the pool's, which end with the application
// object; the session bus's, which ends in the process's exit handlers) are told to end and
// waited for, but that wait returns once the thread's work is done, before its last step.
// When the process ends, Qt deletes that thread key, and a thread that was still on its way
// out then never releases its record: on a loaded machine the leak checker found it now and
// then.  So once the application object has gone, the process's end waits (at most
// kQtThreadsLeaveMs) until the threads Qt started have left, before Qt's own end runs.
constexpr int kQtThreadsLeaveMs = 2000;

// Qt names each thread it starts: after its thread object's class (its own classes begin with
// "Q": QXcbEventQueue, QDBusConnection...) or, for its pool, "Thread (pooled)".  The program's
// own threads keep the program's name (which may begin with "Q" too), the libraries' threads
// names of their own.
bool QtThreadName(const std::string& name, const std::string& program) {
  return name != program && ((!name.empty() && name[0] == 'Q') || name == "Thread (pooled)");
}

std::string TaskName(const char* tid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/self/task/%s/comm", tid);
  std::string name;
  if (FILE* f = fopen(path, "re")) {
    char buf[64];
    if (fgets(buf, sizeof buf, f)) name = buf;
    fclose(f);
  }
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// `program`: the name of the process's own main thread, which a thread started without a
// name of its own carries.
bool QtThreadRunning(const std::string& self, const std::string& program) {
  DIR* d = opendir("/proc/self/task");
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' || self == e->d_name) continue;
    if (QtThreadName(TaskName(e->d_name), program)) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// An exit handler, registered before Qt makes anything of its own that ends in an exit
// handler (so it runs after those) and after Qt's libraries were loaded (so it runs before
// their end).
void AwaitQtThreadsLeaving() {
  // A process that ends while the application object is there (an exit from inside the
  // loop) leaves Qt's threads running: they hold their records to the end.
  if (QCoreApplication::instance()) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQtThreadsLeaveMs);
  const std::string self = std::to_string(getpid());
  const std::string program = TaskName(self.c_str());
  while (QtThreadRunning(self, program)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      static const char line[] = "[qtview] a thread of Qt's did not leave when the program ended\n";
      ssize_t r = write(2, line, sizeof line - 1);
      (void)r;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
}  // namespace

void VoQtAwaitQtThreadsAtExit() {
  static const bool registered = std::atexit(AwaitQtThreadsLeaving) == 0;
  (void)registered;
}

namespace {
// Whether the X server of DISPLAY answers a connection.
bool XServerAnswers() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool answers = c && xcb_connection_has_error(c) == 0;
  if (c) xcb_disconnect(c);
  return answers;
}
}  // namespace

const char* VoQtChoosePlatform(const char* platform, const char* display, const char* wayland,
                               const std::function<bool()>& xAnswers) {
  const auto set = [](const char* v) { return v && *v; };
  // The user's choice stands.
  if (set(platform)) return nullptr;
  // Where an X server is reachable (a Wayland session's own, or an X session) the windows
  // run on it: only there are a window's shape, its place and the moves of borderless windows
  // the program's to decide, which the skinned windows and their docking need.  A Wayland
  // session's DISPLAY that no server answers leaves the choice to Qt.
  if (set(display) && (!set(wayland) || !xAnswers || xAnswers())) return "xcb";
  if (set(display)) return nullptr;
  // Without any display the windows live on Qt's offscreen platform.  A Wayland session
  // without an X server gets Qt's Wayland platform (its own choice there).
  if (!set(wayland)) return "offscreen";
  return nullptr;
}

int VoQtMain(int argc, char** argv, const std::function<int()>& winMain, std::function<void()> ahead) {
  VoQtAwaitQtThreadsAtExit();
  InstallQuitHandlers();
  // The platform is chosen before the font warm-up starts: it reads the environment, and a
  // change to it meanwhile is a race.
  if (const char* chosen =
          VoQtChoosePlatform(getenv("QT_QPA_PLATFORM"), getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), XServerAnswers))
    setenv("QT_QPA_PLATFORM", chosen, 1);
  voqt::StartFontWarmup(std::move(ahead));

  // Qt may take its own options out of the argument vector; the program keeps its own.
  static std::vector<std::string> args;
  static std::vector<char*> qargv;
  args.assign(argv, argv + std::max(argc, 0));
  if (args.empty()) args.push_back("program");
  qargv.clear();
  for (auto& a : args) qargv.push_back(a.data());
  qargv.push_back(nullptr);
  static int qargc;
  qargc = static_cast<int>(args.size());

  int result = 1;
  {
    ProgramApplication app(qargc, qargv.data());
    voqt::ConnectSessionBusAhead();  // on the warm-up thread, after the fonts
    voqt::ContinueFontWarmup();
    QApplication::setQuitOnLastWindowClosed(false);
    VoQtInstallView();
    // Tests of whole programs on a display without a notification area: one is assumed.
    if (const char* tray = getenv("VO_QT_ASSUME_TRAY"); tray && *tray == '1') voqt::AssumeTray(true);
    QuitSignals quitSignals;

    std::unique_ptr<QTimer> snapTimer;
    const char* snap = getenv("VO_QT_SNAP_FORMS");
    if (snap && *snap) {
      int delay = 1500;
      if (const char* d = getenv("VO_QT_SNAP_DELAY_MS")) delay = std::clamp(atoi(d), 0, 600000);
      snapTimer.reset(new QTimer);
      snapTimer->setSingleShot(true);
      int settle = 0;
      if (const char* d = getenv("VO_QT_SNAP_SETTLE_MS")) settle = std::clamp(atoi(d), 0, 600000);
      QObject::connect(snapTimer.get(), &QTimer::timeout, [settle] {
        // The input sweep in place of the pictures.
        if (const char* sweep = getenv("VO_QT_SWEEP_OUT"); sweep && *sweep) {
          voqt::StartInputSweep(sweep);
          return;
        }
        if (SnapOnSignal()) {
          ShowSnapshotForms();
          return;
        }
        if (settle == 0) {
          RunSnapshots();
          return;
        }
        ShowSnapshotForms();
        QTimer::singleShot(settle, [] { RunSnapshots(); });
      });
      snapTimer->start(delay);
    }

    static const bool atExit = std::atexit(AtExitInLoop) == 0;
    (void)atExit;
    g_inLoop = true;
    try {
      result = winMain();
    } catch (Exception& e) {
      voqt::Guard([&] { Application->ShowException(&e); });
      result = 1;
    } catch (std::exception& e) {
      Exception ex(e.what());
      voqt::Guard([&] { Application->ShowException(&ex); });
      result = 1;
    }
    snapTimer.reset();
    VoQtRemoveView();
    voqt::EndFontWarmup();  // done with Qt before the application object goes
    voqt::AwaitSessionBus();
    g_inLoop = false;
  }
  voqt::EndFontWarmup();
  RemoveQuitHandlers();
  if (const char* failed = getenv("VO_QT_SNAP_FAILED"); failed && *failed == '1' && result == 0) result = 2;
  return result;
}

#if defined(__SANITIZE_ADDRESS__)
// Leaks inside the desktop's own libraries (the session bus client, font configuration)
// that Qt loads on a real display are not ours to mend; the checker leaves them aside.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}
#endif
