/*
 * Builds and reads the fixed-size Wi-Fi Direct records that the windows exchange with the driver
 * library: zeroed command records, device names whose stored length may exceed their field, and
 * names written back cut to the field.
 */
#include "WiFiDirectRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vcl_core.h"

WIFIDIRECT_WPSE_PROFILE WifiDirectCommand(ULONG configMode) {
  WIFIDIRECT_WPSE_PROFILE r;
  memset(&r, 0, sizeof r);
  r.ConfigMode = configMode;
  return r;
}

std::string WifiDirectName(const char* field, uint32_t length, size_t fieldBytes) {
  if (!field) return std::string();
  // A length of 40 on a 32-byte field gives 32 bytes, and a null field gives an empty string.
  return std::string(field, std::min<size_t>(length, fieldBytes));
}

void PutWifiDirectName(char* field, uint32_t* length, const std::string& text) {
  const std::string cut = CutAtCharBoundary(text, WIFIDIRECT_NAME_BYTES);
  memset(field, 0, WIFIDIRECT_NAME_BYTES);
  memcpy(field, cut.data(), cut.size());
  *length = static_cast<uint32_t>(cut.size());
}

std::string ReplaceNoCase(const std::string& text, const std::string& pattern, const std::string& with) {
  return StringReplace(text, pattern, with, TReplaceFlags() << rfReplaceAll << rfIgnoreCase);
}
