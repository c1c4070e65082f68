// VoCertMgr: the WAPI certificate store library.  Every caller tests the entry point first;
// the library is optional.
#pragma once

#include "VoRecords.h"

// The store record (a 32-bit count and room for 16 certificates of 28304 bytes) is laid
// out by the profile editor's certificate page; the library fills it in place.
#define VOCERT_STORE_BYTES 452868u
#define VOCERT_ENTRY_BYTES 28304u
#define VOCERT_MAX_ENTRIES 16
#define VOCERT_MAX_EXTRA_AS 16
#define VOCERT_IDENTITY_BYTES 256

#pragma pack(push, 1)

// One certificate's details (1556 bytes).
typedef struct _WAPI_CERT_INFO {
  ULONG nVersion;          // 0: certificate version (1..3)
  ULONG nType;             // 4: 1 X.509; any other value another format
  ULONG nSerialLen;        // 8: serial-number bytes in `serial`, 0..256
  UCHAR serial[256];       // 12: serial number, least significant byte first
  char chIssuer[256];      // 268: issuer name, one line, NUL-terminated
  char chSubject[256];     // 524: subject name
  char chValidFrom[256];   // 780: start of validity, "YYYY-MM-DD HH:MM:SS" UTC
  char chValidTo[256];     // 1036: end of validity
  UCHAR reserved[256];     // 1292: not read by the client
  ULONG nIdentityKey1;     // 1548: keys for VoCertMgr_GetIdentity
  ULONG nIdentityKey2;     // 1552
} WAPI_CERT_INFO;
VO_CHECK_SIZE(WAPI_CERT_INFO, 1556);
VO_CHECK_OFFSET(WAPI_CERT_INFO, serial, 12);
VO_CHECK_OFFSET(WAPI_CERT_INFO, chIssuer, 268);
VO_CHECK_OFFSET(WAPI_CERT_INFO, chSubject, 524);
VO_CHECK_OFFSET(WAPI_CERT_INFO, chValidFrom, 780);
VO_CHECK_OFFSET(WAPI_CERT_INFO, chValidTo, 1036);
VO_CHECK_OFFSET(WAPI_CERT_INFO, nIdentityKey1, 1548);
VO_CHECK_OFFSET(WAPI_CERT_INFO, nIdentityKey2, 1552);

// One installed user certificate with its AS certificate and extra AS certificates
// (28304 bytes).
typedef struct _WAPI_CERT_LIST_EX {
  WAPI_CERT_INFO userCert;                       // 0
  UCHAR reserved[292];                           // 1556: not read by the client
  WAPI_CERT_INFO asCert;                         // 1848
  ULONG nExtraASCount;                           // 3404: 0..16
  WAPI_CERT_INFO extraAS[VOCERT_MAX_EXTRA_AS];   // 3408
} WAPI_CERT_LIST_EX;
VO_CHECK_SIZE(WAPI_CERT_LIST_EX, VOCERT_ENTRY_BYTES);
VO_CHECK_OFFSET(WAPI_CERT_LIST_EX, asCert, 1848);
VO_CHECK_OFFSET(WAPI_CERT_LIST_EX, nExtraASCount, 3404);
VO_CHECK_OFFSET(WAPI_CERT_LIST_EX, extraAS, 3408);

// The store: a count (0..16) and the entries in the library's order.
typedef struct _WAPI_CERT_STORE {
  ULONG nCertCount;
  WAPI_CERT_LIST_EX certs[VOCERT_MAX_ENTRIES];
} WAPI_CERT_STORE;
VO_CHECK_SIZE(WAPI_CERT_STORE, VOCERT_STORE_BYTES);

// An identity as VoCertMgr_GetIdentity writes it (258 bytes): a 16-bit length and the
// bytes (the DER subject, issuer and serial number of the certificate).  The library
// writes at most 255 bytes, so that a profile's one-byte length holds every identity.
typedef struct _WAPI_IDENTITY {
  USHORT nLength;
  UCHAR data[VOCERT_IDENTITY_BYTES];
} WAPI_IDENTITY;
VO_CHECK_SIZE(WAPI_IDENTITY, 258);

#pragma pack(pop)

#define VOCERT_IDENTITY_KIND_AS 0
#define VOCERT_IDENTITY_KIND_USER 1

// Results of the two install calls: success is VOCERT_OK, a code outside both failure
// lists; the failure codes follow.
#define VOCERT_OK 0
#define VOCERT_ERR_USER_INVALID 1
#define VOCERT_ERR_AS_INVALID 2
#define VOCERT_ERR_EXTRA_AS_ISSUER 3
#define VOCERT_ERR_AS_ISSUER 4
#define VOCERT_ERR_MISMATCH 5
#define VOCERT_ERR_INSTALLED 6
#define VOCERT_ERR_FULL 7
// The certificate was taken but the store could not be written: nothing was installed.
#define VOCERT_ERR_NOT_STORED 8

#define VOCERT_EXPORTS(X) \
  X(int, VoCertMgr_IsLegal, (const char* path)) \
  X(int, VoCertMgr_GetCert, (void* store)) \
  X(int, VoCertMgr_ClearCert, (void* store)) \
  X(int, VoCertMgr_WriteUserASCert, (void* store, const char* userPath256, const char* asPath256)) \
  X(int, VoCertMgr_WriteExtraASCertByIndex, (void* store, const char* asPath256, int entry)) \
  X(int, VoCertMgr_DeleteUserASCertByIndex, (void* store, int entry)) \
  X(int, VoCertMgr_DeleteExtraASCertByIndex, (void* store, int entry, int extraAS)) \
  X(int, VoCertMgr_MoveCert, (void* store, int entry, int up)) \
  X(int, VoCertMgr_GetCertIndex, (void* store, const char* subject)) \
  /* kind 1 user (both keys of userCert), 0 AS (key 1 of an AS certificate, 0); */ \
  /* writes a WAPI_IDENTITY */ \
  X(int, VoCertMgr_GetIdentity, (int kind, ULONG key1, ULONG key2, void* identityOut))

#ifndef VO_DECLARE_PFN
#define VO_DECLARE_PFN(ret, name, params) typedef ret(*PFN_##name) params;
#endif
VOCERT_EXPORTS(VO_DECLARE_PFN)

VO_BEGIN_C
#ifndef VO_DECLARE_EXPORT
#define VO_DECLARE_EXPORT(ret, name, params) ret name params;
#endif
VOCERT_EXPORTS(VO_DECLARE_EXPORT)
VO_END_C

#define VOCERT_EXPORT_COUNT 10
