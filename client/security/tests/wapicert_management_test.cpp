// The certificate-management page of the advanced-settings window and the AS-certificate
// dialog.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ASManagementForm.h"
#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "MessageBoxForm.h"
#include "vosim.h"
#include "wapicert_fixture.h"

namespace {

// Drives the advanced window's certificate page; Open starts the program, creates the AS dialog,
// hooks message boxes and enters the page, so the list is filled from the store.
class WapiCertManagement : public WapiCertTest {
 protected:
  void Open() {
    Start();
    Application->CreateForm(FormASManagement);
    AnswerMessages();
    Page()->OnEnterPage();
  }
  // FormASManagement is destroyed with the other forms, and is nulled so the next test creates it
  // again.
  void TearDown() override {
    WapiCertTest::TearDown();
    FormASManagement = nullptr;
  }
  static TFrameAdvancedCertManagement* Page() { return FormAdvanced->FrameAdvancedCertManagement; }
  // Browse answers with this path (empty: the dialog is cancelled).
  void Browse(TVoImage* button, const std::string& path) {
    // The hook answers the next file dialog only; it checks the extension and the filter, and
    // returning false makes the dialog count as cancelled.
    VclTest::OnFileDialog([path](TOpenDialog* d) {
      EXPECT_EQ(d->DefaultExt, "cer");
      EXPECT_EQ(d->Filter, "CER File (*.cer)|.cer");
      d->FileName = path;
      return !path.empty();
    });
    VclInput::Click(button);
  }
  // Both Browse buttons are needed: the path boxes take only what Browse chose.
  void InstallThroughPage(const std::string& user, const std::string& as) {
    Browse(Page()->BtnSTACertBrowse, user);
    Browse(Page()->BtnASCertBrowse, as);
    VclInput::Click(Page()->BtnInstall);
  }
  // Sub-item 1 holds the subject; the caption holds the serial.
  static std::vector<std::string> Subjects(TListView* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItems()->GetCount(); ++i) out.push_back(list->GetItems()->GetItem(i)->GetSubItems()->Get(1));
    return out;
  }
  struct Buttons { bool up, down, del, as; };
  // Read after each step to check which buttons follow the selection.
  static Buttons State() {
    auto* p = Page();
    return {p->BtnUp->GetEnabled(), p->BtnDown->GetEnabled(), p->BtnDelete->GetEnabled(), p->BtnInstallAS->GetEnabled()};
  }
};

TEST_F(WapiCertManagement, InstallReportsTheLibrarysResults) {
  Open();
  const std::string subordinate = certs_->Issued("sub-as.cer", "Sub AS", "as.cer");
  const std::string garbage = certs_->Raw("garbage.cer", "not a certificate");
  // The cases run in order against one store: the five before "installed" leave it empty, and
  // "installed again" repeats the one that succeeded, so the expected rows go 0, 0, 0, 0, 1, 1.
  struct Case { const char* what; std::string user, as, message; size_t rows; } cases[] = {
      {"bad user certificate", garbage, as_, "Bad user certificate", 0},
      {"bad AS certificate", user1_, garbage, "Bad AS certificate", 0},
      {"AS not self-issued", user1_, subordinate, "AS not self-issued", 0},
      {"another AS", foreign_, as_, "Not issued by that AS", 0},
      {"installed", user1_, as_, "", 1},
      {"installed again", user1_, as_, "Installed already", 1},
  };
  for (const Case& c : cases) {
    messages_.clear();
    InstallThroughPage(c.user, c.as);
    // An empty expected message means no box may appear at all.
    EXPECT_EQ(messages_, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(Page()->lvCertManagementList->GetItems()->GetCount(), (int)c.rows) << c.what;
  }
  // A store that cannot be written says so, not that it is full.
  const std::string state = getenv("VOSIM_STATE_DIR");
  // With the state directory at mode 0770 the store is not written; the mode goes back to 0700
  // before the checks, so a failed expectation does not leave it changed.
  ASSERT_EQ(chmod(state.c_str(), 0770), 0);
  messages_.clear();
  InstallThroughPage(user2_, as_);
  ASSERT_EQ(chmod(state.c_str(), 0700), 0);
  EXPECT_EQ(messages_, std::vector<std::string>{kCertNotStored});
  EXPECT_EQ(Page()->lvCertManagementList->GetItems()->GetCount(), 1);
  // The log still holds the first successful install's path.
  EXPECT_TRUE(DebugSaw("[Stelvon] Install STA cert path = " + user1_ + "\n"));
  EXPECT_TRUE(DebugSaw("[Stelvon] Install cert result = 6\n"));
  // The row: serial, issuer, subject, end of validity.
  TListItem* row = Page()->lvCertManagementList->GetItems()->GetItem(0);
  // Serial bytes 0x12 0x34 show as "1234", the issuer and the subject with their "CN = " prefix,
  // and the end of validity as 19 characters.
  EXPECT_EQ(row->GetCaption(), "1234");
  EXPECT_EQ(row->GetSubItems()->Get(0), "CN = Test AS");
  EXPECT_EQ(row->GetSubItems()->Get(1), "CN = Station One");
  EXPECT_EQ(row->GetSubItems()->Get(2).size(), 19u);
}

TEST_F(WapiCertManagement, PathsComeOnlyFromBrowseAndMustFitTheirField) {
  Open();
  // Text set straight into the boxes is not a choice: Install still asks for a user certificate.
  Page()->editSTACert->SetText(user1_);
  Page()->editASCert->SetText(as_);
  VclInput::Click(Page()->BtnInstall);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Select a user certificate"}));
  Browse(Page()->BtnSTACertBrowse, user1_);
  EXPECT_EQ(Page()->editSTACert->GetText(), user1_);
  // A cancelled dialog is logged and leaves the AS path empty, so Install asks for the AS
  // certificate.
  Browse(Page()->BtnASCertBrowse, "");  // cancelled
  EXPECT_TRUE(DebugSaw("GetOpenFileName() return FALSE"));
  VclInput::Click(Page()->BtnInstall);
  EXPECT_EQ(messages_.back(), "Select an AS certificate");

  messages_.clear();
  ClearLog();
  // The path is over 300 characters and does not fit its field; it is refused as a bad AS
  // certificate and nothing is listed.
  const std::string longPath = "/" + std::string(300, 'p') + ".cer";
  Browse(Page()->BtnASCertBrowse, longPath);
  VclInput::Click(Page()->BtnInstall);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Bad AS certificate"}));
  EXPECT_EQ(Page()->lvCertManagementList->GetItems()->GetCount(), 0);
}

TEST_F(WapiCertManagement, UpDownAndDeleteFollowTheSelection) {
  // Installed before Open, so the page lists it when entered.
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  Open();
  TListView* list = Page()->lvCertManagementList;
  list->UserSelect(0);
  EXPECT_EQ(Page()->lblVersion->GetText(), "V3");
  EXPECT_EQ(Page()->lblType->GetText(), "X509");
  EXPECT_EQ(Page()->lblSubject->GetHint(), "CN = Station One");
  Buttons one = State();
  // With one row, neither Up nor Down can move it; Delete and the AS button work on it.
  EXPECT_TRUE(!one.up && !one.down && one.del && one.as);

  ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
  ASSERT_EQ(Install(user3_, as_), VOCERT_OK);
  // Entering the page again reloads the store, which now has three entries.
  Page()->OnEnterPage();
  list->UserSelect(1);
  // Row 1 moves to 0 and the selection goes with it, so Up is disabled at the top.
  VclInput::Click(Page()->BtnUp);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"CN = Station Two", "CN = Station One", "CN = Station Three"}));
  EXPECT_EQ(list->GetItemIndex(), 0);
  EXPECT_EQ(Page()->lblSubject->GetText(), "CN = Station Two");
  Buttons first = State();
  EXPECT_TRUE(!first.up && first.down);
  // Two Downs take the row from 0 through 1 to 2, the bottom, where Down is disabled.
  VclInput::Click(Page()->BtnDown);
  VclInput::Click(Page()->BtnDown);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"CN = Station One", "CN = Station Three", "CN = Station Two"}));
  EXPECT_EQ(list->GetItemIndex(), 2);
  Buttons last = State();
  EXPECT_TRUE(last.up && !last.down);

  // A move the library does not make leaves the selection where it was.
  auto fail = reinterpret_cast<decltype(&SIM_FailExport)>(reinterpret_cast<void*>(GetProcAddress(certLib_, "SIM_FailExport")));
  // The library's next move fails once: the list, the selection and the details stay as they were.
  fail("VoCertMgr_MoveCert", 1);
  VclInput::Click(Page()->BtnUp);
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(Page()->lblSubject->GetText(), "CN = Station Two");
  reinterpret_cast<decltype(&SIM_ClearFailures)>(reinterpret_cast<void*>(GetProcAddress(certLib_, "SIM_ClearFailures")))();

  // Deleting the selected last row clears the selection, the details and all four buttons.
  VclInput::Click(Page()->BtnDelete);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"CN = Station One", "CN = Station Three"}));
  EXPECT_EQ(list->GetItemIndex(), -1);
  EXPECT_EQ(Page()->lblSubject->GetText(), "");
  Buttons none = State();
  EXPECT_TRUE(!none.up && !none.down && !none.del && !none.as);
}

TEST_F(WapiCertManagement, TheASDialogManagesTheSelectedCertificatesExtraAS) {
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
  Open();
  // A self-signed certificate with the same subject as the AS, usable as an extra AS; the
  // subordinate one is refused as not self-issued.
  const std::string renewed = certs_->SelfSigned("renewed.cer", "Test AS");
  const std::string subordinate = certs_->Issued("sub-as.cer", "Sub AS", "as.cer");
  int shown = 0;
  VclTest::OnModal("TFormASManagement", [&](TForm* f) {
    auto* d = static_cast<TFormASManagement*>(f);
    ++shown;
    EXPECT_EQ(d->GetText(), "AS Management");
    EXPECT_FALSE(d->BtnDelete->GetEnabled());
    auto install = [&](const std::string& path) {
      VclTest::OnFileDialog([path](TOpenDialog* dlg) {
        dlg->FileName = path;
        return true;
      });
      VclInput::Click(d->BtnASCertBrowse);
      VclInput::Click(d->BtnInstall);
    };
    // The order matters: the refused install adds nothing, the second lists one row, a repeat is
    // refused as installed already, Delete empties the list, and a last install leaves one extra
    // AS when OK is clicked.
    install(subordinate);
    EXPECT_EQ(messages_, (std::vector<std::string>{"Extra AS not self-issued"}));
    install(renewed);
    EXPECT_EQ(d->lvASCertList->GetItems()->GetCount(), 1);
    EXPECT_EQ(d->lvASCertList->GetItems()->GetItem(0)->GetSubItems()->Get(1), "CN = Test AS");
    EXPECT_TRUE(DebugSaw("Install cert result = 0\n"));
    d->lvASCertList->UserSelect(0);
    EXPECT_TRUE(d->BtnDelete->GetEnabled());
    install(renewed);
    EXPECT_EQ(messages_.back(), "Installed already");
    VclInput::Click(d->BtnDelete);
    EXPECT_EQ(d->lvASCertList->GetItems()->GetCount(), 0);
    EXPECT_FALSE(d->BtnDelete->GetEnabled());
    install(renewed);
    VclInput::Click(d->BtnOK);
  });
  // The dialog works on the selected entry, so only certs[1] gets the extra AS and the selection
  // survives the dialog.
  Page()->lvCertManagementList->UserSelect(1);
  VclInput::Click(Page()->BtnInstallAS);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(FormProfileEdit->m_wapiCertStore->certs[1].nExtraASCount, 1u);
  EXPECT_EQ(FormProfileEdit->m_wapiCertStore->certs[0].nExtraASCount, 0u);
  EXPECT_EQ(Page()->lvCertManagementList->GetItemIndex(), 1);

  // Without a valid certificate position the dialog's list is empty.
  VclTest::OnModal("TFormASManagement", [&](TForm* f) {
    auto* d = static_cast<TFormASManagement*>(f);
    EXPECT_EQ(d->lvASCertList->GetItems()->GetCount(), 0);
    VclInput::Click(d->BtnOK);
  });
  // Position 5 is past the two stored entries, so the dialog lists nothing.
  FormProfileEdit->m_nASManageIndex = 5;
  FormASManagement->ShowModal();
}

TEST_F(WapiCertManagement, WithoutTheCertificateLibraryNothingHappens) {
  // Stored through the fixture's own handle before the program's copy is removed, so the program
  // starts without the library while the store holds a certificate.
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  RemoveCertLibrary();
  Open();
  EXPECT_EQ(Page()->lvCertManagementList->GetItems()->GetCount(), 0);
  EXPECT_TRUE(DebugSaw("[Stelvon] GetCert : VOWLAPI.VoCertMgr_GetCert is NULL\n"));
  InstallThroughPage(user2_, as_);
  EXPECT_TRUE(messages_.empty());
  // Up, Down and Delete do nothing without the library or a list.
  for (TVoImage* b : {Page()->BtnUp, Page()->BtnDown, Page()->BtnDelete}) VclInput::Click(b);
  EXPECT_EQ(Page()->lvCertManagementList->GetItems()->GetCount(), 0);
  EXPECT_EQ(FormProfileEdit->m_wapiCertStore->nCertCount, 0u);
}

}  // namespace

namespace {

TEST_F(WapiCertManagement, TheProfileEditorsButtonOpensTheCertificateTab) {
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  Open();
  // Disabled first, to check that the button enables it again.
  FormAdvanced->SetEnabled(false);
  VclInput::Click(FormProfileEdit->FrameProfileEditWAPICert->BtnWAPICertCenter);
  EXPECT_TRUE(FormAdvanced->GetVisible());
  EXPECT_TRUE(FormAdvanced->GetEnabled());
  EXPECT_EQ(FormAdvanced->TabBtnCertCenter->GetImageIndex(), 1);
  EXPECT_EQ(Page()->lvCertManagementList->GetItems()->GetCount(), 1);
}

}  // namespace
