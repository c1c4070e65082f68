// VoAPAPI: the access-point driver library.  Records, constants and the signature of every
// export (see VoWLAPI.h for the conventions: PFN_X types, the X-macro list, declarations).
#pragma once

#include "VoRecords.h"

#pragma pack(push, 1)

// The stored access-point configuration (548 bytes).
typedef struct _AP_CONFIG_DATA {
  // The first 36 bytes have the layout of NDIS_802_11_SSID: a 32-bit count of the bytes used in
  // Ssid, then the 32 bytes.
  ULONG SsidLength;                    // 0x000
  char Ssid[32];                       // 0x004
  // These values equal PHY_11BG_MIXED (0), PHY_11A (2), PHY_11AN_MIXED (8) and PHY_11BGN_MIXED (9)
  // in VoWLAPI.h.
  ULONG WirelessMode;                  // 0x024: 0/2 legacy, 9/8 with 802.11n
  ULONG lFreq;                         // 0x028: kHz
  ULONG bBW40;                         // 0x02C
  // One TRANSMIT_SETTING word: read its fields through the union, or the whole value through
  // .word.
  TRANSMIT_SETTING TransmitSetting;    // 0x030
  UCHAR rsv034[4];                     // 0x034
  ULONG lTxPower;                      // 0x038: 0 100 %, 1 75 %, 2 50 %, 3 25 %, 4 lowest
  ULONG dwOpaque1;                     // 0x03C
  ULONG CountryRegion;                 // 0x040
  ULONG CountryRegionABand;            // 0x044
  UCHAR rsv048[4];                     // 0x048
  ULONG BeaconPeriod;                  // 0x04C
  UCHAR rsv050[8];                     // 0x050
  ULONG dwOpaque2;                     // 0x058
  ULONG dwOpaque3;                     // 0x05C
  ULONG bNoForwarding;                 // 0x060
  ULONG bHideSSID;                     // 0x064
  ULONG dwOpaque4;                     // 0x068
  UCHAR rsv06C[4];                     // 0x06C
  // The span from here to the end of WEPKey, 0x070 up to 0x220, is 432 bytes, and its address is
  // what VOAP_SetAuthSecuKey takes. Moving a field into or out of it changes what that call
  // receives.
  ULONG enumAuthenMode;                // 0x070: security part begins
  ULONG enumEncryStatus;               // 0x074
  char PSKKey[64];                     // 0x078
  ULONG PSKKeyLength;                  // 0x0B8
  ULONG RekeyInterval;                 // 0x0BC
  ULONG RekeyMethod;                   // 0x0C0
  // The 72 reserved bytes fill 0x0C4 up to 0x10C (0xC4 + 0x48). They still travel with the record
  // and keep wepDefaultKey at its checked offset.
  UCHAR rsv0C4[72];                    // 0x0C4
  ULONG wepDefaultKey;                 // 0x10C
  // One type per WEP key: WEPKeyType[i] goes with WEPKey[i]. The four 64-byte key slots run from
  // 0x120 to 0x220.
  ULONG WEPKeyType[4];                 // 0x110
  char WEPKey[4][64];                  // 0x120: security part ends
  ULONG IdleTime;                      // 0x220
} AP_CONFIG_DATA;
// These checks stop the build if a field is added, removed or resized, because the record crosses
// the library boundary at these exact offsets. The size 548 is IdleTime's offset 0x220 plus its 4
// bytes.
VO_CHECK_SIZE(AP_CONFIG_DATA, 548);
VO_CHECK_OFFSET(AP_CONFIG_DATA, WirelessMode, 0x024);
VO_CHECK_OFFSET(AP_CONFIG_DATA, TransmitSetting, 0x030);
VO_CHECK_OFFSET(AP_CONFIG_DATA, lTxPower, 0x038);
VO_CHECK_OFFSET(AP_CONFIG_DATA, CountryRegion, 0x040);
VO_CHECK_OFFSET(AP_CONFIG_DATA, BeaconPeriod, 0x04C);
VO_CHECK_OFFSET(AP_CONFIG_DATA, dwOpaque2, 0x058);
VO_CHECK_OFFSET(AP_CONFIG_DATA, bHideSSID, 0x064);
VO_CHECK_OFFSET(AP_CONFIG_DATA, enumAuthenMode, 0x070);
VO_CHECK_OFFSET(AP_CONFIG_DATA, PSKKey, 0x078);
VO_CHECK_OFFSET(AP_CONFIG_DATA, PSKKeyLength, 0x0B8);
VO_CHECK_OFFSET(AP_CONFIG_DATA, RekeyMethod, 0x0C0);
VO_CHECK_OFFSET(AP_CONFIG_DATA, wepDefaultKey, 0x10C);
VO_CHECK_OFFSET(AP_CONFIG_DATA, WEPKeyType, 0x110);
VO_CHECK_OFFSET(AP_CONFIG_DATA, WEPKey, 0x120);
VO_CHECK_OFFSET(AP_CONFIG_DATA, IdleTime, 0x220);
// Must stay equal to the offset checked for enumAuthenMode. The record's address plus this value
// is the pointer handed to VOAP_SetAuthSecuKey.
#define AP_CONFIG_SECURITY_OFFSET 0x070u

// Companion record rebuilt from AP_CONFIG_DATA before every write (112 bytes).
typedef struct _AP_CONFIG_EXTRA {
  // The fields share names with AP_CONFIG_DATA fields but sit in a different order, so each must
  // be copied by name, not as a block. VOAP_WriteandSetConfigData takes both records by value,
  // while VOAP_SetConfigData takes them by address.
  ULONG dwOpaque2;       // 0x00
  ULONG dwOpaque3;       // 0x04
  ULONG bNoForwarding;   // 0x08
  ULONG bHideSSID;       // 0x0C
  ULONG dwOpaque1;       // 0x10
  ULONG dwOpaque4;       // 0x14
  // IdleTime is 16 bits here but 32 in AP_CONFIG_DATA, so an idle time above 65535 does not
  // survive the copy into this record.
  USHORT IdleTime;       // 0x18
  // The 78 reserved bytes carry the record from 0x1A up to 0x68, where RekeyMethod lies.
  UCHAR rsv1A[78];       // 0x1A
  ULONG RekeyMethod;     // 0x68
  ULONG RekeyInterval;   // 0x6C
} AP_CONFIG_EXTRA;
VO_CHECK_SIZE(AP_CONFIG_EXTRA, 112);
VO_CHECK_OFFSET(AP_CONFIG_EXTRA, IdleTime, 0x18);
VO_CHECK_OFFSET(AP_CONFIG_EXTRA, RekeyMethod, 0x68);
VO_CHECK_OFFSET(AP_CONFIG_EXTRA, RekeyInterval, 0x6C);

// The access point's link status (552 bytes).
typedef struct _AP_WLAN_STATUS {
  // Only this 32-bit status is named; the remaining 548 bytes are not broken out, giving 552 bytes
  // in all.
  ULONG ConnectStatus;  // 0 = up (NdisMediaStateConnected)
  UCHAR rsv[548];
} AP_WLAN_STATUS;
VO_CHECK_SIZE(AP_WLAN_STATUS, 552);

// Six address bytes and two reserved bytes, so entry i of a list lies at offset 8 + 8 * i.
typedef struct _AP_ACL_ENTRY {
  UCHAR Addr[6];
  UCHAR rsv[2];
} AP_ACL_ENTRY;

#define AP_ACL_MAX_ENTRIES 32
// The array has room for AP_ACL_MAX_ENTRIES (32) entries; AP_ACL_USED_ENTRIES is a separate limit
// of 16.
#define AP_ACL_USED_ENTRIES 16
typedef struct _AP_ACCESS_CONTROL_LIST {
  ULONG Policy;  // 0 disabled, 1 allow listed, 2 reject listed
  // The number of entries in use at the front of Entry. The size is 4 + 4 + 32 * 8, which gives
  // the 264 checked below.
  ULONG Num;
  AP_ACL_ENTRY Entry[AP_ACL_MAX_ENTRIES];
} AP_ACCESS_CONTROL_LIST;
VO_CHECK_SIZE(AP_ACCESS_CONTROL_LIST, 264);
VO_CHECK_OFFSET(AP_ACCESS_CONTROL_LIST, Entry, 8);

// Address block of VOAP_GetNetConfig (32 bytes).
typedef struct _AP_NET_CONFIG {
  // Only the address and the mask are named: 4 bytes each, at offsets 4 and 8. There are 4 bytes
  // before them and 20 after, making a 32-byte block.
  UCHAR rsv0[4];
  UCHAR IpAddress[4];   // 0x04
  UCHAR SubnetMask[4];  // 0x08
  UCHAR rsv0C[20];
} AP_NET_CONFIG;
VO_CHECK_SIZE(AP_NET_CONFIG, 32);

typedef struct _MAC_TABLE_ENTRY {
  UCHAR Addr[6];
  UCHAR Aid;
  UCHAR Psm;
} MAC_TABLE_ENTRY;
VO_CHECK_SIZE(MAC_TABLE_ENTRY, 8);

#define MAC_TABLE_MAX_ENTRIES 32
// A 4-byte count plus 32 entries of 8 bytes gives 260 bytes.
typedef struct _MAC_TABLE {
  ULONG Num;
  MAC_TABLE_ENTRY Entry[MAC_TABLE_MAX_ENTRIES];
} MAC_TABLE;
VO_CHECK_SIZE(MAC_TABLE, 260);

// Packing 1 keeps this entry at 10 bytes instead of padding it to 12, which makes MAC_TABLE_HT 4 +
// 32 * 10 = 324 bytes. The two tables differ in stride and are taken by different queries:
// VOAP_QueryMacTableNOT_11N and VOAP_QueryMacTable.
typedef struct _MAC_TABLE_ENTRY_HT {
  UCHAR Addr[6];
  UCHAR Aid;
  UCHAR Psm;
  USHORT HTSetting;  // transmit setting towards the station
} MAC_TABLE_ENTRY_HT;
VO_CHECK_SIZE(MAC_TABLE_ENTRY_HT, 10);

typedef struct _MAC_TABLE_HT {
  ULONG Num;
  MAC_TABLE_ENTRY_HT Entry[MAC_TABLE_MAX_ENTRIES];
} MAC_TABLE_HT;
VO_CHECK_SIZE(MAC_TABLE_HT, 324);

#pragma pack(pop)

// The size of the text buffers taken by VOAP_ReadAccessPolicy and VOAP_ReadAccessList, the
// parameters named text1024.
#define AP_ACCESS_TEXT_BYTES 1024
#define MSG_AP_SHOW_MAIN 0x501  // 1281

// Each entry has the form X(result, name, (parameters)). The list is expanded below once into PFN_
// typedefs and once into C-linkage declarations, so an export is added or changed in this one
// place. VOAP_EXPORT_COUNT (79) matches the entries and has to be kept in step by hand.
#define VOAP_EXPORTS(X) \
  X(int, VOAP_Initial, (const char* vendor, HWND hWnd)) \
  X(int, VOAP_DeInitial, (void)) \
  X(int, VOAP_GetWinOS, (void)) \
  X(int, VOAP_IsFileExist, (const char* path)) \
  X(int, VOAP_FrequencyToChannel, (ULONG kHz)) \
  X(int, VOAP_ChannelToFrequency, (ULONG channel)) \
  X(int, VOAP_StrToIPData, (const char* text, BYTE* ip4)) \
  X(int, VOAP_IPDataToStr, (const BYTE* ip4, char* text16)) \
  X(int, VOAP_GetAvailableAdapters, (ADAPTER_LIST* list, ULONG capacity)) \
  X(int, VOAP_AdapterSelect, (ADAPTER_INFO* pAdapter, void* callback, HWND hWnd)) \
  X(int, VOAP_IsDeviceExist, (const ADAPTER_INFO* pAdapter)) \
  X(int, VOAP_GetDriverPath, (const ADAPTER_INFO* pAdapter, char* path260)) \
  X(int, VOAP_OIDQueryInfo, (ULONG oid, void* buffer, ULONG length, ULONG* pReturned)) \
  X(int, VOAP_OIDSetInfo, (ULONG oid, const void* data, ULONG length)) \
  X(int, VOAP_ReadRegValue, (const char* name, ULONG* pType, void* data, ULONG* pLength)) \
  X(int, VOAP_WriteRegValue, (const char* name, ULONG type, const void* data, ULONG length)) \
  X(int, VOAP_GetNetConfig, (const ADAPTER_INFO* pAdapter, AP_NET_CONFIG* config)) \
  X(int, VOAP_GetMacAddrs, (BYTE* mac6)) \
  X(int, VOAP_GetEEPROMVer, (BYTE* version2)) \
  X(int, VOAP_GetFirmwareVer, (BYTE* version2)) \
  X(int, VOAP_IsWow64, (void)) \
  X(int, VOAP_DetectUserAdmin, (void)) \
  X(int, VOAP_DetectMoreThanOneProcess, (void)) \
  X(int, VOAP_Is80211ASupport, (void)) \
  X(int, VOAP_Is80211NSupport, (void)) \
  X(int, VOAP_QueryOPMode, (void)) \
  X(int, VOAP_SetOPMode, (ULONG mode)) \
  X(int, VOAP_CheckIEEE80211H, (void)) \
  X(int, VOAP_IsZeroConfig, (void)) \
  X(int, VOAP_StopXpZeroConfig, (void)) \
  X(int, VOAP_GetCurrentDeviceModel, (ULONG* pModel)) \
  X(int, VOAP_QueryHTStatus, (void* status)) \
  X(int, VOAP_ResetStatisticsCounter, (void)) \
  X(int, VOAP_QueryMacTableNOT_11N, (MAC_TABLE* table)) \
  X(int, VOAP_QueryMacTable, (MAC_TABLE_HT* table)) \
  X(int, VOAP_ReadAccessPolicy, (char* text1024)) \
  X(int, VOAP_ReadAccessList, (char* text1024)) \
  X(int, VOAP_WriteAccessPolicy, (ULONG policy)) \
  X(int, VOAP_WriteAccessList, (const char* text, ULONG length)) \
  X(int, VOAP_Set80211ACL, (const AP_ACCESS_CONTROL_LIST* list)) \
  X(int, VOAP_QueryApWLANStatus, (AP_WLAN_STATUS* status)) \
  X(int, VOAP_QuerySTAConfig, (void* config32)) \
  X(int, VOAP_QueryCountryRegion, (ULONG* pRegion, BOOL* p5GHzSelectable, BOOL* p24GHzSelectable)) \
  X(int, VOAP_GetCountryChannel, (BYTE* list5_32, BYTE* list24_32, ULONG* pCount24, ULONG* pCount5, ULONG region24, ULONG region5)) \
  X(int, VOAP_ReadConfigData, (AP_CONFIG_DATA* config)) \
  X(int, VOAP_WriteandSetConfigData, (AP_CONFIG_DATA config, AP_CONFIG_EXTRA extra)) \
  X(int, VOAP_GetSideBandParaFromE2PROM_BG, (ULONG* pValue)) \
  X(int, VOAP_Query80211CONFIGURATION, (void* configuration32)) \
  X(int, VOAP_QueryInitialState, (ULONG* pState)) \
  X(int, VOAP_SetConfigData, (AP_CONFIG_DATA* config, AP_CONFIG_EXTRA* extra)) \
  X(int, VOAP_QueryAuthMode, (ULONG* pMode)) \
  X(int, VOAP_ReadAuthMode, (ULONG* pMode)) \
  X(int, VOAP_QuerySignalStrength, (ULONG* pStrength)) \
  X(int, VOAP_ConvertRssiToSignalQuality, (ULONG strength)) \
  X(int, VOAP_QueryEventTable, (void* table)) \
  X(int, VOAP_RestoreStationSetting, (void)) \
  X(int, VOAP_QueryAIRONETIP, (void* info)) \
  /* security: address of AP_CONFIG_DATA + 0x070 (authentication .. WEP keys) */ \
  X(int, VOAP_SetAuthSecuKey, (const void* security, const char* ssid, ULONG ssidLength)) \
  X(int, VOAP_QueryHWReg, (ULONG offset, ULONG* pValue)) \
  X(int, VOAP_SetHWReg, (ULONG offset, ULONG value)) \
  X(int, VOAP_QueryRxAgcVgcTuning, (ULONG* pValue)) \
  X(int, VOAP_SetRxAgcVgcTuning, (ULONG value)) \
  X(int, VOAP_SetGENMICERROR, (ULONG value)) \
  X(int, VOAP_ConvertMACStrToByte, (const char* text, BYTE* mac6)) \
  X(int, VOAP_SetIMMEBA, (const void* request14)) \
  X(int, VOAP_WriteBACap, (ULONG bits)) \
  X(int, VOAP_ReadBACap, (ULONG* pBits)) \
  X(int, VOAP_QueryBACap, (void* capability8)) \
  X(int, VOAP_SetBACap, (const void* capability8)) \
  X(int, VOAP_QueryBATable, (void* table)) \
  X(int, VOAP_GetAPDefault, (AP_CONFIG_DATA* config)) \
  X(int, VOAP_InitAPSettings, (void)) \
  X(int, VOAP_QuerySWRadioState, (BOOL* pRadioOn, ULONG* pOther)) \
  X(int, VOAP_CheckAllowBW40ForBand, (ULONG* pBands)) \
  X(int, VOAP_WlanDeleteAllCorvaneWindowsProfiles, (void)) \
  X(int, VOAP_SetVistaWindowsProfile, (const char* ssid, ULONG ssidLength)) \
  X(int, VOAP_DeleteVistaWindowsProfile, (void)) \
  X(int, VOAP_EnableDhcpServer, (void)) \
  X(int, VOAP_DisableDhcpServer, (void))

#ifndef VO_DECLARE_PFN
// The guard lets a header included earlier supply the macro. This body is token for token the one
// in VoWLAPI.h, which is what allows VoWLAPI.h to define it again without a guard.
#define VO_DECLARE_PFN(ret, name, params) typedef ret(*PFN_##name) params;
#endif
// Gives one pointer type per export. For example, X(int, VOAP_SetOPMode, (ULONG mode)) becomes
// typedef int(*PFN_VOAP_SetOPMode)(ULONG mode);
VOAP_EXPORTS(VO_DECLARE_PFN)

VO_BEGIN_C
#ifndef VO_DECLARE_EXPORT
#define VO_DECLARE_EXPORT(ret, name, params) ret name params;
#endif
VOAP_EXPORTS(VO_DECLARE_EXPORT)
VO_END_C

#define VOAP_EXPORT_COUNT 79
