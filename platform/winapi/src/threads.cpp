// Threads made ahead (VoThreads_MakeAhead, VoThreads_Start).
//
// A thread made ahead waits on a record of its own until a starter hands it its work, or its
// time is up.  The starter takes the record out of the list under the lock, so a record is
// either given work or ends by itself, never both.  The state is freed only by an unload of
// the library, which happens only once no other thread is left (so none waits on it).
#include "internal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vo {
namespace {

struct Waiting {
  pthread_t thread{};
  std::condition_variable cv;
  void* (*fn)(void*) = nullptr;
  void* arg = nullptr;
  bool given = false;
  std::chrono::steady_clock::time_point until;
};

struct AheadState {
  std::mutex m;
  std::vector<Waiting*> waiting;  // oldest first
};

AheadState& A() {
  static AheadState* s = KeptForUnload(new AheadState);
  return *s;
}

void* WaitForWork(void* p) {
  auto* w = static_cast<Waiting*>(p);
  AheadState& a = A();
  std::unique_lock<std::mutex> lk(a.m);
  if (!w->cv.wait_until(lk, w->until, [w] { return w->given; })) {
    // Not taken in time: nobody will join this thread.
    a.waiting.erase(std::remove(a.waiting.begin(), a.waiting.end(), w), a.waiting.end());
    lk.unlock();
    delete w;
    pthread_detach(pthread_self());
    return nullptr;
  }
  void* (*fn)(void*) = w->fn;
  void* arg = w->arg;
  lk.unlock();
  delete w;
  return fn(arg);
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C void VoThreads_MakeAhead(int count, DWORD lifetimeMs) {
  AheadState& a = A();
  for (int i = 0; i < count; ++i) {
    auto* w = new Waiting;
    w->until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs);
    // Listed before the thread runs, under the lock: the thread finds itself there.
    std::lock_guard<std::mutex> lk(a.m);
    if (a.waiting.size() >= VO_THREADS_AHEAD_MAX || pthread_create(&w->thread, nullptr, &WaitForWork, w) != 0) {
      delete w;
      return;
    }
    a.waiting.push_back(w);
  }
}

VO_EXTERN_C int VoThreads_Start(pthread_t* thread, BOOL detached, size_t stackBytes, void* (*fn)(void*), void* arg) {
  AheadState& a = A();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  size_t defaultStack = 0;
  pthread_attr_getstacksize(&attr, &defaultStack);
  if (stackBytes <= defaultStack) {
    // Threads made ahead have the default stack.
    std::lock_guard<std::mutex> lk(a.m);
    if (!a.waiting.empty()) {
      Waiting* w = a.waiting.front();
      a.waiting.erase(a.waiting.begin());
      w->fn = fn;
      w->arg = arg;
      w->given = true;
      const pthread_t t = w->thread;
      w->cv.notify_one();
      // w belongs to its thread from here on.
      if (thread) *thread = t;
      if (detached) pthread_detach(t);
      pthread_attr_destroy(&attr);
      return 0;
    }
  } else {
    pthread_attr_setstacksize(&attr, stackBytes);
  }
  if (detached) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t t;
  const int rc = pthread_create(&t, &attr, fn, arg);
  pthread_attr_destroy(&attr);
  if (rc == 0 && thread) *thread = t;
  return rc;
}

VO_EXTERN_C int VoThreads_Waiting(void) {
  AheadState& a = A();
  std::lock_guard<std::mutex> lk(a.m);
  return static_cast<int>(a.waiting.size());
}
