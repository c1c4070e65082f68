// The profile editor's 802.1X, certificate, EAP-FAST, WAPI-certificate and single-sign-on
// pages: their controls and what the editor's set-up and roads ask of them.
#include "ProfileEditSecurityPages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ProfileEditForm.h"
#include "MessageBoxForm.h"
#include "RecordMaps.h"
#include "VoDebug.h"
#include "winapi_ext.h"

namespace {

// Adds each item of the set in the set's order, with its key's translated text as the shown text
// and its value as the item's data.
void FillValues(TComboBox* combo, VoValueSet set) {
  for (size_t i = 0; i < set.count; ++i)
    ComboAddItem(combo, ProfileEditText(set.items[i].key), static_cast<int32_t>(set.items[i].value));
}

// The text ends at the field's first zero byte, or after 256 bytes when there is none, so a field
// without a terminator is never read past.
std::string CertText(const char* field) { return std::string(field, strnlen(field, 256)); }

// The blob a listed certificate refers to equals the stored one.
bool SameBlob(const _CERT_LIST_EX& entry, const KX_BLOB_KEY& blob) {
  // The lengths must agree and fit the stored field; an entry longer than the field never matches,
  // even when its first bytes do.
  if (entry.nBlobLength != blob.BlobLength || entry.nBlobLength > sizeof(blob.BlobData)) return false;
  // Two empty blobs match; otherwise the entry needs blob bytes to compare, and a null pointer is
  // no match.
  return entry.nBlobLength == 0 || (entry.pBlobData && memcmp(entry.pBlobData, blob.BlobData, entry.nBlobLength) == 0);
}


// A certificate list as the pages keep it: the library's blobs of the last listing are
// released before the list is filled again, and when the page goes.
void ReleaseCertList(std::vector<_CERT_LIST_EX>& list) {
  // The count is passed by address to the library's free call; an empty list passes a null array
  // with count 0.
  ULONG count = static_cast<ULONG>(list.size());
  VOWLAPI.VOWL_FreeCertArray(list.empty() ? nullptr : list.data(), &count);
  // Clearing after the free keeps the vector from holding entries whose blobs were already handed
  // back.
  list.clear();
}

// The certificates of a store.  The second count is trusted only up to the first (the
// room the list was given).
void EnumCertStore(const char* store, std::vector<_CERT_LIST_EX>& list) {
  // The previous listing's blobs are released before the first call, so each read of a store
  // starts from an empty list.
  ReleaseCertList(list);
  ULONG count = 0;
  // The first call, given no array, only reports how many entries the store has; zero leaves the
  // list empty.
  VOWLAPI.VOWL_EnumCert(store, nullptr, &count);
  if (count == 0) return;
  list.assign(count, _CERT_LIST_EX{});
  // A store that shrank between the two calls fills fewer entries: 5 counted and 3 filled keeps
  // the first 3.
  ULONG filled = count;
  VOWLAPI.VOWL_EnumCert(store, list.data(), &filled);
  if (filled < count) {
    // The blobs stay the library's until the next release: keep the array where it is.
    for (size_t i = filled; i < list.size(); ++i) list[i] = _CERT_LIST_EX{};
    // The list keeps only the written entries, so ReleaseCertList later hands back exactly that
    // many.
    list.erase(list.begin() + filled, list.end());
  }
}

// The chosen certificate's blob into an editor field of 152 bytes: a longer one is refused
// and stored as length 0; none ("- Any Trusted CA -") stores length 0 and keeps the bytes.
void StoreCertBlob(const _CERT_LIST_EX& chosen, KX_BLOB_KEY& out, const char* which) {
  // A blob longer than the field cannot be copied into it, so the length becomes 0 and the old
  // bytes count for nothing.
  if (chosen.nBlobLength > sizeof(out.BlobData)) {
    DebugPrint(1, "[Stelvon] the %s certificate's blob of %u bytes does not fit its field of %u; none stored\n", which,
               static_cast<unsigned>(chosen.nBlobLength), static_cast<unsigned>(sizeof(out.BlobData)));
    out.BlobLength = 0;
    return;
  }
  // An entry without blob bytes, such as a cleared selection, also stores length 0.
  out.BlobLength = chosen.pBlobData ? chosen.nBlobLength : 0;
  if (out.BlobLength > 0) memcpy(out.BlobData, chosen.pBlobData, out.BlobLength);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// 802.1X page
// ---------------------------------------------------------------------------------------
TFrameProfileEdit8021X::TFrameProfileEdit8021X(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEdit8021X") {
  const CUISTR& t = ProfileEditTexts();
  lblEAPMethodTxt = MakeLabel("lblEAPMethodTxt", 24, 8, t.STR_EAP_METHOD);
  cBoxEAPMethod = MakeCombo("cBoxEAPMethod", 170, 4, 200, csDropDownList);
  cBoxEAPMethod->OnChange = [this](TObject* s) { cBoxEAPMethodChange(s); };
  lblTunnelAuthenTxt = MakeLabel("lblTunnelAuthenTxt", 24, 34, t.STR_TUNNEL_AUTHEN);
  cBoxTunnelAuthen = MakeCombo("cBoxTunnelAuthen", 170, 30, 200, csDropDownList);
  cBoxTunnelAuthen->OnChange = [this](TObject* s) { cBoxTunnelAuthenChange(s); };
  // The identity and password rows: the label, the kind of identity or password (wide enough
  // for each kind's text, clear of the label's longest text "Password Mode:"), and the box.
  lblAuthenIDTxt = MakeLabel("lblAuthenIDTxt", 24, 60, t.STR_TUNNEL_AUTHEN_ID);
  cBoxAuthenID = MakeCombo("cBoxAuthenID", 112, 56, 146, csDropDownList);
  cBoxAuthenID->OnChange = [this](TObject* s) { cBoxAuthenIDChange(s); };
  editAuthenID = MakeEdit("editAuthenID", 262, 56, 108);
  editAuthenID->SetMaxLength(100);
  lblAuthenPasswordTxt = MakeLabel("lblAuthenPasswordTxt", 24, 86, t.STR_TUNNEL_AUTHEN_PASSWORD);
  cBoxPasswordMode = MakeCombo("cBoxPasswordMode", 112, 82, 146, csDropDownList);
  // The password-mode list stays hidden until ShowPasswordModes shows it for a method that offers
  // modes.
  cBoxPasswordMode->SetVisible(false);
  cBoxPasswordMode->OnChange = [this](TObject* s) { cBoxPasswordModeChange(s); };
  editAuthenPassword = MakeEdit("editAuthenPassword", 262, 82, 108);
  editAuthenPassword->SetMaxLength(100);
  editAuthenPassword->SetPasswordChar('*');
  lblDomainNameTxt = MakeLabel("lblDomainNameTxt", 24, 112, t.STR_DOMAIN_NAME);
  editDomainName = MakeEdit("editDomainName", 170, 108, 200);
  chBoxSessionResumption = MakeCheck("chBoxSessionResumption", 24, 136, 170, t.STR_SESSION_RESUMPTION);
  // Session resumption starts checked; OnEnterPage sets it again from the editor's working value.
  chBoxSessionResumption->SetChecked(true);
  chBoxSessionResumption->OnClick = [this](TObject* s) { chBoxSessionResumptionClick(s); };
  chBoxCacheUserInfo = MakeCheck("chBoxCacheUserInfo", 24, 154, 170, t.STR_CACHE_USER_INFO);
  chBoxCacheUserInfo->SetChecked(true);
  // The cache-user-information box is made hidden and is not shown anywhere on this page.
  chBoxCacheUserInfo->SetVisible(false);
  chBoxCacheUserInfo->OnClick = [this](TObject* s) { chBoxCacheUserInfoClick(s); };
  chBoxShowPassword = MakeCheck("chBoxShowPassword", 200, 136, 170, t.STR_SHOWPASSWORD);
  chBoxShowPassword->OnClick = [this](TObject* s) { chBoxShowPasswordClick(s); };
}

void TFrameProfileEdit8021X::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  // A WinOS() value of 10 or more selects the newer behaviour used throughout these pages.
  const bool newer = WinOS() >= 10;
  const CUISTR& t = ProfileEditTexts();
  cBoxEAPMethod->Clear();
  const VoValueSet methods = EapMethodValues();
  for (size_t i = 0; i < methods.count; ++i) {
    const int m = static_cast<int>(methods.items[i].value);
    // On newer systems TTLS and MD5 are left out; on older ones MD5 is listed only when
    // m_nEncryption is 1.
    if (newer && (m == VOWL_EAP_TTLS || m == VOWL_EAP_MD5)) continue;
    if (!newer && m == VOWL_EAP_MD5 && e->m_nEncryption != 1) continue;
    ComboAddItem(cBoxEAPMethod, ProfileEditText(methods.items[i].key), m);
  }
  // The method is selected from the editor's working value, not from the stored one.
  SelectValue(cBoxEAPMethod, e->m_nEapMethodSel);
  cBoxAuthenID->Clear();
  FillValues(cBoxAuthenID, IdModeValues());
  // The identity kind always starts on its first row when the page is entered.
  cBoxAuthenID->SetItemIndex(0);
  cBoxPasswordMode->Clear();
  ComboAddItem(cBoxPasswordMode, t.STR_STAIC_PASSWORD, VO_PWMODE_STATIC);
  // Soft token is offered on older systems, and on newer ones unless the method is LEAP; Windows
  // and prompt passwords are offered only on newer systems.
  if (!newer || e->m_nEapMethodSel != VOWL_EAP_LEAP) ComboAddItem(cBoxPasswordMode, t.STR_SOFT_TOKEN, VO_PWMODE_SOFT_TOKEN);
  if (newer) {
    ComboAddItem(cBoxPasswordMode, t.STR_RADIO_WINDOWS_PASSWORD, VO_PWMODE_WINDOWS);
    ComboAddItem(cBoxPasswordMode, t.STR_RADIO_PROMPT_PASSWORD, VO_PWMODE_PROMPT);
  }
  SelectValue(cBoxPasswordMode, e->m_nPasswordModeSel);
  chBoxShowPassword->SetVisible(VOWLAPI.bShowPassword == 1);
  chBoxSessionResumption->SetChecked(e->m_nSessionResumptionSel == 1);
  // Password char 0 shows the password as typed, so the mask follows the current state of the
  // check box.
  editAuthenPassword->SetPasswordChar(chBoxShowPassword->GetChecked() ? 0 : '*');
}

void TFrameProfileEdit8021X::cBoxEAPMethodChange(TObject*) {
  // The inner-method list is emptied before the method's setup refills it; the tunnel handler then
  // reads the refilled list, so its values belong to the new method.
  cBoxTunnelAuthen->Clear();
  Editor()->m_nEapMethodSel = SelectedValue(cBoxEAPMethod, 0);
  SetupMethodControls(Editor()->m_nEapMethodSel);
  cBoxTunnelAuthenChange(cBoxTunnelAuthen);
}

void TFrameProfileEdit8021X::cBoxTunnelAuthenChange(TObject*) {
  TFormProfileEdit* e = Editor();
  const int method = e->m_nEapMethodSel = SelectedValue(cBoxEAPMethod, 0);
  // Only the working value of the method that owns the inner list changes; PEAP and EAP-FAST share
  // m_nTunnelSel.
  if (method == VOWL_EAP_PEAP || method == VOWL_EAP_FAST) e->m_nTunnelSel = SelectedValue(cBoxTunnelAuthen, 26);
  else if (method == VOWL_EAP_TTLS) e->m_nTtlsTunnelSel = SelectedValue(cBoxTunnelAuthen, 72);
  // The client certificate stays on only for TLS and TTLS, for PEAP with inner method 13, and for
  // EAP-FAST with inner method 13 or certificate mode 1; every other case clears it.
  const bool usesCert = method == VOWL_EAP_TLS || method == VOWL_EAP_TTLS ||
                        (method == VOWL_EAP_PEAP && e->m_nTunnelSel == 13) ||
                        (method == VOWL_EAP_FAST && (e->m_nTunnelSel == 13 || e->m_nEapFastCertMode == 1));
  if (!usesCert) e->m_bClientCert = 0;
  // A new inner method takes effect on the password and certificate controls.
  if (method == VOWL_EAP_PEAP) SetupPeapControls();
  else if (method == VOWL_EAP_TTLS) SetupTtlsControls();
  else if (method == VOWL_EAP_FAST) SetupEapFastControls();
}

void TFrameProfileEdit8021X::cBoxPasswordModeChange(TObject*) {
  // Only the static-password mode enables the identity and password rows; soft token, Windows and
  // prompt modes disable them.
  const int mode = Editor()->m_nPasswordModeSel = SelectedValue(cBoxPasswordMode, 1);
  for (TControl* c : std::initializer_list<TControl*>{lblAuthenIDTxt, editAuthenID, lblAuthenPasswordTxt,
                                                      editAuthenPassword})
    c->SetEnabled(mode == static_cast<int>(VO_PWMODE_STATIC));
}

void TFrameProfileEdit8021X::cBoxAuthenIDChange(TObject*) {
  Editor()->m_nIDModeIndex = SelectedValue(cBoxAuthenID, 0);
  // Row 0, or no row, enables the domain and identity boxes; any later row disables them.
  const bool user = cBoxAuthenID->GetItemIndex() <= 0;
  for (TControl* c : std::initializer_list<TControl*>{lblDomainNameTxt, editDomainName, editAuthenID})
    c->SetEnabled(user);
}

void TFrameProfileEdit8021X::chBoxShowPasswordClick(TObject*) {
  // The password shows only when the library allows showing passwords and the box is checked.
  editAuthenPassword->SetPasswordChar(VOWLAPI.bShowPassword == 1 && chBoxShowPassword->GetChecked() ? 0 : '*');
}

void TFrameProfileEdit8021X::chBoxSessionResumptionClick(TObject*) {
  // Only the working value changes here; Store8021XSettings copies it into the stored set.
  Editor()->m_nSessionResumptionSel = chBoxSessionResumption->GetChecked() ? 1 : 0;
}

void TFrameProfileEdit8021X::chBoxCacheUserInfoClick(TObject*) {
  Editor()->m_bCacheUserInfoSel = chBoxCacheUserInfo->GetChecked() ? 1 : 0;
}

void TFrameProfileEdit8021X::ResetEapControls() {
  // Every method's setup starts from this state. It also unchecks the client- and
  // server-certificate choices on the other pages, so a setup that needs them must set them again.
  lblTunnelAuthenTxt->SetEnabled(true);
  cBoxTunnelAuthen->SetEnabled(true);
  cBoxTunnelAuthen->Clear();
  lblAuthenIDTxt->SetEnabled(true);
  // The identity-kind list is disabled and put back on its first row; only EAP-FAST and LEAP on
  // older systems enable it again.
  cBoxAuthenID->SetEnabled(false);
  if (cBoxAuthenID->GetItems()->GetCount() > 0) cBoxAuthenID->SetItemIndex(0);
  editAuthenID->SetEnabled(true);
  lblAuthenPasswordTxt->SetText(ProfileEditTexts().STR_TUNNEL_AUTHEN_PASSWORD);
  lblAuthenPasswordTxt->SetEnabled(true);
  editAuthenPassword->SetEnabled(true);
  cBoxPasswordMode->SetVisible(false);
  cBoxPasswordMode->SetEnabled(true);
  // The password-mode list is emptied, so ShowPasswordModes always adds to an empty list.
  cBoxPasswordMode->Clear();
  lblDomainNameTxt->SetEnabled(false);
  editDomainName->SetEnabled(false);
  Editor()->FrameProfileEditClientCert->SetUseClientCert(false);
  Editor()->FrameProfileEditServerCert->chBoxEnableServerCert->SetChecked(false);
}

void TFrameProfileEdit8021X::ForceClientCert() {
  TFrameProfileEditClientCert* c = Editor()->FrameProfileEditClientCert;
  c->SetUseClientCert(true);
  // On older systems the check box is also locked, so the user cannot turn the certificate off for
  // this method.
  if (WinOS() < 10) c->chBoxUseClientCert->SetEnabled(false);
}

void TFrameProfileEdit8021X::RestoreServerCert() {
  // The server-certificate choice returns to the editor's stored flag after ResetEapControls
  // cleared it.
  Editor()->FrameProfileEditServerCert->chBoxEnableServerCert->SetChecked(Editor()->m_bServerCert != 0);
}

void TFrameProfileEdit8021X::ShowPasswordModes(std::initializer_list<int> modes) {
  const CUISTR& t = ProfileEditTexts();
  // The password row's label switches to its mode text while the mode list is shown.
  lblAuthenPasswordTxt->SetText(t.STR_TUNNEL_AUTHEN_PASSWORD_MODE);
  for (int m : modes) {
    // Any code other than soft token, static or Windows is shown as the prompt password.
    const std::string& text = m == static_cast<int>(VO_PWMODE_SOFT_TOKEN) ? t.STR_SOFT_TOKEN
                              : m == static_cast<int>(VO_PWMODE_STATIC)   ? t.STR_STAIC_PASSWORD
                              : m == static_cast<int>(VO_PWMODE_WINDOWS)  ? t.STR_RADIO_WINDOWS_PASSWORD
                                                                          : t.STR_RADIO_PROMPT_PASSWORD;
    ComboAddItem(cBoxPasswordMode, text, m);
  }
  // The editor's working mode is selected when it is among the added codes.
  SelectValue(cBoxPasswordMode, Editor()->m_nPasswordModeSel);
  cBoxPasswordMode->SetVisible(true);
}

namespace {

// The row of the inner method of this code (PEAP and EAP-FAST lists), the first for others.
int InnerRow(int code) { return code == 6 ? 2 : code == 13 ? 1 : 0; }

}  // namespace

// The inner-method branches PEAP and (older systems) EAP-FAST share.
static void TunnelBranches(TFrameProfileEdit8021X* page, std::initializer_list<int> tokenModes) {
  TFormProfileEdit* e = page->Editor();
  // The row comes from InnerRow: m_nTunnelSel 6 selects row 2, 13 selects row 1, and any other
  // value selects row 0.
  page->cBoxTunnelAuthen->SetItemIndex(InnerRow(e->m_nTunnelSel));
  if (e->m_nTunnelSel == 6) {
    // For 6, the password-mode list is shown with the caller's modes, and the change handler then
    // enables or disables the identity and password rows to suit the selected mode.
    page->ShowPasswordModes(tokenModes);
    page->cBoxPasswordModeChange(page->cBoxPasswordMode);
  } else if (e->m_nTunnelSel == 13) {
    // For 13, the password row is disabled, a client certificate is required and the
    // server-certificate choice is restored.
    page->lblAuthenPasswordTxt->SetEnabled(false);
    page->editAuthenPassword->SetEnabled(false);
    page->ForceClientCert();
    page->RestoreServerCert();
  }
}

void TFrameProfileEdit8021X::SetupPeapControls() {
  ResetEapControls();
  // PEAP lists its inner methods; newer systems offer four password modes and older ones two.
  FillValues(cBoxTunnelAuthen, PeapInnerValues());
  if (WinOS() >= 10)
    TunnelBranches(this, {1, 0, 2, 3});
  else
    TunnelBranches(this, {1, 0});
}

void TFrameProfileEdit8021X::SetupTlsControls() {
  ResetEapControls();
  // TLS always uses a client certificate and has no inner method or password.
  ForceClientCert();
  RestoreServerCert();
  lblTunnelAuthenTxt->SetEnabled(false);
  cBoxTunnelAuthen->SetEnabled(false);
  lblAuthenPasswordTxt->SetEnabled(false);
  editAuthenPassword->SetEnabled(false);
}

void TFrameProfileEdit8021X::SetupTtlsControls() {
  ResetEapControls();
  FillValues(cBoxTunnelAuthen, TtlsInnerValues());
  // TTLS selects its own inner method, kept in m_nTtlsTunnelSel and separate from PEAP's.
  SelectValue(cBoxTunnelAuthen, Editor()->m_nTtlsTunnelSel);
  TFrameProfileEditClientCert* c = Editor()->FrameProfileEditClientCert;
  // The client-certificate choice follows the editor's flag; on older systems the check box is
  // unlocked, since TLS or PEAP may have locked it.
  c->SetUseClientCert(Editor()->m_bClientCert != 0);
  if (WinOS() < 10) c->chBoxUseClientCert->SetEnabled(true);
  RestoreServerCert();
}

void TFrameProfileEdit8021X::SetupEapFastControls() {
  ResetEapControls();
  // On newer systems EAP-FAST uses no inner method, identity, password or domain on this page.
  if (WinOS() >= 10) {
    for (TControl* c : std::initializer_list<TControl*>{lblTunnelAuthenTxt, cBoxTunnelAuthen, lblAuthenIDTxt,
                                                        editAuthenID, lblAuthenPasswordTxt, editAuthenPassword,
                                                        lblDomainNameTxt, editDomainName})
      c->SetEnabled(false);
    return;
  }
  FillValues(cBoxTunnelAuthen, PeapInnerValues());
  // On older systems the identity kind is chosen, and its change handler applies the domain and
  // identity states before the inner-method branches run.
  cBoxAuthenID->SetEnabled(true);
  SelectValue(cBoxAuthenID, Editor()->m_nIDModeIndex);
  cBoxAuthenIDChange(cBoxAuthenID);
  TunnelBranches(this, {1, 0});
}

void TFrameProfileEdit8021X::SetupMd5Controls() {
  ResetEapControls();
  // MD5 keeps the identity and password rows but has no inner method.
  lblTunnelAuthenTxt->SetEnabled(false);
  cBoxTunnelAuthen->SetEnabled(false);
}

void TFrameProfileEdit8021X::SetupLeapControls() {
  ResetEapControls();
  lblTunnelAuthenTxt->SetEnabled(false);
  cBoxTunnelAuthen->SetEnabled(false);
  // On older systems LEAP offers the identity kind and the domain; on newer ones the identity kind
  // goes back to its first row and the three password modes are listed.
  if (WinOS() < 10) {
    cBoxAuthenID->SetEnabled(true);
    SelectValue(cBoxAuthenID, Editor()->m_nIDModeIndex);
    lblDomainNameTxt->SetEnabled(true);
    editDomainName->SetEnabled(true);
  } else {
    if (cBoxAuthenID->GetItems()->GetCount() > 0) cBoxAuthenID->SetItemIndex(0);
    ShowPasswordModes({1, 2, 3});
  }
}

// A method without a case here keeps the controls as they were; nothing is reset.
void TFrameProfileEdit8021X::SetupMethodControls(int method) {
  switch (method) {
    case VOWL_EAP_PEAP: SetupPeapControls(); break;
    case VOWL_EAP_TLS: SetupTlsControls(); break;
    case VOWL_EAP_TTLS: SetupTtlsControls(); break;
    case VOWL_EAP_FAST: SetupEapFastControls(); break;
    case VOWL_EAP_MD5: SetupMd5Controls(); break;
    case VOWL_EAP_LEAP: SetupLeapControls(); break;
    default: break;
  }
}

void TFrameProfileEdit8021X::Store8021XSettings() {
  TFormProfileEdit* e = Editor();
  // The working values are always taken from the controls first, whether or not the stored set
  // changes.
  e->m_nEapMethodSel = SelectedValue(cBoxEAPMethod, 0);
  if (e->m_nEapMethodSel == VOWL_EAP_PEAP) e->m_nTunnelSel = SelectedValue(cBoxTunnelAuthen, 26);
  else if (e->m_nEapMethodSel == VOWL_EAP_TTLS) e->m_nTtlsTunnelSel = SelectedValue(cBoxTunnelAuthen, 72);
  e->m_nPasswordModeSel = SelectedValue(cBoxPasswordMode, 1);
  // Without the supplicant the stored set keeps its values.
  if (VOWLAPI.VOWL_IsWpaCapable() == 0) return;
  // The stored set changes only past the check above, and the stored identity kind is read from
  // its list again.
  e->m_nEapMethod = e->m_nEapMethodSel;
  e->m_nTunnel = e->m_nTunnelSel;
  e->m_nTtlsTunnel = e->m_nTtlsTunnelSel;
  e->m_nSessionResumption = e->m_nSessionResumptionSel;
  e->m_bCacheUserInfo = e->m_bCacheUserInfoSel;
  e->m_nIDModeIndex = SelectedValue(cBoxAuthenID, 0);
  e->m_strIdentity = editAuthenID->GetText();
  e->m_strPassword = editAuthenPassword->GetText();
  e->m_strDomainName = editDomainName->GetText();
  e->m_nPasswordMode = e->m_nPasswordModeSel;
}

bool TFrameProfileEdit8021X::OnLeavePage() {
  // Six persist flags in a fixed order; the selected method's value is used as the index into
  // them.
  const int32_t perMethod[] = {VOWLAPI.bPersistPEAP, VOWLAPI.bPersistTLSSmartCard, VOWLAPI.bPersistTTLS,
                               VOWLAPI.bPersistEAPFAST, VOWLAPI.bPersistMD5, VOWLAPI.bPersistLEAP};
  const int method = SelectedValue(cBoxEAPMethod, 0);
  // Only the values 0 to 5 index the flags. When the selected method's flag is 0 in
  // persistent-connect mode, the single-sign-on choices are all unchecked.
  if (VOWLAPI.bPersistentConnect == 1 && method >= 0 && method <= 5 && perMethod[method] == 0) {
    TFrameProfileEditSSO* sso = Editor()->FrameProfileEditSSO;
    sso->chBoxEnableSSO->SetChecked(false);
    sso->chBoxAllowMachineAuth->SetChecked(false);
    sso->chBoxEnablePersistentConnection->SetChecked(false);
  }
  // Leaving this page is never refused.
  return true;
}

// ---------------------------------------------------------------------------------------
// Server-certificate page
// ---------------------------------------------------------------------------------------
TFrameProfileEditServerCert::TFrameProfileEditServerCert(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditServerCert") {
  const CUISTR& t = ProfileEditTexts();
  chBoxEnableServerCert = MakeCheck("chBoxEnableServerCert", 24, 8, 300, t.STR_ENABLE_SERVER_CERT);
  chBoxEnableServerCert->OnClick = [this](TObject* s) { chBoxEnableServerCertClick(s); };
  cBoxServerCert = MakeCombo("cBoxServerCert", 40, 32, 330, csDropDownList);
  // The placeholder row exists from the start; FillServerCertList rebuilds the list with it first.
  cBoxServerCert->GetItems()->Add("- Any Trusted CA -");
  cBoxServerCert->OnChange = [this](TObject* s) { cBoxServerCertChange(s); };
  chBoxIntermidiateCert = MakeCheck("chBoxIntermidiateCert", 40, 60, 300, t.STR_INTERMIDIATE_CERT);
  lblServerNameTxt = MakeLabel("lblServerNameTxt", 40, 88, t.STR_SERVER_NAME);
  editServerName = MakeEdit("editServerName", 170, 84, 200);
  // The two name rules one above the other: side by side their texts do not fit.
  rBtnServerName = MakeRadio("rBtnServerName", 40, 112, 330, t.STR_MATCH_SERVER_NAME);
  // Exact server-name matching is the default rule.
  rBtnServerName->SetChecked(true);
  rBtnDomainName = MakeRadio("rBtnDomainName", 40, 131, 330, t.STR_MATCH_DOMAIN_NAME);
}

// The blobs of the page's last listing go back to the library when the page goes.
TFrameProfileEditServerCert::~TFrameProfileEditServerCert() { ReleaseCertList(m_certList); }

void TFrameProfileEditServerCert::OnEnterPage() {
  // Newer systems hide the intermediate-certificate box and the two name rules.
  if (WinOS() >= 10)
    for (TControl* c : std::initializer_list<TControl*>{chBoxIntermidiateCert, rBtnServerName, rBtnDomainName})
      c->SetVisible(false);
  // Running the click handler applies the box's current state: the list is filled when it is
  // checked, and the controls are enabled to match.
  chBoxEnableServerCertClick(chBoxEnableServerCert);
}

void TFrameProfileEditServerCert::chBoxEnableServerCertClick(TObject*) {
  const bool on = chBoxEnableServerCert->GetChecked();
  // The root store is read again each time the choice is turned on.
  if (on) FillServerCertList();
  for (TControl* c : std::initializer_list<TControl*>{cBoxServerCert, chBoxIntermidiateCert, lblServerNameTxt,
                                                      editServerName, rBtnServerName, rBtnDomainName})
    c->SetEnabled(on);
}

void TFrameProfileEditServerCert::FillServerCertList() {
  EnumCertStore("ROOT", m_certList);
  cBoxServerCert->Clear();
  // "Any" is always row 0, with value 0.
  ComboAddItem(cBoxServerCert, "- Any Trusted CA -", 0);
  // The kept authority stays a choice of its own when the store no longer lists it: the
  // page never shows "any" for a profile that names one.
  const auto listed = std::find_if(m_certList.begin(), m_certList.end(),
                                   [this](const _CERT_LIST_EX& c) { return SameBlob(c, m_chosenCa); });
  // A row for the kept authority is added when one is chosen and no listed entry has the same
  // blob; m_missingCa keeps a copy, so choosing that row later restores it.
  m_bMissingCaRow = m_chosenCa.BlobLength > 0 && listed == m_certList.end();
  if (m_bMissingCaRow) {
    m_missingCa = m_chosenCa;
    ComboAddItem(cBoxServerCert, kMissingCaText, 1);
  }
  // Store entries follow with values 4 and up, in the order the library listed them.
  for (size_t i = 0; i < m_certList.size(); ++i)
    ComboAddItem(cBoxServerCert, CertText(m_certList[i].chIssuedTo), static_cast<int32_t>(4 + i));
  ShowChosenCa();
}

void TFrameProfileEditServerCert::ShowChosenCa() {
  ClearSelectedCert();
  // Store entries start after the fixed rows: with the missing-authority row present, the entry at
  // position 3 is row 5, and without it row 4.
  const int first = m_bMissingCaRow ? 2 : 1;
  if (m_chosenCa.BlobLength > 0)
    for (size_t i = 0; i < m_certList.size(); ++i)
      if (SameBlob(m_certList[i], m_chosenCa)) {
        cBoxServerCert->SetItemIndex(first + static_cast<int>(i));
        // The matching entry also becomes the selected certificate.
        m_selectedCert = m_certList[i];
        return;
      }
  // With no match, the kept authority's own row is shown when there is one, and "any" otherwise.
  cBoxServerCert->SetItemIndex(m_bMissingCaRow && m_chosenCa.BlobLength > 0 ? 1 : 0);
}

void TFrameProfileEditServerCert::cBoxServerCertChange(TObject*) {
  // Each change starts with no selected certificate.
  ClearSelectedCert();
  const int row = cBoxServerCert->GetItemIndex();
  // "- Any Trusted CA -" names no certificate: the blob's bytes stay, its length goes.
  if (row <= 0) {
    m_chosenCa.BlobLength = 0;
    return;
  }
  if (m_bMissingCaRow && row == 1) {
    // Choosing the kept-authority row restores its blob from the copy taken when the list was
    // filled.
    m_chosenCa = m_missingCa;
    return;
  }
  // Entries are found by their Issued-To text; when several share it, the first is taken.
  const std::string text = cBoxServerCert->GetItems()->Get(row);
  for (const _CERT_LIST_EX& c : m_certList)
    if (CertText(c.chIssuedTo) == text) {
      m_selectedCert = c;
      StoreCertBlob(c, m_chosenCa, "server");
      return;
    }
  // A row whose text matches no entry leaves no authority chosen, as "any" does.
  m_chosenCa.BlobLength = 0;
}

void TFrameProfileEditServerCert::StoreServerCertSettings() {
  TFormProfileEdit* e = Editor();
  e->m_bServerCert = chBoxEnableServerCert->GetChecked() ? 1 : 0;
  e->m_bIntermediateCert = chBoxIntermidiateCert->GetChecked() ? 1 : 0;
  // The domain-name radio chooses suffix matching; otherwise the name must match exactly.
  e->m_nServerNameRule = rBtnDomainName->GetChecked() ? VO_SERVERNAME_DOMAIN_SUFFIX : VO_SERVERNAME_EXACT;
  e->m_strServerName = editServerName->GetText();
  // Only as many bytes as the chosen length are copied; with length 0 the editor's old bytes stay
  // but count for nothing.
  e->m_caCert.BlobLength = m_chosenCa.BlobLength;
  if (m_chosenCa.BlobLength > 0) memcpy(e->m_caCert.BlobData, m_chosenCa.BlobData, m_chosenCa.BlobLength);
}

// A zeroed entry has a null blob pointer and length 0.
void TFrameProfileEditServerCert::ClearSelectedCert() { memset(&m_selectedCert, 0, sizeof(m_selectedCert)); }

void TFrameProfileEditServerCert::SelectStoredCert() {
  // The editor's stored authority becomes the page's choice before the list is filled.
  m_chosenCa = Editor()->m_caCert;
  // The length is clamped to the field, so SameBlob and the copies never read past it: a stored
  // length larger than BlobData becomes its size.
  m_chosenCa.BlobLength = std::min<ULONG>(m_chosenCa.BlobLength, sizeof m_chosenCa.BlobData);
}

// ---------------------------------------------------------------------------------------
// Client-certificate page
// ---------------------------------------------------------------------------------------
TFrameProfileEditClientCert::TFrameProfileEditClientCert(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditClientCert") {
  const CUISTR& t = ProfileEditTexts();
  const bool newer = WinOS() >= 10;
  chBoxUseClientCert = MakeCheck("chBoxUseClientCert", 24, 8, 300, t.STR_USE_CLIENT_CERT);
  // Older systems use the check box and newer ones the two radios; both are made, but only one
  // kind is visible.
  chBoxUseClientCert->SetVisible(!newer);
  chBoxUseClientCert->OnClick = [this](TObject* s) { chBoxUseClientCertClick(s); };
  rBtnUseClientCert = MakeRadio("rBtnUseClientCert", 24, 8, 170, t.STR_USE_CLIENT_CERT);
  rBtnUseClientCert->SetVisible(newer);
  rBtnUseClientCert->OnClick = [this](TObject* s) { rBtnUseClientCertClick(s); };
  rBtnUseSmartCard = MakeRadio("rBtnUseSmartCard", 200, 8, 170, t.STR_USE_SMARTCARD);
  rBtnUseSmartCard->SetVisible(newer);
  rBtnUseSmartCard->OnClick = [this](TObject* s) { rBtnUseSmartCardClick(s); };
  cBoxClientCert = MakeCombo("cBoxClientCert", 40, 32, 330, csDropDownList);
  cBoxClientCert->OnChange = [this](TObject* s) { cBoxClientCertChange(s); };
  lblIssuedtoText = MakeLabel("lblIssuedtoText", 40, 62, t.STR_ISSUED_TO);
  lblIssuedbyText = MakeLabel("lblIssuedbyText", 40, 84, t.STR_ISSUED_BY);
  lblExpirationDateText = MakeLabel("lblExpirationDateText", 40, 106, t.STR_EXPIRATION_DATE);
  lblFriendlyNameText = MakeLabel("lblFriendlyNameText", 40, 128, t.STR_FRIENDLY_NAME);
  lblIssueto = MakeLabel("lblIssueto", 170, 62, "");
  lblIssuedby = MakeLabel("lblIssuedby", 170, 84, "");
  lblExpirationDate = MakeLabel("lblExpirationDate", 170, 106, "");
  lblFriendlyName = MakeLabel("lblFriendlyName", 170, 128, "");
}

TFrameProfileEditClientCert::~TFrameProfileEditClientCert() { ReleaseCertList(m_certList); }

// All three choices go through ApplyClientCertChoice.
void TFrameProfileEditClientCert::chBoxUseClientCertClick(TObject*) { ApplyClientCertChoice(); }

void TFrameProfileEditClientCert::rBtnUseClientCertClick(TObject*) { ApplyClientCertChoice(); }

void TFrameProfileEditClientCert::rBtnUseSmartCardClick(TObject*) { ApplyClientCertChoice(); }

namespace {

void EnableCertControls(TFrameProfileEditClientCert* p, bool on) {
  for (TControl* c : std::initializer_list<TControl*>{p->cBoxClientCert, p->lblIssuedtoText, p->lblIssuedbyText,
                                                      p->lblExpirationDateText, p->lblFriendlyNameText, p->lblIssueto,
                                                      p->lblIssuedby, p->lblExpirationDate, p->lblFriendlyName})
    c->SetEnabled(on);
}

}  // namespace

void TFrameProfileEditClientCert::ApplyClientCertChoice() {
  // On newer systems the hidden check box is still read, so a checked box counts there too.
  const bool use = (WinOS() >= 10 && rBtnUseClientCert->GetChecked()) || chBoxUseClientCert->GetChecked();
  if (use) FillClientCertList();
  EnableCertControls(this, use);
}

void TFrameProfileEditClientCert::ShowClientCertControls(int method, int innerMethod) {
  // On newer systems the certificate controls follow the method instead: TLS, or PEAP with inner
  // method 13.
  const bool use = WinOS() < 10 ? chBoxUseClientCert->GetChecked()
                                : method == VOWL_EAP_TLS || (method == VOWL_EAP_PEAP && innerMethod == 13);
  if (use) FillClientCertList();
  EnableCertControls(this, use);
}

// The entry whose four texts are those the value labels show becomes the chosen one.
static void SelectShownCert(TFrameProfileEditClientCert* p) {
  // Matching the shown texts keeps m_selectedCert in step with what the labels display; all four
  // texts must agree, and the first such entry is chosen.
  p->ClearSelectedCert();
  for (const _CERT_LIST_EX& c : p->m_certList)
    if (CertText(c.chIssuedTo) == p->lblIssueto->GetText() && CertText(c.chIssuedBy) == p->lblIssuedby->GetText() &&
        CertText(c.chExpirationDate) == p->lblExpirationDate->GetText() &&
        CertText(c.chFriendlyName) == p->lblFriendlyName->GetText()) {
      p->m_selectedCert = c;
      return;
    }
}

static void ShowCertTexts(TFrameProfileEditClientCert* p, const _CERT_LIST_EX& c) {
  p->lblIssueto->SetText(CertText(c.chIssuedTo));
  p->lblIssuedby->SetText(CertText(c.chIssuedBy));
  p->lblExpirationDate->SetText(CertText(c.chExpirationDate));
  p->lblFriendlyName->SetText(CertText(c.chFriendlyName));
}

void TFrameProfileEditClientCert::FillClientCertList() {
  EnumCertStore("MY", m_certList);
  cBoxClientCert->Clear();
  // Each row's position is its entry's position in m_certList; the item data is not used.
  for (const _CERT_LIST_EX& c : m_certList) ComboAddItem(cBoxClientCert, CertText(c.chIssuedTo), 0);
  // An empty store leaves no certificate selected and the labels as they were.
  if (m_certList.empty()) {
    ClearSelectedCert();
    return;
  }
  // The first certificate is shown and selected by default.
  cBoxClientCert->SetItemIndex(0);
  ShowCertTexts(this, m_certList[0]);
  SelectShownCert(this);
}

void TFrameProfileEditClientCert::cBoxClientCertChange(TObject*) {
  const int row = cBoxClientCert->GetItemIndex();
  // A row outside the list keeps the labels as they are, so the selection is matched against the
  // texts already shown.
  if (row >= 0 && static_cast<size_t>(row) < m_certList.size()) ShowCertTexts(this, m_certList[row]);
  SelectShownCert(this);
}

bool TFrameProfileEditClientCert::UseClientCertChecked() const {
  return WinOS() >= 10 ? rBtnUseClientCert->GetChecked() : chBoxUseClientCert->GetChecked();
}

void TFrameProfileEditClientCert::SetUseClientCert(bool on) {
  if (WinOS() >= 10)
    rBtnUseClientCert->SetChecked(on);
  else
    chBoxUseClientCert->SetChecked(on);
}

void TFrameProfileEditClientCert::StoreClientCertSettings() {
  TFormProfileEdit* e = Editor();
  // Without the supplicant, this page stores nothing.
  if (VOWLAPI.VOWL_IsWpaCapable() == 0) return;
  e->m_bClientCert = UseClientCertChecked() ? 1 : 0;
  e->m_bClientCertInSmartCard = rBtnUseSmartCard->GetChecked() ? 1 : 0;
  // With no certificate selected, the zeroed entry stores length 0.
  StoreCertBlob(m_selectedCert, e->m_userCert, "client");
}

void TFrameProfileEditClientCert::ClearSelectedCert() { memset(&m_selectedCert, 0, sizeof(m_selectedCert)); }

void TFrameProfileEditClientCert::SelectStoredCert() {
  ClearSelectedCert();
  // The entry whose blob matches the editor's stored certificate is selected; its list row is set
  // only when the list has that many rows.
  for (size_t i = 0; i < m_certList.size(); ++i)
    if (SameBlob(m_certList[i], Editor()->m_userCert)) {
      m_selectedCert = m_certList[i];
      if (i < static_cast<size_t>(cBoxClientCert->GetItems()->GetCount())) cBoxClientCert->SetItemIndex(static_cast<int>(i));
      break;
    }
  // With no match, the zeroed entry shows four empty texts.
  ShowCertTexts(this, m_selectedCert);
}

// ---------------------------------------------------------------------------------------
// EAP-FAST page
// ---------------------------------------------------------------------------------------
TFrameProfileEditEAPFast::TFrameProfileEditEAPFast(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditEAPFast") {
  const CUISTR& t = ProfileEditTexts();
  chBoxProvisionMode = MakeCheck("chBoxProvisionMode", 24, 8, 300, t.STR_PROVISION_MODE);
  chBoxProvisionMode->OnClick = [this](TObject* s) { chBoxProvisionModeClick(s); };
  lblProvisioningTunnel = MakeLabel("lblProvisioningTunnel", 40, 32, t.STR_PROVISIONING_TUNNEL);
  // The provisioning controls start disabled; OnEnterPage sets them from the library's flag.
  lblProvisioningTunnel->SetEnabled(false);
  cBoxProvisioningTunnel = MakeCombo("cBoxProvisioningTunnel", 200, 28, 170, csDropDownList);
  cBoxProvisioningTunnel->SetEnabled(false);
  cBoxProvisioningTunnel->OnChange = [this](TObject* s) { cBoxProvisioningTunnelChange(s); };
  chBoxUsePAC = MakeCheck("chBoxUsePAC", 24, 56, 300, t.STR_USE_PAC);
  chBoxUsePAC->OnClick = [this](TObject* s) { chBoxUsePACClick(s); };
  lvPACList = new TListView(this);
  lvPACList->SetName("lvPACList");
  lvPACList->SetParent(this);
  lvPACList->SetBounds(40, 80, 230, 86);
  lvPACList->SetViewStyle(vsReport);
  lvPACList->SetReadOnly(true);
  lvPACList->SetRowSelect(true);
  lvPACList->SetShowColumnHeaders(false);
  // The first column shows the mark "V" and the second the file name.
  TListColumn* mark = lvPACList->GetColumns()->Add();
  mark->SetWidth(20);
  TListColumn* name = lvPACList->GetColumns()->Add();
  name->SetWidth(190);
  name->SetCaption("PAC File Name");
  BtnImport = new TButton(this);
  BtnImport->SetName("BtnImport");
  BtnImport->SetParent(this);
  BtnImport->SetBounds(280, 80, 90, 23);
  BtnImport->SetText(t.STR_IMPORT);
  BtnRemove = new TButton(this);
  BtnRemove->SetName("BtnRemove");
  BtnRemove->SetParent(this);
  BtnRemove->SetBounds(280, 110, 90, 23);
  BtnRemove->SetText(t.STR_REMOVE);
  BtnImport->OnClick = [this](TObject* s) { BtnImportClick(s); };
  BtnRemove->OnClick = [this](TObject* s) { BtnRemoveClick(s); };
  lvPACList->OnSelectItem = [this](TObject* s, TListItem* i, bool on) { lvPACListSelectItem(s, i, on); };
  lvPACList->OnDblClick = [this](TObject* s) { lvPACListDblClick(s); };
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName("OpenDialog");
  OpenDialog->DefaultExt = "pac";
  OpenDialog->Filter = "PAC File(*.pac)|.pac";
}

void TFrameProfileEditEAPFast::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  cBoxProvisioningTunnel->Clear();
  // The provisioning list holds the same inner methods as PEAP's.
  FillValues(cBoxProvisioningTunnel, PeapInnerValues());
  const int row = e->FrameProfileEdit8021X->cBoxTunnelAuthen->GetItemIndex();
  // The provisioning row mirrors the 802.1X page's inner-method row, or row 0 when that row does
  // not exist here.
  cBoxProvisioningTunnel->SetItemIndex(row >= 0 && row < cBoxProvisioningTunnel->GetItems()->GetCount() ? row : 0);
  const bool enhanced = VOWLAPI.bEAPFastEnhancement == 1;
  chBoxProvisionMode->SetEnabled(enhanced);
  lblProvisioningTunnel->SetEnabled(enhanced);
  lblProvisioningTunnel->SetVisible(enhanced);
  cBoxProvisioningTunnel->SetEnabled(enhanced);
  cBoxProvisioningTunnel->SetVisible(enhanced);
  chBoxUsePAC->SetChecked(e->m_bUsePACSel == 1);
  chBoxProvisionMode->SetChecked(e->m_bProvisionSel == 1);
  // A kept array from an earlier visit rebuilds the items; with none, the list shows what it
  // already holds.
  if (m_nPacArrayCount != 0) {
    m_pacItems.assign(m_pacArray, m_pacArray + m_nPacArrayCount);
    RefreshPacList();
  }
}

void TFrameProfileEditEAPFast::chBoxProvisionModeClick(TObject*) {
  Editor()->m_bProvisionSel = chBoxProvisionMode->GetChecked() ? 1 : 0;
}

void TFrameProfileEditEAPFast::chBoxUsePACClick(TObject*) {
  const bool on = chBoxUsePAC->GetChecked();
  // Import and remove are usable only while PAC files are in use.
  BtnImport->SetEnabled(on);
  BtnRemove->SetEnabled(on);
  Editor()->m_bUsePACSel = on ? 1 : 0;
}

void TFrameProfileEditEAPFast::cBoxProvisioningTunnelChange(TObject*) {
  TFormProfileEdit* e = Editor();
  // No selection (-1) counts as mode 0; the client certificate is cleared unless the inner method
  // is 13 or the mode is 1.
  e->m_nEapFastCertMode = std::max(0, cBoxProvisioningTunnel->GetItemIndex());
  if (!(e->m_nTunnelSel == 13 || e->m_nEapFastCertMode == 1)) e->m_bClientCert = 0;
}

namespace {

// The longest path a PAC entry of the library holds.
constexpr size_t kPacPathMax = sizeof(PAC_FILE_ENTRY{}.chPath) - 1;

// Upper case in the system code page (ASCII letters; other bytes stay).
std::string UpperPath(std::string s) {
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// A path in this system's own form: a backslash separates as '/' does (entries stored by earlier
// versions may hold it).
std::string SlashPath(std::string s) {
  // After the replace, "a\\b.pac" becomes "a/b.pac".
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Two entries name the same PAC file.  Two existing files are the same when they are one
// file, however their paths are written; otherwise the paths are compared in this system's
// form without regard to case.  Names differ in case here, so two files whose names differ
// only in case are two entries, while a path typed in other case that names no file of its
// own is the one already listed.
bool SamePacFile(const std::string& a, const std::string& b) {
  const std::string sa = SlashPath(a), sb = SlashPath(b);
  struct stat x, y;
  // When both paths exist, they are the same file exactly when device and inode agree.
  if (stat(sa.c_str(), &x) == 0 && stat(sb.c_str(), &y) == 0) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  // Otherwise "c:\\Pac\\A.pac" and "C:/PAC/a.PAC", for example, compare equal.
  return UpperPath(sa) == UpperPath(sb);
}

// The file name without its directory (either separator) and without its extension.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last dot of the name counts: "C:\\x\\lab.v2.pac" gives "lab.v2", and a name with no
  // dot is kept whole.
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Deletes a PAC file an entry names, when it is a regular file of the user's own: a link is
// not followed, and another user's file stays.  A failure is only traced.
void DeletePacFile(const std::string& path) {
  if (VoFile_DeleteOwn(path.c_str())) {
    DebugPrint(3, "[Stelvon] PAC file %s deleted\n", path.c_str());
    return;
  }
  // errno is saved before tracing, since the trace call may change it.
  const int err = errno;
  DebugPrint(3, "[Stelvon] PAC file %s not deleted (%s)\n", path.c_str(), strerror(err));
}

}  // namespace

void TFrameProfileEditEAPFast::LoadPacFiles() {
  m_pacItems.clear();
  // Files are searched in the current directory, and each listed path is that directory followed
  // by the file name.
  const std::string cwd = GetCurrentDir();
  const std::string dir = cwd.empty() ? cwd : IncludeTrailingPathDelimiter(cwd);  // unknown: names alone
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA("*.pac", &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // The directory "C:\\work\\" and the file "a.pac" give "C:\\work\\a.pac".
      const std::string path = dir + fd.cFileName;
      // The library's entry would cut a longer path to one that names no file.
      if (path.size() > kPacPathMax) {
        DebugPrint(1, "[Stelvon] PAC file %s not listed: its path is longer than %u characters\n", path.c_str(),
                   static_cast<unsigned>(kPacPathMax));
        continue;
      }
      // New entries start unmarked and show the found file name.
      m_pacItems.push_back({0, fd.cFileName, path});
    } while (m_pacItems.size() < static_cast<size_t>(VO_PAC_LIST_MAX) && FindNextFileA(h, &fd));
    FindClose(h);
  }
  RefreshPacList();
}

void TFrameProfileEditEAPFast::RefreshPacList() {
  // The view is rebuilt from m_pacItems in order, so row i shows item i.
  lvPACList->Clear();
  for (_PAC_LIST_EX& item : m_pacItems) {
    TListItem* row = lvPACList->GetItems()->Add();
    row->SetCaption(item.bMarked == 1 ? "V" : "");
    row->GetSubItems()->Add(item.strName);
    // Each row keeps a pointer into m_pacItems that stays valid only until the vector changes,
    // which is why every change rebuilds the view.
    row->SetData(&item);
  }
  SyncPacArray();
}

void TFrameProfileEditEAPFast::SyncPacArray() {
  // All slots are cleared so that slots past the new count hold nothing from before.
  for (_PAC_LIST_EX& a : m_pacArray) a = _PAC_LIST_EX{};
  // At most VO_PAC_LIST_MAX rows are copied, each read through its row's pointer to the current
  // item.
  m_nPacArrayCount = std::min(lvPACList->GetItems()->GetCount(), VO_PAC_LIST_MAX);
  for (int i = 0; i < m_nPacArrayCount; ++i)
    m_pacArray[i] = *static_cast<_PAC_LIST_EX*>(lvPACList->GetItems()->GetItem(i)->GetData());
}

void TFrameProfileEditEAPFast::BtnImportClick(TObject*) {
  const CUISTR& t = ProfileEditTexts();
  // A full list refuses the import before the dialog opens.
  if (lvPACList->GetItems()->GetCount() >= VO_PAC_LIST_MAX) {
    // The language text is shown, never used as a format.
    ShowMessageBox(StringReplace(t.STR_PAC_LIST_MAX_ITEM, "%s", "50", TReplaceFlags() << rfReplaceAll << rfIgnoreCase));
    return;
  }
  OpenDialog->DefaultExt = "pac";
  OpenDialog->Filter = "PAC File(*.pac)|.pac";
  OpenDialog->FileName = "*.pac";
  if (!OpenDialog->Execute()) return;
  const std::string path = OpenDialog->FileName;
  // The chosen path is kept as the editor's PAC choice even when it is refused below or already
  // listed.
  Editor()->m_strPACSel = path;
  // The library's entry holds 255 characters of path: a longer one would be cut.
  if (path.size() > kPacPathMax) {
    ShowMessageBox("The path of this PAC file is too long: it may have at most " + std::to_string(kPacPathMax) +
                   " characters.");
    return;
  }
  // A path naming a file that is already listed is dropped without a message.
  for (const _PAC_LIST_EX& item : m_pacItems)
    if (SamePacFile(item.strPath, path)) return;
  // The shown name is the base name with ".PAC" added: "C:/x/lab.pac" is listed as "lab.PAC".
  m_pacItems.push_back({0, BaseName(path) + ".PAC", path});
  RefreshPacList();
}

void TFrameProfileEditEAPFast::lvPACListSelectItem(TObject*, TListItem* Item, bool Selected) {
  // A deselect keeps the last position, which is why BtnRemoveClick also checks the view's own
  // selection.
  if (!Selected || !Item) return;
  m_nSelectedIndex = Item->GetIndex();
}

void TFrameProfileEditEAPFast::BtnRemoveClick(TObject*) {
  TListItems* rows = lvPACList->GetItems();
  if (rows->GetCount() == 0) return;
  // Removing needs both a selected row in the view and a position within the rows.
  if (!lvPACList->GetSelected() || m_nSelectedIndex < 0 || m_nSelectedIndex >= rows->GetCount()) {
    ShowMessageBox(ProfileEditTexts().STR_NOSELECTEDITEM);
    return;
  }
  // The entry's PAC file goes with it: the file at its path, then a file of its name in the
  // current folder (a bare name only).  Failures are ignored: the entry goes all the same.
  const _PAC_LIST_EX& item = m_pacItems[static_cast<size_t>(m_nSelectedIndex)];
  DeletePacFile(item.strPath);
  if (!item.strName.empty() && item.strName.find_first_of("\\/") == std::string::npos && item.strName != "." &&
      item.strName != "..")
    DeletePacFile(item.strName);
  // The item is erased only after its files are handled, since item refers into the vector.
  m_pacItems.erase(m_pacItems.begin() + m_nSelectedIndex);
  m_nSelectedIndex = -1;
  RefreshPacList();
}

void TFrameProfileEditEAPFast::lvPACListDblClick(TObject*) {
  TListItems* rows = lvPACList->GetItems();
  if (rows->GetCount() == 0) return;
  if (m_nSelectedIndex < 0 || m_nSelectedIndex >= rows->GetCount()) {
    ShowMessageBox(ProfileEditTexts().STR_NOSELECTEDITEM);
    return;
  }
  _PAC_LIST_EX& item = m_pacItems[static_cast<size_t>(m_nSelectedIndex)];
  // A double click toggles the mark between 0 and 1; only that row's caption is redrawn, and the
  // array is synced again.
  item.bMarked = item.bMarked == 1 ? 0 : 1;
  rows->GetItem(m_nSelectedIndex)->SetCaption(item.bMarked == 1 ? "V" : "");
  SyncPacArray();
}

void TFrameProfileEditEAPFast::StoreEapFastSettings() {
  TFormProfileEdit* e = Editor();
  // The working provisioning and PAC choices become the stored ones.
  e->m_bProvision = e->m_bProvisionSel;
  e->m_bPAC = e->m_bUsePACSel;
  if (e->m_nEapMethod == VOWL_EAP_FAST) {
    const int pos = cBoxProvisioningTunnel->GetItemIndex();
    // The row maps back to its inner-method code, the reverse of InnerRow: row 2 gives 6, row 1
    // gives 13, and row 0 or no row gives 26.
    e->m_nProvisioningTunnel = pos == 2 ? 6 : pos == 1 ? 13 : 26;
  }
  e->m_strPACFilePath = e->m_strPACSel;
  // The editor's previous PAC list is released before a new one is allocated for it.
  e->ReleasePACList();
  e->m_nPACCount = m_nPacArrayCount;
  if (m_nPacArrayCount > 0) {
    // calloc zeroes the entries, so every name and path field ends in a terminator even when left
    // empty.
    e->m_pPACList = static_cast<PAC_FILE_ENTRY*>(calloc(static_cast<size_t>(m_nPacArrayCount), sizeof(PAC_FILE_ENTRY)));
    if (!e->m_pPACList) {
      // When the allocation fails, the editor keeps no PAC entries.
      e->m_nPACCount = 0;
      return;
    }
    for (int i = 0; i < m_nPacArrayCount; ++i) {
      e->m_pPACList[i].bMarked = static_cast<ULONG>(m_pacArray[i].bMarked);
      // lstrcpynA copies at most the field size less one and always terminates; listed paths are
      // never longer than kPacPathMax, so they are copied whole.
      lstrcpynA(e->m_pPACList[i].chName, m_pacArray[i].strName.c_str(), sizeof(e->m_pPACList[i].chName));
      lstrcpynA(e->m_pPACList[i].chPath, m_pacArray[i].strPath.c_str(), sizeof(e->m_pPACList[i].chPath));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Single-sign-on page
// ---------------------------------------------------------------------------------------
bool TFrameProfileEditSSO::PersistentMode() { return VOWLAPI.bPersistentConnect == 1; }

TFrameProfileEditSSO::TFrameProfileEditSSO(TComponent* AOwner) : TFrameProfileEditPage(AOwner, "FrameProfileEditSSO") {
  const CUISTR& t = ProfileEditTexts();
  const bool persistent = PersistentMode();
  chBoxEnableSSO = MakeCheck("chBoxEnableSSO", 24, 8, 340, t.STR_ENABLE_SSO);
  chBoxEnableSSO->OnClick = [this](TObject* s) { chBoxEnableSSOClick(s); };
  // m_pPlace is switched to each panel before that panel's controls are made, and back to the page
  // afterwards.
  panelSSOforXP = MakePanel("panelSSOforXP", 0, 30, 400, 90);
  m_pPlace = panelSSOforXP;
  // In persistent mode this check box carries the pre-logon text instead.
  chBoxEnablePersistentConnection =
      MakeCheck("chBoxEnablePersistentConnection", 40, 2, 340,
                persistent ? t.STR_PROF_SSO_ENABLE_PRE_LOGON : t.STR_SSO_ENABLE_PERSISTENT_CONNECTION);
  chBoxEnablePersistentConnection->OnClick = [this](TObject* s) { chBoxEnablePersistentConnectionClick(s); };
  rBtnUseIDPWDinWinlogon = MakeRadio("rBtnUseIDPWDinWinlogon", 40, 24, 340, t.STR_SSO_USE_ID_PASSWORD_IN_WINLOGON);
  rBtnUseIDPWDinProfile = MakeRadio("rBtnUseIDPWDinProfile", 40, 46, 340, t.STR_SSO_USE_ID_PASSWORD_IN_PROFILE);
  rBtnPromptIDPWD = MakeRadio("rBtnPromptIDPWD", 40, 68, 340, t.STR_SSO_PROMPT_ID_PASSWORD_DIALOG);
  panelSSOforVista = MakePanel("panelSSOforVista", 0, 30, 400, 90);
  m_pPlace = panelSSOforVista;
  chBoxAllowMachineAuth = MakeCheck("chBoxAllowMachineAuth", 40, 2, 340, t.STR_PROF_SSO_ALLOW_MACHINE);
  lblAuthenticationType = MakeLabel("lblAuthenticationType", 40, 28, t.STR_PROF_SSO_LOGON_TYPE);
  rBtnPreLogon = MakeRadio("rBtnPreLogon", 40, 48, 160, t.STR_PROF_SSO_PRE_LOGON);
  rBtnPostLogon = MakeRadio("rBtnPostLogon", 210, 48, 160, t.STR_PROF_SSO_POST_LOGON);
  m_pPlace = this;
  lblRecommendMsg = MakeLabel("lblRecommendMsg", 24, 124, persistent ? t.STR_SSO_RECOMMEND_MSG : std::string());
  lblRecommendMsg->SetWordWrap(true);
  // The recommendation is shown only in persistent mode.
  lblRecommendMsg->SetVisible(persistent);
  panelWarnMsg = MakePanel("panelWarnMsg", 0, 144, 400, 28);
  m_pPlace = panelWarnMsg;
  lblWarnMsg = MakeLabel("lblWarnMsg", 24, 2, "");
  lblWarnMsg->SetWordWrap(true);
  m_pPlace = this;
  // Defaults: single sign-on off, credentials from the profile, and pre-logon.
  chBoxEnableSSO->SetEnabled(true);
  chBoxEnableSSO->SetChecked(false);
  chBoxEnablePersistentConnection->SetChecked(false);
  chBoxAllowMachineAuth->SetChecked(false);
  rBtnUseIDPWDinProfile->SetChecked(true);
  rBtnPreLogon->SetChecked(true);
}

void TFrameProfileEditSSO::OnEnterPage() {
  // Older systems and persistent mode use the first panel; otherwise newer systems use the second.
  const bool xp = WinOS() < 10 || PersistentMode();
  panelSSOforXP->SetVisible(xp);
  panelSSOforVista->SetVisible(!xp);
  // In persistent mode the persistent-connect rule takes the place of the single-sign-on rule.
  if (PersistentMode())
    ApplyPersistentConnectRule();
  else
    ApplySsoRule();
}

void TFrameProfileEditSSO::chBoxEnableSSOClick(TObject*) {
  if (PersistentMode())
    ApplyPersistentConnectRule();
  else
    ApplySsoRule();
}

// The persistent-connection box runs the same rule as the single-sign-on box.
void TFrameProfileEditSSO::chBoxEnablePersistentConnectionClick(TObject* s) { chBoxEnableSSOClick(s); }

void TFrameProfileEditSSO::ApplySsoRule() {
  lblWarnMsg->SetText("");
  panelWarnMsg->SetVisible(false);
  const bool newer = WinOS() >= 10;
  const bool on = chBoxEnableSSO->GetChecked();
  // On newer systems, machine authentication and the logon type follow the single-sign-on box, and
  // the first panel's controls are left untouched.
  if (newer) {
    for (TControl* c :
         std::initializer_list<TControl*>{chBoxAllowMachineAuth, lblAuthenticationType, rBtnPreLogon, rBtnPostLogon})
      c->SetEnabled(on);
    return;
  }
  chBoxEnablePersistentConnection->SetEnabled(on);
  // With single sign-on off, all three credential choices are disabled.
  if (!on) {
    for (TControl* c : std::initializer_list<TControl*>{rBtnUseIDPWDinWinlogon, rBtnUseIDPWDinProfile, rBtnPromptIDPWD})
      c->SetEnabled(false);
  } else if (chBoxEnablePersistentConnection->GetChecked()) {
    rBtnUseIDPWDinWinlogon->SetEnabled(false);
    rBtnPromptIDPWD->SetEnabled(false);
    rBtnUseIDPWDinProfile->SetEnabled(true);
    rBtnUseIDPWDinProfile->SetChecked(true);
  } else {
    for (TControl* c : std::initializer_list<TControl*>{rBtnUseIDPWDinWinlogon, rBtnUseIDPWDinProfile, rBtnPromptIDPWD})
      c->SetEnabled(true);
  }
}

void TFrameProfileEditSSO::ApplyPersistentConnectRule() {
  TFormProfileEdit* e = Editor();
  // In persistent mode the single-sign-on box and the credential choices are hidden, and single
  // sign-on and machine authentication are set from the persistent-connection box.
  chBoxEnableSSO->SetVisible(false);
  for (TControl* c : std::initializer_list<TControl*>{rBtnUseIDPWDinWinlogon, rBtnUseIDPWDinProfile, rBtnPromptIDPWD})
    c->SetVisible(false);
  chBoxEnablePersistentConnection->SetEnabled(true);
  lblWarnMsg->SetText("");
  panelWarnMsg->SetVisible(true);
  const bool newer = WinOS() >= 10;
  const int auth = e->m_nAuthMode;
  // Auth mode 0 with encryption 1, or auth modes 1, 4 and 6, count as keyed here.
  const bool keyed = (auth == 0 && e->m_nEncryption == 1) || auth == 1 || auth == 4 || auth == 6;
  // On newer systems these modes turn single sign-on and machine authentication on.
  if (newer && keyed) {
    chBoxEnablePersistentConnection->SetEnabled(true);
    chBoxEnableSSO->SetChecked(true);
    chBoxAllowMachineAuth->SetChecked(true);
    return;
  }
  // On older systems, a client certificate whose private key the library reports as not exportable
  // turns the persistent connection off and shows the warning.
  if (!newer && e->m_bClientCert == 1 && VOWLAPI.VOWL_IsExportablePrivateKey(&e->m_userCert) == 0) {
    chBoxEnablePersistentConnection->SetEnabled(false);
    chBoxEnableSSO->SetChecked(false);
    chBoxAllowMachineAuth->SetChecked(false);
    lblWarnMsg->SetText(ProfileEditTexts().STR_SSO_NON_EXPORTABLE_PRIVATE_KEY);
    return;
  }
  // Otherwise single sign-on and machine authentication follow the box, and a checked box also
  // selects the profile's credentials.
  const bool on = chBoxEnablePersistentConnection->GetChecked();
  if (on) rBtnUseIDPWDinProfile->SetChecked(true);
  chBoxEnableSSO->SetChecked(on);
  chBoxAllowMachineAuth->SetChecked(on);
}
