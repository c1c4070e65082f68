// Brimmar's main window against the simulated access-point library: a program directory of
// its own (the library, a settings file, a language file) and the virtual clock.
#include "ap_mainform_fixture.h"

namespace {

TEST_F(ApMainForm, OneAdapterIsSelectedWithoutTheChooser) {
  LoadScenario(1);
  CreateWindows();
  EXPECT_EQ(FormMain->m_bDeviceExist, 1);
  EXPECT_STREQ(VOAPAPI.AdapterInfo.chDescription, "Corvane Adapter 0");
  EXPECT_TRUE(VclTest::ModalLog().empty());
  EXPECT_NE(CallLog().find("VOAP_AdapterSelect()"), std::string::npos);
  EXPECT_STREQ(FormMain->GetText().c_str(), "Corvane SoftAP Utility");
  EXPECT_EQ(FormMain->lblTitle->GetText(), "SoftAP Utility");
}

TEST_F(ApMainForm, SeveralAdaptersAreOfferedInTheChooserEachTime) {
  LoadScenario(2);
  int showings = 0;
  VclTest::OnModal("TFormNadirel", [&](TForm*) {
    ++showings;
    EXPECT_EQ(FormNadirel->cbBoxFriendlyName->GetItems()->GetCount(), 2);
    EXPECT_EQ(FormNadirel->cbBoxFriendlyName->GetItemIndex(), 0);
    FormNadirel->cbBoxFriendlyName->UserSelect(1);
    VclInput::Click(FormNadirel->BtnOK);
  });
  CreateWindows();
  EXPECT_EQ(showings, 1);
  EXPECT_STREQ(VOAPAPI.AdapterInfo.chDescription, "Corvane Adapter 1");
  EXPECT_EQ(FormMain->m_bDeviceExist, 1);
  memset(VOAPAPI.AdapterInfo.chDescription, 0, sizeof(VOAPAPI.AdapterInfo.chDescription));
  FormMain->DetectAdapter();  // as the card check does when the adapter comes back
  EXPECT_EQ(showings, 2);
  EXPECT_STREQ(VOAPAPI.AdapterInfo.chDescription, "Corvane Adapter 1");
  EXPECT_EQ(FormNadirel->m_pAdapterList, nullptr);  // the list it was given is gone
}

TEST_F(ApMainForm, WithoutAdministratorRightsTheProgramEndsBeforeInitialising) {
  LoadScenario(1, false);
  int boxes = 0;
  VclTest::OnMessageBox([&](const String& text, const String& caption, UINT) {
    ++boxes;
    EXPECT_EQ(text, "Soft AP user's account must have 'Administrator' privilege.");
    EXPECT_EQ(caption, "SoftAP Utility");
    return IDOK;
  });
  CreateWindows();
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_EQ(FormMain->m_bDeviceExist, 0);
  EXPECT_EQ(CallLog().find("VOAP_Initial"), std::string::npos);
}

TEST_F(ApMainForm, WakeUpMessageShowsTheWindowOnlyWithTheAdapter) {
  LoadScenario(1);
  CreateWindows();
  FormMain->Hide();
  PostMessageA(FormMain->GetHandle(), MSG_AP_SHOW_MAIN, 0, 0);
  Application->ProcessMessages();
  EXPECT_TRUE(FormMain->GetVisible());

  FormMain->Hide();
  Sim<decltype(&SIM_SetAdapterPresent)>("SIM_SetAdapterPresent")(0, FALSE);
  PostMessageA(FormMain->GetHandle(), MSG_AP_SHOW_MAIN, 0, 0);
  Application->ProcessMessages();
  EXPECT_FALSE(FormMain->GetVisible());
}

TEST_F(ApMainForm, AboutShowsTheAdaptersValuesBelowTheMainWindow) {
  LoadScenario(1);
  CreateWindows();
  FormMain->SetBounds(100, 50, 400, 162);
  FormMain->BtnAboutClick(nullptr);
  ASSERT_TRUE(FormAbout->GetVisible());
  EXPECT_EQ(FormAbout->GetTop(), 50 + FormMain->GetHeight());
  EXPECT_EQ(FormAbout->GetLeft(), 100);
  TFrameAboutVersion* page = FormAbout->FrameAboutVersion;
  EXPECT_EQ(page->lblMACAddress->GetText(), "00-0C-43-30-72-00");
  EXPECT_EQ(page->lblFirmwareVersion->GetText(), "0.17");
  EXPECT_EQ(page->lblEEPROMVersion->GetText(), "1.3");
  EXPECT_NE(page->lblDriverVersion->GetText(), "");  // the simulated driver file's version
  EXPECT_NE(page->lblDriverDate->GetText(), "");
  FormMain->SysBtnCloseClick(nullptr);
  EXPECT_FALSE(FormAbout->GetVisible());
  EXPECT_FALSE(FormMain->GetVisible());
}

// The desktop's close of the station list does the list's own closing work: it stops polling.
// (Every window's close by the window manager is tried with real input by the input sweep.)
TEST_F(ApMainForm, TheDesktopsCloseOfTheStationListStopsItsPolling) {
  LoadScenario(1);
  CreateWindows();
  FormMain->Show();
  FormMain->BtnAssociateListClick(nullptr);
  ASSERT_TRUE(FormAssociateList->GetVisible());
  ASSERT_TRUE(FormAssociateList->Timer_UpdateList->GetEnabled());
  VclInput::CloseButton(FormAssociateList);
  EXPECT_FALSE(FormAssociateList->GetVisible());
  EXPECT_FALSE(FormAssociateList->Timer_UpdateList->GetEnabled());
}

}  // namespace
