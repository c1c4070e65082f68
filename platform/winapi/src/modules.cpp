// Modules: LoadLibraryA (the executable's directory only for bare names), GetProcAddress,
// and the built-in pseudo-modules kernel32.dll and wtsapi32.dll.
#include "internal.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace vo {
namespace {

struct ModuleObj : Object {
  ModuleObj() : Object(Kind::Module) {}
  void* dl = nullptr;
  std::string path;
  std::string pseudo;  // "kernel32.dll" / "wtsapi32.dll"
  bool exe = false;
  int refs = 1;
};

struct ModState {
  std::mutex m;
  std::string exeOverride;
  std::string selfExe;  // /proc/self/exe, once read
  std::map<std::string, HANDLE> byPath;  // loaded real modules
  HANDLE exeHandle = nullptr;
  HANDLE kernel32 = nullptr, wtsapi32 = nullptr;
  std::map<std::string, bool> present;  // "module!name" -> present
  DWORD consoleSession = 1;
  std::vector<HWND> sessionWindows;
};
ModState& M() {
  static ModState* s = KeptForUnload(new ModState);
  return *s;
}

// ---- pseudo-module entry points ----------------------------------------------------------
BOOL Wow64DisableWow64FsRedirectionImpl(PVOID* old) {
  SetLastError(ERROR_INVALID_FUNCTION);  // not a 32-bit process on a 64-bit system
  return FALSE;
}
BOOL Wow64RevertWow64FsRedirectionImpl(PVOID old) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}
BOOLEAN Wow64EnableWow64FsRedirectionImpl(BOOLEAN enable) { return TRUE; }

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C DWORD WTSGetActiveConsoleSessionIdImpl(void);
VO_EXTERN_C BOOL WTSRegisterSessionNotificationImpl(HWND hWnd, DWORD dwFlags);
VO_EXTERN_C BOOL WTSUnRegisterSessionNotificationImpl(HWND hWnd);

VO_EXTERN_C DWORD WTSGetActiveConsoleSessionIdImpl(void) {
  std::lock_guard<std::mutex> lk(M().m);
  return M().consoleSession;
}
VO_EXTERN_C BOOL WTSRegisterSessionNotificationImpl(HWND hWnd, DWORD) {
  if (!IsLocalWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(M().m);
  M().sessionWindows.push_back(hWnd);
  return TRUE;
}
VO_EXTERN_C BOOL WTSUnRegisterSessionNotificationImpl(HWND hWnd) {
  std::lock_guard<std::mutex> lk(M().m);
  auto& v = M().sessionWindows;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == hWnd) {
      v.erase(it);
      return TRUE;
    }
  return FALSE;
}

namespace {

struct PseudoExport {
  const char* module;
  const char* name;
  FARPROC fn;
  bool presentByDefault;
};

template <class F>
FARPROC AsProc(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

const PseudoExport kExports[] = {
    {"kernel32.dll", "IsWow64Process", AsProc(&IsWow64Process), true},
    {"kernel32.dll", "Wow64DisableWow64FsRedirection", AsProc(&vo::Wow64DisableWow64FsRedirectionImpl), true},
    {"kernel32.dll", "Wow64RevertWow64FsRedirection", AsProc(&vo::Wow64RevertWow64FsRedirectionImpl), true},
    // Absent as on a 32-bit system; a test can add it.
    {"kernel32.dll", "Wow64EnableWow64FsRedirection", AsProc(&vo::Wow64EnableWow64FsRedirectionImpl), false},
    {"kernel32.dll", "GetTickCount", AsProc(&GetTickCount), true},
    {"kernel32.dll", "GetLastError", AsProc(&GetLastError), true},
    {"kernel32.dll", "ProcessIdToSessionId", AsProc(&ProcessIdToSessionId), true},
    {"kernel32.dll", "WTSGetActiveConsoleSessionId", AsProc(&WTSGetActiveConsoleSessionIdImpl), true},
    {"wtsapi32.dll", "WTSGetActiveConsoleSessionId", AsProc(&WTSGetActiveConsoleSessionIdImpl), true},
    {"wtsapi32.dll", "WTSRegisterSessionNotification", AsProc(&WTSRegisterSessionNotificationImpl), true},
    {"wtsapi32.dll", "WTSUnRegisterSessionNotification", AsProc(&WTSUnRegisterSessionNotificationImpl), true},
};

// "KERNEL32", "kernel32.dll", "Kernel32.DLL" -> "kernel32.dll"; other names -> "".
std::string PseudoName(const std::string& name) {
  std::string n = ToLowerAscii(name);
  if (n.find('.') == std::string::npos) n += ".dll";
  if (n == "kernel32.dll" || n == "wtsapi32.dll") return n;
  return "";
}

HANDLE PseudoHandleLocked(const std::string& n) {
  ModState& s = M();
  HANDLE& h = n == "kernel32.dll" ? s.kernel32 : s.wtsapi32;
  if (!h) {
    auto m = std::make_shared<ModuleObj>();
    m->pseudo = n;
    h = AddHandle(m);
  }
  return h;
}

bool PseudoPresentLocked(const PseudoExport& e) {
  auto it = M().present.find(std::string(e.module) + "!" + e.name);
  return it == M().present.end() ? e.presentByDefault : it->second;
}

// The executable's path, read once: it cannot change while the program runs.  A failed read
// is not kept (the next call tries again).
const std::string& SelfExeLocked() {
  std::string& path = M().selfExe;
  if (path.empty()) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
  }
  return path;
}

std::string ReadSelfExe() {
  std::lock_guard<std::mutex> lk(M().m);
  return SelfExeLocked();
}

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why the calling thread's last LoadLibraryA failed, in the system's words.
thread_local std::string t_loadFailure;

// The error code of a failed load, with its reason: the file is missing or cannot be opened
// (the code by its cause: not found, access denied, too many open files, out of memory), or
// it is not a library the system can load (ERROR_BAD_FORMAT: not a shared object, built for
// another machine, a symbol it needs is missing).
DWORD FailLoad(DWORD code, std::string reason) {
  t_loadFailure = std::move(reason);
  SetLastError(code);
  return code;
}

// The error of a load that a system call failed: the file calls' (ErrnoToError), where a file
// or folder not found is a module not found.
DWORD LoadErrorOf(int e, const std::string& path) {
  const DWORD code = ErrnoToError(e, path);
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ERROR_MOD_NOT_FOUND : code;
}

// A file that is not there, or not a plain file.
void FailMissing(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    const int e = errno;
    FailLoad(LoadErrorOf(e, path), strerror(e));
  } else {
    FailLoad(ERROR_MOD_NOT_FOUND, S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file");
  }
}

// A load the dynamic loader refused.  Its cause is the error of the system call that failed
// in it (it sets errno: a library it needs is missing, no descriptor or memory was left for
// mapping it), else the file is no library the system can load (no shared object, built for
// another machine, a symbol it needs is missing).  The loader's message ("<path>: <why>")
// is the reason in words, without the path.
void FailDlopen(const std::string& path, int systemError, const char* message) {
  std::string why = message ? message : "";
  if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
  if (why.empty()) why = systemError ? strerror(systemError) : "the file is not a library that can be loaded";
  FailLoad(systemError ? LoadErrorOf(systemError, path) : ERROR_BAD_FORMAT, why);
}

}  // namespace

namespace vo {
std::string ExePath() {
  std::lock_guard<std::mutex> lk(M().m);
  return M().exeOverride.empty() ? SelfExeLocked() : M().exeOverride;
}
std::string ExeDir() {
  std::string p = ExePath();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}
}  // namespace vo

VO_EXTERN_C void VoModule_SetExePath(LPCSTR path) {
  std::string p;
  if (path && *path) {
    p = SlashPath(path);
    struct stat st;
    if ((stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || p.back() == '/') {
      // a directory: the executable keeps its name and moves there
      std::string self = ReadSelfExe();
      size_t slash = self.rfind('/');
      while (p.size() > 1 && p.back() == '/') p.pop_back();
      p += "/" + (slash == std::string::npos ? self : self.substr(slash + 1));
    }
  }
  std::lock_guard<std::mutex> lk(M().m);
  M().exeOverride = p;
}

VO_EXTERN_C void VoModule_SetPseudoExport(LPCSTR module, LPCSTR name, BOOL present) {
  if (!module || !name) return;
  std::string m = PseudoName(module);
  if (m.empty()) return;
  std::lock_guard<std::mutex> lk(M().m);
  M().present[m + "!" + name] = present != FALSE;
}

VO_EXTERN_C LPCSTR VoModule_LoadFailure(void) { return t_loadFailure.c_str(); }

VO_EXTERN_C HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
  t_loadFailure.clear();
  if (!lpLibFileName || !*lpLibFileName) {
    FailLoad(ERROR_INVALID_PARAMETER, "no file named");
    return nullptr;
  }
  std::string name = SlashPath(lpLibFileName);
  size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (slash == std::string::npos) {
    std::string pseudo = PseudoName(name);
    if (!pseudo.empty()) {
      std::lock_guard<std::mutex> lk(M().m);
      return reinterpret_cast<HMODULE>(PseudoHandleLocked(pseudo));
    }
  }
  // A bare or relative name is looked up in the executable's directory only, never on a
  // search path or in the current directory.
  std::string path = name[0] == '/' ? name : ExeDir() + "/" + name;
  std::string resolved = NativePath(path.c_str());
  if (!IsFile(resolved) && base.find('.') == std::string::npos) resolved = NativePath((path + ".dll").c_str());
  if (!IsFile(resolved)) {
    FailMissing(resolved);
    return nullptr;
  }
  char real[PATH_MAX];
  if (realpath(resolved.c_str(), real)) resolved = real;
  {
    std::lock_guard<std::mutex> lk(M().m);
    auto it = M().byPath.find(resolved);
    if (it != M().byPath.end()) {
      if (auto mod = GetAs<ModuleObj>(it->second, Kind::Module)) {
        ++mod->refs;
        return reinterpret_cast<HMODULE>(it->second);
      }
    }
  }
  // Opened first, and held while the loader opens it: a file the system will not open (no
  // right, no descriptor free, no memory) fails with the system's own error.
  const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    FailLoad(LoadErrorOf(e, resolved), strerror(e));
    return nullptr;
  }
  errno = 0;
  void* dl = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  const int dlError = errno;
  close(fd);
  if (!dl) {
    const char* message = dlerror();
    if (getenv("VO_WINAPI_TRACE")) fprintf(stderr, "[winapi] LoadLibraryA: %s\n", message ? message : "");
    FailDlopen(resolved, dlError, message);
    return nullptr;
  }
  auto mod = std::make_shared<ModuleObj>();
  mod->dl = dl;
  mod->path = resolved;
  HANDLE h = AddHandle(mod);
  std::lock_guard<std::mutex> lk(M().m);
  M().byPath[resolved] = h;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(h);
}

VO_EXTERN_C BOOL FreeLibrary(HMODULE hLibModule) {
  auto mod = GetAs<ModuleObj>(reinterpret_cast<HANDLE>(hLibModule), Kind::Module);
  if (!mod) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mod->pseudo.empty() || mod->exe) return TRUE;
  std::lock_guard<std::mutex> lk(M().m);
  if (--mod->refs > 0) return TRUE;
  M().byPath.erase(mod->path);
  RemoveHandle(reinterpret_cast<HANDLE>(hLibModule));
  dlclose(mod->dl);
  return TRUE;
}

VO_EXTERN_C FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  auto mod = GetAs<ModuleObj>(reinterpret_cast<HANDLE>(hModule), Kind::Module);
  if (!mod) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {  // ordinals are not supported
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (!mod->pseudo.empty()) {
    std::lock_guard<std::mutex> lk(M().m);
    for (auto& e : kExports)
      if (mod->pseudo == e.module && strcmp(e.name, lpProcName) == 0 && PseudoPresentLocked(e)) return e.fn;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* sym = dlsym(mod->dl, lpProcName);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

VO_EXTERN_C HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  std::lock_guard<std::mutex> lk(M().m);
  if (!lpModuleName) {
    if (!M().exeHandle) {
      auto m = std::make_shared<ModuleObj>();
      m->exe = true;
      m->dl = dlopen(nullptr, RTLD_NOW);
      M().exeHandle = AddHandle(m);
    }
    return reinterpret_cast<HMODULE>(M().exeHandle);
  }
  std::string pseudo = PseudoName(lpModuleName);
  if (!pseudo.empty()) return reinterpret_cast<HMODULE>(PseudoHandleLocked(pseudo));
  std::string want = SlashPath(lpModuleName);
  size_t slash = want.rfind('/');
  if (slash != std::string::npos) want = want.substr(slash + 1);
  for (auto& [path, h] : M().byPath) {
    std::string base = path.substr(path.rfind('/') + 1);
    if (IEquals(base, want) || IEquals(base, want + ".dll")) return reinterpret_cast<HMODULE>(h);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

VO_EXTERN_C DWORD GetModuleFileNameA(HMODULE hModule, LPSTR buf, DWORD n) {
  std::string path;
  if (!hModule) {
    path = ExePath();
  } else {
    auto mod = GetAs<ModuleObj>(reinterpret_cast<HANDLE>(hModule), Kind::Module);
    if (!mod) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = mod->exe ? ExePath() : (mod->pseudo.empty() ? mod->path : StateDir() + "/system32/" + mod->pseudo);
  }
  if (!buf || n == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= n) {  // cut and terminated, as newer systems do
    size_t k = Utf8CutLen(path.data(), path.size(), n - 1);
    memcpy(buf, path.data(), k);
    buf[k] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n;
  }
  memcpy(buf, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

VO_EXTERN_C void VoSession_SetActiveConsole(DWORD sessionId) {
  std::lock_guard<std::mutex> lk(M().m);
  M().consoleSession = sessionId;
}

VO_EXTERN_C void VoSession_Notify(DWORD code, DWORD sessionId) {
  std::vector<HWND> ws;
  {
    std::lock_guard<std::mutex> lk(M().m);
    ws = M().sessionWindows;
  }
  for (HWND h : ws) PostMessageA(h, WM_WTSSESSION_CHANGE, code, static_cast<LPARAM>(sessionId));
}
