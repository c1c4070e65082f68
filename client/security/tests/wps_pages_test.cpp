// The WPS pages of the profile editor and the runs they start, on the virtual clock against
// the simulated library: the method and PIN pages lead to the connect page by the chosen
// method; typed PINs are checked on Next; a registrar run hands the access point a generated
// network that it adopts and the client joins; the registrar profile page offers what the
// WPS version allows; two received credentials become two profiles; WEP credentials are
// refused on WPS 2.0; the external registrar hands a stored profile to a station.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "WpsEngine.h"
#include "profiles_fixture.h"
#include "winapi_ext.h"

namespace {

const char* const kWpsNetworks =
    "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
    "[Network1]\nSSID=CorvaneHome\nBSSID=00:1C:F0:10:00:03\nChannel=11\nSignal=-41\nSecurity=WPA2PSK\n"
    "Cipher=AES\nKey=corvane-home\nWPS=1\nWpsPin=12345670\nWpsPinPolicy=match\n";

std::vector<int> Values(TComboBox* c) {
  std::vector<int> out;
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) {
    int32_t v = -1;
    ComboItemData(c, i, &v);
    out.push_back(v);
  }
  return out;
}

std::vector<std::string> Rows(TComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) out.push_back(c->GetItems()->Get(i));
  return out;
}

std::string Ssid(const NDIS_802_11_SSID& s) {
  return std::string(reinterpret_cast<const char*>(s.Ssid), std::min<ULONG>(s.SsidLength, 32));
}

class WpsPagesTest : public ProfilesTest {
 protected:
  void StartWps(const std::string& extra = "") {
    StartProfiles(12, std::string(kWpsNetworks) + extra);
    // Every text is its key, so that messages and status texts name their key.
    for (int i = 0; i < CUISTR::Count; ++i) FormResource->UI_Str.Text(i) = CUISTR::KeyName(i);
    FormResource->UI_Str.STR_PROF = "PROF";
    FormResource->UI_Str.STR_PROF_DEFAULT = "PROF1";
    ULONG size = VOWLAPI.nRepositBssidListSize;
    ASSERT_EQ(VOWLAPI.VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(VOWLAPI.pRepositBssidList),
                                           &size),
              VOWL_ERROR_SUCCESS);
  }
  TFormProfileEdit* E() { return FormProfileEdit; }
  void OpenWps() {
    FormProfile->BtnProfileWPSClick(nullptr);
    ASSERT_TRUE(E()->GetVisible());
    ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditWPS);
  }
  void Next() { E()->BtnProfileNextClick(nullptr); }
  void Back() { E()->BtnProfileBackClick(nullptr); }
  // What the last step led to: its message, else the shown page.
  std::string Outcome(size_t messagesBefore) {
    if (messages_.size() > messagesBefore) return messages_.back();
    return E()->GetVisible() && E()->pCurFrame ? std::string(E()->pCurFrame->GetName()) : "closed";
  }
  // Runs the virtual clock in 100 ms steps (the timers and the library's thread with it).
  bool RunUntil(const std::function<bool()>& cond, int ms) {
    for (int t = 0; t < ms && !cond(); t += 100) {
      VoClock_Advance(100);
      Pump();
    }
    return cond();
  }
  bool RunToTheEnd() {
    return RunUntil([this] { return !E()->GetVisible(); }, 30000);
  }
  std::string Status() { return E()->FrameProfileEditWPSConnect->lblWPSStatus->GetText(); }
  // A PIN run as registrar, on the PIN page with the role chosen.
  void ToRegistrarPin() {
    OpenWps();
    E()->FrameProfileEditWPS->rBtnPIN->SetChecked(true);
    Next();
    ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSPin);
    TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
    pin->cBoxConfigMode->SetItemIndex(1);
    pin->cBoxConfigModeChange(nullptr);
  }
  std::vector<WLANPROFILE> Stored() {
    int n = 0;
    VOWLAPI.VOWL_ReadProfileList(nullptr, &n);
    std::vector<WLANPROFILE> list(static_cast<size_t>(n));
    if (n > 0) VOWLAPI.VOWL_ReadProfileList(list.data(), &n);
    return list;
  }
  const WLANPROFILE* StoredWith(const std::vector<WLANPROFILE>& list, const std::string& ssid) {
    for (const WLANPROFILE& p : list)
      if (Ssid(p.SSID) == ssid) return &p;
    return nullptr;
  }
};

TEST_F(WpsPagesTest, MethodAndPinPagesLeadToTheConnectPageByTheChosenMethod) {
  StartWps();
  OpenWps();
  TFrameProfileEditWPS* m = E()->FrameProfileEditWPS;
  TFrameProfileEditWPSConnect* c = E()->FrameProfileEditWPSConnect;
  EXPECT_EQ(Rows(m->cboxSSID), std::vector<std::string>{"CorvaneHome"});
  EXPECT_EQ(m->lblWPSVersion->GetText(), "2.0");
  EXPECT_TRUE(m->rBtnPBC->GetChecked());
  EXPECT_FALSE(m->cboxSSID->GetEnabled());
  EXPECT_EQ(m->cboxSSID->GetItemIndex(), -1);
  EXPECT_FALSE(m->chBoxAuto->GetEnabled());

  Next();  // push button: straight to the connect page
  EXPECT_EQ(E()->pCurFrame, c);
  EXPECT_TRUE(c->BtnPBC->GetVisible());
  EXPECT_FALSE(c->BtnPIN->GetVisible());
  EXPECT_FALSE(E()->BtnProfileNext->GetEnabled());
  EXPECT_TRUE(E()->BtnProfileBack->GetEnabled());
  Back();
  EXPECT_EQ(E()->pCurFrame, m);
  EXPECT_TRUE(E()->BtnProfileNext->GetEnabled());
  EXPECT_FALSE(E()->BtnProfileBack->GetEnabled());

  m->rBtnPIN->SetChecked(true);
  EXPECT_EQ(E()->m_nWPSMode, 1);
  EXPECT_TRUE(m->cboxSSID->GetEnabled());
  EXPECT_EQ(m->cboxSSID->GetItemIndex(), 0);
  EXPECT_TRUE(m->chBoxAuto->GetEnabled());
  m->chBoxAuto->SetChecked(true);  // auto-select: the run chooses the access point
  EXPECT_EQ(E()->m_bAutoSelect, 1);
  EXPECT_FALSE(m->cboxSSID->GetEnabled());
  Next();
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSPin);
  EXPECT_EQ(E()->m_nCurSelItem, -1);
  Back();
  m->chBoxAuto->SetChecked(false);
  EXPECT_EQ(m->cboxSSID->GetItemIndex(), 0);
  m->chBoxProbeIE->SetChecked(false);
  EXPECT_EQ(E()->m_bProbeIE, 0);
  EXPECT_EQ(E()->m_bAssociateIE, 1);

  Next();  // the PIN page as enrollee: the generated PIN, read-only
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  EXPECT_EQ(E()->m_nCurSelItem, 0);
  EXPECT_TRUE(pin->editPinCode->GetReadOnly());
  const std::string shown = pin->editPinCode->GetText();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(std::stoul(shown), E()->m_nPinCode);
  EXPECT_EQ(E()->m_nPinCode % 10, WpsPinChecksum(E()->m_nPinCode / 10));
  EXPECT_TRUE(pin->BtnRenew4->GetVisible());
  ClearLog();
  pin->BtnRenewClick4(nullptr);
  EXPECT_EQ(pin->editPinCode->GetText().size(), 4u);
  EXPECT_FALSE(CallsOf("VOWL_WriteWPSProfile").empty());  // the records follow at once
  Next();
  EXPECT_EQ(E()->pCurFrame, c);
  EXPECT_TRUE(c->BtnPIN->GetVisible());
  EXPECT_FALSE(c->BtnPBC->GetVisible());
  Back();
  EXPECT_EQ(E()->pCurFrame, pin);
}

TEST_F(WpsPagesTest, TypedPinsAreCheckedOnNextByLengthAndChecksum) {
  StartWps();
  ToRegistrarPin();
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  EXPECT_FALSE(pin->editPinCode->GetReadOnly());
  struct Case {
    int version;
    const char* typed;
    const char* outcome;
    uint32_t pin;
  };
  const Case cases[] = {
      {0x20, "12345670", "FrameProfileEditWPSConnect", 12345670},
      {0x10, "12345670", "FrameProfileEditWPSConnect", 12345670},
      {0x20, "01234565", "FrameProfileEditWPSConnect", 1234565},
      {0x20, "0042", "FrameProfileEditWPSConnect", 42},
      {0x10, "0042", "STR_INVALID_PIN", 0},
      {0x20, "", "STR_INVALID_PIN", 0},
      {0x20, "123456", "STR_INVALID_PIN", 0},
      {0x20, "1234567a", "STR_INVALID_PIN", 0},
      {0x20, "12345678", "STR_ERROR_PIN", 0},
  };
  for (const Case& k : cases) {
    E()->m_nWPSVersion = k.version;
    pin->editPinCode->SetText(k.typed);
    const size_t before = messages_.size();
    Next();
    EXPECT_EQ(Outcome(before), k.outcome) << k.typed << " on " << std::hex << k.version;
    if (E()->pCurFrame == E()->FrameProfileEditWPSConnect) {
      EXPECT_EQ(E()->m_nPinCode, k.pin) << k.typed;
      Back();
    }
    ASSERT_EQ(E()->pCurFrame, pin);
  }
}

// A registrar session leaves both renewals off; the next session as enrollee offers both.
TEST_F(WpsPagesTest, EnrolleeOffersBothRenewalsAfterARegistrarSession) {
  StartWps();
  ToRegistrarPin();
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  EXPECT_FALSE(pin->BtnRenew->GetEnabled());
  EXPECT_FALSE(pin->BtnRenew4->GetEnabled());
  E()->SysBtnCloseClick(nullptr);
  OpenWps();
  E()->FrameProfileEditWPS->rBtnPIN->SetChecked(true);
  Next();
  ASSERT_EQ(E()->pCurFrame, pin);
  ASSERT_EQ(E()->m_nConfigMode, 0);
  ASSERT_GE(E()->m_nWPSVersion, 0x20);
  EXPECT_TRUE(pin->BtnRenew->GetEnabled());
  EXPECT_TRUE(pin->BtnRenew4->GetVisible());
  EXPECT_TRUE(pin->BtnRenew4->GetEnabled());
  pin->BtnRenew4->Click();
  EXPECT_EQ(pin->editPinCode->GetText().size(), 4u);
}

TEST_F(WpsPagesTest, RegistrarRunConfiguresTheAccessPointWithAGeneratedNetworkThatTheClientJoins) {
  StartWps();
  ToRegistrarPin();
  const WPS_CREDENTIAL c = E()->m_profileWps.Profile[0];
  EXPECT_EQ(Ssid(c.SSID), "ExRegNW307200");  // the adapter is 00:0C:43:30:72:00
  EXPECT_EQ(c.AuthType, 0x20u);
  EXPECT_EQ(c.EncrType, 0x08u);
  ASSERT_EQ(c.KeyLength, 64u);
  const std::string key(reinterpret_cast<const char*>(c.Key), 64);
  for (char ch : key) EXPECT_TRUE(isxdigit(static_cast<unsigned char>(ch)) && !islower(ch)) << key;
  E()->FrameProfileEditWPSPin->editPinCode->SetText("12345670");  // the access point's own PIN
  Next();
  E()->FrameProfileEditWPSConnect->BtnPINClick(nullptr);
  ASSERT_TRUE(RunToTheEnd()) << Status();
  const std::vector<WLANPROFILE> stored = Stored();
  const WLANPROFILE* p = StoredWith(stored, "ExRegNW307200");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->enumAuthenMode, static_cast<ULONG>(Ndis802_11AuthModeWPA2PSK));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->chPskKey), p->nPskKeyLen), key);
  EXPECT_EQ(ActiveName(), p->strProfileName);
  // The access point now runs the generated network: the client gets a link to it.
  EXPECT_TRUE(RunUntil([this] { return LinkSsid() == "ExRegNW307200"; }, 15000));

  // Each generation draws a new key.
  E()->FrameProfileEditWPSPin->GenerateRegistrarProfile();
  const WPS_CREDENTIAL again = E()->m_profileWps.Profile[0];
  EXPECT_EQ(Ssid(again.SSID), "ExRegNW307200");
  EXPECT_NE(std::string(reinterpret_cast<const char*>(again.Key), 64), key);
}

TEST_F(WpsPagesTest, RegistrarProfilePageOffersWhatTheWpsVersionAllows) {
  StartWps();
  ToRegistrarPin();
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  TFrameProfileEditWPSProfile* reg = E()->FrameProfileEditWPSProfile;
  pin->editPinCode->SetText("12345670");
  pin->BtnSetWPSProfileClick(nullptr);
  ASSERT_EQ(E()->pCurFrame, reg);
  EXPECT_EQ(reg->editSSID->GetText(), "ExRegNW307200");
  EXPECT_EQ(reg->lblBSSID->GetText(), "00-1C-F0-10-00-03");
  EXPECT_EQ(Values(reg->cboxAuthentication), (std::vector<int>{0x01, 0x20, 0x22}));
  EXPECT_EQ(SelectedValue(reg->cboxAuthentication, 0), 0x20);
  EXPECT_EQ(Values(reg->cboxEncryption), (std::vector<int>{0x08, 0x0C}));
  SelectValue(reg->cboxAuthentication, 0x01);
  reg->cboxAuthenticationChange(nullptr);
  EXPECT_EQ(Values(reg->cboxEncryption), std::vector<int>{0x01});
  Back();
  EXPECT_EQ(E()->pCurFrame, pin);

  E()->m_nWPSVersion = 0x10;  // WPS 1.0 offers WPA-PSK, TKIP and WEP too
  pin->BtnSetWPSProfileClick(nullptr);
  EXPECT_EQ(Values(reg->cboxAuthentication), (std::vector<int>{0x01, 0x02, 0x20}));
  EXPECT_EQ(SelectedValue(reg->cboxAuthentication, 0), 0x01);  // the choice made before stays
  EXPECT_EQ(Values(reg->cboxEncryption), (std::vector<int>{0x01, 0x02}));
  SelectValue(reg->cboxAuthentication, 0x20);
  reg->cboxAuthenticationChange(nullptr);
  EXPECT_EQ(Values(reg->cboxEncryption), (std::vector<int>{0x04, 0x08}));

  // WPA2-PSK goes on to the Key page with the generated key, then to the connect page.
  reg->editSSID->SetText("Attic");
  const std::string key(reinterpret_cast<const char*>(E()->m_profileWps.Profile[0].Key), 64);
  Next();
  ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditKey);
  EXPECT_EQ(E()->FrameProfileEditKey->editPSKey->GetText(), key);
  E()->FrameProfileEditKey->editPSKey->SetText("attic-key-1");
  Next();
  ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSConnect);
  const WPS_CREDENTIAL& c = E()->m_profileWps.Profile[0];
  EXPECT_EQ(Ssid(c.SSID), "Attic");
  EXPECT_EQ(c.AuthType, 0x20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.Key), c.KeyLength), "attic-key-1");

  // Open without encryption: a warning, then the connect page.
  Back();
  ASSERT_EQ(E()->pCurFrame, pin);
  pin->BtnSetWPSProfileClick(nullptr);
  ASSERT_EQ(E()->pCurFrame, reg);
  SelectValue(reg->cboxAuthentication, 0x01);
  reg->cboxAuthenticationChange(nullptr);
  const size_t before = messages_.size();
  Next();
  EXPECT_EQ(Outcome(before), "STR_WPS_REGISTRAR_OPENNONE");
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSConnect);
}

TEST_F(WpsPagesTest, TwoReceivedCredentialsBecomeTwoProfilesAndTheSecondIsCurrent) {
  StartWps("WpsButton=1\nWpsCredential=CorvaneHome,20,8,1,corvane-home\n"
           "WpsCredential=CorvaneGuest,22,C,1,guest-key-1\n");
  OpenWps();
  Next();
  E()->FrameProfileEditWPSConnect->BtnPBCClick(nullptr);
  ASSERT_TRUE(RunToTheEnd()) << Status();
  const std::vector<WLANPROFILE> stored = Stored();
  const WLANPROFILE* home = StoredWith(stored, "CorvaneHome");
  const WLANPROFILE* guest = StoredWith(stored, "CorvaneGuest");
  ASSERT_NE(home, nullptr);
  ASSERT_NE(guest, nullptr);
  EXPECT_STREQ(home->strProfileName, "PROF1");
  EXPECT_STREQ(guest->strProfileName, "PROF2");
  EXPECT_EQ(guest->enumAuthenMode, static_cast<ULONG>(Ndis802_11AuthModeWPA2PSK));  // WPA/WPA2-PSK saved as WPA2
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(guest->chPskKey), guest->nPskKeyLen), "guest-key-1");
  EXPECT_EQ(ActiveName(), "PROF2");
}

// A credential the store refuses (its file cannot be read now, as a passing disk failure
// makes it): the user is told, nothing is stored, and the run ends with the link back on the
// active profile, as every other ending.
TEST_F(WpsPagesTest, CredentialTheStoreRefusesEndsWithTheOldLink) {
  StartWps("WpsButton=1\n");
  Store(MakeProfile("Open"));  // the network CorvaneOpen
  FormProfile->RefreshProfileList();
  FormProfile->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
  FormProfile->BtnProfileActivateClick(nullptr);
  ASSERT_TRUE(RunUntil([this] { return LinkSsid() == "CorvaneOpen"; }, 15000));
  // The library's own box says the file cannot be read now.
  std::vector<std::string> told;
  VclTest::OnMessageBox([&](const String& text, const String&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  // The client's box waits until the run has ended: its flag cleared, the editor closed.
  std::vector<bool> runOver;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    messages_.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    BOOL wps = TRUE;
    VOWLAPI.VOWL_ReadWPSFlag(&wps);
    runOver.push_back(!wps && !E()->GetVisible());
    f->SetModalResult(mrOk);
  });
  const std::string state = std::string(getenv("VOSIM_STATE_DIR")) + "/vowlapi.state";
  VoStore_FailReadsForTests(state.c_str(), EIO);
  ASSERT_EQ(Export<int (*)(void)>("SIM_ReloadState")(), 0);
  OpenWps();
  Next();
  E()->FrameProfileEditWPSConnect->BtnPBCClick(nullptr);
  const bool ended = RunToTheEnd();
  BOOL flag = TRUE;
  VOWLAPI.VOWL_ReadWPSFlag(&flag);
  const bool back = RunUntil([this] { return LinkSsid() == "CorvaneOpen"; }, 15000);
  VoStore_FailReadsForTests(nullptr, 0);
  // The list is given again once the file reads: nothing was stored meanwhile.
  const std::vector<WLANPROFILE> stored = Stored();
  ASSERT_TRUE(ended) << Status();
  EXPECT_FALSE(messages_.empty() && told.empty()) << "the refusal is told";
  for (bool over : runOver) EXPECT_TRUE(over) << "a box waited with the run holding the link";
  EXPECT_EQ(stored.size(), 1u);
  EXPECT_EQ(ActiveName(), "Open");
  EXPECT_EQ(flag, FALSE);
  EXPECT_TRUE(back) << "linked to \"" << LinkSsid() << "\"";
  EXPECT_EQ(Stored().size(), 1u) << "nothing stored once the file reads again";
}

TEST_F(WpsPagesTest, WepCredentialsAreRefusedOnWps2AndNothingIsStored) {
  StartWps("[Network2]\nSSID=OldCellar\nBSSID=00:1C:F0:10:00:07\nChannel=6\nSignal=-50\nSecurity=WEP\nKey=abcde\n"
           "WPS=1\nWpsPinPolicy=any\nWpsCredential=OldCellar,1,2,1,abcde\n");
  struct Case {
    int securityAll;
    const char* message;
  };
  // At each box: the run had ended (its flag cleared, the editor closed), so it held nothing
  // while the box waited for its OK.
  std::vector<bool> ended;
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    messages_.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    BOOL flag = TRUE;
    VOWLAPI.VOWL_ReadWPSFlag(&flag);
    ended.push_back(!flag && !E()->GetVisible());
    f->SetModalResult(mrOk);
  });
  // Without the setting WPS 2.0 drops the credential; with it the WEP check refuses it.
  for (const Case& k : {Case{0, "STR_WPS2_SECURITY_NOT_ACCEPT"}, Case{1, "STR_WPS_WEP_NOT_ACCEPT"}}) {
    VOWLAPI.bWPS2SecurityAll = k.securityAll;
    const size_t profiles = Stored().size();
    OpenWps();
    TFrameProfileEditWPS* m = E()->FrameProfileEditWPS;
    m->rBtnPIN->SetChecked(true);
    const std::vector<std::string> rows = Rows(m->cboxSSID);
    m->cboxSSID->SetItemIndex(static_cast<int>(std::find(rows.begin(), rows.end(), "OldCellar") - rows.begin()));
    m->cboxSSIDChange(nullptr);
    Next();
    Next();
    ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSConnect);
    const size_t before = messages_.size();
    E()->FrameProfileEditWPSConnect->BtnPINClick(nullptr);
    ASSERT_TRUE(RunToTheEnd()) << Status();
    EXPECT_EQ(Outcome(before), k.message);
    ASSERT_FALSE(ended.empty());
    EXPECT_TRUE(ended.back()) << "the box waited with the run holding the link";
    EXPECT_EQ(Stored().size(), profiles);
  }
  VOWLAPI.bWPS2SecurityAll = 0;
}

TEST_F(WpsPagesTest, ExternalRegistrarHandsAStoredProfileToAStation) {
  StartWps();
  VOWLAPI.bExternalRegistrar = 1;
  Store(MakeProfile("Office", Ndis802_11AuthModeWPA, Ndis802_11Encryption2Enabled));  // not offered
  Store(MakeProfile("Guest"));
  WLANPROFILE home2 = MakeProfile("Home2", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  home2.SSID.SsidLength = 8;
  memcpy(home2.SSID.Ssid, "Home2Net", 8);
  memcpy(home2.chPskKey, "home2-secret", 12);
  home2.nPskKeyLen = 12;
  Store(home2);
  const size_t profiles = Stored().size();
  OpenWps();
  E()->m_strExtregProfile = "Home2";
  TFrameProfileEditWPS* m = E()->FrameProfileEditWPS;
  m->chBoxExternalRegistrar->SetChecked(true);
  EXPECT_EQ(E()->m_nConfigMode, 1);
  EXPECT_TRUE(m->rBtnPBC->GetEnabled());  // WPS 2.0 keeps the push button
  EXPECT_EQ(m->cboxSSID->GetItemIndex(), 0);
  Next();
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  ASSERT_EQ(E()->pCurFrame, pin);
  EXPECT_FALSE(pin->cBoxConfigMode->GetEnabled());
  EXPECT_EQ(SelectedValue(pin->cBoxConfigMode, -1), 1);
  EXPECT_TRUE(pin->rBtnConfigSTA->GetChecked());  // push button: a station is configured
  EXPECT_EQ(E()->m_bConfigSTA, 1);
  pin->editPinCode->SetText("12345670");
  Next();
  TFrameProfileEditExtregWPSProfile* ext = E()->FrameProfileEditExtregWPSProfile;
  ASSERT_EQ(E()->pCurFrame, ext);
  EXPECT_EQ(Rows(ext->cboxProfileName), (std::vector<std::string>{"Guest", "Home2"}));
  EXPECT_EQ(ext->cboxProfileName->GetItemIndex(), 1);
  EXPECT_EQ(ext->lblSsid->GetText(), "Home2Net");
  EXPECT_EQ(ext->lblAuthenMode->GetText(), "STR_WPA2PSK");
  EXPECT_EQ(ext->lblEncryption->GetText(), "STR_AES");
  Next();
  ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditWPSConnect);
  const WPS_CREDENTIAL& c = E()->m_profileWps.Profile[0];
  EXPECT_EQ(Ssid(c.SSID), "Home2Net");
  EXPECT_EQ(c.AuthType, 0x20u);
  EXPECT_EQ(c.EncrType, 0x08u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.Key), c.KeyLength), "home2-secret");
  ClearLog();
  E()->FrameProfileEditWPSConnect->BtnPBCClick(nullptr);
  EXPECT_EQ(CallsOf("VOWL_StartExtregWPS").size(), 1u);
  ASSERT_TRUE(RunToTheEnd()) << Status() << [this] { std::string s; for (auto& c : Calls()) s += c + "\n"; return s; }();
  EXPECT_TRUE(Logged("WPS: external registrar configured a station with Home2Net"));
  for (int code = 201; code <= 208; ++code)
    EXPECT_TRUE(DebugSaw("OnWpsEapStatus(" + std::to_string(code) + ")")) << code;
  EXPECT_EQ(Stored().size(), profiles);  // the client itself stores nothing
  EXPECT_EQ(E()->m_bExtregRunning, 0);
}

TEST_F(WpsPagesTest, ExternalRegistrarStopsWithoutAStationOrAnAccessPoint) {
  StartWps("WpsEnrollees=0\n");
  VOWLAPI.bExternalRegistrar = 1;
  Store(MakeProfile("Guest"));
  OpenWps();
  E()->FrameProfileEditWPS->chBoxExternalRegistrar->SetChecked(true);
  Next();
  E()->FrameProfileEditWPSPin->editPinCode->SetText("12345670");
  Next();
  Next();
  TFrameProfileEditWPSConnect* c = E()->FrameProfileEditWPSConnect;
  ASSERT_EQ(E()->pCurFrame, c);
  c->BtnPBCClick(nullptr);
  EXPECT_TRUE(RunUntil([&] { return Status().find("STR_WPS_STATUS_EXTREG_PBC_NO_ENROLLEE") != std::string::npos; },
                       5000))
      << Status();

  // By PIN the station keeps the stored profile's key; no station answers within the search.
  WpsDisconnect(*E());
  c->BtnFinishClick(nullptr);
  OpenWps();
  TFrameProfileEditWPS* m = E()->FrameProfileEditWPS;
  m->rBtnPIN->SetChecked(true);
  m->chBoxExternalRegistrar->SetChecked(true);
  Next();
  TFrameProfileEditWPSPin* pin = E()->FrameProfileEditWPSPin;
  ASSERT_TRUE(pin->rBtnConfigSTA->GetEnabled());
  pin->rBtnConfigSTA->SetChecked(true);
  pin->editPinCode->SetText("12345670");
  Next();
  ASSERT_EQ(E()->pCurFrame, E()->FrameProfileEditExtregWPSProfile);
  Next();
  ASSERT_EQ(E()->pCurFrame, c);
  EXPECT_TRUE(c->BtnPIN->GetVisible());
  EXPECT_EQ(Ssid(E()->m_profileWps.Profile[0].SSID), "CorvaneOpen");
  EXPECT_EQ(E()->m_profileWps.Profile[0].KeyLength, 0u);  // an open profile: no key
  c->BtnPINClick(nullptr);
  EXPECT_EQ(E()->m_bExtregRunning, 1);
  EXPECT_TRUE(RunUntil([&] { return E()->m_bExtregRunning == 0; }, 15000));
  EXPECT_NE(Status().find("STR_WPS_STATUS_EXTREG_CONFIG_STA_FAIL"), std::string::npos) << Status();
  EXPECT_TRUE(c->BtnPIN->GetEnabled());

  // The access point left the scan list: the start is refused with the UUID message.
  WpsDisconnect(*E());
  memset(E()->m_pBssidList, 0, E()->m_nBssidListSize);
  const size_t before = messages_.size();
  c->BtnPBCClick(nullptr);
  EXPECT_EQ(Outcome(before), "STR_WPS_ERROR_UUID_EMPTY");
  EXPECT_EQ(E()->m_bExtregRunning, 0);
  EXPECT_TRUE(c->BtnPBC->GetEnabled());
}

TEST_F(WpsPagesTest, RefilledAccessPointListKeepsTheChosenOneAndLeavesOutHiddenNetworks) {
  StartWps("[Network2]\nSSID=Attic\nBSSID=00:1C:F0:10:00:09\nChannel=6\nSignal=-50\nSecurity=Open\nWPS=1\n"
           "[Network3]\nSSID=Vault\nBSSID=00:1C:F0:10:00:0B\nChannel=1\nSignal=-60\nSecurity=Open\nWPS=1\nHidden=1\n");
  OpenWps();
  TFrameProfileEditWPS* m = E()->FrameProfileEditWPS;
  const std::vector<std::string> rows = Rows(m->cboxSSID);
  ASSERT_EQ(rows.size(), 2u);  // the hidden network has no SSID to list
  const int attic = static_cast<int>(std::find(rows.begin(), rows.end(), "Attic") - rows.begin());
  ASSERT_LT(attic, 2);
  m->rBtnPIN->SetChecked(true);
  m->cboxSSID->SetItemIndex(attic);
  m->cboxSSIDChange(nullptr);
  ASSERT_EQ(E()->UpdateWPSAPList(), 1);
  EXPECT_EQ(m->cboxSSID->GetItemIndex(), attic);
  ASSERT_NE(E()->m_pWPSApList, nullptr);
  EXPECT_EQ(E()->m_pWPSApList->m_strSSID, "Attic");
  EXPECT_EQ(E()->m_nCurSelItem, attic);
}

}  // namespace
