// Windows of other processes and named mutexes, through the runtime directory of the user's
// desktop session.
//
// Each process that owns top-level windows publishes them in "win-<pid>.lst" (one line per
// window: handle, class, caption) and listens on "win-<pid>.sock".  A window handle carries
// its process id in its upper bits, so PostMessageA knows where a foreign handle lives.  A
// receiver accepts messages only from peers of its own user id.
#include "internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>

namespace vo {
namespace {

struct Wire {
  uint32_t magic;
  uint32_t msg;
  uint64_t hwnd;
  uint64_t wparam;
  int64_t lparam;
};
constexpr uint32_t kMagic = 0x564F4D31;  // "VOM1"

struct IpcState {
  std::mutex m;
  bool listening = false;
  std::string dir;
  bool dirChecked = false;
  std::string refusal;  // why the usual runtime folder is not used, as a sentence (empty: it is)
  std::mutex refusalMutex;
  std::string fileRefusal;  // why a file of the runtime folder was last refused
  std::mutex pubMutex;  // guards the members down to createdMode
  bool published = false;  // publishedText is what the list file holds
  std::string publishedText;
  long pubPid = 0;  // the process listPath and listTemp name
  std::string listPath, listTemp;
  int createdMode = -1;  // the mode a new file gets here (the umask), learnt at the first write
  int holds = 0;            // VoWindow_HoldList: while above 0 the list is not written
  bool changedInHold = false;
  std::mutex dirMutex;
  std::map<std::string, std::weak_ptr<Object>> mutexes;
};
IpcState& I() {
  static IpcState* s = KeptForUnload(new IpcState);
  return *s;
}

// Appends s with '%', tab and line ends written as "%XX".
void AppendEscaped(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != '%' && c != '\t' && c != '\n' && c != '\r') continue;
    out.append(s, from, i - from);
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
    from = i + 1;
  }
  out.append(s, from, std::string::npos);
}

// Appends v in lower-case hexadecimal without leading zeros.
void AppendHex(std::string& out, unsigned long long v) {
  char b[16];
  size_t n = 0;
  do {
    b[n++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v);
  while (n) out += b[--n];
}

// Our own directory: a real directory (not a link), owned by us, mode 0700.  When it is not,
// why (when given) says which folder and why, as the state folder's refusal does.
bool SafeDir(const std::string& d, bool create, std::string* why = nullptr) {
  // A folder that cannot be made (its parent is not the user's to write in, the disk is
  // full) is refused for that cause, not for its absence.
  if (create && mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) {
    const int made = errno;
    struct stat there;
    if (lstat(d.c_str(), &there) != 0) {
      if (why) *why = "the folder " + d + " cannot be made there: " + strerror(made);
      return false;
    }
  }
  // Writable by others: anything may have been planted in it; refused like a link or a
  // folder of another user.  Only read access is taken back.
  if (!PrivateDirUsable(d, false, why)) return false;
  struct stat st;
  if (lstat(d.c_str(), &st) != 0) return false;
  if ((st.st_mode & 0077) != 0 && chmod(d.c_str(), 0700) != 0) {
    if (why) *why = "the folder " + d + " cannot be made private: " + strerror(errno);
    return false;
  }
  return true;
}

// Appends s as a part of a file name: letters, digits, '_', '-' and '.' as they are, every
// other byte (a separator too) as "%XX".
void AppendFileNamePart(std::string& out, const std::string& s) {
  for (unsigned char c : s) {
    if (isalnum(c) || c == '_' || c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else {
      char b[4];
      snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
}

bool PidAlive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The folder the user's runtime folder is made in: $XDG_RUNTIME_DIR, else /tmp.
std::string RuntimeParent() {
  const char* x = getenv("XDG_RUNTIME_DIR");
  return x && x[0] == '/' ? std::string(x) : std::string("/tmp");
}

std::string BaseRuntimeDir() {
  const char* x = getenv("XDG_RUNTIME_DIR");
  if (x && x[0] == '/') return std::string(x) + "/corvane-wlan";
  return "/tmp/corvane-wlan-" + std::to_string(getuid());
}

// The runtime folder's parent, looked at as it will be opened (a link there is followed, as
// every open of the folder below it follows it): the user's own or the system's, and, when
// others may write in it, with the sticky bit, so that nobody else can rename or replace the
// folder made in it.  When it is not, why names the folder and the reason.
bool ParentUsable(const std::string& dir, std::string* why) {
  auto refuse = [&](const std::string& text) {
    if (why) *why = "the folder " + dir + " " + text;
    return false;
  };
  struct stat st;
  if (stat(FolderAsOpened(dir).c_str(), &st) != 0) return refuse(std::string("cannot be used: ") + strerror(errno));
  if (!S_ISDIR(st.st_mode)) return refuse("is not a folder");
  if (st.st_uid != OwnerUid() && st.st_uid != 0) return refuse("belongs to another user; it is not used");
  if ((st.st_mode & 0022) && !(st.st_mode & S_ISVTX))
    return refuse("can be written by other users and is not sticky; it is not used");
  return true;
}

// Named objects and published windows belong to one desktop session: programs of two
// sessions of one user (two displays, or a desktop and a remote one) never meet through
// them, so the user's folder holds one folder per session.  A session is
// named by the display its windows go to (the X display without its screen number, else
// the Wayland display), else by the login session; a process with neither uses the user's
// folder itself.  The display comes first: every program on one desktop shares it, while a
// login session id is missing in some of them (programs the desktop starts as services).
std::string SessionKey() {
  std::string kind, value;
  const char* v;
  if ((v = getenv("DISPLAY")) && *v) {
    kind = "display-";
    value = v;
    const size_t colon = value.rfind(':'), dot = value.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) value.erase(dot);  // ":0.0" is ":0"
  } else if ((v = getenv("WAYLAND_DISPLAY")) && *v) {
    kind = "wayland-";
    value = v;
  } else if ((v = getenv("XDG_SESSION_ID")) && *v) {
    kind = "session-";
    value = v;
  } else {
    return {};
  }
  AppendFileNamePart(kind, value);
  return kind;
}

// The session's folder below a user's folder (the user's folder itself without a session).
std::string SessionDir(const std::string& userDir) {
  const std::string key = SessionKey();
  return key.empty() ? userDir : userDir + "/" + key;
}

// The user's folder and the session's folder below it, made when missing: true when both
// are safe to use.
bool SafeSessionDir(const std::string& userDir, const std::string& sessionDir, std::string* why = nullptr) {
  return SafeDir(userDir, true, why) && (sessionDir == userDir || SafeDir(sessionDir, true, why));
}

// Where the runtime directory goes when the usual one is not safe (a link, another user's
// folder): a private folder below the user's own home, made by the program itself.  Every
// copy of the program finds the same one.  Empty when the home is not the user's own; why
// then says which folder and why.
std::string PrivateRuntimeDir(std::string* why) {
  const char* home = getenv("HOME");
  if (!home || home[0] != '/') {
    *why = "no home folder is known";
    return {};
  }
  struct stat st;
  if (stat(home, &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = std::string("the home folder ") + home + " is not a folder";
    return {};
  }
  if (st.st_uid != getuid()) {
    *why = std::string("the home folder ") + home + " belongs to another user";
    return {};
  }
  if (st.st_mode & 0022) {
    *why = std::string("the home folder ") + home + " can be written by other users";
    return {};
  }
  // ~/.cache is the user's: made when missing, never changed; nobody else may write in it.
  std::string cache = std::string(home) + "/.cache";
  mkdir(cache.c_str(), 0700);
  if (!PrivateDirUsable(cache, false, why)) return {};
  const std::string user = cache + "/corvane-wlan", d = SessionDir(user);
  return SafeSessionDir(user, d, why) ? d : std::string();
}

// Remove what dead test processes left behind ("t<pid>" folders).
void SweepStaleTestDirs(const std::string& base) {
  DIR* d = opendir(base.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != 't') continue;
    char* end;
    long pid = strtol(e->d_name + 1, &end, 10);
    if (*end || pid <= 0 || PidAlive(pid)) continue;
    std::string sub = base + "/" + e->d_name;
    if (DIR* s = opendir(sub.c_str())) {
      while (dirent* f = readdir(s))
        if (strcmp(f->d_name, ".") && strcmp(f->d_name, "..")) unlink((sub + "/" + f->d_name).c_str());
      closedir(s);
    }
    rmdir(sub.c_str());
  }
  closedir(d);
}

std::string ListPath(long pid) { return RuntimeDir() + "/win-" + std::to_string(pid) + ".lst"; }
std::string SockPath(long pid) { return RuntimeDir() + "/win-" + std::to_string(pid) + ".sock"; }

void Serve(int conn) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
    fprintf(stderr, "[winapi] window message from user %u dropped\n", static_cast<unsigned>(cred.uid));
    close(conn);
    return;
  }
  timeval tv{1, 0};
  setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  for (int n = 0; n < 64; ++n) {
    Wire w;
    size_t got = 0;
    while (got < sizeof w) {
      ssize_t r = recv(conn, reinterpret_cast<char*>(&w) + got, sizeof w - got, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (got != sizeof w || w.magic != kMagic) break;
    HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.hwnd));
    WindowInfo info;
    if (GetWindowInfo(h, &info) && !info.parent)  // only our published windows
      PostLocal(h, w.msg, static_cast<WPARAM>(w.wparam), static_cast<LPARAM>(w.lparam));
  }
  close(conn);
}

// What is at path when it is not a file of the kind given (S_IFREG, S_IFSOCK) of the user's
// own, as words ("is a symbolic link"); empty when it is one, or when nothing is there.
std::string NotA(const std::string& path, mode_t kind) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errno == ENOENT ? std::string() : "cannot be used: " + std::string(strerror(errno));
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if ((st.st_mode & S_IFMT) != kind) return kind == S_IFSOCK ? "is not a socket" : "is not a regular file";
  if (st.st_uid != OwnerUid()) return "belongs to another user";
  return {};
}

// A file of the runtime folder that is not used: written at every level, and given as the
// reason when a named mutex fails for it (VoRuntime_Refusal).
void NoteFileRefused(const std::string& text) {
  VoTraceA(-1, ("[winapi] " + text + "\n").c_str());
  std::lock_guard<std::mutex> lk(I().refusalMutex);
  I().fileRefusal = text;
}

void* AcceptLoop(void* socket) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(socket));
  for (;;) {
    int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      usleep(10000);
      continue;
    }
    Serve(c);
  }
  return nullptr;
}

void Listen() {
  std::string path = SockPath(getpid());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    close(fd);
    return;
  }
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Only a socket left by an earlier process of this number is removed; anything else at the
  // name is left alone, and this process's windows cannot be reached.
  if (std::string what = NotA(path, S_IFSOCK); !what.empty()) {
    NoteFileRefused("the window socket " + path + " " + what + "; it is not used, so other programs cannot reach this "
                    "program's windows");
    close(fd);
    return;
  }
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, 16) != 0) {
    close(fd);
    return;
  }
  // The listener serves for as long as the process lives.  Without a thread the socket stays
  // (its file says the process is there) and nothing answers it.
  if (VoThreads_Start(nullptr, TRUE, 0, &AcceptLoop, reinterpret_cast<void*>(static_cast<intptr_t>(fd))) != 0)
    VoTraceA(-1, "[winapi] no thread for the window socket: other programs cannot reach this program's windows\n");
}

void AtExit() {
  std::string dir = RuntimeDir();
  if (dir.empty()) return;
  std::lock_guard<std::mutex> lk(I().m);
  if (I().listening) {
    unlink(ListPath(getpid()).c_str());
    unlink(SockPath(getpid()).c_str());
  }
}

// Test runs get a runtime directory of their own, shared with the programs they start, so
// that tests running side by side never see each other's windows or mutexes.
__attribute__((constructor)) void IsolateTests() {
  if (!TestMode() || getenv("VO_RUNTIME_DIR")) return;
  std::string base = BaseRuntimeDir();
  if (!ParentUsable(RuntimeParent(), nullptr) || !SafeDir(base, true)) return;
  SweepStaleTestDirs(base);
  setenv("VO_RUNTIME_DIR", (base + "/t" + std::to_string(getpid())).c_str(), 1);
}

struct NamedMutex : MutexObj {
  ~NamedMutex() override {
    if (fd >= 0) close(fd);
  }
  bool OuterTake(bool) override {
    if (!holds && fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) holds = true;
    return holds;
  }
  int fd = -1;
  bool holds = false;
};

std::string MutexFileName(const std::string& name) {
  std::string out = "mutex-";
  AppendFileNamePart(out, name);
  return out + ".lock";
}

bool Matches(const char* want, const std::string& have) { return !want || IEquals(want, have); }

}  // namespace

std::string RuntimeDir() {
  IpcState& s = I();
  std::lock_guard<std::mutex> lk(s.dirMutex);
  if (s.dirChecked) return s.dir;
  s.dirChecked = true;
  const char* ov = getenv("VO_RUNTIME_DIR");
  std::string d, why;
  bool safe;
  if (ov && ov[0] == '/') {
    d = ov;
    // its parent must be safe too when it is our test folder
    size_t slash = d.rfind('/');
    if (slash > 0) SafeDir(d.substr(0, slash), true);
    safe = SafeDir(d, true, &why);
  } else {
    const std::string user = BaseRuntimeDir();
    d = SessionDir(user);
    safe = ParentUsable(RuntimeParent(), &why) && SafeSessionDir(user, d, &why);
  }
  std::string privWhy;
  if (safe) {
    s.dir = d;
  } else if (std::string priv = ov && ov[0] == '/' ? std::string() : PrivateRuntimeDir(&privWhy); !priv.empty()) {
    s.refusal = why;
    fprintf(stderr, "[winapi] runtime folder not used: %s; using %s\n", why.c_str(), priv.c_str());
    s.dir = priv;
  } else {
    // Nothing safe: named mutexes fail, so that no second copy runs unnoticed.
    s.refusal = why + "; and no private one can be made: " +
                (privWhy.empty() ? std::string("VO_RUNTIME_DIR names this folder") : privWhy);
    fprintf(stderr, "[winapi] runtime folder not used: %s\n", s.refusal.c_str());
  }
  return s.dir;
}

// One line of the list: handle, class and caption, with '%', tab and line ends escaped.
std::string PublishedLine(const WindowInfo& w) {
  std::string line;
  line.reserve(w.cls.size() + w.caption.size() + 20);
  AppendHex(line, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w.hwnd)));
  line += '\t';
  AppendEscaped(line, w.cls);
  line += '\t';
  AppendEscaped(line, w.caption);
  line += '\n';
  return line;
}

// The list lives only as long as this process, in its own folder (ours alone, mode 0700):
// it is replaced atomically, from a file of a fixed name, with mode 0600, and not forced to
// the disk.
static bool WriteList(IpcState& s, const std::string& text) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(s.listTemp.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST && unlink(s.listTemp.c_str()) == 0) fd = open(s.listTemp.c_str(), flags, 0600);
  if (fd < 0) return false;
  if (s.createdMode < 0) {
    struct stat st;
    s.createdMode = fstat(fd, &st) == 0 ? static_cast<int>(st.st_mode & 07777) : 0;
  }
  bool ok = (s.createdMode == 0600 || fchmod(fd, 0600) == 0) && WriteAll(fd, text);
  if (close(fd) != 0) ok = false;
  if (ok && rename(s.listTemp.c_str(), s.listPath.c_str()) != 0) ok = false;
  if (!ok) unlink(s.listTemp.c_str());
  return ok;
}

void PublishWindows(bool evenHeld) {
  {
    std::lock_guard<std::mutex> lk(I().pubMutex);
    if (I().holds > 0 && !evenHeld) {
      I().changedInHold = true;
      return;
    }
    if (evenHeld) I().changedInHold = false;
  }
  std::string dir = RuntimeDir();
  if (dir.empty()) return;
  IpcState& s = I();
  {
    std::lock_guard<std::mutex> lk(s.m);
    if (!s.listening) {
      s.listening = true;
      Listen();
      atexit(AtExit);
    }
  }
  // Built and written under one lock, so that the file always ends up with the latest list.
  std::lock_guard<std::mutex> lk(s.pubMutex);
  std::string text;
  text.reserve(s.publishedText.size() + 64);
  AppendPublishedList(text);
  const long pid = getpid();
  if (s.pubPid != pid) {
    s.pubPid = pid;
    s.listPath = dir + "/win-" + std::to_string(pid) + ".lst";
    s.listTemp = dir + "/.win-" + std::to_string(pid) + ".lst.new";
    s.published = false;
  }
  // An unchanged list is not written again.
  if (s.published && text == s.publishedText) return;
  s.published = WriteList(s, text);
  s.publishedText = std::move(text);
}

BOOL PostForeign(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD pid = PidOfHwnd(h);
  std::string dir = RuntimeDir();
  if (dir.empty() || !PidAlive(pid)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::string path = SockPath(pid);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  bool ok = fd >= 0 && path.size() < sizeof addr.sun_path;
  if (ok) {
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    timeval tv{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  if (ok) {
    ucred cred{};
    socklen_t len = sizeof cred;
    ok = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid() &&
         static_cast<DWORD>(cred.pid) == pid;
  }
  if (ok) {
    Wire w{kMagic, msg, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)), static_cast<uint64_t>(wp),
           static_cast<int64_t>(lp)};
    ok = send(fd, &w, sizeof w, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof w);
  }
  if (fd >= 0) close(fd);
  if (!ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return ok ? TRUE : FALSE;
}

HWND FindForeignWindow(const char* cls, const char* caption) {
  std::string dir = RuntimeDir();
  if (dir.empty()) return nullptr;
  std::vector<long> pids;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      long pid;
      char tail[8];
      if (sscanf(e->d_name, "win-%ld.%7s", &pid, tail) == 2 && strcmp(tail, "lst") == 0 && pid != getpid())
        pids.push_back(pid);
    }
    closedir(d);
  }
  std::sort(pids.begin(), pids.end());
  for (long pid : pids) {
    if (!PidAlive(pid)) {  // left behind by a process that ended without cleaning up
      unlink(ListPath(pid).c_str());
      unlink(SockPath(pid).c_str());
      continue;
    }
    std::string text;
    if (!ReadOwnFile(ListPath(pid), 64u << 20, &text)) continue;  // never through a link
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find('\n', i);
      if (j == std::string::npos) j = text.size();
      std::string line = text.substr(i, j - i);
      i = j + 1;
      size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
      if (t2 == std::string::npos) continue;
      uint64_t hv = strtoull(line.substr(0, t1).c_str(), nullptr, 16);
      HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(hv));
      if (static_cast<long>(PidOfHwnd(h)) != pid) continue;  // a handle must name its own process
      if (Matches(cls, PercentDecoded(line.substr(t1 + 1, t2 - t1 - 1))) &&
          Matches(caption, PercentDecoded(line.substr(t2 + 1))))
        return h;
    }
  }
  return nullptr;
}

}  // namespace vo

using namespace vo;

VO_EXTERN_C LPCSTR VoRuntime_Refusal(void) {
  RuntimeDir();
  if (!I().refusal.empty()) return I().refusal.c_str();  // set once, while the folder is first checked
  static thread_local std::string file;
  std::lock_guard<std::mutex> lk(I().refusalMutex);
  file = I().fileRefusal;
  return file.c_str();
}

VO_EXTERN_C LPCSTR VoRuntime_Dir(void) {
  static thread_local std::string d;
  d = RuntimeDir();
  return d.c_str();
}

VO_EXTERN_C void VoWindow_HoldList(BOOL hold) {
  bool publish = false;
  {
    IpcState& s = I();
    std::lock_guard<std::mutex> lk(s.pubMutex);
    if (hold) {
      ++s.holds;
    } else if (s.holds > 0 && --s.holds == 0 && s.changedInHold) {
      s.changedInHold = false;
      publish = true;
    }
  }
  if (publish) PublishWindows();
}

VO_EXTERN_C void VoWindow_PublishHeldList(void) {
  bool held = false;
  {
    std::lock_guard<std::mutex> lk(I().pubMutex);
    held = I().holds > 0 && I().changedInHold;
  }
  if (held) PublishWindows(true);
}

VO_EXTERN_C HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  for (auto& w : TopLevelWindows())
    if (Matches(lpClassName, w.cls) && Matches(lpWindowName, w.caption)) return w.hwnd;
  return FindForeignWindow(lpClassName, lpWindowName);
}

VO_EXTERN_C HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  if (!lpName || !*lpName) {
    auto m = std::make_shared<MutexObj>();
    if (bInitialOwner) {
      m->owner = CurrentTid();
      m->count = 1;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(m);
  }
  IpcState& s = I();
  std::lock_guard<std::mutex> lk(s.m);
  auto it = s.mutexes.find(lpName);
  if (it != s.mutexes.end()) {
    if (auto existing = it->second.lock()) {
      HANDLE h = AddHandle(existing);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  std::string dir = RuntimeDir();
  if (dir.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::string path = dir + "/" + MutexFileName(lpName);
  // The user's own regular file only: a link is not followed, a FIFO not blocked on.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != OwnerUid())) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    const int e = errno;
    std::string what = NotA(path, S_IFREG);
    if (what.empty()) what = std::string("cannot be opened: ") + strerror(e);
    NoteFileRefused("the lock file " + path + " " + what + "; it is not used");
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto m = std::make_shared<NamedMutex>();
  m->fd = fd;
  m->holds = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (m->holds && bInitialOwner) {
    m->owner = CurrentTid();
    m->count = 1;
  }
  s.mutexes[lpName] = m;
  HANDLE h = AddHandle(m);
  SetLastError(m->holds ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return h;
}
