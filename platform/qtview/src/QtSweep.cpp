// The input sweep (tools/snap --sweep): every form of the program is shown in turn, every
// page of it too, and each visible, enabled control is tried with real input from the X
// server (xdotool), as a user would:
//   hit    the widget under the control's middle is the control's (or one inside it);
//   type   an edit or drop-down combo takes typed characters, and the model has them;
//   popup  a control with a popup menu opens it on a right-click, and (when it can have the
//          focus) on the menu key;
//   keys   a focused push button clicks exactly once on Return and once on Space;
//   return in a window with an OK button, Return in an edit, a combo box or a list presses
//          that OK button once and no other button (the window's default button).
//   click  a picture or label with a click handler (an image button) clicks exactly once on a
//          click at its middle.
// Before its controls are tried, each window is moved by the window manager (xdotool
// windowmove), as a user may move it: the program must have it where the desktop put it
// ("moved"), and on a borderless window every control must be where the program takes the
// pointer's positions against ("hit").
// Then each window (but the main window and the application's main form, whose close may end
// the program) is shown and closed by the window manager (Alt+F4), as a user closes it: it
// must go ("wm close"), and every other window still shown must be enabled, so that the user
// can go on clicking there.
// Each shortfall is a row "window<TAB>control<TAB>check<TAB>what happened" of the report;
// the report ends with a line "sweep: N controls, M forms, R rows".
//
// Pages (frames) that are not shown are brought up one at a time: shown, with the sibling
// pages that cover them hidden, and put back as they were afterwards.  A push button's
// OnClick (and modal result) is replaced by a counter while its keys are tried, so that
// the sweep itself sets nothing in motion.  A window that opens on its own meanwhile (a
// message box) is closed as cancelled, and is a row.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QtViewInternal.h"
#include "VoQtView.h"
#include "VoQtViewQt.h"
#include "vcl_test.h"

namespace voqt {
namespace {

// Runs xdotool with these arguments (words without quotes, split at the spaces) to its end.
// Started with posix_spawn, without a shell: a fork of this (sanitizer-built, large) process
// for each of the sweep's hundreds of inputs took a good part of its time.
void Xdo(const std::string& args) {
  std::vector<std::string> words{"xdotool"};
  for (size_t at = 0; at < args.size();) {
    const size_t end = std::min(args.find(' ', at), args.size());
    if (end > at) words.push_back(args.substr(at, end - at));
    at = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int status = -1;
  const bool ran = posix_spawnp(&pid, "xdotool", &quiet, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&quiet);
  if (ran)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Log("sweep: xdotool %s failed\n", args.c_str());
}

std::map<int, std::pair<int, long long>> g_waits;  // line: count, ms (timing notes)

// Qt's loop and the class library's messages, until cond holds or ms have passed.
bool SpinAt(int line, const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Guard([] { Application->ProcessMessages(); });
  }
  auto& w = g_waits[line];
  ++w.first;
  w.second += t.elapsed();
  return cond();
}
#define Spin(...) SpinAt(__LINE__, __VA_ARGS__)
void Settle(int ms) { Spin([] { return false; }, ms); }

std::string Describe(TControl* c) {
  if (!c) return "(nothing)";
  std::string n = c->GetName().empty() ? "(unnamed)" : std::string(c->GetName());
  return n + " (" + std::string(c->ClassName()) + ")";
}

// The control whose widget this is, or the nearest one around it.
TControl* OwnerOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (ControlWidget* cw = AsControlWidget(w)) return cw->control();
  return nullptr;
}

bool EnabledChain(TControl* c) {
  for (; c; c = c->GetParent())
    if (!c->GetEnabled()) return false;
  return true;
}

bool TakesMouse(TControl* c) {
  if (dynamic_cast<TWinControl*>(c)) return true;
  return c->OnClick || c->OnDblClick || c->OnMouseDown || c->OnMouseUp || c->GetPopupMenu();
}

void EndProgram() {
  Guard([] {
    for (TForm* f : Application->Forms())
      if (f->IsModal() && f->GetModalResult() == mrNone) f->SetModalResult(mrCancel);
    Application->Terminate();
  });
}

class Sweep {
 public:
  explicit Sweep(FILE* out) : out_(out) {}

  // Whether a modal window is open now (a message box the program showed while it
  // started): the sweep waits for the program's own loop.  Such a window is closed as
  // cancelled and noted.
  static bool CloseModalsAtStart(FILE* out) {
    bool any = false;
    if (QWidget* m = QApplication::activeModalWidget()) {
      fprintf(out, "# open at start: \"%s\"\n", m->windowTitle().toStdString().c_str());
      any = true;
    }
    for (TForm* f : Application->Forms())
      if (f->IsModal() && f->GetModalResult() == mrNone) {
        fprintf(out, "# open at start: %s \"%s\"\n", f->ClassName().c_str(), f->GetText().c_str());
        Guard([f] { f->SetModalResult(mrCancel); });
        any = true;
      }
    return any || VclTest::ModalDepth() > 0;
  }

  void Run() {
    // A window that opens by itself while the sweep runs (a message box, a modal form) is
    // closed as cancelled and reported.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this] { CloseStrays(); });
    watch.start(100);
    std::vector<TForm*> forms;
    for (TForm* f : Application->Forms()) forms.push_back(f);
    ShareOut(forms);
    fprintf(out_, "# made at start: %zu forms\n", forms.size());
    for (size_t i = 0; i < forms.size(); ++i) {
      TForm* f = forms[i];
      if (!Mine(i) || !Alive(f) || Application->GetTerminated()) continue;
      const int before = controls_;
      QElapsedTimer took;
      took.start();
      SweepForm(f);
      fprintf(out_, "# %s: %d controls, %lld ms\n", f->ClassName().c_str(), controls_ - before,
              static_cast<long long>(took.elapsed()));
      fflush(out_);
    }
    if (!Application->GetTerminated()) CloseEachByDesktop(forms);
    if (Application->GetTerminated()) rows_.push_back({"(program)", "(program)", "sweep", "the program was told to end"});
    watch.stop();
    for (const auto& r : rows_) fprintf(out_, "%s\t%s\t%s\t%s\n", r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str());
    fprintf(out_, "# tried: hit %d, type %d, popup %d, keys %d, click %d, moved %d, return %d, wm close %d\n", tried_[0],
            tried_[1], tried_[2], tried_[3], tried_[4], tried_[5], tried_[6], tried_[7]);
    for (const auto& [line, w] : g_waits) fprintf(out_, "# waits at line %d: %d, %lld ms\n", line, w.first, w.second);
    fprintf(out_, "sweep: %d controls, %d forms, %zu rows\n", controls_, forms_, rows_.size());
    fflush(out_);
  }

 private:
  // This sweep's part (VO_QT_SWEEP_PART "I/N": the I-th of N; the whole without it).
  static std::pair<unsigned, unsigned> Part() {
    static const std::pair<unsigned, unsigned> part = [] {
      const char* p = getenv("VO_QT_SWEEP_PART");
      unsigned index = 0, count = 1;
      if (p && sscanf(p, "%u/%u", &index, &count) == 2 && count > 0 && index < count) return std::make_pair(index, count);
      return std::make_pair(0u, 1u);
    }();
    return part;
  }

  // Every control within w, depth first (a form placed within it is not its control).
  static void EachControlIn(TWinControl* w, const std::function<void(TControl*)>& fn) {
    for (TControl* c : w->ChildControls()) {
      if (c->AsForm()) continue;
      fn(c);
      if (auto* wc = dynamic_cast<TWinControl*>(c)) EachControlIn(wc, fn);
    }
  }

  // Shares the forms made at the start among the parts by the time their sweep takes, the
  // longest first, each to the part that has the least so far: every part takes about as
  // long.  A form takes about as long as ten controls to be shown, moved and closed, and a
  // control some 60 ms.  Each part's process makes the same forms, and so the same shares.
  void ShareOut(const std::vector<TForm*>& forms) {
    std::vector<size_t> weight(forms.size()), order(forms.size());
    for (size_t i = 0; i < forms.size(); ++i) {
      weight[i] = 10;
      EachControlIn(forms[i], [&](TControl*) { ++weight[i]; });
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return weight[a] > weight[b]; });
    std::vector<size_t> load(Part().second, 0);
    partOf_.assign(forms.size(), 0);
    for (size_t i : order) {
      const auto least = static_cast<unsigned>(std::min_element(load.begin(), load.end()) - load.begin());
      partOf_[i] = least;
      load[least] += weight[i];
    }
  }

  // Whether the form made i-th at the start is in this sweep's part; a form made later
  // belongs to the first.
  bool Mine(size_t i) const { return (i < partOf_.size() ? partOf_[i] : 0u) == Part().first; }

  static bool Alive(TForm* f) {
    for (TForm* g : Application->Forms())
      if (g == f) return true;
    return false;
  }

  // A shortfall, unless the program itself hid or disabled the control (or its window)
  // meanwhile: its timers run on while the sweep works.
  void Row(TControl* c, const std::string& check, const std::string& what) {
    QWidget* w = VoQtWidget(c);
    if (!c->Showing() || !EnabledChain(c) || !w || !w->isVisible() || (fw_ && !fw_->isVisible())) {
      fprintf(out_, "# %s: %s %s: %s, but the program hid or disabled it meanwhile\n", window_.c_str(),
              Describe(c).c_str(), check.c_str(), what.c_str());
      return;
    }
    rows_.push_back({window_, Describe(c), check, what});
  }

  void CloseStrays() {
    if (QApplication::activePopupWidget()) return;  // a popup the sweep opened
    QWidget* m = QApplication::activeModalWidget();
    if (!m || closing_) return;
    closing_ = true;
    TForm* f = nullptr;
    if (ControlWidget* cw = AsControlWidget(m)) f = cw->control() ? cw->control()->AsForm() : nullptr;
    const std::string what = f ? std::string(f->ClassName()) + " \"" + std::string(f->GetText()) + "\""
                               : "\"" + m->windowTitle().toStdString() + "\"";
    strays_.push_back(what);
    if (f) {
      Guard([f] { f->SetModalResult(mrCancel); });
    } else {
      m->close();
    }
    closing_ = false;
  }

  void SweepForm(TForm* f) {
    window_ = std::string(f->ClassName());
    ++forms_;
    Guard([f] {
      if (!f->GetVisible()) f->Show();
    });
    QWidget* fw = VoQtWidget(f);
    if (!fw || !Spin([fw] { return fw->isVisible(); }, 5000)) {
      rows_.push_back({window_, window_, "shown", "the window did not appear"});
      return;
    }
    Activate(fw);
    MoveByDesktop(f, fw);
    strays_.clear();
    std::vector<std::pair<TControl*, bool>> shown;
    OnePagePerPlace(f, shown);
    SweepScope(f, f);
    // The pages not shown: each in turn.
    std::vector<TWinControl*> pages;
    CollectPages(f, pages);
    for (TWinControl* p : pages) {
      if (!Alive(f) || done_.count(p)) continue;
      std::vector<std::pair<TControl*, bool>> saved;
      BringUp(p, saved);
      Settle(20);
      Activate(fw);
      SweepScope(f, p);
      Restore(saved);
    }
    if (Alive(f)) Restore(shown);
    for (const std::string& s : strays_) rows_.push_back({window_, window_, "stray window", s + " opened"});
    strays_.clear();
    if (Alive(f))
      Guard([f] {
        if (f->GetVisible() && !f->IsModal()) f->Hide();
      });
    Settle(30);
  }

  // Pages: frames, and windowed controls that lie (almost) on top of a sibling of theirs
  // (a panel for each kind of key, one edit for each key index): the window shows one of
  // them at a time.
  static bool Peers(const TControl* a, const TControl* b) {
    if (a == b || !dynamic_cast<const TWinControl*>(a) || !dynamic_cast<const TWinControl*>(b)) return false;
    const QRect ra(a->GetLeft(), a->GetTop(), a->GetWidth(), a->GetHeight());
    const QRect rb(b->GetLeft(), b->GetTop(), b->GetWidth(), b->GetHeight());
    const QRect both = ra.intersected(rb);
    if (both.isEmpty()) return false;
    if (dynamic_cast<const TFrame*>(a) && dynamic_cast<const TFrame*>(b)) return true;
    const long smaller = std::min(static_cast<long>(ra.width()) * ra.height(), static_cast<long>(rb.width()) * rb.height());
    return static_cast<long>(both.width()) * both.height() * 10 >= smaller * 9;
  }
  static bool HasPeer(const TControl* c) {
    if (!c->GetParent()) return false;
    for (TControl* s : c->GetParent()->ChildControls())
      if (Peers(c, s)) return true;
    return false;
  }
  static void CollectPages(TWinControl* w, std::vector<TWinControl*>& out) {
    for (TControl* c : w->ChildControls()) {
      auto* wc = dynamic_cast<TWinControl*>(c);
      if (!wc || c->AsForm()) continue;
      if (HasPeer(c)) out.push_back(wc);
      CollectPages(wc, out);
    }
  }
  // Of pages shown together, only the one on top stays shown.
  static void OnePagePerPlace(TWinControl* w, std::vector<std::pair<TControl*, bool>>& saved) {
    const auto& kids = w->ChildControls();
    for (size_t i = 0; i < kids.size(); ++i) {
      TControl* c = kids[i];
      if (auto* wc = dynamic_cast<TWinControl*>(c); wc && !c->AsForm()) OnePagePerPlace(wc, saved);
      if (!c->GetVisible()) continue;
      for (size_t j = i + 1; j < kids.size(); ++j)
        if (kids[j]->GetVisible() && Peers(c, kids[j])) {
          saved.push_back({c, true});
          Guard([c] { c->SetVisible(false); });
          break;
        }
    }
  }

  // Shows the page and every hidden control around it, and hides the pages it shares its
  // place with; what was changed goes to saved (control, visibility before).
  static void BringUp(TWinControl* page, std::vector<std::pair<TControl*, bool>>& saved) {
    for (TControl* c = page; c && !c->AsForm(); c = c->GetParent()) {
      TWinControl* parent = c->GetParent();
      if (!parent) break;
      for (TControl* s : parent->ChildControls()) {
        if (!s->GetVisible() || !Peers(c, s)) continue;
        saved.push_back({s, true});
        Guard([s] { s->SetVisible(false); });
      }
      if (!c->GetVisible()) {
        saved.push_back({c, false});
        Guard([c] { c->SetVisible(true); });
      }
    }
  }
  static void Restore(std::vector<std::pair<TControl*, bool>>& saved) {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      TControl* c = it->first;
      const bool v = it->second;
      Guard([c, v] { c->SetVisible(v); });
    }
    saved.clear();
  }

  // Makes the form's window the active one (another window of the program may have taken
  // the keyboard meanwhile: a notice that popped up); tries a few times.
  void Activate(QWidget* fw) {
    fw_ = fw;
    for (int i = 0; i < 3 && fw->isVisible() && QApplication::activeWindow() != fw; ++i) {
      fw->raise();
      fw->activateWindow();
      Xdo("windowactivate " + std::to_string(static_cast<unsigned long>(fw->winId())));
      Spin([fw] { return QApplication::activeWindow() == fw; }, 2000);
    }
    if (QWidget* a = QApplication::activeWindow(); a != fw && fw->isVisible()) {
      TControl* other = OwnerOf(a);
      fprintf(out_, "# %s: not the active window (%s is; modal %s, popup %s)\n", window_.c_str(),
              a ? Describe(other).c_str() : "none", QApplication::activeModalWidget() ? "yes" : "no",
              QApplication::activePopupWidget() ? "yes" : "no");
    }
  }
  void Activate() {
    if (fw_) Activate(fw_);
  }

  // The window manager moves the window a little (away from the screen's edges): the program
  // must hear of it, a borderless window as well as one with a title bar.
  void MoveByDesktop(TForm* f, QWidget* fw) {
    QScreen* s = fw->screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QPoint from = fw->pos();
    const QRect frame = fw->frameGeometry();
    int dx = 37, dy = 23;
    if (frame.right() + dx > area.right()) dx = -dx;
    if (frame.bottom() + dy > area.bottom()) dy = -dy;
    if (frame.left() + dx < area.left()) dx = 0;
    if (frame.top() + dy < area.top()) dy = 0;
    if (dx == 0 && dy == 0) return;
    ++tried_[5];
    Xdo("windowmove " + std::to_string(static_cast<unsigned long>(fw->winId())) + " " +
        XY(from + QPoint(dx, dy)));
    if (!Spin([fw, from] { return fw->pos() != from; }, 3000)) {
      fprintf(out_, "# %s: the window manager did not move it\n", window_.c_str());
      return;
    }
    Settle(50);
    const QPoint at = DesktopPlane::Current().ToDesktop(fw->pos());
    const auto taken = [f, fw] {
      const QPoint p = DesktopPlane::Current().ToDesktop(fw->pos());
      return f->GetLeft() == p.x() && f->GetTop() == p.y();
    };
    if (!Spin(taken, 2000)) {
      if (!f->GetVisible() || !fw->isVisible()) {
        fprintf(out_, "# %s: moved by the window manager, but the program hid it meanwhile\n", window_.c_str());
        return;
      }
      rows_.push_back({window_, window_, "moved",
                       "the window manager moved it to " + std::to_string(at.x()) + ", " + std::to_string(at.y()) +
                           ", the program has it at " + std::to_string(f->GetLeft()) + ", " + std::to_string(f->GetTop())});
    }
    Activate(fw);
  }

  void SweepScope(TForm* f, TWinControl* root) {
    std::vector<TControl*> all;
    if (!root->AsForm()) all.push_back(root);
    EachControlIn(root, [&](TControl* c) { all.push_back(c); });
    for (TControl* c : all) {
      if (!Alive(f) || !f->GetVisible()) return;
      if (done_.count(c) || !c->Showing() || !EnabledChain(c)) continue;
      QWidget* w = VoQtWidget(c);
      if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
      done_.insert(c);
      ++controls_;
      SweepControl(c, w);
    }
  }

  QPoint Middle(QWidget* w) { return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)); }

  // A point of Qt's as the X server's tools take it: in device pixels ("x y").
  static std::string XY(const QPoint& g) {
    const QPoint d = DesktopPlane::Current().ToDevice(g);
    return std::to_string(d.x()) + " " + std::to_string(d.y());
  }

  void MoveTo(const QPoint& g) {
    Xdo("mousemove " + XY(g));
    // At a scale other than 1 the pointer lands on the device pixel nearest g, which Qt may
    // round to the logical pixel beside it.
    Spin([g] {
      const QPoint at = QCursor::pos();
      return std::abs(at.x() - g.x()) <= 1 && std::abs(at.y() - g.y()) <= 1;
    }, 1000);
  }

  void SweepControl(TControl* c, QWidget* w) {
    const QPoint g = Middle(w);
    if (TakesMouse(c)) {
      if (!QGuiApplication::screenAt(g)) {
        Row(c, "hit", "its middle is off the screen");
        return;
      }
      MoveTo(g);
      ++tried_[0];
      QWidget* at = QApplication::widgetAt(g);
      if (!at || (at != w && !w->isAncestorOf(at))) {
        // A control placed on this one (a label on a picture) lies within it: that is its
        // design.  One that reaches beyond it covers it.
        TControl* other = OwnerOf(at);
        QWidget* ow = other ? VoQtWidget(other) : nullptr;
        const QRect mine(w->mapToGlobal(QPoint(0, 0)), w->size());
        const bool placedOn = ow && mine.contains(QRect(ow->mapToGlobal(QPoint(0, 0)), ow->size()));
        if (!placedOn) {
          Row(c, "hit", "the middle shows " + Describe(other));
          return;  // the other checks would only try the covering control
        }
        if (dynamic_cast<TButton*>(c) || dynamic_cast<TEdit*>(c) || dynamic_cast<TComboBox*>(c) || c->GetPopupMenu()) {
          Row(c, "hit", "its middle shows " + Describe(other) + ", placed on it");
          return;
        }
      }
      // On a borderless window the pointer's positions are taken against the program's place
      // of the control: it must be where the screen shows it.
      TForm* f = GetParentForm(c);
      if (f && IsFramelessForm(f)) {
        const TPoint mine = c->ClientToScreen(TPoint(0, 0));
        const QPoint shown = DesktopPlane::Current().ToDesktop(w->mapToGlobal(QPoint(0, 0)));
        if (mine.X != shown.x() || mine.Y != shown.y()) {
          Row(c, "hit",
              "the program has it at " + std::to_string(mine.X) + ", " + std::to_string(mine.Y) +
                  ", the screen shows it at " + std::to_string(shown.x()) + ", " + std::to_string(shown.y()));
          return;
        }
      }
    }
    if (!dynamic_cast<TWinControl*>(c) && c->OnClick) CheckClick(c);
    if (auto* e = dynamic_cast<TEdit*>(c); e && !e->GetReadOnly()) CheckTyping(c, w, e->GetMaxLength());
    if (auto* cb = dynamic_cast<TComboBox*>(c); cb && cb->GetStyle() != csDropDownList)
      CheckTyping(c, w, cb->GetMaxLength());
    if (c->GetPopupMenu() && c->GetPopupMenu()->AutoPopup) CheckPopup(c, w);
    if (auto* b = dynamic_cast<TButton*>(c)) CheckButtonKeys(b, w);
    if (dynamic_cast<TEdit*>(c) || dynamic_cast<TComboBox*>(c) || dynamic_cast<TListBox*>(c) ||
        dynamic_cast<TListView*>(c))
      CheckReturnPressesOk(c, w);
  }

  bool HasFocus(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f) || f->focusProxy() == w);
  }

  void CheckTyping(TControl* c, QWidget* w, int maxLength) {
    ++tried_[1];
    const String before = c->GetText();
    std::string expected = "12";
    if (maxLength > 0 && static_cast<int>(expected.size()) > maxLength) expected.resize(static_cast<size_t>(maxLength));
    const QPoint g = Middle(w);
    bool focused = false;
    for (int i = 0; i < 2 && !focused; ++i) {
      Activate();
      Xdo("mousemove " + XY(g) + " click 1");
      focused = Spin([&] { return HasFocus(w); }, 3000);
    }
    if (!focused) {
      Row(c, "type", "a click did not give it the keyboard");
      return;
    }
    Xdo("key ctrl+a");
    Xdo("type --delay 10 12");
    if (!Spin([&] { return std::string(c->GetText()) == expected; }, 3000))
      Row(c, "type", "typed \"12\", the model reads \"" + std::string(c->GetText()) + "\"");
    // The text it had, for what follows.
    Guard([c, &before] {
      if (auto* e = dynamic_cast<TEdit*>(c)) e->UserSetText(before);
      else if (auto* cb = dynamic_cast<TComboBox*>(c)) cb->UserSetText(before);
    });
  }

  // Waits for the control's popup menu to open (the model shows it through the view) and
  // closes it again.
  bool PopupOpened(TPopupMenu* m, size_t before) {
    bool seen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    closer.start(50);
    Spin([&] {
      const auto& log = VclTest::Popups();
      for (size_t i = before; i < log.size(); ++i) seen = seen || log[i].Menu == m;
      return seen;
    }, 3000);
    Spin([] { return !QApplication::activePopupWidget(); }, 1000);
    return seen;
  }

  void CheckPopup(TControl* c, QWidget* w) {
    ++tried_[2];
    TPopupMenu* m = c->GetPopupMenu();
    const QPoint g = Middle(w);
    size_t before = VclTest::Popups().size();
    Xdo("mousemove " + XY(g) + " click 3");
    if (!PopupOpened(m, before)) Row(c, "popup", "a right-click opened no popup menu");
    // The menu key goes to the control that has the keyboard: only a windowed one can.
    auto* wc = dynamic_cast<TWinControl*>(c);
    if (!wc || !(w->focusPolicy() & Qt::TabFocus)) return;
    Activate();
    w->setFocus(Qt::OtherFocusReason);
    if (!Spin([&] { return HasFocus(w); }, 3000)) {
      Row(c, "popup", "it does not take the keyboard");
      return;
    }
    before = VclTest::Popups().size();
    Xdo("key Menu");
    if (!PopupOpened(m, before)) Row(c, "popup", "the menu key opened no popup menu");
    before = VclTest::Popups().size();
    Xdo("key shift+F10");
    if (!PopupOpened(m, before)) Row(c, "popup", "Shift+F10 opened no popup menu");
  }

  // Gives a control, whose click handler counts into `clicks`, one input and waits for its
  // click.  True when no click came because the program disabled the control meanwhile on
  // its own (the site survey does while it scans) and has enabled it again: the input may be
  // given once more.
  bool GiveAndWait(TControl* c, int& clicks, const std::function<void()>& give) {
    clicks = 0;
    bool disabled = !EnabledChain(c);
    give();
    Spin([&] {
      disabled = disabled || !EnabledChain(c);
      return clicks > 0;
    }, 3000);
    Settle(30);  // the release, and anything that would follow it
    return clicks == 0 && disabled && Spin([&] { return EnabledChain(c); }, 10000);
  }

  // A click at the middle of a picture or label that has a click handler (an image button)
  // clicks it once.  Its handler is replaced by a counter meanwhile: the sweep sets nothing
  // in motion.
  void CheckClick(TControl* c) {
    ++tried_[4];
    int clicks = 0;
    TNotifyEvent onClick = c->OnClick.get();
    c->OnClick = [&clicks](TObject*) { ++clicks; };
    const auto click = [] { Xdo("click 1"); };
    if (GiveAndWait(c, clicks, click)) GiveAndWait(c, clicks, click);
    if (clicks != 1) Row(c, "click", "a click at its middle clicked it " + std::to_string(clicks) + " times");
    c->OnClick = onClick;
  }

  void CheckButtonKeys(TButton* b, QWidget* w) {
    ++tried_[3];
    int clicks = 0;
    TNotifyEvent onClick = b->OnClick.get();
    const TModalResult result = b->GetModalResult();
    b->OnClick = [&clicks](TObject*) { ++clicks; };
    b->SetModalResult(mrNone);
    const auto focus = [&] {
      Activate();
      w->setFocus(Qt::OtherFocusReason);
      return Spin([&] { return HasFocus(w); }, 3000);
    };
    if (!focus()) {
      Row(b, "keys", "it does not take the keyboard");
    } else {
      for (const char* key : {"Return", "space"}) {
        const auto press = [key] { Xdo(std::string("key ") + key); };
        if (GiveAndWait(b, clicks, press) && focus()) GiveAndWait(b, clicks, press);
        if (clicks != 1)
          Row(b, "keys", std::string(key) + " clicked it " + std::to_string(clicks) + " times");
        if (!HasFocus(w)) break;
      }
    }
    b->OnClick = onClick;
    b->SetModalResult(result);
  }

  // The push buttons shown in the window now, and which of them are its OK buttons (the
  // caption OK, or the modal result OK).
  static void ShownButtons(TWinControl* w, std::vector<TButton*>& out) {
    for (TControl* c : w->ChildControls()) {
      if (!c->GetVisible() || c->AsForm()) continue;
      if (auto* b = dynamic_cast<TButton*>(c)) out.push_back(b);
      if (auto* wc = dynamic_cast<TWinControl*>(c)) ShownButtons(wc, out);
    }
  }
  static bool IsOk(TButton* b) {
    std::string caption = b->GetText();
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    return b->GetModalResult() == mrOk || caption == "OK" || caption == "Ok";
  }

  void CheckReturnPressesOk(TControl* c, QWidget* w) {
    TForm* f = GetParentForm(c);
    if (!f || !(w->focusPolicy() & Qt::TabFocus)) return;
    std::vector<TButton*> buttons;
    ShownButtons(f, buttons);
    if (std::none_of(buttons.begin(), buttons.end(), [](TButton* b) { return IsOk(b) && EnabledChain(b); })) return;
    ++tried_[6];
    // Every button counts its clicks for a while, so that the sweep sets nothing in motion.
    std::vector<int> clicks(buttons.size(), 0);
    std::vector<std::pair<TNotifyEvent, TModalResult>> saved;
    for (size_t i = 0; i < buttons.size(); ++i) {
      saved.push_back({buttons[i]->OnClick.get(), buttons[i]->GetModalResult()});
      buttons[i]->OnClick = [&clicks, i](TObject*) { ++clicks[i]; };
      buttons[i]->SetModalResult(mrNone);
    }
    Activate();
    w->setFocus(Qt::OtherFocusReason);
    if (!Spin([&] { return HasFocus(w); }, 3000)) {
      Row(c, "return", "it does not take the keyboard");
    } else {
      Xdo("key Return");
      Spin([&] { return std::any_of(clicks.begin(), clicks.end(), [](int n) { return n > 0; }); }, 3000);
      Settle(30);  // the release, and anything that would follow it
      std::string pressed;
      int okClicks = 0, total = 0;
      for (size_t i = 0; i < buttons.size(); ++i) {
        if (clicks[i] == 0) continue;
        if (IsOk(buttons[i])) okClicks += clicks[i];
        total += clicks[i];
        pressed += (pressed.empty() ? "" : ", ") + Describe(buttons[i]) + " " + std::to_string(clicks[i]) + " times";
      }
      if (okClicks != 1 || total != 1)
        Row(c, "return", pressed.empty() ? "Return pressed no OK button" : "Return pressed " + pressed);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      buttons[i]->OnClick = saved[i].first;
      buttons[i]->SetModalResult(saved[i].second);
    }
  }

  // Each window shown and closed with Alt+F4 through the window manager.
  void CloseEachByDesktop(const std::vector<TForm*>& made) {
    // The program's main window and the application's main form (closing it ends the
    // application) stay; of the rest, the forms of this sweep's part.
    std::vector<TForm*> main = VoQtFindForms("@main");
    main.push_back(Application->GetMainForm());
    std::vector<TForm*> forms;
    for (TForm* f : Application->Forms()) {
      const size_t i = static_cast<size_t>(std::find(made.begin(), made.end(), f) - made.begin());
      if (Mine(i) && std::find(main.begin(), main.end(), f) == main.end()) forms.push_back(f);
    }
    for (TForm* f : forms) {
      if (!Alive(f) || Application->GetTerminated()) continue;
      window_ = std::string(f->ClassName());
      std::set<TForm*> disabledBefore;
      for (TForm* g : Application->Forms())
        if (!g->GetEnabled()) disabledBefore.insert(g);
      Guard([f] {
        if (!f->GetVisible()) f->Show();
      });
      QWidget* fw = VoQtWidget(f);
      if (!fw || !Spin([fw] { return fw->isVisible(); }, 5000)) continue;
      ++tried_[7];
      Activate(fw);
      for (int i = 0; i < 3 && Alive(f) && f->GetVisible(); ++i) {
        Xdo("windowactivate --sync " + std::to_string(static_cast<unsigned long>(fw->winId())) + " key alt+F4");
        Spin([f] { return !Alive(f) || !f->GetVisible(); }, 3000);
      }
      if (Alive(f) && f->GetVisible()) {
        rows_.push_back({window_, window_, "wm close", "Alt+F4 left the window open"});
        Guard([f] {
          if (f->GetVisible() && !f->IsModal()) f->Hide();
        });
      }
      for (TForm* g : Application->Forms())
        if (g != f && g->GetVisible() && !g->GetEnabled() && !disabledBefore.count(g))
          rows_.push_back({window_, window_, "wm close", "closed by the window manager, it left " +
                                                             std::string(g->ClassName()) + " disabled"});
      Settle(30);
    }
  }

  FILE* out_;
  QPointer<QWidget> fw_;  // the window of the form swept now
  std::string window_;
  std::vector<std::array<std::string, 4>> rows_;
  std::vector<std::string> strays_;
  std::set<TControl*> done_;
  std::vector<unsigned> partOf_;  // each form made at the start: the part that sweeps it
  int controls_ = 0, forms_ = 0;
  int tried_[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // hit, type, popup, keys, click, moved, return, wm close
  bool closing_ = false;
};

}  // namespace

void StartInputSweep(const std::string& path) {
  FILE* out = fopen(path.c_str(), "a");
  if (!out) {
    setenv("VO_QT_SNAP_FAILED", "1", 1);
    EndProgram();
    return;
  }
  // The sweep runs in the program's own loop, not in a modal window's: one open now is
  // closed as cancelled, and the sweep begins once its loop has ended.
  const bool waiting = Sweep::CloseModalsAtStart(out);
  if (waiting) {
    fclose(out);
    static int tries = 0;
    if (++tries < 50) {
      QTimer::singleShot(200, [path] { StartInputSweep(path); });
      return;
    }
    out = fopen(path.c_str(), "a");
    if (out) fprintf(out, "(program)\t(program)\tsweep\ta modal window stayed open\n");
  }
  if (out && !waiting && !WindowManagerAnswers()) {
    // Without one, nothing moves or closes the windows: every check of the window manager's
    // part would be a row of its own, and none would say why.
    fprintf(out, "(program)\t(program)\tsweep\tno window manager answers on this display\n");
    Warn("sweep: no window manager answers on this display; the sweep needs one (openbox, for one)\n");
    setenv("VO_QT_SNAP_FAILED", "1", 1);
  } else if (out && !waiting) {
    Sweep s(out);
    s.Run();
  }
  if (out) fclose(out);
  EndProgram();
}

}  // namespace voqt
