// The end of a program: the threads Qt started have left the process before Qt's own end
// runs.  Qt releases its record of a thread as the thread's very last step, and it deletes
// the thread key that step needs when the process ends; Qt's wait for a thread it ends
// returns before that step, so a thread still on its way out at Qt's end would keep its
// record for good (the leak checker found one now and then on a loaded machine).
//
// The test runs itself again as a program (VoQtMain, Qt's offscreen platform) whose thread is
// slow to leave: after its work, and so after Qt's wait for it has returned, it lingers on its
// way out, as a thread does that loses the processor on a loaded machine.  An exit handler of
// the program's, which runs after the view's own and just before Qt's end, tells whether the
// thread is still there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "VoProgram.h"
#include "VoQtView.h"

namespace {

// Well above the moments the program needs from Qt's wait to its exit handlers, well below
// the time the view gives Qt's threads to leave.
constexpr auto kLinger = std::chrono::milliseconds(400);

std::atomic<pid_t> g_slowThread{0};

struct Linger {
  ~Linger() { std::this_thread::sleep_for(kLinger); }
};

class SlowToLeave : public QThread {
 protected:
  void run() override {
    g_slowThread = static_cast<pid_t>(syscall(SYS_gettid));
    // Destroyed on the thread's way out, after Qt has finished with it.
    thread_local Linger linger;
    (void)&linger;
  }
};

// Registered before the view's exit handlers, so it runs after them; Qt's own end comes after.
void AtQtsEnd() {
  const pid_t tid = g_slowThread;
  struct stat st;
  if (tid > 0 && stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0) {
    fputs("exit test: a thread of Qt's was still on its way out when Qt's end came\n", stderr);
    fflush(stderr);
    _exit(3);
  }
  fputs("exit test: every thread of Qt's had left\n", stderr);
}

int SlowThreadProgram(int argc, char** argv) {
  std::atexit(AtQtsEnd);
  return VoQtMain(argc, argv, [] {
    SlowToLeave t;
    t.start();
    t.wait();
    return 0;
  });
}

TEST(QtExit, QtsThreadsHaveLeftBeforeQtsOwnEnd) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(*e);
  env.push_back("VO_QT_EXIT_TEST_PROGRAM=1");
  env.push_back("QT_QPA_PLATFORM=offscreen");
  Program p(std::filesystem::canonical("/proc/self/exe"), {}, env);
  ASSERT_TRUE(p.Started());
  EXPECT_EQ(p.Wait(30000), 0) << p.Output();
  EXPECT_NE(p.Output().find("every thread of Qt's had left"), std::string::npos) << p.Output();
}

}  // namespace

int main(int argc, char** argv) {
  if (getenv("VO_QT_EXIT_TEST_PROGRAM")) return SlowThreadProgram(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
