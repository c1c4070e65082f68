// The files kept in the state folder (the simulated libraries' state, certificate store and
// connection sharing, the registry store, the driver file, and the ".bad" files beside them)
// follow one rule, kept here: a name is read only when it is the user's own regular file;
// anything else found there is set aside whole, never read or written through; damaged lines
// are kept beside their file under a dated heading; and every read-then-save holds the
// folder's lock.
//
// A read of the user's own file that fails for a passing reason (too many open files, no
// memory, an I/O error, an interrupted or would-block read: EMFILE, ENFILE, ENOMEM, EIO, EINTR,
// EAGAIN) leaves the file as it is, and every store answers the same while it waits: nothing
// is stored over the file until it has been read, and a change asked for meanwhile is refused
// (the call answers failure and the user is told once), never answered as done and kept for
// later.  A call that answered success is therefore always on the disk.  The next use reads
// the file again.  Any other failure (a refused permission, say) is no passing one: the file
// is set aside whole, as a foreign file is, the user is told, and storing resumes.
#include "internal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace vo {

namespace {

// The folder's lock: one per process, taken again by the thread that holds it (a store read
// inside another store's change), and shared with every other process of the user through
// flock on the folder.
struct FolderLock {
  std::recursive_mutex m;
  int depth = 0;
  int fd = -1;
};
FolderLock& TheLock() {
  static auto* l = KeptForUnload(new FolderLock);  // freed only by an unload (FreeOnUnload)
  return *l;
}

void CopyOut(const std::string& s, char* buf, size_t size) {
  if (buf && size) snprintf(buf, size, "%s", s.c_str());
}

}  // namespace

void LockStoreFolder(const std::string& dir) {
  FolderLock& l = TheLock();
  l.m.lock();
  if (l.depth++ > 0) return;
  l.fd = open(FolderAsOpened(dir).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (l.fd >= 0)
    while (flock(l.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void UnlockStoreFolder() {
  FolderLock& l = TheLock();
  if (--l.depth == 0 && l.fd >= 0) {
    close(l.fd);
    l.fd = -1;
  }
  l.m.unlock();
}

bool SetAsideWhole(const std::string& path, std::string* keptAs, const struct stat* judged) {
  // The name itself is renamed (a link as the link), to the first free set-aside name: one
  // set aside before is never replaced.  A file judged is moved only while the name is still
  // that file: one another process put there since is never set aside in its stead.
  auto stillJudged = [&] {
    if (!judged) return true;
    struct stat now;
    if (lstat(path.c_str(), &now) != 0) return false;  // errno: ENOENT, gone meanwhile
    if (now.st_dev == judged->st_dev && now.st_ino == judged->st_ino) return true;
    errno = ESTALE;
    return false;
  };
  for (int n = 1; n < 10000; ++n) {
    const std::string name = n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
    if (!stillJudged()) return false;
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      *keptAs = name;
      return true;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename without replacing: a name that is free, then rename.
    struct stat st;
    if (lstat(name.c_str(), &st) == 0) continue;
    if (rename(path.c_str(), name.c_str()) != 0) return false;
    *keptAs = name;
    return true;
  }
  errno = EEXIST;
  return false;
}

namespace {

// Whether the file that `appendTo` describes, found at `name`, ends with a line end.  Read
// through a descriptor of its own, only while the name is still that file; a file that cannot
// be read is taken to end inside a line (a line end too many costs an empty line, one too few
// joins two lines).
bool EndsWithLineEnd(const std::string& name, const struct stat& appendTo) {
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  char last = 0;
  const bool same = fstat(fd, &st) == 0 && st.st_dev == appendTo.st_dev && st.st_ino == appendTo.st_ino;
  const bool read = same && appendTo.st_size > 0 && pread(fd, &last, 1, appendTo.st_size - 1) == 1;
  close(fd);
  return read && (last == '\n' || last == '\r');
}

}  // namespace

bool KeepLines(const std::string& path, const std::string& lines, std::string* keptAs) {
  SYSTEMTIME t;
  GetSystemTime(&t);
  char head[64];
  snprintf(head, sizeof head, "# %04u-%02u-%02u %02u:%02u:%02u UTC, set aside from ", t.wYear, t.wMonth, t.wDay,
           t.wHour, t.wMinute, t.wSecond);
  std::string text = head + path + ":\n" + lines;
  if (!text.empty() && text.back() != '\n') text += '\n';
  int e = 0;
  for (int n = 1; n < 20; ++n) {
    const std::string name = n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
    bool created = false;
    const int fd = OpenForAppend(name, 0600, &created);
    if (fd >= 0) {
      struct stat before;
      const bool sized = fstat(fd, &before) == 0;
      // The heading starts a line of its own, also after a file set aside whole whose last
      // line was cut (it ends with no line end): never joined to that line.
      const bool joined = sized && before.st_size > 0 && !EndsWithLineEnd(name, before);
      bool ok = WriteAll(fd, joined ? "\n" + text : text);
      e = errno;
      if (!ok) {
        // Nothing is left of a keep that failed (a full disk): a file made for it goes again,
        // one that was there is cut back to what it held.  Under the folder's lock, so the
        // name is still the file written to.
        struct stat now, atName;
        if (created) {
          if (fstat(fd, &now) == 0 && lstat(name.c_str(), &atName) == 0 && atName.st_ino == now.st_ino &&
              atName.st_dev == now.st_dev)
            unlink(name.c_str());
        } else if (sized && ftruncate(fd, before.st_size) != 0) {
          VoTraceA(1, ("[winapi] " + name + " could not be cut back: " + strerror(errno) + "\n").c_str());
        }
      }
      if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
      }
      if (ok) {
        *keptAs = name;
        return true;
      }
      break;
    }
    e = errno;
    // Not a file of the user's own at that name (a link, a folder, a FIFO, another user's
    // file, which refuses the user's write): passed over, never written through.  Anything
    // else is the disk's refusal.
    if (e != EINVAL && e != ELOOP && e != EISDIR && e != ENXIO && e != EACCES && e != EPERM) break;
  }
  errno = e ? e : EEXIST;
  return false;
}

bool PassingFailure(int e) {
  return e == EMFILE || e == ENFILE || e == ENOMEM || e == EIO || e == EINTR || e == EAGAIN;
}

namespace {
// For tests: the stored file whose reads fail, and the errno they fail with (0: none).
std::mutex g_failMutex;
char g_failPath[4096];
int g_failErr = 0;

int FailureForTests(const std::string& path) {
  std::lock_guard<std::mutex> g(g_failMutex);
  return g_failErr && path == g_failPath ? g_failErr : 0;
}
}  // namespace

int ReadStoredFile(const std::string& path, size_t limit, std::string* text, std::string* why,
                   std::string* keptAs) {
  text->clear();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return VOSTORE_NONE;
    *why = strerror(errno);
    return VOSTORE_FAILED;
  }
  if (const int e = FailureForTests(path); e && RefusalOf(st, limit, true) == 0) {
    *why = strerror(e);
    errno = e;
    return VOSTORE_FAILED;
  }
  if (ReadOwnFile(path, limit, text)) return VOSTORE_READ;
  text->clear();
  // Judged again under the folder's lock, from what the name is now, and the file judged is
  // the one set aside: another process of the user replaces a stored file only under the lock,
  // so a file it wrote in the meantime (a folder set aside and the settings stored anew) is
  // read, never moved for what stood there before.
  const size_t slash = path.rfind('/');
  LockStoreFolder(slash == std::string::npos ? "." : path.substr(0, slash));
  struct Unlock {
    ~Unlock() { UnlockStoreFolder(); }
  } unlock;
  int e = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return VOSTORE_NONE;  // gone meanwhile
      *why = strerror(errno);
      return VOSTORE_FAILED;
    }
    int refusal = RefusalOf(st, limit, true);
    if (!refusal) {
      // The user's own regular file: read again under the lock.
      struct stat read;
      if (ReadOwnFile(path, limit, text, &read)) return VOSTORE_READ;
      e = errno;
      text->clear();
      struct stat now;
      if (lstat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) continue;
      refusal = RefusalOf(now, limit, true);
      st = now;
      if (!refusal && PassingFailure(e)) {
        // What the name is now decides: the user's own regular file that could not be read
        // for a passing reason stays where it is, unread.
        *why = strerror(e);
        errno = e;
        return VOSTORE_FAILED;
      }
    }
    // What is not the user's own regular file, and the user's own file that cannot be read
    // for any other reason, is set aside whole: that very file.
    *why = refusal ? VoFile_RefusalText(refusal) : strerror(e);
    if (SetAsideWhole(path, keptAs, &st)) return VOSTORE_SET_ASIDE;
    if (errno == ESTALE || errno == ENOENT) continue;  // another file stands there now: judged anew
    *why += std::string("; it could not be set aside: ") + strerror(errno);
    return VOSTORE_FAILED;
  }
  // The name changed under every look (not by a process of the user's: they hold the lock).
  *why = "it changed while it was read";
  errno = EAGAIN;
  return VOSTORE_FAILED;
}

namespace {

// Texts for the user waiting for their box.
struct Told {
  std::mutex m;
  std::vector<std::string> texts;
  std::set<std::string> ever;  // each text is told once a process
  UINT_PTR timer = 0;
};
Told& TheTold() {
  static auto* t = KeptForUnload(new Told);  // freed only by an unload (FreeOnUnload)
  return *t;
}

void CALLBACK ShowTold(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::string text;
  {
    Told& t = TheTold();
    std::lock_guard<std::mutex> g(t.m);
    t.timer = 0;
    for (const std::string& s : t.texts) text += (text.empty() ? "" : "\n\n") + s;
    t.texts.clear();
  }
  if (!text.empty()) MessageBoxA(nullptr, text.c_str(), "Stored settings", MB_OK | MB_ICONWARNING);
}

}  // namespace

void TellUserAboutStore(const std::string& text) {
  // Once a process; written at every level, as the user must act on it.
  Told& t = TheTold();
  std::lock_guard<std::mutex> g(t.m);
  if (!t.ever.insert(text).second) return;
  VoTraceA(-1, ("[winapi] " + text + "\n").c_str());
  // Shown from the message loop, not inside the call at work; what is told before the box
  // opens goes into the same box.
  t.texts.push_back(text);
  if (!t.timer) t.timer = SetTimer(nullptr, 0, 1, &ShowTold);
}

}  // namespace vo

using namespace vo;

VO_EXTERN_C int VoStore_Read(LPCSTR path, ULONGLONG maxBytes, char** data, size_t* size, char* why, size_t whySize,
                             char* keptAs, size_t keptAsSize) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  CopyOut("", why, whySize);
  CopyOut("", keptAs, keptAsSize);
  if (!path || !*path || !data || !size) {
    CopyOut(strerror(EINVAL), why, whySize);
    errno = EINVAL;
    return VOSTORE_FAILED;
  }
  const size_t limit = maxBytes > SIZE_MAX - 1 ? SIZE_MAX - 1 : static_cast<size_t>(maxBytes);
  std::string text, w, kept;
  const int r = ReadStoredFile(path, limit, &text, &w, &kept);
  CopyOut(w, why, whySize);
  CopyOut(kept, keptAs, keptAsSize);
  if (r == VOSTORE_SET_ASIDE) NoteFilesChanged();
  if (r != VOSTORE_READ) return r;
  *data = static_cast<char*>(malloc(text.size() + 1));
  if (!*data) {
    CopyOut(strerror(ENOMEM), why, whySize);
    errno = ENOMEM;
    return VOSTORE_FAILED;
  }
  memcpy(*data, text.data(), text.size());
  (*data)[text.size()] = '\0';
  *size = text.size();
  return r;
}

VO_EXTERN_C BOOL VoStore_KeepLines(LPCSTR path, const char* lines, size_t size, char* keptAs, size_t keptAsSize) {
  CopyOut("", keptAs, keptAsSize);
  if (!path || !*path || (!lines && size)) {
    errno = EINVAL;
    return FALSE;
  }
  std::string kept;
  FilesChangedOnExit note;
  if (!KeepLines(path, std::string(lines ? lines : "", size), &kept)) return FALSE;
  CopyOut(kept, keptAs, keptAsSize);
  return TRUE;
}

VO_EXTERN_C BOOL VoStore_SetAside(LPCSTR path, char* keptAs, size_t keptAsSize) {
  CopyOut("", keptAs, keptAsSize);
  if (!path || !*path) {
    errno = EINVAL;
    return FALSE;
  }
  std::string kept;
  FilesChangedOnExit note;
  if (!SetAsideWhole(path, &kept)) return FALSE;
  CopyOut(kept, keptAs, keptAsSize);
  return TRUE;
}

VO_EXTERN_C BOOL VoStore_SetAsideFile(LPCSTR path, ULONGLONG dev, ULONGLONG ino, char* keptAs, size_t keptAsSize) {
  CopyOut("", keptAs, keptAsSize);
  if (!path || !*path) {
    errno = EINVAL;
    return FALSE;
  }
  struct stat judged {};
  judged.st_dev = static_cast<dev_t>(dev);
  judged.st_ino = static_cast<ino_t>(ino);
  std::string kept;
  FilesChangedOnExit note;
  if (!SetAsideWhole(path, &kept, &judged)) return FALSE;
  CopyOut(kept, keptAs, keptAsSize);
  return TRUE;
}

VO_EXTERN_C void VoStore_FailReadsForTests(LPCSTR path, int err) {
  std::lock_guard<std::mutex> g(g_failMutex);
  snprintf(g_failPath, sizeof g_failPath, "%s", path ? path : "");
  g_failErr = path ? err : 0;
}

VO_EXTERN_C void VoStore_Lock(LPCSTR dir) { LockStoreFolder(dir ? dir : ""); }

VO_EXTERN_C void VoStore_Unlock(void) { UnlockStoreFolder(); }
