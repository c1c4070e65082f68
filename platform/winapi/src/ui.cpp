// Calls that belong to the presentation.  They forward to the hooks the class library
// registers; without hooks they answer as a hidden desktop would, from the window table.
#include "internal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace vo {
namespace {
// State shared by the presentation calls, always read and written under m: the registered hooks,
// the recorded foreground and capture windows, and the tray icons known without a hook, keyed by
// (window, icon id).
struct UiState {
  std::mutex m;
  VoUiHooks hooks{};
  HWND foreground = nullptr;
  HWND capture = nullptr;
  std::set<std::pair<HWND, UINT>> icons;
};
// Built on the first call; initialisation of a function-local static is thread-safe in C++11.
UiState& U() {
  static UiState* s = KeptForUnload(new UiState);
  return *s;
}
// Returns a copy taken under the lock so that callers run the hook without holding m; a hook that
// calls back into GetForegroundWindow or SetCapture would otherwise block on the non-recursive
// mutex.
VoUiHooks Hooks() {
  std::lock_guard<std::mutex> lk(U().m);
  return U().hooks;
}
// Returns the bytes copied, without the terminator, cutting at a character boundary. Example:
// "héllo" with n=3 allows 2 bytes, but byte 2 is the tail of "é", so only "h" is copied and 1 is
// returned.
int CopyText(const std::string& s, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  size_t k = Utf8CutLen(s.data(), s.size(), static_cast<size_t>(n) - 1);
  memcpy(buf, s.data(), k);
  buf[k] = '\0';
  return static_cast<int>(k);
}
}  // namespace
}  // namespace vo

using namespace vo;

// A null pointer clears every hook, so each call falls back to its table answer.
VO_EXTERN_C void VoUi_SetHooks(const VoUiHooks* hooks) {
  std::lock_guard<std::mutex> lk(U().m);
  U().hooks = hooks ? *hooks : VoUiHooks{};
}

VO_EXTERN_C int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type) {
  VoUiHooks h = Hooks();
  if (h.messageBox) return h.messageBox(hWnd, text, caption, type);
  // Nobody can answer: report it and fail as the system does without a desktop.
  fprintf(stderr, "[winapi] MessageBoxA without a presentation: %s: %s\n", caption ? caption : "",
          text ? text : "");
  // Zero is no button id, so callers see a failed box.
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}

VO_EXTERN_C BOOL Shell_NotifyIconA(DWORD msg, PNOTIFYICONDATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  VoUiHooks h = Hooks();
  if (h.notifyIcon) return h.notifyIcon(msg, data);
  // Without a hook the icons are only counted as keys: adding a key twice fails, and modify, focus
  // or version calls succeed only for a key that was added.
  std::lock_guard<std::mutex> lk(U().m);
  auto key = std::make_pair(data->hWnd, data->uID);
  switch (msg) {
    case NIM_ADD:
      return U().icons.insert(key).second ? TRUE : FALSE;
    case NIM_MODIFY:
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
      return U().icons.count(key) ? TRUE : FALSE;
    case NIM_DELETE:
      return U().icons.erase(key) ? TRUE : FALSE;
    default:
      // Unknown messages fail without setting an error.
      return FALSE;
  }
}

VO_EXTERN_C BOOL ShowWindow(HWND hWnd, int cmd) {
  bool was = false;
  // The table is updated before the hook runs, even when a hook handles the call, so
  // IsWindowVisible follows both paths. Every command except hide and the two minimise commands
  // makes the window visible.
  bool known = EditWindow(hWnd, [&](WindowInfo& w) {
    was = w.visible;
    w.visible = cmd != SW_HIDE && cmd != SW_MINIMIZE && cmd != SW_SHOWMINIMIZED;
  });
  VoUiHooks h = Hooks();
  if (h.showWindow) return h.showWindow(hWnd, cmd);
  if (!known) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  // Reports the earlier visibility, which stays false for an unknown handle.
  return was ? TRUE : FALSE;
}

VO_EXTERN_C BOOL SetForegroundWindow(HWND hWnd) {
  VoUiHooks h = Hooks();
  // The foreground is recorded only when the hook reports success.
  if (h.setForegroundWindow) {
    BOOL r = h.setForegroundWindow(hWnd);
    if (r) {
      std::lock_guard<std::mutex> lk(U().m);
      U().foreground = hWnd;
    }
    return r;
  }
  if (!IsLocalWindow(hWnd)) return FALSE;
  std::lock_guard<std::mutex> lk(U().m);
  U().foreground = hWnd;
  return TRUE;
}

// The value last stored by SetForegroundWindow, or null before any such call.
VO_EXTERN_C HWND GetForegroundWindow(void) {
  std::lock_guard<std::mutex> lk(U().m);
  return U().foreground;
}

// No z-order is kept, so the answer is just whether the handle is local.
VO_EXTERN_C BOOL BringWindowToTop(HWND hWnd) { return IsLocalWindow(hWnd) ? TRUE : FALSE; }

VO_EXTERN_C BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  VoUiHooks h = Hooks();
  if (h.getCursorPos) return h.getCursorPos(pt);
  pt->x = 0;
  pt->y = 0;
  return TRUE;
}

// The window keeps the region (the region belongs to the system after this call): its
// handle stays valid while the window uses it and is deleted when replaced.
VO_EXTERN_C int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  // A handle that RegionRef rejects fails before any ownership is taken. A null region clears the
  // window's region.
  if (!IsLocalWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::shared_ptr<void> owned;
  if (hRgn) {
    if (!RegionRef(hRgn)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // The deleter removes the handle once no window holds it; if the window disappears before
    // EditWindow runs, the region is dropped at return.
    owned = std::shared_ptr<void>(reinterpret_cast<void*>(hRgn), [](void* p) { RemoveHandle(static_cast<HANDLE>(p)); });
  }
  VoUiHooks h = Hooks();
  // Without a hook the table change alone counts as success.
  int r = h.setWindowRgn ? h.setWindowRgn(hWnd, hRgn, bRedraw) : 1;
  std::shared_ptr<void> old;
  // The replaced region moves into old, so its handle is removed when old leaves scope at return,
  // not inside the callback.
  EditWindow(hWnd, [&](WindowInfo& w) {
    old = std::move(w.region);
    w.region = owned;
  });
  return r;
}

// Reads a snapshot from the table; no hook is asked.
VO_EXTERN_C LONG_PTR GetWindowLongPtrA(HWND hWnd, int index) {
  WindowInfo w;
  if (!GetWindowInfo(hWnd, &w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return w.style;
    case GWL_EXSTYLE: return w.exStyle;
    case GWL_USERDATA: return w.userData;
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w.proc);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);  // ERROR_INVALID_INDEX would be 1413
      return 0;
  }
}

// The callback runs only for a known window; the style values are truncated to LONG. A zero return
// is ambiguous, because zero is also a valid old value.
VO_EXTERN_C LONG_PTR SetWindowLongPtrA(HWND hWnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  bool ok = true;
  bool known = EditWindow(hWnd, [&](WindowInfo& w) {
    switch (index) {
      case GWL_STYLE: old = w.style; w.style = static_cast<LONG>(value); break;
      case GWL_EXSTYLE: old = w.exStyle; w.exStyle = static_cast<LONG>(value); break;
      case GWL_USERDATA: old = w.userData; w.userData = value; break;
      case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(value);
        break;
      default: ok = false;
    }
  });
  if (!known || !ok) {
    SetLastError(known ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return old;
}

VO_EXTERN_C LONG GetWindowLongA(HWND hWnd, int index) {
  VoUiHooks h = Hooks();
  if (h.getWindowLong) {
    BOOL handled = FALSE;
    LONG r = h.getWindowLong(hWnd, index, &handled);
    if (handled) return r;
  }
  // Checked after the hook, so a hook may still answer for this index.
  if (index == GWL_WNDPROC) {  // a pointer does not fit: use GetWindowLongPtrA
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The pointer-sized value is truncated to LONG.
  return static_cast<LONG>(GetWindowLongPtrA(hWnd, index));
}

VO_EXTERN_C LONG SetWindowLongA(HWND hWnd, int index, LONG value) {
  VoUiHooks h = Hooks();
  LONG hooked = 0;
  BOOL handled = FALSE;
  // The hook sees every index, GWL_WNDPROC included, before the check below.
  if (h.setWindowLong) hooked = h.setWindowLong(hWnd, index, value, &handled);
  if (index == GWL_WNDPROC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG old = static_cast<LONG>(SetWindowLongPtrA(hWnd, index, value));  // the table follows the hook
  // Example: the table holds userdata 3 and a hook handles it returning 7; the table is still set
  // to value and 7 is returned.
  return handled ? hooked : old;
}

VO_EXTERN_C BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
  if (!rect) return FALSE;
  VoUiHooks h = Hooks();
  if (h.getWindowRect) return h.getWindowRect(hWnd, rect);
  WindowInfo w;
  if (!GetWindowInfo(hWnd, &w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = w.rect;
  return TRUE;
}

// The insert-after window is ignored and no hook is asked. A move keeps the size, and a resize
// keeps the left and top. Example: {10,10,110,60} with X=0, Y=0, cx=200, cy=100 and no flags
// becomes {0,0,100,50}, then {0,0,200,100}.
VO_EXTERN_C BOOL SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT flags) {
  bool known = EditWindow(hWnd, [&](WindowInfo& w) {
    if (!(flags & SWP_NOMOVE)) {
      LONG wd = w.rect.right - w.rect.left, ht = w.rect.bottom - w.rect.top;
      w.rect = {X, Y, X + wd, Y + ht};
    }
    if (!(flags & SWP_NOSIZE)) {
      w.rect.right = w.rect.left + cx;
      w.rect.bottom = w.rect.top + cy;
    }
    if (flags & SWP_SHOWWINDOW) w.visible = true;
    // Checked last, so a call with both show and hide flags leaves the window hidden.
    if (flags & SWP_HIDEWINDOW) w.visible = false;
  });
  if (!known) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return known ? TRUE : FALSE;
}

// The repaint flag is ignored; only the position and size change.
VO_EXTERN_C BOOL MoveWindow(HWND hWnd, int X, int Y, int w, int h, BOOL) {
  return SetWindowPos(hWnd, nullptr, X, Y, w, h, SWP_NOZORDER);
}

VO_EXTERN_C BOOL IsWindow(HWND hWnd) {
  if (!hWnd) return FALSE;
  if (IsLocalWindow(hWnd)) return TRUE;
  DWORD pid = PidOfHwnd(hWnd);
  // A pid of 0 means no owner is known; the own pid means the window would have been local, yet it
  // is not in the table.
  if (pid == 0 || pid == static_cast<DWORD>(getpid())) return FALSE;
  // Signal 0 only probes the process; EPERM means it exists but belongs to another user.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return FALSE;
  // a handle of another process counts when that process publishes it
  std::string text;
  if (!ReadOwnFile(RuntimeDir() + "/win-" + std::to_string(pid) + ".lst", 64u << 20, &text)) return FALSE;
  char hex[32];
  // Lines of the list start with the handle in lowercase hex and a tab. Example: handle 0x1a2b
  // matches "1a2b\t" at the file start or after a newline. The file is read up to 64 MiB.
  snprintf(hex, sizeof hex, "%llx\t", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hWnd)));
  return (text.rfind(hex, 0) == 0 || text.find(std::string("\n") + hex) != std::string::npos) ? TRUE : FALSE;
}

VO_EXTERN_C BOOL IsWindowVisible(HWND hWnd) {
  WindowInfo w;
  return GetWindowInfo(hWnd, &w) && w.visible ? TRUE : FALSE;
}

VO_EXTERN_C BOOL IsWindowEnabled(HWND hWnd) {
  WindowInfo w;
  return GetWindowInfo(hWnd, &w) && w.enabled ? TRUE : FALSE;
}

// Returns the earlier disabled state; an unknown handle gives FALSE without an error.
VO_EXTERN_C BOOL EnableWindow(HWND hWnd, BOOL enable) {
  bool wasDisabled = false;
  EditWindow(hWnd, [&](WindowInfo& w) {
    wasDisabled = !w.enabled;
    w.enabled = enable != FALSE;
  });
  return wasDisabled ? TRUE : FALSE;
}

VO_EXTERN_C int GetWindowTextA(HWND hWnd, LPSTR buf, int n) {
  WindowInfo w;
  if (!GetWindowInfo(hWnd, &w)) {
    if (buf && n > 0) buf[0] = '\0';
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CopyText(w.caption, buf, n);
}

VO_EXTERN_C BOOL SetWindowTextA(HWND hWnd, LPCSTR text) {
  if (!IsLocalWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  VoWindow_SetCaption(hWnd, text);
  return TRUE;
}

VO_EXTERN_C int GetClassNameA(HWND hWnd, LPSTR buf, int n) {
  WindowInfo w;
  if (!GetWindowInfo(hWnd, &w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CopyText(w.cls, buf, n);
}

VO_EXTERN_C DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD pid) {
  WindowInfo w;
  if (!GetWindowInfo(hWnd, &w)) {
    // Only handles missing from the local table reach this point, so a remote handle counts only
    // when its process lists it.
    if (IsWindow(hWnd)) {  // another process: its id is known, its thread is not
      if (pid) *pid = PidOfHwnd(hWnd);
      return PidOfHwnd(hWnd);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (pid) *pid = static_cast<DWORD>(getpid());
  // Local windows report the owning thread recorded in the table.
  return static_cast<DWORD>(w.ownerTid);
}

VO_EXTERN_C BOOL ReleaseCapture(void) {
  std::lock_guard<std::mutex> lk(U().m);
  U().capture = nullptr;
  return TRUE;
}

// Capture is only recorded, not routed; the previous holder is returned.
VO_EXTERN_C HWND SetCapture(HWND hWnd) {
  std::lock_guard<std::mutex> lk(U().m);
  HWND old = U().capture;
  U().capture = hWnd;
  return old;
}

namespace {
// The default area is 1920x1040 unless a hook fills r.
RECT WorkArea() {
  RECT r{0, 0, 1920, 1040};
  VoUiHooks h = Hooks();
  if (h.workArea) h.workArea(&r);
  return r;
}
}  // namespace

VO_EXTERN_C int GetSystemMetrics(int index) {
  RECT r = WorkArea();
  if (index == SM_CXSCREEN) return r.right;
  // The default area is reported as a 1080-pixel screen. Any other area reports its bottom, so a
  // hooked {0,0,2560,1400} gives 2560 by 1400.
  if (index == SM_CYSCREEN) return r.bottom == 1040 && r.top == 0 ? 1080 : r.bottom;
  return 0;
}

VO_EXTERN_C BOOL SystemParametersInfoA(UINT action, UINT, PVOID pv, UINT) {
  if (action == SPI_GETWORKAREA && pv) {
    *static_cast<RECT*>(pv) = WorkArea();
    return TRUE;
  }
  // Every other action, or a null pv, fails.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
