// The media server beside the simulated driver.  The library keeps the friendly name and the
// folder it was given, starts "VoMediaServer.exe" of its own folder as a child process (no
// shell: an argument vector), waits until the server reports that it serves or failed, and
// stops it with SIGTERM.  The server itself marks its service running and stopped in the
// service store; the library sets the start type there, and marks the service stopped for a
// server that could not (killed, or its own write refused).
//
// A thread of each server waits for its end (its pidfd, polled) and reaps it; the world's
// lock is never held while the library waits for the server (its answer at the start, the
// grace it is given to stop), so the world's clock jobs go on meanwhile.
//
// A stop the store could not record is owed: the store says "running" while no server lives.
// One check records it (RecordOwedStop), at the server's end, at every media call, on a
// back-off that grows from 2 s to about a minute while the store refuses, at the reset and
// when the library is loaded again.
#include "mediaserver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "winapi_ext.h"

extern char** environ;

namespace vosim {

// A server this library started, and the thread that waits for its end.
struct MediaChild {
  pid_t pid = -1;
  // The name it was started with.
  std::string name;
  std::mutex m;
  std::condition_variable cv;
  bool ended = false;  // reaped (under m, so that a signal never reaches a reused pid)
  std::thread watch;

  explicit MediaChild(pid_t p) : pid(p) {}
  ~MediaChild() {
    if (watch.joinable()) watch.join();
  }
  bool Ended() {
    std::lock_guard<std::mutex> g(m);
    return ended;
  }
  void Signal(int sig) {
    std::lock_guard<std::mutex> g(m);
    if (!ended) kill(pid, sig);
  }
  // The folder it shares, at its path now: its working folder, which is the shared folder
  // itself (renamed or moved while it runs, it is shared there).  Empty once it has ended, and
  // when the folder has been removed.
  std::string Folder() {
    std::lock_guard<std::mutex> g(m);
    if (ended) return "";
    const std::string cwd = "/proc/" + std::to_string(pid) + "/cwd";
    char buf[PATH_MAX];
    const ssize_t n = readlink(cwd.c_str(), buf, sizeof buf);
    struct stat st;
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf) || buf[0] != '/' || stat(cwd.c_str(), &st) != 0 ||
        st.st_nlink == 0)
      return "";
    return std::string(buf, static_cast<size_t>(n));
  }
};

namespace {

using WorldLock = std::unique_lock<std::recursive_mutex>;

// One start, stop or move of the server at a time; taken before the world's lock.
std::mutex g_mediaCalls;

std::string LibraryDir() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&MediaServiceName), &info) || !info.dli_fname) return "";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Why the store refused a write: its error code (as GetLastError gives it) and the cause in
// words.
struct StoreRefusal {
  DWORD code = 0;
  std::string why;
};

bool Printable(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// The service's state written to the service store; false with the store's refusal (its
// error code and cause in words) when the store refused it.  The library's only write of a
// service state.
bool StoreServiceState(const std::string& service, DWORD state, DWORD startType, StoreRefusal* refusal) {
  char why[512] = "";
  if (VoService_Set(service.c_str(), state, startType, why, sizeof why)) return true;
  refusal->code = GetLastError();
  refusal->why = why[0] ? why : "the store refused it";
  return false;
}

// The answer of a start the store refused: the store has no room, or another cause (told in
// the system log).
int StartRefusal(DWORD code) {
  return code == ERROR_DISK_FULL || code == ERROR_NOT_ENOUGH_QUOTA ? VOWL_ERROR_STORE_FULL : 0;
}

// The thread of a server: waits for its end on its pidfd (or, without one, in waitid without
// reaping), reaps it and hands the rest to the world's clock.
void Watch(World& w, MediaChild& c, uint32_t generation);

void StartWatch(World& w, MediaChild& c, uint32_t generation) {
  c.watch = std::thread([&w, &c, generation] { Watch(w, c, generation); });
}

// The folder a path leads to (links resolved); the path itself when it cannot be resolved.
std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// The text of a buffer of `size` bytes up to its NUL; false when it has none.
bool Terminated(const char* buf, size_t size, std::string& out) {
  if (!buf) return false;
  const size_t n = strnlen(buf, size);
  if (n == size) return false;
  out.assign(buf, n);
  return true;
}

bool ServiceKnown(const std::string& name) {
  SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!m) return false;
  SC_HANDLE s = OpenServiceA(m, name.c_str(), SERVICE_QUERY_STATUS);
  if (s) CloseServiceHandle(s);
  CloseServiceHandle(m);
  return s != nullptr;
}

// The service's current state in the service store; 0 when it cannot be asked.
DWORD ServiceState(const std::string& name) {
  SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!m) return 0;
  DWORD state = 0;
  if (SC_HANDLE s = OpenServiceA(m, name.c_str(), SERVICE_QUERY_STATUS)) {
    SERVICE_STATUS st{};
    if (QueryServiceStatus(s, &st)) state = st.dwCurrentState;
    CloseServiceHandle(s);
  }
  CloseServiceHandle(m);
  return state;
}

// The server named by its state file ("Pid=") still runs (a process of that name that has not
// ended).
bool ServerProcessLives() {
  std::string text;
  if (FILE* f = fopen((StateDir() + "/VoMediaServer.state").c_str(), "re")) {
    char buf[4096];
    const size_t n = fread(buf, 1, sizeof buf, f);
    text.assign(buf, n);
    fclose(f);
  }
  const size_t at = text.find("Pid=");
  const long pid = at == std::string::npos ? 0 : strtol(text.c_str() + at + 4, nullptr, 10);
  if (pid <= 0) return false;
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!f) return false;
  char buf[512];
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char* close = strrchr(buf, ')');
  return strstr(buf, "(VoMediaServer") && close && close[1] == ' ' && close[2] != 'Z' && close[2] != 'X';
}

// A server lives: the one this library started until it has ended; without one, the server
// that the state file names.
bool ServerLives(World& w) {
  if (w.media.child) return !w.media.child->Ended();
  return ServerProcessLives();
}

// The service store says that the server runs while none does: a stop it could not record.
bool StopOwed(World& w, const std::string& service) {
  const DWORD state = ServiceState(service);
  return (state == SERVICE_RUNNING || state == SERVICE_START_PENDING) && !ServerLives(w);
}

void ArmRecordRetry(World& w);

// Records an owed stop when the store takes it: true when none is owed afterwards.  While the
// store refuses, *cause is its refusal, the failure is said once and a later try is armed.
bool RecordOwedStop(World& w, StoreRefusal* cause = nullptr) {
  const std::string service = MediaServiceName();
  StoreRefusal why;
  if (!StopOwed(w, service) || StoreServiceState(service, SERVICE_STOPPED, SERVICE_NO_CHANGE, &why)) {
    if (w.media.owedSaid) w.Log("(media server: the stop is recorded)");
    w.media.owedSaid = false;
    w.media.recordRetryMs = 0;
    return true;
  }
  if (cause) *cause = why;
  if (!w.media.owedSaid)
    w.SetError("media server: the service " + service + " cannot be marked stopped in the service store (" +
               why.why + "); it is recorded when the store takes it");
  w.media.owedSaid = true;
  ArmRecordRetry(w);
  return false;
}

void ArmRecordRetry(World& w) {
  if (w.media.retryArmed) return;
  w.media.retryArmed = true;
  w.media.recordRetryMs = w.media.recordRetryMs ? std::min<uint64_t>(w.media.recordRetryMs * 2, 64000) : 2000;
  World* world = &w;
  const uint32_t generation = w.media.generation;
  w.Schedule(static_cast<uint32_t>(w.media.recordRetryMs), [world, generation] {
    std::lock_guard<std::recursive_mutex> g(world->mu);
    if (world->media.generation != generation) return;  // a reset came in between
    world->media.retryArmed = false;
    RecordOwedStop(*world);
  });
}

// The server's state file made true once the server has ended: a file that still says a
// server of that process runs (a server killed, which wrote nothing at its end) says it has
// stopped, every other line kept.  Nothing is written when the file names another server or
// says so already, or cannot be read now.
void MarkStateStopped(pid_t pid) {
  std::string dir;
  if (!VoStateDir(&dir)) return;
  const std::string path = dir + "/VoMediaServer.state";
  VoStoreLock lock(dir);
  std::string text;
  if (VoStore_ReadText(path, 64u << 10, &text) != VOSTORE_READ) return;
  std::string out;
  bool ours = false, running = false;
  VoForEachLine(text, [&](const std::string& line, int, size_t, size_t) {
    if (line == "Pid=" + std::to_string(pid)) ours = true;
    if (line == "State=running") {
      running = true;
      out += "State=stopped\n";
    } else if (line.rfind("Port=", 0) == 0) {
      out += "Port=0\n";
    } else {
      out += line + "\n";
    }
  });
  if (ours && running) VoFile_WriteWhole(path, out, 0600, VOFILE_FORCE_MODE);
}

void Watch(World& w, MediaChild& c, uint32_t generation) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, c.pid, 0));
  if (pidfd >= 0) {
    pollfd p = {pidfd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    close(pidfd);
  } else {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(c.pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
  }
  {
    std::lock_guard<std::mutex> g(c.m);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    MarkStateStopped(c.pid);
    c.ended = true;
  }
  c.cv.notify_all();
  // The rest on the world's clock: a server that ended by itself or was ended from outside
  // is marked stopped.
  World* world = &w;
  w.Schedule(0, [world, generation] {
    std::lock_guard<std::recursive_mutex> g(world->mu);
    World& w = *world;
    if (w.media.generation != generation || !w.media.child || !w.media.child->Ended()) return;
    w.Log("(media server ended)");
    w.media.child.reset();
    w.media.port = 0;
    RecordOwedStop(w);
  });
}

// Waits up to ms (without end when ms < 0) for the server's end, with the world's lock let go
// meanwhile; true when it has ended.
bool WaitForEnd(WorldLock& lock, const std::shared_ptr<MediaChild>& c, int ms) {
  lock.unlock();
  bool ended;
  {
    std::unique_lock<std::mutex> g(c->m);
    if (ms < 0) {
      c->cv.wait(g, [&] { return c->ended; });
      ended = true;
    } else {
      ended = c->cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return c->ended; });
    }
  }
  lock.lock();
  return ended;
}

// Ends the server: SIGTERM, up to 3 s for it to leave, then SIGKILL; then its stop recorded.
// False when the store could not record it (owed, *cause its refusal).
bool EndChild(World& w, WorldLock& lock, StoreRefusal* cause = nullptr) {
  if (const std::shared_ptr<MediaChild> c = w.media.child) {
    c->Signal(SIGTERM);
    if (!WaitForEnd(lock, c, 3000)) {
      c->Signal(SIGKILL);
      WaitForEnd(lock, c, -1);
    }
    if (w.media.child == c) {
      w.media.child.reset();
      w.media.port = 0;
    }
  }
  return RecordOwedStop(w, cause);
}

int Spawn(World& w, WorldLock& lock) {
  const std::string program = MediaServerProgram();
  if (program.empty()) {
    w.SetError("media server: VoMediaServer.exe is not installed beside the library");
    return 0;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    w.SetError(std::string("media server: cannot start (") + strerror(errno) + ")");
    return 0;
  }
  // The server reports on descriptor 3 of its own.
  const int given[] = {fds[1], 3};
  const std::string service = MediaServiceName();
  std::vector<std::string> args = {program, "--service", service, "--name", w.media.friendlyName,
                                   "--folder", w.media.folder, "--ready-fd", "3"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The server follows the program's trace level (see VoTraceA).
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "VO_DEBUG_LEVEL=", 15) != 0) env.emplace_back(*e);
  if (VoTrace_Level() != VO_TRACE_ALL) env.push_back("VO_DEBUG_LEVEL=" + std::to_string(VoTrace_Level()));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int err = VoProcess_Spawn(&pid, program.c_str(), argv.data(), envp.data(), nullptr, given, 1);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    w.SetError(std::string("media server: cannot start (") + strerror(err) + ")");
    return 0;
  }
  const auto child = std::make_shared<MediaChild>(pid);
  child->name = w.media.friendlyName;
  StartWatch(w, *child, w.media.generation);
  w.media.child = child;
  // The answer, without the world's lock: "ok PORT" once it serves, "nostore ERRNO ..." when
  // its state could not be recorded, "error ..." when it gave up (at most 5 s).
  std::string answer;
  lock.unlock();
  char buf[128];
  for (int waited = 0; waited < 5000 && answer.find('\n') == std::string::npos;) {
    pollfd p = {fds[0], POLLIN, 0};
    const int r = poll(&p, 1, 100);
    if (r < 0 && errno != EINTR) break;
    if (r == 0) {
      waited += 100;
      continue;
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    answer.append(buf, (size_t)n);
  }
  close(fds[0]);
  lock.lock();
  if (w.media.child != child) return 0;  // a reset ended it meanwhile
  if (answer.compare(0, 3, "ok ") != 0) {
    EndChild(w, lock);
    const std::string line = answer.substr(0, answer.find('\n'));
    w.SetError("media server: did not start (" + line + ")");
    if (line.compare(0, 8, "nostore ") == 0) return StartRefusal(static_cast<DWORD>(strtoul(line.c_str() + 8, nullptr, 10)));
    return 0;
  }
  w.media.port = atoi(answer.c_str() + 3);
  w.Log(Fmt("(media server %d serves on port %d)", (int)pid, w.media.port));
  return VOWL_ERROR_SUCCESS;
}

// A start: refused with the store's cause while a stop it could not record is still owed (a
// server started then would run with nothing recorded).
int StartLocked(World& w, WorldLock& lock) {
  StoreRefusal cause;
  if (!RecordOwedStop(w, &cause)) {
    w.SetError("media server: not started, the service store cannot be written (" + cause.why + ")");
    return StartRefusal(cause.code);
  }
  const std::string service = MediaServiceName();
  if (!ServiceKnown(service)) {
    w.SetError("media server: the service " + service + " is not installed");
    return 0;
  }
  if (w.media.friendlyName.empty() || w.media.folder.empty()) {
    w.SetError("media server: no friendly name or folder set");
    return 0;
  }
  return Spawn(w, lock);
}

// A start that failed is said on standard error whatever the trace level (the box that tells
// the user points there): its cause, once.  At a level that writes failures, SetError has.
int ToldStart(World& w, int result) {
  if (result != VOWL_ERROR_SUCCESS && VoTrace_Level() < 1 && !w.lastError.empty())
    Debug(w.lastError, -1);
  return result;
}

// A server that has ended is let go (its thread joined).
void ForgetEnded(World& w) {
  if (w.media.child && w.media.child->Ended()) {
    w.media.child.reset();
    w.media.port = 0;
  }
}

}  // namespace

std::string MediaServiceName() {
  char name[256] = {};
  const std::string ini = LibraryDir() + "VoMediaServer.ini";
  GetPrivateProfileStringA("Service", "ServiceName", "VoMediaServer", name, sizeof name, ini.c_str());
  return name[0] && Printable(name) ? std::string(name) : std::string("VoMediaServer");
}

std::string MediaServerProgram() {
  const std::string path = LibraryDir() + "VoMediaServer.exe";
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0 ? path : "";
}

void MediaServerInstall(World& w) {
  if (MediaServerProgram().empty()) return;
  const std::string name = MediaServiceName();
  if (!ServiceKnown(name)) {
    StoreRefusal cause;
    StoreServiceState(name, SERVICE_STOPPED, SERVICE_DEMAND_START, &cause);
    return;
  }
  // The server runs as a child of a loaded library and ends with it: a stop that an earlier
  // run could not record is recorded now.
  RecordOwedStop(w);
}

int MediaSetFriendlyName(World& w, const char* name64) {
  std::string name;
  if (!Terminated(name64, 64, name) || name.empty() || !Printable(name)) return 0;
  w.media.friendlyName = name;
  return VOWL_ERROR_SUCCESS;
}

int MediaSetFolder(World& w, const char* folder256) {
  std::string folder;
  struct stat st;
  if (!Terminated(folder256, 256, folder) || folder.empty() || folder[0] != '/' ||
      stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return 0;
  std::lock_guard<std::mutex> calls(g_mediaCalls);
  WorldLock lock(w.mu);
  w.media.folder = folder;
  ForgetEnded(w);
  if (!w.media.child) return VOWL_ERROR_SUCCESS;
  // A server that already shares this folder under this name goes on serving (its readers
  // keep their transfers); another folder or a new name restarts it with them.
  if (w.media.child->Folder() == Resolved(folder) && w.media.child->name == w.media.friendlyName)
    return VOWL_ERROR_SUCCESS;
  EndChild(w, lock);  // the server moves to the new folder
  w.lastError.clear();
  return ToldStart(w, StartLocked(w, lock));
}

int MediaStart(World& w) {
  std::lock_guard<std::mutex> calls(g_mediaCalls);
  WorldLock lock(w.mu);
  ForgetEnded(w);
  if (w.media.child) return VOWL_ERROR_SUCCESS;
  w.lastError.clear();
  return ToldStart(w, StartLocked(w, lock));
}

// The server ends; a stop the service store cannot record is answered as such
// (VOWL_ERROR_NOT_STORED: carried out, not stored) and recorded as soon as the store takes it.
int MediaStop(World& w) {
  std::lock_guard<std::mutex> calls(g_mediaCalls);
  WorldLock lock(w.mu);
  return EndChild(w, lock) ? VOWL_ERROR_SUCCESS : VOWL_ERROR_NOT_STORED;
}

int MediaState(World& w, BOOL* unrecorded) {
  std::lock_guard<std::mutex> calls(g_mediaCalls);
  WorldLock lock(w.mu);
  // A server that has ended while the job of its watch has not run yet: its end is taken here
  // (its stop recorded), so that a stop the store takes is never told as one it could not.
  if (w.media.child && w.media.child->Ended()) {
    w.Log("(media server ended)");
    w.media.child.reset();
    w.media.port = 0;
    RecordOwedStop(w);
  }
  const bool lives = ServerLives(w);
  if (unrecorded) *unrecorded = !lives && StopOwed(w, MediaServiceName());
  return lives ? SERVICE_RUNNING : SERVICE_STOPPED;
}

int MediaFolder(World& w, char* folder, DWORD size) {
  std::lock_guard<std::mutex> calls(g_mediaCalls);
  WorldLock lock(w.mu);
  const std::string now = w.media.child ? w.media.child->Folder() : std::string();
  if (!folder || now.empty() || now.size() >= size) return 0;
  memcpy(folder, now.c_str(), now.size() + 1);
  return VOWL_ERROR_SUCCESS;
}

int MediaSetStartupType(World&, bool automatic) {
  SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!m) return 0;
  SC_HANDLE s = OpenServiceA(m, MediaServiceName().c_str(), SERVICE_CHANGE_CONFIG);
  BOOL ok = FALSE;
  if (s) {
    ok = ChangeServiceConfigA(s, SERVICE_NO_CHANGE, automatic ? SERVICE_AUTO_START : SERVICE_DEMAND_START,
                              SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CloseServiceHandle(s);
  }
  CloseServiceHandle(m);
  return ok ? VOWL_ERROR_SUCCESS : 0;
}

// Called with the world's lock held (its reset, its end): the server is given its grace with
// that lock held, which the reset holds anyway.  An owed stop gets its last try here; one the
// store still refuses is recorded when the library is loaded again.
void MediaServerReset(World& w) {
  if (w.media.child) {
    WorldLock lock(w.mu);
    EndChild(w, lock);
  }
  const uint32_t generation = w.media.generation;
  w.media = World::MediaRun{};
  w.media.generation = generation + 1;  // a job still queued ends
}

}  // namespace vosim
