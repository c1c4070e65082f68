// Connecting from the site survey: an open network at once, a secured one through the
// profile editor (a wrong key fails visibly, the right one connects), a hidden network by
// its name, and Add to profile.
#include <string>
#include <vector>

#include "ProfileEditPages.h"
#include "RecordMaps.h"
#include "profiles_fixture.h"

namespace {

class ConnectTest : public ProfilesTest {
 protected:
  void StartConnect(int os = 12) {
    StartProfiles(os);
    Scan();
  }
  void Scan() {
    FormSiteSurvey->BtnSiteSurveyRescanClick(nullptr);
    VoClock_Advance(1500);
    Pump();
    FormSiteSurvey->TimerSiteSurveyTimer(nullptr);
  }
  // Selects the row of the network; an empty name selects the hidden network's row.
  void Select(const std::string& ssid) {
    TListItems* rows = FormSiteSurvey->lvApList->GetItems();
    for (int i = 0; i < rows->GetCount(); ++i)
      if (rows->GetItem(i)->GetSubItems()->Get(0) == ssid) {
        rows->GetItem(i)->SetSelected(true);
        return;
      }
    FAIL() << "no row " << ssid;
  }
  // Lets the queued connection run and the library connect.
  void Settle() {
    for (int i = 0; i < 4; ++i) {
      VoClock_Advance(2500);
      Pump();
    }
  }
  // The editor opened by Connect is answered as the user would: WPA2-PSK with AES on its
  // security page, Next, the key on the key page, Next.
  void AnswerEditorWithKey(const std::string& key) {
    VclTest::OnModal("TFormProfileEdit", [this, key](TForm*) {
      TFormProfileEdit* e = FormProfileEdit;
      editorPage_ = e->pCurFrame;
      SelectValue(e->FrameProfileEditSecurity->cboxAuthentication, AUTH_PAGE_WPA2PSK);
      e->FrameProfileEditSecurity->cboxAuthenticationChange(nullptr);
      SelectValue(e->FrameProfileEditSecurity->cboxEncryption, ENCRY_PAGE_AES);
      e->BtnProfileNextClick(nullptr);
      ASSERT_EQ(e->pCurFrame, e->FrameProfileEditKey);
      e->FrameProfileEditKey->editPSKey->SetText(key);
      e->BtnProfileNextClick(nullptr);
      EXPECT_NE(e->GetModalResult(), mrNone) << "the survey end closes the editor";
    });
  }
  TFrameBase* editorPage_ = nullptr;
};

}  // namespace

// An open infrastructure network is joined at once with a profile built from the scan: by
// its BSSID, with the default thresholds, the current-profile value cleared; the main window
// then shows the link.
TEST_F(ConnectTest, OpenNetworkConnectsAtOnce) {
  StartConnect();
  Select("CorvaneOpen");
  FormSiteSurvey->BtnSiteSurveyConnectClick(nullptr);
  const WLANPROFILE& p = *FormSiteSurvey->m_pProfile;
  EXPECT_EQ(p.bBssid, 1);
  const BYTE mac[6] = {0x00, 0x1C, 0xF0, 0x10, 0x00, 0x01};
  EXPECT_EQ(memcmp(p.BSSID, mac, 6), 0);
  EXPECT_EQ(p.enumAuthenMode, 0u);
  EXPECT_EQ(p.enumEncryStatus, 1u);
  EXPECT_EQ(p.lRtsThre, 2347);
  EXPECT_EQ(p.lFragThre, 2346);
  EXPECT_EQ(p.enumPreamType, 2u);
  EXPECT_EQ(p.bDisassociate, 1);
  EXPECT_EQ(p.lFreq, 2412000);
  EXPECT_FALSE(CallsOf("VOWL_WriteRegValue").empty());
  EXPECT_EQ(FormMain->m_bReConnect, 1);
  EXPECT_EQ(FormProfile->m_bConnectedWithoutProfile, 1);
  Settle();
  EXPECT_EQ(LinkSsid(), "CorvaneOpen");
  EXPECT_EQ(FormMain->lblSSID->GetText(), "CorvaneOpen");
}

// A secured network opens the editor at its security page; a wrong key leaves the link
// down with the key failure, the right key connects.  Nothing is stored.
TEST_F(ConnectTest, SecuredNetworkWrongKeyFailsRightKeyConnects) {
  StartConnect();
  Select("CorvaneHome");
  AnswerEditorWithKey("not-the-key");
  FormSiteSurvey->BtnSiteSurveyConnectClick(nullptr);
  EXPECT_EQ(editorPage_, FormProfileEdit->FrameProfileEditSecurity);
  EXPECT_EQ(FormProfileEdit->m_bAddProfile, 0);
  EXPECT_EQ(FormSiteSurvey->m_strCipher, "AES");
  Settle();
  WLAN_STATUS st = Link();
  EXPECT_NE(st.status, static_cast<ULONG>(VoStatus_Connected));
  EXPECT_EQ(st.stateCode, 5u) << "the keys did not fit";

  AnswerEditorWithKey("corvane-home");
  FormSiteSurvey->BtnSiteSurveyConnectClick(nullptr);
  const WLANPROFILE& p = *FormSiteSurvey->m_pProfile;
  EXPECT_EQ(p.enumAuthenMode, static_cast<ULONG>(Ndis802_11AuthModeWPA2PSK));
  EXPECT_EQ(p.enumEncryStatus, static_cast<ULONG>(Ndis802_11Encryption3Enabled));
  EXPECT_EQ(p.nPskKeyLen, 12u);
  Settle();
  EXPECT_EQ(LinkSsid(), "CorvaneHome");
  int n = -1;
  VOWLAPI.VOWL_ReadProfileList(nullptr, &n);
  EXPECT_EQ(n, 0) << "a connection from the survey stores no profile";
}

// A network that hides its name is joined by the name typed into the prompt (blanks
// around it removed); Cancel, or a name of blanks only, queues nothing.
TEST_F(ConnectTest, HiddenNetworkByItsName) {
  StartConnect();
  std::string typed;
  VclTest::OnModal("TFormHiddenSsid", [&](TForm*) {
    FormHiddenSsid->editPassword->SetText(typed);
    if (typed.empty()) VclInput::Click(FormHiddenSsid->BtnCancel);
    else VclInput::Click(FormHiddenSsid->BtnOK);
    if (FormHiddenSsid->GetModalResult() == mrNone) VclInput::Click(FormHiddenSsid->BtnCancel);
  });
  Select("");
  typed.clear();
  FormSiteSurvey->BtnSiteSurveyConnectClick(nullptr);
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  EXPECT_EQ(FormSiteSurvey->m_pProfile->SSID.SsidLength, 0u);

  typed = "   ";
  FormSiteSurvey->BtnSiteSurveyConnectClick(nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{"Name?"});

  typed = "  Cellar ";
  FormSiteSurvey->BtnSiteSurveyConnectClick(nullptr);
  const WLANPROFILE& p = *FormSiteSurvey->m_pProfile;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.SSID.Ssid), p.SSID.SsidLength), "Cellar");
  EXPECT_EQ(p.bBssid, 0);
  Settle();
  EXPECT_EQ(LinkSsid(), "Cellar");

  EXPECT_EQ(HiddenSsidBytes(std::string(40, 'x')), std::string(32, 'x'));
  // 31 bytes, then a two-byte character: cut before it.
  EXPECT_EQ(HiddenSsidBytes(std::string(31, 'x') + "\xC3\xA9z"), std::string(31, 'x'));
}

// Add to profile opens the editor for a new stored profile from the network, with the
// profile window shown; nothing is connected.
TEST_F(ConnectTest, AddToProfileOpensTheEditorForANewProfile) {
  StartConnect();
  Select("CorvaneHome");
  bool opened = false;
  VclTest::OnModal("TFormProfileEdit", [&](TForm*) {
    opened = true;
    EXPECT_EQ(FormProfileEdit->m_bAddProfile, 1);
    EXPECT_EQ(FormProfileEdit->m_strSSID, "CorvaneHome");
    FormProfileEdit->EndEditing();
  });
  FormSiteSurvey->BtnSiteSurveyAdd2ProfClick(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(FormProfile->GetVisible());
  EXPECT_EQ(FormSiteSurvey->m_strCipher, "AES");
  EXPECT_TRUE(FormMain->ActionQueue().empty());
}

// On 800 x 600, with the main window at the centre (200, 219), Add to profile opens the
// profile list as the main window's Profiles button does: inside the screen, docked (it
// follows the main window), and the editor inside the screen too.
TEST_F(ConnectTest, AddToProfileOpensTheProfileListWhereTheProfilesButtonDoes) {
  StartConnect();
  VclTest::Desktop small({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600)}});
  FormMain->Show();
  FormMain->SetBounds(200, 219, 400, 162);
  FormSiteSurvey->Show();
  Select("CorvaneHome");
  TRect editor;
  VclTest::OnModal("TFormProfileEdit", [&](TForm*) {
    editor = FormProfileEdit->GetBoundsRect();
    FormProfileEdit->EndEditing();
  });
  FormSiteSurvey->BtnSiteSurveyAdd2ProfClick(nullptr);
  const TRect list = FormProfile->GetBoundsRect();
  EXPECT_TRUE(list.Left >= 0 && list.Top >= 0 && list.Right <= 800 && list.Bottom <= 600)
      << list.Left << ", " << list.Top << " - " << list.Right << ", " << list.Bottom;
  EXPECT_TRUE(editor.Left >= 0 && editor.Top >= 0 && editor.Right <= 800 && editor.Bottom <= 600)
      << editor.Left << ", " << editor.Top << " - " << editor.Right << ", " << editor.Bottom;
  FormProfile->Hide();
  FormMain->BtnProfileClick(nullptr);
  EXPECT_EQ(FormProfile->GetBoundsRect(), list) << "where the Profiles button opens it";
  // Docked: it follows a move of the main window by the desktop.
  FormMain->SetBounds(200, 0, 400, 162);
  VclInput::MoveForm(FormMain, 210, 0);
  EXPECT_EQ(FormProfile->GetLeft(), 210);
  EXPECT_EQ(FormProfile->GetTop(), 162);
}
