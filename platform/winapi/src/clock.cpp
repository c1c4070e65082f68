// The clock (real or virtual), waits on objects, events, unnamed mutexes and threads.
//
// Virtual clock: time moves only in VoClock_Advance (and in waits of the thread that owns
// the clock).  To return only when everything due has run, the clock counts the threads
// that are "running on the clock": threads created through CreateThread, the worker while
// it runs a scheduled function, and any thread woken by the clock or by a signal.  Such a
// thread stops counting when it blocks again in a wait of this library or ends.  The clock
// moves on only when the count is zero.
#include "internal.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include <unistd.h>

namespace vo {

struct Waiter {
  std::vector<ObjectPtr> objs;
  bool all = false;
  long tid = 0;
  bool done = false;
  bool counted = false;  // the waker counted this thread as running
  DWORD result = WAIT_TIMEOUT;
  bool timed = false;
  std::pair<uint64_t, uint64_t> key{0, 0};  // (due, seq) in the sleepers map
  // On the real clock the waiter sleeps on a condition of its own, so that the many
  // notifications of the shared one (every posted message, every timer set) do not wake it.
  std::condition_variable* own = nullptr;
};

namespace {

struct Sched {
  uint64_t due, seq;
  VoClockFn fn;
  void* ctx;
  UINT_PTR id;
  bool counted = false;
};

struct ClockState {
  std::mutex m;
  std::condition_variable cv;        // waiters, the owner, quiescence
  std::condition_variable workerCv;  // the worker thread
  bool virt = false;
  uint64_t vnow = 0;
  uint64_t virtStart = 0;
  int64_t wallBaseMs = 0;  // wall clock (ms since 1970) at the switch to virtual time
  long ownerTid = 0;
  int busy = 0;
  std::multimap<std::pair<uint64_t, uint64_t>, Waiter*> sleepers;
  std::map<std::pair<uint64_t, uint64_t>, Sched> scheduled;
  std::map<UINT_PTR, std::pair<uint64_t, uint64_t>> schedById;
  std::deque<Sched> ready;
  bool workerStarted = false;
  bool workerStop = false;  // the library is being unloaded: the worker ends
  bool workerEnded = false;
  pthread_t worker{};
  VoClockFn workerFn = nullptr;       // the function the worker is inside, if any
  std::condition_variable workerIdleCv;  // the worker left a function
  uint64_t seq = 0;
  UINT_PTR nextId = 1;
};

ClockState& C() {
  static ClockState* s = KeptForUnload(new ClockState);  // freed only by an unload (FreeOnUnload)
  return *s;
}

uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t WallMs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void BusyDecLocked() {
  ClockState& c = C();
  if (c.busy > 0) --c.busy;
  if (c.busy == 0) c.cv.notify_all();
}

// Whether the clock counts this thread as running.  Kept trivially destructible: a
// thread_local with a destructor would keep the library loaded for as long as a thread that
// touched it lives (the C library pins it), and an unload would never run.  A thread that
// ends while counted is let go by a thread-specific key's destructor instead, a key deleted
// when the library is unloaded.
struct ThreadClock {
  bool counted = false;
};
thread_local ThreadClock t_clk;

pthread_key_t g_exitKey;
bool g_exitKeyMade = false;
pthread_once_t g_exitKeyOnce = PTHREAD_ONCE_INIT;

void ThreadLeavesClock(void*) {
  if (t_clk.counted) {
    std::lock_guard<std::mutex> lk(C().m);
    t_clk.counted = false;
    BusyDecLocked();
  }
}

void MakeExitKey() { g_exitKeyMade = pthread_key_create(&g_exitKey, &ThreadLeavesClock) == 0; }

void SetCounted(bool counted) {
  t_clk.counted = counted;
  if (!counted) return;
  pthread_once(&g_exitKeyOnce, &MakeExitKey);
  if (g_exitKeyMade) pthread_setspecific(g_exitKey, &t_clk);
}

// At an unload: no thread that ends later may call into the library.
__attribute__((destructor)) void ForgetExitKey() {
  if (g_exitKeyMade) pthread_key_delete(g_exitKey);
  g_exitKeyMade = false;
}

uint64_t NowLocked() { return C().virt ? C().vnow : MonotonicMs(); }

void Unregister(Waiter* w) {
  for (auto& o : w->objs) {
    auto& v = o->waiters;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
  }
  if (w->timed) {
    auto range = C().sleepers.equal_range(w->key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == w) {
        C().sleepers.erase(it);
        break;
      }
    w->timed = false;
  }
}

void WakeLocked(Waiter* w, DWORD result) {
  Unregister(w);
  w->done = true;
  w->result = result;
  if (w->own) w->own->notify_all();
  if (C().virt) {
    ++C().busy;
    w->counted = true;
  }
  C().cv.notify_all();
}

// Try to satisfy a wait now; consumes on success.  Returns the result or -1.
long TryWaitLocked(const std::vector<ObjectPtr>& objs, bool all, long tid) {
  if (objs.empty()) return -1;
  if (all) {
    for (auto& o : objs)
      if (!o->TryTake(false, tid)) return -1;
    for (auto& o : objs) o->TryTake(true, tid);
    return WAIT_OBJECT_0;
  }
  for (size_t i = 0; i < objs.size(); ++i)
    if (objs[i]->TryTake(true, tid)) return static_cast<long>(WAIT_OBJECT_0 + i);
  return -1;
}

// Wait (lock held) until no thread runs on the clock.  A thread that never comes back
// to the clock must not hang the caller forever: after 10 s it is reported and ignored.
void WaitQuietLocked(std::unique_lock<std::mutex>& lk) {
  ClockState& c = C();
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (c.busy > 0) {
    if (c.cv.wait_until(lk, limit) == std::cv_status::timeout && c.busy > 0) {
      fprintf(stderr, "[winapi] virtual clock: %d thread(s) still running after 10 s; moving on\n", c.busy);
      c.busy = 0;
      return;
    }
  }
}

void StartWorkerLocked();

// Earliest due clock event that is not a timer: sleeper or scheduled function.
bool NextClockEventLocked(uint64_t limit, std::pair<uint64_t, uint64_t>* key, bool* isSleeper) {
  ClockState& c = C();
  bool found = false;
  if (!c.sleepers.empty() && c.sleepers.begin()->first.first <= limit) {
    *key = c.sleepers.begin()->first;
    *isSleeper = true;
    found = true;
  }
  if (!c.scheduled.empty() && c.scheduled.begin()->first.first <= limit &&
      (!found || c.scheduled.begin()->first < *key)) {
    *key = c.scheduled.begin()->first;
    *isSleeper = false;
    found = true;
  }
  return found;
}

void RunClockEventLocked(const std::pair<uint64_t, uint64_t>& key, bool isSleeper) {
  ClockState& c = C();
  c.vnow = std::max(c.vnow, key.first);
  if (isSleeper) {
    Waiter* w = c.sleepers.find(key)->second;
    WakeLocked(w, WAIT_TIMEOUT);
  } else {
    auto it = c.scheduled.find(key);
    Sched s = it->second;
    c.scheduled.erase(it);
    c.schedById.erase(s.id);
    s.counted = true;
    ++c.busy;
    c.ready.push_back(s);
    StartWorkerLocked();
    c.workerCv.notify_all();
  }
}

void* WorkerMain(void*) {
  ClockState& c = C();
  std::unique_lock<std::mutex> lk(c.m);
  for (;;) {
    if (c.workerStop) {
      c.workerEnded = true;
      c.workerIdleCv.notify_all();
      return nullptr;
    }
    if (!c.ready.empty()) {
      Sched s = c.ready.front();
      c.ready.pop_front();
      SetCounted(s.counted);
      c.workerFn = s.fn;
      lk.unlock();
      s.fn(s.ctx);
      lk.lock();
      c.workerFn = nullptr;
      c.workerIdleCv.notify_all();
      if (t_clk.counted) {
        t_clk.counted = false;
        BusyDecLocked();
      }
      continue;
    }
    if (!c.virt && !c.scheduled.empty()) {
      auto it = c.scheduled.begin();
      uint64_t now = MonotonicMs();
      if (it->first.first <= now) {
        Sched s = it->second;
        c.schedById.erase(s.id);
        c.scheduled.erase(it);
        c.ready.push_back(s);
        continue;
      }
      c.workerCv.wait_for(lk, std::chrono::milliseconds(it->first.first - now));
      continue;
    }
    c.workerCv.wait(lk);
  }
}

void StartWorkerLocked() {
  ClockState& c = C();
  if (c.workerStarted || c.workerStop) return;
  // Joined by the unload (StopClockWorker): no code of the library may run after it.
  if (VoThreads_Start(&c.worker, FALSE, 0, &WorkerMain, nullptr) == 0) c.workerStarted = true;
}

}  // namespace

bool StopClockWorker(unsigned timeoutMs) {
  ClockState& c = C();
  {
    std::unique_lock<std::mutex> lk(c.m);
    if (!c.workerStarted) return true;
    c.workerStop = true;
    c.workerCv.notify_all();
    // A job still running keeps it: the caller keeps what it may use.
    if (!c.workerIdleCv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return c.workerEnded; }))
      return false;
  }
  pthread_join(c.worker, nullptr);
  c.workerStarted = false;
  return true;
}

namespace {

// The thread that owns the virtual clock waits by moving time itself: it runs due
// scheduled functions and wakes sleepers (timers wait for the message loop).
DWORD OwnerWaitLocked(std::unique_lock<std::mutex>& lk, const std::vector<ObjectPtr>& objs, bool all, DWORD ms,
                      long tid) {
  ClockState& c = C();
  uint64_t deadline = ms == INFINITE ? UINT64_MAX : c.vnow + ms;
  for (;;) {
    long r = TryWaitLocked(objs, all, tid);
    if (r >= 0) return static_cast<DWORD>(r);
    if (c.busy > 0) {
      WaitQuietLocked(lk);
      continue;
    }
    std::pair<uint64_t, uint64_t> key;
    bool isSleeper;
    if (NextClockEventLocked(deadline, &key, &isSleeper)) {
      RunClockEventLocked(key, isSleeper);
      continue;
    }
    if (deadline != UINT64_MAX) {
      c.vnow = std::max(c.vnow, deadline);
      return WAIT_TIMEOUT;
    }
    if (objs.empty()) return WAIT_TIMEOUT;
    c.cv.wait(lk);  // only another thread can signal now
  }
}

}  // namespace

std::mutex& ClockMutex() { return C().m; }
std::condition_variable& ClockCv() { return C().cv; }
uint64_t NextSeq() { return ++C().seq; }
uint64_t ClockNowLocked() { return NowLocked(); }
bool IsVirtualLocked() { return C().virt; }
bool IsVirtual() {
  std::lock_guard<std::mutex> lk(C().m);
  return C().virt;
}
uint64_t NowMs() {
  std::lock_guard<std::mutex> lk(C().m);
  return NowLocked();
}

void SignalLocked(Object* obj) {
  std::vector<Waiter*> ws = obj->waiters;  // FIFO
  for (Waiter* w : ws) {
    if (w->done) continue;
    long r = TryWaitLocked(w->objs, w->all, w->tid);
    if (r >= 0) WakeLocked(w, static_cast<DWORD>(r));
  }
  C().cv.notify_all();
}

DWORD WaitObjects(const std::vector<ObjectPtr>& objs, bool all, DWORD ms) {
  ClockState& c = C();
  long tid = CurrentTid();
  std::unique_lock<std::mutex> lk(c.m);
  long r = TryWaitLocked(objs, all, tid);
  if (r >= 0) return static_cast<DWORD>(r);
  if (ms == 0) return WAIT_TIMEOUT;
  if (c.virt && tid == c.ownerTid) return OwnerWaitLocked(lk, objs, all, ms, tid);

  Waiter w;
  w.objs = objs;
  w.all = all;
  w.tid = tid;
  for (auto& o : objs) o->waiters.push_back(&w);
  if (!c.virt) {
    std::condition_variable own;
    w.own = &own;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
    while (!w.done) {
      if (ms == INFINITE) {
        own.wait(lk);
      } else if (own.wait_until(lk, deadline) == std::cv_status::timeout && !w.done) {
        Unregister(&w);
        return WAIT_TIMEOUT;
      }
    }
    w.own = nullptr;
    if (w.counted) SetCounted(true);  // the clock turned virtual meanwhile
    return w.result;
  }
  if (ms != INFINITE) {
    w.timed = true;
    w.key = {c.vnow + ms, NextSeq()};
    c.sleepers.emplace(w.key, &w);
  }
  if (t_clk.counted) {
    t_clk.counted = false;
    BusyDecLocked();
  }
  c.cv.notify_all();
  while (!w.done) c.cv.wait(lk);
  if (w.counted) SetCounted(true);
  return w.result;
}

void ThreadStartsCounted() { SetCounted(true); }

void ThreadEndsCounted() {
  // clock lock held by the caller
  if (t_clk.counted) {
    t_clk.counted = false;
    BusyDecLocked();
  }
}

// ---- objects --------------------------------------------------------------------------
namespace {

struct EventObj : Object {
  EventObj(bool m, bool s) : Object(Kind::Event), manual(m), state(s) {}
  bool Waitable() const override { return true; }
  bool TryTake(bool consume, long) override {
    if (!state) return false;
    if (consume && !manual) state = false;
    return true;
  }
  bool manual, state;
};

struct ThreadObj : Object {
  ThreadObj() : Object(Kind::Thread) {}
  bool Waitable() const override { return true; }
  bool TryTake(bool, long) override { return done; }
  bool done = false;
  DWORD code = STILL_ACTIVE;
  long tid = 0;
};

struct Named {
  std::mutex m;
  std::map<std::string, std::weak_ptr<EventObj>> events;
};
Named& Names() {
  static Named* n = KeptForUnload(new Named);
  return *n;
}

// What a new thread starts with.  Only a creator that asks for the thread's id waits for the
// thread to run (the id is the kernel's, known only to the thread itself); it then owns the
// block.  Otherwise CreateThread returns at once, as on Windows, and the thread frees it.
struct ThreadStart {
  std::shared_ptr<ThreadObj> obj;
  LPTHREAD_START_ROUTINE fn = nullptr;
  void (*plainFn)(void*) = nullptr;
  void* param = nullptr;
  bool counted = false;
  bool creatorWaits = false;
  std::mutex m;
  std::condition_variable cv;
  bool started = false;
};

void* ThreadTrampoline(void* p) {
  ThreadStart* st = static_cast<ThreadStart*>(p);
  std::shared_ptr<ThreadObj> obj = std::move(st->obj);
  LPTHREAD_START_ROUTINE fn = st->fn;
  void (*plainFn)(void*) = st->plainFn;
  void* param = st->param;
  if (st->counted) ThreadStartsCounted();
  if (st->creatorWaits) {
    std::lock_guard<std::mutex> lk(st->m);
    obj->tid = CurrentTid();
    st->started = true;
    st->cv.notify_all();
    // st belongs to the creator from here on.
  } else {
    delete st;
  }
  DWORD code = 0;
  if (fn)
    code = fn(param);
  else
    plainFn(param);
  std::lock_guard<std::mutex> lk(C().m);
  obj->done = true;
  obj->code = code;
  SignalLocked(obj.get());
  ThreadEndsCounted();
  return nullptr;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE fn, void (*plainFn)(void*), void* param, SIZE_T stack, LPDWORD tidOut) {
  auto obj = std::make_shared<ThreadObj>();
  HANDLE h = AddHandle(obj);
  auto* st = new ThreadStart;
  st->obj = obj;
  st->fn = fn;
  st->plainFn = plainFn;
  st->param = param;
  st->creatorWaits = tidOut != nullptr;
  {
    // The clock counts the thread as running from here, so it cannot move on before the
    // thread has run up to its first wait.
    std::lock_guard<std::mutex> lk(C().m);
    st->counted = C().virt;
    if (st->counted) ++C().busy;
  }
  if (VoThreads_Start(nullptr, TRUE, stack, ThreadTrampoline, st) != 0) {
    {
      std::lock_guard<std::mutex> lk(C().m);
      if (st->counted) BusyDecLocked();
    }
    delete st;
    RemoveHandle(h);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (tidOut) {
    {
      std::unique_lock<std::mutex> lk(st->m);
      st->cv.wait(lk, [&] { return st->started; });
    }
    *tidOut = static_cast<DWORD>(obj->tid);
    delete st;
  }
  return h;
}

}  // namespace
}  // namespace vo

using namespace vo;

// ---- clock API ------------------------------------------------------------------------
VO_EXTERN_C void VoClock_UseVirtual(ULONGLONG startTickMs) {
  ClockState& c = C();
  std::lock_guard<std::mutex> lk(c.m);
  uint64_t oldNow = NowLocked();
  auto shift = [&](uint64_t due) { return startTickMs + (due > oldNow ? due - oldNow : 0); };
  std::map<std::pair<uint64_t, uint64_t>, Sched> moved;
  for (auto& [k, s] : c.scheduled) {
    Sched n = s;
    n.due = shift(s.due);
    moved.emplace(std::make_pair(n.due, k.second), n);
    c.schedById[n.id] = {n.due, k.second};
  }
  c.scheduled.swap(moved);
  std::multimap<std::pair<uint64_t, uint64_t>, Waiter*> sl;
  for (auto& [k, w] : c.sleepers) {
    w->key = {shift(k.first), k.second};
    sl.emplace(w->key, w);
  }
  c.sleepers.swap(sl);
  ShiftTimersLocked(oldNow, startTickMs);
  if (!c.virt) c.busy = 0;
  c.virt = true;
  c.vnow = startTickMs;
  c.virtStart = startTickMs;
  c.wallBaseMs = WallMs();
  c.ownerTid = CurrentTid();
  c.cv.notify_all();
  c.workerCv.notify_all();
}

VO_EXTERN_C BOOL VoClock_IsVirtual(void) { return IsVirtual() ? TRUE : FALSE; }
VO_EXTERN_C ULONGLONG VoClock_Now(void) { return NowMs(); }

VO_EXTERN_C void VoClock_Advance(DWORD ms) {
  ClockState& c = C();
  std::unique_lock<std::mutex> lk(c.m);
  if (!c.virt) return;
  uint64_t target = c.vnow + ms;
  for (;;) {
    WaitQuietLocked(lk);
    lk.unlock();
    int n = PumpPosted();
    lk.lock();
    if (n > 0 || c.busy > 0) continue;
    std::pair<uint64_t, uint64_t> key;
    bool isSleeper = false;
    bool haveEvent = NextClockEventLocked(target, &key, &isSleeper);
    TimerRec t;
    bool haveTimer = NextTimerLocked(&t) && t.due <= target;
    if (haveTimer && (!haveEvent || std::make_pair(t.due, t.seq) < key)) {
      c.vnow = std::max(c.vnow, t.due);
      lk.unlock();
      FireTimer(t.hwnd, t.id);
      lk.lock();
      continue;
    }
    if (haveEvent) {
      RunClockEventLocked(key, isSleeper);
      continue;
    }
    c.vnow = std::max(c.vnow, target);
    break;
  }
}

VO_EXTERN_C UINT_PTR VoClock_Schedule(DWORD delayMs, VoClockFn fn, void* ctx) {
  if (!fn) return 0;
  ClockState& c = C();
  std::lock_guard<std::mutex> lk(c.m);
  Sched s;
  s.due = NowLocked() + delayMs;
  s.seq = NextSeq();
  s.fn = fn;
  s.ctx = ctx;
  s.id = c.nextId++;
  c.scheduled.emplace(std::make_pair(s.due, s.seq), s);
  c.schedById[s.id] = {s.due, s.seq};
  StartWorkerLocked();
  c.workerCv.notify_all();
  c.cv.notify_all();
  return s.id;
}

VO_EXTERN_C BOOL VoClock_WaitOutOf(VoClockFn fn, DWORD timeoutMs) {
  ClockState& c = C();
  std::unique_lock<std::mutex> lk(c.m);
  return c.workerIdleCv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return c.workerFn != fn; })
             ? TRUE
             : FALSE;
}

VO_EXTERN_C BOOL VoClock_Cancel(UINT_PTR id) {
  ClockState& c = C();
  std::lock_guard<std::mutex> lk(c.m);
  auto it = c.schedById.find(id);
  if (it == c.schedById.end()) return FALSE;
  c.scheduled.erase(it->second);
  c.schedById.erase(it);
  return TRUE;
}

VO_EXTERN_C void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (!IsVirtual()) {
    if (dwMilliseconds == INFINITE)
      for (;;) pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    return;
  }
  WaitObjects({}, false, dwMilliseconds);
}

VO_EXTERN_C DWORD GetTickCount(void) { return static_cast<DWORD>(NowMs()); }
VO_EXTERN_C ULONGLONG GetTickCount64(void) { return NowMs(); }

VO_EXTERN_C BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 1000000;
  return TRUE;
}
VO_EXTERN_C BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  std::lock_guard<std::mutex> lk(C().m);
  if (C().virt) {
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(C().vnow) * 1000;
  } else {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }
  return TRUE;
}

namespace {
// Wall clock in ms since 1970: real, or in virtual mode the wall time of the switch plus the
// virtual time that has passed since.
int64_t WallNowMs() {
  std::lock_guard<std::mutex> lk(C().m);
  if (!C().virt) return WallMs();
  return C().wallBaseMs + static_cast<int64_t>(C().vnow - C().virtStart);
}
constexpr int64_t kEpochDiff100ns = 116444736000000000LL;  // 1601 -> 1970

void UnixMsToSystemTime(int64_t ms, bool local, SYSTEMTIME* st) {
  time_t sec = static_cast<time_t>(ms / 1000);
  tm t{};
  if (local)
    localtime_r(&sec, &t);
  else
    gmtime_r(&sec, &t);
  st->wYear = static_cast<WORD>(t.tm_year + 1900);
  st->wMonth = static_cast<WORD>(t.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st->wDay = static_cast<WORD>(t.tm_mday);
  st->wHour = static_cast<WORD>(t.tm_hour);
  st->wMinute = static_cast<WORD>(t.tm_min);
  st->wSecond = static_cast<WORD>(t.tm_sec);
  st->wMilliseconds = static_cast<WORD>(ms % 1000);
}
}  // namespace

VO_EXTERN_C void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) UnixMsToSystemTime(WallNowMs(), false, lpSystemTime);
}
VO_EXTERN_C void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) UnixMsToSystemTime(WallNowMs(), true, lpSystemTime);
}
VO_EXTERN_C void GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (!ft) return;
  int64_t ms = WallNowMs();
  FileTimeFromUnix(ms / 1000, static_cast<long>((ms % 1000) * 1000000), ft);
}
VO_EXTERN_C BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601 || st->wYear > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  tm t{};
  t.tm_year = st->wYear - 1900;
  t.tm_mon = st->wMonth - 1;
  t.tm_mday = st->wDay;
  t.tm_hour = st->wHour;
  t.tm_min = st->wMinute;
  t.tm_sec = st->wSecond;
  time_t sec = timegm(&t);
  FileTimeFromUnix(sec, st->wMilliseconds * 1000000L, ft);
  return TRUE;
}
VO_EXTERN_C BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  if (v > 0x7FFFFFFFFFFFFFFFull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t ms = (static_cast<int64_t>(v) - kEpochDiff100ns) / 10000;
  if (static_cast<int64_t>(v) < kEpochDiff100ns && (static_cast<int64_t>(v) - kEpochDiff100ns) % 10000) ms -= 1;
  int64_t sec = ms / 1000, rem = ms % 1000;
  if (rem < 0) {
    rem += 1000;
    sec -= 1;
  }
  UnixMsToSystemTime(sec * 1000 + rem, false, st);
  return TRUE;
}
VO_EXTERN_C BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME out) {
  if (!ft || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
  time_t sec = static_cast<time_t>((v - kEpochDiff100ns) / 10000000);
  tm t{};
  localtime_r(&sec, &t);
  v += static_cast<int64_t>(t.tm_gmtoff) * 10000000;
  out->dwLowDateTime = static_cast<DWORD>(v);
  out->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
  return TRUE;
}

// ---- events, mutexes, threads ---------------------------------------------------------
VO_EXTERN_C HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  Named& n = Names();
  std::lock_guard<std::mutex> nl(n.m);
  if (lpName && *lpName) {
    auto it = n.events.find(lpName);
    if (it != n.events.end()) {
      if (auto ev = it->second.lock()) {
        HANDLE h = AddHandle(ev);
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
      }
    }
  }
  auto ev = std::make_shared<EventObj>(bManualReset != FALSE, bInitialState != FALSE);
  if (lpName && *lpName) n.events[lpName] = ev;
  HANDLE h = AddHandle(ev);
  SetLastError(ERROR_SUCCESS);
  return h;
}

VO_EXTERN_C HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName) {
  Named& n = Names();
  std::lock_guard<std::mutex> nl(n.m);
  if (lpName) {
    auto it = n.events.find(lpName);
    if (it != n.events.end())
      if (auto ev = it->second.lock()) return AddHandle(ev);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

VO_EXTERN_C BOOL SetEvent(HANDLE hEvent) {
  auto ev = GetAs<EventObj>(hEvent, Kind::Event);
  if (!ev) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(C().m);
  ev->state = true;
  SignalLocked(ev.get());
  return TRUE;
}

VO_EXTERN_C BOOL ResetEvent(HANDLE hEvent) {
  auto ev = GetAs<EventObj>(hEvent, Kind::Event);
  if (!ev) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(C().m);
  ev->state = false;
  return TRUE;
}

VO_EXTERN_C BOOL ReleaseMutex(HANDLE hMutex) {
  auto m = GetAs<MutexObj>(hMutex, Kind::Mutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(C().m);
  if (m->owner != CurrentTid() || m->count == 0) {
    SetLastError(288);  // ERROR_NOT_OWNER
    return FALSE;
  }
  if (--m->count == 0) {
    m->owner = 0;
    SignalLocked(m.get());
  }
  return TRUE;
}

VO_EXTERN_C DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD ms) {
  if (nCount == 0 || nCount > 64 || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<ObjectPtr> objs;
  for (DWORD i = 0; i < nCount; ++i) {
    ObjectPtr o = GetObject(lpHandles[i]);
    if (!o || !o->Waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(std::move(o));
  }
  return WaitObjects(objs, bWaitAll != FALSE, ms);
}

VO_EXTERN_C DWORD WaitForSingleObject(HANDLE hHandle, DWORD ms) { return WaitForMultipleObjects(1, &hHandle, FALSE, ms); }

VO_EXTERN_C HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                                LPVOID lpParameter, DWORD, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // CREATE_SUSPENDED is not supported (there is no ResumeThread): the thread starts at once.
  return StartThread(lpStartAddress, nullptr, lpParameter, dwStackSize, lpThreadId);
}

namespace {
struct PlainStart {
  void (*fn)(void*);
  void* arg;
  HANDLE self;
  std::mutex m;
  std::condition_variable cv;
  bool ready = false;
};
DWORD PlainThread(LPVOID p) {
  auto* ps = static_cast<PlainStart*>(p);
  {
    std::unique_lock<std::mutex> lk(ps->m);
    ps->cv.wait(lk, [&] { return ps->ready; });
  }
  void (*fn)(void*) = ps->fn;
  void* arg = ps->arg;
  HANDLE self = ps->self;
  delete ps;
  fn(arg);
  CloseHandle(self);  // the handle of _beginthread closes itself when the thread ends
  return 0;
}
}  // namespace

VO_EXTERN_C uintptr_t _beginthread(void (*start_address)(void*), unsigned stack_size, void* arglist) {
  if (!start_address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<uintptr_t>(-1);
  }
  auto* ps = new PlainStart{start_address, arglist, nullptr};
  HANDLE h = StartThread(PlainThread, nullptr, ps, stack_size, nullptr);
  if (!h) {
    delete ps;
    return static_cast<uintptr_t>(-1);
  }
  {
    std::lock_guard<std::mutex> lk(ps->m);
    ps->self = h;
    ps->ready = true;
  }
  ps->cv.notify_all();
  return reinterpret_cast<uintptr_t>(h);
}

VO_EXTERN_C BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto t = GetAs<ThreadObj>(hThread, Kind::Thread);
  if (!t || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(C().m);
  *lpExitCode = t->done ? t->code : STILL_ACTIVE;
  return TRUE;
}

// A thread cannot be killed safely on this platform.
VO_EXTERN_C BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
