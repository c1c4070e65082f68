// Paths (both separators, names found regardless of case) and the file functions.
#include "internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace vo {

// A null path gives an empty string; every backslash becomes a slash: "a\b/c" gives "a/b/c".
std::string SlashPath(const char* path) {
  std::string s = path ? path : "";
  for (size_t i = s.find('\\'); i != std::string::npos; i = s.find('\\', i + 1)) s[i] = '/';
  return s;
}

std::string ToLowerAscii(std::string s) {
  // Only ASCII letters are folded; the bytes of a UTF-8 character are left alone, so "Ä" and "ä"
  // never compare equal.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IEquals(const std::string& a, const std::string& b) {
  // Comparing sizes first spares lowering two strings that cannot match.
  return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

namespace {
bool Exists(const std::string& p) {
  struct stat st;
  // lstat, so a link whose target is missing still counts as existing and is not replaced by a
  // case-insensitive match.
  return lstat(p.c_str(), &st) == 0;
}
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}
}  // namespace

// Resolves a path written with any case to the names on disk. An existing path is returned at
// once; otherwise each component is kept when it exists as written, else replaced by the directory
// entry equal to it regardless of case. For example "Data\File.TXT", with "data/file.txt" on disk,
// gives "data/file.txt".
std::string NativePath(const char* path) {
  std::string s = SlashPath(path);
  if (s.empty() || Exists(s)) return s;
  std::vector<std::string> parts;
  size_t i = 0;
  // Empty components are skipped, so "/a//b/" gives the parts "a" and "b", and the rebuilt path
  // loses its doubled and trailing slashes.
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) parts.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  // An absolute path starts from "/"; a relative one starts empty, so Join gives the bare name and
  // the scan below opens ".".
  std::string cur = s[0] == '/' ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& comp = parts[k];
    std::string cand = Join(cur, comp);
    // "." and ".." are kept literally, without a scan.
    if (comp == "." || comp == ".." || Exists(cand)) {
      cur = cand;
      continue;
    }
    std::string found;
    if (DIR* d = opendir(cur.empty() ? "." : cur.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // When several entries match, the smallest by bytes wins ("FILE" before "file"), so the
        // choice does not depend on the order readdir returns.
        if (n != "." && n != ".." && IEquals(n, comp) && (found.empty() || n < found)) found = n;
      }
      closedir(d);
    }
    // A component found in no case leaves it and all the rest as written, so a new file can still
    // be created under folders that were resolved.
    if (found.empty()) {  // missing: keep the rest as written
      for (size_t r = k; r < parts.size(); ++r) cur = Join(cur, parts[r]);
      return cur;
    }
    cur = Join(cur, found);
  }
  return cur;
}

// Counts 100-nanosecond units: seconds times 10^7 plus nanoseconds divided by 100, plus the fixed
// offset, so Unix time 0 maps to the offset itself. Times that would come out negative are clamped
// to 0; the 64-bit value is then split into its low and high 32 bits.
void FileTimeFromUnix(int64_t sec, long nsec, FILETIME* ft) {
  int64_t v = sec * 10000000LL + nsec / 100 + 116444736000000000LL;
  if (v < 0) v = 0;
  ft->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(v));
  ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
}

// Returns an errno code, or 0 to accept. The order of the tests decides the code: a link is ELOOP
// before its type is looked at. The size limit is inclusive: a file of exactly limit bytes passes.
// VoFile_RefusalText gives these codes their texts.
int RefusalOf(const struct stat& s, size_t limit, bool ownOnly) {
  if (S_ISLNK(s.st_mode)) return ELOOP;
  if (S_ISDIR(s.st_mode)) return EISDIR;
  if (!S_ISREG(s.st_mode)) return EINVAL;
  if (ownOnly && s.st_uid != OwnerUid()) return EPERM;
  if (static_cast<uint64_t>(s.st_size) > limit) return EFBIG;
  return 0;
}

namespace {

// Reads the open file whole (closing it); the checks of RefusalOf are made again on the file
// itself, so a name swapped meanwhile is caught.
bool ReadOpened(int fd, size_t limit, bool ownOnly, std::string* out, struct stat* info) {
  struct stat st;
  // fstat's own failure keeps its errno; otherwise RefusalOf judges the file that was actually
  // opened.
  int e = fstat(fd, &st) != 0 ? errno : RefusalOf(st, limit, ownOnly);
  if (e) {
    close(fd);
    errno = e;
    return false;
  }
  out->clear();
  // Reserved from the size at open; the loop below still allows less or more data than that.
  out->reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      e = errno;
      close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    // Checked chunk by chunk, so a file that grows after the fstat is stopped with EFBIG and no
    // partial data is returned.
    if (out->size() + static_cast<size_t>(n) > limit) {  // grew past the limit while read
      close(fd);
      out->clear();
      errno = EFBIG;
      return false;
    }
    out->append(buf, static_cast<size_t>(n));
  }
  // info receives the state after reading; when that second fstat fails it falls back to the state
  // taken before.
  if (info && fstat(fd, info) != 0) *info = st;
  close(fd);
  return true;
}

}  // namespace

// stat follows links, so a link to a regular file within the limit is read; ReadOwnFile is the
// form that refuses links and other users' files.
bool ReadRegularFile(const std::string& path, size_t limit, std::string* out, struct stat* info) {
  struct stat st;
  // Asked by name first, so that a FIFO, a device or a file over the limit is never opened;
  // O_NONBLOCK keeps a name swapped for a FIFO in between from blocking the open.
  if (stat(path.c_str(), &st) != 0) return false;
  if (int e = RefusalOf(st, limit, false)) {
    errno = e;
    return false;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  // ReadOpened always closes fd, on success and on failure.
  return ReadOpened(fd, limit, false, out, info);
}

// The same as ReadRegularFile, except that a link is refused (ELOOP) and the file must belong to
// OwnerUid (EPERM).
bool ReadOwnFile(const std::string& path, size_t limit, std::string* out, struct stat* info) {
  struct stat st;
  // The name itself, never what a link there points at; nothing but a regular file is
  // opened, and that without following a link or blocking on a FIFO put there meanwhile.
  if (lstat(path.c_str(), &st) != 0) return false;
  if (int e = RefusalOf(st, limit, true)) {
    errno = e;
    return false;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return false;
  return ReadOpened(fd, limit, true, out, info);
}

// A cap of 64 MiB (64 << 20 = 67108864 bytes).
bool ReadWholeFile(const std::string& path, std::string* out) { return ReadRegularFile(path, 64u << 20, out); }

// Writes until all bytes are out, retrying on EINTR; an error or a zero-byte write returns false.
// Empty data returns true without writing.
bool WriteAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

namespace {

// Example: for the base "cfg.ini" (7 characters) the name must be 15 characters long, such as
// ".cfg.ini.Ab3xYz".
bool IsTemporaryOf(const char* name, const std::string& base) {
  // ".<base>.XXXXXX": the six characters mkostemp puts in, letters and digits.
  const size_t n = strlen(name);
  if (n != base.size() + 8 || name[0] != '.' || name[base.size() + 1] != '.') return false;
  if (memcmp(name + 1, base.data(), base.size()) != 0) return false;
  for (size_t i = base.size() + 2; i < n; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// When each target's folder was last swept by this process (real monotonic seconds).
std::mutex g_sweptMutex;
// Keyed by the target path after any link was resolved; the map is freed only at an unload, like
// the other singletons.
std::map<std::string, int64_t>& Swept() {
  static auto* m = KeptForUnload(new std::map<std::string, int64_t>);
  return *m;
}

// A monotonic clock, so setting the wall clock neither skips nor repeats a sweep.
int64_t MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}

}  // namespace

// Returns the number of files removed; 0 when the folder cannot be opened. Only names that
// IsTemporaryOf matches against one of the bases are considered.
int SweepStaleTemporaries(const std::string& dir, const std::vector<std::string>& bases, int64_t minAgeSeconds) {
  // The folder itself is not followed when it is a link; every name is looked at and removed
  // relative to it, so a name replaced by a link meanwhile is removed as the link, never
  // followed.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dfd < 0) return 0;
  // On success the DIR owns dfd and closedir closes it; only on failure is dfd closed here.
  DIR* d = fdopendir(dfd);
  if (!d) {
    close(dfd);
    return 0;
  }
  const time_t now = time(nullptr);
  int removed = 0;
  while (struct dirent* e = readdir(d)) {
    // Every temporary begins with '.', so other names are skipped before any comparison.
    if (e->d_name[0] != '.') continue;
    bool ours = false;
    // An empty base would match every ".." + six-character name, so empty bases are skipped.
    for (const std::string& b : bases) ours = ours || (!b.empty() && IsTemporaryOf(e->d_name, b));
    if (!ours) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Only the user's own plain files, and only when no writer can still be at work on them.
    if (!S_ISREG(st.st_mode) || st.st_uid != OwnerUid() || st.st_nlink != 1) continue;
    // Age is the wall clock against the modification time: with a minimum of 3600 a file written
    // ten minutes ago is kept, and a time in the future always counts as fresh.
    if (now - st.st_mtime < minAgeSeconds) continue;
    if (unlinkat(dfd, e->d_name, 0) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

// Writes data under a temporary name beside the target and renames it over the target, so readers
// see either the old or the whole new content. Returns false with errno set; on failure the
// temporary is removed and the target is left untouched.
bool WriteFileAtomic(const std::string& pathIn, const std::string& data, int modeIfNew, bool durable,
                     unsigned flags) {
  std::string path = pathIn;
  char real[PATH_MAX];
  struct stat lst;
  // With kFollowLink, a target that is a link has its resolved target written and the link kept;
  // without it, the rename replaces the link itself.
  if ((flags & kFollowLink) && lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) &&
      realpath(path.c_str(), real))
    path = real;
  size_t slash = path.rfind('/');
  // "a.txt" gives the folder "."; "/a.txt" gives "/"; "x/y/a.txt" gives "x/y".
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Temporaries that writers killed before their rename left beside the target go first:
  // once a process per target and stale age, so a burst of writes reads the folder once.
  {
    const int64_t now = MonotonicSeconds();
    std::unique_lock<std::mutex> lk(g_sweptMutex);
    // The first write to a path in this process always sweeps; later ones sweep only after
    // kStaleTemporarySeconds. The lock is released before the sweep so that other writers do not
    // wait on a directory scan.
    auto [it, fresh] = Swept().emplace(path, now);
    if (fresh || now - it->second >= kStaleTemporarySeconds) {
      it->second = now;
      lk.unlock();
      SweepStaleTemporaries(dir, {base}, kStaleTemporarySeconds);
    }
  }
  // A name of its own, made exclusively beside the target (never a link someone planted).
  std::string tmpl = Join(dir, "." + base + ".XXXXXX");
  // mkostemp rewrites the XXXXXX in place, so it needs a writable, terminated copy of the
  // template.
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back('\0');
  int fd = mkostemp(t.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The mode of the file at the name (a link there is replaced, and lends it nothing).
  mode_t mode = !(flags & kForceMode) && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                    ? (st.st_mode & 07777)
                    : static_cast<mode_t>(modeIfNew);
  // The final mode is set before any data is written.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data);
  // With durable, the data reaches the disk before the rename makes it visible under the target's
  // name.
  if (ok && durable) ok = fsync(fd) == 0;
  int e = errno;
  if (close(fd) != 0) ok = false;
  if (ok && rename(t.data(), path.c_str()) != 0) {
    e = errno;
    ok = false;
  }
  if (!ok) {
    unlink(t.data());
    errno = e;
  }
  return ok;
}

// Opens path for appending, creating it with modeIfNew when needed; the result must be a regular
// file of OwnerUid, otherwise -1 with EINVAL. O_NOFOLLOW refuses a link as the last component and
// O_NONBLOCK keeps a FIFO from blocking.
int OpenForAppend(const std::string& path, int modeIfNew, bool* created) {
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = -1;
  if (created) {
    // Whether the file is made here: made exclusively, else the one that is there.
    *created = false;
    // Create exclusively, else open what is there; if the file vanishes in between, the next try
    // creates it. After three such losses the function gives up with ENOENT.
    for (int tries = 0; fd < 0 && tries < 3; ++tries) {
      fd = open(path.c_str(), flags | O_CREAT | O_EXCL, static_cast<mode_t>(modeIfNew));
      if (fd >= 0) {
        *created = true;
        break;
      }
      if (errno != EEXIST) return -1;
      fd = open(path.c_str(), flags);
      if (fd < 0 && errno != ENOENT) return -1;  // ENOENT: gone meanwhile, made anew
    }
  } else {
    fd = open(path.c_str(), flags | O_CREAT, static_cast<mode_t>(modeIfNew));
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != OwnerUid()) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

namespace {
// -1 means the real uid is used; set only by VoFile_SetOwnerForTests.
long g_ownerForTests = -1;
}

uid_t OwnerUid() { return g_ownerForTests >= 0 ? static_cast<uid_t>(g_ownerForTests) : getuid(); }

std::string HomeDir() {
  const char* h = getenv("HOME");
  // HOME counts only when it is absolute; a relative or empty value falls back to the password
  // database.
  if (h && h[0] == '/') return h;
  // Not from the environment: the user's entry in the password database.
  std::vector<char> buf(16384);
  struct passwd pw, *found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  // Empty when neither source gives an absolute folder.
  return {};
}

// Example: "/home/u/link/../x/." has the parts home, u, link, .., x, the last ".." at index 3;
// realpath("/home/u/link/..") resolves the link before going up, and "/x" is appended to its
// result. Without "..", "/a//b/./" just becomes "/a/b".
std::string FolderAsOpened(const std::string& dir) {
  // Empty components and "." name the folder they follow; "link/." opens the link's target,
  // so it is looked at as "link".  Up to the last "..", the kernel walks the path as realpath
  // does.  A relative path is left as it is.
  if (dir.empty() || dir[0] != '/') return dir;
  std::vector<std::string> parts;
  size_t lastUp = std::string::npos;
  for (size_t i = 0; i <= dir.size();) {
    size_t j = dir.find('/', i);
    if (j == std::string::npos) j = dir.size();
    const std::string c = dir.substr(i, j - i);
    if (!c.empty() && c != ".") {
      if (c == "..") lastUp = parts.size();
      parts.push_back(c);
    }
    i = j + 1;
  }
  std::string out;
  size_t from = 0;
  if (lastUp != std::string::npos) {
    std::string walked;
    for (size_t k = 0; k <= lastUp; ++k) walked += "/" + parts[k];
    char real[PATH_MAX];
    // realpath's failure returns dir unchanged, which the caller's lstat then refuses.
    if (!realpath(walked.c_str(), real)) return dir;  // refused as it is, by the check
    out = real;
    // A realpath of "/" is cleared so that appending "/x" does not give "//x"; an empty result is
    // returned as "/".
    if (out == "/") out.clear();
    from = lastUp + 1;
  }
  for (size_t k = from; k < parts.size(); ++k) out += "/" + parts[k];
  return out.empty() ? "/" : out;
}

// Refusals fill why with "the folder <dir> " followed by the reason, and the checks run in this
// order: absolute path, then lstat of the folder as it will be opened, not a link, a folder, owned
// by OwnerUid, not writable by group or others.
bool PrivateDirUsable(const std::string& dir, bool create, std::string* why) {
  auto refuse = [&](const std::string& text) {
    if (why) *why = "the folder " + dir + " " + text;
    return false;
  };
  if (dir.empty() || dir[0] != '/') return refuse("is not an absolute path");
  // The result of creating is not looked at: a folder that could not be made fails the lstat
  // below.
  if (create) EnsureDir0700(dir);
  // Checked as it will be opened, however its path is spelt.
  const std::string opened = FolderAsOpened(dir);
  struct stat st;
  if (lstat(opened.c_str(), &st) != 0) return refuse(std::string("cannot be used: ") + strerror(errno));
  if (S_ISLNK(st.st_mode)) return refuse("is a symbolic link; it is not used");
  if (!S_ISDIR(st.st_mode)) return refuse("is not a folder");
  if (st.st_uid != OwnerUid()) return refuse("belongs to another user; it is not used");
  if (st.st_mode & 0022) return refuse("can be written by other users; it is not used");
  return true;
}

// Maps an errno to a Windows error code; every errno not listed gives the general failure value.
DWORD ErrnoToError(int e, const std::string& path) {
  switch (e) {
    case ENOENT: {
      size_t slash = path.rfind('/');
      // ENOENT is split: for "/a/b/c" with "/a/b" missing the path is not found; for a name
      // without a slash, a top-level "/x" or an empty path it is the file that is not found.
      if (slash != std::string::npos && slash > 0) {
        struct stat st;
        if (stat(path.substr(0, slash).c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
      }
      return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return 80;  // ERROR_FILE_EXISTS
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file may not grow: a quota or a size limit, full to the writer
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return 206;  // ERROR_FILENAME_EXCED_RANGE
    case ENOEXEC:
      return ERROR_BAD_FORMAT;  // a file that is no program the system can run
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

}  // namespace vo

using namespace vo;

namespace {


// Only the owner's write bit decides read-only. A name starting with '.' is hidden, except "." and
// ".." themselves; FILE_ATTRIBUTE_NORMAL is given only when no other attribute applies.
DWORD AttributesOf(const std::string& name, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (!a) a = FILE_ATTRIBUTE_NORMAL;
  return a;
}

// Owns fd: it is closed when the last shared reference is released, which after RemoveHandle can
// be a caller still holding the object from GetAs.
struct FileObj : Object {
  explicit FileObj(int f) : Object(Kind::File), fd(f) {}
  ~FileObj() override { close(fd); }
  int fd;
};

struct FindEntry {
  std::string name;
  struct stat st;
};
// The entries are gathered once, when the search starts; pos is the index of the next one to hand
// out.
struct FindObj : Object {
  FindObj() : Object(Kind::Find) {}
  std::vector<FindEntry> entries;
  size_t pos = 0;
};

// Windows wildcards, without regard to case: '*' any run, '?' one character.
bool WildMatch(const char* p, const char* s) {
  // "*.*" matches everything, names without a dot such as "README" included.
  if (strcmp(p, "*.*") == 0) return true;
  const char *star = nullptr, *ss = nullptr;
  while (*s) {
    char pc = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    char sc = static_cast<char>(tolower(static_cast<unsigned char>(*s)));
    if (*p == '*') {
      star = p++;
      ss = s;
    } else if (*p == '?' || (*p && pc == sc)) {
      ++p;
      ++s;
    } else if (star) {
      p = star + 1;
      s = ++ss;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// Fills the size as two 32-bit halves and the three times; the creation time is filled from
// st_mtim like the write time.
template <class FD, class CH>
void FillTimes(const struct stat& st, FD* fd) {
  fd->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  fd->nFileSizeLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_size));
  FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, &fd->ftCreationTime);
  FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec, &fd->ftLastAccessTime);
  FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, &fd->ftLastWriteTime);
}

void FillA(const FindEntry& e, WIN32_FIND_DATAA* fd) {
  memset(fd, 0, sizeof *fd);
  fd->dwFileAttributes = AttributesOf(e.name, e.st);
  FillTimes<WIN32_FIND_DATAA, char>(e.st, fd);
  // Cut to at most MAX_PATH - 1 bytes by Utf8CutLen; the memset above leaves the rest zero, so the
  // name stays terminated.
  size_t n = Utf8CutLen(e.name.data(), e.name.size(), MAX_PATH - 1);
  memcpy(fd->cFileName, e.name.data(), n);
}

void FillW(const FindEntry& e, WIN32_FIND_DATAW* fd) {
  memset(fd, 0, sizeof *fd);
  fd->dwFileAttributes = AttributesOf(e.name, e.st);
  FillTimes<WIN32_FIND_DATAW, WCHAR>(e.st, fd);
  std::u16string w = Utf8ToUtf16(e.name);
  size_t n = std::min<size_t>(w.size(), MAX_PATH - 1);
  // When the cut falls between the two halves of a surrogate pair, the lone high half is dropped
  // too.
  if (n > 0 && n < w.size() && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
  memcpy(fd->cFileName, w.data(), n * sizeof(WCHAR));
}

// Splits the pattern at its last slash ("/x" gives the folder "/"). Without a wildcard the one
// path is looked up through NativePath and reported under its name on disk; with one, the folder
// is scanned and the matches are sorted by bytes. Registers the search as a handle and returns it
// with the object, whose first entry the caller hands out.
HANDLE FindFirst(const std::string& pattern, std::shared_ptr<FindObj>* out) {
  std::string p = SlashPath(pattern.c_str());
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "" : p.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  auto obj = std::make_shared<FindObj>();
  // A pattern ending in a separator, such as "dir/", names no file.
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (name.find_first_of("*?") == std::string::npos) {
    std::string resolved = NativePath(p.c_str());
    FindEntry e;
    if (stat(resolved.c_str(), &e.st) != 0) {
      SetLastError(ErrnoToError(errno, resolved));
      return INVALID_HANDLE_VALUE;
    }
    size_t s2 = resolved.rfind('/');
    e.name = s2 == std::string::npos ? resolved : resolved.substr(s2 + 1);
    obj->entries.push_back(e);
  } else {
    // Wildcards are matched in the last component only; the folder part goes through NativePath as
    // a plain path.
    std::string d = dir.empty() ? "." : NativePath(dir.c_str());
    DIR* dh = opendir(d.c_str());
    if (!dh) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    while (dirent* de = readdir(dh)) {
      std::string n = de->d_name;
      if (n == "." || n == ".." || !WildMatch(name.c_str(), n.c_str())) continue;
      FindEntry e;
      e.name = n;
      std::string full = d == "/" ? "/" + n : d + "/" + n;
      // lstat is the fallback, so a link whose target is missing is still listed, with the link's
      // own state.
      if (stat(full.c_str(), &e.st) != 0 && lstat(full.c_str(), &e.st) != 0) continue;
      obj->entries.push_back(e);
    }
    closedir(dh);
    std::sort(obj->entries.begin(), obj->entries.end(),
              [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    if (obj->entries.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  *out = obj;
  return AddHandle(obj);
}

// The next entry of a search (data: the caller's record, which must be given); false with the
// error set (ERROR_INVALID_HANDLE, ERROR_NO_MORE_FILES) when there is none.
bool FindNext(HANDLE h, const void* data, FindEntry* out) {
  auto obj = GetAs<FindObj>(h, Kind::Find);
  // A null record is reported as an invalid handle too, and the position is not moved.
  if (!obj || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (obj->pos >= obj->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  *out = obj->entries[obj->pos++];
  return true;
}

}  // namespace

VO_EXTERN_C HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<FindObj> obj;
  HANDLE h = FindFirst(lpFileName, &obj);
  if (h == INVALID_HANDLE_VALUE) return h;
  // The first entry is consumed here, so the first FindNextFileA returns the second.
  FillA(obj->entries[obj->pos++], lpFindFileData);
  return h;
}

VO_EXTERN_C BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  FindEntry e;
  if (!FindNext(hFindFile, lpFindFileData, &e)) return FALSE;
  FillA(e, lpFindFileData);
  return TRUE;
}

VO_EXTERN_C HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<FindObj> obj;
  HANDLE h = FindFirst(Utf16ToUtf8(lpFileName), &obj);
  if (h == INVALID_HANDLE_VALUE) return h;
  // The wide form converts the pattern to UTF-8 and shares the search with the narrow one.
  FillW(obj->entries[obj->pos++], lpFindFileData);
  return h;
}

VO_EXTERN_C BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  FindEntry e;
  if (!FindNext(hFindFile, lpFindFileData, &e)) return FALSE;
  FillW(e, lpFindFileData);
  return TRUE;
}

VO_EXTERN_C BOOL FindClose(HANDLE hFindFile) {
  // The kind is checked first, so FindClose never closes a file handle.
  if (!GetAs<FindObj>(hFindFile, Kind::Find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return RemoveHandle(hFindFile) ? TRUE : FALSE;
}

VO_EXTERN_C DWORD GetFileAttributesA(LPCSTR lpFileName) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string p = NativePath(lpFileName);
  struct stat st;
  // stat follows links, and the attributes come from the last component of the resolved path.
  if (stat(p.c_str(), &st) != 0) {
    SetLastError(ErrnoToError(errno, p));
    return INVALID_FILE_ATTRIBUTES;
  }
  size_t slash = p.rfind('/');
  return AttributesOf(slash == std::string::npos ? p : p.substr(slash + 1), st);
}

VO_EXTERN_C DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesA(Utf16ToUtf8(lpFileName).c_str());
}

// The share mode, security attributes, flags and template are ignored. An access mask with neither
// GENERIC_READ nor GENERIC_WRITE opens read-only.
VO_EXTERN_C HANDLE CreateFileA(LPCSTR lpFileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                               DWORD, HANDLE) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string p = NativePath(lpFileName);
  int flags = O_CLOEXEC;
  bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
  flags |= (r && w) ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
  struct stat st;
  bool existed = stat(p.c_str(), &st) == 0;
  // A folder is refused before anything is opened, whatever the disposition.
  if (existed && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // Truncating needs write access: TRUNCATE_EXISTING or CREATE_ALWAYS without GENERIC_WRITE is
  // refused.
  if ((flags & O_TRUNC) && !w) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int fd = open(p.c_str(), flags, 0666);
  // Noted whenever writing or creating was asked for, even when the open below fails.
  if (w || (flags & O_CREAT)) NoteFilesChanged();  // created or truncated
  if (fd < 0) {
    SetLastError(ErrnoToError(errno, p));
    return INVALID_HANDLE_VALUE;
  }
  // On success the last error tells CREATE_ALWAYS and OPEN_ALWAYS callers whether the file was
  // already there; it is reset to success for every other case.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return AddHandle(std::make_shared<FileObj>(fd));
}

// Reads until n bytes are in or the end of the file; a short count at the end still returns TRUE.
// Every read error is reported as ERROR_ACCESS_DENIED. A null buffer is allowed only with n of 0.
VO_EXTERN_C BOOL ReadFile(HANDLE hFile, LPVOID buf, DWORD n, LPDWORD got, void*) {
  auto f = GetAs<FileObj>(hFile, Kind::File);
  if (got) *got = 0;
  if (!f || (!buf && n)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  while (total < n) {
    ssize_t r = read(f->fd, static_cast<char*>(buf) + total, n - total);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (r == 0) break;
    total += static_cast<DWORD>(r);
  }
  if (got) *got = total;
  return TRUE;
}

VO_EXTERN_C BOOL WriteFile(HANDLE hFile, LPCVOID buf, DWORD n, LPDWORD put, void*) {
  auto f = GetAs<FileObj>(hFile, Kind::File);
  if (put) *put = 0;
  if (!f || (!buf && n)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FilesChangedOnExit note;
  DWORD total = 0;
  while (total < n) {
    ssize_t r = write(f->fd, static_cast<const char*>(buf) + total, n - total);
    if (r < 0 && errno == EINTR) continue;
    // On failure the bytes already written are still reported through put.
    if (r <= 0) {
      SetLastError(errno == ENOSPC ? 112 /* ERROR_DISK_FULL */ : ERROR_ACCESS_DENIED);
      if (put) *put = total;
      return FALSE;
    }
    total += static_cast<DWORD>(r);
  }
  if (put) *put = total;
  return TRUE;
}

// The last error is set to success so a caller can tell a real size whose low half equals
// INVALID_FILE_SIZE from a failure. A size of 0x100000005 gives *high of 1 and returns 5.
VO_EXTERN_C DWORD GetFileSize(HANDLE hFile, LPDWORD high) {
  auto f = GetAs<FileObj>(hFile, Kind::File);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (high) *high = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(st.st_size));
}

VO_EXTERN_C BOOL GetFileTime(HANDLE hFile, LPFILETIME c, LPFILETIME a, LPFILETIME w) {
  auto f = GetAs<FileObj>(hFile, Kind::File);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Creation is reported with the modification time, as in FillTimes.
  if (c) FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, c);
  if (a) FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec, a);
  if (w) FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, w);
  return TRUE;
}

VO_EXTERN_C BOOL DeleteFileA(LPCSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string p = NativePath(lpFileName);
  struct stat st;
  // lstat, so a link to a folder is unlinked as a link while a real folder is refused.
  if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  FilesChangedOnExit note;
  if (unlink(p.c_str()) != 0) {
    SetLastError(ErrnoToError(errno, p));
    return FALSE;
  }
  return TRUE;
}

// The whole source is read first (64 MiB at most). It is written atomically and durably, following
// a link at the destination; the source's permission bits are used only when the destination is
// new, since an existing regular file keeps its own mode.
VO_EXTERN_C BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL bFailIfExists) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string src = NativePath(from), dst = NativePath(to);
  std::string data;
  if (!ReadWholeFile(src, &data)) {
    SetLastError(ErrnoToError(errno, src));
    return FALSE;
  }
  struct stat st;
  if (bFailIfExists && stat(dst.c_str(), &st) == 0) {
    SetLastError(80);  // ERROR_FILE_EXISTS
    return FALSE;
  }
  struct stat sst;
  int mode = stat(src.c_str(), &sst) == 0 ? static_cast<int>(sst.st_mode & 0777) : 0644;
  FilesChangedOnExit note;
  if (!WriteFileAtomic(dst, data, mode, true, kFollowLink)) {
    SetLastError(ErrnoToError(errno, dst));
    return FALSE;
  }
  return TRUE;
}

VO_EXTERN_C BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string src = NativePath(from), dst = NativePath(to);
  struct stat st;
  // lstat, so any entry at the destination, even a dangling link, is refused; rename errors are
  // mapped against the source path.
  if (lstat(dst.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  FilesChangedOnExit note;
  if (rename(src.c_str(), dst.c_str()) != 0) {
    SetLastError(ErrnoToError(errno, src));
    return FALSE;
  }
  return TRUE;
}

VO_EXTERN_C BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string p = NativePath(lpPathName);
  FilesChangedOnExit note;
  // Mode 0777 before the umask.
  if (mkdir(p.c_str(), 0777) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrnoToError(errno, p));
    return FALSE;
  }
  return TRUE;
}

namespace {
// When buf is null or too small, returns the size needed including the terminator; on success
// returns the length without it. "/tmp/" with size 5 returns 6; with size 6 it is copied and 5 is
// returned.
DWORD CopyOut(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}
}  // namespace

VO_EXTERN_C DWORD GetCurrentDirectoryA(DWORD n, LPSTR buf) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOut(cwd, buf, n);
}

VO_EXTERN_C DWORD GetTempPathA(DWORD n, LPSTR buf) {
  const char* t = getenv("TMPDIR");
  // TMPDIR counts only when it is absolute; the result always ends in a slash.
  std::string s = t && *t == '/' ? t : "/tmp";
  if (s.back() != '/') s += '/';
  return CopyOut(s, buf, n);
}

VO_EXTERN_C DWORD GetWindowsDirectoryA(LPSTR buf, UINT n) { return CopyOut(StateDir(), buf, n); }

VO_EXTERN_C DWORD GetSystemDirectoryA(LPSTR buf, UINT n) {
  std::string d = StateDir() + "/system32";
  // The folder is made on every call and the result of making it is not looked at.
  EnsureDir0700(d);
  return CopyOut(d, buf, n);
}

// Outputs are cleared first so a failure never leaves stale pointers. On success *data is a
// malloc'd copy with a terminator after the last byte, for the caller to free; errno is left as
// ReadRegularFile set it.
VO_EXTERN_C BOOL VoFile_ReadAll(LPCSTR path, ULONGLONG maxBytes, char** data, size_t* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!data || !size) {
    errno = EINVAL;
    return FALSE;
  }
  std::string s;
  if (!path || !*path) {
    errno = ENOENT;
    return FALSE;
  }
  // Capped at SIZE_MAX - 1, so the s.size() + 1 below cannot wrap.
  const size_t limit = maxBytes > SIZE_MAX - 1 ? SIZE_MAX - 1 : static_cast<size_t>(maxBytes);
  if (!ReadRegularFile(NativePath(path), limit, &s)) return FALSE;
  *data = static_cast<char*>(malloc(s.size() + 1));
  if (!*data) {
    errno = ENOMEM;
    return FALSE;
  }
  memcpy(*data, s.data(), s.size());
  (*data)[s.size()] = '\0';
  *size = s.size();
  return TRUE;
}

// With an empty path, ENOENT always maps to ERROR_FILE_NOT_FOUND.
VO_EXTERN_C DWORD VoError_FromErrno(int err) { return ErrnoToError(err, std::string()); }

VO_EXTERN_C const char* VoFile_RefusalText(int err) {
  // The texts for the codes RefusalOf returns; an EPERM or EINVAL from elsewhere gets the same
  // text.
  switch (err) {
    case EINVAL: return "not a regular file";
    case EFBIG: return "too large";
    case EISDIR: return "a folder";
    case ELOOP: return "a symbolic link";
    case EPERM: return "another user's file";
    default: return strerror(err);
  }
}

// The index after the last separator of either kind: "a\b/c.txt" gives 4; no separator, or a null
// path, gives 0.
VO_EXTERN_C size_t VoPath_AfterLastSeparator(LPCSTR path) {
  if (!path) return 0;
  size_t r = 0;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == '\\' || path[i] == '/') r = i + 1;
  return r;
}

// Rounds the start up and the end down to whole pages, so only pages lying fully inside the block
// are given back. With 4096-byte pages, data at 0x1010 and size 0x3000 give 0x2000 to 0x4000. A
// block holding no whole page returns FALSE.
VO_EXTERN_C BOOL VoMemory_GiveBackPages(void* data, size_t size, void** first, void** end) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t a = (begin + page - 1) & ~(page - 1);
  const uintptr_t b = (begin + size) & ~(page - 1);
  if (!data || a >= b || madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED) != 0) return FALSE;
  if (first) *first = reinterpret_cast<void*>(a);
  if (end) *end = reinterpret_cast<void*>(b);
  return TRUE;
}

// A negative uid goes back to the real one.
VO_EXTERN_C void VoFile_SetOwnerForTests(long uid) { g_ownerForTests = uid; }

VO_EXTERN_C BOOL VoFile_PrivateDir(LPCSTR dir, BOOL create, char* why, size_t whySize) {
  std::string w;
  const bool ok = PrivateDirUsable(dir ? std::string(dir) : std::string(), create != FALSE, &w);
  // why is written whenever a buffer is given: empty on success, cut to fit by snprintf.
  if (why && whySize) snprintf(why, whySize, "%s", w.c_str());
  return ok ? TRUE : FALSE;
}

// Returns TRUE with a reason when other users could change the folder or it cannot be checked,
// FALSE when they cannot. The folder and then each folder above it up to "/" must belong to
// OwnerUid or root; a folder above it may be writable by others only when it has the sticky bit.
VO_EXTERN_C BOOL VoFile_OpenToOthers(LPCSTR folder, char* why, size_t whySize) {
  const std::string root = folder ? folder : "";
  auto could = [&](const std::string& text) {
    if (why && whySize) snprintf(why, whySize, "%s", text.c_str());
    return TRUE;
  };
  auto theirs = [](const struct stat& f) { return f.st_uid != OwnerUid() && f.st_uid != 0; };
  struct stat st;
  if (root.empty() || root[0] != '/') return could("is not an absolute path");
  if (lstat(root.c_str(), &st) != 0) return could(std::string("cannot be checked: ") + strerror(errno));
  if (theirs(st)) return could("belongs to another user");
  if (st.st_mode & 0022) return could("can be written by other users");
  // For "/home/u/app" the folders checked are "/home/u", "/home" and "/".
  for (size_t slash = root.size(); slash > 0;) {
    slash = root.rfind('/', slash - 1);
    if (slash == std::string::npos) break;
    const std::string up = slash == 0 ? "/" : root.substr(0, slash);
    struct stat u;
    if (lstat(up.c_str(), &u) != 0)
      return could("lies in " + up + ", which cannot be checked (" + std::string(strerror(errno)) + ")");
    if (theirs(u)) return could("lies in " + up + ", which belongs to another user");
    if ((u.st_mode & 0022) && !(u.st_mode & S_ISVTX)) return could("lies in " + up + ", which other users can write");
  }
  if (why && whySize) why[0] = 0;
  return FALSE;
}

VO_EXTERN_C BOOL VoState_Directory(char* dir, size_t dirSize, char* why, size_t whySize) {
  const std::string d = StateDirPath();
  std::string w;
  bool ok = !d.empty();
  if (!ok) w = "there is no state folder: no home folder is known";
  else ok = PrivateDirUsable(d, true, &w);
  // The path is copied even when it is unusable, so the caller can name it in a message.
  if (dir && dirSize) snprintf(dir, dirSize, "%s", d.c_str());
  if (why && whySize) snprintf(why, whySize, "%s", w.c_str());
  // A buffer too small for the whole path makes the call fail, even though a cut copy was written.
  if (ok && d.size() >= dirSize) ok = false;
  return ok ? TRUE : FALSE;
}

VO_EXTERN_C DWORD VoState_Path(char* dir, size_t dirSize) {
  const std::string d = StateDirPath();
  if (d.empty()) return 0;
  // Returns 0 when there is no state folder; otherwise follows CopyOut's convention.
  if (!dir || dirSize <= d.size()) return static_cast<DWORD>(d.size() + 1);
  memcpy(dir, d.c_str(), d.size() + 1);
  return static_cast<DWORD>(d.size());
}

VO_EXTERN_C BOOL VoFile_WriteAtomic(LPCSTR path, const void* data, size_t size, DWORD mode, DWORD flags) {
  if (!path || !*path || (!data && size)) {
    errno = EINVAL;
    return FALSE;
  }
  FilesChangedOnExit note;
  unsigned f = 0;
  // The public flags are mapped one by one; data reaches the disk unless VOFILE_NOT_DURABLE is
  // given.
  if (flags & VOFILE_FOLLOW_LINK) f |= kFollowLink;
  if (flags & VOFILE_FORCE_MODE) f |= kForceMode;
  return WriteFileAtomic(path, std::string(static_cast<const char*>(data), size), static_cast<int>(mode),
                         !(flags & VOFILE_NOT_DURABLE), f)
             ? TRUE
             : FALSE;
}

VO_EXTERN_C int VoFile_SweepTemporaries(LPCSTR dir, const LPCSTR* names, size_t count, DWORD minAgeSeconds) {
  if (!dir || !*dir || (!names && count)) return 0;
  std::vector<std::string> bases;
  for (size_t i = 0; i < count; ++i)
    if (names[i] && *names[i] && !strchr(names[i], '/')) bases.emplace_back(names[i]);
  return SweepStaleTemporaries(dir, bases, static_cast<int64_t>(minAgeSeconds));
}

VO_EXTERN_C BOOL VoFile_Append(LPCSTR path, const void* data, size_t size, DWORD modeIfNew) {
  if (!path || !*path || (!data && size)) {
    errno = EINVAL;
    return FALSE;
  }
  FilesChangedOnExit note;
  // No created pointer is passed, so the file is opened or created in one open without O_EXCL.
  const int fd = OpenForAppend(path, static_cast<int>(modeIfNew));
  if (fd < 0) return FALSE;
  bool ok = WriteAll(fd, std::string(static_cast<const char*>(data), size));
  // errno from the write is kept, so a later close failure does not replace it.
  const int e = errno;
  if (close(fd) != 0) ok = false;
  if (!ok) errno = e;
  return ok ? TRUE : FALSE;
}

VO_EXTERN_C BOOL VoFile_DeleteOwn(LPCSTR path) {
  if (!path || !*path) {
    errno = EINVAL;
    return FALSE;
  }
  // The folders are found as every file function finds them; the file only by its exact name:
  // one in other case is another file here, and a delete takes only the file it names.
  const std::string p = SlashPath(path);
  const size_t slash = p.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : NativePath(p.substr(0, slash).c_str()));
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // A path ending in '/' leaves an empty name; it, "." and ".." are refused as folders.
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return FALSE;
  }
  // The folder is held open: what is looked at is what is removed, by the same name in it.
  const int dfd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return FALSE;
  struct stat st;
  int err = 0;
  // The same order of refusals as RefusalOf, without a size limit.
  if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) err = errno;
  else if (S_ISLNK(st.st_mode)) err = ELOOP;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;
  else if (st.st_uid != OwnerUid()) err = EPERM;
  else {
    FilesChangedOnExit note;
    if (unlinkat(dfd, name.c_str(), 0) != 0) err = errno;
  }
  close(dfd);
  if (err != 0) {
    errno = err;
    return FALSE;
  }
  return TRUE;
}
