// The profile list, the editor and the site survey with every window of the entry point,
// the message box and the hidden-network prompt, on the simulated library.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "ClientCommon.h"
#include "HiddenSsidForm.h"
#include "MessageBoxForm.h"
#include "timers_window_fixture.h"
#include "vcl_test.h"

class ProfilesTest : public MainWindowTest {
 protected:
  // Clears the pointers to the message box and the hidden-network prompt, which StartProfiles
  // creates, after the base tear-down has run.
  void TearDown() override {
    MainWindowTest::TearDown();
    FormMessageBox = nullptr;
    FormHiddenSsid = nullptr;
  }
  // The windows on a scenario with these networks (sections [Network0]...) and OS code.
  void StartProfiles(int os = 12, const std::string& networks = kNetworks) {
    // Keeps the scenario text up to its first [Network0] section and appends the given networks;
    // without that section, find gives npos and the whole text is kept.
    std::string s = Scenario(1, os);
    StartWith(s.substr(0, s.find("[Network0]")) + networks);
    Application->CreateForm(FormMessageBox);
    Application->CreateForm(FormHiddenSsid);
    FormResource->UI_Str.STR_PROF = "PROF";
    FormResource->UI_Str.STR_PROF_DEFAULT = "Default";
    FormResource->UI_Str.STR_NOSELECTEDITEM = "No item";
    FormResource->UI_Str.STR_IM_EXPORT_PROFILE_EXIST = "Exists";
    FormResource->UI_Str.STR_IM_EXPORT_NO_PROFILE = "No profile";
    FormResource->UI_Str.STR_IM_EXPORT_PROFILE_MORE_THAN_ONE = "More than one";
    FormResource->UI_Str.STR_IM_EXPORT_SAVE_ANOTHER_FILENAME_REQUIRE = "Another file";
    FormResource->UI_Str.STR_DELCURRENTPROF = "Delete active?";
    FormResource->UI_Str.STR_HIDDEN_TEXT = "Name?";
    // Message boxes are answered with OK and remembered.
    VclTest::OnModal("TFormMessageBox", [this](TForm* f) {
      auto* m = static_cast<TFormMessageBox*>(f);
      messages_.push_back(m->m_strMessage);
      m->SetModalResult(mrOk);
    });
    // The site survey's timers are stopped, and the clock moves 4000 ms with the loop run before
    // the log is cleared, so calls from start-up are not in what a test reads.
    FormSiteSurvey->TimerSiteSurvey->SetEnabled(false);
    FormSiteSurvey->TimerReScanOn->SetEnabled(false);
    VoClock_Advance(4000);
    Pump();
    ClearLog();
  }
  // Stores a profile through the library.
  void Store(const WLANPROFILE& p) {
    // A zero-filled 128-byte copy capped at 127 characters keeps a terminating zero even for a
    // longer profile name.
    char name[128] = {};
    strncpy(name, p.strProfileName, sizeof(name) - 1);
    // A failed ASSERT here returns from Store only; the calling test goes on.
    ASSERT_EQ(Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")(name, &p), VOWL_ERROR_SUCCESS);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    TListItems* rows = FormProfile->lvProfileList->GetItems();
    // Takes the first sub-item of each row, in list order.
    for (int i = 0; i < rows->GetCount(); ++i) out.push_back(rows->GetItem(i)->GetSubItems()->Get(0));
    return out;
  }
  std::string ActiveName() {
    char name[128] = {};
    VOWLAPI.VOWL_ReadActiveProfileName(name);
    return name;
  }
  WLAN_STATUS Link() { return QueryLinkStatus({1}); }
  std::string LinkSsid() {
    const WLAN_STATUS st = Link();
    // An empty string when the link is not connected; otherwise ssidLength bytes, which need no
    // terminating zero.
    return st.status == VoStatus_Connected ? std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength) : "";
  }

  static constexpr const char* kNetworks =
      "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
      "[Network1]\nSSID=CorvaneHome\nBSSID=00:1C:F0:10:00:03\nChannel=11\nSignal=-41\nSecurity=WPA2PSK\n"
      "Cipher=AES\nKey=corvane-home\n"
      "[Network2]\nSSID=Cellar\nBSSID=00:1C:F0:10:00:05\nChannel=6\nSignal=-55\nSecurity=Open\nHidden=1\n";
  std::vector<std::string> messages_;
};
