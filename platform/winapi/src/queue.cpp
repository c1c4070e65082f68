// Windows of this process, the per-process message queue and timers.
#include "internal.h"

#include <atomic>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace vo {
namespace {

// A message sent by SendMessageA to a window owned by another thread. It waits in Q().sent until
// the owner thread takes it in RunSentForThisThread, which stores result and sets done. Sender and
// runner both hold it by shared pointer, so it stays alive until both are finished.
struct SentMsg {
  HWND hwnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
  long targetTid;
  LRESULT result = 0;
  ObjectPtr done;  // manual event
};

// Completion flag for a SentMsg. TryTake reports set without clearing it, so once set, every later
// wait on it succeeds at once. set is written under the clock lock just before SignalLocked.
struct DoneObj : Object {
  DoneObj() : Object(Kind::SendDone) {}
  bool Waitable() const override { return true; }
  bool TryTake(bool, long) override { return set; }
  bool set = false;
};

// One queue for the whole process rather than one per thread: posted messages, pending sends,
// timers and the quit request. Identifiers of thread timers count upward from nextThreadTimer.
struct QueueState {  // guarded by the clock lock
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMsg>> sent;
  std::vector<TimerRec> timers;
  bool quit = false;
  int quitCode = 0;
  UINT_PTR nextThreadTimer = 0x7E00;
};
// Built on first use and reached only through this function.
QueueState& Q() {
  static QueueState* q = KeptForUnload(new QueueState);
  return *q;
}

// The callback told that something was queued. It has its own mutex, apart from the clock lock,
// and callers call it only after releasing the clock lock.
struct WakeHandler {
  std::mutex m;
  VoWakeFn fn = nullptr;
  void* ctx = nullptr;
};
WakeHandler& WH() {
  static WakeHandler* w = KeptForUnload(new WakeHandler);
  return *w;
}

// map is keyed by the handle's numeric value. serial counts created windows, and its low 24 bits
// become part of each handle.
struct WindowTable {
  std::mutex m;
  std::unordered_map<uintptr_t, WindowInfo> map;
  // The listed windows (top level, with a class) in handle order with their lines of the
  // published list, kept as windows change, so that a publish neither walks every window nor
  // encodes the lines of windows that did not change.  The map's elements stay where they
  // are while others come and go.
  struct Listing {
    const WindowInfo* w;
    std::string line;
  };
  // Kept sorted by handle. Each entry points at a map element, which stays valid because
  // unordered_map does not move its elements on insert or erase.
  std::vector<Listing> listed;
  uint32_t serial = 0;
};

WindowTable& W() {
  static WindowTable* w = KeptForUnload(new WindowTable);
  return *w;
}

// Only windows with no parent and a non-empty class name appear in the published list.
bool Listed(const WindowInfo& w) { return !w.parent && !w.cls.empty(); }

// These three run under the window lock.
void AddListed(const WindowInfo* w) {
  // lower_bound keeps the list in handle order. The line is encoded once here and replaced only by
  // RelistCaption.
  auto& l = W().listed;
  auto at = std::lower_bound(l.begin(), l.end(), w->hwnd,
                             [](const WindowTable::Listing& a, HWND h) { return a.w->hwnd < h; });
  l.insert(at, {w, PublishedLine(*w)});
}

void RemoveListed(const WindowInfo* w) {
  auto& l = W().listed;
  // Matched by address, since the WindowInfo inside the map is the entry's identity.
  auto at = std::find_if(l.begin(), l.end(), [&](const WindowTable::Listing& a) { return a.w == w; });
  if (at != l.end()) l.erase(at);
}

void RelistCaption(const WindowInfo* w) {
  for (auto& a : W().listed)
    if (a.w == w) a.line = PublishedLine(*w);
}

// SetTimer raises any shorter interval to this many milliseconds.
constexpr UINT kMinTimer = 10;

// A filter of -1 selects only messages without a window (thread messages), null selects any
// window, and anything else selects exactly that window. mn and mx both 0 mean every message;
// otherwise the range is inclusive.
bool MatchFilter(const MSG& m, HWND filter, UINT mn, UINT mx) {
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter) {
    return false;
  }
  if (mn == 0 && mx == 0) return true;
  return m.message >= mn && m.message <= mx;
}

WNDPROC ProcOf(HWND h) {
  std::lock_guard<std::mutex> lk(W().m);
  auto it = W().map.find(reinterpret_cast<uintptr_t>(h));
  if (it == W().map.end()) return nullptr;
  // Null for an unknown handle; a window created without a procedure gets DefWindowProcA.
  return it->second.proc ? it->second.proc : DefWindowProcA;
}

long OwnerTidOf(HWND h) {
  std::lock_guard<std::mutex> lk(W().m);
  auto it = W().map.find(reinterpret_cast<uintptr_t>(h));
  // 0 means no such local window, which SendMessageA treats as failure.
  return it == W().map.end() ? 0 : it->second.ownerTid;
}

// Run the messages other threads sent to windows of this thread.  Lock NOT held.
int RunSentForThisThread() {
  // Each message is taken out of the queue under the clock lock and run with no lock held, so the
  // procedure may post or send in turn. A nested call cannot run the same message twice, because
  // it is already removed.
  long tid = CurrentTid();
  int n = 0;
  for (;;) {
    std::shared_ptr<SentMsg> s;
    {
      std::lock_guard<std::mutex> lk(ClockMutex());
      auto& q = Q().sent;
      auto it = std::find_if(q.begin(), q.end(), [&](auto& x) { return x->targetTid == tid; });
      if (it == q.end()) break;
      s = *it;
      q.erase(it);
    }
    WNDPROC p = ProcOf(s->hwnd);
    s->result = p ? p(s->hwnd, s->msg, s->w, s->l) : 0;
    // done is set under the clock lock, and SignalLocked then releases the sender.
    std::lock_guard<std::mutex> lk(ClockMutex());
    static_cast<DoneObj*>(s->done.get())->set = true;
    SignalLocked(s->done.get());
    ++n;
  }
  return n;
}

// Timers whose period is a whole number of beats fire on the beat of the clock, so that they
// run together and an idle program wakes at most once a beat: the first firing comes at the
// beat nearest to the time asked for (at most half a beat early or late), the later ones keep
// the period and so stay on the beat.  Other periods are kept exactly.  The programs run on a
// one-second beat; under the virtual clock tests get exact times unless they ask for a beat.
std::atomic<int> g_beat{-1};  // -1: the clock's default

// Example with a 1000 ms beat: now 12300 and interval 2000 give want 14300, which rounds to 14000.
// An interval of 1500 is not a whole number of beats, so it stays 13800. A beat of 0 (the default
// under the virtual clock) keeps every time exact.
uint64_t FirstDue(uint64_t now, UINT interval) {
  uint64_t want = now + interval;
  int b = g_beat.load();
  uint64_t beat = b >= 0 ? static_cast<uint64_t>(b) : (IsVirtualLocked() ? 0 : 1000);
  if (beat == 0 || interval % beat != 0) return want;
  return (want + beat / 2) / beat * beat;
}

bool TimerDueLocked(HWND filter, UINT mn, UINT mx, uint64_t now, TimerRec** out) {
  // A message range that leaves out WM_TIMER finds no timer, and *out is left untouched.
  if (!(mn == 0 && mx == 0) && !(WM_TIMER >= mn && WM_TIMER <= mx)) return false;
  TimerRec* best = nullptr;
  for (auto& t : Q().timers) {
    if (t.due > now) continue;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) ? t.hwnd != nullptr
                                                                    : (filter && t.hwnd != filter))
      continue;
    // Among due timers that pass the filter, the earliest due wins; ties go to the lower seq, the
    // one set or fired first.
    if (!best || std::make_pair(t.due, t.seq) < std::make_pair(best->due, best->seq)) best = &t;
  }
  *out = best;
  return best != nullptr;
}

}  // namespace

// ---- window table ---------------------------------------------------------------------
HWND MakeHwnd(uint32_t serial) {
  // The process id sits above bit 24 and the serial in the low 24 bits. Example: pid 0x1234 and
  // serial 5 give 0x1234000005, from which PidOfHwnd recovers 0x1234.
  uintptr_t v = (static_cast<uintptr_t>(getpid()) << 24) | (serial & 0xFFFFFFu);
  return reinterpret_cast<HWND>(v);
}
DWORD PidOfHwnd(HWND h) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(h) >> 24); }

bool IsLocalWindow(HWND h) {
  std::lock_guard<std::mutex> lk(W().m);
  return W().map.count(reinterpret_cast<uintptr_t>(h)) != 0;
}
bool GetWindowInfo(HWND h, WindowInfo* out) {
  std::lock_guard<std::mutex> lk(W().m);
  auto it = W().map.find(reinterpret_cast<uintptr_t>(h));
  if (it == W().map.end()) return false;
  if (out) *out = it->second;
  return true;
}
// fn runs under the window lock, which is not recursive, so fn must not call anything here that
// takes W().m.
bool EditWindow(HWND h, const std::function<void(WindowInfo&)>& fn) {
  std::lock_guard<std::mutex> lk(W().m);
  auto it = W().map.find(reinterpret_cast<uintptr_t>(h));
  if (it == W().map.end()) return false;
  fn(it->second);
  return true;
}
// Copies, so callers may use the result after the lock is released.
std::vector<WindowInfo> TopLevelWindows() {
  std::vector<WindowInfo> out;
  std::lock_guard<std::mutex> lk(W().m);
  out.reserve(W().listed.size());
  for (const auto& a : W().listed) out.push_back(*a.w);
  return out;
}

void AppendPublishedList(std::string& out) {
  std::lock_guard<std::mutex> lk(W().m);
  // Lines are appended in handle order.
  for (const auto& a : W().listed) out += a.line;
}

// ---- queue internals ----------------------------------------------------------------------
// The handler is called under its lock, so that once VoQueue_SetWakeHandler returns no call
// to the handler it replaced is still running (its owner may be gone then).
void NotifyWake() {
  std::lock_guard<std::mutex> lk(WH().m);
  if (WH().fn) WH().fn(WH().ctx);
}

BOOL PostLocal(HWND hWnd, UINT msg, WPARAM w, LPARAM l) {
  {
    std::lock_guard<std::mutex> lk(ClockMutex());
    MSG m{};
    m.hwnd = hWnd;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    Q().posted.push_back(m);
    // Wakes every GetMessageA waiting on the clock condition. NotifyWake follows only after the
    // clock lock is released.
    ClockCv().notify_all();
  }
  NotifyWake();
  return TRUE;
}

bool NextTimerLocked(TimerRec* out) {
  const TimerRec* best = nullptr;
  // The earliest timer of any window, with no filter, for working out how long to sleep.
  for (auto& t : Q().timers)
    if (!best || std::make_pair(t.due, t.seq) < std::make_pair(best->due, best->seq)) best = &t;
  if (best) *out = *best;
  return best != nullptr;
}

void ShiftTimersLocked(uint64_t oldNow, uint64_t newNow) {
  // Keeps each timer's remaining time across a clock jump. Example: oldNow 1000, newNow 5000, due
  // 1200 gives 5200, while an overdue 900 becomes 5000, due at once.
  for (auto& t : Q().timers) t.due = newNow + (t.due > oldNow ? t.due - oldNow : 0);
}

// Timers are not checked here; GetMessageA's timed wait covers them.
bool QueueHasWorkLocked(HWND filter, UINT mn, UINT mx, long tid) {
  QueueState& q = Q();
  for (auto& m : q.posted)
    if (MatchFilter(m, filter, mn, mx)) return true;
  for (auto& s : q.sent)
    if (s->targetTid == tid) return true;
  return q.quit;
}

void FireTimer(HWND hwnd, UINT_PTR id) {
  MSG m{};
  {
    std::lock_guard<std::mutex> lk(ClockMutex());
    auto& ts = Q().timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const TimerRec& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ts.end()) return;
    uint64_t now = ClockNowLocked();
    m.hwnd = hwnd;
    m.message = WM_TIMER;
    m.wParam = id;
    m.lParam = reinterpret_cast<LPARAM>(it->proc);
    it->seq = NextSeq();
    it->due += it->interval;
    // As in PeekMessageA, the next time counts from the old due time, and a timer left far behind
    // restarts from now.
    if (it->due <= now) it->due = FirstDue(now, it->interval);  // no catching up after a long wait
  }
  // Dispatched after the clock lock is released, so the timer procedure may set or kill timers.
  DispatchMessageA(&m);
}

int PumpPosted() {
  int n = RunSentForThisThread();
  for (;;) {
    MSG m;
    {
      std::lock_guard<std::mutex> lk(ClockMutex());
      auto& q = Q().posted;
      // Only messages addressed to a window. Thread messages (null hwnd) are left for PeekMessageA
      // and GetMessageA.
      auto it = std::find_if(q.begin(), q.end(), [](const MSG& x) { return x.hwnd != nullptr; });
      if (it == q.end()) break;
      m = *it;
      q.erase(it);
    }
    DispatchMessageA(&m);
    ++n;
    // Messages sent by other threads are run between posted ones, so a sender is not kept waiting
    // for the whole queue.
    n += RunSentForThisThread();
  }
  return n;
}

}  // namespace vo

using namespace vo;

// ---- windows --------------------------------------------------------------------------
VO_EXTERN_C HWND VoWindow_Create(LPCSTR className, LPCSTR caption, HWND parent, WNDPROC proc, void* userData) {
  WindowInfo w;
  w.cls = className ? className : "";
  w.caption = caption ? caption : "";
  w.parent = parent;
  w.proc = proc;
  w.user = userData;
  w.ownerTid = CurrentTid();
  // Worked out before insertion from the copy, and used again after the lock to decide whether to
  // publish.
  const bool listed = Listed(w);
  {
    std::lock_guard<std::mutex> lk(W().m);
    w.hwnd = MakeHwnd(++W().serial);
    auto [it, fresh] = W().map.insert_or_assign(reinterpret_cast<uintptr_t>(w.hwnd), w);
    // insert_or_assign reuses the element at the same address, so the old listing is found by that
    // pointer and removed before the new one is added.
    if (!fresh) RemoveListed(&it->second);  // a handle used again after its serial wrapped
    if (listed) AddListed(&it->second);
  }
  if (listed) PublishWindows();
  return w.hwnd;
}

VO_EXTERN_C void VoWindow_Destroy(HWND hWnd) {
  bool publish = false;
  std::shared_ptr<void> region;  // released outside the lock
  {
    std::lock_guard<std::mutex> lk(W().m);
    auto it = W().map.find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == W().map.end()) return;
    publish = Listed(it->second);
    if (publish) RemoveListed(&it->second);
    // The region is moved out so that its release runs after the window lock is dropped. Messages
    // already posted to this handle stay queued, and dispatching them finds no procedure.
    region = std::move(it->second.region);
    W().map.erase(it);
  }
  {
    std::lock_guard<std::mutex> lk(ClockMutex());
    auto& ts = Q().timers;
    // Timers of the destroyed window are dropped; thread timers are not affected.
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const TimerRec& t) { return t.hwnd == hWnd; }), ts.end());
  }
  if (publish) PublishWindows();
}

VO_EXTERN_C void VoWindow_SetCaption(HWND hWnd, LPCSTR caption) {
  bool publish = false;
  const char* text = caption ? caption : "";
  EditWindow(hWnd, [&](WindowInfo& w) {
    // An unchanged caption, or a window that is not listed, publishes nothing.
    if (w.caption == text) return;  // the list would not change
    w.caption = text;
    publish = Listed(w);
    if (publish) RelistCaption(&w);
  });
  if (publish) PublishWindows();
}

VO_EXTERN_C void VoWindow_SetVisible(HWND hWnd, BOOL visible) {
  EditWindow(hWnd, [&](WindowInfo& w) { w.visible = visible != FALSE; });
}

VO_EXTERN_C void* VoWindow_UserData(HWND hWnd) {
  WindowInfo w;
  return GetWindowInfo(hWnd, &w) ? w.user : nullptr;
}

VO_EXTERN_C void VoQueue_SetWakeHandler(VoWakeFn fn, void* ctx) {
  std::lock_guard<std::mutex> lk(WH().m);
  WH().fn = fn;
  WH().ctx = ctx;
}

// A negative value restores the clock's default beat; 0 turns beat alignment off.
VO_EXTERN_C void VoQueue_SetTimerBeat(int ms) { g_beat = ms < 0 ? -1 : ms; }

VO_EXTERN_C DWORD VoQueue_MsUntilNextTimer(void) {
  uint64_t now = VoClock_Now();
  std::lock_guard<std::mutex> lk(ClockMutex());
  TimerRec t;
  if (!NextTimerLocked(&t)) return INFINITE;
  if (t.due <= now) return 0;
  uint64_t d = t.due - now;
  // Clamped below INFINITE, so a very distant timer is not read as no timer at all.
  return d >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(d);
}

// ---- messages ---------------------------------------------------------------------------
VO_EXTERN_C BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null handle posts a thread message. HWND_BROADCAST goes to each listed top-level window, and
  // a handle whose pid belongs to another process goes to PostForeign.
  if (!hWnd) return PostLocal(nullptr, Msg, wParam, lParam);
  if (hWnd == HWND_BROADCAST) {
    for (auto& w : TopLevelWindows()) PostLocal(w.hwnd, Msg, wParam, lParam);
    return TRUE;
  }
  if (IsLocalWindow(hWnd)) return PostLocal(hWnd, Msg, wParam, lParam);
  DWORD pid = PidOfHwnd(hWnd);
  if (pid != 0 && pid != static_cast<DWORD>(getpid())) return PostForeign(hWnd, Msg, wParam, lParam);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

VO_EXTERN_C BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // idThread is not used: the one process queue takes the message.
  return PostLocal(nullptr, Msg, wParam, lParam);
}

VO_EXTERN_C void PostQuitMessage(int nExitCode) {
  {
    std::lock_guard<std::mutex> lk(ClockMutex());
    // Quit is a flag rather than a queued message, so PeekMessageA reports it only after the
    // matching posted messages are gone.
    Q().quit = true;
    Q().quitCode = nExitCode;
    ClockCv().notify_all();
  }
  NotifyWake();
}

VO_EXTERN_C LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  long owner = OwnerTidOf(hWnd);
  if (owner == 0) {
    SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The owner thread calls the procedure directly. For any other thread, the sender waits with no
  // timeout until the owner takes messages through PeekMessageA, GetMessageA or PumpPosted.
  if (owner == CurrentTid()) {
    WNDPROC p = ProcOf(hWnd);
    return p ? p(hWnd, Msg, wParam, lParam) : 0;
  }
  // Another thread's window: its thread runs the message when it next takes messages.
  auto s = std::make_shared<SentMsg>();
  s->hwnd = hWnd;
  s->msg = Msg;
  s->w = wParam;
  s->l = lParam;
  s->targetTid = owner;
  s->done = std::make_shared<DoneObj>();
  {
    std::lock_guard<std::mutex> lk(ClockMutex());
    Q().sent.push_back(s);
    ClockCv().notify_all();
  }
  NotifyWake();
  WaitObjects({s->done}, false, INFINITE);
  return s->result;
}

VO_EXTERN_C BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT mn, UINT mx, UINT wRemoveMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Order of service: sent messages are run first, then the first matching posted message, then
  // quit, then the due timer.
  RunSentForThisThread();
  uint64_t now = VoClock_Now();
  std::lock_guard<std::mutex> lk(ClockMutex());
  QueueState& q = Q();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!MatchFilter(*it, hWnd, mn, mx)) continue;
    *lpMsg = *it;
    lpMsg->time = static_cast<DWORD>(now);
    if (wRemoveMsg & PM_REMOVE) q.posted.erase(it);
    return TRUE;
  }
  if (q.quit) {
    *lpMsg = MSG{};
    lpMsg->message = WM_QUIT;
    lpMsg->wParam = static_cast<WPARAM>(q.quitCode);
    lpMsg->time = static_cast<DWORD>(now);
    // Under PM_NOREMOVE the quit request stays and is reported again.
    if (wRemoveMsg & PM_REMOVE) q.quit = false;
    return TRUE;
  }
  TimerRec* t = nullptr;
  if (TimerDueLocked(hWnd, mn, mx, now, &t)) {
    *lpMsg = MSG{};
    lpMsg->hwnd = t->hwnd;
    lpMsg->message = WM_TIMER;
    lpMsg->wParam = t->id;
    lpMsg->lParam = reinterpret_cast<LPARAM>(t->proc);
    lpMsg->time = static_cast<DWORD>(now);
    if (wRemoveMsg & PM_REMOVE) {
      // The period counts from when the timer was due, not from when its message is taken,
      // so that a timer stays on the beat (and with the timers beside it) however late the
      // loop comes; after a long wait it does not catch up.
      t->due += t->interval;
      if (t->due <= now) t->due = FirstDue(now, t->interval);
      t->seq = NextSeq();
    }
    return TRUE;
  }
  return FALSE;
}

VO_EXTERN_C BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT mn, UINT mx) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // -1 for a null buffer, FALSE for WM_QUIT, TRUE for any other message.
    return -1;
  }
  for (;;) {
    if (PeekMessageA(lpMsg, hWnd, mn, mx, PM_REMOVE)) return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    bool virt = VoClock_IsVirtual() != FALSE;
    // Under the virtual clock no timed wait is made; the loop waits for a notification instead.
    DWORD wait = virt ? INFINITE : VoQueue_MsUntilNextTimer();
    if (wait == 0) continue;
    long tid = CurrentTid();
    std::unique_lock<std::mutex> lk(ClockMutex());
    // Checked again under the lock that the wait releases, so work queued between PeekMessageA and
    // the wait is not missed.
    if (QueueHasWorkLocked(hWnd, mn, mx, tid)) continue;
    if (wait == INFINITE)
      ClockCv().wait(lk);
    else
      ClockCv().wait_for(lk, std::chrono::milliseconds(wait));
  }
}

VO_EXTERN_C LRESULT DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A timer carrying a TIMERPROC calls it directly, with the tick count as the fourth argument,
  // instead of the window procedure.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  WNDPROC p = ProcOf(lpMsg->hwnd);
  return p ? p(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

VO_EXTERN_C BOOL TranslateMessage(const MSG* lpMsg) { return FALSE; }

// Agrees to end the session and to power broadcasts; every other message returns 0.
VO_EXTERN_C LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_POWERBROADCAST:
      return TRUE;
    default:
      return 0;
  }
}

VO_EXTERN_C LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : DefWindowProcA(hWnd, Msg, wParam, lParam);
}

// ---- timers -------------------------------------------------------------------------------
VO_EXTERN_C UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  if (hWnd && !IsLocalWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Intervals are held between kMinTimer and 0x7FFFFFFF ms.
  UINT interval = std::max(uElapse, kMinTimer);
  if (interval > 0x7FFFFFFFu) interval = 0x7FFFFFFFu;
  uint64_t now = VoClock_Now();
  UINT_PTR result;
  {
    std::lock_guard<std::mutex> lk(ClockMutex());
    auto& ts = Q().timers;
    UINT_PTR id = nIDEvent;
    auto it = ts.end();
    // An existing timer with the same window and identifier is replaced and restarts from now. A
    // thread timer with identifier 0 is never looked up.
    if (hWnd || id) it = std::find_if(ts.begin(), ts.end(), [&](const TimerRec& t) { return t.hwnd == hWnd && t.id == id; });
    // A thread timer that is new or unknown gets a fresh identifier that no other thread timer is
    // using.
    if (!hWnd && it == ts.end()) {
      // a thread timer gets a fresh identifier
      do {
        id = ++Q().nextThreadTimer;
      } while (std::any_of(ts.begin(), ts.end(), [&](const TimerRec& t) { return !t.hwnd && t.id == id; }));
    }
    TimerRec rec{hWnd, id, interval, lpTimerFunc, FirstDue(now, interval), NextSeq()};
    if (it != ts.end())
      *it = rec;
    else
      ts.push_back(rec);
    // A window timer with identifier 0 reports 1; a thread timer reports its assigned identifier.
    result = hWnd ? (id ? id : 1) : id;
    ClockCv().notify_all();
  }
  NotifyWake();
  return result;
}

VO_EXTERN_C BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  std::lock_guard<std::mutex> lk(ClockMutex());
  auto& ts = Q().timers;
  // Both window and identifier must match. A WM_TIMER message already returned by PeekMessageA is
  // not recalled.
  auto it = std::find_if(ts.begin(), ts.end(), [&](const TimerRec& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (it == ts.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ts.erase(it);
  return TRUE;
}
