// The 802.1X, certificate and EAP-FAST pages of the profile editor against the simulated
// driver library, with certificates made by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "MessageBoxForm.h"
#include "ProfileForm.h"
#include "ProfileEditSecurityPages.h"
#include "RecordMaps.h"
#include "dot1x_fixture.h"
#include "testcerts.h"
#include "winapi_ext.h"
#include <openssl/sha.h>

#include <array>
#include <iterator>

namespace {

TEST_F(Dot1xTest, MethodAndPasswordModeListsFollowGenerationEncryptionAndMethod) {
  struct Case {
    int os, encryption, method;
    std::vector<int> methods, modes;
  } cases[] = {
      {8, 1, 0, {0, 1, 2, 3, 4, 5}, {1, 0}},  // MD5 only with WEP, and only on older systems
      {8, 2, 5, {0, 1, 2, 3, 5}, {1, 0}},
      {12, 1, 0, {0, 1, 3, 5}, {1, 0, 2, 3}},
      {12, 2, 5, {0, 1, 3, 5}, {1, 2, 3}},  // no soft token for LEAP
  };
  Start(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.os) + "/" + std::to_string(c.method));
    sim.SetOSCode(c.os);
    E()->NewProfile("P", "1");
    E()->m_nEncryption = c.encryption;
    E()->m_nEapMethodSel = c.method;
    X()->OnEnterPage();
    EXPECT_EQ(Values(X()->cBoxEAPMethod), c.methods);
    EXPECT_EQ(Values(X()->cBoxPasswordMode), c.modes);
  }
  // A stored TTLS profile on a newer system shows PEAP and stores method 0.
  E()->NewProfile("P", "1");
  E()->m_nEapMethodSel = VOWL_EAP_TTLS;
  X()->OnEnterPage();
  EXPECT_EQ(SelectedValue(X()->cBoxEAPMethod, -1), VOWL_EAP_PEAP);
  X()->Store8021XSettings();
  EXPECT_EQ(E()->m_nEapMethod, VOWL_EAP_PEAP);
}

TEST_F(Dot1xTest, InnerMethodsDriveThePasswordAndCertificateControls) {
  StartWithCerts(8);
  E()->NewProfile("P", "1");
  E()->m_nEncryption = 2;
  X()->OnEnterPage();
  TFrameProfileEditClientCert* client = E()->FrameProfileEditClientCert;
  ChooseMethod(VOWL_EAP_PEAP);
  ChooseInner(13);
  // EAP-TLS inside PEAP: the certificate is forced and locked, the password is off, and the
  // forced choice listed the user's certificates.
  EXPECT_TRUE(client->chBoxUseClientCert->GetChecked());
  EXPECT_FALSE(client->chBoxUseClientCert->GetEnabled());
  EXPECT_FALSE(X()->editAuthenPassword->GetEnabled());
  EXPECT_EQ(Rows(client->cBoxClientCert), std::vector<std::string>{"Station Alice"});
  EXPECT_EQ(client->lblIssuedby->GetText(), "Corvane Test CA");
  E()->m_bClientCert = 1;
  ChooseInner(26);
  EXPECT_EQ(E()->m_bClientCert, 0);
  EXPECT_TRUE(X()->editAuthenPassword->GetEnabled());
  EXPECT_FALSE(client->chBoxUseClientCert->GetChecked());
  // The token card shows the password modes; any mode but the static password turns the
  // identity and password off.
  ChooseInner(6);
  EXPECT_TRUE(X()->cBoxPasswordMode->GetVisible());
  EXPECT_EQ(Values(X()->cBoxPasswordMode), (std::vector<int>{1, 0}));
  SelectValue(X()->cBoxPasswordMode, 0);
  X()->cBoxPasswordModeChange(X()->cBoxPasswordMode);
  EXPECT_FALSE(X()->editAuthenID->GetEnabled());
  EXPECT_FALSE(X()->editAuthenPassword->GetEnabled());
  // TLS needs no inner method nor password.
  ChooseMethod(VOWL_EAP_TLS);
  EXPECT_FALSE(X()->cBoxTunnelAuthen->GetEnabled());
  EXPECT_FALSE(X()->editAuthenPassword->GetEnabled());
  EXPECT_TRUE(client->chBoxUseClientCert->GetChecked());
}

TEST_F(Dot1xTest, StoreKeepsTheStoredSetWithoutTheSupplicantAndLeavingClearsSingleSignOn) {
  Start(12);
  E()->NewProfile("P", "1");
  X()->OnEnterPage();
  ChooseMethod(VOWL_EAP_PEAP);
  X()->editAuthenID->SetText("alice");
  X()->editAuthenPassword->SetText("secret");
  sim.FailExport("VOWL_IsWpaCapable", 0);
  X()->Store8021XSettings();
  EXPECT_EQ(E()->m_strIdentity, "");
  sim.FailExport("VOWL_IsWpaCapable", 1);
  X()->Store8021XSettings();
  EXPECT_EQ(E()->m_strIdentity, "alice");
  EXPECT_EQ(E()->m_strPassword, "secret");

  VOWLAPI.bPersistentConnect = 1;
  VOWLAPI.bPersistPEAP = 0;
  VOWLAPI.bPersistLEAP = 1;
  TFrameProfileEditSSO* sso = E()->FrameProfileEditSSO;
  for (int method : {VOWL_EAP_PEAP, VOWL_EAP_LEAP}) {
    sso->chBoxEnableSSO->SetChecked(true);
    sso->chBoxEnablePersistentConnection->SetChecked(true);
    SelectValue(X()->cBoxEAPMethod, method);
    EXPECT_TRUE(X()->OnLeavePage());
    EXPECT_EQ(sso->chBoxEnablePersistentConnection->GetChecked(), method == VOWL_EAP_LEAP);
  }
}

TEST_F(Dot1xTest, CertificatePagesListTheStoresAndStoreThumbprints) {
  StartWithCerts(12);
  E()->NewProfile("P", "1");
  TFrameProfileEditServerCert* server = E()->FrameProfileEditServerCert;
  server->chBoxEnableServerCert->SetChecked(true);
  server->OnEnterPage();
  EXPECT_EQ(Rows(server->cBoxServerCert), (std::vector<std::string>{"- Any Trusted CA -", "Corvane Test CA"}));
  server->StoreServerCertSettings();
  EXPECT_EQ(E()->m_caCert.BlobLength, 0u);  // any trusted authority
  server->cBoxServerCert->SetItemIndex(1);
  server->cBoxServerCertChange(server->cBoxServerCert);
  server->StoreServerCertSettings();
  const auto ca = Thumbprint(ca_);
  ASSERT_EQ(E()->m_caCert.BlobLength, 20u);
  EXPECT_TRUE(std::equal(ca.begin(), ca.end(), E()->m_caCert.BlobData));
  // Re-entering lists again and keeps the choice.
  server->OnEnterPage();
  EXPECT_EQ(server->cBoxServerCert->GetText(), "Corvane Test CA");

  TFrameProfileEditClientCert* client = E()->FrameProfileEditClientCert;
  client->rBtnUseClientCert->SetChecked(true);
  EXPECT_TRUE(client->cBoxClientCert->GetEnabled());
  client->StoreClientCertSettings();
  const auto mine = Thumbprint(client_);
  EXPECT_EQ(E()->m_bClientCert, 1);
  ASSERT_EQ(E()->m_userCert.BlobLength, 20u);
  EXPECT_TRUE(std::equal(mine.begin(), mine.end(), E()->m_userCert.BlobData));
  // A smart card instead: the list is off and no certificate is used.
  client->rBtnUseSmartCard->SetChecked(true);
  EXPECT_FALSE(client->cBoxClientCert->GetEnabled());
  client->StoreClientCertSettings();
  EXPECT_EQ(E()->m_bClientCert, 0);
  EXPECT_EQ(E()->m_bClientCertInSmartCard, 1);
}

TEST_F(Dot1xTest, EmptyUserStoreStoresNoCertificateAndLongBlobsAreRefused) {
  StartWithCerts(12, false);
  E()->NewProfile("P", "1");
  TFrameProfileEditClientCert* client = E()->FrameProfileEditClientCert;
  client->rBtnUseClientCert->SetChecked(true);
  EXPECT_EQ(client->cBoxClientCert->GetItems()->GetCount(), 0);
  E()->m_userCert.BlobLength = 7;
  client->StoreClientCertSettings();
  EXPECT_EQ(E()->m_userCert.BlobLength, 0u);
  // A library blob longer than the field is not cut into it.
  static uint8_t big[200] = {1};
  client->m_selectedCert.nBlobLength = sizeof big;
  client->m_selectedCert.pBlobData = big;
  E()->m_userCert.BlobLength = 5;
  client->StoreClientCertSettings();
  EXPECT_EQ(E()->m_userCert.BlobLength, 0u);
  client->ClearSelectedCert();
}

TEST_F(Dot1xTest, PacListImportsOncePerPathStopsAtFiftyAndRemovesEntryWithItsFiles) {
  Start(8);
  E()->NewProfile("P", "1");
  TFrameProfileEditEAPFast* page = E()->FrameProfileEditEAPFast;
  page->m_pacItems.clear();
  page->RefreshPacList();
  page->chBoxUsePAC->SetChecked(true);
  auto import = [&](const std::string& path) {
    VclTest::OnFileDialog([path](TOpenDialog* d) {
      EXPECT_EQ(d->DefaultExt, "pac");
      EXPECT_EQ(d->Filter, "PAC File(*.pac)|.pac");
      d->FileName = path;
      return true;
    });
    page->BtnImportClick(page->BtnImport);
  };
  const std::string first = certs_->Raw("Corp.pac", "pac");
  import(first);
  std::string upper = first;
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  import(upper);  // the same path in other letter case
  ASSERT_EQ(page->lvPACList->GetItems()->GetCount(), 1);
  EXPECT_EQ(page->m_pacArray[0].strName, "Corp.PAC");
  EXPECT_EQ(page->m_pacArray[0].strPath, first);

  import("/p/" + std::string(300, 'x') + ".pac");
  EXPECT_EQ(page->lvPACList->GetItems()->GetCount(), 1);
  EXPECT_EQ(messages_.size(), 1u);

  for (int i = 1; i < 50; ++i) import("/p/pac" + std::to_string(i) + ".pac");
  EXPECT_EQ(page->m_nPacArrayCount, 50);
  FormResource->UI_Str.STR_PAC_LIST_MAX_ITEM = "at most %s, %S and %d";
  import("/p/one-more.pac");
  EXPECT_EQ(page->m_nPacArrayCount, 50);
  EXPECT_EQ(messages_.back(), "at most 50, 50 and %d");

  // Marking and removing without a selection ask for one; marking toggles; removing deletes
  // the entry's file and a file of its name in the current folder.
  messages_.clear();
  FormResource->UI_Str.STR_NOSELECTEDITEM = "No item";
  page->lvPACListDblClick(page->lvPACList);
  page->BtnRemoveClick(page->BtnRemove);
  EXPECT_EQ(messages_, (std::vector<std::string>{"No item", "No item"}));
  page->lvPACList->GetItems()->GetItem(0)->SetSelected(true);
  page->lvPACListDblClick(page->lvPACList);
  EXPECT_EQ(page->m_pacArray[0].bMarked, 1);
  page->lvPACListDblClick(page->lvPACList);
  EXPECT_EQ(page->m_pacArray[0].bMarked, 0);
  const std::string sameName = dir_ + "/Corp.PAC";
  std::ofstream(sameName) << "x";
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  page->BtnRemoveClick(page->BtnRemove);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(page->m_nPacArrayCount, 49);
  EXPECT_NE(access(first.c_str(), F_OK), 0);
  EXPECT_NE(access(sameName.c_str(), F_OK), 0);
  import(first);
  EXPECT_EQ(page->m_nPacArrayCount, 50);
}

// The files listed from the current folder and the files imported name the same files by the
// same paths: one entry per file, by a path that names it.  Removing an entry deletes its file
// only when that is a regular file of the user's own, never what a link points to.
TEST_F(Dot1xTest, PacPathsNameTheirFilesOnceAndRemovalDeletesOnlyTheUsersOwnFiles) {
  Start(8);
  E()->NewProfile("P", "1");
  TFrameProfileEditEAPFast* page = E()->FrameProfileEditEAPFast;
  page->chBoxUsePAC->SetChecked(true);
  const std::string pacdir = dir_ + "/pacdir";
  ASSERT_EQ(mkdir(pacdir.c_str(), 0700), 0);
  for (const char* name : {"lab01.pac", "lab02.pac", "LAB02.pac"}) std::ofstream(pacdir + "/" + name) << name;
  const std::string victim = dir_ + "/victim.pac";
  std::ofstream(victim) << "keep";
  ASSERT_EQ(symlink(victim.c_str(), (pacdir + "/link.pac").c_str()), 0);
  ASSERT_EQ(symlink(pacdir.c_str(), (dir_ + "/linkdir").c_str()), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(pacdir.c_str()), 0);
  struct Back {
    const char* to;
    ~Back() { EXPECT_EQ(chdir(to), 0); }
  } back{cwd};

  page->LoadPacFiles();
  std::map<std::string, std::string> listed;
  for (int i = 0; i < page->m_nPacArrayCount; ++i) listed[page->m_pacArray[i].strName] = page->m_pacArray[i].strPath;
  ASSERT_EQ(listed.size(), 4u);
  for (const auto& [name, path] : listed) {
    EXPECT_EQ(path, pacdir + "/" + name);
    EXPECT_EQ(access(path.c_str(), F_OK), 0) << path << " names the file";
  }
  auto import = [&](const std::string& path) {
    VclTest::OnFileDialog([path](TOpenDialog* d) {
      d->FileName = path;
      return true;
    });
    page->BtnImportClick(page->BtnImport);
    return page->m_nPacArrayCount;
  };
  // The same files, however the dialog or an earlier version wrote their paths.
  for (const std::string& same : {pacdir + "/lab02.pac", pacdir + "\\lab01.pac", dir_ + "/linkdir/lab02.pac",
                                  pacdir + "/LAB01.PAC"})
    EXPECT_EQ(import(same), 4) << same;
  // A file of its own whose name differs only in case is another file here.
  std::ofstream(pacdir + "/Lab01.pac") << "other";
  EXPECT_EQ(import(pacdir + "/Lab01.pac"), 5);

  auto remove = [&](const std::string& name) {
    for (int i = 0; i < page->lvPACList->GetItems()->GetCount(); ++i)
      if (page->m_pacArray[i].strName == name) {
        page->lvPACList->GetItems()->GetItem(i)->SetSelected(true);
        page->BtnRemoveClick(page->BtnRemove);
        return;
      }
    ADD_FAILURE() << name << " is not listed";
  };
  auto exists = [](const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
  };
  remove("link.pac");
  EXPECT_TRUE(exists(victim)) << "a link's target stays";
  EXPECT_TRUE(exists(pacdir + "/link.pac")) << "a link is no PAC file of the user's";
  VoFile_SetOwnerForTests(static_cast<long>(getuid()) + 1);  // the files look like another user's
  remove("lab02.pac");
  VoFile_SetOwnerForTests(-1);
  EXPECT_TRUE(exists(pacdir + "/lab02.pac")) << "another user's file stays";
  remove("lab01.pac");
  EXPECT_FALSE(exists(pacdir + "/lab01.pac"));
  EXPECT_TRUE(exists(pacdir + "/Lab01.pac")) << "the other file of that name in other case stays";
  EXPECT_EQ(page->m_nPacArrayCount, 2);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace

namespace {

// A PEAP profile made on the pages comes back onto them from the library.
TEST_F(Dot1xTest, PeapProfileSavedAndReadBack) {
  StartWithCerts(12);
  E()->NewProfile("Corp", "1");
  E()->m_strSSID = "CorvaneCorp";
  E()->m_nAuthMode = Ndis802_11AuthModeWPA2;
  E()->m_nEncryption = Ndis802_11Encryption3Enabled;
  X()->OnEnterPage();
  ChooseMethod(VOWL_EAP_PEAP);
  ChooseInner(26);
  X()->editAuthenID->SetText("alice");
  X()->editAuthenPassword->SetText("secret");
  X()->Store8021XSettings();
  TFrameProfileEditServerCert* server = E()->FrameProfileEditServerCert;
  server->chBoxEnableServerCert->SetChecked(true);
  server->OnEnterPage();
  server->cBoxServerCert->SetItemIndex(1);
  server->cBoxServerCertChange(server->cBoxServerCert);
  server->editServerName->SetText("radius.corvane.example");
  server->StoreServerCertSettings();
  E()->SaveEditedProfile();

  E()->ResetEditor();
  E()->m_strProfileName = "Corp";
  E()->LoadStoredProfile();
  E()->LoadProfileIntoPages();
  EXPECT_EQ(E()->m_nEapMethod, VOWL_EAP_PEAP);
  EXPECT_EQ(SelectedValue(X()->cBoxEAPMethod, -1), VOWL_EAP_PEAP);
  EXPECT_EQ(SelectedValue(X()->cBoxTunnelAuthen, -1), 26);
  EXPECT_EQ(X()->editAuthenID->GetText(), "alice");
  EXPECT_EQ(X()->editAuthenPassword->GetText(), "secret");
  EXPECT_TRUE(server->chBoxEnableServerCert->GetChecked());
  EXPECT_EQ(server->editServerName->GetText(), "radius.corvane.example");
  EXPECT_EQ(server->cBoxServerCert->GetText(), "Corvane Test CA");
  const auto ca = Thumbprint(ca_);
  ASSERT_EQ(E()->m_caCert.BlobLength, 20u);
  EXPECT_TRUE(std::equal(ca.begin(), ca.end(), E()->m_caCert.BlobData));
}

}  // namespace

namespace {

// Persistent-connection mode: keyed profiles on newer systems always take part; a client
// certificate whose key may not be exported blocks it on older systems with the warning.
TEST_F(Dot1xTest, PersistentConnectionRuleFollowsAuthenticationAndTheCertificateKey) {
  const std::string locked = certs_->Issued("locked.der", "Station Locked", "ca.der", {.pem = false});
  Start(8, 4, "[Certificates]\nSystemRoots=0\nUserNonExportable=" + locked + "\n");
  VOWLAPI.bPersistentConnect = 1;
  FormResource->UI_Str.STR_SSO_NON_EXPORTABLE_PRIVATE_KEY = "key locked";
  E()->NewProfile("P", "1");
  TFrameProfileEditSSO* sso = E()->FrameProfileEditSSO;
  E()->m_bClientCert = 1;
  E()->m_userCert.BlobLength = 20;
  const auto t = Thumbprint(locked);
  std::copy(t.begin(), t.end(), E()->m_userCert.BlobData);
  sso->chBoxEnablePersistentConnection->SetChecked(true);
  sso->OnEnterPage();
  EXPECT_FALSE(sso->chBoxEnablePersistentConnection->GetEnabled());
  EXPECT_FALSE(sso->chBoxEnableSSO->GetChecked());
  EXPECT_EQ(sso->lblWarnMsg->GetText(), "key locked");
  EXPECT_EQ(sso->lblWarnMsg->GetLeft() + sso->lblWarnMsg->GetWidth(), sso->panelWarnMsg->GetClientWidth())
      << "the warning wraps within its panel";

  sim.SetOSCode(12);
  E()->m_nAuthMode = AUTH_PAGE_WPA2PSK;
  sso->chBoxEnablePersistentConnection->SetChecked(false);
  sso->OnEnterPage();
  EXPECT_TRUE(sso->chBoxEnablePersistentConnection->GetEnabled());
  EXPECT_TRUE(sso->chBoxEnableSSO->GetChecked());  // whatever the box shows
  EXPECT_TRUE(sso->chBoxAllowMachineAuth->GetChecked());
  E()->m_nAuthMode = AUTH_PAGE_WPA2;
  sso->chBoxEnablePersistentConnection->SetChecked(true);
  sso->chBoxEnablePersistentConnection->SetChecked(false);
  EXPECT_FALSE(sso->chBoxEnableSSO->GetChecked());
  EXPECT_EQ(sso->lblWarnMsg->GetText(), "");
}

}  // namespace

namespace {

// A TLS profile that names its server's authority, opened with Edit and finished with Next
// on every page, keeps that authority unless the user chose another on the page, also when
// the store no longer lists it.
TEST_F(Dot1xTest, EditedProfileKeepsItsServerAuthority) {
  StartWithCerts(12);
  FormResource->UI_Str.STR_PROF = "PROF";
  const auto ca = Thumbprint(ca_), mine = Thumbprint(client_);
  std::array<uint8_t, 20> gone{};
  gone.fill(0x5A);  // an authority the store does not hold
  struct Case {
    const char* name;
    std::array<uint8_t, 20> stored;
    std::function<void(TFrameProfileEditServerCert*)> onPage;
    std::string shown;  // the row current on entry
    ULONG storedLength;
    std::array<uint8_t, 20> kept;  // the authority stored after Next
    bool checked = true;           // the server check is on
  } cases[] = {
      {"untouched", ca, nullptr, "Corvane Test CA", 20, ca},
      {"any chosen", ca,
       [](TFrameProfileEditServerCert* s) {
         s->cBoxServerCert->SetItemIndex(0);
         s->cBoxServerCertChange(s->cBoxServerCert);
       },
       "Corvane Test CA", 0, {}},
      {"not in the store", gone, nullptr, TFrameProfileEditServerCert::kMissingCaText, 20, gone},
      // The list is disabled but shows this profile's authority, kept for a later check.
      {"check off", ca, nullptr, "Corvane Test CA", 20, ca, false},
      {"another chosen for one not in the store", gone,
       [](TFrameProfileEditServerCert* s) {
         s->cBoxServerCert->SetItemIndex(2);
         s->cBoxServerCertChange(s->cBoxServerCert);
       },
       TFrameProfileEditServerCert::kMissingCaText, 20, ca},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WLANPROFILE p = TlsProfile("Corp", c.stored);
    p.bServerCert = c.checked ? 1 : 0;
    Store(p);
    FormProfile->RefreshProfileList();
    FormProfile->lvProfileList->SetItemIndex(0);
    FormProfile->BtnProfileEditClick(nullptr);
    ASSERT_TRUE(E()->GetVisible());
    TFrameProfileEditServerCert* server = E()->FrameProfileEditServerCert;
    for (int step = 0; step < 12 && E()->GetVisible(); ++step) {
      if (E()->pCurFrame == server) {
        EXPECT_EQ(server->cBoxServerCert->GetText(), c.shown);
        EXPECT_EQ(server->cBoxServerCert->GetEnabled(), c.checked);
        if (c.onPage) c.onPage(server);
      }
      E()->BtnProfileNextClick(nullptr);
    }
    ASSERT_FALSE(E()->GetVisible()) << (messages_.empty() ? "" : messages_.back());
    WLANPROFILE back{};
    char name[128] = "Corp";
    ASSERT_EQ(VOWLAPI.VOWL_ReadProfileData(&back, name), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(back.bServerCert, c.checked ? 1u : 0u);
    ASSERT_EQ(back.CA_cert.BlobLength, c.storedLength);
    if (c.storedLength) { EXPECT_TRUE(std::equal(c.kept.begin(), c.kept.end(), back.CA_cert.BlobData)); }
    ASSERT_EQ(back.user_cert.BlobLength, 20u);
    EXPECT_TRUE(std::equal(mine.begin(), mine.end(), back.user_cert.BlobData));
    ASSERT_EQ(VOWLAPI.VOWL_DeleteProfile("Corp", FALSE), VOWL_ERROR_SUCCESS);
  }
  // A new profile after them starts from "any".
  E()->NewProfile("P", "1");
  TFrameProfileEditServerCert* server = E()->FrameProfileEditServerCert;
  server->chBoxEnableServerCert->SetChecked(true);
  server->OnEnterPage();
  EXPECT_EQ(server->cBoxServerCert->GetItemIndex(), 0);
  EXPECT_EQ(Rows(server->cBoxServerCert), (std::vector<std::string>{"- Any Trusted CA -", "Corvane Test CA"}));
  server->StoreServerCertSettings();
  EXPECT_EQ(E()->m_caCert.BlobLength, 0u);
}

}  // namespace
