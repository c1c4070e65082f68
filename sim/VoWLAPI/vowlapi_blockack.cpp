// The simulated client driver library: block-ack capability, acknowledgement policy,
// coexistence test mode and the block-ack sessions (sim/world/blockack.cpp).  The peer
// query and the session delete travel through VOWL_OIDQueryInfo and VOWL_OIDSetInfo
// (vowlapi_mainwindow.cpp), which hand them here.
#include <string>

#include "VoWLAPI.h"
#include "blockack.h"
#include "export_entry.h"

using vosim::Fmt;

namespace {
// Builds the traced argument text for VOWL_SetBACap, with both window limits printed together as
// "win=first/second".
std::string CapArgs(const BA_CAPABILITY& c) {
  return Fmt("win=%u/%u, mpdu=%u, density=%u, amsdu=%u, size=%u, smps=%u, auto=%u", c.WindowLimit1, c.WindowLimit2,
             c.MpduAggregation, c.MpduDensity, c.AmsduEnable, c.AmsduSize, c.SmpsMode, c.AutoBA);
}
}  // namespace

extern "C" {

// Returns 1 only after a successful stored read; a null pointer or a failed read returns 0 and
// leaves *pBits untouched.
int VOWL_ReadBACap(ULONG* pBits) {
  VOSIM_ENTER("");
  uint32_t bits = 0;
  if (!pBits || !vosim::BaReadStoredCap(w, bits)) return 0;
  *pBits = bits;
  return 1;
}

int VOWL_WriteBACap(ULONG bits) {
  VOSIM_ENTER(Fmt("0x%08X", (unsigned)bits));
  return vosim::BaWriteStoredCap(w, bits) ? 1 : 0;
}

int VOWL_QueryBACap(BA_CAPABILITY* capability) {
  VOSIM_ENTER("");
  // The live capability is reported only while an adapter is selected; otherwise 0 is returned and
  // *capability is not written.
  if (!capability || !w.Selected()) return 0;
  *capability = vosim::BaLiveCap(w);
  return 1;
}

int VOWL_SetBACap(BA_CAPABILITY capability) {
  VOSIM_ENTER(CapArgs(capability));
  return vosim::BaSetCap(w, capability) ? 1 : 0;
}

int VOWL_ReadAckPolicy(ULONG* pBE, ULONG* pBK, ULONG* pVI, ULONG* pVO) {
  VOSIM_ENTER("");
  uint32_t v[4];
  // Every pointer is checked before the read, so a failure writes none of the four outputs; v
  // holds BE, BK, VI, VO in that order.
  if (!pBE || !pBK || !pVI || !pVO || !vosim::BaReadAckPolicy(w, v)) return 0;
  *pBE = v[0], *pBK = v[1], *pVI = v[2], *pVO = v[3];
  return 1;
}

int VOWL_WriteAckPolicy(ULONG be, ULONG bk, ULONG vi, ULONG vo) {
  // Takes the same BE, BK, VI, VO order as VOWL_ReadAckPolicy, passed to the stored-policy writer
  // rather than the live setter below.
  VOSIM_ENTER(Fmt("%u, %u, %u, %u", (unsigned)be, (unsigned)bk, (unsigned)vi, (unsigned)vo));
  const uint32_t v[4] = {be, bk, vi, vo};
  return vosim::BaWriteAckPolicy(w, v) ? 1 : 0;
}

int VOWL_SetAckPolicy(ULONG be, ULONG bk, ULONG vi, ULONG vo) {
  VOSIM_ENTER(Fmt("%u, %u, %u, %u", (unsigned)be, (unsigned)bk, (unsigned)vi, (unsigned)vo));
  const uint32_t v[4] = {be, bk, vi, vo};
  return vosim::BaSetAckPolicy(w, v) ? 1 : 0;
}

int VOWL_SetCoexMode(char* buffer256) {
  // The trace reads at most 256 bytes, so an unterminated buffer is not read past; a null buffer
  // is traced as "null" and still passed on.
  VOSIM_ENTER(buffer256 ? std::string(buffer256, strnlen(buffer256, 256)) : std::string("null"));
  return vosim::BaSetCoexMode(w, buffer256) ? 1 : 0;
}

int VOWL_QueryBATable(BA_TABLE* table) {
  VOSIM_ENTER("");
  if (!table) return 0;
  return vosim::BaQueryTable(w, *table) ? 1 : 0;
}

int VOWL_AddIMMEBA(BA_REQUEST request) {
  // The request is traced in the same BaRequestText form that VOWL_OIDSetInfo uses for the session
  // delete.
  VOSIM_ENTER(vosim::BaRequestText(request));
  return vosim::BaAdd(w, request) ? 1 : 0;
}

}  // extern "C"
