// A program started as a whole process for an end-to-end test: its standard error is read
// back, its end and exit code waited for (both with a time limit of real time, since the
// program runs on the real clock).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class Program {
 public:
  Program(const std::filesystem::path& exe, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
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
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Sends a signal to the running program (as the desktop's session or a terminal does).
  void Signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }

  // Reads standard error until a line contains the text (true) or the time is up or the
  // program has ended (false).
  bool WaitFor(const std::string& text, int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (output_.find(text) != std::string::npos) return true;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof(buf));
        if (n > 0) output_.append(buf, static_cast<size_t>(n));
        else if (n == 0 && exited_) break;
      }
      if (!exited_) Reap(false);
    }
    return output_.find(text) != std::string::npos;
  }
  // Waits for the end of the program; its exit code, or -1 when it did not end in time.
  int Wait(int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!exited_ && std::chrono::steady_clock::now() < end) {
      WaitFor("\x01never", 100);
    }
    return exited_ ? status_ : -1;
  }
  const std::string& Output() const { return output_; }

 private:
  void Reap(bool block) {
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string output_;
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
  env.push_back("XDG_RUNTIME_DIR=" + run.string());
  env.push_back("VOSIM_STATE_DIR=" + state.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}
