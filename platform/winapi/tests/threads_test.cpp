// Threads made ahead: taken by the threads a program starts, and ended when not taken.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "winapi_ext.h"

namespace {

int TaskCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// Polls cond for up to five seconds.
template <class F>
bool Eventually(F cond) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void* PlusOne(void* p) { return static_cast<char*>(p) + 1; }

void* Signal(void* p) {
  static_cast<std::promise<std::thread::id>*>(p)->set_value(std::this_thread::get_id());
  return nullptr;
}

TEST(ThreadsAhead, StartTakesAThreadMadeAheadJoinableOrDetachedThenMakesItsOwn) {
  ASSERT_EQ(VoThreads_Waiting(), 0);
  VoThreads_MakeAhead(2, 60000);
  EXPECT_EQ(VoThreads_Waiting(), 2);

  char base[2] = {};
  pthread_t t;
  void* result = nullptr;
  // A stack larger than the default: a thread of its own, the ones made ahead keep waiting.
  ASSERT_EQ(VoThreads_Start(&t, FALSE, 64u << 20, &PlusOne, base), 0);
  EXPECT_EQ(VoThreads_Waiting(), 2);
  ASSERT_EQ(pthread_join(t, &result), 0);
  EXPECT_EQ(result, base + 1);

  ASSERT_EQ(VoThreads_Start(&t, FALSE, 0, &PlusOne, base), 0);
  EXPECT_EQ(VoThreads_Waiting(), 1);
  result = nullptr;
  ASSERT_EQ(pthread_join(t, &result), 0);  // joinable, as the caller asked
  EXPECT_EQ(result, base + 1);

  // Detached ones, the second with none left waiting: a thread of its own.
  for (int expectWaiting : {0, 0}) {
    std::promise<std::thread::id> ran;
    ASSERT_EQ(VoThreads_Start(nullptr, TRUE, 0, &Signal, &ran), 0);
    EXPECT_EQ(VoThreads_Waiting(), expectWaiting);
    auto f = ran.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(f.get(), std::this_thread::get_id());
  }
}

TEST(ThreadsAhead, ThreadsNotTakenEndInTimeAndAtMostEightWait) {
  ASSERT_TRUE(Eventually([] { return VoThreads_Waiting() == 0; }));
  // Threads of the test before may still be on their way out, so the count is at most this
  // again once the threads made here have gone.
  const int before = TaskCount();
  VoThreads_MakeAhead(20, 60000);
  EXPECT_EQ(VoThreads_Waiting(), VO_THREADS_AHEAD_MAX);
  // Taken by detached work that ends at once: the threads go.
  for (int i = 0; i < VO_THREADS_AHEAD_MAX; ++i) ASSERT_EQ(VoThreads_Start(nullptr, TRUE, 0, &PlusOne, nullptr), 0);
  EXPECT_EQ(VoThreads_Waiting(), 0);
  EXPECT_TRUE(Eventually([&] { return TaskCount() <= before; }));

  VoThreads_MakeAhead(3, 30);
  EXPECT_TRUE(Eventually([] { return VoThreads_Waiting() == 0; }));
  EXPECT_TRUE(Eventually([&] { return TaskCount() <= before; }));  // ended, not left waiting
  pthread_t t;
  char base[2] = {};
  ASSERT_EQ(VoThreads_Start(&t, FALSE, 0, &PlusOne, base), 0);
  void* result = nullptr;
  ASSERT_EQ(pthread_join(t, &result), 0);
  EXPECT_EQ(result, base + 1);
}

}  // namespace
