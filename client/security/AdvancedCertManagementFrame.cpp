/*
 * Shows the user certificates of the profile editor's WAPI certificate store, one list row per
 * store entry. It installs a user certificate together with its AS certificate, moves and deletes
 * entries, and shows the selected entry's details. m_nSelectedIndex is the state the actions
 * share: RefreshCertList and BtnInstallASClick copy it into FormProfileEdit->m_nASManageIndex, and
 * that is how the AS-certificate dialog learns which entry to manage. Each action calls a VOWLAPI
 * certificate function on the store, then RefreshCertList rereads the store, rebuilds m_certRows
 * and the view, restores the selection and updates the details and buttons through ShowCertDetail
 * and UpdateCertButtons.
 */
#include "AdvancedCertManagementFrame.h"

#include <cstring>

#include "ASManagementForm.h"
#include "ClientCommon.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ProfileEditForm.h"
#include "ResourceForm.h"
#include "VoDebug.h"
#include "VoWlLib.h"

namespace {

// The profile editor's certificate store (null before the editor exists).
WAPI_CERT_STORE* Store() { return FormProfileEdit ? FormProfileEdit->m_wapiCertStore.get() : nullptr; }

const CUISTR& Texts() { return ProfileEditTexts(); }

// A path for the library's 256-byte field: false when it does not fit.
bool PathField(const std::string& path, char (&field)[256]) {
  // The whole field is zeroed first, so the copied path always ends in a terminator and nothing
  // from earlier contents remains.
  memset(field, 0, sizeof field);
  // A 255-byte path fits with its terminator; a path of 256 bytes or more returns false and leaves
  // the field all zeros.
  if (path.size() >= sizeof field) return false;
  memcpy(field, path.data(), path.size());
  return true;
}

}  // namespace

TVoImage* TFrameAdvancedCertManagement::MakeImageButton(const char* name, int left, int top, int width, int height,
                                                        const std::string& hint, TImage* normal, TImage* down,
                                                        TImage* disabled, void (ThisClass::*click)(TObject*)) {
  TVoImage* b = NewVoPushButton(this, this, name, left, top, width, height);
  b->SetHint(hint);
  // Without a normal picture none of the three is set; when a normal one is given, the down and
  // disabled pictures may still be null.
  if (normal) {
    b->SetImage0(normal);
    b->SetImage(1, down);
    b->SetImage(3, disabled);
  }
  // The member-function pointer is bound to this frame, so each button calls its own handler on
  // this page.
  b->OnClick = [this, click](TObject* s) { (this->*click)(s); };
  return b;
}

TFrameAdvancedCertManagement::TFrameAdvancedCertManagement(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedCertManagement");
  SetBounds(0, 46, 400, 334);
  SetColor(VoSkinBackgroundColor);
  const CUISTR& t = Texts();
  // FormResource may be null, in which case every picture passed below is null and the buttons get
  // only their hints.
  TFormResource* r = FormResource;

  grpBoxCertInstall = NewPageGroup(this, this, "grpBoxCertInstall", 8, 4, 384, 76, t.STR_INSTALL_CERT);
  lblSTACertText = NewPageLabel(this, grpBoxCertInstall, "lblSTACertText", 8, 20, 90, t.STR_CA_STA_CERT);
  editSTACert = NewPathBox(this, grpBoxCertInstall, "editSTACert", 100, 16, 210);
  lblASCertText = NewPageLabel(this, grpBoxCertInstall, "lblASCertText", 8, 48, 90, t.STR_CA_AS_CERT);
  editASCert = NewPathBox(this, grpBoxCertInstall, "editASCert", 100, 44, 210);
  BtnSTACertBrowse = MakeImageButton("BtnSTACertBrowse", 326, 14, 25, 25, t.STR_BROWSE,
                                     r ? r->ImgBtnBrowser_Normal : nullptr, r ? r->ImgBtnBrowser_Down : nullptr,
                                     nullptr, &ThisClass::BtnSTACertBrowseClick);
  BtnASCertBrowse = MakeImageButton("BtnASCertBrowse", 326, 42, 25, 25, t.STR_BROWSE,
                                    r ? r->ImgBtnBrowser_Normal : nullptr, r ? r->ImgBtnBrowser_Down : nullptr,
                                    nullptr, &ThisClass::BtnASCertBrowseClick);
  BtnInstall = MakeImageButton("BtnInstall", 354, 34, 32, 28, t.STR_INSTALL,
                               r ? r->ImgAdvancedCertManagerBtnInstallCert_Normal : nullptr,
                               r ? r->ImgAdvancedCertManagerBtnInstallCert_Down : nullptr,
                               r ? r->ImgAdvancedCertManagerBtnInstallCert_Disabled : nullptr,
                               &ThisClass::BtnInstallClick);

  lvCertManagementList = new TListView(this);
  lvCertManagementList->SetName("lvCertManagementList");
  lvCertManagementList->SetParent(this);
  lvCertManagementList->SetBounds(8, 86, 296, 120);
  SetupWapiCertListView(lvCertManagementList);
  lvCertManagementList->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) {
    lvCertManagementListSelectItem(s, i, sel);
  };
  // The install pictures also serve the AS-certificate button.
  BtnUp = MakeImageButton("BtnUp", 312, 90, 32, 25, t.STR_UP, r ? r->ImgAdvancedCertManagerBtnMoveUp_Normal : nullptr,
                          r ? r->ImgAdvancedCertManagerBtnMoveUp_Down : nullptr,
                          r ? r->ImgAdvancedCertManagerBtnMoveUp_Disabled : nullptr, &ThisClass::BtnUpClick);
  BtnDown = MakeImageButton("BtnDown", 312, 118, 32, 25, t.STR_DOWN,
                            r ? r->ImgAdvancedCertManagerBtnMoveDown_Normal : nullptr,
                            r ? r->ImgAdvancedCertManagerBtnMoveDown_Down : nullptr,
                            r ? r->ImgAdvancedCertManagerBtnMoveDown_Disabled : nullptr, &ThisClass::BtnDownClick);
  BtnInstallAS = MakeImageButton("BtnInstallAS", 312, 146, 32, 25, t.STR_INSTALL_AS,
                                 r ? r->ImgAdvancedCertManagerBtnInstallCert_Normal : nullptr,
                                 r ? r->ImgAdvancedCertManagerBtnInstallCert_Down : nullptr,
                                 r ? r->ImgAdvancedCertManagerBtnInstallCert_Disabled : nullptr,
                                 &ThisClass::BtnInstallASClick);
  BtnDelete = MakeImageButton("BtnDelete", 312, 174, 32, 25, t.STR_DELETE,
                              r ? r->ImgAdvancedCertManagerBtnDelete_Normal : nullptr,
                              r ? r->ImgAdvancedCertManagerBtnDelete_Down : nullptr,
                              r ? r->ImgAdvancedCertManagerBtnDelete_Disabled : nullptr, &ThisClass::BtnDeleteClick);
  BtnOK = new TButton(this);
  BtnOK->SetName("BtnOK");
  BtnOK->SetParent(this);
  BtnOK->SetBounds(352, 174, 40, 24);
  BtnOK->SetText(t.STR_OK);
  // The OK button is made but kept hidden, and its handler does nothing on this page.
  BtnOK->SetVisible(false);
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };

  grpBoxCertDetail = NewPageGroup(this, this, "grpBoxCertDetail", 8, 212, 384, 116, t.STR_CERT_DETAIL);
  // Each row pairs a title label with a value label and names the members they are stored in, so
  // the loop below makes all twelve labels.
  const struct { TLabel** title; const char* titleName; const std::string* text; TLabel** value; const char* valueName; } rows[] = {
      {&lblVersionText, "lblVersionText", &t.STR_VERSION, &lblVersion, "lblVersion"},
      {&lblTypeText, "lblTypeText", &t.STR_TYPE, &lblType, "lblType"},
      {&lblValidFromText, "lblValidFromText", &t.STR_VALID_FROM, &lblValidFrom, "lblValidFrom"},
      {&lblValidToText, "lblValidToText", &t.STR_VALID_TO, &lblValidTo, "lblValidTo"},
      {&lblIssuerText, "lblIssuerText", &t.STR_ISSUER, &lblIssuer, "lblIssuer"},
      {&lblSubjectText, "lblSubjectText", &t.STR_SUBJECT, &lblSubject, "lblSubject"},
  };
  int top = 18;
  for (const auto& row : rows) {
    *row.title = NewPageLabel(this, grpBoxCertDetail, row.titleName, 8, top, 106, *row.text);
    *row.value = NewPageLabel(this, grpBoxCertDetail, row.valueName, 118, top, 258, "");
    (*row.value)->SetEllipsisPosition(epEndEllipsis);
    (*row.value)->SetShowHint(true);
    // Rows step down by 16 from 18, so the six rows sit at 18, 34, 50, 66, 82 and 98, inside the
    // 116-high group.
    top += 16;
  }

  OpenDialogSTA = new TOpenDialog(this);
  OpenDialogSTA->SetName("OpenDialogSTA");
  OpenDialogAS = new TOpenDialog(this);
  OpenDialogAS->SetName("OpenDialogAS");
  // Both dialogs get the same .cer settings; OnBrowse sets them again before each run.
  for (TOpenDialog* d : {OpenDialogSTA, OpenDialogAS}) {
    d->DefaultExt = "cer";
    d->Filter = "CER File (*.cer)|.cer";
    d->FileName = "*.cer";
  }
}

void TFrameAdvancedCertManagement::OnEnterPage() {
  // The rows are emptied so that, when the store cannot be read, the refresh clamps any old
  // selection to none.
  m_certRows.clear();
  RefreshCertList();
}

void TFrameAdvancedCertManagement::OnBrowse(TObject* Sender) {
  DebugPrint(3, "[Stelvon] --> TFrameAdvancedCertManagement::OnBrowse\n");
  // Only the STA browse button selects the user-certificate pair; any other sender fills the AS
  // path and edit.
  const bool user = Sender == BtnSTACertBrowse;
  TOpenDialog* d = user ? OpenDialogSTA : OpenDialogAS;
  d->DefaultExt = "cer";
  d->Filter = "CER File (*.cer)|.cer";
  d->FileName = "*.cer";
  // A cancelled dialog leaves both the stored path and the edit as they were.
  if (d->Execute()) {
    (user ? m_strUserCertPath : m_strASCertPath) = d->FileName;
    (user ? editSTACert : editASCert)->SetText(d->FileName);
  } else {
    DebugPrint(3, "[Stelvon] GetOpenFileName() return FALSE, GetLastError() return %d\n", (int)GetLastError());
  }
  DebugPrint(3, "[Stelvon] <-- TFrameAdvancedCertManagement::OnBrowse\n");
}

void TFrameAdvancedCertManagement::BtnSTACertBrowseClick(TObject*) { OnBrowse(BtnSTACertBrowse); }
void TFrameAdvancedCertManagement::BtnASCertBrowseClick(TObject*) { OnBrowse(BtnASCertBrowse); }

void TFrameAdvancedCertManagement::BtnInstallClick(TObject*) {
  const CUISTR& t = Texts();
  // Both paths must be chosen before either is checked or sent, and the user certificate is asked
  // for first.
  if (m_strUserCertPath.empty()) {
    ShowMessageBox(t.STR_SELECT_USER_CERT);
    return;
  }
  if (m_strASCertPath.empty()) {
    ShowMessageBox(t.STR_SELECT_AS_CERT);
    return;
  }
  // A path that does not fit the library's field is refused, never cut to another file's name.
  char userPath[256], asPath[256];
  // Each path goes through PathField on its own, user path first, so with both too long only the
  // STA message shows.
  if (!PathField(m_strUserCertPath, userPath)) {
    DebugPrint(1, "[Stelvon] Install STA cert path is longer than 255 bytes, refused\n");
    ShowMessageBox(t.STR_MSG_INSTALL_CERT_STA_ERR);
    return;
  }
  if (!PathField(m_strASCertPath, asPath)) {
    DebugPrint(1, "[Stelvon] Install AS cert path is longer than 255 bytes, refused\n");
    ShowMessageBox(t.STR_MSG_INSTALL_CERT_AS_ERR);
    return;
  }
  DebugPrint(3, "[Stelvon] Install STA cert path = %s\n", userPath);
  DebugPrint(3, "[Stelvon] Install AS cert path = %s\n", asPath);
  WAPI_CERT_STORE* store = Store();
  // Without the library function or a store, the install stops with no message.
  if (!VOWLAPI.VoCertMgr_WriteUserASCert || !store) return;
  const int result = VOWLAPI.VoCertMgr_WriteUserASCert(store, userPath, asPath);
  DebugPrint(3, "[Stelvon] Install cert result = %d\n", result);
  switch (result) {
    case VOCERT_ERR_USER_INVALID: ShowMessageBox(t.STR_MSG_INSTALL_CERT_STA_ERR); break;
    case VOCERT_ERR_AS_INVALID: ShowMessageBox(t.STR_MSG_INSTALL_CERT_AS_ERR); break;
    case VOCERT_ERR_AS_ISSUER: ShowMessageBox(t.STR_MSG_INSTALL_CERT_AS_ISSUER_SUBJECT); break;
    case VOCERT_ERR_MISMATCH: ShowMessageBox(t.STR_MSG_INSTALL_CERT_STA_AS_NOT_MATCH); break;
    case VOCERT_ERR_INSTALLED: ShowMessageBox(t.STR_MSG_INSTALL_CERT_EXIST); break;
    case VOCERT_ERR_FULL: ShowMessageBox(t.STR_MSG_INSTALL_CERT_MAX_SIZE); break;
    case VOCERT_ERR_NOT_STORED: ShowMessageBox(kCertNotStored); break;
    // Success and any code not listed above reread the store, so the new entry shows at once.
    default: RefreshCertList(); break;
  }
}

void TFrameAdvancedCertManagement::MoveSelected(int up) {
  WAPI_CERT_STORE* store = Store();
  if (!VOWLAPI.VoCertMgr_MoveCert || !store) return;
  // from is -1 when nothing is selected and is passed to the library as it is.
  const int from = m_nSelectedIndex;
  // A non-zero up moves toward the top: from 2 gives to 1, otherwise to 3.
  const int to = up ? from - 1 : from + 1;
  const bool known = from >= 0 && from < WapiStoreCount(*store);
  WAPI_CERT_INFO moved{};
  // The entry's user certificate is copied before the move so that it can be found again
  // afterwards by its bytes.
  if (known) moved = store->certs[from].userCert;
  VOWLAPI.VoCertMgr_MoveCert(store, from, up);
  // The selection follows the certificate when the store shows it at its new place.
  if (known && VOWLAPI.VoCertMgr_GetCert) {
    VOWLAPI.VoCertMgr_GetCert(store);
    // The selection moves only when the entry at the target place now holds the same bytes. For
    // example, after a move up from 2 the selection becomes 1; otherwise it stays at 2 and shows
    // whatever entry is there.
    if (to >= 0 && to < WapiStoreCount(*store) && memcmp(&store->certs[to].userCert, &moved, sizeof moved) == 0)
      m_nSelectedIndex = to;
  }
  RefreshCertList();
}

void TFrameAdvancedCertManagement::BtnUpClick(TObject*) { MoveSelected(1); }
void TFrameAdvancedCertManagement::BtnDownClick(TObject*) { MoveSelected(0); }

void TFrameAdvancedCertManagement::BtnDeleteClick(TObject*) {
  WAPI_CERT_STORE* store = Store();
  if (!VOWLAPI.VoCertMgr_DeleteUserASCertByIndex || !store) return;
  // Positions after the deleted one shift, so the selection is cleared rather than left on another
  // entry.
  VOWLAPI.VoCertMgr_DeleteUserASCertByIndex(store, m_nSelectedIndex);
  m_nSelectedIndex = -1;
  RefreshCertList();
}

void TFrameAdvancedCertManagement::BtnInstallASClick(TObject*) {
  // The AS dialog reads this value through FormProfileEdit, so it must be set before ShowModal.
  if (FormProfileEdit) FormProfileEdit->m_nASManageIndex = m_nSelectedIndex;
  // A dialog that is already showing is not opened again; the list is reread only after the modal
  // dialog closes, since that dialog may have changed the store.
  if (FormASManagement && !FormASManagement->GetVisible()) {
    FormASManagement->ShowModal();
    RefreshCertList();
  }
}

void TFrameAdvancedCertManagement::lvCertManagementListSelectItem(TObject*, TListItem* Item, bool Selected) {
  if (Selected) {
    const int pos = Item ? Item->GetIndex() : -1;
    if (pos < 0) {
      ShowMessageBox(Texts().STR_NOSELECTEDITEM);
      return;
    }
    m_nSelectedIndex = pos;
    // With no rows yet, the position is kept but the details and buttons are left as they are.
    if (m_certRows.empty()) return;
    ShowCertDetail();
    UpdateCertButtons();
  } else {
    // A deselect empties the details and disables the buttons that need a selection.
    m_nSelectedIndex = -1;
    ShowCertDetail();
    UpdateCertButtons();
  }
}

void TFrameAdvancedCertManagement::RefreshCertList() {
  DebugPrint(3, "[Stelvon] --> TFrameAdvancedCertManagement::RefreshCertList\n");
  // The editor's AS-management position follows every refresh and uses the selection as it was
  // before the rows are rebuilt.
  if (FormProfileEdit) FormProfileEdit->m_nASManageIndex = m_nSelectedIndex;
  WAPI_CERT_STORE* store = Store();
  if (VOWLAPI.VoCertMgr_GetCert && store) {
    VOWLAPI.VoCertMgr_GetCert(store);
    m_certRows.clear();
    const int count = WapiStoreCount(*store);
    for (int i = 0; i < count; ++i) m_certRows.push_back(WapiCertRowOf(store->certs[i].userCert));
    DebugPrint(3, "[Stelvon] --> TFrameAdvancedCertManagement::FillCertList\n");
    FillWapiCertListView(lvCertManagementList, m_certRows);
    DebugPrint(3, "[Stelvon] Cert num = %d\n", count);
  } else {
    // With the library function missing, the rows from the last reading stay in the view.
    DebugPrint(3, "[Stelvon] GetCert : VOWLAPI.VoCertMgr_GetCert is NULL\n");
  }
  // A selection past the rows (removed elsewhere) is no selection.
  if (m_nSelectedIndex >= static_cast<int>(m_certRows.size())) m_nSelectedIndex = -1;
  // Focus is given only when the view can take it, such as while the page is showing.
  if (lvCertManagementList->CanFocus()) lvCertManagementList->SetFocus();
  // Setting the item index can raise the select handler for the row being left, and that handler
  // writes -1; the saved value is written back after it.
  const int selected = m_nSelectedIndex;
  lvCertManagementList->SetItemIndex(selected);
  m_nSelectedIndex = selected;
  ShowCertDetail();
  UpdateCertButtons();
  DebugPrint(3, "[Stelvon] <-- TFrameAdvancedCertManagement::RefreshCertList\n");
}

void TFrameAdvancedCertManagement::ShowCertDetail() {
  // The labels are in the same order as the texts built below, one to one.
  TLabel* labels[] = {lblVersion, lblType, lblValidFrom, lblValidTo, lblIssuer, lblSubject};
  auto show = [&](const std::string* texts) {
    for (int i = 0; i < 6; ++i) {
      labels[i]->SetText(texts ? texts[i] : std::string());
      labels[i]->SetHint(texts ? texts[i] : std::string());
    }
  };
  WAPI_CERT_STORE* store = Store();
  // With no selection, the labels are emptied without reading the store.
  if (m_nSelectedIndex < 0) {
    show(nullptr);
    return;
  }
  // Without the library function or a store, the labels keep what they showed before.
  if (!VOWLAPI.VoCertMgr_GetCert || !store) return;
  VOWLAPI.VoCertMgr_GetCert(store);
  // A selection that the reread store no longer holds shows empty labels.
  if (m_nSelectedIndex >= WapiStoreCount(*store)) {
    show(nullptr);
    return;
  }
  const WAPI_CERT_INFO& c = store->certs[m_nSelectedIndex].userCert;
  // An nVersion of 3 shows as "V3"; an nType of 1 shows "X509", and any other value shows "GBW".
  const std::string texts[6] = {"V" + std::to_string(c.nVersion), c.nType == 1 ? "X509" : "GBW",
                                WapiField(c.chValidFrom), WapiField(c.chValidTo), WapiField(c.chIssuer),
                                WapiField(c.chSubject)};
  show(texts);
}

void TFrameAdvancedCertManagement::UpdateCertButtons() {
  const int rows = static_cast<int>(m_certRows.size());
  const int sel = m_nSelectedIndex;
  const bool selected = sel >= 0;
  // Up needs a row above and Down a row below: with 3 rows, position 0 disables Up and position 2
  // disables Down, and with a single row both stay off.
  BtnUp->SetEnabled(selected && rows >= 2 && sel != 0);
  BtnDown->SetEnabled(selected && rows >= 2 && sel != rows - 1);
  // Delete and the AS-certificate dialog need only a selected row.
  BtnDelete->SetEnabled(selected);
  BtnInstallAS->SetEnabled(selected);
}
