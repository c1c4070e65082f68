// Level-4 record dumps: exact lines, secrets hidden, lengths clamped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dump.h"
#include "RecordMaps.h"
#include "VoDebug.h"
#include "winapi_ext.h"

namespace {

// Each test starts with the dump level at 4 and every emitted line captured in lines_, so a test
// can compare the exact text or count matching lines.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dump functions read the level through this pointer on every call, so a test can change
    // level_ after SetUp (NothingBelowLevelFour sets 3) and the next dump sees it.
    VoDebug_BindLevel(&level_);
    VoDebug_SetSink(&Sink, this);
  }
  void TearDown() override {
    // The sink and level are unbound in the reverse order of SetUp, so no later dump writes into
    // this fixture after it is destroyed.
    VoDebug_SetSink(nullptr, nullptr);
    VoDebug_BindLevel(nullptr);
  }
  // Each line arrives with its own trailing newline, which is why Text can join the lines with no
  // separator and still match the expected strings.
  static void Sink(const char* line, void* ctx) { static_cast<DumpTest*>(ctx)->lines_.emplace_back(line); }
  std::string Text() const {
    std::string all;
    for (const auto& l : lines_) all += l;
    return all;
  }
  // Counts matching lines, not occurrences: a line holding the needle twice still adds one.
  size_t Count(const std::string& needle) const {
    size_t n = 0;
    for (const auto& l : lines_)
      if (l.find(needle) != std::string::npos) ++n;
    return n;
  }

  // 4 is the lowest level at which the dumps print anything.
  volatile int32_t level_ = 4;
  std::vector<std::string> lines_;
};

// SsidLength comes from strlen and no terminator is copied, so the dump must go by the length;
// callers pass texts that fit Ssid.
void SetSsid(NDIS_802_11_SSID& s, const char* text) {
  s.SsidLength = static_cast<ULONG>(strlen(text));
  memcpy(s.Ssid, text, s.SsidLength);
}

// The nested CCX2 dump's output for an all-zero record. It is an enter/leave block of its own with
// no extra indentation, reused inside the WLANPROFILE golden text.
const char kCcxZero[] =
    "[Stelvon] --> DumpCCX2Ctrl\n"
    "[Stelvon] struct CCX2_CONTROL:\n"
    "[Stelvon] \tEnable = 0\n"
    "[Stelvon] \tCCKMEnable = 0\n"
    "[Stelvon] \tRMEnable = 0\n"
    "[Stelvon] \tDCRMEnable = 0\n"
    "[Stelvon] \tCACEnable = 0\n"
    "[Stelvon] \tFastRoamEnable = 0\n"
    "[Stelvon] \tNetworkEAP = 0\n"
    "[Stelvon] \tRotateProfile = 0\n"
    "[Stelvon] \tdBmToRoam = 0\n"
    "[Stelvon] \tTuLimit = 0\n"
    "[Stelvon] \tMFP = 0\n"
    "[Stelvon] \tRFRoamEnable = 0\n"
    "[Stelvon] \tVoiceRate = 0\n"
    "[Stelvon] <-- DumpCCX2Ctrl\n";

}  // namespace

// At level 3 not even the "-->" header appears. DumpWPSMode is given nullptr and still emits
// nothing, because the level check alone decides here.
TEST_F(DumpTest, NothingBelowLevelFour) {
  level_ = 3;
  WLANPROFILE p{};
  WPS_PROFILE w{};
  ADVANCE_OID o{};
  DumpWlanProfile(&p);
  DumpWPSProfile(&w);
  DumpAdvanceOID(&o);
  DumpWPSMode(nullptr);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(DumpTest, AdvanceConfigAndOid) {
  ADVANCE_CONFIG_DATA cfg{};
  cfg.BGProtection = 1;
  cfg.CCX2Control.Enable = 1;
  cfg.CCX2Control.dBmToRoam = 70;
  cfg.CCX2Control.TuLimit = 1023;
  cfg.CCX2Control.VoiceRate = 1;
  cfg.CountryRegion = 1;
  cfg.CountryRegionABand = 7;
  cfg.TransmitSetting.PhyMode = 9;
  cfg.TransmitSetting.MCS = 33;
  cfg.TransmitSetting.BW = 1;
  cfg.TransmitSetting.TRANSNO = 2;
  cfg.TransmitSetting.LEGACYMODE = 2;
  cfg.TransRate = 5;
  cfg.TXBurst = 1;
  cfg.WirelessMode = 9;
  DumpAdvanceCfg(&cfg);
  // The CCX2 record is dumped as a nested enter/leave block between BGProtection and
  // CountryRegion, while TransmitSetting is printed inline with two tabs; the fields left unset
  // show as 0.
  EXPECT_EQ(Text(),
            "[Stelvon] --> DumpAdvanceCfg\n"
            "[Stelvon] struct ADVANCE_CONFIG_DATA:\n"
            "[Stelvon] \tBGProtection = 1\n"
            "[Stelvon] --> DumpCCX2Ctrl\n"
            "[Stelvon] struct CCX2_CONTROL:\n"
            "[Stelvon] \tEnable = 1\n"
            "[Stelvon] \tCCKMEnable = 0\n"
            "[Stelvon] \tRMEnable = 0\n"
            "[Stelvon] \tDCRMEnable = 0\n"
            "[Stelvon] \tCACEnable = 0\n"
            "[Stelvon] \tFastRoamEnable = 0\n"
            "[Stelvon] \tNetworkEAP = 0\n"
            "[Stelvon] \tRotateProfile = 0\n"
            "[Stelvon] \tdBmToRoam = 70\n"
            "[Stelvon] \tTuLimit = 1023\n"
            "[Stelvon] \tMFP = 0\n"
            "[Stelvon] \tRFRoamEnable = 0\n"
            "[Stelvon] \tVoiceRate = 1\n"
            "[Stelvon] <-- DumpCCX2Ctrl\n"
            "[Stelvon] \tCountryRegion = 1\n"
            "[Stelvon] \tCountryRegionABand = 7\n"
            "[Stelvon] \tShowAuthStatus = 0\n"
            "[Stelvon] \tTRANSMIT_SETTING TransmitSetting:\n"
            "[Stelvon] \t\tPhyMode = 9\n"
            "[Stelvon] \t\tMCS = 33\n"
            "[Stelvon] \t\tBW = 1\n"
            "[Stelvon] \t\tShortGI = 0\n"
            "[Stelvon] \t\tSTBC = 0\n"
            "[Stelvon] \t\tTRANSNO = 2\n"
            "[Stelvon] \t\tHTMODE = 0\n"
            "[Stelvon] \t\tEXTCHA = 0\n"
            "[Stelvon] \t\tLEGACYMODE = 2\n"
            "[Stelvon] \tTransRate = 5\n"
            "[Stelvon] \tTXBurst = 1\n"
            "[Stelvon] \tWirelessMode = 9\n"
            "[Stelvon] \tEnableTcpWindowSize = 0\n"
            "[Stelvon] <-- DumpAdvanceCfg\n");

  // Cleared so the next comparison sees only the OID dump.
  lines_.clear();
  // The expected values trace the OID fields back to cfg: TransmitNo 2 from TRANSNO, nBGProtection
  // 1 from BGProtection, CountryRegIndex11A 7 from CountryRegionABand, and nTXRate 5 from
  // TransRate.
  ADVANCE_OID oid = BuildAdvanceOid(cfg);
  DumpAdvanceOID(&oid);
  EXPECT_EQ(Text(),
            "[Stelvon] --> DumpAdvanceOID\n"
            "[Stelvon] struct ADVANCE_OID:\n"
            "[Stelvon] \tOID_SET_HT_PHYMODE phyMode:\n"
            "[Stelvon] \t\tPhyMode = 9\n"
            "[Stelvon] \t\tTransmitNo = 2\n"
            "[Stelvon] \t\tHtMode = 2\n"
            "[Stelvon] \t\tExtOffset = 0\n"
            "[Stelvon] \t\tMCS = 33\n"
            "[Stelvon] \t\tBW = 0\n"
            "[Stelvon] \t\tSTBC = 0\n"
            "[Stelvon] \t\tSHORTGI = 0\n"
            "[Stelvon] \tnBGProtection = 1\n"
            "[Stelvon] \tbTXBurst = 1\n"
            "[Stelvon] \tCountryRegIndex11BG = 1\n"
            "[Stelvon] \tCountryRegIndex11A = 7\n"
            "[Stelvon] \tKXphyMode = 9\n"
            "[Stelvon] \tnTXRate = 5\n"
            "[Stelvon] <-- DumpAdvanceOID\n");
}

TEST_F(DumpTest, WpsModeHidesThePin) {
  struct Case {
    const char* pin;  // null: push button
    const char* pinLine;
  };
  // The PIN line shows only the byte count: 8 for an eight-digit PIN, 4 for a four-digit one, and
  // 0 when no PIN was set.
  const Case cases[] = {{"49226874", "[Stelvon] \tPIN = <hidden, 8 bytes>\n"},
                        {"4922", "[Stelvon] \tPIN = <hidden, 4 bytes>\n"},
                        {nullptr, "[Stelvon] \tPIN = <hidden, 0 bytes>\n"}};
  for (const Case& c : cases) {
    lines_.clear();
    WPS_MODE m{};
    // The expected WpsMode line is the decimal value of whichever enumerator is chosen here.
    m.WpsMode = c.pin ? WPS_METHOD_PIN : WPS_METHOD_PBC;
    if (c.pin) {
      // ASSERT rather than EXPECT: if the PIN is refused, the rest of the comparison would be
      // meaningless, so the test stops.
      ASSERT_TRUE(SetWpsModePin(&m, c.pin));
    }
    SetSsid(m.WpsSSID, "HomeNet");
    // Printed as upper-case hex pairs joined by colons, for example 0x0c becomes "0C".
    const UCHAR bssid[6] = {0x00, 0x0c, 0x43, 0xab, 0xcd, 0xef};
    memcpy(m.Bssid, bssid, 6);
    m.Channel = 11;
    m.ConfigMode = 1;
    DumpWPSMode(&m);
    EXPECT_EQ(Text(), std::string("[Stelvon] --> DumpWPSMode\n"
                                  "[Stelvon] struct WPS_MODE:\n"
                                  "[Stelvon] \tWpsMode = ") +
                          (c.pin ? "268435456" : "536870912") + "\n" + c.pinLine +
                          "[Stelvon] \tWpsSSID = HomeNet\n"
                          "[Stelvon] \tBssid = 00:0C:43:AB:CD:EF\n"
                          "[Stelvon] \tChannel = 11\n"
                          "[Stelvon] \tConfigMode = 1\n"
                          "[Stelvon] <-- DumpWPSMode\n");
    // The digits must appear on no line at all, not just be absent from the PIN line; this is
    // checked only when a PIN was set.
    if (c.pin) {
      EXPECT_EQ(Text().find(c.pin), std::string::npos);
    }
  }
}

TEST_F(DumpTest, WpsProfileHidesKeysAndClampsCounts) {
  WPS_PROFILE w{};
  // Only the first ProfileCnt entries are dumped, each as its own DumpOneWPSProfile block.
  w.ProfileCnt = 2;
  SetSsid(w.Profile[0].SSID, "Office");
  w.Profile[0].AuthType = 32;
  w.Profile[0].EncrType = 8;
  w.Profile[0].KeyIndex = 1;
  // The key is shown only as "<hidden, 12 bytes>", taken from KeyLength.
  w.Profile[0].KeyLength = 12;
  memcpy(w.Profile[0].Key, "passphrase12", 12);
  const UCHAR mac[6] = {1, 2, 3, 4, 5, 6};
  memcpy(w.Profile[0].MacAddr, mac, 6);
  // With KeyLength 0 this entry gets no Key line at all, as the expected text shows, while its
  // MacAddr still prints as zeros.
  SetSsid(w.Profile[1].SSID, "Open");
  w.Profile[1].AuthType = 1;
  w.Profile[1].EncrType = 1;
  DumpWPSProfile(&w);
  EXPECT_EQ(Text(),
            "[Stelvon] --> DumpWPSProfile\n"
            "[Stelvon] struct WPS_PROFILE:\n"
            "[Stelvon] \tProfileCnt = 2\n"
            "[Stelvon] \tstruct WPS_CREDENTIAL:\n"
            "[Stelvon] \t\tProfile[0]:\n"
            "[Stelvon] --> DumpOneWPSProfile\n"
            "[Stelvon] struct WPS_CREDENTIAL:\n"
            "[Stelvon] \tSSID = Office\n"
            "[Stelvon] \tAuthType = 32\n"
            "[Stelvon] \tEncrType = 8\n"
            "[Stelvon] \tKeyIndex = 1\n"
            "[Stelvon] \tKeyLength = 12\n"
            "[Stelvon] \tKey = <hidden, 12 bytes>\n"
            "[Stelvon] \tMacAddr = 01:02:03:04:05:06\n"
            "[Stelvon] <-- DumpOneWPSProfile\n"
            "[Stelvon] \t\tProfile[1]:\n"
            "[Stelvon] --> DumpOneWPSProfile\n"
            "[Stelvon] struct WPS_CREDENTIAL:\n"
            "[Stelvon] \tSSID = Open\n"
            "[Stelvon] \tAuthType = 1\n"
            "[Stelvon] \tEncrType = 1\n"
            "[Stelvon] \tKeyIndex = 0\n"
            "[Stelvon] \tKeyLength = 0\n"
            "[Stelvon] \tMacAddr = 00:00:00:00:00:00\n"
            "[Stelvon] <-- DumpOneWPSProfile\n"
            "[Stelvon] <-- DumpWPSProfile\n");

  // Counts and lengths from the library beyond the record's room.
  lines_.clear();
  // Left uninitialised on purpose and then filled with 'A', so no text has a terminator and every
  // length field holds a large value.
  WPS_PROFILE big;
  memset(&big, 'A', sizeof(big));
  // Far beyond the entries the record holds; the expected count of 8 blocks shows the dump stops
  // at 8.
  big.ProfileCnt = 0x7FFFFFFF;
  // Each entry's key length is set past its room; every Key line must report 64 bytes, and each
  // SSID is clamped to 32 characters even though its length field is all 'A' bytes.
  for (auto& c : big.Profile) c.KeyLength = 1000;
  DumpWPSProfile(&big);
  EXPECT_EQ(Count("<-- DumpOneWPSProfile"), 8u);
  EXPECT_EQ(Count("\tKey = <hidden, 64 bytes>"), 8u);
  EXPECT_EQ(Count("\tSSID = " + std::string(32, 'A') + "\n"), 8u);

  lines_.clear();
  // With a zero count the dump still prints 5 lines: the enter line, the struct header,
  // ProfileCnt, the WPS_CREDENTIAL header and the leave line.
  WPS_PROFILE none{};
  DumpWPSProfile(&none);
  EXPECT_EQ(lines_.size(), 5u);
}

// The whole profile dump, line by line.
TEST_F(DumpTest, WlanProfileGolden) {
  // Value-initialised, so every field not set below dumps as 0 or as an empty text.
  WLANPROFILE p{};
  p.bBssid = 1;
  SetSsid(p.SSID, "Cafe");
  const UCHAR bssid[6] = {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5};
  memcpy(p.BSSID, bssid, 6);
  p.enumNetworkType = 1;
  p.enumPreamType = 2;
  p.lRtsThre = 2347;
  p.lFragThre = 2346;
  p.enumAuthenMode = 0;
  p.enumEncryStatus = 0;
  // The hidden length follows the text's length (10 here); the empty WEPKey3 and WEPKey4 report 0
  // bytes.
  strcpy(p.WEPKey1, "0123456789");
  p.WEPKey2Type = 1;
  strcpy(p.WEPKey2, "abcde");
  p.wepDefaultKey = 1;
  p.lFreq = 2437000;
  // reserved372 appears nowhere in the expected text: this field is not dumped.
  p.reserved372 = 0x55;
  // aryRates prints as eight hex bytes joined by colons, so 0x82 and 0x6c become "82" and "6C"
  // with zeros between.
  p.aryRates[0] = 0x82;
  p.aryRates[7] = 0x6c;
  // Two SupRate lines follow because SupRateLen is 2.
  p.arySupDesRates.SupRateLen = 2;
  p.arySupDesRates.SupRate[0] = 2;
  p.arySupDesRates.SupRate[1] = 4;
  p.configSta.AdhocMode = 3;
  // Reserved is not dumped either; configSta shows only the seven fields listed in the expected
  // text.
  p.configSta.Reserved = 99;
  p.configSta.SystemErrorBitmap = 5;
  p.b8021X = 1;
  p.enumTunnel = 26;
  p.enumProvisioningTunnel = 26;
  strcpy(p.chPACfilepath, "C:\\pac");
  strcpy(p.chID, "alice");
  strcpy(p.chPassword, "s3cret");
  strcpy(p.chServerName, "radius");
  // A zero key length gives "chPskKey = <hidden, 0 bytes>".
  p.nPskKeyLen = 0;
  p.nPskKeyType = 1;
  // BlobData prints with a 0x prefix and no zero padding, so 0x01 shows as "0x1".
  p.CA_cert.BlobLength = 2;
  p.CA_cert.BlobData[0] = 0xAB;
  p.CA_cert.BlobData[1] = 0x01;
  // This entry is printed under the user_cert heading, with two tabs, before
  // dwLenEapFastConfigBlob.
  p.pEapFastConfigBlob[0] = 0x10;
  p.dwLenEapFastConfigBlob = 1;
  p.ssoInfo.bUseSSO = 1;
  p.ssoInfo.nLogon = 1;
  // nSavePassword is not dumped; ssoInfo shows only bUseSSO, bAllowMachine and nLogon.
  p.ssoInfo.nSavePassword = 2;
  strcpy(p.chASCertPath, "as.cer");
  strcpy(p.chPin, "12345670");
  strcpy(p.strProfileName, "PROF001");
  p.nProfileID = 1;
  p.bCacheUserInfo = 1;
  p.bCertManualSelect = 1;  // after bCacheUserInfo: not dumped

  DumpWlanProfile(&p);
  const std::string expected =
      "[Stelvon] --> DumpWlanProfile\n"
      "[Stelvon] struct WLANPROFILE:\n"
      "[Stelvon] \tbBssid = 1\n"
      "[Stelvon] \tSSID = Cafe\n"
      "[Stelvon] \tBSSID = A0:B1:C2:D3:E4:F5\n"
      "[Stelvon] \tenumNetworkType = 1\n"
      "[Stelvon] \tenumPreamType = 2\n"
      "[Stelvon] \tlRtsThre = 2347\n"
      "[Stelvon] \tlFragThre = 2346\n"
      "[Stelvon] \tenumAuthenMode = 0\n"
      "[Stelvon] \tenumEncryStatus = 0\n"
      "[Stelvon] \tlTxPower = 0\n"
      "[Stelvon] \tWEPKey1 = <hidden, 10 bytes>\n"
      "[Stelvon] \tWEPKey1Type = 0\n"
      "[Stelvon] \tWEPKey2 = <hidden, 5 bytes>\n"
      "[Stelvon] \tWEPKey2Type = 1\n"
      "[Stelvon] \tWEPKey3 = <hidden, 0 bytes>\n"
      "[Stelvon] \tWEPKey3Type = 0\n"
      "[Stelvon] \tWEPKey4 = <hidden, 0 bytes>\n"
      "[Stelvon] \tWEPKey4Type = 0\n"
      "[Stelvon] \twepDefaultKey = 1\n"
      "[Stelvon] \tenumPSMode = 0\n"
      "[Stelvon] \tbACCam = 0\n"
      "[Stelvon] \tlFreq = 2437000\n"
      "[Stelvon] \tbDisassociate = 0\n"
      "[Stelvon] \tbUseDiagnostic = 0\n"
      "[Stelvon] \tbSetAdvance = 0\n"
      "[Stelvon] \tbSetOidFromProfilePageSetting = 0\n"
      "[Stelvon] \taryRates = 82:00:00:00:00:00:00:6C\n"
      "[Stelvon] \tKX_802_11_TX_RATES arySupDesRates:\n"
      "[Stelvon] \t\tSupRateLen = 2\n"
      "[Stelvon] \t\tSupRate[0] = 2\n"
      "[Stelvon] \t\tSupRate[1] = 4\n"
      "[Stelvon] \tKX_802_11_STA_CONFIG configSta:\n"
      "[Stelvon] \t\tEnableTxBurst = 0\n"
      "[Stelvon] \t\tEnableTurboRate = 0\n"
      "[Stelvon] \t\tUseBGProtection = 0\n"
      "[Stelvon] \t\tUseShortSlotTime = 0\n"
      "[Stelvon] \t\tAdhocMode = 3\n"
      "[Stelvon] \t\tHwRadioStatus = 0\n"
      "[Stelvon] \t\tSystemErrorBitmap = 5\n" +
      std::string(kCcxZero) +
      "[Stelvon] \tnCountryRegion = 0\n"
      "[Stelvon] \tb8021X = 1\n"
      "[Stelvon] \tenumAuthenProtocol = 0\n"
      "[Stelvon] \tenumTunnel = 26\n"
      "[Stelvon] \tenumProvisioningTunnel = 26\n"
      "[Stelvon] \tnSessionResumption = 0\n"
      "[Stelvon] \tbClientCert = 0\n"
      "[Stelvon] \tbClientCertInSmartCard = 0\n"
      "[Stelvon] \tbServerCert = 0\n"
      "[Stelvon] \tbPAC = 0\n"
      "[Stelvon] \tbProvision = 0\n"
      "[Stelvon] \tchPACfilepath = C:\\pac\n"
      "[Stelvon] \tbIntermediateCert = 0\n"
      "[Stelvon] \tnServerNameRule = 0\n"
      "[Stelvon] \tchID = alice\n"
      "[Stelvon] \tchPassword = <hidden, 6 bytes>\n"
      "[Stelvon] \tchServerName = radius\n"
      "[Stelvon] \tchDomainName = \n"
      "[Stelvon] \tchPskKey = <hidden, 0 bytes>\n"
      "[Stelvon] \tnIDModeIndex = 0\n"
      "[Stelvon] \tnPskKeyLen = 0\n"
      "[Stelvon] \tnPskKeyType = 1\n"
      "[Stelvon] \tnPasswordMode = 0\n"
      "[Stelvon] \tKX_BLOB_KEY CA_cert:\n"
      "[Stelvon] \t\tBlobLength = 2\n"
      "[Stelvon] \t\tBlobData[0] = 0xAB\n"
      "[Stelvon] \t\tBlobData[1] = 0x1\n"
      "[Stelvon] \tKX_BLOB_KEY user_cert:\n"
      "[Stelvon] \t\tBlobLength = 0\n"
      "[Stelvon] \t\tpEapFastConfigBlob[0] = 0x10\n"
      "[Stelvon] \tdwLenEapFastConfigBlob = 1\n"
      "[Stelvon] \tPROF_SSO ssoInfo:\n"
      "[Stelvon] \t\tbUseSSO = 1\n"
      "[Stelvon] \t\tbAllowMachine = 0\n"
      "[Stelvon] \t\tnLogon = 1\n"
      "[Stelvon] \tchUserCertPath = \n"
      "[Stelvon] \tchASCertPath= as.cer\n"
      "[Stelvon] \tchPin = <hidden, 8 bytes>\n"
      "[Stelvon] \tbIsWPS = 0\n"
      "[Stelvon] \tbUseFragThre = 0\n"
      "[Stelvon] \tbUseRTSThre = 0\n"
      "[Stelvon] \tstrProfileName= PROF001\n"
      "[Stelvon] \tnProfileID = 1\n"
      "[Stelvon] \tbCacheUserInfo = 1\n"
      "[Stelvon] <-- DumpWlanProfile\n";
  EXPECT_EQ(Text(), expected);
}

// Secrets never reach the log, whatever the lengths say; lengths and unterminated texts
// stay within their fields.
TEST_F(DumpTest, WlanProfileSecretsAndHostileLengths) {
  // Not value-initialised; the memset below sets every byte, including all length fields, to 'Z'.
  WLANPROFILE p;
  memset(&p, 'Z', sizeof(p));  // no terminator anywhere
  // Every secret field is filled with '~', a byte found in no other field, so any '~' in the
  // output means secret bytes leaked.
  memset(p.WEPKey1, '~', sizeof(p.WEPKey1));
  memset(p.WEPKey2, '~', sizeof(p.WEPKey2));
  memset(p.WEPKey3, '~', sizeof(p.WEPKey3));
  memset(p.WEPKey4, '~', sizeof(p.WEPKey4));
  memset(p.chPassword, '~', sizeof(p.chPassword));
  memset(p.chPskKey, '~', sizeof(p.chPskKey));
  memset(p.chPin, '~', sizeof(p.chPin));
  // The SSID must still print exactly 32 'Z' characters.
  p.SSID.SsidLength = 0xFFFFFFFF;
  // The dump stops at 27 SupRate lines whatever the length field says.
  p.arySupDesRates.SupRateLen = 255;
  // The top bit set: the BlobLength line prints it signed, as -2147483648, while its data lines
  // are clamped like user_cert's 153, to 152 each.
  p.CA_cert.BlobLength = 0x80000000u;
  p.user_cert.BlobLength = 153;
  // Clamped to 3000 pEapFastConfigBlob lines.
  p.dwLenEapFastConfigBlob = 0xFFFFFFFF;
  // The key length field has no effect on the hidden line: chPskKey still reports its field's 64
  // bytes.
  p.nPskKeyLen = 4096;

  DumpWlanProfile(&p);
  // The failing line is streamed into the message so a leak shows where it happened.
  for (const auto& l : lines_) EXPECT_EQ(l.find('~'), std::string::npos) << l;
  EXPECT_EQ(Count("WEPKey1 = <hidden, 64 bytes>"), 1u);
  EXPECT_EQ(Count("chPassword = <hidden, 128 bytes>"), 1u);
  EXPECT_EQ(Count("chPskKey = <hidden, 64 bytes>"), 1u);
  EXPECT_EQ(Count("chPin = <hidden, 128 bytes>"), 1u);
  EXPECT_EQ(Count("\tSSID = " + std::string(32, 'Z') + "\n"), 1u);
  // Unterminated texts print exactly their field's size: 128 for chID, 256 for chUserCertPath and
  // 128 for strProfileName.
  EXPECT_EQ(Count("\tchID = " + std::string(128, 'Z') + "\n"), 1u);
  EXPECT_EQ(Count("\tchUserCertPath = " + std::string(256, 'Z') + "\n"), 1u);
  EXPECT_EQ(Count("\tstrProfileName= " + std::string(128, 'Z') + "\n"), 1u);
  EXPECT_EQ(Count("\t\tSupRate["), 27u);
  EXPECT_EQ(Count("\t\tBlobData["), 152u * 2);
  EXPECT_EQ(Count("pEapFastConfigBlob["), 3000u);
  EXPECT_EQ(Count("\t\tBlobLength = -2147483648\n"), 1u);
}
