// Internals shared by the parts of libwinapi.  Not a public header.
#pragma once

#include "windows.h"
#include "winapi_ext.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vo {

// ---- the library's singletons (core.cpp) ---------------------------------------------
// The library's state lives in objects made on first use and never destroyed by the exit
// handlers (threads may still use them while the process ends).  An unload of the library
// (a program that loaded it with a simulated library and unloaded that) frees them, the last
// made first, once the clock's worker has stopped and no other thread of the process is
// left that could still reach them; otherwise, and at the end of a process, they are kept.
void KeepForUnload(void* object, void (*free)(void*));
template <class T>
T* KeptForUnload(T* object) {
  KeepForUnload(object, [](void* p) { delete static_cast<T*>(p); });
  return object;
}
// Stops the clock's worker thread and waits for it to end (clock.cpp); false when it is
// still inside a job after timeoutMs.
bool StopClockWorker(unsigned timeoutMs);

// ---- handle table -------------------------------------------------------------------
enum class Kind { Event, Mutex, Thread, Process, Find, File, Region, Module, Key, Service, SendDone };

struct Waiter;

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  // Waitable objects: state is read and changed under the clock lock (vo::Lock()).
  virtual bool Waitable() const { return false; }
  // Called with the clock lock held: is the object signalled for this thread?  When
  // consume is true the wait takes it (auto-reset events reset, mutexes are acquired).
  virtual bool TryTake(bool consume, long tid) { return false; }
  std::vector<Waiter*> waiters;  // threads blocked on this object (clock lock)
};
using ObjectPtr = std::shared_ptr<Object>;

// Mutexes: owned by a thread, recursive.  A named mutex adds a lock between processes.
struct MutexObj : Object {
  MutexObj() : Object(Kind::Mutex) {}
  bool Waitable() const override { return true; }
  bool TryTake(bool consume, long tid) override {
    if (owner != 0 && owner != tid) return false;
    if (!OuterTake(consume)) return false;
    if (consume) {
      owner = tid;
      ++count;
    }
    return true;
  }
  virtual bool OuterTake(bool consume) { return true; }
  long owner = 0;
  int count = 0;
};

HANDLE AddHandle(ObjectPtr obj);
ObjectPtr GetObject(HANDLE h);
template <class T>
std::shared_ptr<T> GetAs(HANDLE h, Kind k) {
  ObjectPtr o = GetObject(h);
  if (!o || o->kind != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}
bool RemoveHandle(HANDLE h);

// ---- clock and waits ---------------------------------------------------------------
std::mutex& ClockMutex();
std::condition_variable& ClockCv();
// Wake every waiter of obj that can take it now (clock lock held).
void SignalLocked(Object* obj);
// Wait for objects (bWaitAll false: any).  Empty list: a plain sleep.  Result as
// WaitForMultipleObjects.  Clock-aware: virtual in tests.
DWORD WaitObjects(const std::vector<ObjectPtr>& objs, bool all, DWORD ms);
// A thread created through CreateThread counts as running work on the clock.
void ThreadStartsCounted();
void ThreadEndsCounted();
uint64_t NowMs();
uint64_t ClockNowLocked();
bool IsVirtual();
bool IsVirtualLocked();  // clock lock held

// ---- message queue (queue.cpp) -----------------------------------------------------
struct TimerRec {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  uint64_t due;
  uint64_t seq;
};
// Earliest timer (clock lock held); false when none.
bool NextTimerLocked(TimerRec* out);
// Fire the timer (hwnd,id) that was due: reschedule it, then dispatch WM_TIMER (lock NOT held).
void FireTimer(HWND hwnd, UINT_PTR id);
// Dispatch pending posted window messages and sent messages for this thread; returns the
// number handled.  Lock NOT held.
int PumpPosted();
void NotifyWake();
// Post into this process's queue (used by the socket listener too).
BOOL PostLocal(HWND hWnd, UINT msg, WPARAM w, LPARAM l);
uint64_t NextSeq();  // ordering of equal due times (clock lock held)
// The clock moves between real and virtual time: shift every timer (clock lock held).
void ShiftTimersLocked(uint64_t oldNow, uint64_t newNow);
// Anything for GetMessageA (clock lock held)?
bool QueueHasWorkLocked(HWND filter, UINT mn, UINT mx, long tid);

// ---- windows (queue.cpp) ----------------------------------------------------------
struct WindowInfo {
  HWND hwnd;
  std::string cls, caption;
  HWND parent;
  WNDPROC proc;
  void* user;
  bool visible = false, enabled = true;
  LONG style = 0, exStyle = 0;
  LONG_PTR userData = 0;
  RECT rect{0, 0, 0, 0};
  std::shared_ptr<void> region;  // the region the window owns (regions.cpp)
  long ownerTid;
};
bool IsLocalWindow(HWND h);
bool GetWindowInfo(HWND h, WindowInfo* out);  // copy
// Edit a local window under the window lock; false when no such window.
bool EditWindow(HWND h, const std::function<void(WindowInfo&)>& fn);
std::vector<WindowInfo> TopLevelWindows();
// Appends the lines of the published list of this process's windows (those
// TopLevelWindows gives, in the same order), kept up to date as windows change.
void AppendPublishedList(std::string& out);
DWORD PidOfHwnd(HWND h);
HWND MakeHwnd(uint32_t serial);

// ---- cross-process windows (ipc.cpp) -------------------------------------------------
void PublishWindows(bool evenHeld = false);  // rewrites this process's publishing file (evenHeld: held too)
std::string PublishedLine(const WindowInfo& w);  // the window's line in that file
BOOL PostForeign(HWND h, UINT msg, WPARAM w, LPARAM l);
HWND FindForeignWindow(const char* cls, const char* caption);
std::string RuntimeDir();

// ---- paths (files.cpp) ------------------------------------------------------------
// Windows path to a native one: '\\' becomes '/', and when the exact name does not exist a
// name that differs only in case is used.  forCreate: the last component may be missing.
std::string NativePath(const char* path);
std::string SlashPath(const char* path);
bool IEquals(const std::string& a, const std::string& b);
std::string ToLowerAscii(std::string s);
// Each %XX (two hexadecimal digits) as the byte it names; everything else as it is.
std::string PercentDecoded(const std::string& s);
void FileTimeFromUnix(int64_t sec, long nsec, FILETIME* ft);
// Replaces the file through a temporary one of a unique name, made exclusively beside it, and
// a rename; durable: forced to the disk first.  The new file keeps the old one's mode (else
// modeIfNew), unless kForceMode; a link at path is replaced, never written through, unless
// kFollowLink (the ini files beside the programs, which their users may keep as links).
enum : unsigned { kFollowLink = 1, kForceMode = 2 };
bool WriteFileAtomic(const std::string& path, const std::string& data, int modeIfNew, bool durable = true,
                     unsigned flags = 0);
// The system error code of a failed file call's errno; path (the file's) tells a missing
// file from a missing folder.
DWORD ErrnoToError(int e, const std::string& path);
// Removes the temporaries of the atomic writer (".<base>.XXXXXX") of the given targets in dir
// that are the user's own regular files, untouched for minAgeSeconds or more; links and
// other users' files are left alone.  The number removed.
constexpr int64_t kStaleTemporarySeconds = VOFILE_STALE_SECONDS;
int SweepStaleTemporaries(const std::string& dir, const std::vector<std::string>& bases, int64_t minAgeSeconds);
// Opens a file to append to: made with modeIfNew when missing; a link, anything but a
// regular file, or a file of another user is refused (-1, errno set).  created (when given)
// tells whether the file was made by this call.
int OpenForAppend(const std::string& path, int modeIfNew, bool* created = nullptr);
// The user whose folders and files the programs use (the real user, unless tests set one).
uid_t OwnerUid();
// The home folder: HOME when it is an absolute path, else the password database's; "" when
// neither is known.
std::string HomeDir();
// The folder's path as the kernel opens it, for looking at the folder itself: without empty
// and "." components (so "link/." is "link"), and with everything up to the last ".."
// resolved.
std::string FolderAsOpened(const std::string& dir);
// A folder for state or runtime files: made (with its missing parents, mode 0700) when
// create asks for it; false, with the reason in why, when it is a link, not a folder, owned by
// another user or writable by group or others.
bool PrivateDirUsable(const std::string& dir, bool create, std::string* why);
// Why a file is not read: errno for anything but a regular file of at most limit bytes (and,
// with ownOnly, of the user's own): ELOOP a link, EISDIR a folder, EINVAL a FIFO, device or
// socket, EPERM another user's file, EFBIG over the limit; 0 when it may be read.
int RefusalOf(const struct stat& s, size_t limit, bool ownOnly);
// Reads a regular file of at most limit bytes.  Anything else is refused without being
// opened for long or read at all: false with errno EISDIR (a folder), EINVAL (a FIFO, device
// or socket) or EFBIG (over the limit, also when it grows past it while read); other errno
// values come from the system.  info, when given, receives the file's status after reading.
bool ReadRegularFile(const std::string& path, size_t limit, std::string* out, struct stat* info = nullptr);
// ReadRegularFile for the files the programs keep: the name itself must be the user's own
// regular file.  A symbolic link there is not followed (ELOOP), and another user's file is
// refused (EPERM); a FIFO is refused without being opened or blocked on.
bool ReadOwnFile(const std::string& path, size_t limit, std::string* out, struct stat* info = nullptr);
// ReadRegularFile with a limit of 64 MiB.
bool ReadWholeFile(const std::string& path, std::string* out);
// Writes all of data to fd (retrying after signals); false with errno set when a write fails.
bool WriteAll(int fd, const std::string& data);

// ---- stored files (store.cpp) --------------------------------------------------------
// The state folder's lock (see VoStore_Lock).
void LockStoreFolder(const std::string& dir);
void UnlockStoreFolder();
class StoreFolderLock {
 public:
  explicit StoreFolderLock(const std::string& dir) { LockStoreFolder(dir); }
  ~StoreFolderLock() { UnlockStoreFolder(); }
  StoreFolderLock(const StoreFolderLock&) = delete;
  StoreFolderLock& operator=(const StoreFolderLock&) = delete;
};
// A failure that passes (EMFILE, ENFILE, ENOMEM, EIO, EINTR, EAGAIN): the file stays unread.
bool PassingFailure(int e);
// VoStore_Read: VOSTORE_READ with text, VOSTORE_NONE, VOSTORE_SET_ASIDE with why and keptAs,
// VOSTORE_FAILED with why.
int ReadStoredFile(const std::string& path, size_t limit, std::string* text, std::string* why, std::string* keptAs);
// Renames the name at path (whatever it is) to the first free "<path>.bad", "<path>.bad.2",
// ...; false with errno set when it could not.  With judged, only while the name is still
// that file (its device and inode; looked at before each rename, under the folder's lock when
// the caller holds it): false with errno ESTALE when another file stands there now.
bool SetAsideWhole(const std::string& path, std::string* keptAs, const struct stat* judged = nullptr);
// VoStore_KeepLines.
bool KeepLines(const std::string& path, const std::string& lines, std::string* keptAs);
// A stored file of the platform's own (the registry store) was damaged or set aside: the
// text is written to standard error at every level and shown in a box ("Stored settings")
// from the message loop, with every other text told before it opens.
void TellUserAboutStore(const std::string& text);

// ---- profile files (profile.cpp) -----------------------------------------------------
// Called after this process changed, created or removed a file: the profile reads of a batch
// (VoProfile_Batch) ask the disk again.
void NoteFilesChanged();
// Calls NoteFilesChanged when the scope ends, after the change however the function returns.
struct FilesChangedOnExit {
  FilesChangedOnExit() = default;
  FilesChangedOnExit(const FilesChangedOnExit&) = delete;
  FilesChangedOnExit& operator=(const FilesChangedOnExit&) = delete;
  ~FilesChangedOnExit() { NoteFilesChanged(); }
};

// ---- text (text.cpp) -------------------------------------------------------------
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
std::string Utf16ToUtf8(const WCHAR* s);
size_t Utf8CutLen(const char* s, size_t len, size_t max);  // longest prefix <= max bytes on a boundary
size_t Utf16Len(const WCHAR* s);

// ---- modules (modules.cpp) ---------------------------------------------------------
std::string ExePath();
std::string ExeDir();

// ---- state (registry.cpp) ----------------------------------------------------------
std::string StateDir();      // created 0700
std::string StateDirPath();  // the same path, nothing created
bool EnsureDir0700(const std::string& dir);

// ---- regions (regions.cpp) ---------------------------------------------------------
std::shared_ptr<void> RegionRef(HRGN h);

// ---- misc --------------------------------------------------------------------------
long CurrentTid();
bool TestMode();

}  // namespace vo
