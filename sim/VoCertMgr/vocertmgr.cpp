// The simulated WAPI certificate library: the per-user certificate store of the state
// directory, read again on every call (another program may have changed it), changed under
// the directory's lock, and copied into the caller's store record after every change.
#include <unistd.h>

#include <cstring>
#include <string>

#include "VoCertMgr.h"
#include "vosim.h"
#include "wapicerts.h"
#include "winapi_ext.h"
#include "world.h"
#include "export_entry.h"

using vosim::Fmt;
using vosim::WapiCerts;
using vosim::World;

namespace {

WapiCerts& Store() {
  static WapiCerts store;
  return store;
}

// A line at a trace level of the program's DebugMode (see VoTraceA): 1 failures, 2 unusual states.
void Debug(const std::string& line, int level = 2) { VoTraceA(level, ("[VoCertMgr] " + line + "\n").c_str()); }

// The store as the state directory holds it now.
WapiCerts& Reload() {
  WapiCerts& s = Store();
  // A store that cannot be read now has said so once (World::ReadStored), not at every call.
  if (s.Load() == 0 && !s.unread) Debug(s.error, 1);
  return s;
}

// A change of the store: read, changed and saved under the state directory's lock, so that
// a change another program makes at the same time is neither lost nor overwritten.
template <class F>
auto Change(F change) {
  vosim::StateDirLock lock(vosim::StateDir());
  return change(Reload());
}

// A path of the callers' 256-byte fields: never read past the field.
std::string PathArg(const char* path256) { return path256 ? std::string(path256, strnlen(path256, 256)) : std::string(); }

void FillCaller(void* store) {
  if (store) Store().Fill(*static_cast<WAPI_CERT_STORE*>(store));
}

}  // namespace


extern "C" {

// 1 when the file is an X.509 certificate the store could install.
int VoCertMgr_IsLegal(const char* path) {
  VOSIM_ENTER_NO_PUMP(PathArg(path));
  vosim::x509::Cert c;
  std::string e;
  if (vosim::x509::ReadFile(PathArg(path), c, e)) return 1;
  Debug(e);
  return 0;
}

int VoCertMgr_GetCert(void* store) {
  VOSIM_ENTER_NO_PUMP("");
  if (!store) return 0;
  // A store that cannot be read now is not answered for (as empty, or as it was before).
  if (Reload().unread) return 0;
  FillCaller(store);
  return 1;
}

// The library keeps nothing for a store beyond its own copy of the file; the record is
// emptied.
int VoCertMgr_ClearCert(void* store) {
  VOSIM_ENTER_NO_PUMP("");
  Store().Clear();
  if (store) static_cast<WAPI_CERT_STORE*>(store)->nCertCount = 0;
  return 1;
}

int VoCertMgr_WriteUserASCert(void* store, const char* userPath256, const char* asPath256) {
  const std::string user = PathArg(userPath256), as = PathArg(asPath256);
  VOSIM_ENTER_NO_PUMP(user + ", " + as);
  const int r = Change([&](WapiCerts& s) {
    const int result = s.InstallUserAS(user, as);
    if (result != VOCERT_OK)
      Debug(Fmt("install of %s with %s failed with %d: %s", user.c_str(), as.c_str(), result, s.error.c_str()));
    return result;
  });
  FillCaller(store);
  return r;
}

int VoCertMgr_WriteExtraASCertByIndex(void* store, const char* asPath256, int entry) {
  const std::string as = PathArg(asPath256);
  VOSIM_ENTER_NO_PUMP(Fmt("%s, %d", as.c_str(), entry));
  const int r = Change([&](WapiCerts& s) {
    const int result = s.InstallExtraAS(as, entry);
    if (result != VOCERT_OK)
      Debug(Fmt("install of extra AS %s at %d failed with %d: %s", as.c_str(), entry, result, s.error.c_str()));
    return result;
  });
  FillCaller(store);
  return r;
}

int VoCertMgr_DeleteUserASCertByIndex(void* store, int entry) {
  VOSIM_ENTER_NO_PUMP(Fmt("%d", entry));
  const bool ok = Change([&](WapiCerts& s) { return s.Delete(entry); });
  FillCaller(store);
  return ok ? 1 : 0;
}

int VoCertMgr_DeleteExtraASCertByIndex(void* store, int entry, int extraAS) {
  VOSIM_ENTER_NO_PUMP(Fmt("%d, %d", entry, extraAS));
  const bool ok = Change([&](WapiCerts& s) { return s.DeleteExtra(entry, extraAS); });
  FillCaller(store);
  return ok ? 1 : 0;
}

int VoCertMgr_MoveCert(void* store, int entry, int up) {
  VOSIM_ENTER_NO_PUMP(Fmt("%d, %d", entry, up));
  const bool ok = Change([&](WapiCerts& s) { return s.Move(entry, up == 1); });
  FillCaller(store);
  return ok ? 1 : 0;
}

int VoCertMgr_GetCertIndex(void* store, const char* subject) {
  VOSIM_ENTER_NO_PUMP(subject ? std::string(subject, strnlen(subject, 256)) : std::string());
  if (!subject) return -1;
  WapiCerts& s = Reload();
  FillCaller(store);
  return s.IndexOfSubject(std::string(subject, strnlen(subject, 256)));
}

int VoCertMgr_GetIdentity(int kind, ULONG key1, ULONG key2, void* identityOut) {
  VOSIM_ENTER_NO_PUMP(Fmt("%d, %lu, %lu", kind, (unsigned long)key1, (unsigned long)key2));
  if (!identityOut) return 0;
  return Reload().Identity(kind, (uint32_t)key1, (uint32_t)key2, *static_cast<WAPI_IDENTITY*>(identityOut)) ? 1 : 0;
}

// Tests: an empty store.
void SIM_ClearWapiCerts(void) {
  World& w = World::Get();
  std::lock_guard<std::recursive_mutex> g(w.mu);
  Store().Clear();
  unlink(WapiCerts::Path().c_str());
}

}  // extern "C"
