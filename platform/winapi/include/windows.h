// The Windows API as this system uses it, on Linux.
//
// One shared library (libwinapi.so) implements everything declared here, so that the
// programs and the simulated driver libraries share one handle table, one message queue
// per process and one clock.  Names, argument conventions and results are those of the
// Windows API; the "ANSI" code page is UTF-8 and WCHAR is UTF-16 (char16_t).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
// Under C++ the three macros give every declaration between VO_BEGIN_C and VO_END_C C linkage, so
// the symbol names carry no C++ mangling and one set of exported symbols serves C and C++ callers
// alike; in C all three expand to nothing.
#define VO_EXTERN_C extern "C"
#define VO_BEGIN_C extern "C" {
#define VO_END_C }
#else
#define VO_EXTERN_C
#define VO_BEGIN_C
#define VO_END_C
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define __stdcall
#define __cdecl
#define FAR
#define NEAR
// CONST is the only one of these keywords that keeps a meaning (const); the calling-convention
// words above and the IN/OUT/OPTIONAL markers below expand to nothing, so every function here uses
// the platform's ordinary C calling convention.
#define CONST const
#define IN
#define OUT
#define OPTIONAL

// ---------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------
typedef int BOOL;
// BOOL (an int, above) and BOOLEAN (one byte) are different types, so a BOOL* cannot stand in for
// a BOOLEAN* and structure layouts using them differ in size.
typedef unsigned char BYTE, UCHAR, BOOLEAN;
typedef uint16_t WORD, USHORT;
// Fixed-width typedefs keep DWORD and LONG at 32 bits on 64-bit Linux, where long is 64 bits; code
// that mixes DWORD with unsigned long therefore does not match the sizes of the Windows
// structures.
typedef uint32_t DWORD, ULONG, UINT32;
typedef int32_t LONG, INT32;
typedef int INT;
typedef unsigned int UINT;
typedef int16_t SHORT;
typedef int64_t LONGLONG, INT64;
typedef uint64_t ULONGLONG, UINT64, DWORD64;
typedef char CHAR;
// char16_t rather than wchar_t: glibc's wchar_t is four bytes, so L"..." literals do not convert
// to LPCWSTR, while u"..." literals do.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
// Pointer-sized signed integers: a pointer stored in an LPARAM or LRESULT round-trips without loss
// on both 32-bit and 64-bit builds.
typedef intptr_t INT_PTR, LONG_PTR, LPARAM, LRESULT;
// WPARAM is the unsigned pointer-sized partner of LPARAM, so a negative value put in it reads back
// as a large unsigned number unless it is cast back.
typedef uintptr_t UINT_PTR, ULONG_PTR, DWORD_PTR, WPARAM;
typedef size_t SIZE_T;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef ULONG* PULONG;
typedef UCHAR* PUCHAR;
typedef USHORT* PUSHORT;
typedef int* LPINT;
typedef WORD* LPWORD;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef CHAR* PCHAR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef WCHAR* PWCHAR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
// TCHAR is fixed to CHAR, with no UNICODE switch, so the generic-text names always resolve to the
// char types the ...A functions take.
typedef CHAR TCHAR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;

// TRUE is 1, but a returned BOOL may be any nonzero int, so test results against FALSE rather than
// comparing them equal to TRUE.
#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif
// MAX_PATH sizes the cFileName arrays of the find structures below; a longer Linux path does not
// fit in them.
#define MAX_PATH 260
// INFINITE has the same bits as WAIT_FAILED; one is a timeout passed in, the other a result coming
// back, so the two are never compared with each other.
#define INFINITE 0xFFFFFFFFu

// The low byte comes from a, the high byte from b, each cut to 8 bits first: MAKEWORD(0x34, 0x12)
// is 0x1234 and MAKEWORD(0x1FF, 0) is 0x00FF.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// MAKELONG(0x5678, 0x1234) is 0x12345678; a high word of 0x8000 or more yields a negative LONG,
// for example MAKELONG(0, 0x8000) reads as -2147483648.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
// Both macros widen to DWORD_PTR first, so a negative int becomes all ones: HIWORD(-1) is 0xFFFF,
// and HIWORD(0x12345678) is 0x1234; bits above 31 of a 64-bit value are dropped by the WORD cast.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
// HIBYTE(0x1234) is 0x12; the BYTE cast discards anything above bit 15.
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// The DWORD cast makes the packed value zero-extend into the 64-bit LPARAM: MAKELPARAM(0, 0x8000)
// is +2147483648, not negative, so signed coordinates must be read back with (short)LOWORD or
// (short)HIWORD, as GET_WHEEL_DELTA_WPARAM does.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// Red is the low byte and blue is bits 16-23: RGB(0x11, 0x22, 0x33) is 0x00332211, and an argument
// of 256 becomes 0 through its BYTE cast.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
// Truncating to WORD before shifting isolates green: 0x00332211 becomes 0x2211, then 0x22.
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// Opaque handles: pointer-sized values from the library's own tables.
#define VO_DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
// Each handle kind becomes a pointer to its own struct, so passing an HWND where an HMENU is
// expected fails to compile; in C++ any of them converts implicitly to the void* HANDLE, but not
// back without a cast.
VO_DECLARE_HANDLE(HWND);
VO_DECLARE_HANDLE(HINSTANCE);
VO_DECLARE_HANDLE(HICON);
VO_DECLARE_HANDLE(HMENU);
VO_DECLARE_HANDLE(HRGN);
VO_DECLARE_HANDLE(HDC);
VO_DECLARE_HANDLE(HBITMAP);
VO_DECLARE_HANDLE(HKEY);
VO_DECLARE_HANDLE(SC_HANDLE);
VO_DECLARE_HANDLE(HCURSOR);
VO_DECLARE_HANDLE(HBRUSH);
VO_DECLARE_HANDLE(HFONT);
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// HMODULE and HINSTANCE are one type and can be used interchangeably.
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef void* HLOCAL;
typedef void* HGLOBAL;
typedef HANDLE HDEVNOTIFY;
// A COLORREF holds the 0x00BBGGRR value built by RGB and taken apart by GetRValue, GetGValue and
// GetBValue.
typedef DWORD COLORREF;
typedef ULONG_PTR SC_LOCK;
// HRESULT is signed, so a code with the top bit set is negative.
typedef LONG HRESULT;

// This is -1 as a pointer, not NULL; CreateFileA, FindFirstFileA and FindFirstFileW report failure
// with it, while most other handle-returning calls use NULL.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// These are values for hWndInsertAfter or a message target, not real windows: HWND_TOP is the same
// value as a null HWND, and HWND_TOPMOST has the same bits as INVALID_HANDLE_VALUE.
#define HWND_BROADCAST ((HWND)(LONG_PTR)0xffff)
#define HWND_TOP ((HWND)0)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
// The LONG cast makes 0x80000000 negative, and widening to ULONG_PTR then sign-extends it, so on a
// 64-bit build HKEY_CLASSES_ROOT is 0xFFFFFFFF80000000.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT;
// Width is right - left and height is bottom - top.
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE;

// The two halves form one unsigned 64-bit count: ((ULONGLONG)dwHighDateTime << 32) |
// dwLowDateTime, or assign them to ULARGE_INTEGER's LowPart and HighPart and read QuadPart.
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
  // Every field is a WORD; wMonth runs from 1 to 12 and wDayOfWeek from 0 for Sunday.
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;
// LowPart comes before HighPart, so the halves line up with QuadPart only on a little-endian
// machine; the anonymous struct lets u.LowPart be written directly.
typedef union _LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; };
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef union _ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;
typedef struct _GUID { DWORD Data1; WORD Data2; WORD Data3; BYTE Data4[8]; } GUID;

// nLength is set to sizeof(SECURITY_ATTRIBUTES) by callers; a NULL pointer to this structure is
// accepted wherever it is a parameter.
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
// A security descriptor is an opaque buffer here; SECURITY_DESCRIPTOR_MIN_LENGTH gives the size to
// allocate for InitializeSecurityDescriptor.
typedef PVOID PSECURITY_DESCRIPTOR;

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------
#define ERROR_SUCCESS 0L
// NO_ERROR and ERROR_SUCCESS are both 0; the registry calls return these codes directly, while the
// BOOL calls leave them for GetLastError.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
// Because GetComputerNameA cuts the name to this many bytes, a buffer of MAX_COMPUTERNAME_LENGTH +
// 1 = 16 bytes always holds the name and its terminator.
#define MAX_COMPUTERNAME_LENGTH 15
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILE_EXISTS 80L
#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
// ERROR_MORE_DATA is what RegQueryValueExA returns when the value does not fit, while
// ERROR_INSUFFICIENT_BUFFER is the last error after a BOOL call such as QueryServiceConfigA fails
// for the same reason.
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#define ERROR_SERVICE_DISABLED 1058L
// WaitForMultipleObjects returns WAIT_OBJECT_0 plus the index of the signaled handle, so
// subtracting WAIT_OBJECT_0 gives that index.
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
// WAIT_FAILED means the wait itself went wrong, and GetLastError then gives the reason.
#define WAIT_FAILED 0xFFFFFFFFu

// GetLastError returns the code left by the most recent call that set one; a successful call need
// not clear it, so it is read only right after a call has reported failure.
VO_BEGIN_C
DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);
VO_END_C

// ---------------------------------------------------------------------------------------
// Window messages
// ---------------------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCHITTEST 0x0084
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
// The wheel turned: the signed delta (WHEEL_DELTA per notch, positive away from the user) in
// the high word of WParam, the mouse keys in its low word, the pointer's screen position in
// LParam.
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219
#define WM_MOUSELEAVE 0x02A3
#define WM_WTSSESSION_CHANGE 0x02B1
#define WM_USER 0x0400
#define WM_APP 0x8000

#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define HTCAPTION 2

#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMECRITICAL 0x0006
#define PBT_APMRESUMESUSPEND 0x0007
#define PBT_APMRESUMEAUTOMATIC 0x0012
#define BROADCAST_QUERY_DENY 0x424D5144

#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVNODES_CHANGED 0x0007

#define WTS_CONSOLE_CONNECT 0x1
#define WTS_CONSOLE_DISCONNECT 0x2
#define WTS_REMOTE_CONNECT 0x3
#define WTS_REMOTE_DISCONNECT 0x4
#define WTS_SESSION_LOGON 0x5
#define WTS_SESSION_LOGOFF 0x6
#define WTS_SESSION_LOCK 0x7
#define WTS_SESSION_UNLOCK 0x8
#define NOTIFY_FOR_THIS_SESSION 0
#define NOTIFY_FOR_ALL_SESSIONS 1

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A timer callback receives the window, the WM_TIMER message number, the timer's id and a tick
// count.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// One queued message as GetMessageA and PeekMessageA fill it and DispatchMessageA consumes it.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // time is the tick value when the message was posted, comparable with GetTickCount.
  DWORD time;
  // pt is the cursor position in screen coordinates at posting time.
  POINT pt;
} MSG, *PMSG, *LPMSG;

// PM_NOREMOVE leaves the message in the queue, so a later GetMessageA or PeekMessageA with
// PM_REMOVE retrieves it again.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Window styles and show commands
#define WS_OVERLAPPED 0x00000000L
// These are long literals, positive on 64-bit Linux, while GetWindowLongA returns a 32-bit LONG:
// (style & WS_POPUP) works, but style == WS_POPUP compares -2147483648 with 2147483648 and is
// false.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so (style & WS_CAPTION) is
// nonzero when either bit is set; test (style & WS_CAPTION) == WS_CAPTION to require both.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Extended styles live apart from the styles above and are read and written through GWL_EXSTYLE.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
// SetWindowLongA stores only 32 bits, so on a 64-bit build a window procedure or pointer stored
// under GWL_WNDPROC or GWL_USERDATA goes through SetWindowLongPtrA and GetWindowLongPtrA instead.
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
// SW_NORMAL and SW_SHOWNORMAL are the same value; these are the nCmdShow values for ShowWindow,
// WinExec and ShellExecuteA.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9
// Flags are OR'ed; with SWP_NOSIZE the cx and cy arguments of SetWindowPos are ignored, and with
// SWP_NOMOVE the X and Y arguments are.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

VO_BEGIN_C
// Windows known to this process are registered by the class library (see winapi_ext.h);
// these calls work on them, and FindWindowA/PostMessageA also reach the published
// windows of other processes of the same user.
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// PostMessageA queues the message and returns at once; SendMessageA calls the window procedure and
// returns its LRESULT.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// A message posted to a thread carries no window, so its hwnd is NULL and DispatchMessageA has no
// procedure to call for it.
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// The exit code travels in the WM_QUIT wParam; GetMessageA returns FALSE when it takes WM_QUIT,
// which ends a standard message loop.
void PostQuitMessage(int nExitCode);
// The result is a BOOL that can also be -1 on error, so loops test GetMessageA(...) > 0; filters
// of 0 and 0 accept every message, and a NULL hWnd accepts every window of the thread.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Unlike GetMessageA this does not wait; it returns FALSE when nothing matches.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
// TranslateMessage posts WM_CHAR for key messages, so it comes before DispatchMessageA in the
// loop.
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// After replacing a window procedure through GWL_WNDPROC, unhandled messages go to the previous
// procedure through this call rather than by calling it directly.
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow(void);
BOOL BringWindowToTop(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// The plain Long calls move 32 bits; the LongPtr pair moves a full pointer-sized value.
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The return value is the thread id; the process id is stored only when lpdwProcessId is not NULL.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL ReleaseCapture(void);
HWND SetCapture(HWND hWnd);
int GetSystemMetrics(int nIndex);
// With SPI_GETWORKAREA, pvParam points to a RECT that receives the work area.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SPI_GETWORKAREA 0x0030

// With a NULL lpTimerFunc the window receives WM_TIMER carrying nIDEvent in wParam; the returned
// id is what KillTimer takes.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// KillTimer takes the same hWnd and id that SetTimer used.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
VO_END_C

// ---------------------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_TOPMOST 0x00040000L
#define MB_SETFOREGROUND 0x00010000L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

VO_BEGIN_C
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
VO_END_C

// ---------------------------------------------------------------------------------------
// Notification-area icon
// ---------------------------------------------------------------------------------------
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NIIF_USER 0x00000004

typedef struct _NOTIFYICONDATAA {
  // cbSize is set to sizeof(NOTIFYICONDATAA); hWnd and uID together name the icon across NIM_ADD,
  // NIM_MODIFY and NIM_DELETE.
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  // uFlags says which fields below are read: NIF_MESSAGE for uCallbackMessage, NIF_ICON for hIcon,
  // NIF_TIP for szTip and NIF_INFO for the balloon fields.
  UINT uFlags;
  // Mouse activity on the icon is posted to hWnd with this message number.
  UINT uCallbackMessage;
  HICON hIcon;
  // The size counts bytes including the terminator, and with UTF-8 text 127 bytes can be fewer
  // than 127 characters.
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  // One storage slot: NIM_SETVERSION reads uVersion, a balloon shown with NIF_INFO reads uTimeout.
  union { UINT uTimeout; UINT uVersion; };
  CHAR szInfoTitle[64];
  // dwInfoFlags picks the balloon icon from the NIIF_ values.
  DWORD dwInfoFlags;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;

// NIM_ADD must precede NIM_MODIFY for the same hWnd and uID, and NIM_DELETE removes the icon
// again.
VO_BEGIN_C
BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
VO_END_C

// ---------------------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------------------
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define ERROR 0

typedef struct _RGNDATAHEADER {
  // dwSize is sizeof(RGNDATAHEADER), iType is RDH_RECTANGLES, nCount counts the RECTs in Buffer,
  // nRgnSize gives their bytes, and rcBound encloses them all.
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;
typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  // Buffer is a variable-length tail of nCount RECTs: three rectangles need sizeof(RGNDATAHEADER)
  // + 3 * sizeof(RECT) = 32 + 48 = 80 bytes.
  char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;
// A transform applied to the rectangles by ExtCreateRegion; passing NULL leaves them as given.
typedef struct tagXFORM { FLOAT eM11, eM12, eM21, eM22, eDx, eDy; } XFORM;

VO_BEGIN_C
HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
// hrgnDst must already exist, for example from CreateRectRgn; the result is NULLREGION,
// SIMPLEREGION, COMPLEXREGION or ERROR, and ERROR is a bare macro for 0 that replaces any
// identifier spelled ERROR after this header.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
// After a successful call the window owns the region: its handle stays valid while the
// window uses it and is deleted when replaced or when the window is destroyed.
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Called with nCount 0 and a NULL buffer, it returns the byte count to allocate for the RGNDATA.
DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
BOOL PtInRegion(HRGN hrgn, int x, int y);
// Regions created by the caller and not handed to SetWindowRgn, such as CombineRgn sources, are
// released here.
BOOL DeleteObject(HGDIOBJ ho);
VO_END_C

// ---------------------------------------------------------------------------------------
// Kernel: modules, processes, threads, synchronisation, time
// ---------------------------------------------------------------------------------------
typedef INT_PTR (*FARPROC)(void);
// The DWORD a thread routine returns becomes the exit code that GetExitCodeThread reports.
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

#define CREATE_SUSPENDED 0x00000004
// GetExitCodeThread and GetExitCodeProcess report STILL_ACTIVE while the target runs, so a thread
// that returns 259 cannot be told apart from one still running.
#define STILL_ACTIVE 259
// wShowWindow in STARTUPINFOA is read only when this flag is set in dwFlags.
#define STARTF_USESHOWWINDOW 0x00000001

// cb is set to sizeof(STARTUPINFOA) with the remaining fields zeroed before CreateProcessA reads
// it.
typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
// Both handles belong to the caller and are closed with CloseHandle when no longer needed.
typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

VO_BEGIN_C
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
// Each successful LoadLibraryA is matched by one FreeLibrary on the same module.
BOOL FreeLibrary(HMODULE hLibModule);
// FARPROC takes no arguments, so the result is cast to the real function type, such as the PFN_
// types at the end of this header, before it is called.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// A NULL name gives the module of the running program.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// The result is the number of characters copied; a result equal to nSize means the path was cut to
// fit.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
DWORD GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD GetCurrentProcessId(void);
// The computer's name: the host name up to its first dot, at most MAX_COMPUTERNAME_LENGTH
// bytes.  *nSize is the buffer's size on entry and the name's length on success; when the
// buffer is too small it becomes the size needed (with the terminator) and FALSE is
// returned.
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
DWORD GetCurrentThreadId(void);
HANDLE GetCurrentProcess(void);
BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);

// The returned handle is closed with CloseHandle once it is no longer waited on; lpThreadId may be
// NULL.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId);
// The start function returns void, unlike LPTHREAD_START_ROUTINE, so no exit code is produced for
// it.
uintptr_t _beginthread(void (*start_address)(void*), unsigned stack_size, void* arglist);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);

// When the named mutex already exists the call still returns a handle and GetLastError gives
// ERROR_ALREADY_EXISTS, which is how a second instance of a program can detect the first.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// Only the owning thread can release it; other callers get ERROR_NOT_OWNER.
BOOL ReleaseMutex(HANDLE hMutex);
// A manual-reset event stays signaled until ResetEvent; an auto-reset event returns to nonsignaled
// after releasing one waiter.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName);
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED for a mutex whose owner ended without
// releasing it, or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// With bWaitAll FALSE and the third handle signaled, the result is WAIT_OBJECT_0 + 2.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
BOOL CloseHandle(HANDLE hObject);
#define EVENT_ALL_ACCESS 0x1F0003
#define SYNCHRONIZE 0x00100000L

// Security descriptors are accepted and grant nothing beyond the current user.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PVOID pDacl, BOOL bDaclDefaulted);
// The descriptor this returns is freed with LocalFree.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor, PULONG SecurityDescriptorSize);
HLOCAL LocalFree(HLOCAL hMem);
#define SECURITY_DESCRIPTOR_REVISION 1
#define SDDL_REVISION_1 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH 40

void Sleep(DWORD dwMilliseconds);
// The 32-bit count wraps after 2^32 ms, about 49.7 days; unsigned subtraction still gives elapsed
// time across the wrap: now 0x00000100 minus start 0xFFFFFF00 is 0x200, that is 512 ms.
DWORD GetTickCount(void);
// The 64-bit count does not wrap in practice and avoids the subtraction trick.
ULONGLONG GetTickCount64(void);
// GetSystemTime gives UTC and GetLocalTime the local time zone's time.
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
// A FILETIME counts 100-nanosecond intervals since 1 January 1601 UTC.
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
// Elapsed seconds are the difference of two counter readings divided by the frequency: a
// difference of 5,000,000 at a frequency of 10,000,000 is 0.5 s.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// A result above 31 means success; smaller values are error codes.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
// lpCommandLine is a writable LPSTR, so it is passed as a char array rather than a string literal.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// PROCESS_QUERY_INFORMATION is enough access for GetExitCodeProcess on the returned handle.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
#define PROCESS_QUERY_INFORMATION 0x0400

void OutputDebugStringA(LPCSTR lpOutputString);
VO_END_C

// ---------------------------------------------------------------------------------------
// Shell
// ---------------------------------------------------------------------------------------
VO_BEGIN_C
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT nShowCmd);
VO_END_C

// ---------------------------------------------------------------------------------------
// Files and paths (both '/' and '\\' separate; a name with other case is found when the
// exact one is missing)
// ---------------------------------------------------------------------------------------
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _WIN32_FIND_DATAA {
  // Attribute bits are tested with &, for example FILE_ATTRIBUTE_DIRECTORY.
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The high half comes first: the size is ((ULONGLONG)nFileSizeHigh << 32) | nFileSizeLow.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  // cFileName holds only the entry's name, without the directory of the search pattern.
  CHAR cFileName[MAX_PATH];
  // Fourteen bytes hold an 8.3 short name with its dot and terminator.
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
// The same record with UTF-16 names, filled by FindFirstFileW and FindNextFileW.
typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// For CreateFileA, CREATE_NEW fails when the file exists, CREATE_ALWAYS truncates an existing
// file, OPEN_ALWAYS creates a missing one, and TRUNCATE_EXISTING requires it to exist.
VO_BEGIN_C
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// lpOverlapped is an untyped pointer here; reaching end of file is a TRUE result with
// *lpNumberOfBytesRead set to 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead, void* lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten, void* lpOverlapped);
// A file of exactly 0xFFFFFFFF bytes also returns INVALID_FILE_SIZE, so with lpFileSizeHigh given,
// failure is confirmed through GetLastError.
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
// Missing files give INVALID_FILE_ATTRIBUTES, which has every bit set, so it is checked before
// testing FILE_ATTRIBUTE_DIRECTORY.
DWORD GetFileAttributesA(LPCSTR lpFileName);
DWORD GetFileAttributesW(LPCWSTR lpFileName);
BOOL DeleteFileA(LPCSTR lpFileName);
// With bFailIfExists TRUE an existing target makes the copy fail instead of being overwritten.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Enumerate by calling FindNextFileA until it returns FALSE with ERROR_NO_MORE_FILES, then end the
// search with FindClose rather than CloseHandle.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
// When the buffer is too small the result is the size needed including the terminator; otherwise
// it is the length copied without it.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
VO_END_C

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_SABBREVCTRYNAME 0x00000007
#define LOCALE_SABBREVLANGNAME 0x00000003
#define LOCALE_SISO3166CTRYNAME 0x0000005A
typedef DWORD LCID;
typedef DWORD LCTYPE;

// In MultiByteToWideChar, a length of -1 means NUL-terminated and the count includes the
// terminator: "é" (two UTF-8 bytes) gives 2 WCHARs; an output size of 0 returns the count without
// writing.
VO_BEGIN_C
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
// The reverse conversion: u"é" with -1 needs 3 bytes; with CP_UTF8 lpDefaultChar and
// lpUsedDefaultChar are passed as NULL.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
// iMaxLength counts the terminator: copying "abcdef" with 4 gives "abc".
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
// lstrcpyA and lstrcatA have no bound, so the destination must already be large enough.
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
// The length is in bytes, not characters: lstrlenA("é") is 2.
int lstrlenA(LPCSTR lpString);
int lstrlenW(LPCWSTR lpString);
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
// With cchData 0 the result is the buffer size needed, including the terminator.
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
LCID GetSystemDefaultLCID(void);
LCID GetUserDefaultLCID(void);
VO_END_C

// ---------------------------------------------------------------------------------------
// Profile (ini) files
// ---------------------------------------------------------------------------------------
VO_BEGIN_C
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);
// Same as the A form with UTF-16 strings; a value too long for the buffer is cut, and the result
// is then nSize - 1.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// The result is unsigned even though nDefault is signed, so a stored -5 or a default of -1 comes
// back as a large UINT unless cast to int.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// A NULL lpString deletes the key, and a NULL lpKeyName deletes the whole section.
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// The section comes back as "key=value" strings, each NUL-terminated, with one more NUL after the
// last.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
VO_END_C

// ---------------------------------------------------------------------------------------
// File versions
// ---------------------------------------------------------------------------------------
typedef struct tagVS_FIXEDFILEINFO {
  // dwSignature equals VS_FFI_SIGNATURE when the block holds a valid record.
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
#define VS_FFI_SIGNATURE 0xFEEF04BDL

VO_BEGIN_C
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
VO_END_C

// ---------------------------------------------------------------------------------------
// Registry and services (a per-user store stands in for both)
// ---------------------------------------------------------------------------------------
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
// KEY_READ includes KEY_QUERY_VALUE (0x20019 has bit 0 set) and KEY_WRITE includes KEY_SET_VALUE
// (0x20006 has bit 1 set).
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
// The WOW64 flags are OR'ed into samDesired.
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
// RegCreateKeyExA reports through lpdwDisposition whether it made the key or found it.
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define REG_NONE 0
// REG_SZ data counts its terminator in cbData; REG_DWORD is four bytes; REG_MULTI_SZ ends with an
// extra NUL after its last string.
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_OPTION_NON_VOLATILE 0

#define SC_MANAGER_CONNECT 0x0001
#define SC_MANAGER_ALL_ACCESS 0xF003F
#define SERVICE_QUERY_CONFIG 0x0001
#define SERVICE_CHANGE_CONFIG 0x0002
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_ALL_ACCESS 0xF01FF
// SERVICE_NO_CHANGE in a DWORD argument of ChangeServiceConfigA leaves that setting as it is.
#define SERVICE_NO_CHANGE 0xFFFFFFFF
// Start types for dwStartType; SERVICE_DISABLED makes StartServiceA fail with
// ERROR_SERVICE_DISABLED.
#define SERVICE_BOOT_START 0x00000000
#define SERVICE_SYSTEM_START 0x00000001
#define SERVICE_AUTO_START 0x00000002
#define SERVICE_DEMAND_START 0x00000003
#define SERVICE_DISABLED 0x00000004
// Controls sent through ControlService.
#define SERVICE_CONTROL_STOP 0x00000001
#define SERVICE_CONTROL_PAUSE 0x00000002
#define SERVICE_CONTROL_CONTINUE 0x00000003
#define SERVICE_CONTROL_INTERROGATE 0x00000004
// Values of dwCurrentState; the PENDING states mean a change is still under way.
#define SERVICE_STOPPED 0x00000001
#define SERVICE_START_PENDING 0x00000002
#define SERVICE_STOP_PENDING 0x00000003
#define SERVICE_RUNNING 0x00000004
#define SERVICE_PAUSED 0x00000007
#define SERVICE_WIN32_OWN_PROCESS 0x00000010
#define SERVICE_WIN32_SHARE_PROCESS 0x00000020

// QueryServiceStatus and ControlService fill this record.
typedef struct _SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  // During a PENDING state dwCheckPoint rises as work proceeds and dwWaitHint estimates, in
  // milliseconds, how long until the next check.
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;
// The string pointers point into the caller's buffer past this structure, so cbBufSize is larger
// than sizeof; a first call with 0 fails with ERROR_INSUFFICIENT_BUFFER and gives the size in
// pcbBytesNeeded.
typedef struct _QUERY_SERVICE_CONFIGA {
  DWORD dwServiceType;
  DWORD dwStartType;
  DWORD dwErrorControl;
  LPSTR lpBinaryPathName;
  LPSTR lpLoadOrderGroup;
  DWORD dwTagId;
  LPSTR lpDependencies;
  LPSTR lpServiceStartName;
  LPSTR lpDisplayName;
} QUERY_SERVICE_CONFIGA, *LPQUERY_SERVICE_CONFIGA;

VO_BEGIN_C
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, HKEY* phkResult, LPDWORD lpdwDisposition);
// *lpcbData is the buffer size on entry and the data size on return; a NULL lpData asks only for
// the size, and a short buffer gives ERROR_MORE_DATA.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Handles from RegOpenKeyExA and RegCreateKeyExA are closed here; the predefined HKEY_ roots are
// not.
LONG RegCloseKey(HKEY hKey);

// A NULL machine name means the local machine.
SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess);
SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess);
BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus);
BOOL QueryServiceConfigA(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGA lpServiceConfig, DWORD cbBufSize, LPDWORD pcbBytesNeeded);
BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus);
// Starting a running service fails with ERROR_SERVICE_ALREADY_RUNNING.
BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCSTR* lpServiceArgVectors);
// NULL string arguments and SERVICE_NO_CHANGE values leave the matching settings untouched.
BOOL ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                          LPCSTR lpBinaryPathName, LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId, LPCSTR lpDependencies,
                          LPCSTR lpServiceStartName, LPCSTR lpPassword, LPCSTR lpDisplayName);
// Closes both manager and service handles.
BOOL CloseServiceHandle(SC_HANDLE hSCObject);
VO_END_C

// ---------------------------------------------------------------------------------------
// Sessions (wtsapi32.dll: looked up at run time by the programs)
// ---------------------------------------------------------------------------------------
typedef DWORD (*PFN_WTSGetActiveConsoleSessionId)(void);
// GetProcAddress results are cast to these types; a window registered with NOTIFY_FOR_THIS_SESSION
// receives WM_WTSSESSION_CHANGE with a WTS_ code in wParam.
typedef BOOL (*PFN_WTSRegisterSessionNotification)(HWND hWnd, DWORD dwFlags);
// The window is unregistered before it is destroyed.
typedef BOOL (*PFN_WTSUnRegisterSessionNotification)(HWND hWnd);
// The session id from ProcessIdToSessionId, compared with the active console session's id, tells
// whether a process runs on the console.
VO_BEGIN_C
BOOL ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId);
VO_END_C
