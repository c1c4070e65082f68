/*
 * Lists the extra AS certificates kept under one entry of the profile editor's WAPI certificate
 * store, the entry whose position FormProfileEdit->m_nASManageIndex holds. It installs a chosen
 * .cer file as another one, or deletes the selected one. The store and the position are read
 * through the editor again on each action, so the dialog works on whatever the editor holds at
 * that moment. Each change goes through a VOWLAPI certificate function and is followed by
 * RefreshASCertList, which rereads the store, rebuilds m_certRows and the list view, and puts
 * m_nSelectedIndex back on the view.
 */
#include "ASManagementForm.h"

#include <cstring>

#include "ClientCommon.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "VoDebug.h"
#include "VoWlLib.h"

TFormASManagement* FormASManagement = nullptr;

namespace {

// Null while no profile editor exists; every action then stops before calling the library.
WAPI_CERT_STORE* Store() { return FormProfileEdit ? FormProfileEdit->m_wapiCertStore.get() : nullptr; }
// -1 without an editor, which RefreshASCertList treats as naming no entry and shows as an empty
// list.
int ManagedEntry() { return FormProfileEdit ? FormProfileEdit->m_nASManageIndex : -1; }

TButton* MakeButton(TForm* owner, TWinControl* parent, const char* name, int left, int top, const std::string& text) {
  auto* b = new TButton(owner);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(left, top, 75, 25);
  b->SetText(text);
  return b;
}

}  // namespace

TFormASManagement::TFormASManagement(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormASManagement");
  SetVisible(false);
  SetText("AS Management");
  SetBorderStyle(bsSingle);
  SetPosition(poOwnerFormCenter);
  SetClientWidth(400);
  SetClientHeight(290);
  const CUISTR& t = ProfileEditTexts();

  grpBoxCertInstall = NewPageGroup(this, this, "grpBoxCertInstall", 8, 4, 384, 84, t.STR_INSTALL_CERT);
  lblASCertText = new TLabel(this);
  lblASCertText->SetName("lblASCertText");
  lblASCertText->SetParent(grpBoxCertInstall);
  lblASCertText->SetBounds(8, 22, 90, 14);
  lblASCertText->SetText(t.STR_CA_AS_CERT);
  editASCert = NewPathBox(this, grpBoxCertInstall, "editASCert", 100, 18, 276);
  BtnASCertBrowse = MakeButton(this, grpBoxCertInstall, "BtnASCertBrowse", 220, 50, t.STR_BROWSE);
  BtnASCertBrowse->OnClick = [this](TObject* s) { BtnASCertBrowseClick(s); };
  BtnInstall = MakeButton(this, grpBoxCertInstall, "BtnInstall", 300, 50, t.STR_INSTALL);
  BtnInstall->OnClick = [this](TObject* s) { BtnInstallClick(s); };

  lvASCertList = new TListView(this);
  lvASCertList->SetName("lvASCertList");
  lvASCertList->SetParent(this);
  lvASCertList->SetBounds(8, 96, 384, 150);
  SetupWapiCertListView(lvASCertList);
  lvASCertList->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) { lvASCertListSelectItem(s, i, sel); };
  BtnDelete = MakeButton(this, this, "BtnDelete", 236, 256, t.STR_DELETE);
  BtnDelete->OnClick = [this](TObject* s) { BtnDeleteClick(s); };
  BtnOK = MakeButton(this, this, "BtnOK", 316, 256, t.STR_OK);
  BtnOK->Default = true;
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };

  OpenDialogAS = new TOpenDialog(this);
  OpenDialogAS->SetName("OpenDialogAS");
  OpenDialogAS->DefaultExt = "cer";
  OpenDialogAS->Filter = "CER File (*.cer)|.cer";
  OpenDialogAS->FileName = "*.cer";

  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TFormASManagement::FormShow(TObject*) {
  // With the rows emptied first, a store that cannot be read leaves no rows, and the refresh then
  // drops any old selection: m_nSelectedIndex 0 against 0 rows becomes -1.
  m_certRows.clear();
  RefreshASCertList();
}

void TFormASManagement::BtnASCertBrowseClick(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormASManagement::OnBrowser\n");
  // The dialog is reset on each browse so that it opens on the "*.cer" pattern rather than on the
  // last file chosen.
  OpenDialogAS->DefaultExt = "cer";
  OpenDialogAS->Filter = "CER File (*.cer)|.cer";
  OpenDialogAS->FileName = "*.cer";
  if (OpenDialogAS->Execute()) {
    // Install reads this member, not the edit box, so only a path chosen through this dialog is
    // installed.
    m_strASCertPath = OpenDialogAS->FileName;
    editASCert->SetText(OpenDialogAS->FileName);
  } else {
    DebugPrint(3, "[Stelvon] GetOpenFileName() return FALSE, GetLastError() return %d\n", (int)GetLastError());
  }
  DebugPrint(3, "[Stelvon] <-- TFormASManagement::OnBrowser\n");
}

void TFormASManagement::BtnInstallClick(TObject*) {
  const CUISTR& t = ProfileEditTexts();
  if (m_strASCertPath.empty()) {
    ShowMessageBox(t.STR_SELECT_AS_CERT);
    return;
  }
  // A path that does not fit the library's field is refused, never cut to another file's name.
  char asPath[256] = {};
  // The buffer is zero-filled, so a path of up to 255 bytes keeps its terminator; a path of 256
  // bytes or more is refused here.
  if (m_strASCertPath.size() >= sizeof asPath) {
    DebugPrint(1, "[Stelvon] Install AS cert path is longer than 255 bytes, refused\n");
    ShowMessageBox(t.STR_MSG_INSTALL_CERT_AS_ERR);
    return;
  }
  memcpy(asPath, m_strASCertPath.data(), m_strASCertPath.size());
  DebugPrint(3, "Install AS cert path = %s\n", asPath);
  WAPI_CERT_STORE* store = Store();
  // Without the library function or a store, nothing is installed and no message is shown.
  if (!VOWLAPI.VoCertMgr_WriteExtraASCertByIndex || !store) return;
  const int result = VOWLAPI.VoCertMgr_WriteExtraASCertByIndex(store, asPath, ManagedEntry());
  DebugPrint(3, "Install cert result = %d\n", result);
  switch (result) {
    case VOCERT_ERR_AS_INVALID: ShowMessageBox(t.STR_MSG_INSTALL_CERT_AS_ERR); break;
    case VOCERT_ERR_EXTRA_AS_ISSUER: ShowMessageBox(t.STR_MSG_INSTALL_CERT_AS_ISSUER_SUBJECT2); break;
    case VOCERT_ERR_MISMATCH: ShowMessageBox(t.STR_MSG_INSTALL_CERT_STA_AS_NOT_MATCH); break;
    case VOCERT_ERR_INSTALLED: ShowMessageBox(t.STR_MSG_INSTALL_CERT_EXIST); break;
    case VOCERT_ERR_FULL: ShowMessageBox(t.STR_MSG_INSTALL_CERT_MAX_SIZE); break;
    case VOCERT_ERR_NOT_STORED: ShowMessageBox(kCertNotStored); break;
    // Success and any code not listed above both reread the store, so a new certificate shows at
    // once.
    default: RefreshASCertList(); break;
  }
}

void TFormASManagement::BtnDeleteClick(TObject*) {
  WAPI_CERT_STORE* store = Store();
  if (!VOWLAPI.VoCertMgr_DeleteExtraASCertByIndex || !store) return;
  VOWLAPI.VoCertMgr_DeleteExtraASCertByIndex(store, ManagedEntry(), m_nSelectedIndex);
  // Rows after the deleted one move up, so the selection is cleared rather than left on another
  // certificate.
  m_nSelectedIndex = -1;
  RefreshASCertList();
}

void TFormASManagement::BtnOKClick(TObject*) { Close(); }

void TFormASManagement::lvASCertListSelectItem(TObject*, TListItem* Item, bool Selected) {
  if (Selected) {
    // A missing item counts as position -1 and is answered with the no-selection message, keeping
    // the old selection.
    const int pos = Item ? Item->GetIndex() : -1;
    if (pos < 0) {
      ShowMessageBox(ProfileEditTexts().STR_NOSELECTEDITEM);
      return;
    }
    m_nSelectedIndex = pos;
  } else {
    m_nSelectedIndex = -1;
  }
  // Delete is enabled only while a row is selected.
  BtnDelete->SetEnabled(m_nSelectedIndex >= 0);
}

void TFormASManagement::RefreshASCertList() {
  DebugPrint(3, "[Stelvon] --> TFormASManagement::RefreshASCertList\n");
  WAPI_CERT_STORE* store = Store();
  const int entry = ManagedEntry();
  // The entry is read only when the position names one.
  const bool valid = store && entry >= 0 && entry < WapiStoreCount(*store);
  DebugPrint(3, "[Stelvon] Cert setting selected index = %d, AS Cert num = %d\n", entry,
             valid ? WapiExtraASCount(store->certs[entry]) : 0);
  if (VOWLAPI.VoCertMgr_GetCert && store) {
    VOWLAPI.VoCertMgr_GetCert(store);
    m_certRows.clear();
    // A position outside the store, such as -1, shows an empty list and clears the selection.
    if (entry < 0 || entry >= WapiStoreCount(*store)) {
      // No such certificate: the list is empty.
      FillWapiCertListView(lvASCertList, m_certRows);
      m_nSelectedIndex = -1;
      BtnDelete->SetEnabled(false);
      return;
    }
    const WAPI_CERT_LIST_EX& e = store->certs[entry];
    const int count = WapiExtraASCount(e);
    for (int i = 0; i < count; ++i) m_certRows.push_back(WapiCertRowOf(e.extraAS[i]));
    DebugPrint(3, "[Stelvon] --> TFormASManagement::FillCertList\n");
    FillWapiCertListView(lvASCertList, m_certRows);
    DebugPrint(3, "[Stelvon] Cert num = %d\n", count);
    DebugPrint(3, "[Stelvon] <-- TFormASManagement::RefreshCertList\n");
  }
  // A selection past the new rows becomes -1: position 3 after a delete left 3 rows is such a
  // case.
  if (m_nSelectedIndex >= static_cast<int>(m_certRows.size())) m_nSelectedIndex = -1;
  if (lvASCertList->CanFocus()) lvASCertList->SetFocus();
  // Setting the view's item index can raise the select handler for the row being left, and that
  // handler writes -1; the saved value is written back after it.
  const int selected = m_nSelectedIndex;
  lvASCertList->SetItemIndex(selected);
  m_nSelectedIndex = selected;
  BtnDelete->SetEnabled(m_nSelectedIndex >= 0);
  DebugPrint(3, "[Stelvon] <-- TFormASManagement::RefreshCertList\n");
}
