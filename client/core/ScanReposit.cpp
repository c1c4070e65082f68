// The scan repository.
#include "ScanReposit.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "VoDebug.h"
#include "winapi_ext.h"

namespace {

constexpr size_t kHeader = NDIS_WLAN_BSSID_EX_HEADER;
constexpr size_t kMacOffset = offsetof(NDIS_WLAN_BSSID_EX, MacAddress);
constexpr size_t kSsidOffset = offsetof(NDIS_WLAN_BSSID_EX, Ssid);
constexpr size_t kFreqOffset = offsetof(NDIS_WLAN_BSSID_EX, Configuration.DSConfig);
constexpr size_t kInfraOffset = offsetof(NDIS_WLAN_BSSID_EX, InfrastructureMode);

uint32_t ReadU32(const BYTE* p) {
  uint32_t v;
  memcpy(&v, p, sizeof(v));
  return v;
}

void WriteU32(BYTE* p, uint32_t v) { memcpy(p, &v, sizeof(v)); }

uint64_t Stamp(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromStamp(uint64_t v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

uint64_t NowStamp() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  FILETIME ft{};
  if (!SystemTimeToFileTime(&st, &ft)) GetSystemTimeAsFileTime(&ft);
  return Stamp(ft);
}

// The SSID of an entry as text, cut to its 32 bytes.
void SsidText(const BYTE* entry, char out[33]) {
  uint32_t len = std::min<uint32_t>(ReadU32(entry + kSsidOffset), 32);
  memcpy(out, entry + kSsidOffset + 4, len);
  out[len] = '\0';
}

bool AllowedChannel(int channel, const BYTE* channels, uint32_t count) {
  if (channel < 0) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (channels[i] == channel) return true;
  return false;
}

}  // namespace

VoBssidListWalk::VoBssidListWalk(const BYTE* list, size_t size) : list_(list), size_(list ? size : 0) {
  if (size_ >= 4) {
    declared_ = ReadU32(list_);
    used_ = 4;
  }
}

bool VoBssidListWalk::Next() {
  if (walked_ >= declared_ || used_ < 4) return false;
  const size_t rest = size_ - used_;
  if (rest < kHeader) return false;
  const BYTE* e = list_ + used_;
  const uint32_t len = ReadU32(e);
  if (len < kHeader || len > rest) return false;
  entry_ = e;
  length_ = len;
  index_ = walked_++;
  used_ += len;
  return true;
}

size_t VoBssidListLength(const BYTE* list, size_t size) {
  VoBssidListWalk walk(list, size);
  while (walk.Next()) {
  }
  return walk.UsedBytes();
}

BYTE* VoScanBufferAlloc(uint32_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Small pages only: a huge page would make the whole buffer resident at its first write.
  madvise(p, size, MADV_NOHUGEPAGE);
  return static_cast<BYTE*>(p);
}

void VoScanBufferFree(BYTE* buffer, uint32_t size) {
  if (buffer) munmap(buffer, size);
}

void VoScanBufferClear(BYTE* buffer, size_t size, size_t from) {
  if (!buffer || from >= size) return;
  BYTE* const begin = buffer + from;
  void* wholeBegin = nullptr;
  void* wholeEnd = nullptr;
  // A private page handed back reads as zeros at its next use.
  if (!VoMemory_GiveBackPages(begin, size - from, &wholeBegin, &wholeEnd)) {
    memset(begin, 0, size - from);
    return;
  }
  memset(begin, 0, static_cast<size_t>(static_cast<BYTE*>(wholeBegin) - begin));
  memset(wholeEnd, 0, static_cast<size_t>(buffer + size - static_cast<BYTE*>(wholeEnd)));
}

void VoScanBufferStore(BYTE* buffer, size_t size, const BYTE* list, size_t length) {
  if (!buffer) return;
  length = std::min(length, size);
  if (length > 0 && buffer != list) memmove(buffer, list, length);
  VoScanBufferClear(buffer, size, length);
}

uint32_t VoBssidEntryFrequency(const BYTE* entry) { return ReadU32(entry + kFreqOffset); }
uint32_t VoBssidEntryInfrastructure(const BYTE* entry) { return ReadU32(entry + kInfraOffset); }
const BYTE* VoBssidEntryMac(const BYTE* entry) { return entry + kMacOffset; }

void UpdateRepositBssidList(VOWLLIB& lib, BYTE* freshList) {
  UpdateRepositBssidList(lib, freshList, lib.nRepositBssidListSize);
}

void VOWLLIB::UpdateRepositBssidList(BYTE* freshList) { ::UpdateRepositBssidList(*this, freshList); }

void UpdateRepositBssidList(VOWLLIB& lib, BYTE* freshList, uint32_t freshListSize) {
  BYTE* const repo = lib.pRepositBssidList;
  const uint32_t size = lib.nRepositBssidListSize;
  if (!repo || size < 4 || !freshList) {
    DebugPrint(1, "[Stelvon] UpdateRepositBssidList: no list buffer, nothing merged\n");
    return;
  }
  // The merged list has to fit the repository and the caller's buffer.
  const uint32_t cap = std::min(size, freshListSize);

  // 1. The channels of the current wireless mode.
  ULONG mode = 0;
  lib.VOWL_QueryWirelessMode(&mode);
  ULONG adhocMode = 0;
  lib.VOWL_ConvertPhyModeToAdHocMode(mode, &adhocMode);
  BYTE channels[64] = {};
  ULONG channelCount = 0;
  lib.VOWL_GetAvailableChannels(1, mode, adhocMode, channels, &channelCount, 0);
  channelCount = std::min<ULONG>(channelCount, sizeof(channels));

  // 2. The time of this scan.
  const uint64_t now = NowStamp();

  // 3. The work list starts as the well-formed part of the fresh list.  It holds the merged
  // list alone; the zeros after it up to the buffer's size are written by the stores below.
  std::vector<BYTE> work;
  std::vector<uint64_t> stamps;
  stamps.reserve(VO_REPOSIT_MAX_ENTRIES);
  std::vector<const BYTE*> freshMacs;
  VoBssidListWalk fresh(freshList, cap);
  while (stamps.size() < static_cast<size_t>(VO_REPOSIT_MAX_ENTRIES) && fresh.Next()) {
    stamps.push_back(now);
    freshMacs.push_back(VoBssidEntryMac(fresh.Entry()));
  }
  size_t used = fresh.UsedBytes() >= 4 ? fresh.UsedBytes() : 4;
  work.resize(used);
  memcpy(work.data() + 4, freshList + 4, used - 4);
  WriteU32(work.data(), static_cast<uint32_t>(stamps.size()));
  const size_t freshCount = stamps.size();
  if (fresh.DeclaredCount() != freshCount)
    DebugPrint(1, "[Stelvon] UpdateRepositBssidList: fresh list claims %u entries, %u well-formed\n",
               static_cast<unsigned>(fresh.DeclaredCount()), static_cast<unsigned>(freshCount));

  // 4. The library may ask for the fresh list alone.
  if (lib.VOWL_CheckBssidRepositTime()) {
    VoScanBufferStore(repo, size, work.data(), used);
    return;
  }

  // 5. Fresh entries are stamped now.
  if (VoDebug_Level() >= 3) {
    VoBssidListWalk w(work.data(), used);
    while (w.Next()) {
      char ssid[33];
      SsidText(w.Entry(), ssid);
      DebugPrint(3, "[Stelvon] UpdateRepositBssidList:listTempRepositBssid.pBssidList->Bssid[%d]->Ssid.Ssid = %s",
                 static_cast<int>(w.Index()), ssid);
      DebugPrint(3, "[Stelvon] UpdateRepositBssidList:listTempRepositBssid.pBssidList->Bssid[%d] = %d",
                 static_cast<int>(w.Index()), static_cast<int>(w.Length()));
    }
  }

  // 6. Kept entries that are still young and on an allowed channel follow the fresh ones.
  bool refused = false;
  VoBssidListWalk kept(repo, size);
  while (kept.Next()) {
    const uint32_t i = kept.Index();
    if (i >= static_cast<uint32_t>(VO_REPOSIT_MAX_ENTRIES)) break;
    const BYTE* e = kept.Entry();
    const BYTE* mac = VoBssidEntryMac(e);
    if (std::any_of(freshMacs.begin(), freshMacs.end(), [mac](const BYTE* m) { return memcmp(m, mac, 6) == 0; }))
      continue;
    // The full 64-bit stamps are compared.  A stamp later than now (the system clock was
    // set back) cannot be trusted to age, so such an entry is dropped as well.
    const uint64_t stamp = Stamp(lib.RepositTime[i]);
    if (stamp > now || now - stamp >= VO_REPOSIT_KEEP_100NS) continue;
    const int channel = lib.VOWL_FrequencyToChannel(VoBssidEntryFrequency(e));
    if (!AllowedChannel(channel, channels, channelCount)) continue;
    const uint32_t len = kept.Length();
    if (!refused && used + len <= cap && stamps.size() < static_cast<size_t>(VO_REPOSIT_MAX_ENTRIES)) {
      work.insert(work.end(), e, e + len);
      used += len;
      stamps.push_back(stamp);
    } else {
      refused = true;
      DebugPrint(1, "[Stelvon] Update Bssid List might reach buffer limit(%d bytes)! Stop adding new Bssid\n",
                 static_cast<int>(cap));
    }
  }
  WriteU32(work.data(), static_cast<uint32_t>(stamps.size()));

  // 7. The repository becomes the merged list (the rest of its buffer cleared).
  VoScanBufferStore(repo, size, work.data(), used);
  // 8. The caller sees the merged list unless its scan was empty.
  if (freshCount > 0) VoScanBufferStore(freshList, cap, work.data(), used);
  // 9. One stamp per entry.
  for (size_t k = 0; k < stamps.size(); ++k) lib.RepositTime[k] = FromStamp(stamps[k]);
}
