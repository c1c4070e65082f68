// Stelvon's entry point: the only running client, every window created once in a fixed
// order, the main window shown unless the command line is "-s", the message loop.
#include <string>

#include "ASManagementForm.h"
#include "AboutForm.h"
#include "AdvancedForm.h"
#include "ExtendedAPForm.h"
#include "ExtendedAPIdPwdForm.h"
#include "HiddenSsidForm.h"
#include "HideForm.h"
#include "InvalidIdPwdForm.h"
#include "LinkInfoForm.h"
#include "MFPTestForm.h"
#include "MainForm.h"
#include "MessageBoxForm.h"
#include "NadirelForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "ProgressMsgForm.h"
#include "ResourceForm.h"
#include "Setting80211nForm.h"
#include "SiteSurveyForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoEntry.h"
#include "WiFiDirectMediaSharingForm.h"
#include "WiFiDirectProfileForm.h"
#include "WiFiDirectSettingForm.h"
#include "vcl.h"
#include "winapi_ext.h"

namespace {

const char* const kMutexName = "VI47V98";

// Creates the 22 windows in their fixed order.  False when the application was told to end
// while a window was being created (the driver library could not be loaded): no further
// window is created then.
bool CreateWindows() {
  const VoWindowListHold hold;  // other processes' list of our windows written once, after them all
  bool more = true;
  auto create = [&more](auto*& form) {
    if (!more) return;
    Application->CreateForm(form);
    if (Application->GetTerminated()) more = false;
  };
  create(FormHide);
  create(FormNadirel);
  create(FormWiFiDirectSetting);
  create(FormAdvanced);
  create(FormMain);
  create(FormProfile);
  create(FormSiteSurvey);
  create(FormProfileEdit);
  create(FormLinkInfo);
  create(FormAbout);
  create(FormHiddenSsid);
  create(FormMessageBox);
  create(FormPeapIdPwd);
  create(FormExtendedAP);
  create(FormExtendedAPIdPwd);
  create(FormInvalidIdPwd);
  create(FormASManagement);
  create(FormMFPTest);
  create(Form80211nSetting);
  create(FormProgressMsg);
  create(FormWiFiDirectProfile);
  create(FormWiFiDirectMediaSharing);
  return more;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int) {
  // The class library's trace lines (a skin picture it reads only in part) join the
  // program's debug output.
  VclSetTraceSink(VoVclTrace);

  // 1. The skin and text store first.  Every window takes its pictures and texts from it:
  //    without it the program shows the error and ends.
  try {
    Application->Initialize();
    Application->CreateForm(FormResource);
  } catch (...) {
    VoShowCurrentException();
  }
  if (!FormResource) return 0;

  // 2., 3. The only running client.
  HANDLE hMutex = CreateMutexA(nullptr, TRUE, kMutexName);
  if (VoRefuseWithoutInstanceLock(hMutex, "[Stelvon]", "Stelvon")) return 0;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (hMutex) CloseHandle(hMutex);
    // The search is by the class TFormMain and the title, so an empty title (a language file
    // without one) still finds only the running copy's main window, never any untitled
    // window; Brimmar's main window, of the same class, always carries its fixed title.
    const std::string title = FormResource ? FormResource->UI_Str.STR_CORVANE_CONFIG_TITLE : std::string();
    HWND hWnd = FindWindowA("TFormMain", title.c_str());
    if (hWnd && !PostMessageA(hWnd, WM_VO_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK)) hWnd = nullptr;
    const char* holder = !hWnd && FindWindowA(nullptr, VO_AP_MAIN_TITLE) ? "Brimmar" : nullptr;
    return VoReportHandOver("Stelvon", hWnd, holder);
  }

  // 4.
  try {
    Application->SetMainFormOnTaskBar(true);
    Application->SetTitle("Wireless Client Utility");
    if (CreateWindows()) {
      std::string cmd = lpCmdLine ? lpCmdLine : "";
      // Started hidden ("-s") the window waits behind its tray icon; on a desktop without a
      // notification area there is no icon to bring it back, so it is shown.
      // Without an adapter the window waits behind the icon too; without a notification area
      // it stays on the screen, where the user can reach the tray's menu and quit.
      const bool hide = lstrcmpiA(cmd.c_str(), "-s") == 0 && VclNotificationArea();
      bool shown = !hide && FormMain && (FormMain->m_bDeviceExist == 1 || !VclNotificationArea());
      if (shown) FormMain->Show();
      DebugPrint(3, "[Stelvon] WinMain: main window %s\n", shown ? "shown" : "hidden");
      ShowWindow(Application->GetHandle(), SW_HIDE);
      Application->SetShowMainForm(false);
      Application->Run();
    }
  } catch (...) {
    VoShowCurrentException();
  }

  // 5.
  if (hMutex) {
    ReleaseMutex(hMutex);
    CloseHandle(hMutex);
  }
  return 0;
}

#ifndef VO_NO_PROGRAM_MAIN
int main(int argc, char** argv) {
  // The language texts are read while the view starts, on the thread that reads the fonts
  // then: the skin and text store takes them.
  return VoProgramMain(argc, argv, WinMain, CUISTR::ReadAheadJob());
}
#endif
