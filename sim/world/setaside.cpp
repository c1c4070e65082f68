// Damaged lines of the stored files: each is skipped alone, kept for the user beside its file
// ("<file>.bad") and taken out of the file, and the user is told which entries were set
// aside.  The state directory's lock, and the sweep of killed writers' temporary files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "winapi_ext.h"
#include "world.h"
#include "worldini.h"

namespace vosim {

namespace {
// Locks held by this thread (of this library's world): a nested lock is the one held.
thread_local int t_lockDepth = 0;
}  // namespace

StateDirLock::StateDirLock(const std::string& dir) {
  if (t_lockDepth++ > 0) return;
  fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ >= 0)
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

StateDirLock::~StateDirLock() {
  --t_lockDepth;
  if (fd_ >= 0) close(fd_);
}

std::string SetAsideName(const std::string& path) {
  struct stat st;
  std::string name = path + ".bad";
  for (int n = 2; lstat(name.c_str(), &st) == 0 && n < 10000; ++n) name = path + ".bad." + std::to_string(n);
  return name;
}

std::string WithoutLines(const std::string& text, const DamagedLines& lines) {
  std::vector<int> drop;
  for (const DamagedLine& d : lines) drop.push_back(d.line);
  std::sort(drop.begin(), drop.end());
  std::string out;
  out.reserve(text.size());
  ForEachLine(text, [&](const std::string&, int n, size_t at, size_t next) {
    if (!std::binary_search(drop.begin(), drop.end(), n)) out.append(text, at, next - at);
  });
  return out;
}

std::string DamagedEntriesText(const DamagedLines& lines) {
  std::string out;
  for (const DamagedLine& d : lines) {
    if (!out.empty()) out += ", ";
    out += d.entry;
  }
  return out;
}

void SweepStateTemporaries(const std::string& dir) {
  // Every file the simulated world and the platform keep in the state directory.
  static const char* const kFiles[] = {"vowlapi.state", "wapicerts.state", "ConnectionSharing", "winreg",
                                       "VoMediaServer.state"};
  VoFile_SweepTemporaries(dir.c_str(), kFiles, sizeof kFiles / sizeof kFiles[0], VOFILE_STALE_SECONDS);
}

namespace {

// Appends the lines, under a heading that says when and from where, to "<path>.bad", else to
// the next set-aside name that takes them (a link or another user's file at a name is
// passed over); keptAt names the file.
bool KeepDamagedLines(const std::string& path, const DamagedLines& lines, std::string& keptAt, std::string& error) {
  SYSTEMTIME t;
  GetSystemTime(&t);
  std::string text = Fmt("# %04u-%02u-%02u %02u:%02u:%02u UTC, set aside from %s:\n", t.wYear, t.wMonth, t.wDay,
                         t.wHour, t.wMinute, t.wSecond, path.c_str());
  for (const DamagedLine& d : lines) text += d.text + "\n";
  for (int n = 1; n < 20; ++n) {
    keptAt = n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
    if (VoFile_Append(keptAt.c_str(), text.data(), text.size(), 0600)) return true;
    error = strerror(errno);
    if (errno != EINVAL && errno != ELOOP) break;  // the disk refused it: another name will not do
  }
  keptAt.clear();
  return false;
}

}  // namespace

bool World::SetAsideDamaged(const std::string& path, const std::string& what,
                            const std::function<DamagedLines(const std::string&)>& check, std::string& text,
                            size_t maxBytes) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  StateDirLock lock(dir);
  if (!VoFile_ReadRegular(path.c_str(), maxBytes, &text)) return false;
  const DamagedLines damaged = check(text);
  if (damaged.empty()) return true;
  DamagedLines fresh;
  for (const DamagedLine& d : damaged) {
    const std::string key = path + "\n" + d.text;
    if (std::find(setAsideSeen.begin(), setAsideSeen.end(), key) != setAsideSeen.end()) continue;
    setAsideSeen.push_back(key);
    fresh.push_back(d);
  }
  std::string keptAt, e;
  if (!fresh.empty() && !KeepDamagedLines(path, fresh, keptAt, e)) {
    // Left in the file: nothing is taken out that is not kept.
    SetError("damaged entries of " + path + " could not be kept: " + e);
    TellUser("Some stored " + what + " of the simulated adapter are damaged and cannot be read: " +
             DamagedEntriesText(fresh) + ". They could not be kept beside " + path + " (" + e +
             "); they are lost when the file is written again.");
    return true;
  }
  const std::string cleaned = WithoutLines(text, damaged);
  if (WriteFileAtomic(path, cleaned, e)) text = cleaned;
  else SetError("damaged entries of " + path + " were kept but not taken out: " + e);
  if (!fresh.empty()) {
    SetError("damaged entries of " + path + " set aside in " + keptAt + ": " + DamagedEntriesText(fresh));
    TellUser("Some stored " + what + " of the simulated adapter were damaged and have been set aside: " +
             DamagedEntriesText(fresh) + ". The damaged lines were kept in " + keptAt + ".");
  }
  return true;
}

}  // namespace vosim
