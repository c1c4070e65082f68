/*
 * Fills and reads the name and key fields of the soft-AP record, formats its address, checks the
 * pre-shared key and clamps the hosted-network station count. The setters cut the text to the
 * field size and zero the rest. The readers clamp the stored length to the field and stop at the
 * first zero byte. ExtApCheckNameAndKey shows the message of the first check that fails.
 */
#include "ExtAPRecords.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "MainFormInternal.h"
#include "MessageBoxForm.h"

void ExtApSetSsid(_EXTAP_CONFIG& c, const std::string& ssid) {
  const std::string bytes = CutAtCharBoundary(ssid, sizeof c.SSID.Ssid);
  memset(c.SSID.Ssid, 0, sizeof c.SSID.Ssid);
  memcpy(c.SSID.Ssid, bytes.data(), bytes.size());
  c.SSID.SsidLength = static_cast<ULONG>(bytes.size());
}

void ExtApSetKey(_EXTAP_CONFIG& c, const std::string& key) {
  const std::string bytes = CutAtCharBoundary(key, sizeof c.Key);
  memset(c.Key, 0, sizeof c.Key);
  memcpy(c.Key, bytes.data(), bytes.size());
  c.KeyLength = static_cast<ULONG>(bytes.size());
}

namespace {
std::string FieldText(const UCHAR* field, ULONG length, size_t capacity) {
  const size_t n = std::min<size_t>(length, capacity);
  const auto* p = reinterpret_cast<const char*>(field);
  return std::string(p, strnlen(p, n));
}
}  // namespace

std::string ExtApSsidText(const _EXTAP_CONFIG& c) {
  return FieldText(c.SSID.Ssid, c.SSID.SsidLength, sizeof c.SSID.Ssid);
}
std::string ExtApKeyText(const _EXTAP_CONFIG& c) { return FieldText(c.Key, c.KeyLength, sizeof c.Key); }

std::string ExtApAddressText(const _EXTAP_CONFIG& c) {
  char b[20];
  snprintf(b, sizeof b, "%d.%d.%d.%d", c.IPAddress[0], c.IPAddress[1], c.IPAddress[2], c.IPAddress[3]);
  return b;
}

bool ExtApStored(const _EXTAP_CONFIG& c) { return c.SSID.SsidLength != 0 && c.KeyLength != 0; }

bool ExtApKeyValid(const std::string& key) {
  // Lengths 8 to 63 pass with any bytes. Exactly 64 must be all hexadecimal digits, so 64 'g'
  // characters fail.
  if (key.size() < 8 || key.size() > 64) return false;
  if (key.size() < 64) return true;
  return std::all_of(key.begin(), key.end(), [](char ch) { return isxdigit(static_cast<unsigned char>(ch)) != 0; });
}

ULONG HostedPeerCount(const _HOSTED_NETWORK_STATUS& s) {
  return std::min<ULONG>(s.dwNumberOfPeers, HOSTED_NETWORK_MAX_PEERS);
}

bool ExtApCheckNameAndKey(const std::string& ssid, const std::string& key) {
  const CUISTR& t = MainTexts();
  if (ssid.empty()) {
    ShowMessageBox(t.STR_ADHOCINPUTSSID);
    return false;
  }
  if (!ExtApKeyValid(key)) {
    ShowMessageBox(t.STR_MSGWPA2PSKKEYINVALID);
    return false;
  }
  return true;
}
