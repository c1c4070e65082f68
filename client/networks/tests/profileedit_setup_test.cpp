// The editor's set-ups and openings, and the conversion between a stored profile and the
// editor's members.
#include <cstring>
#include <functional>

#include "ProfileForm.h"
#include "RecordMaps.h"
#include "ScanReposit.h"
#include "profileedit_fixture.h"

namespace {

// Stored returns a zeroed record. The name is cut to one byte short of its field, so it stays
// terminated. The SSID bytes are copied without a terminator, with the length taken from strlen.
// The record is set to infrastructure with WEP default key 1.
WLANPROFILE Stored(const char* name, const char* ssid) {
  WLANPROFILE p;
  memset(&p, 0, sizeof(p));
  strncpy(p.strProfileName, name, sizeof(p.strProfileName) - 1);
  p.SSID.SsidLength = static_cast<ULONG>(strlen(ssid));
  memcpy(p.SSID.Ssid, ssid, p.SSID.SsidLength);
  p.enumNetworkType = Ndis802_11Infrastructure;
  p.wepDefaultKey = 1;
  return p;
}

// These accessors stand in the case table as function pointers, because the frames exist only
// after Start has built the editor.
TFrameBase* Wireless(TFormProfileEdit* e) { return e->FrameProfileEditWireless; }
TFrameBase* Security(TFormProfileEdit* e) { return e->FrameProfileEditSecurity; }
TFrameBase* Wps(TFormProfileEdit* e) { return e->FrameProfileEditWPS; }

}  // namespace

// Each opener sets the add and edit flags, runs its set-up, sets m_bStartWPS and shows the editor.
// Add, Edit and Add to profile open on the wireless page, Connect opens on the security page and
// WPS opens on the WPS page. In every case Back is disabled and Next is enabled on the first page.
// Closing hides the editor and resets FormProfile's m_bStartWPS to 0.
TEST_F(ProfileEditTest, EachSetUpOpensOnItsPageWithBackAsTheRoadWants) {
  Start();
  Store(Stored("Office", "CorvaneOffice"));
  struct Case {
    const char* opener;
    std::function<void(TFormProfileEdit*)> setUp;
    int add, edit, startWps;
    TFrameBase* (*page)(TFormProfileEdit*);
  };
  const Case cases[] = {
      {"Add", [](TFormProfileEdit* e) { e->NewProfile("PROF1", "0"); }, 1, 0, 0,
       Wireless},
      {"Edit",
       [](TFormProfileEdit* e) {
         e->ResetEditor();
         e->m_strProfileName = e->m_strOldProfileName = "Office";
         e->LoadStoredProfile();
         e->LoadProfileIntoPages();
       },
       0, 1, 0, Wireless},
      {"Add to profile", [](TFormProfileEdit* e) { e->NewProfileFromScan(nullptr, "PROF2", "2", 2, 1, "AES"); }, 1, 0,
       0, Wireless},
      {"Connect", [](TFormProfileEdit* e) { e->NewProfileFromScan(nullptr, "PROF2", "2", 2, 1, "AES"); }, 0, 0, 0,
       Security},
      {"WPS", [](TFormProfileEdit* e) { e->NewWPSProfile("PROF3", "3"); }, 1, 0, 1,
       Wps},
  };
  // A page shown last time must not decide the next opening.
  E()->ShowOnlyPage(nullptr, E()->FrameProfileEditKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    E()->m_bAddProfile = c.add;
    E()->m_bEditProfile = c.edit;
    c.setUp(E());
    // m_bStartWPS is set after the set-up and right before Show, which uses it to choose the
    // opening page.
    FormProfile->m_bStartWPS = c.startWps;
    E()->Show();
    EXPECT_EQ(E()->pCurFrame, c.page(E()));
    EXPECT_FALSE(E()->BtnProfileBack->GetEnabled());
    EXPECT_TRUE(E()->BtnProfileNext->GetEnabled());
    E()->SysBtnCloseClick(nullptr);
    EXPECT_FALSE(E()->GetVisible());
    EXPECT_EQ(FormProfile->m_bStartWPS, 0);
  }
}

// A survey connect opens on the security page, and scanned security type 5 gives WPA2-PSK. Next
// enables Back on the key page. Going back disables Back again, because the security page is the
// first page of this road.
TEST_F(ProfileEditTest, ConnectFromTheSurveyKeepsBackOffWhenReturningToTheSecurityPage) {
  Start();
  E()->m_bAddProfile = E()->m_bEditProfile = 0;
  E()->NewProfileFromScan(nullptr, "PROF1", "1", 5, 1, "AES");
  E()->Show();
  ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditSecurity);
  EXPECT_EQ(E()->m_nAuthMode, AUTH_PAGE_WPA2PSK);
  E()->BtnProfileNext->Click();
  ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditKey);
  EXPECT_TRUE(E()->BtnProfileBack->GetEnabled());
  E()->BtnProfileBack->Click();
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditSecurity);
  EXPECT_FALSE(E()->BtnProfileBack->GetEnabled());
}

// NewProfile puts the default name in the name edit. The SSID list holds the scanned names with
// none selected. DisableOtherForms disables the main form. Cancel hides the editor, enables the
// main form again and stores nothing, even after an SSID was typed.
TEST_F(ProfileEditTest, NewProfileShowsTheDefaultNameAndCancelStoresNothing) {
  Start();
  FillRepository();
  E()->m_bAddProfile = 1;
  E()->NewProfile("PROF7", "7");
  FormProfile->DisableOtherForms();
  E()->Show();
  EXPECT_EQ(E()->FrameProfileEditWireless->editProfileName->GetText(), "PROF7");
  EXPECT_EQ(Rows(E()->FrameProfileEditWireless->cboxSSID), (std::vector<std::string>{"CorvaneHome", "CorvaneOpen"}));
  EXPECT_EQ(E()->FrameProfileEditWireless->cboxSSID->GetItemIndex(), -1);
  EXPECT_FALSE(FormMain->GetEnabled());
  E()->FrameProfileEditWireless->cboxSSID->UserSetText("CorvaneHome");
  // The log is cleared so that the check below sees only calls made by Cancel.
  ClearLog();
  E()->BtnProfileCancel->Click();
  EXPECT_FALSE(E()->GetVisible());
  EXPECT_TRUE(FormMain->GetEnabled());
  EXPECT_TRUE(CallsOf("VOWL_WriteProfile").empty());
  int count = 0;
  // A null buffer is passed, so the call is used only for the profile count.
  VOWLAPI.VOWL_ReadProfileList(nullptr, &count);
  EXPECT_EQ(count, 0);
}

// The window manager's close (Alt+F4) and Escape end the editing as the editor's close image
// does: the windows it disabled are usable again.  While they are disabled the editor holds
// them (to the desktop it is their modal window).
TEST_F(ProfileEditTest, TheDesktopsCloseAndEscapeEndTheEditingAndEnableTheOtherWindows) {
  // Both ways of ending the editing run from the same state: a new profile with the other forms
  // disabled. While they are disabled the editor holds them, and afterwards it holds nothing.
  Start();
  const struct {
    const char* way;
    std::function<void()> end;
  } ways[] = {{"the desktop's close", [&] { VclInput::CloseButton(E()); }},
              {"Escape in the name field", [&] { VclInput::KeyPress(E()->FrameProfileEditWireless->editProfileName, 27); }}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    E()->m_bAddProfile = 1;
    E()->NewProfile("PROF7", "7");
    FormProfile->DisableOtherForms();
    E()->Show();
    ASSERT_FALSE(FormMain->GetEnabled());
    EXPECT_TRUE(E()->HoldsOthers());
    w.end();
    EXPECT_FALSE(E()->GetVisible());
    EXPECT_TRUE(FormMain->GetEnabled());
    EXPECT_TRUE(FormProfile->GetEnabled());
    EXPECT_FALSE(E()->HoldsOthers());
  }
}

// The scan buffer is 0x8000 bytes on generation 6 and 0x10000 on generation 7. TearDown and SetUp
// run by hand so that one test can start the editor twice with different generations.
TEST_F(ProfileEditTest, ScanBufferFollowsTheSystemGeneration) {
  Start(6);
  EXPECT_EQ(E()->m_nBssidListSize, 0x8000u);
  TearDown();
  SetUp();
  Start(7);
  EXPECT_EQ(E()->m_nBssidListSize, 0x10000u);
}

// ProfileToMembers maps the stored authentication and encryption to the editor's numbers. For
// example, WPA2-PSK with AES-MFP opens as 6 and 6. A set b8021X turns WEP into authentication 12:
// Open with WEP and 802.1X gives 12, and CCKM with WEP gives 12 instead of 10. CCKM with the other
// encryption gives 10.
TEST_F(ProfileEditTest, StoredAuthenticationAndEncryptionOpenAsTheEditorNumbersThem) {
  Start();
  struct Case {
    ULONG auth, enc;
    BOOL b8021X;
    int pageAuth, pageEnc;
  };
  const Case cases[] = {
      {Ndis802_11AuthModeOpen, Ndis802_11EncryptionDisabled, 0, 0, 0},
      {Ndis802_11AuthModeShared, Ndis802_11WEPEnabled, 0, 1, 1},
      {2, Ndis802_11WEPEnabled, 0, 0, 1},  // automatic opens as open
      {Ndis802_11AuthModeWPA, Ndis802_11Encryption2Enabled, 1, 3, 2},
      {Ndis802_11AuthModeWPAPSK, Ndis802_11Encryption3Enabled, 0, 4, 3},
      {Ndis802_11AuthModeWPANone, Ndis802_11Encryption3Enabled, 0, 7, 3},
      {Ndis802_11AuthModeWPA2, VOWL_ENCRY_TKIP_MFP, 1, 5, 5},
      {Ndis802_11AuthModeWPA2PSK, VOWL_ENCRY_AES_MFP, 0, 6, 6},
      {VOWL_AUTH_WAPIPSK, VOWL_ENCRY_SMS4, 0, 8, 4},
      {VOWL_AUTH_WAPICERT, VOWL_ENCRY_SMS4, 0, 9, 4},
      {12, Ndis802_11EncryptionDisabled, 0, 0, 0},  // unknown opens as open
      {VOWL_AUTH_CCKM, Ndis802_11WEPEnabled, 1, 12, 1},  // 802.1X with WEP wins over the mode
      {VOWL_AUTH_CCKM, Ndis802_11Encryption2Enabled, 1, 10, 2},
      {VOWL_AUTH_14, 7, 0, 11, 0},
      {Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, 1, 12, 1},
      {Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, 2, 0, 1},  // only b8021X == 1 counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "auth " << c.auth << " enc " << c.enc << " 802.1X " << c.b8021X);
    WLANPROFILE p = Stored("P", "S");
    p.enumAuthenMode = c.auth;
    p.enumEncryStatus = c.enc;
    p.b8021X = c.b8021X;
    E()->ProfileToMembers(p);
    EXPECT_EQ(E()->m_nAuthMode, c.pageAuth);
    EXPECT_EQ(E()->m_nEncryption, c.pageEnc);
  }
}

// Each editor pair is written with MembersToProfile, the editor is reset, and the pair is read
// back with ProfileToMembers for both network types. The pair must come back unchanged, so the two
// conversions must map each pair to each other.
TEST_F(ProfileEditTest, EveryChoiceOfTheEditorSurvivesStoringAndLoading) {
  Start();
  struct Choice {
    int auth, enc;
  };
  const Choice choices[] = {{0, 0}, {0, 1}, {1, 1}, {3, 2}, {4, 3}, {5, 5}, {6, 6}, {7, 3},
                            {8, 4}, {9, 4}, {10, 2}, {11, 0}, {12, 1}};
  for (const Choice& c : choices)
    for (int network : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "auth " << c.auth << " enc " << c.enc << " network " << network);
      E()->ResetEditor();
      E()->m_strSSID = "S";
      E()->m_nNetworkType = network;
      E()->m_nAuthMode = c.auth;
      E()->m_nEncryption = c.enc;
      // p is not initialised, so the checks rely on MembersToProfile writing every field that
      // ProfileToMembers reads back.
      WLANPROFILE p;
      E()->MembersToProfile(p);
      E()->ResetEditor();
      E()->ProfileToMembers(p);
      EXPECT_EQ(E()->m_nAuthMode, c.auth);
      EXPECT_EQ(E()->m_nEncryption, c.enc);
    }
  // Key formats, default key, power, preamble and power save.
  for (int v = 0; v <= 6; ++v) {
    SCOPED_TRACE(v);
    E()->ResetEditor();
    E()->m_nTxPower = v;
    E()->m_nPreamble = v % 2;
    E()->m_nPSMode = v % 2;
    E()->m_nDefaultKeyIndex = 1 + v % 4;
    for (int k = 0; k < 4; ++k) E()->m_nWepKeyType[k] = (v + k) % 2;
    E()->m_nPskKeyType = v % 2;
    WLANPROFILE p;
    E()->MembersToProfile(p);
    // An odd m_nPreamble is stored as VO_PREAMBLE_LONG and an even one as VO_PREAMBLE_AUTO.
    EXPECT_EQ(p.enumPreamType, v % 2 ? VO_PREAMBLE_LONG : VO_PREAMBLE_AUTO);
    E()->ResetEditor();
    E()->ProfileToMembers(p);
    EXPECT_EQ(E()->m_nTxPower, v);
    EXPECT_EQ(E()->m_nPreamble, v % 2);
    EXPECT_EQ(E()->m_nPSMode, v % 2);
    EXPECT_EQ(E()->m_nDefaultKeyIndex, 1 + v % 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(E()->m_nWepKeyType[k], (v + k) % 2);
    EXPECT_EQ(E()->m_nPskKeyType, v % 2);
  }
}

// Stored values are brought into range when opened. Power save 2 becomes 1 and preamble 1 becomes
// 0. With the thresholds in use, RTS 3000 becomes 2347, fragmentation 100 becomes 256 and RTS -5
// becomes 0. With the thresholds not in use, the stored 500 is ignored and they open as 2347 and
// 2346.
TEST_F(ProfileEditTest, StoredValuesOutsideTheirRangesOpenWithinThem) {
  Start();
  WLANPROFILE p = Stored("P", "S");
  p.enumPSMode = 2;
  p.enumPreamType = 1;
  p.bUseRTSThre = 1;
  p.lRtsThre = 3000;
  p.bUseFragThre = 1;
  p.lFragThre = 100;
  E()->ProfileToMembers(p);
  EXPECT_EQ(E()->m_nPSMode, 1);
  EXPECT_EQ(E()->m_nPreamble, 0);
  EXPECT_EQ(E()->m_nRtsThreshold, 2347);
  EXPECT_EQ(E()->m_nFragThreshold, 256);
  p.bUseRTSThre = p.bUseFragThre = 0;
  p.lRtsThre = p.lFragThre = 500;
  E()->ProfileToMembers(p);
  EXPECT_EQ(E()->m_nRtsThreshold, 2347);
  EXPECT_EQ(E()->m_nFragThreshold, 2346);
  p.bUseRTSThre = 1;
  p.lRtsThre = -5;
  E()->ProfileToMembers(p);
  EXPECT_EQ(E()->m_nRtsThreshold, 0);
}

// Each text field is filled with no terminator and each length is set too large. Reading stops at
// the field sizes: 32 for the SSID, 64 for the WEP and PSK keys, 128 for the identity and
// password, and 256 for the PAC path. Both certificate lengths, 100000 and 153, are capped at 152.
// The user ID length 255 is kept.
TEST_F(ProfileEditTest, FieldsOfAStoredRecordAreReadWithinTheirSizes) {
  Start();
  WLANPROFILE p = Stored("P", "S");
  // Every text field full, without a terminator.
  memset(p.SSID.Ssid, 'S', sizeof(p.SSID.Ssid));
  p.SSID.SsidLength = 400;
  memset(p.WEPKey1, 'k', sizeof(p.WEPKey1));
  memset(p.WEPKey2, 'k', sizeof(p.WEPKey2));
  memset(p.chPskKey, 'p', sizeof(p.chPskKey));
  p.nPskKeyLen = 9999;
  memset(p.chID, 'i', sizeof(p.chID));
  memset(p.chPassword, 'w', sizeof(p.chPassword));
  memset(p.chPACfilepath, 'f', sizeof(p.chPACfilepath));
  p.CA_cert.BlobLength = 100000;
  p.user_cert.BlobLength = 153;
  p.nUserIDLen = 255;
  memset(p.chUserID, 'u', sizeof(p.chUserID));
  E()->ProfileToMembers(p);
  EXPECT_EQ(E()->m_strSSID, std::string(32, 'S'));
  EXPECT_EQ(E()->m_strWepKey[0], std::string(64, 'k'));
  EXPECT_EQ(E()->m_strWepKey[1].size(), 64u);
  EXPECT_EQ(E()->m_strPskKey, std::string(64, 'p'));
  EXPECT_EQ(E()->m_strIdentity.size(), 128u);
  EXPECT_EQ(E()->m_strPassword.size(), 128u);
  EXPECT_EQ(E()->m_strPACFilePath.size(), 256u);
  EXPECT_EQ(E()->m_caCert.BlobLength, 152u);
  EXPECT_EQ(E()->m_userCert.BlobLength, 152u);
  EXPECT_EQ(E()->m_nUserIdentityLen, 255);
  // A pre-shared key shorter than its field ends at its length.
  memcpy(p.chPskKey, "passphrase", 10);
  p.nPskKeyLen = 10;
  E()->ProfileToMembers(p);
  EXPECT_EQ(E()->m_strPskKey, "passphrase");
}

// Editing reads profile ID 42 as the text "42", and frequency 2437000 as channel "6". The pages
// then show WPA2-PSK with AES, the PSK text, TX power row 3 and an unchecked cache box, and
// m_bCacheUserInfoSel is 0.
TEST_F(ProfileEditTest, EditingAProfileLoadsItIntoThePages) {
  Start(12);
  FillRepository();
  WLANPROFILE p = Stored("Away", "CorvaneAway");
  p.enumAuthenMode = Ndis802_11AuthModeWPA2PSK;
  p.enumEncryStatus = Ndis802_11Encryption3Enabled;
  memcpy(p.chPskKey, "away-pass", 9);
  p.nPskKeyLen = 9;
  p.nPskKeyType = 1;
  p.lTxPower = 3;
  p.bCacheUserInfo = 0;
  p.nProfileID = 42;
  p.lFreq = 2437000;
  Store(p);
  E()->ResetEditor();
  E()->m_strProfileName = E()->m_strOldProfileName = "Away";
  E()->m_bEditProfile = 1;
  E()->LoadStoredProfile();
  E()->LoadProfileIntoPages();
  EXPECT_EQ(E()->m_strProfileID, "42");
  EXPECT_EQ(E()->m_strChannel, "6");
  // The SSID is not in the scan list: it is appended and selected.
  TComboBox* ssid = E()->FrameProfileEditWireless->cboxSSID;
  ASSERT_GE(ssid->GetItemIndex(), 0);
  EXPECT_EQ(ssid->GetItems()->Get(ssid->GetItemIndex()), "CorvaneAway");
  // The scan list held two names, and the stored SSID adds a third.
  EXPECT_EQ(Rows(ssid).size(), 3u);
  EXPECT_EQ(SelectedValue(E()->FrameProfileEditSecurity->cboxAuthentication, -1), AUTH_PAGE_WPA2PSK);
  EXPECT_EQ(SelectedValue(E()->FrameProfileEditSecurity->cboxEncryption, -1), ENCRY_PAGE_AES);
  EXPECT_EQ(E()->FrameProfileEditKey->editPSKey->GetText(), "away-pass");
  EXPECT_EQ(E()->FrameProfileEditAdvanced->cboxTxPower->GetItemIndex(), 3);
  EXPECT_FALSE(E()->FrameProfileEdit8021X->chBoxCacheUserInfo->GetChecked());
  EXPECT_EQ(E()->m_bCacheUserInfoSel, 0);
}

// The scanned security type, the secured flag, the cipher text and the generation decide the
// editor's pair. For example, type 4 gives WPA on generation 5 and WPA2 on generation 6. The
// cipher text "TKIP+AES" picks AES. An unsecured network gives open with no encryption. In every
// case the profile ID becomes "1" and the cache selection becomes 1.
TEST_F(ProfileEditTest, AScannedNetworkBecomesTheEditorsSecurity) {
  struct Case {
    int os, securityType, secured;
    const char* cipher;
    int auth, enc;
  };
  const Case cases[] = {
      {5, 4, 1, "AES", AUTH_PAGE_WPA, ENCRY_PAGE_AES},      {6, 4, 1, "AES", AUTH_PAGE_WPA2, ENCRY_PAGE_AES},
      {5, 5, 1, "TKIP", AUTH_PAGE_WPAPSK, ENCRY_PAGE_TKIP}, {12, 5, 1, "TKIP+AES", AUTH_PAGE_WPA2PSK, ENCRY_PAGE_AES},
      {12, 0, 1, "AES", AUTH_PAGE_OPEN, ENCRY_PAGE_WEP},    {12, 6, 1, "SMS4", AUTH_PAGE_WAPIPSK, ENCRY_PAGE_SMS4},
      {12, 8, 1, "WEP", AUTH_PAGE_CCKM, ENCRY_PAGE_WEP},    {12, 9, 1, "AES", AUTH_PAGE_OPEN, ENCRY_PAGE_WEP},
      {12, 2, 0, "AES", AUTH_PAGE_OPEN, ENCRY_PAGE_NONE},
  };
  Start(12);
  // The cipher texts of the language file.
  FormResource->UI_Str.STR_AES = "AES";
  FormResource->UI_Str.STR_TKIP = "TKIP";
  FormResource->UI_Str.STR_SMS4 = "SMS4";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "os " << c.os << " type " << c.securityType << " " << c.cipher);
    sim.SetOSCode(c.os);
    E()->NewProfileFromScan(nullptr, "P", "0", c.securityType, c.secured, c.cipher);
    EXPECT_EQ(E()->m_nAuthMode, c.auth);
    EXPECT_EQ(E()->m_nEncryption, c.enc);
    EXPECT_EQ(E()->m_strProfileID, "1");
    EXPECT_EQ(E()->m_bCacheUserInfoSel, 1);
  }
}

// The second entry of the scan walk gives the SSID, network type 1 and channel "11", and its SSID
// row is selected. The same entry passed with a length of 40 is not read, which leaves the SSID
// empty.
TEST_F(ProfileEditTest, AScannedEntryGivesSsidNetworkTypeAndChannel) {
  Start(12);
  FillRepository();
  VoBssidListWalk walk(VOWLAPI.pRepositBssidList, VOWLAPI.nRepositBssidListSize);
  ASSERT_TRUE(walk.Next());
  ASSERT_TRUE(walk.Next());  // CorvaneHome on channel 11
  E()->m_bAddProfile = 1;
  E()->NewProfileFromScan(walk.Entry(), "P", "5", 5, 1, "AES", walk.Length());
  EXPECT_EQ(E()->m_strSSID, "CorvaneHome");
  EXPECT_EQ(E()->m_nNetworkType, 1);
  EXPECT_EQ(E()->m_strChannel, "11");
  TComboBox* ssid = E()->FrameProfileEditWireless->cboxSSID;
  ASSERT_GE(ssid->GetItemIndex(), 0);
  EXPECT_EQ(ssid->GetItems()->Get(ssid->GetItemIndex()), "CorvaneHome");
  // An entry shorter than its fixed fields is not read.
  E()->NewProfileFromScan(walk.Entry(), "P", "5", 5, 1, "AES", 40);
  EXPECT_EQ(E()->m_strSSID, "");
}

// On generation 10 and later, the bits set the machine and post-logon boxes. On older generations
// the credential source selects a radio: 1 the profile, 2 prompting and 3 the logon. Persistence
// follows bit 3, or the bPersistentConnect setting once SSO is on. In the last case SSO is off and
// persistence stays unchecked, but the profile radio is still checked.
TEST_F(ProfileEditTest, StoredSingleSignOnBitsSetTheSingleSignOnPage) {
  Start(12);
  TFrameProfileEditSSO* page = E()->FrameProfileEditSSO;
  struct Case {
    int os, persistent;
    ULONG bits;
    bool sso, persist, machine, post, winlogon, profile, prompt;
  };
  // bit 0 SSO, 1 machine, 2 post-logon, 3 persistent, 4-5 credential source.
  const Case cases[] = {
      {12, 0, 0x1 | 0x2 | 0x4, true, false, true, true, false, false, false},
      {12, 0, 0x1, true, false, false, false, false, false, false},
      {6, 0, 0x1 | 0x8 | (1u << 4), true, true, false, false, false, true, false},
      {6, 0, 0x1 | (2u << 4), true, false, false, false, false, false, true},
      {6, 0, 0x1 | (3u << 4), true, false, false, false, true, false, false},
      {12, 1, 0x1, true, true, true, false, false, false, false},
      {6, 1, 0x0, false, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "os " << c.os << " persistent " << c.persistent << " bits " << c.bits);
    sim.SetOSCode(c.os);
    VOWLAPI.bPersistentConnect = c.persistent;
    E()->NewProfile("P", "1");  // every box back to its new-profile state
    // The three radios are unchecked so that the checks see only what LoadSsoControls sets.
    page->rBtnUseIDPWDinWinlogon->SetChecked(false);
    page->rBtnUseIDPWDinProfile->SetChecked(false);
    page->rBtnPromptIDPWD->SetChecked(false);
    PROF_SSO sso;
    sso.word = c.bits;
    E()->LoadSsoControls(sso);
    EXPECT_EQ(page->chBoxEnableSSO->GetChecked(), c.sso);
    EXPECT_EQ(page->chBoxEnablePersistentConnection->GetChecked(), c.persist);
    // Post-logon is checked only without the persistent setting. With the persistent setting on,
    // the table expects post-logon unchecked even though bit 2 is not set.
    if (c.os >= 10) {
      EXPECT_EQ(page->chBoxAllowMachineAuth->GetChecked(), c.machine);
      if (!c.persistent) { EXPECT_EQ(page->rBtnPostLogon->GetChecked(), c.post); }
    } else {
      EXPECT_EQ(page->rBtnUseIDPWDinWinlogon->GetChecked(), c.winlogon);
      EXPECT_EQ(page->rBtnUseIDPWDinProfile->GetChecked(), c.profile);
      EXPECT_EQ(page->rBtnPromptIDPWD->GetChecked(), c.prompt);
    }
  }
}

TEST_F(ProfileEditTest, WpsAccessPointRowsPointAtTheirEntriesWhileTheTableGrows) {
  Start(12, 4,
        "[Network2]\nSSID=WpsTwo\nBSSID=00:1C:F0:10:00:12\nChannel=3\nSignal=-50\nSecurity=WPA2PSK\nCipher=AES\n"
        "Key=wps-two-key\nWPS=1\n"
        "[Network3]\nSSID=WpsThree\nBSSID=00:1C:F0:10:00:13\nChannel=9\nSignal=-52\nSecurity=WPA2PSK\nCipher=AES\n"
        "Key=wps-three-key\nWPS=1\n");
  FillRepository();
  // With the scenario's two WPS networks added, UpdateWPSAPList returns 1 and fills three rows.
  // Each row's object points at an entry whose SSID matches the row text.
  ASSERT_EQ(E()->UpdateWPSAPList(), 1);
  TComboBox* list = E()->FrameProfileEditWPS->cboxSSID;
  ASSERT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_EQ(E()->m_nWpsApCount, 3);
  for (int i = 0; i < 3; ++i) {
    // The row objects are read back as entry pointers, so these checks also confirm that no row
    // points past the entries the table holds.
    const auto* entry = reinterpret_cast<const _SITE_WPS_INFO_EX*>(list->GetItems()->GetObject(i));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_strSSID, list->GetItems()->Get(i));
  }
  // A reset empties the entries the rows point at; it does not free them.
  E()->ResetEditor();
  const auto* first = reinterpret_cast<const _SITE_WPS_INFO_EX*>(list->GetItems()->GetObject(0));
  EXPECT_EQ(first->m_strSSID, "");
  EXPECT_EQ(E()->m_pWPSApList, nullptr);

  // Without its list buffer (it could not be made) the editor lists none and goes on.
  VoScanBufferFree(E()->m_pBssidList, E()->m_nBssidListSize);
  E()->m_pBssidList = nullptr;
  EXPECT_EQ(E()->UpdateWPSAPList(), 0);
}

// The key page stores all four key edits, so each opening must fill all four: a key edit left
// with an earlier profile's text (or emptied by an Add) would replace or drop a stored key.
TEST_F(ProfileEditTest, EditingAWepProfileKeepsEveryKeyWhateverWasOpenedBefore) {
  Start(6);
  // wep builds an open WEP profile named after its SSID, with keys 1 and 2 and the given default
  // key.
  auto wep = [](const char* name, const char* k1, const char* k2, ULONG defaultKey) {
    WLANPROFILE p = Stored(name, name);
    p.enumAuthenMode = Ndis802_11AuthModeOpen;
    p.enumEncryStatus = Ndis802_11WEPEnabled;
    strncpy(p.WEPKey1, k1, sizeof(p.WEPKey1) - 1);
    strncpy(p.WEPKey2, k2, sizeof(p.WEPKey2) - 1);
    p.wepDefaultKey = defaultKey;
    return p;
  };
  Store(wep("Multi", "1A2B3C4D5E", "2222222222", 2));
  Store(wep("Other", "AAAAAAAAAA", "", 1));
  auto edit = [this](const char* name) {
    E()->ResetEditor();
    E()->m_strProfileName = E()->m_strOldProfileName = name;
    E()->m_bEditProfile = 1;
    E()->LoadStoredProfile();
    E()->LoadProfileIntoPages();
  };
  // One earlier opening empties the edits through an Add, and the other leaves the "Other"
  // profile's key 1 in them.
  const std::function<void()> before[] = {
      [&] { E()->NewProfile("PROF1", "1"); },  // Add, then Cancel
      [&] { edit("Other"); },                  // another profile's key 1 in the edit
  };
  for (const auto& earlier : before) {
    earlier();
    edit("Multi");
    TFrameProfileEditKey* page = E()->FrameProfileEditKey;
    // OnEnterPage shows the WEP edits only when m_nEncryption selects WEP.
    E()->m_nEncryption = ENCRY_PAGE_WEP;
    page->OnEnterPage();
    EXPECT_EQ(page->WepKeyEdit(1)->GetText(), "1A2B3C4D5E");
    EXPECT_EQ(page->WepKeyEdit(2)->GetText(), "2222222222");
    // Neither profile stores key 3, so any text here would be left over from an earlier opening.
    EXPECT_EQ(page->WepKeyEdit(3)->GetText(), "");
    EXPECT_TRUE(page->StoreKeyPage());
    EXPECT_EQ(E()->m_strWepKey[0], "1A2B3C4D5E");
    EXPECT_EQ(E()->m_strWepKey[1], "2222222222");
    // The stored default key 2 must survive the store, not fall back to key 1 from the earlier
    // opening.
    EXPECT_EQ(E()->m_nDefaultKeyIndex, 2);
  }
}
