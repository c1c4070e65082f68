// Brimmar's entry point: the only running utility of the two (the mutex is shared with the
// client), the wake-up of a running copy, every window created once in a fixed order, the
// main window shown when an adapter is present and the command line is not "-s", the
// message loop.
#include <string>

#include "ApAboutForm.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApNadirelForm.h"
#include "ApNeighbourForms.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "VoEntry.h"
#include "vcl.h"

namespace {

const char* const kMutexName = "VI47V98";

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int) {
  // The class library's trace lines (a skin picture it reads only in part) join the
  // program's debug output.
  VclSetTraceSink(VoVclTrace);

  // 1. The only running utility.
  HANDLE hMutex = CreateMutexA(nullptr, TRUE, kMutexName);
  if (VoRefuseWithoutInstanceLock(hMutex, "[ApCfg]", "Brimmar")) return 0;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Only a window that was found is woken; the client's window has another title.
    HWND hWnd = FindWindowA(nullptr, VO_AP_MAIN_TITLE);
    if (hWnd && !PostMessageA(hWnd, MSG_AP_SHOW_MAIN, 0, 0)) hWnd = nullptr;
    // No Brimmar window: the lock is Stelvon's when its main window (the same class, another
    // title) is there.
    const char* holder = !hWnd && FindWindowA("TFormMain", nullptr) ? "Stelvon" : nullptr;
    if (hMutex) CloseHandle(hMutex);
    return VoReportHandOver("Brimmar", hWnd, holder);
  }

  try {
    // 2.
    Application->Initialize();
    Application->SetTitle("Dravex Wireless Access Point Utility");
    // 3. The forms in their fixed order.  When the main window asks to end (no driver
    //    library, no rights) the others are still created; none of them calls the library.
    ApCreateWindows();
    // 4.
    const std::string cmd = lpCmdLine ? lpCmdLine : "";
    // Started hidden ("-s") the window waits behind its tray icon; on a desktop without a
    // notification area there is no icon to bring it back, so it is shown.
    const bool hide = lstrcmpiA(cmd.c_str(), "-s") == 0 && VclNotificationArea();
    // Without an adapter the window waits behind the icon too; without a notification area
    // it stays on the screen, where the user can reach the tray's menu and quit.
    const bool shown = !hide && FormMain && (FormMain->m_bDeviceExist != 0 || !VclNotificationArea()) &&
                       !Application->GetTerminated();
    if (FormMain) {
      if (shown) FormMain->Show();
      else FormMain->Hide();
    }
    DebugPrint(3, "[ApCfg] WinMain: main window %s\n", shown ? "shown" : "hidden");
    // 5.
    Application->SetShowMainForm(false);
    Application->Run();
  } catch (...) {
    // 6.
    VoShowCurrentException();
  }
  // 7.
  if (hMutex) {
    ReleaseMutex(hMutex);
    CloseHandle(hMutex);
  }
  return 0;
}

#ifndef VO_NO_PROGRAM_MAIN
int main(int argc, char** argv) { return VoProgramMain(argc, argv, WinMain); }
#endif
