// The simulated client library: profile files (export and import), the next profile
// identifier, single sign-on and the stand-in for the system's EAP configuration dialog.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "profilefile.h"
#include "winapi_ext.h"
#include "world.h"

using vosim::Fmt;
using vosim::World;

#define ENTER(args) VOSIM_ENTER(args)

namespace {

std::string Name128(const char* s) { return s ? std::string(s, strnlen(s, 128)) : "(null)"; }

WLANPROFILE* Stored(World& w, const std::string& name) {
  for (auto& p : w.stored.profiles)
    if (Name128(p.strProfileName) == name) return &p;
  return nullptr;
}

// A stored name alike in any letter case (see VOWL_CheckDuplicatedProfileName).
bool StoredAnyCase(World& w, const std::string& name) {
  for (const auto& p : w.stored.profiles)
    if (lstrcmpiA(Name128(p.strProfileName).c_str(), name.c_str()) == 0) return true;
  return false;
}

// What the stand-in configuration dialog stores: the EAP-FAST choices a user makes in it.
std::string EapFastConfig(const std::string& profile) {
  return "EapFast/1;AuthenticatedProvisioning=1;UnauthenticatedProvisioning=1;Profile=" + profile;
}

// Time the stand-in dialog stays open before the user closes it.
constexpr uint32_t kEapDialogMs = 1500;

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------------------
// Profile files
// ---------------------------------------------------------------------------------------
int VOWL_ExportProfile(const char* name128, const char* path, int* cause) {
  if (cause) *cause = 0;
  ENTER(Name128(name128) + ", " + (path ? path : "(null)"));
  if (!name128 || !path || !*path) return 0;
  const WLANPROFILE* p = Stored(w, Name128(name128));
  if (!p) return 0;
  std::string error;
  if (!vosim::WriteFileAtomic(path, vosim::EncodeProfileFile(*p), error)) {
    if (cause) *cause = errno;  // the write's, read before anything else may change it
    w.SetError("export of a profile failed: " + error);
    return 0;
  }
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ImportProfile(const char* path) {
  ENTER(path ? path : "(null)");
  if (!path || !*path) return 0;
  std::string text, why;
  // A file that cannot be read holds no profile to take; 0 is kept for a profile that was
  // read but not stored.
  if (!VoFile_ReadRegular(path, vosim::kMaxProfileFile, &text, &why)) {
    w.SetError("import of a profile failed: " + why);
    return VOWL_ERROR_NO_PROFILE;
  }
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  switch (vosim::DecodeProfileFile(text, p, why)) {
    case vosim::ProfileFileResult::Ok: break;
    case vosim::ProfileFileResult::MoreThanOne: return VOWL_ERROR_PROFILE_MORE_THAN_ONE;
    case vosim::ProfileFileResult::NoProfile: return VOWL_ERROR_NO_PROFILE;
    case vosim::ProfileFileResult::Bad:
      w.SetError(std::string("import of a profile failed: ") + path + ": " + why);
      return VOWL_ERROR_NO_PROFILE;
  }
  if (StoredAnyCase(w, Name128(p.strProfileName))) return VOWL_ERROR_PROFILE_EXIST;
  // A profile that comes in is stored, not applied.
  p.bDisassociate = FALSE;
  w.stored.profiles.push_back(p);
  if (!w.StoreChange()) return w.Refused(VOWL_ERROR_STORE_FULL);
  return VOWL_ERROR_SUCCESS;
}

int VOWL_GetNextProfileID(char* buffer128) {
  ENTER("");
  if (!buffer128) return 0;
  long long top = 0;
  for (const auto& p : w.stored.profiles) top = std::max<long long>(top, p.nProfileID);
  memset(buffer128, 0, 128);
  snprintf(buffer128, 128, "%lld", std::min<long long>(top + 1, INT_MAX));
  return VOWL_ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// Single sign-on
// ---------------------------------------------------------------------------------------
int VOWL_ResetSSOFeature(void) {
  ENTER("");
  w.stored.sso = vosim::SsoStore{};
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteSSOSetting(SSO_SETTING setting) {
  ENTER(Fmt("use=%u, profile=%s", (unsigned)setting.data[4], Name128((const char*)setting.data + 524).c_str()));
  w.stored.sso.setting = setting;
  w.stored.sso.enabled = setting.data[4] ? 1 : 0;
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteSSOEnablePersConn(ULONG enable) {
  ENTER(Fmt("%u", (unsigned)enable));
  if (enable > 1) return 0;
  w.stored.sso.persConn = enable;
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteSSOSavePassword(ULONG mode) {
  ENTER(Fmt("%u", (unsigned)mode));
  if (mode > 3) return 0;
  w.stored.sso.savePassword = mode;
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_WriteSSOReleaseSUP(ULONG button) {
  ENTER(Fmt("%u", (unsigned)button));
  w.stored.sso.supHeld = 0;
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

// flag 0: single sign-on works with the named profile (the supplicant is held for the
// logon); flag 1: the named profile gives it up.
int VOWL_WriteSSOProfileAndFunc(const char* name128, BOOL flag) {
  ENTER(Name128(name128) + Fmt(", %d", (int)flag));
  if (!name128) return 0;
  vosim::SsoStore& s = w.stored.sso;
  const std::string name = Name128(name128);
  if (flag == 0) {
    if (name.empty() || !Stored(w, name)) return VOWL_ERROR_NO_PROFILE;
    memset(s.profile, 0, sizeof s.profile);
    memcpy(s.profile, name.data(), std::min(name.size(), sizeof s.profile - 1));
    s.supHeld = 1;
  } else if (Name128(s.profile) == name) {
    memset(s.profile, 0, sizeof s.profile);
  }
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ReadSSOInfo(SSO_SETTING* setting) {
  ENTER("");
  if (!setting) return 0;
  *setting = w.stored.sso.setting;
  return VOWL_ERROR_SUCCESS;
}

int VOWL_ReadSSOCurrProfileName(char* name128) {
  ENTER("");
  if (!name128) return 0;
  memset(name128, 0, 128);
  memcpy(name128, w.stored.sso.profile, 127);
  return VOWL_ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
// The system's EAP configuration dialog (a stand-in): the user's EAP-FAST choices become
// the configuration blob, at most 3000 bytes.  With a blob buffer and its length the
// dialog fills them (the caller's profile is not stored); otherwise it stores the blob in
// the named stored profile (VOWL_ERROR_NO_PROFILE when there is none, 0 when the choices
// cannot be stored).  While it is open the main window is disabled by the caller;
// when it ends the library posts the enable message (MSG_ENABLE_MAIN, 1).
// ---------------------------------------------------------------------------------------
int VOWL_StartEapHostPeerInvokeConfigUI(const char* profileName, ULONG* pdwLenBlob, BYTE* pBlob) {
  ENTER(Name128(profileName) + Fmt(", %p, %p", (void*)pdwLenBlob, (void*)pBlob));
  const std::string name = Name128(profileName);
  int result = VOWL_ERROR_SUCCESS;
  const std::string blob = EapFastConfig(name);
  const size_t n = std::min<size_t>(blob.size(), sizeof(WLANPROFILE{}.pEapFastConfigBlob));
  if (pdwLenBlob && pBlob) {
    memcpy(pBlob, blob.data(), n);
    *pdwLenBlob = static_cast<ULONG>(n);
  } else if (WLANPROFILE* p = profileName ? Stored(w, name) : nullptr) {
    memset(p->pEapFastConfigBlob, 0, sizeof p->pEapFastConfigBlob);
    memcpy(p->pEapFastConfigBlob, blob.data(), n);
    p->dwLenEapFastConfigBlob = static_cast<ULONG>(n);
    if (!w.StoreChange()) result = 0;  // the dialog's choices are not kept
  } else {
    result = VOWL_ERROR_NO_PROFILE;  // no profile of that name is stored
  }
  // The dialog closes a little later; the caller's main window comes back then.
  World* world = &w;
  w.Schedule(kEapDialogMs, [world] { world->Post(MSG_ENABLE_MAIN, 1, 0); });
  return result;
}

}  // extern "C"
