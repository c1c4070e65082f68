// The soft-access-point records the client exchanges with the driver library: building an
// _EXTAP_CONFIG from typed text, showing its fields, the key rule, and the addresses of a
// _HOSTED_NETWORK_STATUS.
#pragma once

#include <cstdint>
#include <string>

#include "VoCommon.h"
#include "VoWlLib.h"

// Network name and key into the record: byte lengths cut to 32 and 64 at a character
// boundary; the bytes after them are zeroed.
void ExtApSetSsid(_EXTAP_CONFIG& c, const std::string& ssid);
void ExtApSetKey(_EXTAP_CONFIG& c, const std::string& key);
// The texts of a record, their lengths clamped to the fields (up to the first zero byte).
std::string ExtApSsidText(const _EXTAP_CONFIG& c);
std::string ExtApKeyText(const _EXTAP_CONFIG& c);
// "%d.%d.%d.%d" of the interface address, first octet first.
std::string ExtApAddressText(const _EXTAP_CONFIG& c);
// A stored configuration has both a network name and a key.
bool ExtApStored(const _EXTAP_CONFIG& c);
// A WPA2 pre-shared key: at least 8 bytes, at most 64, and 64 only as hexadecimal digits.
bool ExtApKeyValid(const std::string& key);
// The number of valid station entries of a status record (at most the record's 50).
ULONG HostedPeerCount(const _HOSTED_NETWORK_STATUS& s);
// The soft-AP input check shared by the extended-AP page and the credentials dialog: a name
// (message STR_ADHOCINPUTSSID) and then a valid key (message STR_MSGWPA2PSKKEYINVALID).
bool ExtApCheckNameAndKey(const std::string& ssid, const std::string& key);
