/*
 * Turns the driver's status record into the page's device map. WalkTopology chooses a walk by the
 * record's status. GroupWalk empties the map, rebuilds it from the group list and copies the own
 * entry into myDevice. DiscoveryWalk drops unlinked devices it no longer lists and merges the rest
 * by MAC address. Both walks convert entries through DeviceFromGroupEntry or
 * DeviceFromDiscoveryEntry. UpdateTopologyData runs the walk on the page's stored status,
 * refreshes the size and ring indices, logs the map, then redraws.
 */
#include "WiFiDirectTopology.h"

#include <algorithm>
#include <cstring>

#include "AdvancedWiFiDirectFrame.h"
#include "VoDebug.h"

namespace {

// The 8 bytes of the primary device type, kept in the driver's byte order.
void CopyDeviceType(_DEVICE_ENTRY& d, const uint8_t* entry, size_t typeOffset) {
  memcpy(d.nPrimaryDeviceType, entry + typeOffset, sizeof d.nPrimaryDeviceType);
}

// Little-endian read: bytes 0x34, 0x12 give 0x1234.
uint16_t Read16(const BYTE* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

void LogEntry(const char* what, const _DEVICE_ENTRY& e) {
  const BYTE* t = e.nPrimaryDeviceType;
  DebugPrint(4,
             "[Stelvon]   %s %s type %04X-%02X%02X%02X%02X-%04X MAC %s rule %d methods 0x%04X flags 0x%02X "
             "IP %d.%d.%d.%d signal %d\n",
             what, WifiDirectName(e.chDeviceName, e.ulStringLen).c_str(), Read16(t), t[2], t[3], t[4], t[5],
             Read16(t + 6), FormatMacDashes(e.MacAddr).c_str(), e.nRule, e.ConfigMethod, e.WiFiDirectFlags,
             e.IpAddrs[0], e.IpAddrs[1], e.IpAddrs[2], e.IpAddrs[3], e.chDbm);
}

void GroupWalk(const WIFIDIRECT_STATUS& st, std::vector<_WIFI_DIRECT_TOPOPOGY>& map, const std::string& myMac,
               _DEVICE_ENTRY& myDevice, int32_t& numOfMyGroup) {
  map.clear();
  // The reported count is clamped to the record's room, so a count of 40 reads 30 entries and logs
  // the cut at level 1.
  const size_t total = std::min<size_t>(st.u.Group.chNumOfMyGroup, WIFIDIRECT_MAX_GROUP);
  if (total < st.u.Group.chNumOfMyGroup)
    DebugPrint(1, "[Stelvon] group list of %u entries cut to %u\n", (unsigned)st.u.Group.chNumOfMyGroup,
               (unsigned)total);
  numOfMyGroup = static_cast<int32_t>(total);
  DebugPrint(3, "[Stelvon] UpdateTopologyData: group list of %u entries\n", (unsigned)total);
  // The own device is matched by its dashed MAC text, so myMac must use the same format as
  // FormatMacDashes.
  auto isOwn = [&](const _DEVICE_ENTRY& e) { return FormatMacDashes(e.MacAddr) == myMac; };
  // Takes the entry by value, so replacing ConfigMethod leaves the list's copy untouched.
  auto takeOwn = [&](_DEVICE_ENTRY e) {
    e.ConfigMethod = myDevice.ConfigMethod;  // the group list carries none
    myDevice = e;
    LogEntry("own device", e);
  };
  for (size_t i = 0; i < total; ++i) {
    _DEVICE_ENTRY d = DeviceFromGroupEntry(st.u.Group.Entry[i]);
    // This branch takes every remaining entry as a member, so the outer loop ends after it. With
    // total 3 and the owner at 0, entries 1 and 2 are read and i ends at 2.
    if (d.nRule == 1 && !isOwn(d)) {
      // The own device is a client and d its group owner: the entries after it are members.
      _WIFI_DIRECT_TOPOPOGY e;
      // A linked device is kept by DiscoveryWalk even when unlisted, and its group-list data is
      // not overwritten there.
      d.bConnectToMe = 1;
      e.Device = d;
      LogEntry("group owner", d);
      for (size_t k = 1; k < total && i + 1 < total; ++k) {
        const _DEVICE_ENTRY m = DeviceFromGroupEntry(st.u.Group.Entry[++i]);
        if (isOwn(m)) {
          takeOwn(m);
        } else {
          e.vecSubDeviceList.push_back(m);
          LogEntry("member", m);
        }
      }
      // Keeps nNumOfSubMember equal to the member list's length. The own entry is never counted as
      // a member.
      e.Device.nNumOfSubMember = static_cast<int32_t>(e.vecSubDeviceList.size());
      map.push_back(std::move(e));
    } else if (isOwn(d)) {
      takeOwn(d);
    } else {
      // The own device is the group owner and d one of its clients.
      d.bConnectToMe = 1;
      d.nNumOfSubMember = 0;
      LogEntry("client", d);
      map.push_back(_WIFI_DIRECT_TOPOPOGY{d, {}});
    }
  }
}

void DiscoveryWalk(const WIFIDIRECT_STATUS& st, std::vector<_WIFI_DIRECT_TOPOPOGY>& map) {
  const size_t total = std::min<size_t>(st.u.Discovery.chTotalNumber, WIFIDIRECT_MAX_DISCOVERY);
  if (total < st.u.Discovery.chTotalNumber)
    DebugPrint(1, "[Stelvon] discovery list of %u entries cut to %u\n", (unsigned)st.u.Discovery.chTotalNumber,
               (unsigned)total);
  DebugPrint(3, "[Stelvon] UpdateTopologyData: discovery list of %u entries\n", (unsigned)total);
  // The list holds every device around but the own group's: a device found before that it
  // does not list has gone out of reach (or into the own group, whose list tells it).
  auto listed = [&](const _DEVICE_ENTRY& d) {
    for (size_t i = 0; i < total; ++i)
      if (memcmp(st.u.Discovery.Entry[i].chMacAddr, d.MacAddr, 6) == 0) return true;
    return false;
  };
  // Only devices that are both unlinked and absent from this list leave the map. Linked ones stay
  // whatever the list says.
  map.erase(std::remove_if(map.begin(), map.end(),
                           [&](const _WIFI_DIRECT_TOPOPOGY& x) { return !x.Device.bConnectToMe && !listed(x.Device); }),
            map.end());
  for (size_t i = 0; i < total; ++i) {
    const WIFIDIRECT_DISCOVERY_ENTRY& head = st.u.Discovery.Entry[i];
    _WIFI_DIRECT_TOPOPOGY e;
    e.Device = DeviceFromDiscoveryEntry(head);
    LogEntry("device", e.Device);
    // A group of 0 is the lone device itself.
    const size_t group = head.chNoOfThisGroup == 0 ? 1 : head.chNoOfThisGroup;
    // The head is followed by group − 1 members, cut off at the list's end. A group of 3 at i = 0
    // takes entries 1 and 2 and leaves i at 2.
    for (size_t k = 1; k < group && i + 1 < total; ++k) {
      _DEVICE_ENTRY m = DeviceFromDiscoveryEntry(st.u.Discovery.Entry[++i]);
      // Members get rule 3 whatever their entry says.
      m.nRule = 3;
      e.vecSubDeviceList.push_back(m);
      LogEntry("member", m);
    }
    e.Device.nNumOfSubMember = static_cast<int32_t>(e.vecSubDeviceList.size());
    // The first map element with the same MAC is the one merged.
    auto same = std::find_if(map.begin(), map.end(), [&](const _WIFI_DIRECT_TOPOPOGY& x) {
      return memcmp(x.Device.MacAddr, e.Device.MacAddr, 6) == 0;
    });
    if (same == map.end()) {
      map.push_back(std::move(e));
    } else if (same->Device.bConnectToMe) {
      // A device of the own group keeps what the group list said; the discovery adds what
      // the group list does not carry.
      same->Device.ConfigMethod = e.Device.ConfigMethod;
      same->Device.WiFiDirectFlags = e.Device.WiFiDirectFlags;
    } else {
      *same = std::move(e);
    }
  }
}

}  // namespace

// ConfigMethod and WiFiDirectFlags are not set, as the group entry has none; GroupWalk copies the
// own ConfigMethod from myDevice.
_DEVICE_ENTRY DeviceFromGroupEntry(const WIFIDIRECT_GROUP_ENTRY& g) {
  _DEVICE_ENTRY d;
  d.nRule = g.nRule;
  d.chDbm = static_cast<int8_t>(g.chDbm);
  d.EntryStatus = g.EntryStatus;
  memcpy(d.MacAddr, g.chMacAddr, 6);
  memcpy(d.IpAddrs, g.IpAddrs, 4);
  // The type is read as raw bytes 13 into a group entry, and 12 into a discovery entry.
  CopyDeviceType(d, reinterpret_cast<const uint8_t*>(&g), 13);
  // A name length beyond WIFIDIRECT_NAME_BYTES is cut, so the copy stays inside the field and the
  // stored length matches what was copied.
  d.ulStringLen = std::min<uint32_t>(g.ulStringLen, WIFIDIRECT_NAME_BYTES);
  memcpy(d.chDeviceName, g.chDeviceName, d.ulStringLen);
  return d;
}

// Signal, IP address and entry status are not copied from a discovery entry.
_DEVICE_ENTRY DeviceFromDiscoveryEntry(const WIFIDIRECT_DISCOVERY_ENTRY& x) {
  _DEVICE_ENTRY d;
  d.nRule = x.nRule;
  d.ConfigMethod = x.ConfigMethod;
  d.WiFiDirectFlags = x.WiFiDirectFlags;
  memcpy(d.MacAddr, x.chMacAddr, 6);
  CopyDeviceType(d, reinterpret_cast<const uint8_t*>(&x), 12);
  d.ulStringLen = std::min<uint32_t>(x.ulStringLen, WIFIDIRECT_NAME_BYTES);
  memcpy(d.chDeviceName, x.chDeviceName, d.ulStringLen);
  return d;
}

bool WalkTopology(const WIFIDIRECT_STATUS& st, std::vector<_WIFI_DIRECT_TOPOPOGY>& map, const std::string& myMac,
                  _DEVICE_ENTRY& myDevice, int32_t& numOfMyGroup) {
  switch (st.WifiDirectStatus) {
    case 6:
      GroupWalk(st, map, myMac, myDevice, numOfMyGroup);
      return true;
    case 2:
      DiscoveryWalk(st, map);
      return true;
    // Any other status leaves the map, myDevice and numOfMyGroup untouched.
    default:
      return false;
  }
}

int32_t FirstRingIndex(size_t size) {
  if (size == 1) return -2;
  if (size == 2 || size == 3) return -1;
  return 0;
}

// ---------------------------------------------------------------------------------------
// The page's side
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::UpdateTopologyData() {
  // With Wi-Fi Direct off, nothing is updated, not even the size or the ring indices.
  if (!m_bEnableWiFiDirect) {
    DebugPrint(3, "[Stelvon] UpdateTopologyData: Wi-Fi Direct is off\n");
    return;
  }
  // m_ulMyRule follows myDevice only after a group list, as a discovery list never changes
  // myDevice.
  if (WalkTopology(m_WiFiDirectStatus, m_vecTopology, m_strMyMacAddress, MyDeviceData, m_nNumOfMyGroup) &&
      m_WiFiDirectStatus.WifiDirectStatus == 6)
    m_ulMyRule = static_cast<uint32_t>(MyDeviceData.nRule);
  m_nVecTopologySize = static_cast<int32_t>(m_vecTopology.size());
  m_nIndexInVecForDevice0 = FirstRingIndex(m_vecTopology.size());
  // Reset to 0 on every update, whatever the map's size.
  m_nIndexInVecForDevice2_0 = 0;
  for (size_t i = 0; i < m_vecTopology.size(); ++i) {
    const _DEVICE_ENTRY& d = m_vecTopology[i].Device;
    DebugPrint(3, "[Stelvon] map %u: %s rule %d, %d members%s\n", (unsigned)i,
               WifiDirectName(d.chDeviceName, d.ulStringLen).c_str(), d.nRule, d.nNumOfSubMember,
               d.bConnectToMe ? ", linked to this device" : "");
  }
  // The map data is complete before UpdateTopology and ShowMyInfo read it.
  UpdateTopology();
  ShowMyInfo();
}
