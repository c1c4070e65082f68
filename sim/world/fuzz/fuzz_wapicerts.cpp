// The WAPI certificate store's file, as a damaged or hostile file would give it: parsing
// never crashes and never yields more entries or extra AS certificates than the store holds.
// The same bytes as a certificate file of the system's stores (DER, or PEM of several):
// reading never crashes and every certificate read keeps its DER bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wapicerts.h"
#include "x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<vosim::WapiCerts::Entry> entries;
  uint32_t next = 0;
  std::string why;
  if (vosim::WapiCerts::Parse(std::string(reinterpret_cast<const char*>(data), size), entries, next, why)) {
    if (entries.size() > VOCERT_MAX_ENTRIES) abort();
    for (const auto& e : entries)
      if (e.extra.size() > VOCERT_MAX_EXTRA_AS) abort();
  }
  std::vector<vosim::x509::Cert> certs;
  if (vosim::x509::ParseAll(data, size, certs, why))
    for (const auto& c : certs)
      if (c.der.empty() || (c.subjectCN.empty() && !c.subject.empty())) abort();
  return 0;
}
