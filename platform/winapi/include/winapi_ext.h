// Extensions of the Windows-API substitute that have no Windows counterpart: the clock
// (real or virtual), the hooks through which the class library presents windows, and the
// switches that tests use.  Plain C linkage so that every module can use them.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include "windows.h"

VO_BEGIN_C

// ---------------------------------------------------------------------------------------
// Clock.  Everything that waits uses it: SetTimer, Sleep, GetTickCount, GetSystemTime and
// the simulated world's delays.  Programs run on the real clock.  A test switches to the
// virtual clock; time then moves only when the test advances it.
// ---------------------------------------------------------------------------------------
typedef void (*VoClockFn)(void* ctx);

// Switch this process to the virtual clock, starting at the given tick count.
void VoClock_UseVirtual(ULONGLONG startTickMs);
BOOL VoClock_IsVirtual(void);
// Milliseconds since an arbitrary start (GetTickCount64 returns the same).
ULONGLONG VoClock_Now(void);
// Virtual clock only: move time forward by ms.  Due timers (their WM_TIMER is dispatched),
// scheduled functions and threads sleeping in Sleep() run in time order; the call returns
// when everything due up to the new time has run, including work handed to other threads
// through the clock.  Runs on the calling (user-interface) thread.
void VoClock_Advance(DWORD ms);
// Run fn(ctx) on the clock's worker thread after delayMs (real or virtual).  Returns an
// identifier for VoClock_Cancel.  Used by the simulated libraries for their own delays.
UINT_PTR VoClock_Schedule(DWORD delayMs, VoClockFn fn, void* ctx);
BOOL VoClock_Cancel(UINT_PTR id);
// Waits (in real time, at most timeoutMs) until the clock's worker is no longer inside fn.
// A library about to be unloaded calls it so that the worker has returned out of its code,
// not merely finished the work.  FALSE when the worker is still inside after the time.
BOOL VoClock_WaitOutOf(VoClockFn fn, DWORD timeoutMs);

// ---------------------------------------------------------------------------------------
// Threads made ahead.  On some machines making a thread costs the thread that makes it 0.1 to
// 0.5 ms, more than many a step of a program's start.  A thread with time to spare while the
// start runs (the view's font warm-up, waiting for the application object) makes a few
// threads ahead; a thread the start needs later (the window list's listener, the clock's
// worker, a CreateThread, a window's outline) takes one of them instead of making its own.
// ---------------------------------------------------------------------------------------
// Makes up to count threads that wait for work (at most VO_THREADS_AHEAD_MAX wait at once).
// One that no VoThreads_Start has taken within lifetimeMs ends.
#define VO_THREADS_AHEAD_MAX 8
void VoThreads_MakeAhead(int count, DWORD lifetimeMs);
// As pthread_create, joinable or detached, with a stack of at least stackBytes (0: the
// default): runs fn(arg) on a thread made ahead when one waits and its default stack is
// enough (the thread is then the caller's, as if the caller had made it), else on a new
// thread.  Returns 0, or pthread_create's error number (nothing runs then).
int VoThreads_Start(pthread_t* thread, BOOL detached, size_t stackBytes, void* (*fn)(void*), void* arg);
// Threads made ahead that wait now.
int VoThreads_Waiting(void);

// ---------------------------------------------------------------------------------------
// Windows of this process.  The class library creates a window handle for every form and
// windowed control through these calls; the handle then takes part in FindWindowA,
// PostMessageA/SendMessageA and the message loop.
// ---------------------------------------------------------------------------------------
// Creates a window.  A top-level window (parent null) with a class name and caption is
// published for other processes of the same user.
HWND VoWindow_Create(LPCSTR className, LPCSTR caption, HWND parent, WNDPROC proc, void* userData);
void VoWindow_Destroy(HWND hWnd);
void VoWindow_SetCaption(HWND hWnd, LPCSTR caption);
void VoWindow_SetVisible(HWND hWnd, BOOL visible);
void* VoWindow_UserData(HWND hWnd);
// Holds back the writing of the published list: between VoWindow_HoldList(TRUE) and
// VoWindow_HoldList(FALSE) (holds nest, and count for every thread) the list is not written,
// and the last release writes it once when a change came meanwhile.  This process's own
// FindWindowA sees every window at once.  Meant for a program creating its windows, so that
// the list is written once for all of them, not once a window.
void VoWindow_HoldList(BOOL hold);
// Writes the published list now, held or not (a hold stays in force): for a program that
// waits on the user (a modal window) while it creates its windows, so that other processes
// find the windows made so far.  An unchanged list is not written again.
void VoWindow_PublishHeldList(void);

// Presentation hooks.  The class library (and through it the Qt view) registers these;
// without them the calls answer as a hidden desktop would.
typedef struct VoUiHooks {
  int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
  BOOL (*notifyIcon)(DWORD message, const NOTIFYICONDATAA* data);
  BOOL (*showWindow)(HWND hWnd, int cmd);
  BOOL (*setForegroundWindow)(HWND hWnd);
  BOOL (*getCursorPos)(LPPOINT pt);
  int (*setWindowRgn)(HWND hWnd, HRGN region, BOOL redraw);
  LONG (*getWindowLong)(HWND hWnd, int index, BOOL* handled);
  LONG (*setWindowLong)(HWND hWnd, int index, LONG value, BOOL* handled);
  BOOL (*getWindowRect)(HWND hWnd, LPRECT rect);
  BOOL (*workArea)(LPRECT rect);
} VoUiHooks;
// The hooks are copied; null removes them.  Without a messageBox hook MessageBoxA writes the
// text to standard error and returns 0 (GetLastError: ERROR_NOT_SUPPORTED).  setWindowRgn
// gets the region while the window owns it (read it with VoRegion_Rects; do not delete it).
void VoUi_SetHooks(const VoUiHooks* hooks);

// Called (from any thread) whenever a message is posted to this process's queue or a timer
// is set, so that an outside event loop (the Qt view) can wake and pump.  It is called under
// the queue's wake lock: it must not post or set timers itself, and once a replacement (or
// nullptr) is set, no call of the old handler is still running.
typedef void (*VoWakeFn)(void* ctx);
void VoQueue_SetWakeHandler(VoWakeFn fn, void* ctx);
// Milliseconds until the next timer of this process is due (INFINITE when none).
DWORD VoQueue_MsUntilNextTimer(void);
// Timers whose period is a multiple of ms fire together on a beat of ms (first firing at the
// nearest beat, then every period).  -1: the clock's default, a one-second beat on the real
// clock and exact times on the virtual clock; 0: exact times.
void VoQueue_SetTimerBeat(int ms);

// Regions (rectangle lists) for the presentation: the rectangles of a region.
DWORD VoRegion_Rects(HRGN region, RECT* out, DWORD max);

// ---------------------------------------------------------------------------------------
// Debug channel
// ---------------------------------------------------------------------------------------
typedef void (*VoDebugSink)(const char* line, void* ctx);
// Replace the standard-error writer of OutputDebugStringA (null restores it).
void VoDebug_SetSink(VoDebugSink sink, void* ctx);

// The program's trace level, one for the whole process: the DebugMode of the program's
// settings (0 none, 1 failures, 2 unusual states, 3 traces, 4 dumps, 5 clicks).  The program
// binds its own 32-bit value once (it may change it at any time; null unbinds); the view and
// the simulated libraries write their lines through VoTraceA, which keeps a line only when
// its level is at or below the level in force.  Without a bound value the level is
// VO_DEBUG_LEVEL of the environment (programs started through CreateProcessA or WinExec get
// the starting program's level there), else VO_TRACE_ALL: every line is written.
// Warnings a user must act on do not go through here: they are always written.
#define VO_TRACE_ALL 0x7FFFFFFF
void VoTrace_BindLevel(const volatile int32_t* level);
// The bound value, null when none is bound.
const volatile int32_t* VoTrace_BoundLevel(void);
int32_t VoTrace_Level(void);
// OutputDebugStringA(line) when level <= VoTrace_Level(); a level below 0 (a warning the
// user must act on) is always written.
void VoTraceA(int level, LPCSTR line);

// ---------------------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------------------
// Why the calling thread's last LoadLibraryA failed, in the system's words ("No such file or
// directory", "cannot open shared object file: Too many open files", "invalid ELF header");
// empty after a load that succeeded.  GetLastError tells the cause apart, from the system's
// error, never from the words: ERROR_MOD_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_TOO_MANY_OPEN_FILES, ERROR_NOT_ENOUGH_MEMORY (another failed system call: its error as
// the file calls answer it), and ERROR_BAD_FORMAT for a file that is no library.
LPCSTR VoModule_LoadFailure(void);

// ---------------------------------------------------------------------------------------
// Environment switches for tests
// ---------------------------------------------------------------------------------------
// Three-letter country code that GetLocaleInfoA(LOCALE_SABBREVCTRYNAME) gives; null returns
// to the system locale.
void VoLocale_SetCountry(LPCSTR abbrev3);
// Remove (or, with present TRUE, restore) an entry point of a built-in pseudo-module
// ("kernel32.dll", "wtsapi32.dll").
void VoModule_SetPseudoExport(LPCSTR module, LPCSTR name, BOOL present);
// Pretend the executable lives in another directory (for LoadLibraryA, the program starts
// and GetModuleFileNameA(NULL)); null restores /proc/self/exe.  The path names the
// executable file, or an existing directory (the executable then keeps its own name).
void VoModule_SetExePath(LPCSTR path);

// The open-file limit of the programs and of what they start.  A program raises its soft limit
// to the hard limit at start (VoProcess_RaiseFileLimit: FALSE when the limit could not be
// read or raised); every program it starts (WinExec, CreateProcessA, ShellExecuteA,
// VoProcess_Spawn) gets back the soft limit the process had at its first call.
BOOL VoProcess_RaiseFileLimit(void);
// Starts the program at path (no search) with argv and envp (null: this process's
// environment), in cwd (null: this process's folder), as the calls above start programs: no
// signal blocked, every signal at its default but those this process ignores (SIGPIPE and
// SIGCHLD at their defaults too), the open-file soft limit this process was started with, and
// the descriptors fdMap names, pairs of this process's descriptor and the number the program
// gets it as (pairs of them).  0 with the program's id in *pid, or the error (an errno value)
// that kept it from starting.
int VoProcess_Spawn(pid_t* pid, LPCSTR path, char* const argv[], char* const envp[], LPCSTR cwd, const int* fdMap,
                    int pairs);
// Program starts (WinExec, CreateProcessA, ShellExecuteA).  With a recorder installed, each
// start is handed to it instead of being run: the resolved program path (or the address for
// ShellExecuteA) and the argument vector.  The recorder's result is what the call reports
// (TRUE for success).
typedef BOOL (*VoStartRecorder)(LPCSTR program, const char* const* argv, int argc, void* ctx);
void VoProcess_SetRecorder(VoStartRecorder recorder, void* ctx);
// Parse a command line with the Windows quoting rules.  Returns the number of arguments and
// fills at most max pointers into buffer (which receives the texts).  -1 on bad input.
int VoProcess_SplitCommandLine(LPCSTR cmdLine, char* buffer, size_t bufferSize, char** argv, int max);

// The runtime directory of the user's desktop session: below the user's folder
// ($XDG_RUNTIME_DIR/corvane-wlan or /tmp/corvane-wlan-<uid>) a folder named by the session,
// "display-<DISPLAY without its screen number>", else "wayland-<WAYLAND_DISPLAY>", else
// "session-<XDG_SESSION_ID>" (other bytes than letters, digits, '_', '-', '.' as %XX); with
// none of them the user's folder itself.  Created with mode 0700, so named mutexes and
// published windows are per session, as on the platform.  When that folder is not safe (a
// link, not the user's own, in a parent that another user owns or others may write in
// without the sticky bit) the same session folder below ~/.cache/corvane-wlan serves;
// when neither is, the result is empty and named mutexes fail (ERROR_ACCESS_DENIED).
// VO_RUNTIME_DIR (an absolute path) overrides it.  A test process (VO_TEST=1) without
// VO_RUNTIME_DIR gets a folder of its own below the user's folder and exports it in
// VO_RUNTIME_DIR, so the programs it starts share it while tests that run side by side never
// see each other's windows and mutexes.
LPCSTR VoRuntime_Dir(void);
// Why the usual runtime folder is not used, as a sentence naming the folder and the reason
// (a symbolic link, another user's, writable by others; or a parent folder, $XDG_RUNTIME_DIR
// or /tmp, of another user or writable by others without the sticky bit), with the private
// folder's own reason when none could be had either.  When the usual folder serves: why a
// file in it (a lock file, the window socket) was last refused, as a sentence; else empty.
LPCSTR VoRuntime_Refusal(void);

// Service stand-in: set a service's state and start type, as the simulated programs do.
// A new name becomes a known service; state 0 removes the service (OpenServiceA then
// fails with ERROR_SERVICE_DOES_NOT_EXIST); SERVICE_NO_CHANGE keeps the start type.
// Until set, "Wlansvc" is running (automatic start) and "WZCSVC" stopped (on demand).
// The store is the file "winreg" in the simulation's state directory (VOSIM_STATE_DIR,
// else $XDG_STATE_HOME/vosim, else ~/.local/state/vosim), kept by the rule for stored files
// (see VoStore_Read): what is at its name and is not the user's own file is set aside, and
// a damaged line is kept in "winreg.bad"; the user is told in a box ("Stored settings") from
// the message loop and on standard error at every level.
// A change the store refuses is not stored: FALSE, GetLastError the error, and why (when
// given, whySize bytes at most) its cause in words: the state folder's refusal (another
// user's, writable by others, a link, or why it cannot be used), settings that could not be
// read, a store that would grow over its size limit, the write's system error.
BOOL VoService_Set(LPCSTR name, DWORD currentState, DWORD startType, char* why, size_t whySize);

// Sessions: the session WTSGetActiveConsoleSessionId reports (1 at start; every process
// runs in session 1), and a session change posted as WM_WTSSESSION_CHANGE (wParam code,
// lParam session) to the windows registered with WTSRegisterSessionNotification.
void VoSession_SetActiveConsole(DWORD sessionId);
void VoSession_Notify(DWORD code, DWORD sessionId);

// Outside files (pictures, language and skin files, scenarios, stored state).  Reads path
// (either separator, names found regardless of case) whole, only when it is a regular file of
// at most maxBytes bytes; a FIFO or a device is refused without blocking or reading it.
// *data (from malloc; free it with free()) and *size receive the contents.  FALSE with errno
// set: EINVAL when the file is not a regular file, EISDIR for a directory, EFBIG when it is
// larger than maxBytes (also when it grows past it while read), otherwise the system's error.
// VoFile_RefusalText gives the reason as words.
BOOL VoFile_ReadAll(LPCSTR path, ULONGLONG maxBytes, char** data, size_t* size);
const char* VoFile_RefusalText(int err);
// The error code (as GetLastError gives it) of a system error (an errno value): the one
// mapping the file calls use.
DWORD VoError_FromErrno(int err);

// Files of the user's own (stored state, logs, exported profiles).
// VoFile_WriteAtomic replaces path whole: the data goes to a temporary file of a unique name,
// made exclusively beside the target (O_EXCL, so never through a link someone planted), and
// is renamed into place; a failure leaves the old file and no temporary one.  The new file
// gets mode when it is new or with VOFILE_FORCE_MODE, else the old file's mode; a link at path
// is replaced, never written through, unless VOFILE_FOLLOW_LINK is given (then its target is
// replaced).  Forced to the disk before the rename unless VOFILE_NOT_DURABLE.  FALSE with
// errno set on failure.
#define VOFILE_FORCE_MODE 2u
#define VOFILE_NOT_DURABLE 4u
#define VOFILE_FOLLOW_LINK 8u
BOOL VoFile_WriteAtomic(LPCSTR path, const void* data, size_t size, DWORD mode, DWORD flags);
// Writers killed between the two steps leave their temporary file behind; VoFile_WriteAtomic
// removes those of its own target (at most once every VOFILE_STALE_SECONDS a process), and
// VoFile_SweepTemporaries those of the named targets (plain names) in dir.  Only the user's
// own regular files untouched for minAgeSeconds are removed (no live writer still owns them);
// a link or another user's file is left alone, and dir is not followed when it is a link.
// The number removed.
#define VOFILE_STALE_SECONDS 300u
int VoFile_SweepTemporaries(LPCSTR dir, const LPCSTR* names, size_t count, DWORD minAgeSeconds);
// Appends to path, made with modeIfNew when missing.  A link, anything but a regular file,
// and a file another user owns are refused (FALSE, errno set) and left alone.
BOOL VoFile_Append(LPCSTR path, const void* data, size_t size, DWORD modeIfNew);
// Deletes a file of the user's own that a stored record names: path (either separator; its
// folders found regardless of case, the file itself only by its exact name, since a name in
// other case is another file here) is removed only when it is a regular file the user owns.
// A link is never followed, nor removed; a folder, a device and another user's file are left
// alone too.  The check and the removal are made relative to the file's folder, opened once,
// so a name swapped for a link between them is at worst removed as that link, never followed.
// FALSE with errno set: ELOOP for a link, EISDIR for a folder, EINVAL for anything else that
// is no regular file, EPERM for another user's file, otherwise the system's error.
BOOL VoFile_DeleteOwn(LPCSTR path);
// A folder for state or runtime files.  With create, it is made (with its missing parents,
// mode 0700) when missing.  FALSE, with the reason as a sentence in why, when it is a
// symbolic link, not a folder, owned by another user, or writable by group or others:
// nothing may then be written in it.  The folder is looked at as it will be opened, however
// its path is spelt: "link/." and "link//" are the link.
BOOL VoFile_PrivateDir(LPCSTR dir, BOOL create, char* why, size_t whySize);
// Whether another user could change what a folder holds (folder: an absolute path, its links
// resolved): it belongs to another user (root aside) or others may write it, or it lies in a
// folder where another user could rename it and put something else in its place (one of
// theirs, or one that others may write, unless only an entry's owner may rename it there:
// the sticky bit).  TRUE, with the cause in why as words that follow the folder's name
// ("lies in /srv, which other users can write"), when one could.
BOOL VoFile_OpenToOthers(LPCSTR folder, char* why, size_t whySize);
// The simulation's state directory: VOSIM_STATE_DIR, else $XDG_STATE_HOME/vosim, else
// ~/.local/state/vosim (the home from the password database when HOME is unset).  Made when
// missing and checked as VoFile_PrivateDir does; dir receives the path either way.
BOOL VoState_Directory(char* dir, size_t dirSize, char* why, size_t whySize);
// The state directory's path alone, nothing made or checked: its length, or the size needed
// (with the terminating zero) when dirSize is too small; 0 when no home folder is known.
DWORD VoState_Path(char* dir, size_t dirSize);
// For tests: the user the folder checks take as the owner (-1: the real user).
void VoFile_SetOwnerForTests(long uid);
// For tests: the largest registry store read and written, in bytes (0: the real 64 MB).
void VoRegistry_SetStoreLimitForTests(size_t bytes);
// For tests: while err is not 0, reading the user's own regular file at path as a stored file
// (see VoStore_Read) fails with err, as a passing failure of the disk or the system would.
void VoStore_FailReadsForTests(LPCSTR path, int err);

// Stored files: every file the programs and the simulated libraries keep in the state
// folder follows one rule.  A name is read only when it is the user's own regular file; a
// symbolic link, a folder, a FIFO or device, another user's file or a file over its size is
// never read or written through: it is set aside whole, and the caller tells the user.  The
// user's own file that cannot be read for a passing reason (EMFILE, ENFILE, ENOMEM, EIO,
// EINTR, EAGAIN) stays where it is: the caller tells the user, refuses every change asked
// for meanwhile (the call answers failure: nothing answered as done is ever lost), stores
// nothing over it and reads it again at its next use, until a read succeeds.  The user's own
// file that cannot be read for any other reason is set aside whole.  A damaged line (one that does not
// parse, or holds a NUL byte) costs itself alone: it is kept beside the file and taken out of
// it; when no name beside the file takes it, it stays in the file and every save writes it
// back.  Every read-then-save holds the folder's lock.
//
// VoStore_Read reads path whole (a link is not followed, a FIFO not blocked on) into *data
// (from malloc; free it with free()) and *size.  VOSTORE_READ: read; VOSTORE_NONE: nothing at
// the name; VOSTORE_SET_ASIDE: something else than the user's own regular file was there, why
// says what ("a symbolic link", "a folder", "too large", ...), and it was renamed as it is
// to keptAs, the first free "<path>.bad", "<path>.bad.2", ... (the user's own file that could
// not be read for a reason that does not pass too); VOSTORE_FAILED: what is there stays unread
// (why says why, errno set): the user's own file that could not be read now, or
// something that could not be set aside.  Nothing may be stored over it until a later read
// gives another result.
#define VOSTORE_SET_ASIDE 0
#define VOSTORE_READ 1
#define VOSTORE_NONE 2
#define VOSTORE_FAILED 3
int VoStore_Read(LPCSTR path, ULONGLONG maxBytes, char** data, size_t* size, char* why, size_t whySize,
                 char* keptAs, size_t keptAsSize);
// Sets the name at path aside whole, as it is (a file found damaged): renamed to the first
// free "<path>.bad", "<path>.bad.2", ..., which keptAs receives; FALSE with errno set when it
// could not be.
BOOL VoStore_SetAside(LPCSTR path, char* keptAs, size_t keptAsSize);
// VoStore_SetAside of the file judged alone: only while the name is still the file of that
// device and inode (call it under the folder's lock, VoStore_Lock, so that no process of the
// user replaces it in between); FALSE with errno ESTALE when another file stands there now,
// ENOENT when nothing does.
BOOL VoStore_SetAsideFile(LPCSTR path, ULONGLONG dev, ULONGLONG ino, char* keptAs, size_t keptAsSize);
// Keeps damaged lines of the stored file at path: lines (each with its end) are appended,
// under a heading with the date and path, to "<path>.bad", else to the next "<path>.bad.N"
// that takes them (a link, a folder, a FIFO or another user's file at a name is passed over,
// never written through).  keptAs receives the name; FALSE with errno set when no name took
// them.  Taking the lines out of the file is the caller's (VoWithoutLines, then
// VoFile_WriteAtomic), under the folder's lock.
BOOL VoStore_KeepLines(LPCSTR path, const char* lines, size_t size, char* keptAs, size_t keptAsSize);
// The state folder's lock, shared by every process of the user and every library of this
// one; a thread that holds it takes it again at once (a store read inside another's change).
// Each VoStore_Lock is matched by a VoStore_Unlock on the same thread.
void VoStore_Lock(LPCSTR dir);
void VoStore_Unlock(void);

// Profile (ini) reads in a batch.  Between VoProfile_Batch(TRUE) and VoProfile_Batch(FALSE)
// the profile reads of the calling thread look each file name up on the disk once (the file,
// or its absence) and take that answer for the later reads of the same name; outside a batch
// every read checks the file.  A change made by this process through the Windows-API file
// functions (WritePrivateProfileStringA, CreateFileA for writing, WriteFile, DeleteFileA,
// CopyFileA, MoveFileA, CreateDirectoryA), on any thread, makes the batch ask the disk again,
// so a file written in a batch is read fresh.  Meant for a burst of reads that nothing writes
// into (a window reading its texts and places); batches nest, and each thread has its own.
void VoProfile_Batch(BOOL begin);

// Paths: the index just past the last '\\' or '/' (0 when there is none).
size_t VoPath_AfterLastSeparator(LPCSTR path);

// Memory: hands the whole pages inside [data, data + size) back to the kernel.  Private
// anonymous memory (the heap, a mapping of its own) then reads as zeros, a private mapping
// of a file (read-only data of the program) as the file.  *first and *end (either may be
// null) receive the range given back; FALSE when no whole page lies inside or the kernel
// refused, and then nothing was given back.
BOOL VoMemory_GiveBackPages(void* data, size_t size, void** first, void** end);

VO_END_C

#ifdef __cplusplus
// GetProcAddress's result as the function type it really has, without the compiler's
// warning about casts between function types.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Reads an outside file whole (see VoFile_ReadAll).  On failure out is empty and why (when
// given) says in words why the file was refused or could not be read.
inline bool VoFile_ReadRegular(const char* path, size_t maxBytes, std::string* out, std::string* why = nullptr) {
  out->clear();
  char* data = nullptr;
  size_t size = 0;
  if (!VoFile_ReadAll(path, maxBytes, &data, &size)) {
    if (why) *why = VoFile_RefusalText(errno);
    return false;
  }
  out->assign(data, size);
  free(data);
  return true;
}

// The state directory (see VoState_Directory); false with why filled when it may not be used.
inline bool VoStateDir(std::string* dir, std::string* why = nullptr) {
  char d[4096], w[4352];
  const bool ok = VoState_Directory(d, sizeof d, w, sizeof w) != FALSE;
  if (dir) *dir = d;
  if (why) *why = ok ? std::string() : std::string(w);
  return ok;
}

// Why another user could change what the folder holds (see VoFile_OpenToOthers), as words
// that follow the folder's name; empty when none could.
inline std::string VoFolderOpenToOthers(const std::string& folder) {
  char why[4352];
  return VoFile_OpenToOthers(folder.c_str(), why, sizeof why) ? std::string(why) : std::string();
}

// A stored file read by the rule of VoStore_Read: its result, the text when read, and why
// and where it was set aside when it was.
inline int VoStore_ReadText(const std::string& path, size_t maxBytes, std::string* text, std::string* why = nullptr,
                            std::string* keptAs = nullptr) {
  char w[512], k[4352];
  char* data = nullptr;
  size_t size = 0;
  const int r = VoStore_Read(path.c_str(), maxBytes, &data, &size, w, sizeof w, k, sizeof k);
  text->assign(data ? data : "", size);
  free(data);
  if (why) *why = w;
  if (keptAs) *keptAs = k;
  return r;
}

// The state folder's lock for the life of the object (see VoStore_Lock).
class VoStoreLock {
 public:
  explicit VoStoreLock(const std::string& dir) { VoStore_Lock(dir.c_str()); }
  ~VoStoreLock() { VoStore_Unlock(); }
  VoStoreLock(const VoStoreLock&) = delete;
  VoStoreLock& operator=(const VoStoreLock&) = delete;
};

// Calls f(line, number, begin, next) for each line of a stored text in order: the line
// without its end (a view into text), its number from 1, where it starts and where the next
// one does.  A line ends at LF, CR or CRLF, as editors save them; the last one may have no end.
template <class F>
inline void VoForEachLineView(std::string_view text, F&& f) {
  // The next LF and the next CR at or after the line's start, each looked for again only
  // once the lines have passed it.
  size_t lf = text.find('\n'), cr = text.find('\r');
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    if (lf < at) lf = text.find('\n', at);
    if (cr < at) cr = text.find('\r', at);
    size_t end = std::min(lf, cr), next;
    if (end == std::string_view::npos) {
      end = next = text.size();
    } else {
      next = end + 1;
      if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    }
    f(text.substr(at, end - at), ++n, at, next);
    at = next;
  }
}

// The same with each line as a string of its own.
template <class F>
inline void VoForEachLine(const std::string& text, F&& f) {
  VoForEachLineView(text, [&](std::string_view line, int n, size_t at, size_t next) {
    f(std::string(line), n, at, next);
  });
}

// The text without the lines of the given numbers (as VoForEachLine counts them); every other
// line keeps its bytes and its end.
inline std::string VoWithoutLines(const std::string& text, std::vector<int> drop) {
  std::sort(drop.begin(), drop.end());
  std::string out;
  out.reserve(text.size());
  VoForEachLineView(text, [&](std::string_view, int n, size_t at, size_t next) {
    if (!std::binary_search(drop.begin(), drop.end(), n)) out.append(text, at, next - at);
  });
  return out;
}

// A name read from a stored file, fit for a message: the name when it is text (UTF-8 without
// control or direction-changing characters), cut after maxChars characters with "..." added;
// empty when it is empty or not text (undecodable bytes are never shown).
inline std::string VoShownName(const std::string& s, size_t maxChars = 32) {
  static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  size_t i = 0, chars = 0, cut = std::string::npos;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || len > s.size() - i) return std::string();
    uint32_t cp = len == 1 ? c : (c & (0x7Fu >> len));
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return std::string();
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::string();
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069))
      return std::string();
    if (chars++ == maxChars) cut = i;
    i += len;
  }
  return cut == std::string::npos ? s : s.substr(0, cut) + "...";
}

// Replaces a file whole (see VoFile_WriteAtomic).
inline bool VoFile_WriteWhole(const std::string& path, const std::string& data, DWORD mode, DWORD flags = 0) {
  return VoFile_WriteAtomic(path.c_str(), data.data(), data.size(), mode, flags) != FALSE;
}

template <class F>
inline F VoProcAs(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(p));
}

// The published window list held back for the life of the object (see VoWindow_HoldList).
class VoWindowListHold {
 public:
  VoWindowListHold() { VoWindow_HoldList(TRUE); }
  ~VoWindowListHold() { VoWindow_HoldList(FALSE); }
  VoWindowListHold(const VoWindowListHold&) = delete;
  VoWindowListHold& operator=(const VoWindowListHold&) = delete;
};

// A batch of profile reads for the life of the object (see VoProfile_Batch).
class VoProfileBatch {
 public:
  VoProfileBatch() { VoProfile_Batch(TRUE); }
  ~VoProfileBatch() { VoProfile_Batch(FALSE); }
  VoProfileBatch(const VoProfileBatch&) = delete;
  VoProfileBatch& operator=(const VoProfileBatch&) = delete;
};
#endif
