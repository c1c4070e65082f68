// Record layouts, bit fields, the value maps and the ADVANCE_OID rule.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "RecordMaps.h"
#include "VoWLAPI.h"

// ---------------------------------------------------------------------------------------
// Every offset of the wire records (the header pins only some of them).
// ---------------------------------------------------------------------------------------
#define AT(type, field, off) static_assert(offsetof(type, field) == (off), #type "." #field)
// Each check fails the build, naming the type and field, when that field sits at any other byte
// offset, so a layout change is caught before any test runs.
AT(WLANPROFILE, bBssid, 0);
AT(WLANPROFILE, enumPreamType, 52);
AT(WLANPROFILE, lRtsThre, 56);
AT(WLANPROFILE, lFragThre, 60);
AT(WLANPROFILE, enumEncryStatus, 68);
AT(WLANPROFILE, lTxPower, 72);
AT(WLANPROFILE, WEPKey1Type, 140);
AT(WLANPROFILE, WEPKey2, 144);
AT(WLANPROFILE, WEPKey2Type, 208);
AT(WLANPROFILE, WEPKey3, 212);
AT(WLANPROFILE, WEPKey3Type, 276);
AT(WLANPROFILE, WEPKey4, 280);
AT(WLANPROFILE, enumPSMode, 352);
AT(WLANPROFILE, bACCam, 356);
AT(WLANPROFILE, bDisassociate, 364);
AT(WLANPROFILE, bUseDiagnostic, 368);
AT(WLANPROFILE, bSetAdvance, 376);
AT(WLANPROFILE, bSetOidFromProfilePageSetting, 380);
AT(WLANPROFILE, enumAuthenProtocol, 464);
AT(WLANPROFILE, enumTunnel, 468);
AT(WLANPROFILE, enumProvisioningTunnel, 472);
AT(WLANPROFILE, nSessionResumption, 476);
AT(WLANPROFILE, bClientCert, 480);
AT(WLANPROFILE, bServerCert, 488);
AT(WLANPROFILE, bPAC, 492);
AT(WLANPROFILE, bProvision, 496);
AT(WLANPROFILE, nServerNameRule, 760);
AT(WLANPROFILE, nPskKeyType, 1348);
AT(WLANPROFILE, bUseFragThre, 5320);
AT(WLANPROFILE, bUseRTSThre, 5324);
AT(WLANPROFILE, bCertManualSelect, 5464);
AT(WLANPROFILE, pad1, 5982);
AT(KX_BLOB_KEY, BlobData, 4);
AT(KX_802_11_TX_RATES, SupRate, 1);
AT(KX_802_11_STA_CONFIG, UseBGProtection, 8);
AT(KX_802_11_STA_CONFIG, HwRadioStatus, 20);
AT(KX_802_11_STA_CONFIG, SystemErrorBitmap, 28);
AT(WPS_CREDENTIAL, EncrType, 40);
AT(WPS_CREDENTIAL, KeyIndex, 44);
AT(ADVANCE_CONFIG_DATA, CCX2Control, 4);
AT(ADVANCE_CONFIG_DATA, CountryRegionABand, 12);
AT(ADVANCE_CONFIG_DATA, ShowAuthStatus, 16);
AT(ADVANCE_CONFIG_DATA, TransRate, 24);
AT(ADVANCE_CONFIG_DATA, TXBurst, 28);
AT(ADVANCE_CONFIG_DATA, EnableTcpWindowSize, 36);
// The phyMode members sit in consecutive bytes 4 through 10 inside the record, so every member up
// to SHORTGI takes exactly one byte.
AT(ADVANCE_OID, phyMode.TransmitNo, 4);
AT(ADVANCE_OID, phyMode.HtMode, 5);
AT(ADVANCE_OID, phyMode.ExtOffset, 6);
AT(ADVANCE_OID, phyMode.MCS, 7);
AT(ADVANCE_OID, phyMode.BW, 8);
AT(ADVANCE_OID, phyMode.STBC, 9);
AT(ADVANCE_OID, phyMode.SHORTGI, 10);
AT(ADVANCE_OID, bTXBurst, 16);
AT(ADVANCE_OID, CountryRegIndex11BG, 20);
AT(ADVANCE_OID, CountryRegIndex11A, 24);
AT(ADVANCE_OID, nTXRate, 32);
AT(ADAPTER_INFO, chDescription, 0);
#undef AT
// Profile[7] at 872 means a 4-byte head followed by 124-byte elements; 4 + 8 × 124 gives the 996
// checked as the whole size.
static_assert(sizeof(WPS_PROFILE) == 996 && offsetof(WPS_PROFILE, Profile[7]) == 4 + 124 * 7);

namespace {

// Which bits of the word a bit-field member occupies, found by setting it to all ones.
template <class U, class Set>
uint32_t BitsOf(Set set) {
  // Zeroing the overlapping word first means the only bits that can show afterwards are the ones
  // the lambda's store sets.
  U u;
  u.word = 0;
  set(u);
  return u.word;
}

// Bits lo..hi set, built in 64 bits so hi = 31 does not overflow the shift; for example Mask(8,
// 15) is 0xFFFF & ~0xFF = 0xFF00.
constexpr uint32_t Mask(int lo, int hi) { return static_cast<uint32_t>(((1ull << (hi + 1)) - 1) & ~((1ull << lo) - 1)); }

}  // namespace

TEST(RecordLayout, BitFieldPositions) {
  struct Case {
    const char* name;
    uint32_t bits;
    uint32_t expected;
  };
  // Each lambda stores the field's largest value, so the returned word is that field's full mask;
  // TuLimit = 1023 fills ten bits, giving Mask(16, 25).
  const Case cases[] = {
      {"CCX Enable", BitsOf<CCX2_CONTROL>([](auto& u) { u.Enable = 1; }), Mask(0, 0)},
      {"CCX RotateProfile", BitsOf<CCX2_CONTROL>([](auto& u) { u.RotateProfile = 1; }), Mask(7, 7)},
      {"CCX dBmToRoam", BitsOf<CCX2_CONTROL>([](auto& u) { u.dBmToRoam = 0xFF; }), Mask(8, 15)},
      {"CCX TuLimit", BitsOf<CCX2_CONTROL>([](auto& u) { u.TuLimit = 1023; }), Mask(16, 25)},
      {"CCX MFP", BitsOf<CCX2_CONTROL>([](auto& u) { u.MFP = 1; }), Mask(26, 26)},
      {"CCX VoiceRate", BitsOf<CCX2_CONTROL>([](auto& u) { u.VoiceRate = 1; }), Mask(28, 28)},
      {"TS PhyMode", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.PhyMode = 15; }), Mask(0, 3)},
      {"TS MCS", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.MCS = 127; }), Mask(4, 10)},
      {"TS BW", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.BW = 1; }), Mask(11, 11)},
      {"TS ShortGI", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.ShortGI = 1; }), Mask(12, 12)},
      {"TS STBC", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.STBC = 1; }), Mask(13, 13)},
      {"TS TRANSNO", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.TRANSNO = 3; }), Mask(14, 15)},
      {"TS HTMODE", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.HTMODE = 1; }), Mask(16, 16)},
      {"TS EXTCHA", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.EXTCHA = 3; }), Mask(17, 18)},
      {"TS LEGACYMODE", BitsOf<TRANSMIT_SETTING>([](auto& u) { u.LEGACYMODE = 3; }), Mask(19, 20)},
      {"SSO bUseSSO", BitsOf<PROF_SSO>([](auto& u) { u.bUseSSO = 1; }), Mask(0, 0)},
      {"SSO nLogon", BitsOf<PROF_SSO>([](auto& u) { u.nLogon = 1; }), Mask(2, 2)},
      {"SSO bEnablePersConn", BitsOf<PROF_SSO>([](auto& u) { u.bEnablePersConn = 1; }), Mask(3, 3)},
      {"SSO nSavePassword", BitsOf<PROF_SSO>([](auto& u) { u.nSavePassword = 3; }), Mask(4, 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bits, c.expected) << c.name;
}

// A profile as the library returned it: the client edits the fields it owns and passes
// every other byte back unchanged.
TEST(RecordLayout, EditingOwnedFieldsKeepsEveryOtherByte) {
  // A fixed seed gives the same random bytes on every run, so a failing byte offset can be
  // reproduced.
  std::mt19937 rng(7);
  std::vector<uint8_t> raw(sizeof(WLANPROFILE));
  for (auto& b : raw) b = static_cast<uint8_t>(rng());

  WLANPROFILE p;
  memcpy(&p, raw.data(), sizeof(p));
  // Copying out and assigning back puts the copy constructor and assignment on the path that the
  // byte check below covers.
  WLANPROFILE copy = p;  // the windows copy whole profiles
  p = copy;

  p.enumAuthenMode = AuthPageIdToStored(AUTH_PAGE_WPA2PSK);
  p.enumEncryStatus = EncryPageIdToStored(ENCRY_PAGE_AES);
  p.CCX2Control.dBmToRoam = 70;
  p.CCX2Control.MFP = 0;
  p.ssoInfo.nSavePassword = 2;
  p.nPskKeyLen = 8;

  std::vector<uint8_t> after(sizeof(WLANPROFILE));
  memcpy(after.data(), &p, sizeof(p));
  // Offsets follow from the layout checked above: the CCX word starts at 452, so dBmToRoam (bits
  // 8-15) is byte 453 and MFP (bit 26) is bit 2 of byte 455; this assumes little-endian bit-field
  // order.
  auto owned = [](size_t off) {
    return (off >= 64 && off < 72) ||   // enumAuthenMode, enumEncryStatus
           off == 453 || off == 455 ||  // the CCX word: dBmToRoam (bits 8-15), MFP (bit 26)
           off == 4672 ||               // the single-sign-on bits 4-5
           (off >= 1344 && off < 1348); // nPskKeyLen
  };
  for (size_t off = 0; off < raw.size(); ++off)
    if (!owned(off)) {
      // ASSERT stops at the first changed byte instead of reporting thousands of them.
      ASSERT_EQ(after[off], raw[off]) << "byte " << off;
    }
  EXPECT_EQ(after[453], 70);
  // MFP is bit 26 of the word, which is mask 0x04 in byte 455; the next check shows the other
  // seven bits of that byte are untouched.
  EXPECT_EQ(after[455] & 0x04, 0);
  EXPECT_EQ(after[455] & ~0x04, raw[455] & ~0x04);
  // nSavePassword = 2 in bits 4-5 is binary 10 shifted left by four, which gives 0x20.
  EXPECT_EQ(after[4672] & 0x30, 0x20);
  EXPECT_EQ(after[4672] & ~0x30, raw[4672] & ~0x30);
}

TEST(RecordMaps, AuthenticationPageIdsAndStoredValues) {
  struct Case {
    int page;
    ULONG stored;
    const char* key;
  };
  const Case cases[] = {
      {AUTH_PAGE_OPEN, 0, "STR_OPENSYSTEM"}, {AUTH_PAGE_SHARED, 1, "STR_SHARED"}, {AUTH_PAGE_WPA, 3, "STR_WPA"},
      {AUTH_PAGE_WPAPSK, 4, "STR_WPAPSK"},   {AUTH_PAGE_WPANONE, 5, "STR_WPANONE"}, {AUTH_PAGE_WPA2, 6, "STR_WPA2"},
      {AUTH_PAGE_WPA2PSK, 7, "STR_WPA2PSK"}, {AUTH_PAGE_WAPIPSK, 10, "STR_WAPIPSK"}, {AUTH_PAGE_WAPICERT, 11, "STR_WAPICA"},
      {AUTH_PAGE_CCKM, 13, "STR_CCKM"},      {AUTH_PAGE_14, 14, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AuthPageIdToStored(c.page), c.stored) << c.page;
    // With the 802.1X flag at 0 and encryption disabled, every stored value maps back to its page;
    // AUTH_PAGE_14 has no text key.
    EXPECT_EQ(AuthStoredToPageId(c.stored, 0, Ndis802_11EncryptionDisabled), c.page) << c.stored;
    if (c.key) EXPECT_STREQ(AuthPageTextKey(c.page), c.key);
    else EXPECT_EQ(AuthPageTextKey(c.page), nullptr);
  }
  // 802.1X with dynamic WEP is stored as open with b8021X set.
  EXPECT_EQ(AuthPageIdToStored(AUTH_PAGE_8021X), 0u);
  // The 802.1X page needs both the flag and WEP; dropping either one falls back to open.
  EXPECT_EQ(AuthStoredToPageId(0, 1, Ndis802_11WEPEnabled), AUTH_PAGE_8021X);
  EXPECT_EQ(AuthStoredToPageId(0, 1, Ndis802_11EncryptionDisabled), AUTH_PAGE_OPEN);
  EXPECT_EQ(AuthStoredToPageId(0, 0, Ndis802_11WEPEnabled), AUTH_PAGE_OPEN);
  // Values outside the map.
  for (ULONG stored : {2u, 8u, 9u, 12u, 15u, 0xFFFFFFFFu}) EXPECT_EQ(AuthStoredToPageId(stored, 0, 1), AUTH_PAGE_OPEN);
  // Page ids are not the stored numbers: page 13 is unknown and maps to 0, even though stored 13
  // is CCKM.
  for (int page : {2, 13, -1, 99}) EXPECT_EQ(AuthPageIdToStored(page), 0u) << page;
}

TEST(RecordMaps, Needs8021X) {
  struct Case {
    int page;
    ULONG encry;
    ULONG net;
    BOOL expected;
  };
  const Case cases[] = {
      {AUTH_PAGE_8021X, Ndis802_11WEPEnabled, 1, 1},        {AUTH_PAGE_8021X, Ndis802_11EncryptionDisabled, 1, 0},
      {AUTH_PAGE_WPA, Ndis802_11Encryption2Enabled, 1, 1},   {AUTH_PAGE_WPA, Ndis802_11Encryption2Enabled, 0, 0},
      {AUTH_PAGE_WPA2, Ndis802_11Encryption3Enabled, 1, 1},  {AUTH_PAGE_WPA2, Ndis802_11Encryption3Enabled, 0, 0},
      {AUTH_PAGE_CCKM, Ndis802_11Encryption3Enabled, 1, 1},  {AUTH_PAGE_WPA2PSK, Ndis802_11Encryption3Enabled, 1, 0},
      {AUTH_PAGE_OPEN, Ndis802_11WEPEnabled, 1, 0},          {AUTH_PAGE_WAPICERT, VOWL_ENCRY_SMS4, 1, 0},
  };
  // 802.1X depends on WEP, while WPA, WPA2 and CCKM depend on the third argument being 1; the PSK,
  // open and WAPI pages never need it in these cases.
  for (const Case& c : cases) EXPECT_EQ(AuthPageNeeds8021X(c.page, c.encry, c.net), c.expected) << c.page << "/" << c.net;
}

TEST(RecordMaps, EncryptionPageIdsAndStoredValues) {
  const struct {
    int page;
    ULONG stored;
    const char* key;
  } cases[] = {{0, 1, "STR_NONE"}, {1, 0, "STR_WEP"},  {2, 4, "STR_TKIP"},      {3, 6, "STR_AES"},
               {4, 9, "STR_SMS4"}, {5, 10, "STR_TKIP_MFP"}, {6, 11, "STR_AES_MFP"}};
  for (const auto& c : cases) {
    // The map swaps the first two entries: page 0 (none) is stored as 1 and page 1 (WEP) as 0.
    EXPECT_EQ(EncryPageIdToStored(c.page), c.stored);
    EXPECT_EQ(EncryStoredToPageId(c.stored), c.page);
    EXPECT_STREQ(EncryPageTextKey(c.page), c.key);
  }
  // Unknown pages store 1, the none value, and unknown stored values read back as the none page.
  for (int page : {-1, 7, 12}) EXPECT_EQ(EncryPageIdToStored(page), 1u);
  for (ULONG stored : {2u, 3u, 5u, 7u, 8u, 12u}) EXPECT_EQ(EncryStoredToPageId(stored), ENCRY_PAGE_NONE);
}

TEST(RecordMaps, ValueSets) {
  EXPECT_STREQ(ValueTextKey(PreambleValues(), 0), "STR_LONGPREAMBLE");
  EXPECT_STREQ(ValueTextKey(PreambleValues(), 2), "STR_AUTO");
  // A value missing from a set gives a null key; ValueIndex returns the value's position in the
  // set or -1, so 6 sits at index 2 of the PEAP inner set.
  EXPECT_EQ(ValueTextKey(PreambleValues(), 1), nullptr);
  EXPECT_STREQ(ValueTextKey(TxPowerValues(), 6), "STR_LOWEST");
  EXPECT_EQ(ValueIndex(TxPowerValues(), 7), -1);
  EXPECT_STREQ(ValueTextKey(EapMethodValues(), VOWL_EAP_LEAP), "STR_8021X_EAP_LEAP");
  EXPECT_EQ(ValueIndex(PeapInnerValues(), 6), 2);
  EXPECT_EQ(ValueIndex(PeapInnerValues(), 72), -1);
  EXPECT_STREQ(ValueTextKey(TtlsInnerValues(), 26), "STR_MS_CHAP_V2");
  EXPECT_STREQ(ValueTextKey(TtlsInnerValues(), 4), "STR_EAP_MD5");
  EXPECT_STREQ(ValueTextKey(PasswordModeValues(), 1), "STR_STAIC_PASSWORD");
  EXPECT_STREQ(ValueTextKey(PskTypeValues(), 0), "STR_PSK_HEXA");
  EXPECT_STREQ(ValueTextKey(IdModeValues(), 1), "STR_MACHINE_ID");
}

TEST(RecordMaps, WirelessModeAndBand) {
  const struct {
    int band;
    bool n;
    ULONG mode;
  } cases[] = {{BAND_24GHZ, false, 0}, {BAND_24GHZ, true, 9}, {BAND_5GHZ, false, 2},
               {BAND_5GHZ, true, 8},   {BAND_24GHZ5GHZ, false, 3}, {BAND_24GHZ5GHZ, true, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(WirelessModeFromBand(c.band, c.n), c.mode);
    // Both outputs start out wrong, so the checks prove the call writes them.
    int band = -1;
    bool n = !c.n;
    ASSERT_TRUE(BandFromWirelessMode(c.mode, &band, &n));
    EXPECT_EQ(band, c.band);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(IsHtWirelessMode(c.mode), c.n);
  }
  int band = 42;
  // Mode 7 has no band: the call fails, leaves band as it was, and accepts a null flag pointer.
  EXPECT_FALSE(BandFromWirelessMode(7, &band, nullptr));
  EXPECT_EQ(band, 42);
}

TEST(RecordMaps, HtModePacking) {
  const struct {
    int ht;
    ULONG htmode, legacy;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 2}, {3, 0, 3}};
  for (const auto& c : cases) {
    TRANSMIT_SETTING ts;
    // Starting from all ones shows which bits PackHtMode clears: only HTMODE (bit 16) and
    // LEGACYMODE (bits 19-20).
    ts.word = 0xFFFFFFFFu;  // other bits must stay
    PackHtMode(&ts, c.ht);
    EXPECT_EQ(ts.HTMODE, c.htmode) << c.ht;
    EXPECT_EQ(ts.LEGACYMODE, c.legacy) << c.ht;
    // ORing those three bits back must give all ones, so no other bit was cleared.
    EXPECT_EQ(ts.word | Mask(16, 16) | Mask(19, 20), 0xFFFFFFFFu);
    // HT values 2 and 3 travel in LEGACYMODE with HTMODE 0; values 0 and 1 travel in HTMODE.
    EXPECT_EQ(UnpackHtMode(ts), c.ht);
  }
}

TEST(RecordMaps, AdvanceOidRule) {
  struct Case {
    const char* name;
    ULONG legacy, htmode, bw;
    UCHAR expectHt, expectBw;
  };
  // HtMode takes LEGACYMODE when it is 2 or 3 and HTMODE otherwise; only legacy 2 forces BW to 0.
  const Case cases[] = {
      {"legacy 2 clears BW", 2, 0, 1, 2, 0},
      {"legacy 3 keeps BW", 3, 0, 1, 3, 1},
      {"HT mode 1, BW as stored", 0, 1, 1, 1, 1},
      {"HT mode 0, BW 0", 0, 0, 0, 0, 0},
      {"legacy 1 is not a legacy mode", 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ADVANCE_CONFIG_DATA cfg;
    memset(&cfg, 0, sizeof(cfg));
    cfg.BGProtection = 2;
    cfg.CCX2Control.word = 0xDEADBEEF;
    cfg.CountryRegion = 1;
    cfg.CountryRegionABand = 7;
    cfg.TransRate = 11;
    cfg.TXBurst = 1;
    cfg.WirelessMode = 9;
    TRANSMIT_SETTING& ts = cfg.TransmitSetting;
    ts.PhyMode = 9;
    ts.MCS = 33;
    ts.ShortGI = 1;
    ts.STBC = 1;
    ts.TRANSNO = 2;
    ts.EXTCHA = 3;
    ts.LEGACYMODE = c.legacy;
    ts.HTMODE = c.htmode;
    ts.BW = c.bw;

    // Every other output field comes from one input field: BGProtection, TXBurst, CountryRegion
    // for 11BG, CountryRegionABand for 11A, WirelessMode as KXphyMode and TransRate as nTXRate.
    ADVANCE_OID oid = BuildAdvanceOid(cfg);
    EXPECT_EQ(oid.phyMode.HtMode, c.expectHt) << c.name;
    EXPECT_EQ(oid.phyMode.BW, c.expectBw) << c.name;
    EXPECT_EQ(oid.phyMode.PhyMode, 9u);
    EXPECT_EQ(oid.phyMode.TransmitNo, 2);
    EXPECT_EQ(oid.phyMode.ExtOffset, 3);
    EXPECT_EQ(oid.phyMode.MCS, 33);
    EXPECT_EQ(oid.phyMode.STBC, 1);
    EXPECT_EQ(oid.phyMode.SHORTGI, 1);
    EXPECT_EQ(oid.phyMode.rsv, 0);
    EXPECT_EQ(oid.nBGProtection, 2u);
    EXPECT_EQ(oid.bTXBurst, 1);
    EXPECT_EQ(oid.CountryRegIndex11BG, 1u);
    EXPECT_EQ(oid.CountryRegIndex11A, 7u);
    EXPECT_EQ(oid.KXphyMode, 9u);
    EXPECT_EQ(oid.nTXRate, 11u);
  }
  ADVANCE_CONFIG_DATA cfg{};
  cfg.CountryRegion = 1;
  cfg.CountryRegionABand = 7;
  // The A-band region goes in the high byte: 7 << 8 | 1 = 0x0701.
  EXPECT_EQ(ProfileCountryRegion(cfg), 0x0701u);
}

TEST(RecordMaps, WpsPinBytes) {
  WPS_MODE m;
  memset(&m, 0, sizeof(m));
  // An all-zero PIN counts as length 0.
  EXPECT_EQ(WpsModePinLength(m), 0u);  // push button

  ASSERT_TRUE(SetWpsModePin(&m, "12345670"));
  EXPECT_EQ(memcmp(m.PIN, "12345670", 8), 0);
  EXPECT_EQ(WpsModePinLength(m), 8u);

  ASSERT_TRUE(SetWpsModePin(&m, "1234"));
  // A four-digit PIN is right-aligned in the eight bytes, with the first four filled with 0xFF.
  const uint8_t four[8] = {0xFF, 0xFF, 0xFF, 0xFF, '1', '2', '3', '4'};
  EXPECT_EQ(memcmp(m.PIN, four, 8), 0);
  EXPECT_EQ(WpsModePinLength(m), 4u);

  // Only four or eight digits are accepted; each refused input leaves the stored PIN exactly as it
  // was.
  for (const char* bad : {"", "123", "12345", "1234567", "123456789", "1234567a", "12 4"}) {
    EXPECT_FALSE(SetWpsModePin(&m, bad)) << bad;
    EXPECT_EQ(memcmp(m.PIN, four, 8), 0) << bad;
  }
  EXPECT_FALSE(SetWpsModePin(&m, nullptr));
  // A null PIN is refused without writing past the PIN bytes.
  EXPECT_EQ(m.Bssid[0], 0);  // nothing beyond the PIN was touched
}
