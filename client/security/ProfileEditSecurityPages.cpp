// The profile editor's 802.1X, certificate, EAP-FAST, WAPI-certificate and single-sign-on
// pages: their controls and what the editor's set-up and roads ask of them.
#include "ProfileEditSecurityPages.h"

#include <algorithm>
#include <cstring>

#include "ProfileEditForm.h"
#include "RecordMaps.h"

namespace {

void FillValues(TComboBox* combo, VoValueSet set) {
  for (size_t i = 0; i < set.count; ++i)
    ComboAddItem(combo, ProfileEditText(set.items[i].key), static_cast<int32_t>(set.items[i].value));
}

std::string CertText(const char* field) { return std::string(field, strnlen(field, 256)); }

// The blob a listed certificate refers to equals the stored one.
bool SameBlob(const _CERT_LIST_EX& entry, const KX_BLOB_KEY& blob) {
  if (entry.nBlobLength != blob.BlobLength || entry.nBlobLength > sizeof(blob.BlobData)) return false;
  return entry.nBlobLength == 0 || (entry.pBlobData && memcmp(entry.pBlobData, blob.BlobData, entry.nBlobLength) == 0);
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
  lblAuthenIDTxt = MakeLabel("lblAuthenIDTxt", 24, 60, t.STR_TUNNEL_AUTHEN_ID);
  cBoxAuthenID = MakeCombo("cBoxAuthenID", 100, 56, 66, csDropDownList);
  cBoxAuthenID->OnChange = [this](TObject* s) { cBoxAuthenIDChange(s); };
  editAuthenID = MakeEdit("editAuthenID", 170, 56, 200);
  editAuthenID->SetMaxLength(100);
  lblAuthenPasswordTxt = MakeLabel("lblAuthenPasswordTxt", 24, 86, t.STR_TUNNEL_AUTHEN_PASSWORD);
  cBoxPasswordMode = MakeCombo("cBoxPasswordMode", 100, 82, 66, csDropDownList);
  cBoxPasswordMode->SetVisible(false);
  cBoxPasswordMode->OnChange = [this](TObject* s) { cBoxPasswordModeChange(s); };
  editAuthenPassword = MakeEdit("editAuthenPassword", 170, 82, 200);
  editAuthenPassword->SetMaxLength(100);
  editAuthenPassword->SetPasswordChar('*');
  lblDomainNameTxt = MakeLabel("lblDomainNameTxt", 24, 112, t.STR_DOMAIN_NAME);
  editDomainName = MakeEdit("editDomainName", 170, 108, 200);
  chBoxSessionResumption = MakeCheck("chBoxSessionResumption", 24, 136, 170, t.STR_SESSION_RESUMPTION);
  chBoxSessionResumption->SetChecked(true);
  chBoxSessionResumption->OnClick = [this](TObject* s) { chBoxSessionResumptionClick(s); };
  chBoxCacheUserInfo = MakeCheck("chBoxCacheUserInfo", 24, 154, 170, t.STR_CACHE_USER_INFO);
  chBoxCacheUserInfo->SetChecked(true);
  chBoxCacheUserInfo->SetVisible(false);
  chBoxCacheUserInfo->OnClick = [this](TObject* s) { chBoxCacheUserInfoClick(s); };
  chBoxShowPassword = MakeCheck("chBoxShowPassword", 200, 136, 170, t.STR_SHOWPASSWORD);
  chBoxShowPassword->OnClick = [this](TObject* s) { chBoxShowPasswordClick(s); };
}

void TFrameProfileEdit8021X::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  const bool newer = WinOS() >= 10;
  const CUISTR& t = ProfileEditTexts();
  cBoxEAPMethod->Clear();
  const VoValueSet methods = EapMethodValues();
  for (size_t i = 0; i < methods.count; ++i) {
    const int m = static_cast<int>(methods.items[i].value);
    if (newer && (m == VOWL_EAP_TTLS || m == VOWL_EAP_MD5)) continue;
    if (!newer && m == VOWL_EAP_MD5 && e->m_nEncryption != 1) continue;
    ComboAddItem(cBoxEAPMethod, ProfileEditText(methods.items[i].key), m);
  }
  SelectValue(cBoxEAPMethod, e->m_nEapMethodSel);
  cBoxAuthenID->Clear();
  FillValues(cBoxAuthenID, IdModeValues());
  cBoxAuthenID->SetItemIndex(0);
  cBoxPasswordMode->Clear();
  ComboAddItem(cBoxPasswordMode, t.STR_STAIC_PASSWORD, VO_PWMODE_STATIC);
  if (!newer || e->m_nEapMethodSel != VOWL_EAP_LEAP) ComboAddItem(cBoxPasswordMode, t.STR_SOFT_TOKEN, VO_PWMODE_SOFT_TOKEN);
  if (newer) {
    ComboAddItem(cBoxPasswordMode, t.STR_RADIO_WINDOWS_PASSWORD, VO_PWMODE_WINDOWS);
    ComboAddItem(cBoxPasswordMode, t.STR_RADIO_PROMPT_PASSWORD, VO_PWMODE_PROMPT);
  }
  SelectValue(cBoxPasswordMode, e->m_nPasswordModeSel);
  chBoxShowPassword->SetVisible(VOWLAPI.bShowPassword == 1);
  chBoxSessionResumption->SetChecked(e->m_nSessionResumptionSel == 1);
  editAuthenPassword->SetPasswordChar(chBoxShowPassword->GetChecked() ? 0 : '*');
}

void TFrameProfileEdit8021X::cBoxEAPMethodChange(TObject*) {
  Editor()->m_nEapMethodSel = SelectedValue(cBoxEAPMethod, 0);
  SetupMethodControls(Editor()->m_nEapMethodSel);
  cBoxTunnelAuthenChange(cBoxTunnelAuthen);
}

void TFrameProfileEdit8021X::cBoxTunnelAuthenChange(TObject*) {
  TFormProfileEdit* e = Editor();
  if (cBoxTunnelAuthen->GetItemIndex() < 0) return;
  if (e->m_nEapMethodSel == VOWL_EAP_TTLS)
    e->m_nTtlsTunnelSel = SelectedValue(cBoxTunnelAuthen, e->m_nTtlsTunnelSel);
  else
    e->m_nTunnelSel = SelectedValue(cBoxTunnelAuthen, e->m_nTunnelSel);
}

void TFrameProfileEdit8021X::cBoxPasswordModeChange(TObject*) {
  Editor()->m_nPasswordModeSel = SelectedValue(cBoxPasswordMode, 1);
}

void TFrameProfileEdit8021X::cBoxAuthenIDChange(TObject*) { Editor()->m_nIDModeIndex = SelectedValue(cBoxAuthenID, 0); }

void TFrameProfileEdit8021X::chBoxShowPasswordClick(TObject*) {
  editAuthenPassword->SetPasswordChar(chBoxShowPassword->GetChecked() ? 0 : '*');
}

void TFrameProfileEdit8021X::chBoxSessionResumptionClick(TObject*) {
  Editor()->m_nSessionResumptionSel = chBoxSessionResumption->GetChecked() ? 1 : 0;
}

void TFrameProfileEdit8021X::chBoxCacheUserInfoClick(TObject*) {
  Editor()->m_bCacheUserInfoSel = chBoxCacheUserInfo->GetChecked() ? 1 : 0;
}

void TFrameProfileEdit8021X::ResetEapControls() {
  lblTunnelAuthenTxt->SetEnabled(true);
  cBoxTunnelAuthen->SetEnabled(true);
  cBoxTunnelAuthen->Clear();
  lblAuthenIDTxt->SetEnabled(true);
  cBoxAuthenID->SetEnabled(false);
  if (cBoxAuthenID->GetItems()->GetCount() > 0) cBoxAuthenID->SetItemIndex(0);
  editAuthenID->SetEnabled(true);
  lblAuthenPasswordTxt->SetText(ProfileEditTexts().STR_TUNNEL_AUTHEN_PASSWORD);
  lblAuthenPasswordTxt->SetEnabled(true);
  editAuthenPassword->SetEnabled(true);
  cBoxPasswordMode->SetVisible(false);
  cBoxPasswordMode->SetEnabled(true);
  cBoxPasswordMode->Clear();
  lblDomainNameTxt->SetEnabled(false);
  editDomainName->SetEnabled(false);
  Editor()->FrameProfileEditClientCert->SetUseClientCert(false);
  Editor()->FrameProfileEditServerCert->chBoxEnableServerCert->SetChecked(false);
}

void TFrameProfileEdit8021X::SetupPeapControls() {
  ResetEapControls();
  FillValues(cBoxTunnelAuthen, PeapInnerValues());
}

void TFrameProfileEdit8021X::SetupTlsControls() {
  ResetEapControls();
  lblTunnelAuthenTxt->SetEnabled(false);
  cBoxTunnelAuthen->SetEnabled(false);
  lblAuthenPasswordTxt->SetEnabled(false);
  editAuthenPassword->SetEnabled(false);
}

void TFrameProfileEdit8021X::SetupTtlsControls() {
  ResetEapControls();
  FillValues(cBoxTunnelAuthen, TtlsInnerValues());
}

void TFrameProfileEdit8021X::SetupEapFastControls() {
  ResetEapControls();
  FillValues(cBoxTunnelAuthen, PeapInnerValues());
}

void TFrameProfileEdit8021X::SetupMd5Controls() {
  ResetEapControls();
  lblTunnelAuthenTxt->SetEnabled(false);
  cBoxTunnelAuthen->SetEnabled(false);
}

void TFrameProfileEdit8021X::SetupLeapControls() {
  ResetEapControls();
  lblTunnelAuthenTxt->SetEnabled(false);
  cBoxTunnelAuthen->SetEnabled(false);
}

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
  e->m_nEapMethodSel = SelectedValue(cBoxEAPMethod, e->m_nEapMethodSel);
  cBoxTunnelAuthenChange(cBoxTunnelAuthen);
  if (cBoxPasswordMode->GetItemIndex() >= 0) e->m_nPasswordModeSel = SelectedValue(cBoxPasswordMode, 1);
  e->m_nEapMethod = e->m_nEapMethodSel;
  e->m_nTunnel = e->m_nTunnelSel;
  e->m_nTtlsTunnel = e->m_nTtlsTunnelSel;
  e->m_nSessionResumption = e->m_nSessionResumptionSel;
  e->m_bCacheUserInfo = e->m_bCacheUserInfoSel;
  e->m_nPasswordMode = e->m_nPasswordModeSel;
  e->m_strIdentity = editAuthenID->GetText();
  e->m_strPassword = editAuthenPassword->GetText();
  e->m_strDomainName = editDomainName->GetText();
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
  cBoxServerCert->GetItems()->Add("- Any Trusted CA -");
  chBoxIntermidiateCert = MakeCheck("chBoxIntermidiateCert", 40, 60, 300, t.STR_INTERMIDIATE_CERT);
  lblServerNameTxt = MakeLabel("lblServerNameTxt", 40, 88, t.STR_SERVER_NAME);
  editServerName = MakeEdit("editServerName", 170, 84, 200);
  rBtnServerName = MakeRadio("rBtnServerName", 40, 114, 160, t.STR_MATCH_SERVER_NAME);
  rBtnServerName->SetChecked(true);
  rBtnDomainName = MakeRadio("rBtnDomainName", 210, 114, 160, t.STR_MATCH_DOMAIN_NAME);
}

TFrameProfileEditServerCert::~TFrameProfileEditServerCert() = default;

void TFrameProfileEditServerCert::chBoxEnableServerCertClick(TObject*) {
  const bool on = chBoxEnableServerCert->GetChecked();
  for (TControl* c : std::initializer_list<TControl*>{cBoxServerCert, chBoxIntermidiateCert, lblServerNameTxt,
                                                      editServerName, rBtnServerName, rBtnDomainName})
    c->SetEnabled(on);
}

void TFrameProfileEditServerCert::StoreServerCertSettings() {
  TFormProfileEdit* e = Editor();
  e->m_bServerCert = chBoxEnableServerCert->GetChecked() ? 1 : 0;
  e->m_bIntermediateCert = chBoxIntermidiateCert->GetChecked() ? 1 : 0;
  e->m_nServerNameRule = rBtnDomainName->GetChecked() ? VO_SERVERNAME_DOMAIN_SUFFIX : VO_SERVERNAME_EXACT;
  e->m_strServerName = editServerName->GetText();
  memset(&e->m_caCert, 0, sizeof(e->m_caCert));
  const ULONG n = std::min<ULONG>(m_selectedCert.nBlobLength, sizeof(e->m_caCert.BlobData));
  if (m_selectedCert.pBlobData && n) {
    e->m_caCert.BlobLength = n;
    memcpy(e->m_caCert.BlobData, m_selectedCert.pBlobData, n);
  }
}

void TFrameProfileEditServerCert::ClearSelectedCert() { memset(&m_selectedCert, 0, sizeof(m_selectedCert)); }

void TFrameProfileEditServerCert::SelectStoredCert() {
  for (const _CERT_LIST_EX& c : m_certList)
    if (SameBlob(c, Editor()->m_caCert)) {
      const int row = cBoxServerCert->GetItems()->IndexOf(CertText(c.chIssuedTo));
      if (row >= 0) cBoxServerCert->SetItemIndex(row);
      m_selectedCert = c;
      return;
    }
}

// ---------------------------------------------------------------------------------------
// Client-certificate page
// ---------------------------------------------------------------------------------------
TFrameProfileEditClientCert::TFrameProfileEditClientCert(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditClientCert") {
  const CUISTR& t = ProfileEditTexts();
  const bool newer = WinOS() >= 10;
  chBoxUseClientCert = MakeCheck("chBoxUseClientCert", 24, 8, 300, t.STR_USE_CLIENT_CERT);
  chBoxUseClientCert->SetVisible(!newer);
  chBoxUseClientCert->OnClick = [this](TObject* s) { chBoxUseClientCertClick(s); };
  rBtnUseClientCert = MakeRadio("rBtnUseClientCert", 24, 8, 170, t.STR_USE_CLIENT_CERT);
  rBtnUseClientCert->SetVisible(newer);
  rBtnUseClientCert->OnClick = [this](TObject* s) { rBtnUseClientCertClick(s); };
  rBtnUseSmartCard = MakeRadio("rBtnUseSmartCard", 200, 8, 170, t.STR_USE_SMARTCARD);
  rBtnUseSmartCard->SetVisible(newer);
  rBtnUseSmartCard->OnClick = [this](TObject* s) { rBtnUseSmartCardClick(s); };
  cBoxClientCert = MakeCombo("cBoxClientCert", 40, 32, 330, csDropDownList);
  lblIssuedtoText = MakeLabel("lblIssuedtoText", 40, 62, t.STR_ISSUED_TO);
  lblIssuedbyText = MakeLabel("lblIssuedbyText", 40, 84, t.STR_ISSUED_BY);
  lblExpirationDateText = MakeLabel("lblExpirationDateText", 40, 106, t.STR_EXPIRATION_DATE);
  lblFriendlyNameText = MakeLabel("lblFriendlyNameText", 40, 128, t.STR_FRIENDLY_NAME);
  lblIssueto = MakeLabel("lblIssueto", 170, 62, "");
  lblIssuedby = MakeLabel("lblIssuedby", 170, 84, "");
  lblExpirationDate = MakeLabel("lblExpirationDate", 170, 106, "");
  lblFriendlyName = MakeLabel("lblFriendlyName", 170, 128, "");
}

void TFrameProfileEditClientCert::chBoxUseClientCertClick(TObject*) {
  cBoxClientCert->SetEnabled(chBoxUseClientCert->GetChecked());
}

void TFrameProfileEditClientCert::rBtnUseClientCertClick(TObject*) {
  cBoxClientCert->SetEnabled(rBtnUseClientCert->GetChecked());
}

void TFrameProfileEditClientCert::rBtnUseSmartCardClick(TObject*) {
  cBoxClientCert->SetEnabled(!rBtnUseSmartCard->GetChecked());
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
  e->m_bClientCert = UseClientCertChecked() ? 1 : 0;
  e->m_bClientCertInSmartCard = WinOS() >= 10 && rBtnUseSmartCard->GetChecked() ? 1 : 0;
  memset(&e->m_userCert, 0, sizeof(e->m_userCert));
  const ULONG n = std::min<ULONG>(m_selectedCert.nBlobLength, sizeof(e->m_userCert.BlobData));
  if (m_selectedCert.pBlobData && n) {
    e->m_userCert.BlobLength = n;
    memcpy(e->m_userCert.BlobData, m_selectedCert.pBlobData, n);
  }
}

void TFrameProfileEditClientCert::ClearSelectedCert() { memset(&m_selectedCert, 0, sizeof(m_selectedCert)); }

void TFrameProfileEditClientCert::SelectStoredCert() {
  ClearSelectedCert();
  for (const _CERT_LIST_EX& c : m_certList)
    if (SameBlob(c, Editor()->m_userCert)) {
      m_selectedCert = c;
      break;
    }
  lblIssueto->SetText(CertText(m_selectedCert.chIssuedTo));
  lblIssuedby->SetText(CertText(m_selectedCert.chIssuedBy));
  lblExpirationDate->SetText(CertText(m_selectedCert.chExpirationDate));
  lblFriendlyName->SetText(CertText(m_selectedCert.chFriendlyName));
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
}

void TFrameProfileEditEAPFast::OnEnterPage() {
  TFormProfileEdit* e = Editor();
  cBoxProvisioningTunnel->Clear();
  FillValues(cBoxProvisioningTunnel, PeapInnerValues());
  const int row = e->FrameProfileEdit8021X->cBoxTunnelAuthen->GetItemIndex();
  cBoxProvisioningTunnel->SetItemIndex(row >= 0 && row < cBoxProvisioningTunnel->GetItems()->GetCount() ? row : 0);
  const bool enhanced = VOWLAPI.bEAPFastEnhancement == 1;
  chBoxProvisionMode->SetEnabled(enhanced);
  lblProvisioningTunnel->SetEnabled(enhanced);
  lblProvisioningTunnel->SetVisible(enhanced);
  cBoxProvisioningTunnel->SetEnabled(enhanced);
  cBoxProvisioningTunnel->SetVisible(enhanced);
  chBoxUsePAC->SetChecked(e->m_bUsePACSel == 1);
  chBoxProvisionMode->SetChecked(e->m_bProvisionSel == 1);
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
  BtnImport->SetEnabled(on);
  BtnRemove->SetEnabled(on);
  Editor()->m_bUsePACSel = on ? 1 : 0;
}

void TFrameProfileEditEAPFast::cBoxProvisioningTunnelChange(TObject*) {
  TFormProfileEdit* e = Editor();
  e->m_nEapFastCertMode = std::max(0, cBoxProvisioningTunnel->GetItemIndex());
  if (!(e->m_nTunnelSel == 13 || e->m_nEapFastCertMode == 1)) e->m_bClientCert = 0;
}

void TFrameProfileEditEAPFast::LoadPacFiles() {
  m_pacItems.clear();
  char dir[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof(dir), dir);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA("*.pac", &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      m_pacItems.push_back({0, fd.cFileName, std::string(dir) + "\\" + fd.cFileName});
    } while (m_pacItems.size() < static_cast<size_t>(VO_PAC_LIST_MAX) && FindNextFileA(h, &fd));
    FindClose(h);
  }
  RefreshPacList();
}

void TFrameProfileEditEAPFast::RefreshPacList() {
  lvPACList->Clear();
  for (_PAC_LIST_EX& item : m_pacItems) {
    TListItem* row = lvPACList->GetItems()->Add();
    row->SetCaption(item.bMarked == 1 ? "V" : "");
    row->GetSubItems()->Add(item.strName);
    row->SetData(&item);
  }
  SyncPacArray();
}

void TFrameProfileEditEAPFast::SyncPacArray() {
  for (_PAC_LIST_EX& a : m_pacArray) a = _PAC_LIST_EX{};
  m_nPacArrayCount = std::min(lvPACList->GetItems()->GetCount(), VO_PAC_LIST_MAX);
  for (int i = 0; i < m_nPacArrayCount; ++i)
    m_pacArray[i] = *static_cast<_PAC_LIST_EX*>(lvPACList->GetItems()->GetItem(i)->GetData());
}

void TFrameProfileEditEAPFast::StoreEapFastSettings() {
  TFormProfileEdit* e = Editor();
  e->m_bProvision = e->m_bProvisionSel;
  e->m_bPAC = e->m_bUsePACSel;
  if (e->m_nEapMethod == VOWL_EAP_FAST) {
    const int pos = cBoxProvisioningTunnel->GetItemIndex();
    e->m_nProvisioningTunnel = pos == 2 ? 6 : pos == 1 ? 13 : 26;
  }
  e->m_strPACFilePath = e->m_strPACSel;
  e->ReleasePACList();
  e->m_nPACCount = m_nPacArrayCount;
  if (m_nPacArrayCount > 0) {
    e->m_pPACList = static_cast<PAC_FILE_ENTRY*>(calloc(static_cast<size_t>(m_nPacArrayCount), sizeof(PAC_FILE_ENTRY)));
    if (!e->m_pPACList) {
      e->m_nPACCount = 0;
      return;
    }
    for (int i = 0; i < m_nPacArrayCount; ++i) {
      e->m_pPACList[i].bMarked = static_cast<ULONG>(m_pacArray[i].bMarked);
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
  panelSSOforXP = MakePanel("panelSSOforXP", 0, 30, 400, 90);
  m_pPlace = panelSSOforXP;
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
  lblRecommendMsg->SetVisible(persistent);
  panelWarnMsg = MakePanel("panelWarnMsg", 0, 144, 400, 28);
  m_pPlace = panelWarnMsg;
  lblWarnMsg = MakeLabel("lblWarnMsg", 24, 2, "");
  lblWarnMsg->SetWordWrap(true);
  m_pPlace = this;
  chBoxEnableSSO->SetEnabled(true);
  chBoxEnableSSO->SetChecked(false);
  chBoxEnablePersistentConnection->SetChecked(false);
  chBoxAllowMachineAuth->SetChecked(false);
  rBtnUseIDPWDinProfile->SetChecked(true);
  rBtnPreLogon->SetChecked(true);
}

void TFrameProfileEditSSO::OnEnterPage() {
  const bool xp = WinOS() < 10 || PersistentMode();
  panelSSOforXP->SetVisible(xp);
  panelSSOforVista->SetVisible(!xp);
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

void TFrameProfileEditSSO::chBoxEnablePersistentConnectionClick(TObject* s) { chBoxEnableSSOClick(s); }

void TFrameProfileEditSSO::ApplySsoRule() {
  lblWarnMsg->SetText("");
  panelWarnMsg->SetVisible(false);
  const bool newer = WinOS() >= 10;
  const bool on = chBoxEnableSSO->GetChecked();
  if (newer) {
    for (TControl* c :
         std::initializer_list<TControl*>{chBoxAllowMachineAuth, lblAuthenticationType, rBtnPreLogon, rBtnPostLogon})
      c->SetEnabled(on);
    return;
  }
  chBoxEnablePersistentConnection->SetEnabled(on);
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
  chBoxEnableSSO->SetVisible(false);
  for (TControl* c : std::initializer_list<TControl*>{rBtnUseIDPWDinWinlogon, rBtnUseIDPWDinProfile, rBtnPromptIDPWD})
    c->SetVisible(false);
  chBoxEnablePersistentConnection->SetEnabled(true);
  lblWarnMsg->SetText("");
  panelWarnMsg->SetVisible(true);
  const bool newer = WinOS() >= 10;
  const int auth = e->m_nAuthMode;
  const bool keyed = (auth == 0 && e->m_nEncryption == 1) || auth == 1 || auth == 4 || auth == 6;
  if (newer && keyed) {
    chBoxEnablePersistentConnection->SetEnabled(true);
    chBoxEnableSSO->SetChecked(true);
    chBoxAllowMachineAuth->SetChecked(true);
    return;
  }
  if (!newer && e->m_bClientCert == 1 && VOWLAPI.VOWL_IsExportablePrivateKey(&e->m_userCert) == 0) {
    chBoxEnablePersistentConnection->SetEnabled(false);
    chBoxEnableSSO->SetChecked(false);
    chBoxAllowMachineAuth->SetChecked(false);
    lblWarnMsg->SetText(ProfileEditTexts().STR_SSO_NON_EXPORTABLE_PRIVATE_KEY);
    return;
  }
  const bool on = chBoxEnablePersistentConnection->GetChecked();
  if (on) rBtnUseIDPWDinProfile->SetChecked(true);
  chBoxEnableSSO->SetChecked(on);
  chBoxAllowMachineAuth->SetChecked(on);
}
