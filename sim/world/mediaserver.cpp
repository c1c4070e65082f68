// The media server beside the simulated driver.  The library keeps the friendly name and the
// folder it was given, starts "VoMediaServer.exe" of its own folder as a child process (no
// shell: an argument vector), waits until the server reports that it serves or failed, and
// stops it with SIGTERM.  The server itself marks its service running and stopped in the
// service store; the library sets the start type there.
#include "mediaserver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "winapi_ext.h"

extern char** environ;

namespace vosim {
namespace {

std::string LibraryDir() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&MediaServiceName), &info) || !info.dli_fname) return "";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool Printable(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

void NapMs(long ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// The child has ended (it is reaped here); true also when there is none.
bool ChildGone(World& w) {
  if (w.media.pid <= 0) return true;
  int status = 0;
  const pid_t r = waitpid(w.media.pid, &status, WNOHANG);
  if (r == w.media.pid || (r < 0 && errno == ECHILD)) {
    w.media.pid = -1;
    w.media.port = 0;
    return true;
  }
  return false;
}

// The service of a server that has ended marked stopped: one killed could not mark it itself,
// nor one whose store write failed (a store that already says so is not written again).  A
// store that cannot be written now keeps the mark owed (stopUnrecorded); false then.
bool MarkStopped(World& w) {
  const std::string service = MediaServiceName();
  if (!VoService_Set(service.c_str(), SERVICE_STOPPED, SERVICE_NO_CHANGE, nullptr, 0)) {
    if (!w.media.stopUnrecorded)
      w.SetError("media server: the service " + service + " cannot be marked stopped in the service store");
    w.media.stopUnrecorded = true;
    return false;
  }
  w.media.stopUnrecorded = false;
  w.media.recordRetryMs = 0;
  return true;
}

// A stop the store could not record is recorded now when it can be.
void RecordOwedStop(World& w) {
  if (w.media.stopUnrecorded && w.media.pid <= 0) MarkStopped(w);
}

// Ends the child: SIGTERM, up to 3 s for it to leave, then SIGKILL.  False when the store
// could not record the stop (it is owed: stopUnrecorded).
bool EndChild(World& w) {
  if (ChildGone(w)) {
    RecordOwedStop(w);
    return !w.media.stopUnrecorded;
  }
  kill(w.media.pid, SIGTERM);
  for (int waited = 0; waited < 3000; waited += 10) {
    if (ChildGone(w)) return MarkStopped(w);
    NapMs(10);
  }
  kill(w.media.pid, SIGKILL);
  waitpid(w.media.pid, nullptr, 0);
  w.media.pid = -1;
  w.media.port = 0;
  return MarkStopped(w);
}

// The watch of a running server, as a service manager watches its services: a server that
// ends by itself or is ended from outside is marked stopped within a second; a mark the
// store cannot take is tried again after a wait that grows from 2 s to about a minute.
void Watch(World& w, uint32_t generation, uint32_t delayMs) {
  World* world = &w;
  w.Schedule(delayMs, [world, generation] {
    std::lock_guard<std::recursive_mutex> g(world->mu);
    World& w = *world;
    if (w.media.watchGeneration != generation) return;  // a later start watches its own
    if (w.media.pid > 0) {
      if (!ChildGone(w)) {
        Watch(w, generation, 1000);
        return;
      }
      w.Log("(media server ended by itself)");
      if (MarkStopped(w)) return;
    } else if (!w.media.stopUnrecorded || MarkStopped(w)) {
      return;
    }
    w.media.recordRetryMs = w.media.recordRetryMs ? std::min<uint64_t>(w.media.recordRetryMs * 2, 64000) : 2000;
    Watch(w, generation, static_cast<uint32_t>(w.media.recordRetryMs));
  });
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

int Spawn(World& w) {
  const std::string program = MediaServerProgram();
  if (program.empty()) {
    w.SetError("media server: VoMediaServer.exe is not installed beside the library");
    return 0;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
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
  w.media.pid = pid;
  // The answer: "ok PORT" once it serves, "error ..." when it gave up (at most 5 s).
  std::string answer;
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
  if (answer.compare(0, 3, "ok ") != 0) {
    EndChild(w);
    w.SetError("media server: did not start (" + answer.substr(0, answer.find('\n')) + ")");
    return 0;
  }
  w.media.port = atoi(answer.c_str() + 3);
  w.Log(Fmt("(media server %d serves on port %d)", (int)pid, w.media.port));
  Watch(w, ++w.media.watchGeneration, 1000);
  return VOWL_ERROR_SUCCESS;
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

void MediaServerInstall() {
  if (MediaServerProgram().empty()) return;
  const std::string name = MediaServiceName();
  if (!ServiceKnown(name)) {
    VoService_Set(name.c_str(), SERVICE_STOPPED, SERVICE_DEMAND_START, nullptr, 0);
    return;
  }
  // The server runs as a child of a loaded library and ends with it: a store that still says
  // running when no library of this user runs one (a stop it could not record) is set right.
  if (ServiceState(name) == SERVICE_RUNNING && !ServerProcessLives())
    VoService_Set(name.c_str(), SERVICE_STOPPED, SERVICE_NO_CHANGE, nullptr, 0);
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
  w.media.folder = folder;
  if (ChildGone(w)) return VOWL_ERROR_SUCCESS;
  EndChild(w);  // the server moves to the new folder
  return Spawn(w);
}

int MediaStart(World& w) {
  if (!ChildGone(w)) return VOWL_ERROR_SUCCESS;
  RecordOwedStop(w);
  const std::string service = MediaServiceName();
  if (!ServiceKnown(service)) {
    w.SetError("media server: the service " + service + " is not installed");
    return 0;
  }
  if (w.media.friendlyName.empty() || w.media.folder.empty()) {
    w.SetError("media server: no friendly name or folder set");
    return 0;
  }
  return Spawn(w);
}

// The server ends; a stop the service store cannot record is answered as such
// (VOWL_ERROR_NOT_STORED: carried out, not stored) and recorded as soon as the store takes it.
int MediaStop(World& w) {
  if (EndChild(w)) return VOWL_ERROR_SUCCESS;
  Watch(w, ++w.media.watchGeneration, 2000);
  w.media.recordRetryMs = 2000;
  return VOWL_ERROR_NOT_STORED;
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

void MediaServerReset(World& w) {
  EndChild(w);  // an owed stop is recorded now when the store takes it
  const uint32_t generation = w.media.watchGeneration;
  w.media = World::MediaRun{};
  w.media.watchGeneration = generation + 1;  // a watch still queued ends
}

}  // namespace vosim
