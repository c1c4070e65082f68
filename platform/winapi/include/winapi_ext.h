// Extensions of the Windows-API substitute that have no Windows counterpart: the clock
// (real or virtual), the hooks through which the class library presents windows, and the
// switches that tests use.  Plain C linkage so that every module can use them.
#pragma once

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
// is set, so that an outside event loop (the Qt view) can wake and pump.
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
// settings (0 none, 1 errors, 2 warnings, 3 traces, 4 record dumps, 5 clicks).  The program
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
// link, not the user's own) the same session folder below ~/.cache/corvane-wlan serves;
// when neither is, the result is empty and named mutexes fail (ERROR_ACCESS_DENIED).
// VO_RUNTIME_DIR (an absolute path) overrides it.  A test process (VO_TEST=1) without
// VO_RUNTIME_DIR gets a folder of its own below the user's folder and exports it in
// VO_RUNTIME_DIR, so the programs it starts share it while tests that run side by side never
// see each other's windows and mutexes.
LPCSTR VoRuntime_Dir(void);
// Why the usual runtime folder is not used, as a sentence naming the folder and the reason
// (a symbolic link, another user's, writable by others), with the private folder's own
// reason when none could be had either; empty when the usual folder serves.
LPCSTR VoRuntime_Refusal(void);

// Service stand-in: set a service's state and start type, as the simulated programs do.
// A new name becomes a known service; state 0 removes the service (OpenServiceA then
// fails with ERROR_SERVICE_DOES_NOT_EXIST); SERVICE_NO_CHANGE keeps the start type.
// Until set, "Wlansvc" is running (automatic start) and "WZCSVC" stopped (on demand).
// The store is the file "winreg" in the simulation's state directory (VOSIM_STATE_DIR,
// else $XDG_STATE_HOME/vosim, else ~/.local/state/vosim).
BOOL VoService_Set(LPCSTR name, DWORD currentState, DWORD startType);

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

// Files of the user's own (stored state, logs, exported profiles).
// VoFile_WriteAtomic replaces path whole: the data goes to a temporary file of a unique name,
// made exclusively beside the target (O_EXCL, so never through a link someone planted), and
// is renamed into place; a failure leaves the old file and no temporary one.  The new file
// gets mode when it is new or with VOFILE_FORCE_MODE, else the old file's mode; a link at path
// is written through to its target unless VOFILE_REPLACE_LINK is given.  Forced to the disk
// before the rename unless VOFILE_NOT_DURABLE.  FALSE with errno set on failure.
#define VOFILE_REPLACE_LINK 1u
#define VOFILE_FORCE_MODE 2u
#define VOFILE_NOT_DURABLE 4u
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
// nothing may then be written in it.
BOOL VoFile_PrivateDir(LPCSTR dir, BOOL create, char* why, size_t whySize);
// The simulation's state directory: VOSIM_STATE_DIR, else $XDG_STATE_HOME/vosim, else
// ~/.local/state/vosim (the home from the password database when HOME is unset).  Made when
// missing and checked as VoFile_PrivateDir does; dir receives the path either way.
BOOL VoState_Directory(char* dir, size_t dirSize, char* why, size_t whySize);
// The state directory's path alone, nothing made or checked: its length, or the size needed
// (with the terminating zero) when dirSize is too small; 0 when no home folder is known.
DWORD VoState_Path(char* dir, size_t dirSize);
// For tests: the user the folder checks take as the owner (-1: the real user).
void VoFile_SetOwnerForTests(long uid);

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
#include <cerrno>
#include <cstdlib>
#include <string>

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
