// The scan repository against scripted driver answers and the virtual clock.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ScanReposit.h"
#include "VoDebug.h"
#include "winapi_ext.h"

namespace {

// What the fake driver answers.
struct FakeDriver {
  ULONG mode = PHY_11ABGN_MIXED;
  std::vector<BYTE> channels{1, 6, 11, 36};
  int replace = 0;  // VOWL_CheckBssidRepositTime
  int frequencyCalls = 0;
};
FakeDriver g_drv;

int FakeQueryWirelessMode(ULONG* mode) {
  *mode = g_drv.mode;
  return VOWL_ERROR_SUCCESS;
}
int FakeConvert(ULONG, ULONG* adhoc) {
  *adhoc = 0;
  return VOWL_ERROR_SUCCESS;
}
int FakeChannels(ULONG, ULONG, ULONG, BYTE* buf, ULONG* count, BOOL) {
  memcpy(buf, g_drv.channels.data(), g_drv.channels.size());
  *count = static_cast<ULONG>(g_drv.channels.size());
  return VOWL_ERROR_SUCCESS;
}
int FakeCheckReposit() { return g_drv.replace; }
// 2.4 GHz channels 1..14 and 5 GHz channels from 5000 MHz.
int FakeFrequencyToChannel(ULONG kHz) {
  ++g_drv.frequencyCalls;
  const ULONG mhz = kHz / 1000;
  if (mhz >= 2412 && mhz <= 2472) return static_cast<int>((mhz - 2407) / 5);
  if (mhz > 5000 && mhz < 5900) return static_cast<int>((mhz - 5000) / 5);
  return -1;
}

ULONG FreqOf(int channel) { return channel <= 14 ? (2407 + 5 * channel) * 1000 : (5000 + 5 * channel) * 1000; }

struct Net {
  BYTE id;  // last byte of the BSSID
  int channel = 6;
  uint32_t ieBytes = 12;
};

std::vector<BYTE> Entry(const Net& n) {
  std::vector<BYTE> e(NDIS_WLAN_BSSID_EX_HEADER + n.ieBytes, 0);
  const uint32_t len = static_cast<uint32_t>(e.size());
  memcpy(e.data(), &len, 4);
  const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, n.id};
  memcpy(e.data() + 4, mac, 6);
  const std::string ssid = "net" + std::to_string(n.id);
  const uint32_t sl = static_cast<uint32_t>(ssid.size());
  memcpy(e.data() + 12, &sl, 4);
  memcpy(e.data() + 16, ssid.data(), sl);
  const ULONG f = FreqOf(n.channel);
  memcpy(e.data() + 72, &f, 4);
  const ULONG infra = 1;
  memcpy(e.data() + 92, &infra, 4);
  return e;
}

uint32_t U32(const BYTE* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

class RepositTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kSize = 4096;

  void SetUp() override {
    g_drv = FakeDriver{};
    VoClock_UseVirtual(1000);
    lib_ = std::make_unique<VOWLLIB>();
    repo_.assign(kSize, 0);
    lib_->pRepositBssidList = repo_.data();
    lib_->nRepositBssidListSize = kSize;
    lib_->VOWL_QueryWirelessMode = &FakeQueryWirelessMode;
    lib_->VOWL_ConvertPhyModeToAdHocMode = &FakeConvert;
    lib_->VOWL_GetAvailableChannels = &FakeChannels;
    lib_->VOWL_CheckBssidRepositTime = &FakeCheckReposit;
    lib_->VOWL_FrequencyToChannel = &FakeFrequencyToChannel;
    VoDebug_BindLevel(&level_);
    VoDebug_SetSink(&Sink, this);
  }
  void TearDown() override {
    VoDebug_SetSink(nullptr, nullptr);
    VoDebug_BindLevel(nullptr);
    lib_->pRepositBssidList = nullptr;
  }
  static void Sink(const char* line, void* ctx) { static_cast<RepositTest*>(ctx)->log_.emplace_back(line); }

  std::vector<BYTE> List(const std::vector<Net>& nets, uint32_t size = kSize) {
    std::vector<BYTE> buf(size, 0);
    const uint32_t count = static_cast<uint32_t>(nets.size());
    memcpy(buf.data(), &count, 4);
    size_t off = 4;
    for (const Net& n : nets) {
      auto e = Entry(n);
      memcpy(buf.data() + off, e.data(), e.size());
      off += e.size();
    }
    return buf;
  }
  // Runs one update with a fresh scan; returns the caller's buffer afterwards.
  std::vector<BYTE> Scan(const std::vector<Net>& nets) {
    auto fresh = List(nets);
    lib_->UpdateRepositBssidList(fresh.data());  // the wrapper's member, as the site survey calls it
    return fresh;
  }
  // The ids of a list in order.
  static std::vector<int> IdsOf(const BYTE* list, size_t size) {
    std::vector<int> ids;
    VoBssidListWalk w(list, size);
    while (w.Next()) ids.push_back(VoBssidEntryMac(w.Entry())[5]);
    EXPECT_EQ(w.DeclaredCount(), ids.size()) << "count and entries disagree";
    return ids;
  }
  std::vector<int> RepoIds() const { return IdsOf(repo_.data(), repo_.size()); }
  static uint64_t Now() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  }
  uint64_t StampOf(int slot) const {
    const FILETIME& ft = lib_->RepositTime[slot];
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  }

  volatile int32_t level_ = 1;
  std::unique_ptr<VOWLLIB> lib_;
  std::vector<BYTE> repo_;
  std::vector<std::string> log_;
};

using Ids = std::vector<int>;

}  // namespace

TEST_F(RepositTest, MissedEntryKeptFifteenSecondsWithItsFirstStamp) {
  auto fresh = Scan({{1}, {2}});
  EXPECT_EQ(RepoIds(), (Ids{1, 2}));
  const uint64_t t1 = StampOf(1);
  EXPECT_NEAR(static_cast<double>(t1), static_cast<double>(Now()), 10000.0);

  VoClock_Advance(10000);
  fresh = Scan({{3}, {1}});
  EXPECT_EQ(RepoIds(), (Ids{3, 1, 2}));
  EXPECT_EQ(IdsOf(fresh.data(), fresh.size()), (Ids{3, 1, 2}));  // the caller sees the merge
  EXPECT_EQ(StampOf(2), t1);                                     // net 2 keeps its first stamp
  EXPECT_EQ(StampOf(1), StampOf(0));                             // net 1 renewed

  VoClock_Advance(4999);
  Scan({{3}});
  EXPECT_EQ(RepoIds(), (Ids{3, 1, 2}));  // 14.999 s: still young

  VoClock_Advance(1);
  Scan({{3}});
  EXPECT_EQ(RepoIds(), (Ids{3, 1}));  // 15 s after it was last seen: gone
}

TEST_F(RepositTest, EntryInEveryScanListedOnceAtItsScanPlace) {
  for (int i = 0; i < 4; ++i) {
    Scan({{5}, {7}});
    VoClock_Advance(6000);
  }
  Scan({{7}, {5}});
  EXPECT_EQ(RepoIds(), (Ids{7, 5}));
  EXPECT_EQ(StampOf(0), StampOf(1));
}

TEST_F(RepositTest, KeptEntryOnAChannelNoLongerAllowedIsDropped) {
  Scan({{1, 6}, {2, 36}, {3, 11}});
  g_drv.mode = PHY_11BGN_MIXED;
  g_drv.channels = {1, 6, 11};
  VoClock_Advance(1000);
  Scan({{4}});
  EXPECT_EQ(RepoIds(), (Ids{4, 1, 3}));
}

TEST_F(RepositTest, EmptyScanKeepsYoungEntriesAndLeavesTheCallerBuffer) {
  Scan({{1}, {2}});
  VoClock_Advance(2000);
  auto empty = List({});
  empty[100] = 0xAB;  // whatever the caller had there stays
  const auto before = empty;
  UpdateRepositBssidList(*lib_, empty.data());
  EXPECT_EQ(empty, before);
  EXPECT_EQ(RepoIds(), (Ids{1, 2}));
}

TEST_F(RepositTest, LibraryAsksForTheFreshListAlone) {
  Scan({{1}, {2}});
  const uint64_t s0 = StampOf(0), s1 = StampOf(1);
  VoClock_Advance(3000);
  g_drv.replace = 1;
  auto fresh = Scan({{9}});
  EXPECT_EQ(RepoIds(), (Ids{9}));
  EXPECT_EQ(0, memcmp(repo_.data(), fresh.data(), kSize));
  EXPECT_EQ(StampOf(0), s0);
  EXPECT_EQ(StampOf(1), s1);
}

// The full 64-bit stamps are compared: an entry not seen for 430 s is old, although the
// low 32 bits of the two stamps differ by only about half a second.
TEST_F(RepositTest, AgeUsesTheWholeStamp) {
  Scan({{1}});
  VoClock_Advance(430000);
  Scan({{2}});
  EXPECT_EQ(RepoIds(), (Ids{2}));

  // A stamp later than now (the clock was set back) does not keep an entry forever.
  Scan({{3}});
  const uint64_t future = Now() + 600ull * 10000000ull;
  lib_->RepositTime[0] = FILETIME{static_cast<DWORD>(future), static_cast<DWORD>(future >> 32)};
  Scan({{4}});
  EXPECT_EQ(RepoIds(), (Ids{4, 2}));
}

TEST_F(RepositTest, FullBufferDropsKeptEntriesNeverFreshOnes) {
  // Entries of 1016 and 116 bytes in a 4096-byte buffer.
  Scan({{1, 6, 900}, {2, 6, 900}, {3, 6, 900}, {4, 6, 0}});
  VoClock_Advance(1000);
  // Fresh: two big and one small; room for one more big kept entry only.  Kept 2 does
  // not fit; 3 and 4 are refused after it although the small 4 would fit.
  Scan({{5, 6, 900}, {6, 6, 900}, {7, 6, 0}});
  EXPECT_EQ(RepoIds(), (Ids{5, 6, 7, 1}));
  size_t limitLines = 0;
  for (const auto& l : log_)
    if (l == "[Stelvon] Update Bssid List might reach buffer limit(4096 bytes)! Stop adding new Bssid\n") ++limitLines;
  EXPECT_EQ(limitLines, 3u);
}

TEST_F(RepositTest, MalformedFreshListsStopTheWalk) {
  struct Case {
    const char* name;
    uint32_t badLength;  // written into the second entry's length
    uint32_t count;      // written into the header
    Ids expected;
  };
  const uint32_t entry = NDIS_WLAN_BSSID_EX_HEADER + 12;
  const Case cases[] = {
      {"well formed", entry, 3, {1, 2, 3}},
      {"count beyond the entries", entry, 9, {1, 2, 3}},
      {"count far beyond the buffer", entry, 0xFFFFFFFF, {1, 2, 3}},
      {"length 0", 0, 3, {1}},
      {"shorter than the header", 50, 3, {1}},
      {"one byte short of the header", NDIS_WLAN_BSSID_EX_HEADER - 1, 3, {1}},
      {"reaching past the buffer", kSize, 3, {1}},
      {"huge length", 0xFFFFFFF0, 3, {1}},
  };
  for (const Case& c : cases) {
    memset(repo_.data(), 0, kSize);
    auto fresh = List({{1}, {2}, {3}});
    memcpy(fresh.data(), &c.count, 4);
    memcpy(fresh.data() + 4 + entry, &c.badLength, 4);
    UpdateRepositBssidList(*lib_, fresh.data());
    EXPECT_EQ(RepoIds(), c.expected) << c.name;
    EXPECT_EQ(U32(repo_.data()), c.expected.size()) << c.name;
    EXPECT_EQ(IdsOf(fresh.data(), fresh.size()), c.expected) << c.name;
  }
}

TEST_F(RepositTest, MalformedRepositoryAndShortBuffers) {
  Scan({{1}, {2}, {3}});
  // The second kept entry's length is broken: the walk keeps only what comes before it.
  const uint32_t zero = 0;
  memcpy(repo_.data() + 4 + NDIS_WLAN_BSSID_EX_HEADER + 12, &zero, 4);
  VoClock_Advance(1000);
  Scan({{4}});
  EXPECT_EQ(RepoIds(), (Ids{4, 1}));

  // A caller buffer smaller than the repository: the merge fits the smaller one.
  auto small = List({{5}}, 4 + 2 * (NDIS_WLAN_BSSID_EX_HEADER + 12));
  UpdateRepositBssidList(*lib_, small.data(), static_cast<uint32_t>(small.size()));
  EXPECT_EQ(IdsOf(small.data(), small.size()), (Ids{5, 4}));
  EXPECT_EQ(RepoIds(), (Ids{5, 4}));

  // No repository buffer (released wrapper): nothing happens.
  lib_->pRepositBssidList = nullptr;
  auto fresh = List({{6}});
  const auto before = fresh;
  UpdateRepositBssidList(*lib_, fresh.data());
  EXPECT_EQ(fresh, before);
  lib_->pRepositBssidList = repo_.data();
}

TEST_F(RepositTest, MissingExportsKeepOnlyTheFreshScan) {
  Scan({{1}, {2}});
  lib_->VOWL_QueryWirelessMode = nullptr;
  lib_->VOWL_ConvertPhyModeToAdHocMode = nullptr;
  lib_->VOWL_GetAvailableChannels = nullptr;
  lib_->VOWL_CheckBssidRepositTime = nullptr;
  lib_->VOWL_FrequencyToChannel = nullptr;
  VoClock_Advance(1000);
  Scan({{3}});
  EXPECT_EQ(RepoIds(), (Ids{3}));
}

TEST_F(RepositTest, TraceLinesOfTheFreshEntries) {
  level_ = 3;
  Scan({{1}, {2, 6, 40}});
  const std::vector<std::string> expected = {
      "[Stelvon] UpdateRepositBssidList:listTempRepositBssid.pBssidList->Bssid[0]->Ssid.Ssid = net1",
      "[Stelvon] UpdateRepositBssidList:listTempRepositBssid.pBssidList->Bssid[0] = 128",
      "[Stelvon] UpdateRepositBssidList:listTempRepositBssid.pBssidList->Bssid[1]->Ssid.Ssid = net2",
      "[Stelvon] UpdateRepositBssidList:listTempRepositBssid.pBssidList->Bssid[1] = 156",
  };
  EXPECT_EQ(log_, expected);
}

namespace {

// A scan buffer for one test.
struct ScanBuffer {
  explicit ScanBuffer(uint32_t n) : size(n), data(VoScanBufferAlloc(n)) {}
  ~ScanBuffer() { VoScanBufferFree(data, size); }
  ScanBuffer(const ScanBuffer&) = delete;
  ScanBuffer& operator=(const ScanBuffer&) = delete;
  // Which pages of the buffer take memory (to be asked before its bytes are read: a read
  // maps the shared zero page, which counts as present).
  std::vector<bool> Resident() const {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> v(size / page);
    EXPECT_EQ(mincore(data, size, v.data()), 0);
    std::vector<bool> out;
    for (unsigned char b : v) out.push_back((b & 1) != 0);
    return out;
  }
  uint32_t size;
  BYTE* data;
};

std::vector<bool> FirstPages(size_t resident, size_t pages) {
  std::vector<bool> v(pages, false);
  for (size_t i = 0; i < resident; ++i) v[i] = true;
  return v;
}

}  // namespace

// Clearing and storing give the bytes memset and memcpy would, in a scan buffer and in
// unaligned heap memory, from every kind of starting point; a length beyond the buffer is
// cut to it.
TEST(ScanBufferTest, ClearAndStoreWriteWhatMemsetAndMemcpyWould) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  ScanBuffer mapped(VO_REPOSIT_SIZE_OLD_OS);
  ASSERT_NE(mapped.data, nullptr);
  std::vector<BYTE> heap(5 * page + 300);
  struct Target {
    const char* name;
    BYTE* data;
    size_t size;
  };
  const Target targets[] = {{"scan buffer", mapped.data, mapped.size}, {"heap, unaligned", heap.data() + 3, 4 * page + 200}};
  std::vector<BYTE> list(3 * page + 7);
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<BYTE>(i * 7 + 1);
  for (const Target& t : targets) {
    for (size_t from : {size_t{0}, size_t{1}, size_t{4}, page - 1, page, page + 1, 3 * page, t.size - 1, t.size, t.size + 9}) {
      memset(t.data, 0xAB, t.size);
      VoScanBufferClear(t.data, t.size, from);
      std::vector<BYTE> expected(t.size, 0xAB);
      memset(expected.data() + std::min(from, t.size), 0, t.size - std::min(from, t.size));
      EXPECT_EQ(0, memcmp(t.data, expected.data(), t.size)) << t.name << " cleared from " << from;
    }
    for (size_t length : {size_t{0}, size_t{4}, page, list.size(), t.size + 1}) {
      memset(t.data, 0xAB, t.size);
      std::vector<BYTE> source(std::max(length, list.size()), 0x5A);
      memcpy(source.data(), list.data(), list.size());
      VoScanBufferStore(t.data, t.size, source.data(), length);
      std::vector<BYTE> expected(t.size, 0);
      memcpy(expected.data(), source.data(), std::min(length, t.size));
      EXPECT_EQ(0, memcmp(t.data, expected.data(), t.size)) << t.name << " stored " << length;
    }
  }
}

// A long scan followed by a shorter one, through the repository's merge, in buffers of the
// size the program uses: both buffers hold exactly the new list and zeros after it, and only
// the pages the current list reaches take memory.
TEST_F(RepositTest, LongListThenShorterLeavesZerosAndOnlyTheListsPages) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = VO_REPOSIT_SIZE / page;
  ScanBuffer repo(VO_REPOSIT_SIZE), fresh(VO_REPOSIT_SIZE);
  ASSERT_NE(repo.data, nullptr);
  ASSERT_NE(fresh.data, nullptr);
  EXPECT_EQ(repo.Resident(), FirstPages(0, pages));
  lib_->pRepositBssidList = repo.data;
  lib_->nRepositBssidListSize = VO_REPOSIT_SIZE;

  // 40 entries of 1,016 bytes: 40,644 bytes, ten pages.
  std::vector<Net> many;
  for (BYTE id = 1; id <= 40; ++id) many.push_back({id, 6, 900});
  const std::vector<BYTE> longList = List(many, VO_REPOSIT_SIZE);
  memcpy(fresh.data, longList.data(), 4 + 40 * 1016);
  UpdateRepositBssidList(*lib_, fresh.data);
  EXPECT_EQ(repo.Resident(), FirstPages(10, pages));
  EXPECT_EQ(0, memcmp(repo.data, longList.data(), VO_REPOSIT_SIZE));

  // The driver writes a two-entry list over the front of the caller's buffer; the long
  // list's entries are older than 15 s by then.
  VoClock_Advance(16000);
  const std::vector<BYTE> shortList = List({{7, 6, 900}, {8, 11}}, VO_REPOSIT_SIZE);
  memcpy(fresh.data, shortList.data(), 4 + 1016 + 128);
  UpdateRepositBssidList(*lib_, fresh.data);
  EXPECT_EQ(repo.Resident(), FirstPages(1, pages));
  EXPECT_EQ(fresh.Resident(), FirstPages(1, pages));
  EXPECT_EQ(0, memcmp(repo.data, shortList.data(), VO_REPOSIT_SIZE));
  EXPECT_EQ(0, memcmp(fresh.data, shortList.data(), VO_REPOSIT_SIZE));
  EXPECT_EQ(IdsOf(repo.data, repo.size), (Ids{7, 8}));
  lib_->pRepositBssidList = repo_.data();
}
