/*
 * Turns WAPI certificate records into display text and shows them in a list view. WapiCertRowOf
 * builds a row from a record's serial bytes and its bounded text fields. SetupWapiCertListView
 * sets the list's style and its four columns, and FillWapiCertListView then replaces every item
 * with one item per row. The two count helpers clamp store counts to the fixed array limits.
 */
#include "WapiCertList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::string WapiSerialText(const WAPI_CERT_INFO& info) {
  size_t n = std::min<size_t>(info.nSerialLen, sizeof info.serial);
  // One trailing zero byte is dropped, then the bytes are read last to first. For example, serial
  // {0x01, 0x2A, 0x00} with nSerialLen 3 gives "2A01".
  if (n > 0 && info.serial[n - 1] == 0) --n;
  std::string s;
  char hex[3];
  for (size_t i = n; i-- > 0;) {
    snprintf(hex, sizeof hex, "%02X", info.serial[i]);
    s += hex;
  }
  return s;
}

std::string WapiField(const char (&field)[256]) { return std::string(field, strnlen(field, sizeof field)); }

WapiCertRow WapiCertRowOf(const WAPI_CERT_INFO& info) {
  return {WapiSerialText(info), WapiField(info.chIssuer), WapiField(info.chSubject), WapiField(info.chValidFrom),
          WapiField(info.chValidTo)};
}

void SetupWapiCertListView(TListView* list) {
  list->SetViewStyle(vsReport);
  list->SetReadOnly(true);
  list->SetRowSelect(true);
  list->SetGridLines(true);
  list->SetShowColumnHeaders(false);
  list->GetColumns()->Clear();
  const struct { const char* caption; int width; } columns[] = {
      {"Serial Number", 70}, {"Issuer", 70}, {"Subject", 78}, {"Validity Period", 70}};
  for (const auto& c : columns) {
    TListColumn* col = list->GetColumns()->Add();
    col->SetCaption(c.caption);
    col->SetWidth(c.width);
  }
}

void FillWapiCertListView(TListView* list, const std::vector<WapiCertRow>& rows) {
  list->GetItems()->BeginUpdate();
  list->GetItems()->Clear();
  for (const WapiCertRow& r : rows) {
    TListItem* item = list->GetItems()->Add();
    item->SetCaption(r.serial);
    item->GetSubItems()->Add(r.issuer);
    item->GetSubItems()->Add(r.subject);
    // validFrom is not shown; the fourth column holds validTo.
    item->GetSubItems()->Add(r.validTo);
  }
  list->GetItems()->EndUpdate();
}

int WapiStoreCount(const WAPI_CERT_STORE& store) {
  return static_cast<int>(std::min<ULONG>(store.nCertCount, VOCERT_MAX_ENTRIES));
}

int WapiExtraASCount(const WAPI_CERT_LIST_EX& entry) {
  return static_cast<int>(std::min<ULONG>(entry.nExtraASCount, VOCERT_MAX_EXTRA_AS));
}
