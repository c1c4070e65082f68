// The Wi-Fi Direct device map as the page keeps it: groups (an owner or a lone device) with
// their members, rebuilt from the driver's group list and brought up to date by its
// discovery lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VoWlLib.h"
#include "WiFiDirectRecords.h"

// One element of the device map: the device and the members of its group, in the order the
// driver lists them.  Device.nNumOfSubMember equals vecSubDeviceList's length.
struct _WIFI_DIRECT_TOPOPOGY {
  _DEVICE_ENTRY Device{};
  std::vector<_DEVICE_ENTRY> vecSubDeviceList;
};

// The largest counts a status record can carry.
constexpr size_t WIFIDIRECT_MAX_DISCOVERY = 32;
constexpr size_t WIFIDIRECT_MAX_GROUP = 30;

// A device entry from one entry of a group list or of a discovery list (names clamped to
// their field).
_DEVICE_ENTRY DeviceFromGroupEntry(const WIFIDIRECT_GROUP_ENTRY& g);
_DEVICE_ENTRY DeviceFromDiscoveryEntry(const WIFIDIRECT_DISCOVERY_ENTRY& d);

// Rebuilds (group list, event 6) or updates (discovery list, event 2) the map from a status
// record; other events change nothing.  A group list empties the map first, takes the own
// entry (recognised by myMac, "%02X-%02X-%02X-%02X-%02X-%02X") into myDevice keeping its
// ConfigMethod, and sets numOfMyGroup.  A discovery list holds every device around but the
// own group's: the devices linked to this device stay, the others it does not list leave the
// map, and a discovered device already on the map is updated in place (found by its MAC
// address) instead of being listed twice.  Counts beyond the
// record's room are cut to it, a group count of 0 counts as 1, and no entry past the
// reported count is read.  Returns true when the record was a group or discovery list.
bool WalkTopology(const WIFIDIRECT_STATUS& st, std::vector<_WIFI_DIRECT_TOPOPOGY>& map, const std::string& myMac,
                  _DEVICE_ENTRY& myDevice, int32_t& numOfMyGroup);

// The first ring index for a map of size elements: -2 for one, -1 for two or three, else 0.
int32_t FirstRingIndex(size_t size);
