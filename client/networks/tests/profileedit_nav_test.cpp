// The profile editor's page graph: Next on each page, by the kind of opening, the settings
// and the system generation, leads to a page, a message, a stored profile or (opened by the
// site survey's Connect) a queued connection; Back leads back.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProfileEditPages.h"
#include "ProfileEditSecurityPages.h"
#include "RecordMaps.h"
#include "VoCommonVcl.h"
#include "profiles_fixture.h"

namespace {

// Open maps Add and Edit onto the editor's two flags; Survey leaves both false.
enum Opening { Add, Edit, Survey };

// The list is replaced by a single row "v" carrying value and that row is selected, so whatever
// the editor reads from the selected row's value is exactly value.
void Pick(TComboBox* c, int32_t value) {
  c->Clear();
  ComboAddItem(c, "v", value);
  c->SetItemIndex(0);
}

using F = TFormProfileEdit;
using Setting = std::function<void(F*)>;
using Page = TFrameBase* (*)(F*);
// A captureless lambda converts to Page, so the table can name a page before any editor exists and
// each case reads the member from the fresh editor.
#define PAGE(frame) [](F* e) -> TFrameBase* { return e->frame; }

class NavTest : public ProfilesTest {
 protected:
  // Each case calls this after its own SetUp, so the texts and the survey list are rebuilt per
  // case.
  void StartNav(int os) {
    StartProfiles(os);
    // Every text is its key, so that a message names the check that failed.
    for (int i = 0; i < CUISTR::Count; ++i) FormResource->UI_Str.Text(i) = CUISTR::KeyName(i);
    // Only STR_PROF gets a text other than its key, "PROF", which the table's PROF-numbered names
    // are written against.
    FormResource->UI_Str.STR_PROF = "PROF";
    // Rescan, advance the simulated clock 1500 ms, pump, then run the survey timer once, so the
    // list holds the scanned networks before a row is picked.
    FormSiteSurvey->BtnSiteSurveyRescanClick(nullptr);
    VoClock_Advance(1500);
    Pump();
    FormSiteSurvey->TimerSiteSurveyTimer(nullptr);
    // Leaves the CorvaneHome row selected for the cases that open from the survey.
    TListItems* rows = FormSiteSurvey->lvApList->GetItems();
    for (int i = 0; i < rows->GetCount(); ++i)
      if (rows->GetItem(i)->GetSubItems()->Get(0) == "CorvaneHome") rows->GetItem(i)->SetSelected(true);
  }

  // Opens the editor as the opening does, on the given page, with the wireless settings of a
  // valid new profile.
  void Open(Opening how, TFrameBase* (*page)(TFormProfileEdit*)) {
    // The editor must be shown before ShowOnlyPage switches from its current page to the case's
    // page.
    TFormProfileEdit* e = FormProfileEdit;
    e->NewProfile("PROF1", "1");
    e->m_bAddProfile = how == Add;
    e->m_bEditProfile = how == Edit;
    // For Edit the old name is "Home", one of the two names the test stores first, so keeping it
    // is not a duplicate while "Office" is.
    e->m_strOldProfileName = how == Edit ? "Home" : "PROF1";
    e->FrameProfileEditWireless->editProfileName->SetText(how == Edit ? "Home" : "PROF1");
    e->Show();
    e->ShowOnlyPage(e->pCurFrame, page(e));
    // The SSID is filled last, so only the case's own setting can make a check fail.
    e->FrameProfileEditWireless->cboxSSID->SetText("CorvaneHome");
  }

  // What the last Next led to: a message, a page, "stored" or "queued".
  std::string Outcome(size_t messagesBefore) {
    // Checks run in priority order. A new message means a check failed, even if the page stayed. A
    // visible editor reports its page's name. Otherwise the logged calls decide, and queued wins
    // over stored when both calls appear. The log is cleared just before Next, so only that
    // click's calls count.
    TFormProfileEdit* e = FormProfileEdit;
    if (messages_.size() > messagesBefore) return messages_.back();
    if (e->GetVisible()) return e->pCurFrame ? std::string(e->pCurFrame->GetName()) : "none";
    if (!CallsOf("VOWL_WriteRegValue").empty()) return "queued";
    if (!CallsOf("VOWL_WriteProfile").empty()) return "stored";
    return "closed";
  }
};



// Sets both the combos and the editor's own fields, so the values agree whichever source the Next
// step reads.
void Auth(F* e, int auth, int enc) {
  Pick(e->FrameProfileEditSecurity->cboxAuthentication, auth);
  Pick(e->FrameProfileEditSecurity->cboxEncryption, enc);
  e->m_nAuthMode = auth;
  e->m_nEncryption = enc;
}

// The encryption is always AES. In the table, keyType 0 goes with the hex WAPI-PSK cases and 1
// (the default) with passphrases.
void Psk(F* e, int auth, const std::string& key, int keyType = 1) {
  e->m_nAuthMode = auth;
  e->m_nEncryption = ENCRY_PAGE_AES;
  e->FrameProfileEditKey->editPSKey->SetText(key);
  Pick(e->FrameProfileEditKey->cBoxPSKKeyFormat, keyType);
}

// Key 1 is both the default transmit key and the edit that receives the text, so the checked key
// is the one entered. The table uses type 0 for hex keys and 1 for ASCII keys.
void Wep(F* e, const std::string& key, int type) {
  e->m_nAuthMode = AUTH_PAGE_OPEN;
  e->m_nEncryption = ENCRY_PAGE_WEP;
  Pick(e->FrameProfileEditKey->cboxDefaultTxKey, 1);
  Pick(e->FrameProfileEditKey->cboxWEPKeyFormat, type);
  e->FrameProfileEditKey->WepKeyEdit(1)->SetText(key);
}

// The method goes into both the combo and m_nEapMethodSel. The tunnel value is passed through
// unchanged, and the password mode is fixed at 1.
void Method(F* e, int method, int tunnel, const std::string& id, const std::string& password) {
  e->m_nAuthMode = AUTH_PAGE_WPA2;
  e->m_nSecNetworkType = 1;
  TFrameProfileEdit8021X* x = e->FrameProfileEdit8021X;
  Pick(x->cBoxEAPMethod, method);
  e->m_nEapMethodSel = method;
  Pick(x->cBoxTunnelAuthen, tunnel);
  Pick(x->cBoxPasswordMode, 1);
  x->editAuthenID->SetText(id);
  x->editAuthenPassword->SetText(password);
}

}  // namespace

// Each case names the OS generation, the opening, the starting page and a setting, then expects
// the outcome of one Next. Name length passes at 32 and fails at 33. PROF4294967294 passes but
// PROF4294967295 fails, and so does prof99999999999 in small letters. Duplicate checks ignore
// letter case, except for an edited profile's own name.
TEST_F(NavTest, NextFollowsThePageGraphAndItsChecks) {
  // The key cases derive their variants from these 64 'a's: the first dropped and "g" appended
  // gives 64 characters that are not all hex, and one more 'a' gives 65.
  const std::string hex64(64, 'a');
  const struct {
    const char* what;
    int os;
    Opening how;
    Page page;
    Setting set;
    std::string outcome;
  } cases[] = {
      // Wireless page: the name checks in their order, then the SSID and duplicates.
      {"empty name", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText(""); }, "STR_INPUTPROFILENAME"},
      {"blank name", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("  \t "); }, "STR_PURESPACE_PROFILENAME"},
      {"33 characters", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText(std::string(33, 'n')); },
       "STR_PROFILENAMELENGTH"},
      {"32 characters", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText(std::string(32, 'n')); },
       "FrameProfileEditSecurity"},
      {"default name beyond 32 bits", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("PROF4294967295"); },
       "STR_PROFILENAME_INVALIDINT"},
      {"small letters alike", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("prof99999999999"); },
       "STR_PROFILENAME_INVALIDINT"},
      {"largest default number", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("PROF4294967294"); },
       "FrameProfileEditSecurity"},
      {"prefix and letters", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("PROFabc"); }, "FrameProfileEditSecurity"},
      {"no SSID", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->cboxSSID->SetText(""); }, "STR_ADHOCINPUTSSID"},
      {"new profile with a stored name", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("Home"); }, "STR_DUPLIPROF"},
      {"edited profile keeps its name", 12, Edit, PAGE(FrameProfileEditWireless),
       [](F*) {}, "FrameProfileEditSecurity"},
      {"edited profile renamed to another's", 12, Edit,
       PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("Office"); }, "STR_DUPLIPROF"},
      // Names are one name in any letter case, as the profile list finds the active one.
      {"new profile with a stored name in small letters", 12, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("home"); }, "STR_DUPLIPROF"},
      {"new profile with a stored name in capitals, older", 9, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("HOME"); }, "STR_DUPLIPROF"},
      {"edited profile renamed to another's in other letters", 12, Edit, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("OFFICE"); }, "STR_DUPLIPROF"},
      {"edited profile changes the case of its own name", 12, Edit, PAGE(FrameProfileEditWireless),
       [](F* e) { e->FrameProfileEditWireless->editProfileName->SetText("HOME"); }, "FrameProfileEditSecurity"},
      {"older system, no identifier", 9, Add, PAGE(FrameProfileEditWireless),
       [](F* e) { e->m_strProfileID = ""; }, "STR_PROF_IDREQUIRED"},
      // Security page.
      {"open from the survey", 12, Survey, PAGE(FrameProfileEditSecurity),
       [](F* e) { Auth(e, AUTH_PAGE_OPEN, ENCRY_PAGE_NONE); }, "queued"},
      {"open, stored", 12, Add, PAGE(FrameProfileEditSecurity),
       [](F* e) { Auth(e, AUTH_PAGE_OPEN, ENCRY_PAGE_NONE); }, "stored"},
      {"WPA2", 12, Add, PAGE(FrameProfileEditSecurity),
       [](F* e) { Auth(e, AUTH_PAGE_WPA2, ENCRY_PAGE_AES); }, "FrameProfileEdit8021X"},
      {"WAPI certificate", 12, Add, PAGE(FrameProfileEditSecurity),
       [](F* e) { Auth(e, AUTH_PAGE_WAPICERT, ENCRY_PAGE_SMS4); }, "FrameProfileEditWAPICert"},
      {"WPA2-PSK", 12, Add, PAGE(FrameProfileEditSecurity),
       [](F* e) { Auth(e, AUTH_PAGE_WPA2PSK, ENCRY_PAGE_AES); }, "FrameProfileEditKey"},
      // Key page.
      {"short pre-shared key", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Psk(e, AUTH_PAGE_WPA2PSK, "short"); }, "STR_MSGWPA2PSKKEYINVALID"},
      {"64 lower-case hex digits", 12, Add, PAGE(FrameProfileEditKey),
       [hex64](F* e) { Psk(e, AUTH_PAGE_WPAPSK, hex64); }, "FrameProfileEditSSO"},
      {"pre-shared key without persistent connection", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) {
         // With this flag at 0 a valid key page expects "stored"; the hex-64 case leaves the flag
         // alone and reaches the single-sign-on page.
         VOWLAPI.bPersistWPA2PSK = 0;
         Psk(e, AUTH_PAGE_WPA2PSK, "corvane-home");
       },
       "stored"},
      {"64 characters with a G", 12, Add, PAGE(FrameProfileEditKey),
       [hex64](F* e) { Psk(e, AUTH_PAGE_WPAPSK, hex64.substr(1) + "g"); }, "STR_MSGPSKKEYINVALID"},
      {"65 characters", 12, Add, PAGE(FrameProfileEditKey),
       [hex64](F* e) { Psk(e, AUTH_PAGE_WPANONE, hex64 + "a"); }, "STR_MSGWPANONEKEYINVALID"},
      {"WAPI-PSK hex of 9", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Psk(e, AUTH_PAGE_WAPIPSK, "0123456789a", 0); }, "STR_MSGHEXWAPIPSKKEYINVALID"},
      {"WAPI-PSK hex with a G", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Psk(e, AUTH_PAGE_WAPIPSK, "0123456789AG", 0); }, "STR_MSGHEXWAPIPSKKEYINVALID"},
      {"WAPI-PSK passphrase of 64", 12, Add, PAGE(FrameProfileEditKey),
       [hex64](F* e) { Psk(e, AUTH_PAGE_WAPIPSK, hex64.substr(1) + "g", 1); }, "stored"},
      {"WAPI-PSK passphrase of 7", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Psk(e, AUTH_PAGE_WAPIPSK, "corvane", 1); }, "STR_MSGWAPIPSKKEYINVALID"},
      {"WEP hex of 12", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Wep(e, "0123456789AB", 0); }, "STR_MSGHEXWEPKEYINVALID"},
      {"WEP ASCII of 6", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Wep(e, "abcdef", 1); }, "STR_MSGASCIIWEPKEYINVALID"},
      {"WEP hex of 10", 12, Add, PAGE(FrameProfileEditKey),
       [](F* e) { Wep(e, "0123456789", 0); }, "FrameProfileEditSSO"},
      {"key from the survey", 12, Survey, PAGE(FrameProfileEditKey),
       [](F* e) { Psk(e, AUTH_PAGE_WPA2PSK, "corvane-home"); }, "queued"},
      // 802.1X page (newer systems decide what is needed by the method).
      {"PEAP without identity", 12, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_PEAP, 26, "", "pw"); }, "STR_IDREQUIRED"},
      {"PEAP without password", 12, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_PEAP, 26, "me", ""); }, "STR_PWDREQUIRED"},
      {"PEAP", 12, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_PEAP, 26, "me", "pw"); }, "FrameProfileEditServerCert"},
      {"PEAP with certificates", 12, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_PEAP, 13, "me", ""); }, "FrameProfileEditClientCert"},
      {"MD5 goes to the keys", 12, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_MD5, 26, "me", "pw"); }, "FrameProfileEditKey"},
      {"MD5 without password, older", 9, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_MD5, 26, "me", ""); }, "STR_CHECKRULE4"},
      {"EAP-FAST, older", 9, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_FAST, 26, "me", "pw"); }, "FrameProfileEditEAPFast"},
      {"EAP-FAST, newer", 12, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_FAST, 26, "", ""); }, "stored"},
      {"EAP-FAST, generation 11", 11, Add, PAGE(FrameProfileEdit8021X),
       [](F* e) {
         // On generation 11 with this flag set, EAP-FAST goes to the single-sign-on page, whereas
         // the generation-12 case stores.
         VOWLAPI.bPersistEAPFAST = 1;
         Method(e, VOWL_EAP_FAST, 26, "", "");
       },
       "FrameProfileEditSSO"},
      {"LEAP from the survey", 12, Survey, PAGE(FrameProfileEdit8021X),
       [](F* e) { Method(e, VOWL_EAP_LEAP, 26, "me", "pw"); }, "queued"},
      // Certificate pages.
      {"client certificate asked for, none chosen", 12, Add, PAGE(FrameProfileEditClientCert),
       [](F* e) {
         Method(e, VOWL_EAP_TLS, 26, "me", "");
         // The newer-system case also sets m_bNeedClientCert. The older case does not, yet expects
         // the same message.
         e->m_bNeedClientCert = 1;
         e->FrameProfileEditClientCert->SetUseClientCert(true);
         e->FrameProfileEditClientCert->ClearSelectedCert();
       },
       "STR_MSG_PROFILE_SAVE_NO_CERT"},
      {"client certificate asked for, none chosen, older", 9, Add, PAGE(FrameProfileEditClientCert),
       [](F* e) {
         Method(e, VOWL_EAP_TLS, 26, "me", "");
         e->FrameProfileEditClientCert->SetUseClientCert(true);
         e->FrameProfileEditClientCert->ClearSelectedCert();
       },
       "STR_MSG_PROFILE_SAVE_NO_CERT"},
      {"server name required", 12, Add, PAGE(FrameProfileEditServerCert),
       [](F* e) {
         Method(e, VOWL_EAP_PEAP, 26, "me", "pw");
         // With a server name required and checking enabled, an empty name gives
         // STR_SERVER_NAME_REQUIRED.
         e->m_bNeedServerName = 1;
         e->FrameProfileEditServerCert->chBoxEnableServerCert->SetChecked(true);
         e->FrameProfileEditServerCert->editServerName->SetText("");
       },
       "STR_SERVER_NAME_REQUIRED"},
      {"domain without an inner dot", 12, Add, PAGE(FrameProfileEditServerCert),
       [](F* e) {
         Method(e, VOWL_EAP_PEAP, 26, "me", "pw");
         e->m_bNeedServerName = 1;
         e->FrameProfileEditServerCert->chBoxEnableServerCert->SetChecked(true);
         e->FrameProfileEditServerCert->rBtnDomainName->SetChecked(true);
         // "corvane." has its only dot at the end, so the domain check reports STR_CHECKRULE7.
         e->FrameProfileEditServerCert->editServerName->SetText("corvane.");
       },
       "STR_CHECKRULE7"},
      {"server page stores without PEAP persistence", 12, Add, PAGE(FrameProfileEditServerCert),
       [](F* e) {
         // This case and the next differ only in bPersistPEAP: 0 expects "stored" and 1 expects
         // the single-sign-on page.
         VOWLAPI.bPersistPEAP = 0;
         Method(e, VOWL_EAP_PEAP, 26, "me", "pw");
       },
       "stored"},
      {"server page ends on the SSO page with it", 12, Add, PAGE(FrameProfileEditServerCert),
       [](F* e) {
         VOWLAPI.bPersistPEAP = 1;
         Method(e, VOWL_EAP_PEAP, 26, "me", "pw");
       },
       "FrameProfileEditSSO"},
      {"server page stores (older)", 9, Add, PAGE(FrameProfileEditServerCert),
       [](F* e) { Method(e, VOWL_EAP_PEAP, 26, "me", "pw"); }, "stored"},
      // Advanced page.
      {"ad hoc without a channel", 12, Add, PAGE(FrameProfileEditAdvanced),
       [](F* e) { e->m_strChannel = ""; }, "STR_SYSCONFIG_NO_CHANN_4_ADHOC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartNav(c.os);
    // Home and Office are stored before every case, so the duplicate-name cases have names to
    // collide with.
    for (const char* n : {"Home", "Office"}) {
      WLANPROFILE p = MakeProfile(n);
      Store(p);
    }
    Open(c.how, c.page);
    c.set(FormProfileEdit);
    // The log is cleared after the setting is applied, so Outcome sees only the calls made by
    // Next.
    ClearLog();
    const size_t before = messages_.size();
    FormProfileEdit->BtnProfileNextClick(nullptr);
    EXPECT_EQ(Outcome(before), c.outcome);
    // TearDown then SetUp gives the next case fresh windows and a fresh simulated library; the
    // last case's TearDown is left to the framework.
    TearDown();
    SetUp();
  }
}

// A profile the library does not store: the box says so and the editor stays on its page
// with every entry (the PAC list of an EAP-FAST profile among them); once the library stores
// again, Next stores the same entries and the editor closes.
TEST_F(NavTest, AProfileThatIsNotStoredKeepsTheEditorOpenForAnotherTry) {
  // Each case fails the first store, checks that the editor kept its page and entries, then lets
  // the store succeed and reads the profile back.
  const struct {
    const char* what;
    bool advancedPage;
    Page page;
    Setting set;
  } cases[] = {
      {"key page", false, PAGE(FrameProfileEditKey),
       [](F* e) {
         // With persistence off, the key page stores directly instead of moving on.
         VOWLAPI.bPersistWPA2PSK = 0;
         Psk(e, AUTH_PAGE_WPA2PSK, "corvane-home");
       }},
      {"advanced page", true, PAGE(FrameProfileEditAdvanced),
       [](F* e) {
         // No key page is shown in this case, so the key goes straight into the editor's field.
         e->m_nAuthMode = AUTH_PAGE_WPA2PSK;
         e->m_nEncryption = ENCRY_PAGE_AES;
         e->m_strPskKey = "corvane-home";
       }},
      {"EAP-FAST on the single-sign-on page", false, PAGE(FrameProfileEditSSO),
       [](F* e) {
         Method(e, VOWL_EAP_FAST, 26, "", "");
         e->m_nEapMethod = VOWL_EAP_FAST;
         e->m_strPskKey = "corvane-home";
         e->m_nPACCount = 1;
         // calloc zeroes the single entry, so the copied name stays terminated. m_nPACCount of 1
         // matches the one entry.
         e->m_pPACList = static_cast<PAC_FILE_ENTRY*>(calloc(1, sizeof(PAC_FILE_ENTRY)));
         strcpy(e->m_pPACList[0].chName, "one.PAC");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartNav(12);
    // Only the advanced-page case enables the advanced page, so the other two cases store from
    // their own pages.
    VOWLAPI.bProfAdvPage = c.advancedPage ? 1 : 0;
    Open(Add, c.page);
    TFormProfileEdit* e = FormProfileEdit;
    TFrameBase* page = c.page(e);
    // The opening skips the wireless page, so its results are set here by hand.
    e->m_strSSID = "CorvaneHome";  // as the wireless page left it
    e->m_strChannel = "11";
    c.set(e);
    // Cleared so the failed store must produce exactly one message, kProfileNotStored.
    messages_.clear();
    // From here on the simulated VOWL_WriteProfile fails.
    sim.FailExport("VOWL_WriteProfile", 0);
    e->BtnProfileNextClick(nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{kProfileNotStored});
    EXPECT_TRUE(e->GetVisible());
    EXPECT_EQ(e->pCurFrame, page);
    EXPECT_EQ(e->m_strPskKey, "corvane-home");
    EXPECT_EQ(e->m_strProfileName, "PROF1");
    if (page == e->FrameProfileEditKey) {
      EXPECT_EQ(e->FrameProfileEditKey->editPSKey->GetText(), "corvane-home");
    }
    // No name listed means the failed try left nothing behind.
    EXPECT_TRUE(Names().empty());

    // The second Next reuses the entries kept from the first try. A message count still at 1 shows
    // the retry raised no new message.
    Export<void (*)()>("SIM_ClearFailures")();
    e->BtnProfileNextClick(nullptr);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_FALSE(e->GetVisible());
    EXPECT_EQ(Names(), std::vector<std::string>{"PROF1"});
    WLANPROFILE p;
    memset(&p, 0, sizeof p);
    ASSERT_EQ(VOWLAPI.VOWL_ReadProfileData(&p, "PROF1"), VOWL_ERROR_SUCCESS);
    // The SSID and key are compared over their stored lengths, since the record's arrays are not
    // zero-terminated text.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.SSID.Ssid), p.SSID.SsidLength), "CorvaneHome");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.chPskKey), p.nPskKeyLen), "corvane-home");
    if (e->m_nEapMethod == VOWL_EAP_FAST) {
      ULONG count = 0;
      char name[128] = "PROF1";
      // A null buffer is passed, so only the count is read back.
      VOWLAPI.VOWL_ReadPACList(nullptr, &count, name);
      EXPECT_EQ(count, 1u) << "the PAC list came with the second try";
    }
    TearDown();
    SetUp();
  }
}

// Back returns along the graph; the Back button follows the opening.
TEST_F(NavTest, BackReturnsAlongTheGraph) {
  // From the key page, Back goes to security and then to wireless; Back is disabled only on the
  // first page.
  StartNav(12);
  TFormProfileEdit* e = FormProfileEdit;
  Open(Add, PAGE(FrameProfileEditKey));
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEditSecurity);
  EXPECT_TRUE(e->BtnProfileBack->GetEnabled());
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEditWireless);
  EXPECT_FALSE(e->BtnProfileBack->GetEnabled());

  // m_bEditProfile is already false from Open(Add), so clearing this flag gives the survey
  // opening. Back from 802.1X then reaches the security page with Back disabled.
  e->m_bAddProfile = 0;  // opened by the survey
  e->ShowOnlyPage(e->pCurFrame, e->FrameProfileEdit8021X);
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEditSecurity);
  EXPECT_FALSE(e->BtnProfileBack->GetEnabled());

  // With PEAP and tunnel 13, Back from the server-certificate page goes through the
  // client-certificate page to 802.1X.
  e->m_nEapMethodSel = VOWL_EAP_PEAP;
  e->m_nTunnelSel = 13;
  e->ShowOnlyPage(e->pCurFrame, e->FrameProfileEditServerCert);
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEditClientCert);
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEdit8021X);

  // With LEAP, Back from the single-sign-on page goes straight to 802.1X.
  e->m_nAuthMode = AUTH_PAGE_WPA2;
  e->m_nEapMethodSel = VOWL_EAP_LEAP;
  e->ShowOnlyPage(e->pCurFrame, e->FrameProfileEditSSO);
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEdit8021X);
  // m_nTunnelSel is still 13 from above, so with PEAP, Back from the advanced page lands on the
  // server-certificate page.
  e->m_nEapMethodSel = VOWL_EAP_PEAP;
  e->ShowOnlyPage(e->pCurFrame, e->FrameProfileEditAdvanced);
  e->BtnProfileBackClick(nullptr);
  EXPECT_EQ(e->pCurFrame, e->FrameProfileEditServerCert);
}
