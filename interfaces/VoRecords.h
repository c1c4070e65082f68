// Records shared by both driver libraries (VoWLAPI and VoAPAPI): the SSID value, the
// adapter record and the adapter list, and the transmit-setting bit field.
// All records are little-endian wire formats; sizes and offsets are checked below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "windows.h"

#ifdef __cplusplus
#define VO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#define VO_CHECK_SIZE(type, size) VO_STATIC_ASSERT(sizeof(type) == (size), #type " size")
#define VO_CHECK_OFFSET(type, field, off) \
  VO_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " offset")

#pragma pack(push, 1)

// SSID value: a 32-bit length (0..32) followed by 32 unterminated bytes.
typedef struct _NDIS_802_11_SSID {
  ULONG SsidLength;
  UCHAR Ssid[32];
} NDIS_802_11_SSID, *PNDIS_802_11_SSID;
VO_CHECK_SIZE(NDIS_802_11_SSID, 36);

// One wireless adapter (1300 bytes).  Type codes 0..3 are the basic adapters; any other
// value enables the extended features.
typedef struct _ADAPTER_INFO {
  char chDescription[64];     // 0: device description
  char chHardwareID[64];      // 64: hardware identifier (handed to the mode switcher)
  char chText3[264];          // 128: a further text; cleared by the programs, never read
  char chText4[384];          // 392: a further text; cleared by the programs, never read
  char chLocation[256];       // 776: location information
  char chManufacturer[256];   // 1032: manufacturer
  ULONG nAdapterType;         // 1288: adapter type code
  UCHAR reserved[8];          // 1292: not used by the programs
} ADAPTER_INFO, *PADAPTER_INFO;
VO_CHECK_SIZE(ADAPTER_INFO, 1300);
VO_CHECK_OFFSET(ADAPTER_INFO, chHardwareID, 64);
VO_CHECK_OFFSET(ADAPTER_INFO, chText3, 128);
VO_CHECK_OFFSET(ADAPTER_INFO, chText4, 392);
VO_CHECK_OFFSET(ADAPTER_INFO, chLocation, 776);
VO_CHECK_OFFSET(ADAPTER_INFO, chManufacturer, 1032);
VO_CHECK_OFFSET(ADAPTER_INFO, nAdapterType, 1288);

// Adapter list: a 32-bit count followed by `count` records (entry i at 4 + 1300 * i).
// The caller's buffer holds 4 + 1300 * capacity bytes; this type describes capacity 1.
typedef struct _ADAPTER_LIST {
  ULONG count;
  ADAPTER_INFO Adapter[1];
} ADAPTER_LIST, *PADAPTER_LIST;
VO_CHECK_SIZE(ADAPTER_LIST, 1304);
#define ADAPTER_LIST_BYTES(capacity) (4u + 1300u * (unsigned)(capacity))

#pragma pack(pop)

#ifdef __cplusplus
#include <cstring>
#include <string>
// Entry i of an adapter list (the caller keeps i below the list's capacity).
inline const ADAPTER_INFO& VoAdapterListEntry(const ADAPTER_LIST* list, ULONG i) {
  return *reinterpret_cast<const ADAPTER_INFO*>(reinterpret_cast<const unsigned char*>(list) + ADAPTER_LIST_BYTES(i));
}
// A text field of an adapter record, read within its field even when it is unterminated.
template <size_t N>
inline std::string VoAdapterText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
#endif

// TRANSMIT_SETTING: 802.11n transmit settings in one 32-bit word (bit 0 first).
typedef union _TRANSMIT_SETTING {
  struct {
    ULONG PhyMode : 4;     // 0-3
    ULONG MCS : 7;         // 4-10, 33 = automatic
    ULONG BW : 1;          // 11: 40 MHz
    ULONG ShortGI : 1;     // 12
    ULONG STBC : 1;        // 13
    ULONG TRANSNO : 2;     // 14-15
    ULONG HTMODE : 1;      // 16
    ULONG EXTCHA : 2;      // 17-18
    ULONG LEGACYMODE : 2;  // 19-20
    ULONG rsv : 11;        // 21-31
  };
  ULONG word;
} TRANSMIT_SETTING;
VO_CHECK_SIZE(TRANSMIT_SETTING, 4);

// Result codes shared by both libraries.
#define VOWL_ERROR_SUCCESS 1
#define VOWL_ERROR_BUFFER_TOO_SMALL (-10)
