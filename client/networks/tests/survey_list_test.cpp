// The site survey's list logic on hand-built scan lists: the sort, the rows, the detail
// texts, and lists that a faulty library could hand over.
#include <gtest/gtest.h>

#include "SiteSurveyList.h"
#include "survey_fixture.h"

namespace {

// The last BSSID bytes of the entries of a list, in order.
std::vector<int> Ids(const std::vector<BYTE>& list) {
  std::vector<int> ids;
  // SurveyEntries hands back a pointer to each entry's start; byte 9 is the last of the six MAC
  // bytes that follow the 4-byte Length, and SurveyEntry puts SurveyNet::id there, so the ids name
  // the entries in their list order.
  for (const BYTE* e : SurveyEntries(list.data(), list.size())) ids.push_back(e[9]);
  return ids;
}

// The count is the list's first four bytes; memcpy reads it without assuming the buffer is
// aligned.
uint32_t Count(const std::vector<BYTE>& list) {
  uint32_t n;
  memcpy(&n, list.data(), 4);
  return n;
}

// Sorts the whole buffer in place, taking channels from the fixture's kHz mapping so that the
// channel order can be checked against known numbers.
void Sort(std::vector<BYTE>& list, int mode) { SurveySortList(list.data(), list.size(), mode, SurveyChannelOf); }

// An IE parser that returns 1 and leaves the IE_INFO as the caller passed it, for tests that only
// look at the fixed fields.
int NoParse(const NDIS_WLAN_BSSID_EX*, IE_INFO*) { return 1; }

}  // namespace

// Equal keys keep their list order; names differing only in case are equal; a frequency
// without a channel sorts before channel 1; the strongest signal comes first by raw Rssi.
TEST(SurveyListTest, SortIsStableInEveryOrder) {
  struct Case {
    const char* what;
    int mode;
    std::vector<SurveyNet> nets;
    std::vector<int> expected;
  };
  // Worked ssid case: "" (4) comes first, Alpha and alpha tie and keep list order (2, 3), alpha2
  // follows, then beta and Beta in list order (1, 5). The punctuation case puts letters between
  // 'Z' and '[', so '[', '^', '_' and '`' all sort after every letter. Channel: 0 kHz has channel
  // -1 and leads, then 1, 6, 11, 11, 36. Signal: -40, then the two -60 entries in list order, then
  // -105.
  const std::vector<Case> cases = {
      {"ssid", SurveySortSSID,
       {{"beta", 1}, {"Alpha", 2}, {"alpha", 3}, {"", 4}, {"Beta", 5}, {"alpha2", 6}},
       {4, 2, 3, 6, 1, 5}},
      {"ssid punctuation between the cases", SurveySortSSID,
       {{"_x", 1}, {"a", 2}, {"Z", 3}, {"[", 4}, {"`", 5}, {"^", 6}},
       {2, 3, 4, 6, 1, 5}},
      {"ssid bytes above ASCII", SurveySortSSID, {{"\xC3\xA9t\xC3\xA9", 1}, {"Zulu", 2}, {"zulu", 3}}, {2, 3, 1}},
      {"channel", SurveySortChannel,
       {{"a", 1, 2462000}, {"b", 2, 0}, {"c", 3, 2412000}, {"d", 4, 2462000}, {"e", 5, 5180000}, {"f", 6, 2437000}},
       {2, 3, 6, 1, 4, 5}},
      {"signal", SurveySortSignal,
       {{"a", 1, 2437000, -60}, {"b", 2, 2437000, -40}, {"c", 3, 2437000, -60}, {"d", 4, 2437000, -105}},
       {2, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<BYTE>> entries;
    for (const SurveyNet& n : c.nets) entries.push_back(SurveyEntry(n));
    // The default 65536-byte buffer leaves plenty of zero bytes after the entries, and the count
    // written must come back unchanged.
    std::vector<BYTE> list = SurveyList(entries);
    Sort(list, c.mode);
    EXPECT_EQ(Ids(list), c.expected);
    EXPECT_EQ(Count(list), c.nets.size());
  }
}

// Lists a faulty library could write: the walk stops at the first entry it cannot trust,
// the sort keeps only what it walked and writes back the number it copied, and more
// entries than any fixed table holds are all sorted.
TEST(SurveyListTest, HostileListsNeitherCrashNorOverRead) {
  // Named c, a, b with ids 3, 1, 2, so a name sort of these three gives ids 1, 2, 3.
  auto three = [] {
    return std::vector<std::vector<BYTE>>{SurveyEntry({"c", 3}), SurveyEntry({"a", 1}), SurveyEntry({"b", 2})};
  };
  {
    SCOPED_TRACE("length 0 in the middle");
    auto entries = three();
    std::vector<BYTE> zero = SurveyEntry({"z", 9});
    // Zeroes the Length field, so the walk stops at this third entry; of the four declared only
    // ids 3 and 1 are reached, and the sort must write 2 back.
    memset(zero.data(), 0, 4);
    entries.insert(entries.begin() + 2, zero);
    std::vector<BYTE> list = SurveyList(entries);
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
    Sort(list, SurveySortSSID);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(Count(list), 2u);
  }
  {
    SCOPED_TRACE("shorter than the fixed part");
    auto entries = three();
    // A Length below the fixed header makes the second entry untrustworthy, so only the first is
    // walked.
    const uint32_t shortLen = NDIS_WLAN_BSSID_EX_HEADER - 4;
    memcpy(entries[1].data(), &shortLen, 4);
    std::vector<BYTE> list = SurveyList(entries);
    EXPECT_EQ(Ids(list), (std::vector<int>{3}));
  }
  {
    SCOPED_TRACE("last entry reaches past the buffer");
    auto entries = three();
    const uint32_t huge = 0x7FFFFFFF;
    memcpy(entries[2].data(), &huge, 4);
    // The buffer ends exactly after the third entry, so its huge Length would reach past the end;
    // that entry is dropped.
    const size_t size = 4 + entries[0].size() + entries[1].size() + entries[2].size();
    std::vector<BYTE> list = SurveyList(entries, size);
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
    Sort(list, SurveySortChannel);
    EXPECT_EQ(Count(list), 2u);
  }
  {
    SCOPED_TRACE("count larger than the entries");
    // The declared 5000 is larger than what the buffer holds; the sort rewrites it to the 3
    // entries it actually found.
    std::vector<BYTE> list = SurveyList(three(), 65536, 5000);
    Sort(list, SurveySortSSID);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Count(list), 3u);
  }
  {
    SCOPED_TRACE("more than 256 entries");
    std::vector<std::vector<BYTE>> entries;
    // Rssi runs -90..-41 in cycles of 50, so there are many ties; ids wrap past 255, so order is
    // checked by Rssi only.
    for (int i = 0; i < 400; ++i) entries.push_back(SurveyEntry({"n", static_cast<BYTE>(i), 2437000, -90 + i % 50}));
    std::vector<BYTE> list = SurveyList(entries);
    Sort(list, SurveySortSignal);
    ASSERT_EQ(Count(list), 400u);
    const auto sorted = SurveyEntries(list.data(), list.size());
    ASSERT_EQ(sorted.size(), 400u);
    for (size_t i = 1; i < sorted.size(); ++i)
      EXPECT_GE(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(sorted[i - 1])->Rssi,
                reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(sorted[i])->Rssi);
  }
  {
    SCOPED_TRACE("tiny and empty buffers");
    // Three bytes cannot even hold the 4-byte count; the 0xFF fill shows that the sort writes
    // nothing.
    std::vector<BYTE> tiny(3, 0xFF);
    EXPECT_TRUE(SurveyEntries(tiny.data(), tiny.size()).empty());
    SurveySortList(tiny.data(), tiny.size(), SurveySortSSID, SurveyChannelOf);
    EXPECT_EQ(tiny, std::vector<BYTE>(3, 0xFF));
    std::vector<BYTE> empty = SurveyList({});
    Sort(empty, SurveySortSignal);
    EXPECT_EQ(Count(empty), 0u);
  }
  {
    SCOPED_TRACE("an SSID length beyond its field");
    std::vector<BYTE> e = SurveyEntry({"abc", 1});
    const uint32_t len = 5000;
    // Offset 12 is Ssid.SsidLength (after Length, MAC and two reserved bytes); both readers must
    // clamp 5000 to the 32-byte field.
    memcpy(e.data() + 12, &len, 4);
    EXPECT_EQ(SurveyEntrySsid(e.data()).size(), 32u);
    EXPECT_EQ(SurveyBuildItem(e.data(), SurveyChannelOf, NoParse).strSSID.size(), 32u);
  }
}

// Item fields and the pictures of each cell.
TEST(SurveyListTest, RowsTakeTheirPicturesFromTheItem) {
  struct Case {
    const char* what;
    SurveyNet net;
    IE_INFO ie;
    std::vector<int> images;  // columns 0..9
  };
  auto ie = [](ULONG auth, ULONG cipher, ULONG wps, ULONG n) {
    IE_INFO i;
    memset(&i, 0, sizeof i);
    i.dwAuthBits = auth;
    i.dwCipherBits = cipher;
    i.bWpsIE = wps;
    i.ie80211N.b80211n = n;
    return i;
  };
  // The expected numbers are per-column picture indices; X marks a column without a picture.
  const int X = SurveyIconNone;
  const std::vector<Case> cases = {
      {"open b/g", {"a", 1}, ie(0, 0, 0, 0), {11, X, 3, X, X, 5, 6, X, X, X}},
      {"g with an OFDM basic rate", {"a", 1, 2437000, -50, 3, 1, 0, {0x82, 0x8C}}, ie(0, 0, 0, 0),
       {11, X, 3, X, X, X, 6, X, X, X}},
      {"b only", {"a", 1, 2437000, -50, 1}, ie(0, 0, 0, 0), {11, X, 3, X, X, 5, X, X, X, X}},
      {"5 GHz n, WPA2", {"a", 1, 5180000, -50, 2}, ie(IE_AUTH_WPA2PSK, IE_CIPHER_AES, 0, 1),
       {11, X, 3, X, 4, X, X, 7, 8, X}},
      {"WEP by privacy only, ad hoc", {"a", 1, 2437000, -50, 3, 0, 1}, ie(0, 0, 0, 0),
       {11, X, 2, X, X, 5, 6, X, 8, X}},
      {"secured WPS", {"a", 1}, ie(IE_AUTH_WPA2PSK, IE_CIPHER_AES, 1, 0), {11, X, 3, X, X, 5, 6, X, 10, X}},
      {"open WPS", {"a", 1}, ie(0, 0, 1, 0), {11, X, 3, X, X, 5, 6, X, 10, X}},
      {"WAPI before WPS", {"a", 1}, ie(IE_AUTH_WAPIPSK, IE_CIPHER_SMS4, 1, 0), {11, X, 3, X, X, 5, 6, X, 9, X}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> e = SurveyEntry(c.net);
    const IE_INFO info = c.ie;
    _SITE_SURVEY_INFO_EX item = SurveyBuildItem(e.data(), SurveyChannelOf, [&](const NDIS_WLAN_BSSID_EX*, IE_INFO* out) {
      *out = info;
      return 1;
    });
    int images[SurveyColumnCount];
    SurveyRowImages(item, images);
    EXPECT_EQ(std::vector<int>(images, images + SurveyColumnCount), c.images);
    // Marking the item connected changes only column 0's expectation here.
    item.bConnected = 1;
    SurveyRowImages(item, images);
    EXPECT_EQ(images[0], SurveyIconConnected);
  }
  // WAPI types, channel text, signal modulo 101.
  const std::vector<BYTE> cert = SurveyEntry({"w", 1, 0, -105});
  _SITE_SURVEY_INFO_EX item = SurveyBuildItem(cert.data(), SurveyChannelOf, [](const NDIS_WLAN_BSSID_EX*, IE_INFO* out) {
    out->dwAuthBits = IE_AUTH_WAPICERT;
    return 1;
  });
  EXPECT_EQ(item.nWapiType, 2u);
  EXPECT_EQ(item.strChannel, "");
  EXPECT_EQ(item.nSignal, -4);
  EXPECT_EQ(SurveyBuildItem(SurveyEntry({"c", 1, 5745000, -60}).data(), SurveyChannelOf, NoParse).strChannel, "149");
  EXPECT_EQ(SurveySignalText(7), "    7%");
}

// The details of the selected network.
TEST(SurveyListTest, DetailTexts) {
  struct Auth {
    uint32_t bits, cckm, cipher;
    const char* text;
  };
  for (const Auth& a : {Auth{0, 0, 0, "Open"}, Auth{0, 0, 1, "Open/Shared"}, Auth{9, 0, 6, "WPA+WPA2"},
                        Auth{18, 1, 6, "WPA-PSK+WPA2-PSK+CCKM"}, Auth{24, 0, 4, ""}, Auth{128, 0, 8, "WAPI-CERT"},
                        Auth{3, 1, 1, "+CCKM/Shared"}})
    EXPECT_EQ(SurveyAuthText(a.bits, a.cckm, a.cipher), a.text) << a.bits;

  // From the table: cipher bit 1 reads WEP, 2 TKIP, 4 AES, 8 SMS; 0x10 adds nothing, so 0x14 reads
  // AES. Privacy yields WEP only when the cipher bits are 0, since 16 with privacy gives "".
  struct Enc {
    uint32_t cipher, privacy;
    const char* text;
  };
  for (const Enc& e : {Enc{0, 1, "WEP"}, Enc{0, 0, "NONE"}, Enc{6, 0, "TKIP+AES"}, Enc{15, 1, "WEP+TKIP+AES+SMS"},
                       Enc{8, 0, "SMS"}, Enc{16, 1, ""}, Enc{0x80000000u, 0, ""}, Enc{0x14, 0, "AES"}})
    EXPECT_EQ(SurveyEncryptionText(e.cipher, e.privacy), e.text) << e.cipher;

  // 9 (8|1) maps as 8 does and 18 (16|2) as 16 does, while 3 (1|2) and 6 (2|4) map to 0.
  struct Type {
    uint32_t bits, type;
  };
  for (const Type& t : {Type{4, 3}, Type{1, 1}, Type{2, 2}, Type{8, 4}, Type{9, 4}, Type{16, 5}, Type{32, 5},
                        Type{18, 5}, Type{64, 6}, Type{128, 7}, Type{0, 0}, Type{3, 0}, Type{6, 0}})
    EXPECT_EQ(SurveySecurityType(t.bits), t.type) << t.bits;

  // 16 characters stay, 17 are cut; a cut never splits a character.
  EXPECT_EQ(SurveyCutText("ABCDEFGHIJKLMNOP", 16, 15), "ABCDEFGHIJKLMNOP");
  // With 17 characters over the limit of 16, the first 15 are kept and ".." is appended.
  EXPECT_EQ(SurveyCutText("ABCDEFGHIJKLMNOPQ", 16, 15), "ABCDEFGHIJKLMNO..");
  EXPECT_EQ(SurveyCutText("ABCDEFGHIJKLMNOPQ", 16, 16), "ABCDEFGHIJKLMNOP..");
  // Each é takes two bytes, and the keep count of 2 gives two whole é (four bytes), so the count
  // is in characters, not bytes.
  EXPECT_EQ(SurveyCutText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8, 2),
            "\xC3\xA9\xC3\xA9..");
  const BYTE mac[6] = {0x00, 0x1C, 0xF0, 0xAB, 0x0D, 0x07};
  // Each byte becomes two uppercase hex digits, so 0x0D and 0x07 read 0D and 07.
  EXPECT_EQ(FormatMacDashes(mac), "00-1C-F0-AB-0D-07");
}
