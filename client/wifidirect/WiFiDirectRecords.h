// What the Wi-Fi Direct windows share: the device entry the page keeps, the wizard's
// actions, command records and the byte-exact handling of device names.
#pragma once

#include <cstdint>
#include <string>

#include "VoCommon.h"
#include "VoWlLib.h"

// Status bit of a Wi-Fi Direct device entry: the device is ready as group owner.
constexpr uint8_t ENTRYSTATUS_GOREADY = 0x04;
// Status bit of the own entry: this device runs a group as its owner.
constexpr uint8_t ENTRYSTATUS_INGROUP = 0x02;
// An intent index of 16 marks an autonomous group owner (user intents are 0..15).
constexpr uint32_t GO_INTENT_AUTONOMOUS = 16;
// The length of a Wi-Fi Direct device name field.
constexpr size_t WIFIDIRECT_NAME_BYTES = 32;

// One Wi-Fi Direct device as the Wi-Fi Direct page keeps it.
struct _DEVICE_ENTRY {
  BOOL bConnectToMe = 0;
  char chDeviceName[32] = {};  // not terminated
  uint32_t ulStringLen = 0;    // valid bytes of chDeviceName, 0..32
  BYTE nPrimaryDeviceType[8] = {};
  BYTE MacAddr[6] = {};
  int32_t nRule = 0;  // 1 group owner, 2 client of a group, 3 client under a discovered owner
  uint16_t ConfigMethod = 0;
  uint8_t WiFiDirectFlags = 0;
  BYTE IpAddrs[4] = {};
  int8_t chDbm = 0;
  int32_t nNumOfSubMember = 0;
  uint8_t EntryStatus = 0;  // status bits from the library
};

// What a run of the settings wizard does.
enum TWiFiDirectAction : int32_t {
  ACTION_NONE = 0,
  ACTION_ENABLE = 1,
  ACTION_CONNECT = 2,
  ACTION_AUTONOMOUSGO = 3,
  ACTION_DISPLAY_PIN = 4,
  ACTION_GET_CONNECT_REQUEST = 5,
  ACTION_WPS = 6,
  ACTION_Profile_DETAIL = 7,
  ACTION_SET_GO_KEY = 8,
};

// A zero-filled command record carrying the command code.
WIFIDIRECT_WPSE_PROFILE WifiDirectCommand(ULONG configMode);

// The valid bytes of a name field: the length is clamped to the field.
std::string WifiDirectName(const char* field, uint32_t length, size_t fieldBytes = WIFIDIRECT_NAME_BYTES);
// Fills a 32-byte name field (not terminated) and its length from text cut at a character
// boundary; the rest of the field is zeroed.
void PutWifiDirectName(char* field, uint32_t* length, const std::string& text);
// Every occurrence of pattern (ignoring case) replaced in one left-to-right pass; the
// replacement text is never scanned again.
std::string ReplaceNoCase(const std::string& text, const std::string& pattern, const std::string& with);
