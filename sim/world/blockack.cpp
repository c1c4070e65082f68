/*
 * Block-ack state comes in two layers. Stored values in w.stored are written through SaveState and
 * kept in the state file as hex by BaStateLines and ParseBaStateKey. Live values in w.ba are what
 * the driver works with, and they are never saved. BaLiveCap takes the live capability if one was
 * set, else the stored word, else the default. Sessions in w.ba.sessions are bound to the link
 * they were made on and exist only while HtAccessPoint finds an associated 802.11n access point;
 * the table, add and delete calls purge stale ones first.
 */
#include "blockack.h"

#include <algorithm>
#include <cstring>

namespace vosim {

namespace {

// The 20/40 MHz coexistence test modes the driver knows, and which of them send a frame or
// a report to the access point.
struct CoexMode {
  // Compared byte for byte with the caller's text, so spacing and quotes must match exactly.
  const char* text;
  bool needsLink;
};
const CoexMode kCoexModes[] = {
    {"40 Intolerant \"1\" in AssocReq", false},
    {"40 Intolerant \"0\" in AssocReq", false},
    {"Send 20/40 BSS COEX Mgmt \"40Intolerant\"", true},
    {"Send 20/40 BSS COEX Mgmt \"20 BSS Width Request\"", true},
    {"Send 20/40 COEX Mgmt \"Channel Report includes channel 3\"", true},
    {"AssocReq with MCS 0~7", false},
    {"AssocReq with MCS 8~15", false},
    {"AssocReq with MCS 16~23", false},
    {"AssocReq with full MCS", false},
    {"1x1 SS", false},
    {"2x2 SS", false},
    {"3x3 SS", false},
    {"20/40 COEX Scan and Report", true},
};

// The capability the driver starts with when none is stored: windows of 64, automatic
// block ack, aggregation on with no density restriction, A-MSDU off, no power save.
constexpr uint32_t kDefaultCapBits = 64u | 64u << 8 | 1u << 16 | 1u << 17 | 3u << 24;

// Unpacks the word: bits 0-7 and 8-15 are the two window limits, bit 16 AutoBA, bits 17-18
// aggregation, 19-21 density, 22 and 23 A-MSDU, 24-25 SMPS. The default word gives windows 64/64,
// AutoBA 1, aggregation 1, density 0, A-MSDU 0/0 and SMPS 3.
BA_CAPABILITY CapFromBits(uint32_t b) {
  BA_CAPABILITY c;
  c.WindowLimit1 = (UCHAR)(b & 0xFF);
  c.WindowLimit2 = (UCHAR)(b >> 8 & 0xFF);
  c.AutoBA = (UCHAR)(b >> 16 & 1);
  c.MpduAggregation = (UCHAR)(b >> 17 & 3);
  c.MpduDensity = (UCHAR)(b >> 19 & 7);
  c.AmsduEnable = (UCHAR)(b >> 22 & 1);
  c.AmsduSize = (UCHAR)(b >> 23 & 1);
  c.SmpsMode = (UCHAR)(b >> 24 & 3);
  return c;
}

// The associated 802.11n access point of the link, when the link can carry block ack.
const Network* HtAccessPoint(World& w) {
  const Adapter* a = w.Selected();
  // The target index is range-checked before use; only a connected, non-ad-hoc 802.11n network on
  // an HT phy mode qualifies.
  if (!a || !a->supports11n || w.link != LinkState::Connected || w.targetNetwork < 0 ||
      w.targetNetwork >= (int)w.scenario.networks.size())
    return nullptr;
  const Network& n = w.scenario.networks[w.targetNetwork];
  if (!n.n11 || n.adhoc || !PhyModeIsHt(ActivePhyMode(w))) return nullptr;
  return &n;
}

// Sessions last as long as the link they were made on.
void DropStaleSessions(World& w) {
  const bool linked = HtAccessPoint(w) != nullptr;
  auto& v = w.ba.sessions;
  // Without a link every session goes; with one, any session whose linkAt differs from the current
  // connectedAt is dropped.
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const World::BlockAckRun::Session& s) { return !linked || s.linkAt != w.connectedAt; }),
          v.end());
}

void FlagsOf(const uint32_t in[4], uint32_t out[4]) {
  // Any nonzero value becomes 1, e.g. {0,5,1,0} gives {0,1,1,0}; in and out may be the same array.
  for (int i = 0; i < 4; ++i) out[i] = in[i] ? 1 : 0;
}

// The caller must zero entries, since TIDs are ORed in. Sessions still inside their add exchange
// (now < readyAt) are left out. Sessions to one peer share an entry, so TIDs 0 and 5 give
// TIDBitmap 0x21; peers beyond 32 are dropped.
void FillEntries(const World& w, uint64_t now, bool recipient, BA_TABLE_ENTRY* entries) {
  int used = 0;
  for (const auto& s : w.ba.sessions) {
    if (s.recipient != recipient || now < s.readyAt) continue;
    BA_TABLE_ENTRY* e = nullptr;
    for (int i = 0; i < used; ++i)
      if (memcmp(entries[i].MacAddr, s.peer.data(), 6) == 0) e = &entries[i];
    if (!e) {
      if (used == 32) continue;
      e = &entries[used++];
      memcpy(e->MacAddr, s.peer.data(), 6);
    }
    e->TIDBitmap |= (UCHAR)(1u << s.tid);
    e->TidValue[s.tid] = s.window;
  }
}

}  // namespace

bool BaIsPeerQuery(const World& w, ULONG oid) { return oid == (w.scenario.osCode >= 10 ? kOidBaPeers : kOidBaPeersOld); }
bool BaIsDelete(const World& w, ULONG oid) { return oid == (w.scenario.osCode >= 10 ? kOidBaDelete : kOidBaDeleteOld); }

bool BaReadStoredCap(const World& w, uint32_t& bits) {
  if (!w.Selected() || !w.stored.baCapStored) return false;
  bits = w.stored.baCap;
  return true;
}

bool BaWriteStoredCap(World& w, uint32_t bits) {
  if (!w.Selected()) return false;
  // The copy in memory changes even when saving fails, and the result is the save's. The live
  // capability is untouched, so the stored word shows through BaLiveCap only while none is set.
  w.stored.baCapStored = true;
  w.stored.baCap = bits;
  return w.SaveState();
}

BA_CAPABILITY BaLiveCap(const World& w) {
  if (w.ba.capSet) return w.ba.cap;
  return CapFromBits(w.stored.baCapStored ? w.stored.baCap : kDefaultCapBits);
}

bool BaSetCap(World& w, const BA_CAPABILITY& c) {
  const Adapter* a = w.Selected();
  if (!a || !a->supports11n) return false;
  // Aggregation must be 1 or 2 and SMPS 0, 1 or 3, and the A-MSDU size must be 0 unless A-MSDU is
  // on. The accepted capability is live only and not saved.
  const bool known = (c.MpduAggregation == 1 || c.MpduAggregation == 2) && c.MpduDensity <= 7 && c.AmsduEnable <= 1 &&
                     c.AmsduSize <= 1 && (c.AmsduEnable || c.AmsduSize == 0) &&
                     (c.SmpsMode == 0 || c.SmpsMode == 1 || c.SmpsMode == 3) && c.AutoBA <= 1;
  if (!known) return false;
  w.ba.capSet = true;
  w.ba.cap = c;
  // Without aggregation the driver tears every session down.
  if (c.MpduAggregation != 1) w.ba.sessions.clear();
  return true;
}

bool BaReadAckPolicy(const World& w, uint32_t out[4]) {
  if (!w.Selected() || !w.stored.ackPolicyStored) return false;
  memcpy(out, w.stored.ackPolicy, sizeof w.stored.ackPolicy);
  return true;
}

bool BaWriteAckPolicy(World& w, const uint32_t in[4]) {
  if (!w.Selected()) return false;
  w.stored.ackPolicyStored = true;
  FlagsOf(in, w.stored.ackPolicy);
  return w.SaveState();
}

bool BaSetAckPolicy(World& w, const uint32_t in[4]) {
  if (!w.Selected()) return false;
  // Live only; the stored policy is unchanged and nothing is saved.
  w.ba.ackSet = true;
  FlagsOf(in, w.ba.ack);
  return true;
}

bool BaSetCoexMode(World& w, const char* text256) {
  const Adapter* a = w.Selected();
  if (!text256 || !a || !a->supports11n) return false;
  // strnlen stops at 256, so a buffer with no zero byte is read to its end.
  const std::string text(text256, strnlen(text256, 256));
  for (const CoexMode& m : kCoexModes) {
    if (text != m.text) continue;
    // A mode that needs the link fails before anything is stored; otherwise the result is the
    // save's.
    if (m.needsLink && HtAccessPoint(w) == nullptr) return false;
    if (m.needsLink) Debug("coexistence test: \"" + text + "\" sent to the access point");
    w.stored.coexMode = text;
    return w.SaveState();
  }
  return false;
}

bool BaQueryTable(World& w, BA_TABLE& out) {
  const Adapter* a = w.Selected();
  if (!a || !a->supports11n) return false;
  DropStaleSessions(w);
  memset(&out, 0, sizeof out);
  // With no HT link the call still succeeds, with both tables zeroed and marked invalid.
  if (HtAccessPoint(w) == nullptr) return true;
  out.OriginatorValid = out.RecipientValid = 1;
  const uint64_t now = w.Now();
  FillEntries(w, now, false, out.Originator);
  FillEntries(w, now, true, out.Recipient);
  return true;
}

bool BaQueryPeers(World& w, void* buffer, ULONG length, ULONG* returned) {
  if (!w.Selected()) return false;
  const Network* ap = HtAccessPoint(w);
  const uint32_t count = ap ? 1 : 0;
  // This is 4 bytes of count plus one 10-byte entry: 4 with no access point, 14 with one. The size
  // goes to returned before the buffer check, so a caller can learn it from a failed call.
  const ULONG needed = 4 + 10 * count;
  if (returned) *returned = needed;
  if (!buffer || length < needed) return false;
  auto* p = static_cast<uint8_t*>(buffer);
  memset(p, 0, needed);
  // The count is copied in host byte order, and the entry's last four bytes stay zero.
  memcpy(p, &count, 4);
  if (ap) memcpy(p + 4, ap->bssid.data(), 6);
  return true;
}

bool BaAdd(World& w, const BA_REQUEST& r) {
  DropStaleSessions(w);
  const Network* ap = HtAccessPoint(w);
  // The request must name the associated access point's BSSID, and IsRecipient must be 0 or 1.
  if (!ap || memcmp(ap->bssid.data(), r.MacAddr, 6) != 0 || r.TID > 7 || r.IsRecipient > 1) return false;
  const BA_CAPABILITY cap = BaLiveCap(w);
  if (cap.MpduAggregation != 1) return false;
  const bool recipient = r.IsRecipient == 1;
  // Example: a request of 128 as originator with WindowLimit1 32 gives 32. A request of 0 or a
  // zero limit gives 0 and is refused.
  const uint8_t window = std::min<uint8_t>({r.WindowSize, recipient ? cap.WindowLimit2 : cap.WindowLimit1, kMaxBaWindow});
  if (window == 0) return false;
  World::BlockAckRun::Session s;
  s.recipient = recipient;
  s.tid = r.TID;
  s.window = window;
  memcpy(s.peer.data(), r.MacAddr, 6);
  s.linkAt = w.connectedAt;
  // The table lists the session only from kAddbaMs after now.
  s.readyAt = w.Now() + kAddbaMs;
  // A new agreement for the same TID and direction replaces the old one.
  auto& v = w.ba.sessions;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const World::BlockAckRun::Session& o) {
                           return o.recipient == recipient && o.tid == r.TID && o.peer == s.peer;
                         }),
          v.end());
  v.push_back(s);
  return true;
}

bool BaDelete(World& w, const BA_REQUEST& r) {
  DropStaleSessions(w);
  // Any IsRecipient other than 1 selects originator sessions.
  const bool recipient = r.IsRecipient == 1;
  auto& v = w.ba.sessions;
  const size_t before = v.size();
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const World::BlockAckRun::Session& s) {
                           return s.recipient == recipient && memcmp(s.peer.data(), r.MacAddr, 6) == 0 &&
                                  (r.AllTID || s.tid == r.TID);
                         }),
          v.end());
  return v.size() != before;
}

std::string BaRequestText(const BA_REQUEST& r) {
  return Fmt("%s, %s, tid=%u, win=%u, all=%u", r.IsRecipient ? "recipient" : "originator", FormatMac(r.MacAddr).c_str(),
             r.TID, r.WindowSize, r.AllTID);
}

std::string BaStateLines(const Stored& s) {
  std::string o;
  // The capability word is hex of its bytes in memory. Each line is written only when stored, and
  // CoexMode only when non-empty.
  if (s.baCapStored) o += "BACap=" + HexEncode(&s.baCap, sizeof s.baCap) + "\n";
  if (s.ackPolicyStored) o += "AckPolicy=" + HexEncode(s.ackPolicy, sizeof s.ackPolicy) + "\n";
  if (!s.coexMode.empty()) o += "CoexMode=" + HexEncode(s.coexMode.data(), s.coexMode.size()) + "\n";
  return o;
}

bool ParseBaStateKey(Stored& s, const std::string& key, const std::string& value, bool& good) {
  std::vector<uint8_t> b;
  if (key == "bacap") {
    // Sizes must match exactly; a rejected value leaves the field and its stored flag alone.
    good = HexDecode(value, b) && b.size() == sizeof s.baCap;
    if (good) memcpy(&s.baCap, b.data(), sizeof s.baCap), s.baCapStored = true;
  } else if (key == "ackpolicy") {
    good = HexDecode(value, b) && b.size() == sizeof s.ackPolicy;
    if (good) {
      memcpy(s.ackPolicy, b.data(), sizeof s.ackPolicy);
      FlagsOf(s.ackPolicy, s.ackPolicy);
      s.ackPolicyStored = true;
    }
  } else if (key == "coexmode") {
    // A mode of 1 to 255 bytes, the range BaSetCoexMode can store.
    good = HexDecode(value, b) && !b.empty() && b.size() < 256;
    if (good) s.coexMode.assign(b.begin(), b.end());
  } else {
    return false;
  }
  return true;
}

}  // namespace vosim
