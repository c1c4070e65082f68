// What the WAPI certificate pages show of a certificate: the serial-number text, and the
// rows of the certificate lists (serial number, issuer, subject, end of validity).
#pragma once

#include <string>
#include <vector>

#include "VoCertMgr.h"
#include "vcl.h"

// The serial number as the certificate pages show it: most significant byte first, two
// upper-case hexadecimal digits each, without a final zero byte (the last of the bytes the
// library gives).  At most the field's 256 bytes are read.
std::string WapiSerialText(const WAPI_CERT_INFO& info);
// A text field of the record up to its terminator or its end.
std::string WapiField(const char (&field)[256]);

// One row of a certificate list.
struct WapiCertRow {
  std::string serial, issuer, subject, validFrom, validTo;
};
WapiCertRow WapiCertRowOf(const WAPI_CERT_INFO& info);

// A list view as the certificate lists are: report style, read-only, whole-row selection,
// grid lines, no headers, the four columns "Serial Number", "Issuer", "Subject" and
// "Validity Period".
void SetupWapiCertListView(TListView* list);
// The list's rows from the records (the last column shows the end of validity).
void FillWapiCertListView(TListView* list, const std::vector<WapiCertRow>& rows);

// The store's counts as far as the store has room.
int WapiStoreCount(const WAPI_CERT_STORE& store);
int WapiExtraASCount(const WAPI_CERT_LIST_EX& entry);
