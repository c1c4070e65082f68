// VoCertMgr: the WAPI certificate store library.  Every caller tests the entry point first;
// the library is optional.
#pragma once

#include "VoRecords.h"

// The store record (a 32-bit count and room for 16 certificates of 28304 bytes) is laid
// out by the profile editor's certificate page; the library fills it in place.
#define VOCERT_STORE_BYTES 452868u
#define VOCERT_ENTRY_BYTES 28304u
#define VOCERT_MAX_ENTRIES 16

// Failure codes of the two install calls.
#define VOCERT_ERR_USER_INVALID 1
#define VOCERT_ERR_AS_INVALID 2
#define VOCERT_ERR_EXTRA_AS_ISSUER 3
#define VOCERT_ERR_AS_ISSUER 4
#define VOCERT_ERR_MISMATCH 5
#define VOCERT_ERR_INSTALLED 6
#define VOCERT_ERR_FULL 7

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
  /* kind 1 user, 0 AS; the identity is written as a length byte and its bytes */ \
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
