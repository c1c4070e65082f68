// Block ack on the client link: the aggregation and block-ack capability (stored word and
// the one the driver works with), the acknowledgement policy per access category, the
// 20/40 MHz coexistence test mode, and the block-ack sessions with the associated access
// point that are added and deleted by hand.
#pragma once

#include <string>

#include "VoWLAPI.h"
#include "world.h"

namespace vosim {

// Driver identifiers of the block-ack peer query and of the session delete, by the
// system's generation (OS code 10 and above, and below).
constexpr ULONG kOidBaPeers = 0xFF0C0029u, kOidBaPeersOld = 0x0D71010Bu;
constexpr ULONG kOidBaDelete = 0xFF8C0027u, kOidBaDeleteOld = 0x0DF1013Au;
// The add-block-ack request and response exchange with the peer takes this long.
constexpr uint32_t kAddbaMs = 100;
// The largest block-ack window the driver negotiates.
constexpr uint8_t kMaxBaWindow = 64;

// The identifier the driver of this system generation answers to.
bool BaIsPeerQuery(const World& w, ULONG oid);
bool BaIsDelete(const World& w, ULONG oid);

// The stored capability word (false: none stored) and its storing (false: no adapter).
bool BaReadStoredCap(const World& w, uint32_t& bits);
bool BaWriteStoredCap(World& w, uint32_t bits);
// The capability the driver works with; setting it checks every field (false: a value the
// driver does not know, no adapter, or an adapter without 802.11n).  Switching aggregation
// off ends every session.
BA_CAPABILITY BaLiveCap(const World& w);
bool BaSetCap(World& w, const BA_CAPABILITY& c);

// The acknowledgement policy per access category (BE, BK, VI, VO; 1 normal, 0 none): the
// stored one (false: none stored), storing it and applying it.
bool BaReadAckPolicy(const World& w, uint32_t out[4]);
bool BaWriteAckPolicy(World& w, const uint32_t in[4]);
bool BaSetAckPolicy(World& w, const uint32_t in[4]);

// A coexistence test mode by its text (up to the first zero byte of the 256 given): false
// for a text the driver does not know, and for the modes that send a frame or a report to
// the access point while there is no link.  The mode set is kept.
bool BaSetCoexMode(World& w, const char* text256);

// The sessions as the driver's table: originator and recipient entries per peer, one bit
// and the window size per TID; each table valid while the adapter is associated.
bool BaQueryTable(World& w, BA_TABLE& out);
// The peer query's reply: a count and 10-byte entries starting with the peer's address.  The
// associated 802.11n access point is the only candidate.  False (and the length needed in
// returned) when the buffer cannot hold the reply.
bool BaQueryPeers(World& w, void* buffer, ULONG length, ULONG* returned);
// Adds an immediate block-ack session with the associated access point (it is usable after
// kAddbaMs); false without an 802.11n link to that peer, with aggregation off, for a TID
// above 7 or a window of 0.  The window is limited by the capability's limit for the
// direction (originator: the first, recipient: the second) and by kMaxBaWindow.
bool BaAdd(World& w, const BA_REQUEST& r);
// Deletes the session of the peer, direction and TID (all of its TIDs with AllTID); false
// when there is none.
bool BaDelete(World& w, const BA_REQUEST& r);

// A request as the call log shows it.
std::string BaRequestText(const BA_REQUEST& r);

// The family's lines of the state file and the reading of one (false: not one of its keys;
// good tells whether the value was read).
std::string BaStateLines(const Stored& s);
bool ParseBaStateKey(Stored& s, const std::string& key, const std::string& value, bool& good);

}  // namespace vosim
