// The information elements of a scan entry: built for a network of the scenario, and decoded.
#include <cstring>

#include "world.h"

namespace vosim {

std::vector<uint8_t> BuildIEs(const Network& n) {
  // The entry begins with twelve bytes of fixed fields (timestamp, beacon interval at offset 8,
  // capabilities at offset 10, little-endian), which ParseIEs skips exactly.
  std::vector<uint8_t> ie(12, 0);
  // Capability bit 0x0001 marks an access point's network and 0x0002 an ad hoc one, so a secured
  // network behind an access point gives 0x0011.
  uint16_t cap = n.adhoc ? 0x0002 : 0x0001;
  if (n.security != Security::Open) cap |= 0x0010;  // privacy
  ie[8] = 100;                                       // beacon interval 100 TU
  ie[10] = (uint8_t)cap;
  ie[11] = (uint8_t)(cap >> 8);
  auto add = [&](uint8_t id, const std::vector<uint8_t>& body) {
    ie.push_back(id);
    ie.push_back((uint8_t)body.size());
    ie.insert(ie.end(), body.begin(), body.end());
  };
  // A hidden network sends an empty SSID element instead of its name.
  if (n.hidden) add(0, {});
  else add(0, std::vector<uint8_t>(n.ssid.begin(), n.ssid.end()));
  if (n.channel <= 14) add(1, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24});
  else add(1, {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C});
  add(3, {(uint8_t)n.channel});
  auto suite = [](std::vector<uint8_t>& b, uint8_t a, uint8_t bb, uint8_t c, uint8_t t) {
    b.insert(b.end(), {a, bb, c, t});
  };
  // Writes the group suite, then the little-endian pairwise count and list. TKIPAES gives group
  // type 2 and pairwise types 2 then 4; AES gives group 4 and a single pairwise 4.
  auto ciphers = [&](std::vector<uint8_t>& b, uint8_t o1, uint8_t o2, uint8_t o3) {
    std::vector<uint8_t> list;
    if (n.cipher == Cipher::TKIP || n.cipher == Cipher::TKIPAES) suite(list, o1, o2, o3, 2);
    if (n.cipher == Cipher::AES || n.cipher == Cipher::TKIPAES) suite(list, o1, o2, o3, 4);
    suite(b, o1, o2, o3, n.cipher == Cipher::AES ? 4 : 2);  // group cipher
    b.push_back((uint8_t)(list.size() / 4));
    b.push_back(0);
    b.insert(b.end(), list.begin(), list.end());
  };
  bool rsn = n.security == Security::WPA2PSK || n.security == Security::WPA2 || n.security == Security::CCKM;
  bool wpa = n.security == Security::WPAPSK || n.security == Security::WPA;
  // The RSN body is version 1, the ciphers, one AKM suite and two zero capability bytes. WPA2PSK
  // uses AKM type 2, WPA2 type 1, and CCKM the 00-40-96 suite.
  if (rsn) {
    std::vector<uint8_t> b = {1, 0};
    ciphers(b, 0x00, 0x0F, 0xAC);
    b.insert(b.end(), {1, 0});
    if (n.security == Security::CCKM) suite(b, 0x00, 0x40, 0x96, 0);
    else suite(b, 0x00, 0x0F, 0xAC, n.security == Security::WPA2PSK ? 2 : 1);
    b.insert(b.end(), {0, 0});
    add(48, b);
  }
  if (wpa) {
    // The WPA form is a vendor element whose 00-50-F2 type 1 header precedes the RSN layout,
    // without capability bytes.
    std::vector<uint8_t> b = {0x00, 0x50, 0xF2, 0x01, 1, 0};
    ciphers(b, 0x00, 0x50, 0xF2);
    b.insert(b.end(), {1, 0});
    suite(b, 0x00, 0x50, 0xF2, n.security == Security::WPAPSK ? 2 : 1);
    add(221, b);
  }
  if (n.security == Security::WAPIPSK || n.security == Security::WAPICert) {
    // Version 1 and one AKM suite (type 2 for PSK, 1 for certificates) come first, then one
    // unicast and one group suite, then capability bytes.
    std::vector<uint8_t> b = {1, 0, 1, 0};
    suite(b, 0x00, 0x14, 0x72, n.security == Security::WAPIPSK ? 2 : 1);
    b.insert(b.end(), {1, 0});
    suite(b, 0x00, 0x14, 0x72, 1);
    suite(b, 0x00, 0x14, 0x72, 1);
    b.insert(b.end(), {0, 0});
    add(68, b);
  }
  if (n.n11) {
    std::vector<uint8_t> b(26, 0);
    b[0] = 0x6E;  // capabilities: 40 MHz, short GI
    b[1] = 0x01;
    b[3] = 0xFF;  // MCS 0-7
    add(45, b);
  }
  if (n.wps) {
    std::vector<uint8_t> b = {0x00, 0x50, 0xF2, 0x04};
    auto attr = [&](uint16_t type, const std::vector<uint8_t>& v) {
      b.push_back((uint8_t)(type >> 8)); b.push_back((uint8_t)type);
      b.push_back((uint8_t)(v.size() >> 8)); b.push_back((uint8_t)v.size());
      b.insert(b.end(), v.begin(), v.end());
    };
    attr(0x104A, {0x10});         // version
    attr(0x1044, {0x02});         // configured
    const uint16_t id = n.wpsDevPassId >= 0 ? (uint16_t)n.wpsDevPassId : n.wpsPbc ? 0x0004 : 0x0000;
    attr(0x1012, {(uint8_t)(id >> 8), (uint8_t)id});  // device password ID
    std::vector<uint8_t> uuid(16);
    // Derived from the BSSID, so each network keeps one UUID: byte i is bssid[i % 6] XOR 17i,
    // making byte 6 bssid[0] XOR 102.
    for (int i = 0; i < 16; ++i) uuid[i] = (uint8_t)(n.bssid[i % 6] ^ (i * 17));
    attr(0x1047, uuid);
    add(221, b);
  }
  return ie;
}

namespace {
// Expects the version at offset 0, which is why the WPA caller skips its four header bytes. Each
// stage stops when the body runs out, keeping bits already set, and a count larger than the body
// is cut at its end.
void ParseSuites(const uint8_t* p, size_t len, bool rsnForm, IE_INFO& out) {
  // version(2) group(4) pairwise count(2) list akm count(2) list
  size_t off = 2;
  auto cipherBit = [](uint8_t t) -> uint32_t {
    // Types 1 and 5 both count as WEP, and unknown types add no bit.
    switch (t) { case 1: case 5: return IE_CIPHER_WEP; case 2: return IE_CIPHER_TKIP; case 4: return IE_CIPHER_AES; }
    return 0;
  };
  if (off + 4 > len) return;
  out.dwCipherBits |= cipherBit(p[off + 3]);
  off += 4;
  if (off + 2 > len) return;
  size_t pc = p[off] | (p[off + 1] << 8);
  off += 2;
  for (size_t i = 0; i < pc && off + 4 <= len; ++i, off += 4) out.dwCipherBits |= cipherBit(p[off + 3]);
  if (off + 2 > len) return;
  size_t ac = p[off] | (p[off + 1] << 8);
  off += 2;
  for (size_t i = 0; i < ac && off + 4 <= len; ++i, off += 4) {
    // An AKM under the 00-40-96 prefix sets bCCKM instead of an auth bit.
    if (p[off] == 0x00 && p[off + 1] == 0x40 && p[off + 2] == 0x96) { out.bCCKM = 1; continue; }
    uint8_t t = p[off + 3];
    if (rsnForm) out.dwAuthBits |= t == 2 ? IE_AUTH_WPA2PSK : t == 1 ? IE_AUTH_WPA2 : 0;
    else out.dwAuthBits |= t == 2 ? IE_AUTH_WPAPSK : t == 1 ? IE_AUTH_WPA : 0;
  }
}
}  // namespace

// out is only ORed into and never cleared, so any bits it already held stay.
void ParseIEs(const uint8_t* ies, size_t length, IE_INFO& out) {
  // An entry shorter than the fixed fields yields no elements.
  size_t off = length >= 12 ? 12 : length;  // skip the fixed fields
  while (off + 2 <= length) {
    uint8_t id = ies[off], len = ies[off + 1];
    // One element running past the end stops the whole walk, and elements before it stay decoded.
    if (off + 2 + len > length) break;  // element runs past the entry: stop
    const uint8_t* p = ies + off + 2;
    if (id == 48) ParseSuites(p, len, true, out);
    else if (id == 45) out.ie80211N.b80211n = 1, out.ie80211N.b40MHz = len >= 1 && (p[0] & 0x02);
    else if (id == 68 && len >= 8) {
      // Bytes 2-3 hold the little-endian AKM count, whose suites start at byte 4. Every WAPI
      // element adds SMS4 regardless of its AKMs.
      size_t ac = p[2] | (p[3] << 8);
      for (size_t i = 0; i < ac && 4 + 4 * i + 4 <= len; ++i) {
        uint8_t t = p[4 + 4 * i + 3];
        out.dwAuthBits |= t == 2 ? IE_AUTH_WAPIPSK : IE_AUTH_WAPICERT;
      }
      out.dwCipherBits |= IE_CIPHER_SMS4;
    } else if (id == 221 && len >= 4 && p[0] == 0x00 && p[1] == 0x50 && p[2] == 0xF2) {
      if (p[3] == 1) ParseSuites(p + 4, len - 4, false, out);
      else if (p[3] == 4) {
        // chDevPassId reads Unknown until a password ID attribute replaces it.
        out.bWpsIE = 1;
        snprintf(out.chDevPassId, sizeof out.chDevPassId, "Unknown");
        size_t a = 4;
        while (a + 4 <= len) {
          // WPS attributes use a big-endian type and length, unlike the suite counts, and one that
          // overruns the element ends the attribute walk.
          uint16_t type = (uint16_t)(p[a] << 8 | p[a + 1]), alen = (uint16_t)(p[a + 2] << 8 | p[a + 3]);
          if (a + 4 + alen > len) break;
          const uint8_t* v = p + a + 4;
          if (type == 0x104A && alen >= 1) out.nWpsVersion = v[0];
          else if (type == 0x1044 && alen >= 1) out.nWpsConfigured = v[0];
          else if (type == 0x1012 && alen >= 2)
            WpsDevPassIdText((uint16_t)(v[0] << 8 | v[1]), out.chDevPassId, sizeof out.chDevPassId);
          else if (type == 0x1047 && alen == 16) {
            std::string h = HexEncode(v, 16);
            snprintf(out.chUUID, sizeof out.chUUID, "%s", h.c_str());
          }
          a += 4 + alen;
        }
      }
    }
    off += 2 + len;
  }
}

}  // namespace vosim
