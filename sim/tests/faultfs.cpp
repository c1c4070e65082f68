// The file calls of this process, failed one at a time for the fault-injection test: this
// program's own definitions of open, read, write, fsync and rename (and their variants) come
// before the C library's for every library it loads, so the platform library and the
// simulated libraries call through them.  Only calls on files inside the armed folder are
// counted; the Nth of them fails with the chosen errno.
#ifdef _FORTIFY_SOURCE
#undef _FORTIFY_SOURCE
#endif
#include "faultfs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

namespace faultfs {
namespace {

std::atomic<bool> g_armed{false};
std::mutex g_m;
char g_dir[4096];
size_t g_dirLen = 0;
long g_target = 0, g_count = 0;
int g_err = 0;
bool g_failed = false;
std::set<int>* g_fds = nullptr;  // descriptors of files inside the folder

bool InFolder(const char* path) {
  return path && g_dirLen && strncmp(path, g_dir, g_dirLen) == 0 && path[g_dirLen] == '/';
}

// Counts a call when it concerns the folder; true when this one is to fail.
bool Fails(bool concerned) {
  if (!g_armed.load(std::memory_order_relaxed) || !concerned) return false;
  std::lock_guard<std::mutex> g(g_m);
  if (!g_armed.load()) return false;
  if (++g_count != g_target) return false;
  g_failed = true;
  return true;
}

bool Tracked(int fd) {
  if (!g_armed.load(std::memory_order_relaxed) || fd < 0) return false;
  std::lock_guard<std::mutex> g(g_m);
  return g_fds && g_fds->count(fd);
}

void Track(int fd, bool inside) {
  if (fd < 0) return;
  std::lock_guard<std::mutex> g(g_m);
  if (!g_fds) return;
  if (inside) g_fds->insert(fd);
  else g_fds->erase(fd);
}

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void Arm(const std::string& dir, long target, int err) {
  std::lock_guard<std::mutex> g(g_m);
  snprintf(g_dir, sizeof g_dir, "%s", dir.c_str());
  g_dirLen = strlen(g_dir);
  g_target = target;
  g_count = 0;
  g_err = err;
  g_failed = false;
  if (!g_fds) g_fds = new std::set<int>;
  g_fds->clear();
  g_armed = true;
}

long Disarm(bool* failed) {
  std::lock_guard<std::mutex> g(g_m);
  g_armed = false;
  if (failed) *failed = g_failed;
  return g_count;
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

extern "C" {

int open(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  const bool in = InFolder(path);
  if (Fails(in)) FAIL_WITH(-1);
  static auto real = Real<int (*)(const char*, int, ...)>("open");
  const int fd = real(path, flags, mode);
  Track(fd, in);
  return fd;
}

int open64(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return open(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  const bool in = InFolder(path);
  if (Fails(in)) FAIL_WITH(-1);
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = real(dirfd, path, flags, mode);
  Track(fd, in);
  return fd;
}

int mkostemp(char* tmpl, int flags) {
  const bool in = InFolder(tmpl);
  if (Fails(in)) FAIL_WITH(-1);
  static auto real = Real<int (*)(char*, int)>("mkostemp");
  const int fd = real(tmpl, flags);
  Track(fd, in);
  return fd;
}

int mkstemp(char* tmpl) { return mkostemp(tmpl, 0); }

int close(int fd) {
  Track(fd, false);
  static auto real = Real<int (*)(int)>("close");
  return real(fd);
}

ssize_t read(int fd, void* buf, size_t n) {
  if (Fails(Tracked(fd))) FAIL_WITH(-1);
  static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buf, n);
}

ssize_t pread(int fd, void* buf, size_t n, off_t at) {
  if (Fails(Tracked(fd))) FAIL_WITH(-1);
  static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return real(fd, buf, n, at);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t at) { return pread(fd, buf, n, at); }

ssize_t write(int fd, const void* buf, size_t n) {
  if (Fails(Tracked(fd))) FAIL_WITH(-1);
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, buf, n);
}

int fsync(int fd) {
  if (Fails(Tracked(fd))) FAIL_WITH(-1);
  static auto real = Real<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  if (Fails(Tracked(fd))) FAIL_WITH(-1);
  static auto real = Real<int (*)(int)>("fdatasync");
  return real(fd);
}

int rename(const char* from, const char* to) noexcept {
  if (Fails(InFolder(from) || InFolder(to))) FAIL_WITH(-1);
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  if (Fails(InFolder(from) || InFolder(to))) FAIL_WITH(-1);
  static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  if (Fails(InFolder(from) || InFolder(to))) FAIL_WITH(-1);
  static auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
