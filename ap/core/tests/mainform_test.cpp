// Brimmar's main window against the simulated access-point library: a program directory of
// its own (the library, a settings file, a language file) and the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ApAboutForm.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApNadirelForm.h"
#include "ApResourceForm.h"
#include "vcl_test.h"
#include "vcl_view.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

class ApMainForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (lib_) return;
    VoClock_UseVirtual(1000000);
    char tmpl[] = "/tmp/vo-ap-main-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(fs::path(dir_) / "state");
    fs::create_directories(fs::path(dir_) / "Languages");
    setenv("VOSIM_STATE_DIR", (fs::path(dir_) / "state").c_str(), 1);
    const char* bin = getenv("VO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    fs::create_symlink(fs::path(bin) / "VoAPAPI.dll", fs::path(dir_) / "VoAPAPI.dll");
    std::ofstream(fs::path(dir_) / "Brimmar.ini") << "[Settings]\nDebugMode=4\n";
    std::ofstream(fs::path(dir_) / "Languages" / "APStr_USA.ini")
        << "[Strings]\nSTR_BRIMMAR_MESSAGE=SoftAP Utility\n";
    VoLocale_SetCountry("USA");
    VoModule_SetExePath((fs::path(dir_) / "Brimmar.exe").c_str());
    lib_ = LoadLibraryA((fs::path(dir_) / "VoAPAPI.dll").c_str());
    ASSERT_NE(lib_, nullptr);
  }
  template <class F>
  static F Sim(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib_, name)));
  }
  void SetUp() override {
    ASSERT_NE(lib_, nullptr);
    Sim<decltype(&SIM_Reset)>("SIM_Reset")();
  }
  void TearDown() override {
    VclTest::Reset();
    FormNadirel = nullptr;
    FormAbout = nullptr;
    FormMain = nullptr;
    FormHide = nullptr;
    FormResource = nullptr;
  }
  static void LoadScenario(int adapters, bool admin = true) {
    std::ostringstream s;
    s << "[World]\nOSCode=12\nAdmin=" << (admin ? 1 : 0) << "\n";
    for (int i = 0; i < adapters; ++i)
      s << "[Adapter" << i << "]\nDescription=Corvane Adapter " << i << "\nHardwareID=USB\\VID_1A3C&PID_307" << i
        << "\nType=4\nMAC=00:0C:43:30:72:0" << i << "\n";
    Sim<decltype(&SIM_LoadScenarioText)>("SIM_LoadScenarioText")(s.str().c_str());
  }
  void CreateWindows() {
    Application->CreateForm(FormHide);
    Application->CreateForm(FormResource);
    Application->CreateForm(FormNadirel);
    Application->CreateForm(FormMain);
    Application->CreateForm(FormAbout);
  }
  static std::string CallLog() {
    char buffer[65536];
    Sim<decltype(&SIM_GetCallLog)>("SIM_GetCallLog")(buffer, sizeof(buffer));
    return buffer;
  }

  static std::string dir_;
  static HMODULE lib_;
};

std::string ApMainForm::dir_;
HMODULE ApMainForm::lib_ = nullptr;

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

}  // namespace
