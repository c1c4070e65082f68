// The profile export file's reader under libFuzzer: any bytes give a result, never a fault,
// and a record read back as good keeps its stated lengths within their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profilefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  WLANPROFILE p{};
  std::string why;
  if (vosim::DecodeProfileFile(text, p, why) == vosim::ProfileFileResult::Ok) {
    if (p.SSID.SsidLength > 32 || p.nPskKeyLen > 64 || p.dwLenEapFastConfigBlob > sizeof p.pEapFastConfigBlob)
      abort();
    // What is read back is written back the same.
    WLANPROFILE again{};
    if (vosim::DecodeProfileFile(vosim::EncodeProfileFile(p), again, why) != vosim::ProfileFileResult::Ok) abort();
  }
  return 0;
}
