// A program started as a whole process for an end-to-end test: its standard error is read
// back all the time it runs (by a thread of its own, so that the program never stops on a
// full pipe and a failure shows everything it wrote), its end and exit code waited for (both
// with a time limit of real time, since the program runs on the real clock).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Program {
 public:
  Program(const std::filesystem::path& exe, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::string> argStore{exe.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = env;
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    fd_ = fds[0];
    reader_ = std::thread([this] { Read(); });
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Sends a signal to the running program (as the desktop's session or a terminal does).
  void Signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }

  // Waits until a line of standard error contains the text (true) or the time is up or the
  // program has ended and all it wrote is read (false).
  bool WaitFor(const std::string& text, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      if (output_.find(text) != std::string::npos) return true;
      if (exited_ && eof_) return false;
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return false;
      changed_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(100)));
      Reap();
    }
  }
  // Waits for the end of the program; its exit code, or -1 when it did not end in time.  Once
  // it has ended, what it wrote last is read as well (for a short while, since a process it
  // started may hold its standard error open).
  int Wait(int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!exited_ && std::chrono::steady_clock::now() < end) {
      Reap();
      if (!exited_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!exited_) return -1;
    std::unique_lock<std::mutex> lock(m_);
    changed_.wait_for(lock, std::chrono::seconds(2), [this] { return eof_; });
    return status_;
  }
  // All the program has written to standard error so far.
  std::string Output() const {
    std::lock_guard<std::mutex> lock(m_);
    return output_;
  }

 private:
  void Reap() {
    int status = 0;
    if (pid_ > 0 && !exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      exited_ = true;
    }
  }
  // The reader thread: appends what arrives until the last writer has closed the pipe or the
  // test drops the program.
  void Read() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof(buf));
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard<std::mutex> lock(m_);
      if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
      } else {
        eof_ = true;
      }
      changed_.notify_all();
      if (eof_) return;
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::atomic<bool> exited_{false};
  int status_ = -1;
  std::atomic<bool> stop_{false};
  mutable std::mutex m_;
  std::condition_variable changed_;
  std::string output_;
  bool eof_ = false;  // guarded by m_
  std::thread reader_;
};

extern char** environ;

// The environment for a program under test: the test's own, without its runtime, state and
// test settings, with the given runtime directory (made, mode 0700) and state directory
// (made) and Qt's offscreen platform.  extra ("NAME=value") replaces the variable of that name.
inline std::vector<std::string> VoProgramEnvironment(const std::filesystem::path& run,
                                                     const std::filesystem::path& state,
                                                     const std::vector<std::string>& extra = {}) {
  namespace fs = std::filesystem;
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all);
  fs::create_directories(state);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("VOSIM_STATE_DIR=", 0) == 0 || v.rfind("VO_TEST=", 0) == 0)
      continue;
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || v.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
    if (!replaced) env.push_back(v);
  }
  // The first of two entries of a name is the one a program sees: extra's come first.
  env.insert(env.end(), extra.begin(), extra.end());
  env.push_back("XDG_RUNTIME_DIR=" + run.string());
  env.push_back("VOSIM_STATE_DIR=" + state.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  return env;
}
