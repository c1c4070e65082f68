// The simulated client driver library: the exports of the profile editor's set-up (the
// EAP-FAST PAC lists of the stored profiles, the ad hoc security the adapter allows).
#include <algorithm>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "world.h"
#include "export_entry.h"

using vosim::Fmt;
using vosim::World;


namespace {

// Most PAC entries one profile keeps.
constexpr ULONG kMaxPacEntries = 1024;

std::string Name(const char* name128) { return name128 ? std::string(name128, strnlen(name128, 128)) : ""; }

bool HasProfile(World& w, const std::string& name) {
  for (const auto& p : w.stored.profiles)
    if (std::string(p.strProfileName, strnlen(p.strProfileName, sizeof p.strProfileName)) == name) return true;
  return false;
}

}  // namespace

extern "C" {

// list null: *pCount becomes the number of entries.  Otherwise *pCount is the room of the
// list: that many entries at most are copied, *pCount becomes the number the profile has,
// and a list too small gives VOWL_ERROR_BUFFER_TOO_SMALL.
int VOWL_ReadPACList(void* list, ULONG* pCount, const char* profileName) {
  VOSIM_ENTER_NO_PUMP(Fmt("%p, %u, %s", list, pCount ? (unsigned)*pCount : 0u, Name(profileName).c_str()));
  if (!pCount || !profileName) return 0;
  const std::string name = Name(profileName);
  if (!HasProfile(w, name)) {
    *pCount = 0;
    return VOWL_ERROR_NO_PROFILE;
  }
  auto it = w.stored.pacLists.find(name);
  const ULONG n = it == w.stored.pacLists.end() ? 0 : (ULONG)it->second.size();
  if (!list) {
    *pCount = n;
    return VOWL_ERROR_SUCCESS;
  }
  const ULONG room = *pCount;
  auto* out = static_cast<uint8_t*>(list);
  for (ULONG i = 0; i < std::min(n, room); ++i)
    memcpy(out + (size_t)i * PAC_FILE_ENTRY_SIZE, it->second[i].data(), PAC_FILE_ENTRY_SIZE);
  *pCount = n;
  return room < n ? VOWL_ERROR_BUFFER_TOO_SMALL : VOWL_ERROR_SUCCESS;
}

// Replaces the profile's PAC list with the list's entries (none clears it).
int VOWL_WritePACList(const PAC_LIST* list, const char* profileName) {
  VOSIM_ENTER_NO_PUMP(Fmt("%u, %s", list ? (unsigned)list->nCount : 0u, Name(profileName).c_str()));
  if (!list || !profileName) return 0;
  if (list->nCount > kMaxPacEntries || (list->nCount > 0 && !list->pList)) return 0;
  const std::string name = Name(profileName);
  if (!HasProfile(w, name)) return VOWL_ERROR_NO_PROFILE;
  std::vector<std::vector<uint8_t>> entries;
  const auto* in = static_cast<const uint8_t*>(list->pList);
  for (ULONG i = 0; i < list->nCount; ++i) {
    std::vector<uint8_t> e(in + (size_t)i * PAC_FILE_ENTRY_SIZE, in + (size_t)(i + 1) * PAC_FILE_ENTRY_SIZE);
    // The two texts end inside their fields.
    e[4 + 255] = 0;
    e[260 + 255] = 0;
    entries.push_back(std::move(e));
  }
  if (entries.empty())
    w.stored.pacLists.erase(name);
  else
    w.stored.pacLists[name] = std::move(entries);
  if (!w.StoreChange()) return 0;
  return VOWL_ERROR_SUCCESS;
}

// Whether the system's ad hoc networks may use WPA2-PSK with AES on the selected adapter:
// only the newer systems' WLAN service (generation 10 and later) offers it.
int VOWL_WlanIsAdhocSupportWPA2AES(void) {
  VOSIM_ENTER_NO_PUMP("");
  const vosim::Adapter* a = w.Selected();
  if (!a) return 0;
  return a->adhocWpa2Aes && w.scenario.osCode >= 10 ? 1 : 0;
}

}  // extern "C"
