// The simulated client driver library: the system's certificate stores as the profile
// editor lists them (VOWL_EnumCert, VOWL_FreeCertArray) and whether a user certificate's
// private key may be exported.  The blob of a listed certificate is its SHA-1 thumbprint,
// held by the library until the list is freed.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "syscerts.h"
#include "world.h"

using vosim::Fmt;
using vosim::World;

namespace {

// The blobs handed out with each filled list, by the list's address.
std::map<const CERT_LIST_EX*, std::vector<std::array<uint8_t, 20>>>& Blobs() {
  static std::map<const CERT_LIST_EX*, std::vector<std::array<uint8_t, 20>>> blobs;
  return blobs;
}

std::string StoreName(const char* store) { return store ? std::string(store, strnlen(store, 64)) : ""; }

std::vector<vosim::StoreCert> ReadStore(World& w, const std::string& store) {
  std::vector<std::string> problems;
  auto certs = vosim::ReadCertStore(w.scenario.certs, store, problems);
  for (const auto& p : problems) vosim::Debug("certificate store " + store + ": " + p, 2);
  return certs;
}

}  // namespace

extern "C" {

// array null: *pCount becomes the number of certificates of the store.  Otherwise *pCount is
// the room of the array: that many entries at most are filled and *pCount becomes the number
// the store holds (a store that grew in between gives VOWL_ERROR_BUFFER_TOO_SMALL).
int VOWL_EnumCert(const char* store, CERT_LIST_EX* array, ULONG* pCount) {
  VOSIM_ENTER(Fmt("%s, %p, %u", StoreName(store).c_str(), (void*)array, pCount ? (unsigned)*pCount : 0u));
  if (!store || !pCount) return 0;
  const std::string name = StoreName(store);
  if (name != "ROOT" && name != "MY") {
    *pCount = 0;
    return 0;
  }
  const auto certs = ReadStore(w, name);
  const ULONG n = (ULONG)certs.size();
  if (!array) {
    *pCount = n;
    return VOWL_ERROR_SUCCESS;
  }
  const ULONG room = std::min(*pCount, n);
  auto& blobs = Blobs()[array];
  blobs.assign(room, {});
  for (ULONG i = 0; i < room; ++i) {
    CERT_LIST_EX& e = array[i];
    memset(&e, 0, sizeof e);
    vosim::FillCertTexts(certs[i].cert, e);
    blobs[i] = certs[i].cert.sha1;
    e.nBlobLength = (ULONG)blobs[i].size();
    e.pBlobData = blobs[i].data();
  }
  const bool tooSmall = *pCount < n;
  *pCount = n;
  return tooSmall ? VOWL_ERROR_BUFFER_TOO_SMALL : VOWL_ERROR_SUCCESS;
}

// Releases the blobs of a list filled by VOWL_EnumCert; the list itself is the caller's.
int VOWL_FreeCertArray(CERT_LIST_EX* array, ULONG* pCount) {
  VOSIM_ENTER(Fmt("%p, %u", (void*)array, pCount ? (unsigned)*pCount : 0u));
  if (array) Blobs().erase(array);
  if (pCount) *pCount = 0;
  return VOWL_ERROR_SUCCESS;
}

// 1 when the user certificate with this thumbprint has a private key that may be exported;
// 0 for one that may not and for a certificate the user's store does not hold.
int VOWL_IsExportablePrivateKey(const KX_BLOB_KEY* cert) {
  VOSIM_ENTER(Fmt("%u", cert ? (unsigned)cert->BlobLength : 0u));
  if (!cert || cert->BlobLength != 20) return 0;
  for (const auto& c : ReadStore(w, "MY"))
    if (memcmp(c.cert.sha1.data(), cert->BlobData, 20) == 0) return c.exportable ? 1 : 0;
  return 0;
}

}  // extern "C"
