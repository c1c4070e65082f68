// Starting programs: Windows command-line rules into an argument vector, no shell, programs
// only from the executable's directory; "open" only for http and https.  Every program
// started gets the open-file soft limit this process was started with (VoProcess_Spawn).
#include "internal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

extern char** environ;

namespace vo {
namespace {

struct ProcessObj : Object {
  ProcessObj() : Object(Kind::Process) {}
  bool Waitable() const override { return true; }
  bool TryTake(bool, long) override { return done; }
  pid_t pid = 0;
  bool done = false;
  DWORD code = STILL_ACTIVE;
};

struct Recorder {
  std::mutex m;
  VoStartRecorder fn = nullptr;
  void* ctx = nullptr;
};
Recorder& R() {
  static Recorder* r = KeptForUnload(new Recorder);
  return *r;
}

// The open-file soft limit the process was started with, once the program raised its own
// (VoProcess_RaiseFileLimit): what the programs it starts get back.
std::atomic<bool> g_limitRaised{false};
rlim_t g_startSoftLimit = 0;

// The steps of a start in the child, and what the child reports when one fails (a single
// write to a pipe: it arrives whole).
enum class SpawnStep : int { Descriptors, Folder, Exec };
struct SpawnFailure {
  int error;
  SpawnStep step;
};

// In the child of SpawnChild, between fork and exec: only system calls.  The handlers of
// this process are no longer run (the signals still blocked are taken at their defaults), then
// no signal is blocked; SIGPIPE and SIGCHLD at their defaults.  The error that stopped the
// start is written to report, with the step it stopped at.
[[noreturn]] void RunChild(const char* path, char* const argv[], char* const envp[], const char* cwd,
                           const int* fdMap, int pairs, bool restoreLimit, rlim_t softLimit, int report) {
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction sa;
    if (sigaction(sig, nullptr, &sa) != 0) continue;
    if (sig == SIGPIPE || sig == SIGCHLD || (sa.sa_handler != SIG_IGN && sa.sa_handler != SIG_DFL)) {
      sa.sa_handler = SIG_DFL;
      sa.sa_flags = 0;
      sigaction(sig, &sa, nullptr);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int e = 0;
  for (int i = 0; i < pairs && !e; ++i) {
    const int from = fdMap[2 * i], to = fdMap[2 * i + 1];
    if (from == to ? fcntl(to, F_SETFD, 0) != 0 : dup2(from, to) < 0) e = errno;
  }
  SpawnStep step = SpawnStep::Descriptors;
  if (!e && cwd) {
    step = SpawnStep::Folder;
    if (chdir(cwd) != 0) e = errno;
  }
  if (!e && restoreLimit) {
    rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && (rl.rlim_max == RLIM_INFINITY || softLimit <= rl.rlim_max)) {
      rl.rlim_cur = softLimit;
      setrlimit(RLIMIT_NOFILE, &rl);
    }
  }
  if (!e) {
    step = SpawnStep::Exec;
    execve(path, argv, envp);
    e = errno;
  }
  const SpawnFailure failure{e, step};
  while (write(report, &failure, sizeof failure) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// VoProcess_Spawn.  Forked, so that the child can set its own limit before the program runs.
// The system's error of a start that failed; *step (when given) the step it failed at.
int SpawnChild(pid_t* pid, const char* path, char* const argv[], char* const envp[], const char* cwd,
               const int* fdMap, int pairs, SpawnStep* step = nullptr) {
  if (!pid || !path || !argv || pairs < 0 || (pairs > 0 && !fdMap)) return EINVAL;
  // The error of a start that failed comes back on a pipe closed by the exec; its end in the
  // child lies above every descriptor number the child is given.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  int top = 2;
  for (int i = 0; i < pairs; ++i) top = std::max(top, fdMap[2 * i + 1]);
  if (report[1] <= top) {
    const int moved = fcntl(report[1], F_DUPFD_CLOEXEC, top + 1);
    const int e = errno;
    close(report[1]);
    if (moved < 0) {
      close(report[0]);
      return e;
    }
    report[1] = moved;
  }
  const bool restore = g_limitRaised.load(std::memory_order_acquire);
  const rlim_t soft = g_startSoftLimit;
  char* const* env = envp ? envp : environ;
  // No handler of this process runs in the child: every signal is blocked across the fork.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t child = fork();
  if (child == 0) RunChild(path, argv, env, cwd, fdMap, pairs, restore, soft, report[1]);
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return forkError;
  }
  SpawnFailure failure{};
  ssize_t n;
  while ((n = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof failure)) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (step) *step = failure.step;
    return failure.error ? failure.error : ECHILD;
  }
  *pid = child;
  return 0;
}

void MarkDone(const std::shared_ptr<ProcessObj>& p, DWORD code) {
  std::lock_guard<std::mutex> lk(ClockMutex());
  p->done = true;
  p->code = code;
  SignalLocked(p.get());
}

// Reap a child of ours and signal its process object.
void WatchChild(std::shared_ptr<ProcessObj> p) {
  std::thread([p] {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(p->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    DWORD code = 0;
    if (r == p->pid) code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 1;
    MarkDone(p, code);
  }).detach();
}

// Watch a process that is not our child until it ends.
void WatchOther(std::shared_ptr<ProcessObj> p) {
  std::thread([p] {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, p->pid, 0));
    if (fd >= 0) {
      pollfd pfd{fd, POLLIN, 0};
      while (poll(&pfd, 1, -1) < 0 && errno == EINTR) {
      }
      close(fd);
    } else {
      while (kill(p->pid, 0) == 0 || errno == EPERM) usleep(50000);
    }
    MarkDone(p, 0);
  }).detach();
}

bool IsExecutableFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program of a command line, found in the executable's directory only.  A bare or
// relative name is taken from there; an absolute path only when it lies inside it.
// Returns "" with the Windows error in *err.
std::string ResolveProgram(const std::string& name, DWORD* err) {
  std::string exeDir = ExeDir();
  std::string p = SlashPath(name.c_str());
  if (p.empty()) {
    *err = ERROR_FILE_NOT_FOUND;
    return "";
  }
  std::string path = p[0] == '/' ? p : exeDir + "/" + p;
  std::string resolved = NativePath(path.c_str());
  size_t slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  if (!IsExecutableFile(resolved) && base.find('.') == std::string::npos)
    resolved = NativePath((path + ".exe").c_str());
  if (!IsExecutableFile(resolved)) {
    *err = ERROR_FILE_NOT_FOUND;
    return "";
  }
  char realProg[PATH_MAX], realDir[PATH_MAX];
  if (!realpath(resolved.c_str(), realProg) || !realpath(exeDir.c_str(), realDir)) {
    *err = ERROR_FILE_NOT_FOUND;
    return "";
  }
  std::string rp = realProg, rd = realDir;
  if (rd != "/" && (rp.size() <= rd.size() || rp.compare(0, rd.size(), rd) != 0 || rp[rd.size()] != '/')) {
    *err = ERROR_PATH_NOT_FOUND;  // outside the program directory
    return "";
  }
  return resolved;
}

std::vector<std::string> Split(const char* cmd, bool* ok) {
  std::vector<std::string> out;
  *ok = cmd != nullptr;
  if (!cmd) return out;
  const char* s = cmd;
  while (*s == ' ' || *s == '\t') ++s;
  if (!*s) return out;
  // The program name: up to the closing quote, or up to a blank; no escapes.
  std::string arg;
  if (*s == '"') {
    ++s;
    while (*s && *s != '"') arg += *s++;
    if (*s == '"') ++s;
  } else {
    while (*s && *s != ' ' && *s != '\t') arg += *s++;
  }
  out.push_back(arg);
  for (;;) {
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) break;
    arg.clear();
    bool quoted = false;
    while (*s && (quoted || (*s != ' ' && *s != '\t'))) {
      if (*s == '\\') {
        size_t n = 0;
        while (*s == '\\') {
          ++n;
          ++s;
        }
        if (*s == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++s;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (*s == '"') {
        if (quoted && s[1] == '"') {  // "" inside quotes: a literal quote
          arg += '"';
          s += 2;
        } else {
          quoted = !quoted;
          ++s;
        }
      } else {
        arg += *s++;
      }
    }
    out.push_back(arg);
  }
  return out;
}

// Start a program (or hand it to the recorder).  Returns the process object or null with
// the Windows error set.
std::shared_ptr<ProcessObj> Start(const std::string& program, const std::vector<std::string>& args,
                                  const char* cwd, char** envp) {
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  VoStartRecorder rec;
  void* ctx;
  {
    std::lock_guard<std::mutex> lk(R().m);
    rec = R().fn;
    ctx = R().ctx;
  }
  auto p = std::make_shared<ProcessObj>();
  if (rec) {
    if (!rec(program.c_str(), argv.data(), static_cast<int>(args.size()), ctx)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    p->done = true;
    p->code = 0;
    return p;
  }
  // A program started with this process's environment gets its trace level too.
  std::vector<std::string> inherited;
  std::vector<char*> levelEnv;
  if (!envp && VoTrace_Level() != VO_TRACE_ALL) {
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "VO_DEBUG_LEVEL=", 15) != 0) inherited.emplace_back(*e);
    inherited.push_back("VO_DEBUG_LEVEL=" + std::to_string(VoTrace_Level()));
    for (std::string& e : inherited) levelEnv.push_back(e.data());
    levelEnv.push_back(nullptr);
    envp = levelEnv.data();
  }
  pid_t pid;
  SpawnStep step = SpawnStep::Descriptors;
  const int rc =
      SpawnChild(&pid, program.c_str(), const_cast<char* const*>(argv.data()), envp, cwd, nullptr, 0, &step);
  if (rc != 0) {
    // The one mapping of system errors: no free descriptor, no memory, a file that is no
    // program.  A working folder that is missing is a path not found, as one that is no
    // folder is (the program itself was found).
    SetLastError(step == SpawnStep::Folder && rc == ENOENT ? ERROR_PATH_NOT_FOUND : VoError_FromErrno(rc));
    return nullptr;
  }
  p->pid = pid;
  WatchChild(p);
  return p;
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C BOOL VoProcess_RaiseFileLimit(void) {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return FALSE;
  if (!g_limitRaised.load(std::memory_order_acquire)) {
    g_startSoftLimit = rl.rlim_cur;
    g_limitRaised.store(true, std::memory_order_release);
  }
  if (rl.rlim_cur == rl.rlim_max) return TRUE;
  rl.rlim_cur = rl.rlim_max;
  return setrlimit(RLIMIT_NOFILE, &rl) == 0;
}

VO_EXTERN_C int VoProcess_Spawn(pid_t* pid, LPCSTR path, char* const argv[], char* const envp[], LPCSTR cwd,
                                const int* fdMap, int pairs) {
  return SpawnChild(pid, path, argv, envp, cwd, fdMap, pairs);
}

VO_EXTERN_C void VoProcess_SetRecorder(VoStartRecorder recorder, void* ctx) {
  std::lock_guard<std::mutex> lk(R().m);
  R().fn = recorder;
  R().ctx = ctx;
}

VO_EXTERN_C int VoProcess_SplitCommandLine(LPCSTR cmdLine, char* buffer, size_t bufferSize, char** argv, int max) {
  bool ok;
  std::vector<std::string> args = Split(cmdLine, &ok);
  if (!ok || max < 0 || (max > 0 && (!argv || !buffer))) return -1;
  size_t off = 0;
  int n = static_cast<int>(args.size());
  for (int i = 0; i < n && i < max; ++i) {
    size_t need = args[static_cast<size_t>(i)].size() + 1;
    if (off + need > bufferSize) return -1;
    memcpy(buffer + off, args[static_cast<size_t>(i)].c_str(), need);
    argv[i] = buffer + off;
    off += need;
  }
  return n;
}

// A start that fails sets the error as the file calls map the system's (VoError_FromErrno):
// ERROR_TOO_MANY_OPEN_FILES with no free descriptor, ERROR_BAD_FORMAT for a file that is no
// program, ERROR_PATH_NOT_FOUND for a working folder of CreateProcessA that is missing or no
// folder.  WinExec answers with its own codes: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, 0
// when the system is out of memory or resources, otherwise ERROR_BAD_FORMAT.
VO_EXTERN_C UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  bool ok;
  std::vector<std::string> args = Split(lpCmdLine, &ok);
  if (!ok || args.empty() || args[0].empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return ERROR_FILE_NOT_FOUND;
  }
  DWORD err = 0;
  std::string program = ResolveProgram(args[0], &err);
  if (program.empty()) {
    SetLastError(err);
    return err;
  }
  auto p = Start(program, args, nullptr, nullptr);
  if (!p) {
    // Its own answers: 0 when the system is out of memory or resources, else the program
    // was not found or could not be run.
    switch (const DWORD e = GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND: return e;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_TOO_MANY_OPEN_FILES: return 0;
      default: return ERROR_BAD_FORMAT;
    }
  }
  return 33;
}

VO_EXTERN_C BOOL CreateProcessA(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                LPVOID env, LPCSTR cwd, LPSTARTUPINFOA, LPPROCESS_INFORMATION pi) {
  bool ok = true;
  std::vector<std::string> args;
  if (cmd) args = Split(cmd, &ok);
  if (app && args.empty()) args.push_back(app);
  if (!ok || args.empty() || (!app && args[0].empty())) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  DWORD err = 0;
  std::string program = ResolveProgram(app ? app : args[0], &err);
  if (program.empty()) {
    SetLastError(err);
    return FALSE;
  }
  std::vector<std::string> envStore;
  std::vector<char*> envp;
  if (env) {
    for (const char* e = static_cast<const char*>(env); *e; e += strlen(e) + 1) envStore.push_back(e);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::string dir = cwd ? NativePath(cwd) : "";
  auto p = Start(program, args, cwd ? dir.c_str() : nullptr, env ? envp.data() : nullptr);
  if (!p) return FALSE;
  if (pi) {
    pi->hProcess = AddHandle(p);
    pi->hThread = AddHandle(p);
    pi->dwProcessId = static_cast<DWORD>(p->pid);
    pi->dwThreadId = static_cast<DWORD>(p->pid);
  }
  return TRUE;
}

VO_EXTERN_C BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD code) {
  if (hProcess == GetCurrentProcess() && code) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = GetAs<ProcessObj>(hProcess, Kind::Process);
  if (!p || !code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(ClockMutex());
  *code = p->done ? p->code : STILL_ACTIVE;
  return TRUE;
}

VO_EXTERN_C HANDLE OpenProcess(DWORD, BOOL, DWORD pid) {
  if (pid == 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<ProcessObj>();
  p->pid = static_cast<pid_t>(pid);
  WatchOther(p);
  return AddHandle(p);
}

VO_EXTERN_C BOOL TerminateProcess(HANDLE hProcess, UINT) {
  auto p = GetAs<ProcessObj>(hProcess, Kind::Process);
  if (!p || p->pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (kill(p->pid, SIGKILL) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

VO_EXTERN_C HINSTANCE ShellExecuteA(HWND, LPCSTR op, LPCSTR file, LPCSTR params, LPCSTR, INT) {
  auto fail = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (op && *op && !IEquals(op, "open")) return fail(31);  // SE_ERR_NOASSOC
  if (!file) return fail(2);                               // SE_ERR_FNF
  std::string url = file;
  std::string lower = ToLowerAscii(url.substr(0, 8));
  bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  bool clean = true;
  for (unsigned char c : url) clean = clean && c > 0x20 && c != 0x7F;
  if (!web || !clean || (params && *params)) return fail(2);
  VoStartRecorder rec;
  void* ctx;
  {
    std::lock_guard<std::mutex> lk(R().m);
    rec = R().fn;
    ctx = R().ctx;
  }
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  if (rec) return rec(url.c_str(), argv, 2, ctx) ? fail(42) : fail(5);
  // The desktop's opener lives in a system directory, never found through PATH.
  std::string opener;
  for (const char* d : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open", "/bin/xdg-open"})
    if (IsExecutableFile(d)) {
      opener = d;
      break;
    }
  if (opener.empty()) return fail(31);
  auto p = Start(opener, {"xdg-open", url}, nullptr, nullptr);
  return p ? fail(42) : fail(5);
}
