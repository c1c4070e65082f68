/*
 * Builds the profile editor's WAPI certificate page and keeps its two lists in step with the
 * editor's certificate store and its stored user and AS identities. Rows of the mode list carry 0
 * (automatic) or 1 (manual). Rows of the certificate list carry the index of their store entry,
 * which CurrentEntry turns back into an entry. Entering the page selects the mode, then matches
 * the stored identities against each certificate, then shows the details. Each change of mode or
 * certificate writes the identities back to the editor at once, so the editor always holds those
 * of the visible choice.
 */
#include "ProfileEditWAPICertPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AdvancedForm.h"
#include "MainForm.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "ResourceForm.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"

namespace {

// An identity from the library, its length kept to the 255 bytes a profile stores.
uint16_t FetchIdentity(int kind, ULONG key1, ULONG key2, BYTE* out) {
  // Zero-initialised, so an identity the call leaves unfilled comes back with length 0.
  WAPI_IDENTITY id{};
  VOWLAPI.VoCertMgr_GetIdentity(kind, key1, key2, &id);
  // A longer identity is cut short: an nLength of 300 copies 255 bytes, so out must hold at least
  // 255 bytes (callers pass 256).
  const uint16_t len = std::min<uint16_t>(id.nLength, 255);
  memcpy(out, id.data, len);
  return len;
}

}  // namespace

TFrameProfileEditWAPICert::TFrameProfileEditWAPICert(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWAPICert") {
  const CUISTR& t = ProfileEditTexts();
  lblSelectModeText = MakeLabel("lblSelectModeText", 24, 10, t.STR_SELECTCERTMODE);
  cbBoxSelectMode = MakeCombo("cbBoxSelectMode", 160, 6, 200, csDropDownList);
  cbBoxSelectMode->OnChange = [this](TObject* s) { cbBoxSelectModeChange(s); };
  lblWAPICertificateText = MakeLabel("lblWAPICertificateText", 24, 38, t.STR_WAPI_CERT);
  cbBooxWAPICert = MakeCombo("cbBooxWAPICert", 160, 34, 200, csDropDownList);
  cbBooxWAPICert->OnChange = [this](TObject* s) { cbBooxWAPICertChange(s); };
  cbBooxWAPICert->OnDropDown = [this](TObject* s) { cbBoxWAPICertDropDown(s); };

  grpBoxCertInfo = NewPageGroup(this, this, "grpBoxCertInfo", 16, 62, 368, 86, t.STR_CERTIFICATE_INFO);
  // Labels made while m_pPlace is the group box go into it; m_pPlace is set back to the page so
  // later controls land on the page itself.
  m_pPlace = grpBoxCertInfo;
  lblSerialNumberText = MakeLabel("lblSerialNumberText", 10, 18, t.STR_SERIAL_NUMBER);
  lblIssuerText = MakeLabel("lblIssuerText", 10, 40, t.STR_ISSUER);
  lblValidPeriodText = MakeLabel("lblValidPeriodText", 10, 62, t.STR_VALID_PERIOD);
  lblSerialNumber = MakeLabel("lblSerialNumber", 110, 18, "");
  lblIssuer = MakeLabel("lblIssuer", 110, 40, "");
  lblValidPeriod = MakeLabel("lblValidPeriod", 110, 62, "");
  m_pPlace = this;

  BtnWAPICertCenter = NewVoPushButton(this, this, "BtnWAPICertCenter", 366, 32, 25, 25);  // its picture's size
  BtnWAPICertCenter->SetHint(t.STR_CERTMANAGENT);
  // Without the resource form or its normal picture, the button has no image but still works.
  if (TFormResource* r = FormResource; r && r->ImgBtnProfEditWAPICertManager_Normal) {
    BtnWAPICertCenter->SetImage0(r->ImgBtnProfEditWAPICertManager_Normal);
    BtnWAPICertCenter->SetImage(1, r->ImgBtnProfEditWAPICertManager_Down);
  }
  BtnWAPICertCenter->OnClick = [this](TObject* s) { BtnWAPICertCenterClick(s); };

  cbBoxSelectMode->GetItems()->Clear();
  cbBooxWAPICert->GetItems()->Clear();
}

// A row whose data cannot be read keeps pos at -1, and the range check rejects rows that point
// past a store that was read again with fewer certificates.
const WAPI_CERT_LIST_EX* TFrameProfileEditWAPICert::CurrentEntry() const {
  const WAPI_CERT_STORE* store = Editor()->m_wapiCertStore.get();
  const int item = cbBooxWAPICert->GetItemIndex();
  if (!store || item < 0) return nullptr;
  int32_t pos = -1;
  ComboItemData(cbBooxWAPICert, item, &pos);
  if (pos < 0 || pos >= WapiStoreCount(*store)) return nullptr;
  return &store->certs[pos];
}

void TFrameProfileEditWAPICert::FillWapiCertList() {
  cbBooxWAPICert->GetItems()->Clear();
  WAPI_CERT_STORE* store = Editor()->m_wapiCertStore.get();
  // Without the library function or a store, the list stays empty.
  if (!VOWLAPI.VoCertMgr_GetCert || !store) return;
  VOWLAPI.VoCertMgr_GetCert(store);
  const int count = WapiStoreCount(*store);
  for (int i = 0; i < count; ++i) {
    // The row's data is the store index i, which CurrentEntry and SelectStoredWapiCert read back.
    ComboAddItem(cbBooxWAPICert, WapiField(store->certs[i].userCert.chSubject), i);
  }
  if (count > 0) cbBooxWAPICert->SetItemIndex(0);
}

void TFrameProfileEditWAPICert::SelectStoredWapiCert() {
  FillWapiCertList();
  cbBooxWAPICert->SetEnabled(false);
  cbBooxWAPICert->SetItemIndex(-1);
  // Row 1 is the manual mode set up by OnEnterPage; in automatic mode the list stays disabled with
  // no row current.
  if (cbBoxSelectMode->GetItemIndex() != 1) return;
  cbBooxWAPICert->SetEnabled(true);
  if (!VOWLAPI.VoCertMgr_GetIdentity) {
    DebugPrint(3, "[Stelvon] GetCert : VOWLAPI.VoCertMgr_GetCert is NULL\n");
    return;
  }
  TFormProfileEdit* e = Editor();
  const WAPI_CERT_STORE* store = e->m_wapiCertStore.get();
  // A stored user identity of length 0 means nothing is stored, so matching is skipped and the
  // first row is shown.
  if (e->m_nUserIdentityLen != 0 && store) {
    for (int i = 0; i < cbBooxWAPICert->GetItems()->GetCount(); ++i) {
      int32_t pos = -1;
      ComboItemData(cbBooxWAPICert, i, &pos);
      if (pos < 0 || pos >= WapiStoreCount(*store)) continue;
      const WAPI_CERT_LIST_EX& entry = store->certs[pos];
      BYTE user[256], as[256];
      const uint16_t userLen = FetchIdentity(VOCERT_IDENTITY_KIND_USER, entry.userCert.nIdentityKey1,
                                             entry.userCert.nIdentityKey2, user);
      const uint16_t asLen = FetchIdentity(VOCERT_IDENTITY_KIND_AS, entry.asCert.nIdentityKey1, 0, as);
      // Both identities must match in length and bytes; an entry with the same user certificate
      // but a different AS certificate is passed over.
      if (userLen == e->m_nUserIdentityLen && memcmp(user, e->m_userIdentity, userLen) == 0 &&
          asLen == e->m_nASIdentityLen && memcmp(as, e->m_asIdentity, asLen) == 0) {
        cbBooxWAPICert->SetItemIndex(i);
        break;
      }
    }
  }
  // The editor's identities are not touched here; they change only when StoreWapiIdentities runs.
  if (cbBooxWAPICert->GetItemIndex() < 0 && cbBooxWAPICert->GetItems()->GetCount() > 0)
    cbBooxWAPICert->SetItemIndex(0);
}

void TFrameProfileEditWAPICert::ShowWapiCertDetail() {
  const WAPI_CERT_LIST_EX* entry = CurrentEntry();
  // No current entry, as in automatic mode or with an empty list, blanks the three detail labels.
  if (!entry) {
    lblSerialNumber->SetText("");
    lblIssuer->SetText("");
    lblValidPeriod->SetText("");
    return;
  }
  const WAPI_CERT_INFO& user = entry->userCert;
  lblSerialNumber->SetText(WapiSerialText(user));
  lblIssuer->SetText(WapiField(user.chIssuer));
  lblValidPeriod->SetText(WapiField(user.chValidFrom) + " - " + WapiField(user.chValidTo));
}

void TFrameProfileEditWAPICert::StoreWapiIdentities() {
  TFormProfileEdit* e = Editor();
  BYTE user[256] = {}, as[256] = {};
  uint16_t userLen = 0, asLen = 0;
  // In automatic mode, or when no entry or library function is available, zero lengths and zeroed
  // buffers are written, which clears any identities held before.
  if (e->m_nWapiCertSelect == 1) {
    const WAPI_CERT_LIST_EX* entry = CurrentEntry();
    if (VOWLAPI.VoCertMgr_GetIdentity && entry) {
      userLen = FetchIdentity(VOCERT_IDENTITY_KIND_USER, entry->userCert.nIdentityKey1, entry->userCert.nIdentityKey2,
                              user);
      asLen = FetchIdentity(VOCERT_IDENTITY_KIND_AS, entry->asCert.nIdentityKey1, 0, as);
    }
    DebugPrint(3, "[Stelvon] User ID length = %d\n", userLen);
    DebugPrint(3, "[Stelvon] AS ID length = %d\n", asLen);
  }
  e->m_nUserIdentityLen = userLen;
  memcpy(e->m_userIdentity, user, sizeof e->m_userIdentity);
  e->m_nASIdentityLen = asLen;
  memcpy(e->m_asIdentity, as, sizeof e->m_asIdentity);
}

void TFrameProfileEditWAPICert::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  DebugPrint(3, "[Stelvon] Cert Manual Select in profile is %d\n", e->m_nWapiCertSelect);
  const CUISTR& t = ProfileEditTexts();
  cbBoxSelectMode->GetItems()->Clear();
  ComboAddItem(cbBoxSelectMode, t.STR_AUTO, 0);
  ComboAddItem(cbBoxSelectMode, t.STR_MANUAL, 1);
  // A stored mode that is neither 0 nor 1 finds no row and falls back to the automatic row.
  const int row = ComboIndexOfData(cbBoxSelectMode, e->m_nWapiCertSelect);
  cbBoxSelectMode->SetItemIndex(row >= 0 ? row : 0);
  // Selecting must come before the details, which read the current row.
  SelectStoredWapiCert();
  ShowWapiCertDetail();
}

void TFrameProfileEditWAPICert::cbBoxSelectModeChange(TObject*) {
  TFormProfileEdit* e = Editor();
  int32_t mode = 0;
  // With no mode row, mode 0 (automatic) is used.
  if (cbBoxSelectMode->GetItemIndex() >= 0) ComboItemData(cbBoxSelectMode, cbBoxSelectMode->GetItemIndex(), &mode);
  e->m_nWapiCertSelect = mode;
  FillWapiCertList();
  if (mode == 1) {
    cbBooxWAPICert->SetEnabled(true);
    // Switching to manual takes the first certificate, not the stored one, and the
    // StoreWapiIdentities call below then stores that certificate's identities.
    if (cbBooxWAPICert->GetItems()->GetCount() > 0) cbBooxWAPICert->SetItemIndex(0);
  } else {
    cbBooxWAPICert->SetEnabled(false);
    cbBooxWAPICert->SetItemIndex(-1);
  }
  ShowWapiCertDetail();
  StoreWapiIdentities();
}

void TFrameProfileEditWAPICert::cbBooxWAPICertChange(TObject*) {
  const WAPI_CERT_STORE* store = Editor()->m_wapiCertStore.get();
  DebugPrint(3, "[Stelvon] Cert num = %d\n", store ? static_cast<int>(store->nCertCount) : 0);
  ShowWapiCertDetail();
  StoreWapiIdentities();
}

// Refilling makes row 0 current, so the old row is put back if it still exists. For example, row 3
// with only 2 certificates now becomes -1, and a -1 in automatic mode stays -1.
void TFrameProfileEditWAPICert::cbBoxWAPICertDropDown(TObject*) {
  const int pos = cbBooxWAPICert->GetItemIndex();
  FillWapiCertList();
  cbBooxWAPICert->SetItemIndex(pos < cbBooxWAPICert->GetItems()->GetCount() ? pos : -1);
}

void TFrameProfileEditWAPICert::BtnWAPICertCenterClick(TObject*) {
  // Opens the advanced form's certificate page, enabling that form first; nothing happens if
  // either form is missing.
  if (!FormAdvanced || !FormMain) return;
  if (!FormAdvanced->GetEnabled()) FormAdvanced->SetEnabled(true);
  FormMain->BtnAdvancedClick(nullptr);
  FormAdvanced->TabBtnCertCenterClick(nullptr);
}
