// The file calls of this process, failed for the fault-injection test: this program's own
// definitions of open, read, write, fsync and rename (with their variants: the *at calls, the
// fortified reads and opens, the stdio calls that open, read and write a file) come before the
// C library's for every library it loads, so the platform library and the simulated libraries
// call through them.  Only calls on files inside the armed folder are counted, by the store
// they belong to; a path relative to the working folder or to a descriptor of the folder is
// resolved first.  Armed, the Nth call of one store made by the arming thread fails; held,
// every call of some kinds on one store fails, whoever makes it.
#ifdef _FORTIFY_SOURCE
#undef _FORTIFY_SOURCE
#endif
#include "faultfs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace faultfs {
namespace {

std::atomic<bool> g_armed{false};
std::mutex g_m;
std::string* g_dir = nullptr;  // the folder (made at the first Arm, kept for the process)
std::string* g_store = nullptr;
pthread_t g_thread{};
bool g_anyThread = false;  // held: every thread's calls count
unsigned g_holdKinds = 0;  // held: the kinds that fail (0: armed)
long g_target = 0;
int g_err = 0;
bool g_failed = false;
std::map<std::string, std::map<unsigned, long>>* g_counts = nullptr;  // store -> kind -> calls
std::map<int, std::string>* g_fds = nullptr;  // descriptors inside the folder -> their store
                                               // ("" for the folder itself)

// The store a name of the folder belongs to: its temporaries (".<name>.XXXXXX") and its
// set-aside copies ("<name>.bad", "<name>.bad.N") are the file's own.
std::string StoreOf(std::string rel) {
  const size_t slash = rel.rfind('/');
  std::string dir = slash == std::string::npos ? "" : rel.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
  if (base.size() > 8 && base[0] == '.' && base[base.size() - 7] == '.') {
    bool six = true;
    for (size_t i = base.size() - 6; i < base.size(); ++i) six = six && isalnum((unsigned char)base[i]);
    if (six) base = base.substr(1, base.size() - 8);
  }
  if (const size_t bad = base.find(".bad"); bad != std::string::npos && bad > 0) {
    const std::string rest = base.substr(bad + 4);
    bool number = rest.empty() || rest[0] == '.';
    for (size_t i = 1; number && i < rest.size(); ++i) number = isdigit((unsigned char)rest[i]);
    if (number) base = base.substr(0, bad);
  }
  return dir + base;
}

// The store of a path (relative to dirfd), under the lock; false when it is not in the folder.
// The folder itself is store "".
bool Resolve(int dirfd, const char* path, std::string& store) {
  if (!path || !g_dir) return false;
  std::string full;
  if (path[0] == '/') {
    full = path;
  } else if (dirfd == AT_FDCWD) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    full = std::string(cwd) + "/" + path;
  } else {
    auto it = g_fds ? g_fds->find(dirfd) : decltype(g_fds->end()){};
    if (!g_fds || it == g_fds->end()) return false;
    full = *g_dir + (it->second.empty() ? "" : "/" + it->second) + "/" + path;
  }
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  if (full == *g_dir) {
    store.clear();
    return true;
  }
  if (full.compare(0, g_dir->size(), *g_dir) != 0 || full[g_dir->size()] != '/') return false;
  store = StoreOf(full.substr(g_dir->size() + 1));
  return !store.empty();
}

// Counts a call of this kind on the store; true when it is to fail.
bool FailsLocked(const std::string& store, unsigned kind) {
  if (!g_anyThread && !pthread_equal(pthread_self(), g_thread)) return false;
  ++(*g_counts)[store][kind];
  long all = 0;
  for (const auto& [k, c] : (*g_counts)[store]) all += c;
  const bool fails = g_holdKinds ? (g_holdKinds & kind) && store == *g_store
                                 : store == *g_store && all == g_target;
  g_failed = g_failed || fails;
  return fails;
}

// A call on a path (relative to dirfd): counted when it is in the folder; true when it fails.
bool PathFails(int dirfd, const char* path, unsigned kind) {
  if (!g_armed.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> g(g_m);
  std::string store;
  if (!g_armed.load() || !Resolve(dirfd, path, store) || store.empty()) return false;
  return FailsLocked(store, kind);
}

// A call on a descriptor: counted when it is a file of the folder; true when it fails.
bool FdFails(int fd, unsigned kind) {
  if (!g_armed.load(std::memory_order_relaxed) || fd < 0) return false;
  std::lock_guard<std::mutex> g(g_m);
  if (!g_armed.load() || !g_fds) return false;
  auto it = g_fds->find(fd);
  if (it == g_fds->end() || it->second.empty()) return false;
  return FailsLocked(it->second, kind);
}

// A descriptor opened on path (relative to dirfd) is remembered while it names the folder or
// a file in it; a closed or reused one is forgotten.
void Track(int fd, int dirfd, const char* path) {
  if (fd < 0) return;
  std::lock_guard<std::mutex> g(g_m);
  if (!g_fds) return;
  std::string store;
  if (g_armed.load() && Resolve(dirfd, path, store)) (*g_fds)[fd] = store;
  else g_fds->erase(fd);
}

void Untrack(int fd) {
  if (fd < 0) return;
  std::lock_guard<std::mutex> g(g_m);
  if (g_fds) g_fds->erase(fd);
}

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Start(const std::string& dir, const std::string& store, int err) {
  if (!g_dir) {
    g_dir = new std::string;
    g_store = new std::string;
    g_counts = new std::map<std::string, std::map<unsigned, long>>;
    g_fds = new std::map<int, std::string>;
  }
  *g_dir = dir;
  while (g_dir->size() > 1 && g_dir->back() == '/') g_dir->pop_back();
  *g_store = store;
  g_counts->clear();
  g_fds->clear();
  g_thread = pthread_self();
  g_err = err;
  g_failed = false;
}

}  // namespace

void Arm(const std::string& dir, const std::string& store, long target, int err) {
  std::lock_guard<std::mutex> g(g_m);
  Start(dir, store, err);
  g_anyThread = false;
  g_holdKinds = 0;
  g_target = target;
  g_armed = true;
}

void Hold(const std::string& dir, const std::string& store, unsigned kinds, int err) {
  std::lock_guard<std::mutex> g(g_m);
  Start(dir, store, err);
  g_anyThread = true;
  g_holdKinds = kinds;
  g_target = 0;
  g_armed = true;
}

std::map<std::string, long> Counts(unsigned kinds) {
  std::lock_guard<std::mutex> g(g_m);
  std::map<std::string, long> out;
  if (!g_counts) return out;
  for (const auto& [store, byKind] : *g_counts)
    for (const auto& [kind, n] : byKind)
      if (kind & kinds) out[store] += n;
  return out;
}

long Disarm(bool* failed) {
  std::lock_guard<std::mutex> g(g_m);
  g_armed = false;
  if (failed) *failed = g_failed;
  long total = 0;
  if (g_counts)
    for (const auto& [store, byKind] : *g_counts)
      for (const auto& [kind, n] : byKind) total += n;
  return total;
}

}  // namespace faultfs

using namespace faultfs;

#define FAIL_WITH(value) \
  do {                   \
    errno = g_err;       \
    return value;        \
  } while (0)

// Declares `mode`: the mode an open call carries after its flags (only a call that may
// create a file has one).  A macro, as va_start must stand in the variadic function itself.
#define OPEN_MODE(flags, mode)                            \
  mode_t mode = 0;                                        \
  if ((flags) & (O_CREAT | O_TMPFILE)) {                  \
    va_list ap;                                           \
    va_start(ap, flags);                                  \
    mode = static_cast<mode_t>(va_arg(ap, int));          \
    va_end(ap);                                           \
  }

namespace {

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
  if (PathFails(dirfd, path, kOpen)) FAIL_WITH(-1);
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = real(dirfd, path, flags, mode);
  Track(fd, dirfd, path);
  return fd;
}

ssize_t Read(int fd, void* buf, size_t n) {
  if (FdFails(fd, kRead)) FAIL_WITH(-1);
  static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buf, n);
}

ssize_t PRead(int fd, void* buf, size_t n, off_t at) {
  if (FdFails(fd, kRead)) FAIL_WITH(-1);
  static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return real(fd, buf, n, at);
}

// The stream is marked failed as the C library marks a stream whose call failed.
void MarkFailed(FILE* f) { f->_flags |= 0x20; /* _IO_ERR_SEEN */ }

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int __open_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }

int openat(int dirfd, const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return OpenAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return OpenAt(dirfd, path, flags, mode);
}

int __openat_2(int dirfd, const char* path, int flags) { return OpenAt(dirfd, path, flags, 0); }
int __openat64_2(int dirfd, const char* path, int flags) { return OpenAt(dirfd, path, flags, 0); }

int mkostemp(char* tmpl, int flags) {
  if (PathFails(AT_FDCWD, tmpl, kOpen)) FAIL_WITH(-1);
  static auto real = Real<int (*)(char*, int)>("mkostemp");
  const int fd = real(tmpl, flags);
  Track(fd, AT_FDCWD, tmpl);
  return fd;
}

int mkstemp(char* tmpl) { return mkostemp(tmpl, 0); }

int close(int fd) {
  Untrack(fd);
  static auto real = Real<int (*)(int)>("close");
  return real(fd);
}

ssize_t read(int fd, void* buf, size_t n) { return Read(fd, buf, n); }
ssize_t __read_chk(int fd, void* buf, size_t n, size_t) { return Read(fd, buf, n); }
ssize_t pread(int fd, void* buf, size_t n, off_t at) { return PRead(fd, buf, n, at); }
ssize_t pread64(int fd, void* buf, size_t n, off_t at) { return PRead(fd, buf, n, at); }
ssize_t __pread_chk(int fd, void* buf, size_t n, off_t at, size_t) { return PRead(fd, buf, n, at); }
ssize_t __pread64_chk(int fd, void* buf, size_t n, off_t at, size_t) { return PRead(fd, buf, n, at); }

ssize_t write(int fd, const void* buf, size_t n) {
  if (FdFails(fd, kWrite)) FAIL_WITH(-1);
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, buf, n);
}

int fsync(int fd) {
  if (FdFails(fd, kSync)) FAIL_WITH(-1);
  static auto real = Real<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  if (FdFails(fd, kSync)) FAIL_WITH(-1);
  static auto real = Real<int (*)(int)>("fdatasync");
  return real(fd);
}

int rename(const char* from, const char* to) noexcept {
  if (PathFails(AT_FDCWD, to, kRename) || PathFails(AT_FDCWD, from, kRename)) FAIL_WITH(-1);
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  if (PathFails(toDir, to, kRename) || PathFails(fromDir, from, kRename)) FAIL_WITH(-1);
  static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  if (PathFails(toDir, to, kRename) || PathFails(fromDir, from, kRename)) FAIL_WITH(-1);
  static auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromDir, from, toDir, to, flags);
}

// Streams: the C library opens, reads and writes them by calls of its own, never through the
// ones above, so they are counted here by the descriptor under them.
FILE* fopen(const char* path, const char* how) {
  if (PathFails(AT_FDCWD, path, kOpen)) FAIL_WITH(nullptr);
  static auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
  FILE* f = real(path, how);
  if (f) Track(fileno(f), AT_FDCWD, path);
  return f;
}

FILE* fopen64(const char* path, const char* how) { return fopen(path, how); }

size_t fread(void* buf, size_t size, size_t n, FILE* f) {
  if (FdFails(fileno(f), kRead)) {
    MarkFailed(f);
    FAIL_WITH(0);
  }
  static auto real = Real<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
  return real(buf, size, n, f);
}

char* fgets(char* buf, int n, FILE* f) {
  if (FdFails(fileno(f), kRead)) {
    MarkFailed(f);
    FAIL_WITH(nullptr);
  }
  static auto real = Real<char* (*)(char*, int, FILE*)>("fgets");
  return real(buf, n, f);
}

size_t fwrite(const void* buf, size_t size, size_t n, FILE* f) {
  if (FdFails(fileno(f), kWrite)) {
    MarkFailed(f);
    FAIL_WITH(0);
  }
  static auto real = Real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  return real(buf, size, n, f);
}

int fclose(FILE* f) {
  if (f) Untrack(fileno(f));
  static auto real = Real<int (*)(FILE*)>("fclose");
  return real(f);
}

}  // extern "C"
