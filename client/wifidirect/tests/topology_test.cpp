// The device map model: the group and discovery walks over status records, hostile counts
// and lengths, and the page's map after scans of the simulated library.
#include <cstring>
#include <memory>

#include "WiFiDirectTopology.h"
#include "wifidirect_fixture.h"

namespace {

const std::string kOwnMac = "00-0C-43-30-72-00";

struct Dev {
  std::string name;
  uint8_t last;  // last byte of the MAC address; 0 is the own device
  uint8_t rule;
  uint8_t group = 0;  // discovery: number of the device's group
};

void Mac(uint8_t* mac, uint8_t last) {
  const uint8_t own[6] = {0x00, 0x0C, 0x43, 0x30, 0x72, 0x00};
  const uint8_t peer[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x00};
  memcpy(mac, last ? peer : own, 6);
  mac[5] = last;
}

std::unique_ptr<WIFIDIRECT_STATUS> Record(uint8_t code) {
  auto st = std::make_unique<WIFIDIRECT_STATUS>();
  memset(st.get(), 0, sizeof *st);
  st->WifiDirectStatus = code;
  return st;
}

std::unique_ptr<WIFIDIRECT_STATUS> GroupList(const std::vector<Dev>& devs) {
  auto st = Record(6);
  st->u.Group.chNumOfMyGroup = (UCHAR)devs.size();
  for (size_t i = 0; i < devs.size(); ++i) {
    auto& e = st->u.Group.Entry[i];
    e.nRule = devs[i].rule;
    Mac(e.chMacAddr, devs[i].last);
    e.IpAddrs[3] = (UCHAR)(i + 1);
    e.CategoryID = 0x0100;
    memcpy(e.chDeviceName, devs[i].name.data(), devs[i].name.size());
    e.ulStringLen = (ULONG)devs[i].name.size();
  }
  return st;
}

std::unique_ptr<WIFIDIRECT_STATUS> Discovery(const std::vector<Dev>& devs) {
  auto st = Record(2);
  st->u.Discovery.chTotalNumber = (UCHAR)devs.size();
  for (size_t i = 0; i < devs.size(); ++i) {
    auto& e = st->u.Discovery.Entry[i];
    e.nRule = devs[i].rule;
    e.chNoOfThisGroup = devs[i].group;
    e.ConfigMethod = 0x0188;
    Mac(e.chMacAddr, devs[i].last);
    memcpy(e.chDeviceName, devs[i].name.data(), devs[i].name.size());
    e.ulStringLen = (ULONG)devs[i].name.size();
  }
  return st;
}

std::string Name(const _DEVICE_ENTRY& d) { return WifiDirectName(d.chDeviceName, d.ulStringLen); }

// The map as text: "name(rule,linked)[member(rule) ...]" per element.
std::string Shape(const std::vector<_WIFI_DIRECT_TOPOPOGY>& map) {
  std::string out;
  for (const auto& e : map) {
    out += (out.empty() ? "" : " ") + Name(e.Device) + "(" + std::to_string(e.Device.nRule) +
           (e.Device.bConnectToMe ? ",linked" : "") + ")";
    EXPECT_EQ(e.Device.nNumOfSubMember, (int32_t)e.vecSubDeviceList.size());
    if (e.vecSubDeviceList.empty()) continue;
    out += "[";
    for (size_t i = 0; i < e.vecSubDeviceList.size(); ++i)
      out += (i ? " " : "") + Name(e.vecSubDeviceList[i]) + "(" + std::to_string(e.vecSubDeviceList[i].nRule) + ")";
    out += "]";
  }
  return out;
}

TEST(WiFiDirectTopology, GroupListsRebuildTheMapAndTakeTheOwnEntry) {
  struct Case {
    const char* what;
    std::vector<Dev> list;
    std::string shape;
    int32_t ownRule;
  } cases[] = {
      {"only the own device", {{"Me", 0, 1}}, "", 1},
      {"a client of X", {{"X", 1, 1}, {"Me", 0, 2}, {"Y", 2, 2}}, "X(1,linked)[Y(2)]", 2},
      {"the owner of A and B", {{"Me", 0, 1}, {"A", 1, 2}, {"B", 2, 2}}, "A(2,linked) B(2,linked)", 1},
  };
  for (const Case& c : cases) {
    std::vector<_WIFI_DIRECT_TOPOPOGY> map(1);  // an old element: a group list starts afresh
    _DEVICE_ENTRY me;
    me.ConfigMethod = 5;
    me.nRule = 2;
    int32_t members = 0;
    ASSERT_TRUE(WalkTopology(*GroupList(c.list), map, kOwnMac, me, members)) << c.what;
    EXPECT_EQ(Shape(map), c.shape) << c.what;
    EXPECT_EQ(members, (int32_t)c.list.size()) << c.what;
    EXPECT_EQ(me.nRule, c.ownRule) << c.what;
    EXPECT_EQ(Name(me), "Me") << c.what;
    EXPECT_EQ(me.ConfigMethod, 5) << c.what;  // kept: the group list carries none
  }
  EXPECT_EQ(FirstRingIndex(0), 0);
  EXPECT_EQ(FirstRingIndex(1), -2);
  EXPECT_EQ(FirstRingIndex(3), -1);
  EXPECT_EQ(FirstRingIndex(4), 0);
}

TEST(WiFiDirectTopology, DiscoveryUpdatesDevicesInPlaceAndCountsAGroupOfZeroAsOne) {
  std::vector<_WIFI_DIRECT_TOPOPOGY> map;
  _DEVICE_ENTRY me;
  int32_t members = 7;
  // S reports a group of 0: it is a lone device and T, after it, is not taken as its member.
  const std::vector<Dev> scan = {{"G", 1, 1, 3}, {"C1", 2, 2}, {"C2", 3, 2}, {"S", 4, 2, 0}, {"T", 5, 2, 1}};
  ASSERT_TRUE(WalkTopology(*Discovery(scan), map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "G(1)[C1(3) C2(3)] S(2) T(2)");
  // The same peers again keep their count; a renamed device is updated where it is.
  auto again = scan;
  again[3].name = "S2";
  ASSERT_TRUE(WalkTopology(*Discovery(again), map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "G(1)[C1(3) C2(3)] S2(2) T(2)");
  EXPECT_EQ(members, 7);  // a discovery never touches the own group
  EXPECT_EQ(me.nRule, 0);

  // The own group owner found by a scan stays linked with its members and address.
  map.clear();
  ASSERT_TRUE(WalkTopology(*GroupList({{"X", 1, 1}, {"Me", 0, 2}, {"Y", 2, 2}}), map, kOwnMac, me, members));
  ASSERT_TRUE(WalkTopology(*Discovery({{"X", 1, 1, 1}, {"Z", 9, 2}}), map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "X(1,linked)[Y(2)] Z(2)");
  EXPECT_EQ(map[0].Device.IpAddrs[3], 1);
  EXPECT_EQ(map[0].Device.ConfigMethod, 0x0188);  // what the group list lacks is taken

  // Other events change nothing.
  EXPECT_FALSE(WalkTopology(*Record(5), map, kOwnMac, me, members));
  EXPECT_EQ(map.size(), 2u);

  // A device the next list leaves out has gone out of reach, a group with its members; an
  // empty list leaves the own group only.  The own group stays until its group list says
  // otherwise.
  ASSERT_TRUE(WalkTopology(*Discovery({{"W", 8, 2}}), map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "X(1,linked)[Y(2)] W(2)");
  ASSERT_TRUE(WalkTopology(*Discovery({}), map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "X(1,linked)[Y(2)]");
  map.clear();
  ASSERT_TRUE(WalkTopology(*Discovery(scan), map, kOwnMac, me, members));
  ASSERT_TRUE(WalkTopology(*Discovery({{"T", 5, 2, 1}}), map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "T(2)");
}

TEST(WiFiDirectTopology, HostileCountsAndLengthsStayInsideTheRecord) {
  // A group list claiming 255 entries, each with a name length far past its field: 30
  // entries are read, names are cut to 32 bytes, and the owner's members end at the last.
  auto group = Record(6);
  group->u.Group.chNumOfMyGroup = 255;
  for (int i = 0; i < 30; ++i) {
    auto& e = group->u.Group.Entry[i];
    e.nRule = i == 0 ? 1 : 2;
    Mac(e.chMacAddr, (uint8_t)(i + 1));
    memset(e.chDeviceName, 'n', 32);
    e.ulStringLen = 0xFFFFFFFF;
  }
  std::vector<_WIFI_DIRECT_TOPOPOGY> map;
  _DEVICE_ENTRY me;
  int32_t members = 0;
  ASSERT_TRUE(WalkTopology(*group, map, kOwnMac, me, members));
  EXPECT_EQ(members, 30);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map[0].vecSubDeviceList.size(), 29u);
  EXPECT_EQ(map[0].Device.ulStringLen, 32u);
  EXPECT_EQ(map[0].vecSubDeviceList.back().ulStringLen, 32u);

  // A discovery list whose last counted entry claims a group of 200: no member past the
  // reported total is read, even though the record holds more entries.
  auto found = Discovery({{"A", 1, 2, 1}, {"G", 2, 1, 200}, {"past", 3, 2, 1}});
  found->u.Discovery.chTotalNumber = 2;
  map.clear();
  ASSERT_TRUE(WalkTopology(*found, map, kOwnMac, me, members));
  EXPECT_EQ(Shape(map), "A(2) G(1)");
  // A total of 255 is cut to the 32 entries of the record.
  auto many = Record(2);
  many->u.Discovery.chTotalNumber = 255;
  for (int i = 0; i < 32; ++i) {
    many->u.Discovery.Entry[i].chNoOfThisGroup = 1;
    Mac(many->u.Discovery.Entry[i].chMacAddr, (uint8_t)(i + 1));
  }
  map.clear();
  ASSERT_TRUE(WalkTopology(*many, map, kOwnMac, me, members));
  EXPECT_EQ(map.size(), 32u);
}

class WiFiDirectMap : public WiFiDirectTest {};

TEST_F(WiFiDirectMap, ScansOfTheSamePeersKeepTheirCountAndAResetEmptiesTheMap) {
  Begin();
  EnableAs("Desk");
  TFrameAdvancedWiFiDirect* p = Page();
  for (int scan = 0; scan < 2; ++scan) {
    p->OnScan(nullptr);
    Tick(5000);
    EXPECT_EQ(p->m_nVecTopologySize, 2) << scan;  // the phone and the printer
    EXPECT_EQ(p->m_nIndexInVecForDevice0, -1) << scan;
    EXPECT_EQ(p->lblDeviceNum->GetText(), "2 devices") << scan;
  }
  ASSERT_EQ(p->m_vecTopology.size(), 2u);
  EXPECT_EQ(Name(p->m_vecTopology[0].Device), "Phone");
  EXPECT_EQ(p->m_vecTopology[1].Device.nPrimaryDeviceType[0], 0);  // network order: category 1
  EXPECT_EQ(p->m_vecTopology[1].Device.nPrimaryDeviceType[1], 1);

  // Switched off and on, the map starts empty.
  p->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
  EXPECT_TRUE(p->m_vecTopology.empty());
  // While off, an event changes nothing.
  p->m_WiFiDirectStatus = *Discovery({{"A", 1, 2, 1}});
  p->UpdateTopologyData();
  EXPECT_TRUE(p->m_vecTopology.empty());
}

}  // namespace
