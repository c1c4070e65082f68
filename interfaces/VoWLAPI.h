// VoWLAPI: the client driver library.  The records that cross its boundary, its constants,
// and the signature of every export.
//
// Naming: the function-pointer type of export X is PFN_X; VOWL_EXPORTS(X) lists every
// export as X(result, name, (parameters)) so that a wrapper can declare and bind one
// pointer per export, and the library can check its definitions.  The declarations at the
// end (extern "C") are the library's own.
//
// Calling conventions disappear on x86-64: "by value" means the record is passed whole as
// a C struct, every other record goes by address.  Results are 32-bit integers;
// VOWL_ERROR_SUCCESS (1) is success, -10 a buffer that is too small, yes/no queries give
// non-zero for yes.  Texts are zero-terminated 8-bit strings in caller buffers.
#pragma once

#include "VoRecords.h"

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------
// Profile record and its members
// ---------------------------------------------------------------------------------------
typedef struct _KX_BLOB_KEY {
  // The number of bytes of BlobData in use. Each blob is 4 + 152 = 156 bytes, so the two blobs in
  // WLANPROFILE fill 1356..1511 and 1512..1667.
  ULONG BlobLength;     // 0..152
  UCHAR BlobData[152];
} KX_BLOB_KEY;
VO_CHECK_SIZE(KX_BLOB_KEY, 156);

typedef struct _KX_802_11_TX_RATES {
  // The count of rates used in SupRate. The record is 1 + 27 = 28 bytes and fills WLANPROFILE's
  // 392..419, up to configSta.
  UCHAR SupRateLen;
  UCHAR SupRate[27];
} KX_802_11_TX_RATES;
VO_CHECK_SIZE(KX_802_11_TX_RATES, 28);

// Eight 32-bit words, 32 bytes in all. Each field's offset is four times its place, so AdhocMode,
// the fifth field, sits at 16 as checked below.
typedef struct _KX_802_11_STA_CONFIG {
  ULONG EnableTxBurst;
  ULONG EnableTurboRate;
  ULONG UseBGProtection;
  ULONG UseShortSlotTime;
  ULONG AdhocMode;         // offset 16
  ULONG HwRadioStatus;     // 0 = hardware radio off
  ULONG Reserved;
  ULONG SystemErrorBitmap;
} KX_802_11_STA_CONFIG;
VO_CHECK_SIZE(KX_802_11_STA_CONFIG, 32);
VO_CHECK_OFFSET(KX_802_11_STA_CONFIG, AdhocMode, 16);

#pragma pack(pop)

// CCX settings, one 32-bit word (bit 0 first).
typedef union _CCX2_CONTROL {
  // The struct and word overlay one ULONG, so the settings cross the library boundary as a single
  // value. For example, Enable plus NetworkEAP gives a word of 1 | 64 = 0x41.
  struct {
    ULONG Enable : 1;          // 0
    ULONG CCKMEnable : 1;      // 1
    ULONG RMEnable : 1;        // 2
    ULONG DCRMEnable : 1;      // 3
    ULONG CACEnable : 1;       // 4
    ULONG FastRoamEnable : 1;  // 5
    ULONG NetworkEAP : 1;      // 6
    ULONG RotateProfile : 1;   // 7
    // Occupies bits 8-15, so a value of 70 adds 70 << 8 = 0x4600 to the word. A value above 255 is
    // reduced modulo 256 on assignment.
    ULONG dBmToRoam : 8;       // 8-15
    // Ten bits, holding 0..1023; a larger assignment keeps only the low ten bits.
    ULONG TuLimit : 10;        // 16-25
    ULONG MFP : 1;             // 26
    ULONG RFRoamEnable : 1;    // 27
    ULONG VoiceRate : 1;       // 28
    ULONG rsv : 3;             // 29-31
  };
  ULONG word;
} CCX2_CONTROL;
// Confirms that the fields, 29 named bits plus 3 reserved bits, pack into one 4-byte word.
VO_CHECK_SIZE(CCX2_CONTROL, 4);

// Single-sign-on bits of a profile.
typedef union _PROF_SSO {
  // Uses the same overlay as CCX2_CONTROL; the profile stores it as the 32-bit ssoInfo at 4672.
  struct {
    ULONG bUseSSO : 1;          // 0
    ULONG bAllowMachine : 1;    // 1
    ULONG nLogon : 1;           // 2: 0 pre-logon, 1 post-logon
    ULONG bEnablePersConn : 1;  // 3
    // Two bits, so values 0..3 in word bits 4-5; for example, 2 contributes 0x20.
    ULONG nSavePassword : 2;    // 4-5
    ULONG rsv : 26;
  };
  ULONG word;
} PROF_SSO;
VO_CHECK_SIZE(PROF_SSO, 4);

#pragma pack(push, 1)

// The stored connection profile (5984 bytes).  Fields the client never sets are carried
// through unchanged.
typedef struct _WLANPROFILE {
  // BOOL is 32 bits here, so every BOOL field takes four bytes of the record, as the checked
  // offsets show.
  BOOL bBssid;                          // 0
  // The 36-byte SSID occupies 4..39. BSSID takes 40..45 and pad0 fills 46..47, so enumNetworkType
  // starts at 48.
  NDIS_802_11_SSID SSID;                // 4
  UCHAR BSSID[6];                       // 40
  UCHAR pad0[2];                        // 46
  // Holds one of the network-type constants below: Ndis802_11IBSS, Ndis802_11Infrastructure or
  // Ndis802_11AutoUnknown.
  ULONG enumNetworkType;                // 48
  ULONG enumPreamType;                  // 52
  LONG lRtsThre;                        // 56
  LONG lFragThre;                       // 60
  // Takes the authentication constants below: the Ndis802_11AuthMode* values 0..7 and the
  // VOWL_AUTH_* additions 10, 11, 13 and 14.
  ULONG enumAuthenMode;                 // 64
  // Takes the encryption constants below. Because 0 is Ndis802_11WEPEnabled, a zero-filled profile
  // asks for WEP, not for no encryption.
  ULONG enumEncryStatus;                // 68
  LONG lTxPower;                        // 72
  // Each WEP key is 64 characters followed by its 32-bit type, a stride of 68 bytes. The keys
  // start at 76, 144, 212 and 280, and their types at 140, 208, 276 and 344.
  char WEPKey1[64];                     // 76
  ULONG WEPKey1Type;                    // 140
  char WEPKey2[64];                     // 144
  ULONG WEPKey2Type;                    // 208
  char WEPKey3[64];                     // 212
  ULONG WEPKey3Type;                    // 276
  char WEPKey4[64];                     // 280
  ULONG WEPKey4Type;                    // 344
  ULONG wepDefaultKey;                  // 348
  ULONG enumPSMode;                     // 352
  BOOL bACCam;                          // 356
  LONG lFreq;                           // 360
  BOOL bDisassociate;                   // 364
  BOOL bUseDiagnostic;                  // 368
  ULONG reserved372;                    // 372
  BOOL bSetAdvance;                     // 376
  BOOL bSetOidFromProfilePageSetting;   // 380
  UCHAR aryRates[8];                    // 384
  KX_802_11_TX_RATES arySupDesRates;    // 392
  KX_802_11_STA_CONFIG configSta;       // 420
  CCX2_CONTROL CCX2Control;             // 452
  ULONG nCountryRegion;                 // 456
  BOOL b8021X;                          // 460
  // Takes the VOWL_EAP_* constants: PEAP 0, TLS 1, TTLS 2, FAST 3, MD5 4 and LEAP 5.
  ULONG enumAuthenProtocol;             // 464
  ULONG enumTunnel;                     // 468
  ULONG enumProvisioningTunnel;         // 472
  BOOL nSessionResumption;              // 476
  BOOL bClientCert;                     // 480
  BOOL bClientCertInSmartCard;          // 484
  BOOL bServerCert;                     // 488
  BOOL bPAC;                            // 492
  BOOL bProvision;                      // 496
  // 256 bytes starting at 500 and ending at 756, where bIntermediateCert begins.
  char chPACfilepath[256];              // 500
  BOOL bIntermediateCert;               // 756
  ULONG nServerNameRule;                // 760
  char chID[128];                       // 764
  char chPassword[128];                 // 892
  char chServerName[128];               // 1020
  char chDomainName[128];               // 1148
  // Declared UCHAR, unlike the char text fields around it. Its length is kept separately in
  // nPskKeyLen at 1344, and its form in nPskKeyType at 1348.
  UCHAR chPskKey[64];                   // 1276
  ULONG nIDModeIndex;                   // 1340
  ULONG nPskKeyLen;                     // 1344
  ULONG nPskKeyType;                    // 1348: 0 hexadecimal, 1 ASCII pass phrase
  ULONG nPasswordMode;                  // 1352
  // Follows the 4-byte nPasswordMode at 1352. Together with user_cert, the two 156-byte blobs
  // reach 1668.
  KX_BLOB_KEY CA_cert;                  // 1356
  KX_BLOB_KEY user_cert;                // 1512
  // 3000 bytes from 1668 up to 4668, where the 32-bit dwLenEapFastConfigBlob follows.
  UCHAR pEapFastConfigBlob[3000];       // 1668
  ULONG dwLenEapFastConfigBlob;         // 4668
  // The PROF_SSO bit word; its bits are listed with that union above.
  PROF_SSO ssoInfo;                     // 4672
  char chUserCertPath[256];             // 4676
  char chASCertPath[256];               // 4932
  char chPin[128];                      // 5188
  BOOL bIsWPS;                          // 5316
  BOOL bUseFragThre;                    // 5320
  BOOL bUseRTSThre;                     // 5324
  // 128 characters, the same width as the name128 parameters of the profile calls.
  char strProfileName[128];             // 5328
  LONG nProfileID;                      // 5456
  BOOL bCacheUserInfo;                  // 5460
  BOOL bCertManualSelect;               // 5464
  // A one-byte length can count at most 255 of chUserID's 256 bytes, and VoCertMgr_GetIdentity
  // writes at most 255 bytes for that reason. Under packing 1 this byte sits at the odd offset
  // 5468, with chUserID at 5469.
  UCHAR nUserIDLen;                     // 5468
  UCHAR chUserID[256];                  // 5469
  // Sits at 5725 = 5469 + 256 and follows the same one-byte-length rule for chASID. Since 5726 +
  // 256 = 5982, pad1 brings the record to 5984.
  UCHAR nASIDLen;                       // 5725
  UCHAR chASID[256];                    // 5726
  UCHAR pad1[2];                        // 5982
} WLANPROFILE, *PWLANPROFILE;
// These checks stop the build if any field moves, because the library and the stored profiles use
// these exact positions.
VO_CHECK_SIZE(WLANPROFILE, 5984);
VO_CHECK_OFFSET(WLANPROFILE, SSID, 4);
VO_CHECK_OFFSET(WLANPROFILE, BSSID, 40);
VO_CHECK_OFFSET(WLANPROFILE, enumNetworkType, 48);
VO_CHECK_OFFSET(WLANPROFILE, enumAuthenMode, 64);
VO_CHECK_OFFSET(WLANPROFILE, WEPKey1, 76);
VO_CHECK_OFFSET(WLANPROFILE, WEPKey4Type, 344);
VO_CHECK_OFFSET(WLANPROFILE, wepDefaultKey, 348);
VO_CHECK_OFFSET(WLANPROFILE, lFreq, 360);
VO_CHECK_OFFSET(WLANPROFILE, reserved372, 372);
VO_CHECK_OFFSET(WLANPROFILE, aryRates, 384);
VO_CHECK_OFFSET(WLANPROFILE, arySupDesRates, 392);
VO_CHECK_OFFSET(WLANPROFILE, configSta, 420);
VO_CHECK_OFFSET(WLANPROFILE, CCX2Control, 452);
VO_CHECK_OFFSET(WLANPROFILE, nCountryRegion, 456);
VO_CHECK_OFFSET(WLANPROFILE, b8021X, 460);
VO_CHECK_OFFSET(WLANPROFILE, bClientCertInSmartCard, 484);
VO_CHECK_OFFSET(WLANPROFILE, chPACfilepath, 500);
VO_CHECK_OFFSET(WLANPROFILE, bIntermediateCert, 756);
VO_CHECK_OFFSET(WLANPROFILE, chID, 764);
VO_CHECK_OFFSET(WLANPROFILE, chPassword, 892);
VO_CHECK_OFFSET(WLANPROFILE, chServerName, 1020);
VO_CHECK_OFFSET(WLANPROFILE, chDomainName, 1148);
VO_CHECK_OFFSET(WLANPROFILE, chPskKey, 1276);
VO_CHECK_OFFSET(WLANPROFILE, nIDModeIndex, 1340);
VO_CHECK_OFFSET(WLANPROFILE, nPskKeyLen, 1344);
VO_CHECK_OFFSET(WLANPROFILE, nPasswordMode, 1352);
VO_CHECK_OFFSET(WLANPROFILE, CA_cert, 1356);
VO_CHECK_OFFSET(WLANPROFILE, user_cert, 1512);
VO_CHECK_OFFSET(WLANPROFILE, pEapFastConfigBlob, 1668);
VO_CHECK_OFFSET(WLANPROFILE, dwLenEapFastConfigBlob, 4668);
VO_CHECK_OFFSET(WLANPROFILE, ssoInfo, 4672);
VO_CHECK_OFFSET(WLANPROFILE, chUserCertPath, 4676);
VO_CHECK_OFFSET(WLANPROFILE, chASCertPath, 4932);
VO_CHECK_OFFSET(WLANPROFILE, chPin, 5188);
VO_CHECK_OFFSET(WLANPROFILE, bIsWPS, 5316);
VO_CHECK_OFFSET(WLANPROFILE, strProfileName, 5328);
VO_CHECK_OFFSET(WLANPROFILE, nProfileID, 5456);
VO_CHECK_OFFSET(WLANPROFILE, bCacheUserInfo, 5460);
VO_CHECK_OFFSET(WLANPROFILE, nUserIDLen, 5468);
VO_CHECK_OFFSET(WLANPROFILE, chUserID, 5469);
VO_CHECK_OFFSET(WLANPROFILE, nASIDLen, 5725);
VO_CHECK_OFFSET(WLANPROFILE, chASID, 5726);

// ---------------------------------------------------------------------------------------
// WPS records
// ---------------------------------------------------------------------------------------
typedef struct _WPS_MODE {
  // Takes WPS_METHOD_PIN or WPS_METHOD_PBC, defined below with the values noted here.
  ULONG WpsMode;             // 0: 0x10000000 PIN, 0x20000000 push button
  UCHAR PIN[8];              // 4: 8 digits, or FF FF FF FF + 4 digits; not terminated
  // The 36-byte SSID occupies 12..47, so Bssid starts at 48.
  NDIS_802_11_SSID WpsSSID;  // 12
  UCHAR Bssid[6];            // 48
  UCHAR Channel;             // 54
  // The last byte: 55 + 1 = 56, the checked size, with no tail padding under packing 1.
  UCHAR ConfigMode;          // 55: 1 enrollee, 2 registrar, 3 external registrar
} WPS_MODE;
VO_CHECK_SIZE(WPS_MODE, 56);
VO_CHECK_OFFSET(WPS_MODE, PIN, 4);
VO_CHECK_OFFSET(WPS_MODE, WpsSSID, 12);
VO_CHECK_OFFSET(WPS_MODE, Bssid, 48);
VO_CHECK_OFFSET(WPS_MODE, Channel, 54);
VO_CHECK_OFFSET(WPS_MODE, ConfigMode, 55);

typedef struct _WPS_CREDENTIAL {
  NDIS_802_11_SSID SSID;  // 0
  // These are bit values, unlike enumAuthenMode codes. WPA2-PSK is 32 here but
  // Ndis802_11AuthModeWPA2PSK (7) in a profile, so a credential needs translating before it goes
  // into a WLANPROFILE.
  ULONG AuthType;         // 36: 1 open, 2 WPA-PSK, 4 shared, 8 WPA, 16 WPA2, 32 WPA2-PSK
  // Likewise, AES is 8 here but Ndis802_11Encryption3Enabled (6) in a profile.
  ULONG EncrType;         // 40: 1 none, 2 WEP, 4 TKIP, 8 AES
  ULONG KeyIndex;         // 44: 1..4
  ULONG KeyLength;        // 48: 0..64
  // 64 bytes at 52; KeyLength gives how many are used, and MacAddr follows at 52 + 64 = 116.
  UCHAR Key[64];          // 52
  UCHAR MacAddr[6];       // 116
  // Two pad bytes round the credential to 124 bytes, its stride inside WPS_PROFILE.
  UCHAR pad[2];           // 122
} WPS_CREDENTIAL;
VO_CHECK_SIZE(WPS_CREDENTIAL, 124);
VO_CHECK_OFFSET(WPS_CREDENTIAL, AuthType, 36);
VO_CHECK_OFFSET(WPS_CREDENTIAL, KeyLength, 48);
VO_CHECK_OFFSET(WPS_CREDENTIAL, Key, 52);
VO_CHECK_OFFSET(WPS_CREDENTIAL, MacAddr, 116);

#define WPS_MAX_CREDENTIALS 8
typedef struct _WPS_PROFILE {
  // The number of valid credentials; the record size is 4 + 8 * 124 = 996 bytes.
  ULONG ProfileCnt;  // 0..8
  WPS_CREDENTIAL Profile[WPS_MAX_CREDENTIALS];
} WPS_PROFILE;
VO_CHECK_SIZE(WPS_PROFILE, 996);
VO_CHECK_OFFSET(WPS_PROFILE, Profile, 4);

// The same two values as WIFI_DIRECT_WPSE_PIN_MODE_DEFAULT and WIFI_DIRECT_WPSE_PBC_MODE.
#define WPS_METHOD_PIN 0x10000000u
#define WPS_METHOD_PBC 0x20000000u

// ---------------------------------------------------------------------------------------
// Advanced configuration
// ---------------------------------------------------------------------------------------
typedef struct _ADVANCE_CONFIG_DATA {
  // Ten 32-bit fields, 40 bytes. The record is passed by address to VOWL_ReadAdvanceCfgData and
  // VOWL_ReadConfigData, and by value to VOWL_WriteAdvanceCfgData.
  ULONG BGProtection;                // 0
  // The CCX2_CONTROL word, with the same layout as the profile's CCX2Control.
  CCX2_CONTROL CCX2Control;          // 4
  ULONG CountryRegion;               // 8
  ULONG CountryRegionABand;          // 12
  BOOL ShowAuthStatus;               // 16
  // A TRANSMIT_SETTING word at 20; its fields are read through the union.
  TRANSMIT_SETTING TransmitSetting;  // 20
  ULONG TransRate;                   // 24
  BOOL TXBurst;                      // 28
  ULONG WirelessMode;                // 32
  BOOL EnableTcpWindowSize;          // 36
} ADVANCE_CONFIG_DATA;
VO_CHECK_SIZE(ADVANCE_CONFIG_DATA, 40);
VO_CHECK_OFFSET(ADVANCE_CONFIG_DATA, CountryRegion, 8);
VO_CHECK_OFFSET(ADVANCE_CONFIG_DATA, TransmitSetting, 20);
VO_CHECK_OFFSET(ADVANCE_CONFIG_DATA, WirelessMode, 32);

// One 32-bit PhyMode followed by one byte per item, 12 bytes in all. These are the items that
// TRANSMIT_SETTING packs as bit fields, here each in a full byte. The record goes by value to
// VOWL_SetHTPhyMode and by address to VOWL_QueryHTPhyMode.
typedef struct _OID_SET_HT_PHYMODE {
  ULONG PhyMode;     // 0
  UCHAR TransmitNo;  // 4
  UCHAR HtMode;      // 5
  UCHAR ExtOffset;   // 6
  UCHAR MCS;         // 7
  UCHAR BW;          // 8
  UCHAR STBC;        // 9
  UCHAR SHORTGI;     // 10
  UCHAR rsv;         // 11
} OID_SET_HT_PHYMODE;
VO_CHECK_SIZE(OID_SET_HT_PHYMODE, 12);

// Leads with the 12-byte phyMode, so nBGProtection lands at 12. The whole 36-byte record goes by
// value to VOWL_SetAdvanceSetting.
typedef struct _ADVANCE_OID {
  OID_SET_HT_PHYMODE phyMode;  // 0
  ULONG nBGProtection;         // 12
  BOOL bTXBurst;               // 16
  ULONG CountryRegIndex11BG;   // 20
  ULONG CountryRegIndex11A;    // 24
  ULONG KXphyMode;             // 28
  ULONG nTXRate;               // 32
} ADVANCE_OID;
VO_CHECK_SIZE(ADVANCE_OID, 36);
VO_CHECK_OFFSET(ADVANCE_OID, nBGProtection, 12);
VO_CHECK_OFFSET(ADVANCE_OID, KXphyMode, 28);

// ---------------------------------------------------------------------------------------
// Scan list (the layout of the platform's NDIS 802.11 BSSID list)
// ---------------------------------------------------------------------------------------
typedef struct _NDIS_802_11_CONFIGURATION_FH {
  // Frequency-hopping parameters: four 32-bit words, 16 bytes.
  ULONG Length;
  ULONG HopPattern;
  ULONG HopSet;
  ULONG DwellTime;
} NDIS_802_11_CONFIGURATION_FH;

// Four words plus the 16-byte FH block make 32 bytes, which sit at offset 60 in each scan entry.
typedef struct _NDIS_802_11_CONFIGURATION {
  ULONG Length;
  ULONG BeaconPeriod;
  ULONG ATIMWindow;
  ULONG DSConfig;  // frequency in kHz
  NDIS_802_11_CONFIGURATION_FH FHConfig;
} NDIS_802_11_CONFIGURATION;
VO_CHECK_SIZE(NDIS_802_11_CONFIGURATION, 32);

typedef struct _NDIS_WLAN_BSSID_EX {
  // Entries differ in size, so the next entry begins Length bytes after this one.
  // sizeof(NDIS_WLAN_BSSID_EX) counts only one IE byte and cannot be used as the stride.
  ULONG Length;                             // 0: bytes of this entry, IEs included
  UCHAR MacAddress[6];                      // 4
  UCHAR Reserved[2];                        // 10
  NDIS_802_11_SSID Ssid;                    // 12
  ULONG Privacy;                            // 48
  LONG Rssi;                                // 52: dBm
  ULONG NetworkTypeInUse;                   // 56: 0 FH, 1 DS, 2 OFDM5, 3 OFDM24
  NDIS_802_11_CONFIGURATION Configuration;  // 60 (DSConfig at 72)
  ULONG InfrastructureMode;                 // 92: 0 ad hoc, 1 infrastructure
  UCHAR SupportedRates[16];                 // 96
  // Counts the bytes from IEs onward: the first 12 are NDIS_802_11_FIXED_IEs, and the tagged
  // elements follow at IEs + 12.
  ULONG IELength;                           // 112
  // A one-byte placeholder; the real data runs IELength bytes past offset 116.
  UCHAR IEs[1];                             // 116: fixed fields (12 bytes), then elements
} NDIS_WLAN_BSSID_EX;
// Equals offsetof(NDIS_WLAN_BSSID_EX, IEs), as checked below. The header plus IELength is where
// this entry's element data ends.
#define NDIS_WLAN_BSSID_EX_HEADER 116u
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, Ssid, 12);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, Privacy, 48);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, Rssi, 52);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, Configuration.DSConfig, 72);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, InfrastructureMode, 92);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, SupportedRates, 96);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, IELength, 112);
VO_CHECK_OFFSET(NDIS_WLAN_BSSID_EX, IEs, 116);

typedef struct _NDIS_802_11_BSSID_LIST_EX {
  // The number of entries that follow. Only Bssid[0] is at a fixed place (offset 4); the rest are
  // found by stepping Length bytes from each entry.
  ULONG NumberOfItems;
  NDIS_WLAN_BSSID_EX Bssid[1];
} NDIS_802_11_BSSID_LIST_EX;

// The 12 fixed bytes that open the information elements of a scan entry.
typedef struct _NDIS_802_11_FIXED_IEs {
  // Read from the start of IEs: 8 + 2 + 2 = 12 bytes under packing 1.
  UCHAR Timestamp[8];
  USHORT BeaconInterval;
  USHORT Capabilities;
} NDIS_802_11_FIXED_IEs;
VO_CHECK_SIZE(NDIS_802_11_FIXED_IEs, 12);

// Decoded information elements of one scan entry (384 bytes).
typedef struct _IE_80211N {
  // The offsets in these comments count from the start of IE_INFO. IE_80211N itself is 4 + 4 + 24
  // = 32 bytes, which puts rsv180 at 180.
  ULONG b80211n;     // 148: non-zero = HT capable
  ULONG b40MHz;      // 152: the network allows 40 MHz
  UCHAR rsv[24];
} IE_80211N;

typedef struct _IE_INFO {
  // A bit mask of IE_AUTH_* values. A network offering both WPA-PSK and WPA2-PSK gives 2 | 16 =
  // 18, so test it with &, not ==.
  ULONG dwAuthBits;      // 0: 1 WPA, 2 WPA-PSK, 4 WPA-None, 8 WPA2, 16 WPA2-PSK, 32 WPA2-None,
                         //    64 WAPI-PSK, 128 WAPI-CERT
  ULONG dwCipherBits;    // 4: 1 WEP, 2 TKIP, 4 AES, 8 SMS4
  ULONG bCCKM;           // 8
  UCHAR rsv12[8];        // 12
  ULONG bWpsIE;          // 20
  ULONG nWpsConfigured;  // 24: WPS state (1 not configured, 2 configured)
  ULONG nWpsVersion;     // 28: 0x10 or 0x20
  // Text held in a fixed slot, 32..87; the UUID slot that follows spans 88..147.
  char chDevPassId[56];  // 32: WPS device password ID as text
  char chUUID[60];       // 88: WPS UUID as text, empty when none
  IE_80211N ie80211N;    // 148
  // 204 reserved bytes: 180 + 204 = 384, the checked size.
  UCHAR rsv180[204];     // 180
} IE_INFO;
VO_CHECK_SIZE(IE_INFO, 384);
VO_CHECK_OFFSET(IE_INFO, bWpsIE, 20);
VO_CHECK_OFFSET(IE_INFO, chDevPassId, 32);
VO_CHECK_OFFSET(IE_INFO, chUUID, 88);
VO_CHECK_OFFSET(IE_INFO, ie80211N.b80211n, 148);

// Each value is a single bit, so the values combine into dwAuthBits. The cipher values below
// combine into dwCipherBits the same way.
#define IE_AUTH_WPA 1u
#define IE_AUTH_WPAPSK 2u
#define IE_AUTH_WPANONE 4u
#define IE_AUTH_WPA2 8u
#define IE_AUTH_WPA2PSK 16u
#define IE_AUTH_WPA2NONE 32u
#define IE_AUTH_WAPIPSK 64u
#define IE_AUTH_WAPICERT 128u
#define IE_CIPHER_WEP 1u
#define IE_CIPHER_TKIP 2u
#define IE_CIPHER_AES 4u
#define IE_CIPHER_SMS4 8u

// ---------------------------------------------------------------------------------------
// Link status
// ---------------------------------------------------------------------------------------
typedef struct _WLAN_SIGNAL {
  LONG rssi;          // dBm, -200 = no reading
  // Each reading is 12 bytes; WLAN_STATUS keeps three of them at 56..91.
  ULONG quality;      // percent
  ULONG nextPresent;  // 1 when the next reading is present
} WLAN_SIGNAL;

// A length word and a pad word, then 24 signed 64-bit counters: 8 + 24 * 8 = 200 bytes.
typedef struct _NDIS_802_11_STATISTICS {
  ULONG Length;
  // Puts the first counter at +8, which the WLAN_STATUS check of 216 = 208 + 8 relies on.
  ULONG pad;
  LONGLONG TransmittedFragmentCount;     // +8
  LONGLONG MulticastTransmittedFrameCount;
  LONGLONG FailedCount;                  // +24
  LONGLONG RetryCount;                   // +32
  LONGLONG MultipleRetryCount;
  LONGLONG RTSSuccessCount;
  LONGLONG RTSFailureCount;
  LONGLONG ACKFailureCount;
  LONGLONG FrameDuplicateCount;          // +72
  LONGLONG ReceivedFragmentCount;
  LONGLONG MulticastReceivedFrameCount;
  LONGLONG FCSErrorCount;                // +96
  LONGLONG TKIPLocalMICFailures;
  LONGLONG TKIPICVErrorCount;
  LONGLONG TKIPCounterMeasuresInvoked;
  LONGLONG TKIPReplays;
  LONGLONG CCMPFormatErrors;
  LONGLONG CCMPReplays;
  LONGLONG CCMPDecryptErrors;
  LONGLONG FourWayHandshakeFailures;
  LONGLONG WEPUndecryptableCount;
  LONGLONG WEPICVErrorCount;
  LONGLONG DecryptSuccessCount;
  LONGLONG DecryptFailureCount;
} NDIS_802_11_STATISTICS;
VO_CHECK_SIZE(NDIS_802_11_STATISTICS, 200);

typedef struct _WLAN_STATUS {
  // These are the same values as VoStatus_NotReady, VoStatus_Disconnected and VoStatus_Connected
  // below.
  ULONG status;                       // 0: 3 connected, 2 disconnected, 0 driver not ready
  ULONG stateCode;                    // 4: last link event 0..10
  // The bytes used of ssid[32]. Here the SSID is laid out inline, not as an NDIS_802_11_SSID.
  ULONG ssidLength;                   // 8
  UCHAR ssid[32];                     // 12
  UCHAR bssid[6];                     // 44
  UCHAR rsv50[2];                     // 50
  ULONG networkType;                  // 52: 0 ad hoc, 1 infrastructure, 7 peer to peer
  WLAN_SIGNAL signal[3];              // 56
  UCHAR rsv92[24];                    // 92
  ULONG frequency;                    // 116: kHz
  UCHAR rsv120[16];                   // 120
  ULONG authMode;                     // 136
  ULONG encryption;                   // 140
  // Five words at 144..163; the word at +0 is not named.
  ULONG LinkStatus[5];                // 144: +4 ChannelQuality, +8 Tx bytes, +12 Rx bytes,
                                      //      +16 CentralChannel
  UCHAR rsv164[4];                    // 164
  // rsv164 pads the record to 168, so the two doubles lie at 168 and 176, 8-byte aligned even
  // under packing 1.
  double txLinkSpeed;                 // 168: Mbit/s
  double rxLinkSpeed;                 // 176
  UCHAR rsv184[16];                   // 184
  ULONG txPower;                      // 200: percent
  // The mode is (HTSetting >> 14) & 3. For example, 0x8000 gives 2 and 0xC000 gives 3, both of
  // which are HT.
  USHORT HTSetting;                   // 204: bits 14-15 MODE (2, 3 = HT)
  UCHAR rsv206[2];                    // 206
  // The 200-byte statistics record at 208. Its counters therefore start at 216, as the nested
  // checks confirm.
  NDIS_802_11_STATISTICS statistics;  // 208
  // A 64-bit counter at 408, followed by the 32-bit rcvOk at 416.
  ULONGLONG rcvOk64;                  // 408
  ULONG rcvOk;                        // 416
  ULONG rcvNoBuffer;                  // 420
  UCHAR rsv424[4];                    // 424
  UCHAR ipAddress[4];                 // 428: most significant byte first
  UCHAR ipMask[4];                    // 432
  UCHAR rsv436[20];                   // 436
  ULONG ConnectMode;                  // 456
  // 84 bytes at 460, which end the record at 544.
  char profileName[84];               // 460
} WLAN_STATUS;
VO_CHECK_SIZE(WLAN_STATUS, 544);
VO_CHECK_OFFSET(WLAN_STATUS, ssid, 12);
VO_CHECK_OFFSET(WLAN_STATUS, bssid, 44);
VO_CHECK_OFFSET(WLAN_STATUS, networkType, 52);
VO_CHECK_OFFSET(WLAN_STATUS, signal, 56);
VO_CHECK_OFFSET(WLAN_STATUS, frequency, 116);
VO_CHECK_OFFSET(WLAN_STATUS, authMode, 136);
VO_CHECK_OFFSET(WLAN_STATUS, encryption, 140);
VO_CHECK_OFFSET(WLAN_STATUS, LinkStatus, 144);
VO_CHECK_OFFSET(WLAN_STATUS, txLinkSpeed, 168);
VO_CHECK_OFFSET(WLAN_STATUS, txPower, 200);
VO_CHECK_OFFSET(WLAN_STATUS, HTSetting, 204);
VO_CHECK_OFFSET(WLAN_STATUS, statistics, 208);
VO_CHECK_OFFSET(WLAN_STATUS, statistics.TransmittedFragmentCount, 216);
VO_CHECK_OFFSET(WLAN_STATUS, statistics.FailedCount, 232);
VO_CHECK_OFFSET(WLAN_STATUS, statistics.RetryCount, 240);
VO_CHECK_OFFSET(WLAN_STATUS, statistics.FrameDuplicateCount, 280);
VO_CHECK_OFFSET(WLAN_STATUS, statistics.FCSErrorCount, 304);
VO_CHECK_OFFSET(WLAN_STATUS, rcvOk64, 408);
VO_CHECK_OFFSET(WLAN_STATUS, rcvOk, 416);
VO_CHECK_OFFSET(WLAN_STATUS, ipAddress, 428);
VO_CHECK_OFFSET(WLAN_STATUS, ipMask, 432);
VO_CHECK_OFFSET(WLAN_STATUS, ConnectMode, 456);
VO_CHECK_OFFSET(WLAN_STATUS, profileName, 460);

// The 20-byte query block passed by value: five selectors, 1 = fill that group.
typedef struct _WLAN_STATUS_QUERY {
  // Passed by value beside the status pointer. To ask for the signal group, set sel[2] to 1; slots
  // [0] and [3] are not named.
  ULONG sel[5];  // [1] names/addresses/security, [2] signal, [4] frame counters
} WLAN_STATUS_QUERY;
VO_CHECK_SIZE(WLAN_STATUS_QUERY, 20);

// The values of WLAN_STATUS.status.
#define VoStatus_NotReady 0
#define VoStatus_Disconnected 2
#define VoStatus_Connected 3

// ---------------------------------------------------------------------------------------
// Soft access point (hosted network)
// ---------------------------------------------------------------------------------------
typedef struct _EXTAP_CONFIG {
  // The same 36-byte SSID layout at 0, followed by the option word at 36.
  NDIS_802_11_SSID SSID;  // 0
  ULONG dwOption;         // 36
  UCHAR Key[64];          // 40
  // The bytes used of Key, placed at 104, right after the 64-byte key.
  ULONG KeyLength;        // 104
  ULONG dwMaxClients;     // 108
  ULONG rsv112;           // 112
  UCHAR IPAddress[4];     // 116
  UCHAR rsv120[24];       // 120
} _EXTAP_CONFIG, EXTAP_CONFIG;
VO_CHECK_SIZE(_EXTAP_CONFIG, 144);
VO_CHECK_OFFSET(_EXTAP_CONFIG, Key, 40);
VO_CHECK_OFFSET(_EXTAP_CONFIG, KeyLength, 104);
VO_CHECK_OFFSET(_EXTAP_CONFIG, dwMaxClients, 108);
VO_CHECK_OFFSET(_EXTAP_CONFIG, IPAddress, 116);

// Six address bytes, two pad bytes, then the state word: 12 bytes per peer.
typedef struct _HOSTED_NETWORK_PEER {
  UCHAR MacAddress[6];
  UCHAR pad[2];
  ULONG dwAuthState;  // 1 = authenticated
} HOSTED_NETWORK_PEER;
VO_CHECK_SIZE(HOSTED_NETWORK_PEER, 12);

// Room for 50 peers: 40 + 50 * 12 = 640 bytes, with dwNumberOfPeers giving how many are filled.
#define HOSTED_NETWORK_MAX_PEERS 50
typedef struct _HOSTED_NETWORK_STATUS {
  ULONG bIsActive;        // 0: 1 = running
  UCHAR rsv4[16];         // 4
  UCHAR Bssid[6];         // 20
  UCHAR rsv26[10];        // 26
  ULONG dwNumberOfPeers;  // 36
  HOSTED_NETWORK_PEER Peers[HOSTED_NETWORK_MAX_PEERS];  // 40
} _HOSTED_NETWORK_STATUS, HOSTED_NETWORK_STATUS;
VO_CHECK_SIZE(_HOSTED_NETWORK_STATUS, 640);
VO_CHECK_OFFSET(_HOSTED_NETWORK_STATUS, Bssid, 20);
VO_CHECK_OFFSET(_HOSTED_NETWORK_STATUS, dwNumberOfPeers, 36);
VO_CHECK_OFFSET(_HOSTED_NETWORK_STATUS, Peers, 40);

// ---------------------------------------------------------------------------------------
// Wi-Fi Direct
// ---------------------------------------------------------------------------------------
typedef struct _WIFIDIRECT_DEVICE_NAME {
  // Not terminated, so chString is read with ulStringLen. The record is 32 + 4 = 36 bytes, which
  // puts ConfigMode at 128 + 36 = 164.
  char chString[32];    // not terminated
  ULONG ulStringLen;
} WIFIDIRECT_DEVICE_NAME;

// Sizes both lists. Thirty names of 32 bytes fill 320..1279, and thirty 6-byte addresses fill
// 1284..1463, which ends the 1464-byte record.
#define WIFIDIRECT_MAX_NAMES 30
typedef struct _WIFIDIRECT_WPSE_PROFILE {
  char ProfileName[128];                              // 0
  WIFIDIRECT_DEVICE_NAME MyDeviceName;                // 128
  // One of the CONFIG_MODE_* codes below; VOWL_SetWifiDirectWpseConfig takes the whole record as
  // its command.
  ULONG ConfigMode;                                   // 164: command code
  ULONG WpsMethod;                                    // 168
  char PIN[8];                                        // 172
  UCHAR rsv180[4];                                    // 180
  ULONG GoIntentIdx;                                  // 184
  UCHAR rsv188[4];                                    // 188
  ULONG ulListenChannel;                              // 192
  ULONG ulOperatingChannel;                           // 196
  UCHAR rsv200[8];                                    // 200
  // The SSID spans 208..243, then KeyLength sits at 244 and the 64-byte Key at 248..311.
  NDIS_802_11_SSID SSID;                              // 208
  ULONG KeyLength;                                    // 244
  char Key[64];                                       // 248
  UCHAR rsv312[4];                                    // 312
  // The count for DeviceNameList; nNumOfMacAddr at 1280 counts MacAddrList. Each list has 30
  // slots.
  ULONG nNumOfDeviceName;                             // 316
  char DeviceNameList[WIFIDIRECT_MAX_NAMES][32];      // 320
  ULONG nNumOfMacAddr;                                // 1280
  UCHAR MacAddrList[WIFIDIRECT_MAX_NAMES][6];         // 1284
} WIFIDIRECT_WPSE_PROFILE;
VO_CHECK_SIZE(WIFIDIRECT_WPSE_PROFILE, 1464);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, MyDeviceName.ulStringLen, 160);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, ConfigMode, 164);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, GoIntentIdx, 184);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, ulListenChannel, 192);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, SSID, 208);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, KeyLength, 244);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, nNumOfDeviceName, 316);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, DeviceNameList, 320);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, nNumOfMacAddr, 1280);
VO_CHECK_OFFSET(WIFIDIRECT_WPSE_PROFILE, MacAddrList, 1284);

// Command codes for WIFIDIRECT_WPSE_PROFILE.ConfigMode.
#define CONFIG_MODE_ENABLE 1
#define CONFIG_MODE_SCAN 2
#define CONFIG_MODE_APPLY_PROFILE 3
#define CONFIG_MODE_DISCONNECT 6
#define CONFIG_MODE_PROVISION 8
#define CONFIG_MODE_SET_GO_WPS 9
#define CONFIG_MODE_ICS_ON 11
#define CONFIG_MODE_ICS_OFF 12
#define CONFIG_MODE_SET_PASSPHRASE 13

// Four separate high bits; the first two equal WPS_METHOD_PIN and WPS_METHOD_PBC.
#define WIFI_DIRECT_WPSE_PIN_MODE_DEFAULT 0x10000000u
#define WIFI_DIRECT_WPSE_PBC_MODE 0x20000000u
#define WIFI_DIRECT_WPSE_PIN_MODE_USER_SPEC 0x40000000u
#define WIFI_DIRECT_WPSE_PIN_MODE_REGISTRA_SPEC 0x80000000u

// 56 bytes under packing 1, so CategoryID (12), OUI (14) and SubCategoryID (18) sit at offsets
// that are not multiples of their width.
typedef struct _WIFIDIRECT_DISCOVERY_ENTRY {
  UCHAR chNoOfThisGroup;    // 0
  UCHAR nRule;              // 1: 1 group owner, 2 client
  UCHAR WiFiDirectFlags;    // 2
  UCHAR rsv3;               // 3
  USHORT ConfigMethod;      // 4
  UCHAR chMacAddr[6];       // 6
  USHORT CategoryID;        // 12
  ULONG OUI;                // 14
  USHORT SubCategoryID;     // 18
  // Name bytes, with their length given by ulStringLen at 52.
  char chDeviceName[32];    // 20
  ULONG ulStringLen;        // 52
} WIFIDIRECT_DISCOVERY_ENTRY;
VO_CHECK_SIZE(WIFIDIRECT_DISCOVERY_ENTRY, 56);

// 60 bytes. Under packing 1 the address starts at 3, and the multi-byte fields start at 9, 13, 15
// and 19.
typedef struct _WIFIDIRECT_GROUP_ENTRY {
  UCHAR nRule;              // 0
  UCHAR chDbm;              // 1
  UCHAR EntryStatus;        // 2
  UCHAR chMacAddr[6];       // 3
  UCHAR IpAddrs[4];         // 9
  USHORT CategoryID;        // 13
  ULONG OUI;                // 15
  USHORT SubCategoryID;     // 19
  char chDeviceName[32];    // 21
  UCHAR rsv53[3];           // 53
  ULONG ulStringLen;        // 56
} WIFIDIRECT_GROUP_ENTRY;
VO_CHECK_SIZE(WIFIDIRECT_GROUP_ENTRY, 60);

// Event record behind the named event "WDStatusEvent" (1808 bytes).  Byte 0 is the event
// code; the payload from byte 4 depends on it (each handler reads only its own payload).
typedef struct _WIFIDIRECT_STATUS {
  // The event code, which decides whether the union members or the WFD_* offsets apply to the
  // bytes from 4 on.
  UCHAR WifiDirectStatus;  // 0
  UCHAR rsv1[3];           // 1
  union {
    UCHAR raw[1804];       // 4
    struct {
      // A one-byte count of the Entry slots filled, out of 32.
      UCHAR chTotalNumber;                   // 4
      UCHAR rsv5[3];
      // 4 + 32 * 56 = 1796 bytes from the union start; the 8 reserved bytes make 1804, the union's
      // full size.
      WIFIDIRECT_DISCOVERY_ENTRY Entry[32];  // 8
      UCHAR rsv1800[8];
    } Discovery;
    struct {
      // A one-byte count of the Entry slots filled, out of 30.
      UCHAR chNumOfMyGroup;                  // 4
      UCHAR rsv5[3];
      // 4 + 30 * 60 = 1804, so the group form fills the union exactly, like the discovery form.
      WIFIDIRECT_GROUP_ENTRY Entry[30];      // 8
    } Group;
  } u;
} WIFIDIRECT_STATUS;
VO_CHECK_SIZE(WIFIDIRECT_STATUS, 1808);
VO_CHECK_OFFSET(WIFIDIRECT_STATUS, u.Discovery.Entry, 8);
VO_CHECK_OFFSET(WIFIDIRECT_STATUS, u.Group.Entry, 8);
// Payload offsets of the smaller events (from the start of the record).
#define WFD_GONEGO_RULE 4
// All WFD_* values count from the record start, so a payload at offset n is u.raw[n - 4]. For
// example, WFD_GONEGO_SSID (20) is u.raw[16].
#define WFD_GONEGO_WPSMETHOD 8
#define WFD_GONEGO_PIN 12
// An NDIS_802_11_SSID at 20 takes 36 bytes, up to 56.
#define WFD_GONEGO_SSID 20
#define WFD_GONEGO_PEERMAC 136
#define WFD_WPSDONE_CONNECTPARAM 4
#define WFD_WPSDONE_BLOCK 8
#define WFD_WPSDONE_MYRULE 9
#define WFD_WPSDONE_CREDENTIAL 16
#define WFD_ADHOC_CHANNEL 4
#define WFD_ADHOC_SSID 8
#define WFD_CONNREQ_NAME 4
// The name's 32 bytes at 4 end at 36, where its length word lies. The 6-byte address at 40 ends at
// 46, where the config method begins.
#define WFD_CONNREQ_NAMELEN 36
#define WFD_CONNREQ_MAC 40
#define WFD_CONNREQ_CONFIGMETHOD 46
#define WFD_ERROR_CODE 4
#define WFD_ERROR_PARAM 8
#define WFD_ERROR_CONFIGMETHOD 12

typedef struct _WIFIDIRECT_SETTING {
  // Enable is word & 1, DefaultIntentIndex is (word >> 4) & 0xF and DefaultConfigMethod is (word
  // >> 12) & 7. For example, 0x3071 gives 1, 7 and 3.
  ULONG WiFiDirectControl;     // bit 0 Enable, bits 4-7 DefaultIntentIndex,
                               // bits 12-14 DefaultConfigMethod
  NDIS_802_11_SSID VenderSSID;  // 4
} WIFIDIRECT_SETTING;
VO_CHECK_SIZE(WIFIDIRECT_SETTING, 40);

typedef struct _WIFIDIRECT_IP_INFO {
  UCHAR rsv0[4];
  // Same shape as AP_NET_CONFIG: 32 bytes with the address at 4.
  UCHAR IpAddress[4];  // 4
  UCHAR rsv8[24];
} WIFIDIRECT_IP_INFO;
VO_CHECK_SIZE(WIFIDIRECT_IP_INFO, 32);

// ---------------------------------------------------------------------------------------
// Records of the advanced pages (WMM, block ack, MFP, CCX admission control, SSO, certs)
// ---------------------------------------------------------------------------------------
typedef struct _WMM_APSD_SETTING {
  // Eight words: the flags lie at 4 through 24 between two reserved words, 32 bytes in all. The
  // record goes by value to the setters and by address to VOWL_QueryAndReadWMMCapability.
  ULONG rsv0;
  ULONG bWMMEnable;
  ULONG bAPSDEnable;
  ULONG bACBE;
  ULONG bACBK;
  ULONG bACVI;
  ULONG bACVO;
  ULONG rsv28;
} WMM_APSD_SETTING;
VO_CHECK_SIZE(WMM_APSD_SETTING, 32);

typedef struct _MFP_CONTROL {
  UCHAR field[12];  // one byte per setting, 1 on / 0 off
} MFP_CONTROL;
VO_CHECK_SIZE(MFP_CONTROL, 12);

typedef struct _BA_CAPABILITY {
  // Eight one-byte fields, passed by value to VOWL_SetBACap and by address to VOWL_QueryBACap.
  UCHAR WindowLimit1, WindowLimit2, MpduAggregation, MpduDensity;
  UCHAR AmsduEnable, AmsduSize, SmpsMode, AutoBA;
} BA_CAPABILITY;
VO_CHECK_SIZE(BA_CAPABILITY, 8);

// 14 bytes: a flag, a 6-byte address, the TID, the window size at 8, three reserved bytes, AllTID
// at 12, then rsv13. The request goes by value to VOWL_AddIMMEBA.
typedef struct _BA_REQUEST {
  UCHAR IsRecipient;
  UCHAR MacAddr[6];
  UCHAR TID;
  UCHAR WindowSize;
  UCHAR rsv[3];
  UCHAR AllTID;  // delete: every TID of the peer and direction
  UCHAR rsv13;   // the add call copies the request as four 32-bit words
} BA_REQUEST;
VO_CHECK_SIZE(BA_REQUEST, 14);
VO_CHECK_OFFSET(BA_REQUEST, WindowSize, 8);
VO_CHECK_OFFSET(BA_REQUEST, AllTID, 12);

// 6 + 1 + 1 + 8 + 32 = 48 bytes per entry.
typedef struct _BA_TABLE_ENTRY {
  UCHAR MacAddr[6];
  UCHAR TIDBitmap;
  UCHAR rsv7;
  UCHAR TidValue[8];
  UCHAR rsv16[32];
} BA_TABLE_ENTRY;
VO_CHECK_SIZE(BA_TABLE_ENTRY, 48);

// Two arrays of 32 entries, 1536 bytes each, followed by the two valid bytes and the pad: 3076
// bytes.
typedef struct _BA_TABLE {
  BA_TABLE_ENTRY Originator[32];
  BA_TABLE_ENTRY Recipient[32];
  UCHAR OriginatorValid;
  UCHAR RecipientValid;
  UCHAR pad[2];
} BA_TABLE;
VO_CHECK_SIZE(BA_TABLE, 3076);

typedef struct _ACM_COMMAND {
  USHORT wCommand;  // 1 ADDTS, 2 DELTS, 3 RESET
  USHORT wOption;
  // 152 reserved bytes after the two 16-bit words bring the command to 156 bytes.
  UCHAR rsv[152];
} ACM_COMMAND;
VO_CHECK_SIZE(ACM_COMMAND, 156);

// Single-sign-on setting record (1036 bytes, laid out by the library; passed by value).
typedef struct _SSO_SETTING {
  // Opaque to the client: 1036 bytes passed by value to VOWL_WriteSSOSetting and by address to
  // VOWL_ReadSSOInfo.
  UCHAR data[1036];
} SSO_SETTING;
VO_CHECK_SIZE(SSO_SETTING, 1036);

// One certificate as the library lists it.  The blob address sits at 1028 and, being 8 bytes
// wide on this platform, also covers the four unread bytes at 1032; the record keeps its
// documented size and never leaves the process.
typedef struct _CERT_LIST_EX {
  // Four 256-character texts at 0, 256, 512 and 768, with nBlobLength following at 1024.
  char chIssuedTo[256];
  char chIssuedBy[256];
  char chExpirationDate[256];
  char chFriendlyName[256];
  ULONG nBlobLength;    // 1024
  BYTE* pBlobData;      // 1028
  UCHAR rsv1036[4];
} _CERT_LIST_EX, CERT_LIST_EX;
// These two checks hold only where pointers are 8 bytes: 1028 + 8 + 4 = 1040.
VO_CHECK_SIZE(_CERT_LIST_EX, 1040);
VO_CHECK_OFFSET(_CERT_LIST_EX, pBlobData, 1028);

// PAC_LIST.pList covers nCount entries of this size, so 3 entries take 1548 bytes.
#define PAC_FILE_ENTRY_SIZE 516
// EAP-FAST PAC list pair: a count and an array of 516-byte entries (in-process only).
typedef struct _PAC_LIST {
  ULONG nCount;
  void* pList;
} PAC_LIST;

#pragma pack(pop)

// ---------------------------------------------------------------------------------------
// Enumerations and constants
// ---------------------------------------------------------------------------------------
// Network type (enumNetworkType).
#define Ndis802_11IBSS 0
#define Ndis802_11Infrastructure 1
#define Ndis802_11AutoUnknown 2
// Authentication (enumAuthenMode).
#define Ndis802_11AuthModeOpen 0
#define Ndis802_11AuthModeShared 1
#define Ndis802_11AuthModeAutoSwitch 2
// The values up to 7 follow the Ndis802_11AuthMode order; the VOWL_AUTH_* codes are additions
// above them.
#define Ndis802_11AuthModeWPA 3
#define Ndis802_11AuthModeWPAPSK 4
#define Ndis802_11AuthModeWPANone 5
#define Ndis802_11AuthModeWPA2 6
#define Ndis802_11AuthModeWPA2PSK 7
#define VOWL_AUTH_WAPIPSK 10
#define VOWL_AUTH_WAPICERT 11
#define VOWL_AUTH_CCKM 13
#define VOWL_AUTH_14 14
// Encryption (enumEncryStatus).
#define Ndis802_11WEPEnabled 0
// 0 means WEP is on and 1 means encryption is off, the reverse of a yes/no flag.
#define Ndis802_11EncryptionDisabled 1
#define Ndis802_11Encryption2Enabled 4  // TKIP
#define Ndis802_11Encryption3Enabled 6  // AES
// The VOWL_ENCRY_* codes extend the list past AES (6) with 9, 10 and 11.
#define VOWL_ENCRY_SMS4 9
#define VOWL_ENCRY_TKIP_MFP 10
#define VOWL_ENCRY_AES_MFP 11
// EAP methods (enumAuthenProtocol).
#define VOWL_EAP_PEAP 0
#define VOWL_EAP_TLS 1
#define VOWL_EAP_TTLS 2
#define VOWL_EAP_FAST 3
#define VOWL_EAP_MD5 4
#define VOWL_EAP_LEAP 5
// Driver operation modes.
#define OP_MODE_STATION 0
// Operation-mode codes 0..3.
#define OP_MODE_AP 1
#define OP_MODE_APCLIENT 2
#define OP_MODE_STA_WIFI_DIRECT 3
// Wireless (PHY) modes.
#define PHY_11BG_MIXED 0
#define PHY_11A 2
#define PHY_11ABG_MIXED 3
#define PHY_11ABGN_MIXED 5
#define PHY_11AN_MIXED 8
#define PHY_11BGN_MIXED 9

// Result codes of single operations.
#define VOWL_ERROR_PROFILE_MORE_THAN_ONE (-14)
// These codes are negative, so a plain truth test treats them as success. Compare results of such
// calls with VOWL_ERROR_SUCCESS (1).
#define VOWL_ERROR_NO_PROFILE (-15)
#define VOWL_ERROR_PROFILE_EXIST (-16)
// The command was carried out, but what it changed could not be stored.
#define VOWL_ERROR_NOT_STORED (-17)
// Nothing was changed: the library's store has no room for what the change would add.
#define VOWL_ERROR_STORE_FULL (-18)
// Nothing was changed: the library's stored settings cannot be read now (a passing failure:
// too many open files, no memory, an I/O error); it reads them again at the next call.
#define VOWL_ERROR_STORE_UNREAD (-19)
// Wi-Fi Direct failures, -31 and -32.
#define VOWL_ERROR_WIFIDIRECT_NO_IP (-31)
#define VOWL_ERROR_WIFIDIRECT_SUBNETMASK_NOT_MATCH (-32)

// Window messages that the library posts to the window given to VOWL_Initial.
#define MSG_SCAN_FAIL (WM_USER + 1)           // 1025
// Offsets from WM_USER (0x400, 1024), as the decimal comments show. The two WM_APP messages at the
// end count from 0x8000 (32768).
#define MSG_TURN_ON_RADIO (WM_USER + 2)       // 1026
#define MSG_TURN_OFF_RADIO (WM_USER + 3)      // 1027
#define MSG_INTERFACE_ARRIVAL (WM_USER + 8)   // 1032
#define MSG_ENABLE_MAIN (WM_USER + 11)        // 1035
#define MSG_CONNECT_SELECTION (WM_USER + 12)  // 1036
#define MSG_CONNECT_COMPLETE (WM_USER + 13)   // 1037
#define MSG_TRAY_EXIT (WM_USER + 14)          // 1038
#define MSG_WIFIDIRECT_EVENET (WM_USER + 15)  // 1039
#define MSG_CHANGE_PASSWORD (WM_USER + 19)    // 1043
#define MSG_INVALID_ID_PASSWORD (WM_USER + 20)  // 1044
#define MSG_TRAY_NOTIFY (WM_USER + 100)       // 1124
#define MSG_ICV_ERROR (WM_APP + 1)            // 32769
#define MSG_MEDIA_CONNECT (WM_APP + 3)        // 32771

// Event codes of the supplicant callback (low 8 bits of `code`).
#define RS_CBS_FAST_SAVE_PAC 2
// Compared against code & 0xFF. For example, a code of 0x0120 gives 0x20, which is
// RS_CBS_PORT_SECURED (32).
#define RS_CBS_CHANGE_PASSWORD_SUCCESS 3
#define RS_CBS_AU_STATUS_LINK_DOWN 4
#define RS_CBS_AU_STATUS_START 5
#define RS_CBS_AU_STATUS_LINK_UP 6
#define RS_CBS_AU_STATUS_AUTHENTICATING 7
#define RS_CBS_AU_STATUS_AUTHENTICATED 14
#define RS_CBS_AU_STATUS_FAST_PROVISIONING_SUCCESS 15
#define RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED 16
#define RS_CBS_AU_STATUS_AUTH_TIMEOUT 17
#define RS_CBS_CHANGE_PASSWORD_REQUEST 20
#define RS_CBS_FAST_PAC_AID_INFO 21
#define RS_CBS_FAST_INVALID_PAC_OPAQUE 22
#define RS_CBS_FAST_LOAD_PAC 23
#define RS_CCX_DIAG_PROFILE 25
#define RS_CCX_AIRONET_MSG_STR 26
#define RS_CBS_AU_STATUS_MEDIA_CONNECT 29
#define RS_CBS_AU_STATUS_MEDIA_DISCONNECT 30
#define RS_CBS_ICV_ERROR 31
#define RS_CBS_PORT_SECURED 32
// An inclusive range, 201..214, covering 14 codes; 214 still fits in the low 8 bits.
#define RC_STATUS_WPS_EAP_FIRST 201
#define RC_STATUS_WPS_EAP_LAST 214

// Driver requests used through VOWL_OIDSetInfo / VOWL_OIDQueryInfo.
#define OID_802_11_BSSID 0x0D010101u
// 32-bit request codes, passed as the oid parameter.
#define KX_OID_802_11_INFRASTRUCTURE_MODE 0x0D810108u
#define OID_SET_HT_PHYMODE_REQ 0x0DF1013Bu
#define SET_P2P_EVENT_READY_XP 0x0DF101D6u
// Shares its low three bytes, 0xF101D6, with SET_P2P_EVENT_READY_XP; only the top byte differs.
#define SET_P2P_EVENT_READY 0xFFF101D6u

// Callbacks.  The supplicant callback runs on a thread of the library; `data` points to the
// event's data, `out` to a text buffer the library provides for codes 20 and 23.
typedef void (*PFN_VOWL_CALLBACK)(DWORD code, void* data, char* out);
// The scan-finished callback runs on a thread of the library.
typedef void (*PFN_VOWL_SCAN_FINISHED)(void);

// ---------------------------------------------------------------------------------------
// Exports.  X(result, name, (parameters)).  Where the pieces of the description disagree,
// the calling Part holds; such choices are noted.
// ---------------------------------------------------------------------------------------
#define VOWL_EXPORTS_MAIN(X) \
  X(int, VOWL_AdapterSelect, (ADAPTER_INFO* pAdapter, PFN_VOWL_CALLBACK callback, HWND hWnd)) \
  X(int, VOWL_AddIMMEBA, (BA_REQUEST request)) \
  X(int, VOWL_BackupStationSetting, (void)) \
  X(int, VOWL_ChannelToFrequency, (ULONG channel)) \
  X(int, VOWL_CheckDuplicatedProfileName, (const char* name128)) \
  X(int, VOWL_CheckIEEE80211H, (void)) \
  X(int, VOWL_CheckAdhoc5GDisable, (void)) \
  X(int, VOWL_CheckBssidRepositTime, (void)) \
  X(int, VOWL_CheckIfAllowBW40InABand, (void)) \
  X(int, VOWL_CheckIfAllowBW40InBGBand, (void)) \
  X(int, VOWL_CheckMSConfigService, (void)) \
  X(int, VOWL_ConnectWPSProfile, (const WPS_CREDENTIAL* credential)) \
  X(int, VOWL_ConvertPhyModeToAdHocMode, (ULONG phyMode, ULONG* pAdhocMode)) \
  X(int, VOWL_CopyProfileToCurrentSetting, (const char* name128)) \
  X(int, VOWL_DeInitial, (void)) \
  X(int, VOWL_DeleteCertificate, (const char* store, const KX_BLOB_KEY* cert)) \
  X(int, VOWL_DeleteProfile, (const char* name128, BOOL bConnectedWithoutProfile)) \
  X(int, VOWL_DetectMoreThanOneUser, (void)) \
  X(int, VOWL_DetectUserAdmin, (void)) \
  X(int, VOWL_DevEnable, (BOOL enable)) \
  X(int, VOWL_DisableDhcpServer, (void)) \
  X(int, VOWL_Disassociate, (void)) \
  X(int, VOWL_EnableAPSD, (WMM_APSD_SETTING setting)) \
  X(int, VOWL_EnableDhcpServer, (BOOL bICS)) \
  X(int, VOWL_EnableDLSetup, (BOOL enable)) \
  X(int, VOWL_EnumCert, (const char* store, CERT_LIST_EX* array, ULONG* pCount)) \
  X(int, VOWL_EnumSystemCertificate, (const char* store, CERT_LIST_EX* array, ULONG* pCount)) \
  /* *cause (may be null): the system's error (an errno value) of a file that could not be \
     written, 0 for a refusal that failed no system call (no such profile, no path) */      \
  X(int, VOWL_ExportProfile, (const char* name128, const char* path, int* cause)) \
  X(int, VOWL_FastPacLoad, (char* buffer, ULONG size, const char* identity, BOOL flag)) \
  X(int, VOWL_FastPacSave, (const BYTE* pac1040, const char* pacInfo, const char* pacAid)) \
  X(int, VOWL_FlushBSSIDList, (ULONG oldPhyMode, ULONG newPhyMode)) \
  X(int, VOWL_FreeCertArray, (CERT_LIST_EX* array, ULONG* pCount)) \
  X(int, VOWL_FrequencyToChannel, (ULONG kHz)) \
  X(int, VOWL_GetAvailableAdapters, (ADAPTER_LIST* list, ULONG capacity)) \
  X(int, VOWL_GetAvailableChannels, (ULONG networkType, ULONG phyMode, ULONG adhocMode, BYTE* channels64, ULONG* pCount, BOOL flag)) \
  X(int, VOWL_GetCertificateManagerParam, (void* param)) \
  X(int, VOWL_GetCurrentDeviceModel, (ULONG* pModel)) \
  X(int, VOWL_GetMaxCountryRegion, (ULONG* pMax24, ULONG* pMax5)) \
  X(int, VOWL_GetNextProfileID, (char* buffer128)) \
  X(int, VOWL_GetUSBversion, (ULONG* pVersion)) \
  X(int, VOWL_GetWAPIProgress, (void)) \
  X(int, VOWL_GetWinOS, (void)) \
  X(int, VOWL_ImportProfile, (const char* path)) \
  X(int, VOWL_InitAPSetting, (void)) \
  X(int, VOWL_InitExtregWPS, (void)) \
  X(int, VOWL_Initial, (const char* vendor, HWND hWnd)) \
  X(int, VOWL_IPDataToStr, (const BYTE* ip4, char* text16)) \
  X(int, VOWL_Is80211ASupport, (void)) \
  X(int, VOWL_Is80211NSupport, (void)) \
  X(int, VOWL_IsAllowStandardUserSetAdvance, (void)) \
  X(int, VOWL_IsAllowStandardUserSetProfile, (void)) \
  X(int, VOWL_IsDeviceExist, (const ADAPTER_INFO* pAdapter)) \
  X(int, VOWL_IsDuplicateProfileID, (LONG id)) \
  X(int, VOWL_IsEapHostInstalled, (void)) \
  X(int, VOWL_IsEnableICS, (void)) \
  X(int, VOWL_IsExportablePrivateKey, (const KX_BLOB_KEY* cert)) \
  X(int, VOWL_IsSupportAPMode, (void)) \
  X(int, VOWL_IsWAPIConnecting, (void)) \
  X(int, VOWL_IsWAPISupported, (void)) \
  X(int, VOWL_IsWow64, (void)) \
  X(int, VOWL_IsWpaCapable, (void)) \
  X(int, VOWL_IsZeroConfig, (void)) \
  X(int, VOWL_LoadX509ASCertificate, (const char* path)) \
  X(int, VOWL_LoadX509UserCertificate, (const char* path)) \
  X(int, VOWL_OIDQueryInfo, (ULONG oid, void* buffer, ULONG length, ULONG* pReturned)) \
  X(int, VOWL_OIDSetInfo, (ULONG oid, const void* data, ULONG length)) \
  X(int, VOWL_ParseInfoElement, (const NDIS_WLAN_BSSID_EX* entry, IE_INFO* ieInfo)) \
  X(int, VOWL_PasswordHash, (const char* passphrase, const BYTE* ssid, ULONG ssidLength, BYTE* key32)) \
  X(int, VOWL_QueryACMCmd, (ACM_COMMAND* command)) \
  X(int, VOWL_QueryAndReadWMMCapability, (WMM_APSD_SETTING* setting)) \
  X(int, VOWL_QueryAntennaNumber, (ULONG* pNumber)) \
  X(int, VOWL_QueryAPIPAddress, (BYTE* buffer20)) \
  X(int, VOWL_QueryBACap, (BA_CAPABILITY* capability)) \
  X(int, VOWL_QueryBATable, (BA_TABLE* table)) \
  X(int, VOWL_QueryCountryRegion, (ULONG* pRegion, BOOL* p5GHzSelectable, BOOL* p24GHzSelectable)) \
  X(int, VOWL_QueryCurrAddress, (BYTE* mac6)) \
  X(int, VOWL_QueryDLSParameter, (void* parameter)) \
  X(int, VOWL_QueryEEPROMVersion, (BYTE* version2)) \
  X(int, VOWL_QueryFWVersion, (BYTE* version2)) \
  X(int, VOWL_QueryHTPhyMode, (OID_SET_HT_PHYMODE* mode)) \
  X(int, VOWL_QueryHWReg, (ULONG offset, ULONG* pValue)) \
  X(int, VOWL_QueryInitState, (BOOL* pInitialized)) \
  X(int, VOWL_QueryMacAddrs, (BYTE* mac6)) \
  X(int, VOWL_QueryMFPCtrl, (MFP_CONTROL* control)) \
  X(int, VOWL_QueryNetworkTypeSupport, (ULONG* pTypes)) \
  X(int, VOWL_QueryOPMode, (void)) \
  X(int, VOWL_QueryPrivateMsg, (char* buffer, ULONG size)) \
  X(int, VOWL_QuerySTAConfig, (KX_802_11_STA_CONFIG* config)) \
  X(int, VOWL_QueryWirelessMode, (ULONG* pMode)) \
  X(int, VOWL_QueryWLANStatus, (WLAN_STATUS* status, WLAN_STATUS_QUERY query)) \
  X(int, VOWL_QueryWPSAPChannel, (ULONG* pChannel)) \
  X(int, VOWL_QueryWPSHwPbc, (ULONG* pPressed)) \
  X(int, VOWL_QueryWPSProfile, (WPS_PROFILE* profile)) \
  X(int, VOWL_QueryWPSStatus, (ULONG* pStatus)) \
  X(int, VOWL_Read8021XCert, (KX_BLOB_KEY* cert)) \
  X(int, VOWL_ReadAckPolicy, (ULONG* pBE, ULONG* pBK, ULONG* pVI, ULONG* pVO)) \
  X(int, VOWL_ReadActiveProfileName, (char* name128)) \
  X(int, VOWL_ReadAdvanceCfgData, (ADVANCE_CONFIG_DATA* data)) \
  X(int, VOWL_ReadBACap, (ULONG* pBits)) \
  X(int, VOWL_ReadCCX2Cont, (CCX2_CONTROL* control)) \
  X(int, VOWL_ReadConfigData, (ADVANCE_CONFIG_DATA* data)) \
  /* the callers pass a 128-byte or a 256-byte buffer; the library writes at most 128 */ \
  X(int, VOWL_ReadDriverDesc, (char* buffer128)) \
  X(int, VOWL_ReadDriverName, (char* buffer260)) \
  X(int, VOWL_ReadDriverPath, (char* buffer260)) \
  X(int, VOWL_ReadNetCfgInstanceID, (char* buffer256)) \
  X(int, VOWL_ReadNetConfig, (void* config)) \
  X(int, VOWL_ReadOpMode, (void)) \
  X(int, VOWL_ReadPACList, (void* list, ULONG* pCount, const char* profileName)) \
  X(int, VOWL_ReadProfileData, (WLANPROFILE* profile, const char* name128)) \
  X(int, VOWL_ReadProfileList, (WLANPROFILE* array, int* pCount)) \
  X(int, VOWL_ReadPSMode, (ULONG* pMode)) \
  X(int, VOWL_ReadRadioStatus, (void)) \
  X(int, VOWL_ReadSSOCurrProfileName, (char* name128)) \
  X(int, VOWL_ReadSSOInfo, (SSO_SETTING* setting)) \
  X(int, VOWL_ReadSSOStatus, (void* status1036)) \
  X(int, VOWL_ReadWMMMacAddr, (BYTE* mac6)) \
  X(int, VOWL_ReadWPSFlag, (BOOL* pFlag)) \
  X(int, VOWL_ReadWPSProfile, (WPS_MODE* mode, WPS_PROFILE* profile)) \
  X(int, VOWL_Release, (void)) \
  X(int, VOWL_RenewIPAddr, (void)) \
  X(int, VOWL_ResetCounter, (void)) \
  X(int, VOWL_ResetSSOFeature, (void)) \
  X(int, VOWL_ResetToDefaultConnecctionSetting, (void)) \
  X(int, VOWL_RestoreApSetting, (void)) \
  X(int, VOWL_RssiToPercent, (LONG rssi)) \
  X(int, VOWL_RunOnceInitConfigTool, (ULONG* pSelect)) \
  X(int, VOWL_RunOnceInitConfigTxBurst, (void)) \
  X(int, VOWL_SetAckPolicy, (ULONG be, ULONG bk, ULONG vi, ULONG vo)) \
  X(int, VOWL_SetACMCmd, (ACM_COMMAND command)) \
  X(int, VOWL_SetAdvanceSetting, (ADVANCE_OID setting)) \
  X(int, VOWL_SetAndWriteAPSDSetting, (WMM_APSD_SETTING setting)) \
  X(int, VOWL_SetAndWriteOPMode, (ULONG mode)) \
  X(int, VOWL_SetAndWriteRadioState, (BOOL on)) \
  X(int, VOWL_SetAuthMode, (ULONG mode)) \
  X(int, VOWL_SetBACap, (BA_CAPABILITY capability)) \
  X(int, VOWL_SetBSSID, (const BYTE* bssid6)) \
  X(int, VOWL_SetCCXDiagAction, (ULONG action)) \
  X(int, VOWL_SetCCXInfo, (BOOL flag, CCX2_CONTROL control)) \
  X(int, VOWL_SetCoexMode, (char* buffer256)) \
  X(int, VOWL_SetCountryRegion, (ULONG region24, ULONG region5)) \
  X(int, VOWL_SetDesiredRate, (const BYTE* rates, ULONG count)) \
  X(int, VOWL_SetDLSParameter, (const void* parameter)) \
  X(int, VOWL_SetHTPhyMode, (OID_SET_HT_PHYMODE mode)) \
  X(int, VOWL_SetMFPCtrl, (MFP_CONTROL control)) \
  X(int, VOWL_SetWEPKey, (const WLANPROFILE* profile)) \
  X(int, VOWL_SetPhyMode, (ULONG mode)) \
  X(int, VOWL_SetPreferWPSAPPhyType, (ULONG type)) \
  X(int, VOWL_SetStelvonConfigMethod, (ULONG method)) \
  X(int, VOWL_SetReloadDefault, (void)) \
  X(int, VOWL_SetSSID, (NDIS_802_11_SSID ssid)) \
  X(int, VOWL_SetSTAConfig, (const KX_802_11_STA_CONFIG* config)) \
  X(int, VOWL_SetTXRate, (ULONG rate)) \
  X(int, VOWL_SetupX509ASCertificate, (const char* path)) \
  X(int, VOWL_SetupX509UserCertificate, (const char* path)) \
  X(int, VOWL_SetWAPIMode, (ULONG mode)) \
  X(int, VOWL_SetWLANProfile, (const WLANPROFILE* profile)) \
  X(int, VOWL_SetWPSAssociateIE, (BOOL enable)) \
  X(int, VOWL_SetWPSAutoSelect, (BOOL enable)) \
  X(int, VOWL_SetWPSMode, (WPS_MODE mode)) \
  X(int, VOWL_SetWPSProbeReqIE, (BOOL enable)) \
  X(int, VOWL_SetWPSProfile, (WPS_PROFILE profile)) \
  X(int, VOWL_SiteSurveyQuery, (NDIS_802_11_BSSID_LIST_EX* list, ULONG* pSize)) \
  X(int, VOWL_SiteSurveyScan, (PFN_VOWL_SCAN_FINISHED finished)) \
  X(int, VOWL_StartDiagTest, (void)) \
  X(int, VOWL_StartEapHostPeerInvokeConfigUI, (const char* profileName, ULONG* pdwLenBlob, BYTE* pBlob)) \
  X(int, VOWL_StartExtregWPS, (const char* uuid)) \
  X(int, VOWL_StopAuth, (void)) \
  X(int, VOWL_StopDiagTest, (void)) \
  X(int, VOWL_StopExtregWPS, (void)) \
  X(int, VOWL_StrToIPData, (const char* text, BYTE* ip4)) \
  X(int, VOWL_UpdateWMMEnable, (WMM_APSD_SETTING setting)) \
  X(int, VOWL_VerifyCountryRegion, (void)) \
  X(int, VOWL_WlanBuildIHVMessage, (void* message, ULONG size)) \
  X(int, VOWL_WlanConnect, (const char* profileName, ULONG networkType, NDIS_802_11_SSID ssid, ULONG connectMode, ULONG authType, ULONG encryptType)) \
  X(int, VOWL_WlanConvertDot112NdisAuthType, (ULONG value, ULONG* pResult)) \
  X(int, VOWL_WlanConvertDot112NdisEncryptType, (ULONG value, ULONG* pResult)) \
  X(int, VOWL_WlanConvertDot112NdisNetworkType, (ULONG value, ULONG* pResult)) \
  X(int, VOWL_WlanConvertNdis2Dot11AuthType, (ULONG value, ULONG* pResult)) \
  X(int, VOWL_WlanConvertNdis2Dot11EncryptType, (ULONG value, ULONG* pResult)) \
  X(int, VOWL_WlanConvertNdis2Dot11NetworkType, (ULONG value, ULONG* pResult)) \
  X(int, VOWL_WlanDeleteAllWindowsProfiles, (void)) \
  X(int, VOWL_WlanDeleteWindowsProfile, (const char* name64)) \
  X(int, VOWL_WlanDisconnect, (void)) \
  X(int, VOWL_WlanIsAdhocSupportWPA2AES, (void)) \
  X(int, VOWL_WlanIsCCXDiagnosticProfile, (const char* name128)) \
  X(int, VOWL_WlanIsWindowsProfileExist, (const char* name64)) \
  X(int, VOWL_WlanQueryRadioState, (BOOL* pHardware, BOOL* pSoftware)) \
  X(int, VOWL_WlanSendClientAbort, (void)) \
  X(int, VOWL_WlanSendS64Start, (const WCHAR* profileName)) \
  X(int, VOWL_WPSDisconnect, (void)) \
  X(int, VOWL_WriteAckPolicy, (ULONG be, ULONG bk, ULONG vi, ULONG vo)) \
  X(int, VOWL_WriteAdvanceCfgData, (ADVANCE_CONFIG_DATA data)) \
  X(int, VOWL_WriteBACap, (ULONG bits)) \
  X(int, VOWL_WriteDomainName, (const char* name)) \
  X(int, VOWL_WriteIDnPasswd, (const char* identity128, const char* password128)) \
  X(int, VOWL_WriteNetConfig, (const void* config)) \
  X(int, VOWL_WritePACList, (const PAC_LIST* list, const char* profileName)) \
  X(int, VOWL_WriteProfile, (const char* name128, const WLANPROFILE* profile)) \
  X(int, VOWL_WriteProfileID, (const char* name128, LONG id)) \
  X(int, VOWL_WriteRegValue, (const char* name, ULONG type, const void* data, ULONG length)) \
  X(int, VOWL_WriteSSOEnablePersConn, (ULONG enable)) \
  X(int, VOWL_WriteSSOProfile, (const char* name128)) \
  X(int, VOWL_WriteSSOReleaseSUP, (ULONG button)) \
  X(int, VOWL_WriteSSOSavePassword, (ULONG mode)) \
  X(int, VOWL_WriteSSOSetting, (SSO_SETTING setting)) \
  X(int, VOWL_WriteWMMMacAddr, (const BYTE* mac6)) \
  X(int, VOWL_WriteWPSFlag, (BOOL flag)) \
  X(int, VOWL_WriteWPSProfile, (WPS_MODE mode, WPS_PROFILE profile)) \
  X(int, VOWL_ReadExtAPConfig, (EXTAP_CONFIG* config)) \
  X(int, VOWL_WriteExtAPConfig, (EXTAP_CONFIG config)) \
  X(int, VOWL_HostedNetworkSetup, (EXTAP_CONFIG config)) \
  X(int, VOWL_HostedNetworkStopUsing, (void)) \
  X(int, VOWL_HostedNetworkStopUsingAndSetup, (EXTAP_CONFIG config)) \
  X(int, VOWL_HostedNetworkQuerySettings, (EXTAP_CONFIG* config)) \
  X(int, VOWL_HostedNetworkQueryStatus, (HOSTED_NETWORK_STATUS* status)) \
  X(int, VOWL_HostedNetworkStartICS, (void)) \
  X(int, VOWL_HostedNetworkStopICS, (void)) \
  X(int, VOWL_WlanDeleteAllCorvaneWindowsProfiles, (void)) \
  X(int, VOWL_QueryCCXInfo, (CCX2_CONTROL* control)) \
  X(int, VOWL_QueryHWAndSWRadioState, (BOOL* pHardware, BOOL* pSoftware)) \
  X(int, VOWL_ReadWMMTimeout, (ULONG* pTimeout)) \
  X(int, VOWL_WriteWMMTimeout, (ULONG timeout)) \
  X(int, VOWL_IsSupportTDLS, (void)) \
  X(int, VOWL_WriteSSOProfileAndFunc, (const char* name128, BOOL flag)) \
  X(int, VOWL_GetWAPICertInfo, (void* info)) \
  X(int, VOWL_IsSupportVistaSoftAP, (void)) \
  X(int, VOWL_QueryWPSVersion, (ULONG* pVersion))

#define VOWL_EXPORTS_WIFIDIRECT(X) \
  X(int, VOWL_CheckDuplicatedWifiDirectWpseProfileName, (const char* name128)) \
  X(int, VOWL_CheckDuplicatedWifiDirectWpseSsid, (const NDIS_802_11_SSID* ssid)) \
  X(int, VOWL_DeleteWifiDirectWpseProfile, (const char* name128)) \
  X(int, VOWL_ReadActiveWifiDirectWpseProfileName, (char* name128)) \
  X(int, VOWL_ReadWifiDirectWpseProfile, (WIFIDIRECT_WPSE_PROFILE* profile, const char* name128)) \
  X(int, VOWL_ReadWifiDirectWpseProfileList, (WIFIDIRECT_WPSE_PROFILE* array, int* pCount)) \
  X(int, VOWL_SetWifiDirectWpseConfig, (const WIFIDIRECT_WPSE_PROFILE* command)) \
  X(int, VOWL_InitWifiDirect, (HANDLE hStatusEvent)) \
  X(int, VOWL_WriteActiveWifiDirectWpseProfileName, (const char* name128)) \
  X(int, VOWL_WriteWifiDirectWpseProfile, (const WIFIDIRECT_WPSE_PROFILE* profile, const char* name128)) \
  X(int, VOWL_ConnectWPSProfileWithWifiDirectWpse, (ULONG connectParam, const void* block)) \
  X(int, VOWL_QueryWifiDirectStatus, (WIFIDIRECT_STATUS* status)) \
  X(int, VOWL_WriteWifiDirectFlag, (BOOL flag)) \
  X(int, VOWL_ReadWifiDirectFlag, (BOOL* pFlag)) \
  X(int, VOWL_ReadWifiDirectControl, (WIFIDIRECT_SETTING* setting)) \
  X(int, VOWL_StartWifiDirectGO, (void)) \
  X(int, VOWL_StopWifiDirectGO, (void)) \
  X(int, VOWL_DisableWifiDirect, (void)) \
  X(int, VOWL_GetWifiDirectIP, (WIFIDIRECT_IP_INFO* info)) \
  X(int, VOWL_SetWifiDirectIP, (const BYTE* ip4)) \
  X(int, VOWL_WriteWiFiDirectDeviceName, (const char* name64)) \
  X(int, VOWL_ReadWiFiDirectDeviceName, (char* name64)) \
  X(int, VOWL_DeleteWifiDirectWpsePerstEntry, (const void* entry)) \
  /* 64 bytes of pass phrase followed by its 32-bit length */ \
  X(int, VOWL_ReadWiFiDirectDefaultWPAPSK, (BYTE* block68)) \
  X(int, VOWL_ConvertWpsConfigMethodToWpsCapabilityMap, (ULONG configMethod, BOOL bOwn)) \
  X(int, VOWL_ReadWiFiDirectGOssid, (NDIS_802_11_SSID* ssid)) \
  X(int, VOWL_SetMediaServerStartupType, (BOOL automatic)) \
  X(int, VOWL_StopMediaServer, (void)) \
  X(int, VOWL_StartAndSetMediaFolder, (const char* folder256)) \
  X(int, VOWL_SetMediaServerFriendlyName, (const char* name64)) \
  X(int, VOWL_StartMediaServer, (void)) \
  /* The media server as the library that runs it knows it (SERVICE_RUNNING or        \
     SERVICE_STOPPED); *unrecorded (may be null) TRUE while the service store still    \
     says it runs: a stop the store could not record yet. */                          \
  X(int, VOWL_QueryMediaServerState, (BOOL* unrecorded)) \
  /* The folder the running media server shares, at its path now (renamed or moved while  \
     it runs, it is shared there): VOWL_ERROR_SUCCESS with the path in folder (size bytes  \
     with its terminating zero); 0 when none runs, its folder has been removed, or the     \
     path does not fit. */                                                                \
  X(int, VOWL_QueryMediaServerFolder, (char* folder, DWORD size))

#define VOWL_EXPORTS(X) VOWL_EXPORTS_MAIN(X) VOWL_EXPORTS_WIFIDIRECT(X)

// Defined without the guard that VoAPAPI.h and VoCertMgr.h use. A repeated definition is legal
// only while the text is identical, so any change has to be made in all three headers.
#define VO_DECLARE_PFN(ret, name, params) typedef ret(*PFN_##name) params;
// Gives one pointer type per export of both lists. For example, typedef
// int(*PFN_VOWL_SetSSID)(NDIS_802_11_SSID ssid); passes the 36-byte record by value.
VOWL_EXPORTS(VO_DECLARE_PFN)

VO_BEGIN_C
#define VO_DECLARE_EXPORT(ret, name, params) ret name params;
VOWL_EXPORTS(VO_DECLARE_EXPORT)
VO_END_C

#define VOWL_MAIN_EXPORT_COUNT 227
#define VOWL_WIFIDIRECT_EXPORT_COUNT 32
