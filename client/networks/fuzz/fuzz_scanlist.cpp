// Fuzz target: any scan-list buffer a driver library could write goes through the site
// survey's walk, sort, rows and detail texts without a crash or a read outside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SiteSurveyList.h"

namespace {

int ChannelOf(ULONG kHz) { return kHz % 7 == 0 ? -1 : static_cast<int>(kHz % 200); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000) size = 0x10000;
  for (int mode : {SurveySortSSID, SurveySortChannel, SurveySortSignal}) {
    // An exact-size copy, so that any read past the buffer is caught.
    std::vector<BYTE> list(data, data + size);
    SurveySortList(list.data(), list.size(), mode, ChannelOf);
    for (const BYTE* e : SurveyEntries(list.data(), list.size())) {
      _SITE_SURVEY_INFO_EX item = SurveyBuildItem(e, ChannelOf, [e](const NDIS_WLAN_BSSID_EX*, IE_INFO* ie) {
        // Bits taken from the entry itself, unknown ones included.
        memcpy(&ie->dwAuthBits, e + 96, 4);
        memcpy(&ie->dwCipherBits, e + 100, 4);
        ie->bWpsIE = e[104] & 1;
        ie->ie80211N.b80211n = e[105] & 1;
        return 1;
      });
      int images[SurveyColumnCount];
      SurveyRowImages(item, images);
      uint32_t auth, cipher;
      memcpy(&auth, e + 96, 4);
      memcpy(&cipher, e + 100, 4);
      (void)SurveySecurityType(auth);
      (void)SurveyAuthText(auth, e[104] >> 1 & 1, cipher);
      (void)SurveyEncryptionText(cipher, e[48]);
      (void)SurveyCutText(item.strSSID, 16, 15);
    }
  }
  return 0;
}
