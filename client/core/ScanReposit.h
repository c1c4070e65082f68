// The scan repository: the BSS list kept in VOWLLIB (pRepositBssidList, its size
// nRepositBssidListSize and one FILETIME stamp per entry in RepositTime), merged with each
// fresh scan list, and a bounded walk over lists of that layout.
//
// List layout: a 32-bit count, then the entries one after the other, each starting with
// its own 32-bit length (NDIS_WLAN_BSSID_EX).  A walk stops at the count, at the end of
// the buffer, at an entry shorter than its 116-byte header (a length of 0 included) and at
// an entry that reaches past the buffer; what follows such an entry is not read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VoWlLib.h"

// A BSSID missed by a scan stays this long after it was last seen (100 ns units).
constexpr uint64_t VO_REPOSIT_KEEP_100NS = 150000000ull;

// Merges the fresh scan list into lib's repository.  The fresh list buffer holds
// freshListSize bytes (the one-argument form takes the repository's size, as the site
// survey's buffer has).  Fresh entries come first in scan order with the time now; kept
// entries follow in their previous order with their old stamps while they are younger
// than 15 s and on a channel of the current wireless mode.  When the library's
// VOWL_CheckBssidRepositTime says so, the fresh list replaces the repository without a
// merge and the stamps stay as they are.  A fresh list with at least one entry is
// overwritten with the merged list.
void UpdateRepositBssidList(VOWLLIB& lib, BYTE* freshList, uint32_t freshListSize);
void UpdateRepositBssidList(VOWLLIB& lib, BYTE* freshList);

// Bounded walk over a list buffer.
//   VoBssidListWalk walk(buffer, size);
//   while (walk.Next()) use(walk.Entry(), walk.Length());
class VoBssidListWalk {
 public:
  VoBssidListWalk(const BYTE* list, size_t size);
  // Moves to the next well-formed entry; false when the walk has ended.
  bool Next();
  const BYTE* Entry() const { return entry_; }
  uint32_t Length() const { return length_; }
  // Position of the current entry in the list (0 for the first).
  uint32_t Index() const { return index_; }
  // 4 plus the lengths of the entries walked so far.
  size_t UsedBytes() const { return used_; }
  // The count the list header claims (0 for a buffer shorter than 4 bytes).
  uint32_t DeclaredCount() const { return declared_; }

 private:
  const BYTE* list_;
  size_t size_;
  uint32_t declared_ = 0;
  const BYTE* entry_ = nullptr;
  uint32_t length_ = 0;
  uint32_t index_ = 0;
  uint32_t walked_ = 0;
  size_t used_ = 0;
};

// The bytes a walk of the list covers: 4 and the lengths of its well-formed entries (0 for
// a buffer shorter than 4 bytes).  These bytes alone hold everything a walk reads.
size_t VoBssidListLength(const BYTE* list, size_t size);

// Scan-list buffers.  A buffer is an anonymous mapping of its own: its pages read as zero
// and take memory only once written, so a buffer of VO_REPOSIT_SIZE bytes costs the pages
// its list reaches.  VoScanBufferAlloc gives `size` zero bytes (nullptr when out of
// memory); VoScanBufferFree takes a buffer back with the size it was made with.
BYTE* VoScanBufferAlloc(uint32_t size);
void VoScanBufferFree(BYTE* buffer, uint32_t size);
// Sets bytes [from, size) of the buffer to zero, as memset would.  The whole pages of that
// range are handed back to the kernel instead of written (a page never written stays
// free), so the buffer has to be private memory of this process: a scan buffer or the heap.
void VoScanBufferClear(BYTE* buffer, size_t size, size_t from);
// The buffer becomes the first `length` bytes of `list` followed by zeros up to `size`: the
// bytes a copy of the list padded with zeros to `size` gives, with only the list's pages
// written.  The same memory rule as VoScanBufferClear.
void VoScanBufferStore(BYTE* buffer, size_t size, const BYTE* list, size_t length);

// Field readers of one entry (no alignment assumed).
uint32_t VoBssidEntryFrequency(const BYTE* entry);  // kHz
uint32_t VoBssidEntryInfrastructure(const BYTE* entry);
const BYTE* VoBssidEntryMac(const BYTE* entry);     // 6 bytes
