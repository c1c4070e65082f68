// The profile editor's WAPI certificate page.
#include <cstring>

#include "MessageBoxForm.h"
#include "ProfileEditWAPICertPage.h"
#include "wapicert_fixture.h"

namespace {

// Serial bytes are kept least significant first and shown most significant first as two hex digits
// each; only the last stored byte is left out, and only when it is 0.
TEST(WapiSerialText, MostSignificantFirstWithoutAFinalZero) {
  // Traced: 00 34 12 shows as 12 34 00, so "123400"; 0A 00 00 drops its final 00 and shows 00 0A,
  // so "000A"; a single 00 drops to "".
  struct Case { std::vector<uint8_t> bytes; ULONG len; std::string text; } cases[] = {
      {{0x34, 0x12, 0x00}, 3, "1234"},
      {{0x34, 0x12}, 2, "1234"},
      {{0x00, 0x34, 0x12}, 3, "123400"},  // only the last byte is left out when 0
      {{0x0A, 0x00, 0x00}, 3, "000A"},
      {{0x00}, 1, ""},
      {{}, 0, ""},
      {std::vector<uint8_t>(40, 0x5A), 40, std::string(80, '5')},  // longer than 31 bytes: shown whole
  };
  // Each 0x5A byte shows as "5A", so every odd position of the expected text is 'A'.
  for (int i = 1; i < 80; i += 2) cases[6].text[i] = 'A';
  for (const Case& c : cases) {
    WAPI_CERT_INFO info{};
    if (!c.bytes.empty()) memcpy(info.serial, c.bytes.data(), c.bytes.size());
    info.nSerialLen = c.len;
    EXPECT_EQ(WapiSerialText(info), c.text) << c.len;
  }
  // A length past the field reads the field only.
  WAPI_CERT_INFO big{};
  memset(big.serial, 0x11, sizeof big.serial);
  big.nSerialLen = 100000;
  EXPECT_EQ(WapiSerialText(big).size(), 512u);
}

class WapiCertPage : public WapiCertTest {
 protected:
  TFrameProfileEditWAPICert* P() const { return E()->FrameProfileEditWAPICert; }
  std::vector<std::string> CertRows() const {
    std::vector<std::string> out;
    for (int i = 0; i < P()->cbBooxWAPICert->GetItems()->GetCount(); ++i)
      out.push_back(P()->cbBooxWAPICert->GetItems()->Get(i));
    return out;
  }
  // Sets the identities the editor keeps for the profile, as if loaded from a stored profile.
  void SetEditorIdentities(const std::vector<uint8_t>& user, const std::vector<uint8_t>& as) {
    E()->m_nUserIdentityLen = (uint16_t)user.size();
    memcpy(E()->m_userIdentity, user.data(), user.size());
    E()->m_nASIdentityLen = (uint16_t)as.size();
    memcpy(E()->m_asIdentity, as.data(), as.size());
  }
  std::vector<uint8_t> EditorUser() const {
    return std::vector<uint8_t>(E()->m_userIdentity, E()->m_userIdentity + E()->m_nUserIdentityLen);
  }
  std::vector<uint8_t> EditorAS() const {
    return std::vector<uint8_t>(E()->m_asIdentity, E()->m_asIdentity + E()->m_nASIdentityLen);
  }
  void InstallThree() {
    ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
    ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
    ASSERT_EQ(Install(user3_, as_), VOCERT_OK);
  }
};

// Manual mode (1) looks for the store entry whose user and AS identities both equal the editor's,
// and selects it.
TEST_F(WapiCertPage, ManualModeFindsTheStoredCertificateByItsIdentities) {
  InstallThree();
  Start();
  SetEditorIdentities(UserIdentity(1), ASIdentity(1));
  E()->m_nWapiCertSelect = 1;
  P()->OnEnterPage();
  EXPECT_EQ(P()->cbBoxSelectMode->GetItemIndex(), 1);
  EXPECT_EQ(CertRows(), (std::vector<std::string>{"CN = Station One", "CN = Station Two", "CN = Station Three"}));
  EXPECT_TRUE(P()->cbBooxWAPICert->GetEnabled());
  EXPECT_EQ(P()->cbBooxWAPICert->GetItemIndex(), 1);
  // 0x8002 is kept as 02 80 00 (the INTEGER's sign byte last); shown without it.
  EXPECT_EQ(P()->lblSerialNumber->GetText(), "8002");
  EXPECT_EQ(P()->lblIssuer->GetText(), "CN = Test AS");
  const std::string period = P()->lblValidPeriod->GetText();
  EXPECT_EQ(period.size(), 19u + 3 + 19) << period;
  EXPECT_NE(period.find(" - "), std::string::npos);
  EXPECT_TRUE(DebugSaw("[Stelvon] Cert Manual Select in profile is 1\n"));

  // The user identity of one entry with the AS identity of another matches nothing: the
  // first is shown and the editor's identities are kept.
  std::vector<uint8_t> wrongAs = ASIdentity(0);
  // Flipping the lowest bit of the last byte makes an AS identity that no entry has.
  wrongAs.back() ^= 1;
  SetEditorIdentities(UserIdentity(2), wrongAs);
  P()->OnEnterPage();
  EXPECT_EQ(P()->cbBooxWAPICert->GetItemIndex(), 0);
  EXPECT_EQ(P()->lblSerialNumber->GetText(), "1234");
  EXPECT_EQ(EditorAS(), wrongAs);
}

TEST_F(WapiCertPage, ModeChangesStoreTheIdentities) {
  InstallThree();
  Start();
  // Mode 0 is automatic: entering the page leaves the editor's identities as they were.
  E()->m_nWapiCertSelect = 0;
  SetEditorIdentities(UserIdentity(2), ASIdentity(2));
  P()->OnEnterPage();
  // Automatic: list disabled and without a current item, details blank, identities untouched.
  EXPECT_FALSE(P()->cbBooxWAPICert->GetEnabled());
  EXPECT_EQ(P()->cbBooxWAPICert->GetItemIndex(), -1);
  EXPECT_EQ(P()->lblSerialNumber->GetText(), "");
  EXPECT_EQ(EditorUser(), UserIdentity(2));

  // Choosing manual selects row 0 and copies that entry's identities into the editor.
  P()->cbBoxSelectMode->UserSelect(1);
  EXPECT_EQ(E()->m_nWapiCertSelect, 1);
  EXPECT_EQ(P()->cbBooxWAPICert->GetItemIndex(), 0);
  EXPECT_EQ(EditorUser(), UserIdentity(0));
  EXPECT_EQ(EditorAS(), ASIdentity(0));
  EXPECT_LE(E()->m_nUserIdentityLen, 255);

  // Row 2 is user3_, whose single serial byte shows as "03".
  P()->cbBooxWAPICert->UserSelect(2);
  EXPECT_EQ(EditorUser(), UserIdentity(2));
  EXPECT_EQ(P()->lblSerialNumber->GetText(), "03");

  // Back to automatic, both identity lengths become 0 and the details are blank.
  P()->cbBoxSelectMode->UserSelect(0);
  EXPECT_EQ(E()->m_nWapiCertSelect, 0);
  EXPECT_EQ(E()->m_nUserIdentityLen, 0);
  EXPECT_EQ(E()->m_nASIdentityLen, 0);
  EXPECT_EQ(P()->lblIssuer->GetText(), "");
  EXPECT_FALSE(P()->cbBooxWAPICert->GetEnabled());
}

TEST_F(WapiCertPage, OpeningTheListShowsCertificatesInstalledElsewhere) {
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
  Start();
  E()->m_nWapiCertSelect = 1;
  P()->OnEnterPage();
  // Selected before the third install, to check that reloading keeps it.
  P()->cbBooxWAPICert->UserSelect(1);
  ASSERT_EQ(Install(user3_, as_), VOCERT_OK);
  // Dropping the list down reads the store again, so the entry installed meanwhile is listed and
  // row 1 stays selected.
  P()->cbBooxWAPICert->SetDroppedDown(true);
  EXPECT_EQ(CertRows().size(), 3u);
  EXPECT_EQ(P()->cbBooxWAPICert->GetItemIndex(), 1);
}

TEST_F(WapiCertPage, NextRefusesAnEmptyStore) {
  Start();
  AnswerMessages();
  E()->m_nWapiCertSelect = 1;
  P()->OnEnterPage();
  EXPECT_TRUE(CertRows().empty());
  // With no stored certificate, Next on the page refuses with a message.
  E()->NextFromWAPICertPage();
  EXPECT_EQ(messages_, (std::vector<std::string>{"No user certificate"}));
}

TEST_F(WapiCertPage, WithoutTheCertificateLibraryTheListsStayEmpty) {
  RemoveCertLibrary();
  // Install uses the fixture's handle, loaded in SetUp before the link was removed, so it still
  // works.
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);  // in the store, but the program cannot see it
  Start();
  ASSERT_EQ(VOWLAPI.VoCertMgr_GetCert, nullptr);
  AnswerMessages();
  E()->m_nWapiCertSelect = 1;
  SetEditorIdentities(UserIdentity(0), ASIdentity(0));
  P()->OnEnterPage();
  EXPECT_TRUE(CertRows().empty());
  EXPECT_TRUE(DebugSaw("[Stelvon] GetCert : VOWLAPI.VoCertMgr_GetCert is NULL\n"));
  // Manual mode with an empty list copies no identity, so the length stays 0.
  P()->cbBoxSelectMode->UserSelect(1);
  EXPECT_EQ(E()->m_nUserIdentityLen, 0);
  E()->NextFromWAPICertPage();
  EXPECT_EQ(messages_, (std::vector<std::string>{"No user certificate"}));
}

}  // namespace
