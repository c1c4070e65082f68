// The main window with every satellite window, on the simulated library, for the tests of
// its timers, layout, tray icon and menu, radio, mode switches and the About window.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "AboutForm.h"
#include "AdvancedForm.h"
#include "ExtendedAPForm.h"
#include "ExtendedAPIdPwdForm.h"
#include "InvalidIdPwdForm.h"
#include "LinkInfoForm.h"
#include "NadirelForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "ResourceForm.h"
#include "SiteSurveyForm.h"
#include "WiFiDirectMediaSharingForm.h"
#include "WiFiDirectProfileForm.h"
#include "WiFiDirectSettingForm.h"
#include "mainform_fixture.h"

class MainWindowTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    SetHardwareRadio = Export<decltype(&SIM_SetHardwareRadio)>("SIM_SetHardwareRadio");
    SetUserRights = Export<decltype(&SIM_SetUserRights)>("SIM_SetUserRights");
    SetDeviceModel = Export<decltype(&SIM_SetDeviceModel)>("SIM_SetDeviceModel");
    SetZeroConfig = Export<decltype(&SIM_SetZeroConfig)>("SIM_SetZeroConfig");
    SetAdapterPresent = Export<decltype(&SIM_SetAdapterPresent)>("SIM_SetAdapterPresent");
  }
  void TearDown() override {
    if (!longDir_.empty()) {
      VoModule_SetExePath((std::filesystem::path(dir_) / "Stelvon.exe").c_str());
      std::filesystem::remove_all(std::filesystem::path(dir_) / "long");
      longDir_.clear();
    }
    MainFormTest::TearDown();
    FormLinkInfo = nullptr;
    FormAbout = nullptr;
    FormWiFiDirectSetting = nullptr;
    FormWiFiDirectProfile = nullptr;
    FormWiFiDirectMediaSharing = nullptr;
    FormExtendedAPIdPwd = nullptr;
  }

  // The scenario for the OS code, then every window in the entry point's order.
  void Start(int os = 12) { StartWith(Scenario(1, os)); }
  void StartWith(const std::string& scenario) {
    sim.LoadScenarioText(scenario.c_str());
    Application->CreateForm(FormResource);
    Application->CreateForm(FormWiFiDirectSetting);
    CreateWindowsAfterResource();
    Pump();
    ClearLog();
  }

  // A connection to the scenario's open network, as the library makes it.
  void Connect() {
    WLANPROFILE p = MakeProfile("Open");
    Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
    VoClock_Advance(3000);
    Pump();
  }

  // Moves the program into a directory whose path is longer than 300 characters, with
  // copies of the given files under the given names; TearDown moves it back.
  std::filesystem::path MoveToLongDirectory(std::initializer_list<std::pair<const char*, std::string>> files) {
    namespace fs = std::filesystem;
    longDir_ = fs::path(dir_) / "long" / std::string(150, 'a') / std::string(150, 'b');
    fs::create_directories(longDir_);
    for (const auto& [name, source] : files) fs::copy_file(source, longDir_ / name);
    VoModule_SetExePath((longDir_ / "Stelvon.exe").c_str());
    return longDir_;
  }

  int OpMode() { return Export<int (*)()>("VOWL_QueryOPMode")(); }
  void SetOpMode(ULONG mode) { Export<int (*)(ULONG)>("VOWL_SetAndWriteOPMode")(mode); }
  CUISTR& Texts() { return FormResource->UI_Str; }
  // A message shown through the skinned message box (absent in these tests: its request is
  // logged with the text).
  bool MessageShown(const std::string& text) { return DebugSaw("not shown: " + text); }

  decltype(&SIM_SetHardwareRadio) SetHardwareRadio = nullptr;
  decltype(&SIM_SetUserRights) SetUserRights = nullptr;
  decltype(&SIM_SetDeviceModel) SetDeviceModel = nullptr;
  decltype(&SIM_SetZeroConfig) SetZeroConfig = nullptr;
  decltype(&SIM_SetAdapterPresent) SetAdapterPresent = nullptr;
  std::filesystem::path longDir_;

 private:
  void CreateWindowsAfterResource() {
    Application->CreateForm(FormNadirel);
    Application->CreateForm(FormAdvanced);
    Application->CreateForm(FormMain);
    Application->CreateForm(FormProfile);
    Application->CreateForm(FormSiteSurvey);
    Application->CreateForm(FormProfileEdit);
    Application->CreateForm(FormLinkInfo);
    Application->CreateForm(FormAbout);
    Application->CreateForm(FormPeapIdPwd);
    Application->CreateForm(FormExtendedAP);
    Application->CreateForm(FormExtendedAPIdPwd);
    Application->CreateForm(FormInvalidIdPwd);
    Application->CreateForm(FormWiFiDirectProfile);
    Application->CreateForm(FormWiFiDirectMediaSharing);
  }
};
