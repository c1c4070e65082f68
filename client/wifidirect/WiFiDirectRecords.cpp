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

std::string CutAtCharBoundary(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t n = maxBytes;
  // Back off continuation bytes so that the cut falls before a character's lead byte.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string WifiDirectName(const char* field, uint32_t length, size_t fieldBytes) {
  if (!field) return std::string();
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

std::string FormatMacDashes(const BYTE* mac) {
  char buf[24];
  snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return buf;
}
