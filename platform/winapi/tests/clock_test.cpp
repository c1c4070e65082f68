// The virtual clock, timers, the message queue and waits between threads.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "winapi_ext.h"
#include "windows.h"

namespace {

struct Log {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
};
Log* g_log;

LRESULT RecordProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER)
    g_log->Add("timer " + std::to_string(w) + " @" + std::to_string(VoClock_Now()));
  else if (msg >= WM_USER)
    g_log->Add("msg " + std::to_string(msg - WM_USER) + " " + std::to_string(w) + " @" +
               std::to_string(VoClock_Now()));
  return static_cast<LRESULT>(w) * 2;
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VoClock_UseVirtual(1000);
    g_log = &log;
    hwnd = VoWindow_Create("TClockTest", "clock", nullptr, RecordProc, nullptr);
  }
  void TearDown() override {
    VoClock_Advance(0);  // let every thread come back to rest
    VoWindow_Destroy(hwnd);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_log = nullptr;
  }
  Log log;
  HWND hwnd = nullptr;
};

TEST_F(ClockTest, TimersFireInTimeOrderAndReplaceAndStop) {
  EXPECT_EQ(SetTimer(hwnd, 1, 100, nullptr), 1u);
  SetTimer(hwnd, 2, 250, nullptr);
  SetTimer(hwnd, 3, 50, nullptr);
  SetTimer(hwnd, 3, 400, nullptr);  // same window and id: replaces
  VoClock_Advance(400);
  std::vector<std::string> want = {"timer 1 @1100", "timer 1 @1200", "timer 2 @1250", "timer 1 @1300",
                                   "timer 3 @1400", "timer 1 @1400"};  // a tie: the earlier set runs first
  EXPECT_EQ(log.lines, want);
  EXPECT_EQ(VoClock_Now(), 1400u);
  log.lines.clear();
  EXPECT_TRUE(KillTimer(hwnd, 1));
  EXPECT_FALSE(KillTimer(hwnd, 1));
  VoClock_Advance(100);
  EXPECT_EQ(log.lines, std::vector<std::string>{"timer 2 @1500"});
  VoWindow_Destroy(hwnd);  // a destroyed window's timers go with it
  hwnd = nullptr;
  VoClock_Advance(1000);
  EXPECT_EQ(log.lines.size(), 1u);
}

// The message loop on the real clock takes a timer's message a little late every time: the
// period counts from when the timer was due, so that timers keep to the beat and to each other
// (counted from the taking they drifted apart and woke an idle program several times a
// second).  After a long wait the timer does not catch up.
TEST_F(ClockTest, TimerMessageTakenLateKeepsItsPeriod) {
  SetTimer(hwnd, 7, 1000, nullptr);  // due at 2000
  Sleep(1003);                       // the owner sleeps: due but not run, to 2003
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(VoQueue_MsUntilNextTimer(), 997u);  // next at 3000
  Sleep(2500);                                  // to 4503: two periods gone
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(VoQueue_MsUntilNextTimer(), 1000u);  // once, then a period from now
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  KillTimer(hwnd, 7);
}

// Timers of whole seconds share a one-second beat: however they were set, an idle program
// wakes at most once a second, each timer keeps its period, and shorter periods stay exact.
TEST_F(ClockTest, WholeSecondTimersFireTogetherOnTheBeat) {
  VoQueue_SetTimerBeat(1000);  // the programs' beat; the virtual clock is exact by default
  SetTimer(hwnd, 1, 1000, nullptr);  // set at 1000
  VoClock_Advance(250);
  SetTimer(hwnd, 2, 1000, nullptr);  // at 1250
  VoClock_Advance(450);
  SetTimer(hwnd, 3, 2000, nullptr);  // at 1700
  SetTimer(hwnd, 4, 8000, nullptr);
  SetTimer(hwnd, 5, 300, nullptr);
  VoClock_Advance(9300);  // to 11000
  std::map<std::string, std::vector<uint64_t>> fired;
  std::set<uint64_t> moments;
  for (auto& l : log.lines) {
    uint64_t at = std::stoull(l.substr(l.find('@') + 1));
    std::string id = l.substr(0, l.find(' ', 6));
    fired[id].push_back(at);
    if (id != "timer 5") moments.insert(at);
  }
  EXPECT_EQ(fired["timer 1"], (std::vector<uint64_t>{2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000}));
  EXPECT_EQ(fired["timer 2"], (std::vector<uint64_t>{2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000}));
  EXPECT_EQ(fired["timer 3"], (std::vector<uint64_t>{4000, 6000, 8000, 10000}));
  EXPECT_EQ(fired["timer 4"], (std::vector<uint64_t>{10000}));
  EXPECT_EQ(moments.size(), 10u);  // one wake-up a second for all four
  ASSERT_FALSE(fired["timer 5"].empty());
  EXPECT_EQ(fired["timer 5"][0], 2000u);
  EXPECT_EQ(fired["timer 5"].back(), 11000u);  // every 300 ms from 1700
  // After a stall the beat holds: the overdue timer fires once, then on the beat again.
  log.lines.clear();
  KillTimer(hwnd, 5);
  Sleep(2600);  // owner sleeps: no timers run, to 13600
  VoClock_Advance(0);
  VoClock_Advance(1400);  // to 15000
  std::vector<std::string> want = {"timer 3 @13600", "timer 1 @13600", "timer 2 @13600",
                                   "timer 3 @14000", "timer 1 @15000", "timer 2 @15000"};
  EXPECT_EQ(log.lines, want);
  VoQueue_SetTimerBeat(-1);  // exact again
  KillTimer(hwnd, 3);
  KillTimer(hwnd, 4);
  log.lines.clear();
  SetTimer(hwnd, 1, 1000, nullptr);  // at 15000
  VoClock_Advance(250);
  SetTimer(hwnd, 2, 1000, nullptr);
  VoClock_Advance(1000);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"timer 1 @16000", "timer 2 @16250"}));
}

std::atomic<int> g_timerProcCalls;
void CountingTimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_timerProcCalls;
}

TEST_F(ClockTest, ThreadTimerCallsItsProcAndGetsFreshIds) {
  g_timerProcCalls = 0;
  UINT_PTR a = SetTimer(nullptr, 0, 30, CountingTimerProc);
  UINT_PTR b = SetTimer(nullptr, 0, 30, CountingTimerProc);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  VoClock_Advance(95);
  EXPECT_EQ(g_timerProcCalls, 6);
  KillTimer(nullptr, a);
  KillTimer(nullptr, b);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x1234), 1, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(ClockTest, OwnerSleepRunsScheduledWorkButNoTimersAndDoesNotCatchUp) {
  static std::atomic<int> ran;
  ran = 0;
  VoClock_Schedule(500, [](void*) { ran = 1; }, nullptr);
  UINT_PTR cancelled = VoClock_Schedule(600, [](void*) { ran = 99; }, nullptr);
  EXPECT_TRUE(VoClock_Cancel(cancelled));
  EXPECT_FALSE(VoClock_Cancel(cancelled));
  SetTimer(hwnd, 7, 300, nullptr);
  Sleep(1000);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(VoClock_Now(), 2000u);
  EXPECT_TRUE(log.lines.empty());
  VoClock_Advance(0);  // an overdue timer fires once, then keeps its period from now
  EXPECT_EQ(log.lines, std::vector<std::string>{"timer 7 @2000"});
  VoClock_Advance(300);
  EXPECT_EQ(log.lines.back(), "timer 7 @2300");
  EXPECT_EQ(log.lines.size(), 2u);
}

struct Worker {
  HWND hwnd;
  HANDLE go;
};

DWORD SleepingPoster(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  for (int i = 1; i <= 3; ++i) {
    Sleep(100);
    PostMessageA(w->hwnd, WM_USER + 1, static_cast<WPARAM>(i), 0);
  }
  return 7;
}

TEST_F(ClockTest, AdvanceWakesSleepingThreadsAndDeliversTheirMessages) {
  Worker w{hwnd, nullptr};
  HANDLE t = CreateThread(nullptr, 0, SleepingPoster, &w, 0, nullptr);
  ASSERT_NE(t, nullptr);
  VoClock_Advance(250);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"msg 1 1 @1100", "msg 1 2 @1200"}));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  VoClock_Advance(50);
  EXPECT_EQ(log.lines.back(), "msg 1 3 @1300");
  EXPECT_EQ(WaitForSingleObject(t, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(CloseHandle(t));
  EXPECT_FALSE(CloseHandle(t));
}

// A scheduled function signals an event; a thread waiting on it posts a message.  The
// advance returns only after the message has been handled.
struct Chain {
  HWND hwnd;
  HANDLE ev;
};
DWORD WaitThenPost(LPVOID p) {
  auto* c = static_cast<Chain*>(p);
  if (WaitForSingleObject(c->ev, INFINITE) == WAIT_OBJECT_0) {
    Sleep(20);
    PostMessageA(c->hwnd, WM_USER + 2, 5, 0);
  }
  return 0;
}

TEST_F(ClockTest, AdvanceWaitsForWorkHandedToOtherThreads) {
  Chain c{hwnd, CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  HANDLE t = CreateThread(nullptr, 0, WaitThenPost, &c, 0, nullptr);
  VoClock_Schedule(300, [](void* ev) { SetEvent(static_cast<HANDLE>(ev)); }, c.ev);
  VoClock_Advance(299);
  EXPECT_TRUE(log.lines.empty());
  VoClock_Advance(21);
  EXPECT_EQ(log.lines, std::vector<std::string>{"msg 2 5 @1320"});
  EXPECT_EQ(WaitForSingleObject(t, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(t);
  CloseHandle(c.ev);
}

DWORD ReportOwnId(LPVOID p) {
  *static_cast<std::atomic<DWORD>*>(p) = GetCurrentThreadId();
  return 3;
}

// The id handed back is the one the thread itself sees, whether the thread is still running
// or has already ended when CreateThread returns; without an id asked for, the thread runs
// and ends alike.
TEST_F(ClockTest, CreateThreadHandsBackTheThreadsOwnId) {
  for (bool askId : {true, false}) {
    std::atomic<DWORD> seen{0};
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, ReportOwnId, &seen, 0, askId ? &id : nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0)) << askId;
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_NE(seen.load(), 0u);
    EXPECT_NE(seen.load(), GetCurrentThreadId());
    if (askId) {
      EXPECT_EQ(id, seen.load());
    }
    EXPECT_TRUE(CloseHandle(t));
  }
}

std::atomic<int> g_woken;
DWORD WaitAndCount(LPVOID ev) {
  if (WaitForSingleObject(static_cast<HANDLE>(ev), 5000) == WAIT_OBJECT_0) ++g_woken;
  return 0;
}

TEST_F(ClockTest, AutoResetWakesOneManualResetWakesAll) {
  for (BOOL manual : {FALSE, TRUE}) {
    g_woken = 0;
    HANDLE ev = CreateEventA(nullptr, manual, FALSE, nullptr);
    HANDLE a = CreateThread(nullptr, 0, WaitAndCount, ev, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, WaitAndCount, ev, 0, nullptr);
    VoClock_Advance(10);
    SetEvent(ev);
    VoClock_Advance(10);
    EXPECT_EQ(g_woken, manual ? 2 : 1) << "manual=" << manual;
    VoClock_Advance(5000);  // the other waiter times out
    HANDLE both[2] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(ev, 0), manual ? static_cast<DWORD>(WAIT_OBJECT_0) : static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(ev);
  }
}

TEST_F(ClockTest, OwnerWaitTimesOutInVirtualTime) {
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(ev, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(VoClock_Now(), 1300u);
  EXPECT_TRUE(ResetEvent(ev));
  EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x42)));
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x42), 0), WAIT_FAILED);
  CloseHandle(ev);
}

TEST_F(ClockTest, NamedEventsAreSharedWithinTheProcess) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "WDStatusEventTest");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "WDStatusEventTest");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "WDStatusEventTest");
  ASSERT_NE(c, nullptr);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(c, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  for (HANDLE h : {a, b, c}) CloseHandle(h);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "WDStatusEventTest"), nullptr);
}

TEST_F(ClockTest, UnnamedMutexIsRecursiveAndOwned) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(m);
}

struct SendCtx {
  HWND hwnd;
  LRESULT result = 0;
};
DWORD SendFromWorker(LPVOID p) {
  auto* s = static_cast<SendCtx*>(p);
  s->result = SendMessageA(s->hwnd, WM_USER + 3, 21, 0);
  return 0;
}

TEST_F(ClockTest, SendMessageFromAnotherThreadRunsOnTheWindowsThread) {
  SendCtx s{hwnd};
  HANDLE t = CreateThread(nullptr, 0, SendFromWorker, &s, 0, nullptr);
  VoClock_Advance(0);
  EXPECT_EQ(WaitForSingleObject(t, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(s.result, 42);
  EXPECT_EQ(log.lines, std::vector<std::string>{"msg 3 21 @1000"});
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 3, 4, 0), 8);  // same thread: direct call
  CloseHandle(t);
}

TEST_F(ClockTest, QueueFiltersQuitAndBeginthread) {
  PostMessageA(hwnd, WM_USER + 9, 1, 0);
  PostMessageA(nullptr, WM_USER + 8, 2, 0);
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 8, WM_USER + 8, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_TRUE(PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 9));
  EXPECT_EQ(DispatchMessageA(&m), 2);
  PostQuitMessage(3);
  EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));  // posted messages come before the quit
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 8));
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x99), WM_USER, 0, 0));

  static std::atomic<int> ran;
  ran = 0;
  uintptr_t h = _beginthread([](void*) { Sleep(10); ran = 1; }, 0, nullptr);
  EXPECT_NE(h, static_cast<uintptr_t>(-1));
  VoClock_Advance(10);
  EXPECT_EQ(ran, 1);
}

TEST_F(ClockTest, WakeHandlerAndTimeUntilNextTimer) {
  static std::atomic<int> wakes;
  wakes = 0;
  VoQueue_SetWakeHandler([](void*) { ++wakes; }, nullptr);
  EXPECT_EQ(VoQueue_MsUntilNextTimer(), INFINITE);
  SetTimer(hwnd, 1, 200, nullptr);
  PostMessageA(hwnd, WM_USER, 0, 0);
  EXPECT_GE(wakes, 2);
  EXPECT_EQ(VoQueue_MsUntilNextTimer(), 200u);
  VoQueue_SetWakeHandler(nullptr, nullptr);
  KillTimer(hwnd, 1);
}

// Whether the thread of this id is blocked in a futex wait (a mutex that is held): the kernel
// names the system call a thread is blocked in.
bool BlockedOnFutex(pid_t tid) {
  FILE* f = fopen(("/proc/self/task/" + std::to_string(tid) + "/syscall").c_str(), "r");
  if (!f) return false;
  long nr = -1;
  const bool blocked = fscanf(f, "%ld", &nr) == 1 && nr == SYS_futex;
  fclose(f);
  return blocked;
}

// Replacing the wake handler waits for a call of the old one that another thread is making:
// the handler's owner may be freed as soon as the replacement returns.  The running call
// holds until the replacement has either returned (the fault) or is blocked waiting for it.
TEST_F(ClockTest, ReplacingTheWakeHandlerWaitsForItsRunningCall) {
  static std::atomic<bool> entered, calling, replaced, done;
  static std::atomic<pid_t> replacerTid;
  entered = calling = replaced = done = false;
  replacerTid = 0;
  VoQueue_SetWakeHandler(
      [](void*) {
        if (entered.exchange(true)) return;
        while (!calling || (!replaced && !BlockedOnFutex(replacerTid))) std::this_thread::yield();
        done = true;
      },
      nullptr);
  std::thread poster([this] { PostMessageA(hwnd, WM_USER, 0, 0); });
  while (!entered) std::this_thread::yield();
  bool doneWhenReplaced = false;
  std::thread replacer([&] {
    replacerTid = static_cast<pid_t>(syscall(SYS_gettid));
    calling = true;
    VoQueue_SetWakeHandler(nullptr, nullptr);
    doneWhenReplaced = done;
    replaced = true;
  });
  poster.join();
  replacer.join();
  EXPECT_TRUE(doneWhenReplaced) << "the handler was replaced while a call of it was still running";
  MSG m;
  while (PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE)) {
  }
}

TEST_F(ClockTest, TimeFunctionsFollowTheVirtualClock) {
  EXPECT_EQ(GetTickCount(), 1000u);
  SYSTEMTIME a, b;
  GetSystemTime(&a);
  VoClock_Advance(61000);
  GetSystemTime(&b);
  FILETIME fa, fb;
  ASSERT_TRUE(SystemTimeToFileTime(&a, &fa));
  ASSERT_TRUE(SystemTimeToFileTime(&b, &fb));
  ULONGLONG va = (static_cast<ULONGLONG>(fa.dwHighDateTime) << 32) | fa.dwLowDateTime;
  ULONGLONG vb = (static_cast<ULONGLONG>(fb.dwHighDateTime) << 32) | fb.dwLowDateTime;
  EXPECT_EQ(vb - va, 61000ull * 10000);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&fb, &back));
  EXPECT_EQ(back.wMinute, b.wMinute);
  EXPECT_EQ(back.wMilliseconds, b.wMilliseconds);
}

}  // namespace
