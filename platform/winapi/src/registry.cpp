// The per-user stand-in for the registry keys and the service control manager the
// programs use: one file "winreg" in the state directory, mode 0600, read by the rule for
// stored files (store.cpp) and written atomically under the state directory's lock, so that
// several processes can share it.
#include "internal.h"
#include "registry_text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>


namespace vo {

bool EnsureDir0700(const std::string& dir) {
  if (dir.empty()) return false;
  // A folder that is there already has every folder above it: one look instead of a try
  // at each level (the state folder is asked for at most calls into the library).
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  std::string cur;
  size_t i = 0;
  while (i <= dir.size()) {
    size_t j = dir.find('/', i);
    if (j == std::string::npos) j = dir.size();
    cur = dir.substr(0, j);
    // Only a folder made here gets mode 0700; one that exists is used as it is.
    if (!cur.empty() && mkdir(cur.c_str(), 0700) == 0) chmod(cur.c_str(), 0700);
    i = j + 1;
  }
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string StateDirPath() {
  std::string d;
  const char* v = getenv("VOSIM_STATE_DIR");
  if (v && *v) {
    d = v;
  } else if ((v = getenv("XDG_STATE_HOME")) && v[0] == '/') {
    d = std::string(v) + "/vosim";
  } else {
    const std::string home = HomeDir();
    if (home.empty()) return {};
    d = home + "/.local/state/vosim";
  }
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string StateDir() {
  std::string d = StateDirPath();
  if (!d.empty()) EnsureDir0700(d);
  return d;
}

namespace {

using regstore::Damaged;
using regstore::ReadStoreText;
using regstore::Service;
using regstore::Store;
using regstore::StoreText;

std::string StorePath() { return StateDir() + "/winreg"; }

// The store is kept only in a state folder of the user's own; why (when given) says why not.
bool StoreDirUsable(std::string* why = nullptr) { return PrivateDirUsable(StateDirPath(), true, why); }

// A change of the store that was not stored: the error that refused it, and its cause in
// words for the caller to tell.
struct Refusal {
  DWORD code = ERROR_SUCCESS;
  std::string why;
};

// The largest store read, and so written.
constexpr size_t kStoreLimit = 64u << 20;
size_t g_storeLimitForTests = 0;
size_t StoreLimit() { return g_storeLimitForTests ? g_storeLimitForTests : kStoreLimit; }

// The damaged lines this process kept aside (they may be taken out of the file), and those it
// told the user about; under the folder's lock.
std::set<std::string>& KeptLines() {
  static auto* s = KeptForUnload(new std::set<std::string>);
  return *s;
}
std::set<std::string>& ToldLines() {
  static auto* s = KeptForUnload(new std::set<std::string>);
  return *s;
}

std::string EntriesText(const std::vector<std::string>& entries) {
  // At most a few by name: the box stays readable however much was damaged.
  const size_t shown = std::min<size_t>(entries.size(), 5);
  std::string out;
  for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + entries[i];
  if (entries.size() > shown) out += " and " + std::to_string(entries.size() - shown) + " more";
  return out;
}

// The damaged lines of the store, as the file holds them now under the folder's lock, are
// kept beside it ("winreg.bad") and taken out of it; the user is told once.  A line that
// could not be kept stays in the store (s.unkept) and is written back.
void SetAsideDamaged(const std::string& dir, const std::string& path, Store& s) {
  StoreFolderLock lock(dir);
  std::string text, why, kept;
  if (const int r = ReadStoredFile(path, StoreLimit(), &text, &why, &kept); r != VOSTORE_READ) {
    // Not read again: the store stays as first read, its damaged lines kept in it (written
    // back by every save), and nothing is taken out that is not kept.  What was set aside
    // whole meanwhile is told; the next save writes the store anew.
    if (r == VOSTORE_SET_ASIDE)
      TellUserAboutStore("The stored system settings could not be read again (" + why +
                         "); what was read is kept and stored anew. The file was kept as " + kept + ".");
    Store first;
    for (const Damaged& d : ReadStoreText(s.text, first)) s.unkept.push_back(d.text);
    return;
  }
  Store again;
  const std::vector<Damaged> damaged = ReadStoreText(text, again);
  again.read = true;
  again.text = text;
  std::vector<int> drop;
  std::vector<std::string> fresh;
  std::string lines;
  for (const Damaged& d : damaged) {
    if (KeptLines().count(path + "\n" + d.text)) {
      drop.push_back(d.line);
      continue;
    }
    lines += d.text + "\n";
    fresh.push_back(d.entry);
  }
  if (!fresh.empty()) {
    if (KeepLines(path, lines, &kept)) {
      for (const Damaged& d : damaged) {
        KeptLines().insert(path + "\n" + d.text);
        drop.push_back(d.line);
      }
      TellUserAboutStore("Some stored system settings were damaged and have been set aside: " + EntriesText(fresh) +
                         ". The damaged lines were kept in " + kept + ".");
    } else {
      const std::string e = strerror(errno);
      std::vector<std::string> toTell;
      for (const Damaged& d : damaged) {
        if (KeptLines().count(path + "\n" + d.text)) continue;
        again.unkept.push_back(d.text);
        if (ToldLines().insert(path + "\n" + d.text).second) toTell.push_back(d.entry);
      }
      if (!toTell.empty())
        TellUserAboutStore("Some stored system settings are damaged and cannot be read: " + EntriesText(toTell) +
                           ". They could not be kept beside " + path + " (" + e + "), so they stay in it.");
    }
  }
  if (!drop.empty()) {
    const std::string cleaned = VoWithoutLines(text, drop);
    if (WriteFileAtomic(path, cleaned, 0600, true, kForceMode)) again.text = cleaned;
  }
  s = std::move(again);
}

// Whatever is at the store's name that is not the user's own file is set aside whole, and
// the store starts from its defaults; a damaged line costs itself alone.
Store LoadStore() {
  Store s;
  if (!StoreDirUsable(&s.unreadWhy)) {
    // Read as empty, and never saved: a folder that passes the check a moment later holds a
    // store that was not read.
    s.unreadable = true;
    return s;
  }
  std::string why, kept;
  const std::string dir = StateDirPath(), path = StorePath();
  const int r = ReadStoredFile(path, StoreLimit(), &s.text, &why, &kept);
  if (r == VOSTORE_SET_ASIDE) {
    TellUserAboutStore("The stored system settings could not be read (" + why +
                       "); they start from their defaults. What was there was kept as " + kept + ".");
  } else if (r == VOSTORE_FAILED) {
    s.unreadable = true;
    s.unreadWhy = "the stored system settings cannot be read now (" + why + ")";
    TellUserAboutStore("The stored system settings cannot be read now (" + why + "). " + path +
                       " is left as it is, and nothing is stored over it until it has been read; changes made "
                       "meanwhile are not stored.");
  }
  if (r != VOSTORE_READ) return s;
  s.read = true;
  if (!ReadStoreText(s.text, s).empty()) SetAsideDamaged(dir, path, s);
  return s;
}

// Stores s; a refusal (nothing is then stored) has its error and cause.  A store that would
// not be read back (over the limit the reader keeps to) is refused, never written.
Refusal SaveStore(const Store& s) {
  const std::string t = StoreText(s);
  // A store that would be written as the file already holds it is left alone (the programs
  // set their services and keys to what they are at every start).  Read and written under
  // the lock, so nobody changed the file in between.
  if (s.read && t == s.text) return {};
  // Never over what could be neither read nor set aside (told when it was read), nor in a
  // folder that was not, or is not, the user's own.
  if (s.unreadable) return {ERROR_ACCESS_DENIED, s.unreadWhy};
  if (std::string why; !StoreDirUsable(&why)) return {ERROR_ACCESS_DENIED, why};
  const std::string path = StorePath();
  if (t.size() > StoreLimit())
    return {ERROR_NOT_ENOUGH_QUOTA, "the stored system settings would grow over " + std::to_string(StoreLimit()) + " bytes"};
  if (WriteFileAtomic(path, t, 0600, true, kForceMode)) return {};
  const int e = errno;
  return {ErrnoToError(e, path), strerror(e)};
}

// Read-modify-write under the state folder's lock, shared by every process of the user.
template <class F>
auto Modify(F fn) -> decltype(fn(std::declval<Store&>())) {
  StoreDirUsable();  // the folder made first, so that its lock is taken on it
  StoreFolderLock lock(StateDirPath());
  Store s = LoadStore();
  return fn(s);
}

// ---- keys --------------------------------------------------------------------------------
struct KeyObj : Object {
  KeyObj() : Object(Kind::Key) {}
  std::string path;
  REGSAM sam = 0;
};

std::string RootName(HKEY h) {
  if (h == HKEY_LOCAL_MACHINE) return "HKLM";
  if (h == HKEY_CURRENT_USER) return "HKCU";
  if (h == HKEY_CLASSES_ROOT) return "HKCR";
  if (h == HKEY_USERS) return "HKU";
  return "";
}

bool KeyOf(HKEY h, std::string* path, REGSAM* sam) {
  std::string root = RootName(h);
  if (!root.empty()) {
    *path = root;
    *sam = KEY_ALL_ACCESS;
    return true;
  }
  auto k = GetAs<KeyObj>(reinterpret_cast<HANDLE>(h), Kind::Key);
  if (!k) return false;
  *path = k->path;
  *sam = k->sam;
  return true;
}

std::string JoinKey(const std::string& base, const char* sub) {
  std::string out = base;
  std::string s = sub ? sub : "";
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('\\', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) out += "\\" + s.substr(i, j - i);
    i = j + 1;
  }
  return out;
}

bool KeyExists(const Store& s, const std::string& path) {
  if (path.find('\\') == std::string::npos) return true;  // a root
  std::string lp = ToLowerAscii(path), prefix = lp + "\\";
  for (auto& k : s.keys) {
    std::string lk = ToLowerAscii(k);
    if (lk == lp || lk.rfind(prefix, 0) == 0) return true;
  }
  for (auto& v : s.values) {
    std::string lk = ToLowerAscii(v.key);
    if (lk == lp || lk.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

HKEY NewKey(const std::string& path, REGSAM sam) {
  auto k = std::make_shared<KeyObj>();
  k->path = path;
  k->sam = sam;
  return reinterpret_cast<HKEY>(AddHandle(k));
}

bool Allows(REGSAM have, REGSAM need) { return (have & need) == need; }

// ---- services ------------------------------------------------------------------------------
struct ScObj : Object {
  ScObj() : Object(Kind::Service) {}
  bool manager = false;
  std::string name;
  DWORD access = 0;
};

// Services every system of the simulation has until the simulation says otherwise.
Service DefaultService(const std::string& name, bool* known) {
  *known = true;
  if (IEquals(name, "Wlansvc")) return {"Wlansvc", SERVICE_RUNNING, SERVICE_AUTO_START};
  if (IEquals(name, "WZCSVC")) return {"WZCSVC", SERVICE_STOPPED, SERVICE_DEMAND_START};
  *known = false;
  return {name, 0, 0};
}

bool FindService(const Store& s, const std::string& name, Service* out) {
  for (auto& v : s.services)
    if (IEquals(v.name, name)) {
      *out = v;
      return v.state != 0;  // state 0: removed
    }
  bool known;
  *out = DefaultService(name, &known);
  return known;
}

void PutService(Store& s, const Service& sv) {
  for (auto& v : s.services)
    if (IEquals(v.name, sv.name)) {
      v = sv;
      return;
    }
  s.services.push_back(sv);
}

std::shared_ptr<ScObj> Sc(SC_HANDLE h, bool manager) {
  auto o = GetAs<ScObj>(reinterpret_cast<HANDLE>(h), Kind::Service);
  if (!o || o->manager != manager) return nullptr;
  return o;
}

// The service of a service handle whose access allows need; null with the error set
// (ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED) otherwise.
std::shared_ptr<ScObj> ServiceAllowing(SC_HANDLE h, DWORD need) {
  auto o = Sc(h, false);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!Allows(o->access, need)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return o;
}

// Changes the stored service of a handle under the store's lock and saves the store: change
// answers 0, or the error that refuses the change (nothing is then stored).  A service that
// is gone gives ERROR_SERVICE_DOES_NOT_EXIST, a store that cannot be saved SaveStore's error.
BOOL ChangeStoredService(const ScObj& o, const std::function<DWORD(Service&)>& change) {
  DWORD err = 0;
  BOOL ok = Modify([&](Store& s) -> BOOL {
    Service sv;
    if (!FindService(s, o.name, &sv)) err = ERROR_SERVICE_DOES_NOT_EXIST;
    else err = change(sv);
    if (err) return FALSE;
    PutService(s, sv);
    err = SaveStore(s).code;
    return err == ERROR_SUCCESS;
  });
  if (!ok) SetLastError(err);
  return ok;
}

void FillStatus(const Service& sv, LPSERVICE_STATUS st) {
  memset(st, 0, sizeof *st);
  st->dwServiceType = SERVICE_WIN32_SHARE_PROCESS;
  st->dwCurrentState = sv.state;
  st->dwControlsAccepted = sv.state == SERVICE_RUNNING ? 1u /* SERVICE_ACCEPT_STOP */ : 0u;
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM sam, HKEY* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::string base;
  REGSAM baseSam;
  if (!KeyOf(hKey, &base, &baseSam)) return ERROR_INVALID_HANDLE;
  std::string path = JoinKey(base, lpSubKey);
  if (!KeyExists(LoadStore(), path)) return ERROR_FILE_NOT_FOUND;
  *out = NewKey(path, sam & ~static_cast<REGSAM>(0x0300));  // the 32/64-bit view flags do not matter here
  return ERROR_SUCCESS;
}

VO_EXTERN_C LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM sam, LPSECURITY_ATTRIBUTES,
                                 HKEY* out, LPDWORD disposition) {
  if (!out || !lpSubKey) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::string base;
  REGSAM baseSam;
  if (!KeyOf(hKey, &base, &baseSam)) return ERROR_INVALID_HANDLE;
  std::string path = JoinKey(base, lpSubKey);
  LONG rc = Modify([&](Store& s) -> LONG {
    bool existed = KeyExists(s, path);
    if (disposition) *disposition = existed ? 2u : 1u;  // REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY
    if (existed) return ERROR_SUCCESS;
    s.keys.push_back(path);
    return static_cast<LONG>(SaveStore(s).code);
  });
  if (rc == ERROR_SUCCESS) *out = NewKey(path, sam & ~static_cast<REGSAM>(0x0300));
  return rc;
}

VO_EXTERN_C LONG RegQueryValueExA(HKEY hKey, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cb) {
  std::string path;
  REGSAM sam;
  if (!KeyOf(hKey, &path, &sam)) return ERROR_INVALID_HANDLE;
  if (!Allows(sam, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !cb) return ERROR_INVALID_PARAMETER;
  std::string n = name ? name : "";
  Store s = LoadStore();
  for (auto& v : s.values) {
    if (!IEquals(v.key, path) || !IEquals(v.name, n)) continue;
    if (type) *type = v.type;
    DWORD size = static_cast<DWORD>(v.data.size());
    if (!data) {
      if (cb) *cb = size;
      return ERROR_SUCCESS;
    }
    if (*cb < size) {
      *cb = size;
      return ERROR_MORE_DATA;
    }
    memcpy(data, v.data.data(), size);
    *cb = size;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

VO_EXTERN_C LONG RegSetValueExA(HKEY hKey, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD cb) {
  std::string path;
  REGSAM sam;
  if (!KeyOf(hKey, &path, &sam)) return ERROR_INVALID_HANDLE;
  if (!Allows(sam, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if ((!data && cb) || cb > (1u << 20)) return ERROR_INVALID_PARAMETER;
  if (RootName(hKey).size()) return ERROR_ACCESS_DENIED;  // no values on the roots
  std::string n = name ? name : "";
  std::string bytes(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), cb);
  return Modify([&](Store& s) -> LONG {
    bool done = false;
    for (auto& v : s.values)
      if (IEquals(v.key, path) && IEquals(v.name, n)) {
        v.type = type;
        v.data = bytes;
        done = true;
        break;
      }
    if (!done) s.values.push_back({path, n, type, bytes});
    return static_cast<LONG>(SaveStore(s).code);
  });
}

VO_EXTERN_C LONG RegDeleteValueA(HKEY hKey, LPCSTR name) {
  std::string path;
  REGSAM sam;
  if (!KeyOf(hKey, &path, &sam)) return ERROR_INVALID_HANDLE;
  if (!Allows(sam, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string n = name ? name : "";
  return Modify([&](Store& s) -> LONG {
    for (auto it = s.values.begin(); it != s.values.end(); ++it)
      if (IEquals(it->key, path) && IEquals(it->name, n)) {
        bool keep = false;
        for (auto& k : s.keys) keep = keep || IEquals(k, path);
        if (!keep) s.keys.push_back(path);
        s.values.erase(it);
        return static_cast<LONG>(SaveStore(s).code);
      }
    return ERROR_FILE_NOT_FOUND;
  });
}

VO_EXTERN_C void VoRegistry_SetStoreLimitForTests(size_t bytes) { g_storeLimitForTests = bytes; }

VO_EXTERN_C LONG RegCloseKey(HKEY hKey) {
  if (!RootName(hKey).empty()) return ERROR_SUCCESS;
  if (!GetAs<KeyObj>(reinterpret_cast<HANDLE>(hKey), Kind::Key)) return ERROR_INVALID_HANDLE;
  RemoveHandle(reinterpret_cast<HANDLE>(hKey));
  return ERROR_SUCCESS;
}

// ---- services --------------------------------------------------------------------------------
VO_EXTERN_C SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR db, DWORD access) {
  if ((machine && *machine) || (db && *db && !IEquals(db, "ServicesActive"))) {
    SetLastError(ERROR_ACCESS_DENIED);  // only the local manager exists
    return nullptr;
  }
  auto o = std::make_shared<ScObj>();
  o->manager = true;
  o->access = access;
  return reinterpret_cast<SC_HANDLE>(AddHandle(o));
}

VO_EXTERN_C SC_HANDLE OpenServiceA(SC_HANDLE mgr, LPCSTR name, DWORD access) {
  if (!Sc(mgr, true)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Service sv;
  if (!name || !FindService(LoadStore(), name, &sv)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  auto o = std::make_shared<ScObj>();
  o->name = sv.name;
  o->access = access;
  return reinterpret_cast<SC_HANDLE>(AddHandle(o));
}

VO_EXTERN_C BOOL QueryServiceStatus(SC_HANDLE h, LPSERVICE_STATUS st) {
  if (!st) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto o = ServiceAllowing(h, SERVICE_QUERY_STATUS);
  if (!o) return FALSE;
  Service sv;
  if (!FindService(LoadStore(), o->name, &sv)) {
    SetLastError(1072);  // ERROR_SERVICE_MARKED_FOR_DELETE
    return FALSE;
  }
  FillStatus(sv, st);
  return TRUE;
}

VO_EXTERN_C BOOL QueryServiceConfigA(SC_HANDLE h, LPQUERY_SERVICE_CONFIGA cfg, DWORD cbBufSize, LPDWORD needed) {
  auto o = ServiceAllowing(h, SERVICE_QUERY_CONFIG);
  if (!o) return FALSE;
  Service sv;
  if (!FindService(LoadStore(), o->name, &sv)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return FALSE;
  }
  // The strings follow the record: path, group, dependencies, account, display name.
  const std::string strs[5] = {"", "", "", "LocalSystem", sv.name};
  DWORD need = sizeof(QUERY_SERVICE_CONFIGA);
  for (auto& s : strs) need += static_cast<DWORD>(s.size() + 1);
  if (needed) *needed = need;
  if (!cfg || cbBufSize < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memset(cfg, 0, sizeof *cfg);
  cfg->dwServiceType = SERVICE_WIN32_SHARE_PROCESS;
  cfg->dwStartType = sv.start;
  cfg->dwErrorControl = 1;
  char* p = reinterpret_cast<char*>(cfg + 1);
  LPSTR* slots[5] = {&cfg->lpBinaryPathName, &cfg->lpLoadOrderGroup, &cfg->lpDependencies, &cfg->lpServiceStartName,
                     &cfg->lpDisplayName};
  for (int i = 0; i < 5; ++i) {
    memcpy(p, strs[i].c_str(), strs[i].size() + 1);
    *slots[i] = p;
    p += strs[i].size() + 1;
  }
  return TRUE;
}

VO_EXTERN_C BOOL ControlService(SC_HANDLE h, DWORD control, LPSERVICE_STATUS st) {
  if (!st) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD need = control == SERVICE_CONTROL_STOP ? SERVICE_STOP
               : control == SERVICE_CONTROL_INTERROGATE ? SERVICE_QUERY_STATUS
                                                         : 0x0040u;  // SERVICE_PAUSE_CONTINUE
  auto o = ServiceAllowing(h, need);
  if (!o) return FALSE;
  DWORD err = 0;
  BOOL ok = Modify([&](Store& s) -> BOOL {
    Service sv;
    if (!FindService(s, o->name, &sv)) {
      err = ERROR_SERVICE_DOES_NOT_EXIST;
      return FALSE;
    }
    if (control == SERVICE_CONTROL_INTERROGATE) {
      FillStatus(sv, st);
      return TRUE;
    }
    if (sv.state == SERVICE_STOPPED) {
      FillStatus(sv, st);
      err = ERROR_SERVICE_NOT_ACTIVE;
      return FALSE;
    }
    if (control == SERVICE_CONTROL_STOP) sv.state = SERVICE_STOPPED;
    else if (control == SERVICE_CONTROL_PAUSE) sv.state = SERVICE_PAUSED;
    else if (control == SERVICE_CONTROL_CONTINUE) sv.state = SERVICE_RUNNING;
    else {
      err = 1052;  // ERROR_INVALID_SERVICE_CONTROL
      return FALSE;
    }
    PutService(s, sv);
    FillStatus(sv, st);
    err = SaveStore(s).code;
    return err == ERROR_SUCCESS;
  });
  if (!ok) SetLastError(err);
  return ok;
}

VO_EXTERN_C BOOL StartServiceA(SC_HANDLE h, DWORD, LPCSTR*) {
  auto o = ServiceAllowing(h, SERVICE_START);
  if (!o) return FALSE;
  return ChangeStoredService(*o, [](Service& sv) -> DWORD {
    if (sv.state == SERVICE_RUNNING || sv.state == SERVICE_START_PENDING) return ERROR_SERVICE_ALREADY_RUNNING;
    if (sv.start == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
    sv.state = SERVICE_RUNNING;
    return 0;
  });
}

VO_EXTERN_C BOOL ChangeServiceConfigA(SC_HANDLE h, DWORD, DWORD startType, DWORD, LPCSTR, LPCSTR, LPDWORD, LPCSTR,
                                      LPCSTR, LPCSTR, LPCSTR) {
  auto o = ServiceAllowing(h, SERVICE_CHANGE_CONFIG);
  if (!o) return FALSE;
  if (startType != SERVICE_NO_CHANGE && startType > SERVICE_DISABLED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ChangeStoredService(*o, [startType](Service& sv) -> DWORD {
    if (startType != SERVICE_NO_CHANGE) sv.start = startType;
    return 0;
  });
}

VO_EXTERN_C BOOL CloseServiceHandle(SC_HANDLE h) {
  if (!GetAs<ScObj>(reinterpret_cast<HANDLE>(h), Kind::Service)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RemoveHandle(reinterpret_cast<HANDLE>(h));
  return TRUE;
}

VO_EXTERN_C BOOL VoService_Set(LPCSTR name, DWORD currentState, DWORD startType, char* why, size_t whySize) {
  if (why && whySize) why[0] = '\0';
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    if (why && whySize) snprintf(why, whySize, "%s", "no service named");
    return FALSE;
  }
  const Refusal refused = Modify([&](Store& s) {
    Service sv;
    if (!FindService(s, name, &sv)) sv = {name, 0, SERVICE_DEMAND_START};
    sv.state = currentState;
    if (startType != SERVICE_NO_CHANGE) sv.start = startType;
    PutService(s, sv);
    return SaveStore(s);
  });
  if (refused.code == ERROR_SUCCESS) return TRUE;
  SetLastError(refused.code);
  if (why && whySize) snprintf(why, whySize, "%s", refused.why.c_str());
  return FALSE;
}
